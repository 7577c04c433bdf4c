#pragma once

#include <ListView.h>

// A list of items in a hierarchy. Each item's OutlineLevel() places it: the
// items after it with a deeper level, up to the next one at its level or
// above, are its subitems. The full list holds every item; the rows shown
// (and what BListView's ItemAt(), CountItems(), IndexOf() and selection
// indexes refer to) are the items whose superitems are all expanded.
//
// An item with subitems shows a triangle left of it; clicking the triangle
// expands or collapses it, and so do the right and left arrows for the
// selected row. Collapsing deselects the rows it hides.
//
// The AddItem(), AddList(), RemoveItem() and RemoveItems() indexes are full
// list indexes. Removing an item removes its subitems with it.
class BOutlineListView : public BListView
{
public:
	// An outline list at frame: rows indented by their outline level, with subitems shown under
	// expanded items.
	BOutlineListView(BRect frame, const char* name, list_view_type type = B_SINGLE_SELECTION_LIST,
	                 uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	                 uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
	// The full list comes from "_l_full_items".
	BOutlineListView(BMessage* archive);
	virtual ~BOutlineListView();

	// A new outline list from an archive of class BOutlineListView, or NULL.
	static BArchivable* Instantiate(BMessage* archive);
	virtual status_t Archive(BMessage* archive, bool deep = true) const;

	virtual void MouseDown(BPoint where);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void MouseUp(BPoint where);

	// Adds the item as the last subitem of `superitem`, one level below it.
	virtual bool AddUnder(BListItem* item, BListItem* superitem);

	virtual bool AddItem(BListItem* item);
	virtual bool AddItem(BListItem* item, int32 fullListIndex);
	virtual bool AddList(BList* newItems);
	virtual bool AddList(BList* newItems, int32 fullListIndex);
	virtual bool RemoveItem(BListItem* item);
	virtual BListItem* RemoveItem(int32 fullListIndex);
	virtual bool RemoveItems(int32 fullListIndex, int32 count);
	virtual void MakeEmpty();

	// The item at fullListIndex among all items, shown or not.
	BListItem* FullListItemAt(int32 fullListIndex) const;
	// The index among all items of the row at point, or -1.
	int32 FullListIndexOf(BPoint point) const;
	// The index of item among all items, or -1.
	int32 FullListIndexOf(BListItem* item) const;
	// The first of all items, or NULL.
	BListItem* FullListFirstItem() const;
	// The last of all items, or NULL.
	BListItem* FullListLastItem() const;
	// True when item is in the list, shown or not.
	bool FullListHasItem(BListItem* item) const;
	// The number of all items, shown or not.
	int32 FullListCountItems() const;
	// The index among all items of the index-th selected row, or -1.
	int32 FullListCurrentSelection(int32 index = 0) const;
	// True when the list has no items at all.
	bool FullListIsEmpty() const;
	// Calls func for all items in order until it returns true.
	void FullListDoForEach(bool (*func)(BListItem* item));
	// Calls func(item, arg) for all items in order until it returns true.
	void FullListDoForEach(bool (*func)(BListItem* item, void* arg), void* arg);

	// The item the given one is a subitem of; NULL at the top level.
	BListItem* Superitem(const BListItem* item);

	// Shows the subitems of item.
	void Expand(BListItem* item);
	// Hides the subitems of item.
	void Collapse(BListItem* item);
	// True when the item at fullListIndex shows its subitems.
	bool IsExpanded(int32 fullListIndex);

	// The items below `under` (all, or only its direct subitems). A NULL
	// `under` stands for the top: every item, or those at the top level.
	int32 CountItemsUnder(BListItem* under, bool oneLevelOnly) const;
	// Calls eachFunc for them in order until it returns an item, which is
	// then returned.
	BListItem* EachItemUnder(BListItem* under, bool oneLevelOnly,
	                         BListItem* (*eachFunc)(BListItem* item, void* arg), void* arg);
	// The index-th item below under (all below, or only its direct subitems).
	BListItem* ItemUnderAt(BListItem* under, bool oneLevelOnly, int32 index) const;

	virtual status_t Perform(perform_code code, void* arg);

protected:
	// Hook: shows or hides the subitems of under.
	virtual void ExpandOrCollapse(BListItem* under, bool expand);
	// Where the triangle of an item at this level sits in its row.
	virtual BRect LatchRect(BRect itemRect, int32 level) const;
	// Draws the triangle of an item's row: pointing right when collapsed, down when expanded.
	virtual void DrawLatch(BRect itemRect, int32 level, bool collapsed, bool highlighted,
	                       bool misTracked);
	// Draws the triangle and the item, indented by its level.
	virtual void DrawItem(BListItem* item, BRect itemRect, bool complete = false);

private:
	virtual float _ItemIndent(const BListItem* item) const;

	uint32 _Level(int32 fullIndex) const;
	// One past the last subitem of the item at fullIndex.
	int32 _SubtreeEnd(int32 fullIndex) const;
	void _UpdateHasSubitems(int32 from, int32 to);
	// Brings the shown rows in line with the full list for the items from
	// `from`, up to `to` and then on while they are deeper than minLevel.
	void _SyncVisible(int32 from, int32 to, uint32 minLevel);
	bool _RemoveFullRange(int32 from, int32 to);
	// Calls func for each item under `under` in order until it returns true.
	template <typename Function>
	void _ForEachUnder(const BListItem* under, bool oneLevelOnly, Function func) const;

	BList* fFullList;
};
