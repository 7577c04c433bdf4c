#pragma once

#include <Font.h>
#include <GraphicsDefs.h>
#include <Handler.h>
#include <InterfaceDefs.h>
#include <Rect.h>

class BBitmap;
class BMessage;
class BPicture;
class BPolygon;
class BRegion;
class BScrollView;
class BScrollBar;
class BWindow;

namespace BPrivate {
class Painter;
struct ViewState;
class ChildIndex;
class WindowData;
} // namespace BPrivate

// Resizing modes. Each edge of a view follows one edge (or the centre) of
// its parent when the parent changes size; the rule packs the four choices
// as (left << 12) | (top << 8) | (right << 4) | bottom. An edge whose choice
// is zero stays where it is, like one that follows the left or top edge.
enum
{
	_VIEW_TOP_ = 1,
	_VIEW_LEFT_ = 2,
	_VIEW_BOTTOM_ = 3,
	_VIEW_RIGHT_ = 4,
	_VIEW_CENTER_ = 5
};

constexpr uint32 _rule_(uint32 left, uint32 top, uint32 right, uint32 bottom)
{
	return (left << 12) | (top << 8) | (right << 4) | bottom;
}

const uint32 B_FOLLOW_NONE = 0;
const uint32 B_FOLLOW_LEFT = _rule_(_VIEW_LEFT_, 0, _VIEW_LEFT_, 0);
const uint32 B_FOLLOW_RIGHT = _rule_(_VIEW_RIGHT_, 0, _VIEW_RIGHT_, 0);
const uint32 B_FOLLOW_LEFT_RIGHT = _rule_(_VIEW_LEFT_, 0, _VIEW_RIGHT_, 0);
const uint32 B_FOLLOW_H_CENTER = _rule_(_VIEW_CENTER_, 0, _VIEW_CENTER_, 0);
const uint32 B_FOLLOW_TOP = _rule_(0, _VIEW_TOP_, 0, _VIEW_TOP_);
const uint32 B_FOLLOW_BOTTOM = _rule_(0, _VIEW_BOTTOM_, 0, _VIEW_BOTTOM_);
const uint32 B_FOLLOW_TOP_BOTTOM = _rule_(0, _VIEW_TOP_, 0, _VIEW_BOTTOM_);
const uint32 B_FOLLOW_V_CENTER = _rule_(0, _VIEW_CENTER_, 0, _VIEW_CENTER_);
const uint32 B_FOLLOW_ALL_SIDES = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP_BOTTOM;
const uint32 B_FOLLOW_ALL = B_FOLLOW_ALL_SIDES;

// View flags.
enum
{
	B_FULL_UPDATE_ON_RESIZE = 0x80000000UL,
	B_WILL_DRAW = 0x20000000UL,
	B_PULSE_NEEDED = 0x10000000UL,
	B_NAVIGABLE_JUMP = 0x08000000UL,
	B_FRAME_EVENTS = 0x04000000UL,
	B_NAVIGABLE = 0x02000000UL,
	B_SUBPIXEL_PRECISE = 0x01000000UL,
	B_DRAW_ON_CHILDREN = 0x00800000UL,
	B_INPUT_METHOD_AWARE = 0x00400000UL,
	B_SUPPORTS_LAYOUT = 0x00100000UL,
	B_INVALIDATE_AFTER_LAYOUT = 0x00080000UL
};

// The "be:transit" of a B_MOUSE_MOVED message.
enum
{
	B_ENTERED_VIEW = 0,
	B_INSIDE_VIEW = 1,
	B_EXITED_VIEW = 2,
	B_OUTSIDE_VIEW = 3
};

// Event masks (SetEventMask, SetMouseEventMask) and their options.
enum
{
	B_POINTER_EVENTS = 0x00000001,
	B_KEYBOARD_EVENTS = 0x00000002
};

enum
{
	B_LOCK_WINDOW_FOCUS = 0x00000001,
	B_SUSPEND_VIEW_FOCUS = 0x00000002,
	B_NO_POINTER_HISTORY = 0x00000004,
	B_FULL_POINTER_HISTORY = 0x00000010
};

