// The standard controls driven through real window events: what their
// targets receive, how they change state, their preferred sizes and a few
// of their pixels.

#include <gtest/gtest.h>

#include <Autolock.h>
#include <Box.h>
#include <Button.h>
#include <CheckBox.h>
#include <ColorControl.h>
#include <Control.h>
#include <Looper.h>
#include <Message.h>
#include <RadioButton.h>
#include <StringView.h>
#include <Window.h>

#include "MessageInbox.h"
#include "WindowTestFixture.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testing_api = platform::testing;

namespace {

// Two codes let a test tell the messages of two controls apart in one inbox.
const uint32 kClicked = 'clck';
const uint32 kOther = 'othr';

// The window's current message whenever a probed control invokes.
MessageInbox sCauses;

// Wraps a control to record which window message was being handled when it invoked, then lets the
// real Invoke() run. This ties an invocation to its cause, such as a mouse-up or a key-down, which
// the delivered message alone does not show.
template <class Control> class Probe : public Control
{
public:
	using Control::Control;

	status_t Invoke(BMessage* message = NULL) override
	{
		// A detached control has no window, and a window has no current message outside its
		// message handling.
		BMessage* current = this->Window() != NULL ? this->Window()->CurrentMessage() : NULL;
		// An invocation without a cause is recorded with code 0, so looking for a mouse or key
		// event will not find it.
		sCauses.Add(current != NULL ? *current : BMessage(uint32(0)));
		return Control::Invoke(message);
	}
};

// Holds the address of the last TrackedLabel destroyed. It is only compared, never dereferenced,
// as the object is gone by then.
BView* sDeletedLabel = NULL;

class TrackedLabel : public BStringView
{
public:
	// The frame is empty on purpose, so a box that takes this label has to give it a size.
	TrackedLabel() : BStringView(BRect(0, 0, -1, -1), "label view", "Tracked") {}
	~TrackedLabel() override { sDeletedLabel = this; }
};

rgb_color Panel()
{
	return ui_color(B_PANEL_BACKGROUND_COLOR);
}

int Brightness(rgb_color color)
{
	// The sum runs from 0 to 765 and ignores alpha. It is good enough for ordering greys, not for
	// telling hues apart.
	return color.red + color.green + color.blue;
}

// Pixels of `area` clearly darker than the panel: marks, lines, text.
int32 CountDark(const testing_api::Image& image, BRect area)
{
	int32 count = 0;
	// Both ends are included, as a BRect names its last pixel rather than the one after it.
	for (int32 y = int32(area.top); y <= int32(area.bottom); y++) {
		for (int32 x = int32(area.left); x <= int32(area.right); x++) {
			// With a panel grey of 216 the sum is 648, so a pixel counts as dark below 324. That
			// leaves out light shading and greyed text.
			if (Brightness(image.Pixel(x, y)) < Brightness(Panel()) / 2)
				count++;
		}
	}
	return count;
}

int8 KeyByte(const BMessage& message)
{
	// A message without the field gives 0, which matches neither of the keys tested.
	int8 byte = 0;
	message.FindInt8("byte", &byte);
	return byte;
}

float FontHeight(const BView* view)
{
	font_height fh;
	view->GetFontHeight(&fh);
	// Ascent and descent are rounded up together to whole pixels; the leading between lines is not
	// part of it.
	return ceilf(fh.ascent + fh.descent);
}

class ControlsTest : public WindowTestFixture
{
protected:
	void SetUp() override
	{
		WindowTestFixture::SetUp();
		// This inbox is shared by all tests of the file, so causes left by an earlier one are
		// dropped first.
		sCauses.Clear();
		fWindow = new InboxWindow(&fWindowInbox, BRect(100, 100, 459, 339), "controls");
	}

	void TearDown() override
	{
		// The window goes first, so no control can still send to the collector when that quits.
		// Both inboxes are members of the fixture and outlive the two threads that fill them.
		CloseWindow(fWindow);
		// The collector exists only in tests that asked for it. Quit() needs the looper locked and
		// deletes it, so there is no unlock or delete here.
		if (fCollector != NULL && fCollector->Lock())
			fCollector->Quit();
		WindowTestFixture::TearDown();
	}

	// Views must be added before Show(); afterwards lock the window.
	template <class View> View* Add(View* view)
	{
		// The window owns the view from here on. The caller gets the pointer back with its own
		// type, so it can create and keep a control in one expression.
		fWindow->AddChild(view);
		return view;
	}

	void Show()
	{
		fWindow->Show();
		ASSERT_TRUE(testing_api::WaitForIdle());
	}

	InboxLooper* StartCollector()
	{
		// Call this once per test at most: there is one pointer, and TearDown() quits only the
		// looper it holds.
		fCollector = new InboxLooper(&fCollectorInbox);
		fCollector->Run();
		return fCollector;
	}

	// Clicks and keys are handled in the window's thread and messages may travel on to another
	// looper, so results are read only after this.
	void Settle() { ASSERT_TRUE(testing_api::WaitForIdle()); }

