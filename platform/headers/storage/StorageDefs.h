#pragma once

// Limits, open modes and node kinds of the storage kit.

#include <SupportDefs.h>

#include <dirent.h>
#include <sys/stat.h>

// Lengths include the terminating NUL, so a name holds at most 255 bytes and
// a path at most 1023; buffers of these sizes always fit what the kit returns.
#define B_DEV_NAME_LENGTH 128
#define B_FILE_NAME_LENGTH 256
#define B_PATH_NAME_LENGTH 1024
#define B_ATTR_NAME_LENGTH (B_FILE_NAME_LENGTH - 1)
#define B_MIME_TYPE_LENGTH (B_ATTR_NAME_LENGTH - 15)
#define B_MAX_SYMLINKS 16

// Open modes for BFile. The access mode is one of the first three; the others
// are flags added to it.
#define B_READ_ONLY 0x0000
#define B_WRITE_ONLY 0x0001
#define B_READ_WRITE 0x0002
#define B_FAIL_IF_EXISTS 0x0100
#define B_CREATE_FILE 0x0200
#define B_ERASE_FILE 0x0400
#define B_OPEN_AT_END 0x0800

// Kinds of node, combined as flags where a call accepts several.
enum node_flavor
{
	B_FILE_NODE = 0x01,
	B_SYMLINK_NODE = 0x02,
	B_DIRECTORY_NODE = 0x04,
	B_ANY_NODE = 0x07,
};
