/*
 * Checks rectangle, point and region arithmetic in which a rectangle's right and bottom edges
 * belong to it. The rectangle and point tests compare calls with worked-out results. Two of the
 * region tests replay the same steps on a BRegion and on a PixelSet, a plain bitmap, then hand
 * both to ExpectSamePixels(); the other region tests check single calls. Both sides must get the
 * same steps in the same order. The comparison does not care how a region splits into rectangles,
 * so a case gives that number separately where it matters.
 */
#include <Point.h>
#include <Rect.h>
#include <Region.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::string Describe(BRect r)
{
	return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
	       std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

// Sizes are differences between edges, one less than the pixels covered: 0 to 9 is ten pixels with
// a width of 9. The integer sizes round up, 2.25 to 3. A negative size on either axis makes the
// rectangle invalid.
struct SizeCase
{
	const char* name;
	BRect rect;
	float width;
	float height;
	int32 integerWidth;
	int32 integerHeight;
	bool valid;
};

TEST(RectTest, SizesAndValidity)
{
	const SizeCase cases[] = {
	    {"ten pixels", BRect(0, 0, 9, 9), 9, 9, 9, 9, true},
	    {"single pixel", BRect(5, 5, 5, 5), 0, 0, 0, 0, true},
	    {"negative origin", BRect(-10, -4, 10, 4), 20, 8, 20, 8, true},
	    {"fractional rounds up", BRect(0, 0, 2.25f, 3.5f), 2.25f, 3.5f, 3, 4, true},
	    {"default is invalid", BRect(), -1, -1, -1, -1, false},
	    {"inverted horizontally", BRect(5, 0, 4, 10), -1, 10, -1, 10, false},
	    {"inverted vertically", BRect(0, 5, 10, 4), 10, -1, 10, -1, false},
	};
	for (const SizeCase& c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_FLOAT_EQ(c.rect.Width(), c.width);
		EXPECT_FLOAT_EQ(c.rect.Height(), c.height);
		EXPECT_EQ(c.rect.IntegerWidth(), c.integerWidth);
		EXPECT_EQ(c.rect.IntegerHeight(), c.integerHeight);
		EXPECT_EQ(c.rect.IsValid(), c.valid);
	}
}

// In these cases the union has the smaller left and top and the larger right and bottom, and the
// intersection the reverse. Spans 0 to 10 and 11 to 20 therefore intersect in left 11, right 10,
// which is invalid but still comparable edge by edge.
struct CombineCase
{
	const char* name;
	BRect a;
	BRect b;
	BRect unionRect;
	BRect intersection;
	bool intersects;
};

TEST(RectTest, UnionIntersectionAndIntersects)
{
	const CombineCase cases[] = {
	    {"overlapping", BRect(0, 0, 10, 10), BRect(5, 5, 20, 20), BRect(0, 0, 20, 20),
	     BRect(5, 5, 10, 10), true},
	    {"nested", BRect(0, 0, 100, 100), BRect(10, 20, 30, 40), BRect(0, 0, 100, 100),
	     BRect(10, 20, 30, 40), true},
	    {"sharing an edge", BRect(0, 0, 10, 10), BRect(10, 0, 20, 10), BRect(0, 0, 20, 10),
	     BRect(10, 0, 10, 10), true},
	    {"sharing a corner", BRect(0, 0, 10, 10), BRect(10, 10, 20, 20), BRect(0, 0, 20, 20),
	     BRect(10, 10, 10, 10), true},
	    {"one apart", BRect(0, 0, 10, 10), BRect(11, 0, 20, 10), BRect(0, 0, 20, 10),
	     BRect(11, 0, 10, 10), false},
	    {"invalid operand", BRect(0, 0, 10, 10), BRect(5, 5, 4, 4), BRect(0, 0, 10, 10),
	     BRect(5, 5, 4, 4), false},
	};
	for (const CombineCase& c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.a | c.b, c.unionRect) << Describe(c.a | c.b);
		EXPECT_EQ(c.a & c.b, c.intersection) << Describe(c.a & c.b);
		EXPECT_EQ((c.a & c.b).IsValid(), c.intersects);
		EXPECT_EQ(c.a.Intersects(c.b), c.intersects);
		EXPECT_EQ(c.b.Intersects(c.a), c.intersects);
	}
}

