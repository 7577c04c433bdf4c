/*
 * Base for controls that pick one of several named int32 options: an incoming
 * B_OPTION_CONTROL_VALUE message sets the value, calls the SelectionChanged() hook and invokes the
 * control, in that order.
 */
#include <OptionControl.h>

#include <Message.h>

#include <cstring>

BOptionControl::BOptionControl(BRect frame, const char* name, const char* label, BMessage* message,
                               uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags)
{
}

BOptionControl::~BOptionControl() {}

void BOptionControl::MessageReceived(BMessage* message)
{
	if (message->what != B_OPTION_CONTROL_VALUE) {
		BControl::MessageReceived(message);
		return;
	}
	int32 value;
	// Without the field the message is dropped, and nothing is set or invoked.
	if (message->FindInt32("be:value", &value) != B_OK)
		return;
	SetValue(value);
	SelectionChanged(value);
	Invoke();
}

status_t BOptionControl::AddOption(const char* name, int32 value)
{
	return AddOptionAt(name, value, CountOptions());
}

// The first option with this value counts. The control is not invoked, unlike for a choice that
// arrives as a message.
status_t BOptionControl::SelectOptionFor(int32 value)
{
	const char* name;
	int32 optionValue;
	for (int32 i = 0; GetOptionAt(i, &name, &optionValue); i++) {
		if (optionValue == value) {
			SetValue(value);
			return B_OK;
		}
	}
	return B_ERROR;
}

status_t BOptionControl::SelectOptionFor(const char* name)
{
	if (name == NULL)
		return B_ERROR;
	const char* optionName;
	int32 value;
	for (int32 i = 0; GetOptionAt(i, &optionName, &value); i++) {
		if (optionName != NULL && strcmp(optionName, name) == 0) {
			SetValue(value);
			return B_OK;
		}
	}
	return B_ERROR;
}

// The caller owns the message. The field name has to match the one MessageReceived() reads.
BMessage* BOptionControl::MakeValueMessage(int32 value) const
{
	BMessage* message = new BMessage(B_OPTION_CONTROL_VALUE);
	message->AddInt32("be:value", value);
	return message;
}

void BOptionControl::SelectionChanged(int32) {}
