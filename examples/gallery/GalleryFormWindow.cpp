/*
 * Builds a form out of nested boxes and keeps its values in one state message on disk. The root
 * box gathers the controls' values into that message and spreads them out again, so saving,
 * restoring and filling in the sample share one route, keyed by the control names given in
 * _BuildContent(). The content has to be the window's root before any state is touched, so the
 * constructor builds first and restores second. _Save() and _Restore() return a status and word a
 * report, and their callers decide where it is shown.
 */
#include "GalleryFormWindow.h"

#include "GalleryCommands.h"
#include "GalleryDialogs.h"
#include "GalleryStateFile.h"

#include <CheckBox.h>
#include <ColorControl.h>
#include <Errors.h>
#include <Menu.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <RadioButton.h>
#include <String.h>
#include <StringView.h>
#include <TextControl.h>
#include <TextView.h>

#include <LumoBox.h>
#include <LumoDatePups.h>
#include <LumoOptionPup.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

const char* const kThemes[] = {"Light", "Dark", "Blue"};

// The path as the status line shows it: below the home folder as "~/...",
// so that it fits.
BString shownPath(const char* path)
{
	BString shown(path);
	const char* home = getenv("HOME");
	size_t length = home != NULL ? strlen(home) : 0;
	// The '/' test keeps a sibling folder from matching: with HOME "/home/user", "/home/user/a"
	// becomes "~/a", while "/home/user2/a" stays whole. A HOME that is unset, empty or just "/"
	// leaves the path unchanged.
	if (length > 1 && strncmp(path, home, length) == 0 && path[length] == '/') {
		shown.SetTo("~");
		shown << (path + length);
	}
	return shown;
}

} // namespace

GalleryFormWindow::GalleryFormWindow(bool sampleWhenNew)
    : LumoWindow("Lumo Gallery: form", true, kGallerySettingsName, kFormWindowId), fColour(NULL),
      fColourName(NULL), fNotes(NULL)
{
	SetRoot(_BuildContent());
	_FitNotes();

	BString report;
	status_t status = GalleryStateFile::PathFor(kFormStateName, &fStatePath);
	if (status != B_OK) {
		// An empty path is the mark for "no place to save"; _Save() and _Restore() test for it and
		// return B_NO_INIT.
		fStatePath = "";
		report.SetToFormat("No settings directory, the form is not kept: %s.", strerror(status));
	} else {
		fShownPath = shownPath(fStatePath.String());
		status = _Restore(&report);
		if (status == B_ENTRY_NOT_FOUND)
			report.SetToFormat("Not saved yet; Save writes %s.", fShownPath.String());
		// status still holds the result of _Restore() here, not that of _Save(), so the texts
		// below can tell a first run from a file that could not be used.
		if (status != B_OK && sampleWhenNew) {
			_FillSample();
			BString saved;
			if (_Save(&saved) != B_OK)
				report = saved;
			else if (status == B_ENTRY_NOT_FOUND)
				report.SetToFormat("Sample values saved to %s.", fShownPath.String());
			else
				report.SetToFormat("Ignored a damaged file; sample values saved to %s.",
				                   fShownPath.String());
		}
	}
	SetStatus(report.String());
}

// Saves the form and then lets the window close even when that failed. With an empty path nothing
// is printed, since the constructor has already reported the missing directory in the status line.
bool GalleryFormWindow::QuitRequested()
{
	// Nobody would see an alert or a status line any more.
	BString report;
	status_t status = _Save(&report);
	if (status != B_OK && fStatePath.Length() > 0)
		fprintf(stderr, "gallery: cannot save %s: %s\n", fStatePath.String(), strerror(status));
	return true;
}

