// The tree model and its edit scripts, the server's notices and its file,
// and replicas that stay equal to a server through its notices alone.

#include <gtest/gtest.h>

#include <Alert.h>
#include <AppDefs.h>
#include <Debug.h>
#include <Errors.h>
#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#include "AlertTesting.h"
#include "DisplayTesting.h"
#include "LumoTreeModel.h"
#include "LumoTreeNode.h"
#include "MessageInbox.h"
#include "WindowTestFixture.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>
#include <vector>

namespace {

using namespace platform::testing;

// A notice's own `what` is B_OBSERVER_NOTICE_CHANGE, so the edit code ('ckT1' to 'ckT6') travels
// in this field instead. CodeOf and Replica read it from here.
const char* const kWhatChange = "be:observe_change_what";

// The "t" field is the label that Dump prints, so trees in these tests can be compared as short
// strings.
BMessage Cells(const char* text)
{
	BMessage cells;
	cells.AddString("t", text);
	return cells;
}

// "A(A0,A1),B": each node's "t" cell, children in brackets.
std::string Dump(const LumoTreeNode* node)
{
	// The node passed in is not printed itself, so a root without children gives "". A node whose
	// cells lack "t" shows as "?", which the cases that replace cells rely on.
	std::string text;
	for (const LumoTreeNode* n = node->FirstChild(); n != NULL; n = n->NextSibling()) {
		if (!text.empty())
			text += ",";
		text += static_cast<const LumoMessageTreeNode*>(n)->CollCells()->GetString("t", "?");
		if (n->FirstChild() != NULL)
			text += "(" + Dump(n) + ")";
	}
	return text;
}

// Comparing flattened bytes also catches a changed `what`, field type or field order, which a
// comparison of single values would miss.
std::string FlatBytes(const BMessage& message)
{
	std::string bytes(message.FlattenedSize(), '\0');
	EXPECT_EQ(message.Flatten(bytes.data(), bytes.size()), B_OK);
	return bytes;
}

// The deep archive nests one message per tree level, so it fails for a tree deeper than messages
// may nest. Use WalkBytes for such trees.
std::string ArchiveBytes(const LumoTreeModel& model)
{
	BMessage archive;
	EXPECT_EQ(model.GetRoot()->Archive(&archive, true), B_OK);
	return FlatBytes(archive);
}

// Every node's depth change and cells in depth-first order: the tree's
// shape and data, also for trees too deep to archive.
std::string WalkBytes(const LumoTreeModel& model)
{
	// The depth change in front of the cells is what records the shape: without it "A(B)" and
	// "A,B" would give the same bytes, since both visit A and then B.
	std::string bytes = FlatBytes(*model.GetRoot()->CollCells());
	int32 delta = 0;
	for (const LumoTreeNode* n = model.GetRoot()->DfsNextNode(&delta); n != NULL;
	     n = n->DfsNextNode(&delta)) {
		bytes += std::to_string(delta) + ":";
		bytes += FlatBytes(*static_cast<const LumoMessageTreeNode*>(n)->CollCells());
	}
	return bytes;
}

// An empty list adds no field at all, and a message without the path field stands for the root.
// Path({}) is therefore the root's path, not a broken one.
BMessage Path(std::initializer_list<int32> indices, const char* name = "indices_array")
{
	BMessage path;
	for (int32 index : indices)
		path.AddInt32(name, index);
	return path;
}

// Reading stops at the first index that can't be found, so an absent field and a field of another
// type both come back as an empty vector. Tests that must tell a missing path from a present one
// check HasInt32 as well.
std::vector<int32> PathIn(const BMessage& message, const char* name = "indices_array")
{
	std::vector<int32> indices;
	int32 index;
	for (int32 i = 0; message.FindInt32(name, i, &index) == B_OK; i++)
		indices.push_back(index);
	return indices;
}

// root -> A(A0, A1), B(B0), C
BMessage SampleArchive()
{
	// Children are stored as repeated "entry" messages, and their order in that field is the order
	// of the siblings. This matches the form Archive writes, so the sample can be compared with an
	// archived model byte for byte.
	auto node = [](const char* text, std::initializer_list<BMessage> kids) {
		BMessage archive = Cells(text);
		for (const BMessage& kid : kids)
			archive.AddMessage("entry", &kid);
		return archive;
	};
	BMessage root = node("root", {node("A", {node("A0", {}), node("A1", {})}),
	                              node("B", {node("B0", {})}), node("C", {})});
	root.what = 'tree';
	return root;
}

// Collects debugger reports instead of failing the test with them.
class DebuggerReports
{
public:
	// The hook is a plain function that gets the report and no object, so the reports are kept in
	// a static vector. Only one instance should be alive at a time: the destructor puts the
	// earlier hook back and clears the shared vector, so read the reports before it goes out of
	// scope.
	DebuggerReports() { fPrevious = BPrivate::SetDebuggerHook(&Record); }
	~DebuggerReports()
	{
		BPrivate::SetDebuggerHook(fPrevious);
		sReports.clear();
	}
	static std::vector<std::string> sReports;

private:
	static void Record(const char* report) { sReports.push_back(report); }
	BPrivate::DebuggerHook fPrevious;
};
std::vector<std::string> DebuggerReports::sReports;

TEST(LumoTreeModelTest, NewModelAndSetRootAs)
{
	LumoTreeModel model;
	// A fresh model's root has the `what` 0xBEEF, while a server that found no usable file has 0.
	// MissingFileAndNullPath tells the two states apart by this.
	EXPECT_EQ(model.GetRoot()->CollCells()->what, 0xBEEFu);
	EXPECT_TRUE(model.GetRoot()->CollCells()->IsEmpty());
	EXPECT_EQ(model.GetRoot()->FirstChild(), nullptr);

	BMessage archive = SampleArchive();
	model.SetRootAs(&archive);
	EXPECT_EQ(Dump(model.GetRoot()), "A(A0,A1),B(B0),C");
	// The count covers descendants at any depth but not the node itself: A, A0, A1, B, B0 and C
	// make 6.
	EXPECT_EQ(model.GetRoot()->DisplayedKidsCount(), 6);
	// The archive comes back byte for byte.
	EXPECT_EQ(ArchiveBytes(model), FlatBytes(archive));

	// The root's cells: every field but the message ones, and the `what`.
	archive.AddInt32("count", 3);
	model.SetRootAs(&archive);
	const BMessage* cells = model.GetRoot()->CollCells();
	EXPECT_EQ(cells->what, uint32('tree'));
	EXPECT_STREQ(cells->GetString("t", ""), "root");
	EXPECT_EQ(cells->FindInt32("count"), 3);
	EXPECT_FALSE(cells->HasMessage("entry"));
	EXPECT_EQ(Dump(model.GetRoot()), "A(A0,A1),B(B0),C");

	// Its own cells, or those of a node that goes with the old tree: an
	// empty tree with those cells.
	BMessage keep(*cells);
	// The argument lies inside the tree that is being replaced, so it has to be read before the
	// old nodes go. The expected value comes from the copy in `keep`, because `cells` points to
	// the old root's data and must not be used after this call. Cells hold no child messages,
	// hence the empty tree.
	model.SetRootAs(model.GetRoot()->CollCells());
	EXPECT_EQ(Dump(model.GetRoot()), "");
	EXPECT_EQ(FlatBytes(*model.GetRoot()->CollCells()), FlatBytes(keep));
	model.SetRootAs(&archive);
	// B has the child B0, but that child isn't part of B's cells. Making the cells the new root
	// therefore gives a root labelled "B" with nothing under it.
	LumoMessageTreeNode* b =
	    static_cast<LumoMessageTreeNode*>(model.GetRoot()->FirstChild()->NextSibling());
	model.SetRootAs(b->CollCells());
	EXPECT_EQ(Dump(model.GetRoot()), "");
	EXPECT_STREQ(model.GetRoot()->CollCells()->GetString("t", ""), "B");
}

TEST(LumoTreeModelTest, FindNodeWithPath)
{
	LumoTreeModel model;
	BMessage archive = SampleArchive();
	model.SetRootAs(&archive);
	struct Case
	{
		const char* name;
		BMessage path;
		const char* found;
	};
	// A path field of the wrong type must not be mistaken for an absent one. Absent means the
	// root, so treating this string as absent would aim an edit at the root instead of dropping
	// it.
	BMessage stringPath;
	stringPath.AddString("indices_array", "0");
	const Case cases[] = {
	    {"absent is the root", BMessage(), "root"}, {"top level", Path({1}), "B"},
	    {"second level", Path({0, 1}), "A1"},       {"past the last child", Path({3}), NULL},
	    {"into a leaf", Path({0, 0, 0}), NULL},     {"negative", Path({-1}), NULL},
	    {"huge", Path({2147483647}), NULL},         {"wrong type", stringPath, NULL},
	};
	for (const Case& c : cases) {
		LumoMessageTreeNode* node = model.FindNodeWithPath(&c.path, "indices_array");
		if (c.found == NULL)
			EXPECT_EQ(node, nullptr) << c.name;
		else if (node == NULL)
			ADD_FAILURE() << c.name << ": nothing found";
		else
			EXPECT_STREQ(node->CollCells()->GetString("t", ""), c.found) << c.name;
	}
	// Every node's own path leads back to it.
	for (LumoTreeNode* n = model.GetRoot()->DfsNextNode(); n != NULL; n = n->DfsNextNode()) {
		// The walk starts below the root, whose own path would be empty. The field name "p" shows
		// that both methods use the name they are given rather than a fixed one.
		BMessage path;
		n->StorePathInto(&path, "p");
		EXPECT_EQ(model.FindNodeWithPath(&path, "p"), n);
	}
}

// One script applied to a fresh SampleArchive tree. `tree` is the Dump expected afterwards; `out`
// is the label of the node expected back, or NULL when the call must give none.
struct ScriptCase
{
	const char* name;
	int32 code;
	BMessage script;
	const char* tree;
	const char* out;
};

// An empty path adds no index field, so the script addresses the root. Without `entry` the script
// carries no data, which suits the destroying codes.
BMessage Script(std::initializer_list<int32> path, const BMessage* entry = NULL)
{
	BMessage script = Path(path);
	if (entry != NULL)
		script.AddMessage("entry", entry);
	return script;
}

// The sibling is named by its full path from the root, not by its position under the parent:
// parent {1} with sibling {1, 0} means "after B0, under B". The script is taken by value, so the
// caller's message stays as it was.
BMessage WithSibling(BMessage script, std::initializer_list<int32> sibling)
{
	for (int32 index : sibling)
		script.AddInt32("indices_of_sibling", index);
	return script;
}

std::vector<ScriptCase> ScriptCases()
{
	const BMessage n = Cells("N");
	// The nested message sits under "inner", and `rebuilt` below uses "kids". Both become child
	// nodes, because an incoming entry's message fields are taken as children whatever their name.
	// When cells are merely set, the same fields are dropped instead.
	BMessage withMessages = Cells("N");
	BMessage nested = Cells("nested");
	withMessages.AddMessage("inner", &nested);
	BMessage replacement;
	// There is no "t" here, so a node given these cells prints as "?". That shows the old label is
	// gone and not merged with the new fields.
	replacement.AddString("u", "new");
	BMessage rebuilt = Cells("other root");
	BMessage kid = Cells("K");
	rebuilt.AddMessage("kids", &kid);
	// The path is absent and thus resolves to the root, so the wrong type of "entry" is the one
	// thing that can stop this script.
	BMessage badEntry = Path({});
	badEntry.AddString("entry", "not a message");
	// Path and entry are both valid here. If the mistyped sibling were treated as absent, N would
	// land at the front of B's children; the case expects the script to be dropped.
	BMessage stringSibling = Path({1}, "indices_array");
	stringSibling.AddString("indices_of_sibling", "0");
	stringSibling.AddMessage("entry", &n);
	BMessage noPath;
	noPath.AddMessage("entry", &n);

	// Expected result of a script that must be dropped. ApplyIncomingScript also compares archives
	// for these cases, since Dump shows nothing but labels.
	const char* same = "A(A0,A1),B(B0),C";
	// The codes 'ckT2' to 'ckT6' append, insert, set cells, destroy a leaf and destroy a subtree.
	// 'ckT1', 0 and the unknown 'ckT9' all rebuild the tree, and a rebuild gives no node back even
	// when it succeeds. With parent {0} and sibling {0, 0}, an insertion goes after A0 and gives
	// A(A0,N,A1); without a sibling it goes to the front.
	return {
	    {"append at the top level", 'ckT2', noPath, "A(A0,A1),B(B0),C,N", "N"},
	    {"append under a node", 'ckT2', Script({0}, &n), "A(A0,A1,N),B(B0),C", "N"},
	    {"append under a leaf", 'ckT2', Script({2}, &n), "A(A0,A1),B(B0),C(N)", "N"},
	    {"append with children in the entry", 'ckT2', Script({2}, &withMessages),
	     "A(A0,A1),B(B0),C(N(nested))", "N"},
	    {"insert with children in the entry", 'ckT3', Script({}, &withMessages),
	     "N(nested),A(A0,A1),B(B0),C", "N"},
	    {"append under nothing", 'ckT2', Script({5}, &n), same, NULL},
	    {"insert after a sibling", 'ckT3', WithSibling(Script({1}, &n), {1, 0}),
	     "A(A0,A1),B(B0,N),C", "N"},
	    {"insert between siblings", 'ckT3', WithSibling(Script({0}, &n), {0, 0}),
	     "A(A0,N,A1),B(B0),C", "N"},
	    {"insert at the front", 'ckT3', Script({0}, &n), "A(N,A0,A1),B(B0),C", "N"},
	    {"insert at the top level front", 'ckT3', noPath, "N,A(A0,A1),B(B0),C", "N"},
	    {"insert after a missing sibling", 'ckT3', WithSibling(Script({0}, &n), {0, 5}), same,
	     NULL},
	    {"insert after another parent's child", 'ckT3', WithSibling(Script({1}, &n), {0, 0}), same,
	     NULL},
	    {"insert after the parent itself", 'ckT3', WithSibling(Script({1}, &n), {1}), same, NULL},
	    {"insert after a sibling of the wrong type", 'ckT3', stringSibling, same, NULL},
	    {"insert under nothing", 'ckT3', WithSibling(Script({0, 0, 0}, &n), {0, 0, 0, 0}), same,
	     NULL},
	    {"set a node's cells", 'ckT4', Script({0}, &replacement), "?(A0,A1),B(B0),C", "?"},
	    {"set with message fields", 'ckT4', Script({2}, &withMessages), "A(A0,A1),B(B0),N", "N"},
	    {"set nothing", 'ckT4', Script({0, 2}, &replacement), same, NULL},
	    {"destroy a leaf", 'ckT5', Script({0, 0}), "A(A1),B(B0),C", NULL},
	    {"destroy a leaf that has children", 'ckT5', Script({0}), same, NULL},
	    {"destroy the root as a leaf", 'ckT5', BMessage(), same, NULL},
	    {"destroy a missing leaf", 'ckT5', Script({-1}), same, NULL},
	    {"destroy a subtree", 'ckT6', Script({0}), "B(B0),C", NULL},
	    {"destroy the root's subtree", 'ckT6', BMessage(), same, NULL},
	    {"destroy a missing subtree", 'ckT6', Script({1, 1}), same, NULL},
	    {"rebuild", 'ckT1', Script({}, &rebuilt), "K", NULL},
	    {"rebuild with code 0", 0, Script({}, &rebuilt), "K", NULL},
	    {"rebuild with an unknown code", 'ckT9', Script({}, &rebuilt), "K", NULL},
	    {"rebuild without an entry", 'ckT9', BMessage(), "", NULL},
	    {"rebuild with an unresolved path", 'ckT1', Script({7}, &rebuilt), same, NULL},
	    {"an entry that is not a message", 'ckT1', badEntry, same, NULL},
	    {"append with an entry that is not a message", 'ckT2', badEntry, same, NULL},
	};
}

TEST(LumoTreeModelTest, ApplyIncomingScript)
{
	for (const ScriptCase& c : ScriptCases()) {
		// A new model per case keeps the cases independent, so they can be added, removed or
		// reordered freely.
		LumoTreeModel model;
		BMessage archive = SampleArchive();
		model.SetRootAs(&archive);
		const std::string before = ArchiveBytes(model);
		// The pointer starts as a value that is no node. A script that is dropped must overwrite
		// it with NULL; leaving it untouched fails the check below.
		LumoMessageTreeNode* out = reinterpret_cast<LumoMessageTreeNode*>(1);
		model.ApplyIncomingScript(c.code, &c.script, &out);
		EXPECT_EQ(Dump(model.GetRoot()), c.tree) << c.name;
		if (c.out == NULL)
			EXPECT_EQ(out, nullptr) << c.name;
		else if (out == NULL)
			ADD_FAILURE() << c.name << ": no node given back";
		else
			EXPECT_STREQ(out->CollCells()->GetString("t", "?"), c.out) << c.name;
		if (strcmp(c.tree, "A(A0,A1),B(B0),C") == 0) {
			EXPECT_TRUE(ArchiveBytes(model) == before) << c.name << " changed nothing";
		}

		// Descendant counts agree with the tree, and no node holds a message.
		int32 nodes = 0;
		for (LumoTreeNode* n = model.GetRoot()->DfsNextNode(); n != NULL; n = n->DfsNextNode()) {
			nodes++;
			// The count is worked out from the direct children, each adding its own descendants
			// plus itself. For the sample root that is A 2+1, B 1+1 and C 0+1, which makes 6.
			int32 kids = 0;
			for (LumoTreeNode* k = n->FirstChild(); k != NULL; k = k->NextSibling())
				kids += k->DisplayedKidsCount() + 1;
			EXPECT_EQ(n->DisplayedKidsCount(), kids) << c.name;
			// Children are archived as message fields, so a message left in a node's cells would
			// turn into an extra child once the archive is read back.
			EXPECT_EQ(static_cast<LumoMessageTreeNode*>(n)->CollCells()->CountNames(B_MESSAGE_TYPE),
			          0)
			    << c.name;
		}
		EXPECT_EQ(model.GetRoot()->DisplayedKidsCount(), nodes) << c.name;
	}
}

TEST(LumoTreeModelTest, SetValueReplacesCellsWholesaleAndKeepsChildren)
{
	LumoTreeModel model;
	BMessage archive = SampleArchive();
	model.SetRootAs(&archive);
	// These cells have their own `what` and no "t", so the byte comparison below fails if the old
	// label survives or the `what` isn't taken over.
	BMessage cells('cell');
	cells.AddInt32("n", 4);
	BMessage script = Script({0}, &cells);
	model.ApplyIncomingScript('ckT4', &script, NULL);
	LumoMessageTreeNode* a = static_cast<LumoMessageTreeNode*>(model.GetRoot()->FirstChild());
	EXPECT_EQ(FlatBytes(*a->CollCells()), FlatBytes(cells));
	EXPECT_EQ(a->DisplayedKidsCount(), 2);

	// Removing a subtree takes its count off the root.
	BMessage destroy = Script({0});
	model.ApplyIncomingScript('ckT6', &destroy, NULL);
	// A goes together with A0 and A1, which takes 3 from the root's 6.
	EXPECT_EQ(model.GetRoot()->DisplayedKidsCount(), 6 - 3);
}

TEST(LumoTreeModelTest, RefusedDestructionsReportUnderTheDebugFlag)
{
	LumoTreeModel model;
	BMessage archive = SampleArchive();
	model.SetRootAs(&archive);
	DebuggerReports reports;
	// With the flag still off, both requests are refused without a report. The same two kinds of
	// refusal are repeated below with the flag on.
	model.DestroyLeafAt(model.GetRoot());
	model.DestroySubTreeAt(NULL);
	EXPECT_TRUE(DebuggerReports::sReports.empty());
	SET_DEBUG_ENABLED(true);
	model.DestroyLeafAt(NULL);
	model.DestroySubTreeAt(model.GetRoot());
	// A leaf request for a node with children is refused silently.
	model.DestroyLeafAt(model.GetRoot()->FirstChild());
	// The flag is switched off before the ASSERT, which would otherwise leave the function on
	// failure with debugging still enabled for the tests that follow.
	SET_DEBUG_ENABLED(false);
	ASSERT_EQ(DebuggerReports::sReports.size(), 2u);
	for (const std::string& report : DebuggerReports::sReports)
		EXPECT_NE(report.find("Should not be here"), std::string::npos);
	EXPECT_EQ(Dump(model.GetRoot()), "A(A0,A1),B(B0),C");
}

// Scripts built from random bytes, fields and paths never crash a model;
// those that resolve nothing change nothing.
TEST(LumoTreeModelTest, HostileScriptsChangeNothing)
{
	std::vector<BMessage> scripts;
	BMessage huge;
	// Each index 0 goes down to a first child. In the sample the first two reach A and A0, and the
	// third already finds nothing, so the lookup must end there whatever the length of the path.
	for (int32 i = 0; i < 100000; i++)
		huge.AddInt32("indices_array", 0);
	scripts.push_back(huge);
	BMessage floats;
	floats.AddFloat("indices_array", 0);
	scripts.push_back(floats);
	BMessage manyNegative;
	// The first index is valid, so the lookup gets as far as A before it meets the smallest int32.
	// That value is written as a subtraction because 2147483648 doesn't fit an int as a literal.
	manyNegative.AddInt32("indices_array", 0);
	manyNegative.AddInt32("indices_array", -2147483647 - 1);
	scripts.push_back(manyNegative);
	// The path finds A. Under 'ckT6' that alone would be enough to remove A, so the mistyped entry
	// has to stop the script whatever its code is.
	BMessage entryString = Script({0});
	entryString.AddString("entry", "x");
	scripts.push_back(entryString);
	BMessage siblingFloat = Script({0});
	siblingFloat.AddFloat("indices_of_sibling", 0);
	scripts.push_back(siblingFloat);
	// The sibling path {0, 0, 0} asks for a child of the leaf A0, while the parent path {0} is
	// good. The insertion must be dropped, not moved to the front of A.
	BMessage siblingIntoLeaf = Script({0});
	for (int32 index : {0, 0, 0})
		siblingIntoLeaf.AddInt32("indices_of_sibling", index);
	scripts.push_back(siblingIntoLeaf);

	// The last two point at a node that exists: only as insertions after a
	// sibling are they hostile.
	const size_t siblingScripts = 2;
	for (int32 code : {'ckT1', 'ckT2', 'ckT3', 'ckT4', 'ckT5', 'ckT6'}) {
		for (size_t i = 0; i < scripts.size(); i++) {
			// Under another code their path {0} is an ordinary request: 'ckT6', for one, would
			// rightly remove A and fail the comparison.
			if (code != 'ckT3' && i >= scripts.size() - siblingScripts)
				continue;
			LumoTreeModel model;
			BMessage archive = SampleArchive();
			model.SetRootAs(&archive);
			const std::string before = ArchiveBytes(model);
			LumoMessageTreeNode* out = NULL;
			model.ApplyIncomingScript(code, &scripts[i], &out);
			EXPECT_TRUE(ArchiveBytes(model) == before) << "script " << i << " code " << code;
			EXPECT_EQ(out, nullptr);
		}
	}
}

// #pragma mark - server

// A handler that files every notice it gets, in order.
class Watcher : public BLooper
{
public:
	// The watcher runs in a thread of its own, so call WaitForIdle before reading its notices;
	// otherwise some may still be under way.
	Watcher() : BLooper("watcher") {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == B_OBSERVER_NOTICE_CHANGE)
			fInbox.Add(*message);
		else
			BLooper::MessageReceived(message);
	}
	// Taking the notices also removes them from the inbox. Tests call this once and ignore the
	// result to drop the whole-tree notice a new watcher gets, then count just what their own
	// steps cause.
	std::vector<BMessage> Notices() { return fInbox.Take(B_OBSERVER_NOTICE_CHANGE); }

private:
	MessageInbox fInbox;
};

