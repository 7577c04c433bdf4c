/*
 * Gives a window its own framebuffer, view tree and message thread. Pointer and key events from
 * the display wait in fInput while a token travels through the message queue; the window's thread
 * trades the token for the oldest event, routes it to a view, runs the filters and hooks, then
 * lets the next one in. Changed areas gather in fDirty until one posted update message redraws the
 * tree and presents the result. Separate locks guard the input list, the deferred messages, the
 * pulse thread and the process's window list, because other threads reach those without holding
 * the window's lock.
 */
#include <Window.h>

#include <Application.h>
#include <List.h>
#include <Message.h>
#include <MessageFilter.h>
#include <MessageQueue.h>
#include <View.h>

#include <Button.h>

#include "app/LooperRegistry.h"
#include "app/Scripting.h"
#include "display/Display.h"
#include "interface/DragSession.h"
#include "interface/ViewPrivate.h"
#include "interface/WindowPrivate.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>

using BPrivate::GetDisplay;
using BPrivate::InputEvent;
using BPrivate::WindowData;

namespace {

// An extent is one less than the number of pixels it covers, so this is the largest width or
// height that PixelSize() still turns into kMaxDimension pixels.
const float kMaxWindowSize = float(BPrivate::Framebuffer::kMaxDimension - 1);
// In microseconds, as _PulseLoop() waits for it: two pulses a second.
const bigtime_t kDefaultPulseRate = 500000;
// Posting from a thread that does not hold the window's lock waits for room
// in slices, so that a window that quits meanwhile never keeps it waiting.
const bigtime_t kPostSlice = 100000;
// The modifiers that tell shortcuts apart. Other bits, such as the lock keys, are masked out
// before comparing, so that Caps Lock does not keep a shortcut from matching.
const uint32 kShortcutModifiers = B_SHIFT_KEY | B_CONTROL_KEY | B_OPTION_KEY | B_COMMAND_KEY;

// Guards sWindows and sActiveWindow. Let go before anything is posted, because a window's thread
// may need it to make progress.
std::mutex sWindowsLock;
// Never destroyed: window threads may still end while the process exits.
std::vector<BWindow*>& sWindows = *new std::vector<BWindow*>;
// NULL while no window of this process is active. RemoveWindow() clears it under the same lock, so
// it does not outlive its window.
BWindow* sActiveWindow = NULL;

// One row of a table read both ways: from type to look and feel, and back.
struct TypeLookFeel
{
	window_type type;
	window_look look;
	window_feel feel;
};

// No pair of look and feel occurs twice, which keeps the way back in TypeOf() unambiguous. A new
// row has to keep that so.
const TypeLookFeel kTypes[] = {
    {B_TITLED_WINDOW, B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL},
    {B_DOCUMENT_WINDOW, B_DOCUMENT_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL},
    {B_MODAL_WINDOW, B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL},
    {B_FLOATING_WINDOW, B_FLOATING_WINDOW_LOOK, B_FLOATING_APP_WINDOW_FEEL},
    {B_BORDERED_WINDOW, B_BORDERED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL},
};

// A type without a row, such as B_UNTYPED_WINDOW, gets the titled look and normal feel, so both
// results are set on every path.
void LookAndFeelOf(window_type type, window_look* look, window_feel* feel)
{
	for (const TypeLookFeel& entry : kTypes) {
		if (entry.type == type) {
			*look = entry.look;
			*feel = entry.feel;
			return;
		}
	}
	*look = B_TITLED_WINDOW_LOOK;
	*feel = B_NORMAL_WINDOW_FEEL;
}

// Look and feel must match in the same row: a titled look with B_MODAL_APP_WINDOW_FEEL is in no
// row and gives B_UNTYPED_WINDOW.
window_type TypeOf(window_look look, window_feel feel)
{
	for (const TypeLookFeel& entry : kTypes) {
		if (entry.look == look && entry.feel == feel)
			return entry.type;
	}
	return B_UNTYPED_WINDOW;
}

// Extents count from pixel 0, hence the added one: 99 gives 100 pixels, 99.5 is rounded up first
// and gives 101. An empty or negative extent still gives one pixel, so the framebuffer has at
// least that.
int32 PixelSize(float extent)
{
	int32 size = int32(std::ceil(extent)) + 1;
	return std::max(int32(1), std::min(size, int32(BPrivate::Framebuffer::kMaxDimension)));
}

// Replaces before it adds: adding to an existing name would append a second value, while readers
// take the first. One message may pass through here for several views.
void SetPoint(BMessage* message, const char* name, BPoint point)
{
	if (message->ReplacePoint(name, point) != B_OK)
		message->AddPoint(name, point);
}

// As SetPoint(). Route() rewrites "be:transit" this way for view after view in the same message.
void SetInt32(BMessage* message, const char* name, int32 value)
{
	if (message->ReplaceInt32(name, value) != B_OK)
		message->AddInt32(name, value);
}

bool IsPointerEvent(uint32 what)
{
	return what == B_MOUSE_DOWN || what == B_MOUSE_UP || what == B_MOUSE_MOVED;
}

bool IsKeyEvent(uint32 what)
{
	return what == B_KEY_DOWN || what == B_KEY_UP;
}

// The first character of a key message, as the key gives it.
uint32 KeyCharacter(const BMessage* message)
{
	// "bytes" holds the whole character as a string, "byte" its single bytes; the second serves
	// messages that carry no string. The casts through uchar keep bytes above 127 positive: an
	// int8 of -61 becomes 195.
	const char* bytes = message->FindString("bytes");
	if (bytes != NULL && bytes[0] != '\0')
		return uchar(bytes[0]);
	return uchar(message->FindInt8("byte"));
}

// Folds ASCII capitals, so 'Q' and 'q' name the same shortcut. Adding, removing, finding and
// matching shortcuts go through here, which is what makes their keys comparable.
uint32 ShortcutKey(uint32 key)
{
	if (key >= 'A' && key <= 'Z')
		return key - 'A' + 'a';
	return key;
}

// Filters of a list that apply to the message, as the looper applies them.
bool FilterMatches(const BMessageFilter* filter, const BMessage* message)
{
	if (!filter->FiltersAnyCommand() && filter->Command() != message->what)
		return false;
	// Delivery and source rule a message out only where the filter asks for one kind and the
	// message is of the other; a filter that asks for neither kind passes these tests.
	if (filter->MessageDelivery() == B_DROPPED_DELIVERY && !message->WasDropped())
		return false;
	if (filter->MessageDelivery() == B_PROGRAMMED_DELIVERY && message->WasDropped())
		return false;
	if (filter->MessageSource() == B_REMOTE_SOURCE && !message->IsSourceRemote())
		return false;
	if (filter->MessageSource() == B_LOCAL_SOURCE && message->IsSourceRemote())
		return false;
	return true;
}

// Visits a view before its children. The visitor is passed by reference, so what it gathers
// survives the recursion. A child's next sibling is read after the child's whole subtree was
// visited.
template <typename Visitor> void VisitTree(BView* view, Visitor& visit)
{
	visit(view);
	for (BView* child = view->ChildAt(0); child != NULL; child = child->NextSibling())
		VisitTree(child, visit);
}

} // namespace

// #pragma mark - WindowData

