// Menus, menu items, menu bars and pop-up menus: the item list and its
// marks, and menus opened, navigated and chosen from through real events.

#include <gtest/gtest.h>

#include <Looper.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <OS.h>
#include <PopUpMenu.h>
#include <SeparatorItem.h>
#include <Window.h>

#include "MenuTestFixture.h"
#include "MenuTesting.h"

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace testing_api = platform::testing;

namespace {

// The command codes of the items MakeFileMenu creates. The tests tell which item was invoked by
// taking one code from the window's inbox, so the four must stay distinct.
const uint32 kOpen = 'open';
const uint32 kClose = 'clos';
const uint32 kSave = 'save';
const uint32 kNested = 'nest';

// Pixels of the area about as dark as text: labels are drawn smoothed, so
// few of their pixels are exactly the text colour.
int32 CountDark(const platform::testing::Image& image, BRect area)
{
	int32 count = 0;
	// Both edges belong to the area, so a rectangle from 0 to 16 covers 17 columns.
	for (int32 y = int32(area.top); y <= int32(area.bottom); y++) {
		for (int32 x = int32(area.left); x <= int32(area.right); x++) {
			rgb_color pixel = image.Pixel(x, y);
			// The channels are added as int, so the sum does not wrap at 255. Three channels of 79
			// give 237 and count; three of 80 give 240 and do not. Pixels that are not fully
			// opaque are left out however dark they are.
			count += pixel.alpha == 255 && pixel.red + pixel.green + pixel.blue < 240;
		}
	}
	return count;
}

BMenuItem* SourceOf(const BMessage& message)
{
	// Starts as NULL because the result of FindPointer is not looked at. The callers only compare
	// the pointer with an item they know and do not dereference it.
	void* source = NULL;
	message.FindPointer("source", &source);
	return static_cast<BMenuItem*>(source);
}

std::vector<BMenuItem*> Items(BMenu* menu)
{
	std::vector<BMenuItem*> items;
	// The loop ends at the first NULL, so it relies on ItemAt answering NULL past the last item,
	// which AddingAndLookingUp checks as well.
	for (int32 i = 0; BMenuItem* item = menu->ItemAt(i); i++)
		items.push_back(item);
	return items;
}

// A menu of three items, a separator and a submenu:
//   Open (Alt+O) | Close | --- | More > (Nested, Save (Alt+Shift+S))
BMenu* MakeFileMenu()
{
	// The tests address these items by position: Open is 0, Close 1, the separator 2 and More 3,
	// with Nested and Save at 0 and 1 of the submenu. Inserting an item here shifts those numbers
	// throughout the suite. The caller owns the menu until it is added to a bar.
	BMenu* file = new BMenu("File");
	file->AddItem(new BMenuItem("Open", new BMessage(kOpen), 'O'));
	file->AddItem(new BMenuItem("Close", new BMessage(kClose)));
	file->AddSeparatorItem();
	BMenu* more = new BMenu("More");
	more->AddItem(new BMenuItem("Nested", new BMessage(kNested)));
	// This shortcut is given in lower case and Open's in upper case. CommandShortcutsInvokeItems
	// types each in the other case, so matching has to ignore the case of the letter.
	more->AddItem(new BMenuItem("Save", new BMessage(kSave), 's', B_SHIFT_KEY));
	file->AddItem(more);
	return file;
}

} // namespace

// #pragma mark - The item list

TEST(MenuItems, AddingAndLookingUp)
{
	BMenu menu("menu");
	BMenuItem* a = new BMenuItem("A", new BMessage('a'));
	BMenuItem* b = new BMenuItem("B", new BMessage('b'));
	BMenuItem* c = new BMenuItem("C", NULL);
	EXPECT_TRUE(menu.AddItem(a));
	EXPECT_TRUE(menu.AddItem(c));
	// Added last but at index 1, so it pushes C from 1 to 2 and the order becomes A, B, C.
	EXPECT_TRUE(menu.AddItem(b, 1));
	EXPECT_EQ(Items(&menu), (std::vector<BMenuItem*>{a, b, c}));
	EXPECT_EQ(a->Menu(), &menu);

	// Refused additions change nothing.
	BMenuItem* stray = new BMenuItem("stray", NULL);
	// With three items the position after the last one is 3, so 4 would leave a gap.
	EXPECT_FALSE(menu.AddItem(stray, 4));
	EXPECT_FALSE(menu.AddItem(stray, -1));
	EXPECT_FALSE(menu.AddItem(a));
	// The cast selects the overload for items; a bare NULL would fit the one for submenus just as
	// well.
	EXPECT_FALSE(menu.AddItem(static_cast<BMenuItem*>(NULL)));
	EXPECT_EQ(menu.CountItems(), 3);
	EXPECT_EQ(stray->Menu(), nullptr);

	const struct
	{
		const char* name;
		int32 index;
		BMenuItem* expected;
	} kLookups[] = {
	    {"first", 0, a},
	    {"last", 2, c},
	    {"negative", -1, NULL},
	    {"past the end", 3, NULL},
	    {"far past the end", 99, NULL},
	};
	for (const auto& lookup : kLookups)
		EXPECT_EQ(menu.ItemAt(lookup.index), lookup.expected) << lookup.name;
	EXPECT_EQ(menu.IndexOf(b), 1);
	EXPECT_EQ(menu.IndexOf(stray), -1);
	EXPECT_EQ(menu.SubmenuAt(0), nullptr);
	// No menu accepted this item, so the test still owns it. The other three belong to the menu.
	delete stray;
}

