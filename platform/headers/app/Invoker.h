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
	BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = NULL);
	BInvoker(BMessage* message, BMessenger target);
	virtual ~BInvoker();

	// Takes ownership of `message` and deletes the previous one.
	virtual status_t SetMessage(BMessage* message);
	BMessage* Message() const;
	uint32 Command() const;

	// A NULL handler with a looper targets the looper's preferred handler.
	virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = NULL);
	virtual status_t SetTarget(BMessenger messenger);
	bool IsTargetLocal() const;
	BHandler* Target(BLooper** looper = NULL) const;
	BMessenger Messenger() const;

	// Where the target's replies go (be_app when none).
	virtual status_t SetHandlerForReply(BHandler* handler);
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
	bigtime_t Timeout() const;

protected:
	// The kind of notification under way (B_CONTROL_INVOKED outside one);
	// `notify` tells whether InvokeNotify() started it.
	uint32 InvokeKind(bool* notify = NULL);
	void BeginInvokeNotify(uint32 kind = B_CONTROL_INVOKED);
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
