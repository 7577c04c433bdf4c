#pragma once

#include <Message.h>
#include <Messenger.h>

#include "LumoWindow.h"

class LumoBox;
class LumoTreeNode;
class LumoTreeView;

// Edits a served tree: command buttons, a tree view watching the server and
// an editor box for the cells of the selected node. Every command is sent to
// the server as an edit script; the window's own tree view changes only when
// the server's notice comes back, like every other watcher's. The cells of
// the last node cut stay in a clipboard of the window's own.
class LumoTreeEditorWindow : public LumoWindow
{
public:
	// `columns` is a column settings message. `editor` NULL: one text control
	// per column, named like its cell field.
	LumoTreeEditorWindow(const char* title, BMessenger model, BMessage columns, LumoBox* editor,
	                     const char* settingsName, int32 uniqueId);
	virtual ~LumoTreeEditorWindow();

	virtual void MessageReceived(BMessage* message);

	// NULL until the content is built.
	LumoTreeView* TreeView() const;
	// The box that edits the selected node's cells.
	LumoBox* EditorBox() const;
	// What Copy or Cut put aside last, or NULL.
	const BMessage* Clipboard() const;

private:
	void buildContent(const BMessage* columns);
	void fitTreeView();
	void loadEditor();
	// The selection when it has a parent (every shown node has one), else
	// NULL.
	LumoTreeNode* selectionWithParent() const;
	void sendScript(BMessage* script);

	BMessenger fServer;
	LumoBox* fEditor;
	LumoTreeView* fTreeView;
	BMessage fClipboard;
};
