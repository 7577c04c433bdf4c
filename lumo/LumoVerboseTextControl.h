#pragma once

#include <TextControl.h>

// A text control that, when invoked by the Enter key, sends its text as
// "logtext" with its message and closes its window.
class LumoVerboseTextControl : public BTextControl
{
public:
	// A text control with the BTextControl's arguments and initialText in its field.
	LumoVerboseTextControl(BRect frame, const char* name, const char* label,
	                       const char* initialText, BMessage* message, uint32 resizingMode,
	                       uint32 flags);
	virtual ~LumoVerboseTextControl();

	virtual status_t Invoke(BMessage* message = NULL);
};
