/*
 * Wraps one open file descriptor as a node, and gives node_ref as the device and inode pair that
 * names a node without opening it. The SetTo overloads replace the descriptor: the path overload
 * opens the node itself, the others hand over to shared storage helpers. Unset releases what is
 * held and _SetDescriptor installs a new descriptor, so fFd, fCStatus and fLocked stay in step.
 * Calls such as GetStat, Sync and Lock answer B_NO_INIT while fFd is negative.
 */
#include <Node.h>

#include <Directory.h>
#include <Entry.h>

#include "StorageInternal.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace BPrivate;
using namespace BPrivate::storage;

node_ref::node_ref() : device(dev_t(-1)), node(ino_t(-1)) {}

node_ref::node_ref(dev_t device, ino_t node) : device(device), node(node) {}

bool node_ref::operator==(const node_ref& other) const
{
	return device == other.device && node == other.node;
}

bool node_ref::operator!=(const node_ref& other) const
{
	return !(*this == other);
}

bool node_ref::operator<(const node_ref& other) const
{
	// Device decides first, inode breaks ties: (1, 9) sorts before (2, 3).
	return device != other.device ? device < other.device : node < other.node;
}

BNode::BNode() : fFd(-1), fCStatus(B_NO_INIT), fLocked(false) {}

// Delegating to BNode() sets fFd to -1 first; SetTo ends in Unset or a replacement that reads it.
// A failure shows up in InitCheck().
BNode::BNode(const entry_ref* ref) : BNode()
{
	SetTo(ref);
}

BNode::BNode(const BEntry* entry) : BNode()
{
	SetTo(entry);
}

BNode::BNode(const char* path) : BNode()
{
	SetTo(path);
}

BNode::BNode(const BDirectory* dir, const char* path) : BNode()
{
	SetTo(dir, path);
}

// A copy shares the open file description (and so its position and lock)
// with the original, as dup() does.
BNode::BNode(const BNode& other) : BNode()
{
	*this = other;
}

BNode::~BNode()
{
	Unset();
}

BNode& BNode::operator=(const BNode& other)
{
	// Without this test, Unset() would close the descriptor that is about to be duplicated.
	if (this == &other)
		return *this;
	Unset();
	if (other.fFd < 0)
		return *this;
	int fd = fcntl(other.fFd, F_DUPFD_CLOEXEC, 0);
	if (fd < 0)
		fCStatus = ErrnoStatus();
	else
		_SetDescriptor(fd);
	return *this;
}

status_t BNode::InitCheck() const
{
	return fCStatus;
}

status_t BNode::SetTo(const entry_ref* ref)
{
	return SetToRef(this, ref);
}

status_t BNode::SetTo(const BEntry* entry)
{
	return SetToEntry(this, entry);
}

status_t BNode::SetTo(const char* path)
{
	status_t status = CheckPathArgument(path);
	int fd = -1;
	if (status == B_OK) {
		// Non-blocking, so that a FIFO does not wait for a writer.
		fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
		// A node without read permission can still be looked at.
		if (fd < 0 && errno == EACCES)
			fd = open(path, O_PATH | O_CLOEXEC);
		if (fd < 0)
			status = ErrnoStatus();
	}
	// The old node is let go whether or not the open worked, so a failed SetTo does not leave the
	// object on its former node. The status is set afterwards because Unset() resets it.
	Unset();
	if (status != B_OK)
		return fCStatus = status;
	_SetDescriptor(fd);
	return B_OK;
}

status_t BNode::SetTo(const BDirectory* dir, const char* path)
{
	return SetToInDirectory(this, dir, path);
}

void BNode::Unset()
{
	if (fFd >= 0) {
		// Closing is not enough to drop the lock: a copy or a Dup() descriptor may keep the same
		// open file description alive, and the flock lock belongs to that.
		if (fLocked)
			flock(fFd, LOCK_UN);
		close(fFd);
	}
	fFd = -1;
	fLocked = false;
	fCStatus = B_NO_INIT;
}

status_t BNode::GetStat(struct stat* st) const
{
	if (st == NULL)
		return B_BAD_VALUE;
	if (fFd < 0)
		return B_NO_INIT;
	return fstat(fFd, st) == 0 ? B_OK : ErrnoStatus();
}

status_t BNode::Sync()
{
	if (fFd < 0)
		return B_NO_INIT;
	return fsync(fFd) == 0 ? B_OK : ErrnoStatus();
}

status_t BNode::Lock()
{
	if (fFd < 0)
		return B_NO_INIT;
	// flock() would succeed again on a description that already holds the lock, so the flag is
	// what refuses a second Lock().
	if (fLocked)
		return B_BUSY;
	if (flock(fFd, LOCK_EX | LOCK_NB) != 0)
		return errno == EWOULDBLOCK ? B_BUSY : ErrnoStatus();
	fLocked = true;
	return B_OK;
}

status_t BNode::Unlock()
{
	if (fFd < 0)
		return B_NO_INIT;
	if (!fLocked)
		return B_BAD_VALUE;
	if (flock(fFd, LOCK_UN) != 0)
		return ErrnoStatus();
	fLocked = false;
	return B_OK;
}

// The caller owns the returned descriptor and must close it.
int BNode::Dup()
{
	if (fFd < 0)
		return -1;
	return fcntl(fFd, F_DUPFD_CLOEXEC, 0);
}

bool BNode::operator==(const BNode& other) const
{
	// Two nodes without a descriptor are equal; one with and one without are not.
	if (fFd < 0 || other.fFd < 0)
		return fFd < 0 && other.fFd < 0;
	struct stat mine, theirs;
	if (fstat(fFd, &mine) != 0 || fstat(other.fFd, &theirs) != 0)
		return false;
	return mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

bool BNode::operator!=(const BNode& other) const
{
	return !(*this == other);
}

status_t BNode::_SetStat(const struct stat& st, uint32 which)
{
	if (fFd < 0)
		return B_NO_INIT;
	int result = -1;
	struct timespec times[2];
	switch (which) {
	case kSetOwner:
		// An id of -1 tells fchown() to leave that half alone.
		result = fchown(fFd, st.st_uid, gid_t(-1));
		break;
	case kSetGroup:
		result = fchown(fFd, uid_t(-1), st.st_gid);
		break;
	case kSetPermissions:
		// Drops the file type bits: 0100644 becomes 0644.
		result = fchmod(fFd, st.st_mode & 07777);
		break;
	case kSetModificationTime:
	case kSetAccessTime:
		StatTimes(st, which == kSetModificationTime, times);
		result = futimens(fFd, times);
		break;
	default:
		return B_BAD_VALUE;
	}
	return result == 0 ? B_OK : ErrnoStatus();
}

void BNode::_SetDescriptor(int fd)
{
	Unset();
	fFd = fd;
	fCStatus = B_OK;
}
