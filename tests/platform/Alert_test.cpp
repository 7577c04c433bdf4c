// BAlert: answered through real clicks and keys, synchronously and with an
// invoker, its layout, waiting in a window's thread without freezing that
// window, and the answers a program without display or terminal gets.

#include <Alert.h>
#include <Autolock.h>
#include <Button.h>
#include <Invoker.h>
#include <Looper.h>
#include <Message.h>
#include <TextView.h>
#include <Window.h>

#include "AlertTesting.h"
#include "WindowTestFixture.h"

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace platform::testing;

namespace {

const uint32 kAnswer = 'ansr';
const uint32 kAsk = 'ask!';

class AlertTest : public WindowTestFixture
{
protected:
	void SetUp() override
	{
		// Set before a test can open an alert, so that Go() waits for the test's clicks and keys.
		// The terminal tests switch it off again in their child processes.
		SetAlertsAnsweredByTests(true);
		WindowTestFixture::SetUp();
	}
};

// Runs Go() on an alert made in a thread of its own.
class AlertThread
{
public:
	using Setup = void (*)(BAlert*);

	// The thread keeps the title pointer and not a copy, so the string must stay valid until the
	// alert has been made.
	explicit AlertThread(const char* title, Setup setup = NULL)
	{
		fThread = std::thread([this, title, setup] {
			BAlert* alert = new BAlert(title, "Save the changes?", "Cancel", "Don't save", "Save");
			if (setup != NULL)
				setup(alert);
			// Blocks this thread until a button is pressed. The result is stored before fDone is
			// set, so once IsDone() is true the result is final.
			fResult = alert->Go();
			fDone = true;
		});
	}

	~AlertThread()
	{
		// Result() may have joined the thread already, and a second join would throw. A
		// std::thread destroyed while still joinable would end the program.
		if (fThread.joinable())
			fThread.join();
	}

	// Waits for the alert's answer. Call it once per object, as the join uses the thread up.
	int32 Result()
	{
		fThread.join();
		return fResult;
	}

	bool IsDone() const { return fDone; }

private:
	std::thread fThread;
	// -100 is no button index, so it cannot pass for an answer.
	std::atomic<int32> fResult{-100};
	std::atomic<bool> fDone{false};
};

struct Action
{
	enum Kind
	{
		kClick,
		kKey
	} kind;
	// The button's index for kClick, the key for kKey.
	uint32 value;
};

struct AnswerCase
{
	// Serves as the alert's title and as the test's name, so it must be unique and hold just
	// letters, digits or underscores.
	const char* name;
	AlertThread::Setup setup;
	// Performed in order. The last one must answer the alert, and those before it must leave it
	// open.
	std::vector<Action> actions;
	int32 expected;
};

// The alert has the buttons 0 "Cancel", 1 "Don't save" and 2 "Save", and Enter presses the last by
// default. In EscapeShortcut the 'x' belongs to no button and must change nothing, then Escape
// gives 0. LetterShortcut sets 'd' and presses 'D', so case must not matter. Without a default
// button Enter does nothing, and the click on button 0 answers.
const AnswerCase kAnswerCases[] = {
    {"ClickOnFirst", NULL, {{Action::kClick, 0}}, 0},
    {"ClickOnMiddle", NULL, {{Action::kClick, 1}}, 1},
    {"EnterPressesTheLastButton", NULL, {{Action::kKey, B_ENTER}}, 2},
    {"EscapeShortcut",
     [](BAlert* alert) { alert->SetShortcut(0, B_ESCAPE); },
     {{Action::kKey, 'x'}, {Action::kKey, B_ESCAPE}},
     0},
    {"LetterShortcut", [](BAlert* alert) { alert->SetShortcut(1, 'd'); }, {{Action::kKey, 'D'}}, 1},
    {"NoDefaultButtonIgnoresEnter",
     [](BAlert* alert) { alert->SetDefaultButton(NULL); },
     {{Action::kKey, B_ENTER}, {Action::kClick, 0}},
     0},
};

class AlertAnswers : public AlertTest, public ::testing::WithParamInterface<AnswerCase>
{
};

// Keeps a copy of every message it gets.
class Collector : public BLooper
{
public:
	Collector() : BLooper("collector") {}

	void MessageReceived(BMessage* message) override
	{
		// The looper's thread adds messages while the test's thread reads them, so both sides take
		// fLock.
		std::lock_guard<std::mutex> guard(fLock);
		fMessages.push_back(*message);
	}

