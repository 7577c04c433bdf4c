#pragma once

#include <Control.h>

// The command of the messages an option control's own parts send it when
// the user picks an option; int32 "be:value" is the option's value.
enum
{
	B_OPTION_CONTROL_VALUE = '_BMV'
};

// A control offering a list of named options, each with an int32 value; the
// control's Value() is the value of the selected option.
class BOptionControl : public BControl
{
public:
	// An option control at frame that sends message with the value of the option chosen.
	BOptionControl(BRect frame, const char* name, const char* label, BMessage* message,
	               uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW);
	virtual ~BOptionControl();

	// Handles B_OPTION_CONTROL_VALUE: sets the value, tells
	// SelectionChanged() and invokes the control's message.
	virtual void MessageReceived(BMessage* message);

	// Appends an option.
	status_t AddOption(const char* name, int32 value);
	// False, filling in nothing, for an index out of range.
	virtual bool GetOptionAt(int32 index, const char** name, int32* value) = 0;
	// Does nothing for an index out of range.
	virtual void RemoveOptionAt(int32 index) = 0;
	// The number of options.
	virtual int32 CountOptions() const = 0;
	// B_BAD_VALUE for an index outside 0 to CountOptions().
	virtual status_t AddOptionAt(const char* name, int32 value, int32 index) = 0;
	// The selected option's index, or -1 when none is selected; name and
	// value are filled in only when one is.
	virtual int32 SelectedOption(const char** name = NULL, int32* value = NULL) const = 0;

	// Select the first option with this value or name: B_OK, or B_ERROR
	// (changing nothing) when there is none.
	virtual status_t SelectOptionFor(int32 value);
	// Selects the first option with this name: B_OK, or B_ERROR when there is none.
	virtual status_t SelectOptionFor(const char* name);

protected:
	// A message for an option of this value, as its parts send it.
	BMessage* MakeValueMessage(int32 value) const;
	// Called when the user picked the option with this value.
	virtual void SelectionChanged(int32 value);
};
