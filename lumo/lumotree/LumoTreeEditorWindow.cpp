/*
 * Runs a window with a tree view, a column of buttons and an editor box for the selected entry.
 * The constructor only posts a message; the content is built when the window's own thread handles
 * it, so the tree view is NULL until then. Buttons do not change the tree here: each edit becomes
 * a script message, carrying the path of the node concerned, that goes to the server. In the other
 * direction, a selection change arrives as a message and refills the editor from the selected
 * node.
 */
#include "LumoTreeEditorWindow.h"

#include <Button.h>
#include <Screen.h>
#include <TextControl.h>

#include <algorithm>

#include "LumoBox.h"
#include "LumoColumn.h"
#include "LumoTreeModel.h"
#include "LumoTreeNode.h"
#include "LumoTreeView.h"

namespace {

// Codes the window sends to itself, from its constructor, buttons and tree view. The script codes
// below them are the ones that go to the server.
enum
{
	kBuildContent = 'p__1',
	kAppendChild = 'p__2',
	kAppendSibling = 'p__3',
	kSetCells = 'p__4',
	kCut = 'p__5',
	kPasteAsChild = 'p__6',
	kPasteAsSibling = 'p__7',
	kSelectionChanged = 'p__8'
};

const uint32 kAddChildScript = kLumoTreeAddChild;
const uint32 kSetValueScript = kLumoTreeSetValue;
const uint32 kDestroyLeafScript = kLumoTreeDestroyLeaf;

const char* const kIndices = "indices_array";
// Rows a new window shows at least.
const float kFittedRows = 10;
const char* const kEntry = "entry";

} // namespace

LumoTreeEditorWindow::LumoTreeEditorWindow(const char* title, BMessenger model, BMessage columns,
                                           LumoBox* editor, const char* settingsName,
                                           int32 uniqueId)
    : LumoWindow(title, true, settingsName, uniqueId), fServer(model), fEditor(editor),
      fTreeView(NULL)
{
	BMessage build(kBuildContent);
	build.AddMessage("cols", &columns);
	// PostMessage() copies the message, so the local one may go out of scope before the window's
	// thread reads it.
	PostMessage(&build);
}

LumoTreeEditorWindow::~LumoTreeEditorWindow()
{
	// An editor box handed in but never shown is still the window's.
	if (fEditor != NULL && fEditor->Window() == NULL && fEditor->Parent() == NULL)
		delete fEditor;
}

LumoTreeView* LumoTreeEditorWindow::TreeView() const
{
	return fTreeView;
}

LumoBox* LumoTreeEditorWindow::EditorBox() const
{
	return fEditor;
}

const BMessage* LumoTreeEditorWindow::Clipboard() const
{
	return &fClipboard;
}

void LumoTreeEditorWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kBuildContent: {
		BMessage columns;
		message->FindMessage("cols", &columns);
		buildContent(&columns);
		break;
	}
	case kAppendChild: {
		// Unlike the other edits, this one needs no selection: with none, the script goes out
		// without a path.
		BMessage script(kAddChildScript);
		BMessage empty;
		script.AddMessage(kEntry, &empty);
		if (fTreeView != NULL && fTreeView->SelectedNode() != NULL)
			fTreeView->SelectedNode()->StorePathInto(&script, kIndices);
		sendScript(&script);
		break;
	}
	case kAppendSibling:
	case kPasteAsSibling: {
		// Both go to the end of the selection's parent, not right after it.
		LumoTreeNode* selected = selectionWithParent();
		if (selected == NULL)
			break;
		BMessage script(kAddChildScript);
		BMessage empty;
		// A paste sends the clipboard's cells as the new entry, a plain append sends an empty
		// message; the rest of the script is the same.
		script.AddMessage(kEntry, message->what == kPasteAsSibling ? &fClipboard : &empty);
		selected->Parent()->StorePathInto(&script, kIndices);
		sendScript(&script);
		break;
	}
	case kSetCells: {
		LumoTreeNode* selected = selectionWithParent();
		if (selected == NULL || fEditor == NULL)
			break;
		// The editor's state serves directly as the entry's new cells, which works because each
		// control bears the name of its cell.
		BMessage cells;
		fEditor->ArchiveState(&cells);
		BMessage script(kSetValueScript);
		script.AddMessage(kEntry, &cells);
		selected->StorePathInto(&script, kIndices);
		sendScript(&script);
		break;
	}
	case kCut: {
		LumoTreeNode* selected = selectionWithParent();
		if (selected == NULL)
			break;
		// The cells are copied before the script goes out, so the clipboard does not depend on the
		// node living on. A node of another type leaves the earlier clipboard contents in place.
		if (LumoMessageTreeNode* node = dynamic_cast<LumoMessageTreeNode*>(selected))
			fClipboard = *node->CollCells();
		BMessage script(kDestroyLeafScript);
		selected->StorePathInto(&script, kIndices);
		sendScript(&script);
		// The server keeps a node with children; say so rather than let the
		// cut look done.
		if (selected->FirstChild() != NULL)
			SetStatus("The entry was kept: it has children. Its cells are in the clipboard.");
		break;
	}
	case kPasteAsChild:
		break;
	case kSelectionChanged:
		loadEditor();
		break;
	default:
		// The base class must still see everything else, as it passes on the observer notices.
		LumoWindow::MessageReceived(message);
	}
}

