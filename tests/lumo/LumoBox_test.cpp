// Box sizing and layout: preferred sizes, bands and margins, sharing of
// extra space by proportions, enabling, archives and the caches that keep a
// change local.

#include <gtest/gtest.h>

#include <Autolock.h>
#include <Button.h>
#include <Control.h>
#include <ListView.h>
#include <Menu.h>
#include <MenuField.h>
#include <Message.h>
#include <StringItem.h>
#include <StringView.h>
#include <Window.h>

#include "CScrollView.h"
#include "LumoBox.h"
#include "LumoBoxFixed.h"
#include "LumoListView.h"
#include "LumoValueAndProportion.h"
#include "WindowTestFixture.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// A view that wants a fixed size and counts how often it is asked.
class Leaf : public BView
{
public:
	Leaf(const char* name, float width, float height)
	    : BView(BRect(0, 0, -1, -1), name, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0), fWidth(width),
	      fHeight(height)
	{
	}

	void GetPreferredSize(float* width, float* height) override
	{
		fAsked++;
		*width = fWidth;
		*height = fHeight;
	}

	int32 fAsked = 0;

private:
	float fWidth;
	float fHeight;
};

// An application view that takes part in layout with a proportion.
class StretchLeaf : public Leaf, public LumoValueAndProportion
{
public:
	StretchLeaf(const char* name, float width, float height, int32 proportion)
	    : Leaf(name, width, height), fProportion(proportion)
	{
	}

	status_t ArchiveValue(BMessage*) override { return B_OK; }
	status_t UnarchiveValue(const BMessage*) override { return B_OK; }
	status_t ResetValue() override { return B_OK; }
	int32 Proportion() override { return fProportion; }

private:
	int32 fProportion;
};

class TestListView : public LumoListView
{
public:
	TestListView() : LumoListView("list", B_FOLLOW_NONE, 0, false, true, B_FANCY_BORDER) {}
	status_t ArchiveState(BMessage*) const override { return B_OK; }
	status_t UnarchiveState(const BMessage*, int32) override { return B_OK; }
};

// A box of the given orientation, not inside any other view. Orientation is
// only chosen through the building calls, so it is opened in a scratch root.
LumoBox* MakeBox(bool vertical)
{
	LumoBox root;
	LumoBox* box =
	    vertical ? root.OpenVerticalBox(NULL, 0, NULL) : root.OpenHorizontalBox(NULL, 0, NULL);
	box->RemoveSelf();
	box->SetBorder(B_FANCY_BORDER);
	return box;
}

std::string Number(float value)
{
	char buffer[32];
	snprintf(buffer, sizeof(buffer), "%g", value);
	return buffer;
}

std::string Line(const char* name, BRect frame)
{
	return std::string(name) + " (" + Number(frame.left) + ", " + Number(frame.top) + ", " +
	       Number(frame.right) + ", " + Number(frame.bottom) + ")\n";
}

// One line per child: name and frame.
std::string ChildFrames(BView* box)
{
	std::string out;
	for (BView* child = box->ChildAt(0); child != NULL; child = child->NextSibling())
		out += Line(child->Name() != NULL ? child->Name() : "", child->Frame());
	return out;
}

std::string PreferredOf(BView* view)
{
	float width = -100;
	float height = -100;
	view->GetPreferredSize(&width, &height);
	return Number(width) + " x " + Number(height);
}

// Runs each case in a vertical and in a horizontal box. Sizes are given
// along the box's axis and across it.
class BoxLayout : public ::testing::TestWithParam<bool>
{
protected:
	void SetUp() override { fBox.reset(MakeBox(Vertical())); }

	bool Vertical() const { return GetParam(); }

	Leaf* AddLeaf(const char* name, float along, float across)
	{
		Leaf* leaf = Vertical() ? new Leaf(name, across, along) : new Leaf(name, along, across);
		fBox->AddChild(leaf);
		return leaf;
	}

	StretchLeaf* AddStretch(const char* name, float along, float across, int32 proportion)
	{
		StretchLeaf* leaf = Vertical() ? new StretchLeaf(name, across, along, proportion)
		                               : new StretchLeaf(name, along, across, proportion);
		fBox->AddChild(leaf);
		return leaf;
	}

