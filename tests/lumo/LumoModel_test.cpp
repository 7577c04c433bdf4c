// The observable model as its watchers and its file see it: the initial
// notice, replacing the data, and saves that never lose the previous file.

#include <LumoModel.h>

#include <Errors.h>
#include <File.h>

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>

namespace {

using namespace modeltest;

// Opens in binary mode so that the bytes compare exactly. A file that can't be opened gives an
// empty string instead of an error, so a missing file shows up as a failed comparison.
std::string ReadFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), {});
}

// Truncates what was there before. The ASSERT returns from this helper alone, which is why it has
// to be void; the calling test carries on after a failure.
void WriteFile(const std::string& path, const std::string& bytes)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out << bytes;
	ASSERT_TRUE(out.good());
}

// Builds the 'pkm1' command, which makes the model take the message in "entry_VALUE" as its whole
// new data. The field matters: a bare 'pkm1' changes nothing.
BMessage Replace(const BMessage& data)
{
	BMessage command('pkm1');
	command.AddMessage("entry_VALUE", &data);
	return command;
}

// Mixes a string, a number and a nested message under a what code that isn't zero, so that
// comparing flattened bytes notices a lost field, type, nesting level or code.
BMessage SampleData()
{
	BMessage data('dATa');
	data.AddString("title", "colours");
	data.AddInt32("count", 3);
	BMessage inner = Value("red");
	data.AddMessage("red", &inner);
	return data;
}

// Gives the alert text up to the reason. Callers append a strerror text, or compare this as a
// prefix where the reason is left open. A model without a file passes "", which yields "<>".
std::string SaveFailureText(const std::string& path)
{
	return "LumoModel couldn't save itself to file <" + path + "> :\n\n";
}

class LumoModelTest : public ModelFixture
{
protected:
	void TearDown() override
	{
		// The error_code form keeps a missing path from throwing, and remove_all is needed because
		// some tests leave a folder with contents where the file was.
		std::error_code ignored;
		for (const std::string& path : fFiles)
			std::filesystem::remove_all(path, ignored);
		ModelFixture::TearDown();
	}

	// A settings file private to the test, removed afterwards.
	std::string FileName(const std::string& name)
	{
		std::string path = SettingsPath(name);
		std::error_code ignored;
		// Clears what an interrupted earlier run may have left, so that a test can rely on the
		// file being absent at first.
		std::filesystem::remove_all(path, ignored);
		fFiles.push_back(path);
		// Returns the bare name, since the model is given a name relative to
		// B_USER_SETTINGS_DIRECTORY. Tests reach the same file on disk through SettingsPath(name).
		return name;
	}

	// Full paths, not the names handed out by FileName.
	std::vector<std::string> fFiles;
};

// A NULL modelName stands for a model built without a name; the first field just labels the test.
struct NamingCase
{
	const char* name;
	const char* modelName;
};

class LumoModelNamingTest : public LumoModelTest, public ::testing::WithParamInterface<NamingCase>
{
};

TEST_P(LumoModelNamingTest, NoticesCarryTheDataAndTheNameWhenThereIsOne)
{
	const char* modelName = GetParam().modelName;
	LumoModel* model = Serve(new LumoModel(modelName));
	// Sent before the watcher exists, so this data may appear in the initial notice but must not
	// arrive as a change of its own.
	Send(model, Replace(SampleData()));
	Watcher* watcher = NewWatcher(model);
	Send(model, Replace(Value("second")));
	ASSERT_TRUE(WaitForIdle());

	std::vector<BMessage> notices = watcher->Notices();
	// One 'pkm4' with the sample data and one 'pkm3' with "second".
	ASSERT_EQ(notices.size(), 2u);
	const BMessage& initial = notices[0];
	EXPECT_EQ(NoticeCode(initial), int32('pkm4'));
	std::vector<std::string> initialFields = {"entry_VALUE", B_OBSERVE_WHAT_CHANGE};
	if (modelName != NULL)
		initialFields.push_back("model_NAME");
	// The complete list of names is compared, so an unnamed model that sent an empty "model_NAME"
	// would fail here.
	EXPECT_EQ(FieldNames(initial), initialFields);
	BMessage data;
	ASSERT_EQ(initial.FindMessage("entry_VALUE", &data), B_OK);
	EXPECT_EQ(Flat(data), Flat(SampleData()));

	const BMessage& replaced = notices[1];
	EXPECT_EQ(NoticeCode(replaced), int32('pkm3'));
	ASSERT_EQ(replaced.FindMessage("entry_VALUE", &data), B_OK);
	EXPECT_EQ(Flat(data), Flat(Value("second")));
	EXPECT_EQ(replaced.HasString("model_NAME"), modelName != NULL);
	if (modelName != NULL) {
		EXPECT_STREQ(initial.GetString("model_NAME", ""), modelName);
		EXPECT_STREQ(replaced.GetString("model_NAME", ""), modelName);
	}
}