// Gives each test a temporary folder and at most one server at a time, running in its own looper.
// Loopers are recorded in fLoopers and quit in TearDown, while the server is deleted by the
// fixture itself once its looper has gone. A test can use Direct for calls under the looper's lock
// or Post for script messages; both cause notices that arrive later, so WaitForIdle has to come
// before any check of what watchers received.
class ServerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		const char* temp = getenv("TMPDIR");
		// mkdtemp writes the final name over the X's in place, so the pattern must be a modifiable
		// string and is valid as the folder's name only afterwards.
		std::string pattern = std::string(temp != NULL ? temp : "/tmp") + "/trees-XXXXXX";
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		fFolder = pattern;
		// Taken before the test starts a looper, so that TearDown can tell whether one was left
		// running.
		fLoopersAtStart = CountLoopers();
	}

	void TearDown() override
	{
		// Quit must be called with the looper locked, and it destroys the looper, so the pointers
		// are of no use afterwards. A failed Lock is skipped for the same reason.
		for (BLooper* looper : fLoopers) {
			if (looper->Lock())
				looper->Quit();
		}
		// The looper threads must have finished before the server is deleted, since one of them
		// may still be delivering a message to it. After StopServer the pointer is NULL and the
		// delete does nothing.
		ASSERT_TRUE(WaitForIdle());
		delete fServer;
		EXPECT_EQ(CountLoopers(), fLoopersAtStart);
		// Owner rights are added first so that a folder a test has locked down can still be
		// removed. Errors are ignored because cleaning up should not decide a test's result.
		std::error_code ignored;
		std::filesystem::permissions(fFolder, std::filesystem::perms::owner_all,
		                             std::filesystem::perm_options::add, ignored);
		std::filesystem::remove_all(fFolder, ignored);
	}

	std::string At(const char* name) const { return fFolder + "/" + name; }

	// The server in a looper of its own; destroyed after the looper.
	LumoTreeModelServer* Serve(const char* path)
	{
		// fServer and fServerLooper are overwritten here, so a test that wants a second server
		// must call StopServer first. The path is loaded in the constructor, before the looper
		// runs; NULL means a server without a file.
		fServer = new LumoTreeModelServer(path);
		BLooper* looper = new BLooper("server");
		looper->AddHandler(fServer);
		looper->Run();
		fLoopers.push_back(looper);
		fServerLooper = looper;
		return fServer;
	}

	// Quits the server's looper and destroys the server, which saves.
	void StopServer()
	{
		// The handler is taken out before Quit, so the server outlives its looper and can be
		// deleted here. The looper must also leave fLoopers, or TearDown would touch an object
		// that no longer exists. Setting fServer to NULL afterwards keeps TearDown from deleting
		// the server twice.
		if (fServerLooper->Lock()) {
			fServerLooper->RemoveHandler(fServer);
			fServerLooper->Quit();
		}
		fLoopers.erase(std::find(fLoopers.begin(), fLoopers.end(), fServerLooper));
		ASSERT_TRUE(WaitForIdle());
		delete fServer;
		fServer = NULL;
	}

	Watcher* Watch()
	{
		Watcher* watcher = new Watcher;
		watcher->Run();
		fLoopers.push_back(watcher);
		// A new watcher is sent the whole tree. Waiting here means that this first notice is
		// already in the inbox when Watch returns, so it can be dropped without a race.
		EXPECT_EQ(watcher->StartWatchingAll(BMessenger(fServer)), B_OK);
		EXPECT_TRUE(WaitForIdle());
		return watcher;
	}

	// Runs `call` in the server's thread's place, with its looper locked.
	template <typename Call> void Direct(Call call)
	{
		// The call runs in the test's own thread; the lock keeps the looper from handling a script
		// meanwhile. An ASSERT that fails inside `call` leaves just the call, so the looper is
		// still unlocked afterwards.
		ASSERT_TRUE(fServerLooper->Lock());
		call(fServer);
		fServerLooper->Unlock();
	}

	// This only queues the script. The server applies it later in its looper's thread, so the tree
	// and the notices are ready to check after WaitForIdle.
	void Post(BMessage script) { ASSERT_EQ(BMessenger(fServer).SendMessage(&script), B_OK); }

	static void WriteBytes(const std::string& path, const std::string& bytes)
	{
		std::ofstream out(path, std::ios::binary | std::ios::trunc);
		out << bytes;
	}

	// A file that can't be opened reads as "", the same as an empty one. Where the difference
	// matters, check for existence separately.
	static std::string ReadBytes(const std::string& path)
	{
		std::ifstream in(path, std::ios::binary);
		std::ostringstream contents;
		contents << in.rdbuf();
		return contents.str();
	}

	std::string fFolder;
	LumoTreeModelServer* fServer = NULL;
	BLooper* fServerLooper = NULL;
	std::vector<BLooper*> fLoopers;
	int32 fLoopersAtStart = 0;
};

