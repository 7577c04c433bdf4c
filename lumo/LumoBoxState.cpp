// The state walks of LumoBox: one flat message with a field per named control
// below a box, written, read back and reset.

#include "LumoBox.h"

#include <CheckBox.h>
#include <ColorControl.h>
#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <OptionPopUp.h>
#include <RadioButton.h>
#include <ScrollView.h>
#include <StringView.h>
#include <TextControl.h>
#include <TextView.h>

#include <string.h>

#include <string>

#include "LumoDatePups.h"
#include "LumoListView.h"
#include "LumoTabView.h"
#include "LumoValueAndProportion.h"

namespace {

const char* const kWhatSuffix = "_what";

// Values read from a state message may come from a damaged file: every part
// is taken out with unsigned shifts and masks, and sign-extended by hand.
int32 signedPart(uint32 bits, int shift, int width)
{
	uint32 mask = (uint32(1) << width) - 1;
	int32 part = int32((bits >> shift) & mask);
	if (part >= int32(uint32(1) << (width - 1)))
		part -= int32(uint32(1) << width);
	return part;
}

int32 archivedColor(rgb_color color)
{
	return int32(uint32(color.red) | uint32(color.green) << 8 | uint32(color.blue) << 16 |
	             uint32(color.alpha) << 24);
}

// The control's own packing, without alpha.
int32 restoredColor(int32 archived)
{
	uint32 bits = uint32(archived);
	uint32 red = bits & 0xff;
	uint32 green = (bits >> 8) & 0xff;
	uint32 blue = (bits >> 16) & 0xff;
	return int32(red << 24 | green << 16 | blue << 8);
}

// A part that is not chosen reads -1 and so becomes all ones in its bits.
int32 archivedDate(const LumoDatePups* picker)
{
	signed char day = -1;
	signed char month = -1;
	short year = -1;
	picker->GetDate(&day, &month, &year);
	return int32(uint32(uint8(day)) << 24 | uint32(uint8(month)) << 16 | uint32(uint16(year)));
}

void archiveMenuField(BMenuField* field, const char* name, BMessage* state)
{
	BMenu* menu = field->Menu();
	BMenuItem* marked = menu != NULL ? menu->FindMarked() : NULL;
	if (marked == NULL)
		return;
	state->AddString(name, marked->Label() != NULL ? marked->Label() : "");
	BMessage* message = marked->Message();
	state->AddInt32((std::string(name) + kWhatSuffix).c_str(),
	                message != NULL ? int32(message->what) : 0);
}

// The field of one named control that is neither a box nor an application
// view; any other kind writes nothing.
void archiveControl(BView* view, const char* name, BMessage* state)
{
	if (dynamic_cast<BCheckBox*>(view) != NULL || dynamic_cast<BRadioButton*>(view) != NULL) {
		state->AddBool(name, static_cast<BControl*>(view)->Value() != 0);
	} else if (BStringView* stringView = dynamic_cast<BStringView*>(view)) {
		state->AddString(name, stringView->Text() != NULL ? stringView->Text() : "");
	} else if (BTextControl* textControl = dynamic_cast<BTextControl*>(view)) {
		state->AddString(name, textControl->Text() != NULL ? textControl->Text() : "");
	} else if (BOptionControl* options = dynamic_cast<BOptionControl*>(view)) {
		int32 value = 0;
		options->SelectedOption(NULL, &value);
		state->AddInt32(name, value);
	} else if (BMenuField* field = dynamic_cast<BMenuField*>(view)) {
		archiveMenuField(field, name, state);
	} else if (BColorControl* colors = dynamic_cast<BColorControl*>(view)) {
		state->AddInt32(name, archivedColor(colors->ValueAsColor()));
	} else if (LumoDatePups* picker = dynamic_cast<LumoDatePups*>(view)) {
		state->AddInt32(name, archivedDate(picker));
	}
}

void restoreOptions(BOptionControl* options, int32 value)
{
	options->SelectOptionFor(value);
	BOptionPopUp* popUp = dynamic_cast<BOptionPopUp*>(options);
	if (popUp == NULL || popUp->MenuField() == NULL || popUp->MenuField()->Menu() == NULL)
		return;
	BMenu* menu = popUp->MenuField()->Menu();
	int32 count = popUp->CountOptions();
	for (int32 i = 0; i < count; i++) {
		const char* optionName;
		int32 optionValue;
		if (!popUp->GetOptionAt(i, &optionName, &optionValue) || optionValue != value)
			continue;
		if (BMenuItem* item = menu->ItemAt(i))
			item->SetMarked(true);
	}
}

void restoreMenuField(BMenuField* field, const char* label)
{
	BMenu* menu = field->Menu();
	if (menu == NULL)
		return;
	for (int32 i = 0; BMenuItem* item = menu->ItemAt(i); i++) {
		if (item->Label() != NULL && strcmp(item->Label(), label) == 0) {
			item->SetMarked(true);
			return;
		}
	}
}

// A form that is reset shows each pop-up at its first choice, as one that
// was just built and filled does; without this, "reset, then restore a
// record" would leave the previous record's choice in a field the new record
// does not mention. The field holds one choice in either menu mode, so the
// first item ends up the only marked one.
void resetMenuField(BMenuField* field)
{
	BMenu* menu = field->Menu();
	BMenuItem* first = menu != NULL ? menu->ItemAt(0) : NULL;
	if (first == NULL)
		return;
	if (!menu->IsRadioMode()) {
		for (int32 i = 1; BMenuItem* item = menu->ItemAt(i); i++)
			item->SetMarked(false);
	}
	first->SetMarked(true);
}

void resetOptions(BOptionControl* options)
{
	const char* name;
	int32 value = 0;
	if (!options->GetOptionAt(0, &name, &value))
		value = 0;
	options->SelectOptionFor(value);
}

} // namespace

