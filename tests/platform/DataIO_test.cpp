/*
 * Checks byte streams with GoogleTest: the base class, a fixed memory block, a growing heap
 * buffer, and the loops that move an exact number of bytes. Two small stream classes stand in for
 * awkward devices, one moving a few bytes per call and one failing on read. Each test builds its
 * own streams, but the steps inside a test depend on order, since later expectations rely on the
 * position, size and contents left by earlier calls.
 */
#include <DataIO.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A stream that moves at most `chunk` bytes per call and holds `capacity`
// bytes in all, like a pipe that ends.
class TrickleIO : public BDataIO
{
public:
	TrickleIO(const std::string& data, size_t chunk, size_t capacity)
	    : fData(data), fChunk(chunk), fCapacity(capacity)
	{
	}

	ssize_t Read(void* buffer, size_t size) override
	{
		// The read position can't pass the end, because each count is capped by what is left, so
		// the subtraction never wraps. Once the data is used up the count is 0, which marks the
		// end of the stream.
		size_t count = std::min({size, fChunk, fData.size() - fReadPosition});
		std::memcpy(buffer, fData.data() + fReadPosition, count);
		fReadPosition += count;
		return ssize_t(count);
	}

	ssize_t Write(const void* buffer, size_t size) override
	{
		size_t count = std::min({size, fChunk, fCapacity - fWritten.size()});
		fWritten.append(static_cast<const char*>(buffer), count);
		return ssize_t(count);
	}

	std::string fWritten;

private:
	std::string fData;
	size_t fReadPosition = 0;
	size_t fChunk;
	size_t fCapacity;
};

class FailingIO : public BDataIO
{
public:
	ssize_t Read(void*, size_t) override { return B_IO_ERROR; }
};

std::string AsString(const BMallocIO& io)
{
	// The explicit length keeps zero bytes inside the buffer, which the gap tests compare.
	return std::string(static_cast<const char*>(io.Buffer()), io.BufferLength());
}

TEST(DataIO, BaseStreamSupportsNothing)
{
	BDataIO io;
	char byte = 0;
	EXPECT_EQ(io.Read(&byte, 1), B_NOT_SUPPORTED);
	EXPECT_EQ(io.Write(&byte, 1), B_NOT_SUPPORTED);
	EXPECT_EQ(io.Flush(), B_OK);
}

TEST(DataIO, ExactTransfersLoopOverShortMoves)
{
	TrickleIO io("hello world", 3, 7);
	char buffer[12] = {};
	size_t moved = 0;
	// With a chunk of 3, the 11 bytes arrive as 3, 3, 3 and 2.
	EXPECT_EQ(io.ReadExactly(buffer, 11, &moved), B_OK);
	EXPECT_EQ(moved, 11u);
	EXPECT_STREQ(buffer, "hello world");
	EXPECT_EQ(io.ReadExactly(buffer, 1, &moved), B_PARTIAL_READ);
	EXPECT_EQ(moved, 0u);

	EXPECT_EQ(io.WriteExactly("abcde", 5, &moved), B_OK);
	// Five of the 7 bytes of capacity are taken, so this call moves 2 and then gets 0, which ends
	// the loop as a partial write.
	EXPECT_EQ(io.WriteExactly("fghij", 5, &moved), B_PARTIAL_WRITE);
	EXPECT_EQ(moved, 2u);
	EXPECT_EQ(io.fWritten, "abcdefg");

	FailingIO failing;
	// A stream's own error comes back unchanged, not as a partial read.
	EXPECT_EQ(failing.ReadExactly(buffer, 4), B_IO_ERROR);
}

TEST(DataIO, MemoryIOReadsWritesAndSeeksWithinItsBlock)
{
	char block[8];
	std::memcpy(block, "01234567", 8);
	BMemoryIO io(block, sizeof(block));

	char buffer[8] = {};
	EXPECT_EQ(io.Read(buffer, 3), 3);
	EXPECT_STREQ(buffer, "012");
	EXPECT_EQ(io.Position(), 3);
	EXPECT_EQ(io.Write("ab", 2), 2);
	EXPECT_EQ(io.Position(), 5);
	// Writes stop at the end of the block.
	EXPECT_EQ(io.WriteAt(6, "XYZ", 3), 2);
	EXPECT_EQ(std::string(block, 8), "012ab5XY");
	EXPECT_EQ(io.ReadAt(8, buffer, 4), 0);

	EXPECT_EQ(io.Seek(-2, SEEK_END), 6);
	EXPECT_EQ(io.Seek(1, SEEK_CUR), 7);
	// 7 - 8 would be -1, so the seek is refused and the position stays at 7.
	EXPECT_EQ(io.Seek(-8, SEEK_CUR), B_BAD_VALUE);
	EXPECT_EQ(io.Position(), 7);
	EXPECT_EQ(io.ReadAt(-1, buffer, 1), B_BAD_VALUE);

	EXPECT_EQ(io.SetSize(4), B_OK);
	off_t size = 0;
	EXPECT_EQ(io.GetSize(&size), B_OK);
	EXPECT_EQ(size, 4);
	// Shrinking the size to 4 doesn't pull the position back, so it may lie beyond the end.
	EXPECT_EQ(io.Position(), 7);
	EXPECT_EQ(io.ReadAt(2, buffer, 8), 2);
	// The limit is the 8-byte block, not the current size.
	EXPECT_EQ(io.SetSize(9), B_NOT_ALLOWED);
	// Writing past the shortened size lengthens it again, within the block.
	EXPECT_EQ(io.WriteAt(5, "q", 1), 1);
	EXPECT_EQ(io.GetSize(&size), B_OK);
	// One byte written at offset 5 makes the size 5 + 1 = 6.
	EXPECT_EQ(size, 6);
}

