/*
 * Implements the view tree of a window: nested rectangles with their own scroll offset,
 * visibility, drawing state and event masks. Joining or leaving a window goes through ordered
 * passes over the subtree that track an attach state, so hooks run once and see a joined tree.
 * Changes to frame, scroll or visibility invalidate areas of the window, clipped by the ancestors,
 * with a one-entry placement cache in the window's data. Drawing calls either append an operation
 * to the innermost picture being recorded or go to the window's painter, which first receives the
 * view's current state. A grid over the children's frames speeds up finding children by area or
 * point in large families.
 */
#include <View.h>

#include <ScrollBar.h>

#include <Archivable.h>
#include <Message.h>
#include <Picture.h>
#include <Polygon.h>
#include <Region.h>
#include <TypeConstants.h>
#include <Window.h>

#include "app/Scripting.h"
#include "interface/BitmapPrivate.h"
#include "interface/DragSession.h"
#include "interface/PicturePrivate.h"
#include "interface/ViewPrivate.h"
#include "interface/WindowPrivate.h"
#include "render/Painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Beyond any screen or scrolled content; sums of a few billion such
// coordinates stay finite.
static const float kMaxArchivedCoordinate = 1e9f;

B_REGISTER_ARCHIVABLE(BView);

namespace BPrivate {

// Starting state of a view's drawing: opaque black on white, a pen one unit wide at the origin and
// copy mode.
ViewState::ViewState() : collectingLines(false)
{
	current.highColor = make_color(0, 0, 0);
	current.lowColor = make_color(255, 255, 255);
	current.penSize = 1.0f;
	current.drawingMode = B_OP_COPY;
	current.sourceAlpha = B_PIXEL_ALPHA;
	current.alphaFunction = B_ALPHA_OVERLAY;
	current.penLocation = BPoint(0, 0);
	// Both scales are factors of one product, see _DrawingScale(), so 1 is the neutral value for
	// each.
	current.scale = 1.0f;
	current.parentScale = 1.0f;
	current.font = *be_plain_font;
}

// #pragma mark - ChildIndex

namespace {

// Caps the grid at 256 x 256 cells; the square root rule in _Build() reaches that at 65536
// children.
const int32 kMaxGridSide = 256;
// A child covering more cells than this goes to fLarge instead, so one big background view isn't
// listed in hundreds of cells.
const int32 kMaxCellsPerChild = 16;

} // namespace

ChildIndex::ChildIndex()
    : fValid(false), fLeft(0), fTop(0), fCellWidth(1), fCellHeight(1), fColumns(0), fRows(0),
      fStamp(0)
{
}

// Rebuilds the whole index from the sibling list. It runs lazily from the queries, so many changes
// in a row cost one rebuild. Positions in fChildren follow sibling order, and both queries rely on
// that.
void ChildIndex::_Build(const BView* parent)
{
	fChildren.clear();
	for (BView* child = parent->fFirstChild; child != NULL; child = child->fNextSibling)
		fChildren.push_back(child);

	// A default BRect is invalid, which marks that no frame has been joined yet. Empty frames are
	// left out, as they would stretch the grid without covering anything.
	BRect bounds;
	for (BView* child : fChildren) {
		if (child->fFrame.IsValid())
			bounds = bounds.IsValid() ? bounds | child->fFrame : child->fFrame;
	}
	int32 count = int32(fChildren.size());
	// About one cell per child: 100 children give a 10 x 10 grid, 1000 give 32 x 32. With no
	// children the side is still 1, which keeps the divisions below defined.
	int32 side = std::max(int32(1), std::min(kMaxGridSide, int32(std::ceil(std::sqrt(count)))));
	fColumns = side;
	fRows = side;
	if (!bounds.IsValid())
		bounds = BRect(0, 0, 0, 0);
	fLeft = bounds.left;
	fTop = bounds.top;
	// The +1 counts the far edge pixel: bounds from 0 to 999 in 10 columns give cells 100 wide.
	// The minimum of 1 keeps _CellRange() from dividing by zero or by tiny sizes.
	fCellWidth = std::max(1.0f, (bounds.Width() + 1) / fColumns);
	fCellHeight = std::max(1.0f, (bounds.Height() + 1) / fRows);

	fCells.assign(size_t(fColumns) * fRows, std::vector<int32>());
	fLarge.clear();
	for (int32 i = 0; i < count; i++) {
		int32 left, top, right, bottom;
		// A child with an empty frame gets into neither a cell nor fLarge, so no point lookup can
		// return it.
		if (!_CellRange(fChildren[i]->fFrame, &left, &top, &right, &bottom))
			continue;
		// A child over 4 x 4 cells is still listed in its 16 cells; one over 5 x 4 goes to fLarge,
		// which the cell lookups scan in addition.
		if ((right - left + 1) * (bottom - top + 1) > kMaxCellsPerChild) {
			fLarge.push_back(i);
			continue;
		}
		for (int32 y = top; y <= bottom; y++) {
			for (int32 x = left; x <= right; x++)
				fCells[size_t(y) * fColumns + x].push_back(i);
		}
	}
	// Marks start at 0 and ChildrenIn() raises the stamp before using it, so nothing counts as
	// seen in the first query after a build.
	fSeen.assign(fChildren.size(), 0);
	fStamp = 0;
	fValid = true;
}

// Gives the inclusive range of cells a rectangle touches, or false for an empty one. Places
// outside the grid are clamped to its border cells, so callers must still test the real frames.
bool ChildIndex::_CellRange(BRect rect, int32* left, int32* top, int32* right, int32* bottom) const
{
	if (!rect.IsValid())
		return false;
	// Clamping in float first keeps huge coordinates from overflowing.
	auto cell = [](float value, float origin, float size, int32 count) {
		float index = std::floor((value - origin) / size);
		// Written as a negation so that NaN, which fails the comparison, lands in cell 0 as well.
		if (!(index >= 0))
			return int32(0);
		if (index >= count - 1)
			return count - 1;
		return int32(index);
	};
	*left = cell(rect.left, fLeft, fCellWidth, fColumns);
	*right = cell(rect.right, fLeft, fCellWidth, fColumns);
	*top = cell(rect.top, fTop, fCellHeight, fRows);
	*bottom = cell(rect.bottom, fTop, fCellHeight, fRows);
	return true;
}

// Returns the children whose frames meet the rectangle, in sibling order and including hidden
// ones. The result lives in fResult: the next call overwrites it, so a caller must not keep the
// reference across another query.
const std::vector<BView*>& ChildIndex::ChildrenIn(const BView* parent, BRect rect)
{
	if (!fValid)
		_Build(parent);
	fResult.clear();
	int32 left, top, right, bottom;
	if (!_CellRange(rect, &left, &top, &right, &bottom))
		return fResult;
	// True from half of the grid on: in a 10 x 10 grid, a range of 50 cells takes the plain pass.
	// The 64-bit product rules out overflow.
	if (int64(right - left + 1) * (bottom - top + 1) * 2 >= int64(fColumns) * fRows) {
		// Most of the grid, as in a full redraw: one pass in child order
		// beats gathering from cells and sorting.
		const BRect r = rect;
		for (BView* child : fChildren) {
			const BRect& f = child->fFrame;
			if (f.IsValid() && f.left <= r.right && f.right >= r.left && f.top <= r.bottom &&
			    f.bottom >= r.top)
				fResult.push_back(child);
		}
		return fResult;
	}
	// A new stamp clears the seen marks without touching them. When the counter wraps to 0, old
	// marks could match again, so they are reset and counting resumes at 1.
	if (++fStamp == 0) {
		std::fill(fSeen.begin(), fSeen.end(), 0);
		fStamp = 1;
	}
	fFound.clear();
	// A child spanning several cells turns up in each of them; the stamp lets it through once. The
	// frame test then drops those that merely share a cell with the rectangle.
	auto consider = [&](int32 index) {
		if (fSeen[index] == fStamp)
			return;
		fSeen[index] = fStamp;
		if (fChildren[index]->fFrame.Intersects(rect))
			fFound.push_back(index);
	};
	for (int32 y = top; y <= bottom; y++) {
		for (int32 x = left; x <= right; x++) {
			for (int32 index : fCells[size_t(y) * fColumns + x])
				consider(index);
		}
	}
	for (int32 index : fLarge)
		consider(index);
	// Cells yield children in grid order. Sorting the positions restores sibling order, the same
	// as the plain pass above gives.
	std::sort(fFound.begin(), fFound.end());
	for (int32 index : fFound)
		fResult.push_back(fChildren[index]);
	return fResult;
}

// Finds the child under a point, skipping those that are hidden themselves. Where children
// overlap, the later sibling wins, because the highest position is kept.
BView* ChildIndex::ChildAt(const BView* parent, BPoint point)
{
	if (!fValid)
		_Build(parent);
	int32 best = -1;
	auto consider = [&](int32 index) {
		BView* child = fChildren[index];
		if (index > best && child->fShowLevel <= 0 && child->fFrame.Contains(point))
			best = index;
	};
	int32 left, top, right, bottom;
	// A point maps to a single cell, so left and top are enough. A point outside the grid is
	// clamped to a border cell, and Contains() then rejects its children.
	if (_CellRange(BRect(point, point), &left, &top, &right, &bottom)) {
		for (int32 index : fCells[size_t(top) * fColumns + left])
			consider(index);
	}
	for (int32 index : fLarge)
		consider(index);
	return best >= 0 ? fChildren[best] : NULL;
}

} // namespace BPrivate

using BPrivate::Painter;
using BPrivate::ViewState;

namespace {

const rgb_color kWhite = {255, 255, 255, 255};

// How far an edge moves when its parent grows by delta, by the edge's rule.
float HorizontalShift(uint32 rule, float delta)
{
	// Rules other than these two leave the edge in place. If the parent grows by 40, a right edge
	// rule moves it by 40 and a center rule by 20.
	if (rule == _VIEW_RIGHT_)
		return delta;
	if (rule == _VIEW_CENTER_)
		return delta / 2;
	return 0;
}

// The vertical counterpart of HorizontalShift(), with the bottom edge as the one that follows
// fully.
float VerticalShift(uint32 rule, float delta)
{
	if (rule == _VIEW_BOTTOM_)
		return delta;
	if (rule == _VIEW_CENTER_)
		return delta / 2;
	return 0;
}

void AddColor(BMessage* archive, const char* name, rgb_color color)
{
	archive->AddData(name, B_RGB_COLOR_TYPE, &color, sizeof(color));
}

// Accepts an item of exactly the size of a color and copies it out. On failure the target isn't
// touched, so the caller's default stands.
bool FindColor(const BMessage* archive, const char* name, rgb_color* color)
{
	const void* data;
	ssize_t size;
	if (archive->FindData(name, B_RGB_COLOR_TYPE, &data, &size) != B_OK ||
	    size != ssize_t(sizeof(rgb_color)))
		return false;
	memcpy(color, data, sizeof(rgb_color));
	return true;
}

} // namespace

