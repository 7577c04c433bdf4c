/*
 * Builds a window with two list managers side by side: the left one is bound to the colours model
 * it is handed, the right one keeps its contacts inside a form. The constructor makes the views
 * first and then fills the form from a state file. The destructor writes the form, takes down the
 * colour manager and only then saves the colours. Control names tie it together: the sample
 * contacts are messages whose fields are named like the controls that show them.
 */
#include "GalleryModelsWindow.h"

#include "GalleryColours.h"
#include "GalleryCommands.h"
#include "GalleryStateFile.h"

#include <Button.h>
#include <Errors.h>
#include <ListView.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#include <LumoBox.h>
#include <LumoListModel.h>
#include <LumoListModelManager.h>

#include <stdio.h>
#include <string.h>

#include <initializer_list>

namespace {

struct SampleContact
{
	const char* name;
	const char* phone;
	bool close;
};

const SampleContact kContacts[] = {
    {"Ada Lovelace", "+44 20 7946 0018", true},
    {"Alan Turing", "+44 161 496 0000", false},
};

// The pop-ups window has a box with these same three control names, so that an entry loads in
// either place. Change the names in both together.
LumoBox* colourSlaveView()
{
	LumoBox* slave = new LumoBox();
	slave->AddTextControl("Name", "colourName", "The entry's name: change it to rename.", 0);
	slave->AddTextControl("Hex", "colourHex", "Kept in the entry's value.", 0);
	slave->AddCheckBox("Favourite", "colourFavourite", "Kept in the entry's value.", 0);
	return slave;
}

LumoBox* contactSlaveView()
{
	LumoBox* slave = new LumoBox();
	slave->AddTextControl("Name", "contactName", "The entry's name: change it to rename.", 0);
	slave->AddTextControl("Phone", "contactPhone", "Kept in the entry's value.", 0);
	slave->AddCheckBox("Close friend", "contactClose", "Kept in the entry's value.", 0);
	return slave;
}

// Tests the view itself, then goes depth first through its children, and returns the first button
// with exactly this label. A button without a label is passed over, since strcmp() must not be
// given NULL.
BButton* findButton(BView* view, const char* label)
{
	if (BButton* button = dynamic_cast<BButton*>(view)) {
		if (button->Label() != NULL && strcmp(button->Label(), label) == 0)
			return button;
	}
	for (BView* child = view->ChildAt(0); child != NULL; child = child->NextSibling()) {
		if (BButton* found = findButton(child, label))
			return found;
	}
	return NULL;
}

} // namespace

GalleryModelsWindow::GalleryModelsWindow(GalleryColours* colours, bool sampleWhenNew)
    : LumoWindow("Lumo Gallery: models", true, kGallerySettingsName, kModelsWindowId),
      fColours(colours), fColourManager(NULL), fContactManager(NULL), fForm(NULL)
{
	SetRoot(_BuildContent());
	_RestoreForm(sampleWhenNew);
}

GalleryModelsWindow::~GalleryModelsWindow()
{
	// Must run while the form's views still exist; the base class takes the window down after this
	// body.
	_SaveForm();
	// The manager hands the model what it shows when it goes; the model then
	// saves, so closing the window keeps the edits on disk at once.
	fColourManager->RemoveSelf();
	// Once removed, the view no longer belongs to the window, which would otherwise delete it
	// along with its other views.
	delete fColourManager;
	fColours->Save();
}

LumoBox* GalleryModelsWindow::_BuildContent()
{
	LumoBox* root = new LumoBox();
	root->OpenHorizontalBox(NULL, 1, NULL);

	root->OpenVerticalBox("Colours: a list model in its own looper", 1,
	                      "The model keeps its file in the settings folder.");
	fColourManager =
	    new LumoListModelManager("colours", colourSlaveView(), "colourName", fColours->Model());
	root->AddView(fColourManager, NULL, NULL);
	root->CloseBox();

	// fForm is this box alone, so archiving and restoring it leaves the colours on the left out of
	// the contacts file.
	fForm = root->OpenVerticalBox("Contacts: a form with local entries", 1,
	                              "The entries are part of the form's saved state.");
	root->AddTextControl("Owner", "owner", "Saved with the form.", 0);
	// NULL in place of a model: the entries live in the manager itself and are archived with the
	// form, under the "contacts" name that the samples use too.
	fContactManager = new LumoListModelManager("contacts", contactSlaveView(), "contactName", NULL);
	root->AddView(fContactManager, NULL, NULL);
	root->CloseBox();

	root->CloseBox();
	return root;
}

void GalleryModelsWindow::_RestoreForm(bool sampleWhenNew)
{
	// The empty path is remembered as "nowhere to save": _SaveForm() checks its length and does
	// nothing.
	if (GalleryStateFile::PathFor(kModelsFormStateName, &fFormPath) != B_OK) {
		fFormPath = "";
		SetStatus("No settings directory: the contacts are not kept.");
		return;
	}
	BMessage state;
	status_t status = GalleryStateFile::Load(fFormPath.String(), &state);
	// With samples wanted, a load that fails for whatever reason ends here. Setting the status to
	// B_OK sends the made-up state down the same path as a loaded one.
	if (status != B_OK && sampleWhenNew) {
		state.MakeEmpty();
		state.AddString("owner", "Grace Hopper");
		BMessage contacts;
		for (const SampleContact& contact : kContacts) {
			BMessage value;
			value.AddString("contactName", contact.name);
			value.AddString("contactPhone", contact.phone);
			value.AddBool("contactClose", contact.close);
			// Each contact is a message filed under its own name, so "Ada Lovelace" is both the
			// key and the contactName inside.
			contacts.AddMessage(contact.name, &value);
		}
		state.AddMessage("contacts", &contacts);
		status = B_OK;
	}
	if (status == B_OK) {
		fForm->ResetValues();
		fForm->UnarchiveState(&state, 0);
		SetStatus("Select an entry to edit it; Add asks for a new one.");
	} else if (status == B_ENTRY_NOT_FOUND) {
		SetStatus("No contacts saved yet: they are saved when the window closes.");
	} else {
		SetStatus("The saved contacts could not be read; they start empty.");
	}
}

void GalleryModelsWindow::_SaveForm()
{
	if (fFormPath.Length() == 0)
		return;
	BMessage state;
	fForm->ArchiveState(&state);
	status_t status = GalleryStateFile::Save(state, fFormPath.String());
	// Nobody would see an alert any more: the window is closing.
	if (status != B_OK)
		fprintf(stderr, "gallery: cannot save %s: %s\n", fFormPath.String(), strerror(status));
}

void GalleryModelsWindow::ShowFirstEntries()
{
	if (!Lock())
		return;
	for (LumoListModelManager* manager : {fColourManager, fContactManager}) {
		if (BListView* list = dynamic_cast<BListView*>(manager->FindView("lv")))
			list->Select(0);
	}
	Unlock();
}

void GalleryModelsWindow::PressAdd()
{
	if (!Lock())
		return;
	// Invoke() only sends the button's message, so what it opens may appear after this method has
	// returned.
	if (BButton* add = findButton(fColourManager, "Add"))
		add->Invoke();
	Unlock();
}
