/*
 * Drives a real window with mouse moves, menu choices and keys to check its help texts, status
 * line and menus. A help text sits on a view as a message filter, which passes the text to the
 * window's status line as the mouse moves over the view; a text set on a box from outside also
 * reaches the controls in it. The window runs in its own thread, so tests lock it for direct calls
 * and wait for idle before they read results. Translations come from the static LumoLocale table,
 * which the fixture empties after each test.
 */
#include <LumoWindow.h>

#include <HelptextFilter.h>
#include <LumoBox.h>
#include <LumoLocale.h>
#include <LumoStatusBox.h>

#include <Button.h>
#include <CheckBox.h>
#include <Font.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>

#include "MenuTesting.h"
#include "WindowTestFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace platform::testing;

// The label doubles as the view's name, which lets failure messages say which button was meant.
BButton* NewButton(const char* label)
{
	return new BButton(BRect(0, 0, -1, -1), label, label, new BMessage('butn'));
}

// Logs the application's own commands that reach the window (system
// messages begin with an underscore).
class LogWindow : public LumoWindow
{
public:
	LogWindow(EventLog* log, bool withStatusLine = true)
	    : LumoWindow("Help", withStatusLine, NULL, 0), fLog(log)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		// Splits the code into its four characters, highest byte first, so 'open' is logged as
		// "open". The fifth element ends the string.
		char code[5] = {char(message->what >> 24), char(message->what >> 16),
		                char(message->what >> 8), char(message->what), 0};
		if (code[0] != '_')
			fLog->Add(code);
		// Logging does not use the message up; the window still handles it as usual.
		LumoWindow::MessageReceived(message);
	}

private:
	EventLog* fLog;
};

// Counts the mouse moves that get through its filters.
class MoveCounter : public BButton
{
public:
	MoveCounter(const char* label) : BButton(BRect(0, 0, -1, -1), label, label, NULL) {}

	void MouseMoved(BPoint where, uint32 transit, const BMessage* drag) override
	{
		// Counted in the window's thread, so a test reads it with the window locked.
		fMoves++;
		BButton::MouseMoved(where, transit, drag);
	}

	int32 fMoves = 0;
};

class LumoMenuStatusTest : public WindowTestFixture
{
protected:
	// The root holds, top to bottom: a button with a help text, a titled box
	// with its own help text around a check box, a box whose help text
	// reaches its two buttons, and a button without help.
	void SetUp() override
	{
		WindowTestFixture::SetUp();
		fWindow = new LogWindow(&fLog);
		LumoBox* root = new LumoBox();
		fHelped = NewButton("Helped");
		root->AddChild(fHelped);
		root->SetHelpTextOf("Press once", fHelped);

		fTitled = new LumoBox();
		fTitled->SetLabel("Titled");
		fCheck = new BCheckBox(BRect(0, 0, -1, -1), "check", "Check", NULL);
		fTitled->AddChild(fCheck);
		fTitled->SetHelpText("About the titled box");
		root->AddChild(fTitled);

		fGroup = new LumoBox();
		fGroupA = NewButton("A");
		fGroupB = NewButton("B");
		// The buttons go in before the group gets its help text, so they are there for the text to
		// reach.
		fGroup->AddChild(fGroupA);
		fGroup->AddChild(fGroupB);
		root->SetHelpTextOf("Group help", fGroup);
		root->AddChild(fGroup);

		fPlain = new MoveCounter("Plain");
		root->AddChild(fPlain);
		fRoot = root;
		fWindow->SetRoot(root);
		fWindow->Show();
		ASSERT_TRUE(WaitForIdle());
	}

	void TearDown() override
	{
		// Quit needs the window locked and destroys it, so there is no Unlock afterwards.
		if (fWindow->Lock())
			fWindow->Quit();
		LumoLocale::localeMsg.MakeEmpty();
		WindowTestFixture::TearDown();
	}

