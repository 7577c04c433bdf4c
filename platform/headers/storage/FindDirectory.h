#pragma once

#include <SupportDefs.h>

class BPath;
class BVolume;

// Standard folders, mapped to the XDG base directories for the user and to
// the usual places of a Linux system otherwise.
enum directory_which
{
	B_DESKTOP_DIRECTORY = 0, // $HOME/Desktop
	B_TRASH_DIRECTORY = 1,   // $XDG_DATA_HOME/Trash/files

	B_SYSTEM_DIRECTORY = 1000,   // /usr
	B_SYSTEM_LIB_DIRECTORY,      // /usr/lib
	B_SYSTEM_DATA_DIRECTORY,     // /usr/share
	B_SYSTEM_FONTS_DIRECTORY,    // /usr/share/fonts
	B_SYSTEM_SETTINGS_DIRECTORY, // /etc
	B_SYSTEM_TEMP_DIRECTORY,     // $TMPDIR, else /tmp

	B_COMMON_DIRECTORY = 2000, // /usr/local

	B_USER_DIRECTORY = 3000,           // $HOME
	B_USER_CONFIG_DIRECTORY,           // $XDG_CONFIG_HOME, else $HOME/.config
	B_USER_SETTINGS_DIRECTORY,         // same as B_USER_CONFIG_DIRECTORY
	B_USER_DATA_DIRECTORY,             // $XDG_DATA_HOME, else $HOME/.local/share
	B_USER_CACHE_DIRECTORY,            // $XDG_CACHE_HOME, else $HOME/.cache
	B_USER_FONTS_DIRECTORY,            // user data/fonts
	B_USER_NONPACKAGED_DATA_DIRECTORY, // same as B_USER_DATA_DIRECTORY

	B_APPS_DIRECTORY = 4000, // /usr/bin
	B_PREFERENCES_DIRECTORY, // /usr/bin
};

// The path of a standard folder; with `createIt`, the folder and its parents
// are made when missing. `volume` is ignored: there is one file system tree.
// B_BAD_VALUE for an unknown `which` or a NULL `path`.
status_t find_directory(directory_which which, BPath* path, bool createIt = false,
                        BVolume* volume = NULL);
// The same into a buffer of `length` bytes; B_BAD_VALUE if it does not fit.
status_t find_directory(directory_which which, dev_t volume, bool createIt, char* returnedPath,
                        int32 length);
