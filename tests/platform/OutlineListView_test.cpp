// BOutlineListView: building a hierarchy, expanding and collapsing it by
// program, mouse and keys, and what the shown rows and the full list say.

#include <Autolock.h>
#include <List.h>
#include <Message.h>
#include <OutlineListView.h>
#include <StringItem.h>
#include <Window.h>

#include "WindowTestFixture.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace platform::testing;

namespace {

// Gives "?" for an item that is NULL, is not a BStringItem or has no text, so a wrong row appears
// in the compared string and does not crash the test.
const char* TextOf(const BListItem* item)
{
	const BStringItem* stringItem = dynamic_cast<const BStringItem*>(item);
	return stringItem != NULL && stringItem->Text() != NULL ? stringItem->Text() : "?";
}

// The texts of the shown rows, space separated.
std::string Shown(const BOutlineListView* list)
{
	std::string texts;
	for (int32 i = 0; i < list->CountItems(); i++)
		texts += std::string(i > 0 ? " " : "") + TextOf(list->ItemAt(i));
	return texts;
}

// Works like Shown() but walks the full list, which also holds the items hidden under collapsed
// ones.
std::string Full(const BOutlineListView* list)
{
	std::string texts;
	for (int32 i = 0; i < list->FullListCountItems(); i++)
		texts += std::string(i > 0 ? " " : "") + TextOf(list->FullListItemAt(i));
	return texts;
}

// Gives tests the triangle's place, as a subclass could.
class LatchOutline : public BOutlineListView
{
public:
	LatchOutline() : BOutlineListView(BRect(0, 0, 199, 299), "outline") {}

	// `row` counts shown rows and must exist, because the item found there is dereferenced for its
	// level.
	BRect Latch(int32 row) { return LatchRect(ItemFrame(row), ItemAt(row)->OutlineLevel()); }
};

// The outline
//   A
//     A1
//     A2
//       A2a
//   B
//     B1
//   C
// built with AddUnder; the items are kept for deleting.
class Outline
{
public:
	// AddUnder() puts a new item after the subitems already there, so adding in this order gives
	// the order drawn above. A2a can only follow once A2 is in the list.
	Outline() : list(new LatchOutline)
	{
		A = Top("A");
		A1 = Under("A1", A);
		A2 = Under("A2", A);
		A2a = Under("A2a", A2);
		B = Top("B");
		B1 = Under("B1", B);
		C = Top("C");
	}

	// The list goes first so that it does not hold pointers to deleted items. It does not own
	// them, hence the loop. `list` may be NULL, as it is after a window has deleted it; deleting
	// NULL does nothing.
	~Outline()
	{
		delete list;
		for (BListItem* item : items)
			delete item;
	}

	BStringItem* Top(const char* text)
	{
		BStringItem* item = new BStringItem(text);
		items.push_back(item);
		list->AddItem(item);
		return item;
	}

	BStringItem* Under(const char* text, BListItem* superitem)
	{
		BStringItem* item = new BStringItem(text);
		items.push_back(item);
		list->AddUnder(item, superitem);
		return item;
	}

	LatchOutline* list;
	std::vector<BListItem*> items;
	BStringItem *A, *A1, *A2, *A2a, *B, *B1, *C;
};

} // namespace