TEST(RectTest, ContainsIncludesEdges)
{
	const BRect rect(0, 0, 10, 20);
	const struct
	{
		const char* name;
		BPoint point;
		bool inside;
	} points[] = {
	    {"left-top corner", BPoint(0, 0), true},  {"right-bottom corner", BPoint(10, 20), true},
	    {"right edge", BPoint(10, 5), true},      {"bottom edge", BPoint(3, 20), true},
	    {"just right", BPoint(10.01f, 5), false}, {"just above", BPoint(5, -0.01f), false},
	    {"centre", BPoint(5, 10), true},
	};
	for (const auto& c : points) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(rect.Contains(c.point), c.inside);
	}
	// A rectangle contains itself and its own bottom row, but not an invalid rectangle.
	EXPECT_TRUE(rect.Contains(rect));
	EXPECT_TRUE(rect.Contains(BRect(0, 20, 10, 20)));
	EXPECT_FALSE(rect.Contains(BRect(0, 0, 11, 20)));
	EXPECT_FALSE(rect.Contains(BRect()));
}

TEST(RectTest, InsetAndOffset)
{
	BRect rect(10, 20, 30, 60);
	EXPECT_EQ(rect.InsetByCopy(2, 5), BRect(12, 25, 28, 55));
	EXPECT_EQ(rect.InsetByCopy(-1, -1), BRect(9, 19, 31, 61));
	EXPECT_EQ(rect.OffsetByCopy(-10, 5), BRect(0, 25, 20, 65));
	EXPECT_EQ(rect.OffsetToCopy(BPoint(100, 200)), BRect(100, 200, 120, 240));
	EXPECT_EQ(rect, BRect(10, 20, 30, 60)) << "copies leave the original alone";

	// The in-place forms return the rectangle itself, so calls chain.
	rect.InsetBy(5, 5).OffsetBy(1, 1);
	EXPECT_EQ(rect, BRect(16, 26, 26, 56));
	rect.OffsetTo(0, 0);
	EXPECT_EQ(rect, BRect(0, 0, 10, 30));
	// Insetting past the middle gives an invalid rectangle, not a flipped one.
	EXPECT_FALSE(BRect(0, 0, 4, 4).InsetByCopy(3, 3).IsValid());
}

TEST(PointTest, ConstrainToAndOrigin)
{
	const BRect rect(0, 0, 10, 10);
	const struct
	{
		BPoint in;
		BPoint out;
	} cases[] = {
	    {BPoint(5, 5), BPoint(5, 5)},
	    {BPoint(-3, 4), BPoint(0, 4)},
	    {BPoint(12, 14), BPoint(10, 10)},
	    {BPoint(4, -1), BPoint(4, 0)},
	};
	// Each axis is clamped on its own: (12, 14) becomes (10, 10), while (-3, 4) only has its x
	// changed.
	for (const auto& c : cases) {
		BPoint p = c.in;
		p.ConstrainTo(rect);
		EXPECT_EQ(p, c.out) << c.in.x << "," << c.in.y;
	}
	EXPECT_EQ(B_ORIGIN, BPoint(0, 0));
}

// A bitmap of pixels in [-kOffset, kSize - kOffset) on both axes, the model
// a region is checked against.
class PixelSet
{
public:
	// With these values the model covers -16 to 47. A region that keeps pixels outside that fails
	// the area check in ExpectSamePixels(), even if it is right.
	static const int kSize = 64;
	static const int kOffset = 16;

	PixelSet() : fPixels(kSize * kSize, 0) {}

