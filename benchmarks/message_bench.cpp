// BMessage costs: adding and finding by name at growing field counts (the
// per-item figure must stay flat), flattening a large message compared with
// a plain copy of the same number of bytes, and a typical record of 13
// fields with two nested messages:
//
//   RecordBuildFlatten   build 10,000 records, each added to one field of
//                        one message, and flatten that message
//   RecordBuildFlattenSeparate  the same records as 10,000 messages, each
//                        built and flattened on its own
//   RecordUnflattenFind  unflatten the one message and find every record,
//                        its frame and its style in it (a tree one can Find in)
//   RecordUnflattenSeparate  unflatten each separate record and find its
//                        frame and style
//   NestedWalk           unflatten a chain of 64 messages around 20,000
//                        fields and walk down it with FindMessage
//
// "per_record" is the time per record; "bytes_per_record" the flattened size
// of one record on its own. Targets: build + flatten <= 200 ns per record,
// <= 300 bytes per record, unflatten to a findable tree <= 180 ns per record.

#include <Message.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

const int32 kRecords = 10000;

// The texts of a record, made before timing: formatting them is no work of
// the message.
struct RecordTexts
{
	std::string name;
	std::string label;
	std::string tooltip;
};

RecordTexts makeTexts(int32 i)
{
	char name[32];
	char label[32];
	char tooltip[64];
	snprintf(name, sizeof(name), "control_%05d", (int)i);
	snprintf(label, sizeof(label), "Label %d", (int)i);
	snprintf(tooltip, sizeof(tooltip), "Tooltip text for control number %d", (int)i);
	return RecordTexts{name, label, tooltip};
}

std::vector<RecordTexts> makeAllTexts()
{
	std::vector<RecordTexts> texts;
	for (int32 i = 0; i < kRecords; i++)
		texts.push_back(makeTexts(i));
	return texts;
}

BMessage makeRecord(int32 i, const RecordTexts& texts)
{
	const char* name = texts.name.c_str();
	const char* label = texts.label.c_str();
	const char* tooltip = texts.tooltip.c_str();

	BMessage record;
	record.AddString("name", name);
	record.AddString("label", label);
	record.AddString("tooltip", tooltip);
	record.AddInt32("id", i);
	record.AddInt32("value", i % 100);
	record.AddInt32("min", 0);
	record.AddInt32("max", 100);
	record.AddBool("enabled", true);
	record.AddBool("visible", (i & 1) == 0);
	record.AddBool("checked", i % 3 == 0);
	record.AddFloat("weight", 1.0f + (i % 3));
	record.AddFloat("opacity", 0.75f);

	BMessage frame;
	frame.AddInt32("left", 0);
	frame.AddInt32("top", (i % 100) * 24);
	frame.AddInt32("right", 200);
	frame.AddInt32("bottom", (i % 100) * 24 + 20);
	BMessage style;
	style.AddString("font", "Noto Sans");
	style.AddFloat("size", 12.0f);
	style.AddBool("bold", (i & 1) != 0);
	style.AddInt32("color", 0x202020);
	frame.AddMessage("style", &style);
	record.AddMessage("frame", &frame);
	return record;
}

