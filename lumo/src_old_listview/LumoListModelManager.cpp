#include "LumoListModelManager.h"

#include <Button.h>
#include <Debug.h>
#include <ListView.h>
#include <Message.h>
#include <StringItem.h>

#include <string.h>

#include <vector>

namespace {

const char* const kSource = "src_old_listview/LumoListModelManager";

// Private commands, plain integers.
const uint32 kRequesterOk = 111;
const uint32 kOpenRequester = 1112;
const uint32 kAddEntry = 1113;
const uint32 kSelectionChanged = 1114;
const uint32 kDeleteEntry = 1115;

const uint32 kModelAdd = 'plm1';
const uint32 kModelAdded = 'plm2';
const uint32 kModelDelete = 'plm3';
const uint32 kModelDeleted = 'plm4';
const uint32 kModelRename = 'plm5';
const uint32 kModelGet = 'plm7';
const uint32 kModelSet = 'plm8';
const uint32 kModelReplaced = 'pkm3';
const uint32 kModelInitial = 'pkm4';

const int32 kRowsBlockSize = 1000;

void sendToModel(const BMessenger& model, BMessage* command)
{
	model.SendMessage(command, (BHandler*)NULL, B_INFINITE_TIMEOUT);
}

} // namespace

LumoListModelManager::LumoListModelManager(const char* name, LumoBox* slaveView,
                                           const char* keyName, BHandler* model)
    : LumoBox(), fModel(model, NULL), fModelMode(false), fSlaveView(slaveView), fKeyName(keyName),
      fListView(NULL), fSelectedIndex(-1), fAddButton(NULL), fDelButton(NULL)
{
	fModelMode = model != NULL && fModel.IsValid();
	SetName(name);
	SetProportion(1);

	OpenVerticalBox(NULL, 1, NULL);
	OpenHorizontalBox(NULL, 1, NULL);
	fListView = AddListView("lv", NULL);
	OpenVerticalBox(NULL, 0, NULL);
	fAddButton = AddButton("Add", NULL, NULL, kOpenRequester);
	fDelButton = AddButton("Del", NULL, NULL, kDeleteEntry);
	CloseBox();
	CloseBox();
	AddView(slaveView, NULL, NULL);
	CloseBox();

	fListView->SetSelectionMessage(new BMessage(kSelectionChanged));
	BMessage nothingSelected(kSelectionChanged);
	nothingSelected.AddInt32("index", -1);
	MessageReceived(&nothingSelected);
}

LumoListModelManager::~LumoListModelManager()
{
	if (fModelMode && fModel.Target(NULL) != NULL) {
		flushToModel();
		StopWatchingAll(fModel);
	}
	// Emptying the list must not post a selection change to a window that
	// is going away.
	fListView->SetSelectionMessage(NULL);
	deleteRows();
}

void LumoListModelManager::AttachedToWindow()
{
	LumoBox::AttachedToWindow();
	if (fListView->Target() != NULL)
		return;
	fListView->SetTarget(this, NULL);
	fAddButton->SetTarget(this, NULL);
	fDelButton->SetTarget(this, NULL);
	if (fModelMode)
		StartWatchingAll(fModel);
}

BStringItem* LumoListModelManager::instantiateItem(const char* name) const
{
	return new BStringItem(name, 0, true);
}

BStringItem* LumoListModelManager::rowAt(int32 index) const
{
	return dynamic_cast<BStringItem*>(fListView->ItemAt(index));
}

void LumoListModelManager::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kOpenRequester:
		openRequester();
		break;
	case kAddEntry:
		addEntry(message);
		break;
	case kSelectionChanged:
		showSelection(message);
		break;
	case kDeleteEntry:
		deleteSelected();
		break;
	case B_OBSERVER_NOTICE_CHANGE:
		noticeReceived(message);
		break;
	default:
		LumoBox::MessageReceived(message);
		break;
	}
}

