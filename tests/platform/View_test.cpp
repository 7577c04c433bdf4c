// BView: the tree, geometry, resizing modes, hook order, archiving and
// coordinate conversion.

#include <Archivable.h>
#include <Autolock.h>
#include <Font.h>
#include <Message.h>
#include <View.h>
#include <Window.h>

#include "WindowTestFixture.h"

#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using platform::testing::DumpViewTree;

namespace {

// Checks views against literal expectations, first in trees that have no window and later inside a
// window that is made but not shown. Rectangles are compared as text from Describe(), so a failed
// check prints the edges themselves. HookView writes its hooks into an EventLog the test keeps on
// its stack; Take() is expected to return only what was logged since the previous Take(), so each
// step is followed by its own check. The resizing modes run from a table, one test per row, while
// archives are checked both field by field and by comparing whole trees.
std::string Describe(BRect r)
{
	// %g writes up to six significant digits, about twelve characters with sign and exponent, so
	// four numbers and the punctuation fit in 96. Whole numbers print without decimals: 29 becomes
	// "29".
	char buffer[96];
	snprintf(buffer, sizeof(buffer), "(%g, %g, %g, %g)", r.left, r.top, r.right, r.bottom);
	return buffer;
}

// Logs its hooks as "<name> <hook>".
class HookView : public BView
{
public:
	// B_FRAME_EVENTS is on by default because the moved and resized hooks stay silent without it;
	// a test passes other flags to check exactly that.
	HookView(const char* name, EventLog* log, BRect frame = BRect(0, 0, 9, 9),
	         uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_FRAME_EVENTS)
	    : BView(frame, name, resizingMode, flags), fLog(log)
	{
	}

	void AttachedToWindow() override { _Log("attached"); }
	void AllAttached() override { _Log("all attached"); }
	void DetachedFromWindow() override
	{
		// Records whether Window() still answers while the hook runs, which ties the expected text
		// to the moment the window link is cleared.
		_Log(Window() != NULL ? "detached (in window)" : "detached (no window)");
	}
	void AllDetached() override { _Log("all detached"); }
	void FrameMoved(BPoint where) override
	{
		// The cast drops a fraction, so expectations are written for whole coordinates.
		_Log("moved to " + std::to_string(int(where.x)) + "," + std::to_string(int(where.y)));
	}
	void FrameResized(float width, float height) override
	{
		_Log("resized to " + std::to_string(int(width)) + "x" + std::to_string(int(height)));
	}

private:
	void _Log(const std::string& what) { fLog->Add(std::string(Name()) + " " + what); }

	// Not owned. The log has to outlive the view, because detaching, even from a quitting window,
	// still writes to it.
	EventLog* fLog;
};

// Adds a child of its own when it joins a window, as controls often do.
class BuildingView : public HookView
{
public:
	BuildingView(EventLog* log) : HookView("builder", log), fLog(log) {}

	void AttachedToWindow() override
	{
		// The base goes first so that "builder attached" is in the log before the child's "built
		// attached".
		HookView::AttachedToWindow();
		// Grows the tree while the window is still walking it to attach views. The new child must
		// get each attach hook once, neither skipped nor told twice.
		AddChild(new HookView("built", fLog));
	}

private:
	// A second copy of the pointer, needed because the one in HookView is private.
	EventLog* fLog;
};

} // namespace