TEST(OutlineListView, AddUnderBuildsTheHierarchy)
{
	Outline outline;
	BOutlineListView* list = outline.list;
	EXPECT_EQ(Full(list), "A A1 A2 A2a B B1 C");
	EXPECT_EQ(Shown(list), "A A1 A2 A2a B B1 C");
	EXPECT_EQ(outline.A2a->OutlineLevel(), 2u);
	EXPECT_EQ(list->Superitem(outline.A2a), outline.A2);
	EXPECT_EQ(list->Superitem(outline.B1), outline.B);
	EXPECT_EQ(list->Superitem(outline.C), nullptr);
	EXPECT_TRUE(outline.A->HasSubitems());
	EXPECT_TRUE(outline.A2->HasSubitems());
	EXPECT_FALSE(outline.A1->HasSubitems());
	EXPECT_FALSE(outline.C->HasSubitems());

	// `second` is the item at index 1 of the same walk that `count` measures. Below A lie A1, A2
	// and A2a: one level gives 2 items, the whole depth 3, and index 1 is A2 both ways. A NULL
	// superitem stands for the top of the outline.
	struct Case
	{
		const char* name;
		BListItem* under;
		bool oneLevelOnly;
		int32 count;
		BListItem* second;
	} cases[] = {
	    {"direct subitems", outline.A, true, 2, outline.A2},
	    {"all below", outline.A, false, 3, outline.A2},
	    {"the top level", NULL, true, 3, outline.B},
	    {"everything", NULL, false, 7, outline.A1},
	    {"a leaf", outline.C, false, 0, NULL},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(list->CountItemsUnder(c.under, c.oneLevelOnly), c.count);
		EXPECT_EQ(list->ItemUnderAt(c.under, c.oneLevelOnly, 1), c.second);
	}
	// The walk ends at the first item for which the function returns non-NULL. A1 has no subitems
	// and gives NULL, so A2 is the result.
	EXPECT_EQ(
	    list->EachItemUnder(
	        outline.A, false,
	        [](BListItem* item, void*) -> BListItem* { return item->HasSubitems() ? item : NULL; },
	        NULL),
	    outline.A2);
}

TEST(OutlineListView, CollapsingHidesSubitemsFromTheShownRows)
{
	Outline outline;
	BOutlineListView* list = outline.list;
	// The steps build on each other and cannot be reordered. Collapsing A2 while A is closed
	// changes no shown row, but it is remembered: opening A again shows A1 and A2 without A2a.
	struct Step
	{
		const char* name;
		BListItem* item;
		bool expand;
		const char* shown;
	} steps[] = {
	    {"collapse A", outline.A, false, "A B B1 C"},
	    {"collapse A2 while hidden", outline.A2, false, "A B B1 C"},
	    {"expand A keeps A2 collapsed", outline.A, true, "A A1 A2 B B1 C"},
	    {"collapse B", outline.B, false, "A A1 A2 B C"},
	    {"expand A2", outline.A2, true, "A A1 A2 A2a B C"},
	};
	for (const Step& step : steps) {
		SCOPED_TRACE(step.name);
		if (step.expand)
			list->Expand(step.item);
		else
			list->Collapse(step.item);
		EXPECT_EQ(Shown(list), step.shown);
		EXPECT_EQ(list->FullListCountItems(), 7);
		// IsExpanded() is given an index in the full list, which stays valid while the item itself
		// is hidden.
		EXPECT_EQ(list->IsExpanded(list->FullListIndexOf(step.item)), step.expand);
	}
	EXPECT_FALSE(outline.B1->IsItemVisible());
	EXPECT_TRUE(outline.A2a->IsItemVisible());
	// The count is the first index past the shown rows, and asking for it gives NULL although the
	// full list is longer.
	EXPECT_EQ(list->ItemAt(list->CountItems()), nullptr);

	// A subitem added under a collapsed item stays hidden until it opens.
	BStringItem late("B2");
	list->AddUnder(&late, outline.B);
	EXPECT_EQ(Full(list), "A A1 A2 A2a B B1 B2 C");
	EXPECT_EQ(Shown(list), "A A1 A2 A2a B C");
	list->Expand(outline.B);
	EXPECT_EQ(Shown(list), "A A1 A2 A2a B B1 B2 C");
	// `late` is a local that is destroyed before `outline`, so it must leave the list first.
	list->RemoveItem(&late);
}

TEST(OutlineListView, SelectionFollowsTheShownRows)
{
	Outline outline;
	BOutlineListView* list = outline.list;
	list->Collapse(outline.A);
	// With A collapsed the rows are A, B, B1, C, so row 2 is B1. In the full list A, A1, A2, A2a,
	// B, B1, C the same item has index 5.
	list->Select(2);
	EXPECT_EQ(list->ItemAt(list->CurrentSelection()), outline.B1);
	EXPECT_EQ(list->FullListCurrentSelection(), 5);

	// Collapsing over the selected row deselects it.
	list->Collapse(outline.B);
	EXPECT_EQ(list->CurrentSelection(), -1);
	EXPECT_FALSE(outline.B1->IsSelected());
}

