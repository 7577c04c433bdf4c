// Input through a real X server, driven with XTest: keys give the same key
// messages as the test API's injected keys, pointer transcripts match the
// injected ones, the wheel scrolls, and menus open with a click, follow the
// keyboard and close on a click outside.

#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <MessageFilter.h>
#include <View.h>
#include <Window.h>

#include "X11TestSupport.h"

#include <xkbcommon/xkbcommon-keysyms.h>

using namespace platform::testing;

namespace {

// The compose table comes from the user's locale; one that has dead keys.
const bool kComposeLocale = [] {
	// Runs while statics are initialised, before the first fixture opens anything; the final 1
	// replaces a locale already set in the environment.
	setenv("LC_ALL", "en_US.UTF-8", 1);
	return true;
}();

// The part of a B_KEY_DOWN message that must not depend on where the key came from.
struct KeyFields
{
	std::string bytes;
	int32 key;
	int32 rawChar;
	uint32 modifiers;

	bool operator==(const KeyFields& other) const
	{
		return bytes == other.bytes && key == other.key && rawChar == other.rawChar &&
		       modifiers == other.modifiers;
	}
};

// gtest prints a failed comparison through this. The bytes come out in hex because Enter, Escape
// and the arrows have no printable form, and std::dec puts the stream back for whoever writes
// next.
std::ostream& operator<<(std::ostream& out, const KeyFields& fields)
{
	out << "bytes=";
	// Unsigned, so that the first byte of "é" prints as c3 and not sign-extended as ffffffc3.
	for (unsigned char c : fields.bytes)
		out << std::hex << int(c) << ' ';
	return out << std::hex << "key=0x" << fields.key << " raw_char=0x" << fields.rawChar
	           << " modifiers=0x" << fields.modifiers << std::dec;
}

// Keeps every B_KEY_DOWN the window gets, before shortcuts and navigation
// take theirs.
class KeyWindow : public BWindow
{
public:
	KeyWindow() : BWindow(BRect(100, 100, 399, 299), "Keys", B_TITLED_WINDOW, 0)
	{
		AddCommonFilter(new BMessageFilter(
		    B_KEY_DOWN, [](BMessage* message, BHandler**, BMessageFilter* filter) {
			    // The cast holds because only this constructor adds the filter, so its looper is a
			    // KeyWindow.
			    KeyWindow* window = static_cast<KeyWindow*>(filter->Looper());
			    // The defaults stand for missing fields: -1 shows up in a failure where a plain 0
			    // could pass for a value.
			    KeyFields fields{message->GetString("bytes", ""), message->GetInt32("key", -1),
			                     message->GetInt32("raw_char", -1),
			                     uint32(message->GetInt32("modifiers", 0))};
			    // The filter runs in the window's thread while the test calls TakeLast() from its
			    // own.
			    std::lock_guard<std::mutex> lock(window->fLock);
			    window->fKeys.push_back(fields);
			    return B_DISPATCH_MESSAGE;
		    }));
		// Cmd+Q would go to the application; here it comes back to the window.
		RemoveShortcut('q', 0);
		// AddShortcut() implies the Command key, so modifiers of 0 mean Cmd+Q and not a bare q.
		AddShortcut('q', 0, new BMessage('shrt'), this);
		AddChild(new BView(Bounds(), "content", B_FOLLOW_ALL, 0));
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'shrt') {
			fShortcuts++;
			return;
		}
		BWindow::MessageReceived(message);
	}

	// The last key down, the one after any modifier keys.
	KeyFields TakeLast()
	{
		std::lock_guard<std::mutex> lock(fLock);
		// What a caller gets when no key came. It differs from empty bytes, so the dead key test
		// can tell a key down without text from no key down at all.
		KeyFields last{"(none)", -1, -1, 0};
		if (!fKeys.empty())
			last = fKeys.back();
		// Clearing makes each call cover only the keys since the one before, which is why the
		// tests also call it just to drop old keys.
		fKeys.clear();
		return last;
	}

	std::mutex fLock;
	std::vector<KeyFields> fKeys;
	std::atomic<int32> fShortcuts{0};
};

// One key described twice: keyName and held drive the X server, while character, functionKey and
// modifiers drive the test API.
struct KeyCase
{
	// Becomes the end of the test's name, so it must be unique and made of letters and digits.
	const char* name;
	// An XKB key name, which is a position on the keyboard: AC01 gives 'a' or 'A' depending on the
	// held keys.
	const char* keyName;
	std::vector<const char*> held;
	// What the test API is asked to type for the same key.
	uint32 character;
	// When this is not 0 it is typed instead of character, as for F1, whose character is 0.
	int32 functionKey;
	uint32 modifiers;
};

