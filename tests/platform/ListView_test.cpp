// BListView and BStringItem: selection by mouse and keys, the messages that
// report it, managing items, scrolling, preferred size, drawing, archiving.

#include <Autolock.h>
#include <Font.h>
#include <List.h>
#include <ListView.h>
#include <Message.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <StringItem.h>
#include <Window.h>

#include "WindowTestFixture.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace platform::testing;

namespace {

enum
{
	kSelected = 'lsel',
	kInvoked = 'linv'
};

// Keeps a copy of each selection and invocation message it is sent.
class RecordingWindow : public BWindow
{
public:
	// The content area is 300 x 200 pixels, since a BRect includes both of its edges, so the 200 x
	// 180 list placed at (10, 10) fits inside it.
	RecordingWindow() : BWindow(BRect(100, 100, 399, 299), "list", B_TITLED_WINDOW, 0) {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != kSelected && message->what != kInvoked) {
			BWindow::MessageReceived(message);
			return;
		}
		// Messages arrive on the window's own thread while the test reads from another, so both
		// sides take this lock. It is separate from the window lock, so messages can be collected
		// without holding the window.
		std::lock_guard<std::mutex> lock(fLock);
		// Stored by value, because the looper deletes the message once the handler has returned.
		fMessages.push_back(*message);
	}

	std::vector<BMessage> Take()
	{
		std::lock_guard<std::mutex> lock(fLock);
		std::vector<BMessage> messages;
		// Swapping leaves the member empty, so each call returns just what arrived since the one
		// before.
		messages.swap(fMessages);
		return messages;
	}

private:
	std::mutex fLock;
	std::vector<BMessage> fMessages;
};

// Collects the "index" fields until a lookup fails. A message without one gives an empty vector,
// which differs from {-1}, the report of an emptied selection.
std::vector<int32> Indexes(const BMessage& message)
{
	std::vector<int32> indexes;
	int32 index;
	for (int32 i = 0; message.FindInt32("index", i, &index) == B_OK; i++)
		indexes.push_back(index);
	return indexes;
}

const void* SourceOf(const BMessage& message)
{
	void* source = NULL;
	message.FindPointer("source", &source);
	return source;
}

// Asks for the first, second, third selected row and so on until the answer is negative. The
// caller must hold the window lock if the list is in a window.
std::vector<int32> Selection(const BListView* list)
{
	std::vector<int32> selection;
	for (int32 i = 0; list->CurrentSelection(i) >= 0; i++)
		selection.push_back(list->CurrentSelection(i));
	return selection;
}

// A window with a list of `count` rows "Item 0", "Item 1", ... at (10, 10)
// in it, 200 x 180 pixels, sending kSelected and kInvoked to the window.
class ListViewTest : public WindowTestFixture
{
protected:
	void TearDown() override
	{
		// The items are deleted only after the window is closed, because the list inside it still
		// points at them.
		CloseWindow(fWindow);
		WaitForIdle();
		// The list never owns its items.
		for (BListItem* item : fItems)
			delete item;
		WindowTestFixture::TearDown();
	}

	// Fills the list and attaches it before Show() starts the window's thread, so nothing is
	// locked here. Row n shows fItems[n] until a test removes rows.
	void Start(list_view_type type = B_SINGLE_SELECTION_LIST, int32 count = 20,
	           bool scrolled = false)
	{
		fWindow = new RecordingWindow;
		fList = new BListView(BRect(10, 10, 209, 189), "list", type);
		fList->SetSelectionMessage(new BMessage(kSelected));
		fList->SetInvocationMessage(new BMessage(kInvoked));
		for (int32 i = 0; i < count; i++) {
			fItems.push_back(new BStringItem(("Item " + std::to_string(i)).c_str()));
			fList->AddItem(fItems.back());
		}
		if (scrolled) {
			// Only a vertical bar is asked for. The scroll view becomes the parent of the list, so
			// it alone is added to the window.
			fScrollView =
			    new BScrollView("scroller", fList, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, false, true);
			fWindow->AddChild(fScrollView);
		} else {
			fWindow->AddChild(fList);
		}
		fWindow->Show();
		ASSERT_TRUE(WaitForIdle());
	}