	std::string Status()
	{
		// Waits first, so that moves and messages already sent have had their effect. The text is
		// copied under the lock, because the pointer belongs to the status line and may not
		// survive its next change.
		EXPECT_TRUE(WaitForIdle());
		fWindow->Lock();
		std::string text = fWindow->StatusLine()->StatusText();
		fWindow->Unlock();
		return text;
	}

	void SetStatus(const char* text)
	{
		fWindow->Lock();
		fWindow->SetStatus(text);
		fWindow->Unlock();
	}

	// Window coordinates of a point in a view's own coordinates.
	BPoint InWindow(BView* view, BPoint local)
	{
		fWindow->Lock();
		// Going through screen coordinates works however deep the view is nested.
		BPoint point = fWindow->ConvertFromScreen(view->ConvertToScreen(local));
		fWindow->Unlock();
		return point;
	}

	void MoveOver(BView* view) { MoveMouse(fWindow, CenterOf(view)); }

	// Where the line's text lies, as pixels that differ from its colour.
	BRect TextExtent()
	{
		fWindow->Lock();
		BRect line = fWindow->StatusLine()->Frame();
		BRect bounds = fWindow->Bounds();
		fWindow->Unlock();
		Image image = Capture(fWindow);
		// Stays two pixels inside the line so that its border does not count as text, and cuts it
		// off at the window's lower edge in case the frame reaches beyond.
		BRect inside(line.left + 2, line.top + 2, line.right - 2,
		             std::min(line.bottom, bounds.bottom) - 1);
		// Takes the background colour near the right end, where a short text does not reach. If
		// all pixels match it the extent is invalid, which is how the tests recognise an empty
		// line.
		rgb_color background = image.Pixel(int32(line.right) - 4, int32(line.top) + 3);
		return image.Extent(background, inside);
	}

	EventLog fLog;
	LogWindow* fWindow = NULL;
	LumoBox* fRoot = NULL;
	BButton* fHelped = NULL;
	LumoBox* fTitled = NULL;
	BCheckBox* fCheck = NULL;
	LumoBox* fGroup = NULL;
	BButton* fGroupA = NULL;
	BButton* fGroupB = NULL;
	MoveCounter* fPlain = NULL;
};

// #pragma mark - Help texts

TEST_F(LumoMenuStatusTest, HelpTextShowsWhileTheMouseIsOverTheView)
{
	EXPECT_EQ(Status(), "");
	EXPECT_FALSE(TextExtent().IsValid());

	MoveOver(fHelped);
	EXPECT_EQ(Status(), "Press once");
	// Drawn 10 pixels from the line's left edge, on the baseline.
	BRect text = TextExtent();
	ASSERT_TRUE(text.IsValid());
	font_height height;
	be_plain_font->GetHeight(&height);
	fWindow->Lock();
	float lineTop = fWindow->StatusLine()->Frame().top;
	fWindow->Unlock();
	// Letters sit on the pixel row nearest to the baseline.
	float baseline = std::floor(lineTop + height.ascent + 1 + 0.5f);
	// The first letter may start up to two pixels after the drawing position. "Press once" has no
	// letters that go below the baseline, so the lower edge of the ink can be tested against it.
	EXPECT_GE(text.left, 10);
	EXPECT_LE(text.left, 12);
	EXPECT_GE(text.bottom, baseline - 2);
	EXPECT_LE(text.bottom, baseline);
	EXPECT_GE(text.top, lineTop + 1);
	// In the panel's text colour, not in the colour the frame was drawn with.
	Image image = Capture(fWindow);
	// Starts from white, 765 as the sum of three channels, and keeps the lowest sum found. The
	// limit of 120 allows an average of less than 40 per channel, which edge smoothing alone would
	// not reach.
	int32 darkest = 255 * 3;
	for (int32 y = int32(text.top); y <= int32(text.bottom); y++) {
		for (int32 x = int32(text.left); x <= int32(text.right); x++) {
			rgb_color pixel = image.Pixel(x, y);
			darkest = std::min(darkest, pixel.red + pixel.green + pixel.blue);
		}
	}
	EXPECT_LT(darkest, 120) << "the status text is drawn too light";

	// Inside the view: still shown.
	MoveMouse(fWindow, CenterOf(fHelped) + BPoint(2, 1));
	EXPECT_EQ(Status(), "Press once");

	// Out onto a view without help text: cleared.
	MoveOver(fPlain);
	EXPECT_EQ(Status(), "");
	EXPECT_FALSE(TextExtent().IsValid());
}

