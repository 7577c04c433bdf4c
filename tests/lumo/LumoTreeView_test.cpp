// The tree view and its inner view, driven through real events: rows,
// indentations and latches on the captured pixels, points to nodes, the
// scroll bar, selection and invocation messages, keys, focus, the header
// strip and the replica kept equal to its server.

#include <gtest/gtest.h>

#include <Autolock.h>
#include <Debug.h>
#include <Font.h>
#include <InterfaceDefs.h>
#include <ScrollBar.h>
#include <ScrollView.h>

#include "LumoBox.h"
#include "LumoColumn.h"
#include "LumoTreeView.h"
#include "TreeTesting.h"
#include "WindowTestFixture.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <functional>
#include <string>
#include <vector>

namespace {

using platform::testing::Capture;
using platform::testing::Click;
using platform::testing::Image;
using platform::testing::TypeKey;
using platform::testing::WaitForIdle;

const uint32 kSelection = 'sel!';
const uint32 kInvoked = 'inv!';
const float kFirstColumnWidth = 120;

const rgb_color kWhite = {255, 255, 255, 255};

bool IsDark(rgb_color c)
{
	return c.red < 100 && c.green < 100 && c.blue < 100;
}

// Views below the header strip sit at fractions of pixels (the strip is as
// high as the font); their pixels start where the position rounds to.
BPoint Rounded(BPoint point)
{
	return BPoint(floorf(point.x + 0.5f), floorf(point.y + 0.5f));
}

// The smallest rectangle around the pixels of `area` that are not white,
// whatever their alpha (rows fill their background with transparent white).
BRect InkExtent(const Image& image, BRect area)
{
	BRect ink(0, 0, -1, -1);
	for (int32 y = int32(area.top); y <= int32(area.bottom); y++) {
		for (int32 x = int32(area.left); x <= int32(area.right); x++) {
			rgb_color c = image.Pixel(x, y);
			if (c.red == 255 && c.green == 255 && c.blue == 255)
				continue;
			if (!ink.IsValid())
				ink = BRect(x, y, x, y);
			ink = ink | BRect(x, y, x, y);
		}
	}
	return ink;
}

std::string NameOf(const LumoTreeNode* node)
{
	const LumoMessageTreeNode* cells = dynamic_cast<const LumoMessageTreeNode*>(node);
	if (node == NULL)
		return "none";
	return cells != NULL ? cells->CollCells()->GetString("t", "?") : "?";
}

class TreeViewTest : public WindowTestFixture
{
protected:
	// After the fixture counted the loopers: the server's is the test's own.
	void SetUp() override
	{
		WindowTestFixture::SetUp();
		fServer = std::make_unique<ServerHarness>();
	}

	void TearDown() override
	{
		CloseWindow(fWindow);
		CloseWindow(fOther);
		WaitForIdle();
		fServer->Stop();
		WindowTestFixture::TearDown();
	}

	// A window whose tree view watches the server, its inner view
	// `innerHeight` pixels tall.
	LumoTreeView* OpenView(const char* title, float innerHeight, BWindow** opened)
	{
		LoggingLumoWindow* window = new LoggingLumoWindow(&fLog, title);
		// In a stretching row, so that the window can be made wider.
		LumoBox* root = new LumoBox();
		LumoBox* row = root->OpenHorizontalBox(NULL, 1, NULL);
		window->SetRoot(root);
		LumoTreeView* view = new LumoTreeView(row, fServer->Messenger());
		view->AddColumn(new LumoColumn("Name", kFirstColumnWidth, B_STRING_TYPE, "t"));
		view->SetSelectionMessage(new BMessage(kSelection));
		view->SetMessage(new BMessage(kInvoked));
		const float current = view->InnerView()->Bounds().Height() + 1;
		window->ResizeTo(399, window->Bounds().Height() + innerHeight - current);
		window->Show();
		*opened = window;
		return view;
	}

	void Open(float innerHeight = 200)
	{
		fView = OpenView("Tree", innerHeight, &fWindow);
		fInner = fView->InnerView();
		fServer->Start();
		WaitForIdle();
		fLog.Take();
	}

	// The node of the replica shown in row `row`.
	LumoTreeNode* Row(int32 row)
	{
		BAutolock lock(fWindow);
		return fInner->nodeAtPoint(BPoint(3, row * 14 + 7));
	}