TEST(MenuItems, FindItemSearchesSubmenus)
{
	BMenu* file = MakeFileMenu();
	BMenu* more = file->SubmenuAt(3);
	ASSERT_NE(more, nullptr);
	EXPECT_EQ(more->Supermenu(), file);
	EXPECT_EQ(more->Superitem(), file->ItemAt(3));
	EXPECT_STREQ(file->ItemAt(3)->Label(), "More");
	EXPECT_EQ(file->IndexOf(more), 3);

	EXPECT_EQ(file->FindItem("Close"), file->ItemAt(1));
	// Save is not in the file menu itself: the search has to go down into More to find it, by
	// label here and by command for Nested below.
	EXPECT_EQ(file->FindItem("Save"), more->ItemAt(1));
	EXPECT_EQ(file->FindItem(kNested), more->ItemAt(0));
	EXPECT_EQ(file->FindItem(kOpen), file->ItemAt(0));
	EXPECT_EQ(file->FindItem("Missing"), nullptr);
	EXPECT_EQ(file->FindItem(uint32('none')), nullptr);
	EXPECT_EQ(file->FindItem(static_cast<const char*>(NULL)), nullptr);
	delete file;
}

TEST(MenuItems, RemovingItems)
{
	BMenu* file = MakeFileMenu();
	BMenuItem* open = file->ItemAt(0);
	BMenu* more = file->SubmenuAt(3);

	// A range that does not fit changes nothing.
	EXPECT_FALSE(file->RemoveItems(2, 3));
	// The call above asks for items 2 to 4 where the last index is 3. This one starts before the
	// first item.
	EXPECT_FALSE(file->RemoveItems(-1, 1));
	EXPECT_EQ(file->CountItems(), 4);

	EXPECT_TRUE(file->RemoveItem(open));
	EXPECT_EQ(open->Menu(), nullptr);
	EXPECT_FALSE(file->RemoveItem(open));
	// Removing an item hands it back to the caller, so it must be deleted here, and only after the
	// second removal has been tried with it.
	delete open;

	// The submenu's item goes; the submenu is the caller's.
	EXPECT_TRUE(file->RemoveItem(more));
	EXPECT_EQ(more->Supermenu(), nullptr);
	EXPECT_EQ(more->Superitem(), nullptr);
	EXPECT_EQ(file->CountItems(), 2);
	delete more;

	// The cast keeps the 0 an index; a plain 0 can also be read as a null pointer and match the
	// overloads that take one. Close is now first, as Open and More have gone.
	BMenuItem* close = file->RemoveItem(int32(0));
	ASSERT_NE(close, nullptr);
	EXPECT_STREQ(close->Label(), "Close");
	EXPECT_EQ(file->RemoveItem(int32(5)), nullptr);
	delete close;

	// Only the separator is left. The third argument has the menu delete what it removes, so there
	// is nothing to clean up afterwards.
	EXPECT_TRUE(file->RemoveItems(0, 1, true));
	EXPECT_EQ(file->CountItems(), 0);
	delete file;
}

