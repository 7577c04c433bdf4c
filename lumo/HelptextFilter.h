#pragma once

// Internal to the library: not installed.

#include <MessageFilter.h>
#include <String.h>

// Shows a view's help text in its LumoWindow's status line while the mouse
// is over the view, and clears the line when the mouse leaves. The view still
// receives every B_MOUSE_MOVED.
class HelptextFilter : public BMessageFilter
{
public:
	HelptextFilter(const char* text);
	virtual ~HelptextFilter();

	virtual filter_result Filter(BMessage* message, BHandler** target);

	const char* Text() const;

private:
	BString fText;
};
