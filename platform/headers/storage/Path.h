#pragma once

#include <StorageDefs.h>

class BDirectory;
class BEntry;
struct entry_ref;

namespace BPrivate {
struct StorageAccess;
} // namespace BPrivate

// An absolute path name. Setting one always yields a clean form: relative
// paths are taken from the current directory, "//", "." and trailing slashes
// go, ".." removes the component before it. With `normalize`, symbolic links
// are resolved as far as the path exists. The path need not exist.
// A failed SetTo or Append leaves the object uninitialised.
class BPath
{
public:
	BPath();
	// A copy of other.
	BPath(const BPath& other);
	// The path of the entry that ref names.
	BPath(const entry_ref* ref);
	// The path of entry.
	BPath(const BEntry* entry);
	// The path dir, with leaf appended when given.
	BPath(const char* dir, const char* leaf = NULL, bool normalize = false);
	// The path of dir with leaf appended.
	BPath(const BDirectory* dir, const char* leaf, bool normalize = false);
	~BPath();

	// B_OK when the path is set, else why not.
	status_t InitCheck() const;

	// Sets the path to the entry that ref names.
	status_t SetTo(const entry_ref* ref);
	// Sets the path to that of entry.
	status_t SetTo(const BEntry* entry);
	// `leaf` must be relative: B_BAD_VALUE otherwise.
	status_t SetTo(const char* path, const char* leaf = NULL, bool normalize = false);
	// Sets the path to dir's with leaf appended.
	status_t SetTo(const BDirectory* dir, const char* leaf, bool normalize = false);
	// Makes the path uninitialised.
	void Unset();

	// Adds a relative `path` (B_BAD_VALUE when absolute).
	status_t Append(const char* path, bool normalize = false);

	// NULL when uninitialised.
	const char* Path() const;
	// The last component; "" for "/".
	const char* Leaf() const;
	// B_ENTRY_NOT_FOUND for "/".
	status_t GetParent(BPath* path) const;

	// True when both hold the same path.
	bool operator==(const BPath& other) const;
	// True when the path is path.
	bool operator==(const char* path) const;
	// True when the paths differ.
	bool operator!=(const BPath& other) const;
	// True when the path is not path.
	bool operator!=(const char* path) const;
	// Makes this a copy of other.
	BPath& operator=(const BPath& other);
	// Sets the path to path.
	BPath& operator=(const char* path);

private:
	friend struct BPrivate::StorageAccess;

	char* fName;
	status_t fCStatus;
};
