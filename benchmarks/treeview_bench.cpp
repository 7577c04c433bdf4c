// Tree views over trees of many rows, flat (every row at the top level) and
// deep (a complete tree of ten children per node): drawing one page, finding
// the node under a point and the row of a node, at the top, the middle and
// the end; one change of cells from the server to the redrawn row in a
// window; and a new watcher's first whole tree.
//
// Page and lookup benchmarks run in the benchmark's thread on a window that
// is never shown: its creator holds the lock and UpdateIfNeeded() draws at
// once. The end-to-end ones use a shown window and a server looper.

#include <benchmark/benchmark.h>

#include <Application.h>
#include <Autolock.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <Window.h>

#include "LumoBox.h"
#include "LumoColumn.h"
#include "LumoTreeModel.h"
#include "LumoTreeNode.h"
#include "LumoTreeView.h"
#include "LumoWindow.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

const float kPageHeight = 420;

enum Shape
{
	kFlat,
	kDeep
};

enum Place
{
	kTop,
	kMiddle,
	kEnd
};

BMessage CellsFor(int32 i)
{
	BMessage cells;
	char text[32];
	snprintf(text, sizeof(text), "row %d", int(i));
	cells.AddString("t", text);
	cells.AddInt32("n", i);
	cells.AddBool("b", (i & 1) != 0);
	cells.AddInt32("c", int32(0xff000000u | uint32(i) * 2654435761u >> 8));
	return cells;
}

// `rows` nodes under the model's root: all at the top level, or a complete
// tree with ten children per node filled level by level. Appended behind a
// known last child, so building costs no walks along the siblings.
void Fill(LumoTreeModel* model, Shape shape, int32 rows)
{
	std::vector<LumoTreeNode*> nodes;
	std::vector<LumoTreeNode*> lastChild;
	nodes.reserve(rows);
	lastChild.assign(rows + 1, NULL);
	LumoTreeNode* root = model->GetRoot();
	for (int32 i = 0; i < rows; i++) {
		int32 parentIndex = shape == kFlat || i < 10 ? -1 : (i - 10) / 10;
		LumoTreeNode* parent = parentIndex < 0 ? root : nodes[parentIndex];
		LumoTreeNode*& last = lastChild[parentIndex + 1];
		LumoMessageTreeNode* node = new LumoMessageTreeNode(CellsFor(i));
		model->InsertChildNodeAfter(node, parentIndex < 0 ? NULL : parent, last);
		last = node;
		nodes.push_back(node);
	}
}

void AddColumns(LumoTreeView* view)
{
	view->AddColumn(new LumoColumn("Text", 160, B_STRING_TYPE, "t"));
	view->AddColumn(new LumoColumn("Number", 70, B_INT32_TYPE, "n"));
	view->AddColumn(new LumoColumn("Flag", 40, B_BOOL_TYPE, "b"));
	view->AddColumn(new LumoColumn("Colour", 50, B_RGB_COLOR_TYPE, "c"));
}

// An unshown window with a tree view over its own model.
struct ViewFixture
{
	ViewFixture(Shape shape, int32 rows)
	{
		window = new LumoWindow("bench", false, NULL, 0);
		LumoBox* root = new LumoBox();
		window->SetRoot(root);
		view = new LumoTreeView();
		root->AddView(view, NULL, NULL);
		AddColumns(view);
		LumoTreeModel* model = new LumoTreeModel;
		Fill(model, shape, rows);
		view->SetModel(model);
		inner = view->InnerView();
		window->ResizeTo(400, kPageHeight + 60);
		window->UpdateIfNeeded();
	}
	~ViewFixture() { window->Quit(); }

	float TopOf(Place place) const
	{
		const float total = view->Model()->GetRoot()->DisplayedKidsCount() * 14.0f;
		const float page = inner->Bounds().Height() + 1;
		switch (place) {
		case kTop:
			return 0;
		case kMiddle:
			return float(int32(total / 2 / 14) * 14);
		default:
			return total - page;
		}
	}

	LumoWindow* window;
	LumoTreeView* view;
	LumoInnerTreeView* inner;
};

