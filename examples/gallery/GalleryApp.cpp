#include "GalleryApp.h"

#include "GalleryCommands.h"
#include "GalleryDialogs.h"
#include "GalleryFormWindow.h"
#include "GalleryMainWindow.h"
#include "GalleryPopUpsWindow.h"
#include "GalleryProportionsWindow.h"
#include "GalleryTabsWindow.h"
#include "Screenshots.h"

#include <Button.h>
#include <Errors.h>
#include <FindDirectory.h>
#include <Looper.h>

#include <LumoListModel.h>
#include <LumoListModelPup.h>
#include <LumoPersistentPup.h>
#include <LumoPupMsgList.h>

#include <stdio.h>
#include <string.h>

namespace {

const char* const kSignature = "application/x-vnd.lumo-gallery";
// What the screenshot run types into the string requester.
const char* const kAnsweredName = "Grace Hopper";
// The list model's file in the user's settings.
const char* const kEntriesFile = "lumo-gallery-entries";

} // namespace

GalleryApp::GalleryApp(const char* screenshotFolder)
    : BApplication(kSignature), fScreenshotFolder(screenshotFolder),
      fTakeScreenshots(screenshotFolder != NULL), fMainWindow(NULL), fProportionsWindow(NULL),
      fTabsWindow(NULL), fFormWindow(NULL), fPopUpsWindow(NULL), fModelLooper(NULL),
      fEntriesModel(NULL), fScreenshotThread(-1), fScreenshotStatus(B_OK)
{
}

GalleryApp::~GalleryApp()
{
	ScreenshotStatus();
	// The windows are gone, so every alert has returned.
	GalleryDialogs::WaitForAll();
	_StopModels();
}

void GalleryApp::ReadyToRun()
{
	if (fTakeScreenshots)
		PrepareScreenshots();
	fMainWindow = new GalleryMainWindow();
	fMainWindow->Show();
	fProportionsWindow = new GalleryProportionsWindow();
	fProportionsWindow->Show();
	fTabsWindow = new GalleryTabsWindow();
	fTabsWindow->Show();
	// In screenshot mode a first run fills the form in and saves it, so that
	// the next run shows it restored.
	fFormWindow = new GalleryFormWindow(fTakeScreenshots);
	fFormWindow->Show();
	_StartModels(fTakeScreenshots);
	fPopUpsWindow =
	    new GalleryPopUpsWindow(BMessenger(fEntriesModel, fModelLooper), fTakeScreenshots);
	fPopUpsWindow->Show();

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
	case kCmdShowForm:
		_ShowWindow(kFormWindowId);
		break;
	case kCmdShowPopUps:
		_ShowWindow(kPopUpsWindowId);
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
	else if (uniqueId == kFormWindowId)
		window = new GalleryFormWindow(false);
	else if (uniqueId == kPopUpsWindowId)
		window = new GalleryPopUpsWindow(BMessenger(fEntriesModel, fModelLooper), false);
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
	status_t status = app->_TakeScreenshots();
	app->PostMessage(B_QUIT_REQUESTED);
	return status;
}

status_t GalleryApp::_TakeScreenshots()
{
	const char* folder = fScreenshotFolder.String();
	std::vector<ScreenshotRequest> windows = {
	    {fMainWindow, "lumo-gallery-main.png", fMainWindow->HelpDemoButton()},
	    {fProportionsWindow, "lumo-gallery-proportions.png", NULL},
	    {fTabsWindow, "lumo-gallery-tabs.png", NULL},
	    {fFormWindow, "lumo-gallery-form.png", NULL},
	    {fPopUpsWindow, "lumo-gallery-popups.png", NULL},
	};
	status_t status = TakeScreenshots(windows, folder);

	// The pop-ups' menus open, then a choice in each: the window shows them.
	std::vector<MenuScreenshotRequest> menus = {
	    {fPopUpsWindow->EntryPup(), "lumo-gallery-popups-model-menu.png", "Ada"},
	    {fPopUpsWindow->ThemePup(), "lumo-gallery-popups-theme-menu.png", "Dark"},
	    {fPopUpsWindow->StatesPup(), "lumo-gallery-popups-states-menu.png", "Release checklist"},
	};
	status_t menuStatus = TakeMenuScreenshots(menus, folder);
	if (status == B_OK)
		status = menuStatus;
	menuStatus = TakeScreenshots({{fPopUpsWindow, "lumo-gallery-popups-chosen.png", NULL}}, folder);
	if (status == B_OK)
		status = menuStatus;

	// Each alert is opened through the main window's File menu command.
	std::vector<AlertScreenshotRequest> alerts = {
	    {fMainWindow, kCmdAbout, "lumo_generic_ok_req", "lumo-gallery-alert-ok.png", 0, "", 0},
	    {fMainWindow, kCmdWarning, strerror(B_PERMISSION_DENIED), "lumo-gallery-alert-warning.png",
	     -1, "", B_ENTER},
	    {fMainWindow, kCmdConfirm, "confirm", "lumo-gallery-alert-confirm.png", -1, "", B_ESCAPE},
	    {fMainWindow, kCmdAskName, "string req", "lumo-gallery-alert-askstring.png", -1,
	     kAnsweredName, B_ENTER},
	};
	status_t alertStatus = TakeAlertScreenshots(alerts, folder);
	if (status == B_OK)
		status = alertStatus;

	// The requester's answer arrives as a message: the main window must show it.
	BString answered;
	if (fMainWindow->Lock()) {
		answered = fMainWindow->NameFieldText();
		fMainWindow->Unlock();
	}
	if (answered != kAnsweredName) {
		fprintf(stderr, "gallery: the name typed into the requester did not arrive (got \"%s\")\n",
		        answered.String());
		if (status == B_OK)
			status = B_ERROR;
	}
	return status;
}

void GalleryApp::_StartModels(bool sampleWhenNew)
{
	fModelLooper = new BLooper("gallery models");
	fEntriesModel = new LumoListModel("gallery entries", B_USER_SETTINGS_DIRECTORY, kEntriesFile);
	fModelLooper->AddHandler(fEntriesModel);
	// Read before the looper runs: afterwards only its thread may.
	bool empty = fEntriesModel->EntryNameAt(0) == NULL;
	fModelLooper->Run();
	if (!sampleWhenNew || !empty)
		return;
	const char* const names[][2] = {{"Ada", "ada@example.org"}, {"Grace", "grace@example.org"}};
	for (const auto& [name, mail] : names) {
		BMessage value;
		value.AddString("entryName", name);
		value.AddString("entryMail", mail);
		value.AddBool("entryFavourite", name[0] == 'A');
		BMessage add('plm1');
		add.AddString("logtext", name);
		add.AddMessage("entry_VALUE", &value);
		BMessenger(fEntriesModel, fModelLooper).SendMessage(&add);
	}
}

void GalleryApp::_StopModels()
{
	if (fModelLooper == NULL || !fModelLooper->Lock())
		return;
	// Queued before the looper's quit, so the model saves first.
	fModelLooper->PostMessage('pkm2', fEntriesModel);
	fModelLooper->Quit();
	fModelLooper = NULL;
	// A looper leaves its handlers to their owner.
	delete fEntriesModel;
	fEntriesModel = NULL;
}