	std::vector<BMessage> Messages()
	{
		std::lock_guard<std::mutex> guard(fLock);
		// A copy, so the test can look through it without the lock while more messages arrive.
		return fMessages;
	}

private:
	std::mutex fLock;
	std::vector<BMessage> fMessages;
};

} // namespace

TEST_P(AlertAnswers, GoReturnsThePressedButton)
{
	const AnswerCase& c = GetParam();
	AlertThread thread(c.name, c.setup);
	BAlert* alert = FindAlert(c.name);
	ASSERT_NE(alert, nullptr);
	EXPECT_EQ(AlertText(alert), "Save the changes?");
	EXPECT_EQ(AlertButtonLabels(alert), (std::vector<std::string>{"Cancel", "Don't save", "Save"}));
	for (const Action& action : c.actions) {
		// Nothing has answered the alert yet.
		ASSERT_FALSE(thread.IsDone());
		if (action.kind == Action::kClick)
			ASSERT_EQ(PressAlertButton(alert, int32(action.value)), B_OK);
		else
			ASSERT_EQ(PressAlertKey(alert, action.value), B_OK);
		// After an action that should not answer, this pause gives a wrong answer time to show,
		// and the IsDone() check of the next round catches it. The last action needs no pause, as
		// Result() waits for it.
		if (&action != &c.actions.back()) {
			snooze(20000);
			ASSERT_TRUE(WaitForIdle());
		}
	}
	EXPECT_EQ(thread.Result(), c.expected);
	ASSERT_TRUE(WaitForIdle());
	// With a timeout of 0 this looks once and does not wait for an alert to appear.
	EXPECT_EQ(FindAlert(c.name, 0), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, AlertAnswers, ::testing::ValuesIn(kAnswerCases),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) {
	                         return info.param.name;
                         });

TEST_F(AlertTest, GoWithInvokerReturnsAtOnceAndSendsWhich)
{
	Collector* collector = new Collector;
	collector->Run();
	BAlert* alert = new BAlert("async", "Continue?", "No", "Yes");
	// With an invoker Go() returns B_OK and not a button index. The answer comes later as a
	// kAnswer message to the collector, with the index in "which".
	EXPECT_EQ(alert->Go(new BInvoker(new BMessage(kAnswer), collector)), B_OK);
	ASSERT_EQ(FindAlert("async"), alert);
	EXPECT_TRUE(collector->Messages().empty());
	ASSERT_EQ(PressAlertButton(alert, 1), B_OK);
	ASSERT_TRUE(WaitForIdle());
	std::vector<BMessage> received = collector->Messages();
	ASSERT_EQ(received.size(), 1u);
	EXPECT_EQ(received[0].what, kAnswer);
	// The default of -1 keeps a missing field from passing as a button.
	EXPECT_EQ(received[0].GetInt32("which", -1), 1);
	EXPECT_EQ(FindAlert("async", 0), nullptr);
	// Quit() must be called with the looper locked, and it deletes the looper.
	if (collector->Lock())
		collector->Quit();
}

TEST_F(AlertTest, ButtonsTextViewAndWindowKind)
{
	BAlert* alert = new BAlert("parts", "Some text", "One", "Two");
	// Two buttons make 0 and 1 the valid indexes. One below, one just past the end and one far
	// past it must all give NULL.
	EXPECT_EQ(alert->ButtonAt(-1), nullptr);
	EXPECT_EQ(alert->ButtonAt(2), nullptr);
	EXPECT_EQ(alert->ButtonAt(5), nullptr);
	ASSERT_NE(alert->ButtonAt(1), nullptr);
	EXPECT_STREQ(alert->ButtonAt(1)->Label(), "Two");
	EXPECT_TRUE(alert->ButtonAt(1)->IsDefault());
	EXPECT_EQ(alert->DefaultButton(), alert->ButtonAt(1));
	// There is no button 5, so the shortcut is dropped and reads back as 0.
	alert->SetShortcut(5, 'q');
	EXPECT_EQ(alert->Shortcut(5), 0);
	alert->SetShortcut(0, B_ESCAPE);
	EXPECT_EQ(alert->Shortcut(0), B_ESCAPE);

	BTextView* text = alert->TextView();
	ASSERT_NE(text, nullptr);
	EXPECT_STREQ(text->Text(), "Some text");
	EXPECT_FALSE(text->IsEditable());
	ASSERT_NE(text->Parent(), nullptr);
	EXPECT_EQ(text->Parent(), alert->ChildAt(0));
	text->Hide();
	EXPECT_TRUE(text->IsHidden());

	EXPECT_EQ(alert->Type(), B_MODAL_WINDOW);
	EXPECT_EQ(alert->Feel(), B_MODAL_APP_WINDOW_FEEL);
	EXPECT_TRUE(alert->IsModal());
	// Go() was not called, so no answer will close this alert and the test has to.
	alert->Quit();
}

