#pragma once

#include <Statable.h>

class BDirectory;
class BPath;

namespace BPrivate {
struct StorageAccess;
} // namespace BPrivate

// Names an entry by the device and inode of its directory and its leaf
// name. A ref made by the storage kit also remembers the directory's path,
// which is how it is opened again: Linux gives no unprivileged way from an
// inode back to a path. A ref built by hand from device and inode opens when
// the kit has already seen that directory in this process.
struct entry_ref
{
	entry_ref();
	// The entry name in the directory with this inode on this device.
	entry_ref(dev_t device, ino_t directory, const char* name);
	// A copy of other.
	entry_ref(const entry_ref& other);
	~entry_ref();

	// Copies `name` (NULL clears it). The directory stays the same.
	status_t set_name(const char* name);

	// Equal when device, directory and name are.
	bool operator==(const entry_ref& other) const;
	// True when device, directory or name differ.
	bool operator!=(const entry_ref& other) const;
	// Makes this a copy of other.
	entry_ref& operator=(const entry_ref& other);

	// The directory's device.
	dev_t device;
	// The directory's inode.
	ino_t directory;
	// The leaf name (owned), or NULL.
	char* name;

private:
	friend struct BPrivate::StorageAccess;

	char* fDirectoryPath;
};

// An order among refs, for sorted containers.
bool operator<(const entry_ref& a, const entry_ref& b);

// Gives the ref of the entry at `path`; the leaf need not exist, its
// directory must. A symbolic link leaf is not followed.
status_t get_ref_for_path(const char* path, entry_ref* ref);

// A location in the file system: a directory and a name in it. The entry
// need not exist ("abstract"), but its directory must. Holds no file open.
class BEntry : public BStatable
{
public:
	BEntry();
	// The entry at path relative to dir; traverse follows a symbolic link.
	BEntry(const BDirectory* dir, const char* path, bool traverse = false);
	// The entry that ref names; traverse follows a symbolic link.
	BEntry(const entry_ref* ref, bool traverse = false);
	// The entry at path; traverse follows a symbolic link.
	BEntry(const char* path, bool traverse = false);
	// A copy of other.
	BEntry(const BEntry& other);
	virtual ~BEntry();

	// Makes this a copy of other.
	BEntry& operator=(const BEntry& other);

	// B_OK when the entry is set, else why not.
	status_t InitCheck() const;
	// True when something exists at the entry's place.
	bool Exists() const;

	// With `traverse`, a symbolic link is followed to its target, through
	// every link in a chain (B_LINK_LIMIT past B_MAX_SYMLINKS).
	status_t SetTo(const BDirectory* dir, const char* path, bool traverse = false);
	// Sets the entry to what ref names.
	status_t SetTo(const entry_ref* ref, bool traverse = false);
	// Sets the entry to path.
	status_t SetTo(const char* path, bool traverse = false);
	// Makes the entry uninitialised.
	void Unset();

	// Stat of the entry itself: a link is not followed.
	virtual status_t GetStat(struct stat* st) const override;

	// The ref of the entry.
	status_t GetRef(entry_ref* ref) const;
	// The absolute path of the entry.
	status_t GetPath(BPath* path) const;
	// The entry of the directory the entry is in.
	status_t GetParent(BEntry* entry) const;
	// Opens the directory the entry is in.
	status_t GetParent(BDirectory* dir) const;
	// `buffer` must hold B_FILE_NAME_LENGTH bytes.
	status_t GetName(char* buffer) const;

	// A `path` without a slash renames within the same directory; with one it
	// moves the entry (a relative path starts at the entry's directory).
	// Unless `clobber`, an existing target gives B_FILE_EXISTS and nothing
	// changes. On success the entry names the new place.
	status_t Rename(const char* path, bool clobber = false);
	// Moves into `dir` under `path`, or under the current name when NULL.
	status_t MoveTo(BDirectory* dir, const char* path = NULL, bool clobber = false);
	// Removes a file, link or empty directory; the entry becomes abstract.
	status_t Remove();

	// True when both name the same place.
	bool operator==(const BEntry& other) const;
	// True when they name different places.
	bool operator!=(const BEntry& other) const;

protected:
	virtual status_t _SetStat(const struct stat& st, uint32 which) override;

private:
	friend struct BPrivate::StorageAccess;

	status_t _SetPath(const char* path);
	status_t _MoveTo(const char* target, bool clobber);

	// Absolute; every directory in it is real (no links, no "." or "..").
	char* fPath;
	status_t fCStatus;
};
