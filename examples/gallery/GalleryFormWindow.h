#pragma once

#include <LumoWindow.h>
#include <String.h>

class BColorControl;
class BStringView;
class BTextView;

// A form with a control of every kind that a box's state walks know. Save
// archives the form into one message and writes it to a file in the user's
// settings, Restore reads it back, Reset sets every control to its default.
// The window restores the file when it opens and saves it when it closes,
// so the next run shows the same values.
class GalleryFormWindow : public LumoWindow
{
public:
	// sampleWhenNew: with no usable file, fill in sample values and save
	// them, so that there is something to restore on the next run.
	explicit GalleryFormWindow(bool sampleWhenNew);

	virtual bool QuitRequested();
	virtual void MessageReceived(BMessage* message);
	virtual void FrameResized(float newWidth, float newHeight);

	// Where the form is kept; empty when the settings directory is missing.
	const BString& StatePath() const { return fStatePath; }

private:
	LumoBox* _BuildContent();
	// Status lines (and stderr for failures nobody else would see) tell
	// what happened.
	status_t _Save(BString* report);
	status_t _Restore(BString* report);
	void _FillSample();
	void _ShowColourName();
	void _FitNotes();

	BString fStatePath;
	BString fShownPath;
	BColorControl* fColour;
	BStringView* fColourName;
	BTextView* fNotes;
};