	// An invalid rectangle has no pixels, so '+' and '-' leave the model alone and an intersection
	// clears it. Any other op counts as an intersection, as in ApplyToRegion().
	void Apply(char op, BRect r)
	{
		for (int y = 0; y < kSize; y++) {
			for (int x = 0; x < kSize; x++) {
				const bool inRect = r.IsValid() && x - kOffset >= r.left &&
				                    x - kOffset <= r.right && y - kOffset >= r.top &&
				                    y - kOffset <= r.bottom;
				char& pixel = fPixels[y * kSize + x];
				if (op == '+')
					pixel = pixel || inRect;
				else if (op == '-')
					pixel = pixel && !inRect;
				else
					pixel = pixel && inRect;
			}
		}
	}

	// (0, 0) is element 16 * 64 + 16 = 1040. There is no range check, so both coordinates must lie
	// in -16 to 47.
	bool At(int x, int y) const { return fPixels[(y + kOffset) * kSize + x + kOffset]; }

private:
	// Elements are char because std::vector<bool> has no real references for Apply() to write
	// through.
	std::vector<char> fPixels;
};

void ApplyToRegion(BRegion* region, char op, BRect r)
{
	if (op == '+') {
		region->Include(r);
	} else if (op == '-') {
		region->Exclude(r);
	} else {
		BRegion other(r);
		region->IntersectWith(&other);
	}
}

// Compares pixel by pixel, and checks that the rectangles do not overlap and
// that the frame is tight.
void ExpectSamePixels(const BRegion& region, const PixelSet& model)
{
	int64 modelCount = 0;
	int minX = 1000, minY = 1000, maxX = -1000, maxY = -1000;
	for (int y = -PixelSet::kOffset; y < PixelSet::kSize - PixelSet::kOffset; y++) {
		for (int x = -PixelSet::kOffset; x < PixelSet::kSize - PixelSet::kOffset; x++) {
			ASSERT_EQ(region.Contains(BPoint(x, y)), model.At(x, y)) << "pixel " << x << "," << y;
			if (model.At(x, y)) {
				modelCount++;
				minX = std::min(minX, x);
				maxX = std::max(maxX, x);
				minY = std::min(minY, y);
				maxY = std::max(maxY, y);
			}
		}
	}
	// With every pixel matched, a sum above the count means that rectangles overlap or reach
	// outside: two of 100 pixels sharing 25 would give 200 against 175.
	int64 rectArea = 0;
	for (int32 i = 0; i < region.CountRects(); i++) {
		clipping_rect r = region.RectAtInt(i);
		ASSERT_LE(r.left, r.right);
		ASSERT_LE(r.top, r.bottom);
		rectArea += int64(r.right - r.left + 1) * (r.bottom - r.top + 1);
	}
	EXPECT_EQ(rectArea, modelCount) << "rectangles overlap or reach outside the model";
	if (modelCount == 0) {
		EXPECT_FALSE(region.Frame().IsValid());
	} else {
		EXPECT_EQ(region.Frame(), BRect(minX, minY, maxX, maxY));
	}
}

struct RegionStep
{
	char op;
	BRect rect;
};

struct RegionCase
{
	const char* name;
	std::vector<RegionStep> steps;
	// A negative value leaves the count unchecked, so only the pixels are compared.
	int32 expectedRects;
};