	void ClickRow(float y, int32 clicks = 1)
	{
		Click(fWindow, InWindow(fInner, BPoint(60, y)), clicks);
		WaitForIdle();
	}

	std::string Selected()
	{
		WaitForIdle();
		BAutolock lock(fWindow);
		return NameOf(fView->SelectedNode());
	}

	size_t SelectionMessages()
	{
		WaitForIdle();
		return Count(fLog.Take(), kSelection);
	}

	std::unique_ptr<ServerHarness> fServer;
	MessageLog fLog;
	BWindow* fWindow = NULL;
	BWindow* fOther = NULL;
	LumoTreeView* fView = NULL;
	LumoInnerTreeView* fInner = NULL;
};

TEST_F(TreeViewTest, ChildViewsAndPreferredSize)
{
	for (int32 i = 0; i < 40; i++)
		fServer->Add("row");
	Open();
	BAutolock lock(fWindow);
	BScrollView* scroll = dynamic_cast<BScrollView*>(fView->FindView("scroll_view"));
	ASSERT_NE(scroll, nullptr);
	EXPECT_EQ(fView->CountChildren(), 1);
	EXPECT_EQ(scroll->Target(), fInner);
	EXPECT_STREQ(fInner->Name(), "inner_view");
	EXPECT_EQ(scroll->ScrollBar(B_HORIZONTAL), nullptr);
	EXPECT_NE(scroll->ScrollBar(B_VERTICAL), nullptr);
	EXPECT_EQ(fView->Proportion(), 1);
	float width = 0, height = 0;
	fView->GetPreferredSize(&width, &height);
	EXPECT_EQ(width, 50);
	EXPECT_EQ(height, 70);
	// The header strip sits above the scroll view: the font's height + 4.
	font_height fh;
	be_plain_font->GetHeight(&fh);
	EXPECT_NEAR(scroll->Frame().top, fh.ascent + fh.descent + 4, 1);
}

// root -> a -> {b, c}, c -> {d}, then e: rows, points and pixels.
TEST_F(TreeViewTest, RowsIndentationsAndLatchesOfTheExampleTree)
{
	fServer->AddExampleTree();
	Open();

	const char* const names[] = {"a", "b", "c", "d", "e"};
	const int32 levels[] = {0, 1, 1, 2, 0};
	const bool latches[] = {true, false, true, false, false};
	{
		BAutolock lock(fWindow);
		const BRect bounds = fInner->Bounds();
		for (int32 i = 0; i < 5; i++) {
			LumoTreeNode* node = fInner->nodeAtPoint(BPoint(0, i * 14));
			ASSERT_EQ(NameOf(node), names[i]) << "row " << i;
			EXPECT_EQ(fInner->BrectAtNode(node),
			          BRect(bounds.left, i * 14, bounds.right, i * 14 + 13))
			    << names[i];
		}
		EXPECT_EQ(fInner->BrectAtNode(fView->Model()->GetRoot()).top, -14);
		EXPECT_EQ(fInner->BrectAtNode(NULL).top, -14);
	}

	struct PointCase
	{
		float y;
		const char* node;
	};
	const PointCase points[] = {{0, "a"},     {13.9f, "a"},  {14, "b"},    {27.9f, "b"},
	                            {28, "c"},    {41.9f, "c"},  {42, "d"},    {69.9f, "e"},
	                            {70, "none"}, {500, "none"}, {-0.5f, "a"}, {-14, "none"}};
	{
		BAutolock lock(fWindow);
		for (const PointCase& p : points)
			EXPECT_EQ(NameOf(fInner->nodeAtPoint(BPoint(5, p.y))), p.node) << "y = " << p.y;
	}

	Image image = Capture(fWindow);
	const BPoint origin = Rounded(InWindow(fInner, BPoint(0, 0)));
	for (int32 i = 0; i < 5; i++) {
		const float indentation = 15 * levels[i] + 13;
		const float top = origin.y + i * 14;
		const float left = origin.x;
		// The cell text starts at the indentation.
		BRect ink = InkExtent(image, BRect(left + indentation - 2, top, left + 110, top + 13));
		ASSERT_TRUE(ink.IsValid()) << names[i];
		EXPECT_GE(ink.left, left + indentation) << names[i];
		EXPECT_LE(ink.left, left + indentation + 2) << names[i];
		// Left of it only a latch, for the nodes that have children.
		BRect margin(left, top, left + indentation - 3, top + 13);
		EXPECT_EQ(InkExtent(image, margin).IsValid(), latches[i]) << names[i];
		if (latches[i]) {
			BRect latch = InkExtent(image, margin);
			EXPECT_EQ(latch,
			          BRect(left + indentation - 12, top + 5, left + indentation - 4, top + 9))
			    << names[i];
			rgb_color inside = image.Pixel(int32(left + indentation - 8), int32(top + 6));
			EXPECT_EQ(inside.red, 200) << names[i];
			EXPECT_TRUE(IsDark(image.Pixel(int32(left + indentation - 8), int32(top + 5))));
		}
	}
	// Past the last row nothing is drawn.
	EXPECT_FALSE(
	    InkExtent(image, BRect(origin.x, origin.y + 70, origin.x + 150, origin.y + 150)).IsValid());
}

TEST_F(TreeViewTest, ScrollBarFollowsTheRowCount)
{
	for (int32 i = 0; i < 30; i++)
		fServer->Add("row");
	// Before the server's first notice: no rows, an empty range.
	fView = OpenView("Tree", 200, &fWindow);
	fInner = fView->InnerView();
	WaitForIdle();
	BScrollBar* bar = NULL;
	float min = -1, max = -1;
	{
		BAutolock lock(fWindow);
		bar = fInner->ScrollBar(B_VERTICAL);
		ASSERT_NE(bar, nullptr);
		EXPECT_EQ(fInner->Bounds().Height(), 199);
		bar->GetRange(&min, &max);
		EXPECT_EQ(min, 0);
		EXPECT_EQ(max, 0);
		EXPECT_EQ(fInner->nodeAtPoint(BPoint(0, 0)), nullptr);
	}

	fServer->Start();
	WaitForIdle();
	{
		BAutolock lock(fWindow);
		bar->GetRange(&min, &max);
		EXPECT_EQ(min, 0);
		EXPECT_EQ(max, 220);
		EXPECT_FLOAT_EQ(bar->Proportion(), 200.0f / 420.0f);
		float small = 0, large = 0;
		bar->GetSteps(&small, &large);
		EXPECT_EQ(small, 14);
		EXPECT_EQ(large, 200);
	}

	// An insertion below the visible area changes the range.
	BMessage cells = TextCells("new");
	fServer->Send(Script('ckT2', {}, &cells));
	{
		BAutolock lock(fWindow);
		bar->GetRange(&min, &max);
		EXPECT_EQ(max, 234);
	}

	// Down to 14 rows: they fit, the range is empty again.
	for (int32 i = 0; i < 17; i++)
		fServer->Send(Script('ckT5', {0}));
	{
		BAutolock lock(fWindow);
		EXPECT_EQ(fView->Model()->GetRoot()->DisplayedKidsCount(), 14);
		bar->GetRange(&min, &max);
		EXPECT_EQ(max, 0);
	}

	// A taller window: the range follows the resize.
	for (int32 i = 0; i < 6; i++) {
		BMessage more = TextCells("more");
		fServer->Send(Script('ckT2', {}, &more));
	}
	{
		BAutolock lock(fWindow);
		bar->GetRange(&min, &max);
		EXPECT_EQ(max, 20 * 14 - 200);
		fWindow->ResizeBy(0, 100);
		bar->GetRange(&min, &max);
		EXPECT_EQ(max, 0);
	}
}

// An insertion whose row lies below the visible area redraws nothing; one
// within it redraws the rows. A mark painted over the rows shows which.
TEST_F(TreeViewTest, InsertionsRedrawOnlyWhenTheirRowCanBeSeen)
{
	for (int32 i = 0; i < 30; i++)
		fServer->Add(std::to_string(i).c_str());
	Open();
	const rgb_color mark = {255, 0, 255, 255};
	auto paintMark = [&] {
		BAutolock lock(fWindow);
		fInner->SetHighColor(mark);
		fInner->FillRect(BRect(100, 2, 110, 10));
	};
	auto markShown = [&] {
		const BPoint at = Rounded(InWindow(fInner, BPoint(105, 6)));
		rgb_color shown = platform::testing::PixelAt(fWindow, at);
		return shown.red == 255 && shown.green == 0 && shown.blue == 255;
	};
	paintMark();
	ASSERT_TRUE(markShown());

	BMessage cells = TextCells("below");
	fServer->Send(Script('ckT2', {}, &cells));
	EXPECT_TRUE(markShown()) << "a row below the view redrew the view";
	{
		BAutolock lock(fWindow);
		EXPECT_EQ(fView->Model()->GetRoot()->DisplayedKidsCount(), 31);
	}

	BMessage visible = TextCells("visible");
	fServer->Send(Script('ckT2', {2}, &visible));
	EXPECT_FALSE(markShown()) << "a row in view did not redraw the view";
}

// Selection messages go out exactly when the selection changes.
TEST_F(TreeViewTest, SelectionMessagesExactlyOnChange)
{
	fServer->AddExampleTree();
	Open();

	struct Step
	{
		const char* what;
		std::function<void()> act;
		size_t messages;
		const char* selected;
	};
	BMessage newCells = TextCells("E!");
	const std::vector<Step> steps = {
	    {"click a", [&] { ClickRow(5); }, 1, "a"},
	    {"click a again", [&] { ClickRow(5); }, 0, "a"},
	    {"click d", [&] { ClickRow(47); }, 1, "d"},
	    {"click below the rows", [&] { ClickRow(120); }, 1, "none"},
	    {"click below again", [&] { ClickRow(150); }, 0, "none"},
	    {"click b", [&] { ClickRow(15); }, 1, "b"},
	    {"cells of e change", [&] { fServer->Send(Script('ckT4', {1}, &newCells)); }, 0, "b"},
	    {"another leaf removed", [&] { fServer->Send(Script('ckT5', {1})); }, 1, "none"},
	    {"click d", [&] { ClickRow(47); }, 1, "d"},
	    {"refused leaf removal", [&] { fServer->Send(Script('ckT5', {0})); }, 1, "none"},
	    {"click b", [&] { ClickRow(15); }, 1, "b"},
	    {"subtree of c removed",
	     [&] {
		     fServer->Send(Script('ckT6', {0, 1}));
	     },
	     1, "none"},
	    {"removal without a selection",
	     [&] {
		     fServer->Send(Script('ckT6', {0, 0}));
	     },
	     0, "none"},
	};
	for (const Step& step : steps) {
		step.act();
		EXPECT_EQ(SelectionMessages(), step.messages) << step.what;
		EXPECT_EQ(Selected(), step.selected) << step.what;
	}
	EXPECT_EQ(fServer->Outline(), "a");
}

TEST_F(TreeViewTest, SelectionMessageCarriesTheViewAndIsReplaceable)
{
	fServer->AddExampleTree();
	Open();
	ClickRow(5);
	std::vector<BMessage> sent = fLog.Take();
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0].what, kSelection);
	void* source = NULL;
	EXPECT_EQ(sent[0].FindPointer("source", &source), B_OK);
	EXPECT_EQ(source, static_cast<void*>(fView));

	{
		BAutolock lock(fWindow);
		fView->SetSelectionMessage(new BMessage('1st!'));
		fView->SetSelectionMessage(new BMessage('2nd!'));
	}
	ClickRow(15);
	sent = fLog.Take();
	EXPECT_EQ(Count(sent, '2nd!'), 1u);
	EXPECT_EQ(sent.size(), 1u);
	{
		BAutolock lock(fWindow);
		fView->SetSelectionMessage(NULL);
	}
	ClickRow(28);
	EXPECT_TRUE(fLog.Take().empty()) << "no selection message, no invocation either";
	EXPECT_EQ(Selected(), "c");
}

