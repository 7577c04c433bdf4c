/*
 * Keeps an ordered tree in memory and turns it into nested messages and back. Each node links to
 * its parent, first child and next sibling, and owns its children; the linking methods keep the
 * descendant counts and the last-child shortcut in step with those links. Message nodes add a
 * BMessage of plain cells: archiving nests the children's archives beside the cells, reading
 * splits the two apart again, and drawing shows the cells as one row. Walks over levels use loops
 * or a stack of their own, so a deep tree does not use up the call stack.
 */
#include "LumoTreeNode.h"

#include "LumoColumn.h"

#include <Debug.h>
#include <Font.h>
#include <GraphicsDefs.h>
#include <InterfaceDefs.h>
#include <List.h>
#include <String.h>
#include <View.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

// As ASSERT, reporting the library's own source path.
#ifndef NDEBUG
#define NODE_ASSERT(E)                                                                             \
	((E) ? true : (_debuggerAssert("lumotree/LumoTreeNode", __LINE__, #E), false))
#else
// Still evaluates the expression and yields its result, because callers branch on it: without
// assertions a bad argument is refused silently instead of reported.
#define NODE_ASSERT(E) ((E) ? true : false)
#endif

namespace {

const rgb_color kBlack = {0, 0, 0, 0};
const rgb_color kWhite = {255, 255, 255, 0};
const char* const kChildField = "entry";

bool hasMessageField(const BMessage& message)
{
	const char* name;
	type_code type;
	return message.GetInfo(B_MESSAGE_TYPE, 0, &name, &type) == B_OK;
}

} // namespace

// #pragma mark - LumoTreeNode

LumoTreeNode::LumoTreeNode()
    : nextSibling(NULL), fFirstChild(NULL), fParent(NULL), fSelected(false), fDescendantCount(0),
      fLastChild(NULL)
{
}

// Takes the following siblings along as well as the descendants, so a node must be unlinked with
// RemoveChild before it is deleted alone.
LumoTreeNode::~LumoTreeNode()
{
	destroyLinked();
}

void LumoTreeNode::destroyLinked()
{
	// Everything still to destroy is kept as one list through nextSibling:
	// each node's children are spliced in right behind it before it goes, so
	// neither deep chains nor long sibling lists recurse.
	LumoTreeNode* pending = nextSibling;
	// The children go in front of the siblings: with children A, B and sibling C, the pending list
	// is A, B, C.
	if (fFirstChild != NULL) {
		lastChild()->nextSibling = nextSibling;
		pending = fFirstChild;
	}
	nextSibling = NULL;
	fFirstChild = NULL;
	fLastChild = NULL;
	while (pending != NULL) {
		LumoTreeNode* node = pending;
		if (node->fFirstChild != NULL) {
			node->lastChild()->nextSibling = node->nextSibling;
			node->nextSibling = node->fFirstChild;
		}
		pending = node->nextSibling;
		// With its links cleared, the node's own destructor finds nothing left to destroy, so the
		// delete does not recurse.
		node->nextSibling = NULL;
		node->fFirstChild = NULL;
		node->fLastChild = NULL;
		delete node;
	}
}

// fLastChild is a shortcut that counts only while nothing follows it; otherwise the list is walked
// from the first child.
LumoTreeNode* LumoTreeNode::lastChild() const
{
	LumoTreeNode* last = fLastChild;
	if (last == NULL || last->nextSibling != NULL) {
		last = fFirstChild;
		while (last != NULL && last->nextSibling != NULL)
			last = last->nextSibling;
	}
	return last;
}

// A node's count leaves out the node itself, so linking a child that has 2 descendants passes 3,
// and this node and its ancestors all grow by 3.
void LumoTreeNode::addToCounts(int32 delta)
{
	for (LumoTreeNode* node = this; node != NULL; node = node->fParent)
		node->fDescendantCount += delta;
}

void LumoTreeNode::AddChild(LumoTreeNode* child)
{
	if (child == NULL)
		return;
	addToCounts(child->fDescendantCount + 1);
	child->fParent = this;
	if (fFirstChild == NULL)
		fFirstChild = child;
	else
		lastChild()->nextSibling = child;
	fLastChild = child;
	// A child that arrives with siblings of its own brings them along.
	while (fLastChild->nextSibling != NULL)
		fLastChild = fLastChild->nextSibling;
}

// Both checks come before any change, so a refused node stays unlinked here and still belongs to
// the caller.
void LumoTreeNode::AddChildBeside(LumoTreeNode* ownership, LumoTreeNode* beside_this_one)
{
	if (ownership == NULL)
		return;
	// Linking either way round would corrupt the lists or the counts.
	if (!NODE_ASSERT(NULL == ownership->nextSibling))
		return;
	if (beside_this_one != NULL && !NODE_ASSERT(beside_this_one->Parent() == this))
		return;

	addToCounts(ownership->fDescendantCount + 1);
	ownership->fParent = this;
	if (beside_this_one != NULL) {
		// The new node takes over the rest of the list before the neighbour points to it; the
		// other order would lose that rest.
		ownership->nextSibling = beside_this_one->nextSibling;
		beside_this_one->nextSibling = ownership;
	} else {
		ownership->nextSibling = fFirstChild;
		fFirstChild = ownership;
	}
	if (ownership->nextSibling == NULL)
		fLastChild = ownership;
}

void LumoTreeNode::RemoveChild(LumoTreeNode* child)
{
	if (child == NULL || child->fParent != this)
		return;
	LumoTreeNode* previous = NULL;
	LumoTreeNode* node = fFirstChild;
	while (node != NULL && node != child) {
		previous = node;
		node = node->nextSibling;
	}
	// The child names this node as parent but is not in its list: nothing changes, and its parent
	// pointer stays set, which is how the model's destroy operations tell that they must not
	// delete it.
	if (node == NULL)
		return;

	addToCounts(-(child->fDescendantCount + 1));
	if (previous != NULL)
		previous->nextSibling = child->nextSibling;
	else
		fFirstChild = child->nextSibling;
	if (fLastChild == child)
		fLastChild = previous;
	// The child leaves as a tree of its own, with its subtree, and now belongs to the caller.
	// Clearing nextSibling keeps a later delete from reaching its former siblings.
	child->fParent = NULL;
	child->nextSibling = NULL;
	child->fSelected = false;
}

// Pre-order successor. The delta is 1 for a step down, 0 for a sibling and negative for a climb:
// from depth 3, when neither the node nor its parent has a next sibling but the grandparent has,
// it is -2 and the result is at depth 1.
LumoTreeNode* LumoTreeNode::dfsNextNode(int32* depthDelta) const
{
	int32 delta = 0;
	LumoTreeNode* next = NULL;
	if (fFirstChild != NULL) {
		delta = 1;
		next = fFirstChild;
	} else {
		const LumoTreeNode* node = this;
		while (node != NULL && node->nextSibling == NULL) {
			delta--;
			node = node->fParent;
		}
		if (node != NULL)
			next = node->nextSibling;
	}
	if (depthDelta != NULL)
		*depthDelta = delta;
	return next;
}

LumoTreeNode* LumoTreeNode::dfsPrevNode() const
{
	// The same node as walking forward from the root until the successor is
	// this one, found from the parent's list: the previous sibling's last
	// descendant, or the parent for a first child.
	if (fParent == NULL)
		return NULL;
	if (fParent->fFirstChild == this)
		return fParent;
	// Siblings link forward only, so finding the previous one costs a walk from the first child.
	LumoTreeNode* previous = fParent->fFirstChild;
	while (previous != NULL && previous->nextSibling != this)
		previous = previous->nextSibling;
	if (previous == NULL)
		return NULL;
	while (previous->fFirstChild != NULL)
		previous = previous->lastChild();
	return previous;
}

// A node without a parent stores nothing, and FindNodeWithPath reads the absent field as the root.
// The field should not exist in the message beforehand, since the indices are appended to it.
void LumoTreeNode::StorePathInto(BMessage* into, const char* name) const
{
	if (into == NULL || name == NULL)
		return;
	// Collected bottom up, stored top down; no recursion per level.
	std::vector<int32> indices;
	for (const LumoTreeNode* node = this; node->fParent != NULL; node = node->fParent) {
		int32 index = 0;
		const LumoTreeNode* iterator = node->fParent->fFirstChild;
		while (iterator != NULL && iterator != node) {
			iterator = iterator->nextSibling;
			index++;
		}
		if (!NODE_ASSERT(iterator))
			return;
		// For the third child of the first top-level node this collects 2, then 0; the reversed
		// loop below stores 0, 2.
		indices.push_back(index);
	}
	for (auto index = indices.rbegin(); index != indices.rend(); ++index)
		into->AddInt32(name, *index);
}

// #pragma mark - LumoMessageTreeNode

LumoMessageTreeNode::LumoMessageTreeNode(const BMessage& cells)
{
	SetAs(&cells);
}

LumoMessageTreeNode::~LumoMessageTreeNode() {}

void LumoMessageTreeNode::stripMessageFields(BMessage* message)
{
	const char* name;
	type_code type;
	// skip
	while (message->GetInfo(B_MESSAGE_TYPE, 0, &name, &type) == B_OK) {
		// The name lives in the field being removed.
		std::string copy(name);
		// Removes every item under the name, so the next message field moves to index 0. A failed
		// removal has to end the loop, which would otherwise find the same field again.
		if (message->RemoveName(copy.c_str()) != B_OK)
			break;
	}
}

// Field by field, so that the children are not copied only to be removed.
void LumoMessageTreeNode::cellsOfArchive(const BMessage& archive, BMessage* cells)
{
	// Emptied before the archive is read, so the two must be different messages.
	cells->MakeEmpty();
	cells->what = archive.what;
	const char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; archive.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		if (type == B_MESSAGE_TYPE)
			continue;
		bool fixedSize = false;
		type_code ignored;
		archive.GetInfo(name, &ignored, &fixedSize);
		for (int32 j = 0; j < count; j++) {
			const void* data;
			ssize_t size;
			if (archive.FindData(name, type, j, &data, &size) != B_OK)
				break;
			cells->AddData(name, type, data, size, fixedSize, count);
		}
	}
}

void LumoMessageTreeNode::SetAs(const BMessage* cells)
{
	if (cells == NULL)
		return;
	// Copied first and checked on the copy, so the caller's message stays as it is. The node's
	// children are not touched.
	colCells = *cells;
	const char* name;
	type_code type;
	if (!NODE_ASSERT(colCells.GetInfo(B_MESSAGE_TYPE, 0, &name, &type) < B_OK))
		stripMessageFields(&colCells);
}

status_t LumoMessageTreeNode::Archive(BMessage* into, bool deep) const
{
	return archiveLevels(into, deep ? INT32_MAX : 0, NULL);
}

// `levels` counts the levels below this node: 0 gives its cells alone, 1 adds its children. On
// failure `into` holds only this node's cells, but `cut` may already have gained nodes, so the
// caller must empty it before another try.
status_t LumoMessageTreeNode::archiveLevels(BMessage* into, int32 levels, BList* cut) const
{
	if (into == NULL)
		return B_BAD_VALUE;

	// Post-order without recursion: a node's archive is complete when its
	// last child's archive has been added to it. Frames sit in a deque, which
	// never moves them while the stack grows.
	struct Frame
	{
		explicit Frame(const LumoMessageTreeNode* node)
		    : node(node), archive(*node->CollCells()), next(node->FirstChild())
		{
		}
		const LumoMessageTreeNode* node;
		BMessage archive;
		const LumoTreeNode* next;
	};
	std::deque<Frame> stack;
	stack.emplace_back(this);
	while (true) {
		Frame& top = stack.back();
		const LumoMessageTreeNode* child = dynamic_cast<const LumoMessageTreeNode*>(top.next);
		// The stack size is the depth of the top node plus one. `cut` receives the node whose
		// children are left out, not the children, and once only, since its frame is finished
		// right after.
		if (child != NULL && (int32)stack.size() > levels) {
			if (cut != NULL)
				cut->AddItem(const_cast<LumoMessageTreeNode*>(top.node));
			child = NULL;
		}
		if (child != NULL) {
			// Moved on before the push, so that the parent resumes at the following child when
			// this one's frame is gone.
			top.next = child->NextSibling();
			stack.emplace_back(child);
			continue;
		}
		if (stack.size() == 1)
			break;
		Frame& parent = stack[stack.size() - 2];
		status_t status = parent.archive.AddMessage(kChildField, &top.archive);
		if (status != B_OK) {
			// Deeper than the platform nests messages: no truncated archive.
			*into = colCells;
			return status;
		}
		stack.pop_back();
	}
	*into = stack.back().archive;
	return B_OK;
}

// Appends to the children already there; SetRootAs empties the root first. Message fields of
// whatever name are read, in field order and then item order, so siblings keep the order in which
// they were archived.
void LumoMessageTreeNode::SetChildrenRec(const BMessage* archive)
{
	if (archive == NULL)
		return;

	// One frame per level being read: the node that receives the children,
	// its archive, and where the reading stands in it.
	struct Frame
	{
		LumoMessageTreeNode* node = NULL;
		BMessage item;
		const BMessage* archive = NULL;
		int32 field = 0;
		const char* name = NULL;
		int32 index = 0;
	};
	std::deque<Frame> stack;
	stack.emplace_back();
	stack.back().node = this;
	stack.back().archive = archive;
	while (!stack.empty()) {
		Frame& top = stack.back();
		if (top.name == NULL) {
			type_code type;
			if (top.archive->GetInfo(B_MESSAGE_TYPE, top.field, &top.name, &type) != B_OK) {
				stack.pop_back();
				continue;
			}
			top.index = 0;
		}
		// The frame is pushed before it is known whether another item exists, so that the message
		// is read straight into its final place; the node's children are later read from there.
		// With two items, the read at index 2 fails, the frame is dropped and the next field is
		// tried.
		stack.emplace_back();
		Frame& child = stack.back();
		if (top.archive->FindMessage(top.name, top.index, &child.item) != B_OK) {
			stack.pop_back();
			top.field++;
			top.name = NULL;
			continue;
		}
		top.index++;
		BMessage cells;
		cellsOfArchive(child.item, &cells);
		child.node = new LumoMessageTreeNode(cells);
		top.node->AddChild(child.node);
		child.archive = &child.item;
		if (!hasMessageField(child.item))
			stack.pop_back();
	}
}

void LumoMessageTreeNode::MakeEmpty()
{
	colCells = BMessage();
	fDescendantCount = 0;
	// Detached before the delete, which destroys the whole sibling list through its first node.
	LumoTreeNode* first = fFirstChild;
	fFirstChild = NULL;
	fLastChild = NULL;
	delete first;
}

void LumoMessageTreeNode::DrawInto(BView* view, BRect frame, const BList* columns) const
{
	if (view == NULL)
		return;
	rgb_color background =
	    IsSelected() ? tint_color(ui_color(B_MENU_BACKGROUND_COLOR), B_DARKEN_2_TINT) : kWhite;
	view->SetHighColor(background);
	view->FillRect(frame.InsetByCopy(-2, 0), B_SOLID_HIGH);
	view->SetHighColor(kBlack);
	// Text is smoothed against the low colour, so it has to match the row's background.
	view->SetLowColor(background);
	if (columns == NULL)
		return;

	float x = 0;
	for (int32 i = 0; i < columns->CountItems(); i++) {
		const LumoColumn* column = static_cast<const LumoColumn*>(columns->ItemAt(i));
		if (column == NULL)
			continue;
		// Only the first column is indented by frame.left; later ones start at the sum of the
		// widths before them. With frame.left 20 and widths of 100, the first text starts at 20
		// with 77 left for it, and the second column starts at 100.
		float left = i == 0 ? frame.left : 0;
		float width = column->Width();
		const char* field = column->BMessageFieldName();
		if (field == NULL)
			field = "";
		view->MovePenTo(x + left, frame.bottom - 3);
		switch (column->BMessageFieldType()) {
		case B_STRING_TYPE: {
			BString text;
			colCells.FindString(field, &text);
			// Measured with be_plain_font, so the text fits only if the view draws in that font.
			be_plain_font->TruncateString(&text, B_TRUNCATE_END, width - left - 3);
			view->DrawString(text.String());
			break;
		}
		case B_BOOL_TYPE: {
			bool value;
			if (colCells.FindBool(field, &value) != B_OK)
				view->DrawString("-");
			else
				view->DrawString(value ? "\xE2\x88\x9A" : ".");
			break;
		}
		case B_INT32_TYPE: {
			int32 value;
			if (colCells.FindInt32(field, &value) != B_OK) {
				view->DrawString("-");
			} else {
				char text[16];
				// The longest int32, -2147483648, takes 12 bytes with its terminator.
				snprintf(text, sizeof(text), "%ld", (long)value);
				view->DrawString(text);
			}
			break;
		}
		case B_RGB_COLOR_TYPE: {
			// The colour is kept in an int32 cell whose four bytes are copied in memory order into
			// the rgb_color, so whoever writes the cell must pack it the same way.
			int32 value;
			if (colCells.FindInt32(field, &value) != B_OK)
				break;
			rgb_color color;
			memcpy(&color, &value, sizeof(color));
			// For a later column at 100 with width 50, the outline runs from 105 to 144 and the
			// fill from 106 to 143.
			BRect swatch(x + left, frame.top, x + width - 1, frame.bottom);
			swatch.InsetBy(5, 3);
			view->StrokeRect(swatch, B_SOLID_HIGH);
			swatch.InsetBy(1, 1);
			view->SetHighColor(color);
			view->FillRect(swatch, B_SOLID_HIGH);
			// The following columns draw their text in the high colour, so black is put back.
			view->SetHighColor(kBlack);
			break;
		}
		default:
			view->DrawString("##unsupported datatype##");
			break;
		}
		x += width;
	}
}
