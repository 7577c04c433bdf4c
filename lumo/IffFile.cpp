/*
 * Finds hunks by walking the file from byte 12 and following each length, with no index in memory.
 * The calls share one file position: seekHunk stops at the length field, HunkSize reads it and so
 * ends at the data, and the load and overwrite calls start right there. A file must be opened
 * first, and the mode it was opened in decides which hunk calls can work.
 */
#include "IffFile.h"

#include <ByteOrder.h>
#include <DataIO.h>
#include <SafeFile.h>
#include <StorageDefs.h>
#include <TypeConstants.h>

#include <cstdio>

static const int32 kFormId = 'FORM';
static const off_t kHeaderSize = 12;
static const off_t kHunkHeaderSize = 8;
// Larger lengths cannot be padded within an int32.
static const int32 kMaxHunkSize = 0x7FFFFFFC;

IffFile::IffFile(int32 formType) : fFormType(formType) {}

bool IffFile::Open(const char* path)
{
	if (fFile.SetTo(path, B_READ_ONLY) != B_OK)
		return false;
	bool ok = true;
	if (readInt32(&ok) != kFormId || !ok)
		return false;
	// Read only to step over the form length. A failed read clears ok and nothing sets it again,
	// so one test covers both reads.
	readInt32(&ok);
	int32 formType = readInt32(&ok);
	return ok && formType == fFormType;
}

bool IffFile::New(const char* path)
{
	// The old file is replaced by the bare header in one step: it is never
	// seen empty or half a header long, even after a crash.
	int32 header[3] = {kFormId, 0, fFormType};
	swap_data(B_INT32_TYPE, header, sizeof(header), B_SWAP_HOST_TO_BENDIAN);
	fFile.Unset();
	if (save_file_safely(path, header, sizeof(header)) != B_OK)
		return false;
	return Append(path);
}

bool IffFile::Append(const char* path)
{
	if (!Open(path))
		return false;
	// Reopened write-only, so the calls that look for a hunk, which must read, fail from here on.
	return fFile.SetTo(path, B_WRITE_ONLY) == B_OK;
}

bool IffFile::Overwrite(const char* path)
{
	return fFile.SetTo(path, B_READ_WRITE | B_CREATE_FILE) == B_OK;
}

bool IffFile::AddHunk(IffHunkName name, const void* data, int32 size)
{
	if (size < 0 || size > kMaxHunkSize || (data == NULL && size > 0))
		return false;
	if (fFile.Seek(0, SEEK_END) < 0)
		return false;
	static const char kPadding[3] = {0, 0, 0};
	bool written = writeInt32(name) && writeInt32(size);
	written = written && fFile.WriteExactly(data, size) == B_OK;
	// The length field holds the unpadded size: 5 bytes of data are followed by 3 zeros, 8 bytes
	// by none.
	written = written && fFile.WriteExactly(kPadding, round_boundary(size) - size) == B_OK;
	return written;
}

bool IffFile::OverwriteHunk(IffHunkName name, const void* data)
{
	int32 size = HunkSize(name);
	if (size < 0 || (data == NULL && size > 0))
		return false;
	return fFile.WriteExactly(data, size) == B_OK;
}

int32 IffFile::HunkSize(IffHunkName name)
{
	if (!seekHunk(name))
		return -1;
	bool ok = true;
	int32 size = readInt32(&ok);
	return ok ? size : -1;
}

bool IffFile::LoadHunk(IffHunkName name, void* buffer)
{
	int32 size = HunkSize(name);
	if (size < 0 || (buffer == NULL && size > 0))
		return false;
	return fFile.ReadExactly(buffer, size) == B_OK;
}

bool IffFile::LoadHunk(IffHunkName name, void* buffer, int32 bufferSize)
{
	int32 size = HunkSize(name);
	if (size < 0 || size != bufferSize || (buffer == NULL && size > 0))
		return false;
	return fFile.ReadExactly(buffer, size) == B_OK;
}

bool IffFile::seekHunk(IffHunkName name)
{
	off_t fileSize;
	if (fFile.GetSize(&fileSize) != B_OK)
		return false;
	off_t position = kHeaderSize;
	while (position + kHunkHeaderSize <= fileSize) {
		if (fFile.Seek(position, SEEK_SET) != position)
			return false;
		bool ok = true;
		int32 found = readInt32(&ok);
		int32 length = readInt32(&ok);
		if (!ok || length < 0 || length > kMaxHunkSize)
			return false;
		off_t data = position + kHunkHeaderSize;
		// Only the data must fit, not its padding, so a last hunk of 5 bytes without padding is
		// still found.
		if (length > fileSize - data)
			return false;
		// Steps back to just after the name, since HunkSize reads the length itself.
		if (found == name)
			return fFile.Seek(position + 4, SEEK_SET) == position + 4;
		// With a hunk at 12 of length 5, data starts at 20 and the next hunk at 28. Even an empty
		// hunk moves on by 8, so the walk ends.
		position = data + round_boundary(length);
	}
	return false;
}

int32 IffFile::readInt32(bool* ok)
{
	int32 value;
	if (fFile.ReadExactly(&value, sizeof(value)) != B_OK) {
		*ok = false;
		return 0;
	}
	swap_data(B_INT32_TYPE, &value, sizeof(value), B_SWAP_BENDIAN_TO_HOST);
	return value;
}

bool IffFile::writeInt32(int32 value)
{
	swap_data(B_INT32_TYPE, &value, sizeof(value), B_SWAP_HOST_TO_BENDIAN);
	return fFile.WriteExactly(&value, sizeof(value)) == B_OK;
}

int32 IffFile::round_boundary(int32 n)
{
	// Gives 0 for 0, 8 for 5 and 8 for 8. At kMaxHunkSize the sum is 0x7FFFFFFF, the largest
	// int32, so larger lengths must be refused beforehand.
	return (n + 3) & ~3;
}
