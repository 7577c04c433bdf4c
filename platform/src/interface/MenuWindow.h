#pragma once

// Internal to the platform layer: what the menu classes share behind their
// public headers. A menu's private state (MenuData), the window an open menu
// shows in (MenuWindow) and the run of open menus from one click or Go()
// (MenuSession).
//
// Threads and locks. A session has a coordinator: a handler in a looper (a
// menu bar in its window, or a private looper for Go()). Every change to the
// session runs in the coordinator's thread with its looper locked, and may
// lock the session's menu windows. A menu window's thread never waits for the
// coordinator's lock: it only draws, highlights, and posts what the user asked
// for (choose, open a submenu, close) to the coordinator.

#include <Menu.h>
#include <MenuItem.h>
#include <Messenger.h>
#include <Window.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class BLooper;

namespace BPrivate {

class MenuSession;
class MenuWindow;

// What a menu window asks of its session's coordinator. Fields: int64
// "session" (the session's id), int32 "level", pointer "item", bool
// "select", int32 "step".
enum
{
	kMenuChoose = '_MCh',
	kMenuOpenSubmenu = '_MOs',
	kMenuCloseLevel = '_MCl',
	kMenuCancel = '_MCa',
	kMenuStep = '_MSt',
	kMenuDeactivated = '_MDa'
};

// Layout measures shared by menus, bars and menu fields.
struct MenuMetrics
{
	// Text height of the font: ascent + descent + leading, rounded up.
	static float TextHeight(const BView* view);
	static float Ascent(const BView* view);
	// A menu bar's preferred height (as a frame height).
	static float BarHeight(const BView* view);
};

// A menu's private state. Layout data is read and written by whoever holds
// the lock of the window the menu is in (the menu hierarchy's window while
// the menu is closed).
struct MenuData
{
	MenuData(BMenu* menu, menu_layout layout, bool resizeToFit);

	static MenuData* Of(const BMenu* menu) { return menu->fData; }
	static BMenu* MenuOf(const BMenuItem* item) { return item->fMenu; }
	static void DrawItem(BMenuItem* item) { item->Draw(); }

	BMenu* menu;
	std::vector<BMenuItem*> items;
	menu_layout layout;
	bool resizeToFit;
	bool enabled;
	bool radioMode;
	bool labelFromMarked;
	bool triggersEnabled;
	bool isBar;
	bool isFieldBar;
	float maxContentWidth;
	float matrixWidth;
	float matrixHeight;
	float marginLeft;
	float marginTop;
	float marginRight;
	float marginBottom;
	BMenuItem* superitem;
	// The highlighted item, -1 for none.
	int32 selected;

	bool layoutValid;
	BRect layoutBounds;
	float preferredWidth;
	float preferredHeight;
	// Widths of the columns right of the labels in a column menu.
	float shortcutWidth;
	float arrowWidth;
	// The least width of an open menu (a menu field's is as wide as the field).
	float minWidth;

	// While the menu shows in a menu window: its session and level there.
	std::shared_ptr<MenuSession> shownIn;
	int32 level;
	// The session this menu coordinates (a menu bar's, a Go() pop-up's).
	std::shared_ptr<MenuSession> coordinated;
	// Where items without a target deliver when the menu hierarchy is not in
	// an ordinary window (a pop-up opened by Go() from a window).
	BMessenger fallbackTarget;
	// Told after the layout changed, e.g. so that a menu field can refit.
	std::function<void()> layoutChanged;

	BMenu* Supermenu() const;
	BMenu* Root() const;

	// Items
	bool Insert(BMenuItem* item, int32 index);
	BMenuItem* RemoveAt(int32 index);
	// Removes count items from index on at once.
	void RemoveRange(int32 index, int32 count);
	int32 IndexOf(const BMenuItem* item) const;
	bool Contains(const BMenuItem* item) const { return IndexOf(item) >= 0; }
	void ItemMarked(BMenuItem* item, bool marked);
	void UpdateSuperitemLabel();

	// Layout
	void Validate();
	void Invalidate();
	// Called after items or their sizes changed.
	void ItemsChanged();
	int32 IndexAt(BPoint where);
	bool IsSelectable(int32 index) const;
	void Select(int32 index);
	int32 MarkedOrFirstSelectable() const;
	int32 NextSelectable(int32 from, int32 direction) const;

	// Menu windows
	// Posts a request to the coordinator of the session the menu shows in.
	void Post(uint32 what, BMenuItem* item = NULL, bool select = false, int32 step = 0);
	bool IsShown() const { return shownIn != NULL; }

