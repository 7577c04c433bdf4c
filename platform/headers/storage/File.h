#pragma once

#include <DataIO.h>
#include <Node.h>

// An open regular file. Created files get permissions 0644, less the
// process umask.
class BFile : public BNode, public BPositionIO
{
public:
	BFile();
	// Opens the file that ref names with openMode (B_READ_ONLY, B_WRITE_ONLY, B_READ_WRITE, with
	// B_CREATE_FILE, B_ERASE_FILE, B_FAIL_IF_EXISTS, B_OPEN_AT_END).
	BFile(const entry_ref* ref, uint32 openMode);
	// Opens the file of entry with openMode.
	BFile(const BEntry* entry, uint32 openMode);
	// Opens the file at path with openMode.
	BFile(const char* path, uint32 openMode);
	// Opens the file at path relative to dir with openMode.
	BFile(const BDirectory* dir, const char* path, uint32 openMode);
	// Opens the same file again with the same mode.
	BFile(const BFile& other);
	virtual ~BFile();

	// Opens the same file as other with the same mode.
	BFile& operator=(const BFile& other);

	// Opens the file that ref names, closing the previous one.
	status_t SetTo(const entry_ref* ref, uint32 openMode);
	// Opens the file of entry, closing the previous one.
	status_t SetTo(const BEntry* entry, uint32 openMode);
	// Opens the file at path, closing the previous one.
	status_t SetTo(const char* path, uint32 openMode);
	// Opens the file at path relative to dir, closing the previous one.
	status_t SetTo(const BDirectory* dir, const char* path, uint32 openMode);
	// Closes the file.
	void Unset();

	// True when the file is open for reading.
	bool IsReadable() const;
	// True when the file is open for writing.
	bool IsWritable() const;

	virtual ssize_t Read(void* buffer, size_t size) override;
	virtual ssize_t Write(const void* buffer, size_t size) override;
	virtual ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;

	virtual off_t Seek(off_t position, uint32 seekMode) override;
	virtual off_t Position() const override;

	virtual status_t GetSize(off_t* size) const override;
	virtual status_t SetSize(off_t size) override;

private:
	uint32 fMode;
};