void LumoListModelManager::flushDisplayedEntryToSlot(int32 index, BMessage* slot) const
{
	// 1. Nothing is displayed.
	if (index < 0)
		return;
	// 2. What the slave view shows, and the row it belongs to.
	BMessage state;
	fSlaveView->ArchiveState(&state);
	BStringItem* row = rowAt(index);
	if (row == NULL) {
		_debuggerAssert(kSource, 591, "must have a valid selection item!");
		return;
	}
	const char* key = NULL;
	if (state.FindString(fKeyName.String(), &key) != B_OK) {
		_debuggerAssert(kSource, 593,
		                "LumoListModelManager requires the slaveView to have a 'key' widget");
		return;
	}
	// An emptied key widget keeps the entry's name: a message field cannot
	// be named "", so the entry would be lost.
	BString name = key;
	if (name.IsEmpty()) {
		name = row->Text();
		state.ReplaceString(fKeyName.String(), name.String());
	}

	// 3. Store the state under the key; a changed key renames the entry.
	if (name == row->Text()) {
		if (slot->HasMessage(name.String()))
			slot->ReplaceMessage(name.String(), &state);
		else
			slot->AddMessage(name.String(), &state);
	} else {
		slot->RemoveName(row->Text());
		slot->RemoveName(name.String());
		slot->AddMessage(name.String(), &state);
	}
	row->SetText(name.String());
	fListView->InvalidateItem(index);
}

// A changed key renames the model's entry ('plm5', by index) before its
// value is set, so the model keeps one entry under the new name. A name that
// another row already shows will be refused by the model; the row then goes
// back to its old name and the value goes to the entry that was displayed,
// never to the other one.
void LumoListModelManager::flushToModel()
{
	BStringItem* row = rowAt(fSelectedIndex);
	if (fSelectedIndex < 0)
		return;
	BString oldName = row != NULL ? row->Text() : "";
	BMessage slot;
	flushDisplayedEntryToSlot(fSelectedIndex, &slot);
	const char* found;
	type_code type;
	int32 count;
	if (slot.GetInfo(B_MESSAGE_TYPE, 0, &found, &type, &count) != B_OK)
		return;
	BString name = found;
	BMessage state;
	slot.FindMessage(name.String(), &state);

	BMessage set(kModelSet);
	if (name != oldName) {
		BMessage rename(kModelRename);
		rename.AddInt32("entry_INDEX", fSelectedIndex);
		rename.AddString("entry_NAME", name.String());
		sendToModel(fModel, &rename);
		set.AddInt32("entry_INDEX", fSelectedIndex);
		for (int32 i = 0; BStringItem* other = rowAt(i); i++) {
			if (i != fSelectedIndex && name == other->Text()) {
				name = oldName;
				state.ReplaceString(fKeyName.String(), name.String());
				row->SetText(name.String());
				fListView->InvalidateItem(fSelectedIndex);
				break;
			}
		}
	}
	set.AddMessage("entry_VALUE", &state);
	set.AddString("entry_NAME", name.String());
	sendToModel(fModel, &set);
}

void LumoListModelManager::showSelection(BMessage* message)
{
	// 1. Keep what the entry shown so far holds.
	if (fModelMode) {
		flushToModel();
	} else if (fSelectedIndex >= 0) {
		BMessage entries(fEntries);
		flushDisplayedEntryToSlot(fSelectedIndex, &entries);
		fEntries = entries;
	}

	// 2. The new row; an index without one selects nothing.
	int32 index = -1;
	message->FindInt32("index", &index);
	BStringItem* row = rowAt(index);
	fSelectedIndex = row != NULL ? index : -1;
	fSlaveView->SetEnabled(row != NULL);
	fDelButton->SetEnabled(row != NULL);
	if (row == NULL)
		return;

	// 3. Its value, with the key widget showing the row's name.
	BMessage value;
	if (fModelMode) {
		BMessage get(kModelGet);
		get.AddString("entry_NAME", row->Text());
		if (fModel.SendMessage(&get, &value) != B_OK)
			value.MakeEmpty();
	} else if (fEntries.FindMessage(row->Text(), &value) != B_OK) {
		value.MakeEmpty();
	}
	value.AddString(fKeyName.String(), row->Text());
	fSlaveView->ResetValues();
	fSlaveView->UnarchiveState(&value, 0);
}

void LumoListModelManager::openRequester()
{
	// The copy is taken enabled, so that its widgets can be edited.
	bool wasEnabled = fSlaveView->IsEnabled();
	fSlaveView->SetEnabled(true);
	Requester* requester = new Requester(fSlaveView, BMessenger(this));
	fSlaveView->SetEnabled(wasEnabled);
	requester->Show();
}

