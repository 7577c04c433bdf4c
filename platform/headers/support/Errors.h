#pragma once

// Error codes of the Be API. Every code but B_OK is negative. Errors that
// come from POSIX calls are translated with B_FROM_POSIX_ERROR, so callers
// compare against the Be names (B_ENTRY_NOT_FOUND, B_PERMISSION_DENIED, ...).
// The codes are typed constants rather than enumerators, so that expressions
// like `ok ? B_OK : status` mix no types.

#include <climits>
#include <cstdint>

#define B_GENERAL_ERROR_BASE INT32_MIN
#define B_OS_ERROR_BASE (B_GENERAL_ERROR_BASE + 4096)
#define B_APP_ERROR_BASE (B_GENERAL_ERROR_BASE + 8192)
#define B_INTERFACE_ERROR_BASE (B_GENERAL_ERROR_BASE + 12288)
#define B_MEDIA_ERROR_BASE (B_GENERAL_ERROR_BASE + 16384)
#define B_TRANSLATION_ERROR_BASE (B_GENERAL_ERROR_BASE + 18432)
#define B_MIDI_ERROR_BASE (B_GENERAL_ERROR_BASE + 20480)
#define B_STORAGE_ERROR_BASE (B_GENERAL_ERROR_BASE + 24576)
#define B_POSIX_ERROR_BASE (B_GENERAL_ERROR_BASE + 28672)
#define B_MAIL_ERROR_BASE (B_GENERAL_ERROR_BASE + 32768)
#define B_PRINT_ERROR_BASE (B_GENERAL_ERROR_BASE + 36864)
#define B_DEVICE_ERROR_BASE (B_GENERAL_ERROR_BASE + 40960)

constexpr int32_t B_OK = 0;
constexpr int32_t B_ERROR = -1;
constexpr int32_t B_NO_ERROR = 0;

// General errors
constexpr int32_t B_NO_MEMORY = B_GENERAL_ERROR_BASE + 0;
constexpr int32_t B_IO_ERROR = B_GENERAL_ERROR_BASE + 1;
constexpr int32_t B_PERMISSION_DENIED = B_GENERAL_ERROR_BASE + 2;
constexpr int32_t B_BAD_INDEX = B_GENERAL_ERROR_BASE + 3;
constexpr int32_t B_BAD_TYPE = B_GENERAL_ERROR_BASE + 4;
constexpr int32_t B_BAD_VALUE = B_GENERAL_ERROR_BASE + 5;
constexpr int32_t B_MISMATCHED_VALUES = B_GENERAL_ERROR_BASE + 6;
constexpr int32_t B_NAME_NOT_FOUND = B_GENERAL_ERROR_BASE + 7;
constexpr int32_t B_NAME_IN_USE = B_GENERAL_ERROR_BASE + 8;
constexpr int32_t B_TIMED_OUT = B_GENERAL_ERROR_BASE + 9;
constexpr int32_t B_INTERRUPTED = B_GENERAL_ERROR_BASE + 10;
constexpr int32_t B_WOULD_BLOCK = B_GENERAL_ERROR_BASE + 11;
constexpr int32_t B_CANCELED = B_GENERAL_ERROR_BASE + 12;
constexpr int32_t B_NO_INIT = B_GENERAL_ERROR_BASE + 13;
constexpr int32_t B_BUSY = B_GENERAL_ERROR_BASE + 14;
constexpr int32_t B_NOT_ALLOWED = B_GENERAL_ERROR_BASE + 15;
constexpr int32_t B_BAD_DATA = B_GENERAL_ERROR_BASE + 16;
constexpr int32_t B_DONT_DO_THAT = B_GENERAL_ERROR_BASE + 17;

// Kernel kit errors
constexpr int32_t B_BAD_SEM_ID = B_OS_ERROR_BASE + 0;
constexpr int32_t B_NO_MORE_SEMS = B_OS_ERROR_BASE + 1;
constexpr int32_t B_BAD_THREAD_ID = B_OS_ERROR_BASE + 0x100;
constexpr int32_t B_NO_MORE_THREADS = B_OS_ERROR_BASE + 0x101;
constexpr int32_t B_BAD_THREAD_STATE = B_OS_ERROR_BASE + 0x102;
constexpr int32_t B_BAD_TEAM_ID = B_OS_ERROR_BASE + 0x103;
constexpr int32_t B_NO_MORE_TEAMS = B_OS_ERROR_BASE + 0x104;
constexpr int32_t B_BAD_PORT_ID = B_OS_ERROR_BASE + 0x200;
constexpr int32_t B_NO_MORE_PORTS = B_OS_ERROR_BASE + 0x201;
constexpr int32_t B_BAD_IMAGE_ID = B_OS_ERROR_BASE + 0x300;
constexpr int32_t B_BAD_ADDRESS = B_OS_ERROR_BASE + 0x301;
constexpr int32_t B_NOT_AN_EXECUTABLE = B_OS_ERROR_BASE + 0x302;
constexpr int32_t B_MISSING_LIBRARY = B_OS_ERROR_BASE + 0x303;
constexpr int32_t B_MISSING_SYMBOL = B_OS_ERROR_BASE + 0x304;
constexpr int32_t B_DEBUGGER_ALREADY_INSTALLED = B_OS_ERROR_BASE + 0x400;