	// The middle of a row, in window coordinates.
	BPoint RowPoint(int32 index)
	{
		BAutolock lock(fWindow);
		BRect frame = fList->ItemFrame(index);
		BPoint point((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
		// Going through the screen gives window coordinates whether or not a scroll view lies
		// between the list and the window.
		point = fWindow->ConvertFromScreen(fList->ConvertToScreen(point));
		// Mouse positions are whole pixels: a middle at 99.5 becomes 99.
		return BPoint(floorf(point.x), floorf(point.y));
	}

	// Waits until the input sent so far has been handled, then takes the resulting messages. Call
	// it without the window lock, since the window's thread needs that lock to do its work.
	std::vector<BMessage> Settle()
	{
		EXPECT_TRUE(WaitForIdle());
		return fWindow->Take();
	}

	RecordingWindow* fWindow = NULL;
	BListView* fList = NULL;
	BScrollView* fScrollView = NULL;
	std::vector<BListItem*> fItems;
};

} // namespace

TEST_F(ListViewTest, ClickSelectsTheRowAndReportsIt)
{
	// Five rows leave empty space at the bottom of the list, which the last click of this test
	// needs.
	Start(B_SINGLE_SELECTION_LIST, 5);
	Click(fWindow, RowPoint(2));
	std::vector<BMessage> messages = Settle();
	ASSERT_EQ(messages.size(), 1u);
	EXPECT_EQ(messages[0].what, uint32(kSelected));
	EXPECT_EQ(Indexes(messages[0]), std::vector<int32>{2});
	EXPECT_EQ(SourceOf(messages[0]), fList);
	EXPECT_TRUE(messages[0].HasInt64("when"));
	{
		BAutolock lock(fWindow);
		EXPECT_EQ(fList->CurrentSelection(), 2);
		EXPECT_TRUE(fList->IsFocus());
	}

	Click(fWindow, RowPoint(4));
	messages = Settle();
	ASSERT_EQ(messages.size(), 1u);
	EXPECT_EQ(Indexes(messages[0]), std::vector<int32>{4});

	// Clicking the selected row again changes nothing, so nothing is sent.
	Click(fWindow, RowPoint(4));
	EXPECT_TRUE(Settle().empty());

	// Below the last row: nothing is selected any more.
	Click(fWindow, BPoint(100, 180));
	messages = Settle();
	ASSERT_EQ(messages.size(), 1u);
	// An emptied selection is still reported, with the single index -1.
	EXPECT_EQ(Indexes(messages[0]), std::vector<int32>{-1});
	BAutolock lock(fWindow);
	EXPECT_EQ(fList->CurrentSelection(), -1);
	// The item carries its own selected flag, which has to change together with the list's idea of
	// the selection.
	EXPECT_FALSE(fList->ItemAt(4)->IsSelected());
}

TEST_F(ListViewTest, DoubleClickAndEnterInvokeWithTheIndex)
{
	Start();
	struct Case
	{
		const char* name;
		bool enter;
		int32 row;
	} cases[] = {
	    {"double click", false, 3},
	    {"enter", true, 1},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// This click selects the row and gives the list the focus, so that Enter reaches it. In
		// the other case it is followed by a click with a count of 2.
		Click(fWindow, RowPoint(c.row));
		if (c.enter)
			TypeKey(fWindow, B_ENTER);
		else
			Click(fWindow, RowPoint(c.row), 2);
		std::vector<BMessage> invoked;
		// The first click also causes a selection message, so only invocations are picked out.
		// There must be exactly one, whichever way it was triggered.
		for (const BMessage& message : Settle()) {
			if (message.what == kInvoked)
				invoked.push_back(message);
		}
		ASSERT_EQ(invoked.size(), 1u);
		EXPECT_EQ(Indexes(invoked[0]), std::vector<int32>{c.row});
		EXPECT_EQ(SourceOf(invoked[0]), fList);
	}
}

TEST_F(ListViewTest, ArrowKeysMoveTheSelection)
{
	Start();
	int32 rowsPerPage;
	{
		BAutolock lock(fWindow);
		fList->MakeFocus();
		// Bounds run from the first to the last pixel, hence the + 1. With rows 18 pixels high,
		// 180 / 18 gives 10 rows per page; a partly visible row is cut off by the conversion.
		rowsPerPage = int32((fList->Bounds().Height() + 1) / fList->ItemAt(0)->Height());
	}
	// These limits keep the page cases meaningful: a page is more than a single step, and a page
	// down from row 0 or a page up from row 19 lands short of the other end of the list.
	ASSERT_GT(rowsPerPage, 1);
	ASSERT_LT(rowsPerPage, 19);

	struct Case
	{
		const char* name;
		int32 start;
		std::vector<uint32> keys;
		int32 end;
		// Added to `end`, in pages.
		int32 pages;
	} cases[] = {
	    {"down", 0, {B_DOWN_ARROW}, 1, 0},
	    {"down twice, up once", 5, {B_DOWN_ARROW, B_DOWN_ARROW, B_UP_ARROW}, 6, 0},
	    {"up at the top stays", 0, {B_UP_ARROW}, 0, 0},
	    {"down at the bottom stays", 19, {B_DOWN_ARROW}, 19, 0},
	    {"nothing selected, down picks the first", -1, {B_DOWN_ARROW}, 0, 0},
	    {"home", 7, {B_HOME}, 0, 0},
	    {"end", 7, {B_END}, 19, 0},
	    {"page down", 0, {B_PAGE_DOWN}, 0, 1},
	    {"page up", 19, {B_PAGE_UP}, 19, -1},
	    {"page down at the end stays", 19, {B_PAGE_DOWN}, 19, 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		{
			BAutolock lock(fWindow);
			// Each case sets its own starting point, so the cases do not depend on one another.
			if (c.start >= 0)
				fList->Select(c.start);
			else
				fList->DeselectAll();
		}
		// Drops the message caused by setting the starting row, so that only the keys are judged
		// below.
		Settle();
		for (uint32 key : c.keys)
			TypeKey(fWindow, key);
		std::vector<BMessage> messages = Settle();
		// With 10 rows per page, page up from the last row gives 19 + -1 * 10 = 9.
		const int32 end = c.end + c.pages * rowsPerPage;

		BAutolock lock(fWindow);
		EXPECT_EQ(fList->CurrentSelection(), end);
		// Moving the selection must also scroll the new row fully into view.
		EXPECT_TRUE(fList->Bounds().Contains(fList->ItemFrame(end)));
		// A key that leaves the selection where it was must not send a message.
		if (end == c.start) {
			EXPECT_TRUE(messages.empty());
		} else {
			ASSERT_FALSE(messages.empty());
			// Several keys may send several messages; the last one has to describe the final row.
			EXPECT_EQ(Indexes(messages.back()), std::vector<int32>{end});
		}
	}
}

TEST_F(ListViewTest, ShiftAndCommandChangeAMultipleSelection)
{
	Start(B_MULTIPLE_SELECTION_LIST);
	struct Step
	{
		const char* name;
		int32 row;
		// A key instead of a click when row is -1.
		uint32 key;
		uint32 modifiers;
		std::vector<int32> selection;
	} steps[] = {
	    {"click", 1, 0, 0, {1}},
	    {"shift-click extends", 4, 0, B_SHIFT_KEY, {1, 2, 3, 4}},
	    {"command-click drops a row", 2, 0, B_COMMAND_KEY, {1, 3, 4}},
	    {"command-click adds a row", 7, 0, B_COMMAND_KEY, {1, 3, 4, 7}},
	    {"a plain click starts again", 0, 0, 0, {0}},
	    {"shift-down extends", -1, B_DOWN_ARROW, B_SHIFT_KEY, {0, 1}},
	    {"and again", -1, B_DOWN_ARROW, B_SHIFT_KEY, {0, 1, 2}},
	    {"down alone moves", -1, B_DOWN_ARROW, 0, {3}},
	};
	// The steps build on each other: each starts from the selection the one before it left, so
	// their order matters. Shift-click on row 4 fills in 2 and 3 because row 1 was clicked first.
	for (const Step& step : steps) {
		SCOPED_TRACE(step.name);
		if (step.row >= 0)
			Click(fWindow, RowPoint(step.row), 1, B_PRIMARY_MOUSE_BUTTON, step.modifiers);
		else
			TypeKey(fWindow, step.key, step.modifiers);
		std::vector<BMessage> messages = Settle();
		ASSERT_FALSE(messages.empty());
		// The message lists the whole selection in ascending order, not just the row that changed.
		EXPECT_EQ(Indexes(messages.back()), step.selection);
		BAutolock lock(fWindow);
		EXPECT_EQ(Selection(fList), step.selection);
	}
}

TEST_F(ListViewTest, OutOfRangeRequestsChangeNothing)
{
	Start();
	{
		BAutolock lock(fWindow);
		fList->Select(1);
	}
	// Takes the message for row 1 out of the way; after this point no message may appear.
	Settle();

	BAutolock lock(fWindow);
	fList->Select(99);
	fList->Select(-1);
	fList->Select(3, 99);
	fList->Deselect(99);
	// The cast selects the overload that takes a row index, as ScrollTo() also accepts a point.
	fList->ScrollTo(int32(99));
	EXPECT_EQ(fList->ItemAt(-1), nullptr);
	EXPECT_EQ(fList->ItemAt(20), nullptr);
	EXPECT_EQ(fList->RemoveItem(int32(99)), nullptr);
	// Rows 18 to 22 are asked for but the last row is 19, so the whole request is refused and rows
	// 18 and 19 stay. BList differs here: it cuts such a count short.
	EXPECT_FALSE(fList->RemoveItems(18, 5));
	EXPECT_FALSE(fList->AddItem(NULL));
	// A refused item still belongs to the caller, so the unique_ptr is what deletes it.
	auto stray = std::make_unique<BStringItem>("stray");
	EXPECT_FALSE(fList->AddItem(stray.get(), 99));
	EXPECT_FALSE(fList->ItemFrame(99).IsValid());
	EXPECT_FALSE(fList->IsItemSelected(99));
	// A point above the first row belongs to no row.
	EXPECT_EQ(fList->IndexOf(BPoint(5, -3)), -1);

	EXPECT_EQ(fList->CountItems(), 20);
	EXPECT_EQ(Selection(fList), std::vector<int32>{1});
	EXPECT_EQ(fList->Bounds().top, 0);
	// The window's thread must be able to run for a stray message to arrive, so the lock is given
	// up during the wait. It is taken again afterwards because the BAutolock releases it at the
	// end of the scope.
	fWindow->Unlock();
	EXPECT_TRUE(Settle().empty());
	fWindow->Lock();
}

TEST_F(ListViewTest, RemovingItemsKeepsTheSelectionRight)
{
	Start();
	{
		BAutolock lock(fWindow);
		fList->Select(5);
	}
	Settle();
	{
		BAutolock lock(fWindow);
		// A row above goes: the same item stays selected, one row higher.
		EXPECT_EQ(fList->RemoveItem(int32(0)), fItems[0]);
		EXPECT_EQ(fList->CurrentSelection(), 4);
		EXPECT_EQ(fList->ItemAt(4), fItems[5]);
	}
	// Only the index moved, from 5 to 4, while the selected item is the same, so no message is
	// expected.
	EXPECT_TRUE(Settle().empty());

	{
		BAutolock lock(fWindow);
		// Removing the selected item itself empties the selection, clears the item's flag and is
		// reported. The item is not deleted, which is why its flag can still be read.
		EXPECT_TRUE(fList->RemoveItem(fItems[5]));
		EXPECT_EQ(fList->CurrentSelection(), -1);
		EXPECT_FALSE(fItems[5]->IsSelected());
		EXPECT_EQ(fList->CountItems(), 18);
		EXPECT_FALSE(fList->HasItem(fItems[5]));
	}
	std::vector<BMessage> messages = Settle();
	ASSERT_EQ(messages.size(), 1u);
	EXPECT_EQ(Indexes(messages[0]), std::vector<int32>{-1});

	// Owners may delete their items before emptying the list.
	{
		BAutolock lock(fWindow);
		fList->Select(2);
		for (BListItem* item : fItems)
			delete item;
		// Cleared so that TearDown() does not delete the items a second time.
		fItems.clear();
		// The list now holds only dangling pointers, so emptying it must not touch the items, not
		// even to clear the flag of the selected one.
		fList->MakeEmpty();
		EXPECT_TRUE(fList->IsEmpty());
		EXPECT_EQ(fList->CurrentSelection(), -1);
	}
	messages = Settle();
	// One message comes from Select(2) and the second from emptying the list.
	ASSERT_EQ(messages.size(), 2u);
	EXPECT_EQ(Indexes(messages[1]), std::vector<int32>{-1});
}

TEST_F(ListViewTest, ScrollingFollowsTheSelectionAndTheBar)
{
	Start(B_SINGLE_SELECTION_LIST, 100, true);
	// The lock is held for the whole test, so each check sees the direct effect of the call before
	// it, without help from the window's thread.
	BAutolock lock(fWindow);
	BScrollBar* bar = fScrollView->ScrollBar(B_VERTICAL);
	ASSERT_NE(bar, nullptr);
	const float rowHeight = fList->ItemAt(0)->Height();
	const float visible = fList->Bounds().Height() + 1;
	float min, max;
	bar->GetRange(&min, &max);
	// The bar's greatest value puts the last row at the bottom edge. With rows of 18 pixels and
	// 180 visible ones that is 1800 - 180 = 1620.
	EXPECT_EQ(max, 100 * rowHeight - visible);

	fList->Select(60);
	fList->ScrollToSelection();
	EXPECT_TRUE(fList->Bounds().Contains(fList->ItemFrame(60)));
	// Row 60 lies below the view, so the list scrolls just far enough to bring it to the bottom
	// edge.
	EXPECT_EQ(fList->ItemFrame(60).bottom, fList->Bounds().bottom);
	EXPECT_EQ(bar->Value(), fList->Bounds().top);

	fList->Select(0);
	fList->ScrollToSelection();
	EXPECT_EQ(fList->Bounds().top, 0);

	// As far as the rows reach, not beyond.
	fList->ScrollTo(int32(99));
	EXPECT_EQ(fList->Bounds().bottom, fList->ItemFrame(99).bottom);

	// Now the other direction: the bar moves the list. Three row heights down, row 3 is the first
	// visible one.
	bar->SetValue(3 * rowHeight);
	EXPECT_EQ(fList->Bounds().top, 3 * rowHeight);
	EXPECT_EQ(fList->IndexOf(fList->Bounds().LeftTop()), 3);

	fList->RemoveItems(20, 80);
	bar->GetRange(&min, &max);
	// Removing rows shrinks the range at once: at 18 pixels per row, 360 - 180 = 180.
	EXPECT_EQ(max, 20 * rowHeight - visible);
	fList->ScrollTo(int32(19));
	EXPECT_EQ(fList->Bounds().top, max);
}

// Runs without a window, so measuring and layout must work on a detached list too.
TEST(ListViewGeometry, PreferredSizeAndRowsFollowTheItemsAndFont)
{
	BListView list(BRect(0, 0, -1, -1), "list");
	float width, height;
	list.GetPreferredSize(&width, &height);
	// With no items to measure, the preferred size is the current frame, even though this one is
	// empty.
	EXPECT_EQ(width, list.Frame().Width());
	EXPECT_EQ(height, list.Frame().Height());

	const char* texts[] = {"short", "a much longer item", "mid length"};
	std::vector<std::unique_ptr<BStringItem>> items;
	for (const char* text : texts) {
		items.push_back(std::make_unique<BStringItem>(text));
		list.AddItem(items.back().get());
	}
	BFont font;
	list.GetFont(&font);
	font_height fh;
	font.GetHeight(&fh);
	for (auto& item : items) {
		EXPECT_EQ(item->Width(), font.StringWidth(item->Text()));
		EXPECT_GE(item->Height(), ceilf(fh.ascent + fh.descent + fh.leading));
	}

	list.GetPreferredSize(&width, &height);
	const float widest = font.StringWidth("a much longer item");
	EXPECT_GE(width, widest);
	// The list may add a margin around the text, but at most 16 pixels in total.
	EXPECT_LE(width, widest + 16);
	list.ResizeToPreferred();
	EXPECT_EQ(list.ItemFrame(2).bottom, list.Bounds().bottom);
	// Rows follow each other without a gap, so row 1 starts at the height of row 0.
	EXPECT_EQ(list.ItemFrame(1).top, items[0]->Height());

	// Removing the widest item narrows the list.
	list.RemoveItem(1);
	float narrower;
	list.GetPreferredSize(&narrower, NULL);
	// The margin cancels out in the difference, leaving the text widths, each rounded up. Widths
	// of 110.3 and 60.6 would give 111 - 61 = 50.
	EXPECT_EQ(width - narrower, ceilf(widest) - ceilf(font.StringWidth("mid length")));

	// A new font reaches the items.
	BFont big(font);
	big.SetSize(24);
	list.SetFont(&big);
	// Items already in the list are measured again when its font changes; they need not be added
	// anew.
	EXPECT_EQ(items[0]->Width(), big.StringWidth("short"));
	EXPECT_GT(items[0]->Height(), ceilf(fh.ascent + fh.descent + fh.leading) + 6);
	EXPECT_EQ(list.ItemFrame(1).top, items[0]->Height());
}

TEST_F(ListViewTest, DrawsTheSelectedRowHighlighted)
{
	Start(B_SINGLE_SELECTION_LIST, 5);
	BRect selectedRow, plainRow;
	{
		BAutolock lock(fWindow);
		fList->Select(1);
		selectedRow = fWindow->ConvertFromScreen(fList->ConvertToScreen(fList->ItemFrame(1)));
		plainRow = fWindow->ConvertFromScreen(fList->ConvertToScreen(fList->ItemFrame(2)));
	}
	Image image = Capture(fWindow);
	ASSERT_TRUE(image.IsValid());
	const int32 y = int32((selectedRow.top + selectedRow.bottom) / 2);
	// Three pixels from the right edge the short text is long over, so the plain background of the
	// row is sampled.
	const int32 x = int32(selectedRow.right) - 3;
	EXPECT_EQ(image.Pixel(x, y), ui_color(B_LIST_SELECTED_BACKGROUND_COLOR));
	// The same spot one row further down: adding the distance between the two tops moves y from
	// row 1 into row 2.
	EXPECT_EQ(image.Pixel(x, y + int32(plainRow.top - selectedRow.top)),
	          ui_color(B_LIST_BACKGROUND_COLOR));

	// The text of a row sits at its left, as wide as the font measures it.
	BRect text = image.Extent(ui_color(B_LIST_BACKGROUND_COLOR), plainRow);
	ASSERT_TRUE(text.IsValid());
	BFont font;
	{
		BAutolock lock(fWindow);
		fList->GetFont(&font);
	}
	// Width() is one less than the number of pixels covered: ink from 4 to 43 has a width of 39
	// but covers 40. Two pixels of tolerance allow for the shape of the outer letters.
	EXPECT_NEAR(text.Width() + 1, font.StringWidth("Item 2"), 2);
	EXPECT_LT(text.left - plainRow.left, 10);
	// Strict comparisons: the text may not touch the first or last pixel line of its row.
	EXPECT_TRUE(text.top > plainRow.top && text.bottom < plainRow.bottom);
}

TEST(ListViewArchive, KeepsTypeMessagesItemsAndSelection)
{
	BListView list(BRect(0, 0, 99, 99), "archived", B_MULTIPLE_SELECTION_LIST);
	list.SetSelectionMessage(new BMessage(kSelected));
	list.SetInvocationMessage(new BMessage(kInvoked));
	BStringItem first("first"), second("second");
	list.AddItem(&first);
	list.AddItem(&second);
	list.Select(1);

	BMessage archive;
	// The true asks for a deep archive, which is what brings the items along.
	ASSERT_EQ(list.Archive(&archive, true), B_OK);
	// The unique_ptr owns the restored list; `copy` is just a typed view of it and must not be
	// deleted.
	std::unique_ptr<BArchivable> object(instantiate_object(&archive));
	BListView* copy = dynamic_cast<BListView*>(object.get());
	ASSERT_NE(copy, nullptr);
	EXPECT_STREQ(copy->Name(), "archived");
	EXPECT_EQ(copy->ListType(), B_MULTIPLE_SELECTION_LIST);
	EXPECT_EQ(copy->SelectionCommand(), uint32(kSelected));
	EXPECT_EQ(copy->InvocationCommand(), uint32(kInvoked));
	ASSERT_EQ(copy->CountItems(), 2);
	BStringItem* item = dynamic_cast<BStringItem*>(copy->ItemAt(1));
	ASSERT_NE(item, nullptr);
	EXPECT_STREQ(item->Text(), "second");
	EXPECT_EQ(Selection(copy), std::vector<int32>{1});
	// The restored items were created along with the copy and the list does not delete them, so it
	// is done here. Going backwards keeps the remaining indexes valid. The originals live on the
	// stack and are left alone.
	for (int32 i = copy->CountItems() - 1; i >= 0; i--)
		delete copy->RemoveItem(i);
}
