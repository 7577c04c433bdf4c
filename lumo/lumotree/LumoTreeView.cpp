// The tree view (a box with a header strip and a scrolled inner view) and
// the inner view that draws the rows and handles mouse and keys.

#include "LumoTreeView.h"

#include <Debug.h>
#include <Font.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <Window.h>

#include "LumoTreeEditorWindow.h"
#include "LumoTreeModel.h"
#include "LumoTreeNode.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#ifndef NDEBUG
#define TREEVIEW_ASSERT(E, TEXT)                                                                   \
	(void)((E) ? 0 : _debuggerAssert("lumotree/LumoTreeView", __LINE__, TEXT))
#else
#define TREEVIEW_ASSERT(E, TEXT) (void)sizeof(!(E))
#endif

namespace {

const float kRowHeight = 14;
const float kScrollBarWidth = 14;
// The edit scripts the server's notices carry.
const int32 kSetRoot = kLumoTreeSetRoot;
const int32 kAddChild = kLumoTreeAddChild;
const int32 kInsertAfter = kLumoTreeInsertAfter;
const int32 kSetValue = kLumoTreeSetValue;
const int32 kDestroyLeaf = kLumoTreeDestroyLeaf;
const int32 kDestroySubTree = kLumoTreeDestroySubTree;

float indentationOf(int32 level)
{
	return 15 * level + 13;
}

} // namespace

// LumoTreeView

LumoTreeView::LumoTreeView()
    : LumoBox(), BInvoker(), fInnerView(NULL), fScrollBar(NULL), fSelectionMessage(NULL)
{
	_Init();
}

LumoTreeView::LumoTreeView(LumoBox* parent, BMessenger model)
    : LumoBox(), BInvoker(), fInnerView(NULL), fScrollBar(NULL), fSelectionMessage(NULL)
{
	_Init();
	parent->AddView(this, NULL, NULL);
	status_t status = StartWatchingAll(model);
	TREEVIEW_ASSERT(B_OK == status, "B_OK == status");
}

LumoTreeView::~LumoTreeView()
{
	delete fSelectionMessage;
}

void LumoTreeView::_Init()
{
	SetProportion(1);
	ResizeTo(100, 100);

	font_height height;
	be_plain_font->GetHeight(&height);
	BRect frame = Bounds();
	frame.InsetBy(2, 2);
	frame.top += height.ascent + height.descent + 4;
	frame.right -= kScrollBarWidth;

	fInnerView = new LumoInnerTreeView(frame);
	BScrollView* scrollView = new BScrollView("scroll_view", fInnerView, B_FOLLOW_ALL_SIDES, 0,
	                                          false, true, B_FANCY_BORDER);
	AddChild(scrollView);
	fScrollBar = scrollView->ScrollBar(B_VERTICAL);
	SetModel(new LumoTreeModel);
}

void LumoTreeView::AttachedToWindow()
{
	BBox::AttachedToWindow();
}

void LumoTreeView::Draw(BRect)
{
	BView* scrollView = ChildAt(0);
	BRect bounds = Bounds();
	BRect cell = bounds;
	if (scrollView != NULL)
		cell.bottom = scrollView->Frame().top - 1;
	if (!cell.IsValid())
		return;

	const BList& columns = fInnerView->fColumns;
	for (int32 i = 0; i < columns.CountItems(); i++) {
		LumoColumn* column = static_cast<LumoColumn*>(columns.ItemAt(i));
		cell.right = cell.left + column->Width() - 1;
		column->DrawInto(this, cell);
		cell.left += column->Width();
	}
	cell.right = bounds.right;
	fInnerView->fFillerColumn.DrawInto(this, cell);
}

void LumoTreeView::FrameResized(float newWidth, float newHeight)
{
	// The scroll view follows all sides by itself: no box layout here.
	BView::FrameResized(newWidth, newHeight);
	Invalidate();
	updateScrollBar();
}

void LumoTreeView::GetPreferredSize(float* width, float* height)
{
	if (width != NULL)
		*width = 50;
	if (height != NULL)
		*height = 70;
}

