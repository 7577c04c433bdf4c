// The list model through real messages from other loopers: each command's
// effect on the entries and on the data, the notices with their fields in
// order, the synchronous get, refusals with their alerts, and the file.

#include <LumoListModel.h>

#include <Debug.h>
#include <File.h>

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

namespace {

using namespace modeltest;

// Runs the callback before returning, so lambdas that capture the helpers' parameters by reference
// never outlive them. Returning the message by value lets the parameter tables below build a whole
// command in one expression.
BMessage Command(uint32 what, std::function<void(BMessage&)> fill)
{
	BMessage command(what);
	fill(command);
	return command;
}

// A NULL value leaves the "entry_VALUE" field out altogether instead of adding an empty message,
// which is how the tests reach the case of an entry added without a value.
BMessage Add(const char* name, const BMessage* value = NULL)
{
	return Command('plm1', [&](BMessage& m) {
		m.AddString("logtext", name);
		if (value != NULL)
			m.AddMessage("entry_VALUE", value);
	});
}

BMessage Delete(const char* name)
{
	return Command('plm3', [&](BMessage& m) { m.AddString("entry_NAME", name); });
}

BMessage Rename(int32 index, const char* name)
{
	return Command('plm5', [&](BMessage& m) {
		m.AddInt32("entry_INDEX", index);
		m.AddString("entry_NAME", name);
	});
}

// Addresses the entry by name and sends no index, so the model has to look the name up. SetByIndex
// is the counterpart that sends no name, which keeps the two ways of addressing apart.
BMessage SetByName(const char* name, const BMessage& value)
{
	return Command('plm8', [&](BMessage& m) {
		m.AddMessage("entry_VALUE", &value);
		m.AddString("entry_NAME", name);
	});
}

BMessage SetByIndex(int32 index, const BMessage& value)
{
	return Command('plm8', [&](BMessage& m) {
		m.AddMessage("entry_VALUE", &value);
		m.AddInt32("entry_INDEX", index);
	});
}

class LumoListModelTest : public ModelFixture
{
protected:
	// Names in list order, read in the model's looper lock.
	std::vector<std::string> NamesOf(LumoListModel* model)
	{
		// Walks up from index 0 until EntryNameAt gives NULL, so the end of the list is found
		// through the model itself. With a, b and c the loop stops at index 3, and the check after
		// it asks for the value at 3, which must be NULL as well.
		std::vector<std::string> names;
		fModelLooper->Lock();
		for (int32 i = 0; const char* name = model->EntryNameAt(i); i++)
			names.push_back(name);
		EXPECT_EQ(model->EntryValueAt(int32(names.size())), nullptr);
		fModelLooper->Unlock();
		return names;
	}

	BMessage ValueAt(LumoListModel* model, int32 index)
	{
		// The value is copied while the looper is locked, because the pointer belongs to the model
		// and a later command could change it. An index without an entry gives an empty message,
		// just like an entry whose value is empty, so callers check the names separately.
		BMessage value;
		fModelLooper->Lock();
		if (BMessage* found = model->EntryValueAt(index))
			value = *found;
		fModelLooper->Unlock();
		return value;
	}

	// A model named "list" holding a, b, c, watched by one watcher whose
	// initial notice has been taken.
	LumoListModel* ModelWithThree(Watcher** watcher)
	{
		// The list is filled through a 'pkm1' message before the watcher exists. Waiting for idle
		// and then taking the notices means that a test's later counts start from zero and cover
		// its own commands alone.
		LumoListModel* model = Serve(new LumoListModel("list"));
		Send(model, Command('pkm1', [](BMessage& m) {
			     BMessage entries = Entries({"a", "b", "c"});
			     m.AddMessage("entry_VALUE", &entries);
		     }));
		*watcher = NewWatcher(model);
		EXPECT_TRUE(WaitForIdle());
		(*watcher)->Notices();
		return model;
	}

