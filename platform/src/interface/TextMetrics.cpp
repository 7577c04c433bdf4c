#include "TextMetrics.h"

#include <View.h>

#include <cmath>
#include <cstring>

namespace BPrivate {

TextMetrics::TextMetrics() : fValid(false), fMeasures{0, 0, 0} {}

const TextMetrics::Measures& TextMetrics::Measure(const BView* view, const char* text)
{
	view->GetFont(&fCurrent);
	// Equal bytes are equal fonts; the other way round a difference in a
	// zero's sign only costs measuring again.
	if (fValid && memcmp(&fCurrent, &fFont, sizeof(BFont)) == 0)
		return fMeasures;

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
