// Filling boxes through the building calls: open and close, default
// message commands, the stock controls with their frames and messages, help
// texts, adding and removing in a shown window, and the two control classes
// the calls use.

#include <gtest/gtest.h>

#include <Button.h>
#include <CheckBox.h>
#include <ColorControl.h>
#include <Font.h>
#include <ListView.h>
#include <Looper.h>
#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <MessageFilter.h>
#include <OutlineListView.h>
#include <PopUpMenu.h>
#include <RadioButton.h>
#include <ScrollBar.h>
#include <StringView.h>
#include <TextControl.h>
#include <TextView.h>
#include <Window.h>

#include "CScrollView.h"
#include "HelptextFilter.h"
#include "LumoBox.h"
#include "LumoLocale.h"
#include "LumoOptionPup.h"
#include "LumoVerboseTextControl.h"
#include "LumoWindow.h"
#include "WindowTestFixture.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace testing_api = platform::testing;

namespace {

// Texts the tests translate, so that a call that forgets to translate shows.
class Building : public ::testing::Test
{
protected:
	// The table is static and shared by the whole program, so it is emptied before filling and
	// again after each test; otherwise translations would leak into other tests.
	void SetUp() override
	{
		LumoLocale::localeMsg.MakeEmpty();
		LumoLocale::localeMsg.AddString("Go", "Los");
		LumoLocale::localeMsg.AddString("Group", "Gruppe");
		LumoLocale::localeMsg.AddString("Tip", "Hinweis");
	}
	void TearDown() override { LumoLocale::localeMsg.MakeEmpty(); }

	// Gives 0 for a control without a message, so an expected 0 in the tables below means "no
	// message".
	uint32 WhatOf(BControl* control) const
	{
		return control->Message() != NULL ? control->Message()->what : 0;
	}

