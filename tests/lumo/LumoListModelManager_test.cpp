// The list manager box as a user drives it, with clicks and keys: bound to a
// list model in its own looper (model mode) or keeping the entries itself
// (local mode), its Requester, renames through the key widget, and the
// widget state it saves.

#include <LumoListModelManager.h>

#include <LumoListModel.h>

#include <Autolock.h>
#include <Button.h>
#include <CheckBox.h>
#include <Debug.h>
#include <ListView.h>
#include <StringItem.h>
#include <TextControl.h>
#include <TextView.h>

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

using namespace modeltest;

BMessage Person(const char* name, const char* colour, bool bold = false)
{
	BMessage value;
	value.AddString("key", name);
	value.AddString("colour", colour);
	value.AddBool("bold", bold);
	return value;
}

BMessage People(std::initializer_list<std::pair<const char*, const char*>> people)
{
	BMessage entries;
	for (const auto& [name, colour] : people) {
		BMessage value = Person(name, colour);
		entries.AddMessage(name, &value);
	}
	return entries;
}

BMessage DeleteCommand(const char* name)
{
	BMessage command('plm3');
	command.AddString("entry_NAME", name);
	return command;
}

// Name, colour and boldness: the slave view of every test.
LumoBox* NewSlaveView(bool withKey = true)
{
	LumoBox* slave = new LumoBox();
	if (withKey)
		slave->AddTextControl("Name", "key", NULL, 0);
	slave->AddTextControl("Colour", "colour", NULL, 0);
	slave->AddCheckBox("Bold", "bold", NULL, 0);
	return slave;
}

BView* FindIn(BView* view, const std::function<bool(BView*)>& match)
{
	if (match(view))
		return view;
	for (BView* child = view->ChildAt(0); child != NULL; child = child->NextSibling()) {
		if (BView* found = FindIn(child, match))
			return found;
	}
	return NULL;
}

BButton* ButtonIn(BWindow* window, const char* label)
{
	BAutolock lock(window);
	for (int32 i = 0; BView* top = window->ChildAt(i); i++) {
		BView* found = FindIn(top, [label](BView* view) {
			BButton* button = dynamic_cast<BButton*>(view);
			return button != NULL && strcmp(button->Label(), label) == 0;
		});
		if (found != NULL)
			return static_cast<BButton*>(found);
	}
	return NULL;
}

std::vector<std::string> gReports;
std::mutex gReportsLock;

void NoteReport(const char* report)
{
	std::lock_guard<std::mutex> lock(gReportsLock);
	gReports.push_back(report);
}

class ManagerTest : public ModelFixture
{
protected:
	void TearDown() override
	{
		if (BWindow* requester = FindWindow("requester")) {
			ADD_FAILURE() << "a requester was left open";
			CloseWindow(requester);
		}
		if (fWindow != NULL)
			CloseWindow(fWindow);
		WaitForIdle();
		ModelFixture::TearDown();
	}

	LumoListModel* ServeModel(const BMessage& entries)
	{
		LumoListModel* model = Serve(new LumoListModel("people"));
		BMessage replace('pkm1');
		replace.AddMessage("entry_VALUE", &entries);
		Send(model, replace);
		EXPECT_TRUE(WaitForIdle());
		return model;
	}

	void Open(BHandler* model, bool withKey = true,
	          std::function<LumoListModelManager*(LumoBox*)> make = nullptr)
	{
		fSlave = NewSlaveView(withKey);
		fManager = make ? make(fSlave) : new LumoListModelManager("people", fSlave, "key", model);
		fWindow = new LumoWindow("manager", true, NULL, 0);
		LumoBox* root = new LumoBox();
		root->AddView(fManager, NULL, NULL);
		fWindow->SetRoot(root);
		fWindow->Show();
		ASSERT_TRUE(WaitForIdle());
		BAutolock lock(fWindow);
		fList = dynamic_cast<BListView*>(fWindow->FindView("lv"));
		ASSERT_NE(fList, nullptr);
	}

	std::vector<std::string> Rows()
	{
		BAutolock lock(fWindow);
		std::vector<std::string> rows;
		for (int32 i = 0; BListItem* item = fList->ItemAt(i); i++)
			rows.push_back(static_cast<BStringItem*>(item)->Text());
		return rows;
	}

	// An alert that the click brings up keeps its looper busy: pass
	// settle = false and answer it first.
	void ClickRow(int32 index, bool settle = true)
	{
		BPoint where;
		{
			BAutolock lock(fWindow);
			BRect frame = fList->ItemFrame(index);
			where = fList->ConvertToScreen(BPoint(frame.left + 10, (frame.top + frame.bottom) / 2));
			where = fWindow->ConvertFromScreen(where);
		}
		Click(fWindow, where);
		if (settle) {
			ASSERT_TRUE(WaitForIdle());
		}
	}