// Application kit errors
constexpr int32_t B_BAD_REPLY = B_APP_ERROR_BASE + 0;
constexpr int32_t B_DUPLICATE_REPLY = B_APP_ERROR_BASE + 1;
constexpr int32_t B_MESSAGE_TO_SELF = B_APP_ERROR_BASE + 2;
constexpr int32_t B_BAD_HANDLER = B_APP_ERROR_BASE + 3;
constexpr int32_t B_ALREADY_RUNNING = B_APP_ERROR_BASE + 4;
constexpr int32_t B_LAUNCH_FAILED = B_APP_ERROR_BASE + 5;
constexpr int32_t B_AMBIGUOUS_APP_LAUNCH = B_APP_ERROR_BASE + 6;
constexpr int32_t B_UNKNOWN_MIME_TYPE = B_APP_ERROR_BASE + 7;
constexpr int32_t B_BAD_SCRIPT_SYNTAX = B_APP_ERROR_BASE + 8;
constexpr int32_t B_LAUNCH_FAILED_NO_RESOLVE_LINK = B_APP_ERROR_BASE + 9;
constexpr int32_t B_LAUNCH_FAILED_EXECUTABLE = B_APP_ERROR_BASE + 10;
constexpr int32_t B_LAUNCH_FAILED_APP_NOT_FOUND = B_APP_ERROR_BASE + 11;
constexpr int32_t B_LAUNCH_FAILED_APP_IN_TRASH = B_APP_ERROR_BASE + 12;
constexpr int32_t B_LAUNCH_FAILED_NO_PREFERRED_APP = B_APP_ERROR_BASE + 13;
constexpr int32_t B_LAUNCH_FAILED_FILES_APP_NOT_FOUND = B_APP_ERROR_BASE + 14;
constexpr int32_t B_BAD_MIME_SNIFFER_RULE = B_APP_ERROR_BASE + 15;
constexpr int32_t B_NOT_A_MESSAGE = B_APP_ERROR_BASE + 16;
constexpr int32_t B_SHUTDOWN_CANCELLED = B_APP_ERROR_BASE + 17;
constexpr int32_t B_SHUTTING_DOWN = B_APP_ERROR_BASE + 18;

// Storage kit errors
constexpr int32_t B_FILE_ERROR = B_STORAGE_ERROR_BASE + 0;
constexpr int32_t B_FILE_NOT_FOUND = B_STORAGE_ERROR_BASE + 1;
constexpr int32_t B_FILE_EXISTS = B_STORAGE_ERROR_BASE + 2;
constexpr int32_t B_ENTRY_NOT_FOUND = B_STORAGE_ERROR_BASE + 3;
constexpr int32_t B_NAME_TOO_LONG = B_STORAGE_ERROR_BASE + 4;
constexpr int32_t B_NOT_A_DIRECTORY = B_STORAGE_ERROR_BASE + 5;
constexpr int32_t B_DIRECTORY_NOT_EMPTY = B_STORAGE_ERROR_BASE + 6;
constexpr int32_t B_DEVICE_FULL = B_STORAGE_ERROR_BASE + 7;
constexpr int32_t B_READ_ONLY_DEVICE = B_STORAGE_ERROR_BASE + 8;
constexpr int32_t B_IS_A_DIRECTORY = B_STORAGE_ERROR_BASE + 9;
constexpr int32_t B_NO_MORE_FDS = B_STORAGE_ERROR_BASE + 10;
constexpr int32_t B_CROSS_DEVICE_LINK = B_STORAGE_ERROR_BASE + 11;
constexpr int32_t B_LINK_LIMIT = B_STORAGE_ERROR_BASE + 12;
constexpr int32_t B_BUSTED_PIPE = B_STORAGE_ERROR_BASE + 13;
constexpr int32_t B_UNSUPPORTED = B_STORAGE_ERROR_BASE + 14;
constexpr int32_t B_PARTITION_TOO_SMALL = B_STORAGE_ERROR_BASE + 15;
constexpr int32_t B_PARTIAL_READ = B_STORAGE_ERROR_BASE + 16;
constexpr int32_t B_PARTIAL_WRITE = B_STORAGE_ERROR_BASE + 17;

// What a stream or object that cannot do an operation returns.
constexpr int32_t B_NOT_SUPPORTED = B_UNSUPPORTED;

// Interface kit errors
constexpr int32_t B_NO_PRINT_SERVER = B_INTERFACE_ERROR_BASE + 0;

// Translates an errno value into the Be code of the same meaning; errno
// values without a Be name become B_POSIX_ERROR_BASE + errno. Zero stays B_OK.
int32_t B_FROM_POSIX_ERROR(int error);

// The inverse: the errno value for a Be code (EIO where none fits).
int B_TO_POSIX_ERROR(int32_t error);
