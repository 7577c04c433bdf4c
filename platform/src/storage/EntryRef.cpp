/*
 * Implements entry_ref, a device, directory inode and name that owns heap copies of its strings,
 * and turns such refs into paths. MakeRef() stores the directory's path in the ref and also in a
 * process-wide registry. RefToPath() prefers the path in the ref and asks the registry for refs
 * built from bare numbers. One mutex guards the registry, and a path found there is checked
 * against the file system before it is used.
 */
#include <Entry.h>

#include "StorageInternal.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unordered_map>

using namespace BPrivate::storage;

namespace {

char* DuplicateOrNull(const char* string)
{
	return string != NULL ? strdup(string) : NULL;
}

// NULL sorts before any name: NULL against "a" gives 0 - 1 = -1, and two NULLs give 0, that is
// equal.
int CompareNames(const char* a, const char* b)
{
	if (a == NULL || b == NULL)
		return (a != NULL) - (b != NULL);
	return strcmp(a, b);
}

struct DirectoryKey
{
	dev_t device;
	ino_t inode;

	bool operator==(const DirectoryKey& other) const
	{
		return device == other.device && inode == other.inode;
	}
};

struct DirectoryKeyHash
{
	// Must mix the same two fields that operator== compares. Inode 5 on device 2 hashes 5 * 31 + 2
	// = 157.
	size_t operator()(const DirectoryKey& key) const
	{
		return std::hash<uint64>()(uint64(key.inode) * 31 + uint64(key.device));
	}
};

// Bounded so that a program walking a large tree does not grow it forever;
// losing it only means hand-built refs to old directories stop resolving.
const size_t kMaxRememberedDirectories = 4096;

struct DirectoryRegistry
{
	std::mutex lock;
	std::unordered_map<DirectoryKey, std::string, DirectoryKeyHash> paths;
};

DirectoryRegistry& Registry()
{
	// Never deleted, so code that runs during static destruction at exit still finds a live lock
	// and map.
	static DirectoryRegistry* registry = new DirectoryRegistry;
	return *registry;
}

} // namespace

entry_ref::entry_ref() : device(dev_t(-1)), directory(ino_t(-1)), name(NULL), fDirectoryPath(NULL)
{
}

entry_ref::entry_ref(dev_t device, ino_t directory, const char* name)
    : device(device), directory(directory), name(DuplicateOrNull(name)), fDirectoryPath(NULL)
{
}

entry_ref::entry_ref(const entry_ref& other)
    : device(other.device), directory(other.directory), name(DuplicateOrNull(other.name)),
      fDirectoryPath(DuplicateOrNull(other.fDirectoryPath))
{
}

entry_ref::~entry_ref()
{
	free(name);
	free(fDirectoryPath);
}

status_t entry_ref::set_name(const char* newName)
{
	// The copy is made before the old name is freed, so newName may point into the current name
	// and a failed allocation leaves the ref unchanged.
	char* copy = NULL;
	if (newName != NULL && (copy = strdup(newName)) == NULL)
		return B_NO_MEMORY;
	free(name);
	name = copy;
	return B_OK;
}

bool entry_ref::operator==(const entry_ref& other) const
{
	// fDirectoryPath is left out: it only helps to find the directory, and a ref that lacks it
	// still names the same entry.
	return device == other.device && directory == other.directory &&
	       CompareNames(name, other.name) == 0;
}

bool entry_ref::operator!=(const entry_ref& other) const
{
	return !(*this == other);
}

entry_ref& entry_ref::operator=(const entry_ref& other)
{
	if (this == &other)
		return *this;
	// Self-assignment has returned above; otherwise both strings are copied before the old ones
	// are freed.
	char* newName = DuplicateOrNull(other.name);
	char* newPath = DuplicateOrNull(other.fDirectoryPath);
	free(name);
	free(fDirectoryPath);
	device = other.device;
	directory = other.directory;
	name = newName;
	fDirectoryPath = newPath;
	return *this;
}

