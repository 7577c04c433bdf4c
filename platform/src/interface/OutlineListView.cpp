/*
 * Keeps a tree as a flat list in fFullList, superitems before their subitems, while the base class
 * holds just the rows that show. No links are stored: the subitems of an item are the run after it
 * with greater outline levels. After an insertion or removal, _UpdateHasSubitems() refreshes the
 * latches and _SyncVisible() adds or removes rows, so that an item shows when it has no superitem
 * or its superitem shows and is expanded. Adding and removing take full list indexes, whereas
 * ItemAt() and IndexOf() count rows; the two differ as soon as something is collapsed.
 */
#include <OutlineListView.h>

#include <List.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>
#include <climits>
#include <vector>

B_REGISTER_ARCHIVABLE(BOutlineListView);

namespace {

// The width each outline level indents its rows by; the triangle of an
// item sits in the last such step before the item.
const float kLevelIndent = 14;
const float kLatchSize = 8;

} // namespace

BOutlineListView::BOutlineListView(BRect frame, const char* name, list_view_type type,
                                   uint32 resizingMode, uint32 flags)
    : BListView(frame, name, type, resizingMode, flags), fFullList(new BList)
{
}

BOutlineListView::BOutlineListView(BMessage* archive) : BListView(archive), fFullList(new BList)
{
	// The shown rows follow from the full list; rows that a damaged archive
	// holds as well would belong to nobody.
	for (int32 i = BListView::CountItems() - 1; i >= 0; i--)
		delete BListView::ItemAt(i);
	BListView::MakeEmpty();

	BMessage itemArchive;
	// Appending in archive order rebuilds the tree, since its structure lies in the order and the
	// levels alone. An object that is no list item, or can't be added, is deleted.
	for (int32 i = 0; archive->FindMessage("_l_full_items", i, &itemArchive) == B_OK; i++) {
		BArchivable* object = instantiate_object(&itemArchive);
		BListItem* item = dynamic_cast<BListItem*>(object);
		if (item == NULL || !AddItem(item))
			delete object;
	}
}

BOutlineListView::~BOutlineListView()
{
	// Frees the list but not the items in it, which BList doesn't own.
	delete fFullList;
}

BArchivable* BOutlineListView::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BOutlineListView"))
		return NULL;
	return new BOutlineListView(archive);
}

status_t BOutlineListView::Archive(BMessage* archive, bool deep) const
{
	// The shown rows are not archived: they follow from the full list.
	status_t status = BListView::Archive(archive, false);
	if (status != B_OK || !deep)
		return status;
	for (int32 i = 0; i < FullListCountItems(); i++) {
		BMessage itemArchive;
		status = FullListItemAt(i)->Archive(&itemArchive, true);
		if (status != B_OK)
			return status;
		archive->AddMessage("_l_full_items", &itemArchive);
	}
	return B_OK;
}

// #pragma mark - Events

void BOutlineListView::MouseDown(BPoint where)
{
	int32 index = IndexOf(where);
	BListItem* item = ItemAt(index);
	if (item != NULL && item->HasSubitems() &&
	    LatchRect(ItemFrame(index), item->OutlineLevel()).Contains(where)) {
		if (!IsFocus())
			MakeFocus(true);
		ExpandOrCollapse(item, !item->IsExpanded());
		// Returning here keeps a click on the latch from changing the selection.
		return;
	}
	BListView::MouseDown(where);
}

void BOutlineListView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && (bytes[0] == B_LEFT_ARROW || bytes[0] == B_RIGHT_ARROW)) {
		// Acts on the first selected item. The arrow key is used up even when there is nothing to
		// expand or collapse.
		BListItem* item = ItemAt(CurrentSelection(0));
		const bool expand = bytes[0] == B_RIGHT_ARROW;
		if (item != NULL && item->HasSubitems() && item->IsExpanded() != expand)
			ExpandOrCollapse(item, expand);
		return;
	}
	BListView::KeyDown(bytes, numBytes);
}

void BOutlineListView::FrameMoved(BPoint newPosition)
{
	BListView::FrameMoved(newPosition);
}

void BOutlineListView::FrameResized(float newWidth, float newHeight)
{
	BListView::FrameResized(newWidth, newHeight);
}

void BOutlineListView::MouseUp(BPoint where)
{
	BListView::MouseUp(where);
}

// #pragma mark - Structure

