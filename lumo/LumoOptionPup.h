#pragma once

#include <OptionPopUp.h>

// An option pop-up that also marks, in its menu, every option carrying the
// selected value.
class LumoOptionPup : public BOptionPopUp
{
public:
	LumoOptionPup(BRect frame, const char* name, const char* label, BMessage* message, bool fixed,
	              uint32 resizingMode, uint32 flags);
	virtual ~LumoOptionPup();

	virtual status_t SelectOptionFor(int32 value);
	virtual status_t SelectOptionFor(const char* name);
};
