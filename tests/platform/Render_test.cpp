// The renderer is internal to the platform layer; its headers are reached
// by path because tests see only the public headers on their include path.
#include "../../platform/src/render/FontEngine.h"
#include "../../platform/src/render/Framebuffer.h"
#include "../../platform/src/render/Painter.h"
#include "../../platform/src/render/PngCodec.h"

#include <Font.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using BPrivate::Framebuffer;
using BPrivate::Painter;

namespace {

const rgb_color kWhite = {255, 255, 255, 255};
const rgb_color kBlack = {0, 0, 0, 255};
const rgb_color kRed = {255, 0, 0, 255};
const rgb_color kBlue = {0, 0, 255, 255};

// Tells for a framebuffer pixel whether ink is expected there; Matches() asks it once per pixel.
typedef std::function<bool(int32 x, int32 y)> PixelPredicate;

// Compares the whole framebuffer: `ink` where the predicate holds, `paper`
// elsewhere. Reports a picture of the differences on failure.
::testing::AssertionResult Matches(const Framebuffer& fb, const PixelPredicate& inked,
                                   rgb_color ink = kBlack, rgb_color paper = kWhite)
{
	int32 wrong = 0;
	std::ostringstream picture;
	for (int32 y = 0; y < fb.Height(); y++) {
		for (int32 x = 0; x < fb.Width(); x++) {
			const bool expectInk = inked(x, y);
			const rgb_color actual = fb.Pixel(x, y);
			// The colour must be exactly ink or paper, so a blend of the two counts as wrong. This
			// suits hard-edged shapes; the text tests look at their pixels themselves.
			const bool ok = actual == (expectInk ? ink : paper);
			if (!ok)
				wrong++;
			// Every pixel adds a character, right or wrong, so that a failure shows the
			// differences within the whole shape: '#' and '.' are correct ink and paper.
			picture << (ok ? (expectInk ? '#' : '.') : (expectInk ? 'o' : 'x'));
		}
		picture << '\n';
	}
	if (wrong == 0)
		return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure()
	       << wrong << " pixels differ (o: ink missing, x: unexpected):\n"
	       << picture.str();
}

// Both ends are inclusive, as in a BRect: InRect(2, 3, 11, 7) holds for 10 by 5 pixels. The lambda
// copies the edges because it outlives this call.
PixelPredicate InRect(int32 left, int32 top, int32 right, int32 bottom)
{
	return [=](int32 x, int32 y) { return x >= left && x <= right && y >= top && y <= bottom; };
}

PixelPredicate Nothing()
{
	return [](int32, int32) { return false; };
}

// A painter on a 40 by 30 white framebuffer, whose last pixel is (39, 29). High is black and low
// is white, so a solid fill in B_OP_COPY gives the colours Matches() expects by default. The
// painter's settings last through a test, so loops over cases set again what an earlier case
// changed.
class RenderTest : public ::testing::Test
{
protected:
	RenderTest() : fFramebuffer(40, 30), fPainter(&fFramebuffer)
	{
		fFramebuffer.Clear(kWhite);
		fPainter.SetHighColor(kBlack);
		fPainter.SetLowColor(kWhite);
	}

	// Counts each pixel that differs from the paper at all, so partly covered text pixels count
	// too.
	int32 CountInk(rgb_color paper = kWhite) const
	{
		int32 count = 0;
		for (int32 y = 0; y < fFramebuffer.Height(); y++) {
			for (int32 x = 0; x < fFramebuffer.Width(); x++)
				count += fFramebuffer.Pixel(x, y) != paper;
		}
		return count;
	}