TEST_F(TreeViewTest, DoubleClickAndSpaceInvoke)
{
	fServer->AddExampleTree();
	Open();
	struct Step
	{
		const char* what;
		float y;
		int32 clicks;
		size_t selections;
		size_t invocations;
		const char* selected;
	};
	// A double click is a click followed by one with a count of 2.
	const Step steps[] = {
	    {"first click on b", 20, 1, 1, 0, "b"},
	    {"second click on b", 20, 2, 0, 1, "b"},
	    {"first click below the rows", 150, 1, 1, 0, "none"},
	    {"second click below the rows", 150, 2, 0, 1, "none"},
	};
	for (const Step& step : steps) {
		ClickRow(step.y, step.clicks);
		std::vector<BMessage> sent = fLog.Take();
		EXPECT_EQ(Count(sent, kSelection), step.selections) << step.what;
		EXPECT_EQ(Count(sent, kInvoked), step.invocations) << step.what;
		EXPECT_EQ(Selected(), step.selected) << step.what;
	}

	TypeKey(fWindow, B_SPACE);
	WaitForIdle();
	std::vector<BMessage> sent = fLog.Take();
	EXPECT_EQ(Count(sent, kInvoked), 1u);
	EXPECT_EQ(Count(sent, kSelection), 0u);
}

