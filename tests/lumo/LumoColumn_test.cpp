// Columns: their own copies of label and field name, the header cell's
// pixels, and the column settings message in both directions.

#include <gtest/gtest.h>

#include <Font.h>
#include <InterfaceDefs.h>
#include <List.h>
#include <Message.h>
#include <View.h>
#include <Window.h>

#include "LumoColumn.h"
#include "WindowTestFixture.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::testing::Capture;
using platform::testing::Image;

// Owns the columns its list points to. BList stores bare pointers and deletes none of them, so the
// destructor does, and it also runs when a failed ASSERT leaves a test early. That covers the
// columns unarchiveColumnList creates as well.
struct ColumnList
{
	~ColumnList()
	{
		for (int32 i = 0; i < list.CountItems(); i++)
			delete static_cast<LumoColumn*>(list.ItemAt(i));
	}
	LumoColumn* At(int32 i) const { return static_cast<LumoColumn*>(list.ItemAt(i)); }
	BList list;
};

// Joins the four settings of a column into one string, so that a single comparison checks them all
// and a failure prints both sides in full.
std::string Describe(const LumoColumn* column)
{
	char width[32];
	// %g drops trailing zeros: 120 becomes "120" and 40.5 becomes "40.5".
	snprintf(width, sizeof(width), "%g", column->Width());
	const uint32 type = column->BMessageFieldType();
	// A type code packs four characters with the first in the top byte, so shifting by 24, 16, 8
	// and 0 yields them in reading order. B_STRING_TYPE gives "CSTR"; the final 0 ends the string.
	const char code[] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0};
	return std::string(column->BMessageFieldLabel()) + "/" + column->BMessageFieldName() + "/" +
	       code + "/" + width;
}

TEST(LumoColumnTest, KeepsItsOwnCopiesOfLabelAndFieldName)
{
	char label[] = "Name";
	char field[] = "name";
	LumoColumn column(label, 80, B_STRING_TYPE, field);
	// Both replacements are as long as the originals, so they fit the arrays. A column that had
	// kept the caller's pointers would now report "XXXX" and "yyyy".
	strcpy(label, "XXXX");
	strcpy(field, "yyyy");
	EXPECT_STREQ(column.BMessageFieldLabel(), "Name");
	EXPECT_STREQ(column.BMessageFieldName(), "name");
	EXPECT_EQ(column.BMessageFieldType(), uint32(B_STRING_TYPE));
	EXPECT_EQ(column.Width(), 80);

	// Its own label again: the copy must be made before the old one goes.
	column.SetLabel(column.BMessageFieldLabel());
	EXPECT_STREQ(column.BMessageFieldLabel(), "Name");
	column.SetLabel("Other");
	EXPECT_STREQ(column.BMessageFieldLabel(), "Other");

	// Changing the original after the copy shows that the two hold separate labels: the copy stays
	// at "Other".
	LumoColumn copy(column);
	column.SetLabel("Changed");
	EXPECT_STREQ(copy.BMessageFieldLabel(), "Other");
	copy = column;
	EXPECT_STREQ(copy.BMessageFieldLabel(), "Changed");
	// Compares addresses, not text. A buffer shared by both columns would pass the string checks
	// around it.
	EXPECT_NE(copy.BMessageFieldName(), column.BMessageFieldName());
	EXPECT_STREQ(copy.BMessageFieldName(), "name");
}

