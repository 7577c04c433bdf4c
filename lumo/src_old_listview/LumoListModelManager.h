#pragma once

#include <Messenger.h>
#include <String.h>

#include "LumoBox.h"
#include "LumoWindow.h"

class BButton;
class BListView;
class BStringItem;

// A box for editing a list of named entries: the entry names in a list with
// "Add" and "Del" beside it, and below them the application's slave view,
// which shows the selected entry's value (its widget state). One string
// widget of the slave view, the key widget, holds the entry's name.
//
// Given a list model that already belongs to a looper, the manager works in
// model mode: it sends the model commands and follows its notices. Otherwise
// it keeps the entries itself and saves them with the window's widget state.
// The model must not share the manager's window looper: a selection change
// waits for the model's answer.
class LumoListModelManager : public LumoBox
{
public:
	// The slave view becomes part of the manager's tree.
	LumoListModelManager(const char* name, LumoBox* slaveView, const char* keyName,
	                     BHandler* model);
	// Flushes the displayed entry to the model, if the model is still there.
	virtual ~LumoListModelManager();

	virtual void MessageReceived(BMessage* message);
	virtual void AttachedToWindow();
	// One message field named after the manager: its entries, with the
	// displayed entry flushed into them. Empty in model mode, where the
	// model keeps the entries.
	virtual status_t ArchiveState(BMessage* into) const;
	// Local mode: the rows become the message fields of `from`.
	virtual status_t UnarchiveState(const BMessage* from, int32 index);

	// A new row for an entry name; subclasses may return their own row class.
	virtual BStringItem* instantiateItem(const char* name) const;

	// Writes what the slave view shows into `slot` (name -> value) as the
	// entry of row `index`, renaming it when the key widget was changed.
	void flushDisplayedEntryToSlot(int32 index, BMessage* slot) const;

	// The window that asks for a new entry: a copy of the slave view with an
	// "Ok" button, reporting its state to the manager.
	class Requester : public LumoWindow
	{
	public:
		// A requester window made from a copy of slaveView that reports to target.
		Requester(LumoBox* slaveView, BMessenger target);
		virtual ~Requester();
		virtual void MessageReceived(BMessage* message);

	private:
		BMessenger fTarget;
	};

private:
	BStringItem* rowAt(int32 index) const;
	void flushToModel();
	void showSelection(BMessage* message);
	void openRequester();
	void addEntry(BMessage* message);
	void deleteSelected();
	void noticeReceived(BMessage* notice);
	void rebuildRows(const BMessage* entries);
	void deleteRows();

	BMessenger fModel;
	bool fModelMode;
	BMessage fEntries;
	LumoBox* fSlaveView;
	BString fKeyName;
	BListView* fListView;
	int32 fSelectedIndex;
	BButton* fAddButton;
	BButton* fDelButton;
};
