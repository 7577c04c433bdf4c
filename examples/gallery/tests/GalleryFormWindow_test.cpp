// The gallery's form window: its buttons, the file it keeps and the start-up
// restore, driven through real clicks.

#include <gtest/gtest.h>

#include <Entry.h>
#include <Errors.h>
#include <TextControl.h>

#include <LumoBox.h>
#include <LumoStatusBox.h>

#include "GalleryCommands.h"
#include "GalleryFormWindow.h"
#include "GalleryStateFile.h"
#include "WindowTestFixture.h"

#include <fstream>
#include <string>

namespace {

namespace testing = platform::testing;

// Where the window keeps its file, as the status line shows it (the test
// main puts the config folder into a private home).
const std::string kShownPath = "~/.config/lumo-gallery-form";

class GalleryFormWindowTest : public WindowTestFixture
{
protected:
	void SetUp() override
	{
		WindowTestFixture::SetUp();
		BString path;
		ASSERT_EQ(GalleryStateFile::PathFor(kFormStateName, &path), B_OK);
		fPath = path.String();
		BEntry(fPath.c_str()).Remove();
	}

	GalleryFormWindow* Open(bool sampleWhenNew)
	{
		GalleryFormWindow* window = new GalleryFormWindow(sampleWhenNew);
		window->Show();
		EXPECT_TRUE(testing::WaitForIdle());
		return window;
	}

	static BMessage Archive(GalleryFormWindow* window)
	{
		BMessage state;
		if (window->Lock()) {
			window->RootBox()->ArchiveState(&state);
			window->Unlock();
		}
		return state;
	}

	static std::string Status(GalleryFormWindow* window)
	{
		std::string text;
		if (window->Lock()) {
			text = window->StatusLine()->StatusText();
			window->Unlock();
		}
		return text;
	}

	static void Press(GalleryFormWindow* window, const char* button)
	{
		BView* view = NULL;
		if (window->Lock()) {
			view = window->FindView(button);
			window->Unlock();
		}
		ASSERT_NE(view, nullptr) << button;
		testing::Click(window, testing::CenterOf(view));
		ASSERT_TRUE(testing::WaitForIdle());
	}

	static void SetName(GalleryFormWindow* window, const char* name)
	{
		if (window->Lock()) {
			static_cast<BTextControl*>(window->FindView("formName"))->SetText(name);
			window->Unlock();
		}
	}

	// Equal states flatten to equal bytes: same fields, order and values.
	// A restored colour keeps red, green and blue; its alpha is not kept.
	static std::string Flat(const BMessage& state)
	{
		BMessage message(state);
		int32 colour = 0;
		if (message.FindInt32("formColour", &colour) == B_OK)
			message.ReplaceInt32("formColour", colour & 0x00ffffff);
		std::string bytes(message.FlattenedSize(), '\0');
		message.Flatten(&bytes[0], bytes.size());
		return bytes;
	}

	BMessage Saved() const
	{
		BMessage state;
		EXPECT_EQ(GalleryStateFile::Load(fPath.c_str(), &state), B_OK);
		return state;
	}

	std::string fPath;
};

TEST_F(GalleryFormWindowTest, FirstRunSavesTheSampleAndTheButtonsWork)
{
	GalleryFormWindow* window = Open(true);
	EXPECT_EQ(Status(window), "Sample values saved to " + kShownPath + ".");
	BMessage sample = Archive(window);
	EXPECT_STREQ(sample.GetString("formName", ""), "Ada Lovelace");
	// On the tab page that is not shown.
	EXPECT_TRUE(sample.GetBool("formRemind", false));
	EXPECT_EQ(Flat(Saved()), Flat(sample));

	Press(window, "reset");
	BMessage reset = Archive(window);
	EXPECT_STREQ(reset.GetString("formName", NULL), "");
	EXPECT_EQ(reset.GetInt32("formLevel", 0), 1);
	EXPECT_STREQ(reset.GetString("formTheme", NULL), "Light");
	EXPECT_FALSE(reset.GetBool("formMonthly", true));
	EXPECT_FALSE(reset.GetBool("formRemind", true));
	EXPECT_STREQ(reset.GetString("formColourName", NULL), "Colour: 0, 0, 0");
	EXPECT_STREQ(reset.GetString("formNotes", NULL), "");

	Press(window, "restore");
	EXPECT_EQ(Status(window), "Restored from " + kShownPath + ".");
	EXPECT_EQ(Flat(Archive(window)), Flat(sample));

	SetName(window, "Grace Hopper");
	Press(window, "save");
	EXPECT_EQ(Status(window), "Saved to " + kShownPath + ".");
	EXPECT_STREQ(Saved().GetString("formName", NULL), "Grace Hopper");
	CloseWindow(window);
}

TEST_F(GalleryFormWindowTest, ClosingSavesAndTheNextWindowRestores)
{
	GalleryFormWindow* window = Open(false);
	EXPECT_EQ(Status(window), "Not saved yet; Save writes " + kShownPath + ".");
	EXPECT_FALSE(BEntry(fPath.c_str()).Exists());
	SetName(window, "Grace Hopper");
	BMessage closed = Archive(window);

	// As the close button does: the window is asked first.
	ASSERT_EQ(window->PostMessage(B_QUIT_REQUESTED), B_OK);
	ASSERT_TRUE(testing::WaitForIdle());

	window = Open(false);
	EXPECT_EQ(Status(window), "Restored from " + kShownPath + ".");
	EXPECT_EQ(Flat(Archive(window)), Flat(closed));
	CloseWindow(window);
}

TEST_F(GalleryFormWindowTest, DamagedFileIsIgnored)
{
	std::ofstream(fPath, std::ios::binary) << "not a message";
	GalleryFormWindow* window = Open(false);
	EXPECT_EQ(Status(window), "Ignored " + kShownPath + ": not a saved form.");
	EXPECT_STREQ(Archive(window).GetString("formName", NULL), "");
	CloseWindow(window);

	// The first run of the screenshots puts its sample over the damaged file.
	window = Open(true);
	EXPECT_EQ(Status(window), "Ignored a damaged file; sample values saved to " + kShownPath + ".");
	EXPECT_STREQ(Saved().GetString("formName", NULL), "Ada Lovelace");
	CloseWindow(window);
}

} // namespace
