#include "GalleryApp.h"

#include "GalleryColours.h"
#include "GalleryCommands.h"
#include "GalleryDialogs.h"
#include "GalleryFormWindow.h"
#include "GalleryMainWindow.h"
#include "GalleryModelsWindow.h"
#include "GalleryPopUpsWindow.h"
#include "GalleryProportionsWindow.h"
#include "GalleryTabsWindow.h"
#include "GalleryTreeWindow.h"
#include "Screenshots.h"

#include <Button.h>
#include <Errors.h>

#include <LumoListModelPup.h>
#include <LumoPersistentPup.h>
#include <LumoPupMsgList.h>
#include <LumoTreeEditorWindow.h>
#include <LumoTreeView.h>

#include <stdio.h>
#include <string.h>

namespace {

const char* const kSignature = "application/x-vnd.lumo-gallery";
// What the screenshot run types into the string requester.
const char* const kAnsweredName = "Grace Hopper";

// Where a window without a stored frame opens.
const BPoint kFirstFrameCorner(20, 40);

// A first run has no stored frames, so every window would open at the same
// corner, one on top of the other: they step down and to the right instead.
// Later runs find the frames where the user left them.
void placeOnFirstRun(BWindow* window, int32 slot)
{
	if (window == NULL || !window->Lock())
		return;
	if (window->Frame().LeftTop() == kFirstFrameCorner)
		window->MoveTo(kFirstFrameCorner.x + slot * 40, kFirstFrameCorner.y + slot * 30);
	window->Unlock();
}

} // namespace

GalleryApp::GalleryApp(const char* screenshotFolder)
    : BApplication(kSignature), fScreenshotFolder(screenshotFolder),
      fTakeScreenshots(screenshotFolder != NULL), fMainWindow(NULL), fProportionsWindow(NULL),
      fTabsWindow(NULL), fFormWindow(NULL), fColours(NULL), fModelsWindow(NULL),
      fPopUpsWindow(NULL), fTree(NULL), fTreeWindow(NULL), fScreenshotThread(-1),
      fScreenshotStatus(B_OK)
{
}

GalleryApp::~GalleryApp()
{
	ScreenshotStatus();
	// The windows are gone, so every alert has returned.
	GalleryDialogs::WaitForAll();
	// Nobody watches the tree or the colours any more: save them.
	delete fTree;
	delete fColours;
}

void GalleryApp::ReadyToRun()
{
	if (fTakeScreenshots)
		PrepareScreenshots();
	fMainWindow = new GalleryMainWindow();
	fProportionsWindow = new GalleryProportionsWindow();
	fTabsWindow = new GalleryTabsWindow();
	// In screenshot mode a first run fills the form in and saves it, so that
	// the next run shows it restored.
	fFormWindow = new GalleryFormWindow(fTakeScreenshots);
	fColours = new GalleryColours(fTakeScreenshots);
	fModelsWindow = new GalleryModelsWindow(fColours, fTakeScreenshots);
	// Bound to the same list model as the models window's manager.
	fPopUpsWindow = new GalleryPopUpsWindow(fColours->Messenger(), fTakeScreenshots);
	fTree = new GalleryTree();
	fTreeWindow = new GalleryTreeWindow(fTree->Server());
	// The main window in front, the others behind it, each a step further:
	// shown from the back to the front.
	fTree->ShowEditor();
	BWindow* windows[] = {LumoWindow::ShowUnique(kTreeEditorWindowId, false),
	                      fTreeWindow,
	                      fPopUpsWindow,
	                      fModelsWindow,
	                      fFormWindow,
	                      fTabsWindow,
	                      fProportionsWindow,
	                      fMainWindow};
	const int32 count = int32(sizeof(windows) / sizeof(windows[0]));
	for (int32 i = 0; i < count; i++) {
		placeOnFirstRun(windows[i], count - 1 - i);
		if (i > 0)
			windows[i]->Show();
	}
	fMainWindow->Activate();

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
	case kCmdShowModels:
		_ShowWindow(kModelsWindowId);
		break;
	case kCmdShowPopUps:
		_ShowWindow(kPopUpsWindowId);
		break;
	case kCmdShowTreeEditor:
		fTree->ShowEditor();
		break;
	case kCmdShowTreeWatcher:
		_ShowWindow(kTreeWatcherWindowId);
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
	else if (uniqueId == kModelsWindowId)
		window = new GalleryModelsWindow(fColours, false);
	else if (uniqueId == kPopUpsWindowId)
		window = new GalleryPopUpsWindow(fColours->Messenger(), false);
	else if (uniqueId == kTreeWatcherWindowId)
		window = new GalleryTreeWindow(fTree->Server());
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

// The models window with an entry shown in each manager, then the
// Requester that "Add" opens.
status_t GalleryApp::_TakeModelsScreenshots()
{
	const char* folder = fScreenshotFolder.String();
	fModelsWindow->ShowFirstEntries();
	status_t status = TakeScreenshots({{fModelsWindow, "lumo-gallery-models.png", NULL}}, folder);

	fModelsWindow->PressAdd();
	BWindow* requester = NULL;
	for (int32 attempt = 0; requester == NULL && attempt < 500; attempt++) {
		snooze(10000);
		if (!Lock())
			break;
		for (int32 i = 0; BWindow* window = WindowAt(i); i++) {
			if (strcmp(window->Title(), "requester") == 0)
				requester = window;
		}
		Unlock();
	}
	if (requester == NULL) {
		fprintf(stderr, "gallery: \"Add\" opened no requester\n");
		return B_ERROR;
	}
	status_t requesterStatus =
	    TakeScreenshots({{requester, "lumo-gallery-requester.png", NULL}}, folder);
	if (requester->Lock())
		requester->Quit();
	return status == B_OK ? requesterStatus : status;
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
	status_t modelsStatus = _TakeModelsScreenshots();
	if (status == B_OK)
		status = modelsStatus;

	// The pop-ups' menus open, then a choice in each: the window shows them.
	std::vector<MenuScreenshotRequest> menus = {
	    {fPopUpsWindow->EntryPup(), "lumo-gallery-popups-model-menu.png", "Coral"},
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

	// The tree windows after an edit made in the editor: the watcher shows
	// it too, once the server's notice has reached it.
	LumoTreeEditorWindow* editor =
	    dynamic_cast<LumoTreeEditorWindow*>(LumoWindow::ShowUnique(kTreeEditorWindowId, false));
	status_t treeStatus =
	    editor != NULL ? PlayScreenshotSteps(GalleryTreeWindow::ScreenshotEdit(editor)) : B_ERROR;
	if (treeStatus == B_OK) {
		std::vector<ScreenshotRequest> trees = {
		    {editor, "lumo-gallery-tree-editor.png", NULL},
		    {fTreeWindow, "lumo-gallery-tree-watcher.png", NULL},
		};
		treeStatus = TakeScreenshots(trees, folder);
	}
	if (treeStatus == B_OK && fTreeWindow->Lock()) {
		if (!fTreeWindow->ShowsName(GalleryTreeWindow::kEditedName)) {
			fprintf(stderr, "gallery: the edit made in the tree editor did not reach the "
			                "watching window\n");
			treeStatus = B_ERROR;
		}
		fTreeWindow->Unlock();
	}
	if (status == B_OK)
		status = treeStatus;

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