// A range goes at once: the others keep their order, the removed items
// belong to no menu, and the label of a pop-up whose marked item went back
// to its name.
TEST(MenuItems, RemovingARange)
{
	BMenu* top = new BMenu("top");
	BPopUpMenu* choices = new BPopUpMenu("?");
	std::vector<BMenuItem*> items;
	for (const char* label : {"A", "B", "C", "D", "E", "F"}) {
		items.push_back(new BMenuItem(label, new BMessage('pick')));
		choices->AddItem(items.back());
	}
	top->AddItem(choices);
	// Marks D, which lies inside the range removed below, so that the removal also has to undo the
	// label taken from it.
	items[3]->SetMarked(true);
	EXPECT_STREQ(choices->Superitem()->Label(), "D");

	// Three items from index 2 are C, D and E, which leaves A, B and F. Without the third argument
	// they are not deleted, so the pointers in items stay usable for the loop below.
	EXPECT_TRUE(choices->RemoveItems(2, 3));
	ASSERT_EQ(choices->CountItems(), 3);
	EXPECT_EQ(choices->ItemAt(0), items[0]);
	EXPECT_EQ(choices->ItemAt(1), items[1]);
	EXPECT_EQ(choices->ItemAt(2), items[5]);
	for (int i = 2; i <= 4; i++) {
		EXPECT_EQ(items[i]->Menu(), nullptr);
		delete items[i];
	}
	EXPECT_STREQ(choices->Superitem()->Label(), "?");

	// This time the menu deletes the items, so the pointers to A, B and F left in the vector must
	// not be used after this call.
	EXPECT_TRUE(choices->RemoveItems(0, 3, true));
	EXPECT_EQ(choices->CountItems(), 0);
	delete top;
}

TEST(MenuItems, RadioModeAndLabelFromMarked)
{
	BMenu* top = new BMenu("top");
	BPopUpMenu* choices = new BPopUpMenu("?");
	for (const char* label : {"Red", "Green", "Blue"})
		choices->AddItem(new BMenuItem(label, new BMessage('colr')));
	top->AddItem(choices);
	// Fetched once and kept: the label changes on this same item as marks come and go.
	BMenuItem* superitem = choices->Superitem();
	EXPECT_TRUE(choices->IsRadioMode());
	EXPECT_TRUE(choices->IsLabelFromMarked());
	EXPECT_STREQ(superitem->Label(), "?");
	EXPECT_EQ(choices->FindMarked(), nullptr);
	EXPECT_EQ(choices->FindMarkedIndex(), -1);

	choices->ItemAt(0)->SetMarked(true);
	// Marking Blue has to unmark Red, since a pop-up menu starts in radio mode.
	choices->ItemAt(2)->SetMarked(true);
	EXPECT_FALSE(choices->ItemAt(0)->IsMarked());
	EXPECT_EQ(choices->FindMarked(), choices->ItemAt(2));
	EXPECT_EQ(choices->FindMarkedIndex(), 2);
	EXPECT_STREQ(superitem->Label(), "Blue");

	choices->ItemAt(2)->SetMarked(false);
	EXPECT_STREQ(superitem->Label(), "?");

	// Without radio mode marks are independent.
	choices->SetRadioMode(false);
	// Turning radio mode off is expected to turn off the label that follows the mark too, as
	// several items may now be marked at once.
	EXPECT_FALSE(choices->IsLabelFromMarked());
	choices->ItemAt(0)->SetMarked(true);
	choices->ItemAt(1)->SetMarked(true);
	EXPECT_TRUE(choices->ItemAt(0)->IsMarked());
	EXPECT_TRUE(choices->ItemAt(1)->IsMarked());
	delete top;
}

TEST(MenuItems, EnablingFollowsTheHierarchy)
{
	BMenu* file = MakeFileMenu();
	BMenu* more = file->SubmenuAt(3);
	BMenuItem* nested = more->ItemAt(0);
	EXPECT_TRUE(nested->IsEnabled());
	EXPECT_FALSE(file->ItemAt(2)->IsEnabled()) << "a separator is never enabled";
	file->ItemAt(2)->SetEnabled(true);
	EXPECT_FALSE(file->ItemAt(2)->IsEnabled());

	// The item is disabled, not the submenu or Nested, yet both must report disabled: the answer
	// depends on the levels above. Enabling the upper level again is enough to bring Nested back,
	// because its own setting was not touched.
	file->ItemAt(3)->SetEnabled(false);
	EXPECT_FALSE(more->IsEnabled());
	EXPECT_FALSE(nested->IsEnabled());
	file->ItemAt(3)->SetEnabled(true);
	file->SetEnabled(false);
	EXPECT_FALSE(nested->IsEnabled());
	EXPECT_FALSE(file->ItemAt(0)->IsEnabled());
	file->SetEnabled(true);
	EXPECT_TRUE(nested->IsEnabled());
	delete file;
}

