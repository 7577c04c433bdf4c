#pragma once

// Internal to the storage kit; not installed, not for use outside
// platform/src/storage.

#include <Directory.h>
#include <Entry.h>
#include <StorageDefs.h>

#include <string>
#include <vector>

namespace BPrivate {

// Reaches the private state that the kit's classes share with each other.
struct StorageAccess
{
	static const char* RefDirectoryPath(const entry_ref& ref) { return ref.fDirectoryPath; }
	static status_t SetRefDirectoryPath(entry_ref* ref, const char* path);
	static const char* EntryPath(const BEntry& entry) { return entry.fPath; }
	static const char* DirectoryPath(const BDirectory& dir) { return dir.fPath; }
};

namespace storage {

// The Be code for the current errno.
status_t ErrnoStatus();

// Vets a path given by a caller: B_BAD_VALUE for NULL, B_ENTRY_NOT_FOUND for
// "", B_NAME_TOO_LONG past the name or path limits.
status_t CheckPathArgument(const char* path);
// B_NAME_TOO_LONG when a finished path is past the limits.
status_t CheckPathLimits(const std::string& path);

// `path` made absolute against the current directory, otherwise untouched.
status_t AbsolutePath(const char* path, std::string* absolute);
// The components of a path, without empty ones and "."; ".." is kept.
std::vector<std::string> PathComponents(const std::string& path);
// Resolves ".." lexically in an absolute path and drops "//", "." and a
// trailing slash.
std::string CollapsePath(const std::string& absolute);
std::string JoinPath(const std::string& dir, const std::string& leaf);
// The directory part of a clean absolute path ("/" for "/x").
std::string ParentPath(const std::string& path);
// realpath(), required to be a directory.
status_t RealDirectoryPath(const std::string& path, std::string* real);

// The utimensat() times that set only the modification (or only the access)
// time to the one in `st`.
void StatTimes(const struct stat& st, bool modification, struct timespec times[2]);

// Translates an open mode into open(2) flags; B_BAD_VALUE for an access
// mode that does not exist.
status_t OpenFlags(uint32 openMode, int* flags);

// The path that `ref` names; B_BAD_VALUE for a name that is not a single
// component, B_ENTRY_NOT_FOUND when the directory is not known.
status_t RefToPath(const entry_ref& ref, std::string* path);
status_t MakeRef(dev_t device, ino_t directory, const char* name, const char* directoryPath,
                 entry_ref* ref);

// Directories seen in this process, so that a ref built from device and
// inode alone can be opened.
void RememberDirectory(dev_t device, ino_t inode, const std::string& path);
bool LookUpDirectory(dev_t device, ino_t inode, std::string* path);

} // namespace storage
} // namespace BPrivate
