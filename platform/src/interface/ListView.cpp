/*
 * Shows a vertical list of items, tracks which are selected and reports changes and invocations
 * through messages. Each item holds its own selected flag, while fFirstSelected and fLastSelected
 * bound the rows that may be selected. Changes to the list go first to fList, then to the row
 * positions, then to _ItemsChanged(), and only after that may tops, scroll limits or repaint areas
 * be computed. Mouse, keyboard and public selection calls share a few private helpers that report
 * whether anything changed, and their callers send a single notification. The list stores item
 * pointers without deleting the items.
 */
#include <ListView.h>

#include <List.h>
#include <Message.h>
#include <Messenger.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <Window.h>

#include "ControlPrivate.h"

#include <algorithm>
#include <cmath>
#include <vector>

B_REGISTER_ARCHIVABLE(BListView);

namespace BPrivate {

// Row tops, computed lazily: tops[i] is the top of row i and tops[count]
// the height of all rows; entries up to validUpTo are current.
struct ListLayout
{
	// Starts with one entry, so that tops[0] and the height of an empty list are both 0.
	std::vector<float> tops{0.0f};
	int32 validUpTo = 0;
	// Largest item width plus indent seen so far; current only while widestDirty is false.
	float widest = 0;
	// Set when an item that may have been the widest leaves; GetPreferredSize() then scans all the
	// items again.
	bool widestDirty = false;
};

} // namespace BPrivate

namespace {

// Room beside the widest item in the preferred width.
const float kPreferredMargin = 8;
// How far one notch of the mouse wheel scrolls, in rows of this height.
const float kWheelStep = 20;

} // namespace

BListView::BListView(BRect frame, const char* name, list_view_type type, uint32 resizingMode,
                     uint32 flags)
    : BView(frame, name, resizingMode, flags), BInvoker()
{
	_InitData(type);
}

BListView::BListView(BMessage* archive) : BView(archive), BInvoker()
{
	int32 type = B_SINGLE_SELECTION_LIST;
	archive->FindInt32("_lv_type", &type);
	// Anything but the multiple selection value, including an unknown one, gives a single
	// selection list.
	_InitData(type == B_MULTIPLE_SELECTION_LIST ? B_MULTIPLE_SELECTION_LIST
	                                            : B_SINGLE_SELECTION_LIST);
	if (BMessage* message = BPrivate::ArchivedMessage(archive, "_msg"))
		SetInvocationMessage(message);
	if (BMessage* message = BPrivate::ArchivedMessage(archive, "_2nd_msg"))
		SetSelectionMessage(message);

	BMessage itemArchive;
	for (int32 i = 0; archive->FindMessage("_l_items", i, &itemArchive) == B_OK; i++) {
		BArchivable* object = instantiate_object(&itemArchive);
		BListItem* item = dynamic_cast<BListItem*>(object);
		if (item == NULL) {
			// An archived object that is not a list item is dropped, and the remaining entries are
			// still read.
			delete object;
			continue;
		}
		// Read before AddItem(), because inserting an item clears its selected flag.
		bool selected = item->IsSelected();
		if (AddItem(item) && selected) {
			// In a single selection list a later selected item replaces an earlier one. The
			// private helpers are used so that restoring sends no selection notifications.
			if (fListType == B_SINGLE_SELECTION_LIST)
				_DeselectRangeExcept(-1, -1);
			_SelectOne(CountItems() - 1);
		}
	}
}

// Both constructors run this before anything else touches the list, since even CountItems() needs
// fList. An index of -1 means there is no such row.
void BListView::_InitData(list_view_type type)
{
	fListType = type;
	fList = new BList;
	fLayout = new BPrivate::ListLayout;
	fSelectMessage = NULL;
	fScrollView = NULL;
	fFirstSelected = -1;
	fLastSelected = -1;
	fAnchor = -1;
	fCaret = -1;
	const rgb_color background = ui_color(B_LIST_BACKGROUND_COLOR);
	SetViewColor(background);
	SetLowColor(background);
}

BListView::~BListView()
{
	// Frees the selection message, the pointer list and the layout. The items themselves stay
	// alive and remain the business of whoever holds them.
	delete fSelectMessage;
	delete fList;
	delete fLayout;
}

BArchivable* BListView::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BListView"))
		return NULL;
	return new BListView(archive);
}

status_t BListView::Archive(BMessage* archive, bool deep) const
{
	status_t status = BView::Archive(archive, deep);
	if (status != B_OK)
		return status;
	archive->AddInt32("_lv_type", int32(fListType));
	if (Message() != NULL)
		archive->AddMessage("_msg", Message());
	if (fSelectMessage != NULL)
		archive->AddMessage("_2nd_msg", fSelectMessage);
	// A shallow archive keeps the list type and the messages but leaves out the items.
	if (!deep)
		return B_OK;
	for (int32 i = 0; i < CountItems(); i++) {
		BMessage itemArchive;
		// An item that fails to archive ends the loop, leaving the archive with the entries added
		// up to then.
		status = ItemAt(i)->Archive(&itemArchive, true);
		if (status != B_OK)
			return status;
		archive->AddMessage("_l_items", &itemArchive);
	}
	return B_OK;
}

// #pragma mark - Geometry