uint32 CodeOf(const BMessage& notice)
{
	return (uint32)notice.FindInt32(kWhatChange);
}

TEST_F(ServerTest, NewWatcherGetsTheWholeTreeFirst)
{
	LumoTreeModelServer* server = Serve(NULL);
	BMessage archive = SampleArchive();
	// Nobody is watching yet, so this change reaches no inbox. The watcher learns of it through
	// the whole-tree notice, which is why two notices are expected below and not three.
	Direct([&](LumoTreeModelServer* s) { s->SetRootAs(&archive); });
	Watcher* watcher = Watch();
	Direct([&](LumoTreeModelServer* s) {
		s->AddChildNode(new LumoMessageTreeNode(Cells("D")), NULL);
	});
	ASSERT_TRUE(WaitForIdle());

	std::vector<BMessage> notices = watcher->Notices();
	ASSERT_EQ(notices.size(), 2u);
	EXPECT_EQ(CodeOf(notices[0]), uint32('ckT1'));
	BMessage whole;
	ASSERT_EQ(notices[0].FindMessage("entry", &whole), B_OK);
	EXPECT_EQ(FlatBytes(whole), FlatBytes(archive));
	EXPECT_EQ(CodeOf(notices[1]), uint32('ckT2'));
	EXPECT_EQ(Dump(server->GetRoot()), "A(A0,A1),B(B0),C,D");
}

