// The folder pop-up driven through its menu, its string requester and its
// alerts: files listed and loaded into the slave view, new, delete and
// rename, what is disabled while nothing is shown, names that would leave
// the folder, symbolic links pointing out of it, and saves that fail.

#include <LumoPupMsgList.h>

#include <CheckBox.h>
#include <Errors.h>
#include <Font.h>
#include <LumoIntrnLoc.h>
#include <LumoLocale.h>
#include <Messenger.h>
#include <PopUpMenu.h>
#include <TextControl.h>

#include "PupTestSupport.h"

#include <sys/stat.h>

#include <future>

using namespace pup_testing;

namespace {

// Posted by the pop-up whenever what it shows changes, also when it falls back to showing nothing.
const uint32 kShown = 'shwn';
// Makes the window save the shown file, as an application's Save button.
const uint32 kSaveShown = 'save';

// The slave view as a test sees it: the values of its two controls and whether the box as a whole
// is enabled.
struct Form
{
	std::string title;
	bool done;
	bool enabled;
};

bool operator==(const Form& a, const Form& b)
{
	return a.title == b.title && a.done == b.done && a.enabled == b.enabled;
}

// GoogleTest uses this to print both sides of a failed comparison in readable form.
std::ostream& operator<<(std::ostream& out, const Form& form)
{
	return out << "{\"" << form.title << "\", " << (form.done ? "done" : "not done") << ", "
	           << (form.enabled ? "enabled" : "disabled") << "}";
}

// What the pop-up shows: its marked item and whether the two commands, the
// pop-up and its slave view can be used.
struct Shown
{
	// Empty when no item is marked.
	std::string marked;
	bool commands;
	bool pup;
};

bool operator==(const Shown& a, const Shown& b)
{
	return a.marked == b.marked && a.commands == b.commands && a.pup == b.pup;
}

std::ostream& operator<<(std::ostream& out, const Shown& shown)
{
	return out << "{marked \"" << shown.marked << "\", commands " << (shown.commands ? "on" : "off")
	           << ", pop-up " << (shown.pup ? "on" : "off") << "}";
}

// The pop-up itself stays usable, because "New…" must be reachable while there is no file to show.
const Shown kNothingShown = {"", false, true};

// The field names equal the names of the controls made in Open, which is how a file written from
// this message finds its way into the form.
BMessage FormState(const char* title, bool done)
{
	BMessage state;
	state.AddString("title", title);
	state.AddBool("done", done);
	return state;
}

// The names readdir gives, in its order.
std::vector<std::string> DirectoryOrder(const fs::path& folder)
{
	std::vector<std::string> names;
	// The order is up to the file system, and the menu is expected to follow it. Tests with
	// several files compare against this list instead of assuming a sorted one. The iterator
	// throws if the folder is missing.
	for (const auto& entry : fs::directory_iterator(folder))
		names.push_back(entry.path().filename().string());
	return names;
}

std::vector<std::string> WithCommands(std::vector<std::string> names)
{
	// The separator has no label and shows up as "". The argument is a copy, so the caller's list
	// is not touched.
	names.insert(names.end(), {"", "New…", "Delete Current", "Rename Current…"});
	return names;
}

// Builds a window with a small form and the pop-up that fills it, and offers helpers for working
// it as a user would. Open must run first, since the other window helpers use the pointers it
// sets.
class PupMsgListTest : public PupFixture
{
protected:
	void SetUp() override
	{
		PupFixture::SetUp();
		fRoot = ScratchFolder();
		// Two levels deep and not created here, so that the pop-up has to make the parents as
		// well. From inside this folder "../../outside" leads to fOutside.
		fFolder = fRoot / "states" / "forms";
		fOutside = fRoot / "outside";
		fs::create_directories(fOutside);
	}

	void TearDown() override
	{
		PupFixture::TearDown();
		// Drops a translation table that a test may have loaded; the other tests look for the
		// English command labels.
		LumoIntrnLoc::Load(NULL);
	}

	// Creates the folder when needed, so files can be put in place before Open reads it.
	void WriteState(const char* name, const char* title, bool done)
	{
		fs::create_directories(fFolder);
		WriteBytes(fFolder / name, Flattened(FormState(title, done)));
	}

	// The pop-up below the slave view's controls, inside it or after it.
	PupWindow* Open(bool insideSlaveView = false)
	{
		PupWindow* window = new PupWindow(&fInbox);
		LumoBox* root = new LumoBox();
		// Everything added up to CloseBox goes into the slave view. Adding the pop-up before or
		// after that call decides whether it is disabled along with the box or stands beside it.
		fSlave = root->OpenVerticalBox("Form", 0, NULL);
		fTitle = root->AddTextControl("Title", "title", NULL, 0);
		fDone = root->AddCheckBox("Done", "done", NULL, 0);
		fPup = new LumoPupMsgList("Saved", BPath(fFolder.c_str()), kShown, fSlave);
		if (insideSlaveView)
			root->AddView(fPup, NULL, NULL);
		root->CloseBox();
		if (!insideSlaveView)
			root->AddView(fPup, NULL, NULL);
		// Runs SlaveViewChanged from the window's message handling, as an application would, when
		// a test posts kSaveShown. Other messages return false and are left to the window.
		window->SetHook([this](BMessage* message) {
			if (message->what != kSaveShown)
				return false;
			fPup->SlaveViewChanged(NULL);
			return true;
		});
		window->SetRoot(root);
		window->Show();
		EXPECT_TRUE(WaitForIdle());
		// FormShown, EditForm and PupShown lock this window, so they belong after Open and before
		// the window is closed.
		fWindow = window;
		return window;
	}