namespace BPrivate {

// The show level starts at 1, so a new window is hidden until its first Show(). The surface stays
// 0 until _InitData() asks the display for one, and for an offscreen window it remains 0.
WindowData::WindowData(BWindow* window)
    : fWindow(window), fTopView(NULL), fType(B_TITLED_WINDOW), fLook(B_TITLED_WINDOW_LOOK),
      fFeel(B_NORMAL_WINDOW_FEEL), fFlags(0), fWorkspaces(B_CURRENT_WORKSPACE), fMinWidth(0),
      fMaxWidth(kMaxWindowSize), fMinHeight(0), fMaxHeight(kMaxWindowSize),
      fMaxZoomWidth(kMaxWindowSize), fMaxZoomHeight(kMaxWindowSize), fShowLevel(1), fRunning(false),
      fMinimized(false), fQuitting(false), fFocus(NULL), fHover(NULL), fMouseDownView(NULL),
      fDefaultButton(NULL), fDefaultButtonHandle(NULL), fKeyMenuBar(NULL), fLastButtons(0),
      fLastModifiers(0), fUpdatePending(false), fUpdatesDisabled(0), fInUpdate(false),
      fPainterView(NULL), fUpdatingView(NULL), fSurface(0), fTransientFor(0), fSystemFrame(false),
      fPulseRate(kDefaultPulseRate), fWantsPulse(false), fPulsePending(false), fPulseStop(false)
{
}

// The window owns its shortcut messages, the posts still deferred and the input that was not
// handled.
WindowData::~WindowData()
{
	for (Shortcut& shortcut : fShortcuts)
		delete shortcut.message;
	for (BMessage* message : fDeferred)
		delete message;
	for (BMessage* message : fInput)
		delete message;
}

// Turns a display event into a message and brings it to the window's thread. B_OK means the event
// needs no further care, also when it was dropped because the window quits; B_WOULD_BLOCK asks the
// display to offer it again. A timeout of 0 tries once without waiting.
status_t WindowData::DeliverInput(const InputEvent& event, bigtime_t timeout)
{
	if (fQuitting)
		return B_OK;
	BMessage message;
	switch (event.kind) {
	case InputEvent::kMouseDown:
		message.what = B_MOUSE_DOWN;
		break;
	case InputEvent::kMouseUp:
		message.what = B_MOUSE_UP;
		break;
	// Leaving the window is a move as well, marked with kPointerLeftField below so that Route()
	// takes no view to be under the pointer.
	case InputEvent::kMouseMoved:
	case InputEvent::kMouseExited:
		message.what = B_MOUSE_MOVED;
		break;
	case InputEvent::kKeyDown:
		message.what = B_KEY_DOWN;
		break;
	case InputEvent::kKeyUp:
		message.what = B_KEY_UP;
		break;
	case InputEvent::kWheel:
		message.what = B_MOUSE_WHEEL_CHANGED;
		break;
	case InputEvent::kActivated:
	case InputEvent::kDeactivated:
		// Applied by the window's thread: telling the windows concerned may
		// wait for room in their queues, which a display must never do.
		message.what = kSystemActivationMessage;
		message.AddBool("active", event.kind == InputEvent::kActivated);
		break;
	// Reported as delivered even when the window may not be closed: any other answer would make
	// the display offer the request again.
	case InputEvent::kCloseRequested:
		if ((fFlags & B_NOT_CLOSABLE) != 0)
			return B_OK;
		message.what = B_QUIT_REQUESTED;
		break;
	// The new frame is applied in the window's thread, where MoveTo() and ResizeTo() may run their
	// hooks.
	case InputEvent::kFrameChanged:
		message.what = kSystemFrameMessage;
		message.AddRect("frame", event.frame);
		break;
	case InputEvent::kScreenChanged:
		message.what = B_SCREEN_CHANGED;
		message.AddInt64("when", event.when);
		message.AddRect("frame", event.frame);
		message.AddInt32("mode", int32(event.space));
		break;
	case InputEvent::kMinimized:
	case InputEvent::kRestored:
		message.what = B_MINIMIZE;
		message.AddInt64("when", event.when);
		message.AddBool("minimize", event.kind == InputEvent::kMinimized);
		break;
	}
	if (message.what == B_MOUSE_WHEEL_CHANGED) {
		message.AddInt64("when", event.when);
		message.AddFloat("be:wheel_delta_x", event.deltaX);
		message.AddFloat("be:wheel_delta_y", event.deltaY);
	} else if (IsPointerEvent(message.what)) {
		message.AddInt64("when", event.when);
		message.AddInt32("modifiers", int32(event.modifiers));
		message.AddPoint("where", event.where);
		message.AddInt32("buttons", int32(event.buttons));
		// The release carries the click count of its press too: controls
		// invoke on release and their targets read "clicks" from it.
		if (message.what == B_MOUSE_DOWN || message.what == B_MOUSE_UP)
			message.AddInt32("clicks", event.clicks > 0 ? event.clicks : 1);
		if (event.kind == InputEvent::kMouseExited)
			message.AddBool(kPointerLeftField, true);
	} else if (IsKeyEvent(message.what)) {
		message.AddInt64("when", event.when);
		message.AddInt32("modifiers", int32(event.modifiers));
		// One byte longer than the event's array, so the text is terminated even if the event
		// fills the array to its end.
		char bytes[sizeof(event.bytes) + 1];
		memcpy(bytes, event.bytes, sizeof(event.bytes));
		bytes[sizeof(event.bytes)] = '\0';
		// One "byte" entry for each byte of the character: a two-byte character gives two entries
		// under the same name.
		for (int32 i = 0; bytes[i] != '\0'; i++)
			message.AddInt8("byte", int8(bytes[i]));
		message.AddString("bytes", bytes);
		message.AddInt32("key", event.key);
		message.AddInt32("raw_char", event.rawChar);
	}
	// Pointer and key events wait beside the queue (see fInput); what goes
	// into the queue is a token that lets the oldest one in.
	const bool gated = IsPointerEvent(message.what) || IsKeyEvent(message.what);
	// Set while this call still answers for a waiting event, so that a timeout can take back
	// exactly that one. NULL means the event stays in fInput whatever happens to the post.
	BMessage* stored = NULL;
	BMessage* send = &message;
	BMessage token(kInputToken);
	if (gated) {
		std::lock_guard<std::mutex> lock(fInputLock);
		stored = new BMessage(message);
		fInput.push_back(stored);
		// While the window handles an event, ReleaseInput() lets the next in.
		if (fInputDispatching)
			return B_OK;
		// At most one token is meant to be on its way, since ReleaseInput() posts the next when
		// more events wait. If it is still in the queue, storing the event was enough.
		if (fInputTokens > 0) {
			if (fWindow->MessageQueue()->FindMessage(kInputToken) != NULL)
				return B_OK;
			// Someone took the token out of the queue (an application may
			// empty its window's queue), or the window is about to take
			// it: only the window can tell, so it is asked.
			token.what = kInputCheck;
			// The event stays in fInput from here on, even if the question below finds no room.
			stored = NULL;
		} else {
			fInputTokens = 1;
		}
		// A token carries no event data. The window takes the oldest stored event when the token
		// arrives, so order comes from fInput, not from the queue.
		send = &token;
	}
	// Addressed to the window itself, which routes it when it arrives. Waited
	// for in slices, so that a window that starts quitting meanwhile lets the
	// poster go.
	bigtime_t deadline = timeout == B_INFINITE_TIMEOUT
	                         ? B_INFINITE_TIMEOUT
	                         : system_time() + std::max(timeout, bigtime_t(0));
	for (;;) {
		// Tested before each slice: quitting may begin while the previous one waited.
		if (fQuitting)
			return B_OK;
		// With a timeout of 250000 the waits are 100000, 100000 and 50000 microseconds.
		bigtime_t slice = kPostSlice;
		if (deadline != B_INFINITE_TIMEOUT)
			slice = std::min(slice, std::max(bigtime_t(0), deadline - system_time()));
		status_t status = fSelf.SendMessage(send, (BHandler*)NULL, slice);
		// Success ends the loop, and so does an error that waiting cannot cure.
		if (status != B_TIMED_OUT && status != B_WOULD_BLOCK)
			return status;
		if (deadline != B_INFINITE_TIMEOUT && system_time() >= deadline) {
			// Not let in: the event goes back to the display for its next
			// try. A check that could not be posted leaves the event waiting.
			if (stored != NULL) {
				std::lock_guard<std::mutex> lock(fInputLock);
				auto it = std::find(fInput.begin(), fInput.end(), stored);
				if (it != fInput.end()) {
					fInput.erase(it);
					delete stored;
				}
				// The token counted above never entered the queue. Left at 1, the count would make
				// the next event look for it there.
				fInputTokens = 0;
				return B_WOULD_BLOCK;
			}
			// A gated event is kept in fInput and must not be offered twice; an ungated one was
			// stored nowhere, so the display has to try again.
			return gated ? B_OK : B_WOULD_BLOCK;
		}
	}
}

// The display gets the style as one snapshot, at creation and after each change through
// StyleChanged(). A field added to the style has to be copied here to arrive.
SurfaceStyle WindowData::Style() const
{
	SurfaceStyle style;
	style.look = fLook;
	style.feel = fFeel;
	style.flags = fFlags;
	style.minWidth = fMinWidth;
	style.maxWidth = fMaxWidth;
	style.minHeight = fMinHeight;
	style.maxHeight = fMaxHeight;
	style.transientFor = fTransientFor;
	return style;
}

void WindowData::StyleChanged()
{
	GetDisplay()->SetSurfaceStyle(fSurface, Style());
}

// Posts without risking a deadlock. A thread that holds the window's lock but is not the window's
// thread must not wait for room, because the window needs that lock to empty its queue. It tries
// once, and what does not fit is left for FlushDeferred().
void WindowData::Post(BMessage* message)
{
	bool holdsLock = fWindow->IsLocked() && fWindow->Thread() != find_thread(NULL);
	if (!holdsLock) {
		fSelf.SendMessage(message, (BHandler*)NULL, B_INFINITE_TIMEOUT);
		return;
	}
	status_t status = fSelf.SendMessage(message, (BHandler*)NULL, 0);
	if (status == B_TIMED_OUT || status == B_WOULD_BLOCK) {
		std::lock_guard<std::mutex> lock(fDeferredLock);
		// Copied, as the callers' messages usually live on their stacks and are gone before the
		// flush.
		fDeferred.push_back(new BMessage(*message));
	}
}

// Trades a token for the oldest waiting event. After true, fInputDispatching holds further events
// back until ReleaseInput(); after false there was no event and nothing needs releasing.
bool WindowData::TakeInput(BMessage* token)
{
	BMessage* event;
	{
		std::lock_guard<std::mutex> lock(fInputLock);
		// Guarded, so that a surplus token cannot take the count below zero.
		if (fInputTokens > 0)
			fInputTokens--;
		if (fInput.empty())
			return false;
		event = fInput.front();
		fInput.pop_front();
		fInputDispatching = true;
	}
	// The token becomes the event, so that CurrentMessage() is the event.
	*token = *event;
	delete event;
	return true;
}

// Answers kInputCheck. A new token goes out only if events wait, none is being handled and the
// counted token is really gone; otherwise the token still queued, or ReleaseInput(), brings the
// events in.
void WindowData::CheckInputTokens()
{
	{
		std::lock_guard<std::mutex> lock(fInputLock);
		// In the window's thread, so no token is half taken: one that is
		// not in the queue is gone.
		if (fInput.empty() || fInputDispatching ||
		    (fInputTokens > 0 && fWindow->MessageQueue()->FindMessage(kInputToken) != NULL))
			return;
		fInputTokens = 1;
	}
	fSelf.SendMessage(kInputToken);
}

// Ends what TakeInput() began. Events that came in meanwhile were stored without a token, so one
// is posted for them here if none is on its way.
void WindowData::ReleaseInput()
{
	{
		std::lock_guard<std::mutex> lock(fInputLock);
		fInputDispatching = false;
		if (fInput.empty() || fInputTokens > 0)
			return;
		fInputTokens = 1;
	}
	// Behind everything the previous event caused. The window's own thread
	// never waits for room in its queue.
	fSelf.SendMessage(kInputToken);
}

// The list is swapped out under the lock and posted after it is released, so that Post() in
// another thread does not wait on this loop. Messages go out in the order they were put off.
void WindowData::FlushDeferred()
{
	std::vector<BMessage*> deferred;
	{
		std::lock_guard<std::mutex> lock(fDeferredLock);
		deferred.swap(fDeferred);
	}
	for (BMessage* message : deferred) {
		fSelf.SendMessage(message, (BHandler*)NULL, B_INFINITE_TIMEOUT);
		delete message;
	}
}

// #pragma mark - Drawing

void WindowData::Invalidate(BRect rect)
{
	// An offscreen window has no surface and runs no updates, so it gathers no dirty area.
	if (fOffscreen)
		return;
	// BRect's operator& and Contains(), written out: every moved view comes
	// here twice.
	const BRect bounds = fFramebuffer.Bounds();
	rect = BRect(std::max(rect.left, bounds.left), std::max(rect.top, bounds.top),
	             std::min(rect.right, bounds.right), std::min(rect.bottom, bounds.bottom));
	if (!rect.IsValid())
		return;
	// The cover is one rectangle known to lie wholly inside fDirty. With a cover of (0, 0, 99,
	// 99), a request for (10, 10, 20, 20) adds nothing and skips the region arithmetic. Whoever
	// takes area out of fDirty must reset the cover, or later requests would be lost.
	const BRect& cover = fDirtyCover;
	if (!cover.IsValid() || !(rect.left >= cover.left && rect.right <= cover.right &&
	                          rect.top >= cover.top && rect.bottom <= cover.bottom)) {
		fDirty.Include(rect);
		// The larger rectangle is kept, as it is likelier to hold the next one: after (0, 0, 49,
		// 49), an added (60, 0, 159, 99) takes over, 9801 against 2401.
		if (!fDirtyCover.IsValid() ||
		    rect.Width() * rect.Height() > fDirtyCover.Width() * fDirtyCover.Height())
			fDirtyCover = rect;
	}
	if (!fUpdatePending)
		ScheduleUpdate();
}

void WindowData::Invalidate(const BRegion& region)
{
	if (fOffscreen)
		return;
	BRegion clipped(region);
	BRegion bounds(fFramebuffer.Bounds());
	clipped.IntersectWith(&bounds);
	if (clipped.CountRects() == 0)
		return;
	// The cover may stay as it is: fDirty only grows here, so the cover still lies inside it.
	fDirty.Include(&clipped);
	ScheduleUpdate();
}

// Keeps a single update message on its way, however many areas are invalidated. While updates are
// disabled the area just gathers, and EnableUpdates() posts for it.
void WindowData::ScheduleUpdate()
{
	if (fUpdatePending || fQuitting || fUpdatesDisabled > 0 || fOffscreen)
		return;
	fUpdatePending = true;
	BMessage update(kUpdateMessage);
	Post(&update);
}

// Follows a change of fFrame. The painter is aimed at the resized buffer, and forgetting
// fPainterView makes PainterFor() set origin and clipping anew.
void WindowData::FramebufferResized()
{
	fFramebuffer.Resize(PixelSize(fFrame.Width()), PixelSize(fFrame.Height()));
	fPainter.SetTarget(&fFramebuffer);
	fPainterView = NULL;
	BRegion bounds(fFramebuffer.Bounds());
	fDirty.IntersectWith(&bounds);
	// Dropped together with the cut above: the cover must lie inside fDirty, which may just have
	// lost part of it.
	fDirtyCover = BRect();
	Invalidate(fFramebuffer.Bounds());
}

// Draws and presents what has gathered. The pending flag is cleared first, so that an Invalidate()
// from within a Draw() can post the next update. If updates are disabled, the dirty area is left
// untouched for later.
void WindowData::Update()
{
	fUpdatePending = false;
	if (fQuitting || fUpdatesDisabled > 0)
		return;
	// Taken out before drawing: what a Draw() invalidates belongs to the next pass and must not be
	// wiped by this one.
	BRegion dirty(fDirty);
	fDirty.MakeEmpty();
	fDirtyCover = BRect();
	// Pixels painted outside an update are already in the framebuffer and only need to be shown.
	BRect present = fUnpresented;
	fUnpresented = BRect();

	if (dirty.CountRects() > 0) {
		// Presented below: what a pass that is under way still owes is
		// written first.
		fPainter.FlushBackgrounds();
		fInUpdate = true;
		// Saved: a Draw() may update the window again.
		const bool wasRect = fDirtyIsRect;
		const BRect wasDirty = fDirtyRect;
		// One rectangle is the common case and lets _DrawView() clip by comparing numbers. For
		// several, fDirtyRect is the frame around them all.
		fDirtyIsRect = dirty.CountRects() == 1;
		fDirtyRect = dirty.Frame();
		_DrawView(fTopView, BPoint(0, 0), fFramebuffer.Bounds(), dirty);
		fDirtyIsRect = wasRect;
		fDirtyRect = wasDirty;
		fInUpdate = false;
		// The painter still carries the origin and clipping of the last view drawn. Forgetting
		// that view makes the next PainterFor() set them up for drawing outside an update.
		fUpdateClipIsRect = false;
		fUpdatingView = NULL;
		fPainterView = NULL;
		BRect frame = dirty.Frame();
		// One rectangle goes to the display: (0, 0, 10, 10) unpresented and (50, 50, 60, 60) just
		// drawn make (0, 0, 60, 60).
		present = present.IsValid() ? present | frame : frame;
	}
	if (present.IsValid())
		GetDisplay()->Present(fSurface, fFramebuffer, present);
}

namespace {

// a & b, without a call.
inline BRect Intersection(BRect a, BRect b)
{
	// Rectangles that do not meet give an invalid one, with left beyond right or top beyond
	// bottom, which PixelsOf() turns into an empty clip.
	return BRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
	             std::min(a.bottom, b.bottom));
}

// The pixels a rectangle covers, as BRegion::Set() takes them.
inline clipping_rect PixelsOf(BRect rect)
{
	if (!rect.IsValid())
		return {0, 0, -1, -1};
	return {PixelCoordinate(rect.left), PixelCoordinate(rect.top), PixelCoordinate(rect.right),
	        PixelCoordinate(rect.bottom)};
}

} // namespace

