#include "LumoPupMsgList.h"

#include <Debug.h>
#include <Directory.h>
#include <Entry.h>
#include <Errors.h>
#include <File.h>
#include <Menu.h>
#include <MenuItem.h>
#include <Messenger.h>
#include <PopUpMenu.h>
#include <SeparatorItem.h>
#include <Window.h>

#include <string.h>
#include <sys/stat.h>

#include <string>

#include "LumoBox.h"
#include "LumoIntrnLoc.h"
#include "LumoLocale.h"
#include "LumoPupFile.h"
#include "LumoTok.h"

namespace {

enum
{
	kSelectFile = '1sec',
	kAskNewFile = '1ane',
	kNewFileNamed = '1efe',
	kDeleteCurrent = '1dce',
	kAskRename = '1rce',
	kRenameTo = '1ere',
};

const char* const kTypedText = "logtext";
// Which file the rename requester was opened for: the selection may change
// while it is open.
const char* const kRenamedName = "entry_NAME";
// The command items follow the files and the separator.
const int32 kCommandItems = 3;

void shouldNotBeHere()
{
	if (_rtDebugFlag)
		debugger("Should not be here");
}

// The application may translate the library's reasons for refusing a name.
void refuseName(const char* text, const char* why)
{
	LumoTok::OkAlert(text, LumoLocale::LocalisedOfNative(why));
}

} // namespace

LumoPupMsgList::LumoPupMsgList(const char* label, BPath folder, uint32 command, LumoBox* slaveView)
    : BMenuField(BRect(0, 0, 200, 50), NULL, LumoLocale::LocalisedOfNative(label),
                 LumoPupFile::NewMenu(), B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE),
      fFolder(folder), fCommand(command), fSlaveView(slaveView), fCurrentItem(NULL)
{
	SetDivider(LumoPupFile::DividerFor(Label()));
	if (fFolder.Path() != NULL)
		create_directory(fFolder.Path(), 0700);
}

LumoPupMsgList::~LumoPupMsgList() {}

void LumoPupMsgList::AttachedToWindow()
{
	BMenuField::AttachedToWindow();
	syncFromFolder();
	selectItem(NULL);
}

void LumoPupMsgList::SlaveViewChanged(const char* name)
{
	writeState(name);
}

void LumoPupMsgList::syncFromFolder()
{
	const char* folder = fFolder.Path() != NULL ? fFolder.Path() : "";
	BDirectory directory(folder);
	if (directory.InitCheck() != B_OK) {
		LumoTok::OkAlert("can't build pup : can't open dir", folder);
		return;
	}

	BMenu* menu = Menu();
	menu->RemoveItems(0, menu->CountItems(), true);
	fCurrentItem = NULL;

	directory.Rewind();
	entry_ref ref;
	while (directory.GetNextRef(&ref) == B_OK)
		menu->AddItem(new BMenuItem(ref.name, new BMessage(kSelectFile)));
	LumoPupFile::AddCommandItems(menu, kAskNewFile, kDeleteCurrent, kAskRename);
	menu->SetTargetForItems(this);
}

void LumoPupMsgList::selectItem(BMenuItem* item)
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
		// 3. A file: load it whole.
		setCommandsEnabled(true);
		fCurrentItem->SetMarked(true);
		BMessage state;
		if (!readState(fCurrentItem->Label(), &state)) {
			selectItem(NULL);
		} else if (fSlaveView != NULL) {
			fSlaveView->UnarchiveState(&state, 0);
			fSlaveView->SetEnabled(true);
		}
	}

	// 4. Every call tells the window, a failed one from the fallback too.
	if (Window() != NULL)
		Window()->PostMessage(fCommand);
}

void LumoPupMsgList::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kSelectFile: {
		void* source = NULL;
		if (message->FindPointer("source", &source) != B_OK)
			break;
		// The menu may have been rebuilt since the item was chosen.
		BMenuItem* item = static_cast<BMenuItem*>(source);
		if (Menu()->IndexOf(item) >= 0)
			selectItem(item);
		break;
	}
	case kAskNewFile:
		LumoTok::AskString(BMessenger(this), BMessage(kNewFileNamed), NULL);
		remarkCurrent();
		break;
	case kNewFileNamed: {
		std::string name;
		if (!LumoPupFile::StringBytes(message, kTypedText, &name)) {
			shouldNotBeHere();
			break;
		}
		if (const char* why = LumoPupFile::WhyNotAFileName(name)) {
			refuseName("can't write settings", why);
			break;
		}
		// On a failed save the slave view keeps what the user has typed:
		// showing the file again would throw that away.
		if (writeState(name.c_str()) != B_OK)
			break;
		syncFromFolder();
		selectItem(fileItemLabelled(name.c_str()));
		break;
	}
	case kDeleteCurrent:
		if (fCurrentItem == NULL) {
			shouldNotBeHere();
			break;
		}
		deleteCurrent();
		break;
	case kAskRename: {
		if (fCurrentItem == NULL) {
			shouldNotBeHere();
			break;
		}
		BMessage rename(kRenameTo);
		rename.AddString(kRenamedName, fCurrentItem->Label());
		LumoTok::AskString(BMessenger(this), rename, fCurrentItem->Label());
		fCurrentItem->SetMarked(true);
		break;
	}
	case kRenameTo: {
		std::string name;
		if (!LumoPupFile::StringBytes(message, kTypedText, &name)) {
			shouldNotBeHere();
			break;
		}
		const char* oldName = message->FindString(kRenamedName);
		if (oldName == NULL && fCurrentItem != NULL)
			oldName = fCurrentItem->Label();
		if (oldName == NULL)
			break;
		if (const char* why = LumoPupFile::WhyNotAFileName(name)) {
			refuseName("couldn't rename menu item", why);
			break;
		}
		renameFile(oldName, name.c_str());
		break;
	}
	default:
		BMenuField::MessageReceived(message);
	}
}

