/*
 * Keeps a menu's ordered list of items, lays them out as a column, a row or a matrix, draws them,
 * and turns mouse and key input into requests to the session showing the menu. BMenu is the view
 * and public face; its state sits in a MenuData, which holds the items, the selection, the cached
 * layout and the links to superitem and sessions. Changes to the items mark the layout stale, and
 * Validate computes it again when drawing, hit testing or measuring needs it. While the menu is
 * shown, highlighting changes here at once, but opening submenus, choosing and closing go as
 * messages through Post to the session's coordinator. Adding and removing items happens under a
 * MenuLocker.
 */
#include <Menu.h>

#include <List.h>
#include <Message.h>
#include <MenuItem.h>
#include <SeparatorItem.h>
#include <Window.h>

#include "interface/MenuWindow.h"

#include <algorithm>
#include <vector>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

using BPrivate::MenuData;
using BPrivate::MenuLocker;
using BPrivate::MenuMetrics;
using BPrivate::MenuSession;
using BPrivate::MenuWindow;

B_REGISTER_ARCHIVABLE(BMenu);

namespace {

// Space kept free around the items of a column, where Draw strokes the menu's outline.
const float kBorder = 1;
// Item margins around the content. A column keeps room for the check mark
// on the left.
const float kColumnMargins[4] = {20, 2, 10, 2};
// Both tables are in the order left, top, right, bottom, which the MenuData constructor relies on.
const float kRowMargins[4] = {8, 2, 8, 2};
// Added to a column's width only when at least one item shows a shortcut.
const float kShortcutGap = 16;
// Reserved once for the whole column as soon as one item has a submenu, so that the right edges of
// the items stay aligned.
const float kArrowColumn = 12;
const float kBarEdge = 2;
// The modifiers compared when matching a shortcut; other bits in an item's modifiers are masked
// out.
const uint32 kShortcutModifiers = B_SHIFT_KEY | B_CONTROL_KEY | B_OPTION_KEY | B_COMMAND_KEY;

bool IsSeparator(const BMenuItem* item)
{
	return dynamic_cast<const BSeparatorItem*>(item) != NULL;
}

// A NULL label matches nothing, not even another NULL, so callers for whom two NULLs are equal
// compare the pointers first.
bool SameLabel(const char* a, const char* b)
{
	return a != NULL && b != NULL && strcmp(a, b) == 0;
}

} // namespace

// #pragma mark - MenuMetrics

