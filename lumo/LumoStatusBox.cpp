/*
 * Draws one stored line of text inside a plain-bordered box; a new text shows at the next Draw.
 */
#include "LumoStatusBox.h"

#include <Font.h>

LumoStatusBox::LumoStatusBox(BRect frame, float ascent)
    : BBox(frame, NULL, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM,
           B_WILL_DRAW | B_FULL_UPDATE_ON_RESIZE, B_PLAIN_BORDER),
      fStatusText(""), fBaselineOffset(ascent)
{
	SetFont(be_plain_font, B_FONT_ALL);
}

LumoStatusBox::~LumoStatusBox() {}

void LumoStatusBox::Draw(BRect updateRect)
{
	BBox::Draw(updateRect);
	// The pen sits on the baseline: an ascent of 12 puts it at y = 13.
	MovePenTo(10, fBaselineOffset + 1);
	DrawString(fStatusText.String());
}

const char* LumoStatusBox::StatusText() const
{
	return fStatusText.String();
}

void LumoStatusBox::SetStatusText(const char* text)
{
	fStatusText.SetTo(text != NULL ? text : "");
}