	InboxWindow* fWindow = NULL;
	InboxLooper* fCollector = NULL;
	MessageInbox fWindowInbox;
	MessageInbox fCollectorInbox;
};

// #pragma mark - BControl and BButton

TEST_F(ControlsTest, ButtonClickSendsWhenSourceAndValueWhileHandlingTheRelease)
{
	auto* button =
	    Add(new Probe<BButton>(BRect(20, 20, 119, 49), "ok", "OK", new BMessage(kClicked)));
	Show();

	testing_api::Click(fWindow, testing_api::CenterOf(button));
	Settle();

	std::vector<BMessage> received = fWindowInbox.Take(kClicked);
	ASSERT_EQ(received.size(), 1u);
	int64 when = 0;
	EXPECT_EQ(received[0].FindInt64("when", &when), B_OK);
	EXPECT_GT(when, 0);
	void* source = NULL;
	ASSERT_EQ(received[0].FindPointer("source", &source), B_OK);
	// The control stores itself as a BControl pointer. Comparing void pointers needs the same base
	// type on both sides, hence the cast.
	EXPECT_EQ(source, static_cast<BControl*>(button));
	int32 value = -1;
	EXPECT_EQ(received[0].FindInt32("be:value", &value), B_OK);
	// The button is back to off by the time its message is built, so a receiver cannot use the
	// value to see a press.
	EXPECT_EQ(value, B_CONTROL_OFF);

	// Finding the cause under B_MOUSE_UP shows that the button acts on the release and not on the
	// press.
	std::vector<BMessage> causes = sCauses.Take(B_MOUSE_UP);
	ASSERT_EQ(causes.size(), 1u) << "Invoke() must run while the mouse-up is being handled";
	EXPECT_EQ(causes[0].GetInt32("clicks", 0), 1) << "the causing event carries its click count";
}

TEST_F(ControlsTest, ButtonInvokesOnlyForAPressAndReleaseInsideAnEnabledButton)
{
	// Each case is a press and a release at given points, with the number of messages they must
	// produce. The points lie well inside and well outside the button's frame of 20, 20 to 119,
	// 49.
	struct Case
	{
		const char* name;
		bool enabled;
		BPoint down;
		BPoint up;
		size_t messages;
	};
	const BPoint inside(60, 30);
	const BPoint outside(200, 150);
	const Case cases[] = {
	    {"press and release inside", true, inside, inside, 1},
	    {"release outside", true, inside, outside, 0},
	    {"press outside, release inside", true, outside, inside, 0},
	    {"disabled", false, inside, inside, 0},
	};
	auto* button = Add(new BButton(BRect(20, 20, 119, 49), "ok", "OK", new BMessage(kClicked)));
	Show();

	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		{
			BAutolock lock(fWindow);
			button->SetEnabled(test.enabled);
		}
		testing_api::MouseDown(fWindow, test.down);
		// The pointer is moved before the release so that the button can see it leave or enter.
		testing_api::MoveMouse(fWindow, test.up);
		testing_api::MouseUp(fWindow, test.up);
		Settle();
		EXPECT_EQ(fWindowInbox.Take(kClicked).size(), test.messages);
		BAutolock lock(fWindow);
		// Whatever way the press ended, the button must not stay pressed, or it would spoil the
		// next case, which uses the same button.
		EXPECT_EQ(button->Value(), B_CONTROL_OFF);
	}
}

TEST_F(ControlsTest, ControlDeliversToItsTargetOrElseToItsWindow)
{
	InboxLooper* collector = StartCollector();
	auto* targeted =
	    Add(new BButton(BRect(10, 10, 99, 39), "targeted", "To looper", new BMessage(kClicked)));
	auto* untargeted =
	    Add(new BButton(BRect(10, 60, 99, 89), "untargeted", "To window", new BMessage(kOther)));
	// The target is set before the window is shown, so the fallback to the window must not replace
	// one that is already there.
	targeted->SetTarget(collector);
	Show();

	testing_api::Click(fWindow, testing_api::CenterOf(targeted));
	testing_api::Click(fWindow, testing_api::CenterOf(untargeted));
	Settle();

	EXPECT_EQ(fCollectorInbox.Take(kClicked).size(), 1u);
	std::vector<BMessage> atWindow = fWindowInbox.Take(kOther);
	EXPECT_EQ(atWindow.size(), 1u);

	// A target cleared after attaching falls back to the window as well.
	{
		BAutolock lock(fWindow);
		// Clearing the target does not silence the control: the next click has to arrive at the
		// window.
		targeted->SetTarget(NULL, NULL);
	}
	testing_api::Click(fWindow, testing_api::CenterOf(targeted));
	Settle();
	EXPECT_EQ(fWindowInbox.Take(kClicked).size(), 1u);

	// Moved to another window, the control reports there.
	MessageInbox otherInbox;
	InboxWindow* other = new InboxWindow(&otherInbox, BRect(100, 100, 459, 339), "controls");
	{
		BAutolock lock(fWindow);
		// Removing the view hands it back to the test, which passes it on to the second window.
		// That window is not shown yet, so adding needs no lock.
		fWindow->RemoveChild(untargeted);
	}
	other->AddChild(untargeted);
	other->Show();
	Settle();
	testing_api::Click(other, testing_api::CenterOf(untargeted));
	Settle();
	EXPECT_EQ(otherInbox.Take(kOther).size(), 1u);
	// The fallback target has to follow the control; one remembered from the first window would
	// deliver here.
	EXPECT_EQ(fWindowInbox.Take(kOther).size(), 0u);
	// The second window writes to an inbox local to this test, so it is closed before the function
	// returns.
	CloseWindow(other);
}

TEST_F(ControlsTest, KeysInvokeTheFocusedButtonAndEnterTheDefaultOne)
{
	auto* focused =
	    Add(new Probe<BButton>(BRect(10, 10, 99, 39), "focused", "Focus", new BMessage(kOther)));
	auto* byDefault = Add(
	    new Probe<BButton>(BRect(10, 60, 99, 89), "default", "Default", new BMessage(kClicked)));
	auto* box = Add(new BCheckBox(BRect(10, 110, 199, 129), "box", "Check", new BMessage('chek')));
	byDefault->MakeDefault(true);
	// Focus and default are given to different buttons, so each key can be seen to pick its own:
	// space goes by focus, Enter by default.
	focused->MakeFocus(true);
	Show();

	testing_api::TypeKey(fWindow, B_SPACE);
	Settle();
	EXPECT_EQ(fWindowInbox.Take(kOther).size(), 1u);
	std::vector<BMessage> causes = sCauses.Take(B_KEY_DOWN);
	ASSERT_EQ(causes.size(), 1u);
	EXPECT_EQ(KeyByte(causes[0]), B_SPACE);

	// Enter reaches the default button even with the focus elsewhere.
	{
		BAutolock lock(fWindow);
		// The focus moves to a control that has its own use for keys, which makes Enter reaching
		// the default button the harder case.
		box->MakeFocus(true);
	}
	testing_api::TypeKey(fWindow, B_ENTER);
	Settle();
	EXPECT_EQ(fWindowInbox.Take(kClicked).size(), 1u);
	causes = sCauses.Take(B_KEY_DOWN);
	ASSERT_EQ(causes.size(), 1u);
	EXPECT_EQ(KeyByte(causes[0]), B_ENTER);
	BAutolock lock(fWindow);
	// Enter must not have toggled the focused check box on its way to the default button.
	EXPECT_EQ(box->Value(), B_CONTROL_OFF);
}