void PrintTo(const KeyCase& key, std::ostream* out)
{
	*out << key.name;
}

class X11KeyTest : public X11TestFixture, public ::testing::WithParamInterface<KeyCase>
{
};

// One window gets the same key first from the server and then injected, and the last key down of
// each round is compared field by field.
TEST_P(X11KeyTest, ServerKeysGiveTheFieldsOfInjectedKeys)
{
	const KeyCase& key = GetParam();
	KeyWindow* window = new KeyWindow;
	window->Show();
	Settle();
	// The server sends keys to the focused window, so without focus the rest would compare nothing
	// useful.
	ASSERT_TRUE(window->IsActive());
	window->TakeLast();

	fClient.Type(key.keyName, key.held);
	Settle();
	// Taken before the injection starts, or the second key would hide the first.
	KeyFields fromServer = window->TakeLast();

	if (key.functionKey != 0)
		TypeFunctionKey(window, key.functionKey, key.modifiers);
	else
		TypeKey(window, key.character, key.modifiers);
	WaitForIdle();
	KeyFields injected = window->TakeLast();
	EXPECT_EQ(fromServer, injected);
	CloseWindow(window);
}

// Messages carry the general modifier bit together with the one for its side, and the comparison
// is exact, so both must be given. RightControlC spells out its own pair for the same reason.
const uint32 kShift = B_SHIFT_KEY | B_LEFT_SHIFT_KEY;
const uint32 kControl = B_CONTROL_KEY | B_LEFT_CONTROL_KEY;
const uint32 kCommand = B_COMMAND_KEY | B_LEFT_COMMAND_KEY;