void LumoTreeView::NoticeReceived(int32 what, BMessage* notice)
{
	LumoTreeModel* model = fInnerView->fTreeModel;
	switch (what) {
	case kAddChild:
	case kInsertAfter: {
		LumoMessageTreeNode* added = NULL;
		model->ApplyIncomingScript(what, notice, &added);
		if (added == NULL)
			break;
		fInnerView->nodeAdded(added);
		updateScrollBar();
		// A row below the visible area only changes the scroll bar.
		if (fInnerView->Bounds().bottom >= fInnerView->BrectAtNode(added).top)
			fInnerView->Invalidate();
		break;
	}
	case kSetValue: {
		LumoMessageTreeNode* changed = NULL;
		model->ApplyIncomingScript(what, notice, &changed);
		if (changed != NULL)
			InvalidateNode(changed);
		break;
	}
	case kSetRoot:
		Select(NULL);
		model->ApplyIncomingScript(what, notice, NULL);
		fInnerView->shapeChanged();
		updateScrollBar();
		fInnerView->Invalidate();
		break;
	case kDestroyLeaf:
	case kDestroySubTree: {
		// The selected node may be among those destroyed.
		Select(NULL);
		// The path is resolved once, here, and the node handed to the
		// model's operation as the script would: in a long sibling list the
		// walk along the path is what a removal costs. The replica refuses
		// what the server refused, so whether the node goes is known before
		// it goes, and the view forgets it while it can still look at it.
		LumoTreeNode* doomed = model->FindNodeWithPath(notice, "indices_array");
		if (doomed != NULL) {
			const bool removes = doomed->Parent() != NULL &&
			                     (what == kDestroySubTree || doomed->FirstChild() == NULL);
			const int32 rowsBefore = model->GetRoot()->DisplayedKidsCount();
			const int32 removed = removes ? doomed->DisplayedKidsCount() + 1 : 0;
			if (removes)
				fInnerView->nodeRemoving(doomed);
			if (what == kDestroySubTree)
				model->DestroySubTreeAt(doomed);
			else
				model->DestroyLeafAt(doomed);
			if (model->GetRoot()->DisplayedKidsCount() != rowsBefore - removed)
				fInnerView->shapeChanged();
		}
		updateScrollBar();
		fInnerView->Invalidate();
		break;
	}
	default:
		LumoBox::NoticeReceived(what, notice);
	}
}

LumoTreeModel* LumoTreeView::Model() const
{
	return fInnerView->fTreeModel;
}

void LumoTreeView::SetModel(LumoTreeModel* model)
{
	TREEVIEW_ASSERT(model != fInnerView->fTreeModel, "model != innerView->treeModel");
	if (model == fInnerView->fTreeModel)
		return;
	Select(NULL);
	fInnerView->fSelectedNode = NULL;
	delete fInnerView->fTreeModel;
	fInnerView->fTreeModel = model;
	fInnerView->shapeChanged();

	fInnerView->Invalidate();
	if (fScrollBar != NULL)
		fScrollBar->SetValue(0);
	// The bar may already read 0 with the view scrolled elsewhere.
	fInnerView->ScrollTo(0, 0);
	updateScrollBar();
}

void LumoTreeView::AddColumn(LumoColumn* column)
{
	if (column == NULL)
		return;
	fInnerView->fColumns.AddItem(column);
	Invalidate();
}

void LumoTreeView::ArchiveColumnSettings(BMessage* into) const
{
	LumoColumn::archiveColumnList(&fInnerView->fColumns, into);
}

void LumoTreeView::UnarchiveColumnSettings(BMessage settings)
{
	fInnerView->MakeColumnsListEmpty();
	LumoColumn::unarchiveColumnList(&settings, &fInnerView->fColumns);
	Invalidate();
}

void LumoTreeView::SetSelectionMessage(BMessage* message)
{
	if (message == fSelectionMessage)
		return;
	delete fSelectionMessage;
	fSelectionMessage = message;
}

BMessage* LumoTreeView::SelectionMessage() const
{
	return fSelectionMessage;
}

