#pragma once

// Open and save panels: windows that list a folder and let the user choose
// entries (open) or a folder and a name (save).
//
// An open panel sends B_REFS_RECEIVED (or the panel's own message) with one
// entry_ref "refs" per chosen entry; a save panel sends B_SAVE_REQUESTED
// with the entry_ref "directory" of the folder and the string "name". Both
// go to the target, be_app_messenger by default. Cancelling, or closing the
// window, sends B_CANCEL with "old_what" (the what of the message the panel
// would have sent) and the pointer "source" (the panel). The panel hides
// after either unless SetHideWhenDone(false).
//
// In the list a double click or Enter on a folder opens it; on a file it
// chooses the file (open panel) or takes its name (save panel). The
// "Parent" button goes one folder up. Entries whose names begin with a dot
// are not listed.

#include <Entry.h>
#include <Messenger.h>
#include <StorageDefs.h>
#include <SupportDefs.h>

#include <sys/stat.h>

class BDirectory;
class BEntry;
class BMessage;
class BNode;
class BWindow;

namespace BPrivate {
class FilePanelWindow;
} // namespace BPrivate

enum file_panel_mode
{
	B_OPEN_PANEL,
	B_SAVE_PANEL
};

enum file_panel_button
{
	B_CANCEL_BUTTON,
	B_DEFAULT_BUTTON
};

// Decides which entries a panel lists; folders that a filter refuses cannot
// be entered either.
class BRefFilter
{
public:
	virtual ~BRefFilter() {}
	// True to list the entry. `node` is open on it, `st` its stat and
	// `filetype` its MIME type (as BNodeInfo::GetType() gives it).
	virtual bool Filter(const entry_ref* ref, BNode* node, struct stat* st,
	                    const char* filetype) = 0;
};

class BFilePanel
{
public:
	// A hidden panel. target: where the choice goes (NULL: be_app_messenger);
	// directory: the folder first listed (NULL: $HOME, else the working
	// folder); nodeFlavors: what an open panel may choose (0: files);
	// message: sent instead of B_REFS_RECEIVED / B_SAVE_REQUESTED, with the
	// same fields added; filter: the panel does not own it; modal: the
	// window is a modal one.
	BFilePanel(file_panel_mode mode = B_OPEN_PANEL, BMessenger* target = NULL,
	           const entry_ref* directory = NULL, uint32 nodeFlavors = 0,
	           bool allowMultipleSelection = true, BMessage* message = NULL,
	           BRefFilter* filter = NULL, bool modal = false, bool hideWhenDone = true);
	virtual ~BFilePanel();

	// Lists the folder anew and shows the window.
	void Show();
	// Hides the window.
	void Hide();
	// True while the window shows.
	bool IsShowing() const;

	// Hook: the panel hid after a choice, a cancel or Hide().
	virtual void WasHidden();
	// Hook: the selection in the list changed. Runs in the panel's window thread.
	virtual void SelectionChanged();
	// Sends the panel's message to the target; override to redirect it.
	virtual void SendMessage(const BMessenger* target, BMessage* message);

	// The panel's window.
	BWindow* Window() const;
	// Where the choice goes.
	BMessenger Messenger() const;
	// What the panel is.
	file_panel_mode PanelMode() const;
	// The filter, or NULL.
	BRefFilter* RefFilter() const;
	// True when the panel hides after a choice.
	bool HidesWhenDone() const;

	// The folder the panel lists.
	void GetPanelDirectory(entry_ref* ref) const;

	// Where the choice goes from now on.
	void SetTarget(BMessenger target);
	// A copy of message is sent instead of the standard one; NULL restores it.
	void SetMessage(BMessage* message);
	// The entries listed from now on pass filter (not owned); NULL lists all.
	void SetRefFilter(BRefFilter* filter);
	// The label of the default ("Open" / "Save") or the "Cancel" button.
	void SetButtonLabel(file_panel_button button, const char* label);
	// The name a save panel proposes.
	void SetSaveText(const char* text);
	// Whether the panel hides after a choice.
	void SetHideWhenDone(bool hideWhenDone);

	// Lists another folder; one that is not a folder is ignored.
	void SetPanelDirectory(const BEntry* entry);
	// Lists another folder.
	void SetPanelDirectory(const BDirectory* directory);
	// Lists another folder.
	void SetPanelDirectory(const entry_ref* ref);
	// Lists another folder, by path (relative to the working folder).
	void SetPanelDirectory(const char* path);

	// Lists the folder anew.
	void Refresh();

	// Starts GetNextSelectedRef() over at the first selected entry.
	void Rewind();
	// The next selected entry of the list; B_ENTRY_NOT_FOUND after the last.
	status_t GetNextSelectedRef(entry_ref* ref);

private:
	BFilePanel(const BFilePanel&) = delete;
	BFilePanel& operator=(const BFilePanel&) = delete;

	friend class BPrivate::FilePanelWindow;

	BPrivate::FilePanelWindow* fWindow;
};
