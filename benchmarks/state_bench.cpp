// Widget state of large forms: a root box of groups of 100 named controls
// (check boxes, text controls, option pop-ups and colour controls in turn);
// every fourth group is a page of a tab view, the other pages not shown.
//
//   Archive  the whole tree into an empty state message
//   Restore  the whole tree from that message
//   Reset    every control back to its default
//
// "per_control" is the time per named control. Each control costs one
// lookup by name, so the figure stays flat as the form grows.

#include <CheckBox.h>
#include <ColorControl.h>
#include <Message.h>
#include <TextControl.h>

#include "LumoBox.h"
#include "LumoOptionPup.h"
#include "LumoTabView.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

const int kGroupSize = 100;
const int kPagesPerTabView = 4;

void addControl(LumoBox* root, int index)
{
	char name[32];
	snprintf(name, sizeof(name), "c%d", index);
	switch (index % 4) {
	case 0:
		root->AddCheckBox("Check", name, NULL, 0)->SetValue(index % 3 == 0);
		break;
	case 1:
		root->AddTextControl("Text", name, NULL, 0)->SetText(name);
		break;
	case 2: {
		LumoOptionPup* pup = root->AddOptionPup("Option", name, NULL, 0);
		for (int32 value = 1; value <= 4; value++)
			pup->AddOption("Choice", value);
		pup->SelectOptionFor(1 + index % 4);
		break;
	}
	default:
		root->AddColorControl(name, NULL, 0)->SetValue(index * 2654435761u);
		break;
	}
}

// 1. Groups of controls; 2. every fourth group goes into a page of the tab
// view that the next three groups' pages join.
LumoBox* buildForm(int controls)
{
	LumoBox* root = new LumoBox();
	int index = 0;
	int group = 0;
	while (index < controls) {
		bool tabbed = group % (2 * kPagesPerTabView) < kPagesPerTabView;
		if (tabbed && group % kPagesPerTabView == 0)
			root->OpenBox(NULL, 0, NULL);
		root->OpenBox(tabbed ? "Page" : NULL, 0, NULL);
		for (int i = 0; i < kGroupSize && index < controls; i++)
			addControl(root, index++);
		root->CloseBox();
		if (tabbed && (group % kPagesPerTabView == kPagesPerTabView - 1 || index >= controls)) {
			LumoTabView* tabs = root->ConvertToTabview();
			tabs->Select(0);
			root->CloseBox();
		}
		group++;
	}
	return root;
}

// Built once per size and kept: building 100,000 controls takes longer than
// measuring them.
LumoBox* formOf(int controls)
{
	static std::map<int, std::unique_ptr<LumoBox>> sForms;
	std::unique_ptr<LumoBox>& form = sForms[controls];
	if (!form)
		form.reset(buildForm(controls));
	return form.get();
}

void setCounters(benchmark::State& state, int controls)
{
	state.SetItemsProcessed(state.iterations() * controls);
	state.counters["per_control"] =
	    benchmark::Counter(double(controls), benchmark::Counter::kIsIterationInvariantRate |
	                                             benchmark::Counter::kInvert);
}

void BM_Archive(benchmark::State& state)
{
	int controls = int(state.range(0));
	LumoBox* form = formOf(controls);
	for (auto _ : state) {
		BMessage archive;
		form->ArchiveState(&archive);
		benchmark::DoNotOptimize(archive.IsEmpty());
	}
	setCounters(state, controls);
}

void BM_Restore(benchmark::State& state)
{
	int controls = int(state.range(0));
	LumoBox* form = formOf(controls);
	BMessage archive;
	form->ArchiveState(&archive);
	if (archive.CountNames(B_ANY_TYPE) != controls) {
		state.SkipWithError("the archive does not hold one field per control");
		return;
	}
	for (auto _ : state)
		form->UnarchiveState(&archive, 0);
	setCounters(state, controls);
}

void BM_Reset(benchmark::State& state)
{
	int controls = int(state.range(0));
	LumoBox* form = formOf(controls);
	for (auto _ : state)
		form->ResetValues();
	setCounters(state, controls);
}

} // namespace

BENCHMARK(BM_Archive)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Restore)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reset)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