TEST_F(AlertTest, LongTextWrapsAndEveryLineFitsAboveTheButtons)
{
	BAlert* alert = new BAlert("wrap",
	                           "A question long enough to need a second line, and a third one "
	                           "as well, with descenders: gjpqy",
	                           "No", "Yes");
	BTextView* text = alert->TextView();
	const int32 lines = text->CountLines();
	EXPECT_GE(lines, 2);
	// Line indexes start at 0. With three lines, TextHeight(0, 1) covers the first two, and the
	// last baseline lies one ascent below them.
	font_height height;
	text->GetFontHeight(&height);
	// The lowest pixel a glyph of the last line reaches, in the text view.
	const float lastBaseline = text->TextHeight(0, lines - 2) + ceilf(height.ascent);
	// A BRect's Height() is one less than the rows of pixels it covers, hence the + 1.
	EXPECT_LE(lastBaseline + height.descent, text->Bounds().Height() + 1)
	    << "the last line's descenders are cut off";
	// The two views have coordinate systems of their own, so both frames are converted to the
	// screen's before they are compared.
	BRect textFrame = text->ConvertToScreen(text->Bounds());
	BRect button = alert->ButtonAt(0)->ConvertToScreen(alert->ButtonAt(0)->Bounds());
	EXPECT_LT(textFrame.bottom, button.top);
	alert->Quit();
}

namespace {

struct WidthCase
{
	const char* name;
	button_width width;
	button_spacing spacing;
};

// The first three cases differ in the width rule alone. The fourth repeats the usual width with
// another spacing, so its widths must match those of the first.
const WidthCase kWidthCases[] = {
    {"AsUsual", B_WIDTH_AS_USUAL, B_EVEN_SPACING},
    {"FromWidest", B_WIDTH_FROM_WIDEST, B_EVEN_SPACING},
    {"FromLabel", B_WIDTH_FROM_LABEL, B_EVEN_SPACING},
    {"OffsetSpacing", B_WIDTH_AS_USUAL, B_OFFSET_SPACING},
};

class AlertLayout : public AlertTest, public ::testing::WithParamInterface<WidthCase>
{
};

} // namespace

TEST_P(AlertLayout, ButtonsSitRightAlignedInOrder)
{
	const WidthCase& c = GetParam();
	// The long label in the middle makes button 1 the widest, while "OK" is short enough to show a
	// minimum width.
	const char* labels[] = {"OK", "Try a much longer label", "Go"};
	BAlert* alert = new BAlert("layout", "Text", labels[0], labels[1], labels[2], c.width,
	                           c.spacing, B_WARNING_ALERT);
	BRect frames[3];
	// The frames are read without showing the alert, so the layout must be complete once the
	// constructor returns.
	for (int32 i = 0; i < 3; i++)
		frames[i] = alert->ButtonAt(i)->Frame();
	const float right = alert->Bounds().right;

	// Left to right in index order, without overlap, the last one nearest
	// the right edge.
	EXPECT_LT(frames[0].right, frames[1].left);
	EXPECT_LT(frames[1].right, frames[2].left);
	EXPECT_GT(frames[2].right, right - 20);
	EXPECT_LE(frames[2].right, right);

	// A button as the Be API usually makes it, for comparison.
	BButton usual(BRect(0, 0, -1, -1), "usual", "OK", NULL);
	float usualWidth;
	usual.GetPreferredSize(&usualWidth, NULL);
	float labelWidth = be_plain_font->StringWidth("OK");
	switch (c.width) {
	// Button 1 has the longest label, so the other two must take its width.
	case B_WIDTH_FROM_WIDEST:
		EXPECT_FLOAT_EQ(frames[0].Width(), frames[1].Width());
		EXPECT_FLOAT_EQ(frames[2].Width(), frames[1].Width());
		EXPECT_GT(frames[1].Width(), be_plain_font->StringWidth(labels[1]));
		break;
	// "OK" has to be narrower than a usual button here, yet still wider than its bare text.
	case B_WIDTH_FROM_LABEL:
		EXPECT_LT(frames[0].Width(), usualWidth);
		EXPECT_GT(frames[0].Width(), labelWidth);
		EXPECT_GT(frames[1].Width(), be_plain_font->StringWidth(labels[1]));
		break;
	// Both B_WIDTH_AS_USUAL cases end here: "OK" keeps the usual width, and the long label widens
	// its button past that.
	default:
		EXPECT_FLOAT_EQ(frames[0].Width(), usualWidth);
		EXPECT_GT(frames[1].Width(), be_plain_font->StringWidth(labels[1]));
		break;
	}
	float gap01 = frames[1].left - frames[0].right;
	float gap12 = frames[2].left - frames[1].right;
	// Offset spacing sets the first button apart from the other two by more than 10 extra pixels.
	// Even spacing makes both gaps equal.
	if (c.spacing == B_OFFSET_SPACING)
		EXPECT_GT(gap01, gap12 + 10);
	else
		EXPECT_FLOAT_EQ(gap01, gap12);
	alert->Quit();
}

