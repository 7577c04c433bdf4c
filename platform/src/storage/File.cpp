/*
 * Implements BFile as a thin layer over a POSIX descriptor, fFd, which comes from BNode. The path
 * form of SetTo() opens the file, and fMode then remembers the open mode for IsReadable() and
 * IsWritable(). Calls on an object without a descriptor return B_NO_INIT, and failed system calls
 * return the status made from errno. Reads, writes, opening and truncation are repeated when a
 * signal interrupts them.
 */
#include <File.h>

#include <Directory.h>
#include <Entry.h>

#include "StorageInternal.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

using namespace BPrivate;
using namespace BPrivate::storage;

namespace {

const mode_t kNewFilePermissions = 0644;

// POSIX leaves larger counts to the implementation, and the result has to fit in ssize_t. A
// clamped call simply transfers less than was asked.
size_t ClampedSize(size_t size)
{
	return size > size_t(SSIZE_MAX) ? size_t(SSIZE_MAX) : size;
}

} // namespace

BFile::BFile() : fMode(0) {}

BFile::BFile(const entry_ref* ref, uint32 openMode) : BFile()
{
	SetTo(ref, openMode);
}

BFile::BFile(const BEntry* entry, uint32 openMode) : BFile()
{
	SetTo(entry, openMode);
}

// A constructor cannot return the status, so an error from opening stays in fCStatus.
BFile::BFile(const char* path, uint32 openMode) : BFile()
{
	SetTo(path, openMode);
}

BFile::BFile(const BDirectory* dir, const char* path, uint32 openMode) : BFile()
{
	SetTo(dir, path, openMode);
}

// Shares the open file, and with it the position, like dup().
BFile::BFile(const BFile& other) : BNode(other), BPositionIO(), fMode(other.fMode)
{
	// Without a descriptor in the copy, the other object's mode would describe a file that is not
	// open here.
	if (fFd < 0)
		fMode = 0;
}

BFile::~BFile() {}

BFile& BFile::operator=(const BFile& other)
{
	if (this != &other) {
		BNode::operator=(other);
		fMode = fFd >= 0 ? other.fMode : 0;
	}
	return *this;
}

status_t BFile::SetTo(const entry_ref* ref, uint32 openMode)
{
	return SetToRef(this, ref, openMode);
}

status_t BFile::SetTo(const BEntry* entry, uint32 openMode)
{
	return SetToEntry(this, entry, openMode);
}

status_t BFile::SetTo(const char* path, uint32 openMode)
{
	// The old file is given up first, so after a failure the object does not fall back to it.
	Unset();
	int flags = 0;
	status_t status = CheckPathArgument(path);
	if (status == B_OK)
		status = OpenFlags(openMode, &flags);
	if (status != B_OK)
		return fCStatus = status;

	int fd;
	// O_NOCTTY keeps a terminal from becoming the controlling one, and O_CLOEXEC keeps the
	// descriptor out of programs started with exec. The permissions matter only when the file is
	// created, and the umask still reduces them.
	do
		fd = open(path, flags | O_NOCTTY | O_CLOEXEC, kNewFilePermissions);
	while (fd < 0 && errno == EINTR);
	if (fd < 0)
		return fCStatus = ErrnoStatus();

	// Linux opens a directory read-only without complaint; a BFile is not
	// one.
	struct stat st;
	// Asks about the descriptor, not the path, so the answer is about the very file that was
	// opened.
	if (fstat(fd, &st) != 0)
		status = ErrnoStatus();
	else if (S_ISDIR(st.st_mode))
		status = B_IS_A_DIRECTORY;
	if (status != B_OK) {
		// The status was taken from errno before this, as close() may change errno.
		close(fd);
		return fCStatus = status;
	}
	_SetDescriptor(fd);
	// Set only after success; on the error paths it stays 0 from Unset().
	fMode = openMode;
	return B_OK;
}

status_t BFile::SetTo(const BDirectory* dir, const char* path, uint32 openMode)
{
	return SetToInDirectory(this, dir, path, openMode);
}

void BFile::Unset()
{
	BNode::Unset();
	fMode = 0;
}