float BListView::_Top(int32 index) const
{
	// Sums item heights only from the last valid entry up to the requested one, so repeated
	// queries are cheap. Heights 10, 20 and 15 give tops 0, 10, 30 and 45, and asking for index 3
	// returns the total of 45. A larger index is cut down to the count.
	BPrivate::ListLayout& layout = *fLayout;
	const int32 count = CountItems();
	index = std::min(index, count);
	if (int32(layout.tops.size()) != count + 1)
		layout.tops.resize(count + 1);
	for (int32 i = layout.validUpTo; i < index; i++)
		layout.tops[i + 1] = layout.tops[i] + ItemAt(i)->Height();
	// Never lowered here: a query for an upper row must not discard tops already computed further
	// down.
	layout.validUpTo = std::max(layout.validUpTo, index);
	return layout.tops[index];
}

float BListView::_ContentHeight() const
{
	return _Top(CountItems());
}

// Call this after fList has changed, as it sizes the tops from the new count. The top of fromIndex
// depends only on the rows above it and stays valid: with validUpTo 5 and fromIndex 2, entries 0
// to 2 are kept and the rest are summed again on demand.
void BListView::_ItemsChanged(int32 fromIndex)
{
	BPrivate::ListLayout& layout = *fLayout;
	layout.tops.resize(CountItems() + 1);
	layout.validUpTo = std::max(0, std::min(layout.validUpTo, fromIndex));
}

float BListView::_ItemIndent(const BListItem*) const
{
	return 0;
}

BRect BListView::ItemFrame(int32 index)
{
	BListItem* item = ItemAt(index);
	if (item == NULL)
		return BRect();
	BRect bounds = Bounds();
	float top = _Top(index);
	// BRect edges are inclusive, hence the - 1: a row with top 30 and height 15 covers 30 to 44.
	return BRect(bounds.left, top, bounds.right, top + item->Height() - 1);
}

int32 BListView::IndexOf(BPoint point) const
{
	const int32 count = CountItems();
	// _ContentHeight() does more than give the limit: it brings every top up to date, which the
	// binary search below relies on. The x coordinate plays no part.
	if (count == 0 || point.y < 0 || point.y >= _ContentHeight())
		return -1;
	const std::vector<float>& tops = fLayout->tops;
	// The last row starting at or above the point; rows without height
	// never contain it.
	auto it = std::upper_bound(tops.begin(), tops.begin() + count + 1, point.y);
	// With tops 0, 10, 30 and 45, y = 10 finds the entry 30 at position 2 and so yields row 1.
	// Several rows sharing a top resolve to the last of them, the one that has height.
	int32 index = int32(it - tops.begin()) - 1;
	return index >= 0 && index < count ? index : -1;
}

BScrollView* BListView::_ScrollView() const
{
	// Only while the scroll view still holds the list: one that let the list
	// go may be deleted since.
	BScrollView* parent = dynamic_cast<BScrollView*>(Parent());
	return parent != NULL && parent == fScrollView ? parent : NULL;
}

float BListView::_MaxScroll() const
{
	// Height() is the distance between the edges, so the visible pixels are one more. Content of
	// 500 in a view of height 199 can scroll by 300, and content that fits cannot scroll at all.
	return std::max(0.0f, _ContentHeight() - (Bounds().Height() + 1));
}

void BListView::_UpdateScrollBar()
{
	BScrollView* scrollView = _ScrollView();
	if (scrollView == NULL)
		return;
	BScrollBar* bar = scrollView->ScrollBar(B_VERTICAL);
	if (bar == NULL)
		return;
	const float visible = Bounds().Height() + 1;
	const float content = _ContentHeight();
	bar->SetRange(0, _MaxScroll());
	bar->SetProportion(content > 0 ? std::min(1.0f, visible / content) : 1.0f);
	// The small step is the height of the first row but at least 1. The large step leaves one
	// small step of the old page in sight: 200 visible pixels with a step of 20 page by 180.
	float step = CountItems() > 0 ? std::max(1.0f, FirstItem()->Height()) : kWheelStep;
	bar->SetSteps(step, std::max(step, visible - step));
}

void BListView::GetPreferredSize(float* width, float* height)
{
	if (IsEmpty()) {
		BView::GetPreferredSize(width, height);
		return;
	}
	BPrivate::ListLayout& layout = *fLayout;
	// The scan is put off until the width is wanted, so removing many items costs at most one pass
	// here.
	if (layout.widestDirty) {
		layout.widest = 0;
		for (int32 i = 0; i < CountItems(); i++) {
			const BListItem* item = ItemAt(i);
			layout.widest = std::max(layout.widest, item->Width() + _ItemIndent(item));
		}
		layout.widestDirty = false;
	}
	if (width != NULL)
		*width = ceilf(layout.widest) + kPreferredMargin;
	// Sizes of views are edge distances, one less than the number of pixels.
	if (height != NULL)
		*height = ceilf(_ContentHeight()) - 1;
}

void BListView::ResizeToPreferred()
{
	BView::ResizeToPreferred();
}

// #pragma mark - Hooks

