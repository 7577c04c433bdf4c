// BWindow and BScreen: geometry and size limits, showing, activation,
// quitting, updates, pulses, and the screen.

#include <Application.h>
#include <Autolock.h>
#include <OS.h>
#include <Screen.h>
#include <View.h>
#include <Window.h>

#include "WindowTestFixture.h"

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

using namespace platform::testing;

namespace {

// Drives real windows, each with its own thread once shown, and checks what they and their views
// report. A new window is locked by the thread that made it and Show() gives that lock up, so
// tests lock again before they touch or quit a shown window. Quit() ends a window and frees its
// views; nothing is deleted by hand. Logging windows and views share one EventLog, read after
// WaitForIdle() where the window's thread does the work. The screen tests at the end need no
// window.
std::string Describe(BRect r)
{
	char buffer[96];
	snprintf(buffer, sizeof(buffer), "(%g, %g, %g, %g)", r.left, r.top, r.right, r.bottom);
	return buffer;
}

class LoggingWindow : public BWindow
{
public:
	LoggingWindow(const char* title, EventLog* log, uint32 flags = 0)
	    : BWindow(BRect(100, 100, 299, 199), title, B_TITLED_WINDOW, flags), fLog(log)
	{
	}

	void FrameMoved(BPoint where) override
	{
		// The title leads each entry because several windows can write to the same log.
		fLog->Add(std::string(Title()) + " moved to " + std::to_string(int(where.x)) + "," +
		          std::to_string(int(where.y)));
	}
	void FrameResized(float width, float height) override
	{
		fLog->Add(std::string(Title()) + " resized to " + std::to_string(int(width)) + "x" +
		          std::to_string(int(height)));
	}
	void WindowActivated(bool active) override
	{
		fLog->Add(std::string(Title()) + (active ? " active" : " inactive"));
	}
	// Consulted for a quit request such as B_QUIT_REQUESTED, not when Quit() is called directly.
	bool QuitRequested() override { return fMayQuit; }

	// Set it before Show(), since the window's own thread reads it afterwards.
	bool fMayQuit = true;

private:
	// Not owned. Tests declare the log before the windows and quit them before it goes out of
	// scope.
	EventLog* fLog;
};

class LoggingView : public BView
{
public:
	// The frame fills a LoggingWindow, which is also 199 x 99, and follows all its sides. The
	// flags decide what gets logged: frame events, drawing and pulses each need their own flag.
	LoggingView(const char* name, EventLog* log, uint32 flags = B_FRAME_EVENTS)
	    : BView(BRect(0, 0, 199, 99), name, B_FOLLOW_ALL, flags), fLog(log)
	{
	}

	void FrameResized(float width, float height) override
	{
		fLog->Add(std::string(Name()) + " resized to " + std::to_string(int(width)) + "x" +
		          std::to_string(int(height)));
	}
	void WindowActivated(bool active) override
	{
		fLog->Add(std::string(Name()) + (active ? " active" : " inactive"));
	}
	void Draw(BRect) override { fLog->Add(std::string(Name()) + " draw"); }
	void Pulse() override
	{
		// Pulses are counted only when a test has supplied a semaphore; -1 means that nobody is
		// waiting.
		if (fPulses != -1)
			release_sem(fPulses);
	}

	// The test creates and deletes the semaphore; the view only releases it.
	sem_id fPulses = -1;

private:
	EventLog* fLog;
};

class WindowTest : public WindowTestFixture
{
};

// Keeps just the draw entries, in order, so that activation entries, which depend on the window
// coming to the front, do not disturb a check on drawing.
std::vector<std::string> Draws(std::vector<std::string> entries)
{
	std::vector<std::string> draws;
	for (const std::string& entry : entries) {
		if (entry.find(" draw") != std::string::npos)
			draws.push_back(entry);
	}
	return draws;
}

} // namespace