namespace BPrivate {

float MenuMetrics::TextHeight(const BView* view)
{
	font_height fh;
	view->GetFontHeight(&fh);
	return ceilf(fh.ascent + fh.descent + fh.leading);
}

float MenuMetrics::Ascent(const BView* view)
{
	font_height fh;
	view->GetFontHeight(&fh);
	return ceilf(fh.ascent);
}

float MenuMetrics::BarHeight(const BView* view)
{
	return TextHeight(view) + 6;
}

// #pragma mark - MenuLocker

MenuLocker::MenuLocker(const BMenu* menu) : fLocked(NULL)
{
	// A menu without a window has nothing to lock, and fLocked stays NULL.
	BWindow* window = menu != NULL ? menu->Window() : NULL;
	// IsLocked() tells whether the calling thread already holds the lock. In that case nothing is
	// recorded, so an inner MenuLocker never releases a lock that its caller still needs.
	if (window != NULL && !window->IsLocked() && window->Lock())
		fLocked = window;
}

MenuLocker::~MenuLocker()
{
	if (fLocked != NULL)
		fLocked->Unlock();
}

// #pragma mark - MenuData

MenuData::MenuData(BMenu* menu, menu_layout layout, bool resizeToFit)
    : menu(menu), layout(layout), resizeToFit(resizeToFit), enabled(true), radioMode(false),
      labelFromMarked(false), triggersEnabled(true), isBar(false), isFieldBar(false),
      maxContentWidth(0), matrixWidth(0), matrixHeight(0), superitem(NULL), selected(-1),
      layoutValid(false), preferredWidth(0), preferredHeight(0), shortcutWidth(0), arrowWidth(0),
      minWidth(0), level(-1)
{
	// Only rows get the narrow left margin; a matrix starts with the column values, though its
	// frames come from AddItem() and not from margins.
	const float* margins = layout == B_ITEMS_IN_ROW ? kRowMargins : kColumnMargins;
	marginLeft = margins[0];
	marginTop = margins[1];
	marginRight = margins[2];
	marginBottom = margins[3];
}

BMenu* MenuData::Supermenu() const
{
	return superitem != NULL ? superitem->fMenu : NULL;
}

// Climbs through the superitems until a menu has no supermenu; a menu that stands alone is its own
// root. The climb ends because Insert refuses cycles.
BMenu* MenuData::Root() const
{
	BMenu* root = menu;
	while (BMenu* super = Of(root)->Supermenu())
		root = super;
	return root;
}

int32 MenuData::IndexOf(const BMenuItem* item) const
{
	if (item == NULL)
		return -1;
	auto found = std::find(items.begin(), items.end(), item);
	return found == items.end() ? -1 : int32(found - items.begin());
}

// Takes an item that is in no menu yet; index may equal the item count, which appends. On false
// nothing has changed and the item is still the caller's.
bool MenuData::Insert(BMenuItem* item, int32 index)
{
	if (item == NULL || item->fMenu != NULL || index < 0 || index > int32(items.size()))
		return false;
	// A menu cannot hold itself, directly or through its submenus.
	for (BMenu* m = menu; m != NULL; m = Of(m)->Supermenu()) {
		// Walks from this menu up to the root. If the item's submenu is one of these, adding it
		// would close a loop, and Root and the recursive searches would not end.
		if (item->fSubmenu == m)
			return false;
	}
	items.insert(items.begin() + index, item);
	item->fMenu = menu;
	// The selection is an index, so it moves along with its item: with item 2 selected, an
	// insertion at 1 makes it 3. With no selection, -1 is below every valid index and stays.
	if (selected >= index)
		selected++;
	// An item that arrives marked counts as newly marked: in radio mode it takes the mark from the
	// item that had it. The item must already be in the list, because the superitem's label is
	// looked up there.
	if (item->fMarked)
		ItemMarked(item, true);
	ItemsChanged();
	return true;
}

// Gives the item back without deleting it; NULL for an index out of range.
BMenuItem* MenuData::RemoveAt(int32 index)
{
	if (index < 0 || index >= int32(items.size()))
		return NULL;
	BMenuItem* item = items[index];
	RemoveRange(index, 1);
	return item;
}

// Unlinks count items starting at index without deleting them, so callers must keep the pointers
// first. An empty or out-of-range request changes nothing.
void MenuData::RemoveRange(int32 index, int32 count)
{
	if (index < 0 || count <= 0 || index + count > int32(items.size()))
		return;
	bool markedGone = false;
	for (int32 i = index; i < index + count; i++) {
		items[i]->fMenu = NULL;
		markedGone = markedGone || items[i]->fMarked;
	}
	// One erase for the whole range: removing a long menu item by item
	// would move the rest of the list once per item.
	items.erase(items.begin() + index, items.begin() + index + count);
	// A selection behind the range slides down, one inside it is dropped. Removing 2 items at
	// index 2 turns selection 5 into 3, and selection 3 into -1.
	if (selected >= index + count)
		selected -= count;
	else if (selected >= index)
		selected = -1;
	// Without its marked item, the superitem falls back to another marked item or to the menu's
	// name.
	if (markedGone && labelFromMarked)
		UpdateSuperitemLabel();
	ItemsChanged();
}

// Applies the consequences of a mark on the rest of the menu; the item's own flag is not touched
// here.
void MenuData::ItemMarked(BMenuItem* item, bool marked)
{
	if (marked && radioMode) {
		for (BMenuItem* other : items) {
			if (other != item && other->fMarked) {
				// The flag is cleared directly, so this method is not entered again for each item
				// that loses its mark.
				other->fMarked = false;
				if (menu->Window() != NULL)
					menu->Invalidate(other->fFrame);
			}
		}
	}
	if (labelFromMarked)
		UpdateSuperitemLabel();
}

void MenuData::UpdateSuperitemLabel()
{
	if (!labelFromMarked || superitem == NULL)
		return;
	// The first marked item gives the label; with none marked, the menu's own name stands in.
	BMenuItem* marked = menu->FindMarked();
	const char* label = marked != NULL ? marked->Label() : menu->Name();
	const char* current = superitem->Label();
	// The pointer comparison also covers two NULL labels, which SameLabel treats as different. An
	// unchanged label leaves the superitem alone.
	if (label == current || SameLabel(label, current))
		return;
	superitem->SetLabel(label);
}

// Only marks the layout stale. ItemsChanged also resizes an open menu, redraws and notifies.
void MenuData::Invalidate()
{
	layoutValid = false;
}

// The common end of each change that can affect the layout: marks it stale, fits an open menu and
// its window to the new size, redraws, and calls layoutChanged last, when the rest is up to date.
void MenuData::ItemsChanged()
{
	layoutValid = false;
	if (IsShown() && menu->Window() != NULL) {
		// An open menu keeps the size of its items; its window follows.
		float width, height;
		menu->GetPreferredSize(&width, &height);
		// An open menu does not become narrower than minWidth, however short its items get.
		width = std::max(width, minWidth);
		menu->ResizeTo(width, height);
		menu->Window()->ResizeTo(width, height);
		if (selected >= int32(items.size()))
			selected = -1;
	}
	if (menu->Window() != NULL)
		menu->Invalidate();
	if (layoutChanged)
		layoutChanged();
}

// Computes the item frames and the preferred size if they are stale. Sizes follow BRect, whose
// edges are inclusive: a preferred width of 81 covers 82 pixels. Code that reads fFrame or the
// preferred size must call this first.
void MenuData::Validate()
{
	BRect bounds = menu->Bounds();
	// Column and row frames depend on the bounds as well as on the items.
	if (layoutValid && (layout == B_ITEMS_IN_MATRIX || bounds == layoutBounds))
		return;
	layoutBounds = bounds;

	const float textHeight = MenuMetrics::TextHeight(menu);
	switch (layout) {
	// Two passes: the first finds the widest content and shortcut, the second stacks the frames,
	// which all share one right edge.
	case B_ITEMS_IN_COLUMN: {
		float contentWidth = 0;
		shortcutWidth = 0;
		arrowWidth = 0;
		std::vector<float> heights(items.size());
		for (size_t i = 0; i < items.size(); i++) {
			BMenuItem* item = items[i];
			float width = 0, height = 0;
			item->GetContentSize(&width, &height);
			contentWidth = std::max(contentWidth, ceilf(width));
			heights[i] = ceilf(height);
			char text[64];
			ShortcutText(item, text, sizeof(text));
			// Items without a shortcut give an empty text and so reserve no room.
			if (text[0] != '\0')
				shortcutWidth = std::max(shortcutWidth, ceilf(menu->StringWidth(text)));
			if (item->fSubmenu != NULL)
				arrowWidth = kArrowColumn;
		}
		// The cap limits the content alone; margins, shortcut and arrow come on top. Content of
		// 150 with a cap of 100 gives 2 + 20 + 100 + 10 = 132 with the default margins.
		if (maxContentWidth > 0)
			contentWidth = std::min(contentWidth, maxContentWidth);
		// With the default margins, content of 50 gives 2 + 20 + 50 + 10 = 82. A shortcut 40 wide
		// adds 16 + 40, making 138.
		float width = 2 * kBorder + marginLeft + contentWidth + marginRight + arrowWidth;
		if (shortcutWidth > 0)
			width += kShortcutGap + shortcutWidth;
		// Items stretch to the view's inner edge when it is wider than they need, so highlights
		// span the whole menu. For width 82 the right edge is at least 80, which leaves column 81
		// to the border.
		float right = std::max(width - 1 - kBorder, bounds.right - kBorder);
		float y = kBorder;
		for (size_t i = 0; i < items.size(); i++) {
			// The - 1 is for the inclusive bottom edge. Content 14 high with margins of 2 runs
			// from y = 1 to 18, and the next item starts at 19, so neighbours neither overlap nor
			// leave a gap.
			float bottom = y + marginTop + heights[i] + marginBottom - 1;
			items[i]->fFrame = BRect(kBorder, y, right, bottom);
			y = bottom + 1;
		}
		preferredWidth = width - 1;
		// An empty menu still gets the height of one line of text plus its borders.
		preferredHeight = std::max(y + kBorder - 1, textHeight + 2 * kBorder);
		break;
	}

	case B_ITEMS_IN_ROW: {
		float barHeight =
		    isBar ? MenuMetrics::BarHeight(menu) : textHeight + marginTop + marginBottom;
		// Items fill the height the view has; before it has one, the computed bar height is used.
		float bottom = bounds.Height() > 0 ? bounds.bottom : barHeight;
		float x = isBar ? kBarEdge : kBorder;
		for (BMenuItem* item : items) {
			float width = 0, height = 0;
			item->GetContentSize(&width, &height);
			// In a bar, content 30 wide gives a first frame from x = 2 to 2 + 8 + 30 + 8 - 1 = 47,
			// and the next item starts at 48.
			float right = x + marginLeft + ceilf(width) + marginRight - 1;
			item->fFrame = BRect(x, 0, right, bottom);
			x = right + 1;
		}
		// In a field bar the first item covers the whole view, whatever its content measures. The
		// preferred width still comes from the measured content.
		if (isFieldBar && !items.empty())
			items[0]->fFrame = bounds;
		preferredWidth = x + (isBar ? kBarEdge : kBorder) - 1;
		preferredHeight = barHeight;
		break;
	}

	// Matrix frames were set when the items were added and are not moved; only the preferred size
	// is worked out.
	case B_ITEMS_IN_MATRIX: {
		BRect all;
		// A default BRect is invalid, so the first frame replaces it instead of being joined with
		// it.
		for (BMenuItem* item : items)
			all = all.IsValid() ? all | item->fFrame : item->fFrame;
		// Explicit dimensions win. Otherwise the far edge counts, measured from the origin: frames
		// ending at x = 40 and x = 90 give a width of 90.
		preferredWidth = matrixWidth > 0 ? matrixWidth : (all.IsValid() ? all.right : 0);
		preferredHeight = matrixHeight > 0 ? matrixHeight : (all.IsValid() ? all.bottom : 0);
		break;
	}
	}
	layoutValid = true;
}

// Returns the first item whose frame contains the point, separators and disabled items included,
// or -1. Callers check IsSelectable themselves.
int32 MenuData::IndexAt(BPoint where)
{
	Validate();
	for (size_t i = 0; i < items.size(); i++) {
		if (items[i]->fFrame.Contains(where))
			return int32(i);
	}
	return -1;
}

bool MenuData::IsSelectable(int32 index) const
{
	if (index < 0 || index >= int32(items.size()))
		return false;
	BMenuItem* item = items[index];
	return item->IsEnabled() && !IsSeparator(item);
}

// Moves the highlight; -1 clears it, and an index past the end counts as -1. Nothing is sent to
// the session.
void MenuData::Select(int32 index)
{
	if (index >= int32(items.size()))
		index = -1;
	if (index == selected)
		return;
	int32 previous = selected;
	// Stored before either item is told, so that code reached from Highlight() already sees the
	// new selection.
	selected = index;
	// The old index may point past the end if the list has shrunk since.
	if (previous >= 0 && previous < int32(items.size()))
		items[previous]->Highlight(false);
	if (index >= 0)
		items[index]->Highlight(true);
}

int32 MenuData::MarkedOrFirstSelectable() const
{
	for (size_t i = 0; i < items.size(); i++) {
		if (items[i]->fMarked && IsSelectable(int32(i)))
			return int32(i);
	}
	// Starting at -1 and stepping by 1 makes index 0 the first candidate.
	return NextSelectable(-1, 1);
}

// Steps from one index in the given direction, wrapping at both ends. From -1, a step of 1 tries
// the first item and a step of -1 the last.
int32 MenuData::NextSelectable(int32 from, int32 direction) const
{
	int32 count = int32(items.size());
	if (count == 0)
		return -1;
	int32 index = from;
	// At most one full round, so a menu with nothing selectable ends in -1. The starting item
	// comes last: from 1 of 3 the order is 2, 0, 1, so a sole selectable item is found again.
	for (int32 tries = 0; tries < count; tries++) {
		index += direction;
		if (index < 0)
			index = count - 1;
		else if (index >= count)
			index = 0;
		if (IsSelectable(index))
			return index;
	}
	return -1;
}

// Sends a request to the coordinator of the session showing this menu, and does nothing when there
// is none. Session id and level tell the receiver which session and which open menu the request
// came from.
void MenuData::Post(uint32 what, BMenuItem* item, bool select, int32 step)
{
	// The local reference keeps the session alive until the message is sent, even if shownIn is
	// reset meanwhile.
	std::shared_ptr<MenuSession> session = shownIn;
	if (session == NULL)
		return;
	BMessage request(what);
	request.AddInt64("session", session->Id());
	request.AddInt32("level", level);
	if (item != NULL)
		request.AddPointer("item", item);
	request.AddBool("select", select);
	request.AddInt32("step", step);
	// Bounded: the coordinator may be waiting for this window to close.
	session->Coordinator().SendMessage(&request, (BHandler*)NULL, 500000);
}

// A menu can be tied to a session in two ways, by coordinating it or by being shown in it, and
// both are ended. The local references keep each session alive during its abort.
void MenuData::CloseSessions()
{
	if (std::shared_ptr<MenuSession> session = coordinated)
		session->AbortFromOutside();
	if (std::shared_ptr<MenuSession> session = shownIn)
		session->AbortFromOutside();
}

// Items report to the window that holds the root menu. If the root sits in a menu window, which is
// there only to show it, the root's fallbackTarget is used instead.
BMessenger MenuData::DefaultTarget(const BMenuItem* item)
{
	BMenu* menu = item->fMenu;
	if (menu == NULL)
		return BMessenger();
	BMenu* root = Of(menu)->Root();
	BWindow* window = root->Window();
	if (window != NULL && !MenuWindow::IsMenuWindow(window))
		return BMessenger(window);
	return Of(root)->fallbackTarget;
}

// Searches depth first and returns the first enabled match. The key must be given in lower case,
// and modifiers must hold only the four shortcut bits with Command among them. Otherwise nothing
// can match.
BMenuItem* MenuData::FindShortcut(BMenu* menu, uint32 key, uint32 modifiers)
{
	for (BMenuItem* item : Of(menu)->items) {
		if (item->fShortcut != 0 && uint32(tolower(uchar(item->fShortcut))) == key &&
		    ((item->fModifiers | B_COMMAND_KEY) & kShortcutModifiers) == modifiers &&
		    item->IsEnabled())
			return item;
		// A disabled submenu item hides all shortcuts below it.
		if (item->fSubmenu != NULL && item->IsEnabled()) {
			if (BMenuItem* found = FindShortcut(item->fSubmenu, key, modifiers))
				return found;
		}
	}
	return NULL;
}

// Writes the shortcut as the menu shows it, or an empty string when the item has none. Key 's'
// with Control and Shift gives "Ctrl+Shift+Alt+S".
void MenuData::ShortcutText(const BMenuItem* item, char* buffer, size_t size)
{
	if (size == 0)
		return;
	buffer[0] = '\0';
	if (item->fShortcut == 0)
		return;
	// Command is the Alt key on this platform's keyboards.
	snprintf(buffer, size, "%s%s%sAlt+%c", (item->fModifiers & B_CONTROL_KEY) ? "Ctrl+" : "",
	         (item->fModifiers & B_OPTION_KEY) ? "Opt+" : "",
	         (item->fModifiers & B_SHIFT_KEY) ? "Shift+" : "", toupper(uchar(item->fShortcut)));
}

} // namespace BPrivate

