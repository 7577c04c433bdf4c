#pragma once

// Internal to the platform layer: the width of a control's text and its
// font's heights, kept for the preferred size, which boxes ask again on
// every layout pass. Measuring walks the font's characters under the face's
// lock; comparing the font is much cheaper.

#include <Font.h>
#include <View.h>

#include <cstring>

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

	// The owner of the text calls this whenever the text changes.
	void TextChanged() { fValid = false; }

	// For text in the view's current font: measured again only after
	// TextChanged() or when the font differs from the last time, however it
	// changed in between.
	const Measures& Measure(const BView* view, const char* text)
	{
		view->GetFont(&fCurrent);
		// Equal bytes are equal fonts; the other way round a difference in
		// a zero's sign only costs measuring again.
		if (fValid && memcmp(&fCurrent, &fFont, sizeof(BFont)) == 0)
			return fMeasures;
		return _Measure(text);
	}

private:
	const Measures& _Measure(const char* text);

	bool fValid;
	// What was measured in, and the view's font when last asked.
	BFont fFont;
	BFont fCurrent;
	Measures fMeasures;
};

} // namespace BPrivate