TEST(MenuItems, SetTargetForItems)
{
	// The looper is never run, because the test reads targets and sends nothing. It is there so
	// that the handler belongs to a looper when it becomes the target.
	BLooper* looper = new BLooper("target");
	BHandler* handler = new BHandler("handler");
	looper->AddHandler(handler);
	BMenu* file = MakeFileMenu();
	EXPECT_EQ(file->SetTargetForItems(handler), B_OK);
	for (int32 i = 0; i < file->CountItems(); i++)
		EXPECT_EQ(file->ItemAt(i)->Target(), handler) << "item " << i;
	// Only this menu's own items.
	EXPECT_EQ(file->SubmenuAt(3)->ItemAt(0)->Target(), nullptr);
	delete file;
	looper->RemoveHandler(handler);
	delete handler;
	looper->Quit();
}

TEST(MenuItems, PreferredSizeFollowsTheFont)
{
	BMenu* file = MakeFileMenu();
	float width, height;
	file->GetPreferredSize(&width, &height);
	// Labels, the shortcut column and the submenu arrow all fit.
	float widest = std::max(file->StringWidth("Open"), file->StringWidth("More"));
	EXPECT_GT(width, widest + file->StringWidth("Alt+O"));
	font_height fh;
	file->GetFontHeight(&fh);
	float line = fh.ascent + fh.descent;
	// Open, Close and More need three lines of text, and the separator adds less than a fourth.
	// With a line of 15 pixels the height must lie between 45 and 80, the extra 20 leaving room
	// for padding.
	EXPECT_GT(height, 3 * line);
	EXPECT_LT(height, 4 * line + 20) << "a separator is lower than an item";

	float before = height;
	// Added after the size was first asked for, so a size remembered from before would fail the
	// checks below.
	file->AddItem(new BMenuItem("A much longer label than the others", NULL));
	file->GetPreferredSize(&width, &height);
	EXPECT_GT(width, file->StringWidth("A much longer label than the others"));
	EXPECT_GT(height, before);
	delete file;
}

TEST(MenuItems, ArchiveKeepsItemsAndSubmenus)
{
	BMenu* file = MakeFileMenu();
	file->ItemAt(1)->SetMarked(true);
	BMessage archive;
	ASSERT_EQ(file->Archive(&archive, true), B_OK);
	// The original goes before the copy is made, so the copy can only be built from what the
	// archive holds.
	delete file;

	BArchivable* object = instantiate_object(&archive);
	BMenu* copy = dynamic_cast<BMenu*>(object);
	ASSERT_NE(copy, nullptr);
	ASSERT_EQ(copy->CountItems(), 4);
	EXPECT_STREQ(copy->ItemAt(0)->Label(), "Open");
	uint32 modifiers;
	EXPECT_EQ(copy->ItemAt(0)->Shortcut(&modifiers), 'O');
	EXPECT_TRUE(copy->ItemAt(1)->IsMarked());
	EXPECT_NE(dynamic_cast<BSeparatorItem*>(copy->ItemAt(2)), nullptr);
	ASSERT_NE(copy->SubmenuAt(3), nullptr);
	EXPECT_EQ(copy->FindItem("Save")->Command(), kSave);
	delete copy;
}

// #pragma mark - Through events

class MenuTest : public MenuTestFixture
{
protected:
	// A shown window with a menu bar holding the file menu and an "Edit"
	// title without a submenu.
	void MakeWindow()
	{
		fWindow = new InboxWindow(&fInbox, BRect(100, 100, 399, 299), "menus");
		// The frame is empty on purpose: the bar gets its size when it joins the window, as
		// BarFitsTheWindowAndBecomesItsKeyMenuBar checks.
		fBar = new BMenuBar(BRect(0, 0, -1, -1), "menubar");
		fFile = MakeFileMenu();
		fBar->AddItem(fFile);
		fBar->AddItem(new BMenuItem("Edit", new BMessage('edit')));
		fWindow->AddChild(fBar);
		// Everything is put together before this call. Once shown, the window runs its own thread,
		// so the tests lock it before they read or change the bar and its menu.
		fWindow->Show();
	}

	// Both are set by MakeWindow and belong to the window's view tree, so the fixture does not
	// delete them.
	BMenuBar* fBar = NULL;
	BMenu* fFile = NULL;
};

