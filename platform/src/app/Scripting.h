#pragma once

// Internal to the platform: what the handlers' scripting code shares.

#include <Message.h>
#include <View.h>
#include <PropertyInfo.h>

namespace BPrivate {

// Answers a scripting message with B_MESSAGE_NOT_UNDERSTOOD carrying
// "error" and, when given, "message" (text).
void ReplyScriptingError(BMessage* message, status_t error, const char* text);
// Adds a property table (NULL-name terminated) to a B_GET_SUPPORTED_SUITES
// answer's "messages" field.
status_t AddPropertyTable(BMessage* data, property_info* table);
// Answers a scripting message with B_REPLY, "error" B_OK and, when given,
// the reply's fields (such as "result") added by the caller.
void ReplyScriptingResult(BMessage* message, BMessage* reply);

// Whether a message asks for a handler's own property (B_GET_PROPERTY,
// B_SET_PROPERTY or B_COUNT_PROPERTIES with a direct specifier); then
// *property names it.
bool IsDirectPropertyRequest(BMessage* message, const char** property);
// Answers a property request: the reply's fields when the request's "data"
// was valid, else B_BAD_VALUE saying so.
void ReplyPropertyRequest(BMessage* message, bool valid, BMessage* reply);

// Resolves a "View" specifier on a window or view: the child at "index"
// (counted from the end for B_REVERSE_INDEX_SPECIFIER) or the view called
// "name". The specifier is popped when the view is found; otherwise the
// sender is told B_BAD_INDEX and the result is NULL.
template <typename Parent>
BHandler* ResolveScriptedChild(const Parent* parent, BMessage* message, BMessage* specifier,
                               int32 form)
{
	BView* view = NULL;
	int32 index;
	if (form == B_NAME_SPECIFIER) {
		const char* name = NULL;
		if (specifier->FindString("name", &name) == B_OK)
			view = parent->FindView(name);
	} else if (specifier->FindInt32("index", &index) == B_OK) {
		if (form == B_REVERSE_INDEX_SPECIFIER)
			index = parent->CountChildren() - 1 - index;
		if (index >= 0 && index < parent->CountChildren())
			view = parent->ChildAt(index);
	}
	if (view == NULL) {
		ReplyScriptingError(message, B_BAD_INDEX, "No such view");
		return NULL;
	}
	message->PopSpecifier();
	return view;
}

} // namespace BPrivate
