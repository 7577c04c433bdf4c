/*
 * Builds three titled boxes, turns them into tabs, and echoes two date pickers in the status line.
 * Both pickers send the same command, so the handler does not ask which one changed: it reads both
 * afresh and writes one line from them.
 */
#include "GalleryTabsWindow.h"

#include "GalleryCommands.h"

#include <CheckBox.h>
#include <String.h>
#include <TextView.h>

#include <LumoBox.h>
#include <LumoDatePups.h>
#include <LumoTabView.h>

GalleryTabsWindow::GalleryTabsWindow()
    : LumoWindow("Lumo Gallery: tabs", true, kGallerySettingsName, kTabsWindowId), fBirthday(NULL),
      fMeeting(NULL)
{
	SetRoot(_BuildContent());
	SetStatus("Pick a day, month or year: the status line shows both dates.");
}

LumoBox* GalleryTabsWindow::_BuildContent()
{
	LumoBox* root = new LumoBox();

	// Each page is a box of its own; ConvertToTabview() then makes every
	// child of the open box a tab labelled with the page's title.
	root->OpenVerticalBox(NULL, 1, NULL);

	root->OpenVerticalBox("Dates", 0, "Day, month and year pop-ups.");
	root->AddStringView("A date picker is three pop-ups: day, month and year.", "datesHint", NULL);
	fBirthday = root->AddDatePups("Birthday", "birthday", "Day before month.", kCmdDate);
	fBirthday->SetYearsRange(1950, 76);
	// Day, month, year: 14 July 1989, the same order in which GetDate() hands the parts back.
	fBirthday->SetDate(14, 7, 1989);
	fMeeting = root->AddDatePups("Meeting", "meeting", "Month before day; set to today.", kCmdDate);
	fMeeting->SetEnglishDisplay(true);
	fMeeting->SetYearsRange(2020, 20);
	fMeeting->SetDateToToday();
	root->CloseBox();

	root->OpenVerticalBox("Options", 0, "Controls on a second page.");
	root->AddCheckBox("Remind me", "remind", "A check box on a tab page.", 0)
	    ->SetValue(B_CONTROL_ON);
	root->AddCheckBox("Repeat every year", "repeat", "Another check box.", 0);
	root->AddButton("Apply", "apply", "A button on a tab page.", 0);
	root->CloseBox();

	root->OpenVerticalBox("Notes", 1, "A page that stretches.");
	root->AddTextView("notes", "A text view on a tab page.", 0)
	    ->SetText("Each page keeps its controls\nwhile another tab is shown.");
	root->CloseBox();

	// Works on the box that is open at this moment, so it has to come after the three pages are
	// closed and before the outer box is.
	root->ConvertToTabview();
	root->CloseBox();
	return root;
}

void GalleryTabsWindow::MessageReceived(BMessage* message)
{
	if (message->what != kCmdDate) {
		LumoWindow::MessageReceived(message);
		return;
	}
	// Any item of either picker sends kCmdDate; the status line shows both.
	BString text;
	const LumoDatePups* pickers[] = {fBirthday, fMeeting};
	for (const LumoDatePups* picker : pickers) {
		// Starting at -1 makes a part that the picker leaves unset visible as -1 instead of
		// printing an uninitialised value.
		signed char day = -1;
		signed char month = -1;
		short year = -1;
		picker->GetDate(&day, &month, &year);
		BString part;
		// The line is day first for both pickers, whatever order their pop-ups have on screen. The
		// birthday starts as "birthday 14/7/1989".
		part.SetToFormat("%s %d/%d/%d", picker->Name(), day, month, year);
		// The separator goes in front of every part but the first, so the line has no trailing
		// comma.
		if (text.Length() > 0)
			text << ", ";
		text << part;
	}
	SetStatus(text.String());
}
