// Tree nodes: links and descendant counts, walks with their depth deltas,
// paths, the archived subtree in both directions, huge and deep trees, and
// the rows message nodes draw, checked on pixels.

#include <gtest/gtest.h>

#include <Debug.h>
#include <Font.h>
#include <InterfaceDefs.h>
#include <List.h>
#include <Message.h>
#include <String.h>
#include <View.h>
#include <Window.h>

#include "LumoColumn.h"
#include "LumoTreeNode.h"
#include "WindowTestFixture.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::testing::Capture;
using platform::testing::Image;

// Builds trees of message nodes by hand and compares what they report with values worked out in
// advance. A node is recognised by the string in its "t" field, which Cells() writes and TextOf()
// reads back. The tests of links, walks and counts share the five-node tree of SmallTree, while
// the size tests build their own long sibling lists and chains. Archives are compared as flattened
// bytes. The drawing tests put a RowsView in a real window, capture its pixels and check them
// against plainly drawn text or single probe points.
BMessage Cells(const char* text, uint32 what = 0)
{
	BMessage cells(what);
	cells.AddString("t", text);
	return cells;
}

// The caller has to hand the new node to a parent or delete it itself.
LumoMessageTreeNode* Node(const char* text)
{
	return new LumoMessageTreeNode(Cells(text));
}

// "(null)" stands for a null pointer as well as for a node of another type, because dynamic_cast
// of null gives null. "(root)" marks a message node without a "t" field. The text points into the
// node's cells, so it must be used before they change.
const char* TextOf(const LumoTreeNode* node)
{
	const LumoMessageTreeNode* message = dynamic_cast<const LumoMessageTreeNode*>(node);
	if (message == NULL)
		return "(null)";
	return message->CollCells()->GetString("t", "(root)");
}

// Reads the child indices until the lookup fails, so the end of the field ends the path. A node
// without a parent gives an empty vector.
std::vector<int32> PathOf(const LumoTreeNode* node)
{
	BMessage path;
	node->StorePathInto(&path, "p");
	std::vector<int32> indices;
	int32 index;
	for (int32 i = 0; path.FindInt32("p", i, &index) == B_OK; i++)
		indices.push_back(index);
	return indices;
}

BMessage Flattened(const BMessage& message, std::string* bytes)
{
	// Flatten writes into a buffer of the caller's, so the string must have its full size first.
	bytes->resize(message.FlattenedSize());
	EXPECT_EQ(message.Flatten(bytes->data(), bytes->size()), B_OK);
	return message;
}

// Comparing flat bytes checks the what code, field names, types, values and their order in one go,
// which a lookup by name would not.
std::string FlatBytes(const BMessage& message)
{
	std::string bytes;
	Flattened(message, &bytes);
	return bytes;
}

// Collects debugger reports instead of failing the test with them.
class DebuggerReports
{
public:
	// The hook is a plain function pointer, so the reports are gathered in a static vector rather
	// than in the object.
	DebuggerReports() { fPrevious = BPrivate::SetDebuggerHook(&Record); }
	~DebuggerReports()
	{
		// Puts the earlier hook back and empties the shared list, so the next instance starts at
		// zero reports. Two instances alive at once would share that list, and the first one
		// destroyed would clear it for both.
		BPrivate::SetDebuggerHook(fPrevious);
		sReports.clear();
	}
	const std::vector<std::string>& Reports() const { return sReports; }

private:
	static void Record(const char* report) { sReports.push_back(report); }
	static std::vector<std::string> sReports;
	BPrivate::DebuggerHook fPrevious;
};
std::vector<std::string> DebuggerReports::sReports;

// root -> a -> {b, c}, c -> {d}
class SmallTree : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Holds the whole tree; a to d are plain pointers into it, valid as long as their nodes
		// stay linked or are taken over by the test that removes them.
		root = std::make_unique<LumoMessageTreeNode>(Cells("root", 'root'));
		a = Node("a");
		b = Node("b");
		c = Node("c");
		d = Node("d");
		root->AddChild(a);
		a->AddChild(b);
		// Must come before c is linked under a: c then arrives with one descendant, so the last
		// AddChild has to raise the counts of a and root by 2, not 1.
		c->AddChild(d);
		// A subtree added whole brings its count along.
		a->AddChild(c);
	}

	std::unique_ptr<LumoMessageTreeNode> root;
	LumoMessageTreeNode* a;
	LumoMessageTreeNode* b;
	LumoMessageTreeNode* c;
	LumoMessageTreeNode* d;
};

