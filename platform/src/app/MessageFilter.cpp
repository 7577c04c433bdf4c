/*
 * Decides whether a message meets a filter's criteria and, if so, lets the hook choose what
 * happens to it. _Apply() tests the criteria with _Matches() and calls Filter() for a match; a
 * message that fails them gets B_DISPATCH_MESSAGE, so a filter never holds back what it doesn't
 * match. Every constructor leaves the owner NULL, and Looper() returns NULL while it stays so.
 */
#include <MessageFilter.h>

#include <Looper.h>
#include <Message.h>

BMessageFilter::BMessageFilter(uint32 what, filter_hook func)
    : fWhat(what), fFiltersAny(false), fDelivery(B_ANY_DELIVERY), fSource(B_ANY_SOURCE),
      fHook(func), fOwner(NULL)
{
}

BMessageFilter::BMessageFilter(message_delivery delivery, message_source source, filter_hook func)
    : fWhat(0), fFiltersAny(true), fDelivery(delivery), fSource(source), fHook(func), fOwner(NULL)
{
}

BMessageFilter::BMessageFilter(message_delivery delivery, message_source source, uint32 what,
                               filter_hook func)
    : fWhat(what), fFiltersAny(false), fDelivery(delivery), fSource(source), fHook(func),
      fOwner(NULL)
{
}

// A copy has the same criteria and hook but belongs to no handler yet.
BMessageFilter::BMessageFilter(const BMessageFilter& other)
    : fWhat(other.fWhat), fFiltersAny(other.fFiltersAny), fDelivery(other.fDelivery),
      fSource(other.fSource), fHook(other.fHook), fOwner(NULL)
{
}

BMessageFilter::BMessageFilter(const BMessageFilter* other) : BMessageFilter(*other) {}

BMessageFilter::~BMessageFilter() = default;

// fOwner is left alone: the assigned-to filter stays with its own handler and takes over just the
// criteria and hook.
BMessageFilter& BMessageFilter::operator=(const BMessageFilter& other)
{
	fWhat = other.fWhat;
	fFiltersAny = other.fFiltersAny;
	fDelivery = other.fDelivery;
	fSource = other.fSource;
	fHook = other.fHook;
	return *this;
}

filter_result BMessageFilter::Filter(BMessage* message, BHandler** target)
{
	if (fHook != NULL)
		return fHook(message, target, this);
	return B_DISPATCH_MESSAGE;
}

BLooper* BMessageFilter::Looper() const
{
	return fOwner != NULL ? fOwner->Looper() : NULL;
}

bool BMessageFilter::_Matches(const BMessage* message) const
{
	// The flag is needed because 0 is a valid what code, so fWhat == 0 can't stand for "any".
	if (!fFiltersAny && message->what != fWhat)
		return false;
	// Delivery and source must both fit: with B_DROPPED_DELIVERY and B_LOCAL_SOURCE, a dropped
	// message from a remote source passes here but fails the second switch.
	switch (fDelivery) {
	case B_DROPPED_DELIVERY:
		if (!message->WasDropped())
			return false;
		break;
	case B_PROGRAMMED_DELIVERY:
		if (message->WasDropped())
			return false;
		break;
	case B_ANY_DELIVERY:
		break;
	}
	switch (fSource) {
	case B_REMOTE_SOURCE:
		if (!message->IsSourceRemote())
			return false;
		break;
	case B_LOCAL_SOURCE:
		if (message->IsSourceRemote())
			return false;
		break;
	case B_ANY_SOURCE:
		break;
	}
	return true;
}

filter_result BMessageFilter::_Apply(BMessage* message, BHandler** target)
{
	if (!_Matches(message))
		return B_DISPATCH_MESSAGE;
	return Filter(message, target);
}