TEST_F(ControlsTest, DefaultButtonFollowsMakeDefaultAcrossButtonsAndAttachment)
{
	auto* first = Add(new BButton(BRect(10, 10, 99, 39), "first", "First", NULL));
	auto* second = Add(new BButton(BRect(10, 60, 99, 89), "second", "Second", NULL));
	BButton* later = new BButton(BRect(10, 110, 99, 139), "later", "Later", NULL);
	// The button is made default while it has no window, so the wish has to be kept until it is
	// attached.
	later->MakeDefault(true);
	EXPECT_TRUE(later->IsDefault());

	first->MakeDefault(true);
	EXPECT_EQ(fWindow->DefaultButton(), first);
	// A window has one default button, so naming the second takes the role from the first without
	// a call on the first.
	second->MakeDefault(true);
	EXPECT_EQ(fWindow->DefaultButton(), second);
	EXPECT_FALSE(first->IsDefault());
	second->MakeDefault(false);
	EXPECT_EQ(fWindow->DefaultButton(), nullptr);

	fWindow->AddChild(later);
	// Attaching carries out the earlier request, and removing the button below clears the window's
	// pointer so that it does not refer to a detached view.
	EXPECT_EQ(fWindow->DefaultButton(), later);
	fWindow->RemoveChild(later);
	EXPECT_EQ(fWindow->DefaultButton(), nullptr);
	EXPECT_TRUE(later->IsDefault()) << "a default button stays default while detached";
	// After RemoveChild() the window no longer owns the button.
	delete later;
}

TEST_F(ControlsTest, ButtonFaceIsLighterThanThePanelAndDarkensWhilePressed)
{
	auto* button = Add(new BButton(BRect(20, 20, 139, 49), "ok", "OK", new BMessage(kClicked)));
	Show();
	// Left of the centred label, clear of the edges.
	const BPoint face(30, 35);

	rgb_color released = testing_api::PixelAt(fWindow, face);
	// The button is held down while its pixel is read, then released. All three readings use the
	// same point, so only the state can change the colour.
	testing_api::MouseDown(fWindow, testing_api::CenterOf(button));
	rgb_color pressed = testing_api::PixelAt(fWindow, face);
	testing_api::MouseUp(fWindow, testing_api::CenterOf(button));
	rgb_color afterwards = testing_api::PixelAt(fWindow, face);

	EXPECT_GT(Brightness(released), Brightness(Panel()));
	EXPECT_LT(Brightness(pressed), Brightness(Panel()));
	// The exact colour must return, which a button that stayed partly drawn as pressed would fail.
	EXPECT_EQ(afterwards, released);
	// The outline is dark, the label is drawn.
	EXPECT_LT(Brightness(testing_api::PixelAt(fWindow, BPoint(20, 35))), Brightness(Panel()) / 2);
	// The area lies around the button's centre, where the label is drawn. More than five dark
	// pixels are enough to prove text without depending on the font.
	EXPECT_GT(CountDark(testing_api::Capture(fWindow), BRect(60, 25, 100, 45)), 5);
}

// #pragma mark - BCheckBox and BRadioButton

TEST_F(ControlsTest, CheckBoxTogglesOnClickAndSpaceButNotWhenDisabled)
{
	auto* box = Add(
	    new Probe<BCheckBox>(BRect(10, 10, 199, 29), "box", "Check me", new BMessage(kClicked)));
	Show();
	const BPoint center = testing_api::CenterOf(box);

	// Two clicks in a row must be two toggles, giving on and then off, and not be swallowed as a
	// double click.
	testing_api::Click(fWindow, center);
	testing_api::Click(fWindow, center);
	Settle();
	std::vector<BMessage> received = fWindowInbox.Take(kClicked);
	ASSERT_EQ(received.size(), 2u);
	EXPECT_EQ(received[0].GetInt32("be:value", -1), B_CONTROL_ON);
	EXPECT_EQ(received[1].GetInt32("be:value", -1), B_CONTROL_OFF);

	{
		BAutolock lock(fWindow);
		box->MakeFocus(true);
	}
	testing_api::TypeKey(fWindow, B_SPACE);
	Settle();
	{
		BAutolock lock(fWindow);
		EXPECT_EQ(box->Value(), B_CONTROL_ON);
		// The box is disabled while on, so a stray toggle would show as off in the last check.
		box->SetEnabled(false);
	}
	EXPECT_EQ(fWindowInbox.Take(kClicked).size(), 1u);
	// The earlier clicks were recorded as mouse-ups and are not counted here.
	EXPECT_EQ(sCauses.Take(B_KEY_DOWN).size(), 1u);

	testing_api::Click(fWindow, center);
	testing_api::TypeKey(fWindow, B_SPACE);
	Settle();
	EXPECT_EQ(fWindowInbox.Take(kClicked).size(), 0u);
	BAutolock lock(fWindow);
	EXPECT_EQ(box->Value(), B_CONTROL_ON);
}

TEST_F(ControlsTest, CheckAndRadioMarksShowOnlyWhenOn)
{
	struct Case
	{
		const char* name;
		// Builds the control for a given frame, so both kinds run through the same checks.
		std::function<BControl*(BRect)> make;
	};
	const Case cases[] = {
	    {"check box", [](BRect frame) { return new BCheckBox(frame, "c", "Label", NULL); }},
	    {"radio button", [](BRect frame) { return new BRadioButton(frame, "r", "Label", NULL); }},
	};
	std::vector<BControl*> on, off;
	float y = 10;
	for (const Case& test : cases) {
		// Each kind appears twice in one row, the left one on and the right one off, so the two
		// differ in nothing but the mark.
		BControl* a = Add(test.make(BRect(10, y, 149, y + 19)));
		BControl* b = Add(test.make(BRect(160, y, 299, y + 19)));
		a->SetValue(B_CONTROL_ON);
		on.push_back(a);
		off.push_back(b);
		y += 40;
	}
	Show();
	testing_api::Image image = testing_api::Capture(fWindow);

	for (size_t i = 0; i < on.size(); i++) {
		SCOPED_TRACE(cases[i].name);
		// The mark sits in a square at the left end, as tall as the control.
		auto markArea = [](BControl* control) {
			BRect frame = control->Frame();
			return BRect(frame.left, frame.top, frame.left + frame.Height(), frame.bottom);
		};
		int32 darkOn = CountDark(image, markArea(on[i]));
		int32 darkOff = CountDark(image, markArea(off[i]));
		// Outline and background are the same in both squares, so the surplus of dark pixels comes
		// from the mark. The margin of 8 keeps small drawing differences from passing.
		EXPECT_GT(darkOn, darkOff + 8) << "on " << darkOn << ", off " << darkOff;
		// Both draw the outline and the label.
		EXPECT_GT(darkOff, 8);
		BRect label = off[i]->Frame();
		// The label begins after the mark's square; two more pixels keep the outline out of the
		// count.
		label.left += label.Height() + 2;
		EXPECT_GT(CountDark(image, label), 10);
	}
}

