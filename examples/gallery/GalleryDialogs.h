#pragma once

#include <Message.h>
#include <Messenger.h>
#include <String.h>

// Runs the blocking dialogs on threads of their own. A window thread that
// waited in an alert would still redraw, but would handle no other message
// (no menu, no click, no answer of another dialog) until the user answered;
// from a thread of its own the dialog leaves every window working.
class GalleryDialogs
{
public:
	// An "Ok" alert (text and, when not NULL, detail).
	static void ShowMessage(const char* text, const char* detail);
	// A yes/no question; target later gets a copy of reply with the bool
	// "yes" added. Nothing is sent when the target is gone by then.
	static void AskConfirmation(const char* text, BMessenger target, const BMessage& reply);

	// Waits until every dialog thread has ended. Call it after the
	// application's windows (the alerts among them) have quit, so that every
	// alert has returned.
	static void WaitForAll();

private:
	GalleryDialogs() = delete;

	struct Request;
	static void _Start(Request* request);
	static status_t _Run(void* data);
	static void _JoinFinished(bool all);
};
