// BFilePanel: open and save panels as windows that list a folder, chosen
// from with clicks and keys through the display, and the messages that reach
// their target.

#include <FilePanel.h>

#include <Alert.h>
#include <Autolock.h>
#include <Button.h>
#include <Entry.h>
#include <ListView.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <Node.h>
#include <Path.h>
#include <StringItem.h>
#include <StringView.h>
#include <TextControl.h>
#include <Window.h>

#include "MessageInbox.h"
#include "WindowTestFixture.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace platform::testing;

namespace {

// Stands for the application that opened the panel. It handles messages in its own thread, so a
// test waits for idle before it takes them from the inbox.
class InboxLooper : public BLooper
{
public:
	explicit InboxLooper(MessageInbox* inbox) : BLooper("panel target"), fInbox(inbox) {}
	void MessageReceived(BMessage* message) override { fInbox->Add(*message); }

private:
	MessageInbox* fInbox;
};

// Counts its hooks; they run in the panel's window thread.
class CountingPanel : public BFilePanel
{
public:
	using BFilePanel::BFilePanel;
	void WasHidden() override { fHidden++; }
	void SelectionChanged() override { fSelectionChanges++; }
	// Atomic because the window's thread counts while the test's thread reads.
	std::atomic<int32> fHidden{0};
	std::atomic<int32> fSelectionChanges{0};
};

class FilePanelTest : public WindowTestFixture
{
protected:
	void SetUp() override
	{
		WindowTestFixture::SetUp();
		// TMPDIR has to be set by now, since a std::string cannot be built from a null pointer.
		// mkdtemp writes the final name over the X characters in place, so it needs the string's
		// own buffer.
		std::string pattern = std::string(getenv("TMPDIR")) + "/panel-XXXXXX";
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		// Symbolic links are resolved here because the tests compare this path as text with the
		// paths the panel reports.
		fRoot = std::filesystem::canonical(pattern).string();
		std::filesystem::create_directories(fRoot + "/docs/inner");
		for (const char* name : {"notes.txt", "picture.png", "Zeta", ".hidden", "docs/report.txt"})
			std::ofstream(fRoot + "/" + name) << "data\n";
		ASSERT_EQ(get_ref_for_path(fRoot.c_str(), &fRootRef), B_OK);
		fTargetLooper = new InboxLooper(&fInbox);
		fTargetLooper->Run();
		fTarget = BMessenger(fTargetLooper);
	}

	// Quit needs the lock and deletes the looper. The panels are local to the test bodies, so they
	// are gone before their target is, and the folder is removed once neither can use it.
	void TearDown() override
	{
		if (fTargetLooper->Lock())
			fTargetLooper->Quit();
		std::filesystem::remove_all(fRoot);
		WindowTestFixture::TearDown();
	}

	// Gives NULL when the view is missing or of another class. The lock ends with this call, so
	// callers take it again before they read the list.
	static BListView* List(BFilePanel* panel)
	{
		BAutolock lock(panel->Window());
		return dynamic_cast<BListView*>(panel->Window()->FindView("file list"));
	}

	static BView* Find(BFilePanel* panel, const char* name)
	{
		BAutolock lock(panel->Window());
		return panel->Window()->FindView(name);
	}

	static std::vector<std::string> Rows(BFilePanel* panel)
	{
		BListView* list = List(panel);
		BAutolock lock(panel->Window());
		std::vector<std::string> rows;
		for (int32 i = 0; i < list->CountItems(); i++)
			rows.push_back(static_cast<BStringItem*>(list->ItemAt(i))->Text());
		return rows;
	}

	// Where a person clicks the row with this name, in window coordinates.
	static BPoint RowPoint(BFilePanel* panel, const std::string& name)
	{
		BListView* list = List(panel);
		BPoint center = CenterOf(list);
		BAutolock lock(panel->Window());
		for (int32 i = 0; i < list->CountItems(); i++) {
			if (name == static_cast<BStringItem*>(list->ItemAt(i))->Text()) {
				// Moves from the list's center to the row by the row's offset from the center of
				// the visible bounds, which also allows for scrolling. With bounds (0, 0, 299,
				// 199) and a row at (0, 40, 299, 59) the offset is 60 - 149.5 = -89.5 across and
				// 49.5 - 99.5 = -50 down. The 60 lands right of the icon, and the icon test counts
				// on it.
				BRect row = list->ItemFrame(i);
				BRect bounds = list->Bounds();
				return center +
				       BPoint(row.left + 60 - (bounds.left + bounds.right) / 2,
				              (row.top + row.bottom) / 2 - (bounds.top + bounds.bottom) / 2);
			}
		}
		// Records the failure without ending the test; the caller goes on with a point outside the
		// window's content.
		ADD_FAILURE() << "no row " << name;
		return BPoint(-1, -1);
	}

