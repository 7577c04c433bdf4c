// The X server goes away under a running application: it is asked to quit,
// its windows are asked in turn, and it ends cleanly.

#include <Application.h>
#include <Window.h>

#include "X11TestSupport.h"
#include "XvfbServer.h"

#include <atomic>
#include <thread>

using namespace platform::testing;

namespace {

std::atomic<int32> sWindowsAsked(0);
std::atomic<int32> sApplicationAsked(0);

class AskedWindow : public BWindow
{
public:
	AskedWindow() : BWindow(BRect(100, 100, 299, 199), "Asked", B_TITLED_WINDOW, 0) {}

	bool QuitRequested() override
	{
		sWindowsAsked++;
		return true;
	}
};

class GoneApplication : public BApplication
{
public:
	GoneApplication() : BApplication("application/x-vnd.lumo-server-gone") {}

	void ReadyToRun() override
	{
		(new AskedWindow)->Show();
		// The server goes once the window is on it.
		fKiller = std::thread([] {
			WaitForDisplay();
			XvfbServer::Shared()->Stop();
		});
	}

	bool QuitRequested() override
	{
		sApplicationAsked++;
		return BApplication::QuitRequested();
	}

	std::thread fKiller;
};

TEST(X11ServerGoneTest, TheApplicationIsAskedToQuitAndEnds)
{
	ASSERT_STREQ(DisplayName(), "x11");
	ASSERT_NE(XvfbServer::Shared(), nullptr);
	GoneApplication* application = new GoneApplication;
	application->Run();
	application->fKiller.join();
	EXPECT_EQ(sApplicationAsked.load(), 1);
	EXPECT_EQ(sWindowsAsked.load(), 1);
	EXPECT_TRUE(AllWindows().empty());
	delete application;
}

} // namespace
