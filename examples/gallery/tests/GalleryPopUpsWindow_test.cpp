// The gallery's pop-ups window: the theme chosen comes back when the window
// opens again, the sample states load and save through their pop-up, and
// the colours pop-up edits the list model the models window shows, with or
// without that window.

#include <gtest/gtest.h>

#include <Button.h>
#include <CheckBox.h>
#include <Entry.h>
#include <File.h>
#include <FindDirectory.h>
#include <Menu.h>
#include <MenuItem.h>
#include <Path.h>
#include <TextControl.h>

#include <LumoListModelPup.h>
#include <LumoPersistentPup.h>
#include <LumoPupMsgList.h>
#include <LumoStatusBox.h>

#include "GalleryColours.h"
#include "GalleryCommands.h"
#include "GalleryModelsWindow.h"
#include "GalleryPopUpsWindow.h"
#include "WindowTestFixture.h"

#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace testing = platform::testing;

std::string SettingsPath(const char* name)
{
	BPath path;
	EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path, true), B_OK);
	path.Append(name);
	return path.Path();
}

// The hex value of a colour in the model's file.
std::string SavedHex(const char* name)
{
	// The file holds one flattened message, with a nested message for each colour under the
	// colour's name.
	BFile file(SettingsPath(kColoursModelName).c_str(), B_READ_ONLY);
	BMessage data;
	EXPECT_EQ(data.Unflatten(&file), B_OK);
	BMessage value;
	EXPECT_EQ(data.FindMessage(name, &value), B_OK) << name;
	return value.GetString("colourHex", "");
}

// Removes the states folder, the theme and the colours model before each test, then works the
// pop-ups through their real menus. The lookup helpers take the window's lock themselves and
// release it before they return.
class GalleryPopUpsWindowTest : public WindowTestFixture
{
protected:
	void SetUp() override
	{
		WindowTestFixture::SetUp();
		// The states are a folder with one file each, hence remove_all(); neither call minds a
		// path that does not exist.
		std::filesystem::remove_all(SettingsPath(kStatesFolderName));
		std::filesystem::remove(SettingsPath(kThemeSettingsName));
		std::filesystem::remove(SettingsPath(kColoursModelName));
	}

	GalleryPopUpsWindow* Open(BMessenger model, bool sampleWhenNew)
	{
		GalleryPopUpsWindow* window = new GalleryPopUpsWindow(model, sampleWhenNew);
		window->Show();
		EXPECT_TRUE(testing::WaitForIdle());
		return window;
	}

	// A failed ASSERT here leaves only this helper; the calling test goes on and fails at its own
	// checks.
	static void Choose(BMenuField* field, const char* label)
	{
		BWindow* menu = testing::OpenMenuField(field);
		ASSERT_NE(menu, nullptr);
		ASSERT_TRUE(testing::ChooseMenuItem(menu, label)) << label;
		// The choice is handled in the window's thread, so the tests may look at its effect only
		// after this wait.
		ASSERT_TRUE(testing::WaitForIdle());
	}

	// The view is returned unlocked: use it only while its window is open, and lock again to read
	// or change it. A view of another type counts as not found.
	template <typename View> static View* Find(BWindow* window, const char* name)
	{
		window->Lock();
		View* view = dynamic_cast<View*>(window->FindView(name));
		window->Unlock();
		EXPECT_NE(view, nullptr) << name;
		return view;
	}

	static std::string TextOf(BWindow* window, const char* name)
	{
		BTextControl* control = Find<BTextControl>(window, name);
		// Find() has already recorded the failure, so an empty text is enough to let the test go
		// on.
		if (control == NULL)
			return "";
		window->Lock();
		std::string text = control->Text();
		window->Unlock();
		return text;
	}

	static void SetText(BWindow* window, const char* name, const char* text)
	{
		BTextControl* control = Find<BTextControl>(window, name);
		ASSERT_NE(control, nullptr);
		window->Lock();
		// Sets the text directly, without key events, so nothing is sent on until a later step
		// such as a click or a choice.
		control->SetText(text);
		window->Unlock();
	}