// #pragma mark - Construction

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags) : BHandler(name)
{
	_InitData(frame, resizingMode, flags);
}

// Rebuilds a view, and the children stored with it, from what Archive() wrote. The view comes out
// detached, so adding the children calls no attach hooks.
BView::BView(BMessage* archive) : BHandler(archive)
{
	BRect frame;
	if (archive->FindRect("_frame", &frame) != B_OK)
		frame = BRect(0, 0, -1, -1);
	// An archive may come from a file: a frame with a coordinate that is no
	// number (or so large that sums of them would overflow to one) is taken
	// as empty, one upside down as empty at its corner.
	const float coordinates[] = {frame.left, frame.top, frame.right, frame.bottom};
	for (float coordinate : coordinates) {
		if (!(std::fabs(coordinate) <= kMaxArchivedCoordinate))
			frame = BRect(0, 0, -1, -1);
	}
	// Limits the size to -1, the empty rectangle: with left 10 and right 3, right becomes 9.
	if (frame.right < frame.left - 1)
		frame.right = frame.left - 1;
	if (frame.bottom < frame.top - 1)
		frame.bottom = frame.top - 1;
	int32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP;
	int32 flags = 0;
	archive->FindInt32("_resize_mode", &resizingMode);
	archive->FindInt32("_flags", &flags);
	// Must come before the fields below are restored: it allocates fState and would reset the
	// colors, scroll position and show level.
	_InitData(frame, uint32(resizingMode), uint32(flags));

	BPrivate::ViewDrawingState& state = fState->current;
	FindColor(archive, "_view_color", &fViewColor);
	FindColor(archive, "_high_color", &state.highColor);
	FindColor(archive, "_low_color", &state.lowColor);
	archive->FindFloat("_pen_size", &state.penSize);
	archive->FindPoint("_pen_loc", &state.penLocation);
	int32 mode;
	// The range check comes before the cast, so a number outside the enumeration leaves the
	// default mode in place.
	if (archive->FindInt32("_draw_mode", &mode) == B_OK && mode >= B_OP_COPY && mode <= B_OP_ALPHA)
		state.drawingMode = drawing_mode(mode);
	const char* family;
	const char* style;
	if (archive->FindString("_font_family", &family) == B_OK &&
	    archive->FindString("_font_style", &style) == B_OK)
		state.font.SetFamilyAndStyle(family, style);
	float size;
	// The comparison also rejects NaN, which isn't greater than 0.
	if (archive->FindFloat("_font_size", &size) == B_OK && size > 0)
		state.font.SetSize(size);
	BPoint scroll;
	if (archive->FindPoint("_scroll", &scroll) == B_OK)
		fScroll = scroll;
	// Archive() stores hiding as a flag, not as a count, so a view hidden three times comes back
	// hidden once and a single Show() reveals it.
	if (archive->FindBool("_hidden"))
		fShowLevel = 1;

	BMessage childArchive;
	for (int32 i = 0; archive->FindMessage("_views", i, &childArchive) == B_OK; i++) {
		// The archive decides which class is made. An object that isn't a view can't join the tree
		// and is deleted here, since nothing else owns it.
		BArchivable* object = instantiate_object(&childArchive);
		BView* child = dynamic_cast<BView*>(object);
		if (child != NULL)
			AddChild(child);
		else
			delete object;
	}
}

// Shared by both constructors. It leaves the view detached, childless and visible, and creates the
// drawing state that the destructor frees.
void BView::_InitData(BRect frame, uint32 resizingMode, uint32 flags)
{
	fWindow = NULL;
	fParent = NULL;
	fFirstChild = NULL;
	fLastChild = NULL;
	fNextSibling = NULL;
	fPreviousSibling = NULL;
	fChildCount = 0;
	fChildIndex = NULL;
	fAttachState = kDetached;
	fFrame = frame;
	fScroll = BPoint(0, 0);
	fResizingMode = resizingMode;
	fFlags = flags;
	fShowLevel = 0;
	fEventMask = 0;
	fEventOptions = 0;
	fMouseEventMask = 0;
	fMouseEventOptions = 0;
	fViewColor = kWhite;
	fState = new ViewState;
}

BView::~BView()
{
	// Deleting a view that is still in a tree takes it out first, so the
	// window never keeps a pointer to it.
	if (fParent != NULL)
		fParent->RemoveChild(this);
	else if (fWindow != NULL)
		_Detach();
	// Children belong to their parent and die with it. Unlinking first clears the child's fParent,
	// so its destructor doesn't call back into this half-destroyed view.
	while (fFirstChild != NULL) {
		BView* child = fFirstChild;
		_Unlink(child);
		delete child;
	}
	// _Unlink() invalidates the index through _ChildrenChanged(), so it has to outlive the loop
	// above.
	delete fChildIndex;
	delete fState;
}

// Entry point for instantiate_object(): it returns NULL for an archive of another class, otherwise
// a new view that the caller owns.
BArchivable* BView::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BView"))
		return NULL;
	return new BView(archive);
}

// Writes the fields the archive constructor reads back. The item names must match there; items for
// the scroll position and hiding are written just when they differ from the default.
status_t BView::Archive(BMessage* archive, bool deep) const
{
	status_t status = BHandler::Archive(archive, deep);
	if (status != B_OK)
		return status;
	const BPrivate::ViewDrawingState& state = fState->current;
	archive->AddRect("_frame", fFrame);
	archive->AddInt32("_resize_mode", int32(fResizingMode));
	archive->AddInt32("_flags", int32(fFlags));
	AddColor(archive, "_view_color", fViewColor);
	AddColor(archive, "_high_color", state.highColor);
	AddColor(archive, "_low_color", state.lowColor);
	archive->AddFloat("_pen_size", state.penSize);
	archive->AddPoint("_pen_loc", state.penLocation);
	archive->AddInt32("_draw_mode", int32(state.drawingMode));
	font_family family;
	font_style style;
	state.font.GetFamilyAndStyle(&family, &style);
	archive->AddString("_font_family", family);
	archive->AddString("_font_style", style);
	archive->AddFloat("_font_size", state.font.Size());
	if (fScroll != BPoint(0, 0))
		archive->AddPoint("_scroll", fScroll);
	if (fShowLevel > 0)
		archive->AddBool("_hidden", true);

	if (deep) {
		// Children are added in sibling order and the constructor appends them in that order, so
		// overlapping views keep their stacking. An error in a child stops the walk and leaves the
		// archive partly filled.
		for (BView* child = fFirstChild; child != NULL; child = child->fNextSibling) {
			BMessage childArchive;
			status = child->Archive(&childArchive, true);
			if (status != B_OK)
				return status;
			archive->AddMessage("_views", &childArchive);
		}
	}
	return B_OK;
}

// #pragma mark - Hooks

void BView::AttachedToWindow() {}

// Runs for children before their parent, the reverse of AttachedToWindow(), so a view finds its
// subtree's attach hooks done.
void BView::AllAttached() {}

void BView::DetachedFromWindow() {}

// Like AllAttached(), runs children first. The view still has its window here; _Detach() comes
// afterwards.
void BView::AllDetached() {}

void BView::Draw(BRect) {}

void BView::DrawAfterChildren(BRect) {}

void BView::MouseDown(BPoint) {}

void BView::MouseUp(BPoint) {}

void BView::MouseMoved(BPoint, uint32, const BMessage*) {}

void BView::KeyDown(const char*, int32) {}

void BView::KeyUp(const char*, int32) {}

void BView::WindowActivated(bool) {}

// Like FrameResized(), called from _SetFrame() and just for views with B_FRAME_EVENTS set.
void BView::FrameMoved(BPoint) {}

void BView::FrameResized(float, float) {}

void BView::Pulse() {}

void BView::TargetedByScrollView(BScrollView*) {}

