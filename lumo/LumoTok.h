#pragma once

#include <Message.h>
#include <Messenger.h>

// Ready-made dialogs: a message with an "Ok" button, a yes/no question and
// a one-line string requester. Each alert belongs to the platform once shown
// and frees itself. All three may be called from any thread; a window that
// calls one of the blocking two keeps drawing while it waits.
class LumoTok
{
public:
	// Shows text (translated) and, when given, detail below it; waits until
	// the user presses "Ok".
	static void OkAlert(const char* text, const char* detail);

	// Asks a yes/no question (text translated); true for "Yes". Escape
	// answers "No".
	static bool ConfirmAlert(const char* text);

	// Opens a string requester and returns at once. Enter in its field sends
	// target a copy of message with the typed text in "logtext" and closes
	// the requester; Escape or "Cancel" closes it and sends nothing.
	static void AskString(BMessenger target, BMessage message, const char* initial);

private:
	LumoTok() = delete;
};
