#include "LumoListModelPup.h"

#include <AppDefs.h>
#include <Debug.h>
#include <Handler.h>
#include <Menu.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <SeparatorItem.h>
#include <Window.h>

#include <string.h>

#include <string>

#include "LumoBox.h"
#include "LumoIntrnLoc.h"
#include "LumoLocale.h"
#include "LumoPupFile.h"
#include "LumoTok.h"

namespace {

enum
{
	kEntryChosen = 'lmH0',
	kNewEntry = 'lmH1',
	kDeleteCurrent = 'lmH2',
	kRenameCurrent = 'lmH3',
	// The rename requester's answer, before it becomes 'plm5'.
	kRenameTyped = 'lmH4',
};

enum
{
	kAddCommand = 'plm1',
	kDeleteCommand = 'plm3',
	kRenameCommand = 'plm5',
	kSetCommand = 'plm8',
	kAddedNotice = 'plm2',
	kRenamedNotice = 'plm6',
	kValueSetNotice = 'plm9',
};

const char* const kValueField = "entry_VALUE";
const char* const kNameField = "entry_NAME";
const char* const kIndexField = "entry_INDEX";
const char* const kTypedText = "logtext";
const char* const kWhatSuffix = "_what";
const int32 kCommandItems = 3;

void shouldNotBeHere()
{
	if (_rtDebugFlag)
		debugger("Should not be here");
}

// Every data item of cached has a twin in present: same name, type, index,
// size and bytes. What only present has does not count.
bool containsAllOf(const BMessage& present, const BMessage& cached)
{
	char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; cached.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		for (int32 j = 0; j < count; j++) {
			const void* cachedData;
			ssize_t cachedSize;
			const void* presentData;
			ssize_t presentSize;
			if (cached.FindData(name, type, j, &cachedData, &cachedSize) != B_OK)
				return false;
			if (present.FindData(name, type, j, &presentData, &presentSize) != B_OK ||
			    presentSize != cachedSize || memcmp(presentData, cachedData, cachedSize) != 0)
				return false;
		}
	}
	return true;
}

} // namespace

LumoListModelPup::LumoListModelPup(const char* label, BMessenger model, LumoBox* slaveView,
                                   uint32 command)
    : BMenuField(BRect(0, 0, 200, 50), NULL, LumoLocale::LocalisedOfNative(label),
                 LumoPupFile::NewMenu(), B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE),
      fModel(model), fCommand(command), fSlaveView(slaveView), fCurrentItem(NULL)
{
	SetDivider(LumoPupFile::DividerFor(Label()));
}

LumoListModelPup::~LumoListModelPup()
{
	StopWatchingAll(fModel);
}

// The model answers a new watcher with its whole data, which fills the menu.
void LumoListModelPup::AttachedToWindow()
{
	BMenuField::AttachedToWindow();
	if (Menu()->CountItems() == 0)
		StartWatchingAll(fModel);
}

void LumoListModelPup::LPSlaveViewChanged()
{
	if (fSlaveView == NULL || fCurrentItem == NULL)
		return;
	BMessage command(kSetCommand);
	command.AddInt32(kIndexField, Menu()->IndexOf(fCurrentItem));
	BMessage state;
	fSlaveView->ArchiveState(&state);
	command.AddMessage(kValueField, &state);
	fModel.SendMessage(&command, static_cast<BHandler*>(NULL), B_INFINITE_TIMEOUT);
}

void LumoListModelPup::rebuildFromModel()
{
	BMenu* menu = Menu();
	menu->RemoveItems(0, menu->CountItems(), true);
	fCurrentItem = NULL;

	char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; fCache.GetInfo(B_MESSAGE_TYPE, i, &name, &type, &count) == B_OK; i++)
		menu->AddItem(new BMenuItem(name, new BMessage(kEntryChosen)));
	LumoPupFile::AddCommandItems(menu, kNewEntry, kDeleteCurrent, kRenameCurrent);
	menu->SetTargetForItems(this);
}

