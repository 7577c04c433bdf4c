/*
 * Implements the basic message target: each handler holds a token in LooperRegistry, answers a few
 * scripting requests, and tells its observers about changes. An incoming message is tried as a
 * scripting property, then as a watch request, then goes along the next-handler chain, where the
 * last handler tells a waiting sender that it was not understood. Remote watch requests arrive
 * through that same path and end in the list that the local calls change directly. SendNotices()
 * reads this list under its mutex but sends without it. The looper pointer and the registry's
 * record of it are set together in _SetLooper().
 */
#include <Handler.h>

#include "LooperRegistry.h"
#include "Scripting.h"

#include <List.h>
#include <Looper.h>
#include <Message.h>
#include <MessageFilter.h>
#include <PropertyInfo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

using BPrivate::LooperRegistry;

namespace BPrivate {

// Who watches a handler, by messenger, so that observers in other loopers
// and observers that are gone are handled alike. Requests and notices may
// come from any thread, hence the mutex.
class ObserverList
{
public:
	struct Entry
	{
		BMessenger observer;
		uint32 what;
	};

	// Guards entries for every access. It is held only while the list is read or changed, not
	// while notices are sent.
	std::mutex lock;
	std::vector<Entry> entries;
};

// Does nothing when nobody waits for a reply and there is no valid return address, so callers need
// not check first. A NULL text just leaves out the "message" field.
void ReplyScriptingError(BMessage* message, status_t error, const char* text)
{
	if (message->IsSourceWaiting() || message->ReturnAddress().IsValid()) {
		BMessage reply(B_MESSAGE_NOT_UNDERSTOOD);
		reply.AddInt32("error", error);
		if (text != NULL)
			reply.AddString("message", text);
		message->SendReply(&reply);
	}
}

// Changes the caller's message: its code becomes B_REPLY and its "error" becomes B_OK. The old
// "error" is removed first because AddInt32() appends, and a reader asking for the first value
// would otherwise still get the old one.
void ReplyScriptingResult(BMessage* message, BMessage* reply)
{
	if (!message->IsSourceWaiting() && !message->ReturnAddress().IsValid())
		return;
	reply->what = B_REPLY;
	reply->RemoveName("error");
	reply->AddInt32("error", B_OK);
	message->SendReply(reply);
}

// The specifier is looked up only when the command fits, so *property may be left unset on a false
// return; callers may use it only after true.
bool IsDirectPropertyRequest(BMessage* message, const char** property)
{
	const uint32 command = message->what;
	int32 index;
	int32 form;
	return (command == B_GET_PROPERTY || command == B_SET_PROPERTY ||
	        command == B_COUNT_PROPERTIES) &&
	       message->GetCurrentSpecifier(&index, NULL, &form, property) == B_OK &&
	       form == B_DIRECT_SPECIFIER;
}

void ReplyPropertyRequest(BMessage* message, bool valid, BMessage* reply)
{
	if (!valid)
		ReplyScriptingError(message, B_BAD_VALUE,
		                    "The \"data\" field is missing or of the wrong type");
	else
		ReplyScriptingResult(message, reply);
}

status_t AddPropertyTable(BMessage* data, property_info* table)
{
	BPropertyInfo info(table);
	const ssize_t size = info.FlattenedSize();
	std::vector<char> buffer(size_t(size > 0 ? size : 0));
	status_t status = info.Flatten(buffer.data(), size);
	if (status != B_OK)
		return status;
	// The final false marks the field as variable in size: each class adds its own table under
	// "messages", as BApplication does before calling its base, and those tables differ in length.
	return data->AddData("messages", B_PROPERTY_INFO_TYPE, buffer.data(), size, false);
}

} // namespace BPrivate

B_REGISTER_ARCHIVABLE(BHandler);

BHandler::BHandler(const char* name) : BArchivable()
{
	_Init(name);
}

BHandler::BHandler(BMessage* archive) : BArchivable(archive)
{
	// Points into the archive when found; _Init() makes its own copy, so the handler does not
	// depend on the archive afterwards. Without "_name" the handler has no name.
	const char* name = NULL;
	if (archive != NULL)
		archive->FindString("_name", &name);
	_Init(name);
}

