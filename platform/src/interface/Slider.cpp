/*
 * Lets the user pick a whole number between two limits by dragging a thumb or pressing keys, and
 * draws the bar, hash marks, thumb and labels. No layout is stored: the thumb's band, the bar
 * inside it and the thumb's position are worked out on demand from the bounds, font and settings.
 * Drawing and mouse handling share that geometry, so a change to it affects both. User input ends
 * in a clamped SetValue, followed by the modification message during a drag or the control's own
 * message once a choice is final.
 */
#include <Slider.h>

#include <Window.h>

#include "ControlPrivate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

B_REGISTER_ARCHIVABLE(BSlider);

namespace {

// The thumb's size along the bar; its centre marks the value.
const float kThumbLength = 11;
// Marks reach this far from the thumb's band, one pixel apart from it.
const float kHashLength = 5;
const float kDefaultThickness = 6;

} // namespace

BSlider::BSlider(BRect frame, const char* name, const char* label, BMessage* message,
                 int32 minValue, int32 maxValue, thumb_style thumbType, uint32 resizingMode,
                 uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags)
{
	_InitData(minValue, maxValue, B_HORIZONTAL, thumbType);
}

BSlider::BSlider(BRect frame, const char* name, const char* label, BMessage* message,
                 int32 minValue, int32 maxValue, orientation posture, thumb_style thumbType,
                 uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags)
{
	_InitData(minValue, maxValue, posture, thumbType);
}

BSlider::BSlider(BMessage* archive) : BControl(archive)
{
	// The restored value is saved first because _InitData sets the value to the minimum. It is put
	// back at the end, clamped to the limits from the archive.
	const int32 value = Value();
	_InitData(archive->GetInt32("_min", 0), archive->GetInt32("_max", 100),
	          orientation(archive->GetInt32("_orient", B_HORIZONTAL)),
	          thumb_style(archive->GetInt32("_sstyle", B_BLOCK_THUMB)));
	const char* minLabel = NULL;
	const char* maxLabel = NULL;
	archive->FindString("_minlbl", &minLabel);
	archive->FindString("_maxlbl", &maxLabel);
	// Must follow _InitData, which sets both label pointers to NULL; running it the other way
	// round would lose the copied labels.
	SetLimitLabels(minLabel, maxLabel);
	fKeyIncrement = std::max(int32(1), archive->GetInt32("_incrementvalue", 1));
	fHashCount = archive->GetInt32("_hashcount", 0);
	const int32 where = archive->GetInt32("_hashloc", B_HASH_MARKS_NONE);
	// Masking drops bits outside the two mark positions, so a stray archived number cannot reach
	// the geometry tests.
	fHashMarks = hash_mark_location(where & B_HASH_MARKS_BOTH);
	fBarThickness = std::max(1.0f, archive->GetFloat("_bthickness", kDefaultThickness));
	BMessage modification;
	// The slider owns this heap copy and deletes it in the destructor.
	if (archive->FindMessage("_mod_msg", &modification) == B_OK)
		fModificationMessage = new BMessage(modification);
	SetValueNoUpdate(std::max(fMin, std::min(fMax, value)));
}

// Sets every field to a usable default before the constructors do anything else. An inverted range
// collapses onto the minimum, so limits 10 and 5 become 10 and 10, and unknown styles or
// orientations fall back to block and horizontal.
void BSlider::_InitData(int32 minValue, int32 maxValue, orientation posture, thumb_style style)
{
	fMin = minValue;
	fMax = std::max(minValue, maxValue);
	fMinLabel = NULL;
	fMaxLabel = NULL;
	fModificationMessage = NULL;
	fSnoozeAmount = 20000;
	fKeyIncrement = 1;
	fHashCount = 0;
	fHashMarks = B_HASH_MARKS_NONE;
	fStyle = style == B_TRIANGLE_THUMB ? B_TRIANGLE_THUMB : B_BLOCK_THUMB;
	fBarColor = tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_4_TINT);
	fFillColor = ui_color(B_KEYBOARD_NAVIGATION_COLOR);
	fUseFillColor = false;
	fOrientation = posture == B_VERTICAL ? B_VERTICAL : B_HORIZONTAL;
	fBarThickness = kDefaultThickness;
	fGrabOffset = 0;
	SetValueNoUpdate(fMin);
}

