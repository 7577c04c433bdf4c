/*
 * Refills the stored text and font measures once Measure() finds them stale.
 */
#include "TextMetrics.h"

#include <cmath>
#include <cstring>

namespace BPrivate {

TextMetrics::TextMetrics() : fValid(false), fMeasures{0, 0, 0} {}

const TextMetrics::Measures& TextMetrics::_Measure(const char* text)
{
	// Measure() compares the view's next font against this copy, so it must be the font measured
	// below.
	fFont = fCurrent;
	font_height height;
	fFont.GetHeight(&height);
	fMeasures.width = ceilf(text != NULL ? fFont.StringWidth(text) : 0);
	fMeasures.lineHeight = ceilf(height.ascent + height.descent + height.leading);
	fMeasures.ascent = ceilf(height.ascent);
	fValid = true;
	return fMeasures;
}

} // namespace BPrivate
