// The arithmetic of a box's pass on plain records, without views: where the
// children go along and across the axis, and how extra or missing space is
// shared by proportion. Then whole trees of boxes, in and out of a window:
// after every pass each box's children stand where that arithmetic puts
// them for the box as it is.

#include <gtest/gtest.h>

#include <Button.h>
#include <Window.h>

#include "LumoBox.h"
#include "LumoBoxLayout.h"
#include "LumoValueAndProportion.h"
#include "WindowTestFixture.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Pins down LumoLayOutLine() with fixed records and hand-written frames, then uses that same
// function as the measure for real boxes. The tree test builds a flat or a deep tree, changes its
// size or its children step by step, and after every step ExpectLinesHold() walks down the tree,
// works out the frames from the current sizes and proportions and compares them with the real
// ones. A tree belongs either to a window, which stays locked while the test touches it, or to the
// test itself.
struct LayoutCase
{
	const char* name;
	// In order: vertical or not, spacing, height of the band at the top, the box's width and
	// height, then its preferred width and height. Side margins appear where the band is not 0:
	// with spacing 10, a width of 119 leaves 10 to 109.
	LumoLayoutLine line;
	std::vector<LumoLayoutItem> items;
	std::vector<BRect> expected;
};

TEST(LumoBoxLayoutTest, PlacesAndStretchesChildrenOnPlainRecords)
{
	// Widths are one less than the pixels covered, so a child starts at the previous edge plus 1
	// plus the spacing. First case: the extra 199 - 49 = 150 splits into 50 and 100; one child
	// ends at 19 + 50 = 69, the next runs from 80 to 80 + 119 = 199. Second case: the extra comes
	// from the record's preferred width, 199 - 99 = 100, so the last child ends at 40 + 139 = 179.
	// Third case: 39 - 49 = -10 takes the proportional child from 19 to 9.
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
		// Must stop the case on a mismatch, as the loop reads expected by the indexes of frames.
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

// A leaf with a proportion of its own, as applications make them.
class StretchButton : public BButton, public LumoValueAndProportion
{
public:
	explicit StretchButton(int32 proportion)
	    : BButton(BRect(0, 0, -1, -1), "button", "Button", NULL), fProportion(proportion)
	{
	}

	// The value calls do nothing and report success; the tests here need the button for its
	// proportion alone.
	status_t ArchiveValue(BMessage*) override { return B_OK; }
	status_t UnarchiveValue(const BMessage*) override { return B_OK; }
	status_t ResetValue() override { return B_OK; }
	int32 Proportion() override { return fProportion; }

private:
	int32 fProportion;
};

// Every third child stretches.
int32 ShapeProportion(int64 index)
{
	return index % 3 == 2 ? 1 : 0;
}

// A vertical root of rows, each a horizontal box of 10 leaves.
LumoBox* BuildFlat(int32 rows)
{
	LumoBox* root = new LumoBox();
	// Runs on across the rows, so the stretching leaves shift: positions 2, 5, 8 in the first row,
	// 1, 4, 7 in the second and 0, 3, 6, 9 in the third.
	int64 count = 0;
	for (int32 row = 0; row < rows; row++) {
		root->OpenHorizontalBox(NULL, ShapeProportion(row), NULL);
		for (int32 i = 0; i < 10; i++)
			root->AddView(new StretchButton(ShapeProportion(count++)), NULL, NULL);
		root->CloseBox();
	}
	return root;
}

// Levels of 10 children, vertical and horizontal by turns.
void FillDeep(LumoBox* root, int64 leaves, bool vertical)
{
	for (int32 i = 0; i < 10; i++) {
		// At the last level all ten children are leaves. Every call adds through the same root,
		// which passes the child to the box opened last, so each opened box has to be closed
		// before the next sibling.
		if (leaves <= 10) {
			root->AddView(new StretchButton(ShapeProportion(i)), NULL, NULL);
			continue;
		}
		if (vertical)
			root->OpenHorizontalBox(NULL, ShapeProportion(i), NULL);
		else
			root->OpenVerticalBox(NULL, ShapeProportion(i), NULL);
		FillDeep(root, leaves / 10, !vertical);
		root->CloseBox();
	}
}

LumoBox* BuildDeep(int64 leaves)
{
	LumoBox* root = new LumoBox();
	FillDeep(root, leaves, true);
	return root;
}

int32 ProportionOf(BView* view)
{
	if (LumoValueAndProportion* valued = dynamic_cast<LumoValueAndProportion*>(view))
		return valued->Proportion();
	if (LumoBox* box = dynamic_cast<LumoBox*>(view))
		return box->Proportion();
	return 0;
}

std::string Describe(BRect r)
{
	char text[96];
	// Nine significant digits tell any two different floats apart, which a failure message needs
	// because the frames are compared exactly.
	snprintf(text, sizeof(text), "(%.9g, %.9g, %.9g, %.9g)", r.left, r.top, r.right, r.bottom);
	return text;
}

// Each child of box and of every box below it where LumoLayOutLine() puts
// it, as MoveTo() and ResizeTo() leave it; the number of boxes checked.
int32 ExpectLinesHold(LumoBox* box, const std::string& path)
{
	BRect frame = box->Frame();
	// Only the size of the frame counts, since children are placed in the box's own coordinates.
	// The two zeros are filled in by GetPreferredSize() below.
	LumoLayoutLine line = {
	    box->IsVertical(), 10, box->labelHeight(), frame.Width(), frame.Height(), 0, 0};
	box->GetPreferredSize(&line.preferredWidth, &line.preferredHeight);
	std::vector<BView*> children;
	std::vector<LumoLayoutItem> items;
	for (BView* child = box->ChildAt(0); child != NULL; child = child->NextSibling()) {
		if (child == box->LabelView())
			continue;
		LumoLayoutItem item = {0, 0, ProportionOf(child)};
		child->GetPreferredSize(&item.width, &item.height);
		children.push_back(child);
		items.push_back(item);
	}
	std::vector<BRect> expected(items.size());
	LumoLayOutLine(line, items.data(), int32(items.size()), expected.data());

	int32 boxes = 1;
	for (size_t i = 0; i < children.size(); i++) {
		const BRect& e = expected[i];
		// With fractional shares, left plus width can differ from right in the last bit, so the
		// edges are rebuilt the way moving and resizing produce them before the exact comparison.
		BRect wanted(e.left, e.top, e.left + e.Width(), e.top + e.Height());
		BRect got = children[i]->Frame();
		std::string where = path + "/" + std::to_string(i);
		EXPECT_TRUE(got == wanted)
		    << where << ": " << Describe(got) << " instead of " << Describe(wanted);
		if (LumoBox* inner = dynamic_cast<LumoBox*>(children[i]))
			boxes += ExpectLinesHold(inner, where);
	}
	return boxes;
}

// The first box along the first children: the top left of the tree.
LumoBox* FirstInnermostBox(LumoBox* root)
{
	LumoBox* box = root;
	// A missing child and a leaf both make the cast NULL and end the descent.
	while (LumoBox* child = dynamic_cast<LumoBox*>(box->ChildAt(0)))
		box = child;
	return box;
}

class LumoBoxTreeTest : public WindowTestFixture
{
};

TEST_F(LumoBoxTreeTest, EveryBoxMatchesTheLineArithmeticAfterEachPass)
{
	struct Shape
	{
		const char* name;
		std::function<LumoBox*()> build;
		int32 boxes;
	};
	// The counts include the root: 1 + 10 rows, and 1 + 10 + 100 boxes above 1,000 leaves.
	const Shape shapes[] = {
	    {"flat, 100 leaves", [] { return BuildFlat(10); }, 11},
	    {"deep, 1,000 leaves", [] { return BuildDeep(1000); }, 111},
	};
	for (const Shape& shape : shapes) {
		for (bool shown : {false, true}) {
			SCOPED_TRACE(std::string(shape.name) + (shown ? ", shown" : ", in no window"));
			LumoBox* root = shape.build();
			BWindow* window = NULL;
			std::unique_ptr<LumoBox> owned;
			if (shown) {
				window = new BWindow(BRect(0, 0, 799, 599), "tree", B_TITLED_WINDOW, 0);
				window->AddChild(root);
				window->Show();
				// The window's own thread is running after Show(), so the lock is held until
				// Quit(), which needs it too.
				window->Lock();
			} else {
				owned.reset(root);
			}

			float width;
			float height;
			root->GetPreferredSize(&width, &height);
			struct Step
			{
				const char* what;
				std::function<void()> apply;
			};
			// Belongs to the tree between the fourth and the last step. RemoveView() hands it
			// back, so the test deletes it before the tree goes.
			StretchButton* added = new StretchButton(1);
			LumoBox* target = FirstInnermostBox(root);
			const Step steps[] = {
			    {"first layout", [&] { root->ResizeTo(width + 100, height + 50); }},
			    {"7 pixels wider", [&] { root->ResizeTo(width + 107, height + 50); }},
			    {"7 pixels narrower", [&] { root->ResizeTo(width + 100, height + 50); }},
			    {"a button added deep inside",
			     [&] {
				     target->AddView(added, target->ChildAt(0), NULL);
				     // Without a window the test has to announce the change itself before the
				     // frames are checked.
				     if (!shown)
					     target->ChildrenChanged();
			     }},
			    {"taller", [&] { root->ResizeTo(width + 100, height + 90); }},
			    {"the button taken out again",
			     [&] {
				     target->RemoveView(added);
				     if (!shown)
					     target->ChildrenChanged();
			     }},
			};
			for (const Step& step : steps) {
				SCOPED_TRACE(step.what);
				step.apply();
				// The count proves that the walk reached every box; the added button is a leaf and
				// leaves it unchanged.
				EXPECT_EQ(ExpectLinesHold(root, ""), shape.boxes);
			}
			delete added;

			if (window != NULL)
				window->Quit();
		}
	}
}

} // namespace