// The position of the entries matters: ResolveSpecifier() recognizes the child lookup by its index
// 2. The empty entry at the end terminates the table.
static property_info sViewProperties[] = {
    {"Frame",
     {B_GET_PROPERTY, B_SET_PROPERTY, 0},
     {B_DIRECT_SPECIFIER, 0},
     "The view's frame, in its parent's coordinates.",
     0,
     {B_RECT_TYPE},
     {},
     {}},
    {"Hidden",
     {B_GET_PROPERTY, B_SET_PROPERTY, 0},
     {B_DIRECT_SPECIFIER, 0},
     "Whether the view is hidden.",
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

// Decides who handles a scripting message: a child for the specifiers of the third table entry,
// this view for its own properties, and otherwise whatever BHandler finds.
BHandler* BView::ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier, int32 what,
                                  const char* property)
{
	BPropertyInfo info(sViewProperties);
	const int32 match = info.FindMatch(message, index, specifier, what, property);
	// Entry 2 is "View" with an index, reverse index or name specifier, which names another view
	// instead of a value of this one.
	if (match == 2)
		return BPrivate::ResolveScriptedChild(this, message, specifier, what);
	if (match >= 0)
		return this;
	return BHandler::ResolveSpecifier(message, index, specifier, what, property);
}

// Adds this class's suite and property table, then lets the base class append its own. An error on
// the way skips the base class.
status_t BView::GetSupportedSuites(BMessage* data)
{
	if (data == NULL)
		return B_BAD_VALUE;
	status_t status = data->AddString("suites", "suite/vnd.Be-view");
	if (status == B_OK)
		status = BPrivate::AddPropertyTable(data, sViewProperties);
	if (status != B_OK)
		return status;
	return BHandler::GetSupportedSuites(data);
}

// The view's direct properties; false when the message is not one of them.
static bool handleViewProperty(BView* view, BMessage* message)
{
	const char* property;
	if (!BPrivate::IsDirectPropertyRequest(message, &property))
		return false;
	const uint32 command = message->what;
	const bool get = command == B_GET_PROPERTY;
	const bool set = command == B_SET_PROPERTY;
	BMessage reply(B_REPLY);
	// Turns false when a known property arrives with missing or unusable data. The request then
	// still counts as handled and gets its reply.
	bool valid = true;
	if (strcmp(property, "Frame") == 0 && (get || set)) {
		BRect frame;
		if (get)
			reply.AddRect("result", view->Frame());
		else if ((valid = message->FindRect("data", &frame) == B_OK && frame.IsValid())) {
			// Position and size go through the ordinary setters, so invalidation, resizing of
			// children and the frame hooks happen as for a direct call.
			view->MoveTo(frame.LeftTop());
			view->ResizeTo(frame.Width(), frame.Height());
		}
	} else if (strcmp(property, "Hidden") == 0 && (get || set)) {
		bool hidden;
		if (get)
			reply.AddBool("result", view->IsHidden());
		else if ((valid = message->FindBool("data", &hidden) == B_OK)) {
			// Hide() and Show() count, so they are called just when the state differs. Hiding an
			// already hidden view would otherwise need an extra Show() to undo.
			if (hidden && !view->IsHidden())
				view->Hide();
			else if (!hidden && view->IsHidden())
				view->Show();
		}
	} else if (strcmp(property, "View") == 0 && command == B_COUNT_PROPERTIES) {
		reply.AddInt32("result", view->CountChildren());
	} else
		return false;
	BPrivate::ReplyPropertyRequest(message, valid, &reply);
	return true;
}

// Scripting requests for the view's own properties end here; other messages go on to BHandler.
void BView::MessageReceived(BMessage* message)
{
	if (handleViewProperty(this, message))
		return;
	BHandler::MessageReceived(message);
}

// #pragma mark - The tree

void BView::AddChild(BView* child, BView* before)
{
	if (child == NULL)
		return;
	// The window is tested as well as the parent, so a view attached directly to a window, without
	// a parent, is refused too.
	if (child->fParent != NULL || child->fWindow != NULL) {
		debugger("AddChild(): the view already belongs to a parent or window");
		return;
	}
	if (child == this) {
		debugger("AddChild(): a view cannot be its own child");
		return;
	}
	// A sibling that isn't a child of this view can't give a position, so the new child is
	// appended instead.
	if (before != NULL && before->fParent != this)
		before = NULL;

	child->fParent = this;
	if (before == NULL) {
		child->fPreviousSibling = fLastChild;
		child->fNextSibling = NULL;
		if (fLastChild != NULL)
			fLastChild->fNextSibling = child;
		else
			fFirstChild = child;
		fLastChild = child;
	} else {
		child->fNextSibling = before;
		child->fPreviousSibling = before->fPreviousSibling;
		if (before->fPreviousSibling != NULL)
			before->fPreviousSibling->fNextSibling = child;
		else
			fFirstChild = child;
		before->fPreviousSibling = child;
	}
	fChildCount++;
	_ChildrenChanged();

	// The order matters: the whole subtree joins first, then hooks run from the top down, then
	// from the bottom up. A hook can therefore already use Window() on any view of the subtree.
	// Drawing is requested last.
	if (fWindow != NULL) {
		child->_Attach(fWindow);
		child->_CallAttached();
		child->_CallAllAttached();
		child->Invalidate();
	}
}

// Takes a child out without deleting it, so the caller owns it afterwards. Returns false if the
// view isn't a child of this one.
bool BView::RemoveChild(BView* child)
{
	if (child == NULL || child->fParent != this)
		return false;
	if (child->fWindow != NULL) {
		// Needs the window and the parent link, so it has to run before the child is detached.
		child->_InvalidateFrameInParent(child->fFrame);
		// Both hook passes run while the subtree is still joined, so the hooks can use the window.
		// _Detach() cuts that connection afterwards.
		child->_CallDetached();
		child->_CallAllDetached();
		child->_Detach();
	}
	// A hook may have taken the child out already.
	if (child->fParent == this)
		_Unlink(child);
	return true;
}

// Changes just the sibling list and the child count. Calling hooks and leaving the window are up
// to the caller, before this.
void BView::_Unlink(BView* child)
{
	if (child->fPreviousSibling != NULL)
		child->fPreviousSibling->fNextSibling = child->fNextSibling;
	else
		fFirstChild = child->fNextSibling;
	if (child->fNextSibling != NULL)
		child->fNextSibling->fPreviousSibling = child->fPreviousSibling;
	else
		fLastChild = child->fPreviousSibling;
	child->fParent = NULL;
	child->fNextSibling = NULL;
	child->fPreviousSibling = NULL;
	fChildCount--;
	_ChildrenChanged();
}

// Must follow each change to the child list or to a child's frame, or lookups would use a stale
// grid. The index is created once the count passes the threshold, is then kept even if children
// leave, and is rebuilt at the next query.
void BView::_ChildrenChanged()
{
	if (fChildIndex != NULL)
		fChildIndex->Invalidate();
	else if (fChildCount > BPrivate::ChildIndex::kThreshold)
		fChildIndex = new BPrivate::ChildIndex;
	if (fWindow != NULL)
		fWindow->fData->GeometryChanged();
}

bool BView::RemoveSelf()
{
	if (fParent != NULL)
		return fParent->RemoveChild(this);
	return false;
}

int32 BView::CountChildren() const
{
	return fChildCount;
}

// Walks the list from the front, so the cost grows with the index. The range check guarantees the
// walk can't run off the end.
BView* BView::ChildAt(int32 index) const
{
	if (index < 0 || index >= fChildCount)
		return NULL;
	BView* child = fFirstChild;
	while (index-- > 0)
		child = child->fNextSibling;
	return child;
}

BView* BView::NextSibling() const
{
	return fNextSibling;
}

BView* BView::PreviousSibling() const
{
	return fPreviousSibling;
}

// The window's own top view is an internal container, so its direct children report no parent.
BView* BView::Parent() const
{
	if (fWindow != NULL && fParent == fWindow->fData->fTopView)
		return NULL;
	return fParent;
}

BWindow* BView::Window() const
{
	return fWindow;
}

// Searches depth first: a child, then its whole subtree, then the next sibling. The view itself
// isn't tested, and with duplicate names the first in that order wins.
BView* BView::FindView(const char* name) const
{
	if (name == NULL)
		return NULL;
	for (BView* child = fFirstChild; child != NULL; child = child->fNextSibling) {
		if (child->Name() != NULL && strcmp(child->Name(), name) == 0)
			return child;
		if (BView* found = child->FindView(name))
			return found;
	}
	return NULL;
}

// Joins the subtree to the window; the hooks are called afterwards.
void BView::_Attach(BWindow* window)
{
	fWindow = window;
	// Marks the view's hooks as due. _CallAttached() and _CallAllAttached() advance the state from
	// here.
	fAttachState = kJoined;
	window->AddHandler(this);
	// Unhandled messages travel from a view to its parent and finally to the window. The internal
	// top view is left out of that chain.
	BView* top = window->fData->fTopView;
	if (fParent != NULL && fParent != top)
		SetNextHandler(fParent);
	else
		SetNextHandler(window);
	// Flags and masks set while the view was detached had no window to tell, so they are reported
	// now.
	if ((fFlags & B_PULSE_NEEDED) != 0)
		window->fData->WantPulse();
	if (fEventMask != 0)
		window->fData->UpdatePointerView(this);
	for (BView* child = fFirstChild; child != NULL; child = child->fNextSibling)
		child->_Attach(window);
}

// Hooks of views that joined earlier (a child added from AttachedToWindow()
// has had its own calls) are skipped.
void BView::_CallAttached()
{
	// The state advances before the hook is called. If the hook adds children or otherwise leads
	// back here, this view isn't called a second time.
	if (fAttachState == kJoined) {
		fAttachState = kAttached;
		AttachedToWindow();
	}
	// Read after the hook ran, so children it added are visited too; their state shows that they
	// have had their calls.
	for (BView* child = fFirstChild; child != NULL; child = child->fNextSibling)
		child->_CallAttached();
}

void BView::_CallAllAttached()
{
	for (BView* child = fFirstChild; child != NULL; child = child->fNextSibling)
		child->_CallAllAttached();
	// Requires that AttachedToWindow() has been called, which keeps the two hooks in order for a
	// view.
	if (fAttachState == kAttached) {
		fAttachState = kAllAttached;
		AllAttached();
	}
}

// Calls DetachedFromWindow() from the top down. A view that joined but hasn't had
// AttachedToWindow() yet gets no detach hooks either.
void BView::_CallDetached()
{
	if (fAttachState == kAllAttached || fAttachState == kAttached) {
		fAttachState = kDetaching;
		DetachedFromWindow();
	}
	for (BView* child = fFirstChild; child != NULL; child = child->fNextSibling)
		child->_CallDetached();
}

void BView::_CallAllDetached()
{
	for (BView* child = fFirstChild; child != NULL; child = child->fNextSibling)
		child->_CallAllDetached();
	if (fAttachState == kDetaching) {
		// Back to joined without hooks pending for removal, until _Detach() sets the final state.
		// Set before the call, so the hook can't be run twice.
		fAttachState = kJoined;
		AllDetached();
	}
}

// Takes the subtree out of the window, children first. It calls no hooks, so RemoveChild() runs
// those beforehand.
void BView::_Detach()
{
	for (BView* child = fFirstChild; child != NULL; child = child->fNextSibling)
		child->_Detach();
	if (fWindow == NULL)
		return;
	// Reported while fWindow is still set, so the window's data can drop its references to this
	// view before the link goes.
	fWindow->fData->ViewDetached(this);
	fWindow->RemoveHandler(this);
	SetNextHandler(NULL);
	fWindow = NULL;
	fAttachState = kDetached;
}

// #pragma mark - Geometry

namespace {

// BRect's OffsetByCopy() and operator&, the same arithmetic without a call
// through the library's symbol table: placement runs for every view moved.
inline BRect Offset(BRect r, BPoint by)
{
	return BRect(r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y);
}

// Rectangles that don't meet give an invalid result: 0 to 9 and 20 to 29 yield left 20 and right
// 9. Callers rely on IsValid() to notice this.
inline BRect Intersection(BRect a, BRect b)
{
	return BRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
	             std::min(a.bottom, b.bottom));
}

// True only if a == b: the same bits and no NaN. Cheaper than comparing four
// floats, and a false answer leaves the exact comparison to the caller.
inline bool SameBits(const BRect& a, const BRect& b)
{
	uint64 x[2];
	uint64 y[2];
	static_assert(sizeof(x) == sizeof(BRect), "a BRect is four floats");
	memcpy(x, &a, sizeof(x));
	memcpy(y, &b, sizeof(y));
	// Adding the four values tests them for NaN in one go, as NaN survives addition. 0.0 and -0.0
	// differ in bits though they are equal, one case where the caller must compare again.
	return x[0] == y[0] && x[1] == y[1] && !std::isnan(a.left + a.top + a.right + a.bottom);
}

} // namespace

