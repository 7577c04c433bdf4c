#pragma once

// Internal to the platform layer: font faces found through fontconfig and
// read with FreeType, with their glyph advances and anti-aliased glyph
// bitmaps cached. Safe to use from any thread.

#include <Font.h>

#include <string>

namespace BPrivate {

class FontFace;

// A glyph rendered at one size: coverage values, one byte per pixel, with
// the bitmap's top-left corner at (left, -top) from the pen on the baseline.
struct GlyphBitmap
{
	int32 width;
	int32 rows;
	int32 left;
	int32 top;
	const uint8* coverage;
};

class FontEngine
{
public:
	// Face ids of the three system fonts; they are resolved on first use.
	static const uint32 kPlainFaceId = 0;
	static const uint32 kBoldFaceId = 1;
	static const uint32 kFixedFaceId = 2;

	// Resolves the system fonts now; a missing one is a fatal error naming
	// the fontconfig query that failed.
	static void InitSystemFonts();

	// Finds an installed face; the family must match exactly (ignoring case).
	// A NULL style asks for the family's regular style.
	static status_t FindFace(const char* family, const char* style, uint32* faceId);
	// Finds the family's face closest to the B_BOLD_FACE and B_ITALIC_FACE
	// bits of face.
	static status_t FindFace(const char* family, uint16 face, uint32* faceId);
	// NULL for an id that was never handed out.
	static FontFace* Face(uint32 faceId);
	static FontFace* FaceOf(const BFont& font);
	static float SizeOf(const BFont& font) { return font.fSize; }

	// What be_plain_font, be_bold_font and be_fixed_font point at.
	static const BFont sPlainFont;
	static const BFont sBoldFont;
	static const BFont sFixedFont;
};

class FontFace
{
public:
	const std::string& Family() const;
	const std::string& Style() const;
	const std::string& Path() const;
	// B_REGULAR_FACE, or B_BOLD_FACE and/or B_ITALIC_FACE.
	uint16 FaceFlags() const;
	bool IsFixed() const;

	// Unhinted advance of a character in pixels at the given size.
	float Advance(uint32 codePoint, float size);
	// Sum of the advances of a UTF-8 string of length bytes (stopping at a
	// NUL). Malformed bytes count as U+FFFD.
	float StringWidth(const char* text, int32 length, float size);
	void GetHeight(float size, font_height* height);

	// The glyph for a character; the bitmap stays valid for the process's
	// life. Returns false if the glyph cannot be rendered (the advance
	// still applies).
	bool Glyph(uint32 codePoint, float size, GlyphBitmap* bitmap);
	// The same, with the character's Advance(), for one look-up.
	bool Glyph(uint32 codePoint, float size, GlyphBitmap* bitmap, float* advance);

	// Opaque outside FontEngine.cpp, which creates every face.
	struct Data;
	explicit FontFace(Data* data);
	Data* fData;
};

// Decodes one UTF-8 character starting at text[*index] (index < length) and
// advances *index past it; malformed sequences give U+FFFD and consume one
// byte.
uint32 DecodeUtf8(const char* text, int32 length, int32* index);

} // namespace BPrivate
