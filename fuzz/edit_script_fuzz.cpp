// Edit scripts applied to a tree model: any script, to two models that
// start equal, leaves them equal (which is what keeps replicas in step),
// and a model's node counts stay right.

#include "FuzzTarget.h"
#include "SeedMessages.h"
#include "SeedTrees.h"

#include <LumoTreeModel.h>
#include <LumoTreeNode.h>

namespace {

// Flattened bytes make whole trees comparable with ==, and the deep archive takes in the nodes
// below the root.
std::string Archived(const LumoTreeModel& model)
{
	BMessage archive;
	model.GetRoot()->Archive(&archive, true);
	return FlattenedSeed(archive);
}

// Starts at the node after the root, so the root itself is not counted.
int32 CountNodes(const LumoTreeModel& model)
{
	int32 count = 0;
	for (const LumoTreeNode* node = model.GetRoot()->DfsNextNode(); node != NULL;
	     node = node->DfsNextNode())
		count++;
	return count;
}

// The path becomes one repeated field in the order given: {1, 0} adds 1, then 0. An empty path
// adds no field at all, and a NULL entry leaves that field out too.
BMessage Script(uint32 code, std::initializer_list<int32> path, const BMessage* entry)
{
	BMessage script(code);
	for (int32 index : path)
		script.AddInt32("indices_array", index);
	if (entry != NULL)
		script.AddMessage("entry", entry);
	return script;
}

} // namespace

void FuzzSetUp() {}

void FuzzOne(const uint8_t* data, size_t size)
{
	BMessage script;
	if (script.Unflatten(reinterpret_cast<const char*>(data), ssize_t(size)) != B_OK)
		return;
	BMessage start = SampleTreeArchive();
	LumoTreeModel first;
	LumoTreeModel second;
	first.SetRootAs(&start);
	second.SetRootAs(&start);
	LumoMessageTreeNode* out = NULL;
	// Only the first model is asked for a node; the second gets NULL, so the comparison below also
	// shows whether asking changes the outcome.
	first.ApplyIncomingScript(int32(script.what), &script, &out);
	second.ApplyIncomingScript(int32(script.what), &script, NULL);
	FuzzCheck(Archived(first) == Archived(second), "one script, two different trees");
	FuzzCheck(CountNodes(first) == first.GetRoot()->DisplayedKidsCount(), "the node count is off");
	// The size is dropped: the call is there to read through the node handed back, after the
	// checks have walked the tree.
	if (out != NULL)
		out->CollCells()->FlattenedSize();
}

std::vector<std::string> FuzzSeeds()
{
	BMessage cells;
	cells.AddString("t", "new");
	BMessage tree = SampleTreeArchive();
	// Built apart from the others because it needs a sibling index beside its path.
	BMessage sibling = Script('ckT3', {0}, &cells);
	sibling.AddInt32("indices_of_sibling", 1);
	const BMessage scripts[] = {
	    Script('ckT1', {}, &tree),      Script('ckT2', {1, 0}, &cells), sibling,
	    Script('ckT4', {0, 1}, &cells), Script('ckT5', {2}, NULL),      Script('ckT6', {1}, NULL),
	    Script('ckT5', {0}, NULL),      Script('ckT4', {}, &cells),
	};
	std::vector<std::string> seeds;
	for (const BMessage& script : scripts)
		seeds.push_back(FlattenedSeed(script));
	return seeds;
}
