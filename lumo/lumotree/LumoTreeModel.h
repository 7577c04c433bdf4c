#pragma once

#include <Handler.h>
#include <Message.h>
#include <Path.h>
#include <SupportDefs.h>

#include "LumoTreeNode.h"

class BList;

// Edit-script codes: the operation a script asks for. A script is a message
// with up to three fields: "entry" (one message: the new node's deep archive
// for insertions, a node's new cells for 'ckT4', the deep archive of the
// whole tree for 'ckT1'), "indices_array" (the path of the
// node it points at: the parent for insertions, the node itself otherwise;
// absent for the root) and, for 'ckT3', "indices_of_sibling" (the path of
// the sibling the new node goes after; absent for an insertion at the
// front). Servers take the code as the script's `what`; their notices carry
// it in "be:observe_change_what".
enum
{
	kLumoTreeSetRoot = 'ckT1',
	kLumoTreeAddChild = 'ckT2',
	kLumoTreeInsertAfter = 'ckT3',
	kLumoTreeSetValue = 'ckT4',
	kLumoTreeDestroyLeaf = 'ckT5',
	kLumoTreeDestroySubTree = 'ckT6',
};

// A tree of message nodes under a root that is never drawn nor removed; its
// cells hold the tree's own data. The tree changes only through the six
// virtual operations, and every change can travel as an edit script, so
// applying one model's scripts in order to another that started equal keeps
// the two equal. A model is not locked: it lives in one thread.
class LumoTreeModel
{
public:
	// A new model's root has empty cells with `what` 0xBEEF.
	static const uint32 kNewRootWhat = 0xBEEF;

	LumoTreeModel();
	virtual ~LumoTreeModel();

	// Appends `node` with its subtree as the last child of `parent` (of the
	// root when NULL), taking ownership.
	virtual void AddChildNode(LumoTreeNode* node, LumoTreeNode* parent);
	// Inserts `node` into the children of `parent` (the root's when NULL)
	// right after `after`, or first when `after` is NULL, taking ownership.
	// `after` must be a child of that parent.
	virtual void InsertChildNodeAfter(LumoTreeNode* node, LumoTreeNode* parent,
	                                  LumoTreeNode* after);
	// Replaces the node's cells by a copy of `*cells`.
	virtual void SetValueAt(const BMessage* cells, LumoMessageTreeNode* node);
	// Destroys `node` if it is a leaf with a parent.
	virtual void DestroyLeafAt(LumoTreeNode* node);
	// Unlinks `node` and destroys it with its descendants, unless it has no
	// parent.
	virtual void DestroySubTreeAt(LumoTreeNode* node);
	// Replaces the whole tree by the one archived in `*archive`: its message
	// fields are the top-level nodes, the rest the root's cells.
	virtual void SetRootAs(const BMessage* archive);

	// The root node, which holds the top-level nodes and is never shown.
	LumoMessageTreeNode* GetRoot() { return &fRoot; }
	// The root node.
	const LumoMessageTreeNode* GetRoot() const { return &fRoot; }

	// The node at the path stored in `msg` under `name`: the root when the
	// field is absent, NULL when the path leads nowhere (an index below zero
	// or past the last child, or a field that does not hold int32 items).
	LumoMessageTreeNode* FindNodeWithPath(const BMessage* msg, const char* name);
	// Applies one edit script; `*out`, when given, receives the new node for
	// 'ckT2' and 'ckT3', the changed node for 'ckT4', NULL otherwise and for
	// a dropped script. Scripts whose paths do not resolve, or whose fields
	// have the wrong types, change nothing. Any unknown code counts as 'ckT1'.
	void ApplyIncomingScript(int32 code, const BMessage* script, LumoMessageTreeNode** out);

private:
	LumoTreeModel(const LumoTreeModel&) = delete;
	LumoTreeModel& operator=(const LumoTreeModel&) = delete;

	LumoMessageTreeNode fRoot;
};

// The authoritative copy of a tree: a handler in a looper of the
// application's choice that persists the tree as one flattened message and
// broadcasts every change it makes, by a direct call or by a script message,
// to its watchers as an edit-script notice. A new watcher first gets a
// 'ckT1' notice with the whole tree, then every later change in order.
class LumoTreeModelServer : public BHandler, public LumoTreeModel
{
public:
	// An empty tree, then loaded from `path` when one is given.
	explicit LumoTreeModelServer(const char* path);
	// Saves to the persistency path, then destroys the tree.
	virtual ~LumoTreeModelServer();

	// Writes the whole tree to the persistency path, if one is set, through
	// a temporary file renamed over the old one: a failed save (shown in an
	// alert) leaves the previous file whole. A file found there that is not a
	// flattened message at all is another program's and is never replaced.
	// B_OK when saved or when there is no path.
	status_t SaveToPersistentPath();
	// Sets (or, for NULL, unsets) the persistency path, and loads the tree
	// from it when set.
	void SetAsPersistencyOf(const char* path);
	// The file the tree is saved to; uninitialised when there is none.
	const BPath* PersistencyPath() const { return &fPersistencyPath; }
	// Replaces the tree by the one in the file at `path` (an empty tree when
	// the file is missing or not a tree file), broadcasting 'ckT1'; the
	// persistency path stays.
	void SetAsFile(const char* path);

	virtual void AddChildNode(LumoTreeNode* node, LumoTreeNode* parent) override;
	virtual void InsertChildNodeAfter(LumoTreeNode* node, LumoTreeNode* parent,
	                                  LumoTreeNode* after) override;
	virtual void SetValueAt(const BMessage* cells, LumoMessageTreeNode* node) override;
	virtual void DestroyLeafAt(LumoTreeNode* node) override;
	virtual void DestroySubTreeAt(LumoTreeNode* node) override;
	virtual void SetRootAs(const BMessage* archive) override;

	virtual void MessageReceived(BMessage* msg) override;

private:
	status_t loadFrom(const char* path);
	// The first notices a new watcher gets: the whole tree.
	void sendWholeTree(BMessenger watcher);
	// An insertion's notice, with the new node's subtree.
	void sendInsertion(uint32 code, const LumoTreeNode* node, BMessage* script);
	// Subtrees too deep for one message, as appends under the nodes in
	// `cut`: to `watcher`, or to every watcher when NULL.
	void sendPieces(BList* cut, int32 levels, const BMessenger* watcher);

	BPath fPersistencyPath;
	// The persistency path held a file of another format when it was set.
	bool fForeignFile;
};
