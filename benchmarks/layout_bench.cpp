// Box layout on large trees: a vertical root of groups, each a vertical box
// of rows, each row a horizontal box of buttons with proportions 0, 1 and 2.
//
//   FirstLayout  cold caches: preferred size of the root, then a resize that
//                lays out every box
//   Resize       warm caches: the root alternates between two sizes, so every
//                stretching child changes size and the layout descends
//   AddView      one button added to a row deep in a tree shown in a window:
//                only the boxes on the path are re-laid, so the cost follows
//                the children of those boxes (the root has leaves / 100)
//   AddViewBesideBulk  the same with a fixed path beside a subtree of all the
//                leaves
//
// The two shapes a layout engine is usually measured on, with every third
// leaf (or box) of proportion 1:
//
//   FlatRelayout  a vertical root of rows, each a horizontal box of 10
//                leaves; the root's width changes by 7 pixels each pass
//                (target <= 45 ns per leaf)
//   DeepRelayout  a balanced tree of boxes with 10 children each, vertical
//                and horizontal by turns; the same 7-pixel width change
//   DeepAddOneShown  one button added to the innermost box on the top left
//                of a deep tree, in a shown window, so that what moves is
//                in its visible part (target <= 27 us at every size)
//
// "per_leaf" is the time per leaf control; "allocs" the global operator new
// calls per pass. A layout pass itself allocates nothing; in a window the
// platform's invalidation of moved views does.

#include <Application.h>
#include <Button.h>
#include <Window.h>

#include "LumoBox.h"
#include "LumoValueAndProportion.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

std::atomic<int64_t> sAllocations{0};

} // namespace

// Counting replacements of the global allocation functions. Not inlined, so
// the compiler does not pair malloc() and free() with new and delete
// expressions.
__attribute__((noinline)) void* operator new(std::size_t size)
{
	sAllocations.fetch_add(1, std::memory_order_relaxed);
	if (void* block = std::malloc(size != 0 ? size : 1))
		return block;
	throw std::bad_alloc();
}

__attribute__((noinline)) void operator delete(void* block) noexcept
{
	std::free(block);
}

__attribute__((noinline)) void operator delete(void* block, std::size_t) noexcept
{
	std::free(block);
}

namespace {

const int kButtonsPerRow = 10;
const int kRowsPerGroup = 10;

class StretchButton : public BButton, public LumoValueAndProportion
{
public:
	StretchButton(int32 proportion)
	    : BButton(BRect(0, 0, -1, -1), "button", "Button", NULL), fProportion(proportion)
	{
	}

