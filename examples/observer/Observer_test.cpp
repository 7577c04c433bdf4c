/*
 * Checks that one counter in its own looper keeps two windows up to date, and that a window which
 * stops watching keeps its last text.
 */
#include "Observer.h"

#include "WindowTestFixture.h"

using namespace platform::testing;

class ObserverTest : public WindowTestFixture
{
};

TEST_F(ObserverTest, EveryWatchingWindowShowsEveryChange)
{
	BMessenger counter;
	BLooper* looper = StartCounter(&counter);
	CounterWindow* first = new CounterWindow(counter);
	CounterWindow* second = new CounterWindow(counter);
	first->Show();
	second->Show();
	ASSERT_TRUE(WaitForIdle());

	// Both buttons target the same counter, so two clicks here and one there bring both labels to
	// 3.
	Click(first, CenterOf(first->Button()));
	Click(second, CenterOf(second->Button()));
	Click(first, CenterOf(first->Button()));
	ASSERT_TRUE(WaitForIdle());
	for (CounterWindow* window : {first, second}) {
		ASSERT_TRUE(window->Lock());
		EXPECT_STREQ(window->Label()->Text(), "Count: 3");
		window->Unlock();
	}

	// A window that stopped watching hears no more.
	ASSERT_TRUE(second->Lock());
	second->StopWatching(counter, kCountChanged);
	second->Unlock();
	Click(first, CenterOf(first->Button()));
	ASSERT_TRUE(WaitForIdle());
	ASSERT_TRUE(first->Lock());
	// The first window still watches and moves on to 4; the second keeps the 3 it heard last.
	EXPECT_STREQ(first->Label()->Text(), "Count: 4");
	first->Unlock();
	ASSERT_TRUE(second->Lock());
	EXPECT_STREQ(second->Label()->Text(), "Count: 3");
	second->Unlock();

	CloseWindow(first);
	CloseWindow(second);
	ASSERT_TRUE(WaitForIdle());
	// The counter's looper goes last, as both windows hold a messenger to its handler.
	if (looper->Lock())
		looper->Quit();
}