TEST_F(LumoMenuStatusTest, BoxShowsItsOwnHelpTextAroundItsChildren)
{
	// The titled box's band above the check box.
	MoveMouse(fWindow, InWindow(fTitled, BPoint(4, 5)));
	EXPECT_EQ(Status(), "About the titled box");
	// Its child has no help text of its own: leaving the box clears.
	MoveOver(fCheck);
	EXPECT_EQ(Status(), "");
}

TEST_F(LumoMenuStatusTest, HelpTextOfABoxReachesItsControls)
{
	for (BView* control : {static_cast<BView*>(fGroupA), static_cast<BView*>(fGroupB)}) {
		// Clears the line between the two buttons, so that the text seen on B cannot be left over
		// from A.
		MoveOver(fPlain);
		EXPECT_EQ(Status(), "");
		MoveOver(control);
		EXPECT_EQ(Status(), "Group help") << control->Name();
	}

	// Removed from the whole subtree: nothing there sets the line any more.
	fWindow->Lock();
	fRoot->SetHelpTextOf(NULL, fGroup);
	fWindow->Unlock();
	// An arbitrary text makes any filter that is still attached visible, since it would overwrite
	// or clear the marker.
	SetStatus("marker");
	for (BView* view : {static_cast<BView*>(fGroupA), static_cast<BView*>(fGroupB),
	                    static_cast<BView*>(fGroup)}) {
		MoveOver(view);
		EXPECT_EQ(Status(), "marker") << view->Name();
	}
}

TEST_F(LumoMenuStatusTest, HelpTextIsSetOnceAndTranslated)
{
	LumoLocale::localeMsg.AddString("Press once", "Einmal drücken");
	fWindow->Lock();
	// Setting it again replaces the filter instead of adding a second one.
	fRoot->SetHelpTextOf("Press once", fHelped);
	int32 helpFilters = 0;
	BList* filters = fHelped->FilterList();
	for (int32 i = 0; filters != NULL && i < filters->CountItems(); i++) {
		// A view can hold other filters too, so only those of the help text's type are counted. A
		// view without filters may have no list at all, hence the NULL test in the loop.
		if (dynamic_cast<HelptextFilter*>(static_cast<BMessageFilter*>(filters->ItemAt(i))))
			helpFilters++;
	}
	fWindow->Unlock();
	EXPECT_EQ(helpFilters, 1);

	MoveOver(fHelped);
	EXPECT_EQ(Status(), "Einmal drücken");
}

TEST_F(LumoMenuStatusTest, OutsideViewTransitLeavesTheLineAlone)
{
	MoveOver(fHelped);
	ASSERT_EQ(Status(), "Press once");

	// Sends a move straight to the titled box with the point at its centre, so the two calls below
	// differ in nothing but the transit value.
	auto post = [this](int32 transit) {
		BMessage moved(B_MOUSE_MOVED);
		moved.AddPoint("where", CenterOf(fTitled));
		moved.AddInt32("buttons", 0);
		moved.AddInt32("be:transit", transit);
		fWindow->PostMessage(&moved, fTitled);
	};
	post(B_OUTSIDE_VIEW);
	EXPECT_EQ(Status(), "Press once");
	// The same message with an inside transit does reach the filter.
	post(B_INSIDE_VIEW);
	EXPECT_EQ(Status(), "About the titled box");
}

