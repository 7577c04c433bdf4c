#pragma once

// Test support for menus: open them and choose items the way a person does,
// with clicks and keys through the display. An open menu is a window of its
// own (a borderless one that shows the menu at its left-top corner), so it
// can be captured and clicked like any other.
//
// Call these without holding a window's lock. The functions that open or
// choose wait until the loopers are idle before they return.

#include <Window.h>

class BMenu;
class BMenuBar;
class BMenuField;

namespace platform::testing {

// Clicks the field's pop-up button and returns the window of the menu that
// opened, or NULL when none did (a disabled field, say).
BWindow* OpenMenuField(BMenuField* field);
// Clicks the title at `index` of a menu bar; the window of its menu, or NULL.
BWindow* OpenMenuBarItem(BMenuBar* menuBar, int32 index);

// Clicks the item with this label (or at this index) in an open menu's
// window. False when the window is not an open menu or has no such item.
// Choosing an item with a submenu opens the submenu.
bool ChooseMenuItem(BWindow* menuWindow, const char* label);
// Clicks the item at index.
bool ChooseMenuItem(BWindow* menuWindow, int32 index);

// The most recently opened menu that is still open, its window, or NULL.
BMenu* OpenMenu();
// The window of the most recently opened menu that is still open, or NULL.
BWindow* OpenMenuWindow();
// True while a menu is open.
bool IsMenuOpen();
// Presses Escape in the open menus, which closes them.
void CloseMenus();

} // namespace platform::testing