	// Stands outside any window and owns the views added to it: deleting the box deletes them.
	// Tests free only what they have removed.
	std::unique_ptr<LumoBox> fRoot{new LumoBox()};
};

// The help texts a view carries, in filter order.
std::vector<std::string> HelpTextsOf(BView* view)
{
	std::vector<std::string> texts;
	BList* filters = view->FilterList();
	// The list is NULL for a view that never got a filter, which counts as no help texts.
	for (int32 i = 0; filters != NULL && i < filters->CountItems(); i++) {
		// BList holds void pointers, which dynamic_cast cannot take, so the item is first cast to
		// the common base.
		if (HelptextFilter* filter =
		        dynamic_cast<HelptextFilter*>(static_cast<BMessageFilter*>(filters->ItemAt(i))))
			texts.push_back(filter->Text());
	}
	return texts;
}

TEST_F(Building, DefaultCommandReachesLaterControlsAndBoxes)
{
	// Opened and closed before the default is set, to show at the end that the default does not
	// reach back to it.
	LumoBox* openedBefore = fRoot->OpenBox(NULL, 0, NULL);
	fRoot->CloseBox();
	fRoot->SetDefaultMsgCmd('dflt');

	// A command of 0 asks for the default; any other command wins over it, as the next line shows.
	EXPECT_EQ(WhatOf(fRoot->AddButton("A", "a", NULL, 0)), uint32('dflt'));
	EXPECT_EQ(WhatOf(fRoot->AddButton("B", "b", NULL, 'own ')), uint32('own '));

	// Opened after the default was set, so it takes the value over for the controls inside.
	LumoBox* openedAfter = fRoot->OpenBox(NULL, 0, NULL);
	BButton* inside = fRoot->AddButton("C", "c", NULL, 0);
	fRoot->CloseBox();
	EXPECT_EQ(inside->Parent(), openedAfter);
	EXPECT_EQ(WhatOf(inside), uint32('dflt'));

	// Calls made on the earlier box use its own default, still none.
	BButton* early = openedBefore->AddButton("D", "d", NULL, 0);
	EXPECT_EQ(early->Message(), nullptr);
	EXPECT_EQ(openedBefore->messageWithDefaultAnd(0), nullptr);
}

TEST_F(Building, DefaultCommandOfOpenChildEndsWithIt)
{
	fRoot->SetDefaultMsgCmd('root');
	LumoBox* child = fRoot->OpenHorizontalBox(NULL, 0, NULL);
	// Called on the root while the child is open, yet it sets the child's default: building calls
	// go to the innermost open box.
	fRoot->SetDefaultMsgCmd('kid ');
	BCheckBox* inChild = fRoot->AddCheckBox("A", "a", NULL, 0);
	fRoot->CloseBox();
	// With the child closed, the root's own default applies again, unchanged by the one set in
	// between.
	BCheckBox* inRoot = fRoot->AddCheckBox("B", "b", NULL, 0);

	EXPECT_EQ(inChild->Parent(), child);
	EXPECT_EQ(WhatOf(inChild), uint32('kid '));
	EXPECT_EQ(inRoot->Parent(), fRoot.get());
	EXPECT_EQ(WhatOf(inRoot), uint32('root'));

	// The caller owns the message that is returned, hence the unique_ptr.
	std::unique_ptr<BMessage> own(fRoot->messageWithDefaultAnd('own '));
	EXPECT_EQ(own->what, uint32('own '));
}

TEST_F(Building, OpenBoxSettings)
{
	struct Case
	{
		const char* name;
		std::function<LumoBox*(LumoBox*)> open;
		const char* label;
		border_style border;
		bool vertical;
	};
	// A NULL label gives no border, while an empty one still gives the fancy border. The last case
	// also covers translation and the horizontal direction.
	const Case cases[] = {
	    {"no label", [](LumoBox* r) { return r->OpenBox(NULL, 2, NULL); }, NULL, B_NO_BORDER, true},
	    {"empty label", [](LumoBox* r) { return r->OpenVerticalBox("", 2, NULL); }, "",
	     B_FANCY_BORDER, true},
	    {"translated title", [](LumoBox* r) { return r->OpenHorizontalBox("Group", 2, NULL); },
	     "Gruppe", B_FANCY_BORDER, false},
	};
	// All cases share one root, so each box must be closed before the next is opened, or it would
	// nest.
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		LumoBox* box = test.open(fRoot.get());
		EXPECT_EQ(box->Parent(), fRoot.get());
		if (test.label == NULL)
			EXPECT_EQ(box->Label(), nullptr);
		else
			EXPECT_STREQ(box->Label(), test.label);
		EXPECT_EQ(box->Border(), test.border);
		EXPECT_EQ(box->IsVertical(), test.vertical);
		EXPECT_EQ(box->Proportion(), 2);
		// Later calls add to the new box until it is closed.
		EXPECT_EQ(fRoot->AddButton("x", "x", NULL, 0)->Parent(), box);
		fRoot->CloseBox();
		EXPECT_EQ(fRoot->AddButton("y", "y", NULL, 0)->Parent(), fRoot.get());
	}
}

TEST_F(Building, UnbalancedCloseStaysAtTheBox)
{
	// No box is open here, so the extra close must change nothing: the next button still lands in
	// the root.
	fRoot->CloseBox();
	EXPECT_EQ(fRoot->AddButton("A", "a", NULL, 0)->Parent(), fRoot.get());
}

