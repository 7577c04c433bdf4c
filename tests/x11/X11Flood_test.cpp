// A window that cannot keep up while the server floods it with input: the
// display never waits for it, other windows keep getting their input, the
// busy one gets the latest position and every press, and quitting it in the
// middle of the flood leaves nothing stuck.

#include <View.h>
#include <Window.h>

#include "X11TestSupport.h"

#include <atomic>

using namespace platform::testing;

namespace {

// Slow to handle moves, and redrawing all the time.
class BusyView : public BView
{
public:
	explicit BusyView(BRect frame)
	    : BView(frame, "busy", B_FOLLOW_ALL, B_WILL_DRAW | B_PULSE_NEEDED)
	{
	}

	void MouseMoved(BPoint where, uint32 transit, const BMessage*) override
	{
		fMoves++;
		// The pointer leaving for the other window is no position in here.
		if (transit != B_EXITED_VIEW) {
			fLastX = int32(where.x);
			fLastY = int32(where.y);
		}
		snooze(200);
	}

	void MouseDown(BPoint) override { fDowns++; }

	void Pulse() override { Invalidate(); }

	void Draw(BRect) override
	{
		fDraws++;
		SetHighColor(make_color(uint8(fDraws * 7), 100, 200));
		FillRect(Bounds());
	}

	std::atomic<int32> fMoves{0};
	std::atomic<int32> fLastX{-1};
	std::atomic<int32> fLastY{-1};
	std::atomic<int32> fDowns{0};
	std::atomic<int32> fDraws{0};
};

class ClickView : public BView
{
public:
	explicit ClickView(BRect frame) : BView(frame, "clicks", B_FOLLOW_ALL, 0) {}
	void MouseDown(BPoint) override { fDowns++; }
	std::atomic<int32> fDowns{0};
};

class X11FloodTest : public X11TestFixture
{
protected:
	void SetUp() override
	{
		X11TestFixture::SetUp();
		fBusyWindow = new BWindow(BRect(100, 100, 399, 299), "Busy", B_TITLED_WINDOW, 0);
		fBusy = new BusyView(fBusyWindow->Bounds());
		fBusyWindow->AddChild(fBusy);
		fBusyWindow->SetPulseRate(20000);
		fOtherWindow = new BWindow(BRect(500, 100, 699, 199), "Other", B_TITLED_WINDOW, 0);
		fOther = new ClickView(fOtherWindow->Bounds());
		fOtherWindow->AddChild(fOther);
		fBusyWindow->Show();
		fOtherWindow->Show();
		Settle();
	}

	void TearDown() override
	{
		CloseWindow(fBusyWindow);
		CloseWindow(fOtherWindow);
		X11TestFixture::TearDown();
	}

	// Far more moves than the window's queue holds or its view can handle.
	void Flood(int32 count)
	{
		for (int32 i = 0; i < count; i++)
			fClient.MovePointer(110 + i % 280, 110 + (i / 280) % 180);
	}

	BWindow* fBusyWindow;
	BusyView* fBusy;
	BWindow* fOtherWindow;
	ClickView* fOther;
};

TEST_F(X11FloodTest, ABusyWindowGetsTheLatestPositionAndEveryPressWhileOthersGoOn)
{
	const int32 kMoves = 600;
	Flood(kMoves);
	fClient.MovePointer(177, 166);
	fClient.Button(1, true);
	fClient.Button(1, false);
	// Another window's click goes through while the busy one still works.
	fClient.Click(600, 150);
	// The busy window works through its moves: slow, more so under TSan.
	Settle(30000000);
	EXPECT_EQ(fOther->fDowns.load(), 1);
	EXPECT_EQ(fBusy->fDowns.load(), 1);
	EXPECT_EQ(fBusy->fLastX.load(), 77);
	EXPECT_EQ(fBusy->fLastY.load(), 66);
	// Every move is kept (the window's input gate holds them), or folded
	// into later ones where the window had no room: never more than sent
	// plus the last one and the leaving for the other window.
	EXPECT_LE(fBusy->fMoves.load(), kMoves + 2);
	EXPECT_GT(fBusy->fDraws.load(), 1);
}

TEST_F(X11FloodTest, QuittingTheBusyWindowDuringTheFloodLeavesNothingStuck)
{
	Flood(800);
	fClient.Sync();
	CloseWindow(fBusyWindow);
	fBusyWindow = NULL;
	// Its late events find no surface.
	Flood(800);
	fClient.Click(600, 150);
	Settle();
	EXPECT_EQ(FindWindow("Busy"), nullptr);
	EXPECT_EQ(fOther->fDowns.load(), 1);
}

} // namespace