void LumoTreeView::Select(LumoTreeNode* node)
{
	// 1.
	LumoTreeNode* selected = fInnerView->fSelectedNode;
	if (node == selected)
		return;

	// 2, 3.
	if (selected != NULL) {
		selected->SetSelected(false);
		InvalidateNode(selected);
		fInnerView->fSelectedNode = NULL;
	}
	if (node != NULL) {
		node->SetSelected(true);
		fInnerView->fSelectedNode = node;
		InvalidateNode(node);
	}

	// 4, 5. Without a selection message a selection change sends nothing:
	// Invoke(NULL) would send the invocation message instead.
	_EnsureTarget();
	if (fSelectionMessage != NULL)
		Invoke(fSelectionMessage);
}

LumoTreeNode* LumoTreeView::SelectedNode() const
{
	return fInnerView->fSelectedNode;
}

void LumoTreeView::ScrollToSelection()
{
	LumoTreeNode* selected = fInnerView->fSelectedNode;
	if (selected == NULL)
		return;
	BRect row = fInnerView->BrectAtNode(selected);
	BRect bounds = fInnerView->Bounds();
	if (row.top >= bounds.top && row.bottom <= bounds.bottom)
		return;
	fInnerView->scrollToY(row.top);
}

void LumoTreeView::InvalidateNode(const LumoTreeNode* node)
{
	fInnerView->Invalidate(fInnerView->BrectAtNode(node));
}

LumoInnerTreeView* LumoTreeView::InnerView() const
{
	return fInnerView;
}

void LumoTreeView::ShowEditorWindow(const char* title, BMessenger model, BMessage columns,
                                    LumoBox* editor, const char* settingsName, int32 uniqueId)
{
	if (uniqueId != 0 && LumoWindow::ShowUnique(uniqueId, true) != NULL)
		return;
	LumoTreeEditorWindow* window =
	    new LumoTreeEditorWindow(title, model, columns, editor, settingsName, uniqueId);
	window->Show();
}

void LumoTreeView::updateScrollBar()
{
	if (fScrollBar == NULL || fInnerView->fTreeModel == NULL)
		return;
	const float total = fInnerView->fTreeModel->GetRoot()->DisplayedKidsCount() * kRowHeight;
	const float visible = fInnerView->Bounds().Height() + 1;
	if (visible >= total) {
		fScrollBar->SetRange(0, 0);
		return;
	}
	fScrollBar->SetRange(0, total - visible);
	fScrollBar->SetProportion(visible / total);
	fScrollBar->SetSteps(kRowHeight, visible);
}

void LumoTreeView::invokeOwnMessage()
{
	_EnsureTarget();
	Invoke();
}

// A view without a target of its own reports to its window.
void LumoTreeView::_EnsureTarget()
{
	if (!Messenger().IsValid() && Looper() != NULL)
		SetTarget(Looper());
}

// LumoInnerTreeView

// What the inner view learned about long sibling lists: the children in
// order, the number of rows before each and each child's position, so that
// rows are found by binary search instead of a walk along the siblings.
// Short lists are walked. The lists on the path of an added or removed
// node are brought up to date in place; all is forgotten when the whole
// tree is replaced, and a list whose parent no longer matches what was
// recorded is rebuilt.
class LumoInnerTreeView::RowIndex
{
public:
	struct Siblings
	{
		const LumoTreeNode* firstChild = NULL;
		int32 kidsCount = -1;
		int32 count = 0;
		// Children removed since the list was built: NULL in `children`.
		int32 gaps = 0;
		std::vector<const LumoTreeNode*> children;
		// rowsBefore[i]: rows of the children before child i (their own and
		// their descendants').
		std::vector<int32> rowsBefore;
		std::unordered_map<const LumoTreeNode*, int32> position;
	};

	// Lists shorter than this are walked.
	static const int32 kIndexedLength = 64;
	// Removed subtrees up to this many descendants leave the rest known.
	static const int32 kWalkedSubtree = 4096;

