// The tree editor window: its content, every command with and without a
// selection (checked on the server's tree), the editor loaded from the
// selection, the local clipboard, two windows on one server, and opening
// through ShowEditorWindow.

#include <gtest/gtest.h>

#include <Autolock.h>
#include <Button.h>
#include <CheckBox.h>
#include <TextControl.h>

#include "LumoBox.h"
#include "LumoStatusBox.h"
#include "LumoTreeEditorWindow.h"
#include "LumoTreeView.h"
#include "TreeTesting.h"
#include "WindowTestFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::testing::CenterOf;
using platform::testing::Click;
using platform::testing::FindWindow;
using platform::testing::MoveMouse;
using platform::testing::WaitForIdle;

// The order matters: the content test compares it with the order of the views and pairs each label
// with the help text at the same index. The "#" is part of the label.
const char* const kButtons[] = {"Append Sibling",  "Append Child",    "Set", "Cut",
                                "#Paste as child", "Paste as sibling"};

// Describes each column by the values at one index of four parallel fields. Index 0 is "t",
// labelled "Text", a string 120 wide; index 1 is "n", labelled "Note", 80 wide. The additions for
// each column must therefore stay together.
BMessage Columns()
{
	BMessage columns;
	columns.AddString("field_names", "t");
	columns.AddString("field_labels", "Text");
	columns.AddInt32("field_types", B_STRING_TYPE);
	columns.AddFloat("field_widths", 120);
	columns.AddString("field_names", "n");
	columns.AddString("field_labels", "Note");
	columns.AddInt32("field_types", B_STRING_TYPE);
	columns.AddFloat("field_widths", 80);
	return columns;
}

// Walks the views depth first in child order, so the buttons come out in layout order, not sorted
// by label. The caller must hold the window's lock.
void CollectButtons(BView* parent, std::vector<BButton*>* buttons)
{
	for (BView* child = parent->ChildAt(0); child != NULL; child = child->NextSibling()) {
		if (BButton* button = dynamic_cast<BButton*>(child))
			buttons->push_back(button);
		CollectButtons(child, buttons);
	}
}

class TreeEditorTest : public WindowTestFixture
{
protected:
	// After the fixture counted the loopers: the server's is the test's own.
	void SetUp() override
	{
		WindowTestFixture::SetUp();
		fServer = std::make_unique<ServerHarness>();
	}

	void TearDown() override
	{
		// The windows go first, while their server still runs, and the idle wait lets the closing
		// finish. The server was made after the base SetUp(), so it is stopped before the base
		// TearDown().
		for (BWindow* window : fOpened)
			CloseWindow(window);
		WaitForIdle();
		fServer->Stop();
		WindowTestFixture::TearDown();
	}

	// With no editor box given, the window makes one text control per column. The idle wait lets
	// the window's copy of the tree fill before the caller looks at it. Only fOpened is updated:
	// setting fWindow is left to the caller.
	LumoTreeEditorWindow* Open(LumoBox* editor = NULL, const char* title = "Tree editor")
	{
		LumoTreeEditorWindow* window =
		    new LumoTreeEditorWindow(title, fServer->Messenger(), Columns(), editor, NULL, 0);
		window->Show();
		fServer->Start();
		WaitForIdle();
		fOpened.push_back(window);
		return window;
	}

	// The example tree is "a(b c(d)) e", where parentheses hold a node's children. Its rows, as
	// ClickRow() counts them, are a = 0, b = 1, c = 2, d = 3 and e = 4.
	void OpenEditor()
	{
		fServer->AddExampleTree();
		fWindow = Open();
		BAutolock lock(fWindow);
		fTree = fWindow->TreeView();
		ASSERT_NE(fTree, nullptr);
	}

	BButton* Button(BWindow* window, const char* label)
	{
		BAutolock lock(window);
		std::vector<BButton*> buttons;
		for (int32 i = 0; BView* view = window->ChildAt(i); i++)
			CollectButtons(view, &buttons);
		for (BButton* button : buttons) {
			if (std::string(button->Label()) == label)
				return button;
		}
		ADD_FAILURE() << "no button " << label;
		return NULL;
	}

