/*
 * Holds one entry of a menu, draws it and sends its message when it is chosen. An item knows its
 * menu, and a submenu points back to its item through superitem; _SetSubmenu and the destructor
 * keep those links in step. Most setters report to the menu through _Changed, which asks for a new
 * layout or only a redraw. Draw fills the frame, has ContentLocation and DrawContent place the
 * label, and adds the mark, arrow and shortcut text outside of row layouts. Invoke sends a copy of
 * the message to the item's own target or else to a default one.
 */
#include <MenuItem.h>

#include <Font.h>
#include <Menu.h>
#include <Message.h>
#include <String.h>
#include <Window.h>

#include "interface/ControlPrivate.h"
#include "interface/MenuWindow.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

using BPrivate::ArchivedMessage;
using BPrivate::CopyString;
using BPrivate::MenuData;
using BPrivate::MenuLocker;
using BPrivate::MenuMetrics;

B_REGISTER_ARCHIVABLE(BMenuItem);

namespace {

rgb_color MenuBackground()
{
	return ui_color(B_MENU_BACKGROUND_COLOR);
}

} // namespace

BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
    : BArchivable(), BInvoker(message, NULL, NULL)
{
	_InitData();
	fLabel = CopyString(label);
	fShortcut = shortcut;
	// A shortcut implies the Command key, and an item without one keeps no modifiers. SetShortcut
	// follows the same rule.
	fModifiers = shortcut != 0 ? modifiers | B_COMMAND_KEY : 0;
}

BMenuItem::BMenuItem(BMenu* submenu, BMessage* message)
    : BArchivable(), BInvoker(message, NULL, NULL)
{
	_InitData();
	_SetSubmenu(submenu);
}

BMenuItem::BMenuItem(BMessage* archive) : BArchivable(archive), BInvoker()
{
	_InitData();
	const char* label;
	if (archive->FindString("_label", &label) == B_OK)
		fLabel = CopyString(label);
	if (BMessage* model = ArchivedMessage(archive, "_msg"))
		SetMessage(model);
	int32 shortcut;
	// A value outside 1 to 127 may not fit into a char, so it leaves the item without a shortcut.
	if (archive->FindInt32("_shortcut", &shortcut) == B_OK && shortcut > 0 && shortcut < 128) {
		fShortcut = char(shortcut);
		fModifiers = uint32(archive->GetInt32("_mods", 0)) | B_COMMAND_KEY;
	}
	fMarked = archive->GetBool("_mark", false);
	fEnabled = !archive->GetBool("_disable", false);
	BMessage submenuArchive;
	if (archive->FindMessage("_submenu", &submenuArchive) == B_OK) {
		BArchivable* object = instantiate_object(&submenuArchive);
		BMenu* submenu = dynamic_cast<BMenu*>(object);
		if (submenu != NULL) {
			// _SetSubmenu frees fLabel and takes a label from the submenu. The archived label is
			// set aside so that it survives this, then put back in place of the derived one.
			char* label = fLabel;
			fLabel = NULL;
			_SetSubmenu(submenu);
			if (label != NULL) {
				free(fLabel);
				fLabel = label;
			}
		} else
			delete object;
	}
}

void BMenuItem::_InitData()
{
	fLabel = NULL;
	fSubmenu = NULL;
	fMenu = NULL;
	// With right and bottom below left and top, the frame is empty until the menu lays the item
	// out.
	fFrame = BRect(0, 0, -1, -1);
	fModifiers = 0;
	fShortcut = 0;
	fTrigger = 0;
	fMarked = false;
	fEnabled = true;
}

// A submenu belongs to one item at a time, because that item's destructor deletes it. One that
// already has a superitem is refused, which leaves this item with no submenu and its label
// unchanged. Otherwise the label becomes that of the marked item, if the submenu asks for this and
// has one, or else the submenu's name.
void BMenuItem::_SetSubmenu(BMenu* submenu)
{
	if (fSubmenu != NULL && MenuData::Of(fSubmenu)->superitem == this)
		MenuData::Of(fSubmenu)->superitem = NULL;
	fSubmenu = NULL;
	if (submenu == NULL || MenuData::Of(submenu)->superitem != NULL)
		return;
	fSubmenu = submenu;
	MenuData* data = MenuData::Of(submenu);
	data->superitem = this;
	BMenuItem* marked = data->labelFromMarked ? submenu->FindMarked() : NULL;
	free(fLabel);
	fLabel = CopyString(marked != NULL ? marked->Label() : submenu->Name());
}

