#pragma once

#include <Menu.h>

// A menu that opens where the program asks (Go()) or from a BMenuField.
// With radioMode, choosing an item marks it; with labelFromMarked, the item
// that holds the menu (a menu field's) shows the marked item's label.
class BPopUpMenu : public BMenu
{
public:
	// A pop-up menu titled title; in radio mode, and showing the marked item's label in its field
	// when labelFromMarked.
	BPopUpMenu(const char* title, bool radioMode = true, bool labelFromMarked = true,
	           menu_layout layout = B_ITEMS_IN_COLUMN);
	// Rebuilds a pop-up menu from an archive.
	BPopUpMenu(BMessage* archive);
	virtual ~BPopUpMenu();

	// A new pop-up menu from an archive of class BPopUpMenu, or NULL.
	static BArchivable* Instantiate(BMessage* archive);
	virtual status_t Archive(BMessage* archive, bool deep = true) const;

	virtual void MessageReceived(BMessage* message);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void ResizeToPreferred();
	virtual void GetPreferredSize(float* width, float* height);
	virtual void MakeFocus(bool focus = true);
	virtual void AllAttached();
	virtual void AllDetached();

	// Opens the menu with its left-top corner at `where` (screen coordinates)
	// and returns the chosen item, or NULL when the menu was closed without a
	// choice. Choosing an item marks it in radio mode and, with
	// deliversMessage, invokes it. An empty menu opens only with openAnyway.
	// A synchronous call from a window's thread keeps that window drawing
	// while it waits. With async the call returns NULL at once and the menu
	// stays open; with SetAsyncAutoDestruct(true) it deletes itself when it
	// closes.
	BMenuItem* Go(BPoint where, bool deliversMessage = false, bool openAnyway = false,
	              bool async = false);
	// clickToOpen is accepted for source compatibility.
	BMenuItem* Go(BPoint where, bool deliversMessage, bool openAnyway, BRect clickToOpen,
	              bool async = false);

	// Whether an asynchronous Go() deletes the menu once it closes.
	void SetAsyncAutoDestruct(bool on);
	// True when an asynchronous Go() deletes the menu once it closes.
	bool AsyncAutoDestruct() const;

protected:
	virtual BPoint ScreenLocation();

private:
	BMenuItem* _Go(BPoint where, bool deliversMessage, bool openAnyway, bool async);

	BPoint fWhere;
	bool fAutoDestruct;
};
