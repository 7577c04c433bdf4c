/*
 * Builds the gallery's main window, with its menus and a content of nested boxes, and answers the
 * commands they send. MessageReceived() is the hub: it handles dialogs, the status line and the
 * progress run itself, passes the commands that open other windows to the application, and leaves
 * reports about controls to _ReportChoice(). Answers from dialogs and steps of the progress bar
 * come back as messages too, so the window does not wait for them. The control pointers are filled
 * in by _BuildContent(), which must run before anything that reads them.
 */
#include "GalleryMainWindow.h"

#include "GalleryCommands.h"
#include "GalleryDialogs.h"
#include "GalleryListItems.h"

#include <Application.h>
#include <Button.h>
#include <CheckBox.h>
#include <ColorControl.h>
#include <Errors.h>
#include <ListView.h>
#include <MessageRunner.h>
#include <MenuItem.h>
#include <OutlineListView.h>
#include <PopUpMenu.h>
#include <RadioButton.h>
#include <StatusBar.h>
#include <String.h>
#include <StringItem.h>
#include <StringView.h>
#include <TextControl.h>
#include <TextView.h>

#include <LumoBox.h>
#include <LumoOptionPup.h>
#include <LumoTok.h>

#include <stdio.h>
#include <string.h>

namespace {

const char* const kFruits[] = {"Apple", "Banana", "Cherry", "Damson", "Elderberry", "Fig",
                               "Grape", "Kiwi",   "Lemon",  "Mango",  "Orange",     "Pear"};

// A kit and up to four class names for the outline list. Unused places are NULL and are skipped
// when the rows are made, so a row with all four places filled needs no end mark.
struct KitEntry
{
	const char* kit;
	const char* classes[4];
};

const KitEntry kKits[] = {
    {"Application Kit", {"BApplication", "BLooper", "BMessage", NULL}},
    {"Interface Kit", {"BWindow", "BView", "BControl", NULL}},
    {"Storage Kit", {"BFile", "BDirectory", NULL, NULL}},
};

const char* const kNotes = "A text view in a scroll view. It stretches with its box, wraps "
                           "its lines and can be edited: click into it and type.\n\n"
                           "Cut, Copy, Paste and Select all in the Edit menu act on it "
                           "while it has the focus.";

// Both the bar's maximum and the number of messages the runner sends. The text "0 of 20", written
// out in two places, and the "two seconds" in the Run button's help depend on it, so change them
// together.
const int32 kProgressSteps = 20;

} // namespace

// The content is built before _FitNotes(), which reads fNotes. The pointers start as NULL;
// fProgressRunner stays so until the first run.
GalleryMainWindow::GalleryMainWindow()
    : LumoWindow("Lumo Gallery", true, kGallerySettingsName, kMainWindowId), fApplyButton(NULL),
      fNameControl(NULL), fMailControl(NULL), fQuality(NULL), fColour(NULL), fColourLabel(NULL),
      fNotes(NULL), fFruits(NULL), fKits(NULL), fProgress(NULL), fProgressRunner(NULL),
      fProgressSteps(0)
{
	_BuildMenus();
	SetRoot(_BuildContent());
	_FitNotes();
	SetStatus("Move the mouse over a control to see its help text.");
}

GalleryMainWindow::~GalleryMainWindow()
{
	// Deleting the runner ends its messages to this window; before the first run it is NULL, which
	// delete accepts. The list items go here, while the list views still exist, because the views
	// are deleted later by the base class.
	delete fProgressRunner;
	DeleteListItems(fFruits);
	DeleteListItems(fKits);
}

// Closing this window ends the whole application: the request goes to the application's own queue,
// and returning true lets this window close without waiting for it.
bool GalleryMainWindow::QuitRequested()
{
	be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
}