void DrawPage(benchmark::State& state)
{
	ViewFixture fixture(Shape(state.range(0)), int32(state.range(2)));
	fixture.inner->ScrollTo(0, fixture.TopOf(Place(state.range(1))));
	fixture.window->UpdateIfNeeded();
	const float rowsShown = (fixture.inner->Bounds().Height() + 1) / 14;
	for (auto _ : state) {
		fixture.inner->Invalidate();
		fixture.window->UpdateIfNeeded();
	}
	state.counters["per_row"] = benchmark::Counter(
	    rowsShown, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void NodeAtPoint(benchmark::State& state)
{
	ViewFixture fixture(Shape(state.range(0)), int32(state.range(2)));
	const int32 rows = int32(state.range(2));
	const Place place = Place(state.range(1));
	const float y = place == kTop ? 3 : place == kMiddle ? rows / 2 * 14 + 3 : rows * 14 - 3;
	for (auto _ : state)
		benchmark::DoNotOptimize(fixture.inner->nodeAtPoint(BPoint(10, y)));
}

void BrectAtNode(benchmark::State& state)
{
	ViewFixture fixture(Shape(state.range(0)), int32(state.range(2)));
	const int32 rows = int32(state.range(2));
	const Place place = Place(state.range(1));
	const float y = place == kTop ? 3 : place == kMiddle ? rows / 2 * 14 + 3 : rows * 14 - 3;
	const LumoTreeNode* node = fixture.inner->nodeAtPoint(BPoint(10, y));
	for (auto _ : state)
		benchmark::DoNotOptimize(fixture.inner->BrectAtNode(node));
}

// Shapes x places x row counts: the cost must not grow with the rows.
void PlacesAndSizes(benchmark::internal::Benchmark* b)
{
	b->ArgNames({"deep", "place", "rows"});
	for (int64 shape : {kFlat, kDeep}) {
		for (int64 place : {kTop, kMiddle, kEnd}) {
			for (int64 rows : {1000, 100000})
				b->Args({shape, place, rows});
		}
	}
}

BENCHMARK(DrawPage)->Apply(PlacesAndSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(NodeAtPoint)->Apply(PlacesAndSizes);
BENCHMARK(BrectAtNode)->Apply(PlacesAndSizes);

// End to end. The window answers a ping by drawing what is dirty and
// telling the benchmark; a relay in the server's looper sends that ping
// right after the notices of the script before it, so the ping arrives
// after them.
enum
{
	kPing = 'ping',
	kRelay = 'rely',
	kWatch = 'wtch'
};

class ProbeWindow : public LumoWindow
{
public:
	ProbeWindow() : LumoWindow("probe", false, NULL, 0), fView(NULL) {}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
		case kPing: {
			UpdateIfNeeded();
			std::lock_guard<std::mutex> lock(fLock);
			fPings++;
			fDone.notify_all();
			break;
		}
		case kWatch: {
			// A new tree view watches the server; the relay's ping follows
			// the server's answer with the whole tree.
			if (fView != NULL) {
				RootBox()->RemoveView(fView);
				delete fView;
			}
			BMessenger server;
			BMessenger relay;
			message->FindMessenger("server", &server);
			message->FindMessenger("relay", &relay);
			fView = new LumoTreeView(RootBox(), server);
			AddColumns(fView);
			relay.SendMessage(kRelay);
			break;
		}
		default:
			LumoWindow::MessageReceived(message);
		}
	}

	void WaitForPings(int64 count)
	{
		std::unique_lock<std::mutex> lock(fLock);
		fDone.wait(lock, [&] { return fPings >= count; });
	}

	LumoTreeView* View() const { return fView; }

private:
	LumoTreeView* fView;
	std::mutex fLock;
	std::condition_variable fDone;
	int64 fPings = 0;
};

class Relay : public BHandler
{
public:
	explicit Relay(BMessenger window) : BHandler("relay"), fWindow(window) {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kRelay)
			fWindow.SendMessage(kPing);
		else
			BHandler::MessageReceived(message);
	}

private:
	BMessenger fWindow;
};

struct EndToEnd
{
	EndToEnd(Shape shape, int32 rows)
	{
		if (be_app == NULL)
			new BApplication("application/x-vnd.lumo-treeview-bench");
		looper = new BLooper("tree server");
		server = new LumoTreeModelServer(NULL);
		LumoTreeModel built;
		Fill(&built, shape, rows);
		BMessage archive;
		built.GetRoot()->Archive(&archive, true);
		server->SetRootAs(&archive);
		looper->AddHandler(server);

		window = new ProbeWindow();
		window->SetRoot(new LumoBox());
		window->ResizeTo(400, kPageHeight + 60);
		window->Show();
		relay = new Relay(BMessenger(window));
		looper->AddHandler(relay);
		looper->Run();
	}