TEST_F(MenuTest, BarFitsTheWindowAndBecomesItsKeyMenuBar)
{
	MakeWindow();
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fWindow->KeyMenuBar(), fBar);
	EXPECT_EQ(fBar->Frame().Width(), fWindow->Bounds().Width());
	float width, height;
	fBar->GetPreferredSize(&width, &height);
	EXPECT_EQ(fBar->Frame().Height(), height);
	font_height fh;
	fBar->GetFontHeight(&fh);
	EXPECT_GT(height, fh.ascent + fh.descent);
	EXPECT_GT(width, fBar->StringWidth("File") + fBar->StringWidth("Edit"));
	// The width goes from 299 to 339. The bar is compared under the same lock, so it must follow
	// the window without waiting for another message.
	fWindow->ResizeBy(40, 0);
	EXPECT_EQ(fBar->Frame().Width(), fWindow->Bounds().Width());
	fWindow->Unlock();
}

TEST_F(MenuTest, ChoosingFromTheBarsMenuDeliversToTheWindow)
{
	MakeWindow();
	BWindow* menuWindow = testing_api::OpenMenuBarItem(fBar, 0);
	ASSERT_NE(menuWindow, nullptr);
	EXPECT_EQ(testing_api::OpenMenu(), fFile);
	// Below the title, as a borderless window of its own.
	ASSERT_TRUE(fWindow->Lock());
	// Item frames are relative to the bar, while window frames are in screen coordinates, so the
	// title is converted before the two are compared.
	BRect title = fBar->ConvertToScreen(fBar->ItemAt(0)->Frame());
	BMenuItem* close = fFile->ItemAt(1);
	fWindow->Unlock();
	EXPECT_EQ(menuWindow->Frame().left, title.left);
	EXPECT_GT(menuWindow->Frame().top, title.bottom);
	EXPECT_EQ(menuWindow->Look(), B_NO_BORDER_WINDOW_LOOK);

	EXPECT_TRUE(testing_api::ChooseMenuItem(menuWindow, "Close"));
	EXPECT_FALSE(testing_api::IsMenuOpen());
	// There is no wait here: the test relies on the message having arrived by the time
	// ChooseMenuItem returns.
	std::vector<BMessage> received = fInbox.Take(kClose);
	ASSERT_EQ(received.size(), 1u);
	EXPECT_GT(received[0].FindInt64("when"), 0);
	EXPECT_EQ(SourceOf(received[0]), close);
	EXPECT_EQ(received[0].FindInt32("index"), 1);
	EXPECT_FALSE(close->IsMarked()) << "the menu is not in radio mode";
}

TEST_F(MenuTest, ChoosingFromASubmenu)
{
	MakeWindow();
	BWindow* fileWindow = testing_api::OpenMenuBarItem(fBar, 0);
	// Choosing an item that has a submenu opens it instead of ending the menu, so the window open
	// afterwards must be a different one.
	ASSERT_TRUE(testing_api::ChooseMenuItem(fileWindow, "More"));
	BWindow* moreWindow = testing_api::OpenMenuWindow();
	ASSERT_NE(moreWindow, nullptr);
	EXPECT_NE(moreWindow, fileWindow);
	EXPECT_GT(moreWindow->Frame().left, fileWindow->Frame().left);

	EXPECT_TRUE(testing_api::ChooseMenuItem(moreWindow, "Nested"));
	EXPECT_FALSE(testing_api::IsMenuOpen());
	std::vector<BMessage> received = fInbox.Take(kNested);
	ASSERT_EQ(received.size(), 1u);
	// The index is the position within the submenu, not within the file menu.
	EXPECT_EQ(received[0].FindInt32("index"), 0);
}

TEST_F(MenuTest, ATitleWithoutSubmenuIsInvokedByAClick)
{
	MakeWindow();
	// No menu opens, hence the null result, but the click itself must still invoke the item.
	EXPECT_EQ(testing_api::OpenMenuBarItem(fBar, 1), nullptr);
	EXPECT_EQ(fInbox.Take('edit').size(), 1u);
}

