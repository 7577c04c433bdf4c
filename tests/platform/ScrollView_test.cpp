// BScrollView and BScrollBar: geometry around the target, scrolling the
// target through the bar's value and the mouse, bars following a view
// that scrolls itself, and the border's look.

#include <Autolock.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <TextView.h>
#include <Window.h>

#include "WindowTestFixture.h"

#include <cmath>

using namespace platform::testing;

namespace {

// Checks a scroll view and its bars from two sides: frames and values on views without a window,
// then mouse, keys and captured pixels in a shown window. The geometry cases run from a table and
// learn through this target whether the scroll view announced itself. The window tests share one
// fixture whose bar scrolls a plain view; input goes in by bar position, the queue is drained, and
// the value is then read under the window's lock. The rule checked throughout is that a bar's
// value and its target's bounds origin stay equal, whichever of the two moved.
class NotedTarget : public BView
{
public:
	NotedTarget(BRect frame) : BView(frame, "target", B_FOLLOW_NONE, B_WILL_DRAW) {}

	void TargetedByScrollView(BScrollView* scrollView) override { targetedBy = scrollView; }

	BScrollView* targetedBy = NULL;
};

// One table row. The expected border size is written out beside the style, so the test does not
// derive it from the class it checks.
struct GeometryCase
{
	const char* name;
	bool horizontal;
	bool vertical;
	border_style border;
	// Pixels on each side, so a frame grows by twice this in each direction.
	float borderSize;
};

const GeometryCase kGeometryCases[] = {
    {"FancyNoBars", false, false, B_FANCY_BORDER, 2},
    {"FancyBothBars", true, true, B_FANCY_BORDER, 2},
    {"PlainVertical", false, true, B_PLAIN_BORDER, 1},
    {"NoBorderHorizontal", true, false, B_NO_BORDER, 0},
};

class ScrollViewGeometry : public ::testing::TestWithParam<GeometryCase>
{
};

} // namespace

TEST_P(ScrollViewGeometry, WrapsTheTargetWithBorderAndBars)
{
	const GeometryCase& c = GetParam();
	const float v = c.vertical ? B_V_SCROLL_BAR_WIDTH : 0;
	const float h = c.horizontal ? B_H_SCROLL_BAR_HEIGHT : 0;
	const float b = c.borderSize;
	// On the heap because the scroll view becomes its parent, and a view deletes its children when
	// it is destroyed.
	NotedTarget* target = new NotedTarget(BRect(20, 30, 119, 79));
	BScrollView scrollView("scroller", target, B_FOLLOW_NONE, 0, c.horizontal, c.vertical,
	                       c.border);

	// The scroll view grows outwards around the target. With a plain border and a vertical bar, b
	// is 1, so the frame runs from (19, 29) to (120 + v, 80), and the target moves to (1, 1, 100,
	// 50) inside it, still 100 by 50 pixels.
	EXPECT_EQ(scrollView.Frame(), BRect(20 - b, 30 - b, 119 + b + v, 79 + b + h));
	EXPECT_EQ(target->Frame(), BRect(b, b, b + 99, b + 49));
	EXPECT_EQ(target->Parent(), &scrollView);
	EXPECT_EQ(scrollView.Target(), target);
	EXPECT_EQ(target->targetedBy, &scrollView);
	EXPECT_EQ(scrollView.Border(), c.border);

	BScrollBar* vertical = scrollView.ScrollBar(B_VERTICAL);
	BScrollBar* horizontal = scrollView.ScrollBar(B_HORIZONTAL);
	EXPECT_EQ(vertical != NULL, c.vertical);
	EXPECT_EQ(horizontal != NULL, c.horizontal);
	BRect bounds = scrollView.Bounds();
	if (vertical != NULL) {
		// BRect edges are inclusive: the target's last column is b + 99, so the bar starts at b +
		// 100 with neither gap nor overlap. The horizontal bar follows the same rule with rows.
		EXPECT_EQ(vertical->Frame(), BRect(b + 100, b, bounds.right - b, b + 49));
		EXPECT_EQ(vertical->Target(), target);
		EXPECT_EQ(vertical->Orientation(), B_VERTICAL);
	}
	if (horizontal != NULL) {
		EXPECT_EQ(horizontal->Frame(), BRect(b, b + 50, b + 99, bounds.bottom - b));
		EXPECT_EQ(horizontal->Target(), target);
	}

	float width, height;
	scrollView.GetPreferredSize(&width, &height);
	// Sizes here are right minus left, one less than the pixel count: the 100 pixel wide target
	// counts as 99.
	EXPECT_FLOAT_EQ(width, 99 + 2 * b + v);
	EXPECT_FLOAT_EQ(height, 49 + 2 * b + h);
}

