/*
 * Checks BFont's measuring, selection and truncation against values worked out independently of
 * it. FontFile asks fontconfig for the path of Liberation Sans, TrueTypeMetrics reads advances and
 * heights from that file, and ModelWidth adds the advances up for comparison with StringWidth.
 * Glyph fallback is checked by drawing into an offscreen bitmap and comparing pixels. The tests
 * share the process-wide system fonts and change only copies of them, while the case without fonts
 * runs in a child process.
 */
#include <Font.h>

#include <Bitmap.h>
#include <String.h>
#include <View.h>

#include "WindowTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// U+2026 in UTF-8: one character but three bytes, so code that steps over it uses strlen.
const char kEllipsis[] = "\xE2\x80\xA6";

// Draws text black on white into a small bitmap and hands back its bytes.
class FontGlyphFallbackTest : public WindowTestFixture
{
protected:
	std::vector<uint8> Draw(const BFont& font, const char* text)
	{
		// BRect edges are inclusive, so this is 32 by 20 pixels. The last argument lets the bitmap
		// take child views, which drawing into it requires.
		BBitmap bitmap(BRect(0, 0, 31, 19), B_RGB32, true);
		BView* view = new BView(bitmap.Bounds(), "text", B_FOLLOW_NONE, 0);
		bitmap.AddChild(view);
		bitmap.Lock();
		// The white fill gives each drawing the same background, so two results differ only where
		// the text does.
		view->SetHighColor(255, 255, 255);
		view->FillRect(bitmap.Bounds());
		view->SetHighColor(0, 0, 0);
		view->SetFont(&font);
		view->DrawString(text, BPoint(4, 15));
		// Drawing may still be queued; Sync waits until it has reached the bitmap's memory, which
		// is read next.
		view->Sync();
		bitmap.Unlock();
		const uint8* bits = static_cast<const uint8*>(bitmap.Bits());
		return std::vector<uint8>(bits, bits + bitmap.BitsLength());
	}
};

// The font's own numbers, read straight from its TrueType tables: advances
// from 'hmtx' through the 'cmap' format 4 subtable, vertical metrics from
// 'hhea', the em size from 'head'.
class TrueTypeMetrics
{
public:
	// Must return true before the metrics are used: Advance looks up 'hmtx' with at(), which
	// throws when the table is absent, and divides by fUnitsPerEm. A file that can't be opened
	// leaves fData empty and fails the size check.
	bool Load(const std::string& path)
	{
		std::ifstream file(path, std::ios::binary);
		fData.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
		if (fData.size() < 12)
			return false;
		const uint32 tables = U16(4);
		for (uint32 i = 0; i < tables; i++) {
			// The table directory follows a 12-byte header in 16-byte records: tag first, file
			// offset 8 bytes in. The first record is at 12, so its table's offset is read at 20.
			const size_t entry = 12 + 16 * i;
			fTables[std::string(reinterpret_cast<const char*>(&fData[entry]), 4)] = U32(entry + 8);
		}
		if (!fTables.count("head") || !fTables.count("hhea") || !fTables.count("hmtx") ||
		    !fTables.count("cmap"))
			return false;
		fUnitsPerEm = U16(fTables["head"] + 18);
		const size_t hhea = fTables["hhea"];
		fAscender = S16(hhea + 4);
		fDescender = S16(hhea + 6);
		fLineGap = S16(hhea + 8);
		fMetricCount = U16(hhea + 34);
		// FindCmap also sets fCmap4, which GlyphIndex depends on.
		return fUnitsPerEm > 0 && FindCmap();
	}

	float Advance(uint32 codePoint, float size) const
	{
		uint32 glyph = GlyphIndex(codePoint);
		// 'hmtx' holds fMetricCount full records of 4 bytes, advance first. Glyphs beyond them
		// share the last advance, hence the cap. An advance of 1139 in an em of 2048 gives 1139 *
		// 12 / 2048, about 6.67 pixels at size 12.
		uint32 index = std::min(glyph, fMetricCount - 1);
		return U16(fTables.at("hmtx") + 4 * index) * size / fUnitsPerEm;
	}