	Form FormShown()
	{
		return Locked(fWindow, [this] {
			return Form{fTitle->Text(), fDone->Value() != 0, fSlave->IsEnabled()};
		});
	}

	// Changes the controls and nothing on disk; the edits reach a file through kSaveShown or
	// "New…".
	void EditForm(const char* title, bool done)
	{
		Locked(fWindow, [&] {
			fTitle->SetText(title);
			fDone->SetValue(done);
		});
	}

	Shown PupShown()
	{
		return Locked(fWindow, [this] {
			BMenu* menu = fPup->Menu();
			BMenuItem* marked = menu->FindMarked();
			int32 count = menu->CountItems();
			// Delete and Rename are the last two items. The count check covers a menu that
			// couldn't be built and has no items at all; both then read as off.
			bool deleteOn = count >= 2 && menu->ItemAt(count - 2)->IsEnabled();
			bool renameOn = count >= 2 && menu->ItemAt(count - 1)->IsEnabled();
			// The two commands must go on and off together, which is why Shown has a single flag
			// for them.
			EXPECT_EQ(deleteOn, renameOn);
			return Shown{marked != NULL && marked->Label() != NULL ? marked->Label() : "",
			             deleteOn && renameOn, fPup->IsEnabled()};
		});
	}

	std::vector<std::string> Labels()
	{
		return Locked(fWindow, [this] { return LabelsOf(fPup->Menu()); });
	}

	// Taking removes the commands from the inbox, so each call counts those that came since the
	// last one. Some tests call it just to discard what Open caused.
	size_t TakeShownCommands() { return fInbox.Take(kShown).size(); }

	// Opens the menu and chooses the item with this label.
	void Choose(const char* label)
	{
		// Waits for the window to become idle afterwards, so it doesn't suit a choice that opens a
		// blocking alert; ClickMenuItem is for those. The string requester doesn't block the
		// window and can be opened this way.
		BWindow* menu = OpenMenuField(fPup);
		ASSERT_NE(menu, nullptr);
		ASSERT_TRUE(ChooseMenuItem(menu, label)) << label;
		ASSERT_TRUE(WaitForIdle());
	}

	// The open string requester: checks its text, types, then Enter.
	void AnswerRequester(const char* expectedInitial, const char* typed)
	{
		BAlert* requester = FindAlert("string req");
		ASSERT_NE(requester, nullptr);
		// The cast gives NULL both for a missing view and for one of another class, and the check
		// below catches either.
		BTextControl* field = Locked(requester, [requester] {
			return dynamic_cast<BTextControl*>(requester->FindView("name"));
		});
		ASSERT_NE(field, nullptr);
		EXPECT_EQ(Locked(requester, [field] { return std::string(field->Text()); }),
		          expectedInitial);
		// The initial text is selected when the field gets the focus, so typing replaces it. An
		// empty string would leave it in place.
		TypeString(requester, typed);
		TypeKey(requester, B_ENTER);
		// The requester has to be gone before waiting for idle, so that its answer has been sent
		// by then and the wait covers its handling.
		ASSERT_TRUE(WaitUntil([] { return FindWindow("string req") == NULL; }));
		ASSERT_TRUE(WaitForIdle());
	}

	// The requester for a new file must start out empty.
	void NewFile(const char* name)
	{
		ASSERT_NO_FATAL_FAILURE(Choose("New…"));
		ASSERT_NO_FATAL_FAILURE(AnswerRequester("", name));
	}

	// The requester for a rename must start with the current name, which the caller passes for
	// that check.
	void RenameShown(const char* currentName, const char* name)
	{
		ASSERT_NO_FATAL_FAILURE(Choose("Rename Current…"));
		ASSERT_NO_FATAL_FAILURE(AnswerRequester(currentName, name));
	}

	// Clicks the item in the open menu and returns at once: the choice may
	// open an alert that keeps the window busy.
	void ClickMenuItem(const char* label)
	{
		BWindow* menu = OpenMenuField(fPup);
		ASSERT_NE(menu, nullptr);
		BRect frame = Locked(fWindow, [this, label] {
			BMenuItem* item = fPup->Menu()->FindItem(label);
			// A label that isn't in the menu gives an invalid rectangle, which the ASSERT below
			// reports with the label instead of clicking somewhere else.
			return item != NULL ? item->Frame() : BRect();
		});
		ASSERT_TRUE(frame.IsValid()) << label;
		Click(menu, BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2));
	}

	// What a requester would send, with any bytes as the name.
	void PostTypedName(uint32 what, const std::string& bytes)
	{
		BMessage message(what);
		// AddString would stop at the first NUL. Raw data with its size keeps the bytes behind it:
		// "al\0pha" has 6 bytes and travels as 7 with the closing NUL.
		std::string data = bytes + '\0';
		message.AddData("logtext", B_STRING_TYPE, data.data(), data.size());
		// Goes straight to the pop-up, where the requester's answer would arrive, so no requester
		// needs to be open.
		ASSERT_EQ(BMessenger(fPup).SendMessage(&message), B_OK);
	}