	void ClickRow(BFilePanel* panel, const std::string& name, int32 clicks = 1,
	              uint32 modifiers = 0)
	{
		Click(panel->Window(), RowPoint(panel, name), clicks, B_PRIMARY_MOUSE_BUTTON, modifiers);
		ASSERT_TRUE(WaitForIdle());
	}

	void Press(BFilePanel* panel, const char* button)
	{
		Click(panel->Window(), CenterOf(Find(panel, button)));
		ASSERT_TRUE(WaitForIdle());
	}

	// A ref whose path cannot be found gives an empty string, which then fails the comparison in
	// the test.
	std::string PathOf(const entry_ref& ref)
	{
		BEntry entry(&ref);
		BPath path;
		entry.GetPath(&path);
		return path.Path() != NULL ? path.Path() : "";
	}

	// Reads the field's entries in order until FindRef fails, so a missing field gives an empty
	// list. Save messages keep their folder in "directory", not in "refs".
	std::vector<std::string> RefPaths(const BMessage& message, const char* field = "refs")
	{
		std::vector<std::string> paths;
		entry_ref ref;
		for (int32 i = 0; message.FindRef(field, i, &ref) == B_OK; i++)
			paths.push_back(PathOf(ref));
		return paths;
	}

	std::string fRoot;
	entry_ref fRootRef;
	MessageInbox fInbox;
	InboxLooper* fTargetLooper = NULL;
	BMessenger fTarget;
};

TEST_F(FilePanelTest, OpenPanelListsTheFolderAndSendsTheChosenFile)
{
	CountingPanel panel(B_OPEN_PANEL, &fTarget, &fRootRef);
	EXPECT_FALSE(panel.IsShowing());
	panel.Show();
	ASSERT_TRUE(WaitForIdle());
	EXPECT_TRUE(panel.IsShowing());
	EXPECT_EQ(panel.PanelMode(), B_OPEN_PANEL);
	// Folders first, then by name without case; dot files are not listed.
	EXPECT_EQ(Rows(&panel), (std::vector<std::string>{"docs", "notes.txt", "picture.png", "Zeta"}));
	{
		BAutolock lock(panel.Window());
		// Find takes the window's lock again. That works because a looper's lock nests within one
		// thread.
		EXPECT_STREQ(static_cast<BStringView*>(Find(&panel, "path"))->Text(), fRoot.c_str());
	}

	ClickRow(&panel, "notes.txt");
	EXPECT_EQ(panel.fSelectionChanges, 1);
	entry_ref selected;
	// Starts the walk over the selection from its beginning. With one file selected, the second
	// call must report B_ENTRY_NOT_FOUND as the end.
	panel.Rewind();
	ASSERT_EQ(panel.GetNextSelectedRef(&selected), B_OK);
	EXPECT_EQ(PathOf(selected), fRoot + "/notes.txt");
	EXPECT_EQ(panel.GetNextSelectedRef(&selected), B_ENTRY_NOT_FOUND);

	Press(&panel, "default button");
	std::vector<BMessage> received = fInbox.Take(B_REFS_RECEIVED);
	ASSERT_EQ(received.size(), 1u);
	EXPECT_EQ(RefPaths(received[0]), std::vector<std::string>{fRoot + "/notes.txt"});
	EXPECT_FALSE(panel.IsShowing());
	EXPECT_EQ(panel.fHidden, 1);
}

TEST_F(FilePanelTest, DoubleClicksOpenFoldersAndChooseFiles)
{
	BFilePanel panel(B_OPEN_PANEL, &fTarget, &fRootRef);
	panel.Show();
	ASSERT_TRUE(WaitForIdle());

	ClickRow(&panel, "docs", 2);
	EXPECT_EQ(Rows(&panel), (std::vector<std::string>{"inner", "report.txt"}));
	entry_ref folder;
	panel.GetPanelDirectory(&folder);
	EXPECT_EQ(PathOf(folder), fRoot + "/docs");
	// Entering a folder is not a choice, so nothing may have been sent to the target.
	EXPECT_TRUE(fInbox.Take(B_REFS_RECEIVED).empty());

	Press(&panel, "parent button");
	EXPECT_EQ(Rows(&panel).size(), 4u);
	panel.GetPanelDirectory(&folder);
	EXPECT_EQ(PathOf(folder), fRoot);

	ClickRow(&panel, "Zeta", 2);
	std::vector<BMessage> received = fInbox.Take(B_REFS_RECEIVED);
	ASSERT_EQ(received.size(), 1u);
	EXPECT_EQ(RefPaths(received[0]), std::vector<std::string>{fRoot + "/Zeta"});
	EXPECT_FALSE(panel.IsShowing());

	// Shown again, it lists the folder anew.
	std::ofstream(fRoot + "/added") << "x";
	panel.Show();
	ASSERT_TRUE(WaitForIdle());
	// "added" comes before "docs" by name, but the folder still leads the list.
	EXPECT_EQ(Rows(&panel),
	          (std::vector<std::string>{"docs", "added", "notes.txt", "picture.png", "Zeta"}));
	panel.Hide();
	ASSERT_TRUE(WaitForIdle());
	EXPECT_FALSE(panel.IsShowing());
}

TEST_F(FilePanelTest, ChoosesSeveralFilesWithCommandClicks)
{
	BFilePanel panel(B_OPEN_PANEL, &fTarget, &fRootRef);
	panel.Show();
	ASSERT_TRUE(WaitForIdle());
	ClickRow(&panel, "notes.txt");
	// Command adds the row to the selection, where a plain click would replace it. Enter then
	// sends both files in one message.
	ClickRow(&panel, "Zeta", 1, B_COMMAND_KEY);
	TypeKey(panel.Window(), B_ENTER);
	ASSERT_TRUE(WaitForIdle());
	std::vector<BMessage> received = fInbox.Take(B_REFS_RECEIVED);
	ASSERT_EQ(received.size(), 1u);
	EXPECT_EQ(RefPaths(received[0]),
	          (std::vector<std::string>{fRoot + "/notes.txt", fRoot + "/Zeta"}));
}

TEST_F(FilePanelTest, SavePanelSendsTheFolderAndTheName)
{
	BFilePanel panel(B_SAVE_PANEL, &fTarget, &fRootRef);
	panel.SetSaveText("draft.txt");
	panel.Show();
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(panel.Window()->Title(), std::string("Save"));

	// Typed into the name field and confirmed with Enter.
	Click(panel.Window(), CenterOf(Find(&panel, "name")));
	ASSERT_TRUE(WaitForIdle());
	// The click may have put the caret anywhere in the text, so End comes first. Three Backspaces
	// then cut "draft.txt" to "draft.", and typing "md" makes it "draft.md".
	TypeKey(panel.Window(), B_END);
	TypeKey(panel.Window(), B_BACKSPACE);
	TypeKey(panel.Window(), B_BACKSPACE);
	TypeKey(panel.Window(), B_BACKSPACE);
	TypeString(panel.Window(), "md");
	TypeKey(panel.Window(), B_ENTER);
	ASSERT_TRUE(WaitForIdle());
	std::vector<BMessage> received = fInbox.Take(B_SAVE_REQUESTED);
	ASSERT_EQ(received.size(), 1u);
	EXPECT_EQ(RefPaths(received[0], "directory"), std::vector<std::string>{fRoot});
	EXPECT_STREQ(received[0].GetString("name", ""), "draft.md");

	// A click on a file takes its name; a folder's double click enters it.
	panel.Show();
	ASSERT_TRUE(WaitForIdle());
	ClickRow(&panel, "docs", 2);
	ClickRow(&panel, "report.txt");
	{
		BAutolock lock(panel.Window());
		EXPECT_STREQ(static_cast<BTextControl*>(Find(&panel, "name"))->Text(), "report.txt");
	}
	// The name exists: the panel asks before it is replaced.
	Press(&panel, "default button");
	BAlert* alert = FindAlert("Replace");
	ASSERT_NE(alert, nullptr);
	EXPECT_EQ(AlertText(alert), "The file \"report.txt\" already exists in the specified "
	                            "folder. Do you want to replace it?");
	EXPECT_EQ(AlertButtonLabels(alert), (std::vector<std::string>{"Cancel", "Replace"}));
	// Escape stands for Cancel: nothing is sent and the panel stays open for another try.
	ASSERT_EQ(PressAlertKey(alert, B_ESCAPE), B_OK);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_TRUE(fInbox.Take(B_SAVE_REQUESTED).empty());
	EXPECT_TRUE(panel.IsShowing());

	Press(&panel, "default button");
	alert = FindAlert("Replace");
	ASSERT_NE(alert, nullptr);
	// Index 1 is "Replace" in the labels checked above.
	ASSERT_EQ(PressAlertButton(alert, 1), B_OK);
	ASSERT_TRUE(WaitForIdle());
	received = fInbox.Take(B_SAVE_REQUESTED);
	ASSERT_EQ(received.size(), 1u);
	EXPECT_EQ(RefPaths(received[0], "directory"), std::vector<std::string>{fRoot + "/docs"});
	EXPECT_STREQ(received[0].GetString("name", ""), "report.txt");
	EXPECT_FALSE(panel.IsShowing());

	// The name of a folder opens it.
	panel.SetPanelDirectory(fRoot.c_str());
	// With the panel back in the root folder, "docs" names a folder there, so the default button
	// enters it and sends no save request.
	panel.SetSaveText("docs");
	panel.Show();
	ASSERT_TRUE(WaitForIdle());
	Press(&panel, "default button");
	EXPECT_TRUE(fInbox.Take(B_SAVE_REQUESTED).empty());
	entry_ref folder;
	panel.GetPanelDirectory(&folder);
	EXPECT_EQ(PathOf(folder), fRoot + "/docs");
	panel.Hide();
}

// An empty name, a name with a slash and the two dot names must each be refused with the panel
// left open, which is why one panel can serve the whole loop.
TEST_F(FilePanelTest, SavePanelSendsNothingForAnUnusableName)
{
	const char* names[] = {"", "a/b", "..", "."};
	BFilePanel panel(B_SAVE_PANEL, &fTarget, &fRootRef);
	panel.Show();
	ASSERT_TRUE(WaitForIdle());
	for (const char* name : names) {
		panel.SetSaveText(name);
		Press(&panel, "default button");
		EXPECT_TRUE(fInbox.Take(B_SAVE_REQUESTED).empty()) << name;
		EXPECT_TRUE(panel.IsShowing()) << name;
	}
	panel.Hide();
}

TEST_F(FilePanelTest, CancelAndTheCloseBoxSendCancelAndHide)
{
	BMessage custom('Opn!');
	custom.AddString("purpose", "import");
	// The custom message replaces the usual B_REFS_RECEIVED. A cancel still arrives as B_CANCEL,
	// with the custom code in "old_what" and the panel's address in "source", so a target can tell
	// which panel it came from.
	CountingPanel panel(B_OPEN_PANEL, &fTarget, &fRootRef, 0, true, &custom);
	panel.Show();
	ASSERT_TRUE(WaitForIdle());
	Press(&panel, "cancel button");
	std::vector<BMessage> cancels = fInbox.Take(B_CANCEL);
	ASSERT_EQ(cancels.size(), 1u);
	EXPECT_EQ(cancels[0].GetInt32("old_what", 0), int32('Opn!'));
	void* source = NULL;
	EXPECT_EQ(cancels[0].FindPointer("source", &source), B_OK);
	EXPECT_EQ(source, &panel);
	EXPECT_FALSE(panel.IsShowing());
	EXPECT_EQ(panel.fHidden, 1);

	// The close box asks the window to quit: the panel cancels and stays.
	panel.Show();
	ASSERT_TRUE(WaitForIdle());
	// Posted to the window, so it is handled in the window's own thread, as a click on the close
	// box would be. The panel can be shown again afterwards.
	panel.Window()->PostMessage(B_QUIT_REQUESTED);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(fInbox.Take(B_CANCEL).size(), 1u);
	EXPECT_FALSE(panel.IsShowing());

	// The panel's own message carries its fields and the refs.
	panel.Show();
	ASSERT_TRUE(WaitForIdle());
	ClickRow(&panel, "picture.png", 2);
	std::vector<BMessage> received = fInbox.Take('Opn!');
	ASSERT_EQ(received.size(), 1u);
	EXPECT_STREQ(received[0].GetString("purpose", ""), "import");
	EXPECT_EQ(RefPaths(received[0]), std::vector<std::string>{fRoot + "/picture.png"});
}

// Lists only what passes: text files and folders.
class TextFilter : public BRefFilter
{
public:
	// Folders pass whatever their type, so they stay in the list to be entered. Comparing five
	// characters accepts any type that starts with "text/"; in the test this drops picture.png and
	// Zeta and keeps notes.txt.
	bool Filter(const entry_ref*, BNode*, struct stat* st, const char* type) override
	{
		return S_ISDIR(st->st_mode) || strncmp(type, "text/", 5) == 0;
	}
};

TEST_F(FilePanelTest, FiltersAndFolderPanels)
{
	TextFilter filter;
	// The filter is declared before the panel, so it is destroyed after it and the panel's pointer
	// stays valid. B_DIRECTORY_NODE makes this a panel for choosing folders.
	BFilePanel panel(B_OPEN_PANEL, &fTarget, &fRootRef, B_DIRECTORY_NODE, false, NULL, &filter);
	panel.Show();
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Rows(&panel), (std::vector<std::string>{"docs", "notes.txt"}));
	EXPECT_EQ(panel.RefFilter(), &filter);

