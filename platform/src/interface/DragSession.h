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

// A release outside the window it happened in (a window system sends it
// there while the pointer is grabbed): asks the application's other windows
// (each with a kForwardedDrop message) which of them is under the point.
void Forward(const BMessenger& source, BPoint screenWhere);
// What a window answers to kForwardedDrop: whether the point is on it, and
// the view under it there. The first window on the point gets the drop;
// when none is, the drag ends without one.
void Claim(const BMessage* forwarded, bool onWindow, BView* view);
const uint32 kForwardedDrop = '_DFW';

} // namespace DragSession
} // namespace BPrivate