TEST_F(MenuTest, KeyboardInAnOpenMenu)
{
	MakeWindow();
	ASSERT_TRUE(fWindow->Lock());
	fFile->ItemAt(1)->SetEnabled(false);
	fWindow->Unlock();

	// Down skips the disabled item and the separator; Right opens the
	// submenu; Enter chooses.
	BWindow* menuWindow = testing_api::OpenMenuBarItem(fBar, 0);
	ASSERT_NE(menuWindow, nullptr);
	// The first Down selects Open at 0. The second passes Close at 1, disabled above, and the
	// separator at 2, and lands on More at 3.
	testing_api::TypeKey(menuWindow, B_DOWN_ARROW);
	testing_api::TypeKey(menuWindow, B_DOWN_ARROW);
	testing_api::TypeKey(menuWindow, B_RIGHT_ARROW);
	testing_api::WaitForIdle();
	BWindow* moreWindow = testing_api::OpenMenuWindow();
	ASSERT_NE(moreWindow, menuWindow);
	// One Down is enough to reach Save at index 1, because opening the submenu with Right already
	// selects Nested at 0.
	testing_api::TypeKey(moreWindow, B_DOWN_ARROW);
	testing_api::TypeKey(moreWindow, B_ENTER);
	testing_api::WaitForIdle();
	EXPECT_EQ(fInbox.Take(kSave).size(), 1u);
	EXPECT_FALSE(testing_api::IsMenuOpen());

	// Escape closes without a choice.
	menuWindow = testing_api::OpenMenuBarItem(fBar, 0);
	ASSERT_NE(menuWindow, nullptr);
	testing_api::TypeKey(menuWindow, B_DOWN_ARROW);
	testing_api::TypeKey(menuWindow, B_ESCAPE);
	testing_api::WaitForIdle();
	EXPECT_FALSE(testing_api::IsMenuOpen());
	EXPECT_EQ(fInbox.Take(kOpen).size(), 0u);
}

TEST_F(MenuTest, ClicksThatDoNotChoose)
{
	MakeWindow();
	ASSERT_TRUE(fWindow->Lock());
	fFile->ItemAt(1)->SetEnabled(false);
	fWindow->Unlock();
	BWindow* menuWindow = testing_api::OpenMenuBarItem(fBar, 0);
	ASSERT_NE(menuWindow, nullptr);

	const struct
	{
		const char* name;
		int32 index;
	} kInert[] = {{"disabled item", 1}, {"separator", 2}};
	for (const auto& click : kInert) {
		// The result is true although nothing is chosen, so it does not tell whether an item was
		// invoked. That the same window is still open and no message came is what shows the click
		// had no effect.
		EXPECT_TRUE(testing_api::ChooseMenuItem(menuWindow, click.index)) << click.name;
		EXPECT_EQ(testing_api::OpenMenuWindow(), menuWindow) << click.name;
	}
	EXPECT_EQ(fInbox.Take(kClose).size(), 0u);

	// A click elsewhere in the window closes the menu; so does a second
	// click on its title.
	testing_api::Click(fWindow, BPoint(150, 150));
	testing_api::WaitForIdle();
	EXPECT_FALSE(testing_api::IsMenuOpen());
	ASSERT_NE(testing_api::OpenMenuBarItem(fBar, 0), nullptr);
	// The same call that opened the menu now clicks the title of an open one, which closes it, so
	// there is no window to return.
	EXPECT_EQ(testing_api::OpenMenuBarItem(fBar, 0), nullptr);
	EXPECT_FALSE(testing_api::IsMenuOpen());
}

TEST_F(MenuTest, CommandShortcutsInvokeItems)
{
	MakeWindow();
	const struct
	{
		const char* name;
		uint32 key;
		uint32 modifiers;
		uint32 expected;
	} kShortcuts[] = {
	    {"top-level item", 'o', B_COMMAND_KEY, kOpen},
	    {"submenu item with Shift", 'S', B_COMMAND_KEY | B_SHIFT_KEY, kSave},
	    {"Shift missing", 's', B_COMMAND_KEY, 0},
	    {"Command missing", 'o', 0, 0},
	};
	for (const auto& shortcut : kShortcuts) {
		testing_api::TypeKey(fWindow, shortcut.key, shortcut.modifiers);
		testing_api::WaitForIdle();
		// The rows share one inbox and rely on Take removing what it returns: the kOpen of the
		// first row must be gone when the last row expects none.
		size_t opens = fInbox.Take(shortcut.expected == 0 ? kOpen : shortcut.expected).size();
		EXPECT_EQ(opens, shortcut.expected == 0 ? 0u : 1u) << shortcut.name;
	}

	ASSERT_TRUE(fWindow->Lock());
	fFile->ItemAt(0)->SetEnabled(false);
	fWindow->Unlock();
	testing_api::TypeKey(fWindow, 'o', B_COMMAND_KEY);
	testing_api::WaitForIdle();
	EXPECT_EQ(fInbox.Take(kOpen).size(), 0u) << "a disabled item";
}