// A requested size and the frame it should lead to. The top left corner stays at (10, 20), so
// right is 10 plus the allowed width: 150 gives 160.
struct LimitCase
{
	const char* name;
	float width;
	float height;
	BRect expected;
};

// Lets GoogleTest print a row by its name; it must share the namespace of LimitCase to be found.
void PrintTo(const LimitCase& test, std::ostream* out)
{
	*out << test.name;
}

// Limits: width 100 to 300, height 50 to 200; the frame starts at (10, 20).
const LimitCase kLimitCases[] = {
    {"Within", 150, 100, BRect(10, 20, 160, 120)},
    {"TooSmall", 20, 10, BRect(10, 20, 110, 70)},
    {"TooLarge", 900, 900, BRect(10, 20, 310, 220)},
    {"AtTheLimits", 300, 50, BRect(10, 20, 310, 70)},
    {"Mixed", 50, 500, BRect(10, 20, 110, 220)},
};

// WindowTest already derives from a fixture, so the parameter comes in through WithParamInterface
// rather than TestWithParam.
class SizeLimitTest : public WindowTest, public ::testing::WithParamInterface<LimitCase>
{
};

TEST_P(SizeLimitTest, ResizeToKeepsToTheLimits)
{
	// Not resizable by the user, which does not stop the program.
	BWindow* window = new BWindow(BRect(10, 20, 209, 119), "limits", B_TITLED_WINDOW,
	                              B_NOT_RESIZABLE | B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE);
	// The order is minimum and maximum width, then minimum and maximum height.
	window->SetSizeLimits(100, 300, 50, 200);
	// Each axis is clamped alone. In "Mixed" the width 50 rises to 100 and the height 500 drops to
	// 200, so the frame ends at (110, 220).
	window->ResizeTo(GetParam().width, GetParam().height);
	EXPECT_EQ(Describe(window->Frame()), Describe(GetParam().expected));
	EXPECT_EQ(Describe(window->Bounds()), Describe(GetParam().expected.OffsetToCopy(0, 0)));
	window->Quit();
}

INSTANTIATE_TEST_SUITE_P(Sizes, SizeLimitTest, ::testing::ValuesIn(kLimitCases),
                         [](const ::testing::TestParamInfo<LimitCase>& info) {
	                         return info.param.name;
                         });

TEST_F(WindowTest, NewLimitsResizeAWindowOutsideThem)
{
	BWindow* window = new BWindow(BRect(0, 0, 399, 299), "shrink", B_TITLED_WINDOW, 0);
	// No resize is asked for: setting the limits must itself bring 399 x 299 down to 200 x 100.
	window->SetSizeLimits(10, 200, 10, 100);
	EXPECT_EQ(Describe(window->Bounds()), Describe(BRect(0, 0, 200, 100)));
	float minWidth, maxWidth, minHeight, maxHeight;
	window->GetSizeLimits(&minWidth, &maxWidth, &minHeight, &maxHeight);
	EXPECT_EQ(minWidth, 10);
	EXPECT_EQ(maxWidth, 200);
	EXPECT_EQ(minHeight, 10);
	EXPECT_EQ(maxHeight, 100);
	window->Quit();
}