void BListView::Draw(BRect updateRect)
{
	const int32 count = CountItems();
	if (count > 0 && updateRect.bottom >= 0) {
		// Called for its effect on the layout: all tops must be current before they are searched
		// and compared below.
		_ContentHeight();
		const std::vector<float>& tops = fLayout->tops;
		auto it = std::upper_bound(tops.begin(), tops.begin() + count + 1,
		                           std::max(0.0f, updateRect.top));
		// The first row reaching into the update area: with tops 0, 10, 30 and 45, an update from
		// y = 12 starts at row 1. An update wholly below the rows gives the count, and the loop
		// does not run.
		int32 index = std::max(0, int32(it - tops.begin()) - 1);
		for (; index < count && tops[index] <= updateRect.bottom; index++) {
			BListItem* item = ItemAt(index);
			if (item->Height() <= 0)
				continue;
			DrawItem(item, ItemFrame(index), false);
		}
	}
	// Drawn after the rows, which would otherwise paint over the frame.
	if (_ShowsFocus()) {
		SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
		StrokeRect(Bounds());
	}
}

void BListView::DrawItem(BListItem* item, BRect itemRect, bool complete)
{
	item->DrawItem(this, itemRect, complete);
}

bool BListView::_ShowsFocus() const
{
	// A scroll view with a border shows the focus there instead.
	BScrollView* scrollView = _ScrollView();
	if (scrollView != NULL && scrollView->Border() != B_NO_BORDER)
		return false;
	return IsFocus() && Window() != NULL && Window()->IsActive();
}

void BListView::AttachedToWindow()
{
	// The window becomes the target only if none is set yet, so a target chosen before attaching
	// survives.
	if (Messenger().LooperToken() == 0)
		SetTarget(Window());
	BView::AttachedToWindow();
	_UpdateScrollBar();
}

void BListView::DetachedFromWindow()
{
	BView::DetachedFromWindow();
}

void BListView::AllAttached()
{
	BView::AllAttached();
}

void BListView::AllDetached()
{
	BView::AllDetached();
}

void BListView::FrameResized(float newWidth, float newHeight)
{
	BView::FrameResized(newWidth, newHeight);
	BRect bounds = Bounds();
	// A taller view lowers the scroll limit, so a list scrolled to its end has to move back or
	// blank space would show below the last row.
	if (bounds.top > _MaxScroll())
		ScrollTo(BPoint(bounds.left, _MaxScroll()));
	_UpdateScrollBar();
	// Rows span the width, and the focus frame follows the edges.
	Invalidate();
}

void BListView::FrameMoved(BPoint newPosition)
{
	BView::FrameMoved(newPosition);
}

void BListView::TargetedByScrollView(BScrollView* scrollView)
{
	// Has to come before fScrollView is overwritten, because _ScrollView() accepts the parent only
	// if it equals that field. Otherwise the old border would stay highlighted.
	if (BScrollView* old = _ScrollView(); old != NULL && old != scrollView)
		old->SetBorderHighlighted(false);
	fScrollView = scrollView;
	if (fScrollView != NULL && IsFocus())
		fScrollView->SetBorderHighlighted(true);
	_UpdateScrollBar();
	BView::TargetedByScrollView(scrollView);
}

void BListView::WindowActivated(bool active)
{
	// The focus frame depends on whether the window is active, so only a focused list needs
	// repainting.
	if (IsFocus())
		Invalidate();
	BView::WindowActivated(active);
}

void BListView::MessageReceived(BMessage* message)
{
	if (message->what == B_MOUSE_WHEEL_CHANGED) {
		float delta = message->GetFloat("be:wheel_delta_y", 0);
		BRect bounds = Bounds();
		// A delta of 1 moves by 60 pixels, held between 0 and the scroll limit. Rounding down
		// below keeps the rows on whole pixels.
		float y = std::max(0.0f, std::min(_MaxScroll(), bounds.top + delta * 3 * kWheelStep));
		ScrollTo(BPoint(bounds.left, floorf(y)));
		return;
	}
	BView::MessageReceived(message);
}

int32 BListView::_Modifiers() const
{
	// Taken from the message being handled; without a window or a current message no modifier
	// counts as pressed.
	BMessage* message = Window() != NULL ? Window()->CurrentMessage() : NULL;
	return message != NULL ? message->GetInt32("modifiers", 0) : 0;
}

void BListView::KeyDown(const char* bytes, int32 numBytes)
{
	const int32 count = CountItems();
	if (numBytes != 1 || count == 0) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	const bool extend = fListType == B_MULTIPLE_SELECTION_LIST && (_Modifiers() & B_SHIFT_KEY) != 0;
	// Movement starts at the caret while that row is still selected, else at the first selected
	// row. With nothing selected this is -1, and the arrow and page keys then go to row 0.
	int32 current = fCaret >= 0 && IsItemSelected(fCaret) ? fCaret : CurrentSelection(0);
	int32 target;
	switch (bytes[0]) {
	case B_UP_ARROW:
		target = current < 0 ? 0 : std::max(current - 1, int32(0));
		break;
	case B_DOWN_ARROW:
		target = current < 0 ? 0 : std::min(current + 1, count - 1);
		break;
	case B_HOME:
		target = 0;
		break;
	case B_END:
		target = count - 1;
		break;
	case B_PAGE_UP:
	case B_PAGE_DOWN: {
		if (current < 0) {
			target = 0;
			break;
		}
		const float page = Bounds().Height() + 1;
		const bool up = bytes[0] == B_PAGE_UP;
		BRect frame = ItemFrame(current);
		// Looks for the row one view height away: with rows of 20 and a view of 200 pixels, page
		// down from row 3 looks at y = 260 and lands on row 13. A point outside the rows means the
		// first or last row.
		float y = up ? frame.top - page : frame.top + page;
		target = IndexOf(BPoint(0, y));
		if (target < 0)
			target = up ? 0 : count - 1;
		// A row taller than the view still moves by one.
		if (target == current)
			target = std::max(int32(0), std::min(count - 1, current + (up ? -1 : 1)));
		break;
	}
	case B_ENTER:
		// Enter without a selection does nothing and is not passed on to the base class.
		if (CurrentSelection(0) >= 0)
			Invoke();
		return;
	default:
		BView::KeyDown(bytes, numBytes);
		return;
	}
	_MoveCaret(target, extend);
}