// #pragma mark - BMenu

BMenu::BMenu(const char* name, menu_layout layout)
    : BView(BRect(0, 0, 0, 0), name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
      fData(new MenuData(this, layout, true))
{
}

BMenu::BMenu(const char* name, float width, float height)
    : BView(BRect(0, 0, width, height), name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
      fData(new MenuData(this, B_ITEMS_IN_MATRIX, false))
{
	fData->matrixWidth = width;
	fData->matrixHeight = height;
}

BMenu::BMenu(BRect frame, const char* name, uint32 resizingMode, uint32 flags, menu_layout layout,
             bool resizeToFit)
    : BView(frame, name, resizingMode, flags), fData(new MenuData(this, layout, resizeToFit))
{
	if (layout == B_ITEMS_IN_MATRIX) {
		fData->matrixWidth = frame.Width();
		fData->matrixHeight = frame.Height();
	}
}

BMenu::BMenu(BMessage* archive) : BView(archive), fData(NULL)
{
	int32 layout = B_ITEMS_IN_COLUMN;
	archive->FindInt32("_layout", &layout);
	// The value comes from the archive, so an unknown layout falls back to a column before it is
	// cast to the enum.
	if (layout < B_ITEMS_IN_ROW || layout > B_ITEMS_IN_MATRIX)
		layout = B_ITEMS_IN_COLUMN;
	bool resizeToFit = true;
	archive->FindBool("_rsize", &resizeToFit);
	fData = new MenuData(this, menu_layout(layout), resizeToFit);
	if (layout == B_ITEMS_IN_MATRIX) {
		fData->matrixWidth = Bounds().Width();
		fData->matrixHeight = Bounds().Height();
	}
	fData->enabled = !archive->GetBool("_disable", false);
	// The modes are set before the items are added, so that the marks of restored items already
	// follow them.
	fData->radioMode = archive->GetBool("_radio", false);
	fData->labelFromMarked = archive->GetBool("_dyn_label", false);
	float maxWidth;
	if (archive->FindFloat("_maxwidth", &maxWidth) == B_OK && maxWidth > 0)
		fData->maxContentWidth = maxWidth;

	BMessage itemArchive;
	for (int32 i = 0; archive->FindMessage("_items", i, &itemArchive) == B_OK; i++) {
		BArchivable* object = instantiate_object(&itemArchive);
		BMenuItem* item = dynamic_cast<BMenuItem*>(object);
		if (item == NULL) {
			delete object;
			continue;
		}
		// A matrix item without a stored frame is refused by the plain AddItem() and deleted here.
		BRect frame;
		if (layout == B_ITEMS_IN_MATRIX && itemArchive.FindRect("_frame", &frame) == B_OK)
			AddItem(item, frame);
		else if (!AddItem(item))
			delete item;
	}
}

BMenu::~BMenu()
{
	// Sessions end first, while the items and fData are still intact.
	fData->CloseSessions();
	std::vector<BMenuItem*> items;
	// The list is emptied before the items go, and each loses its link to the menu, so nothing
	// that runs during a deletion finds a half-destroyed list.
	items.swap(fData->items);
	for (BMenuItem* item : items) {
		item->fMenu = NULL;
		delete item;
	}
	// The superitem can outlive this menu and must not keep pointing to it.
	if (fData->superitem != NULL && fData->superitem->fSubmenu == this)
		fData->superitem->fSubmenu = NULL;
	delete fData;
	fData = NULL;
}

BArchivable* BMenu::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BMenu"))
		return NULL;
	return new BMenu(archive);
}

status_t BMenu::Archive(BMessage* archive, bool deep) const
{
	// Shallow even for a deep archive, as BView would otherwise add child views; the items are
	// stored below.
	status_t status = BView::Archive(archive, false);
	if (status != B_OK)
		return status;
	archive->AddInt32("_layout", fData->layout);
	archive->AddBool("_rsize", fData->resizeToFit);
	// The optional fields are written only when they differ from the defaults that the archive
	// constructor assumes.
	if (!fData->enabled)
		archive->AddBool("_disable", true);
	if (fData->radioMode)
		archive->AddBool("_radio", true);
	if (fData->labelFromMarked)
		archive->AddBool("_dyn_label", true);
	if (fData->maxContentWidth > 0)
		archive->AddFloat("_maxwidth", fData->maxContentWidth);
	if (!deep)
		return B_OK;
	for (BMenuItem* item : fData->items) {
		BMessage itemArchive;
		status = item->Archive(&itemArchive, true);
		if (status != B_OK)
			return status;
		if (fData->layout == B_ITEMS_IN_MATRIX)
			itemArchive.AddRect("_frame", item->fFrame);
		archive->AddMessage("_items", &itemArchive);
	}
	return B_OK;
}

// #pragma mark - Hooks

void BMenu::AttachedToWindow()
{
	rgb_color background = ui_color(B_MENU_BACKGROUND_COLOR);
	SetViewColor(background);
	SetLowColor(background);
	fData->Invalidate();
	BView::AttachedToWindow();
}

void BMenu::DetachedFromWindow()
{
	// The index is cleared without calling Highlight(), since there is no longer a window to draw
	// in.
	fData->selected = -1;
	// The session must forget this view before the link to it goes; the local reference keeps the
	// session alive meanwhile.
	if (std::shared_ptr<MenuSession> session = fData->shownIn) {
		session->Forget(this);
		fData->shownIn.reset();
		fData->level = -1;
	}
	BView::DetachedFromWindow();
}

void BMenu::AllAttached()
{
	BView::AllAttached();
}

void BMenu::AllDetached()
{
	BView::AllDetached();
}

void BMenu::Draw(BRect updateRect)
{
	fData->Validate();
	// A row has no outline of its own.
	if (fData->layout != B_ITEMS_IN_ROW) {
		SetHighColor(tint_color(ui_color(B_MENU_BACKGROUND_COLOR), B_DARKEN_3_TINT));
		StrokeRect(Bounds());
	}
	for (BMenuItem* item : fData->items) {
		if (item->fFrame.Intersects(updateRect)) {
			// Each item draws in its own pushed state, so colours or fonts it sets do not reach
			// the next one.
			PushState();
			item->Draw();
			PopState();
		}
	}
}

void BMenu::MouseDown(BPoint where)
{
	if (!fData->IsShown()) {
		BView::MouseDown(where);
		return;
	}
	// In a shown menu a press only moves the selection, as a mouse movement would; choosing waits
	// for the release.
	MouseMoved(where, B_INSIDE_VIEW, NULL);
}

void BMenu::MouseUp(BPoint where)
{
	if (!fData->IsShown()) {
		BView::MouseUp(where);
		return;
	}
	int32 index = fData->IndexAt(where);
	// A release on a separator, a disabled item or empty space sends nothing.
	if (!fData->IsSelectable(index))
		return;
	BMenuItem* item = fData->items[index];
	if (item->fSubmenu != NULL)
		fData->Post(BPrivate::kMenuOpenSubmenu, item);
	else
		fData->Post(BPrivate::kMenuChoose, item);
}

void BMenu::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (!fData->IsShown()) {
		BView::MouseMoved(where, transit, dragMessage);
		return;
	}
	std::shared_ptr<MenuSession> session = fData->shownIn;
	// Levels count from 0: at level 0 with two menus open, 2 > 1 means that a submenu of this menu
	// is showing.
	bool hasDeeper = session->CountLevels() > fData->level + 1;
	if (transit == B_EXITED_VIEW || transit == B_OUTSIDE_VIEW) {
		// Leaving towards an open submenu keeps its item highlighted.
		if (!hasDeeper)
			fData->Select(-1);
		return;
	}
	int32 index = fData->IndexAt(where);
	// Moving over an item that cannot be selected clears the highlight.
	if (!fData->IsSelectable(index))
		index = -1;
	// Mouse movements within one item end here, so requests are sent once per change of item and
	// not once per movement.
	if (index == fData->selected)
		return;
	fData->Select(index);
	BMenuItem* item = index >= 0 ? fData->items[index] : NULL;
	if (item != NULL && item->fSubmenu != NULL)
		fData->Post(BPrivate::kMenuOpenSubmenu, item);
	else if (hasDeeper)
		fData->Post(BPrivate::kMenuCloseLevel, NULL, false, 0);
}

