#pragma once

// Internal to the storage kit; not installed, not for use outside
// platform/src/storage.

#include <Directory.h>
#include <Entry.h>
#include <Path.h>
#include <StorageDefs.h>

#include <cstring>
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
	static void SetInitStatus(BNode* node, status_t status) { node->fCStatus = status; }
	static void SetInitStatus(BEntry* entry, status_t status) { entry->fCStatus = status; }
	static void SetInitStatus(BPath* path, status_t status) { path->fCStatus = status; }
};

namespace storage {

// The Be code for the current errno.
status_t ErrnoStatus();

// Test seams (platform/testing) for renames that must not replace: take the
// way of file systems that cannot refuse by themselves, and a hook called
// between its two steps, where a crash would land.
extern bool gNoReplaceFlagUnavailable;
extern void (*gBetweenRenameStepsHook)();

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

// The path that the SetTo() variants taking a ref, an entry or a directory
// stand for. A NULL argument is B_BAD_VALUE; an entry or directory that is
// not initialised gives its InitCheck(). An absolute `path` stands for
// itself, though `dir` must still be initialised.
status_t PathOfRef(const entry_ref* ref, std::string* path);
status_t PathOfEntry(const BEntry* entry, std::string* path);
status_t PathOfDirectory(const BDirectory* dir, std::string* path);
status_t PathInDirectory(const BDirectory* dir, const char* path, std::string* resolved);

// Ends such a variant: sets `object` to the path it resolved, with the rest
// of its arguments (open mode, traverse, ...), or unsets it and keeps the
// failure as its InitCheck().
template <class Object, class... Options>
status_t SetToResolved(Object* object, status_t status, const std::string& path, Options... options)
{
	if (status != B_OK) {
		object->Unset();
		StorageAccess::SetInitStatus(object, status);
		return status;
	}
	return object->SetTo(path.c_str(), options...);
}

template <class Object, class... Options>
status_t SetToRef(Object* object, const entry_ref* ref, Options... options)
{
	std::string path;
	status_t status = PathOfRef(ref, &path);
	return SetToResolved(object, status, path, options...);
}

template <class Object, class... Options>
status_t SetToEntry(Object* object, const BEntry* entry, Options... options)
{
	std::string path;
	status_t status = PathOfEntry(entry, &path);
	return SetToResolved(object, status, path, options...);
}

template <class Object, class... Options>
status_t SetToInDirectory(Object* object, const BDirectory* dir, const char* path,
                          Options... options)
{
	std::string resolved;
	status_t status = PathInDirectory(dir, path, &resolved);
	return SetToResolved(object, status, resolved, options...);
}

// The GetParent() calls: sets `parent` (a BEntry, BDirectory or BPath) to
// the directory that holds `path`, the caller's own path (NULL when it is
// not initialised). The root has no parent.
template <class Parent> status_t SetToParent(const char* path, Parent* parent)
{
	if (parent == NULL)
		return B_BAD_VALUE;
	if (path == NULL)
		return B_NO_INIT;
	if (strcmp(path, "/") == 0)
		return B_ENTRY_NOT_FOUND;
	std::string parentPath = ParentPath(path);
	return parent->SetTo(parentPath.c_str());
}

} // namespace storage
} // namespace BPrivate