	status_t ArchiveValue(BMessage*) override { return B_OK; }
	status_t UnarchiveValue(const BMessage*) override { return B_OK; }
	status_t ResetValue() override { return B_OK; }
	int32 Proportion() override { return fProportion; }

private:
	int32 fProportion;
};

struct Tree
{
	LumoBox* root;
	LumoBox* deepRow;
};

Tree BuildTree(int64_t leaves)
{
	Tree tree;
	tree.root = new LumoBox();
	int64_t groups = leaves / (kButtonsPerRow * kRowsPerGroup);
	int32 count = 0;
	for (int64_t g = 0; g < groups; g++) {
		tree.root->OpenVerticalBox(NULL, int32(g % 3), NULL);
		for (int r = 0; r < kRowsPerGroup; r++) {
			tree.root->OpenHorizontalBox(NULL, r % 2, NULL);
			for (int b = 0; b < kButtonsPerRow; b++)
				tree.root->AddView(new StretchButton(count++ % 3), NULL, NULL);
			tree.root->CloseBox();
		}
		tree.root->CloseBox();
	}
	// A row in the middle of the tree, not the last one built.
	LumoBox* middle = dynamic_cast<LumoBox*>(tree.root->ChildAt(int32(groups / 2)));
	tree.deepRow = dynamic_cast<LumoBox*>(middle->ChildAt(kRowsPerGroup / 2));
	return tree;
}

void SetPerLeaf(benchmark::State& state, int64_t leaves, int64_t allocations, int64_t passes)
{
	state.counters["per_leaf"] =
	    benchmark::Counter(double(leaves), benchmark::Counter::kIsIterationInvariantRate |
	                                           benchmark::Counter::kInvert);
	state.counters["allocs"] = passes > 0 ? double(allocations) / double(passes) : 0;
}

void BM_FirstLayout(benchmark::State& state)
{
	const int64_t leaves = state.range(0);
	int64_t allocations = 0;
	for (auto _ : state) {
		state.PauseTiming();
		std::unique_ptr<LumoBox> root(BuildTree(leaves).root);
		int64_t before = sAllocations.load();
		state.ResumeTiming();

		float width;
		float height;
		root->GetPreferredSize(&width, &height);
		root->ResizeTo(width + 200, height + 100);

		state.PauseTiming();
		allocations += sAllocations.load() - before;
		root.reset();
		state.ResumeTiming();
	}
	SetPerLeaf(state, leaves, allocations, state.iterations());
}

void BM_Resize(benchmark::State& state)
{
	const int64_t leaves = state.range(0);
	std::unique_ptr<LumoBox> root(BuildTree(leaves).root);
	float width;
	float height;
	root->GetPreferredSize(&width, &height);
	root->ResizeTo(width, height);

	bool wide = false;
	int64_t before = sAllocations.load();
	for (auto _ : state) {
		wide = !wide;
		if (wide)
			root->ResizeTo(width + 300, height + 150);
		else
			root->ResizeTo(width + 100, height + 50);
	}
	SetPerLeaf(state, leaves, sAllocations.load() - before, state.iterations());
}

// One AddView per iteration, re-laying the path from the row up to the
// root. The button is taken out again untimed.
// Times one AddView into `row` per iteration (the removal is not timed)
// and returns the allocations the timed part made.
int64_t TimeAddView(benchmark::State& state, LumoBox* row)
{
	int64_t allocations = 0;
	for (auto _ : state) {
		state.PauseTiming();
		StretchButton* button = new StretchButton(1);
		int64_t before = sAllocations.load();
		state.ResumeTiming();

		row->AddView(button, NULL, NULL);

		state.PauseTiming();
		allocations += sAllocations.load() - before;
		row->RemoveView(button);
		delete button;
		state.ResumeTiming();
	}
	return allocations;
}

void BM_AddView(benchmark::State& state)
{
	const int64_t leaves = state.range(0);
	BWindow* window = new BWindow(BRect(0, 0, 799, 599), "layout", B_TITLED_WINDOW, 0);
	Tree tree = BuildTree(leaves);
	window->AddChild(tree.root);
	float width;
	float height;
	tree.root->GetPreferredSize(&width, &height);
	tree.root->ResizeTo(width + 200, height + 100);

	int64_t allocations = TimeAddView(state, tree.deepRow);
	state.counters["leaves"] = double(leaves);
	state.counters["allocs"] = double(allocations) / double(state.iterations());
	window->Quit();
}

// The same AddView with the path held fixed (a row of 10 in a group of 10
// rows below a root of two children) beside a sibling subtree of all the
// leaves: the cost must not depend on the size of that subtree.
void BM_AddViewBesideBulk(benchmark::State& state)
{
	const int64_t leaves = state.range(0);
	BWindow* window = new BWindow(BRect(0, 0, 799, 599), "layout", B_TITLED_WINDOW, 0);
	LumoBox* root = new LumoBox();
	Tree path = BuildTree(kButtonsPerRow * kRowsPerGroup);
	root->AddChild(path.root);
	root->AddChild(BuildTree(leaves).root);
	window->AddChild(root);
	float width;
	float height;
	root->GetPreferredSize(&width, &height);
	root->ResizeTo(width + 200, height + 100);

	int64_t allocations = TimeAddView(state, path.deepRow);
	state.counters["leaves"] = double(leaves);
	state.counters["allocs"] = double(allocations) / double(state.iterations());
	window->Quit();
}

// Every third child of proportion 1.
int32 shapeProportion(int64_t index)
{
	return index % 3 == 2 ? 1 : 0;
}

LumoBox* BuildFlat(int64_t leaves)
{
	LumoBox* root = new LumoBox();
	int64_t count = 0;
	for (int64_t row = 0; row < leaves / kButtonsPerRow; row++) {
		root->OpenHorizontalBox(NULL, shapeProportion(row), NULL);
		for (int b = 0; b < kButtonsPerRow; b++) {
			root->AddView(new StretchButton(shapeProportion(count)), NULL, NULL);
			count++;
		}
		root->CloseBox();
	}
	return root;
}

// Levels of 10 children below `root`, whose own direction is `vertical`.
void FillDeep(LumoBox* root, int64_t leaves, bool vertical)
{
	for (int i = 0; i < 10; i++) {
		if (leaves <= 10) {
			root->AddView(new StretchButton(shapeProportion(i)), NULL, NULL);
			continue;
		}
		LumoBox* box = vertical ? root->OpenHorizontalBox(NULL, shapeProportion(i), NULL)
		                        : root->OpenVerticalBox(NULL, shapeProportion(i), NULL);
		FillDeep(root, leaves / 10, !vertical);
		(void)box;
		root->CloseBox();
	}
}

LumoBox* BuildDeep(int64_t leaves)
{
	LumoBox* root = new LumoBox();
	FillDeep(root, leaves, true);
	return root;
}

// The innermost box along the first children: the top left of the tree,
// where a view added in front is in sight.
LumoBox* FirstInnermostBox(LumoBox* root)
{
	LumoBox* box = root;
	while (LumoBox* child = dynamic_cast<LumoBox*>(box->ChildAt(0)))
		box = child;
	return box;
}

void TimeRelayout(benchmark::State& state, LumoBox* root, int64_t leaves)
{
	float width;
	float height;
	root->GetPreferredSize(&width, &height);
	root->ResizeTo(width + 100, height + 50);

	bool wide = false;
	int64_t before = sAllocations.load();
	for (auto _ : state) {
		wide = !wide;
		root->ResizeTo(width + (wide ? 107 : 100), height + 50);
	}
	SetPerLeaf(state, leaves, sAllocations.load() - before, state.iterations());
}

void BM_FlatRelayout(benchmark::State& state)
{
	std::unique_ptr<LumoBox> root(BuildFlat(state.range(0)));
	TimeRelayout(state, root.get(), state.range(0));
}

void BM_DeepRelayout(benchmark::State& state)
{
	std::unique_ptr<LumoBox> root(BuildDeep(state.range(0)));
	TimeRelayout(state, root.get(), state.range(0));
}

void BM_DeepAddOneShown(benchmark::State& state)
{
	const int64_t leaves = state.range(0);
	BWindow* window = new BWindow(BRect(0, 0, 799, 599), "layout", B_TITLED_WINDOW, 0);
	LumoBox* root = BuildDeep(leaves);
	window->AddChild(root);
	float width;
	float height;
	root->GetPreferredSize(&width, &height);
	root->ResizeTo(width, height);
	window->Show();

	LumoBox* target = FirstInnermostBox(root);
	int64_t allocations = 0;
	for (auto _ : state) {
		state.PauseTiming();
		StretchButton* button = new StretchButton(1);
		window->Lock();
		int64_t before = sAllocations.load();
		state.ResumeTiming();

		target->AddView(button, target->ChildAt(0), NULL);

		state.PauseTiming();
		allocations += sAllocations.load() - before;
		BRect where = window->ConvertFromScreen(button->ConvertToScreen(button->Bounds()));
		bool visible = window->Bounds().Intersects(where);
		target->RemoveView(button);
		delete button;
		window->Unlock();
		if (!visible) {
			state.SkipWithError("the new button is not in the visible part");
			break;
		}
		state.ResumeTiming();
	}
	state.counters["leaves"] = double(leaves);
	state.counters["allocs"] = double(allocations) / double(state.iterations());
	window->Lock();
	window->Quit();
}

} // namespace

BENCHMARK(BM_FlatRelayout)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeepRelayout)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeepAddOneShown)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstLayout)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Resize)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddView)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddViewBesideBulk)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
	BApplication application("application/x-vnd.lumo-layout-bench");
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