BSlider::~BSlider()
{
	// The limit labels are released with free and the message with delete; code that assigns these
	// fields has to allocate them to match.
	free(fMinLabel);
	free(fMaxLabel);
	delete fModificationMessage;
}

BArchivable* BSlider::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BSlider"))
		return NULL;
	return new BSlider(archive);
}

status_t BSlider::Archive(BMessage* archive, bool deep) const
{
	status_t status = BControl::Archive(archive, deep);
	if (status != B_OK)
		return status;
	archive->AddInt32("_min", fMin);
	archive->AddInt32("_max", fMax);
	archive->AddInt32("_orient", fOrientation);
	archive->AddInt32("_sstyle", fStyle);
	archive->AddInt32("_incrementvalue", fKeyIncrement);
	archive->AddInt32("_hashcount", fHashCount);
	archive->AddInt32("_hashloc", fHashMarks);
	archive->AddFloat("_bthickness", fBarThickness);
	// Absent labels and messages are left out, and the archive constructor then reads them back as
	// NULL.
	if (fMinLabel != NULL)
		archive->AddString("_minlbl", fMinLabel);
	if (fMaxLabel != NULL)
		archive->AddString("_maxlbl", fMaxLabel);
	if (fModificationMessage != NULL)
		archive->AddMessage("_mod_msg", fModificationMessage);
	return B_OK;
}

void BSlider::AttachedToWindow()
{
	BControl::AttachedToWindow();
}

void BSlider::FrameResized(float newWidth, float newHeight)
{
	BControl::FrameResized(newWidth, newHeight);
	Invalidate();
}

// #pragma mark - Geometry

float BSlider::_LineHeight() const
{
	font_height height;
	GetFontHeight(&height);
	return ceilf(height.ascent + height.descent + height.leading) + 2;
}

// Thickness of the thumb's band across the bar. It is 14 at least, and otherwise leaves 8 more
// than the bar needs: thickness 6 gives 14, thickness 10 gives 18.
float BSlider::_ThumbAreaExtent() const
{
	return std::max(14.0f, fBarThickness + 8);
}

float BSlider::_ThumbAreaTop() const
{
	// Across the bar: y for a horizontal slider, x for a vertical one.
	float top = 0;
	// Only a horizontal slider loses band space to the text line. In a vertical one the text lies
	// along the bar's direction, so BarFrame shortens the bar instead.
	if (fOrientation == B_HORIZONTAL && (Label() != NULL || UpdateText() != NULL))
		top += _LineHeight();
	if ((fHashMarks & B_HASH_MARKS_TOP) != 0)
		top += kHashLength + 1;
	return top;
}

// Centres the bar in the thumb's band and insets its ends by half a thumb, so the thumb still fits
// in the view at either limit. With the default thickness of 6 the bar starts (14 - 6) / 2 = 4
// below the band's top, and the end inset is floor(11 / 2) = 5.
BRect BSlider::BarFrame() const
{
	const BRect bounds = Bounds();
	const float across = _ThumbAreaTop() + floorf((_ThumbAreaExtent() - fBarThickness) / 2);
	const float inset = floorf(kThumbLength / 2);
	if (fOrientation == B_HORIZONTAL) {
		// The lower bound keeps the rectangle from inverting when the view is narrower than the
		// two insets; the bar then has zero width.
		return BRect(inset, across, std::max(inset, bounds.Width() - inset),
		             across + fBarThickness - 1);
	}
	// Vertical: the label, then the max label above; the min label below.
	float top = inset;
	if (Label() != NULL || UpdateText() != NULL)
		top += _LineHeight();
	if (fMaxLabel != NULL)
		top += _LineHeight();
	float bottom = bounds.Height() - inset;
	if (fMinLabel != NULL)
		bottom -= _LineHeight();
	return BRect(across, top, across + fBarThickness - 1, std::max(top, bottom));
}

