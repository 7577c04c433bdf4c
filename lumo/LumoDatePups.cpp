/*
 * Builds a date picker from three pop-up menus in which an item's position stands for its value:
 * day and month are the index plus one, the year is fFirstYear plus the index. GetDate reads the
 * marked positions and SetDate marks them, so no date is stored outside the menus. SetYearsRange
 * has to come before SetDate or SetDateToToday for a year to be marked, since the constructor
 * leaves that menu empty. LumoBox also gets its method for creating a picker and adding it to the
 * box.
 */
#include "LumoDatePups.h"

#include <Font.h>
#include <InterfaceDefs.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <PopUpMenu.h>

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "LumoBox.h"
#include "LumoIntrnLoc.h"
#include "LumoLocale.h"

namespace {

const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

const float kLabelGap = 4;
const float kDayWidth = 38;
const float kMonthGrowth = 8;
const float kYearGrowth = 3;
const float kFieldHeight = 20;
const float kHeight = 23;
// Right of the label: the day, month and year fields side by side.
const float kFieldsWidth = 133;
const float kLabelBaseline = 15;

void addNumberItem(BMenu* menu, int32 number, int32 command)
{
	char text[16];
	snprintf(text, sizeof(text), "%d", int(number));
	menu->AddItem(new BMenuItem(text, new BMessage(command)));
}

// A position outside the menu leaves it as it was.
void markAt(BMenu* menu, int32 index)
{
	if (index < 0 || index >= menu->CountItems())
		return;
	// The menus are in radio mode, so marking an item unmarks the one chosen before.
	if (BMenuItem* item = menu->ItemAt(index))
		item->SetMarked(true);
}

} // namespace

LumoDatePups::LumoDatePups(int32 command, const char* label, const char* name)
    : BControl(BRect(0, 0, 150, kHeight), name, NULL, NULL, B_FOLLOW_LEFT | B_FOLLOW_TOP,
               B_WILL_DRAW),
      fFirstYear(0), fCommand(command), fLabel(NULL), fLabelWidth(0), fDayField(NULL),
      fMonthField(NULL), fYearField(NULL)
{
	if (label != NULL) {
		fLabel = strdup(LumoLocale::LocalisedOfNative(label));
		fLabelWidth = be_plain_font->StringWidth(fLabel) + kLabelGap;
	}

	// Each field starts where the previous one ends. Without a label, day spans 0 to 38, month 38
	// to 84 and year 84 to 133, which gives kFieldsWidth.
	BRect frame(fLabelWidth, 0, fLabelWidth + kDayWidth, kFieldHeight);
	fDayField = _AddField(frame);
	for (int32 day = 1; day <= 31; day++)
		addNumberItem(fDayField->Menu(), day, fCommand);

	frame.OffsetBy(frame.Width(), 0);
	frame.right += kMonthGrowth;
	fMonthField = _AddField(frame);
	// The French table turns both June and July into "Jui", so a month is told by its position,
	// not its text; the items must stay in calendar order.
	for (const char* month : kMonthNames) {
		fMonthField->Menu()->AddItem(
		    new BMenuItem(LumoIntrnLoc::LocalisedOfNative(month), new BMessage(fCommand)));
	}

	frame.OffsetBy(frame.Width(), 0);
	frame.right += kYearGrowth;
	fYearField = _AddField(frame);

	ResizeTo(fLabelWidth + kFieldsWidth, kHeight);
}

LumoDatePups::~LumoDatePups()
{
	free(fLabel);
}

BMenuField* LumoDatePups::_AddField(BRect frame)
{
	// With the field's text taken from the marked item, "?" shows until one is marked.
	BPopUpMenu* menu = new BPopUpMenu("?", true, true, B_ITEMS_IN_COLUMN);
	BMenuField* field = new BMenuField(frame, NULL, NULL, menu, true, B_FOLLOW_LEFT | B_FOLLOW_TOP,
	                                   B_WILL_DRAW | B_NAVIGABLE);
	field->SetDivider(0);
	AddChild(field);
	return field;
}