uint32 BOutlineListView::_Level(int32 fullIndex) const
{
	return FullListItemAt(fullIndex)->OutlineLevel();
}

// Returns the index after the last subitem. For levels 0 1 2 1 0, the subtree at index 0 ends at 4
// and the one at index 1 ends at 3.
int32 BOutlineListView::_SubtreeEnd(int32 fullIndex) const
{
	const uint32 level = _Level(fullIndex);
	const int32 count = FullListCountItems();
	int32 end = fullIndex + 1;
	while (end < count && _Level(end) > level)
		end++;
	return end;
}

// Covers `from` to `to` inclusive, clipped to the list. An item has subitems when the next one is
// deeper, so callers include the item before a change, whose successor is new.
void BOutlineListView::_UpdateHasSubitems(int32 from, int32 to)
{
	const int32 count = FullListCountItems();
	for (int32 i = std::max(int32(0), from); i <= to && i < count; i++) {
		BListItem* item = FullListItemAt(i);
		const bool hasSubitems = i + 1 < count && _Level(i + 1) > _Level(i);
		if (hasSubitems == item->HasSubitems())
			continue;
		item->_SetHasSubitems(hasSubitems);
		// A latch that appears or goes needs its row drawn again.
		if (item->IsItemVisible())
			InvalidateItem(IndexOf(item));
	}
}

// Brings the rows in line with the items from `from` up to `to`, then goes on while items are
// deeper than minLevel, because their superitem may have changed. With `from` equal to `to`, just
// that deeper run is walked.
void BOutlineListView::_SyncVisible(int32 from, int32 to, uint32 minLevel)
{
	const int32 count = FullListCountItems();
	if (from >= count)
		return;

	// 1. The superitems of the first item, outermost first, each with
	//    whether its subitems show.
	struct Open
	{
		uint32 level;
		bool open;
	};
	std::vector<Open> chain;
	uint32 threshold = UINT_MAX;
	int32 shownBefore = -1;
	// Going backwards, each item shallower than those met so far is a superitem. For levels 0 1 1
	// 2 before the range, it takes the 2, the second 1 and the 0. The walk goes on past level 0
	// until a shown item is found, which gives the row.
	for (int32 i = from - 1; i >= 0 && (threshold > 0 || shownBefore < 0); i--) {
		BListItem* item = FullListItemAt(i);
		if (shownBefore < 0 && item->IsItemVisible())
			shownBefore = i;
		if (item->OutlineLevel() < threshold) {
			threshold = item->OutlineLevel();
			// Being expanded is not enough: an expanded item inside a collapsed one shows no
			// subitems.
			chain.push_back({threshold, item->IsItemVisible() && item->IsExpanded()});
		}
	}
	std::reverse(chain.begin(), chain.end());

	// 2. The row where the first shown item of the range goes.
	int32 row = shownBefore >= 0 ? IndexOf(FullListItemAt(shownBefore)) + 1 : 0;

	// 3. Walk the range, adding and removing rows in runs.
	BList pending;
	int32 removals = 0;
	// Additions and removals are never both waiting, as the loop flushes one kind before it starts
	// the other. After a removal `row` stays, because the rows below move up to it.
	auto flush = [&]() {
		if (!pending.IsEmpty()) {
			_InsertItems(pending, row);
			row += pending.CountItems();
			pending.MakeEmpty();
		}
		if (removals > 0) {
			_RemoveItems(row, removals);
			removals = 0;
		}
	};
	for (int32 i = from; i < count && (i < to || _Level(i) > minLevel); i++) {
		BListItem* item = FullListItemAt(i);
		const uint32 level = item->OutlineLevel();
		// Leaves the nearest shallower item on top. After levels 0 1 2, an item of level 1 drops
		// the 2 and the 1, so the 0 is its superitem.
		while (!chain.empty() && chain.back().level >= level)
			chain.pop_back();
		const bool shown = chain.empty() || chain.back().open;
		// A hidden item counts as closed, which hides its whole subtree whatever the items' own
		// flags say.
		chain.push_back({level, shown && item->IsExpanded()});

		const bool wasShown = item->IsItemVisible();
		if (wasShown && shown) {
			flush();
			row++;
		} else if (wasShown) {
			if (!pending.IsEmpty())
				flush();
			removals++;
		} else if (shown) {
			if (removals > 0)
				flush();
			pending.AddItem(item);
		}
		item->_SetVisible(shown);
	}
	flush();
}

