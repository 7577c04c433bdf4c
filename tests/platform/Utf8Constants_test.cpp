// The UTF-8 character constants: each one is the UTF-8 encoding of its
// character, and joins string literals as labels use it.

#include <InterfaceDefs.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The code points of a UTF-8 string; 0xFFFD marks a malformed sequence.
std::u32string Decode(const char* text)
{
	std::u32string result;
	const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
	while (*p != 0) {
		int extra = *p >= 0xF0 ? 3 : *p >= 0xE0 ? 2 : *p >= 0xC0 ? 1 : 0;
		char32_t c = extra == 0 ? *p : *p & (0x3F >> extra);
		if (*p >= 0x80 && extra == 0)
			return U"\uFFFD";
		p++;
		for (int i = 0; i < extra; i++, p++) {
			if ((*p & 0xC0) != 0x80)
				return U"\uFFFD";
			c = (c << 6) | (*p & 0x3F);
		}
		result += c;
	}
	return result;
}

struct CharacterCase
{
	const char* name;
	const char* constant;
	char32_t codePoint;
};

const CharacterCase kCharacters[] = {
    {"B_UTF8_ELLIPSIS", B_UTF8_ELLIPSIS, 0x2026},
    {"B_UTF8_OPEN_QUOTE", B_UTF8_OPEN_QUOTE, 0x201C},
    {"B_UTF8_CLOSE_QUOTE", B_UTF8_CLOSE_QUOTE, 0x201D},
    {"B_UTF8_COPYRIGHT", B_UTF8_COPYRIGHT, 0x00A9},
    {"B_UTF8_REGISTERED", B_UTF8_REGISTERED, 0x00AE},
    {"B_UTF8_TRADEMARK", B_UTF8_TRADEMARK, 0x2122},
    {"B_UTF8_SMILING_FACE", B_UTF8_SMILING_FACE, 0x263B},
    {"B_UTF8_HIROSHI", B_UTF8_HIROSHI, 0x5F18},
    {"B_UTF8_BULLET", B_UTF8_BULLET, 0x2022},
};

} // namespace

TEST(Utf8Constants, EachIsOneCharacterInUtf8)
{
	for (const CharacterCase& c : kCharacters) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(Decode(c.constant), std::u32string(1, c.codePoint));
	}
}

TEST(Utf8Constants, JoinLiteralsIntoOneLabel)
{
	const char label[] = "Open" B_UTF8_ELLIPSIS;
	EXPECT_EQ(sizeof(label), 4 + 3 + 1u);
	EXPECT_EQ(Decode(label), U"Open\u2026");
	EXPECT_EQ(Decode(B_UTF8_OPEN_QUOTE "Lumo" B_UTF8_CLOSE_QUOTE), U"\u201CLumo\u201D");
}
