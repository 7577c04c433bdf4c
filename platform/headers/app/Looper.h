#pragma once

#include <Handler.h>
#include <OS.h>
#include <SupportDefs.h>

class BList;
class BMessage;
class BMessageFilter;
class BMessageQueue;

namespace BPrivate {
struct LooperData;
class LooperRegistry;
struct MessageDelivery;
} // namespace BPrivate

#define B_LOOPER_PORT_DEFAULT_CAPACITY 200

// A thread that dispatches the messages of its queue to its handlers, one at
// a time, holding the looper's lock while it does.
//
// A new looper is locked by the thread that created it until Run(). Quit()
// ends the thread and deletes the looper; never delete a looper that runs.
class BLooper : public BHandler
{
public:
	// A looper with this name, priority and queue capacity; locked by its creator until Run().
	BLooper(const char* name = NULL, int32 priority = B_NORMAL_PRIORITY,
	        int32 portCapacity = B_LOOPER_PORT_DEFAULT_CAPACITY);
	// Rebuilds a looper from an archive.
	BLooper(BMessage* archive);
	virtual ~BLooper();

	// A new looper from an archive of class BLooper, or NULL.
	static BArchivable* Instantiate(BMessage* archive);
	// Archives the looper's name.
	virtual status_t Archive(BMessage* archive, bool deep = true) const;

	// Queue a copy of the message. The forms without a handler target the
	// looper itself; a NULL handler means the preferred handler. A handler
	// of another looper gives B_BAD_HANDLER. Messages from one thread arrive
	// in the order posted.
	status_t PostMessage(uint32 command);
	// Queues a copy of message for the preferred handler.
	status_t PostMessage(BMessage* message);
	// Queues a message with this command for handler; replies go to replyTo.
	status_t PostMessage(uint32 command, BHandler* handler, BHandler* replyTo = NULL);
	// Queues a copy of message for handler; replies go to replyTo.
	status_t PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo = NULL);

	// Called in the looper's thread, with the lock held, after the filters.
	// The base calls handler->MessageReceived(), and answers B_QUIT_REQUESTED
	// aimed at the looper itself by QuitRequested() and Quit().
	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual void MessageReceived(BMessage* message);
	// Scripting: "Handler" (by index or reverse index; also counted) and
	// "Handlers" (messengers of them all), suite "suite/vnd.Be-looper".
	virtual BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
	                                   int32 what, const char* property);
	virtual status_t GetSupportedSuites(BMessage* data);

	// The message being dispatched, NULL outside dispatch. After
	// DetachCurrentMessage() the caller owns it and the looper does not
	// delete it.
	BMessage* CurrentMessage() const;
	// Takes the current message from the looper; the caller deletes it.
	BMessage* DetachCurrentMessage();
	// The looper's queue.
	BMessageQueue* MessageQueue() const;
	// True when a message waits in the queue.
	bool IsMessageWaiting() const;

	// Handlers. The looper is a handler of itself (index 0).
	void AddHandler(BHandler* handler);
	// Takes handler out of the looper (not deleted); false when it is not there.
	bool RemoveHandler(BHandler* handler);
	// The number of handlers, the looper included.
	int32 CountHandlers() const;
	// The handler at index, or NULL.
	BHandler* HandlerAt(int32 index) const;
	// The index of handler, or -1.
	int32 IndexOf(BHandler* handler) const;

	// Receives messages sent without a handler; NULL means the looper.
	BHandler* PreferredHandler() const;
	// Makes handler (of this looper) receive what is sent without a handler; NULL for the looper
	// itself.
	void SetPreferredHandler(BHandler* handler);

	// Starts the looper's thread and releases the creator's lock. Returns
	// the thread's id, or B_ALREADY_RUNNING when it runs already.
	virtual thread_id Run();
	// From the looper's thread: the current message finishes, then the
	// thread deletes the looper. From another thread, which must hold the
	// lock: waits until the thread has ended, then deletes the looper. A
	// looper that never ran is deleted at once.
	virtual void Quit();
	// Hook: asked on B_QUIT_REQUESTED; true makes the looper quit.
	virtual bool QuitRequested();

	// Locks the looper, waiting as long as it takes; false when it is gone meanwhile.
	bool Lock();
	// Releases one Lock().
	void Unlock();
	// True when the calling thread holds the lock.
	bool IsLocked() const;
	// Locks the looper, waiting at most timeout; B_TIMED_OUT or B_BAD_VALUE when it is gone.
	status_t LockWithTimeout(bigtime_t timeout);
	// The thread that holds the lock, or -1.
	thread_id LockingThread() const;
	// How often the holding thread has locked it.
	int32 CountLocks() const;
	// How many threads wait for the lock or hold it.
	int32 CountLockRequests() const;

	// The looper's thread, or -1 before Run().
	thread_id Thread() const;
	// This process.
	team_id Team() const;
	// The looper whose thread is thread, or NULL.
	static BLooper* LooperForThread(thread_id thread);

	// Filters that see every message before the target handler's filters.
	virtual void AddCommonFilter(BMessageFilter* filter);
	// Removes a common filter (not deleted); false when it is not there.
	virtual bool RemoveCommonFilter(BMessageFilter* filter);
	// Replaces the common filters with filters (owned), deleting the old ones.
	virtual void SetCommonFilterList(BList* filters);
	// The common filters, or NULL.
	BList* CommonFilterList() const;

protected:
	// Routing hook for loopers that choose targets themselves (a window
	// sends keys to its focus view and mouse events to the view under the
	// pointer). Called before any filter runs; `target` is the handler the
	// sender named, or the preferred handler (the looper itself if none)
	// when `usedPreferred`. The base returns `target`.
	virtual BHandler* _DetermineTarget(BMessage* message, BHandler* target, bool usedPreferred);
	// Runs the filters of `target` (and of whatever handler a filter
	// retargets to) on `message`: the handler to dispatch to, or NULL when a
	// filter skipped the message. For messages a subclass makes up itself.
	BHandler* _HandlerFilter(BMessage* message, BHandler* target);
	// The looper's common filters, then _HandlerFilter(): what the loop
	// applies to every queued message.
	BHandler* _TopLevelFilter(BMessage* message, BHandler* target);

	// For loopers whose loop runs in a thread they do not own (BApplication
	// runs it in the thread that calls Run()): dispatches in the calling
	// thread until the looper quits, then returns with the lock released.
	// B_ALREADY_RUNNING if the looper runs already.
	status_t _RunLoopInCallingThread();
	// Ends the loop without deleting the looper: after the current message
	// when called in the looper's thread, else by posting _QUIT_.
	void _RequestQuit();
	bool _IsQuitting() const;

private:
	friend class BHandler;
	friend class BMessenger;
	friend class BPrivate::LooperRegistry;
	friend struct BPrivate::MessageDelivery;

	BLooper(const BLooper&) = delete;
	BLooper& operator=(const BLooper&) = delete;

	void _InitData(int32 priority, int32 portCapacity);
	void _ThreadMain();
	void _Loop();
	void _DispatchOne(BMessage* message);
	BHandler* _ApplyFilters(BList* filters, BMessage* message, BHandler* target);
	void _QuitRequested(BMessage* message);
	void _DeleteMessages();

	BPrivate::LooperData* fData;
	BMessageQueue* fQueue;
	BList* fCommonFilters;
	BMessage* fLastMessage;
};
