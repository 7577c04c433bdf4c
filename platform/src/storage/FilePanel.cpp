/*
 * Implements the open and save panels: BFilePanel is the public face, and a FilePanelWindow holds
 * the controls and the state. The controls send messages to the window, whose MessageReceived()
 * turns them into _Activate(), _Choose() or _Cancel(). _Choose() builds the answer and hands it to
 * BFilePanel::SendMessage() for delivery to the target. Changes of folder go through Enter(),
 * which fills the list by calling List(). After the first Show() the window runs in its own
 * thread, so state that both sides use, such as the list and the target, is reached under the
 * window's lock.
 */
#include <FilePanel.h>

#include <Alert.h>
#include <Application.h>
#include <Invoker.h>
#include <Bitmap.h>
#include <Button.h>
#include <Directory.h>
#include <Entry.h>
#include <ListView.h>
#include <Message.h>
#include <Node.h>
#include <NodeInfo.h>
#include <Path.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <StringItem.h>
#include <StringView.h>
#include <TextControl.h>
#include <Window.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Codes that the window's own controls and the replace alert send to the window; the target does
// not see them.
enum
{
	kSelectionChanged = 'fpSl',
	kInvoked = 'fpIv',
	kDefaultPressed = 'fpDf',
	kCancelPressed = 'fpCn',
	kParentPressed = 'fpPa',
	kReplaceAnswered = 'fpRp',
};

// The icon is drawn 3 pixels from the left edge, so a 16 pixel icon leaves 3 more before the name:
// 3 + 16 + 3 = 22.
const float kIconSpace = B_MINI_ICON + 6;

// One row: an entry with its mini icon before the name.
class FileItem : public BStringItem
{
public:
	FileItem(const entry_ref& ref, bool directory)
	    : BStringItem(ref.name), fRef(ref), fDirectory(directory),
	      fIcon(BRect(0, 0, B_MINI_ICON - 1, B_MINI_ICON - 1), B_RGBA32)
	{
		// A row without an icon still keeps the space for it, so the names stay aligned.
		if (BNodeInfo::GetTrackerIcon(&fRef, &fIcon, B_MINI_ICON) != B_OK)
			fHasIcon = false;
	}

	void Update(BView* owner, const BFont* font) override
	{
		// The base class measures the text first; its height is then raised to fit the icon and
		// its width extended by the icon's space. The other way round, the base class would
		// overwrite both.
		BStringItem::Update(owner, font);
		SetHeight(std::max(Height(), float(B_MINI_ICON + 2)));
		SetWidth(Width() + kIconSpace);
	}

	void DrawItem(BView* owner, BRect frame, bool complete) override
	{
		const rgb_color low = owner->LowColor();
		owner->SetHighColor(IsSelected() ? ui_color(B_LIST_SELECTED_BACKGROUND_COLOR) : low);
		if (IsSelected() || complete)
			owner->FillRect(frame);
		// The background of the whole row is already painted, so the base class gets only the part
		// right of the icon and is told not to do a complete redraw.
		BRect text = frame;
		text.left += kIconSpace;
		BStringItem::DrawItem(owner, text, false);
		if (fHasIcon) {
			owner->SetDrawingMode(B_OP_ALPHA);
			// A BRect covers Height() + 1 pixel rows, hence the + 1. With top 0, Height() 18 and a
			// 16 pixel icon, (18 - 16 + 1) / 2 = 1.5 is floored to 1, which keeps the icon on
			// whole pixels.
			owner->DrawBitmap(
			    &fIcon,
			    BPoint(frame.left + 3, floorf(frame.top + (frame.Height() - B_MINI_ICON + 1) / 2)));
			// Put back so that what is drawn next in this view is not blended.
			owner->SetDrawingMode(B_OP_COPY);
		}
	}

	const entry_ref& Ref() const { return fRef; }
	bool IsDirectory() const { return fDirectory; }

private:
	entry_ref fRef;
	bool fDirectory;
	BBitmap fIcon;
	bool fHasIcon = true;
};