INSTANTIATE_TEST_SUITE_P(Names, LumoModelNamingTest,
                         ::testing::Values(NamingCase{"named", "colours"},
                                           NamingCase{"unnamed", NULL}),
                         [](const auto& info) { return std::string(info.param.name); });

// Changes in flight when a watcher arrives reach it only after its 'pkm4',
// and watchers that came earlier get no second initial notice.
TEST_F(LumoModelTest, EachNewWatcherHearsTheWholeDataFirst)
{
	LumoModel* model = Serve(new LumoModel("m"));
	Watcher* first = NewWatcher(model);
	for (int32 i = 0; i < 20; i++) {
		BMessage data('dATa');
		data.AddInt32("round", i);
		Send(model, Replace(data));
		// The second watcher arrives right after round 10 was sent. Its initial notice therefore
		// holds round 10, and rounds 11 to 19 follow as nine changes, ten notices in all.
		if (i == 10)
			NewWatcher(model);
	}
	ASSERT_TRUE(WaitForIdle());

	std::vector<BMessage> notices = first->Notices();
	// One initial notice plus the twenty rounds.
	ASSERT_EQ(notices.size(), 21u);
	EXPECT_EQ(NoticeCode(notices[0]), int32('pkm4'));
	for (size_t i = 1; i < notices.size(); i++)
		EXPECT_EQ(NoticeCode(notices[i]), int32('pkm3'));

	// The loop drops the pointer to the second watcher, so it is fetched from the fixture's list
	// by its order of creation.
	std::vector<BMessage> late = fWatchers[1]->Notices();
	ASSERT_EQ(late.size(), 10u);
	EXPECT_EQ(NoticeCode(late[0]), int32('pkm4'));
	BMessage data;
	ASSERT_EQ(late[0].FindMessage("entry_VALUE", &data), B_OK);
	EXPECT_EQ(data.GetInt32("round", -1), 10);
	EXPECT_EQ(NoticeCode(late[1]), int32('pkm3'));
}

TEST_F(LumoModelTest, ReplacingWithoutDataChangesNothing)
{
	LumoModel* model = Serve(new LumoModel("m"));
	Send(model, Replace(SampleData()));
	Watcher* watcher = NewWatcher(model);
	// Carries no "entry_VALUE". The model must neither clear its data nor notify, so the watcher
	// is left with its initial notice alone.
	Send(model, BMessage('pkm1'));
	ASSERT_TRUE(WaitForIdle());
	std::vector<BMessage> notices = watcher->Notices();
	ASSERT_EQ(notices.size(), 1u);
	EXPECT_EQ(NoticeCode(notices[0]), int32('pkm4'));
	EXPECT_EQ(Flat(DataOf(model)), Flat(SampleData()));
}

