#pragma once

#include <Archivable.h>
#include <Message.h>
#include <Rect.h>
#include <SupportDefs.h>

class BList;
class BView;

// A node of an ordered tree: first-child, next-sibling and parent links, and
// the number of descendants, kept on every ancestor, so that views find row
// positions and heights without walking the tree. The tree has no collapsed
// state: every descendant is a row.
//
// A node owns its first child and its next sibling. Destroying a node
// destroys them too, so destroying a node still linked into a sibling list
// destroys every later sibling; unlink a subtree before destroying it alone.
// Destruction, walks and paths work without recursion, whatever the depth
// or the number of siblings.
class LumoTreeNode : public BArchivable
{
public:
	// One row, in pixels.
	static const int32 kRowHeight = 14;

	LumoTreeNode();
	virtual ~LumoTreeNode();

	// Draws the node's row into `view` inside `frame`, one cell per
	// LumoColumn of `columns`.
	virtual void DrawInto(BView* view, BRect frame, const BList* columns) const = 0;

	// Appends `child` as the last child, taking ownership.
	void AddChild(LumoTreeNode* child);
	// Inserts `ownership` right after `beside_this_one`, or first when that is
	// NULL, taking ownership. The added node must not be linked to siblings,
	// and `beside_this_one` must be a child of this node.
	void AddChildBeside(LumoTreeNode* ownership, LumoTreeNode* beside_this_one);
	// Unlinks `child` with its subtree and gives it back to the caller; it
	// stays an intact detached subtree. Nothing happens unless it is a child
	// of this node.
	void RemoveChild(LumoTreeNode* child);

	// The first child, or NULL.
	LumoTreeNode* FirstChild() { return fFirstChild; }
	// The first child, or NULL.
	const LumoTreeNode* FirstChild() const { return fFirstChild; }
	// The next node of the same parent, or NULL.
	LumoTreeNode* NextSibling() { return nextSibling; }
	// The next node of the same parent, or NULL.
	const LumoTreeNode* NextSibling() const { return nextSibling; }
	// The parent, or NULL for a root or a detached subtree.
	LumoTreeNode* Parent() const { return fParent; }

	// The next node in depth-first pre-order over the whole tree holding this
	// node, or NULL at the end. `depthDelta`, when given, receives the change
	// of depth: +1 to a first child, 0 to a next sibling, -n after climbing n
	// levels; the climb past the root counts too, so from a last leaf at depth
	// d (the root's children being at depth 1) it is -(d + 1).
	LumoTreeNode* DfsNextNode(int32* depthDelta = NULL) { return dfsNextNode(depthDelta); }
	// The next node in depth-first pre-order, as above.
	const LumoTreeNode* DfsNextNode(int32* depthDelta = NULL) const
	{
		return dfsNextNode(depthDelta);
	}
	// The previous node in depth-first order: the parent for a first child,
	// NULL for the root and for a node missing from its parent's list.
	LumoTreeNode* DfsPrevNode() { return dfsPrevNode(); }
	// The previous node in depth-first order, as above.
	const LumoTreeNode* DfsPrevNode() const { return dfsPrevNode(); }

	// The number of descendants, each a row in a tree view.
	int32 DisplayedKidsCount() const { return fDescendantCount; }
	// The height of this node's row and the rows of all its descendants.
	float DisplayHeightWithKids() const { return (fDescendantCount + 1) * (float)kRowHeight; }

	// Appends the node's path to `into` under `name`: its zero-based sibling
	// index at every level, from the top down, as int32 items. The root's
	// path is empty.
	void StorePathInto(BMessage* into, const char* name) const;

	// Set while a tree view shows this node as its selection.
	bool IsSelected() const { return fSelected; }
	// Marks the node as a tree view's selection (the view does this).
	void SetSelected(bool selected) { fSelected = selected; }

protected:
	// Internal to the library, not for applications: the walk behind DfsNextNode().
	LumoTreeNode* dfsNextNode(int32* depthDelta) const;
	// Internal to the library, not for applications: the walk behind DfsPrevNode().
	LumoTreeNode* dfsPrevNode() const;

private:
	LumoTreeNode(const LumoTreeNode&) = delete;
	LumoTreeNode& operator=(const LumoTreeNode&) = delete;

	void addToCounts(int32 delta);
	// The last node of the child list; walks only if the kept one is stale.
	LumoTreeNode* lastChild() const;
	// Destroys the first child and the next sibling, with everything they
	// own, without recursing.
	void destroyLinked();

	LumoTreeNode* nextSibling;
	LumoTreeNode* fFirstChild;
	LumoTreeNode* fParent;
	bool fSelected;
	int32 fDescendantCount;
	// Not part of the tree's meaning: lets appending skip the sibling walk.
	LumoTreeNode* fLastChild;

	friend class LumoMessageTreeNode;
};

// The library's concrete node. Its cells are one message with one field per
// column; it never holds a message-typed field, because those are the
// children in the archived form.
//
// Archived subtree: a copy of the cells (same `what`, same fields, same
// order) plus, when deep, one message field "entry" per child, in order,
// holding the child's own deep archive. Nothing else is added.
class LumoMessageTreeNode : public LumoTreeNode
{
public:
	// A node whose cells are a copy of cells.
	explicit LumoMessageTreeNode(const BMessage& cells);
	virtual ~LumoMessageTreeNode();

	// Replaces the cells by a copy of `*cells`, `what` included. Cells must
	// not hold message-typed fields; such fields are dropped.
	void SetAs(const BMessage* cells);
	// The cells: one field per column.
	BMessage* CollCells() { return &colCells; }
	// The cells: one field per column.
	const BMessage* CollCells() const { return &colCells; }

	// Writes the archived form into `*into`, replacing what it held. B_OK,
	// or an error when the platform cannot nest messages as deep as the
	// subtree goes; `*into` then holds only this node's cells.
	virtual status_t Archive(BMessage* into, bool deep = true) const override;

	// As a deep archive, with at most `levels` levels below this node; every
	// node whose children are left out is added to `cut`, when given, in
	// depth-first order.
	status_t archiveLevels(BMessage* into, int32 levels, BList* cut) const;

	// Appends the children archived in every message-typed field of
	// `archive`, whatever the field's name, field by field in the order they
	// were added and each field's items in index order; their own message
	// fields become grandchildren, and so on.
	void SetChildrenRec(const BMessage* archive);

	// Empties the cells (`what` 0) and destroys every child. For a node
	// without parent: no ancestor's count is updated.
	void MakeEmpty();

	// Background (selected or white), then one cell per column from left to
	// right; `frame.left` carries the row's indentation.
	virtual void DrawInto(BView* view, BRect frame, const BList* columns) const override;

	// Removes every message-typed field of `message`.
	static void stripMessageFields(BMessage* message);
	// The cells of an archived node: `what` and every field but the message
	// ones, in order, with the same values.
	static void cellsOfArchive(const BMessage& archive, BMessage* cells);

private:
	BMessage colCells;
};