	fs::path fRoot;
	fs::path fFolder;
	// Lies beside the pop-up's folder tree. Whatever a name or link tries, its content must stay
	// as the test wrote it.
	fs::path fOutside;
	PupWindow* fWindow = NULL;
	// This and the pointers below are set anew by Open and are good until that window is closed.
	LumoBox* fSlave = NULL;
	BTextControl* fTitle = NULL;
	BCheckBox* fDone = NULL;
	LumoPupMsgList* fPup = NULL;
};

// #pragma mark - Building

TEST_F(PupMsgListTest, BuildsItsField)
{
	LumoLocale::localeMsg.AddString("Saved", "Gespeichert");
	// Never attached to a window and given no slave view: the label, the field and the folder must
	// not depend on either.
	LumoPupMsgList pup("Saved", BPath(fFolder.c_str()), kShown, NULL);
	LumoLocale::localeMsg.MakeEmpty();

	EXPECT_EQ(pup.Name(), nullptr);
	EXPECT_STREQ(pup.Label(), "Gespeichert");
	EXPECT_FLOAT_EQ(pup.Divider(), be_plain_font->StringWidth("Gespeichert") + 6.0f);
	EXPECT_FLOAT_EQ(pup.Frame().Width(), 200);
	EXPECT_STREQ(pup.Menu()->Name(), "..");
	EXPECT_TRUE(pup.Menu()->IsRadioMode());
	EXPECT_TRUE(pup.Menu()->IsLabelFromMarked());
	EXPECT_EQ(pup.Menu()->CountItems(), 0) << "the menu waits for the window";
	// The missing folder and its parents are made at once, private.
	ASSERT_TRUE(fs::is_directory(fFolder));
	EXPECT_EQ(fs::status(fFolder).permissions() & fs::perms::all, fs::perms::owner_all);
}

class PupMsgListPlacementTest : public PupMsgListTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(PupMsgListPlacementTest, EmptyFolderShowsNothingAndDisablesTheSlaveView)
{
	PupWindow* window = Open(GetParam());
	// Even without files the menu has the separator and its three commands.
	EXPECT_EQ(Labels(), WithCommands({}));
	EXPECT_EQ(PupShown(), kNothingShown);
	EXPECT_FALSE(FormShown().enabled);
	// Showing nothing is announced as well, so the window hears once about the empty start.
	EXPECT_EQ(TakeShownCommands(), 1u);

	// The separator cannot be chosen: the menu closes and nothing changes.
	BWindow* menu = OpenMenuField(fPup);
	ASSERT_NE(menu, nullptr);
	CloseMenus();
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(PupShown(), kNothingShown);
	CloseWindow(window);
}

INSTANTIATE_TEST_SUITE_P(Placements, PupMsgListPlacementTest, ::testing::Bool(),
                         [](const auto& info) {
	                         return std::string(info.param ? "InsideSlaveView" : "BesideIt");
                         });

TEST_F(PupMsgListTest, CommandsAreTranslatedWithTheLibrarysTable)
{
	ASSERT_EQ(LumoIntrnLoc::Load("/locales/Français/app.locale"), nullptr);
	WriteState("alpha", "A", true);
	PupWindow* window = Open();
	// The commands follow the loaded table, while the file name "alpha" stays as it is on disk.
	EXPECT_EQ(Labels(),
	          (std::vector<std::string>{"alpha", "", "Nouveau…", "Effacer", "Renommer…"}));
	CloseWindow(window);
}

// #pragma mark - Choosing

TEST_F(PupMsgListTest, ChoosingAFileLoadsItWithoutSavingTheOneLeft)
{
	WriteState("alpha", "Alpha", true);
	WriteState("beta", "Beta", false);
	fs::create_directory(fFolder / "nested");
	PupWindow* window = Open();
	EXPECT_EQ(Labels(), WithCommands(DirectoryOrder(fFolder)));
	// Discards the command from opening the window, so that the count below belongs to the choice
	// alone.
	TakeShownCommands();

	ASSERT_NO_FATAL_FAILURE(Choose("beta"));
	EXPECT_EQ(FormShown(), (Form{"Beta", false, true}));
	EXPECT_EQ(PupShown(), (Shown{"beta", true, true}));
	EXPECT_STREQ(Locked(window, [this] { return fPup->MenuItem()->Label(); }), "beta");
	EXPECT_EQ(TakeShownCommands(), 1u);

	const std::string betaBytes = ReadBytes(fFolder / "beta");
	// Leaves unsaved edits behind while "beta" is shown. Choosing "alpha" must drop them, not
	// write them to "beta".
	EditForm("Changed", true);
	ASSERT_NO_FATAL_FAILURE(Choose("alpha"));
	EXPECT_EQ(FormShown(), (Form{"Alpha", true, true}));
	EXPECT_EQ(ReadBytes(fFolder / "beta"), betaBytes) << "leaving a file saved it";
	TakeShownCommands();

	// A folder is listed but cannot be shown; the fallback posts as well.
	ASSERT_NO_FATAL_FAILURE(Choose("nested"));
	EXPECT_EQ(PupShown(), kNothingShown);
	EXPECT_FALSE(FormShown().enabled);
	EXPECT_EQ(TakeShownCommands(), 2u);
	CloseWindow(window);
}