// A MenuBegin() before the previous menu's MenuEnd() nests the new menu in it, as "Status line"
// does in "View". Every begin therefore needs its own end, and the View menu is closed by the last
// one.
void GalleryMainWindow::_BuildMenus()
{
	MenuBegin("File", 0, 0);
	MenuAddEntry("About Lumo Gallery…", kCmdAbout, 0);
	MenuAddEntry("Show a warning…", kCmdWarning, 0);
	MenuAddEntry("Confirm…", kCmdConfirm, 0);
	MenuAddEntry("Ask for a name…", kCmdAskName, 0);
	MenuAddSeparator();
	MenuAddEntry("Quit", kCmdQuit, 'Q');
	MenuEnd();

	// Without a command of their own these reach the focus view (the text
	// view or a text control) as the window's preferred handler.
	MenuBegin("Edit", 0, 0);
	MenuAddEntry("Cut", B_CUT, 'X');
	MenuAddEntry("Copy", B_COPY, 'C');
	MenuAddEntry("Paste", B_PASTE, 'V');
	MenuAddSeparator();
	MenuAddEntry("Select all", B_SELECT_ALL, 'A');
	MenuEnd();

	MenuBegin("View", 0, 0);
	MenuAddEntry("Proportions window", kCmdShowProportions, 'P');
	MenuAddEntry("Tabs window", kCmdShowTabs, 'T');
	MenuAddEntry("Form window", kCmdShowForm, 'F');
	MenuAddEntry("Pop-ups window", kCmdShowPopUps, 'U');
	MenuAddEntry("Models window", kCmdShowModels, 'M');
	MenuAddEntry("Tree editor", kCmdShowTreeEditor, 'E');
	MenuAddEntry("Tree watcher", kCmdShowTreeWatcher, 'W');
	MenuBegin("Status line", 0, 0);
	MenuAddEntry("Lock", kCmdLockStatus, 0);
	MenuAddEntry("Unlock", kCmdUnlockStatus, 0);
	MenuAddSeparator();
	MenuAddEntry("Clear", kCmdClearStatus, 0);
	MenuEnd();
	MenuEnd();
}