TEST_F(ControlsTest, FocusMarkFollowsNavigationAndDisabledLabelsAreLighter)
{
	auto* first = Add(new BCheckBox(BRect(10, 10, 199, 29), "first", "First", NULL));
	auto* second = Add(new BCheckBox(BRect(10, 40, 199, 59), "second", "Second", NULL));
	auto* disabled = Add(new BCheckBox(BRect(10, 70, 199, 89), "disabled", "Disabled", NULL));
	disabled->SetEnabled(false);
	first->MakeFocus(true);
	Show();
	const rgb_color focus = ui_color(B_KEYBOARD_NAVIGATION_COLOR);
	// Counts pixels of the focus colour inside a control's frame. The lock covers only reading the
	// frame and is given up before the capture.
	auto marks = [&](BControl* control) {
		BAutolock lock(fWindow);
		BRect frame = control->Frame();
		lock.Unlock();
		return testing_api::Capture(fWindow).CountPixels(focus, frame);
	};

	EXPECT_GT(marks(first), 0);
	EXPECT_EQ(marks(second), 0);
	// Tab moves the focus from the first to the second box. The old one must lose its mark as
	// well, so both frames are checked.
	testing_api::TypeKey(fWindow, B_TAB);
	Settle();
	EXPECT_EQ(marks(first), 0) << "the control that lost the focus must redraw";
	EXPECT_GT(marks(second), 0);
	// A disabled control is skipped by navigation.
	testing_api::TypeKey(fWindow, B_TAB);
	Settle();
	EXPECT_EQ(marks(disabled), 0);
	// The second Tab passes over the disabled box and wraps round to the first.
	EXPECT_GT(marks(first), 0);

	testing_api::Image image = testing_api::Capture(fWindow);
	auto labelArea = [](BControl* control) {
		BRect frame = control->Frame();
		frame.left += frame.Height() + 2;
		return frame;
	};
	EXPECT_GT(CountDark(image, labelArea(second)), 10);
	// No pixel of the disabled label may be as dark as normal text, while the next check makes
	// sure that the label is still drawn at all.
	EXPECT_EQ(CountDark(image, labelArea(disabled)), 0);
	EXPECT_TRUE(image.Extent(Panel(), labelArea(disabled)).IsValid());
}

TEST_F(ControlsTest, RadioButtonsExcludeTheirSiblingsOnly)
{
	// Two parents side by side make two groups, since radio buttons exclude those that share their
	// parent.
	BView* groupA = Add(new BView(BRect(0, 0, 179, 239), "a", B_FOLLOW_NONE, 0));
	BView* groupB = Add(new BView(BRect(180, 0, 359, 239), "b", B_FOLLOW_NONE, 0));
	auto makeRadio = [](BView* parent, int32 index) {
		// Buttons of a group stand 30 pixels apart and are 20 high, so clicks on their centres
		// cannot hit a neighbour.
		BRadioButton* radio = new BRadioButton(BRect(10, 10 + 30 * index, 169, 29 + 30 * index),
		                                       "radio", "Choice", new BMessage(kClicked));
		parent->AddChild(radio);
		return radio;
	};
	BRadioButton* a[] = {makeRadio(groupA, 0), makeRadio(groupA, 1), makeRadio(groupA, 2)};
	BRadioButton* b[] = {makeRadio(groupB, 0), makeRadio(groupB, 1)};
	// One button of the second group is on from the start and serves as a witness: clicks in the
	// first group must not turn it off.
	b[1]->SetValue(B_CONTROL_ON);
	Show();

	// Gives the state of both groups as text, a digit per button and a bar between the groups, so
	// "100|01" means the first of A and the second of B are on.
	auto values = [&]() {
		BAutolock lock(fWindow);
		std::string text;
		for (BRadioButton* radio : a)
			text += radio->Value() == B_CONTROL_ON ? '1' : '0';
		text += '|';
		for (BRadioButton* radio : b)
			text += radio->Value() == B_CONTROL_ON ? '1' : '0';
		return text;
	};

	testing_api::Click(fWindow, testing_api::CenterOf(a[0]));
	Settle();
	EXPECT_EQ(values(), "100|01");
	testing_api::Click(fWindow, testing_api::CenterOf(a[2]));
	Settle();
	EXPECT_EQ(values(), "001|01");
	// Clicking the selected one keeps it selected.
	testing_api::Click(fWindow, testing_api::CenterOf(a[2]));
	Settle();
	EXPECT_EQ(values(), "001|01");
	std::vector<BMessage> received = fWindowInbox.Take(kClicked);
	// The click on the button that was already on sends a message too, so three clicks give three
	// messages, and none of them reports off.
	ASSERT_EQ(received.size(), 3u);
	for (const BMessage& message : received)
		EXPECT_EQ(message.GetInt32("be:value", -1), B_CONTROL_ON);

	// Space selects the focused one; it never turns a selected one off.
	{
		BAutolock lock(fWindow);
		a[1]->MakeFocus(true);
	}
	testing_api::TypeKey(fWindow, B_SPACE);
	// The second press meets a button that is already on and would turn it off if space toggled as
	// in a check box.
	testing_api::TypeKey(fWindow, B_SPACE);
	Settle();
	EXPECT_EQ(values(), "010|01");

	// SetValue() from the program excludes as well.
	{
		BAutolock lock(fWindow);
		// The call has to switch off the other button of its own group and leave the first group
		// at "010".
		b[0]->SetValue(B_CONTROL_ON);
	}
	EXPECT_EQ(values(), "010|10");
}

// #pragma mark - BStringView