	// Declared before the painter, which is built with its address and must not outlive it.
	Framebuffer fFramebuffer;
	Painter fPainter;
};

struct FillCase
{
	const char* name;
	BRect rect;
	BPoint origin;
	PixelPredicate expected;
};

TEST_F(RenderTest, FillRectCoversEdgePixels)
{
	// Each edge is rounded to the nearest pixel, halves upwards: 1.5 gives 2, 2.49 gives 2, 3.49
	// gives 3 and 4.5 gives 5, hence InRect(2, 2, 3, 5). Rectangles that are invalid, whose edges
	// are not numbers or that lie outside the framebuffer must leave it untouched.
	const FillCase cases[] = {
	    {"edges inclusive", BRect(2, 3, 11, 7), B_ORIGIN, InRect(2, 3, 11, 7)},
	    {"single pixel", BRect(5, 5, 5, 5), B_ORIGIN, InRect(5, 5, 5, 5)},
	    {"halves round up", BRect(1.5f, 2.49f, 3.49f, 4.5f), B_ORIGIN, InRect(2, 2, 3, 5)},
	    {"origin offset", BRect(0, 0, 3, 3), BPoint(10, 20), InRect(10, 20, 13, 23)},
	    {"negative coordinates", BRect(-5, -5, 2, 1), B_ORIGIN, InRect(0, 0, 2, 1)},
	    {"beyond every edge", BRect(-1e9f, -1e9f, 1e9f, 1e9f), B_ORIGIN, InRect(0, 0, 39, 29)},
	    {"huge origin", BRect(0, 0, 5, 5), BPoint(1e9f, 1e9f), Nothing()},
	    {"invalid rect", BRect(10, 10, 9, 20), B_ORIGIN, Nothing()},
	    {"default rect", BRect(), B_ORIGIN, Nothing()},
	    {"not a number", BRect(NAN, 0, 10, 10), B_ORIGIN, Nothing()},
	};
	for (const FillCase& c : cases) {
		SCOPED_TRACE(c.name);
		fFramebuffer.Clear(kWhite);
		// The origin stays set on the shared painter, so every case sets its own, B_ORIGIN
		// included.
		fPainter.SetOrigin(c.origin);
		fPainter.FillRect(c.rect);
		EXPECT_TRUE(Matches(fFramebuffer, c.expected));
	}
}

TEST_F(RenderTest, FillRectPaintsWhatARegionOfTheSameRectCovers)
{
	// Fractional edges make the two roundings comparable. With halves going up, the first
	// rectangle covers columns 0 to 10 and rows 1 to 9; the third has a half below zero, where
	// rounding away from zero would give another column.
	const BRect rects[] = {BRect(0.4f, 0.6f, 9.5f, 9.4f), BRect(2.5f, 2.5f, 2.5f, 2.5f),
	                       BRect(-0.5f, 3.7f, 12.49f, 12.51f)};
	for (BRect rect : rects) {
		fFramebuffer.Clear(kWhite);
		fPainter.FillRect(rect);
		const BRegion region(rect);
		EXPECT_TRUE(Matches(fFramebuffer, [&](int32 x, int32 y) { return region.Contains(x, y); }));
	}
}

TEST_F(RenderTest, ClipAndFramebufferEdgesAreNeverCrossed)
{
	// A ring-shaped clip that also reaches past the framebuffer's right edge.
	BRegion clip(BRect(5, 5, 60, 20));
	// The hole splits the clip into several rectangles, so one fill has to be cut against each of
	// them.
	clip.Exclude(BRect(10, 8, 20, 15));
	fPainter.SetClipping(clip);
	fPainter.FillRect(BRect(-100, -100, 100, 100));
	EXPECT_TRUE(Matches(fFramebuffer, [&](int32 x, int32 y) { return clip.Contains(x, y); }));

	// The clip is in framebuffer pixels, whatever the origin.
	fFramebuffer.Clear(kWhite);
	// The rectangle lands on -3 to 9 in both directions, so the clip's own coordinates still apply
	// and only the limit at 9 is new.
	fPainter.SetOrigin(BPoint(-3, -3));
	fPainter.FillRect(BRect(0, 0, 12, 12));
	EXPECT_TRUE(Matches(fFramebuffer,
	                    [&](int32 x, int32 y) { return clip.Contains(x, y) && x <= 9 && y <= 9; }));
}

TEST_F(RenderTest, EveryPrimitiveStaysInsideTheClip)
{
	BFont font;
	font.SetSize(20);
	// Each of these reaches beyond the clip, so each has something to cut off. The stroked
	// rectangle, for instance, has its left column outside the clip, but its top row crosses it.
	const struct
	{
		const char* name;
		std::function<void(Painter&)> draw;
	} primitives[] = {
	    {"FillRect", [](Painter& p) { p.FillRect(BRect(-5, -5, 50, 50), B_MIXED_COLORS); }},
	    {"StrokeRect", [](Painter& p) { p.StrokeRect(BRect(0, 5, 30, 40)); }},
	    {"thin line", [](Painter& p) { p.StrokeLine(BPoint(-20, -7), BPoint(60, 41)); }},
	    {"wide line",
	     [](Painter& p) {
		     p.SetPenSize(7);
		     p.StrokeLine(BPoint(-20, 40), BPoint(60, -3));
	     }},
	    {"triangle",
	     [](Painter& p) { p.FillTriangle(BPoint(-10, -10), BPoint(80, 15), BPoint(5, 60)); }},
	    {"ellipse", [](Painter& p) { p.FillEllipse(BRect(-4, -4, 44, 34)); }},
	    {"stroked ellipse",
	     [](Painter& p) {
		     p.SetPenSize(3);
		     p.StrokeEllipse(BRect(0, 0, 39, 29));
	     }},
	    {"round rect", [](Painter& p) { p.FillRoundRect(BRect(-4, 2, 44, 34), 8, 8); }},
	    {"text", [&font](Painter& p) { p.DrawString("WMWMWMWM", 8, BPoint(-6, 22), font); }},
	    {"invert", [](Painter& p) { p.InvertRect(BRect(0, 0, 100, 100)); }},
	    {"region",
	     [](Painter& p) {
		     BRegion r(BRect(0, 0, 39, 29));
		     p.FillRegion(r);
	     }},
	};

	BRegion clip(BRect(4, 3, 35, 24));
	clip.Exclude(BRect(12, 10, 27, 17));
	for (const auto& primitive : primitives) {
		SCOPED_TRACE(primitive.name);
		fFramebuffer.Clear(kWhite);
		// A new painter for each primitive keeps one entry's pen size from reaching the next.
		Painter painter(&fFramebuffer);
		painter.SetClipping(clip);
		painter.SetHighColor(kBlack);
		primitive.draw(painter);

		int32 inside = 0;
		for (int32 y = 0; y < fFramebuffer.Height(); y++) {
			for (int32 x = 0; x < fFramebuffer.Width(); x++) {
				// Any change counts, not just black, because text leaves greys at its edges.
				const bool changed = fFramebuffer.Pixel(x, y) != kWhite;
				if (clip.Contains(x, y))
					inside += changed;
				else
					ASSERT_FALSE(changed) << "pixel " << x << "," << y << " outside the clip";
			}
		}
		// Without this a primitive that draws nothing would pass.
		EXPECT_GT(inside, 0) << "nothing was drawn inside the clip";
	}
}

TEST_F(RenderTest, ResizedTargetIsClippedToItsNewSize)
{
	fPainter.FillRect(BRect(0, 0, 1000, 1000));
	// The painter keeps its pointer to the framebuffer across the resize, and must work with the
	// new size at its next call without being told.
	ASSERT_TRUE(fFramebuffer.Resize(50, 35));
	EXPECT_EQ(fFramebuffer.Pixel(39, 29), kBlack) << "old pixels are kept";
	EXPECT_EQ(fFramebuffer.Pixel(40, 29), make_color(0, 0, 0, 0)) << "new pixels are clear";
	fPainter.SetHighColor(kRed);
	fPainter.FillRect(BRect(0, 0, 1000, 1000));
	EXPECT_TRUE(Matches(fFramebuffer, InRect(0, 0, 49, 34), kRed));

	// A refused size changes nothing, as the width below shows. Reading a pixel outside the
	// framebuffer gives transparent black instead of failing.
	EXPECT_FALSE(fFramebuffer.Resize(-1, 10));
	EXPECT_FALSE(fFramebuffer.Resize(10, Framebuffer::kMaxDimension + 1));
	EXPECT_EQ(fFramebuffer.Width(), 50);
	EXPECT_EQ(fFramebuffer.Pixel(-1, 0), make_color(0, 0, 0, 0));
}

TEST_F(RenderTest, StrokeRectDrawsAFrameOfThePenSize)
{
	fPainter.StrokeRect(BRect(3, 4, 12, 10));
	EXPECT_TRUE(Matches(fFramebuffer, [](int32 x, int32 y) {
		// The frame is the rectangle without the same rectangle moved in by one pixel on each
		// side.
		return InRect(3, 4, 12, 10)(x, y) && !InRect(4, 5, 11, 9)(x, y);
	}));

	fFramebuffer.Clear(kWhite);
	// A wider pen grows inwards: with 3 the left edge takes columns 0 to 2 and the right edge
	// columns 17 to 19, leaving 3 to 16 empty.
	fPainter.SetPenSize(3);
	fPainter.StrokeRect(BRect(0, 0, 19, 14));
	EXPECT_TRUE(Matches(fFramebuffer, [](int32 x, int32 y) {
		return InRect(0, 0, 19, 14)(x, y) && !InRect(3, 3, 16, 11)(x, y);
	}));
}

// A line given by both ends and a pen size, with the exact pixels it must take.
struct LineCase
{
	const char* name;
	BPoint start;
	BPoint end;
	float pen;
	PixelPredicate expected;
};

TEST_F(RenderTest, LinesIncludeBothEnds)
{
	// A wide pen spreads across the line but does not lengthen it: pen 3 along row 10 takes rows 9
	// to 11 and still ends at column 20. An even pen puts its extra pixel on the lower side, so
	// pen 2 at column 5 takes columns 4 and 5. The huge lines must still hit the exact pixels in
	// the visible part.
	const LineCase cases[] = {
	    {"horizontal", BPoint(3, 5), BPoint(12, 5), 1, InRect(3, 5, 12, 5)},
	    {"vertical upwards", BPoint(7, 20), BPoint(7, 2), 1, InRect(7, 2, 7, 20)},
	    {"single point", BPoint(9, 9), BPoint(9, 9), 1, InRect(9, 9, 9, 9)},
	    {"diagonal", BPoint(2, 2), BPoint(12, 12), 1,
	     [](int32 x, int32 y) { return x == y && x >= 2 && x <= 12; }},
	    {"anti-diagonal", BPoint(12, 2), BPoint(2, 12), 1,
	     [](int32 x, int32 y) { return x + y == 14 && x >= 2 && x <= 12; }},
	    {"pen 3 horizontal", BPoint(3, 10), BPoint(20, 10), 3, InRect(3, 9, 20, 11)},
	    {"pen 2 vertical", BPoint(5, 3), BPoint(5, 8), 2, InRect(4, 3, 5, 8)},
	    {"pen 3 point", BPoint(5, 5), BPoint(5, 5), 3, InRect(4, 4, 6, 6)},
	    {"across the whole plane", BPoint(-1e9f, 15), BPoint(1e9f, 15), 1, InRect(0, 15, 39, 15)},
	    {"huge diagonal", BPoint(-1e9f, -1e9f), BPoint(1e9f, 1e9f), 1,
	     [](int32 x, int32 y) { return x == y; }},
	};
	for (const LineCase& c : cases) {
		SCOPED_TRACE(c.name);
		fFramebuffer.Clear(kWhite);
		fPainter.SetPenSize(c.pen);
		fPainter.StrokeLine(c.start, c.end);
		EXPECT_TRUE(Matches(fFramebuffer, c.expected));
	}
}

TEST_F(RenderTest, ShallowLineHasOnePixelPerColumnWhicheverWayDrawn)
{
	// The line goes 34 columns across and 14 rows down, so it advances one column at a time. Drawn
	// from the other end it must settle on the same row in every column, also where two rows are
	// equally near.
	fPainter.StrokeLine(BPoint(1, 3), BPoint(35, 17));
	Framebuffer forwards = fFramebuffer;
	fFramebuffer.Clear(kWhite);
	fPainter.StrokeLine(BPoint(35, 17), BPoint(1, 3));
	EXPECT_TRUE(fFramebuffer == forwards);

	EXPECT_EQ(fFramebuffer.Pixel(1, 3), kBlack);
	EXPECT_EQ(fFramebuffer.Pixel(35, 17), kBlack);
	for (int32 x = 0; x < fFramebuffer.Width(); x++) {
		int32 inColumn = 0;
		for (int32 y = 0; y < fFramebuffer.Height(); y++)
			inColumn += fFramebuffer.Pixel(x, y) == kBlack;
		// Columns 1 to 35 hold exactly one black pixel, the ends included; the others hold none.
		EXPECT_EQ(inColumn, x >= 1 && x <= 35 ? 1 : 0) << "column " << x;
	}
}

TEST_F(RenderTest, TrianglesCoverTheirEdges)
{
	fPainter.FillTriangle(BPoint(2, 2), BPoint(12, 2), BPoint(2, 12));
	EXPECT_TRUE(Matches(fFramebuffer, [](int32 x, int32 y) {
		// The slanted edge runs from (12, 2) to (2, 12), where the two distances add up to 10, and
		// its pixels belong to the fill.
		return x >= 2 && y >= 2 && (x - 2) + (y - 2) <= 10;
	}));

	fFramebuffer.Clear(kWhite);
	fPainter.StrokeTriangle(BPoint(2, 2), BPoint(30, 2), BPoint(2, 25));
	EXPECT_EQ(fFramebuffer.Pixel(2, 2), kBlack);
	EXPECT_EQ(fFramebuffer.Pixel(30, 2), kBlack);
	EXPECT_EQ(fFramebuffer.Pixel(2, 25), kBlack);
	// This and the next are points midway along the top and left edges, so the stroke is not just
	// its three corners.
	EXPECT_EQ(fFramebuffer.Pixel(16, 2), kBlack);
	EXPECT_EQ(fFramebuffer.Pixel(2, 14), kBlack);
	EXPECT_EQ(fFramebuffer.Pixel(8, 8), kWhite) << "the inside stays empty";

	// A triangle with vertices far away still fills exactly its visible part.
	fFramebuffer.Clear(kWhite);
	// The slanted edge, where x + y is 2e9, lies far outside, so every visible pixel is inside the
	// triangle.
	fPainter.FillTriangle(BPoint(0, 0), BPoint(2e9f, 0), BPoint(0, 2e9f));
	EXPECT_TRUE(Matches(fFramebuffer, InRect(0, 0, 39, 29)));
}

TEST_F(RenderTest, PatternsAlignToFramebufferPixels)
{
	// Blue is neither the high nor the low colour, so a pixel that was left alone can be told from
	// one written with low white.
	fFramebuffer.Clear(kBlue);
	fPainter.FillRect(BRect(0, 0, 39, 29), B_MIXED_COLORS);
	// The pattern's set bits fall where x + y is even, counted from the framebuffer's corner.
	const PixelPredicate checker = [](int32 x, int32 y) { return (x + y) % 2 == 0; };
	EXPECT_TRUE(Matches(fFramebuffer, checker, kBlack, kWhite));

	// B_OP_OVER leaves the low bits alone; the pattern does not move with
	// the origin.
	fFramebuffer.Clear(kBlue);
	fPainter.SetDrawingMode(B_OP_OVER);
	fPainter.SetOrigin(BPoint(1, 0));
	// Starting at -1 makes up for the origin, so the same 40 columns are covered as before. If the
	// pattern moved with the origin, black and blue would change places.
	fPainter.FillRect(BRect(-1, 0, 38, 29), B_MIXED_COLORS);
	EXPECT_TRUE(Matches(fFramebuffer, checker, kBlack, kBlue));

	// Each byte is one row of the pattern: 0xff is all high and 0x00 all low, so a vertical line
	// alternates between black and white.
	const pattern stripes = {{0xff, 0x00, 0xff, 0x00, 0xff, 0x00, 0xff, 0x00}};
	fFramebuffer.Clear(kBlue);
	fPainter.SetDrawingMode(B_OP_COPY);
	fPainter.SetOrigin(B_ORIGIN);
	fPainter.StrokeLine(BPoint(5, 0), BPoint(5, 29), stripes);
	for (int32 y = 0; y < 30; y++)
		EXPECT_EQ(fFramebuffer.Pixel(5, y), y % 2 == 0 ? kBlack : kWhite) << "row " << y;
}

TEST_F(RenderTest, DrawingModesCombineColours)
{
	const rgb_color background = make_color(100, 150, 200);
	// The expected values follow from the background (100, 150, 200). Inverting gives 255 - 100 =
	// 155; adding 200 to 100 stops at 255; subtracting 200 from 100 stops at 0; blending averages
	// 200 and 100 to 150. With alpha 128, black leaves 127/255 of the background, so 100 becomes
	// 50. Low is white throughout.
	const struct
	{
		const char* name;
		drawing_mode mode;
		rgb_color high;
		const pattern* fill;
		rgb_color expected;
	} cases[] = {
	    {"copy", B_OP_COPY, kRed, &B_SOLID_HIGH, kRed},
	    {"copy low", B_OP_COPY, kRed, &B_SOLID_LOW, kWhite},
	    {"over low keeps", B_OP_OVER, kRed, &B_SOLID_LOW, background},
	    {"erase writes low", B_OP_ERASE, kRed, &B_SOLID_HIGH, kWhite},
	    {"invert", B_OP_INVERT, kRed, &B_SOLID_HIGH, make_color(155, 105, 55)},
	    {"add saturates", B_OP_ADD, make_color(200, 10, 100), &B_SOLID_HIGH,
	     make_color(255, 160, 255)},
	    {"subtract clamps", B_OP_SUBTRACT, make_color(200, 10, 100), &B_SOLID_HIGH,
	     make_color(0, 140, 100)},
	    {"blend averages", B_OP_BLEND, make_color(200, 10, 100), &B_SOLID_HIGH,
	     make_color(150, 80, 150)},
	    {"min", B_OP_MIN, make_color(200, 10, 100), &B_SOLID_HIGH, make_color(100, 10, 100)},
	    {"max", B_OP_MAX, make_color(200, 10, 100), &B_SOLID_HIGH, make_color(200, 150, 200)},
	    {"select swaps low to high", B_OP_SELECT, background, &B_SOLID_HIGH, kWhite},
	    {"alpha half", B_OP_ALPHA, make_color(0, 0, 0, 128), &B_SOLID_HIGH,
	     make_color(50, 75, 100)},
	    {"alpha opaque", B_OP_ALPHA, make_color(0, 255, 0, 255), &B_SOLID_HIGH,
	     make_color(0, 255, 0)},
	    {"alpha clear", B_OP_ALPHA, make_color(0, 255, 0, 0), &B_SOLID_HIGH, background},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		// Most modes read the target, so every case starts again from the plain background.
		fFramebuffer.Clear(background);
		fPainter.SetDrawingMode(c.mode);
		fPainter.SetHighColor(c.high);
		fPainter.FillRect(BRect(2, 2, 5, 5), *c.fill);
		EXPECT_TRUE(Matches(fFramebuffer, InRect(2, 2, 5, 5), c.expected, background));
	}

	// Composite alpha builds up coverage on a transparent target.
	fFramebuffer.Clear(make_color(0, 0, 0, 0));
	fPainter.SetDrawingMode(B_OP_ALPHA);
	fPainter.SetBlendingMode(B_CONSTANT_ALPHA, B_ALPHA_COMPOSITE);
	// The target is fully transparent, so the resulting alpha of 128 is the colour's own.
	fPainter.SetHighColor(make_color(255, 0, 0, 128));
	fPainter.FillRect(BRect(0, 0, 0, 0));
	EXPECT_EQ(fFramebuffer.Pixel(0, 0).alpha, 128);
	fPainter.SetBlendingMode(B_CONSTANT_ALPHA, B_ALPHA_OVERLAY);
	// The neighbouring pixel is still transparent, so it shows the other alpha function on the
	// same starting value.
	fPainter.FillRect(BRect(1, 0, 1, 0));
	EXPECT_EQ(fFramebuffer.Pixel(1, 0).alpha, 0) << "overlay keeps the target's alpha";
}

TEST_F(RenderTest, EllipsesAreSymmetricAndInscribed)
{
	fPainter.FillEllipse(BRect(2, 3, 21, 16));
	// Mirror symmetry about the rectangle's centre lines.
	for (int32 y = 3; y <= 16; y++) {
		for (int32 x = 2; x <= 21; x++) {
			// The rectangle's first and last columns add up to 2 + 21 = 23 and its rows to 3 + 16
			// = 19, so 23 - x and 19 - y are the mirrored pixels.
			ASSERT_EQ(fFramebuffer.Pixel(x, y), fFramebuffer.Pixel(23 - x, y)) << x << "," << y;
			ASSERT_EQ(fFramebuffer.Pixel(x, y), fFramebuffer.Pixel(x, 19 - y)) << x << "," << y;
		}
	}
	BRegion bounds(BRect(2, 3, 21, 16));
	int32 inside = 0;
	for (int32 y = 0; y < 30; y++) {
		for (int32 x = 0; x < 40; x++) {
			if (fFramebuffer.Pixel(x, y) == kBlack) {
				ASSERT_TRUE(bounds.Contains(x, y)) << x << "," << y;
				inside++;
			}
		}
	}
	// The middle row and column reach the rectangle's edges; corners stay empty.
	EXPECT_EQ(fFramebuffer.Pixel(2, 9), kBlack);
	EXPECT_EQ(fFramebuffer.Pixel(21, 9), kBlack);
	EXPECT_EQ(fFramebuffer.Pixel(11, 3), kBlack);
	EXPECT_EQ(fFramebuffer.Pixel(11, 16), kBlack);
	EXPECT_EQ(fFramebuffer.Pixel(2, 3), kWhite);
	// Twenty columns by fourteen rows give half axes of 10 and 7, about 220 pixels. The tolerance
	// of 8 percent allows for the rounding along the edge.
	const double area = M_PI * 10 * 7;
	EXPECT_NEAR(inside, area, area * 0.08);

	// The stroke is a ring of the pen size inside the filled shape.
	Framebuffer filled = fFramebuffer;
	fFramebuffer.Clear(kWhite);
	fPainter.StrokeEllipse(BRect(2, 3, 21, 16));
	EXPECT_EQ(fFramebuffer.Pixel(2, 9), kBlack);
	EXPECT_EQ(fFramebuffer.Pixel(21, 9), kBlack);
	EXPECT_EQ(fFramebuffer.Pixel(11, 3), kBlack);
	EXPECT_EQ(fFramebuffer.Pixel(11, 16), kBlack);
	EXPECT_EQ(fFramebuffer.Pixel(11, 9), kWhite);
	// Two pixels in from the left end of the row is already empty, so the ring is as thin there as
	// the pen of 1.
	EXPECT_EQ(fFramebuffer.Pixel(4, 9), kWhite);
	for (int32 y = 0; y < 30; y++) {
		for (int32 x = 0; x < 40; x++) {
			if (fFramebuffer.Pixel(x, y) == kBlack) {
				// Stroke and fill must agree on the outline, so no stroked pixel may lie outside
				// the filled shape.
				ASSERT_EQ(filled.Pixel(x, y), kBlack) << x << "," << y;
			}
		}
	}
}

TEST_F(RenderTest, RoundRectsCutTheirCorners)
{
	fPainter.FillRoundRect(BRect(2, 2, 20, 14), 0, 0);
	EXPECT_TRUE(Matches(fFramebuffer, InRect(2, 2, 20, 14))) << "no radius is a rectangle";

	fFramebuffer.Clear(kWhite);
	fPainter.FillRoundRect(BRect(2, 2, 20, 14), 4, 4);
	EXPECT_EQ(fFramebuffer.Pixel(2, 2), kWhite);
	EXPECT_EQ(fFramebuffer.Pixel(20, 14), kWhite);
	// The middle of the left side and of the top are full although the corners are cut. With a
	// radius of 4 the top corner takes columns 2 to 5, so column 6 is the first that must be black
	// in row 2.
	EXPECT_EQ(fFramebuffer.Pixel(2, 8), kBlack);
	EXPECT_EQ(fFramebuffer.Pixel(11, 2), kBlack);
	EXPECT_EQ(fFramebuffer.Pixel(6, 2), kBlack) << "the straight top edge starts past the radius";
	EXPECT_EQ(fFramebuffer.Pixel(11, 8), kBlack);

	fFramebuffer.Clear(kWhite);
	fPainter.StrokeRoundRect(BRect(2, 2, 20, 14), 4, 4);
	EXPECT_EQ(fFramebuffer.Pixel(11, 2), kBlack);
	EXPECT_EQ(fFramebuffer.Pixel(2, 8), kBlack);
	// One row below the top edge is empty: the stroke has the pen's width of 1.
	EXPECT_EQ(fFramebuffer.Pixel(11, 3), kWhite);
	EXPECT_EQ(fFramebuffer.Pixel(2, 2), kWhite);
	EXPECT_EQ(fFramebuffer.Pixel(11, 8), kWhite);
}

TEST_F(RenderTest, HugeAndOddCoordinatesAreSafe)
{
	// These lie outside the framebuffer, beyond what an int32 can hold, or are not finite.
	// Converting the latter two kinds to an integer is undefined in C++, so each primitive has to
	// deal with them before it gets to pixels. Within the loop the test is only that every call
	// returns.
	const float values[] = {1e9f, -1e9f, 1e30f, -1e30f, NAN, INFINITY};
	for (float v : values) {
		fPainter.FillRect(BRect(v, 0, 10, v));
		fPainter.StrokeRect(BRect(-v, -v, v, v));
		fPainter.StrokeLine(BPoint(v, 3), BPoint(4, v));
		fPainter.SetPenSize(5);
		fPainter.StrokeLine(BPoint(-v, v), BPoint(v, -v));
		// Now the pen itself is the odd value while the shapes are ordinary. It goes back to 1
		// before the filled shapes and the next round.
		fPainter.SetPenSize(v);
		fPainter.StrokeLine(BPoint(0, 0), BPoint(10, 10));
		fPainter.StrokeRect(BRect(0, 0, 10, 10));
		fPainter.StrokeEllipse(BRect(0, 0, 10, 10));
		fPainter.SetPenSize(1);
		fPainter.FillTriangle(BPoint(v, v), BPoint(-v, 0), BPoint(0, 5));
		fPainter.FillEllipse(BRect(-v, -v, v, v));
		fPainter.StrokeEllipse(BRect(-v, -v, v, v));
		fPainter.FillRoundRect(BRect(-v, -v, v, v), v, v);
		fPainter.StrokeRoundRect(BRect(0, 0, 30, 20), v, -v);
		fPainter.DrawString("Hi", 2, BPoint(v, v), *be_plain_font);
		fPainter.SetOrigin(BPoint(v, -v));
		fPainter.FillRect(BRect(0, 0, 10, 10));
		// Leaving the odd origin in place would move all drawing of the next round, and the final
		// check below.
		fPainter.SetOrigin(B_ORIGIN);
	}
	// Still usable afterwards, and the huge fills really covered everything.
	fPainter.FillEllipse(BRect(-1e9f, -1e9f, 1e9f, 1e9f));
	// The ellipse is so large that its curve is nowhere near the framebuffer, so every pixel must
	// be black, whatever the loop left behind.
	EXPECT_TRUE(Matches(fFramebuffer, InRect(0, 0, 39, 29)));
}

TEST_F(RenderTest, TextStaysWithinItsMeasuredBox)
{
	const char* text = "Hello World";
	const BPoint baseline(3, 20);
	const float width = be_plain_font->StringWidth(text);
	font_height height;
	be_plain_font->GetHeight(&height);

	// The fixture's 40 columns are too few for the text. The painter draws to the same
	// framebuffer, so only its size changes.
	fFramebuffer.Resize(120, 30);
	fFramebuffer.Clear(kWhite);
	const float advance = fPainter.DrawString(text, int32(strlen(text)), baseline, *be_plain_font);
	EXPECT_FLOAT_EQ(advance, width);

	// The limits start beyond any pixel on the wrong side, so the first inked pixel sets all four.
	int32 inked = 0, darkest = 255, left = 1000, right = -1, top = 1000, bottom = -1;
	for (int32 y = 0; y < fFramebuffer.Height(); y++) {
		for (int32 x = 0; x < fFramebuffer.Width(); x++) {
			const rgb_color c = fFramebuffer.Pixel(x, y);
			if (c == kWhite)
				continue;
			inked++;
			// The type is named because the colour component is a byte and std::min needs both
			// arguments to have one type.
			darkest = std::min<int32>(darkest, c.red);
			EXPECT_TRUE(c.red == c.green && c.green == c.blue) << "black on white is grey";
			left = std::min(left, x);
			right = std::max(right, x);
			top = std::min(top, y);
			bottom = std::max(bottom, y);
		}
	}
	ASSERT_GT(inked, 20);
	EXPECT_LT(darkest, 64) << "stems reach nearly full coverage";
	// The box may be exceeded by one pixel on each side, since the soft edge of a glyph can touch
	// the neighbouring column or row.
	EXPECT_GE(left, 3 - 1);
	EXPECT_LE(right, 3 + int32(std::ceil(width)) + 1);
	EXPECT_GE(top, 20 - int32(std::ceil(height.ascent)) - 1);
	EXPECT_LE(bottom, 20 + int32(std::ceil(height.descent)) + 1);
	EXPECT_EQ(bottom, 20) << "letters without descenders sit on the baseline row";
	// A right edge within the box would also hold if only the first letter were drawn; the ink
	// must span more than half the measured width.
	EXPECT_GT(right - left, int32(width) / 2) << "the whole string was drawn";

	// Descenders go below the baseline; a length limit draws less.
	fFramebuffer.Clear(kWhite);
	fPainter.DrawString("gy", 2, baseline, *be_plain_font);
	EXPECT_GT(CountInk(), 0);
	bool below = false;
	// Row 22 is two below the baseline, clear of the soft edge that letters without descenders may
	// have.
	for (int32 x = 0; x < fFramebuffer.Width(); x++)
		below = below || fFramebuffer.Pixel(x, 22) != kWhite;
	EXPECT_TRUE(below);

	fFramebuffer.Clear(kWhite);
	fPainter.DrawString("HHHH", 1, baseline, *be_plain_font);
	for (int32 y = 0; y < 30; y++) {
		// Only one H may appear, so everything beyond its advance is white. The extra 2 leaves
		// room for rounding and a soft edge.
		for (int32 x = 3 + int32(be_plain_font->StringWidth("H")) + 2; x < 120; x++)
			ASSERT_EQ(fFramebuffer.Pixel(x, y), kWhite) << x << "," << y;
	}
}

TEST_F(RenderTest, TextUsesTheHighColourAndOrigin)
{
	fFramebuffer.Resize(60, 30);
	fFramebuffer.Clear(kWhite);
	fPainter.SetHighColor(kRed);
	// With this origin the text starts at column 20 and its baseline falls on row 5 + 12 = 17. The
	// checks below allow one column to the left for a soft edge, but no ink under the baseline.
	fPainter.SetOrigin(BPoint(20, 5));
	fPainter.DrawString("II", 2, BPoint(0, 12), *be_bold_font);
	int32 left = 1000, reddest = 255;
	for (int32 y = 0; y < 30; y++) {
		for (int32 x = 0; x < 60; x++) {
			const rgb_color c = fFramebuffer.Pixel(x, y);
			if (c == kWhite)
				continue;
			left = std::min(left, x);
			EXPECT_EQ(c.red, 255) << "blended towards red only";
			// On white, blending towards red leaves red at 255 and lowers green and blue, so the
			// smallest green marks the most fully covered pixel.
			reddest = std::min<int32>(reddest, c.green);
			EXPECT_LE(y, 17);
		}
	}
	EXPECT_GE(left, 19);
	EXPECT_LT(reddest, 64);
}

// Glyphs are kept per size: after text at one size, a character drawn at
// another has that size's glyph, and the first size's text looks as
// before. Characters the face lacks still advance as they measure.
TEST(RenderTextTest, GlyphsFollowTheSizeAsItChanges)
{
	// Draws "xH" and returns the height of the ink right of the x.
	auto render = [](float size, Framebuffer* target) {
		*target = Framebuffer(120, 60);
		target->Clear(kWhite);
		Painter painter(target);
		BFont font(be_plain_font);
		font.SetSize(size);
		painter.DrawString("xH", 2, BPoint(4, 40), font);
		// Counting starts after the advance of the x, so the H alone gives the height.
		const int32 from = 4 + int32(std::ceil(font.StringWidth("x")));
		int32 top = target->Height(), bottom = -1;
		for (int32 y = 0; y < target->Height(); y++) {
			for (int32 x = from; x < target->Width(); x++) {
				if (target->Pixel(x, y) != kWhite) {
					top = std::min(top, y);
					bottom = std::max(bottom, y);
				}
			}
		}
		// Without ink this is -1 - 60 + 1 = -60, which the check for more than 4 rows catches.
		return bottom - top + 1;
	};
	Framebuffer small, large, smallAgain;
	const int32 smallHeight = render(12, &small);
	const int32 largeHeight = render(30, &large);
	// Drawn after the size of 30, so a glyph kept from that size and wrongly used again would make
	// this image differ from the first.
	render(12, &smallAgain);
	EXPECT_GT(smallHeight, 4);
	// The sizes are 12 and 30, a factor of 2.5, so more than twice the height leaves room for
	// rounding to whole rows.
	EXPECT_GT(largeHeight, smallHeight * 2);
	EXPECT_TRUE(small == smallAgain);

	// The text is an a, two characters of two and three bytes in UTF-8, and a b. The literal is
	// split because a b right after \x92 would be read as another hexadecimal digit.
	const char* mixed = "a\xc3\xa9\xe2\x86\x92"
	                    "b";
	Framebuffer target(120, 40);
	Painter painter(&target);
	for (float size : {11.0f, 17.0f}) {
		BFont font(be_plain_font);
		font.SetSize(size);
		// The length is in bytes, not characters. The advance must match the measured width even
		// for a character the font has no glyph for.
		EXPECT_FLOAT_EQ(painter.DrawString(mixed, int32(strlen(mixed)), BPoint(2, 30), font),
		                font.StringWidth(mixed));
	}
}

// Each pixel a glyph covers is (colour * a + pixel * (255 - a) + 127) / 255
// per component, a being the coverage (scaled by the colour's alpha in
// B_OP_ALPHA); its alpha becomes opaque, or stays in B_ALPHA_OVERLAY.
// Pixels the glyph does not cover keep their colour, up to the clip's edge.
TEST(RenderTextTest, GlyphsBlendByTheirCoverage)
{
	// The target is 80 wide, so 79 clips nothing, while 16 and 18 lie a few columns right of where
	// the glyph starts and cut through wide ones. The second case gives the colour an alpha of 90
	// outside B_OP_ALPHA, where it must have no effect.
	const struct
	{
		drawing_mode mode;
		alpha_function function;
		uint8 alpha;
		int32 clipRight;
	} cases[] = {
	    {B_OP_OVER, B_ALPHA_OVERLAY, 255, 79},  {B_OP_COPY, B_ALPHA_OVERLAY, 90, 79},
	    {B_OP_ALPHA, B_ALPHA_OVERLAY, 130, 79}, {B_OP_ALPHA, B_ALPHA_COMPOSITE, 200, 79},
	    {B_OP_OVER, B_ALPHA_OVERLAY, 255, 16},  {B_OP_ALPHA, B_ALPHA_COMPOSITE, 255, 18},
	};
	BFont font(be_plain_font);
	font.SetSize(23);
	// The coverage is fetched directly from the face at the same size, so the expected pixels are
	// worked out here independently of the painter.
	BPrivate::FontFace* face = BPrivate::FontEngine::FaceOf(font);
	for (const char* character : {"W", "g", "l"}) {
		BPrivate::GlyphBitmap glyph;
		ASSERT_TRUE(face->Glyph(uint32(character[0]), 23, &glyph));
		for (const auto& test : cases) {
			SCOPED_TRACE(std::string(character) + " mode " + std::to_string(test.mode) +
			             " clip to " + std::to_string(test.clipRight));
			Framebuffer target(80, 50);
			// Every component, alpha included, varies from pixel to pixel, so a blend with the
			// wrong pixel or the wrong component shows.
			for (int32 y = 0; y < 50; y++) {
				for (int32 x = 0; x < 80; x++)
					target.SetPixel(x, y, make_color(x * 3, y * 5, (x * y) & 255, (x + y) & 255));
			}
			// Blending needs the old pixel, so the target is copied before the painter changes it.
			const Framebuffer before = target;
			Painter painter(&target);
			painter.SetClipping(clipping_rect{0, 0, test.clipRight, 49});
			painter.SetDrawingMode(test.mode);
			painter.SetBlendingMode(B_PIXEL_ALPHA, test.function);
			const rgb_color color = make_color(200, 30, 120, test.alpha);
			painter.SetHighColor(color);
			painter.DrawString(character, 1, BPoint(10, 30), font);

			const bool alphaMode = test.mode == B_OP_ALPHA;
			// Outside B_OP_ALPHA the alpha function is not consulted, and covered pixels move
			// towards opaque.
			const bool composite = !alphaMode || test.function == B_ALPHA_COMPOSITE;
			int32 wrong = 0, covered = 0;
			for (int32 y = 0; y < 50; y++) {
				for (int32 x = 0; x < 80; x++) {
					// Turns a target pixel into a place in the glyph's bitmap. The text starts at
					// column 10 with its baseline on row 30; glyph.top counts rows upwards with
					// the baseline row as 1, so the bitmap's first row is 31 - glyph.top.
					const int32 gx = x - (10 + glyph.left), gy = y - (31 - glyph.top);
					uint32 c = 0;
					if (x <= test.clipRight && gx >= 0 && gx < glyph.width && gy >= 0 &&
					    gy < glyph.rows)
						c = glyph.coverage[gy * glyph.width + gx];
					const rgb_color d = before.Pixel(x, y);
					rgb_color expected = d;
					if (c != 0) {
						covered++;
						// Adding 127 before dividing by 255 rounds to nearest. Full coverage with
						// alpha 130 gives (255 * 130 + 127) / 255 = 130; a red of 200 over 30 then
						// becomes (200 * 130 + 30 * 125 + 127) / 255 = 117.
						const uint32 a = alphaMode ? (c * color.alpha + 127) / 255 : c;
						auto mix = [a](uint32 s, uint32 t) {
							return uint8((s * a + t * (255 - a) + 127) / 255);
						};
						expected = make_color(mix(color.red, d.red), mix(color.green, d.green),
						                      mix(color.blue, d.blue),
						                      composite ? mix(255, d.alpha) : d.alpha);
					}
					wrong += target.Pixel(x, y) != expected;
				}
			}
			EXPECT_EQ(wrong, 0);
			// If the clip or the offsets missed the glyph, nothing would be expected to change and
			// the comparison would prove little.
			EXPECT_GT(covered, 10);
		}
	}
}

TEST(RenderThreadTest, ConcurrentTextDrawingMatchesSerial)
{
	// Sizes not drawn elsewhere, so the threads fill the glyph cache together.
	const float sizes[] = {13, 15, 17, 19};
	const char* text = "Concurrent \xC3\x9C 0123";
	// Each call has its own framebuffer, painter and font object, so what the threads share is the
	// font engine behind them.
	auto render = [&](float size, Framebuffer* fb) {
		fb->Resize(200, 30);
		fb->Clear(kWhite);
		Painter painter(fb);
		painter.SetHighColor(kBlack);
		BFont font(be_plain_font);
		font.SetSize(size);
		painter.DrawString(text, int32(strlen(text)), BPoint(2, 22), font);
	};

	const int kThreads = 4;
	// Sized before the threads start, so the vector never moves its elements. Each thread writes
	// only its own four, from t * 4 to t * 4 + 3, and no lock is needed.
	std::vector<Framebuffer> results(kThreads * B_COUNT_OF(sizes));
	std::vector<std::thread> threads;
	for (int t = 0; t < kThreads; t++) {
		// The thread number is copied, since the loop changes t while the thread runs. The other
		// captures are references to objects that live until after the joins.
		threads.emplace_back([&, t] {
			for (size_t i = 0; i < B_COUNT_OF(sizes); i++) {
				// Each thread starts at another size: thread 1 takes 15, 17, 19 and then 13. The
				// result goes in the slot of its size, so the order does not matter to the
				// comparison.
				const size_t which = (i + t) % B_COUNT_OF(sizes);
				render(sizes[which], &results[t * B_COUNT_OF(sizes) + which]);
			}
		});
	}
	// No result may be read before its thread has ended; a thread object destroyed without a join
	// would also end the program.
	for (std::thread& thread : threads)
		thread.join();

	// The serial image is drawn last, so a glyph spoilt while the threads were filling the cache
	// could be reused here; even then the threads' images must all equal this one.
	for (size_t i = 0; i < B_COUNT_OF(sizes); i++) {
		Framebuffer serial;
		render(sizes[i], &serial);
		for (int t = 0; t < kThreads; t++)
			EXPECT_TRUE(results[t * B_COUNT_OF(sizes) + i] == serial) << "size " << sizes[i];
	}
}

TEST_F(RenderTest, BlitAndCopyBitsMovePixels)
{
	// Red depends on the column and green on the row, so all twelve pixels differ and a swapped or
	// shifted one is found.
	Framebuffer source(4, 3);
	for (int32 y = 0; y < 3; y++) {
		for (int32 x = 0; x < 4; x++)
			source.SetPixel(x, y, make_color(uint8(x * 60), uint8(y * 100), 7));
	}
	fPainter.BlitFrom(source, BRect(0, 0, 3, 2), BRect(10, 10, 13, 12));
	for (int32 y = 0; y < 3; y++) {
		for (int32 x = 0; x < 4; x++)
			EXPECT_EQ(fFramebuffer.Pixel(10 + x, 10 + y), source.Pixel(x, y));
	}
	// The first column right of the destination must not be touched.
	EXPECT_EQ(fFramebuffer.Pixel(14, 10), kWhite);

	// Doubling the size repeats each pixel.
	fPainter.BlitFrom(source, BRect(0, 0, 3, 2), BRect(20, 0, 27, 5));
	// The 4 by 3 pixels go to 8 by 6, so (20, 0) and (21, 1) belong to the same source pixel, and
	// the last destination pixel takes the last source pixel.
	EXPECT_EQ(fFramebuffer.Pixel(20, 0), source.Pixel(0, 0));
	EXPECT_EQ(fFramebuffer.Pixel(21, 1), source.Pixel(0, 0));
	EXPECT_EQ(fFramebuffer.Pixel(27, 5), source.Pixel(3, 2));

	// An overlapping move reads the pixels as they were before it.
	Framebuffer before = fFramebuffer;
	// The destination is one pixel down and right of the source. Copying in place from the top
	// left would read pixels already overwritten, so the result is compared with a copy made
	// before.
	fPainter.CopyBits(BRect(10, 10, 13, 12), BRect(11, 11, 14, 13));
	for (int32 y = 0; y < 3; y++) {
		for (int32 x = 0; x < 4; x++)
			EXPECT_EQ(fFramebuffer.Pixel(11 + x, 11 + y), before.Pixel(10 + x, 10 + y));
	}
	EXPECT_EQ(fFramebuffer.Pixel(10, 10), before.Pixel(10, 10)) << "uncovered pixels stay";
}

// A background begun and ended around other drawing shows what filling it
// at once would: the same script run both ways gives the same pixels.
TEST(RenderBackgroundTest, OwedBackgroundsShowWhatAnImmediateFillWould)
{
	const rgb_color kGrey = {200, 200, 200, 255};
	const rgb_color kTeal = {0, 128, 128, 255};
	const rgb_color kHalfRed = {255, 0, 0, 128};
	// The flag chooses between the two ways of drawing the background; the rest of a script must
	// not depend on it.
	typedef std::function<void(Painter&, bool deferred)> Script;
	auto clip = [](Painter& p, int32 left, int32 top, int32 right, int32 bottom) {
		p.SetClipping(clipping_rect{left, top, right, bottom});
	};
	// Both ways use the clip in force at this moment. Immediately, the colour is painted at once;
	// deferred, it is owed, and later drawing may settle it piece by piece.
	auto begin = [](Painter& p, bool deferred, rgb_color color) {
		if (deferred)
			p.BeginBackground(color);
		else
			p.FillBackground(color);
	};
	// Only BeginBackground() opens a level that must be closed; FillBackground() leaves nothing to
	// end.
	auto end = [](Painter& p, bool deferred) {
		if (deferred)
			p.EndBackground();
	};
	// Cells of 6 x 4 pixels from (2, 3), in rows of `columns`, `gap` apart.
	auto cells = [clip, kTeal](Painter& p, int32 columns, int32 rows, int32 gap, bool reversed) {
		for (int32 i = 0; i < columns * rows; i++) {
			const int32 n = reversed ? columns * rows - 1 - i : i;
			// With six columns and no gap, cell 7 is the second in the second row: left is 2 + 1 *
			// 6 = 8 and top is 3 + 1 * 4 = 7.
			const int32 left = 2 + (n % columns) * (6 + gap), top = 3 + (n / columns) * (4 + gap);
			clip(p, left, top, left + 5, top + 3);
			p.FillBackground(n % 2 == 0 ? kBlue : kTeal);
		}
	};
	const struct
	{
		const char* name;
		Script script;
	} scripts[] = {
	    {"cells tiling the area in rows",
	     [&](Painter& p, bool d) {
		     // The area is 36 by 24 pixels, just six cells each way, so no red is left at the end.
		     // The check for red below leaves this script out by its name.
		     clip(p, 2, 3, 37, 26);
		     begin(p, d, kRed);
		     cells(p, 6, 6, 0, false);
		     end(p, d);
	     }},
	    {"cells with gaps, the area larger than they are",
	     [&](Painter& p, bool d) {
		     clip(p, 0, 0, 39, 29);
		     // The cells reach only column 31 and row 24, with two pixels between them, so red
		     // must show in the gaps and around the outside.
		     begin(p, d, kRed);
		     cells(p, 4, 4, 2, false);
		     end(p, d);
	     }},
	    {"one column with gaps",
	     [&](Painter& p, bool d) {
		     clip(p, 1, 1, 20, 28);
		     begin(p, d, kRed);
		     // Four cells as wide as the area, at rows 2, 8, 14 and 20. Each is four rows high and
		     // leaves two rows owed before the next.
		     for (int32 top = 2; top < 26; top += 6) {
			     clip(p, 1, top, 20, top + 3);
			     p.FillBackground(kBlue);
		     }
		     end(p, d);
	     }},
	    {"cells out of order",
	     [&](Painter& p, bool d) {
		     clip(p, 0, 0, 39, 29);
		     begin(p, d, kRed);
		     cells(p, 5, 3, 1, true);
		     end(p, d);
	     }},
	    {"drawing between cells reads and writes the owed colour",
	     [&](Painter& p, bool d) {
		     clip(p, 0, 0, 39, 29);
		     begin(p, d, kRed);
		     cells(p, 2, 1, 0, false);
		     // Blends over pixels no cell has filled yet.
		     clip(p, 0, 0, 39, 29);
		     p.SetDrawingMode(B_OP_ALPHA);
		     p.SetHighColor(kHalfRed);
		     p.FillRect(BRect(5, 5, 30, 20));
		     // Inverting owed red must give (0, 255, 255), so the colour has to be there before
		     // the pixel is read.
		     p.SetDrawingMode(B_OP_INVERT);
		     p.FillRect(BRect(20, 0, 39, 3));
		     p.SetDrawingMode(B_OP_COPY);
		     // These cells cover much of what was just blended and must win over it, since they
		     // come later.
		     cells(p, 6, 5, 0, false);
		     end(p, d);
	     }},
	    {"drawing inside a filled cell leaves the rest owed",
	     [&](Painter& p, bool d) {
		     clip(p, 0, 0, 39, 29);
		     begin(p, d, kRed);
		     clip(p, 2, 3, 7, 6);
		     p.FillBackground(kBlue);
		     p.SetHighColor(kBlack);
		     // The frame runs along the framebuffer's border, outside the clip, so it leaves no
		     // pixels. The inversion after it does fall inside the cell.
		     p.StrokeRect(BRect(0, 0, 39, 29));
		     p.SetDrawingMode(B_OP_INVERT);
		     p.FillRect(BRect(4, 4, 5, 5));
		     p.SetDrawingMode(B_OP_COPY);
		     end(p, d);
	     }},
	    {"nested levels",
	     [&](Painter& p, bool d) {
		     clip(p, 0, 0, 39, 29);
		     begin(p, d, kRed);
		     clip(p, 2, 3, 25, 18);
		     begin(p, d, kGrey);
		     cells(p, 2, 2, 1, false);
		     // This clip straddles the edge of the inner area, so the patterned fill lands on both
		     // owed colours at once.
		     clip(p, 20, 10, 39, 29);
		     p.SetHighColor(kBlack);
		     p.FillRect(BRect(0, 0, 39, 29), B_MIXED_COLORS);
		     end(p, d);
		     // The inner level has ended, so this fill to the right of it belongs to the outer
		     // one.
		     clip(p, 26, 3, 39, 18);
		     p.FillBackground(kTeal);
		     end(p, d);
	     }},
	    {"moving pixels reads what is owed",
	     [&](Painter& p, bool d) {
		     clip(p, 0, 0, 39, 29);
		     begin(p, d, kRed);
		     cells(p, 1, 1, 0, false);
		     clip(p, 20, 0, 39, 29);
		     // The source lies left of the clip and is mostly still owed, so the colour must be
		     // read correctly where drawing is not allowed.
		     p.CopyBits(BRect(0, 0, 15, 15), BRect(22, 2, 37, 17));
		     end(p, d);
	     }},
	    {"a clip of several rectangles",
	     [&](Painter& p, bool d) {
		     // The owed area is a ring, but the cells set clips of their own, and some of them
		     // reach into its hole.
		     BRegion ring(BRect(0, 0, 30, 25));
		     ring.Exclude(BRect(10, 10, 20, 15));
		     p.SetClipping(ring);
		     begin(p, d, kRed);
		     cells(p, 3, 3, 0, false);
		     end(p, d);
	     }},
	    {"the target shrinks while a colour is owed",
	     [&](Painter& p, bool d) {
		     clip(p, 0, 0, 39, 29);
		     begin(p, d, kRed);
		     cells(p, 2, 2, 0, false);
		     // The owed area now extends past the target. The line drawn next runs between the
		     // corners of the new size, 25 by 20.
		     p.Target()->Resize(25, 20);
		     clip(p, 0, 0, 39, 29);
		     p.SetHighColor(kBlack);
		     p.StrokeLine(BPoint(0, 19), BPoint(24, 0));
		     end(p, d);
	     }},
	};
	for (const auto& script : scripts) {
		SCOPED_TRACE(script.name);
		// The first image is drawn with immediate fills and the second with owed ones.
		Framebuffer at[2] = {Framebuffer(40, 30), Framebuffer(40, 30)};
		for (int deferred = 0; deferred < 2; deferred++) {
			at[deferred].Clear(kWhite);
			Painter painter(&at[deferred]);
			script.script(painter, deferred != 0);
			// Pays what is still owed before the pixels are compared. It is called for both so
			// that their treatment is the same.
			painter.FlushBackgrounds();
		}
		ASSERT_EQ(at[0].Width(), at[1].Width());
		int32 differ = 0, red = 0;
		for (int32 y = 0; y < at[0].Height(); y++) {
			for (int32 x = 0; x < at[0].Width(); x++) {
				differ += at[0].Pixel(x, y) != at[1].Pixel(x, y);
				red += at[0].Pixel(x, y) == kRed;
			}
		}
		EXPECT_EQ(differ, 0);
		// The owed colour must be visible in the result, or a script would not show that the
		// remainder was painted at all.
		if (std::string(script.name) != "cells tiling the area in rows") {
			EXPECT_GT(red, 0) << "the owed colour shows somewhere";
		}
	}
}

TEST(PngTest, RoundTripKeepsEveryPixel)
{
	// Odd sizes and four components that vary differently make swapped channels or shifted rows
	// visible. Alpha runs from 255 down to 127, so it must be stored as well.
	Framebuffer image(17, 9);
	for (int32 y = 0; y < 9; y++) {
		for (int32 x = 0; x < 17; x++)
			image.SetPixel(
			    x, y, make_color(uint8(x * 15), uint8(y * 28), uint8(x ^ y), uint8(255 - x * y)));
	}
	const std::string path = std::string(getenv("TMPDIR")) + "/round-trip.png";
	ASSERT_EQ(BPrivate::WritePng(image, path.c_str()), B_OK);
	Framebuffer read;
	ASSERT_EQ(BPrivate::ReadPng(path.c_str(), &read), B_OK);
	EXPECT_EQ(read.Width(), 17);
	EXPECT_EQ(read.Height(), 9);
	EXPECT_TRUE(read == image);
}

// A picture is saved in one step: the old file is replaced, never emptied
// and rewritten in place, so whoever still reads it reads it whole.
TEST(PngTest, WritingReplacesTheOldFileInsteadOfRewritingIt)
{
	const std::string path = std::string(getenv("TMPDIR")) + "/replaced.png";
	Framebuffer first(8, 8);
	first.Clear(kBlue);
	ASSERT_EQ(BPrivate::WritePng(first, path.c_str()), B_OK);
	// The file is opened before the second save and stays open through it. If the path gets a new
	// file, this handle still refers to the old one.
	FILE* reader = fopen(path.c_str(), "rb");
	ASSERT_NE(reader, nullptr);
	std::string before;
	char buffer[4096];
	size_t n;
	while ((n = fread(buffer, 1, sizeof(buffer), reader)) > 0)
		before.append(buffer, n);

	Framebuffer second(30, 20);
	// Another size and colour, so neither image can be mistaken for the other.
	second.Clear(make_color(255, 0, 0));
	ASSERT_EQ(BPrivate::WritePng(second, path.c_str()), B_OK);
	// Reads again through the handle opened before the save; the path itself is read afterwards
	// and must give the new picture.
	rewind(reader);
	std::string still;
	while ((n = fread(buffer, 1, sizeof(buffer), reader)) > 0)
		still.append(buffer, n);
	fclose(reader);
	EXPECT_EQ(still, before) << "the old file was rewritten in place";
	Framebuffer read;
	ASSERT_EQ(BPrivate::ReadPng(path.c_str(), &read), B_OK);
	EXPECT_TRUE(read == second);
}

TEST(PngTest, BadFilesAreRefused)
{
	const std::string dir = std::string(getenv("TMPDIR"));
	// Filled with red so that both a changed size and a changed pixel would show after a failed
	// read.
	Framebuffer untouched(2, 2);
	untouched.Clear(kRed);

	const std::string garbage = dir + "/garbage.png";
	FILE* file = fopen(garbage.c_str(), "wb");
	fputs("this is not a picture", file);
	fclose(file);

	// A real PNG cut off halfway through its data.
	Framebuffer image(64, 64);
	image.Clear(kBlue);
	const std::string whole = dir + "/whole.png";
	ASSERT_EQ(BPrivate::WritePng(image, whole.c_str()), B_OK);
	const std::string cut = dir + "/cut.png";
	{
		FILE* in = fopen(whole.c_str(), "rb");
		std::string bytes;
		char buffer[4096];
		size_t n;
		while ((n = fread(buffer, 1, sizeof(buffer), in)) > 0)
			bytes.append(buffer, n);
		fclose(in);
		FILE* out = fopen(cut.c_str(), "wb");
		// Half of the bytes keep the valid beginning of a PNG, so the reader gets past the
		// signature before the data ends.
		fwrite(bytes.data(), 1, bytes.size() / 2, out);
		fclose(out);
	}

	const struct
	{
		const char* name;
		std::string path;
	} cases[] = {
	    {"missing", dir + "/missing.png"},
	    {"not a png", garbage},
	    {"truncated", cut},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		Framebuffer target = untouched;
		EXPECT_NE(BPrivate::ReadPng(c.path.c_str(), &target), B_OK);
		EXPECT_TRUE(target == untouched) << "a failed read leaves the target alone";
	}
	// A default framebuffer holds no pixels, and there is no PNG without any.
	EXPECT_NE(BPrivate::WritePng(Framebuffer(), (dir + "/empty.png").c_str()), B_OK);
}

} // namespace