TEST_F(PupMsgListTest, FileThatIsNoStateChangesNoWidget)
{
	WriteState("alpha", "Alpha", true);
	WriteBytes(fFolder / "notes.txt", "just some text\n");
	fs::create_directories(fFolder);
	PupWindow* window = Open();
	ASSERT_NO_FATAL_FAILURE(Choose("alpha"));
	ASSERT_NO_FATAL_FAILURE(Choose("notes.txt"));
	// An empty state: the check box, whose field is missing, goes off.
	EXPECT_EQ(FormShown(), (Form{"Alpha", false, true}));
	// Unlike a folder, an ordinary file of foreign content still counts as shown, so Delete and
	// Rename remain available for it.
	EXPECT_EQ(PupShown(), (Shown{"notes.txt", true, true}));
	CloseWindow(window);
}

TEST_F(PupMsgListTest, FifoIsNotOpened)
{
	fs::create_directories(fFolder);
	// Nobody opens the other end, so a blocking open would hang here.
	ASSERT_EQ(mkfifo((fFolder / "pipe").c_str(), 0600), 0);
	PupWindow* window = Open();
	// Opening it for reading would block the window until a writer came.
	ASSERT_NO_FATAL_FAILURE(Choose("pipe"));
	EXPECT_EQ(PupShown(), kNothingShown);
	CloseWindow(window);
}

// #pragma mark - Saving and new files

TEST_F(PupMsgListTest, SlaveViewChangedWritesTheShownFile)
{
	WriteState("alpha", "Alpha", true);
	PupWindow* window = Open();
	ASSERT_NO_FATAL_FAILURE(Choose("alpha"));
	EditForm("Edited", false);
	// The window's hook turns this message into SlaveViewChanged, which saves into the file
	// currently marked.
	window->PostMessage(kSaveShown);
	ASSERT_TRUE(WaitForIdle());

	BMessage saved;
	ASSERT_EQ(ReadMessage(fFolder / "alpha", &saved), B_OK);
	EXPECT_STREQ(saved.GetString("title"), "Edited");
	EXPECT_FALSE(saved.GetBool("done", true));
	EXPECT_EQ(DirectoryOrder(fFolder), std::vector<std::string>{"alpha"})
	    << "a temporary file was left";
	CloseWindow(window);
}

TEST_F(PupMsgListTest, SlaveViewChangedWithNothingShownWritesNothing)
{
	PupWindow* window = Open();
	window->PostMessage(kSaveShown);
	ASSERT_TRUE(WaitForIdle());
	// With no marked file there is no name to save under, so the folder has to stay empty.
	EXPECT_TRUE(DirectoryOrder(fFolder).empty());
	CloseWindow(window);
}

TEST_F(PupMsgListTest, NewSavesTheSlaveViewUnderTheTypedName)
{
	WriteState("alpha", "Alpha", true);
	WriteState("beta", "Beta", true);
	PupWindow* window = Open();
	ASSERT_NO_FATAL_FAILURE(Choose("alpha"));
	// The edits exist only in the form. "New…" must save them as they stand, not copy the file
	// "alpha".
	EditForm("Draft 1", false);
	TakeShownCommands();

	ASSERT_NO_FATAL_FAILURE(Choose("New…"));
	// While the requester is open the shown file stays marked.
	EXPECT_EQ(PupShown(), (Shown{"alpha", true, true}));
	ASSERT_NO_FATAL_FAILURE(AnswerRequester("", "Draft 1"));
	BMessage saved;
	ASSERT_EQ(ReadMessage(fFolder / "Draft 1", &saved), B_OK);
	EXPECT_STREQ(saved.GetString("title"), "Draft 1");
	EXPECT_EQ(Labels(), WithCommands(DirectoryOrder(fFolder)));
	EXPECT_EQ(PupShown(), (Shown{"Draft 1", true, true}));
	EXPECT_EQ(FormShown(), (Form{"Draft 1", false, true}));
	// The new file is announced once, although the menu was rebuilt and the mark has moved.
	EXPECT_EQ(TakeShownCommands(), 1u);

	// An existing name is overwritten without a question.
	EditForm("Over beta", true);
	ASSERT_NO_FATAL_FAILURE(NewFile("beta"));
	ASSERT_EQ(ReadMessage(fFolder / "beta", &saved), B_OK);
	EXPECT_STREQ(saved.GetString("title"), "Over beta");
	EXPECT_EQ(PupShown(), (Shown{"beta", true, true}));
	CloseWindow(window);
}

