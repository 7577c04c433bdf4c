/*
 * Carries the marked item of a menu from one run to the next as an index in a file. Attaching to a
 * window reads the index, marks that item and posts the command; destruction writes the index
 * back. Labels are not stored, so reordering the choices makes an old index select another label.
 */
#include "LumoPersistentPup.h"

#include <File.h>
#include <Looper.h>
#include <Menu.h>
#include <MenuItem.h>
#include <Message.h>
#include <PopUpMenu.h>
#include <Window.h>

#include "LumoLocale.h"
#include "LumoPupFile.h"

namespace {

const char* const kStateField = "state";

} // namespace

LumoPersistentPup::LumoPersistentPup(const char* label, BPath path, uint32 command,
                                     const char** choices)
    : BMenuField(BRect(0, 0, 300, 50), NULL, LumoLocale::LocalisedOfNative(label),
                 LumoPupFile::NewMenu(), B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE),
      fPath(path), fCommand(command)
{
	for (int32 i = 0; choices != NULL && choices[i] != NULL; i++)
		Menu()->AddItem(new BMenuItem(choices[i], new BMessage(command)));
	SetDivider(LumoPupFile::DividerFor(Label()));
}

// The file is replaced even when nothing is marked: an empty file is the
// record of no choice.
LumoPersistentPup::~LumoPersistentPup()
{
	if (fPath.Path() == NULL)
		return;
	BMenuItem* marked = Menu()->FindMarked();
	if (marked == NULL) {
		LumoPupFile::Save(fPath.Path(), NULL);
		return;
	}
	BMessage settings;
	settings.AddInt32(kStateField, Menu()->IndexOf(marked));
	LumoPupFile::Save(fPath.Path(), &settings);
}

void LumoPersistentPup::AttachedToWindow()
{
	BMenuField::AttachedToWindow();

	int32 index = -1;
	BFile file(fPath.Path(), B_READ_ONLY);
	if (file.InitCheck() == B_OK) {
		BMessage settings;
		// An empty file fails to unflatten and ends here as no choice.
		if (settings.Unflatten(&file) != B_OK || settings.FindInt32(kStateField, &index) != B_OK)
			index = -1;
	}
	// A stored 4 with three choices gives NULL here, so nothing is marked or posted.
	BMenuItem* item = index >= 0 ? Menu()->ItemAt(index) : NULL;
	if (item == NULL)
		return;
	// SetMarked sends no message by itself, hence the explicit post below.
	item->SetMarked(true);
	if (Window() != NULL)
		Window()->PostMessage(fCommand);
}
