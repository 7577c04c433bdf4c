#pragma once

#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#include <LumoWindow.h>

#include <string>
#include <vector>

class LumoBox;
class LumoTreeEditorWindow;
class LumoTreeModelServer;
class LumoTreeView;
struct ScreenshotStep;

// The gallery's served tree: a to-do list kept in the gallery's settings
// folder, served from a looper of its own. It is filled with sample entries
// when the file holds none, and saved when the gallery quits.
class GalleryTree
{
public:
	GalleryTree();
	// Saves the tree and stops its looper.
	~GalleryTree();

	BMessenger Server() const;
	// The column settings of every view on the tree: a text, a flag, a
	// number and a colour.
	static BMessage Columns();
	// The editor of a node's cells, one control per column.
	static LumoBox* BuildEditor();
	// Opens the tree editor window, or brings it to the front.
	void ShowEditor() const;

private:
	BLooper* fLooper;
	LumoTreeModelServer* fServer;
};

// A second view on the served tree: it only watches, and shows the edits
// made in the editor window as the server's notices arrive.
class GalleryTreeWindow : public LumoWindow
{
public:
	explicit GalleryTreeWindow(BMessenger server);

	virtual void MessageReceived(BMessage* message);

	// True when a row of the window's replica has this name. Call with the
	// window locked.
	bool ShowsName(const char* name) const;

	// The steps a person takes in the editor window for the screenshots:
	// select the second row, retype its name, press "Set". The window must
	// have built its content.
	static std::vector<ScreenshotStep> ScreenshotEdit(LumoTreeEditorWindow* editor);
	// What the screenshot edit writes into the row's name.
	static const char* const kEditedName;

private:
	LumoTreeView* fTreeView;
};
