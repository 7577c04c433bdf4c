/*
 * Shows one line of static text, aligned left, right or centred, in its parent's background
 * colour. The view owns its text, which may be NULL, and a TextMetrics object that
 * GetPreferredSize() asks for the text's measures. SetText() has to tell that object about a
 * change as well as ask for a redraw. Draw() measures the string itself, so it depends on the
 * current font and bounds alone.
 */
#include <StringView.h>

#include <Message.h>

#include "ControlPrivate.h"
#include "TextMetrics.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

B_REGISTER_ARCHIVABLE(BStringView);

BStringView::BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode,
                         uint32 flags)
    : BView(frame, name, resizingMode, flags), fText(BPrivate::CopyString(text)),
      fAlign(B_ALIGN_LEFT), fTextMetrics(new BPrivate::TextMetrics)
{
}

BStringView::BStringView(BMessage* archive)
    : BView(archive), fText(NULL), fAlign(B_ALIGN_LEFT), fTextMetrics(new BPrivate::TextMetrics)
{
	const char* text;
	if (archive->FindString("_text", &text) == B_OK)
		fText = strdup(text);
	int32 align;
	// An archived value outside the three alignments is ignored and the text stays left-aligned.
	if (archive->FindInt32("_align", &align) == B_OK &&
	    (align == B_ALIGN_LEFT || align == B_ALIGN_RIGHT || align == B_ALIGN_CENTER))
		fAlign = alignment(align);
}

BStringView::~BStringView()
{
	delete fTextMetrics;
	free(fText);
}

BArchivable* BStringView::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BStringView"))
		return NULL;
	return new BStringView(archive);
}

status_t BStringView::Archive(BMessage* archive, bool deep) const
{
	status_t status = BView::Archive(archive, deep);
	if (status != B_OK)
		return status;
	if (fText != NULL)
		archive->AddString("_text", fText);
	// Left is what the unarchiving constructor starts from, so it need not be stored.
	if (fAlign != B_ALIGN_LEFT)
		archive->AddInt32("_align", fAlign);
	return B_OK;
}

void BStringView::SetText(const char* text)
{
	// When ReplaceString() reports no change, the measures are kept and nothing is redrawn.
	if (BPrivate::ReplaceString(&fText, text)) {
		fTextMetrics->TextChanged();
		Invalidate();
	}
}

const char* BStringView::Text() const
{
	return fText;
}

void BStringView::SetAlignment(alignment flag)
{
	if (flag == fAlign)
		return;
	fAlign = flag;
	Invalidate();
}

alignment BStringView::Alignment() const
{
	return fAlign;
}

void BStringView::AttachedToWindow()
{
	// The low colour is set along with the view colour, so that the edges of the glyphs blend into
	// the background behind them.
	if (Parent() != NULL) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	} else {
		SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
		SetLowColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	}
	BView::AttachedToWindow();
}

void BStringView::Draw(BRect)
{
	if (fText == NULL)
		return;
	BRect bounds = Bounds();
	font_height fh;
	GetFontHeight(&fh);
	float width = StringWidth(fText);
	float x = bounds.left;
	if (fAlign == B_ALIGN_RIGHT)
		x = bounds.right - width;
	else if (fAlign == B_ALIGN_CENTER)
		x = bounds.left + (bounds.Width() - width) / 2;
	// Centres the line and rounds to a whole pixel: with a height of 19, ascent 11 and descent 3,
	// y is floor(27 / 2 + 0.5) = 14.
	float y = floorf(bounds.top + (bounds.Height() + fh.ascent - fh.descent) / 2 + 0.5f);
	DrawString(fText, BPoint(floorf(x + 0.5f), y));
}

void BStringView::FrameResized(float newWidth, float newHeight)
{
	BView::FrameResized(newWidth, newHeight);
	// Centred and right-aligned text moves with the size.
	if (fAlign != B_ALIGN_LEFT)
		Invalidate();
}

void BStringView::SetFont(const BFont* font, uint32 mask)
{
	BView::SetFont(font, mask);
	Invalidate();
}

void BStringView::MessageReceived(BMessage* message)
{
	BView::MessageReceived(message);
}

void BStringView::GetPreferredSize(float* width, float* height)
{
	const BPrivate::TextMetrics::Measures& text = fTextMetrics->Measure(this, fText);
	if (width != NULL)
		*width = text.width + 2;
	if (height != NULL)
		*height = text.lineHeight;
}

void BStringView::ResizeToPreferred()
{
	BView::ResizeToPreferred();
}