// The count covers all descendants, not just direct children: a has two children but counts 3, as
// d sits below c. The height is 14 for the node itself plus 14 for each descendant, so a gives (3
// + 1) * 14 = 56. A path lists child indices from the top: d is {0, 1, 0}, being child 0 of c,
// which is child 1 of a, which is child 0 of root.
TEST_F(SmallTree, CountsPathsAndHeights)
{
	struct Row
	{
		LumoTreeNode* node;
		int32 count;
		std::vector<int32> path;
	};
	const Row rows[] = {
	    {root.get(), 4, {}}, {a, 3, {0}}, {b, 0, {0, 0}}, {c, 1, {0, 1}}, {d, 0, {0, 1, 0}},
	};
	for (const Row& row : rows) {
		EXPECT_EQ(row.node->DisplayedKidsCount(), row.count) << TextOf(row.node);
		EXPECT_EQ(PathOf(row.node), row.path) << TextOf(row.node);
		EXPECT_EQ(row.node->DisplayHeightWithKids(), (row.count + 1) * 14.0f) << TextOf(row.node);
	}
	EXPECT_EQ(b->DisplayHeightWithKids(), 14);
	EXPECT_EQ(a->DisplayHeightWithKids(), 56);
	EXPECT_EQ(a->Parent(), root.get());
	EXPECT_EQ(d->Parent(), c);
	EXPECT_EQ(b->NextSibling(), c);
	EXPECT_EQ(c->NextSibling(), nullptr);

	// The path is appended to what the field holds.
	BMessage path;
	path.AddInt32("p", 7);
	// The field now reads 7, 0, 1, 0, so index 3 is the last step, from c to d.
	d->StorePathInto(&path, "p");
	EXPECT_EQ(path.FindInt32("p", 0), 7);
	EXPECT_EQ(path.FindInt32("p", 3), 0);
	BMessage rootPath;
	root->StorePathInto(&rootPath, "p");
	EXPECT_TRUE(rootPath.IsEmpty());
}

TEST_F(SmallTree, DfsNextGivesDepthDeltas)
{
	struct Step
	{
		const char* text;
		int32 delta;
	};
	// A delta is the change in depth from one node to the next: down to a child is 1, across to a
	// sibling 0. Leaving d, at depth 3, for the end of the walk gives -4, which lands on -1.
	const Step steps[] = {{"b", 1}, {"c", 0}, {"d", 1}, {"(null)", -4}};
	const LumoTreeNode* node = a;
	for (const Step& step : steps) {
		// No step yields 99, so a delta that was never written would show up in the comparison.
		int32 delta = 99;
		// The cast picks the const overload; the loop further down goes through the non-const one.
		node = static_cast<const LumoTreeNode*>(node)->DfsNextNode(&delta);
		EXPECT_STREQ(TextOf(node), step.text);
		EXPECT_EQ(delta, step.delta) << step.text;
	}
	// From the root the running depth is every node's own depth, and the
	// last delta brings it below the root's.
	LumoMessageTreeNode* e = Node("e");
	root->AddChild(e);
	std::map<std::string, int32> expected = {{"a", 1}, {"b", 2}, {"c", 2}, {"d", 3}, {"e", 1}};
	int32 depth = 0;
	int32 delta = 0;
	int32 visited = 0;
	// The deltas are 1, 1, 0, 1, -2, so the depths run 1, 2, 2, 3, 1. The call that returns null
	// still writes its delta, -2 from e at depth 1, and the check after the loop relies on that.
	for (LumoTreeNode* n = root->DfsNextNode(&delta); n != NULL; n = n->DfsNextNode(&delta)) {
		depth += delta;
		EXPECT_EQ(depth, expected[TextOf(n)]) << TextOf(n);
		visited++;
	}
	EXPECT_EQ(visited, 5);
	EXPECT_EQ(depth + delta, -1);
	// The delta pointer may be null when the caller has no use for the depth.
	EXPECT_EQ(e->DfsNextNode(NULL), nullptr);
}

TEST_F(SmallTree, DfsPrevIsTheInverseWalk)
{
	LumoMessageTreeNode* e = Node("e");
	// With e after a, stepping back from e must go down to d, the last node in a's subtree, and
	// not stop at the sibling a itself.
	root->AddChild(e);
	struct Case
	{
		LumoTreeNode* node;
		const char* previous;
	};
	const Case cases[] = {
	    {a, "root"}, {b, "a"}, {c, "b"}, {d, "c"}, {e, "d"}, {root.get(), "(null)"},
	};
	// Inside this loop c is the table row and hides the fixture's node c, which the table above
	// still refers to.
	for (const Case& c : cases) {
		const LumoTreeNode* constNode = c.node;
		EXPECT_STREQ(TextOf(c.node->DfsPrevNode()), c.previous) << TextOf(c.node);
		EXPECT_EQ(constNode->DfsPrevNode(), c.node->DfsPrevNode());
	}
	// Every node's successor's predecessor is itself.
	for (LumoTreeNode* n = root.get(); n->DfsNextNode() != NULL; n = n->DfsNextNode())
		EXPECT_EQ(n->DfsNextNode()->DfsPrevNode(), n) << TextOf(n);

	std::unique_ptr<LumoMessageTreeNode> detached(Node("x"));
	EXPECT_EQ(detached->DfsPrevNode(), nullptr);
}

