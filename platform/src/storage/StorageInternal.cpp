/*
 * Checks, builds and splits the path strings that the storage classes work on, and turns refs,
 * entries and directories into such strings. CollapsePath(), JoinPath() and ParentPath() work on
 * the text alone, while AbsolutePath() and RealDirectoryPath() also ask the system. Functions that
 * can fail return a status and hand their result back through a pointer, which holds a usable
 * value only after B_OK.
 */
#include "StorageInternal.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BPrivate {
namespace storage {

bool gNoReplaceFlagUnavailable = false;
void (*gBetweenRenameStepsHook)() = NULL;

// Call this right after the failed system call, before another call can change errno.
status_t ErrnoStatus()
{
	return B_FROM_POSIX_ERROR(errno);
}

status_t CheckPathArgument(const char* path)
{
	if (path == NULL)
		return B_BAD_VALUE;
	if (path[0] == '\0')
		return B_ENTRY_NOT_FOUND;
	// Both counts are in bytes and fail on reaching their limit, so the longest accepted path or
	// name is one byte shorter, which leaves room for the terminating NUL. A slash counts towards
	// the total but restarts the component.
	size_t total = 0;
	size_t component = 0;
	for (const char* c = path; *c != '\0'; c++) {
		if (++total >= B_PATH_NAME_LENGTH)
			return B_NAME_TOO_LONG;
		if (*c == '/')
			component = 0;
		else if (++component >= B_FILE_NAME_LENGTH)
			return B_NAME_TOO_LONG;
	}
	return B_OK;
}

status_t CheckPathLimits(const std::string& path)
{
	return CheckPathArgument(path.c_str());
}

status_t AbsolutePath(const char* path, std::string* absolute)
{
	if (path[0] == '/') {
		*absolute = path;
		return B_OK;
	}
	// With NULL and 0, getcwd() allocates a buffer of the size it needs, which has to be freed
	// here.
	char* cwd = getcwd(NULL, 0);
	if (cwd == NULL)
		return ErrnoStatus();
	*absolute = JoinPath(cwd, path);
	free(cwd);
	return B_OK;
}

std::vector<std::string> PathComponents(const std::string& path)
{
	std::vector<std::string> components;
	size_t start = 0;
	// "/a//b/." yields "a" and "b": the empty pieces fail the end > start test and "." is skipped.
	// The last piece sets start to size + 1, which ends the loop.
	while (start <= path.size()) {
		size_t end = path.find('/', start);
		if (end == std::string::npos)
			end = path.size();
		if (end > start) {
			std::string part = path.substr(start, end - start);
			if (part != ".")
				components.push_back(std::move(part));
		}
		start = end + 1;
	}
	return components;
}

std::string CollapsePath(const std::string& absolute)
{
	std::vector<std::string> kept;
	for (std::string& part : PathComponents(absolute)) {
		if (part == "..") {
			// ".." at the root stays at the root, so "/../a/b/../c" becomes "/a/c". Symbolic links
			// are not looked at.
			if (!kept.empty())
				kept.pop_back();
		} else
			kept.push_back(std::move(part));
	}
	if (kept.empty())
		return "/";
	std::string result;
	for (const std::string& part : kept)
		result += "/" + part;
	return result;
}

std::string JoinPath(const std::string& dir, const std::string& leaf)
{
	if (!dir.empty() && dir.back() == '/')
		return dir + leaf;
	return dir + "/" + leaf;
}

std::string ParentPath(const std::string& path)
{
	size_t slash = path.rfind('/');
	// For "/x" the slash is at 0, and cutting there would give an empty string instead of the
	// root.
	if (slash == std::string::npos || slash == 0)
		return "/";
	return path.substr(0, slash);
}

status_t RealDirectoryPath(const std::string& path, std::string* real)
{
	char* resolved = realpath(path.c_str(), NULL);
	if (resolved == NULL)
		return ErrnoStatus();
	*real = resolved;
	free(resolved);
	// realpath() also succeeds for plain files, so the type needs its own test.
	struct stat st;
	if (stat(real->c_str(), &st) != 0)
		return ErrnoStatus();
	if (!S_ISDIR(st.st_mode))
		return B_NOT_A_DIRECTORY;
	return B_OK;
}

void StatTimes(const struct stat& st, bool modification, struct timespec times[2])
{
	// UTIME_OMIT tells utimensat() to leave a time alone. Both start out omitted, then one is
	// replaced.
	times[0].tv_sec = 0;
	times[0].tv_nsec = UTIME_OMIT;
	times[1] = times[0];
	if (modification)
		times[1] = st.st_mtim;
	else
		times[0] = st.st_atim;
}

status_t OpenFlags(uint32 openMode, int* flags)
{
	// The access mode is a number in the low two bits, not a set of flags, so it is compared as a
	// whole.
	switch (openMode & 0x3) {
	case B_READ_ONLY:
		*flags = O_RDONLY;
		break;
	case B_WRITE_ONLY:
		*flags = O_WRONLY;
		break;
	case B_READ_WRITE:
		*flags = O_RDWR;
		break;
	default:
		return B_BAD_VALUE;
	}
	if ((openMode & B_CREATE_FILE) != 0) {
		*flags |= O_CREAT;
		// As with O_EXCL, "fail if it exists" only means something when the
		// open may create.
		if ((openMode & B_FAIL_IF_EXISTS) != 0)
			*flags |= O_EXCL;
	}
	if ((openMode & B_ERASE_FILE) != 0)
		*flags |= O_TRUNC;
	if ((openMode & B_OPEN_AT_END) != 0)
		*flags |= O_APPEND;
	return B_OK;
}

status_t PathOfRef(const entry_ref* ref, std::string* path)
{
	return ref != NULL ? RefToPath(*ref, path) : B_BAD_VALUE;
}

status_t PathOfEntry(const BEntry* entry, std::string* path)
{
	status_t status = entry != NULL ? entry->InitCheck() : B_BAD_VALUE;
	// The entry's path is fetched only once InitCheck() has passed.
	if (status == B_OK)
		*path = StorageAccess::EntryPath(*entry);
	return status;
}

status_t PathOfDirectory(const BDirectory* dir, std::string* path)
{
	status_t status = dir != NULL ? dir->InitCheck() : B_BAD_VALUE;
	if (status == B_OK)
		*path = StorageAccess::DirectoryPath(*dir);
	return status;
}

status_t PathInDirectory(const BDirectory* dir, const char* path, std::string* resolved)
{
	if (path == NULL)
		return B_BAD_VALUE;
	std::string dirPath;
	status_t status = PathOfDirectory(dir, &dirPath);
	if (status == B_OK)
		*resolved = path[0] == '/' ? std::string(path) : JoinPath(dirPath, path);
	return status;
}

} // namespace storage
} // namespace BPrivate
