#pragma once

#include <EntryList.h>
#include <Node.h>

#include <dirent.h>

class BFile;

namespace BPrivate {
struct StorageAccess;
} // namespace BPrivate

// An open directory. Paths given to its calls are relative to it unless
// they are absolute.
class BDirectory : public BNode, public BEntryList
{
public:
	BDirectory();
	// Opens the directory that ref names.
	BDirectory(const entry_ref* ref);
	// Opens the directory of entry.
	BDirectory(const BEntry* entry);
	// Opens the directory at path.
	BDirectory(const char* path);
	// Opens the directory at path relative to dir.
	BDirectory(const BDirectory* dir, const char* path);
	// Opens the same directory again.
	BDirectory(const BDirectory& other);
	virtual ~BDirectory();

	// Opens the same directory as other.
	BDirectory& operator=(const BDirectory& other);

	// B_NOT_A_DIRECTORY when the node is something else.
	status_t SetTo(const entry_ref* ref);
	// Opens the directory of entry, closing the previous one.
	status_t SetTo(const BEntry* entry);
	// Opens the directory at path, closing the previous one.
	status_t SetTo(const char* path);
	// Opens the directory at path relative to dir, closing the previous one.
	status_t SetTo(const BDirectory* dir, const char* path);
	// Closes the directory.
	void Unset();

	// The entry of the directory itself.
	status_t GetEntry(BEntry* entry) const;
	// True for the root of a file system (a mount point or "/").
	bool IsRootDirectory() const;

	// Sets `entry` to `path` if that exists, else B_ENTRY_NOT_FOUND.
	status_t FindEntry(const char* path, BEntry* entry, bool traverse = false) const;
	// Whether `path` (relative, or absolute below this directory) exists and
	// is of one of the kinds in `nodeFlags`. Links are not followed.
	bool Contains(const char* path, int32 nodeFlags = B_ANY_NODE) const;
	// Whether entry is below this directory and of one of the kinds in nodeFlags.
	bool Contains(const BEntry* entry, int32 nodeFlags = B_ANY_NODE) const;

	// Every entry but "." and "..", in the file system's order.
	virtual status_t GetNextEntry(BEntry* entry, bool traverse = false) override;
	// The ref of the next entry, "." and ".." left out; B_ENTRY_NOT_FOUND after the last.
	virtual status_t GetNextRef(entry_ref* ref) override;
	// Raw records, "." and ".." included.
	virtual int32 GetNextDirents(struct dirent* buffer, size_t length,
	                             int32 count = INT32_MAX) override;
	// Starts the GetNext... calls again at the first entry.
	virtual status_t Rewind() override;
	// Leaves the position of GetNext... where it is.
	virtual int32 CountEntries() override;

	// Creates (or, unless `failIfExists`, truncates) a file opened read-write
	// into `file` (may be NULL).
	status_t CreateFile(const char* path, BFile* file, bool failIfExists = false);
	// Creates a directory (permissions 0755 less umask); B_FILE_EXISTS if
	// something is there already.
	status_t CreateDirectory(const char* path, BDirectory* dir);

private:
	friend struct BPrivate::StorageAccess;

	status_t _OpenStream();
	status_t _NextName(const char** name);

	DIR* fStream;
	char* fPath;
	dev_t fDevice;
	ino_t fInode;
};

// Creates `path` and any missing parents with `mode` (less umask). B_OK when
// it exists as a directory already; B_NOT_A_DIRECTORY when something else is
// in the way.
status_t create_directory(const char* path, mode_t mode);
