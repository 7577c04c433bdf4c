/*
 * Builds a fixed tree archive from the leaves up: each Node call copies its finished children into
 * its own message, giving a root with seven nodes below it.
 */
#include "SeedTrees.h"

#include <initializer_list>

namespace {

BMessage Node(const char* text, std::initializer_list<BMessage> kids)
{
	BMessage archive;
	archive.AddString("t", text);
	archive.AddInt32("n", int32(kids.size()));
	for (const BMessage& kid : kids)
		archive.AddMessage("entry", &kid);
	return archive;
}

} // namespace

BMessage SampleTreeArchive()
{
	BMessage root = Node("root", {Node("A", {Node("A0", {}), Node("A1", {})}),
	                              Node("B", {Node("B0", {Node("B00", {})})}), Node("C", {})});
	root.what = 'tree';
	return root;
}