TEST_F(PupMsgListTest, NewWithNothingShownThenCancelled)
{
	PupWindow* window = Open();
	TakeShownCommands();
	ASSERT_NO_FATAL_FAILURE(Choose("New…"));
	// Nothing was shown: choosing "New…" selects nothing again.
	EXPECT_EQ(PupShown(), kNothingShown);
	EXPECT_EQ(TakeShownCommands(), 1u);
	BAlert* requester = FindAlert("string req");
	ASSERT_NE(requester, nullptr);
	// Text is typed first, so Escape has something to throw away; a file "never" would betray a
	// cancel treated as an answer.
	TypeString(requester, "never");
	ASSERT_EQ(PressAlertKey(requester, B_ESCAPE), B_OK);
	ASSERT_TRUE(WaitUntil([] { return FindWindow("string req") == NULL; }));
	ASSERT_TRUE(WaitForIdle());
	EXPECT_TRUE(DirectoryOrder(fFolder).empty());
	EXPECT_EQ(PupShown(), kNothingShown);
	CloseWindow(window);
}

// #pragma mark - Delete and rename

TEST_F(PupMsgListTest, DeleteShowsTheFirstFileThenNothing)
{
	WriteState("alpha", "Alpha", true);
	WriteState("beta", "Beta", false);
	PupWindow* window = Open();
	ASSERT_NO_FATAL_FAILURE(Choose("beta"));
	// After a delete the pop-up moves to the first file left, here "alpha", and loads it into the
	// form. The second delete has no file to move to and disables the form.
	ASSERT_NO_FATAL_FAILURE(Choose("Delete Current"));
	EXPECT_FALSE(fs::exists(fFolder / "beta"));
	EXPECT_EQ(Labels(), WithCommands({"alpha"}));
	EXPECT_EQ(PupShown(), (Shown{"alpha", true, true}));
	EXPECT_EQ(FormShown(), (Form{"Alpha", true, true}));

	ASSERT_NO_FATAL_FAILURE(Choose("Delete Current"));
	EXPECT_TRUE(DirectoryOrder(fFolder).empty());
	EXPECT_EQ(Labels(), WithCommands({}));
	EXPECT_EQ(PupShown(), kNothingShown);
	EXPECT_FALSE(FormShown().enabled);
	CloseWindow(window);
}

TEST_F(PupMsgListTest, DeleteOfAFileGoneMeanwhileSaysWhy)
{
	WriteState("alpha", "Alpha", true);
	WriteState("beta", "Beta", false);
	PupWindow* window = Open();
	ASSERT_NO_FATAL_FAILURE(Choose("beta"));
	// Removed behind the pop-up's back: the menu still lists "beta" and keeps it marked.
	fs::remove(fFolder / "beta");
	std::string error = strerror(B_ENTRY_NOT_FOUND);
	// The failure opens an alert that keeps the window busy, so Choose would wait in vain for it
	// to become idle.
	ASSERT_NO_FATAL_FAILURE(ClickMenuItem("Delete Current"));
	ASSERT_NO_FATAL_FAILURE(AnswerOkAlert(error.c_str(), "can't remove file :\n\n" + error));
	ASSERT_TRUE(WaitForIdle());
	// The folder is read again in spite of the error, which is why the vanished file leaves the
	// menu.
	EXPECT_EQ(Labels(), WithCommands({"alpha"}));
	EXPECT_EQ(PupShown(), (Shown{"alpha", true, true}));
	CloseWindow(window);
}

TEST_F(PupMsgListTest, RenameKeepsTheContentUnderTheNewName)
{
	WriteState("alpha", "Alpha", true);
	PupWindow* window = Open();
	ASSERT_NO_FATAL_FAILURE(Choose("alpha"));
	// A rename must carry the bytes over as they are and not save the form anew.
	const std::string bytes = ReadBytes(fFolder / "alpha");
	ASSERT_NO_FATAL_FAILURE(RenameShown("alpha", "Ωmega"));
	EXPECT_EQ(DirectoryOrder(fFolder), std::vector<std::string>{"Ωmega"});
	EXPECT_EQ(ReadBytes(fFolder / "Ωmega"), bytes);
	EXPECT_EQ(PupShown(), (Shown{"Ωmega", true, true}));
	CloseWindow(window);
}

TEST_F(PupMsgListTest, RenameOntoAnotherFileFailsAndShowsThatFile)
{
	WriteState("alpha", "Alpha", true);
	WriteState("beta", "Beta", false);
	const auto before = Snapshot(fRoot);
	PupWindow* window = Open();
	ASSERT_NO_FATAL_FAILURE(Choose("alpha"));
	ASSERT_NO_FATAL_FAILURE(Choose("Rename Current…"));
	BAlert* requester = FindAlert("string req");
	ASSERT_NE(requester, nullptr);
	// The typing is done here instead of in AnswerRequester, whose final wait would meet the error
	// alert still open.
	TypeString(requester, "beta");
	TypeKey(requester, B_ENTER);
	std::string error = strerror(B_FILE_EXISTS);
	ASSERT_NO_FATAL_FAILURE(
	    AnswerOkAlert(error.c_str(), "couldn't rename menu item :\n\n" + error));
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Snapshot(fRoot), before);
	// The pop-up goes to the name that was asked for, even though the rename failed. That file
	// exists, so its content is what the form shows.
	EXPECT_EQ(PupShown(), (Shown{"beta", true, true}));
	EXPECT_EQ(FormShown(), (Form{"Beta", false, true}));
	CloseWindow(window);
}