// Draws the view and its children where they meet the dirty region: the
// view colour first, then Draw(), then the children on top.
void WindowData::_DrawView(BView* view, BPoint parentOffset, BRect parentVisible,
                           const BRegion& dirty)
{
	// A hidden view hides its whole subtree, so its children need no look.
	if (view->fShowLevel > 0)
		return;
	const BRect frame = view->fFrame;
	// In window coordinates. With a parent offset of (10, 20) and a parent visible in (0, 0, 99,
	// 99), a frame of (5, 5, 104, 54) moves to (15, 25, 114, 74) and is cut to (15, 25, 99, 74).
	const BRect visible(std::max(frame.left + parentOffset.x, parentVisible.left),
	                    std::max(frame.top + parentOffset.y, parentVisible.top),
	                    std::min(frame.right + parentOffset.x, parentVisible.right),
	                    std::min(frame.bottom + parentOffset.y, parentVisible.bottom));
	if (!visible.IsValid())
		return;
	BRect updateRect;
	if (fDirtyIsRect) {
		const clipping_rect clip = PixelsOf(Intersection(visible, fDirtyRect));
		if (clip.left <= clip.right && clip.top <= clip.bottom) {
			updateRect = BRect(clip.left, clip.top, clip.right, clip.bottom);
		} else {
			// Rounding may leave nothing of a view the dirty area meets.
			const clipping_rect pixels = PixelsOf(visible);
			// Only a view whose pixels lie wholly outside the dirty area is left out here.
			// Otherwise drawing goes on with an empty clip and an update rectangle that stays
			// invalid.
			if (pixels.left > fDirtyRect.right || pixels.right < fDirtyRect.left ||
			    pixels.top > fDirtyRect.bottom || pixels.bottom < fDirtyRect.top)
				return;
		}
		fUpdateClipIsRect = true;
		fUpdateClipRect = clip;
	} else {
		if (!dirty.Intersects(visible))
			return;
		_SetUpdateClip(visible, dirty);
		updateRect = _UpdateClipFrame();
	}
	// Where the view's own (0, 0) falls in the window. With a parent offset of (10, 20), a frame
	// at (5, 5) and a scroll of (0, 30) this is (15, -5), so local y 30 lands on window y 25, the
	// view's top edge.
	const BPoint offset(parentOffset.x + frame.left - view->fScroll.x,
	                    parentOffset.y + frame.top - view->fScroll.y);
	// Draw() expects the update rectangle in the view's own coordinates, while the clipping set
	// below stays in the window's.
	updateRect.left -= offset.x;
	updateRect.top -= offset.y;
	updateRect.right -= offset.x;
	updateRect.bottom -= offset.y;
	fPainter.SetOrigin(offset);
	if (fUpdateClipIsRect)
		fPainter.SetClipping(fUpdateClipRect);
	else
		fPainter.SetClipping(fUpdateClip);
	// With fPainterView set, PainterFor() hands the prepared painter straight to this view's
	// Draw(). fUpdatingView lets it restore the update clip if drawing into another view has
	// changed the painter in between.
	fPainterView = view;
	fUpdatingView = view;

	// A view that does not draw itself leaves the pixels its children fill
	// with their own colour to them.
	bool owesBackground = false;
	if (view->fViewColor != B_TRANSPARENT_COLOR) {
		if (view->fFirstChild != NULL && (view->fFlags & B_WILL_DRAW) == 0) {
			fPainter.BeginBackground(view->fViewColor);
			owesBackground = true;
		} else {
			fPainter.FillBackground(view->fViewColor);
		}
	}
	if ((view->fFlags & B_WILL_DRAW) != 0)
		view->Draw(updateRect);

	if (view->fFirstChild != NULL) {
		// Only children that meet the dirty part can have anything to draw.
		BRect childArea = Intersection(visible, fDirtyRect);
		childArea.left -= offset.x;
		childArea.top -= offset.y;
		childArea.right -= offset.x;
		childArea.bottom -= offset.y;
		// For a dirty region of several rectangles the child area comes from the frame around
		// them, so a child found here may still miss every one. _DrawView() tests each child
		// again.
		if (view->fChildIndex != NULL) {
			// Copied: a child's Draw() may change the tree.
			std::vector<BView*> children = view->fChildIndex->ChildrenIn(view, childArea);
			for (BView* child : children)
				_DrawView(child, offset, visible, dirty);
		} else {
			for (BView* child = view->fFirstChild; child != NULL; child = child->fNextSibling)
				_DrawView(child, offset, visible, dirty);
		}
	}
	if (owesBackground)
		fPainter.EndBackground();

	// The window is compared again because a Draw() below may have taken the view out of it.
	if ((view->fFlags & B_DRAW_ON_CHILDREN) != 0 && view->fWindow == fWindow) {
		// The children left the painter with their own origin and clipping, so this view's are set
		// up once more.
		_SetUpdateClip(visible, dirty);
		fPainter.SetOrigin(offset);
		_ApplyUpdateClip();
		fPainterView = view;
		fUpdatingView = view;
		view->DrawAfterChildren(updateRect);
	}
}

// A dirty region of one rectangle (the usual case) needs no region
// arithmetic.
void WindowData::_SetUpdateClip(BRect visible, const BRegion& dirty)
{
	if (fDirtyIsRect) {
		fUpdateClipIsRect = true;
		fUpdateClipRect = PixelsOf(Intersection(visible, fDirtyRect));
		return;
	}
	// fUpdateClipIsRect tells which of the two clips is current; the other may hold leftovers of
	// an earlier view.
	fUpdateClipIsRect = false;
	fUpdateClip.Set(visible);
	fUpdateClip.IntersectWith(&dirty);
}

// Sets the clipping only. The origin belongs to the view and has to be set by the caller.
void WindowData::_ApplyUpdateClip()
{
	if (fUpdateClipIsRect)
		fPainter.SetClipping(fUpdateClipRect);
	else
		fPainter.SetClipping(fUpdateClip);
}

// In window coordinates. An empty clip gives an invalid rectangle rather than one of negative
// size.
BRect WindowData::_UpdateClipFrame() const
{
	if (!fUpdateClipIsRect)
		return fUpdateClip.Frame();
	const clipping_rect& r = fUpdateClipRect;
	if (r.left > r.right || r.top > r.bottom)
		return BRect();
	return BRect(r.left, r.top, r.right, r.bottom);
}

// Lends the window's one painter, prepared for the view; another view asking for it changes its
// origin and clipping. NULL means nothing of the view can be seen. The shortcut for fPainterView
// relies on that field being cleared whenever the view's place or the clipping may have changed.
Painter* WindowData::PainterFor(BView* view)
{
	if (fPainterView == view)
		return &fPainter;
	BPoint offset;
	BRect visible;
	if (!view->_Placement(&offset, &visible))
		return NULL;
	visible = visible & fFramebuffer.Bounds();
	if (!visible.IsValid())
		return NULL;
	fPainter.SetOrigin(offset);
	// The view being updated gets its dirty clip back. Any other view may paint in all of its
	// visible part, also while an update runs.
	if (fInUpdate && view == fUpdatingView) {
		_ApplyUpdateClip();
	} else {
		fPainter.SetClipping(BRegion(visible));
		if (!fInUpdate && !fOffscreen) {
			// Drawn outside an update: shown with the next one.
			fUnpresented = fUnpresented.IsValid() ? fUnpresented | visible : visible;
			// Nothing needs to be dirty for this message: Update() then skips the drawing and just
			// presents.
			if (!fUpdatePending && fUpdatesDisabled == 0) {
				fUpdatePending = true;
				BMessage update(kUpdateMessage);
				Post(&update);
			}
		}
	}
	fPainterView = view;
	return &fPainter;
}

// #pragma mark - Events

bool WindowData::IsUsable(const BView* view) const
{
	// Tested each time a remembered view is used, since it may have been hidden since then. The
	// pointer itself must still be good, which is why ViewDetached() clears the remembered ones.
	return view != NULL && view->fWindow == fWindow && !view->_IsHiddenInTree();
}

// Goes down from the top view, converting the point into each view's coordinates, until no visible
// child contains it. The result is the top view where no child lies, and NULL outside the window.
BView* WindowData::ViewAt(BPoint where) const
{
	BView* view = fTopView;
	if (view == NULL || !view->fFrame.Contains(where))
		return NULL;
	BPoint point = view->ConvertFromParent(where);
	for (;;) {
		BView* hit = NULL;
		if (view->fChildIndex != NULL) {
			hit = view->fChildIndex->ChildAt(view, point);
		} else {
			// Last child first: _DrawView() paints it last, so it lies on top of siblings it
			// overlaps.
			for (BView* child = view->fLastChild; child != NULL; child = child->fPreviousSibling) {
				if (child->fShowLevel <= 0 && child->fFrame.Contains(point)) {
					hit = child;
					break;
				}
			}
		}
		if (hit == NULL)
			return view;
		view = hit;
		point = view->ConvertFromParent(point);
	}
}