// A rectangle of a window that draws and handles events.
//
// Geometry: Frame() is in the parent's coordinates (the window's for a
// view added to the window); Bounds() is the view's own, with its left-top
// corner at the scroll position. MoveTo() and ResizeTo() act at once: a view
// with B_FRAME_EVENTS gets FrameMoved() / FrameResized() before they return,
// after its children were moved and resized by their resizing modes.
//
// Attaching: when a subtree joins a window, AttachedToWindow() is called on
// every view of it, parents before children; then AllAttached() on every
// view, children before parents. Leaving a window is the same with
// DetachedFromWindow() (parents first) and AllDetached() (children first).
//
// Drawing: the window fills a dirty view with its view colour (unless it is
// B_TRANSPARENT_COLOR), then calls Draw() if the view has B_WILL_DRAW,
// parents before children, each clipped to its part of its ancestors. Drawing
// calls made outside Draw() go straight to the window's pixels with the same
// clip. A view that is not in a window draws nothing.
class BView : public BHandler
{
public:
	// A view at frame (in its parent's coordinates) that follows its parent by resizingMode and
	// behaves as flags say (B_WILL_DRAW, B_NAVIGABLE, B_FRAME_EVENTS, ...).
	BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	// Rebuilds a view from an archive made by Archive(), with its children when the archive holds
	// "_views".
	BView(BMessage* archive);
	virtual ~BView();

	// A new view from an archive of class BView, or NULL.
	static BArchivable* Instantiate(BMessage* archive);
	// Writes the frame, resizing mode, flags, colours, pen, drawing mode and
	// font size; deep archives add one "_views" message per child.
	virtual status_t Archive(BMessage* archive, bool deep = true) const;

	// Hooks
	// Hook: called once the view is in a window, before its children's.
	virtual void AttachedToWindow();
	// Hook: called after the view and all its children are in a window.
	virtual void AllAttached();
	// Hook: called before the view leaves its window, before its children.
	virtual void DetachedFromWindow();
	// Hook: called before the view leaves its window, after its children.
	virtual void AllDetached();