// Each Open call needs its CloseBox(), and controls go into the box that is open at the time. The
// second argument of the control calls is the name a value is kept under; _FillSample() uses the
// same names, so rename them in both places. A file saved under an old name would no longer match
// its control.
LumoBox* GalleryFormWindow::_BuildContent()
{
	LumoBox* root = new LumoBox();

	root->OpenHorizontalBox(NULL, 0, NULL);

	root->OpenVerticalBox("Profile", 1, "Text controls and pop-ups.");
	root->AddTextControl("Name", "formName", "Kept as its text.", 0);
	root->AddTextControl("E-mail", "formMail", "Kept as its text.", 0);
	LumoOptionPup* level =
	    root->AddOptionPup("Level", "formLevel", "Kept as the value of its option.", 0);
	// The numbers are what the state holds, not the positions or labels: the sample's 3 selects
	// "Expert". Renumbering an option changes the meaning of files already saved.
	level->AddOption("Beginner", 1);
	level->AddOption("Advanced", 2);
	level->AddOption("Expert", 3);
	level->SelectOptionFor(1);
	BPopUpMenu* theme =
	    root->AddPopUp("Theme", "formTheme", "Kept as the label of the marked item.");
	for (const char* label : kThemes)
		theme->AddItem(new BMenuItem(label, new BMessage(kCmdFormTheme)));
	theme->ItemAt(0)->SetMarked(true);
	root->CloseBox();

	root->OpenVerticalBox("Preferences", 0, "Check boxes and radio buttons, kept as on or off.");
	root->AddCheckBox("Send news", "formNews", "A check box.", 0);
	root->AddCheckBox("Remember me", "formRemember", "A check box.", 0);
	root->OpenVerticalBox("", 0, "Radio buttons: one of three.");
	root->AddRadioButton("Daily", "formDaily", "A radio button.", 0)->SetValue(B_CONTROL_ON);
	root->AddRadioButton("Weekly", "formWeekly", "A radio button.", 0);
	root->AddRadioButton("Monthly", "formMonthly", "A radio button.", 0);
	root->CloseBox();
	root->CloseBox();

	root->CloseBox();

	root->OpenHorizontalBox(NULL, 0, NULL);

	root->OpenVerticalBox("Colour", 0, "A colour control and a string view, both kept.");
	fColour =
	    root->AddColorControl("formColour", "Kept as its red, green and blue.", kCmdFormColour);
	fColourName = root->AddStringView("", "formColourName", "A string view: kept as its text.");
	// The colour is set before the label is written, because _ShowColourName() reads it back from
	// the control; both pointers must be set by then.
	fColour->SetValue(make_color(51, 102, 204));
	_ShowColourName();
	root->CloseBox();

	// The pages of a tab view are kept whichever tab is shown.
	root->OpenVerticalBox(NULL, 1, NULL);
	root->OpenVerticalBox("Date", 0, "A date picker on a tab page.");
	LumoDatePups* start = root->AddDatePups("Start", "formStart", "Kept as day, month, year.", 0);
	start->SetYearsRange(2000, 40);
	start->SetDateToToday();
	root->CloseBox();
	root->OpenVerticalBox("Reminder", 0, "A second page, kept while hidden.");
	root->AddCheckBox("Remind me a day before", "formRemind", "A check box on a tab page.", 0);
	root->CloseBox();
	// Called while the untitled box is still open and both titled boxes in it are closed, so that
	// those two become the pages.
	root->ConvertToTabview();
	root->CloseBox();

	root->CloseBox();

	root->OpenVerticalBox("Notes", 1, "A text view in a scroll view, kept as its text.");
	fNotes = root->AddTextView("formNotes", "Type here; the text is kept.", 0);
	fNotes->SetWordWrap(true);
	root->CloseBox();

	root->OpenHorizontalBox(NULL, 0, NULL);
	root->AddButton("Save", "save", "Writes the form's values to its file.", kCmdFormSave);
	root->AddButton("Restore", "restore", "Reads the values back from the file.", kCmdFormRestore);
	root->AddButton("Reset", "reset", "Sets every control to its default.", kCmdFormReset);
	root->CloseBox();

	return root;
}

void GalleryFormWindow::MessageReceived(BMessage* message)
{
	BString report;
	switch (message->what) {
	case kCmdFormSave: {
		status_t status = _Save(&report);
		SetStatus(report.String());
		// ShowMessage() copies both texts and returns at once, so this window goes on handling
		// messages while the alert is up.
		if (status != B_OK)
			GalleryDialogs::ShowMessage("The form could not be saved", strerror(status));
		break;
	}
	case kCmdFormRestore:
		// _Restore() leaves the report empty for a missing file, because the constructor words
		// that case differently.
		if (_Restore(&report) == B_ENTRY_NOT_FOUND)
			report.SetToFormat("Nothing to restore: %s does not exist yet.", fShownPath.String());
		SetStatus(report.String());
		break;
	case kCmdFormReset:
		RootBox()->ResetValues();
		// The label is derived from the colour control, so it is written again after the reset has
		// changed the colour.
		_ShowColourName();
		SetStatus("Defaults shown; Restore brings the saved values back.");
		break;
	case kCmdFormColour:
		_ShowColourName();
		break;
	case kCmdFitNotes:
		_FitNotes();
		break;
	default:
		LumoWindow::MessageReceived(message);
	}
}