void BHandler::_Init(const char* name)
{
	fName = name != NULL ? strdup(name) : NULL;
	fLooper = NULL;
	fNextHandler = NULL;
	fFilters = NULL;
	fObservers = new BPrivate::ObserverList;
	// Comes last, so that every field is set before the registry knows this handler.
	fToken = LooperRegistry::Default().AddHandler(this);
}

BHandler::~BHandler()
{
	// The Be API asks callers to remove a handler first; doing it here keeps
	// a forgotten handler from staying in its looper's list.
	if (fLooper != NULL && fLooper != this) {
		// Kept in a local so that Unlock() reaches the looper that was locked, whatever
		// RemoveHandler() does to fLooper. A looper that is its own handler does not get here.
		BLooper* looper = fLooper;
		if (looper->Lock()) {
			looper->RemoveHandler(this);
			looper->Unlock();
		}
	}
	// The token goes before the filters and observers are freed, so the registry no longer lists a
	// handler that is partly torn down. SetFilterList(NULL) deletes the filters along with their
	// list.
	LooperRegistry::Default().RemoveHandler(fToken);
	SetFilterList(NULL);
	delete fObservers;
	free(fName);
}

BArchivable* BHandler::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BHandler"))
		return NULL;
	return new BHandler(archive);
}

status_t BHandler::Archive(BMessage* archive, bool deep) const
{
	status_t status = BArchivable::Archive(archive, deep);
	if (status != B_OK)
		return status;
	// An unnamed handler writes no "_name" field, which the archive constructor reads back as no
	// name. Filters, observers and the next handler are not stored here.
	if (fName != NULL)
		status = archive->AddString("_name", fName);
	return status;
}

static property_info sHandlerProperties[] = {{"Suites",
                                              {B_GET_PROPERTY, 0},
                                              {B_DIRECT_SPECIFIER, 0},
                                              "Returns the supported suites.",
                                              0,
                                              {B_STRING_TYPE},
                                              {},
                                              {}},
                                             {"Messenger",
                                              {B_GET_PROPERTY, 0},
                                              {B_DIRECT_SPECIFIER, 0},
                                              "Returns a messenger to this.",
                                              0,
                                              {B_MESSENGER_TYPE},
                                              {},
                                              {}},
                                             {"InternalName",
                                              {B_GET_PROPERTY, 0},
                                              {B_DIRECT_SPECIFIER, 0},
                                              "Returns the handler's name.",
                                              0,
                                              {B_STRING_TYPE},
                                              {},
                                              {}},
                                             {}};

// Last stop of the lookup for subclasses that pass on what their own tables do not match. A
// negative match means no property fits; the error reply is then sent here, so a caller that gets
// NULL has nothing left to answer.
BHandler* BHandler::ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
                                     int32 what, const char* property)
{
	if (message->what == B_GET_SUPPORTED_SUITES)
		return this;
	BPropertyInfo info(sHandlerProperties);
	if (info.FindMatch(message, index, specifier, what, property) >= 0)
		return this;
	BPrivate::ReplyScriptingError(message, B_BAD_SCRIPT_SYNTAX,
	                              "Didn't understand the specifier(s)");
	return NULL;
}

status_t BHandler::GetSupportedSuites(BMessage* data)
{
	if (data == NULL)
		return B_BAD_VALUE;
	// Appends rather than replaces, so an override can add its own suite and table to the same
	// message and then call its base.
	status_t status = data->AddString("suites", "suite/vnd.Be-handler");
	if (status != B_OK)
		return status;
	return BPrivate::AddPropertyTable(data, sHandlerProperties);
}