	// Waits until everything is idle after the click, so a test can check the server's tree and
	// the window's copy straight away. Without a window it acts on fWindow.
	void Press(const char* label, BWindow* window = NULL)
	{
		window = window != NULL ? window : fWindow;
		Click(window, CenterOf(Button(window, label)));
		WaitForIdle();
	}

	// Clicks row `row` of the window's tree view (-1: below the rows).
	void ClickRow(int32 row, LumoTreeEditorWindow* window = NULL)
	{
		window = window != NULL ? window : fWindow;
		LumoInnerTreeView* inner;
		{
			BAutolock lock(window);
			inner = window->TreeView()->InnerView();
		}
		// Rows are 14 high and the click goes to the middle: row 3 gives 3 * 14 + 7 = 49. For -1,
		// y = 100 lies below the example tree's five rows, which end at 70.
		const float y = row < 0 ? 100 : row * 14 + 7;
		Click(window, InWindow(inner, BPoint(40, y)));
		WaitForIdle();
	}

	BTextControl* Field(const char* name)
	{
		BAutolock lock(fWindow);
		return dynamic_cast<BTextControl*>(fWindow->EditorBox()->FindView(name));
	}

	std::string FieldText(const char* name)
	{
		// "(none)" tells a missing control, or one that is not a text control, from an empty one.
		// Field() releases its lock on return, so the window is locked again to read the text.
		BTextControl* field = Field(name);
		BAutolock lock(fWindow);
		return field != NULL ? field->Text() : "(none)";
	}

	std::string Status()
	{
		WaitForIdle();
		BAutolock lock(fWindow);
		return fWindow->StatusLine()->StatusText();
	}

	// Outlines the window's own copy of the tree, while fServer->Outline() shows the server's.
	// Tests compare both to see that an edit was made and also came back.
	std::string Replica(LumoTreeEditorWindow* window = NULL)
	{
		window = window != NULL ? window : fWindow;
		WaitForIdle();
		BAutolock lock(window);
		return Outline(window->TreeView()->Model()->GetRoot());
	}

	std::unique_ptr<ServerHarness> fServer;
	LumoTreeEditorWindow* fWindow = NULL;
	LumoTreeView* fTree = NULL;
	std::vector<BWindow*> fOpened;
};

TEST_F(TreeEditorTest, ContentButtonsAndDefaultEditor)
{
	OpenEditor();
	EXPECT_EQ(Replica(), "a(b c(d)) e");
	{
		BAutolock lock(fWindow);
		std::vector<BButton*> buttons;
		CollectButtons(fWindow->RootBox(), &buttons);
		ASSERT_EQ(buttons.size(), 6u);
		for (size_t i = 0; i < 6; i++)
			EXPECT_STREQ(buttons[i]->Label(), kButtons[i]);
		// Buttons in a column left of the tree view, the editor below both.
		BRect buttonFrame = buttons[5]->ConvertToScreen(buttons[5]->Bounds());
		// Frames are converted to screen coordinates so that they can be compared whatever parent
		// each view has.
		BRect treeFrame = fTree->ConvertToScreen(fTree->Bounds());
		BRect editorFrame = fWindow->EditorBox()->ConvertToScreen(fWindow->EditorBox()->Bounds());
		EXPECT_LT(buttonFrame.right, treeFrame.left);
		EXPECT_GT(editorFrame.top, treeFrame.bottom);
		EXPECT_GT(editorFrame.top, buttonFrame.bottom);
		// One text control per column, named like the cell.
		BTextControl* t = dynamic_cast<BTextControl*>(fWindow->EditorBox()->FindView("t"));
		BTextControl* n = dynamic_cast<BTextControl*>(fWindow->EditorBox()->FindView("n"));
		ASSERT_NE(t, nullptr);
		ASSERT_NE(n, nullptr);
		EXPECT_STREQ(t->Label(), "Text");
		EXPECT_STREQ(n->Label(), "Note");
		EXPECT_EQ(fWindow->EditorBox()->CountChildren(), 2);
		EXPECT_EQ(fTree->InnerView()->Columns()->CountItems(), 2);
	}

	// Each button's help text shows in the status line under the mouse.
	const char* const helps[] = {
	    "appends an entry",
	    "appends an entry child of the currently selected node",
	    "Affects editor.archive() to the selected() LumoTreeNode.",
	    "Cut the selected entry into local clipboard",
	    "Paste the local clipboard's contents into a newly created child",
	    "Paste the local clipboard's contents into a newly created sibling, below"};
	for (size_t i = 0; i < 6; i++) {
		MoveMouse(fWindow, CenterOf(Button(fWindow, kButtons[i])));
		EXPECT_EQ(Status(), helps[i]) << kButtons[i];
	}
	MoveMouse(fWindow, CenterOf(Field("t")));
	EXPECT_EQ(Status(), "This is a generic string editor");
}

