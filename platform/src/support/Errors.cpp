/*
 * Translates between errno values and Be error codes and gives texts for both. Two tables drive
 * it: one pairs errno values with Be codes and is scanned in either direction, the other pairs Be
 * codes with messages. An errno value without a row is carried as B_POSIX_ERROR_BASE plus the
 * value, so the two conversions and strerror() have to agree on that base and on kMaxPosixError.
 */
#include <Errors.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// One errno value and the Be code it turns into; several rows may name the same Be code.
struct PosixMapping
{
	int posix;
	int32_t be;
};

// Where several errno values share a Be code, the first one is what
// B_TO_POSIX_ERROR gives back.
const PosixMapping kPosixMappings[] = {
    {ENOENT, B_ENTRY_NOT_FOUND},
    {EACCES, B_PERMISSION_DENIED},
    {EPERM, B_PERMISSION_DENIED},
    {EEXIST, B_FILE_EXISTS},
    {ENAMETOOLONG, B_NAME_TOO_LONG},
    {ENOTDIR, B_NOT_A_DIRECTORY},
    {EISDIR, B_IS_A_DIRECTORY},
    {ENOTEMPTY, B_DIRECTORY_NOT_EMPTY},
    {ENOSPC, B_DEVICE_FULL},
    {EROFS, B_READ_ONLY_DEVICE},
    {EMFILE, B_NO_MORE_FDS},
    {EXDEV, B_CROSS_DEVICE_LINK},
    {ELOOP, B_LINK_LIMIT},
    {EPIPE, B_BUSTED_PIPE},
    {ENOMEM, B_NO_MEMORY},
    {EIO, B_IO_ERROR},
    {EINVAL, B_BAD_VALUE},
    {EBADF, B_FILE_ERROR},
    {EBUSY, B_BUSY},
    {ETIMEDOUT, B_TIMED_OUT},
    {EINTR, B_INTERRUPTED},
    {EAGAIN, B_WOULD_BLOCK},
    {ENOTSUP, B_UNSUPPORTED},
    {ENOSYS, B_UNSUPPORTED},
};

// The texts are string literals, so a pointer to one stays valid for the life of the program.
struct ErrorText
{
	int32_t code;
	const char* text;
};

const ErrorText kErrorTexts[] = {
    {B_OK, "No error"},
    {B_ERROR, "General system error"},

    {B_NO_MEMORY, "Out of memory"},
    {B_IO_ERROR, "I/O error"},
    {B_PERMISSION_DENIED, "Permission denied"},
    {B_BAD_INDEX, "Index not in range for the data set"},
    {B_BAD_TYPE, "Bad argument type passed to function"},
    {B_BAD_VALUE, "Invalid argument"},
    {B_MISMATCHED_VALUES, "Values do not match"},
    {B_NAME_NOT_FOUND, "Name not found"},
    {B_NAME_IN_USE, "Name already in use"},
    {B_TIMED_OUT, "Operation timed out"},
    {B_INTERRUPTED, "Interrupted"},
    {B_WOULD_BLOCK, "Operation would block"},
    {B_CANCELED, "Operation canceled"},
    {B_NO_INIT, "Not initialized"},
    {B_BUSY, "Resource busy"},
    {B_NOT_ALLOWED, "Operation not allowed"},
    {B_BAD_DATA, "Bad data"},
    {B_DONT_DO_THAT, "Operation refused"},

    {B_BAD_SEM_ID, "Invalid semaphore"},
    {B_NO_MORE_SEMS, "Out of semaphores"},
    {B_BAD_THREAD_ID, "Invalid thread"},
    {B_NO_MORE_THREADS, "Out of threads"},
    {B_BAD_THREAD_STATE, "Thread not in a suitable state"},
    {B_BAD_TEAM_ID, "Invalid team"},
    {B_NO_MORE_TEAMS, "Out of teams"},
    {B_BAD_PORT_ID, "Invalid port"},
    {B_NO_MORE_PORTS, "Out of ports"},
    {B_BAD_IMAGE_ID, "Invalid image"},
    {B_BAD_ADDRESS, "Bad address"},
    {B_NOT_AN_EXECUTABLE, "Not an executable file"},
    {B_MISSING_LIBRARY, "Missing library"},
    {B_MISSING_SYMBOL, "Missing symbol"},
    {B_DEBUGGER_ALREADY_INSTALLED, "A debugger is already installed"},

    {B_BAD_REPLY, "Bad reply"},
    {B_DUPLICATE_REPLY, "Duplicate reply"},
    {B_MESSAGE_TO_SELF, "Message to self"},
    {B_BAD_HANDLER, "Bad handler"},
    {B_ALREADY_RUNNING, "Application already running"},
    {B_LAUNCH_FAILED, "Launch failed"},
    {B_AMBIGUOUS_APP_LAUNCH, "More than one application fits the launch"},
    {B_UNKNOWN_MIME_TYPE, "Unknown MIME type"},
    {B_BAD_SCRIPT_SYNTAX, "Bad script syntax"},
    {B_LAUNCH_FAILED_NO_RESOLVE_LINK, "Launch failed: link could not be resolved"},
    {B_LAUNCH_FAILED_EXECUTABLE, "Launch failed: file is not an executable"},
    {B_LAUNCH_FAILED_APP_NOT_FOUND, "Launch failed: application not found"},
    {B_LAUNCH_FAILED_APP_IN_TRASH, "Launch failed: application is in the trash"},
    {B_LAUNCH_FAILED_NO_PREFERRED_APP, "Launch failed: no preferred application"},
    {B_LAUNCH_FAILED_FILES_APP_NOT_FOUND, "Launch failed: preferred application not found"},
    {B_BAD_MIME_SNIFFER_RULE, "Invalid MIME sniffer rule"},
    {B_NOT_A_MESSAGE, "Not a message"},
    {B_SHUTDOWN_CANCELLED, "Shutdown cancelled"},
    {B_SHUTTING_DOWN, "Shutting down"},

    {B_FILE_ERROR, "File error"},
    {B_FILE_NOT_FOUND, "File not found"},
    {B_FILE_EXISTS, "File or directory already exists"},
    {B_ENTRY_NOT_FOUND, "No such file or directory"},
    {B_NAME_TOO_LONG, "File name too long"},
    {B_NOT_A_DIRECTORY, "Not a directory"},
    {B_DIRECTORY_NOT_EMPTY, "Directory not empty"},
    {B_DEVICE_FULL, "No space left on device"},
    {B_READ_ONLY_DEVICE, "Read-only file system"},
    {B_IS_A_DIRECTORY, "Is a directory"},
    {B_NO_MORE_FDS, "Too many open files"},
    {B_CROSS_DEVICE_LINK, "Cross-device link"},
    {B_LINK_LIMIT, "Too many levels of symbolic links"},
    {B_BUSTED_PIPE, "Broken pipe"},
    {B_UNSUPPORTED, "Operation not supported"},
    {B_PARTITION_TOO_SMALL, "Partition too small"},
    {B_PARTIAL_READ, "Read only part of the data"},
    {B_PARTIAL_WRITE, "Wrote only part of the data"},

    {B_NO_PRINT_SERVER, "No print server"},
};

