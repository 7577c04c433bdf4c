#include "LumoVerboseTextControl.h"

#include <Message.h>
#include <Window.h>

LumoVerboseTextControl::LumoVerboseTextControl(BRect frame, const char* name, const char* label,
                                               const char* initialText, BMessage* message,
                                               uint32 resizingMode, uint32 flags)
    : BTextControl(frame, name, label, initialText, message, resizingMode, flags)
{
}

LumoVerboseTextControl::~LumoVerboseTextControl() {}

status_t LumoVerboseTextControl::Invoke(BMessage* message)
{
	BWindow* window = Window();
	BMessage* current = window != NULL ? window->CurrentMessage() : NULL;
	int8 byte = 0;
	if (current != NULL)
		current->FindInt8("byte", &byte);

	if (byte == B_ENTER) {
		window->PostMessage(B_QUIT_REQUESTED);
		if (Message() != NULL) {
			BMessage* reply = new BMessage(*Message());
			// A second Enter (the window refused to quit) must report the
			// text as it is now, not the first one.
			reply->RemoveName("logtext");
			reply->AddString("logtext", Text());
			SetMessage(reply);
		}
	}
	return BTextControl::Invoke(message);
}