TEST_F(ControlsTest, StringViewCopiesItsTextAndTakesNull)
{
	char buffer[] = "first";
	BStringView view(BRect(0, 0, -1, -1), "text", buffer);
	// Changing the caller's buffer afterwards shows whether the view kept the pointer or its own
	// copy.
	buffer[0] = 'X';
	EXPECT_STREQ(view.Text(), "first");
	view.SetText(NULL);
	EXPECT_EQ(view.Text(), nullptr);
	float width = -1, height = -1;
	view.GetPreferredSize(&width, &height);
	// Without text next to no width is asked for, and measuring must cope with the null text.
	EXPECT_LT(width, 5);
	view.SetText("second");
	EXPECT_STREQ(view.Text(), "second");
	// The argument is the view's own buffer here, so it must still be readable while the new copy
	// is made.
	view.SetText(view.Text());
	EXPECT_STREQ(view.Text(), "second");
}

// The old text may only be freed once the new one is copied: these point
// into it.
TEST_F(ControlsTest, LabelsCanBeSetFromTheirOwnText)
{
	BCheckBox check(BRect(0, 0, -1, -1), "check", "Check me", NULL);
	// Six characters past the start of "Check me" is "me", inside the buffer that is about to be
	// replaced.
	check.SetLabel(check.Label() + 6);
	EXPECT_STREQ(check.Label(), "me");

	BStringView view(BRect(0, 0, -1, -1), "text", "Some text");
	view.SetText(view.Text() + 5);
	EXPECT_STREQ(view.Text(), "text");

	BBox box(BRect(0, 0, 99, 99), "box");
	box.SetLabel("Options");
	// Three characters into "Options" leaves "ions".
	box.SetLabel(box.Label() + 3);
	EXPECT_STREQ(box.Label(), "ions");
}

TEST_F(ControlsTest, StringViewDrawsItsTextWhereItsAlignmentSays)
{
	struct Case
	{
		const char* name;
		alignment align;
	};
	const Case cases[] = {
	    {"left", B_ALIGN_LEFT},
	    {"centre", B_ALIGN_CENTER},
	    {"right", B_ALIGN_RIGHT},
	};
	std::vector<BStringView*> views;
	float y = 10;
	for (const Case& test : cases) {
		BStringView* view = Add(new BStringView(BRect(20, y, 319, y + 19), test.name, "Hello"));
		view->SetAlignment(test.align);
		views.push_back(view);
		y += 30;
	}
	Show();
	testing_api::Image image = testing_api::Capture(fWindow);

	for (size_t i = 0; i < views.size(); i++) {
		SCOPED_TRACE(cases[i].name);
		BRect frame = views[i]->Frame();
		// This is the bounding box of what was drawn over the panel colour, so the gaps on both
		// sides can be measured without knowing the glyphs.
		BRect ink = image.Extent(Panel(), frame);
		ASSERT_TRUE(ink.IsValid());
		const float textWidth = views[i]->StringWidth("Hello");
		// Glyphs rarely fill their advance width exactly, so a few pixels of difference are
		// allowed.
		EXPECT_NEAR(ink.Width(), textWidth, 3);
		const float leftGap = ink.left - frame.left;
		const float rightGap = frame.right - ink.right;
		switch (cases[i].align) {
		case B_ALIGN_LEFT:
			EXPECT_LE(leftGap, 2);
			break;
		case B_ALIGN_RIGHT:
			EXPECT_LE(rightGap, 2);
			break;
		default:
			// Centred text is recognised by equal gaps, whatever the font's width.
			EXPECT_NEAR(leftGap, rightGap, 3);
			break;
		}
		// The text sits on a baseline inside the view, not clipped at its edges.
		EXPECT_GT(ink.top, frame.top);
		EXPECT_LT(ink.bottom, frame.bottom);
	}
}

// #pragma mark - BBox

TEST_F(ControlsTest, BoxLabelStringAndLabelViewReplaceEachOther)
{
	BBox box(BRect(0, 0, 199, 99), "box");
	BView* content = new BView(BRect(5, 40, 50, 60), "content", B_FOLLOW_NONE, 0);
	box.AddChild(content);
	EXPECT_EQ(box.Label(), nullptr);
	EXPECT_EQ(box.LabelView(), nullptr);

	char buffer[] = "Options";
	box.SetLabel(buffer);
	// As with the string view, the box must hold a copy of the label.
	buffer[0] = 'X';
	EXPECT_STREQ(box.Label(), "Options");

	TrackedLabel* labelView = new TrackedLabel;
	// The record is cleared right before use, so the address found later was written by this box.
	sDeletedLabel = NULL;
	// The box takes ownership of the view and makes it a child. The string label set before is
	// dropped, as a box has one label or the other.
	ASSERT_EQ(box.SetLabel(labelView), B_OK);
	EXPECT_EQ(box.Label(), nullptr);
	EXPECT_EQ(box.LabelView(), labelView);
	EXPECT_EQ(labelView->Parent(), &box);
	EXPECT_TRUE(labelView->Frame().IsValid()) << "an unsized label view is given its size";

	box.SetLabel("Again");
	EXPECT_EQ(sDeletedLabel, labelView) << "a replaced label view is deleted";
	EXPECT_EQ(box.LabelView(), nullptr);
	EXPECT_STREQ(box.Label(), "Again");

	// SetLabel() takes a string or a view, so a bare NULL would not say which is meant; the cast
	// picks the string.
	box.SetLabel(static_cast<const char*>(NULL));
	EXPECT_EQ(box.Label(), nullptr);

	BView other(BRect(0, 0, 10, 10), "other", B_FOLLOW_NONE, 0);
	BView* owned = new BView(BRect(0, 0, 10, 10), "owned", B_FOLLOW_NONE, 0);
	other.AddChild(owned);
	// A view that already has a parent is refused and must stay where it is, since two owners
	// would both delete it.
	EXPECT_EQ(box.SetLabel(owned), B_BAD_VALUE);
	EXPECT_EQ(owned->Parent(), &other);

	// The box leaves the layout of what it holds to its owner.
	box.ResizeTo(300, 200);
	// Resizing the box must not move a child that follows no edge.
	EXPECT_EQ(content->Frame(), BRect(5, 40, 50, 60));
}