TEST_F(MenuTest, Pixels)
{
	MakeWindow();
	ASSERT_TRUE(fWindow->Lock());
	fFile->SetRadioMode(true);
	fFile->ItemAt(1)->SetMarked(true);
	BRect bar = fBar->Frame();
	fWindow->Unlock();

	rgb_color menuColor = ui_color(B_MENU_BACKGROUND_COLOR);
	// An empty stretch of the bar, right of its titles.
	EXPECT_EQ(testing_api::PixelAt(fWindow, BPoint(bar.right - 10, bar.top + bar.Height() / 2)),
	          menuColor);

	BWindow* menuWindow = testing_api::OpenMenuBarItem(fBar, 0);
	ASSERT_NE(menuWindow, nullptr);
	// While open, the menu lives in its own window, so that window is locked to read the item
	// frames. They are then used directly as positions in the captured image.
	ASSERT_TRUE(menuWindow->Lock());
	BRect open = fFile->ItemAt(0)->Frame();
	BRect close = fFile->ItemAt(1)->Frame();
	menuWindow->Unlock();
	testing_api::Image image = testing_api::Capture(menuWindow);
	// The left 17 columns of an item, where the mark is drawn. The check on Open finds no dark
	// pixel there, so labels must start further right; moving them left would break it.
	auto markArea = [](BRect item) {
		return BRect(item.left, item.top, item.left + 16, item.bottom);
	};
	EXPECT_GT(CountDark(image, markArea(close)), 8) << "the check mark";
	EXPECT_EQ(CountDark(image, markArea(open)), 0) << "no mark";
	EXPECT_GT(CountDark(image, open), 20) << "the label";

	// The item under the pointer is highlighted.
	testing_api::MoveMouse(menuWindow, BPoint(open.left + 30, (open.top + open.bottom) / 2));
	image = testing_api::Capture(menuWindow);
	// Sampled near the top right corner to hit background rather than text. Close is sampled at
	// the same place to show that only the item under the pointer changes colour.
	EXPECT_EQ(image.Pixel(int32(open.right - 3), int32(open.top + 2)),
	          ui_color(B_MENU_SELECTION_BACKGROUND_COLOR));
	EXPECT_EQ(image.Pixel(int32(close.right - 3), int32(close.top + 2)), menuColor);
}

TEST_F(MenuTest, ChangingAnOpenMenu)
{
	MakeWindow();
	BWindow* menuWindow = testing_api::OpenMenuBarItem(fBar, 0);
	ASSERT_NE(menuWindow, nullptr);
	float heightBefore = menuWindow->Frame().Height();

	// Removing the item the pointer is on, while the menu shows it.
	ASSERT_TRUE(fWindow->Lock());
	// The two windows are locked one after the other and never nested: the pointer is read under
	// the main window's lock, the frame under the menu window's.
	BMenuItem* open = fFile->ItemAt(0);
	fWindow->Unlock();
	ASSERT_TRUE(menuWindow->Lock());
	BRect frame = open->Frame();
	menuWindow->Unlock();
	testing_api::MoveMouse(menuWindow, BPoint(frame.left + 30, frame.top + 3));
	testing_api::WaitForIdle();
	ASSERT_TRUE(fWindow->Lock());
	// The item is deleted while the pointer rests on it, so the menu must not keep it as its
	// selection.
	EXPECT_TRUE(fFile->RemoveItem(open));
	delete open;
	fWindow->Unlock();
	testing_api::WaitForIdle();
	EXPECT_LT(menuWindow->Frame().Height(), heightBefore) << "the window follows the menu";

	// Close has moved up from index 1 to 0, so the click and the index in the message must both
	// use the new position.
	EXPECT_TRUE(testing_api::ChooseMenuItem(menuWindow, 0));
	std::vector<BMessage> received = fInbox.Take(kClose);
	ASSERT_EQ(received.size(), 1u);
	EXPECT_EQ(received[0].FindInt32("index"), 0);
}

TEST_F(MenuTest, DeletingTheBarWhileItsMenuIsOpen)
{
	MakeWindow();
	ASSERT_TRUE(testing_api::ChooseMenuItem(testing_api::OpenMenuBarItem(fBar, 0), "More"));
	ASSERT_NE(testing_api::OpenMenuWindow(), nullptr);
	ASSERT_TRUE(fWindow->Lock());
	// The bar is detached and deleted with two levels of menu open. The check after Unlock does
	// not wait, so both must be closed by the deletion itself. From here on fBar and fFile point
	// to deleted objects.
	fBar->RemoveSelf();
	delete fBar;
	EXPECT_EQ(fWindow->KeyMenuBar(), nullptr);
	fWindow->Unlock();
	EXPECT_FALSE(testing_api::IsMenuOpen());
	// Shortcuts of the deleted bar are gone with it.
	testing_api::TypeKey(fWindow, 'o', B_COMMAND_KEY);
	testing_api::WaitForIdle();
	EXPECT_EQ(fInbox.Take(kOpen).size(), 0u);
}