// Every stock call: the control's class, name, translated label, message,
// resizing mode, and whether it is a stop of keyboard navigation (text
// controls and option pop-ups pass that on to their field).
TEST_F(Building, StockControls)
{
	struct Case
	{
		const char* name;
		std::function<BView*(LumoBox*)> add;
		// What the added view shows as its label.
		std::function<const char*(BView*)> label;
		// The view that takes the keyboard focus for the control.
		std::function<BView*(BView*)> focusView;
		// 0 for the kinds that take no command in their call.
		uint32 what;
		bool navigable;
	};
	// Shared by the cases whose view is a BControl; the string view and the menu field need their
	// own way to the label.
	auto controlLabel = [](BView* view) { return dynamic_cast<BControl*>(view)->Label(); };
	auto itself = [](BView* view) { return view; };
	// The name "Go" is in the translation table and "ctl" is not, so the loop can expect "Los" as
	// the label and an unchanged view name.
	const Case cases[] = {
	    {"string view", [](LumoBox* r) { return (BView*)r->AddStringView("Go", "ctl", NULL); },
	     [](BView* v) { return dynamic_cast<BStringView*>(v)->Text(); }, itself, 0, false},
	    {"button", [](LumoBox* r) { return (BView*)r->AddButton("Go", "ctl", NULL, 'cmd '); },
	     controlLabel, itself, 'cmd ', true},
	    {"check box", [](LumoBox* r) { return (BView*)r->AddCheckBox("Go", "ctl", NULL, 'cmd '); },
	     controlLabel, itself, 'cmd ', true},
	    {"radio button",
	     [](LumoBox* r) { return (BView*)r->AddRadioButton("Go", "ctl", NULL, 'cmd '); },
	     controlLabel, itself, 'cmd ', true},
	    {"text control",
	     [](LumoBox* r) { return (BView*)r->AddTextControl("Go", "ctl", NULL, 'cmd '); },
	     controlLabel, [](BView* v) { return (BView*)dynamic_cast<BTextControl*>(v)->TextView(); },
	     'cmd ', true},
	    {"option pop-up",
	     [](LumoBox* r) { return (BView*)r->AddOptionPup("Go", "ctl", NULL, 'cmd '); },
	     controlLabel,
	     [](BView* v) { return (BView*)dynamic_cast<LumoOptionPup*>(v)->MenuField(); }, 'cmd ',
	     false},
	    {"pop-up field",
	     [](LumoBox* r) {
		     // The call returns the menu, not the field around it, so the field is fetched as the
		     // child added last.
		     r->AddPopUp("Go", "ctl", NULL);
		     return r->ChildAt(r->CountChildren() - 1);
	     },
	     [](BView* v) { return dynamic_cast<BMenuField*>(v)->Label(); }, itself, 0, true},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		BView* view = test.add(fRoot.get());
		EXPECT_EQ(view->Parent(), fRoot.get());
		EXPECT_STREQ(view->Name(), "ctl");
		EXPECT_STREQ(test.label(view), "Los");
		EXPECT_EQ(view->ResizingMode(), B_FOLLOW_LEFT | B_FOLLOW_TOP);
		EXPECT_NE(view->Flags() & B_WILL_DRAW, 0u);
		// Asked of the view that takes the focus: for a text control this is the text view inside,
		// not the control itself.
		EXPECT_EQ((test.focusView(view)->Flags() & B_NAVIGABLE) != 0, test.navigable);
		// The string view and the menu field are no BControls, so the message check is left out
		// for them.
		if (BControl* control = dynamic_cast<BControl*>(view)) {
			EXPECT_EQ(WhatOf(control), test.what);
		}
	}
}

TEST_F(Building, NullLabelAndNoCommandGiveBareControl)
{
	BButton* button = fRoot->AddButton(NULL, "bare", NULL, 0);
	// No label must stay NULL rather than become an empty string, and without a default a command
	// of 0 creates no message.
	EXPECT_EQ(button->Label(), nullptr);
	EXPECT_EQ(button->Message(), nullptr);
}

TEST_F(Building, TextControlMeasuresTranslatedLabel)
{
	BTextControl* control = fRoot->AddTextControl("Go", "name", NULL, 0);
	// Measured on the translation: a control that sized itself by "Go" would get another frame and
	// divider.
	float width = be_plain_font->StringWidth("Los");
	EXPECT_FLOAT_EQ(control->Frame().Width(), 2 * width);
	// The platform's text control keeps its divider on whole pixels.
	EXPECT_NEAR(control->Divider(), width + 4, 0.5);
	// Comparing with a std::string compares the characters, not the pointers.
	EXPECT_EQ(control->Text(), std::string());
}

TEST_F(Building, PopUpReturnsItsMenu)
{
	BPopUpMenu* menu = fRoot->AddPopUp("Go", "choice", "Tip");
	BMenuField* field = dynamic_cast<BMenuField*>(fRoot->ChildAt(0));
	ASSERT_NE(field, nullptr);
	EXPECT_EQ(field->Menu(), menu);
	// The menu's name is a placeholder, which the field shows until an item is marked; from then
	// on the label follows the marked item.
	EXPECT_STREQ(menu->Name(), "?");
	EXPECT_STREQ(field->MenuItem()->Label(), "?");
	EXPECT_TRUE(menu->IsRadioMode());
	EXPECT_TRUE(menu->IsLabelFromMarked());
	EXPECT_EQ(menu->Layout(), B_ITEMS_IN_COLUMN);
	EXPECT_FLOAT_EQ(field->Frame().Width(), 170);
	EXPECT_FLOAT_EQ(field->Divider(), be_plain_font->StringWidth("Los") + 4);
	// The text stays "Tip" although the table has a translation: controls carry it untranslated,
	// unlike the box in the HelpTexts test.
	EXPECT_EQ(HelpTextsOf(field), std::vector<std::string>{"Tip"});
}

