/*
 * Adds to the stock option pop-up a pass over the menu that marks items by option value; selection
 * by name goes straight to the base class.
 */
#include "LumoOptionPup.h"

#include <Debug.h>
#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>

// As ASSERT, reporting the library's own source path.
#ifndef NDEBUG
#define PUP_ASSERT(E) (void)((E) ? 0 : _debuggerAssert("LumoOptionPup", __LINE__, #E))
#else
#define PUP_ASSERT(E) (void)sizeof(!(E))
#endif

LumoOptionPup::LumoOptionPup(BRect frame, const char* name, const char* label, BMessage* message,
                             bool fixed, uint32 resizingMode, uint32 flags)
    : BOptionPopUp(frame, name, label, message, fixed, resizingMode, flags)
{
	BView* field = ChildAt(0);
	PUP_ASSERT(field != NULL);
	if (field != NULL)
		field->SetResizingMode(B_FOLLOW_LEFT | B_FOLLOW_TOP);
}

LumoOptionPup::~LumoOptionPup() {}

status_t LumoOptionPup::SelectOptionFor(int32 value)
{
	status_t result = BOptionControl::SelectOptionFor(value);
	BMenuField* field = MenuField();
	BMenu* menu = field != NULL ? field->Menu() : NULL;
	if (menu == NULL)
		return result;
	int32 count = CountOptions();
	// No stop at the first match: with option values 3, 5, 3 and value 3, SetMarked runs on items
	// 0 and 2.
	for (int32 i = 0; i < count; i++) {
		const char* optionName;
		int32 optionValue;
		if (!GetOptionAt(i, &optionName, &optionValue) || optionValue != value)
			continue;
		if (BMenuItem* item = menu->ItemAt(i))
			item->SetMarked(true);
	}
	return result;
}

// Overriding just the int32 overload would hide this one from callers of the class.
status_t LumoOptionPup::SelectOptionFor(const char* name)
{
	return BOptionControl::SelectOptionFor(name);
}
