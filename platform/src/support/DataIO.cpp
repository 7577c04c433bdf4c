/*
 * Implements byte streams in layers: BDataIO supplies the looping "Exactly" calls over Read() and
 * Write(), and BPositionIO builds Read() and Write() from ReadAt(), WriteAt() and Seek().
 * BMemoryIO and BMallocIO supply those positioned calls over a caller's fixed block and over a
 * heap block that grows. Both keep a length, where reading ends, apart from the size of the block
 * behind it. Byte counts and errors share one signed return value, with errors negative.
 */
#include <DataIO.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The largest count that a signed return value can carry.
const off_t kMaxOffset = std::numeric_limits<ssize_t>::max();

// Clips a transfer at `position` to what is left before `end`.
size_t available(off_t position, size_t end, size_t size)
{
	// Tested first so that the subtraction below cannot wrap. With end 10, position 7 and size 8,
	// the result is 3.
	if (position >= off_t(end))
		return 0;
	return std::min(size, end - size_t(position));
}

// The new position for Seek(), or a negative error.
off_t seekTarget(off_t position, uint32 seekMode, off_t current, off_t end)
{
	off_t base;
	switch (seekMode) {
	case SEEK_SET:
		base = 0;
		break;
	case SEEK_CUR:
		base = current;
		break;
	case SEEK_END:
		base = end;
		break;
	default:
		return B_BAD_VALUE;
	}
	// The upper limit is tested by subtraction, because adding first could overflow. From base 10,
	// a position of -4 gives 6 and -11 is refused.
	if ((position > 0 && base > kMaxOffset - position) || base + position < 0)
		return B_BAD_VALUE;
	return base + position;
}

// The loop of the ...Exactly() calls: `transfer(done)` moves up to
// size - done bytes, starting `done` bytes in. An error ends it with that
// error, a transfer of nothing with `shortResult`.
template <class Transfer>
status_t transferExactly(size_t size, status_t shortResult, size_t* transferred, Transfer transfer)
{
	size_t done = 0;
	status_t result = B_OK;
	// A size of 0 succeeds without calling transfer at all.
	while (done < size) {
		ssize_t moved = transfer(done);
		if (moved < 0) {
			result = status_t(moved);
			break;
		}
		if (moved == 0) {
			result = shortResult;
			break;
		}
		done += size_t(moved);
	}
	// The count is reported after a failure too, so the caller knows how much was moved.
	if (transferred != NULL)
		*transferred = done;
	return result;
}

} // namespace

// BDataIO

BDataIO::BDataIO() {}

BDataIO::~BDataIO() {}

ssize_t BDataIO::Read(void*, size_t)
{
	return B_NOT_SUPPORTED;
}

ssize_t BDataIO::Write(const void*, size_t)
{
	return B_NOT_SUPPORTED;
}

status_t BDataIO::Flush()
{
	return B_OK;
}

status_t BDataIO::ReadExactly(void* buffer, size_t size, size_t* bytesRead)
{
	char* out = static_cast<char*>(buffer);
	// Each round asks only for the rest, so a Read() that returns less than requested is simply
	// called again.
	return transferExactly(size, B_PARTIAL_READ, bytesRead,
	                       [&](size_t done) { return Read(out + done, size - done); });
}

status_t BDataIO::WriteExactly(const void* buffer, size_t size, size_t* bytesWritten)
{
	const char* in = static_cast<const char*>(buffer);
	return transferExactly(size, B_PARTIAL_WRITE, bytesWritten,
	                       [&](size_t done) { return Write(in + done, size - done); });
}

// BPositionIO

BPositionIO::BPositionIO() {}

BPositionIO::~BPositionIO() {}

ssize_t BPositionIO::Read(void* buffer, size_t size)
{
	off_t position = Position();
	ssize_t read = ReadAt(position, buffer, size);
	// Moves on by what was really read; at the end of the data or on an error the position stays
	// put.
	if (read > 0)
		Seek(position + read, SEEK_SET);
	return read;
}

