#pragma once

#include <LumoWindow.h>
#include <String.h>

class BButton;
class BColorControl;
class BListView;
class BMessageRunner;
class BOutlineListView;
class BStatusBar;
class BStringView;
class BTextControl;
class BTextView;
class LumoOptionPup;

// The gallery's main window: a menu bar, a status line and every stock
// widget of the building calls, in titled boxes. Closing it quits the
// application.
class GalleryMainWindow : public LumoWindow
{
public:
	GalleryMainWindow();
	virtual ~GalleryMainWindow();

	virtual bool QuitRequested();
	virtual void MessageReceived(BMessage* message);
	virtual void FrameResized(float newWidth, float newHeight);

	// The button whose help text the screenshot shows in the status line.
	BButton* HelpDemoButton() const { return fApplyButton; }
	// What the "Name" text control holds; call with the window locked.
	BString NameFieldText() const;

private:
	void _BuildMenus();
	LumoBox* _BuildContent();
	void _ReportChoice(BMessage* message);
	void _FitNotes();
	void _RunProgress();
	void _StepProgress();

	BButton* fApplyButton;
	BTextControl* fNameControl;
	BTextControl* fMailControl;
	LumoOptionPup* fQuality;
	BColorControl* fColour;
	BStringView* fColourLabel;
	BTextView* fNotes;
	BListView* fFruits;
	BOutlineListView* fKits;
	// Filled a step at a time by the runner's messages.
	BStatusBar* fProgress;
	BMessageRunner* fProgressRunner;
	int32 fProgressSteps;
};