void GalleryFormWindow::FrameResized(float newWidth, float newHeight)
{
	LumoWindow::FrameResized(newWidth, newHeight);
	// Posted rather than called, so that the fitting runs after this resize has been handled and
	// sees the size the notes view ends up with.
	PostMessage(kCmdFitNotes);
}

status_t GalleryFormWindow::_Save(BString* report)
{
	if (fStatePath.Length() == 0) {
		report->SetTo("No settings directory: the form is not kept.");
		return B_NO_INIT;
	}
	BMessage state;
	RootBox()->ArchiveState(&state);
	status_t status = GalleryStateFile::Save(state, fStatePath.String());
	if (status == B_OK)
		report->SetToFormat("Saved to %s.", fShownPath.String());
	else
		report->SetToFormat("Cannot save to %s: %s.", fShownPath.String(), strerror(status));
	return status;
}

// A file that cannot be read leaves the form as it is.
status_t GalleryFormWindow::_Restore(BString* report)
{
	if (fStatePath.Length() == 0) {
		report->SetTo("No settings directory: nothing to restore.");
		return B_NO_INIT;
	}
	BMessage state;
	// state is applied to the controls after a complete load only, so a failed one changes no
	// control.
	status_t status = GalleryStateFile::Load(fStatePath.String(), &state);
	if (status == B_OK) {
		RootBox()->UnarchiveState(&state, 0);
		report->SetToFormat("Restored from %s.", fShownPath.String());
	} else if (status != B_ENTRY_NOT_FOUND) {
		const char* reason = status == B_BAD_DATA ? "not a saved form" : strerror(status);
		report->SetToFormat("Ignored %s: %s.", fShownPath.String(), reason);
		fprintf(stderr, "gallery: ignored %s: %s\n", fStatePath.String(), reason);
	}
	return status;
}

// The sample is a state message like the ones Save writes, so it reaches
// the pages of the tab view too, shown or not.
void GalleryFormWindow::_FillSample()
{
	// Names that the sample leaves out, such as formWeekly and formRemember, have no entry in the
	// message.
	BMessage sample;
	sample.AddString("formName", "Ada Lovelace");
	sample.AddString("formMail", "ada@example.org");
	sample.AddInt32("formLevel", 3);
	sample.AddString("formTheme", "Dark");
	sample.AddBool("formNews", true);
	// Daily is on by default, so the sample turns it off as well as turning Monthly on.
	sample.AddBool("formDaily", false);
	sample.AddBool("formMonthly", true);
	// Red in the low byte, then green and blue.
	sample.AddInt32("formColour", 204 | 102 << 8 | 51 << 16);
	sample.AddString("formNotes", "Filled in by the gallery's first run and saved at once; "
	                              "every later run shows what the form held when it closed.");
	// Day, month, year.
	sample.AddInt32("formStart", 1 << 24 | 3 << 16 | 2026);
	sample.AddBool("formRemind", true);
	RootBox()->UnarchiveState(&sample, 0);
	// The sample carries no formColourName, so the label is made from the colour just set: red
	// 204, green 102 and blue 51 give "Colour: 204, 102, 51".
	_ShowColourName();
}

void GalleryFormWindow::_ShowColourName()
{
	rgb_color colour = fColour->ValueAsColor();
	BString text;
	text.SetToFormat("Colour: %d, %d, %d", colour.red, colour.green, colour.blue);
	fColourName->SetText(text.String());
}

// A text view wraps at its text rect, which does not follow the view's size
// by itself.
void GalleryFormWindow::_FitNotes()
{
	BRect textRect = fNotes->Bounds();
	// Leaves a margin of 3 on each side: bounds of (0, 0, 200, 100) give a text rect of (3, 3,
	// 197, 97). An equal rect is not set again.
	textRect.InsetBy(3, 3);
	if (textRect != fNotes->TextRect())
		fNotes->SetTextRect(textRect);
}