BRect BView::Frame() const
{
	return fFrame;
}

// The visible part of the view in its own coordinates. A frame of (10, 20, 109, 69) scrolled to
// (0, 30) has the bounds (0, 30, 99, 79).
BRect BView::Bounds() const
{
	return BRect(fScroll.x, fScroll.y, fScroll.x + fFrame.Width(), fScroll.y + fFrame.Height());
}

void BView::MoveTo(BPoint where)
{
	BRect frame(where.x, where.y, where.x + fFrame.Width(), where.y + fFrame.Height());
	_MoveOrResizeTo(frame);
}

void BView::MoveTo(float x, float y)
{
	MoveTo(BPoint(x, y));
}

void BView::MoveBy(float dx, float dy)
{
	MoveTo(BPoint(fFrame.left + dx, fFrame.top + dy));
}

// Width and height are distances between edges, so ResizeTo(99, 49) covers 100 x 50 pixels. The
// left top corner stays in place.
void BView::ResizeTo(float width, float height)
{
	BRect frame(fFrame.left, fFrame.top, fFrame.left + width, fFrame.top + height);
	_MoveOrResizeTo(frame);
}

// Shared end of the move and resize calls, with shortcuts for the frequent cases of an unchanged
// frame and of a plain view being laid out before it joins a window.
void BView::_MoveOrResizeTo(BRect frame)
{
	if (SameBits(frame, fFrame))
		return;
	if (fWindow == NULL && fFirstChild == NULL && (fFlags & B_FRAME_EVENTS) == 0) {
		// As _SetFrame() does for such a view, without the call.
		if (frame != fFrame) {
			fFrame = frame;
			if (fParent != NULL)
				fParent->_ChildrenChanged();
		}
		return;
	}
	_SetFrame(frame);
}

void BView::ResizeBy(float dx, float dy)
{
	ResizeTo(fFrame.Width() + dx, fFrame.Height() + dy);
}

// Children follow their resizing modes first, so that FrameResized() of
// this view (a layout, say) has the last word on where they end up.
void BView::_SetFrame(BRect frame)
{
	BRect oldFrame = fFrame;
	if (frame == oldFrame)
		return;
	if (fWindow == NULL && fFirstChild == NULL && (fFlags & B_FRAME_EVENTS) == 0) {
		// Nothing to invalidate, no child to follow, no hook to call.
		fFrame = frame;
		if (fParent != NULL)
			fParent->_ChildrenChanged();
		return;
	}
	bool moved = frame.LeftTop() != oldFrame.LeftTop();
	// Taken from the sizes, not the edges, so a pure move gives 0 for both and leaves the
	// children's frames alone.
	float dx = frame.Width() - oldFrame.Width();
	float dy = frame.Height() - oldFrame.Height();
	bool resized = dx != 0 || dy != 0;

	if (fWindow != NULL) {
		// Only this view's placement and its children's depend on its frame.
		if (fFirstChild != NULL || fWindow->fData->fPlacedView == this)
			fWindow->fData->PlacementChanged();
		// The area being left must be repainted as well as the new one, which is invalidated once
		// the frame is set.
		_InvalidateFrameInParent(oldFrame);
	}
	fFrame = frame;
	if (fParent != NULL)
		fParent->_ChildrenChanged();
	if (fWindow != NULL) {
		fWindow->fData->GeometryChanged();
		_InvalidateFrameInParent(fFrame);
	}

	if (resized) {
		// Children pinned to the top left corner (as boxes place theirs)
		// stay where they are.
		for (BView* child = fFirstChild; child != NULL; child = child->fNextSibling) {
			if (child->fResizingMode != (B_FOLLOW_LEFT | B_FOLLOW_TOP))
				child->_ParentResized(dx, dy);
		}
	}
	if ((fFlags & B_FRAME_EVENTS) != 0) {
		// The move is reported before the resize. Both hooks see the final frame, with the
		// children already adjusted.
		if (moved)
			FrameMoved(fFrame.LeftTop());
		if (resized)
			FrameResized(fFrame.Width(), fFrame.Height());
	}
}

// Applies a change of the parent's size to this view. _SetFrame() at the end passes the change on
// to this view's own children.
void BView::_ParentResized(float dx, float dy)
{
	uint32 mode = fResizingMode;
	// Opposite edges shift independently. When both shift alike the view moves; when they differ
	// it is resized: with a parent 40 wider, a fixed left edge and a following right edge make the
	// view 40 wider.
	BRect frame = fFrame;
	frame.left += HorizontalShift((mode >> 12) & 0xf, dx);
	frame.top += VerticalShift((mode >> 8) & 0xf, dy);
	frame.right += HorizontalShift((mode >> 4) & 0xf, dx);
	frame.bottom += VerticalShift(mode & 0xf, dy);
	_SetFrame(frame);
}

// Invalidates an area given in the parent's coordinates. It asks about the parent's visibility and
// not this view's, so Hide() can use it after raising the level. Without a window or parent it
// does nothing.
void BView::_InvalidateFrameInParent(BRect frame)
{
	if (fWindow == NULL || fParent == NULL)
		return;
	BPrivate::WindowData* data = fWindow->fData;
	if (data->fPlacedView == fParent) {
		// What _IsHiddenInTree() and _Placement() of the parent answer.
		if (!data->fPlacedHidden && data->fPlacedVisible.IsValid())
			data->Invalidate(
			    Intersection(Offset(frame, data->fPlacedOffset), data->fPlacedVisible));
		return;
	}
	if (fParent->_IsHiddenInTree())
		return;
	BPoint offset;
	BRect visible;
	if (!fParent->_Placement(&offset, &visible))
		return;
	fWindow->fData->Invalidate(Intersection(Offset(frame, offset), visible));
}

void BView::ResizeToPreferred()
{
	float width, height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}

// By default a view prefers its current size, so ResizeToPreferred() changes nothing unless a
// subclass answers differently. Either pointer may be NULL.
void BView::GetPreferredSize(float* width, float* height)
{
	if (width != NULL)
		*width = fFrame.Width();
	if (height != NULL)
		*height = fFrame.Height();
}

// Sets which point of the content lies at the view's left top corner. The children move along with
// it, since their placement subtracts the scroll offset.
void BView::ScrollTo(BPoint where)
{
	// Stops here for an unchanged position, which would also end a round trip in which a scroll
	// bar sends the same value back.
	if (where == fScroll)
		return;
	fScroll = where;
	if (fWindow != NULL) {
		fWindow->fData->GeometryChanged();
		fWindow->fData->PlacementChanged();
		Invalidate();
	}
	// A view that scrolls itself (arrow keys, ScrollToSelection) moves its
	// bars with it.
	BScrollBar::_TargetScrolled(this);
}

BScrollBar* BView::ScrollBar(orientation direction) const
{
	return BScrollBar::_BarOf(this, direction);
}

void BView::ScrollBy(float dx, float dy)
{
	ScrollTo(BPoint(fScroll.x + dx, fScroll.y + dy));
}

// Sum of the frame origins minus the scroll offsets up to the root. A view at (10, 10) in a parent
// at (100, 50) that is scrolled to (0, 20) has the offset (110, 40).
BPoint BView::_WindowOffset() const
{
	BPoint offset = fFrame.LeftTop() - fScroll;
	for (const BView* view = fParent; view != NULL; view = view->fParent)
		offset += view->fFrame.LeftTop() - view->fScroll;
	return offset;
}

// Gives the offset from the view's coordinates to the window's, and the part of its frame left
// after clipping by its ancestors, in window coordinates. Returns false if nothing is left. The
// result isn't affected by hiding.
bool BView::_Placement(BPoint* offset, BRect* visible) const
{
	// Without a window there is no cache to read or fill, and the walk goes up to the root of the
	// tree.
	BPrivate::WindowData* data = fWindow != NULL ? fWindow->fData : NULL;
	if (data != NULL && data->fPlacedView != NULL) {
		if (data->fPlacedView == this) {
			*offset = data->fPlacedOffset;
			*visible = data->fPlacedVisible;
			return visible->IsValid();
		}
		// One step down from the parent's, as the walk below takes it. A
		// view with children keeps it in the parent's place: they usually
		// ask next, and their siblings then find theirs one step down.
		if (data->fPlacedView == fParent) {
			// Computed from the parent's cached entry, before that entry may be replaced below.
			BPoint parentOffset = data->fPlacedOffset;
			*visible = Intersection(data->fPlacedVisible, Offset(fFrame, parentOffset));
			*offset = parentOffset + (fFrame.LeftTop() - fScroll);
			if (fFirstChild != NULL) {
				data->fPlacedView = this;
				data->fPlacedOffset = *offset;
				data->fPlacedVisible = *visible;
				// Hiding is inherited: the parent's value still stands here and is combined with
				// this view's own level.
				data->fPlacedHidden = data->fPlacedHidden || fShowLevel > 0;
			}
			return visible->IsValid();
		}
	}

	// The walk up to the window, kept out of line: its chain of views would
	// cost every call above a large stack frame.
	// clang-format off
	auto walk = [this, data](BPoint* offset, BRect* visible) __attribute__((noinline)) {
		// clang-format on
		// Collect the chain first: the placement is built from the root down.
		const BView* chain[64];
		std::vector<const BView*> longChain;
		int32 depth = 0;
		for (const BView* view = this; view != NULL; view = view->fParent) {
			// Up to 64 levels stay on the stack. The 65th copies the collected ones to the vector,
			// which then holds the whole chain.
			if (depth < 64)
				chain[depth] = view;
			else {
				if (longChain.empty())
					longChain.assign(chain, chain + 64);
				longChain.push_back(view);
			}
			depth++;
		}
		BPoint parentOffset(0, 0);
		BRect clip;
		bool first = true;
		for (int32 i = depth - 1; i >= 0; i--) {
			const BView* view = depth <= 64 ? chain[i] : longChain[i];
			BRect frame = Offset(view->fFrame, parentOffset);
			// The root has nothing to clip it, so its own frame starts the clip. Each further view
			// can just narrow it.
			clip = first ? frame : Intersection(clip, frame);
			first = false;
			parentOffset += view->fFrame.LeftTop() - view->fScroll;
		}
		*offset = parentOffset;
		*visible = clip;
		if (data != NULL) {
			// Hiding is determined along with the placement, so _IsHiddenInTree() can answer from
			// the same entry.
			bool hidden = false;
			for (int32 i = 0; i < depth && !hidden; i++)
				hidden = (depth <= 64 ? chain[i] : longChain[i])->fShowLevel > 0;
			data->fPlacedView = this;
			data->fPlacedOffset = parentOffset;
			data->fPlacedVisible = clip;
			data->fPlacedHidden = hidden;
		}
		return clip.IsValid();
	};
	return walk(offset, visible);
}

