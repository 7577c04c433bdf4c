// Trees of 1,000, 10,000 and 100,000 nodes in four shapes: flat (every node
// at the top level), balanced (eight children per node), chains (50 levels
// deep, side by side) and one chain (a single line as deep as the tree is
// big; too deep for a file, so it has no load or save). Loading and saving
// report ns per node; path lookups, paths and predecessors report ns per
// call and per step of the walk they need (levels plus preceding
// siblings); applying 10,000 edit scripts to a replica reports ns per
// script.

#include <Looper.h>
#include <Message.h>
#include <SafeFile.h>

#include "LumoTreeModel.h"
#include "LumoTreeNode.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

enum Shape
{
	kFlat,
	kBalanced,
	kChains,
	kChain
};

const char* const kShapeNames[] = {"flat", "balanced", "chains", "chain"};

BMessage Cells(int32 i)
{
	BMessage cells;
	cells.AddString("name", "a node of the tree");
	cells.AddInt32("index", i);
	return cells;
}

// Fills the model's root with `count` nodes of the shape. Chains are built
// from the bottom up, so that linking never walks a long line of ancestors.
void Build(LumoTreeModel* model, Shape shape, int32 count)
{
	LumoTreeNode* root = model->GetRoot();
	switch (shape) {
	case kFlat:
		for (int32 i = 0; i < count; i++)
			root->AddChild(new LumoMessageTreeNode(Cells(i)));
		break;
	case kBalanced: {
		std::vector<LumoTreeNode*> nodes{root};
		for (int32 i = 0; i < count; i++) {
			LumoTreeNode* node = new LumoMessageTreeNode(Cells(i));
			nodes[i / 8]->AddChild(node);
			nodes.push_back(node);
		}
		break;
	}
	case kChains:
	case kChain: {
		const int32 length = shape == kChains ? 50 : count;
		for (int32 done = 0; done < count; done += length) {
			LumoTreeNode* top = NULL;
			for (int32 i = std::min(count, done + length) - 1; i >= done; i--) {
				LumoTreeNode* node = new LumoMessageTreeNode(Cells(i));
				if (top != NULL)
					node->AddChild(top);
				top = node;
			}
			root->AddChild(top);
		}
		break;
	}
	}
}

std::vector<LumoTreeNode*> AllNodes(LumoTreeModel* model)
{
	std::vector<LumoTreeNode*> nodes;
	for (LumoTreeNode* n = model->GetRoot()->DfsNextNode(); n != NULL; n = n->DfsNextNode())
		nodes.push_back(n);
	return nodes;
}

// Levels above a node plus the siblings before it at every level: the walk
// that paths and lookups cannot avoid in a singly linked tree.
int64 StepsTo(const LumoTreeNode* node)
{
	int64 steps = 0;
	for (; node->Parent() != NULL; node = node->Parent()) {
		steps++;
		for (const LumoTreeNode* s = node->Parent()->FirstChild(); s != node; s = s->NextSibling())
			steps++;
	}
	return steps;
}

// 1,000 nodes spread evenly over the tree, the last one included.
std::vector<LumoTreeNode*> Sample(LumoTreeModel* model)
{
	std::vector<LumoTreeNode*> all = AllNodes(model);
	std::vector<LumoTreeNode*> sample;
	const size_t count = std::min<size_t>(1000, all.size());
	for (size_t i = 1; i <= count; i++)
		sample.push_back(all[i * all.size() / count - 1]);
	return sample;
}

std::string TemporaryPath(const char* leaf)
{
	const char* folder = getenv("TMPDIR");
	return std::string(folder != NULL ? folder : "/tmp") + "/tree_bench-" +
	       std::to_string(getpid()) + "-" + leaf;
}

void SetLabel(benchmark::State& state)
{
	state.SetLabel(kShapeNames[state.range(0)]);
}

void BM_Save(benchmark::State& state)
{
	const Shape shape = Shape(state.range(0));
	const int32 count = int32(state.range(1));
	const std::string path = TemporaryPath("save");
	LumoTreeModelServer server(NULL);
	Build(&server, shape, count);
	// The persistency path is set by loading the file once.
	{
		BMessage archive;
		server.GetRoot()->Archive(&archive, true);
		save_message_safely(path.c_str(), archive);
	}
	server.SetAsPersistencyOf(path.c_str());
	for (auto _ : state) {
		if (server.SaveToPersistentPath() != B_OK)
			state.SkipWithError("save failed");
	}
	state.SetItemsProcessed(state.iterations() * count);
	SetLabel(state);
	server.SetAsPersistencyOf(NULL);
	unlink(path.c_str());
}

void BM_Load(benchmark::State& state)
{
	const Shape shape = Shape(state.range(0));
	const int32 count = int32(state.range(1));
	const std::string path = TemporaryPath("load");
	{
		LumoTreeModel model;
		Build(&model, shape, count);
		BMessage archive;
		model.GetRoot()->Archive(&archive, true);
		save_message_safely(path.c_str(), archive);
	}
	LumoTreeModelServer server(NULL);
	for (auto _ : state) {
		server.SetAsFile(path.c_str());
		if (server.GetRoot()->DisplayedKidsCount() != count)
			state.SkipWithError("load failed");
	}
	state.SetItemsProcessed(state.iterations() * count);
	SetLabel(state);
	unlink(path.c_str());
}