// Maps a value to a whole pixel along the bar. For limits 0 to 100 and a bar from 5 to 105, value
// 25 lands on 30. A vertical slider counts up from the bottom, and an empty range puts the thumb
// at the minimum end.
float BSlider::_PositionFor(int32 value) const
{
	const BRect bar = BarFrame();
	const double fraction = fMax > fMin ? double(value - fMin) / (double(fMax) - fMin) : 0;
	if (fOrientation == B_HORIZONTAL)
		return float(std::round(bar.left + fraction * bar.Width()));
	return float(std::round(bar.bottom - fraction * bar.Height()));
}

// Reaches 5 pixels to each side of the value's position, which with the centre pixel makes 11
// along the bar. Across the bar it fills the whole band.
BRect BSlider::ThumbFrame() const
{
	const float centre = _PositionFor(Value());
	const float half = floorf(kThumbLength / 2);
	const float top = _ThumbAreaTop();
	const float extent = _ThumbAreaExtent();
	if (fOrientation == B_HORIZONTAL)
		return BRect(centre - half, top, centre + half, top + extent - 1);
	return BRect(top, centre - half, top + extent - 1, centre + half);
}

// Covers the thumb's band plus the sides that have marks. DrawText places the limit labels of a
// horizontal slider below its bottom edge, so it has to stay meaningful with no marks set.
BRect BSlider::HashMarksFrame() const
{
	const BRect bar = BarFrame();
	const float top = _ThumbAreaTop();
	const float extent = _ThumbAreaExtent();
	const float first = (fHashMarks & B_HASH_MARKS_TOP) != 0 ? top - kHashLength - 1 : top;
	const float last =
	    (fHashMarks & B_HASH_MARKS_BOTTOM) != 0 ? top + extent + kHashLength : top + extent - 1;
	if (fOrientation == B_HORIZONTAL)
		return BRect(bar.left, first, bar.right, last);
	return BRect(first, bar.top, last, bar.bottom);
}

// The reverse of _PositionFor. With limits 0 to 100 and a bar from 5 to 105, x = 30 gives fraction
// 0.25 and value 25. Points beyond the ends yield the limits, and a bar of zero length yields the
// minimum.
int32 BSlider::ValueForPoint(BPoint point) const
{
	const BRect bar = BarFrame();
	double fraction;
	if (fOrientation == B_HORIZONTAL)
		fraction = bar.Width() > 0 ? (point.x - bar.left) / bar.Width() : 0;
	else
		fraction = bar.Height() > 0 ? (bar.bottom - point.y) / bar.Height() : 0;
	// Written as a negated test so that NaN is also turned into 0.
	if (!(fraction >= 0))
		fraction = 0;
	fraction = std::min(1.0, fraction);
	return int32(std::lround(fMin + fraction * (double(fMax) - fMin)));
}

// Only the size across the bar is computed; along the bar the current size is kept. The 1 is
// subtracted because a view's width and height are one less than the pixels it covers: a plain
// horizontal slider with a 14 pixel band asks for height 13.
void BSlider::GetPreferredSize(float* width, float* height)
{
	const float line = _LineHeight();
	float across = _ThumbAreaTop() + _ThumbAreaExtent();
	if ((fHashMarks & B_HASH_MARKS_BOTTOM) != 0)
		across += kHashLength + 1;
	const BRect bounds = Bounds();
	if (fOrientation == B_HORIZONTAL) {
		if (fMinLabel != NULL || fMaxLabel != NULL)
			across += line;
		if (width != NULL)
			*width = bounds.Width();
		if (height != NULL)
			*height = across - 1;
		return;
	}
	if (width != NULL)
		*width = std::max(across - 1, Label() != NULL ? StringWidth(Label()) : 0.0f);
	if (height != NULL)
		*height = bounds.Height();
}

