/*
 * Implements a scroll bar that keeps its value and the origin of a target view in step in both
 * directions. SetValue() clamps, redraws and calls ValueChanged(), which scrolls the target; a
 * target that moves by itself is followed through _TargetScrolled(), which finds the bars in a
 * global table guarded by sBarsLock. The flag fScrollingTarget marks a scroll started by the bar,
 * so that the echo does not come back. Drawing and mouse handling share one geometry, built from
 * _ArrowSize(), _KnobSpan() and _PartRect().
 */
#include <ScrollBar.h>

#include <Window.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// Shortest knob, so that it stays something to grab on a long document.
const float kMinKnobLength = 12;

// Which bars scroll which view. A view that scrolls itself finds its bars
// here; BView keeps no link to them.
std::mutex sBarsLock;
// Never destroyed: window threads may still take views apart while the
// process exits.
std::unordered_multimap<const BView*, BScrollBar*>& sBars =
    *new std::unordered_multimap<const BView*, BScrollBar*>;

void registerBar(const BView* target, BScrollBar* bar)
{
	if (target == NULL)
		return;
	std::lock_guard<std::mutex> guard(sBarsLock);
	sBars.emplace(target, bar);
}

// A view can have several bars, typically one per direction, so only the entry for this bar is
// erased and not everything under the key.
void unregisterBar(const BView* target, BScrollBar* bar)
{
	if (target == NULL)
		return;
	std::lock_guard<std::mutex> guard(sBarsLock);
	auto range = sBars.equal_range(target);
	for (auto it = range.first; it != range.second; ++it) {
		if (it->second == bar) {
			sBars.erase(it);
			return;
		}
	}
}

} // namespace

// The value starts at min, and a max below min is raised to min, which leaves an empty range and a
// disabled bar. A vertical bar follows the right edge of its parent, a horizontal one the bottom.
BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
                       orientation direction)
    : BView(frame, name,
            direction == B_VERTICAL ? B_FOLLOW_RIGHT | B_FOLLOW_TOP_BOTTOM
                                    : B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM,
            B_WILL_DRAW | B_FRAME_EVENTS),
      fTarget(NULL), fTargetName(NULL), fOrientation(direction), fMin(min),
      fMax(std::max(min, max)), fValue(min), fProportion(0), fSmallStep(1), fLargeStep(10),
      fPressedPart(kNoPart), fGrabOffset(0), fScrollingTarget(false)
{
	// fTarget has to be NULL before this call: _SetTargetOnly() compares against it and
	// unregisters the old target.
	_SetTargetOnly(target);
}

// Leaving the table first keeps _TargetScrolled() and _BarOf() from finding a deleted bar.
BScrollBar::~BScrollBar()
{
	unregisterBar(fTarget, this);
	free(fTargetName);
}

void BScrollBar::AttachedToWindow()
{
	BView::AttachedToWindow();
	SetViewColor(B_TRANSPARENT_COLOR);
	// A target given by name before there was a window can be looked up now. A target already set
	// is kept.
	if (fTarget == NULL && fTargetName != NULL && Window() != NULL)
		_SetTargetOnly(Window()->FindView(fTargetName));
	_SyncFromTarget();
}

// Takes the position over from the target without calling ValueChanged(), so the target is not
// scrolled in return. It does not redraw either; that is up to the caller.
void BScrollBar::_SyncFromTarget()
{
	if (fTarget == NULL || fScrollingTarget)
		return;
	BPoint origin = fTarget->Bounds().LeftTop();
	float position = fOrientation == B_VERTICAL ? origin.y : origin.x;
	fValue = std::max(fMin, std::min(fMax, position));
}

// Changes the target and its table entry together, since the entry must always be filed under the
// current fTarget. The stored target name is left alone.
void BScrollBar::_SetTargetOnly(BView* target)
{
	if (target == fTarget)
		return;
	unregisterBar(fTarget, this);
	fTarget = target;
	registerBar(fTarget, this);
}

