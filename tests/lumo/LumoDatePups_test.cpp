// The date picker: its menus and date, geometry with and without a label,
// the English order, translated month names, the building call, and in real
// windows its disabled look and the message a chosen day sends.

#include <gtest/gtest.h>

#include <Font.h>
#include <InterfaceDefs.h>
#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Window.h>

#include "LumoBox.h"
#include "LumoDatePups.h"
#include "LumoIntrnLoc.h"
#include "LumoLocale.h"
#include "MenuTesting.h"
#include "WindowTestFixture.h"

#include <time.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace testing_api = platform::testing;

namespace {

// Holds the parts as int, wider than the types GetDate fills, so that they compare and print as
// numbers.
struct Date
{
	int day;
	int month;
	int year;
};

bool operator==(const Date& a, const Date& b)
{
	return a.day == b.day && a.month == b.month && a.year == b.year;
}

// Lets failed expectations print a readable date. It must stay in the namespace of Date for the
// test library to find it.
std::ostream& operator<<(std::ostream& out, const Date& date)
{
	return out << "(" << date.day << ", " << date.month << ", " << date.year << ")";
}

// Reads the picker through GetDate, where -1 stands for a part with no choice. The parts start at
// 0, so one that GetDate left unwritten would not pass for -1.
Date DateOf(const LumoDatePups& picker)
{
	signed char day = 0;
	signed char month = 0;
	short year = 0;
	picker.GetDate(&day, &month, &year);
	return {day, month, year};
}

std::vector<std::string> LabelsOf(BMenu* menu)
{
	std::vector<std::string> labels;
	for (int32 i = 0; i < menu->CountItems(); i++)
		labels.push_back(menu->ItemAt(i)->Label());
	return labels;
}

// Counts all marks instead of stopping at the first, so that an old mark left beside a new one is
// noticed.
int32 CountMarked(BMenu* menu)
{
	int32 marked = 0;
	for (int32 i = 0; i < menu->CountItems(); i++)
		marked += menu->ItemAt(i)->IsMarked() ? 1 : 0;
	return marked;
}

// The application's translations and the month names are static and shared by all tests in the
// process, so each test sets them up and puts them back.
class DatePicker : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Emptied first, so that "Date" has just the one translation added next.
		LumoLocale::localeMsg.MakeEmpty();
		LumoLocale::localeMsg.AddString("Date", "Datum");
	}
	void TearDown() override
	{
		LumoLocale::localeMsg.MakeEmpty();
		// Brings back the English month names after a test that loaded others.
		LumoIntrnLoc::Load(NULL);
	}

	// Built with the fixture, before SetUp adds the translation. That does no harm as it has no
	// label; tests that need a label or other month names build their own picker.
	std::unique_ptr<LumoDatePups> fPicker{new LumoDatePups('date', NULL, "when")};
};

TEST_F(DatePicker, NewPickerHasNoDate)
{
	EXPECT_EQ(DateOf(*fPicker), (Date{-1, -1, -1}));
	EXPECT_STREQ(fPicker->Name(), "when");

	BMenu* days = fPicker->DayField()->Menu();
	// The day menu has 31 entries whatever the month.
	ASSERT_EQ(days->CountItems(), 31);
	EXPECT_STREQ(days->ItemAt(0)->Label(), "1");
	EXPECT_STREQ(days->ItemAt(30)->Label(), "31");
	EXPECT_EQ(days->ItemAt(30)->Message()->what, uint32('date'));
	// The year menu has no entries until SetYearsRange is called, so no year can be set before
	// then.
	EXPECT_EQ(fPicker->YearField()->Menu()->CountItems(), 0);
	for (BMenuField* field : {fPicker->DayField(), fPicker->MonthField(), fPicker->YearField()}) {
		EXPECT_STREQ(field->MenuItem()->Label(), "?");
		EXPECT_TRUE(field->Menu()->IsRadioMode());
	}
}

