#include <Box.h>

#include <Font.h>
#include <Message.h>

#include "ControlPrivate.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

B_REGISTER_ARCHIVABLE(BBox);

namespace {

// Where the label starts, and the gap kept clear of the frame line on
// either side of a string label.
const float kLabelLeft = 10;
const float kLabelGap = 2;

} // namespace

BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border)
    : BView(frame, name, resizingMode, flags), fLabel(NULL), fLabelView(NULL), fStyle(border)
{
	SetFont(be_bold_font);
}

BBox::BBox(BMessage* archive)
    : BView(archive), fLabel(NULL), fLabelView(NULL), fStyle(B_FANCY_BORDER)
{
	int32 style;
	if (archive->FindInt32("_style", &style) == B_OK &&
	    (style == B_PLAIN_BORDER || style == B_FANCY_BORDER || style == B_NO_BORDER))
		fStyle = border_style(style);
	const char* label;
	int32 labelView;
	if (archive->FindString("_label", &label) == B_OK)
		fLabel = strdup(label);
	else if (archive->FindInt32("_lblview", &labelView) == B_OK && labelView >= 0 &&
	         labelView < CountChildren())
		fLabelView = ChildAt(labelView);
}

BBox::~BBox()
{
	// The label view is a child: BView deletes it with the others.
	free(fLabel);
}

BArchivable* BBox::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BBox"))
		return NULL;
	return new BBox(archive);
}

status_t BBox::Archive(BMessage* archive, bool deep) const
{
	status_t status = BView::Archive(archive, deep);
	if (status != B_OK)
		return status;
	if (fLabel != NULL)
		archive->AddString("_label", fLabel);
	if (fLabelView != NULL && deep) {
		for (int32 i = 0; i < CountChildren(); i++) {
			if (ChildAt(i) == fLabelView)
				archive->AddInt32("_lblview", i);
		}
	}
	if (fStyle != B_FANCY_BORDER)
		archive->AddInt32("_style", fStyle);
	return B_OK;
}

void BBox::SetBorder(border_style border)
{
	if (border == fStyle)
		return;
	fStyle = border;
	Invalidate();
}

border_style BBox::Border() const
{
	return fStyle;
}

void BBox::_ClearLabel()
{
	free(fLabel);
	fLabel = NULL;
	if (fLabelView != NULL) {
		BView* view = fLabelView;
		fLabelView = NULL;
		RemoveChild(view);
		delete view;
	}
}

void BBox::SetLabel(const char* string)
{
	if (string != NULL && fLabel != NULL && strcmp(string, fLabel) == 0)
		return;
	// Copied first: `string` may point into the old label.
	char* copy = BPrivate::CopyString(string);
	_ClearLabel();
	fLabel = copy;
	Invalidate();
}

status_t BBox::SetLabel(BView* viewLabel)
{
	if (viewLabel != NULL && viewLabel == fLabelView)
		return B_OK;
	if (viewLabel != NULL && (viewLabel->Parent() != NULL || viewLabel->Window() != NULL))
		return B_BAD_VALUE;
	_ClearLabel();
	if (viewLabel != NULL) {
		fLabelView = viewLabel;
		// Views are often made with an empty frame and sized later; a label
		// view must show at once.
		if (!viewLabel->Frame().IsValid())
			viewLabel->ResizeToPreferred();
		viewLabel->MoveTo(kLabelLeft, 0);
		AddChild(viewLabel);
	}
	Invalidate();
	return B_OK;
}

const char* BBox::Label() const
{
	return fLabel;
}

BView* BBox::LabelView() const
{
	return fLabelView;
}

float BBox::_LabelHeight()
{
	if (fLabelView != NULL)
		return fLabelView->Bounds().Height() + 1;
	// An empty label takes no room: the frame runs along the top edge.
	if (fLabel != NULL && fLabel[0] != '\0') {
		font_height fh;
		GetFontHeight(&fh);
		return ceilf(fh.ascent + fh.descent);
	}
	return 0;
}

float BBox::_BorderWidth() const
{
	switch (fStyle) {
	case B_FANCY_BORDER:
		return 2;
	case B_PLAIN_BORDER:
		return 1;
	default:
		return 0;
	}
}

float BBox::TopBorderOffset()
{
	return floorf(_LabelHeight() / 2);
}

BRect BBox::InnerFrame()
{
	float border = _BorderWidth();
	BRect frame = Bounds().InsetByCopy(border, border);
	float top = Bounds().top + fmaxf(TopBorderOffset() + border, _LabelHeight());
	frame.top = fmaxf(frame.top, top);
	return frame;
}

void BBox::Draw(BRect)
{
	// Subclasses draw on after this (a status line its text): they find the
	// drawing state as they left it.
	PushState();
	_DrawFrameAndLabel();
	PopState();
}

void BBox::_DrawFrameAndLabel()
{
	const rgb_color panel = LowColor();
	BRect frame = Bounds();
	frame.top += TopBorderOffset();

	switch (fStyle) {
	case B_FANCY_BORDER: {
		// Engraved: a dark line with a light one beside it, inside and
		// below.
		BRect dark = frame;
		dark.right--;
		dark.bottom--;
		SetHighColor(tint_color(panel, B_LIGHTEN_MAX_TINT));
		StrokeRect(dark.OffsetByCopy(1, 1));
		SetHighColor(tint_color(panel, B_DARKEN_3_TINT));
		StrokeRect(dark);
		break;
	}
	case B_PLAIN_BORDER:
		SetHighColor(tint_color(panel, B_DARKEN_3_TINT));
		StrokeRect(frame);
		break;
	default:
		break;
	}

	if (fLabel == NULL || fLabel[0] == '\0')
		return;
	font_height fh;
	GetFontHeight(&fh);
	float width = ceilf(StringWidth(fLabel));
	BRect clear(kLabelLeft - kLabelGap, Bounds().top, kLabelLeft + width + kLabelGap - 1,
	            Bounds().top + _LabelHeight() - 1);
	SetHighColor(panel);
	FillRect(clear);
	SetHighColor(ui_color(B_PANEL_TEXT_COLOR));
	SetDrawingMode(B_OP_OVER);
	DrawString(fLabel, BPoint(kLabelLeft, Bounds().top + ceilf(fh.ascent)));
	SetDrawingMode(B_OP_COPY);
}

void BBox::AttachedToWindow()
{
	rgb_color color = ui_color(B_PANEL_BACKGROUND_COLOR);
	if (Parent() != NULL && Parent()->ViewColor() != B_TRANSPARENT_COLOR)
		color = Parent()->ViewColor();
	SetViewColor(color);
	SetLowColor(color);
	BView::AttachedToWindow();
}

void BBox::FrameResized(float newWidth, float newHeight)
{
	BView::FrameResized(newWidth, newHeight);
	// The frame line runs along the edges, which all move.
	Invalidate();
}

void BBox::MessageReceived(BMessage* message)
{
	BView::MessageReceived(message);
}

void BBox::GetPreferredSize(float* width, float* height)
{
	float border = _BorderWidth();
	float labelWidth = 0;
	if (fLabelView != NULL)
		labelWidth = fLabelView->Bounds().Width() + 1;
	else if (fLabel != NULL)
		labelWidth = ceilf(StringWidth(fLabel)) + 2 * kLabelGap;
	if (width != NULL)
		*width = labelWidth + 2 * kLabelLeft;
	if (height != NULL)
		*height = fmaxf(TopBorderOffset() + border, _LabelHeight()) + 2 * border + 4;
}

void BBox::ResizeToPreferred()
{
	BView::ResizeToPreferred();
}