INSTANTIATE_TEST_SUITE_P(Table, ScrollViewGeometry, ::testing::ValuesIn(kGeometryCases),
                         [](const ::testing::TestParamInfo<GeometryCase>& info) {
	                         // The name becomes part of the test's name, so it must be unique and
	                         // hold no spaces or punctuation.
	                         return info.param.name;
                         });

TEST(ScrollBar, ValueScrollsTheTargetWithinTheRange)
{
	// Declared before the bars, so it is destroyed after them and no bar outlives the view it
	// points to.
	BView target(BRect(0, 0, 99, 99), "target", B_FOLLOW_NONE, 0);
	BScrollBar vertical(BRect(0, 0, 13, 99), "v", &target, 0, 100, B_VERTICAL);
	BScrollBar horizontal(BRect(0, 0, 99, 13), "h", &target, 0, 50, B_HORIZONTAL);

	vertical.SetValue(40);
	horizontal.SetValue(25);
	// Each bar moves its own axis and leaves the other offset alone.
	EXPECT_EQ(target.Bounds().LeftTop(), BPoint(25, 40));
	vertical.SetValue(500);
	EXPECT_FLOAT_EQ(vertical.Value(), 100);
	EXPECT_FLOAT_EQ(target.Bounds().top, 100);
	vertical.SetValue(-3);
	EXPECT_FLOAT_EQ(vertical.Value(), 0);
	EXPECT_FLOAT_EQ(target.Bounds().top, 0);
	EXPECT_FLOAT_EQ(target.Bounds().left, 25);

	// A smaller range pulls the value (and the target) back into it.
	horizontal.SetRange(0, 10);
	EXPECT_FLOAT_EQ(horizontal.Value(), 10);
	EXPECT_FLOAT_EQ(target.Bounds().left, 10);
	float min, max;
	// A reversed range collapses onto its minimum: (5, 2) becomes 5 to 5.
	horizontal.SetRange(5, 2);
	horizontal.GetRange(&min, &max);
	EXPECT_FLOAT_EQ(min, 5);
	EXPECT_FLOAT_EQ(max, 5);

	// A target that scrolls itself brings its bars along at once, and
	// finds them by orientation.
	EXPECT_EQ(target.ScrollBar(B_VERTICAL), &vertical);
	EXPECT_EQ(target.ScrollBar(B_HORIZONTAL), &horizontal);
	// The current left is passed back in, so only the vertical offset changes.
	target.ScrollTo(BPoint(target.Bounds().left, 70));
	EXPECT_FLOAT_EQ(vertical.Value(), 70);

	vertical.SetProportion(3);
	EXPECT_FLOAT_EQ(vertical.Proportion(), 1);
	// The cast picks the overload taking a view; a bare NULL could also mean the one taking a
	// name. Once detached, the bar's new value of 60 must leave the target at 70.
	vertical.SetTarget((BView*)NULL);
	vertical.SetValue(60);
	EXPECT_FLOAT_EQ(target.Bounds().top, 70);
}

namespace {

class ScrollBarMouseTest : public WindowTestFixture
{
protected:
	void SetUp() override
	{
		WindowTestFixture::SetUp();
		fWindow = new BWindow(BRect(100, 100, 399, 399), "scroll test", B_TITLED_WINDOW, 0);
		fTarget = new BView(BRect(10, 10, 209, 209), "target", B_FOLLOW_NONE, B_WILL_DRAW);
		fScrollView = new BScrollView("scroller", fTarget, B_FOLLOW_NONE, 0, false, true);
		fWindow->AddChild(fScrollView);
		fBar = fScrollView->ScrollBar(B_VERTICAL);
		fBar->SetRange(0, 300);
		// The arrow step and the trough step differ, so a resulting value tells which part of the
		// bar was hit.
		fBar->SetSteps(7, 30);
		fBar->SetProportion(0.4f);
		fWindow->Show();
	}