	~EndToEnd()
	{
		window->Lock();
		window->Quit();
		looper->Lock();
		looper->RemoveHandler(server);
		looper->RemoveHandler(relay);
		delete server;
		delete relay;
		looper->Quit();
	}

	// Opens a new watching tree view and waits until it drew the whole tree.
	void Watch()
	{
		BMessage watch(kWatch);
		watch.AddMessenger("server", BMessenger(server, looper));
		watch.AddMessenger("relay", BMessenger(relay, looper));
		BMessenger(window).SendMessage(&watch);
		window->WaitForPings(++pings);
	}

	BLooper* looper;
	LumoTreeModelServer* server;
	Relay* relay;
	ProbeWindow* window;
	int64 pings = 0;
};

void CellChangeEndToEnd(benchmark::State& state)
{
	const int32 rows = int32(state.range(1));
	EndToEnd bench(Shape(state.range(0)), rows);
	bench.Watch();
	BMessenger server(bench.server, bench.looper);
	BMessenger relay(bench.relay, bench.looper);
	// A visible row: the second one.
	int32 i = 0;
	for (auto _ : state) {
		BMessage script('ckT4');
		script.AddInt32("indices_array", 1);
		BMessage cells = CellsFor(++i);
		script.AddMessage("entry", &cells);
		server.SendMessage(&script);
		relay.SendMessage(kRelay);
		bench.window->WaitForPings(++bench.pings);
	}
}

// A new row at the end of the top level (flat) or of the first node's
// children (deep), from the server to the watching window's redraw.
void AppendEndToEnd(benchmark::State& state)
{
	const int32 rows = int32(state.range(1));
	const Shape shape = Shape(state.range(0));
	EndToEnd bench(shape, rows);
	bench.Watch();
	BMessenger server(bench.server, bench.looper);
	BMessenger relay(bench.relay, bench.looper);
	int32 i = rows;
	for (auto _ : state) {
		BMessage script('ckT2');
		if (shape == kDeep)
			script.AddInt32("indices_array", 0);
		BMessage cells = CellsFor(++i);
		script.AddMessage("entry", &cells);
		server.SendMessage(&script);
		relay.SendMessage(kRelay);
		bench.window->WaitForPings(++bench.pings);
	}
}

// Removing a leaf: a row appended (untimed) at the end of the top level
// (flat) or of the first node's children (deep), then removed through the
// server, up to the watching window's redraw.
void RemoveEndToEnd(benchmark::State& state)
{
	const int32 rows = int32(state.range(1));
	const Shape shape = Shape(state.range(0));
	EndToEnd bench(shape, rows);
	bench.Watch();
	BMessenger server(bench.server, bench.looper);
	BMessenger relay(bench.relay, bench.looper);
	for (auto _ : state) {
		state.PauseTiming();
		BMessage append('ckT2');
		if (shape == kDeep)
			append.AddInt32("indices_array", 0);
		BMessage cells = CellsFor(0);
		append.AddMessage("entry", &cells);
		server.SendMessage(&append);
		relay.SendMessage(kRelay);
		bench.window->WaitForPings(++bench.pings);
		state.ResumeTiming();

		BMessage remove('ckT5');
		if (shape == kDeep)
			remove.AddInt32("indices_array", 0);
		remove.AddInt32("indices_array", shape == kDeep ? 10 : rows);
		server.SendMessage(&remove);
		relay.SendMessage(kRelay);
		bench.window->WaitForPings(++bench.pings);
	}
}

void FirstWholeTree(benchmark::State& state)
{
	const int32 rows = int32(state.range(1));
	EndToEnd bench(Shape(state.range(0)), rows);
	for (auto _ : state)
		bench.Watch();
	state.counters["per_row"] = benchmark::Counter(
	    rows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Shapes(benchmark::internal::Benchmark* b)
{
	b->ArgNames({"deep", "rows"});
	for (int64 shape : {kFlat, kDeep}) {
		for (int64 rows : {1000, 100000})
			b->Args({shape, rows});
	}
}

BENCHMARK(CellChangeEndToEnd)->Apply(Shapes)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(AppendEndToEnd)->Apply(Shapes)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(RemoveEndToEnd)->Apply(Shapes)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(FirstWholeTree)->Apply(Shapes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
