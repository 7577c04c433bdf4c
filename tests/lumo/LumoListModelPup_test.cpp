// The model-bound pop-up with a list model served by a looper of its own:
// the menu that follows the model's notices, the selection and what is
// disabled after each kind of notice, an entry left with a changed slave
// view, and "New…", "Delete Current" and "Rename Current…" driven through
// the menu, the string requester and the alerts.

#include <LumoListModelPup.h>

#include <CheckBox.h>
#include <Font.h>
#include <LumoIntrnLoc.h>
#include <LumoListModel.h>
#include <LumoLocale.h>
#include <PopUpMenu.h>
#include <TextControl.h>

#include "ModelTestSupport.h"
#include "PupTestSupport.h"

using namespace modeltest;
using pup_testing::LabelsOf;
using pup_testing::Locked;
using pup_testing::PupWindow;

namespace {

// Each test serves a three-entry list model from its own looper, opens a window with a two-field
// form and the pop-up bound to both, then acts through menu clicks, requesters, alerts or commands
// sent straight to the model. A change travels as messages, from the pop-up to the model and back
// as a notice, so steps are separated by WaitForIdle before anything is compared. Views are read
// under the window's lock and the model under its looper's lock, because the test runs in a thread
// of its own. The outcome is judged by the menu labels, the Form and Shown snapshots, the model's
// data, and how many kShown messages reached the inbox.
const uint32 kShown = 'shwn';

// The field names match the names of the two widgets made in Open, which is what lets a stored
// value fill the form.
BMessage FormState(const char* title, bool done)
{
	BMessage state;
	state.AddString("title", title);
	state.AddBool("done", done);
	return state;
}

// The model's whole data as 'pkm1' takes it.
BMessage ReplaceAll(std::initializer_list<std::pair<const char*, BMessage>> entries)
{
	BMessage data;
	// Fields keep the order they are added in, so the list order becomes the index order that
	// tests rely on: "beta" as the second pair is entry 1.
	for (const auto& [name, value] : entries)
		data.AddMessage(name, &value);
	BMessage command('pkm1');
	command.AddMessage("entry_VALUE", &data);
	return command;
}

// Snapshot of the slave view. The two values stay readable while it is disabled, so {"Beta",
// false, false} means old contents left behind in a form that takes no input.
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

// gtest prints failed comparisons with this, for example {"Beta", not done, enabled}.
std::ostream& operator<<(std::ostream& out, const Form& form)
{
	return out << "{\"" << form.title << "\", " << (form.done ? "done" : "not done") << ", "
	           << (form.enabled ? "enabled" : "disabled") << "}";
}

// Snapshot of the pop-up: the marked label, empty when no item is marked, whether "Delete Current"
// and "Rename Current…" are both enabled, and whether the pop-up itself is.
struct Shown
{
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

// With no entry selected the two commands on the current entry are off, but the pop-up stays on,
// or the user could never choose one.
const Shown kNothingShown = {"", false, true};

// Appends the fixed tail of the menu to the entry names; the empty string is the separator's
// label. Three names thus give seven labels.
std::vector<std::string> WithCommands(std::vector<std::string> names)
{
	names.insert(names.end(), {"", "New…", "Delete Current", "Rename Current…"});
	return names;
}

class ListModelPupTest : public ModelFixture
{
protected:
	// The entries are in the model before a window exists, so the pop-up's first notice already
	// carries all three. A failed assertion here makes gtest skip the test body.
	void SetUp() override
	{
		ModelFixture::SetUp();
		fModel = Serve(new LumoListModel("forms"));
		Send(fModel, ReplaceAll({{"alpha", FormState("Alpha", true)},
		                         {"beta", FormState("Beta", false)},
		                         {"gamma", FormState("Gamma", true)}}));
		ASSERT_TRUE(WaitForIdle());
	}

	void TearDown() override
	{
		// The window goes before the base fixture takes down the model's side. It is NULL when a
		// test opened none or has closed it already.
		if (fWindow != NULL)
			CloseWindow(fWindow);
		ModelFixture::TearDown();
	}

	struct Options
	{
		bool insideSlaveView = false;
		bool slaveView = true;
		uint32 command = kShown;
		const char* pupName = NULL;
	};