	static BMessage Get(LumoListModel* model, const char* name)
	{
		// This form of SendMessage blocks until the model has replied, so no wait for idle is
		// needed. The reply starts out as 'none', so a test that finds a what code of 0 knows that
		// the model's answer really replaced it.
		BMessage command('plm7');
		if (name != NULL)
			command.AddString("entry_NAME", name);
		BMessage reply('none');
		EXPECT_EQ(BMessenger(model).SendMessage(&command, &reply), B_OK);
		return reply;
	}
};

// One command with its expected outcome. "fields" lists just the notice's own fields, since the
// test appends the three that all these notices share; "index" and "entryName" are the values
// expected inside the notice.
struct CommandCase
{
	const char* name;
	BMessage command;
	int32 notice;
	std::vector<std::string> fields;
	std::vector<std::string> namesAfter;
	int32 index;
	const char* entryName;
};

class LumoListModelCommandTest : public LumoListModelTest,
                                 public ::testing::WithParamInterface<CommandCase>
{
};

// Each command changes the entries, rebuilds the data (one message field per
// entry, in list order) and only then tells the watchers, with the fields in
// the protocol's order and the whole new data in "entry_VALUE".
TEST_P(LumoListModelCommandTest, ChangesTheEntriesThenNotifies)
{
	const CommandCase& c = GetParam();
	Watcher* watcher;
	LumoListModel* model = ModelWithThree(&watcher);
	// A second watcher shows that a change reaches each of them. Its own initial notice has to be
	// taken here, while the first watcher is not drained again: the later count of one therefore
	// also shows that a newcomer causes no notice for those already registered.
	Watcher* second = NewWatcher(model);
	ASSERT_TRUE(WaitForIdle());
	second->Notices();
	Send(model, c.command);
	ASSERT_TRUE(WaitForIdle());

	EXPECT_EQ(NamesOf(model), c.namesAfter);
	BMessage data = DataOf(model);
	EXPECT_EQ(FieldNames(data), c.namesAfter);
	// Looks each entry up by name in the data and by position in the list and compares the
	// flattened bytes. This catches a rebuild that has the right names but pairs them with the
	// wrong values.
	for (size_t i = 0; i < c.namesAfter.size(); i++) {
		BMessage fromData;
		ASSERT_EQ(data.FindMessage(c.namesAfter[i].c_str(), &fromData), B_OK);
		EXPECT_EQ(Flat(fromData), Flat(ValueAt(model, int32(i))));
	}

	for (Watcher* w : {watcher, second}) {
		std::vector<BMessage> notices = w->Notices();
		ASSERT_EQ(notices.size(), 1u);
		const BMessage& notice = notices[0];
		EXPECT_EQ(notice.what, uint32(B_OBSERVER_NOTICE_CHANGE));
		EXPECT_EQ(NoticeCode(notice), c.notice);
		// Field order is part of the comparison. For a rename the full list is entry_INDEX,
		// entry_NAME, model_NAME and then the two observer fields.
		std::vector<std::string> fields = c.fields;
		fields.insert(fields.end(), {"model_NAME", B_OBSERVE_WHAT_CHANGE, B_OBSERVE_ORIGINAL_WHAT});
		EXPECT_EQ(FieldNames(notice), fields);
		// The default of -1 keeps a missing index apart from a real 0, which is what deleting the
		// first entry reports.
		EXPECT_EQ(notice.GetInt32("entry_INDEX", -1), c.index);
		EXPECT_STREQ(notice.GetString("entry_NAME", "?"), c.entryName);
		EXPECT_STREQ(notice.GetString("model_NAME", ""), "list");
		BMessage whole;
		// Rename notices carry no "entry_VALUE", so the comparison is skipped for them; the check
		// of the field names has already settled whether the field should be there.
		if (notice.FindMessage("entry_VALUE", &whole) == B_OK) {
			EXPECT_EQ(Flat(whole), Flat(data));
		}
	}
}

// Lives at namespace scope because Add takes its address while the cases below are being built.
const BMessage kNewValue = Value("new");

// The index is the entry's position at the time of the change. Deleting "a" from a, b, c reports 0
// although "b" holds that place afterwards, and setting the unknown "z" appends it and reports 3.
// A rename reports the new name, not the old one.
INSTANTIATE_TEST_SUITE_P(
    Commands, LumoListModelCommandTest,
    ::testing::Values(CommandCase{"add",
                                  Add("d", &kNewValue),
                                  'plm2',
                                  {"entry_VALUE", "d", "entry_NAME", "entry_INDEX"},
                                  {"a", "b", "c", "d"},
                                  3,
                                  "d"},
                      CommandCase{"add_case_sensitive",
                                  Add("A"),
                                  'plm2',
                                  {"entry_VALUE", "A", "entry_NAME", "entry_INDEX"},
                                  {"a", "b", "c", "A"},
                                  3,
                                  "A"},
                      CommandCase{"delete_first",
                                  Delete("a"),
                                  'plm4',
                                  {"entry_VALUE", "entry_NAME", "entry_INDEX"},
                                  {"b", "c"},
                                  0,
                                  "a"},
                      CommandCase{"rename_keeps_position",
                                  Rename(1, "bee"),
                                  'plm6',
                                  {"entry_INDEX", "entry_NAME"},
                                  {"a", "bee", "c"},
                                  1,
                                  "bee"},
                      CommandCase{"set_by_index",
                                  SetByIndex(2, kNewValue),
                                  'plm9',
                                  {"entry_INDEX", "entry_NAME", "entry_VALUE"},
                                  {"a", "b", "c"},
                                  2,
                                  "c"},
                      CommandCase{"set_by_name",
                                  SetByName("b", kNewValue),
                                  'plm9',
                                  {"entry_INDEX", "entry_NAME", "entry_VALUE"},
                                  {"a", "b", "c"},
                                  1,
                                  "b"},
                      CommandCase{"set_unknown_name_appends",
                                  SetByName("z", kNewValue),
                                  'plm9',
                                  {"entry_INDEX", "entry_NAME", "entry_VALUE"},
                                  {"a", "b", "c", "z"},
                                  3,
                                  "z"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LumoListModelTest, ValuesFollowTheirEntries)
{
	Watcher* watcher;
	LumoListModel* model = ModelWithThree(&watcher);
	BMessage value('vAL1');
	value.AddInt32("x", 7);
	// The steps run as a, b, c, then d and e appended, then b given the value "bb", then a
	// deleted, which leaves b, c, d, e. The rename of index 0 then gives b2, c, d, e, and "bb"
	// must have moved along with its entry.
	Send(model, Add("d", &value));
	Send(model, Add("e"));
	Send(model, SetByName("b", Value("bb")));
	Send(model, Delete("a"));
	// Index 0 is now the entry that was second.
	Send(model, Rename(0, "b2"));
	// One wait covers all five commands, because the model handles them in the order they were
	// sent.
	ASSERT_TRUE(WaitForIdle());

	EXPECT_EQ(NamesOf(model), (std::vector<std::string>{"b2", "c", "d", "e"}));
	EXPECT_EQ(Flat(ValueAt(model, 0)), Flat(Value("bb")));
	EXPECT_EQ(Flat(ValueAt(model, 1)), Flat(Value("c")));
	EXPECT_EQ(Flat(ValueAt(model, 2)), Flat(value));
	// "e" was added without a value, so it holds an empty message.
	EXPECT_TRUE(ValueAt(model, 3).IsEmpty());

	// The plm2 notice carries the new value under the entry's name.
	std::vector<BMessage> notices = watcher->Notices();
	// One notice for each of the five commands, so notices[0] belongs to the adding of "d".
	ASSERT_EQ(notices.size(), 5u);
	BMessage carried;
	ASSERT_EQ(notices[0].FindMessage("d", &carried), B_OK);
	EXPECT_EQ(Flat(carried), Flat(value));

	// Get replies with a copy of the value, its what code included.
	BMessage reply = Get(model, "d");
	// The what code is compared on its own as well, so that a mismatch there shows up plainly and
	// not just as differing bytes.
	EXPECT_EQ(reply.what, uint32('vAL1'));
	EXPECT_EQ(Flat(reply), Flat(value));
	// Unknown and missing names get an empty message; none sends a notice.
	reply = Get(model, "nobody");
	EXPECT_EQ(reply.what, 0u);
	EXPECT_TRUE(reply.IsEmpty());
	reply = Get(model, NULL);
	EXPECT_EQ(reply.what, 0u);
	EXPECT_TRUE(reply.IsEmpty());
	ASSERT_TRUE(WaitForIdle());
	EXPECT_TRUE(watcher->Notices().empty());
}

TEST_F(LumoListModelTest, SetWithoutIndexOrNameUsesTheEntryNamedEmpty)
{
	Watcher* watcher;
	LumoListModel* model = ModelWithThree(&watcher);
	// With neither index nor name the model takes the name as "". The first command finds no such
	// entry and appends it at index 3. The second finds it there and replaces its value, so the
	// list ends with four names and both notices report 3.
	Send(model, BMessage('plm8'));
	Send(model, Command('plm8', [](BMessage& m) {
		     BMessage value = Value("empty name");
		     m.AddMessage("entry_VALUE", &value);
	     }));
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(NamesOf(model), (std::vector<std::string>{"a", "b", "c", ""}));
	EXPECT_EQ(Flat(ValueAt(model, 3)), Flat(Value("empty name")));
	std::vector<BMessage> notices = watcher->Notices();
	ASSERT_EQ(notices.size(), 2u);
	EXPECT_EQ(notices[0].GetInt32("entry_INDEX", -1), 3);
	EXPECT_EQ(notices[1].GetInt32("entry_INDEX", -1), 3);
}

// "text" and "detail" are the two halves of the alert, joined by a space, a colon and an empty
// line, as in "Can't rename item :", blank line, "an entry with this name already exists".
struct RefusalCase
{
	const char* name;
	BMessage command;
	const char* text;
	const char* detail;
};

class LumoListModelRefusalTest : public LumoListModelTest,
                                 public ::testing::WithParamInterface<RefusalCase>
{
};

// A refused command shows its alert and changes nothing: entries, data and
// watchers are as before, and no notice goes out.
TEST_P(LumoListModelRefusalTest, ShowsTheAlertAndChangesNothing)
{
	const RefusalCase& c = GetParam();
	Watcher* watcher;
	LumoListModel* model = ModelWithThree(&watcher);
	// Kept as flattened bytes, so the later comparison covers the what code, the field order and
	// the values in one go.
	const std::string dataBefore = Flat(DataOf(model));

	Send(model, c.command);
	AnswerAlert(c.detail, std::string(c.text) + " :\n\n" + c.detail);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(NamesOf(model), (std::vector<std::string>{"a", "b", "c"}));
	EXPECT_EQ(Flat(DataOf(model)), dataBefore);
	EXPECT_TRUE(watcher->Notices().empty());

	// The watcher is still registered, once.
	Send(model, Add("later"));
	ASSERT_TRUE(WaitForIdle());
	std::vector<BMessage> notices = watcher->Notices();
	ASSERT_EQ(notices.size(), 1u);
	EXPECT_EQ(NoticeCode(notices[0]), int32('plm2'));
}

// Names are matched by case: "B" cannot be deleted although "b" exists. A rename to the entry's
// present name is refused like a clash with another entry, so entry 1 cannot be renamed from "b"
// to "b".
INSTANTIATE_TEST_SUITE_P(
    Refusals, LumoListModelRefusalTest,
    ::testing::Values(RefusalCase{"add_name_in_use", Add("b"),
                                  "Can't add new entry (already in use) named", "b"},
                      RefusalCase{"delete_unknown", Delete("B"),
                                  "LumoListModel cannot delete an entry, name not found", "B"},
                      RefusalCase{"rename_to_another_entry", Rename(0, "c"), "Can't rename item",
                                  "an entry with this name already exists"},
                      RefusalCase{"rename_to_its_own_name", Rename(1, "b"), "Can't rename item",
                                  "an entry with this name already exists"}),
    [](const auto& info) { return std::string(info.param.name); });

// Holds no expected result, because each of these commands must have the same outcome: nothing
// changes.
struct MalformedCase
{
	const char* name;
	BMessage command;
};

// Reports land in globals because the hook is a plain function that receives nothing but the text.
// The mutex is needed since the hook can run on the thread that handles the command while the
// test's thread reads the list.
std::mutex gReportsLock;
std::vector<std::string> gReports;

void NoteReport(const char* report)
{
	std::lock_guard<std::mutex> lock(gReportsLock);
	gReports.push_back(report);
}

class LumoListModelMalformedTest : public LumoListModelTest,
                                   public ::testing::WithParamInterface<MalformedCase>
{
};

// Commands without the fields they read, or addressing an index outside the
// list, change nothing and send nothing (and show no alert).
TEST_P(LumoListModelMalformedTest, ChangesNothing)
{
	Watcher* watcher;
	LumoListModel* model = ModelWithThree(&watcher);
	const std::string dataBefore = Flat(DataOf(model));
	// The command is sent twice in this test. This first round checks that it has no effect on the
	// model, and the second checks that it gets reported.
	Send(model, GetParam().command);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(FindAlert(NULL, 0), nullptr);
	EXPECT_EQ(NamesOf(model), (std::vector<std::string>{"a", "b", "c"}));
	EXPECT_EQ(Flat(DataOf(model)), dataBefore);
	EXPECT_TRUE(watcher->Notices().empty());

	// With the debug flag on, the program error is reported.
	BPrivate::DebuggerHook previous = BPrivate::SetDebuggerHook(NoteReport);
	// Set after the hook is in place and cleared before the old hook comes back, so a report made
	// while the flag is on lands in gReports. The wait in between is needed because the command is
	// handled on another thread.
	_rtDebugFlag = true;
	Send(model, GetParam().command);
	ASSERT_TRUE(WaitForIdle());
	_rtDebugFlag = false;
	BPrivate::SetDebuggerHook(previous);
	std::lock_guard<std::mutex> lock(gReportsLock);
	ASSERT_EQ(gReports.size(), 1u);
	EXPECT_NE(gReports[0].find("Should not be here"), std::string::npos) << gReports[0];
	// The list outlives the test, so it has to be emptied here for the next case to count its
	// single report from zero.
	gReports.clear();
}

// The model holds three entries, so 3 is the first index past the end. The missing-field cases
// leave out one field at a time and keep the other valid, so it is clear which one the model could
// not do without.
INSTANTIATE_TEST_SUITE_P(
    Malformed, LumoListModelMalformedTest,
    ::testing::Values(
        MalformedCase{"replace_without_data", BMessage('pkm1')},
        MalformedCase{"add_without_name", Command('plm1',
                                                  [](BMessage& m) {
	                                                  BMessage v = Value("v");
	                                                  m.AddMessage("entry_VALUE", &v);
                                                  })},
        MalformedCase{"delete_without_name", BMessage('plm3')},
        MalformedCase{"rename_without_index",
                      Command('plm5', [](BMessage& m) { m.AddString("entry_NAME", "x"); })},
        MalformedCase{"rename_without_name",
                      Command('plm5', [](BMessage& m) { m.AddInt32("entry_INDEX", 0); })},
        MalformedCase{"rename_index_past_the_end", Rename(3, "x")},
        MalformedCase{"rename_negative_index", Rename(-1, "x")},
        MalformedCase{"set_index_past_the_end", SetByIndex(3, Value("v"))},
        MalformedCase{"set_negative_index", SetByIndex(-2, Value("v"))}),
    [](const auto& info) { return std::string(info.param.name); });

// Adds a settings file under a fixed name, shared by the tests of this class and removed after
// each so that the next one starts without it.
class LumoListModelFileTest : public LumoListModelTest
{
protected:
	void TearDown() override
	{
		// The overload that takes an error code does not throw, so a test that never got as far as
		// writing the file still tears down normally.
		std::error_code ignored;
		std::filesystem::remove(SettingsPath(kFile), ignored);
		LumoListModelTest::TearDown();
	}

	static constexpr const char* kFile = "listmodel-test";
};

TEST_F(LumoListModelFileTest, EntriesAndOrderSurviveASave)
{
	// There is no file yet, and the model must start with an empty list instead of failing.
	LumoListModel* model = Serve(new LumoListModel("list", B_USER_SETTINGS_DIRECTORY, kFile));
	EXPECT_TRUE(NamesOf(model).empty());
	// The list goes from zebra, apple, mango to zebra, apple, mango, kiwi, then loses apple and
	// gets it back at the end: zebra, mango, kiwi, apple. That order is not alphabetical, so a
	// save or load that sorted the names would be noticed.
	Send(model, Command('pkm1', [](BMessage& m) {
		     BMessage entries = Entries({"zebra", "apple", "mango"});
		     entries.what = 'LiST';
		     m.AddMessage("entry_VALUE", &entries);
	     }));
	Send(model, Add("kiwi"));
	Send(model, Delete("apple"));
	Send(model, Add("apple"));
	// 'pkm2' makes the model write its file. The wait after it is essential, because the second
	// model reads that file as soon as it is constructed.
	Send(model, BMessage('pkm2'));
	ASSERT_TRUE(WaitForIdle());

	LumoListModel* loaded = Serve(new LumoListModel("again", B_USER_SETTINGS_DIRECTORY, kFile));
	const std::vector<std::string> order = {"zebra", "mango", "kiwi", "apple"};
	EXPECT_EQ(NamesOf(loaded), order);
	// The what code came in with the 'pkm1' data and must survive the list commands, the save and
	// the load.
	EXPECT_EQ(DataOf(loaded).what, uint32('LiST'));
	EXPECT_EQ(Flat(DataOf(loaded)), Flat(DataOf(model)));
	EXPECT_EQ(Flat(ValueAt(loaded, 1)), Flat(Value("mango")));

	// The first watcher of the loaded model gets the whole list at once.
	Watcher* watcher = NewWatcher(loaded);
	ASSERT_TRUE(WaitForIdle());
	std::vector<BMessage> notices = watcher->Notices();
	ASSERT_EQ(notices.size(), 1u);
	BMessage data;
	ASSERT_EQ(notices[0].FindMessage("entry_VALUE", &data), B_OK);
	EXPECT_EQ(FieldNames(data), order);
}

// A loaded field with two messages is one entry with the first; a field of
// another type stays in the data until the first list command rebuilds it.
TEST_F(LumoListModelFileTest, LoadsMessageFieldsOnly)
{
	BMessage file('fILE');
	file.AddString("comment", "not an entry");
	BMessage first = Value("first");
	BMessage second = Value("second");
	file.AddMessage("twice", &first);
	file.AddMessage("twice", &second);
	file.AddMessage("once", &second);
	{
		// The inner block closes the file before the model opens it.
		BFile out(SettingsPath(kFile).c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
		ASSERT_EQ(file.Flatten(&out), B_OK);
	}
	LumoListModel* model = Serve(new LumoListModel("list", B_USER_SETTINGS_DIRECTORY, kFile));
	EXPECT_EQ(NamesOf(model), (std::vector<std::string>{"twice", "once"}));
	EXPECT_EQ(Flat(ValueAt(model, 0)), Flat(first));
	// Loading leaves the data exactly as it was in the file, with the string field and the second
	// "twice" message included, although the list already shows just two entries.
	EXPECT_EQ(Flat(DataOf(model)), Flat(file));

	// Changing "once" rebuilds the data from the entries, so the "comment" field disappears and
	// "twice" shrinks from two messages to one, although the command named neither. The what code
	// stays.
	Send(model, SetByName("once", Value("changed")));
	ASSERT_TRUE(WaitForIdle());
	BMessage data = DataOf(model);
	EXPECT_EQ(data.what, uint32('fILE'));
	EXPECT_EQ(FieldNames(data), (std::vector<std::string>{"twice", "once"}));
	type_code type;
	int32 count = 0;
	ASSERT_EQ(data.GetInfo("twice", &type, &count), B_OK);
	EXPECT_EQ(count, 1);
}

} // namespace
