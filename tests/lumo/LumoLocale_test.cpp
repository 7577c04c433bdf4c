/*
 * Checks two translation tables, the application's in LumoLocale and the library's in
 * LumoIntrnLoc, by writing files into a scratch folder and loading them by path. One call to
 * LumoLocale::Load sets both: the file's contents fill the first table, and the text of the path
 * decides the second. Both tables are static and outlive a test, so the fixture empties them when
 * it tears down. A lookup without a translation returns the pointer it was given, which is why
 * several checks compare addresses instead of text.
 */
#include <LumoLocale.h>

#include <LumoIntrnLoc.h>

#include <File.h>
#include <Message.h>
#include <StorageDefs.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The text that both Load functions return on failure; success is a null pointer.
const char* const kProblem = "problem loading locale";

class LumoLocaleTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		const char* temp = getenv("TMPDIR");
		std::string pattern = std::string(temp != NULL ? temp : "/tmp") + "/locale-XXXXXX";
		// mkdtemp replaces the X characters in place, so it needs the string's own writable
		// buffer, and the folder's real name is known only after the call.
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		fRoot = pattern;
	}

	void TearDown() override
	{
		// Loading NULL empties both tables, so no translation leaks into the next test.
		LumoLocale::Load(NULL);
		std::error_code ignored;
		std::filesystem::remove_all(fRoot, ignored);
	}

	// Writes message flattened at a path below the scratch folder, making its
	// folders, and gives the full path.
	std::string WriteLocale(const std::string& relative, const BMessage& message) const
	{
		std::string path = fRoot + "/" + relative;
		std::filesystem::create_directories(std::filesystem::path(path).parent_path());
		// Erasing on open matters when a name is reused, as old bytes could otherwise remain after
		// a shorter message. The file closes on return, before the caller loads it.
		BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
		EXPECT_EQ(file.InitCheck(), B_OK) << path;
		EXPECT_EQ(message.Flatten(&file), B_OK) << path;
		return path;
	}

	std::string WriteBytes(const std::string& relative, const std::string& bytes) const
	{
		std::string path = fRoot + "/" + relative;
		// Unlike WriteLocale this makes no folders, so the file has to go into one that exists.
		// Binary mode keeps the bytes as given.
		std::ofstream out(path, std::ios::binary | std::ios::trunc);
		out << bytes;
		EXPECT_TRUE(out.good()) << path;
		return path;
	}

	static BMessage Translations()
	{
		// The field name is the native text and its string value the translation.
		BMessage message('LOCL');
		message.AddString("Open", "Ouvrir");
		message.AddString("Save", "Enregistrer");
		return message;
	}

	static std::string Flattened(const BMessage& message)
	{
		std::string bytes(message.FlattenedSize(), '\0');
		EXPECT_EQ(message.Flatten(bytes.data(), bytes.size()), B_OK);
		return bytes;
	}

	std::string fRoot;
};

TEST_F(LumoLocaleTest, LoadNullEmptiesBothTables)
{
	// The French path fills both tables first; without that, the checks for emptiness below would
	// prove nothing.
	ASSERT_EQ(LumoLocale::Load(WriteLocale("Français/app.locale", Translations()).c_str()),
	          nullptr);
	ASSERT_FALSE(LumoLocale::localeMsg.IsEmpty());
	ASSERT_FALSE(LumoIntrnLoc::localeMsg.IsEmpty());

	EXPECT_EQ(LumoLocale::Load(NULL), nullptr);
	EXPECT_TRUE(LumoLocale::localeMsg.IsEmpty());
	EXPECT_TRUE(LumoIntrnLoc::localeMsg.IsEmpty());
	const char* native = "Open";
	EXPECT_EQ(LumoLocale::LocalisedOfNative(native), native);
	const char* cancel = "Cancel";
	EXPECT_EQ(LumoIntrnLoc::LocalisedOfNative(cancel), cancel);
}

