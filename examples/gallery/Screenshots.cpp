/*
 * Drives the gallery's windows, alerts and menus through the platform's testing API and saves what
 * they show as PNG files. Each Take function creates the folder first, then works through its
 * requests; a failed request does not stop the later ones, and the status returned is that of the
 * last failure. Pictures go through writeImage(), which prints the path of each file written to
 * stdout, while problems go to stderr. PlayScreenshotSteps() writes no picture: it brings windows
 * into the state to be captured, so it has to run before the capture.
 */
#include "Screenshots.h"

// The one place where the gallery uses the platform's testing API: without
// a display there is nobody to look at the windows, so their pixels go to
// files instead.
#include <PlatformTesting.h>

#include <Alert.h>
#include <Directory.h>
#include <Errors.h>
#include <MenuField.h>
#include <Path.h>
#include <View.h>
#include <Window.h>

#include <stdio.h>
#include <string.h>

namespace testing = platform::testing;

namespace {

// All three are in microseconds: up to 5 s for the windows to settle, up to 5 s for an alert to
// open, draw or close, and 10 ms between two polls.
const bigtime_t kSettleTimeout = 5000000;
const bigtime_t kAlertTimeout = 5000000;
const bigtime_t kPollInterval = 10000;

status_t writeImage(const testing::Image& image, const char* folder, const std::string& fileName)
{
	BPath path(folder, fileName.c_str());
	status_t status = path.InitCheck();
	// A capture reports failure only through an invalid image, so it is turned into a status here.
	if (status == B_OK && !image.IsValid())
		status = B_ERROR;
	if (status == B_OK)
		status = testing::WritePng(image, path.Path());
	if (status != B_OK) {
		fprintf(stderr, "gallery: cannot write %s/%s: %s\n", folder, fileName.c_str(),
		        strerror(status));
		return status;
	}
	printf("%s\n", path.Path());
	return B_OK;
}

// An alert counts as open a moment before it is shown and drawn: wait until
// the display holds more than its background.
testing::Image captureDrawnAlert(BAlert* alert)
{
	// The deadline is tested only after a capture, so at least one picture is taken, and the last
	// round may run past it.
	const bigtime_t deadline = system_time() + kAlertTimeout;
	testing::Image image;
	do {
		testing::WaitForIdle(kSettleTimeout);
		image = testing::CaptureNow(alert);
		// The top left pixel stands for the background colour.
		if (image.IsValid() && image.Extent(image.Pixel(0, 0)).IsValid())
			return image;
		snooze(kPollInterval);
	} while (system_time() < deadline);
	// After a timeout the last capture is handed on: writeImage() refuses it when it is invalid,
	// but writes one that is merely blank.
	return image;
}

bool waitUntilClosed(BAlert* alert)
{
	const bigtime_t deadline = system_time() + kAlertTimeout;
	// An empty title is taken as the sign that the alert is gone.
	while (!testing::AlertTitle(alert).empty()) {
		if (system_time() >= deadline)
			return false;
		snooze(kPollInterval);
	}
	return true;
}

status_t answerAlert(BAlert* alert, const AlertScreenshotRequest& request)
{
	// Button 0 is a valid choice, so only a negative number, such as -1, leads on to the keyboard
	// answer.
	if (request.pressButton >= 0)
		return testing::PressAlertButton(alert, request.pressButton);
	if (!request.typedText.empty()) {
		testing::TypeString(alert, request.typedText.c_str());
		// The typed text must have arrived before the key below ends the alert.
		testing::WaitForIdle(kSettleTimeout);
	}
	return testing::PressAlertKey(alert, request.answerKey);
}

} // namespace

bool NoScreenShowsWindows()
{
	return platform::testing::IsHeadless();
}

void PrepareScreenshots()
{
	testing::SetAlertsAnsweredByTests(true);
}

status_t TakeScreenshots(const std::vector<ScreenshotRequest>& requests, const char* folder)
{
	// Succeeds as well when the folder exists already; missing parent folders are created too.
	status_t status = create_directory(folder, 0755);
	if (status != B_OK) {
		fprintf(stderr, "gallery: cannot create %s: %s\n", folder, strerror(status));
		return status;
	}

	if (!testing::WaitForIdle(kSettleTimeout))
		fprintf(stderr, "gallery: the windows did not settle; capturing anyway\n");

	status_t result = B_OK;
	for (const ScreenshotRequest& request : requests) {
		if (request.hoverView != NULL) {
			testing::MoveMouse(request.window, testing::CenterOf(request.hoverView));
			// The help text has to be drawn before the capture below.
			testing::WaitForIdle(kSettleTimeout);
		}

		status = writeImage(testing::Capture(request.window), folder, request.fileName);
		if (status != B_OK)
			result = status;
	}
	fflush(stdout);
	return result;
}

