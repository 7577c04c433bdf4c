// Tab view boxes: converting a box's children into tabs, the tab view's
// preferred size, selection sizing the page, clicking a tab, the state
// operations reaching every page, and deleting through either base.

#include <gtest/gtest.h>

#include <Button.h>
#include <CheckBox.h>
#include <TabView.h>
#include <Window.h>

#include "LumoBox.h"
#include "LumoLocale.h"
#include "LumoTabView.h"
#include "LumoWindow.h"
#include "WindowTestFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace testing_api = platform::testing;

namespace {

// The view of a LumoTabView that sits in the view tree.
BTabView* TreeView(LumoTabView* tabView)
{
	return tabView;
}

// A leaf with a fixed preferred size.
class SizedView : public BView
{
public:
	SizedView(float width, float height)
	    : BView(BRect(0, 0, 10, 10), NULL, B_FOLLOW_NONE, 0), fWidth(width), fHeight(height)
	{
	}
	void GetPreferredSize(float* width, float* height) override
	{
		*width = fWidth;
		*height = fHeight;
	}

private:
	float fWidth;
	float fHeight;
};

// A page that records which state operations reach it, with what.
class RecordingPage : public LumoBox
{
public:
	explicit RecordingPage(std::vector<std::string>* log, const char* tag) : fLog(log), fTag(tag) {}
	status_t ArchiveState(BMessage* state) const override
	{
		state->AddString("visited", fTag.c_str());
		fLog->push_back(fTag + " archive");
		return B_OK;
	}
	status_t UnarchiveState(const BMessage*, int32 index) override
	{
		fLog->push_back(fTag + " unarchive " + std::to_string(index));
		return B_OK;
	}
	status_t ResetValues() override
	{
		fLog->push_back(fTag + " reset");
		return B_OK;
	}

private:
	std::vector<std::string>* fLog;
	std::string fTag;
};

class TabConversion : public ::testing::Test
{
protected:
	void SetUp() override
	{
		LumoLocale::localeMsg.MakeEmpty();
		LumoLocale::localeMsg.AddString("First", "Erste");
		LumoLocale::localeMsg.AddString("Second", "Zweite");
		LumoLocale::localeMsg.AddString("Third", "Dritte");
	}
	void TearDown() override { LumoLocale::localeMsg.MakeEmpty(); }