	static void TypeInto(BWindow* window, const char* name, const char* text)
	{
		BTextControl* control;
		{
			BAutolock lock(window);
			control = dynamic_cast<BTextControl*>(window->FindView(name));
			ASSERT_NE(control, nullptr) << name;
		}
		// The whole line is selected, so typing replaces it.
		Click(window, CenterOf(control->TextView()));
		TypeKey(window, B_HOME);
		TypeKey(window, B_END, B_SHIFT_KEY);
		TypeString(window, text);
		ASSERT_TRUE(WaitForIdle());
	}

	static void Press(BWindow* window, const char* label, bool settle = true)
	{
		BButton* button = ButtonIn(window, label);
		ASSERT_NE(button, nullptr) << label;
		Click(window, CenterOf(button));
		if (settle) {
			ASSERT_TRUE(WaitForIdle());
		}
	}

	// Opens the Requester with "Add", types the name and confirms.
	void AddThroughRequester(const char* name)
	{
		Press(fWindow, "Add");
		BWindow* requester = FindWindow("requester");
		ASSERT_NE(requester, nullptr);
		if (name != NULL)
			TypeInto(requester, "key", name);
		Press(requester, "Ok");
		ASSERT_TRUE(WaitForIdle());
		EXPECT_EQ(FindWindow("requester"), nullptr);
	}

	BMessage SlaveState()
	{
		BAutolock lock(fWindow);
		BMessage state;
		fSlave->ArchiveState(&state);
		return state;
	}

	// Whether the slave view and "Del" take input; "Add" always does.
	std::pair<bool, bool> Enabled()
	{
		BButton* del = ButtonIn(fWindow, "Del");
		BButton* add = ButtonIn(fWindow, "Add");
		BAutolock lock(fWindow);
		EXPECT_TRUE(add->IsEnabled());
		BTextControl* colour = dynamic_cast<BTextControl*>(fWindow->FindView("colour"));
		EXPECT_EQ(colour->IsEnabled(), fSlave->IsEnabled());
		return {fSlave->IsEnabled(), del->IsEnabled()};
	}

	std::vector<std::string> ModelNames(LumoListModel* model)
	{
		std::vector<std::string> names;
		BAutolock lock(fModelLooper);
		for (int32 i = 0; const char* name = model->EntryNameAt(i); i++)
			names.push_back(name);
		return names;
	}

	BMessage ModelValue(LumoListModel* model, const char* name)
	{
		BAutolock lock(fModelLooper);
		BMessage* value = model->EntryValueAt(model->rankForName(name));
		return value != NULL ? *value : BMessage('none');
	}

	LumoWindow* fWindow = NULL;
	LumoListModelManager* fManager = NULL;
	LumoBox* fSlave = NULL;
	BListView* fList = NULL;
};

TEST_F(ManagerTest, ModelModeShowsTheModelsEntriesAndTheSelectedValue)
{
	LumoListModel* model = ServeModel(People({{"ann", "red"}, {"bob", "green"}, {"cy", "blue"}}));
	Open(model);
	EXPECT_EQ(Rows(), (std::vector<std::string>{"ann", "bob", "cy"}));
	EXPECT_EQ(Enabled(), std::make_pair(false, false));

	ClickRow(1);
	EXPECT_EQ(Enabled(), std::make_pair(true, true));
	BMessage shown = SlaveState();
	EXPECT_STREQ(shown.GetString("key", ""), "bob");
	EXPECT_STREQ(shown.GetString("colour", ""), "green");

	// Edits reach the model when another row is selected.
	TypeInto(fWindow, "colour", "teal");
	ClickRow(2);
	EXPECT_STREQ(SlaveState().GetString("colour", ""), "blue");
	EXPECT_STREQ(ModelValue(model, "bob").GetString("colour", ""), "teal");
	EXPECT_EQ(ModelNames(model), (std::vector<std::string>{"ann", "bob", "cy"}));

	// Changes made by others arrive as notices.
	Send(model, DeleteCommand("ann"));
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Rows(), (std::vector<std::string>{"bob", "cy"}));
	EXPECT_EQ(Enabled(), std::make_pair(false, false));
}

class MarkedRow : public BStringItem
{
public:
	explicit MarkedRow(const char* name) : BStringItem(name) {}
};

