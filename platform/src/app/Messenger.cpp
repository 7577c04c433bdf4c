/*
 * Addresses a handler in this process or a whole application in another one. A local target is a
 * pair of tokens looked up in LooperRegistry; a remote one is a team id in fTeam, which is
 * negative for local targets. The send, validity and team methods branch on fTeam first, then go
 * to AppRegistry for remote targets or to MessageDelivery and LooperRegistry for local ones. Since
 * no pointer is kept, a messenger may outlive its target, and IsValid looks it up afresh.
 */
#include <Messenger.h>

#include "AppRegistry.h"
#include "LooperRegistry.h"
#include "MessageDelivery.h"

#include <Handler.h>
#include <Looper.h>

#include <cstring>

#include <strings.h>

using BPrivate::LooperRegistry;
using BPrivate::MessageDelivery;

BMessenger::BMessenger() : fLooperToken(0), fHandlerToken(0), fTeam(-1) {}

BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
    : fLooperToken(0), fHandlerToken(0), fTeam(-1)
{
	status_t status = SetTo(handler, looper);
	if (result != NULL)
		*result = status;
}

BMessenger::BMessenger(const char* signature, team_id team, status_t* result)
    : fLooperToken(0), fHandlerToken(0), fTeam(-1)
{
	status_t status = _SetToApp(signature, team);
	if (result != NULL)
		*result = status;
}

// Finds an application by signature, by team or by both, comparing signatures without regard to
// case. A negative team means any team, and a NULL signature any signature.
status_t BMessenger::_SetToApp(const char* signature, team_id team)
{
	if (signature == NULL && team < 0)
		return B_BAD_VALUE;
	BPrivate::AppEntry own;
	// This process is tried first and is reached through its own application messenger, not
	// through a team id.
	if (BPrivate::OwnAppEntry(&own) && (team < 0 || team == own.team)) {
		if (signature == NULL || strcasecmp(signature, own.signature.c_str()) == 0) {
			*this = BPrivate::ApplicationMessenger();
			return IsValid() ? B_OK : B_BAD_VALUE;
		}
		// The team is this one but the signature differs, so no other entry could satisfy both.
		if (team >= 0)
			return B_MISMATCHED_VALUES;
	}
	for (const BPrivate::AppEntry& entry : BPrivate::AppRegistry::Running()) {
		if (entry.team == own.team && own.team >= 0)
			continue;
		if (team >= 0 && entry.team != team)
			continue;
		if (signature != NULL && strcasecmp(signature, entry.signature.c_str()) != 0) {
			// A team names a single application, so a wrong signature settles the matter. Without
			// a team the search goes on to the next entry.
			if (team >= 0)
				return B_MISMATCHED_VALUES;
			continue;
		}
		fTeam = entry.team;
		return B_OK;
	}
	return B_BAD_VALUE;
}

team_id BMessenger::Team() const
{
	// A remote team is reported without checking that it still runs, while a local target has to
	// be valid to yield the current team.
	if (fTeam >= 0)
		return fTeam;
	return IsValid() ? current_team() : -1;
}

BMessenger::BMessenger(const BMessenger& other) = default;

BMessenger::~BMessenger() = default;

BMessenger& BMessenger::operator=(const BMessenger& other) = default;

bool BMessenger::operator==(const BMessenger& other) const
{
	return fLooperToken == other.fLooperToken && fHandlerToken == other.fHandlerToken &&
	       fTeam == other.fTeam;
}

bool BMessenger::operator<(const BMessenger& other) const
{
	// Compares the same three fields as operator==, so two messengers are equal exactly when
	// neither sorts before the other.
	if (fTeam != other.fTeam)
		return fTeam < other.fTeam;
	if (fLooperToken != other.fLooperToken)
		return fLooperToken < other.fLooperToken;
	return fHandlerToken < other.fHandlerToken;
}

status_t BMessenger::SetTo(const BHandler* handler, const BLooper* looper)
{
	// Cleared first, so a failed call leaves no trace of the earlier target.
	fLooperToken = 0;
	fHandlerToken = 0;
	fTeam = -1;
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
	// The shared pointer keeps the lock object alive during the wait, even if the looper goes away
	// meanwhile.
	std::shared_ptr<BPrivate::LooperLock> lock = registry.LockOf(fLooperToken);
	if (lock == NULL)
		return B_BAD_PORT_ID;
	// On success the looper stays locked, and the caller has to unlock it.
	status_t status = lock->Acquire(timeout);
	if (status != B_OK)
		return status;
	// Holding the lock, the handler cannot leave the looper under us.
	if (!registry.IsValid(fLooperToken, fHandlerToken)) {
		// The caller is told that locking failed and will not unlock, so the lock is given back
		// here.
		lock->locker.Unlock();
		return B_BAD_HANDLER;
	}
	return B_OK;
}

bool BMessenger::IsValid() const
{
	if (fTeam >= 0) {
		BPrivate::AppEntry entry;
		return BPrivate::AppRegistry::Find(fTeam, &entry);
	}
	return LooperRegistry::Default().IsValid(fLooperToken, fHandlerToken);
}

status_t BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
	BMessage message(command);
	return SendMessage(&message, replyTo);
}

status_t BMessenger::SendMessage(BMessage* message, BHandler* replyTo, bigtime_t timeout) const
{
	if (fTeam >= 0)
		return BPrivate::AppRegistry::Deliver(fTeam, message);
	// Stays empty when no handler is given. A handler that cannot be addressed stops the send
	// before anything is delivered.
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
	if (fTeam >= 0)
		return BPrivate::AppRegistry::Deliver(fTeam, message);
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
	// Waiting for a reply works only within this process.
	if (fTeam >= 0)
		return B_NOT_SUPPORTED;
	return MessageDelivery::SendAndWait(*this, message, reply, deliveryTimeout, replyTimeout);
}