void BSlider::ResizeToPreferred()
{
	BControl::ResizeToPreferred();
}

// #pragma mark - Value

void BSlider::SetValue(int32 value)
{
	value = std::max(fMin, std::min(fMax, value));
	if (value == Value())
		return;
	BControl::SetValue(value);
}

// Takes a fraction of the range; NaN and negatives count as 0, and anything above 1 as 1. With
// limits 10 and 20, 0.25 gives 12.5, which rounds to 13.
void BSlider::SetPosition(float position)
{
	if (!(position >= 0))
		position = 0;
	position = std::min(1.0f, position);
	SetValue(int32(std::lround(fMin + double(position) * (double(fMax) - fMin))));
}

float BSlider::Position() const
{
	// Widening to double before subtracting keeps a very wide range from overflowing int32. An
	// empty range reports 0 rather than dividing by zero.
	return fMax > fMin ? float((double(Value()) - fMin) / (double(fMax) - fMin)) : 0;
}

void BSlider::SetLimits(int32 minimum, int32 maximum)
{
	fMin = minimum;
	fMax = std::max(minimum, maximum);
	// The value is pulled into the new range before redrawing. The redraw is needed even if the
	// value stays, because the thumb's position depends on the limits.
	const int32 clamped = std::max(fMin, std::min(fMax, Value()));
	if (clamped != Value())
		BControl::SetValue(clamped);
	Invalidate();
}

void BSlider::GetLimits(int32* minimum, int32* maximum) const
{
	if (minimum != NULL)
		*minimum = fMin;
	if (maximum != NULL)
		*maximum = fMax;
}

// Common path for key presses and drag steps. An unchanged value sends nothing, so moving the
// pointer within one value's span doesn't repeat messages. During a drag only the modification
// message goes out, if there is one; otherwise the control's own message is sent.
void BSlider::_SetValueFromUser(int32 value, bool dragging)
{
	value = std::max(fMin, std::min(fMax, value));
	if (value == Value())
		return;
	SetValue(value);
	if (!dragging)
		Invoke();
	else if (fModificationMessage != NULL)
		Invoke(fModificationMessage);
}

status_t BSlider::Invoke(BMessage* message)
{
	return BControl::Invoke(message);
}

// #pragma mark - Events

void BSlider::MouseDown(BPoint where)
{
	if (!IsEnabled()) {
		BControl::MouseDown(where);
		return;
	}
	// Caught by the thumb, the slider keeps the thumb where it was grabbed;
	// elsewhere on the bar the thumb jumps to the pointer.
	const BRect thumb = ThumbFrame();
	// The offset is measured from the current thumb centre, before any value change. With the
	// centre at 30, a press at 33 stores 3, and moving to 43 then places the value for 40, so the
	// thumb doesn't jump under the pointer.
	fGrabOffset = 0;
	if (thumb.Contains(where)) {
		const float centre = _PositionFor(Value());
		fGrabOffset = (fOrientation == B_HORIZONTAL ? where.x : where.y) - centre;
	}
	SetTracking(true);
	// Asks for pointer events outside the view as well, so that a drag keeps going and its release
	// arrives when the pointer leaves the slider.
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
	// Holds for a press off the thumb, and also for one exactly on its centre.
	if (fGrabOffset == 0)
		_SetValueFromUser(ValueForPoint(where), true);
}

void BSlider::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (IsTracking()) {
		if (fOrientation == B_HORIZONTAL)
			where.x -= fGrabOffset;
		else
			where.y -= fGrabOffset;
		_SetValueFromUser(ValueForPoint(where), true);
	}
	BControl::MouseMoved(where, transit, dragMessage);
}