	// Builds the form and the pop-up and returns once the first notice has been handled, so
	// callers find a filled menu. The wait uses EXPECT because gtest's ASSERT macros need a
	// function returning void.
	PupWindow* Open(Options options)
	{
		PupWindow* window = new PupWindow(&fInbox);
		LumoBox* root = new LumoBox();
		fSlave = root->OpenVerticalBox("Form", 0, NULL);
		fTitle = root->AddTextControl("Title", "title", NULL, 0);
		fDone = root->AddCheckBox("Done", "done", NULL, 0);
		fPup = new LumoListModelPup("Entry", BMessenger(fModel), options.slaveView ? fSlave : NULL,
		                            options.command);
		if (options.pupName != NULL)
			fPup->SetName(options.pupName);
		// Until CloseBox, views added to root land in the box opened above, which is the slave
		// view. Adding the pop-up before or after that call decides whether it sits inside the
		// form or beside it.
		if (options.insideSlaveView)
			root->AddView(fPup, NULL, NULL);
		root->CloseBox();
		if (!options.insideSlaveView)
			root->AddView(fPup, NULL, NULL);
		window->SetRoot(root);
		window->Show();
		EXPECT_TRUE(WaitForIdle());
		fWindow = window;
		return window;
	}

	PupWindow* Open() { return Open(Options()); }

	Form FormShown()
	{
		return Locked(fWindow, [this] {
			return Form{fTitle->Text(), fDone->Value() != 0, fSlave->IsEnabled()};
		});
	}

	// Changes the widgets directly without telling the pop-up, which finds the difference when the
	// entry is left or LPSlaveViewChanged is called.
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
			// The two commands are found by position from the end, so translated labels do not
			// matter: with seven items they are at 5 and 6. An empty menu counts as both being
			// off.
			int32 count = menu->CountItems();
			bool deleteOn = count >= 2 && menu->ItemAt(count - 2)->IsEnabled();
			bool renameOn = count >= 2 && menu->ItemAt(count - 1)->IsEnabled();
			EXPECT_EQ(deleteOn, renameOn);
			// A separator may have no label, and building a std::string from NULL is undefined,
			// hence the second check.
			return Shown{marked != NULL && marked->Label() != NULL ? marked->Label() : "",
			             deleteOn && renameOn, fPup->IsEnabled()};
		});
	}

	std::vector<std::string> Labels()
	{
		return Locked(fWindow, [this] { return LabelsOf(fPup->Menu()); });
	}

	// Taking also removes the messages, so each call counts those since the last one; some tests
	// call it just to discard earlier ones.
	size_t TakeShownCommands() { return fInbox.Take(kShown).size(); }

	// Picks an item in the opened menu and waits for everything to settle. The string requester
	// does not hold this up, so "New…" and "Rename Current…" can be chosen here. A failed ASSERT
	// leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
	void Choose(const char* label)
	{
		BWindow* menu = OpenMenuField(fPup);
		ASSERT_NE(menu, nullptr);
		ASSERT_TRUE(ChooseMenuItem(menu, label)) << label;
		ASSERT_TRUE(WaitForIdle());
	}

	// Clicks the item and returns at once: it may open an alert that keeps
	// the window busy.
	void ClickMenuItem(const char* label)
	{
		BWindow* menu = OpenMenuField(fPup);
		ASSERT_NE(menu, nullptr);
		BRect frame = Locked(fWindow, [this, label] {
			BMenuItem* item = fPup->Menu()->FindItem(label);
			return item != NULL ? item->Frame() : BRect();
		});
		// A label that is not found yields the default BRect, which is invalid, so the test stops
		// here and does not click at a meaningless point.
		ASSERT_TRUE(frame.IsValid()) << label;
		Click(menu, BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2));
	}

	void AnswerRequester(const char* expectedInitial, const char* typed)
	{
		BAlert* requester = FindAlert("string req");
		ASSERT_NE(requester, nullptr);
		BTextControl* field = Locked(requester, [requester] {
			return dynamic_cast<BTextControl*>(requester->FindView("name"));
		});
		ASSERT_NE(field, nullptr);
		EXPECT_EQ(Locked(requester, [field] { return std::string(field->Text()); }),
		          expectedInitial);
		// Typing has to replace the initial text: "last" typed over "gamma" must give "last", not
		// the two joined.
		TypeString(requester, typed);
		TypeKey(requester, B_ENTER);
		// Waits only for the requester to vanish, not for idleness, since the answer may bring up
		// the model's refusal alert, which the caller must answer first.
		ASSERT_TRUE(WaitUntil([] { return FindWindow("string req") == NULL; }));
	}

	std::vector<std::string> ModelNames()
	{
		std::vector<std::string> names;
		fModelLooper->Lock();
		for (int32 i = 0; const char* name = fModel->EntryNameAt(i); i++)
			names.push_back(name);
		fModelLooper->Unlock();
		return names;
	}

	// Copies the value while the looper is locked, so the result stays valid when the model
	// changes later. An index without an entry gives an empty message.
	BMessage ModelValue(int32 index)
	{
		BMessage value;
		fModelLooper->Lock();
		if (BMessage* entry = fModel->EntryValueAt(index))
			value = *entry;
		fModelLooper->Unlock();
		return value;
	}

	MessageInbox fInbox;
	LumoListModel* fModel = NULL;
	PupWindow* fWindow = NULL;
	// These views belong to the window's view tree: Open sets them afresh, and they must not be
	// used after the window is closed.
	LumoBox* fSlave = NULL;
	BTextControl* fTitle = NULL;
	BCheckBox* fDone = NULL;
	LumoListModelPup* fPup = NULL;
};

