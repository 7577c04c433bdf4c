#pragma once

#include <List.h>

#include "LumoModel.h"

// An ordered list of named entries; each name is unique (compared bytewise)
// and each value is a message. After every list command the data message
// holds one message field per entry, in list order, so a save and a load keep
// both names and order.
//
// Commands (see also LumoModel):
//   'plm1' add: "logtext" the name, "entry_VALUE" the value (optional)
//   'plm3' delete: "entry_NAME"
//   'plm5' rename: "entry_INDEX", "entry_NAME" the new name
//   'plm7' get: "entry_NAME"; replies with a copy of the value (an empty
//          message when there is no such entry)
//   'plm8' set: "entry_VALUE", then "entry_INDEX" or else "entry_NAME" (an
//          unknown name is appended first)
// Notices: 'plm2' added, 'plm4' deleted, 'plm6' renamed, 'plm9' value set;
// "entry_VALUE" in them is the whole data, not one entry's value. Refused
// commands show an alert from the model's looper and change nothing.
class LumoListModel : public LumoModel
{
public:
	// An empty list model with this handler name, kept in no file.
	LumoListModel(const char* name);
	// A list model loaded from path in the folder where names; saved there on 'pkm2'.
	LumoListModel(const char* name, directory_which where, const char* path);
	virtual ~LumoListModel();

	virtual void MessageReceived(BMessage* message);

	// NULL outside the list. Owned by the model, valid until a command changes
	// that entry. From another thread, lock the model's looper first.
	const char* EntryNameAt(int32 index) const;
	// The value of the entry at index, or NULL.
	BMessage* EntryValueAt(int32 index) const;

	// Internal to the library, not for applications: empties the name and value lists.
	void freeLists();
	// The entry's index, or -1.
	int32 rankForName(const char* name) const;
	// Internal to the library, not for applications: rebuilds the data message from the lists.
	void syncModelData();

private:
	class NameIndex;

	void replaceEntries(const BMessage* message);
	void addEntry(BMessage* message);
	void deleteEntry(BMessage* message);
	void renameEntry(BMessage* message);
	void getEntry(BMessage* message);
	void setEntry(BMessage* message);

	int32 appendEntry(const char* name, BMessage* value);
	void sendListNotice(uint32 code, BMessage* notice);
	void addDataTo(BMessage* notice) const;

	BList fNames;
	BList fValues;
	NameIndex* fIndex;
	// The data message is exactly what syncModelData() would build, so a list
	// command may change it in place instead of building it again.
	bool fDataInStep;
};
