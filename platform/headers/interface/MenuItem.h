#pragma once

#include <Archivable.h>
#include <InterfaceDefs.h>
#include <Invoker.h>
#include <Rect.h>

class BMenu;
class BMessage;

namespace BPrivate {
struct MenuData;
} // namespace BPrivate

// One entry of a menu: a label with an optional check mark and keyboard
// shortcut, or the title of a submenu.
//
// Invoke() sends a copy of the message with int64 "when", pointer "source"
// (the item) and int32 "index" (its index in its menu) added. An item without
// a target delivers to the window its menu is in: the window of the menu bar
// at the top of the menu hierarchy, or the window that called Go() for a
// pop-up menu. An item owns its message and its submenu.
class BMenuItem : public BArchivable, public BInvoker
{
public:
	// An item with a label that sends message (owned) when chosen, also by Command+shortcut with
	// modifiers.
	BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
	// The item's label is the submenu's name.
	BMenuItem(BMenu* submenu, BMessage* message = NULL);
	// Rebuilds an item from an archive.
	BMenuItem(BMessage* archive);
	virtual ~BMenuItem();

	// A new item from an archive of class BMenuItem, or NULL.
	static BArchivable* Instantiate(BMessage* archive);
	// Adds "_label", "_msg", "_shortcut", "_mods", "_mark", "_disable" and,
	// when deep, the submenu as "_submenu".
	virtual status_t Archive(BMessage* archive, bool deep = true) const;

	// The label is copied; NULL means none.
	virtual void SetLabel(const char* label);
	// Enables or disables the item; a disabled one draws grey and cannot be chosen.
	virtual void SetEnabled(bool enabled);
	// In a menu in radio mode, marking an item unmarks the others.
	virtual void SetMarked(bool marked);
	// Sets the trigger character (kept; triggers are not offered).
	virtual void SetTrigger(char trigger);
	// Command+shortcut invokes the item while its menu hierarchy is the key
	// menu bar of a window; modifiers are the keys to hold besides Command.
	virtual void SetShortcut(char shortcut, uint32 modifiers);

	// The label, or NULL.
	const char* Label() const;
	// False when the item, or its menu or one above it, is disabled.
	bool IsEnabled() const;
	// True when the item shows a check mark.
	bool IsMarked() const;
	// The trigger character set by SetTrigger().
	char Trigger() const;
	// The shortcut character (0 for none); modifiers receives the keys held besides Command.
	char Shortcut(uint32* modifiers = NULL) const;

	// The submenu the item opens, or NULL.
	BMenu* Submenu() const;
	// The menu the item is in, NULL while it is in none.
	BMenu* Menu() const;
	// In the menu's coordinates.
	BRect Frame() const;

	virtual status_t Invoke(BMessage* message = NULL);

protected:
	// The size of the content area: the label in the menu's font. The menu
	// adds room for the check mark, the shortcut and the submenu arrow.
	virtual void GetContentSize(float* width, float* height);
	// Hook: writes into newLabel the label shortened to maxWidth with an ellipsis.
	virtual void TruncateLabel(float maxWidth, char* newLabel);
	// Draws the label with the pen at ContentLocation().
	virtual void DrawContent();
	// Draws the whole item: background, check mark, content, shortcut and
	// submenu arrow.
	virtual void Draw();
	// Hook: the item became (or stopped being) the highlighted one; redraws it.
	virtual void Highlight(bool on);
	// Whether the item is the highlighted one of its menu.
	bool IsSelected() const;
	// The left-top corner of the content area, in the menu's coordinates.
	BPoint ContentLocation() const;

	virtual const void* InvokeSource() const;

private:
	friend class BMenu;
	friend struct BPrivate::MenuData;

	BMenuItem(const BMenuItem&) = delete;
	BMenuItem& operator=(const BMenuItem&) = delete;

	void _InitData();
	void _SetSubmenu(BMenu* submenu);
	// The menu's layout or drawing must follow a change of the item.
	void _Changed(bool sizeChanged);

	char* fLabel;
	BMenu* fSubmenu;
	BMenu* fMenu;
	BRect fFrame;
	uint32 fModifiers;
	char fShortcut;
	char fTrigger;
	bool fMarked;
	bool fEnabled;
};

// As in the classic kit: the separator and the menu come with the item.
#include <Menu.h>
#include <SeparatorItem.h>