TEST(LumoColumnTest, SettingsRoundTripInOrder)
{
	ColumnList columns;
	columns.list.AddItem(new LumoColumn("Name", 120, B_STRING_TYPE, "name"));
	// The fraction shows whether a width is cut to a whole number on the way, and 40.5 has an
	// exact float form, so it can be compared for equality.
	columns.list.AddItem(new LumoColumn("Done", 40.5f, B_BOOL_TYPE, "done"));
	// An empty label must still take its place in the message. If it were skipped, "Count" would
	// move up to index 2 and be paired with the field "colour".
	columns.list.AddItem(new LumoColumn("", 60, B_RGB_COLOR_TYPE, "colour"));
	columns.list.AddItem(new LumoColumn("Count", 50, B_INT32_TYPE, "count"));

	BMessage settings('setg');
	settings.AddString("stale", "gone");
	// Has the name and type the writer uses itself. If the writer appended without clearing first,
	// index 0 would still read 99 and each type would belong to the column before it.
	settings.AddInt32("field_types", 99);
	LumoColumn::archiveColumnList(&columns.list, &settings);
	EXPECT_EQ(settings.what, uint32('setg'));
	EXPECT_FALSE(settings.HasString("stale"));
	// The four fields run in parallel: index i in each of them describes column i.
	EXPECT_STREQ(settings.FindString("field_names", 1), "done");
	EXPECT_STREQ(settings.FindString("field_labels", 0), "Name");
	EXPECT_EQ(settings.FindInt32("field_types", 0), int32(B_STRING_TYPE));
	EXPECT_EQ(settings.FindFloat("field_widths", 1), 40.5f);

	ColumnList read;
	LumoColumn::unarchiveColumnList(&settings, &read.list);
	// Must stop the test on a wrong count, since the loop would otherwise pass a null column to
	// Describe.
	ASSERT_EQ(read.list.CountItems(), 4);
	for (int32 i = 0; i < 4; i++)
		EXPECT_EQ(Describe(read.At(i)), Describe(columns.At(i))) << "column " << i;
}

TEST(LumoColumnTest, WritingNoColumnsLeavesAnEmptyMessage)
{
	BList none;
	BMessage settings('keep');
	settings.AddString("field_names", "old");
	settings.AddFloat("field_widths", 3);
	LumoColumn::archiveColumnList(&none, &settings);
	// IsEmpty looks at the data fields only; the what code is checked separately because clearing
	// must leave it alone.
	EXPECT_TRUE(settings.IsEmpty());
	EXPECT_EQ(settings.what, uint32('keep'));
}

// Reading stops at the first index for which any of the four items is
// missing or of another type.
TEST(LumoColumnTest, ReadingStopsAtTheFirstIncompleteIndex)
{
	// The four counts say how many items go under each field name. Where the types are right,
	// expected is the smallest of them: 3, 3, 3 and 2 leave index 2 without a width, so columns 0
	// and 1 are read.
	struct Case
	{
		const char* name;
		int32 names, labels, types, widths;
		bool widthsAsInt32;
		int32 expected;
	};
	const Case cases[] = {
	    {"complete", 3, 3, 3, 3, false, 3},       {"one width short", 3, 3, 3, 2, false, 2},
	    {"labels missing", 3, 0, 3, 3, false, 0}, {"one name", 1, 3, 3, 3, false, 1},
	    {"types short", 3, 3, 2, 3, false, 2},    {"widths of the wrong type", 3, 3, 3, 3, true, 0},
	    {"empty", 0, 0, 0, 0, false, 0},
	};
	for (const Case& c : cases) {
		BMessage settings;
		for (int32 i = 0; i < c.names; i++)
			settings.AddString("field_names", ("f" + std::to_string(i)).c_str());
		for (int32 i = 0; i < c.labels; i++)
			settings.AddString("field_labels", ("L" + std::to_string(i)).c_str());
		for (int32 i = 0; i < c.types; i++)
			settings.AddInt32("field_types", B_INT32_TYPE);
		for (int32 i = 0; i < c.widths; i++) {
			// The items under one name in a BMessage share a type, so the widths are all added as
			// int32 or all as float.
			if (c.widthsAsInt32)
				settings.AddInt32("field_widths", 10 + i);
			else
				settings.AddFloat("field_widths", 10 + i);
		}
		ColumnList read;
		LumoColumn::unarchiveColumnList(&settings, &read.list);
		ASSERT_EQ(read.list.CountItems(), c.expected) << c.name;
		for (int32 i = 0; i < c.expected; i++) {
			// Labels, names and widths carry the index, so a mix-up between columns shows. Index 1
			// must give "L1/f1/LONG/11", LONG being the characters of B_INT32_TYPE.
			EXPECT_EQ(Describe(read.At(i)), "L" + std::to_string(i) + "/f" + std::to_string(i) +
			                                    "/LONG/" + std::to_string(10 + i))
			    << c.name;
		}
	}
}

