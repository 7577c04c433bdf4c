// The standard dialogs as a user meets them: what each alert shows, in
// English and in French, which answer each key and button gives, what the
// string requester sends, and that a window calling a dialog keeps drawing.

#include <LumoTok.h>

#include <LumoLocale.h>

#include <Alert.h>
#include <Button.h>
#include <File.h>
#include <Looper.h>
#include <Message.h>
#include <TextControl.h>
#include <TextView.h>
#include <View.h>
#include <Window.h>

#include "AlertTesting.h"
#include "WindowTestFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

using namespace platform::testing;

namespace {

// Both AskString calls that build their own template use this code, and
// CallerWindow::MessageReceived() picks the requester's reply out by it.
const uint32 kAnswer = 'answ';

// The platform draws an info alert's icon blue and a warning's yellow.
const rgb_color kInfoIconColor = {40, 90, 200, 255};
const rgb_color kWarningIconColor = {250, 200, 0, 255};

// Keeps copies of what it receives.
class Receiver : public BLooper
{
public:
	Receiver() : BLooper("receiver") {}

	void MessageReceived(BMessage* message) override
	{
		// The looper's thread writes the list while the test thread reads it, so both sides take
		// fLock. The message is stored by value because the looper deletes its own once it is
		// handled.
		std::lock_guard<std::mutex> guard(fLock);
		fMessages.push_back(*message);
	}

	// Returns a copy of the list, so the caller can examine it without holding fLock while more
	// messages arrive.
	std::vector<BMessage> Messages()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fMessages;
	}

private:
	std::mutex fLock;
	std::vector<BMessage> fMessages;
};

// Test cases print as their names.
template <typename Case> auto PrintTo(const Case& c, std::ostream* out) -> decltype(c.name, void())
{
	*out << c.name;
}

// Polls screen captures until one has at least one pixel of the colour. The loop tests its
// deadline last, so a timeout of 0 still makes one capture; OkAlertTest uses that to check at once
// that a colour is absent.
bool ShowsColor(BWindow* window, rgb_color color, bigtime_t timeout = 3000000)
{
	const bigtime_t deadline = system_time() + timeout;
	do {
		if (CaptureNow(window).CountPixels(color) > 0)
			return true;
		snooze(10000);
	} while (system_time() < deadline);
	return false;
}

// Checks the condition before the clock, so one that already holds costs no sleep even with a
// short timeout. Times are in microseconds: 5 s by default, with 2 ms between checks. The
// condition runs on the calling thread with no lock taken for it.
bool WaitUntil(const std::function<bool()>& condition, bigtime_t timeout = 5000000)
{
	const bigtime_t deadline = system_time() + timeout;
	while (!condition()) {
		if (system_time() >= deadline)
			return false;
		snooze(2000);
	}
	return true;
}

class LumoTokTest : public WindowTestFixture
{
protected:
	void SetUp() override
	{
		WindowTestFixture::SetUp();
		SetAlertsAnsweredByTests(true);
		// The looper deletes itself when it quits, so the fixture holds a bare pointer and never
		// deletes it.
		fReceiver = new Receiver();
		fReceiver->Run();
	}

	void TearDown() override
	{
		// A failed test must not leave a dialog that blocks its caller. An
		// alert that was just answered may still be closing: give it a moment.
		WaitUntil([] { return FindAlert(NULL, 0) == NULL; }, 1000000);
		// Five rounds at most, so an alert that refuses to close cannot keep TearDown() looping.
		// Each one found fails the test and is then answered with button 0, an index every dialog
		// here has: "Ok", "No" or "Cancel".
		for (int32 i = 0; i < 5; i++) {
			BAlert* alert = FindAlert(NULL, 0);
			if (alert == NULL)
				break;
			ADD_FAILURE() << "an alert was left open: " << AlertTitle(alert);
			PressAlertButton(alert, 0);
			// Without this wait the next round could find the same alert still closing and report
			// it twice. The pointer is only compared, since the alert may be gone already.
			WaitUntil([alert] { return FindAlert(NULL, 0) != alert; });
		}
		// LoadFrench() sets the locale through a static call, so it would outlive this fixture,
		// while the English cases expect their labels whatever ran before them.
		LumoLocale::Load(NULL);
		// Quit() must be called with the looper locked and destroys it, so there is no Unlock()
		// and fReceiver must not be used afterwards.
		if (fReceiver->Lock())
			fReceiver->Quit();
		SetAlertsAnsweredByTests(false);
		WindowTestFixture::TearDown();
	}

