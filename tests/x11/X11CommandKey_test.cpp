// LUMO_COMMAND_KEY=ctrl: Control is the Command key (Ctrl+Q is the quit
// shortcut, as people used to other desktops expect), and Alt is Control.

#include <MessageFilter.h>
#include <View.h>
#include <Window.h>

#include "X11TestSupport.h"

#include <atomic>

using namespace platform::testing;

namespace {

// Initialising this constant sets the variable before main() runs, and so before a test can create
// the application.
const bool kControlIsCommand = [] {
	setenv("LUMO_COMMAND_KEY", "ctrl", 1);
	return true;
}();

// Counts presses of its own Command+Q and keeps the modifiers of the last key down. Both fields
// are atomic because the window's thread writes them while the test's thread reads them.
class ShortcutWindow : public BWindow
{
public:
	ShortcutWindow() : BWindow(BRect(100, 100, 299, 199), "Shortcuts", B_TITLED_WINDOW, 0)
	{
		// The window's built-in Command+Q would ask the application to quit, so it makes way for a
		// countable message.
		RemoveShortcut('q', 0);
		AddShortcut('q', 0, new BMessage('shrt'), this);
		AddCommonFilter(new BMessageFilter(
		    B_KEY_DOWN, [](BMessage* message, BHandler**, BMessageFilter* filter) {
			    static_cast<ShortcutWindow*>(filter->Looper())->fModifiers =
			        uint32(message->GetInt32("modifiers", 0));
			    // Dispatching lets the key go on after its modifiers are noted.
			    return B_DISPATCH_MESSAGE;
		    }));
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'shrt')
			fShortcuts++;
		else
			BWindow::MessageReceived(message);
	}

	std::atomic<int32> fShortcuts{0};
	std::atomic<uint32> fModifiers{0};
};

class X11CommandKeyTest : public X11TestFixture
{
};

TEST_F(X11CommandKeyTest, ControlIsCommandAndAltIsControl)
{
	ShortcutWindow* window = new ShortcutWindow;
	window->Show();
	Settle();
	fClient.Type("AD01", {"LCTL"});
	Settle();
	EXPECT_EQ(window->fShortcuts.load(), 1);
	EXPECT_EQ(window->fModifiers.load(), uint32(B_COMMAND_KEY | B_LEFT_COMMAND_KEY));
	// The count staying at 1 shows that Alt+Q did not trigger the shortcut.
	fClient.Type("AD01", {"RALT"});
	Settle();
	EXPECT_EQ(window->fShortcuts.load(), 1);
	EXPECT_EQ(window->fModifiers.load(), uint32(B_CONTROL_KEY | B_RIGHT_CONTROL_KEY));
	CloseWindow(window);
}

} // namespace
