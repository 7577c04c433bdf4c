// BTab and BTabView: tabs and their views, selecting by program, mouse and
// keys, the container's geometry, preferred size, drawing and ownership.

#include <Autolock.h>
#include <Font.h>
#include <Message.h>
#include <TabView.h>
#include <Window.h>

#include "WindowTestFixture.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace platform::testing;

namespace {

// Runs on across tests and is never reset, so a test compares it with an earlier reading, not with
// zero.
std::atomic<int32> sPagesDeleted{0};

// A page in a colour of its own, wanting a given size.
class Page : public BView
{
public:
	// The frame is only a starting value. The size the page asks for comes from width and height,
	// through GetPreferredSize().
	Page(const char* name, rgb_color color, float width = 50, float height = 40)
	    : BView(BRect(0, 0, 10, 10), name, B_FOLLOW_ALL, 0), fWidth(width), fHeight(height)
	{
		SetViewColor(color);
	}
	~Page() override { sPagesDeleted++; }

	void GetPreferredSize(float* width, float* height) override
	{
		*width = fWidth;
		*height = fHeight;
	}

private:
	float fWidth;
	float fHeight;
};

// Page i of the fixture has colour i, so one pixel of the container tells which page is showing.
const rgb_color kColors[] = {{200, 0, 0, 255}, {0, 160, 0, 255}, {0, 0, 200, 255}};

// Rounds down to a whole pixel: a rect from 0 to 299 gives 149, not 149.5.
BPoint Middle(BRect rect)
{
	return BPoint(floorf((rect.left + rect.right) / 2), floorf((rect.top + rect.bottom) / 2));
}

// A tab view filling a 300 x 200 window, with three coloured pages.
class TabViewTest : public WindowTestFixture
{
protected:
	// Builds the window and the tabs but leaves them apart, so that a test can look at the tab
	// view before it is attached. Start() joins them.
	void SetUp() override
	{
		WindowTestFixture::SetUp();
		// Rect edges are inclusive: 100 to 399 makes 300 pixels.
		fWindow = new BWindow(BRect(100, 100, 399, 299), "tabs", B_TITLED_WINDOW, 0);
		fTabView = new BTabView(BRect(0, 0, -1, -1), "tabs");
		const char* names[] = {"first", "second", "third"};
		for (int32 i = 0; i < 3; i++) {
			fPages[i] = new Page(names[i], kColors[i]);
			fTabView->AddTab(fPages[i]);
		}
	}

	// Gives the tab view its size and hands it to the window, which from then on deletes it along
	// with its children. Every test calls this, even one that needs no window, so that closing the
	// window in TearDown() frees the tabs too. A failed ASSERT leaves only this method; the
	// calling test goes on.
	void Start()
	{
		fTabView->ResizeTo(299, 199);
		fWindow->AddChild(fTabView);
		fWindow->Show();
		ASSERT_TRUE(WaitForIdle());
	}

	void TearDown() override
	{
		CloseWindow(fWindow);
		WindowTestFixture::TearDown();
	}

	// Which pages are in the window, as "first" or "-" per tab.
	std::string Attached()
	{
		BAutolock lock(fWindow);
		std::string result;
		for (Page* page : fPages)
			result += std::string(result.empty() ? "" : " ") +
			          (page->Window() != NULL ? page->Name() : "-");
		return result;
	}

	// The container's frame is relative to the tab view, which sits at 0, 0 in the window, so it
	// serves as a window position as well. The lock is dropped before the pixel is read, and
	// callers take theirs only afterwards.
	rgb_color ContainerPixel()
	{
		BRect frame;
		{
			BAutolock lock(fWindow);
			frame = fTabView->ContainerView()->Frame();
		}
		return PixelAt(fWindow, Middle(frame));
	}

	BWindow* fWindow = NULL;
	BTabView* fTabView = NULL;
	Page* fPages[3] = {};
};

} // namespace