LumoBox* GalleryMainWindow::_BuildContent()
{
	LumoBox* root = new LumoBox();

	// Top row: its proportion 1 lets it take a third of any extra height.
	root->OpenHorizontalBox(NULL, 1, NULL);

	root->OpenVerticalBox("Buttons", 0, "Buttons send their command to the window.");
	fApplyButton = root->AddButton(
	    "Apply", "apply", "Apply: shows the current choices in the status line.", kCmdApply);
	root->AddButton("Proportions…", "proportions", "Opens the window about layout proportions.",
	                kCmdShowProportions);
	root->AddButton("Tabs…", "tabs", "Opens the window with tab pages and date pickers.",
	                kCmdShowTabs);
	BButton* disabled =
	    root->AddButton("Disabled", "disabled", "A disabled button does not react.", kCmdApply);
	// The button carries the same command as Apply, but a disabled control does not send it.
	disabled->SetEnabled(false);
	fProgress = new BStatusBar(BRect(0, 0, 90, 40), "progress");
	// With the maximum at the number of steps, an Update(1) moves the bar by exactly one step,
	// 1/20 of its width.
	fProgress->SetMaxValue(kProgressSteps);
	fProgress->SetTo(0, NULL, "0 of 20");
	root->AddView(fProgress, NULL, "A status bar: each step is a message from a BMessageRunner.");
	root->AddButton("Run", "run", "Fills the bar in two seconds, a step every tenth.",
	                kCmdRunProgress);
	root->CloseBox();

	root->OpenVerticalBox("Choices", 0, "Check boxes, radio buttons and pop-ups.");
	// The two check boxes pass 0 for their command, so this default is what brings them to
	// _ReportChoice() as kCmdChoice. The radio buttons and the option pop-up name commands of
	// their own.
	root->SetDefaultMsgCmd(kCmdChoice);
	// SetValue() changes a control without invoking it, so the initial settings here and below
	// send no command.
	root->AddCheckBox("Show grid", "grid", "A check box: on or off.", 0)->SetValue(B_CONTROL_ON);
	root->AddCheckBox("Snap to grid", "snap", "Another check box.", 0);
	// The radio buttons share a parent, which makes them exclusive.
	root->OpenVerticalBox("", 0, "Radio buttons in one box exclude each other.");
	root->AddRadioButton("Small", "small", "One of three sizes.", kCmdSize);
	root->AddRadioButton("Medium", "medium", "One of three sizes.", kCmdSize)
	    ->SetValue(B_CONTROL_ON);
	root->AddRadioButton("Large", "large", "One of three sizes.", kCmdSize);
	root->CloseBox();
	fQuality = root->AddOptionPup("Quality", "quality", "An option pop-up: one value of three.",
	                              kCmdQuality);
	fQuality->AddOption("Draft", 1);
	fQuality->AddOption("Normal", 2);
	fQuality->AddOption("Best", 3);
	// Selects by value, not by position: 2 is the value given to "Normal" above.
	fQuality->SelectOptionFor(2);
	BPopUpMenu* format = root->AddPopUp("Format", "format", "A pop-up menu filled with items.");
	const char* const formats[] = {"PNG", "JPEG", "GIF", "TIFF"};
	// Each item gets a new message because a menu item owns the one it is given; sharing one would
	// delete it more than once.
	for (const char* name : formats)
		format->AddItem(new BMenuItem(name, new BMessage(kCmdFormat)));
	format->ItemAt(0)->SetMarked(true);
	root->CloseBox();

	// Proportion 2: the text box takes all the extra width of the top row.
	root->OpenVerticalBox("Text", 2, "Text controls, a string view and a text view.");
	root->AddStringView("Enter in a text control sends its text.", "hint", NULL);
	fNameControl = root->AddTextControl("Name", "name", "A text control: type a name, then Enter.",
	                                    kCmdNameEntered);
	fMailControl =
	    root->AddTextControl("E-mail", "mail", "A second text control.", kCmdMailEntered);
	fNotes = root->AddTextView("notes", "A scrolled text view; it stretches.", 0);
	fNotes->SetWordWrap(true);
	fNotes->SetText(kNotes);
	root->CloseBox();

	root->CloseBox();

	// Bottom row: proportion 2, two thirds of any extra height.
	root->OpenHorizontalBox(NULL, 2, NULL);

	root->OpenHorizontalBox("Lists", 1, "A list view and an outline list view.");
	fFruits = root->AddListView("fruits", "A list view: click a row to select it.");
	// The items belong to this window and not to the list view; the destructor deletes them.
	for (const char* fruit : kFruits)
		fFruits->AddItem(new BStringItem(fruit));
	fFruits->SetSelectionMessage(new BMessage(kCmdFruitSelected));
	fFruits->Select(0);

	fKits = root->AddOutlineListView("kits", "An outline list: rows nest under their kit.");
	for (const KitEntry& entry : kKits) {
		BStringItem* kit = new BStringItem(entry.kit);
		// The kit's row goes in first, since AddUnder() places a row below one that is already in
		// the list. The level 1 of the class rows puts them one step below their kit, which has
		// level 0.
		fKits->AddItem(kit);
		for (const char* name : entry.classes) {
			if (name != NULL)
				fKits->AddUnder(new BStringItem(name, 1), kit);
		}
	}
	fKits->SetSelectionMessage(new BMessage(kCmdKitSelected));
	root->CloseBox();

	root->OpenVerticalBox("Colour", 0, "A colour control and the colour it shows.");
	fColour = root->AddColorControl("colour", "Click a cell to pick its colour.", kCmdColour);
	fColour->SetValue(make_color(51, 102, 204));
	// This text repeats the colour set above; from then on the kCmdColour case of _ReportChoice()
	// rewrites it. Change the two together.
	fColourLabel = root->AddStringView("Colour: 51, 102, 204", "colourName", NULL);
	root->CloseBox();

	root->CloseBox();
	return root;
}

