#pragma once

#include <InterfaceDefs.h>
#include <Menu.h>
#include <MenuBar.h>
#include <View.h>

class BMenu;
class BMenuBar;
class BMenuItem;

namespace BPrivate {
class MenuFieldBar;
} // namespace BPrivate

// A label and, right of the divider, a pop-up button showing the menu's
// current choice. The button is a BMenuBar (MenuBar()) with one item
// (MenuItem()) whose submenu is the menu; in label-from-marked mode it shows
// the marked item's label, otherwise the menu's name.
//
// A click on the field, or Space or the down arrow while it has the focus,
// opens the menu below the button. A disabled field does not open and draws
// grey. The field takes the height its font needs when it is made.
class BMenuField : public BView
{
public:
	// A menu field at frame: the label, then a button that opens menu (owned).
	BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
	           uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	           uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	// fixedSize is accepted for source compatibility: the button always
	// spans the field right of the divider.
	BMenuField(BRect frame, const char* name, const char* label, BMenu* menu, bool fixedSize,
	           uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	           uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	// Rebuilds a menu field from an archive.
	BMenuField(BMessage* archive);
	virtual ~BMenuField();

	// A new menu field from an archive of class BMenuField, or NULL.
	static BArchivable* Instantiate(BMessage* archive);
	// Writes the view without children plus "_label", "_divide", "_align",
	// "_disable", "_fixed" and the menu as "_menu".
	virtual status_t Archive(BMessage* archive, bool deep = true) const;

	virtual void Draw(BRect updateRect);
	// Takes its parent's colours and lays out the label and button.
	virtual void AttachedToWindow();
	virtual void AllAttached();
	virtual void DetachedFromWindow();
	virtual void AllDetached();
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MakeFocus(bool focus = true);
	virtual void MessageReceived(BMessage* message);
	virtual void WindowActivated(bool active);
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);

	// The menu the button opens.
	BMenu* Menu() const;
	// The one-item menu bar that is the button.
	BMenuBar* MenuBar() const;
	// The button's item, whose label shows the marked item.
	BMenuItem* MenuItem() const;

	// The label is copied; NULL means none.
	virtual void SetLabel(const char* label);
	// The label, or NULL.
	const char* Label() const;

	// Enables or disables the field; a disabled one cannot be opened.
	virtual void SetEnabled(bool enabled);
	// False after SetEnabled(false).
	bool IsEnabled() const;

	// How the label sits left of the divider.
	virtual void SetAlignment(alignment label);
	// How the label sits left of the divider.
	alignment Alignment() const;
	// The x coordinate where the label's part ends and the button begins.
	virtual void SetDivider(float divider);
	// The x coordinate where the label's part ends and the button begins.
	float Divider() const;

	// Shows the arrow on the button.
	void ShowPopUpMarker();
	// Hides the arrow on the button.
	void HidePopUpMarker();

	// The label's part plus a button wide enough for the widest item.
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

private:
	friend class BPrivate::MenuFieldBar;

	BMenuField(const BMenuField&) = delete;
	BMenuField& operator=(const BMenuField&) = delete;

	void _InitData(const char* label, BMenu* menu, bool fixedSize);
	void _LayoutBar();
	float _BarHeight() const;
	float _LabelBaseline() const;

	char* fLabel;
	BMenu* fMenu;
	BPrivate::MenuFieldBar* fMenuBar;
	alignment fAlignment;
	float fDivider;
	bool fEnabled;
	bool fFixedSize;
	bool fShowMarker;
	bool fNavigableWhenEnabled;
};