TEST_F(TreeEditorTest, CommandsWithoutASelection)
{
	OpenEditor();
	struct Case
	{
		const char* button;
		const char* tree;
	};
	// Only "Append Child" acts: it adds an empty top-level node.
	const Case cases[] = {
	    {"Append Sibling", "a(b c(d)) e"},
	    {"Set", "a(b c(d)) e"},
	    {"Cut", "a(b c(d)) e"},
	    {"#Paste as child", "a(b c(d)) e"},
	    {"Paste as sibling", "a(b c(d)) e"},
	    {"Append Child", "a(b c(d)) e ?"},
	};
	// All cases share one window and run in order. "Append Child" has to stay last, because the
	// node it adds, outlined as "?", would spoil the other expected trees.
	for (const Case& c : cases) {
		Press(c.button);
		EXPECT_EQ(fServer->Outline(), c.tree) << c.button;
		EXPECT_EQ(Replica(), c.tree) << c.button;
	}
}

TEST_F(TreeEditorTest, CommandsOnTheSelection)
{
	struct Case
	{
		const char* name;
		int32 row;
		const char* button;
		const char* tree;
	};
	// Siblings go to the end of the selection's parent, not right after it.
	const Case cases[] = {
	    {"child of c", 2, "Append Child", "a(b c(d ?)) e"},
	    {"sibling of b", 1, "Append Sibling", "a(b c(d) ?) e"},
	    {"sibling of a", 0, "Append Sibling", "a(b c(d)) e ?"},
	    {"cut leaf d", 3, "Cut", "a(b c) e"},
	    {"cut c with children", 2, "Cut", "a(b c(d)) e"},
	    {"paste as child", 1, "#Paste as child", "a(b c(d)) e"},
	    {"paste before any cut", 1, "Paste as sibling", "a(b c(d) ?) e"},
	};
	// Every case gets a new server and window, so the row numbers always refer to the untouched
	// example tree. In "sibling of b", row 1 is b, and the new node lands after c(d), at the end
	// of the children of a.
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		for (BWindow* window : fOpened)
			CloseWindow(window);
		// The closed windows are dropped from the list so that neither the next round nor
		// TearDown() closes them again.
		fOpened.clear();
		WaitForIdle();
		fServer = std::make_unique<ServerHarness>();
		OpenEditor();
		ClickRow(c.row);
		Press(c.button);
		EXPECT_EQ(fServer->Outline(), c.tree);
		EXPECT_EQ(Replica(), c.tree);
	}
}

