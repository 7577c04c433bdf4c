// Tree files: loaded by a tree server, walked, archived back; and the same
// archive given to a plain model, which must come out the same.

#include "FuzzTarget.h"
#include "SeedMessages.h"
#include "SeedTrees.h"

#include <LumoTreeModel.h>
#include <LumoTreeNode.h>

namespace {

std::string gPath;

std::string Archived(const LumoTreeModel& model)
{
	BMessage archive;
	model.GetRoot()->Archive(&archive, true);
	return FlattenedSeed(archive);
}

} // namespace

void FuzzSetUp()
{
	gPath = FuzzScratchPath("tree_file");
}

void FuzzOne(const uint8_t* data, size_t size)
{
	FuzzWriteFile(gPath, data, size);
	LumoTreeModelServer* server = new LumoTreeModelServer(gPath.c_str());
	int32 count = 0;
	for (const LumoTreeNode* node = server->GetRoot()->DfsNextNode(); node != NULL;
	     node = node->DfsNextNode())
		count++;
	FuzzCheck(count == server->GetRoot()->DisplayedKidsCount(), "the node count is off");
	std::string archived = Archived(*server);

	BMessage file;
	if (file.Unflatten(reinterpret_cast<const char*>(data), ssize_t(size)) == B_OK) {
		LumoTreeModel plain;
		plain.SetRootAs(&file);
		FuzzCheck(Archived(plain) == archived, "file and archive give different trees");
	}
	// Nothing to save: a save per input would only wear the disk.
	server->SetAsPersistencyOf(NULL);
	delete server;
}

std::vector<std::string> FuzzSeeds()
{
	std::vector<std::string> seeds = {FlattenedSeed(SampleTreeArchive())};
	for (const BMessage& message : SampleMessages())
		seeds.push_back(FlattenedSeed(message));
	return seeds;
}
