/*
 * Keeps one message as observable data, read from a file once at construction and afterwards
 * changed and saved only by messages the handler receives. A replace command swaps the whole
 * message and then notifies the watchers; saving is a separate command, so replaced data stays in
 * memory until that arrives. Both notices and saves take their data through the virtual Archive(),
 * so an override changes what watchers see and what reaches the disk.
 */
#include "LumoModel.h"

#include <AppDefs.h>
#include <Debug.h>
#include <Errors.h>
#include <File.h>
#include <Messenger.h>
#include <SafeFile.h>

#include <string.h>

#include <string>

#include "LumoTok.h"

namespace {

const uint32 kReplaceData = 'pkm1';
const uint32 kSave = 'pkm2';
const uint32 kReplacedNotice = 'pkm3';
const uint32 kInitialNotice = 'pkm4';

// True when the file at `path` holds something that is not a flattened
// message: a save must not replace a file of another format.
bool holdsForeignData(const char* path)
{
	// A file that can't be opened counts as not foreign, so a first save may create it.
	BFile file(path, B_READ_ONLY);
	if (file.InitCheck() != B_OK)
		return false;
	off_t size = 0;
	if (file.GetSize(&size) != B_OK || size == 0)
		return false;
	BMessage probe;
	return probe.Unflatten(&file) != B_OK;
}

} // namespace

LumoModel::LumoModel(const char* name) : BHandler(name) {}

LumoModel::LumoModel(const char* name, directory_which where, const char* path) : BHandler(name)
{
	BPath folder;
	if (find_directory(where, &folder, false, NULL) != B_OK)
		return;
	fFilePath = folder;
	if (path == NULL || fFilePath.Append(path, false) != B_OK) {
		fFilePath.Unset();
		return;
	}
	// The path is already set here and stays set when the file is missing, so a later save has
	// somewhere to write.
	BFile file(fFilePath.Path(), B_READ_ONLY);
	if (file.InitCheck() != B_OK)
		return;
	// A damaged file leaves the message empty.
	if (fModelData.Unflatten(&file) != B_OK)
		fModelData.MakeEmpty();
}

LumoModel::~LumoModel() {}

status_t LumoModel::Archive(BMessage* into, bool) const
{
	if (into == NULL)
		return B_BAD_VALUE;
	*into = fModelData;
	return B_OK;
}

void LumoModel::SendNotices(uint32 what, const BMessage* message)
{
	// The caller's message is const, so the name goes into a copy.
	if (message != NULL && Name() != NULL) {
		BMessage named(*message);
		named.AddString("model_NAME", Name());
		BHandler::SendNotices(what, &named);
		return;
	}
	BHandler::SendNotices(what, message);
}

void LumoModel::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kReplaceData: {
		BMessage data;
		// Without the field the old data stays and no notice goes out.
		if (message->FindMessage("entry_VALUE", &data) != B_OK) {
			if (_rtDebugFlag)
				debugger("Should not be here");
			return;
		}
		fModelData = data;
		if (IsWatched()) {
			BMessage notice(kReplacedNotice);
			BMessage all;
			Archive(&all, true);
			notice.AddMessage("entry_VALUE", &all);
			SendNotices(kReplacedNotice, &notice);
		}
		return;
	}
	case kSave:
		saveToFile();
		return;
	case B_OBSERVER_START_WATCHING:
	case B_OBSERVER_START_WATCHING_ALT:
		// Breaks instead of returning: the base class must still register the watcher. Sending
		// first, within the same dispatch, keeps a replace notice from overtaking the initial one.
		sendInitialNotice(message);
		break;
	}
	BHandler::MessageReceived(message);
}

void LumoModel::sendInitialNotice(const BMessage* request)
{
	BMessenger watcher;
	if (request->FindMessenger(B_OBSERVE_TARGET, &watcher) != B_OK)
		return;
	// Built by hand because SendNotices() would reach every watcher, not just the new one.
	BMessage notice(B_OBSERVER_NOTICE_CHANGE);
	BMessage all;
	Archive(&all, true);
	notice.AddMessage("entry_VALUE", &all);
	notice.AddInt32(B_OBSERVE_WHAT_CHANGE, int32(kInitialNotice));
	if (Name() != NULL)
		notice.AddString("model_NAME", Name());
	watcher.SendMessage(&notice, (BHandler*)NULL, B_INFINITE_TIMEOUT);
}

// The old file stays whole until the new one is complete on disk; a save
// that fails is shown to the user, who would otherwise believe it done.
void LumoModel::saveToFile()
{
	// An unset path fails here, and the alert then shows "<>" as the file.
	status_t status = fFilePath.InitCheck();
	const char* path = status == B_OK ? fFilePath.Path() : "";
	// Data that failed to unflatten at construction is refused here too, with B_BAD_TYPE, and
	// stays on disk.
	if (status == B_OK && holdsForeignData(path))
		status = B_BAD_TYPE;
	if (status == B_OK) {
		BMessage all;
		Archive(&all, true);
		status = save_message_safely(path, all);
	}
	if (status == B_OK)
		return;
	std::string text = std::string("LumoModel couldn't save itself to file <") + path + ">";
	LumoTok::OkAlert(text.c_str(), strerror(status));
}
