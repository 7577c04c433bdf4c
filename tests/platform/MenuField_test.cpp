// BMenuField driven through real events: opening its menu by mouse and
// keyboard, choosing, what the label and the targets show afterwards, its
// preferred size and a few pixels.

#include <gtest/gtest.h>

#include <Looper.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <PopUpMenu.h>
#include <SeparatorItem.h>
#include <Window.h>

#include "MenuTestFixture.h"
#include "MenuTesting.h"

#include <algorithm>
#include <vector>

namespace testing_api = platform::testing;

namespace {

const uint32 kPick = 'pick';
const char* const kChoices[] = {"Alpha", "Beta", "Gamma"};

// Builds a fresh menu on each call, to be handed to a field. Each item has its own kPick message,
// and the title "?" is what the button shows while no item is marked.
BPopUpMenu* MakeChoices()
{
	BPopUpMenu* menu = new BPopUpMenu("?");
	for (const char* label : kChoices)
		menu->AddItem(new BMenuItem(label, new BMessage(kPick)));
	return menu;
}

// Stops at the NULL that ItemAt() returns past the last item. The result follows menu order, so
// {false, true, false} means that only the second item is marked.
std::vector<bool> Marks(BMenu* menu)
{
	std::vector<bool> marks;
	for (int32 i = 0; BMenuItem* item = menu->ItemAt(i); i++)
		marks.push_back(item->IsMarked());
	return marks;
}

} // namespace

class MenuFieldTest : public MenuTestFixture
{
protected:
	// Once Show() has been called the window runs in its own thread, so tests lock it before they
	// touch the field. The field now belongs to the window.
	void MakeWindow(BMenuField* field)
	{
		fWindow = new InboxWindow(&fInbox, BRect(100, 100, 399, 249), "fields");
		fField = field;
		fWindow->AddChild(field);
		fWindow->Show();
	}

	// The frame starts empty so that the field picks its own height from the font; only the width
	// is then set, to 200.
	BMenuField* MakeField()
	{
		BMenuField* field = new BMenuField(BRect(0, 0, -1, -1), "colour", "Colour:", MakeChoices());
		field->MoveTo(10, 10);
		field->ResizeTo(200, field->Bounds().Height());
		return field;
	}

	BMenuField* fField = NULL;
};

TEST_F(MenuFieldTest, TheButtonShowsTheMarkedItem)
{
	BMenuField* field = MakeField();
	BMenu* menu = field->Menu();
	ASSERT_NE(field->MenuBar(), nullptr);
	EXPECT_EQ(field->MenuBar()->Parent(), field);
	EXPECT_EQ(field->MenuItem()->Submenu(), menu);
	EXPECT_STREQ(field->MenuItem()->Label(), "?") << "the title while nothing is marked";
	menu->ItemAt(2)->SetMarked(true);
	EXPECT_STREQ(field->MenuItem()->Label(), "Gamma");
	EXPECT_STREQ(field->Label(), "Colour:");
	// This field was never added to a window, so the test has to delete it.
	delete field;
}

TEST_F(MenuFieldTest, ChoosingMarksTheItemAndDeliversToTheWindow)
{
	MakeWindow(MakeField());
	ASSERT_TRUE(fWindow->Lock());
	BMenu* menu = fField->Menu();
	// Another item is marked beforehand, so the choice has to move the mark and not just set one.
	menu->ItemAt(0)->SetMarked(true);
	BMenuItem* beta = menu->ItemAt(1);
	// Read while the window is locked and in screen coordinates, to compare with the frame of the
	// menu's own window.
	BRect button = fField->ConvertToScreen(fField->MenuBar()->Frame());
	fWindow->Unlock();

	BWindow* menuWindow = testing_api::OpenMenuField(fField);
	ASSERT_NE(menuWindow, nullptr);
	EXPECT_EQ(testing_api::OpenMenu(), menu);
	EXPECT_EQ(menuWindow->Frame().left, button.left);
	EXPECT_GE(menuWindow->Frame().Width(), button.Width()) << "at least as wide as the button";

	EXPECT_TRUE(testing_api::ChooseMenuItem(menuWindow, "Beta"));
	EXPECT_FALSE(testing_api::IsMenuOpen());
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(Marks(menu), (std::vector<bool>{false, true, false}));
	EXPECT_STREQ(fField->MenuItem()->Label(), "Beta");
	EXPECT_EQ(menu->FindMarked(), beta);
	fWindow->Unlock();
	std::vector<BMessage> received = fInbox.Take(kPick);
	ASSERT_EQ(received.size(), 1u);
	// Invoking an item adds these fields to its message: the item itself, its index (1 for "Beta")
	// and the time.
	void* source = NULL;
	received[0].FindPointer("source", &source);
	EXPECT_EQ(source, beta);
	EXPECT_EQ(received[0].FindInt32("index"), 1);
	EXPECT_GT(received[0].FindInt64("when"), 0);
}

