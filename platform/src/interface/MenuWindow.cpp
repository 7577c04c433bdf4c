/*
 * Runs the open menus of one click or pop-up as a session, a stack of levels with one window and
 * one menu each. Menu windows post requests to the coordinator, which passes them to Handle();
 * that opens a level, closes levels from the deepest up, or ends the session through Choose() or
 * End(). End() stores the result and wakes WaitForEnd(). The levels, the end flag and the result
 * are shared between threads and guarded by fLock, which CloseFrom() and ReleaseAt() release
 * before they lock a window.
 */
#include "interface/MenuWindow.h"

#include <Message.h>
#include <Screen.h>

#include "interface/WindowPrivate.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace BPrivate {

namespace {

// Handle() compares ids, so a request posted for an earlier session is dropped instead of acting
// on the current one.
std::atomic<int64> sNextSessionId{1};

std::mutex sMenuWindowsLock;
// Never destroyed: menu windows may still close while the process exits.
std::vector<MenuWindow*>& sMenuWindows = *new std::vector<MenuWindow*>;

// In microseconds: a window waiting in WaitForEnd() is redrawn about every 50 ms.
const bigtime_t kRedrawInterval = 50000;

} // namespace

// #pragma mark - MenuSession

MenuSession::MenuSession(BMenu* root, BMessenger coordinator)
    : fId(sNextSessionId++), fRoot(root), fCoordinator(coordinator), fDelivers(true), fEnded(false),
      fResult(NULL)
{
}

MenuSession::~MenuSession() {}

// Keep this list in step with the cases in Handle(), which reports each code accepted here as
// handled.
bool MenuSession::IsRequest(uint32 what)
{
	switch (what) {
	case kMenuChoose:
	case kMenuOpenSubmenu:
	case kMenuCloseLevel:
	case kMenuCancel:
	case kMenuStep:
	case kMenuDeactivated:
		return true;
	default:
		return false;
	}
}

// With two levels open, `level` may be 0 to 2: 2 adds a level, 0 replaces both. False means the
// session ended, the level is out of range or the menu is in use; in the last case the levels from
// `level` on are closed already.
bool MenuSession::Open(int32 level, BMenu* menu, BMenuItem* superitem, BRect anchor,
                       Placement placement, float minWidth, bool select)
{
	std::shared_ptr<MenuSession> self = shared_from_this();
	if (IsEnded() || menu == NULL || level < 0 || level > CountLevels())
		return false;
	// Comes before the IsShown() test, so that a menu showing at this level or deeper is free to
	// open again.
	CloseFrom(level);
	MenuData* data = MenuData::Of(menu);
	if (data->IsShown() || menu->Window() != NULL || menu->Parent() != NULL)
		return false;

	// 1. A hidden window, locked by this thread until it shows.
	MenuWindow* window = new MenuWindow(menu->Name());
	// Set before the window shows, because the menu finds the session for its requests through
	// shownIn.
	data->shownIn = self;
	data->level = level;
	data->selected = -1;
	data->minWidth = minWidth;
	menu->MoveTo(0, 0);
	window->SetMenu(menu);
	window->AddChild(menu);

	// 2. Sized to the menu, placed by its anchor and kept on the screen.
	float width, height;
	menu->GetPreferredSize(&width, &height);
	width = std::max(width, minWidth);
	menu->ResizeTo(width, height);
	window->ResizeTo(width, height);
	BRect screen = BScreen(window).Frame();
	BPoint where;
	switch (placement) {
	case kBelow:
		where = BPoint(anchor.left, anchor.bottom + 1);
		// Flips above the anchor only if the whole menu fits there. With a screen from 0 to 767,
		// an anchor from 740 to 760 and a height of 100, 761 + 100 is too low, so the top becomes
		// 740 - 1 - 100 = 639.
		if (where.y + height > screen.bottom && anchor.top - 1 - height >= screen.top)
			where.y = anchor.top - 1 - height;
		break;
	case kBeside:
		where = BPoint(anchor.right + 2, anchor.top - 1);
		if (where.x + width > screen.right && anchor.left - 2 - width >= screen.left)
			where.x = anchor.left - 2 - width;
		break;
	case kAtPoint:
		where = anchor.LeftTop();
		break;
	}
	where.x = std::max(screen.left, std::min(where.x, screen.right - width));
	where.y = std::max(screen.top, std::min(where.y, screen.bottom - height));
	// The left and top limits were applied last, so a menu larger than the screen keeps its top
	// left corner visible.
	window->MoveTo(where);

	// 3. The keyboard goes to the menu.
	menu->MakeFocus(true);
	if (select)
		data->Select(data->MarkedOrFirstSelectable());

	{
		// Recorded before Show() starts the window's thread, so that its first request finds the
		// level.
		std::lock_guard<std::mutex> lock(fLock);
		fLevels.push_back(Level{window, BMessenger(window), menu, superitem});
	}
	window->Show();
	return true;
}