	LumoBox* AddBox(const char* name, float along, float across, int32 proportion)
	{
		LumoBox* box = MakeBox(true);
		box->SetName(name);
		box->SetProportion(proportion);
		box->AddChild(Vertical() ? new Leaf("inner", across, along)
		                         : new Leaf("inner", along, across));
		fBox->AddChild(box);
		return box;
	}

	// The frame that spans [alongStart, alongEnd] on the axis and
	// [acrossStart, acrossEnd] across it.
	BRect Span(float alongStart, float alongEnd, float acrossStart, float acrossEnd) const
	{
		return Vertical() ? BRect(acrossStart, alongStart, acrossEnd, alongEnd)
		                  : BRect(alongStart, acrossStart, alongEnd, acrossEnd);
	}

	void ResizeBox(float along, float across)
	{
		if (Vertical())
			fBox->ResizeTo(across, along);
		else
			fBox->ResizeTo(along, across);
	}

	std::string Preferred(float along, float across) const
	{
		return Vertical() ? Number(across) + " x " + Number(along)
		                  : Number(along) + " x " + Number(across);
	}

	std::unique_ptr<LumoBox> fBox;
};

INSTANTIATE_TEST_SUITE_P(Orientations, BoxLayout, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
	                         return info.param ? "Vertical" : "Horizontal";
                         });

TEST_P(BoxLayout, EmptyBoxWithoutTitleIs20By0Pixels)
{
	EXPECT_EQ(PreferredOf(fBox.get()), "19 x -1");
	EXPECT_EQ(fBox->labelHeight(), 0);
	EXPECT_EQ(fBox->normalGap(), 0);
}

TEST_P(BoxLayout, PreferredSizeSumsAlongAndTakesWidestAcross)
{
	AddLeaf("a", 19, 40);
	AddLeaf("b", 29, 60);
	// 20 + 10 + 30 pixels along, 61 across; reported one less.
	EXPECT_EQ(PreferredOf(fBox.get()), Preferred(59, 60));
}

// Only damaged data makes a child ask for less than nothing: it counts as
// nothing, and never reaches the box's own size or its layout.
TEST_P(BoxLayout, NegativeOrNaNPreferredSizesCountAsNothing)
{
	const float nan = std::numeric_limits<float>::quiet_NaN();
	AddLeaf("a", 19, 40);
	Leaf* negative = AddLeaf("negative", -500, -70);
	Leaf* notANumber = AddLeaf("nan", nan, nan);
	AddLeaf("b", 29, 60);
	// As if the two were empty views: 20 + 10 + 0 + 10 + 0 + 10 + 30 along.
	EXPECT_EQ(PreferredOf(fBox.get()), Preferred(79, 60));

	ResizeBox(79, 60);
	for (BView* child : {static_cast<BView*>(negative), static_cast<BView*>(notANumber)}) {
		BRect frame = child->Frame();
		EXPECT_TRUE(std::isfinite(frame.Width()) && std::isfinite(frame.Height())) << child->Name();
		EXPECT_GE(frame.Width(), -1) << child->Name();
		EXPECT_GE(frame.Height(), -1) << child->Name();
	}
}

// Bands and margins: a visible title gives a band of 25, an empty title
// one as wide as the spacing, no title none.
TEST_P(BoxLayout, LabelDecidesBandAndMargins)
{
	struct Case
	{
		const char* name;
		const char* label;
		float band;
		float gap;
	};
	const Case cases[] = {
	    {"no label", NULL, 0, 0},
	    {"empty label", "", 10, 10},
	    {"title", "Settings", 25, 10},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		fBox.reset(MakeBox(Vertical()));
		fBox->SetLabel(test.label);
		Leaf* leaf = AddLeaf("a", 19, 29);
		EXPECT_EQ(fBox->labelHeight(), test.band);
		EXPECT_EQ(fBox->normalGap(), test.gap);

		float width;
		float height;
		fBox->GetPreferredSize(&width, &height);
		float titleWidth = test.label != NULL ? fBox->StringWidth(test.label) + 20 : 20;
		float contentWidth = (Vertical() ? 30 : 20) + 2 * test.gap;
		EXPECT_FLOAT_EQ(width + 1, std::max(titleWidth, contentWidth));
		EXPECT_FLOAT_EQ(height + 1, (Vertical() ? 20 : 30) + test.band + test.gap);

		fBox->ResizeTo(width + 40, height + 40);
		EXPECT_EQ(leaf->Frame().LeftTop(), BPoint(test.gap, test.band));
		// Across the axis the child fills the inner extent.
		if (Vertical())
			EXPECT_FLOAT_EQ(leaf->Frame().Width(), width + 40 - 2 * test.gap);
		else
			EXPECT_FLOAT_EQ(leaf->Frame().Height(), height + 40 - test.band - test.gap);
	}
}