status_t LumoPupMsgList::writeState(const char* name)
{
	if (name == NULL && fCurrentItem != NULL)
		name = fCurrentItem->Label();
	if (name == NULL)
		return B_BAD_VALUE;
	if (const char* why = LumoPupFile::WhyNotAFileName(name)) {
		refuseName("can't write settings", why);
		return B_BAD_VALUE;
	}
	BMessage state;
	if (fSlaveView != NULL)
		fSlaveView->ArchiveState(&state);
	std::string path = std::string(fFolder.Path() != NULL ? fFolder.Path() : "") + "/" + name;
	status_t status = LumoPupFile::Save(path.c_str(), &state);
	if (status == B_NOT_ALLOWED)
		refuseName("can't write settings", "the file is not a saved state");
	else if (status != B_OK)
		LumoTok::OkAlert("can't write settings", NULL);
	return status;
}

// Only regular files are read: a FIFO would block the window, a folder is
// no state.
bool LumoPupMsgList::readState(const char* name, BMessage* state) const
{
	if (name == NULL || fFolder.Path() == NULL || LumoPupFile::WhyNotAFileName(name) != NULL)
		return false;
	std::string path = std::string(fFolder.Path()) + "/" + name;
	BEntry entry(path.c_str(), true);
	struct stat st;
	if (entry.GetStat(&st) != B_OK || !S_ISREG(st.st_mode))
		return false;
	BFile file(path.c_str(), B_READ_ONLY);
	if (file.InitCheck() != B_OK)
		return false;
	// Anything but a flattened message is an empty state.
	if (state->Unflatten(&file) != B_OK)
		state->MakeEmpty();
	return true;
}

BMenuItem* LumoPupMsgList::fileItemLabelled(const char* label) const
{
	BMenu* menu = Menu();
	for (int32 i = 0; BMenuItem* item = menu->ItemAt(i); i++) {
		if (dynamic_cast<BSeparatorItem*>(item) != NULL)
			break;
		if (item->Label() != NULL && strcmp(item->Label(), label) == 0)
			return item;
	}
	return NULL;
}

BMenuItem* LumoPupMsgList::separator() const
{
	BMenu* menu = Menu();
	return dynamic_cast<BSeparatorItem*>(menu->ItemAt(menu->CountItems() - kCommandItems - 1));
}

// "Delete Current" and "Rename Current…", the last two items.
void LumoPupMsgList::setCommandsEnabled(bool enabled)
{
	if (separator() == NULL)
		return;
	BMenu* menu = Menu();
	int32 count = menu->CountItems();
	menu->ItemAt(count - 1)->SetEnabled(enabled);
	menu->ItemAt(count - 2)->SetEnabled(enabled);
}

// Choosing a command marked it in the radio-mode menu.
void LumoPupMsgList::remarkCurrent()
{
	if (fCurrentItem != NULL)
		fCurrentItem->SetMarked(true);
	else
		selectItem(NULL);
}

void LumoPupMsgList::deleteCurrent()
{
	const char* name = fCurrentItem->Label();
	std::string path = std::string(fFolder.Path() != NULL ? fFolder.Path() : "") + "/" +
	                   (name != NULL ? name : "");
	// A link is removed itself, never its target.
	BEntry entry;
	if (name == NULL || LumoPupFile::WhyNotAFileName(name) != NULL ||
	    entry.SetTo(path.c_str(), false) != B_OK) {
		LumoTok::OkAlert("can't remove file", "can't access its entry");
	} else {
		status_t status = entry.Remove();
		if (status != B_OK)
			LumoTok::OkAlert("can't remove file", strerror(status));
	}
	syncFromFolder();
	selectItem(Menu()->ItemAt(0));
}

void LumoPupMsgList::renameFile(const char* oldName, const char* newName)
{
	status_t status = B_BAD_VALUE;
	BEntry entry;
	if (LumoPupFile::WhyNotAFileName(oldName) == NULL) {
		std::string path =
		    std::string(fFolder.Path() != NULL ? fFolder.Path() : "") + "/" + oldName;
		status = entry.SetTo(path.c_str(), false);
	}
	// Within the folder (the name holds no "/"), never over another file.
	if (status == B_OK)
		status = entry.Rename(newName, false);
	if (status != B_OK)
		LumoTok::OkAlert("couldn't rename menu item", strerror(status));
	syncFromFolder();
	selectItem(fileItemLabelled(newName));
}
