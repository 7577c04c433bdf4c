#pragma once

// Internal to the library, not installed: how the pop-ups build their menus
// and write their files.

#include <Message.h>
#include <SupportDefs.h>

#include <string>

class BMenu;
class BPopUpMenu;

class LumoPupFile
{
public:
	// The menu every pop-up of the library starts from: titled "..", in
	// radio mode, showing the marked item's label, items in a column.
	static BPopUpMenu* NewMenu();
	// The label's width in the plain font and the gap after it.
	static float DividerFor(const char* label);
	// Ends a menu of entries the way every pop-up of the library does: a
	// separator, then "New…", "Delete Current" and "Rename Current…" with the
	// given commands, translated by the library's own table.
	static void AddCommandItems(BMenu* menu, uint32 newCommand, uint32 deleteCommand,
	                            uint32 renameCommand);

	// Writes message, flattened, to path (NULL writes an empty file) through
	// a temporary file beside it, so a failure at any point leaves the old
	// file as it was. A regular file at path that is neither empty nor a
	// flattened message is somebody else's: B_NOT_ALLOWED, nothing written.
	static status_t Save(const char* path, const BMessage* message);

	// The string in field of message as its bytes, NULs inside it kept;
	// false when there is no such string.
	static bool StringBytes(const BMessage* message, const char* field, std::string* text);
	// Why name cannot name an entry of a folder without reaching outside it,
	// or NULL when it can.
	static const char* WhyNotAFileName(const std::string& name);

private:
	LumoPupFile() = delete;
};
