#pragma once

#include <SupportDefs.h>

// A stream of bytes.
class BDataIO
{
public:
	BDataIO();
	virtual ~BDataIO();

	// Read/Write return the number of bytes moved, or a negative error.
	virtual ssize_t Read(void* buffer, size_t size);
	virtual ssize_t Write(const void* buffer, size_t size);
	virtual status_t Flush();

	// Loop until every byte is moved; B_PARTIAL_READ / B_PARTIAL_WRITE when
	// the stream ends first. `bytesMoved` (optional) receives the count.
	status_t ReadExactly(void* buffer, size_t size, size_t* bytesRead = NULL);
	status_t WriteExactly(const void* buffer, size_t size, size_t* bytesWritten = NULL);

private:
	BDataIO(const BDataIO&) = delete;
	BDataIO& operator=(const BDataIO&) = delete;
};

// A stream with a position.
class BPositionIO : public BDataIO
{
public:
	BPositionIO();
	virtual ~BPositionIO();

	virtual ssize_t Read(void* buffer, size_t size) override;
	virtual ssize_t Write(const void* buffer, size_t size) override;

	virtual ssize_t ReadAt(off_t position, void* buffer, size_t size) = 0;
	virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size) = 0;

	status_t ReadAtExactly(off_t position, void* buffer, size_t size, size_t* bytesRead = NULL);
	status_t WriteAtExactly(off_t position, const void* buffer, size_t size,
	                        size_t* bytesWritten = NULL);

	// `seekMode` is SEEK_SET, SEEK_CUR or SEEK_END. Returns the new position
	// or a negative error.
	virtual off_t Seek(off_t position, uint32 seekMode) = 0;
	virtual off_t Position() const = 0;

	virtual status_t SetSize(off_t size);
	virtual status_t GetSize(off_t* size) const;
};

// A fixed block of memory, read-only when constructed from a const pointer.
class BMemoryIO : public BPositionIO
{
public:
	BMemoryIO(void* data, size_t length);
	BMemoryIO(const void* data, size_t length);
	virtual ~BMemoryIO();

	virtual ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	virtual off_t Seek(off_t position, uint32 seekMode) override;
	virtual off_t Position() const override;
	virtual status_t SetSize(off_t size) override;

private:
	bool fReadOnly;
	char* fBuffer;
	size_t fLength;
	size_t fBufferSize;
	off_t fPosition;
};

// A growable block of memory.
class BMallocIO : public BPositionIO
{
public:
	BMallocIO();
	virtual ~BMallocIO();

	virtual ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	virtual off_t Seek(off_t position, uint32 seekMode) override;
	virtual off_t Position() const override;
	virtual status_t SetSize(off_t size) override;

	void SetBlockSize(size_t blockSize);
	const void* Buffer() const { return fData; }
	size_t BufferLength() const { return fLength; }

private:
	size_t fBlockSize;
	size_t fMallocSize;
	size_t fLength;
	char* fData;
	off_t fPosition;
};
