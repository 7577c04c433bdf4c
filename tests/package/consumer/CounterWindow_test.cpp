/*
 * Presses the counter's button twice, then checks the count, the label and the window's picture,
 * which must also survive being written to a PNG file and read back.
 */
#include <gtest/gtest.h>

#include <Application.h>

#include <PlatformTesting.h>

#include "CounterWindow.h"

using namespace platform::testing;

class CounterWindowTest : public ::testing::Test
{
protected:
	// One application per process, as the Be API wants; it need not run.
	static void SetUpTestSuite() { new BApplication("application/x-vnd.example-counter-test"); }
	static void TearDownTestSuite() { delete be_app; }
};

TEST_F(CounterWindowTest, ClicksAreCountedAndShown)
{
	CounterWindow* window = new CounterWindow();
	window->Show();
	ASSERT_TRUE(WaitForIdle());
	Image before = Capture(window);

	Click(window, CenterOf(window->Button()));
	Click(window, CenterOf(window->Button()));
	ASSERT_TRUE(WaitForIdle());
	// The window's thread writes the count and the label, so both are read under its lock.
	ASSERT_TRUE(window->Lock());
	EXPECT_EQ(window->Clicks(), 2);
	EXPECT_STREQ(window->Label()->Text(), "2 clicks");
	window->Unlock();

	Image after = Capture(window);
	EXPECT_NE(after, before);
	ASSERT_EQ(WritePng(after, "counter.png"), B_OK);
	Image reread;
	ASSERT_EQ(ReadPng("counter.png", &reread), B_OK);
	EXPECT_EQ(reread, after);

	ASSERT_TRUE(window->Lock());
	// Quit() needs the lock and deletes the window, so no Unlock() follows.
	window->Quit();
}
