// The persistent pop-up as a user meets it across runs: the choice made in
// the menu comes back marked in the next window (its command posted once),
// no choice comes back as none, damaged or foreign settings mark nothing,
// and a save that fails leaves the previous file as it was.

#include <LumoPersistentPup.h>

#include <Font.h>
#include <LumoLocale.h>
#include <PopUpMenu.h>

#include "PupTestSupport.h"

using namespace pup_testing;

namespace {

// The command of every item in the menu. Tests count how often it reaches the window.
const uint32 kQuality = 'qual';
// The pop-up receives no count, so the closing NULL marks the end. The positions 0 to 2 are what
// the settings file stores as "state".
const char* kChoices[] = {"Low", "Medium", "High", NULL};

// Gives each test a settings path in a scratch folder. Opening a window stands for starting the
// program and closing it for quitting, which is when the choice is saved.
class PersistentPupTest : public PupFixture
{
protected:
	void SetUp() override
	{
		PupFixture::SetUp();
		fFolder = ScratchFolder();
		// Just a path: no file exists until a test writes one or a window is closed.
		fSettings = fFolder / "quality";
	}

	// A window holding a new pop-up for the settings file, shown.
	PupWindow* Open()
	{
		PupWindow* window = new PupWindow(&fInbox);
		// Replaces fPup on every call. The view sits in the tree of the window made here, so use
		// it before that window is closed.
		fPup = new LumoPersistentPup("Quality", BPath(fSettings.c_str()), kQuality, kChoices);
		LumoBox* root = new LumoBox();
		root->AddView(fPup, NULL, NULL);
		window->SetRoot(root);
		window->Show();
		EXPECT_TRUE(WaitForIdle());
		return window;
	}

	// Reads the menu with the window locked, because the window's own thread works on it too. -1
	// means that no item is marked.
	int32 MarkedIndex(PupWindow* window)
	{
		return Locked(window, [this] { return fPup->Menu()->FindMarkedIndex(); });
	}