TEST_F(TreeViewTest, ArrowKeysWalkInDepthFirstOrder)
{
	fServer->AddExampleTree();
	Open();
	struct KeyCase
	{
		const char* from;
		uint32 key;
		const char* to;
	};
	const KeyCase cases[] = {
	    {"a", B_UP_ARROW, "a"},   {"b", B_UP_ARROW, "a"},      {"c", B_UP_ARROW, "b"},
	    {"d", B_UP_ARROW, "c"},   {"e", B_UP_ARROW, "d"},      {"none", B_UP_ARROW, "e"},
	    {"e", B_DOWN_ARROW, "e"}, {"none", B_DOWN_ARROW, "a"}, {"a", B_DOWN_ARROW, "b"},
	    {"b", B_DOWN_ARROW, "c"}, {"d", B_DOWN_ARROW, "e"},
	};
	const char* const rows[] = {"a", "b", "c", "d", "e"};
	for (const KeyCase& c : cases) {
		{
			BAutolock lock(fWindow);
			fInner->MakeFocus(true);
			LumoTreeNode* from = NULL;
			for (int32 i = 0; i < 5; i++) {
				if (std::string(rows[i]) == c.from)
					from = fInner->nodeAtPoint(BPoint(0, i * 14));
			}
			fView->Select(from);
		}
		WaitForIdle();
		fLog.Take();
		TypeKey(fWindow, c.key);
		WaitForIdle();
		EXPECT_EQ(Selected(), c.to) << c.from << (c.key == B_UP_ARROW ? " up" : " down");
		EXPECT_EQ(SelectionMessages(), std::string(c.from) == c.to ? 0u : 1u) << c.from;
	}
}

