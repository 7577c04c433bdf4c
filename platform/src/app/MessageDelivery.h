#pragma once

// Internal to the platform, not part of the public API: the delivery state
// the messaging code attaches to a message it sends, and the send and reply
// paths that need BMessage's and BMessenger's private parts.

#include "LooperRegistry.h"

#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <Point.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace BPrivate {

// Where a thread that sent synchronously waits for its reply.
struct ReplySlot
{
	std::mutex mutex;
	std::condition_variable arrived;
	BMessage* reply = nullptr;
	bool abandoned = false;
	// The wait was given up because it could never end (see ThreadWaits).
	bool cancelled = false;

	~ReplySlot();

	// Hands `reply` over to the waiting thread; false (and `reply` deleted)
	// when it stopped waiting.
	bool Fill(BMessage* reply);
	// The reply (the caller owns it), or NULL when `timeout` passed first;
	// the slot is abandoned then.
	BMessage* Wait(bigtime_t timeout);
	// Wakes the waiting thread without a reply.
	void Cancel();
};

// Who waits for whom: threads waiting for a looper's reply, and threads in
// BLooper::Quit() waiting for a looper's thread to end. A looper that waits
// synchronously on the thread that is quitting it would hang both; that
// wait fails instead, whichever of the two began first.
class ThreadWaits
{
public:
	static ThreadWaits& Default();

	// False when `target` is quitting the looper of `self`: no reply could
	// come. Otherwise the wait is recorded until EndReplyWait().
	bool BeginReplyWait(thread_id self, thread_id target, const std::shared_ptr<ReplySlot>& slot);
	void EndReplyWait(thread_id self);
	// `self` waits for the thread `joined` to end; a reply wait of that
	// thread on `self` is cancelled.
	void BeginJoin(thread_id self, thread_id joined);
	void EndJoin(thread_id self);

private:
	struct ReplyWait
	{
		thread_id target;
		std::shared_ptr<ReplySlot> slot;
	};
	std::mutex fLock;
	std::unordered_map<thread_id, ReplyWait> fReplyWaits;
	std::unordered_map<thread_id, thread_id> fJoins;
};

struct SenderBin;

struct MessageDelivery
{
	// The handler token the message was sent to.
	int32 target = BMessenger::kPreferredHandlerToken;
	// Where asynchronous replies go; none when both tokens are 0.
	BMessenger replyTo;
	// Set when the sender waits for the reply.
	std::shared_ptr<ReplySlot> waiter;
	// For replies: a copy of the message answered.
	BMessage* previous = nullptr;
	BPoint dropPoint;
	BPoint dropOffset;
	bool delivered = false;
	bool isReply = false;
	bool replied = false;
	bool dropped = false;
	// Came from another process (IsSourceRemote()).
	bool remote = false;
	// Its place in the target's intake while it waits there, then on its
	// way back to `home`.
	IntakeNode intake;
	// The sending thread's bin, which frees the message when the receiver
	// is done with it.
	SenderBin* home = nullptr;

	~MessageDelivery();

	// One is made and freed per message sent, mostly by two threads: they
	// come from a pool rather than from malloc.
	static void* operator new(size_t size);
	static void operator delete(void* block, size_t size);

	static MessageDelivery* Of(const BMessage* message) { return message->fDelivery; }
	static BMessenger MakeMessenger(int32 looperToken, int32 handlerToken);

	// Queues a copy of `message` for `target`.
	static status_t Send(const BMessenger& target, const BMessage* message,
	                     const BMessenger& replyTo, bigtime_t timeout);
	// Queues a copy of a dragged message for the view it was dropped on.
	static status_t SendDropped(const BMessenger& target, const BMessage* message,
	                            const BMessenger& replyTo, BPoint where, BPoint offset);
	// Queues a copy of a message another process delivered, marked as remote.
	static status_t SendFromOtherProcess(const BMessenger& target, const BMessage* message);
	// Queues a copy and waits for the reply, which lands in `reply`.
	static status_t SendAndWait(const BMessenger& target, const BMessage* message, BMessage* reply,
	                            bigtime_t deliveryTimeout, bigtime_t replyTimeout);
	// Answers `original` with a copy of `reply`. The reply's own return
	// address is `replyTo`; with `waitFor` set the replier waits for the
	// answer to its reply there.
	static status_t Reply(BMessage* original, const BMessage* reply, const BMessenger& replyTo,
	                      const std::shared_ptr<ReplySlot>& waitFor, bigtime_t timeout);

	// Hands a delivered message on to `target` with its delivery (return
	// address, waiting sender, current specifier); `message` keeps none, so
	// dropping it sends no B_NO_REPLY.
	static status_t Forward(BMessage* message, const BMessenger& target);

	// Deletes a message a looper is done with. One that a thread sent
	// without waiting for a reply goes back to that thread to be freed
	// there, when it next sends or goes idle: memory then returns to the
	// heap of the thread that took it, not to a heap that another thread
	// allocates from at the same time.
	static void Dispose(BMessage* message);
	// Frees what came back to the calling thread.
	static void CollectReturned();

	// Marks a message as dropped by the user at `where` (drag and drop), for
	// the window layer.
	static void MarkDropped(BMessage* message, BPoint where, BPoint offset);

private:
	static status_t _Queue(const BMessenger& target, BMessage* copy, bigtime_t timeout);
	// Moves a reply out of its slot into the caller's message.
	static void _TakeReply(BMessage* from, BMessage* into);
};

// Where replies with no other destination go: the application, or no one.
// Unlike the be_app_messenger global it may be read from any thread while
// the application comes and goes. Kept by Application.cpp.
BMessenger ApplicationMessenger();

} // namespace BPrivate