INSTANTIATE_TEST_SUITE_P(Table, AlertLayout, ::testing::ValuesIn(kWidthCases),
                         [](const ::testing::TestParamInfo<WidthCase>& info) {
	                         return info.param.name;
                         });

namespace {

// Fills itself with its view colour, so a change shows in its pixels.
class PaintedWindow : public BWindow
{
public:
	// The frame is 200 by 100 pixels, so the pixel (100, 50) that the test reads lies in the
	// middle of the panel.
	PaintedWindow() : BWindow(BRect(50, 50, 249, 149), "painted", B_TITLED_WINDOW, 0)
	{
		fPanel = new BView(Bounds(), "panel", B_FOLLOW_ALL, B_WILL_DRAW);
		fPanel->SetViewColor(make_color(0, 200, 0));
		AddChild(fPanel);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kAsk) {
			BAlert* alert = new BAlert("from a window", "Wait here", "Done");
			// This blocks inside the window's own message handler. Its loop cannot go on until the
			// answer comes, so any redrawing meanwhile has to happen within Go().
			result = alert->Go();
			return;
		}
		BWindow::MessageReceived(message);
	}

	BView* fPanel;
	// Written by the window's thread and polled by the test without the window's lock, hence
	// atomic. It stays -100 until Go() returns.
	std::atomic<int32> result{-100};
};

} // namespace

TEST_F(AlertTest, GoInAWindowThreadKeepsThatWindowDrawing)
{
	PaintedWindow* window = new PaintedWindow;
	window->Show();
	// Posted, so that the alert opens in the window's thread and leaves the test's thread free to
	// look and click.
	window->PostMessage(kAsk);
	BAlert* alert = FindAlert("from a window");
	ASSERT_NE(alert, nullptr);

	// The waiting thread gave its lock back and still redraws.
	ASSERT_EQ(window->LockWithTimeout(2000000), B_OK);
	window->fPanel->SetViewColor(make_color(200, 0, 0));
	window->fPanel->Invalidate();
	// The window's thread needs this lock to redraw, so it is given back before the pixels are
	// polled.
	window->Unlock();
	const rgb_color red = make_color(200, 0, 0);
	bigtime_t deadline = system_time() + 3000000;
	// The redraw comes from another thread at its own time, so this polls for up to three seconds.
	while (CaptureNow(window).Pixel(100, 50) != red && system_time() < deadline)
		snooze(5000);
	EXPECT_EQ(CaptureNow(window).Pixel(100, 50), red);
	// Still -100, so the new colour was drawn while Go() was waiting and not after it had
	// returned.
	EXPECT_EQ(window->result.load(), -100);

	ASSERT_EQ(PressAlertButton(alert, 0), B_OK);
	// A fresh deadline, as the first wait may have used up the old one.
	deadline = system_time() + 3000000;
	while (window->result.load() == -100 && system_time() < deadline)
		snooze(5000);
	EXPECT_EQ(window->result.load(), 0);
	ASSERT_TRUE(WaitForIdle());
	CloseWindow(window);
}

TEST_F(AlertTest, DrawsIconStripeAndText)
{
	BAlert* alert =
	    new BAlert("look", "Visible words", "OK", NULL, NULL, B_WIDTH_AS_USUAL, B_STOP_ALERT);
	// Read before Go(), while no other thread is running the alert.
	BRect textFrame = alert->TextView()->Frame();
	// With a NULL invoker Go() still returns at once, and the answer is sent to nobody.
	ASSERT_EQ(alert->Go(static_cast<BInvoker*>(NULL)), B_OK);
	ASSERT_EQ(FindAlert("look"), alert);
	const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	Image image = Capture(alert);
	// The stripe left of the icon, the icon itself, and the text.
	EXPECT_NE(image.Pixel(2, 5), panel);
	EXPECT_TRUE(image.Extent(panel, BRect(18, 10, 49, 41)).IsValid());
	EXPECT_TRUE(image.Extent(panel, textFrame).IsValid());
	ASSERT_EQ(PressAlertKey(alert, B_ENTER), B_OK);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(FindAlert("look", 0), nullptr);
}