void setPerRecord(benchmark::State& state, double records)
{
	state.counters["per_record"] = benchmark::Counter(
	    records, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
	state.counters["bytes_per_record"] = double(makeRecord(42, makeTexts(42)).FlattenedSize());
}

// Every value of a record read back, so a lazy reader gains nothing.
int64 readRecord(const BMessage& record, BMessage& frame, BMessage& style)
{
	int64 sum = strlen(record.GetString("name", "")) + strlen(record.GetString("label", "")) +
	            strlen(record.GetString("tooltip", ""));
	sum += record.FindInt32("id") + record.FindInt32("value") + record.FindInt32("min") +
	       record.FindInt32("max");
	sum += record.FindBool("enabled") + record.FindBool("visible") + record.FindBool("checked");
	sum += int64(record.FindFloat("weight") + record.FindFloat("opacity"));
	if (record.FindMessage("frame", &frame) != B_OK || frame.FindMessage("style", &style) != B_OK)
		return -1;
	sum += frame.FindInt32("left") + frame.FindInt32("top") + frame.FindInt32("right") +
	       frame.FindInt32("bottom");
	sum += strlen(style.GetString("font", "")) + int64(style.FindFloat("size")) +
	       style.FindBool("bold") + style.FindInt32("color");
	return sum;
}

void BM_RecordBuildFlatten(benchmark::State& state)
{
	std::vector<RecordTexts> texts = makeAllTexts();
	std::vector<char> buffer;
	for (auto _ : state) {
		BMessage all('RECS');
		for (int32 i = 0; i < kRecords; i++) {
			BMessage record = makeRecord(i, texts[i]);
			all.AddMessage("records", &record);
		}
		buffer.resize(all.FlattenedSize());
		all.Flatten(buffer.data(), buffer.size());
		benchmark::DoNotOptimize(buffer.data());
	}
	setPerRecord(state, kRecords);
	state.counters["bytes"] = buffer.size();
}
BENCHMARK(BM_RecordBuildFlatten)->Unit(benchmark::kMillisecond);

void BM_RecordBuildFlattenSeparate(benchmark::State& state)
{
	std::vector<RecordTexts> texts = makeAllTexts();
	std::vector<char> buffer(4096);
	for (auto _ : state) {
		for (int32 i = 0; i < kRecords; i++) {
			BMessage record = makeRecord(i, texts[i]);
			ssize_t size = record.FlattenedSize();
			if ((size_t)size > buffer.size())
				buffer.resize(size);
			record.Flatten(buffer.data(), size);
			benchmark::DoNotOptimize(buffer.data());
		}
	}
	setPerRecord(state, kRecords);
}
BENCHMARK(BM_RecordBuildFlattenSeparate)->Unit(benchmark::kMillisecond);

void BM_RecordUnflattenFind(benchmark::State& state)
{
	BMessage all('RECS');
	for (int32 i = 0; i < kRecords; i++) {
		BMessage record = makeRecord(i, makeTexts(i));
		all.AddMessage("records", &record);
	}
	std::vector<char> buffer(all.FlattenedSize());
	all.Flatten(buffer.data(), buffer.size());

	BMessage read;
	BMessage record;
	BMessage frame;
	BMessage style;
	for (auto _ : state) {
		if (read.Unflatten(buffer.data(), buffer.size()) != B_OK) {
			state.SkipWithError("Unflatten failed");
			break;
		}
		int64 sum = 0;
		for (int32 i = 0; i < kRecords; i++) {
			if (read.FindMessage("records", i, &record) != B_OK) {
				state.SkipWithError("FindMessage failed");
				break;
			}
			sum += readRecord(record, frame, style);
		}
		benchmark::DoNotOptimize(sum);
	}
	setPerRecord(state, kRecords);
}
BENCHMARK(BM_RecordUnflattenFind)->Unit(benchmark::kMillisecond);

void BM_RecordUnflattenSeparate(benchmark::State& state)
{
	std::vector<std::vector<char>> flats;
	for (int32 i = 0; i < kRecords; i++) {
		BMessage record = makeRecord(i, makeTexts(i));
		flats.emplace_back(record.FlattenedSize());
		record.Flatten(flats.back().data(), flats.back().size());
	}
	BMessage record;
	BMessage frame;
	BMessage style;
	for (auto _ : state) {
		int64 sum = 0;
		for (const std::vector<char>& flat : flats) {
			if (record.Unflatten(flat.data(), flat.size()) != B_OK) {
				state.SkipWithError("Unflatten failed");
				break;
			}
			sum += readRecord(record, frame, style);
		}
		benchmark::DoNotOptimize(sum);
	}
	setPerRecord(state, kRecords);
}
BENCHMARK(BM_RecordUnflattenSeparate)->Unit(benchmark::kMillisecond);

// 64 levels, each holding about 300 int32 fields and the next level.
void BM_NestedWalk(benchmark::State& state)
{
	const int32 levels = 64;
	const int32 fieldsPerLevel = 20000 / levels;
	BMessage message('LEAF');
	for (int32 level = 0; level < levels; level++) {
		BMessage outer('NEST');
		for (int32 i = 0; i < fieldsPerLevel; i++)
			outer.AddInt32(("f" + std::to_string(i)).c_str(), i);
		if (level > 0)
			outer.AddMessage("inner", &message);
		message = outer;
	}
	std::vector<char> buffer(message.FlattenedSize());
	message.Flatten(buffer.data(), buffer.size());

	BMessage walker;
	for (auto _ : state) {
		if (walker.Unflatten(buffer.data(), buffer.size()) != B_OK) {
			state.SkipWithError("Unflatten failed");
			break;
		}
		int32 depth = 1;
		while (walker.FindMessage("inner", &walker) == B_OK)
			depth++;
		if (depth != levels)
			state.SkipWithError("walk stopped early");
	}
}
BENCHMARK(BM_NestedWalk)->Unit(benchmark::kMillisecond);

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