TEST_F(DatePicker, SetDateWithinRange)
{
	// The second argument is a count, not a last year: 2000 and 20 offer 2000 to 2019.
	fPicker->SetYearsRange(2000, 20);
	fPicker->SetDate(15, 1, 2010);
	EXPECT_EQ(DateOf(*fPicker), (Date{15, 1, 2010}));
	EXPECT_STREQ(fPicker->DayField()->MenuItem()->Label(), "15");
	EXPECT_STREQ(fPicker->MonthField()->MenuItem()->Label(), "Jan");
	EXPECT_STREQ(fPicker->YearField()->MenuItem()->Label(), "2010");

	// A new date replaces the marks; the whole date is not checked.
	fPicker->SetDate(31, 2, 2019);
	EXPECT_EQ(DateOf(*fPicker), (Date{31, 2, 2019}));
	// In each menu the new mark must have replaced the old one, not joined it.
	for (BMenuField* field : {fPicker->DayField(), fPicker->MonthField(), fPicker->YearField()})
		EXPECT_EQ(CountMarked(field->Menu()), 1);
}

TEST_F(DatePicker, PartOutsideItsMenuLeavesThatMenu)
{
	struct Case
	{
		const char* name;
		int day;
		int month;
		int year;
		Date expected;
	};
	// Each case starts from 15, 1, 2010. A part without an entry in its menu keeps that value
	// while the others change: day 32 with month 3 and year 2012 gives 15, 3, 2012. Year 2020 is
	// the first one past the range.
	const Case cases[] = {
	    {"day 0", 0, 3, 2012, {15, 3, 2012}},
	    {"day 32", 32, 3, 2012, {15, 3, 2012}},
	    {"day 200", 200, 3, 2012, {15, 3, 2012}},
	    {"day -5", -5, 3, 2012, {15, 3, 2012}},
	    {"month 0", 20, 0, 2012, {20, 1, 2012}},
	    {"month 13", 20, 13, 2012, {20, 1, 2012}},
	    {"month -5", 20, -5, 2012, {20, 1, 2012}},
	    {"year before range", 20, 3, 1999, {20, 3, 2010}},
	    {"year after range", 20, 3, 2020, {20, 3, 2010}},
	    {"year -5", 20, 3, -5, {20, 3, 2010}},
	    {"largest year", 20, 3, 32767, {20, 3, 2010}},
	    {"smallest year", 20, 3, -32768, {20, 3, 2010}},
	    {"last of each", 31, 12, 2019, {31, 12, 2019}},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		// A new picker for each case keeps one result from becoming the next one's starting point.
		LumoDatePups picker('date', NULL, "when");
		picker.SetYearsRange(2000, 20);
		picker.SetDate(15, 1, 2010);
		// SetDate takes narrow types, so 200 arrives as -56 and tests another negative day.
		picker.SetDate(static_cast<signed char>(test.day), static_cast<signed char>(test.month),
		               static_cast<short>(test.year));
		EXPECT_EQ(DateOf(picker), test.expected);
	}
}

TEST_F(DatePicker, SetYearsRangeReplacesTheYears)
{
	fPicker->SetYearsRange(2000, 20);
	fPicker->SetDate(15, 1, 2010);

	// The mark on 2010 goes with the old entries, so the year has no choice again, while day and
	// month stay as they were.
	fPicker->SetYearsRange(1990, 5);
	// This pointer is used again after the next SetYearsRange, which replaces the entries but
	// keeps the menu.
	BMenu* years = fPicker->YearField()->Menu();
	EXPECT_EQ(LabelsOf(years), (std::vector<std::string>{"1990", "1991", "1992", "1993", "1994"}));
	EXPECT_EQ(DateOf(*fPicker), (Date{15, 1, -1}));
	EXPECT_STREQ(fPicker->YearField()->MenuItem()->Label(), "?");
	EXPECT_EQ(years->ItemAt(0)->Message()->what, uint32('date'));

	// 2010 was valid in the old range but isn't in 1990 to 1994, so the year stays unset.
	fPicker->SetDate(15, 1, 2010);
	EXPECT_EQ(DateOf(*fPicker).year, -1);
	fPicker->SetDate(15, 1, 1994);
	EXPECT_EQ(DateOf(*fPicker).year, 1994);

	// No year above what GetDate can report is offered.
	fPicker->SetYearsRange(32760, 100);
	// 32760 to 32767 makes 8 entries; the full 100 would run to 32859, more than a short can hold.
	EXPECT_EQ(years->CountItems(), 8);
	fPicker->SetDate(1, 1, 32767);
	EXPECT_EQ(DateOf(*fPicker).year, 32767);
}

