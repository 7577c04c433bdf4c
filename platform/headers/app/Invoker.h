#pragma once

#include <AppDefs.h>
#include <Messenger.h>
#include <SupportDefs.h>

class BHandler;
class BLooper;
class BMessage;

// Sends a model message to a target on request. Invoke() sends a copy with
// int64 "when" (system_time()) and pointer "source" added; a target that is
// gone gives an error, never a crash.
//
// Derived classes add their own fields by overriding Invoke(): they build
// a copy with those fields and pass it to BInvoker::Invoke(). The "source"
// field comes from InvokeSource(), which classes that derive from BInvoker
// and another class (a BControl is a BView too) override so that it names
// the object as receivers expect it, not the BInvoker part of it.
class BInvoker
{
public:
	BInvoker();
	// An invoker that sends message (owned) to handler, or to looper's preferred handler.
	BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = NULL);
	// An invoker that sends message (owned) to target.
	BInvoker(BMessage* message, BMessenger target);
	virtual ~BInvoker();

	// Takes ownership of `message` and deletes the previous one.
	virtual status_t SetMessage(BMessage* message);
	// The message Invoke() sends, or NULL.
	BMessage* Message() const;
	// The message's what, or 0 without a message.
	uint32 Command() const;

	// A NULL handler with a looper targets the looper's preferred handler.
	virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = NULL);
	// Sends to messenger from now on.
	virtual status_t SetTarget(BMessenger messenger);
	// The target is always in this process.
	bool IsTargetLocal() const;
	// The target handler (and its looper in looper), or NULL.
	BHandler* Target(BLooper** looper = NULL) const;
	// A messenger to the target.
	BMessenger Messenger() const;

	// Where the target's replies go (be_app when none).
	virtual status_t SetHandlerForReply(BHandler* handler);
	// Where replies to the invocations go, or NULL for the application.
	BHandler* HandlerForReply() const;

	// Sends a copy of `message`, or of Message() when it is NULL; B_BAD_VALUE
	// when there is nothing to send.
	virtual status_t Invoke(BMessage* message = NULL);
	// Invoke() as a notification of `kind` (B_CONTROL_INVOKED or
	// B_CONTROL_MODIFIED). If the invoker is a BHandler its observers of
	// `kind` are sent the invocation message as a notice too.
	status_t InvokeNotify(BMessage* message, uint32 kind = B_CONTROL_INVOKED);

	// The delivery timeout of Invoke().
	status_t SetTimeout(bigtime_t timeout);
	// The delivery timeout set by SetTimeout().
	bigtime_t Timeout() const;

protected:
	// The kind of notification under way (B_CONTROL_INVOKED outside one);
	// `notify` tells whether InvokeNotify() started it.
	uint32 InvokeKind(bool* notify = NULL);
	// Starts an invocation of this kind for InvokeNotify().
	void BeginInvokeNotify(uint32 kind = B_CONTROL_INVOKED);
	// Ends the invocation begun by BeginInvokeNotify().
	void EndInvokeNotify();

	// What the "source" field points to. The default is the most-derived
	// object, which is right whenever that object's address is the one
	// receivers cast "source" to; override it otherwise.
	virtual const void* InvokeSource() const;

private:
	BInvoker(const BInvoker&) = delete;
	BInvoker& operator=(const BInvoker&) = delete;

	BMessage* fMessage;
	BMessenger fMessenger;
	BHandler* fReplyTo;
	// Tells whether fReplyTo is still alive.
	int32 fReplyToken;
	bigtime_t fTimeout;
	uint32 fNotifyKind;
	bool fNotifying;
};