TEST_F(TreeViewTest, ArrowKeysOnAnEmptyTreeDoNothing)
{
	Open();
	{
		BAutolock lock(fWindow);
		fInner->MakeFocus(true);
	}
	TypeKey(fWindow, B_UP_ARROW);
	TypeKey(fWindow, B_DOWN_ARROW);
	WaitForIdle();
	EXPECT_EQ(Selected(), "none");
	EXPECT_EQ(SelectionMessages(), 0u);
}

TEST_F(TreeViewTest, PageKeysScrollAndSelectionScrollsIntoView)
{
	for (int32 i = 0; i < 30; i++)
		fServer->Add(std::to_string(i).c_str());
	Open();
	{
		BAutolock lock(fWindow);
		fInner->MakeFocus(true);
	}
	auto top = [&] {
		WaitForIdle();
		BAutolock lock(fWindow);
		return fInner->Bounds().top;
	};
	struct PageCase
	{
		uint32 key;
		float top;
	};
	// A page is bounds bottom - top = 199 pixels; the scroll bar keeps the
	// position inside its range (0, 220).
	const PageCase cases[] = {{B_PAGE_DOWN, 199}, {B_PAGE_DOWN, 220}, {B_PAGE_UP, 21},
	                          {B_PAGE_UP, 0},     {B_END, 220},       {B_HOME, 0}};
	for (const PageCase& c : cases) {
		TypeKey(fWindow, c.key);
		EXPECT_EQ(top(), c.top) << "key " << c.key;
	}

	// Up from no selection goes to the last row, which scrolls to its top.
	TypeKey(fWindow, B_UP_ARROW);
	EXPECT_EQ(Selected(), "29");
	EXPECT_EQ(top(), 220);
	TypeKey(fWindow, B_HOME);
	EXPECT_EQ(top(), 0);
	// Down from the hidden selection: the next row is off view too.
	{
		BAutolock lock(fWindow);
		fView->Select(fInner->nodeAtPoint(BPoint(0, 14 * 20)));
	}
	TypeKey(fWindow, B_DOWN_ARROW);
	EXPECT_EQ(Selected(), "21");
	EXPECT_EQ(top(), 21 * 14 > 220 ? 220 : 21 * 14);
	// A visible selection does not scroll.
	TypeKey(fWindow, B_UP_ARROW);
	EXPECT_EQ(Selected(), "20");
	EXPECT_EQ(top(), 220);
}

