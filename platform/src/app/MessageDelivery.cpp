#include "MessageDelivery.h"

#include <Errors.h>

// Delivery state of BMessage: whether and how a received message can be
// answered. The looper and messenger code fill it in when they send.

void BMessage::_ReleaseDelivery()
{
	delete fDelivery;
	fDelivery = NULL;
}

bool BMessage::WasDelivered() const
{
	return fDelivery != NULL && fDelivery->delivered;
}

bool BMessage::IsSourceWaiting() const
{
	return false;
}

bool BMessage::IsSourceRemote() const
{
	return false;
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
	return NULL;
}

bool BMessage::WasDropped() const
{
	return false;
}

BPoint BMessage::DropPoint(BPoint* offset) const
{
	if (offset != NULL)
		*offset = BPoint();
	return BPoint();
}

status_t BMessage::SendReply(uint32 command, BHandler* replyTo)
{
	BMessage reply(command);
	return SendReply(&reply, replyTo);
}

status_t BMessage::SendReply(BMessage*, BHandler*, bigtime_t)
{
	return B_BAD_REPLY;
}

status_t BMessage::SendReply(BMessage*, BMessenger, bigtime_t)
{
	return B_BAD_REPLY;
}

status_t BMessage::SendReply(uint32 command, BMessage* replyToReply)
{
	BMessage reply(command);
	return SendReply(&reply, replyToReply);
}

status_t BMessage::SendReply(BMessage*, BMessage*, bigtime_t, bigtime_t)
{
	return B_BAD_REPLY;
}