// With three levels open, CloseFrom(1) closes level 2, then level 1, and activates level 0. A
// negative level counts as 0, and one past the end does nothing.
void MenuSession::CloseFrom(int32 level)
{
	// Resetting shownIn below may drop the last other reference to this session; this one keeps it
	// alive until the method returns.
	std::shared_ptr<MenuSession> self = shared_from_this();
	std::vector<Level> closing;
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (level < 0)
			level = 0;
		if (level >= int32(fLevels.size()))
			return;
		closing.assign(fLevels.begin() + level, fLevels.end());
		fLevels.erase(fLevels.begin() + level, fLevels.end());
	}
	for (auto it = closing.rbegin(); it != closing.rend(); ++it) {
		if (!it->messenger.LockTarget())
			continue;
		MenuWindow* window = it->window;
		BMenu* menu = window->Menu();
		if (menu != NULL) {
			// The menu is detached first, or it would be deleted together with the window.
			if (menu->Window() == window)
				window->RemoveChild(menu);
			MenuData* data = MenuData::Of(menu);
			data->shownIn.reset();
			data->level = -1;
			data->selected = -1;
			data->minWidth = 0;
			// Without a menu, the window posts no kMenuDeactivated while it goes away.
			window->SetMenu(NULL);
		}
		// Quit() needs the lock taken above and deletes the window, so there is no Unlock() and no
		// later use of it.
		window->Quit();
	}
	if (level > 0)
		_ActivateTop();
}

void MenuSession::_ActivateTop()
{
	BMessenger top;
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (fLevels.empty())
			return;
		top = fLevels.back().messenger;
	}
	// BMessenger can lock its target but not unlock it, so the looper is fetched to release the
	// lock.
	if (!top.LockTarget())
		return;
	BLooper* looper = NULL;
	top.Target(&looper);
	if (BWindow* window = dynamic_cast<BWindow*>(looper))
		window->Activate(true);
	if (looper != NULL)
		looper->Unlock();
}

// The first call decides the result; once fEnded is set, later calls return at once. Waiters wake
// before the end handler runs.
void MenuSession::End(BMenuItem* chosen, bool aborted)
{
	std::shared_ptr<MenuSession> self = shared_from_this();
	if (IsEnded())
		return;
	CloseFrom(0);
	{
		std::lock_guard<std::mutex> lock(fLock);
		fEnded = true;
		fResult = chosen;
	}
	fEndedCondition.notify_all();

	// The activation goes back where it was, unless the user moved it to
	// another window meanwhile. A window that its thread holds locked (one
	// waiting in Go()) takes it back itself.
	if (!aborted && fReturnWindow.LockTargetWithTimeout(0) == B_OK) {
		BLooper* looper = NULL;
		fReturnWindow.Target(&looper);
		BWindow* window = dynamic_cast<BWindow*>(looper);
		if (window != NULL && WindowData::ActiveWindow() == NULL)
			window->Activate(true);
		if (looper != NULL)
			looper->Unlock();
	}
	if (fEndHandler) {
		// The copy stays valid even if the handler replaces fEndHandler while it runs.
		std::function<void(BMenuItem*, bool)> handler = fEndHandler;
		handler(chosen, aborted);
	}
}

// The menus close before the item is invoked, and a radio item is marked first, so that the
// receiver sees the new mark. Without delivery the choice is reported through End() alone.
void MenuSession::Choose(BMenuItem* item)
{
	std::shared_ptr<MenuSession> self = shared_from_this();
	BMenu* menu = item->Menu();
	CloseFrom(0);
	if (menu != NULL && menu->IsRadioMode())
		item->SetMarked(true);
	if (fDelivers)
		item->Invoke();
	End(item);
}