TEST_F(LumoModelTest, SavedDataLoadsBackWithItsWhatCode)
{
	std::string name = FileName("model-roundtrip");
	LumoModel* model = Serve(new LumoModel("m", B_USER_SETTINGS_DIRECTORY, name.c_str()));
	// A file that doesn't exist yet means empty data, and building the model must not create it;
	// the file appears with the first 'pkm2'.
	EXPECT_TRUE(DataOf(model).IsEmpty());
	EXPECT_FALSE(std::filesystem::exists(SettingsPath(name)));

	Send(model, Replace(SampleData()));
	Send(model, BMessage('pkm2'));
	ASSERT_TRUE(WaitForIdle());
	// Plays the part of the next run: it is built after the save has finished, so its data can
	// come from nowhere but the file.
	LumoModel loaded("again", B_USER_SETTINGS_DIRECTORY, name.c_str());
	BMessage data;
	loaded.Archive(&data, true);
	EXPECT_EQ(data.what, uint32('dATa'));
	EXPECT_EQ(Flat(data), Flat(SampleData()));
	// The file holds the flattened data and nothing else.
	EXPECT_EQ(ReadFile(SettingsPath(name)), Flat(SampleData()));

	// Empty data replaces the whole file and loads back as empty.
	Send(model, Replace(BMessage()));
	Send(model, BMessage('pkm2'));
	ASSERT_TRUE(WaitForIdle());
	LumoModel emptied("again", B_USER_SETTINGS_DIRECTORY, name.c_str());
	// The message still holds the sample from the first Archive, so this passes only if Archive
	// replaces the content instead of adding to it.
	emptied.Archive(&data, true);
	EXPECT_TRUE(data.IsEmpty());
	EXPECT_EQ(data.what, 0u);
}

TEST_F(LumoModelTest, SubFoldersOfThePathAreNotCreated)
{
	// Registers the top folder, so that removing it later takes "deeper/model" along. Nothing
	// exists on disk at this point.
	std::string folder = FileName("model-folder");
	std::string name = folder + "/deeper/model";
	LumoModel* model = Serve(new LumoModel("m", B_USER_SETTINGS_DIRECTORY, name.c_str()));
	Send(model, Replace(SampleData()));
	Send(model, BMessage('pkm2'));
	AnswerAlert(strerror(B_ENTRY_NOT_FOUND),
	            SaveFailureText(SettingsPath(name)) + strerror(B_ENTRY_NOT_FOUND));
	ASSERT_TRUE(WaitForIdle());
	EXPECT_FALSE(std::filesystem::exists(SettingsPath(folder)));

	std::filesystem::create_directories(SettingsPath(folder) + "/deeper");
	// Saves again without a new 'pkm1': the data must have survived the failed save in memory.
	Send(model, BMessage('pkm2'));
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(ReadFile(SettingsPath(name)), Flat(SampleData()));
}

TEST_F(LumoModelTest, AModelWithoutAFileReportsItsSave)
{
	LumoModel* model = Serve(new LumoModel("m"));
	Send(model, BMessage('pkm2'));
	// There is no path to name, so the text shows empty brackets, and the reason is B_NO_INIT.
	AnswerAlert(strerror(B_NO_INIT), SaveFailureText("") + strerror(B_NO_INIT));
}

// The content is a function, so it is built when the test runs and not while the suites are being
// registered.
struct DamagedFileCase
{
	const char* name;
	std::function<std::string()> bytes;
};

class LumoModelDamagedFileTest : public LumoModelTest,
                                 public ::testing::WithParamInterface<DamagedFileCase>
{
};

// A file that is not a whole flattened message gives an empty model; since
// it may belong to someone else, a save leaves it as it is and says so.
TEST_P(LumoModelDamagedFileTest, LoadsAsEmptyAndIsNotOverwritten)
{
	std::string name = FileName("model-damaged");
	std::string bytes = GetParam().bytes();
	WriteFile(SettingsPath(name), bytes);
	LumoModel* model = Serve(new LumoModel("m", B_USER_SETTINGS_DIRECTORY, name.c_str()));
	EXPECT_TRUE(DataOf(model).IsEmpty());
	EXPECT_EQ(DataOf(model).what, 0u);

	Send(model, Replace(SampleData()));
	Send(model, BMessage('pkm2'));
	// The same file that loaded as empty data is refused as a target, with B_BAD_TYPE as the
	// reason.
	AnswerAlert(strerror(B_BAD_TYPE), SaveFailureText(SettingsPath(name)) + strerror(B_BAD_TYPE));
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(ReadFile(SettingsPath(name)), bytes);
	EXPECT_EQ(Flat(DataOf(model)), Flat(SampleData()));
}

