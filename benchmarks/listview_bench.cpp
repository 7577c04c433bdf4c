// BListView with many BStringItems: adding them, redrawing one screen of
// rows (which must cost the same for 1,000 and 100,000 items), and moving
// the selection with an arrow key. Texts have the same length for every
// count, so that only the count differs.

#include <Application.h>
#include <Autolock.h>
#include <List.h>
#include <ListView.h>
#include <ScrollView.h>
#include <StringItem.h>
#include <Window.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

std::vector<BListItem*> MakeItems(int64 count)
{
	std::vector<BListItem*> items;
	items.reserve(count);
	char text[48];
	for (int64 i = 0; i < count; i++) {
		snprintf(text, sizeof(text), "Entry number %06lld", (long long)i);
		items.push_back(new BStringItem(text));
	}
	return items;
}

void DeleteItems(std::vector<BListItem*>& items)
{
	for (BListItem* item : items)
		delete item;
	items.clear();
}

// A shown window with a scrolled list of `count` items, 300 x 400 pixels.
class ListWindow
{
public:
	explicit ListWindow(int64 count) : fItems(MakeItems(count))
	{
		fWindow = new BWindow(BRect(50, 50, 369, 469), "bench", B_TITLED_WINDOW, 0);
		fList = new BListView(BRect(0, 0, 299, 399), "list");
		BList list{int32(count)};
		for (BListItem* item : fItems)
			list.AddItem(item);
		fList->AddList(&list);
		fWindow->AddChild(new BScrollView("scroller", fList, B_FOLLOW_ALL, 0, false, true));
		fWindow->Show();
		fWindow->Lock();
	}

	~ListWindow()
	{
		fWindow->Quit();
		DeleteItems(fItems);
	}

	BWindow* Window() const { return fWindow; }
	BListView* List() const { return fList; }

private:
	std::vector<BListItem*> fItems;
	BWindow* fWindow;
	BListView* fList;
};

void BM_AddList(benchmark::State& state)
{
	const int64 count = state.range(0);
	for (auto _ : state) {
		state.PauseTiming();
		std::vector<BListItem*> items = MakeItems(count);
		BList list{int32(count)};
		for (BListItem* item : items)
			list.AddItem(item);
		BListView* view = new BListView(BRect(0, 0, 299, 399), "list");
		state.ResumeTiming();

		view->AddList(&list);

		state.PauseTiming();
		delete view;
		DeleteItems(items);
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AddList)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Invalidates the whole list, scrolled to the middle, and redraws it.
void BM_RedrawScreen(benchmark::State& state)
{
	ListWindow window(state.range(0));
	BListView* list = window.List();
	list->ScrollTo(int32(state.range(0) / 2));
	window.Window()->UpdateIfNeeded();
	for (auto _ : state) {
		list->Invalidate();
		window.Window()->UpdateIfNeeded();
	}
	const float rows = (list->Bounds().Height() + 1) / list->ItemAt(0)->Height();
	state.counters["rows"] = rows;
}
BENCHMARK(BM_RedrawScreen)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// One arrow key moves the selection one row and the window redraws what
// changed, scrolling where the selection leaves the view.
void BM_ArrowKey(benchmark::State& state)
{
	ListWindow window(state.range(0));
	BListView* list = window.List();
	list->MakeFocus();
	list->Select(int32(state.range(0) / 2));
	list->ScrollToSelection();
	window.Window()->UpdateIfNeeded();
	const char down = B_DOWN_ARROW;
	const char up = B_UP_ARROW;
	int64 step = 0;
	for (auto _ : state) {
		// Thirty rows down, thirty up, so that some keys scroll.
		list->KeyDown((step++ / 30) % 2 == 0 ? &down : &up, 1);
		window.Window()->UpdateIfNeeded();
	}
}
BENCHMARK(BM_ArrowKey)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
	new BApplication("application/x-vnd.lumo-listview-bench");
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	delete be_app;
	return 0;
}