ssize_t BPositionIO::Write(const void* buffer, size_t size)
{
	off_t position = Position();
	ssize_t written = WriteAt(position, buffer, size);
	if (written > 0)
		Seek(position + written, SEEK_SET);
	return written;
}

status_t BPositionIO::ReadAtExactly(off_t position, void* buffer, size_t size, size_t* bytesRead)
{
	char* out = static_cast<char*>(buffer);
	return transferExactly(size, B_PARTIAL_READ, bytesRead, [&](size_t done) {
		// The offset is passed explicitly in each round, so this loop needs no Seek().
		return ReadAt(position + off_t(done), out + done, size - done);
	});
}

status_t BPositionIO::WriteAtExactly(off_t position, const void* buffer, size_t size,
                                     size_t* bytesWritten)
{
	const char* in = static_cast<const char*>(buffer);
	return transferExactly(size, B_PARTIAL_WRITE, bytesWritten, [&](size_t done) {
		return WriteAt(position + off_t(done), in + done, size - done);
	});
}

status_t BPositionIO::SetSize(off_t)
{
	return B_NOT_SUPPORTED;
}

status_t BPositionIO::GetSize(off_t* size) const
{
	if (size == NULL)
		return B_BAD_VALUE;
	// Seeking is not const, but the position is put back.
	BPositionIO* self = const_cast<BPositionIO*>(this);
	off_t position = Position();
	if (position < 0)
		return status_t(position);
	off_t end = self->Seek(0, SEEK_END);
	// The position is restored before end is checked, so a failed seek to the end takes this path
	// as well.
	self->Seek(position, SEEK_SET);
	if (end < 0)
		return status_t(end);
	*size = end;
	return B_OK;
}

// BMemoryIO

BMemoryIO::BMemoryIO(void* data, size_t length)
    : fReadOnly(false), fBuffer(static_cast<char*>(data)), fLength(length), fBufferSize(length),
      fPosition(0)
{
}

// The const is cast away only to share fBuffer with the writable case; fReadOnly makes WriteAt()
// and SetSize() refuse before they change anything.
BMemoryIO::BMemoryIO(const void* data, size_t length)
    : fReadOnly(true), fBuffer(static_cast<char*>(const_cast<void*>(data))), fLength(length),
      fBufferSize(length), fPosition(0)
{
}

BMemoryIO::~BMemoryIO() {}

ssize_t BMemoryIO::ReadAt(off_t position, void* buffer, size_t size)
{
	if (position < 0 || (buffer == NULL && size > 0))
		return B_BAD_VALUE;
	size_t count = available(position, fLength, size);
	if (count > 0)
		std::memcpy(buffer, fBuffer + position, count);
	return ssize_t(count);
}

ssize_t BMemoryIO::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (fReadOnly)
		return B_NOT_ALLOWED;
	if (position < 0 || (buffer == NULL && size > 0))
		return B_BAD_VALUE;
	// The block is fixed: a write stops at its end.
	size_t count = available(position, fBufferSize, size);
	if (count > 0) {
		// memmove() because the source may lie inside this same block.
		std::memmove(fBuffer + position, buffer, count);
		// Only a write that passes the old length extends it. With length 4, writing 3 bytes at 10
		// makes it 13.
		fLength = std::max(fLength, size_t(position) + count);
	}
	return ssize_t(count);
}

off_t BMemoryIO::Seek(off_t position, uint32 seekMode)
{
	// SEEK_END counts from fLength, not from the size of the block. A target past the end is
	// accepted, and reads there return 0.
	off_t target = seekTarget(position, seekMode, fPosition, off_t(fLength));
	if (target >= 0)
		fPosition = target;
	return target;
}

off_t BMemoryIO::Position() const
{
	return fPosition;
}