void BListView::_MoveCaret(int32 index, bool extend)
{
	bool changed;
	// Extending keeps the anchor and selects exactly the rows between it and the new caret, so the
	// range can shrink too: with anchor 3 and caret 6, moving up to 5 leaves 3 to 5 selected.
	if (extend && fAnchor >= 0 && fAnchor < CountItems()) {
		changed = _SelectRange(std::min(fAnchor, index), std::max(fAnchor, index), false);
	} else {
		changed = _DeselectRangeExcept(index, index);
		// The call stands before the ||, as it would be skipped if changed were already true.
		changed = _SelectOne(index) || changed;
		fAnchor = index;
	}
	fCaret = index;

	// Scrolls just far enough to show the row. In a view of height 199, a row from 200 to 219
	// scrolls the top to 20. The minimum keeps the top edge of a row taller than the view in
	// sight.
	BRect frame = ItemFrame(index);
	BRect bounds = Bounds();
	if (frame.top < bounds.top)
		ScrollTo(BPoint(bounds.left, frame.top));
	else if (frame.bottom > bounds.bottom)
		ScrollTo(BPoint(bounds.left, std::min(frame.top, frame.bottom - bounds.Height())));
	if (changed)
		_SelectionChangedNotify();
}

void BListView::MouseDown(BPoint where)
{
	if (!IsFocus())
		MakeFocus(true);
	BMessage* message = Window() != NULL ? Window()->CurrentMessage() : NULL;
	const int32 clicks = message != NULL ? message->GetInt32("clicks", 1) : 1;
	const int32 modifiers = _Modifiers();
	const bool shift = (modifiers & B_SHIFT_KEY) != 0;
	const bool command = (modifiers & B_COMMAND_KEY) != 0;
	const bool multiple = fListType == B_MULTIPLE_SELECTION_LIST;

	const int32 index = IndexOf(where);
	if (index < 0) {
		// A click outside the rows clears the selection, unless shift or command shows that the
		// user is building on it.
		if (!shift && !command)
			DeselectAll();
		return;
	}

	bool changed;
	// Shift adds the rows between anchor and click without clearing others, and the anchor stays,
	// so a further shift click measures from the same row.
	if (multiple && shift && fAnchor >= 0 && fAnchor < CountItems()) {
		changed = _SelectRange(std::min(fAnchor, index), std::max(fAnchor, index), true);
		fCaret = index;
	} else if (command) {
		// Command toggles the clicked row. A single selection list still has to clear the other
		// row before selecting this one.
		if (IsItemSelected(index))
			changed = _DeselectOne(index);
		else {
			changed = multiple ? false : _DeselectRangeExcept(index, index);
			changed = _SelectOne(index) || changed;
		}
		fAnchor = fCaret = index;
	} else {
		changed = _DeselectRangeExcept(index, index);
		changed = _SelectOne(index) || changed;
		fAnchor = fCaret = index;
	}
	if (changed)
		_SelectionChangedNotify();

	// The row is checked again after the notification, since a SelectionChanged() override may
	// have deselected it or changed the list.
	if (clicks >= 2 && !shift && !command && IsItemSelected(index))
		Invoke();
}

void BListView::MouseUp(BPoint where)
{
	BView::MouseUp(where);
}

void BListView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	BView::MouseMoved(where, transit, dragMessage);
}

void BListView::MakeFocus(bool focus)
{
	BView::MakeFocus(focus);
	// Asks IsFocus() rather than trusting the argument, so the border shows the state the base
	// class actually reached.
	if (BScrollView* scrollView = _ScrollView())
		scrollView->SetBorderHighlighted(IsFocus());
	Invalidate();
}

void BListView::SetFont(const BFont* font, uint32 mask)
{
	BView::SetFont(font, mask);
	// The font is read back because the mask may have applied only some of its attributes. Every
	// item is then measured anew, which makes all tops and the widest width stale.
	BFont current;
	GetFont(&current);
	for (int32 i = 0; i < CountItems(); i++)
		ItemAt(i)->Update(this, &current);
	_ItemsChanged(0);
	fLayout->widestDirty = true;
	_UpdateScrollBar();
	Invalidate();
}

// #pragma mark - Items