TEST(OutlineListView, RemovingAnItemTakesItsSubitems)
{
	Outline outline;
	BOutlineListView* list = outline.list;
	// The int32 type picks the removal by index, which returns the item. A2a leaves the list along
	// with A2, but both objects still belong to `outline`, which deletes them.
	EXPECT_EQ(list->RemoveItem(int32(2)), outline.A2);
	EXPECT_EQ(Full(list), "A A1 B B1 C");
	EXPECT_FALSE(outline.A1->HasSubitems());
	EXPECT_TRUE(list->RemoveItem(outline.A));
	EXPECT_EQ(Full(list), "B B1 C");
	EXPECT_EQ(Shown(list), "B B1 C");
	// Three items are left, so index 3 is past the end. Removing five from index 1 would run past
	// it too and is refused.
	EXPECT_EQ(list->RemoveItem(int32(3)), nullptr);
	EXPECT_FALSE(list->RemoveItems(1, 5));
	EXPECT_EQ(list->FullListItemAt(-1), nullptr);
	EXPECT_EQ(list->FullListItemAt(3), nullptr);
}

namespace {

class OutlineWindowTest : public WindowTestFixture
{
protected:
	void SetUp() override
	{
		WindowTestFixture::SetUp();
		fWindow = new BWindow(BRect(100, 100, 399, 399), "outline", B_TITLED_WINDOW, 0);
		// From here on the window owns the list, while fOutline still owns the items.
		fWindow->AddChild(fOutline.list);
		fWindow->Show();
		ASSERT_TRUE(WaitForIdle());
	}

	void TearDown() override
	{
		// The window deletes the list; the items stay the test's.
		CloseWindow(fWindow);
		WaitForIdle();
		// Without this, the destructor of fOutline would delete the list a second time.
		fOutline.list = NULL;
		WindowTestFixture::TearDown();
	}

	// The list is at the window's origin: its coordinates are the window's.
	BRect LatchOf(int32 row)
	{
		// The layout is read on the test's thread while the window's thread may change it, so the
		// window is locked. The lock ends with this method, before a click is sent.
		BAutolock lock(fWindow);
		return fOutline.list->Latch(row);
	}

	BRect RowOf(int32 row)
	{
		BAutolock lock(fWindow);
		return fOutline.list->ItemFrame(row);
	}

	BWindow* fWindow = NULL;
	Outline fOutline;
};

// Rounds down to whole pixels: a rectangle from 0 to 15 has its middle at 7.5 and gives 7.
BPoint Middle(BRect rect)
{
	return BPoint(floorf((rect.left + rect.right) / 2), floorf((rect.top + rect.bottom) / 2));
}

} // namespace

