/*
 * Keeps an ordered list of named messages and applies the add, delete, rename, get, set and
 * replace commands that arrive through MessageReceived. An entry sits at the same position in two
 * parallel lists, names and values, with a hash index from name to position, and the inherited
 * data message mirrors the lists as fields. A changing command checks its input, updates lists and
 * index, then brings the data message along: edited in place while fDataInStep holds, otherwise
 * rebuilt from the lists. Add, delete, rename and set then send a notice if the model is watched.
 */
#include "LumoListModel.h"

#include <Debug.h>
#include <Message.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <unordered_map>

#include "LumoTok.h"

namespace {

// LumoListModelManager spells out several of these codes itself, so a changed value must be
// changed there too.
const uint32 kReplaceAll = 'pkm1';
const uint32 kAdd = 'plm1';
const uint32 kAdded = 'plm2';
const uint32 kDelete = 'plm3';
const uint32 kDeleted = 'plm4';
const uint32 kRename = 'plm5';
const uint32 kRenamed = 'plm6';
const uint32 kGet = 'plm7';
const uint32 kSet = 'plm8';
const uint32 kValueSet = 'plm9';

// The step by which the lists grow, not a limit on the number of entries.
const int32 kListBlockSize = 20;

// A command without the fields it reads can only come from a program error.
void reportMalformed()
{
	// Without the debug flag this returns silently, so callers must leave the command themselves.
	if (_rtDebugFlag)
		debugger("Should not be here");
}

// An 'plm2' notice names the new entry's value after the entry; an entry
// whose name is one of the notice's own fields would spoil that field, so
// such a value is left out (the whole data still carries it).
bool clashesWithNoticeField(const char* name)
{
	return strcmp(name, "entry_NAME") == 0 || strcmp(name, "entry_INDEX") == 0 ||
	       strcmp(name, "model_NAME") == 0;
}

} // namespace

// Lookups by name must not scan the list: a model may hold thousands of
// entries and every command finds one by name.
class LumoListModel::NameIndex
{
public:
	int32 Find(const char* name) const
	{
		auto found = fRanks.find(name);
		return found != fRanks.end() ? found->second : -1;
	}
	void Set(const char* name, int32 rank) { fRanks[name] = rank; }
	void Remove(const char* name) { fRanks.erase(name); }
	void Clear() { fRanks.clear(); }

private:
	// The keys are copies, so an entry's name string may be freed without harming the index.
	std::unordered_map<std::string, int32> fRanks;
};

LumoListModel::LumoListModel(const char* name)
    : LumoModel(name), fNames(kListBlockSize), fValues(kListBlockSize), fIndex(new NameIndex),
      fDataInStep(true)
{
}

LumoListModel::LumoListModel(const char* name, directory_which where, const char* path)
    : LumoModel(name, where, path), fNames(kListBlockSize), fValues(kListBlockSize),
      fIndex(new NameIndex), fDataInStep(true)
{
	// Loaded data takes the same path as a replace command, so lists and index are filled in one
	// place.
	BMessage replace(kReplaceAll);
	replace.AddMessage("entry_VALUE", &fModelData);
	MessageReceived(&replace);
}

LumoListModel::~LumoListModel()
{
	// Must run before the index is deleted, because it clears the index too.
	freeLists();
	delete fIndex;
}

const char* LumoListModel::EntryNameAt(int32 index) const
{
	return static_cast<const char*>(fNames.ItemAt(index));
}

BMessage* LumoListModel::EntryValueAt(int32 index) const
{
	return static_cast<BMessage*>(fValues.ItemAt(index));
}

void LumoListModel::freeLists()
{
	for (int32 i = 0; i < fNames.CountItems(); i++) {
		// Names come from strdup() and values from new, hence the two ways of releasing them.
		free(fNames.ItemAtFast(i));
		delete static_cast<BMessage*>(fValues.ItemAtFast(i));
	}
	fNames.MakeEmpty();
	fValues.MakeEmpty();
	fIndex->Clear();
}

