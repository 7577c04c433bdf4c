/*
 * Draws one line of text as a list row and archives it. The item owns a heap copy of its text in
 * fText, which may be NULL; SetText() swaps it and the destructor frees it. Update() derives the
 * row's height and width from the font, and DrawItem() centres the text in the frame it is handed.
 */
#include <StringItem.h>

#include <Font.h>
#include <Message.h>
#include <View.h>

#include "ControlPrivate.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

using BPrivate::CopyString;

B_REGISTER_ARCHIVABLE(BStringItem);

namespace {

// Room left of the text, and above and below it.
const float kTextInset = 4;
const float kVerticalPadding = 2;

} // namespace

BStringItem::BStringItem(const char* text, uint32 outlineLevel, bool expanded)
    : BListItem(outlineLevel, expanded), fText(CopyString(text))
{
}

BStringItem::BStringItem(BMessage* archive) : BListItem(archive), fText(NULL)
{
	const char* text;
	if (archive->FindString("_label", &text) == B_OK)
		fText = CopyString(text);
}

BStringItem::~BStringItem()
{
	free(fText);
}

BArchivable* BStringItem::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BStringItem"))
		return NULL;
	return new BStringItem(archive);
}

status_t BStringItem::Archive(BMessage* archive, bool deep) const
{
	status_t status = BListItem::Archive(archive, deep);
	if (status == B_OK && fText != NULL)
		status = archive->AddString("_label", fText);
	return status;
}

void BStringItem::DrawItem(BView* owner, BRect frame, bool complete)
{
	// Saved because the low colour is changed for the text below and put back at the end, so that
	// the next row drawn in this view starts from the same background.
	const rgb_color low = owner->LowColor();
	rgb_color background = low;
	if (IsSelected())
		background = ui_color(B_LIST_SELECTED_BACKGROUND_COLOR);
	if (IsSelected() || complete) {
		owner->SetHighColor(background);
		owner->FillRect(frame);
	}
	if (fText == NULL)
		return;

	rgb_color text =
	    ui_color(IsSelected() ? B_LIST_SELECTED_ITEM_TEXT_COLOR : B_LIST_ITEM_TEXT_COLOR);
	if (!IsEnabled())
		text = tint_color(background, B_DISABLED_LABEL_TINT);
	// With a frame from 0 to 19, ascent 11 and descent 3, the baseline is (19 + 1 - 14) / 2 + 11 =
	// 14.
	font_height fh;
	owner->GetFontHeight(&fh);
	// Centred in the row, so a row taller than Update() made it still reads.
	float baseline =
	    floorf(frame.top + (frame.Height() + 1 - (fh.ascent + fh.descent)) / 2 + fh.ascent);
	owner->SetHighColor(text);
	owner->SetLowColor(background);
	owner->SetDrawingMode(B_OP_OVER);
	owner->DrawString(fText, BPoint(frame.left + kTextInset, baseline));
	owner->SetDrawingMode(B_OP_COPY);
	owner->SetLowColor(low);
}

void BStringItem::SetText(const char* text)
{
	if (text == fText)
		return;
	// Copied before the old text is freed, since the argument may point into that text.
	char* copy = CopyString(text);
	free(fText);
	fText = copy;
}

const char* BStringItem::Text() const
{
	return fText;
}

void BStringItem::Update(BView*, const BFont* font)
{
	font_height fh;
	font->GetHeight(&fh);
	SetHeight(ceilf(fh.ascent + fh.descent + fh.leading) + 2 * kVerticalPadding);
	SetWidth(fText != NULL ? font->StringWidth(fText) : 0);
}

status_t BStringItem::Perform(perform_code code, void* arg)
{
	return BListItem::Perform(code, arg);
}