INSTANTIATE_TEST_SUITE_P(
    Files, LumoModelDamagedFileTest,
    ::testing::Values(DamagedFileCase{"text", [] { return std::string("[settings]\nsize=3\n"); }},
                      DamagedFileCase{"truncated",
                                      [] {
	                                      std::string flat = Flat(SampleData());
	                                      // The first half begins exactly like a valid file, so
	                                      // looking at the start alone would not reveal the
	                                      // damage.
	                                      return flat.substr(0, flat.size() / 2);
                                      }},
                      DamagedFileCase{"garbage", [] { return std::string(300, '\xA5'); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LumoModelTest, AnEmptyFileLoadsAsEmptyAndIsSavedOver)
{
	std::string name = FileName("model-empty");
	// A file of zero bytes counts as no data, not as a foreign file. Unlike the damaged cases, the
	// save goes through with no alert to answer.
	WriteFile(SettingsPath(name), "");
	LumoModel* model = Serve(new LumoModel("m", B_USER_SETTINGS_DIRECTORY, name.c_str()));
	EXPECT_TRUE(DataOf(model).IsEmpty());
	Send(model, Replace(SampleData()));
	Send(model, BMessage('pkm2'));
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(ReadFile(SettingsPath(name)), Flat(SampleData()));
}

// A save that cannot be completed keeps the previous file whole and tells
// the user where and why; the data in memory stays as it was.
TEST_F(LumoModelTest, AFailedSaveKeepsTheOldFileAndIsReported)
{
	std::string name = FileName("model-failing");
	std::string path = SettingsPath(name);
	LumoModel* model = Serve(new LumoModel("m", B_USER_SETTINGS_DIRECTORY, name.c_str()));
	Send(model, Replace(SampleData()));
	Send(model, BMessage('pkm2'));
	ASSERT_TRUE(WaitForIdle());
	// Kept to prove later that the failed save left these bytes alone.
	const std::string old = ReadFile(path);
	ASSERT_EQ(old, Flat(SampleData()));

	BMessage big('bIGG');
	// The 64 KiB text makes the flattened data far larger than the 8192 bytes allowed below, so
	// the save must fail.
	big.AddString("text", std::string(64 * 1024, 'x').c_str());
	Send(model, Replace(big));
	ASSERT_TRUE(WaitForIdle());

	// The write stops half way at a file size limit.
	struct rlimit saved;
	ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
	struct rlimit limit = saved;
	// Lowers the soft limit and leaves the hard one, so the old value can be put back without
	// special rights.
	limit.rlim_cur = 8192;
	// By default SIGXFSZ ends the process. With the signal ignored, the write past the limit
	// returns an error that the model can report.
	void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
	ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
	Send(model, BMessage('pkm2'));
	// The alert appears once the save has failed, so finding it means the limit is no longer
	// needed. Limit and signal are restored before the first ASSERT, which could otherwise leave
	// them in force for later tests.
	BAlert* alert = FindAlert();
	setrlimit(RLIMIT_FSIZE, &saved);
	signal(SIGXFSZ, previous);
	ASSERT_NE(alert, nullptr);
	// Finding the text at position 0 makes this a prefix check; the system's reason after it is
	// left open.
	EXPECT_EQ(AlertText(alert).rfind(SaveFailureText(path), 0), 0u) << AlertText(alert);
	ASSERT_EQ(PressAlertButton(alert, 0), B_OK);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(ReadFile(path), old);
	EXPECT_EQ(Flat(DataOf(model)), Flat(big));

	// A target that turned into a folder cannot be replaced either.
	std::filesystem::remove(path);
	// The folder has something in it, so it can't be mistaken for an empty one that might be
	// replaced.
	std::filesystem::create_directories(path + "/inside");
	Send(model, BMessage('pkm2'));
	AnswerAlert(strerror(B_IS_A_DIRECTORY), SaveFailureText(path) + strerror(B_IS_A_DIRECTORY));
	ASSERT_TRUE(WaitForIdle());
	EXPECT_TRUE(std::filesystem::is_directory(path + "/inside"));

	// No temporary file is left beside the target.
	for (const auto& entry : std::filesystem::directory_iterator(SettingsPath("")))
		EXPECT_EQ(entry.path().filename().string().find(name + "."), std::string::npos)
		    << entry.path();
}

} // namespace