void LumoListModelPup::selectItem(BMenuItem* item)
{
	// 1. The new current item; the separator stands for none.
	if (fCurrentItem != NULL)
		fCurrentItem->SetMarked(false);
	fCurrentItem = dynamic_cast<BSeparatorItem*>(item) != NULL ? NULL : item;

	if (fCurrentItem == NULL) {
		// 2. Nothing shown. The pop-up may sit inside its slave view.
		if (BMenuItem* line = separator())
			line->SetMarked(true);
		setCommandsEnabled(false);
		if (fSlaveView != NULL) {
			fSlaveView->SetEnabled(false);
			SetEnabled(true);
		}
	} else {
		// 3. An entry: its cached value, less the pop-up's own fields.
		setCommandsEnabled(true);
		fCurrentItem->SetMarked(true);
		if (fSlaveView != NULL) {
			BMessage value;
			fCache.FindMessage(fCurrentItem->Label(), &value);
			if (Name() != NULL) {
				value.RemoveName(Name());
				value.RemoveName((std::string(Name()) + kWhatSuffix).c_str());
			}
			fSlaveView->UnarchiveState(&value, 0);
			fSlaveView->SetEnabled(true);
		}
	}

	// 4.
	if (Window() != NULL && fCommand != 0)
		Window()->PostMessage(fCommand);
}

void LumoListModelPup::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case B_OBSERVER_NOTICE_CHANGE:
		noticeReceived(message);
		break;
	case kEntryChosen:
		entryChosen(message);
		break;
	case kNewEntry:
		askNewEntry();
		break;
	case kDeleteCurrent:
		deleteCurrent();
		break;
	case kRenameCurrent:
		askRename();
		break;
	case kRenameTyped:
		renameTyped(message);
		break;
	default:
		BMenuField::MessageReceived(message);
	}
}

void LumoListModelPup::noticeReceived(BMessage* notice)
{
	// 1. Rebuilding drops the items: remember where the current one was.
	int32 noted = fCurrentItem != NULL ? Menu()->IndexOf(fCurrentItem) : -1;
	int32 code = notice->GetInt32(B_OBSERVE_WHAT_CHANGE, 0);

	// 2. A rename carries no data: the name changes in the cache here, so
	// the menu shows it at once. A name already in the cache was refused.
	if (notice->HasMessage(kValueField)) {
		if (notice->FindMessage(kValueField, &fCache) != B_OK)
			fCache.MakeEmpty();
	} else if (code == kRenamedNotice) {
		const char* newName = notice->GetString(kNameField, NULL);
		BMenuItem* renamed = entryItemAt(notice->GetInt32(kIndexField, -1));
		if (newName != NULL && renamed != NULL && cachedIndexOf(newName) < 0)
			fCache.Rename(renamed->Label(), newName);
	}

	// 3.
	rebuildFromModel();

	// 4.
	switch (code) {
	case kAddedNotice:
	case kRenamedNotice:
		selectItem(entryItemAt(notice->GetInt32(kIndexField, -1)));
		break;
	case kValueSetNotice:
		selectItem(entryItemAt(noted));
		break;
	default:
		selectItem(NULL);
	}
}

void LumoListModelPup::entryChosen(BMessage* message)
{
	void* source = NULL;
	if (message->FindPointer("source", &source) != B_OK)
		return;
	// The menu may have been rebuilt since the item was chosen.
	BMenuItem* chosen = static_cast<BMenuItem*>(source);
	int32 index = Menu()->IndexOf(chosen);
	if (index < 0 || index >= entryCount())
		return;

	// 1. The entry left keeps what the user changed in the slave view.
	if (fSlaveView != NULL && fCurrentItem != NULL && slaveViewDiffersFromCache())
		LPSlaveViewChanged();
	// 2.
	selectItem(chosen);
}