	// A folder panel chooses the selected folder instead of entering it...
	ClickRow(&panel, "docs");
	Press(&panel, "default button");
	std::vector<BMessage> received = fInbox.Take(B_REFS_RECEIVED);
	ASSERT_EQ(received.size(), 1u);
	EXPECT_EQ(RefPaths(received[0]), std::vector<std::string>{fRoot + "/docs"});

	// ...and the folder shown when nothing is selected; files are not chosen.
	panel.SetPanelDirectory((fRoot + "/docs").c_str());
	panel.SetRefFilter(NULL);
	panel.SetButtonLabel(B_DEFAULT_BUTTON, "Choose");
	panel.Show();
	ASSERT_TRUE(WaitForIdle());
	{
		BAutolock lock(panel.Window());
		EXPECT_STREQ(static_cast<BButton*>(Find(&panel, "default button"))->Label(), "Choose");
	}
	// The filter is off by now, so the file can be listed and selected. In a folder panel it is
	// still no valid choice, and the button sends nothing.
	ClickRow(&panel, "report.txt");
	Press(&panel, "default button");
	EXPECT_TRUE(fInbox.Take(B_REFS_RECEIVED).empty());
	{
		BAutolock lock(panel.Window());
		// With no row selected, the same button press now means the folder on show.
		List(&panel)->DeselectAll();
	}
	Press(&panel, "default button");
	received = fInbox.Take(B_REFS_RECEIVED);
	ASSERT_EQ(received.size(), 1u);
	EXPECT_EQ(RefPaths(received[0]), std::vector<std::string>{fRoot + "/docs"});
}