// The requester names the file it was opened for: choosing another file
// while it is open does not redirect the rename.
TEST_F(PupMsgListTest, RenameActsOnTheFileItWasAskedFor)
{
	WriteState("alpha", "Alpha", true);
	WriteState("beta", "Beta", false);
	PupWindow* window = Open();
	ASSERT_NO_FATAL_FAILURE(Choose("alpha"));
	ASSERT_NO_FATAL_FAILURE(Choose("Rename Current…"));
	ASSERT_NE(FindAlert("string req"), nullptr);
	// Moves the mark to "beta" while the requester for "alpha" waits. The answer must still rename
	// "alpha", and the result "gamma" is shown at the end.
	ASSERT_NO_FATAL_FAILURE(Choose("beta"));
	ASSERT_NO_FATAL_FAILURE(AnswerRequester("alpha", "gamma"));
	EXPECT_TRUE(fs::exists(fFolder / "gamma"));
	EXPECT_TRUE(fs::exists(fFolder / "beta"));
	EXPECT_FALSE(fs::exists(fFolder / "alpha"));
	EXPECT_EQ(PupShown(), (Shown{"gamma", true, true}));
	CloseWindow(window);
}

// #pragma mark - Names that would leave the folder

enum class Way
{
	// Entered in the requester, then confirmed with Enter.
	kTyped,
	// Sent directly as the answer, for bytes such as NUL that typing can't produce.
	kPosted
};

struct HostileCase
{
	const char* name;
	// A std::string, because a C string would end at the first NUL that some cases contain.
	std::string bytes;
	Way way;
	const char* why;
};

void PrintTo(const HostileCase& c, std::ostream* out)
{
	*out << c.name;
}

const char* const kEmpty = "the name is empty";
const char* const kDots = "\".\" and \"..\" are not file names";
const char* const kSlash = "a name can't contain \"/\"";
const char* const kNul = "a name can't contain a NUL character";
const char* const kLong = "the name is longer than 255 bytes";

// The cases with a NUL pass their length, or the string would be cut there. "NulHidingAPath" has 2
// + 1 + 21 = 24 bytes and contains slashes too, yet the NUL is the expected reason, so that check
// has to come before the one for "/". "LeadingNul" is not an empty name, since its 3 bytes count.
// "TooLong" is one byte over the limit of 255.
const HostileCase kHostileCases[] = {
    {"Empty", "", Way::kTyped, kEmpty},
    {"Dot", ".", Way::kTyped, kDots},
    {"DotDot", "..", Way::kTyped, kDots},
    {"UpAndOut", "../../outside/victim", Way::kTyped, kSlash},
    {"Absolute", "@outside/escaped", Way::kTyped, kSlash},
    {"TrailingSlash", "alpha/", Way::kTyped, kSlash},
    {"ThroughTheLink", "escape/victim", Way::kTyped, kSlash},
    {"OnlySlash", "/", Way::kTyped, kSlash},
    {"Nul", std::string("al\0pha", 6), Way::kPosted, kNul},
    {"NulHidingAPath", std::string("ok\0/../../outside/victim", 24), Way::kPosted, kNul},
    {"LeadingNul", std::string("\0..", 3), Way::kPosted, kNul},
    {"TooLong", std::string(256, 'x'), Way::kPosted, kLong},
};

// Ties a menu command to the code its requester answers with and to the first part of the alert
// shown on failure. The code lets a test send the answer without the requester.
struct Operation
{
	const char* name;
	const char* command;
	uint32 reply;
	const char* text;
};

void PrintTo(const Operation& o, std::ostream* out)
{
	*out << o.name;
}

const Operation kOperations[] = {
    {"New", "New…", '1efe', "can't write settings"},
    {"Rename", "Rename Current…", '1ere', "couldn't rename menu item"},
};

class PupMsgListHostileTest
    : public PupMsgListTest,
      public ::testing::WithParamInterface<std::tuple<Operation, HostileCase>>
{
};

TEST_P(PupMsgListHostileTest, IsRefusedAndNothingChanges)
{
	const Operation& operation = std::get<0>(GetParam());
	const HostileCase& c = std::get<1>(GetParam());
	// "@" stands for the scratch folder, so that an absolute name that got
	// through would show in the snapshot.
	std::string bytes = c.bytes;
	if (!bytes.empty() && bytes[0] == '@')
		bytes = fRoot.string() + "/" + bytes.substr(1);
	WriteState("alpha", "Alpha", true);
	WriteBytes(fOutside / "victim", Flattened(FormState("Victim", false)));
	// A link inside the folder that leads out of it, so that "escape/victim" would reach an
	// existing file if the slash were let through.
	fs::create_directory_symlink("../../outside", fFolder / "escape");
	const auto before = Snapshot(fRoot);

	PupWindow* window = Open();
	ASSERT_NO_FATAL_FAILURE(Choose("alpha"));
	// Unsaved edits, which a refused name must leave in the form.
	EditForm("Typed", false);
	if (c.way == Way::kTyped) {
		ASSERT_NO_FATAL_FAILURE(Choose(operation.command));
		BAlert* requester = FindAlert("string req");
		ASSERT_NE(requester, nullptr);
		if (operation.reply == '1ere') {
			// Select-all is on at focus: Backspace clears the initial text.
			TypeKey(requester, B_BACKSPACE);
		}
		TypeString(requester, bytes.c_str());
		TypeKey(requester, B_ENTER);
	} else {
		ASSERT_NO_FATAL_FAILURE(PostTypedName(operation.reply, bytes));
	}
	// Typed and posted names must end in the same alert, so the check can't sit in the requester
	// alone.
	ASSERT_NO_FATAL_FAILURE(AnswerOkAlert(c.why, std::string(operation.text) + " :\n\n" + c.why));
	ASSERT_TRUE(WaitForIdle());

	// Covers the whole scratch tree, including the folder outside, so a file written or removed in
	// either place is noticed.
	EXPECT_EQ(Snapshot(fRoot), before);
	EXPECT_EQ(PupShown(), (Shown{"alpha", true, true}));
	EXPECT_EQ(FormShown(), (Form{"Typed", false, true})) << "the slave view lost its edits";
	CloseWindow(window);
}