// Reading appends to what the list holds.
TEST(LumoColumnTest, ReadingAppendsToTheList)
{
	ColumnList read;
	read.list.AddItem(new LumoColumn("First", 10, B_STRING_TYPE, "first"));
	BMessage settings;
	settings.AddString("field_names", "second");
	settings.AddString("field_labels", "Second");
	settings.AddInt32("field_types", B_BOOL_TYPE);
	settings.AddFloat("field_widths", 20);
	// Message index and list index differ here: item 0 of the message becomes item 1 of the list.
	LumoColumn::unarchiveColumnList(&settings, &read.list);
	ASSERT_EQ(read.list.CountItems(), 2);
	EXPECT_EQ(Describe(read.At(0)), "First/first/CSTR/10");
	EXPECT_EQ(Describe(read.At(1)), "Second/second/BOOL/20");
}

// Draws header cells side by side as a tree view's strip does.
class HeaderView : public BView
{
public:
	HeaderView(BRect frame, std::vector<LumoColumn>* columns, BRect firstCell)
	    : BView(frame, "header", B_FOLLOW_NONE, B_WILL_DRAW), fColumns(columns),
	      fFirstCell(firstCell)
	{
	}

	void Draw(BRect) override
	{
		BRect cell = fFirstCell;
		for (LumoColumn& column : *fColumns) {
			// The edges of a BRect are both part of it, hence the minus 1: a width of 80 from left
			// 10 ends at 89, and the next cell starts at 90.
			cell.right = cell.left + column.Width() - 1;
			// Drawing from left to right matters, because each cell paints over what the label
			// before it spilled into its area.
			column.DrawInto(this, cell);
			cell.left += column.Width();
		}
	}

private:
	// Borrowed from the test; it must outlive the window that draws from it.
	std::vector<LumoColumn>* fColumns;
	// Supplies left, top and bottom. Its right edge is replaced by the first column's width before
	// drawing.
	BRect fFirstCell;
};

class LumoColumnDrawingTest : public WindowTestFixture
{
protected:
	// The window is captured and closed before this returns, so the caller's vector is needed only
	// for the length of the call.
	Image Show(std::vector<LumoColumn>* columns, BRect firstCell)
	{
		BWindow* window = new BWindow(BRect(50, 50, 349, 99), "header", B_TITLED_WINDOW, 0);
		window->AddChild(new HeaderView(BRect(0, 0, 299, 49), columns, firstCell));
		window->Show();
		Image image = Capture(window);
		CloseWindow(window);
		return image;
	}

	// Leaves alpha out, as only the visible colour counts.
	static bool Same(rgb_color a, rgb_color b)
	{
		return a.red == b.red && a.green == b.green && a.blue == b.blue;
	}
};

