#pragma once

#include <Menu.h>

class BMessageFilter;

enum menu_bar_border
{
	B_BORDER_FRAME,
	B_BORDER_CONTENTS,
	B_BORDER_EACH_ITEM
};

// A row of titles at the top of a window. A click on a title opens its
// submenu below it; a click on it again, Escape, or a click elsewhere closes
// it. A title without a submenu is invoked when it is clicked.
//
// Added to a window, the bar becomes its key menu bar: Command+key then
// invokes the item with that shortcut anywhere in the bar's menus. With
// resizeToFit the bar takes the height its font needs and, when it follows
// both sides of its parent, the parent's whole width.
class BMenuBar : public BMenu
{
public:
	// A menu bar at frame, its items in a row, fitting its size to them when resizeToFit.
	BMenuBar(BRect frame, const char* name,
	         uint32 resizingMode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
	         menu_layout layout = B_ITEMS_IN_ROW, bool resizeToFit = true);
	// Rebuilds a menu bar from an archive.
	BMenuBar(BMessage* archive);
	virtual ~BMenuBar();

	// A new menu bar from an archive of class BMenuBar, or NULL.
	static BArchivable* Instantiate(BMessage* archive);
	// Adds "_border" to what BMenu writes.
	virtual status_t Archive(BMessage* archive, bool deep = true) const;

	// Sets what the border is drawn around: the frame, the contents or both.
	virtual void SetBorder(menu_bar_border border);
	// What the border is drawn around.
	menu_bar_border Border() const;

	virtual void Draw(BRect updateRect);
	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	virtual void AllAttached();
	virtual void AllDetached();
	virtual void MessageReceived(BMessage* message);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void WindowActivated(bool active);
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void Show();
	virtual void Hide();
	virtual void MakeFocus(bool focus = true);
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

private:
	friend struct BPrivate::MenuData;
	friend class BPrivate::MenuFieldBar;

	// Opens the submenu of the title at `index`, closing another one that is
	// open; with `select` its marked (or first) item is highlighted.
	void _OpenTitle(int32 index, bool select);
	// `aborted`: the bar is going away, so nothing gets the activation back.
	void _CloseMenus(bool aborted);
	void _SessionEnded();
	void _Step(int32 direction);
	void _FitToWindow();

	menu_bar_border fBorder;
	BMessageFilter* fShortcutFilter;
	int32 fPressedIndex;
};