status_t PlayScreenshotSteps(const std::vector<ScreenshotStep>& steps)
{
	// An empty list counts as a failure, not as steps played.
	if (steps.empty())
		return B_BAD_VALUE;
	for (const ScreenshotStep& step : steps) {
		BPoint where;
		// Bounds() and the conversions need the window's lock. When it cannot be had, the
		// remaining steps are not played.
		if (!step.window->Lock())
			return B_BAD_VALUE;
		BPoint local = step.where;
		// One negative coordinate is enough to select the centre: (-1, 40) in bounds from (0, 0)
		// to (99, 19) becomes (49.5, 9.5).
		if (local.x < 0 || local.y < 0) {
			BRect bounds = step.view->Bounds();
			local = BPoint((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
		}
		where = step.window->ConvertFromScreen(step.view->ConvertToScreen(local));
		// Released before the click, since the window's own thread needs the lock to handle it.
		step.window->Unlock();

		testing::Click(step.window, where);
		testing::WaitForIdle(kSettleTimeout);
		if (step.command != 0) {
			step.window->PostMessage(step.command);
			testing::WaitForIdle(kSettleTimeout);
		}
		if (!step.typed.empty()) {
			testing::TypeString(step.window, step.typed.c_str());
			testing::WaitForIdle(kSettleTimeout);
		}
	}
	return B_OK;
}

status_t TakeAlertScreenshots(const std::vector<AlertScreenshotRequest>& requests,
                              const char* folder)
{
	status_t result = create_directory(folder, 0755);
	if (result != B_OK) {
		fprintf(stderr, "gallery: cannot create %s: %s\n", folder, strerror(result));
		return result;
	}
	for (const AlertScreenshotRequest& request : requests) {
		status_t status = request.window->PostMessage(request.command);
		BAlert* alert = NULL;
		if (status == B_OK) {
			alert = testing::FindAlert(request.alertTitle.c_str(), kAlertTimeout);
			if (alert == NULL) {
				fprintf(stderr, "gallery: the alert \"%s\" did not open\n",
				        request.alertTitle.c_str());
				status = B_TIMED_OUT;
			}
		}
		if (alert != NULL) {
			status = writeImage(captureDrawnAlert(alert), folder, request.fileName);
			// Answered also when the picture failed: an open alert would keep
			// its thread waiting.
			status_t answered = answerAlert(alert, request);
			// Waiting for the close keeps this alert from still being open when the next request
			// looks for its own.
			if (answered == B_OK && !waitUntilClosed(alert)) {
				fprintf(stderr, "gallery: the alert \"%s\" stayed open after its answer\n",
				        request.alertTitle.c_str());
				answered = B_TIMED_OUT;
			}
			// A failed picture outranks a failed answer; the latter is reported only when the
			// picture was written.
			if (status == B_OK)
				status = answered;
		}
		if (status != B_OK)
			result = status;
		testing::WaitForIdle(kSettleTimeout);
	}
	fflush(stdout);
	return result;
}

status_t TakeMenuScreenshots(const std::vector<MenuScreenshotRequest>& requests, const char* folder)
{
	status_t result = create_directory(folder, 0755);
	if (result != B_OK) {
		fprintf(stderr, "gallery: cannot create %s: %s\n", folder, strerror(result));
		return result;
	}
	for (const MenuScreenshotRequest& request : requests) {
		testing::WaitForIdle(kSettleTimeout);
		BWindow* menu = testing::OpenMenuField(request.field);
		if (menu == NULL) {
			fprintf(stderr, "gallery: the menu for %s did not open\n", request.fileName.c_str());
			result = B_ERROR;
			continue;
		}
		status_t status = writeImage(testing::Capture(menu), folder, request.fileName);
		if (request.choose.empty()) {
			testing::CloseMenus();
		} else if (!testing::ChooseMenuItem(menu, request.choose.c_str())) {
			fprintf(stderr, "gallery: the menu for %s has no item \"%s\"\n",
			        request.fileName.c_str(), request.choose.c_str());
			// A label that was not found leaves the menu open, so it is closed before the next
			// request opens another.
			testing::CloseMenus();
			if (status == B_OK)
				status = B_NAME_NOT_FOUND;
		}
		if (status != B_OK)
			result = status;
	}
	// The loop settles only at the start of each round, so the last choice still needs its wait.
	testing::WaitForIdle(kSettleTimeout);
	fflush(stdout);
	return result;
}
