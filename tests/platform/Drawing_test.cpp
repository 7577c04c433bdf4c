// Drawing: what the window's pixels show after views draw, clipping,
// invalidation, and drawing that must not touch anything.

#include <Autolock.h>
#include <Font.h>
#include <Region.h>
#include <View.h>
#include <Window.h>

#include "WindowTestFixture.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace platform::testing;

namespace {

const rgb_color kWhite = {255, 255, 255, 255};
const rgb_color kBlack = {0, 0, 0, 255};
const rgb_color kRed = {255, 0, 0, 255};
const rgb_color kBlue = {0, 0, 255, 255};
const rgb_color kGreen = {0, 255, 0, 255};
const rgb_color kYellow = {255, 255, 0, 255};

// Turns a rectangle into text so that a failed comparison prints its numbers. %g drops needless
// decimals, which gives "(10, 5, 19, 14)", the form that the expected log entries spell out.
std::string Describe(BRect r)
{
	char buffer[96];
	snprintf(buffer, sizeof(buffer), "(%g, %g, %g, %g)", r.left, r.top, r.right, r.bottom);
	return buffer;
}

std::string Describe(rgb_color c)
{
	return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) +
	       "," + std::to_string(c.alpha);
}

// Draws with a function of the test's; logs each Draw() with its update
// rectangle when given a log.
class PaintView : public BView
{
public:
	typedef std::function<void(PaintView*, BRect)> Painter;

	// An empty painter is allowed and leaves only the view colour to be seen. The flags can be
	// replaced to ask for drawing over the children.
	PaintView(BRect frame, const char* name, Painter painter, EventLog* log = NULL,
	          uint32 flags = B_WILL_DRAW)
	    : BView(frame, name, B_FOLLOW_NONE, flags), fPainter(painter), fLog(log)
	{
	}

	void Draw(BRect updateRect) override
	{
		if (fLog != NULL)
			fLog->Add(std::string(Name()) + " " + Describe(updateRect));
		if (fPainter)
			fPainter(this, updateRect);
	}

	// Runs only for views created with B_DRAW_ON_CHILDREN. Edges are inclusive, so this is a
	// square of 5 by 5 pixels at the view's origin.
	void DrawAfterChildren(BRect) override
	{
		SetHighColor(kBlack);
		FillRect(BRect(0, 0, 4, 4));
	}

private:
	Painter fPainter;
	EventLog* fLog;
};

// A shown window of 200 x 150 pixels at (50, 50).
class DrawingTest : public WindowTestFixture
{
protected:
	void SetUp() override
	{
		WindowTestFixture::SetUp();
		// Right and bottom are the last pixels inside: 249 - 50 + 1 = 200 wide and 199 - 50 + 1 =
		// 150 high.
		fWindow = new BWindow(BRect(50, 50, 249, 199), "drawing", B_TITLED_WINDOW, 0);
	}

	void TearDown() override
	{
		if (fWindow != NULL) {
			// Quit() has to be called with the window locked, and it also disposes of the views
			// added to the window. The base class is torn down only after that.
			fWindow->Lock();
			fWindow->Quit();
		}
		WindowTestFixture::TearDown();
	}

	// Called once the views are in place, so that the first update includes them. A failed ASSERT
	// in here returns from this helper only, and the calling test goes on.
	void Start()
	{
		fWindow->Show();
		ASSERT_TRUE(WaitForIdle());
	}

	// Without B_WILL_DRAW the view has no drawing of its own, so whatever it shows comes from its
	// view colour.
	BView* Solid(BRect frame, const char* name, rgb_color color)
	{
		BView* view = new BView(frame, name, B_FOLLOW_NONE, 0);
		view->SetViewColor(color);
		return view;
	}

	BWindow* fWindow = NULL;
};

} // namespace