// Tries the home folder, then the working directory, then the root. HOME counts only if it is
// absolute and names an existing folder.
std::string startFolder()
{
	const char* home = getenv("HOME");
	struct stat st;
	if (home != NULL && home[0] == '/' && stat(home, &st) == 0 && S_ISDIR(st.st_mode))
		return home;
	char cwd[4096];
	if (getcwd(cwd, sizeof(cwd)) != NULL)
		return cwd;
	return "/";
}

bool pathOfRef(const entry_ref* ref, std::string* path)
{
	if (ref == NULL)
		return false;
	BPath resolved;
	// The true makes BEntry follow a symbolic link, so a link to a folder gives the path of the
	// folder itself.
	BEntry entry(ref, true);
	if (entry.GetPath(&resolved) != B_OK)
		return false;
	*path = resolved.Path();
	return true;
}

bool isFolder(const std::string& path)
{
	struct stat st;
	return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

namespace BPrivate {

// Created and quit by BFilePanel, which reaches the public members directly. Code outside the
// window's thread must hold the window's lock while it uses the list or the settings.
class FilePanelWindow : public BWindow
{
public:
	FilePanelWindow(BFilePanel* panel, file_panel_mode mode, bool modal, bool multiple);
	~FilePanelWindow() override;

	bool QuitRequested() override;
	void MessageReceived(BMessage* message) override;

	// Reads the folder again into the list.
	void List();
	// Lists `path` when it is a folder.
	void Enter(const std::string& path);
	// Lets BFilePanel reach the private _Done().
	void Hidden();

	// The panel that created this window; not owned.
	BFilePanel* fPanel;
	file_panel_mode fMode;
	BMessenger fTarget;
	// The window's own copy of the caller's message, deleted with the window. NULL means the
	// standard code for the mode is sent.
	BMessage* fMessage = NULL;
	// Not owned and never deleted here, so the caller must keep it alive while it is set.
	BRefFilter* fFilter = NULL;
	uint32 fFlavors = B_FILE_NODE;
	bool fHideWhenDone = true;
	// Set by the BFilePanel destructor; until then QuitRequested() refuses to close the window.
	bool fMayQuit = false;
	// Before the first Show() the constructing thread still holds the window's lock, so Show(),
	// Hide() and IsShowing() test this before they try to lock.
	bool fShownOnce = false;
	// Position within the selection for GetNextSelectedRef(). It returns to 0 when the list is
	// refilled, the selection changes or Rewind() is called.
	int32 fNextSelected = 0;
	std::string fFolder;

	BStringView* fPathView;
	BListView* fList;
	BTextControl* fName = NULL;
	BButton* fDefault;
	BButton* fCancel;
	BButton* fParent;

private:
	uint32 _What() const;
	bool _MayChoose(const FileItem* item) const;
	void _Activate(int32 index);
	void _Choose(bool replaceConfirmed = false);
	void _Cancel();
	void _Done();
};

FilePanelWindow::FilePanelWindow(BFilePanel* panel, file_panel_mode mode, bool modal, bool multiple)
    : BWindow(BRect(120, 100, 559, 419), mode == B_SAVE_PANEL ? "Save" : "Open",
              modal ? B_MODAL_WINDOW : B_TITLED_WINDOW, B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS),
      fPanel(panel), fMode(mode), fTarget(be_app_messenger)
{
	BView* background = new BView(Bounds(), "background", B_FOLLOW_ALL, B_WILL_DRAW);
	background->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	AddChild(background);
	const BRect bounds = Bounds();

	fPathView = new BStringView(BRect(10, 8, bounds.right - 10, 24), "path", "",
	                            B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
	background->AddChild(fPathView);

	// The save panel needs 30 more pixels for the name field. With the initial bottom of 319 the
	// list ends at 239 there and at 269 in an open panel.
	const float listBottom = bounds.bottom - (mode == B_SAVE_PANEL ? 80 : 50);
	// The width leaves room for the scroll bar that the BScrollView adds. Multiple selection is
	// limited to open panels, since a save panel gives a single name.
	fList = new BListView(
	    BRect(12, 32, bounds.right - 12 - B_V_SCROLL_BAR_WIDTH, listBottom), "file list",
	    list_view_type(multiple && mode == B_OPEN_PANEL ? B_MULTIPLE_SELECTION_LIST
	                                                    : B_SINGLE_SELECTION_LIST),
	    B_FOLLOW_ALL);
	// No target is set for these messages: lists and controls attached to a window send to that
	// window by default.
	fList->SetSelectionMessage(new BMessage(kSelectionChanged));
	fList->SetInvocationMessage(new BMessage(kInvoked));
	background->AddChild(
	    new BScrollView("file scroll", fList, B_FOLLOW_ALL, 0, false, true, B_FANCY_BORDER));

	if (mode == B_SAVE_PANEL) {
		// No message of its own: Enter reaches the default button, and a
		// second message would save twice.
		fName =
		    new BTextControl(BRect(10, bounds.bottom - 70, bounds.right - 10, bounds.bottom - 48),
		                     "name", "Name:", "", NULL, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
		background->AddChild(fName);
	}

	// BRect edges are inclusive, so this is 80 pixels wide. With bounds.right 439, Cancel covers
	// 259 to 338 and the default button 349 to 428.
	const BRect button(0, 0, 79, 24);
	fParent = new BButton(button.OffsetToCopy(10, bounds.bottom - 36), "parent button", "Parent",
	                      new BMessage(kParentPressed), B_FOLLOW_LEFT | B_FOLLOW_BOTTOM);
	fCancel =
	    new BButton(button.OffsetToCopy(bounds.right - 180, bounds.bottom - 36), "cancel button",
	                "Cancel", new BMessage(kCancelPressed), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	fDefault = new BButton(button.OffsetToCopy(bounds.right - 90, bounds.bottom - 36),
	                       "default button", mode == B_SAVE_PANEL ? "Save" : "Open",
	                       new BMessage(kDefaultPressed), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	background->AddChild(fParent);
	background->AddChild(fCancel);
	background->AddChild(fDefault);
	SetDefaultButton(fDefault);
}

FilePanelWindow::~FilePanelWindow()
{
	// BListView does not own its items, so they are deleted here. Going from the end keeps the
	// remaining indexes valid.
	for (int32 i = fList->CountItems() - 1; i >= 0; i--)
		delete fList->RemoveItem(i);
	delete fMessage;
}

bool FilePanelWindow::QuitRequested()
{
	if (fMayQuit)
		return true;
	// The close box cancels; the panel lives on to be shown again.
	_Cancel();
	return false;
}

// A message supplied by the caller decides the code. _Cancel() reports the same code as
// "old_what", so the target can tell which request was cancelled.
uint32 FilePanelWindow::_What() const
{
	if (fMessage != NULL)
		return fMessage->what;
	return fMode == B_SAVE_PANEL ? uint32(B_SAVE_REQUESTED) : uint32(B_REFS_RECEIVED);
}

void FilePanelWindow::List()
{
	// From here the old rows are deleted, so a FileItem pointer obtained before List() must not be
	// used after it.
	fList->DeselectAll();
	for (int32 i = fList->CountItems() - 1; i >= 0; i--)
		delete fList->RemoveItem(i);
	fPathView->SetText(fFolder.c_str());
	fParent->SetEnabled(fFolder != "/");

	struct Row
	{
		entry_ref ref;
		bool directory;
	};
	std::vector<Row> rows;
	BDirectory folder(fFolder.c_str());
	entry_ref ref;
	while (folder.GetNextRef(&ref) == B_OK) {
		// Names that start with a dot are not shown.
		if (ref.name == NULL || ref.name[0] == '.')
			continue;
		// Links are followed, so st describes the target: a link to a folder is listed as a
		// folder, and a broken link fails GetStat() and is skipped.
		BEntry entry(&ref, true);
		struct stat st;
		if (entry.GetStat(&st) != B_OK)
			continue;
		if (fFilter != NULL) {
			// The filter sees the ref as listed, but node and stat data of a link's target. The
			// type stays an empty string when the node has none.
			BNode node(&entry);
			char type[B_MIME_TYPE_LENGTH] = "";
			BNodeInfo info(&node);
			if (info.InitCheck() == B_OK)
				info.GetType(type);
			if (!fFilter->Filter(&ref, &node, &st, type))
				continue;
		}
		rows.push_back({ref, S_ISDIR(st.st_mode)});
	}
	// Folders first, then by name.
	std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
		if (a.directory != b.directory)
			return a.directory;
		// Case is ignored first and used only to break ties: "README" and "Readme" are equal to
		// strcasecmp(), and strcmp() then puts "README" first.
		int order = strcasecmp(a.ref.name, b.ref.name);
		return order != 0 ? order < 0 : strcmp(a.ref.name, b.ref.name) < 0;
	});
	for (const Row& row : rows)
		fList->AddItem(new FileItem(row.ref, row.directory));
	fNextSelected = 0;
}

void FilePanelWindow::Enter(const std::string& path)
{
	// Anything that is not a folder is ignored, and the current folder stays listed.
	if (!isFolder(path))
		return;
	BPath resolved(path.c_str());
	fFolder = resolved.InitCheck() == B_OK ? resolved.Path() : path;
	List();
}

bool FilePanelWindow::_MayChoose(const FileItem* item) const
{
	// A link to a folder counts as a folder here, so B_SYMLINK_NODE alone does not make it
	// eligible.
	if (item->IsDirectory())
		return (fFlavors & B_DIRECTORY_NODE) != 0;
	// This time the link is not followed, since IsSymLink() has to see the link itself.
	BEntry entry(&item->Ref());
	if (entry.IsSymLink() && (fFlavors & B_SYMLINK_NODE) != 0)
		return true;
	return (fFlavors & B_FILE_NODE) != 0;
}

void FilePanelWindow::_Activate(int32 index)
{
	FileItem* item = dynamic_cast<FileItem*>(fList->ItemAt(index));
	if (item == NULL)
		return;
	// Invoking a folder opens it even when folders may be chosen; choosing one takes the default
	// button.
	if (item->IsDirectory()) {
		// The path is copied out before Enter(), because refilling the list deletes the item.
		std::string path;
		if (pathOfRef(&item->Ref(), &path))
			Enter(path);
		return;
	}
	if (fMode == B_SAVE_PANEL) {
		fName->SetText(item->Ref().name);
		_Choose();
		return;
	}
	_Choose();
}

void FilePanelWindow::_Choose(bool replaceConfirmed)
{
	// The answer is a copy of the caller's message, so the refs and names added below do not pile
	// up in fMessage from one choice to the next.
	BMessage message(_What());
	if (fMessage != NULL)
		message = *fMessage;

	if (fMode == B_SAVE_PANEL) {
		const char* name = fName->Text();
		if (name == NULL || name[0] == '\0' || strchr(name, '/') != NULL ||
		    strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
			return;
		// The root already ends in a slash and is replaced by nothing: "/" and "a" give "/a",
		// while "/tmp" and "a" give "/tmp/a".
		const std::string path = (fFolder == "/" ? "" : fFolder) + "/" + name;
		struct stat st;
		if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
			// The name of a folder: go there rather than save over it.
			Enter(path);
			return;
		}
		// lstat() does not follow links, so the question is also asked for a link whose target
		// does not exist.
		if (!replaceConfirmed && lstat(path.c_str(), &st) == 0) {
			std::string text =
			    std::string("The file \"") + name +
			    "\" already exists in the specified folder. Do you want to replace it?";
			BAlert* alert = new BAlert("Replace", text.c_str(), "Cancel", "Replace", NULL,
			                           B_WIDTH_AS_USUAL, B_WARNING_ALERT);
			alert->SetShortcut(0, B_ESCAPE);
			// The alert runs without blocking the window. The name travels with the answer so that
			// it can be compared with the field when kReplaceAnswered arrives.
			BMessage* answer = new BMessage(kReplaceAnswered);
			answer->AddString("name", name);
			alert->Go(new BInvoker(answer, this));
			return;
		}
		entry_ref directory;
		if (get_ref_for_path(fFolder.c_str(), &directory) != B_OK)
			return;
		message.AddRef("directory", &directory);
		message.AddString("name", name);
	} else {
		int32 chosen = 0;
		bool enterFolder = false;
		std::string folder;
		for (int32 i = 0; fList->CurrentSelection(i) >= 0; i++) {
			FileItem* item = dynamic_cast<FileItem*>(fList->ItemAt(fList->CurrentSelection(i)));
			if (item == NULL)
				continue;
			// With several rows selected, those that may not be chosen are left out. A folder is
			// opened instead only when it is the single selected row.
			if (_MayChoose(item)) {
				message.AddRef("refs", &item->Ref());
				chosen++;
			} else if (item->IsDirectory() && fList->CurrentSelection(1) < 0) {
				enterFolder = pathOfRef(&item->Ref(), &folder);
			}
		}
		if (enterFolder) {
			// A folder that may not be chosen is opened instead.
			Enter(folder);
			return;
		}
		if (chosen == 0 && fList->CurrentSelection(0) < 0 && (fFlavors & B_DIRECTORY_NODE) != 0) {
			// Nothing selected in a folder panel: the folder shown is the choice.
			entry_ref current;
			if (get_ref_for_path(fFolder.c_str(), &current) == B_OK) {
				message.AddRef("refs", &current);
				chosen++;
			}
		}
		if (chosen == 0)
			return;
	}
	// The answer goes out before the panel hides, so the target's message is sent before
	// WasHidden() runs.
	fPanel->SendMessage(&fTarget, &message);
	if (fHideWhenDone)
		_Done();
}

// Hides the panel whatever fHideWhenDone says, after telling the target which panel was cancelled.
void FilePanelWindow::_Cancel()
{
	BMessage cancel(B_CANCEL);
	cancel.AddInt32("old_what", int32(_What()));
	cancel.AddPointer("source", fPanel);
	fTarget.SendMessage(&cancel);
	_Done();
}

void FilePanelWindow::_Done()
{
	// An already hidden window is left alone, so WasHidden() is called once for each time the
	// panel disappears.
	if (IsHidden())
		return;
	Hide();
	fPanel->WasHidden();
}

void FilePanelWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kSelectionChanged: {
		fNextSelected = 0;
		FileItem* item = dynamic_cast<FileItem*>(fList->ItemAt(fList->CurrentSelection()));
		// Selecting a folder leaves the name field alone, so a name already typed survives
		// browsing.
		if (fMode == B_SAVE_PANEL && item != NULL && !item->IsDirectory())
			fName->SetText(item->Ref().name);
		fPanel->SelectionChanged();
		break;
	}
	case kInvoked:
		_Activate(message->GetInt32("index", fList->CurrentSelection()));
		break;
	case kDefaultPressed:
		_Choose();
		break;
	case kCancelPressed:
		_Cancel();
		break;
	// Button 0 is Cancel and 1 is Replace; an answer without "which" counts as Cancel.
	case kReplaceAnswered:
		// Only for the name asked about: the field may have changed since.
		if (message->GetInt32("which", 0) == 1 && fName != NULL && !IsHidden() &&
		    strcmp(message->GetString("name", ""), fName->Text()) == 0)
			_Choose(true);
		break;
	case kParentPressed: {
		if (fFolder == "/")
			break;
		// "/home/user" gives "/home". For "/home" the slash is at 0 and substr() would return an
		// empty string, so the root is named outright.
		size_t slash = fFolder.rfind('/');
		Enter(slash == 0 ? "/" : fFolder.substr(0, slash));
		break;
	}
	default:
		BWindow::MessageReceived(message);
	}
}

} // namespace BPrivate

using BPrivate::FilePanelWindow;

BFilePanel::BFilePanel(file_panel_mode mode, BMessenger* target, const entry_ref* directory,
                       uint32 nodeFlavors, bool allowMultipleSelection, BMessage* message,
                       BRefFilter* filter, bool modal, bool hideWhenDone)
    : fWindow(new FilePanelWindow(this, mode, modal, allowMultipleSelection))
{
	// The window is locked by this thread until its first Show().
	if (target != NULL)
		fWindow->fTarget = *target;
	if (message != NULL)
		fWindow->fMessage = new BMessage(*message);
	// The filter and flavors are set before Enter() below, because List() already applies the
	// filter.
	fWindow->fFilter = filter;
	fWindow->fFlavors = nodeFlavors != 0 ? nodeFlavors : uint32(B_FILE_NODE);
	fWindow->fHideWhenDone = hideWhenDone;
	std::string folder;
	// An unusable or absent starting directory is replaced by startFolder().
	if (!pathOfRef(directory, &folder) || !isFolder(folder))
		folder = startFolder();
	fWindow->Enter(folder);
}

BFilePanel::~BFilePanel()
{
	// Quit() has to be called with the lock held and deletes the window, so no Unlock() follows.
	if (fWindow->Lock()) {
		fWindow->fMayQuit = true;
		fWindow->Quit();
	}
}

void BFilePanel::Show()
{
	// The first Show() starts the window's thread and gives up the lock held since construction,
	// so it belongs in the constructing thread. Later calls lock as usual and read the folder
	// again if the panel was hidden.
	if (!fWindow->fShownOnce) {
		fWindow->fShownOnce = true;
		fWindow->List();
		fWindow->Show();
		return;
	}
	if (!fWindow->Lock())
		return;
	if (fWindow->IsHidden()) {
		fWindow->List();
		fWindow->Show();
	} else {
		fWindow->Activate();
	}
	fWindow->Unlock();
}

void BFilePanel::Hide()
{
	if (!fWindow->fShownOnce || !fWindow->Lock())
		return;
	fWindow->Hidden();
	fWindow->Unlock();
}

void FilePanelWindow::Hidden()
{
	_Done();
}

bool BFilePanel::IsShowing() const
{
	if (!fWindow->fShownOnce || !fWindow->Lock())
		return false;
	bool showing = !fWindow->IsHidden();
	fWindow->Unlock();
	return showing;
}

// An empty hook, called by _Done() after the window is hidden.
void BFilePanel::WasHidden() {}

void BFilePanel::SelectionChanged() {}

void BFilePanel::SendMessage(const BMessenger* target, BMessage* message)
{
	if (target != NULL && message != NULL)
		target->SendMessage(message);
}

BWindow* BFilePanel::Window() const
{
	return fWindow;
}

// The calls below lock the window: its thread reads the same state.
namespace {
// Holds the window's lock for a scope and releases it only if it was obtained. A thread that
// already has the lock may take it again, so these calls also work from the window's own thread.
class WindowLock
{
public:
	explicit WindowLock(BWindow* window) : fWindow(window), fLocked(window->Lock()) {}
	~WindowLock()
	{
		if (fLocked)
			fWindow->Unlock();
	}
	bool IsLocked() const { return fLocked; }

private:
	BWindow* fWindow;
	bool fLocked;
};
} // namespace

BMessenger BFilePanel::Messenger() const
{
	WindowLock lock(fWindow);
	return fWindow->fTarget;
}

file_panel_mode BFilePanel::PanelMode() const
{
	// Read without the lock: the mode is set in the window's constructor and not changed
	// afterwards.
	return fWindow->fMode;
}

BRefFilter* BFilePanel::RefFilter() const
{
	WindowLock lock(fWindow);
	return fWindow->fFilter;
}

bool BFilePanel::HidesWhenDone() const
{
	WindowLock lock(fWindow);
	return fWindow->fHideWhenDone;
}

void BFilePanel::GetPanelDirectory(entry_ref* ref) const
{
	if (ref == NULL)
		return;
	WindowLock lock(fWindow);
	get_ref_for_path(fWindow->fFolder.c_str(), ref);
}

void BFilePanel::SetTarget(BMessenger target)
{
	WindowLock lock(fWindow);
	fWindow->fTarget = target;
}

void BFilePanel::SetMessage(BMessage* message)
{
	WindowLock lock(fWindow);
	delete fWindow->fMessage;
	// Copied, so the caller keeps its own message. NULL goes back to the standard code.
	fWindow->fMessage = message != NULL ? new BMessage(*message) : NULL;
}

void BFilePanel::SetRefFilter(BRefFilter* filter)
{
	WindowLock lock(fWindow);
	fWindow->fFilter = filter;
	// The new filter takes effect at once, which also drops the current selection.
	fWindow->List();
}

void BFilePanel::SetButtonLabel(file_panel_button button, const char* label)
{
	WindowLock lock(fWindow);
	(button == B_CANCEL_BUTTON ? fWindow->fCancel : fWindow->fDefault)->SetLabel(label);
}

void BFilePanel::SetSaveText(const char* text)
{
	WindowLock lock(fWindow);
	// An open panel has no name field, and the text is then ignored.
	if (fWindow->fName != NULL)
		fWindow->fName->SetText(text);
}

void BFilePanel::SetHideWhenDone(bool hideWhenDone)
{
	WindowLock lock(fWindow);
	fWindow->fHideWhenDone = hideWhenDone;
}

// The entry, directory and ref forms all end in the path form below; an argument that gives no
// path leaves the folder unchanged.
void BFilePanel::SetPanelDirectory(const BEntry* entry)
{
	BPath path;
	if (entry == NULL || entry->GetPath(&path) != B_OK)
		return;
	SetPanelDirectory(path.Path());
}

void BFilePanel::SetPanelDirectory(const BDirectory* directory)
{
	BEntry entry;
	if (directory == NULL || directory->GetEntry(&entry) != B_OK)
		return;
	SetPanelDirectory(&entry);
}

void BFilePanel::SetPanelDirectory(const entry_ref* ref)
{
	std::string path;
	if (pathOfRef(ref, &path))
		SetPanelDirectory(path.c_str());
}

void BFilePanel::SetPanelDirectory(const char* path)
{
	if (path == NULL)
		return;
	WindowLock lock(fWindow);
	fWindow->Enter(path);
}

void BFilePanel::Refresh()
{
	WindowLock lock(fWindow);
	fWindow->List();
}

void BFilePanel::Rewind()
{
	WindowLock lock(fWindow);
	fWindow->fNextSelected = 0;
}

// Returns one selected entry per call. Past the last one CurrentSelection() gives -1, ItemAt()
// finds no item, and B_ENTRY_NOT_FOUND ends the loop.
status_t BFilePanel::GetNextSelectedRef(entry_ref* ref)
{
	if (ref == NULL)
		return B_BAD_VALUE;
	WindowLock lock(fWindow);
	int32 index = fWindow->fList->CurrentSelection(fWindow->fNextSelected);
	FileItem* item = dynamic_cast<FileItem*>(fWindow->fList->ItemAt(index));
	if (item == NULL)
		return B_ENTRY_NOT_FOUND;
	// Advanced only on success, so calls past the end do not move it further.
	fWindow->fNextSelected++;
	*ref = item->Ref();
	return B_OK;
}