TEST_F(Building, OptionPupFrameAndField)
{
	LumoOptionPup* pup = fRoot->AddOptionPup("Go", "opt", NULL, 0);
	// The height is the pop-up's own: as tall as its field needs.
	EXPECT_EQ(pup->Frame().LeftTop(), BPoint(0, 0));
	EXPECT_EQ(pup->Frame().Width(), 100);
	// Stops here if there is no child, since the check two lines down uses it.
	ASSERT_NE(pup->ChildAt(0), nullptr);
	EXPECT_EQ(pup->ChildAt(0), pup->MenuField());
	EXPECT_EQ(pup->ChildAt(0)->ResizingMode(), B_FOLLOW_LEFT | B_FOLLOW_TOP);
}

TEST_F(Building, ColorControl)
{
	BColorControl* control = fRoot->AddColorControl("colour", NULL, 'colr');
	EXPECT_EQ(control->Parent(), fRoot.get());
	EXPECT_STREQ(control->Name(), "colour");
	EXPECT_EQ(control->Layout(), B_CELLS_32x8);
	// This call gets its command directly, with no default set on the root.
	EXPECT_EQ(WhatOf(control), uint32('colr'));
}

// Lists and text views sit in a scroll view that the box holds: it wants
// 50 x 50 and takes the spare room.
TEST_F(Building, ScrolledViews)
{
	struct Case
	{
		const char* name;
		std::function<BView*(LumoBox*)> add;
		uint32 scrollResizing;
	};
	const Case cases[] = {
	    {"list", [](LumoBox* r) { return (BView*)r->AddListView("items", "Tip"); }, B_FOLLOW_NONE},
	    {"outline list",
	     [](LumoBox* r) {
		     // Kept in a variable of its exact type first, so the case also fails to compile if
		     // the call returns something else.
		     BOutlineListView* list = r->AddOutlineListView("items", "Tip");
		     return (BView*)list;
	     },
	     B_FOLLOW_NONE},
	    {"text view", [](LumoBox* r) { return (BView*)r->AddTextView("items", "Tip", 'none'); },
	     B_FOLLOW_ALL_SIDES},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		// A fresh root for each case, so that the scroll view is its only child and the sum of
		// proportions comes from it alone.
		fRoot.reset(new LumoBox());
		BView* target = test.add(fRoot.get());
		ASSERT_EQ(fRoot->CountChildren(), 1);
		CScrollView* scroll = dynamic_cast<CScrollView*>(fRoot->ChildAt(0));
		ASSERT_NE(scroll, nullptr);
		EXPECT_EQ(scroll->Target(), target);
		// This cast and the qualified calls below name the BScrollView part of CScrollView
		// explicitly.
		EXPECT_EQ(target->Parent(), static_cast<BScrollView*>(scroll));
		EXPECT_STREQ(target->Name(), "items");
		EXPECT_EQ(target->ResizingMode(), B_FOLLOW_ALL_SIDES);
		EXPECT_EQ(scroll->BScrollView::ResizingMode(), test.scrollResizing);
		EXPECT_NE(scroll->BScrollView::ScrollBar(B_VERTICAL), nullptr);
		// Scrolling is vertical only: asking for the other bar must give NULL.
		EXPECT_EQ(scroll->BScrollView::ScrollBar(B_HORIZONTAL), nullptr);
		// The help text covers the scroll view and what it holds.
		EXPECT_EQ(HelpTextsOf(target), std::vector<std::string>{"Tip"});

		float width;
		float height;
		static_cast<BScrollView*>(scroll)->GetPreferredSize(&width, &height);
		EXPECT_EQ(width, 50);
		EXPECT_EQ(height, 50);
		// The scroll view is the only child, so a sum of 1 is its own share and it gets all the
		// spare room.
		EXPECT_EQ(fRoot->SumOfChildProportions(), 1);
		// A BRect includes its right and bottom edges, so 199 x 299 covers 200 x 300 pixels. The
		// view must then fill the box from corner to corner.
		fRoot->ResizeTo(199, 299);
		EXPECT_EQ(scroll->BScrollView::Frame(), BRect(0, 0, 199, 299));
	}
}

