#include <Messenger.h>

BMessenger::BMessenger() : fLooperToken(0), fHandlerToken(0) {}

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