// Per call, over the sample; "ns_per_step" divides by the walk each needs.
template <typename Call> void RunOnSample(benchmark::State& state, Call call)
{
	LumoTreeModel model;
	Build(&model, Shape(state.range(0)), int32(state.range(1)));
	std::vector<LumoTreeNode*> sample = Sample(&model);
	int64 steps = 0;
	for (LumoTreeNode* node : sample)
		steps += StepsTo(node);
	std::vector<BMessage> paths(sample.size());
	for (size_t i = 0; i < sample.size(); i++)
		sample[i]->StorePathInto(&paths[i], "indices_array");
	for (auto _ : state) {
		for (size_t i = 0; i < sample.size(); i++)
			call(&model, sample[i], &paths[i]);
	}
	state.SetItemsProcessed(state.iterations() * sample.size());
	state.counters["ns_per_step"] =
	    benchmark::Counter(double(state.iterations() * std::max<int64>(steps, 1)),
	                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
	SetLabel(state);
}

void BM_FindNodeWithPath(benchmark::State& state)
{
	RunOnSample(state, [&](LumoTreeModel* model, LumoTreeNode* node, BMessage* path) {
		if (model->FindNodeWithPath(path, "indices_array") != node)
			state.SkipWithError("wrong node");
	});
}

void BM_StorePathInto(benchmark::State& state)
{
	RunOnSample(state, [](LumoTreeModel*, LumoTreeNode* node, BMessage*) {
		BMessage path;
		node->StorePathInto(&path, "indices_array");
		benchmark::DoNotOptimize(path);
	});
}

void BM_DfsPrevNode(benchmark::State& state)
{
	RunOnSample(state, [](LumoTreeModel*, LumoTreeNode* node, BMessage*) {
		benchmark::DoNotOptimize(node->DfsPrevNode());
	});
}

// Keeps the scripts a server broadcasts instead of sending them. A server
// builds scripts only while it is watched: an observer that never runs
// makes it so.
class RecordingServer : public LumoTreeModelServer
{
public:
	RecordingServer() : LumoTreeModelServer(NULL), fObserver(new BLooper("observer"))
	{
		StartWatchingAll(fObserver);
	}
	~RecordingServer() { fObserver->Quit(); }
	void SendNotices(uint32 what, const BMessage* notice) override
	{
		codes.push_back(what);
		scripts.push_back(*notice);
	}
	std::vector<uint32> codes;
	std::vector<BMessage> scripts;

private:
	BLooper* fObserver;
};

// 10,000 random edits on a server give the scripts; each iteration applies
// them to a fresh replica of the server's starting tree.
void BM_ApplyScripts(benchmark::State& state)
{
	const Shape shape = Shape(state.range(0));
	const int32 count = int32(state.range(1));
	RecordingServer server;
	Build(&server, shape, count);
	std::mt19937 random(11);
	std::vector<LumoTreeNode*> nodes = AllNodes(&server);
	const int32 scripts = 10000;
	for (int32 i = 0; i < scripts; i++) {
		LumoTreeNode* node = nodes[random() % nodes.size()];
		BMessage cells = Cells(i);
		switch (random() % 4) {
		case 0: {
			LumoTreeNode* added = new LumoMessageTreeNode(cells);
			server.AddChildNode(added, node);
			nodes.push_back(added);
			break;
		}
		case 1: {
			LumoTreeNode* added = new LumoMessageTreeNode(cells);
			server.InsertChildNodeAfter(added, node->Parent(), node);
			nodes.push_back(added);
			break;
		}
		case 2:
			server.SetValueAt(&cells, static_cast<LumoMessageTreeNode*>(node));
			break;
		default:
			// Refused for nodes with children, which keeps the node list valid.
			if (node->FirstChild() == NULL) {
				server.DestroyLeafAt(node);
				*std::find(nodes.begin(), nodes.end(), node) = nodes.back();
				nodes.pop_back();
			} else {
				server.SetValueAt(&cells, static_cast<LumoMessageTreeNode*>(node));
			}
			break;
		}
	}
	for (auto _ : state) {
		state.PauseTiming();
		LumoTreeModel* replica = new LumoTreeModel;
		Build(replica, shape, count);
		state.ResumeTiming();
		for (size_t i = 0; i < server.scripts.size(); i++)
			replica->ApplyIncomingScript(server.codes[i], &server.scripts[i], NULL);
		state.PauseTiming();
		if (replica->GetRoot()->DisplayedKidsCount() != server.GetRoot()->DisplayedKidsCount())
			state.SkipWithError("the replica differs");
		delete replica;
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * scripts);
	SetLabel(state);
}

void FileShapes(benchmark::internal::Benchmark* benchmark)
{
	for (int64 shape : {kFlat, kBalanced, kChains})
		for (int64 count : {1000, 10000, 100000})
			benchmark->Args({shape, count});
}

void AllShapes(benchmark::internal::Benchmark* benchmark)
{
	FileShapes(benchmark);
	for (int64 count : {1000, 10000, 100000})
		benchmark->Args({kChain, count});
}

BENCHMARK(BM_Save)->Apply(FileShapes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Apply(FileShapes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindNodeWithPath)->Apply(AllShapes);
BENCHMARK(BM_StorePathInto)->Apply(AllShapes);
BENCHMARK(BM_DfsPrevNode)->Apply(AllShapes);
BENCHMARK(BM_ApplyScripts)->Apply(AllShapes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
