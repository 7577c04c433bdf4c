// Event dispatch through real messages: mouse routing and capture,
// transits, filters, focus and keys, navigation, shortcuts, and the safety
// rules for removed views and quitting windows.

#include <Autolock.h>
#include <Button.h>
#include <Message.h>
#include <MessageFilter.h>
#include <View.h>
#include <Window.h>

#include "WindowTestFixture.h"

#include <ostream>
#include <string>
#include <vector>

using namespace platform::testing;

namespace {

// Turns a transit code into the word the expected logs use. Any other value gives "?", such as the
// default -1 that TransitFilter reads when a message has no "be:transit" field.
const char* TransitName(uint32 transit)
{
	switch (transit) {
	case B_ENTERED_VIEW:
		return "entered";
	case B_INSIDE_VIEW:
		return "inside";
	case B_EXITED_VIEW:
		return "exited";
	case B_OUTSIDE_VIEW:
		return "outside";
	}
	return "?";
}

std::string Point(BPoint point)
{
	return std::to_string(int(point.x)) + "," + std::to_string(int(point.y));
}

// Logs the events its hooks get, checking them against the window's
// current message.
class EventView : public BView
{
public:
	EventView(BRect frame, const char* name, EventLog* log, uint32 flags = 0)
	    : BView(frame, name, B_FOLLOW_NONE, flags), fLog(log)
	{
	}

	// Logs the point twice: the argument is in this view's coordinates, the message's "where" in
	// the window's. With the child's corner at (30, 30) in the window, a press at (35, 40) logs
	// "5,10" and where=35,40.
	void MouseDown(BPoint where) override
	{
		BMessage* message = Window()->CurrentMessage();
		BPoint windowWhere;
		message->FindPoint("where", &windowWhere);
		fLog->Add(std::string(Name()) + " down " + Point(where) + " clicks=" +
		          std::to_string(message->GetInt32("clicks", -1)) + " where=" + Point(windowWhere));
	}

	void MouseUp(BPoint where) override { fLog->Add(std::string(Name()) + " up " + Point(where)); }

	void MouseMoved(BPoint, uint32 transit, const BMessage*) override
	{
		// The hook's argument and the window's current message have to agree on the transit. A
		// difference goes into the log text, so the comparison in the test fails and shows the
		// entry.
		BMessage* message = Window()->CurrentMessage();
		bool consistent = message != NULL && message->what == B_MOUSE_MOVED &&
		                  uint32(message->GetInt32("be:transit", -1)) == transit;
		fLog->Add(std::string(Name()) + " " + TransitName(transit) +
		          (consistent ? "" : " (current message differs)"));
	}

	// The string is built with numBytes because one key can bring several bytes. "byte" is read as
	// a signed int8: é is 0xC3 0xA9 in UTF-8, so its first byte, 195, logs as 195 - 256 = -61.
	void KeyDown(const char* bytes, int32 numBytes) override
	{
		BMessage* message = Window()->CurrentMessage();
		int8 byte = 0;
		message->FindInt8("byte", &byte);
		fLog->Add(std::string(Name()) + " key " + std::string(bytes, numBytes) +
		          " byte=" + std::to_string(int(byte)));
	}

	// The base class moves the focus before this view logs. The view that loses the focus is told
	// inside that call, which puts "child unfocus" ahead of "sibling focus" in the expected logs.
	void MakeFocus(bool focus = true) override
	{
		BView::MakeFocus(focus);
		fLog->Add(std::string(Name()) + (focus ? " focus" : " unfocus"));
	}

	void MessageReceived(BMessage* message) override
	{
		char code[5] = {char(message->what >> 24), char(message->what >> 16),
		                char(message->what >> 8), char(message->what), 0};
		fLog->Add(std::string(Name()) + " got " + code);
	}

protected:
	// Borrowed, not deleted here. The fixture quits its window in TearDown, while the log is still
	// alive, so the views can write to it until they go.
	EventLog* fLog;
};

// Records the transits a filter sees, before the hook.
class TransitFilter : public BMessageFilter
{
public:
	// The base constructor limits the filter to B_MOUSE_MOVED, so presses and keys pass it by.
	// With skip set, the transit is still logged but must not reach the view's hook.
	TransitFilter(const char* label, EventLog* log, bool skip = false)
	    : BMessageFilter(B_MOUSE_MOVED), fLabel(label), fLog(log), fSkip(skip)
	{
	}

