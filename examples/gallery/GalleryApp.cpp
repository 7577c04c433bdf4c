#include "GalleryApp.h"

#include "GalleryCommands.h"
#include "GalleryMainWindow.h"
#include "GalleryProportionsWindow.h"
#include "GalleryTabsWindow.h"
#include "Screenshots.h"

#include <Button.h>
#include <Errors.h>

#include <stdio.h>

namespace {

const char* const kSignature = "application/x-vnd.lumo-gallery";

} // namespace

GalleryApp::GalleryApp(const char* screenshotFolder)
    : BApplication(kSignature), fScreenshotFolder(screenshotFolder),
      fTakeScreenshots(screenshotFolder != NULL), fMainWindow(NULL), fProportionsWindow(NULL),
      fScreenshotThread(-1), fScreenshotStatus(B_OK)
{
}

GalleryApp::~GalleryApp()
{
	ScreenshotStatus();
}

void GalleryApp::ReadyToRun()
{
	fMainWindow = new GalleryMainWindow();
	fMainWindow->Show();
	fProportionsWindow = new GalleryProportionsWindow();
	fProportionsWindow->Show();
	fTabsWindow = new GalleryTabsWindow();
	fTabsWindow->Show();

	if (!fTakeScreenshots)
		return;
	fScreenshotThread =
	    spawn_thread(_ScreenshotThread, "gallery screenshots", B_NORMAL_PRIORITY, this);
	if (fScreenshotThread < 0 || resume_thread(fScreenshotThread) != B_OK) {
		fprintf(stderr, "gallery: cannot start the screenshot thread\n");
		fScreenshotStatus = fScreenshotThread < 0 ? fScreenshotThread : B_ERROR;
		fScreenshotThread = -1;
		PostMessage(B_QUIT_REQUESTED);
	}
}

void GalleryApp::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kCmdShowProportions:
		_ShowWindow(kProportionsWindowId);
		break;
	case kCmdShowTabs:
		_ShowWindow(kTabsWindowId);
		break;
	default:
		BApplication::MessageReceived(message);
	}
}

void GalleryApp::_ShowWindow(int32 uniqueId)
{
	if (LumoWindow::ShowUnique(uniqueId, true) != NULL)
		return;
	LumoWindow* window = NULL;
	if (uniqueId == kProportionsWindowId)
		window = new GalleryProportionsWindow();
	else if (uniqueId == kTabsWindowId)
		window = new GalleryTabsWindow();
	if (window != NULL)
		window->Show();
}

status_t GalleryApp::ScreenshotStatus()
{
	if (fScreenshotThread >= 0) {
		status_t result = B_OK;
		wait_for_thread(fScreenshotThread, &result);
		fScreenshotThread = -1;
		fScreenshotStatus = result;
	}
	return fScreenshotStatus;
}

// Runs while the application's own thread keeps dispatching, so that the
// windows it waits for can settle.
status_t GalleryApp::_ScreenshotThread(void* data)
{
	GalleryApp* app = static_cast<GalleryApp*>(data);
	std::vector<ScreenshotRequest> requests = {
	    {app->fMainWindow, "lumo-gallery-main.png", app->fMainWindow->HelpDemoButton()},
	    {app->fProportionsWindow, "lumo-gallery-proportions.png", NULL},
	    {app->fTabsWindow, "lumo-gallery-tabs.png", NULL},
	};
	status_t status = TakeScreenshots(requests, app->fScreenshotFolder.String());
	app->PostMessage(B_QUIT_REQUESTED);
	return status;
}