class MarkedRowManager : public LumoListModelManager
{
public:
	using LumoListModelManager::LumoListModelManager;
	BStringItem* instantiateItem(const char* name) const override { return new MarkedRow(name); }
};

// Rows come from instantiateItem, for a rebuild and for an added entry; a
// notice of another kind leaves them alone.
TEST_F(ManagerTest, RowsComeFromInstantiateItem)
{
	LumoListModel* model = ServeModel(People({{"ann", "red"}}));
	Open(model, true,
	     [model](LumoBox* slave) { return new MarkedRowManager("people", slave, "key", model); });
	BMessage add('plm1');
	add.AddString("logtext", "bob");
	Send(model, add);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Rows(), (std::vector<std::string>{"ann", "bob"}));
	{
		BAutolock lock(fWindow);
		for (int32 i = 0; i < fList->CountItems(); i++)
			EXPECT_NE(dynamic_cast<MarkedRow*>(fList->ItemAt(i)), nullptr) << i;
	}

	BMessage notice(B_OBSERVER_NOTICE_CHANGE);
	notice.AddInt32(B_OBSERVE_WHAT_CHANGE, 'zzzz');
	BMessage entries = People({{"other", "red"}});
	notice.AddMessage("entry_VALUE", &entries);
	notice.AddString("entry_NAME", "other");
	ASSERT_EQ(BMessenger(fManager).SendMessage(&notice), B_OK);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Rows(), (std::vector<std::string>{"ann", "bob"}));
}

TEST_F(ManagerTest, ModelModeAddsThroughTheRequesterAndTheModel)
{
	LumoListModel* model = ServeModel(People({{"ann", "red"}}));
	Open(model);
	AddThroughRequester("dan");
	EXPECT_EQ(Rows(), (std::vector<std::string>{"ann", "dan"}));
	EXPECT_EQ(ModelNames(model), (std::vector<std::string>{"ann", "dan"}));
	EXPECT_STREQ(ModelValue(model, "dan").GetString("key", ""), "dan");

	// A name the model has is refused by the model's alert; no row appears.
	Press(fWindow, "Add");
	BWindow* requester = FindWindow("requester");
	ASSERT_NE(requester, nullptr);
	TypeInto(requester, "key", "ann");
	Press(requester, "Ok", false);
	AnswerAlert("ann", "Can't add new entry (already in use) named :\n\nann");
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Rows(), (std::vector<std::string>{"ann", "dan"}));
	EXPECT_EQ(ModelNames(model), (std::vector<std::string>{"ann", "dan"}));
}

// The Requester is a copy of the slave view, enabled even while the slave
// view is not, and reports only when "Ok" is pressed.
TEST_F(ManagerTest, TheRequesterCopiesTheSlaveView)
{
	Open(NULL);
	EXPECT_EQ(Enabled(), std::make_pair(false, false));
	Press(fWindow, "Add");
	BWindow* requester = FindWindow("requester");
	ASSERT_NE(requester, nullptr);
	{
		BAutolock lock(requester);
		BTextControl* key = dynamic_cast<BTextControl*>(requester->FindView("key"));
		ASSERT_NE(key, nullptr);
		EXPECT_TRUE(key->IsEnabled());
		EXPECT_NE(dynamic_cast<BCheckBox*>(requester->FindView("bold")), nullptr);
	}
	EXPECT_EQ(Enabled(), std::make_pair(false, false));
	TypeInto(requester, "key", "eve");
	Click(requester, CenterOf([&] {
		      BAutolock lock(requester);
		      return requester->FindView("bold");
	      }()));
	ASSERT_TRUE(WaitForIdle());
	EXPECT_TRUE(Rows().empty());
	Press(requester, "Ok");
	EXPECT_EQ(FindWindow("requester"), nullptr);
	EXPECT_EQ(Rows(), (std::vector<std::string>{"eve"}));

	ClickRow(0);
	BMessage shown = SlaveState();
	EXPECT_STREQ(shown.GetString("key", ""), "eve");
	EXPECT_TRUE(shown.GetBool("bold", false));
}

TEST_F(ManagerTest, ModelModeDeletesTheSelectedEntryOnly)
{
	LumoListModel* model = ServeModel(People({{"ann", "red"}, {"bob", "green"}}));
	Open(model);
	Press(fWindow, "Del");
	EXPECT_EQ(ModelNames(model), (std::vector<std::string>{"ann", "bob"}));
	ClickRow(0);
	Press(fWindow, "Del");
	EXPECT_EQ(ModelNames(model), (std::vector<std::string>{"bob"}));
	EXPECT_EQ(Rows(), (std::vector<std::string>{"bob"}));
	EXPECT_EQ(Enabled(), std::make_pair(false, false));
}

