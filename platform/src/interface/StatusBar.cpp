/*
 * Shows progress as a partly filled bar under one line of text, with a label and text at the left
 * and a trailing text and label at the right. Progress arrives by direct calls or by update and
 * reset messages, which lead to the same methods. SetTo holds the current value between 0 and the
 * maximum, and SetMaxValue keeps the maximum positive and finite; Draw relies on both when it
 * divides one by the other.
 */
#include <StatusBar.h>

#include <Message.h>

#include <algorithm>
#include <cmath>

B_REGISTER_ARCHIVABLE(BStatusBar);

namespace {

const float kDefaultBarHeight = 16;
const float kDefaultMax = 100;
// Between the text line and the bar.
const float kGap = 2;

} // namespace

BStatusBar::BStatusBar(BRect frame, const char* name, const char* label, const char* trailingLabel)
    : BView(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_FRAME_EVENTS)
{
	_InitData(label, trailingLabel);
}

BStatusBar::BStatusBar(BMessage* archive) : BView(archive)
{
	_InitData(archive->GetString("_label", NULL), archive->GetString("_tlabel", NULL));
	fText = archive->GetString("_text", "");
	fTrailingText = archive->GetString("_ttext", "");
	fBarHeight = std::max(3.0f, archive->GetFloat("_barheight", kDefaultBarHeight));
	const void* color = NULL;
	ssize_t size = 0;
	// The size is checked before the bytes are read as a colour; on a mismatch the default from
	// _InitData stays.
	if (archive->FindData("_barcolor", B_RGB_COLOR_TYPE, &color, &size) == B_OK &&
	    size == ssize_t(sizeof(rgb_color)))
		fBarColor = *static_cast<const rgb_color*>(color);
	// The maximum must be restored before the value, because SetTo clamps to it. An archived value
	// of 150 with maximum 200 would otherwise be cut to the default 100.
	SetMaxValue(archive->GetFloat("_max", kDefaultMax));
	SetTo(archive->GetFloat("_value", 0));
}

void BStatusBar::_InitData(const char* label, const char* trailingLabel)
{
	fLabel = label != NULL ? label : "";
	fTrailingLabel = trailingLabel != NULL ? trailingLabel : "";
	fMax = kDefaultMax;
	fCurrent = 0;
	fBarHeight = kDefaultBarHeight;
	fBarColor = ui_color(B_STATUS_BAR_COLOR);
}

BStatusBar::~BStatusBar() {}

BArchivable* BStatusBar::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BStatusBar"))
		return NULL;
	return new BStatusBar(archive);
}

status_t BStatusBar::Archive(BMessage* archive, bool deep) const
{
	status_t status = BView::Archive(archive, deep);
	if (status != B_OK)
		return status;
	// Empty strings are left out of the archive; the archive constructor turns a missing one back
	// into an empty string.
	if (fLabel.Length() > 0)
		archive->AddString("_label", fLabel.String());
	if (fTrailingLabel.Length() > 0)
		archive->AddString("_tlabel", fTrailingLabel.String());
	if (fText.Length() > 0)
		archive->AddString("_text", fText.String());
	if (fTrailingText.Length() > 0)
		archive->AddString("_ttext", fTrailingText.String());
	archive->AddFloat("_max", fMax);
	archive->AddFloat("_value", fCurrent);
	archive->AddFloat("_barheight", fBarHeight);
	archive->AddData("_barcolor", B_RGB_COLOR_TYPE, &fBarColor, sizeof(fBarColor));
	return B_OK;
}

void BStatusBar::AttachedToWindow()
{
	// Takes the parent's colour so that the area around the text blends in; a view without a
	// parent uses the panel colour.
	const rgb_color background =
	    Parent() != NULL ? Parent()->ViewColor() : ui_color(B_PANEL_BACKGROUND_COLOR);
	SetViewColor(background);
	SetLowColor(background);
	BView::AttachedToWindow();
}

void BStatusBar::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case B_UPDATE_STATUS_BAR:
		// A missing text field is passed as NULL, which leaves the shown text alone. In the reset
		// case below, NULL clears the label instead.
		Update(message->GetFloat("delta", 0), message->GetString("text", NULL),
		       message->GetString("trailing_text", NULL));
		break;
	case B_RESET_STATUS_BAR:
		Reset(message->GetString("label", NULL), message->GetString("trailing_label", NULL));
		break;
	default:
		BView::MessageReceived(message);
	}
}

// #pragma mark - Geometry and drawing

float BStatusBar::_TextLineHeight() const
{
	font_height height;
	GetFontHeight(&height);
	return ceilf(height.ascent + height.descent + height.leading);
}

BRect BStatusBar::_BarFrame() const
{
	const BRect bounds = Bounds();
	const float top = bounds.top + _TextLineHeight() + kGap;
	return BRect(bounds.left, top, bounds.right, top + fBarHeight - 1);
}