status_t BMemoryIO::SetSize(off_t size)
{
	if (fReadOnly)
		return B_NOT_ALLOWED;
	if (size < 0)
		return B_BAD_VALUE;
	// The length may shrink and grow again, but never beyond the block given to the constructor.
	if (size_t(size) > fBufferSize)
		return B_NOT_ALLOWED;
	fLength = size_t(size);
	return B_OK;
}

// BMallocIO

BMallocIO::BMallocIO() : fBlockSize(256), fMallocSize(0), fLength(0), fData(NULL), fPosition(0) {}

BMallocIO::~BMallocIO()
{
	std::free(fData);
}

ssize_t BMallocIO::ReadAt(off_t position, void* buffer, size_t size)
{
	if (position < 0 || (buffer == NULL && size > 0))
		return B_BAD_VALUE;
	size_t count = available(position, fLength, size);
	if (count > 0)
		std::memcpy(buffer, fData + position, count);
	return ssize_t(count);
}

ssize_t BMallocIO::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (position < 0 || (buffer == NULL && size > 0))
		return B_BAD_VALUE;
	// Returns before SetSize(), so an empty write past the end does not lengthen the data.
	if (size == 0)
		return 0;
	// Keeps position + size within kMaxOffset, again by subtraction to avoid overflow.
	if (position > kMaxOffset || size > size_t(kMaxOffset - position))
		return B_BAD_VALUE;
	size_t end = size_t(position) + size;
	// SetSize() zeroes any gap: with length 4, writing 3 bytes at 10 gives length 13 with bytes 4
	// to 9 zero.
	if (end > fLength) {
		status_t status = SetSize(off_t(end));
		if (status != B_OK)
			return status;
	}
	std::memcpy(fData + position, buffer, size);
	return ssize_t(size);
}

off_t BMallocIO::Seek(off_t position, uint32 seekMode)
{
	off_t target = seekTarget(position, seekMode, fPosition, off_t(fLength));
	if (target >= 0)
		fPosition = target;
	return target;
}

off_t BMallocIO::Position() const
{
	return fPosition;
}

status_t BMallocIO::SetSize(off_t size)
{
	if (size < 0 || size > kMaxOffset)
		return B_BAD_VALUE;
	size_t newLength = size_t(size);
	// Size 0 gives the block back and is handled apart, so realloc() is never asked for 0 bytes.
	if (newLength == 0) {
		std::free(fData);
		fData = NULL;
		fMallocSize = 0;
		fLength = 0;
		return B_OK;
	}

	// Whole blocks, so that a stream of small writes reallocates rarely.
	// No allocator hands out more than PTRDIFF_MAX bytes; do not ask.
	size_t blocks = newLength / fBlockSize + (newLength % fBlockSize != 0 ? 1 : 0);
	if (blocks > size_t(PTRDIFF_MAX) / fBlockSize)
		return B_NO_MEMORY;
	// With the initial block size of 256, a length of 300 takes 2 blocks, or 512 bytes. Lengths
	// from 257 to 512 then share that allocation.
	size_t newMallocSize = blocks * fBlockSize;
	if (newMallocSize != fMallocSize) {
		// The result goes to a local first: when realloc() fails, the old block is still valid and
		// fData must keep owning it.
		char* data = static_cast<char*>(std::realloc(fData, newMallocSize));
		if (data == NULL)
			return B_NO_MEMORY;
		fData = data;
		fMallocSize = newMallocSize;
	}
	// Clears bytes left behind by an earlier shrink as well as newly allocated ones.
	if (newLength > fLength)
		std::memset(fData + fLength, 0, newLength - fLength);
	fLength = newLength;
	return B_OK;
}

void BMallocIO::SetBlockSize(size_t blockSize)
{
	// SetSize() divides by the block size, so 0 becomes 1. The existing block is not resized until
	// the next SetSize().
	fBlockSize = blockSize > 0 ? blockSize : 1;
}