	// NULL for a short list.
	const Siblings* SiblingsOf(const LumoTreeNode* parent)
	{
		auto found = fLists.find(parent);
		if (found != fLists.end() && found->second.firstChild == parent->FirstChild() &&
		    found->second.kidsCount == parent->DisplayedKidsCount())
			return found->second.children.empty() ? NULL : &found->second;
		Siblings& list = fLists[parent];
		list = Siblings();
		list.firstChild = parent->FirstChild();
		list.kidsCount = parent->DisplayedKidsCount();
		int32 count = 0;
		for (const LumoTreeNode* child = parent->FirstChild(); child != NULL;
		     child = child->NextSibling()) {
			count++;
		}
		list.count = count;
		if (count < kIndexedLength)
			return NULL;
		list.children.reserve(count);
		list.rowsBefore.reserve(count);
		list.position.reserve(count);
		int32 rows = 0;
		for (const LumoTreeNode* child = parent->FirstChild(); child != NULL;
		     child = child->NextSibling()) {
			list.position[child] = int32(list.children.size());
			list.children.push_back(child);
			list.rowsBefore.push_back(rows);
			rows += child->DisplayedKidsCount() + 1;
		}
		return &list;
	}

	// `node` (with its subtree) was just linked in, nothing was unlinked:
	// the lists on its path learn it in place of a rebuild, which for a long
	// list costs a walk along all of it. A list that was already stale, or
	// one the node does not simply extend at its end, is dropped and rebuilt
	// when next asked for.
	void NodeAdded(const LumoTreeNode* node)
	{
		const int32 delta = node->DisplayedKidsCount() + 1;
		const LumoTreeNode* child = node;
		for (const LumoTreeNode* parent = node->Parent(); parent != NULL;
		     child = parent, parent = parent->Parent()) {
			auto found = fLists.find(parent);
			if (found == fLists.end())
				continue;
			Siblings& list = found->second;
			const bool wasCurrent = list.kidsCount + delta == parent->DisplayedKidsCount() &&
			                        (list.firstChild == parent->FirstChild() || child != node);
			if (!wasCurrent) {
				fLists.erase(found);
				continue;
			}
			list.kidsCount += delta;
			if (list.children.empty()) {
				// A short list: it is walked, and only its first child and
				// count are kept. Long enough now, it is indexed when asked.
				if (child == node && ++list.count >= kIndexedLength)
					fLists.erase(found);
				continue;
			}
			if (child == node) {
				if (node->NextSibling() != NULL) {
					fLists.erase(found);
					continue;
				}
				const LumoTreeNode* last = list.children.back();
				const int32 lastRows = last != NULL ? last->DisplayedKidsCount() + 1 : 0;
				list.position[node] = int32(list.children.size());
				list.rowsBefore.push_back(list.rowsBefore.back() + lastRows);
				list.children.push_back(node);
				list.count++;
				continue;
			}
			auto at = list.position.find(child);
			if (at == list.position.end()) {
				fLists.erase(found);
				continue;
			}
			for (size_t i = size_t(at->second) + 1; i < list.rowsBefore.size(); i++)
				list.rowsBefore[i] += delta;
		}
	}

	// `node` is about to be unlinked and destroyed with its subtree. Its
	// place in its parent's list becomes a gap of no rows (NULL), which
	// binary searches pass over, so that no position has to move; a list
	// that is half gaps is dropped and rebuilt when next asked for.
	void NodeRemoving(const LumoTreeNode* node)
	{
		// The lists of the nodes that go: their keys could come back as new
		// nodes' addresses. A big subtree costs a walk as long as its
		// destruction; past that, forgetting everything is cheaper.
		const int32 descendants = node->DisplayedKidsCount();
		if (descendants > kWalkedSubtree) {
			Clear();
			return;
		}
		fLists.erase(node);
		const LumoTreeNode* walk = node;
		for (int32 i = 0; i < descendants && walk != NULL; i++) {
			walk = walk->DfsNextNode();
			fLists.erase(walk);
		}

		const int32 delta = descendants + 1;
		const LumoTreeNode* child = node;
		for (const LumoTreeNode* parent = node->Parent(); parent != NULL;
		     child = parent, parent = parent->Parent()) {
			auto found = fLists.find(parent);
			if (found == fLists.end())
				continue;
			Siblings& list = found->second;
			if (list.kidsCount != parent->DisplayedKidsCount() ||
			    list.firstChild != parent->FirstChild()) {
				fLists.erase(found);
				continue;
			}
			list.kidsCount -= delta;
			if (child == node) {
				if (list.firstChild == node)
					list.firstChild = node->NextSibling();
				list.count--;
			}
			if (list.children.empty())
				continue;
			auto at = list.position.find(child);
			if (at == list.position.end()) {
				fLists.erase(found);
				continue;
			}
			const size_t place = size_t(at->second);
			for (size_t i = place + 1; i < list.rowsBefore.size(); i++)
				list.rowsBefore[i] -= delta;
			if (child == node) {
				list.position.erase(at);
				list.children[place] = NULL;
				if (++list.gaps * 2 > int32(list.children.size()))
					fLists.erase(found);
			}
		}
	}