	float Ascent(float size) const { return fAscender * size / fUnitsPerEm; }
	// 'hhea' stores the descender as a negative number below the baseline, whereas font_height has
	// it positive.
	float Descent(float size) const { return -fDescender * size / fUnitsPerEm; }

private:
	// Reading past the end yields 0 instead of overrunning the buffer. The cast to uint8 keeps
	// bytes from 0x80 up from being sign-extended where char is signed.
	uint32 U8(size_t at) const { return at < fData.size() ? uint8(fData[at]) : 0; }
	// TrueType numbers are big-endian: the bytes 08 00 read as 2048.
	uint32 U16(size_t at) const { return (U8(at) << 8) | U8(at + 1); }
	// Going through int16 restores the sign: 0xFF38 becomes -200.
	int32 S16(size_t at) const { return int16(U16(at)); }
	uint32 U32(size_t at) const { return (U16(at) << 16) | U16(at + 2); }

	// Takes the first format 4 subtable meant for Unicode: platform 0, or platform 3 with encoding
	// 1. Subtable offsets count from the start of 'cmap', not of the file.
	bool FindCmap()
	{
		const size_t cmap = fTables["cmap"];
		for (uint32 i = 0; i < U16(cmap + 2); i++) {
			const size_t record = cmap + 4 + 8 * i;
			const uint32 platform = U16(record), encoding = U16(record + 2);
			const size_t subtable = cmap + U32(record + 4);
			if (U16(subtable) == 4 && (platform == 0 || (platform == 3 && encoding == 1))) {
				fCmap4 = subtable;
				return true;
			}
		}
		return false;
	}

	// Format 4 keeps four parallel arrays, one entry per segment, sorted by end code. The first
	// segment whose end is not below the code point is thus the only candidate; if it starts
	// later, the character falls in a gap and gets glyph 0. The codes are 16 bits wide, so a code
	// point above 0xffff passes every segment and also gets 0.
	uint32 GlyphIndex(uint32 codePoint) const
	{
		// The header stores twice the segment count.
		const uint32 segments = U16(fCmap4 + 6) / 2;
		// The extra 2 skips a padding word between the end codes and the start codes.
		const size_t ends = fCmap4 + 14, starts = ends + 2 * segments + 2;
		const size_t deltas = starts + 2 * segments, offsets = deltas + 2 * segments;
		for (uint32 s = 0; s < segments; s++) {
			if (codePoint > U16(ends + 2 * s))
				continue;
			const uint32 start = U16(starts + 2 * s);
			if (codePoint < start)
				return 0;
			const uint32 delta = U16(deltas + 2 * s);
			const uint32 offset = U16(offsets + 2 * s);
			// Without an offset the glyph is code plus delta, modulo 65536. For 'A' (0x41) and a
			// delta of 0xFFE3 the sum 0x10024 wraps to glyph 0x24.
			if (offset == 0)
				return (codePoint + delta) & 0xffff;
			// The offset is in bytes and counts from the position of its own entry in the offsets
			// array, so that position is part of the address.
			const uint32 glyph = U16(offsets + 2 * s + offset + 2 * (codePoint - start));
			// A stored 0 means no glyph, so the delta must not be added to it.
			return glyph == 0 ? 0 : (glyph + delta) & 0xffff;
		}
		return 0;
	}

	std::vector<char> fData;
	// Maps a table's tag to its byte offset in fData.
	std::map<std::string, size_t> fTables;
	uint32 fUnitsPerEm = 0;
	int32 fAscender = 0, fDescender = 0, fLineGap = 0;
	uint32 fMetricCount = 1;
	size_t fCmap4 = 0;
};

// The query is placed between single quotes in a shell command, so it must not contain one. The
// format prints the bare path without a newline, so the output can be opened as it is. If the pipe
// can't be opened the result is empty, which makes Load fail.
std::string FontFile(const char* query)
{
	std::string command = std::string("fc-match -f '%{file}' '") + query + "'";
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == NULL)
		return std::string();
	char buffer[4096] = {};
	size_t length = fread(buffer, 1, sizeof(buffer) - 1, pipe);
	pclose(pipe);
	return std::string(buffer, length);
}