TEST_F(Building, ListViewIsSingleSelection)
{
	BListView* list = fRoot->AddListView("items", NULL);
	EXPECT_EQ(list->ListType(), B_SINGLE_SELECTION_LIST);
	// Compared as a whole, not masked, so an additional flag fails the test as well.
	EXPECT_EQ(list->Flags(), B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
}

TEST_F(Building, HelpTexts)
{
	LumoBox* group = fRoot->OpenBox("Group", 0, "Tip");
	fRoot->CloseBox();
	// On the box itself only, translated.
	EXPECT_EQ(HelpTextsOf(group), std::vector<std::string>{"Hinweis"});

	BView* panel = new BView(BRect(0, 0, 10, 10), "panel", B_FOLLOW_NONE, 0);
	BView* inner = new BView(BRect(0, 0, 5, 5), "inner", B_FOLLOW_NONE, 0);
	// Attached before AddView(), so the help text has a subtree to reach.
	panel->AddChild(inner);
	// Another filter of the view stays untouched.
	BMessageFilter* other = new BMessageFilter(B_MOUSE_DOWN);
	inner->AddFilter(other);
	fRoot->AddView(panel, NULL, "Tip");
	// The whole subtree, untranslated (the status line translates).
	EXPECT_EQ(HelpTextsOf(panel), std::vector<std::string>{"Tip"});
	EXPECT_EQ(HelpTextsOf(inner), std::vector<std::string>{"Tip"});

	// A new text replaces the old one: the lists hold one entry, not two.
	fRoot->SetHelpTextOf("Other", panel);
	EXPECT_EQ(HelpTextsOf(panel), std::vector<std::string>{"Other"});
	EXPECT_EQ(HelpTextsOf(inner), std::vector<std::string>{"Other"});

	// NULL takes the help text away from the whole subtree.
	fRoot->SetHelpTextOf(NULL, panel);
	EXPECT_TRUE(HelpTextsOf(panel).empty());
	EXPECT_TRUE(HelpTextsOf(inner).empty());
	ASSERT_NE(inner->FilterList(), nullptr);
	// Only the plain filter is left, and it is the same object as before, so removal picks out
	// help texts and spares other filters.
	EXPECT_EQ(inner->FilterList()->CountItems(), 1);
	EXPECT_EQ(inner->FilterList()->ItemAt(0), other);

	group->SetHelpText(NULL);
	EXPECT_TRUE(HelpTextsOf(group).empty());
}

TEST_F(Building, RemoveView)
{
	BButton* first = fRoot->AddButton("A", "a", NULL, 0);
	fRoot->OpenBox(NULL, 0, NULL);
	BButton* nested = fRoot->AddButton("B", "b", NULL, 0);
	fRoot->CloseBox();

	// The nested button is a child of the inner box, not of the root, so the call refuses and
	// leaves it where it is.
	EXPECT_FALSE(fRoot->RemoveView(nested));
	EXPECT_NE(nested->Parent(), nullptr);
	EXPECT_TRUE(fRoot->RemoveView(first));
	EXPECT_EQ(first->Parent(), nullptr);
	// A removed view belongs to the caller again; the root will not delete it.
	delete first;
}

TEST_F(Building, OptionPupMarksEveryOptionOfTheValue)
{
	struct Case
	{
		const char* name;
		bool radio;
		// One entry per option in the order added: one, seven, three, seven again.
		std::vector<bool> marked;
	};
	// In radio mode only one item stays marked: the last one marked wins.
	const Case cases[] = {
	    {"radio menu", true, {false, false, false, true}},
	    {"plain menu", false, {false, true, false, true}},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		fRoot.reset(new LumoBox());
		LumoOptionPup* pup = fRoot->AddOptionPup("Go", "opt", NULL, 0);
		pup->AddOption("one", 1);
		pup->AddOption("seven", 7);
		pup->AddOption("three", 3);
		pup->AddOption("seven again", 7);
		BMenu* menu = pup->MenuField()->Menu();
		// Set before selecting, as the mode decides what marking does: in radio mode marking the
		// second "seven" takes the mark off the first.
		menu->SetRadioMode(test.radio);

		EXPECT_EQ(pup->SelectOptionFor(7), B_OK);
		EXPECT_EQ(pup->Value(), 7);
		std::vector<bool> marked;
		for (int32 i = 0; i < menu->CountItems(); i++)
			marked.push_back(menu->ItemAt(i)->IsMarked());
		EXPECT_EQ(marked, test.marked);

		// An unknown value is reported as an error; the next line then selects by name instead of
		// by value.
		EXPECT_EQ(pup->SelectOptionFor(99), B_ERROR);
		EXPECT_EQ(pup->SelectOptionFor("three"), B_OK);
		EXPECT_EQ(pup->Value(), 3);
	}
}

// In real windows: layout when a tree is attached and when it changes.
class BuildingInWindow : public WindowTestFixture
{
protected:
	void TearDown() override
	{
		// Still NULL if a test stopped before it made its window.
		if (fWindow != NULL)
			CloseWindow(fWindow);
		WindowTestFixture::TearDown();
	}

	LumoWindow* fWindow = NULL;
};

TEST_F(BuildingInWindow, UnattachedBoxLaysOutOnlyWhenRooted)
{
	fWindow = new LumoWindow("unattached", false, NULL, 0);
	LumoBox* root = new LumoBox();
	BButton* button = root->AddButton("OK", "ok", NULL, 0);
	// Kept to show that adding a second button to a box outside a window moves nothing.
	BRect created = button->Frame();
	root->AddButton("Cancel", "cancel", NULL, 0);
	EXPECT_EQ(button->Frame(), created);

	// Attaching the root triggers the first layout, which puts the button 10 pixels in from the
	// left and the top.
	fWindow->SetRoot(root);
	float width;
	float height;
	button->GetPreferredSize(&width, &height);
	EXPECT_EQ(button->Frame().LeftTop(), BPoint(10, 10));
	EXPECT_FLOAT_EQ(button->Frame().Height(), height);
	// Shown after the checks: Show() starts the window's thread, so until then no other thread
	// touches the frames.
	fWindow->Show();
}

TEST_F(BuildingInWindow, AddAndRemoveInShownWindowRelayPath)
{
	fWindow = new LumoWindow("shown", false, NULL, 0);
	LumoBox* root = new LumoBox();
	LumoBox* row = root->OpenHorizontalBox(NULL, 0, NULL);
	BButton* first = root->AddButton("First", "first", NULL, 0);
	root->CloseBox();
	BButton* below = root->AddButton("Below", "below", NULL, 0);
	fWindow->SetRoot(root);
	fWindow->Show();
	ASSERT_TRUE(testing_api::WaitForIdle());

	// The window's thread is running now, so its views may be changed and measured only under the
	// lock.
	ASSERT_TRUE(fWindow->Lock());
	float oldWidth = fWindow->Bounds().Width();
	BButton* added = row->AddButton("A much longer second button", "second", NULL, 0);

	// Placed in the row right of the first, and the window grew to fit.
	EXPECT_FLOAT_EQ(added->Frame().left, first->Frame().right + 1 + 10);
	float rowWidth;
	row->GetPreferredSize(&rowWidth, NULL);
	// The row spans the window less a margin of 10 on either side.
	EXPECT_FLOAT_EQ(row->Frame().Width(), fWindow->Bounds().Width() - 20);
	EXPECT_GT(fWindow->Bounds().Width(), oldWidth);
	EXPECT_GE(fWindow->Bounds().Width(), rowWidth + 20);
	// The same step downwards: the last pixel row, plus 1, plus the gap of 10.
	EXPECT_FLOAT_EQ(below->Frame().top, row->Frame().bottom + 1 + 10);

	// Removing the row moves what follows up.
	float rowBottom = row->Frame().bottom;
	EXPECT_TRUE(root->RemoveView(row));
	// With the row gone, the lower button moves up to the top margin.
	EXPECT_FLOAT_EQ(below->Frame().top, 10);
	EXPECT_LT(below->Frame().top, rowBottom);
	fWindow->Unlock();
	// Detached by RemoveView(), so the window no longer owns the row; deleting it frees its two
	// buttons as well.
	delete row;
}

// Collects what reaches it, for the test thread to read after idle.
class Recorder : public BLooper
{
public:
	Recorder() : BLooper("recorder") {}
	void MessageReceived(BMessage* message) override
	{
		// Runs in the recorder's own thread while the test thread may call Take(), so both lock
		// the vector.
		std::lock_guard<std::mutex> lock(fLock);
		fMessages.push_back(*message);
	}
	std::vector<BMessage> Take()
	{
		std::lock_guard<std::mutex> lock(fLock);
		std::vector<BMessage> taken;
		// Swapping empties the store, so the next call returns only what came in since.
		taken.swap(fMessages);
		return taken;
	}

private:
	std::mutex fLock;
	std::vector<BMessage> fMessages;
};

class VerboseTextControlTest : public WindowTestFixture
{
protected:
	void SetUp() override
	{
		WindowTestFixture::SetUp();
		// A looper apart from the window, so that messages can still be read after the window has
		// closed.
		fRecorder = new Recorder();
		fRecorder->Run();
		fWindow = new BWindow(BRect(100, 100, 399, 199), "verbose", B_TITLED_WINDOW, 0);
		fControl = new LumoVerboseTextControl(BRect(10, 10, 289, 34), "name", "Name", "",
		                                      new BMessage('name'), B_FOLLOW_LEFT | B_FOLLOW_TOP,
		                                      B_WILL_DRAW | B_NAVIGABLE);
		// Sends the control's messages to the recorder instead of the window.
		fControl->SetTarget(fRecorder);
		fWindow->AddChild(fControl);
		fOther = new BButton(BRect(10, 50, 100, 74), "other", "Other", NULL);
		fWindow->AddChild(fOther);
		fWindow->Show();
		ASSERT_TRUE(testing_api::WaitForIdle());
		// The click gives the text view the focus, so the typed text lands there. Each test thus
		// starts with changed text that has not been sent yet.
		testing_api::Click(fWindow, testing_api::CenterOf(fControl->TextView()));
		testing_api::TypeString(fWindow, "hello");
		ASSERT_TRUE(testing_api::WaitForIdle());
	}
	void TearDown() override
	{
		// Found by title because the Enter test has already closed the window, which leaves
		// fWindow pointing at a deleted object. The search gives NULL then.
		CloseWindow(testing_api::FindWindow("verbose"));
		// Quit() needs the looper locked and deletes it, so it is not deleted here.
		if (fRecorder->Lock())
			fRecorder->Quit();
		WindowTestFixture::TearDown();
	}

	Recorder* fRecorder = NULL;
	BWindow* fWindow = NULL;
	LumoVerboseTextControl* fControl = NULL;
	BButton* fOther = NULL;
};

TEST_F(VerboseTextControlTest, EnterSendsTextAndClosesWindow)
{
	testing_api::TypeKey(fWindow, B_ENTER);
	ASSERT_TRUE(testing_api::WaitForIdle());

	// Searched by title, as the pointer must not be used once the window is gone.
	EXPECT_EQ(testing_api::FindWindow("verbose"), nullptr);
	std::vector<BMessage> received = fRecorder->Take();
	// Exactly one: losing the focus while closing must not send the changed text a second time.
	ASSERT_EQ(received.size(), 1u);
	EXPECT_EQ(received[0].what, uint32('name'));
	EXPECT_STREQ(received[0].FindString("logtext"), "hello");
}

TEST_F(VerboseTextControlTest, OtherInvocationKeepsWindowOpen)
{
	// Leaving the field with changed text invokes it, here from a Tab key.
	testing_api::TypeKey(fWindow, B_TAB);
	ASSERT_TRUE(testing_api::WaitForIdle());

	// The very same window is still there, so only Enter closes it.
	EXPECT_EQ(testing_api::FindWindow("verbose"), fWindow);
	std::vector<BMessage> received = fRecorder->Take();
	ASSERT_EQ(received.size(), 1u);
	EXPECT_EQ(received[0].what, uint32('name'));
	// The message comes without the text here: "logtext" is added for Enter, not when the focus
	// leaves.
	EXPECT_FALSE(received[0].HasString("logtext"));
}

} // namespace