// Each operation's notice: its code, the paths built before or after the
// change, and the entry.
TEST_F(ServerTest, EveryOperationIsBroadcast)
{
	LumoTreeModelServer* server = Serve(NULL);
	BMessage archive = SampleArchive();
	Direct([&](LumoTreeModelServer* s) { s->SetRootAs(&archive); });
	Watcher* watcher = Watch();
	watcher->Notices();

	// Nodes are looked up when a step runs, not when the list is built, because earlier steps move
	// them: {1} is B in the first step, but A once F has been inserted at the front.
	auto nodeAt = [&](std::initializer_list<int32> path) {
		BMessage message = Path(path);
		return server->FindNodeWithPath(&message, "indices_array");
	};
	// The has... flags are separate from the paths because PathIn gives an empty list for a
	// missing field. An operation on the root must send no index field at all, which an empty list
	// alone would not prove.
	struct Expected
	{
		uint32 code;
		std::vector<int32> path;
		bool hasPath;
		std::vector<int32> sibling;
		bool hasSibling;
		const char* entryText;
		const char* tree;
	};
	std::vector<std::pair<std::function<void(LumoTreeModelServer*)>, Expected>> steps;
	steps.push_back({[&](LumoTreeModelServer* s) {
		                 // Inserted with a child: the notice carries it too.
		                 LumoMessageTreeNode* node = new LumoMessageTreeNode(Cells("X"));
		                 node->AddChild(new LumoMessageTreeNode(Cells("under X")));
		                 s->AddChildNode(node, nodeAt({1}));
	                 },
	                 {'ckT2', {1}, true, {}, false, "X", "A(A0,A1),B(B0,X(under X)),C"}});
	steps.push_back({[&](LumoTreeModelServer* s) {
		                 s->InsertChildNodeAfter(new LumoMessageTreeNode(Cells("Y")), nodeAt({0}),
		                                         nodeAt({0, 0}));
	                 },
	                 {'ckT3', {0}, true, {0, 0}, true, "Y", "A(A0,Y,A1),B(B0,X(under X)),C"}});
	// A NULL parent means the root and a NULL sibling means the front, so neither path appears in
	// the notice. A receiver reads the two missing fields in the same way.
	steps.push_back({[&](LumoTreeModelServer* s) {
		                 s->InsertChildNodeAfter(new LumoMessageTreeNode(Cells("F")), NULL, NULL);
	                 },
	                 {'ckT3', {}, false, {}, false, "F", "F,A(A0,Y,A1),B(B0,X(under X)),C"}});
	// F now comes first, so index 1 is A, whose children must survive the new cells.
	steps.push_back({[&](LumoTreeModelServer* s) {
		                 BMessage cells = Cells("A!");
		                 cells.AddInt32("n", 1);
		                 s->SetValueAt(&cells, nodeAt({1}));
	                 },
	                 {'ckT4', {1}, true, {}, false, "A!", "F,A!(A0,Y,A1),B(B0,X(under X)),C"}});
	// The path of a destroyed node is the one it had.
	steps.push_back({[&](LumoTreeModelServer* s) {
		                 s->DestroyLeafAt(nodeAt({1, 2}));
	                 },
	                 {'ckT5', {1, 2}, true, {}, false, NULL, "F,A!(A0,Y),B(B0,X(under X)),C"}});
	// Refused, and broadcast all the same.
	steps.push_back({[&](LumoTreeModelServer* s) { s->DestroyLeafAt(nodeAt({2})); },
	                 {'ckT5', {2}, true, {}, false, NULL, "F,A!(A0,Y),B(B0,X(under X)),C"}});
	steps.push_back({[&](LumoTreeModelServer* s) { s->DestroySubTreeAt(nodeAt({2})); },
	                 {'ckT6', {2}, true, {}, false, NULL, "F,A!(A0,Y),C"}});
	steps.push_back({[&](LumoTreeModelServer* s) { s->DestroySubTreeAt(s->GetRoot()); },
	                 {'ckT6', {}, false, {}, false, NULL, "F,A!(A0,Y),C"}});
	steps.push_back({[&](LumoTreeModelServer* s) {
		                 BMessage small = Cells("S");
		                 s->SetRootAs(&small);
	                 },
	                 {'ckT1', {}, false, {}, false, "S", ""}});

	// The steps form a chain: each expected tree is the one before it plus one edit. Adding or
	// moving a step changes the paths and trees of those after it.
	for (auto& [call, expected] : steps) {
		Direct(call);
		ASSERT_TRUE(WaitForIdle());
		std::vector<BMessage> notices = watcher->Notices();
		// Exactly one notice per step, even for the X node that arrives with a child and for the
		// two refused removals.
		ASSERT_EQ(notices.size(), 1u) << expected.tree;
		const BMessage& notice = notices[0];
		EXPECT_EQ(CodeOf(notice), expected.code) << expected.tree;
		EXPECT_EQ(notice.HasInt32("indices_array"), expected.hasPath) << expected.tree;
		EXPECT_EQ(PathIn(notice), expected.path) << expected.tree;
		EXPECT_EQ(notice.HasInt32("indices_of_sibling"), expected.hasSibling) << expected.tree;
		EXPECT_EQ(PathIn(notice, "indices_of_sibling"), expected.sibling) << expected.tree;
		BMessage entry;
		if (expected.entryText != NULL) {
			ASSERT_EQ(notice.FindMessage("entry", &entry), B_OK) << expected.tree;
			EXPECT_STREQ(entry.GetString("t", ""), expected.entryText);
			// The new node's whole archive: its one child, when it has one.
			BMessage child;
			// X is the one inserted node with a child of its own; the other entries must not
			// contain any.
			const bool hasChild = strcmp(expected.entryText, "X") == 0;
			EXPECT_EQ(entry.FindMessage("entry", &child) == B_OK, hasChild) << expected.tree;
			if (hasChild) {
				EXPECT_STREQ(child.GetString("t", ""), "under X");
			}
		} else {
			EXPECT_FALSE(notice.HasMessage("entry")) << expected.tree;
		}
		EXPECT_EQ(Dump(server->GetRoot()), expected.tree);
	}

	// A node's own cells as the new tree, the node going with the old one.
	Direct([&](LumoTreeModelServer* s) {
		// The sample is restored first so that {0, 1} is A1 again. Both replacements happen under
		// one lock and still send a notice each, and the second must carry A1's cells although A1
		// goes with the old tree.
		s->SetRootAs(&archive);
		s->SetRootAs(static_cast<LumoMessageTreeNode*>(nodeAt({0, 1}))->CollCells());
	});
	ASSERT_TRUE(WaitForIdle());
	std::vector<BMessage> notices = watcher->Notices();
	ASSERT_EQ(notices.size(), 2u);
	BMessage entry;
	ASSERT_EQ(notices[1].FindMessage("entry", &entry), B_OK);
	EXPECT_STREQ(entry.GetString("t", ""), "A1");
	EXPECT_EQ(Dump(server->GetRoot()), "");
	EXPECT_STREQ(server->GetRoot()->CollCells()->GetString("t", ""), "A1");
}