// Scans the table from the top and returns NULL for a code that is not listed, which tells
// strerror() to try errno instead.
const char* beErrorText(int32_t code)
{
	for (const ErrorText& entry : kErrorTexts) {
		if (entry.code == code)
			return entry.text;
	}
	return NULL;
}

// Errno values are small; anything beyond this is not one.
const int kMaxPosixError = 0x1000;

} // namespace

// EACCES and EPERM both become B_PERMISSION_DENIED, and converting that back gives EACCES, the
// earlier row, so EPERM does not survive a round trip.
int32_t B_FROM_POSIX_ERROR(int error)
{
	if (error == 0)
		return B_OK;
	for (const PosixMapping& mapping : kPosixMappings) {
		if (mapping.posix == error)
			return mapping.be;
	}
	// A value with no row is shifted into a range of its own: 200 becomes B_POSIX_ERROR_BASE +
	// 200, and B_TO_POSIX_ERROR() subtracts the base to get 200 again.
	if (error > 0 && error < kMaxPosixError)
		return B_POSIX_ERROR_BASE + error;
	// Already a Be code (or nonsense): pass it on rather than mangle it.
	return error;
}

int B_TO_POSIX_ERROR(int32_t error)
{
	if (error == B_OK)
		return 0;
	// Positive values are taken to be errno values already and pass through, so converting twice
	// does no harm.
	if (error > 0)
		return error;
	for (const PosixMapping& mapping : kPosixMappings) {
		if (mapping.be == error)
			return mapping.posix;
	}
	// The base itself is excluded, since errno 0 means success and B_FROM_POSIX_ERROR() returns
	// B_OK for it.
	if (error > B_POSIX_ERROR_BASE && error < B_POSIX_ERROR_BASE + kMaxPosixError)
		return error - B_POSIX_ERROR_BASE;
	// A Be code without an errno counterpart still has to come out as a failure.
	return EIO;
}

// Application code passes status_t values to strerror(), so libbe's version
// knows the Be codes and defers to libc's texts for errno values.
extern "C" char* strerror(int error) noexcept
{
	// The Be table goes first, so 0 gets the "No error" text from there. The cast merely meets the
	// C signature: the text is a literal and must not be written to.
	if (const char* text = beErrorText(error))
		return const_cast<char*>(text);

	int posix = 0;
	if (error > 0 && error < kMaxPosixError)
		posix = error;
	else if (error > B_POSIX_ERROR_BASE && error < B_POSIX_ERROR_BASE + kMaxPosixError)
		posix = error - B_POSIX_ERROR_BASE;
	if (posix != 0) {
		// strerrordesc_np() returns NULL for a number libc does not know, and the code then falls
		// through to the numbered text.
		if (const char* text = strerrordesc_np(posix))
			return const_cast<char*>(text);
	}

	// One buffer per thread, so threads do not overwrite each other's text, though the next
	// unknown code on the same thread does. The longest text, with -2147483648, takes 14 + 11
	// characters and a terminator, 26 of the 32 bytes.
	static thread_local char sUnknown[32];
	std::snprintf(sUnknown, sizeof(sUnknown), "Unknown error %d", error);
	return sUnknown;
}