void LumoListModelPup::askNewEntry()
{
	// 1. An add command once the requester has put the name in "logtext".
	BMessage add(kAddCommand);
	BMessage state;
	if (fSlaveView != NULL)
		fSlaveView->ArchiveState(&state);
	add.AddMessage(kValueField, &state);
	// 2.
	LumoTok::AskString(fModel, add, NULL);
	// 3. The new entry is selected when the model's notice comes.
	remarkCurrent();
}

void LumoListModelPup::deleteCurrent()
{
	if (fCurrentItem == NULL) {
		shouldNotBeHere();
		return;
	}
	// The question keeps the window waiting: notices may rebuild the menu
	// meanwhile, so the name is kept, not the item.
	std::string name(fCurrentItem->Label());
	remarkCurrent();
	if (!LumoTok::ConfirmAlert(LumoIntrnLoc::LocalisedOfNative("Remove entry?")))
		return;
	BMessage command(kDeleteCommand);
	command.AddString(kNameField, name.c_str());
	fModel.SendMessage(&command, static_cast<BHandler*>(NULL), B_INFINITE_TIMEOUT);
}

void LumoListModelPup::askRename()
{
	if (fCurrentItem == NULL) {
		shouldNotBeHere();
		return;
	}
	// The answer names the entry it was asked for: the selection may change
	// while the requester is open.
	BMessage typed(kRenameTyped);
	typed.AddString(kNameField, fCurrentItem->Label());
	LumoTok::AskString(BMessenger(this), typed, fCurrentItem->Label());
	remarkCurrent();
}

void LumoListModelPup::renameTyped(BMessage* message)
{
	const char* oldName = message->GetString(kNameField, NULL);
	const char* newName = message->GetString(kTypedText, NULL);
	if (oldName == NULL || newName == NULL) {
		shouldNotBeHere();
		return;
	}
	// An entry deleted meanwhile has nothing left to rename.
	int32 index = cachedIndexOf(oldName);
	if (index < 0)
		return;
	BMessage command(kRenameCommand);
	command.AddInt32(kIndexField, index);
	command.AddString(kNameField, newName);
	fModel.SendMessage(&command, static_cast<BHandler*>(NULL), B_INFINITE_TIMEOUT);
}

bool LumoListModelPup::slaveViewDiffersFromCache() const
{
	BMessage present;
	fSlaveView->ArchiveState(&present);
	BMessage cached;
	fCache.FindMessage(fCurrentItem->Label(), &cached);
	return !containsAllOf(present, cached);
}

int32 LumoListModelPup::entryCount() const
{
	return fCache.CountNames(B_MESSAGE_TYPE);
}

int32 LumoListModelPup::cachedIndexOf(const char* name) const
{
	char* field;
	type_code type;
	int32 count;
	for (int32 i = 0; fCache.GetInfo(B_MESSAGE_TYPE, i, &field, &type, &count) == B_OK; i++) {
		if (strcmp(field, name) == 0)
			return i;
	}
	return -1;
}

// Entries only: an index past them is no entry, whatever item sits there.
BMenuItem* LumoListModelPup::entryItemAt(int32 index) const
{
	if (index < 0 || index >= entryCount())
		return NULL;
	return Menu()->ItemAt(index);
}

BMenuItem* LumoListModelPup::separator() const
{
	BMenu* menu = Menu();
	return dynamic_cast<BSeparatorItem*>(menu->ItemAt(menu->CountItems() - kCommandItems - 1));
}

// "Delete Current" and "Rename Current…", the last two items.
void LumoListModelPup::setCommandsEnabled(bool enabled)
{
	if (separator() == NULL)
		return;
	BMenu* menu = Menu();
	int32 count = menu->CountItems();
	menu->ItemAt(count - 1)->SetEnabled(enabled);
	menu->ItemAt(count - 2)->SetEnabled(enabled);
}

// Choosing a command marked it in the radio-mode menu.
void LumoListModelPup::remarkCurrent()
{
	if (fCurrentItem != NULL)
		fCurrentItem->SetMarked(true);
	else
		selectItem(NULL);
}