	// Hook: draws the part updateRect (in view coordinates) of a B_WILL_DRAW view; the view colour
	// is already filled in.
	virtual void Draw(BRect updateRect);
	// Called after the children drew, for views with B_DRAW_ON_CHILDREN.
	virtual void DrawAfterChildren(BRect updateRect);
	// Hook: a mouse button went down over the view at where.
	virtual void MouseDown(BPoint where);
	// Hook: the button went up; the view that got the press gets the release.
	virtual void MouseUp(BPoint where);
	// Hook: the pointer moved; transit says whether it entered, moved inside, left or is outside
	// the view.
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	// Hook: a key went down while the view has the focus; bytes is its UTF-8 text.
	virtual void KeyDown(const char* bytes, int32 numBytes);
	// Hook: a key went up while the view has the focus.
	virtual void KeyUp(const char* bytes, int32 numBytes);
	// Hook: the view's window became active or inactive.
	virtual void WindowActivated(bool active);
	// Hook: a view with B_FRAME_EVENTS moved in its parent.
	virtual void FrameMoved(BPoint newPosition);
	// Hook: a view with B_FRAME_EVENTS changed size; called at once, inside ResizeTo().
	virtual void FrameResized(float newWidth, float newHeight);
	// Hook: called at the window's pulse rate for views with B_PULSE_NEEDED.
	virtual void Pulse();
	// Hook: a scroll view made this view its target.
	virtual void TargetedByScrollView(BScrollView* scrollView);
	virtual void MessageReceived(BMessage* message);
	// Scripting: "Frame" and "Hidden" (get and set) and "View" (a child by
	// index, reverse index or name; also counted), suite "suite/vnd.Be-view".
	virtual BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
	                                   int32 what, const char* property);
	virtual status_t GetSupportedSuites(BMessage* data);

	// The tree
	// Adds child to this view, before the child before or at the end.
	virtual void AddChild(BView* child, BView* before = NULL);
	// Removes child from this view (not deleted); false when it is not a child.
	virtual bool RemoveChild(BView* child);
	// Removes the view from its parent or window; false when it has neither.
	bool RemoveSelf();
	// The number of direct children.
	int32 CountChildren() const;
	// The child at index in insertion order, or NULL.
	BView* ChildAt(int32 index) const;
	// The next child of the same parent, or NULL.
	BView* NextSibling() const;
	// The previous child of the same parent, or NULL.
	BView* PreviousSibling() const;
	// NULL for a view added to a window directly.
	BView* Parent() const;
	// The window the view is in, or NULL.
	BWindow* Window() const;
	// Searches the view's descendants (not the view itself), depth first.
	BView* FindView(const char* name) const;

	// Geometry
	// The view's rectangle in its parent's coordinates.
	BRect Frame() const;
	// The view's rectangle in its own coordinates (its frame moved to its scroll position).
	BRect Bounds() const;
	// Moves the view's left-top corner to where, in its parent's coordinates, at once.
	void MoveTo(BPoint where);
	// Moves the view's left-top corner to (x, y), at once.
	void MoveTo(float x, float y);
	// Moves the view by dx, dy, at once.
	void MoveBy(float dx, float dy);
	// Gives the view this width and height (a width w covers w + 1 pixels), at once.
	void ResizeTo(float width, float height);
	// Grows (or shrinks) the view by dx, dy, at once.
	void ResizeBy(float dx, float dy);
	// Resizes the view to its GetPreferredSize().
	virtual void ResizeToPreferred();
	// The default is the current size.
	virtual void GetPreferredSize(float* width, float* height);
	// Scrolls the view so that where is at its left-top corner; scroll bars follow.
	virtual void ScrollTo(BPoint where);
	// Scrolls the view so that (x, y) is at its left-top corner.
	void ScrollTo(float x, float y) { ScrollTo(BPoint(x, y)); }
	// Scrolls the view's content by dx, dy.
	void ScrollBy(float dx, float dy);
	// The scroll bar of that orientation whose target is this view, if any.
	BScrollBar* ScrollBar(orientation direction) const;

	// Converts a point in view coordinates to screen coordinates, in place.
	void ConvertToScreen(BPoint* point) const;
	// A point in view coordinates, in screen coordinates.
	BPoint ConvertToScreen(BPoint point) const;
	// Converts a rectangle in view coordinates to screen coordinates, in place.
	void ConvertToScreen(BRect* rect) const;
	// A rectangle in view coordinates, in screen coordinates.
	BRect ConvertToScreen(BRect rect) const;
	// Converts a point in screen coordinates to view coordinates, in place.
	void ConvertFromScreen(BPoint* point) const;
	// A point in screen coordinates, in view coordinates.
	BPoint ConvertFromScreen(BPoint point) const;
	// Converts a rectangle in screen coordinates to view coordinates, in place.
	void ConvertFromScreen(BRect* rect) const;
	// A rectangle in screen coordinates, in view coordinates.
	BRect ConvertFromScreen(BRect rect) const;
	// Converts a point in view coordinates to the parent's coordinates, in place.
	void ConvertToParent(BPoint* point) const;
	// A point in view coordinates, in the parent's coordinates.
	BPoint ConvertToParent(BPoint point) const;
	// Converts a rectangle in view coordinates to the parent's coordinates, in place.
	void ConvertToParent(BRect* rect) const;
	// A rectangle in view coordinates, in the parent's coordinates.
	BRect ConvertToParent(BRect rect) const;
	// Converts a point in the parent's coordinates to view coordinates, in place.
	void ConvertFromParent(BPoint* point) const;
	// A point in the parent's coordinates, in view coordinates.
	BPoint ConvertFromParent(BPoint point) const;
	// Converts a rectangle in the parent's coordinates to view coordinates, in place.
	void ConvertFromParent(BRect* rect) const;
	// A rectangle in the parent's coordinates, in view coordinates.
	BRect ConvertFromParent(BRect rect) const;

	// The view's flags (B_WILL_DRAW, B_NAVIGABLE, B_FRAME_EVENTS, ...).
	uint32 Flags() const;
	// Replaces the view's flags.
	virtual void SetFlags(uint32 flags);
	// How the view follows its parent's size (B_FOLLOW_LEFT | B_FOLLOW_TOP, B_FOLLOW_ALL, ...).
	uint32 ResizingMode() const;
	// Replaces how the view follows its parent's size.
	virtual void SetResizingMode(uint32 mode);

	// Hide() and Show() nest: a view hidden twice shows after two Show()
	// calls. A view is hidden while it or an ancestor is hidden, or while its
	// window is hidden. Hidden views neither draw nor get events.
	virtual void Show();
	// Hides the view and its children; calls nest with Show().
	virtual void Hide();
	// True while the view is hidden.
	bool IsHidden() const;

	// Focus: the view that gets the keyboard. Has no effect outside a window.
	virtual void MakeFocus(bool focus = true);
	// True when the view has the keyboard focus of its window.
	bool IsFocus() const;

	// Pointer events beyond the view's own: B_POINTER_EVENTS makes the view
	// get every B_MOUSE_MOVED of its window (B_OUTSIDE_VIEW outside it). The
	// mouse event mask lasts until the buttons are released.
	status_t SetEventMask(uint32 mask, uint32 options = 0);
	// The event mask set by SetEventMask() or SetMouseEventMask().
	uint32 EventMask();
	// Asks for mouse events outside the view (B_POINTER_EVENTS) until the button is released.
	status_t SetMouseEventMask(uint32 mask, uint32 options = 0);

	// The pointer as of the last mouse event the window handled, in view
	// coordinates. With checkMessageQueue, pointer events waiting in the
	// window's queue count too (up to the next button change; they stay
	// queued), so a loop that tracks the mouse until the button is released
	// ends.
	void GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue = true);

	// Drawing state
	// Sets the colour the background is filled with before Draw(); B_TRANSPARENT_COLOR for none.
	virtual void SetViewColor(rgb_color color);
	// Sets the view colour from its components.
	void SetViewColor(uchar r, uchar g, uchar b, uchar a = 255);
	// The colour the view's background is filled with before Draw().
	rgb_color ViewColor() const;
	// Sets the high colour, which B_SOLID_HIGH drawing uses.
	virtual void SetHighColor(rgb_color color);
	// Sets the high colour from its components.
	void SetHighColor(uchar r, uchar g, uchar b, uchar a = 255);
	// The high colour.
	rgb_color HighColor() const;
	// Sets the low colour, which B_SOLID_LOW drawing and text backgrounds use.
	virtual void SetLowColor(rgb_color color);
	// Sets the low colour from its components.
	void SetLowColor(uchar r, uchar g, uchar b, uchar a = 255);
	// The low colour.
	rgb_color LowColor() const;
	// Sets the width of stroked lines, in pixels.
	virtual void SetPenSize(float size);
	// The width of stroked lines.
	float PenSize() const;
	// Sets how drawing combines with the pixels underneath (B_OP_COPY, B_OP_OVER, B_OP_ALPHA, ...).
	virtual void SetDrawingMode(drawing_mode mode);
	// How drawing combines with the pixels underneath.
	drawing_mode DrawingMode() const;
	// Sets how B_OP_ALPHA blends.
	void SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc);
	// How B_OP_ALPHA blends.
	void GetBlendingMode(source_alpha* srcAlpha, alpha_function* alphaFunc) const;
	// Sets the parts of font that mask names (all by default) as the view's font.
	virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
	// The view's font.
	void GetFont(BFont* font) const;
	// Sets the size of the view's font, in pixels.
	void SetFontSize(float size);
	// Moves the pen, where strings are drawn from, to where.
	void MovePenTo(BPoint where);
	// Moves the pen to (x, y).
	void MovePenTo(float x, float y);
	// Moves the pen by dx, dy.
	void MovePenBy(float dx, float dy);
	// Where the pen is.
	BPoint PenLocation() const;
	// Saves the colours, pen, drawing mode and font; PopState() restores them.
	void PushState();
	// Restores the drawing state saved by the last PushState().
	void PopState();
	// Scales what the view draws around its origin: coordinates, sizes, the
	// pen size, the font size of strings and bitmaps. The scale is part of
	// the drawing state; a pushed state starts at 1 and multiplies the
	// saved state's scale. Sizes that are not above 0 are ignored.
	void SetScale(float scale);
	// The scale of the current state, as SetScale() set it.
	float Scale() const;

	// Text measures use the view's font and work outside a window too.
	float StringWidth(const char* string) const;
	// The width of the first length bytes of string in the view's font.
	float StringWidth(const char* string, int32 length) const;
	// The view font's ascent, descent and leading.
	void GetFontHeight(font_height* height) const;

	// Primitives, in view coordinates.
	void StrokeLine(BPoint toPoint, pattern p = B_SOLID_HIGH);
	// Draws a line from start to end with the pen size.
	void StrokeLine(BPoint start, BPoint end, pattern p = B_SOLID_HIGH);
	// Draws the outline of rect.
	void StrokeRect(BRect rect, pattern p = B_SOLID_HIGH);
	// Fills rect, its edge pixels included.
	void FillRect(BRect rect, pattern p = B_SOLID_HIGH);
	// Fills every rectangle of region.
	void FillRegion(BRegion* region, pattern p = B_SOLID_HIGH);
	// Inverts the colours of the pixels of rect.
	void InvertRect(BRect rect);
	// Draws the outline of a triangle.
	void StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, pattern p = B_SOLID_HIGH);
	// Fills a triangle.
	void FillTriangle(BPoint p1, BPoint p2, BPoint p3, pattern p = B_SOLID_HIGH);
	// Draws the outline of the ellipse inside rect.
	void StrokeEllipse(BRect rect, pattern p = B_SOLID_HIGH);
	// Draws the outline of an ellipse around center.
	void StrokeEllipse(BPoint center, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
	// Fills the ellipse inside rect.
	void FillEllipse(BRect rect, pattern p = B_SOLID_HIGH);
	// Fills an ellipse around center.
	void FillEllipse(BPoint center, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
	// Draws the outline of rect with rounded corners.
	void StrokeRoundRect(BRect rect, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
	// Fills rect with rounded corners.
	void FillRoundRect(BRect rect, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);

	// Polygons. A fill takes the pixels inside (non-zero winding) and on the
	// outline; a closed stroke also joins the last point to the first. The
	// bounds given with points are a hint from the caller and not needed.
	void StrokePolygon(const BPolygon* polygon, bool closed = true, pattern p = B_SOLID_HIGH);
	void StrokePolygon(const BPoint* points, int32 numPoints, bool closed = true,
	                   pattern p = B_SOLID_HIGH);
	void StrokePolygon(const BPoint* points, int32 numPoints, BRect bounds, bool closed = true,
	                   pattern p = B_SOLID_HIGH);
	void FillPolygon(const BPolygon* polygon, pattern p = B_SOLID_HIGH);
	void FillPolygon(const BPoint* points, int32 numPoints, pattern p = B_SOLID_HIGH);
	void FillPolygon(const BPoint* points, int32 numPoints, BRect bounds, pattern p = B_SOLID_HIGH);

	// Lines collected between BeginLineArray() and EndLineArray() are drawn
	// together, each in its own colour.
	void BeginLineArray(int32 count);
	// Adds a line of its own colour to the array begun by BeginLineArray().
	void AddLine(BPoint start, BPoint end, rgb_color color);
	// Draws the lines added since BeginLineArray().
	void EndLineArray();

	// Strings are drawn with the start of their baseline at the point (or at
	// the pen, which then moves to the end of the string). A NULL string
	// draws nothing.
	void DrawString(const char* string, escapement_delta* delta = NULL);
	// Draws string with its baseline starting at location; the pen moves to its end.
	void DrawString(const char* string, BPoint location, escapement_delta* delta = NULL);
	// Draws the first length bytes of string at the pen.
	void DrawString(const char* string, int32 length, escapement_delta* delta = NULL);
	// Draws the first length bytes of string at location.
	void DrawString(const char* string, int32 length, BPoint location,
	                escapement_delta* delta = NULL);
	// Draws one character at the pen.
	void DrawChar(char c);
	// Draws one character at location.
	void DrawChar(char c, BPoint location);

	// Draws the bitmap's source rectangle (its pixels; all of it when not
	// given) scaled to the destination rectangle, or unscaled with its left
	// top at the point (at the pen, which stays). B_OP_COPY copies,
	// B_OP_OVER leaves transparent pixels out, B_OP_ALPHA blends by the
	// bitmap's alpha. Drawing is immediate, so the Async forms are the same.
	void DrawBitmap(const BBitmap* bitmap, BRect srcRect, BRect dstRect);
	void DrawBitmap(const BBitmap* bitmap, BRect dstRect);
	void DrawBitmap(const BBitmap* bitmap, BPoint where);
	void DrawBitmap(const BBitmap* bitmap);
	void DrawBitmapAsync(const BBitmap* bitmap, BRect srcRect, BRect dstRect);
	void DrawBitmapAsync(const BBitmap* bitmap, BRect dstRect);
	void DrawBitmapAsync(const BBitmap* bitmap, BPoint where);
	void DrawBitmapAsync(const BBitmap* bitmap);

	// Drag and drop within the application. Starts dragging a copy of
	// message, usually from MouseDown(): while the button is held the views
	// under the pointer get it as MouseMoved()'s dragMessage, and on release
	// the view under the pointer, in any window of the application, receives
	// it in MessageReceived() with WasDropped() true and DropPoint() where it
	// fell (screen coordinates; the offset is the pointer's place in the
	// dragged rectangle or image). Replies to it go to replyTo, or this view.
	// The dragged image is not shown.
	void DragMessage(BMessage* message, BRect dragRect, BHandler* replyTo = NULL);
	// As above, dragging bitmap (deleted when the drag ends) held at offset.
	void DragMessage(BMessage* message, BBitmap* bitmap, BPoint offset, BHandler* replyTo = NULL);
	// As above; the drawing mode is that of the image, which is not shown.
	void DragMessage(BMessage* message, BBitmap* bitmap, drawing_mode dragMode, BPoint offset,
	                 BHandler* replyTo = NULL);

	// Pictures. Between BeginPicture() and EndPicture() drawing calls are
	// recorded into the picture (which BeginPicture() empties) and nothing is
	// drawn; AppendToPicture() records after what the picture holds.
	// Recordings nest: EndPicture() ends the last one begun and returns its
	// picture (NULL when none was). DrawPicture() replays a picture with its
	// origin at where (the pen when not given), at the view's scale; the
	// view's drawing state is left as it was.
	void BeginPicture(BPicture* picture);
	void AppendToPicture(BPicture* picture);
	BPicture* EndPicture();
	void DrawPicture(const BPicture* picture);
	void DrawPicture(const BPicture* picture, BPoint where);
	void DrawPictureAsync(const BPicture* picture);
	void DrawPictureAsync(const BPicture* picture, BPoint where);

	// Marks part of the view (all of it by default) for redrawing by the
	// window's thread. No effect on a view outside a window.
	void Invalidate();
	// Marks rect (view coordinates) to be redrawn by the window's next update.
	void Invalidate(BRect rect);
	// Marks region to be redrawn by the window's next update.
	void Invalidate(const BRegion* region);

	// Drawing is immediate; these exist for source compatibility.
	void Sync() const {}
	// Drawing reaches the framebuffer at once; nothing to flush.
	void Flush() const {}

private:
	friend class BWindow;
	friend class BPrivate::ChildIndex;
	friend class BPrivate::WindowData;

	BView(const BView&) = delete;
	BView& operator=(const BView&) = delete;

	enum AttachState
	{
		kDetached,
		kJoined,
		kAttached,
		kAllAttached,
		kDetaching
	};

	void _InitData(BRect frame, uint32 resizingMode, uint32 flags);
	void _Attach(BWindow* window);
	void _CallAttached();
	void _CallAllAttached();
	void _Detach();
	void _CallDetached();
	void _CallAllDetached();
	void _Unlink(BView* child);
	void _ChildrenChanged();
	void _SetFrame(BRect frame);
	// _SetFrame(), with a quick return for what changes nothing and a short
	// path for a childless view outside a window.
	void _MoveOrResizeTo(BRect frame);
	void _ParentResized(float dx, float dy);
	void _InvalidateFrameInParent(BRect frame);
	// The view's bounds origin in window coordinates (outside a window, in
	// the coordinates of the tree's root).
	BPoint _WindowOffset() const;
	// The offset as above, and the part of the window the view may draw on:
	// its frame cut by its ancestors'. False when nothing of it is visible.
	bool _Placement(BPoint* offset, BRect* visible) const;
	bool _IsHiddenInTree() const;
	// The window's painter set up for this view, or NULL when the view
	// cannot draw now.
	BPrivate::Painter* _BeginDrawing();
	// The scale drawing calls apply: the current state's times the pushed ones'.
	float _DrawingScale() const;
	// While a picture is recorded, add the call to it and return true.
	bool _RecordShape(uint8 type, const BPoint* points, int32 count, const pattern& p);
	bool _RecordRect(uint8 type, BRect rect, const pattern& p);

	BWindow* fWindow;
	BView* fParent;
	BView* fFirstChild;
	BView* fLastChild;
	BView* fNextSibling;
	BView* fPreviousSibling;
	int32 fChildCount;
	BPrivate::ChildIndex* fChildIndex;
	AttachState fAttachState;

	BRect fFrame;
	BPoint fScroll;
	uint32 fResizingMode;
	uint32 fFlags;
	int32 fShowLevel;
	uint32 fEventMask;
	uint32 fEventOptions;
	uint32 fMouseEventMask;
	uint32 fMouseEventOptions;
	rgb_color fViewColor;
	BPrivate::ViewState* fState;
};