bool BFile::IsReadable() const
{
	// The low two bits hold the access mode; the other bits are open flags.
	uint32 access = fMode & 0x3;
	return fFd >= 0 && (access == B_READ_ONLY || access == B_READ_WRITE);
}

bool BFile::IsWritable() const
{
	uint32 access = fMode & 0x3;
	return fFd >= 0 && (access == B_WRITE_ONLY || access == B_READ_WRITE);
}

// Returns the number of bytes read, which may be less than size, and 0 at the end of the file. A
// NULL buffer is accepted only with size 0.
ssize_t BFile::Read(void* buffer, size_t size)
{
	if (fFd < 0)
		return B_NO_INIT;
	if (buffer == NULL && size > 0)
		return B_BAD_VALUE;
	ssize_t result;
	do
		result = read(fFd, buffer, ClampedSize(size));
	while (result < 0 && errno == EINTR);
	return result >= 0 ? result : ErrnoStatus();
}

ssize_t BFile::Write(const void* buffer, size_t size)
{
	if (fFd < 0)
		return B_NO_INIT;
	if (buffer == NULL && size > 0)
		return B_BAD_VALUE;
	ssize_t result;
	do
		result = write(fFd, buffer, ClampedSize(size));
	while (result < 0 && errno == EINTR);
	return result >= 0 ? result : ErrnoStatus();
}

// pread() takes its own offset, so the position used by Read() and Write() does not move.
ssize_t BFile::ReadAt(off_t position, void* buffer, size_t size)
{
	if (fFd < 0)
		return B_NO_INIT;
	if (position < 0 || (buffer == NULL && size > 0))
		return B_BAD_VALUE;
	ssize_t result;
	do
		result = pread(fFd, buffer, ClampedSize(size), position);
	while (result < 0 && errno == EINTR);
	return result >= 0 ? result : ErrnoStatus();
}

// With B_OPEN_AT_END every write goes to the end, this one too (O_APPEND).
ssize_t BFile::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (fFd < 0)
		return B_NO_INIT;
	if (position < 0 || (buffer == NULL && size > 0))
		return B_BAD_VALUE;
	ssize_t result;
	do
		result = pwrite(fFd, buffer, ClampedSize(size), position);
	while (result < 0 && errno == EINTR);
	return result >= 0 ? result : ErrnoStatus();
}

off_t BFile::Seek(off_t position, uint32 seekMode)
{
	if (fFd < 0)
		return B_NO_INIT;
	// Linux's lseek() also knows SEEK_DATA and SEEK_HOLE; they are refused here.
	if (seekMode != SEEK_SET && seekMode != SEEK_CUR && seekMode != SEEK_END)
		return B_BAD_VALUE;
	off_t result = lseek(fFd, position, int(seekMode));
	return result >= 0 ? result : off_t(ErrnoStatus());
}

off_t BFile::Position() const
{
	if (fFd < 0)
		return B_NO_INIT;
	// A move by 0 from the current position reports it without changing it.
	off_t result = lseek(fFd, 0, SEEK_CUR);
	return result >= 0 ? result : off_t(ErrnoStatus());
}

status_t BFile::GetSize(off_t* size) const
{
	if (size == NULL)
		return B_BAD_VALUE;
	if (fFd < 0)
		return B_NO_INIT;
	struct stat st;
	if (fstat(fFd, &st) != 0)
		return ErrnoStatus();
	*size = st.st_size;
	return B_OK;
}

// Growing the file fills the new part with zeros, shrinking drops the tail, and the file position
// stays where it was.
status_t BFile::SetSize(off_t size)
{
	if (fFd < 0)
		return B_NO_INIT;
	if (size < 0)
		return B_BAD_VALUE;
	// Checked here so that a read-only file gives B_NOT_ALLOWED instead of whatever errno
	// ftruncate() would set.
	if (!IsWritable())
		return B_NOT_ALLOWED;
	int result;
	do
		result = ftruncate(fFd, size);
	while (result != 0 && errno == EINTR);
	return result == 0 ? B_OK : ErrnoStatus();
}