void LumoTreeEditorWindow::buildContent(const BMessage* columns)
{
	// Building twice would make SetRoot() delete the first box tree, and with it the editor that
	// fEditor still points to.
	if (fTreeView != NULL)
		return;

	// 1, 2.
	LumoBox* root = new LumoBox();
	root->SetLabel("tree");
	// The row stays open while the button box is filled, so the buttons land inside it; the two
	// CloseBox() calls below close the button box first, then the row.
	LumoBox* row = root->OpenHorizontalBox(NULL, 1, NULL);
	root->OpenVerticalBox(NULL, 0, NULL);

	// 3.
	root->AddButton("Append Sibling", NULL, "appends an entry", kAppendSibling);
	root->AddButton("Append Child", NULL, "appends an entry child of the currently selected node",
	                kAppendChild);
	root->AddButton("Set", NULL, "Affects editor.archive() to the selected() LumoTreeNode.",
	                kSetCells);
	root->AddButton("Cut", NULL, "Cut the selected entry into local clipboard", kCut);
	root->AddButton("#Paste as child", NULL,
	                "Paste the local clipboard's contents into a newly created child",
	                kPasteAsChild);
	root->AddButton("Paste as sibling", NULL,
	                "Paste the local clipboard's contents into a newly created sibling, below",
	                kPasteAsSibling);
	root->CloseBox();

	// 4. Each control is named like its cell, so the editor's state holds
	// one string per column under the cell's name.
	if (fEditor == NULL) {
		fEditor = new LumoBox();
		const char* name;
		// The first index without a name ends the loop; a message without "field_names" gives an
		// empty editor box.
		for (int32 i = 0; columns->FindString("field_names", i, &name) == B_OK; i++) {
			const char* label = "";
			columns->FindString("field_labels", i, &label);
			fEditor->AddTextControl(label, name, "This is a generic string editor", 0);
		}
	}

	// 5, 6.
	root->CloseBox();
	// This attaches the boxes to the window, so the row already belongs to it when the tree view
	// is built there.
	SetRoot(root);
	fTreeView = new LumoTreeView(row, fServer);

	// 7, 8.
	fTreeView->UnarchiveColumnSettings(*columns);
	fTreeView->SetSelectionMessage(new BMessage(kSelectionChanged));
	// From here on the editor has a parent and is deleted with the window's views; the
	// destructor's own delete no longer applies.
	root->AddView(fEditor, NULL, NULL);
	fitTreeView();
}

// A tree view asks for no more than 50 x 70 pixels; grow the window, within
// the screen, until it shows all its columns and a few rows.
void LumoTreeEditorWindow::fitTreeView()
{
	float columnsWidth = 0;
	const BList* columns = fTreeView->InnerView()->Columns();
	for (int32 i = 0; i < columns->CountItems(); i++)
		columnsWidth += static_cast<const LumoColumn*>(columns->ItemAt(i))->Width();
	const BRect inner = fTreeView->InnerView()->Bounds();
	// Width() of a rectangle is one less than the pixels it covers, hence the extra 1. Columns of
	// 200 and 100 in a view 50 pixels wide (Width() 49) give 300 - 49 - 1 = 250 to add.
	float dx = std::max(0.0f, columnsWidth - inner.Width() - 1);
	float dy = std::max(0.0f, kFittedRows * 14 - inner.Height() - 1);
	const BRect screen = BScreen(this).Frame();
	const BRect frame = Frame();
	// Only the room right of and below the window counts, as it is not moved. With the screen
	// ending at 1023 and the frame at 900, at most 123 is added; a window already past the edge
	// gets 0, not a negative amount.
	dx = std::min(dx, std::max(0.0f, screen.right - frame.right));
	dy = std::min(dy, std::max(0.0f, screen.bottom - frame.bottom));
	if (dx > 0 || dy > 0)
		ResizeBy(dx, dy);
}

void LumoTreeEditorWindow::loadEditor()
{
	if (fEditor == NULL || fTreeView == NULL)
		return;
	// Cleared before the selection is checked, so that losing the selection empties the editor and
	// no value of the previous node stays behind for a cell the new one lacks.
	fEditor->ResetValues();
	LumoTreeNode* selected = fTreeView->SelectedNode();
	if (selected == NULL)
		return;
	BMessage archive;
	selected->Archive(&archive, true);
	fEditor->UnarchiveState(&archive, 0);
}

// Gives NULL for a node without a parent as well as for no selection, so setting, cutting and
// adding siblings do nothing there. Callers may use Parent() on the result without a check.
LumoTreeNode* LumoTreeEditorWindow::selectionWithParent() const
{
	if (fTreeView == NULL)
		return NULL;
	LumoTreeNode* selected = fTreeView->SelectedNode();
	return selected != NULL && selected->Parent() != NULL ? selected : NULL;
}

void LumoTreeEditorWindow::sendScript(BMessage* script)
{
	// The infinite timeout makes this window wait while the server's message queue is full,
	// instead of dropping the edit. The call does not wait for the script to be carried out.
	fServer.SendMessage(script, static_cast<BHandler*>(NULL), B_INFINITE_TIMEOUT);
}
