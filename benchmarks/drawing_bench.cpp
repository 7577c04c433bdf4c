// Redrawing windows with many views, and routing mouse moves through deep
// view trees.
//
// Redraws run in the benchmark's thread: the window is never shown, so its
// creator holds the lock and UpdateIfNeeded() draws at once.

#include <benchmark/benchmark.h>

#include <Message.h>
#include <OS.h>
#include <View.h>
#include <Window.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// BRect edges are inclusive, so a span of n pixels runs from 0 to n - 1; hence the - 1 in each
// frame here and the + 1 where pixels are counted.
const int32 kCellWidth = 12;
const int32 kCellHeight = 8;

class CellView : public BView
{
public:
	CellView(BRect frame) : BView(frame, "cell", B_FOLLOW_NONE, B_WILL_DRAW)
	{
		SetViewColor(230, 230, 230);
		SetHighColor(40, 40, 40);
	}

	void Draw(BRect) override { StrokeRect(Bounds()); }
};

// A window with a view holding `count` cells in rows of 100.
BWindow* MakeGrid(int32 count, BView** grid)
{
	const int32 columns = 100;
	// Rounds up so that a partly filled last row still fits: 1000 cells give 1099 / 100 = 10 rows,
	// and 1001 would give 11.
	const int32 rows = (count + columns - 1) / columns;
	const BRect frame(0, 0, columns * kCellWidth - 1, rows * kCellHeight - 1);
	BWindow* window = new BWindow(frame, "grid", B_TITLED_WINDOW, 0);
	*grid = new BView(frame, "grid", B_FOLLOW_ALL, 0);
	for (int32 i = 0; i < count; i++) {
		float left = (i % columns) * kCellWidth;
		float top = (i / columns) * kCellHeight;
		(*grid)->AddChild(
		    new CellView(BRect(left, top, left + kCellWidth - 1, top + kCellHeight - 1)));
	}
	window->AddChild(*grid);
	// Draws the window once before returning, so the first timed pass does not also pay for the
	// initial update.
	window->UpdateIfNeeded();
	return window;
}

