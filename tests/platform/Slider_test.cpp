// BSlider: dragging the thumb and clicking the bar through real mouse
// events, keys, the messages it sends, the value's limits, and where the
// thumb and the hash marks show on the captured pixels.

#include <Autolock.h>
#include <Message.h>
#include <Slider.h>
#include <Window.h>

#include "WindowTestFixture.h"

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

using namespace platform::testing;

namespace {

// Drives a slider from 0 to 100 with mouse and keys and compares the messages it sends, its value
// and its pixels with what the input should give. The window files each message into one of two
// lists, for changes during a drag and for finished changes. It does so on its own thread, so a
// test sends input, waits for idle and then reads copies of the lists. Limits, point conversion
// and archiving are checked on sliders without a window.
const uint32 kChanged = 'schg';
const uint32 kDragging = 'sdrg';

// Notes the "be:value" of each slider message it gets.
class SliderWindow : public BWindow
{
public:
	SliderWindow() : BWindow(BRect(100, 100, 339, 199), "slider test", B_TITLED_WINDOW, 0) {}

	// Slider messages are kept here and the rest go to the base class. The fallback of -1 lies
	// outside the slider's limits, so a message lacking the value shows up as a wrong entry.
	void MessageReceived(BMessage* message) override
	{
		if (message->what == kChanged || message->what == kDragging) {
			std::lock_guard<std::mutex> guard(fLock);
			(message->what == kChanged ? fChanged : fDragged)
			    .push_back(message->GetInt32("be:value", -1));
			return;
		}
		BWindow::MessageReceived(message);
	}

	// Returns a copy made under the lock, so the caller can compare it while the window's thread
	// goes on adding. Without waiting for idle first, late messages may be missing.
	std::vector<int32> Changed()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fChanged;
	}

	std::vector<int32> Dragged()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fDragged;
	}

private:
	// Guards both lists, which the window's thread writes and the test's thread reads.
	std::mutex fLock;
	std::vector<int32> fChanged;
	std::vector<int32> fDragged;
};

class SliderTest : public WindowTestFixture
{
protected:
	void SetUp() override
	{
		WindowTestFixture::SetUp();
		fWindow = new SliderWindow;
		fSlider =
		    new BSlider(BRect(10, 10, 209, 69), "slider", "Volume", new BMessage(kChanged), 0, 100);
		// Sent while the thumb is being dragged, whereas the message given to the constructor is
		// sent when a change is complete.
		fSlider->SetModificationMessage(new BMessage(kDragging));
		fSlider->SetHashMarks(B_HASH_MARKS_BOTTOM);
		// Eleven marks leave ten equal gaps, one for every 10 units.
		fSlider->SetHashMarkCount(11);
		fSlider->SetLimitLabels("Min", "Max");
		// A control without a target of its own gets its window as target on being attached, which
		// is how the messages reach SliderWindow.
		fWindow->AddChild(fSlider);
		fWindow->Show();
		ASSERT_TRUE(WaitForIdle());
	}

	void TearDown() override
	{
		CloseWindow(fWindow);
		WindowTestFixture::TearDown();
	}

	// Where the thumb's centre is for a value, in window coordinates.
	BPoint WindowPointFor(int32 value)
	{
		BAutolock lock(fWindow);
		const BRect bar = fSlider->BarFrame();
		int32 minimum, maximum;
		fSlider->GetLimits(&minimum, &maximum);
		// Maps the value linearly onto the bar: 30 in 0 to 100 lies 30% of the width from its left
		// edge. The limits must differ, or this divides zero by zero.
		const float x = bar.left + float(value - minimum) / float(maximum - minimum) * bar.Width();
		return fSlider->ConvertToParent(BPoint(x, (bar.top + bar.bottom) / 2));
	}

	int32 Value()
	{
		BAutolock lock(fWindow);
		return fSlider->Value();
	}

	SliderWindow* fWindow = NULL;
	BSlider* fSlider = NULL;
};

} // namespace

