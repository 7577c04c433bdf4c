#pragma once

#include <Control.h>

class BMenuField;

// An optional label followed by three pop-up menus: day, month and year.
// Every item sends a message whose what is the picker's command; the
// receiver asks the picker for the whole date. The year menu stays empty
// until SetYearsRange().
class LumoDatePups : public BControl
{
public:
	// The label (NULL for none) is translated here; name keys the picker's
	// state field.
	LumoDatePups(int32 command, const char* label, const char* name);
	virtual ~LumoDatePups();

	// Draws the label; the fields draw themselves.
	virtual void Draw(BRect update);
	// The fields first, then the control itself.
	virtual void SetEnabled(bool on);
	// The size the picker was made with: label and the three fields.
	virtual void GetPreferredSize(float* width, float* height);

	// true: month before day; false (the initial order): day before month.
	void SetEnglishDisplay(bool english);
	// Offers first to first + count - 1; no year is chosen afterwards.
	void SetYearsRange(short first, short count);
	// Day 1-31, month 1-12, the year as a number; -1 for a menu without a
	// chosen item. Any argument may be NULL.
	void GetDate(signed char* day, signed char* month, short* year) const;
	// A part outside its menu leaves that menu as it was. The date is not
	// checked as a whole (31 February is accepted).
	void SetDate(signed char day, signed char month, short year);
	// Today in local time; the year only when the range offers it.
	void SetDateToToday();

	// The field of the day menu.
	BMenuField* DayField() const;
	// The field of the month menu.
	BMenuField* MonthField() const;
	// The field of the year menu.
	BMenuField* YearField() const;

private:
	LumoDatePups(const LumoDatePups&) = delete;
	LumoDatePups& operator=(const LumoDatePups&) = delete;

	BMenuField* _AddField(BRect frame);

	int16 fFirstYear;
	int32 fCommand;
	// Copied: a translation lives only until the next locale load, and the
	// caller's text as long as the caller keeps it.
	char* fLabel;
	float fLabelWidth;
	BMenuField* fDayField;
	BMenuField* fMonthField;
	BMenuField* fYearField;
};
