/*
 * Keeps the library's fixed texts in a BMessage whose field names are the native texts and whose
 * values are the translations. Load refills it and LocalisedOfNative looks texts up: "Feb" gives
 * "Fév" after a French load, and a text without an entry comes back unchanged.
 */
#include "LumoIntrnLoc.h"

#include <cstring>

// The table itself is defined in LumoLocale.cpp, which orders the lifetimes
// of both tables.

static const char* const kFrenchMarker = "Français";

static const char* const kFrench[][2] = {
    {"Jan", "Jan"},
    {"Feb", "Fév"},
    {"Mar", "Mar"},
    {"Apr", "Avr"},
    {"May", "Mai"},
    {"Jun", "Jui"},
    {"Jul", "Jui"},
    {"Aug", "Aou"},
    {"Sep", "Sep"},
    {"Oct", "Oct"},
    {"Nov", "Nov"},
    {"Dec", "Déc"},
    {"New…", "Nouveau…"},
    {"Delete Current", "Effacer"},
    {"Rename Current…", "Renommer…"},
    {"Remove entry?", "Effacer cet élément?"},
    {"Yes", "Oui"},
    {"No", "Non"},
    {"Cancel", "Annuler"},
    {"enter string and hit return", "Validez avec entrée"},
};

const char* LumoIntrnLoc::Load(const char* path)
{
	// Emptied before the path is checked, so a NULL or unrecognised path returns lookups to the
	// native texts.
	localeMsg.MakeEmpty();
	if (path == NULL)
		return NULL;
	if (strstr(path, kFrenchMarker) == NULL)
		return "problem loading locale";
	for (const auto& pair : kFrench)
		localeMsg.AddString(pair[0], pair[1]);
	return NULL;
}

const char* LumoIntrnLoc::LocalisedOfNative(const char* native)
{
	if (native == NULL || localeMsg.IsEmpty() || native[0] == '\0')
		return native;
	const char* localised;
	if (localeMsg.FindString(native, &localised) == B_OK)
		return localised;
	return native;
}
