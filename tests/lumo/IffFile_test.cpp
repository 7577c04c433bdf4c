/*
 * Tests IffFile against the exact bytes on disk: layout and padding, lookup of hunks by name, the
 * opening modes, and damaged input. Each test gets a fresh folder from the fixture, and the file
 * in it does not exist until the test or IffFile creates it. Expected contents are put together
 * from Header() and Be32(), independently of the class, so an error shared by its writer and
 * reader still shows.
 */
#include <IffFile.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

// A multi-character constant puts its first letter in the highest byte, so Be32() writes it back
// as the text "LUMf".
const int32 kFormType = 'LUMf';

// Big-endian bytes of a four-character code or a length, as a file holds them.
std::string Be32(uint32 value)
{
	const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
	// The length is given because the bytes may be zero: Be32(16) is 00 00 00 10, which would be
	// an empty C string.
	return std::string(bytes, 4);
}

// Twelve bytes: the magic, a length and the form type. The length stays 0 in the expected files
// even after hunks are added.
std::string Header(uint32 formType = kFormType)
{
	return "FORM" + Be32(0) + Be32(formType);
}

class IffFileTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		const char* temp = getenv("TMPDIR");
		// mkdtemp() replaces the X's in place, so it needs a writable string, which afterwards
		// holds the folder's real name.
		std::string pattern = std::string(temp != NULL ? temp : "/tmp") + "/iff-XXXXXX";
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		fRoot = pattern;
		fPath = fRoot + "/frames";
	}

	void TearDown() override
	{
		// With an error code remove_all() does not throw, so a failed cleanup does not fail the
		// test.
		std::error_code ignored;
		std::filesystem::remove_all(fRoot, ignored);
	}

	// A missing file reads as an empty string too; tests that care about the difference must check
	// that the file exists.
	std::string Contents() const
	{
		std::ifstream in(fPath, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), {});
	}

	void Write(const std::string& bytes) const
	{
		std::ofstream out(fPath, std::ios::binary | std::ios::trunc);
		out << bytes;
		// A failed ASSERT leaves only this helper; the calling test runs on, marked as failed.
		ASSERT_TRUE(out.good());
	}

	std::string fRoot;
	std::string fPath;
};

TEST_F(IffFileTest, NewAndAddHunkWriteTheExactLayout)
{
	const char data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
	{
		// The block ends the writer's life before the bytes are read back.
		IffFile file(kFormType);
		ASSERT_TRUE(file.New(fPath.c_str()));
		ASSERT_TRUE(file.AddHunk('WIN1', data, sizeof(data)));
	}
	std::string expected = Header() + "WIN1" + Be32(16) + std::string(data, sizeof(data));
	EXPECT_EQ(Contents(), expected);
	// 12 bytes of header, 8 of hunk name and length, 16 of data.
	EXPECT_EQ(Contents().size(), 36u);

	IffFile reader(kFormType);
	ASSERT_TRUE(reader.Open(fPath.c_str()));
	EXPECT_EQ(reader.HunkSize('WIN1'), 16);
	char loaded[16] = {};
	ASSERT_TRUE(reader.LoadHunk('WIN1', loaded));
	EXPECT_EQ(memcmp(loaded, data, sizeof(data)), 0);
}

TEST_F(IffFileTest, HunksArePaddedToMultiplesOfFour)
{
	struct Case
	{
		const char* name;
		int32 size;
		size_t padding;
	};
	// Padding is what is missing to the next multiple of four: 5 bytes need 3, 7 need 1, while 0
	// and 4 need none.
	const Case cases[] = {
	    {"empty", 0, 0},      {"one byte", 1, 3},    {"aligned", 4, 0},
	    {"five bytes", 5, 3}, {"seven bytes", 7, 1},
	};
	const std::string data = "abcdefg";
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		{
			IffFile file(kFormType);
			ASSERT_TRUE(file.New(fPath.c_str()));
			ASSERT_TRUE(file.AddHunk('ODD ', data.data(), c.size));
			// The second hunk shows that the search skips the padding as well as the data.
			ASSERT_TRUE(file.AddHunk('NEXT', "wxyz", 4));
		}
		std::string expected = Header() + "ODD " + Be32(c.size) + data.substr(0, c.size) +
		                       std::string(c.padding, '\0') + "NEXT" + Be32(4) + "wxyz";
		EXPECT_EQ(Contents(), expected);

		IffFile reader(kFormType);
		ASSERT_TRUE(reader.Open(fPath.c_str()));
		// The stored length is that of the data, without the padding.
		EXPECT_EQ(reader.HunkSize('ODD '), c.size);
		char next[4];
		ASSERT_TRUE(reader.LoadHunk('NEXT', next));
		EXPECT_EQ(std::string(next, 4), "wxyz");
	}
}

