/*
 * Checks the conversion between POSIX errno values and Be status codes, and the texts strerror()
 * gives for both. One table drives the conversion in both directions, with a flag for errno values
 * that share a Be code and so do not come back. Errors without a Be name are carried as an offset
 * from B_POSIX_ERROR_BASE, which keeps them reversible. The text tests cover exact wording,
 * distinct wording, libc's own texts for plain errno values, and the numbered fallback for unknown
 * codes.
 */
#include <Errors.h>

#include <SupportDefs.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <thread>

namespace {

struct Mapping
{
	int posix;
	int32 be;
	// False where several errno values share one Be code and this one is
	// not the one that comes back.
	bool roundTrips;
};

// Where two errno values share a Be code, one row may be marked as coming back: EACCES and EPERM
// both give B_PERMISSION_DENIED, which converts back to EACCES.
const Mapping kMappings[] = {
    {ENOENT, B_ENTRY_NOT_FOUND, true},
    {EACCES, B_PERMISSION_DENIED, true},
    {EPERM, B_PERMISSION_DENIED, false},
    {EEXIST, B_FILE_EXISTS, true},
    {ENAMETOOLONG, B_NAME_TOO_LONG, true},
    {ENOTDIR, B_NOT_A_DIRECTORY, true},
    {EISDIR, B_IS_A_DIRECTORY, true},
    {ENOTEMPTY, B_DIRECTORY_NOT_EMPTY, true},
    {ENOSPC, B_DEVICE_FULL, true},
    {EROFS, B_READ_ONLY_DEVICE, true},
    {EMFILE, B_NO_MORE_FDS, true},
    {EXDEV, B_CROSS_DEVICE_LINK, true},
    {ELOOP, B_LINK_LIMIT, true},
    {EPIPE, B_BUSTED_PIPE, true},
    {ENOMEM, B_NO_MEMORY, true},
    {EIO, B_IO_ERROR, true},
    {EINVAL, B_BAD_VALUE, true},
    {EBADF, B_FILE_ERROR, true},
    {EBUSY, B_BUSY, true},
    {ETIMEDOUT, B_TIMED_OUT, true},
    {EINTR, B_INTERRUPTED, true},
    {EAGAIN, B_WOULD_BLOCK, true},
    {ENOTSUP, B_UNSUPPORTED, true},
    {ENOSYS, B_UNSUPPORTED, false},
};

TEST(Errors, PosixErrorsMapToTheirBeNames)
{
	for (const Mapping& mapping : kMappings) {
		EXPECT_EQ(B_FROM_POSIX_ERROR(mapping.posix), mapping.be) << std::strerror(mapping.posix);
		// The way back is skipped for rows such as ENOSYS, which becomes B_UNSUPPORTED and would
		// return as ENOTSUP.
		if (mapping.roundTrips) {
			EXPECT_EQ(B_TO_POSIX_ERROR(mapping.be), mapping.posix) << std::strerror(mapping.be);
		}
	}
	EXPECT_EQ(B_TO_POSIX_ERROR(B_UNSUPPORTED), ENOTSUP);
	EXPECT_EQ(B_TO_POSIX_ERROR(B_PERMISSION_DENIED), EACCES);
}

TEST(Errors, UnnamedPosixErrorsKeepTheirNumber)
{
	EXPECT_EQ(B_FROM_POSIX_ERROR(0), B_OK);
	// EDOM has no Be name, so its number is added to the base, and subtracting the base restores
	// it.
	EXPECT_EQ(B_FROM_POSIX_ERROR(EDOM), B_POSIX_ERROR_BASE + EDOM);
	EXPECT_EQ(B_TO_POSIX_ERROR(B_POSIX_ERROR_BASE + EDOM), EDOM);
	EXPECT_EQ(B_TO_POSIX_ERROR(B_OK), 0);
	// A Be code with no POSIX counterpart falls back to EIO, so its identity is lost on the way.
	EXPECT_EQ(B_TO_POSIX_ERROR(B_BAD_REPLY), EIO);
}

struct TextCase
{
	int32 code;
	const char* text;
};

TEST(Errors, StrerrorGivesTheBeTexts)
{
	const TextCase cases[] = {
	    {B_OK, "No error"},
	    {B_ERROR, "General system error"},
	    {B_NO_MEMORY, "Out of memory"},
	    {B_BAD_VALUE, "Invalid argument"},
	    {B_ENTRY_NOT_FOUND, "No such file or directory"},
	    {B_PERMISSION_DENIED, "Permission denied"},
	    {B_FILE_EXISTS, "File or directory already exists"},
	    {B_NAME_TOO_LONG, "File name too long"},
	    {B_BAD_INDEX, "Index not in range for the data set"},
	    {B_BAD_TYPE, "Bad argument type passed to function"},
	    {B_NAME_NOT_FOUND, "Name not found"},
	    {B_TIMED_OUT, "Operation timed out"},
	    {B_BAD_DATA, "Bad data"},
	    {B_BAD_REPLY, "Bad reply"},
	    {B_MESSAGE_TO_SELF, "Message to self"},
	    {B_BAD_HANDLER, "Bad handler"},
	    {B_NOT_A_MESSAGE, "Not a message"},
	    {B_IO_ERROR, "I/O error"},
	};
	for (const TextCase& test : cases)
		EXPECT_STREQ(strerror(test.code), test.text) << test.code;
}

TEST(Errors, EveryDeclaredCodeHasItsOwnText)
{
	// A new code belongs in this list to have its text checked for being present and distinct.
	// Texts are compared within the list only.
	const int32 codes[] = {
	    B_MISMATCHED_VALUES,
	    B_NAME_IN_USE,
	    B_INTERRUPTED,
	    B_WOULD_BLOCK,
	    B_CANCELED,
	    B_NO_INIT,
	    B_BUSY,
	    B_NOT_ALLOWED,
	    B_DONT_DO_THAT,
	    B_BAD_SEM_ID,
	    B_NO_MORE_SEMS,
	    B_BAD_THREAD_ID,
	    B_NO_MORE_THREADS,
	    B_BAD_THREAD_STATE,
	    B_BAD_TEAM_ID,
	    B_NO_MORE_TEAMS,
	    B_BAD_PORT_ID,
	    B_NO_MORE_PORTS,
	    B_BAD_IMAGE_ID,
	    B_BAD_ADDRESS,
	    B_NOT_AN_EXECUTABLE,
	    B_MISSING_LIBRARY,
	    B_MISSING_SYMBOL,
	    B_DEBUGGER_ALREADY_INSTALLED,
	    B_DUPLICATE_REPLY,
	    B_ALREADY_RUNNING,
	    B_LAUNCH_FAILED,
	    B_AMBIGUOUS_APP_LAUNCH,
	    B_UNKNOWN_MIME_TYPE,
	    B_BAD_SCRIPT_SYNTAX,
	    B_LAUNCH_FAILED_NO_RESOLVE_LINK,
	    B_LAUNCH_FAILED_EXECUTABLE,
	    B_LAUNCH_FAILED_APP_NOT_FOUND,
	    B_LAUNCH_FAILED_APP_IN_TRASH,
	    B_LAUNCH_FAILED_NO_PREFERRED_APP,
	    B_LAUNCH_FAILED_FILES_APP_NOT_FOUND,
	    B_BAD_MIME_SNIFFER_RULE,
	    B_SHUTDOWN_CANCELLED,
	    B_SHUTTING_DOWN,
	    B_FILE_ERROR,
	    B_FILE_NOT_FOUND,
	    B_NOT_A_DIRECTORY,
	    B_DIRECTORY_NOT_EMPTY,
	    B_DEVICE_FULL,
	    B_READ_ONLY_DEVICE,
	    B_IS_A_DIRECTORY,
	    B_NO_MORE_FDS,
	    B_CROSS_DEVICE_LINK,
	    B_LINK_LIMIT,
	    B_BUSTED_PIPE,
	    B_UNSUPPORTED,
	    B_PARTITION_TOO_SMALL,
	    B_PARTIAL_READ,
	    B_PARTIAL_WRITE,
	    B_NO_PRINT_SERVER,
	};
	std::set<std::string> seen;
	for (int32 code : codes) {
		// Copied at once, since a later strerror() call may overwrite the buffer behind the
		// returned pointer.
		std::string text = strerror(code);
		// Needed beside the set: fallback texts contain the number, so they would all differ and
		// pass as distinct.
		EXPECT_EQ(text.find("Unknown error"), std::string::npos) << code;
		// insert() reports false in second when an earlier code already had this text.
		EXPECT_TRUE(seen.insert(text).second) << "shared text: " << text;
	}
}

TEST(Errors, StrerrorKeepsLibcTextsForErrnoValues)
{
	// Both are what libc says, not the Be texts of the mapped codes.
	EXPECT_STREQ(strerror(EPERM), strerrordesc_np(EPERM));
	// EPERM converts to B_PERMISSION_DENIED, whose text is "Permission denied"; this wording shows
	// that strerror() did not convert first.
	EXPECT_STREQ(strerror(EPERM), "Operation not permitted");
	EXPECT_STREQ(strerror(ENOENT), strerrordesc_np(ENOENT));
	EXPECT_STREQ(strerror(ENOMEM), strerrordesc_np(ENOMEM));
	// An offset errno value has no Be text of its own, so it gets libc's text for the number
	// inside it.
	EXPECT_STREQ(strerror(B_POSIX_ERROR_BASE + EDOM), strerrordesc_np(EDOM));
}

TEST(Errors, UnknownCodesNameTheirNumberInEachThread)
{
	EXPECT_STREQ(strerror(-12345), "Unknown error -12345");
	std::string other;
	// The text is copied into a string inside the thread, so it outlives any buffer belonging to
	// that thread. join() finishes before the string is read.
	std::thread([&] { other = strerror(B_GENERAL_ERROR_BASE + 999); }).join();
	EXPECT_EQ(other, "Unknown error " + std::to_string(B_GENERAL_ERROR_BASE + 999));
	EXPECT_STREQ(strerror(-12345), "Unknown error -12345");
}

} // namespace