TEST_F(SmallTree, AddChildBesideInsertsWhereAsked)
{
	LumoMessageTreeNode* front = Node("front");
	// A null sibling means the front of the list.
	a->AddChildBeside(front, NULL);
	EXPECT_EQ(a->FirstChild(), front);
	EXPECT_EQ(front->NextSibling(), b);

	// A node with a child of its own, after b: every ancestor grows by 2.
	LumoMessageTreeNode* middle = Node("middle");
	middle->AddChild(Node("under middle"));
	// The subtree brings two nodes, itself and its child, so a goes from 3 to 3 + 1 + 2 = 6 with
	// the earlier "front", and root from 4 to 7.
	a->AddChildBeside(middle, b);
	EXPECT_EQ(b->NextSibling(), middle);
	EXPECT_EQ(middle->NextSibling(), c);
	EXPECT_EQ(middle->Parent(), a);
	EXPECT_EQ(a->DisplayedKidsCount(), 3 + 1 + 2);
	EXPECT_EQ(root->DisplayedKidsCount(), 4 + 1 + 2);

	// After the last child, then an append: the append goes behind it.
	LumoMessageTreeNode* last = Node("last");
	// Inserting behind the last child makes the new node the last one; if the parent missed that,
	// the next AddChild would link at the wrong place.
	a->AddChildBeside(last, c);
	a->AddChild(Node("appended"));
	std::vector<std::string> order;
	for (LumoTreeNode* n = a->FirstChild(); n != NULL; n = n->NextSibling())
		order.push_back(TextOf(n));
	EXPECT_EQ(order, (std::vector<std::string>{"front", "b", "middle", "c", "last", "appended"}));
	// Three nodes now stand before c, so its index went from 1 to 3 while d's own index stayed 0.
	EXPECT_EQ(PathOf(d), (std::vector<int32>{0, 3, 0}));
}

TEST_F(SmallTree, AddChildBesideRefusesMisuse)
{
#ifdef NDEBUG
	// Without assertions there would be no reports to look at, so the test ends here.
	GTEST_SKIP() << "assertions are compiled out";
#endif
	DebuggerReports reports;
	// The sibling belongs to another parent.
	LumoMessageTreeNode* stranger = Node("stranger");
	// b is a child of a, not of root, so it cannot mark a position in root's list.
	root->AddChildBeside(stranger, b);
	// The added node still has a next sibling.
	std::unique_ptr<LumoMessageTreeNode> holder(Node("holder"));
	LumoMessageTreeNode* linked = Node("linked");
	holder->AddChild(linked);
	// This second child is what gives "linked" a next sibling and trips the other check.
	holder->AddChild(Node("after linked"));
	root->AddChildBeside(linked, NULL);

	// Stops the test on a wrong number, since the lines below index both reports.
	ASSERT_EQ(reports.Reports().size(), 2u);
	EXPECT_NE(reports.Reports()[0].find("beside_this_one->Parent() == this"), std::string::npos);
	EXPECT_NE(reports.Reports()[0].find("lumotree/LumoTreeNode"), std::string::npos);
	EXPECT_NE(reports.Reports()[1].find("NULL == ownership->nextSibling"), std::string::npos);
	// Neither was linked: counts and lists are as before.
	EXPECT_EQ(root->DisplayedKidsCount(), 4);
	EXPECT_EQ(root->FirstChild(), a);
	EXPECT_EQ(stranger->Parent(), nullptr);
	// It was refused and has no parent to free it; "linked" still belongs to holder.
	delete stranger;
}

TEST_F(SmallTree, RemoveChildDetachesAnIntactSubtree)
{
	// Selected beforehand so that the check below can tell that removal clears the selection.
	c->SetSelected(true);
	a->RemoveChild(c);
	// A removed node belongs to the caller. d stays linked below c and goes with it, so it needs
	// no owner of its own.
	std::unique_ptr<LumoTreeNode> removed(c);
	// The removed subtree holds two nodes, so a drops from 3 to 1 and root from 4 to 2.
	EXPECT_EQ(a->DisplayedKidsCount(), 1);
	EXPECT_EQ(root->DisplayedKidsCount(), 2);
	EXPECT_EQ(c->DisplayedKidsCount(), 1);
	EXPECT_EQ(c->FirstChild(), d);
	EXPECT_EQ(c->Parent(), nullptr);
	EXPECT_EQ(c->NextSibling(), nullptr);
	EXPECT_FALSE(c->IsSelected());
	EXPECT_EQ(b->NextSibling(), nullptr);
	// Paths start at the topmost ancestor, which is now c.
	EXPECT_EQ(PathOf(d), (std::vector<int32>{0}));

	// Not a child here: nothing changes.
	root->RemoveChild(b);
	root->RemoveChild(c);
	EXPECT_EQ(b->Parent(), a);
	EXPECT_EQ(root->DisplayedKidsCount(), 2);

	// The last child went: an append lands behind the new last one.
	a->AddChild(Node("new"));
	EXPECT_STREQ(TextOf(b->NextSibling()), "new");
	a->RemoveChild(b);
	delete b;
	a->AddChildBeside(Node("front"), NULL);
	a->AddChild(Node("end"));
	std::vector<std::string> order;
	for (LumoTreeNode* n = a->FirstChild(); n != NULL; n = n->NextSibling())
		order.push_back(TextOf(n));
	EXPECT_EQ(order, (std::vector<std::string>{"front", "new", "end"}));
	// a itself plus its three children.
	EXPECT_EQ(root->DisplayedKidsCount(), 4);
}