// Brings the bars of a view that has scrolled up to date. Each takes the coordinate of its own
// direction, clamped to its range; fValue is written directly, because SetValue() would scroll the
// target again.
void BScrollBar::_TargetScrolled(BView* target)
{
	// The bars are copied out so that sBarsLock is not held while views are called. The mutex is
	// not recursive, so a call that came back to the table would otherwise block.
	std::vector<BScrollBar*> bars;
	{
		std::lock_guard<std::mutex> guard(sBarsLock);
		auto range = sBars.equal_range(target);
		for (auto it = range.first; it != range.second; ++it)
			bars.push_back(it->second);
	}
	BPoint origin = target->Bounds().LeftTop();
	for (BScrollBar* bar : bars) {
		if (bar->fScrollingTarget)
			continue;
		float position = bar->fOrientation == B_VERTICAL ? origin.y : origin.x;
		position = std::max(bar->fMin, std::min(bar->fMax, position));
		if (position == bar->fValue)
			continue;
		bar->fValue = position;
		bar->Invalidate();
	}
}

// Returns the first bar registered for this view and direction, or NULL if it has none.
BScrollBar* BScrollBar::_BarOf(const BView* target, orientation direction)
{
	std::lock_guard<std::mutex> guard(sBarsLock);
	auto range = sBars.equal_range(target);
	for (auto it = range.first; it != range.second; ++it) {
		if (it->second->fOrientation == direction)
			return it->second;
	}
	return NULL;
}

// #pragma mark - Value

void BScrollBar::SetValue(float value)
{
	value = std::max(fMin, std::min(fMax, value));
	if (std::isnan(value) || value == fValue)
		return;
	fValue = value;
	Invalidate();
	ValueChanged(value);
}

float BScrollBar::Value() const
{
	return fValue;
}

// Scrolls the target along the bar's own axis and keeps the other coordinate as it is. A subclass
// that overrides this has to call it to keep the target moving.
void BScrollBar::ValueChanged(float newValue)
{
	if (fTarget == NULL || fScrollingTarget)
		return;
	BPoint origin = fTarget->Bounds().LeftTop();
	if (fOrientation == B_VERTICAL)
		origin.y = newValue;
	else
		origin.x = newValue;
	// While this is set, _TargetScrolled(), _SyncFromTarget() and a nested ValueChanged() leave
	// this bar alone.
	fScrollingTarget = true;
	fTarget->ScrollTo(origin);
	fScrollingTarget = false;
}

// The proportion is the share of the trough the knob fills, held to 0 through 1. Zero means
// unknown and gives a knob of fixed length.
void BScrollBar::SetProportion(float proportion)
{
	if (std::isnan(proportion))
		return;
	proportion = std::max(0.0f, std::min(1.0f, proportion));
	if (proportion == fProportion)
		return;
	fProportion = proportion;
	Invalidate();
}

float BScrollBar::Proportion() const
{
	return fProportion;
}

void BScrollBar::SetRange(float min, float max)
{
	if (std::isnan(min) || std::isnan(max))
		return;
	if (max < min)
		max = min;
	// Even with an unchanged range the target may have moved, so the value is still refreshed.
	if (min == fMin && max == fMax) {
		float before = fValue;
		_SyncFromTarget();
		if (fValue != before)
			Invalidate();
		return;
	}
	fMin = min;
	fMax = max;
	Invalidate();
	// Views that scroll themselves and then adjust the range bring the bar
	// up to date this way; a target scrolled out of the range comes back.
	float current = fValue;
	if (fTarget != NULL && !fScrollingTarget) {
		BPoint origin = fTarget->Bounds().LeftTop();
		current = fOrientation == B_VERTICAL ? origin.y : origin.x;
	}
	// The target is moved only if its position had to be clamped. With the target at 80,
	// SetRange(0, 50) sets the value to 50 and scrolls back to 50; with the target at 30 nothing
	// scrolls.
	fValue = std::max(fMin, std::min(fMax, current));
	if (fValue != current)
		ValueChanged(fValue);
}

