/*
 * Builds three pop-ups that each store their choice somewhere else, and reports in the status line
 * what they show. The first works on a list model reached through a messenger, the second on a
 * settings file, the third on a folder with one file per saved form state. Two of them are given a
 * box of fields, which they load and store. Commands from the pop-ups and the two buttons arrive
 * in MessageReceived(), which reads the marked menu item rather than the message to learn what is
 * shown.
 */
#include "GalleryPopUpsWindow.h"

#include "GalleryCommands.h"

#include <Directory.h>
#include <Errors.h>
#include <FindDirectory.h>
#include <Menu.h>
#include <MenuItem.h>
#include <Message.h>
#include <Path.h>
#include <SafeFile.h>
#include <String.h>

#include <LumoBox.h>
#include <LumoListModelPup.h>
#include <LumoOptionPup.h>
#include <LumoPersistentPup.h>
#include <LumoPupMsgList.h>

#include <stdio.h>
#include <string.h>

namespace {

// The closing NULL marks the end: the array is passed to the pop-up without a count.
const char* kThemes[] = {"Light", "Dark", "High contrast", NULL};

struct SampleState
{
	const char* name;
	const char* title;
	int32 priority;
	bool done;
};

const SampleState kSamples[] = {
    {"Monday plan", "Plan the week", 2, false},
    {"Release checklist", "Tag, build, announce", 3, true},
};

// Gives an empty string when the settings directory cannot be found or made, or the leaf cannot be
// appended. Callers must take empty as "no place"; writeSamples() does so by its length check.
BString settingsPath(const char* leaf)
{
	BPath path;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &path, true) != B_OK || path.Append(leaf) != B_OK)
		return BString();
	return BString(path.Path());
}

// Only a folder that has nothing in it gets the samples.
void writeSamples(const BString& folder)
{
	// create_directory() also succeeds when the folder is already there, so the check for existing
	// content has to come separately. Mode 0700 keeps a new folder to its owner.
	if (folder.Length() == 0 || create_directory(folder.String(), 0700) != B_OK)
		return;
	BDirectory directory(folder.String());
	// CountEntries() returns a negative error code on failure, so comparing with 0 also stops when
	// the folder cannot be read.
	if (directory.InitCheck() != B_OK || directory.CountEntries() != 0)
		return;
	// The keys are the names of the controls in the "Saved form states" box, and the file name is
	// what identifies the state: "Monday plan" is a file holding the title "Plan the week". A
	// failed write is reported and the next sample is still tried.
	for (const SampleState& sample : kSamples) {
		BMessage state;
		state.AddString("stateTitle", sample.title);
		state.AddInt32("statePriority", sample.priority);
		state.AddBool("stateDone", sample.done);
		BString path(folder);
		path << "/" << sample.name;
		status_t status = save_message_safely(path.String(), state);
		if (status != B_OK)
			fprintf(stderr, "gallery: cannot write %s: %s\n", path.String(), strerror(status));
	}
}

} // namespace

GalleryPopUpsWindow::GalleryPopUpsWindow(BMessenger model, bool sampleWhenNew)
    : LumoWindow("Lumo Gallery: pop-ups", true, kGallerySettingsName, kPopUpsWindowId),
      fEntryPup(NULL), fThemePup(NULL), fStatesPup(NULL)
{
	// The samples must be on disk before _BuildContent() makes the pop-up for that folder, so that
	// they are there whenever it reads its files.
	if (sampleWhenNew)
		writeSamples(StatesFolder());
	SetRoot(_BuildContent(model));
	SetStatus("Each pop-up keeps what it shows: in a model, a settings file or a folder.");
}

BString GalleryPopUpsWindow::ThemePath()
{
	return settingsPath(kThemeSettingsName);
}

BString GalleryPopUpsWindow::StatesFolder()
{
	return settingsPath(kStatesFolderName);
}