// Typing a new name into the key widget renames the model's entry in place,
// with its edited value; nothing is left under the old name.
TEST_F(ManagerTest, ModelModeRenameKeepsOneEntry)
{
	LumoListModel* model = ServeModel(People({{"ann", "red"}, {"bob", "green"}, {"cy", "blue"}}));
	Open(model);
	ClickRow(1);
	TypeInto(fWindow, "key", "bea");
	TypeInto(fWindow, "colour", "gold");
	ClickRow(0);
	EXPECT_EQ(ModelNames(model), (std::vector<std::string>{"ann", "bea", "cy"}));
	EXPECT_STREQ(ModelValue(model, "bea").GetString("colour", ""), "gold");
	EXPECT_EQ(Rows(), (std::vector<std::string>{"ann", "bea", "cy"}));

	// A later rebuild shows the same.
	Send(model, DeleteCommand("cy"));
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Rows(), (std::vector<std::string>{"ann", "bea"}));
}

// A rename onto a name in use is refused by the model; the edited value stays
// with the entry that was displayed and the other entry is untouched.
TEST_F(ManagerTest, ModelModeRenameOntoAnotherEntryIsRefused)
{
	LumoListModel* model = ServeModel(People({{"ann", "red"}, {"bob", "green"}}));
	Open(model);
	ClickRow(1);
	TypeInto(fWindow, "key", "ann");
	TypeInto(fWindow, "colour", "gold");
	ClickRow(0, false);
	AnswerAlert("an entry with this name already exists",
	            "Can't rename item :\n\nan entry with this name already exists");
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(ModelNames(model), (std::vector<std::string>{"ann", "bob"}));
	EXPECT_STREQ(ModelValue(model, "ann").GetString("colour", ""), "red");
	EXPECT_STREQ(ModelValue(model, "bob").GetString("colour", ""), "gold");
	EXPECT_EQ(Rows(), (std::vector<std::string>{"ann", "bob"}));
	EXPECT_STREQ(SlaveState().GetString("colour", ""), "red");

	// Shown again, the entry still has its own name.
	ClickRow(1);
	BMessage shown = SlaveState();
	EXPECT_STREQ(shown.GetString("key", ""), "bob");
	EXPECT_STREQ(shown.GetString("colour", ""), "gold");
	ClickRow(0);
	EXPECT_EQ(FindAlert(NULL, 0), nullptr);
}

TEST_F(ManagerTest, ClosingTheWindowFlushesToALiveModel)
{
	LumoListModel* model = ServeModel(People({{"ann", "red"}}));
	Open(model);
	ClickRow(0);
	TypeInto(fWindow, "colour", "violet");
	CloseWindow(fWindow);
	fWindow = NULL;
	ASSERT_TRUE(WaitForIdle());
	EXPECT_STREQ(ModelValue(model, "ann").GetString("colour", ""), "violet");
	// The manager stopped watching: later changes reach nobody.
	BAutolock lock(fModelLooper);
	EXPECT_FALSE(model->IsWatched());
}

TEST_F(ManagerTest, AModelThatIsGoneBeforeTheWindowClosesIsLeftAlone)
{
	LumoListModel* model = ServeModel(People({{"ann", "red"}}));
	Open(model);
	ClickRow(0);
	TypeInto(fWindow, "colour", "violet");
	Retire(model);
	CloseWindow(fWindow);
	fWindow = NULL;
	ASSERT_TRUE(WaitForIdle());
}

struct LocalModeCase
{
	const char* name;
	bool serveHandler;
};

class ManagerLocalModeTest : public ManagerTest, public ::testing::WithParamInterface<LocalModeCase>
{
};