// The handler's own properties; false when the message is not one of them.
static bool handleHandlerProperty(BHandler* handler, BMessage* message)
{
	BMessage reply(B_REPLY);
	if (message->what == B_GET_SUPPORTED_SUITES) {
		handler->GetSupportedSuites(&reply);
		reply.AddInt32("error", B_OK);
		message->SendReply(&reply);
		return true;
	}
	int32 index;
	int32 form;
	const char* property;
	BMessage specifier;
	if (message->what != B_GET_PROPERTY ||
	    message->GetCurrentSpecifier(&index, &specifier, &form, &property) != B_OK ||
	    form != B_DIRECT_SPECIFIER)
		return false;
	if (strcmp(property, "Suites") == 0) {
		BMessage suites;
		handler->GetSupportedSuites(&suites);
		const char* suite;
		// Turns each "suites" string into one "result" string; a plain handler gives the single
		// result "suite/vnd.Be-handler".
		for (int32 i = 0; suites.FindString("suites", i, &suite) == B_OK; i++)
			reply.AddString("result", suite);
	} else if (strcmp(property, "Messenger") == 0) {
		reply.AddMessenger("result", BMessenger(handler));
	} else if (strcmp(property, "InternalName") == 0) {
		// An unnamed handler answers with an empty string, so the reply still has a "result"
		// field.
		reply.AddString("result", handler->Name() != NULL ? handler->Name() : "");
	} else
		return false;
	reply.AddInt32("error", B_OK);
	message->SendReply(&reply);
	return true;
}

void BHandler::MessageReceived(BMessage* message)
{
	if (handleHandlerProperty(this, message))
		return;
	switch (message->what) {
	case B_OBSERVER_START_WATCHING:
	case B_OBSERVER_START_WATCHING_ALT:
	case B_OBSERVER_STOP_WATCHING: {
		BMessenger observer;
		int32 what;
		// A request lacking either field is not acted on: the break leaves the switch and the
		// message goes on to the next handler like any unknown one.
		if (message->FindMessenger(B_OBSERVE_TARGET, &observer) != B_OK ||
		    message->FindInt32(B_OBSERVE_WHAT_CHANGE, &what) != B_OK)
			break;
		if (message->what == B_OBSERVER_STOP_WATCHING)
			_StopWatching(observer, uint32(what));
		else
			_StartWatching(observer, uint32(what));
		return;
	}
	}

	// The rest of the chain takes over the message, including any reply, so only the handler at
	// the end sends the refusal below.
	if (fNextHandler != NULL) {
		fNextHandler->MessageReceived(message);
		return;
	}
	if (message->IsSourceWaiting()) {
		// A scripting request gets a reply with an error code and text; any other message gets the
		// bare code.
		if (message->HasSpecifiers())
			BPrivate::ReplyScriptingError(message, B_BAD_SCRIPT_SYNTAX,
			                              "Didn't understand the specifier(s)");
		else
			message->SendReply(B_MESSAGE_NOT_UNDERSTOOD);
	}
}

BLooper* BHandler::Looper() const
{
	return fLooper;
}

void BHandler::SetName(const char* name)
{
	// Pointers obtained earlier from Name() are invalid after this.
	free(fName);
	fName = name != NULL ? strdup(name) : NULL;
}

const char* BHandler::Name() const
{
	return fName;
}

void BHandler::SetNextHandler(BHandler* handler)
{
	fNextHandler = handler;
}

BHandler* BHandler::NextHandler() const
{
	return fNextHandler;
}

// The handler takes ownership: the filter is deleted with the list unless RemoveFilter() takes it
// out first. fOwner keeps a filter from being added to a second handler, which would delete it
// twice.
void BHandler::AddFilter(BMessageFilter* filter)
{
	if (filter == NULL)
		return;
	if (filter->fOwner != NULL) {
		debugger("BHandler::AddFilter(): the filter belongs to another handler already");
		return;
	}
	if (fFilters == NULL)
		fFilters = new BList;
	fFilters->AddItem(filter);
	filter->fOwner = this;
}

// On true, the filter belongs to the caller again and may be added to another handler. False means
// it was not in this list.
bool BHandler::RemoveFilter(BMessageFilter* filter)
{
	if (fFilters == NULL || filter == NULL || !fFilters->RemoveItem(filter))
		return false;
	filter->fOwner = NULL;
	return true;
}