// A view with its origin at (10, 20), scrolled to (0, 5), turns its point (3, 8) into (13, 23) in
// the parent.
void BView::ConvertToParent(BPoint* point) const
{
	*point += fFrame.LeftTop() - fScroll;
}

BPoint BView::ConvertToParent(BPoint point) const
{
	ConvertToParent(&point);
	return point;
}

void BView::ConvertToParent(BRect* rect) const
{
	rect->OffsetBy(fFrame.LeftTop() - fScroll);
}

BRect BView::ConvertToParent(BRect rect) const
{
	ConvertToParent(&rect);
	return rect;
}

void BView::ConvertFromParent(BPoint* point) const
{
	*point -= fFrame.LeftTop() - fScroll;
}

BPoint BView::ConvertFromParent(BPoint point) const
{
	ConvertFromParent(&point);
	return point;
}

void BView::ConvertFromParent(BRect* rect) const
{
	rect->OffsetBy(fScroll - fFrame.LeftTop());
}

BRect BView::ConvertFromParent(BRect rect) const
{
	ConvertFromParent(&rect);
	return rect;
}

// Outside a window, "screen" is the coordinate system of the tree's root.
void BView::ConvertToScreen(BPoint* point) const
{
	*point += _WindowOffset();
	if (fWindow != NULL)
		fWindow->ConvertToScreen(point);
}

BPoint BView::ConvertToScreen(BPoint point) const
{
	ConvertToScreen(&point);
	return point;
}

// The conversion is a pure shift, so converting one corner and keeping the size is enough. The
// drawing scale has no part in it.
void BView::ConvertToScreen(BRect* rect) const
{
	BPoint leftTop = ConvertToScreen(rect->LeftTop());
	rect->OffsetTo(leftTop);
}

BRect BView::ConvertToScreen(BRect rect) const
{
	ConvertToScreen(&rect);
	return rect;
}

// Undoes ConvertToScreen() in reverse order: first from the screen to the window, then from the
// window to the view.
void BView::ConvertFromScreen(BPoint* point) const
{
	if (fWindow != NULL)
		fWindow->ConvertFromScreen(point);
	*point -= _WindowOffset();
}

BPoint BView::ConvertFromScreen(BPoint point) const
{
	ConvertFromScreen(&point);
	return point;
}

void BView::ConvertFromScreen(BRect* rect) const
{
	BPoint leftTop = ConvertFromScreen(rect->LeftTop());
	rect->OffsetTo(leftTop);
}

BRect BView::ConvertFromScreen(BRect rect) const
{
	ConvertFromScreen(&rect);
	return rect;
}

// #pragma mark - Flags, visibility, focus

uint32 BView::Flags() const
{
	return fFlags;
}

// Replaces the whole set of flags. For a detached view the pulse request is made by _Attach()
// later.
void BView::SetFlags(uint32 flags)
{
	fFlags = flags;
	if (fWindow != NULL && (flags & B_PULSE_NEEDED) != 0)
		fWindow->fData->WantPulse();
}

uint32 BView::ResizingMode() const
{
	return fResizingMode;
}

void BView::SetResizingMode(uint32 mode)
{
	fResizingMode = mode;
}

// Undoes one Hide(). After two calls to Hide() the first Show() just lowers the count and the
// second makes the view visible. Surplus calls are ignored, so the count can't be driven below
// zero here.
void BView::Show()
{
	if (fShowLevel <= 0)
		return;
	if (fWindow != NULL)
		fWindow->fData->PlacementChanged();
	// The level has to reach 0 before Invalidate() is called, as that returns early for a hidden
	// view.
	if (--fShowLevel == 0 && fWindow != NULL)
		Invalidate();
}

// Calls add up, and each needs its own Show(). Just the first one changes what is on screen.
void BView::Hide()
{
	if (fWindow != NULL)
		fWindow->fData->PlacementChanged();
	if (fShowLevel++ == 0 && fWindow != NULL) {
		// The area belongs to the parent now, so it is invalidated in the parent's coordinates;
		// Invalidate() would refuse, as this view already counts as hidden.
		_InvalidateFrameInParent(fFrame);
		fWindow->fData->ViewHidden(this);
	}
}

// Includes the window's own state, while _IsHiddenInTree() doesn't. Drawing and invalidation use
// the latter.
bool BView::IsHidden() const
{
	if (_IsHiddenInTree())
		return true;
	return fWindow != NULL && fWindow->IsHidden();
}

bool BView::_IsHiddenInTree() const
{
	if (fWindow != NULL) {
		const BPrivate::WindowData* data = fWindow->fData;
		if (data->fPlacedView == this)
			return data->fPlacedHidden;
		// When the parent holds the cache entry, one step down is enough: this view's own level
		// plus the inherited answer.
		if (data->fPlacedView != NULL && data->fPlacedView == fParent)
			return fShowLevel > 0 || data->fPlacedHidden;
	}
	for (const BView* view = this; view != NULL; view = view->fParent) {
		if (view->fShowLevel > 0)
			return true;
	}
	return false;
}

// Giving up the focus works just for the view that has it, so MakeFocus(false) can't take it from
// another one.
void BView::MakeFocus(bool focus)
{
	if (fWindow == NULL)
		return;
	if (focus)
		fWindow->fData->SetFocus(this);
	else if (fWindow->fData->fFocus == this)
		fWindow->fData->SetFocus(NULL);
}

bool BView::IsFocus() const
{
	return fWindow != NULL && fWindow->fData->fFocus == this;
}

// Can be set before the view joins a window; _Attach() then registers a nonzero mask.
status_t BView::SetEventMask(uint32 mask, uint32 options)
{
	fEventMask = mask;
	fEventOptions = options;
	if (fWindow != NULL)
		fWindow->fData->UpdatePointerView(this);
	return B_OK;
}

uint32 BView::EventMask()
{
	return fEventMask;
}

// Unlike SetEventMask(), this needs a window and fails without one, leaving the masks unchanged.
status_t BView::SetMouseEventMask(uint32 mask, uint32 options)
{
	if (fWindow == NULL)
		return B_ERROR;
	fMouseEventMask = mask;
	fMouseEventOptions = options;
	fWindow->fData->UpdatePointerView(this);
	return B_OK;
}

// Reports the pointer in the view's own coordinates. Outside a window the answer is the origin
// with no button pressed. Both output pointers may be NULL.
void BView::GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue)
{
	BPoint where(0, 0);
	uint32 pressed = 0;
	if (fWindow != NULL) {
		fWindow->fData->GetPointer(checkMessageQueue, &where, &pressed);
		where -= _WindowOffset();
	}
	if (location != NULL)
		*location = where;
	if (buttons != NULL)
		*buttons = pressed;
}

// #pragma mark - Drawing state

void BView::SetViewColor(rgb_color color)
{
	// An unchanged color returns early and saves a redraw of the whole view.
	if (color == fViewColor)
		return;
	fViewColor = color;
	Invalidate();
}

void BView::SetViewColor(uchar r, uchar g, uchar b, uchar a)
{
	SetViewColor(make_color(r, g, b, a));
}

rgb_color BView::ViewColor() const
{
	return fViewColor;
}

// Applies to drawing calls made from now on. Unlike SetViewColor() it invalidates nothing, and the
// same holds for the other setters of the drawing state.
void BView::SetHighColor(rgb_color color)
{
	fState->current.highColor = color;
}

void BView::SetHighColor(uchar r, uchar g, uchar b, uchar a)
{
	SetHighColor(make_color(r, g, b, a));
}

rgb_color BView::HighColor() const
{
	return fState->current.highColor;
}

void BView::SetLowColor(rgb_color color)
{
	fState->current.lowColor = color;
}

void BView::SetLowColor(uchar r, uchar g, uchar b, uchar a)
{
	SetLowColor(make_color(r, g, b, a));
}

rgb_color BView::LowColor() const
{
	return fState->current.lowColor;
}

void BView::SetPenSize(float size)
{
	fState->current.penSize = size;
}

float BView::PenSize() const
{
	return fState->current.penSize;
}

void BView::SetDrawingMode(drawing_mode mode)
{
	fState->current.drawingMode = mode;
}

drawing_mode BView::DrawingMode() const
{
	return fState->current.drawingMode;
}

void BView::SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc)
{
	fState->current.sourceAlpha = srcAlpha;
	fState->current.alphaFunction = alphaFunc;
}

void BView::GetBlendingMode(source_alpha* srcAlpha, alpha_function* alphaFunc) const
{
	if (srcAlpha != NULL)
		*srcAlpha = fState->current.sourceAlpha;
	if (alphaFunc != NULL)
		*alphaFunc = fState->current.alphaFunction;
}