// Arrow keys move along the menu's own direction and otherwise go to neighbouring menus. Only
// single-byte keys are handled; the rest go to BView.
void BMenu::KeyDown(const char* bytes, int32 numBytes)
{
	if (!fData->IsShown() || numBytes != 1) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	MenuData* data = fData;
	const bool row = data->layout == B_ITEMS_IN_ROW;
	BMenuItem* selected = data->selected >= 0 ? data->items[data->selected] : NULL;
	auto openOrChoose = [data](BMenuItem* item) {
		if (item->fSubmenu != NULL)
			data->Post(BPrivate::kMenuOpenSubmenu, item, true);
		else
			data->Post(BPrivate::kMenuChoose, item);
	};
	switch (bytes[0]) {
	case B_UP_ARROW:
	case B_DOWN_ARROW:
		if (row)
			break;
		data->Select(data->NextSelectable(data->selected, bytes[0] == B_DOWN_ARROW ? 1 : -1));
		break;
	// In a row this moves the selection. In a column it closes a submenu, or at the first level
	// asks the session to step to the previous menu.
	case B_LEFT_ARROW:
		if (row)
			data->Select(data->NextSelectable(data->selected, -1));
		else if (data->level > 0)
			data->Post(BPrivate::kMenuCloseLevel);
		else
			data->Post(BPrivate::kMenuStep, NULL, true, -1);
		break;
	// Opens the selected item's submenu if it has one, otherwise asks the session to step to the
	// next menu.
	case B_RIGHT_ARROW:
		if (row)
			data->Select(data->NextSelectable(data->selected, 1));
		else if (selected != NULL && selected->fSubmenu != NULL)
			data->Post(BPrivate::kMenuOpenSubmenu, selected, true);
		else
			data->Post(BPrivate::kMenuStep, NULL, true, 1);
		break;
	case B_ENTER:
	case B_SPACE:
		// Checked again because the item may have been disabled after it was selected.
		if (selected != NULL && data->IsSelectable(data->selected))
			openOrChoose(selected);
		break;
	case B_ESCAPE:
		data->Post(BPrivate::kMenuCancel);
		break;
	default:
		break;
	}
}

