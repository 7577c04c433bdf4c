/*
 * Maps directory_which constants to Linux paths. User folders come from the XDG variables or the
 * home directory, while system folders are fixed paths, except that the temporary folder may come
 * from TMPDIR. DirectoryFor() picks the path and the permissions, and the BPath form of
 * find_directory() creates the folder on request. The buffer form calls the BPath form and copies
 * the result.
 */
#include <FindDirectory.h>

#include <Directory.h>
#include <Path.h>

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Folders made for the user are private to the user, as the XDG rules ask;
// others are left readable.
const mode_t kUserDirectoryPermissions = 0700;
const mode_t kSharedDirectoryPermissions = 0755;

// A relative or empty value is to be ignored (XDG base directory rules).
const char* UsableVariable(const char* name)
{
	const char* value = getenv(name);
	return value != NULL && value[0] == '/' ? value : NULL;
}

// Tries HOME, then the user's entry in the password database, then the root.
std::string HomeDirectory()
{
	if (const char* home = UsableVariable("HOME"))
		return home;
	long size = sysconf(_SC_GETPW_R_SIZE_MAX);
	// sysconf() returns -1 when it has no limit to report; 16384 bytes are used then.
	std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
	struct passwd entry;
	struct passwd* found = NULL;
	// getpwuid_r() also returns 0 when the user has no entry, so found must be tested too. Its
	// strings lie in buffer, and the returned std::string copies the path before buffer is freed.
	if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != NULL &&
	    found->pw_dir != NULL && found->pw_dir[0] == '/')
		return found->pw_dir;
	return "/";
}

std::string UserBase(const char* variable, const char* underHome)
{
	if (const char* value = UsableVariable(variable))
		return value;
	// With XDG_CACHE_HOME unset and a home of /home/me, ".cache" gives /home/me/.cache.
	return HomeDirectory() + "/" + underHome;
}

status_t DirectoryFor(directory_which which, std::string* path, mode_t* permissions)
{
	*permissions = kUserDirectoryPermissions;
	// User folders are matched first; any other value leaves this switch and is tried below with
	// the shared permissions.
	switch (which) {
	case B_DESKTOP_DIRECTORY:
		*path = HomeDirectory() + "/Desktop";
		return B_OK;
	case B_TRASH_DIRECTORY:
		*path = UserBase("XDG_DATA_HOME", ".local/share") + "/Trash/files";
		return B_OK;
	case B_USER_DIRECTORY:
		*path = HomeDirectory();
		return B_OK;
	case B_USER_CONFIG_DIRECTORY:
	case B_USER_SETTINGS_DIRECTORY:
		*path = UserBase("XDG_CONFIG_HOME", ".config");
		return B_OK;
	case B_USER_DATA_DIRECTORY:
	case B_USER_NONPACKAGED_DATA_DIRECTORY:
		*path = UserBase("XDG_DATA_HOME", ".local/share");
		return B_OK;
	case B_USER_CACHE_DIRECTORY:
		*path = UserBase("XDG_CACHE_HOME", ".cache");
		return B_OK;
	case B_USER_FONTS_DIRECTORY:
		*path = UserBase("XDG_DATA_HOME", ".local/share") + "/fonts";
		return B_OK;
	default:
		break;
	}

	*permissions = kSharedDirectoryPermissions;
	switch (which) {
	case B_SYSTEM_DIRECTORY:
		*path = "/usr";
		return B_OK;
	case B_SYSTEM_LIB_DIRECTORY:
		*path = "/usr/lib";
		return B_OK;
	case B_SYSTEM_DATA_DIRECTORY:
		*path = "/usr/share";
		return B_OK;
	case B_SYSTEM_FONTS_DIRECTORY:
		*path = "/usr/share/fonts";
		return B_OK;
	case B_SYSTEM_SETTINGS_DIRECTORY:
		*path = "/etc";
		return B_OK;
	case B_SYSTEM_TEMP_DIRECTORY: {
		const char* temp = UsableVariable("TMPDIR");
		*path = temp != NULL ? temp : "/tmp";
		return B_OK;
	}
	case B_COMMON_DIRECTORY:
		*path = "/usr/local";
		return B_OK;
	case B_APPS_DIRECTORY:
	case B_PREFERENCES_DIRECTORY:
		*path = "/usr/bin";
		return B_OK;
	default:
		return B_BAD_VALUE;
	}
}

} // namespace

status_t find_directory(directory_which which, BPath* path, bool createIt, BVolume* /*volume*/)
{
	if (path == NULL)
		return B_BAD_VALUE;
	std::string found;
	mode_t permissions;
	status_t status = DirectoryFor(which, &found, &permissions);
	if (status == B_OK && createIt)
		status = create_directory(found.c_str(), permissions);
	if (status != B_OK) {
		// A failure clears the path, so the caller does not go on with an old value.
		path->Unset();
		return status;
	}
	return path->SetTo(found.c_str());
}

status_t find_directory(directory_which which, dev_t /*volume*/, bool createIt, char* returnedPath,
                        int32 length)
{
	if (returnedPath == NULL || length <= 0)
		return B_BAD_VALUE;
	BPath path;
	status_t status = find_directory(which, &path, createIt);
	if (status != B_OK)
		return status;
	// Counts the terminating zero: "/tmp" needs a length of 5. With 4 the call returns B_BAD_VALUE
	// and writes nothing.
	size_t size = strlen(path.Path()) + 1;
	if (size > size_t(length))
		return B_BAD_VALUE;
	memcpy(returnedPath, path.Path(), size);
	return B_OK;
}