TEST_F(DatePicker, TodayWithoutRangeLeavesTheYear)
{
	// The clock is read before and after the call, as the day may change in between.
	time_t now = time(NULL);
	struct tm before;
	ASSERT_NE(localtime_r(&now, &before), nullptr);
	fPicker->SetDateToToday();
	Date date = DateOf(*fPicker);
	now = time(NULL);
	struct tm after;
	ASSERT_NE(localtime_r(&now, &after), nullptr);

	// Either side of a midnight passing during the call.
	const Date beforeDate{before.tm_mday, before.tm_mon + 1, -1};
	const Date afterDate{after.tm_mday, after.tm_mon + 1, -1};
	EXPECT_TRUE(date == beforeDate || date == afterDate) << date;

	// tm_year counts from 1900. Starting five years back keeps the current year inside the range:
	// in 2030 it would cover 2025 to 2034.
	fPicker->SetYearsRange(static_cast<short>(after.tm_year + 1900 - 5), 10);
	fPicker->SetDateToToday();
	EXPECT_EQ(DateOf(*fPicker).year, after.tm_year + 1900);
}

TEST_F(DatePicker, FrenchMonthNames)
{
	ASSERT_EQ(LumoIntrnLoc::Load("/locales/Français.locale"), nullptr);
	LumoDatePups picker('date', NULL, "when");
	// "Jui" stands for both the sixth and the seventh month, so a month can be told only by its
	// position in the menu, not by its label.
	EXPECT_EQ(LabelsOf(picker.MonthField()->Menu()),
	          (std::vector<std::string>{"Jan", "Fév", "Mar", "Avr", "Mai", "Jui", "Jui", "Aou",
	                                    "Sep", "Oct", "Nov", "Déc"}));
	// The picker's label comes from the application's table, not this one.
	LumoDatePups labelled('date', "Dec", "when");
	float width = 0;
	// "Dec" would become "Déc" if it were looked up among the month names; the width shows which
	// text was used. Only the width is wanted, so NULL is passed for the height.
	labelled.GetPreferredSize(&width, NULL);
	EXPECT_FLOAT_EQ(width, be_plain_font->StringWidth("Dec") + 4 + 133);

	LumoIntrnLoc::Load(NULL);
	LumoDatePups english('date', NULL, "when");
	EXPECT_STREQ(english.MonthField()->Menu()->ItemAt(1)->Label(), "Feb");
}

TEST_F(DatePicker, FieldsSitRightOfTheLabel)
{
	struct Case
	{
		const char* name;
		const char* label;
		float labelWidth;
	};
	// The label is measured in its translated form, "Datum", plus a gap of 4. Without a label the
	// fields start at 0.
	const Case cases[] = {
	    {"no label", NULL, 0},
	    {"translated label", "Date", be_plain_font->StringWidth("Datum") + 4},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		LumoDatePups picker('date', test.label, "when");
		const float x = test.labelWidth;
		EXPECT_FLOAT_EQ(picker.Bounds().Width(), x + 133);
		EXPECT_FLOAT_EQ(picker.Bounds().Height(), 23);
		float width = 0;
		float height = 0;
		picker.GetPreferredSize(&width, &height);
		EXPECT_FLOAT_EQ(width, x + 133);
		EXPECT_FLOAT_EQ(height, 23);

		BRect day = picker.DayField()->Frame();
		BRect month = picker.MonthField()->Frame();
		BRect year = picker.YearField()->Frame();
		// The fields are 38, 46 and 49 wide, 133 together, and each starts where the one before
		// ends: 0, 38 and 84 from the end of the label.
		EXPECT_FLOAT_EQ(day.left, x);
		EXPECT_FLOAT_EQ(day.right, x + 38);
		EXPECT_FLOAT_EQ(month.left, x + 38);
		EXPECT_FLOAT_EQ(month.right, x + 84);
		EXPECT_FLOAT_EQ(year.left, x + 84);
		EXPECT_FLOAT_EQ(year.right, x + 133);
		EXPECT_FLOAT_EQ(day.top, 0);

		// Month first, the day right of it; the year stays.
		picker.SetEnglishDisplay(true);
		// Month and day take up 84 in either order: 46 + 38 or 38 + 46. That is why the year
		// needn't move.
		EXPECT_FLOAT_EQ(picker.MonthField()->Frame().left, x);
		EXPECT_FLOAT_EQ(picker.DayField()->Frame().left, x + 46);
		EXPECT_EQ(picker.YearField()->Frame(), year);

		picker.SetEnglishDisplay(false);
		// Compares whole frames, so that switching back must restore size as well as position.
		EXPECT_EQ(picker.DayField()->Frame(), day);
		EXPECT_EQ(picker.MonthField()->Frame(), month);
	}
}

