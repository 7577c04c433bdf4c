#pragma once

#include <Invoker.h>
#include <List.h>
#include <Messenger.h>
#include <View.h>

#include "LumoBox.h"
#include "LumoColumn.h"

class BScrollBar;
class BScrollView;
class LumoInnerTreeView;
class LumoMessageTreeNode;
class LumoTreeModel;
class LumoTreeNode;

// A box that shows a tree in columns: a strip of header cells on top and,
// below it, a scroll view around the inner view that draws the rows. It keeps
// a private replica of a served tree, fed by the server's notices, tracks
// one selected node and invokes its target when the selection changes, on a
// double click and on the space bar.
class LumoTreeView : public LumoBox, public BInvoker
{
public:
	LumoTreeView();
	// Joins `parent` (which must be in a window already) and starts watching
	// the server behind `model`; the server's first notice fills the replica.
	LumoTreeView(LumoBox* parent, BMessenger model);
	virtual ~LumoTreeView();

	virtual void AttachedToWindow();
	virtual void Draw(BRect updateRect);
	virtual void FrameResized(float newWidth, float newHeight);
	// Always 50 x 70: the view takes what its proportion gives it.
	virtual void GetPreferredSize(float* width, float* height);
	virtual void NoticeReceived(int32 what, BMessage* notice);

	// The replica of the tree the view shows.
	LumoTreeModel* Model() const;
	// The view owns `model` from now on and destroys the previous one.
	void SetModel(LumoTreeModel* model);

	// The view owns the column from now on.
	void AddColumn(LumoColumn* column);
	// Writes the columns into the column settings message into.
	void ArchiveColumnSettings(BMessage* into) const;
	// Replaces the columns with those of a column settings message.
	void UnarchiveColumnSettings(BMessage settings);

	// Sent through the invoker whenever the selection changes; the view owns
	// it. NULL: selection changes send nothing.
	void SetSelectionMessage(BMessage* message);
	// The message sent when the selection changes, or NULL.
	BMessage* SelectionMessage() const;
	// Selects node (NULL for none) and sends the selection message when it changed.
	void Select(LumoTreeNode* node);
	// The selected node, or NULL.
	LumoTreeNode* SelectedNode() const;
	// Scrolls so that the selected row is visible.
	void ScrollToSelection();
	// Redraws the row of node.
	void InvalidateNode(const LumoTreeNode* node);

	// The scrolled view that draws the rows.
	LumoInnerTreeView* InnerView() const;

	// Opens a tree editor window on the server behind `model`, unless a
	// window with this unique id (other than 0) is open: that one is
	// brought to the front instead.
	static void ShowEditorWindow(const char* title, BMessenger model, BMessage columns,
	                             LumoBox* editor, const char* settingsName, int32 uniqueId);

	// Internal: the row count or the visible height changed.
	void updateScrollBar();
	// Internal: the invoker's own message (double click, space bar).
	void invokeOwnMessage();

private:
	void _Init();
	void _EnsureTarget();

	LumoInnerTreeView* fInnerView;
	BScrollBar* fScrollBar;
	BMessage* fSelectionMessage;
};

// The scrolled surface of a tree view: holds the replica, the columns and
// the selection, maps nodes to rows and points to nodes, draws the rows that
// can be seen, and turns clicks and keys into selection, scrolling and
// invocation on its tree view (its parent's parent).
//
// Rows are 14 pixels high, one per node but the root, in depth-first order.
class LumoInnerTreeView : public BView
{
public:
	// An inner view at frame; the tree view makes it.
	explicit LumoInnerTreeView(BRect frame);
	virtual ~LumoInnerTreeView();

	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void WindowActivated(bool active);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MakeFocus(bool focused = true);

	// (bounds left, row top, bounds right, row top + 13); the row above the
	// first one for the root or NULL.
	BRect BrectAtNode(const LumoTreeNode* node) const;
	// Deletes every column.
	void MakeColumnsListEmpty();
	// Draws the triangle of a row with children, pointing down when expanded.
	void DrawLatch(BRect frame, bool expanded);

	// The replica of the tree.
	LumoTreeModel* Model() const;
	// The columns, in order.
	const BList* Columns() const;
	// The column that fills the room right of the last one.
	const LumoColumn* FillerColumn() const;
	// The selected node, or NULL.
	LumoTreeNode* SelectedNode() const;

	// Internal
	LumoTreeNode* nodeAtPoint(BPoint point) const;
	void selectNode(LumoTreeNode* node);
	LumoTreeView* treeView() const;
	// The tree's shape changed: what was learned about it is forgotten.
	void shapeChanged();
	// `node` was linked into the tree and nothing left it.
	void nodeAdded(const LumoTreeNode* node);
	// `node` is about to leave the tree with its subtree.
	void nodeRemoving(const LumoTreeNode* node);
	LumoTreeNode* lastChildOf(const LumoTreeNode* parent) const;
	// Scrolls to (0, y), kept inside the scroll bar's range.
	void scrollToY(float y);
	// The depth-first predecessor, found without a walk from the root.
	LumoTreeNode* previousNode(const LumoTreeNode* node) const;

private:
	friend class LumoTreeView;

	class RowIndex;

	LumoTreeModel* fTreeModel;
	BList fColumns;
	LumoColumn fFillerColumn;
	LumoTreeNode* fSelectedNode;
	RowIndex* fRowIndex;
};