TEST(RegionTest, OperationsMatchPixelModel)
{
	// Halves ending at 4 and starting at 5 are neighbours and merge. The cross needs a bar and two
	// arms, the hole leaves four strips around it, and excluding 9 to 20 from 0 to 9 takes just
	// column 9.
	const RegionCase cases[] = {
	    {"single rect", {{'+', BRect(0, 0, 9, 9)}}, 1},
	    {"adjacent halves merge", {{'+', BRect(0, 0, 4, 9)}, {'+', BRect(5, 0, 9, 9)}}, 1},
	    {"stacked halves merge", {{'+', BRect(0, 0, 9, 4)}, {'+', BRect(0, 5, 9, 9)}}, 1},
	    {"overlapping cross", {{'+', BRect(10, 0, 14, 30)}, {'+', BRect(0, 10, 30, 14)}}, 3},
	    {"hole in the middle", {{'+', BRect(0, 0, 20, 20)}, {'-', BRect(5, 5, 15, 15)}}, 4},
	    {"exclude everything", {{'+', BRect(0, 0, 9, 9)}, {'-', BRect(-5, -5, 20, 20)}}, 0},
	    {"exclude touching edge keeps rest",
	     {{'+', BRect(0, 0, 9, 9)}, {'-', BRect(9, 0, 20, 9)}},
	     1},
	    {"intersect overlap", {{'+', BRect(0, 0, 20, 20)}, {'&', BRect(10, 15, 40, 40)}}, 1},
	    {"intersect disjoint", {{'+', BRect(0, 0, 5, 5)}, {'&', BRect(6, 6, 10, 10)}}, 0},
	    {"negative coordinates",
	     {{'+', BRect(-16, -16, -1, -1)}, {'+', BRect(-3, -3, 3, 3)}, {'-', BRect(-2, -2, 2, 2)}},
	     -1},
	    {"invalid rects change nothing",
	     {{'+', BRect(0, 0, 9, 9)}, {'+', BRect(20, 20, 19, 30)}, {'-', BRect(5, 5, 4, 4)}},
	     1},
	    {"staircase",
	     {{'+', BRect(0, 0, 9, 9)},
	      {'+', BRect(5, 5, 14, 14)},
	      {'+', BRect(10, 10, 19, 19)},
	      {'-', BRect(7, 0, 8, 40)}},
	     -1},
	};
	for (const RegionCase& c : cases) {
		SCOPED_TRACE(c.name);
		BRegion region;
		PixelSet model;
		for (const RegionStep& step : c.steps) {
			ApplyToRegion(&region, step.op, step.rect);
			model.Apply(step.op, step.rect);
		}
		ExpectSamePixels(region, model);
		if (c.expectedRects >= 0) {
			EXPECT_EQ(region.CountRects(), c.expectedRects);
		}
	}
}

TEST(RegionTest, RandomOperationsMatchPixelModel)
{
	// The fixed seed repeats the same rounds on each run with the same library, so a failing round
	// can be run again.
	std::mt19937 random(12345);
	// Exactly the range PixelSet covers, so no rectangle reaches outside the model.
	std::uniform_int_distribution<int> coordinate(-16, 47);
	std::uniform_int_distribution<int> operation(0, 9);
	for (int round = 0; round < 40; round++) {
		BRegion region;
		PixelSet model;
		for (int step = 0; step < 12; step++) {
			int x1 = coordinate(random), x2 = coordinate(random);
			int y1 = coordinate(random), y2 = coordinate(random);
			// Sorted corners keep the rectangle valid, down to a single pixel when both pairs are
			// equal.
			BRect rect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
			int which = operation(random);
			// 0 to 5 include, 6 to 8 exclude and 9 intersects, which can wipe out nearly all that
			// was built so far.
			char op = which < 6 ? '+' : (which < 9 ? '-' : '&');
			ApplyToRegion(&region, op, rect);
			model.Apply(op, rect);
		}
		SCOPED_TRACE("round " + std::to_string(round));
		ExpectSamePixels(region, model);
	}
}