TEST_F(DatePicker, BuildingCallGivesCommandAndName)
{
	struct Case
	{
		const char* name;
		int32 defaultCommand;
		int32 command;
		uint32 expectedWhat;
	};
	// A command of 0 means that the box's default is used; if that is 0 too, the messages carry 0.
	const Case cases[] = {
	    {"own command", 'dflt', 'own ', 'own '},
	    {"box default", 'dflt', 0, 'dflt'},
	    {"none", 0, 0, 0},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		LumoBox root;
		// Set on the outer box, while the picker goes into the one opened inside it, so the second
		// case also needs the default to reach the inner box.
		root.SetDefaultMsgCmd(test.defaultCommand);
		LumoBox* open = root.OpenBox(NULL, 0, NULL);
		// Called on root but placed in the box that is open at the time, so it has to come between
		// OpenBox and CloseBox.
		LumoDatePups* picker = root.AddDatePups("Date", "birthday", NULL, test.command);
		root.CloseBox();

		EXPECT_EQ(picker->Parent(), open);
		EXPECT_STREQ(picker->Name(), "birthday");
		// The command travels in the messages of the menu items; the picker itself has none.
		EXPECT_EQ(picker->Message(), nullptr);
		EXPECT_FLOAT_EQ(picker->DayField()->Frame().left, be_plain_font->StringWidth("Datum") + 4);
		// Gives the year menu one entry, without which ItemAt(0) below would find nothing.
		picker->SetYearsRange(2000, 1);
		for (BMenuField* field : {picker->DayField(), picker->MonthField(), picker->YearField()})
			EXPECT_EQ(field->Menu()->ItemAt(0)->Message()->what, test.expectedWhat);
	}
}

// A window that keeps the picker's messages for the test thread.
class RecordingWindow : public BWindow
{
public:
	RecordingWindow() : BWindow(BRect(100, 100, 399, 179), "picker", B_TITLED_WINDOW, 0) {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what != 'date') {
			BWindow::MessageReceived(message);
			return;
		}
		// Messages arrive in the window's thread while the test takes them from its own, so both
		// sides need the lock.
		std::lock_guard<std::mutex> lock(fLock);
		// Stores a copy, since the looper deletes the message once it has been handled.
		fReceived.push_back(*message);
	}
	std::vector<BMessage> Take()
	{
		std::lock_guard<std::mutex> lock(fLock);
		std::vector<BMessage> taken;
		// Swapping empties the store in the same step, so no message is handed out twice.
		taken.swap(fReceived);
		return taken;
	}

private:
	std::mutex fLock;
	std::vector<BMessage> fReceived;
};

class DatePickerInWindow : public WindowTestFixture
{
protected:
	void SetUp() override
	{
		// The base fixture is set up first and torn down last, so that the window lives entirely
		// within it.
		WindowTestFixture::SetUp();
		// Without translations the label stays "Birthday", the word DarkestLabelPixel measures to
		// find its area.
		LumoLocale::localeMsg.MakeEmpty();
		fWindow = new RecordingWindow();
		BView* panel = new BView(fWindow->Bounds(), "panel", B_FOLLOW_ALL, B_WILL_DRAW);
		panel->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
		fWindow->AddChild(panel);
		fPicker = new LumoDatePups('date', "Birthday", "birthday");
		fPicker->MoveTo(10, 10);
		// The window's view tree owns the picker from here on, so TearDown only closes the window.
		panel->AddChild(fPicker);
		fWindow->Show();
		ASSERT_TRUE(testing_api::WaitForIdle());
	}
	void TearDown() override
	{
		CloseWindow(fWindow);
		WindowTestFixture::TearDown();
	}