TEST_F(DrawingTest, ViewColoursStackParentsUnderChildrenClippedToParents)
{
	// The parent covers (10, 10) to (109, 89) in the window. Children's frames are relative to it,
	// so the blue child at (20, 20) starts at window pixel (30, 30).
	BView* parent = Solid(BRect(10, 10, 109, 89), "parent", kRed);
	parent->AddChild(Solid(BRect(20, 20, 49, 49), "child", kBlue));
	BView* hidden = Solid(BRect(60, 20, 79, 39), "hidden", kGreen);
	parent->AddChild(hidden);
	hidden->Hide();
	// In the window this would reach from (90, 70) to (139, 119), but the parent ends at (109,
	// 89), so only the part up to there may show.
	parent->AddChild(Solid(BRect(80, 60, 129, 109), "overhang", kYellow));
	parent->AddChild(Solid(BRect(0, 60, 19, 79), "glass", B_TRANSPARENT_COLOR));
	fWindow->AddChild(parent);
	Start();

	Image image = Capture(fWindow);
	ASSERT_EQ(image.Width(), 200);
	ASSERT_EQ(image.Height(), 150);
	const struct
	{
		int32 x, y;
		rgb_color color;
		const char* what;
	} probes[] = {
	    {5, 5, kWhite, "window background"},
	    {10, 10, kRed, "parent's first pixel"},
	    {109, 10, kRed, "parent's top right pixel"},
	    {10, 89, kRed, "parent's bottom left pixel"},
	    {109, 89, kYellow, "parent's last pixel, under a child"},
	    {30, 30, kBlue, "child's first pixel"},
	    {59, 59, kBlue, "child's last pixel"},
	    {60, 59, kRed, "right of the child"},
	    {75, 35, kRed, "where the hidden child would be"},
	    {100, 80, kYellow, "overhanging child inside its parent"},
	    {110, 80, kWhite, "overhanging child outside its parent"},
	    {100, 95, kWhite, "overhanging child below its parent"},
	    {15, 75, kRed, "transparent child shows its parent"},
	};
	for (const auto& probe : probes) {
		EXPECT_EQ(Describe(image.Pixel(probe.x, probe.y)), Describe(probe.color)) << probe.what;
	}
	// The full 30 by 30 pixels are expected, because none of the later children overlaps the blue
	// one.
	EXPECT_EQ(image.CountPixels(kBlue), 30 * 30);
	EXPECT_EQ(image.CountPixels(kGreen), 0);
	// Extent() gives the bounds of everything that is not the given colour. Their matching the
	// parent's frame shows that the overhanging child added nothing outside it.
	EXPECT_EQ(Describe(image.Extent(kWhite)), Describe(BRect(10, 10, 109, 89)));
}

// One shape with sample points that must be black and points that must stay white, both in the
// view's coordinates. The count catches stray pixels that the samples miss.
struct PrimitiveCase
{
	const char* name;
	std::function<void(BView*)> draw;
	std::vector<BPoint> inked;
	std::vector<BPoint> clear;
	// Black pixels in all, or -1 when the shape's area is not exact.
	int32 blackPixels;
};

// googletest finds this function by its name and parameter type, and uses it to show the case's
// name instead of the raw bytes of the struct.
void PrintTo(const PrimitiveCase& test, std::ostream* out)
{
	*out << test.name;
}