void BStatusBar::Draw(BRect)
{
	const BRect bounds = Bounds();
	font_height height;
	GetFontHeight(&height);
	const float baseline = bounds.top + ceilf(height.ascent);
	const float space = StringWidth(" ");
	const rgb_color text = ui_color(B_PANEL_TEXT_COLOR);
	SetHighColor(text);

	// 1. The label and the text at the left.
	float x = bounds.left;
	if (fLabel.Length() > 0) {
		DrawString(fLabel.String(), BPoint(x, baseline));
		x += StringWidth(fLabel.String()) + space;
	}
	if (fText.Length() > 0)
		DrawString(fText.String(), BPoint(x, baseline));

	// 2. The trailing text and the trailing label at the right.
	float right = bounds.right + 1;
	if (fTrailingLabel.Length() > 0) {
		right -= StringWidth(fTrailingLabel.String());
		DrawString(fTrailingLabel.String(), BPoint(floorf(right), baseline));
		right -= space;
	}
	if (fTrailingText.Length() > 0) {
		right -= StringWidth(fTrailingText.String());
		DrawString(fTrailingText.String(), BPoint(floorf(right), baseline));
	}

	// 3. The bar: an outline, the filled part, the rest.
	const BRect bar = _BarFrame();
	SetHighColor(tint_color(ViewColor(), B_DARKEN_4_TINT));
	StrokeRect(bar);
	const BRect inside = bar.InsetByCopy(1, 1);
	if (!inside.IsValid())
		return;
	// A rectangle's width is one less than its pixel count, hence the 1. With 200 pixels inside,
	// value 25 of 100 fills 50, and the rest starts at the left edge plus 50, so the two parts
	// neither overlap nor leave a gap.
	const float width = inside.Width() + 1;
	const float filled = floorf(width * (fCurrent / fMax) + 0.5f);
	if (filled > 0) {
		SetHighColor(fBarColor);
		FillRect(BRect(inside.left, inside.top, inside.left + filled - 1, inside.bottom));
	}
	if (filled < width) {
		SetHighColor(ui_color(B_DOCUMENT_BACKGROUND_COLOR));
		FillRect(BRect(inside.left + filled, inside.top, inside.right, inside.bottom));
	}
	SetHighColor(text);
}

void BStatusBar::FrameResized(float newWidth, float newHeight)
{
	BView::FrameResized(newWidth, newHeight);
	Invalidate();
}

// Leaves room for all four strings with three spaces between them, and at least twice the bar's
// height. Either pointer may be NULL if that size isn't wanted.
void BStatusBar::GetPreferredSize(float* width, float* height)
{
	if (width != NULL) {
		const float space = StringWidth(" ");
		float needed = StringWidth(fLabel.String()) + StringWidth(fText.String()) +
		               StringWidth(fTrailingText.String()) + StringWidth(fTrailingLabel.String()) +
		               3 * space;
		*width = std::max(ceilf(needed), fBarHeight * 2);
	}
	if (height != NULL)
		*height = _TextLineHeight() + kGap + fBarHeight - 1;
}

void BStatusBar::ResizeToPreferred()
{
	BView::ResizeToPreferred();
}

// #pragma mark - Values and texts

void BStatusBar::SetBarColor(rgb_color color)
{
	fBarColor = color;
	Invalidate();
}

rgb_color BStatusBar::BarColor() const
{
	return fBarColor;
}

// Also resizes the view to fit the new bar, keeping its width. The minimum of 3 leaves one row
// inside the outline for the fill.
void BStatusBar::SetBarHeight(float height)
{
	fBarHeight = std::max(3.0f, height);
	float preferred;
	GetPreferredSize(NULL, &preferred);
	ResizeTo(Bounds().Width(), preferred);
	Invalidate();
}

float BStatusBar::BarHeight() const
{
	return fBarHeight;
}

void BStatusBar::SetText(const char* text)
{
	fText = text != NULL ? text : "";
	Invalidate();
}

const char* BStatusBar::Text() const
{
	return fText.String();
}

void BStatusBar::SetTrailingText(const char* text)
{
	fTrailingText = text != NULL ? text : "";
	Invalidate();
}

const char* BStatusBar::TrailingText() const
{
	return fTrailingText.String();
}

const char* BStatusBar::Label() const
{
	return fLabel.String();
}

const char* BStatusBar::TrailingLabel() const
{
	return fTrailingLabel.String();
}

void BStatusBar::SetMaxValue(float max)
{
	// Zero, negative, infinite and NaN maximums become 1, so Draw has a usable divisor. Lowering
	// the maximum also lowers the value: 80 with a new maximum of 50 becomes 50.
	fMax = max > 0 && std::isfinite(max) ? max : 1;
	fCurrent = std::min(fCurrent, fMax);
	Invalidate();
}

float BStatusBar::MaxValue() const
{
	return fMax;
}

float BStatusBar::CurrentValue() const
{
	return fCurrent;
}

// Moves relative to the current value; a negative delta goes back, and SetTo stops the sum at 0
// and the maximum.
void BStatusBar::Update(float delta, const char* text, const char* trailingText)
{
	SetTo(fCurrent + delta, text, trailingText);
}

// NaN keeps the current value, since clamping alone wouldn't reliably remove it. A NULL text
// leaves the old one in place, while an empty string clears it.
void BStatusBar::SetTo(float value, const char* text, const char* trailingText)
{
	if (std::isnan(value))
		value = fCurrent;
	fCurrent = std::max(0.0f, std::min(value, fMax));
	if (text != NULL)
		fText = text;
	if (trailingText != NULL)
		fTrailingText = trailingText;
	Invalidate();
}

// Starts over with new labels, clearing both texts. The maximum returns to 100 too, so a caller
// with its own scale must set it again; the bar's colour and height stay.
void BStatusBar::Reset(const char* label, const char* trailingLabel)
{
	fLabel = label != NULL ? label : "";
	fTrailingLabel = trailingLabel != NULL ? trailingLabel : "";
	fText = "";
	fTrailingText = "";
	fCurrent = 0;
	fMax = kDefaultMax;
	Invalidate();
}