// #pragma mark - archives

TEST_F(SmallTree, DeepArchiveRoundTrips)
{
	b->CollCells()->AddInt32("n", 5);
	c->CollCells()->AddBool("flag", true);
	BMessage archive;
	// Archive replaces the whole message, so this field must be gone afterwards.
	archive.AddString("stale", "replaced");
	ASSERT_EQ(root->Archive(&archive, true), B_OK);
	EXPECT_EQ(archive.what, uint32('root'));
	EXPECT_FALSE(archive.HasString("stale"));
	EXPECT_STREQ(archive.GetString("t", ""), "root");
	// Nothing besides the cells and the children.
	EXPECT_FALSE(archive.HasString("class"));
	const char* name;
	type_code type;
	int32 count;
	// Looks only at fields that hold messages: index 0 has to be "entry" with a single item, for
	// a, and a failing index 1 proves there is no second such field.
	ASSERT_EQ(archive.GetInfo(B_MESSAGE_TYPE, 0, &name, &type, &count), B_OK);
	EXPECT_STREQ(name, "entry");
	EXPECT_EQ(count, 1);
	EXPECT_NE(archive.GetInfo(B_MESSAGE_TYPE, 1, &name, &type, &count), B_OK);
	BMessage entryA;
	ASSERT_EQ(archive.FindMessage("entry", &entryA), B_OK);
	BMessage entryC;
	// Children are stored in sibling order, so item 0 is b and item 1 is c.
	ASSERT_EQ(entryA.FindMessage("entry", 1, &entryC), B_OK);
	EXPECT_STREQ(entryC.GetString("t", ""), "c");
	EXPECT_TRUE(entryC.GetBool("flag"));
	BMessage entryD;
	ASSERT_EQ(entryC.FindMessage("entry", 0, &entryD), B_OK);
	EXPECT_FALSE(entryD.HasMessage("entry"));

	// Read back: the same tree, the same counts, the same bytes.
	BMessage rootCells(archive);
	// The root's own cells and its children are restored separately: the constructor takes the
	// cells, which must not contain messages, and SetChildrenRec then reads the children from the
	// untouched archive.
	LumoMessageTreeNode::stripMessageFields(&rootCells);
	LumoMessageTreeNode rebuilt(rootCells);
	rebuilt.SetChildrenRec(&archive);
	EXPECT_EQ(rebuilt.DisplayedKidsCount(), 4);
	EXPECT_EQ(rebuilt.FirstChild()->DisplayedKidsCount(), 3);
	BMessage again;
	ASSERT_EQ(rebuilt.Archive(&again, true), B_OK);
	EXPECT_EQ(FlatBytes(again), FlatBytes(archive));

	// Shallow: the cells alone.
	BMessage shallow;
	ASSERT_EQ(c->Archive(&shallow, false), B_OK);
	EXPECT_EQ(FlatBytes(shallow), FlatBytes(*c->CollCells()));
}

// The names of the message fields don't matter. Both "kids" items share one field although an
// int32 was added between them, so x1 and x2 come before y. Existing children stay in front, and
// the count is 5: the old child, x1, g, x2 and y.
TEST(LumoMessageTreeNodeTest, ChildrenComeFromEveryMessageFieldInOrder)
{
	BMessage grandchild;
	grandchild.AddString("t", "g");
	BMessage first;
	first.AddString("t", "x1");
	first.AddMessage("odd name", &grandchild);
	BMessage archive('arch');
	archive.AddString("t", "top");
	archive.AddMessage("kids", &first);
	archive.AddInt32("between", 3);
	BMessage second;
	second.AddString("t", "x2");
	archive.AddMessage("kids", &second);
	BMessage third;
	third.AddString("t", "y");
	archive.AddMessage("other", &third);

	LumoMessageTreeNode node(Cells("existing"));
	node.AddChild(Node("old child"));
	node.SetChildrenRec(&archive);
	std::vector<std::string> order;
	for (LumoTreeNode* n = node.FirstChild(); n != NULL; n = n->NextSibling())
		order.push_back(TextOf(n));
	EXPECT_EQ(order, (std::vector<std::string>{"old child", "x1", "x2", "y"}));
	EXPECT_EQ(node.DisplayedKidsCount(), 5);
	LumoTreeNode* x1 = node.FirstChild()->NextSibling();
	EXPECT_STREQ(TextOf(x1->FirstChild()), "g");
	// A child's cells keep every field but the message ones.
	const BMessage* cells = static_cast<LumoMessageTreeNode*>(x1)->CollCells();
	EXPECT_EQ(cells->CountNames(B_MESSAGE_TYPE), 0);
	// Just "t" is left; "odd name" became the child g.
	EXPECT_EQ(cells->CountNames(B_ANY_TYPE), 1);
}