// Commands for the window itself are answered here, and those that report a control's new state
// share one case that calls _ReportChoice(). A new control command has to be added to that group
// as well as to the switch in _ReportChoice(); otherwise it goes to the base class or shows no
// text.
void GalleryMainWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kCmdRunProgress:
		_RunProgress();
		break;
	case kCmdProgressStep:
		_StepProgress();
		break;
	case kCmdAbout:
		GalleryDialogs::ShowMessage("Lumo Gallery: every stock widget of the Lumo box building "
		                            "calls, laid out by boxes alone.",
		                            NULL);
		break;
	case kCmdWarning:
		// How the library reports a failure: the system's error text is the
		// detail, shown below the text and as the title.
		GalleryDialogs::ShowMessage("A failure is shown like this, with the system's reason",
		                            strerror(B_PERMISSION_DENIED));
		break;
	case kCmdConfirm:
		// Returns at once; the question runs on its own thread and the answer arrives later as
		// kCmdConfirmAnswered, with the window free to handle other commands in between.
		GalleryDialogs::AskConfirmation("Do you like what you see in the gallery?",
		                                BMessenger(this), BMessage(kCmdConfirmAnswered));
		break;
	case kCmdConfirmAnswered:
		// A message without the "yes" field counts as No.
		SetStatus(message->GetBool("yes", false) ? "You answered Yes." : "You answered No.");
		break;
	case kCmdAskName:
		// The requester does not block: its answer comes back as a message.
		LumoTok::AskString(BMessenger(this), BMessage(kCmdNameAnswered), fNameControl->Text());
		break;
	case kCmdNameAnswered: {
		// Only Enter in the requester's field adds the text; any other
		// invocation of the field is no answer.
		const char* name = NULL;
		if (message->FindString("logtext", &name) != B_OK)
			break;
		fNameControl->SetText(name);
		BString text;
		text.SetToFormat("Hello, %s!", name);
		// An empty answer still clears the name field above; just the status text differs, so that
		// it does not read "Hello, !".
		SetStatus(name[0] != '\0' ? text.String() : "You gave no name.");
		break;
	}
	case kCmdQuit:
		be_app->PostMessage(B_QUIT_REQUESTED);
		break;
	case kCmdShowProportions:
	case kCmdShowTabs:
	case kCmdShowForm:
	case kCmdShowPopUps:
	case kCmdShowModels:
	case kCmdShowTreeEditor:
	case kCmdShowTreeWatcher:
		// Only the command code is passed on, so the application does not see the fields of the
		// original message, such as its source. The menu entries and the two buttons for these
		// windows both end up here.
		be_app->PostMessage(message->what);
		break;
	case kCmdLockStatus:
		// The notice is set before the lock goes on, while the unlock case takes the lock off
		// before setting its own, so that the change of text does not have to pass a lock just
		// set.
		SetStatus("Status line locked: help texts no longer change it.");
		SetIsStatusLocked(true);
		break;
	case kCmdUnlockStatus:
		SetIsStatusLocked(false);
		SetStatus("Status line unlocked.");
		break;
	case kCmdClearStatus:
		SetStatus(NULL);
		break;
	case kCmdFitNotes:
		_FitNotes();
		break;
	case kCmdApply:
	case kCmdChoice:
	case kCmdSize:
	case kCmdQuality:
	case kCmdFormat:
	case kCmdNameEntered:
	case kCmdMailEntered:
	case kCmdColour:
	case kCmdFruitSelected:
	case kCmdKitSelected:
		_ReportChoice(message);
		break;
	default:
		LumoWindow::MessageReceived(message);
	}
}

// Returns a copy, so the result stays valid when the field is edited later. A caller on another
// thread must hold the window's lock, as for any access to its views.
BString GalleryMainWindow::NameFieldText() const
{
	return BString(fNameControl->Text());
}

void GalleryMainWindow::FrameResized(float newWidth, float newHeight)
{
	LumoWindow::FrameResized(newWidth, newHeight);
	// The boxes may still be settling; fit the text once they are done.
	PostMessage(kCmdFitNotes);
}

// A text view wraps at its text rect, which does not follow the view's
// size by itself; keep it at the width the layout gave the view.
void GalleryMainWindow::_FitNotes()
{
	BRect textRect = fNotes->Bounds();
	textRect.InsetBy(3, 3);
	if (textRect != fNotes->TextRect())
		fNotes->SetTextRect(textRect);
}