// Each of the two operations meets each of the twelve names, 24 tests with names such as
// "New_Dot".
INSTANTIATE_TEST_SUITE_P(Names, PupMsgListHostileTest,
                         ::testing::Combine(::testing::ValuesIn(kOperations),
                                            ::testing::ValuesIn(kHostileCases)),
                         [](const auto& info) {
	                         return std::string(std::get<0>(info.param).name) + "_" +
	                                std::get<1>(info.param).name;
                         });

TEST_F(PupMsgListTest, NameOfThePlatformsLongestIsAccepted)
{
	WriteState("alpha", "Alpha", true);
	PupWindow* window = Open();
	ASSERT_NO_FATAL_FAILURE(Choose("alpha"));
	// Exactly at the limit; one byte more is the "TooLong" case above.
	const std::string longest(255, 'y');
	// No requester was opened, so the answer applies to the file being shown.
	ASSERT_NO_FATAL_FAILURE(PostTypedName('1ere', longest));
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(DirectoryOrder(fFolder), std::vector<std::string>{longest});
	EXPECT_EQ(PupShown(), (Shown{longest, true, true}));
	CloseWindow(window);
}

// #pragma mark - Symbolic links out of the folder

TEST_F(PupMsgListTest, LinkOutOfTheFolderIsActedOnAsALink)
{
	struct Row
	{
		const char* name;
		std::function<void()> act;
		// What Snapshot must return for the folder: "link -> " and the target for a link, "file "
		// and the bytes for a file.
		std::map<std::string, std::string> expectedFolder;
	};
	const std::string victim = Flattened(FormState("Victim", false));
	const std::string link = "link -> ../../outside/victim";

	const std::vector<Row> rows = {
	    {"Delete", [this] { Choose("Delete Current"); }, {}},
	    {"Rename", [this] { RenameShown("shortcut", "moved"); }, {{std::string("moved"), link}}},
	    // The saved state replaces the link in the folder; its target stays.
	    {"SlaveViewChanged",
	     [this] {
		     // Saving must replace the link by a regular file. Writing through it would change the
		     // victim outside.
		     EditForm("Saved here", true);
		     fWindow->PostMessage(kSaveShown);
		     WaitForIdle();
	     },
	     {{std::string("shortcut"), "file " + Flattened(FormState("Saved here", true))}}},
	    {"NewOverTheLink",
	     [this] {
		     EditForm("New here", false);
		     NewFile("shortcut");
	     },
	     {{std::string("shortcut"), "file " + Flattened(FormState("New here", false))}}},
	};
	for (const Row& row : rows) {
		SCOPED_TRACE(row.name);
		// Every row changes the folder, so each one starts again with the link alone and a fresh
		// victim.
		fs::remove_all(fFolder);
		fs::create_directories(fFolder);
		WriteBytes(fOutside / "victim", victim);
		fs::create_symlink("../../outside/victim", fFolder / "shortcut");

		PupWindow* window = Open();
		// Reading follows the link: its file is what the user linked.
		ASSERT_NO_FATAL_FAILURE(Choose("shortcut"));
		EXPECT_EQ(FormShown(), (Form{"Victim", false, true}));
		row.act();
		ASSERT_TRUE(WaitForIdle());
		EXPECT_EQ(Snapshot(fFolder), row.expectedFolder);
		EXPECT_EQ(ReadBytes(fOutside / "victim"), victim) << "the link's target changed";
		// The victim is still the one entry, so no temporary file was written next to the link's
		// target.
		EXPECT_EQ(Snapshot(fOutside).size(), 1u);
		CloseWindow(window);
		ASSERT_TRUE(WaitForIdle());
	}
}

TEST_F(PupMsgListTest, LinkToAFolderOutsideShowsNothing)
{
	fs::create_directories(fFolder);
	WriteBytes(fOutside / "victim", "x");
	// Following the link ends at a folder, so it is treated like "nested" above: listed, but
	// nothing is shown when it is chosen.
	fs::create_directory_symlink("../../outside", fFolder / "elsewhere");
	PupWindow* window = Open();
	ASSERT_NO_FATAL_FAILURE(Choose("elsewhere"));
	EXPECT_EQ(PupShown(), kNothingShown);
	EXPECT_TRUE(fs::exists(fOutside / "victim"));
	CloseWindow(window);
}

// #pragma mark - Failures

