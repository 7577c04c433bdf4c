// The pop-ups' per-notice and per-folder work: the model-bound pop-up taking
// a notice that carries a model of 100 to 10,000 entries (the cache copy,
// the menu rebuilt, the entry loaded into a slave view), and the folder
// pop-up listing a folder of that many files and loading one state file.

#include <Application.h>
#include <Directory.h>
#include <Menu.h>
#include <MenuItem.h>
#include <Message.h>
#include <Messenger.h>
#include <Path.h>
#include <SafeFile.h>

#include <LumoBox.h>
#include <LumoListModelPup.h>
#include <LumoPupMsgList.h>
#include <LumoWindow.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

BMessage FormState(int64 seed)
{
	BMessage state;
	char text[32];
	snprintf(text, sizeof(text), "title %lld", (long long)seed);
	state.AddString("title", text);
	state.AddBool("done", seed % 2 == 0);
	return state;
}

// A window with a two-field slave view and the pop-up after it.
template <typename Pup> struct PupWindow
{
	template <typename Make> explicit PupWindow(Make make)
	{
		window = new LumoWindow("bench", false, NULL, 0);
		LumoBox* root = new LumoBox();
		slave = root->OpenVerticalBox(NULL, 0, NULL);
		root->AddTextControl("Title", "title", NULL, 0);
		root->AddCheckBox("Done", "done", NULL, 0);
		root->CloseBox();
		pup = make(slave);
		root->AddView(pup, NULL, NULL);
		window->SetRoot(root);
		window->Show();
	}
	~PupWindow()
	{
		if (window->Lock())
			window->Quit();
	}

	LumoWindow* window;
	LumoBox* slave;
	Pup* pup;
};

void BM_ModelPupNotice(benchmark::State& state)
{
	// No model: the notices are handed to the pop-up directly.
	PupWindow<LumoListModelPup> setup(
	    [](LumoBox* slave) { return new LumoListModelPup("Entry", BMessenger(), slave, 0); });
	BMessage data;
	char name[32];
	for (int64 i = 0; i < state.range(0); i++) {
		snprintf(name, sizeof(name), "entry %06lld", (long long)i);
		BMessage value = FormState(i);
		data.AddMessage(name, &value);
	}
	BMessage notice(B_OBSERVER_NOTICE_CHANGE);
	notice.AddMessage("entry_VALUE", &data);
	notice.AddInt32(B_OBSERVE_WHAT_CHANGE, 'plm9');
	notice.AddInt32("entry_INDEX", int32(state.range(0) / 2));

	setup.window->Lock();
	// A value-set notice re-selects the entry shown: one must be shown.
	BMessage first(notice);
	first.ReplaceInt32(B_OBSERVE_WHAT_CHANGE, 'plm2');
	setup.pup->MessageReceived(&first);
	for (auto _ : state)
		setup.pup->MessageReceived(&notice);
	setup.window->Unlock();
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

std::string FolderOf(int64 files)
{
	const char* temp = getenv("TMPDIR");
	std::string folder =
	    std::string(temp != NULL ? temp : "/tmp") + "/lumo-popups-bench-" + std::to_string(files);
	std::filesystem::remove_all(folder);
	std::filesystem::create_directories(folder);
	char name[32];
	for (int64 i = 0; i < files; i++) {
		snprintf(name, sizeof(name), "/state %06lld", (long long)i);
		save_message_safely((folder + name).c_str(), FormState(i));
	}
	return folder;
}

void BM_MsgListSync(benchmark::State& state)
{
	std::string folder = FolderOf(state.range(0));
	PupWindow<LumoPupMsgList> setup([&folder](LumoBox* slave) {
		return new LumoPupMsgList("State", BPath(folder.c_str()), 0, slave);
	});
	for (auto _ : state) {
		setup.window->Lock();
		setup.pup->syncFromFolder();
		setup.window->Unlock();
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
	std::filesystem::remove_all(folder);
}

void BM_MsgListChoose(benchmark::State& state)
{
	std::string folder = FolderOf(2);
	PupWindow<LumoPupMsgList> setup([&folder](LumoBox* slave) {
		return new LumoPupMsgList("State", BPath(folder.c_str()), 0, slave);
	});
	int64 i = 0;
	for (auto _ : state) {
		setup.window->Lock();
		setup.pup->selectItem(setup.pup->Menu()->ItemAt(i++ % 2));
		setup.window->Unlock();
	}
	state.SetItemsProcessed(state.iterations());
	std::filesystem::remove_all(folder);
}

BENCHMARK(BM_ModelPupNotice)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->ArgName("entries")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MsgListSync)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->ArgName("files")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MsgListChoose)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
	new BApplication("application/x-vnd.lumo-popups-bench");
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	delete be_app;
	return 0;
}
