#include "TextMetrics.h"

#include <View.h>

#include <cstring>

namespace BPrivate {

TextMetrics::TextMetrics() : fValid(false), fHasText(false), fWidth(0), fHeight() {}

void TextMetrics::Measure(const BView* view, const char* text, float* width, font_height* height)
{
	BFont font;
	view->GetFont(&font);
	bool same = fValid && font == fFont && (text != NULL) == fHasText &&
	            (text == NULL || strcmp(text, fText.c_str()) == 0);
	if (!same) {
		fFont = font;
		fHasText = text != NULL;
		fText.assign(text != NULL ? text : "");
		fWidth = text != NULL ? font.StringWidth(text) : 0;
		font.GetHeight(&fHeight);
		fValid = true;
	}
	if (width != NULL)
		*width = fWidth;
	if (height != NULL)
		*height = fHeight;
}

} // namespace BPrivate
