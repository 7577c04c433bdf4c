#include <Clipboard.h>

#include <Application.h>

#include "display/Display.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace BPrivate {

// One per clipboard name, shared by every BClipboard object of the name.
struct ClipboardStore
{
	std::mutex lock;
	bool system = false;
	BMessage data;
	uint32 count = 0;
	BMessenger source;
	std::vector<BMessenger> watchers;
	// Moves with every change of the data, so that a look at the display
	// that raced with a commit is recognised as stale.
	uint32 generation = 0;
	// The system clipboard: the display's text as last given to it or taken
	// from it. A difference means another program put something there.
	bool displayHasText = false;
	std::string displayText;
};

} // namespace BPrivate

using BPrivate::ClipboardStore;

namespace {

const char kSystemName[] = "system";
const char kTextType[] = "text/plain";

ClipboardStore* StoreFor(const char* name)
{
	// Never destroyed: be_clipboard, and threads still running at exit, use
	// the stores until the process ends.
	static std::mutex* sLock = new std::mutex;
	static std::map<std::string, std::unique_ptr<ClipboardStore>>* sStores =
	    new std::map<std::string, std::unique_ptr<ClipboardStore>>;
	std::lock_guard<std::mutex> lock(*sLock);
	std::unique_ptr<ClipboardStore>& store = (*sStores)[name];
	if (!store) {
		store.reset(new ClipboardStore);
		store->system = strcmp(name, kSystemName) == 0;
	}
	return store.get();
}

// The watchers still there; called with the store's lock held.
std::vector<BMessenger> LiveWatchers(ClipboardStore* store)
{
	std::vector<BMessenger>& watchers = store->watchers;
	for (size_t i = 0; i < watchers.size();) {
		if (watchers[i].IsValid())
			i++;
		else
			watchers.erase(watchers.begin() + i);
	}
	return watchers;
}

// Called without any store lock. The committing thread may hold a
// BClipboard's lock that a watcher's thread waits for, so a notice never
// waits for room in the watcher's queue.
void Notify(const std::vector<BMessenger>& watchers)
{
	for (const BMessenger& watcher : watchers) {
		BMessage changed(B_CLIPBOARD_CHANGED);
		watcher.SendMessage(&changed, (BHandler*)NULL, 0);
	}
}

// Takes in what another program put on the display's clipboard since we
// last looked: its text, as a commit of "text/plain".
void RefreshFromDisplay(ClipboardStore* store)
{
	uint32 generation;
	{
		std::lock_guard<std::mutex> lock(store->lock);
		generation = store->generation;
	}
	// Asking may wait for the program that owns the clipboard; not with
	// the store locked.
	std::string text;
	const bool hasText = BPrivate::GetDisplay()->ClipboardText(&text);
	std::vector<BMessenger> watchers;
	{
		std::lock_guard<std::mutex> lock(store->lock);
		if (store->generation != generation)
			return;
		if (hasText == store->displayHasText && (!hasText || text == store->displayText))
			return;
		store->displayHasText = hasText;
		store->displayText = text;
		store->data.MakeEmpty();
		if (hasText)
			store->data.AddData(kTextType, B_MIME_TYPE, text.data(), ssize_t(text.size()));
		store->source = BMessenger();
		store->count++;
		store->generation++;
		watchers = LiveWatchers(store);
	}
	Notify(watchers);
}

} // namespace

BClipboard* be_clipboard = new BClipboard(kSystemName);

BClipboard::BClipboard(const char* name, bool)
    : fName(strdup(name != NULL ? name : kSystemName)), fStore(StoreFor(fName)), fLock("clipboard"),
      fData(new BMessage), fDataSource(), fCount(0)
{
}

BClipboard::~BClipboard()
{
	delete fData;
	free(fName);
}

const char* BClipboard::Name() const
{
	return fName;
}

uint32 BClipboard::LocalCount() const
{
	return fCount;
}

uint32 BClipboard::SystemCount() const
{
	if (fStore->system)
		RefreshFromDisplay(fStore);
	std::lock_guard<std::mutex> lock(fStore->lock);
	return fStore->count;
}

status_t BClipboard::StartWatching(BMessenger target)
{
	if (!target.IsValid())
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> lock(fStore->lock);
	for (const BMessenger& watcher : fStore->watchers) {
		if (watcher == target)
			return B_OK;
	}
	fStore->watchers.push_back(target);
	return B_OK;
}

status_t BClipboard::StopWatching(BMessenger target)
{
	std::lock_guard<std::mutex> lock(fStore->lock);
	for (auto watcher = fStore->watchers.begin(); watcher != fStore->watchers.end(); ++watcher) {
		if (*watcher == target) {
			fStore->watchers.erase(watcher);
			return B_OK;
		}
	}
	return B_BAD_VALUE;
}

bool BClipboard::Lock()
{
	if (!fLock.Lock())
		return false;
	if (fLock.CountLocks() == 1)
		_Download();
	return true;
}

void BClipboard::Unlock()
{
	fLock.Unlock();
}

bool BClipboard::IsLocked() const
{
	return fLock.IsLocked();
}

void BClipboard::_Download()
{
	if (fStore->system)
		RefreshFromDisplay(fStore);
	std::lock_guard<std::mutex> lock(fStore->lock);
	*fData = fStore->data;
	fCount = fStore->count;
	fDataSource = fStore->source;
}

status_t BClipboard::Clear()
{
	if (!IsLocked())
		return B_NOT_ALLOWED;
	fData->MakeEmpty();
	return B_OK;
}

status_t BClipboard::Commit()
{
	return Commit(false);
}

status_t BClipboard::Commit(bool failIfChanged)
{
	if (!IsLocked())
		return B_NOT_ALLOWED;
	// Text another program put there since counts as a change.
	if (failIfChanged && fStore->system)
		RefreshFromDisplay(fStore);
	std::vector<BMessenger> watchers;
	{
		std::lock_guard<std::mutex> lock(fStore->lock);
		if (failIfChanged && fStore->count != fCount)
			return B_ERROR;
		fStore->data = *fData;
		fStore->source = be_app_messenger;
		fStore->count++;
		fStore->generation++;
		if (fStore->system) {
			const void* bytes = NULL;
			ssize_t length = 0;
			std::string text;
			if (fData->FindData(kTextType, B_MIME_TYPE, &bytes, &length) == B_OK && length > 0)
				text.assign(static_cast<const char*>(bytes), size_t(length));
			BPrivate::GetDisplay()->SetClipboardText(text);
			fStore->displayHasText = true;
			fStore->displayText = text;
		}
		fCount = fStore->count;
		fDataSource = fStore->source;
		watchers = LiveWatchers(fStore);
	}
	Notify(watchers);
	return B_OK;
}

status_t BClipboard::Revert()
{
	if (!IsLocked())
		return B_NOT_ALLOWED;
	_Download();
	return B_OK;
}

BMessenger BClipboard::DataSource() const
{
	return fDataSource;
}

BMessage* BClipboard::Data() const
{
	return IsLocked() ? fData : NULL;
}