// Removes the items from `from` up to but not including `to`, without deleting them.
bool BOutlineListView::_RemoveFullRange(int32 from, int32 to)
{
	if (from < 0 || to > FullListCountItems() || from >= to)
		return false;
	uint32 minLevel = UINT_MAX;
	int32 firstShown = -1;
	int32 shown = 0;
	for (int32 i = from; i < to; i++) {
		BListItem* item = FullListItemAt(i);
		minLevel = std::min(minLevel, item->OutlineLevel());
		if (item->IsItemVisible()) {
			if (firstShown < 0)
				firstShown = i;
			shown++;
		}
	}
	// Rows keep the order of the full list, so the shown items of the range are adjacent and go in
	// one call. This has to happen while the full list still holds them.
	if (shown > 0)
		_RemoveItems(IndexOf(FullListItemAt(firstShown)), shown);
	for (int32 i = from; i < to; i++) {
		BListItem* item = FullListItemAt(i);
		// Clears what this list set on the item, so that it starts afresh if it is added somewhere
		// again.
		item->_SetVisible(true);
		item->_SetHasSubitems(false);
	}
	fFullList->RemoveItems(from, to - from);
	// The item before the range may have lost its last subitem.
	_UpdateHasSubitems(from - 1, from - 1);
	_SyncVisible(from, from, minLevel);
	return true;
}

// The item becomes the last subitem: under a level 1 superitem at index 3 with subitems at 4 and
// 5, it goes to index 6 with level 2.
bool BOutlineListView::AddUnder(BListItem* item, BListItem* superitem)
{
	int32 index = FullListIndexOf(superitem);
	if (item == NULL || index < 0)
		return false;
	item->SetOutlineLevel(superitem->OutlineLevel() + 1);
	return AddItem(item, _SubtreeEnd(index));
}

bool BOutlineListView::AddItem(BListItem* item)
{
	return AddItem(item, FullListCountItems());
}

bool BOutlineListView::AddItem(BListItem* item, int32 fullListIndex)
{
	if (item == NULL)
		return false;
	BList one(1);
	one.AddItem(item);
	return AddList(&one, fullListIndex);
}

bool BOutlineListView::AddList(BList* newItems)
{
	return AddList(newItems, FullListCountItems());
}

bool BOutlineListView::AddList(BList* newItems, int32 fullListIndex)
{
	if (newItems == NULL || fullListIndex < 0 || fullListIndex > FullListCountItems())
		return false;
	const int32 count = newItems->CountItems();
	uint32 minLevel = UINT_MAX;
	// The entries are checked before anything changes, so a NULL among them leaves the outline as
	// it was.
	for (int32 i = 0; i < count; i++) {
		BListItem* item = static_cast<BListItem*>(newItems->ItemAt(i));
		if (item == NULL)
			return false;
		minLevel = std::min(minLevel, item->OutlineLevel());
	}
	if (count == 0)
		return true;
	if (!fFullList->AddList(newItems, fullListIndex))
		return false;
	// The new items have no rows yet; marked as hidden, they get them from _SyncVisible() if they
	// should show.
	for (int32 i = 0; i < count; i++)
		static_cast<BListItem*>(newItems->ItemAt(i))->_SetVisible(false);
	_UpdateHasSubitems(fullListIndex - 1, fullListIndex + count);
	// Following items can be affected too: a collapsed level 0 item inserted before a level 1 item
	// becomes its superitem and hides it.
	_SyncVisible(fullListIndex, fullListIndex + count, minLevel);
	return true;
}

bool BOutlineListView::RemoveItem(BListItem* item)
{
	return RemoveItem(FullListIndexOf(item)) != NULL;
}

// The whole subtree leaves the outline, though only its top item is returned. Nothing is deleted,
// so a caller that wants to free the subitems has to collect them first.
BListItem* BOutlineListView::RemoveItem(int32 fullListIndex)
{
	BListItem* item = FullListItemAt(fullListIndex);
	if (item == NULL)
		return NULL;
	_RemoveFullRange(fullListIndex, _SubtreeEnd(fullListIndex));
	return item;
}