TEST_F(OutlineWindowTest, ClickingTheTriangleTogglesAndArrowsToo)
{
	BOutlineListView* list = fOutline.list;
	// A triangle shows beside an item with subitems, none beside a leaf.
	const rgb_color background = ui_color(B_LIST_BACKGROUND_COLOR);
	// This image is taken once with all rows open, and the checks up to the first click read from
	// it.
	Image image = Capture(fWindow);
	EXPECT_TRUE(image.Extent(background, LatchOf(0)).IsValid());
	EXPECT_FALSE(image.Extent(background, LatchOf(1)).IsValid());
	// A subitem's text is indented below its superitem's.
	auto textLeft = [&](int32 row) {
		BRect area = RowOf(row);
		// Starting to the right of row 0's triangle keeps the triangles of the top-level rows out
		// of the measurement, so that only their text counts.
		area.left = LatchOf(0).right + 1;
		return image.Extent(background, area).left;
	};
	EXPECT_GT(textLeft(1), textLeft(0) + 5);
	// Row 4 is B, on the same level as A. The tolerance of 2 pixels allows for letters that start
	// at slightly different places in their cells.
	EXPECT_NEAR(textLeft(4), textLeft(0), 2);

	Click(fWindow, Middle(LatchOf(0)));
	ASSERT_TRUE(WaitForIdle());
	{
		BAutolock lock(fWindow);
		EXPECT_EQ(Shown(list), "A B B1 C");
		// A click on the triangle only toggles the item; it must not select the row.
		EXPECT_EQ(list->CurrentSelection(), -1);
	}
	// B's triangle, now in the second row.
	Click(fWindow, Middle(LatchOf(1)));
	// Closing B does not move row 0, so A's triangle can be clicked without waiting in between.
	// The other order would not work this way, as opening A moves B from row 1 to row 4.
	Click(fWindow, Middle(LatchOf(0)));
	ASSERT_TRUE(WaitForIdle());
	{
		BAutolock lock(fWindow);
		EXPECT_EQ(Shown(list), "A A1 A2 A2a B C");
	}

	// The text of a row selects it; left and right close and open it.
	Click(fWindow, BPoint(100, Middle(RowOf(2)).y));
	// Row 2 is A2, which the click at x = 100, well right of its triangle, has selected. The arrow
	// key acts on that selection, which must survive the closing.
	TypeKey(fWindow, B_LEFT_ARROW);
	ASSERT_TRUE(WaitForIdle());
	{
		BAutolock lock(fWindow);
		EXPECT_EQ(list->ItemAt(list->CurrentSelection()), fOutline.A2);
		EXPECT_EQ(Shown(list), "A A1 A2 B C");
	}
	TypeKey(fWindow, B_RIGHT_ARROW);
	ASSERT_TRUE(WaitForIdle());
	BAutolock lock(fWindow);
	EXPECT_EQ(Shown(list), "A A1 A2 A2a B C");
}

TEST(OutlineListView, ArchiveKeepsTheHierarchyAndWhatIsCollapsed)
{
	Outline outline;
	outline.list->Collapse(outline.A2);
	BMessage archive;
	// The deep archive (true) includes the items; without them the copy would have no rows to
	// compare.
	ASSERT_EQ(outline.list->Archive(&archive, true), B_OK);
	std::unique_ptr<BArchivable> object(instantiate_object(&archive));
	BOutlineListView* copy = dynamic_cast<BOutlineListView*>(object.get());
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(Full(copy), "A A1 A2 A2a B B1 C");
	EXPECT_EQ(Shown(copy), "A A1 A2 B B1 C");
	EXPECT_EQ(copy->Superitem(copy->FullListItemAt(3)), copy->FullListItemAt(2));
	// The items made for the copy belong to the test. Their pointers are collected first, because
	// the list cannot name them once it is empty, and they are deleted only after MakeEmpty(), so
	// that the list does not refer to freed items when `object` deletes it.
	std::vector<BListItem*> items;
	for (int32 i = 0; i < copy->FullListCountItems(); i++)
		items.push_back(copy->FullListItemAt(i));
	copy->MakeEmpty();
	for (BListItem* item : items)
		delete item;
}

// A damaged archive that also lists shown rows (as a plain list view's
// does): the rows follow from the full list alone, and no item is left
// that nobody owns (LeakSanitizer checks).
TEST(OutlineListView, ArchiveWithShownRowsAsWellTakesTheFullList)
{
	Outline outline;
	BMessage archive;
	ASSERT_EQ(outline.list->Archive(&archive, true), B_OK);
	BMessage stray;
	ASSERT_EQ(BStringItem("Stray").Archive(&stray, true), B_OK);
	// The stray rows go in beside the proper full list. If they were taken as rows, "Stray" would
	// turn up in the strings compared below.
	archive.AddMessage("_l_items", &stray);
	archive.AddMessage("_l_items", &stray);
	std::unique_ptr<BArchivable> object(instantiate_object(&archive));
	BOutlineListView* copy = dynamic_cast<BOutlineListView*>(object.get());
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(Full(copy), "A A1 A2 A2a B B1 C");
	EXPECT_EQ(Shown(copy), "A A1 A2 A2a B B1 C");
	std::vector<BListItem*> items;
	// Covers the items of the full list only. A stray item that was created and then dropped would
	// not be reached here and would count as a leak.
	for (int32 i = 0; i < copy->FullListCountItems(); i++)
		items.push_back(copy->FullListItemAt(i));
	copy->MakeEmpty();
	for (BListItem* item : items)
		delete item;
}
