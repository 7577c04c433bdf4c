#pragma once

#include <LumoWindow.h>
#include <Messenger.h>
#include <String.h>

class BButton;
class BLooper;
class LumoListModel;
class LumoListModelManager;

// The list model and its manager box. On the left a manager bound to a list
// model of colours that lives in a looper of its own and is kept in the
// gallery's settings folder: the model writes its file ('pkm2') when the
// window closes. On the right a form with a manager in local mode: its
// contacts are part of the form's widget state, which is saved to a file
// when the window closes and restored when it opens.
class GalleryModelsWindow : public LumoWindow
{
public:
	// sampleWhenNew: with no saved colours or contacts, start with samples.
	explicit GalleryModelsWindow(bool sampleWhenNew);
	virtual ~GalleryModelsWindow();

	// For the screenshots: show the first entry of each list, and press the
	// colour manager's "Add" button (which opens its Requester).
	void ShowFirstEntries();
	void PressAdd();
	// The colour list model, for other views bound to it.
	BMessenger ColoursModel() const;

private:
	LumoBox* _BuildContent();
	void _RestoreForm(bool sampleWhenNew);
	void _SaveForm();

	BLooper* fModelLooper;
	LumoListModel* fColours;
	LumoListModelManager* fColourManager;
	LumoListModelManager* fContactManager;
	LumoBox* fForm;
	BString fFormPath;
};