TEST_F(ControlsTest, BoxBorderStylesDrawTheirLines)
{
	struct Case
	{
		const char* name;
		border_style style;
		// These two say what the left edge looks like compared with the panel: a dark outermost
		// pixel, and a lighter one directly inside it, which only the fancy style has.
		bool darkEdge;
		bool lightInside;
	};
	const Case cases[] = {
	    {"fancy", B_FANCY_BORDER, true, true},
	    {"plain", B_PLAIN_BORDER, true, false},
	    {"none", B_NO_BORDER, false, false},
	};
	std::vector<BBox*> boxes;
	float x = 10;
	for (const Case& test : cases) {
		BBox* box = Add(new BBox(BRect(x, 10, x + 99, 109), test.name, B_FOLLOW_NONE,
		                         B_WILL_DRAW | B_FRAME_EVENTS, test.style));
		box->SetLabel("Label");
		boxes.push_back(box);
		// Boxes are 100 pixels wide, so a step of 115 leaves panel between them.
		x += 115;
	}
	Show();
	testing_api::Image image = testing_api::Capture(fWindow);

	for (size_t i = 0; i < boxes.size(); i++) {
		SCOPED_TRACE(cases[i].name);
		BRect frame = boxes[i]->Frame();
		const int32 left = int32(frame.left);
		// Half way down the side is far from the corners and the label, so the pixel read there
		// belongs to the border alone.
		const int32 middle = int32(frame.top + frame.Height() / 2);
		rgb_color edge = image.Pixel(left, middle);
		rgb_color inside = image.Pixel(left + 1, middle);
		EXPECT_EQ(Brightness(edge) < Brightness(Panel()), cases[i].darkEdge);
		EXPECT_EQ(Brightness(inside) > Brightness(Panel()), cases[i].lightInside);
		if (cases[i].style == B_NO_BORDER) {
			EXPECT_EQ(edge, Panel());
		} else {
			// The top line runs through the label's middle, right of the label.
			BAutolock lock(fWindow);
			// The offset says how far the top line is moved down to meet the label. It must be
			// above zero here, in contrast to a box with an empty label.
			int32 top = int32(frame.top + boxes[i]->TopBorderOffset());
			EXPECT_GT(top, int32(frame.top));
			// Five pixels from the right edge the line is past the short label and clear of the
			// corner.
			EXPECT_LT(Brightness(image.Pixel(int32(frame.right) - 5, top)), Brightness(Panel()));
		}
		// The label is drawn in every style.
		EXPECT_GT(CountDark(image, BRect(frame.left + 5, frame.top, frame.left + 60,
		                                 frame.top + FontHeight(boxes[i]))),
		          10);
	}
}

TEST_F(ControlsTest, BoxWithAnEmptyLabelIsAPlainFrame)
{
	// An empty label takes no room and cuts no gap: the frame's top line runs
	// along the top edge, unbroken; drawing leaves the colours as they were.
	BBox* box = Add(new BBox(BRect(10, 10, 109, 69), "empty"));
	box->SetLabel("");
	Show();
	testing_api::Image image = testing_api::Capture(fWindow);
	BAutolock lock(fWindow);
	EXPECT_STREQ(box->Label(), "");
	EXPECT_EQ(box->TopBorderOffset(), 0);
	const BRect frame = box->Frame();
	// The corner columns are left out. Any other column as light as the panel means a gap was cut
	// for a label that is not there.
	for (int32 x = int32(frame.left) + 1; x < int32(frame.right) - 1; x++)
		ASSERT_LT(Brightness(image.Pixel(x, int32(frame.top))), Brightness(Panel())) << "x " << x;
	rgb_color before = box->HighColor();
	// Draw() is called directly to compare the view's colour before and after, which is why the
	// window is still locked.
	box->Draw(box->Bounds());
	EXPECT_EQ(box->HighColor(), before);
}

// #pragma mark - BColorControl

TEST_F(ControlsTest, ColorControlPacksRedGreenBlueAlpha)
{
	struct Case
	{
		const char* name;
		rgb_color color;
		// Red is in the top byte and alpha in the lowest, so 0x12, 0x34, 0x56 and 0x78 pack to
		// 0x12345678.
		uint32 value;
	};
	const Case cases[] = {
	    {"opaque red", {255, 0, 0, 255}, 0xff0000ffu},
	    {"mixed translucent", {0x12, 0x34, 0x56, 0x78}, 0x12345678u},
	    {"transparent white", {255, 255, 255, 0}, 0xffffff00u},
	    {"opaque black", {0, 0, 0, 255}, 0x000000ffu},
	};
	BColorControl control(BPoint(0, 0), B_CELLS_32x8, 6, "color");
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		control.SetValue(test.color);
		// A red of 128 or more sets the sign bit of the int32, so the comparison is made unsigned.
		EXPECT_EQ(uint32(control.Value()), test.value);
		// Flipping the lowest bit of each byte first makes the next call a real change in all four
		// channels, not a repeat of the value already set.
		control.SetValue(int32(test.value ^ 0x01010101u));
		control.SetValue(int32(test.value));
		EXPECT_EQ(control.ValueAsColor(), test.color);
	}
}

TEST_F(ControlsTest, ColorControlFrameFollowsLayoutAndCellSize)
{
	struct Case
	{
		const char* name;
		color_control_layout layout;
		int32 columns;
		float cellSize;
	};
	const Case cases[] = {
	    {"4x64", B_CELLS_4x64, 4, 4},    {"8x32", B_CELLS_8x32, 8, 5},
	    {"16x16", B_CELLS_16x16, 16, 6}, {"32x8", B_CELLS_32x8, 32, 6},
	    {"64x4", B_CELLS_64x4, 64, 8},
	};
	// One control goes through all the layouts, so leftovers of the previous setting would make it
	// differ from the fresh control of each case.
	BColorControl changing(BPoint(5, 5), B_CELLS_4x64, 4, "changing");
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		const float gridWidth = test.columns * test.cellSize;
		// The cells always number 256, so the rows follow from the columns: 8 columns give 32
		// rows, and with cells of 5 the grid is 40 by 160.
		const float gridHeight = (256 / test.columns) * test.cellSize;
		BColorControl control(BPoint(10, 20), test.layout, test.cellSize, "color");
		BRect frame = control.Frame();
		EXPECT_EQ(frame.LeftTop(), BPoint(10, 20));
		// A grid of cells plus the same small margin all round.
		const float marginX = frame.Width() + 1 - gridWidth;
		// A BRect's height is bottom minus top, one less than its rows of pixels, hence the + 1
		// before the grid is taken off.
		const float marginY = frame.Height() + 1 - gridHeight;
		EXPECT_GE(marginX, 0);
		EXPECT_LE(marginX, 8);
		EXPECT_EQ(marginX, marginY);

		changing.SetLayout(test.layout);
		changing.SetCellSize(test.cellSize);
		EXPECT_EQ(changing.Layout(), test.layout);
		EXPECT_EQ(changing.Frame().Width(), frame.Width());
		EXPECT_EQ(changing.Frame().Height(), frame.Height());
		float width, height;
		changing.GetPreferredSize(&width, &height);
		// The preferred size must agree with the size the control gave itself, so resizing it to
		// preferred changes nothing.
		EXPECT_EQ(width, frame.Width());
		EXPECT_EQ(height, frame.Height());
	}
}