void BScrollBar::GetRange(float* min, float* max) const
{
	if (min != NULL)
		*min = fMin;
	if (max != NULL)
		*max = fMax;
}

void BScrollBar::SetSteps(float smallStep, float largeStep)
{
	if (!std::isnan(smallStep) && smallStep >= 0)
		fSmallStep = smallStep;
	if (!std::isnan(largeStep) && largeStep >= 0)
		fLargeStep = largeStep;
}

void BScrollBar::GetSteps(float* smallStep, float* largeStep) const
{
	if (smallStep != NULL)
		*smallStep = fSmallStep;
	if (largeStep != NULL)
		*largeStep = fLargeStep;
}

// Also forgets a stored name, so that attaching to a window later does not look up an older
// target.
void BScrollBar::SetTarget(BView* target)
{
	free(fTargetName);
	fTargetName = NULL;
	_SetTargetOnly(target);
}

// Keeps its own copy of the name. Without a window the target stays NULL until AttachedToWindow()
// does the lookup.
void BScrollBar::SetTarget(const char* targetName)
{
	free(fTargetName);
	fTargetName = targetName != NULL ? strdup(targetName) : NULL;
	BView* target = NULL;
	if (targetName != NULL && Window() != NULL)
		target = Window()->FindView(targetName);
	_SetTargetOnly(target);
}

BView* BScrollBar::Target() const
{
	return fTarget;
}

orientation BScrollBar::Orientation() const
{
	return fOrientation;
}

void BScrollBar::GetPreferredSize(float* width, float* height)
{
	// Frame sizes count one pixel less than the thickness.
	BRect bounds = Bounds();
	if (width != NULL)
		*width = fOrientation == B_VERTICAL ? B_V_SCROLL_BAR_WIDTH - 1 : bounds.Width();
	if (height != NULL)
		*height = fOrientation == B_HORIZONTAL ? B_H_SCROLL_BAR_HEIGHT - 1 : bounds.Height();
}

// #pragma mark - Geometry

float BScrollBar::_Length() const
{
	BRect bounds = Bounds();
	return fOrientation == B_VERTICAL ? bounds.Height() + 1 : bounds.Width() + 1;
}

// Arrows are square, as long as the bar is thick, but never more than half its length. A bar 20
// long and 15 thick gets two arrows of 10 and no trough.
float BScrollBar::_ArrowSize() const
{
	BRect bounds = Bounds();
	float thickness = fOrientation == B_VERTICAL ? bounds.Width() + 1 : bounds.Height() + 1;
	return std::max(0.0f, std::min(thickness, floorf(_Length() / 2)));
}

// Finds the first and last pixel of the knob along the bar. For a length of 200, arrows of 15,
// proportion 0.25, range 0 to 100 and value 50, the trough is 170 and the knob 42; the free 128
// pixels are halved, so it covers 79 to 120.
void BScrollBar::_KnobSpan(float* start, float* end) const
{
	float arrow = _ArrowSize();
	float trough = _Length() - 2 * arrow;
	float knob = fProportion > 0 ? floorf(trough * fProportion) : kMinKnobLength * 1.5f;
	// The trough limit is applied last, so on a very short bar the knob gives up its minimum
	// length and may shrink to nothing.
	knob = std::min(trough, std::max(kMinKnobLength, knob));
	float range = fMax - fMin;
	float position = range > 0 ? (fValue - fMin) / range : 0;
	float origin = fOrientation == B_VERTICAL ? Bounds().top : Bounds().left;
	*start = origin + arrow + floorf((trough - knob) * position + 0.5f);
	*end = *start + knob - 1;
}