const TrueTypeMetrics& PlainMetrics()
{
	static TrueTypeMetrics metrics;
	// Both statics are initialised once per process, so the file is read a single time. The
	// expectation below runs on each call, so a failed load is reported in each test that asks for
	// the metrics.
	static bool loaded = metrics.Load(FontFile("Liberation Sans:style=Regular"));
	EXPECT_TRUE(loaded) << "could not read Liberation Sans's tables";
	return metrics;
}

// Adds bare advances with no kerning and no rounding to whole pixels, which is the behaviour the
// tests expect from StringWidth.
float ModelWidth(const TrueTypeMetrics& metrics, const std::vector<uint32>& codePoints, float size)
{
	float width = 0;
	for (uint32 c : codePoints)
		width += metrics.Advance(c, size);
	return width;
}

void ExpectFamilyAndStyle(const BFont& font, const char* family, const char* style)
{
	font_family actualFamily;
	font_style actualStyle;
	font.GetFamilyAndStyle(&actualFamily, &actualStyle);
	EXPECT_STREQ(actualFamily, family);
	EXPECT_STREQ(actualStyle, style);
}

TEST(FontTest, SystemFontsAreLiberationAtTwelvePixels)
{
	ExpectFamilyAndStyle(*be_plain_font, "Liberation Sans", "Regular");
	ExpectFamilyAndStyle(*be_bold_font, "Liberation Sans", "Bold");
	ExpectFamilyAndStyle(*be_fixed_font, "Liberation Mono", "Regular");
	EXPECT_EQ(be_plain_font->Size(), 12.0f);
	EXPECT_EQ(be_bold_font->Size(), 12.0f);
	EXPECT_EQ(be_fixed_font->Size(), 12.0f);
	EXPECT_TRUE(be_fixed_font->IsFixed());
	EXPECT_FALSE(be_plain_font->IsFixed());
	EXPECT_EQ(be_bold_font->Face() & B_BOLD_FACE, B_BOLD_FACE);

	// A default-constructed BFont starts out equal to the plain system font; later tests rely on
	// this when they only set a size.
	BFont font;
	EXPECT_EQ(font, *be_plain_font);
	EXPECT_NE(font, *be_bold_font);
}

// Classic layouts were measured with Helvetica and Courier: the system
// fonts have their advances (the faces' published widths, in thousandths of
// an em).
TEST(FontTest, SystemFontsMeasureAsTheClassicFaces)
{
	const struct
	{
		const char* name;
		const BFont* font;
		const char* text;
		// The width of the whole text, not of one character.
		int thousandths;
	} cases[] = {
	    {"plain as Helvetica", be_plain_font, "Hello World!", 5445},
	    {"bold as Helvetica Bold", be_bold_font, "Hello World!", 5889},
	    {"fixed as Courier", be_fixed_font, "Hello World!", 12 * 600},
	    {"plain digits", be_plain_font, "0123456789", 10 * 556},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		// For the first row 5445 * 12 / 1000 gives 65.34 pixels. The tolerance leaves room for the
		// published widths being rounded to whole thousandths.
		EXPECT_NEAR(c.font->StringWidth(c.text), c.thousandths * 12 / 1000.0f, 0.05f);
	}
}

// A character the system face lacks is measured and drawn by the wider
// fallback face instead of as an empty box.
TEST_F(FontGlyphFallbackTest, MissingCharactersComeFromTheFallbackFace)
{
	// U+2713, a check mark.
	const char* check = "\xE2\x9C\x93";
	BFont fallback;
	ASSERT_EQ(fallback.SetFamilyAndStyle("DejaVu Sans", "Book"), B_OK);
	EXPECT_NEAR(be_plain_font->StringWidth(check), fallback.StringWidth(check), 1e-3);
	// The bytes EF BF BF are U+FFFF, a noncharacter, so it shows what a missing glyph looks like.
	// Differing from it proves that a real glyph was found.
	EXPECT_NE(be_plain_font->StringWidth(check), be_plain_font->StringWidth("\xEF\xBF\xBF"))
	    << "not measured as a character nobody has";

	const std::vector<uint8> drawn = Draw(*be_plain_font, check);
	EXPECT_EQ(drawn, Draw(fallback, check));
	EXPECT_NE(drawn, Draw(*be_plain_font, "\xEF\xBF\xBF")) << "not the missing-glyph box";
}