void BMenu::MessageReceived(BMessage* message)
{
	BView::MessageReceived(message);
}

void BMenu::FrameResized(float newWidth, float newHeight)
{
	fData->Invalidate();
	BView::FrameResized(newWidth, newHeight);
}

void BMenu::MakeFocus(bool focus)
{
	BView::MakeFocus(focus);
}

void BMenu::GetPreferredSize(float* width, float* height)
{
	MenuLocker locker(this);
	// Measures afresh each time, as labels or the font may have changed without the layout being
	// marked stale.
	fData->Invalidate();
	fData->Validate();
	if (width != NULL)
		*width = fData->preferredWidth;
	if (height != NULL)
		*height = fData->preferredHeight;
}

void BMenu::ResizeToPreferred()
{
	BView::ResizeToPreferred();
}

// #pragma mark - Items

bool BMenu::AddItem(BMenuItem* item)
{
	return AddItem(item, CountItems());
}

bool BMenu::AddItem(BMenuItem* item, int32 index)
{
	// Matrix items need a frame, so a matrix accepts only the overload that takes one, and the
	// other layouts refuse that one.
	if (fData->layout == B_ITEMS_IN_MATRIX)
		return false;
	MenuLocker locker(this);
	return fData->Insert(item, index);
}

bool BMenu::AddItem(BMenuItem* item, BRect frame)
{
	if (fData->layout != B_ITEMS_IN_MATRIX || item == NULL || item->fMenu != NULL)
		return false;
	MenuLocker locker(this);
	// Set before Insert, because the layout is worked out from it.
	item->fFrame = frame;
	return fData->Insert(item, int32(fData->items.size()));
}