TEST_F(MenuFieldTest, ItemsDeliverToTheirTarget)
{
	// Declared before the looper that fills it, so it is still there when the collector quits.
	MessageInbox targetInbox;
	InboxLooper* collector = new InboxLooper(&targetInbox);
	collector->Run();
	MakeWindow(MakeField());
	ASSERT_TRUE(fWindow->Lock());
	fField->Menu()->SetTargetForItems(collector);
	fWindow->Unlock();

	ASSERT_TRUE(testing_api::ChooseMenuItem(testing_api::OpenMenuField(fField), "Gamma"));
	EXPECT_EQ(targetInbox.Take(kPick).size(), 1u);
	// A target set for the items replaces the window; the message is not delivered to both.
	EXPECT_EQ(fInbox.Take(kPick).size(), 0u);
	ASSERT_TRUE(collector->Lock());
	collector->Quit();
}

TEST_F(MenuFieldTest, ADisabledFieldDoesNotOpen)
{
	MakeWindow(MakeField());
	ASSERT_TRUE(fWindow->Lock());
	fField->SetEnabled(false);
	EXPECT_FALSE(fField->IsEnabled());
	EXPECT_FALSE(fField->Menu()->IsEnabled());
	// A point in the label, 5 pixels from the left and halfway down. It is kept in screen
	// coordinates and converted to the window's for the click.
	BPoint label(5, fField->Bounds().Height() / 2);
	label = fField->ConvertToScreen(label);
	fWindow->Unlock();
	EXPECT_EQ(testing_api::OpenMenuField(fField), nullptr);
	testing_api::Click(fWindow, fWindow->ConvertFromScreen(label));
	testing_api::WaitForIdle();
	EXPECT_FALSE(testing_api::IsMenuOpen());

	ASSERT_TRUE(fWindow->Lock());
	fField->SetEnabled(true);
	fWindow->Unlock();
	// Opening the same field once enabled shows that the disabled state alone kept it shut.
	EXPECT_NE(testing_api::OpenMenuField(fField), nullptr);
}

TEST_F(MenuFieldTest, KeyboardOpensAndChooses)
{
	MakeWindow(MakeField());
	ASSERT_TRUE(fWindow->Lock());
	fField->Menu()->ItemAt(0)->SetMarked(true);
	fField->MakeFocus(true);
	fWindow->Unlock();

	const struct
	{
		const char* name;
		uint32 openKey;
	} kOpeners[] = {{"space", B_SPACE}, {"down arrow", B_DOWN_ARROW}};
	// Each pass moves one item on from the marked one: the first goes from "Alpha" to "Beta", the
	// second from "Beta" to "Gamma". Hence the final label and the two messages. The second pass
	// also needs the field to have kept the focus.
	for (const auto& opener : kOpeners) {
		testing_api::TypeKey(fWindow, opener.openKey);
		testing_api::WaitForIdle();
		BWindow* menuWindow = testing_api::OpenMenuWindow();
		ASSERT_NE(menuWindow, nullptr) << opener.name;
		// The marked item is highlighted; down moves to the next one.
		testing_api::TypeKey(menuWindow, B_DOWN_ARROW);
		testing_api::TypeKey(menuWindow, B_ENTER);
		testing_api::WaitForIdle();
		EXPECT_FALSE(testing_api::IsMenuOpen()) << opener.name;
	}
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_STREQ(fField->MenuItem()->Label(), "Gamma");
	EXPECT_TRUE(fWindow->IsActive()) << "the window gets the keyboard back";
	fWindow->Unlock();
	EXPECT_EQ(fInbox.Take(kPick).size(), 2u);
}

