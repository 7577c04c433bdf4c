// BPolygon and BView's polygon drawing: the point list, and which pixels a
// fill and a stroke take on a window's captured pixels.

#include <Polygon.h>
#include <View.h>
#include <Window.h>

#include "PaintView.h"
#include "WindowTestFixture.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace platform::testing;

namespace {

const rgb_color kWhite = {255, 255, 255, 255};
const rgb_color kBlack = {0, 0, 0, 255};
const rgb_color kRed = {255, 0, 0, 255};

// The tests compare these texts instead of the values themselves, so a failed EXPECT_EQ prints
// readable numbers: kRed becomes "255,0,0,255".
std::string Describe(rgb_color c)
{
	return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) +
	       "," + std::to_string(c.alpha);
}

std::string Describe(BRect r)
{
	// With %g whole numbers print without decimals, so BRect(10, 5, 30, 40) gives "(10, 5, 30,
	// 40)". Only six significant digits are kept, so smaller differences do not show. Four such
	// numbers fit easily in 96 bytes.
	char buffer[96];
	snprintf(buffer, sizeof(buffer), "(%g, %g, %g, %g)", r.left, r.top, r.right, r.bottom);
	return buffer;
}

} // namespace

TEST(Polygon, PointsAndFrame)
{
	BPolygon empty;
	EXPECT_EQ(empty.CountPoints(), 0);
	EXPECT_FALSE(empty.Frame().IsValid());

	const BPoint points[] = {BPoint(10, 20), BPoint(30, 5), BPoint(25, 40)};
	BPolygon polygon(points, 3);
	EXPECT_EQ(polygon.CountPoints(), 3);
	EXPECT_EQ(Describe(polygon.Frame()), Describe(BRect(10, 5, 30, 40)));

	// This point moves the frame's left edge from 10 to -5 and its bottom from 40 to 50. The top
	// and right edges still come from (30, 5).
	const BPoint more[] = {BPoint(-5, 50)};
	polygon.AddPoints(more, 1);
	EXPECT_EQ(polygon.CountPoints(), 4);
	EXPECT_EQ(Describe(polygon.Frame()), Describe(BRect(-5, 5, 30, 50)));

	// All three ways of copying are taken before MapTo() below, so that a copy sharing its points
	// with the original would show up there.
	BPolygon copy(polygon);
	BPolygon fromPointer(&polygon);
	BPolygon assigned;
	assigned = polygon;
	for (const BPolygon* p : {&copy, &fromPointer, &assigned}) {
		EXPECT_EQ(p->CountPoints(), 4);
		EXPECT_EQ(Describe(p->Frame()), Describe(polygon.Frame()));
	}

	// Mapping the frame onto a rectangle twice its size at another place.
	polygon.MapTo(polygon.Frame(), BRect(0, 0, 70, 90));
	// The old frame was 35 wide and 45 high, so 70 by 90 doubles both, and its corner moves from
	// (-5, 5) to the origin.
	EXPECT_EQ(Describe(polygon.Frame()), Describe(BRect(0, 0, 70, 90)));
	EXPECT_EQ(copy.CountPoints(), 4) << "copies are independent";
	EXPECT_EQ(Describe(copy.Frame()), Describe(BRect(-5, 5, 30, 50)));
}

namespace {

// Draw() puts a painter in a new window and leaves the captured pixels in fImage, which the tests
// then inspect. It overwrites fWindow without closing the window before, so a test that draws
// twice must call CloseWindow() in between.
class PolygonDrawingTest : public WindowTestFixture
{
protected:
	// The ASSERTs leave only this function, not the test that called it. The painter runs with the
	// high colour already red, and changes it itself when it needs another.
	void Draw(std::function<void(BView*)> paint)
	{
		// Edges are inclusive, so this is 100 by 100 pixels, and the view's coordinates run from 0
		// to 99.
		fWindow = new BWindow(BRect(100, 100, 199, 199), "polygons", B_TITLED_WINDOW, 0);
		fWindow->AddChild(new PaintView(fWindow->Bounds(), [paint](BView* view) {
			view->SetHighColor(kRed);
			paint(view);
		}));
		fWindow->Show();
		ASSERT_TRUE(WaitForIdle());
		fImage = Capture(fWindow);
		ASSERT_TRUE(fImage.IsValid());
	}

	void TearDown() override
	{
		CloseWindow(fWindow);
		WindowTestFixture::TearDown();
	}