TEST_F(LumoMenuStatusTest, FilterAlwaysLetsTheViewSeeTheMove)
{
	// A filter that swallowed the move would show the help text but leave the view's counter at
	// zero.
	fWindow->Lock();
	fRoot->SetHelpTextOf("Plain help", fPlain);
	fWindow->Unlock();
	MoveOver(fPlain);
	MoveMouse(fWindow, CenterOf(fPlain) + BPoint(1, 1));
	MoveOver(fHelped);
	EXPECT_EQ(Status(), "Press once");
	fWindow->Lock();
	// Entered, inside, exited.
	EXPECT_EQ(fPlain->fMoves, 3);
	fWindow->Unlock();
}

TEST_F(LumoMenuStatusTest, HelpTextsInOtherWindowsDoNothing)
{
	// A window without status line, and a plain BWindow.
	LumoWindow* bare = new LumoWindow("No status", false, NULL, 0);
	LumoBox* root = new LumoBox();
	MoveCounter* inBare = new MoveCounter("Bare");
	root->AddChild(inBare);
	root->SetHelpTextOf("Unseen", inBare);
	bare->SetRoot(root);
	// Must be harmless although this window has no line to show the text.
	bare->SetStatus("ignored");
	bare->Show();

	BWindow* plain = new BWindow(BRect(50, 50, 250, 150), "Plain", B_TITLED_WINDOW, 0);
	MoveCounter* inPlain = new MoveCounter("Plain");
	// The button starts with an empty frame and nothing lays it out in a plain window, so it gets
	// its size by hand; otherwise the mouse could not hit it.
	inPlain->ResizeTo(100, 30);
	inPlain->AddFilter(new HelptextFilter("Unseen"));
	plain->AddChild(inPlain);
	plain->Show();

	MoveMouse(bare, CenterOf(inBare));
	MoveMouse(plain, CenterOf(inPlain));
	ASSERT_TRUE(WaitForIdle());
	for (BWindow* window : {static_cast<BWindow*>(bare), plain}) {
		window->Lock();
		window->Quit();
	}
	ASSERT_TRUE(WaitForIdle());
	// The fixture's own window must not have picked up the texts either.
	EXPECT_EQ(Status(), "");
}

// #pragma mark - Status line

TEST_F(LumoMenuStatusTest, LockedStatusIgnoresSetStatusAndHelpTexts)
{
	SetStatus("Ready");
	fWindow->Lock();
	fWindow->SetIsStatusLocked(true);
	// Dropped for good, not held back: after unlocking the line still says "Ready", and the next
	// help text works again.
	fWindow->SetStatus("Busy");
	fWindow->Unlock();
	EXPECT_EQ(Status(), "Ready");
	MoveOver(fHelped);
	EXPECT_EQ(Status(), "Ready");
	MoveOver(fPlain);
	EXPECT_EQ(Status(), "Ready");

	fWindow->Lock();
	fWindow->SetIsStatusLocked(false);
	fWindow->Unlock();
	EXPECT_EQ(Status(), "Ready");
	MoveOver(fHelped);
	EXPECT_EQ(Status(), "Press once");
}

TEST_F(LumoMenuStatusTest, OnlyAChangedTextRedrawsTheLine)
{
	struct Step
	{
		const char* text;
		const char* shown;
		bool redraws;
	};
	// Each step builds on the text left by the one before, so the order matters. NULL counts as an
	// empty text: it changes nothing at the start, but clears the line and redraws it after
	// "Other".
	const Step steps[] = {
	    {NULL, "", false},         {"", "", false},          {"Saved", "Saved", true},
	    {"Saved", "Saved", false}, {"Other", "Other", true}, {NULL, "", true},
	};
	for (const Step& step : steps) {
		ASSERT_TRUE(WaitForIdle());
		fWindow->Lock();
		// Pending drawing must be finished first, or NeedsUpdate would already be true. The lock
		// is held through the check so that the window cannot redraw in between and hide the
		// change.
		ASSERT_FALSE(fWindow->NeedsUpdate());
		fWindow->SetStatus(step.text);
		EXPECT_EQ(fWindow->NeedsUpdate(), step.redraws) << (step.text != NULL ? step.text : "NULL");
		EXPECT_STREQ(fWindow->StatusLine()->StatusText(), step.shown);
		fWindow->Unlock();
	}
}

