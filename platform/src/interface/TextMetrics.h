#pragma once

// Internal to the platform layer: a label's width and its font's heights,
// kept for the preferred size of controls, which boxes ask again on every
// layout pass. Measuring walks the font's characters under the face's lock;
// comparing the text and the font is much cheaper.

#include <Font.h>

#include <string>

class BView;

namespace BPrivate {

class TextMetrics
{
public:
	// Whole pixels, rounded up.
	struct Measures
	{
		// The text's StringWidth() (0 for none).
		float width;
		// The font's ascent + descent + leading.
		float lineHeight;
		float ascent;
	};

	TextMetrics();

	// For text in the view's current font: measured again only when the
	// text or the font differs from the last time, however either changed
	// in between.
	const Measures& Measure(const BView* view, const char* text);

private:
	bool fValid;
	bool fHasText;
	std::string fText;
	// What was measured in, and the view's font when last asked.
	BFont fFont;
	BFont fCurrent;
	Measures fMeasures;
};

} // namespace BPrivate