bool BMenu::AddItem(BMenu* submenu)
{
	return AddItem(submenu, CountItems());
}

bool BMenu::AddItem(BMenu* submenu, int32 index)
{
	// A submenu can hang from one superitem only.
	if (submenu == NULL || MenuData::Of(submenu)->superitem != NULL)
		return false;
	BMenuItem* item = new BMenuItem(submenu);
	if (!AddItem(item, index)) {
		// Unlinking first keeps the submenu out of the item's deletion: after a failure it still
		// belongs to the caller.
		item->_SetSubmenu(NULL);
		delete item;
		return false;
	}
	return true;
}

bool BMenu::AddItem(BMenu* submenu, BRect frame)
{
	if (submenu == NULL || MenuData::Of(submenu)->superitem != NULL)
		return false;
	BMenuItem* item = new BMenuItem(submenu);
	if (!AddItem(item, frame)) {
		item->_SetSubmenu(NULL);
		delete item;
		return false;
	}
	return true;
}

bool BMenu::AddList(BList* list, int32 index)
{
	if (list == NULL || index < 0 || index > CountItems())
		return false;
	// The whole list is checked before anything is added, so a NULL entry or an item that already
	// has a menu leaves this menu unchanged.
	for (int32 i = 0; i < list->CountItems(); i++) {
		BMenuItem* item = static_cast<BMenuItem*>(list->ItemAt(i));
		if (item == NULL || item->fMenu != NULL)
			return false;
	}
	for (int32 i = 0; i < list->CountItems(); i++) {
		if (!AddItem(static_cast<BMenuItem*>(list->ItemAt(i)), index + i))
			return false;
	}
	return true;
}

