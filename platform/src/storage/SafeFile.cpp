#include <SafeFile.h>

#include <Errors.h>
#include <Message.h>

#include "StorageInternal.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace BPrivate::storage;

namespace {

const mode_t kNewFilePermissions = 0644;
const bigtime_t kLockRetryInterval = 2000;

char* CopyOf(const std::string& text)
{
	return strdup(text.c_str());
}

std::string FolderOf(const std::string& path)
{
	std::string::size_type slash = path.rfind('/');
	if (slash == std::string::npos)
		return ".";
	if (slash == 0)
		return "/";
	return path.substr(0, slash);
}

std::string LeafOf(const std::string& path)
{
	std::string::size_type slash = path.rfind('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What a new file gets: the old file's permissions, else the usual ones less
// the umask (which mkstemp's 0600 would otherwise replace).
mode_t PermissionsFor(const char* path)
{
	struct stat st;
	if (lstat(path, &st) == 0 && S_ISREG(st.st_mode))
		return st.st_mode & 07777;
	mode_t mask = umask(0);
	umask(mask);
	return kNewFilePermissions & ~mask;
}

// Makes the rename itself durable.
void SyncFolder(const std::string& folder)
{
	int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0)
		return;
	fsync(fd);
	close(fd);
}

const char kTemporarySuffix[] = ".XXXXXX";
const int kTemporaryAttempts = 8;

// The hidden name a temporary file starts with: "." and the target's leaf,
// cut so that the whole name stays within the platform's name limit (a
// target of the longest allowed name can still be saved).
std::string TemporaryStem(const std::string& leaf)
{
	const size_t room = B_FILE_NAME_LENGTH - 1 - 1 - (sizeof(kTemporarySuffix) - 1);
	return "." + leaf.substr(0, room);
}

// Temporary files of saves whose process died (a crash, a kill) would pile
// up beside the target. A save holds a lock on its temporary file from
// creation to rename, so one that can be locked belongs to nobody.
void RemoveStaleTemporaries(const std::string& folder, const std::string& leaf)
{
	DIR* dir = opendir(folder.c_str());
	if (dir == NULL)
		return;
	const std::string prefix = TemporaryStem(leaf) + ".";
	const size_t length = prefix.size() + sizeof(kTemporarySuffix) - 2;
	while (struct dirent* entry = readdir(dir)) {
		const char* name = entry->d_name;
		if (strlen(name) != length || strncmp(name, prefix.c_str(), prefix.size()) != 0)
			continue;
		int fd = openat(dirfd(dir), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
		if (fd < 0)
			continue;
		struct stat st;
		if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
			unlinkat(dirfd(dir), name, 0);
		close(fd);
	}
	closedir(dir);
}

size_t ClampedSize(size_t size)
{
	return size > size_t(SSIZE_MAX) ? size_t(SSIZE_MAX) : size;
}

} // namespace

BSafeFile::BSafeFile(const char* path)
    : fPath(NULL), fTemporaryPath(NULL), fFd(-1), fStatus(B_NO_INIT)
{
	fStatus = CheckPathArgument(path);
	if (fStatus != B_OK)
		return;
	std::string target(path);
	if (target.back() == '/') {
		fStatus = B_IS_A_DIRECTORY;
		return;
	}
	fPath = CopyOf(target);

	// A hidden name in the same folder, so the rename never crosses file
	// systems; mkostemp creates it exclusively and never follows a link.
	std::string pattern = FolderOf(target) + "/" + TemporaryStem(LeafOf(target)) + kTemporarySuffix;
	fStatus = CheckPathLimits(pattern);
	if (fStatus != B_OK)
		return;
	RemoveStaleTemporaries(FolderOf(target), LeafOf(target));
	std::vector<char> name;
	for (int attempt = 0; fFd < 0 && attempt < kTemporaryAttempts; attempt++) {
		name.assign(pattern.begin(), pattern.end());
		name.push_back('\0');
		int fd = mkostemp(name.data(), O_CLOEXEC);
		if (fd < 0) {
			fStatus = ErrnoStatus();
			return;
		}
		// Another save's clean-up may have taken the new file for a stale
		// one before it was locked: then it is gone, and we try again.
		struct stat st;
		if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &st) == 0 && st.st_nlink > 0)
			fFd = fd;
		else
			close(fd);
	}
	if (fFd < 0) {
		fStatus = B_BUSY;
		return;
	}
	fTemporaryPath = strdup(name.data());
	fchmod(fFd, PermissionsFor(fPath));
	fStatus = B_OK;
}

BSafeFile::~BSafeFile()
{
	Abandon();
	free(fPath);
	free(fTemporaryPath);
}

status_t BSafeFile::InitCheck() const
{
	return fFd >= 0 ? fStatus : (fStatus == B_OK ? B_NO_INIT : fStatus);
}

const char* BSafeFile::Path() const
{
	return fPath;
}

ssize_t BSafeFile::noteResult(ssize_t result)
{
	if (result < 0) {
		result = ErrnoStatus();
		if (fStatus == B_OK)
			fStatus = status_t(result);
	}
	return result;
}

ssize_t BSafeFile::Read(void* buffer, size_t size)
{
	if (fFd < 0)
		return B_NO_INIT;
	return noteResult(read(fFd, buffer, ClampedSize(size)));
}

ssize_t BSafeFile::Write(const void* buffer, size_t size)
{
	if (fFd < 0)
		return B_NO_INIT;
	return noteResult(write(fFd, buffer, ClampedSize(size)));
}

