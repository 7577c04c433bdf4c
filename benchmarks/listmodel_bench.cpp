// The list model's commands on lists of 100 to 10,000 entries, each value a
// message of ten fields, with three watchers (and with none, which shows what
// the whole-data copy in every notice costs), and filling a list manager's
// rows from one initial notice.

#include <Application.h>
#include <Autolock.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#include <LumoBox.h>
#include <LumoListModel.h>
#include <LumoListModelManager.h>
#include <LumoWindow.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

BMessage TenFields(int64 seed)
{
	BMessage value('valu');
	char text[32];
	for (int32 i = 0; i < 10; i++) {
		char name[16];
		snprintf(name, sizeof(name), "field%d", int(i));
		if (i % 2 == 0) {
			snprintf(text, sizeof(text), "text %lld/%d", (long long)seed, int(i));
			value.AddString(name, text);
		} else {
			value.AddInt32(name, int32(seed * 10 + i));
		}
	}
	return value;
}

void EntryName(char* name, size_t size, int64 index)
{
	snprintf(name, size, "entry %06lld", (long long)index);
}

BMessage Entries(int64 count)
{
	BMessage entries;
	char name[32];
	for (int64 i = 0; i < count; i++) {
		EntryName(name, sizeof(name), i);
		BMessage value = TenFields(i);
		entries.AddMessage(name, &value);
	}
	return entries;
}

// Drops what it hears.
class Watcher : public BLooper
{
public:
	Watcher() : BLooper("watcher") {}
	void MessageReceived(BMessage*) override {}
};

// A model of `count` entries in a running looper, watched by `watchers`
// loopers. The benchmark thread holds the model's looper lock and hands it
// the commands as the looper would.
class ModelSetup
{
public:
	ModelSetup(int64 count, int64 watchers)
	{
		fLooper = new BLooper("model");
		fModel = new LumoListModel("bench");
		fLooper->AddHandler(fModel);
		fLooper->Run();
		BMessage replace('pkm1');
		BMessage entries = Entries(count);
		replace.AddMessage("entry_VALUE", &entries);
		BMessenger(fModel).SendMessage(&replace);
		for (int64 i = 0; i < watchers; i++) {
			Watcher* watcher = new Watcher();
			watcher->Run();
			watcher->StartWatchingAll(BMessenger(fModel));
			fWatchers.push_back(watcher);
		}
		// A synchronous message waits for the ones before it.
		BMessage reply;
		BMessage get('plm7');
		get.AddString("entry_NAME", "none");
		BMessenger(fModel).SendMessage(&get, &reply);
		fLooper->Lock();
	}

	~ModelSetup()
	{
		fLooper->RemoveHandler(fModel);
		delete fModel;
		fLooper->Quit();
		for (Watcher* watcher : fWatchers) {
			watcher->Lock();
			watcher->Quit();
		}
	}

	LumoListModel* Model() const { return fModel; }
	BLooper* Looper() const { return fLooper; }

private:
	BLooper* fLooper;
	LumoListModel* fModel;
	std::vector<Watcher*> fWatchers;
};

void BM_Add(benchmark::State& state)
{
	ModelSetup setup(state.range(0), state.range(1));
	BMessage value = TenFields(-1);
	BMessage add('plm1');
	add.AddString("logtext", "added");
	add.AddMessage("entry_VALUE", &value);
	BMessage remove('plm3');
	remove.AddString("entry_NAME", "added");
	for (auto _ : state) {
		setup.Model()->MessageReceived(&add);
		state.PauseTiming();
		setup.Model()->MessageReceived(&remove);
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations());
}

void BM_SetByName(benchmark::State& state)
{
	ModelSetup setup(state.range(0), state.range(1));
	char name[32];
	EntryName(name, sizeof(name), state.range(0) / 2);
	BMessage value = TenFields(7);
	BMessage set('plm8');
	set.AddMessage("entry_VALUE", &value);
	set.AddString("entry_NAME", name);
	for (auto _ : state)
		setup.Model()->MessageReceived(&set);
	state.SetItemsProcessed(state.iterations());
}

// Without a waiting sender the reply goes nowhere; this is the model's own
// work: the lookup and the copy of one value.
void BM_Get(benchmark::State& state)
{
	ModelSetup setup(state.range(0), 3);
	char name[32];
	EntryName(name, sizeof(name), state.range(0) / 2);
	BMessage get('plm7');
	get.AddString("entry_NAME", name);
	for (auto _ : state)
		setup.Model()->MessageReceived(&get);
	state.SetItemsProcessed(state.iterations());
}

