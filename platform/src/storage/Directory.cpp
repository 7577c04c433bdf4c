/*
 * Holds a directory open by descriptor together with its resolved path, and lists, searches and
 * populates it. Setting it by path does all that can fail first, then drops the old state and
 * takes over the new. GetNextEntry, GetNextRef and GetNextDirents advance one shared stream,
 * opened on first use, so mixing them continues a single listing. Listing goes through the
 * descriptor, while creating directories and testing containment go by the stored path.
 */
#include <Directory.h>

#include <Entry.h>
#include <File.h>

#include "StorageInternal.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace BPrivate;
using namespace BPrivate::storage;

namespace {

const mode_t kNewDirectoryPermissions = 0755;

bool IsDotOrDotDot(const char* name)
{
	return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}

// A second, independent stream over the same directory (its own position).
DIR* OpenStream(int fd)
{
	// Opening "." anew gives a separate file offset; a dup of fd would share its offset with the
	// original. The stream takes over streamFd, and closedir closes it.
	int streamFd = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (streamFd < 0)
		return NULL;
	DIR* stream = fdopendir(streamFd);
	if (stream == NULL) {
		// close may change errno, which the callers still turn into their status.
		int error = errno;
		close(streamFd);
		errno = error;
	}
	return stream;
}

// Whatever is neither link nor directory, such as a pipe or a device, counts as a file. Links are
// recognised only in a mode that came from lstat.
int32 NodeFlavor(mode_t mode)
{
	if (S_ISLNK(mode))
		return B_SYMLINK_NODE;
	if (S_ISDIR(mode))
		return B_DIRECTORY_NODE;
	return B_FILE_NODE;
}

} // namespace

// The other constructors delegate here because SetTo ends in Unset, which closes and frees what
// these members hold; they have to be null by then.
BDirectory::BDirectory() : fStream(NULL), fPath(NULL), fDevice(0), fInode(0) {}

BDirectory::BDirectory(const entry_ref* ref) : BDirectory()
{
	SetTo(ref);
}

BDirectory::BDirectory(const BEntry* entry) : BDirectory()
{
	SetTo(entry);
}

BDirectory::BDirectory(const char* path) : BDirectory()
{
	SetTo(path);
}

BDirectory::BDirectory(const BDirectory* dir, const char* path) : BDirectory()
{
	SetTo(dir, path);
}

BDirectory::BDirectory(const BDirectory& other) : BDirectory()
{
	*this = other;
}

BDirectory::~BDirectory()
{
	Unset();
}

// The copy reads the directory from its start, independently.
BDirectory& BDirectory::operator=(const BDirectory& other)
{
	// Self-assignment keeps the stream and its position, which a trip through SetTo would drop.
	if (this == &other)
		return *this;
	// An unset source passes on its status too, so the copy reports the same reason for being
	// unset.
	if (other.fPath == NULL) {
		Unset();
		fCStatus = other.fCStatus;
		return *this;
	}
	std::string path = other.fPath;
	SetTo(path.c_str());
	return *this;
}

status_t BDirectory::SetTo(const entry_ref* ref)
{
	return SetToRef(this, ref);
}

status_t BDirectory::SetTo(const BEntry* entry)
{
	return SetToEntry(this, entry);
}

