// BStatusBar: the filled part of the bar and the texts on the captured
// pixels, the messages that drive it, its values' limits and archiving.

#include <Autolock.h>
#include <Message.h>
#include <Messenger.h>
#include <StatusBar.h>
#include <Window.h>

#include "WindowTestFixture.h"

#include <cmath>
#include <memory>

using namespace platform::testing;

namespace {

// Checks a status bar mostly by what it paints: the fill gets this colour, and pixels of it are
// counted along one row and looked for above the bar. The fixture gives the view a known width and
// its preferred height, from which the tests work out where the bar lies. Values are set directly
// or by messages, and a capture or a wait for idle comes before the result is read. Limits and
// defaults are also checked on a bar without a window.
const rgb_color kRed = {200, 0, 0, 255};

class StatusBarTest : public WindowTestFixture
{
protected:
	void SetUp() override
	{
		WindowTestFixture::SetUp();
		fWindow = new BWindow(BRect(100, 100, 339, 179), "status", B_TITLED_WINDOW, 0);
		fBar = new BStatusBar(BRect(10, 10, 209, 40), "progress", "Copying:", "files");
		fWindow->AddChild(fBar);
		fBar->SetBarColor(kRed);
		// The preferred size supplies the height that BarRow() relies on. The width is set
		// afterwards because this call may change it: 199 means 200 columns, of which 198 are left
		// inside the outline.
		fBar->ResizeToPreferred();
		fBar->ResizeTo(199, fBar->Bounds().Height());
		fWindow->Show();
		ASSERT_TRUE(WaitForIdle());
	}

	void TearDown() override
	{
		CloseWindow(fWindow);
		WindowTestFixture::TearDown();
	}

	// The bar's row through its middle, in window coordinates: the view is
	// its preferred height, so the bar is its bottom BarHeight() rows.
	int32 BarRow()
	{
		BAutolock lock(fWindow);
		const BRect frame = fBar->Frame();
		// With the default bar height of 16 this is 8 rows above the view's bottom edge, well
		// inside the fill and clear of the outline.
		return int32(frame.bottom - floorf(fBar->BarHeight() / 2));
	}