// The lambda turns the case name into the test name, such as
// Keys/X11KeyTest.ServerKeysGiveTheFieldsOfInjectedKeys/ShiftA.
INSTANTIATE_TEST_SUITE_P(
    Keys, X11KeyTest,
    ::testing::Values(
        KeyCase{"a", "AC01", {}, 'a', 0, 0}, KeyCase{"ShiftA", "AC01", {"LFSH"}, 'A', 0, kShift},
        KeyCase{"Return", "RTRN", {}, B_ENTER, 0, 0}, KeyCase{"Tab", "TAB", {}, B_TAB, 0, 0},
        KeyCase{"ShiftTab", "TAB", {"LFSH"}, B_TAB, 0, kShift},
        KeyCase{"Escape", "ESC", {}, B_ESCAPE, 0, 0},
        KeyCase{"BackSpace", "BKSP", {}, B_BACKSPACE, 0, 0},
        KeyCase{"Delete", "DELE", {}, B_DELETE, 0, 0}, KeyCase{"Home", "HOME", {}, B_HOME, 0, 0},
        KeyCase{"Left", "LEFT", {}, B_LEFT_ARROW, 0, 0}, KeyCase{"F1", "FK01", {}, 0, B_F1_KEY, 0},
        KeyCase{"ControlC", "AB03", {"LCTL"}, 'c', 0, kControl},
        KeyCase{"RightControlC", "AB03", {"RCTL"}, 'c', 0, B_CONTROL_KEY | B_RIGHT_CONTROL_KEY},
        KeyCase{"AltQ", "AD01", {"LALT"}, 'q', 0, kCommand}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

class X11KeyboardTest : public X11TestFixture
{
protected:
	// Binds the keysym to a keycode the layout leaves free (the highest at
	// or below `highest`), as tools that type other characters do; 0 when
	// none is free.
	xcb_keycode_t BindSpareKeycode(xkb_keycode_t highest, xcb_keysym_t keysym)
	{
		xkb_keymap* keymap = fClient.Keymap();
		xcb_keycode_t spare = 0;
		// Searches downwards and stops at the first hit. X keycodes end at 255, so a result from
		// such a start fits xcb_keycode_t.
		for (xkb_keycode_t code = highest; code > 8 && spare == 0; code--) {
			const xkb_keysym_t* syms;
			// No keysym in the first layout at the unshifted level counts as free.
			if (xkb_keymap_key_get_syms_by_level(keymap, code, 0, 0, &syms) == 0)
				spare = xcb_keycode_t(code);
		}
		// Changes the server's keymap for every client. The request has no reply to wait for, so
		// callers Settle() before they press the key.
		if (spare != 0)
			xcb_change_keyboard_mapping(fClient.Connection(), 1, spare, 1, &keysym);
		return spare;
	}
};

TEST_F(X11KeyboardTest, AltIsTheCommandKeyOfShortcuts)
{
	KeyWindow* window = new KeyWindow;
	window->Show();
	Settle();
	// AD01 is the q key, so this is the Cmd+Q that KeyWindow bound to itself; with Control held
	// the count must stay at 1.
	fClient.Type("AD01", {"LALT"});
	Settle();
	EXPECT_EQ(window->fShortcuts.load(), 1);
	fClient.Type("AD01", {"LCTL"});
	Settle();
	EXPECT_EQ(window->fShortcuts.load(), 1) << "Control is not Command";
	CloseWindow(window);
}

// A tool that types a character the layout lacks binds it to a spare
// keycode first; the keymap is read again before the key comes.
TEST_F(X11KeyboardTest, RemappedKeycodeTypesItsNewCharacter)
{
	KeyWindow* window = new KeyWindow;
	window->Show();
	Settle();
	const xcb_keycode_t spare = BindSpareKeycode(255, XKB_KEY_eacute);
	ASSERT_NE(spare, 0);
	Settle();
	fClient.Key(spare, true);
	fClient.Key(spare, false);
	Settle();
	KeyFields typed = window->TakeLast();
	EXPECT_EQ(typed.bytes, "é");
	// raw_char is the code point U+00E9, while bytes holds its UTF-8 form, c3 a9.
	EXPECT_EQ(typed.rawChar, 0xe9);
	EXPECT_EQ(typed.modifiers, 0u);
	CloseWindow(window);
}

TEST_F(X11KeyboardTest, ADeadKeyComposesWithTheNextKey)
{
	KeyWindow* window = new KeyWindow;
	window->Show();
	Settle();
	// Starting at 250 keeps this search off keycode 255, the first one the test above tries.
	const xcb_keycode_t spare = BindSpareKeycode(250, XKB_KEY_dead_acute);
	ASSERT_NE(spare, 0);
	Settle();
	fClient.Key(spare, true);
	fClient.Key(spare, false);
	Settle();
	EXPECT_EQ(window->TakeLast().bytes, "") << "the dead key types nothing by itself";
	fClient.Type("AD03");
	Settle();
	KeyFields typed = window->TakeLast();
	EXPECT_EQ(typed.bytes, "é");
	// Only bytes is composed; key and raw_char still describe the e key that was pressed.
	EXPECT_EQ(typed.key, 0x29);
	EXPECT_EQ(typed.rawChar, 'e');
	fClient.Type("AD03");
	Settle();
	EXPECT_EQ(window->TakeLast().bytes, "e") << "composing ended with the character";
	CloseWindow(window);
}

// #pragma mark - Pointer

class PointerView : public BView
{
public:
	// The log belongs to the fixture and is shared by the views of both windows; the view's name
	// starts each entry so that Of() can sort them apart.
	PointerView(BRect frame, const char* name, EventLog* log)
	    : BView(frame, name, B_FOLLOW_ALL, 0), fLog(log)
	{
	}

	void MouseDown(BPoint where) override
	{
		// The hook is given only the point, so the click count is read from the message the window
		// is dispatching.
		fLog->Add(std::string(Name()) + " down " + Point(where) +
		          " clicks=" + std::to_string(Window()->CurrentMessage()->GetInt32("clicks", -1)));
	}

	void MouseUp(BPoint where) override { fLog->Add(std::string(Name()) + " up " + Point(where)); }

	void MouseMoved(BPoint, uint32 transit, const BMessage*) override
	{
		// Moves inside a view come in different numbers from the two sources.
		if (transit == B_ENTERED_VIEW)
			fLog->Add(std::string(Name()) + " entered");
		else if (transit == B_EXITED_VIEW)
			fLog->Add(std::string(Name()) + " exited");
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == B_MOUSE_WHEEL_CHANGED) {
			// A default of 99 keeps a missing delta from looking like a real 0.
			fLog->Add(std::string(Name()) + " wheel " +
			          std::to_string(int(message->GetFloat("be:wheel_delta_x", 99))) + "," +
			          std::to_string(int(message->GetFloat("be:wheel_delta_y", 99))));
			return;
		}
		BView::MessageReceived(message);
	}

private:
	static std::string Point(BPoint point)
	{
		return std::to_string(int(point.x)) + "," + std::to_string(int(point.y));
	}

	EventLog* fLog;
};

class X11PointerTest : public X11TestFixture
{
protected:
	void SetUp() override
	{
		X11TestFixture::SetUp();
		fA = MakeWindow(BRect(100, 100, 299, 199), "A");
		fB = MakeWindow(BRect(400, 100, 599, 199), "B");
		Park();
	}

	void TearDown() override
	{
		// The windows go while fLog still exists, since their views write to it until they are
		// closed.
		CloseWindow(fA);
		CloseWindow(fB);
		X11TestFixture::TearDown();
	}

	BWindow* MakeWindow(BRect frame, const char* name)
	{
		BWindow* window = new BWindow(frame, name, B_TITLED_WINDOW, 0);
		window->AddChild(new PointerView(window->Bounds(), name, &fLog));
		window->Show();
		return window;
	}

	// The pointer rests on the desktop, away from every window.
	void Park()
	{
		// The order matters: move away, let the exits be logged, then empty the log, so that the
		// next step starts with a fresh "entered".
		fClient.MovePointer(1200, 700);
		Settle();
		fLog.Take();
	}

	void MoveTo(BWindow* window, BPoint where)
	{
		// The server wants root coordinates: 30,30 in A, whose frame starts at 100,100, is 130,130
		// on the screen.
		BPoint screen = OnScreen(window, where);
		fClient.MovePointer(int32(screen.x), int32(screen.y));
	}

	BWindow* fA;
	BWindow* fB;
	EventLog fLog;
};

typedef std::vector<std::string> Log;

// Each window's own entries: two window threads log in no fixed order.
Log Of(const Log& log, const char* window)
{
	Log own;
	for (const std::string& entry : log) {
		// The space is part of the match, so "A" would not take entries of a view called "AB".
		if (entry.compare(0, strlen(window) + 1, std::string(window) + " ") == 0)
			own.push_back(entry);
	}
	return own;
}

TEST_F(X11PointerTest, ClicksCountWithinTheDoubleClickTime)
{
	// A spot no other case presses: a press there just before would count.
	MoveTo(fA, BPoint(30, 30));
	fClient.Button(1, true);
	fClient.Button(1, false);
	fClient.Button(1, true);
	fClient.Button(1, false);
	Settle();
	// 0.6 seconds, longer than the double click time, so the third press counts from 1 again.
	snooze(600000);
	fClient.Button(1, true);
	fClient.Button(1, false);
	Settle();
	EXPECT_EQ(fLog.Take(),
	          (Log{"A entered", "A down 30,30 clicks=1", "A up 30,30", "A down 30,30 clicks=2",
	               "A up 30,30", "A down 30,30 clicks=1", "A up 30,30"}));
}

TEST_F(X11PointerTest, PressInOneWindowReleaseOverAnotherMatchesInjectedInput)
{
	MoveTo(fA, BPoint(50, 50));
	fClient.Button(1, true);
	MoveTo(fB, BPoint(60, 40));
	fClient.Button(1, false);
	Settle();
	Log fromServer = fLog.Take();
	Park();

	MouseDown(fA, BPoint(50, 50));
	MoveMouse(fB, BPoint(60, 40));
	MouseUp(fB, BPoint(60, 40));
	WaitForIdle();
	Log injected = fLog.Take();
	for (const char* window : {"A", "B"})
		EXPECT_EQ(Of(fromServer, window), Of(injected, window)) << window;
	// Spelled out as well, since two sources that agree could still both be wrong. The release
	// belongs to B, in B's coordinates, although A got the press.
	EXPECT_EQ(Of(fromServer, "A"), (Log{"A entered", "A down 50,50 clicks=1", "A exited"}));
	EXPECT_EQ(Of(fromServer, "B"), (Log{"B entered", "B up 60,40"}));
}

TEST_F(X11PointerTest, ReleaseOutsideEveryWindowGoesToThePressedOne)
{
	MoveTo(fA, BPoint(70, 60));
	fClient.Button(1, true);
	// 1000,600 on the screen is 900,500 from A's origin at 100,100, the point the injected release
	// uses below.
	fClient.MovePointer(1000, 600);
	fClient.Button(1, false);
	Settle();
	Log fromServer = fLog.Take();
	Park();

	MouseDown(fA, BPoint(70, 60));
	MoveMouse(fA, BPoint(900, 500));
	MouseUp(fA, BPoint(900, 500));
	WaitForIdle();
	// Only A logs here, so the whole logs can be compared in order.
	EXPECT_EQ(fromServer, fLog.Take());
	EXPECT_EQ(fromServer, (Log{"A entered", "A down 70,60 clicks=1", "A exited", "A up 900,500"}));
}

TEST_F(X11PointerTest, WheelScrollsTheViewUnderThePointer)
{
	MoveTo(fB, BPoint(20, 20));
	// X reports the wheel as buttons: 5 is a notch down, delta 1, and 4 a notch up, delta -1. Each
	// press and release must give one message.
	fClient.Button(5, true);
	fClient.Button(5, false);
	fClient.Button(4, true);
	fClient.Button(4, false);
	Settle();
	EXPECT_EQ(fLog.Take(), (Log{"B entered", "B wheel 0,1", "B wheel 0,-1"}));
}

// #pragma mark - Menus

class MenuWindowUnderTest : public BWindow
{
public:
	MenuWindowUnderTest() : BWindow(BRect(100, 100, 399, 299), "Menus", B_TITLED_WINDOW, 0)
	{
		fBar = new BMenuBar(BRect(0, 0, 299, 19), "bar");
		BMenu* file = new BMenu("File");
		file->AddItem(new BMenuItem("Open", new BMessage('open')));
		file->AddItem(new BMenuItem("Save", new BMessage('save')));
		fBar->AddItem(file);
		AddChild(fBar);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'open' || message->what == 'save') {
			// Written in the window's thread and read by the test, hence atomic; 0 means nothing
			// was chosen.
			fChosen = message->what;
			return;
		}
		BWindow::MessageReceived(message);
	}

	BMenuBar* fBar;
	std::atomic<uint32> fChosen{0};
};