// Ends a drag. If the release point changes the value, the modification message goes out first;
// the control's own message follows in any case, even when the value is where it started. Releases
// without a drag go to the base class.
void BSlider::MouseUp(BPoint where)
{
	if (!IsTracking()) {
		BControl::MouseUp(where);
		return;
	}
	if (fOrientation == B_HORIZONTAL)
		where.x -= fGrabOffset;
	else
		where.y -= fGrabOffset;
	const int32 value = std::max(fMin, std::min(fMax, ValueForPoint(where)));
	if (value != Value()) {
		SetValue(value);
		if (fModificationMessage != NULL)
			Invoke(fModificationMessage);
	}
	// Tracking is turned off before the final message, so the slider is already out of its drag
	// state when that is sent.
	SetTracking(false);
	Invoke();
}

void BSlider::KeyDown(const char* bytes, int32 numBytes)
{
	if (!IsEnabled() || numBytes != 1) {
		BControl::KeyDown(bytes, numBytes);
		return;
	}
	// Computed in 64 bits so that stepping near the int32 limits cannot wrap. The result is
	// clamped before it is narrowed: value 98 plus step 5 with maximum 100 gives 103, then 100.
	const int64 step = fKeyIncrement;
	int64 value = Value();
	switch (bytes[0]) {
	case B_LEFT_ARROW:
	case B_DOWN_ARROW:
		value -= step;
		break;
	case B_RIGHT_ARROW:
	case B_UP_ARROW:
		value += step;
		break;
	case B_HOME:
		value = fMin;
		break;
	case B_END:
		value = fMax;
		break;
	default:
		BControl::KeyDown(bytes, numBytes);
		return;
	}
	// Not a drag, so each key press that changes the value sends the control's own message at
	// once; at a limit, a further press sends nothing.
	_SetValueFromUser(int32(std::max<int64>(fMin, std::min<int64>(fMax, value))), false);
}

// #pragma mark - Drawing

void BSlider::Draw(BRect)
{
	DrawSlider();
}

// Later steps paint over earlier ones: the thumb has to come after the bar it covers, and the
// focus mark after the thumb it is drawn on.
void BSlider::DrawSlider()
{
	DrawBar();
	DrawHashMarks();
	DrawThumb();
	DrawFocusMark();
	DrawText();
}

void BSlider::DrawBar()
{
	const BRect bar = BarFrame();
	rgb_color color = IsEnabled() ? fBarColor : tint_color(fBarColor, B_LIGHTEN_1_TINT);
	SetHighColor(color);
	FillRect(bar);
	// The fill runs from the minimum end to the thumb's centre: the left part of a horizontal bar,
	// the lower part of a vertical one.
	if (fUseFillColor) {
		const float position = _PositionFor(Value());
		BRect filled = bar;
		if (fOrientation == B_HORIZONTAL)
			filled.right = position;
		else
			filled.top = position;
		SetHighColor(IsEnabled() ? fFillColor : tint_color(fFillColor, B_LIGHTEN_1_TINT));
		FillRect(filled);
	}
}

void BSlider::DrawHashMarks()
{
	// One mark alone would divide by zero below, where the spacing uses the count minus one. Five
	// marks fall at 0, 0.25, 0.5, 0.75 and 1 of the bar, the first and last on its ends.
	if (fHashCount < 2 || fHashMarks == B_HASH_MARKS_NONE)
		return;
	const BRect bar = BarFrame();
	const float top = _ThumbAreaTop();
	const float extent = _ThumbAreaExtent();
	SetHighColor(BorderColor());
	for (int32 i = 0; i < fHashCount; i++) {
		const double fraction = double(i) / (fHashCount - 1);
		const float at = fOrientation == B_HORIZONTAL
		                     ? float(std::round(bar.left + fraction * bar.Width()))
		                     : float(std::round(bar.bottom - fraction * bar.Height()));
		auto mark = [&](float from, float to) {
			if (fOrientation == B_HORIZONTAL)
				StrokeLine(BPoint(at, from), BPoint(at, to));
			else
				StrokeLine(BPoint(from, at), BPoint(to, at));
		};
		// For a band starting at 6 with extent 14, the thumb covers 6 to 19 and the marks cover 0
		// to 4 and 21 to 25, leaving pixels 5 and 20 clear.
		if ((fHashMarks & B_HASH_MARKS_TOP) != 0)
			mark(top - kHashLength - 1, top - 2);
		if ((fHashMarks & B_HASH_MARKS_BOTTOM) != 0)
			mark(top + extent + 1, top + extent + kHashLength);
	}
}

