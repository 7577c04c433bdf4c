#pragma once

#include <String.h>
#include <View.h>

// A bar that shows how far some work has come, with texts above it.
//
// The line above the bar shows, at the left, the label followed by the
// text, and at the right the trailing text followed by the trailing label.
// The labels say what is measured ("Copying:" ... "files") and stay; the
// texts say where it is ("notes.txt", "3 of 10") and change with Update().
// The bar is filled from the left in the bar colour, CurrentValue() out of
// MaxValue() of its width.
//
// B_UPDATE_STATUS_BAR (float "delta", strings "text" and "trailing_text",
// each optional) calls Update(); B_RESET_STATUS_BAR (strings "label" and
// "trailing_label") calls Reset(). So another thread can drive the bar with
// messages to it.
class BStatusBar : public BView
{
public:
	// A status bar at frame, with these labels (copied; NULL for none), the
	// value 0 of 100.
	BStatusBar(BRect frame, const char* name, const char* label = NULL,
	           const char* trailingLabel = NULL);
	// Rebuilds a status bar from an archive.
	BStatusBar(BMessage* archive);
	virtual ~BStatusBar();

	// A new status bar from an archive of class BStatusBar, or NULL.
	static BArchivable* Instantiate(BMessage* archive);
	// The labels, texts, values, bar colour and height.
	virtual status_t Archive(BMessage* archive, bool deep = true) const;

	// Adopts the parent's view colour, as the string view does.
	virtual void AttachedToWindow();
	// Answers B_UPDATE_STATUS_BAR and B_RESET_STATUS_BAR.
	virtual void MessageReceived(BMessage* message);
	virtual void Draw(BRect updateRect);
	virtual void FrameResized(float newWidth, float newHeight);

	// The colour of the filled part; B_STATUS_BAR_COLOR at first.
	virtual void SetBarColor(rgb_color color);
	rgb_color BarColor() const;
	// The bar's height, outline included (16 at first); the view's height
	// changes to fit the text line and the bar.
	virtual void SetBarHeight(float height);
	float BarHeight() const;

	// The text after the label (copied; NULL is the empty text).
	virtual void SetText(const char* text);
	const char* Text() const;
	// The text before the trailing label (copied; NULL is the empty text).
	virtual void SetTrailingText(const char* text);
	const char* TrailingText() const;
	// The labels given to the constructor or Reset(); "" for none.
	const char* Label() const;
	const char* TrailingLabel() const;

	// A maximum that is not positive is taken as 1; the value is kept
	// within it.
	virtual void SetMaxValue(float max);
	// 100 at first.
	float MaxValue() const;
	// How much of MaxValue() is done.
	float CurrentValue() const;

	// Adds delta to the value, kept between 0 and MaxValue(); texts that
	// are not NULL replace the text and the trailing text.
	virtual void Update(float delta, const char* text = NULL, const char* trailingText = NULL);
	// Sets the value (kept between 0 and MaxValue()) and, when not NULL,
	// the texts.
	virtual void SetTo(float value, const char* text = NULL, const char* trailingText = NULL);
	// Back to the start: value 0 of 100, no texts, these labels (NULL for
	// none).
	virtual void Reset(const char* label = NULL, const char* trailingLabel = NULL);

	// Wide enough for the labels and texts on one line; as high as that line
	// and the bar below it.
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

private:
	void _InitData(const char* label, const char* trailingLabel);
	float _TextLineHeight() const;
	// The bar's outline, in view coordinates.
	BRect _BarFrame() const;

	BString fLabel;
	BString fTrailingLabel;
	BString fText;
	BString fTrailingText;
	float fMax;
	float fCurrent;
	float fBarHeight;
	rgb_color fBarColor;
};