void LumoListModelManager::addEntry(BMessage* message)
{
	BMessage data;
	if (message->FindMessage("data", &data) != B_OK)
		data.MakeEmpty();
	// The reload below shows no entry: what the displayed one holds is kept
	// first.
	if (!fModelMode && fSelectedIndex >= 0) {
		BMessage entries(fEntries);
		flushDisplayedEntryToSlot(fSelectedIndex, &entries);
		fEntries = entries;
	}

	BString name = data.GetString(fKeyName.String(), "");
	if (name.IsEmpty())
		name = "<unnamed>";
	while (fEntries.HasMessage(name.String()))
		name << "_dupe";
	data.RemoveName(fKeyName.String());
	data.AddString(fKeyName.String(), name.String());

	if (fModelMode) {
		BMessage add(kModelAdd);
		add.AddString("logtext", name.String());
		add.AddMessage("entry_VALUE", &data);
		sendToModel(fModel, &add);
		return;
	}
	fEntries.AddMessage(name.String(), &data);
	BMessage entries(fEntries);
	UnarchiveState(&entries, 0);
}

void LumoListModelManager::deleteSelected()
{
	BStringItem* row = rowAt(fSelectedIndex);
	if (row == NULL)
		return;
	if (fModelMode) {
		BMessage remove(kModelDelete);
		remove.AddString("entry_NAME", row->Text());
		sendToModel(fModel, &remove);
		return;
	}
	fEntries.RemoveName(row->Text());
	BMessage entries(fEntries);
	UnarchiveState(&entries, 0);
}

void LumoListModelManager::noticeReceived(BMessage* notice)
{
	if (!fModelMode)
		return;
	int32 code = notice->GetInt32(B_OBSERVE_WHAT_CHANGE, 0);
	switch (code) {
	case kModelAdded: {
		const char* name;
		if (notice->FindString("entry_NAME", &name) == B_OK)
			fListView->AddItem(instantiateItem(name));
		break;
	}
	case kModelDeleted:
	case kModelReplaced:
	case kModelInitial: {
		BMessage entries;
		if (notice->FindMessage("entry_VALUE", &entries) == B_OK)
			rebuildRows(&entries);
		break;
	}
	default:
		break;
	}
}

void LumoListModelManager::deleteRows()
{
	std::vector<BListItem*> rows;
	rows.reserve(fListView->CountItems());
	for (int32 i = 0; BListItem* row = fListView->ItemAt(i); i++)
		rows.push_back(row);
	fListView->MakeEmpty();
	for (BListItem* row : rows)
		delete row;
}

// One bulk insertion: a model may hold thousands of entries.
void LumoListModelManager::rebuildRows(const BMessage* entries)
{
	fListView->DeselectAll();
	deleteRows();
	BList rows(kRowsBlockSize);
	const char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; entries->GetInfo(B_MESSAGE_TYPE, i, &name, &type, &count) == B_OK; i++)
		rows.AddItem(instantiateItem(name));
	fListView->AddList(&rows);
	fSelectedIndex = -1;
}

status_t LumoListModelManager::ArchiveState(BMessage* into) const
{
	if (into == NULL)
		return B_OK;
	BMessage entries(fEntries);
	if (!fModelMode)
		flushDisplayedEntryToSlot(fSelectedIndex, &entries);
	into->AddMessage(Name(), &entries);
	return B_OK;
}

status_t LumoListModelManager::UnarchiveState(const BMessage* from, int32)
{
	// The model owns the entries in model mode; its notices set the rows.
	if (from == NULL || fModelMode)
		return B_OK;
	BMessage entries;
	const char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; from->GetInfo(B_MESSAGE_TYPE, i, &name, &type, &count) == B_OK; i++) {
		BMessage value;
		from->FindMessage(name, 0, &value);
		entries.AddMessage(name, &value);
	}
	rebuildRows(&entries);
	fEntries = entries;
	return B_OK;
}

// #pragma mark - Requester

LumoListModelManager::Requester::Requester(LumoBox* slaveView, BMessenger target)
    : LumoWindow("requester", true, NULL, 0), fTarget(target)
{
	BMessage archive;
	slaveView->Archive(&archive, true);
	LumoBox* root = new LumoBox(&archive);
	root->AddButton("Ok", NULL, "Add new element", kRequesterOk);
	SetRoot(root);
}

LumoListModelManager::Requester::~Requester() {}

void LumoListModelManager::Requester::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kRequesterOk: {
		BMessage state;
		RootBox()->ArchiveState(&state);
		BMessage add(kAddEntry);
		add.AddMessage("data", &state);
		fTarget.SendMessage(&add, (BHandler*)NULL, B_INFINITE_TIMEOUT);
		Quit();
		break;
	}
	// The editing commands reach the focused field through the window.
	case B_CUT:
	case B_COPY:
	case B_PASTE:
	case B_SELECT_ALL:
		LumoWindow::MessageReceived(message);
		break;
	default:
		break;
	}
}