status_t LumoBox::ArchiveState(BMessage* state) const
{
	if (state == NULL)
		return B_OK;
	for (BView* child = ChildAt(0); child != NULL; child = child->NextSibling()) {
		if (LumoValueAndProportion* valued = dynamic_cast<LumoValueAndProportion*>(child)) {
			valued->ArchiveValue(state);
			continue;
		}
		if (LumoBox* box = dynamic_cast<LumoBox*>(child)) {
			if (LumoListView* list = dynamic_cast<LumoListView*>(child)) {
				list->ArchiveState(state);
			} else if (BScrollView* scroll = dynamic_cast<BScrollView*>(child)) {
				// A scrolled list keeps no value here; a named text view does.
				BTextView* text = dynamic_cast<BTextView*>(scroll->Target());
				if (text != NULL && text->Name() != NULL)
					state->AddString(text->Name(), text->Text());
			} else {
				box->ArchiveState(state);
			}
			continue;
		}
		if (child->Name() == NULL)
			continue;
		archiveControl(child, child->Name(), state);
	}
	return B_OK;
}

status_t LumoBox::UnarchiveState(const BMessage* state, int32 index)
{
	if (state != NULL)
		recUnarchiveState(this, state, index);
	return B_OK;
}

status_t LumoBox::ResetValues()
{
	recResetValues(this);
	return B_OK;
}

