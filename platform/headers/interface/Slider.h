#pragma once

#include <Control.h>

enum hash_mark_location
{
	B_HASH_MARKS_NONE = 0,
	B_HASH_MARKS_TOP = 1,
	B_HASH_MARKS_LEFT = 1,
	B_HASH_MARKS_BOTTOM = 2,
	B_HASH_MARKS_RIGHT = 2,
	B_HASH_MARKS_BOTH = 3
};

enum thumb_style
{
	B_BLOCK_THUMB,
	B_TRIANGLE_THUMB
};

// A thumb the user slides along a bar to pick a whole number between two
// limits.
//
// From the top: the label (left) and UpdateText() (right) on one line, the
// hash marks above the bar, the bar with the thumb, the hash marks below
// it, and the limit labels (min left, max right). A vertical slider has its
// minimum at the bottom and its limit labels above (max) and below (min).
//
// A press on the bar moves the thumb there and drags it; each change of the
// value while dragging sends the modification message, and releasing the
// button invokes the slider's message. The arrow keys step by
// KeyIncrementValue(), Home and End go to the limits; each such change
// invokes. Invoked messages carry "be:value" like every control's.
class BSlider : public BControl
{
public:
	BSlider(BRect frame, const char* name, const char* label, BMessage* message, int32 minValue,
	        int32 maxValue, thumb_style thumbType = B_BLOCK_THUMB,
	        uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	        uint32 flags = B_NAVIGABLE | B_WILL_DRAW | B_FRAME_EVENTS);
	BSlider(BRect frame, const char* name, const char* label, BMessage* message, int32 minValue,
	        int32 maxValue, orientation posture, thumb_style thumbType = B_BLOCK_THUMB,
	        uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	        uint32 flags = B_NAVIGABLE | B_WILL_DRAW | B_FRAME_EVENTS);
	BSlider(BMessage* archive);
	virtual ~BSlider();

	static BArchivable* Instantiate(BMessage* archive);
	virtual status_t Archive(BMessage* archive, bool deep = true) const;

	virtual void AttachedToWindow();
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void FrameResized(float newWidth, float newHeight);

	virtual void SetLabel(const char* label);
	// Copied; NULL for none.
	virtual void SetLimitLabels(const char* minLabel, const char* maxLabel);
	const char* MinLimitLabel() const;
	const char* MaxLimitLabel() const;

	// Clamped to the limits.
	virtual void SetValue(int32 value);
	// The value whose thumb position is nearest to the point (view
	// coordinates), within the limits.
	virtual int32 ValueForPoint(BPoint point) const;
	// 0 at the minimum, 1 at the maximum.
	virtual void SetPosition(float position);
	float Position() const;
	// The value is clamped to new limits; a maximum below the minimum is
	// taken as the minimum.
	virtual void SetLimits(int32 minimum, int32 maximum);
	void GetLimits(int32* minimum, int32* maximum) const;

	// The parts, drawn in this order by Draw(); each may be overridden.
	virtual void DrawSlider();
	virtual void DrawBar();
	virtual void DrawHashMarks();
	virtual void DrawThumb();
	virtual void DrawFocusMark();
	virtual void DrawText();
	// Text shown at the right of the label line; NULL for none. The slider
	// does not free it. Called when drawing and laying out.
	virtual char* UpdateText() const;

	virtual BRect BarFrame() const;
	virtual BRect HashMarksFrame() const;
	virtual BRect ThumbFrame() const;

	// Keeps the width (the height of a vertical slider); the other size
	// fits the parts.
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

	virtual status_t Invoke(BMessage* message = NULL);

	// Sent (a copy, with "when", "source" and "be:value") on each change
	// while dragging. The slider owns it.
	virtual void SetModificationMessage(BMessage* message);
	BMessage* ModificationMessage() const;

	// Kept for source compatibility: drags follow the pointer's events.
	virtual void SetSnoozeAmount(int32 microseconds);
	int32 SnoozeAmount() const;

	virtual void SetKeyIncrementValue(int32 value);
	int32 KeyIncrementValue() const;

	// Marks evenly spaced from the minimum's thumb position to the
	// maximum's; fewer than two draw none.
	virtual void SetHashMarkCount(int32 count);
	int32 HashMarkCount() const;
	virtual void SetHashMarks(hash_mark_location where);
	hash_mark_location HashMarks() const;

	virtual void SetStyle(thumb_style style);
	thumb_style Style() const;
	virtual void SetBarColor(rgb_color color);
	rgb_color BarColor() const;
	// The part of the bar from the minimum to the thumb in its own colour.
	virtual void UseFillColor(bool useFill, const rgb_color* color = NULL);
	bool FillColor(rgb_color* color) const;

	orientation Orientation() const;
	virtual void SetOrientation(orientation posture);
	float BarThickness() const;
	// At least 1.
	virtual void SetBarThickness(float thickness);

	// Drawing is immediate: there is no offscreen view. NULL.
	BView* OffscreenView() const;

private:
	void _InitData(int32 minValue, int32 maxValue, orientation posture, thumb_style style);
	float _LineHeight() const;
	// The band, across the bar's direction, where the thumb moves.
	float _ThumbAreaTop() const;
	float _ThumbAreaExtent() const;
	// Where the thumb's centre is for a value, along the bar.
	float _PositionFor(int32 value) const;
	void _SetValueFromUser(int32 value, bool dragging);

	int32 fMin;
	int32 fMax;
	char* fMinLabel;
	char* fMaxLabel;
	BMessage* fModificationMessage;
	int32 fSnoozeAmount;
	int32 fKeyIncrement;
	int32 fHashCount;
	hash_mark_location fHashMarks;
	thumb_style fStyle;
	rgb_color fBarColor;
	rgb_color fFillColor;
	bool fUseFillColor;
	orientation fOrientation;
	float fBarThickness;
	// Where in the thumb the press caught it, along the bar.
	float fGrabOffset;
};