// Splits the bar without overlaps. In the example of _KnobSpan() the parts are 0 to 14, 15 to 78,
// 79 to 120, 121 to 184 and 185 to 199. A part without room ends before it starts, which makes an
// invalid rectangle.
BRect BScrollBar::_PartRect(Part part) const
{
	BRect bounds = Bounds();
	float arrow = _ArrowSize();
	float origin = fOrientation == B_VERTICAL ? bounds.top : bounds.left;
	float last = fOrientation == B_VERTICAL ? bounds.bottom : bounds.right;
	float start = origin, end = origin - 1;
	float knobStart, knobEnd;
	_KnobSpan(&knobStart, &knobEnd);
	switch (part) {
	case kArrowBack:
		start = origin;
		end = origin + arrow - 1;
		break;
	case kArrowForward:
		start = last - arrow + 1;
		end = last;
		break;
	case kTroughBack:
		start = origin + arrow;
		end = knobStart - 1;
		break;
	case kTroughForward:
		start = knobEnd + 1;
		end = last - arrow;
		break;
	case kKnob:
		start = knobStart;
		end = knobEnd;
		break;
	case kNoPart:
		break;
	}
	if (fOrientation == B_VERTICAL)
		return BRect(bounds.left, start, bounds.right, end);
	return BRect(start, bounds.top, end, bounds.bottom);
}

BScrollBar::Part BScrollBar::_PartAt(BPoint where) const
{
	if (!Bounds().Contains(where))
		return kNoPart;
	const Part parts[] = {kArrowBack, kArrowForward, kKnob, kTroughBack, kTroughForward};
	for (Part part : parts) {
		if (_PartRect(part).Contains(where))
			return part;
	}
	return kNoPart;
}

float BScrollBar::_Along(BPoint where) const
{
	return fOrientation == B_VERTICAL ? where.y : where.x;
}

// Overshooting is fine here, as SetValue() clamps to the range. The knob is no step and falls to
// the default case.
void BScrollBar::_Step(Part part)
{
	switch (part) {
	case kArrowBack:
		SetValue(fValue - fSmallStep);
		break;
	case kArrowForward:
		SetValue(fValue + fSmallStep);
		break;
	case kTroughBack:
		SetValue(fValue - fLargeStep);
		break;
	case kTroughForward:
		SetValue(fValue + fLargeStep);
		break;
	default:
		break;
	}
}

// #pragma mark - Events

void BScrollBar::FrameResized(float newWidth, float newHeight)
{
	BView::FrameResized(newWidth, newHeight);
	Invalidate();
}

// A bar with an empty range takes no part in clicks and leaves them to BView. Otherwise an arrow
// or trough steps once, while the knob starts a drag.
void BScrollBar::MouseDown(BPoint where)
{
	if (fMax <= fMin) {
		BView::MouseDown(where);
		return;
	}
	fPressedPart = _PartAt(where);
	if (fPressedPart == kNoPart)
		return;
	if (fPressedPart == kKnob) {
		float start, end;
		_KnobSpan(&start, &end);
		// Remembers where in the knob it was grabbed, so that it does not jump to the pointer on
		// the first move.
		fGrabOffset = _Along(where) - start;
	} else {
		_Step(fPressedPart);
	}
	// Pointer events must keep coming outside the narrow bar, or a drag would stop at its edge and
	// the release be missed.
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
	Invalidate();
}

// Inverts the calculation of _KnobSpan(). With the bar from its example grabbed 10 pixels into the
// knob, a pointer at 121 gives (121 - 10 - 15) / 128 = 0.75 and the value 75. Values are rounded
// to whole numbers.
void BScrollBar::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (fPressedPart != kKnob) {
		BView::MouseMoved(where, transit, dragMessage);
		return;
	}
	float arrow = _ArrowSize();
	float start, end;
	_KnobSpan(&start, &end);
	float knob = end - start + 1;
	float origin = (fOrientation == B_VERTICAL ? Bounds().top : Bounds().left) + arrow;
	float travel = _Length() - 2 * arrow - knob;
	// The knob fills the trough, so there is nowhere to drag it, and the division below would be
	// by zero.
	if (travel <= 0)
		return;
	float position = (_Along(where) - fGrabOffset - origin) / travel;
	position = std::max(0.0f, std::min(1.0f, position));
	SetValue(floorf(fMin + position * (fMax - fMin) + 0.5f));
}