// Copies the parts of the font selected by the mask into the current state and leaves the rest. A
// NULL font changes nothing.
void BView::SetFont(const BFont* font, uint32 mask)
{
	if (font == NULL)
		return;
	BFont& current = fState->current.font;
	if (mask == B_FONT_ALL) {
		current = *font;
		return;
	}
	if ((mask & B_FONT_FAMILY_AND_STYLE) != 0) {
		font_family family;
		font_style style;
		font->GetFamilyAndStyle(&family, &style);
		current.SetFamilyAndStyle(family, style);
	}
	if ((mask & B_FONT_SIZE) != 0)
		current.SetSize(font->Size());
	if ((mask & B_FONT_SHEAR) != 0)
		current.SetShear(font->Shear());
	if ((mask & B_FONT_ROTATION) != 0)
		current.SetRotation(font->Rotation());
	if ((mask & B_FONT_SPACING) != 0)
		current.SetSpacing(font->Spacing());
	if ((mask & B_FONT_ENCODING) != 0)
		current.SetEncoding(font->Encoding());
	if ((mask & B_FONT_FACE) != 0)
		current.SetFace(font->Face());
	if ((mask & B_FONT_FLAGS) != 0)
		current.SetFlags(font->Flags());
}

void BView::GetFont(BFont* font) const
{
	if (font != NULL)
		*font = fState->current.font;
}

void BView::SetFontSize(float size)
{
	fState->current.font.SetSize(size);
}

void BView::MovePenTo(BPoint where)
{
	fState->current.penLocation = where;
}

void BView::MovePenTo(float x, float y)
{
	MovePenTo(BPoint(x, y));
}

void BView::MovePenBy(float dx, float dy)
{
	fState->current.penLocation += BPoint(dx, dy);
}

BPoint BView::PenLocation() const
{
	return fState->current.penLocation;
}

// Saves the whole drawing state, with font, pen location and scale. The copy in use continues from
// the same values except for the scale.
void BView::PushState()
{
	fState->stack.push_back(fState->current);
	// The new state's scale starts at 1 and multiplies the saved one.
	fState->current.parentScale *= fState->current.scale;
	// The product stays the same until SetScale() is called: pushing at scale 2 and then setting 3
	// draws at 6.
	fState->current.scale = 1.0f;
}

void BView::SetScale(float scale)
{
	// Zero, negative, infinite and NaN scales are ignored, so the previous scale stays.
	// DrawString() divides by the scale and relies on this.
	if (scale > 0 && std::isfinite(scale))
		fState->current.scale = scale;
}

// The factor of the current state alone; _DrawingScale() gives the product with the saved states.
float BView::Scale() const
{
	return fState->current.scale;
}

// A call without a matching PushState() is ignored.
void BView::PopState()
{
	if (fState->stack.empty())
		return;
	fState->current = fState->stack.back();
	fState->stack.pop_back();
}

// Measured in the view's units with the unscaled font, so the width doesn't depend on SetScale().
float BView::StringWidth(const char* string) const
{
	return fState->current.font.StringWidth(string);
}

float BView::StringWidth(const char* string, int32 length) const
{
	return fState->current.font.StringWidth(string, length);
}

void BView::GetFontHeight(font_height* height) const
{
	fState->current.font.GetHeight(height);
}

// #pragma mark - Primitives

Painter* BView::_BeginDrawing()
{
	// NULL means there is nothing to draw on: no window, a hidden view, or no painter for it now.
	// The primitives then skip their output.
	if (fWindow == NULL)
		return NULL;
	BPrivate::WindowData* data = fWindow->fData;
	Painter* painter;
	if (data->fPainterView == this) {
		// Set up for this view, which was shown then: hiding any view
		// forgets it.
		painter = &data->fPainter;
	} else {
		if (_IsHiddenInTree())
			return NULL;
		painter = data->PainterFor(this);
		if (painter == NULL)
			return NULL;
	}
	// Passed on for each primitive, since a setter just changes the view's state and the painter
	// may hold a color or pen size left by an earlier call. The pen size is unscaled here;
	// primitives that stroke at another scale set it again. The font travels with DrawString().
	const BPrivate::ViewDrawingState& state = fState->current;
	painter->SetHighColor(state.highColor);
	painter->SetLowColor(state.lowColor);
	painter->SetPenSize(state.penSize);
	painter->SetDrawingMode(state.drawingMode);
	painter->SetBlendingMode(state.sourceAlpha, state.alphaFunction);
	return painter;
}

namespace {

// A rectangle covers its edge pixels, so its far edges scale as the pixel
// after them: BRect(0, 0, 9, 9) at scale 2 covers 20 x 20 pixels.
BRect ScaledRect(BRect rect, float scale)
{
	return BRect(rect.left * scale, rect.top * scale, (rect.right + 1) * scale - 1,
	             (rect.bottom + 1) * scale - 1);
}

BPoint ScaledPoint(BPoint point, float scale)
{
	return BPoint(point.x * scale, point.y * scale);
}

// Appends an operation made with the view's current state to the picture
// being recorded, or returns NULL when none is.
BPrivate::PictureOp* Record(ViewState* state, uint8 type, const pattern& p)
{
	if (state->pictures.empty())
		return NULL;
	// Operations go to the innermost open picture, the one most recently begun.
	BPrivate::PictureData* data = BPrivate::PictureDataOf(state->pictures.back());
	data->ops.emplace_back();
	BPrivate::PictureOp& op = data->ops.back();
	op.type = type;
	op.highColor = state->current.highColor;
	op.lowColor = state->current.lowColor;
	op.penSize = state->current.penSize;
	op.drawingMode = state->current.drawingMode;
	op.sourceAlpha = state->current.sourceAlpha;
	op.alphaFunction = state->current.alphaFunction;
	op.fill = p;
	op.font = state->current.font;
	// Points into a vector, so the pointer is good just until the next operation is appended. The
	// scale isn't recorded; a picture takes the scale of the view that draws it.
	return &op;
}

} // namespace

float BView::_DrawingScale() const
{
	return fState->current.scale * fState->current.parentScale;
}

// Returns true if the shape went into a picture, which tells the primitives to put nothing on
// screen. Points are stored unscaled.
bool BView::_RecordShape(uint8 type, const BPoint* points, int32 count, const pattern& p)
{
	if (fState->pictures.empty())
		return false;
	BPrivate::PictureOp* op = Record(fState, type, p);
	if (op == NULL)
		return false;
	op->points.assign(points, points + count);
	return true;
}

// A rectangle is kept as its two corners, from which DrawPicture() builds it again.
bool BView::_RecordRect(uint8 type, BRect rect, const pattern& p)
{
	if (fState->pictures.empty())
		return false;
	const BPoint corners[] = {rect.LeftTop(), rect.RightBottom()};
	return _RecordShape(type, corners, 2, p);
}

// Continues from the pen's location.
void BView::StrokeLine(BPoint toPoint, pattern p)
{
	StrokeLine(fState->current.penLocation, toPoint, p);
}

void BView::StrokeLine(BPoint start, BPoint end, pattern p)
{
	const BPoint points[] = {start, end};
	if (!_RecordShape(BPrivate::PictureOp::kStrokeLine, points, 2, p)) {
		if (Painter* painter = _BeginDrawing()) {
			float scale = _DrawingScale();
			if (scale != 1.0f) {
				painter->SetPenSize(fState->current.penSize * scale);
				start = ScaledPoint(start, scale);
				end = ScaledPoint(end, scale);
			}
			painter->StrokeLine(start, end, p);
		}
	}
	fState->current.penLocation = end;
}

void BView::StrokeRect(BRect rect, pattern p)
{
	if (!fState->pictures.empty() && _RecordRect(BPrivate::PictureOp::kStrokeRect, rect, p))
		return;
	if (Painter* painter = _BeginDrawing()) {
		const float scale = fState->current.scale * fState->current.parentScale;
		if (scale != 1.0f) {
			// Replaces the unscaled size set by _BeginDrawing(), so lines grow with the shape.
			painter->SetPenSize(fState->current.penSize * scale);
			rect = ScaledRect(rect, scale);
		}
		painter->StrokeRect(rect, p);
	}
}

void BView::FillRect(BRect rect, pattern p)
{
	if (!fState->pictures.empty() && _RecordRect(BPrivate::PictureOp::kFillRect, rect, p))
		return;
	if (Painter* painter = _BeginDrawing()) {
		const float scale = fState->current.scale * fState->current.parentScale;
		painter->FillRect(scale != 1.0f ? ScaledRect(rect, scale) : rect, p);
	}
}

// A picture has no operation for regions, so a region is recorded as one filled rectangle per
// part.
void BView::FillRegion(BRegion* region, pattern p)
{
	if (region == NULL)
		return;
	if (!fState->pictures.empty()) {
		for (int32 i = 0; i < region->CountRects(); i++)
			_RecordRect(BPrivate::PictureOp::kFillRect, region->RectAt(i), p);
		return;
	}
	if (Painter* painter = _BeginDrawing()) {
		float scale = _DrawingScale();
		if (scale == 1.0f) {
			painter->FillRegion(*region, p);
			return;
		}
		// Scaling part by part leaves no gaps: at scale 2 a part ending at 9 now ends at 19, and
		// its neighbor starting at 10 starts at 20.
		for (int32 i = 0; i < region->CountRects(); i++)
			painter->FillRect(ScaledRect(region->RectAt(i), scale), p);
	}
}

// The pattern is there just to complete the record; DrawPicture() replays the inversion without
// it.
void BView::InvertRect(BRect rect)
{
	if (_RecordRect(BPrivate::PictureOp::kInvertRect, rect, B_SOLID_HIGH))
		return;
	if (Painter* painter = _BeginDrawing()) {
		float scale = _DrawingScale();
		painter->InvertRect(scale != 1.0f ? ScaledRect(rect, scale) : rect);
	}
}

void BView::StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, pattern p)
{
	const BPoint points[] = {p1, p2, p3};
	if (_RecordShape(BPrivate::PictureOp::kStrokeTriangle, points, 3, p))
		return;
	if (Painter* painter = _BeginDrawing()) {
		float scale = _DrawingScale();
		if (scale != 1.0f) {
			painter->SetPenSize(fState->current.penSize * scale);
			p1 = ScaledPoint(p1, scale), p2 = ScaledPoint(p2, scale), p3 = ScaledPoint(p3, scale);
		}
		painter->StrokeTriangle(p1, p2, p3, p);
	}
}

