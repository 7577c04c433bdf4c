#pragma once

#include <InterfaceDefs.h>
#include <Messenger.h>
#include <View.h>

class BList;
class BMenuItem;

namespace BPrivate {
struct MenuData;
class MenuFieldBar;
class MenuSession;
} // namespace BPrivate

enum menu_layout
{
	B_ITEMS_IN_ROW = 0,
	B_ITEMS_IN_COLUMN,
	B_ITEMS_IN_MATRIX
};

// A list of items shown in a column, a row or a matrix. A menu that is not
// a menu bar shows in a window of its own while it is open: the window opens
// below its title in a menu bar, beside its item in another menu, or where
// BPopUpMenu::Go() says. There the mouse highlights and chooses items, the
// arrow keys move the highlight, Enter chooses and Escape closes.
//
// A menu owns its items. Calls that change a menu or its items must be made
// with the window of the menu hierarchy (its menu bar's window) locked; while
// a menu is open these calls also lock the menu's own window, so changing or
// removing items of an open menu is safe.
class BMenu : public BView
{
public:
	// An empty menu named name whose items lie in a column (or row, or matrix).
	BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
	// A menu whose items are placed by AddItem(item, frame).
	BMenu(const char* name, float width, float height);
	// Rebuilds a menu from an archive.
	BMenu(BMessage* archive);
	virtual ~BMenu();

	// A new menu from an archive of class BMenu, or NULL.
	static BArchivable* Instantiate(BMessage* archive);
	// Adds "_layout", "_rsize", "_disable", "_radio", "_dyn_label", "_maxwidth"
	// and, when deep, one "_items" message per item.
	virtual status_t Archive(BMessage* archive, bool deep = true) const;

	// Takes the menu colours and lays the items out anew.
	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	virtual void AllAttached();
	virtual void AllDetached();
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MessageReceived(BMessage* message);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void MakeFocus(bool focus = true);
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

	// Adding fails (false) for NULL, for an item that is in a menu already,
	// and for an index outside 0 to CountItems(). The frame forms are for
	// B_ITEMS_IN_MATRIX menus, the others for rows and columns.
	bool AddItem(BMenuItem* item);
	// Inserts item at index.
	bool AddItem(BMenuItem* item, int32 index);
	// Adds item at frame (B_ITEMS_IN_MATRIX menus).
	bool AddItem(BMenuItem* item, BRect frame);
	// Adds a new item whose submenu is `submenu`.
	bool AddItem(BMenu* submenu);
	// Inserts a new item holding submenu at index.
	bool AddItem(BMenu* submenu, int32 index);
	// Adds a new item holding submenu at frame (B_ITEMS_IN_MATRIX menus).
	bool AddItem(BMenu* submenu, BRect frame);
	// Adds the BMenuItem pointers of the list, in order, from `index` on.
	bool AddList(BList* list, int32 index);
	// Adds a separator line.
	bool AddSeparatorItem();

	// Removed items are not deleted; the caller owns them.
	bool RemoveItem(BMenuItem* item);
	// Removes the item at index and returns it, or NULL.
	BMenuItem* RemoveItem(int32 index);
	// Fails, changing nothing, unless index and count lie within the menu.
	bool RemoveItems(int32 index, int32 count, bool deleteItems = false);
	// Removes and deletes the item that holds the submenu; the submenu is
	// the caller's then.
	bool RemoveItem(BMenu* submenu);

	// NULL for an index out of range.
	BMenuItem* ItemAt(int32 index) const;
	// The submenu of the item at index, or NULL.
	BMenu* SubmenuAt(int32 index) const;
	// The number of items.
	int32 CountItems() const;
	// -1 when the item (or the item that holds the submenu) is not here.
	int32 IndexOf(BMenuItem* item) const;
	// The index of the item that holds submenu, or -1.
	int32 IndexOf(BMenu* submenu) const;
	// The first item with this label or command, searching submenus too.
	BMenuItem* FindItem(const char* label) const;
	// The first item sending this command, searching submenus too.
	BMenuItem* FindItem(uint32 command) const;

	// Sets the target of every item of this menu (not of its submenus).
	virtual status_t SetTargetForItems(BHandler* target);
	// Sets the target of every item of this menu (not of its submenus).
	virtual status_t SetTargetForItems(BMessenger messenger);

	// A disabled menu shows its items grey and lets none be chosen; a
	// disabled submenu disables its item in the supermenu.
	virtual void SetEnabled(bool enabled);
	// False after SetEnabled(false).
	bool IsEnabled() const;
	// In radio mode at most one item is marked, and choosing an item marks it.
	virtual void SetRadioMode(bool on);
	// True in radio mode.
	bool IsRadioMode() const;
	// Keyboard triggers are not offered; kept for source compatibility.
	virtual void SetTriggersEnabled(bool enabled);
	// What SetTriggersEnabled() set; triggers are not offered.
	bool AreTriggersEnabled() const;
	// Longer labels are truncated; 0 means no limit.
	virtual void SetMaxContentWidth(float width);
	// The width beyond which labels are truncated; 0 for none.
	float MaxContentWidth() const;
	// The item that holds this menu shows the label of the marked item (the
	// menu's name while none is marked). Turning it on turns on radio mode.
	void SetLabelFromMarked(bool on);
	// True when the holding item shows the marked item's label.
	bool IsLabelFromMarked() const;

	// The first marked item, or NULL.
	BMenuItem* FindMarked() const;
	// -1 when no item is marked.
	int32 FindMarkedIndex() const;

	// The menu this one is a submenu of, or NULL.
	BMenu* Supermenu() const;
	// The item that holds this menu, or NULL.
	BMenuItem* Superitem() const;
	// Whether the items lie in a column, a row or a matrix.
	menu_layout Layout() const;

	// Sets the space around the items.
	void SetItemMargins(float left, float top, float right, float bottom);
	// The space around the items.
	void GetItemMargins(float* left, float* top, float* right, float* bottom) const;
	// Recomputes the items' frames at the next use.
	void InvalidateLayout();

protected:
	// For subclasses such as BMenuBar: a menu at frame that fits its size to its items when
	// resizeToFit.
	BMenu(BRect frame, const char* name, uint32 resizingMode, uint32 flags, menu_layout layout,
	      bool resizeToFit);

	// Where the menu opens on the screen when it is a submenu: beside its
	// item, or below it in a row.
	virtual BPoint ScreenLocation();
	// The highlighted item, or NULL.
	BMenuItem* CurrentSelection() const;

private:
	friend class BMenuItem;
	friend class BMenuBar;
	friend class BPopUpMenu;
	friend struct BPrivate::MenuData;
	friend class BPrivate::MenuFieldBar;
	friend class BPrivate::MenuSession;

	BMenu(const BMenu&) = delete;
	BMenu& operator=(const BMenu&) = delete;

	BPrivate::MenuData* fData;
};

// Menus are filled with items; the classic header brought them along.
#include <MenuItem.h>