int32 LumoListModel::rankForName(const char* name) const
{
	return name != NULL ? fIndex->Find(name) : -1;
}

void LumoListModel::syncModelData()
{
	fModelData.MakeEmpty();
	for (int32 i = 0; i < fNames.CountItems(); i++)
		fModelData.AddMessage(EntryNameAt(i), EntryValueAt(i));
	fDataInStep = true;
}

// Takes ownership of `value` but copies `name`. The caller must have ruled out a duplicate: a
// second entry of that name would take over its index slot.
int32 LumoListModel::appendEntry(const char* name, BMessage* value)
{
	// The count before the insertion is the new position: with three entries, the fourth gets
	// index 3.
	int32 index = fNames.CountItems();
	fNames.AddItem(strdup(name));
	fValues.AddItem(value);
	fIndex->Set(name, index);
	return index;
}

void LumoListModel::addDataTo(BMessage* notice) const
{
	BMessage all;
	Archive(&all, true);
	notice->AddMessage("entry_VALUE", &all);
}

void LumoListModel::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kReplaceAll:
		replaceEntries(message);
		break;
	case kAdd:
		addEntry(message);
		break;
	case kDelete:
		deleteEntry(message);
		break;
	case kRename:
		renameEntry(message);
		break;
	case kGet:
		getEntry(message);
		break;
	case kSet:
		setEntry(message);
		break;
	default:
		LumoModel::MessageReceived(message);
		break;
	}
}

void LumoListModel::replaceEntries(const BMessage* message)
{
	BMessage data;
	if (message->FindMessage("entry_VALUE", &data) != B_OK) {
		// Keeps the entries: emptying them here would lose the whole list.
		reportMalformed();
		return;
	}
	freeLists();
	const char* name;
	type_code type;
	int32 count;
	bool onlySingleMessages = true;
	for (int32 i = 0; data.GetInfo(B_MESSAGE_TYPE, i, &name, &type, &count) == B_OK; i++) {
		BMessage* value = new BMessage;
		data.FindMessage(name, 0, value);
		appendEntry(name, value);
		// A field holding several messages yields one entry with the first of them, so the data
		// then differs from what the lists would produce.
		onlySingleMessages = onlySingleMessages && count == 1;
	}
	// Fields of other types also break the match: two message fields and one integer give 3 names
	// against 2 entries, so the next list command that changes something rebuilds the data.
	fDataInStep = onlySingleMessages && data.CountNames(B_ANY_TYPE) == fNames.CountItems();
	LumoModel::MessageReceived(const_cast<BMessage*>(message));
}

void LumoListModel::addEntry(BMessage* message)
{
	const char* name;
	if (message->FindString("logtext", &name) != B_OK) {
		reportMalformed();
		return;
	}
	if (rankForName(name) >= 0) {
		LumoTok::OkAlert("Can't add new entry (already in use) named", name);
		return;
	}
	BMessage* value = new BMessage;
	if (message->FindMessage("entry_VALUE", value) != B_OK)
		value->MakeEmpty();
	int32 index = appendEntry(name, value);
	if (fDataInStep)
		fModelData.AddMessage(name, value);
	else
		syncModelData();

	// Building a notice archives the whole data, so it is skipped when nobody watches.
	if (!IsWatched())
		return;
	BMessage notice(kAdded);
	addDataTo(&notice);
	if (!clashesWithNoticeField(name))
		notice.AddMessage(name, value);
	notice.AddString("entry_NAME", name);
	notice.AddInt32("entry_INDEX", index);
	SendNotices(kAdded, &notice);
}

