#include "MessageDelivery.h"

#include "LooperRegistry.h"

#include <Errors.h>

#include <chrono>

// Every message the messaging code queues is a copy that carries a
// MessageDelivery: who it was sent to, where replies go, and, for a sender
// that waits, the slot the reply is handed over in. A message that a waiting
// sender never gets an answer to answers B_NO_REPLY when it is destroyed.

namespace BPrivate {

ReplySlot::~ReplySlot()
{
	delete reply;
}

bool ReplySlot::Fill(BMessage* message)
{
	{
		std::lock_guard<std::mutex> guard(mutex);
		if (!abandoned && reply == nullptr) {
			reply = message;
			arrived.notify_one();
			return true;
		}
	}
	delete message;
	return false;
}

BMessage* ReplySlot::Wait(bigtime_t timeout)
{
	std::unique_lock<std::mutex> guard(mutex);
	auto done = [&] { return reply != nullptr || cancelled; };
	if (timeout == B_INFINITE_TIMEOUT)
		arrived.wait(guard, done);
	else if (timeout > 0)
		arrived.wait_for(guard, std::chrono::microseconds(timeout), done);
	BMessage* result = reply;
	reply = nullptr;
	if (result == nullptr)
		abandoned = true;
	return result;
}

void ReplySlot::Cancel()
{
	std::lock_guard<std::mutex> guard(mutex);
	if (abandoned || reply != nullptr)
		return;
	cancelled = true;
	arrived.notify_one();
}

ThreadWaits& ThreadWaits::Default()
{
	// Never destroyed: threads may still wait while the process exits.
	static ThreadWaits* waits = new ThreadWaits;
	return *waits;
}

bool ThreadWaits::BeginReplyWait(thread_id self, thread_id target,
                                 const std::shared_ptr<ReplySlot>& slot)
{
	std::lock_guard<std::mutex> guard(fLock);
	auto join = fJoins.find(target);
	if (join != fJoins.end() && join->second == self)
		return false;
	fReplyWaits[self] = {target, slot};
	return true;
}

void ThreadWaits::EndReplyWait(thread_id self)
{
	std::lock_guard<std::mutex> guard(fLock);
	fReplyWaits.erase(self);
}

void ThreadWaits::BeginJoin(thread_id self, thread_id joined)
{
	std::lock_guard<std::mutex> guard(fLock);
	fJoins[self] = joined;
	auto wait = fReplyWaits.find(joined);
	if (wait != fReplyWaits.end() && wait->second.target == self)
		wait->second.slot->Cancel();
}

void ThreadWaits::EndJoin(thread_id self)
{
	std::lock_guard<std::mutex> guard(fLock);
	fJoins.erase(self);
}

MessageDelivery::~MessageDelivery()
{
	delete previous;
}

BMessenger MessageDelivery::MakeMessenger(int32 looperToken, int32 handlerToken)
{
	BMessenger messenger;
	messenger.fLooperToken = looperToken;
	messenger.fHandlerToken = handlerToken;
	return messenger;
}

status_t MessageDelivery::_Queue(const BMessenger& target, BMessage* copy, bigtime_t timeout)
{
	MessageDelivery* delivery = copy->fDelivery;
	delivery->target = target.fHandlerToken;
	delivery->delivered = true;
	return LooperRegistry::Default().Deliver(target.fLooperToken, target.fHandlerToken, copy,
	                                         timeout);
}

status_t MessageDelivery::Send(const BMessenger& target, const BMessage* message,
                               const BMessenger& replyTo, bigtime_t timeout)
{
	if (message == NULL)
		return B_BAD_VALUE;
	if (target.fLooperToken == 0)
		return B_BAD_PORT_ID;
	BMessage* copy = new BMessage(*message);
	copy->fDelivery = new MessageDelivery;
	copy->fDelivery->replyTo = replyTo;
	return _Queue(target, copy, timeout);
}

status_t MessageDelivery::SendDropped(const BMessenger& target, const BMessage* message,
                                      const BMessenger& replyTo, BPoint where, BPoint offset)
{
	if (message == NULL)
		return B_BAD_VALUE;
	if (target.fLooperToken == 0)
		return B_BAD_PORT_ID;
	BMessage* copy = new BMessage(*message);
	copy->fDelivery = new MessageDelivery;
	copy->fDelivery->replyTo = replyTo;
	copy->fDelivery->dropped = true;
	copy->fDelivery->dropPoint = where;
	copy->fDelivery->dropOffset = offset;
	return _Queue(target, copy, B_INFINITE_TIMEOUT);
}

status_t MessageDelivery::SendFromOtherProcess(const BMessenger& target, const BMessage* message)
{
	if (target.fLooperToken == 0)
		return B_BAD_PORT_ID;
	BMessage* copy = new BMessage(*message);
	copy->fDelivery = new MessageDelivery;
	copy->fDelivery->remote = true;
	return _Queue(target, copy, B_INFINITE_TIMEOUT);
}

void MessageDelivery::_TakeReply(BMessage* from, BMessage* into)
{
	*into = *from;
	into->fDelivery = from->fDelivery;
	from->fDelivery = NULL;
	delete from;
}

status_t MessageDelivery::SendAndWait(const BMessenger& target, const BMessage* message,
                                      BMessage* reply, bigtime_t deliveryTimeout,
                                      bigtime_t replyTimeout)
{
	if (message == NULL || reply == NULL)
		return B_BAD_VALUE;
	if (target.fLooperToken == 0)
		return B_BAD_PORT_ID;
	thread_id looperThread = LooperRegistry::Default().ThreadOf(target.fLooperToken);
	if (looperThread == B_BAD_PORT_ID)
		return B_BAD_PORT_ID;
	// The looper could only answer after this thread returned.
	if (looperThread == find_thread(NULL))
		return B_MESSAGE_TO_SELF;

	auto slot = std::make_shared<ReplySlot>();
	ThreadWaits& waits = ThreadWaits::Default();
	const thread_id self = find_thread(NULL);
	// The looper's thread waits in Quit() for ours to end.
	if (!waits.BeginReplyWait(self, looperThread, slot))
		return B_WOULD_BLOCK;
	BMessage* copy = new BMessage(*message);
	copy->fDelivery = new MessageDelivery;
	copy->fDelivery->waiter = slot;
	status_t status = _Queue(target, copy, deliveryTimeout);
	BMessage* answer = status == B_OK ? slot->Wait(replyTimeout) : NULL;
	waits.EndReplyWait(self);
	if (status != B_OK)
		return status;
	if (answer == NULL)
		return slot->cancelled ? B_WOULD_BLOCK : B_TIMED_OUT;
	_TakeReply(answer, reply);
	return B_OK;
}

status_t MessageDelivery::Reply(BMessage* original, const BMessage* reply,
                                const BMessenger& replyTo,
                                const std::shared_ptr<ReplySlot>& waitFor, bigtime_t timeout)
{
	MessageDelivery* delivery = original->fDelivery;
	if (reply == NULL)
		return B_BAD_VALUE;
	if (delivery == NULL || !delivery->delivered)
		return B_BAD_REPLY;
	if (delivery->replied)
		return B_DUPLICATE_REPLY;

	BMessenger destination;
	if (delivery->waiter == NULL) {
		destination = delivery->replyTo;
		// Be sends replies that have nowhere else to go to the application.
		if (destination.fLooperToken == 0)
			destination = ApplicationMessenger();
		if (destination.fLooperToken == 0)
			return B_BAD_REPLY;
		if (waitFor != NULL &&
		    LooperRegistry::Default().ThreadOf(destination.fLooperToken) == find_thread(NULL))
			return B_MESSAGE_TO_SELF;
	}

	BMessage* copy = new BMessage(*reply);
	MessageDelivery* answer = new MessageDelivery;
	copy->fDelivery = answer;
	answer->isReply = true;
	answer->delivered = true;
	answer->replyTo = replyTo;
	answer->waiter = waitFor;
	answer->previous = new BMessage(*original);

	if (delivery->waiter != NULL) {
		delivery->replied = true;
		// A sender that gave up waiting is no error of the replier's.
		delivery->waiter->Fill(copy);
		return B_OK;
	}
	status_t status = _Queue(destination, copy, timeout);
	if (status == B_OK)
		delivery->replied = true;
	return status;
}

status_t MessageDelivery::Forward(BMessage* message, const BMessenger& target)
{
	if (message == NULL)
		return B_BAD_VALUE;
	if (target.fLooperToken == 0)
		return B_BAD_PORT_ID;
	BMessage* copy = new BMessage(*message);
	copy->fDelivery = message->fDelivery != NULL ? message->fDelivery : new MessageDelivery;
	message->fDelivery = NULL;
	// A copy that cannot be queued is dropped, answering a waiting sender.
	return _Queue(target, copy, B_INFINITE_TIMEOUT);
}

void MessageDelivery::MarkDropped(BMessage* message, BPoint where, BPoint offset)
{
	if (message->fDelivery == NULL)
		message->fDelivery = new MessageDelivery;
	message->fDelivery->dropped = true;
	message->fDelivery->dropPoint = where;
	message->fDelivery->dropOffset = offset;
}

} // namespace BPrivate