	fs::path fFolder;
	fs::path fSettings;
	LumoPersistentPup* fPup = NULL;
};

TEST_F(PersistentPupTest, BuildsItsFieldAndItems)
{
	LumoLocale::localeMsg.AddString("Quality", "Qualität");
	// "Medium" gets a translation on purpose: the check below that the item still reads "Medium"
	// shows that choices bypass the table.
	LumoLocale::localeMsg.AddString("Medium", "Mittel");
	LumoPersistentPup pup("Quality", BPath(fSettings.c_str()), kQuality, kChoices);
	// The table is shared by the whole process, so it is emptied at once; the label was translated
	// while the pop-up was being built.
	LumoLocale::localeMsg.MakeEmpty();

	EXPECT_EQ(pup.Name(), nullptr);
	EXPECT_STREQ(pup.Label(), "Qualität");
	// The divider leaves six units beyond the width of the translated label, not of the original
	// one.
	EXPECT_FLOAT_EQ(pup.Divider(), be_plain_font->StringWidth("Qualität") + 6.0f);
	EXPECT_FLOAT_EQ(pup.Frame().Width(), 300);
	BMenu* menu = pup.Menu();
	EXPECT_STREQ(menu->Name(), "..");
	EXPECT_TRUE(menu->IsRadioMode());
	EXPECT_TRUE(menu->IsLabelFromMarked());
	// Choices are shown as given, untranslated, and nothing is marked yet.
	EXPECT_EQ(LabelsOf(menu), (std::vector<std::string>{"Low", "Medium", "High"}));
	EXPECT_EQ(menu->FindMarked(), nullptr);
	for (int32 i = 0; i < menu->CountItems(); i++)
		EXPECT_EQ(menu->ItemAt(i)->Command(), kQuality);
}

TEST_F(PersistentPupTest, ChoiceSurvivesARestart)
{
	PupWindow* window = Open();
	EXPECT_EQ(MarkedIndex(window), -1);
	EXPECT_TRUE(fInbox.Take(kQuality).empty()) << "a first run has nothing to restore";

	BWindow* menu = OpenMenuField(fPup);
	ASSERT_NE(menu, nullptr);
	ASSERT_TRUE(ChooseMenuItem(menu, "High"));
	ASSERT_TRUE(WaitForIdle());
	// The item itself tells the window, which is its default target.
	EXPECT_EQ(fInbox.Take(kQuality).size(), 1u);
	// Closing is what writes the file, so it is read only after the window has gone and everything
	// is idle.
	CloseWindow(window);
	ASSERT_TRUE(WaitForIdle());

	BMessage settings;
	ASSERT_EQ(ReadMessage(fSettings, &settings), B_OK);
	// "High" is the third choice, so its index 2 is stored, not its label.
	EXPECT_EQ(settings.GetInt32("state", -1), 2);

	window = Open();
	EXPECT_EQ(MarkedIndex(window), 2);
	EXPECT_STREQ(Locked(window, [this] { return fPup->MenuItem()->Label(); }), "High");
	EXPECT_EQ(fInbox.Take(kQuality).size(), 1u) << "the restored choice is posted once";
	CloseWindow(window);
}

TEST_F(PersistentPupTest, NoChoiceLeavesAnEmptyFile)
{
	BMessage old;
	// 7 lies past the three choices, so the window opens unmarked. Closing must then replace this
	// old state with an empty file instead of leaving it.
	old.AddInt32("state", 7);
	WriteBytes(fSettings, Flattened(old));

	PupWindow* window = Open();
	EXPECT_EQ(MarkedIndex(window), -1);
	CloseWindow(window);
	ASSERT_TRUE(WaitForIdle());
	ASSERT_TRUE(fs::exists(fSettings));
	EXPECT_EQ(fs::file_size(fSettings), 0u);

	window = Open();
	EXPECT_EQ(MarkedIndex(window), -1);
	EXPECT_TRUE(fInbox.Take(kQuality).empty());
	CloseWindow(window);
}

// The function receives the settings path and puts the unusable thing there, or leaves it missing.
struct UnusableCase
{
	const char* name;
	std::function<void(const fs::path&)> prepare;
};

// Lets GoogleTest print the case by name instead of dumping its bytes.
void PrintTo(const UnusableCase& c, std::ostream* out)
{
	*out << c.name;
}

// Builds a message inside a single expression, which keeps the table below to one line per state.
BMessage StateOf(std::function<void(BMessage*)> fill)
{
	BMessage message;
	fill(&message);
	return message;
}

const UnusableCase kUnusableCases[] = {
    {"Missing", [](const fs::path&) {}},
    {"Empty", [](const fs::path& path) { WriteBytes(path, ""); }},
    {"Garbage", [](const fs::path& path) { WriteBytes(path, "not a message at all"); }},
    {"Truncated",
     [](const fs::path& path) {
	     std::string bytes = Flattened(StateOf([](BMessage* m) { m->AddInt32("state", 1); }));
	     WriteBytes(path, bytes.substr(0, bytes.size() / 2));
     }},
    {"NoState",
     [](const fs::path& path) {
	     WriteBytes(path, Flattened(StateOf([](BMessage* m) { m->AddInt32("other", 1); })));
     }},
    {"StateNotInt32",
     [](const fs::path& path) {
	     // The value looks like a valid index but has the wrong type, so it must not be converted.
	     WriteBytes(path, Flattened(StateOf([](BMessage* m) { m->AddString("state", "1"); })));
     }},
    {"PastTheList",
     [](const fs::path& path) {
	     // One past the last index, 2.
	     WriteBytes(path, Flattened(StateOf([](BMessage* m) { m->AddInt32("state", 3); })));
     }},
    {"Negative",
     [](const fs::path& path) {
	     // Negative, yet different from the -1 that stands for no mark.
	     WriteBytes(path, Flattened(StateOf([](BMessage* m) { m->AddInt32("state", -2); })));
     }},
    {"AFolder", [](const fs::path& path) { fs::create_directory(path); }},
};

class PersistentPupUnusableTest : public PersistentPupTest,
                                  public ::testing::WithParamInterface<UnusableCase>
{
};

TEST_P(PersistentPupUnusableTest, MarksAndPostsNothing)
{
	GetParam().prepare(fSettings);
	PupWindow* window = Open();
	EXPECT_EQ(MarkedIndex(window), -1);
	EXPECT_TRUE(fInbox.Take(kQuality).empty());
	CloseWindow(window);
}

INSTANTIATE_TEST_SUITE_P(Files, PersistentPupUnusableTest, ::testing::ValuesIn(kUnusableCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PersistentPupTest, FailedSaveKeepsThePreviousFile)
{
	BMessage old;
	old.AddInt32("state", 1);
	const std::string oldBytes = Flattened(old);
	WriteBytes(fSettings, oldBytes);
	const auto before = Snapshot(fFolder);

	PupWindow* window = Open();
	ASSERT_EQ(MarkedIndex(window), 1);
	// Marks the item directly, without a click; the save goes by the mark. A successful save would
	// store 2 here and change the snapshot.
	Locked(window, [this] { fPup->Menu()->ItemAt(2)->SetMarked(true); });
	{
		// The limit has to cover the closing of the window and the wait, since the save happens
		// there. The inner block lifts it before the folder is read again.
		FileSizeLimit full;
		ASSERT_TRUE(full.Active());
		CloseWindow(window);
		ASSERT_TRUE(WaitForIdle());
	}
	EXPECT_EQ(Snapshot(fFolder), before) << "the old file changed or a temporary file was left";
}

// A read-only folder stops the save only for users other than root.
TEST_F(PersistentPupTest, ReadOnlyFolderKeepsThePreviousFile)
{
	if (geteuid() == 0)
		GTEST_SKIP() << "root writes into read-only folders";
	BMessage old;
	old.AddInt32("state", 0);
	WriteBytes(fSettings, Flattened(old));
	const auto before = Snapshot(fFolder);

	PupWindow* window = Open();
	Locked(window, [this] { fPup->Menu()->ItemAt(2)->SetMarked(true); });
	// The existing file stays readable, but nothing can be created or renamed in the folder.
	fs::permissions(fFolder, fs::perms::owner_read | fs::perms::owner_exec);
	CloseWindow(window);
	// An EXPECT, so that the permissions below are restored even when this fails.
	EXPECT_TRUE(WaitForIdle());
	fs::permissions(fFolder, fs::perms::owner_all);
	EXPECT_EQ(Snapshot(fFolder), before);
}

TEST_F(PersistentPupTest, ForeignFileIsNotOverwritten)
{
	const std::string foreign = "[Settings]\nquality=high\n";
	WriteBytes(fSettings, foreign);
	PupWindow* window = Open();
	// Gives the pop-up a real choice to save, so the file survives because it is recognised as
	// foreign and not for lack of a choice.
	Locked(window, [this] { fPup->Menu()->ItemAt(0)->SetMarked(true); });
	CloseWindow(window);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(ReadBytes(fSettings), foreign);
}

} // namespace