status_t BDirectory::SetTo(const char* path)
{
	// Work on copies: `path` may be this directory's own.
	status_t status = CheckPathArgument(path);
	std::string real;
	if (status == B_OK)
		status = RealDirectoryPath(path, &real);
	if (status == B_OK)
		status = CheckPathLimits(real);
	int fd = -1;
	struct stat st;
	if (status == B_OK) {
		fd = open(real.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		if (fd < 0 || fstat(fd, &st) != 0)
			status = ErrnoStatus();
	}
	char* copy = NULL;
	if (status == B_OK && (copy = strdup(real.c_str())) == NULL)
		status = B_NO_MEMORY;

	// Only now may the old state go: `path` can point into fPath, which this frees. On failure the
	// object therefore ends up unset with the error in fCStatus, not on its former directory.
	Unset();
	if (status != B_OK) {
		// The descriptor can be open despite the error, when fstat or strdup was what failed.
		if (fd >= 0)
			close(fd);
		return fCStatus = status;
	}
	_SetDescriptor(fd);
	fPath = copy;
	fDevice = st.st_dev;
	fInode = st.st_ino;
	RememberDirectory(fDevice, fInode, real);
	return B_OK;
}

status_t BDirectory::SetTo(const BDirectory* dir, const char* path)
{
	return SetToInDirectory(this, dir, path);
}

void BDirectory::Unset()
{
	// The stream has a descriptor of its own, so closing it leaves fFd untouched.
	if (fStream != NULL)
		closedir(fStream);
	fStream = NULL;
	free(fPath);
	fPath = NULL;
	fDevice = 0;
	fInode = 0;
	BNode::Unset();
}

status_t BDirectory::GetEntry(BEntry* entry) const
{
	if (entry == NULL)
		return B_BAD_VALUE;
	if (fPath == NULL) {
		entry->Unset();
		return B_NO_INIT;
	}
	return entry->SetTo(fPath);
}

// True for the root of any mounted file system, not just for "/". At "/" the parent is the
// directory itself, so the inodes match; at a mount point such as a separate /home the parent lies
// on another device. Inode numbers mean something only within one device, hence the order of the
// two tests.
bool BDirectory::IsRootDirectory() const
{
	struct stat parent;
	if (fFd < 0 || fstatat(fFd, "..", &parent, 0) != 0)
		return false;
	return parent.st_dev != fDevice || parent.st_ino == fInode;
}

status_t BDirectory::FindEntry(const char* path, BEntry* entry, bool traverse) const
{
	if (path == NULL || entry == NULL)
		return B_BAD_VALUE;
	status_t status = entry->SetTo(this, path, traverse);
	if (status != B_OK)
		return status;
	// An entry can be set to a name that does not exist yet, so success above does not prove there
	// is anything at the path.
	if (!entry->Exists()) {
		entry->Unset();
		return B_ENTRY_NOT_FOUND;
	}
	return B_OK;
}

bool BDirectory::Contains(const char* path, int32 nodeFlags) const
{
	if (path == NULL || fPath == NULL)
		return false;
	BEntry entry(this, path);
	return Contains(&entry, nodeFlags);
}

// Compares paths, so any depth counts: with the prefix "/a/", "/a/b/c" is inside. The entry has to
// continue beyond the prefix, which keeps a directory from containing itself. nodeFlags is a mask
// of flavors, and a link is judged as a link, because GetStat does not follow it.
bool BDirectory::Contains(const BEntry* entry, int32 nodeFlags) const
{
	if (entry == NULL || entry->InitCheck() != B_OK || fPath == NULL)
		return false;
	std::string prefix = JoinPath(fPath, "");
	const char* path = StorageAccess::EntryPath(*entry);
	if (strncmp(path, prefix.c_str(), prefix.size()) != 0 || path[prefix.size()] == '\0')
		return false;
	struct stat st;
	return entry->GetStat(&st) == B_OK && (NodeFlavor(st.st_mode) & nodeFlags) != 0;
}

status_t BDirectory::_OpenStream()
{
	if (fFd < 0)
		return B_NO_INIT;
	if (fStream == NULL && (fStream = OpenStream(fFd)) == NULL)
		return ErrnoStatus();
	return B_OK;
}

// Skips "." and "..". The name points into the stream's own storage and is good only until the
// next read or close of the stream.
status_t BDirectory::_NextName(const char** name)
{
	status_t status = _OpenStream();
	if (status != B_OK)
		return status;
	for (;;) {
		// readdir returns NULL both at the end and on an error; only errno, cleared beforehand,
		// tells them apart.
		errno = 0;
		struct dirent* entry = readdir(fStream);
		if (entry == NULL)
			return errno != 0 ? ErrnoStatus() : B_ENTRY_NOT_FOUND;
		if (!IsDotOrDotDot(entry->d_name)) {
			*name = entry->d_name;
			return B_OK;
		}
	}
}

status_t BDirectory::GetNextEntry(BEntry* entry, bool traverse)
{
	if (entry == NULL)
		return B_BAD_VALUE;
	const char* name;
	status_t status = _NextName(&name);
	if (status != B_OK) {
		entry->Unset();
		return status;
	}
	// The stream has already moved on, so a failure here, such as a link loop with `traverse`,
	// costs this one entry and the next call continues after it.
	return entry->SetTo(JoinPath(fPath, name).c_str(), traverse);
}

status_t BDirectory::GetNextRef(entry_ref* ref)
{
	if (ref == NULL)
		return B_BAD_VALUE;
	const char* name;
	status_t status = _NextName(&name);
	if (status != B_OK)
		return status;
	return MakeRef(fDevice, fInode, name, fPath, ref);
}

// Packs as many records as fit and returns their number, 0 at the end. Unlike the other two
// iterators it also delivers "." and "..". A status comes back only if nothing was stored;
// otherwise the records already packed are reported.
int32 BDirectory::GetNextDirents(struct dirent* buffer, size_t length, int32 count)
{
	if (buffer == NULL)
		return B_BAD_VALUE;
	status_t status = _OpenStream();
	if (status != B_OK)
		return status;

	char* out = reinterpret_cast<char*>(buffer);
	size_t left = length;
	int32 filled = 0;
	while (filled < count) {
		// Noted before the read, so that an entry that does not fit can be put back.
		long position = telldir(fStream);
		errno = 0;
		struct dirent* entry = readdir(fStream);
		if (entry == NULL) {
			if (errno != 0 && filled == 0)
				return ErrnoStatus();
			break;
		}
		size_t nameSize = strlen(entry->d_name) + 1;
		size_t recordSize = offsetof(struct dirent, d_name) + nameSize;
		// Rounded up so that the next record starts aligned. With d_name at offset 19 and an
		// alignment of 8, "abc" needs 19 + 4 = 23 bytes and takes 24.
		recordSize = (recordSize + alignof(struct dirent) - 1) & ~(alignof(struct dirent) - 1);
		if (recordSize > left) {
			// Give the entry back for the next call.
			seekdir(fStream, position);
			if (filled == 0)
				return B_BAD_VALUE;
			break;
		}
		struct dirent* record = reinterpret_cast<struct dirent*>(out);
		record->d_ino = entry->d_ino;
		record->d_off = entry->d_off;
		// The packed size, not the one the stream used: the caller adds it to reach the next
		// record.
		record->d_reclen = (unsigned short)recordSize;
		record->d_type = entry->d_type;
		memcpy(out + offsetof(struct dirent, d_name), entry->d_name, nameSize);
		out += recordSize;
		left -= recordSize;
		filled++;
	}
	return filled;
}

status_t BDirectory::Rewind()
{
	if (fFd < 0)
		return B_NO_INIT;
	// A stream not opened yet will start at the beginning anyway.
	if (fStream != NULL)
		rewinddir(fStream);
	return B_OK;
}

int32 BDirectory::CountEntries()
{
	if (fFd < 0)
		return B_NO_INIT;
	// Counting on a separate stream leaves the position of a listing in progress alone.
	DIR* stream = OpenStream(fFd);
	if (stream == NULL)
		return ErrnoStatus();
	int32 count = 0;
	while (struct dirent* entry = readdir(stream)) {
		if (!IsDotOrDotDot(entry->d_name))
			count++;
	}
	closedir(stream);
	return count;
}

status_t BDirectory::CreateFile(const char* path, BFile* file, bool failIfExists)
{
	if (path == NULL)
		return B_BAD_VALUE;
	if (fFd < 0)
		return B_NO_INIT;
	// B_ERASE_FILE empties a file that already exists, unless failIfExists turns that case into an
	// error.
	uint32 mode = B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE;
	if (failIfExists)
		mode |= B_FAIL_IF_EXISTS;
	if (file != NULL)
		return file->SetTo(this, path, mode);
	// Without a `file` to hand back, a temporary creates it and is gone on return.
	BFile created(this, path, mode);
	return created.InitCheck();
}

status_t BDirectory::CreateDirectory(const char* path, BDirectory* dir)
{
	if (path == NULL)
		return B_BAD_VALUE;
	if (fFd < 0)
		return B_NO_INIT;
	status_t status = CheckPathArgument(path);
	if (status != B_OK)
		return status;
	// An absolute path bypasses this directory. Only the last component is created; a missing
	// parent makes mkdir fail, unlike in create_directory.
	std::string target = path[0] == '/' ? std::string(path) : JoinPath(fPath, path);
	if (mkdir(target.c_str(), kNewDirectoryPermissions) != 0)
		return ErrnoStatus();
	if (dir == NULL)
		return B_OK;
	return dir->SetTo(target.c_str());
}

// Creates all missing levels. For "/a/b/c" with only "/a" present, "/a" passes the check and
// "/a/b" and "/a/b/c" are made in turn. A path that already exists as a directory is a success,
// and so is the root, which has no components.
status_t create_directory(const char* path, mode_t mode)
{
	status_t status = CheckPathArgument(path);
	std::string absolute;
	if (status == B_OK)
		status = AbsolutePath(path, &absolute);
	if (status != B_OK)
		return status;

	// Step through the path as the kernel would (".." after a link goes
	// where the link leads), making each missing directory.
	std::string prefix;
	for (const std::string& component : PathComponents(absolute)) {
		prefix += "/" + component;
		struct stat st;
		if (stat(prefix.c_str(), &st) != 0) {
			if (errno != ENOENT)
				return ErrnoStatus();
			// A fresh directory skips the type check, as `st` was not filled. A dangling link
			// comes here as well: stat finds nothing, mkdir finds the name taken, and the second
			// stat fails.
			if (mkdir(prefix.c_str(), mode) == 0)
				continue;
			// Someone else may have made it in the meantime.
			if (errno != EEXIST || stat(prefix.c_str(), &st) != 0)
				return ErrnoStatus();
		}
		if (!S_ISDIR(st.st_mode))
			return B_NOT_A_DIRECTORY;
	}
	return B_OK;
}
