#pragma once

#include <View.h>

namespace BPrivate {
class TextMetrics;
} // namespace BPrivate

// A line of text that the user cannot edit, drawn in the high colour.
class BStringView : public BView
{
public:
	// A view at frame that shows a line of text (copied).
	BStringView(BRect frame, const char* name, const char* text,
	            uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW);
	// Rebuilds a string view from an archive.
	BStringView(BMessage* archive);
	virtual ~BStringView();

	// A new string view from an archive of class BStringView, or NULL.
	static BArchivable* Instantiate(BMessage* archive);
	virtual status_t Archive(BMessage* archive, bool deep = true) const;

	// The text is copied; NULL means none, and Text() then returns NULL.
	void SetText(const char* text);
	// The text shown.
	const char* Text() const;

	// Aligns the text left, right or centred.
	void SetAlignment(alignment flag);
	// How the text is aligned.
	alignment Alignment() const;

	// Adopts the parent's view colour, as the Be API's string view does.
	virtual void AttachedToWindow();
	virtual void Draw(BRect updateRect);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
	virtual void MessageReceived(BMessage* message);

	// The text's width and the font's height, with a small margin.
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

private:
	char* fText;
	alignment fAlign;
	// The text as last measured, for GetPreferredSize().
	BPrivate::TextMetrics* fTextMetrics;
};