TEST_F(TreeViewTest, FocusHighlightGoesWithDeactivation)
{
	fServer->AddExampleTree();
	Open();
	BScrollView* scroll = NULL;
	{
		BAutolock lock(fWindow);
		scroll = dynamic_cast<BScrollView*>(fView->FindView("scroll_view"));
		fWindow->Activate(true);
	}
	ClickRow(5);
	const BPoint border = InWindow(scroll, BPoint(0, 40));
	const rgb_color focus = ui_color(B_KEYBOARD_NAVIGATION_COLOR);
	auto highlighted = [&] {
		WaitForIdle();
		BAutolock lock(fWindow);
		return scroll->IsBorderHighlighted();
	};
	EXPECT_TRUE(highlighted());
	rgb_color shown = platform::testing::PixelAt(fWindow, border);
	EXPECT_EQ(shown.blue, focus.blue);
	EXPECT_EQ(shown.red, focus.red);

	{
		BAutolock lock(fWindow);
		fWindow->Activate(false);
	}
	EXPECT_FALSE(highlighted());
	shown = platform::testing::PixelAt(fWindow, border);
	EXPECT_FALSE(shown.blue == focus.blue && shown.red == focus.red);
	{
		BAutolock lock(fWindow);
		fWindow->Activate(true);
	}
	EXPECT_FALSE(highlighted()) << "reactivation does not bring it back";
	{
		BAutolock lock(fWindow);
		EXPECT_TRUE(fInner->IsFocus());
		fInner->MakeFocus(false);
		fInner->MakeFocus(true);
	}
	EXPECT_TRUE(highlighted());
}

TEST_F(TreeViewTest, HeaderStripDrawsColumnCellsAndFiller)
{
	fServer->AddExampleTree();
	Open();
	{
		BAutolock lock(fWindow);
		fView->AddColumn(new LumoColumn("Done", 50, B_BOOL_TYPE, "done"));
	}
	Image image = Capture(fWindow);
	BPoint origin = Rounded(InWindow(fView, BPoint(0, 0)));
	const rgb_color bg = ui_color(B_MENU_BACKGROUND_COLOR);
	const rgb_color outer = tint_color(bg, B_DARKEN_4_TINT);
	auto same = [](rgb_color a, rgb_color b) {
		return a.red == b.red && a.green == b.green && a.blue == b.blue;
	};
	const int32 y = int32(origin.y + 6);
	// Cell borders at 0 | 119, 120 | 169, 170 | right edge.
	const int32 edges[] = {0, 119, 120, 169, 170};
	for (int32 x : edges)
		EXPECT_TRUE(same(image.Pixel(int32(origin.x) + x, y), outer)) << "x = " << x;
	EXPECT_TRUE(same(image.Pixel(int32(origin.x) + 200, y), bg));
	float right = 0;
	{
		BAutolock lock(fWindow);
		right = fView->Bounds().right;
	}
	EXPECT_TRUE(same(image.Pixel(int32(origin.x + right), y), outer));
	// The labels are drawn in their cells.
	EXPECT_TRUE(image.Extent(bg, BRect(origin.x + 3, origin.y + 2, origin.x + 100, origin.y + 12))
	                .IsValid());
	EXPECT_TRUE(image.Extent(bg, BRect(origin.x + 123, origin.y + 2, origin.x + 166, origin.y + 12))
	                .IsValid());
}

TEST_F(TreeViewTest, ColumnSettingsInAndOut)
{
	Open();
	BAutolock lock(fWindow);
	fView->AddColumn(new LumoColumn("Count", 40, B_INT32_TYPE, "n"));
	BMessage settings('colS');
	fView->ArchiveColumnSettings(&settings);
	EXPECT_EQ(settings.what, uint32('colS'));
	EXPECT_STREQ(settings.FindString("field_names", 0), "t");
	EXPECT_STREQ(settings.FindString("field_names", 1), "n");
	EXPECT_EQ(settings.FindFloat("field_widths", 1), 40);

	BMessage replaced;
	replaced.AddString("field_names", "x");
	replaced.AddString("field_labels", "X");
	replaced.AddInt32("field_types", B_RGB_COLOR_TYPE);
	replaced.AddFloat("field_widths", 33);
	fView->UnarchiveColumnSettings(replaced);
	ASSERT_EQ(fInner->Columns()->CountItems(), 1);
	const LumoColumn* column = static_cast<const LumoColumn*>(fInner->Columns()->ItemAt(0));
	EXPECT_STREQ(column->BMessageFieldName(), "x");
	EXPECT_EQ(column->BMessageFieldType(), uint32(B_RGB_COLOR_TYPE));
	float width = 0, height = 0;
	fView->GetPreferredSize(&width, &height);
	EXPECT_EQ(width, 50);
	EXPECT_EQ(height, 70);
	EXPECT_STREQ(fInner->FillerColumn()->BMessageFieldName(), "..");
	EXPECT_EQ(fInner->FillerColumn()->Width(), 0);
}

