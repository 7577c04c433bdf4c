#pragma once

#include <Invoker.h>
#include <ListItem.h>
#include <View.h>

class BList;
class BMessage;
class BScrollView;

namespace BPrivate {
struct ListLayout;
} // namespace BPrivate

enum list_view_type
{
	B_SINGLE_SELECTION_LIST,
	B_MULTIPLE_SELECTION_LIST
};

// A scrollable column of BListItems that the user selects with the mouse
// and the arrow keys.
//
// The list does not own its items: removing one hands it back, and deleting
// the items is the program's job (also after MakeEmpty(), which never looks
// at the items it drops, so they may already be deleted). An item joins the
// list deselected and is given the list's font through BListItem::Update().
//
// Selection: a click selects the row under the pointer; in a multiple
// selection list Shift+click extends the selection to it and Command+click
// toggles it. Up and down arrows, Home, End, Page Up and Page Down move the
// selection (Shift extends it in a multiple selection list). Every change,
// whether by the user or the program, calls SelectionChanged() and then
// sends the selection message with one int32 "index" per selected row (-1
// when none is), "when" and "source". A double click on a row or Enter
// sends the invocation message (Message()) the same way. Without a target
// both go to the window. Out-of-range indexes change nothing.
//
// Row geometry: rows are stacked from y = 0, each as tall as its item's
// Height(). Their tops are cached, so finding and drawing the rows of one
// screen costs the same for any number of items.
class BListView : public BView, public BInvoker
{
public:
	// A list view at frame with one or many selected rows.
	BListView(BRect frame, const char* name, list_view_type type = B_SINGLE_SELECTION_LIST,
	          uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	          uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
	// Reads "_lv_type", "_msg" (invocation), "_2nd_msg" (selection) and the
	// items archived as "_l_items".
	BListView(BMessage* archive);
	virtual ~BListView();

	// A new list view from an archive of class BListView, or NULL.
	static BArchivable* Instantiate(BMessage* archive);
	virtual status_t Archive(BMessage* archive, bool deep = true) const;

	virtual void Draw(BRect updateRect);
	// Sends to the window unless a target was set, and fits the scroll bar.
	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	virtual void AllAttached();
	virtual void AllDetached();
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void FrameMoved(BPoint newPosition);
	virtual void TargetedByScrollView(BScrollView* scrollView);
	virtual void WindowActivated(bool active);
	virtual void MessageReceived(BMessage* message);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void MakeFocus(bool focus = true);
	// Items are updated for the new font.
	virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);

	// The widest item plus a small margin, and the height of all rows; the
	// current size for an empty list.
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

	// Adding fails (false) for a NULL item or an index outside 0 ...
	// CountItems(). An item belongs to one list at a time, once.
	virtual bool AddItem(BListItem* item);
	// Inserts item at atIndex.
	virtual bool AddItem(BListItem* item, int32 atIndex);
	// Appends the BListItem pointers of newItems.
	virtual bool AddList(BList* newItems);
	// Inserts the BListItem pointers of newItems at atIndex.
	virtual bool AddList(BList* newItems, int32 atIndex);
	// Removes item (not deleted); false when it is not in the list.
	virtual bool RemoveItem(BListItem* item);
	// Removes the row at index and returns its item (not deleted), or NULL.
	virtual BListItem* RemoveItem(int32 index);
	// Removes count rows from index (the items are not deleted).
	virtual bool RemoveItems(int32 index, int32 count);
	// Removes every row (the items are not deleted).
	virtual void MakeEmpty();

	// The list takes ownership of the messages.
	virtual void SetSelectionMessage(BMessage* message);
	// The message Invoke() sends (a double click, Enter).
	virtual void SetInvocationMessage(BMessage* message);
	// The message sent when the selection changes, or NULL.
	BMessage* SelectionMessage() const;
	// The selection message's what, or 0.
	uint32 SelectionCommand() const;
	// The message sent when a row is invoked, or NULL.
	BMessage* InvocationMessage() const;
	// The invocation message's what, or 0.
	uint32 InvocationCommand() const;

	// Going to a single selection list keeps only the first selected row.
	virtual void SetListType(list_view_type type);
	// Whether one or many rows can be selected.
	list_view_type ListType() const;