TEST(DataIO, MemoryIOOnConstDataIsReadOnly)
{
	static const char kData[] = "fixed";
	BMemoryIO io(static_cast<const void*>(kData), 5);
	char buffer[6] = {};
	// The stream is given 5 bytes, without the terminator, so 4 remain from offset 1.
	EXPECT_EQ(io.ReadAt(1, buffer, 10), 4);
	EXPECT_STREQ(buffer, "ixed");
	EXPECT_EQ(io.WriteAt(0, "x", 1), B_NOT_ALLOWED);
	EXPECT_EQ(io.Write("x", 1), B_NOT_ALLOWED);
	EXPECT_EQ(io.SetSize(2), B_NOT_ALLOWED);
	EXPECT_STREQ(kData, "fixed");
}

TEST(DataIO, MallocIOGrowsAndZeroFillsGaps)
{
	BMallocIO io;
	io.SetBlockSize(4);
	EXPECT_EQ(io.BufferLength(), 0u);
	EXPECT_EQ(io.Write("abc", 3), 3);
	// Offsets 3 to 5 were never written and must read as zeros. The positioned write leaves the
	// position at 3.
	EXPECT_EQ(io.WriteAt(6, "xy", 2), 2);
	EXPECT_EQ(AsString(io), std::string("abc\0\0\0xy", 8));
	EXPECT_EQ(io.Position(), 3);

	EXPECT_EQ(io.Seek(0, SEEK_END), 8);
	EXPECT_EQ(io.Write("!", 1), 1);
	EXPECT_EQ(AsString(io), std::string("abc\0\0\0xy!", 9));

	char buffer[4] = {};
	EXPECT_EQ(io.ReadAt(7, buffer, 4), 2);
	EXPECT_STREQ(buffer, "y!");
	EXPECT_EQ(io.WriteAt(-1, "x", 1), B_BAD_VALUE);
	EXPECT_EQ(io.Seek(-1, SEEK_SET), B_BAD_VALUE);
}

TEST(DataIO, MallocIOSetSizeTruncatesAndExtendsWithZeros)
{
	BMallocIO io;
	io.Write("abcdef", 6);
	EXPECT_EQ(io.SetSize(2), B_OK);
	EXPECT_EQ(AsString(io), "ab");
	EXPECT_EQ(io.SetSize(5), B_OK);
	// The old "cde" must not reappear when the buffer grows again after truncation.
	EXPECT_EQ(AsString(io), std::string("ab\0\0\0", 5));
	EXPECT_EQ(io.SetSize(-1), B_BAD_VALUE);
	EXPECT_EQ(io.SetSize(0), B_OK);
	EXPECT_EQ(io.BufferLength(), 0u);
	EXPECT_EQ(io.WriteAt(0, "z", 1), 1);
	EXPECT_EQ(AsString(io), "z");
}

TEST(DataIO, PositionedExactTransfers)
{
	BMallocIO io;
	EXPECT_EQ(io.WriteAtExactly(2, "data", 4), B_OK);
	char buffer[8] = {};
	size_t moved = 0;
	EXPECT_EQ(io.ReadAtExactly(2, buffer, 4, &moved), B_OK);
	EXPECT_STREQ(buffer, "data");
	// The write at offset 2 made the length 6, so only 2 bytes remain from offset 4.
	EXPECT_EQ(io.ReadAtExactly(4, buffer, 4, &moved), B_PARTIAL_READ);
	EXPECT_EQ(moved, 2u);
}

TEST(DataIO, MallocIORefusesSizesBeyondTheAddressSpace)
{
	BMallocIO io;
	char byte = 'x';
	// The end offset, INT64_MAX + 1, wouldn't fit in a signed 64-bit offset.
	EXPECT_EQ(io.WriteAt(INT64_MAX, &byte, 1), B_BAD_VALUE);
	// Any negative status passes, as the test doesn't fix which error is reported.
	EXPECT_LT(io.SetSize(INT64_MAX), 0);
	EXPECT_EQ(io.BufferLength(), 0u);
}

} // namespace