// Adds the position in the view's own coordinates: a "where" of (60, 45) in a view placed at (50,
// 40) gives (10, 5). A message without "where" is left as it is.
void WindowData::SetViewWhere(BMessage* message, BView* view)
{
	BPoint where;
	if (message->FindPoint("where", &where) == B_OK)
		SetPoint(message, "be:view_where", where - view->_WindowOffset());
}

// Chooses the handler for a message, NULL meaning that it is dropped. Input sent directly to a
// handler keeps its target; input for the window goes by pointer position, focus or default
// button. It also records the last position, buttons and modifiers, and for moves calls other
// views' hooks on the way.
BHandler* WindowData::Route(BMessage* message, BHandler* target, bool usedPreferred)
{
	const uint32 what = message->what;
	if (what == kUpdateMessage)
		return fQuitting ? NULL : target;
	// A wheel message carries distances but no position, so the place of the last pointer event
	// decides.
	if (what == B_MOUSE_WHEEL_CHANGED && (target == fWindow || usedPreferred)) {
		// To the view under the pointer, as a person scrolling expects.
		BView* view = fQuitting ? NULL : ViewAt(fLastWhere);
		return view != NULL && view != fTopView ? view : target;
	}
	if (!IsPointerEvent(what) && !IsKeyEvent(what))
		return target;
	if (fQuitting)
		return NULL;
	// The preferred handler is the focus view, set by SetFocus(). A message that reached its
	// target that way was not aimed at this view in particular and is routed like one for the
	// window.
	bool addressedToWindow = target == fWindow || usedPreferred;

	if (IsKeyEvent(what)) {
		fLastModifiers = uint32(message->GetInt32("modifiers", 0));
		if (!addressedToWindow)
			return target;
		target = IsUsable(fFocus) ? fFocus : static_cast<BHandler*>(fWindow);
		uint32 key = KeyCharacter(message);
		// Enter goes to the default button even while another view has the focus. Shift makes no
		// difference; Command, Control or Option leave the key to the focus view.
		if (key == B_ENTER &&
		    (fLastModifiers & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY)) == 0 &&
		    IsUsable(fDefaultButton))
			target = fDefaultButton;
		return target;
	}

	BPoint where;
	bool hasWhere = message->FindPoint("where", &where) == B_OK;
	if (hasWhere)
		fLastWhere = where;
	int32 buttons;
	// A release that does not name the buttons is taken to leave none pressed.
	if (message->FindInt32("buttons", &buttons) == B_OK)
		fLastButtons = uint32(buttons);
	else if (what == B_MOUSE_UP)
		fLastButtons = 0;
	int32 modifiers;
	if (message->FindInt32("modifiers", &modifiers) == B_OK)
		fLastModifiers = uint32(modifiers);

	if (!addressedToWindow) {
		BView* view = dynamic_cast<BView*>(target);
		if (view != NULL && view->fWindow == fWindow)
			SetViewWhere(message, view);
		return target;
	}
	// Without a position no view can be chosen.
	if (!hasWhere)
		return NULL;

	switch (what) {
	case B_MOUSE_DOWN: {
		if (!fWindow->IsActive() && (fFlags & B_AVOID_FOCUS) == 0)
			fWindow->Activate(true);
		BView* view = ViewAt(where);
		// Remembered so that the release goes to the view that got the press, even if the pointer
		// has left it by then.
		fMouseDownView = view;
		if (view != NULL)
			SetViewWhere(message, view);
		return view;
	}

	case B_MOUSE_UP: {
		// A drag in progress falls on the view under the pointer, which may
		// be in another window.
		BView* under = ViewAt(where);
		const BPoint screen = where + fWindow->Frame().LeftTop();
		// A release outside the window is handed on in screen coordinates, the ones windows have
		// in common. Inside, the drop is settled here, before the view hears of the release.
		if (under == NULL && !fWindow->Bounds().Contains(where))
			BPrivate::DragSession::Forward(BMessenger(fWindow), screen);
		else
			BPrivate::DragSession::Drop(under, screen);
		BView* view = IsUsable(fMouseDownView) ? fMouseDownView : ViewAt(where);
		// The press ends here, and with it the event masks views took for its duration. Both are
		// settled before MouseUp() runs, so that the hook can set new ones.
		fMouseDownView = NULL;
		ClearMouseEventMasks();
		if (view != NULL)
			SetViewWhere(message, view);
		return view;
	}

	case B_MOUSE_MOVED: {
		// The mark is for routing alone and is taken out before views or filters see the message.
		bool left = message->GetBool(kPointerLeftField, false);
		message->RemoveName(kPointerLeftField);
		BView* under = left ? NULL : ViewAt(where);
		BView* exited = NULL;
		if (fHover != under) {
			if (IsUsable(fHover)) {
				exited = fHover;
				// Cleared before the hook runs, so that a move handled from within it does not
				// report the same exit again.
				fHover = NULL;
				SetInt32(message, "be:transit", B_EXITED_VIEW);
				SetViewWhere(message, exited);
				fWindow->_DispatchExtra(message, exited);
				// A hook or filter may have detached the current message or quit the window. The
				// message must not be touched after that.
				if (fWindow->CurrentMessage() != message || fQuitting)
					return NULL;
				// The exited view's hooks may have changed the tree.
				under = left ? NULL : ViewAt(where);
			}
			fHover = under;
			// The exit has gone out as an extra dispatch, so one move message can serve both
			// views: B_EXITED_VIEW to the old one, B_ENTERED_VIEW to the new one.
			SetInt32(message, "be:transit", B_ENTERED_VIEW);
		} else {
			SetInt32(message, "be:transit", B_INSIDE_VIEW);
		}

		// Views that asked for every pointer event hear of this one too.
		if (!fPointerViews.empty()) {
			// Copied, because a hook may change its event mask and with it the list.
			std::vector<BView*> watchers(fPointerViews);
			for (BView* view : watchers) {
				if (view == under || view == exited)
					continue;
				// Looked up in the live list before the view is touched: a hook called earlier in
				// this loop may have removed it.
				if (std::find(fPointerViews.begin(), fPointerViews.end(), view) ==
				        fPointerViews.end() ||
				    !IsUsable(view))
					continue;
				// Put back after the extra dispatch, because the same message goes on to the view
				// under the pointer and must tell it of its own transit.
				int32 transit = message->GetInt32("be:transit", B_INSIDE_VIEW);
				BPoint local = where - view->_WindowOffset();
				SetInt32(message, "be:transit",
				         view->Bounds().Contains(local) ? B_INSIDE_VIEW : B_OUTSIDE_VIEW);
				SetViewWhere(message, view);
				fWindow->_DispatchExtra(message, view);
				if (fWindow->CurrentMessage() != message || fQuitting)
					return NULL;
				SetInt32(message, "be:transit", transit);
			}
			if (!IsUsable(under))
				under = left ? NULL : ViewAt(where);
			// The hooks changed what lies under the pointer, so the transit in the message no
			// longer fits. The next move starts from the new state.
			if (under != fHover)
				return NULL;
		}
		if (under != NULL)
			SetViewWhere(message, under);
		return under;
	}
	}
	return target;
}

// Returns true when the key was used up. Command must be down, as AddShortcut() adds it to every
// shortcut.
bool WindowData::HandleShortcut(BMessage* message)
{
	uint32 modifiers = uint32(message->GetInt32("modifiers", 0));
	if ((modifiers & B_COMMAND_KEY) == 0)
		return false;
	int32 rawChar = message->GetInt32("raw_char", 0);
	// The raw character leaves modifiers out of account, so Control or Option cannot turn the key
	// into something else. The typed character stands in when there is none.
	uint32 key = ShortcutKey(rawChar > 0 ? uint32(rawChar) : KeyCharacter(message));
	modifiers &= kShortcutModifiers;
	for (Shortcut& shortcut : fShortcuts) {
		if (shortcut.key != key || shortcut.modifiers != modifiers)
			continue;
		// A copy goes out, so that the stored message serves the next press too.
		BMessage copy(*shortcut.message);
		// The first destination that applies wins: the application, the messenger made when the
		// shortcut was added, a handler that has joined a looper since, the focus view, and at
		// last the window.
		if (shortcut.toApplication) {
			if (be_app != NULL)
				be_app_messenger.SendMessage(&copy);
		} else if (shortcut.target.IsValid()) {
			shortcut.target.SendMessage(&copy);
		} else if (shortcut.handler != NULL && shortcut.handler->Looper() != NULL) {
			BMessenger(shortcut.handler).SendMessage(&copy);
		} else if (IsUsable(fFocus)) {
			BMessenger(fFocus).SendMessage(&copy);
		} else {
			Post(&copy);
		}
		return true;
	}
	return false;
}

// Moves the focus with Tab, backwards with Shift. DispatchMessage() asks here before KeyDown(), so
// views do not receive these keys through it; the key counts as used even when no view can take
// the focus.
bool WindowData::HandleNavigation(BMessage* message)
{
	uint32 modifiers = uint32(message->GetInt32("modifiers", 0));
	if (KeyCharacter(message) != B_TAB ||
	    (modifiers & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY)) != 0)
		return false;
	bool forward = (modifiers & B_SHIFT_KEY) == 0;

	// In tree order, parents before children. Hidden views are left out with everything inside
	// them.
	std::vector<BView*> navigable;
	struct Collector
	{
		std::vector<BView*>& list;
		void Visit(BView* view)
		{
			if (view->fShowLevel > 0)
				return;
			if ((view->fFlags & B_NAVIGABLE) != 0)
				list.push_back(view);
			for (BView* child = view->fFirstChild; child != NULL; child = child->fNextSibling)
				Visit(child);
		}
	} collector{navigable};
	for (BView* child = fTopView->fFirstChild; child != NULL; child = child->fNextSibling)
		collector.Visit(child);
	if (navigable.empty())
		return true;

	int32 count = int32(navigable.size());
	auto found = std::find(navigable.begin(), navigable.end(), fFocus);
	int32 index;
	// Without a focus in the list, Tab starts at the first view and Shift+Tab at the last.
	if (found == navigable.end())
		index = forward ? 0 : count - 1;
	else {
		int32 current = int32(found - navigable.begin());
		// Wraps at both ends: of three views, forward from 2 gives 3 % 3 = 0, and back from 0
		// gives (0 + 2) % 3 = 2. Adding count - 1 avoids the negative remainder that subtracting
		// one could give.
		index = forward ? (current + 1) % count : (current + count - 1) % count;
	}
	navigable[index]->MakeFocus(true);
	return true;
}

// Only the view that loses the focus is told here. The window's state changes first, so that a
// hook asking for the current focus sees the new one.
void WindowData::SetFocus(BView* view)
{
	if (view == fFocus)
		return;
	BView* previous = fFocus;
	fFocus = view;
	fWindow->SetPreferredHandler(view);
	if (previous != NULL)
		previous->MakeFocus(false);
}

// The window hears first, then its views, parents before children. The top view is left out, as it
// is no view of the application's.
void WindowData::HandleActivation(bool active)
{
	fWindow->WindowActivated(active);
	struct Notifier
	{
		bool active;
		void operator()(BView* view) { view->WindowActivated(active); }
	} notify{active};
	for (BView* child = fTopView->fFirstChild; child != NULL; child = child->fNextSibling)
		VisitTree(child, notify);
}