TEST_F(TabViewTest, OnlyTheSelectedTabsViewIsInTheWindow)
{
	EXPECT_EQ(fTabView->CountTabs(), 3);
	// Adding tabs selects none of them; the first becomes selected once the view is in a shown
	// window, as checked after Start().
	EXPECT_EQ(fTabView->Selection(), -1);
	EXPECT_STREQ(fTabView->TabAt(1)->Label(), "second");
	EXPECT_EQ(fTabView->ViewForTab(2), fPages[2]);
	EXPECT_EQ(fTabView->IndexOf(fTabView->TabAt(2)), 2);

	// The label is the tab's own: the view keeps its name.
	fTabView->TabAt(1)->SetLabel("Second page");
	EXPECT_STREQ(fTabView->TabAt(1)->Label(), "Second page");
	EXPECT_STREQ(fPages[1]->Name(), "second");

	Start();
	EXPECT_EQ(Attached(), "first - -");
	EXPECT_EQ(ContainerPixel(), kColors[0]);
	BAutolock lock(fWindow);
	EXPECT_EQ(fTabView->Selection(), 0);
	EXPECT_EQ(fPages[0]->Parent(), fTabView->ContainerView());
	EXPECT_EQ(fPages[0]->Frame(), fTabView->ContainerView()->Bounds());
}

TEST_F(TabViewTest, ClickingATabShowsItsView)
{
	Start();
	// The rows build on each other in one window. Tab 0 is disabled before the loop, so clicking
	// it must leave the selection of the row before, tab 1, in place.
	struct Case
	{
		const char* name;
		int32 tab;
		int32 selected;
		const char* attached;
	} cases[] = {
	    {"third", 2, 2, "- - third"},
	    {"second", 1, 1, "- second -"},
	    {"disabled first stays shut", 0, 1, "- second -"},
	    {"third again", 2, 2, "- - third"},
	};
	{
		BAutolock lock(fWindow);
		fTabView->TabAt(0)->SetEnabled(false);
	}
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		BRect tab;
		{
			BAutolock lock(fWindow);
			tab = fTabView->TabFrame(c.tab);
		}
		// The window's own thread handles the click and needs the window lock for that, so neither
		// the click nor the wait may run with it held.
		Click(fWindow, Middle(tab));
		ASSERT_TRUE(WaitForIdle());
		EXPECT_EQ(Attached(), c.attached);
		EXPECT_EQ(ContainerPixel(), kColors[c.selected]);
		BAutolock lock(fWindow);
		EXPECT_EQ(fTabView->Selection(), c.selected);
		EXPECT_EQ(fPages[c.selected]->Frame(), fTabView->ContainerView()->Bounds());
	}
}

TEST_F(TabViewTest, ArrowKeysSelectTheNeighbouringTab)
{
	Start();
	{
		BAutolock lock(fWindow);
		fTabView->MakeFocus();
	}
	// The repeated last key in each direction checks that the selection stops at the end: right
	// from tab 2 stays at 2 and left from tab 0 stays at 0, without wrapping round.
	struct Case
	{
		uint32 key;
		int32 selected;
	} cases[] = {
	    {B_RIGHT_ARROW, 1}, {B_RIGHT_ARROW, 2}, {B_RIGHT_ARROW, 2},
	    {B_LEFT_ARROW, 1},  {B_LEFT_ARROW, 0},  {B_LEFT_ARROW, 0},
	};
	for (const Case& c : cases) {
		TypeKey(fWindow, c.key);
		ASSERT_TRUE(WaitForIdle());
		BAutolock lock(fWindow);
		EXPECT_EQ(fTabView->Selection(), c.selected);
		EXPECT_EQ(fTabView->FocusTab(), c.selected);
	}
}

TEST_F(TabViewTest, OutOfRangeRequestsChangeNothing)
{
	Start();
	BAutolock lock(fWindow);
	fTabView->Select(7);
	// A selection of -1 is reported before the start, but asking for it does not deselect the
	// current tab.
	fTabView->Select(-1);
	EXPECT_EQ(fTabView->Selection(), 0);
	EXPECT_EQ(fTabView->TabAt(7), nullptr);
	EXPECT_EQ(fTabView->TabAt(-1), nullptr);
	EXPECT_EQ(fTabView->ViewForTab(7), nullptr);
	EXPECT_EQ(fTabView->RemoveTab(7), nullptr);
	EXPECT_FALSE(fTabView->TabFrame(3).IsValid());
	EXPECT_EQ(fTabView->CountTabs(), 3);
	EXPECT_NE(fPages[0]->Window(), nullptr);
}

