/*
 * Provides helpers for owned C strings, keyboard navigation, archived messages and delivery to a
 * fallback window. Their strings come from strdup() and must be released with free().
 */
#include "ControlPrivate.h"

#include <Invoker.h>
#include <Message.h>
#include <View.h>
#include <Window.h>

#include <cstdlib>
#include <cstring>

namespace BPrivate {

char* CopyString(const char* string)
{
	return string != NULL ? strdup(string) : NULL;
}

bool ReplaceString(char** owned, const char* string)
{
	if (string == *owned || (string != NULL && *owned != NULL && strcmp(string, *owned) == 0))
		return false;
	// Copies before freeing, because the new string may lie inside the old one.
	char* copy = CopyString(string);
	free(*owned);
	*owned = copy;
	return true;
}

void UpdateNavigable(BView* view, bool enabled, bool* navigableWhenEnabled)
{
	// The flag is remembered only if it was set, so enabling never makes a view navigable that was
	// not so before.
	uint32 flags = view->Flags();
	if (!enabled && (flags & B_NAVIGABLE) != 0) {
		if (view->IsFocus())
			view->MakeFocus(false);
		view->SetFlags(flags & ~B_NAVIGABLE);
		*navigableWhenEnabled = true;
	} else if (enabled && *navigableWhenEnabled) {
		view->SetFlags(flags | B_NAVIGABLE);
		*navigableWhenEnabled = false;
	}
}

BMessage* ArchivedMessage(const BMessage* archive, const char* name)
{
	BMessage* message = new BMessage;
	if (archive->FindMessage(name, message) == B_OK)
		return message;
	delete message;
	return NULL;
}

status_t InvokeOrTellWindow(BInvoker* invoker, BWindow* window, BMessage* message)
{
	// The qualified call skips overrides. BControl::Invoke() calls this function, so a virtual
	// call would recurse.
	if (invoker->Messenger().LooperToken() != 0 || window == NULL)
		return invoker->BInvoker::Invoke(message);
	invoker->SetTarget(window);
	status_t status = invoker->BInvoker::Invoke(message);
	invoker->SetTarget(BMessenger());
	return status;
}

} // namespace BPrivate
