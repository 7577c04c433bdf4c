// Without a window manager the display itself brings an activated window to
// the front, as the Be API's Activate() does.

#include <View.h>
#include <Window.h>

#include "X11TestSupport.h"

namespace {

class X11StackingTest : public X11TestFixture
{
protected:
	BWindow* OpenFilled(BRect frame, rgb_color colour)
	{
		BWindow* window = new BWindow(frame, "Stacked", B_TITLED_WINDOW, 0);
		BView* view = new BView(window->Bounds(), "fill", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		view->SetViewColor(colour);
		window->AddChild(view);
		window->Show();
		Settle();
		return window;
	}

	// What the screen shows at a point of the root window.
	uint32 ScreenPixel(int32 x, int32 y)
	{
		std::vector<uint32> pixels = fClient.Pixels(fClient.Root(), 1, 1, x, y);
		return pixels.empty() ? 0xdeadbeef : pixels[0];
	}
};

TEST_F(X11StackingTest, ActivateBringsTheWindowToTheFront)
{
	BWindow* back = OpenFilled(BRect(100, 100, 299, 249), make_color(200, 0, 0));
	BWindow* front = OpenFilled(BRect(150, 150, 349, 299), make_color(0, 0, 200));
	// Where the two overlap, the one shown last covers the other.
	EXPECT_EQ(ScreenPixel(200, 200), 0x0000c8u);
	EXPECT_EQ(ScreenPixel(120, 120), 0xc80000u);

	back->Activate();
	Settle();
	EXPECT_EQ(ScreenPixel(200, 200), 0xc80000u);
	EXPECT_TRUE(back->IsActive());

	front->Activate();
	Settle();
	EXPECT_EQ(ScreenPixel(200, 200), 0x0000c8u);
	CloseWindow(back);
	CloseWindow(front);
}

} // namespace
