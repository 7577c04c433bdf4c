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
	// Writes up to size bytes from buffer.
	virtual ssize_t Write(const void* buffer, size_t size);
	// Pushes buffered data on; B_OK when there is none.
	virtual status_t Flush();

	// Loop until every byte is moved; B_PARTIAL_READ / B_PARTIAL_WRITE when
	// the stream ends first. `bytesMoved` (optional) receives the count.
	status_t ReadExactly(void* buffer, size_t size, size_t* bytesRead = NULL);
	// Writes all size bytes from buffer; B_PARTIAL_WRITE when the stream ends first.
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
	// Writes at the position and moves it on.
	virtual ssize_t Write(const void* buffer, size_t size) override;

	// Reads up to size bytes at position; the position does not change.
	virtual ssize_t ReadAt(off_t position, void* buffer, size_t size) = 0;
	// Writes up to size bytes at position; the position does not change.
	virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size) = 0;

	// Reads all size bytes at position; B_PARTIAL_READ when the stream ends first.
	status_t ReadAtExactly(off_t position, void* buffer, size_t size, size_t* bytesRead = NULL);
	// Writes all size bytes at position; B_PARTIAL_WRITE when the stream ends first.
	status_t WriteAtExactly(off_t position, const void* buffer, size_t size,
	                        size_t* bytesWritten = NULL);

	// `seekMode` is SEEK_SET, SEEK_CUR or SEEK_END. Returns the new position
	// or a negative error.
	virtual off_t Seek(off_t position, uint32 seekMode) = 0;
	// The current position.
	virtual off_t Position() const = 0;

	// Gives the stream this size; B_NOT_SUPPORTED where it cannot change.
	virtual status_t SetSize(off_t size);
	// The stream's size.
	virtual status_t GetSize(off_t* size) const;
};

// A fixed block of memory, read-only when constructed from a const pointer.
class BMemoryIO : public BPositionIO
{
public:
	// A stream over length bytes of data, writable.
	BMemoryIO(void* data, size_t length);
	// A stream over length bytes of data, read-only.
	BMemoryIO(const void* data, size_t length);
	virtual ~BMemoryIO();

	// Reads from the block at position.
	virtual ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	// Writes into the block at position, never past its end; B_NOT_ALLOWED when read-only.
	virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	virtual off_t Seek(off_t position, uint32 seekMode) override;
	// The current position.
	virtual off_t Position() const override;
	// Changes the length in use, within the block given; the block cannot grow.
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

	// Reads from the buffer at position.
	virtual ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	// Writes at position, growing the buffer as needed.
	virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	virtual off_t Seek(off_t position, uint32 seekMode) override;
	// The current position.
	virtual off_t Position() const override;
	// Grows or shrinks the buffer to size bytes.
	virtual status_t SetSize(off_t size) override;

	// Grows the buffer in steps of blockSize bytes.
	void SetBlockSize(size_t blockSize);
	// The buffer's bytes.
	const void* Buffer() const { return fData; }
	// The number of bytes in the buffer.
	size_t BufferLength() const { return fLength; }

private:
	size_t fBlockSize;
	size_t fMallocSize;
	size_t fLength;
	char* fData;
	off_t fPosition;
};
