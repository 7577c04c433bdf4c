#pragma once

#include <ListItem.h>

// A list row showing one line of text.
class BStringItem : public BListItem
{
public:
	// A list row that shows text (copied), at an outline level.
	BStringItem(const char* text, uint32 outlineLevel = 0, bool expanded = true);
	// Reads "_label" besides BListItem's fields.
	BStringItem(BMessage* archive);
	virtual ~BStringItem();

	// A new string item from an archive of class BStringItem, or NULL.
	static BArchivable* Instantiate(BMessage* archive);
	virtual status_t Archive(BMessage* archive, bool deep = true) const;

	// Draws the selected background (B_LIST_SELECTED_BACKGROUND_COLOR) and
	// the text in the owner's font, starting a few pixels inside the frame.
	virtual void DrawItem(BView* owner, BRect frame, bool complete = false);
	// The text is copied; NULL means none. The list shows a new text once
	// its row is redrawn (BListView::InvalidateItem()).
	virtual void SetText(const char* text);
	// The row's text.
	const char* Text() const;

	// Height: the font's line height plus a little room; width: the text's.
	virtual void Update(BView* owner, const BFont* font);

	virtual status_t Perform(perform_code code, void* arg);

private:
	char* fText;
};