	void Clear() { fLists.clear(); }

private:
	std::unordered_map<const LumoTreeNode*, Siblings> fLists;
};

LumoInnerTreeView::LumoInnerTreeView(BRect frame)
    : BView(frame, "inner_view", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_NAVIGABLE), fTreeModel(NULL),
      fColumns(20), fFillerColumn("", 0, B_ANY_TYPE, ".."), fSelectedNode(NULL),
      fRowIndex(new RowIndex)
{
}

LumoInnerTreeView::~LumoInnerTreeView()
{
	MakeColumnsListEmpty();
	delete fTreeModel;
	delete fRowIndex;
}

LumoTreeModel* LumoInnerTreeView::Model() const
{
	return fTreeModel;
}

const BList* LumoInnerTreeView::Columns() const
{
	return &fColumns;
}

const LumoColumn* LumoInnerTreeView::FillerColumn() const
{
	return &fFillerColumn;
}

LumoTreeNode* LumoInnerTreeView::SelectedNode() const
{
	return fSelectedNode;
}

void LumoInnerTreeView::MakeColumnsListEmpty()
{
	for (int32 i = 0; i < fColumns.CountItems(); i++)
		delete static_cast<LumoColumn*>(fColumns.ItemAt(i));
	fColumns.MakeEmpty();
}

void LumoInnerTreeView::shapeChanged()
{
	fRowIndex->Clear();
}

void LumoInnerTreeView::nodeAdded(const LumoTreeNode* node)
{
	fRowIndex->NodeAdded(node);
}

void LumoInnerTreeView::nodeRemoving(const LumoTreeNode* node)
{
	fRowIndex->NodeRemoving(node);
}

LumoTreeView* LumoInnerTreeView::treeView() const
{
	BView* scrollView = Parent();
	return scrollView != NULL ? dynamic_cast<LumoTreeView*>(scrollView->Parent()) : NULL;
}

BRect LumoInnerTreeView::BrectAtNode(const LumoTreeNode* node) const
{
	BRect bounds = Bounds();
	// Rows before the node: at every level, those of the siblings before it
	// and its parent's own row.
	int32 rows = -1;
	for (const LumoTreeNode* walk = node; walk != NULL && walk->Parent() != NULL;
	     walk = walk->Parent()) {
		const LumoTreeNode* parent = walk->Parent();
		if (const RowIndex::Siblings* list = fRowIndex->SiblingsOf(parent)) {
			auto found = list->position.find(walk);
			if (found != list->position.end())
				rows += list->rowsBefore[found->second];
		} else {
			for (const LumoTreeNode* sibling = parent->FirstChild();
			     sibling != NULL && sibling != walk; sibling = sibling->NextSibling()) {
				rows += sibling->DisplayedKidsCount() + 1;
			}
		}
		rows += 1;
	}
	const float top = rows * kRowHeight;
	return BRect(bounds.left, top, bounds.right, top + kRowHeight - 1);
}