// Echoes what the user just did in the status line.
void GalleryMainWindow::_ReportChoice(BMessage* message)
{
	// Stays empty when there is nothing to report, such as a missing source or no selection; the
	// status line then keeps its text.
	BString text;
	switch (message->what) {
	case kCmdApply: {
		const char* quality = NULL;
		fQuality->SelectedOption(&quality);
		// With no option selected quality remains NULL, and "none" is printed in its place, since
		// a NULL must not reach %s.
		text.SetToFormat("Applied: quality %s, name \"%s\".", quality != NULL ? quality : "none",
		                 fNameControl->Text());
		break;
	}
	case kCmdChoice:
	case kCmdSize: {
		// Check boxes and radio buttons add themselves to the message as "source". Label and value
		// are read from the control itself, so one case serves them all: a check box gives "Show
		// grid: off", a radio button "Size: Large".
		BControl* source = NULL;
		if (message->FindPointer("source", (void**)&source) != B_OK || source == NULL)
			break;
		if (message->what == kCmdSize)
			text.SetToFormat("Size: %s", source->Label());
		else
			text.SetToFormat("%s: %s", source->Label(),
			                 source->Value() == B_CONTROL_ON ? "on" : "off");
		break;
	}
	case kCmdQuality: {
		const char* quality = NULL;
		// A negative index means that no option is selected, and then quality is not to be
		// printed.
		if (fQuality->SelectedOption(&quality) >= 0)
			text.SetToFormat("Quality: %s", quality);
		break;
	}
	case kCmdFormat: {
		BMenuItem* item = NULL;
		if (message->FindPointer("source", (void**)&item) == B_OK && item != NULL)
			text.SetToFormat("Format: %s", item->Label());
		break;
	}
	case kCmdNameEntered:
		text.SetToFormat("Name: %s", fNameControl->Text());
		break;
	case kCmdMailEntered:
		text.SetToFormat("E-mail: %s", fMailControl->Text());
		break;
	case kCmdColour: {
		// The same text goes to the label beside the control and to the status line, so the two
		// agree after a click.
		rgb_color colour = fColour->ValueAsColor();
		BString label;
		label.SetToFormat("Colour: %d, %d, %d", colour.red, colour.green, colour.blue);
		fColourLabel->SetText(label.String());
		text = label;
		break;
	}
	case kCmdFruitSelected:
	case kCmdKitSelected: {
		BListView* list = message->what == kCmdFruitSelected ? fFruits : fKits;
		// With nothing selected the index is -1, for which ItemAt() returns NULL; the cast passes
		// the NULL on and no text is set. This covers a click that clears the selection.
		BStringItem* item = dynamic_cast<BStringItem*>(list->ItemAt(list->CurrentSelection()));
		if (item != NULL)
			text.SetToFormat("Selected: %s", item->Text());
		break;
	}
	}
	if (text.Length() > 0)
		SetStatus(text.String());
}

void GalleryMainWindow::_RunProgress()
{
	// A run started before the last one has ended replaces it: the old runner goes first, so that
	// two of them do not feed the bar at once.
	delete fProgressRunner;
	fProgressSteps = 0;
	fProgress->Reset();
	// Reset() also puts the maximum back to its default of 100, so it has to be set again;
	// otherwise twenty steps would fill just a fifth of the bar.
	fProgress->SetMaxValue(kProgressSteps);
	fProgress->SetTo(0, NULL, "0 of 20");
	BMessage step(kCmdProgressStep);
	// The interval is in microseconds: 20 messages, 100000 apart, take two seconds. The runner
	// keeps its own copy of step, so the local message may go out of scope.
	fProgressRunner = new BMessageRunner(BMessenger(this), &step, 100000, kProgressSteps);
	SetStatus("Run: the message runner sends a step every tenth of a second.");
}

void GalleryMainWindow::_StepProgress()
{
	// Counted before the text is made, so the first message shows "1 of 20" and the twentieth "20
	// of 20", which is also when done becomes true.
	fProgressSteps++;
	BString count;
	count.SetToFormat("%d of %d", int(fProgressSteps), int(kProgressSteps));
	const bool done = fProgressSteps >= kProgressSteps;
	// Update() adds to the bar's value rather than setting it, so the 1 is one step and not the
	// position.
	fProgress->Update(1, NULL, count.String());
	if (done)
		SetStatus("Run: all steps arrived.");
}