void BSlider::DrawThumb()
{
	const BRect thumb = ThumbFrame();
	const rgb_color face = tint_color(ui_color(B_PANEL_BACKGROUND_COLOR),
	                                  IsEnabled() ? B_LIGHTEN_1_TINT : B_LIGHTEN_2_TINT);
	if (fStyle == B_TRIANGLE_THUMB) {
		// Pointing at the bar from the far side of the band.
		BPoint tip, left, right;
		const BRect bar = BarFrame();
		if (fOrientation == B_HORIZONTAL) {
			const float centre = (thumb.left + thumb.right) / 2;
			tip = BPoint(centre, bar.top);
			left = BPoint(thumb.left, thumb.bottom);
			right = BPoint(thumb.right, thumb.bottom);
		} else {
			const float centre = (thumb.top + thumb.bottom) / 2;
			tip = BPoint(bar.left, centre);
			left = BPoint(thumb.right, thumb.top);
			right = BPoint(thumb.right, thumb.bottom);
		}
		SetHighColor(face);
		FillTriangle(tip, left, right);
		SetHighColor(BorderColor());
		StrokeTriangle(tip, left, right);
		return;
	}
	SetHighColor(face);
	FillRect(thumb);
	SetHighColor(BorderColor());
	StrokeRect(thumb);
	// A groove across the middle shows where the value is.
	if (fOrientation == B_HORIZONTAL) {
		const float centre = (thumb.left + thumb.right) / 2;
		StrokeLine(BPoint(centre, thumb.top + 3), BPoint(centre, thumb.bottom - 3));
	} else {
		const float centre = (thumb.top + thumb.bottom) / 2;
		StrokeLine(BPoint(thumb.left + 3, centre), BPoint(thumb.right - 3, centre));
	}
}

void BSlider::DrawFocusMark()
{
	if (!ShowsFocus())
		return;
	const BRect thumb = ThumbFrame();
	SetHighColor(FocusColor());
	StrokeRect(thumb.InsetByCopy(1, 1));
}

// Draws the label at the left and the update text flush right on the same line, then the limit
// labels. Its offsets must match the space reserved by _ThumbAreaTop and BarFrame, or text and bar
// will overlap.
void BSlider::DrawText()
{
	font_height height;
	GetFontHeight(&height);
	const float ascent = ceilf(height.ascent);
	const float line = _LineHeight();
	const BRect bounds = Bounds();
	SetHighColor(LabelColor());
	SetLowColor(ViewColor());
	if (Label() != NULL)
		DrawString(Label(), BPoint(0, ascent + 1));
	if (const char* text = UpdateText())
		DrawString(text, BPoint(bounds.right - StringWidth(text), ascent + 1));

	if (fOrientation == B_HORIZONTAL) {
		const float baseline = HashMarksFrame().bottom + 1 + ascent + 1;
		if (fMinLabel != NULL)
			DrawString(fMinLabel, BPoint(0, baseline));
		if (fMaxLabel != NULL)
			DrawString(fMaxLabel, BPoint(bounds.right - StringWidth(fMaxLabel), baseline));
		return;
	}
	const BRect bar = BarFrame();
	// At the maximum the thumb reaches half its length above the bar, so the label's line ends
	// there; the minimum label starts just past the thumb's lowest reach in the same way.
	if (fMaxLabel != NULL)
		DrawString(fMaxLabel, BPoint(0, bar.top - floorf(kThumbLength / 2) - line + ascent + 1));
	if (fMinLabel != NULL)
		DrawString(fMinLabel, BPoint(0, bar.bottom + floorf(kThumbLength / 2) + 1 + ascent + 1));
}

