#pragma once

#include <Archivable.h>
#include <Rect.h>

class BFont;
class BMessage;
class BView;

// One row of a BListView. The list positions and selects its items; the
// item draws itself and knows its size.
//
// Select() and Deselect() only mark the item: the list view keeps its own
// record of the selection, so programs select through BListView::Select().
class BListItem : public BArchivable
{
public:
	// An item at an outline level (0 at the top), expanded or not.
	BListItem(uint32 outlineLevel = 0, bool expanded = true);
	// Reads "_sel", "_disable", "_li_expanded" and "_li_outline_level".
	BListItem(BMessage* archive);
	virtual ~BListItem();

	virtual status_t Archive(BMessage* archive, bool deep = true) const;

	// The row's height, set by Update().
	float Height() const;
	// The row's width, set by Update().
	float Width() const;
	// Sets the row's height.
	void SetHeight(float height);
	// Sets the row's width.
	void SetWidth(float width);

	// True while the row is selected.
	bool IsSelected() const;
	// Marks the item selected (the list view does this).
	void Select();
	// Marks the item not selected.
	void Deselect();

	// Enables or disables the item; a disabled one draws grey.
	virtual void SetEnabled(bool enabled);
	// False after SetEnabled(false).
	bool IsEnabled() const;

	// Outline lists: the depth below the top level, and whether the item's
	// subitems show.
	uint32 OutlineLevel() const;
	// Sets the outline level.
	void SetOutlineLevel(uint32 level);
	// True when the item's subitems are shown.
	bool IsExpanded() const;
	// Shows or hides the item's subitems.
	void SetExpanded(bool expanded);
	// True when the item has subitems in an outline list.
	bool HasSubitems() const;
	// Whether the item is among the rows its outline list shows.
	bool IsItemVisible() const;

	// `complete` asks for the background too, not only what differs from
	// the owner's low colour.
	virtual void DrawItem(BView* owner, BRect frame, bool complete = false) = 0;
	// Called by the list view when the item joins it or the list's font
	// changes. The default takes the height from the font and the width
	// from the owner.
	virtual void Update(BView* owner, const BFont* font);

	virtual status_t Perform(perform_code code, void* arg);

private:
	friend class BListView;
	friend class BOutlineListView;

	void _SetHasSubitems(bool hasSubitems) { fHasSubitems = hasSubitems; }
	void _SetVisible(bool visible) { fVisible = visible; }

	float fWidth;
	float fHeight;
	uint32 fLevel;
	bool fSelected;
	bool fEnabled;
	bool fExpanded;
	bool fHasSubitems;
	bool fVisible;
};

// BStringItem came with this header in the classic kit; programs rely on it.
#include <StringItem.h>
