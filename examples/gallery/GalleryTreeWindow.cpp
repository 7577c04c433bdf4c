/*
 * Keeps a to-do tree in a server object that runs in its own looper, and shows it through an
 * editor window and a second window that only watches. Both windows get a messenger to the server
 * and the same column settings. The cell names "name", "done", "priority" and "colour" join the
 * parts: the samples, the columns and the editor's controls all use them, so a change to one must
 * be made in all three. The last method lists the clicks and typing for a scripted edit in the
 * editor window.
 */
#include "GalleryTreeWindow.h"

#include "GalleryCommands.h"
#include "GalleryStateFile.h"
#include "Screenshots.h"

#include <Autolock.h>
#include <Button.h>
#include <List.h>
#include <CheckBox.h>
#include <ColorControl.h>
#include <String.h>
#include <TextControl.h>
#include <TextView.h>

#include <LumoBox.h>
#include <LumoColumn.h>
#include <LumoOptionPup.h>
#include <LumoTreeEditorWindow.h>
#include <LumoTreeModel.h>
#include <LumoTreeNode.h>
#include <LumoTreeView.h>

#include <stdio.h>

namespace {

struct Sample
{
	const char* name;
	bool done;
	int32 priority;
	rgb_color colour;
	// Index of the parent in the list, -1 at the top level.
	int32 parent;
};

// A parent must stand before its children, because the constructor looks it up among the nodes
// made so far. "Sharpen the blades" names 5, "Mow the lawn", which in turn names 3, "Garden".
const Sample kSamples[] = {
    {"Groceries", false, 2, {80, 160, 80, 255}, -1},
    {"Apples", true, 1, {200, 40, 40, 255}, 0},
    {"Bread", false, 3, {170, 120, 60, 255}, 0},
    {"Garden", false, 2, {40, 140, 60, 255}, -1},
    {"Water the roses", true, 2, {220, 60, 120, 255}, 3},
    {"Mow the lawn", false, 1, {90, 180, 40, 255}, 3},
    {"Sharpen the blades", false, 3, {120, 120, 130, 255}, 5},
    {"Books", false, 1, {60, 90, 200, 255}, -1},
};

// The cell layout the colour column reads: red, green, blue and alpha in
// memory order, as the editor's colour control archives it.
int32 colourCell(rgb_color colour)
{
	// The "Groceries" colour {80, 160, 80, 255} gives 0x50 | 0xa0 << 8 | 0x50 << 16 | 0xff << 24,
	// that is 0xff50a050. The shifts are done unsigned because 255 << 24 does not fit a signed
	// 32-bit integer.
	return int32(uint32(colour.red) | uint32(colour.green) << 8 | uint32(colour.blue) << 16 |
	             uint32(colour.alpha) << 24);
}

BMessage cellsOf(const Sample& sample)
{
	BMessage cells;
	cells.AddString("name", sample.name);
	cells.AddBool("done", sample.done);
	cells.AddInt32("priority", sample.priority);
	cells.AddInt32("colour", colourCell(sample.colour));
	return cells;
}

// Searches depth first below the parent, without testing the parent itself. Wrapping the label in
// a BString turns a NULL label into an empty string, so unlabelled buttons compare without harm.
BButton* findButton(BView* parent, const char* label)
{
	for (BView* child = parent->ChildAt(0); child != NULL; child = child->NextSibling()) {
		BButton* button = dynamic_cast<BButton*>(child);
		if (button != NULL && BString(button->Label()) == label)
			return button;
		if (BButton* found = findButton(child, label))
			return found;
	}
	return NULL;
}

// The colour control keeps no alpha, and a swatch drawn from a cell with an
// alpha of 0 would be transparent: the editor writes its colours opaque.
class TreeCellsEditor : public LumoBox
{
public:
	status_t ArchiveState(BMessage* state) const override
	{
		// The base class fills the state first, then the top byte of the colour is set: 0x0050a050
		// becomes 0xff50a050, with red, green and blue untouched. A state without a colour is left
		// as it is, and the base class's status is returned either way.
		status_t status = LumoBox::ArchiveState(state);
		int32 colour = 0;
		if (state->FindInt32("colour", &colour) == B_OK)
			state->ReplaceInt32("colour", int32(uint32(colour) | 0xff000000u));
		return status;
	}
};

} // namespace