	void TearDown() override
	{
		CloseWindow(fWindow);
		WindowTestFixture::TearDown();
	}

	// A point `along` pixels from the bar's top, in window coordinates.
	BPoint OnBar(float along)
	{
		BAutolock lock(fWindow);
		BRect bounds = fBar->Bounds();
		// A negative distance counts up from the bottom edge, so -5 lands in the lower arrow
		// whatever the bar's length.
		BPoint point((bounds.left + bounds.right) / 2,
		             along >= 0 ? bounds.top + along : bounds.bottom + along);
		// The bar sits inside the scroll view, not directly in the window, so the point goes
		// through screen coordinates rather than one parent step.
		return fWindow->ConvertFromScreen(fBar->ConvertToScreen(point));
	}

	// Also checks that the target's offset matches the bar, so each test reading the value checks
	// that link too.
	float Value()
	{
		BAutolock lock(fWindow);
		EXPECT_FLOAT_EQ(fTarget->Bounds().top, fBar->Value());
		return fBar->Value();
	}

	BWindow* fWindow = NULL;
	BView* fTarget = NULL;
	BScrollView* fScrollView = NULL;
	BScrollBar* fBar = NULL;
};

} // namespace

TEST_F(ScrollBarMouseTest, ArrowsAndTroughStep)
{
	struct Step
	{
		const char* name;
		float along;
		float expected;
	};
	// Arrows are at the ends; with the value at 0 the knob sits just below
	// the top arrow, so the trough below it is near the bottom arrow.
	const Step steps[] = {
	    {"down arrow", -5, 7},
	    {"down arrow again", -5, 14},
	    {"up arrow", 5, 7},
	    {"trough below the knob", -20, 37},
	    {"trough above the knob", 16, 7},
	    {"up arrow past the start", 5, 0},
	    {"up arrow at the start", 5, 0},
	};
	for (const Step& step : steps) {
		Click(fWindow, OnBar(step.along));
		// Input is handled on the window's thread, so the value is read only once the queue has
		// drained.
		ASSERT_TRUE(WaitForIdle());
		EXPECT_FLOAT_EQ(Value(), step.expected) << step.name;
	}
}

TEST_F(ScrollBarMouseTest, DraggingTheKnobScrolls)
{
	float knobCenter;
	{
		BAutolock lock(fWindow);
		// Trough between the arrows; the knob takes 40% of it.
		float trough = fBar->Bounds().Height() + 1 - 2 * (fBar->Bounds().Width() + 1);
		// Each arrow is as long as the bar is wide. For a bar of 14 by 200 pixels the trough is
		// 172, the knob floor(68.8) = 68, and its centre 14 + 34 = 48. The 0.4 must match the
		// proportion given in SetUp.
		knobCenter = fBar->Bounds().Width() + 1 + floorf(trough * 0.4f) / 2;
	}
	MouseDown(fWindow, OnBar(knobCenter));
	MoveMouse(fWindow, OnBar(knobCenter + 30));
	ASSERT_TRUE(WaitForIdle());
	float middle = Value();
	// Only the limits are checked, so the test does not depend on the exact pixels-to-value scale.
	EXPECT_GT(middle, 0);
	EXPECT_LT(middle, 300);
	// Dragged past the bar's end, the value stops at the maximum.
	MoveMouse(fWindow, OnBar(-1) + BPoint(0, 60));
	// Released where the last move ended, below the bar, so the release adds no movement of its
	// own.
	MouseUp(fWindow, OnBar(-1) + BPoint(0, 60));
	ASSERT_TRUE(WaitForIdle());
	EXPECT_FLOAT_EQ(Value(), 300);
}