// The path alone decides whether the library's own texts are French.
TEST_F(LumoLocaleTest, ValidFileTranslatesAndPathChoosesLibraryLanguage)
{
	struct Case
	{
		const char* name;
		const char* relative;
		bool french;
	};
	// The marker "Français" counts anywhere in the path, file name included, but must match in
	// case and accent. The file is the same each time, so the application's texts come out alike
	// in all five cases.
	const Case cases[] = {
	    {"French folder", "Français/app.locale", true},
	    {"French in the file name", "locales/app-Français.locale", true},
	    {"no marker", "English/app.locale", false},
	    {"lower-case marker", "français/app.locale", false},
	    {"marker without accent", "Francais/app.locale", false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		std::string path = WriteLocale(c.relative, Translations());
		ASSERT_EQ(LumoLocale::Load(path.c_str()), nullptr);
		EXPECT_STREQ(LumoLocale::LocalisedOfNative("Open"), "Ouvrir");
		EXPECT_STREQ(LumoLocale::LocalisedOfNative("Save"), "Enregistrer");
		EXPECT_STREQ(LumoLocale::LocalisedOfNative("Quit"), "Quit");
		EXPECT_STREQ(LumoIntrnLoc::LocalisedOfNative("Feb"), c.french ? "Fév" : "Feb");
		EXPECT_STREQ(LumoIntrnLoc::LocalisedOfNative("Yes"), c.french ? "Oui" : "Yes");
		// For a path without the marker the library's own Load reports a problem, yet
		// LumoLocale::Load has just succeeded with the same path. Its result therefore does not
		// depend on the library's.
		EXPECT_STREQ(LumoIntrnLoc::Load(path.c_str()), c.french ? nullptr : kProblem);
	}
}

TEST_F(LumoLocaleTest, MissingFileAtFrenchPathKeepsLibraryFrench)
{
	std::filesystem::create_directories(fRoot + "/Français");
	std::string path = fRoot + "/Français/missing.locale";
	// The load fails for the application's table, but the library's is still chosen by the path,
	// so "No" becomes "Non" without any file.
	EXPECT_STREQ(LumoLocale::Load(path.c_str()), kProblem);
	EXPECT_TRUE(LumoLocale::localeMsg.IsEmpty());
	EXPECT_STREQ(LumoLocale::LocalisedOfNative("Open"), "Open");
	EXPECT_STREQ(LumoIntrnLoc::LocalisedOfNative("No"), "Non");
}

TEST_F(LumoLocaleTest, OnlyTheFirstStringValueTranslates)
{
	BMessage message;
	// A field of another type is no translation, so "Cancel" comes back as the same pointer. Of
	// the two strings under "Open" the first wins.
	message.AddInt32("Cancel", 7);
	message.AddString("Open", "Ouvrir");
	message.AddString("Open", "Autre");
	ASSERT_EQ(LumoLocale::Load(WriteLocale("app.locale", message).c_str()), nullptr);

	const char* cancel = "Cancel";
	EXPECT_EQ(LumoLocale::LocalisedOfNative(cancel), cancel);
	EXPECT_STREQ(LumoLocale::LocalisedOfNative("Open"), "Ouvrir");
	const char* empty = "";
	EXPECT_EQ(LumoLocale::LocalisedOfNative(empty), empty);
	EXPECT_EQ(LumoLocale::LocalisedOfNative(NULL), nullptr);
}

TEST_F(LumoLocaleTest, TranslationPointsIntoTheTableUntilNextLoad)
{
	ASSERT_EQ(LumoLocale::Load(WriteLocale("app.locale", Translations()).c_str()), nullptr);
	const char* open = LumoLocale::LocalisedOfNative("Open");
	const char* stored = NULL;
	ASSERT_EQ(LumoLocale::localeMsg.FindString("Open", &stored), B_OK);
	EXPECT_EQ(open, stored);
	// Alternates hits and misses to show that neither disturbs a pointer handed out earlier.
	// Callers may keep it until the next Load.
	for (int i = 0; i < 100; i++)
		LumoLocale::LocalisedOfNative(i % 2 == 0 ? "Save" : "Quit");
	EXPECT_STREQ(open, "Ouvrir");
	EXPECT_EQ(LumoLocale::LocalisedOfNative("Open"), open);

	// A second file replaces the first one entirely.
	BMessage other;
	other.AddString("Quit", "Quitter");
	ASSERT_EQ(LumoLocale::Load(WriteLocale("other.locale", other).c_str()), nullptr);
	EXPECT_STREQ(LumoLocale::LocalisedOfNative("Open"), "Open");
	EXPECT_STREQ(LumoLocale::LocalisedOfNative("Quit"), "Quitter");
}

TEST_F(LumoLocaleTest, DamagedFilesLeaveTheTableEmpty)
{
	std::string valid = Flattened(Translations());
	std::string huge = valid.substr(0, 20);
	// The header's total size field, claiming far more than the file holds.
	huge[8] = huge[9] = huge[10] = '\xF0';
	// With the three bytes before it this reads, in little-endian order, as 0x7FF0F0F0, about two
	// thousand million bytes claimed by a file of 20.
	huge[11] = '\x7F';

	std::string random(4096, '\0');
	// A fixed seed makes the bytes the same on every run, so a failure can be repeated. The
	// multiplication wraps in 32 bits, and the top byte of each step is used.
	uint32 seed = 12345;
	for (char& byte : random) {
		seed = seed * 1103515245u + 12345u;
		byte = char(seed >> 24);
	}

	struct Case
	{
		const char* name;
		std::string bytes;
	};
	// Zero bytes are added as counted strings, because a plain literal would end at the first of
	// them.
	const Case cases[] = {
	    {"empty", ""},
	    {"truncated", valid.substr(0, valid.size() - 5)},
	    {"header only", valid.substr(0, 20)},
	    {"random bytes", random},
	    {"huge declared length", huge},
	    {"another format", "FORM" + std::string(4, '\0') + "LUMfWIN1" + std::string(4, '\0')},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// A good file is loaded before each damaged one, so an empty table afterwards must be the
		// work of the failed load.
		ASSERT_EQ(LumoLocale::Load(WriteLocale("good.locale", Translations()).c_str()), nullptr);
		ASSERT_STREQ(LumoLocale::LocalisedOfNative("Open"), "Ouvrir");

		std::string path = WriteBytes("damaged.locale", c.bytes);
		EXPECT_STREQ(LumoLocale::Load(path.c_str()), kProblem);
		EXPECT_TRUE(LumoLocale::localeMsg.IsEmpty());
		EXPECT_STREQ(LumoLocale::LocalisedOfNative("Open"), "Open");
	}

	EXPECT_STREQ(LumoLocale::Load(fRoot.c_str()), kProblem) << "a folder";
	EXPECT_TRUE(LumoLocale::localeMsg.IsEmpty());
}

TEST_F(LumoLocaleTest, BuiltInFrenchPairsInOrder)
{
	// The order counts as well, since the loop reads the table by index. "Jun" and "Jul" share the
	// translation "Jui", so the mapping cannot be reversed.
	const char* const pairs[][2] = {
	    {"Jan", "Jan"},
	    {"Feb", "Fév"},
	    {"Mar", "Mar"},
	    {"Apr", "Avr"},
	    {"May", "Mai"},
	    {"Jun", "Jui"},
	    {"Jul", "Jui"},
	    {"Aug", "Aou"},
	    {"Sep", "Sep"},
	    {"Oct", "Oct"},
	    {"Nov", "Nov"},
	    {"Dec", "Déc"},
	    {"New\u2026", "Nouveau\u2026"},
	    {"Delete Current", "Effacer"},
	    {"Rename Current\u2026", "Renommer\u2026"},
	    {"Remove entry?", "Effacer cet élément?"},
	    {"Yes", "Oui"},
	    {"No", "Non"},
	    {"Cancel", "Annuler"},
	    {"enter string and hit return", "Validez avec entrée"},
	};
	std::filesystem::create_directories(fRoot + "/Français");
	// No file of this name exists; the marker in the path is enough for success.
	ASSERT_EQ(LumoIntrnLoc::Load((fRoot + "/Français/none").c_str()), nullptr);

	const BMessage& table = LumoIntrnLoc::localeMsg;
	ASSERT_EQ(table.CountNames(B_ANY_TYPE), 20);
	for (int32 i = 0; i < 20; i++) {
		SCOPED_TRACE(pairs[i][0]);
		const char* name = NULL;
		type_code type = 0;
		ASSERT_EQ(table.GetInfo(B_ANY_TYPE, i, &name, &type), B_OK);
		EXPECT_STREQ(name, pairs[i][0]);
		EXPECT_EQ(type, B_STRING_TYPE);
		EXPECT_STREQ(LumoIntrnLoc::LocalisedOfNative(pairs[i][0]), pairs[i][1]);
	}
	// The application's table is not touched by the library's own load.
	EXPECT_TRUE(LumoLocale::localeMsg.IsEmpty());
}

} // namespace