// Clears the pointers the window keeps to a view that leaves it. A new field that remembers a view
// has to be cleared here as well, or it may dangle once the view is deleted.
void WindowData::ViewDetached(BView* view)
{
	if (fFocus == view) {
		fFocus = NULL;
		fWindow->SetPreferredHandler(NULL);
	}
	if (fHover == view)
		fHover = NULL;
	if (fMouseDownView == view)
		fMouseDownView = NULL;
	if (fDefaultButton == view) {
		fDefaultButton = NULL;
		fDefaultButtonHandle = NULL;
	}
	if (fPainterView == view)
		fPainterView = NULL;
	if (fPlacedView == view)
		fPlacedView = NULL;
	if (fUpdatingView == view)
		fUpdatingView = NULL;
	fPointerViews.erase(std::remove(fPointerViews.begin(), fPointerViews.end(), view),
	                    fPointerViews.end());
}

// Climbs from the remembered views to their ancestors, since hiding a view hides those inside it
// too. The focus is kept, and IsUsable() passes it over while it is hidden.
void WindowData::ViewHidden(BView* view)
{
	auto inside = [view](const BView* candidate) {
		for (; candidate != NULL; candidate = candidate->fParent) {
			if (candidate == view)
				return true;
		}
		return false;
	};
	if (inside(fHover))
		fHover = NULL;
	if (inside(fMouseDownView))
		fMouseDownView = NULL;
	// Cleared whichever view it was: visible areas may have changed, and the painter's clipping
	// was made for the old ones.
	fPainterView = NULL;
}

// Brings the list in line with the view's masks, so it has to be called after either mask changes.
// A view is listed at most once.
void WindowData::UpdatePointerView(BView* view)
{
	bool wants = ((view->fEventMask | view->fMouseEventMask) & B_POINTER_EVENTS) != 0;
	auto found = std::find(fPointerViews.begin(), fPointerViews.end(), view);
	if (wants && found == fPointerViews.end())
		fPointerViews.push_back(view);
	else if (!wants && found != fPointerViews.end())
		fPointerViews.erase(found);
}

void WindowData::ClearMouseEventMasks()
{
	// Copied, since UpdatePointerView() erases from the list. A view whose lasting event mask asks
	// for pointer events stays listed.
	std::vector<BView*> views(fPointerViews);
	for (BView* view : views) {
		view->fMouseEventMask = 0;
		view->fMouseEventOptions = 0;
		UpdatePointerView(view);
	}
}

void WindowData::GetPointer(bool checkQueue, BPoint* where, uint32* buttons)
{
	*where = fLastWhere;
	*buttons = fLastButtons;
	if (!checkQueue)
		return;
	// Pointer events not handled yet: in the queue, then behind the input
	// gate. Up to the next press or release.
	auto look = [&](const BMessage* message) {
		// True means look further; false ends the search in the queue and behind the gate alike.
		if (!IsPointerEvent(message->what))
			return true;
		BPoint point;
		if (message->FindPoint("where", &point) == B_OK)
			*where = point;
		if (message->what == B_MOUSE_UP) {
			*buttons = uint32(message->GetInt32("buttons", 0));
			return false;
		}
		if (message->what == B_MOUSE_DOWN)
			return false;
		*buttons = uint32(message->GetInt32("buttons", int32(*buttons)));
		return true;
	};
	BMessageQueue* queue = fWindow->MessageQueue();
	queue->Lock();
	bool more = true;
	// From oldest to newest, so a later move overrides an earlier one.
	for (int32 i = 0; more; i++) {
		BMessage* message = queue->FindMessage(i);
		if (message == NULL)
			break;
		more = look(message);
	}
	queue->Unlock();
	// Taken only after the queue is unlocked: DeliverInput() searches the queue while it holds
	// this lock, and holding both here in the other order could deadlock.
	std::lock_guard<std::mutex> lock(fInputLock);
	for (size_t i = 0; more && i < fInput.size(); i++)
		more = look(fInput[i]);
}

// #pragma mark - Pulse

void WindowData::WantPulse()
{
	std::lock_guard<std::mutex> lock(fPulseLock);
	// HandlePulse() resets this when it finds no view to pulse, after which the thread sleeps
	// until it is set again.
	fWantsPulse = true;
	fPulseCondition.notify_all();
}

// True only if this call started the thread, so that Run() knows whether it is the one to stop it.
// After StopPulse() no thread is started again, which covers a window that quits while it is being
// shown.
bool WindowData::StartPulse()
{
	std::lock_guard<std::mutex> lock(fPulseLock);
	if (fPulseThread.joinable() || fPulseRetired)
		return false;
	fPulseStop = false;
	fPulseThread = std::thread([this] { _PulseLoop(); });
	return true;
}

void WindowData::StopPulse()
{
	// The thread is taken out under the lock: Show() may be starting it in
	// another thread at this very moment.
	std::thread pulse;
	{
		std::lock_guard<std::mutex> lock(fPulseLock);
		fPulseStop = true;
		fPulseRetired = true;
		fPulseCondition.notify_all();
		// A thread cannot join itself, so the pulse thread would leave its own handle in place. A
		// second call, as from Quit() and then the destructor, finds nothing left to join.
		if (fPulseThread.joinable() && fPulseThread.get_id() != std::this_thread::get_id())
			pulse = std::move(fPulseThread);
	}
	// Joined without the lock, which the loop needs in order to see the stop flag. The loop may be
	// posting at that moment, but for no longer than kPostSlice.
	if (pulse.joinable())
		pulse.join();
}

void WindowData::_PulseLoop()
{
	std::unique_lock<std::mutex> lock(fPulseLock);
	while (!fPulseStop) {
		// With the rate at 0 or no view interested, the thread sleeps until it is notified instead
		// of waking at intervals.
		if (fPulseRate <= 0 || !fWantsPulse) {
			fPulseCondition.wait(lock);
			continue;
		}
		fPulseCondition.wait_for(lock, std::chrono::microseconds(fPulseRate));
		// The state is tested again because it may have changed during the wait. The exchange
		// comes last, so the flag is set only when a pulse is about to be sent; with one still
		// unhandled the beat is skipped. A window busy for two seconds finds one pulse waiting,
		// not four.
		if (fPulseStop || fPulseRate <= 0 || !fWantsPulse || fPulsePending.exchange(true))
			continue;
		// Posting may wait for room; callers that change the rate or stop the pulse must not wait
		// with it.
		lock.unlock();
		BMessage pulse(B_PULSE);
		// Nothing will arrive to clear the flag when the post fails, and left set it would silence
		// the pulse for good.
		if (fSelf.SendMessage(&pulse, (BHandler*)NULL, kPostSlice) != B_OK)
			fPulsePending = false;
		lock.lock();
	}
}

void WindowData::HandlePulse()
{
	// Cleared before the hooks run, so that the next beat can be posted while they work.
	fPulsePending = false;
	int32 pulsing = 0;
	struct Pulser
	{
		int32& count;
		void Visit(BView* view)
		{
			if (view->fShowLevel > 0)
				return;
			if ((view->fFlags & B_PULSE_NEEDED) != 0) {
				count++;
				view->Pulse();
			}
			for (BView* child = view->fFirstChild; child != NULL; child = child->fNextSibling)
				Visit(child);
		}
	} pulser{pulsing};
	pulser.Visit(fTopView);
	// No visible view wanted the pulse. The thread goes to sleep until WantPulse() wakes it.
	if (pulsing == 0)
		fWantsPulse = false;
}

// #pragma mark - The window list

std::vector<BWindow*> WindowData::Windows()
{
	// Returns a copy, which callers can walk without the lock. It does not keep the windows alive.
	std::lock_guard<std::mutex> lock(sWindowsLock);
	return sWindows;
}

void WindowData::AddWindow(BWindow* window)
{
	std::lock_guard<std::mutex> lock(sWindowsLock);
	sWindows.push_back(window);
}

void WindowData::RemoveWindow(BWindow* window)
{
	std::lock_guard<std::mutex> lock(sWindowsLock);
	// Also called for offscreen windows, which were never added; nothing is found then.
	sWindows.erase(std::remove(sWindows.begin(), sWindows.end(), window), sWindows.end());
	if (sActiveWindow == window)
		sActiveWindow = NULL;
}

// Changes the record and tells the windows concerned. Going from one window to another gives two
// notices, false to the old and then true to the new, which is why the array holds two. Nothing is
// sent if the record already agrees, or if a window gives up an activation it no longer has.
void WindowData::SetActiveWindow(BWindow* window, bool active)
{
	struct Notice
	{
		BWindow* window;
		BMessenger messenger;
		bool active;
		// A window whose lock the caller holds cannot go away meanwhile.
		bool lockedByCaller;
	} notices[2];
	int32 count = 0;
	{
		std::lock_guard<std::mutex> lock(sWindowsLock);
		BWindow* previous = NULL;
		if (active) {
			if (sActiveWindow == window)
				return;
			previous = sActiveWindow;
			sActiveWindow = window;
		} else {
			if (sActiveWindow != window)
				return;
			sActiveWindow = NULL;
		}
		if (previous != NULL)
			notices[count++] = Notice{previous, previous->fData->fSelf, false, false};
		// The messenger is copied while the lock keeps the window listed. After that a window may
		// go away, and only the messenger can still be used.
		notices[count++] = Notice{window, window->fData->fSelf, active, false};
		for (int32 i = 0; i < count; i++)
			notices[i].lockedByCaller = notices[i].window->IsLocked();
	}
	// Posted outside the list's lock: posting may wait for room, and the
	// window's thread may need the list meanwhile.
	for (int32 i = 0; i < count; i++) {
		BMessage message(B_WINDOW_ACTIVATED);
		message.AddBool("active", notices[i].active);
		// Post() can put the message off when the caller holds that window's lock; waiting for
		// room here would block the window that has to make it.
		if (notices[i].lockedByCaller)
			notices[i].window->fData->Post(&message);
		else
			notices[i].messenger.SendMessage(&message);
	}
}

BWindow* WindowData::ActiveWindow()
{
	std::lock_guard<std::mutex> lock(sWindowsLock);
	return sActiveWindow;
}

} // namespace BPrivate

// #pragma mark - BWindow

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32 workspace)
    : BLooper(title)
{
	window_look look;
	window_feel feel;
	LookAndFeelOf(type, &look, &feel);
	_InitData(frame, title, look, feel, flags, workspace);
	// Overrides the type derived from look and feel, which can differ: a type that is not in the
	// table got the titled pair and would read back as B_TITLED_WINDOW.
	fData->fType = type;
}

BWindow::BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
                 uint32 workspace)
    : BLooper(title)
{
	_InitData(frame, title, look, feel, flags, workspace);
}

BWindow::BWindow(BRect bounds, BBitmap*) : BLooper("offscreen window")
{
	// Has a framebuffer and a view tree like any window, but neither a surface nor a place in the
	// window list.
	_InitData(bounds, "offscreen window", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0,
	          B_CURRENT_WORKSPACE, true);
}