TEST_F(IffFileTest, HeaderOnlyFileHasNoHunks)
{
	Write(Header());
	IffFile file(kFormType);
	ASSERT_TRUE(file.Overwrite(fPath.c_str()));
	// -1 means not found, which differs from 0, the size of an empty hunk.
	EXPECT_EQ(file.HunkSize('WIN1'), -1);
	char buffer[4];
	EXPECT_FALSE(file.LoadHunk('WIN1', buffer));
	EXPECT_FALSE(file.OverwriteHunk('WIN1', "abcd"));
	EXPECT_EQ(Contents(), Header());
}

TEST_F(IffFileTest, FirstOfTwoHunksWithOneNameIsUsed)
{
	Write(Header() + "DUPL" + Be32(4) + "1111" + "DUPL" + Be32(4) + "2222");
	IffFile file(kFormType);
	ASSERT_TRUE(file.Open(fPath.c_str()));
	char loaded[4];
	ASSERT_TRUE(file.LoadHunk('DUPL', loaded));
	EXPECT_EQ(std::string(loaded, 4), "1111");

	// The same object moves to another mode by opening again. Overwriting replaces the data in
	// place, so the second hunk must stay as it was.
	ASSERT_TRUE(file.Overwrite(fPath.c_str()));
	ASSERT_TRUE(file.OverwriteHunk('DUPL', "3333"));
	EXPECT_EQ(Contents(), Header() + "DUPL" + Be32(4) + "3333" + "DUPL" + Be32(4) + "2222");
}

TEST_F(IffFileTest, OverwriteCreatesAnEmptyFileThatAppendRefuses)
{
	IffFile file(kFormType);
	ASSERT_TRUE(file.Overwrite(fPath.c_str()));
	// Checked separately because Contents() gives "" for a missing file as well.
	EXPECT_TRUE(std::filesystem::exists(fPath));
	EXPECT_EQ(file.HunkSize('WIN1'), -1);
	EXPECT_FALSE(file.Append(fPath.c_str()));
	EXPECT_EQ(Contents(), "");
}

TEST_F(IffFileTest, OpenChecksMagicAndFormType)
{
	Write(Header('OTHR'));
	IffFile file(kFormType);
	EXPECT_FALSE(file.Open(fPath.c_str()));
	EXPECT_FALSE(file.Append(fPath.c_str()));
	// The same bytes open once the form type matches, so the refusals above come from the type.
	EXPECT_TRUE(IffFile('OTHR').Open(fPath.c_str()));
	EXPECT_FALSE(file.Open((fRoot + "/missing").c_str()));
}

