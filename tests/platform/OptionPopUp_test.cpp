// BOptionControl through BOptionPopUp: the option list, selecting by value
// and by name, and choosing an option through the menu of its field.

#include <gtest/gtest.h>

#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <OptionPopUp.h>
#include <PopUpMenu.h>
#include <Window.h>

#include "MenuTestFixture.h"
#include "MenuTesting.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace testing_api = platform::testing;

namespace {

const uint32 kSizeChanged = 'size';

struct Option
{
	const char* name;
	int32 value;
};

// The values differ from the indices (index 1 holds 20), so code that confuses the two fails the
// tests.
const Option kSizes[] = {{"Small", 10}, {"Medium", 20}, {"Large", 30}};

// The caller owns the control until it is added to a window, and must delete it otherwise. The
// frame's right and bottom are -1, so tests that depend on the size set one afterwards.
BOptionPopUp* MakeSizes()
{
	BOptionPopUp* sizes =
	    new BOptionPopUp(BRect(0, 0, -1, -1), "size", "Size:", new BMessage(kSizeChanged));
	for (const Option& option : kSizes)
		sizes->AddOption(option.name, option.value);
	return sizes;
}

// Gives "(none)" both for a negative index and for a name that was not filled in, so that the
// result can be compared as a string in either case.
std::string SelectedName(BOptionControl* control)
{
	const char* name = NULL;
	return control->SelectedOption(&name) >= 0 && name != NULL ? name : "(none)";
}

} // namespace

TEST(OptionPopUp, ItsFirstChildIsTheMenuField)
{
	BOptionPopUp* sizes = MakeSizes();
	// This assignment compiles only if BOptionPopUp derives from BOptionControl.
	BOptionControl* control = sizes;
	EXPECT_NE(dynamic_cast<BControl*>(control), nullptr);
	BMenuField* field = dynamic_cast<BMenuField*>(sizes->ChildAt(0));
	ASSERT_NE(field, nullptr);
	EXPECT_EQ(field, sizes->MenuField());
	EXPECT_STREQ(field->Label(), "Size:");
	EXPECT_TRUE(field->Menu()->IsRadioMode());
	EXPECT_TRUE(field->Menu()->IsLabelFromMarked());
	EXPECT_EQ(field->Menu()->CountItems(), 3);
	// The label and the divider are set on the control but read back from the field, which has to
	// follow.
	sizes->SetLabel("Dimension:");
	EXPECT_STREQ(field->Label(), "Dimension:");
	sizes->SetDivider(70);
	EXPECT_EQ(field->Divider(), 70);
	EXPECT_EQ(sizes->Divider(), 70);
	delete sizes;
}

TEST(OptionPopUp, TheOptionList)
{
	BOptionPopUp* sizes = MakeSizes();
	ASSERT_EQ(sizes->CountOptions(), 3);
	for (int32 i = 0; i < 3; i++) {
		const char* name = NULL;
		int32 value = -1;
		ASSERT_TRUE(sizes->GetOptionAt(i, &name, &value));
		EXPECT_STREQ(name, kSizes[i].name);
		EXPECT_EQ(value, kSizes[i].value);
	}
	// These marker values show that a failed lookup leaves both outputs alone. With three options,
	// index 3 is the first one past the end.
	const char* name = "untouched";
	int32 value = 99;
	for (int32 index : {-1, 3, 5}) {
		EXPECT_FALSE(sizes->GetOptionAt(index, &name, &value)) << index;
		EXPECT_STREQ(name, "untouched");
		EXPECT_EQ(value, 99);
	}

	EXPECT_EQ(sizes->AddOptionAt("Tiny", 5, 0), B_OK);
	// There are four options now, so index 9 lies past the end and is refused, not treated as an
	// append. Removing at index 99 is likewise ignored and leaves four.
	EXPECT_EQ(sizes->AddOptionAt("Huge", 50, 9), B_BAD_VALUE);
	ASSERT_TRUE(sizes->GetOptionAt(0, &name, &value));
	EXPECT_STREQ(name, "Tiny");
	sizes->RemoveOptionAt(99);
	EXPECT_EQ(sizes->CountOptions(), 4);
	sizes->RemoveOptionAt(0);
	EXPECT_EQ(sizes->CountOptions(), 3);
	ASSERT_TRUE(sizes->GetOptionAt(0, &name, &value));
	EXPECT_STREQ(name, "Small");
	delete sizes;
}