void BView::FillTriangle(BPoint p1, BPoint p2, BPoint p3, pattern p)
{
	const BPoint points[] = {p1, p2, p3};
	if (_RecordShape(BPrivate::PictureOp::kFillTriangle, points, 3, p))
		return;
	if (Painter* painter = _BeginDrawing()) {
		float scale = _DrawingScale();
		if (scale != 1.0f)
			p1 = ScaledPoint(p1, scale), p2 = ScaledPoint(p2, scale), p3 = ScaledPoint(p3, scale);
		painter->FillTriangle(p1, p2, p3, p);
	}
}

void BView::StrokeEllipse(BRect rect, pattern p)
{
	if (_RecordRect(BPrivate::PictureOp::kStrokeEllipse, rect, p))
		return;
	if (Painter* painter = _BeginDrawing()) {
		float scale = _DrawingScale();
		if (scale != 1.0f) {
			painter->SetPenSize(fState->current.penSize * scale);
			rect = ScaledRect(rect, scale);
		}
		painter->StrokeEllipse(rect, p);
	}
}

// Turns center and radii into the enclosing rectangle: center (50, 50) with radii of 10 gives (40,
// 40, 60, 60).
void BView::StrokeEllipse(BPoint center, float xRadius, float yRadius, pattern p)
{
	StrokeEllipse(
	    BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius), p);
}

void BView::FillEllipse(BRect rect, pattern p)
{
	if (_RecordRect(BPrivate::PictureOp::kFillEllipse, rect, p))
		return;
	if (Painter* painter = _BeginDrawing()) {
		float scale = _DrawingScale();
		painter->FillEllipse(scale != 1.0f ? ScaledRect(rect, scale) : rect, p);
	}
}

void BView::FillEllipse(BPoint center, float xRadius, float yRadius, pattern p)
{
	FillEllipse(
	    BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius), p);
}

void BView::StrokeRoundRect(BRect rect, float xRadius, float yRadius, pattern p)
{
	// The radii travel as a third point. DrawPicture() must therefore not shift that one by the
	// picture's position.
	const BPoint points[] = {rect.LeftTop(), rect.RightBottom(), BPoint(xRadius, yRadius)};
	if (_RecordShape(BPrivate::PictureOp::kStrokeRoundRect, points, 3, p))
		return;
	if (Painter* painter = _BeginDrawing()) {
		float scale = _DrawingScale();
		if (scale != 1.0f) {
			painter->SetPenSize(fState->current.penSize * scale);
			rect = ScaledRect(rect, scale);
			xRadius *= scale, yRadius *= scale;
		}
		painter->StrokeRoundRect(rect, xRadius, yRadius, p);
	}
}

void BView::FillRoundRect(BRect rect, float xRadius, float yRadius, pattern p)
{
	const BPoint points[] = {rect.LeftTop(), rect.RightBottom(), BPoint(xRadius, yRadius)};
	if (_RecordShape(BPrivate::PictureOp::kFillRoundRect, points, 3, p))
		return;
	if (Painter* painter = _BeginDrawing()) {
		float scale = _DrawingScale();
		if (scale != 1.0f) {
			rect = ScaledRect(rect, scale);
			xRadius *= scale, yRadius *= scale;
		}
		painter->FillRoundRect(rect, xRadius, yRadius, p);
	}
}

// Starts collecting lines and drops those left from an array that wasn't ended. The count is just
// a hint for reserving memory: more lines may follow, and a count of 65536 or above reserves
// nothing.
void BView::BeginLineArray(int32 count)
{
	fState->lines.clear();
	if (count > 0 && count < 1 << 16)
		fState->lines.reserve(size_t(count));
	fState->collectingLines = true;
}

// Lines added outside BeginLineArray() and EndLineArray() are ignored.
void BView::AddLine(BPoint start, BPoint end, rgb_color color)
{
	if (!fState->collectingLines)
		return;
	fState->lines.push_back(ViewState::Line{start, end, color});
}

// Records or draws the collected lines in the order they were added, each in its own color. The
// pen location isn't changed.
void BView::EndLineArray()
{
	if (!fState->collectingLines)
		return;
	fState->collectingLines = false;
	if (!fState->pictures.empty()) {
		// Record() takes the color from the current state, so each line's color is put there for a
		// moment and the view's own is restored afterwards.
		rgb_color high = fState->current.highColor;
		for (const ViewState::Line& line : fState->lines) {
			fState->current.highColor = line.color;
			const BPoint points[] = {line.start, line.end};
			_RecordShape(BPrivate::PictureOp::kStrokeLine, points, 2, B_SOLID_HIGH);
		}
		fState->current.highColor = high;
	} else if (Painter* painter = _BeginDrawing()) {
		float scale = _DrawingScale();
		if (scale != 1.0f)
			painter->SetPenSize(fState->current.penSize * scale);
		for (const ViewState::Line& line : fState->lines) {
			// Changes the painter alone. The view's high color is passed on again by the next
			// _BeginDrawing().
			painter->SetHighColor(line.color);
			if (scale != 1.0f)
				painter->StrokeLine(ScaledPoint(line.start, scale), ScaledPoint(line.end, scale));
			else
				painter->StrokeLine(line.start, line.end);
		}
	}
	fState->lines.clear();
}

void BView::DrawString(const char* string, escapement_delta* delta)
{
	if (string == NULL)
		return;
	DrawString(string, int32(strlen(string)), delta);
}

void BView::DrawString(const char* string, BPoint location, escapement_delta* delta)
{
	if (string == NULL)
		return;
	// The pen moves to the given place first, since the shared version draws at the pen and then
	// advances it.
	MovePenTo(location);
	DrawString(string, int32(strlen(string)), delta);
}

void BView::DrawString(const char* string, int32 length, BPoint location, escapement_delta* delta)
{
	if (string == NULL)
		return;
	MovePenTo(location);
	DrawString(string, length, delta);
}

// The other versions end here. Whether the text is recorded, drawn or has nothing to be drawn on,
// the pen moves on by its advance, so several calls can be chained.
void BView::DrawString(const char* string, int32 length, escapement_delta* delta)
{
	if (string == NULL || length <= 0)
		return;
	BPrivate::ViewDrawingState& state = fState->current;
	float advance;
	if (BPrivate::PictureOp* op = Record(fState, BPrivate::PictureOp::kDrawString, B_SOLID_HIGH)) {
		op->points.push_back(state.penLocation);
		// The spacing adjustment is optional, and a second point signals its presence to
		// DrawPicture().
		if (delta != NULL)
			op->points.push_back(BPoint(delta->nonspace, delta->space));
		// Stops at a terminator inside the length, so a length beyond the end of the string stores
		// no stray bytes.
		op->text.assign(string, strnlen(string, size_t(length)));
		advance = state.font.StringWidth(string, length);
	} else if (Painter* painter = _BeginDrawing()) {
		float scale = _DrawingScale();
		if (scale != 1.0f) {
			// Text is scaled through its font size. The advance is divided by the scale again to
			// keep the pen in view units: at scale 2 a 12 point font draws at 24, and an advance
			// of 80 moves the pen by 40.
			BFont font(state.font);
			font.SetSize(font.Size() * scale);
			escapement_delta scaledDelta;
			if (delta != NULL) {
				scaledDelta.nonspace = delta->nonspace * scale;
				scaledDelta.space = delta->space * scale;
			}
			advance = painter->DrawString(string, length, ScaledPoint(state.penLocation, scale),
			                              font, delta != NULL ? &scaledDelta : NULL) /
			          scale;
		} else {
			advance = painter->DrawString(string, length, state.penLocation, state.font, delta);
		}
	} else {
		// Nothing is drawn, but the measured width keeps the pen consistent for code that goes on
		// from its location.
		advance = state.font.StringWidth(string, length);
	}
	state.penLocation.x += advance;
}

void BView::DrawChar(char c)
{
	// The character has no terminator, so the length of 1 is what limits the reading.
	DrawString(&c, 1);
}

void BView::DrawChar(char c, BPoint location)
{
	MovePenTo(location);
	DrawString(&c, 1);
}

// #pragma mark - Polygons

void BView::StrokePolygon(const BPolygon* polygon, bool closed, pattern p)
{
	if (polygon != NULL)
		StrokePolygon(polygon->fPoints, polygon->fCount, closed, p);
}

void BView::StrokePolygon(const BPoint* points, int32 numPoints, bool closed, pattern p)
{
	if (points == NULL || numPoints <= 0)
		return;
	// Open and closed outlines are recorded as different types, as the operation has no field for
	// the flag.
	if (_RecordShape(closed ? BPrivate::PictureOp::kStrokePolygon
	                        : BPrivate::PictureOp::kStrokeOpenPolygon,
	                 points, numPoints, p))
		return;
	if (Painter* painter = _BeginDrawing()) {
		float scale = _DrawingScale();
		if (scale == 1.0f) {
			painter->StrokePolygon(points, numPoints, closed, p);
			return;
		}
		// The caller's points are constant, so they are scaled in a copy. At scale 1 they are
		// passed on directly.
		std::vector<BPoint> scaled(points, points + numPoints);
		for (BPoint& point : scaled)
			point = ScaledPoint(point, scale);
		painter->SetPenSize(fState->current.penSize * scale);
		painter->StrokePolygon(scaled.data(), numPoints, closed, p);
	}
}

// The bounding rectangle isn't needed and is ignored.
void BView::StrokePolygon(const BPoint* points, int32 numPoints, BRect, bool closed, pattern p)
{
	StrokePolygon(points, numPoints, closed, p);
}

void BView::FillPolygon(const BPolygon* polygon, pattern p)
{
	if (polygon != NULL)
		FillPolygon(polygon->fPoints, polygon->fCount, p);
}

void BView::FillPolygon(const BPoint* points, int32 numPoints, pattern p)
{
	if (points == NULL || numPoints <= 0)
		return;
	if (_RecordShape(BPrivate::PictureOp::kFillPolygon, points, numPoints, p))
		return;
	if (Painter* painter = _BeginDrawing()) {
		float scale = _DrawingScale();
		if (scale == 1.0f) {
			painter->FillPolygon(points, numPoints, p);
			return;
		}
		std::vector<BPoint> scaled(points, points + numPoints);
		for (BPoint& point : scaled)
			point = ScaledPoint(point, scale);
		painter->FillPolygon(scaled.data(), numPoints, p);
	}
}

void BView::FillPolygon(const BPoint* points, int32 numPoints, BRect, pattern p)
{
	FillPolygon(points, numPoints, p);
}