bool BMenu::AddSeparatorItem()
{
	BMenuItem* separator = new BSeparatorItem;
	if (!AddItem(separator)) {
		delete separator;
		return false;
	}
	return true;
}

bool BMenu::RemoveItem(BMenuItem* item)
{
	int32 index = IndexOf(item);
	if (index < 0)
		return false;
	return RemoveItem(index) != NULL;
}

BMenuItem* BMenu::RemoveItem(int32 index)
{
	BMenuItem* item = ItemAt(index);
	if (item == NULL)
		return NULL;
	// An open submenu of the item closes first, before this menu's window is
	// locked: closing locks the session's coordinator.
	if (item->fSubmenu != NULL) {
		if (std::shared_ptr<MenuSession> session = MenuData::Of(item->fSubmenu)->shownIn)
			session->AbortFromOutside();
	}
	MenuLocker locker(this);
	// Closing the submenu may have let others change the menu meanwhile.
	if (ItemAt(index) != item)
		index = IndexOf(item);
	// If the item left the menu meanwhile, the index is -1 and RemoveAt returns NULL.
	return fData->RemoveAt(index);
}

bool BMenu::RemoveItems(int32 index, int32 count, bool deleteItems)
{
	if (index < 0 || count < 0 || index + count > CountItems())
		return false;
	// Open submenus of the items close first, before this menu's window is
	// locked, as for a single item.
	std::vector<BMenuItem*> removed;
	// The pointers are remembered up front, because positions can shift while sessions are being
	// closed.
	removed.reserve(count);
	for (int32 i = index; i < index + count; i++) {
		BMenuItem* item = ItemAt(i);
		removed.push_back(item);
		if (item->fSubmenu != NULL) {
			if (std::shared_ptr<MenuSession> session = MenuData::Of(item->fSubmenu)->shownIn)
				session->AbortFromOutside();
		}
	}
	{
		MenuLocker locker(this);
		// The items where they are now; a menu changed meanwhile loses
		// them one by one.
		bool inPlace = index + count <= CountItems();
		for (int32 i = 0; inPlace && i < count; i++)
			inPlace = ItemAt(index + i) == removed[i];
		if (inPlace) {
			fData->RemoveRange(index, count);
		} else {
			// IndexOf gives -1 for an item that is already gone, and RemoveAt ignores that.
			for (BMenuItem* item : removed)
				fData->RemoveAt(IndexOf(item));
		}
	}
	if (deleteItems) {
		for (BMenuItem* item : removed) {
			// An item that has been put into a menu again belongs to that menu and is kept.
			if (item->fMenu == NULL)
				delete item;
		}
	}
	return true;
}

// Deletes the item that held the submenu, but unlinks the submenu first, so it passes back to the
// caller.
bool BMenu::RemoveItem(BMenu* submenu)
{
	int32 index = IndexOf(submenu);
	if (index < 0)
		return false;
	BMenuItem* item = RemoveItem(index);
	if (item == NULL)
		return false;
	item->_SetSubmenu(NULL);
	delete item;
	return true;
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
	if (index < 0 || index >= int32(fData->items.size()))
		return NULL;
	return fData->items[index];
}

BMenu* BMenu::SubmenuAt(int32 index) const
{
	BMenuItem* item = ItemAt(index);
	return item != NULL ? item->Submenu() : NULL;
}

int32 BMenu::CountItems() const
{
	return int32(fData->items.size());
}

int32 BMenu::IndexOf(BMenuItem* item) const
{
	return fData->IndexOf(item);
}

int32 BMenu::IndexOf(BMenu* submenu) const
{
	if (submenu == NULL)
		return -1;
	for (size_t i = 0; i < fData->items.size(); i++) {
		if (fData->items[i]->fSubmenu == submenu)
			return int32(i);
	}
	return -1;
}

// Depth first: an item is compared before its submenu is searched, and the whole submenu before
// the next item.
BMenuItem* BMenu::FindItem(const char* label) const
{
	if (label == NULL)
		return NULL;
	for (BMenuItem* item : fData->items) {
		if (SameLabel(item->Label(), label))
			return item;
		if (item->fSubmenu != NULL) {
			if (BMenuItem* found = item->fSubmenu->FindItem(label))
				return found;
		}
	}
	return NULL;
}

