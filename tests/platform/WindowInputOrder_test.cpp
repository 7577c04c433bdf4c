// Input keeps its order with what it causes: a message a window sends
// itself while it handles a key or a click (a shortcut's command, a menu
// item's, a button's) is handled before the next key or click, however
// fast they come.

#include <Button.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <MessageQueue.h>
#include <TextView.h>
#include <View.h>
#include <Window.h>

#include "WindowTestFixture.h"

#include <string>
#include <vector>

namespace {

using namespace platform::testing;

const uint32 kMenuCommand = 'menu';
const uint32 kButtonCommand = 'butn';
const uint32 kShortcutCommand = 'shct';

// Logs the keys it gets as "key <bytes>".
class KeyLogView : public BView
{
public:
	KeyLogView(BRect frame, EventLog* log)
	    : BView(frame, "keys", B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE), fLog(log)
	{
	}
	void KeyDown(const char* bytes, int32) override { fLog->Add(std::string("key ") + bytes); }

private:
	EventLog* fLog;
};

class OrderWindow : public BWindow
{
public:
	explicit OrderWindow(EventLog* log)
	    : BWindow(BRect(100, 100, 399, 299), "Order", B_TITLED_WINDOW, 0), fLog(log)
	{
		BMenuBar* bar = new BMenuBar(BRect(0, 0, 299, 19), "bar");
		BMenu* menu = new BMenu("Edit");
		menu->AddItem(new BMenuItem("Mark", new BMessage(kMenuCommand), 'M'));
		bar->AddItem(menu);
		AddChild(bar);
		fButton =
		    new BButton(BRect(10, 30, 109, 54), "button", "Press", new BMessage(kButtonCommand));
		AddChild(fButton);
		fKeys = new KeyLogView(BRect(10, 70, 209, 169), log);
		AddChild(fKeys);
		fKeys->MakeFocus(true);
		AddShortcut('j', 0, new BMessage(kShortcutCommand), this);
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
		case kMenuCommand:
			fLog->Add("menu");
			break;
		case kButtonCommand:
			fLog->Add("button");
			// As a dialog would: the keys that follow go to the view.
			fKeys->MakeFocus(true);
			break;
		case kShortcutCommand:
			fLog->Add("shortcut");
			break;
		default:
			BWindow::MessageReceived(message);
		}
	}

	BButton* fButton;
	KeyLogView* fKeys;

private:
	EventLog* fLog;
};

class WindowInputOrderTest : public WindowTestFixture
{
};

TEST_F(WindowInputOrderTest, WhatAnEventCausesComesBeforeTheNextEvent)
{
	EventLog log;
	OrderWindow* window = new OrderWindow(&log);
	window->Show();
	ASSERT_TRUE(WaitForIdle());

	// No waiting between the calls: a fast typist.
	TypeKey(window, 'x');
	TypeKey(window, 'j', B_COMMAND_KEY);
	TypeKey(window, 'y');
	TypeKey(window, 'm', B_COMMAND_KEY);
	TypeKey(window, 'z');
	Click(window, CenterOf(window->fButton));
	TypeKey(window, 'w');
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(log.Take(), (std::vector<std::string>{"key x", "shortcut", "key y", "menu", "key z",
	                                                "button", "key w"}));
	CloseWindow(window);
}

// An application may empty its window's queue while an event is on its
// way. Input waits beside the queue, so nothing typed is lost and the keys
// after it still come in.
TEST_F(WindowInputOrderTest, EmptiedQueueLosesNoInput)
{
	EventLog log;
	OrderWindow* window = new OrderWindow(&log);
	window->Show();
	ASSERT_TRUE(WaitForIdle());

	ASSERT_TRUE(window->Lock());
	TypeKey(window, 'x');
	while (BMessage* message = window->MessageQueue()->NextMessage())
		delete message;
	window->Unlock();
	TypeKey(window, 'y');
	TypeKey(window, 'z');
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(log.Take(), (std::vector<std::string>{"key x", "key y", "key z"}));
	CloseWindow(window);
}

TEST_F(WindowInputOrderTest, SelectAllThenTypingReplacesTheWholeText)
{
	BWindow* window = new BWindow(BRect(100, 100, 399, 299), "Text", B_TITLED_WINDOW, 0);
	BTextView* text = new BTextView(BRect(10, 10, 209, 109), "text", BRect(0, 0, 199, 99),
	                                B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE);
	window->AddChild(text);
	text->SetText("old contents");
	text->MakeFocus(true);
	window->Show();
	ASSERT_TRUE(WaitForIdle());

	TypeKey(window, 'a', B_COMMAND_KEY);
	TypeString(window, "new");
	ASSERT_TRUE(WaitForIdle());
	ASSERT_TRUE(window->Lock());
	EXPECT_STREQ(text->Text(), "new");
	window->Unlock();
	CloseWindow(window);
}

} // namespace
