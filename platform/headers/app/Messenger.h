#pragma once

#include <SupportDefs.h>
#include <Message.h>
#include <OS.h>

class BHandler;
class BLooper;

// Names a handler in a looper by registry tokens, never by pointer, so a
// messenger outlives its target safely: once the target is gone the
// messenger is invalid and sending through it returns an error.
//
// A messenger made from a signature or team may name the be_app of another
// process of the same user (see Roster.h). It delivers asynchronously only:
// a synchronous send to it answers B_NOT_SUPPORTED, Target() is NULL, and
// replies to what it delivers go nowhere.
class BMessenger
{
public:
	BMessenger();
	// A messenger to handler (in its looper), or to looper's preferred handler when handler is
	// NULL; result tells why it is invalid.
	BMessenger(const BHandler* handler, const BLooper* looper = NULL, status_t* result = NULL);
	// A messenger to the be_app of the running application with this
	// signature, or of `team` (which must match the signature when both are
	// given; a NULL signature takes the team's application). This process's
	// own application comes first. result: B_OK, B_BAD_VALUE when no such
	// application runs, B_MISMATCHED_VALUES when the team runs another one.
	BMessenger(const char* signature, team_id team = -1, status_t* result = NULL);
	// A messenger to the same target.
	BMessenger(const BMessenger& other);
	~BMessenger();

	// Targets what other targets.
	BMessenger& operator=(const BMessenger& other);
	// True when both name the same looper and handler.
	bool operator==(const BMessenger& other) const;
	// True when the targets differ.
	bool operator!=(const BMessenger& other) const { return !(*this == other); }
	// An order among messengers, for sorted containers.
	bool operator<(const BMessenger& other) const;

	// Retargets the messenger, as the constructor does.
	status_t SetTo(const BHandler* handler, const BLooper* looper = NULL);

	// The target, or NULL if it is gone. `looper` receives its looper.
	BHandler* Target(BLooper** looper) const;
	// Locks the target's looper; false when it is gone.
	bool LockTarget() const;
	// Locks the target's looper, waiting at most timeout; B_BAD_PORT_ID when it is gone.
	status_t LockTargetWithTimeout(bigtime_t timeout) const;
	// True unless the target is the application of another process.
	bool IsTargetLocal() const { return fTeam < 0; }
	// The target's process.
	team_id Team() const;
	// True while the target looper (and handler) exist.
	bool IsValid() const;

	// Asynchronous: queues a copy and returns.
	status_t SendMessage(uint32 command, BHandler* replyTo = NULL) const;
	// Queues a copy of message for the target and returns; replies go to replyTo (or the
	// application).
	status_t SendMessage(BMessage* message, BHandler* replyTo = NULL,
	                     bigtime_t timeout = B_INFINITE_TIMEOUT) const;
	// Queues a copy of message for the target and returns; replies go to replyTo.
	status_t SendMessage(BMessage* message, BMessenger replyTo,
	                     bigtime_t timeout = B_INFINITE_TIMEOUT) const;
	// Synchronous: waits for the reply (B_NO_REPLY if the target dropped the
	// message unanswered). Sending to one's own looper fails with
	// B_MESSAGE_TO_SELF instead of deadlocking, and a looper sending to the
	// looper whose thread is quitting it (and so waits for it to end) gets
	// B_WOULD_BLOCK.
	status_t SendMessage(uint32 command, BMessage* reply) const;
	// Queues a copy and waits for the reply, which lands in reply; B_MESSAGE_TO_SELF when the
	// target is the caller's own looper.
	status_t SendMessage(BMessage* message, BMessage* reply,
	                     bigtime_t deliveryTimeout = B_INFINITE_TIMEOUT,
	                     bigtime_t replyTimeout = B_INFINITE_TIMEOUT) const;

	// Registry tokens; 0 means none. A looper's preferred handler is named
	// by handler token kPreferredHandlerToken.
	int32 LooperToken() const { return fLooperToken; }
	// The target handler's token in the registry.
	int32 HandlerToken() const { return fHandlerToken; }
	// The token that names a looper's preferred handler.
	static const int32 kPreferredHandlerToken = -1;

private:
	friend class BMessage;
	friend struct BPrivate::MessageDelivery;

	status_t _SetToApp(const char* signature, team_id team);

	int32 fLooperToken;
	int32 fHandlerToken;
	// The process of a remote target, else -1.
	team_id fTeam;
};