void BScrollBar::MouseUp(BPoint where)
{
	if (fPressedPart == kNoPart) {
		BView::MouseUp(where);
		return;
	}
	fPressedPart = kNoPart;
	Invalidate();
}

// #pragma mark - Drawing

void BScrollBar::_DrawArrow(BRect rect, bool back, bool enabled)
{
	const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	const bool pressed = enabled && fPressedPart == (back ? kArrowBack : kArrowForward);
	SetHighColor(tint_color(panel, pressed ? B_DARKEN_2_TINT : B_LIGHTEN_1_TINT));
	FillRect(rect);
	SetHighColor(tint_color(panel, B_DARKEN_2_TINT));
	StrokeRect(rect);

	// Leaves a margin of about a quarter around the triangle: a 15 pixel button, of width 14, is
	// inset by 4. Buttons too small for that stay blank.
	BRect inner = rect.InsetByCopy(floorf(rect.Width() / 4) + 1, floorf(rect.Height() / 4) + 1);
	if (!inner.IsValid())
		return;
	BPoint a, b, c;
	float midX = floorf((inner.left + inner.right) / 2);
	float midY = floorf((inner.top + inner.bottom) / 2);
	if (fOrientation == B_VERTICAL) {
		float tip = back ? inner.top : inner.bottom;
		float base = back ? inner.bottom : inner.top;
		a = BPoint(midX, tip);
		b = BPoint(inner.left, base);
		c = BPoint(inner.right, base);
	} else {
		float tip = back ? inner.left : inner.right;
		float base = back ? inner.right : inner.left;
		a = BPoint(tip, midY);
		b = BPoint(base, inner.top);
		c = BPoint(base, inner.bottom);
	}
	SetHighColor(enabled ? tint_color(panel, B_DARKEN_MAX_TINT)
	                     : tint_color(panel, B_DISABLED_LABEL_TINT));
	FillTriangle(a, b, c);
}

void BScrollBar::Draw(BRect)
{
	const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	const bool enabled = fMax > fMin;
	BRect bounds = Bounds();
	// Catches up with a target that moved unnoticed, before the knob position is computed.
	_SyncFromTarget();

	SetHighColor(tint_color(panel, enabled ? B_DARKEN_1_TINT : B_LIGHTEN_1_TINT));
	FillRect(bounds);
	SetHighColor(tint_color(panel, B_DARKEN_2_TINT));
	StrokeRect(bounds);

	if (_ArrowSize() > 0) {
		_DrawArrow(_PartRect(kArrowBack), true, enabled);
		_DrawArrow(_PartRect(kArrowForward), false, enabled);
	}
	if (!enabled)
		return;

	BRect knob = _PartRect(kKnob);
	if (!knob.IsValid())
		return;
	rgb_color thumb = ui_color(B_SCROLL_BAR_THUMB_COLOR);
	if (fPressedPart == kKnob)
		thumb = tint_color(thumb, B_DARKEN_1_TINT);
	SetHighColor(thumb);
	FillRect(knob);
	SetHighColor(tint_color(panel, B_DARKEN_4_TINT));
	StrokeRect(knob);
	// A few grip lines across the middle.
	BPoint center((knob.left + knob.right) / 2, (knob.top + knob.bottom) / 2);
	SetHighColor(tint_color(panel, B_DARKEN_2_TINT));
	for (int32 i = -1; i <= 1; i++) {
		// The three grip lines lie 3 pixels apart around the middle and are dropped when the knob
		// is too short to hold them.
		float offset = floorf(center.x) + 3 * i;
		if (fOrientation == B_VERTICAL) {
			offset = floorf(center.y) + 3 * i;
			if (knob.Height() > 12)
				StrokeLine(BPoint(knob.left + 3, offset), BPoint(knob.right - 3, offset));
		} else if (knob.Width() > 12) {
			StrokeLine(BPoint(offset, knob.top + 3), BPoint(offset, knob.bottom - 3));
		}
	}
}