bool BListView::_InsertItems(const BList& items, int32 index)
{
	// Common path of all insertions. The index and every pointer are checked before fList is
	// touched, so a refused call changes nothing. An empty list of items succeeds without effect.
	const int32 count = items.CountItems();
	if (index < 0 || index > CountItems())
		return false;
	for (int32 i = 0; i < count; i++) {
		if (items.ItemAt(i) == NULL)
			return false;
	}
	if (count == 0)
		return true;
	if (!fList->AddList(&items, index))
		return false;

	BFont font;
	GetFont(&font);
	BPrivate::ListLayout& layout = *fLayout;
	for (int32 i = 0; i < count; i++) {
		BListItem* item = static_cast<BListItem*>(items.ItemAt(i));
		// New items come in unselected. A flag left set could lie outside the tracked selection
		// range, where the selection code would not find it.
		item->Deselect();
		item->Update(this, &font);
		// While the width is dirty, the later full scan covers the new items as well.
		if (!layout.widestDirty)
			layout.widest = std::max(layout.widest, item->Width() + _ItemIndent(item));
	}

	// Rows at or below the insertion point move down: inserting 3 items at 3 turns a selection
	// range of 2 to 4 into 2 to 7. Unselected rows inside the range are allowed, and -1 stays -1
	// because index is never negative here.
	int32* positions[] = {&fFirstSelected, &fLastSelected, &fAnchor, &fCaret};
	for (int32* position : positions) {
		if (*position >= index)
			*position += count;
	}
	// Must precede _Top() and _UpdateScrollBar(), which would otherwise work with the old heights.
	_ItemsChanged(index);
	if (Window() != NULL) {
		BRect bounds = Bounds();
		float top = _Top(index);
		if (top <= bounds.bottom)
			Invalidate(BRect(bounds.left, std::max(top, bounds.top), bounds.right, bounds.bottom));
	}
	_UpdateScrollBar();
	return true;
}

bool BListView::_RemoveItems(int32 index, int32 count)
{
	// Compared by subtraction, because index + count could overflow for a huge count.
	if (index < 0 || count <= 0 || index >= CountItems() || count > CountItems() - index)
		return false;
	BPrivate::ListLayout& layout = *fLayout;
	bool selectionChanged = false;
	for (int32 i = index; i < index + count; i++) {
		BListItem* item = ItemAt(i);
		// The flag is cleared while the item is still in the list, so it leaves unmarked and can
		// be added elsewhere.
		if (item->IsSelected()) {
			item->Deselect();
			selectionChanged = true;
		}
		// Only losing an item as wide as the current maximum can lower it; narrower ones leave it
		// valid.
		if (item->Width() + _ItemIndent(item) >= layout.widest)
			layout.widestDirty = true;
	}
	// Rows above the change keep their tops.
	BRect bounds = Bounds();
	float top = _Top(index);
	fList->RemoveItems(index, count);

	const int32 end = index + count;
	// Positions past the removed rows move up, and those on a removed row are forgotten.
	int32* positions[] = {&fAnchor, &fCaret};
	for (int32* position : positions) {
		if (*position >= end)
			*position -= count;
		else if (*position >= index)
			*position = -1;
	}
	// A selection range wholly below the gap just moves up.
	if (fFirstSelected >= end) {
		fFirstSelected -= count;
		fLastSelected -= count;
	} else if (fLastSelected >= index) {
		// Otherwise the range is cut to what is left: removing rows 4 to 6 from a range of 2 to 9
		// gives 2 to 6. If the whole range was removed, to ends up below from and the recount
		// resets both to -1.
		int32 from = std::min(fFirstSelected, index);
		int32 to = fLastSelected >= end ? fLastSelected - count : index - 1;
		fFirstSelected = from;
		fLastSelected = to;
		_RecountSelection();
	}

	_ItemsChanged(index);
	// Fewer rows can put the view past the new end, so it is scrolled back before the repaint area
	// is computed from fresh bounds.
	if (bounds.top > _MaxScroll())
		ScrollTo(BPoint(bounds.left, _MaxScroll()));
	bounds = Bounds();
	if (Window() != NULL && top <= bounds.bottom)
		Invalidate(BRect(bounds.left, std::max(top, bounds.top), bounds.right, bounds.bottom));
	_UpdateScrollBar();
	// Sent last, when rows, range and scroll bar agree again, because the hook may call back into
	// the list.
	if (selectionChanged)
		_SelectionChangedNotify();
	return true;
}

bool BListView::AddItem(BListItem* item)
{
	return AddItem(item, CountItems());
}

bool BListView::AddItem(BListItem* item, int32 atIndex)
{
	if (item == NULL)
		return false;
	// Wrapped in a list of one, so that single and bulk insertion share the same checks and
	// bookkeeping.
	BList one(1);
	one.AddItem(item);
	return _InsertItems(one, atIndex);
}

bool BListView::AddList(BList* newItems)
{
	return AddList(newItems, CountItems());
}

bool BListView::AddList(BList* newItems, int32 atIndex)
{
	if (newItems == NULL)
		return false;
	// The passed list is only read; its item pointers are copied into fList.
	return _InsertItems(*newItems, atIndex);
}

bool BListView::RemoveItem(BListItem* item)
{
	int32 index = IndexOf(item);
	return index >= 0 && RemoveItem(index) != NULL;
}

BListItem* BListView::RemoveItem(int32 index)
{
	BListItem* item = ItemAt(index);
	if (item == NULL || !_RemoveItems(index, 1))
		return NULL;
	// The item is handed back undeleted, and the caller decides what becomes of it.
	return item;
}

