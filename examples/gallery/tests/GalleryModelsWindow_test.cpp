// The gallery's models window: the colours kept by a list model in its own
// looper and the contacts kept as the form's state, both written when the
// window closes and shown again when it opens.

#include <gtest/gtest.h>

#include <Autolock.h>
#include <Entry.h>
#include <FindDirectory.h>
#include <ListView.h>
#include <Path.h>
#include <StringItem.h>
#include <TextControl.h>
#include <TextView.h>

#include <LumoListModel.h>

#include "GalleryColours.h"
#include "GalleryCommands.h"
#include "GalleryModelsWindow.h"
#include "GalleryStateFile.h"
#include "WindowTestFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

namespace testing = platform::testing;

// The last argument of find_directory() creates the settings folder when it is missing, so a test
// can use paths in it from the start.
std::string SettingsPath(const char* name)
{
	BPath path;
	EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path, true), B_OK);
	path.Append(name);
	return path.Path();
}

// Opens the window on files removed beforehand, so each test begins like a first run and whatever
// a later window shows was put there by the test itself.
class GalleryModelsWindowTest : public WindowTestFixture
{
protected:
	void SetUp() override
	{
		WindowTestFixture::SetUp();
		BEntry(SettingsPath(kColoursModelName).c_str()).Remove();
		BEntry(SettingsPath(kModelsFormStateName).c_str()).Remove();
	}

	GalleryModelsWindow* Open(GalleryColours* colours, bool sampleWhenNew)
	{
		GalleryModelsWindow* window = new GalleryModelsWindow(colours, sampleWhenNew);
		window->Show();
		EXPECT_TRUE(testing::WaitForIdle());
		return window;
	}

	// The rows of the manager whose slave view has this key widget.
	static std::vector<std::string> Rows(BWindow* window, const char* keyName)
	{
		std::vector<std::string> rows;
		BAutolock lock(window);
		BView* key = window->FindView(keyName);
		BView* manager = key;
		// Climbs from the key widget to its nearest ancestor with an "lv" below it. The window
		// holds one such list for colours and one for contacts, so searching from the window
		// itself could return the wrong one.
		while (manager != NULL && manager->FindView("lv") == NULL)
			manager = manager->Parent();
		BListView* list =
		    manager != NULL ? dynamic_cast<BListView*>(manager->FindView("lv")) : NULL;
		// This check does not end the function: without a list the loop is skipped and the rows
		// come back empty.
		EXPECT_NE(list, nullptr);
		for (int32 i = 0; list != NULL && list->ItemAt(i) != NULL; i++)
			rows.push_back(static_cast<BStringItem*>(list->ItemAt(i))->Text());
		return rows;
	}

	// Replaces the text of a control as a person would, by click and keys, so that the window sees
	// real edits.
	static void Type(BWindow* window, const char* name, const char* text)
	{
		BTextControl* control;
		{
			// The lock covers only the lookup; the window's thread needs it afterwards to handle
			// the click and the keys.
			BAutolock lock(window);
			control = dynamic_cast<BTextControl*>(window->FindView(name));
		}
		ASSERT_NE(control, nullptr);
		testing::Click(window, testing::CenterOf(control->TextView()));
		// Home, then Shift+End, selects the whole line, so the typed text replaces the old one
		// instead of joining it.
		testing::TypeKey(window, B_HOME);
		testing::TypeKey(window, B_END, B_SHIFT_KEY);
		testing::TypeString(window, text);
		ASSERT_TRUE(testing::WaitForIdle());
	}
};

TEST_F(GalleryModelsWindowTest, ClosingSavesBothAndTheNextWindowShowsThem)
{
	std::unique_ptr<GalleryColours> colours(new GalleryColours(true));
	GalleryModelsWindow* window = Open(colours.get(), true);
	EXPECT_EQ(Rows(window, "colourName"),
	          (std::vector<std::string>{"Coral", "Teal", "Saffron", "Indigo"}));
	EXPECT_EQ(Rows(window, "contactName"),
	          (std::vector<std::string>{"Ada Lovelace", "Alan Turing"}));

	// Edits of the shown entries are kept without selecting anything else.
	window->ShowFirstEntries();
	ASSERT_TRUE(testing::WaitForIdle());
	Type(window, "colourHex", "#FF0000");
	Type(window, "contactPhone", "12345");
	CloseWindow(window);
	// The files are read below, so the closing window must have finished writing them.
	ASSERT_TRUE(testing::WaitForIdle());

	// A second model on the same file shows what is on disk, not what the first one holds in
	// memory.
	LumoListModel saved("check", B_USER_SETTINGS_DIRECTORY, kColoursModelName);
	// Must hold before the next line, which uses the entry's value without a check.
	ASSERT_STREQ(saved.EntryNameAt(0), "Coral");
	EXPECT_STREQ(saved.EntryValueAt(0)->GetString("colourHex", ""), "#FF0000");
	EXPECT_STREQ(saved.EntryNameAt(3), "Indigo");

	// A later run: the colours come back from their file.
	colours.reset(new GalleryColours(false));
	// With samples off in both, the rows below can only come from the files.
	window = Open(colours.get(), false);
	EXPECT_EQ(Rows(window, "colourName"),
	          (std::vector<std::string>{"Coral", "Teal", "Saffron", "Indigo"}));
	EXPECT_EQ(Rows(window, "contactName"),
	          (std::vector<std::string>{"Ada Lovelace", "Alan Turing"}));
	// The text fields checked below show the values of the selected entries, so the first ones are
	// selected again.
	window->ShowFirstEntries();
	ASSERT_TRUE(testing::WaitForIdle());
	{
		BAutolock lock(window);
		EXPECT_STREQ(static_cast<BTextControl*>(window->FindView("contactPhone"))->Text(), "12345");
		EXPECT_STREQ(static_cast<BTextControl*>(window->FindView("colourHex"))->Text(), "#FF0000");
		EXPECT_STREQ(static_cast<BTextControl*>(window->FindView("owner"))->Text(), "Grace Hopper");
	}
	CloseWindow(window);
}

TEST_F(GalleryModelsWindowTest, WithoutFilesOrSamplesBothStartEmpty)
{
	// Declared before the window opens and destroyed after it is closed, as the window works on
	// this object.
	GalleryColours colours(false);
	GalleryModelsWindow* window = Open(&colours, false);
	EXPECT_TRUE(Rows(window, "colourName").empty());
	EXPECT_TRUE(Rows(window, "contactName").empty());
	CloseWindow(window);
}

} // namespace