const char* const GalleryTreeWindow::kEditedName = "Buy bread and butter";

// If no settings path can be had, the string stays empty and the server gets NULL instead of a
// file name. The tree is filled before the server joins the looper and the looper runs, so no
// message can reach a half-filled tree.
GalleryTree::GalleryTree() : fLooper(new BLooper("gallery tree server")), fServer(NULL)
{
	BString path;
	GalleryStateFile::PathFor(kTreeFileName, &path);
	fServer = new LumoTreeModelServer(path.Length() > 0 ? path.String() : NULL);
	// Looks at the tree, not at the file: a saved tree from which every entry was deleted gets the
	// samples again on the next start.
	if (fServer->GetRoot()->FirstChild() == NULL) {
		std::vector<LumoTreeNode*> nodes;
		for (const Sample& sample : kSamples) {
			LumoTreeNode* node = new LumoMessageTreeNode(cellsOf(sample));
			// A NULL parent puts the node at the top level.
			fServer->AddChildNode(node, sample.parent < 0 ? NULL : nodes[sample.parent]);
			nodes.push_back(node);
		}
	}
	fLooper->AddHandler(fServer);
	fLooper->Run();
}

GalleryTree::~GalleryTree()
{
	if (!fLooper->Lock())
		return;
	// The server is taken out under the looper's lock, so no message is being handled by it while
	// it is deleted.
	fLooper->RemoveHandler(fServer);
	// Saves the tree.
	delete fServer;
	// Quit() needs the looper locked and deletes it, which is why neither an Unlock() nor a delete
	// follows.
	fLooper->Quit();
}

BMessenger GalleryTree::Server() const
{
	return BMessenger(fServer, fLooper);
}

BMessage GalleryTree::Columns()
{
	LumoColumn columns[] = {
	    LumoColumn("To do", 190, B_STRING_TYPE, "name"),
	    LumoColumn("Done", 44, B_BOOL_TYPE, "done"),
	    LumoColumn("Priority", 60, B_INT32_TYPE, "priority"),
	    LumoColumn("Colour", 56, B_RGB_COLOR_TYPE, "colour"),
	};
	BList list;
	// BList does not own its items: it points into the local array, which therefore has to live
	// until the columns are archived. Only the message leaves this method.
	for (LumoColumn& column : columns)
		list.AddItem(&column);
	BMessage settings;
	LumoColumn::archiveColumnList(&list, &settings);
	return settings;
}

// The name, flag and priority controls stand in a column with the colour control beside it.
// Control names must equal the cell names, and the option values 1 to 3 are the numbers found in
// the priority cells.
LumoBox* GalleryTree::BuildEditor()
{
	LumoBox* editor = new TreeCellsEditor();
	editor->OpenHorizontalBox(NULL, 0, NULL);
	editor->OpenVerticalBox(NULL, 0, NULL);
	editor->AddTextControl("To do", "name", "What there is to do.", 0);
	editor->AddCheckBox("Done", "done", "Ticked once it is done.", 0);
	LumoOptionPup* priority =
	    editor->AddOptionPup("Priority", "priority", "How soon it must be done.", 0);
	priority->AddOption("Soon", 1);
	priority->AddOption("Some day", 2);
	priority->AddOption("Whenever", 3);
	editor->CloseBox();
	editor->AddColorControl("colour", "The entry's colour.", 0);
	editor->CloseBox();
	return editor;
}

void GalleryTree::ShowEditor() const
{
	LumoTreeView::ShowEditorWindow("Lumo Gallery: tree editor", Server(), Columns(), BuildEditor(),
	                               kGallerySettingsName, kTreeEditorWindowId);
}