TEST(FontTest, StringWidthIsTheSumOfTheFontsAdvances)
{
	const TrueTypeMetrics& metrics = PlainMetrics();
	const struct
	{
		const char* name;
		const char* text;
		// Written out by hand, so the UTF-8 decoding is checked as well: "caf\xC3\xA9" is five
		// bytes but four code points. The "AV" row matches only if the pair is not kerned.
		std::vector<uint32> codePoints;
	} cases[] = {
	    {"word", "Hello", {'H', 'e', 'l', 'l', 'o'}},
	    {"with spaces", "a b  c", {'a', ' ', 'b', ' ', ' ', 'c'}},
	    {"kerning pair", "AV", {'A', 'V'}},
	    {"accented (two-byte UTF-8)", "caf\xC3\xA9", {'c', 'a', 'f', 0xe9}},
	    {"ellipsis (three-byte UTF-8)", "x\xE2\x80\xA6", {'x', 0x2026}},
	    {"digits", "0123456789", {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_NEAR(be_plain_font->StringWidth(c.text), ModelWidth(metrics, c.codePoints, 12),
		            1e-3);
		// A second size shows that widths scale with the font and are not fixed to the 12-pixel
		// ones.
		BFont big;
		big.SetSize(30);
		EXPECT_NEAR(big.StringWidth(c.text), ModelWidth(metrics, c.codePoints, 30), 1e-3);
	}
	EXPECT_GT(be_plain_font->StringWidth("W"), be_plain_font->StringWidth("i"));
}

TEST(FontTest, StringWidthEdgeCases)
{
	// Empty and null text, and zero or negative lengths, all measure as exactly 0.
	EXPECT_EQ(be_plain_font->StringWidth(""), 0.0f);
	EXPECT_EQ(be_plain_font->StringWidth(NULL), 0.0f);
	EXPECT_EQ(be_plain_font->StringWidth(NULL, 5), 0.0f);
	EXPECT_EQ(be_plain_font->StringWidth("abc", 0), 0.0f);
	EXPECT_EQ(be_plain_font->StringWidth("abc", -1), 0.0f);

	// No kerning: widths add up exactly.
	const float a = be_plain_font->StringWidth("a"), b = be_plain_font->StringWidth("b");
	EXPECT_EQ(be_plain_font->StringWidth("ab"), a + b);
	// The length limits the measurement to the first two bytes, "ab".
	EXPECT_EQ(be_plain_font->StringWidth("abcdef", 2), a + b);
	// A length that cuts a character in two does not read past it.
	EXPECT_NEAR(be_plain_font->StringWidth("\xC3\xA9", 1),
	            be_plain_font->StringWidth("\xEF\xBF\xBD"), 1e-4)
	    << "a cut sequence measures as one replacement character";

	const char* strings[] = {"a", "ab", "abc"};
	const int32 lengths[] = {1, 2, 3};
	float widths[3] = {};
	be_plain_font->GetStringWidths(strings, lengths, 3, widths);
	EXPECT_EQ(widths[0], a);
	EXPECT_EQ(widths[1], a + b);
	EXPECT_EQ(widths[2], be_plain_font->StringWidth("abc"));

	float escapements[2] = {};
	be_plain_font->GetEscapements("ab", 2, escapements);
	// Escapements are fractions of the font size, so multiplying by 12 turns them into pixels.
	EXPECT_NEAR(escapements[0] * 12, a, 1e-4);
	EXPECT_NEAR(escapements[1] * 12, b, 1e-4);
}

TEST(FontTest, HeightFollowsTheFontsMetrics)
{
	const TrueTypeMetrics& metrics = PlainMetrics();
	for (float size : {12.0f, 20.0f}) {
		BFont font;
		font.SetSize(size);
		font_height height;
		font.GetHeight(&height);
		SCOPED_TRACE(size);
		EXPECT_NEAR(height.ascent, metrics.Ascent(size), 0.01f);
		EXPECT_NEAR(height.descent, metrics.Descent(size), 0.01f);
		// Leading is only checked for its sign, while ascent and descent are held to the file's
		// values.
		EXPECT_GE(height.leading, 0.0f);
		// A plausibility check that doesn't depend on the parser: at size 12 the sum must lie
		// between 10.8 and 19.2 pixels.
		EXPECT_GT(height.ascent + height.descent, size * 0.9f);
		EXPECT_LT(height.ascent + height.descent, size * 1.6f);
	}
}

TEST(FontTest, FamilyStyleAndFaceSelection)
{
	BFont font;
	ASSERT_EQ(font.SetFamilyAndStyle("Liberation Sans", "Bold"), B_OK);
	EXPECT_EQ(font, *be_bold_font) << "the same face as the system bold font";
	EXPECT_EQ(font.FamilyAndStyle(), be_bold_font->FamilyAndStyle());

	EXPECT_EQ(font.SetFamilyAndStyle("No Such Family Anywhere", "Book"), B_NAME_NOT_FOUND);
	EXPECT_EQ(font.SetFamilyAndStyle("Liberation Sans", "No Such Style"), B_NAME_NOT_FOUND);
	// Both failed selections above must leave the font as it was, including the call where the
	// family exists and only the style doesn't.
	ExpectFamilyAndStyle(font, "Liberation Sans", "Bold");

	font.SetFace(B_REGULAR_FACE);
	ExpectFamilyAndStyle(font, "Liberation Sans", "Regular");
	font.SetFace(B_BOLD_FACE);
	ExpectFamilyAndStyle(font, "Liberation Sans", "Bold");
	EXPECT_EQ(font.Face(), B_BOLD_FACE);
	EXPECT_NE(font.StringWidth("Hello"), be_plain_font->StringWidth("Hello"));

	// A null style leaves the choice to the font code, which is expected to pick the regular one.
	ASSERT_EQ(font.SetFamilyAndStyle("Liberation Mono", NULL), B_OK);
	ExpectFamilyAndStyle(font, "Liberation Mono", "Regular");
	// Narrow and wide letters measure alike only in a fixed-width face.
	EXPECT_EQ(font.StringWidth("iiii"), font.StringWidth("WWWW"));

	// The single code from FamilyAndStyle is enough to select both family and style again.
	font.SetFamilyAndStyle(be_plain_font->FamilyAndStyle());
	ExpectFamilyAndStyle(font, "Liberation Sans", "Regular");

	// Other installed families stay reachable by name.
	ASSERT_EQ(font.SetFamilyAndStyle("DejaVu Sans", "Book"), B_OK);
	ExpectFamilyAndStyle(font, "DejaVu Sans", "Book");
	EXPECT_GT(font.StringWidth("Hello"), be_plain_font->StringWidth("Hello"));

	// Stored properties.
	font.SetShear(100);
	font.SetRotation(45);
	font.SetSpacing(B_BITMAP_SPACING);
	font.SetFlags(B_DISABLE_ANTIALIASING);
	EXPECT_EQ(font.Shear(), 100.0f);
	EXPECT_EQ(font.Rotation(), 45.0f);
	EXPECT_EQ(font.Spacing(), B_BITMAP_SPACING);
	EXPECT_EQ(font.Flags(), uint32(B_DISABLE_ANTIALIASING));
	BFont copy(font);
	EXPECT_EQ(copy, font);
	copy.SetSize(13);
	EXPECT_NE(copy, font);
}

struct TruncateCase
{
	const char* name;
	uint32 mode;
};

TEST(FontTest, TruncatedStringsFitAndKeepTheMostText)
{
	const std::string text = "The quick brown fox jumps over the lazy dog";
	const float fullWidth = be_plain_font->StringWidth(text.c_str());
	const float ellipsisWidth = be_plain_font->StringWidth(kEllipsis);
	const TruncateCase modes[] = {
	    {"end", B_TRUNCATE_END},
	    {"beginning", B_TRUNCATE_BEGINNING},
	    {"middle", B_TRUNCATE_MIDDLE},
	    {"smart", B_TRUNCATE_SMART},
	};
	// All are below the full width, so truncation must happen each time. The last leaves one pixel
	// beside the ellipsis, too little for any letter, so nothing but the ellipsis remains.
	const float widths[] = {fullWidth - 0.5f, fullWidth / 2, 40, ellipsisWidth + 1};

	for (const TruncateCase& mode : modes) {
		for (float width : widths) {
			SCOPED_TRACE(std::string(mode.name) + " at " + std::to_string(width));
			BString result(text.c_str());
			be_plain_font->TruncateString(&result, mode.mode, width);
			const std::string out = result.String();
			EXPECT_LE(be_plain_font->StringWidth(out.c_str()), width);

			const size_t mark = out.find(kEllipsis);
			// Fatal, because the slicing below needs a valid position.
			ASSERT_NE(mark, std::string::npos) << out;
			const std::string front = out.substr(0, mark);
			const std::string back = out.substr(mark + strlen(kEllipsis));
			// The text before the ellipsis must be a prefix of the original and the text after it
			// a suffix. The original is ASCII, so byte counts equal character counts here.
			EXPECT_EQ(text.compare(0, front.size(), front), 0) << out;
			EXPECT_EQ(text.compare(text.size() - back.size(), back.size(), back), 0) << out;
			if (mode.mode == B_TRUNCATE_END) {
				EXPECT_TRUE(back.empty()) << out;
			} else if (mode.mode == B_TRUNCATE_BEGINNING) {
				EXPECT_TRUE(front.empty()) << out;
			} else {
				EXPECT_LE(std::abs(int(front.size()) - int(back.size())), 1) << out;
			}

			// Keeping one more character would no longer fit.
			const size_t kept = front.size() + back.size();
			// Guarantees that there is a next character to add, which keeps the substr calls below
			// in range.
			ASSERT_LT(kept, text.size());
			// Builds the next longer candidate for the mode. For middle and smart the front gets
			// the odd character: 7 kept become 4 and 4, and 8 kept become 5 and 4.
			size_t nextFront = kept + 1, nextBack = 0;
			if (mode.mode == B_TRUNCATE_BEGINNING) {
				nextFront = 0;
				nextBack = kept + 1;
			} else if (mode.mode != B_TRUNCATE_END) {
				nextFront = (kept + 2) / 2;
				nextBack = (kept + 1) / 2;
			}
			const std::string longer =
			    text.substr(0, nextFront) + kEllipsis + text.substr(text.size() - nextBack);
			EXPECT_GT(be_plain_font->StringWidth(longer.c_str()), width) << longer;
		}
	}
}

TEST(FontTest, TruncationLimits)
{
	BString fits("Short");
	be_plain_font->TruncateString(&fits, B_TRUNCATE_END, 1000);
	EXPECT_STREQ(fits.String(), "Short") << "a string that fits is unchanged";
	BString exact("Exact");
	// A width equal to the string's own counts as fitting, so no ellipsis appears.
	be_plain_font->TruncateString(&exact, B_TRUNCATE_MIDDLE, be_plain_font->StringWidth("Exact"));
	EXPECT_STREQ(exact.String(), "Exact");

	// Dropping a single character is enough when it is wider than the
	// ellipsis.
	ASSERT_GT(be_plain_font->StringWidth("@"), be_plain_font->StringWidth(kEllipsis));
	BString mail("Mail@");
	// The text is 0.1 pixels too wide, so replacing "@" with the narrower ellipsis must save at
	// least that much.
	be_plain_font->TruncateString(&mail, B_TRUNCATE_END, be_plain_font->StringWidth(mail) - 0.1f);
	EXPECT_STREQ(mail.String(), "Mail\xE2\x80\xA6");

	BString tiny("Hello");
	be_plain_font->TruncateString(&tiny, B_TRUNCATE_END, 1);
	EXPECT_STREQ(tiny.String(), "") << "not even the ellipsis fits";

	// Characters are kept or dropped whole.
	BString accents("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
	const float oneAccent = be_plain_font->StringWidth("\xC3\xA9");
	// Room for three of the eight accented letters and the ellipsis; the 0.01 absorbs float
	// rounding. Each letter is two bytes, so a cut that counted bytes could split one.
	be_plain_font->TruncateString(&accents, B_TRUNCATE_END,
	                              3 * oneAccent + be_plain_font->StringWidth(kEllipsis) + 0.01f);
	EXPECT_STREQ(accents.String(), "\xC3\xA9\xC3\xA9\xC3\xA9\xE2\x80\xA6");

	const char* inputs[] = {"Alpha beta gamma delta", "ok"};
	char first[64], second[64];
	char* outputs[] = {first, second};
	// This overload writes into buffers the caller provides. 64 bytes are ample, since the longer
	// input has 22 characters and the ellipsis adds three bytes. The BString overload below must
	// give the same results.
	be_plain_font->GetTruncatedStrings(inputs, 2, B_TRUNCATE_END, 50, outputs);
	EXPECT_LE(be_plain_font->StringWidth(first), 50);
	EXPECT_NE(strstr(first, kEllipsis), nullptr);
	EXPECT_STREQ(second, "ok");
	BString results[2];
	be_plain_font->GetTruncatedStrings(inputs, 2, B_TRUNCATE_END, 50, results);
	EXPECT_STREQ(results[0].String(), first);
	EXPECT_STREQ(results[1].String(), "ok");
}

TEST(FontTest, ConcurrentMeasurementAgrees)
{
	const char* texts[] = {"Window title", "OK", "Cancel", "Gro\xC3\x9F", "1234"};
	// Measured on the main thread before the others start, as the reference for all of them.
	std::vector<float> expected;
	for (const char* text : texts)
		expected.push_back(be_bold_font->StringWidth(text));

	std::vector<std::thread> threads;
	// One counter per thread, so no lock is needed; they are read only after the joins.
	std::vector<int> mismatches(6, 0);
	for (int t = 0; t < 6; t++) {
		// t is captured by value because the loop changes it while the threads run.
		threads.emplace_back([&, t] {
			BFont font(be_bold_font);
			font.SetSize(10 + t);
			for (int round = 0; round < 200; round++) {
				for (size_t i = 0; i < B_COUNT_OF(texts); i++) {
					// Each thread measures at its own size from 10 to 15 and scales back to 12.
					// Thread 3 measures at 13 and multiplies by 12 / 13, so a width mixed up
					// between sizes shows as a mismatch.
					const float scaled = font.StringWidth(texts[i]) * 12 / (10 + t);
					if (std::fabs(scaled - expected[i]) > 1e-3)
						mismatches[t]++;
				}
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	for (int t = 0; t < 6; t++)
		EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

TEST(FontDeathTest, MissingSystemFontNamesTheQuery)
{
	// The threadsafe style starts the test program afresh for the child, so fonts that this
	// process has already loaded don't carry over.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// The environment variable has to be set before the child first uses a font, so the
	// measurement comes last. The changes stay in the child, and the message is matched against
	// what it writes to stderr.
	EXPECT_DEATH(
	    {
		    // A fontconfig setup that knows no fonts at all.
		    const std::string config = std::string(getenv("TMPDIR")) + "/empty-fonts.conf";
		    FILE* file = fopen(config.c_str(), "w");
		    fputs("<?xml version=\"1.0\"?><fontconfig></fontconfig>\n", file);
		    fclose(file);
		    setenv("FONTCONFIG_FILE", config.c_str(), 1);
		    be_plain_font->StringWidth("x");
	    },
	    "no font file for fontconfig query 'Liberation Sans:style=Regular'; install "
	    "fonts-liberation2");
}

} // namespace