// Without a model in a looper the manager keeps its own entries: adding with
// an empty key gives "<unnamed>", repeated names get "_dupe" appended, and
// model notices are ignored.
TEST_P(ManagerLocalModeTest, KeepsItsOwnEntries)
{
	BHandler* handler = NULL;
	if (GetParam().serveHandler) {
		handler = new LumoListModel("loose");
		fModels.push_back(handler);
	}
	Open(handler);
	if (handler != NULL) {
		// Added to a looper after the manager was made: still local.
		fModelLooper->Lock();
		fModelLooper->AddHandler(handler);
		fModelLooper->Unlock();
	}
	AddThroughRequester(NULL);
	AddThroughRequester("x");
	AddThroughRequester("x");
	AddThroughRequester("x");
	const std::vector<std::string> rows = {"<unnamed>", "x", "x_dupe", "x_dupe_dupe"};
	EXPECT_EQ(Rows(), rows);

	ClickRow(2);
	EXPECT_STREQ(SlaveState().GetString("key", ""), "x_dupe");
	EXPECT_EQ(Enabled(), std::make_pair(true, true));

	BMessage notice(B_OBSERVER_NOTICE_CHANGE);
	notice.AddInt32(B_OBSERVE_WHAT_CHANGE, 'pkm4');
	BMessage entries = People({{"other", "red"}});
	notice.AddMessage("entry_VALUE", &entries);
	ASSERT_EQ(BMessenger(fManager).SendMessage(&notice), B_OK);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Rows(), rows);

	Press(fWindow, "Del");
	EXPECT_EQ(Rows(), (std::vector<std::string>{"<unnamed>", "x", "x_dupe_dupe"}));
	EXPECT_EQ(Enabled(), std::make_pair(false, false));
	Press(fWindow, "Del");
	EXPECT_EQ(Rows().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Handlers, ManagerLocalModeTest,
                         ::testing::Values(LocalModeCase{"no_handler", false},
                                           LocalModeCase{"handler_without_looper", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A renamed entry moves to the end of the entries, so after the next reload
// its row comes last; the widget state holds every entry with its edits.
TEST_F(ManagerTest, LocalModeRenameMovesTheEntryToTheEnd)
{
	Open(NULL);
	AddThroughRequester("a");
	AddThroughRequester("b");
	AddThroughRequester("c");
	ClickRow(0);
	TypeInto(fWindow, "key", "z");
	TypeInto(fWindow, "colour", "navy");
	ClickRow(2);
	EXPECT_EQ(Rows(), (std::vector<std::string>{"z", "b", "c"}));

	BMessage state;
	{
		BAutolock lock(fWindow);
		fWindow->RootBox()->ArchiveState(&state);
	}
	BMessage entries;
	ASSERT_EQ(state.FindMessage("people", &entries), B_OK);
	EXPECT_EQ(FieldNames(entries), (std::vector<std::string>{"b", "c", "z"}));
	BMessage z;
	ASSERT_EQ(entries.FindMessage("z", &z), B_OK);
	EXPECT_STREQ(z.GetString("colour", ""), "navy");

	AddThroughRequester("d");
	EXPECT_EQ(Rows(), (std::vector<std::string>{"b", "c", "z", "d"}));
}

TEST_F(ManagerTest, LocalModeStateRestoresTheRows)
{
	BMessage state;
	state.AddString("unrelated", "x");
	BMessage entries = People({{"k", "red"}, {"l", "blue"}});
	state.AddMessage("people", &entries);
	Open(NULL);
	{
		BAutolock lock(fWindow);
		fWindow->RootBox()->UnarchiveState(&state, 0);
	}
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Rows(), (std::vector<std::string>{"k", "l"}));
	ClickRow(1);
	EXPECT_STREQ(SlaveState().GetString("colour", ""), "blue");
	EXPECT_EQ(Enabled(), std::make_pair(true, true));

	// Restoring again drops the selection.
	{
		BAutolock lock(fWindow);
		fWindow->RootBox()->UnarchiveState(&state, 0);
	}
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Enabled(), std::make_pair(false, false));
}

// A slave view without the key widget is a programming error that the
// first flush reports.
TEST_F(ManagerTest, ASlaveViewWithoutKeyIsReported)
{
	BPrivate::DebuggerHook previous = BPrivate::SetDebuggerHook(NoteReport);
	Open(NULL, false);
	{
		BAutolock lock(fWindow);
		BMessage state;
		BMessage entries = People({{"k", "red"}});
		state.AddMessage("people", &entries);
		fWindow->RootBox()->UnarchiveState(&state, 0);
	}
	ASSERT_TRUE(WaitForIdle());
	ClickRow(0);
	ClickRow(0);
	{
		BAutolock lock(fWindow);
		BMessage state;
		fWindow->RootBox()->ArchiveState(&state);
	}
	BPrivate::SetDebuggerHook(previous);
	std::lock_guard<std::mutex> lock(gReportsLock);
	ASSERT_FALSE(gReports.empty());
	EXPECT_NE(gReports[0].find("src_old_listview/LumoListModelManager"), std::string::npos);
	EXPECT_NE(
	    gReports[0].find("LumoListModelManager requires the slaveView to have a 'key' widget"),
	    std::string::npos)
	    << gReports[0];
	gReports.clear();
}

} // namespace
