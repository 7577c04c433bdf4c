#pragma once

#include <Message.h>

// The application's translation table: the texts an application hands to the
// library (labels, titles, menu entries, status and alert texts), looked up
// by their English form. Loaded once at start-up, read by every window.
class LumoLocale
{
public:
	// Loads both tables for the locale file at path (one flattened message of
	// English text -> translation string fields). NULL on success or for a
	// NULL path, otherwise "problem loading locale" with the table empty.
	static const char* Load(const char* path);

	// The translation of native, or native itself. The pointer stays valid
	// until the next Load.
	static const char* LocalisedOfNative(const char* native);

	// Internal to the library, not for applications: the table loaded last, English text ->
	// translation.
	static BMessage localeMsg;

private:
	LumoLocale() = delete;
};