void FullRedraw(benchmark::State& state)
{
	const int32 count = int32(state.range(0));
	BView* grid;
	BWindow* window = MakeGrid(count, &grid);
	const BRect bounds = window->Bounds();
	const double pixels = (bounds.Width() + 1) * (bounds.Height() + 1);
	for (auto _ : state) {
		grid->Invalidate();
		window->UpdateIfNeeded();
	}
	// The rate multiplies the count by the iterations and divides by the time; kInvert turns that
	// into time per pixel. For 1000 cells the count is 1200 x 80 = 96000.
	state.counters["per_pixel"] = benchmark::Counter(
	    pixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
	state.counters["per_view"] = benchmark::Counter(
	    count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
	// Quit() needs the window locked, which its creator still has here, and deletes the views with
	// the window.
	window->Quit();
}

// A label of a few words in each of `count` views of 60 x 16 pixels, in
// rows of 20: the cost of drawing text, glyph by glyph.
class LabelView : public BView
{
public:
	LabelView(BRect frame, int32 index) : BView(frame, "label", B_FOLLOW_NONE, B_WILL_DRAW)
	{
		// 16 bytes hold "Item ", the ten digits of the largest int32 and the terminating null.
		snprintf(fText, sizeof(fText), "Item %d", int(index));
		SetViewColor(230, 230, 230);
		SetHighColor(40, 40, 40);
		// Text edges are blended towards the low color, so it matches the view color behind them.
		SetLowColor(230, 230, 230);
	}

	void Draw(BRect) override { DrawString(fText, BPoint(2, 12)); }

private:
	char fText[16];
};

void FullRedrawText(benchmark::State& state)
{
	const int32 count = int32(state.range(0));
	const int32 columns = 20;
	const int32 rows = (count + columns - 1) / columns;
	const BRect frame(0, 0, columns * 60 - 1, rows * 16 - 1);
	BWindow* window = new BWindow(frame, "labels", B_TITLED_WINDOW, 0);
	BView* grid = new BView(frame, "grid", B_FOLLOW_ALL, 0);
	int32 glyphs = 0;
	for (int32 i = 0; i < count; i++) {
		float left = (i % columns) * 60;
		float top = (i / columns) * 16;
		LabelView* label = new LabelView(BRect(left, top, left + 59, top + 15), i);
		// Counts the characters of the text the label formats, space included. The digit count
		// holds up to index 9999; 2000 labels give 10000 + 6890 = 16890 glyphs.
		glyphs += int32(strlen("Item ")) + (i < 10 ? 1 : i < 100 ? 2 : i < 1000 ? 3 : 4);
		grid->AddChild(label);
	}
	window->AddChild(grid);
	window->UpdateIfNeeded();
	for (auto _ : state) {
		grid->Invalidate();
		window->UpdateIfNeeded();
	}
	state.counters["per_glyph"] = benchmark::Counter(
	    glyphs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
	window->Quit();
}

void MemsetFramebuffer(benchmark::State& state)
{
	const int32 count = int32(state.range(0));
	// Same rounding and cell size as MakeGrid(), so an equal argument covers as many pixels as
	// FullRedraw does.
	const int32 rows = (count + 99) / 100;
	const size_t pixels = size_t(100 * kCellWidth) * size_t(rows * kCellHeight);
	std::vector<uint32> framebuffer(pixels);
	for (auto _ : state) {
		memset(framebuffer.data(), 0xe6, pixels * 4);
		// These two make the buffer's contents count as used; without them the compiler could drop
		// the memset().
		benchmark::DoNotOptimize(framebuffer.data());
		benchmark::ClobberMemory();
	}
	state.counters["per_pixel"] =
	    benchmark::Counter(double(pixels), benchmark::Counter::kIsIterationInvariantRate |
	                                           benchmark::Counter::kInvert);
}

void SmallInvalidate(benchmark::State& state)
{
	const int32 count = int32(state.range(0));
	BView* grid;
	BWindow* window = MakeGrid(count, &grid);
	// Children keep the order they were added in, so for 1000 cells this is cell 500, the first of
	// row 5.
	BView* cell = grid->ChildAt(count / 2);
	for (auto _ : state) {
		// A 4 x 4 area in the cell's own coordinates, inside the 12 x 8 cell and clear of its
		// outline.
		cell->Invalidate(BRect(2, 2, 5, 5));
		window->UpdateIfNeeded();
	}
	window->Quit();
}

// A chain of `depth` views, each inset by one pixel in its parent; the
// deepest one counts the moves it gets.
class ChainView : public BView
{
public:
	ChainView(BRect frame, sem_id moves) : BView(frame, "link", B_FOLLOW_NONE, 0), fMoves(moves) {}

	void MouseMoved(BPoint, uint32, const BMessage*) override
	{
		if (fMoves >= 0)
			release_sem(fMoves);
	}

private:
	sem_id fMoves;
};

// Needs a depth of at least 1; with 0 no view is added and `deepest` is set to NULL.
BWindow* MakeChain(int32 depth, sem_id moves, BView** deepest)
{
	BWindow* window =
	    new BWindow(BRect(0, 0, 2 * depth + 99, 2 * depth + 99), "chain", B_TITLED_WINDOW, 0);
	BView* parent = NULL;
	for (int32 i = 0; i < depth; i++) {
		// Frames are in the parent's coordinates. At depth 50 the first link spans 1 to 199 and so
		// is 0 to 198 inside; the next spans 1 to 197, and the last is 101 pixels wide.
		float size = 2 * (depth - i) + 99;
		BView* link = new ChainView(BRect(1, 1, size, size), i == depth - 1 ? moves : -1);
		if (parent == NULL)
			window->AddChild(link);
		else
			parent->AddChild(link);
		parent = link;
	}
	*deepest = parent;
	return window;
}

void FindViewInDeepTree(benchmark::State& state)
{
	BView* deepest;
	BWindow* window = MakeChain(int32(state.range(0)), -1, &deepest);
	// The center lies within every link, so the search has to go down the whole chain.
	const BPoint inside(window->Bounds().Width() / 2, window->Bounds().Height() / 2);
	for (auto _ : state) {
		BView* found = window->FindView(inside);
		if (found != deepest)
			state.SkipWithError("hit the wrong view");
		benchmark::DoNotOptimize(found);
	}
	window->Quit();
}

// Moves posted to a running window, routed there to the deepest view; a
// batch of them per iteration so that the cost of waking the window's
// thread is shared.
void MouseMovedDispatch(benchmark::State& state)
{
	const int32 kBatch = 100;
	sem_id moves = create_sem(0, "moves");
	BView* deepest;
	BWindow* window = MakeChain(int32(state.range(0)), moves, &deepest);
	// Show() starts the window's thread and gives up the creator's lock, so from here on the
	// window must be locked before it is touched directly.
	window->Show();
	// The window is square, so half its width serves for both coordinates.
	const float middle = window->Bounds().Width() / 2;
	BMessage move(B_MOUSE_MOVED);
	move.AddPoint("where", BPoint(middle, middle));
	move.AddInt32("buttons", 0);
	move.AddInt32("modifiers", 0);
	for (auto _ : state) {
		for (int32 i = 0; i < kBatch; i++) {
			// Shifts every other move by one pixel, so successive positions differ, also from one
			// batch to the next, while staying inside the deepest view.
			move.ReplacePoint("where", BPoint(middle + (i & 1), middle));
			window->PostMessage(&move);
		}
		// Takes all 100 counts at once and without a timeout: the iteration waits until the
		// deepest view has released the semaphore for a whole batch.
		acquire_sem_etc(moves, kBatch, 0, 0);
	}
	state.SetItemsProcessed(state.iterations() * kBatch);
	window->Lock();
	window->Quit();
	// Deleted after the window, whose views release it while moves are still being handled.
	delete_sem(moves);
}

} // namespace

BENCHMARK(FullRedraw)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(FullRedrawText)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(MemsetFramebuffer)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SmallInvalidate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
// Depth 1 gives the fixed cost; the difference to depth 50 is that of 49 more levels.
BENCHMARK(FindViewInDeepTree)->Arg(1)->Arg(50)->Unit(benchmark::kNanosecond);
BENCHMARK(MouseMovedDispatch)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