// Drawn in black on white into a view whose origin is at (20, 30) in the
// window; points are in the view's coordinates.
const PrimitiveCase kPrimitiveCases[] = {
    {"FillRect",
     [](BView* v) { v->FillRect(BRect(10, 10, 19, 14)); },
     {BPoint(10, 10), BPoint(19, 14)},
     {BPoint(20, 14), BPoint(19, 15), BPoint(9, 10)},
     50},
    {"StrokeRect",
     [](BView* v) { v->StrokeRect(BRect(10, 10, 19, 14)); },
     {BPoint(10, 10), BPoint(19, 14), BPoint(15, 10), BPoint(10, 12)},
     {BPoint(15, 12), BPoint(20, 10)},
     26},
    {"StrokeLineBetweenPoints",
     [](BView* v) { v->StrokeLine(BPoint(10, 10), BPoint(19, 10)); },
     {BPoint(10, 10), BPoint(19, 10)},
     {BPoint(20, 10), BPoint(9, 10)},
     10},
    {"StrokeLineFromThePen",
     [](BView* v) {
	     // Each StrokeLine() starts at the pen and leaves it at the line's end, so the second
	     // continues from (10, 19). The lines have 10 and 5 pixels and share the corner, hence 14.
	     v->MovePenTo(10, 10);
	     v->StrokeLine(BPoint(10, 19));
	     v->StrokeLine(BPoint(14, 19));
     },
     {BPoint(10, 10), BPoint(10, 19), BPoint(14, 19)},
     {BPoint(11, 10), BPoint(15, 19)},
     14},
    {"FillTriangle",
     [](BView* v) { v->FillTriangle(BPoint(10, 10), BPoint(30, 10), BPoint(10, 30)); },
     {BPoint(12, 12), BPoint(10, 10), BPoint(19, 10)},
     {BPoint(28, 28), BPoint(31, 10)},
     -1},
    {"FillEllipse",
     [](BView* v) { v->FillEllipse(BRect(10, 10, 30, 30)); },
     {BPoint(20, 20), BPoint(20, 10), BPoint(10, 20)},
     {BPoint(10, 10), BPoint(30, 30)},
     -1},
    {"StrokeEllipse",
     [](BView* v) { v->StrokeEllipse(BPoint(20, 20), 10, 10); },
     {BPoint(20, 10), BPoint(30, 20)},
     {BPoint(20, 20), BPoint(10, 10)},
     -1},
    {"FillRoundRect",
     [](BView* v) { v->FillRoundRect(BRect(10, 10, 40, 30), 5, 5); },
     {BPoint(25, 20), BPoint(10, 20), BPoint(25, 10)},
     {BPoint(10, 10), BPoint(40, 30)},
     -1},
    {"MixedPattern",
     [](BView* v) { v->FillRect(BRect(8, 8, 15, 15), B_MIXED_COLORS); },
     {},
     {BPoint(7, 8), BPoint(16, 15)},
     32},
    {"LineArray",
     [](BView* v) {
	     // The argument announces how many lines will follow. Each line carries its own colour, so
	     // only the first adds to the black count, with the 5 pixels from 10 to 14.
	     v->BeginLineArray(2);
	     v->AddLine(BPoint(10, 10), BPoint(14, 10), kBlack);
	     v->AddLine(BPoint(10, 12), BPoint(14, 12), kRed);
	     v->EndLineArray();
     },
     {BPoint(10, 10), BPoint(14, 10)},
     {BPoint(10, 11)},
     5},
};

class PrimitiveTest : public DrawingTest, public ::testing::WithParamInterface<PrimitiveCase>
{
};

TEST_P(PrimitiveTest, DrawsWhereTheViewSaysInWindowPixels)
{
	const PrimitiveCase& test = GetParam();
	// The view sits away from the window's corner on purpose: drawing that ignored the view's
	// position would miss the sample points.
	fWindow->AddChild(new PaintView(BRect(20, 30, 119, 129), "canvas", [&](PaintView* v, BRect) {
		v->SetHighColor(kBlack);
		// The mixed pattern paints its other half in the low colour, so white here keeps those
		// pixels out of the black count.
		v->SetLowColor(kWhite);
		test.draw(v);
	}));
	Start();

	Image image = Capture(fWindow);
	const BPoint origin(20, 30);
	for (BPoint point : test.inked) {
		BPoint at = point + origin;
		EXPECT_EQ(Describe(image.Pixel(int32(at.x), int32(at.y))), Describe(kBlack))
		    << "(" << point.x << ", " << point.y << ") should be drawn";
	}
	for (BPoint point : test.clear) {
		BPoint at = point + origin;
		EXPECT_EQ(Describe(image.Pixel(int32(at.x), int32(at.y))), Describe(kWhite))
		    << "(" << point.x << ", " << point.y << ") should stay clear";
	}
	// Inclusive edges give the exact counts: the filled rectangle is 10 by 5 = 50, its outline 2 *
	// 10 + 2 * 3 = 26, and the mixed pattern covers half of 8 by 8 = 32.
	if (test.blackPixels >= 0) {
		EXPECT_EQ(image.CountPixels(kBlack), test.blackPixels);
	}
	BRect extent = image.Extent(kWhite);
	EXPECT_TRUE(BRect(20, 30, 119, 129).Contains(extent)) << "drew outside the view";
}

INSTANTIATE_TEST_SUITE_P(Shapes, PrimitiveTest, ::testing::ValuesIn(kPrimitiveCases),
                         [](const ::testing::TestParamInfo<PrimitiveCase>& info) {
	                         return info.param.name;
                         });