// The cells passed to SetValueAt are the entry exactly; a null node
// broadcasts nothing.
TEST_F(ServerTest, SetValueSendsTheCellsPassed)
{
	Serve(NULL);
	BMessage archive = SampleArchive();
	Watcher* watcher = Watch();
	watcher->Notices();
	auto nodeAt = [&](std::initializer_list<int32> path) {
		BMessage message = Path(path);
		return fServer->FindNodeWithPath(&message, "indices_array");
	};
	BMessage cells('ab  ');
	cells.AddString("t", "exact");
	cells.AddFloat("f", 2);
	// Four calls but two notices: the rebuild and the new cells. The calls with NULL have no node
	// whose path could be sent.
	Direct([&](LumoTreeModelServer* s) {
		s->SetRootAs(&archive);
		s->SetValueAt(&cells, nodeAt({2}));
		s->DestroyLeafAt(NULL);
		s->DestroySubTreeAt(NULL);
	});
	ASSERT_TRUE(WaitForIdle());
	std::vector<BMessage> notices = watcher->Notices();
	ASSERT_EQ(notices.size(), 2u);
	BMessage entry;
	ASSERT_EQ(notices[1].FindMessage("entry", &entry), B_OK);
	EXPECT_EQ(FlatBytes(entry), FlatBytes(cells));
	EXPECT_EQ(FlatBytes(*nodeAt({2})->CollCells()), FlatBytes(cells));
}

// A direct insertion after a node of another parent is a programming error:
// reported, refused, and not broadcast.
TEST_F(ServerTest, InsertionAfterAStrangerIsRefused)
{
#ifdef NDEBUG
	GTEST_SKIP() << "assertions are compiled out";
#endif
	LumoTreeModelServer* server = Serve(NULL);
	BMessage archive = SampleArchive();
	Direct([&](LumoTreeModelServer* s) { s->SetRootAs(&archive); });
	Watcher* watcher = Watch();
	watcher->Notices();
	// The failed assertion calls the debugger; with this hook in place the report is collected and
	// the call goes on to refuse the insertion.
	DebuggerReports reports;
	Direct([&](LumoTreeModelServer* s) {
		// A0 is a child of A, while the NULL parent stands for the root. The sibling's parent is
		// therefore not the node being inserted into, which is what the assertion checks.
		LumoTreeNode* a0 = s->GetRoot()->FirstChild()->FirstChild();
		s->InsertChildNodeAfter(new LumoMessageTreeNode(Cells("N")), NULL, a0);
	});
	ASSERT_TRUE(WaitForIdle());
	ASSERT_EQ(DebuggerReports::sReports.size(), 1u);
	EXPECT_NE(DebuggerReports::sReports[0].find("beside_this_one->Parent() == this"),
	          std::string::npos);
	EXPECT_TRUE(watcher->Notices().empty());
	EXPECT_EQ(Dump(server->GetRoot()), "A(A0,A1),B(B0),C");
}

TEST_F(ServerTest, ScriptMessagesAreAppliedAndBroadcastAgain)
{
	LumoTreeModelServer* server = Serve(NULL);
	BMessage archive = SampleArchive();
	Direct([&](LumoTreeModelServer* s) { s->SetRootAs(&archive); });
	Watcher* watcher = Watch();
	watcher->Notices();

	// This entry has no children, so the notice's "entry" must equal it byte for byte after the
	// server has built a node from it and archived that node again.
	BMessage entry = Cells("new");
	BMessage append = Script({0}, &entry);
	append.what = 'ckT2';
	Post(append);
	// Unresolved: dropped, nothing broadcast.
	BMessage lost = Script({9}, &entry);
	lost.what = 'ckT4';
	Post(lost);
	// A front insertion, and a leaf request for a node with children.
	BMessage front = Script({1}, &entry);
	front.what = 'ckT3';
	Post(front);
	BMessage refused = Script({0});
	refused.what = 'ckT5';
	Post(refused);
	// Not a script: handed on, changes nothing.
	Post(BMessage('ckT7'));
	ASSERT_TRUE(WaitForIdle());

	std::vector<BMessage> notices = watcher->Notices();
	// Five posts give three notices: the append, the front insertion, and the leaf request, which
	// is refused yet still broadcast. The unresolved path is dropped silently. 'ckT7' must not
	// reach ApplyIncomingScript, where an unknown code rebuilds the tree and would have emptied
	// it.
	ASSERT_EQ(notices.size(), 3u);
	EXPECT_EQ(CodeOf(notices[0]), uint32('ckT2'));
	EXPECT_EQ(PathIn(notices[0]), std::vector<int32>{0});
	BMessage sent;
	ASSERT_EQ(notices[0].FindMessage("entry", &sent), B_OK);
	EXPECT_EQ(FlatBytes(sent), FlatBytes(entry));
	EXPECT_EQ(CodeOf(notices[1]), uint32('ckT3'));
	EXPECT_FALSE(notices[1].HasInt32("indices_of_sibling"));
	EXPECT_EQ(CodeOf(notices[2]), uint32('ckT5'));
	EXPECT_EQ(PathIn(notices[2]), std::vector<int32>{0});
	EXPECT_EQ(Dump(server->GetRoot()), "A(A0,A1,new),B(new,B0),C");
}