	filter_result Filter(BMessage* message, BHandler** target) override
	{
		fLog->Add(fLabel + " " + (*target)->Name() + " " +
		          TransitName(uint32(message->GetInt32("be:transit", -1))));
		return fSkip ? B_SKIP_MESSAGE : B_DISPATCH_MESSAGE;
	}

private:
	std::string fLabel;
	EventLog* fLog;
	bool fSkip;
};

// A window of 300 x 200 at (100, 100) with a parent view holding a child,
// and a sibling beside the parent:
//   parent (10, 10, 209, 109), child (20, 20, 69, 69) in it, that is
//   (30, 30, 79, 79) in the window; sibling (220, 10, 289, 109).
class EventsTest : public WindowTestFixture
{
protected:
	void SetUp() override
	{
		WindowTestFixture::SetUp();
		fWindow = new BWindow(BRect(100, 100, 399, 299), "events", B_TITLED_WINDOW, 0);
		fParent = new EventView(BRect(10, 10, 209, 109), "parent", &fLog);
		fChild = new EventView(BRect(20, 20, 69, 69), "child", &fLog);
		fSibling = new EventView(BRect(220, 10, 289, 109), "sibling", &fLog);
		fParent->AddChild(fChild);
		fWindow->AddChild(fParent);
		fWindow->AddChild(fSibling);
	}

	// Quit needs the window's lock and ends with the window deleted, so no Unlock follows it. A
	// test that quits the window itself sets fWindow to NULL to skip this.
	void TearDown() override
	{
		if (fWindow != NULL) {
			fWindow->Lock();
			fWindow->Quit();
		}
		WindowTestFixture::TearDown();
	}

	// Throws away what was logged up to here, so that entries from a test's preparation, such as
	// "child focus" from an early MakeFocus, do not reach its first expectation.
	void Start()
	{
		fWindow->Show();
		ASSERT_TRUE(WaitForIdle());
		fLog.Take();
	}

	// Events are handled in the window's thread, so the log is complete once that has gone idle.
	// Taking the entries also removes them, and the next call returns just what came since.
	std::vector<std::string> Settle()
	{
		EXPECT_TRUE(WaitForIdle());
		return fLog.Take();
	}

	EventLog fLog;
	BWindow* fWindow = NULL;
	EventView* fParent = NULL;
	EventView* fChild = NULL;
	EventView* fSibling = NULL;
};

} // namespace

// The expected log has a transit ahead of both the press and the release, hence "inside" between
// "down" and "up". The child wins over the parent behind it: (35, 40) less its corner (30, 30) is
// 5,10. The point (150, 50) lies in the parent alone and becomes 140,40.
TEST_F(EventsTest, ClickGoesToTheDeepestViewInItsCoordinates)
{
	Start();
	Click(fWindow, BPoint(35, 40), 2);
	EXPECT_EQ(Settle(),
	          (std::vector<std::string>{"child entered", "child down 5,10 clicks=2 where=35,40",
	                                    "child inside", "child up 5,10"}));

	Click(fWindow, BPoint(150, 50));
	EXPECT_EQ(Settle(), (std::vector<std::string>{"child exited", "parent entered",
	                                              "parent down 140,40 clicks=1 where=150,50",
	                                              "parent inside", "parent up 140,40"}));

	// The window's own background is no view of the application's.
	Click(fWindow, BPoint(250, 150));
	EXPECT_EQ(Settle(), (std::vector<std::string>{"parent exited"}));
}

// The press ties the release to the child, while transits keep following the pointer. The release
// over the sibling arrives in the child's coordinates, outside its bounds: 250 - 30 = 220 and 50 -
// 30 = 20.
TEST_F(EventsTest, MouseUpGoesToTheViewThatWasPressed)
{
	Start();
	MouseDown(fWindow, BPoint(40, 40));
	MouseUp(fWindow, BPoint(250, 50));
	EXPECT_EQ(Settle(),
	          (std::vector<std::string>{"child entered", "child down 10,10 clicks=1 where=40,40",
	                                    "child exited", "sibling entered", "child up 220,20"}));
}

TEST_F(EventsTest, HiddenViewsGetNoEvents)
{
	{
		BAutolock lock(fWindow);
		fChild->Hide();
	}
	Start();
	Click(fWindow, BPoint(40, 40));
	EXPECT_EQ(Settle(),
	          (std::vector<std::string>{"parent entered", "parent down 30,30 clicks=1 where=40,40",
	                                    "parent inside", "parent up 30,30"}));
}

struct TransitCase
{
	const char* name;
	std::vector<BPoint> moves;
	std::vector<std::string> expected;
};

void PrintTo(const TransitCase& test, std::ostream* out)
{
	*out << test.name;
}