TEST_F(ScrollBarMouseTest, EmptyRangeLooksDisabledAndIgnoresClicks)
{
	const rgb_color thumb = ui_color(B_SCROLL_BAR_THUMB_COLOR);
	BRect barInWindow;
	{
		BAutolock lock(fWindow);
		barInWindow = fBar->ConvertToParent(fBar->Bounds());
		barInWindow = fScrollView->ConvertToParent(barInWindow);
	}
	// Shows that the thumb's colour is really found while the range is usable; without this, the
	// zero count at the end would prove nothing.
	EXPECT_GT(Capture(fWindow).CountPixels(thumb, barInWindow), 0);
	{
		BAutolock lock(fWindow);
		fBar->SetRange(0, 0);
	}
	// With a usable range this click on the lower arrow would add 7.
	Click(fWindow, OnBar(-5));
	ASSERT_TRUE(WaitForIdle());
	EXPECT_FLOAT_EQ(Value(), 0);
	EXPECT_EQ(Capture(fWindow).CountPixels(thumb, barInWindow), 0);
}

TEST_F(ScrollBarMouseTest, ResizingKeepsTargetAndBarFilling)
{
	BAutolock lock(fWindow);
	BRect target = fTarget->Frame();
	BRect bar = fBar->Frame();
	fScrollView->ResizeBy(40, 20);
	// The target grows both ways, while the bar keeps its width: it shifts right by 40 and gets 20
	// longer.
	EXPECT_EQ(fTarget->Frame(),
	          BRect(target.left, target.top, target.right + 40, target.bottom + 20));
	EXPECT_EQ(fBar->Frame(), BRect(bar.left + 40, bar.top, bar.right + 40, bar.bottom + 20));
}

TEST_F(ScrollBarMouseTest, BordersAndHighlight)
{
	const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	const rgb_color focus = ui_color(B_KEYBOARD_NAVIGATION_COLOR);
	BPoint corner;
	{
		BAutolock lock(fWindow);
		corner = fScrollView->Frame().LeftTop();
	}
	// Pixels are read with the lock released, since the window's thread needs it to draw. The
	// scroll view's corner pixel belongs to the border.
	rgb_color fancy = PixelAt(fWindow, corner);
	EXPECT_NE(fancy, panel);
	EXPECT_NE(fancy, focus);
	{
		BAutolock lock(fWindow);
		EXPECT_EQ(fScrollView->SetBorderHighlighted(true), B_OK);
	}
	EXPECT_EQ(PixelAt(fWindow, corner), focus);
	{
		BAutolock lock(fWindow);
		fScrollView->SetBorder(B_NO_BORDER);
		// Without a border there is nothing to highlight: the call fails, and the highlight
		// switched on earlier no longer counts as set.
		EXPECT_EQ(fScrollView->SetBorderHighlighted(true), B_ERROR);
		EXPECT_FALSE(fScrollView->IsBorderHighlighted());
		// The frame stays; the target takes the border's room.
		EXPECT_EQ(fTarget->Frame().LeftTop(), BPoint(0, 0));
	}
}

TEST_F(ScrollBarMouseTest, BarsFollowATextViewThatScrollsItself)
{
	BTextView* text;
	BScrollBar* bar;
	BScrollView* scroller;
	{
		BAutolock lock(fWindow);
		text = new BTextView(BRect(230, 10, 279, 59), "text", BRect(0, 0, 49, 49), B_FOLLOW_NONE,
		                     B_WILL_DRAW | B_NAVIGABLE);
		scroller = new BScrollView("text scroller", text, B_FOLLOW_NONE, 0, false, true);
		fWindow->AddChild(scroller);
		bar = scroller->ScrollBar(B_VERTICAL);
		// Typed keys go to the focused view, so without this the text view would get none of them.
		text->MakeFocus(true);
	}
	// Twelve line breaks need more height than the view's 50 pixels, so following the caret forces
	// it to scroll.
	for (int32 i = 0; i < 12; i++)
		TypeKey(fWindow, B_ENTER);
	ASSERT_TRUE(WaitForIdle());
	{
		BAutolock lock(fWindow);
		float min, max;
		bar->GetRange(&min, &max);
		// The test never sets this range; it comes from the text view as its content grows.
		EXPECT_GT(max, 0);
		EXPECT_GT(text->Bounds().top, 0);
		EXPECT_FLOAT_EQ(bar->Value(), text->Bounds().top);
	}
	TypeKey(fWindow, B_HOME, B_COMMAND_KEY);
	ASSERT_TRUE(WaitForIdle());
	BAutolock lock(fWindow);
	EXPECT_FLOAT_EQ(text->Bounds().top, 0);
	EXPECT_FLOAT_EQ(bar->Value(), 0);
}