TEST_F(DrawingTest, TextSpansItsStringWidth)
{
	const char* first = "Hamburg";
	const char* second = "efonts";
	// Filled in while the view draws, so it means something only after Start() has waited for the
	// first update.
	BPoint penAfterFirst;
	fWindow->AddChild(new PaintView(BRect(0, 0, 199, 99), "text", [&](PaintView* v, BRect) {
		v->SetHighColor(kBlack);
		v->DrawString(first, BPoint(10, 40));
		// Has to be read before the second string is drawn, as that moves the pen again.
		penAfterFirst = v->PenLocation();
		v->DrawString(second, BPoint(10, 80));
	}));
	Start();

	const float firstWidth = be_plain_font->StringWidth(first);
	const float secondWidth = be_plain_font->StringWidth(second);
	// Drawing moves the pen from the starting point by the string's width and leaves it on the
	// baseline.
	EXPECT_FLOAT_EQ(penAfterFirst.x, 10 + firstWidth);
	EXPECT_FLOAT_EQ(penAfterFirst.y, 40);

	font_height height;
	be_plain_font->GetHeight(&height);
	Image image = Capture(fWindow);
	const struct
	{
		const char* text;
		float width;
		float baseline;
	} lines[] = {{first, firstWidth, 40}, {second, secondWidth, 80}};
	for (const auto& line : lines) {
		// Limits the search to rows around one baseline, 10 to 55 for the first and 50 to 95 for
		// the second, so that each string is measured by itself.
		BRect band(0, line.baseline - 30, 199, line.baseline + 15);
		BRect ink = image.Extent(kWhite, band);
		// An invalid rectangle means that no ink was found, and the edge checks below would say
		// nothing useful about it.
		ASSERT_TRUE(ink.IsValid()) << line.text << " drew nothing";
		// Ink lies within the advance, give or take a pixel of anti-aliasing,
		// and spans nearly all of it (side bearings are small at this size).
		EXPECT_GE(ink.left, 10 - 1) << line.text;
		EXPECT_LE(ink.right, 10 + line.width + 1) << line.text;
		EXPECT_LE(ink.left, 10 + 2) << line.text;
		EXPECT_GE(ink.right, 10 + line.width - 3) << line.text;
		// Ascent and descent are rounded up to whole pixels, with one more allowed for
		// anti-aliasing.
		EXPECT_GE(ink.top, line.baseline - std::ceil(height.ascent) - 1) << line.text;
		EXPECT_LE(ink.bottom, line.baseline + std::ceil(height.descent) + 1) << line.text;
	}
}

TEST_F(DrawingTest, InvalidateRedrawsOnlyWhatIsDirty)
{
	EventLog log;
	// Four cells of 50 pixels fill the window's width of 200 side by side, so a rectangle that
	// leaves one cell would land in its neighbour.
	for (int32 i = 0; i < 4; i++) {
		std::string name = "cell" + std::to_string(i);
		fWindow->AddChild(new PaintView(
		    BRect(i * 50, 0, i * 50 + 49, 49), name.c_str(), [](PaintView*, BRect) {}, &log));
	}
	Start();
	// Take() also empties the log, so each later comparison sees only the draws since the previous
	// one.
	std::vector<std::string> first = log.Take();
	EXPECT_EQ(first.size(), 4u) << "every cell draws once when the window shows";

	fWindow->Lock();
	// Children are counted from 0 in the order they were added. The rectangle is in the cell's own
	// coordinates, and Draw() receives it in the same ones.
	fWindow->ChildAt(1)->Invalidate(BRect(10, 5, 19, 14));
	fWindow->Unlock();
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(log.Take(), (std::vector<std::string>{"cell1 (10, 5, 19, 14)"}));

	fWindow->Lock();
	// Starts 10 pixels to the left of cell2, which would be columns 90 to 99 of the window, inside
	// cell1.
	fWindow->ChildAt(2)->Invalidate(BRect(-10, 0, 9, 9));
	fWindow->ChildAt(3)->Invalidate(BRect(0, 40, 9, 49));
	fWindow->Unlock();
	ASSERT_TRUE(WaitForIdle());
	// Invalidating is clipped to the view: cell1 is left alone.
	EXPECT_EQ(log.Take(), (std::vector<std::string>{"cell2 (0, 0, 9, 9)", "cell3 (0, 40, 9, 49)"}));
}