TEST_F(FilePanelTest, RowsShowTheirTypesMiniIcon)
{
	BFilePanel panel(B_OPEN_PANEL, &fTarget, &fRootRef);
	panel.Show();
	ASSERT_TRUE(WaitForIdle());
	BPoint folderRow = RowPoint(&panel, "docs");
	BPoint textRow = RowPoint(&panel, "notes.txt");
	Image image = Capture(panel.Window());
	// The icon sits left of the name: the folder's yellow in the first row,
	// none in the text file's row.
	const rgb_color folderYellow = {255, 203, 70, 255};
	// RowPoint puts x 60 to the right of the row's left edge, so x - 60 to x - 40 covers the first
	// 20 pixels of the row, where the icon is. Eight pixels up and down from the middle take in
	// its height.
	BRect folderIcon(folderRow.x - 60, folderRow.y - 8, folderRow.x - 40, folderRow.y + 8);
	BRect textIcon(textRow.x - 60, textRow.y - 8, textRow.x - 40, textRow.y + 8);
	EXPECT_GT(image.CountPixels(folderYellow, folderIcon), 30);
	EXPECT_EQ(image.CountPixels(folderYellow, textIcon), 0);
	const rgb_color white = {255, 255, 255, 255};
	// Finding white here shows that the rectangle lies on drawn content, so the count of zero
	// yellow is not due to looking in the wrong place.
	EXPECT_GT(image.CountPixels(white, textIcon), 30);
	panel.Hide();
}

} // namespace