TEST(LumoMessageTreeNodeTest, CellsCopyFieldsExactly)
{
	BMessage item('item');
	item.AddString("s", "one");
	item.AddString("s", "two");
	item.AddInt32("i", -7);
	// A variable-size field with a type code of its own, beside a repeated string and numbers, so
	// the copy has to keep more than the common types.
	item.AddData("raw", 'RAWT', "abc", 3, false);
	item.AddFloat("f", 1.5f);
	BMessage archive;
	archive.AddMessage("entry", &item);
	LumoMessageTreeNode node(BMessage(0));
	node.SetChildrenRec(&archive);
	const LumoMessageTreeNode* child = static_cast<const LumoMessageTreeNode*>(node.FirstChild());
	ASSERT_NE(child, nullptr);
	EXPECT_EQ(FlatBytes(*child->CollCells()), FlatBytes(item));
}

TEST(LumoMessageTreeNodeTest, SetAsReplacesCellsAndKeepsMessagesOut)
{
	LumoMessageTreeNode node(Cells("before", 'old '));
	BMessage cells('new ');
	cells.AddInt32("n", 1);
	// Replaces rather than merges: the what code changes and the old "t" is gone.
	node.SetAs(&cells);
	EXPECT_EQ(node.CollCells()->what, uint32('new '));
	EXPECT_FALSE(node.CollCells()->HasString("t"));
	EXPECT_EQ(node.CollCells()->FindInt32("n"), 1);

#ifndef NDEBUG
	DebuggerReports reports;
	BMessage nested;
	cells.AddMessage("m", &nested);
	// The assertion reports the message field once, yet the remaining fields are still taken over,
	// as "n" shows below.
	node.SetAs(&cells);
	ASSERT_EQ(reports.Reports().size(), 1u);
	EXPECT_NE(reports.Reports()[0].find("colCells.GetInfo(B_MESSAGE_TYPE, 0, &name, &type) < B_OK"),
	          std::string::npos);
	EXPECT_NE(reports.Reports()[0].find("lumotree/LumoTreeNode"), std::string::npos);
	// Even so, the cells never hold the message.
	EXPECT_FALSE(node.CollCells()->HasMessage("m"));
	EXPECT_EQ(node.CollCells()->FindInt32("n"), 1);
#endif
}

TEST_F(SmallTree, MakeEmptyClearsCellsAndChildren)
{
	// The what code goes back to 0 as well. The fixture's pointers a to d are not used after this
	// call.
	root->MakeEmpty();
	EXPECT_EQ(root->FirstChild(), nullptr);
	EXPECT_EQ(root->DisplayedKidsCount(), 0);
	EXPECT_TRUE(root->CollCells()->IsEmpty());
	EXPECT_EQ(root->CollCells()->what, 0u);
	root->AddChild(Node("fresh"));
	EXPECT_EQ(root->DisplayedKidsCount(), 1);
	EXPECT_STREQ(TextOf(root->FirstChild()), "fresh");
}

// #pragma mark - huge and deep trees

TEST(LumoTreeNodeSizeTest, AMillionSiblings)
{
	auto root = std::make_unique<LumoMessageTreeNode>(BMessage('root'));
	const int32 count = 1000000;
	for (int32 i = 0; i < count; i++)
		root->AddChild(new LumoMessageTreeNode(BMessage(i)));
	EXPECT_EQ(root->DisplayedKidsCount(), count);
	LumoTreeNode* last = root->FirstChild();
	// Starts at 1 because the first child is already in hand before the loop steps on.
	int32 walked = 1;
	int32 delta = 0;
	for (LumoTreeNode* n = last->DfsNextNode(&delta); n != NULL; n = n->DfsNextNode(&delta)) {
		EXPECT_EQ(delta, 0);
		last = n;
		walked++;
	}
	EXPECT_EQ(walked, count);
	// From depth 1 to -1, one below the root's depth of 0.
	EXPECT_EQ(delta, -2);
	EXPECT_EQ(PathOf(last), (std::vector<int32>{count - 1}));
	EXPECT_EQ(static_cast<LumoMessageTreeNode*>(last)->CollCells()->what, uint32(count - 1));
	EXPECT_EQ(last->DfsPrevNode()->NextSibling(), last);
	root.reset();
}

// Archived, flattened, read back and rebuilt: 100,000 top-level nodes.
TEST(LumoTreeNodeSizeTest, ManySiblingsRoundTrip)
{
	LumoMessageTreeNode root(BMessage('root'));
	const int32 count = 100000;
	for (int32 i = 0; i < count; i++)
		root.AddChild(new LumoMessageTreeNode(BMessage(i)));
	BMessage archive;
	ASSERT_EQ(root.Archive(&archive, true), B_OK);
	std::string bytes = FlatBytes(archive);
	BMessage read;
	ASSERT_EQ(read.Unflatten(bytes.data(), bytes.size()), B_OK);
	LumoMessageTreeNode rebuilt(BMessage('root'));
	rebuilt.SetChildrenRec(&read);
	EXPECT_EQ(rebuilt.DisplayedKidsCount(), count);
	BMessage again;
	ASSERT_EQ(rebuilt.Archive(&again, true), B_OK);
	// Compared with == inside EXPECT_TRUE, so a failure does not print both huge strings.
	EXPECT_TRUE(FlatBytes(again) == bytes);
}