LumoTreeNode* LumoInnerTreeView::nodeAtPoint(BPoint point) const
{
	if (fTreeModel == NULL)
		return NULL;
	// Truncated toward zero, so a point just above the first row is in it.
	const int32 row = int32(point.y / kRowHeight);
	if (row < 0)
		return NULL;
	const LumoTreeNode* parent = fTreeModel->GetRoot();
	// Row of the parent's first child.
	int32 index = 0;
	while (parent != NULL) {
		if (row >= index + parent->DisplayedKidsCount())
			return NULL;
		const LumoTreeNode* walk = NULL;
		if (const RowIndex::Siblings* list = fRowIndex->SiblingsOf(parent)) {
			// The last child whose first row is at or above the row.
			auto after =
			    std::upper_bound(list->rowsBefore.begin(), list->rowsBefore.end(), row - index);
			int32 i = int32(after - list->rowsBefore.begin()) - 1;
			// A gap has no rows, so the last entry at or above the row is
			// a node.
			walk = list->children[i];
			index += list->rowsBefore[i];
		} else {
			walk = parent->FirstChild();
			while (walk != NULL && row >= index + walk->DisplayedKidsCount() + 1) {
				index += walk->DisplayedKidsCount() + 1;
				walk = walk->NextSibling();
			}
		}
		if (walk == NULL)
			return NULL;
		if (row == index)
			return const_cast<LumoTreeNode*>(walk);
		TREEVIEW_ASSERT(walk->FirstChild() != NULL, "walk->FirstChild()");
		index += 1;
		parent = walk;
	}
	return NULL;
}

void LumoInnerTreeView::Draw(BRect update)
{
	// 1, 2.
	SetHighColor(0, 0, 0, 255);
	const float y0 = int32(update.top / kRowHeight) * kRowHeight;
	const LumoTreeNode* node = nodeAtPoint(BPoint(0, y0));
	if (node == NULL)
		return;

	// 3, 4.
	int32 level = -1;
	for (const LumoTreeNode* up = node->Parent(); up != NULL; up = up->Parent())
		level++;
	const BRect bounds = Bounds();
	BRect row(0, y0, bounds.right - bounds.left, y0 + kRowHeight - 1);

	// 5. Down to the bottom of what can be seen, not only of the update.
	int32 delta = 0;
	while (node != NULL && row.Intersects(bounds)) {
		level += delta;
		const float indentation = indentationOf(level);
		node->DrawInto(this, BRect(row.left + indentation, row.top, row.right, row.bottom),
		               &fColumns);
		if (node->FirstChild() != NULL)
			DrawLatch(BRect(indentation - 12, row.top + 1, indentation - 4, row.bottom), true);
		row.OffsetBy(0, kRowHeight);
		node = node->DfsNextNode(&delta);
	}
}

void LumoInnerTreeView::DrawLatch(BRect frame, bool expanded)
{
	SetHighColor(200, 200, 200, 255);
	if (expanded) {
		frame.InsetBy(0, 4);
		const BPoint a(frame.left, frame.top);
		const BPoint b(frame.right, frame.top);
		const BPoint c((frame.left + frame.right) / 2, frame.bottom);
		FillTriangle(a, b, c);
		SetHighColor(0, 0, 0, 255);
		StrokeTriangle(a, b, c);
	} else {
		frame.InsetBy(2, 2);
		const BPoint a(frame.left, frame.top);
		const BPoint b(frame.left, frame.bottom);
		const BPoint c(frame.right, (frame.top + frame.bottom) / 2);
		FillTriangle(a, b, c);
		SetHighColor(0, 0, 0, 255);
		StrokeTriangle(a, b, c);
	}
}

void LumoInnerTreeView::selectNode(LumoTreeNode* node)
{
	LumoTreeView* view = treeView();
	if (view == NULL)
		return;
	view->Select(node);
	view->ScrollToSelection();
}

void LumoInnerTreeView::MouseDown(BPoint where)
{
	MakeFocus(true);
	selectNode(nodeAtPoint(where));
	BMessage* current = Window() != NULL ? Window()->CurrentMessage() : NULL;
	int32 clicks = 0;
	if (current != NULL && current->FindInt32("clicks", &clicks) == B_OK && clicks == 2) {
		if (LumoTreeView* view = treeView())
			view->invokeOwnMessage();
	}
}