TEST_F(TreeEditorTest, CutAndPasteThroughTheClipboard)
{
	OpenEditor();
	ClickRow(3);
	Press("Cut");
	EXPECT_EQ(fServer->Outline(), "a(b c) e");
	{
		BAutolock lock(fWindow);
		EXPECT_STREQ(fWindow->Clipboard()->GetString("t", ""), "d");
		// The removal cleared the selection.
		EXPECT_EQ(fTree->SelectedNode(), nullptr);
	}
	EXPECT_EQ(FieldText("t"), "");
	// Pasting does not empty the clipboard, so one cut feeds both pastes. With a selected, d goes
	// to the end of the top level; with b selected, it goes to the end of the children of a.
	ClickRow(0);
	Press("Paste as sibling");
	EXPECT_EQ(fServer->Outline(), "a(b c) e d");
	ClickRow(1);
	Press("Paste as sibling");
	EXPECT_EQ(fServer->Outline(), "a(b c d) e d");
	EXPECT_EQ(Replica(), "a(b c d) e d");
}

TEST_F(TreeEditorTest, CutOfANodeWithChildrenSaysItWasKept)
{
	OpenEditor();
	ClickRow(2);
	Press("Cut");
	EXPECT_EQ(fServer->Outline(), "a(b c(d)) e");
	// Looks for two words rather than the whole sentence, so the status text can be reworded
	// around them. The clipboard check below shows that c was copied even though it stayed in the
	// tree.
	EXPECT_NE(Status().find("kept"), std::string::npos) << Status();
	EXPECT_NE(Status().find("children"), std::string::npos) << Status();
	BAutolock lock(fWindow);
	EXPECT_STREQ(fWindow->Clipboard()->GetString("t", ""), "c");
}

TEST_F(TreeEditorTest, SelectionLoadsTheEditorAndSetReplacesTheCells)
{
	BMessage cells = TextCells("b");
	cells.AddString("n", "note of b");
	// A cell with no column and so no control in the editor, which makes it possible to see
	// whether Set merges cells or replaces them.
	cells.AddInt32("hidden", 7);
	LumoTreeNode* a = fServer->Add("a");
	fServer->Server()->AddChildNode(new LumoMessageTreeNode(cells), a);
	fServer->Add("e");
	fWindow = Open();
	{
		BAutolock lock(fWindow);
		fTree = fWindow->TreeView();
	}

	ClickRow(1);
	EXPECT_EQ(FieldText("t"), "b");
	EXPECT_EQ(FieldText("n"), "note of b");
	// This node has no "n" cell, so the note loaded from b would stay in the field if the editor
	// were not reset first.
	ClickRow(2);
	EXPECT_EQ(FieldText("t"), "e");
	EXPECT_EQ(FieldText("n"), "") << "reset before the cells are loaded";
	ClickRow(-1);
	EXPECT_EQ(FieldText("t"), "");

	ClickRow(1);
	{
		// Field() locks the window again inside this lock, which works because a looper's lock may
		// be nested by the thread that holds it.
		BAutolock lock(fWindow);
		Field("t")->SetText("B2");
	}
	Press("Set");
	EXPECT_EQ(fServer->Outline(), "a(B2) e");
	{
		// The cells are exactly the editor's state: "hidden" is gone.
		BAutolock lock(fTree->Window());
		const LumoMessageTreeNode* node =
		    dynamic_cast<const LumoMessageTreeNode*>(fTree->SelectedNode());
		ASSERT_NE(node, nullptr);
		EXPECT_FALSE(node->CollCells()->HasInt32("hidden"));
		// The note was not edited. It survives because selecting b had loaded it into the editor,
		// and Set writes back everything the editor holds.
		EXPECT_STREQ(node->CollCells()->GetString("n", ""), "note of b");
		EXPECT_STREQ(node->CollCells()->GetString("t", ""), "B2");
	}
}