TEST_F(LumoMenuStatusTest, StatusTextIsTranslatedAndDrawn)
{
	LumoLocale::localeMsg.AddString("Saved", "Gesichert");
	SetStatus("Saved");
	EXPECT_EQ(Status(), "Gesichert");
	EXPECT_TRUE(TextExtent().IsValid());
}

// #pragma mark - Menus

TEST_F(LumoMenuStatusTest, NestedMenuCallsBuildSubmenusAndReturnToTheBar)
{
	fWindow->Lock();
	// MenuBegin nests in whichever menu is open and MenuEnd goes back one level. After the first
	// MenuEnd "File" is open again, so the separator lands there and makes two items with
	// "Recent". The second MenuEnd returns to the bar, which puts "Edit" beside "File".
	BMenu* file = fWindow->MenuBegin("File", 'igno', 'F');
	BMenu* recent = fWindow->MenuBegin("Recent", 0, 0);
	BMenuItem* last = fWindow->MenuAddEntry("Last", 'last', 0);
	fWindow->MenuEnd();
	fWindow->MenuAddSeparator();
	fWindow->MenuEnd();
	BMenu* edit = fWindow->MenuBegin("Edit", 0, 0);
	fWindow->MenuEnd();

	BMenuBar* bar = fWindow->MenuBar();
	ASSERT_NE(bar, nullptr);
	EXPECT_EQ(bar->Window(), fWindow);
	EXPECT_STREQ(bar->Name(), "menubar");
	EXPECT_EQ(bar->CountItems(), 2);
	EXPECT_EQ(file->Supermenu(), bar);
	EXPECT_EQ(edit->Supermenu(), bar);
	EXPECT_EQ(recent->Supermenu(), file);
	EXPECT_EQ(last->Menu(), recent);
	ASSERT_EQ(file->CountItems(), 2);
	EXPECT_EQ(file->ItemAt(0)->Submenu(), recent);
	EXPECT_STREQ(file->ItemAt(0)->Label(), "Recent");
	// The menu's own command and shortcut are not used.
	EXPECT_EQ(bar->ItemAt(0)->Message(), nullptr);
	fWindow->Unlock();
}

TEST_F(LumoMenuStatusTest, EntriesCarryTheirCommandAndShortcut)
{
	fWindow->Lock();
	fWindow->MenuBegin("File", 0, 0);
	// A command of 0 gives an item without a message, and a shortcut of 0 an item without a key.
	BMenuItem* none = fWindow->MenuAddEntry("About", 0, 0);
	BMenuItem* save = fWindow->MenuAddEntry("Save", 'save', 'S');
	fWindow->Unlock();

	EXPECT_EQ(none->Message(), nullptr);
	ASSERT_NE(save->Message(), nullptr);
	EXPECT_EQ(save->Message()->what, uint32('save'));
	EXPECT_EQ(save->Shortcut(), 'S');
	EXPECT_EQ(none->Shortcut(), 0);
}

