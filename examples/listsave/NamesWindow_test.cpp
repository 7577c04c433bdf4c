/*
 * Drives a NamesWindow with clicks and key presses, saves its list, then builds a second window on
 * the same path and expects the same rows in the same order. Rows are read through a helper that
 * takes the window's lock.
 */
#include "NamesWindow.h"

#include <TextView.h>

#include "WindowTestFixture.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace platform::testing;

class NamesWindowTest : public WindowTestFixture
{
protected:
	static std::vector<std::string> Rows(NamesWindow* window)
	{
		std::vector<std::string> rows;
		// The window's thread changes the list, so it is read only under the lock; a failed lock
		// yields no rows.
		if (!window->Lock())
			return rows;
		BListView* list = window->Names()->List();
		for (int32 i = 0; i < list->CountItems(); i++)
			rows.push_back(static_cast<BStringItem*>(list->ItemAt(i))->Text());
		window->Unlock();
		return rows;
	}
};

TEST_F(NamesWindowTest, RowsComeBackInTheNextWindow)
{
	const std::string path = std::string(getenv("HOME")) + "/names.state";
	// A file left by an earlier run would fill the list and break the empty check below.
	std::filesystem::remove(path);
	NamesWindow* window = new NamesWindow(path.c_str());
	window->Show();
	ASSERT_TRUE(WaitForIdle());
	EXPECT_TRUE(Rows(window).empty());

	// Typed and added with Enter, then with the button.
	Click(window, CenterOf(window->Entry()->TextView()));
	TypeString(window, "Ada");
	TypeKey(window, B_ENTER);
	Click(window, CenterOf(window->Entry()->TextView()));
	TypeString(window, "Grace");
	Click(window, CenterOf(window->AddButton()));
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Rows(window), (std::vector<std::string>{"Ada", "Grace"}));

	// Quit() needs the lock held and does not go through QuitRequested(), so the list is saved by
	// hand and the application is not told to quit.
	ASSERT_TRUE(window->Lock());
	EXPECT_EQ(window->Save(), B_OK);
	window->Quit();
	ASSERT_TRUE(WaitForIdle());

	NamesWindow* again = new NamesWindow(path.c_str());
	again->Show();
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Rows(again), (std::vector<std::string>{"Ada", "Grace"}));
	CloseWindow(again);
}