// Leaves its menu first, so that the menu keeps no pointer to a deleted item. The links to the
// submenu are cut on both sides before it is deleted, so its destructor can't reach back into this
// half-destroyed item.
BMenuItem::~BMenuItem()
{
	if (fMenu != NULL)
		fMenu->RemoveItem(this);
	BMenu* submenu = fSubmenu;
	fSubmenu = NULL;
	if (submenu != NULL) {
		MenuData::Of(submenu)->superitem = NULL;
		delete submenu;
	}
	free(fLabel);
}

BArchivable* BMenuItem::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BMenuItem"))
		return NULL;
	return new BMenuItem(archive);
}

status_t BMenuItem::Archive(BMessage* archive, bool deep) const
{
	status_t status = BArchivable::Archive(archive, deep);
	if (status != B_OK)
		return status;
	// Values equal to the defaults from _InitData are left out, since the archive constructor
	// starts from those.
	if (fLabel != NULL)
		archive->AddString("_label", fLabel);
	if (Message() != NULL)
		archive->AddMessage("_msg", Message());
	if (fShortcut != 0) {
		archive->AddInt32("_shortcut", fShortcut);
		archive->AddInt32("_mods", int32(fModifiers));
	}
	if (fMarked)
		archive->AddBool("_mark", true);
	if (!fEnabled)
		archive->AddBool("_disable", true);
	// A shallow archive drops the submenu, and the item comes back with just its label and
	// settings.
	if (deep && fSubmenu != NULL) {
		BMessage submenuArchive;
		status = fSubmenu->Archive(&submenuArchive, true);
		if (status != B_OK)
			return status;
		archive->AddMessage("_submenu", &submenuArchive);
	}
	return B_OK;
}

// With sizeChanged the menu has to lay out its items again; otherwise redrawing this item's frame
// is enough, and that only in a window. An item outside any menu has nobody to tell.
void BMenuItem::_Changed(bool sizeChanged)
{
	if (fMenu == NULL)
		return;
	MenuLocker locker(fMenu);
	if (sizeChanged)
		MenuData::Of(fMenu)->ItemsChanged();
	else if (fMenu->Window() != NULL)
		fMenu->Invalidate(fFrame);
}

void BMenuItem::SetLabel(const char* label)
{
	if (BPrivate::ReplaceString(&fLabel, label))
		_Changed(true);
}

void BMenuItem::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	if (fSubmenu != NULL && fSubmenu->Window() != NULL)
		fSubmenu->Invalidate();
	_Changed(false);
}

void BMenuItem::SetMarked(bool marked)
{
	if (marked == fMarked)
		return;
	MenuLocker locker(fMenu);
	// Set before ItemMarked is called, so the menu finds the item already in its new state.
	fMarked = marked;
	if (fMenu != NULL)
		MenuData::Of(fMenu)->ItemMarked(this, marked);
	_Changed(false);
}

void BMenuItem::SetTrigger(char trigger)
{
	fTrigger = trigger;
}

void BMenuItem::SetShortcut(char shortcut, uint32 modifiers)
{
	fShortcut = shortcut;
	fModifiers = shortcut != 0 ? modifiers | B_COMMAND_KEY : 0;
	// Counted as a size change because the menu keeps a width for its shortcut texts.
	_Changed(true);
}

const char* BMenuItem::Label() const
{
	return fLabel;
}

// The item's own flag, its submenu's flag and its menu must all allow it, so SetEnabled(true) on
// an item in a disabled menu still leaves this false.
bool BMenuItem::IsEnabled() const
{
	if (!fEnabled)
		return false;
	if (fSubmenu != NULL && !MenuData::Of(fSubmenu)->enabled)
		return false;
	return fMenu == NULL || fMenu->IsEnabled();
}

bool BMenuItem::IsMarked() const
{
	return fMarked;
}

char BMenuItem::Trigger() const
{
	return fTrigger;
}

char BMenuItem::Shortcut(uint32* modifiers) const
{
	if (modifiers != NULL)
		*modifiers = fModifiers;
	return fShortcut;
}

BMenu* BMenuItem::Submenu() const
{
	return fSubmenu;
}

BMenu* BMenuItem::Menu() const
{
	return fMenu;
}