TEST(LumoTreeNodeSizeTest, AChainAHundredThousandDeep)
{
	const int32 depth = 100000;
	// Built from the bottom up: linking under a detached node touches no
	// further ancestors.
	LumoTreeNode* deepest = new LumoMessageTreeNode(BMessage(depth - 1));
	LumoTreeNode* top = deepest;
	// Runs from 99,998 down to 0, so each node's what code is its index from the top and "top"
	// ends as the node with code 0.
	for (int32 i = depth - 2; i >= 0; i--) {
		LumoTreeNode* parent = new LumoMessageTreeNode(BMessage(i));
		parent->AddChild(top);
		top = parent;
	}
	auto root = std::make_unique<LumoMessageTreeNode>(BMessage('root'));
	root->AddChild(top);
	EXPECT_EQ(root->DisplayedKidsCount(), depth);
	EXPECT_EQ(root->FirstChild()->DisplayedKidsCount(), depth - 1);

	int32 delta = 0;
	int32 running = 0;
	LumoTreeNode* n = root.get();
	// The last call returns null but sets delta, while n stays on the deepest node. There running
	// is 100,000, and the final delta of -100,001 brings it to -1.
	while (LumoTreeNode* next = n->DfsNextNode(&delta)) {
		running += delta;
		n = next;
	}
	EXPECT_EQ(n, deepest);
	EXPECT_EQ(running, depth);
	EXPECT_EQ(delta, -(depth + 1));
	EXPECT_EQ(PathOf(deepest), std::vector<int32>(depth, 0));
	EXPECT_EQ(deepest->DfsPrevNode(), deepest->Parent());

	// Deeper than messages nest: an error, not a truncated archive.
	BMessage archive;
	// The failed call still leaves the root's what code in the archive, but no partial "entry".
	EXPECT_NE(root->Archive(&archive, true), B_OK);
	EXPECT_FALSE(archive.HasMessage("entry"));
	EXPECT_EQ(archive.what, uint32('root'));
	// Frees the chain; a destructor that called itself once per level would need 100,000 stack
	// frames here.
	root.reset();
}

// As deep as messages nest, the archive comes back whole.
TEST(LumoTreeNodeSizeTest, AChainAsDeepAsMessagesNest)
{
	LumoMessageTreeNode root(BMessage('root'));
	LumoTreeNode* deepest = &root;
	int32 depth = 0;
	BMessage archive;
	// Grows the chain by one node and archives it all again until that fails. The node that was
	// too much is taken out, so the tree ends at the greatest depth that can be archived.
	while (true) {
		LumoTreeNode* child = new LumoMessageTreeNode(Cells("x"));
		deepest->AddChild(child);
		if (root.Archive(&archive, true) != B_OK) {
			// Unlinked before the delete, so the parent keeps no pointer to freed memory and its
			// counts are right again.
			deepest->RemoveChild(child);
			delete child;
			break;
		}
		deepest = child;
		depth++;
		// Keeps the loop from running on should archiving never fail.
		ASSERT_LT(depth, 1000);
	}
	EXPECT_GE(depth, 32);
	// The last call in the loop failed, so the archive has to be filled anew.
	ASSERT_EQ(root.Archive(&archive, true), B_OK);
	LumoMessageTreeNode rebuilt(BMessage('root'));
	rebuilt.SetChildrenRec(&archive);
	EXPECT_EQ(rebuilt.DisplayedKidsCount(), depth);
	BMessage again;
	ASSERT_EQ(rebuilt.Archive(&again, true), B_OK);
	EXPECT_EQ(FlatBytes(again), FlatBytes(archive));
}

// #pragma mark - drawing

// Draws each node into its own row, as the inner tree view does, and, in a
// second band, the texts the rows should show, drawn plainly.
class RowsView : public BView
{
public:
	// The column list and the nodes in the rows are borrowed and must live until the window is
	// closed.
	RowsView(BRect frame, const BList* columns)
	    : BView(frame, "rows", B_FOLLOW_NONE, B_WILL_DRAW), fColumns(columns)
	{
	}

	struct Row
	{
		const LumoTreeNode* node;
		BRect frame;
	};
	struct Text
	{
		std::string text;
		BPoint where;
	};
	std::vector<Row> rows;
	std::vector<Text> texts;

	void Draw(BRect) override
	{
		for (const Row& row : rows)
			row.node->DrawInto(this, row.frame, fColumns);
		// Set here so that the plain texts don't depend on colours left over from the rows.
		SetHighColor(0, 0, 0, 0);
		SetLowColor(255, 255, 255, 0);
		for (const Text& text : texts)
			DrawString(text.text.c_str(), text.where);
	}

private:
	const BList* fColumns;
};

class LumoMessageTreeNodeDrawing : public WindowTestFixture
{
protected:
	void TearDown() override
	{
		// A BList does not own its items. By now Show() has closed the window, so no view draws
		// with these columns.
		for (int32 i = 0; i < fColumns.CountItems(); i++)
			delete static_cast<LumoColumn*>(fColumns.ItemAt(i));
		WindowTestFixture::TearDown();
	}