TEST_F(ServerTest, MissingFileAndNullPath)
{
	const std::string path = At("tree");
	LumoTreeModelServer* server = Serve(path.c_str());
	EXPECT_EQ(server->GetRoot()->CollCells()->what, 0u);
	EXPECT_EQ(server->GetRoot()->FirstChild(), nullptr);
	EXPECT_STREQ(server->PersistencyPath()->Path(), path.c_str());
	EXPECT_FALSE(std::filesystem::exists(path)) << "loading writes nothing";
	// Destroying the server is what writes the file, so even an empty tree leaves one behind. Its
	// bytes read back as an empty message with the `what` 0.
	StopServer();
	BMessage saved;
	std::string bytes = ReadBytes(path);
	ASSERT_EQ(saved.Unflatten(bytes.data(), bytes.size()), B_OK);
	EXPECT_TRUE(saved.IsEmpty());
	EXPECT_EQ(saved.what, 0u);

	LumoTreeModelServer* none = Serve(NULL);
	EXPECT_EQ(none->PersistencyPath()->Path(), nullptr);
	EXPECT_EQ(none->GetRoot()->CollCells()->what, 0xBEEFu);
	// Without a path there is nothing to write, and saving counts as successful. The folder's
	// single entry, checked below, is the file of the first server.
	EXPECT_EQ(none->SaveToPersistentPath(), B_OK);
	StopServer();
	EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fFolder),
	                        std::filesystem::directory_iterator()),
	          1);
}

TEST_F(ServerTest, SavesAndLoadsTheWholeTree)
{
	const std::string path = At("tree");
	LumoTreeModelServer* server = Serve(path.c_str());
	BMessage archive = SampleArchive();
	Direct([&](LumoTreeModelServer* s) { s->SetRootAs(&archive); });
	StopServer();
	// The file holds the flattened root archive and nothing else, so it can be compared with the
	// sample's bytes directly.
	EXPECT_EQ(ReadBytes(path), FlatBytes(archive));

	server = Serve(path.c_str());
	EXPECT_EQ(Dump(server->GetRoot()), "A(A0,A1),B(B0),C");
	EXPECT_EQ(ArchiveBytes(*server), FlatBytes(archive));

	// Another file replaces the tree and is broadcast; the persistency path
	// stays and gets the tree at the end.
	BMessage other = Cells("other");
	BMessage kid = Cells("K");
	other.AddMessage("entry", &kid);
	WriteBytes(At("other"), FlatBytes(other));
	Watcher* watcher = Watch();
	watcher->Notices();
	// SetAsFile takes over a file's contents but not its location. The later save goes to the
	// original path, and At("other") must come out unchanged.
	Direct([&](LumoTreeModelServer* s) { s->SetAsFile(At("other").c_str()); });
	ASSERT_TRUE(WaitForIdle());
	std::vector<BMessage> notices = watcher->Notices();
	ASSERT_EQ(notices.size(), 1u);
	EXPECT_EQ(CodeOf(notices[0]), uint32('ckT1'));
	EXPECT_EQ(Dump(server->GetRoot()), "K");
	EXPECT_STREQ(server->PersistencyPath()->Path(), path.c_str());
	StopServer();
	EXPECT_EQ(ReadBytes(path), FlatBytes(other));
	EXPECT_EQ(ReadBytes(At("other")), FlatBytes(other));
}

// A chain of nested tree messages, written in the platform's documented
// flattened form by hand: deeper than BMessage lets anyone build.
std::string NestedBytes(int32 depth)
{
	// Writes the value as four bytes, lowest first, independent of the machine's own byte order:
	// 20 becomes 14 00 00 00 in hex.
	auto u32 = [](std::string& out, uint32 value) {
		for (int i = 0; i < 4; i++)
			out += char((value >> (8 * i)) & 0xff);
	};
	std::string inner;
	// Built from the inside out: each round wraps the previous message in a new one. The innermost
	// is a bare 20-byte header, and every further level adds 20 bytes of header and 26 of field
	// data, so level 1 has 66 bytes and a depth of 10 gives 480.
	for (int32 level = 0; level <= depth; level++) {
		std::string fields;
		if (!inner.empty()) {
			u32(fields, B_MESSAGE_TYPE);
			u32(fields, 0);
			u32(fields, 6);
			// The length of 6 includes the terminating zero, which this constructor copies because
			// the count is given. Without the count the zero would be lost and the length written
			// above would be wrong.
			fields += std::string("entry", 6);
			u32(fields, 1);
			u32(fields, (uint32)inner.size());
			fields += inner;
		}
		std::string message = "LMSG";
		u32(message, 1);
		// The size counts the whole message: 4 bytes of "LMSG" and four 32-bit values make 20,
		// plus the fields.
		u32(message, (uint32)(20 + fields.size()));
		u32(message, 0);
		u32(message, inner.empty() ? 0 : 1);
		message += fields;
		inner = message;
	}
	return inner;
}

TEST_F(ServerTest, DamagedAndForeignFilesGiveAnEmptyTree)
{
	BMessage archive = SampleArchive();
	const std::string good = FlatBytes(archive);
	// A depth of 10 must be readable, so that the failure at a depth of 200 below can be put down
	// to the nesting and not to a mistake in the hand-made bytes.
	ASSERT_EQ(BMessage().Unflatten(NestedBytes(10).data(), NestedBytes(10).size()), B_OK)
	    << "the hand-made form is the platform's";
	struct Case
	{
		const char* name;
		std::string bytes;
		bool keptAtSave;
	};
	// Damaged tree files may be replaced at the next save, but a file that was never a tree must
	// be kept. "one byte changed" replaces the byte at offset 30 and keeps the length, so the
	// damage can't be noticed from the size.
	const Case cases[] = {
	    {"empty", "", false},
	    {"truncated", good.substr(0, good.size() / 2), false},
	    {"one byte changed", good.substr(0, 30) + "\x7f" + good.substr(31), false},
	    {"nested too deep", NestedBytes(200), false},
	    {"another program's file", "#!/bin/sh\necho this is not a tree, keep it\n", true},
	};
	for (const Case& c : cases) {
		const std::string path = At(c.name);
		WriteBytes(path, c.bytes);
		LumoTreeModelServer* server = Serve(path.c_str());
		EXPECT_EQ(server->GetRoot()->FirstChild(), nullptr) << c.name;
		EXPECT_EQ(server->GetRoot()->CollCells()->what, 0u) << c.name;
		EXPECT_TRUE(server->GetRoot()->CollCells()->IsEmpty()) << c.name;
		// Gives the server something to save, so that the file's contents afterwards show whether
		// it was replaced.
		Direct([&](LumoTreeModelServer* s) { s->SetRootAs(&archive); });
		if (c.keptAtSave) {
			// The alert holds up the save until a button is pressed, so StopServer runs in another
			// thread while this one finds the alert and answers it. Waiting on `stop` before
			// pressing the button would hang.
			std::future<void> stop = std::async(std::launch::async, [&] { StopServer(); });
			BAlert* alert = FindAlert();
			ASSERT_NE(alert, nullptr) << c.name;
			EXPECT_NE(AlertText(alert).find(
			              "LumoTreeModelServer couldn't flatten itself to file <" + path + ">"),
			          std::string::npos);
			EXPECT_EQ(PressAlertButton(alert, 0), B_OK);
			stop.get();
			EXPECT_EQ(ReadBytes(path), c.bytes) << c.name;
		} else {
			StopServer();
			EXPECT_EQ(ReadBytes(path), good) << c.name << ": replaced by the tree";
		}
	}
}

