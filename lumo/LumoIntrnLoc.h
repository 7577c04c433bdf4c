#pragma once

// Internal to the library: not installed.

#include <Message.h>

// The library's own translation table, for the few fixed texts it supplies
// itself (month names, list pop-up commands, dialog buttons). Only French is
// built in; it is chosen by the locale file's path.
class LumoIntrnLoc
{
public:
	// Fills the table when path contains "Français", else leaves it empty.
	// NULL when filled or for a NULL path, otherwise "problem loading locale".
	// The file itself is not read.
	static const char* Load(const char* path);

	// The translation of native, or native itself. The pointer stays valid
	// until the next Load.
	static const char* LocalisedOfNative(const char* native);

	static BMessage localeMsg;

private:
	LumoIntrnLoc() = delete;
};