TEST_F(ControlsTest, ColorControlClickSelectsTheCellAndInvokes)
{
	const float cell = 8;
	auto* control = Add(new Probe<BColorControl>(BPoint(10, 10), B_CELLS_32x8, cell, "color",
	                                             new BMessage(kClicked)));
	Show();
	BRect frame;
	{
		BAutolock lock(fWindow);
		frame = control->Frame();
	}
	// What the frame has beyond 32 cells is split evenly between both sides, which avoids fixing
	// the margin's size here.
	const float margin = (frame.Width() + 1 - 32 * cell) / 2;
	auto cellCenter = [&](int32 column, int32 row) {
		return BPoint(frame.left + margin + column * cell + cell / 2,
		              frame.top + margin + row * cell + cell / 2);
	};
	const int32 column = 5, row = 3;
	// Palette entries run row by row, so column 5 in row 3 is entry 3 * 32 + 5 = 101.
	const rgb_color expected = BColorControl::PaletteColor(row * 32 + column);

	testing_api::Click(fWindow, cellCenter(column, row));
	Settle();
	std::vector<BMessage> received = fWindowInbox.Take(kClicked);
	ASSERT_EQ(received.size(), 1u);
	{
		BAutolock lock(fWindow);
		EXPECT_EQ(control->ValueAsColor(), expected);
		// The message carries the packed colour, so a receiver need not ask the control.
		EXPECT_EQ(received[0].GetInt32("be:value", 0), control->Value());
	}
	EXPECT_EQ(expected.alpha, 255);

	// The chosen cell is outlined; its neighbour shows its own colour.
	testing_api::Image image = testing_api::Capture(fWindow);
	BPoint chosen = cellCenter(column, row);
	BPoint neighbour = cellCenter(column + 1, row);
	auto cornerOf = [&](BPoint center) {
		// Half a cell up and left of the centre is the cell's first pixel, where an outline would
		// be drawn.
		return image.Pixel(int32(center.x - cell / 2), int32(center.y - cell / 2));
	};
	EXPECT_EQ(cornerOf(chosen), make_color(0, 0, 0));
	EXPECT_EQ(cornerOf(neighbour), BColorControl::PaletteColor(row * 32 + column + 1));
	EXPECT_EQ(image.Pixel(int32(chosen.x), int32(chosen.y)), expected);

	// The palette holds every colour once.
	for (int32 i = 0; i < 256; i++) {
		// Starting at i + 1 compares each pair once and never an entry with itself.
		for (int32 j = i + 1; j < 256; j++)
			ASSERT_NE(BColorControl::PaletteColor(i), BColorControl::PaletteColor(j))
			    << i << " " << j;
	}
}

// #pragma mark - Shared behaviour

TEST_F(ControlsTest, PreferredWidthGrowsWithTheLabel)
{
	struct Case
	{
		const char* name;
		std::function<BView*(const char* label)> make;
	};
	// An empty frame leaves the size open, to be filled in by ResizeToPreferred().
	const BRect none(0, 0, -1, -1);
	const Case cases[] = {
	    {"button", [&](const char* label) { return new BButton(none, "v", label, NULL); }},
	    {"check box", [&](const char* label) { return new BCheckBox(none, "v", label, NULL); }},
	    {"radio button",
	     [&](const char* label) { return new BRadioButton(none, "v", label, NULL); }},
	    {"string view", [&](const char* label) { return new BStringView(none, "v", label); }},
	    {"box",
	     [&](const char* label) {
		     BBox* box = new BBox(none, "v");
		     box->SetLabel(label);
		     return box;
	     }},
	};
	// Even the short label is long enough to go past a button's least width, checked further down;
	// otherwise the growth would come out too small.
	const char* shortLabel = "A wide enough label";
	const char* longLabel = "A wide enough label, and then a good deal more text";
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		// These views are never attached to a window, so the test has to delete them.
		std::unique_ptr<BView> small(test.make(shortLabel));
		std::unique_ptr<BView> large(test.make(longLabel));
		float smallWidth, smallHeight, largeWidth, largeHeight;
		small->GetPreferredSize(&smallWidth, &smallHeight);
		large->GetPreferredSize(&largeWidth, &largeHeight);
		const float grown = large->StringWidth(longLabel) - small->StringWidth(shortLabel);
		// Apart from the text, the width must be the same for both labels. The tolerance covers
		// rounding each width to whole pixels.
		EXPECT_NEAR(largeWidth - smallWidth, grown, 1.5);
		EXPECT_GE(smallWidth, small->StringWidth(shortLabel));
		EXPECT_EQ(largeHeight, smallHeight);
		// The preferred height is a BRect height, one less than the number of pixel rows, hence
		// the + 1.
		EXPECT_GE(smallHeight + 1, FontHeight(small.get()));

		// Views made with an empty frame take that size when asked.
		small->ResizeToPreferred();
		EXPECT_EQ(small->Frame(), BRect(0, 0, smallWidth, smallHeight));
	}

	BButton button(none, "ok", "OK", NULL);
	float width, height;
	button.GetPreferredSize(&width, &height);
	EXPECT_GE(width, 75) << "a short label still gives the usual button width";
	EXPECT_GT(height, FontHeight(&button) + 4);
}