bool BListView::RemoveItems(int32 index, int32 count)
{
	return _RemoveItems(index, count);
}

void BListView::MakeEmpty()
{
	if (IsEmpty())
		return;
	// The items may be gone already: nothing here touches them.
	const bool hadSelection = fFirstSelected >= 0;
	// Unlike _RemoveItems(), this leaves the selected flags of the items as they were.
	fList->MakeEmpty();
	fFirstSelected = fLastSelected = fAnchor = fCaret = -1;
	fLayout->tops.assign(1, 0.0f);
	fLayout->validUpTo = 0;
	fLayout->widest = 0;
	fLayout->widestDirty = false;
	BRect bounds = Bounds();
	// Comes after the layout reset, so that scrolling works with an empty list.
	if (bounds.top != 0)
		ScrollTo(BPoint(bounds.left, 0));
	Invalidate();
	_UpdateScrollBar();
	if (hadSelection)
		_SelectionChangedNotify();
}

BListItem* BListView::ItemAt(int32 index) const
{
	return static_cast<BListItem*>(fList->ItemAt(index));
}

BListItem* BListView::FirstItem() const
{
	return static_cast<BListItem*>(fList->FirstItem());
}

BListItem* BListView::LastItem() const
{
	return static_cast<BListItem*>(fList->LastItem());
}

int32 BListView::IndexOf(BListItem* item) const
{
	return item != NULL ? fList->IndexOf(item) : -1;
}

bool BListView::HasItem(BListItem* item) const
{
	return IndexOf(item) >= 0;
}

int32 BListView::CountItems() const
{
	return fList->CountItems();
}

bool BListView::IsEmpty() const
{
	return fList->IsEmpty();
}

const BListItem** BListView::Items() const
{
	return static_cast<const BListItem**>(fList->Items());
}

void BListView::DoForEach(bool (*func)(BListItem* item))
{
	if (func == NULL)
		return;
	// Stops at the first true result. The count is read on each pass, so a function that removes
	// items cannot drive the loop past the end.
	for (int32 i = 0; i < CountItems(); i++) {
		if (func(ItemAt(i)))
			break;
	}
}

void BListView::DoForEach(bool (*func)(BListItem* item, void* arg), void* arg)
{
	if (func == NULL)
		return;
	for (int32 i = 0; i < CountItems(); i++) {
		if (func(ItemAt(i), arg))
			break;
	}
}

void BListView::InvalidateItem(int32 index)
{
	BListItem* item = ItemAt(index);
	if (item == NULL)
		return;
	BPrivate::ListLayout& layout = *fLayout;
	if (!layout.widestDirty)
		layout.widest = std::max(layout.widest, item->Width() + _ItemIndent(item));
	// A cached height that differs from the item's own means that the rows below have moved, so
	// everything from here down is repainted. Rows at or past validUpTo have no cached height to
	// compare.
	if (index < layout.validUpTo && layout.tops[index + 1] - layout.tops[index] != item->Height()) {
		_ItemsChanged(index);
		BRect bounds = Bounds();
		Invalidate(
		    BRect(bounds.left, std::max(_Top(index), bounds.top), bounds.right, bounds.bottom));
		_UpdateScrollBar();
		return;
	}
	Invalidate(ItemFrame(index));
}

void BListView::ScrollToSelection()
{
	// Brings only the first selected row into view; with no selection the index is -1 and there is
	// no item.
	BListItem* item = ItemAt(fFirstSelected);
	if (item == NULL)
		return;
	BRect frame = ItemFrame(fFirstSelected);
	BRect bounds = Bounds();
	if (frame.top < bounds.top)
		ScrollTo(BPoint(bounds.left, frame.top));
	else if (frame.bottom > bounds.bottom)
		ScrollTo(BPoint(bounds.left, std::min(frame.top, frame.bottom - bounds.Height())));
}

void BListView::ScrollTo(BPoint where)
{
	BView::ScrollTo(where);
	// Scrolling by itself, the list moves its bar along; the bar scrolling
	// the list finds its value already set.
	if (BScrollView* scrollView = _ScrollView()) {
		if (BScrollBar* bar = scrollView->ScrollBar(B_VERTICAL))
			bar->SetValue(where.y);
	}
}

void BListView::ScrollTo(int32 index)
{
	if (ItemAt(index) == NULL)
		return;
	// Puts the row at the top of the view where the scroll limit allows: with 500 pixels of rows
	// and 200 visible, a row at 480 scrolls to 300.
	ScrollTo(BPoint(Bounds().left, std::min(_Top(index), _MaxScroll())));
}

// #pragma mark - Selection

bool BListView::_SelectOne(int32 index)
{
	// Returns whether the flag really changed, which lets callers notify once at the end. It
	// neither notifies nor clears other rows, even in a single selection list.
	BListItem* item = ItemAt(index);
	if (item == NULL || item->IsSelected())
		return false;
	item->Select();
	if (fFirstSelected < 0) {
		fFirstSelected = fLastSelected = index;
	} else {
		// The range only has to enclose the selected rows: selecting 9 with a range of 4 to 6
		// gives 4 to 9, with 7 and 8 unselected.
		fFirstSelected = std::min(fFirstSelected, index);
		fLastSelected = std::max(fLastSelected, index);
	}
	Invalidate(ItemFrame(index));
	return true;
}