ssize_t BSafeFile::ReadAt(off_t position, void* buffer, size_t size)
{
	if (fFd < 0)
		return B_NO_INIT;
	if (position < 0)
		return B_BAD_VALUE;
	return noteResult(pread(fFd, buffer, ClampedSize(size), position));
}

ssize_t BSafeFile::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (fFd < 0)
		return B_NO_INIT;
	if (position < 0)
		return B_BAD_VALUE;
	return noteResult(pwrite(fFd, buffer, ClampedSize(size), position));
}

off_t BSafeFile::Seek(off_t position, uint32 seekMode)
{
	if (fFd < 0)
		return B_NO_INIT;
	off_t result = lseek(fFd, position, int(seekMode));
	return result < 0 ? off_t(ErrnoStatus()) : result;
}

off_t BSafeFile::Position() const
{
	if (fFd < 0)
		return B_NO_INIT;
	off_t result = lseek(fFd, 0, SEEK_CUR);
	return result < 0 ? off_t(ErrnoStatus()) : result;
}

status_t BSafeFile::GetSize(off_t* size) const
{
	if (fFd < 0)
		return B_NO_INIT;
	if (size == NULL)
		return B_BAD_VALUE;
	struct stat st;
	if (fstat(fFd, &st) != 0)
		return ErrnoStatus();
	*size = st.st_size;
	return B_OK;
}

status_t BSafeFile::SetSize(off_t size)
{
	if (fFd < 0)
		return B_NO_INIT;
	if (size < 0)
		return B_BAD_VALUE;
	return status_t(noteResult(ftruncate(fFd, size)));
}

status_t BSafeFile::Flush()
{
	if (fFd < 0)
		return B_NO_INIT;
	return status_t(noteResult(fsync(fFd)));
}

status_t BSafeFile::Commit()
{
	if (fFd < 0)
		return InitCheck();

	// 1. The data must be on disk before the name points at it.
	status_t status = fStatus;
	if (status == B_OK && fsync(fFd) != 0)
		status = ErrnoStatus();

	// 2. Swap the names in one step; the old content stays until then. The
	// temporary file stays locked until it is renamed, so no other save
	// takes it for a leftover.
	if (status == B_OK && rename(fTemporaryPath, fPath) != 0)
		status = ErrnoStatus();
	if (status != B_OK)
		unlink(fTemporaryPath);
	// fsync has reported any write error already.
	close(fFd);
	fFd = -1;
	if (status != B_OK) {
		fStatus = status;
		return status;
	}

	// 3. Make the new name itself survive a crash.
	SyncFolder(FolderOf(fPath));
	fStatus = B_NO_INIT;
	return B_OK;
}

void BSafeFile::Abandon()
{
	if (fFd < 0)
		return;
	unlink(fTemporaryPath);
	close(fFd);
	fFd = -1;
	if (fStatus == B_OK)
		fStatus = B_NO_INIT;
}

BFileLock::BFileLock(const char* path, bigtime_t timeout) : fFd(-1), fStatus(B_NO_INIT)
{
	fStatus = CheckPathArgument(path);
	if (fStatus != B_OK)
		return;
	bigtime_t deadline =
	    timeout == B_INFINITE_TIMEOUT ? B_INFINITE_TIMEOUT : system_time() + timeout;
	while (true) {
		int fd = open(path, O_RDONLY | O_CREAT | O_CLOEXEC, kNewFilePermissions);
		if (fd < 0) {
			fStatus = ErrnoStatus();
			return;
		}
		int how = deadline == B_INFINITE_TIMEOUT ? LOCK_EX : LOCK_EX | LOCK_NB;
		while (flock(fd, how) != 0) {
			if (errno == EINTR)
				continue;
			if (errno != EWOULDBLOCK || system_time() >= deadline) {
				fStatus = errno == EWOULDBLOCK ? B_TIMED_OUT : ErrnoStatus();
				close(fd);
				return;
			}
			snooze(kLockRetryInterval);
		}
		// A save may have replaced the file while we waited: the lock only
		// counts when it is on the file that the path names now.
		struct stat locked, current;
		if (fstat(fd, &locked) == 0 && stat(path, &current) == 0 &&
		    locked.st_dev == current.st_dev && locked.st_ino == current.st_ino) {
			fFd = fd;
			fStatus = B_OK;
			return;
		}
		close(fd);
	}
}

BFileLock::~BFileLock()
{
	Unlock();
}

status_t BFileLock::InitCheck() const
{
	return fStatus;
}

void BFileLock::Unlock()
{
	if (fFd < 0)
		return;
	close(fFd);
	fFd = -1;
	fStatus = B_NO_INIT;
}

status_t save_file_safely(const char* path, const void* data, size_t size)
{
	if (data == NULL && size > 0)
		return B_BAD_VALUE;
	BSafeFile file(path);
	status_t status = file.InitCheck();
	if (status == B_OK)
		status = file.WriteExactly(data, size);
	if (status == B_OK)
		status = file.Commit();
	return status;
}

status_t save_message_safely(const char* path, const BMessage& message)
{
	ssize_t size = message.FlattenedSize();
	if (size < 0)
		return status_t(size);
	std::vector<char> buffer(size);
	status_t status = message.Flatten(buffer.data(), size);
	if (status != B_OK)
		return status;
	return save_file_safely(path, buffer.data(), buffer.size());
}
