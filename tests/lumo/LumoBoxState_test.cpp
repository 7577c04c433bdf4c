// The widget state of a box tree: what each kind of control writes into the
// state message, how it is read back and reset, and how the walks treat
// nesting (plain views, scroll views, list views, tab pages, sub-boxes).

#include <gtest/gtest.h>

#include <CheckBox.h>
#include <ColorControl.h>
#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <OptionPopUp.h>
#include <PopUpMenu.h>
#include <RadioButton.h>
#include <ScrollView.h>
#include <StringView.h>
#include <TabView.h>
#include <TextControl.h>
#include <TextView.h>

#include "LumoBox.h"
#include "LumoDatePups.h"
#include "LumoListView.h"
#include "LumoOptionPup.h"
#include "LumoTabView.h"
#include "LumoValueAndProportion.h"

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives the archive, restore and reset walks of a box and compares what they leave behind as
// plain text. Form builds one control of every kind; Dump() turns a state message into lines, and
// Values() reads the controls directly, so a mistake in one walk cannot hide behind another. The
// tests first cover whole forms, repeated values and damaged input, then place single controls in
// different surroundings to show which walks reach them. Most trees live in no window, and
// deleting the root box frees the controls in them.
const BRect kFrame(0, 0, 100, 20);

std::string Quoted(const char* text)
{
	// The quotes keep a missing string apart from one that reads NULL.
	return text != NULL ? "'" + std::string(text) + "'" : "NULL";
}

std::string Hex(int32 value)
{
	char buffer[16];
	// The cast prints negative values as their bits, so -1 becomes 0xffffffff; that makes packed
	// dates and colours readable byte by byte.
	snprintf(buffer, sizeof(buffer), "0x%08x", unsigned(value));
	return buffer;
}

// One line per value: name, type and value, in the message's field order.
std::string Dump(const BMessage& message)
{
	std::string out;
	const char* name;
	type_code type;
	int32 count;
	// GetInfo() fails once the index passes the last field, which ends the loop. A field with
	// several values gives one line for each, under the same name.
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		for (int32 k = 0; k < count; k++) {
			out += name;
			if (type == B_BOOL_TYPE) {
				bool value = false;
				message.FindBool(name, k, &value);
				out += value ? " bool true" : " bool false";
			} else if (type == B_STRING_TYPE) {
				const char* value = NULL;
				message.FindString(name, k, &value);
				out += " string " + Quoted(value);
			} else if (type == B_INT32_TYPE) {
				int32 value = 0;
				message.FindInt32(name, k, &value);
				out += " int32 " + Hex(value);
			} else if (type == B_MESSAGE_TYPE) {
				BMessage value;
				message.FindMessage(name, k, &value);
				out += " message {\n" + Dump(value) + "}";
			} else {
				out += " other";
			}
			out += "\n";
		}
	}
	return out;
}

std::string DateOf(LumoDatePups* picker)
{
	signed char day, month;
	short year;
	picker->GetDate(&day, &month, &year);
	// The signed chars are promoted to int here, so they come out as digits and not as characters.
	return std::to_string(day) + "/" + std::to_string(month) + "/" + std::to_string(year);
}

std::string MarkedLabel(BMenu* menu)
{
	BMenuItem* marked = menu->FindMarked();
	return marked != NULL ? Quoted(marked->Label()) : "none";
}

// A form with one control of every kind, built by the building calls as an
// application builds it.
struct Form
{
	// The order of these calls is the order of the fields in the archive, which the expected dumps
	// rely on. Apple and Plum carry a command message and Pear does not, so both ways of writing a
	// menu item can be tested.
	Form()
	{
		root.reset(new LumoBox());
		check = root->AddCheckBox("Check", "check", NULL, 0);
		radio = root->AddRadioButton("Radio", "radio", NULL, 0);
		caption = root->AddStringView("Caption", "caption", NULL);
		title = root->AddTextControl("Title", "title", NULL, 0);
		size = root->AddOptionPup("Size", "size", NULL, 0);
		size->AddOption("Small", 1);
		size->AddOption("Medium", 5);
		size->AddOption("Large", 9);
		fruitMenu = root->AddPopUp("Fruit", "fruit", NULL);
		fruitMenu->AddItem(new BMenuItem("Apple", new BMessage('appl')));
		fruitMenu->AddItem(new BMenuItem("Pear", NULL));
		fruitMenu->AddItem(new BMenuItem("Plum", new BMessage('plum')));
		tint = root->AddColorControl("tint", NULL, 0);
		due = root->AddDatePups(NULL, "due", NULL, 0);
		due->SetYearsRange(2000, 100);
		notes = root->AddTextView("notes", NULL, 0);
		// One control sits a level deeper, to show that the walks enter sub-boxes and write into
		// the same flat message.
		root->OpenBox(NULL, 0, NULL);
		nested = root->AddCheckBox("Nested", "nested", NULL, 0);
		root->CloseBox();
	}

