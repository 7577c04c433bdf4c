/*
 * Draws a dividing line between menu items: an item with an empty label and no message, disabled
 * from construction on. Its own SetEnabled ignores requests, so later calls through it change
 * nothing. The line's direction follows the layout of the menu that holds the item.
 */
#include <SeparatorItem.h>

#include <Menu.h>
#include <Message.h>

#include "interface/MenuWindow.h"

#include <cmath>

B_REGISTER_ARCHIVABLE(BSeparatorItem);

namespace {

const float kLineHeight = 4;

} // namespace

BSeparatorItem::BSeparatorItem() : BMenuItem("", NULL)
{
	// Names the base class because this class's SetEnabled is empty; an unqualified call would
	// have no effect.
	BMenuItem::SetEnabled(false);
}

BSeparatorItem::BSeparatorItem(BMessage* archive) : BMenuItem(archive)
{
	BMenuItem::SetEnabled(false);
}

BSeparatorItem::~BSeparatorItem() {}

BArchivable* BSeparatorItem::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BSeparatorItem"))
		return NULL;
	return new BSeparatorItem(archive);
}

status_t BSeparatorItem::Archive(BMessage* archive, bool deep) const
{
	return BMenuItem::Archive(archive, deep);
}

void BSeparatorItem::SetEnabled(bool) {}

void BSeparatorItem::GetContentSize(float* width, float* height)
{
	if (width != NULL)
		*width = 0;
	if (height != NULL)
		*height = kLineHeight;
}

void BSeparatorItem::Draw()
{
	BMenu* menu = Menu();
	if (menu == NULL)
		return;
	BRect frame = Frame();
	rgb_color background = ui_color(B_MENU_BACKGROUND_COLOR);
	menu->SetHighColor(background);
	menu->FillRect(frame);
	if (menu->Layout() == B_ITEMS_IN_ROW) {
		float x = floorf((frame.left + frame.right) / 2);
		menu->SetHighColor(tint_color(background, B_DARKEN_2_TINT));
		menu->StrokeLine(BPoint(x, frame.top + 2), BPoint(x, frame.bottom - 2));
		return;
	}
	// The dark line sits at the middle and a light one directly below it, giving an etched look. A
	// frame from 10 to 14 puts them at 12 and 13.
	float y = floorf((frame.top + frame.bottom) / 2);
	menu->SetHighColor(tint_color(background, B_DARKEN_2_TINT));
	menu->StrokeLine(BPoint(frame.left + 2, y), BPoint(frame.right - 2, y));
	menu->SetHighColor(tint_color(background, B_LIGHTEN_2_TINT));
	menu->StrokeLine(BPoint(frame.left + 2, y + 1), BPoint(frame.right - 2, y + 1));
}