TEST(ViewTree, LinksLookupAndRemoval)
{
	// The root has no parent to delete it, so the unique_ptr does, and its remaining children go
	// with it.
	std::unique_ptr<BView> root(new BView(BRect(0, 0, 99, 99), "root", B_FOLLOW_NONE, 0));
	BView* a = new BView(BRect(0, 0, 9, 9), "a", B_FOLLOW_NONE, 0);
	BView* c = new BView(BRect(0, 0, 9, 9), "c", B_FOLLOW_NONE, 0);
	BView* b = new BView(BRect(0, 0, 9, 9), "b", B_FOLLOW_NONE, 0);
	BView* deep = new BView(BRect(0, 0, 9, 9), "deep", B_FOLLOW_NONE, 0);
	root->AddChild(a);
	root->AddChild(c);
	// The second argument is the sibling to insert before, so the order a, c becomes a, b, c
	// rather than a, c, b.
	root->AddChild(b, c);
	b->AddChild(deep);

	ASSERT_EQ(root->CountChildren(), 3);
	EXPECT_EQ(root->ChildAt(0), a);
	EXPECT_EQ(root->ChildAt(1), b);
	EXPECT_EQ(root->ChildAt(2), c);
	// Three children make 0 to 2 the valid indexes; one past the end and a negative index both
	// give null.
	EXPECT_EQ(root->ChildAt(3), nullptr);
	EXPECT_EQ(root->ChildAt(-1), nullptr);
	EXPECT_EQ(a->NextSibling(), b);
	EXPECT_EQ(c->PreviousSibling(), b);
	EXPECT_EQ(a->PreviousSibling(), nullptr);
	EXPECT_EQ(c->NextSibling(), nullptr);
	EXPECT_EQ(deep->Parent(), b);
	EXPECT_EQ(root->Parent(), nullptr);
	EXPECT_EQ(root->Window(), nullptr);

	// "deep" is a grandchild, so the search has to go below the direct children.
	EXPECT_EQ(root->FindView("deep"), deep);
	EXPECT_EQ(root->FindView("c"), c);
	EXPECT_EQ(root->FindView("missing"), nullptr);
	EXPECT_EQ(root->FindView(NULL), nullptr);

	EXPECT_TRUE(b->RemoveSelf());
	// The first call cleared the parent, so the second has nothing to leave and reports false.
	EXPECT_FALSE(b->RemoveSelf());
	EXPECT_EQ(b->Parent(), nullptr);
	EXPECT_EQ(root->CountChildren(), 2);
	EXPECT_EQ(a->NextSibling(), c);
	// Removing b takes its whole subtree along, so "deep" is out of the root's reach although it
	// still hangs below b.
	EXPECT_EQ(root->FindView("deep"), nullptr);
	EXPECT_FALSE(root->RemoveChild(b));
	// Once removed, b is no longer the root's to delete. Deleting it here also frees "deep".
	delete b;
}

TEST(ViewTree, HideAndShowNest)
{
	BView parent(BRect(0, 0, 99, 99), "parent", B_FOLLOW_NONE, 0);
	// Children are made with new even under a parent on the stack, since the parent deletes them
	// in its destructor.
	BView* child = new BView(BRect(0, 0, 9, 9), "child", B_FOLLOW_NONE, 0);
	parent.AddChild(child);

	parent.Hide();
	parent.Hide();
	// The child was not hidden itself; it answers for its ancestors too. Two Hide() calls on the
	// parent then need two Show() calls to undo.
	EXPECT_TRUE(child->IsHidden());
	parent.Show();
	EXPECT_TRUE(parent.IsHidden());
	parent.Show();
	EXPECT_FALSE(parent.IsHidden());
	EXPECT_FALSE(child->IsHidden());
	// More Show() than Hide() calls do not bank visibility.
	parent.Show();
	// The hide count was 0 before the extra Show() and must stay there. Were it to drop to -1,
	// this Hide() would only bring it back to 0 and the view would remain visible.
	parent.Hide();
	EXPECT_TRUE(parent.IsHidden());
}