bool BOutlineListView::RemoveItems(int32 fullListIndex, int32 count)
{
	const int32 total = FullListCountItems();
	// Subtracting instead of adding index and count keeps a huge count from overflowing.
	if (fullListIndex < 0 || count <= 0 || fullListIndex >= total || count > total - fullListIndex)
		return false;
	// The subitems of the removed items go with them.
	uint32 minLevel = UINT_MAX;
	for (int32 i = fullListIndex; i < fullListIndex + count; i++)
		minLevel = std::min(minLevel, _Level(i));
	int32 end = fullListIndex + count;
	// For levels 0 1 2 1 0, removing one item at index 1 moves the end from 2 to 3, so the level 2
	// item goes as well.
	while (end < total && _Level(end) > minLevel)
		end++;
	return _RemoveFullRange(fullListIndex, end);
}

void BOutlineListView::MakeEmpty()
{
	// As in BListView, the items may already be deleted.
	fFullList->MakeEmpty();
	BListView::MakeEmpty();
}

// #pragma mark - The full list

BListItem* BOutlineListView::FullListItemAt(int32 fullListIndex) const
{
	return static_cast<BListItem*>(fFullList->ItemAt(fullListIndex));
}

int32 BOutlineListView::FullListIndexOf(BPoint point) const
{
	BListItem* item = ItemAt(IndexOf(point));
	return item != NULL ? FullListIndexOf(item) : -1;
}

int32 BOutlineListView::FullListIndexOf(BListItem* item) const
{
	return item != NULL ? fFullList->IndexOf(item) : -1;
}

BListItem* BOutlineListView::FullListFirstItem() const
{
	return static_cast<BListItem*>(fFullList->FirstItem());
}

BListItem* BOutlineListView::FullListLastItem() const
{
	return static_cast<BListItem*>(fFullList->LastItem());
}

bool BOutlineListView::FullListHasItem(BListItem* item) const
{
	return FullListIndexOf(item) >= 0;
}

int32 BOutlineListView::FullListCountItems() const
{
	return fFullList->CountItems();
}

// `index` counts selected rows; the result is that item's place in the full list, or -1 if there
// is no such selection.
int32 BOutlineListView::FullListCurrentSelection(int32 index) const
{
	BListItem* item = ItemAt(CurrentSelection(index));
	return item != NULL ? FullListIndexOf(item) : -1;
}

bool BOutlineListView::FullListIsEmpty() const
{
	return fFullList->IsEmpty();
}

void BOutlineListView::FullListDoForEach(bool (*func)(BListItem* item))
{
	if (func == NULL)
		return;
	for (int32 i = 0; i < FullListCountItems(); i++) {
		// A true result from the function stops the walk.
		if (func(FullListItemAt(i)))
			break;
	}
}

void BOutlineListView::FullListDoForEach(bool (*func)(BListItem* item, void* arg), void* arg)
{
	if (func == NULL)
		return;
	for (int32 i = 0; i < FullListCountItems(); i++) {
		if (func(FullListItemAt(i), arg))
			break;
	}
}

// Levels may skip: with 0 2 2, the superitem of the last item is the first one. A level 0 item has
// none.
BListItem* BOutlineListView::Superitem(const BListItem* item)
{
	int32 index = fFullList->IndexOf(item);
	if (index < 0)
		return NULL;
	const uint32 level = item->OutlineLevel();
	for (int32 i = index - 1; i >= 0 && level > 0; i--) {
		if (_Level(i) < level)
			return FullListItemAt(i);
	}
	return NULL;
}

void BOutlineListView::Expand(BListItem* item)
{
	ExpandOrCollapse(item, true);
}

void BOutlineListView::Collapse(BListItem* item)
{
	ExpandOrCollapse(item, false);
}

bool BOutlineListView::IsExpanded(int32 fullListIndex)
{
	BListItem* item = FullListItemAt(fullListIndex);
	return item != NULL && item->IsExpanded();
}

void BOutlineListView::ExpandOrCollapse(BListItem* under, bool expand)
{
	int32 index = FullListIndexOf(under);
	if (index < 0 || under->IsExpanded() == expand)
		return;
	under->SetExpanded(expand);
	// For a hidden item the flag is enough, since _SyncVisible() reads it when a superitem opens.
	if (!under->IsItemVisible())
		return;
	InvalidateItem(IndexOf(under));
	// The empty range with the item's own level limits the walk to its subtree.
	_SyncVisible(index + 1, index + 1, under->OutlineLevel());
}