LumoBox* GalleryPopUpsWindow::_BuildContent(BMessenger model)
{
	LumoBox* root = new LumoBox();

	root->OpenVerticalBox("Bound to the colours list model", 0,
	                      "The models window's colours; choosing one loads it below.");
	// The fields of the models window's colour entries, so that the same
	// entries load here.
	LumoBox* entry = root->OpenVerticalBox(NULL, 0, NULL);
	root->AddTextControl("Name", "colourName", "Part of the entry's value.", 0);
	root->AddTextControl("Hex", "colourHex", "Saved into the entry shown when you leave it.", 0);
	root->AddCheckBox("Favourite", "colourFavourite",
	                  "Saved into the entry shown when you leave it.", 0);
	root->CloseBox();
	// The box of fields is made before the pop-up because the pop-up takes it as an argument; the
	// same box is also where the pop-up is placed next to.
	fEntryPup = new LumoListModelPup("Entry", model, entry, kCmdPopUpEntry);
	root->AddView(fEntryPup, entry, "Entries, then New…, Delete Current and Rename Current….");
	root->AddButton("Keep changes", "keepEntry", "Sends the fields to the entry shown now.",
	                kCmdPopUpKeepEntry);
	root->CloseBox();

	root->OpenVerticalBox("Remembered choice", 0, "The choice comes back on the next run.");
	fThemePup =
	    new LumoPersistentPup("Theme", BPath(ThemePath().String()), kCmdPopUpTheme, kThemes);
	root->AddView(fThemePup, NULL, "Kept in a settings file when the window closes.");
	root->CloseBox();

	root->OpenVerticalBox("Saved form states", 0,
	                      "Each file of a folder is one saved state of the fields below.");
	LumoBox* form = root->OpenVerticalBox(NULL, 0, NULL);
	root->AddTextControl("Title", "stateTitle", "Part of the saved state.", 0);
	LumoOptionPup* priority =
	    root->AddOptionPup("Priority", "statePriority", "Part of the saved state.", 0);
	priority->AddOption("Low", 1);
	priority->AddOption("Normal", 2);
	priority->AddOption("Urgent", 3);
	// 2 is the value given to "Normal" above, and the one the "Monday plan" sample carries. The
	// numbers are what the samples store, so renumbering the options would change what existing
	// files mean.
	priority->SelectOptionFor(2);
	root->AddCheckBox("Done", "stateDone", "Part of the saved state.", 0);
	root->CloseBox();
	fStatesPup = new LumoPupMsgList("State", BPath(StatesFolder().String()), kCmdPopUpState, form);
	root->AddView(fStatesPup, form, "Files of the states folder, then New…, Delete and Rename.");
	root->AddButton("Save", "saveState", "Writes the fields into the file shown.",
	                kCmdPopUpSaveState);
	root->CloseBox();

	return root;
}

void GalleryPopUpsWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kCmdPopUpEntry:
		// With no marked item the status line keeps its old text; a marked item whose label is
		// missing or empty is reported as "none".
		if (BMenuItem* marked = fEntryPup->Menu()->FindMarked()) {
			BString text;
			text.SetToFormat("Entry: %s", marked->Label() != NULL && marked->Label()[0] != '\0'
			                                  ? marked->Label()
			                                  : "none");
			SetStatus(text.String());
		}
		break;
	case kCmdPopUpKeepEntry:
		// The pop-up was given both the model and the fields when it was built, so the button's
		// message needs to carry nothing.
		fEntryPup->LPSlaveViewChanged();
		SetStatus("The fields were sent to the entry shown.");
		break;
	case kCmdPopUpTheme:
		_ReportTheme();
		break;
	case kCmdPopUpState:
		_ReportState();
		break;
	case kCmdPopUpSaveState:
		// The report comes after the call, so it names the state that is marked once the fields
		// have been handed over.
		fStatesPup->SlaveViewChanged(NULL);
		_ReportState();
		break;
	default:
		LumoWindow::MessageReceived(message);
	}
}

void GalleryPopUpsWindow::_ReportTheme()
{
	BMenuItem* marked = fThemePup->Menu()->FindMarked();
	BString text;
	text.SetToFormat("Theme: %s, kept for the next run.",
	                 marked != NULL ? marked->Label() : "none");
	SetStatus(text.String());
}

// An unmarked menu, a missing label and an empty one all count as no state, and the user gets a
// hint instead of a blank name.
void GalleryPopUpsWindow::_ReportState()
{
	BMenuItem* marked = fStatesPup->Menu()->FindMarked();
	const char* label = marked != NULL ? marked->Label() : NULL;
	BString text;
	if (label == NULL || label[0] == '\0')
		text = "No state shown: choose one, or New… saves the fields as one.";
	else
		text.SetToFormat("State: %s", label);
	SetStatus(text.String());
}