	// The view goes to the window and must not be used after this returns. The picture is taken
	// before closing, and the window's 400 by 200 pixels match the views the tests pass in.
	Image Show(RowsView* view)
	{
		BWindow* window = new BWindow(BRect(40, 40, 439, 239), "rows", B_TITLED_WINDOW, 0);
		window->AddChild(view);
		window->Show();
		Image image = Capture(window);
		CloseWindow(window);
		return image;
	}

	void AddColumn(const char* field, float width, uint32 type)
	{
		fColumns.AddItem(new LumoColumn(field, width, type, field));
	}

	// The pixels of `area` in `image`, and of the same area moved down by
	// `dy`, are the same.
	static ::testing::AssertionResult SameBand(const Image& image, BRect area, int32 dy)
	{
		// Both edges are included, and the moved area must lie within the image too. Alpha is left
		// out of the comparison, and the first difference ends it.
		for (int32 y = (int32)area.top; y <= (int32)area.bottom; y++) {
			for (int32 x = (int32)area.left; x <= (int32)area.right; x++) {
				rgb_color p = image.Pixel(x, y);
				rgb_color q = image.Pixel(x, y + dy);
				if (p.red != q.red || p.green != q.green || p.blue != q.blue) {
					return ::testing::AssertionFailure() << "differs at " << x << "," << y << ": "
					                                     << int(p.red) << " vs " << int(q.red);
				}
			}
		}
		return ::testing::AssertionSuccess();
	}

	BList fColumns;
};

const rgb_color kWhite = {255, 255, 255, 255};
// Rows fill their background with a transparent white.
const rgb_color kRowWhite = {255, 255, 255, 0};

