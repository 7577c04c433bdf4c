#pragma once

#include <File.h>
#include <SupportDefs.h>

// A four-character hunk name such as 'LUMf'. Compared and written as one
// big-endian int32, so the characters land in the file in the order written.
typedef int32 IffHunkName;

// Reads and writes IFF-style settings files: a "FORM" header carrying a form
// type, then named hunks of bytes, each padded to a multiple of 4. The form
// length is always written as 0 and never read.
class IffFile
{
public:
	// A file object for files of this form type; nothing is opened yet.
	IffFile(int32 formType);

	// Opens read-only; true when the header is "FORM" with this form type.
	bool Open(const char* path);
	// Replaces the file (or creates it) with one holding only the header,
	// in one step, and opens it for appending.
	bool New(const char* path);
	// Checks the header, then opens the file for writing at its end.
	bool Append(const char* path);
	// Opens for reading and writing, creating the file when missing; the
	// header is neither checked nor written.
	bool Overwrite(const char* path);

	// Appends a hunk with this name and size bytes of data, padded to a multiple of 4.
	bool AddHunk(IffHunkName name, const void* data, int32 size);
	// Replaces the data of the first hunk with this name; its length stays.
	bool OverwriteHunk(IffHunkName name, const void* data);
	// Data length of the first hunk with this name, -1 when there is none.
	int32 HunkSize(IffHunkName name);
	// Copies the first hunk with this name into buffer, which must hold at
	// least HunkSize(name) bytes.
	bool LoadHunk(IffHunkName name, void* buffer);
	// For a fixed-size buffer: loads the hunk only when its length is exactly
	// bufferSize, and otherwise leaves the buffer alone and gives false.
	bool LoadHunk(IffHunkName name, void* buffer, int32 bufferSize);

private:
	// Leaves the file at the length field of the first intact hunk named
	// name. A damaged hunk (cut-off header, negative length or data running
	// past the end of the file) ends the search.
	bool seekHunk(IffHunkName name);
	// A big-endian int32; 0 with *ok cleared when 4 bytes cannot be read.
	int32 readInt32(bool* ok);
	bool writeInt32(int32 value);
	static int32 round_boundary(int32 n);

	BFile fFile;
	int32 fFormType;
};
