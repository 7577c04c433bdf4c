#pragma once

#include <List.h>
#include <Messenger.h>
#include <String.h>
#include <Window.h>

#include "IffFile.h"

class BMenu;
class BMenuBar;
class BMenuItem;
class LumoBox;
class LumoStatusBox;

// A window that shows one tree of boxes. It sizes itself so that its root box
// gets at least its preferred size, takes its size limits and resizability
// from the proportions in the tree, and lays the root out again whenever a
// box below reports a change. It may carry a menu bar, built by nested
// MenuBegin/MenuEnd calls, and a status line at the bottom that shows status
// and help texts.
//
// A window with a unique id other than 0 is registered, can be found again
// with ShowUnique(), and keeps its frame across runs in the frame file named
// by settingsName in the user's settings directory.
class LumoWindow : public BWindow
{
public:
	// A window titled title (translated), with a status line or not; a uniqueId other than 0
	// registers it and keeps its frame in the settings file settingsName.
	LumoWindow(const char* title, bool withStatusLine, const char* settingsName, int32 uniqueId);
	virtual ~LumoWindow();

	// The first registered window with this id, in construction order, or
	// NULL (always for 0). The window runs in its own thread and may close
	// and be deleted at any moment, even before this returns: the pointer is
	// only good for telling whether there was one. To reach the window, use
	// MessengerForUnique().
	static LumoWindow* ShowUnique(int32 uniqueId, bool activate);
	// A messenger to the window ShowUnique() would find (invalid when there
	// is none). It stays safe once the window is gone: LockTarget() and
	// sending then fail.
	static BMessenger MessengerForUnique(int32 uniqueId);

	// The old root box is removed and deleted.
	void SetRoot(LumoBox* root);
	// Grows the window to the root box's preferred size (it never shrinks
	// here), sets the size limits and resizability, and sizes the root box.
	void InvalidateLayout();

	virtual void MessageReceived(BMessage* message);
	// Observer notices (B_OBSERVER_NOTICE_CHANGE) arrive here with their
	// "be:observe_change_what".
	virtual void NoticeReceived(int32 what, BMessage* notice);

	// Menus. The first MenuBegin creates the menu bar; MenuBegin inside an
	// open menu makes a submenu. Command and shortcut of MenuBegin have no
	// effect. An entry with command 0 carries no message.
	BMenu* MenuBegin(const char* label, int32 command, char shortcut);
	// Closes the menu opened last.
	void MenuEnd();
	// Adds an item sending command to the window, chosen also by Command+shortcut (0 for none); the
	// label is translated.
	BMenuItem* MenuAddEntry(const char* label, int32 command, char shortcut);
	// Adds a separator line to the open menu.
	void MenuAddSeparator();

	// Translated; NULL clears the line. Ignored while the status is locked
	// or when the window has no status line.
	void SetStatus(const char* text);
	// While locked, the status line ignores SetStatus() and help texts.
	void SetIsStatusLocked(bool locked);

	// The box set by SetRoot(), or NULL.
	LumoBox* RootBox() const;
	// NULL when the window was made without one.
	LumoStatusBox* StatusLine() const;
	// The menu bar made by the first MenuBegin(), or NULL.
	BMenuBar* MenuBar() const;

private:
	// The frame file's path, or false when the window has none.
	bool framePath(BString* path, bool createDirectory) const;
	void restoreFrame();
	void storeFrame();

	// Every window with a unique id, in construction order. Shared by all
	// threads; only touched with the registry lock held.
	static BList registeredWins;

	LumoBox* fRootBox;
	LumoStatusBox* fStatusLine;
	bool fStatusLocked;
	BMenuBar* fMenuBar;
	float fFontAscent;
	float fStatusHeight;
	BString fSettingsName;
	IffHunkName fUniqueId;
	BMenu* fCurrentMenu;
};