TEST_F(DrawingTest, DrawingOutsideDrawShowsAtOnceAndRedrawRepaints)
{
	class Marker : public BView
	{
	public:
		Marker() : BView(BRect(0, 0, 99, 99), "marker", B_FOLLOW_NONE, B_WILL_DRAW) {}
		void MouseDown(BPoint where) override
		{
			// Draws straight from the mouse handler. The class has no Draw(), so nothing can bring
			// the mark back once the view is repainted.
			SetHighColor(kRed);
			FillRect(BRect(where.x - 2, where.y - 2, where.x + 2, where.y + 2));
		}
	};
	fWindow->AddChild(new Marker);
	Start();

	Click(fWindow, BPoint(50, 50));
	Image marked = Capture(fWindow);
	// The view lies at the window's origin, so both use the same coordinates: 50 - 2 = 48 up to 50
	// + 2 = 52.
	EXPECT_EQ(Describe(marked.Extent(kWhite)), Describe(BRect(48, 48, 52, 52)));

	fWindow->Lock();
	// The update fills the view with its view colour and no drawing follows, so the red mark must
	// be gone.
	fWindow->FindView("marker")->Invalidate();
	fWindow->Unlock();
	EXPECT_EQ(Capture(fWindow).CountPixels(kRed), 0);
}

TEST_F(DrawingTest, ScrollingMovesTheDrawing)
{
	PaintView* view = new PaintView(BRect(10, 10, 109, 109), "scroller", [](PaintView* v, BRect) {
		v->SetHighColor(kBlue);
		v->FillRect(BRect(20, 20, 29, 29));
	});
	fWindow->AddChild(view);
	Start();
	EXPECT_EQ(Describe(Capture(fWindow).Extent(kWhite)), Describe(BRect(30, 30, 39, 39)));

	fWindow->Lock();
	// Moves the visible part by (5, 15), so the drawing shifts the other way: the left edge goes
	// from 30 to 25 and the top from 30 to 15.
	view->ScrollBy(5, 15);
	fWindow->Unlock();
	EXPECT_EQ(Describe(Capture(fWindow).Extent(kWhite)), Describe(BRect(25, 15, 34, 24)));
}

TEST_F(DrawingTest, DrawAfterChildrenDrawsOnTop)
{
	// There is no painter and no log; the black square comes from DrawAfterChildren() alone.
	PaintView* parent = new PaintView(BRect(10, 10, 59, 59), "parent", NULL, NULL,
	                                  B_WILL_DRAW | B_DRAW_ON_CHILDREN);
	parent->AddChild(Solid(BRect(0, 0, 19, 19), "child", kBlue));
	fWindow->AddChild(parent);
	Start();
	Image image = Capture(fWindow);
	// Window pixel (12, 12) is (2, 2) in the view, within the square that ends at 4. Pixel (16,
	// 16) is (6, 6), past the square but still on the blue child.
	EXPECT_EQ(Describe(image.Pixel(12, 12)), Describe(kBlack));
	EXPECT_EQ(Describe(image.Pixel(16, 16)), Describe(kBlue));
}

TEST_F(DrawingTest, DegenerateDrawingTouchesNothing)
{
	// A view that reaches past the window's edges, drawing shapes that are
	// empty, inverted, enormous or NULL.
	fWindow->AddChild(new PaintView(BRect(150, 100, 349, 299), "edge", [](PaintView* v, BRect) {
		v->SetHighColor(kRed);
		v->FillRect(BRect());
		v->FillRect(BRect(30, 30, 10, 10));
		v->StrokeRect(BRect(30, 10, 10, 30));
		v->FillEllipse(BRect(5, 5, 4, 4));
		v->DrawString(NULL);
		v->DrawString(NULL, BPoint(1, 1));
		v->DrawString("abc", -4);
		v->FillRegion(NULL);
		v->SetHighColor(kGreen);
		// Far larger than the view and the window, so this must be clipped to the part where both
		// overlap instead of failing on the huge coordinates.
		v->FillRect(BRect(-1e9, -1e9, 1e9, 1e9));
		v->StrokeLine(BPoint(-1e9, 5), BPoint(1e9, 5));
	}));
	Start();
	Image image = Capture(fWindow);
	EXPECT_EQ(image.CountPixels(kRed), 0);
	// The view begins at (150, 100) and the window ends at (199, 149), which leaves 50 by 50
	// visible pixels.
	EXPECT_EQ(Describe(image.Extent(kWhite)), Describe(BRect(150, 100, 199, 149)));
	EXPECT_EQ(image.CountPixels(kGreen), 50 * 50);

	// Outside a window nothing is drawn, but the pen still moves.
	BView loose(BRect(0, 0, 99, 99), "loose", B_FOLLOW_NONE, B_WILL_DRAW);
	loose.FillRect(BRect(0, 0, 10, 10));
	loose.StrokeLine(BPoint(3, 4));
	loose.DrawString("abc", BPoint(10, 20));
	loose.Invalidate();
	// The string was given its own starting point, so the pen position left by StrokeLine() no
	// longer counts.
	EXPECT_FLOAT_EQ(loose.PenLocation().x, 10 + be_plain_font->StringWidth("abc"));
}