// Each damaged file must either fail to open or give "not found" for the
// hunk, and must never make the search loop. (A file that fails to open on
// its header stays open, so only the opening result counts for those.)
TEST_F(IffFileTest, DamagedFilesEndTheSearch)
{
	struct Case
	{
		const char* name;
		int32 formType;
		std::string bytes;
		bool opens;
	};
	// A length of -8 is the trap for a loop: the hunk at offset 12 has its data at 20, and 20 - 8
	// leads back to 12. The cut header is opened with form type 0, so that a type which was never
	// read cannot pass for a match.
	const Case cases[] = {
	    {"shorter than its header", kFormType, "FORM" + Be32(0) + "LU", false},
	    {"header cut before a zero form type", 0, "FORM" + Be32(0), false},
	    {"wrong magic", kFormType, "FORX" + Be32(0) + Be32(kFormType) + "WIN1" + Be32(0), false},
	    {"cut-off hunk header", kFormType, Header() + "WIN1" + "\0\0", true},
	    {"hunk name only", kFormType, Header() + "WIN1", true},
	    {"negative length stepping back", kFormType,
	     Header() + "XXXX" + Be32(uint32(-8)) + "WIN1" + Be32(0), true},
	    {"negative length of the hunk", kFormType, Header() + "WIN1" + Be32(uint32(-1)), true},
	    {"length past the end", kFormType, Header() + "WIN1" + Be32(256) + "abcd", true},
	    {"earlier length past the end", kFormType,
	     Header() + "XXXX" + Be32(0x7FFFFFFF) + "WIN1" + Be32(0), true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Write(c.bytes);
		IffFile file(c.formType);
		ASSERT_EQ(file.Open(fPath.c_str()), c.opens);
		if (!c.opens)
			continue;
		EXPECT_EQ(file.HunkSize('WIN1'), -1);
		// As large as the length claimed in "length past the end", so the bounded load cannot
		// refuse that hunk for its size alone; the missing bytes must count.
		char buffer[256];
		EXPECT_FALSE(file.LoadHunk('WIN1', buffer));
		EXPECT_FALSE(file.LoadHunk('WIN1', buffer, sizeof(buffer)));
	}
}

TEST_F(IffFileTest, BoundedLoadTakesOnlyAnExactFit)
{
	struct Case
	{
		const char* name;
		int32 hunkSize;
		bool loads;
	};
	const Case cases[] = {
	    {"exact", 16, true},
	    {"larger hunk", 20, false},
	    {"smaller hunk", 8, false},
	};
	// 20 characters, enough for the largest hunk in the table.
	const std::string data = "0123456789abcdefghij";
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Write(Header() + "RECT" + Be32(c.hunkSize) + data.substr(0, c.hunkSize));
		IffFile file(kFormType);
		ASSERT_TRUE(file.Open(fPath.c_str()));
		char frame[16];
		// A known filling shows that a refused load leaves the buffer untouched, rather than
		// partly written.
		memset(frame, 0x5A, sizeof(frame));
		ASSERT_EQ(file.LoadHunk('RECT', frame, sizeof(frame)), c.loads);
		if (c.loads)
			EXPECT_EQ(std::string(frame, 16), data.substr(0, 16));
		else
			EXPECT_EQ(std::string(frame, 16), std::string(16, '\x5A'));
	}
}

TEST_F(IffFileTest, FailedWritesAreReported)
{
	Write(Header());
	IffFile file(kFormType);
	// Open() is for reading, so the writes that follow must fail and leave the file as it was.
	ASSERT_TRUE(file.Open(fPath.c_str()));
	EXPECT_FALSE(file.AddHunk('WIN1', "abcd", 4));
	EXPECT_FALSE(file.AddHunk('WIN1', "abcd", -1));
	EXPECT_FALSE(IffFile(kFormType).New((fRoot + "/no/such/folder").c_str()));
	EXPECT_EQ(Contents(), Header());

	// Here the hunk exists and the size fits, so the refusal comes from the reading mode, not from
	// a failed search.
	Write(Header() + "WIN1" + Be32(4) + "abcd");
	ASSERT_TRUE(file.Open(fPath.c_str()));
	EXPECT_FALSE(file.OverwriteHunk('WIN1', "wxyz"));
}

// The sequence a window uses to keep its frame, one hunk per window.
TEST_F(IffFileTest, UpdatingHunksLikeAFrameFile)
{
	auto store = [this](IffHunkName name, const char* value) {
		IffFile file(kFormType);
		// Used as a probe: the file is made only if it cannot be opened, since New() would start
		// it afresh.
		if (!file.Open(fPath.c_str())) {
			ASSERT_TRUE(file.New(fPath.c_str()));
		}
		ASSERT_TRUE(file.Overwrite(fPath.c_str()));
		// False means there is no such hunk yet, so it is appended. Eight characters are a
		// multiple of four and need no padding.
		if (!file.OverwriteHunk(name, value)) {
			ASSERT_TRUE(file.Append(fPath.c_str()));
			ASSERT_TRUE(file.AddHunk(name, value, 8));
		}
	};
	auto load = [this](IffHunkName name) {
		IffFile file(kFormType);
		char value[8] = {};
		if (!file.Open(fPath.c_str()) || !file.LoadHunk(name, value, sizeof(value)))
			return std::string("none");
		return std::string(value, sizeof(value));
	};

	EXPECT_EQ(load('WIN1'), "none");
	store('WIN1', "first-01");
	store('WIN2', "second02");
	store('WIN1', "first-03");
	EXPECT_EQ(load('WIN1'), "first-03");
	EXPECT_EQ(load('WIN2'), "second02");
	// The header and two hunks of 8 + 8 bytes, 44 in all: the third store replaced "first-01"
	// instead of adding a hunk.
	EXPECT_EQ(Contents().size(), 12u + 2 * 16);
}

} // namespace
