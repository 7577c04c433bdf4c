// Locale files: loaded as the application's table (and, for a path that
// names French, the library's own), then looked up.

#include "FuzzTarget.h"
#include "SeedMessages.h"

#include <LumoIntrnLoc.h>
#include <LumoLocale.h>

namespace {

std::string gPath;
std::string gFrenchPath;

} // namespace

void FuzzSetUp()
{
	gPath = FuzzScratchPath("app.locale");
	gFrenchPath = FuzzScratchPath("Français.locale");
}

void FuzzOne(const uint8_t* data, size_t size)
{
	// The input picks its own file: an odd first byte such as 0x01 selects the French path, an
	// even one the plain path. Empty input takes the plain path without reading data[0].
	const std::string& path = size > 0 && (data[0] & 1) != 0 ? gFrenchPath : gPath;
	FuzzWriteFile(path, data, size);
	const char* problem = LumoLocale::Load(path.c_str());
	for (const char* text : {"OK", "Cancel", "problem loading locale", "", "File"}) {
		const char* localised = LumoLocale::LocalisedOfNative(text);
		FuzzCheck(localised != NULL, "a text translated to nothing");
		LumoIntrnLoc::LocalisedOfNative(text);
	}
	// The native text starts with 'O' while the seed table's "D'accord" does not, so this tells
	// whether a failed load left a translation behind.
	if (problem != NULL)
		FuzzCheck(LumoLocale::LocalisedOfNative("OK")[0] == 'O', "a table left after a failure");
	// A loaded table outlasts this call, so the run ends with a NULL path rather than leave one
	// input's table to the next.
	LumoLocale::Load(NULL);
}

std::vector<std::string> FuzzSeeds()
{
	std::vector<std::string> seeds = {FlattenedSeed(SampleLocaleTable())};
	BMessage large;
	for (int i = 0; i < 200; i++) {
		std::string native = "Text " + std::to_string(i);
		large.AddString(native.c_str(), ("Texte " + std::to_string(i)).c_str());
	}
	seeds.push_back(FlattenedSeed(large));
	return seeds;
}