	static std::string Status(GalleryPopUpsWindow* window)
	{
		window->Lock();
		const char* text = window->StatusLine()->StatusText();
		// Copied while the window is locked, since the text belongs to the status line; NULL
		// becomes an empty string because std::string cannot be built from it.
		std::string status = text != NULL ? text : "";
		window->Unlock();
		return status;
	}
};

TEST_F(GalleryPopUpsWindowTest, ThemeComesBackWhenTheWindowOpensAgain)
{
	// An empty messenger opens the window without a colours model, which the theme does not need.
	GalleryPopUpsWindow* window = Open(BMessenger(), false);
	Choose(window->ThemePup(), "High contrast");
	EXPECT_EQ(Status(window), "Theme: High contrast, kept for the next run.");
	CloseWindow(window);
	ASSERT_TRUE(testing::WaitForIdle());

	// This is a new window object, so the mark found below must come from what the first one
	// stored.
	window = Open(BMessenger(), false);
	window->Lock();
	BMenuItem* marked = window->ThemePup()->Menu()->FindMarked();
	EXPECT_STREQ(marked != NULL ? marked->Label() : "(none)", "High contrast");
	window->Unlock();
	CloseWindow(window);
}

TEST_F(GalleryPopUpsWindowTest, SampleStatesLoadAndSave)
{
	GalleryPopUpsWindow* window = Open(BMessenger(), true);
	Choose(window->StatesPup(), "Monday plan");
	EXPECT_EQ(TextOf(window, "stateTitle"), "Plan the week");
	EXPECT_EQ(Status(window), "State: Monday plan");

	SetText(window, "stateTitle", "Plan the holidays");
	BButton* save = Find<BButton>(window, "saveState");
	// CenterOf() below needs a real view, so the test stops here without one.
	ASSERT_NE(save, nullptr);
	testing::Click(window, testing::CenterOf(save));
	ASSERT_TRUE(testing::WaitForIdle());
	// The state's label is also its file name: "Monday plan" is a file in the states folder.
	BFile file((SettingsPath(kStatesFolderName) + "/Monday plan").c_str(), B_READ_ONLY);
	BMessage state;
	ASSERT_EQ(state.Unflatten(&file), B_OK);
	EXPECT_STREQ(state.GetString("stateTitle"), "Plan the holidays");
	CloseWindow(window);
}

TEST_F(GalleryPopUpsWindowTest, ColoursPopUpEditsTheModelsWindowsModel)
{
	// The model belongs to this object and not to a window, so it outlives both windows and can be
	// reached through its messenger.
	std::unique_ptr<GalleryColours> colours(new GalleryColours(true));
	GalleryModelsWindow* models = new GalleryModelsWindow(colours.get(), true);
	models->Show();
	ASSERT_TRUE(testing::WaitForIdle());
	GalleryPopUpsWindow* window = Open(colours->Messenger(), false);

	Choose(window->EntryPup(), "Teal");
	EXPECT_EQ(TextOf(window, "colourHex"), "#008080");
	SetText(window, "colourHex", "#007070");
	// Leaving the changed entry sends it to the model.
	Choose(window->EntryPup(), "Coral");
	// Coral shows its own value, so the edit made under Teal did not follow the selection.
	EXPECT_EQ(TextOf(window, "colourHex"), "#FF7F50");
	CloseWindow(window);
	// The models window saves the model as it closes.
	CloseWindow(models);
	// The file may be read only once the closing window has saved it.
	ASSERT_TRUE(testing::WaitForIdle());
	EXPECT_EQ(SavedHex("Teal"), "#007070");

	// Without the models window the pop-up is still bound to the model, and
	// the model saves when the application lets it go.
	window = Open(colours->Messenger(), false);
	Choose(window->EntryPup(), "Indigo");
	SetText(window, "colourHex", "#4B0083");
	// Leaving Indigo sends its change, and Teal must still show the value edited through the first
	// window.
	Choose(window->EntryPup(), "Teal");
	EXPECT_EQ(TextOf(window, "colourHex"), "#007070");
	CloseWindow(window);
	// The change to Indigo has to reach the model before reset() below lets it go.
	ASSERT_TRUE(testing::WaitForIdle());
	colours.reset();
	EXPECT_EQ(SavedHex("Indigo"), "#4B0083");
}

} // namespace