using BPrivate::MessageDelivery;
using BPrivate::ReplySlot;

void BMessage::_ReleaseDelivery()
{
	MessageDelivery* delivery = fDelivery;
	if (delivery == NULL)
		return;
	fDelivery = NULL;
	if (delivery->waiter != NULL && !delivery->replied) {
		// Nobody answered: tell the waiting sender so.
		BMessage* noReply = new BMessage(B_NO_REPLY);
		MessageDelivery* answer = new MessageDelivery;
		answer->isReply = true;
		answer->delivered = true;
		noReply->fDelivery = answer;
		delivery->waiter->Fill(noReply);
	}
	delete delivery;
}

bool BMessage::WasDelivered() const
{
	return fDelivery != NULL && fDelivery->delivered;
}

bool BMessage::IsSourceWaiting() const
{
	return fDelivery != NULL && fDelivery->waiter != NULL && !fDelivery->replied;
}

bool BMessage::IsSourceRemote() const
{
	return fDelivery != NULL && fDelivery->remote;
}

bool BMessage::IsReply() const
{
	return fDelivery != NULL && fDelivery->isReply;
}

BMessenger BMessage::ReturnAddress() const
{
	return fDelivery != NULL ? fDelivery->replyTo : BMessenger();
}

const BMessage* BMessage::Previous() const
{
	return fDelivery != NULL ? fDelivery->previous : NULL;
}