TEST_P(BoxLayout, TitleWiderThanContentSetsWidth)
{
	fBox->SetLabel("A rather long title for a box");
	float width;
	float height;
	fBox->GetPreferredSize(&width, &height);
	EXPECT_FLOAT_EQ(width, fBox->StringWidth("A rather long title for a box") + 20 - 1);
	EXPECT_EQ(height, 25 + 10 - 1);
}

// A label view is shown in the top edge by the box; it is not laid out and
// counts for nothing.
TEST_P(BoxLayout, LabelViewIsNoChild)
{
	StretchLeaf* label = new StretchLeaf("label", 5, 5, 7);
	AddLeaf("a", 19, 29);
	fBox->SetLabel(label);
	EXPECT_EQ(fBox->labelHeight(), 25);
	EXPECT_EQ(fBox->SumOfChildProportions(), 0);
	BRect before = label->Frame();
	int32 asked = label->fAsked;
	fBox->ResizeTo(200, 200);
	EXPECT_EQ(label->fAsked, asked);
	EXPECT_EQ(label->Frame(), before);
	EXPECT_EQ(fBox->ChildAt(0)->Frame().LeftTop(), BPoint(10, 25));
}

TEST_P(BoxLayout, ProportionsShareExtraSpace)
{
	AddStretch("a", 19, 9, 1);
	AddStretch("b", 19, 9, 3);
	// Preferred along: 20 + 10 + 20 = 50 pixels; 40 more to share as 10 : 30.
	ResizeBox(49 + 40, 99);
	EXPECT_EQ(ChildFrames(fBox.get()),
	          Line("a", Span(0, 29, 0, 99)) + Line("b", Span(40, 89, 0, 99)));
}

TEST_P(BoxLayout, SharesKeepTheirFractions)
{
	StretchLeaf* a = AddStretch("a", 9, 9, 1);
	StretchLeaf* b = AddStretch("b", 9, 9, 1);
	StretchLeaf* c = AddStretch("c", 9, 9, 1);
	// Preferred along: 3 x 10 + 2 x 10 = 50 pixels.
	ResizeBox(49 + 10, 19);
	auto along = [this](BView* view, float* start, float* size) {
		BRect frame = view->Frame();
		*start = Vertical() ? frame.top : frame.left;
		*size = Vertical() ? frame.Height() : frame.Width();
	};
	float start;
	float size;
	along(a, &start, &size);
	EXPECT_FLOAT_EQ(start, 0);
	EXPECT_FLOAT_EQ(size, 9 + 10.0f / 3);
	along(b, &start, &size);
	EXPECT_FLOAT_EQ(start, 9 + 10.0f / 3 + 1 + 10);
	EXPECT_FLOAT_EQ(size, 9 + 10.0f / 3);
	along(c, &start, &size);
	EXPECT_FLOAT_EQ(start, 2 * (9 + 10.0f / 3 + 1 + 10));
}

TEST_P(BoxLayout, WithoutProportionsChildrenKeepPreferredSizes)
{
	AddLeaf("a", 19, 9);
	AddLeaf("b", 29, 9);
	ResizeBox(200, 50);
	EXPECT_EQ(ChildFrames(fBox.get()),
	          Line("a", Span(0, 19, 0, 50)) + Line("b", Span(30, 59, 0, 50)));
}