TEST_F(PupMsgListTest, FailedSaveKeepsTheOldFileAndTheEdits)
{
	struct Row
	{
		const char* name;
		// Starts the save and returns without waiting for idle, because the alert about the
		// failure has to be answered first.
		std::function<void()> start;
	};
	const std::vector<Row> rows = {
	    {"SlaveViewChanged", [this] { fWindow->PostMessage(kSaveShown); }},
	    {"NewOverTheShownFile",
	     [this] {
		     Choose("New…");
		     BAlert* requester = FindAlert("string req");
		     ASSERT_NE(requester, nullptr);
		     // Enters the name of the file being shown, so "New…" would overwrite it and a failure
		     // halfway could destroy it.
		     TypeString(requester, "alpha");
		     TypeKey(requester, B_ENTER);
	     }},
	};
	for (const Row& row : rows) {
		SCOPED_TRACE(row.name);
		fs::remove_all(fFolder);
		WriteState("alpha", "Alpha", true);
		WriteState("beta", "Beta", true);
		const auto before = Snapshot(fRoot);
		PupWindow* window = Open();
		ASSERT_NO_FATAL_FAILURE(Choose("alpha"));
		EditForm("Edited", false);
		{
			// Stays in force until the alert has been answered, since the save runs in the window
			// and not inside start().
			FileSizeLimit full;
			ASSERT_TRUE(full.Active());
			ASSERT_NO_FATAL_FAILURE(row.start());
			ASSERT_NO_FATAL_FAILURE(AnswerOkAlert("lumo_generic_ok_req", "can't write settings"));
		}
		ASSERT_TRUE(WaitForIdle());
		EXPECT_EQ(Snapshot(fRoot), before);
		EXPECT_EQ(PupShown(), (Shown{"alpha", true, true}));
		// The edits are still in the form and can be saved again once there is room.
		EXPECT_EQ(FormShown(), (Form{"Edited", false, true}));
		CloseWindow(window);
		ASSERT_TRUE(WaitForIdle());
	}
}

// A read-only folder stops the save only for users other than root.
TEST_F(PupMsgListTest, ReadOnlyFolderKeepsTheOldFile)
{
	if (geteuid() == 0)
		GTEST_SKIP() << "root writes into read-only folders";
	WriteState("alpha", "Alpha", true);
	const auto before = Snapshot(fRoot);
	PupWindow* window = Open();
	ASSERT_NO_FATAL_FAILURE(Choose("alpha"));
	EditForm("Edited", false);
	// Taken away after the file was loaded. Replacing a file needs write permission on the folder,
	// so the save fails while "alpha" stays readable.
	fs::permissions(fFolder, fs::perms::owner_read | fs::perms::owner_exec);
	window->PostMessage(kSaveShown);
	AnswerOkAlert("lumo_generic_ok_req", "can't write settings");
	// Restored before the snapshot and before the scratch folder has to be removed.
	fs::permissions(fFolder, fs::perms::owner_all);
	EXPECT_EQ(Snapshot(fRoot), before);
	CloseWindow(window);
}

TEST_F(PupMsgListTest, ForeignFileIsNotOverwritten)
{
	WriteState("alpha", "Alpha", true);
	// An existing saved state would be overwritten without a question, but this is plain text, so
	// the save must refuse the name and say why.
	WriteBytes(fFolder / "README", "Keep these notes.\n");
	const auto before = Snapshot(fRoot);
	PupWindow* window = Open();
	ASSERT_NO_FATAL_FAILURE(Choose("alpha"));
	ASSERT_NO_FATAL_FAILURE(Choose("New…"));
	BAlert* requester = FindAlert("string req");
	ASSERT_NE(requester, nullptr);
	TypeString(requester, "README");
	TypeKey(requester, B_ENTER);
	ASSERT_NO_FATAL_FAILURE(
	    AnswerOkAlert("the file is not a saved state",
	                  "can't write settings :\n\nthe file is not a saved state"));
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Snapshot(fRoot), before);
	EXPECT_EQ(PupShown(), (Shown{"alpha", true, true}));
	CloseWindow(window);
}

TEST_F(PupMsgListTest, FolderThatCannotBeOpenedLeavesTheMenuEmpty)
{
	fs::create_directories(fFolder.parent_path());
	// A file takes the place of the folder, so it can neither be created nor opened.
	WriteBytes(fFolder, "a file where the folder should be");
	// Attaching shows a blocking alert: build and show from another thread.
	std::future<PupWindow*> opened = std::async(std::launch::async, [this] { return Open(); });
	ASSERT_NO_FATAL_FAILURE(AnswerOkAlert(
	    fFolder.c_str(), "can't build pup : can't open dir :\n\n" + fFolder.string()));
	// Open returns once the alert is answered. The time limit turns a window that stays blocked
	// into a failure before get() would wait for it.
	ASSERT_EQ(opened.wait_for(std::chrono::seconds(5)), std::future_status::ready);
	PupWindow* window = opened.get();
	// Not even the separator and the commands are there, unlike the menu of an empty folder.
	EXPECT_TRUE(Labels().empty());
	EXPECT_EQ(PupShown(), (Shown{"", false, true}));
	EXPECT_FALSE(FormShown().enabled);
	CloseWindow(window);
}

} // namespace