bool BMessage::WasDropped() const
{
	return fDelivery != NULL && fDelivery->dropped;
}

BPoint BMessage::DropPoint(BPoint* offset) const
{
	const bool dropped = WasDropped();
	if (offset != NULL)
		*offset = dropped ? fDelivery->dropOffset : BPoint();
	return dropped ? fDelivery->dropPoint : BPoint();
}

status_t BMessage::SendReply(uint32 command, BHandler* replyTo)
{
	BMessage reply(command);
	return SendReply(&reply, replyTo);
}

status_t BMessage::SendReply(BMessage* reply, BHandler* replyTo, bigtime_t timeout)
{
	BMessenger returnAddress;
	if (replyTo != NULL) {
		status_t status;
		returnAddress = BMessenger(replyTo, NULL, &status);
		if (status != B_OK)
			return status;
	}
	return SendReply(reply, returnAddress, timeout);
}

status_t BMessage::SendReply(BMessage* reply, BMessenger replyTo, bigtime_t timeout)
{
	return MessageDelivery::Reply(this, reply, replyTo, NULL, timeout);
}

status_t BMessage::SendReply(uint32 command, BMessage* replyToReply)
{
	BMessage reply(command);
	return SendReply(&reply, replyToReply);
}

status_t BMessage::SendReply(BMessage* reply, BMessage* replyToReply, bigtime_t sendTimeout,
                             bigtime_t replyTimeout)
{
	if (replyToReply == NULL)
		return B_BAD_VALUE;
	auto slot = std::make_shared<ReplySlot>();
	status_t status = MessageDelivery::Reply(this, reply, BMessenger(), slot, sendTimeout);
	if (status != B_OK)
		return status;
	BMessage* answer = slot->Wait(replyTimeout);
	if (answer == NULL)
		return B_TIMED_OUT;
	*replyToReply = *answer;
	replyToReply->fDelivery = answer->fDelivery;
	answer->fDelivery = NULL;
	delete answer;
	return B_OK;
}
