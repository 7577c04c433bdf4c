/*
 * Turns mouse-moved messages into status line changes, reaching the window through the message's
 * target handler. Every path lets the message go on to be dispatched.
 */
#include "HelptextFilter.h"

#include <Handler.h>
#include <View.h>
#include <Message.h>

#include "LumoWindow.h"

HelptextFilter::HelptextFilter(const char* text)
    : BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE, B_MOUSE_MOVED, NULL),
      fText(text != NULL ? text : "")
{
}

HelptextFilter::~HelptextFilter() {}

filter_result HelptextFilter::Filter(BMessage* message, BHandler** target)
{
	int32 transit = message->GetInt32("be:transit", 0);
	// B_OUTSIDE_VIEW stops here, so a view the mouse is not over cannot clear another view's help.
	if (transit != B_ENTERED_VIEW && transit != B_INSIDE_VIEW && transit != B_EXITED_VIEW)
		return B_DISPATCH_MESSAGE;
	if (target == NULL || *target == NULL)
		return B_DISPATCH_MESSAGE;
	LumoWindow* window = dynamic_cast<LumoWindow*>((*target)->Looper());
	if (window == NULL)
		return B_DISPATCH_MESSAGE;

	// An empty text clears the line too, so no earlier help lingers.
	if (transit == B_EXITED_VIEW || fText.Length() == 0)
		window->SetStatus("");
	else
		window->SetStatus(fText.String());
	return B_DISPATCH_MESSAGE;
}

const char* HelptextFilter::Text() const
{
	return fText.String();
}
