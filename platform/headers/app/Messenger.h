#pragma once

#include <SupportDefs.h>
#include <Message.h>

class BHandler;
class BLooper;

// Names a handler in a looper by registry tokens, never by pointer, so a
// messenger outlives its target safely: once the target is gone the
// messenger is invalid and sending through it returns an error.
class BMessenger
{
public:
	BMessenger();
	BMessenger(const BHandler* handler, const BLooper* looper = NULL, status_t* result = NULL);
	BMessenger(const BMessenger& other);
	~BMessenger();

	BMessenger& operator=(const BMessenger& other);
	bool operator==(const BMessenger& other) const;
	bool operator!=(const BMessenger& other) const { return !(*this == other); }
	bool operator<(const BMessenger& other) const;

	status_t SetTo(const BHandler* handler, const BLooper* looper = NULL);

	// The target, or NULL if it is gone. `looper` receives its looper.
	BHandler* Target(BLooper** looper) const;
	bool LockTarget() const;
	status_t LockTargetWithTimeout(bigtime_t timeout) const;
	bool IsTargetLocal() const { return true; }
	bool IsValid() const;

	// Asynchronous: queues a copy and returns.
	status_t SendMessage(uint32 command, BHandler* replyTo = NULL) const;
	status_t SendMessage(BMessage* message, BHandler* replyTo = NULL,
	                     bigtime_t timeout = B_INFINITE_TIMEOUT) const;
	status_t SendMessage(BMessage* message, BMessenger replyTo,
	                     bigtime_t timeout = B_INFINITE_TIMEOUT) const;
	// Synchronous: waits for the reply (B_NO_REPLY if the target dropped the
	// message unanswered). Sending to one's own looper fails with
	// B_MESSAGE_TO_SELF instead of deadlocking, and a looper sending to the
	// looper whose thread is quitting it (and so waits for it to end) gets
	// B_WOULD_BLOCK.
	status_t SendMessage(uint32 command, BMessage* reply) const;
	status_t SendMessage(BMessage* message, BMessage* reply,
	                     bigtime_t deliveryTimeout = B_INFINITE_TIMEOUT,
	                     bigtime_t replyTimeout = B_INFINITE_TIMEOUT) const;

	// Registry tokens; 0 means none. A looper's preferred handler is named
	// by handler token kPreferredHandlerToken.
	int32 LooperToken() const { return fLooperToken; }
	int32 HandlerToken() const { return fHandlerToken; }
	static const int32 kPreferredHandlerToken = -1;

private:
	friend class BMessage;
	friend struct BPrivate::MessageDelivery;

	int32 fLooperToken;
	int32 fHandlerToken;
};
