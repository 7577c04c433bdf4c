/*
 * Sends a message to a target, stamped with time and source, and can tell observers about it.
 * Invoke() works on a copy of the given message or, failing that, of the owned default one, and
 * sends it through the messenger that SetTarget() fills. InvokeNotify() wraps that call between a
 * begin and an end step, whose shared fields decide whether notices go out and of which kind.
 */
#include <Invoker.h>

#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <OS.h>

#include "LooperRegistry.h"
#include "MessageDelivery.h"

using BPrivate::LooperRegistry;
using BPrivate::MessageDelivery;

BInvoker::BInvoker()
    : fMessage(NULL), fReplyTo(NULL), fReplyToken(0), fTimeout(B_INFINITE_TIMEOUT),
      fNotifyKind(B_CONTROL_INVOKED), fNotifying(false)
{
}

BInvoker::BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper) : BInvoker()
{
	fMessage = message;
	SetTarget(handler, looper);
}

BInvoker::BInvoker(BMessage* message, BMessenger target) : BInvoker()
{
	fMessage = message;
	fMessenger = target;
}

BInvoker::~BInvoker()
{
	delete fMessage;
}

status_t BInvoker::SetMessage(BMessage* message)
{
	// Setting the same message again must not delete it, or the invoker would keep a dangling
	// pointer.
	if (message == fMessage)
		return B_OK;
	delete fMessage;
	fMessage = message;
	return B_OK;
}

BMessage* BInvoker::Message() const
{
	return fMessage;
}

uint32 BInvoker::Command() const
{
	return fMessage != NULL ? fMessage->what : 0;
}

status_t BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
	fMessenger = BMessenger();
	if (handler == NULL && looper == NULL)
		return B_OK;
	return fMessenger.SetTo(handler, looper);
}

status_t BInvoker::SetTarget(BMessenger messenger)
{
	fMessenger = messenger;
	return B_OK;
}

bool BInvoker::IsTargetLocal() const
{
	return fMessenger.IsTargetLocal();
}

BHandler* BInvoker::Target(BLooper** looper) const
{
	return fMessenger.Target(looper);
}

BMessenger BInvoker::Messenger() const
{
	return fMessenger;
}

status_t BInvoker::SetHandlerForReply(BHandler* handler)
{
	fReplyTo = handler;
	// The token is taken while the handler exists, so later lookups need not touch the object.
	fReplyToken = LooperRegistry::Default().TokenOf(handler);
	return B_OK;
}

// The handler may have been deleted since; it is then never touched.
BHandler* BInvoker::HandlerForReply() const
{
	// Only a negative result rules the handler out; Invoke() is stricter and needs a positive
	// looper.
	if (fReplyTo == NULL || LooperRegistry::Default().LooperOfHandler(fReplyToken, fReplyTo) < 0)
		return NULL;
	return fReplyTo;
}

status_t BInvoker::Invoke(BMessage* message)
{
	if (message == NULL)
		message = fMessage;
	if (message == NULL)
		return B_BAD_VALUE;

	BMessage copy(*message);
	// Adding appends to a field, so an old value is removed first to leave just one.
	copy.RemoveName("when");
	copy.AddInt64("when", system_time());
	copy.RemoveName("source");
	copy.AddPointer("source", InvokeSource());

	// A reply handler that left its looper, or was deleted, just means
	// replies go to be_app.
	BMessenger replyTo;
	if (fReplyTo != NULL) {
		int32 looper = LooperRegistry::Default().LooperOfHandler(fReplyToken, fReplyTo);
		if (looper > 0)
			replyTo = MessageDelivery::MakeMessenger(looper, fReplyToken);
	}
	status_t status = fMessenger.SendMessage(&copy, replyTo, fTimeout);

	bool notify;
	const uint32 kind = InvokeKind(&notify);
	// Notices go out even when sending failed; the caller still gets the send status.
	if (notify) {
		if (BHandler* handler = dynamic_cast<BHandler*>(this))
			handler->SendNotices(kind, &copy);
	}
	return status;
}

status_t BInvoker::InvokeNotify(BMessage* message, uint32 kind)
{
	BeginInvokeNotify(kind);
	status_t status = Invoke(message);
	EndInvokeNotify();
	return status;
}

status_t BInvoker::SetTimeout(bigtime_t timeout)
{
	fTimeout = timeout;
	return B_OK;
}

bigtime_t BInvoker::Timeout() const
{
	return fTimeout;
}

uint32 BInvoker::InvokeKind(bool* notify)
{
	if (notify != NULL)
		*notify = fNotifying;
	return fNotifyKind;
}

void BInvoker::BeginInvokeNotify(uint32 kind)
{
	fNotifyKind = kind;
	fNotifying = true;
}

void BInvoker::EndInvokeNotify()
{
	// Resets to the defaults instead of restoring earlier values, so nested begin and end pairs
	// lose the outer kind.
	fNotifyKind = B_CONTROL_INVOKED;
	fNotifying = false;
}

const void* BInvoker::InvokeSource() const
{
	// Casting to void yields the start of the most derived object, which may differ from this.
	return dynamic_cast<const void*>(this);
}