// Saving fails: the alert names the file, the old file stays whole.
TEST_F(ServerTest, AFailedSaveShowsTheAlertAndKeepsTheOldFile)
{
	BMessage archive = SampleArchive();
	const std::string old = FlatBytes(archive);
	// `prepare` sets up the folder and returns the path to serve. `oldFileStays` is set where a
	// file with the bytes of `old` was there before and must be unchanged after the failed save.
	struct Case
	{
		const char* name;
		std::function<std::string(const std::string& folder)> prepare;
		bool oldFileStays;
	};
	const Case cases[] = {
	    {"a folder in the way",
	     [](const std::string& folder) {
		     // The folder isn't empty, so a file can't simply take its place. The last check of
		     // the test makes sure that its contents are still there.
		     std::filesystem::create_directories(folder + "/in the way/x");
		     return folder + "/in the way";
	     },
	     false},
	    {"the folder removed",
	     [](const std::string& folder) {
		     // The folder must exist while the server starts; it is removed right after Serve,
		     // which leaves the save with nowhere to write.
		     std::filesystem::create_directories(folder + "/gone");
		     return folder + "/gone/tree";
	     },
	     false},
	    {"deeper than messages nest",
	     [&old](const std::string& folder) {
		     std::ofstream(folder + "/deep", std::ios::binary) << old;
		     return folder + "/deep";
	     },
	     true},
	};
	for (const Case& c : cases) {
		const std::string path = c.prepare(fFolder);
		LumoTreeModelServer* server = Serve(path.c_str());
		if (std::string(c.name) == "the folder removed")
			std::filesystem::remove_all(fFolder + "/gone");
		// Each new node becomes the parent of the next, starting at the top level, which makes a
		// chain of 1000 levels. Archiving it fails because messages can't nest that deep, so the
		// old file must remain as it was.
		if (std::string(c.name) == "deeper than messages nest") {
			Direct([&](LumoTreeModelServer* s) {
				LumoTreeNode* parent = NULL;
				for (int32 i = 0; i < 1000; i++) {
					LumoTreeNode* node = new LumoMessageTreeNode(Cells("deep"));
					s->AddChildNode(node, parent);
					parent = node;
				}
			});
		}
		// The save waits for its alert to be answered, so it runs in another thread. `save.get()`
		// is called after the button is pressed; the other way round the two would wait for each
		// other.
		std::future<status_t> save =
		    std::async(std::launch::async, [&] { return server->SaveToPersistentPath(); });
		BAlert* alert = FindAlert();
		ASSERT_NE(alert, nullptr) << c.name;
		EXPECT_NE(AlertText(alert).find("LumoTreeModelServer couldn't flatten itself to file <" +
		                                path + ">"),
		          std::string::npos)
		    << AlertText(alert);
		EXPECT_EQ(PressAlertButton(alert, 0), B_OK);
		EXPECT_NE(save.get(), B_OK) << c.name;
		if (c.oldFileStays) {
			EXPECT_EQ(ReadBytes(path), old) << c.name;
		}
		// The destructor tries again, and fails again.
		std::future<void> stop = std::async(std::launch::async, [&] { StopServer(); });
		alert = FindAlert();
		ASSERT_NE(alert, nullptr) << c.name;
		EXPECT_EQ(PressAlertButton(alert, 0), B_OK);
		stop.get();
	}
	EXPECT_TRUE(std::filesystem::is_directory(fFolder + "/in the way/x"));
}

// The disk fills up half way (a file size limit, which holds for root too):
// the old file stays whole.
TEST_F(ServerTest, AWriteThatFailsHalfWayKeepsTheOldFile)
{
	// The forked child can only answer its alert where no display shows it.
	if (strcmp(platform::testing::DisplayName(), "headless") != 0)
		GTEST_SKIP() << "needs the headless display";
	const std::string path = At("tree");
	BMessage archive = SampleArchive();
	const std::string old = FlatBytes(archive);
	WriteBytes(path, old);
	// The size limit applies to a whole process and can't be raised again by an ordinary user once
	// the hard limit is lowered, so the save runs in a child. The child reports through its exit
	// code, as failed expectations there would not reach the parent's results.
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		// No display and no terminal here: the alert answers itself.
		SetAlertsAnsweredByTests(false);
		int null = open("/dev/null", O_RDWR);
		dup2(null, STDIN_FILENO);
		dup2(null, STDOUT_FILENO);
		dup2(null, STDERR_FILENO);
		// Exceeding the file size limit sends SIGXFSZ, which ends the process by default. With the
		// signal ignored, the write fails with an error that the save has to handle.
		signal(SIGXFSZ, SIG_IGN);
		LumoTreeModelServer* server = new LumoTreeModelServer(path.c_str());
		// The text alone is 26 characters, so 2000 nodes need at least 52000 bytes, far beyond the
		// limit of 4096 set below. The write starts well and fails part of the way through.
		for (int32 i = 0; i < 2000; i++)
			server->AddChildNode(new LumoMessageTreeNode(Cells("a cell long enough to fill")),
			                     NULL);
		struct rlimit limit = {4096, 4096};
		setrlimit(RLIMIT_FSIZE, &limit);
		status_t status = server->SaveToPersistentPath();
		// Without a path the destructor has nothing to save, so it doesn't repeat the failing
		// write.
		server->SetAsPersistencyOf(NULL);
		delete server;
		// _exit ends the child at once, so the fixture's TearDown doesn't run there and remove the
		// folder the parent is about to check. The code 0 means that the save reported its failure
		// as expected.
		_exit(status == B_OK ? 1 : 0);
	}
	int wstatus = 0;
	ASSERT_EQ(waitpid(child, &wstatus, 0), child);
	ASSERT_TRUE(WIFEXITED(wstatus));
	EXPECT_EQ(WEXITSTATUS(wstatus), 0) << "a failed write was reported as saved";
	EXPECT_EQ(ReadBytes(path), old);
	// The one entry is the tree file itself, so whatever the save wrote before it failed has been
	// removed.
	EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fFolder),
	                        std::filesystem::directory_iterator()),
	          1)
	    << "no temporary file left";
}

// #pragma mark - replicas

// A plain model kept equal to a server by applying its notices, as a tree
// view does.
class Replica : public BLooper
{
public:
	Replica() : BLooper("replica") {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what != B_OBSERVER_NOTICE_CHANGE) {
			BLooper::MessageReceived(message);
			return;
		}
		// A notice uses the same field names as a script, so it can be applied directly once its
		// code is taken from the change field. The notice's own `what` would count as an unknown
		// code and rebuild the tree.
		fModel.ApplyIncomingScript(message->FindInt32(kWhatChange), message, NULL);
	}
	// Call with the looper idle.
	std::string Archive()
	{
		// The model is changed in the replica's thread, so the lock is needed even when no more
		// notices are expected.
		Lock();
		std::string bytes = ArchiveBytes(fModel);
		Unlock();
		return bytes;
	}
	std::string Walk()
	{
		Lock();
		std::string bytes = WalkBytes(fModel);
		Unlock();
		return bytes;
	}

private:
	LumoTreeModel fModel;
};

// A tree deeper than one message nests still reaches a new watcher whole,
// and later edits at its bottom reach it too.
TEST_F(ServerTest, ADeepTreeReachesANewWatcherWhole)
{
	LumoTreeModelServer* server = Serve(NULL);
	LumoTreeNode* bottom = NULL;
	Direct([&](LumoTreeModelServer* s) {
		LumoTreeNode* parent = NULL;
		// The main chain is 300 levels deep. A branch of 60 nodes starts at 0, 37, 74 and so on up
		// to 296, which is 9 branches and 840 nodes in total. The server therefore has to divide
		// the tree at places that have side branches as well as on the chain.
		for (int32 i = 0; i < 300; i++) {
			LumoTreeNode* node = new LumoMessageTreeNode(Cells(std::to_string(i).c_str()));
			s->AddChildNode(node, parent);
			// Side branches, some of them as long as a piece.
			if (i % 37 == 0) {
				LumoTreeNode* side = node;
				for (int32 j = 0; j < 60; j++) {
					LumoTreeNode* next = new LumoMessageTreeNode(Cells("side"));
					s->AddChildNode(next, side);
					side = next;
				}
			}
			parent = node;
		}
		bottom = parent;
		// Confirms the premise of the test: if one message could hold this tree, the replica would
		// prove nothing about sending it in parts. It is also why the comparisons use WalkBytes.
		BMessage archive;
		EXPECT_NE(s->GetRoot()->Archive(&archive, true), B_OK) << "deeper than messages nest";
	});
	Replica* replica = new Replica;
	replica->Run();
	fLoopers.push_back(replica);
	ASSERT_EQ(replica->StartWatchingAll(BMessenger(server)), B_OK);
	ASSERT_TRUE(WaitForIdle());
	std::string expected;
	Direct([&](LumoTreeModelServer* s) { expected = WalkBytes(*s); });
	EXPECT_TRUE(replica->Walk() == expected);

	// Subtrees too deep for one notice, inserted whole.
	auto chain = [](int32 length) {
		// Builds a chain that isn't in the server's tree yet, so it is inserted as one finished
		// subtree. Each node but the last also gets a "leaf": a length of 150 means 150 chain
		// nodes and 149 leaves.
		LumoTreeNode* top = new LumoMessageTreeNode(Cells("chain"));
		LumoTreeNode* end = top;
		for (int32 i = 1; i < length; i++) {
			LumoTreeNode* next = new LumoMessageTreeNode(Cells(std::to_string(i).c_str()));
			end->AddChild(next);
			end->AddChild(new LumoMessageTreeNode(Cells("leaf")));
			end = next;
		}
		return top;
	};
	// The depths differ, and so do the places: below the deepest node, at the very front, and
	// after the first top-level node, which by then is the 120 chain. The root is given once as
	// NULL and once by pointer, and both must reach the replica as the same place.
	Direct([&](LumoTreeModelServer* s) {
		s->AddChildNode(new LumoMessageTreeNode(Cells("below")), bottom);
		s->AddChildNode(chain(150), bottom);
		s->InsertChildNodeAfter(chain(120), NULL, NULL);
		s->InsertChildNodeAfter(chain(70), s->GetRoot(), s->GetRoot()->FirstChild());
	});
	ASSERT_TRUE(WaitForIdle());
	Direct([&](LumoTreeModelServer* s) { expected = WalkBytes(*s); });
	EXPECT_TRUE(replica->Walk() == expected);

	// The first top-level node is now the 120 chain, so this edit is inside a subtree that was
	// inserted whole. It reaches the right node in the replica only if the paths there match the
	// server's.
	Direct([&](LumoTreeModelServer* s) {
		s->DestroySubTreeAt(s->GetRoot()->FirstChild()->FirstChild());
	});
	ASSERT_TRUE(WaitForIdle());
	Direct([&](LumoTreeModelServer* s) { expected = WalkBytes(*s); });
	EXPECT_TRUE(replica->Walk() == expected);
}

