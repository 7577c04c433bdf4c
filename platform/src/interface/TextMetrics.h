#pragma once

// Internal to the platform layer: a label's width and its font's height,
// kept for the preferred size of controls that boxes ask again on every
// layout pass. Measuring walks the font's characters under the face's lock;
// comparing the text and the font is much cheaper.

#include <Font.h>

#include <string>

class BView;

namespace BPrivate {

class TextMetrics
{
public:
	TextMetrics();

	// The width of text (0 for NULL) and the height of a line in the view's
	// current font, as StringWidth() and GetFontHeight() give them.
	// Measured again only when the text or the view's font differs from the
	// last time, however either changed in between.
	void Measure(const BView* view, const char* text, float* width, font_height* height);

private:
	bool fValid;
	bool fHasText;
	std::string fText;
	BFont fFont;
	float fWidth;
	font_height fHeight;
};

} // namespace BPrivate