// #pragma mark - Building and the first notice

TEST_F(ListModelPupTest, BuildsItsFieldEmpty)
{
	LumoLocale::localeMsg.AddString("Entry", "Eintrag");
	LumoListModelPup pup("Entry", BMessenger(fModel), NULL, kShown);
	// The table is emptied before the label is checked, so the translation must have been taken at
	// construction. It also keeps the German word out of later tests.
	LumoLocale::localeMsg.MakeEmpty();

	EXPECT_EQ(pup.Name(), nullptr);
	EXPECT_STREQ(pup.Label(), "Eintrag");
	EXPECT_FLOAT_EQ(pup.Divider(), be_plain_font->StringWidth("Eintrag") + 6.0f);
	EXPECT_FLOAT_EQ(pup.Frame().Width(), 200);
	EXPECT_STREQ(pup.Menu()->Name(), "..");
	EXPECT_TRUE(pup.Menu()->IsRadioMode());
	EXPECT_TRUE(pup.Menu()->IsLabelFromMarked());
	// This pop-up is never put into a window, and without that no notice has filled its menu.
	EXPECT_EQ(pup.Menu()->CountItems(), 0);
}

TEST_F(ListModelPupTest, FirstNoticeFillsTheMenuAndSelectsNothing)
{
	for (bool inside : {false, true}) {
		SCOPED_TRACE(inside ? "inside the slave view" : "beside it");
		Options options;
		options.insideSlaveView = inside;
		Open(options);
		EXPECT_EQ(Labels(), WithCommands({"alpha", "beta", "gamma"}));
		EXPECT_EQ(PupShown(), kNothingShown);
		EXPECT_FALSE(FormShown().enabled);
		// The first notice posts the command although nothing was selected.
		EXPECT_EQ(TakeShownCommands(), 1u);
		// Enabled, the pop-up still opens inside its disabled slave view.
		ASSERT_NO_FATAL_FAILURE(Choose("beta"));
		EXPECT_EQ(PupShown(), (Shown{"beta", true, true}));
		EXPECT_EQ(FormShown(), (Form{"Beta", false, true}));
		EXPECT_EQ(TakeShownCommands(), 1u);
		CloseWindow(fWindow);
		// Both rounds share the fixture, so the pointer is cleared to keep TearDown from closing
		// the same window again.
		fWindow = NULL;
		ASSERT_TRUE(WaitForIdle());
	}
}

TEST_F(ListModelPupTest, CommandsAreTranslatedWithTheLibrarysTable)
{
	ASSERT_EQ(LumoIntrnLoc::Load("/locales/Français/app.locale"), nullptr);
	Open();
	EXPECT_EQ(Labels(), (std::vector<std::string>{"alpha", "beta", "gamma", "", "Nouveau…",
	                                              "Effacer", "Renommer…"}));
	// The library's table outlives the test, and the other tests expect the English labels.
	LumoIntrnLoc::Load(NULL);
}