// Brings the menu's layout up to date under its lock before reading fFrame, which may be out of
// date after a change to the items.
BRect BMenuItem::Frame() const
{
	if (fMenu == NULL)
		return fFrame;
	MenuLocker locker(fMenu);
	MenuData::Of(fMenu)->Validate();
	return fFrame;
}

status_t BMenuItem::Invoke(BMessage* message)
{
	if (!IsEnabled())
		return B_NOT_ALLOWED;
	// A message passed in replaces the item's own for this call. With neither there is nothing to
	// send, and the call fails.
	BMessage* model = message != NULL ? message : Message();
	if (model == NULL)
		return B_BAD_VALUE;

	// Working on a copy leaves the caller's or the item's message unchanged. An index already in
	// it is removed first, so the receiver finds a single one: the item's place in its menu, or -1
	// outside a menu.
	BMessage copy(*model);
	copy.RemoveName("index");
	copy.AddInt32("index", fMenu != NULL ? fMenu->IndexOf(this) : -1);
	if (Messenger().LooperToken() != 0)
		return BInvoker::Invoke(&copy);

	BMessenger target = MenuData::DefaultTarget(this);
	if (!target.IsValid())
		return B_BAD_HANDLER;
	// The default target is set for this one call and cleared afterwards. The item thus still
	// counts as having no target, and the next call looks up a fresh one, as the item may sit in
	// another menu by then.
	SetTarget(target);
	status_t status = BInvoker::Invoke(&copy);
	SetTarget(BMessenger());
	return status;
}

const void* BMenuItem::InvokeSource() const
{
	return static_cast<const BMenuItem*>(this);
}

// #pragma mark - Drawing

void BMenuItem::GetContentSize(float* width, float* height)
{
	const BView* view = fMenu;
	float labelWidth = 0;
	float textHeight = 0;
	// Measures with the menu's font where there is a menu. Without one there is no view to ask, so
	// the plain font stands in.
	if (view != NULL) {
		labelWidth = fLabel != NULL ? view->StringWidth(fLabel) : 0;
		textHeight = MenuMetrics::TextHeight(view);
	} else {
		labelWidth = fLabel != NULL ? be_plain_font->StringWidth(fLabel) : 0;
		font_height fh;
		be_plain_font->GetHeight(&fh);
		textHeight = ceilf(fh.ascent + fh.descent + fh.leading);
	}
	if (width != NULL)
		*width = ceilf(labelWidth);
	if (height != NULL)
		*height = textHeight;
}

void BMenuItem::TruncateLabel(float maxWidth, char* newLabel)
{
	if (newLabel == NULL)
		return;
	// Gives the caller a proper empty string even when the item has no label.
	newLabel[0] = '\0';
	if (fLabel == NULL)
		return;
	BString label(fLabel);
	BFont font;
	if (fMenu != NULL)
		fMenu->GetFont(&font);
	font.TruncateString(&label, B_TRUNCATE_END, maxWidth);
	// The caller's buffer holds the label plus the ellipsis.
	size_t room = strlen(fLabel) + 3;
	// A label of 10 bytes makes room 13: at most 12 bytes of text and the terminator. The
	// terminator is written separately because strncpy adds none when the text fills its limit.
	strncpy(newLabel, label.String(), room - 1);
	newLabel[room - 1] = '\0';
}

// Gives the top left corner of the content, not the baseline. In a row the text is centred in the
// frame: a height of 19 and a text height of 14 put it floor(6 / 2) = 3 below the top. Other
// layouts use the top margin.
BPoint BMenuItem::ContentLocation() const
{
	if (fMenu == NULL)
		return fFrame.LeftTop();
	const MenuData* data = MenuData::Of(fMenu);
	if (data->layout == B_ITEMS_IN_ROW) {
		float textHeight = MenuMetrics::TextHeight(fMenu);
		float top = fFrame.top + floorf((fFrame.Height() + 1 - textHeight) / 2);
		return BPoint(fFrame.left + data->marginLeft, top);
	}
	return BPoint(fFrame.left + data->marginLeft, fFrame.top + data->marginTop);
}