TEST_F(WindowTest, MovingAndResizingActAtOnceDownTheTree)
{
	EventLog log;
	LoggingWindow* window = new LoggingWindow("geometry", &log);
	LoggingView* content = new LoggingView("content", &log);
	window->AddChild(content);

	// "bar" and "button" are plain views that log nothing; their new frames are checked through
	// the dump instead.
	BView* bar = new BView(BRect(0, 80, 199, 99), "bar", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM, 0);
	bar->AddChild(new BView(BRect(150, 2, 197, 17), "button", B_FOLLOW_RIGHT | B_FOLLOW_TOP, 0));
	content->AddChild(bar);

	// The window grows from 199x99 to 249x109. "content" follows and reports before the window
	// does, and both entries are there when the call returns.
	window->ResizeBy(50, 10);
	EXPECT_EQ(log.Take(), (std::vector<std::string>{"content resized to 249x109",
	                                                "geometry resized to 249x109"}));
	// The bar keeps to the bottom, so its top goes from 80 to 90, and it stretches to 249. The
	// button follows the bar's right side from 150 to 200. The class name includes the namespace,
	// so moving LoggingView out of it changes this text.
	EXPECT_EQ(DumpViewTree(window),
	          "(anonymous namespace)::LoggingView \"content\" (0, 0, 249, 109)\n"
	          "  BView \"bar\" (0, 90, 249, 109)\n"
	          "    BView \"button\" (200, 2, 247, 17)\n");

	window->MoveTo(40, 30);
	EXPECT_EQ(log.Take(), (std::vector<std::string>{"geometry moved to 40,30"}));
	// Moving keeps the size: 40 + 249 = 289 and 30 + 109 = 139.
	EXPECT_EQ(Describe(window->Frame()), Describe(BRect(40, 30, 289, 139)));
	EXPECT_EQ(Describe(window->ConvertToScreen(BRect(1, 2, 3, 4))),
	          Describe(BRect(41, 32, 43, 34)));
	EXPECT_EQ(window->ConvertFromScreen(BPoint(41, 32)), BPoint(1, 2));
	// The point is in window coordinates and above the bar, which now starts at 90. The next one,
	// at x 500, lies beyond the right edge at 249.
	EXPECT_EQ(window->FindView(BPoint(5, 5)), content);
	EXPECT_EQ(window->FindView(BPoint(500, 5)), nullptr);
	window->Quit();
}

TEST_F(WindowTest, ShowStartsTheThreadAndReleasesTheCreatorsLock)
{
	BWindow* window = new BWindow(BRect(0, 0, 99, 99), "shown", B_DOCUMENT_WINDOW, 0);
	EXPECT_TRUE(window->IsLocked());
	EXPECT_TRUE(window->IsHidden());
	// A negative id means no thread is running yet, although the window can already be found by
	// its title.
	EXPECT_LT(window->Thread(), 0);
	EXPECT_EQ(FindWindow("shown"), window);

	window->Show();
	EXPECT_FALSE(window->IsLocked());
	EXPECT_FALSE(window->IsHidden());
	EXPECT_GE(window->Thread(), 0);
	ASSERT_TRUE(WaitForIdle());

	ASSERT_NE(be_app, nullptr);
	bool listed = false;
	for (int32 i = 0; i < be_app->CountWindows(); i++)
		listed = listed || be_app->WindowAt(i) == window;
	EXPECT_TRUE(listed) << "BApplication lists the window";
	EXPECT_EQ(FindWindows(B_DOCUMENT_WINDOW), std::vector<BWindow*>{window});
	EXPECT_TRUE(FindWindows(B_MODAL_WINDOW).empty());

	// Show() gave up the creator's lock, so it is taken again for Hide() and Quit().
	window->Lock();
	window->Hide();
	EXPECT_TRUE(window->IsHidden());
	window->Quit();
	EXPECT_EQ(FindWindow("shown"), nullptr);
}