void MenuSession::ReleaseAt(BPoint screenPoint)
{
	std::vector<Level> levels;
	{
		std::lock_guard<std::mutex> lock(fLock);
		levels = fLevels;
	}
	BMenuItem* chosen = NULL;
	// Deepest first, so a submenu that overlaps its parent wins. The first window under the point
	// settles the matter, even if its item can't be chosen.
	for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
		if (!it->messenger.LockTarget())
			continue;
		BRect frame = it->window->Frame();
		bool inside = frame.Contains(screenPoint) && it->window->Menu() != NULL;
		if (inside) {
			MenuData* data = MenuData::Of(it->window->Menu());
			// The menu sits at (0, 0) in its window: with the window at (100, 200), a release at
			// (130, 245) is (30, 45) in the menu.
			int32 index = data->IndexAt(screenPoint - frame.LeftTop());
			if (data->IsSelectable(index) && data->items[index]->Submenu() == NULL)
				chosen = data->items[index];
		}
		it->window->Unlock();
		if (inside)
			break;
	}
	if (chosen != NULL)
		Choose(chosen);
}

// A posted item may have been removed by the time its request arrives, so it is looked up in the
// menu at its level. A level whose menu was forgotten has no live items.
bool MenuSession::_IsLive(int32 level, BMenuItem* item) const
{
	std::lock_guard<std::mutex> lock(fLock);
	if (level < 0 || level >= int32(fLevels.size()) || item == NULL)
		return false;
	BMenu* menu = fLevels[level].menu;
	if (menu == NULL)
		return false;
	const MenuData* data = MenuData::Of(menu);
	int32 index = data->IndexOf(item);
	return data->IsSelectable(index);
}

// True also for requests that are dropped, so that the caller doesn't pass them on.
bool MenuSession::Handle(BMessage* message)
{
	if (!IsRequest(message->what))
		return false;
	std::shared_ptr<MenuSession> self = shared_from_this();
	if (message->FindInt64("session") != fId || IsEnded())
		return true;
	int32 level = message->GetInt32("level", -1);
	void* pointer = NULL;
	message->FindPointer("item", &pointer);
	// Only compared with live items before it is used.
	BMenuItem* item = static_cast<BMenuItem*>(pointer);

	switch (message->what) {
	case kMenuChoose:
		// _IsLive() has to come first, as Submenu() already uses the item.
		if (_IsLive(level, item) && item->Submenu() == NULL)
			Choose(item);
		break;

	case kMenuOpenSubmenu: {
		if (!_IsLive(level, item) || item->Submenu() == NULL)
			break;
		bool select = message->GetBool("select", false);
		// This submenu is open already, so it stays; at most its highlight is set.
		if (CountLevels() > level + 1 && SuperitemAt(level + 1) == item) {
			if (select) {
				BMessenger messenger;
				{
					std::lock_guard<std::mutex> lock(fLock);
					messenger = fLevels[level + 1].messenger;
				}
				if (messenger.LockTarget()) {
					MenuData* data = MenuData::Of(item->Submenu());
					data->Select(data->MarkedOrFirstSelectable());
					BLooper* looper = NULL;
					messenger.Target(&looper);
					if (looper != NULL)
						looper->Unlock();
				}
			}
			break;
		}
		BMessenger parent;
		BMenu* parentMenu;
		{
			std::lock_guard<std::mutex> lock(fLock);
			parent = fLevels[level].messenger;
			parentMenu = fLevels[level].menu;
		}
		if (!parent.LockTarget())
			break;
		BRect anchor = parentMenu->ConvertToScreen(item->Frame());
		BLooper* looper = NULL;
		parent.Target(&looper);
		if (looper != NULL)
			looper->Unlock();
		// Open() first closes a sibling's submenu at that level, with whatever is open below it.
		Open(level + 1, item->Submenu(), item, anchor, kBeside, 0, select);
		break;
	}

	case kMenuCloseLevel:
		// Keeps out level 0 and the -1 of a missing field, which CloseFrom() would take as the
		// whole stack.
		if (level >= 1)
			CloseFrom(level);
		break;

	case kMenuCancel:
		End(NULL);
		break;

	case kMenuStep:
		if (fStepHandler) {
			std::function<void(int32)> handler = fStepHandler;
			handler(message->GetInt32("step", 0));
		}
		break;

	case kMenuDeactivated: {
		// The user went to another window: the menus close, unless one of
		// them took the activation (a submenu opening).
		bool anyActive = false;
		{
			std::lock_guard<std::mutex> lock(fLock);
			for (const Level& open : fLevels)
				anyActive = anyActive || open.window->IsActive();
		}
		if (!anyActive)
			End(NULL);
		break;
	}
	}
	return true;
}

bool MenuSession::IsEnded() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fEnded;
}

int32 MenuSession::CountLevels() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return int32(fLevels.size());
}

