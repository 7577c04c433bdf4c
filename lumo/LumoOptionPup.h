#pragma once

#include <OptionPopUp.h>

// An option pop-up that also marks, in its menu, every option carrying the
// selected value.
class LumoOptionPup : public BOptionPopUp
{
public:
	// An option pop-up; fixed keeps its width when options are added.
	LumoOptionPup(BRect frame, const char* name, const char* label, BMessage* message, bool fixed,
	              uint32 resizingMode, uint32 flags);
	virtual ~LumoOptionPup();

	// Selects the option with this value and marks every option carrying it.
	virtual status_t SelectOptionFor(int32 value);
	// Selects the option with this name.
	virtual status_t SelectOptionFor(const char* name);
};