	// The darkest pixel of the label's area, as the sum of its channels.
	int DarkestLabelPixel()
	{
		// The picker's position may be read only with the window locked. A failed lock returns -1,
		// which no real sum can equal.
		if (!fWindow->Lock())
			return -1;
		// The image is read in window coordinates, so the label's area goes from the picker to the
		// screen and from there to the window.
		BRect area = fPicker->ConvertToScreen(
		    BRect(0, 0, be_plain_font->StringWidth("Birthday"), fPicker->Bounds().bottom));
		area = fWindow->ConvertFromScreen(area);
		// Released before the capture, so that the window's thread is free to draw.
		fWindow->Unlock();
		testing_api::Image image = testing_api::Capture(fWindow);
		int darkest = 3 * 255;
		for (int32 y = int32(area.top); y <= int32(area.bottom); y++) {
			for (int32 x = int32(area.left); x <= int32(area.right); x++) {
				rgb_color c = image.Pixel(x, y);
				// Smoothed letter edges blend towards the lighter panel, so the darkest pixel
				// comes closest to the text colour itself.
				darkest = std::min(darkest, c.red + c.green + c.blue);
			}
		}
		return darkest;
	}

	RecordingWindow* fWindow = NULL;
	LumoDatePups* fPicker = NULL;
};

// The same measure as DarkestLabelPixel, from 0 for black to 765 for white.
int ChannelSum(rgb_color color)
{
	return color.red + color.green + color.blue;
}

TEST_F(DatePickerInWindow, DisabledPickerDrawsLighterAndLocksItsMenus)
{
	const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	int enabled = DarkestLabelPixel();
	// The tolerance of 6 is for the three channels together.
	EXPECT_NEAR(enabled, ChannelSum(tint_color(panel, B_DARKEN_MAX_TINT)), 6);

	// The test runs outside the window's thread, so it must hold the lock while it changes or
	// queries views.
	ASSERT_TRUE(fWindow->Lock());
	fPicker->SetEnabled(false);
	EXPECT_FALSE(fPicker->IsEnabled());
	for (BMenuField* field : {fPicker->DayField(), fPicker->MonthField(), fPicker->YearField()})
		EXPECT_FALSE(field->IsEnabled());
	fWindow->Unlock();

	int disabled = DarkestLabelPixel();
	EXPECT_GT(disabled, enabled);
	EXPECT_NEAR(disabled, ChannelSum(tint_color(panel, B_DISABLED_LABEL_TINT)), 6);
	EXPECT_EQ(testing_api::OpenMenuField(fPicker->DayField()), nullptr);

	ASSERT_TRUE(fWindow->Lock());
	fPicker->SetEnabled(true);
	fWindow->Unlock();
	// Can be exact, as the same text is drawn again in the same place and colour.
	EXPECT_EQ(DarkestLabelPixel(), enabled);
}

TEST_F(DatePickerInWindow, ChosenDaySendsTheCommandToTheWindow)
{
	// Called without the lock, because the window's own thread has to handle the opening of the
	// menu.
	BWindow* menu = testing_api::OpenMenuField(fPicker->DayField());
	ASSERT_NE(menu, nullptr);
	ASSERT_TRUE(testing_api::ChooseMenuItem(menu, "17"));
	// The message reaches the window asynchronously; taking it without waiting could find nothing
	// yet.
	ASSERT_TRUE(testing_api::WaitForIdle());

	std::vector<BMessage> received = fWindow->Take();
	// One choice must send one message. Stopping here also guards the access to received[0].
	ASSERT_EQ(received.size(), 1u);
	EXPECT_EQ(received[0].what, uint32('date'));
	ASSERT_TRUE(fWindow->Lock());
	// Choosing a day leaves month and year without a choice, so the receiver must expect -1 for
	// those parts.
	EXPECT_EQ(DateOf(*fPicker), (Date{17, -1, -1}));
	EXPECT_STREQ(fPicker->DayField()->MenuItem()->Label(), "17");
	fWindow->Unlock();
}

} // namespace