// Orders by device, then directory, then name, the same fields as operator==, so sorted containers
// agree with equality.
bool operator<(const entry_ref& a, const entry_ref& b)
{
	if (a.device != b.device)
		return a.device < b.device;
	if (a.directory != b.directory)
		return a.directory < b.directory;
	return CompareNames(a.name, b.name) < 0;
}

status_t get_ref_for_path(const char* path, entry_ref* ref)
{
	if (path == NULL || ref == NULL)
		return B_BAD_VALUE;
	BEntry entry(path);
	status_t status = entry.InitCheck();
	if (status != B_OK)
		return status;
	return entry.GetRef(ref);
}

namespace BPrivate {

status_t StorageAccess::SetRefDirectoryPath(entry_ref* ref, const char* path)
{
	char* copy = NULL;
	if (path != NULL && (copy = strdup(path)) == NULL)
		return B_NO_MEMORY;
	free(ref->fDirectoryPath);
	ref->fDirectoryPath = copy;
	return B_OK;
}

namespace storage {

status_t RefToPath(const entry_ref& ref, std::string* path)
{
	// The name comes from wherever the ref came from (a message read from a
	// file, say); it must not be able to reach outside its directory.
	if (ref.name == NULL || ref.name[0] == '\0' || strchr(ref.name, '/') != NULL ||
	    strcmp(ref.name, "..") == 0)
		return B_BAD_VALUE;
	// The limit counts the terminating zero, so a name of exactly B_FILE_NAME_LENGTH bytes is
	// already too long.
	if (strlen(ref.name) >= B_FILE_NAME_LENGTH)
		return B_NAME_TOO_LONG;

	std::string directory;
	const char* known = StorageAccess::RefDirectoryPath(ref);
	if (known != NULL && known[0] == '/')
		directory = known;
	else if (!LookUpDirectory(ref.device, ref.directory, &directory))
		return B_ENTRY_NOT_FOUND;
	*path = JoinPath(directory, ref.name);
	return B_OK;
}

status_t MakeRef(dev_t device, ino_t directory, const char* name, const char* directoryPath,
                 entry_ref* ref)
{
	// Built in a local first, so *ref keeps its old value when an allocation fails.
	entry_ref made(device, directory, NULL);
	if (made.set_name(name) != B_OK ||
	    StorageAccess::SetRefDirectoryPath(&made, directoryPath) != B_OK)
		return B_NO_MEMORY;
	RememberDirectory(device, directory, directoryPath);
	*ref = made;
	return B_OK;
}

void RememberDirectory(dev_t device, ino_t inode, const std::string& path)
{
	DirectoryRegistry& registry = Registry();
	std::lock_guard<std::mutex> guard(registry.lock);
	DirectoryKey key = {device, inode};
	// Only a new key can trigger the clearing; updating a directory already in a full map keeps
	// the other entries.
	if (registry.paths.size() >= kMaxRememberedDirectories && registry.paths.count(key) == 0)
		registry.paths.clear();
	registry.paths[key] = path;
}

bool LookUpDirectory(dev_t device, ino_t inode, std::string* path)
{
	DirectoryRegistry& registry = Registry();
	DirectoryKey key = {device, inode};
	{
		// Held only for the map access, so a slow stat() below does not block other threads.
		std::lock_guard<std::mutex> guard(registry.lock);
		auto found = registry.paths.find(key);
		if (found == registry.paths.end())
			return false;
		*path = found->second;
	}
	// The directory may have moved or gone since; a stale path must not
	// lead to whatever lives there now.
	struct stat st;
	if (stat(path->c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == device &&
	    st.st_ino == inode)
		return true;
	std::lock_guard<std::mutex> guard(registry.lock);
	// Searched again because another thread may have changed the map during stat(). The entry goes
	// only if it still holds the path that failed; a newer path stays.
	auto found = registry.paths.find(key);
	if (found != registry.paths.end() && found->second == *path)
		registry.paths.erase(found);
	return false;
}

} // namespace storage
} // namespace BPrivate
