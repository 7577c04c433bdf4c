// The form's state file: what a save leaves on disk and which files a load
// refuses.

#include <gtest/gtest.h>

#include <Directory.h>
#include <Entry.h>
#include <Errors.h>
#include <File.h>
#include <Path.h>

#include "GalleryStateFile.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Works on a folder of its own, emptied before each test, so that a stray temporary file shows up
// as an extra entry. No file exists at fPath until a test puts one there.
class GalleryStateFileTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The test main gives every process a private config folder.
		fFolder = std::string(getenv("XDG_CONFIG_HOME")) + "/state-file-test";
		std::filesystem::remove_all(fFolder);
		std::filesystem::create_directories(fFolder);
		fPath = fFolder + "/form";
	}

	// The order of the names is unspecified, which does not matter as long as the tests expect a
	// single entry.
	std::vector<std::string> Entries() const
	{
		std::vector<std::string> names;
		for (const auto& entry : std::filesystem::directory_iterator(fFolder))
			names.push_back(entry.path().filename().string());
		return names;
	}

	void WriteRaw(const std::string& bytes) const
	{
		// The stream is a temporary: it replaces the old content and is closed at the end of the
		// statement, so a load can follow at once.
		std::ofstream(fPath, std::ios::binary) << bytes;
	}

	static std::string Flattened(const BMessage& message)
	{
		std::string bytes(message.FlattenedSize(), '\0');
		EXPECT_EQ(message.Flatten(&bytes[0], bytes.size()), B_OK);
		return bytes;
	}

	std::string fFolder;
	std::string fPath;
};

TEST_F(GalleryStateFileTest, SaveReplacesTheFileAndLeavesNothingElse)
{
	BMessage first;
	first.AddString("formName", "Ada");
	ASSERT_EQ(GalleryStateFile::Save(first, fPath.c_str()), B_OK);
	BMessage second;
	second.AddString("formName", "Grace");
	second.AddInt32("formLevel", 3);
	ASSERT_EQ(GalleryStateFile::Save(second, fPath.c_str()), B_OK);

	EXPECT_EQ(Entries(), std::vector<std::string>{"form"});
	BMessage loaded;
	ASSERT_EQ(GalleryStateFile::Load(fPath.c_str(), &loaded), B_OK);
	EXPECT_STREQ(loaded.GetString("formName", NULL), "Grace");
	EXPECT_EQ(loaded.GetInt32("formLevel", 0), 3);
	// Exactly the two fields of the second message: the first save was replaced, not merged.
	EXPECT_EQ(loaded.CountNames(B_ANY_TYPE), 2);
	EXPECT_EQ(loaded.what, 0u);
}

// The temporary file is cleaned up when the rename cannot happen, and the
// thing in the way is left alone.
TEST_F(GalleryStateFileTest, FailedSaveLeavesNoTemporaryFile)
{
	// A file cannot be renamed over a folder, so the save fails at its last step, with the
	// temporary file already written.
	std::filesystem::create_directories(fPath + "/in-the-way");
	BMessage state;
	state.AddString("formName", "Ada");
	EXPECT_NE(GalleryStateFile::Save(state, fPath.c_str()), B_OK);
	// The one entry left is the folder itself.
	EXPECT_EQ(Entries(), std::vector<std::string>{"form"});
	EXPECT_TRUE(std::filesystem::is_directory(fPath + "/in-the-way"));

	// Save() does not create missing folders, so it fails here too.
	EXPECT_NE(GalleryStateFile::Save(state, (fFolder + "/missing/form").c_str()), B_OK);
}

TEST_F(GalleryStateFileTest, LoadRefusesWhatSaveDidNotWrite)
{
	BMessage valid;
	valid.AddString("formName", "Ada");
	ASSERT_EQ(GalleryStateFile::Save(valid, fPath.c_str()), B_OK);
	std::string saved;
	{
		std::ifstream in(fPath, std::ios::binary);
		saved.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
	// The cases below cut off the last 4 bytes or overwrite the first 4, so there must be more
	// than 8 to work on.
	ASSERT_GT(saved.size(), 8u);
	// A well-formed message with the same field as the valid one; its what code is what differs.
	BMessage foreign('ABCD');
	foreign.AddString("formName", "Ada");

	struct Case
	{
		const char* name;
		std::string bytes;
	};
	const Case cases[] = {
	    {"empty", ""},
	    {"text", "formName=Ada\n"},
	    {"truncated", saved.substr(0, saved.size() - 4)},
	    {"corrupted size", std::string(4, '\xff') + saved.substr(4)},
	    {"another program's message", Flattened(foreign)},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		WriteRaw(test.bytes);
		BMessage state;
		// Put in beforehand to prove that a refused load also empties the message it was given.
		state.AddString("left over", "x");
		EXPECT_EQ(GalleryStateFile::Load(fPath.c_str(), &state), B_BAD_DATA);
		EXPECT_TRUE(state.IsEmpty());
	}
}

TEST_F(GalleryStateFileTest, LoadReportsMissingAndOversizedFiles)
{
	BMessage state;
	// A missing file has a status of its own, so a caller can tell a first run from a damaged
	// file.
	EXPECT_EQ(GalleryStateFile::Load(fPath.c_str(), &state), B_ENTRY_NOT_FOUND);

	// A sparse file: its size alone must stop the load.
	BFile big(fPath.c_str(), B_WRITE_ONLY | B_CREATE_FILE);
	// One byte above the limit, the smallest size that must be refused.
	ASSERT_EQ(big.SetSize(GalleryStateFile::kMaxFileSize + 1), B_OK);
	big.Unset();
	EXPECT_EQ(GalleryStateFile::Load(fPath.c_str(), &state), B_BAD_DATA);
}

} // namespace