GalleryTreeWindow::GalleryTreeWindow(BMessenger server)
    : LumoWindow("Lumo Gallery: tree watcher", true, kGallerySettingsName, kTreeWatcherWindowId),
      fTreeView(NULL)
{
	LumoBox* root = new LumoBox();
	root->AddStringView("This window only watches the tree: edit it in the tree editor.", "hint",
	                    NULL);
	// The row is closed while still empty; its pointer is kept so that the tree view can be put
	// into it later.
	LumoBox* row = root->OpenHorizontalBox(NULL, 1, NULL);
	root->CloseBox();
	SetRoot(root);
	// Watching needs the view in a window, so it joins after SetRoot.
	fTreeView = new LumoTreeView(row, server);
	fTreeView->UnarchiveColumnSettings(GalleryTree::Columns());
	// Two different commands let MessageReceived() tell a selection from an opening, though both
	// read the node in the same way.
	fTreeView->SetSelectionMessage(new BMessage(kCmdTreeSelected));
	fTreeView->SetMessage(new BMessage(kCmdTreeInvoked));
	root->SetHelpTextOf("Click a row to select it, double-click or press space to open it.",
	                    fTreeView);
	ResizeTo(420, 260);
	SetStatus("The rows follow every edit made in the tree editor.");
}

void GalleryTreeWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kCmdTreeSelected:
	case kCmdTreeInvoked: {
		// The node comes from the view's current selection, not from the message. The cast also
		// yields NULL when nothing is selected, so one test covers both cases.
		const LumoMessageTreeNode* node =
		    dynamic_cast<const LumoMessageTreeNode*>(fTreeView->SelectedNode());
		BString text;
		if (node == NULL)
			text = "Nothing selected.";
		else
			text.SetToFormat(message->what == kCmdTreeSelected ? "Selected: %s" : "Opened: %s",
			                 node->CollCells()->GetString("name", ""));
		SetStatus(text.String());
		break;
	}
	default:
		LumoWindow::MessageReceived(message);
	}
}

bool GalleryTreeWindow::ShowsName(const char* name) const
{
	const LumoTreeNode* root = fTreeView->Model()->GetRoot();
	// Starts at the root's first child, so the root itself is never compared and an empty tree
	// gives false. The walk is depth first and the whole name has to match.
	for (const LumoTreeNode* node = root->FirstChild(); node != NULL; node = node->DfsNextNode()) {
		const LumoMessageTreeNode* cells = dynamic_cast<const LumoMessageTreeNode*>(node);
		if (cells != NULL && BString(cells->CollCells()->GetString("name", "")) == name)
			return true;
	}
	return false;
}

// Returns no steps when the tree, the name field or the "Set" button is missing, so a caller gets
// the whole edit or nothing. The click's height is 2 * 14 + 7 = 35, the middle of the third row
// when rows are 14 high. The steps hold plain pointers into the editor window and are good only as
// long as it lives.
std::vector<ScreenshotStep> GalleryTreeWindow::ScreenshotEdit(LumoTreeEditorWindow* editor)
{
	std::vector<ScreenshotStep> steps;
	BAutolock lock(editor);
	LumoTreeView* tree = editor->TreeView();
	BView* name = editor->FindView("name");
	BButton* set = findButton(editor->RootBox(), "Set");
	if (tree == NULL || name == NULL || set == NULL)
		return steps;
	BTextControl* field = dynamic_cast<BTextControl*>(name);
	BView* input = name;
	// A BTextControl leaves typing to the text view inside it, so the keys have to go there; the
	// named view itself is the fallback.
	if (field != NULL && field->TextView() != NULL)
		input = field->TextView();
	// Row 2 is "Bread", below "Groceries" and "Apples".
	steps.push_back({editor, tree->InnerView(), BPoint(40, 2 * 14 + 7), 0, ""});
	// Selecting everything first makes the typed text replace the old name instead of being added
	// to it. This comes after the click on the row, whose name is to be changed, and before "Set".
	steps.push_back({editor, input, BPoint(-1, -1), B_SELECT_ALL, kEditedName});
	steps.push_back({editor, set, BPoint(-1, -1), 0, ""});
	return steps;
}