// #pragma mark - Each kind of notice

struct NoticeCase
{
	const char* name;
	// Sent to the model while "beta" is shown.
	std::function<BMessage()> command;
	// Entry names alone, compared with the model as they are and with the menu after WithCommands
	// has added its tail.
	std::vector<std::string> labels;
	Shown shown;
	Form form;
};

// Lets gtest name the case in its output instead of dumping the bytes of the struct.
void PrintTo(const NoticeCase& c, std::ostream* out)
{
	*out << c.name;
}

BMessage Command(uint32 what, std::function<void(BMessage*)> fill)
{
	BMessage message(what);
	fill(&message);
	return message;
}

const NoticeCase kNoticeCases[] = {
    {"ReplacedPkm3",
     [] {
	     // The new data has a "beta" too, yet the selection is dropped and the form keeps the old
	     // "Beta" rather than "B2": an entry of the same name is not picked up again.
	     return ReplaceAll({{"one", FormState("One", true)}, {"beta", FormState("B2", true)}});
     },
     {"one", "beta"},
     {"", false, true},
     {"Beta", false, false}},
    {"DeletedPlm4",
     [] { return Command('plm3', [](BMessage* m) { m->AddString("entry_NAME", "alpha"); }); },
     {"beta", "gamma"},
     {"", false, true},
     {"Beta", false, false}},
    {"AddedPlm2",
     [] {
	     return Command('plm1', [](BMessage* m) {
		     // This command takes the new entry's name in "logtext", while the deleting, renaming
		     // and value-setting ones use "entry_NAME".
		     m->AddString("logtext", "delta");
		     BMessage value = FormState("Delta", true);
		     m->AddMessage("entry_VALUE", &value);
	     });
     },
     {"alpha", "beta", "gamma", "delta"},
     {"delta", true, true},
     {"Delta", true, true}},
    // The new name shows at once, though the notice carries no data.
    {"RenamedPlm6",
     [] {
	     return Command('plm5', [](BMessage* m) {
		     // Index 0 is "alpha" while "beta" is shown, so the case proves that the selection
		     // moves to the renamed entry and loads its value.
		     m->AddInt32("entry_INDEX", 0);
		     m->AddString("entry_NAME", "first");
	     });
     },
     {"first", "beta", "gamma"},
     {"first", true, true},
     {"Alpha", true, true}},
    // The same index again, loaded and posted again.
    {"ValueSetPlm9",
     [] {
	     return Command('plm8', [](BMessage* m) {
		     m->AddString("entry_NAME", "beta");
		     BMessage value = FormState("Beta 2", true);
		     m->AddMessage("entry_VALUE", &value);
	     });
     },
     {"alpha", "beta", "gamma"},
     {"beta", true, true},
     {"Beta 2", true, true}},
};

class ListModelPupNoticeTest : public ListModelPupTest,
                               public ::testing::WithParamInterface<NoticeCase>
{
};

TEST_P(ListModelPupNoticeTest, SelectsAsTheNoticeSays)
{
	const NoticeCase& c = GetParam();
	Open();
	ASSERT_NO_FATAL_FAILURE(Choose("beta"));
	// Discards the commands from the first notice and from choosing "beta", so the count below
	// belongs to the tested notice alone.
	TakeShownCommands();

	Send(fModel, c.command());
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Labels(), WithCommands(c.labels));
	EXPECT_EQ(PupShown(), c.shown);
	EXPECT_EQ(FormShown(), c.form);
	EXPECT_EQ(TakeShownCommands(), 1u);
	EXPECT_EQ(ModelNames(), c.labels);
}