// Two windows watch one server: a change of cells reaches the other one's
// replica and redraws just that row.
TEST_F(TreeViewTest, ChangeOfCellsRedrawsTheRowInAnotherWindow)
{
	fServer->AddExampleTree();
	Open();
	LumoTreeView* other = OpenView("Other", 200, &fOther);
	WaitForIdle();
	LumoInnerTreeView* otherInner = other->InnerView();
	{
		BAutolock lock(fOther);
		EXPECT_EQ(Outline(other->Model()->GetRoot()), "a(b c(d)) e");
	}
	Image before = Capture(fOther);

	BMessage cells = TextCells("a much longer text");
	fServer->Send(Script('ckT4', {1}, &cells));
	{
		BAutolock lock(fOther);
		EXPECT_EQ(Outline(other->Model()->GetRoot()), "a(b c(d)) a much longer text");
	}
	Image after = Capture(fOther);
	const BPoint origin = Rounded(InWindow(otherInner, BPoint(0, 0)));
	// Row e (56..69) changed, rows a to d did not.
	bool rowChanged = false;
	for (int32 y = int32(origin.y) + 56; y <= int32(origin.y) + 69; y++) {
		for (int32 x = int32(origin.x); x < int32(origin.x) + 118; x++)
			rowChanged = rowChanged || after.Pixel(x, y).red != before.Pixel(x, y).red;
	}
	EXPECT_TRUE(rowChanged);
	for (int32 y = int32(origin.y); y < int32(origin.y) + 56; y++) {
		for (int32 x = int32(origin.x); x < int32(origin.x) + 118; x++)
			ASSERT_EQ(after.Pixel(x, y).red, before.Pixel(x, y).red) << x << ", " << y;
	}
}

TEST_F(TreeViewTest, SetModelReplacesTheReplica)
{
	fServer->AddExampleTree();
	Open();
	ClickRow(5);
	SelectionMessages();
	LumoTreeModel* model = new LumoTreeModel;
	BMessage cells = TextCells("only");
	model->AddChildNode(new LumoMessageTreeNode(cells), NULL);
	{
		BAutolock lock(fWindow);
		fInner->ScrollTo(0, 20);
		fView->SetModel(model);
		EXPECT_EQ(fView->Model(), model);
		EXPECT_EQ(fView->SelectedNode(), nullptr);
		EXPECT_EQ(fInner->ScrollBar(B_VERTICAL)->Value(), 0);
		EXPECT_EQ(fInner->Bounds().top, 0);
		EXPECT_EQ(NameOf(fInner->nodeAtPoint(BPoint(0, 0))), "only");
	}
	EXPECT_EQ(SelectionMessages(), 1u);

	// Installing the same model again is a programming error.
	static std::string report;
	report.clear();
	BPrivate::DebuggerHook previous =
	    BPrivate::SetDebuggerHook([](const char* text) { report = text; });
	{
		BAutolock lock(fWindow);
		fView->SetModel(model);
		EXPECT_EQ(fView->Model(), model);
	}
	BPrivate::SetDebuggerHook(previous);
	EXPECT_NE(report.find("model != innerView->treeModel"), std::string::npos) << report;
	EXPECT_NE(report.find("lumotree/LumoTreeView"), std::string::npos) << report;
}

