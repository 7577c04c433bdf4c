#pragma once

#include <View.h>

class BTextView;

// Thickness in pixels of a vertical bar and of a horizontal one.
#define B_V_SCROLL_BAR_WIDTH 14.0f
#define B_H_SCROLL_BAR_HEIGHT 14.0f

// A bar that scrolls its target view along one axis. The value is the
// target's scroll position on that axis: setting it scrolls the target,
// and a target that scrolls by itself moves its bars along.
//
// The user clicks the arrows at the ends (a small step), the trough on
// either side of the knob (a large step) or drags the knob. A bar whose
// range is empty (max <= min) looks disabled and ignores the mouse.
class BScrollBar : public BView
{
public:
	// A scroll bar at frame that scrolls target between min and max, horizontal or vertical.
	BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
	           orientation direction);
	virtual ~BScrollBar();

	// Takes the window's colours and fits itself to the target.
	virtual void AttachedToWindow();
	virtual void Draw(BRect updateRect);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);

	// Called whenever the value changes; scrolls the target.
	virtual void ValueChanged(float newValue);

	// Clamped to the range.
	void SetValue(float value);
	// The current position.
	float Value() const;
	// The visible part of the whole, from 0 to 1; sizes the knob.
	void SetProportion(float proportion);
	// The visible part of the content, 0 to 1: the knob's share of the bar.
	float Proportion() const;
	// A max below min is taken as min; the value is clamped into the range.
	void SetRange(float min, float max);
	// The range of positions.
	void GetRange(float* min, float* max) const;
	// How far the arrows (small) and a click beside the knob (large) scroll.
	void SetSteps(float smallStep, float largeStep);
	// How far the arrows and a click beside the knob scroll.
	void GetSteps(float* smallStep, float* largeStep) const;

	// Makes target the view the bar scrolls.
	void SetTarget(BView* target);
	// Looked up by name in the window (now, or once the bar is attached).
	void SetTarget(const char* targetName);
	// The view the bar scrolls, or NULL.
	BView* Target() const;
	// B_HORIZONTAL or B_VERTICAL.
	orientation Orientation() const;

	virtual void GetPreferredSize(float* width, float* height);

private:
	friend class BTextView;
	friend class BView;

	enum Part
	{
		kNoPart,
		kArrowBack,
		kArrowForward,
		kTroughBack,
		kTroughForward,
		kKnob
	};

	// Called by views that scroll themselves, so their bars follow.
	static void _TargetScrolled(BView* target);
	// The bars whose target is `target`.
	static BScrollBar* _BarOf(const BView* target, orientation direction);

	void _SetTargetOnly(BView* target);
	// Takes the value from where the target is scrolled to now.
	void _SyncFromTarget();
	float _Length() const;
	float _ArrowSize() const;
	// Along the axis, in view coordinates.
	void _KnobSpan(float* start, float* end) const;
	BRect _PartRect(Part part) const;
	Part _PartAt(BPoint where) const;
	float _Along(BPoint where) const;
	void _Step(Part part);
	void _DrawArrow(BRect rect, bool back, bool enabled);

	BView* fTarget;
	char* fTargetName;
	orientation fOrientation;
	float fMin;
	float fMax;
	float fValue;
	float fProportion;
	float fSmallStep;
	float fLargeStep;
	Part fPressedPart;
	// Where in the knob it was grabbed, along the axis.
	float fGrabOffset;
	bool fScrollingTarget;
};
