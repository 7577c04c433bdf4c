// Widget state restored from a state message into a tree of every control
// kind, then archived and reset again.

#include "FuzzTarget.h"
#include "SampleForm.h"
#include "SeedMessages.h"

#include <LumoBox.h>

#include <Message.h>
#include <Window.h>

namespace {

LumoBox* gForm = NULL;

} // namespace

void FuzzSetUp()
{
	gForm = NewSampleForm();
	SampleWindow()->AddChild(gForm);
}

void FuzzOne(const uint8_t* data, size_t size)
{
	BMessage state;
	if (state.Unflatten(reinterpret_cast<const char*>(data), ssize_t(size)) != B_OK)
		return;
	int32 index = size > 0 ? data[size - 1] % 3 : 0;
	gForm->UnarchiveState(&state, index);
	// A restore may drop what the state cannot carry (a colour's alpha);
	// after one round the state must come back as it is.
	BMessage first;
	gForm->ArchiveState(&first);
	gForm->UnarchiveState(&first, 0);
	BMessage settled;
	gForm->ArchiveState(&settled);
	gForm->UnarchiveState(&settled, 0);
	BMessage again;
	gForm->ArchiveState(&again);
	FuzzCheck(FlattenedSeed(settled) == FlattenedSeed(again),
	          "a restored state archives differently");
	gForm->ResetValues();
}

std::vector<std::string> FuzzSeeds()
{
	if (gForm == NULL)
		FuzzSetUp();
	std::vector<std::string> seeds;
	BMessage state;
	gForm->ArchiveState(&state);
	seeds.push_back(FlattenedSeed(state));

	BMessage filled;
	filled.AddString("name", "Ada");
	filled.AddString("caption", "Ready");
	filled.AddInt32("level", 9);
	filled.AddString("theme", "Dark");
	filled.AddBool("check", true);
	filled.AddBool("radio", true);
	filled.AddInt32("colour", 0x336699);
	filled.AddString("notes", "Some notes\nover two lines");
	filled.AddBool("nested", true);
	seeds.push_back(FlattenedSeed(filled));
	return seeds;
}