void BWindow::_InitData(BRect frame, const char* title, window_look look, window_feel feel,
                        uint32 flags, uint32 workspace, bool offscreen)
{
	// Comes first, as Bounds(), AddShortcut() and attaching the top view all read it.
	fData = new WindowData(this);
	fData->fOffscreen = offscreen;
	fData->fSelf = BMessenger(this);
	fData->fTitle = title != NULL ? title : "";
	fData->fLook = look;
	fData->fFeel = feel;
	fData->fType = TypeOf(look, feel);
	fData->fFlags = flags;
	fData->fWorkspaces = workspace;
	// A size below zero or beyond the largest is forced into range and the frame rebuilt from its
	// left top corner: (10, 10, 5, 5) becomes (10, 10, 10, 10), a single pixel.
	float width = std::max(0.0f, std::min(frame.Width(), kMaxWindowSize));
	float height = std::max(0.0f, std::min(frame.Height(), kMaxWindowSize));
	fData->fFrame = BRect(frame.left, frame.top, frame.left + width, frame.top + height);
	fData->fFramebuffer.Resize(PixelSize(width), PixelSize(height));
	fData->fPainter.SetTarget(&fData->fFramebuffer);

	// The application's views become children of this one, and it follows the window's size. It
	// exists as long as the window does, so code here uses fTopView mostly unchecked.
	BView* top = new BView(Bounds(), "top view", B_FOLLOW_ALL, 0);
	fData->fTopView = top;
	top->_Attach(this);
	top->_CallAttached();
	top->_CallAllAttached();

	// Standard shortcuts; applications may remove them.
	AddShortcut('q', 0, new BMessage(B_QUIT_REQUESTED));
	// AddShortcut() appends, so the last entry is the one just added. Command+Q goes to the
	// application, Command+W below to this window.
	fData->fShortcuts.back().toApplication = true;
	if ((flags & B_NOT_CLOSABLE) == 0)
		AddShortcut('w', 0, new BMessage(B_QUIT_REQUESTED), this);
	AddShortcut('x', 0, new BMessage(B_CUT));
	AddShortcut('c', 0, new BMessage(B_COPY));
	AddShortcut('v', 0, new BMessage(B_PASTE));
	AddShortcut('a', 0, new BMessage(B_SELECT_ALL));
	AddShortcut('z', 0, new BMessage(B_UNDO));
	// Not on the screen nor among the application's windows.
	if (offscreen)
		return;

	// Late on purpose: the display receives fData here, so its frame, style and view tree have to
	// be complete by then.
	fData->fSurface = GetDisplay()->CreateSurface(fData->fFrame, title, fData->Style(), fData);
	WindowData::AddWindow(this);
	BPrivate::LooperRegistry::Default().SetWindow(this, this);
	fData->Invalidate(Bounds());
}

BWindow::~BWindow()
{
	WindowData* data = fData;
	// Set before anything is taken down: from here on input, routing and updates turn away. The
	// pulse thread is joined next, because it uses this object.
	data->fQuitting = true;
	data->StopPulse();
	if (!data->fOffscreen)
		GetDisplay()->DestroySurface(data->fSurface);
	WindowData::RemoveWindow(this);

	// Detached while fData still exists, as the views' hooks may ask the window for its state.
	BView* top = data->fTopView;
	top->_CallDetached();
	top->_CallAllDetached();
	top->_Detach();
	data->fTopView = NULL;
	delete top;
	// Listed as a window until its views are gone: the application waits for
	// the list to empty before it lets the process end.
	BPrivate::LooperRegistry::Default().SetWindow(this, NULL);

	fData = NULL;
	delete data;
}

void BWindow::Quit()
{
	// A second call must neither hide the window again nor send the application another quit
	// request.
	if (!fData->fQuitting) {
		fData->fQuitting = true;
		Hide();
		if ((fData->fFlags & B_QUIT_ON_WINDOW_CLOSE) != 0 && be_app != NULL)
			be_app_messenger.SendMessage(B_QUIT_REQUESTED);
	}
	// Has to come before BLooper::Quit(), after which this object may no longer exist.
	fData->StopPulse();
	BLooper::Quit();
}

bool BWindow::QuitRequested()
{
	// Agrees by default; a subclass returns false to stay open.
	return true;
}

thread_id BWindow::Run()
{
	// The pulse starts first: once the looper runs, the window may be quit
	// and deleted by its own thread before Run() returns here.
	WindowData* data = fData;
	bool startedPulse = data->StartPulse();
	thread_id thread = BLooper::Run();
	// The looper never started, so the window is still there. Only a pulse this call started is
	// stopped.
	if (thread < B_OK && startedPulse)
		data->StopPulse();
	return thread;
}

BHandler* BWindow::_DetermineTarget(BMessage* message, BHandler* target, bool usedPreferred)
{
	// NULL tells the looper that nothing is left to dispatch. The check, the token and the event
	// it stands for are all dealt with before returning.
	if (message->what == BPrivate::kInputCheck) {
		fData->CheckInputTokens();
		return NULL;
	}
	if (message->what != BPrivate::kInputToken)
		return fData->Route(message, target, usedPreferred);
	// Input from the display is handled here whole, filters included (one
	// may skip it), so that the next event is let in only afterwards.
	if (!fData->TakeInput(message))
		return NULL;
	// Routed as addressed to the window, because a token says nothing about a view.
	target = fData->Route(message, this, false);
	if (target != NULL)
		target = _TopLevelFilter(message, target);
	if (target != NULL)
		DispatchMessage(message, target);
	// Reached on every path after TakeInput() succeeded, also when routing or a filter dropped the
	// event. Without it fInputDispatching would stay set and no further pointer or key event would
	// come in.
	fData->ReleaseInput();
	return NULL;
}

// Gives a second view the message the looper is already working on. That view's turn did not pass
// through the looper, so the common filters and then the handler's own are applied here, in that
// order.
void BWindow::_DispatchExtra(BMessage* message, BView* view)
{
	BHandler* target = view;
	if (BList* filters = CommonFilterList()) {
		for (int32 i = 0; i < filters->CountItems() && target != NULL; i++) {
			BMessageFilter* filter = static_cast<BMessageFilter*>(filters->ItemAt(i));
			if (!FilterMatches(filter, message))
				continue;
			// A filter may also put another handler in place of the target, or NULL, which ends
			// the loop and drops the message.
			if (filter->Filter(message, &target) == B_SKIP_MESSAGE)
				return;
		}
	}
	if (target != NULL)
		target = _HandlerFilter(message, target);
	if (target != NULL)
		DispatchMessage(message, target);
}

void BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	WindowData* data = fData;
	BView* view = dynamic_cast<BView*>(handler);
	// A view of another window is treated as no view, since its hooks count on that window's lock
	// being held.
	if (view != NULL && view->fWindow != this)
		view = NULL;

	switch (message->what) {
	case BPrivate::DragSession::kForwardedDrop: {
		const BRect frame = Frame();
		BPoint screen;
		message->FindPoint("be:screen_where", &screen);
		// The claim is made with either answer; a quitting or hidden window, or one the point
		// misses, says no.
		const bool onWindow = !data->fQuitting && !IsHidden() && frame.Contains(screen);
		BPrivate::DragSession::Claim(message, onWindow,
		                             onWindow ? data->ViewAt(screen - frame.LeftTop()) : NULL);
		break;
	}
	case B_MOUSE_DOWN:
	case B_MOUSE_UP:
	case B_MOUSE_MOVED: {
		if (data->fQuitting || view == NULL || view->_IsHiddenInTree())
			break;
		// Worked out again, because a filter may have chosen another view since Route().
		data->SetViewWhere(message, view);
		BPoint where;
		if (message->FindPoint("be:view_where", &where) != B_OK)
			break;
		if (message->what == B_MOUSE_DOWN)
			view->MouseDown(where);
		else if (message->what == B_MOUSE_UP)
			view->MouseUp(where);
		else
			view->MouseMoved(where, uint32(message->GetInt32("be:transit", B_INSIDE_VIEW)),
			                 BPrivate::DragSession::Current().get());
		break;
	}

	case B_KEY_DOWN:
	case B_KEY_UP: {
		if (data->fQuitting)
			break;
		// Shortcuts come before Tab navigation, and both before the focus view, which sees only
		// the keys that neither uses.
		if (message->what == B_KEY_DOWN &&
		    (data->HandleShortcut(message) || data->HandleNavigation(message)))
			break;
		if (view == NULL) {
			// A handler that is no view has no key hooks and gets the plain message. A key left
			// with the window itself ends here.
			if (handler != this && handler != NULL)
				handler->MessageReceived(message);
			break;
		}
		if (view->_IsHiddenInTree())
			break;
		// Messages without the text field give an empty string and a length of 0, so the hooks get
		// no NULL.
		const char* bytes = message->FindString("bytes");
		if (bytes == NULL)
			bytes = "";
		if (message->what == B_KEY_DOWN)
			view->KeyDown(bytes, int32(strlen(bytes)));
		else
			view->KeyUp(bytes, int32(strlen(bytes)));
		break;
	}

	case BPrivate::kUpdateMessage:
		if (handler == this)
			data->Update();
		break;

	case B_WINDOW_ACTIVATED:
		if (handler == this) {
			if (!data->fQuitting)
				data->HandleActivation(message->GetBool("active", true));
		} else
			BLooper::DispatchMessage(message, handler);
		break;

	case BPrivate::kSystemActivationMessage:
		// Only the process's record changes: the window system already
		// knows, so nothing goes back to the display.
		if (handler == this && !data->fQuitting) {
			bool active = message->GetBool("active", true);
			// The window may have been hidden since the display sent this, and a hidden window
			// must not be recorded as active. Losing the activation is taken over in any case.
			if (!active || !IsHidden())
				WindowData::SetActiveWindow(this, active);
		}
		break;

	case BPrivate::kSystemFrameMessage:
		if (handler == this && !data->fQuitting) {
			BRect frame;
			message->FindRect("frame", &frame);
			// Keeps MoveTo() and ResizeTo() from sending the frame back to the display it came
			// from. Their hooks run as for any other change.
			data->fSystemFrame = true;
			MoveTo(frame.LeftTop());
			ResizeTo(frame.Width(), frame.Height());
			data->fSystemFrame = false;
		}
		break;

	case B_PULSE:
		if (handler == this)
			data->HandlePulse();
		else
			BLooper::DispatchMessage(message, handler);
		break;

	case B_ZOOM:
		if (handler == this)
			Zoom();
		else
			BLooper::DispatchMessage(message, handler);
		break;

	case B_MINIMIZE:
		if (handler == this)
			Minimize(message->GetBool("minimize", true));
		else
			BLooper::DispatchMessage(message, handler);
		break;

	case B_SCREEN_CHANGED:
		if (handler == this) {
			BRect frame;
			// Stands if the message names no mode.
			int32 mode = B_RGB32;
			message->FindRect("frame", &frame);
			message->FindInt32("mode", &mode);
			ScreenChanged(frame, color_space(mode));
		} else
			BLooper::DispatchMessage(message, handler);
		break;

	default:
		BLooper::DispatchMessage(message, handler);
		break;
	}

	// Still valid after Quit() from this thread: the looper deletes itself
	// only once this returns.
	data->FlushDeferred();
	// Catches an area left dirty with no update on its way. ScheduleUpdate() still refuses while
	// updates are disabled or the window quits.
	if (data->fDirty.CountRects() > 0 && !data->fUpdatePending)
		data->ScheduleUpdate();
}

