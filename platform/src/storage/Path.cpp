/*
 * Holds a path as one absolute string, built once and then only replaced as a whole. The SetTo
 * overload taking a string does the work of joining, optionally resolving links, collapsing and
 * checking limits; Append and assignment go through it, while refs, entries and directories pass
 * through shared helpers. fName is owned by the object and is NULL when there is no valid path,
 * with the reason in fCStatus.
 */
#include <Path.h>

#include <Directory.h>
#include <Entry.h>

#include "StorageInternal.h"

#include <cstdlib>
#include <cstring>

using namespace BPrivate;
using namespace BPrivate::storage;

namespace {

// Lets the file system resolve links (and ".." after them) for as much of
// the path as exists: the whole of it, or all but a last name that does
// not exist yet.
bool ResolveThroughFileSystem(const std::string& absolute, std::string* resolved)
{
	// Given NULL, realpath() allocates the result, which has to be freed here. It fails when a
	// component is missing.
	if (char* real = realpath(absolute.c_str(), NULL)) {
		*resolved = real;
		free(real);
		return true;
	}
	std::vector<std::string> components = PathComponents(absolute);
	// A final ".." is no name that could be created later, so it cannot be joined to a resolved
	// parent.
	if (components.empty() || components.back() == "..")
		return false;
	std::string parent;
	for (size_t i = 0; i + 1 < components.size(); i++)
		parent += "/" + components[i];
	// For a missing "/a/link/new" with "link" leading to "/b", the parent resolves to "/b" and the
	// result is "/b/new".
	std::string realParent;
	if (RealDirectoryPath(parent.empty() ? "/" : parent, &realParent) != B_OK)
		return false;
	*resolved = JoinPath(realParent, components.back());
	return true;
}

} // namespace

BPath::BPath() : fName(NULL), fCStatus(B_NO_INIT) {}

BPath::BPath(const BPath& other) : BPath()
{
	*this = other;
}

BPath::BPath(const entry_ref* ref) : BPath()
{
	SetTo(ref);
}

BPath::BPath(const BEntry* entry) : BPath()
{
	SetTo(entry);
}

BPath::BPath(const char* dir, const char* leaf, bool normalize) : BPath()
{
	SetTo(dir, leaf, normalize);
}

BPath::BPath(const BDirectory* dir, const char* leaf, bool normalize) : BPath()
{
	SetTo(dir, leaf, normalize);
}

BPath::~BPath()
{
	Unset();
}

status_t BPath::InitCheck() const
{
	return fCStatus;
}

status_t BPath::SetTo(const entry_ref* ref)
{
	return SetToRef(this, ref);
}

status_t BPath::SetTo(const BEntry* entry)
{
	return SetToEntry(this, entry);
}

status_t BPath::SetTo(const char* path, const char* leaf, bool normalize)
{
	status_t status = B_OK;
	// An absolute leaf is refused rather than allowed to replace the directory.
	if (path == NULL || path[0] == '\0' || (leaf != NULL && leaf[0] == '/'))
		status = B_BAD_VALUE;

	// Work on a copy: `path` may be this object's own.
	std::string absolute;
	if (status == B_OK)
		status = AbsolutePath(path, &absolute);
	if (status == B_OK && leaf != NULL && leaf[0] != '\0')
		absolute = JoinPath(absolute, leaf);

	std::string result;
	if (status == B_OK) {
		// Links have to be resolved while ".." is still in place: if "/a/link" leads to "/b/c",
		// then "/a/link/../x" is "/b/x", not "/a/x". When resolving fails, the path is used as
		// written.
		if (!normalize || !ResolveThroughFileSystem(absolute, &result))
			result = absolute;
		result = CollapsePath(result);
		status = CheckPathLimits(result);
	}
	char* copy = NULL;
	if (status == B_OK && (copy = strdup(result.c_str())) == NULL)
		status = B_NO_MEMORY;

	// On failure `copy` is NULL, so the object drops its old path and keeps the error.
	Unset();
	fName = copy;
	fCStatus = status;
	return status;
}

status_t BPath::SetTo(const BDirectory* dir, const char* leaf, bool normalize)
{
	std::string path;
	status_t status = PathOfDirectory(dir, &path);
	return SetToResolved(this, status, path, leaf, normalize);
}

void BPath::Unset()
{
	// The string came from strdup(), hence free(), which accepts NULL.
	free(fName);
	fName = NULL;
	fCStatus = B_NO_INIT;
}

status_t BPath::Append(const char* path, bool normalize)
{
	if (fName == NULL)
		return B_NO_INIT;
	if (path == NULL || path[0] == '/') {
		// As with a failed SetTo, the object does not keep naming the old
		// place, which a caller might go on to write to or remove.
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	std::string current = fName;
	return SetTo(current.c_str(), path, normalize);
}

const char* BPath::Path() const
{
	return fName;
}

const char* BPath::Leaf() const
{
	if (fName == NULL)
		return NULL;
	// The stored path is absolute, so a slash is found; "/" gives an empty leaf. The pointer lies
	// inside fName and ends with it.
	return strrchr(fName, '/') + 1;
}

status_t BPath::GetParent(BPath* path) const
{
	return SetToParent(fName, path);
}

bool BPath::operator==(const BPath& other) const
{
	// Compares text without asking the file system, so two names for one file through different
	// links are unequal.
	return *this == other.fName;
}

bool BPath::operator==(const char* path) const
{
	// With either side NULL, the pointers are equal just when both are, so two unset paths match.
	if (fName == NULL || path == NULL)
		return fName == path;
	return strcmp(fName, path) == 0;
}

bool BPath::operator!=(const BPath& other) const
{
	return !(*this == other);
}

bool BPath::operator!=(const char* path) const
{
	return !(*this == path);
}

BPath& BPath::operator=(const BPath& other)
{
	if (this == &other)
		return *this;
	if (other.fName == NULL) {
		Unset();
		// An unset source passes on its error as well, so InitCheck() gives the same answer on the
		// copy.
		fCStatus = other.fCStatus;
	} else
		SetTo(other.fName);
	return *this;
}

BPath& BPath::operator=(const char* path)
{
	if (path == NULL)
		Unset();
	else
		SetTo(path);
	return *this;
}