TEST_F(SliderTest, DraggingTheThumbReportsEachChangeThenTheEnd)
{
	MouseDown(fWindow, WindowPointFor(0));
	MoveMouse(fWindow, WindowPointFor(30));
	MoveMouse(fWindow, WindowPointFor(60));
	// Past the end of the bar the thumb stops at the maximum.
	MoveMouse(fWindow, WindowPointFor(100) + BPoint(40, 25));
	MouseUp(fWindow, WindowPointFor(100) + BPoint(40, 25));
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Value(), 100);
	// One entry per move. The press on the thumb's centre at 0 and the release at the last
	// position change no value and so add none.
	EXPECT_EQ(fWindow->Dragged(), (std::vector<int32>{30, 60, 100}));
	EXPECT_EQ(fWindow->Changed(), std::vector<int32>{100});
}

TEST_F(SliderTest, GrabbedOffCentreTheThumbKeepsItsGrip)
{
	{
		BAutolock lock(fWindow);
		fSlider->SetValue(50);
	}
	// Caught three pixels right of its centre: the press alone changes nothing.
	const BPoint grip = WindowPointFor(50) + BPoint(3, 0);
	MouseDown(fWindow, grip);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Value(), 50);
	// The same three pixels are added here, so the thumb's centre lands on 70. On a bar that fits
	// the 200 pixel wide view, three pixels are at least 1.5 units, so a lost grip would show as
	// another value.
	MoveMouse(fWindow, WindowPointFor(70) + BPoint(3, 0));
	MouseUp(fWindow, WindowPointFor(70) + BPoint(3, 0));
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Value(), 70);
	EXPECT_EQ(fWindow->Changed(), std::vector<int32>{70});
}

TEST_F(SliderTest, ClickOnTheBarMovesTheThumbThere)
{
	Click(fWindow, WindowPointFor(80));
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Value(), 80);
	// The press moves the thumb and reports it as a drag; the release then reports the finished
	// change, giving one 80 in each list.
	EXPECT_EQ(fWindow->Dragged(), std::vector<int32>{80});
	EXPECT_EQ(fWindow->Changed(), std::vector<int32>{80});
}

TEST_F(SliderTest, KeysStepAndJumpToTheLimits)
{
	{
		BAutolock lock(fWindow);
		fSlider->SetKeyIncrementValue(5);
		// Keys are delivered to the focused view.
		fSlider->MakeFocus(true);
	}
	TypeKey(fWindow, B_RIGHT_ARROW);
	TypeKey(fWindow, B_UP_ARROW);
	TypeKey(fWindow, B_END);
	TypeKey(fWindow, B_RIGHT_ARROW);
	TypeKey(fWindow, B_LEFT_ARROW);
	TypeKey(fWindow, B_HOME);
	TypeKey(fWindow, B_DOWN_ARROW);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Value(), 0);
	// Keys at a limit change nothing and send nothing.
	EXPECT_EQ(fWindow->Changed(), (std::vector<int32>{5, 10, 100, 95, 0}));
	EXPECT_TRUE(fWindow->Dragged().empty());
}

TEST_F(SliderTest, DisabledSliderIgnoresTheMouse)
{
	{
		BAutolock lock(fWindow);
		fSlider->SetEnabled(false);
	}
	// The same click that moves an enabled slider to 80.
	Click(fWindow, WindowPointFor(80));
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Value(), 0);
	EXPECT_TRUE(fWindow->Changed().empty());
}

TEST_F(SliderTest, ThumbAndHashMarksShowWhereTheValueIs)
{
	{
		BAutolock lock(fWindow);
		fSlider->SetValue(50);
	}
	Image image = Capture(fWindow);
	BRect hashes, bar, thumb;
	rgb_color border, background;
	{
		BAutolock lock(fWindow);
		// The frames are in the slider's own coordinates and the captured image in the window's,
		// so each is converted before pixels are looked up.
		hashes = fSlider->ConvertToParent(fSlider->HashMarksFrame());
		bar = fSlider->ConvertToParent(fSlider->BarFrame());
		thumb = fSlider->ConvertToParent(fSlider->ThumbFrame());
		// The thumb's outline and the hash marks share this colour, which is why the marks can be
		// counted by it.
		border = tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_4_TINT);
		background = fSlider->ViewColor();
	}
	// The thumb is centred on the middle of the bar.
	EXPECT_FLOAT_EQ((thumb.left + thumb.right) / 2, roundf((bar.left + bar.right) / 2));
	EXPECT_EQ(image.Pixel(int32(thumb.left), int32(thumb.top)), border) << "thumb's outline";

	// Eleven marks below the band, none above it.
	const int32 markRow = int32(hashes.bottom) - 1;
	int32 marks = 0;
	// The right edge is included because the last mark stands on it. A count of 11 also means that
	// each mark is one pixel wide in this row.
	for (int32 x = int32(bar.left); x <= int32(bar.right); x++) {
		if (image.Pixel(x, markRow) == border)
			marks++;
	}
	EXPECT_EQ(marks, 11);
	for (int32 i = 0; i <= 10; i++) {
		const int32 x = int32(roundf(bar.left + i * bar.Width() / 10));
		EXPECT_EQ(image.Pixel(x, markRow), border) << "mark " << i;
		// Three pixels right of a mark must be plain background, so the marks have to be further
		// apart than that.
		EXPECT_EQ(image.Pixel(x + 3, markRow), background) << "between marks " << i;
	}
	EXPECT_EQ(image.CountPixels(border, BRect(bar.left, hashes.top - 6, bar.right, hashes.top - 1)),
	          0)
	    << "no marks above";
}

