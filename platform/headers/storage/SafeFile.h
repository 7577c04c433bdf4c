#pragma once

#include <DataIO.h>
#include <OS.h>

class BMessage;

// Saves a file so that nobody ever finds it half written. Everything written
// goes to a temporary file beside the target; Commit() flushes it to disk,
// renames it over the target and flushes the folder, so the target holds
// either its old or its new content, whatever happens in between (a crash, a
// full disk, a kill). A BSafeFile destroyed without a successful Commit()
// removes its temporary file and leaves the target as it was.
//
// The first failed write sticks: Commit() then reports it and replaces
// nothing. Temporary files that saves killed half way left behind are
// removed by the next save of the same target. A target that is a symbolic link is replaced as a
// link, never written through. The new file keeps the old one's permissions, or gets 0644 less the
// umask.
class BSafeFile : public BPositionIO
{
public:
	// Prepares a safe save of path: a temporary file beside it, opened for writing.
	explicit BSafeFile(const char* path);
	virtual ~BSafeFile();

	// B_OK when the temporary file is open, else why not.
	status_t InitCheck() const;
	// The target's path, as given.
	const char* Path() const;

	virtual ssize_t Read(void* buffer, size_t size) override;
	virtual ssize_t Write(const void* buffer, size_t size) override;
	virtual ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	virtual off_t Seek(off_t position, uint32 seekMode) override;
	virtual off_t Position() const override;
	virtual status_t GetSize(off_t* size) const override;
	virtual status_t SetSize(off_t size) override;
	virtual status_t Flush() override;

	// Puts the written content in place. Afterwards the object is closed:
	// further writes fail with B_NO_INIT.
	status_t Commit();
	// Drops what was written; the target stays as it was.
	void Abandon();

private:
	BSafeFile(const BSafeFile&) = delete;
	BSafeFile& operator=(const BSafeFile&) = delete;

	ssize_t noteResult(ssize_t result);

	char* fPath;
	char* fTemporaryPath;
	int fFd;
	status_t fStatus;
};

// An exclusive advisory lock on the file at a path, held while a caller
// reads, changes and saves a file that other processes share. Other
// BFileLocks on the same path wait (up to `timeout`; B_TIMED_OUT then).
// Because safe saves replace the file, the lock follows the path: it is held
// on the file the path names at the moment it is granted, and it covers
// reading the file and one save of it: once that save has replaced the file,
// the next waiter goes on with the new content. A missing file is created
// empty so that there is something to lock.
class BFileLock
{
public:
	// Takes the lock on the file at path, waiting at most timeout; a missing file is created empty.
	explicit BFileLock(const char* path, bigtime_t timeout = B_INFINITE_TIMEOUT);
	~BFileLock();

	// B_OK when the lock is held, B_TIMED_OUT or another error when not.
	status_t InitCheck() const;
	// Releases the lock before the object goes.
	void Unlock();

private:
	BFileLock(const BFileLock&) = delete;
	BFileLock& operator=(const BFileLock&) = delete;

	int fFd;
	status_t fStatus;
};

// Whole-file forms of BSafeFile: the bytes given, or a message flattened.
status_t save_file_safely(const char* path, const void* data, size_t size);
// Saves message flattened, as save_file_safely() does.
status_t save_message_safely(const char* path, const BMessage& message);
