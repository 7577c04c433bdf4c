#pragma once

#include <Point.h>
#include <SupportDefs.h>

#include <string>
#include <vector>

class BMenuField;
class BView;
class BWindow;

// One window to capture; when hoverView is set, the mouse rests over it
// first, so that its help text shows in the status line.
struct ScreenshotRequest
{
	BWindow* window;
	std::string fileName;
	BView* hoverView;
};

// An alert to open, capture and answer: command, posted to window, opens
// an alert titled alertTitle. Once captured it is answered as a person
// would: by clicking button pressButton when that is 0 or more, else by
// typing typedText (may be empty) and then the key answerKey.
struct AlertScreenshotRequest
{
	BWindow* window;
	uint32 command;
	std::string alertTitle;
	std::string fileName;
	int32 pressButton;
	std::string typedText;
	uint32 answerKey;
};

// A menu field's menu to open and capture; then the item labelled choose
// is chosen, or the menu is closed when choose is empty.
struct MenuScreenshotRequest
{
	BMenuField* field;
	std::string fileName;
	std::string choose;
};

// A step a person takes before a screenshot: click `view` at `where` (its
// centre when negative), then post `command` to the window (0: none), then
// type `typed`.
struct ScreenshotStep
{
	BWindow* window;
	BView* view;
	BPoint where;
	uint32 command;
	std::string typed;
};

// True when no screen shows the windows (the platform runs headless): the
// gallery then takes its screenshots, since nobody could see it otherwise.
bool NoScreenShowsWindows();

// Call before any alert can open in screenshot mode: alerts then wait for
// TakeAlertScreenshots() to answer them, as they would for a person.
void PrepareScreenshots();

// Waits until the windows have settled, writes one PNG per request into
// folder (created when missing) and prints the path of each file written.
// B_OK when every file was written. Call it from a thread that holds no
// looper lock, while the windows are shown.
status_t TakeScreenshots(const std::vector<ScreenshotRequest>& requests, const char* folder);

// Plays the steps in order, letting the windows settle after each. B_OK when
// every step could be played. The same calling rules as for
// TakeScreenshots().
status_t PlayScreenshotSteps(const std::vector<ScreenshotStep>& steps);

// Opens, captures and answers each alert in turn; waits a bounded time for
// each step. B_OK when every alert opened, was written and closed again.
// The same calling rules as for TakeScreenshots().
status_t TakeAlertScreenshots(const std::vector<AlertScreenshotRequest>& requests,
                              const char* folder);

// Opens, captures and closes (or chooses from) each menu in turn. B_OK when
// every menu opened, was written and had the item to choose. The same
// calling rules as for TakeScreenshots().
status_t TakeMenuScreenshots(const std::vector<MenuScreenshotRequest>& requests,
                             const char* folder);
