// The arithmetic of a box's pass on plain records, without views: where the
// children go along and across the axis, and how extra or missing space is
// shared by proportion.

#include <gtest/gtest.h>

#include "LumoBoxLayout.h"

#include <vector>

namespace {

struct LayoutCase
{
	const char* name;
	LumoLayoutLine line;
	std::vector<LumoLayoutItem> items;
	std::vector<BRect> expected;
};

TEST(LumoBoxLayoutTest, PlacesAndStretchesChildrenOnPlainRecords)
{
	const LayoutCase cases[] = {
	    {"vertical, extra shared 1:2",
	     {true, 10, 0, 99, 199, 99, 49},
	     {{99, 19, 1}, {99, 19, 2}},
	     {BRect(0, 0, 99, 69), BRect(0, 80, 99, 199)}},
	    {"horizontal with a band and margins, one stretching child",
	     {false, 5, 25, 199, 99, 99, 59},
	     {{29, 9, 0}, {39, 9, 1}},
	     {BRect(5, 25, 34, 94), BRect(40, 25, 179, 94)}},
	    {"vertical box smaller than it wants: the proportional child shrinks",
	     {true, 4, 0, 59, 39, 59, 49},
	     {{9, 19, 1}, {9, 9, 0}},
	     {BRect(0, 0, 59, 9), BRect(0, 14, 59, 23)}},
	    {"no proportions: the extra space stays unused",
	     {true, 0, 0, 49, 199, 49, 19},
	     {{9, 9, 0}, {9, 9, 0}},
	     {BRect(0, 0, 49, 9), BRect(0, 10, 49, 19)}},
	    {"vertical with a band: side margins on both sides",
	     {true, 10, 25, 119, 99, 119, 54},
	     {{19, 19, 0}},
	     {BRect(10, 25, 109, 44)}},
	    {"no children", {false, 10, 0, 99, 99, 0, 0}, {}, {}},
	};

	for (const LayoutCase& c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<BRect> frames(c.items.size());
		LumoLayOutLine(c.line, c.items.data(), int32(c.items.size()), frames.data());
		ASSERT_EQ(c.expected.size(), frames.size());
		for (size_t i = 0; i < frames.size(); i++) {
			SCOPED_TRACE(i);
			EXPECT_FLOAT_EQ(c.expected[i].left, frames[i].left);
			EXPECT_FLOAT_EQ(c.expected[i].top, frames[i].top);
			EXPECT_FLOAT_EQ(c.expected[i].right, frames[i].right);
			EXPECT_FLOAT_EQ(c.expected[i].bottom, frames[i].bottom);
		}
	}
}

} // namespace