// What a list manager waits for on a selection change: the synchronous
// round trip through the model's looper.
void BM_GetRoundTrip(benchmark::State& state)
{
	ModelSetup setup(state.range(0), 3);
	setup.Looper()->Unlock();
	char name[32];
	EntryName(name, sizeof(name), state.range(0) / 2);
	BMessage get('plm7');
	get.AddString("entry_NAME", name);
	BMessenger model(setup.Model());
	for (auto _ : state) {
		BMessage reply;
		model.SendMessage(&get, &reply);
		benchmark::DoNotOptimize(reply.what);
	}
	setup.Looper()->Lock();
	state.SetItemsProcessed(state.iterations());
}

// The copy of the whole data that every notice but 'plm6' carries: taken
// through Archive and added to the notice, as the model does before handing
// the notice on (the platform then copies the notice once per watcher).
void BM_WholeDataCopy(benchmark::State& state)
{
	ModelSetup setup(state.range(0), 0);
	for (auto _ : state) {
		BMessage notice('plm9');
		BMessage all;
		setup.Model()->Archive(&all, true);
		notice.AddMessage("entry_VALUE", &all);
		benchmark::DoNotOptimize(notice.what);
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The two halves of that copy: Archive (a copy of every entry's field) and
// adding the copy to the notice (flattened into one field).
void BM_WholeDataArchive(benchmark::State& state)
{
	ModelSetup setup(state.range(0), 0);
	for (auto _ : state) {
		BMessage all;
		setup.Model()->Archive(&all, true);
		benchmark::DoNotOptimize(all.what);
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_WholeDataAddToNotice(benchmark::State& state)
{
	ModelSetup setup(state.range(0), 0);
	BMessage all;
	setup.Model()->Archive(&all, true);
	for (auto _ : state) {
		BMessage notice('plm9');
		notice.AddMessage("entry_VALUE", &all);
		benchmark::DoNotOptimize(notice.what);
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The 'pkm4' notice of a model with `count` entries, as a manager receives it.
BMessage InitialNotice(int64 count)
{
	BMessage notice(B_OBSERVER_NOTICE_CHANGE);
	BMessage entries = Entries(count);
	notice.AddMessage("entry_VALUE", &entries);
	notice.AddInt32(B_OBSERVE_WHAT_CHANGE, 'pkm4');
	notice.AddString("model_NAME", "bench");
	return notice;
}

void BM_ManagerFill(benchmark::State& state)
{
	ModelSetup setup(0, 0);
	setup.Looper()->Unlock();
	LumoBox* slave = new LumoBox();
	slave->AddTextControl("Name", "key", NULL, 0);
	LumoListModelManager* manager =
	    new LumoListModelManager("manager", slave, "key", setup.Model());
	LumoWindow* window = new LumoWindow("bench", false, NULL, 0);
	LumoBox* root = new LumoBox();
	root->AddView(manager, NULL, NULL);
	window->SetRoot(root);
	window->Show();

	BMessage notice = InitialNotice(state.range(0));
	window->Lock();
	for (auto _ : state) {
		manager->MessageReceived(&notice);
		window->UpdateIfNeeded();
	}
	window->Quit();
	setup.Looper()->Lock();
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Sizes(benchmark::internal::Benchmark* benchmark)
{
	for (int64 count : {100, 1000, 10000})
		for (int64 watchers : {0, 3})
			benchmark->Args({count, watchers});
}

BENCHMARK(BM_Add)->Apply(Sizes)->ArgNames({"entries", "watchers"})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetByName)
    ->Apply(Sizes)
    ->ArgNames({"entries", "watchers"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Get)->Arg(100)->Arg(1000)->Arg(10000)->ArgName("entries");
BENCHMARK(BM_GetRoundTrip)->Arg(100)->Arg(1000)->Arg(10000)->ArgName("entries");
BENCHMARK(BM_WholeDataCopy)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->ArgName("entries")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeDataArchive)->Arg(10000)->ArgName("entries")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeDataAddToNotice)->Arg(10000)->ArgName("entries")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ManagerFill)->Arg(10000)->ArgName("entries")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
	new BApplication("application/x-vnd.lumo-listmodel-bench");
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	delete be_app;
	return 0;
}