	std::unique_ptr<LumoBox> fRoot{new LumoBox()};
};

TEST_F(TabConversion, PagesAndOtherChildrenBecomeTabs)
{
	LumoBox* first = fRoot->OpenBox("First", 0, NULL);
	fRoot->AddButton("Inside", "inside", NULL, 0);
	fRoot->CloseBox();
	LumoBox* second = fRoot->OpenBox("Second", 0, NULL);
	fRoot->CloseBox();
	BButton* button = fRoot->AddButton("Loose", "loose", NULL, 0);
	LumoBox* third = fRoot->OpenBox("Third", 0, NULL);
	fRoot->CloseBox();

	LumoTabView* tabView = fRoot->ConvertToTabview();
	BTabView* tabs = TreeView(tabView);

	// The root holds only the holder box, the holder only the tab view.
	ASSERT_EQ(fRoot->CountChildren(), 1);
	LumoBox* holder = dynamic_cast<LumoBox*>(fRoot->ChildAt(0));
	ASSERT_NE(holder, nullptr);
	EXPECT_EQ(holder->Proportion(), 1);
	ASSERT_EQ(holder->CountChildren(), 1);
	BView* inTree = holder->ChildAt(0);
	EXPECT_EQ(inTree, tabs);
	// The box part is reached from the view in the tree, as the layout asks.
	LumoBox* boxPart = dynamic_cast<LumoBox*>(inTree);
	EXPECT_EQ(boxPart, static_cast<LumoBox*>(tabView));
	EXPECT_EQ(boxPart->Proportion(), 1);
	EXPECT_EQ(boxPart->Parent(), nullptr);
	EXPECT_EQ(tabs->ResizingMode(), uint32(B_FOLLOW_ALL_SIDES));
	EXPECT_EQ(tabs->TabWidth(), B_WIDTH_AS_USUAL);

	struct Expected
	{
		BView* view;
		const char* tabLabel;
	};
	// The button's tab keeps what the platform gave it: the view's name.
	const Expected expected[] = {
	    {first, "Erste"}, {second, "Zweite"}, {button, "loose"}, {third, "Dritte"}};
	ASSERT_EQ(tabs->CountTabs(), 4);
	for (int32 k = 0; k < 4; k++) {
		SCOPED_TRACE(k);
		EXPECT_EQ(tabs->ViewForTab(k), expected[k].view);
		EXPECT_STREQ(tabs->TabAt(k)->Label(), expected[k].tabLabel);
		EXPECT_EQ(expected[k].view->ResizingMode(), uint32(B_FOLLOW_ALL_SIDES));
		EXPECT_EQ(expected[k].view->Parent(), nullptr);
	}
	for (LumoBox* page : {first, second, third})
		EXPECT_STREQ(page->Label(), "");
	EXPECT_EQ(first->CountChildren(), 1);
}

TEST_F(TabConversion, ConvertsTheOpenBox)
{
	fRoot->AddButton("Stays", "stays", NULL, 0);
	LumoBox* open = fRoot->OpenBox(NULL, 0, NULL);
	LumoBox* page = fRoot->OpenBox("First", 0, NULL);
	fRoot->CloseBox();

	LumoTabView* tabView = fRoot->ConvertToTabview();

	EXPECT_EQ(fRoot->CountChildren(), 2);
	ASSERT_EQ(open->CountChildren(), 1);
	EXPECT_EQ(open->ChildAt(0)->ChildAt(0), TreeView(tabView));
	ASSERT_EQ(TreeView(tabView)->CountTabs(), 1);
	EXPECT_EQ(TreeView(tabView)->ViewForTab(0), page);
	fRoot->CloseBox();
}

TEST_F(TabConversion, BoxWithoutChildrenGivesNoTabs)
{
	LumoTabView* tabView = fRoot->ConvertToTabview();
	BTabView* tabs = TreeView(tabView);
	EXPECT_EQ(tabs->CountTabs(), 0);

	float width = -1;
	float height = -1;
	tabs->GetPreferredSize(&width, &height);
	EXPECT_FLOAT_EQ(width, 0);
	EXPECT_FLOAT_EQ(height, tabs->TabHeight());
}

TEST_F(TabConversion, PreferredSizeIsLargestPagePlusTabs)
{
	fRoot->AddView(new SizedView(300, 100), NULL, NULL);
	fRoot->AddView(new SizedView(150, 180), NULL, NULL);
	LumoTabView* tabView = fRoot->ConvertToTabview();

	// The same answer through the view in the tree and through the box part.
	float expectedHeight = 180 + TreeView(tabView)->TabHeight();
	float width = 0;
	float height = 0;
	static_cast<BView*>(TreeView(tabView))->GetPreferredSize(&width, &height);
	EXPECT_FLOAT_EQ(width, 300);
	EXPECT_FLOAT_EQ(height, expectedHeight);
	width = height = 0;
	static_cast<LumoBox*>(tabView)->GetPreferredSize(&width, &height);
	EXPECT_FLOAT_EQ(width, 300);
	EXPECT_FLOAT_EQ(height, expectedHeight);

	// The holder lays out around it like around any child.
	LumoBox* holder = dynamic_cast<LumoBox*>(fRoot->ChildAt(0));
	ASSERT_NE(holder, nullptr);
	holder->GetPreferredSize(&width, &height);
	EXPECT_FLOAT_EQ(width, 300);
	EXPECT_FLOAT_EQ(height, expectedHeight);
}

// Pages narrower than the row of tabs: the tab view is as wide as the row,
// so the last tab is not cut off.
TEST_F(TabConversion, PreferredWidthTakesInTheTabs)
{
	fRoot->OpenVerticalBox("A rather long first label", 0, NULL);
	fRoot->AddView(new SizedView(20, 20), NULL, NULL);
	fRoot->CloseBox();
	fRoot->OpenVerticalBox("And a second one", 0, NULL);
	fRoot->CloseBox();
	LumoTabView* tabView = fRoot->ConvertToTabview();
	BTabView* tabs = TreeView(tabView);
	ASSERT_EQ(tabs->CountTabs(), 2);

	float width = 0;
	float height = 0;
	static_cast<LumoBox*>(tabView)->GetPreferredSize(&width, &height);
	const BRect last = tabs->TabFrame(1);
	EXPECT_GT(last.right, 100) << "the labels make the tabs wider than the pages";
	EXPECT_FLOAT_EQ(width, last.right - tabs->Bounds().left + tabs->TabFrame(0).left -
	                           tabs->Bounds().left);
}

TEST_F(TabConversion, StateOperationsReachEveryPage)
{
	std::vector<std::string> log;
	fRoot->AddView(new RecordingPage(&log, "a"), NULL, NULL);
	fRoot->AddButton("Loose", "loose", NULL, 0);
	fRoot->AddView(new RecordingPage(&log, "b"), NULL, NULL);
	LumoTabView* tabView = fRoot->ConvertToTabview();
	LumoBox* asBox = tabView;

	BMessage state;
	EXPECT_EQ(asBox->ArchiveState(&state), B_OK);
	EXPECT_EQ(asBox->UnarchiveState(&state, 3), B_OK);
	EXPECT_EQ(asBox->ResetValues(), B_OK);

	const std::vector<std::string> expected = {"a archive",     "b archive", "a unarchive 3",
	                                           "b unarchive 3", "a reset",   "b reset"};
	EXPECT_EQ(log, expected);
	EXPECT_STREQ(state.FindString("visited", 0), "a");
	EXPECT_STREQ(state.FindString("visited", 1), "b");
}

TEST_F(TabConversion, DisablingTheBoxReachesControlsOnEveryPage)
{
	fRoot->OpenBox("First", 0, NULL);
	BCheckBox* onFirst = fRoot->AddCheckBox("One", "one", NULL, 0);
	fRoot->CloseBox();
	fRoot->OpenBox("Second", 0, NULL);
	BCheckBox* onSecond = fRoot->AddCheckBox("Two", "two", NULL, 0);
	fRoot->CloseBox();
	BButton* loose = fRoot->AddButton("Loose", "loose", NULL, 0);
	fRoot->ConvertToTabview();

	fRoot->SetEnabled(false);
	EXPECT_FALSE(onFirst->IsEnabled());
	EXPECT_FALSE(onSecond->IsEnabled()) << "a page that is not shown is disabled too";
	EXPECT_FALSE(loose->IsEnabled()) << "a control that is a tab of its own";
	fRoot->SetEnabled(true);
	EXPECT_TRUE(onFirst->IsEnabled());
	EXPECT_TRUE(onSecond->IsEnabled());
	EXPECT_TRUE(loose->IsEnabled());
}

TEST(TabViewLifetime, DeletesThroughEitherBase)
{
	// Under the address sanitizer a wrong base adjustment or a leaked page
	// shows here.
	LumoTabView* viaView = new LumoTabView();
	TreeView(viaView)->AddTab(new LumoBox(), NULL);
	delete static_cast<BView*>(TreeView(viaView));

	LumoTabView* viaBox = new LumoTabView();
	TreeView(viaBox)->AddTab(new LumoBox(), NULL);
	delete static_cast<LumoBox*>(viaBox);
}

class TabViewInWindow : public WindowTestFixture
{
protected:
	void SetUp() override
	{
		WindowTestFixture::SetUp();
		fWindow = new LumoWindow("tabs", false, NULL, 0);
		LumoBox* root = new LumoBox();
		for (const char* label : {"First", "Second", "Third"}) {
			fPages.push_back(root->OpenBox(label, 0, NULL));
			fChecks.push_back(root->AddCheckBox(label, label, NULL, 0));
			// Wide enough for the row of tabs, which the preferred size
			// leaves out.
			root->AddView(new SizedView(360, 20), NULL, NULL);
			root->CloseBox();
		}
		fTabs = TreeView(root->ConvertToTabview());
		fRoot = root;
		fWindow->SetRoot(root);
		fWindow->Show();
		ASSERT_TRUE(testing_api::WaitForIdle());
	}
	void TearDown() override
	{
		CloseWindow(fWindow);
		WindowTestFixture::TearDown();
	}