	BWindow* fWindow = NULL;
	Image fImage;
};

// One polygon with what its fill must give: the bounding box of everything not white, the number
// of red pixels, and sample points that must be red or stay white.
struct FillCase
{
	const char* name;
	std::vector<BPoint> points;
	BRect extent;
	// A negative value skips the pixel count, for shapes whose exact area is not worked out here.
	int32 area;
	std::vector<BPoint> inked;
	std::vector<BPoint> clear;
};

// The U's area counts the bar in rows 10 to 20 as 31 * 11 = 341 pixels, then two arms 11 pixels
// wide over the 20 rows from 21 to 40, another 440. The bar's rows are not counted again in the
// arms.
const FillCase kFills[] = {
    // Like FillRect(BRect(10, 10, 29, 19)): the outline's pixels count.
    {"RectangleAsFillRect",
     {BPoint(10, 10), BPoint(29, 10), BPoint(29, 19), BPoint(10, 19)},
     BRect(10, 10, 29, 19),
     20 * 10,
     {BPoint(10, 10), BPoint(29, 19)},
     {BPoint(30, 15), BPoint(15, 20)}},
    // A U: the notch between the arms stays clear.
    {"ConcaveNotchStaysClear",
     {BPoint(10, 10), BPoint(40, 10), BPoint(40, 40), BPoint(30, 40), BPoint(30, 20),
      BPoint(20, 20), BPoint(20, 40), BPoint(10, 40)},
     BRect(10, 10, 40, 40),
     31 * 11 + 2 * 11 * 20,
     {BPoint(15, 35), BPoint(35, 35), BPoint(25, 15)},
     {BPoint(25, 30), BPoint(21, 39), BPoint(29, 21)}},
    // A five-pointed star drawn in one line: non-zero winding fills its
    // centre, where the edges wind twice.
    {"StarCentreFilled",
     {BPoint(50, 10), BPoint(73, 80), BPoint(13, 36), BPoint(87, 36), BPoint(27, 80)},
     BRect(13, 10, 87, 80),
     -1,
     {BPoint(50, 50), BPoint(50, 20), BPoint(20, 37)},
     {BPoint(50, 78), BPoint(15, 60)}},
    {"SinglePoint", {BPoint(5, 5)}, BRect(5, 5, 5, 5), 1, {BPoint(5, 5)}, {}},
};

class PolygonFill : public PolygonDrawingTest, public ::testing::WithParamInterface<FillCase>
{
};

} // namespace

TEST_P(PolygonFill, TakesInsideAndOutline)
{
	const FillCase& c = GetParam();
	Draw([&](BView* view) { view->FillPolygon(c.points.data(), int32(c.points.size())); });
	EXPECT_EQ(Describe(fImage.Extent(kWhite)), Describe(c.extent));
	// Only the star has no count; its extent and sample points are still checked.
	if (c.area >= 0) {
		EXPECT_EQ(fImage.CountPixels(kRed), c.area);
	}
	for (BPoint p : c.inked)
		EXPECT_EQ(Describe(fImage.Pixel(int32(p.x), int32(p.y))), Describe(kRed))
		    << p.x << "," << p.y;
	for (BPoint p : c.clear)
		EXPECT_EQ(Describe(fImage.Pixel(int32(p.x), int32(p.y))), Describe(kWhite))
		    << p.x << "," << p.y;
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, PolygonFill, ::testing::ValuesIn(kFills),
                         [](const ::testing::TestParamInfo<FillCase>& info) {
	                         return info.param.name;
                         });

TEST_F(PolygonDrawingTest, InvertingFillTouchesEachPixelOnce)
{
	// Edge pixels are both outline and inside; inverted twice they would
	// show white. The same triangle filled plainly beside it is the model.
	const BPoint inverted[] = {BPoint(10, 10), BPoint(50, 10), BPoint(30, 40)};
	// Each point is the inverted triangle's, moved 45 to the right: 10 becomes 55, 50 becomes 95
	// and 30 becomes 75.
	const BPoint plain[] = {BPoint(55, 10), BPoint(95, 10), BPoint(75, 40)};
	Draw([&](BView* view) {
		view->FillPolygon(plain, 3);
		// The plain triangle must be painted before the mode changes. Inverting the white
		// background gives black, so black and red mark the two shapes.
		view->SetDrawingMode(B_OP_INVERT);
		view->FillPolygon(inverted, 3);
	});
	// The triangle is 40 wide and 30 high, about 600 pixels. The lower bound keeps two empty
	// results from passing as equal.
	EXPECT_GT(fImage.CountPixels(kBlack), 500);
	EXPECT_EQ(fImage.CountPixels(kBlack), fImage.CountPixels(kRed));
	// These ranges surround the inverted triangle with a margin, and moved by 45 they surround the
	// plain one, so stray pixels just outside either shape are found too.
	for (int32 y = 5; y <= 45; y++) {
		for (int32 x = 5; x <= 52; x++) {
			ASSERT_EQ(fImage.Pixel(x, y) == kBlack, fImage.Pixel(x + 45, y) == kRed)
			    << x << "," << y;
		}
	}
}