TEST_P(BoxLayout, TooSmallBoxShrinksChildrenWithProportion)
{
	AddLeaf("a", 19, 9);
	AddStretch("b", 39, 9, 1);
	// Preferred along 20 + 10 + 40 = 70 pixels; 20 too few.
	ResizeBox(49, 9);
	EXPECT_EQ(ChildFrames(fBox.get()),
	          Line("a", Span(0, 19, 0, 9)) + Line("b", Span(30, 49, 0, 9)));
}

TEST_P(BoxLayout, HiddenChildKeepsItsPlace)
{
	AddStretch("a", 19, 9, 1);
	AddStretch("b", 19, 9, 1)->Hide();
	AddStretch("c", 19, 9, 1);
	// 80 pixels preferred, 30 extra: 10 each.
	ResizeBox(79 + 30, 9);
	EXPECT_EQ(ChildFrames(fBox.get()), Line("a", Span(0, 29, 0, 9)) +
	                                       Line("b", Span(40, 69, 0, 9)) +
	                                       Line("c", Span(80, 109, 0, 9)));
}

// Where a child's proportion comes from: its own interface first, then its
// box part, also the box part of a scroll view reached from the view that
// sits in the tree.
TEST_P(BoxLayout, ProportionOfChild)
{
	LumoBox* plain = AddBox("plain", 9, 9, 2);
	LumoBoxFixed* fixed = new LumoBoxFixed();
	fixed->SetProportion(5);
	fBox->AddChild(fixed);
	CScrollView* scroll = new CScrollView(new BListView(BRect(0, 0, 50, 50), "l"), B_FOLLOW_NONE);
	scroll->LumoBox::SetProportion(0);
	fBox->AddChild(static_cast<BScrollView*>(scroll));
	TestListView* list = new TestListView();
	list->SetProportion(0);
	fBox->AddChild(static_cast<BScrollView*>(list));
	fBox->AddChild(new BButton(BRect(0, 0, -1, -1), "button", "B", NULL));
	AddStretch("stretch", 9, 9, 4);

	EXPECT_EQ(plain->Proportion(), 2);
	EXPECT_EQ(fixed->Proportion(), 1);
	EXPECT_EQ(fBox->SumOfChildProportions(), 2 + 1 + 1 + 1 + 0 + 4);
}

TEST_P(BoxLayout, ScrollViewsAre50By50AndStretch)
{
	struct Case
	{
		const char* name;
		BScrollView* (*make)();
	};
	const Case cases[] = {
	    {"CScrollView",
	     [] {
		     CScrollView* scroll =
		         new CScrollView(new BListView(BRect(0, 0, 10, 10), "l"), B_FOLLOW_NONE);
		     scroll->LumoBox::SetProportion(0);
		     return static_cast<BScrollView*>(scroll);
	     }},
	    {"LumoListView",
	     [] {
		     TestListView* list = new TestListView();
		     list->SetProportion(0);
		     return static_cast<BScrollView*>(list);
	     }},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		fBox.reset(MakeBox(Vertical()));
		AddLeaf("a", 19, 9);
		BScrollView* scroll = test.make();
		scroll->SetName("scroll");
		fBox->AddChild(scroll);
		EXPECT_EQ(PreferredOf(scroll), "50 x 50");
		// Preferred along 20 + 10 + 51 = 81 pixels.
		ResizeBox(80 + 25, 99);
		EXPECT_EQ(ChildFrames(fBox.get()),
		          Line("a", Span(0, 19, 0, 99)) + Line("scroll", Span(30, 105, 0, 99)));
	}
}

TEST_P(BoxLayout, InterfaceProportionNextToBoxProportion)
{
	AddStretch("view", 19, 19, 2);
	AddBox("box", 19, 19, 2);
	// 50 preferred, 40 extra: 20 each.
	ResizeBox(49 + 40, 19);
	EXPECT_EQ(ChildFrames(fBox.get()),
	          Line("view", Span(0, 39, 0, 19)) + Line("box", Span(50, 89, 0, 19)));
}

