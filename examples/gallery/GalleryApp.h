#pragma once

#include <Application.h>
#include <Messenger.h>
#include <OS.h>
#include <String.h>

class GalleryColours;
class GalleryFormWindow;
class GalleryMainWindow;
class GalleryModelsWindow;
class GalleryPopUpsWindow;
class GalleryProportionsWindow;
class GalleryTabsWindow;
class GalleryTree;
class GalleryTreeWindow;

// Builds the gallery's windows when it is ready to run. In screenshot mode
// a helper thread captures every window into the folder given, opens,
// captures and answers each kind of alert, then asks the application to
// quit.
class GalleryApp : public BApplication
{
public:
	// folder NULL: the application just runs.
	explicit GalleryApp(const char* screenshotFolder);
	virtual ~GalleryApp();

	virtual void ReadyToRun();
	virtual void MessageReceived(BMessage* message);

	// After Run(): waits for the screenshot thread; B_OK when every file was
	// written or none was asked for.
	status_t ScreenshotStatus();

private:
	static status_t _ScreenshotThread(void* data);
	status_t _TakeScreenshots();
	status_t _TakeModelsScreenshots();
	// Brings the window with this id to the front, opening it when closed.
	void _ShowWindow(int32 uniqueId);

	BString fScreenshotFolder;
	bool fTakeScreenshots;
	// The windows opened at start, for the screenshots (taken before anybody
	// can close them).
	GalleryMainWindow* fMainWindow;
	GalleryProportionsWindow* fProportionsWindow;
	GalleryTabsWindow* fTabsWindow;
	GalleryFormWindow* fFormWindow;
	// The list model the models and pop-ups windows are bound to.
	GalleryColours* fColours;
	GalleryModelsWindow* fModelsWindow;
	GalleryPopUpsWindow* fPopUpsWindow;
	// The served tree and the window that watches it; the editor window is
	// found by its unique id.
	GalleryTree* fTree;
	GalleryTreeWindow* fTreeWindow;
	thread_id fScreenshotThread;
	status_t fScreenshotStatus;
};