TEST_F(MenuFieldTest, PreferredSizeAndDivider)
{
	BMenuField* field = MakeField();
	field->Menu()->AddItem(new BMenuItem("A considerably longer choice", NULL));
	float width, height;
	field->GetPreferredSize(&width, &height);
	float label = field->StringWidth("Colour:");
	float widest = field->StringWidth("A considerably longer choice");
	EXPECT_GT(width, label + widest);
	// Allows up to 60 pixels for margins and the pop-up marker, so the width must follow the
	// longest item without being wasteful.
	EXPECT_LT(width, label + widest + 60);
	font_height fh;
	field->GetFontHeight(&fh);
	EXPECT_GT(height, fh.ascent + fh.descent);
	EXPECT_EQ(field->Bounds().Height(), height) << "the field takes its font's height";

	// The button starts at the divider and spans the rest of the field.
	EXPECT_GE(field->Divider(), label);
	field->SetDivider(80);
	EXPECT_EQ(field->Divider(), 80);
	BRect button = field->MenuBar()->Frame();
	// Leaves 2 pixels of slack for the button's inset; the check of the right edge below allows 3
	// of the field's 300.
	EXPECT_GE(button.left, 80);
	EXPECT_LE(button.left, 82);
	field->ResizeTo(300, field->Bounds().Height());
	EXPECT_GE(field->MenuBar()->Frame().right, 297);
	field->GetPreferredSize(&width, &height);
	// The divider at 80 now counts in place of the label's own width, so the preferred width has
	// to grow with it.
	EXPECT_GT(width, 80 + widest) << "with the divider moved right of the label";
	field->ResizeToPreferred();
	EXPECT_EQ(field->Bounds().Width(), width);
	EXPECT_GT(field->MenuBar()->Frame().Width(), widest);
	delete field;
}

TEST_F(MenuFieldTest, Pixels)
{
	MakeWindow(MakeField());
	ASSERT_TRUE(fWindow->Lock());
	fField->Menu()->ItemAt(1)->SetMarked(true);
	BRect button = fField->ConvertToScreen(fField->MenuBar()->Frame());
	// Goes through screen coordinates into the window's, which are the ones used to address pixels
	// in the captured image.
	button = fWindow->ConvertFromScreen(button);
	BRect labelArea =
	    fField->ConvertToScreen(BRect(0, 0, fField->Divider() - 1, fField->Bounds().bottom));
	labelArea = fWindow->ConvertFromScreen(labelArea);
	fWindow->Unlock();

	// Counts pixels whose red, green and blue add up to less than 240 of 765, such as dark text;
	// lighter pixels are left out.
	auto darkIn = [](const testing_api::Image& image, BRect area) {
		int32 count = 0;
		for (int32 y = int32(area.top); y <= int32(area.bottom); y++) {
			for (int32 x = int32(area.left); x <= int32(area.right); x++) {
				rgb_color pixel = image.Pixel(x, y);
				count += pixel.red + pixel.green + pixel.blue < 240;
			}
		}
		return count;
	};
	testing_api::Image enabled = testing_api::Capture(fWindow);
	rgb_color face = tint_color(ui_color(B_MENU_BACKGROUND_COLOR), B_LIGHTEN_1_TINT);
	// Two pixels in from the corner, to sample the button's face and not its border.
	EXPECT_EQ(enabled.Pixel(int32(button.left + 2), int32(button.top + 2)), face);
	EXPECT_GT(darkIn(enabled, labelArea), 20) << "the label";
	EXPECT_GT(darkIn(enabled, button.InsetByCopy(2, 2)), 20) << "the choice";

	// Disabled, the label and the choice turn lighter.
	ASSERT_TRUE(fWindow->Lock());
	fField->SetEnabled(false);
	fWindow->Unlock();
	testing_api::Image disabled = testing_api::Capture(fWindow);
	// The same areas had more than 20 dark pixels before, so zero means that the text was redrawn
	// lighter throughout.
	EXPECT_EQ(darkIn(disabled, labelArea), 0);
	EXPECT_EQ(darkIn(disabled, button.InsetByCopy(2, 2)), 0);
}