// Returns no text by default. Any non-NULL result also reserves a text line in the layout, and the
// string is asked for repeatedly while drawing and is not freed by these callers.
char* BSlider::UpdateText() const
{
	return NULL;
}

// #pragma mark - Settings

void BSlider::SetLabel(const char* label)
{
	BControl::SetLabel(label);
	Invalidate();
}

void BSlider::SetLimitLabels(const char* minLabel, const char* maxLabel)
{
	BPrivate::ReplaceString(&fMinLabel, minLabel);
	BPrivate::ReplaceString(&fMaxLabel, maxLabel);
	Invalidate();
}

const char* BSlider::MinLimitLabel() const
{
	return fMinLabel;
}

const char* BSlider::MaxLimitLabel() const
{
	return fMaxLabel;
}

// Takes ownership: the previous message is deleted, so pointers obtained earlier from
// ModificationMessage become invalid. The identity check keeps a message from being deleted and
// then stored again.
void BSlider::SetModificationMessage(BMessage* message)
{
	if (message == fModificationMessage)
		return;
	delete fModificationMessage;
	fModificationMessage = message;
}

BMessage* BSlider::ModificationMessage() const
{
	return fModificationMessage;
}

void BSlider::SetSnoozeAmount(int32 microseconds)
{
	fSnoozeAmount = std::max(int32(5000), std::min(int32(1000000), microseconds));
}

int32 BSlider::SnoozeAmount() const
{
	return fSnoozeAmount;
}

void BSlider::SetKeyIncrementValue(int32 value)
{
	fKeyIncrement = std::max(int32(1), value);
}

int32 BSlider::KeyIncrementValue() const
{
	return fKeyIncrement;
}

void BSlider::SetHashMarkCount(int32 count)
{
	fHashCount = std::max(int32(0), count);
	Invalidate();
}

int32 BSlider::HashMarkCount() const
{
	return fHashCount;
}

void BSlider::SetHashMarks(hash_mark_location where)
{
	fHashMarks = hash_mark_location(where & B_HASH_MARKS_BOTH);
	Invalidate();
}

hash_mark_location BSlider::HashMarks() const
{
	return fHashMarks;
}

void BSlider::SetStyle(thumb_style style)
{
	fStyle = style == B_TRIANGLE_THUMB ? B_TRIANGLE_THUMB : B_BLOCK_THUMB;
	Invalidate();
}

thumb_style BSlider::Style() const
{
	return fStyle;
}

void BSlider::SetBarColor(rgb_color color)
{
	fBarColor = color;
	Invalidate();
}

rgb_color BSlider::BarColor() const
{
	return fBarColor;
}

// A NULL colour keeps the current fill colour, so the fill can be switched on or off without
// losing it.
void BSlider::UseFillColor(bool useFill, const rgb_color* color)
{
	fUseFillColor = useFill;
	if (color != NULL)
		fFillColor = *color;
	Invalidate();
}

// Writes the colour only while the fill is in use; otherwise the caller's variable is left
// untouched.
bool BSlider::FillColor(rgb_color* color) const
{
	if (color != NULL && fUseFillColor)
		*color = fFillColor;
	return fUseFillColor;
}

orientation BSlider::Orientation() const
{
	return fOrientation;
}

// Changes only the direction of layout and drawing; the view keeps its size, so the caller must
// resize it if needed.
void BSlider::SetOrientation(orientation posture)
{
	fOrientation = posture == B_VERTICAL ? B_VERTICAL : B_HORIZONTAL;
	Invalidate();
}

float BSlider::BarThickness() const
{
	return fBarThickness;
}

void BSlider::SetBarThickness(float thickness)
{
	// Whole pixels only, at least 1: 6.8 becomes 6, while zero, negatives and NaN become 1.
	fBarThickness = thickness >= 1 ? floorf(thickness) : 1;
	Invalidate();
}

BView* BSlider::OffscreenView() const
{
	return NULL;
}