// Takes over the list and the filters in it, after deleting the previous list with its filters.
// NULL leaves the handler without filters.
void BHandler::SetFilterList(BList* filters)
{
	if (fFilters != NULL) {
		for (int32 i = 0; i < fFilters->CountItems(); i++)
			delete static_cast<BMessageFilter*>(fFilters->ItemAt(i));
		delete fFilters;
	}
	fFilters = filters;
	if (fFilters == NULL)
		return;
	for (int32 i = 0; i < fFilters->CountItems(); i++)
		static_cast<BMessageFilter*>(fFilters->ItemAt(i))->fOwner = this;
}

BList* BHandler::FilterList()
{
	return fFilters;
}

bool BHandler::LockLooper()
{
	return LockLooperWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BHandler::LockLooperWithTimeout(bigtime_t timeout)
{
	BLooper* looper = fLooper;
	if (looper == NULL)
		return B_BAD_VALUE;
	// The looper may be deleted while this thread waits, so its pointer serves only as a key and a
	// comparison here. The shared pointer keeps the lock object itself alive until the wait is
	// over.
	std::shared_ptr<BPrivate::LooperLock> lock = LooperRegistry::Default().LockOf(looper);
	if (lock == NULL)
		return B_BAD_VALUE;
	status_t status = lock->Acquire(timeout);
	if (status == B_BAD_PORT_ID)
		return B_BAD_VALUE;
	if (status != B_OK)
		return status;
	// The handler may have moved while this thread waited.
	if (fLooper != looper) {
		// Released through the lock object, since this thread acquired the former looper's lock
		// and fLooper now names another looper or none. The caller holds nothing on this return.
		lock->locker.Unlock();
		return B_MISMATCHED_VALUES;
	}
	return B_OK;
}

void BHandler::UnlockLooper()
{
	if (fLooper != NULL)
		fLooper->Unlock();
}

// Asks the target by message to change its own list, with the observer's messenger inside. B_OK
// says that the request was sent, not that the target has acted on it.
static status_t sendWatchRequest(BHandler* observer, const BMessenger& target, uint32 code,
                                 uint32 what)
{
	status_t status;
	BMessenger self(observer, NULL, &status);
	if (status != B_OK)
		return status;
	BMessage request(code);
	request.AddMessenger(B_OBSERVE_TARGET, self);
	request.AddInt32(B_OBSERVE_WHAT_CHANGE, int32(what));
	return target.SendMessage(&request);
}

// With a messenger, this handler is the observer and the target is watched. The overloads taking a
// BHandler pointer work the other way round: that handler observes this one.
status_t BHandler::StartWatching(BMessenger target, uint32 what)
{
	return sendWatchRequest(this, target, B_OBSERVER_START_WATCHING, what);
}

status_t BHandler::StartWatchingAll(BMessenger target)
{
	return StartWatching(target, B_OBSERVER_OBSERVE_ALL);
}

status_t BHandler::StopWatching(BMessenger target, uint32 what)
{
	return sendWatchRequest(this, target, B_OBSERVER_STOP_WATCHING, what);
}

status_t BHandler::StopWatchingAll(BMessenger target)
{
	return StopWatching(target, B_OBSERVER_OBSERVE_ALL);
}

status_t BHandler::StartWatching(BHandler* observer, uint32 what)
{
	status_t status;
	BMessenger messenger(observer, NULL, &status);
	if (status != B_OK)
		return status;
	return _StartWatching(messenger, what);
}

status_t BHandler::StartWatchingAll(BHandler* observer)
{
	return StartWatching(observer, B_OBSERVER_OBSERVE_ALL);
}

status_t BHandler::StopWatching(BHandler* observer, uint32 what)
{
	status_t status;
	BMessenger messenger(observer, NULL, &status);
	if (status != B_OK)
		return status;
	return _StopWatching(messenger, what);
}

status_t BHandler::StopWatchingAll(BHandler* observer)
{
	return StopWatching(observer, B_OBSERVER_OBSERVE_ALL);
}

status_t BHandler::_StartWatching(const BMessenger& observer, uint32 what)
{
	std::lock_guard<std::mutex> guard(fObservers->lock);
	// Repeating a subscription succeeds without a second entry. The same observer may hold several
	// entries with different codes, for example one for code 5 and one for all.
	for (const auto& entry : fObservers->entries) {
		if (entry.observer == observer && entry.what == what)
			return B_OK;
	}
	fObservers->entries.push_back({observer, what});
	return B_OK;
}

// Stopping "all" ends every subscription of the observer.
status_t BHandler::_StopWatching(const BMessenger& observer, uint32 what)
{
	std::lock_guard<std::mutex> guard(fObservers->lock);
	auto& entries = fObservers->entries;
	// A stop for one code does not touch an "all" subscription: an observer registered only for
	// all that stops code 5 matches nothing, gets B_BAD_HANDLER and still hears everything.
	auto end = std::remove_if(entries.begin(), entries.end(), [&](const auto& entry) {
		return entry.observer == observer && (what == B_OBSERVER_OBSERVE_ALL || entry.what == what);
	});
	if (end == entries.end())
		return B_BAD_HANDLER;
	entries.erase(end, entries.end());
	return B_OK;
}

void BHandler::SendNotices(uint32 what, const BMessage* notice)
{
	// Collected first so that the mutex is free during sending; a slow observer then does not hold
	// up threads that start or stop watching.
	std::vector<BMessenger> targets;
	{
		std::lock_guard<std::mutex> guard(fObservers->lock);
		for (const auto& entry : fObservers->entries) {
			if (entry.what != what && entry.what != B_OBSERVER_OBSERVE_ALL)
				continue;
			// An observer of this kind and of all kinds hears it once.
			if (std::find(targets.begin(), targets.end(), entry.observer) == targets.end())
				targets.push_back(entry.observer);
		}
	}
	if (targets.empty())
		return;

	BMessage message;
	if (notice != NULL)
		message = *notice;
	message.what = B_OBSERVER_NOTICE_CHANGE;
	// The notice may carry this field already, for example when a received notice is passed on.
	// Adding without removing would leave the old code first.
	message.RemoveName(B_OBSERVE_WHAT_CHANGE);
	message.AddInt32(B_OBSERVE_WHAT_CHANGE, int32(what));
	if (notice != NULL) {
		message.RemoveName(B_OBSERVE_ORIGINAL_WHAT);
		// The notice's own code is kept here because what now holds B_OBSERVER_NOTICE_CHANGE.
		// Without a notice the field is absent.
		message.AddInt32(B_OBSERVE_ORIGINAL_WHAT, int32(notice->what));
	}

	std::vector<BMessenger> gone;
	for (const BMessenger& target : targets) {
		status_t status = target.SendMessage(&message);
		// Only these two results count as an observer that no longer exists. After any other
		// failure it stays subscribed and is tried again at the next notice.
		if (status == B_BAD_PORT_ID || status == B_BAD_HANDLER)
			gone.push_back(target);
	}
	if (gone.empty())
		return;
	// The list may have changed while the mutex was free, so entries are matched by messenger
	// rather than by position. Every subscription of a lost observer goes, not only the one for
	// this code.
	std::lock_guard<std::mutex> guard(fObservers->lock);
	auto& entries = fObservers->entries;
	entries.erase(std::remove_if(entries.begin(), entries.end(),
	                             [&](const auto& entry) {
		                             return std::find(gone.begin(), gone.end(), entry.observer) !=
		                                    gone.end();
	                             }),
	              entries.end());
}

// Drops observers whose messengers are no longer valid before answering, so a handler whose
// observers have all gone reports false even if it sends no notices. The call therefore changes
// the list despite being const.
bool BHandler::IsWatched() const
{
	std::lock_guard<std::mutex> guard(fObservers->lock);
	auto& entries = fObservers->entries;
	entries.erase(std::remove_if(entries.begin(), entries.end(),
	                             [](const auto& entry) { return !entry.observer.IsValid(); }),
	              entries.end());
	return !entries.empty();
}

void BHandler::_SetLooper(BLooper* looper)
{
	fLooper = looper;
	// The registry keeps tokens rather than pointers here; 0 is passed when the handler leaves its
	// looper.
	LooperRegistry::Default().SetHandlerLooper(
	    fToken, looper != NULL ? static_cast<BHandler*>(looper)->fToken : 0);
}
