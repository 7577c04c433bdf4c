#pragma once

#include <DataIO.h>
#include <Node.h>

// An open regular file. Created files get permissions 0644, less the
// process umask.
class BFile : public BNode, public BPositionIO
{
public:
	BFile();
	BFile(const entry_ref* ref, uint32 openMode);
	BFile(const BEntry* entry, uint32 openMode);
	BFile(const char* path, uint32 openMode);
	BFile(const BDirectory* dir, const char* path, uint32 openMode);
	BFile(const BFile& other);
	virtual ~BFile();

	BFile& operator=(const BFile& other);

	status_t SetTo(const entry_ref* ref, uint32 openMode);
	status_t SetTo(const BEntry* entry, uint32 openMode);
	status_t SetTo(const char* path, uint32 openMode);
	status_t SetTo(const BDirectory* dir, const char* path, uint32 openMode);
	void Unset();

	bool IsReadable() const;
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