template <typename Function>
void BOutlineListView::_ForEachUnder(const BListItem* under, bool oneLevelOnly, Function func) const
{
	int32 start = 0;
	// Signed and wider than the item levels, so that -1 lies below level 0 and a NULL `under`
	// covers the whole list.
	int64 level = -1;
	if (under != NULL) {
		int32 index = fFullList->IndexOf(under);
		if (index < 0)
			return;
		start = index + 1;
		level = under->OutlineLevel();
	}
	// A direct subitem is no deeper than anything between it and `under`.
	uint32 shallowest = UINT_MAX;
	// For levels 3 2 3 2 under a level 1 item, the first 3 and both 2s are direct, while the
	// second 3 belongs to the 2 before it. The walk ends early when the function returns true.
	for (int32 i = start; i < FullListCountItems() && int64(_Level(i)) > level; i++) {
		const uint32 itemLevel = _Level(i);
		const bool direct = itemLevel <= shallowest;
		shallowest = std::min(shallowest, itemLevel);
		if ((!oneLevelOnly || direct) && func(FullListItemAt(i)))
			return;
	}
}

int32 BOutlineListView::CountItemsUnder(BListItem* under, bool oneLevelOnly) const
{
	int32 count = 0;
	_ForEachUnder(under, oneLevelOnly, [&](BListItem*) {
		count++;
		return false;
	});
	return count;
}

BListItem* BOutlineListView::EachItemUnder(BListItem* under, bool oneLevelOnly,
                                           BListItem* (*eachFunc)(BListItem* item, void* arg),
                                           void* arg)
{
	if (eachFunc == NULL)
		return NULL;
	BListItem* result = NULL;
	_ForEachUnder(under, oneLevelOnly, [&](BListItem* item) {
		result = eachFunc(item, arg);
		return result != NULL;
	});
	return result;
}

BListItem* BOutlineListView::ItemUnderAt(BListItem* under, bool oneLevelOnly, int32 index) const
{
	if (index < 0)
		return NULL;
	BListItem* result = NULL;
	_ForEachUnder(under, oneLevelOnly, [&](BListItem* item) {
		// Counts down over the visited items, so index 0 takes the first. Past the end the result
		// stays NULL.
		if (index-- == 0)
			result = item;
		return result != NULL;
	});
	return result;
}

// #pragma mark - Drawing

float BOutlineListView::_ItemIndent(const BListItem* item) const
{
	// One step more than the level leaves room for the latch: a level 2 item starts at 42, after a
	// latch from 28 to 41.
	return (item->OutlineLevel() + 1) * kLevelIndent;
}

BRect BOutlineListView::LatchRect(BRect itemRect, int32 level) const
{
	float left = itemRect.left + level * kLevelIndent;
	return BRect(left, itemRect.top, left + kLevelIndent - 1, itemRect.bottom);
}

void BOutlineListView::DrawLatch(BRect itemRect, int32 level, bool collapsed, bool highlighted,
                                 bool)
{
	BRect latch = LatchRect(itemRect, level);
	BPoint center((latch.left + latch.right) / 2, (latch.top + latch.bottom) / 2);
	// Half is 4, so a collapsed latch is 8 high and points right, from 2 left of the center to 3
	// right of it. The expanded one has the same shape pointing down.
	const float half = kLatchSize / 2;
	rgb_color color = tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_4_TINT);
	if (highlighted)
		color = ui_color(B_LIST_SELECTED_ITEM_TEXT_COLOR);
	SetHighColor(color);
	if (collapsed) {
		FillTriangle(BPoint(center.x - half / 2, center.y - half),
		             BPoint(center.x - half / 2, center.y + half),
		             BPoint(center.x + half / 2 + 1, center.y));
	} else {
		FillTriangle(BPoint(center.x - half, center.y - half / 2),
		             BPoint(center.x + half, center.y - half / 2),
		             BPoint(center.x, center.y + half / 2 + 1));
	}
}

void BOutlineListView::DrawItem(BListItem* item, BRect itemRect, bool complete)
{
	if (item->HasSubitems())
		DrawLatch(itemRect, item->OutlineLevel(), !item->IsExpanded(), false, false);
	BRect frame = itemRect;
	// The item gets the row without its indent, so that it doesn't draw over the latch.
	frame.left += _ItemIndent(item);
	item->DrawItem(this, frame, complete);
}

status_t BOutlineListView::Perform(perform_code code, void* arg)
{
	return BListView::Perform(code, arg);
}