void LumoBox::recUnarchiveState(BView* parent, const BMessage* state, int32 index)
{
	for (BView* child = parent->ChildAt(0); child != NULL; child = child->NextSibling()) {
		// Pages and lists hold their own copy of the fields: always the first.
		if (LumoTabView* tabView = dynamic_cast<LumoTabView*>(child)) {
			tabView->UnarchiveState(state, 0);
			continue;
		}
		if (LumoValueAndProportion* valued = dynamic_cast<LumoValueAndProportion*>(child)) {
			valued->UnarchiveValue(state);
			continue;
		}

		recUnarchiveState(child, state, index);

		const char* name = child->Name();
		if (name == NULL)
			continue;

		// Each control makes one lookup by name; the message finds it by hash,
		// so a restore stays linear in the number of controls.
		bool on = false;
		const char* text = NULL;
		int32 number = 0;
		if (BCheckBox* checkBox = dynamic_cast<BCheckBox*>(child)) {
			// A missing field switches the box off.
			state->FindBool(name, index, &on);
			checkBox->SetValue(on ? B_CONTROL_ON : B_CONTROL_OFF);
		} else if (BRadioButton* radio = dynamic_cast<BRadioButton*>(child)) {
			if (state->FindBool(name, index, &on) == B_OK)
				radio->SetValue(on ? B_CONTROL_ON : B_CONTROL_OFF);
		} else if (BStringView* stringView = dynamic_cast<BStringView*>(child)) {
			if (state->FindString(name, index, &text) == B_OK)
				stringView->SetText(text);
		} else if (BTextControl* textControl = dynamic_cast<BTextControl*>(child)) {
			if (state->FindString(name, index, &text) == B_OK)
				textControl->SetText(text);
		} else if (BOptionControl* options = dynamic_cast<BOptionControl*>(child)) {
			if (state->FindInt32(name, index, &number) == B_OK)
				restoreOptions(options, number);
		} else if (BMenuField* field = dynamic_cast<BMenuField*>(child)) {
			if (state->FindString(name, index, &text) == B_OK && text != NULL)
				restoreMenuField(field, text);
		} else if (BColorControl* colors = dynamic_cast<BColorControl*>(child)) {
			if (state->FindInt32(name, index, &number) == B_OK)
				colors->SetValue(restoredColor(number));
		} else if (LumoListView* list = dynamic_cast<LumoListView*>(child)) {
			list->UnarchiveState(state, 0);
		} else if (BTextView* textView = dynamic_cast<BTextView*>(child)) {
			if (state->FindString(name, index, &text) == B_OK)
				textView->SetText(text);
		} else if (LumoDatePups* picker = dynamic_cast<LumoDatePups*>(child)) {
			// Parts outside their menus (a year of -1 among them) leave those
			// menus alone.
			if (state->FindInt32(name, index, &number) == B_OK) {
				uint32 bits = uint32(number);
				picker->SetDate(static_cast<signed char>(signedPart(bits, 24, 8)),
				                static_cast<signed char>(signedPart(bits, 16, 8)),
				                static_cast<short>(signedPart(bits, 0, 16)));
			}
		} else if (LumoBox* box = dynamic_cast<LumoBox*>(child)) {
			BMessage subState;
			if (state->FindMessage(name, &subState) == B_OK)
				box->UnarchiveState(&subState, 0);
		}
	}
}

void LumoBox::recResetValues(BView* parent)
{
	for (BView* child = parent->ChildAt(0); child != NULL; child = child->NextSibling()) {
		if (LumoTabView* tabView = dynamic_cast<LumoTabView*>(child)) {
			tabView->ResetValues();
			continue;
		}
		if (LumoValueAndProportion* valued = dynamic_cast<LumoValueAndProportion*>(child)) {
			valued->ResetValue();
			continue;
		}
		if (child->Name() == NULL && dynamic_cast<LumoBox*>(child) == NULL)
			continue;

		if (dynamic_cast<BCheckBox*>(child) != NULL || dynamic_cast<BRadioButton*>(child) != NULL)
			static_cast<BControl*>(child)->SetValue(B_CONTROL_OFF);
		else if (BStringView* stringView = dynamic_cast<BStringView*>(child))
			stringView->SetText("");
		else if (BOptionControl* options = dynamic_cast<BOptionControl*>(child))
			resetOptions(options);
		else if (BMenuField* field = dynamic_cast<BMenuField*>(child))
			resetMenuField(field);
		else if (BColorControl* colors = dynamic_cast<BColorControl*>(child))
			colors->SetValue(0);
		else if (BTextView* textView = dynamic_cast<BTextView*>(child))
			textView->SetText("");
		else if (LumoDatePups* picker = dynamic_cast<LumoDatePups*>(child))
			picker->SetDateToToday();
		else
			recResetValues(child);
	}
}