// Long sibling lists are looked up through an index; it must give what the
// plain walk gives, also after the list changes.
TEST_F(TreeViewTest, RowsOfLongSiblingListsStayRightThroughChanges)
{
	for (int32 i = 0; i < 150; i++) {
		LumoTreeNode* node = fServer->Add(std::to_string(i).c_str());
		if (i % 50 == 0) {
			fServer->Add((std::to_string(i) + ".0").c_str(), node);
			fServer->Add((std::to_string(i) + ".1").c_str(), node);
		}
	}
	Open();
	auto check = [&](const char* when) {
		BAutolock lock(fWindow);
		const LumoTreeNode* root = fView->Model()->GetRoot();
		int32 row = 0;
		int32 delta = 0;
		for (const LumoTreeNode* node = root->FirstChild(); node != NULL;
		     node = node->DfsNextNode(&delta), row++) {
			ASSERT_EQ(fInner->BrectAtNode(node).top, row * 14) << when << " " << NameOf(node);
			ASSERT_EQ(fInner->nodeAtPoint(BPoint(0, row * 14 + 13)), node) << when << " " << row;
		}
		EXPECT_EQ(row, root->DisplayedKidsCount()) << when;
		EXPECT_EQ(fInner->nodeAtPoint(BPoint(0, row * 14)), nullptr) << when;
	};
	check("at first");
	BMessage cells = TextCells("added");
	fServer->Send(Script('ckT2', {50}, &cells));
	check("after a child was added");
	fServer->Send(Script('ckT6', {0}));
	check("after a subtree was removed");
	fServer->Send(Script('ckT5', {10}));
	check("after a leaf was removed");
	fServer->Send(Script('ckT2', {}, &cells));
	check("after a row was appended at the top level");
	BMessage middle = Script('ckT3', {}, &cells);
	middle.AddInt32("indices_of_sibling", 5);
	fServer->Send(middle);
	check("after a row was inserted in the middle");
	// A short list that grows long enough to be indexed, row by row.
	for (int32 i = 0; i < 70; i++) {
		BMessage append = Script('ckT2', {7}, &cells);
		fServer->Messenger().SendMessage(&append);
		if (i % 10 == 0) {
			WaitForIdle();
			check("while a short list grows");
		}
	}
	WaitForIdle();
	check("after a short list grew long");

	// Up from a node with a previous sibling in a long list, down into a
	// subtree.
	{
		BAutolock lock(fWindow);
		fInner->MakeFocus(true);
		LumoTreeNode* fifty = NULL;
		for (LumoTreeNode* node = fView->Model()->GetRoot()->FirstChild(); node != NULL;
		     node = node->NextSibling()) {
			if (NameOf(node) == "50")
				fifty = node;
		}
		fView->Select(fifty);
	}
	EXPECT_EQ(Selected(), "50");
	TypeKey(fWindow, B_UP_ARROW);
	WaitForIdle();
	EXPECT_EQ(Selected(), "49");
	TypeKey(fWindow, B_DOWN_ARROW);
	TypeKey(fWindow, B_DOWN_ARROW);
	WaitForIdle();
	EXPECT_EQ(Selected(), "50.0");

	// Removals leave gaps in the long list: the first, the last, one in the
	// middle, a subtree, then so many that the list is rebuilt.
	struct Removal
	{
		const char* when;
		uint32 code;
		int32 index;
	};
	const Removal removals[] = {
	    {"after the first row went", 'ckT5', 0},
	    {"after the last row went", 'ckT5', 150},
	    {"after a row in the middle went", 'ckT5', 40},
	    {"after a row next to a gap went", 'ckT5', 40},
	    {"after a subtree went", 'ckT6', 7},
	    {"after a refused removal", 'ckT5', 45},
	};
	for (const Removal& removal : removals) {
		fServer->Send(Script(removal.code, {removal.index}));
		check(removal.when);
	}
	// Up from the node after a gap, and from no selection with the list's
	// last entry gone.
	{
		BAutolock lock(fWindow);
		fInner->MakeFocus(true);
		fView->Select(fInner->nodeAtPoint(BPoint(0, 14 * 39)));
	}
	const std::string before = [&] {
		BAutolock lock(fWindow);
		return NameOf(fInner->nodeAtPoint(BPoint(0, 14 * 38)));
	}();
	TypeKey(fWindow, B_UP_ARROW);
	EXPECT_EQ(Selected(), before);
	{
		BAutolock lock(fWindow);
		fView->Select(NULL);
	}
	const std::string last = [&] {
		BAutolock lock(fWindow);
		return NameOf(fInner->nodeAtPoint(
		    BPoint(0, 14 * (fView->Model()->GetRoot()->DisplayedKidsCount() - 1))));
	}();
	TypeKey(fWindow, B_UP_ARROW);
	EXPECT_EQ(Selected(), last);
	for (int32 i = 0; i < 90; i++) {
		BMessage remove = Script('ckT5', {int32(i % 3)});
		fServer->Messenger().SendMessage(&remove);
		if (i % 15 == 0) {
			WaitForIdle();
			check("while rows go");
		}
	}
	WaitForIdle();
	check("after most rows went");
}

} // namespace