TEST_F(WindowTest, TypeLookAndFeelAgree)
{
	// Each row is used in both directions: the type must yield the look, feel and kind, and the
	// look and feel together must lead back to the type.
	const struct
	{
		window_type type;
		window_look look;
		window_feel feel;
		bool modal;
		bool floating;
	} cases[] = {
	    {B_TITLED_WINDOW, B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, false, false},
	    {B_DOCUMENT_WINDOW, B_DOCUMENT_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, false, false},
	    {B_MODAL_WINDOW, B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL, true, false},
	    {B_FLOATING_WINDOW, B_FLOATING_WINDOW_LOOK, B_FLOATING_APP_WINDOW_FEEL, false, true},
	    {B_BORDERED_WINDOW, B_BORDERED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, false, false},
	};
	for (const auto& test : cases) {
		BWindow* byType = new BWindow(BRect(0, 0, 9, 9), "typed", test.type, 0);
		EXPECT_EQ(byType->Look(), test.look);
		EXPECT_EQ(byType->Feel(), test.feel);
		EXPECT_EQ(byType->IsModal(), test.modal);
		EXPECT_EQ(byType->IsFloating(), test.floating);
		byType->Quit();
		BWindow* byLook = new BWindow(BRect(0, 0, 9, 9), "looked", test.look, test.feel, 0);
		EXPECT_EQ(byLook->Type(), test.type);
		byLook->Quit();
	}
	// No type stands for this pair of look and feel, so the window reports itself as untyped.
	BWindow* odd = new BWindow(BRect(0, 0, 9, 9), "odd", B_NO_BORDER_WINDOW_LOOK,
	                           B_FLOATING_ALL_WINDOW_FEEL, 0);
	EXPECT_EQ(odd->Type(), B_UNTYPED_WINDOW);
	odd->Quit();
}

TEST_F(WindowTest, OneWindowIsActiveAndItsViewsHearOfIt)
{
	EventLog log;
	LoggingWindow* first = new LoggingWindow("first", &log);
	first->AddChild(new LoggingView("first-view", &log, 0));
	LoggingWindow* second = new LoggingWindow("second", &log);
	second->AddChild(new LoggingView("second-view", &log, 0));
	// Shown last, yet B_AVOID_FOCUS must keep it from taking activation from "second".
	LoggingWindow* shy = new LoggingWindow("shy", &log, B_AVOID_FOCUS);

	first->Show();
	ASSERT_TRUE(WaitForIdle());
	EXPECT_TRUE(first->IsActive());
	std::vector<std::string> shown = log.Take();
	// Only the first two entries are compared, which fixes that the window hears of its activation
	// before its view does.
	EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 2),
	          (std::vector<std::string>{"first active", "first-view active"}));

	second->Show();
	shy->Show();
	ASSERT_TRUE(WaitForIdle());
	EXPECT_FALSE(first->IsActive());
	EXPECT_TRUE(second->IsActive());
	EXPECT_FALSE(shy->IsActive());
	std::vector<std::string> entries;
	for (const std::string& entry : log.Take()) {
		if (entry.find("draw") == std::string::npos)
			entries.push_back(entry);
	}
	// "first" and "second" report from their own threads, so the order between them can vary;
	// sorting compares the contents alone.
	std::sort(entries.begin(), entries.end());
	EXPECT_EQ(entries, (std::vector<std::string>{"first inactive", "first-view inactive",
	                                             "second active", "second-view active"}));

	second->Lock();
	second->Hide();
	// Checked under the same lock as Hide(), so activation must be gone at once and not after a
	// later message.
	EXPECT_FALSE(second->IsActive());
	second->Quit();
	first->Lock();
	first->Quit();
	shy->Lock();
	shy->Quit();
}

TEST_F(WindowTest, QuitRequestsAndCommandWClose)
{
	EventLog log;
	LoggingWindow* stubborn = new LoggingWindow("stubborn", &log);
	// Set before Show(), while no other thread can be reading it.
	stubborn->fMayQuit = false;
	stubborn->Show();
	BWindow* closable = new BWindow(BRect(0, 0, 99, 99), "closable", B_TITLED_WINDOW, 0);
	closable->Show();
	BWindow* sticky = new BWindow(BRect(0, 0, 99, 99), "sticky", B_TITLED_WINDOW, B_NOT_CLOSABLE);
	sticky->Show();
	ASSERT_TRUE(WaitForIdle());
	// Taken once the three windows are running, so that exactly one fewer is expected: "closable"
	// goes, "stubborn" refuses and "sticky" ignores the shortcut.
	const int32 loopers = CountLoopers();

	stubborn->PostMessage(B_QUIT_REQUESTED);
	TypeKey(closable, 'w', B_COMMAND_KEY);
	TypeKey(sticky, 'w', B_COMMAND_KEY);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(CountLoopers(), loopers - 1);
	EXPECT_EQ(FindWindow("closable"), nullptr);
	EXPECT_EQ(FindWindow("stubborn"), stubborn);
	EXPECT_EQ(FindWindow("sticky"), sticky);

	stubborn->Lock();
	// Quit() does not ask QuitRequested(), so this ends the window although fMayQuit is false.
	stubborn->Quit();
	sticky->Lock();
	sticky->Quit();
}