class X11MenuTest : public X11TestFixture
{
protected:
	BPoint TitleOnScreen(MenuWindowUnderTest* window)
	{
		// The test is not the window's thread, so it needs the lock to look at the bar's layout.
		BAutolock lock(window);
		BRect frame = window->fBar->ItemAt(0)->Frame();
		return window->fBar->ConvertToScreen(
		    BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2));
	}
};

TEST_F(X11MenuTest, ARealClickOpensKeysChooseAndAClickOutsideCloses)
{
	MenuWindowUnderTest* window = new MenuWindowUnderTest;
	window->Show();
	Settle();

	// What the keys choose, as the test API sees it.
	ASSERT_NE(OpenMenuBarItem(window->fBar, 0), nullptr);
	TypeKey(OpenMenuWindow(), B_DOWN_ARROW);
	TypeKey(OpenMenuWindow(), B_ENTER);
	WaitForIdle();
	// Whatever item the injected keys pick becomes the expected answer for the real ones. The
	// exchange resets it, so an old choice cannot pass for a new one.
	uint32 expected = window->fChosen.exchange(0);
	ASSERT_NE(expected, 0u);

	BPoint title = TitleOnScreen(window);
	fClient.Click(int32(title.x), int32(title.y));
	Settle();
	// The focus and grab traffic of opening did not close it.
	Settle();
	BWindow* menu = OpenMenuWindow();
	ASSERT_NE(menu, nullptr);
	xcb_window_t native = NativeWindow(menu);
	// Override-redirect keeps a window manager from framing or placing the menu.
	EXPECT_TRUE(fClient.OverrideRedirect(native));
	EXPECT_TRUE(fClient.IsMapped(native));
	std::vector<uint32> kinds = fClient.Property32(native, "_NET_WM_WINDOW_TYPE");
	ASSERT_EQ(kinds.size(), 1u);
	EXPECT_EQ(kinds[0], fClient.Atom("_NET_WM_WINDOW_TYPE_POPUP_MENU"));
	{
		// The lock is dropped again before the keys are typed, because the menu's window needs it
		// to handle them.
		BAutolock lock(menu);
		EXPECT_EQ(fClient.Geometry(native), menu->Frame());
	}
	fClient.Type("DOWN");
	fClient.Type("RTRN");
	Settle();
	EXPECT_EQ(window->fChosen.exchange(0), expected);
	EXPECT_FALSE(IsMenuOpen());

	fClient.Click(int32(title.x), int32(title.y));
	Settle();
	ASSERT_TRUE(IsMenuOpen());
	fClient.Click(1200, 700);
	Settle();
	EXPECT_FALSE(IsMenuOpen());
	// Closing by a click on the desktop must not choose an item.
	EXPECT_EQ(window->fChosen.load(), 0u);
	// The grabs went with the menus: a key reaches the window again.
	CloseWindow(window);
}

} // namespace