void LumoDatePups::Draw(BRect update)
{
	if (fLabel != NULL) {
		MovePenTo(0, kLabelBaseline);
		float tint = IsEnabled() ? B_DARKEN_MAX_TINT : B_DISABLED_LABEL_TINT;
		SetHighColor(tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), tint));
		DrawString(fLabel);
	}
	BView::Draw(update);
}

void LumoDatePups::SetEnabled(bool on)
{
	fDayField->SetEnabled(on);
	fMonthField->SetEnabled(on);
	fYearField->SetEnabled(on);
	BControl::SetEnabled(on);
}

void LumoDatePups::GetPreferredSize(float* width, float* height)
{
	// The control's own measure would count only a label it does not have;
	// a box would then squeeze the fields.
	if (width != NULL)
		*width = fLabelWidth + kFieldsWidth;
	if (height != NULL)
		*height = kHeight;
}

void LumoDatePups::SetEnglishDisplay(bool english)
{
	// The year field can stay put: day and month fill the same 84 units in either order, 38 + 46
	// or 46 + 38.
	BMenuField* first = english ? fMonthField : fDayField;
	BMenuField* second = english ? fDayField : fMonthField;
	first->MoveTo(fLabelWidth, 0);
	second->MoveTo(first->Frame().right, 0);
}

void LumoDatePups::SetYearsRange(short first, short count)
{
	BMenu* menu = fYearField->Menu();
	// A removed item belongs to the caller; RemoveItem returns NULL once the menu is empty, which
	// ends the loop.
	while (BMenuItem* item = menu->RemoveItem(int32(0)))
		delete item;

	// Years GetDate could not report are not offered.
	int32 last = int32(first) + count - 1;
	// The sum is held in 32 bits so it can pass the range of short: 32760 with a count of 20 gives
	// 32779, cut to 32767, leaving eight items. A count of zero or less leaves the menu empty.
	if (last > SHRT_MAX)
		last = SHRT_MAX;
	for (int32 year = first; year <= last; year++)
		addNumberItem(menu, year, fCommand);
	fFirstYear = first;
}

void LumoDatePups::GetDate(signed char* day, signed char* month, short* year) const
{
	int32 dayIndex = fDayField->Menu()->FindMarkedIndex();
	int32 monthIndex = fMonthField->Menu()->FindMarkedIndex();
	int32 yearIndex = fYearField->Menu()->FindMarkedIndex();
	if (day != NULL)
		*day = dayIndex < 0 ? -1 : static_cast<signed char>(dayIndex + 1);
	if (month != NULL)
		*month = monthIndex < 0 ? -1 : static_cast<signed char>(monthIndex + 1);
	if (year != NULL)
		*year = yearIndex < 0 ? -1 : static_cast<short>(fFirstYear + yearIndex);
}

void LumoDatePups::SetDate(signed char day, signed char month, short year)
{
	markAt(fDayField->Menu(), int32(day) - 1);
	markAt(fMonthField->Menu(), int32(month) - 1);
	// With a first year of 2000, 2024 marks item 24, while 1999 gives -1, which markAt ignores.
	markAt(fYearField->Menu(), int32(year) - fFirstYear);
}

void LumoDatePups::SetDateToToday()
{
	time_t now = time(NULL);
	struct tm local;
	if (localtime_r(&now, &local) == NULL)
		return;
	SetDate(static_cast<signed char>(local.tm_mday), static_cast<signed char>(local.tm_mon + 1),
	        static_cast<short>(local.tm_year + 1900));
}

BMenuField* LumoDatePups::DayField() const
{
	return fDayField;
}

BMenuField* LumoDatePups::MonthField() const
{
	return fMonthField;
}

BMenuField* LumoDatePups::YearField() const
{
	return fYearField;
}

LumoDatePups* LumoBox::AddDatePups(const char* label, const char* name, const char* helpText,
                                   int32 command)
{
	// Only the what of this message is used, 0 when there is none, so it is deleted at once.
	BMessage* message = messageWithDefaultAnd(command);
	int32 what = message != NULL ? int32(message->what) : 0;
	delete message;
	LumoDatePups* picker = new LumoDatePups(what, label, name);
	AddView(picker, NULL, helpText);
	return picker;
}