TEST_F(LumoMenuStatusTest, ChosenEntryReachesTheWindow)
{
	fWindow->Lock();
	fWindow->MenuBegin("File", 0, 0);
	// The shortcut is given as a capital 'O' and typed further down as 'o' with the command key;
	// the two must match.
	fWindow->MenuAddEntry("Open", 'open', 'O');
	fWindow->MenuBegin("Recent", 0, 0);
	fWindow->MenuAddEntry("Last", 'last', 0);
	fWindow->MenuEnd();
	fWindow->MenuEnd();
	// The window is already on screen, so the bar has to be laid out anew before its items can be
	// clicked.
	fWindow->InvalidateLayout();
	BMenuBar* bar = fWindow->MenuBar();
	fWindow->Unlock();
	ASSERT_TRUE(WaitForIdle());
	// Throws away what was logged so far, so the comparisons below see just the chosen commands.
	fLog.Take();

	BWindow* menu = OpenMenuBarItem(bar, 0);
	ASSERT_NE(menu, nullptr);
	ASSERT_TRUE(ChooseMenuItem(menu, "Open"));
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(fLog.Take(), std::vector<std::string>{"open"});

	menu = OpenMenuBarItem(bar, 0);
	ASSERT_NE(menu, nullptr);
	ASSERT_TRUE(ChooseMenuItem(menu, "Recent"));
	// The submenu opens in a window of its own, so it must differ from the one that holds
	// "Recent".
	BWindow* submenu = OpenMenuWindow();
	ASSERT_NE(submenu, nullptr);
	ASSERT_NE(submenu, menu);
	ASSERT_TRUE(ChooseMenuItem(submenu, "Last"));
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(fLog.Take(), std::vector<std::string>{"last"});

	// The shortcut works without opening the menu.
	TypeKey(fWindow, 'o', B_COMMAND_KEY);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(fLog.Take(), std::vector<std::string>{"open"});
	EXPECT_FALSE(IsMenuOpen());
}

TEST_F(LumoMenuStatusTest, ShortcutIsShownBesideTheEntry)
{
	fWindow->Lock();
	fWindow->MenuBegin("File", 0, 0);
	BMenuItem* with = fWindow->MenuAddEntry("Item", 'with', 'W');
	BMenuItem* without = fWindow->MenuAddEntry("Item", 'wout', 0);
	fWindow->MenuEnd();
	fWindow->InvalidateLayout();
	BMenuBar* bar = fWindow->MenuBar();
	fWindow->Unlock();
	ASSERT_TRUE(WaitForIdle());

	BWindow* menu = OpenMenuBarItem(bar, 0);
	ASSERT_NE(menu, nullptr);
	Image image = Capture(menu);
	menu->Lock();
	BRect withRow = with->Frame();
	BRect withoutRow = without->Frame();
	menu->Unlock();
	// Same label, so only the shortcut can make one row reach further right.
	rgb_color background = image.Pixel(int32(withoutRow.right) - 2, int32(withoutRow.top) + 1);
	// The row's outermost pixels are left out so that an edge drawn there does not count as ink.
	// Equal left edges show that both labels start at the same place.
	BRect withInk = image.Extent(background, withRow.InsetByCopy(1, 1));
	BRect withoutInk = image.Extent(background, withoutRow.InsetByCopy(1, 1));
	ASSERT_TRUE(withInk.IsValid());
	ASSERT_TRUE(withoutInk.IsValid());
	EXPECT_EQ(withInk.left, withoutInk.left);
	EXPECT_GT(withInk.right, withoutInk.right + 5);
	CloseMenus();
	ASSERT_TRUE(WaitForIdle());
}

TEST_F(LumoMenuStatusTest, MenuTextsAreTranslated)
{
	LumoLocale::localeMsg.AddString("File", "Datei");
	LumoLocale::localeMsg.AddString("Open", "Öffnen");
	fWindow->Lock();
	BMenu* file = fWindow->MenuBegin("File", 0, 0);
	BMenuItem* open = fWindow->MenuAddEntry("Open", 'open', 'O');
	fWindow->Unlock();
	// The translated text becomes the menu's name as well, so code that looks for a menu by its
	// native name would miss it under a translation.
	EXPECT_STREQ(file->Name(), "Datei");
	EXPECT_STREQ(open->Label(), "Öffnen");

	LumoWindow* titled = new LumoWindow("File", false, NULL, 0);
	EXPECT_STREQ(titled->Title(), "Datei");
	// A window that was never shown is still locked by the thread that created it, so Quit needs
	// no Lock before it.
	titled->Quit();
}

} // namespace