TEST_P(BoxLayout, SpacingChangeSeenAfterChildrenChanged)
{
	AddLeaf("a", 19, 29);
	AddLeaf("b", 19, 29);
	EXPECT_EQ(PreferredOf(fBox.get()), Preferred(49, 29));
	fBox->SetSpacingPixels(4);
	EXPECT_EQ(PreferredOf(fBox.get()), Preferred(49, 29));
	fBox->ChildrenChanged();
	EXPECT_EQ(PreferredOf(fBox.get()), Preferred(43, 29));
}

TEST_P(BoxLayout, LayoutFollowsFrameResized)
{
	LumoBox* inner = AddBox("inner", 19, 9, 1);
	ResizeBox(100, 50);
	// The nested box was resized, so it laid out its own child, which fills
	// its width.
	EXPECT_EQ(inner->Frame().Width(), Vertical() ? 50 : 100);
	EXPECT_EQ(inner->ChildAt(0)->Frame().Width(), inner->Frame().Width());
}

// A change re-lays the changed box and its ancestors only: sibling subtrees
// answer from their caches, and a child whose size stays is not descended.
TEST_P(BoxLayout, ChangeStaysOnItsPath)
{
	LumoBox* left = AddBox("left", 19, 9, 1);
	// Kept at its preferred size, which the change does not touch.
	LumoBox* right = AddBox("right", 19, 9, 0);
	Leaf* rightLeaf = static_cast<Leaf*>(right->ChildAt(0));
	ResizeBox(300, 300);
	rightLeaf->fAsked = 0;

	Leaf* added = new Leaf("added", 9, 9);
	left->AddChild(added);
	left->ChildrenChanged();
	EXPECT_EQ(rightLeaf->fAsked, 0);
	EXPECT_GT(added->fAsked, 0);

	// Nothing changed size: laying out again asks the direct children only.
	added->fAsked = 0;
	fBox->layoutChildren();
	EXPECT_EQ(added->fAsked, 0);
	EXPECT_EQ(rightLeaf->fAsked, 0);
}

TEST(LumoBoxTest, ChildrenChangedReachesAncestorBoxes)
{
	std::unique_ptr<LumoBox> root(MakeBox(true));
	LumoBox* middle = root->OpenVerticalBox(NULL, 0, NULL);
	LumoBox* inner = root->OpenHorizontalBox(NULL, 0, NULL);
	inner->AddChild(new Leaf("a", 9, 9));
	root->ChildrenChanged();
	root->ResizeTo(200, 200);

	inner->AddChild(new Leaf("b", 9, 29));
	inner->ChildrenChanged();
	EXPECT_EQ(PreferredOf(middle), "29 x 29");
	EXPECT_EQ(PreferredOf(root.get()), "29 x 29");
	EXPECT_EQ(inner->Frame().Height(), 29);
}

// Counts what reaches its SetEnabled.
class CountingControl : public BControl
{
public:
	CountingControl(const char* name)
	    : BControl(BRect(0, 0, 9, 9), name, NULL, NULL, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0)
	{
	}
	void SetEnabled(bool enabled) override
	{
		fCalls++;
		BControl::SetEnabled(enabled);
	}
	int32 fCalls = 0;
};

TEST(LumoBoxTest, SetEnabledReachesControlsMenuFieldsAndNestedBoxes)
{
	std::unique_ptr<LumoBox> root(MakeBox(true));
	CountingControl* control = new CountingControl("control");
	root->AddChild(control);
	LumoBox* nested = root->OpenVerticalBox(NULL, 0, NULL);
	CountingControl* nestedControl = new CountingControl("nested");
	nested->AddChild(nestedControl);
	BMenuField* field = new BMenuField(BRect(0, 0, 100, 20), "field", "Field", new BMenu("menu"));
	nested->AddChild(field);
	BStringView* text = new BStringView(BRect(0, 0, 10, 10), "text", "t");
	nested->AddChild(text);
	root->CloseBox();

	root->SetEnabled(false);
	root->SetEnabled(false);
	EXPECT_FALSE(root->IsEnabled());
	EXPECT_FALSE(nested->IsEnabled());
	EXPECT_EQ(control->fCalls, 1);
	EXPECT_EQ(nestedControl->fCalls, 1);
	EXPECT_FALSE(control->IsEnabled());
	EXPECT_FALSE(nestedControl->IsEnabled());
	EXPECT_FALSE(field->IsEnabled());

	root->SetEnabled(true);
	EXPECT_EQ(nestedControl->fCalls, 2);
	EXPECT_TRUE(nestedControl->IsEnabled());
	EXPECT_TRUE(field->IsEnabled());
	EXPECT_TRUE(nested->IsEnabled());
}

