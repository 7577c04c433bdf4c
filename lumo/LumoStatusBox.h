#pragma once

#include <Box.h>
#include <String.h>

// The line at the bottom of a LumoWindow that shows status and help texts.
// The window owns the text; this view only draws it.
class LumoStatusBox : public BBox
{
public:
	// ascent: the baseline offset of the text from the line's top, less 1.
	LumoStatusBox(BRect frame, float ascent);
	virtual ~LumoStatusBox();

	// Draws the line and its text.
	virtual void Draw(BRect updateRect);

	// The text drawn in the line. SetStatusText() does not redraw; the window
	// decides when the line needs it.
	const char* StatusText() const;
	// Sets the text without redrawing.
	void SetStatusText(const char* text);

private:
	BString fStatusText;
	float fBaselineOffset;
};
