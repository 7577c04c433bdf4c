/*
 * Implements BFont as a small value: a face id plus size, shear, rotation, spacing, encoding and
 * flags. Names, heights and glyph widths come from the FontFace that FontEngine finds for the
 * font. Family and style changes go through a lookup there, and leave the font as it was when the
 * lookup fails. String widths depend on face and size only; truncation builds on them by measuring
 * shortened candidates.
 */
#include <Font.h>

#include <String.h>

#include "render/FontEngine.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using BPrivate::FontEngine;
using BPrivate::FontFace;

// Constant-initialised, so the pointers below are usable before any
// constructor runs; the faces themselves are found on first use.
const BFont FontEngine::sPlainFont(FontEngine::kPlainFaceId, B_REGULAR_FACE, B_CHAR_SPACING);
const BFont FontEngine::sBoldFont(FontEngine::kBoldFaceId, B_BOLD_FACE, B_CHAR_SPACING);
const BFont FontEngine::sFixedFont(FontEngine::kFixedFaceId, B_REGULAR_FACE, B_FIXED_SPACING);

const BFont* be_plain_font = &FontEngine::sPlainFont;
const BFont* be_bold_font = &FontEngine::sBoldFont;
const BFont* be_fixed_font = &FontEngine::sFixedFont;

namespace {

const char kEllipsis[] = "\xE2\x80\xA6";
const float kMaxFontSize = 10000.0f;

// Copies at most capacity - 1 bytes, which leaves room for the terminator. The capacity must be at
// least 1.
void CopyName(char* target, const std::string& name, size_t capacity)
{
	size_t length = std::min(name.size(), capacity - 1);
	memcpy(target, name.data(), length);
	target[length] = '\0';
}

// Byte offsets of every character start, plus the end.
std::vector<int32> CharacterOffsets(const char* text, int32 length)
{
	// There is one entry more than there are characters. An "a" followed by a two-byte character
	// gives 0, 1, 3, and an empty text gives just 0.
	std::vector<int32> offsets;
	int32 i = 0;
	while (i < length) {
		offsets.push_back(i);
		BPrivate::DecodeUtf8(text, length, &i);
	}
	offsets.push_back(length);
	return offsets;
}

// The text with characters [keepFront, count - keepBack) replaced by the
// ellipsis.
std::string Shortened(const char* text, const std::vector<int32>& offsets, int32 keepFront,
                      int32 keepBack)
{
	// The last offset is the end of the text, hence the - 1. With "abcdef", keeping 2 in front and
	// 1 at the back gives "ab", the ellipsis and "f". The two counts together must not exceed the
	// number of characters.
	const int32 count = int32(offsets.size()) - 1;
	std::string result(text, offsets[keepFront]);
	result += kEllipsis;
	result.append(text + offsets[count - keepBack], offsets[count] - offsets[count - keepBack]);
	return result;
}

} // namespace

BFont::BFont() : BFont(*be_plain_font) {}

BFont::BFont(const BFont& font) = default;

BFont::BFont(const BFont* font) : BFont(font != NULL ? *font : *be_plain_font) {}

BFont& BFont::operator=(const BFont& font) = default;

// Sizes and angles are compared exactly, without a tolerance.
bool BFont::operator==(const BFont& font) const
{
	return fFaceId == font.fFaceId && fSize == font.fSize && fShear == font.fShear &&
	       fRotation == font.fRotation && fFlags == font.fFlags && fFace == font.fFace &&
	       fSpacing == font.fSpacing && fEncoding == font.fEncoding;
}

// A NULL family keeps the current one. Nothing is changed until the lookup has succeeded, so after
// an error the font is still usable as before.
status_t BFont::SetFamilyAndStyle(const font_family family, const font_style style)
{
	std::string familyName =
	    family != NULL ? std::string(family) : FontEngine::FaceOf(*this)->Family();
	uint32 faceId;
	status_t status = FontEngine::FindFace(familyName.c_str(), style, &faceId);
	if (status != B_OK)
		return status;
	fFaceId = faceId;
	// Takes the flags of the face that was found, while SetFamilyAndFace() records the ones that
	// were asked for.
	fFace = FontEngine::Face(faceId)->FaceFlags();
	return B_OK;
}