BWindow* MenuSession::WindowAt(int32 level) const
{
	std::lock_guard<std::mutex> lock(fLock);
	if (level < 0 || level >= int32(fLevels.size()))
		return NULL;
	return fLevels[level].window;
}

BMenu* MenuSession::MenuAt(int32 level) const
{
	std::lock_guard<std::mutex> lock(fLock);
	if (level < 0 || level >= int32(fLevels.size()))
		return NULL;
	return fLevels[level].menu;
}

BMenuItem* MenuSession::SuperitemAt(int32 level) const
{
	std::lock_guard<std::mutex> lock(fLock);
	if (level < 0 || level >= int32(fLevels.size()))
		return NULL;
	return fLevels[level].superitem;
}

void MenuSession::WaitForEnd(BWindow* callerWindow)
{
	std::unique_lock<std::mutex> lock(fLock);
	while (!fEnded) {
		if (callerWindow == NULL) {
			fEndedCondition.wait(lock);
			continue;
		}
		// fLock is released while drawing so that End() can take it. fEnded is tested again
		// afterwards, since a notification sent meanwhile has no waiter to wake.
		lock.unlock();
		callerWindow->UpdateIfNeeded();
		lock.lock();
		if (!fEnded)
			fEndedCondition.wait_for(lock, std::chrono::microseconds(kRedrawInterval));
	}
}

BMenuItem* MenuSession::Result() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fResult;
}

void MenuSession::AbortFromOutside()
{
	std::shared_ptr<MenuSession> self = shared_from_this();
	if (IsEnded())
		return;
	// If the coordinator is gone the lock fails, and the session ends without it.
	bool locked = fCoordinator.LockTarget();
	BLooper* looper = NULL;
	if (locked)
		fCoordinator.Target(&looper);
	End(NULL, true);
	if (looper != NULL)
		looper->Unlock();
}

// The level itself stays, so deeper levels keep their numbers and CloseFrom() still closes the
// window.
void MenuSession::Forget(BMenu* menu)
{
	std::lock_guard<std::mutex> lock(fLock);
	for (Level& open : fLevels) {
		if (open.menu == menu)
			open.menu = NULL;
	}
}

// #pragma mark - MenuWindow

MenuWindow::MenuWindow(const char* title)
    : BWindow(BRect(0, 0, 10, 10), title, B_NO_BORDER_WINDOW_LOOK, B_FLOATING_ALL_WINDOW_FEEL,
              B_NOT_MOVABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE |
                  B_NOT_RESIZABLE | B_WILL_ACCEPT_FIRST_CLICK | B_ASYNCHRONOUS_CONTROLS),
      fMenu(NULL)
{
	// The standard shortcuts belong to the application's windows.
	const char kStandard[] = {'q', 'x', 'c', 'v', 'a'};
	for (char key : kStandard)
		RemoveShortcut(key, 0);
	std::lock_guard<std::mutex> lock(sMenuWindowsLock);
	sMenuWindows.push_back(this);
}

MenuWindow::~MenuWindow()
{
	{
		std::lock_guard<std::mutex> lock(sMenuWindowsLock);
		sMenuWindows.erase(std::remove(sMenuWindows.begin(), sMenuWindows.end(), this),
		                   sMenuWindows.end());
	}
	// The menu belongs to its item, not to this window.
	if (fMenu != NULL && fMenu->Window() == this)
		RemoveChild(fMenu);
	fMenu = NULL;
}

void MenuWindow::WindowActivated(bool active)
{
	if (!active && fMenu != NULL)
		MenuData::Of(fMenu)->Post(kMenuDeactivated);
	BWindow::WindowActivated(active);
}

// Refuses the close; the posted cancel leads to CloseFrom(), whose Quit() doesn't ask here.
bool MenuWindow::QuitRequested()
{
	// Only the session closes its windows.
	if (fMenu != NULL)
		MenuData::Of(fMenu)->Post(kMenuCancel);
	return false;
}

// Returns messengers because a window may close once the lock is released; locking its messenger
// then fails.
std::vector<BMessenger> MenuWindow::OpenWindows()
{
	std::lock_guard<std::mutex> lock(sMenuWindowsLock);
	std::vector<BMessenger> windows;
	for (MenuWindow* window : sMenuWindows)
		windows.push_back(BMessenger(window));
	return windows;
}

bool MenuWindow::IsMenuWindow(const BWindow* window)
{
	return dynamic_cast<const MenuWindow*>(window) != NULL;
}

} // namespace BPrivate