namespace {

// Runs in a death-test child: a program without a terminal (stdin and
// stdout from /dev/null) and without the test switch.
int32 GoWithoutTerminal(bool escapeShortcut)
{
	// If Go() waits for an answer after all, SIGALRM ends the child after ten seconds and the test
	// fails instead of hanging.
	alarm(10);
	int null = open("/dev/null", O_RDWR);
	// Replaces the inherited descriptors, so a terminal from which the tests were started is not
	// used.
	dup2(null, STDIN_FILENO);
	dup2(null, STDOUT_FILENO);
	SetAlertsAnsweredByTests(false);
	BAlert* alert = new BAlert("no terminal", "Nobody can answer", "Cancel", "Maybe", "OK");
	if (escapeShortcut)
		alert->SetShortcut(0, B_ESCAPE);
	// The caller passes this index to _exit(), so the parent reads the pressed button from the
	// exit code.
	return alert->Go();
}

// Runs in a death-test child with a pseudo terminal as stdin and stdout;
// exits 0 when the answer and the prompt are as expected.
int RunInTerminal()
{
	alarm(10);
	// O_NOCTTY keeps the pseudo terminal from becoming the process's controlling terminal.
	int master = posix_openpt(O_RDWR | O_NOCTTY);
	if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
		return 10;
	// The slave side can be opened only after grantpt() and unlockpt() have succeeded.
	int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
	if (slave < 0)
		return 11;
	dup2(slave, STDIN_FILENO);
	dup2(slave, STDOUT_FILENO);
	SetAlertsAnsweredByTests(false);
	// Typed numbers start at 1. With two buttons 7 fits none and must be passed over, then 2 picks
	// "Save", which is index 1.
	const char* answer = "7\n2\n";
	// Typed ahead of Go(): the terminal keeps the lines until they are read, so no second thread
	// is needed.
	if (write(master, answer, strlen(answer)) != ssize_t(strlen(answer)))
		return 12;
	BAlert* alert = new BAlert("Terminal title", "Pick one", "Cancel", "Save");
	int32 result = alert->Go();
	// Moves text still held in the stdio buffer to the terminal, where the master side can read
	// it.
	fflush(stdout);
	std::string shown;
	char buffer[512];
	// The slave side stays open, so a blocking read() would wait for more once the prompt is
	// drained. Without blocking it fails and ends the loop.
	fcntl(master, F_SETFL, O_NONBLOCK);
	ssize_t got;
	while ((got = read(master, buffer, sizeof(buffer))) > 0)
		shown.append(buffer, size_t(got));
	// The exit code tells failures apart: 10 to 12 for the setup, 20 plus the index for a wrong
	// button, so 20 for "Cancel", and 30 for missing text.
	if (result != 1)
		return 20 + result;
	for (const char* expected : {"Terminal title", "Pick one", "1) Cancel", "2) Save"}) {
		if (shown.find(expected) == std::string::npos)
			return 30;
	}
	return 0;
}

} // namespace

TEST_F(AlertTest, WithoutTerminalTheEscapeOrLastButtonAnswersAtOnce)
{
	if (!platform::testing::IsHeadless())
		GTEST_SKIP() << "on a real screen the alert waits for the user";
	// The child then starts the test program anew instead of going on from a fork of a process
	// that has other threads.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// With Escape set on button 0 the answer is 0. Without it the last of the three buttons
	// answers, which is 2.
	EXPECT_EXIT(_exit(GoWithoutTerminal(true)), ::testing::ExitedWithCode(0), "");
	EXPECT_EXIT(_exit(GoWithoutTerminal(false)), ::testing::ExitedWithCode(2), "");
}

TEST_F(AlertTest, InATerminalTheUserTypesTheButtonNumber)
{
	if (!platform::testing::IsHeadless())
		GTEST_SKIP() << "on a real screen the alert waits for the user";
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// _exit() ends the child at once, without running exit handlers or the destructors of static
	// objects.
	EXPECT_EXIT(_exit(RunInTerminal()), ::testing::ExitedWithCode(0), "");
}