	BWindow* fWindow = NULL;
	BStatusBar* fBar = NULL;
};

struct FillCase
{
	const char* name;
	float max;
	float value;
	// Of the 198 pixels inside the bar's outline.
	int32 filled;
};

// The expected fill is 198 * value / max, rounded: a quarter is 49.5 and gives 50, both for 25 of
// 100 and for 2 of 8. Values outside 0 to max count as the nearer limit.
const FillCase kFillCases[] = {
    {"Empty", 100, 0, 0},
    {"AQuarter", 100, 25, 50},
    {"Half", 100, 50, 99},
    {"Full", 100, 100, 198},
    {"PastTheMaximumStaysFull", 100, 250, 198},
    {"BelowZeroStaysEmpty", 100, -20, 0},
    {"OtherMaximum", 8, 2, 50},
};

// Takes only the parameter interface, since the fixture already brings in the test base class and
// TestWithParam would add a second one.
class StatusBarFill : public StatusBarTest, public ::testing::WithParamInterface<FillCase>
{
};

TEST_P(StatusBarFill, FillsTheBarsWidthByValueOverMaximum)
{
	const FillCase& c = GetParam();
	{
		BAutolock lock(fWindow);
		// The maximum goes first so that the value is limited against this case's maximum and not
		// the previous one.
		fBar->SetMaxValue(c.max);
		fBar->SetTo(c.value);
	}
	Image image = Capture(fWindow);
	const int32 row = BarRow();
	BRect frame;
	{
		BAutolock lock(fWindow);
		frame = fBar->Frame();
	}
	// One row high and one column in from each side, which leaves out the outline.
	const BRect inside(frame.left + 1, row, frame.right - 1, row);
	EXPECT_EQ(image.CountPixels(kRed, inside), c.filled);
	// Filled from the left.
	if (c.filled > 0) {
		EXPECT_EQ(image.Pixel(int32(inside.left), row), kRed);
		// With c.filled at 50, offset 49 is the last red pixel and offset 50 the first that is
		// not.
		EXPECT_EQ(image.Pixel(int32(inside.left) + c.filled - 1, row), kRed);
	}
	// A full bar is left out because the pixel after its fill is already the outline, which is
	// checked below.
	if (c.filled < 198) {
		EXPECT_NE(image.Pixel(int32(inside.left) + c.filled, row), kRed);
	}
	// The outline is not part of the fill.
	EXPECT_NE(image.Pixel(int32(frame.left), row), kRed);
	EXPECT_NE(image.Pixel(int32(frame.right), row), kRed);
}

INSTANTIATE_TEST_SUITE_P(Table, StatusBarFill, ::testing::ValuesIn(kFillCases),
                         [](const ::testing::TestParamInfo<FillCase>& info) {
	                         return info.param.name;
                         });

TEST_F(StatusBarTest, LabelsAndTextsShowAboveTheBarAtTheirSides)
{
	BRect frame;
	rgb_color background;
	float barHeight;
	{
		BAutolock lock(fWindow);
		// A full bar puts red across the whole width, so any fill reaching into the text line
		// would be found.
		fBar->SetTo(100);
		frame = fBar->Frame();
		background = fBar->ViewColor();
		barHeight = fBar->BarHeight();
	}
	// Edges are inclusive: a 16 row bar covers bottom - 15 to bottom, so bottom - 16 is the last
	// row above it.
	const BRect line(frame.left, frame.top, frame.right, frame.bottom - barHeight);
	// Rounding down, and starting the other half one column later, keeps any column from being
	// counted on both sides.
	const BRect leftHalf(line.left, line.top, floorf((line.left + line.right) / 2), line.bottom);
	const BRect rightHalf(leftHalf.right + 1, line.top, line.right, line.bottom);

	Image labelsOnly = Capture(fWindow);
	// No red above the bar: the texts are drawn in the text colour.
	EXPECT_EQ(labelsOnly.CountPixels(kRed, line), 0);
	BRect label = labelsOnly.Extent(background, leftHalf);
	BRect trailing = labelsOnly.Extent(background, rightHalf);
	// An invalid extent means that nothing but background was found, and the comparisons below
	// would be meaningless.
	ASSERT_TRUE(label.IsValid()) << "the label";
	ASSERT_TRUE(trailing.IsValid()) << "the trailing label";
	EXPECT_LE(label.left, frame.left + 1);
	EXPECT_GE(trailing.right, frame.right - 2);

	// The text follows the label, the trailing text comes before the
	// trailing label.
	{
		BAutolock lock(fWindow);
		fBar->SetText("a.txt");
		fBar->SetTrailingText("3 of 10");
	}
	Image withTexts = Capture(fWindow);
	BRect left = withTexts.Extent(background, leftHalf);
	BRect right = withTexts.Extent(background, rightHalf);
	// The outer edges stay where the labels put them, and the added texts extend only the inner
	// edges towards the middle.
	EXPECT_EQ(left.left, label.left);
	EXPECT_GT(left.right, label.right);
	EXPECT_EQ(right.right, trailing.right);
	EXPECT_LT(right.left, trailing.left);
}

TEST_F(StatusBarTest, MessagesUpdateAndResetIt)
{
	BMessage update(B_UPDATE_STATUS_BAR);
	update.AddFloat("delta", 30);
	update.AddString("text", "notes.txt");
	update.AddString("trailing_text", "1 of 3");
	BMessenger messenger(fBar);
	// Delivered through the window's thread, so the values are read only after the wait below.
	ASSERT_EQ(messenger.SendMessage(&update), B_OK);
	BMessage more(B_UPDATE_STATUS_BAR);
	more.AddFloat("delta", 12.5);
	ASSERT_EQ(messenger.SendMessage(&more), B_OK);
	ASSERT_TRUE(WaitForIdle());
	{
		BAutolock lock(fWindow);
		// Each delta adds to the current value: 0 + 30 + 12.5.
		EXPECT_FLOAT_EQ(fBar->CurrentValue(), 42.5);
		EXPECT_STREQ(fBar->Text(), "notes.txt") << "a message without texts keeps them";
		EXPECT_STREQ(fBar->TrailingText(), "1 of 3");
		fBar->SetMaxValue(10);
		EXPECT_FLOAT_EQ(fBar->CurrentValue(), 10) << "kept within a lower maximum";
	}

	BMessage reset(B_RESET_STATUS_BAR);
	reset.AddString("label", "Moving:");
	ASSERT_EQ(messenger.SendMessage(&reset), B_OK);
	ASSERT_TRUE(WaitForIdle());
	BAutolock lock(fWindow);
	EXPECT_FLOAT_EQ(fBar->CurrentValue(), 0);
	// A reset also brings back the default maximum, undoing the 10 set above.
	EXPECT_FLOAT_EQ(fBar->MaxValue(), 100);
	EXPECT_STREQ(fBar->Label(), "Moving:");
	// Unlike an update, a reset clears what its message does not name: with only a label given,
	// the trailing label and both texts become empty.
	EXPECT_STREQ(fBar->TrailingLabel(), "");
	EXPECT_STREQ(fBar->Text(), "");
	EXPECT_STREQ(fBar->TrailingText(), "");
}

TEST_F(StatusBarTest, BarHeightSetsTheViewsHeight)
{
	BAutolock lock(fWindow);
	const float before = fBar->Bounds().Height();
	EXPECT_FLOAT_EQ(fBar->BarHeight(), 16);
	fBar->SetBarHeight(30);
	EXPECT_FLOAT_EQ(fBar->BarHeight(), 30);
	// Going from 16 to 30 adds 14 rows, and the view grows by exactly that; the room for the text
	// line is unchanged.
	EXPECT_FLOAT_EQ(fBar->Bounds().Height(), before + 14);
	float width, height;
	fBar->GetPreferredSize(&width, &height);
	EXPECT_FLOAT_EQ(height, before + 14);
	// Both labels share one line, so the preferred width must hold them side by side.
	EXPECT_GE(width, fBar->StringWidth("Copying:") + fBar->StringWidth("files"));
}

TEST_F(StatusBarTest, ArchiveKeepsLabelsTextsValuesAndColour)
{
	BMessage archive;
	{
		BAutolock lock(fWindow);
		fBar->SetMaxValue(40);
		fBar->SetTo(10, "b.txt", "2 of 4");
		fBar->SetBarHeight(20);
		ASSERT_EQ(fBar->Archive(&archive), B_OK);
	}
	// Owns the restored object; the cast pointer below merely views it and must not be deleted.
	std::unique_ptr<BArchivable> object(instantiate_object(&archive));
	BStatusBar* copy = dynamic_cast<BStatusBar*>(object.get());
	ASSERT_NE(copy, nullptr);
	EXPECT_STREQ(copy->Name(), "progress");
	EXPECT_STREQ(copy->Label(), "Copying:");
	EXPECT_STREQ(copy->TrailingLabel(), "files");
	EXPECT_STREQ(copy->Text(), "b.txt");
	EXPECT_STREQ(copy->TrailingText(), "2 of 4");
	EXPECT_FLOAT_EQ(copy->MaxValue(), 40);
	EXPECT_FLOAT_EQ(copy->CurrentValue(), 10);
	EXPECT_FLOAT_EQ(copy->BarHeight(), 20);
	// This colour was set in SetUp, so it can only have come through the archive.
	EXPECT_EQ(copy->BarColor(), kRed);
}

TEST(StatusBar, StartsEmptyAndKeepsItsValueWithinLimits)
{
	BStatusBar bar(BRect(0, 0, 99, 30), "bar");
	EXPECT_STREQ(bar.Label(), "");
	EXPECT_STREQ(bar.TrailingLabel(), "");
	EXPECT_STREQ(bar.Text(), "");
	EXPECT_FLOAT_EQ(bar.CurrentValue(), 0);
	EXPECT_FLOAT_EQ(bar.MaxValue(), 100);
	EXPECT_EQ(bar.BarColor(), ui_color(B_STATUS_BAR_COLOR));
	bar.Update(60);
	bar.Update(60);
	// 60 + 60 would be 120 and stops at the maximum of 100. The next update would give -50 and
	// stops at 0, while its text still replaces the old one.
	EXPECT_FLOAT_EQ(bar.CurrentValue(), 100);
	bar.Update(-150, "back");
	EXPECT_FLOAT_EQ(bar.CurrentValue(), 0);
	EXPECT_STREQ(bar.Text(), "back");
	bar.SetMaxValue(0);
	EXPECT_FLOAT_EQ(bar.MaxValue(), 1) << "a maximum must be positive";
	// NaN compares false with everything, so plain range checks can let it through. The value was
	// 0 before, so this holds whether NaN is ignored or turned into 0.
	bar.SetTo(NAN);
	EXPECT_FLOAT_EQ(bar.CurrentValue(), 0);
}

} // namespace