	// A French locale that also translates what the library must leave alone.
	static void LoadFrench()
	{
		// Falls back to /tmp when TMPDIR is unset. The folder name has a non-ASCII letter, so the
		// load is exercised with such a path as well.
		const char* temp = getenv("TMPDIR");
		std::string folder = std::string(temp != NULL ? temp : "/tmp") + "/Français";
		std::filesystem::create_directories(folder);
		std::string path = folder + "/lumo.locale";
		BMessage table;
		table.AddString("File not saved", "Fichier non enregistré");
		table.AddString("Delete all?", "Tout effacer ?");
		table.AddString("No space left", "Plus de place");
		// This entry and the one for "No space left" are bait: the French row of kOkCases still
		// expects the button "Ok" and the detail in English.
		table.AddString("Ok", "D'accord");
		{
			// The inner block closes the file before Load() opens it by path. A failed ASSERT only
			// leaves this function, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
			BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
			ASSERT_EQ(file.InitCheck(), B_OK);
			ASSERT_EQ(table.Flatten(&file), B_OK);
		}
		ASSERT_EQ(LumoLocale::Load(path.c_str()), nullptr);
	}

	BMessenger ReceiverMessenger() const { return BMessenger(fReceiver); }

	Receiver* fReceiver = NULL;
};

// #pragma mark - OkAlert

struct OkCase
{
	const char* name;
	bool french;
	const char* text;
	const char* detail;
	// The window title by which the test finds the alert: the detail itself if there is one,
	// otherwise the generic title.
	const char* title;
	const char* shown;
	bool warning;
};

void PrintTo(const OkCase& c, std::ostream* out)
{
	*out << c.name;
}

// With a detail, the shown text is the message, " :", an empty line and the detail, under a
// warning icon. Without one it is the bare message under an info icon, and a NULL text gives an
// empty alert.
const OkCase kOkCases[] = {
    {"NoDetail", false, "File not saved", NULL, "lumo_generic_ok_req", "File not saved", false},
    {"Detail", false, "File not saved", "No space left", "No space left",
     "File not saved :\n\nNo space left", true},
    // The detail is shown as given, the text translated.
    {"FrenchDetail", true, "File not saved", "No space left", "No space left",
     "Fichier non enregistré :\n\nNo space left", true},
    {"NullText", false, NULL, NULL, "lumo_generic_ok_req", "", false},
};

class OkAlertTest : public LumoTokTest, public ::testing::WithParamInterface<OkCase>
{
};