void LumoInnerTreeView::MakeFocus(bool focused)
{
	BView::MakeFocus(focused);
	if (BScrollView* scrollView = dynamic_cast<BScrollView*>(Parent()))
		scrollView->SetBorderHighlighted(focused);
}

void LumoInnerTreeView::WindowActivated(bool active)
{
	if (active)
		return;
	if (BScrollView* scrollView = dynamic_cast<BScrollView*>(Parent()))
		scrollView->SetBorderHighlighted(false);
}

void LumoInnerTreeView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes < 1 || fTreeModel == NULL) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	const BRect bounds = Bounds();
	LumoTreeNode* root = fTreeModel->GetRoot();
	switch (bytes[0]) {
	case B_HOME:
		scrollToY(0);
		break;
	case B_END:
		scrollToY(9999999);
		break;
	case B_PAGE_UP:
		scrollToY(bounds.top - (bounds.bottom - bounds.top));
		break;
	case B_PAGE_DOWN:
		scrollToY(bounds.top + (bounds.bottom - bounds.top));
		break;
	case B_UP_ARROW:
		if (fSelectedNode != NULL) {
			if (fSelectedNode != root->FirstChild())
				selectNode(previousNode(fSelectedNode));
		} else if (root->FirstChild() != NULL) {
			LumoTreeNode* last = root;
			while (last->FirstChild() != NULL)
				last = lastChildOf(last);
			selectNode(last);
		}
		break;
	case B_DOWN_ARROW:
		if (fSelectedNode != NULL) {
			if (LumoTreeNode* next = fSelectedNode->DfsNextNode(NULL))
				selectNode(next);
		} else {
			selectNode(root->FirstChild());
		}
		break;
	case B_SPACE:
		if (LumoTreeView* view = treeView())
			view->invokeOwnMessage();
		break;
	default:
		BView::KeyDown(bytes, numBytes);
	}
}

// The platform's ScrollTo does not keep to the scroll bar's range; the
// view does, so that End or a selected last row does not scroll the rows
// out of sight.
void LumoInnerTreeView::scrollToY(float y)
{
	if (BScrollBar* bar = ScrollBar(B_VERTICAL)) {
		float min = 0;
		float max = 0;
		bar->GetRange(&min, &max);
		y = std::max(min, std::min(max, y));
	}
	ScrollTo(0, y);
}

LumoTreeNode* LumoInnerTreeView::lastChildOf(const LumoTreeNode* parent) const
{
	if (const RowIndex::Siblings* list = fRowIndex->SiblingsOf(parent)) {
		for (auto last = list->children.rbegin(); last != list->children.rend(); ++last) {
			if (*last != NULL)
				return const_cast<LumoTreeNode*>(*last);
		}
		return NULL;
	}
	LumoTreeNode* child = const_cast<LumoTreeNode*>(parent->FirstChild());
	while (child != NULL && child->NextSibling() != NULL)
		child = child->NextSibling();
	return child;
}

// The depth-first predecessor: the previous sibling's last descendant, or
// the parent when the node is a first child.
LumoTreeNode* LumoInnerTreeView::previousNode(const LumoTreeNode* node) const
{
	LumoTreeNode* parent = node->Parent();
	if (parent == NULL)
		return NULL;
	LumoTreeNode* previous = NULL;
	if (const RowIndex::Siblings* list = fRowIndex->SiblingsOf(parent)) {
		auto found = list->position.find(node);
		for (int32 i = found != list->position.end() ? found->second - 1 : -1;
		     i >= 0 && previous == NULL; i--) {
			previous = const_cast<LumoTreeNode*>(list->children[i]);
		}
	} else {
		for (LumoTreeNode* child = parent->FirstChild(); child != NULL && child != node;
		     child = child->NextSibling()) {
			previous = child;
		}
	}
	if (previous == NULL)
		return parent;
	while (previous->FirstChild() != NULL)
		previous = lastChildOf(previous);
	return previous;
}
