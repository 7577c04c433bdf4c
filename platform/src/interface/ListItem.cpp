/*
 * Keeps the state a list row carries: its measured size, its outline level and its selected,
 * enabled, expanded and visible flags. The accessors only read or store fields and nothing here
 * redraws, so whoever changes an item must have the list repaint it. Update() measures the item
 * from a font. Archive() and the archive constructor carry over selection, enabling, expansion and
 * level but not the size, so a restored item needs Update() before its size means anything.
 */
#include <ListItem.h>

#include <Font.h>
#include <Message.h>
#include <View.h>

#include <cmath>

BListItem::BListItem(uint32 outlineLevel, bool expanded)
    : fWidth(0), fHeight(0), fLevel(outlineLevel), fSelected(false), fEnabled(true),
      fExpanded(expanded), fHasSubitems(false), fVisible(true)
{
}

BListItem::BListItem(BMessage* archive)
    : BArchivable(archive), fWidth(0), fHeight(0), fLevel(0), fSelected(false), fEnabled(true),
      fExpanded(true), fHasSubitems(false), fVisible(true)
{
	fSelected = archive->GetBool("_sel", false);
	fEnabled = !archive->GetBool("_disable", false);
	fExpanded = archive->GetBool("_li_expanded", true);
	int32 level;
	// A negative level would wrap to a huge uint32, so it is ignored and the level stays 0.
	if (archive->FindInt32("_li_outline_level", &level) == B_OK && level >= 0)
		fLevel = uint32(level);
}

BListItem::~BListItem() {}

status_t BListItem::Archive(BMessage* archive, bool deep) const
{
	status_t status = BArchivable::Archive(archive, deep);
	if (status != B_OK)
		return status;
	// Only values that differ from the archive constructor's fallbacks are stored; a missing field
	// restores the default.
	if (fSelected)
		archive->AddBool("_sel", true);
	if (!fEnabled)
		archive->AddBool("_disable", true);
	if (!fExpanded)
		archive->AddBool("_li_expanded", false);
	if (fLevel != 0)
		archive->AddInt32("_li_outline_level", int32(fLevel));
	return B_OK;
}

float BListItem::Height() const
{
	return fHeight;
}

float BListItem::Width() const
{
	return fWidth;
}

void BListItem::SetHeight(float height)
{
	fHeight = height;
}

void BListItem::SetWidth(float width)
{
	fWidth = width;
}

bool BListItem::IsSelected() const
{
	return fSelected;
}

void BListItem::Select()
{
	fSelected = true;
}

void BListItem::Deselect()
{
	fSelected = false;
}

void BListItem::SetEnabled(bool enabled)
{
	fEnabled = enabled;
}

bool BListItem::IsEnabled() const
{
	return fEnabled;
}

uint32 BListItem::OutlineLevel() const
{
	return fLevel;
}

void BListItem::SetOutlineLevel(uint32 level)
{
	fLevel = level;
}

bool BListItem::IsExpanded() const
{
	return fExpanded;
}

void BListItem::SetExpanded(bool expanded)
{
	fExpanded = expanded;
}

bool BListItem::HasSubitems() const
{
	return fHasSubitems;
}

bool BListItem::IsItemVisible() const
{
	return fVisible;
}

void BListItem::Update(BView* owner, const BFont* font)
{
	font_height fh;
	font->GetHeight(&fh);
	// Rounded up to whole pixels: 9.3 + 2.5 + 0.4 = 12.2 gives 13.
	fHeight = ceilf(fh.ascent + fh.descent + fh.leading);
	if (owner != NULL)
		fWidth = owner->Bounds().Width() + 1;
}

status_t BListItem::Perform(perform_code code, void* arg)
{
	return BArchivable::Perform(code, arg);
}
