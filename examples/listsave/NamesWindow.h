#pragma once

// A list of names that outlives the program. NamesList is a LumoListView
// that says how its rows are saved into the form's state message; the
// window keeps that message in a file.

#include <Application.h>
#include <Button.h>
#include <File.h>
#include <FindDirectory.h>
#include <ListView.h>
#include <Path.h>
#include <SafeFile.h>
#include <String.h>
#include <StringItem.h>
#include <TextControl.h>

#include <LumoBox.h>
#include <LumoListView.h>
#include <LumoWindow.h>

#include <stdio.h>
#include <string.h>

const uint32 kAddName = 'addn';

class NamesList : public LumoListView
{
public:
	explicit NamesList(const char* name)
	    : LumoListView(name, B_FOLLOW_ALL_SIDES, B_FRAME_EVENTS, false, true, B_FANCY_BORDER)
	{
	}

	~NamesList() override { MakeEmpty(); }

	BListView* List() const { return static_cast<BListView*>(Target()); }

	void AddName(const char* name) { List()->AddItem(new BStringItem(name)); }

	// One string per row, under the list's name, in row order.
	status_t ArchiveState(BMessage* state) const override
	{
		BListView* list = List();
		for (int32 i = 0; i < list->CountItems(); i++)
			state->AddString(BScrollView::Name(),
			                 static_cast<BStringItem*>(list->ItemAt(i))->Text());
		return B_OK;
	}

	status_t UnarchiveState(const BMessage* state, int32) override
	{
		MakeEmpty();
		const char* name;
		for (int32 i = 0; state->FindString(BScrollView::Name(), i, &name) == B_OK; i++)
			AddName(name);
		return B_OK;
	}

private:
	void MakeEmpty()
	{
		BListView* list = List();
		while (BListItem* item = list->RemoveItem(int32(0)))
			delete item;
	}
};

class NamesWindow : public LumoWindow
{
public:
	// The state is kept in `path`.
	explicit NamesWindow(const char* path)
	    : LumoWindow("Names", true, "ListSaveExample", 0), fPath(path)
	{
		LumoBox* root = new LumoBox();
		root->OpenHorizontalBox(NULL, 0, NULL);
		fEntry = root->AddTextControl("Name", "entry", "Enter adds the name.", kAddName);
		fAdd = root->AddButton("Add", "add", "Adds the name to the list.", kAddName);
		root->CloseBox();
		fNames = new NamesList("names");
		root->AddView(static_cast<BScrollView*>(fNames), NULL, "Everyone added so far.");
		SetRoot(root);
		Load();
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != kAddName) {
			LumoWindow::MessageReceived(message);
			return;
		}
		if (fEntry->Text()[0] == '\0')
			return;
		fNames->AddName(fEntry->Text());
		fEntry->SetText("");
	}

	// Saved on every way out, so nothing typed is lost.
	bool QuitRequested() override
	{
		Save();
		be_app->PostMessage(B_QUIT_REQUESTED);
		return true;
	}

	status_t Save()
	{
		BMessage state;
		RootBox()->ArchiveState(&state);
		// Written beside the old file and renamed over it: a crash leaves the
		// old list or the new one, never half of one.
		BSafeFile file(fPath.String());
		status_t status = file.InitCheck();
		if (status == B_OK)
			status = state.Flatten(&file);
		if (status == B_OK)
			status = file.Commit();
		if (status != B_OK)
			fprintf(stderr, "listsave: cannot save %s: %s\n", fPath.String(), strerror(status));
		return status;
	}

	NamesList* Names() const { return fNames; }
	BTextControl* Entry() const { return fEntry; }
	BButton* AddButton() const { return fAdd; }

private:
	void Load()
	{
		BFile file(fPath.String(), B_READ_ONLY);
		BMessage state;
		// No file yet, or not one of ours: start with an empty list.
		if (file.InitCheck() == B_OK && state.Unflatten(&file) == B_OK)
			RootBox()->UnarchiveState(&state, 0);
	}

	BString fPath;
	BTextControl* fEntry;
	BButton* fAdd;
	NamesList* fNames;
};

// The state file in the user's settings folder.
inline BString NamesPath()
{
	BPath path;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &path, true) != B_OK)
		return BString("names.state");
	path.Append("lumo-listsave.state");
	return BString(path.Path());
}
