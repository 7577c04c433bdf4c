#pragma once

// A fixture for tests that make windows. It provides a BApplication (one per
// process, made on first use and kept: the Be API allows no second one) and
// fails a test that leaves windows or loopers behind. Leftover windows are
// closed, so one leaking test does not fail the ones after it.

#include <gtest/gtest.h>

#include <Application.h>
#include <Window.h>

#include "PlatformTesting.h"

#include <mutex>
#include <string>
#include <vector>

// A record of what hooks saw, written by window threads and read by the
// test after WaitForIdle().
class EventLog
{
public:
	void Add(const std::string& entry)
	{
		std::lock_guard<std::mutex> lock(fLock);
		fEntries.push_back(entry);
	}
	std::vector<std::string> Take()
	{
		std::lock_guard<std::mutex> lock(fLock);
		std::vector<std::string> entries;
		entries.swap(fEntries);
		return entries;
	}

private:
	std::mutex fLock;
	std::vector<std::string> fEntries;
};

class WindowTestFixture : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (be_app == NULL)
			new BApplication("application/x-vnd.lumo-test");
		ASSERT_TRUE(platform::testing::WaitForIdle());
		fLoopersAtStart = platform::testing::CountLoopers();
		fWindowsAtStart = platform::testing::AllWindows().size();
	}

	void TearDown() override
	{
		EXPECT_TRUE(platform::testing::WaitForIdle()) << "loopers still busy after the test";
		std::vector<BWindow*> windows = platform::testing::AllWindows();
		if (windows.size() > fWindowsAtStart) {
			std::string titles;
			for (size_t i = fWindowsAtStart; i < windows.size(); i++) {
				BWindow* window = windows[i];
				if (!window->Lock())
					continue;
				titles += std::string(" \"") + window->Title() + "\"";
				window->Quit();
			}
			ADD_FAILURE() << "windows left open:" << titles;
			platform::testing::WaitForIdle();
		}
		EXPECT_EQ(platform::testing::CountLoopers(), fLoopersAtStart) << "loopers leaked";
	}

	// Closes a window from the test's thread, as its owner would.
	static void CloseWindow(BWindow* window)
	{
		if (window != NULL && window->Lock())
			window->Quit();
	}

private:
	int32 fLoopersAtStart = 0;
	size_t fWindowsAtStart = 0;
};