TEST(RegionTest, RegionOperandsAndEquality)
{
	BRegion a(BRect(0, 0, 9, 9));
	BRegion b(BRect(5, 5, 14, 14));

	BRegion both(a);
	both.Include(&b);
	BRegion common(a);
	common.IntersectWith(&b);
	BRegion onlyA(a);
	onlyA.Exclude(&b);

	EXPECT_EQ(common, BRegion(BRect(5, 5, 9, 9)));
	EXPECT_EQ(both.Frame(), BRect(0, 0, 14, 14));
	EXPECT_FALSE(onlyA.Contains(BPoint(5, 5)));
	EXPECT_TRUE(onlyA.Contains(BPoint(4, 9)));
	EXPECT_TRUE(onlyA.Contains(BPoint(9, 4)));

	// The same pixels built in different orders compare equal.
	BRegion rebuilt;
	// By rows this is x 0 to 9 for y 0 to 4, 0 to 14 for y 5 to 9 and 5 to 14 for y 10 to 14, as
	// in both. These bands are the three rectangles expected of both below.
	rebuilt.Include(BRect(5, 5, 14, 14));
	rebuilt.Include(BRect(0, 0, 9, 4));
	rebuilt.Include(BRect(0, 5, 4, 9));
	EXPECT_EQ(rebuilt, both);
	EXPECT_NE(rebuilt, onlyA);

	BRegion assigned;
	assigned = both;
	EXPECT_EQ(assigned, both);
	assigned.MakeEmpty();
	EXPECT_EQ(assigned.CountRects(), 0);
	EXPECT_NE(assigned, both);
	EXPECT_EQ(both.CountRects(), 3) << "the copy was not independent";

	BRegion nothing;
	both.IntersectWith(&nothing);
	EXPECT_EQ(both.CountRects(), 0);
}

TEST(RegionTest, IntersectsOffsetAndRounding)
{
	BRegion ring(BRect(0, 0, 20, 20));
	ring.Exclude(BRect(5, 5, 15, 15));
	// The corner pixel (4, 4) is enough to hit the ring, while a rectangle within the frame but
	// wholly in the hole misses.
	EXPECT_TRUE(ring.Intersects(BRect(4, 4, 6, 6)));
	EXPECT_TRUE(ring.Intersects(BRect(20, 20, 30, 30)));
	EXPECT_FALSE(ring.Intersects(BRect(6, 6, 14, 14))) << "inside the hole";
	EXPECT_FALSE(ring.Intersects(BRect(21, 0, 30, 20)));
	EXPECT_FALSE(ring.Intersects(BRect(10, 10, 9, 9)));

	BRegion moved(ring);
	moved.OffsetBy(-10, 3);
	EXPECT_EQ(moved.Frame(), BRect(-10, 3, 10, 23));
	EXPECT_TRUE(moved.Contains(BPoint(-10, 3)));
	EXPECT_FALSE(moved.Contains(BPoint(0, 13)));
	moved.OffsetBy(BPoint(10, -3));
	EXPECT_EQ(moved, ring);

	// Float edges name the nearest whole pixel, halves rounding up.
	BRegion rounded(BRect(0.4f, 0.6f, 9.5f, 9.4f));
	// 0.4 becomes 0, 0.6 becomes 1, 9.5 becomes 10 and 9.4 becomes 9. Edges of 3.2 and 3.4 both
	// become 3, which is one pixel and not an empty region.
	EXPECT_EQ(rounded, BRegion(BRect(0, 1, 10, 9)));
	EXPECT_EQ(BRegion(BRect(3.2f, 3.2f, 3.4f, 3.4f)).CountRects(), 1) << "one pixel";
}

TEST(RegionTest, HugeCoordinatesAreSafe)
{
	BRegion region(BRect(-1e9f, -1e9f, 1e9f, 1e9f));
	EXPECT_TRUE(region.Contains(BPoint(0, 0)));
	EXPECT_TRUE(region.Contains(BPoint(1e6f, -1e6f)));
	// 1e30 fits no 32-bit integer but must still reach past the region. The right edge 0 goes too,
	// leaving x from 1 on.
	region.Exclude(BRect(-1e30f, -1e30f, 0, 1e30f));
	EXPECT_FALSE(region.Contains(BPoint(0, 0)));
	EXPECT_TRUE(region.Contains(BPoint(1, 0)));
	// The right edge would land at 3000000000, above the int32 maximum, and the left at
	// 2000000001. A wrapped sum would be negative and put right before left.
	region.OffsetBy(2000000000, 2000000000);
	EXPECT_TRUE(region.Frame().IsValid());
	EXPECT_EQ(region.CountRects(), 1);
}

} // namespace