TEST_F(TabViewTest, SelectFitsTheViewToTheContainer)
{
	Start();
	BAutolock lock(fWindow);
	// Puts the hidden page out of place, so that a matching frame afterwards can only come from
	// Select().
	fPages[1]->MoveTo(40, 30);
	fPages[1]->ResizeTo(5, 5);
	fTabView->Select(1);
	BRect container = fTabView->ContainerView()->Bounds();
	EXPECT_EQ(fPages[1]->Frame(), container);

	// The container fills the tab view below the tabs, whatever its size.
	fTabView->ResizeTo(249, 149);
	BRect frame = fTabView->ContainerView()->Frame();
	EXPECT_GE(frame.top, fTabView->TabHeight());
	// The container's left edge gives the border width, and the same gap is expected on the right
	// and at the bottom.
	EXPECT_EQ(fTabView->Bounds().right - frame.right, frame.left);
	EXPECT_EQ(fTabView->Bounds().bottom - frame.bottom, frame.left);
	// Page 0 was out of the window while the container shrank, so it has to be fitted again on its
	// return.
	fTabView->Select(0);
	EXPECT_EQ(fPages[0]->Frame(), fTabView->ContainerView()->Bounds());
}

TEST_F(TabViewTest, TabsComeFromTheFontAndJoinTheSelectedPage)
{
	Start();
	BRect first, second;
	float tabHeight;
	float labelWidth;
	{
		BAutolock lock(fWindow);
		font_height fh;
		fTabView->GetFontHeight(&fh);
		tabHeight = fTabView->TabHeight();
		// The tab is taller than one line of text, but by less than 16 pixels of padding.
		EXPECT_GT(tabHeight, ceilf(fh.ascent + fh.descent + fh.leading));
		EXPECT_LT(tabHeight, ceilf(fh.ascent + fh.descent + fh.leading) + 16);
		first = fTabView->TabFrame(0);
		second = fTabView->TabFrame(1);
		labelWidth = fTabView->StringWidth("first");

		fTabView->SetTabWidth(B_WIDTH_FROM_LABEL);
		// Padding is the same for both tabs, so it cancels out in the difference and leaves just
		// the two rounded label widths.
		EXPECT_EQ(fTabView->TabFrame(1).Width() - fTabView->TabFrame(0).Width(),
		          ceilf(fTabView->StringWidth("second")) - ceilf(labelWidth));
		// The frames kept in first and second were measured at this width, so it must be back
		// before the window is captured.
		fTabView->SetTabWidth(B_WIDTH_AS_USUAL);
	}
	// A rect's height is one less than the pixel rows it covers.
	EXPECT_EQ(first.Height() + 1, tabHeight);
	EXPECT_EQ(second.left, first.right + 1);

	Image image = Capture(fWindow);
	const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	// The label is drawn in the middle of its tab, as wide as measured.
	BRect label = image.Extent(panel, first.InsetByCopy(3, 3));
	ASSERT_TRUE(label.IsValid());
	EXPECT_NEAR(label.Width() + 1, labelWidth, 2);
	EXPECT_NEAR((label.left + label.right) / 2, (first.left + first.right) / 2, 2);
	// Below the selected tab the frame is open; below the others it is not.
	const int32 frameLine = int32(tabHeight);
	EXPECT_EQ(image.Pixel(int32(Middle(first).x), frameLine), panel);
	EXPECT_NE(image.Pixel(int32(Middle(second).x), frameLine), panel);
}