	// Closes whatever session shows or is coordinated by this menu; safe from
	// any thread that holds no menu window's lock.
	void CloseSessions();

	// Where an item without a target delivers.
	static BMessenger DefaultTarget(const BMenuItem* item);
	// The item whose shortcut matches, searching submenus too.
	static BMenuItem* FindShortcut(BMenu* menu, uint32 key, uint32 modifiers);
	// The text of an item's shortcut ("Alt+S"), empty when it has none.
	static void ShortcutText(const BMenuItem* item, char* buffer, size_t size);
};

// Locks the window a menu is in, unless the calling thread holds it.
class MenuLocker
{
public:
	explicit MenuLocker(const BMenu* menu);
	~MenuLocker();

private:
	MenuLocker(const MenuLocker&) = delete;
	MenuLocker& operator=(const MenuLocker&) = delete;

	BWindow* fLocked;
};

class MenuSession : public std::enable_shared_from_this<MenuSession>
{
public:
	// Where the first menu opens relative to its anchor rectangle.
	enum Placement
	{
		kBelow,
		kBeside,
		kAtPoint
	};

	MenuSession(BMenu* root, BMessenger coordinator);
	~MenuSession();

	int64 Id() const { return fId; }
	BMenu* Root() const { return fRoot; }
	BMessenger Coordinator() const { return fCoordinator; }
	void SetDeliversMessage(bool delivers) { fDelivers = delivers; }
	// Called in the coordinator's thread when the session ends; `aborted` is
	// true when the menus closed because their owner is going away.
	void SetEndHandler(std::function<void(BMenuItem* chosen, bool aborted)> handler)
	{
		fEndHandler = std::move(handler);
	}
	void SetStepHandler(std::function<void(int32 direction)> handler)
	{
		fStepHandler = std::move(handler);
	}
	// Windows that get the activation back when the menus close.
	void SetReturnWindow(BWindow* window) { fReturnWindow = BMessenger(window); }

	// In the coordinator's thread, its looper locked.
	bool Open(int32 level, BMenu* menu, BMenuItem* superitem, BRect anchor, Placement placement,
	          float minWidth, bool select);
	void CloseFrom(int32 level);
	void End(BMenuItem* chosen, bool aborted = false);
	void Choose(BMenuItem* item);
	// A press that began on the owner ended at this screen point: choose what
	// lies under it in an open menu.
	void ReleaseAt(BPoint screenPoint);
	// Handles the requests of kMenu* codes; false for other messages.
	bool Handle(BMessage* message);
	static bool IsRequest(uint32 what);

	// From any thread.
	bool IsEnded() const;
	int32 CountLevels() const;
	BWindow* WindowAt(int32 level) const;
	BMenu* MenuAt(int32 level) const;
	BMenuItem* SuperitemAt(int32 level) const;
	// Waits until the session ended; a window that the calling thread holds
	// locked keeps drawing meanwhile.
	void WaitForEnd(BWindow* callerWindow);
	BMenuItem* Result() const;

	// Locks the coordinator's looper and ends the session, unless it ended.
	void AbortFromOutside();
	// The menu left its window by other means than the session.
	void Forget(BMenu* menu);

private:
	struct Level
	{
		MenuWindow* window;
		BMessenger messenger;
		BMenu* menu;
		BMenuItem* superitem;
	};

	bool _IsLive(int32 level, BMenuItem* item) const;
	void _ActivateTop();

	const int64 fId;
	BMenu* fRoot;
	BMessenger fCoordinator;
	BMessenger fReturnWindow;
	bool fDelivers;
	std::function<void(BMenuItem*, bool)> fEndHandler;
	std::function<void(int32)> fStepHandler;

	mutable std::mutex fLock;
	std::condition_variable fEndedCondition;
	std::vector<Level> fLevels;
	bool fEnded;
	BMenuItem* fResult;
};

// The borderless window an open menu shows in. The menu is its only view,
// at (0, 0), and has the focus.
class MenuWindow : public BWindow
{
public:
	explicit MenuWindow(const char* title);
	virtual ~MenuWindow();

	virtual void WindowActivated(bool active);
	virtual bool QuitRequested();

	void SetMenu(BMenu* menu) { fMenu = menu; }
	BMenu* Menu() const { return fMenu; }

	// The menu windows open now, oldest first.
	static std::vector<BMessenger> OpenWindows();
	static bool IsMenuWindow(const BWindow* window);

private:
	BMenu* fMenu;
};

} // namespace BPrivate