// Random edits, direct and by script message, reach replicas that watch
// from the start and one that joins half way.
TEST_F(ServerTest, ReplicasStayEqualToTheServer)
{
	// The fixed seed makes the sequence of random choices the same in each run, and the trace
	// prints it with any failure.
	const uint32 seed = 20261224;
	SCOPED_TRACE("seed " + std::to_string(seed));
	std::mt19937 random(seed);
	auto chance = [&](int32 percent) { return int32(random() % 100) < percent; };

	LumoTreeModelServer* server = Serve(NULL);
	std::vector<Replica*> replicas;
	// This doesn't wait for idle, so the third replica can join while scripts are still queued. It
	// must get the whole tree as it is at that moment and then each later notice, with none lost
	// or applied twice.
	auto addReplica = [&] {
		Replica* replica = new Replica;
		replica->Run();
		fLoopers.push_back(replica);
		replicas.push_back(replica);
		EXPECT_EQ(replica->StartWatchingAll(BMessenger(server)), B_OK);
	};
	addReplica();
	addReplica();

	// A node of the server's tree at random (the root included), or NULL.
	auto pick = [&](LumoTreeModelServer* s) -> LumoTreeNode* {
		// The count leaves out the root, so there are count + 1 nodes to choose from, and index 0
		// is the root. This relies on the count being exact: one that is too high would lead the
		// walk past the last node to NULL.
		int32 count = s->GetRoot()->DisplayedKidsCount();
		int32 index = int32(random() % (count + 1));
		LumoTreeNode* node = s->GetRoot();
		while (index-- > 0)
			node = node->DfsNextNode();
		return node;
	};
	auto randomPath = [&](BMessage* script, const char* name) {
		// The length is 0 to 3. A length of 0 adds no field and so means the root. Indices are 0
		// to 3, or -1 one time in ten, so some paths resolve and others must be dropped.
		int32 length = int32(random() % 4);
		for (int32 i = 0; i < length; i++)
			script->AddInt32(name, chance(90) ? int32(random() % 4) : -1);
	};
	auto cells = [&](int32 i) {
		// The running number `i` makes cells from different operations distinct, so a notice
		// applied to the wrong node shows up in the comparison. The occasional "stray" message
		// tests that scripts don't leave messages in cells.
		BMessage c(random() % 3);
		c.AddInt32("i", i);
		if (chance(30))
			c.AddString("s", std::string(random() % 20, 'x').c_str());
		if (chance(5)) {
			BMessage nested;
			c.AddMessage("stray", &nested);
		}
		return c;
	};

	// Operation kinds, by weight: appends and insertions outweigh removals
	// so that the tree grows; whole-tree replacements are rare.
	enum Kind
	{
		// The order of these values is also the index into `codes` further down, so a kind added
		// or moved here needs the same change there.
		kAppend,
		kInsert,
		kSet,
		kLeaf,
		kSubTree,
		kRoot
	};
	// The limits are running totals: 35 in 100 append, 30 insert, 12 set cells, 15 remove a leaf,
	// 7 remove a subtree and 1 replaces the root.
	auto kindAt = [](int32 roll) {
		if (roll < 35)
			return kAppend;
		if (roll < 65)
			return kInsert;
		if (roll < 77)
			return kSet;
		if (roll < 92)
			return kLeaf;
		if (roll < 99)
			return kSubTree;
		return kRoot;
	};
	const int32 operations = 10000;
	int32 largest = 0;
	// Every replica equals the server, byte for byte.
	auto compare = [&](int32 done) {
		// Posted scripts and the notices they cause must all have been handled first. Otherwise
		// the server's archive would be taken while a replica is still behind, and equal trees
		// would look different.
		ASSERT_TRUE(WaitForIdle(30000000));
		std::string expected;
		Direct([&](LumoTreeModelServer* s) { expected = ArchiveBytes(*s); });
		for (size_t r = 0; r < replicas.size(); r++) {
			EXPECT_TRUE(replicas[r]->Archive() == expected)
			    << "replica " << r << " differs after " << done << " operations";
		}
	};
	for (int32 i = 0; i < operations; i++) {
		// The new replica joins at operation 5000, between the comparisons at 4000 and 6000, so it
		// first has to keep up with a thousand edits before it is checked.
		if (i == operations / 2)
			addReplica();
		if (i > 0 && i % 2000 == 0)
			compare(i);
		Kind kind = kindAt(int32(random() % 100));
		if (chance(50)) {
			// A direct call in the server's looper.
			Direct([&](LumoTreeModelServer* s) {
				largest = std::max(largest, s->GetRoot()->DisplayedKidsCount());
				LumoTreeNode* node = pick(s);
				BMessage c = cells(i);
				// A direct call hands over finished cells, which must not contain messages. A
				// stray one would stay in the server's cells, while a replica reading the entry
				// would turn it into a child.
				LumoMessageTreeNode::stripMessageFields(&c);
				switch (kind) {
				case kAppend: {
					// Now and then with children of its own.
					LumoMessageTreeNode* added = new LumoMessageTreeNode(c);
					// The added node then brings a child and a grandchild, so one notice has to
					// carry three levels.
					if (chance(10)) {
						added->AddChild(new LumoMessageTreeNode(c));
						added->FirstChild()->AddChild(new LumoMessageTreeNode(Cells("g")));
					}
					s->AddChildNode(added, chance(20) ? NULL : node);
					break;
				}
				case kInsert: {
					// After one of its children, or at the front.
					LumoTreeNode* after = node->FirstChild();
					// Moves along the siblings with an even chance at each step. `after` stays
					// NULL when the node has no children, which makes the insertion go to the
					// front.
					while (after != NULL && chance(50) && after->NextSibling() != NULL)
						after = after->NextSibling();
					s->InsertChildNodeAfter(new LumoMessageTreeNode(c), node,
					                        chance(30) ? NULL : after);
					break;
				}
				case kSet:
					s->SetValueAt(&c, static_cast<LumoMessageTreeNode*>(node));
					break;
				case kLeaf:
					// The root and nodes with children are refused.
					if (node != s->GetRoot() || chance(5))
						s->DestroyLeafAt(node);
					break;
				case kSubTree:
					// Most picks are skipped, because one removal near the top can take away a
					// large part of the tree. The small second chance also lets the root through,
					// where the request is refused.
					if ((node != s->GetRoot() && chance(40)) || chance(2))
						s->DestroySubTreeAt(node);
					break;
				case kRoot: {
					// The whole tree again, or one of its subtrees.
					BMessage archive;
					// If the root was picked, the archive is the whole tree; otherwise that
					// subtree becomes the new tree. In the remaining 30 percent the tree shrinks
					// to a single root with the cells `c`.
					ASSERT_EQ(static_cast<LumoMessageTreeNode*>(node)->Archive(&archive), B_OK);
					s->SetRootAs(chance(70) ? &archive : &c);
					break;
				}
				}
			});
		} else {
			// A script message, paths at random: some point nowhere.
			static const uint32 codes[] = {'ckT2', 'ckT3', 'ckT4', 'ckT5', 'ckT6', 'ckT1'};
			// The table follows the order of Kind, with 'ckT1' last for kRoot.
			BMessage script(codes[kind]);
			randomPath(&script, "indices_array");
			if (kind == kInsert && chance(70))
				randomPath(&script, "indices_of_sibling");
			BMessage c = cells(i);
			// A rebuild is sent without an entry half the time, which empties the tree. Other
			// kinds carry an entry even where it isn't needed, as when destroying.
			if (kind != kRoot || chance(50))
				script.AddMessage("entry", &c);
			// The script is applied later, so direct calls of following rounds may overtake it.
			// That does no harm: replicas follow the server's notices, not the order in which this
			// loop issues the edits.
			Post(script);
		}
	}
	compare(operations);
	// Guards the test itself: if removals won over insertions, the replicas would agree on trees
	// too small to prove much.
	EXPECT_GT(largest, 100) << "the tree stayed trivial";
}

} // namespace