// An unknown code leaves the font unchanged, and the caller is not told.
void BFont::SetFamilyAndStyle(uint32 code)
{
	FontFace* face = FontEngine::Face(code);
	if (face == NULL)
		return;
	fFaceId = code;
	fFace = face->FaceFlags();
}

status_t BFont::SetFamilyAndFace(const font_family family, uint16 face)
{
	std::string familyName =
	    family != NULL ? std::string(family) : FontEngine::FaceOf(*this)->Family();
	uint32 faceId;
	status_t status = FontEngine::FindFace(familyName.c_str(), face, &faceId);
	if (status != B_OK)
		return status;
	fFaceId = faceId;
	// Keeps the requested bits even if the face found has others, so Face() returns what was asked
	// for and SetFace() with the same value returns early.
	fFace = face;
	return B_OK;
}

void BFont::GetFamilyAndStyle(font_family* family, font_style* style) const
{
	FontFace* face = FontEngine::FaceOf(*this);
	if (family != NULL)
		CopyName(*family, face->Family(), sizeof(font_family));
	if (style != NULL)
		CopyName(*style, face->Style(), sizeof(font_style));
}

uint32 BFont::FamilyAndStyle() const
{
	return fFaceId;
}

void BFont::SetSize(float size)
{
	// NaN has to be caught here, because it would pass through the min and max below unchanged.
	// Other sizes are clamped: -3 becomes 0 and 20000 becomes 10000.
	if (std::isnan(size))
		return;
	fSize = std::min(std::max(size, 0.0f), kMaxFontSize);
}

// The angle is clamped to 45 to 135 degrees, where 90 is upright. NaN is ignored and keeps the old
// shear.
void BFont::SetShear(float shear)
{
	if (!std::isnan(shear))
		fShear = std::min(std::max(shear, 45.0f), 135.0f);
}

void BFont::SetRotation(float rotation)
{
	if (!std::isnan(rotation))
		fRotation = rotation;
}

void BFont::SetSpacing(uint8 spacing)
{
	fSpacing = spacing;
}

void BFont::SetEncoding(uint8 encoding)
{
	fEncoding = encoding;
}

// Stays within the current family. If that has no suitable face, the font remains as it was.
void BFont::SetFace(uint16 face)
{
	if (face == fFace)
		return;
	SetFamilyAndFace(NULL, face);
}

void BFont::SetFlags(uint32 flags)
{
	fFlags = flags;
}

uint16 BFont::Face() const
{
	return fFace;
}

bool BFont::IsFixed() const
{
	return FontEngine::FaceOf(*this)->IsFixed();
}

float BFont::StringWidth(const char* string) const
{
	if (string == NULL)
		return 0;
	// Lengths are int32 throughout, so a longer string is measured only up to INT32_MAX bytes.
	return StringWidth(string, int32(std::min(strlen(string), size_t(INT32_MAX))));
}

float BFont::StringWidth(const char* string, int32 length) const
{
	if (string == NULL || length <= 0)
		return 0;
	return FontEngine::FaceOf(*this)->StringWidth(string, length, fSize);
}

void BFont::GetStringWidths(const char* stringArray[], const int32 lengthArray[], int32 numStrings,
                            float widthArray[]) const
{
	if (stringArray == NULL || lengthArray == NULL || widthArray == NULL)
		return;
	for (int32 i = 0; i < numStrings; i++)
		widthArray[i] = StringWidth(stringArray[i], lengthArray[i]);
}

void BFont::GetHeight(font_height* height) const
{
	if (height != NULL)
		FontEngine::FaceOf(*this)->GetHeight(fSize, height);
}