// The order matters: ResolveSpecifier() knows the child view entry by its index, 4. The empty
// entry ends the table.
static property_info sWindowProperties[] = {
    {"Title",
     {B_GET_PROPERTY, B_SET_PROPERTY, 0},
     {B_DIRECT_SPECIFIER, 0},
     "The window's title.",
     0,
     {B_STRING_TYPE},
     {},
     {}},
    {"Frame",
     {B_GET_PROPERTY, B_SET_PROPERTY, 0},
     {B_DIRECT_SPECIFIER, 0},
     "The window's frame, in screen coordinates.",
     0,
     {B_RECT_TYPE},
     {},
     {}},
    {"Hidden",
     {B_GET_PROPERTY, B_SET_PROPERTY, 0},
     {B_DIRECT_SPECIFIER, 0},
     "Whether the window is hidden.",
     0,
     {B_BOOL_TYPE},
     {},
     {}},
    {"Active",
     {B_GET_PROPERTY, B_SET_PROPERTY, 0},
     {B_DIRECT_SPECIFIER, 0},
     "Whether the window is active.",
     0,
     {B_BOOL_TYPE},
     {},
     {}},
    {"View",
     {},
     {B_INDEX_SPECIFIER, B_REVERSE_INDEX_SPECIFIER, B_NAME_SPECIFIER, 0},
     "A child view by index or a view by name.",
     0,
     {},
     {},
     {}},
    {"View",
     {B_COUNT_PROPERTIES, 0},
     {B_DIRECT_SPECIFIER, 0},
     "Returns the number of child views.",
     0,
     {B_INT32_TYPE},
     {},
     {}},
    {}};

BHandler* BWindow::ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier, int32 what,
                                    const char* property)
{
	BPropertyInfo info(sWindowProperties);
	const int32 match = info.FindMatch(message, index, specifier, what, property);
	// Index 4 is the "View" entry with specifiers, which leads on to a child. The other matches
	// are answered by the window, and what the table lacks goes to the looper.
	if (match == 4)
		return BPrivate::ResolveScriptedChild(this, message, specifier, what);
	if (match >= 0)
		return this;
	return BLooper::ResolveSpecifier(message, index, specifier, what, property);
}

status_t BWindow::GetSupportedSuites(BMessage* data)
{
	if (data == NULL)
		return B_BAD_VALUE;
	status_t status = data->AddString("suites", "suite/vnd.Be-window");
	if (status == B_OK)
		status = BPrivate::AddPropertyTable(data, sWindowProperties);
	if (status != B_OK)
		return status;
	return BLooper::GetSupportedSuites(data);
}

// The window's direct properties; false when the message is not one of them.
static bool handleWindowProperty(BWindow* window, BMessage* message)
{
	const char* property;
	if (!BPrivate::IsDirectPropertyRequest(message, &property))
		return false;
	const uint32 command = message->what;
	const bool get = command == B_GET_PROPERTY;
	const bool set = command == B_SET_PROPERTY;
	BMessage reply(B_REPLY);
	// Turns false when the data of a set request is missing or unusable; the window is then left
	// unchanged.
	bool valid = true;
	if (strcmp(property, "Title") == 0 && (get || set)) {
		const char* title;
		if (get)
			reply.AddString("result", window->Title() != NULL ? window->Title() : "");
		else if ((valid = message->FindString("data", &title) == B_OK))
			window->SetTitle(title);
	} else if (strcmp(property, "Frame") == 0 && (get || set)) {
		BRect frame;
		if (get)
			reply.AddRect("result", window->Frame());
		else if ((valid = message->FindRect("data", &frame) == B_OK && frame.IsValid())) {
			window->MoveTo(frame.LeftTop());
			window->ResizeTo(frame.Width(), frame.Height());
		}
	} else if (strcmp(property, "Hidden") == 0 && (get || set)) {
		bool hidden;
		if (get)
			reply.AddBool("result", window->IsHidden());
		else if ((valid = message->FindBool("data", &hidden) == B_OK)) {
			// Hide() counts its calls, so asking twice for a hidden window must not raise the
			// level a second time.
			if (hidden && !window->IsHidden())
				window->Hide();
			else if (!hidden && window->IsHidden())
				window->Show();
		}
	} else if (strcmp(property, "Active") == 0 && (get || set)) {
		bool active;
		if (get)
			reply.AddBool("result", window->IsActive());
		else if ((valid = message->FindBool("data", &active) == B_OK))
			window->Activate(active);
	} else if (strcmp(property, "View") == 0 && command == B_COUNT_PROPERTIES) {
		reply.AddInt32("result", window->CountChildren());
	} else
		return false;
	// Bad data is answered too and counts as handled. Only requests that match none of the
	// branches go on to the looper.
	BPrivate::ReplyPropertyRequest(message, valid, &reply);
	return true;
}

void BWindow::MessageReceived(BMessage* message)
{
	if (handleWindowProperty(this, message))
		return;
	switch (message->what) {
	case B_CUT:
	case B_COPY:
	case B_PASTE:
	case B_SELECT_ALL:
	case B_UNDO:
		// Edit menu items deliver to the window; the editing is the focus
		// view's business.
		if (BView* focus = CurrentFocus()) {
			focus->MessageReceived(message);
			return;
		}
		break;
	}
	BLooper::MessageReceived(message);
}

// #pragma mark - Hooks

void BWindow::FrameMoved(BPoint) {}

void BWindow::FrameResized(float, float) {}

void BWindow::WindowActivated(bool) {}

void BWindow::Zoom(BPoint origin, float width, float height)
{
	MoveTo(origin);
	ResizeTo(width, height);
}

void BWindow::Minimize(bool minimize)
{
	fData->fMinimized = minimize;
	// Also when the window system did it and tells us: it ignores a request
	// for the state the surface is in.
	GetDisplay()->SetSurfaceMinimized(fData->fSurface, minimize);
}

void BWindow::MenusBeginning() {}

void BWindow::MenusEnded() {}

void BWindow::WorkspacesChanged(uint32, uint32) {}

void BWindow::ScreenChanged(BRect, color_space) {}

// Fits the screen to the zoom limits and then to the size limits, the minimum winning: a screen
// width of 1919 with a zoom limit of 800 and a maximum of 600 gives 600. The result goes through
// the Zoom() hook, so a subclass can act on it.
void BWindow::Zoom()
{
	BRect screen = GetDisplay()->ScreenFrame();
	float width = std::min(screen.Width(), fData->fMaxZoomWidth);
	float height = std::min(screen.Height(), fData->fMaxZoomHeight);
	width = std::max(fData->fMinWidth, std::min(width, fData->fMaxWidth));
	height = std::max(fData->fMinHeight, std::min(height, fData->fMaxHeight));
	Zoom(screen.LeftTop(), width, height);
}

bool BWindow::IsMinimized() const
{
	return fData->fMinimized;
}

// #pragma mark - Views

void BWindow::AddChild(BView* child, BView* before)
{
	// The window's children are those of its top view, here and in the calls below. The top view
	// itself is not handed out: FindView() gives NULL where only it is hit.
	fData->fTopView->AddChild(child, before);
}

bool BWindow::RemoveChild(BView* child)
{
	return fData->fTopView->RemoveChild(child);
}

int32 BWindow::CountChildren() const
{
	return fData->fTopView->CountChildren();
}

BView* BWindow::ChildAt(int32 index) const
{
	return fData->fTopView->ChildAt(index);
}

BView* BWindow::FindView(const char* name) const
{
	return fData->fTopView->FindView(name);
}

BView* BWindow::FindView(BPoint point) const
{
	BView* view = fData->ViewAt(point);
	return view == fData->fTopView ? NULL : view;
}

BView* BWindow::CurrentFocus() const
{
	return fData->fFocus;
}

// The buttons hear of it through MakeDefault(), after the window changed,
// so that a button asking the window (from its own MakeDefault()) sees the
// new state.
void BWindow::SetDefaultButton(BButton* button)
{
	WindowData* data = fData;
	if (button == data->fDefaultButtonHandle)
		return;
	BButton* previous = data->fDefaultButtonHandle;
	// The first pointer serves routing and ViewDetached(), the second DefaultButton() and the
	// calls to MakeDefault(). They have to change together.
	data->fDefaultButton = button;
	data->fDefaultButtonHandle = button;
	if (previous != NULL)
		previous->MakeDefault(false);
	if (button != NULL)
		button->MakeDefault(true);
}

BButton* BWindow::DefaultButton() const
{
	return fData->fDefaultButtonHandle;
}

void BWindow::SetKeyMenuBar(BMenuBar* menuBar)
{
	fData->fKeyMenuBar = menuBar;
}

BMenuBar* BWindow::KeyMenuBar() const
{
	return fData->fKeyMenuBar;
}

// #pragma mark - Showing and activation

void BWindow::Show()
{
	WindowData* data = fData;
	// Hide() calls are counted: after two of them the first Show() goes from 2 to 1 and the window
	// stays hidden. Showing a visible window changes nothing.
	if (data->fShowLevel > 0 && --data->fShowLevel == 0) {
		if (IsModal()) {
			// A dialog belongs to the window that was active when it came up.
			BWindow* owner = WindowData::ActiveWindow();
			BPrivate::surface_id transientFor =
			    owner != NULL && owner != this ? WindowData::SurfaceOf(owner) : 0;
			// Sent before the surface becomes visible, so that the display knows the owner when
			// the dialog appears.
			if (transientFor != data->fTransientFor) {
				data->fTransientFor = transientFor;
				data->StyleChanged();
			}
		}
		GetDisplay()->SetSurfaceVisible(data->fSurface, true);
		data->Invalidate(Bounds());
		if ((data->fFlags & B_AVOID_FOCUS) == 0)
			Activate(true);
	}
	// The first Show() starts the thread even if the window stays hidden. Run() comes last because
	// the window's own thread may delete the window once it runs.
	if (!data->fRunning) {
		data->fRunning = true;
		BPrivate::ReportMissingDisplay();
		Run();
	}
}

void BWindow::Hide()
{
	WindowData* data = fData;
	// Only the step from 0 to 1 hides the surface; further calls just raise the level.
	if (data->fShowLevel++ == 0) {
		GetDisplay()->SetSurfaceVisible(data->fSurface, false);
		if (IsActive())
			Activate(false);
		// Forgotten without an exit notice. The next move after showing counts as entering.
		data->fHover = NULL;
	}
}

bool BWindow::IsHidden() const
{
	return fData->fShowLevel > 0;
}

void BWindow::Activate(bool active)
{
	// Holds for activation only: a window that was just hidden must still be able to give up being
	// active, as Hide() does.
	if (active && ((fData->fFlags & B_AVOID_FOCUS) != 0 || IsHidden()))
		return;
	WindowData::SetActiveWindow(this, active);
	if (active)
		GetDisplay()->ActivateSurface(fData->fSurface);
}

bool BWindow::IsActive() const
{
	return WindowData::ActiveWindow() == this;
}

bool BWindow::IsFront() const
{
	return IsActive();
}

bool BWindow::IsModal() const
{
	return fData->fFeel == B_MODAL_SUBSET_WINDOW_FEEL || fData->fFeel == B_MODAL_APP_WINDOW_FEEL ||
	       fData->fFeel == B_MODAL_ALL_WINDOW_FEEL;
}

bool BWindow::IsFloating() const
{
	return fData->fFeel == B_FLOATING_SUBSET_WINDOW_FEEL ||
	       fData->fFeel == B_FLOATING_APP_WINDOW_FEEL || fData->fFeel == B_FLOATING_ALL_WINDOW_FEEL;
}

// #pragma mark - Geometry

BRect BWindow::Frame() const
{
	return fData->fFrame;
}