TEST_P(OkAlertTest, ShowsTextAndWaitsForOk)
{
	const OkCase& c = GetParam();
	if (c.french) {
		ASSERT_NO_FATAL_FAILURE(LoadFrench());
	}
	// OkAlert() blocks until it is answered, so it runs on a thread of its own while the test
	// thread plays the user.
	std::future<void> shown =
	    std::async(std::launch::async, [&c] { LumoTok::OkAlert(c.text, c.detail); });

	BAlert* alert = FindAlert(c.title);
	ASSERT_NE(alert, nullptr);
	EXPECT_EQ(AlertText(alert), c.shown);
	EXPECT_EQ(AlertButtonLabels(alert), std::vector<std::string>{"Ok"});
	// This waits for the alert to be drawn. Once the expected icon colour is there, a single
	// capture is enough for the next line to rule out the other one.
	EXPECT_TRUE(ShowsColor(alert, c.warning ? kWarningIconColor : kInfoIconColor));
	EXPECT_FALSE(ShowsColor(alert, c.warning ? kInfoIconColor : kWarningIconColor, 0));
	EXPECT_EQ(shown.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
	    << "OkAlert returned before the user answered";

	ASSERT_EQ(PressAlertButton(alert, 0), B_OK);
	EXPECT_EQ(shown.wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

INSTANTIATE_TEST_SUITE_P(Cases, OkAlertTest, ::testing::ValuesIn(kOkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// #pragma mark - ConfirmAlert

struct ConfirmLookCase
{
	const char* name;
	bool french;
	const char* text;
	// Listed by button index, the same one PressAlertButton() takes: 0 is "No" and 1 is "Yes".
	std::vector<std::string> labels;
};

void PrintTo(const ConfirmLookCase& c, std::ostream* out)
{
	*out << c.name;
}

// The caller passes the English question in both rows. LoadFrench() has an entry for the question
// but none for "Non" or "Oui", so those labels cannot come from its table.
const ConfirmLookCase kConfirmLookCases[] = {
    {"English", false, "Delete all?", {"No", "Yes"}},
    {"French", true, "Tout effacer ?", {"Non", "Oui"}},
};

class ConfirmAlertLookTest : public LumoTokTest,
                             public ::testing::WithParamInterface<ConfirmLookCase>
{
};

TEST_P(ConfirmAlertLookTest, ShowsTranslatedQuestionModalToTheApplication)
{
	const ConfirmLookCase& c = GetParam();
	if (c.french) {
		ASSERT_NO_FATAL_FAILURE(LoadFrench());
	}
	std::future<bool> answer =
	    std::async(std::launch::async, [] { return LumoTok::ConfirmAlert("Delete all?"); });

	BAlert* alert = FindAlert("confirm");
	ASSERT_NE(alert, nullptr);
	EXPECT_EQ(AlertText(alert), c.text);
	EXPECT_EQ(AlertButtonLabels(alert), c.labels);
	EXPECT_TRUE(ShowsColor(alert, kInfoIconColor));
	// The alert runs in its own thread, so its properties are read under its lock. The timeout
	// turns a stuck alert into a failure after 2 s instead of a hang.
	ASSERT_EQ(alert->LockWithTimeout(2000000), B_OK);
	EXPECT_EQ(alert->Feel(), B_MODAL_APP_WINDOW_FEEL);
	// "No" stands apart on the left, "Yes" at the right edge.
	BRect no = alert->ButtonAt(0)->Frame();
	BRect yes = alert->ButtonAt(1)->Frame();
	alert->Unlock();
	// The space between the buttons must exceed the width of "No". If "No" ran from 10 to 85, a
	// width of 75, "Yes" would have to start beyond 160. The frames are copies, so no lock is
	// needed here.
	EXPECT_GT(yes.left - no.right, no.Width()) << "buttons are not offset";

	ASSERT_EQ(PressAlertKey(alert, B_ESCAPE), B_OK);
	ASSERT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
	EXPECT_FALSE(answer.get());
}

INSTANTIATE_TEST_SUITE_P(Locales, ConfirmAlertLookTest, ::testing::ValuesIn(kConfirmLookCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ConfirmAnswerCase
{
	const char* name;
	// Runs on the test thread and ends the alert in one particular way; the result is then read
	// from the blocked ConfirmAlert() call.
	std::function<void(BAlert*)> answer;
	bool expected;
};

void PrintTo(const ConfirmAnswerCase& c, std::ostream* out)
{
	*out << c.name;
}

const ConfirmAnswerCase kConfirmAnswerCases[] = {
    {"Escape", [](BAlert* alert) { PressAlertKey(alert, B_ESCAPE); }, false},
    {"NoButton", [](BAlert* alert) { PressAlertButton(alert, 0); }, false},
    {"YesButton", [](BAlert* alert) { PressAlertButton(alert, 1); }, true},
    // As when the application quits while the alert is on screen: the
    // window goes without an answer.
    {"ClosedUnanswered",
     [](BAlert* alert) {
	     // Waits for the icon so that the alert is really on screen before it is taken away.
	     ASSERT_TRUE(ShowsColor(alert, kInfoIconColor));
	     // Quit() needs the lock and destroys the window, so no Unlock() follows.
	     if (alert->Lock())
		     alert->Quit();
     },
     false},
};

class ConfirmAlertAnswerTest : public LumoTokTest,
                               public ::testing::WithParamInterface<ConfirmAnswerCase>
{
};

TEST_P(ConfirmAlertAnswerTest, ReturnsTrueOnlyForYes)
{
	const ConfirmAnswerCase& c = GetParam();
	std::future<bool> answer =
	    std::async(std::launch::async, [] { return LumoTok::ConfirmAlert("Delete all?"); });
	BAlert* alert = FindAlert("confirm");
	ASSERT_NE(alert, nullptr);

	// Nothing the action returns is checked here; what counts is that ConfirmAlert() comes back
	// within 5 s with the expected value.
	c.answer(alert);
	ASSERT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
	EXPECT_EQ(answer.get(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Answers, ConfirmAlertAnswerTest, ::testing::ValuesIn(kConfirmAnswerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// #pragma mark - AskString

class AskStringTest : public LumoTokTest
{
protected:
	// Builds the same message each time, so the Enter test can compare a reply with a fresh one
	// instead of the copy that Ask() has altered.
	static BMessage Template()
	{
		BMessage message('ASKs');
		message.AddInt32("id", 7);
		return message;
	}

	// Asks with the template, then changes the caller's message: the
	// requester must not see that.
	BAlert* Ask(const char* initial)
	{
		// AskString() returns without waiting, so no extra thread is needed. A requester that kept
		// a reference to this local message would later send 'XXXX' and 99 instead of 'ASKs' and
		// 7.
		BMessage message = Template();
		LumoTok::AskString(ReceiverMessenger(), message, initial);
		message.what = 'XXXX';
		message.ReplaceInt32("id", 99);
		return FindAlert("string req");
	}
};

struct AskLookCase
{
	const char* name;
	bool french;
	const char* cancel;
	const char* label;
};

void PrintTo(const AskLookCase& c, std::ostream* out)
{
	*out << c.name;
}

const AskLookCase kAskLookCases[] = {
    {"English", false, "Cancel", "enter string and hit return"},
    {"French", true, "Annuler", "Validez avec entrée"},
};

class AskStringLookTest : public AskStringTest, public ::testing::WithParamInterface<AskLookCase>
{
};

TEST_P(AskStringLookTest, ShowsFieldInsteadOfText)
{
	const AskLookCase& c = GetParam();
	if (c.french) {
		ASSERT_NO_FATAL_FAILURE(LoadFrench());
	}
	BAlert* alert = Ask("draft");
	ASSERT_NE(alert, nullptr);
	EXPECT_EQ(AlertButtonLabels(alert), std::vector<std::string>{c.cancel});

	ASSERT_EQ(alert->LockWithTimeout(2000000), B_OK);
	// The alert's text view is hidden but still in place, so its frame serves below as the
	// reference for the field's position.
	EXPECT_TRUE(alert->TextView()->IsHidden());
	// A default button receives the Enter key, and here the one button is Cancel, so having a
	// default would turn Enter into a cancel.
	EXPECT_EQ(alert->DefaultButton(), nullptr);
	BTextControl* field = dynamic_cast<BTextControl*>(alert->FindView("name"));
	ASSERT_NE(field, nullptr);
	// With a shared parent both frames are in the same coordinates, which the comparison of left
	// edges depends on.
	EXPECT_EQ(field->Parent(), alert->TextView()->Parent());
	// Where the alert's own text would start, clear of the icon strip.
	EXPECT_EQ(field->Frame().left, alert->TextView()->Frame().left);
	// BRect::Width() is right minus left, so 250 spans 251 pixel columns; top 5 and bottom 30
	// likewise give a height of 25.
	EXPECT_EQ(field->Frame().Width(), 250);
	EXPECT_EQ(field->Frame().top, 5);
	EXPECT_EQ(field->Frame().bottom, 30);
	EXPECT_STREQ(field->Label(), c.label);
	EXPECT_STREQ(field->Text(), "draft");
	alert->Unlock();

	ASSERT_EQ(PressAlertKey(alert, B_ESCAPE), B_OK);
	EXPECT_TRUE(WaitUntil([] { return FindWindow("string req") == NULL; }));
}

INSTANTIATE_TEST_SUITE_P(Locales, AskStringLookTest, ::testing::ValuesIn(kAskLookCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct AskEnterCase
{
	const char* name;
	const char* initial;
	const char* typed;
	const char* expected;
};

void PrintTo(const AskEnterCase& c, std::ostream* out)
{
	*out << c.name;
}

// An empty field is still an answer: "EmptyAtOnce" expects a reply with an empty string.
// "InitialKept" types nothing and expects the initial text back.
const AskEnterCase kAskEnterCases[] = {
    {"EmptyAtOnce", NULL, "", ""},
    {"Typed", NULL, "Report 7", "Report 7"},
    {"InitialKept", "draft", "", "draft"},
};

class AskStringEnterTest : public AskStringTest, public ::testing::WithParamInterface<AskEnterCase>
{
};

TEST_P(AskStringEnterTest, EnterSendsTheTextAndCloses)
{
	const AskEnterCase& c = GetParam();
	BAlert* alert = Ask(c.initial);
	ASSERT_NE(alert, nullptr);
	TypeString(alert, c.typed);
	TypeKey(alert, B_ENTER);
	// The first wait sees a message arrive; the idle wait after it gives a second, unwanted one
	// time to arrive before the count is checked.
	ASSERT_TRUE(WaitUntil([this] { return !fReceiver->Messages().empty(); }));
	ASSERT_TRUE(WaitForIdle());

	std::vector<BMessage> messages = fReceiver->Messages();
	ASSERT_EQ(messages.size(), 1u);
	const BMessage& answer = messages[0];
	EXPECT_EQ(answer.what, Template().what);
	EXPECT_EQ(answer.GetInt32("id", 0), 7);
	EXPECT_STREQ(answer.GetString("logtext"), c.expected);
	// Index 1 would be a second value under the same name, so this checks that the text was added
	// just once.
	EXPECT_FALSE(answer.HasString("logtext", 1));
	EXPECT_EQ(FindWindow("string req"), nullptr) << "the requester stayed open";
}

INSTANTIATE_TEST_SUITE_P(Cases, AskStringEnterTest, ::testing::ValuesIn(kAskEnterCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct AskCancelCase
{
	const char* name;
	std::function<void(BAlert*)> cancel;
};

void PrintTo(const AskCancelCase& c, std::ostream* out)
{
	*out << c.name;
}

const AskCancelCase kAskCancelCases[] = {
    {"Escape", [](BAlert* alert) { PressAlertKey(alert, B_ESCAPE); }},
    {"CancelButton", [](BAlert* alert) { PressAlertButton(alert, 0); }},
};

class AskStringCancelTest : public AskStringTest,
                            public ::testing::WithParamInterface<AskCancelCase>
{
};

TEST_P(AskStringCancelTest, ClosesAndSendsNothing)
{
	BAlert* alert = Ask(NULL);
	ASSERT_NE(alert, nullptr);
	// Puts text in the field first, so there is something that could be sent by mistake when the
	// requester is cancelled.
	TypeString(alert, "abc");
	GetParam().cancel(alert);
	ASSERT_TRUE(WaitUntil([] { return FindWindow("string req") == NULL; }));
	// That nothing was sent can only be judged once pending messages have been handled, hence the
	// idle wait before the list is read.
	ASSERT_TRUE(WaitForIdle());
	EXPECT_TRUE(fReceiver->Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, AskStringCancelTest, ::testing::ValuesIn(kAskCancelCases),
                         [](const auto& info) { return std::string(info.param.name); });

// #pragma mark - Called from a window

const uint32 kRunDialog = 'rdlg';

// Paints itself in the colour it is given.
class SwatchView : public BView
{
public:
	explicit SwatchView(BRect frame) : BView(frame, "swatch", B_FOLLOW_ALL, B_WILL_DRAW) {}

	// Only stores the colour. The caller must hold the window's lock and call Invalidate() for it
	// to reach the screen.
	void SetColor(rgb_color color) { fColor = color; }

	void Draw(BRect) override
	{
		SetHighColor(fColor);
		FillRect(Bounds());
	}

private:
	rgb_color fColor = {255, 255, 255, 255};
};

// Runs a dialog in its own thread when told to, and keeps the answers that
// come back to it.
class CallerWindow : public BWindow
{
public:
	explicit CallerWindow(std::function<bool(BWindow*)> dialog)
	    : BWindow(BRect(100, 100, 259, 199), "caller", B_TITLED_WINDOW, 0),
	      fDialog(std::move(dialog))
	{
		fSwatch = new SwatchView(Bounds());
		AddChild(fSwatch);
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
		case kRunDialog:
			// The dialog runs inside the window's own message handler, so a call that simply
			// blocked here would stop all drawing. BlockingDialogTest checks that this does not
			// happen.
			fResult = fDialog(this);
			// Set after fResult, so a test that sees Returned() become true reads the final
			// result. Both are atomic because the test thread polls them without the window's
			// lock.
			fReturned = true;
			break;
		case kAnswer: {
			std::lock_guard<std::mutex> guard(fLock);
			// The default makes a reply without any "logtext" differ from one that carries an
			// empty string.
			fAnswers.push_back(message->GetString("logtext", "(none)"));
			break;
		}
		default:
			BWindow::MessageReceived(message);
		}
	}

	SwatchView* Swatch() const { return fSwatch; }
	bool Returned() const { return fReturned; }
	bool Result() const { return fResult; }
	std::vector<std::string> Answers()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fAnswers;
	}

private:
	std::function<bool(BWindow*)> fDialog;
	SwatchView* fSwatch;
	std::atomic<bool> fReturned{false};
	std::atomic<bool> fResult{false};
	std::mutex fLock;
	std::vector<std::string> fAnswers;
};

struct BlockingCase
{
	const char* name;
	// The return value ends up in CallerWindow::Result(). OkAlert() returns nothing, so its row
	// supplies true itself.
	std::function<bool(BWindow*)> dialog;
	const char* title;
	int32 button;
	bool expected;
};

void PrintTo(const BlockingCase& c, std::ostream* out)
{
	*out << c.name;
}

const BlockingCase kBlockingCases[] = {
    {"ConfirmAlert", [](BWindow*) { return LumoTok::ConfirmAlert("Delete all?"); }, "confirm", 1,
     true},
    {"OkAlert",
     [](BWindow*) {
	     LumoTok::OkAlert("File not saved", NULL);
	     return true;
     },
     "lumo_generic_ok_req", 0, true},
};

class BlockingDialogTest : public LumoTokTest, public ::testing::WithParamInterface<BlockingCase>
{
};

TEST_P(BlockingDialogTest, CallingWindowKeepsDrawing)
{
	const BlockingCase& c = GetParam();
	CallerWindow* window = new CallerWindow(c.dialog);
	window->Show();
	ASSERT_TRUE(WaitForIdle());
	window->PostMessage(kRunDialog);
	BAlert* alert = FindAlert(c.title);
	ASSERT_NE(alert, nullptr);

	const rgb_color green = {0, 200, 0, 255};
	// Gets through only if the dialog lets go of the window's lock while it waits in the window's
	// thread.
	ASSERT_EQ(window->LockWithTimeout(2000000), B_OK) << "the waiting window kept its lock";
	window->Swatch()->SetColor(green);
	window->Swatch()->Invalidate();
	window->Unlock();
	// The swatch starts white, so green shows only if Draw() ran after the change. Returned() is
	// still false below, so the redraw took place while the dialog was waiting.
	EXPECT_TRUE(ShowsColor(window, green)) << "the waiting window did not redraw";
	EXPECT_FALSE(window->Returned());

	ASSERT_EQ(PressAlertButton(alert, c.button), B_OK);
	// The window is closed only after its thread has come back out of the dialog.
	ASSERT_TRUE(WaitUntil([window] { return window->Returned(); }));
	EXPECT_EQ(window->Result(), c.expected);
	CloseWindow(window);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, BlockingDialogTest, ::testing::ValuesIn(kBlockingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LumoTokTest, AskStringFromWindowAnswersThatWindow)
{
	CallerWindow* window = new CallerWindow([](BWindow* self) {
		LumoTok::AskString(BMessenger(self), BMessage(kAnswer), "start");
		return true;
	});
	window->Show();
	window->PostMessage(kRunDialog);
	BAlert* alert = FindAlert("string req");
	ASSERT_NE(alert, nullptr);
	// Checked before any key is pressed: the handler must finish with the requester still open,
	// because the reply has to come through that same window's message loop.
	EXPECT_TRUE(WaitUntil([window] { return window->Returned(); }))
	    << "AskString waited for the answer";

	TypeKey(alert, B_ENTER);
	ASSERT_TRUE(WaitUntil([window] { return !window->Answers().empty(); }));
	EXPECT_EQ(window->Answers(), std::vector<std::string>{"start"});
	CloseWindow(window);
}

} // namespace

// #pragma mark - Icon strip

namespace {

// Columns of pure background between the icon (in the strip at the left
// edge) and the first text, field or button right of it.
int32 GapRightOfIcon(const Image& image)
{
	// Two sample points supply the reference colours: near the top right corner for the panel, and
	// the left edge near the bottom for the strip.
	const rgb_color panel = image.Pixel(image.Width() - 3, 2);
	const rgb_color stripe = image.Pixel(0, image.Height() - 2);
	auto blank = [&](int32 x) {
		for (int32 y = 0; y < image.Height(); y++) {
			if (image.Pixel(x, y) != panel)
				return false;
		}
		return true;
	};
	int32 x = 0;
	while (x < image.Width() && image.Pixel(x, image.Height() - 2) == stripe)
		x++;
	// The icon reaches out of the strip; then the gap.
	while (x < image.Width() && !blank(x))
		x++;
	// Counts blank columns up to the next content. If the strip covers columns 0 to 29, the icon
	// reaches column 41 and text starts at 54, then columns 42 to 53 are blank and the result is
	// 12.
	int32 gap = 0;
	while (x < image.Width() && blank(x)) {
		x++;
		gap++;
	}
	// Reaching the right edge means nothing was found beside the icon, as when the text is not
	// drawn yet. That gives -1, so it cannot pass for a wide gap.
	return x < image.Width() ? gap : -1;
}

struct IconStripCase
{
	const char* name;
	const char* title;
	bool warning;
	// Called on a separate thread, since the two alert functions block until answered. Only the
	// AskString row uses the messenger.
	std::function<void(BMessenger)> open;
};

const IconStripCase kIconStripCases[] = {
    {"OkAlert", "lumo_generic_ok_req", false,
     [](BMessenger) { LumoTok::OkAlert("File not saved", NULL); }},
    {"OkAlertWithDetail", "No space left", true,
     [](BMessenger) { LumoTok::OkAlert("File not saved", "No space left"); }},
    {"ConfirmAlert", "confirm", false, [](BMessenger) { LumoTok::ConfirmAlert("Delete all?"); }},
    {"AskString", "string req", false,
     [](BMessenger target) { LumoTok::AskString(target, BMessage(kAnswer), "draft"); }},
};

void PrintTo(const IconStripCase& c, std::ostream* out)
{
	*out << c.name;
}

class IconStripTest : public LumoTokTest, public ::testing::WithParamInterface<IconStripCase>
{
};

} // namespace

TEST_P(IconStripTest, TextsAndFieldsKeepClearOfTheIcon)
{
	const IconStripCase& c = GetParam();
	BMessenger target = ReceiverMessenger();
	std::future<void> shown = std::async(std::launch::async, [&c, target] { c.open(target); });
	BAlert* alert = FindAlert(c.title);
	ASSERT_NE(alert, nullptr);
	ASSERT_TRUE(ShowsColor(alert, c.warning ? kWarningIconColor : kInfoIconColor));
	// The icon colour can show before the text does, so this waits until something right of the
	// icon is drawn before the gap is measured.
	ASSERT_TRUE(WaitUntil([alert] { return GapRightOfIcon(CaptureNow(alert)) >= 0; }));

	// As much room as the alert's own text has beside the icon.
	EXPECT_GE(GapRightOfIcon(CaptureNow(alert)), 10);
	ASSERT_EQ(PressAlertButton(alert, 0), B_OK);
	shown.wait();
}

INSTANTIATE_TEST_SUITE_P(Dialogs, IconStripTest, ::testing::ValuesIn(kIconStripCases),
                         [](const auto& info) { return std::string(info.param.name); });
