/*
 * Stands for one name in the file system, kept as a resolved absolute path whether or not anything
 * exists there. The path setter runs ResolveEntryPath and stores the result with _SetPath; a null
 * fPath means unset. Nothing about the node is cached: queries go to the file system at each call
 * and take a link at the leaf as itself. Rename and MoveTo build a target path and meet in
 * _MoveTo, which without `clobber` relies on RenameNoReplace and its two fallbacks.
 */
#include <Entry.h>

#include <Directory.h>
#include <Path.h>

#include "StorageInternal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace BPrivate;
using namespace BPrivate::storage;

namespace {

// The clean absolute path of the entry `path` names: its directory resolved
// through the file system (it must exist), its leaf kept as given unless it
// is "..". With `traverse`, links at the leaf are followed.
status_t ResolveEntryPath(const char* path, bool traverse, std::string* resolved)
{
	std::string current = path;
	// Each turn resolves one path and, with `traverse`, follows one link. After B_MAX_SYMLINKS
	// links a further one gives B_LINK_LIMIT, which also ends a cycle such as a -> b -> a.
	for (int links = 0;; links++) {
		status_t status = CheckPathArgument(current.c_str());
		std::string absolute;
		if (status == B_OK)
			status = AbsolutePath(current.c_str(), &absolute);
		if (status != B_OK)
			return status;

		// No components means the root. A ".." at the end names some other directory, so it is
		// resolved as a whole instead of being kept as a leaf.
		std::vector<std::string> components = PathComponents(absolute);
		if (components.empty())
			*resolved = "/";
		else if (components.back() == "..") {
			status = RealDirectoryPath(absolute, resolved);
		} else {
			std::string parent;
			// Only the parent goes through the file system. If /tmp/link leads to /data,
			// "/tmp/link/x" becomes "/data/x", and x need not exist. For "/x" the parent is empty
			// and stands for "/".
			for (size_t i = 0; i + 1 < components.size(); i++)
				parent += "/" + components[i];
			std::string realParent;
			status = RealDirectoryPath(parent.empty() ? "/" : parent, &realParent);
			if (status == B_OK)
				*resolved = JoinPath(realParent, components.back());
		}
		if (status == B_OK)
			status = CheckPathLimits(*resolved);
		if (status != B_OK)
			return status;

		struct stat st;
		// A failing lstat is no error here: an entry may name something still to be created.
		if (!traverse || lstat(resolved->c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
			return B_OK;
		if (links == B_MAX_SYMLINKS)
			return B_LINK_LIMIT;
		char target[B_PATH_NAME_LENGTH];
		ssize_t length = readlink(resolved->c_str(), target, sizeof(target));
		if (length < 0)
			return ErrnoStatus();
		// readlink cuts a long target without notice and adds no terminator, so a full buffer may
		// be incomplete and leaves no room for the '\0'.
		if (size_t(length) >= sizeof(target))
			return B_NAME_TOO_LONG;
		target[length] = '\0';
		// A relative target counts from the directory that holds the link, not from the working
		// directory.
		current = target[0] == '/' ? std::string(target) : JoinPath(ParentPath(*resolved), target);
	}
}

// Claims the target with an empty node of the same kind, which only we can
// have made, and renames over it. A crash in between leaves that empty node
// under the new name, so it is the last resort.
status_t ClaimAndRename(const char* from, const char* to, bool directory)
{
	// mkdir and O_EXCL both fail if the name is taken, even by a dangling link, and that failure
	// is the refusal to replace. The kinds have to match, because rename puts a directory only
	// over an empty directory and a file only over a non-directory.
	int claimed =
	    directory ? mkdir(to, 0700) : open(to, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
	if (claimed < 0)
		return ErrnoStatus();
	if (!directory)
		close(claimed);
	if (gBetweenRenameStepsHook != NULL)
		gBetweenRenameStepsHook();
	if (rename(from, to) == 0)
		return B_OK;
	// Read before the cleanup, whose own calls may change errno.
	status_t status = ErrnoStatus();
	if (directory)
		rmdir(to);
	else
		unlink(to);
	return status;
}

// Tries the kernel's atomic refusal first, then a hard link for anything but a directory, then
// ClaimAndRename. In each of them an existing target ends the attempt with an error.
status_t RenameNoReplace(const char* from, const char* to)
{
	if (!gNoReplaceFlagUnavailable) {
		if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
			return B_OK;
		// These codes can mean that the kernel or file system lacks the flag; others, such as
		// EEXIST, are the real answer. EINVAL also comes from moving a directory into itself, in
		// which case the rename in ClaimAndRename reports it again.
		if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
			return ErrnoStatus();
	}

	// The file system cannot refuse to replace by itself.
	struct stat st;
	if (lstat(from, &st) != 0)
		return ErrnoStatus();
	// Directories cannot be hard linked, so they go straight to the claim. lstat above makes a
	// link to a directory count as a link.
	if (S_ISDIR(st.st_mode))
		return ClaimAndRename(from, to, true);
	// A second name for the file, which link() never puts over another, then
	// the old name goes: a crash in between leaves the file under both names,
	// whole under each.
	if (linkat(AT_FDCWD, from, AT_FDCWD, to, 0) == 0) {
		if (gBetweenRenameStepsHook != NULL)
			gBetweenRenameStepsHook();
		if (unlink(from) == 0)
			return B_OK;
		// The old name could not be removed, so the new one is taken back and the file keeps a
		// single name.
		status_t status = ErrnoStatus();
		unlink(to);
		return status;
	}
	// EEXIST leaves here, as the refusal to replace; the listed codes say that no further link can
	// be made.
	if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK)
		return ErrnoStatus();
	// Nor can it keep two names for a file.
	return ClaimAndRename(from, to, false);
}

// Points into `path` and lives no longer than it. "/usr/lib" gives "lib", but "/" gives an empty
// string, so GetRef and GetName treat the root separately.
const char* LeafOf(const char* path)
{
	const char* slash = strrchr(path, '/');
	return slash != NULL ? slash + 1 : path;
}

} // namespace

BEntry::BEntry() : fPath(NULL), fCStatus(B_NO_INIT) {}

BEntry::BEntry(const BDirectory* dir, const char* path, bool traverse) : BEntry()
{
	SetTo(dir, path, traverse);
}

BEntry::BEntry(const entry_ref* ref, bool traverse) : BEntry()
{
	SetTo(ref, traverse);
}

BEntry::BEntry(const char* path, bool traverse) : BEntry()
{
	SetTo(path, traverse);
}

// fPath has to be null before the assignment, which frees the old path.
BEntry::BEntry(const BEntry& other) : BStatable(), fPath(NULL), fCStatus(B_NO_INIT)
{
	*this = other;
}

BEntry::~BEntry()
{
	Unset();
}

BEntry& BEntry::operator=(const BEntry& other)
{
	if (this == &other)
		return *this;
	if (other.fPath == NULL) {
		Unset();
		fCStatus = other.fCStatus;
	} else if (_SetPath(other.fPath) != B_OK)
		fCStatus = B_NO_MEMORY;
	return *this;
}

status_t BEntry::InitCheck() const
{
	return fCStatus;
}

// A dangling link exists, since lstat looks at the link and not at its target.
bool BEntry::Exists() const
{
	struct stat st;
	return fPath != NULL && lstat(fPath, &st) == 0;
}

status_t BEntry::SetTo(const BDirectory* dir, const char* path, bool traverse)
{
	return SetToInDirectory(this, dir, path, traverse);
}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse)
{
	return SetToRef(this, ref, traverse);
}

status_t BEntry::SetTo(const char* path, bool traverse)
{
	if (path == NULL) {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	std::string resolved;
	status_t status = ResolveEntryPath(path, traverse, &resolved);
	if (status == B_OK)
		status = _SetPath(resolved.c_str());
	if (status != B_OK) {
		// Unset resets fCStatus to B_NO_INIT, so the actual error is stored after it.
		Unset();
		fCStatus = status;
	}
	return status;
}

void BEntry::Unset()
{
	free(fPath);
	fPath = NULL;
	fCStatus = B_NO_INIT;
}

status_t BEntry::GetStat(struct stat* st) const
{
	if (st == NULL)
		return B_BAD_VALUE;
	if (fPath == NULL)
		return B_NO_INIT;
	return lstat(fPath, st) == 0 ? B_OK : ErrnoStatus();
}

// A reference is the device and inode of the parent directory plus the leaf name. The directory
// must therefore exist, but the entry need not.
status_t BEntry::GetRef(entry_ref* ref) const
{
	if (ref == NULL)
		return B_BAD_VALUE;
	if (fPath == NULL)
		return B_NO_INIT;
	// The root has no parent; it is "." in itself.
	bool root = strcmp(fPath, "/") == 0;
	std::string directory = root ? std::string("/") : ParentPath(fPath);
	struct stat st;
	if (stat(directory.c_str(), &st) != 0)
		return ErrnoStatus();
	return MakeRef(st.st_dev, st.st_ino, root ? "." : LeafOf(fPath), directory.c_str(), ref);
}

status_t BEntry::GetPath(BPath* path) const
{
	if (path == NULL)
		return B_BAD_VALUE;
	if (fPath == NULL)
		return B_NO_INIT;
	return path->SetTo(fPath);
}

status_t BEntry::GetParent(BEntry* entry) const
{
	return SetToParent(fPath, entry);
}

status_t BEntry::GetParent(BDirectory* dir) const
{
	return SetToParent(fPath, dir);
}

// `buffer` must have room for B_FILE_NAME_LENGTH bytes, as snprintf is told that size.
status_t BEntry::GetName(char* buffer) const
{
	if (buffer == NULL)
		return B_BAD_VALUE;
	if (fPath == NULL)
		return B_NO_INIT;
	const char* name = strcmp(fPath, "/") == 0 ? "/" : LeafOf(fPath);
	snprintf(buffer, B_FILE_NAME_LENGTH, "%s", name);
	return B_OK;
}

status_t BEntry::Rename(const char* path, bool clobber)
{
	if (path == NULL || path[0] == '\0')
		return B_BAD_VALUE;
	if (fPath == NULL)
		return B_NO_INIT;
	if (strchr(path, '/') == NULL && (strcmp(path, ".") == 0 || strcmp(path, "..") == 0))
		return B_BAD_VALUE;
	if (path[0] == '/')
		return _MoveTo(path, clobber);
	// A relative path starts from the entry's own directory: "/a/b" renamed to "c" becomes "/a/c".
	// With slashes in it, the entry moves to another directory.
	std::string target = JoinPath(ParentPath(fPath), path);
	return _MoveTo(target.c_str(), clobber);
}

status_t BEntry::MoveTo(BDirectory* dir, const char* path, bool clobber)
{
	if (dir == NULL)
		return B_BAD_VALUE;
	if (fPath == NULL)
		return B_NO_INIT;
	if (dir->InitCheck() != B_OK)
		return dir->InitCheck();
	// An absolute path overrides `dir`, which must be initialized all the same. A null path keeps
	// the present leaf name.
	if (path != NULL && path[0] == '/')
		return _MoveTo(path, clobber);
	std::string target =
	    JoinPath(StorageAccess::DirectoryPath(*dir), path != NULL ? path : LeafOf(fPath));
	return _MoveTo(target.c_str(), clobber);
}

status_t BEntry::Remove()
{
	if (fPath == NULL)
		return B_NO_INIT;
	struct stat st;
	if (lstat(fPath, &st) != 0)
		return ErrnoStatus();
	// A link to a directory is unlinked, not followed, and a directory has to be empty. The path
	// stays set afterwards, so the object can still name the place.
	int result = S_ISDIR(st.st_mode) ? rmdir(fPath) : unlink(fPath);
	return result == 0 ? B_OK : ErrnoStatus();
}

bool BEntry::operator==(const BEntry& other) const
{
	// Two unset entries are equal; a set and an unset one are not. Otherwise names are compared,
	// not nodes, so two hard links to one file differ.
	if (fPath == NULL || other.fPath == NULL)
		return fPath == other.fPath;
	return strcmp(fPath, other.fPath) == 0;
}

bool BEntry::operator!=(const BEntry& other) const
{
	return !(*this == other);
}

status_t BEntry::_SetStat(const struct stat& st, uint32 which)
{
	if (fPath == NULL)
		return B_NO_INIT;
	int result = -1;
	struct timespec times[2];
	// `which` is one value per call, not a mask; anything but the five cases is refused.
	switch (which) {
	case kSetOwner:
		// An id of -1 tells lchown to leave that one alone, so owner and group change
		// independently.
		result = lchown(fPath, st.st_uid, gid_t(-1));
		break;
	case kSetGroup:
		result = lchown(fPath, uid_t(-1), st.st_gid);
		break;
	case kSetPermissions:
		// A link has no permissions of its own; this refuses rather than
		// changing its target.
		result = fchmodat(AT_FDCWD, fPath, st.st_mode & 07777, AT_SYMLINK_NOFOLLOW);
		break;
	case kSetModificationTime:
	case kSetAccessTime:
		StatTimes(st, which == kSetModificationTime, times);
		result = utimensat(AT_FDCWD, fPath, times, AT_SYMLINK_NOFOLLOW);
		break;
	default:
		return B_BAD_VALUE;
	}
	return result == 0 ? B_OK : ErrnoStatus();
}

status_t BEntry::_SetPath(const char* path)
{
	// Copied before the old path is freed, so `path` may be fPath itself and running out of memory
	// leaves the entry unchanged.
	char* copy = strdup(path);
	if (copy == NULL)
		return B_NO_MEMORY;
	free(fPath);
	fPath = copy;
	fCStatus = B_OK;
	return B_OK;
}

status_t BEntry::_MoveTo(const char* target, bool clobber)
{
	std::string destination;
	// Links at the leaf are not followed, so a link at the target is what gets replaced or
	// refused, not the thing it leads to.
	status_t status = ResolveEntryPath(target, false, &destination);
	if (status != B_OK)
		return status;
	// Moving onto itself succeeds at once; without `clobber` the entry would otherwise be refused
	// as its own obstacle.
	if (destination == fPath)
		return B_OK;
	if (clobber)
		status = rename(fPath, destination.c_str()) == 0 ? B_OK : ErrnoStatus();
	else
		status = RenameNoReplace(fPath, destination.c_str());
	if (status != B_OK)
		return status;
	// The object follows the node to its new name, but only once the rename has succeeded.
	return _SetPath(destination.c_str());
}
