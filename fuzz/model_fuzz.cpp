// List model files: loaded by a list model from the settings folder, then
// read entry by entry and archived.

#include "FuzzTarget.h"
#include "SeedMessages.h"

#include <LumoListModel.h>

#include <FindDirectory.h>
#include <Path.h>

namespace {

// Names the file both in gPath and in the model's constructor; the two must agree or the model
// would not read the input.
const char kLeaf[] = "fuzz_model";
std::string gPath;

} // namespace

void FuzzSetUp()
{
	FuzzScratchPath("");
	BPath settings;
	// The true asks for the folder to be created, so that the file can be written there.
	find_directory(B_USER_SETTINGS_DIRECTORY, &settings, true);
	settings.Append(kLeaf);
	gPath = settings.Path();
}

void FuzzOne(const uint8_t* data, size_t size)
{
	FuzzWriteFile(gPath, data, size);
	LumoListModel model("fuzz", B_USER_SETTINGS_DIRECTORY, kLeaf);
	// No count is asked for: the first index without a name ends the loop. The check on the pair
	// comes first, so a name also vouches for the value used below.
	for (int32 i = 0;; i++) {
		const char* name = model.EntryNameAt(i);
		BMessage* value = model.EntryValueAt(i);
		FuzzCheck((name == NULL) == (value == NULL), "an entry has a name or a value only");
		if (name == NULL)
			break;
		value->FlattenedSize();
	}
	BMessage archive;
	model.Archive(&archive, true);
}

std::vector<std::string> FuzzSeeds()
{
	std::vector<std::string> seeds;
	BMessage list('pkm0');
	for (const char* name : {"Red", "Green", "Blue"}) {
		BMessage value;
		value.AddString("name", name);
		// The name's first letter fills the red byte: "Red" gives 0x520000.
		value.AddInt32("rgb", int32(name[0]) << 16);
		list.AddMessage(name, &value);
	}
	seeds.push_back(FlattenedSeed(list));
	for (const BMessage& message : SampleMessages())
		seeds.push_back(FlattenedSeed(message));
	return seeds;
}