	void Fill()
	{
		check->SetValue(B_CONTROL_ON);
		radio->SetValue(B_CONTROL_ON);
		caption->SetText("Ready");
		title->SetText("Report");
		size->SelectOptionFor(5);
		fruitMenu->ItemAt(1)->SetMarked(true);
		tint->SetValue(rgb_color{10, 20, 30, 255});
		due->SetDate(15, 1, 2010);
		notes->SetText("Some notes");
		nested->SetValue(B_CONTROL_ON);
	}

	// Leaves check and nested alone, so on a new form both stay off. Apart from the radio button,
	// every value then differs from what Fill() sets, and a restore from the wrong index shows.
	void FillOther()
	{
		radio->SetValue(B_CONTROL_ON);
		caption->SetText("Busy");
		title->SetText("Memo");
		size->SelectOptionFor(9);
		fruitMenu->ItemAt(2)->SetMarked(true);
		tint->SetValue(rgb_color{200, 100, 0, 255});
		due->SetDate(28, 2, 2001);
		notes->SetText("Other notes");
	}

	// What the user sees, read from the controls themselves.
	std::string Values()
	{
		// An impossible option value, so that a call which leaves it untouched stands out in the
		// text.
		int32 sizeValue = -1;
		size->SelectedOption(NULL, &sizeValue);
		rgb_color color = tint->ValueAsColor();
		return "check=" + std::to_string(check->Value()) +
		       " radio=" + std::to_string(radio->Value()) + " caption=" + Quoted(caption->Text()) +
		       " title=" + Quoted(title->Text()) + " size=" + std::to_string(sizeValue) +
		       " fruit=" + MarkedLabel(fruitMenu) + " tint=" + std::to_string(color.red) + "," +
		       std::to_string(color.green) + "," + std::to_string(color.blue) +
		       " due=" + DateOf(due) + " notes=" + Quoted(notes->Text()) +
		       " nested=" + std::to_string(nested->Value());
	}

	BMessage Archive()
	{
		BMessage state;
		EXPECT_EQ(root->ArchiveState(&state), B_OK);
		return state;
	}

	// Owns the whole tree; the pointers below are borrowed and end with it.
	std::unique_ptr<LumoBox> root;
	BCheckBox* check;
	BRadioButton* radio;
	BStringView* caption;
	BTextControl* title;
	LumoOptionPup* size;
	BPopUpMenu* fruitMenu;
	BColorControl* tint;
	LumoDatePups* due;
	BTextView* notes;
	BCheckBox* nested;
};

// Has to match the format of Values() exactly, including the order of the parts.
const char* const kFilledValues = "check=1 radio=1 caption='Ready' title='Report' size=5 "
                                  "fruit='Pear' tint=10,20,30 due=15/1/2010 notes='Some notes' "
                                  "nested=1";

