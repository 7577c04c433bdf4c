#include <Messenger.h>

#include "LooperRegistry.h"
#include "MessageDelivery.h"

#include <Handler.h>
#include <Looper.h>

using BPrivate::LooperRegistry;
using BPrivate::MessageDelivery;

BMessenger::BMessenger() : fLooperToken(0), fHandlerToken(0) {}

BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
    : fLooperToken(0), fHandlerToken(0)
{
	status_t status = SetTo(handler, looper);
	if (result != NULL)
		*result = status;
}

BMessenger::BMessenger(const BMessenger& other) = default;

BMessenger::~BMessenger() = default;

BMessenger& BMessenger::operator=(const BMessenger& other) = default;

bool BMessenger::operator==(const BMessenger& other) const
{
	return fLooperToken == other.fLooperToken && fHandlerToken == other.fHandlerToken;
}

bool BMessenger::operator<(const BMessenger& other) const
{
	if (fLooperToken != other.fLooperToken)
		return fLooperToken < other.fLooperToken;
	return fHandlerToken < other.fHandlerToken;
}

status_t BMessenger::SetTo(const BHandler* handler, const BLooper* looper)
{
	fLooperToken = 0;
	fHandlerToken = 0;
	int32 looperToken;
	int32 handlerToken;
	status_t status =
	    LooperRegistry::Default().TokensFor(handler, looper, &looperToken, &handlerToken);
	if (status != B_OK)
		return status;
	fLooperToken = looperToken;
	fHandlerToken = handlerToken;
	return B_OK;
}

BHandler* BMessenger::Target(BLooper** looper) const
{
	return LooperRegistry::Default().Target(fLooperToken, fHandlerToken, looper);
}

bool BMessenger::LockTarget() const
{
	return LockTargetWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BMessenger::LockTargetWithTimeout(bigtime_t timeout) const
{
	LooperRegistry& registry = LooperRegistry::Default();
	std::shared_ptr<BPrivate::LooperLock> lock = registry.LockOf(fLooperToken);
	if (lock == NULL)
		return B_BAD_PORT_ID;
	status_t status = lock->Acquire(timeout);
	if (status != B_OK)
		return status;
	// Holding the lock, the handler cannot leave the looper under us.
	if (!registry.IsValid(fLooperToken, fHandlerToken)) {
		lock->locker.Unlock();
		return B_BAD_HANDLER;
	}
	return B_OK;
}

bool BMessenger::IsValid() const
{
	return LooperRegistry::Default().IsValid(fLooperToken, fHandlerToken);
}

status_t BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
	BMessage message(command);
	return SendMessage(&message, replyTo);
}

status_t BMessenger::SendMessage(BMessage* message, BHandler* replyTo, bigtime_t timeout) const
{
	BMessenger returnAddress;
	if (replyTo != NULL) {
		status_t status = returnAddress.SetTo(replyTo);
		if (status != B_OK)
			return status;
	}
	return MessageDelivery::Send(*this, message, returnAddress, timeout);
}

status_t BMessenger::SendMessage(BMessage* message, BMessenger replyTo, bigtime_t timeout) const
{
	return MessageDelivery::Send(*this, message, replyTo, timeout);
}

status_t BMessenger::SendMessage(uint32 command, BMessage* reply) const
{
	BMessage message(command);
	return SendMessage(&message, reply);
}

status_t BMessenger::SendMessage(BMessage* message, BMessage* reply, bigtime_t deliveryTimeout,
                                 bigtime_t replyTimeout) const
{
	return MessageDelivery::SendAndWait(*this, message, reply, deliveryTimeout, replyTimeout);
}