BMenuItem* BMenu::FindItem(uint32 command) const
{
	for (BMenuItem* item : fData->items) {
		if (item->Message() != NULL && item->Message()->what == command)
			return item;
		if (item->fSubmenu != NULL) {
			if (BMenuItem* found = item->fSubmenu->FindItem(command))
				return found;
		}
	}
	return NULL;
}

// Reaches only this menu's own items, not those in submenus. A failure does not stop the loop, and
// the last error is returned.
status_t BMenu::SetTargetForItems(BHandler* target)
{
	status_t result = B_OK;
	for (BMenuItem* item : fData->items) {
		status_t status = item->SetTarget(target, NULL);
		if (status != B_OK)
			result = status;
	}
	return result;
}

status_t BMenu::SetTargetForItems(BMessenger messenger)
{
	status_t result = B_OK;
	for (BMenuItem* item : fData->items) {
		status_t status = item->SetTarget(messenger);
		if (status != B_OK)
			result = status;
	}
	return result;
}

// #pragma mark - Attributes

void BMenu::SetEnabled(bool enabled)
{
	if (fData->enabled == enabled)
		return;
	MenuLocker locker(this);
	fData->enabled = enabled;
	if (Window() != NULL)
		Invalidate();
	// The superitem's look depends on this menu's state, so it is told as well.
	if (fData->superitem != NULL)
		fData->superitem->_Changed(false);
}

// A menu counts as enabled only if its own flag, its superitem and each menu above are enabled;
// the recursion climbs to the root.
bool BMenu::IsEnabled() const
{
	if (!fData->enabled)
		return false;
	BMenuItem* superitem = fData->superitem;
	if (superitem == NULL)
		return true;
	return superitem->fEnabled && (superitem->fMenu == NULL || superitem->fMenu->IsEnabled());
}

void BMenu::SetRadioMode(bool on)
{
	fData->radioMode = on;
	// A label taken from the marked item needs radio mode, so both go off together;
	// SetLabelFromMarked() turns both on.
	if (!on)
		fData->labelFromMarked = false;
}

bool BMenu::IsRadioMode() const
{
	return fData->radioMode;
}

void BMenu::SetTriggersEnabled(bool enabled)
{
	fData->triggersEnabled = enabled;
}

bool BMenu::AreTriggersEnabled() const
{
	return fData->triggersEnabled;
}

void BMenu::SetMaxContentWidth(float width)
{
	MenuLocker locker(this);
	// Zero or less means no limit. Only the column layout applies it.
	fData->maxContentWidth = width > 0 ? width : 0;
	fData->ItemsChanged();
}

float BMenu::MaxContentWidth() const
{
	return fData->maxContentWidth;
}

void BMenu::SetLabelFromMarked(bool on)
{
	fData->labelFromMarked = on;
	if (on) {
		fData->radioMode = true;
		fData->UpdateSuperitemLabel();
	}
}

bool BMenu::IsLabelFromMarked() const
{
	return fData->labelFromMarked;
}

BMenuItem* BMenu::FindMarked() const
{
	int32 index = FindMarkedIndex();
	return index >= 0 ? fData->items[index] : NULL;
}

int32 BMenu::FindMarkedIndex() const
{
	for (size_t i = 0; i < fData->items.size(); i++) {
		if (fData->items[i]->fMarked)
			return int32(i);
	}
	return -1;
}

BMenu* BMenu::Supermenu() const
{
	return fData->Supermenu();
}

BMenuItem* BMenu::Superitem() const
{
	return fData->superitem;
}

menu_layout BMenu::Layout() const
{
	return fData->layout;
}

void BMenu::SetItemMargins(float left, float top, float right, float bottom)
{
	MenuLocker locker(this);
	fData->marginLeft = std::max(0.0f, left);
	fData->marginTop = std::max(0.0f, top);
	fData->marginRight = std::max(0.0f, right);
	fData->marginBottom = std::max(0.0f, bottom);
	fData->ItemsChanged();
}

void BMenu::GetItemMargins(float* left, float* top, float* right, float* bottom) const
{
	if (left != NULL)
		*left = fData->marginLeft;
	if (top != NULL)
		*top = fData->marginTop;
	if (right != NULL)
		*right = fData->marginRight;
	if (bottom != NULL)
		*bottom = fData->marginBottom;
}

void BMenu::InvalidateLayout()
{
	MenuLocker locker(this);
	fData->ItemsChanged();
}

// Below the superitem in a row, beside it in a column. For a superitem at (100, 0, 140, 20) on
// screen that is (100, 21) or (142, 0). Without a supermenu in a window it is the origin.
BPoint BMenu::ScreenLocation()
{
	BMenuItem* superitem = fData->superitem;
	BMenu* supermenu = fData->Supermenu();
	if (superitem == NULL || supermenu == NULL || supermenu->Window() == NULL)
		return BPoint(0, 0);
	BRect frame = supermenu->ConvertToScreen(superitem->Frame());
	if (MenuData::Of(supermenu)->layout == B_ITEMS_IN_ROW)
		return BPoint(frame.left, frame.bottom + 1);
	return BPoint(frame.right + 2, frame.top);
}

BMenuItem* BMenu::CurrentSelection() const
{
	// With no selection the index is -1, for which ItemAt() returns NULL.
	return ItemAt(fData->selected);
}