TEST_F(MenuFieldTest, TightDividersAndNarrowButtonsKeepTheirText)
{
	// A label followed by a divider 4 px after it draws whole: the same ink
	// as with plenty of room. A 38 px button still shows a two-digit choice.
	BPopUpMenu* days = new BPopUpMenu("?");
	days->AddItem(new BMenuItem("14", new BMessage(kPick)));
	days->ItemAt(0)->SetMarked(true);
	BMenuField* tight = new BMenuField(BRect(10, 10, 10 + 38, 30), "tight", "Format", days);
	BMenuField* roomy = new BMenuField(BRect(10, 50, 200, 70), "roomy", "Format", MakeChoices());
	MakeWindow(tight);
	ASSERT_TRUE(fWindow->Lock());
	// The window is already showing, so the second field is added under its lock. It stays outside
	// fField, which holds the tight one.
	fWindow->AddChild(roomy);
	const float labelWidth = tight->StringWidth("Format");
	tight->SetDivider(labelWidth + 4);
	// The divider sits at the label's width plus 4, so this total leaves exactly 38 pixels for the
	// button.
	tight->ResizeTo(labelWidth + 4 + 38, tight->Bounds().Height());
	roomy->SetDivider(labelWidth + 40);
	// Ends one pixel before the tight field's divider. Both label areas have the same size, so
	// their ink can be compared directly.
	BRect tightLabel = tight->ConvertToScreen(BRect(0, 0, labelWidth + 3, tight->Bounds().bottom));
	BRect roomyLabel = roomy->ConvertToScreen(BRect(0, 0, labelWidth + 3, roomy->Bounds().bottom));
	BRect button = tight->ConvertToScreen(tight->MenuBar()->Frame().InsetByCopy(2, 2));
	tightLabel = fWindow->ConvertFromScreen(tightLabel);
	roomyLabel = fWindow->ConvertFromScreen(roomyLabel);
	button = fWindow->ConvertFromScreen(button);
	fWindow->Unlock();

	testing_api::Image image = testing_api::Capture(fWindow);
	auto ink = [&image](BRect area) {
		int32 count = 0;
		for (int32 y = int32(area.top); y <= int32(area.bottom); y++) {
			for (int32 x = int32(area.left); x <= int32(area.right); x++) {
				rgb_color pixel = image.Pixel(x, y);
				count += pixel.red + pixel.green + pixel.blue < 240;
			}
		}
		return count;
	};
	// Guards the comparison below, which two blank labels would also pass.
	EXPECT_GT(ink(roomyLabel), 20);
	EXPECT_EQ(ink(tightLabel), ink(roomyLabel)) << "the label was cut short";
	BRect text = button;
	text.right -= 16; // leave out the pop-up marker
	EXPECT_GT(ink(text), 20) << "the choice shows as an ellipsis";
}

TEST_F(MenuFieldTest, DeletingTheFieldWhileItsMenuIsOpen)
{
	MakeWindow(MakeField());
	ASSERT_NE(testing_api::OpenMenuField(fField), nullptr);
	ASSERT_TRUE(fWindow->Lock());
	// Detached first, so the window no longer holds the field when it is deleted, all under the
	// window's lock.
	fField->RemoveSelf();
	delete fField;
	fWindow->Unlock();
	// Checked before waiting: the menu must be closed by the time the delete is done, not at some
	// later event.
	EXPECT_FALSE(testing_api::IsMenuOpen());
	testing_api::WaitForIdle();
	EXPECT_EQ(fInbox.Take(kPick).size(), 0u);
}

TEST_F(MenuFieldTest, ASeparatorCanBeMarkedToShowNoChoice)
{
	BMenuField* field = MakeField();
	BMenu* menu = field->Menu();
	menu->ItemAt(1)->SetMarked(true);
	// Inserted at index 0, so "Beta" moves from index 1 to 2. Marking the separator then takes the
	// mark away from it, and the button shows an empty label instead of the title "?".
	menu->AddItem(new BSeparatorItem, 0);
	menu->ItemAt(0)->SetMarked(true);
	EXPECT_FALSE(menu->ItemAt(2)->IsMarked());
	EXPECT_STREQ(field->MenuItem()->Label(), "");
	EXPECT_EQ(menu->FindMarkedIndex(), 0);
	delete field;
}