TEST_F(DrawingTest, ResizingTheWindowResizesItsPixels)
{
	BView* filler = Solid(BRect(0, 0, 199, 149), "filler", kYellow);
	// Ties the view to all four sides of the window, so it must grow in width and shrink in height
	// together with it.
	filler->SetResizingMode(B_FOLLOW_ALL);
	fWindow->AddChild(filler);
	Start();

	fWindow->Lock();
	// The arguments are distances between the edges, one less than the number of pixels: 259 and
	// 99 give 260 by 100.
	fWindow->ResizeTo(259, 99);
	fWindow->Unlock();
	Image image = Capture(fWindow);
	EXPECT_EQ(image.Width(), 260);
	EXPECT_EQ(image.Height(), 100);
	EXPECT_EQ(image.CountPixels(kYellow), 260 * 100);
}

TEST_F(DrawingTest, CaptureSurvivesAPngRoundTrip)
{
	fWindow->AddChild(new PaintView(BRect(0, 0, 199, 149), "art", [](PaintView* v, BRect) {
		v->SetHighColor(make_color(12, 34, 56));
		v->FillEllipse(BRect(10, 10, 90, 60));
		v->SetHighColor(kBlack);
		v->DrawString("PNG", BPoint(100, 100));
	}));
	Start();
	Image image = Capture(fWindow);

	const char* tmp = getenv("TMPDIR");
	std::string path = std::string(tmp != NULL ? tmp : "/tmp") + "/drawing-capture.png";
	ASSERT_EQ(WritePng(image, path.c_str()), B_OK);
	Image back;
	ASSERT_EQ(ReadPng(path.c_str(), &back), B_OK);
	EXPECT_TRUE(back == image);
	// An image without pixels must be refused.
	EXPECT_NE(WritePng(Image(), path.c_str()), B_OK);
}

