#pragma once

#include <Archivable.h>
#include <Messenger.h>
#include <SupportDefs.h>

class BList;
class BLooper;
class BMessage;
class BMessageFilter;

namespace BPrivate {
class ObserverList;
class LooperRegistry;
} // namespace BPrivate

// Observing: an observer asks a handler to be told about changes of some
// kinds (`what` codes). The handler announces a change with SendNotices();
// each observer of that kind then gets a B_OBSERVER_NOTICE_CHANGE message
// carrying the kind and the notice's own `what` in these fields.
#define B_OBSERVER_OBSERVE_ALL ((uint32)0xffffffff)
#define B_OBSERVE_WHAT_CHANGE "be:observe_change_what"
#define B_OBSERVE_ORIGINAL_WHAT "be:observe_orig_what"

// Start- and stop-watching requests, as sent by StartWatching() and
// StopWatching() with a messenger. Their fields: B_OBSERVE_WHAT_CHANGE
// (int32) and "be:observe_target" (messenger of the observer).
enum
{
	B_OBSERVER_START_WATCHING = '_OBS',
	B_OBSERVER_START_WATCHING_ALT = 'OBST',
	B_OBSERVER_STOP_WATCHING = '_OBP',
};
#define B_OBSERVE_TARGET "be:observe_target"

// Something that receives messages in a looper's thread.
class BHandler : public BArchivable
{
public:
	// A handler with this name (copied), in no looper yet.
	BHandler(const char* name = NULL);
	// Rebuilds a handler from an archive: its name.
	BHandler(BMessage* archive);
	virtual ~BHandler();

	// A new handler from an archive of class BHandler, or NULL.
	static BArchivable* Instantiate(BMessage* archive);
	// Archives the handler's name.
	virtual status_t Archive(BMessage* archive, bool deep = true) const;

	// The base class completes start/stop-watching requests; it passes
	// anything else on to NextHandler(), and when there is none it answers a
	// waiting sender with B_MESSAGE_NOT_UNDERSTOOD.
	virtual void MessageReceived(BMessage* message);

	// Scripting. A looper resolves the specifiers of a message it receives
	// before dispatching it: it asks the target handler, which returns
	// itself when it handles the current specifier's property, or pops the
	// specifier (PopSpecifier()) and returns the handler it names; a handler
	// in another looper gets the message forwarded, replies going to the
	// original sender. NULL means the message was answered (or dropped).
	// The base class handles "Suites", "Messenger" and "InternalName"
	// (B_GET_PROPERTY, B_DIRECT_SPECIFIER) and answers anything else with
	// B_MESSAGE_NOT_UNDERSTOOD, "error" B_BAD_SCRIPT_SYNTAX.
	virtual BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
	                                   int32 what, const char* property);
	// Adds the handler's suites to data: the names in the "suites" field
	// ("suite/vnd.Be-handler" here) and their property tables (flattened
	// BPropertyInfo) in "messages". Subclasses add theirs, then call this.
	virtual status_t GetSupportedSuites(BMessage* data);

	// The looper the handler belongs to, or NULL.
	BLooper* Looper() const;
	// Renames the handler.
	void SetName(const char* name);
	// The handler's name, or NULL.
	const char* Name() const;

	// A handler added to a looper gets the looper as its next handler.
	virtual void SetNextHandler(BHandler* handler);
	// The handler that gets what this one passes on (its looper's next one), or NULL.
	BHandler* NextHandler() const;

	// Filters run before the message reaches this handler. The handler owns
	// them; SetFilterList() deletes the previous list and its filters and
	// takes ownership of `filters`.
	virtual void AddFilter(BMessageFilter* filter);
	// Removes filter from the handler (not deleted); false when it is not there.
	virtual bool RemoveFilter(BMessageFilter* filter);
	// Replaces the handler's filters with filters (owned), deleting the old ones.
	virtual void SetFilterList(BList* filters);
	// The handler's filters, or NULL.
	BList* FilterList();

	// Lock this handler's looper; false / an error when the handler has no
	// looper or left it while the caller waited.
	bool LockLooper();
	// Locks the handler's looper, waiting at most timeout.
	status_t LockLooperWithTimeout(bigtime_t timeout);
	// Unlocks the handler's looper.
	void UnlockLooper();

	// Called on the observer: asks `target` (a handler elsewhere, maybe in
	// another looper) to notify this handler of changes of kind `what`.
	status_t StartWatching(BMessenger target, uint32 what);
	// Makes this handler observe every kind of change of target's handler.
	status_t StartWatchingAll(BMessenger target);
	// Stops observing changes of kind what of target's handler.
	status_t StopWatching(BMessenger target, uint32 what);
	// Stops observing target's handler.
	status_t StopWatchingAll(BMessenger target);

	// Called on the watched handler: registers `observer` directly.
	status_t StartWatching(BHandler* observer, uint32 what);
	// Makes observer observe every kind of change of this handler.
	status_t StartWatchingAll(BHandler* observer);
	// Stops observer observing changes of kind what.
	status_t StopWatching(BHandler* observer, uint32 what);
	// Stops observer observing this handler.
	status_t StopWatchingAll(BHandler* observer);

	// Sends each observer of `what` (and each observer of all kinds) a copy
	// of `notice` (or an empty message) as B_OBSERVER_NOTICE_CHANGE with the
	// B_OBSERVE_WHAT_CHANGE and B_OBSERVE_ORIGINAL_WHAT fields added.
	// Observers that are gone are dropped.
	virtual void SendNotices(uint32 what, const BMessage* notice = NULL);
	// True when the handler has observers.
	bool IsWatched() const;

private:
	friend class BLooper;
	friend class BMessageFilter;
	friend class BPrivate::LooperRegistry;

	BHandler(const BHandler&) = delete;
	BHandler& operator=(const BHandler&) = delete;

	void _Init(const char* name);
	void _SetLooper(BLooper* looper);
	status_t _StartWatching(const BMessenger& observer, uint32 what);
	status_t _StopWatching(const BMessenger& observer, uint32 what);

	// Registry token; messengers name this handler by it.
	int32 fToken;
	char* fName;
	BLooper* fLooper;
	BHandler* fNextHandler;
	BList* fFilters;
	BPrivate::ObserverList* fObservers;
};