TEST(OptionPopUp, SelectingOptions)
{
	BOptionPopUp* sizes = MakeSizes();
	const char* name = "untouched";
	int32 value = 99;
	// No option is marked after building the list. The result is then -1 and the outputs keep what
	// they held.
	EXPECT_EQ(sizes->SelectedOption(&name, &value), -1);
	EXPECT_STREQ(name, "untouched");
	EXPECT_EQ(value, 99);

	// The int32 type picks the overload that selects by value. Value 20 belongs to "Medium", so
	// Value() is 20 while SelectedOption() returns its index, 1.
	EXPECT_EQ(sizes->SelectOptionFor(int32(20)), B_OK);
	EXPECT_EQ(sizes->Value(), 20);
	EXPECT_EQ(sizes->SelectedOption(&name, &value), 1);
	EXPECT_STREQ(name, "Medium");
	EXPECT_EQ(value, 20);
	EXPECT_STREQ(sizes->MenuField()->MenuItem()->Label(), "Medium");

	EXPECT_EQ(sizes->SelectOptionFor("Large"), B_OK);
	EXPECT_EQ(sizes->Value(), 30);
	EXPECT_EQ(SelectedName(sizes), "Large");

	// Each entry is a selection that must fail. "Large" with value 30 is selected beforehand, so
	// the loop can check that a failure changes neither the value nor the mark. The cast on NULL
	// is needed to pick the overload that takes a name.
	const struct
	{
		const char* name;
		std::function<status_t()> select;
	} kMissing[] = {
	    {"value", [&] { return sizes->SelectOptionFor(int32(25)); }},
	    {"name", [&] { return sizes->SelectOptionFor("Enormous"); }},
	    {"NULL name", [&] { return sizes->SelectOptionFor(static_cast<const char*>(NULL)); }},
	};
	for (const auto& missing : kMissing) {
		EXPECT_EQ(missing.select(), B_ERROR) << missing.name;
		EXPECT_EQ(sizes->Value(), 30) << missing.name;
		EXPECT_EQ(SelectedName(sizes), "Large") << missing.name;
	}

	// SetValue marks the option with that value, or none.
	sizes->SetValue(10);
	EXPECT_EQ(SelectedName(sizes), "Small");
	// Item 2 is "Large", which was marked before; in radio mode, marking "Small" has to clear it.
	EXPECT_FALSE(sizes->MenuField()->Menu()->ItemAt(2)->IsMarked());
	// No option has the value 11, so the old mark must go and no index is left to return.
	sizes->SetValue(11);
	EXPECT_EQ(sizes->SelectedOption(), -1);
	delete sizes;
}

TEST(OptionPopUp, PreferredSizeComesFromTheField)
{
	BOptionPopUp* sizes = MakeSizes();
	float width, height, fieldWidth, fieldHeight;
	sizes->GetPreferredSize(&width, &height);
	sizes->MenuField()->GetPreferredSize(&fieldWidth, &fieldHeight);
	EXPECT_EQ(width, fieldWidth);
	EXPECT_EQ(height, fieldHeight);
	// The field has to hold its label and an option's text side by side, so its width must exceed
	// the two together.
	EXPECT_GT(width, sizes->StringWidth("Size:") + sizes->StringWidth("Medium"));
	// Placed later, as a layout does it: the field follows the control.
	sizes->MoveTo(10, 10);
	sizes->ResizeTo(width + 30, height);
	// The field's frame is in the control's coordinates. It therefore starts at 0, 0 although the
	// control was moved to 10, 10, and takes the full new width.
	EXPECT_EQ(sizes->MenuField()->Frame(), BRect(0, 0, width + 30, height));
	delete sizes;
}

class OptionPopUpTest : public MenuTestFixture
{
};

TEST_F(OptionPopUpTest, ChoosingAnOptionSetsTheValueAndInvokes)
{
	fWindow = new InboxWindow(&fInbox, BRect(100, 100, 399, 249), "options");
	BOptionPopUp* sizes = MakeSizes();
	sizes->MoveTo(10, 10);
	sizes->ResizeToPreferred();
	fWindow->AddChild(sizes);
	// Added after attaching, so it needs the control as its target too.
	ASSERT_EQ(sizes->AddOption("Huge", 50), B_OK);
	fWindow->Show();

	BWindow* menuWindow = testing_api::OpenMenuField(sizes->MenuField());
	ASSERT_NE(menuWindow, nullptr);
	EXPECT_TRUE(testing_api::ChooseMenuItem(menuWindow, "Large"));
	// The window's own thread changes the control, so the test locks the window to read it. It
	// unlocks again before the next menu choice, which that thread must be able to handle.
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(sizes->Value(), 30);
	EXPECT_EQ(SelectedName(sizes), "Large");
	EXPECT_STREQ(sizes->MenuField()->MenuItem()->Label(), "Large");
	fWindow->Unlock();
	std::vector<BMessage> received = fInbox.Take(kSizeChanged);
	ASSERT_EQ(received.size(), 1u);
	EXPECT_EQ(received[0].FindInt32("be:value"), 30);
	void* source = NULL;
	received[0].FindPointer("source", &source);
	// The message carries the pointer as a void*, so the control is converted to its BControl base
	// first; the addresses of a derived object and its base need not be equal.
	EXPECT_EQ(source, static_cast<BControl*>(sizes));

	ASSERT_TRUE(
	    testing_api::ChooseMenuItem(testing_api::OpenMenuField(sizes->MenuField()), "Huge"));
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(sizes->Value(), 50);
	fWindow->Unlock();
	// One message again: the first was taken out of the inbox above, so this one belongs to the
	// choice of "Huge".
	EXPECT_EQ(fInbox.Take(kSizeChanged).size(), 1u);
}
