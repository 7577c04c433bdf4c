// find_directory: XDG locations and their fallbacks.

#include <FindDirectory.h>

#include <Path.h>

#include "StorageTestSupport.h"

#include <cstring>
#include <filesystem>
#include <pwd.h>

namespace {

// Checks find_directory against an environment that the fixture points into a scratch folder.
// SetUp redirects HOME, three XDG variables and TMPDIR, so expected paths can be written with
// At(). Tests that need other values lay a local EnvironmentOverride over the fixture's for as
// long as its scope lasts. Most lookups go through Find, which uses the BPath form; the tests for
// failures and for the buffer form call find_directory directly.
class FindDirectoryTest : public ScratchTest
{
protected:
	void SetUp() override
	{
		ScratchTest::SetUp();
		fHome.emplace("HOME", At("home").c_str());
		fConfig.emplace("XDG_CONFIG_HOME", At("config").c_str());
		fData.emplace("XDG_DATA_HOME", At("data").c_str());
		fCache.emplace("XDG_CACHE_HOME", At("cache").c_str());
		fTemp.emplace("TMPDIR", At("tmp").c_str());
	}

	// Undoes SetUp in reverse: the overrides end last to first, and all of them before the base
	// class tears down.
	void TearDown() override
	{
		fTemp.reset();
		fCache.reset();
		fData.reset();
		fConfig.reset();
		fHome.reset();
		ScratchTest::TearDown();
	}

	std::string Find(directory_which which, bool createIt = false)
	{
		BPath path;
		status_t status = find_directory(which, &path, createIt);
		EXPECT_EQ(status, B_OK) << which;
		// EXPECT_EQ does not stop the test, so a failed lookup returns a marker that also fails
		// the caller's comparison. Building a std::string from the null Path() of an unset BPath
		// would be undefined.
		return status == B_OK ? path.Path() : "<error>";
	}

	// Optional, so that each override starts in SetUp, after the base set-up, and ends at its
	// reset().
	std::optional<EnvironmentOverride> fHome, fConfig, fData, fCache, fTemp;
};

TEST_F(FindDirectoryTest, MapsToTheXdgLocations)
{
	const struct
	{
		directory_which which;
		std::string expected;
	} cases[] = {
	    {B_USER_DIRECTORY, At("home")},
	    {B_USER_SETTINGS_DIRECTORY, At("config")},
	    {B_USER_CONFIG_DIRECTORY, At("config")},
	    {B_USER_DATA_DIRECTORY, At("data")},
	    {B_USER_NONPACKAGED_DATA_DIRECTORY, At("data")},
	    {B_USER_CACHE_DIRECTORY, At("cache")},
	    {B_USER_FONTS_DIRECTORY, At("data/fonts")},
	    {B_DESKTOP_DIRECTORY, At("home/Desktop")},
	    {B_TRASH_DIRECTORY, At("data/Trash/files")},
	    {B_SYSTEM_TEMP_DIRECTORY, At("tmp")},
	    {B_SYSTEM_SETTINGS_DIRECTORY, "/etc"},
	};
	for (const auto& row : cases)
		EXPECT_EQ(Find(row.which), row.expected) << row.which;
	EXPECT_FALSE(Exists("config")) << "nothing is made without createIt";
}

TEST_F(FindDirectoryTest, IgnoresUnusableVariables)
{
	// Unset, empty and relative values all fall back under HOME.
	const struct
	{
		const char* name;
		const char* value;
	} cases[] = {
	    {"unset", NULL},
	    {"empty", ""},
	    {"relative", "relative/config"},
	};
	for (const auto& row : cases) {
		// These live for one pass of the loop. HOME keeps the fixture's value, which is why the
		// expected paths start with home/.
		EnvironmentOverride config("XDG_CONFIG_HOME", row.value);
		EnvironmentOverride data("XDG_DATA_HOME", row.value);
		EnvironmentOverride cache("XDG_CACHE_HOME", row.value);
		EnvironmentOverride temp("TMPDIR", row.value);
		EXPECT_EQ(Find(B_USER_SETTINGS_DIRECTORY), At("home/.config")) << row.name;
		EXPECT_EQ(Find(B_USER_DATA_DIRECTORY), At("home/.local/share")) << row.name;
		EXPECT_EQ(Find(B_USER_CACHE_DIRECTORY), At("home/.cache")) << row.name;
		EXPECT_EQ(Find(B_TRASH_DIRECTORY), At("home/.local/share/Trash/files")) << row.name;
		// The temporary directory is the exception: it falls back to /tmp and not to a place under
		// HOME.
		EXPECT_EQ(Find(B_SYSTEM_TEMP_DIRECTORY), "/tmp") << row.name;
	}
}

TEST_F(FindDirectoryTest, WithoutHomeAsksThePasswordDatabase)
{
	struct passwd* user = getpwuid(getuid());
	if (user == NULL || user->pw_dir == NULL || user->pw_dir[0] != '/')
		GTEST_SKIP() << "no password entry for this user";
	// Copied because getpwuid returns static storage that a later password lookup may overwrite.
	const std::string home = user->pw_dir;
	EnvironmentOverride unset("HOME", NULL);
	EnvironmentOverride config("XDG_CONFIG_HOME", NULL);
	// The expected path goes through BPath too, so both sides get the same treatment of the raw
	// entry.
	EXPECT_EQ(Find(B_USER_DIRECTORY), BPath(home.c_str()).Path());
	EXPECT_EQ(Find(B_USER_SETTINGS_DIRECTORY), BPath(home.c_str(), ".config").Path());
}

TEST_F(FindDirectoryTest, CreatesOnRequest)
{
	EnvironmentOverride config("XDG_CONFIG_HOME", At("deep/er/config").c_str());
	EXPECT_EQ(Find(B_USER_SETTINGS_DIRECTORY, true), At("deep/er/config"));
	EXPECT_TRUE(std::filesystem::is_directory(At("deep/er/config")));

	WriteFile("blocked", "");
	EnvironmentOverride blocked("XDG_CACHE_HOME", At("blocked").c_str());
	// Starts out set, so the null Path() below shows that a failed call clears the old value.
	BPath path("/somewhere");
	EXPECT_EQ(find_directory(B_USER_CACHE_DIRECTORY, &path, true), B_NOT_A_DIRECTORY);
	EXPECT_EQ(path.Path(), nullptr);
}

TEST_F(FindDirectoryTest, BufferFormAndBadArguments)
{
	const std::string expected = At("config");
	char buffer[B_PATH_NAME_LENGTH];
	EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, 0, false, buffer, sizeof(buffer)), B_OK);
	EXPECT_STREQ(buffer, expected.c_str());

	// The filler makes any write by the failing call visible.
	memset(buffer, 'x', sizeof(buffer));
	// The size equals the string length, one byte less than the text and its terminator need.
	EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, 0, false, buffer, int32(expected.size())),
	          B_BAD_VALUE)
	    << "no room for the terminator";
	EXPECT_EQ(buffer[0], 'x') << "nothing written";
	EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, 0, false, NULL, 10), B_BAD_VALUE);

	BPath path;
	EXPECT_EQ(find_directory(directory_which(12345), &path), B_BAD_VALUE);
	EXPECT_EQ(find_directory(B_USER_DIRECTORY, NULL), B_BAD_VALUE);
}

} // namespace
