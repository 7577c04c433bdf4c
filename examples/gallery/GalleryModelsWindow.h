#pragma once

#include <LumoWindow.h>
#include <Messenger.h>
#include <String.h>

class BButton;
class GalleryColours;
class LumoListModelManager;

// The list model and its manager box. On the left a manager bound to the
// application's list model of colours (GalleryColours), which writes its
// file when the window closes. On the right a form with a manager in local mode: its
// contacts are part of the form's widget state, which is saved to a file
// when the window closes and restored when it opens.
class GalleryModelsWindow : public LumoWindow
{
public:
	// sampleWhenNew: with no saved contacts, start with samples. The colours
	// stay the caller's and must outlive the window.
	GalleryModelsWindow(GalleryColours* colours, bool sampleWhenNew);
	virtual ~GalleryModelsWindow();

	// For the screenshots: show the first entry of each list, and press the
	// colour manager's "Add" button (which opens its Requester).
	void ShowFirstEntries();
	void PressAdd();

private:
	LumoBox* _BuildContent();
	void _RestoreForm(bool sampleWhenNew);
	void _SaveForm();

	GalleryColours* fColours;
	LumoListModelManager* fColourManager;
	LumoListModelManager* fContactManager;
	LumoBox* fForm;
	BString fFormPath;
};