// A view that does not draw itself under children that fill their own
// colour shows what a view that draws nothing would: the same scenes, once
// with containers without B_WILL_DRAW and once with it, match pixel for
// pixel, after the first update and after partial ones.
TEST_F(DrawingTest, ContainersUnderChildrenShowTheirColourWhereverItShows)
{
	const rgb_color kTeal = {0, 128, 128, 255};
	const rgb_color kHalfRed = {255, 0, 0, 100};
	// Builds the views of one window. Only the containers depend on the flag: with it they are
	// PaintViews without a painter, otherwise plain views without B_WILL_DRAW. The cells are the
	// same in both windows, so any difference in pixels comes from the containers.
	struct Scene
	{
		bool drawn;
		BView* Container(BRect frame, const char* name, rgb_color color)
		{
			BView* view = drawn ? static_cast<BView*>(new PaintView(frame, name, NULL))
			                    : new BView(frame, name, B_FOLLOW_NONE, 0);
			view->SetViewColor(color);
			return view;
		}
		BView* Cell(BRect frame, rgb_color color)
		{
			BView* view = new BView(frame, "cell", B_FOLLOW_NONE, 0);
			view->SetViewColor(color);
			return view;
		}
	};
	auto build = [&](BWindow* window, bool drawn) {
		Scene scene{drawn};
		// A grid that tiles part of its container, a nested container among
		// the cells.
		BView* grid = scene.Container(BRect(5, 5, 104, 74), "grid", kRed);
		// Eight columns and five rows of 10 pixel cells cover (10, 10) to (89, 59) of a container
		// of 100 by 70 pixels, so a red margin stays visible around them.
		for (int32 i = 0; i < 40; i++) {
			const BRect frame(10 + (i % 8) * 10, 10 + (i / 8) * 10, 19 + (i % 8) * 10,
			                  19 + (i / 8) * 10);
			// Cell 11 is column 3 of row 1, with the frame (40, 20) to (49, 29), so the nested
			// container has cells all around it.
			if (i == 11) {
				BView* inner = scene.Container(frame, "inner", kYellow);
				inner->AddChild(scene.Cell(BRect(2, 2, 5, 5), kBlack));
				grid->AddChild(inner);
				continue;
			}
			grid->AddChild(scene.Cell(frame, i % 2 == 0 ? kBlue : kTeal));
		}
		window->AddChild(grid);

		// A row with gaps, a hidden child, a glass child that blends over
		// its parent, and one whose Draw() paints into its parent and into
		// a sibling not yet drawn, and hides another.
		BView* row = scene.Container(BRect(110, 5, 194, 60), "row", kGreen);
		// These two are created early because the painter below captures them, but they are added
		// after it so that their turn to draw comes later.
		BView* later = scene.Cell(BRect(60, 5, 79, 25), kBlue);
		BView* hiddenLater = scene.Cell(BRect(5, 30, 24, 50), kTeal);
		row->AddChild(scene.Cell(BRect(5, 5, 19, 25), kBlue));
		row->AddChild(new PaintView(BRect(25, 5, 39, 25), "meddler", [=](PaintView* v, BRect) {
			v->SetHighColor(kBlack);
			v->FillRect(v->Bounds());
			later->SetHighColor(kBlack);
			later->FillRect(BRect(0, 0, 5, 5));
			v->Parent()->SetHighColor(kBlack);
			// No child covers this spot of the row, so the mark lies on the container's own
			// colour.
			v->Parent()->FillRect(BRect(60, 40, 70, 50));
			// Hide() calls add up, so the check keeps repeated updates from hiding the view more
			// than once.
			if (!hiddenLater->IsHidden())
				hiddenLater->Hide();
		}));
		PaintView* glass = new PaintView(BRect(45, 5, 55, 50), "glass", [=](PaintView* v, BRect) {
			// Blending makes the result depend on what is underneath. A container colour that is
			// missing, or the glass being painted twice, would change the pixels.
			v->SetDrawingMode(B_OP_ALPHA);
			v->SetHighColor(kHalfRed);
			v->FillRect(v->Bounds());
		});
		glass->SetViewColor(B_TRANSPARENT_COLOR);
		row->AddChild(glass);
		row->AddChild(later);
		row->AddChild(hiddenLater);
		hiddenLater->Show();
		window->AddChild(row);

		// A column of children that touch, over all of its container.
		BView* column = scene.Container(BRect(5, 80, 54, 144), "column", kRed);
		for (int32 i = 0; i < 5; i++)
			column->AddChild(scene.Cell(BRect(0, i * 13, 49, i * 13 + 12), i % 2 ? kBlue : kTeal));
		window->AddChild(column);
	};

	// The same size as the fixture's window, 200 by 150, since the captures are compared as whole
	// images.
	BWindow* reference = new BWindow(BRect(300, 50, 499, 199), "reference", B_TITLED_WINDOW, 0);
	build(fWindow, false);
	build(reference, true);
	fWindow->Show();
	reference->Show();
	ASSERT_TRUE(WaitForIdle());

	Image image = Capture(fWindow);
	EXPECT_TRUE(image == Capture(reference)) << "first update";
	// Two windows that both lost their container colours would still match, so the red and green
	// are looked for separately.
	EXPECT_GT(image.CountPixels(kRed), 0);
	EXPECT_GT(image.CountPixels(kGreen), 0);

	// Parts in window coordinates: one rectangle across the cells, one
	// across the row, then two apart over all three containers.
	const BRect parts[][2] = {{BRect(30, 30, 80, 60), BRect()},
	                          {BRect(120, 10, 170, 40), BRect()},
	                          {BRect(0, 0, 60, 40), BRect(120, 20, 199, 149)}};
	for (const auto& part : parts) {
		// Both windows get the same rectangles, each under its own lock, before the test waits for
		// the updates.
		for (BWindow* window : {fWindow, reference}) {
			BAutolock lock(window);
			for (const BRect& rect : part) {
				// A default BRect is invalid and marks the unused second slot of a row, which is
				// skipped.
				for (int32 i = 0; rect.IsValid() && i < window->CountChildren(); i++) {
					BView* container = window->ChildAt(i);
					// Converts from window to container coordinates: for the grid at (5, 5), (30,
					// 30, 80, 60) becomes (25, 25, 75, 55). What falls outside a container is
					// clipped away.
					container->Invalidate(container->ConvertFromParent(rect));
				}
			}
		}
		ASSERT_TRUE(WaitForIdle());
		EXPECT_TRUE(Capture(fWindow) == Capture(reference)) << Describe(part[0]);
	}

	// The fixture's TearDown() closes only its own window, so this one has to be closed here.
	reference->Lock();
	reference->Quit();
}