// Ignores alpha, in which the row's white and a captured pixel may differ.
bool Same(rgb_color a, rgb_color b)
{
	return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Each cell type draws the text its table gives; texts in the second band
// are drawn where the cells start, 3 pixels above the row's bottom.
TEST_F(LumoMessageTreeNodeDrawing, CellsShowTheirValues)
{
	const float indent = 20;
	AddColumn("name", 90, B_STRING_TYPE);
	AddColumn("done", 30, B_BOOL_TYPE);
	AddColumn("count", 60, B_INT32_TYPE);
	AddColumn("ratio", 190, B_FLOAT_TYPE);

	BMessage full;
	full.AddString("name", "Tree");
	full.AddBool("done", true);
	full.AddInt32("count", -42);
	full.AddFloat("ratio", 0.5f);
	BMessage other;
	other.AddBool("done", false);
	other.AddInt32("count", 2147483647);
	BMessage empty;
	// Of the wrong types: drawn as missing.
	BMessage mistyped;
	mistyped.AddInt32("name", 1);
	mistyped.AddString("done", "yes");
	mistyped.AddString("count", "12");
	LumoMessageTreeNode nodes[] = {LumoMessageTreeNode(full), LumoMessageTreeNode(other),
	                               LumoMessageTreeNode(empty), LumoMessageTreeNode(mistyped)};
	// A missing or mistyped string draws nothing, a missing bool or int32 a dash, and false a dot.
	// The float column shows the same notice in all rows, even where the field is present.
	const char* expected[][4] = {
	    {"Tree", "\xE2\x88\x9A", "-42", "##unsupported datatype##"},
	    {"", ".", "2147483647", "##unsupported datatype##"},
	    {"", "-", "-", "##unsupported datatype##"},
	    {"", "-", "-", "##unsupported datatype##"},
	};

	RowsView* view = new RowsView(BRect(0, 0, 399, 199), &fColumns);
	// The rows cover y 2 to 57 and the plain texts the same area 100 lower, so the bands neither
	// overlap nor leave the 200 pixel high view.
	const int32 band = 100;
	for (int32 i = 0; i < 4; i++) {
		BRect frame(indent, 2 + i * 14, 380, 2 + i * 14 + 13);
		view->rows.push_back({&nodes[i], frame});
		float x = 0;
		for (int32 c = 0; c < 4; c++) {
			// The indent shifts just the first cell's text. The columns still start at 0, 90, 120
			// and 180, as x grows by the full widths.
			float left = c == 0 ? indent : 0;
			// For row 0 the bottom is 15, so the text's baseline is at 12 and its copy's at 112.
			view->texts.push_back({expected[i][c], BPoint(x + left, frame.bottom - 3 + band)});
			x += static_cast<LumoColumn*>(fColumns.ItemAt(c))->Width();
		}
	}
	Image image = Show(view);
	for (int32 i = 0; i < 4; i++) {
		BRect area(0, 2 + i * 14, 399, 2 + i * 14 + 13);
		EXPECT_TRUE(SameBand(image, area, band)) << "row " << i;
		// Two blank bands would also be equal, so each row must contain something other than its
		// background.
		EXPECT_TRUE(image.Extent(kRowWhite, BRect(indent, area.top, 380, area.bottom)).IsValid())
		    << "row " << i << " shows something";
	}
	// The check mark is not a dot.
	EXPECT_FALSE(SameBand(image, BRect(90, 2, 119, 15), 14));
}

TEST_F(LumoMessageTreeNodeDrawing, StringsAreCutToTheirColumn)
{
	const float indent = 30;
	AddColumn("t", 120, B_STRING_TYPE);
	AddColumn("t", 80, B_STRING_TYPE);
	const char* text = "A string much longer than either of its columns";
	LumoMessageTreeNode node(Cells(text));
	RowsView* view = new RowsView(BRect(0, 0, 399, 199), &fColumns);
	view->rows.push_back({&node, BRect(indent, 10, 390, 23)});
	Image image = Show(view);

	struct Cell
	{
		float start, room, end;
	};
	// The indent takes room from the first column only: 120 - 30 - 3 = 87 pixels from x 30, so its
	// text ends by 117. The second has 80 - 3 = 77 from x 120 and ends by 197.
	const Cell cells[] = {{indent, 120 - indent - 3, 119}, {120, 80 - 3, 199}};
	for (const Cell& cell : cells) {
		// Starts 2 pixels early so that ink left of the cell's start is found as well.
		BRect ink = image.Extent(kRowWhite, BRect(cell.start - 2, 10, cell.end, 23));
		ASSERT_TRUE(ink.IsValid());
		EXPECT_NEAR(ink.left, cell.start, 2);
		EXPECT_LE(ink.right, cell.start + cell.room);
		// Cut at its end, with most of the room used.
		EXPECT_GT(ink.right, cell.start + cell.room - 30);
	}
	// Nothing past the second column.
	EXPECT_FALSE(image.Extent(kRowWhite, BRect(200, 10, 390, 23)).IsValid());
	// What fits is left whole.
	BString whole("short");
	BString cut(whole);
	// 77 is the room in the second column, so the short text must come back unchanged.
	be_plain_font->TruncateString(&cut, B_TRUNCATE_END, 77);
	EXPECT_EQ(cut, whole);
}

TEST_F(LumoMessageTreeNodeDrawing, ColourSwatchAndSelectedBackground)
{
	const float indent = 16;
	AddColumn("c", 60, B_RGB_COLOR_TYPE);
	AddColumn("c", 40, B_RGB_COLOR_TYPE);
	const rgb_color colour = {200, 40, 90, 255};
	int32 packed;
	// A colour cell is an int32 field holding the four bytes of an rgb_color, so they are copied
	// as they are, whatever the byte order.
	memcpy(&packed, &colour, sizeof(packed));
	BMessage cells;
	cells.AddInt32("c", packed);
	LumoMessageTreeNode selected(cells);
	selected.SetSelected(true);
	// The extra parentheses keep this from being parsed as a function declaration.
	LumoMessageTreeNode missing((BMessage()));
	RowsView* view = new RowsView(BRect(0, 0, 399, 199), &fColumns);
	// Blue differs from the row's white and the black frame, so the probes can tell where a row's
	// background stops.
	view->SetViewColor(0, 0, 255);
	const BRect row(indent, 20, 200, 33);
	view->rows.push_back({&selected, row});
	view->rows.push_back({&missing, BRect(indent, 40, 200, 53)});
	Image image = Show(view);

	const rgb_color black = {0, 0, 0, 255};
	const rgb_color blue = {0, 0, 255, 255};
	const rgb_color highlight = tint_color(ui_color(B_MENU_BACKGROUND_COLOR), B_DARKEN_2_TINT);
	// First swatch: (indent, top, 59, bottom) inset by 5 and 3.
	struct Probe
	{
		const char* where;
		int32 x, y;
		rgb_color expected;
	};
	// The row spans x 16 to 200, so its background runs from 14 to 202. The first swatch lies at x
	// 16 + 5 = 21 to 59 - 5 = 54 and y 20 + 3 = 23 to 33 - 3 = 30; the second at x 65 to 94. The
	// probes sit on these edges and one pixel beside them.
	const Probe probes[] = {
	    {"background from 2 left of the indent", 14, 25, highlight},
	    {"not further left", 13, 25, blue},
	    {"background to 2 right of the row", 202, 25, highlight},
	    {"not further right", 203, 25, blue},
	    {"swatch frame left", 21, 27, black},
	    {"swatch frame top", 40, 23, black},
	    {"swatch frame right", 54, 27, black},
	    {"swatch frame bottom", 40, 30, black},
	    {"swatch inside", 38, 27, colour},
	    {"swatch inside corner", 22, 24, colour},
	    {"outside the swatch", 20, 27, highlight},
	    {"above the swatch", 40, 22, highlight},
	    // Second column: (60, top, 99, bottom) inset by 5 and 3.
	    {"second swatch frame", 65, 27, black},
	    {"second swatch inside", 80, 27, colour},
	    {"second swatch right", 94, 27, black},
	    {"between the swatches", 58, 27, highlight},
	};
	for (const Probe& probe : probes) {
		rgb_color got = image.Pixel(probe.x, probe.y);
		EXPECT_TRUE(Same(got, probe.expected))
		    << probe.where << ": " << int(got.red) << "," << int(got.green) << "," << int(got.blue);
	}
	// Without the field: a white row and nothing in it.
	EXPECT_FALSE(image.Extent(kRowWhite, BRect(14, 40, 202, 53)).IsValid());
	// An unpainted row would show the view's blue here.
	EXPECT_TRUE(Same(image.Pixel(14, 45), kRowWhite));
}

} // namespace