	void ExpectPageFillsContainer(int32 index)
	{
		BRect container = fTabs->ContainerView()->Bounds();
		BView* page = fTabs->ViewForTab(index);
		EXPECT_EQ(page->Window(), fWindow);
		EXPECT_FLOAT_EQ(page->Frame().Width(), container.Width());
		EXPECT_FLOAT_EQ(page->Frame().Height(), container.Height());
		// The page laid itself out for that size: its check box spans it
		// within the margins of a box with an empty title.
		EXPECT_FLOAT_EQ(fChecks[index]->Frame().Width(), container.Width() - 20);
	}

	LumoWindow* fWindow = NULL;
	LumoBox* fRoot = NULL;
	BTabView* fTabs = NULL;
	std::vector<LumoBox*> fPages;
	std::vector<BCheckBox*> fChecks;
};

TEST_F(TabViewInWindow, SelectSizesThePageToTheContainer)
{
	ASSERT_TRUE(fWindow->Lock());
	ASSERT_EQ(fTabs->Selection(), 0);
	ExpectPageFillsContainer(0);

	fTabs->Select(2);
	ExpectPageFillsContainer(2);
	EXPECT_EQ(fPages[0]->Window(), nullptr);

	// Laid out for another size in between, the page is sized again.
	fPages[2]->ResizeTo(40, 30);
	fTabs->Select(2);
	ExpectPageFillsContainer(2);

	// And after the window grows, for the new container size.
	fWindow->ResizeBy(60, 40);
	fTabs->Select(1);
	ExpectPageFillsContainer(1);
	fWindow->Unlock();
}

TEST_F(TabViewInWindow, ClickOnTabSelectsIt)
{
	ASSERT_TRUE(fWindow->Lock());
	BPoint where = fWindow->ConvertFromScreen(
	    fTabs->ConvertToScreen(BPoint((fTabs->TabFrame(1).left + fTabs->TabFrame(1).right) / 2,
	                                  (fTabs->TabFrame(1).top + fTabs->TabFrame(1).bottom) / 2)));
	fWindow->Unlock();

	testing_api::Click(fWindow, where);
	ASSERT_TRUE(testing_api::WaitForIdle());

	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fTabs->Selection(), 1);
	ExpectPageFillsContainer(1);
	EXPECT_EQ(fPages[0]->Window(), nullptr);
	fWindow->Unlock();
}

TEST_F(TabViewInWindow, StateOfHiddenPagesIsKept)
{
	ASSERT_TRUE(fWindow->Lock());
	fChecks[1]->SetValue(B_CONTROL_ON);
	ASSERT_EQ(fPages[1]->Window(), nullptr);

	BMessage state;
	fRoot->ArchiveState(&state);
	EXPECT_FALSE(state.GetBool("First", true));
	EXPECT_TRUE(state.GetBool("Second", false));
	EXPECT_FALSE(state.GetBool("Third", true));

	BMessage restored;
	restored.AddBool("First", true);
	restored.AddBool("Third", true);
	fRoot->UnarchiveState(&restored, 0);
	const int32 expected[] = {B_CONTROL_ON, B_CONTROL_OFF, B_CONTROL_ON};
	for (int32 k = 0; k < 3; k++)
		EXPECT_EQ(fChecks[k]->Value(), expected[k]) << k;
	fWindow->Unlock();
}

} // namespace