TEST(Slider, LimitsPositionsAndArchive)
{
	BSlider slider(BRect(0, 0, 109, 39), "s", NULL, NULL, -50, 50);
	// A new slider starts at its minimum, not at zero.
	EXPECT_EQ(slider.Value(), -50);
	slider.SetValue(500);
	EXPECT_EQ(slider.Value(), 50);
	EXPECT_FLOAT_EQ(slider.Position(), 1.0f);
	slider.SetPosition(0.25f);
	// A quarter of the way from -50 to 50 is -50 + 25 = -25. The limits set next start at 0 and
	// pull the value up to it.
	EXPECT_EQ(slider.Value(), -25);
	slider.SetLimits(0, 10);
	EXPECT_EQ(slider.Value(), 0);
	slider.SetLimits(20, 5);
	int32 minimum, maximum;
	slider.GetLimits(&minimum, &maximum);
	// Reversed limits collapse onto the minimum, so 20 and 5 give 20 and 20.
	EXPECT_EQ(minimum, 20);
	EXPECT_EQ(maximum, 20);

	slider.SetLimits(0, 100);
	const BRect bar = slider.BarFrame();
	// Points beyond either end of the bar count as that end.
	EXPECT_EQ(slider.ValueForPoint(BPoint(bar.left - 20, 0)), 0);
	EXPECT_EQ(slider.ValueForPoint(BPoint(bar.right + 20, 0)), 100);
	EXPECT_EQ(slider.ValueForPoint(BPoint((bar.left + bar.right) / 2, 0)), 50);

	BSlider vertical(BRect(0, 0, 39, 109), "v", NULL, NULL, 0, 10, B_VERTICAL);
	const BRect column = vertical.BarFrame();
	EXPECT_GT(column.Height(), column.Width());
	// Values grow upwards while y grows downwards, so the vertical mapping is reversed.
	EXPECT_EQ(vertical.ValueForPoint(BPoint(0, column.top)), 10) << "maximum at the top";
	EXPECT_EQ(vertical.ValueForPoint(BPoint(0, column.bottom)), 0);

	// These properties are changed before archiving, so a restored slider cannot match just by
	// having been freshly constructed.
	slider.SetValue(42);
	slider.SetHashMarks(B_HASH_MARKS_BOTH);
	slider.SetHashMarkCount(5);
	slider.SetLimitLabels("low", "high");
	slider.SetKeyIncrementValue(3);
	slider.SetModificationMessage(new BMessage(kDragging));
	BMessage archive;
	ASSERT_EQ(slider.Archive(&archive), B_OK);
	// The cast yields null if another class was instantiated. The caller owns the restored object,
	// hence the delete at the end.
	BSlider* restored = dynamic_cast<BSlider*>(instantiate_object(&archive));
	ASSERT_NE(restored, nullptr);
	EXPECT_EQ(restored->Value(), 42);
	EXPECT_EQ(restored->HashMarks(), B_HASH_MARKS_BOTH);
	EXPECT_EQ(restored->HashMarkCount(), 5);
	EXPECT_STREQ(restored->MinLimitLabel(), "low");
	EXPECT_STREQ(restored->MaxLimitLabel(), "high");
	EXPECT_EQ(restored->KeyIncrementValue(), 3);
	ASSERT_NE(restored->ModificationMessage(), nullptr);
	EXPECT_EQ(restored->ModificationMessage()->what, kDragging);
	delete restored;
}