TEST_F(ControlsTest, ControlsSurviveArchiving)
{
	struct Case
	{
		const char* name;
		std::function<BView*()> make;
		// Checks the restored view. Most cases compare with known values; the original is passed
		// along for what is worked out at run time, such as a frame.
		std::function<void(BView* original, BView* copy)> compare;
	};
	const BRect frame(5, 6, 105, 26);
	const Case cases[] = {
	    {"check box",
	     [&]() {
		     BCheckBox* box = new BCheckBox(frame, "check", "Check", new BMessage(kClicked));
		     box->SetValue(B_CONTROL_ON);
		     // State that differs from the defaults is set on purpose, so a field missing from the
		     // archive cannot go unnoticed.
		     box->SetEnabled(false);
		     return box;
	     },
	     [](BView*, BView* copy) {
		     BCheckBox* box = dynamic_cast<BCheckBox*>(copy);
		     ASSERT_NE(box, nullptr);
		     EXPECT_STREQ(box->Label(), "Check");
		     EXPECT_EQ(box->Value(), B_CONTROL_ON);
		     EXPECT_FALSE(box->IsEnabled());
		     // The pointer is checked before it is used; a failed ASSERT leaves only this
		     // function, not the whole loop.
		     ASSERT_NE(box->Message(), nullptr);
		     EXPECT_EQ(box->Message()->what, kClicked);
	     }},
	    {"button", [&]() { return new BButton(frame, "ok", "OK", new BMessage(kOther)); },
	     [](BView*, BView* copy) {
		     BButton* button = dynamic_cast<BButton*>(copy);
		     ASSERT_NE(button, nullptr);
		     EXPECT_STREQ(button->Label(), "OK");
		     EXPECT_EQ(button->Command(), kOther);
	     }},
	    {"string view",
	     [&]() {
		     BStringView* view = new BStringView(frame, "text", "Some text");
		     view->SetAlignment(B_ALIGN_RIGHT);
		     return view;
	     },
	     [](BView*, BView* copy) {
		     BStringView* view = dynamic_cast<BStringView*>(copy);
		     ASSERT_NE(view, nullptr);
		     EXPECT_STREQ(view->Text(), "Some text");
		     EXPECT_EQ(view->Alignment(), B_ALIGN_RIGHT);
	     }},
	    {"box with a label view",
	     [&]() {
		     BBox* box = new BBox(frame, "box", B_FOLLOW_NONE, B_WILL_DRAW, B_PLAIN_BORDER);
		     // An ordinary child sits beside the label view, so the copy has to know which of its
		     // two children is the label.
		     box->AddChild(new BView(BRect(1, 1, 5, 5), "content", B_FOLLOW_NONE, 0));
		     box->SetLabel(new BStringView(BRect(0, 0, 40, 12), "label", "Label"));
		     return box;
	     },
	     [](BView*, BView* copy) {
		     BBox* box = dynamic_cast<BBox*>(copy);
		     ASSERT_NE(box, nullptr);
		     EXPECT_EQ(box->Border(), B_PLAIN_BORDER);
		     ASSERT_NE(box->LabelView(), nullptr);
		     EXPECT_STREQ(box->LabelView()->Name(), "label");
		     EXPECT_EQ(box->Label(), nullptr);
	     }},
	    {"colour control",
	     [&]() {
		     BColorControl* control = new BColorControl(BPoint(0, 0), B_CELLS_16x16, 5, "c");
		     control->SetValue(make_color(1, 2, 3, 4));
		     return control;
	     },
	     [](BView* original, BView* copy) {
		     BColorControl* control = dynamic_cast<BColorControl*>(copy);
		     ASSERT_NE(control, nullptr);
		     EXPECT_EQ(control->Layout(), B_CELLS_16x16);
		     EXPECT_EQ(control->CellSize(), 5);
		     EXPECT_EQ(control->ValueAsColor(), make_color(1, 2, 3, 4));
		     EXPECT_EQ(control->Frame(), original->Frame());
	     }},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		std::unique_ptr<BView> original(test.make());
		BMessage archive;
		ASSERT_EQ(original->Archive(&archive), B_OK);
		// The archive names its class, and instantiate_object() creates an object of it. The
		// caller owns the result.
		std::unique_ptr<BView> copy(dynamic_cast<BView*>(instantiate_object(&archive)));
		ASSERT_NE(copy, nullptr);
		test.compare(original.get(), copy.get());
	}
}

TEST_F(ControlsTest, WindowWithEveryControlDraws)
{
	BRect none(0, 0, -1, -1);
	BBox* box = Add(new BBox(BRect(10, 10, 349, 229), "box"));
	box->SetLabel("Every control");
	// The views start with an empty frame or at the origin, so each is given its preferred size
	// and then moved to its place in the box.
	auto place = [&](BView* view, float x, float y) {
		box->AddChild(view);
		view->ResizeToPreferred();
		view->MoveTo(x, y);
		return view;
	};
	BButton* button = new BButton(none, "button", "Button", new BMessage(kClicked));
	button->MakeDefault(true);
	std::vector<BView*> views = {
	    place(button, 15, 25),
	    place(new BButton(none, "plain", "Plain", NULL), 115, 25),
	    place(new BCheckBox(none, "check", "Check box", NULL), 15, 70),
	    place(new BRadioButton(none, "radio1", "Radio one", NULL), 15, 95),
	    place(new BRadioButton(none, "radio2", "Radio two", NULL), 15, 115),
	    place(new BStringView(none, "text", "A string view"), 160, 70),
	    place(new BColorControl(BPoint(0, 0), B_CELLS_32x8, 6, "colors"), 15, 145),
	};
	// Entries 2 and 3 are the check box and the first radio button, both controls, which makes the
	// cast valid. Reordering the list above means changing these indexes.
	static_cast<BControl*>(views[2])->SetValue(B_CONTROL_ON);
	static_cast<BControl*>(views[3])->SetValue(B_CONTROL_ON);
	Show();

	testing_api::Image image = testing_api::Capture(fWindow);
	for (BView* view : views) {
		SCOPED_TRACE(view->Name());
		// The frames are relative to the box, whereas the image shows the window, so they are
		// converted by one level.
		BRect frame = box->ConvertToParent(view->Frame());
		EXPECT_TRUE(image.Extent(Panel(), frame).IsValid()) << "nothing drawn";
	}
	// With this variable set, the picture is also written to the path it names, for looking at by
	// eye; without it the test writes no file.
	if (const char* path = getenv("LUMO_CONTROLS_PNG")) {
		EXPECT_EQ(testing_api::WritePng(image, path), B_OK);
	}
}

} // namespace