// One resizing mode with the child's frame after each change of the parent. The two results are
// independent: both start from the original frame.
struct ResizingCase
{
	// Becomes the end of the test's name, so it has to be unique in the table and made of letters,
	// digits or underscores.
	const char* name;
	uint32 mode;
	// An edge that follows right or bottom moves by the full change, a centred child by half of
	// it. HCenter with 40 more width moves 20, from 10..29 to 30..49.
	BRect afterGrowing;
	// Shrinking is not clamped. LeftRight keeps left at 10 while right goes from 29 to 9, which
	// leaves a width of -1, and RightTop moves left to -10.
	BRect afterShrinking;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ResizingCase. Without it a failure would show the struct as raw bytes.
void PrintTo(const ResizingCase& test, std::ostream* out)
{
	*out << test.name;
}

// The parent is 100 x 100, the child sits at (10, 10, 29, 29); the parent
// grows by 40 x 20 or shrinks by 20 x 10.
const ResizingCase kResizingCases[] = {
    {"LeftTop", B_FOLLOW_LEFT | B_FOLLOW_TOP, BRect(10, 10, 29, 29), BRect(10, 10, 29, 29)},
    {"None", B_FOLLOW_NONE, BRect(10, 10, 29, 29), BRect(10, 10, 29, 29)},
    {"RightTop", B_FOLLOW_RIGHT | B_FOLLOW_TOP, BRect(50, 10, 69, 29), BRect(-10, 10, 9, 29)},
    {"LeftRight", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, BRect(10, 10, 69, 29), BRect(10, 10, 9, 29)},
    {"HCenter", B_FOLLOW_H_CENTER | B_FOLLOW_TOP, BRect(30, 10, 49, 29), BRect(0, 10, 19, 29)},
    {"LeftBottom", B_FOLLOW_LEFT | B_FOLLOW_BOTTOM, BRect(10, 30, 29, 49), BRect(10, 0, 29, 19)},
    {"TopBottom", B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, BRect(10, 10, 29, 49),
     BRect(10, 10, 29, 19)},
    {"VCenter", B_FOLLOW_LEFT | B_FOLLOW_V_CENTER, BRect(10, 20, 29, 39), BRect(10, 5, 29, 24)},
    {"All", B_FOLLOW_ALL, BRect(10, 10, 69, 49), BRect(10, 10, 9, 19)},
    {"RightBottom", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, BRect(50, 30, 69, 49), BRect(-10, 0, 9, 19)},
};

class ResizingModeTest : public ::testing::TestWithParam<ResizingCase>
{
};

TEST_P(ResizingModeTest, ChildFollowsParent)
{
	const ResizingCase& test = GetParam();
	// Each direction builds a new parent and child, so that shrinking does not begin from the
	// grown frame.
	for (bool grow : {true, false}) {
		BView parent(BRect(0, 0, 99, 99), "parent", B_FOLLOW_NONE, 0);
		BView* child = new BView(BRect(10, 10, 29, 29), "child", test.mode, 0);
		parent.AddChild(child);
		if (grow)
			parent.ResizeBy(40, 20);
		else
			parent.ResizeBy(-20, -10);
		BRect expected = grow ? test.afterGrowing : test.afterShrinking;
		EXPECT_EQ(Describe(child->Frame()), Describe(expected)) << (grow ? "growing" : "shrinking");
	}
}

INSTANTIATE_TEST_SUITE_P(Modes, ResizingModeTest, ::testing::ValuesIn(kResizingCases),
                         [](const ::testing::TestParamInfo<ResizingCase>& info) {
	                         // Gives names such as
	                         // Modes/ResizingModeTest.ChildFollowsParent/HCenter instead of a row
	                         // number, so one mode can be picked with a filter.
	                         return info.param.name;
                         });

TEST(ViewGeometry, FrameEventsAreImmediateAndChildrenGoFirst)
{
	EventLog log;
	HookView parent("parent", &log, BRect(0, 0, 99, 99));
	parent.AddChild(new HookView("filler", &log, BRect(0, 0, 49, 49), B_FOLLOW_ALL));
	parent.AddChild(new HookView("pinned", &log, BRect(60, 0, 69, 9), B_FOLLOW_RIGHT));
	// Its frame changes as well, but without B_FRAME_EVENTS it must log nothing.
	parent.AddChild(new HookView("quiet", &log, BRect(0, 60, 9, 69), B_FOLLOW_ALL, B_WILL_DRAW));

	// Sizes are right minus left, so the parent goes from 99x99 to 109x104 and "filler" from 49x49
	// to 59x54. "pinned" only moves, from 60 to 70, and so reports no resize.
	parent.ResizeBy(10, 5);
	EXPECT_EQ(log.Take(),
	          (std::vector<std::string>{"filler resized to 59x54", "pinned moved to 70,0",
	                                    "parent resized to 109x104"}));

	parent.MoveTo(5, 6);
	// Repeats the position on purpose: only the first call changes anything, so one entry is
	// expected. The children report nothing, as their frames are relative to the parent.
	parent.MoveTo(5, 6);
	EXPECT_EQ(log.Take(), (std::vector<std::string>{"parent moved to 5,6"}));

	parent.ResizeTo(109, 104);
	EXPECT_TRUE(log.Take().empty()) << "no events without a change";
}

TEST(ViewGeometry, PreferredSizeDefaultsToCurrentSize)
{
	class Sized : public BView
	{
	public:
		Sized() : BView(BRect(0, 0, 20, 10), "sized", B_FOLLOW_NONE, 0) {}
		void GetPreferredSize(float* width, float* height) override
		{
			*width = 55;
			*height = 22;
		}
	};

	// The frame does not start at zero, so the size 20 x 10 has to come from 25 - 5 and 15 - 5 and
	// not from the right and bottom edges.
	BView plain(BRect(5, 5, 25, 15), "plain", B_FOLLOW_NONE, 0);
	float width, height;
	plain.GetPreferredSize(&width, &height);
	EXPECT_EQ(width, 20);
	EXPECT_EQ(height, 10);

	Sized sized;
	// Has to go through the virtual GetPreferredSize(); the default would have left the view at 20
	// x 10.
	sized.ResizeToPreferred();
	EXPECT_EQ(Describe(sized.Frame()), Describe(BRect(0, 0, 55, 22)));
}

TEST(ViewGeometry, TextMeasuresWorkOutsideAWindow)
{
	BView view(BRect(0, 0, 99, 19), "label", B_FOLLOW_NONE, 0);
	EXPECT_FLOAT_EQ(view.StringWidth("Hello, world"), be_plain_font->StringWidth("Hello, world"));
	// The length counts bytes, so 3 measures just "Hel".
	EXPECT_FLOAT_EQ(view.StringWidth("Hello", 3), be_plain_font->StringWidth("Hel"));
	EXPECT_EQ(view.StringWidth(NULL), 0);

	BFont big(be_bold_font);
	big.SetSize(24);
	// The mask takes only the size from the bold font. The face stays plain, which is why the
	// expected font is be_plain_font at 24.
	view.SetFont(&big, B_FONT_SIZE);
	BFont expected(be_plain_font);
	expected.SetSize(24);
	EXPECT_FLOAT_EQ(view.StringWidth("Hello"), expected.StringWidth("Hello"));

	font_height viewHeight, fontHeight;
	view.GetFontHeight(&viewHeight);
	expected.GetHeight(&fontHeight);
	EXPECT_FLOAT_EQ(viewHeight.ascent, fontHeight.ascent);
	EXPECT_FLOAT_EQ(viewHeight.descent, fontHeight.descent);
}

// Archives may come from files: a frame that is no rectangle a view could
// have is not taken as it is.
TEST(ViewArchive, DamagedFramesAreTakenAsEmpty)
{
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float inf = std::numeric_limits<float>::infinity();
	// An inverted axis keeps its left or top and becomes empty: left 50 with right 5 gives right
	// 49. Each axis is judged alone, so 10..40 survives beside a bad height. NaN or infinity
	// replaces the whole frame by (0, 0, -1, -1). "huge" has finite edges, but its width of 6e38
	// is beyond what a float can hold.
	const struct
	{
		const char* name;
		BRect archived;
		BRect taken;
	} cases[] = {
	    {"whole", BRect(5, 6, 50, 60), BRect(5, 6, 50, 60)},
	    {"empty", BRect(0, 0, -1, -1), BRect(0, 0, -1, -1)},
	    {"upside down", BRect(50, 60, 5, 6), BRect(50, 60, 49, 59)},
	    {"wider than tall is upside down", BRect(10, 10, 40, -300), BRect(10, 10, 40, 9)},
	    {"NaN", BRect(nan, 0, 10, 10), BRect(0, 0, -1, -1)},
	    {"NaN right", BRect(0, 0, nan, 10), BRect(0, 0, -1, -1)},
	    {"infinite", BRect(0, 0, 10, inf), BRect(0, 0, -1, -1)},
	    {"huge", BRect(-3e38f, 0, 3e38f, 10), BRect(0, 0, -1, -1)},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		BView original(BRect(0, 0, 9, 9), "v", B_FOLLOW_NONE, 0);
		BMessage archive;
		// Starts from a sound archive and swaps just the frame, so nothing else can influence the
		// rebuilt view. The "whole" row would show (0, 0, 9, 9) if the swap had no effect.
		ASSERT_EQ(original.Archive(&archive, false), B_OK);
		archive.ReplaceRect("_frame", c.archived);
		BView rebuilt(&archive);
		EXPECT_EQ(Describe(rebuilt.Frame()), Describe(c.taken));
	}
}

TEST(ViewArchive, DeepArchiveRoundTripsTheTree)
{
	BView root(BRect(0, 0, 199, 99), "root", B_FOLLOW_ALL, B_WILL_DRAW | B_FRAME_EVENTS);
	root.SetViewColor(10, 20, 30);
	root.SetHighColor(200, 100, 50);
	root.SetPenSize(3);
	BView* left = new BView(BRect(0, 0, 99, 99), "left", B_FOLLOW_LEFT, B_NAVIGABLE);
	BView* right = new BView(BRect(100, 0, 199, 99), "right", B_FOLLOW_RIGHT, 0);
	right->AddChild(new BView(BRect(5, 5, 15, 15), "inner", B_FOLLOW_NONE, 0));
	root.AddChild(left);
	root.AddChild(right);

	BMessage archive;
	// Deep archiving stores each child as a message of its own under "_views", in child order, so
	// index 1 is "right".
	ASSERT_EQ(root.Archive(&archive, true), B_OK);
	EXPECT_STREQ(archive.FindString("class"), "BView");
	EXPECT_STREQ(archive.FindString("_name"), "root");
	type_code type;
	int32 count = 0;
	ASSERT_EQ(archive.GetInfo("_views", &type, &count), B_OK);
	// Counts direct children only; "inner" is nested in the archive of "right", which the "_views"
	// check on that archive confirms.
	EXPECT_EQ(count, 2);
	BMessage rightArchive;
	ASSERT_EQ(archive.FindMessage("_views", 1, &rightArchive), B_OK);
	EXPECT_STREQ(rightArchive.FindString("class"), "BView");
	EXPECT_STREQ(rightArchive.FindString("_name"), "right");
	BRect frame;
	EXPECT_EQ(rightArchive.FindRect("_frame", &frame), B_OK);
	EXPECT_EQ(Describe(frame), Describe(BRect(100, 0, 199, 99)));
	EXPECT_TRUE(rightArchive.HasMessage("_views"));

	// Builds the object from the "class" field, so the result arrives as a BArchivable. The
	// unique_ptr owns it, and with it the copied children.
	std::unique_ptr<BArchivable> object(instantiate_object(&archive));
	BView* copy = dynamic_cast<BView*>(object.get());
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(DumpViewTree(copy), DumpViewTree(&root));
	EXPECT_EQ(copy->ResizingMode(), root.ResizingMode());
	EXPECT_EQ(copy->Flags(), root.Flags());
	EXPECT_EQ(copy->ViewColor(), make_color(10, 20, 30));
	EXPECT_EQ(copy->HighColor(), make_color(200, 100, 50));
	EXPECT_EQ(copy->PenSize(), 3);
	EXPECT_EQ(copy->FindView("left")->Flags(), uint32(B_NAVIGABLE));

	BMessage shallow;
	// A shallow archive leaves "_views" out, so the view made from it has no children.
	ASSERT_EQ(root.Archive(&shallow, false), B_OK);
	EXPECT_FALSE(shallow.HasMessage("_views"));
	std::unique_ptr<BArchivable> lone(instantiate_object(&shallow));
	ASSERT_NE(dynamic_cast<BView*>(lone.get()), nullptr);
	EXPECT_EQ(static_cast<BView*>(lone.get())->CountChildren(), 0);
}

class ViewInWindowTest : public WindowTestFixture
{
};

TEST_F(ViewInWindowTest, AttachAndDetachHooksRunInOrder)
{
	EventLog log;
	// Without Show() the window has no thread of its own, so the hooks run in the test's thread
	// before each call returns and the log can be read at once.
	BWindow* window = new BWindow(BRect(0, 0, 99, 99), "hooks", B_TITLED_WINDOW, 0);
	HookView* a = new HookView("a", &log);
	HookView* b = new HookView("b", &log);
	b->AddChild(new HookView("c", &log));
	a->AddChild(b);
	a->AddChild(new HookView("d", &log));

	// The tree is a(b(c), d). "attached" goes from parent to child, giving a b c d; "all attached"
	// comes back from the children up, giving c b d a.
	window->AddChild(a);
	EXPECT_EQ(log.Take(),
	          (std::vector<std::string>{"a attached", "b attached", "c attached", "d attached",
	                                    "c all attached", "b all attached", "d all attached",
	                                    "a all attached"}));
	EXPECT_EQ(a->Window(), window);
	EXPECT_EQ(a->Parent(), nullptr) << "a view added to a window has no parent view";
	EXPECT_EQ(b->Looper(), window);

	window->AddChild(new BuildingView(&log));
	EXPECT_EQ(log.Take(), (std::vector<std::string>{"builder attached", "built attached",
	                                                "built all attached", "builder all attached"}));

	// "in window" shows that Window() still answers inside DetachedFromWindow(); it is null only
	// once RemoveSelf() has returned.
	EXPECT_TRUE(a->RemoveSelf());
	EXPECT_EQ(log.Take(), (std::vector<std::string>{
	                          "a detached (in window)", "b detached (in window)",
	                          "c detached (in window)", "d detached (in window)", "c all detached",
	                          "b all detached", "d all detached", "a all detached"}));
	EXPECT_EQ(a->Window(), nullptr);
	EXPECT_EQ(b->Looper(), nullptr);
	// A removed view belongs to the test again. It is already detached, so deleting it must not
	// run the hooks a second time.
	delete a;
	EXPECT_TRUE(log.Take().empty());

	// Quitting detaches the views that are left with the same hooks in the same order as removing
	// them.
	window->Quit();
	EXPECT_EQ(log.Take(), (std::vector<std::string>{"builder detached (in window)",
	                                                "built detached (in window)",
	                                                "built all detached", "builder all detached"}));
}

TEST_F(ViewInWindowTest, ConvertsThroughNestedAndScrolledViews)
{
	BWindow* window = new BWindow(BRect(100, 50, 399, 249), "convert", B_TITLED_WINDOW, 0);
	BView* outer = new BView(BRect(10, 20, 209, 159), "outer", B_FOLLOW_NONE, 0);
	BView* inner = new BView(BRect(30, 40, 89, 99), "inner", B_FOLLOW_NONE, 0);
	outer->AddChild(inner);
	window->AddChild(outer);
	// Scrolling moves the origin of the bounds to (5, 7) and leaves the frame alone. The frame of
	// "inner" is unchanged too, but its place on screen shifts by the scroll offset.
	outer->ScrollTo(5, 7);

	EXPECT_EQ(Describe(outer->Bounds()), Describe(BRect(5, 7, 204, 146)));
	EXPECT_EQ(Describe(inner->Bounds()), Describe(BRect(0, 0, 59, 59)));

	// The point (1, 2) in "inner" plus its origin (30, 40) is (31, 42) in "outer". Less the scroll
	// (5, 7) and plus the origin (10, 20) it is (36, 55) in the window, and plus (100, 50) it is
	// (136, 105) on screen. The reverse rows undo the same steps.
	struct Case
	{
		const char* what;
		BPoint got;
		BPoint expected;
	} cases[] = {
	    {"inner to parent", inner->ConvertToParent(BPoint(1, 2)), BPoint(31, 42)},
	    {"outer to parent", outer->ConvertToParent(BPoint(31, 42)), BPoint(36, 55)},
	    {"inner to screen", inner->ConvertToScreen(BPoint(1, 2)), BPoint(136, 105)},
	    {"outer to screen", outer->ConvertToScreen(BPoint(5, 7)), BPoint(110, 70)},
	    {"screen to inner", inner->ConvertFromScreen(BPoint(136, 105)), BPoint(1, 2)},
	    {"parent to inner", inner->ConvertFromParent(BPoint(31, 42)), BPoint(1, 2)},
	    {"window to screen", window->ConvertToScreen(BPoint(0, 0)), BPoint(100, 50)},
	};
	for (const Case& test : cases) {
		EXPECT_EQ(test.got.x, test.expected.x) << test.what;
		EXPECT_EQ(test.got.y, test.expected.y) << test.what;
	}
	// A rectangle shifts without changing size: left is 0 + 30 - 5 + 10 + 100 = 135 and top is 0 +
	// 40 - 7 + 20 + 50 = 103.
	EXPECT_EQ(Describe(inner->ConvertToScreen(inner->Bounds())),
	          Describe(BRect(135, 103, 194, 162)));
	EXPECT_EQ(Describe(inner->ConvertFromScreen(BRect(135, 103, 194, 162))),
	          Describe(inner->Bounds()));

	window->Quit();
}
