/*
 * Checks BString through its public calls. Edits that boil down to "start text, one change, end
 * text" are rows of kEdits, each run as a test of its own by StringEdit; searches use a similar
 * table inside one test. Construction, comparison, buffer access, UTF-8 counting, hashing and
 * growth have separate tests. Results mostly go through ExpectText(), which compares both the text
 * and the stored length.
 */
#include <String.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>

namespace {

// Length() must always agree with the terminated text: a mismatch means an
// edit forgot to move the terminator or the count.
void ExpectText(const BString& string, const char* expected)
{
	EXPECT_STREQ(string.String(), expected);
	EXPECT_EQ(string.Length(), int32(std::strlen(expected)));
}

// One row of the edit table: edit runs on a string built from initial, which must then read as
// expected. The lambda may hold checks of its own, as MoveIntoOther does for the second string.
struct EditCase
{
	const char* name;
	const char* initial;
	std::function<void(BString&)> edit;
	const char* expected;
};

// GoogleTest prints a parameter through this operator when a test fails. It has to be in the
// namespace of EditCase to be found; without it the report would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& stream, const EditCase& edit)
{
	return stream << edit.name;
}

class StringEdit : public testing::TestWithParam<EditCase>
{
};

TEST_P(StringEdit, GivesExpectedText)
{
	BString string(GetParam().initial);
	GetParam().edit(string);
	ExpectText(string, GetParam().expected);
}

// Typed as a C string, so calls pick the text overloads. A bare NULL could also match overloads
// that take a char or a number.
const char* const kNull = NULL;

// Rows that pass s or s.String() back to s check aliasing: the argument lies in the buffer being
// changed, so an edit that frees or overwrites it too early gives wrong text. SetToOwnTail, for
// instance, reads "cdef" from the very text it replaces. Other rows pin the limits: lengths past
// the end are clipped, null adds nothing, and an empty search pattern changes nothing.
const EditCase kEdits[] = {
    // Assignment
    {"SetToNull", "abc", [](BString& s) { s.SetTo(kNull); }, ""},
    {"SetToMaxLength", "", [](BString& s) { s.SetTo("abcdef", 3); }, "abc"},
    {"SetToMaxLengthPastEnd", "", [](BString& s) { s.SetTo("ab", 10); }, "ab"},
    {"SetToCharCount", "x", [](BString& s) { s.SetTo('z', 4); }, "zzzz"},
    {"SetToOwnTail", "abcdef", [](BString& s) { s.SetTo(s.String() + 2); }, "cdef"},
    {"AssignChar", "abc", [](BString& s) { s = 'q'; }, "q"},
    {"SetToFormat", "", [](BString& s) { s.SetToFormat("%s-%03d", "id", 7); }, "id-007"},

    // Appending, prepending, inserting
    {"AppendSelf", "ab", [](BString& s) { s.Append(s); }, "abab"},
    {"AppendOwnTail", "abcd", [](BString& s) { s.Append(s.String() + 2); }, "abcdcd"},
    {"AppendNull", "ab", [](BString& s) { s.Append(kNull).Append(kNull, 3); }, "ab"},
    {"AppendLength", "ab", [](BString& s) { s.Append("cdef", 2); }, "abcd"},
    {"AppendCharCount", "ab", [](BString& s) { s.Append('-', 3); }, "ab---"},
    {"PlusEquals", "a",
     [](BString& s) {
	     // Takes the three overloads in turn: C string, BString and single character.
	     s += "b";
	     s += BString("c");
	     s += 'd';
     },
     "abcd"},
    {"Prepend", "world", [](BString& s) { s.Prepend("hello ").Prepend('>', 2); }, ">>hello world"},
    {"PrependLength", "c", [](BString& s) { s.Prepend(BString("abz"), 2); }, "abc"},
    {"InsertMiddle", "ad", [](BString& s) { s.Insert("bc", 1); }, "abcd"},
    {"InsertPastEndClips", "ab", [](BString& s) { s.Insert("c", 99); }, "abc"},
    {"InsertPart", "ae", [](BString& s) { s.Insert("xbcdx", 1, 3, 1); }, "abcde"},
    {"InsertSelf", "ab", [](BString& s) { s.Insert(s, 1); }, "aabb"},
    {"InsertChars", "ab", [](BString& s) { s.Insert('.', 2, 1); }, "a..b"},

    // Removing
    {"Truncate", "abcdef", [](BString& s) { s.Truncate(2); }, "ab"},
    {"TruncateLonger", "ab", [](BString& s) { s.Truncate(10, false); }, "ab"},
    {"TruncateToEmptyNotLazy", "ab", [](BString& s) { s.Truncate(0, false); }, ""},
    {"Remove", "abcdef", [](BString& s) { s.Remove(1, 3); }, "aef"},
    {"RemovePastEnd", "abcdef", [](BString& s) { s.Remove(4, 100); }, "abcd"},
    {"RemoveFirst", "a-b-c", [](BString& s) { s.RemoveFirst("-"); }, "ab-c"},
    {"RemoveFirstMissing", "abc", [](BString& s) { s.RemoveFirst("x"); }, "abc"},
    {"RemoveLast", "a-b-c", [](BString& s) { s.RemoveLast(BString("-")); }, "a-bc"},
    {"RemoveLastMissing", "abc", [](BString& s) { s.RemoveLast("x"); }, "abc"},
    {"RemoveAll", "a--b--c", [](BString& s) { s.RemoveAll("--"); }, "abc"},
    {"RemoveSet", "a1b2c3", [](BString& s) { s.RemoveSet("0123456789"); }, "abc"},

    // Replacing
    {"ReplaceFirstChar", "a.b.c", [](BString& s) { s.ReplaceFirst('.', '/'); }, "a/b.c"},
    {"ReplaceLastChar", "a.b.c", [](BString& s) { s.ReplaceLast('.', '/'); }, "a.b/c"},
    {"ReplaceAllCharFrom", "a.b.c.d", [](BString& s) { s.ReplaceAll('.', '/', 2); }, "a.b/c/d"},
    {"ReplaceCharCount", "....", [](BString& s) { s.Replace('.', '-', 2, 1); }, ".--."},
    {"IReplaceAllChar", "aAbA", [](BString& s) { s.IReplaceAll('a', 'x'); }, "xxbx"},
    {"ReplaceFirst", "one one", [](BString& s) { s.ReplaceFirst("one", "two"); }, "two one"},
    {"ReplaceLast", "one one", [](BString& s) { s.ReplaceLast("one", "three"); }, "one three"},
    {"ReplaceAllGrowing", "a,b,c", [](BString& s) { s.ReplaceAll(",", ", "); }, "a, b, c"},
    {"ReplaceAllWithPattern", "aa", [](BString& s) { s.ReplaceAll("a", "aa"); }, "aaaa"},
    {"ReplaceAllNonOverlapping", "aaa", [](BString& s) { s.ReplaceAll("aa", "b"); }, "ba"},
    {"ReplaceAllFrom", "x-x-x", [](BString& s) { s.ReplaceAll("x", "y", 1); }, "x-y-y"},
    {"ReplaceCount", "xxxx", [](BString& s) { s.Replace("x", "y", 3, 0); }, "yyyx"},
    {"ReplaceNullWith", "a-b", [](BString& s) { s.ReplaceAll("-", kNull); }, "ab"},
    {"ReplaceEmptyPattern", "ab", [](BString& s) { s.ReplaceAll("", "x"); }, "ab"},
    {"IReplaceFirst", "Hello HELLO", [](BString& s) { s.IReplaceFirst("hello", "bye"); },
     "bye HELLO"},
    {"IReplaceLast", "Hello HELLO", [](BString& s) { s.IReplaceLast("hello", "bye"); },
     "Hello bye"},
    {"IReplaceAll", "aXa xA", [](BString& s) { s.IReplaceAll("xa", "-"); }, "a- -"},
    {"ReplaceSetChar", "a b\tc", [](BString& s) { s.ReplaceSet(" \t", '_'); }, "a_b_c"},
    {"ReplaceSetString", "a/b\\c", [](BString& s) { s.ReplaceSet("/\\", "::"); }, "a::b::c"},

    // Case
    {"ToLower", "MiXeD 1", [](BString& s) { s.ToLower(); }, "mixed 1"},
    {"ToUpper", "MiXeD 1", [](BString& s) { s.ToUpper(); }, "MIXED 1"},
    {"ToUpperLeavesUtf8", "\xc3\xa9t\xc3\xa9", [](BString& s) { s.ToUpper(); },
     "\xc3\xa9T\xc3\xa9"},
    {"Capitalize", "hELLO wORLD", [](BString& s) { s.Capitalize(); }, "Hello world"},
    {"CapitalizeEachWord", "hELLO wORLD-wide 2go", [](BString& s) { s.CapitalizeEachWord(); },
     "Hello World-Wide 2Go"},

    // Escaping and trimming
    {"Escape", "a\"b\\c", [](BString& s) { s.CharacterEscape("\"\\", '\\'); }, "a\\\"b\\\\c"},
    {"EscapeFromOriginal", "old", [](BString& s) { s.CharacterEscape("x y", " ", '%'); }, "x% y"},
    {"Deescape", "a\\\"b\\\\c", [](BString& s) { s.CharacterDeescape('\\'); }, "a\"b\\c"},
    {"DeescapeTrailingEscape", "ab\\", [](BString& s) { s.CharacterDeescape('\\'); }, "ab\\"},
    {"Trim", " \t a b \n", [](BString& s) { s.Trim(); }, "a b"},
    {"TrimAllSpace", "   ", [](BString& s) { s.Trim(); }, ""},

    // Moving parts out
    {"MoveIntoOther", "abcdef",
     [](BString& s) {
	     // The two bytes from offset 1 leave s and replace the old text of other, so "abcdef"
	     // splits into "bc" and "adef".
	     BString other("old");
	     s.MoveInto(other, 1, 2);
	     ExpectText(other, "bc");
     },
     "adef"},
    {"CopyIntoSelf", "abcdef", [](BString& s) { s.CopyInto(s, 2, 2); }, "cd"},

    // Formatted appending
    {"StreamText", "", [](BString& s) { s << "a" << BString("b") << 'c' << kNull; }, "abc"},
    {"StreamIntegers", "",
     [](BString& s) {
	     // Values are picked by width and sign: 4000000000 is above the int32 maximum of
	     // 2147483647, and 18000000000000000000 is above the int64 maximum of about 9.2 * 10^18.
	     // Going through a narrower or signed type would change the digits.
	     s << int32(-5) << ' ' << uint32(4000000000u) << ' ' << int64(-9000000000LL) << ' '
	       << uint64(18000000000000000000ULL);
     },
     "-5 4000000000 -9000000000 18000000000000000000"},
    {"StreamFloatTwoDecimals", "", [](BString& s) { s << 1.5f << ' ' << 2.0 / 3; }, "1.50 0.67"},
};

// The row's name becomes part of the test name, so it must be unique in the table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Edits, StringEdit, testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(String, ConstructionTreatsNullAsEmpty)
{
	BString fromNull(kNull);
	ExpectText(fromNull, "");
	EXPECT_TRUE(fromNull.IsEmpty());
	// A length given along with null must not cause any bytes to be read.
	ExpectText(BString(kNull, 5), "");
	ExpectText(BString("abcdef", 4), "abcd");
	// A negative length counts as zero here, not as "the whole text".
	ExpectText(BString("abc", -1), "");
}

TEST(String, CopiesAreIndependentAndMovesEmptyTheSource)
{
	BString original("shared");
	BString copy(original);
	// Changes the copy only; the original must keep its text whether or not the two share a
	// buffer.
	copy.Append("!");
	ExpectText(original, "shared");

	BString moved(std::move(copy));
	ExpectText(moved, "shared!");
	// A moved-from string has to be empty, not merely in some valid state.
	ExpectText(copy, "");

	BString adopter("x");
	// Only the first three bytes are taken over, yet the source loses all of its text: "shared!"
	// becomes "sha" in adopter and nothing in moved.
	adopter.Adopt(moved, 3);
	ExpectText(adopter, "sha");
	ExpectText(moved, "");
}

// One search. The result is a byte offset from the start of the string, also when the search
// begins further in, or B_ERROR when nothing is found.
struct FindCase
{
	const char* name;
	std::function<int32(const BString&)> find;
	int32 expected;
};

TEST(String, FindsFirstAndLast)
{
	// The offsets are a0 b1 c2 A3 B4 C5 a6 b7 c8. For the backward searches the given offset is
	// the last place where a match may start: FindLast("ab", 6) finds the one at 6, while 5 falls
	// back to the one at 0.
	const BString text("abcABCabc");
	const FindCase cases[] = {
	    {"first", [](const BString& s) { return s.FindFirst("bc"); }, 1},
	    {"first from offset", [](const BString& s) { return s.FindFirst("bc", 2); }, 7},
	    {"first from negative offset", [](const BString& s) { return s.FindFirst("a", -4); }, 0},
	    {"first missing", [](const BString& s) { return s.FindFirst("bcd"); }, B_ERROR},
	    {"first empty pattern", [](const BString& s) { return s.FindFirst(""); }, B_ERROR},
	    {"first null pattern", [](const BString& s) { return s.FindFirst(kNull); }, B_ERROR},
	    {"first char", [](const BString& s) { return s.FindFirst('C'); }, 5},
	    {"first char from", [](const BString& s) { return s.FindFirst('c', 3); }, 8},
	    {"first at end", [](const BString& s) { return s.FindFirst("abc", 6); }, 6},
	    {"first offset past end", [](const BString& s) { return s.FindFirst("c", 9); }, B_ERROR},
	    {"last", [](const BString& s) { return s.FindLast("ab"); }, 6},
	    {"last before offset", [](const BString& s) { return s.FindLast("ab", 5); }, 0},
	    {"last starting at offset", [](const BString& s) { return s.FindLast("ab", 6); }, 6},
	    {"last char", [](const BString& s) { return s.FindLast('A'); }, 3},
	    {"last char before", [](const BString& s) { return s.FindLast('c', 7); }, 2},
	    {"last missing", [](const BString& s) { return s.FindLast(BString("x")); }, B_ERROR},
	    {"ifirst", [](const BString& s) { return s.IFindFirst("CA"); }, 2},
	    {"ifirst from", [](const BString& s) { return s.IFindFirst("abc", 1); }, 3},
	    {"ilast", [](const BString& s) { return s.IFindLast("ABC"); }, 6},
	    {"ilast before", [](const BString& s) { return s.IFindLast("ABC", 5); }, 3},
	};
	for (const FindCase& test : cases)
		EXPECT_EQ(test.find(text), test.expected) << test.name;
}

TEST(String, ComparesBytewiseAndWithCStringsOnEitherSide)
{
	const BString apple("apple");
	EXPECT_EQ(apple.Compare("apple"), 0);
	// For unequal strings only the sign of the result is relied on, not its size.
	EXPECT_LT(apple.Compare("apples"), 0);
	EXPECT_GT(apple.Compare("Apple"), 0);
	// Only "app" is compared, so the capitals after it do not count.
	EXPECT_EQ(apple.Compare("appLE", 3), 0);
	EXPECT_EQ(apple.ICompare("APPLE"), 0);
	EXPECT_LT(apple.ICompare("BANANA"), 0);
	EXPECT_EQ(apple.ICompare(BString("APPxx"), 3), 0);
	// Null compares like empty text: below "apple", and equal to an empty string.
	EXPECT_GT(apple.Compare(kNull), 0);
	EXPECT_EQ(BString().Compare(kNull), 0);
	// Bytes compare unsigned: UTF-8 sorts after ASCII.
	EXPECT_LT(BString("z").Compare("\xc3\xa9"), 0);

	EXPECT_TRUE(apple == "apple");
	EXPECT_TRUE("apple" == apple);
	EXPECT_TRUE("apple" != BString("pear"));
	EXPECT_TRUE("aardvark" < apple);
	EXPECT_TRUE("banana" > apple);
	EXPECT_TRUE("apple" <= apple && "apple" >= apple);
	EXPECT_TRUE(apple < BString("banana"));
	EXPECT_FALSE(apple != BString("apple"));
	EXPECT_LT(Compare(apple, BString("banana")), 0);
	EXPECT_EQ(ICompare(BString("X"), BString("x")), 0);
}

TEST(String, BytesOutOfRangeReadAsZero)
{
	BString text("ab");
	EXPECT_EQ(text.ByteAt(1), 'b');
	EXPECT_EQ(text.ByteAt(2), '\0');
	EXPECT_EQ(text.ByteAt(-1), '\0');
	// The const reference selects the reading operator[], which gives zero past the end. On text
	// itself the writable operator[] is used.
	const BString& constant = text;
	EXPECT_EQ(constant[5], '\0');
	text[0] = 'x';
	// Index 7 is outside the two bytes. The write must neither lengthen the string nor touch its
	// text, so only the change at index 0 shows in "xb".
	text[7] = 'y';
	ExpectText(text, "xb");
}

TEST(String, LockedBufferTakesDirectWrites)
{
	BString text("ab");
	// Ten is the number of characters, without the terminator: the strcpy() below writes eleven
	// bytes, so the buffer must have room for one more than was asked for.
	char* buffer = text.LockBuffer(10);
	ASSERT_NE(buffer, nullptr);
	EXPECT_STREQ(buffer, "ab");
	std::strcpy(buffer, "0123456789");
	// Without an argument the new length is found from the terminator that strcpy() wrote.
	text.UnlockBuffer();
	ExpectText(text, "0123456789");

	// Asking for zero does not cut the text: the ten characters are still there to be edited.
	buffer = text.LockBuffer(0);
	buffer[3] = 'X';
	// An explicit length ends the text there, so "012X456789" is cut to "012X".
	text.UnlockBuffer(4);
	ExpectText(text, "012X");
}

TEST(String, CountsUtf8Characters)
{
	EXPECT_EQ(BString("").CountChars(), 0);
	EXPECT_EQ(BString("abc").CountChars(), 3);
	// e-acute (2 bytes), euro sign (3 bytes), G clef (4 bytes)
	BString mixed("\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e!");
	// The length is in bytes, 2 + 3 + 4 + 1 = 10, while the same text has four characters.
	EXPECT_EQ(mixed.Length(), 10);
	EXPECT_EQ(mixed.CountChars(), 4);
}

TEST(String, CopyIntoCharBufferWritesOnlyThePart)
{
	char buffer[8];
	// The filler shows which bytes were written.
	std::memset(buffer, '#', sizeof(buffer));
	// Ten bytes are asked for, but only "ef" is left from offset 4. The '#' right behind it also
	// shows that no terminator is added, so the caller has to do that.
	BString("abcdef").CopyInto(buffer, 4, 10);
	EXPECT_EQ(std::string(buffer, 4), "ef##");
}

TEST(String, EqualStringsHashAlike)
{
	EXPECT_EQ(BString("key").HashValue(), BString::HashValue("key"));
	// Different strings may share a hash in general; this pair checks that a change in the last
	// byte alone reaches the result.
	EXPECT_NE(BString("key").HashValue(), BString("kez").HashValue());
}

TEST(String, FormatsPastAnyFixedBuffer)
{
	// The formatted text is 5002 bytes long with its brackets, so the string has to grow to the
	// size of the output.
	const std::string longText(5000, 'x');
	BString text;
	text.SetToFormat("<%s>", longText.c_str());
	ExpectText(text, ("<" + longText + ">").c_str());
}

TEST(String, ManySmallAppendsKeepTheText)
{
	BString text;
	std::string expected;
	// Each round appends one digit through the integer operator, so the buffer is extended many
	// times and must carry its contents along.
	for (int i = 0; i < 5000; i++) {
		text << i % 10;
		expected += char('0' + i % 10);
	}
	ExpectText(text, expected.c_str());
}

} // namespace