void LumoListModel::deleteEntry(BMessage* message)
{
	const char* found;
	if (message->FindString("entry_NAME", &found) != B_OK) {
		reportMalformed();
		return;
	}
	std::string name = found;
	int32 index = rankForName(name.c_str());
	if (index < 0) {
		LumoTok::OkAlert("LumoListModel cannot delete an entry, name not found", name.c_str());
		return;
	}
	free(fNames.RemoveItem(index));
	delete static_cast<BMessage*>(fValues.RemoveItem(index));
	fIndex->Remove(name.c_str());
	// Entries behind the gap moved up by one: deleting B from A, B, C leaves C at 1, while the
	// index still says 2.
	for (int32 i = index; i < fNames.CountItems(); i++)
		fIndex->Set(EntryNameAt(i), i);
	if (fDataInStep)
		fModelData.RemoveName(name.c_str());
	else
		syncModelData();

	if (!IsWatched())
		return;
	BMessage notice(kDeleted);
	addDataTo(&notice);
	notice.AddString("entry_NAME", name.c_str());
	notice.AddInt32("entry_INDEX", index);
	SendNotices(kDeleted, &notice);
}

void LumoListModel::renameEntry(BMessage* message)
{
	int32 index;
	const char* name;
	// The last test also refuses an index outside the list, negative ones included.
	if (message->FindInt32("entry_INDEX", &index) != B_OK ||
	    message->FindString("entry_NAME", &name) != B_OK || EntryNameAt(index) == NULL) {
		reportMalformed();
		return;
	}
	// A refused rename changes nothing and tells nobody: a notice would
	// announce a rename that did not take place.
	if (rankForName(name) >= 0) {
		LumoTok::OkAlert("Can't rename item", "an entry with this name already exists");
		return;
	}
	// The old string is kept until the data field has been renamed, since that step still reads
	// it.
	char* oldName = static_cast<char*>(fNames.ItemAt(index));
	fNames.ReplaceItem(index, strdup(name));
	fIndex->Remove(oldName);
	fIndex->Set(name, index);
	// An entry named "" has no field in the data message, so its position
	// there has to be found by building the data again.
	if (fDataInStep && oldName[0] != '\0' && name[0] != '\0')
		fModelData.Rename(oldName, name);
	else
		syncModelData();
	free(oldName);

	if (!IsWatched())
		return;
	BMessage notice(kRenamed);
	notice.AddInt32("entry_INDEX", index);
	notice.AddString("entry_NAME", name);
	SendNotices(kRenamed, &notice);
}

void LumoListModel::getEntry(BMessage* message)
{
	const char* name = NULL;
	message->FindString("entry_NAME", &name);
	// A missing or unknown name gives rank -1, for which the list returns NULL, so the reply stays
	// empty.
	BMessage* value = EntryValueAt(rankForName(name));
	BMessage reply;
	if (value != NULL)
		reply = *value;
	// Always answered: the sender waits without a time limit.
	message->SendReply(&reply, (BHandler*)NULL, B_INFINITE_TIMEOUT);
}

void LumoListModel::setEntry(BMessage* message)
{
	int32 index = -1;
	// An index takes precedence over a name. It is checked before the value is allocated, so the
	// early return leaks nothing.
	if (message->HasInt32("entry_INDEX")) {
		message->FindInt32("entry_INDEX", &index);
		if (EntryNameAt(index) == NULL) {
			reportMalformed();
			return;
		}
	}
	BMessage* value = new BMessage;
	if (message->FindMessage("entry_VALUE", value) != B_OK)
		value->MakeEmpty();

	bool appended = false;
	if (index < 0) {
		const char* name = "";
		message->FindString("entry_NAME", &name);
		index = rankForName(name);
		if (index < 0) {
			// The empty message is a placeholder: the replacement below deletes it, so new and
			// existing entries share the same steps.
			index = appendEntry(name, new BMessage);
			appended = true;
		}
	}
	delete static_cast<BMessage*>(fValues.ItemAt(index));
	fValues.ReplaceItem(index, value);
	// Read back from the list, because a command that gave an index need not carry the name.
	const char* name = EntryNameAt(index);
	if (!fDataInStep)
		syncModelData();
	else if (appended)
		fModelData.AddMessage(name, value);
	else if (name[0] != '\0')
		fModelData.ReplaceMessage(name, value);

	if (!IsWatched())
		return;
	BMessage notice(kValueSet);
	notice.AddInt32("entry_INDEX", index);
	notice.AddString("entry_NAME", name);
	addDataTo(&notice);
	SendNotices(kValueSet, &notice);
}