// A text that already fits is left alone. If not even the ellipsis fits, the result is an empty
// string.
void BFont::TruncateString(BString* inOut, uint32 mode, float width) const
{
	if (inOut == NULL)
		return;
	const char* text = inOut->String();
	const int32 length = inOut->Length();
	if (StringWidth(text, length) <= width)
		return;

	// Keep the most characters for which the shortened text still fits;
	// widths grow with every character kept, so a binary search finds it.
	const std::vector<int32> offsets = CharacterOffsets(text, length);
	const int32 count = int32(offsets.size()) - 1;
	// Splits the kept characters between both ends. In the middle mode, keeping 5 puts 3 in front
	// and 2 at the back; the smart mode does the same, and unknown modes cut the end.
	auto shortened = [&](int32 keep) {
		int32 front, back;
		switch (mode) {
		case B_TRUNCATE_BEGINNING:
			front = 0;
			back = keep;
			break;
		case B_TRUNCATE_MIDDLE:
		case B_TRUNCATE_SMART:
			front = (keep + 1) / 2;
			back = keep / 2;
			break;
		default:
			front = keep;
			back = 0;
			break;
		}
		return Shortened(text, offsets, front, back);
	};
	auto fits = [&](const std::string& candidate) {
		return StringWidth(candidate.c_str(), int32(candidate.size())) <= width;
	};

	std::string best;
	if (fits(kEllipsis)) {
		// At least one character must go, so the search ends at count - 1. Keeping 0 needs no
		// test, since the ellipsis alone is known to fit.
		int32 low = 0, high = count - 1;
		while (low < high) {
			// Rounds up so that the range always shrinks. With low 3 and high 4, rounding down
			// would try 3 again and again whenever it fits.
			int32 middle = low + (high - low + 1) / 2;
			if (fits(shortened(middle)))
				low = middle;
			else
				high = middle - 1;
		}
		best = shortened(low);
	}
	// The result is built in a string of its own, because text points into the buffer that is
	// replaced here.
	inOut->SetTo(best.c_str());
}

void BFont::GetTruncatedStrings(const char* stringArray[], int32 numStrings, uint32 mode,
                                float width, BString resultArray[]) const
{
	if (stringArray == NULL || resultArray == NULL)
		return;
	for (int32 i = 0; i < numStrings; i++) {
		resultArray[i].SetTo(stringArray[i]);
		TruncateString(&resultArray[i], mode, width);
	}
}

// The caller provides the buffers. An input of 10 bytes can grow to 9 + 3 bytes, so with the
// terminator its buffer needs 13.
void BFont::GetTruncatedStrings(const char* stringArray[], int32 numStrings, uint32 mode,
                                float width, char* resultArray[]) const
{
	if (stringArray == NULL || resultArray == NULL)
		return;
	for (int32 i = 0; i < numStrings; i++) {
		BString result(stringArray[i]);
		TruncateString(&result, mode, width);
		// Dropping at least one character for the three-byte ellipsis keeps
		// the result within the input's length plus three.
		memcpy(resultArray[i], result.String(), size_t(result.Length()) + 1);
	}
}

void BFont::GetEscapements(const char charArray[], int32 numChars, float escapementArray[]) const
{
	GetEscapements(charArray, numChars, NULL, escapementArray);
}

// The count is in characters, not bytes. Results are for a font of size 1, to be multiplied by the
// size, and entries past the end of the text are set to 0.
void BFont::GetEscapements(const char charArray[], int32 numChars, escapement_delta* delta,
                           float escapementArray[]) const
{
	if (charArray == NULL || escapementArray == NULL || numChars <= 0)
		return;
	FontFace* face = FontEngine::FaceOf(*this);
	const int32 length = int32(std::min(strlen(charArray), size_t(INT32_MAX)));
	int32 offset = 0;
	for (int32 i = 0; i < numChars; i++) {
		if (offset >= length) {
			escapementArray[i] = 0;
			continue;
		}
		uint32 codePoint = BPrivate::DecodeUtf8(charArray, length, &offset);
		float escapement = face->Advance(codePoint, 1.0f);
		// The delta is given for the actual size, so it is scaled down to match: at size 12 a
		// delta of 3 adds 0.25. Size 0 is left out to avoid a division by zero.
		if (delta != NULL && fSize > 0)
			escapement += (codePoint == ' ' ? delta->space : delta->nonspace) / fSize;
		escapementArray[i] = escapement;
	}
}

void BFont::PrintToStream() const
{
	FontFace* face = FontEngine::FaceOf(*this);
	printf("BFont(\"%s\" \"%s\", size %.1f, shear %.1f, rotation %.1f, face 0x%x, flags 0x%x, "
	       "spacing %d)\n",
	       face->Family().c_str(), face->Style().c_str(), fSize, fShear, fRotation, unsigned(fFace),
	       unsigned(fFlags), int(fSpacing));
}
