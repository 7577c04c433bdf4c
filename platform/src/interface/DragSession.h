#pragma once

// Internal, not part of the public API: the one drag and drop in progress
// in the process. BView::DragMessage() starts it; while it lasts the views
// under the pointer get the dragged message in MouseMoved(); the next mouse
// release in any window of the application ends it and delivers a copy of
// the message to the view under the pointer there, marked as dropped.

#include <Message.h>
#include <Messenger.h>
#include <Point.h>

#include <memory>

class BBitmap;
class BView;
class BWindow;

namespace BPrivate {
namespace DragSession {

// Starts a drag of a copy of message, replacing one in progress. `offset`
// is the pointer's place in the dragged image; `bitmap` (may be NULL) is
// owned by the session from now on.
void Start(const BMessage& message, BPoint offset, const BMessenger& replyTo, BBitmap* bitmap);
// The message being dragged, or NULL when nothing is.
std::shared_ptr<const BMessage> Current();
// Ends the drag in progress, if any: the message goes to `view` (when not
// NULL) as dropped at `screenWhere`. True when a drag ended.
bool Drop(BView* view, BPoint screenWhere);

} // namespace DragSession
} // namespace BPrivate