bool BListView::_DeselectOne(int32 index)
{
	BListItem* item = ItemAt(index);
	if (item == NULL || !item->IsSelected())
		return false;
	item->Deselect();
	Invalidate(ItemFrame(index));
	// Clearing a row inside the range leaves both ends selected, so only a change at an end needs
	// a recount.
	if (index == fFirstSelected || index == fLastSelected)
		_RecountSelection();
	return true;
}

void BListView::_RecountSelection()
{
	// Narrows fFirstSelected ... fLastSelected to the rows still selected.
	int32 first = std::max(int32(0), fFirstSelected);
	int32 last = std::min(CountItems() - 1, fLastSelected);
	while (first <= last && !ItemAt(first)->IsSelected())
		first++;
	while (last >= first && !ItemAt(last)->IsSelected())
		last--;
	// No selected row was found, so both ends go back to -1 together.
	if (first > last)
		fFirstSelected = fLastSelected = -1;
	else {
		fFirstSelected = first;
		fLastSelected = last;
	}
}

// Clears every selected row outside the given inclusive bounds. Passing -1 for both spares no row
// and so clears the whole selection.
bool BListView::_DeselectRangeExcept(int32 exceptFrom, int32 exceptTo)
{
	if (fFirstSelected < 0)
		return false;
	bool changed = false;
	for (int32 i = fFirstSelected; i <= fLastSelected; i++) {
		if (i >= exceptFrom && i <= exceptTo)
			continue;
		BListItem* item = ItemAt(i);
		if (item != NULL && item->IsSelected()) {
			item->Deselect();
			Invalidate(ItemFrame(i));
			changed = true;
		}
	}
	// The recount waits until the loop is done, as the loop runs on the very fields it narrows.
	if (changed)
		_RecountSelection();
	return changed;
}

bool BListView::_SelectRange(int32 from, int32 to, bool extend)
{
	// Without extend the rows outside the range are cleared first; rows already selected inside it
	// are left alone and not counted as changes.
	bool changed = extend ? false : _DeselectRangeExcept(from, to);
	for (int32 i = from; i <= to; i++)
		changed = _SelectOne(i) || changed;
	return changed;
}

void BListView::_SelectionChangedNotify()
{
	// The hook runs before the message is sent, so a subclass hears of the change even if no
	// selection message is set.
	SelectionChanged();
	if (fSelectMessage != NULL)
		InvokeNotify(fSelectMessage, B_CONTROL_MODIFIED);
}

void BListView::Select(int32 index, bool extend)
{
	if (ItemAt(index) == NULL)
		return;
	if (fListType == B_SINGLE_SELECTION_LIST)
		extend = false;
	bool changed = extend ? false : _DeselectRangeExcept(index, index);
	changed = _SelectOne(index) || changed;
	fAnchor = fCaret = index;
	if (changed)
		_SelectionChangedNotify();
}

void BListView::Select(int32 from, int32 to, bool extend)
{
	if (from > to)
		std::swap(from, to);
	if (from < 0 || to >= CountItems())
		return;
	// A single selection list cannot hold a range, so only the lower row is selected.
	if (fListType == B_SINGLE_SELECTION_LIST) {
		Select(from, false);
		return;
	}
	if (_SelectRange(from, to, extend))
		_SelectionChangedNotify();
	fAnchor = from;
	fCaret = to;
}

bool BListView::IsItemSelected(int32 index) const
{
	BListItem* item = ItemAt(index);
	return item != NULL && item->IsSelected();
}

int32 BListView::CurrentSelection(int32 index) const
{
	// Finds the index-th selected row from the top. With rows 2, 5 and 6 selected, index 1 gives 5
	// and index 3 gives -1, so a caller can count up from 0 until the result is negative.
	if (fFirstSelected < 0 || index < 0)
		return -1;
	for (int32 i = fFirstSelected; i <= fLastSelected; i++) {
		if (ItemAt(i)->IsSelected()) {
			if (index == 0)
				return i;
			index--;
		}
	}
	return -1;
}

void BListView::DeselectAll()
{
	if (_DeselectRangeExcept(-1, -1))
		_SelectionChangedNotify();
}

void BListView::DeselectExcept(int32 exceptFrom, int32 exceptTo)
{
	if (exceptFrom > exceptTo)
		std::swap(exceptFrom, exceptTo);
	if (_DeselectRangeExcept(exceptFrom, exceptTo))
		_SelectionChangedNotify();
}

void BListView::Deselect(int32 index)
{
	if (_DeselectOne(index))
		_SelectionChangedNotify();
}

void BListView::SelectionChanged() {}

void BListView::SetSelectionMessage(BMessage* message)
{
	// Setting the same message again must not free it. Otherwise the list takes the message over
	// and deletes it when it is replaced or the list goes away.
	if (message == fSelectMessage)
		return;
	delete fSelectMessage;
	fSelectMessage = message;
}

void BListView::SetInvocationMessage(BMessage* message)
{
	SetMessage(message);
}

BMessage* BListView::SelectionMessage() const
{
	return fSelectMessage;
}

uint32 BListView::SelectionCommand() const
{
	return fSelectMessage != NULL ? fSelectMessage->what : 0;
}

BMessage* BListView::InvocationMessage() const
{
	return Message();
}

uint32 BListView::InvocationCommand() const
{
	return Command();
}