TEST_F(WindowTest, QuittingWithPendingUpdatesIsSafe)
{
	BWindow* unshown = new BWindow(BRect(0, 0, 99, 99), "unshown", B_TITLED_WINDOW, 0);
	BView* view = new BView(BRect(0, 0, 49, 49), "view", B_FOLLOW_NONE, B_WILL_DRAW);
	unshown->AddChild(view);
	// The window was never shown, so these requests have no thread to serve them and are still
	// waiting when it quits. The last ones reach past the view's edge at 49.
	for (int32 i = 0; i < 50; i++)
		view->Invalidate(BRect(i, i, i + 5, i + 5));
	unshown->Quit();

	BWindow* shown = new BWindow(BRect(0, 0, 99, 99), "shown", B_TITLED_WINDOW, 0);
	view = new BView(BRect(0, 0, 49, 49), "view", B_FOLLOW_NONE, B_WILL_DRAW);
	shown->AddChild(view);
	shown->Show();
	// Holding the lock keeps the window's thread from handling messages, so the updates and pulses
	// pile up until Quit() meets them.
	shown->Lock();
	for (int32 i = 0; i < 50; i++) {
		view->Invalidate(BRect(i, 0, i + 5, 5));
		shown->PostMessage(B_PULSE);
	}
	shown->Quit();
}

TEST_F(WindowTest, QuittingFromAnotherThreadJustAfterShowIsSafe)
{
	// Show() starts the window's helpers while another thread may already
	// be quitting it; nothing may outlive the window (ThreadSanitizer and
	// the fixture's leak check watch this).
	for (int32 i = 0; i < 20; i++) {
		BWindow* window = new BWindow(BRect(0, 0, 99, 99), "brief", B_TITLED_WINDOW, 0);
		window->Show();
		// Quit() needs the lock, so it is called only if Lock() succeeded. Repeating this 20 times
		// lets the start of the window's thread and the quit meet at different moments.
		if (window->Lock())
			window->Quit();
	}
}

TEST_F(WindowTest, DisabledUpdatesWaitForEnableUpdates)
{
	EventLog log;
	BWindow* window = new BWindow(BRect(0, 0, 199, 99), "updates", B_TITLED_WINDOW, 0);
	LoggingView* view = new LoggingView("view", &log, B_WILL_DRAW);
	window->AddChild(view);
	window->Show();
	ASSERT_TRUE(WaitForIdle());
	// Reading the log here also empties it, so the first drawing is not counted in the checks that
	// follow.
	EXPECT_EQ(Draws(log.Take()), std::vector<std::string>{"view draw"});

	window->Lock();
	window->DisableUpdates();
	view->Invalidate();
	// Disabling updates holds back drawing, not the record of what needs it; that record is what
	// EnableUpdates() later acts on.
	EXPECT_TRUE(window->NeedsUpdate());
	window->Unlock();
	ASSERT_TRUE(WaitForIdle());
	EXPECT_TRUE(Draws(log.Take()).empty());

	window->Lock();
	window->EnableUpdates();
	window->Unlock();
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Draws(log.Take()), std::vector<std::string>{"view draw"});

	window->Lock();
	view->Invalidate();
	// Draws in the calling thread while it holds the lock, which is why the log is read without
	// WaitForIdle().
	window->UpdateIfNeeded();
	EXPECT_EQ(Draws(log.Take()), std::vector<std::string>{"view draw"}) << "drawn before returning";
	EXPECT_FALSE(window->NeedsUpdate());
	window->Quit();
}