INSTANTIATE_TEST_SUITE_P(Notices, ListModelPupNoticeTest, ::testing::ValuesIn(kNoticeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// #pragma mark - Leaving an entry

TEST_F(ListModelPupTest, LeavingAnUnchangedEntrySendsNothing)
{
	// Without "done": the check box the load switches off is a field only
	// the slave view has.
	BMessage sparse;
	sparse.AddString("title", "Sparse");
	Send(fModel, ReplaceAll({{"alpha", FormState("Alpha", true)}, {"sparse", sparse}}));
	Open();
	ASSERT_NO_FATAL_FAILURE(Choose("sparse"));
	EXPECT_EQ(FormShown(), (Form{"Sparse", false, true}));
	Watcher* watcher = NewWatcher(fModel);
	ASSERT_TRUE(WaitForIdle());
	// Drops whatever arrived when watching began, so that anything seen later was caused by the
	// choice below.
	watcher->Notices();

	ASSERT_NO_FATAL_FAILURE(Choose("alpha"));
	EXPECT_TRUE(watcher->Notices().empty()) << "an unchanged entry was sent to the model";
	EXPECT_EQ(FormShown(), (Form{"Alpha", true, true}));
}

TEST_F(ListModelPupTest, LeavingAChangedEntrySavesItThenLoadsTheChosenOne)
{
	Open();
	ASSERT_NO_FATAL_FAILURE(Choose("beta"));
	Watcher* watcher = NewWatcher(fModel);
	ASSERT_TRUE(WaitForIdle());
	watcher->Notices();
	TakeShownCommands();

	EditForm("Beta edited", true);
	ASSERT_NO_FATAL_FAILURE(Choose("gamma"));
	std::vector<BMessage> notices = watcher->Notices();
	ASSERT_EQ(notices.size(), 1u);
	EXPECT_EQ(NoticeCode(notices[0]), int32('plm9'));
	// Index 1 is "beta", the entry being left; the edit must not land on "gamma", the one just
	// chosen.
	EXPECT_EQ(notices[0].GetInt32("entry_INDEX", -1), 1);
	BMessage saved = ModelValue(1);
	EXPECT_STREQ(saved.GetString("title"), "Beta edited");
	EXPECT_TRUE(saved.GetBool("done", false));
	// The value-set notice re-selects the chosen entry at its index.
	EXPECT_EQ(PupShown(), (Shown{"gamma", true, true}));
	EXPECT_EQ(FormShown(), (Form{"Gamma", true, true}));
	// One command for the choice and one for the notice that the save brings back; leaving an
	// unchanged entry has no such second step.
	EXPECT_EQ(TakeShownCommands(), 2u);
}

TEST_F(ListModelPupTest, SlaveViewChangedSendsTheShownEntry)
{
	Open();
	// With nothing selected the form is blank, and sending it would overwrite a stored entry, so
	// entry 0 is checked to be intact.
	Locked(fWindow, [this] { fPup->LPSlaveViewChanged(); });
	ASSERT_TRUE(WaitForIdle());
	EXPECT_STREQ(ModelValue(0).GetString("title"), "Alpha") << "nothing shown, nothing sent";

	ASSERT_NO_FATAL_FAILURE(Choose("alpha"));
	EditForm("Alpha 2", false);
	Locked(fWindow, [this] { fPup->LPSlaveViewChanged(); });
	ASSERT_TRUE(WaitForIdle());
	EXPECT_STREQ(ModelValue(0).GetString("title"), "Alpha 2");
	EXPECT_EQ(PupShown(), (Shown{"alpha", true, true}));
}

// The pop-up's own fields in a stored value do not move its selection.
TEST_F(ListModelPupTest, OwnFieldsOfAStoredValueAreNotLoaded)
{
	BMessage value = FormState("Beta", false);
	// The two field names derive from the pop-up's name, set to "chooser" below. Being inside the
	// slave view, it would be reached when the value is loaded and could jump to "alpha".
	value.AddString("chooser", "alpha");
	value.AddInt32("chooser_what", 'lmH0');
	Send(fModel, ReplaceAll({{"alpha", FormState("Alpha", true)}, {"beta", value}}));
	Options options;
	options.insideSlaveView = true;
	options.pupName = "chooser";
	Open(options);
	ASSERT_NO_FATAL_FAILURE(Choose("beta"));
	EXPECT_EQ(PupShown(), (Shown{"beta", true, true}));
	EXPECT_EQ(FormShown(), (Form{"Beta", false, true}));
}

TEST_F(ListModelPupTest, CommandZeroPostsNothing)
{
	Options options;
	options.command = 0;
	Open(options);
	ASSERT_NO_FATAL_FAILURE(Choose("gamma"));
	Send(fModel, Command('plm3', [](BMessage* m) { m->AddString("entry_NAME", "gamma"); }));
	ASSERT_TRUE(WaitForIdle());
	// Covers the first notice, a choice and a deletion at once: a command posted regardless would
	// arrive with a code of 0.
	EXPECT_TRUE(fInbox.Take(0).empty());
	EXPECT_EQ(PupShown(), kNothingShown);
}

TEST_F(ListModelPupTest, WithoutSlaveViewOnlyTracksTheSelection)
{
	Options options;
	options.slaveView = false;
	Open(options);
	EXPECT_TRUE(FormShown().enabled) << "a slave view it does not have was disabled";
	TakeShownCommands();
	ASSERT_NO_FATAL_FAILURE(Choose("gamma"));
	EXPECT_EQ(PupShown(), (Shown{"gamma", true, true}));
	EXPECT_EQ(FormShown(), (Form{"", false, true}));
	EXPECT_EQ(TakeShownCommands(), 1u);
}

// #pragma mark - Menu commands

TEST_F(ListModelPupTest, NewAddsTheSlaveViewUnderTheTypedName)
{
	Open();
	ASSERT_NO_FATAL_FAILURE(Choose("alpha"));
	// The edited title differs from both stored names, so finding it under "draft" shows that the
	// new entry's value comes from the form as it stands, not from the model's copy of "alpha".
	EditForm("Draft", false);
	ASSERT_NO_FATAL_FAILURE(Choose("New…"));
	// In a radio menu the clicked item takes the mark, so the pop-up has to give it back to the
	// entry still shown.
	EXPECT_EQ(PupShown(), (Shown{"alpha", true, true})) << "\"New…\" stayed marked";
	ASSERT_NO_FATAL_FAILURE(AnswerRequester("", "draft"));
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(ModelNames(), (std::vector<std::string>{"alpha", "beta", "gamma", "draft"}));
	EXPECT_STREQ(ModelValue(3).GetString("title"), "Draft");
	EXPECT_EQ(PupShown(), (Shown{"draft", true, true}));
	EXPECT_EQ(FormShown(), (Form{"Draft", false, true}));
}

TEST_F(ListModelPupTest, NewWithANameInUseIsRefusedByTheModel)
{
	Open();
	ASSERT_NO_FATAL_FAILURE(Choose("beta"));
	ASSERT_NO_FATAL_FAILURE(Choose("New…"));
	ASSERT_NO_FATAL_FAILURE(AnswerRequester("", "gamma"));
	// The alert is answered before waiting for idleness, because it keeps its looper busy until
	// then.
	ASSERT_NO_FATAL_FAILURE(
	    AnswerAlert("gamma", "Can't add new entry (already in use) named :\n\ngamma"));
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Labels(), WithCommands({"alpha", "beta", "gamma"}));
	EXPECT_EQ(PupShown(), (Shown{"beta", true, true}));
}

TEST_F(ListModelPupTest, NewCancelledSendsNothing)
{
	Open();
	ASSERT_NO_FATAL_FAILURE(Choose("New…"));
	EXPECT_EQ(PupShown(), kNothingShown);
	BAlert* requester = FindAlert("string req");
	ASSERT_NE(requester, nullptr);
	TypeString(requester, "never");
	// Button 0 cancels, and the text already typed must be discarded with the requester.
	ASSERT_EQ(PressAlertButton(requester, 0), B_OK);
	ASSERT_TRUE(WaitUntil([] { return FindWindow("string req") == NULL; }));
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(ModelNames(), (std::vector<std::string>{"alpha", "beta", "gamma"}));
}

TEST_F(ListModelPupTest, DeleteAsksFirst)
{
	Open();
	ASSERT_NO_FATAL_FAILURE(Choose("beta"));
	struct Answer
	{
		const char* name;
		int32 button;
		std::vector<std::string> names;
		Shown shown;
	};
	// Both answers run in turn on the same window, so "No" has to leave "beta" selected for "Yes"
	// to delete it.
	const Answer answers[] = {
	    {"No", 0, {"alpha", "beta", "gamma"}, {"beta", true, true}},
	    {"Yes", 1, {"alpha", "gamma"}, kNothingShown},
	};
	for (const Answer& answer : answers) {
		SCOPED_TRACE(answer.name);
		ASSERT_NO_FATAL_FAILURE(ClickMenuItem("Delete Current"));
		BAlert* confirm = FindAlert("confirm");
		ASSERT_NE(confirm, nullptr);
		EXPECT_EQ(AlertText(confirm), "Remove entry?");
		ASSERT_EQ(PressAlertButton(confirm, answer.button), B_OK);
		// The pointer is only compared and not followed, since the alert may already be gone.
		ASSERT_TRUE(WaitUntil([confirm] { return FindAlert(NULL, 0) != confirm; }));
		ASSERT_TRUE(WaitForIdle());
		EXPECT_EQ(ModelNames(), answer.names);
		EXPECT_EQ(Labels(), WithCommands(answer.names));
		EXPECT_EQ(PupShown(), answer.shown);
	}
	EXPECT_FALSE(FormShown().enabled);
}

TEST_F(ListModelPupTest, RenameAsksWithTheCurrentName)
{
	Open();
	ASSERT_NO_FATAL_FAILURE(Choose("gamma"));
	ASSERT_NO_FATAL_FAILURE(Choose("Rename Current…"));
	EXPECT_EQ(PupShown(), (Shown{"gamma", true, true}));
	// A name outside ASCII takes more than one byte in UTF-8, so this also checks that it survives
	// typing, the model and the menu.
	ASSERT_NO_FATAL_FAILURE(AnswerRequester("gamma", "Γ"));
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(ModelNames(), (std::vector<std::string>{"alpha", "beta", "Γ"}));
	EXPECT_EQ(Labels(), WithCommands({"alpha", "beta", "Γ"}));
	EXPECT_EQ(PupShown(), (Shown{"Γ", true, true}));
	EXPECT_STREQ(Locked(fWindow, [this] { return fPup->MenuItem()->Label(); }), "Γ");
	// Only the entry's name changes; the title inside its value is separate and stays "Gamma".
	EXPECT_EQ(FormShown(), (Form{"Gamma", true, true}));
}

TEST_F(ListModelPupTest, RenameToANameInUseKeepsTheOldName)
{
	Open();
	ASSERT_NO_FATAL_FAILURE(Choose("gamma"));
	ASSERT_NO_FATAL_FAILURE(Choose("Rename Current…"));
	ASSERT_NO_FATAL_FAILURE(AnswerRequester("gamma", "alpha"));
	ASSERT_NO_FATAL_FAILURE(
	    AnswerAlert("an entry with this name already exists",
	                "Can't rename item :\n\nan entry with this name already exists"));
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Labels(), WithCommands({"alpha", "beta", "gamma"}));
	EXPECT_EQ(PupShown(), (Shown{"gamma", true, true}));
}

// The answer renames the entry the requester was opened for, wherever it
// has moved meanwhile.
TEST_F(ListModelPupTest, RenameActsOnTheEntryItWasAskedFor)
{
	Open();
	ASSERT_NO_FATAL_FAILURE(Choose("gamma"));
	ASSERT_NO_FATAL_FAILURE(Choose("Rename Current…"));
	ASSERT_NE(FindAlert("string req"), nullptr);
	// Deleting "alpha" shifts "gamma" from index 2 to 1 while its requester is open, so an index
	// remembered from the opening would be out of range.
	Send(fModel, Command('plm3', [](BMessage* m) { m->AddString("entry_NAME", "alpha"); }));
	ASSERT_TRUE(WaitForIdle());
	// Makes another entry current. Renaming the current one would give "last", "gamma" instead of
	// the expected "beta", "last".
	ASSERT_NO_FATAL_FAILURE(Choose("beta"));
	ASSERT_NO_FATAL_FAILURE(AnswerRequester("gamma", "last"));
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(ModelNames(), (std::vector<std::string>{"beta", "last"}));
	// The rename notice then moves the selection from "beta" to the renamed entry.
	EXPECT_EQ(PupShown(), (Shown{"last", true, true}));
}

} // namespace