TEST_F(TreeEditorTest, AnEditorBoxOfTheCallersOwn)
{
	fServer->AddExampleTree();
	// The box is handed to the window and becomes one of its views, so the test does not delete
	// it.
	LumoBox* editor = new LumoBox();
	editor->AddCheckBox("Done", "done", NULL, 0);
	fWindow = Open(editor);
	{
		BAutolock lock(fWindow);
		EXPECT_EQ(fWindow->EditorBox(), editor);
		EXPECT_EQ(editor->Window(), fWindow);
		EXPECT_EQ(editor->CountChildren(), 1);
		EXPECT_EQ(fWindow->FindView("t"), nullptr);
		BRect treeFrame = fWindow->TreeView()->ConvertToScreen(fWindow->TreeView()->Bounds());
		EXPECT_GT(editor->ConvertToScreen(editor->Bounds()).top, treeFrame.bottom);
	}
	ClickRow(0);
	Click(fWindow, CenterOf(fWindow->EditorBox()->FindView("done")));
	WaitForIdle();
	Press("Set");
	BAutolock lock(fWindow);
	const LumoMessageTreeNode* node =
	    dynamic_cast<const LumoMessageTreeNode*>(fWindow->TreeView()->SelectedNode());
	ASSERT_NE(node, nullptr);
	EXPECT_TRUE(node->CollCells()->GetBool("done", false));
	// The text cell of a is gone after Set, because this editor has only the "done" box and its
	// state replaces all the cells.
	EXPECT_FALSE(node->CollCells()->HasString("t"));
}

TEST_F(TreeEditorTest, TwoWindowsOnOneServerSeeEachOthersEdits)
{
	OpenEditor();
	// fWindow still refers to the first window, so calls without a window argument act on that
	// one. Each window makes one edit, and the other's copy is checked for it.
	LumoTreeEditorWindow* second = Open(NULL, "Second editor");
	EXPECT_EQ(Replica(second), "a(b c(d)) e");

	ClickRow(3);
	Press("Cut");
	EXPECT_EQ(Replica(second), "a(b c) e");

	ClickRow(0, second);
	Press("Append Child", second);
	EXPECT_EQ(Replica(), "a(b c ?) e");
	EXPECT_EQ(Replica(second), "a(b c ?) e");
	EXPECT_EQ(fServer->Outline(), "a(b c ?) e");
}

TEST_F(TreeEditorTest, ShowEditorWindowOpensOneWindowPerUniqueId)
{
	fServer->AddExampleTree();
	fServer->Start();
	// Windows are counted relative to this number, so any that exist already do not matter.
	const size_t before = platform::testing::AllWindows().size();
	auto count = [&] {
		WaitForIdle();
		return platform::testing::AllWindows().size() - before;
	};
	LumoTreeView::ShowEditorWindow("Unique editor", fServer->Messenger(), Columns(), NULL, NULL,
	                               'TrEd');
	EXPECT_EQ(count(), 1u);
	// The same nonzero id again: no second window may open, and the existing one is expected to be
	// active below.
	LumoTreeView::ShowEditorWindow("Unique editor", fServer->Messenger(), Columns(), NULL, NULL,
	                               'TrEd');
	EXPECT_EQ(count(), 1u);
	BWindow* unique = FindWindow("Unique editor");
	ASSERT_NE(unique, nullptr);
	// This window did not come from Open(), so it has to be listed by hand for TearDown() to close
	// it.
	fOpened.push_back(unique);
	{
		BAutolock lock(unique);
		EXPECT_TRUE(unique->IsActive());
	}

	// With id 0 each call opens a window of its own despite the equal titles, so the total becomes
	// 1 + 2 = 3.
	LumoTreeView::ShowEditorWindow("Plain editor", fServer->Messenger(), Columns(), NULL, NULL, 0);
	LumoTreeView::ShowEditorWindow("Plain editor", fServer->Messenger(), Columns(), NULL, NULL, 0);
	EXPECT_EQ(count(), 3u);
	// FindWindow() returns a single window, so both with this title are gathered from the full
	// list for closing.
	for (BWindow* window : platform::testing::AllWindows()) {
		if (std::string(window->Title()) == "Plain editor")
			fOpened.push_back(window);
	}
	LumoTreeEditorWindow* plain = dynamic_cast<LumoTreeEditorWindow*>(FindWindow("Plain editor"));
	ASSERT_NE(plain, nullptr);
	EXPECT_EQ(Replica(plain), "a(b c(d)) e");
}

} // namespace