// #pragma mark - Bitmaps

void BView::DrawBitmap(const BBitmap* bitmap, BRect srcRect, BRect dstRect)
{
	if (bitmap == NULL)
		return;
	if (BPrivate::PictureOp* op = Record(fState, BPrivate::PictureOp::kDrawBitmap, B_SOLID_HIGH)) {
		// Source corners first, then destination corners. DrawPicture() depends on this order and
		// shifts just the destination.
		op->points = {srcRect.LeftTop(), srcRect.RightBottom(), dstRect.LeftTop(),
		              dstRect.RightBottom()};
		// The picture keeps a bitmap of its own, so the caller may change or delete the original
		// before the picture is drawn.
		op->bitmap = std::make_shared<BBitmap>(bitmap);
		return;
	}
	Painter* painter = _BeginDrawing();
	if (painter == NULL)
		return;
	float scale = _DrawingScale();
	// The source rectangle is in the bitmap's pixels, which the view's scale doesn't concern.
	if (scale != 1.0f)
		dstRect = ScaledRect(dstRect, scale);
	// Working storage for BitmapPixels(), which may leave the pixels there, so it must stay alive
	// until the blit is done.
	BPrivate::Framebuffer scratch;
	if (const BPrivate::Framebuffer* pixels = BPrivate::BitmapPixels(bitmap, &srcRect, &scratch))
		painter->BlitFrom(*pixels, srcRect, dstRect);
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect dstRect)
{
	if (bitmap != NULL)
		DrawBitmap(bitmap, bitmap->Bounds(), dstRect);
}

// Draws the whole bitmap at its natural size, with its left top corner at the given point.
void BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
	if (bitmap != NULL)
		DrawBitmap(bitmap, bitmap->Bounds(), bitmap->Bounds().OffsetToCopy(where));
}

void BView::DrawBitmap(const BBitmap* bitmap)
{
	DrawBitmap(bitmap, PenLocation());
}

// The asynchronous versions do the same as the others and have drawn or recorded when they return.
void BView::DrawBitmapAsync(const BBitmap* bitmap, BRect srcRect, BRect dstRect)
{
	DrawBitmap(bitmap, srcRect, dstRect);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap, BRect dstRect)
{
	DrawBitmap(bitmap, dstRect);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap, BPoint where)
{
	DrawBitmap(bitmap, where);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap)
{
	DrawBitmap(bitmap);
}

// #pragma mark - Pictures

void BView::BeginPicture(BPicture* picture)
{
	if (picture == NULL)
		return;
	// Starting over empties the picture; AppendToPicture() differs just in keeping its earlier
	// operations.
	BPrivate::PictureDataOf(picture)->ops.clear();
	// Recordings nest, and the last one begun receives the drawing until EndPicture(). The view
	// keeps a bare pointer, so the picture has to live that long.
	fState->pictures.push_back(picture);
}

void BView::AppendToPicture(BPicture* picture)
{
	if (picture != NULL)
		fState->pictures.push_back(picture);
}

// Ends the innermost recording and returns the picture that was passed in, or NULL if none is
// open.
BPicture* BView::EndPicture()
{
	if (fState->pictures.empty())
		return NULL;
	BPicture* picture = fState->pictures.back();
	fState->pictures.pop_back();
	return picture;
}

void BView::DrawPicture(const BPicture* picture)
{
	DrawPicture(picture, PenLocation());
}

void BView::DrawPicture(const BPicture* picture, BPoint where)
{
	// Replays the operations through the view's own drawing methods. If another picture is being
	// recorded, they are appended to that one instead of reaching the screen.
	const BPrivate::PictureData* data = BPrivate::PictureDataOf(picture);
	if (data == NULL)
		return;
	// A copy, so that a picture drawn into itself while recording ends.
	const std::vector<BPrivate::PictureOp> ops = data->ops;
	// The operations overwrite colors, font, pen and modes; the matching PopState() at the end
	// restores the caller's.
	PushState();
	// The picture is drawn at the view's scale: the pushed state's is 1.
	for (const BPrivate::PictureOp& op : ops) {
		// An operation with too few points for its type is skipped, since the cases below index
		// the points without checking.
		if (int32(op.points.size()) < BPrivate::PictureOpMinimumPoints(op.type))
			continue;
		SetHighColor(op.highColor);
		SetLowColor(op.lowColor);
		SetPenSize(op.penSize);
		SetDrawingMode(op.drawingMode);
		SetBlendingMode(op.sourceAlpha, op.alphaFunction);
		std::vector<BPoint> points(op.points);
		// Shifts a copy by the picture's position. Values that are stored as points but aren't
		// places are read from op.points below, where they are unchanged.
		for (BPoint& point : points)
			point += where;
		BRect rect(points[0], points.size() > 1 ? points[1] : points[0]);
		switch (op.type) {
		case BPrivate::PictureOp::kFillRect:
			FillRect(rect, op.fill);
			break;
		case BPrivate::PictureOp::kStrokeRect:
			StrokeRect(rect, op.fill);
			break;
		case BPrivate::PictureOp::kInvertRect:
			InvertRect(rect);
			break;
		case BPrivate::PictureOp::kStrokeLine:
			StrokeLine(points[0], points[1], op.fill);
			break;
		case BPrivate::PictureOp::kFillTriangle:
			FillTriangle(points[0], points[1], points[2], op.fill);
			break;
		case BPrivate::PictureOp::kStrokeTriangle:
			StrokeTriangle(points[0], points[1], points[2], op.fill);
			break;
		case BPrivate::PictureOp::kFillEllipse:
			FillEllipse(rect, op.fill);
			break;
		case BPrivate::PictureOp::kStrokeEllipse:
			StrokeEllipse(rect, op.fill);
			break;
		case BPrivate::PictureOp::kFillRoundRect:
			// The third point holds the radii, so the unshifted one is used.
			FillRoundRect(rect, op.points[2].x, op.points[2].y, op.fill);
			break;
		case BPrivate::PictureOp::kStrokeRoundRect:
			StrokeRoundRect(rect, op.points[2].x, op.points[2].y, op.fill);
			break;
		case BPrivate::PictureOp::kFillPolygon:
			FillPolygon(points.data(), int32(points.size()), op.fill);
			break;
		case BPrivate::PictureOp::kStrokePolygon:
		case BPrivate::PictureOp::kStrokeOpenPolygon:
			StrokePolygon(points.data(), int32(points.size()),
			              op.type == BPrivate::PictureOp::kStrokePolygon, op.fill);
			break;
		case BPrivate::PictureOp::kDrawString:
			SetFont(&op.font);
			if (op.points.size() > 1) {
				// The second point is the spacing for other characters and for spaces, not a
				// place.
				escapement_delta delta = {op.points[1].x, op.points[1].y};
				DrawString(op.text.c_str(), int32(op.text.size()), points[0], &delta);
			} else {
				DrawString(op.text.c_str(), int32(op.text.size()), points[0]);
			}
			break;
		case BPrivate::PictureOp::kDrawBitmap:
			// The source corners lie in the bitmap and come unshifted; the destination corners lie
			// in the view and are shifted.
			if (op.bitmap != NULL)
				DrawBitmap(op.bitmap.get(), BRect(op.points[0], op.points[1]),
				           BRect(points[2], points[3]));
			break;
		}
	}
	PopState();
}

void BView::DrawPictureAsync(const BPicture* picture)
{
	DrawPicture(picture);
}

void BView::DrawPictureAsync(const BPicture* picture, BPoint where)
{
	DrawPicture(picture, where);
}

// #pragma mark - Invalidation

void BView::Invalidate()
{
	Invalidate(Bounds());
}

// Takes an area in the view's coordinates and invalidates what the ancestors leave visible of it.
// Detached, hidden and fully clipped views and empty rectangles are left out.
void BView::Invalidate(BRect rect)
{
	if (fWindow == NULL || _IsHiddenInTree() || !rect.IsValid())
		return;
	BPoint offset;
	BRect visible;
	if (!_Placement(&offset, &visible))
		return;
	fWindow->fData->Invalidate(Intersection(Offset(rect, offset), visible));
}

void BView::Invalidate(const BRegion* region)
{
	if (region == NULL || fWindow == NULL || _IsHiddenInTree())
		return;
	BPoint offset;
	BRect visible;
	if (!_Placement(&offset, &visible))
		return;
	BRegion dirty(*region);
	// Regions are moved in whole pixels, so the offset is rounded to the nearest one: 10.4 becomes
	// 10 and 10.5 becomes 11.
	dirty.OffsetBy(int32(std::floor(offset.x + 0.5f)), int32(std::floor(offset.y + 0.5f)));
	BRegion clip(visible);
	dirty.IntersectWith(&clip);
	fWindow->fData->Invalidate(dirty);
}

void BView::DragMessage(BMessage* message, BRect dragRect, BHandler* replyTo)
{
	if (message == NULL || Window() == NULL)
		return;
	// The pointer's place in the rectangle: where the event that started
	// the drag happened, when there is one.
	BPoint where = dragRect.LeftTop();
	// May be NULL when no message is being handled. The left top corner then stands in for the
	// pointer and gives an offset of (0, 0).
	BMessage* current = Window()->CurrentMessage();
	if (current != NULL)
		current->FindPoint("be:view_where", &where);
	// Passes the pointer's place relative to the rectangle: with the corner at (10, 10) and a
	// press at (15, 12), the offset is (5, 2).
	DragMessage(message, static_cast<BBitmap*>(NULL), B_OP_COPY, where - dragRect.LeftTop(),
	            replyTo);
}

void BView::DragMessage(BMessage* message, BBitmap* bitmap, BPoint offset, BHandler* replyTo)
{
	DragMessage(message, bitmap, B_OP_COPY, offset, replyTo);
}

void BView::DragMessage(BMessage* message, BBitmap* bitmap, drawing_mode, BPoint offset,
                        BHandler* replyTo)
{
	if (message == NULL || Window() == NULL) {
		// The caller gives the bitmap away in any case, so it is deleted when no drag can start.
		// Otherwise it is handed to the drag session.
		delete bitmap;
		return;
	}
	// Without an explicit target, replies to the dragged message come to this view.
	BPrivate::DragSession::Start(*message, offset, BMessenger(replyTo != NULL ? replyTo : this),
	                             bitmap);
}
