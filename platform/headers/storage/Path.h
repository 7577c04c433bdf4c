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
	BPath(const BPath& other);
	BPath(const entry_ref* ref);
	BPath(const BEntry* entry);
	BPath(const char* dir, const char* leaf = NULL, bool normalize = false);
	BPath(const BDirectory* dir, const char* leaf, bool normalize = false);
	~BPath();

	status_t InitCheck() const;

	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	// `leaf` must be relative: B_BAD_VALUE otherwise.
	status_t SetTo(const char* path, const char* leaf = NULL, bool normalize = false);
	status_t SetTo(const BDirectory* dir, const char* leaf, bool normalize = false);
	void Unset();

	// Adds a relative `path` (B_BAD_VALUE when absolute).
	status_t Append(const char* path, bool normalize = false);

	// NULL when uninitialised.
	const char* Path() const;
	// The last component; "" for "/".
	const char* Leaf() const;
	// B_ENTRY_NOT_FOUND for "/".
	status_t GetParent(BPath* path) const;

	bool operator==(const BPath& other) const;
	bool operator==(const char* path) const;
	bool operator!=(const BPath& other) const;
	bool operator!=(const char* path) const;
	BPath& operator=(const BPath& other);
	BPath& operator=(const char* path);

private:
	friend struct BPrivate::StorageAccess;

	char* fName;
	status_t fCStatus;
};