TEST_F(WindowTest, ViewsThatNeedPulsesGetThem)
{
	EventLog log;
	BWindow* window = new BWindow(BRect(0, 0, 199, 99), "pulse", B_TITLED_WINDOW, 0);
	LoggingView* view = new LoggingView("view", &log, B_PULSE_NEEDED);
	// Starts at zero and is in place before Show(), so the first pulse is already counted.
	view->fPulses = create_sem(0, "pulses");
	window->AddChild(view);
	// In microseconds, so a pulse is due every 20 milliseconds.
	window->SetPulseRate(20000);
	EXPECT_EQ(window->PulseRate(), 20000);
	window->Show();
	// Asks for two releases in one go, which a single pulse cannot satisfy. The limit of five
	// seconds leaves a slow machine plenty of room.
	EXPECT_EQ(acquire_sem_etc(view->fPulses, 2, B_RELATIVE_TIMEOUT, 5000000), B_OK);
	window->Lock();
	// Copied first because Quit() frees the view that holds the id. The semaphore goes last, so
	// that no pulse releases one that is already deleted.
	sem_id pulses = view->fPulses;
	window->Quit();
	delete_sem(pulses);
}

TEST(Screen, HeadlessScreenIsTheDefaultSize)
{
	BScreen screen;
	ASSERT_TRUE(screen.IsValid());
	// Edges are inclusive, so a screen of 1280 x 800 ends at (1279, 799).
	EXPECT_EQ(Describe(screen.Frame()), Describe(BRect(0, 0, 1279, 799)));
	EXPECT_EQ(screen.ColorSpace(), B_RGB32);
	// There is no second screen to go to; the failed step must leave the object on the one it had.
	EXPECT_NE(screen.SetToNext(), B_OK);
	EXPECT_TRUE(screen.IsValid());
	BScreen other(screen_id{7});
	EXPECT_FALSE(other.IsValid());
}

// Each case runs in a fresh process, where the display is made after the
// variable is set.
TEST(ScreenDeathTest, SizeComesFromTheEnvironment)
{
	// Asked of the environment: the display, once made, keeps its size.
	const char* display = getenv("LUMO_DISPLAY");
	if (display != NULL && strcmp(display, "x11") == 0)
		GTEST_SKIP() << "the size of a real screen is the server's";
	// The "threadsafe" style starts the test program anew for each case instead of only forking,
	// so a display made by an earlier test is not inherited.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// A valid size gives edges one less than its numbers, and a capital X works too. A zero side,
	// a side of 99999, a missing height or trailing text falls back to 1280 x 800 as a whole:
	// "0x480" does not keep the 480.
	const struct
	{
		const char* value;
		BRect frame;
	} cases[] = {
	    {"1920x1080", BRect(0, 0, 1919, 1079)}, {"640X480", BRect(0, 0, 639, 479)},
	    {"0x480", BRect(0, 0, 1279, 799)},      {"99999x10", BRect(0, 0, 1279, 799)},
	    {"800", BRect(0, 0, 1279, 799)},        {"800x600junk", BRect(0, 0, 1279, 799)},
	};
	for (const auto& test : cases) {
		// The variable is set and the screen made only in the child process, which hands back the
		// comparison as its exit code, 0 for a match. The test's own environment stays as it was.
		EXPECT_EXIT(
		    {
			    setenv("LUMO_SCREEN_SIZE", test.value, 1);
			    BScreen screen;
			    exit(screen.Frame() == test.frame ? 0 : 1);
		    },
		    ::testing::ExitedWithCode(0), "")
		    << test.value;
	}
}