void BListView::SetListType(list_view_type type)
{
	if (type == fListType)
		return;
	fListType = type;
	// Of several selected rows the first one survives the change to single selection.
	if (type == B_SINGLE_SELECTION_LIST && fFirstSelected >= 0 &&
	    _DeselectRangeExcept(fFirstSelected, fFirstSelected))
		_SelectionChangedNotify();
}

list_view_type BListView::ListType() const
{
	return fListType;
}

status_t BListView::Invoke(BMessage* message)
{
	BMessage* model = message != NULL ? message : Message();
	if (model == NULL)
		return B_BAD_VALUE;
	// Works on a copy, so the caller's or the stored message is not altered. Old index fields are
	// removed to keep rows of an earlier selection from being reported.
	BMessage copy(*model);
	copy.RemoveName("index");
	// With rows 2 and 5 selected the message gets the index values 2 and 5; with none it gets a
	// single -1. The loop below does not run in that case, as fLastSelected is -1.
	if (fFirstSelected < 0)
		copy.AddInt32("index", -1);
	for (int32 i = std::max(int32(0), fFirstSelected); i <= fLastSelected; i++) {
		if (ItemAt(i)->IsSelected())
			copy.AddInt32("index", i);
	}

	// Without a target the window hears it, as with controls.
	return BPrivate::InvokeOrTellWindow(this, Window(), &copy);
}

const void* BListView::InvokeSource() const
{
	return static_cast<const BListView*>(this);
}

// #pragma mark - Reordering

void BListView::SortItems(int (*compareFunc)(const void*, const void*))
{
	if (compareFunc == NULL || CountItems() < 2)
		return;
	fList->SortItems(compareFunc);
	// The flags travel with the items, so the selected rows may now be anywhere. The range is
	// opened to the whole list and narrowed again.
	fFirstSelected = 0;
	fLastSelected = CountItems() - 1;
	_RecountSelection();
	// The old row numbers now belong to other items, so anchor and caret are dropped.
	fAnchor = fCaret = -1;
	_ItemsChanged(0);
	Invalidate();
}

bool BListView::SwapItems(int32 a, int32 b)
{
	if (!fList->SwapItems(a, b))
		return false;
	const int32 low = std::min(a, b);
	const int32 high = std::max(a, b);
	// The range is widened over both rows before the recount: with only row 2 selected, swapping 2
	// and 7 opens it to 2 to 7, and it then narrows to 7.
	if (fFirstSelected >= 0 || IsItemSelected(a) || IsItemSelected(b)) {
		fFirstSelected = fFirstSelected < 0 ? low : std::min(fFirstSelected, low);
		fLastSelected = std::max(fLastSelected, high);
		_RecountSelection();
	}
	// Anchor and caret follow their items to the new rows.
	for (int32* position : {&fAnchor, &fCaret}) {
		if (*position == a)
			*position = b;
		else if (*position == b)
			*position = a;
	}
	_ItemsChanged(low);
	BRect bounds = Bounds();
	Invalidate(BRect(bounds.left, std::max(_Top(low), bounds.top), bounds.right, bounds.bottom));
	return true;
}

bool BListView::MoveItem(int32 from, int32 to)
{
	if (!fList->MoveItem(from, to))
		return false;
	const int32 low = std::min(from, to);
	const int32 high = std::max(from, to);
	// All rows between the two positions shift by one, so the range is widened over that stretch
	// and then narrowed to the selected rows.
	if (fFirstSelected >= 0 || IsItemSelected(to)) {
		fFirstSelected = fFirstSelected < 0 ? low : std::min(fFirstSelected, low);
		fLastSelected = std::max(fLastSelected, high);
		_RecountSelection();
	}
	fAnchor = fCaret = -1;
	// Rows above the lower position keep their tops; repainting starts there as well.
	_ItemsChanged(low);
	BRect bounds = Bounds();
	Invalidate(BRect(bounds.left, std::max(_Top(low), bounds.top), bounds.right, bounds.bottom));
	return true;
}

bool BListView::ReplaceItem(int32 index, BListItem* item)
{
	BListItem* old = ItemAt(index);
	if (old == NULL || item == NULL)
		return false;
	// The row keeps its selection; the old item leaves unmarked.
	const bool selected = old->IsSelected();
	old->Deselect();
	BFont font;
	GetFont(&font);
	// The new item is measured before its width and height enter the layout.
	item->Update(this, &font);
	if (selected)
		item->Select();
	else
		item->Deselect();
	// The old item is not deleted or returned, so the caller needs its own pointer to free it.
	fList->ReplaceItem(index, item);
	BPrivate::ListLayout& layout = *fLayout;
	// If the old item may have been the widest, the maximum has to be searched again; otherwise it
	// can only grow.
	if (old->Width() + _ItemIndent(old) >= layout.widest)
		layout.widestDirty = true;
	else
		layout.widest = std::max(layout.widest, item->Width() + _ItemIndent(item));
	_ItemsChanged(index);
	BRect bounds = Bounds();
	Invalidate(BRect(bounds.left, std::max(_Top(index), bounds.top), bounds.right, bounds.bottom));
	_UpdateScrollBar();
	return true;
}

status_t BListView::Perform(perform_code code, void* arg)
{
	return BView::Perform(code, arg);
}