// #pragma mark - Go()

class DeletionWatch : public BPopUpMenu
{
public:
	DeletionWatch(bool* deleted) : BPopUpMenu("watched"), fDeleted(deleted) {}
	~DeletionWatch() override { *fDeleted = true; }

private:
	// Points to a variable of the test, which must outlive the menu because the destructor writes
	// to it.
	bool* fDeleted;
};

TEST_F(MenuTest, GoWaitsForTheChoice)
{
	MessageInbox inbox;
	InboxLooper* collector = new InboxLooper(&inbox);
	collector->Run();
	BPopUpMenu menu("choices");
	for (const char* label : {"One", "Two", "Three"})
		menu.AddItem(new BMenuItem(label, new BMessage('pick')));
	menu.SetTargetForItems(collector);

	BMenuItem* chosen = NULL;
	// Go blocks until the menu closes, so it runs on a second thread while this one makes the
	// choice. The variable chosen is written there and may be read only after join.
	std::thread caller([&] { chosen = menu.Go(BPoint(300, 200), true); });
	BWindow* menuWindow = NULL;
	// Nothing announces that the menu is open, so the test asks up to 100 times with pauses of
	// 10000 microseconds, about a second in all.
	for (int i = 0; i < 100 && menuWindow == NULL; i++) {
		menuWindow = testing_api::OpenMenuWindow();
		if (menuWindow == NULL)
			snooze(10000);
	}
	ASSERT_NE(menuWindow, nullptr);
	EXPECT_EQ(menuWindow->Frame().LeftTop(), BPoint(300, 200));
	EXPECT_TRUE(testing_api::ChooseMenuItem(menuWindow, "Two"));
	caller.join();
	EXPECT_EQ(chosen, menu.ItemAt(1));
	EXPECT_TRUE(menu.ItemAt(1)->IsMarked());
	// The message goes through the collector's own thread, so the return of Go does not mean that
	// it has been received.
	testing_api::WaitForIdle();
	std::vector<BMessage> received = inbox.Take('pick');
	ASSERT_EQ(received.size(), 1u);
	EXPECT_EQ(SourceOf(received[0]), menu.ItemAt(1));

	// Closed without a choice: NULL. An empty menu does not open.
	std::thread cancelled([&] { chosen = menu.Go(BPoint(300, 200)); });
	for (int i = 0; i < 100 && !testing_api::IsMenuOpen(); i++)
		snooze(10000);
	testing_api::CloseMenus();
	cancelled.join();
	// The variable still held the item Two, so NULL shows that this second call returned its own
	// result.
	EXPECT_EQ(chosen, nullptr);
	BPopUpMenu empty("empty");
	// Called on the test's own thread: if an empty menu did open, this would block with nobody to
	// close it.
	EXPECT_EQ(empty.Go(BPoint(10, 10)), nullptr);
	EXPECT_FALSE(testing_api::IsMenuOpen());

	ASSERT_TRUE(collector->Lock());
	// The collector files into the local inbox, so it has to end before that inbox goes out of
	// scope.
	collector->Quit();
}

TEST_F(MenuTest, AsyncGoDeletesTheMenuWhenAsked)
{
	bool deleted = false;
	DeletionWatch* menu = new DeletionWatch(&deleted);
	menu->AddItem(new BMenuItem("Only", NULL));
	menu->SetAsyncAutoDestruct(true);
	// The last argument makes the call asynchronous: it returns NULL at once, with the menu
	// already open, as the next line looks for the window without polling.
	EXPECT_EQ(menu->Go(BPoint(50, 50), false, false, true), nullptr);
	BWindow* menuWindow = testing_api::OpenMenuWindow();
	ASSERT_NE(menuWindow, nullptr);
	EXPECT_FALSE(deleted);
	EXPECT_TRUE(testing_api::ChooseMenuItem(menuWindow, "Only"));
	// Read without waiting, so the menu must be deleted before ChooseMenuItem returns. The test
	// does not delete it and must not use the pointer again.
	EXPECT_TRUE(deleted);
	EXPECT_FALSE(testing_api::IsMenuOpen());
}
