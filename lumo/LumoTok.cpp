/*
 * Builds three kinds of BAlert whose main texts and button labels mostly pass through the
 * translation calls first. The message and the yes/no question block in Go() until a button is
 * chosen. The string requester returns at once instead, and leaves the sending and closing to the
 * LumoVerboseTextControl it puts inside the alert.
 */
#include "LumoTok.h"

#include <Alert.h>
#include <InterfaceDefs.h>
#include <TextView.h>
#include <View.h>

#include "LumoIntrnLoc.h"
#include "LumoLocale.h"
#include "LumoVerboseTextControl.h"

#include <string>

namespace {

const char* const kOkTitle = "lumo_generic_ok_req";
const char* const kConfirmTitle = "confirm";
const char* const kRequesterTitle = "string req";

const char* orEmpty(const char* text)
{
	return text != NULL ? text : "";
}

} // namespace

void LumoTok::OkAlert(const char* text, const char* detail)
{
	std::string body = orEmpty(LumoLocale::LocalisedOfNative(text));
	if (detail != NULL) {
		body += " :\n\n";
		// The detail is appended as given, without translation: "Failed" with detail "disk full"
		// reads "Failed :", an empty line, then "disk full".
		body += detail;
	}
	BAlert* alert = new BAlert(detail != NULL ? detail : kOkTitle, body.c_str(), "Ok", NULL, NULL,
	                           B_WIDTH_AS_USUAL, detail != NULL ? B_WARNING_ALERT : B_INFO_ALERT);
	alert->Go();
}

bool LumoTok::ConfirmAlert(const char* text)
{
	// "No" is button 0 and "Yes" is button 1, which the test on Go()'s result relies on; swapping
	// them would invert the answer.
	BAlert* alert =
	    new BAlert(kConfirmTitle, orEmpty(LumoLocale::LocalisedOfNative(text)),
	               LumoIntrnLoc::LocalisedOfNative("No"), LumoIntrnLoc::LocalisedOfNative("Yes"),
	               NULL, B_WIDTH_AS_USUAL, B_OFFSET_SPACING, B_INFO_ALERT);
	alert->SetShortcut(0, B_ESCAPE);
	alert->SetFeel(B_MODAL_APP_WINDOW_FEEL);
	// A window closed without an answer gives a negative index: that is no
	// "Yes" either.
	return alert->Go() > 0;
}

void LumoTok::AskString(BMessenger target, BMessage message, const char* initial)
{
	BAlert* alert =
	    new BAlert(kRequesterTitle, "ignored", LumoIntrnLoc::LocalisedOfNative("Cancel"), NULL,
	               NULL, B_WIDTH_FROM_WIDEST, B_INFO_ALERT);
	// Enter belongs to the field: it must not press "Cancel".
	alert->SetDefaultButton(NULL);
	alert->SetShortcut(0, B_ESCAPE);

	BTextView* textView = alert->TextView();
	// The alert's own text is not wanted, only its parent view as a place for the field.
	textView->Hide();
	BView* mainView = textView->Parent();

	LumoVerboseTextControl* field = new LumoVerboseTextControl(
	    BRect(50, 5, 300, 30), "name",
	    LumoIntrnLoc::LocalisedOfNative("enter string and hit return"), initial,
	    new BMessage(message), B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	field->SetTarget(target);
	mainView->AddChild(field);
	field->MakeFocus(true);

	alert->Go(NULL);
}
