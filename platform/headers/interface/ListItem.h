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
	BListItem(uint32 outlineLevel = 0, bool expanded = true);
	// Reads "_sel", "_disable", "_li_expanded" and "_li_outline_level".
	BListItem(BMessage* archive);
	virtual ~BListItem();

	virtual status_t Archive(BMessage* archive, bool deep = true) const;

	float Height() const;
	float Width() const;
	void SetHeight(float height);
	void SetWidth(float width);

	bool IsSelected() const;
	void Select();
	void Deselect();

	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;

	// Outline lists: the depth below the top level, and whether the item's
	// subitems show.
	uint32 OutlineLevel() const;
	void SetOutlineLevel(uint32 level);
	bool IsExpanded() const;
	void SetExpanded(bool expanded);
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
