// BMessage costs: adding and finding by name at growing field counts (the
// per-item figure must stay flat), and flattening a large message compared
// with a plain copy of the same number of bytes.

#include <Message.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::string> makeNames(int64_t count)
{
	std::vector<std::string> names;
	names.reserve(count);
	for (int64_t i = 0; i < count; i++)
		names.push_back("field " + std::to_string(i));
	return names;
}

// A realistic mix: numbers, strings, doubles and rectangles.
BMessage makeMixedMessage(int32 fieldCount)
{
	BMessage message('BNCH');
	std::vector<std::string> names = makeNames(fieldCount);
	for (int32 i = 0; i < fieldCount; i++) {
		const char* name = names[i].c_str();
		switch (i % 4) {
		case 0:
			message.AddInt32(name, i);
			break;
		case 1:
			message.AddString(name, ("a string value " + std::to_string(i)).c_str());
			break;
		case 2:
			message.AddDouble(name, i * 0.5);
			break;
		default:
			message.AddRect(name, BRect(0, 0, i, i));
			break;
		}
	}
	return message;
}

const int32 kLargeMessage = 10000;

// Cost per AddInt32 while a message grows to the given number of fields.
void BM_AddInt32(benchmark::State& state)
{
	std::vector<std::string> names = makeNames(state.range(0));
	for (auto _ : state) {
		BMessage message;
		for (const std::string& name : names)
			message.AddInt32(name.c_str(), 1);
		benchmark::DoNotOptimize(message.what);
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AddInt32)->Arg(10)->Arg(1000)->Arg(100000);

// Cost per AddInt32 that appends to one field of the given length.
void BM_AppendInt32(benchmark::State& state)
{
	for (auto _ : state) {
		BMessage message;
		for (int64_t i = 0; i < state.range(0); i++)
			message.AddInt32("values", (int32)i);
		benchmark::DoNotOptimize(message.what);
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendInt32)->Arg(10)->Arg(1000)->Arg(100000);

// Cost per FindInt32 by name. With the second argument 1 the names come in
// random order, so a large message also pays for cache misses; with 0 they
// come in the order added, which shows the lookup itself.
void BM_FindInt32(benchmark::State& state)
{
	std::vector<std::string> names = makeNames(state.range(0));
	BMessage message;
	for (const std::string& name : names)
		message.AddInt32(name.c_str(), 1);
	if (state.range(1) != 0)
		std::shuffle(names.begin(), names.end(), std::mt19937(42));

	size_t next = 0;
	int32 sum = 0;
	for (auto _ : state) {
		int32 value = 0;
		message.FindInt32(names[next].c_str(), &value);
		sum += value;
		if (++next == names.size())
			next = 0;
	}
	benchmark::DoNotOptimize(sum);
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindInt32)->ArgsProduct({{10, 1000, 100000}, {1, 0}});

void BM_Flatten(benchmark::State& state)
{
	BMessage message = makeMixedMessage(kLargeMessage);
	std::vector<char> buffer(message.FlattenedSize());
	for (auto _ : state) {
		message.Flatten(buffer.data(), buffer.size());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(state.iterations() * buffer.size());
	state.counters["bytes"] = buffer.size();
}
BENCHMARK(BM_Flatten);

void BM_Unflatten(benchmark::State& state)
{
	BMessage message = makeMixedMessage(kLargeMessage);
	std::vector<char> buffer(message.FlattenedSize());
	message.Flatten(buffer.data(), buffer.size());
	BMessage target;
	for (auto _ : state) {
		if (target.Unflatten(buffer.data(), buffer.size()) != B_OK)
			state.SkipWithError("Unflatten failed");
		benchmark::DoNotOptimize(target.what);
	}
	state.SetBytesProcessed(state.iterations() * buffer.size());
}
BENCHMARK(BM_Unflatten);

// The floor for the two above: copying the same number of bytes.
void BM_MemcpyOfFlattenedSize(benchmark::State& state)
{
	size_t size = makeMixedMessage(kLargeMessage).FlattenedSize();
	std::vector<char> source(size, 'x');
	std::vector<char> target(size);
	for (auto _ : state) {
		memcpy(target.data(), source.data(), size);
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_MemcpyOfFlattenedSize);

} // namespace

BENCHMARK_MAIN();
