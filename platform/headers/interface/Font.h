#pragma once

#include <InterfaceDefs.h>

class BString;

namespace BPrivate {
class FontEngine;
}

#define B_FONT_FAMILY_LENGTH 63
#define B_FONT_STYLE_LENGTH 63
typedef char font_family[B_FONT_FAMILY_LENGTH + 1];
typedef char font_style[B_FONT_STYLE_LENGTH + 1];

enum
{
	B_CHAR_SPACING = 0,
	B_STRING_SPACING = 1,
	B_BITMAP_SPACING = 2,
	B_FIXED_SPACING = 3
};

enum font_direction
{
	B_FONT_LEFT_TO_RIGHT = 0,
	B_FONT_RIGHT_TO_LEFT = 1
};

enum
{
	B_DISABLE_ANTIALIASING = 0x00000001,
	B_FORCE_ANTIALIASING = 0x00000002
};

enum
{
	B_TRUNCATE_END = 0,
	B_TRUNCATE_BEGINNING = 1,
	B_TRUNCATE_MIDDLE = 2,
	B_TRUNCATE_SMART = 3
};

// Text is UTF-8 whatever the encoding says; the value is kept for callers.
enum
{
	B_UNICODE_UTF8 = 0,
	B_ISO_8859_1 = 1
};

enum
{
	B_ITALIC_FACE = 0x0001,
	B_UNDERSCORE_FACE = 0x0002,
	B_NEGATIVE_FACE = 0x0004,
	B_OUTLINED_FACE = 0x0008,
	B_STRIKEOUT_FACE = 0x0010,
	B_BOLD_FACE = 0x0020,
	B_REGULAR_FACE = 0x0040,
	B_CONDENSED_FACE = 0x0080,
	B_LIGHT_FACE = 0x0100,
	B_HEAVY_FACE = 0x0200
};

enum font_which
{
	B_PLAIN_FONT = 1,
	B_BOLD_FONT = 2,
	B_FIXED_FONT = 3
};

// Which properties BView::SetFont() takes from a font.
enum
{
	B_FONT_FAMILY_AND_STYLE = 0x00000001,
	B_FONT_SIZE = 0x00000002,
	B_FONT_SHEAR = 0x00000004,
	B_FONT_ROTATION = 0x00000008,
	B_FONT_SPACING = 0x00000010,
	B_FONT_ENCODING = 0x00000020,
	B_FONT_FACE = 0x00000040,
	B_FONT_FLAGS = 0x00000080,
	B_FONT_ALL = 0x000000FF
};

// A font's vertical metrics in pixels: above and below the baseline, and the gap between lines.
struct font_height
{
	// Pixels above the baseline.
	float ascent;
	// Pixels below the baseline.
	float descent;
	// Pixels between one line's descent and the next line's ascent.
	float leading;
};

// Extra advance added to each character and to each space.
struct escapement_delta
{
	// Extra advance after each character that is not a space.
	float nonspace;
	// Extra advance after each space.
	float space;
};

// A typeface at a size with a face, spacing and flags; measures strings with the real font metrics.
class BFont
{
public:
	// A copy of be_plain_font.
	BFont();
	// A copy of font.
	BFont(const BFont& font);
	// A copy of font, or of be_plain_font for NULL.
	BFont(const BFont* font);
	// Makes this a copy of font.
	BFont& operator=(const BFont& font);

	// True when family, style, size and the other properties are equal.
	bool operator==(const BFont& font) const;
	// True when a property differs.
	bool operator!=(const BFont& font) const { return !(*this == font); }

	// A NULL family keeps the current one; a NULL style picks the family's
	// regular style. Fails with B_NAME_NOT_FOUND for a family or style that is
	// not installed, leaving the font as it was.
	status_t SetFamilyAndStyle(const font_family family, const font_style style);
	// Sets family and style from a code given by FamilyAndStyle().
	void SetFamilyAndStyle(uint32 code);
	// Sets the family (NULL keeps it) and the style closest to the face bits.
	status_t SetFamilyAndFace(const font_family family, uint16 face);
	// The family and style names.
	void GetFamilyAndStyle(font_family* family, font_style* style) const;
	// A code naming family and style, for SetFamilyAndStyle(uint32).
	uint32 FamilyAndStyle() const;

	// Sets the size in pixels.
	void SetSize(float size);
	// Sets the slant in degrees, kept between 45 and 135 (90 is upright).
	void SetShear(float shear);
	// Sets the rotation in degrees.
	void SetRotation(float rotation);
	// Sets the spacing mode (B_CHAR_SPACING, B_STRING_SPACING, ...).
	void SetSpacing(uint8 spacing);
	// Sets the encoding (kept; text is always UTF-8).
	void SetEncoding(uint8 encoding);
	// Picks the family's style that matches the bold and italic bits.
	void SetFace(uint16 face);
	// Sets the font flags.
	void SetFlags(uint32 flags);

	// The size in pixels.
	float Size() const { return fSize; }
	// The slant in degrees.
	float Shear() const { return fShear; }
	// The rotation in degrees.
	float Rotation() const { return fRotation; }
	// The spacing mode.
	uint8 Spacing() const { return fSpacing; }
	// The encoding.
	uint8 Encoding() const { return fEncoding; }
	// The face bits of the style (B_REGULAR_FACE, B_BOLD_FACE, B_ITALIC_FACE, ...).
	uint16 Face() const;
	// The font flags.
	uint32 Flags() const { return fFlags; }
	// Text always runs left to right.
	font_direction Direction() const { return B_FONT_LEFT_TO_RIGHT; }
	// True for a monospaced family.
	bool IsFixed() const;

	// The width of string in pixels, from the font's own advances.
	float StringWidth(const char* string) const;
	// The width of the first length bytes of string.
	float StringWidth(const char* string, int32 length) const;
	// The widths of several strings at once.
	void GetStringWidths(const char* stringArray[], const int32 lengthArray[], int32 numStrings,
	                     float widthArray[]) const;

	// Ascent, descent and leading at this size.
	void GetHeight(font_height* height) const;

	// Shortens a string that is wider than width by replacing characters
	// with an ellipsis, at the end, start or middle as mode says.
	void TruncateString(BString* inOut, uint32 mode, float width) const;
	// Truncates several strings at once, as TruncateString().
	void GetTruncatedStrings(const char* stringArray[], int32 numStrings, uint32 mode, float width,
	                         BString resultArray[]) const;
	// Each result buffer must hold the input's length plus three bytes.
	void GetTruncatedStrings(const char* stringArray[], int32 numStrings, uint32 mode, float width,
	                         char* resultArray[]) const;

	// Advances of the first numChars characters, in units of the font size.
	void GetEscapements(const char charArray[], int32 numChars, float escapementArray[]) const;
	// Advances of the first numChars characters with delta added, in units of the font size.
	void GetEscapements(const char charArray[], int32 numChars, escapement_delta* delta,
	                    float escapementArray[]) const;

	// Prints family, style and size to standard output, for debugging.
	void PrintToStream() const;

private:
	friend class BPrivate::FontEngine;

	constexpr BFont(uint32 faceId, uint16 face, uint8 spacing)
	    : fFaceId(faceId), fSize(12.0f), fShear(90.0f), fRotation(0.0f), fFlags(0), fFace(face),
	      fSpacing(spacing), fEncoding(B_UNICODE_UTF8)
	{
	}

	uint32 fFaceId;
	float fSize;
	float fShear;
	float fRotation;
	uint32 fFlags;
	uint16 fFace;
	uint8 fSpacing;
	uint8 fEncoding;
};

extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;