TEST(LumoBoxStateArchive, WritesOneFieldPerNamedControl)
{
	struct Case
	{
		const char* name;
		bool fill;
		const char* dump;
	};
	// The date packs day, month and year from the top byte down: 0x0f is 15, 0x01 is 1 and 0x07da
	// is 2010. The colour holds red in the lowest byte: 0x0a is 10, 0x14 is 20, 0x1e is 30, with
	// alpha 0xff on top. Pear has no command, so fruit_what is 0 although the item is marked.
	const Case cases[] = {
	    {"Filled", true,
	     "check bool true\n"
	     "radio bool true\n"
	     "caption string 'Ready'\n"
	     "title string 'Report'\n"
	     "size int32 0x00000005\n"
	     "fruit string 'Pear'\n"
	     "fruit_what int32 0x00000000\n"
	     "tint int32 0xff1e140a\n"
	     "due int32 0x0f0107da\n"
	     "notes string 'Some notes'\n"
	     "nested bool true\n"},
	    // No option selected writes 0; no marked item writes neither field;
	    // a date with nothing chosen reads all ones.
	    {"Untouched", false,
	     "check bool false\n"
	     "radio bool false\n"
	     "caption string 'Caption'\n"
	     "title string ''\n"
	     "size int32 0x00000000\n"
	     "tint int32 0xff000000\n"
	     "due int32 0xffffffff\n"
	     "notes string ''\n"
	     "nested bool false\n"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Form form;
		if (c.fill)
			form.Fill();
		EXPECT_EQ(Dump(form.Archive()), c.dump);
	}
}

TEST(LumoBoxStateArchive, MarkedItemWritesItsCommand)
{
	Form form;
	form.fruitMenu->ItemAt(2)->SetMarked(true);
	BMessage state = form.Archive();
	const char* label = NULL;
	ASSERT_EQ(state.FindString("fruit", &label), B_OK);
	EXPECT_STREQ(label, "Plum");
	// The command travels beside the label, in a field named after the control with _what added.
	EXPECT_EQ(state.FindInt32("fruit_what"), int32('plum'));
}

TEST(LumoBoxStateRestore, EveryKindComesBack)
{
	Form source;
	source.Fill();
	BMessage state = source.Archive();

	Form target;
	EXPECT_EQ(target.root->UnarchiveState(&state, 0), B_OK);
	EXPECT_EQ(target.Values(), kFilledValues);
	// The colour comes back opaque-less: only red, green and blue travel.
	EXPECT_EQ(target.tint->Value(), int32(10u << 24 | 20u << 16 | 30u << 8));
}

TEST(LumoBoxStateRestore, IndexChoosesAmongRepeatedValues)
{
	Form form;
	form.FillOther();
	BMessage state = form.Archive();
	std::string otherValues = form.Values();
	form.Fill();
	// Archiving into a used message appends, so every field now holds the other values at index 0
	// and the filled ones at index 1. This works because both rounds write every field; a menu
	// with nothing marked would write none, and its later value would slide to index 0.
	form.root->ArchiveState(&state);

	Form first;
	// Starts from the filled values, so the restore also has to switch check and nested off again.
	first.Fill();
	first.root->UnarchiveState(&state, 0);
	EXPECT_EQ(first.Values(), otherValues);

	Form second;
	second.root->UnarchiveState(&state, 1);
	EXPECT_EQ(second.Values(), kFilledValues);
}

// Values taken from a file may be of any type and size: whatever does not fit
// counts as missing, so only the check box (off when missing) changes.
TEST(LumoBoxStateRestore, MissingOrDamagedValuesChangeNothing)
{
	struct Case
	{
		const char* name;
		// Builds the state to restore from; it starts out empty.
		std::function<void(BMessage&)> make;
		int32 index;
	};
	// The two index cases archive an untouched form, whose values differ from the filled ones, so
	// falling back to index 0 would be noticed. In the date case the low half, 0x7fff, is the year
	// 32767. In the last case the types are right but neither Banana nor 4 is among the choices,
	// which are 1, 5 and 9 for the size.
	const Case cases[] = {
	    {"EmptyState", [](BMessage&) {}, 0},
	    {"WrongTypes",
	     [](BMessage& state) {
		     for (const char* name : {"check", "radio", "nested"})
			     state.AddInt32(name, 1);
		     for (const char* name : {"size", "tint", "due"})
			     state.AddString(name, "7");
		     for (const char* name : {"caption", "title", "fruit", "notes"})
			     state.AddInt8(name, 1);
	     },
	     0},
	    {"HugeIndex",
	     [](BMessage& state) {
		     Form other;
		     other.root->ArchiveState(&state);
	     },
	     1 << 30},
	    {"NegativeIndex",
	     [](BMessage& state) {
		     Form other;
		     other.root->ArchiveState(&state);
	     },
	     -1},
	    // Day 200 and month -5, and a year far outside the menu.
	    {"DateOutOfRange", [](BMessage& state) { state.AddInt32("due", int32(0xc8fb7fffu)); }, 0},
	    {"UnknownLabelAndValues",
	     [](BMessage& state) {
		     state.AddString("fruit", "Banana");
		     state.AddInt32("size", 4);
	     },
	     0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Form form;
		form.Fill();
		std::string expected = form.Values();
		// Fill() switches both boxes on, so both texts are found; otherwise replace() would throw.
		// The lengths 7 and 8 are those of the replaced texts.
		expected.replace(expected.find("check=1"), 7, "check=0");
		expected.replace(expected.find("nested=1"), 8, "nested=0");
		BMessage state;
		c.make(state);
		// Values that do not fit are no error for the caller: the walk still reports B_OK.
		EXPECT_EQ(form.root->UnarchiveState(&state, c.index), B_OK);
		EXPECT_EQ(form.Values(), expected);
	}
}

TEST(LumoBoxStateRestore, CheckBoxSwitchesOffButRadioButtonKeepsItsValue)
{
	Form form;
	form.Fill();
	BMessage state;
	// A stored false does reach the radio button. The check box has no field here and goes off for
	// that reason.
	state.AddBool("radio", false);
	form.root->UnarchiveState(&state, 0);
	EXPECT_EQ(form.check->Value(), B_CONTROL_OFF);
	EXPECT_EQ(form.radio->Value(), B_CONTROL_OFF);

	BMessage empty;
	// Has to be on again, or the restore from the empty message could not show that the value is
	// kept.
	form.radio->SetValue(B_CONTROL_ON);
	form.root->UnarchiveState(&empty, 0);
	EXPECT_EQ(form.radio->Value(), B_CONTROL_ON);
}

TEST(LumoBoxStateDate, NoYearChosenKeepsTheYearMenu)
{
	Form source;
	// A year of -1 fills the low 16 bits with ones, which gives 0x030cffff for 3 December. On
	// restore the day and month are taken over while the target's 2024 stays.
	source.due->SetDate(3, 12, -1);
	BMessage state = source.Archive();
	EXPECT_EQ(state.FindInt32("due"), int32(0x030cffff));

	Form target;
	target.due->SetDate(20, 6, 2024);
	target.root->UnarchiveState(&state, 0);
	EXPECT_EQ(DateOf(target.due), "3/12/2024");
}

TEST(LumoBoxStateReset, EveryKindGetsItsDefault)
{
	// Filled first, so that each control has something to lose. Option pop-ups and menus go to
	// their first entry, which is why size becomes 1 and not 0, and the date becomes today's local
	// date.
	Form form;
	form.Fill();
	EXPECT_EQ(form.root->ResetValues(), B_OK);

	time_t now = time(NULL);
	struct tm local;
	ASSERT_NE(localtime_r(&now, &local), nullptr);
	// tm_mon counts from 0 and tm_year from 1900.
	std::string today = std::to_string(local.tm_mday) + "/" + std::to_string(local.tm_mon + 1) +
	                    "/" + std::to_string(local.tm_year + 1900);
	// The text control is emptied through its named text view.
	EXPECT_EQ(form.Values(), "check=0 radio=0 caption='' title='' size=1 fruit='Apple' tint=0,0,0 "
	                         "due=" +
	                             today + " notes='' nested=0");
}

// A reset pop-up shows its first choice, so that loading a record after a
// reset never leaves the previous record's choice behind.
TEST(LumoBoxStateReset, MenuFieldGoesBackToItsFirstItem)
{
	struct Case
	{
		const char* name;
		bool radioMode;
		int32 items;
		std::vector<int32> marked;
		const char* expected;
	};
	const Case cases[] = {
	    {"RadioMenuWithChoice", true, 3, {2}, "0"},
	    {"RadioMenuWithoutChoice", true, 3, {}, "0"},
	    {"CheckMenuKeepsOnlyTheFirst", false, 3, {1, 2}, "0"},
	    {"EmptyMenuStaysEmpty", true, 0, {}, ""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		LumoBox root;
		BPopUpMenu* menu = root.AddPopUp("Pick", "pick", NULL);
		// Set before anything is marked: in radio mode marking an item clears the others, so the
		// case with items 1 and 2 both marked needs this mode off.
		menu->SetRadioMode(c.radioMode);
		for (int32 i = 0; i < c.items; i++)
			menu->AddItem(new BMenuItem(std::to_string(i).c_str(), NULL));
		for (int32 i : c.marked)
			menu->ItemAt(i)->SetMarked(true);
		root.ResetValues();
		// Collects the indexes of all marked items, so a second mark left behind would show up as
		// an extra digit.
		std::string marked;
		for (int32 i = 0; i < menu->CountItems(); i++) {
			if (menu->ItemAt(i)->IsMarked())
				marked += std::to_string(i);
		}
		EXPECT_EQ(marked, c.expected);
	}
}

TEST(LumoBoxStateOptions, PlainOptionPopUpIsRestoredAndReset)
{
	LumoBox root;
	// A control of the system class, added with AddChild() and not through a building call, has to
	// be handled as well.
	BOptionPopUp* popUp = new BOptionPopUp(kFrame, "speed", "Speed", NULL);
	popUp->AddOption("Slow", 10);
	popUp->AddOption("Fast", 20);
	root.AddChild(popUp);

	BMessage state;
	state.AddInt32("speed", 20);
	root.UnarchiveState(&state, 0);
	// The value and the marked menu item are checked separately, because the user sees the second
	// while the program reads the first.
	EXPECT_EQ(popUp->Value(), 20);
	EXPECT_EQ(MarkedLabel(popUp->MenuField()->Menu()), "'Fast'");

	root.ResetValues();
	EXPECT_EQ(popUp->Value(), 10);
	EXPECT_EQ(MarkedLabel(popUp->MenuField()->Menu()), "'Slow'");
}

TEST(LumoBoxStateNames, TwoControlsWithOneNameShareTheFirstValue)
{
	LumoBox root;
	BCheckBox* first = root.AddCheckBox("A", "dup", NULL, 0);
	root.OpenBox(NULL, 0, NULL);
	BCheckBox* second = root.AddCheckBox("B", "dup", NULL, 0);
	root.CloseBox();
	first->SetValue(B_CONTROL_ON);

	BMessage state;
	root.ArchiveState(&state);
	EXPECT_EQ(Dump(state), "dup bool true\ndup bool false\n");

	// Both boxes are off now, so the checks below can pass only if the restore switches each of
	// them on. The index belongs to the whole call and does not advance from one control to the
	// next with the same name; both therefore read the true at index 0.
	first->SetValue(B_CONTROL_OFF);
	root.UnarchiveState(&state, 0);
	EXPECT_EQ(first->Value(), B_CONTROL_ON);
	EXPECT_EQ(second->Value(), B_CONTROL_ON);
}

// Which walks reach a control, by where it sits. Each case places one check
// box "probe" (or a text view for the text cases) and reports whether the
// archive wrote it, the restore set it and the reset cleared it.
TEST(LumoBoxStateNesting, WhichWalksReachAControl)
{
	struct Case
	{
		const char* name;
		std::function<BView*(LumoBox&)> place;
		bool archived;
		bool restored;
		bool reset;
	};
	// Gives back a function that builds the case later, on the root of that case. The captured
	// name is a literal or NULL, so the pointer stays good.
	auto inPlainView = [](const char* viewName) {
		return [viewName](LumoBox& root) -> BView* {
			BView* plain = new BView(kFrame, viewName, B_FOLLOW_NONE, 0);
			BCheckBox* probe = new BCheckBox(kFrame, "probe", "Probe", NULL);
			plain->AddChild(probe);
			root.AddChild(plain);
			return probe;
		};
	};
	// The three walks do not reach the same controls. A plain view is skipped by the archive,
	// entered by the restore, and entered by the reset if it has a name. A text view is archived
	// when it sits in a scroll view, as AddTextView() makes it, but not when it is a direct child.
	// Widening one walk changes its column here.
	const Case cases[] = {
	    {"DirectChild",
	     [](LumoBox& root) -> BView* { return root.AddCheckBox("Probe", "probe", NULL, 0); }, true,
	     true, true},
	    {"InsideNamedPlainView", inPlainView("panel"), false, true, true},
	    {"InsideUnnamedPlainView", inPlainView(NULL), false, true, false},
	    {"UnnamedControl",
	     [](LumoBox& root) -> BView* { return root.AddCheckBox("Probe", NULL, NULL, 0); }, false,
	     false, false},
	    {"TextViewDirectlyInBox",
	     [](LumoBox& root) -> BView* {
		     BTextView* text = new BTextView(kFrame, "probe", kFrame, B_FOLLOW_NONE, B_WILL_DRAW);
		     root.AddChild(text);
		     return text;
	     },
	     false, true, true},
	    {"TextViewInScrollView",
	     [](LumoBox& root) -> BView* { return root.AddTextView("probe", NULL, 0); }, true, true,
	     true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		LumoBox root;
		BView* probe = c.place(root);
		// One of the two casts gives NULL; set and isSet below choose by that.
		BCheckBox* check = dynamic_cast<BCheckBox*>(probe);
		BTextView* text = dynamic_cast<BTextView*>(probe);
		ASSERT_TRUE(check != NULL || text != NULL);
		auto set = [&]() {
			if (check != NULL)
				check->SetValue(B_CONTROL_ON);
			else
				text->SetText("x");
		};
		auto isSet = [&]() {
			return check != NULL ? check->Value() == B_CONTROL_ON
			                     : std::string(text->Text()) == "x";
		};

		set();
		BMessage archived;
		root.ArchiveState(&archived);
		// The message starts empty and the probe is the one control in the tree, so any field at
		// all means that it was archived.
		EXPECT_EQ(!archived.IsEmpty(), c.archived);

		if (check != NULL)
			check->SetValue(B_CONTROL_OFF);
		else
			text->SetText("");
		// Built by hand and not taken from the archive above, which is empty for controls that the
		// restore reaches but the archive does not.
		BMessage state;
		if (check != NULL)
			state.AddBool("probe", true);
		else
			state.AddString("probe", "x");
		root.UnarchiveState(&state, 0);
		EXPECT_EQ(isSet(), c.restored);

		set();
		root.ResetValues();
		EXPECT_EQ(!isSet(), c.reset);
	}
}

// An application list: it writes the number of times it was archived and
// records what it was asked to restore.
class RecordingList : public LumoListView
{
public:
	explicit RecordingList(const char* name)
	    : LumoListView(name, B_FOLLOW_NONE, 0, false, true, B_FANCY_BORDER)
	{
	}

	// Writes a fixed 3 into rows, whatever the list holds, so the dump shows simply that the call
	// was made.
	status_t ArchiveState(BMessage* state) const override { return state->AddInt32("rows", 3); }

	// Keeps the index it is handed and ignores the message; an empty record means that the restore
	// passed the list by.
	status_t UnarchiveState(const BMessage*, int32 index) override
	{
		fRestoredWith.push_back(index);
		return B_OK;
	}

	std::vector<int32> fRestoredWith;
};

TEST(LumoBoxStateListView, ArchivedAlwaysRestoredOnlyWithAName)
{
	struct Case
	{
		const char* name;
		const char* viewName;
		std::vector<int32> restoredWith;
	};
	// Without a name the list still writes its field, but the restore does not call it.
	const Case cases[] = {
	    {"Named", "list", {0}},
	    {"Unnamed", NULL, {}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		LumoBox root;
		RecordingList* list = new RecordingList(c.viewName);
		root.AddChild(static_cast<BScrollView*>(list));

		BMessage state;
		root.ArchiveState(&state);
		EXPECT_EQ(Dump(state), "rows int32 0x00000003\n");

		// Index 1 is asked for; the list reads its own first value.
		root.UnarchiveState(&state, 1);
		EXPECT_EQ(list->fRestoredWith, c.restoredWith);
	}
}

// An application view that logs the calls it gets; it holds a named check
// box that the walks must leave to it.
class ValueView : public BView, public LumoValueAndProportion
{
public:
	ValueView() : BView(kFrame, "value", B_FOLLOW_NONE, 0)
	{
		// Its name would put a field called inner into the message if the archive walk went into
		// this view.
		fInner = new BCheckBox(kFrame, "inner", "Inner", NULL);
		AddChild(fInner);
	}

	status_t ArchiveValue(BMessage* state) override
	{
		fLog += "archive ";
		return state->AddInt32("value", 42);
	}
	status_t UnarchiveValue(const BMessage* state) override
	{
		// No index is handed over, so the view reads the first value; the call without a status
		// gives 0 when the field is missing.
		fLog += "restore=" + std::to_string(state->FindInt32("value")) + " ";
		return B_OK;
	}
	status_t ResetValue() override
	{
		fLog += "reset ";
		return B_OK;
	}
	int32 Proportion() override { return 0; }

	std::string fLog;
	BCheckBox* fInner;
};

TEST(LumoBoxStateValueView, TheViewHandlesItsOwnValue)
{
	LumoBox root;
	ValueView* view = new ValueView();
	root.AddChild(view);
	// Switched on so that a reset reaching inside the view would be seen.
	view->fInner->SetValue(B_CONTROL_ON);

	BMessage state;
	root.ArchiveState(&state);
	root.UnarchiveState(&state, 0);
	root.ResetValues();
	EXPECT_EQ(Dump(state), "value int32 0x0000002a\n");
	// One entry for each walk, in the order of the calls, shows that the view was asked exactly
	// once each time.
	EXPECT_EQ(view->fLog, "archive restore=42 reset ");
	EXPECT_EQ(view->fInner->Value(), B_CONTROL_ON);
}

// A box whose name has a message field restores its controls from that
// sub-message, first value; the flat fields reach them too.
TEST(LumoBoxStateSubBox, NamedBoxReadsItsSubMessage)
{
	LumoBox root;
	LumoBox* sub = root.OpenBox(NULL, 0, NULL);
	BTextControl* inner = root.AddTextControl("Inner", "inner", NULL, 0);
	root.CloseBox();
	// The name is what links the box to the message field, and it is set here since OpenBox() was
	// given none.
	sub->SetName("sub");

	BMessage first;
	first.AddString("inner", "from sub 0");
	BMessage second;
	second.AddString("inner", "from sub 1");
	BMessage state;
	state.AddMessage("sub", &first);
	state.AddMessage("sub", &second);
	// Index 1 is asked for, yet the box takes the sub-message at index 0. There is no flat inner
	// field in this state that could supply the text instead.
	root.UnarchiveState(&state, 1);
	EXPECT_STREQ(inner->Text(), "from sub 0");

	// Has no field called sub, so the control reads the outer message, and there the index of the
	// call does apply.
	BMessage flat;
	flat.AddString("inner", "flat 0");
	flat.AddString("inner", "flat 1");
	root.UnarchiveState(&flat, 1);
	EXPECT_STREQ(inner->Text(), "flat 1");
}

// Three pages in a tab view, the middle one shown: every page takes part,
// and the pages read the first value whatever index the box is given.
TEST(LumoBoxStateTabView, EveryPageTakesPart)
{
	LumoBox root;
	BTextControl* fields[3];
	const char* names[3] = {"page0", "page1", "page2"};
	// Each box is closed before the next is opened, which makes the three siblings that become the
	// pages.
	for (int32 k = 0; k < 3; k++) {
		root.OpenBox("Page", 0, NULL);
		fields[k] = root.AddTextControl("Field", names[k], NULL, 0);
		root.CloseBox();
	}
	LumoTabView* tabView = root.ConvertToTabview();
	// Shows the middle page, so that hidden pages lie on both sides of it. They hang in no parent,
	// and a walk over child views alone would miss them.
	tabView->Select(1);
	ASSERT_EQ(tabView->CountTabs(), 3);
	// Only the shown page is in the tree.
	ASSERT_EQ(fields[0]->Parent()->Parent(), nullptr);
	ASSERT_NE(fields[1]->Parent()->Parent(), nullptr);
	ASSERT_EQ(fields[2]->Parent()->Parent(), nullptr);
	for (int32 k = 0; k < 3; k++)
		fields[k]->SetText(("text " + std::to_string(k)).c_str());

	BMessage state;
	root.ArchiveState(&state);
	EXPECT_EQ(Dump(state), "page0 string 'text 0'\npage1 string 'text 1'\npage2 string 'text 2'\n");

	// Every field now has its own text at index 0 and the word second at index 1, so the index
	// that was read can be told from the text.
	BMessage twice(state);
	for (int32 k = 0; k < 3; k++)
		twice.AddString(names[k], "second");
	// Empties the fields first, so that the texts found after the restore cannot be left over. The
	// hidden pages must be emptied too.
	root.ResetValues();
	for (int32 k = 0; k < 3; k++)
		EXPECT_STREQ(fields[k]->Text(), "") << names[k];

	root.UnarchiveState(&twice, 1);
	for (int32 k = 0; k < 3; k++)
		EXPECT_STREQ(fields[k]->Text(), ("text " + std::to_string(k)).c_str()) << names[k];
}

} // namespace