void BMenuItem::DrawContent()
{
	if (fMenu == NULL || fLabel == NULL)
		return;
	BMenu* menu = fMenu;
	const MenuData* data = MenuData::Of(menu);
	BPoint pen = menu->PenLocation();
	// Edges are inclusive, hence the + 1. With the frame's right at 199, a right margin of 10 and
	// the pen at 20, 170 is left; in a column, an arrow width of 12 and a shortcut width of 30
	// bring it to 170 - 12 - 46 = 112.
	float available = fFrame.right - data->marginRight - pen.x + 1;
	if (data->layout == B_ITEMS_IN_COLUMN) {
		available -= data->arrowWidth;
		if (data->shortcutWidth > 0)
			available -= data->shortcutWidth + 16;
	}
	// The pen stands at the top of the text, but DrawString starts from the baseline.
	menu->MovePenBy(0, MenuMetrics::Ascent(menu));
	if (menu->StringWidth(fLabel) <= available || available <= 0) {
		menu->DrawString(fLabel);
		return;
	}
	// Leaves space for a three-byte ellipsis and the terminator, which covers the strlen + 3 bytes
	// that TruncateLabel may write.
	char* truncated = new char[strlen(fLabel) + 4];
	TruncateLabel(available, truncated);
	menu->DrawString(truncated);
	delete[] truncated;
}

void BMenuItem::Draw()
{
	BMenu* menu = fMenu;
	if (menu == NULL)
		return;
	const MenuData* data = MenuData::Of(menu);
	const bool enabled = IsEnabled();
	// A disabled item is not drawn as selected, even if it is the menu's selected one.
	const bool selected = IsSelected() && enabled;
	const bool column = data->layout != B_ITEMS_IN_ROW;
	const rgb_color background = MenuBackground();
	rgb_color face = selected ? ui_color(B_MENU_SELECTION_BACKGROUND_COLOR) : background;
	rgb_color text = ui_color(B_MENU_ITEM_TEXT_COLOR);
	if (selected)
		text = ui_color(B_MENU_SELECTED_ITEM_TEXT_COLOR);
	else if (!enabled)
		text = tint_color(background, B_DISABLED_LABEL_TINT);

	menu->SetDrawingMode(B_OP_COPY);
	menu->SetHighColor(face);
	menu->FillRect(fFrame);
	menu->SetLowColor(face);
	menu->SetHighColor(text);

	if (column && fMarked) {
		// A check mark in the left margin.
		float x = fFrame.left + 6;
		float middle = floorf((fFrame.top + fFrame.bottom) / 2);
		// For a frame starting at 0 the stroke runs from x = 6 down to 9 and up to 15. The pen
		// size is put back to 1 because later drawing shares the menu's view.
		menu->SetPenSize(2);
		menu->StrokeLine(BPoint(x, middle), BPoint(x + 3, middle + 3));
		menu->StrokeLine(BPoint(x + 3, middle + 3), BPoint(x + 9, middle - 4));
		menu->SetPenSize(1);
	}

	menu->SetDrawingMode(B_OP_OVER);
	// DrawContent draws from the current pen position, so the pen has to be placed first.
	menu->MovePenTo(ContentLocation());
	DrawContent();

	if (column) {
		float right = fFrame.right - data->marginRight;
		float baseline = fFrame.top + data->marginTop + MenuMetrics::Ascent(menu);
		if (fSubmenu != NULL) {
			float middle = floorf((fFrame.top + fFrame.bottom) / 2);
			float tip = right;
			menu->FillTriangle(BPoint(tip - 4, middle - 4), BPoint(tip, middle),
			                   BPoint(tip - 4, middle + 4));
		}
		char shortcut[64];
		MenuData::ShortcutText(this, shortcut, sizeof(shortcut));
		if (shortcut[0] != '\0') {
			// The arrow's width is left free even on items without a submenu, so that the
			// shortcuts line up on the right.
			float x = right - data->arrowWidth - menu->StringWidth(shortcut);
			menu->DrawString(shortcut, BPoint(floorf(x), baseline));
		}
	}
	menu->SetDrawingMode(B_OP_COPY);
}

// The argument isn't needed: Draw asks IsSelected itself, so a redraw serves both ways.
void BMenuItem::Highlight(bool)
{
	if (fMenu != NULL && fMenu->Window() != NULL)
		fMenu->Invalidate(fFrame);
}

bool BMenuItem::IsSelected() const
{
	if (fMenu == NULL)
		return false;
	const MenuData* data = MenuData::Of(fMenu);
	// The index is -1 when nothing is selected and may point past the end once items are removed,
	// so both bounds are checked before it is used.
	return data->selected >= 0 && data->selected < int32(data->items.size()) &&
	       data->items[data->selected] == this;
}