TEST_F(LumoColumnDrawingTest, HeaderCellHasFrameBevelsAndLabel)
{
	std::vector<LumoColumn> columns;
	columns.emplace_back("Name", 80, B_STRING_TYPE, "name");
	const BRect cell(10, 10, 89, 29);
	Image image = Show(&columns, cell);

	const rgb_color bg = ui_color(B_MENU_BACKGROUND_COLOR);
	// The expected colours are tints of the current menu background, so the probes don't depend on
	// one fixed colour scheme.
	const rgb_color outer = tint_color(bg, B_DARKEN_4_TINT);
	const rgb_color light = tint_color(bg, B_LIGHTEN_MAX_TINT);
	const rgb_color dark = tint_color(bg, B_DARKEN_2_TINT);
	struct Probe
	{
		const char* where;
		int32 x, y;
		rgb_color expected;
	};
	// The cell spans 10 to 89 across and 10 to 29 down. The frame lies on those edges, the bevels
	// one pixel inside at 11, 88 and 28, and the fill within them.
	const Probe probes[] = {
	    {"outer top left", 10, 10, outer},   {"outer top", 50, 10, outer},
	    {"outer left", 10, 20, outer},       {"outer right", 89, 20, outer},
	    {"outer bottom", 50, 29, outer},     {"outer bottom right", 89, 29, outer},
	    {"light top", 50, 11, light},        {"light left", 11, 20, light},
	    {"light top left", 11, 11, light},   {"dark right", 88, 20, dark},
	    {"dark bottom", 50, 28, dark},       {"dark bottom right", 88, 28, dark},
	    {"fill right of label", 80, 20, bg}, {"fill under label", 40, 27, bg},
	};
	for (const Probe& probe : probes) {
		rgb_color got = image.Pixel(probe.x, probe.y);
		EXPECT_TRUE(Same(got, probe.expected))
		    << probe.where << ": " << int(got.red) << "," << int(got.green) << "," << int(got.blue);
	}

	// The label starts 5 pixels in, its baseline one pixel below the ascent.
	font_height height;
	be_plain_font->GetHeight(&height);
	const float width = be_plain_font->StringWidth("Name");
	// The search starts two pixels inside the cell, so that frame and bevels aren't taken for ink.
	BRect ink = image.Extent(bg, BRect(12, 12, 87, 27));
	ASSERT_TRUE(ink.IsValid());
	EXPECT_NEAR(ink.left, 15, 1);
	EXPECT_NEAR(ink.right, 15 + width, 2);
	// Letters sit on the pixel row nearest to the baseline.
	const float baselineRow = std::floor(10 + height.ascent + 1 + 0.5f);
	// Adding 0.5 before floor rounds to the nearest row: an ascent of 11.3 gives 22.3, then 22.8,
	// then row 22. No letter of "Name" goes below the baseline, so ink may end on rows 20 to 22.
	EXPECT_LE(ink.bottom, baselineRow);
	EXPECT_GE(ink.bottom, baselineRow - 2);
	// Asks for pure black, which blended letter edges alone would not supply.
	EXPECT_GT(image.CountPixels(rgb_color{0, 0, 0, 255}, ink), 0);
}

// A label wider than its column runs on until the next cell covers it.
TEST_F(LumoColumnDrawingTest, NextCellCoversAnOverflowingLabel)
{
	std::vector<LumoColumn> columns;
	columns.emplace_back("A label much wider than its cell", 30, B_STRING_TYPE, "a");
	columns.emplace_back("", 100, B_STRING_TYPE, "b");
	// A right edge of 0 is enough, since the view works it out from the column width.
	Image image = Show(&columns, BRect(0, 0, 0, 19));

	const rgb_color bg = ui_color(B_MENU_BACKGROUND_COLOR);
	EXPECT_TRUE(image.Extent(bg, BRect(6, 4, 27, 15)).IsValid()) << "the label is drawn";
	// Inside the second cell's bevels nothing but its own empty label.
	EXPECT_FALSE(image.Extent(bg, BRect(32, 2, 127, 17)).IsValid());
	// Past the last cell the label runs on: nothing covers it there.
	std::vector<LumoColumn> alone;
	alone.emplace_back("A label much wider than its cell", 30, B_STRING_TYPE, "a");
	Image single = Show(&alone, BRect(0, 0, 29, 19));
	const rgb_color white = {255, 255, 255, 255};
	// The second cell would have covered 30 to 129, with 32 to 127 inside its bevels. Without it
	// this area keeps the white of a view that sets no colour, so ink is sought against white, not
	// the menu background.
	EXPECT_TRUE(single.Extent(white, BRect(32, 2, 127, 17)).IsValid());
}

} // namespace