class NoticeBox : public LumoBox
{
public:
	void NoticeReceived(int32 what, BMessage* notice) override
	{
		fWhat = what;
		fNotice = notice;
	}
	int32 fWhat = -1;
	BMessage* fNotice = NULL;
};

TEST(LumoBoxTest, ObserverNoticesGoToNoticeReceived)
{
	NoticeBox box;
	BMessage notice(B_OBSERVER_NOTICE_CHANGE);
	notice.AddInt32("be:observe_change_what", 'pkm4');
	box.MessageReceived(&notice);
	EXPECT_EQ(box.fWhat, int32('pkm4'));
	EXPECT_EQ(box.fNotice, &notice);

	BMessage bare(B_OBSERVER_NOTICE_CHANGE);
	box.MessageReceived(&bare);
	EXPECT_EQ(box.fWhat, 0);
}

TEST(LumoBoxTest, ArchiveRebuildsChildrenAndConsumesViews)
{
	LumoBox original;
	original.SetLabel("Title");
	original.SetProportion(3);
	LumoBox* inner = original.OpenHorizontalBox(NULL, 0, NULL);
	inner->AddChild(new BButton(BRect(0, 0, 10, 10), "deep", "Deep", NULL));
	original.CloseBox();
	original.AddChild(new BButton(BRect(0, 0, 10, 10), "ok", "OK", NULL));

	BMessage archive;
	ASSERT_EQ(original.Archive(&archive, true), B_OK);
	BMessage classless('none');
	classless.AddString("note", "no class");
	archive.AddMessage("_views", &classless);
	BMessage stranger;
	stranger.AddString("class", "NoSuchClass");
	archive.AddMessage("_views", &stranger);
	BMessage notAView;
	BStringItem("item").Archive(&notAView);
	archive.AddMessage("_views", &notAView);
	archive.AddString("keep", "me");

	LumoBox rebuilt(&archive);
	EXPECT_FALSE(archive.HasMessage("_views"));
	EXPECT_STREQ(archive.FindString("keep"), "me");

	// Order kept; classless and unknown entries skipped; settings are the
	// initial ones, not the archived ones.
	ASSERT_EQ(rebuilt.CountChildren(), 2);
	LumoBox* rebuiltInner = dynamic_cast<LumoBox*>(rebuilt.ChildAt(0));
	ASSERT_NE(rebuiltInner, nullptr);
	EXPECT_TRUE(rebuiltInner->IsVertical());
	ASSERT_EQ(rebuiltInner->CountChildren(), 1);
	EXPECT_STREQ(rebuiltInner->ChildAt(0)->Name(), "deep");
	EXPECT_NE(dynamic_cast<BButton*>(rebuilt.ChildAt(1)), nullptr);
	EXPECT_EQ(rebuilt.Label(), nullptr);
	EXPECT_EQ(rebuilt.Proportion(), 0);
}

TEST(LumoBoxTest, ArchivedBoxIsInstantiatedThroughRegistry)
{
	LumoBox original;
	original.AddChild(new Leaf("leaf", 5, 5));
	BMessage archive;
	ASSERT_EQ(original.Archive(&archive, true), B_OK);
	std::unique_ptr<BArchivable> object(instantiate_object(&archive));
	EXPECT_NE(dynamic_cast<LumoBox*>(object.get()), nullptr);
}

