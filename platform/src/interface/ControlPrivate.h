#pragma once

// Internal to the platform layer: small pieces that controls share with the
// other labelled or invoking classes (menu items, menu fields, string views,
// list views, tabs).

#include <SupportDefs.h>

class BInvoker;
class BMessage;
class BView;
class BWindow;

namespace BPrivate {

// A copy for free(); NULL for NULL.
char* CopyString(const char* string);

// Makes `*owned` a copy of `string`, which may point into the old text.
// False, touching nothing, when both already say the same.
bool ReplaceString(char** owned, const char* string);

// Takes a disabled view out of keyboard navigation, giving up the focus,
// and gives a view that had B_NAVIGABLE the flag back once it is enabled.
void UpdateNavigable(BView* view, bool enabled, bool* navigableWhenEnabled);

// A new copy of the message field `name` of an archive, for the caller to
// own; NULL when there is none.
BMessage* ArchivedMessage(const BMessage* archive, const char* name);

// BInvoker::Invoke(message) for a view's invoker: one without a target
// delivers to the view's `window`, for this call only.
status_t InvokeOrTellWindow(BInvoker* invoker, BWindow* window, BMessage* message);

} // namespace BPrivate