TEST_F(TabViewTest, PreferredSizeHoldsTheLargestPage)
{
	// Neither page is largest both ways: the expected width, 300, comes from this one and the
	// height, 180, from the other.
	auto* wide = new Page("wide", kColors[0], 300, 100);
	auto* tall = new Page("tall", kColors[1], 250, 180);
	BTabView tabs(BRect(0, 0, -1, -1), "pages");
	tabs.AddTab(wide);
	tabs.AddTab(tall);
	float width, height;
	tabs.GetPreferredSize(&width, &height);
	BRect container = tabs.ContainerView()->Frame();
	const float border = container.left;
	EXPECT_EQ(width, 300 + 2 * border);
	EXPECT_EQ(height, 180 + tabs.TabHeight() + 2 * border);

	tabs.SetBorder(B_NO_BORDER);
	tabs.GetPreferredSize(&width, &height);
	EXPECT_EQ(width, 300);
	EXPECT_EQ(height, 180 + tabs.TabHeight());

	BTabView empty(BRect(0, 0, -1, -1), "empty");
	empty.SetBorder(B_NO_BORDER);
	empty.GetPreferredSize(&width, &height);
	EXPECT_EQ(width, 0);
	EXPECT_EQ(height, empty.TabHeight());
	// The fixture's own tab view was not used above, but it still has to reach the window to be
	// freed with it.
	Start();
}

TEST_F(TabViewTest, RemovingAndDeletingTabsLetsGoOfTheirViews)
{
	Start();
	BTab* removed;
	{
		BAutolock lock(fWindow);
		removed = fTabView->RemoveTab(0);
		ASSERT_NE(removed, nullptr);
		EXPECT_EQ(removed->View(), fPages[0]);
		EXPECT_EQ(fPages[0]->Window(), nullptr);
		EXPECT_EQ(fPages[0]->Parent(), nullptr);
		// The next tab takes over.
		EXPECT_EQ(fTabView->Selection(), 0);
		EXPECT_EQ(fTabView->ViewForTab(0), fPages[1]);
		EXPECT_NE(fPages[1]->Window(), nullptr);
	}
	// Baseline for both counts below: deleting the removed tab adds one, and the two remaining
	// pages bring it to three.
	const int32 deletedBefore = sPagesDeleted;
	delete removed;
	EXPECT_EQ(sPagesDeleted - deletedBefore, 1);

	// The tab view deletes its pages, shown or not.
	{
		BAutolock lock(fWindow);
		// Detaches the view before deleting it, so that the window no longer holds it when
		// TearDown() closes it.
		fTabView->RemoveSelf();
		delete fTabView;
	}
	EXPECT_EQ(sPagesDeleted - deletedBefore, 3);
}

TEST(TabViewArchive, KeepsTabsLabelsViewsAndSelection)
{
	BTabView tabs(BRect(0, 0, 199, 99), "archived", B_WIDTH_FROM_LABEL);
	tabs.AddTab(new BView(BRect(0, 0, 9, 9), "one", B_FOLLOW_ALL, 0));
	tabs.AddTab(new BView(BRect(0, 0, 9, 9), "two", B_FOLLOW_ALL, 0));
	tabs.TabAt(1)->SetLabel("Second");
	// Selects a tab other than the first, so a copy that merely fell back to tab 0 would be
	// noticed.
	tabs.Select(1);

	BMessage archive;
	// The second argument asks for a deep archive, which takes in the child views as well.
	ASSERT_EQ(tabs.Archive(&archive, true), B_OK);
	std::unique_ptr<BArchivable> object(instantiate_object(&archive));
	// Borrowed from object, which keeps the ownership and deletes the copy.
	BTabView* copy = dynamic_cast<BTabView*>(object.get());
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->TabWidth(), B_WIDTH_FROM_LABEL);
	ASSERT_EQ(copy->CountTabs(), 2);
	EXPECT_STREQ(copy->TabAt(0)->Label(), "one");
	EXPECT_STREQ(copy->TabAt(1)->Label(), "Second");
	EXPECT_STREQ(copy->ViewForTab(1)->Name(), "two");
	EXPECT_EQ(copy->Selection(), 1);
	// One container, holding the selected page only.
	EXPECT_EQ(copy->CountChildren(), 1);
	EXPECT_EQ(copy->ViewForTab(1)->Parent(), copy->ContainerView());
	EXPECT_EQ(copy->ViewForTab(0)->Parent(), nullptr);
}
