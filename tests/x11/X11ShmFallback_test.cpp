// A server that cannot attach our shared memory (another IPC namespace, as
// on another machine): the attach fails and the window's pixels still reach
// the screen, put in the requests.

#include <View.h>
#include <Window.h>

#include "X11TestSupport.h"

using namespace platform::testing;

namespace {

const bool kServerOfItsOwn = [] {
	setenv("LUMO_TEST_DISPLAY", "xvfb-own-ipc", 1);
	return true;
}();

class StripesView : public BView
{
public:
	explicit StripesView(BRect frame) : BView(frame, "stripes", B_FOLLOW_ALL, B_WILL_DRAW) {}

	void Draw(BRect) override
	{
		for (int32 x = 0; x < Bounds().Width(); x += 10) {
			SetHighColor(make_color(uint8(x), uint8(200 - x / 2), 90));
			FillRect(BRect(x, 0, x + 4, Bounds().bottom));
		}
		DrawString("no shared memory", BPoint(10, 50));
	}
};

class X11ShmFallbackTest : public X11TestFixture
{
};

TEST_F(X11ShmFallbackTest, AFailedAttachFallsBackToPlainPuts)
{
	if (getenv("LUMO_TEST_SHARED_IPC") != NULL)
		GTEST_SKIP() << "no IPC namespace of its own for the server here";
	unsetenv("LUMO_X11_NO_SHM");
	BWindow* window = new BWindow(BRect(30, 30, 429, 229), "Fallback", B_TITLED_WINDOW, 0);
	window->AddChild(new StripesView(window->Bounds()));
	window->Show();
	Settle();
	EXPECT_FALSE(UsesSharedMemory(window));
	std::vector<uint32> shown = ServerPixels(window);
	EXPECT_EQ(shown, CapturedPixels(window));
	ASSERT_FALSE(shown.empty());
	EXPECT_EQ(shown[2], 0x00c85au);
	CloseWindow(window);
}

} // namespace
