/*
 * Drives menus with real clicks and keys, then reports which menu windows are open. Positions are
 * worked out under a window's lock, the lock is released, the input is sent, and WaitForIdle()
 * lets the loopers handle it before the result is read. Window pointers from callers are matched
 * against the list of open menu windows before they are used.
 */
#include "MenuTesting.h"

#include <Menu.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>

#include "WindowTesting.h"
#include "interface/MenuWindow.h"

#include <cmath>
#include <cstring>

using BPrivate::MenuData;
using BPrivate::MenuWindow;

namespace platform::testing {

namespace {

const bigtime_t kLockTimeout = 2000000;

// Locks the window if it is an open menu window; the caller unlocks it.
MenuWindow* LockMenuWindow(BWindow* window)
{
	if (window == NULL)
		return NULL;
	// The pointer is only compared, not dereferenced, until a messenger has locked its target, so
	// a stale one simply finds no match.
	for (const BMessenger& messenger : MenuWindow::OpenWindows()) {
		BLooper* looper = NULL;
		messenger.Target(&looper);
		if (looper != window)
			continue;
		if (messenger.LockTargetWithTimeout(kLockTimeout) != B_OK)
			return NULL;
		// Still the same window: it cannot go away while locked.
		messenger.Target(&looper);
		if (looper != window) {
			if (looper != NULL)
				looper->Unlock();
			return NULL;
		}
		return static_cast<MenuWindow*>(window);
	}
	return NULL;
}

// The window of the menu the bar has open, or NULL.
BWindow* OpenWindowOf(BMenuBar* bar)
{
	if (bar == NULL || !bar->LockLooper())
		return NULL;
	BWindow* window = NULL;
	// Holding the session in a shared_ptr keeps it alive during the call. A bar with no session
	// has no menu open, and the result stays NULL.
	if (std::shared_ptr<BPrivate::MenuSession> session = MenuData::Of(bar)->coordinated)
		window = session->WindowAt(0);
	bar->UnlockLooper();
	return window;
}

BWindow* ClickTitle(BMenuBar* bar, int32 index, bool wholeBar)
{
	if (bar == NULL || !bar->LockLooper())
		return NULL;
	BWindow* window = bar->Window();
	BMenuItem* item = bar->ItemAt(index);
	// An empty BRect() is invalid, so an index without an item ends in NULL below and nothing is
	// clicked.
	BRect frame = wholeBar ? bar->Bounds() : (item != NULL ? item->Frame() : BRect());
	BPoint where;
	// The centre is rounded down to a whole pixel: edges 10 and 31 give 20.5, so 20. Going through
	// screen coordinates turns the bar's point into the window's.
	if (frame.IsValid()) {
		where =
		    BPoint(floorf((frame.left + frame.right) / 2), floorf((frame.top + frame.bottom) / 2));
		where = window->ConvertFromScreen(bar->ConvertToScreen(where));
	}
	bar->UnlockLooper();
	if (!frame.IsValid() || window == NULL)
		return NULL;
	// The click is only queued input; without the wait, the bar might not have opened its menu
	// when OpenWindowOf() looks.
	Click(window, where);
	WaitForIdle();
	return OpenWindowOf(bar);
}

} // namespace

BWindow* OpenMenuField(BMenuField* field)
{
	if (field == NULL || !field->LockLooper())
		return NULL;
	BMenuBar* bar = field->MenuBar();
	field->UnlockLooper();
	// With wholeBar set, the click goes to the middle of the bar and the item's frame plays no
	// part.
	return ClickTitle(bar, 0, true);
}

BWindow* OpenMenuBarItem(BMenuBar* menuBar, int32 index)
{
	return ClickTitle(menuBar, index, false);
}

bool ChooseMenuItem(BWindow* menuWindow, int32 index)
{
	MenuWindow* window = LockMenuWindow(menuWindow);
	if (window == NULL)
		return false;
	BMenu* menu = window->Menu();
	BMenuItem* item = menu != NULL ? menu->ItemAt(index) : NULL;
	BRect frame = item != NULL ? item->Frame() : BRect();
	BPoint where;
	if (frame.IsValid()) {
		where =
		    BPoint(floorf((frame.left + frame.right) / 2), floorf((frame.top + frame.bottom) / 2));
		where = window->ConvertFromScreen(menu->ConvertToScreen(where));
	}
	window->Unlock();
	if (!frame.IsValid())
		return false;
	Click(menuWindow, where);
	WaitForIdle();
	return true;
}

bool ChooseMenuItem(BWindow* menuWindow, const char* label)
{
	if (label == NULL)
		return false;
	MenuWindow* window = LockMenuWindow(menuWindow);
	if (window == NULL)
		return false;
	int32 index = -1;
	if (BMenu* menu = window->Menu()) {
		for (int32 i = 0; BMenuItem* item = menu->ItemAt(i); i++) {
			if (item->Label() != NULL && strcmp(item->Label(), label) == 0) {
				index = i;
				break;
			}
		}
	}
	// The overload taking an index locks the window itself and must click without the lock, so it
	// is given up first.
	window->Unlock();
	return index >= 0 && ChooseMenuItem(menuWindow, index);
}

BWindow* OpenMenuWindow()
{
	WaitForIdle();
	std::vector<BMessenger> windows = MenuWindow::OpenWindows();
	// Walks the list from its end, where the most recently opened menu is expected, and skips a
	// window that cannot be locked in time.
	for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
		if (it->LockTargetWithTimeout(kLockTimeout) != B_OK)
			continue;
		BLooper* looper = NULL;
		it->Target(&looper);
		MenuWindow* window = dynamic_cast<MenuWindow*>(looper);
		bool open = window != NULL && window->Menu() != NULL && !window->IsHidden();
		if (looper != NULL)
			looper->Unlock();
		if (open)
			return window;
	}
	return NULL;
}

BMenu* OpenMenu()
{
	MenuWindow* window = LockMenuWindow(OpenMenuWindow());
	if (window == NULL)
		return NULL;
	BMenu* menu = window->Menu();
	window->Unlock();
	return menu;
}

bool IsMenuOpen()
{
	return OpenMenuWindow() != NULL;
}

void CloseMenus()
{
	// Each round looks up the open menu afresh, so nested menus may close one by one. The limit of
	// 8 ends the loop even if a menu stays open.
	for (int32 tries = 0; tries < 8; tries++) {
		BWindow* window = OpenMenuWindow();
		if (window == NULL)
			return;
		TypeKey(window, B_ESCAPE);
		WaitForIdle();
	}
}

} // namespace platform::testing