	// The item at index, or NULL.
	BListItem* ItemAt(int32 index) const;
	// The first item, or NULL.
	BListItem* FirstItem() const;
	// The last item, or NULL.
	BListItem* LastItem() const;
	// The index of item, or -1.
	int32 IndexOf(BListItem* item) const;
	// The row at a point in the view's coordinates, or -1.
	int32 IndexOf(BPoint point) const;
	// True when item is in the list.
	bool HasItem(BListItem* item) const;
	// The number of rows.
	int32 CountItems() const;
	// True when the list has no rows.
	bool IsEmpty() const;
	// The array of items.
	const BListItem** Items() const;
	// Calls func for each item in order until it returns true.
	void DoForEach(bool (*func)(BListItem* item));
	// Calls func(item, arg) for each item in order until it returns true.
	void DoForEach(bool (*func)(BListItem* item, void* arg), void* arg);

	// Redraws one row, taking up a changed item height.
	void InvalidateItem(int32 index);
	// Scrolls as little as needed to show the first selected row.
	void ScrollToSelection();
	// Scrolls the row to the top of the view, as far as the rows reach.
	void ScrollTo(int32 index);
	// Keeps the scroll view's bar at the new position.
	virtual void ScrollTo(BPoint where);
	using BView::ScrollTo;
	// The row's rectangle in the view's coordinates; invalid out of range.
	BRect ItemFrame(int32 index);

	// `extend` keeps the rows selected so far (multiple selection lists).
	void Select(int32 index, bool extend = false);
	// Selects the rows from from to to.
	void Select(int32 from, int32 to, bool extend = false);
	// True when the row at index is selected.
	bool IsItemSelected(int32 index) const;
	// The index of the n-th selected row (n = `index`), or -1.
	int32 CurrentSelection(int32 index = 0) const;
	// Deselects every row.
	void DeselectAll();
	// Deselects every row outside exceptFrom to exceptTo.
	void DeselectExcept(int32 exceptFrom, int32 exceptTo);
	// Deselects the row at index.
	void Deselect(int32 index);
	// Hook: the selection changed.
	virtual void SelectionChanged();

	// Adds the selected rows' "index" fields to a copy of the message.
	virtual status_t Invoke(BMessage* message = NULL);

	// Sorts the rows; compareFunc gets pointers to two BListItem pointers, as qsort() passes them.
	void SortItems(int (*compareFunc)(const void*, const void*));
	// Exchanges the rows a and b.
	bool SwapItems(int32 a, int32 b);
	// Moves the row at from to to.
	bool MoveItem(int32 from, int32 to);
	// Puts item in place of the row at index; the old item is not deleted.
	bool ReplaceItem(int32 index, BListItem* item);

	virtual status_t Perform(perform_code code, void* arg);

protected:
	// Draws one row: the item in its frame. Subclasses add decorations.
	virtual void DrawItem(BListItem* item, BRect itemRect, bool complete = false);
	virtual const void* InvokeSource() const;

private:
	friend class BOutlineListView;

	BListView(const BListView&) = delete;
	BListView& operator=(const BListView&) = delete;

	void _InitData(list_view_type type);
	// Room a row needs left of its item; outline lists indent by level.
	virtual float _ItemIndent(const BListItem* item) const;
	float _Top(int32 index) const;
	float _ContentHeight() const;
	void _ItemsChanged(int32 fromIndex);

	// The visible rows, without notifications: outline lists build on these.
	bool _InsertItems(const BList& items, int32 index);
	bool _RemoveItems(int32 index, int32 count);

	bool _SelectOne(int32 index);
	bool _DeselectOne(int32 index);
	bool _DeselectRangeExcept(int32 exceptFrom, int32 exceptTo);
	bool _SelectRange(int32 from, int32 to, bool extend);
	void _RecountSelection();
	void _SelectionChangedNotify();
	void _MoveCaret(int32 index, bool extend);
	int32 _Modifiers() const;
	BScrollView* _ScrollView() const;
	void _UpdateScrollBar();
	float _MaxScroll() const;
	bool _ShowsFocus() const;

	list_view_type fListType;
	BList* fList;
	BPrivate::ListLayout* fLayout;
	BMessage* fSelectMessage;
	BScrollView* fScrollView;
	int32 fFirstSelected;
	int32 fLastSelected;
	int32 fAnchor;
	int32 fCaret;
};