BRect BWindow::Bounds() const
{
	// The frame's size moved to (0, 0): (100, 50, 299, 149) gives (0, 0, 199, 99).
	return BRect(0, 0, fData->fFrame.Width(), fData->fFrame.Height());
}

void BWindow::MoveTo(BPoint where)
{
	WindowData* data = fData;
	// Moving to the same place calls no hook and sends nothing. The content needs no redrawing
	// either way, as the framebuffer does not depend on the position.
	if (where == data->fFrame.LeftTop())
		return;
	data->fFrame.OffsetTo(where);
	if (!data->fSystemFrame)
		GetDisplay()->SetSurfaceFrame(data->fSurface, data->fFrame);
	FrameMoved(where);
}

void BWindow::MoveTo(float x, float y)
{
	MoveTo(BPoint(x, y));
}

void BWindow::MoveBy(float dx, float dy)
{
	MoveTo(BPoint(fData->fFrame.left + dx, fData->fFrame.top + dy));
}

void BWindow::ResizeTo(float width, float height)
{
	WindowData* data = fData;
	// The minimum is applied last and so wins over the maximum: with limits of 100 and 300, a
	// width of 500 becomes 300 and one of 50 becomes 100. The range the framebuffer can hold then
	// has the final word.
	width = std::max(data->fMinWidth, std::min(width, data->fMaxWidth));
	height = std::max(data->fMinHeight, std::min(height, data->fMaxHeight));
	width = std::max(0.0f, std::min(width, kMaxWindowSize));
	height = std::max(0.0f, std::min(height, kMaxWindowSize));
	if (width == data->fFrame.Width() && height == data->fFrame.Height())
		return;
	data->fFrame.right = data->fFrame.left + width;
	data->fFrame.bottom = data->fFrame.top + height;
	// Resized before the views, because what they invalidate is cut to the framebuffer's bounds.
	// FrameResized() comes last and finds all of it in place.
	data->FramebufferResized();
	if (!data->fSystemFrame)
		GetDisplay()->SetSurfaceFrame(data->fSurface, data->fFrame);
	data->fTopView->ResizeTo(width, height);
	FrameResized(width, height);
}

void BWindow::ResizeBy(float dx, float dy)
{
	ResizeTo(fData->fFrame.Width() + dx, fData->fFrame.Height() + dy);
}

void BWindow::CenterOnScreen()
{
	BRect screen = GetDisplay()->ScreenFrame();
	BRect frame = Frame();
	// Rounded down to whole pixels: a window 300 wide on a screen of 1023 would start at 361.5 and
	// is put at 361.
	MoveTo(std::floor(screen.left + (screen.Width() - frame.Width()) / 2),
	       std::floor(screen.top + (screen.Height() - frame.Height()) / 2));
}

void BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
	WindowData* data = fData;
	data->fMinWidth = std::max(0.0f, minWidth);
	// A maximum below the minimum is raised to it, so the range is never empty.
	data->fMaxWidth = std::max(data->fMinWidth, maxWidth);
	data->fMinHeight = std::max(0.0f, minHeight);
	data->fMaxHeight = std::max(data->fMinHeight, maxHeight);
	data->StyleChanged();
	// Asks for the present size again, which changes something only if the new limits no longer
	// allow it. The display has the limits by then.
	ResizeTo(data->fFrame.Width(), data->fFrame.Height());
}

void BWindow::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
                            float* maxHeight) const
{
	// Any of the pointers may be NULL for a limit the caller does not need.
	if (minWidth != NULL)
		*minWidth = fData->fMinWidth;
	if (maxWidth != NULL)
		*maxWidth = fData->fMaxWidth;
	if (minHeight != NULL)
		*minHeight = fData->fMinHeight;
	if (maxHeight != NULL)
		*maxHeight = fData->fMaxHeight;
}

void BWindow::SetZoomLimits(float maxWidth, float maxHeight)
{
	// Takes effect at the next Zoom(); the current size stays.
	fData->fMaxZoomWidth = maxWidth;
	fData->fMaxZoomHeight = maxHeight;
}

// Adds the frame's left top corner: (10, 20) in a window at (100, 50) is (110, 70) on the screen.
// The versions that take a value work on their own copy.
void BWindow::ConvertToScreen(BPoint* point) const
{
	*point += fData->fFrame.LeftTop();
}

BPoint BWindow::ConvertToScreen(BPoint point) const
{
	ConvertToScreen(&point);
	return point;
}

void BWindow::ConvertToScreen(BRect* rect) const
{
	rect->OffsetBy(fData->fFrame.LeftTop());
}

BRect BWindow::ConvertToScreen(BRect rect) const
{
	ConvertToScreen(&rect);
	return rect;
}

// The reverse of ConvertToScreen(): (110, 70) on the screen is (10, 20) in a window at (100, 50).
void BWindow::ConvertFromScreen(BPoint* point) const
{
	*point -= fData->fFrame.LeftTop();
}

BPoint BWindow::ConvertFromScreen(BPoint point) const
{
	ConvertFromScreen(&point);
	return point;
}

void BWindow::ConvertFromScreen(BRect* rect) const
{
	rect->OffsetBy(-fData->fFrame.left, -fData->fFrame.top);
}

BRect BWindow::ConvertFromScreen(BRect rect) const
{
	ConvertFromScreen(&rect);
	return rect;
}

// #pragma mark - Attributes

const char* BWindow::Title() const
{
	// Points into the window's own string, so it is good only until the title is set again or the
	// window goes away.
	return fData->fTitle.c_str();
}

void BWindow::SetTitle(const char* title)
{
	fData->fTitle = title != NULL ? title : "";
	GetDisplay()->SetSurfaceTitle(fData->fSurface, fData->fTitle.c_str());
}

window_type BWindow::Type() const
{
	return fData->fType;
}

// Keeps the type as asked for, while SetLook() and SetFeel() derive it from the pair they leave
// behind.
status_t BWindow::SetType(window_type type)
{
	window_look look;
	window_feel feel;
	LookAndFeelOf(type, &look, &feel);
	fData->fLook = look;
	fData->fFeel = feel;
	fData->fType = type;
	fData->StyleChanged();
	return B_OK;
}

window_look BWindow::Look() const
{
	return fData->fLook;
}

// The type follows: a normal window given the bordered look becomes B_BORDERED_WINDOW, a modal one
// becomes B_UNTYPED_WINDOW, as no row holds that pair.
status_t BWindow::SetLook(window_look look)
{
	fData->fLook = look;
	fData->fType = TypeOf(look, fData->fFeel);
	fData->StyleChanged();
	return B_OK;
}

window_feel BWindow::Feel() const
{
	return fData->fFeel;
}

status_t BWindow::SetFeel(window_feel feel)
{
	fData->fFeel = feel;
	fData->fType = TypeOf(fData->fLook, feel);
	fData->StyleChanged();
	return B_OK;
}

uint32 BWindow::Flags() const
{
	return fData->fFlags;
}

// Command+W was settled at construction by B_NOT_CLOSABLE and is not added or removed here.
status_t BWindow::SetFlags(uint32 flags)
{
	fData->fFlags = flags;
	fData->StyleChanged();
	return B_OK;
}

uint32 BWindow::Workspaces() const
{
	return fData->fWorkspaces;
}

void BWindow::SetWorkspaces(uint32 workspaces)
{
	fData->fWorkspaces = workspaces;
}

// #pragma mark - Updates

void BWindow::UpdateIfNeeded()
{
	// Draws at once in the calling thread instead of waiting for the queued message, which then
	// finds nothing left unless more was invalidated.
	if (fData->fDirty.CountRects() > 0 || fData->fUnpresented.IsValid())
		fData->Update();
}

void BWindow::DisableUpdates()
{
	// Counted, so calls may nest; the same number of EnableUpdates() calls ends it.
	fData->fUpdatesDisabled++;
}

void BWindow::EnableUpdates()
{
	// An extra call without a matching DisableUpdates() does nothing, as the count stops at 0.
	if (fData->fUpdatesDisabled > 0 && --fData->fUpdatesDisabled == 0) {
		if (fData->fDirty.CountRects() > 0 || fData->fUnpresented.IsValid()) {
			// Posts whatever the flag said, so that what gathered while updates were off is sure
			// to have a message behind it.
			fData->fUpdatePending = false;
			BMessage update(BPrivate::kUpdateMessage);
			fData->fUpdatePending = true;
			fData->Post(&update);
		}
	}
}

bool BWindow::NeedsUpdate() const
{
	// Pixels drawn but not yet presented do not count here, though UpdateIfNeeded() looks at them
	// too.
	return fData->fDirty.CountRects() > 0;
}

// A rate of 0 or less stops the pulse without ending its thread. The notice wakes the thread, so a
// new rate does not wait for the old interval to run out.
void BWindow::SetPulseRate(bigtime_t rate)
{
	std::lock_guard<std::mutex> lock(fData->fPulseLock);
	fData->fPulseRate = rate > 0 ? rate : 0;
	fData->fPulseCondition.notify_all();
}

bigtime_t BWindow::PulseRate() const
{
	std::lock_guard<std::mutex> lock(fData->fPulseLock);
	return fData->fPulseRate;
}

// #pragma mark - Shortcuts

void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message)
{
	// With no target the message goes to the focus view when the key is pressed, or else to the
	// window.
	AddShortcut(key, modifiers, message, NULL);
}

// Takes over the message, which the window deletes with the shortcut. An earlier shortcut for the
// same keys is removed first, so a combination occurs once in the list.
void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target)
{
	if (message == NULL)
		return;
	RemoveShortcut(key, modifiers);
	WindowData::Shortcut shortcut;
	shortcut.key = ShortcutKey(key);
	// Command is implied: 'Q' with B_SHIFT_KEY is stored as 'q' with Shift and Command.
	shortcut.modifiers = (modifiers & kShortcutModifiers) | B_COMMAND_KEY;
	shortcut.message = message;
	shortcut.handler = NULL;
	shortcut.toApplication = false;
	if (target != NULL) {
		// A messenger notices when its handler is gone. A handler without a looper cannot have one
		// yet, so its bare pointer is kept, and the handler has to outlive the shortcut or remove
		// it.
		if (target->Looper() != NULL)
			shortcut.target = BMessenger(target);
		else
			shortcut.handler = target;
	}
	fData->fShortcuts.push_back(shortcut);
}

// Brings key and modifiers into the stored form before comparing, so the arguments given to
// AddShortcut() find the entry again. The message is deleted with it, and the loop ends there
// because erasing makes the iterator unusable.
void BWindow::RemoveShortcut(uint32 key, uint32 modifiers)
{
	key = ShortcutKey(key);
	modifiers = (modifiers & kShortcutModifiers) | B_COMMAND_KEY;
	auto& shortcuts = fData->fShortcuts;
	for (auto it = shortcuts.begin(); it != shortcuts.end(); ++it) {
		if (it->key == key && it->modifiers == modifiers) {
			delete it->message;
			shortcuts.erase(it);
			return;
		}
	}
}

// Compares in the stored form too, so it makes no difference whether the caller names Command or
// gives a capital letter.
bool BWindow::HasShortcut(uint32 key, uint32 modifiers)
{
	key = ShortcutKey(key);
	modifiers = (modifiers & kShortcutModifiers) | B_COMMAND_KEY;
	for (const WindowData::Shortcut& shortcut : fData->fShortcuts) {
		if (shortcut.key == key && shortcut.modifiers == modifiers)
			return true;
	}
	return false;
}