TEST_F(PolygonDrawingTest, BPolygonAndPointsDrawAlike)
{
	const BPoint points[] = {BPoint(10, 10), BPoint(60, 20), BPoint(30, 70)};
	BPolygon polygon(points, 3);
	Draw([&](BView* view) { view->FillPolygon(&polygon); });
	// The next Draw() overwrites fImage, so the first result is kept as a copy.
	Image withPolygon = fImage;
	CloseWindow(fWindow);
	ASSERT_TRUE(WaitForIdle());
	Draw([&](BView* view) { view->FillPolygon(points, 3, polygon.Frame()); });
	EXPECT_TRUE(withPolygon == fImage);
	// Two blank images would be equal as well, so some ink is required.
	EXPECT_GT(fImage.CountPixels(kRed), 0);
}

TEST_F(PolygonDrawingTest, StrokesOpenAndClosed)
{
	const BPoint points[] = {BPoint(10, 10), BPoint(50, 10), BPoint(50, 50)};
	BPolygon polygon(points, 3);
	Draw([&](BView* view) {
		view->StrokePolygon(&polygon);
		// This open stroke retraces two edges of the closed one above in the same colour; it must
		// not disturb the result.
		view->StrokePolygon(points, 3, false);
		view->SetHighColor(kBlack);
		// The same shape lower down, open: no line back to the start.
		BPolygon lower(polygon);
		// Mapping a unit square onto another unit square moves the points by 40 without scaling
		// them: (10, 10) becomes (50, 50), (50, 10) becomes (90, 50) and (50, 50) becomes (90,
		// 90).
		lower.MapTo(BRect(0, 0, 1, 1), BRect(40, 40, 41, 41));
		view->StrokePolygon(&lower, false);
	});
	EXPECT_EQ(Describe(fImage.Pixel(30, 10)), Describe(kRed)) << "first edge";
	EXPECT_EQ(Describe(fImage.Pixel(50, 30)), Describe(kRed)) << "second edge";
	// The line from (50, 50) back to (10, 10) passes through (30, 30). The pixel checked next,
	// (31, 29), lies one step off it towards the inside.
	EXPECT_EQ(Describe(fImage.Pixel(30, 30)), Describe(kRed)) << "closing edge";
	EXPECT_EQ(Describe(fImage.Pixel(31, 29)), Describe(kWhite)) << "inside stays clear";
	// The open copy starts at (50, 50).
	EXPECT_EQ(Describe(fImage.Pixel(70, 50)), Describe(kBlack));
	EXPECT_EQ(Describe(fImage.Pixel(90, 70)), Describe(kBlack));
	EXPECT_EQ(Describe(fImage.Pixel(70, 70)), Describe(kWhite)) << "no closing edge when open";
}

TEST_F(PolygonDrawingTest, HugeCoordinatesFillTheClip)
{
	const BPoint points[] = {BPoint(-1e30f, -1e30f), BPoint(1e30f, -1e30f), BPoint(1e30f, 1e30f),
	                         BPoint(-1e30f, 1e30f)};
	// One coordinate that is not a number must keep the whole polygon from being drawn, although
	// its other points are ordinary.
	const BPoint bad[] = {BPoint(0, 0), BPoint(NAN, 5), BPoint(5, 5)};
	Draw([&](BView* view) {
		view->FillPolygon(points, 4);
		// The calls that must draw nothing use black, so any pixel they touched would be missing
		// from the count of red ones below.
		view->SetHighColor(kBlack);
		view->FillPolygon(bad, 3);
		view->FillPolygon(points, 0);
		view->FillPolygon(static_cast<const BPolygon*>(NULL));
	});
	EXPECT_EQ(fImage.CountPixels(kRed), 100 * 100);
}
