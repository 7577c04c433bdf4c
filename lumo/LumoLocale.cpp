#include "LumoLocale.h"

#include "LumoIntrnLoc.h"

#include <File.h>
#include <StorageDefs.h>

static const char* const kProblemLoadingLocale = "problem loading locale";

// Both tables are defined here so that their lifetimes are ordered: the
// application's table is constructed first and destroyed last.
BMessage LumoLocale::localeMsg;
BMessage LumoIntrnLoc::localeMsg;

const char* LumoLocale::Load(const char* path)
{
	LumoIntrnLoc::Load(path);
	localeMsg.MakeEmpty();
	if (path == NULL)
		return NULL;

	// Unflattening from the stream reads no more than the file really holds,
	// whatever size its header claims.
	BFile file(path, B_READ_ONLY);
	if (file.InitCheck() != B_OK || localeMsg.Unflatten(&file) != B_OK) {
		localeMsg.MakeEmpty();
		return kProblemLoadingLocale;
	}
	return NULL;
}

const char* LumoLocale::LocalisedOfNative(const char* native)
{
	if (native == NULL || localeMsg.IsEmpty() || native[0] == '\0')
		return native;
	const char* localised;
	if (localeMsg.FindString(native, &localised) == B_OK)
		return localised;
	return native;
}