// A box archive whose child views carry damaged frames, as a file may:
// rebuilt, it wants the size it would with empty children, and no
// assertion fires (the test main fails on any debugger report).
TEST(LumoBoxTest, ArchiveWithDamagedChildFramesLaysOutSoundly)
{
	const float nan = std::numeric_limits<float>::quiet_NaN();
	LumoBox original;
	original.AddChild(new BView(BRect(0, 0, 9, 9), "upside", B_FOLLOW_NONE, 0));
	original.AddChild(new BView(BRect(0, 0, 9, 9), "nan", B_FOLLOW_NONE, 0));
	BMessage archive;
	ASSERT_EQ(original.Archive(&archive, true), B_OK);
	BMessage upside;
	BMessage notANumber;
	ASSERT_EQ(archive.FindMessage("_views", 0, &upside), B_OK);
	ASSERT_EQ(archive.FindMessage("_views", 1, &notANumber), B_OK);
	upside.ReplaceRect("_frame", BRect(100, 100, -400, -400));
	notANumber.ReplaceRect("_frame", BRect(0, 0, nan, nan));
	archive.ReplaceMessage("_views", 0, &upside);
	archive.ReplaceMessage("_views", 1, &notANumber);

	std::unique_ptr<BArchivable> object(instantiate_object(&archive));
	LumoBox* rebuilt = dynamic_cast<LumoBox*>(object.get());
	ASSERT_NE(rebuilt, nullptr);
	ASSERT_EQ(rebuilt->CountChildren(), 2);
	LumoBox empty;
	empty.AddChild(new BView(BRect(0, 0, -1, -1), "a", B_FOLLOW_NONE, 0));
	empty.AddChild(new BView(BRect(0, 0, -1, -1), "b", B_FOLLOW_NONE, 0));
	EXPECT_EQ(PreferredOf(rebuilt), PreferredOf(&empty));
	rebuilt->ResizeTo(200, 100);
	for (int32 i = 0; i < 2; i++) {
		BRect frame = rebuilt->ChildAt(i)->Frame();
		EXPECT_TRUE(std::isfinite(frame.Width()) && std::isfinite(frame.Height()));
	}
}

// Needs a window: the root box gets the spacing as band and margins, and
// a box with no title and frame draws nothing of its own.
class LumoBoxWindowTest : public WindowTestFixture
{
};

TEST_F(LumoBoxWindowTest, WindowRootHasMarginsWithoutTitle)
{
	BWindow* window = new BWindow(BRect(100, 100, 399, 299), "root", B_TITLED_WINDOW, 0);
	LumoBox* root = MakeBox(true);
	window->AddChild(root);
	root->AddChild(new Leaf("a", 39, 19));
	LumoBox* inner = root->OpenVerticalBox(NULL, 0, NULL);
	EXPECT_EQ(root->labelHeight(), 10);
	EXPECT_EQ(inner->labelHeight(), 0);
	root->ChildrenChanged();
	// 40 x 20 and 20 x 0 pixels stacked, margins of 10 around.
	EXPECT_EQ(PreferredOf(root), "59 x 49");
	root->ResizeTo(299, 199);
	EXPECT_EQ(ChildFrames(root),
	          Line("a", BRect(10, 10, 289, 29)) + Line("", BRect(10, 40, 289, 39)));
	window->Quit();
}

TEST_F(LumoBoxWindowTest, UntitledBoxDrawsNoFrame)
{
	BWindow* window = new BWindow(BRect(100, 100, 299, 199), "draw", B_TITLED_WINDOW, 0);
	BView* background = new BView(BRect(0, 0, 199, 99), "bg", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	window->AddChild(background);
	LumoBox* bare = MakeBox(true);
	bare->SetLabel((const char*)NULL);
	LumoBox* framed = MakeBox(true);
	framed->SetLabel("");
	background->AddChild(bare);
	background->AddChild(framed);
	bare->MoveTo(10, 10);
	bare->ResizeTo(79, 79);
	framed->MoveTo(110, 10);
	framed->ResizeTo(79, 79);
	window->Show();

	platform::testing::Image image = platform::testing::Capture(window);
	rgb_color fill = image.Pixel(50, 50);
	EXPECT_FALSE(image.Extent(fill, BRect(5, 5, 95, 95)).IsValid());
	EXPECT_TRUE(image.Extent(fill, BRect(105, 5, 195, 95)).IsValid());
	CloseWindow(window);
}

} // namespace