// Moving from the parent onto its child counts as leaving the parent, though the child lies within
// it, so the four moves of the second row give six entries. In the last row x = 500 is past the
// window's width of 300: the child gets its exit and no other view is entered.
const TransitCase kTransitCases[] = {
    {"EnterMoveLeave",
     {BPoint(150, 60), BPoint(160, 60), BPoint(250, 150)},
     {"parent entered", "parent inside", "parent exited"}},
    {"ParentToChildAndBack",
     {BPoint(150, 60), BPoint(40, 40), BPoint(45, 45), BPoint(150, 60)},
     {"parent entered", "parent exited", "child entered", "child inside", "child exited",
      "parent entered"}},
    {"AcrossSiblings",
     {BPoint(150, 60), BPoint(250, 60), BPoint(255, 60)},
     {"parent entered", "parent exited", "sibling entered", "sibling inside"}},
    {"LeavingTheWindow",
     {BPoint(40, 40), BPoint(500, 40), BPoint(40, 40)},
     {"child entered", "child exited", "child entered"}},
};

class TransitTest : public EventsTest, public ::testing::WithParamInterface<TransitCase>
{
};

TEST_P(TransitTest, SequenceOfTransits)
{
	Start();
	for (BPoint where : GetParam().moves)
		MoveMouse(fWindow, where);
	EXPECT_EQ(Settle(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Moves, TransitTest, ::testing::ValuesIn(kTransitCases),
                         [](const ::testing::TestParamInfo<TransitCase>& info) {
	                         return info.param.name;
                         });

TEST_F(EventsTest, PointerLeavingForAnotherWindowExitsTheView)
{
	BWindow* other = new BWindow(BRect(500, 100, 599, 199), "other", B_TITLED_WINDOW, 0);
	other->Show();
	Start();
	MoveMouse(fWindow, BPoint(40, 40));
	MoveMouse(other, BPoint(10, 10));
	EXPECT_EQ(Settle(), (std::vector<std::string>{"child entered", "child exited"}));
	other->Lock();
	other->Quit();
}

// For one transit the order is the window's common filter, the view's own filter, then the hook.
// The sibling's filter skips the message, so the log must end without a "sibling entered" from the
// hook.
TEST_F(EventsTest, FiltersSeeTransitsBeforeTheHook)
{
	fWindow->AddCommonFilter(new TransitFilter("common", &fLog));
	fChild->AddFilter(new TransitFilter("filter", &fLog));
	fSibling->AddFilter(new TransitFilter("blocking", &fLog, true));
	Start();

	MoveMouse(fWindow, BPoint(40, 40));
	MoveMouse(fWindow, BPoint(150, 60));
	MoveMouse(fWindow, BPoint(250, 60));
	EXPECT_EQ(Settle(),
	          (std::vector<std::string>{
	              "common child entered", "filter child entered", "child entered",
	              "common child exited", "filter child exited", "child exited",
	              "common parent entered", "parent entered", "common parent exited",
	              "parent exited", "common sibling entered", "blocking sibling entered"}));
}

// A key with no focus view is dropped. Later é must arrive as one key of two bytes, not as two
// keys.
TEST_F(EventsTest, KeysGoToTheFocusViewWithTheirMessageCurrent)
{
	Start();
	TypeKey(fWindow, 'x');
	EXPECT_EQ(Settle(), std::vector<std::string>{}) << "nothing has the focus yet";

	fWindow->Lock();
	fChild->MakeFocus();
	EXPECT_EQ(fWindow->CurrentFocus(), fChild);
	fWindow->Unlock();
	TypeString(fWindow, "hé");
	EXPECT_EQ(Settle(), (std::vector<std::string>{"child focus", "child key h byte=104",
	                                              "child key é byte=-61"}));

	fWindow->Lock();
	fSibling->MakeFocus();
	EXPECT_FALSE(fChild->IsFocus());
	fWindow->Unlock();
	TypeKey(fWindow, B_ENTER);
	EXPECT_EQ(Settle(), (std::vector<std::string>{"child unfocus", "sibling focus",
	                                              "sibling key \n byte=10"}));
}

// Tab walks the tree depth first: first, parent, child, sibling, group, plain, hidden, last. Views
// without B_NAVIGABLE and the hidden one are passed over, which leaves first, sibling and last as
// stops.
TEST_F(EventsTest, TabMovesTheFocusAmongNavigableViews)
{
	BView* group = new BView(BRect(0, 120, 299, 199), "group", B_FOLLOW_NONE, 0);
	EventView* first = new EventView(BRect(0, 0, 9, 9), "first", &fLog, B_NAVIGABLE);
	EventView* plain = new EventView(BRect(20, 0, 29, 9), "plain", &fLog);
	EventView* hidden = new EventView(BRect(40, 0, 49, 9), "hidden", &fLog, B_NAVIGABLE);
	EventView* last = new EventView(BRect(60, 0, 69, 9), "last", &fLog, B_NAVIGABLE);
	group->AddChild(plain);
	group->AddChild(hidden);
	group->AddChild(last);
	fWindow->AddChild(first, fParent);
	fWindow->AddChild(group);
	hidden->Hide();
	fSibling->SetFlags(B_NAVIGABLE);
	Start();

	// With three stops the fourth Tab wraps from last to first, and Shift+Tab there wraps back to
	// last.
	const struct
	{
		uint32 modifiers;
		const char* focus;
	} steps[] = {
	    {0, "first"}, {0, "sibling"},        {0, "last"},
	    {0, "first"}, {B_SHIFT_KEY, "last"}, {B_SHIFT_KEY, "sibling"},
	};
	for (const auto& step : steps) {
		TypeKey(fWindow, B_TAB, step.modifiers);
		ASSERT_TRUE(WaitForIdle());
		// Released at the end of the round. Held any longer, it would keep the window's thread
		// from handling the next Tab.
		BAutolock lock(fWindow);
		ASSERT_NE(fWindow->CurrentFocus(), nullptr);
		EXPECT_STREQ(fWindow->CurrentFocus()->Name(), step.focus);
	}
	std::vector<std::string> log = fLog.Take();
	for (const std::string& entry : log)
		EXPECT_EQ(entry.find(" key "), std::string::npos) << "Tab reached a view: " << entry;
}

// Shortcuts imply the Command key, so the modifiers given are those on top of it. Letters match
// without case, modifiers exactly. A shortcut without a target sends its message to the focus
// view, and a key that matches no shortcut goes there as a key, even with Command held.
TEST_F(EventsTest, ShortcutsSendTheirMessageInsteadOfTheKey)
{
	fWindow->AddShortcut('s', B_SHIFT_KEY, new BMessage('save'), fSibling);
	fWindow->AddShortcut('o', 0, new BMessage('open'));
	EXPECT_TRUE(fWindow->HasShortcut('S', B_SHIFT_KEY));
	EXPECT_FALSE(fWindow->HasShortcut('s', 0));
	EXPECT_TRUE(fWindow->HasShortcut('w', 0)) << "a closable window closes on Command+W";
	fChild->MakeFocus();
	Start();

	TypeKey(fWindow, 'S', B_COMMAND_KEY | B_SHIFT_KEY);
	EXPECT_EQ(Settle(), (std::vector<std::string>{"sibling got save"}));
	TypeKey(fWindow, 's', B_COMMAND_KEY);
	EXPECT_EQ(Settle(), (std::vector<std::string>{"child key s byte=115"}));
	TypeKey(fWindow, 'o', B_COMMAND_KEY);
	EXPECT_EQ(Settle(), (std::vector<std::string>{"child got open"}));

	fWindow->Lock();
	fWindow->RemoveShortcut('s', B_SHIFT_KEY);
	EXPECT_FALSE(fWindow->HasShortcut('s', B_SHIFT_KEY));
	fWindow->Unlock();
	TypeKey(fWindow, 'S', B_COMMAND_KEY | B_SHIFT_KEY);
	EXPECT_EQ(Settle(), (std::vector<std::string>{"child key S byte=83"}));
}

TEST_F(EventsTest, MouseEventMaskReportsMovesOutsideUntilRelease)
{
	class Tracker : public EventView
	{
	public:
		using EventView::EventView;
		void MouseDown(BPoint where) override
		{
			EventView::MouseDown(where);
			// Asked for during the press, the mask lasts until the button is released: the tracker
			// gets "outside" while it is held and nothing from the last move.
			SetMouseEventMask(B_POINTER_EVENTS);
		}
	};
	Tracker* tracker = new Tracker(BRect(10, 120, 59, 169), "tracker", &fLog);
	fWindow->AddChild(tracker);
	Start();

	// The tracker's corner is (10, 120), so the press is at 10,10 and the release at 150 - 10 =
	// 140 and 60 - 120 = -60. The release brings a transit of its own, hence "outside" before
	// "up".
	MouseDown(fWindow, BPoint(20, 130));
	MoveMouse(fWindow, BPoint(150, 60));
	MouseUp(fWindow, BPoint(150, 60));
	MoveMouse(fWindow, BPoint(160, 60));
	EXPECT_EQ(Settle(), (std::vector<std::string>{
	                        "tracker entered", "tracker down 10,10 clicks=1 where=20,130",
	                        "tracker exited", "parent entered", "tracker outside", "parent inside",
	                        "tracker up 140,-60", "parent inside"}));
}

TEST_F(EventsTest, TrackingLoopWithGetMouseEnds)
{
	class Looping : public EventView
	{
	public:
		using EventView::EventView;
		// Holds the window's thread inside the hook, so the move and the release cannot be
		// dispatched as usual meanwhile. GetMouse has to fetch them itself, or the loop would run
		// to its limit.
		void MouseDown(BPoint) override
		{
			BPoint where;
			uint32 buttons = 1;
			int32 rounds = 0;
			// 20000 rounds of 500 microseconds are ten seconds of sleep, after which a lost
			// release logs "still held" instead of hanging the test.
			while (buttons != 0 && rounds++ < 20000) {
				GetMouse(&where, &buttons);
				snooze(500);
			}
			fLog->Add(std::string(buttons == 0 ? "released at " : "still held at ") + Point(where));
		}
	};
	Looping* looping = new Looping(BRect(10, 120, 59, 169), "looping", &fLog);
	fWindow->AddChild(looping);
	Start();

	MouseDown(fWindow, BPoint(20, 130));
	MoveMouse(fWindow, BPoint(30, 140));
	MouseUp(fWindow, BPoint(35, 145));
	std::vector<std::string> log = Settle();
	ASSERT_GE(log.size(), 2u);
	// Entry 0 is the transit into the view. The position is that of the release: 35 - 10 = 25 and
	// 145 - 120 = 25.
	EXPECT_EQ(log[1], "released at 25,25");
}

// The child is deleted while it is under the pointer, pressed and in focus, so the window must
// forget it in all three roles. The release then goes to the parent, at 45 - 10 = 35, and the key
// to no view.
TEST_F(EventsTest, RemovedViewGetsNoFurtherEvents)
{
	Start();
	MoveMouse(fWindow, BPoint(40, 40));
	MouseDown(fWindow, BPoint(40, 40));
	EXPECT_EQ(Settle(), (std::vector<std::string>{"child entered", "child inside",
	                                              "child down 10,10 clicks=1 where=40,40"}));

	fWindow->Lock();
	fChild->MakeFocus();
	fChild->RemoveSelf();
	delete fChild;
	fChild = NULL;
	EXPECT_EQ(fWindow->CurrentFocus(), nullptr);
	fWindow->Unlock();
	fLog.Take();

	MoveMouse(fWindow, BPoint(45, 45));
	MouseUp(fWindow, BPoint(45, 45));
	TypeKey(fWindow, 'k');
	EXPECT_EQ(Settle(),
	          (std::vector<std::string>{"parent entered", "parent inside", "parent up 35,35"}));
}

TEST_F(EventsTest, QuittingWindowDropsItsEvents)
{
	Start();
	fWindow->Lock();
	// Queued behind the lock the test holds; the window quits before it
	// gets to them.
	Click(fWindow, BPoint(40, 40));
	TypeKey(fWindow, 'q');
	fWindow->Quit();
	// Keeps TearDown from locking a deleted window.
	fWindow = NULL;
	EXPECT_EQ(Settle(), std::vector<std::string>{});
}

// The button's message goes to the sibling while the child has the focus, so the log tells who got
// Enter: "sibling got dflt" means the button was invoked, "child key" that the focus view had the
// key. Holding Option, or clearing the default button, sends Enter to the focus view.
TEST_F(EventsTest, EnterGoesToTheDefaultButton)
{
	BButton* button = new BButton(BRect(10, 120, 89, 144), "ok", "OK", new BMessage('dflt'));
	fWindow->AddChild(button);
	button->SetTarget(fSibling);
	fWindow->SetDefaultButton(button);
	EXPECT_EQ(fWindow->DefaultButton(), button);
	EXPECT_TRUE(button->IsDefault());
	fChild->MakeFocus();
	Start();

	TypeKey(fWindow, B_ENTER);
	EXPECT_EQ(Settle(), (std::vector<std::string>{"sibling got dflt"}));
	TypeKey(fWindow, B_ENTER, B_OPTION_KEY);
	EXPECT_EQ(Settle(), (std::vector<std::string>{"child key \n byte=10"}));

	fWindow->Lock();
	fWindow->SetDefaultButton(NULL);
	EXPECT_FALSE(button->IsDefault());
	fWindow->Unlock();
	TypeKey(fWindow, B_ENTER);
	EXPECT_EQ(Settle(), (std::vector<std::string>{"child key \n byte=10"}));
}
