/*
 * Offers the options as items of a pop-up menu in a child menu field. The menu is the only store:
 * an option's name is its item's label, and its value is the "be:value" field of the item's
 * message. A chosen item sends that message to this control, where the base class calls
 * SetValue(), which marks the matching item. Items get this control as target once it is in a
 * window, from AttachedToWindow() or, if added later, from AddOptionAt().
 */
#include <OptionPopUp.h>

#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <PopUpMenu.h>
#include <Window.h>

BOptionPopUp::BOptionPopUp(BRect frame, const char* name, const char* label, BMessage* message,
                           bool fixed, uint32 resizingMode, uint32 flags)
    : BOptionControl(frame, name, label, message, resizingMode, flags)
{
	_InitData(label, B_ITEMS_IN_COLUMN, fixed, flags);
}

BOptionPopUp::BOptionPopUp(BRect frame, const char* name, const char* label, BMessage* message,
                           uint32 resizingMode, uint32 flags)
    : BOptionControl(frame, name, label, message, resizingMode, flags)
{
	_InitData(label, B_ITEMS_IN_COLUMN, false, flags);
}

BOptionPopUp::BOptionPopUp(BRect frame, const char* name, const char* label, BMessage* message,
                           menu_layout layout, bool fixed, uint32 resizingMode, uint32 flags)
    : BOptionControl(frame, name, label, message, resizingMode, flags)
{
	_InitData(label, layout, fixed, flags);
}

void BOptionPopUp::_InitData(const char* label, menu_layout layout, bool fixed, uint32 flags)
{
	// The field takes the keyboard focus, so the control itself is not a
	// stop of keyboard navigation; it follows its own size changes.
	SetFlags((Flags() & ~B_NAVIGABLE) | B_FRAME_EVENTS);
	// The two true flags turn on radio mode and the label from the marked item, so marking an
	// option unmarks the previous one and shows its name in the field.
	BPopUpMenu* menu = new BPopUpMenu("", true, true, layout);
	fMenuField = new BMenuField(Bounds(), "_menu_field", label, menu, fixed,
	                            B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | (flags & B_NAVIGABLE));
	AddChild(fMenuField);
	// The field sets the height; the frame given by the caller counts for position and width.
	ResizeTo(Bounds().Width(), fMenuField->Bounds().Height());
}

BOptionPopUp::~BOptionPopUp() {}

BMenuField* BOptionPopUp::MenuField()
{
	return fMenuField;
}

// Either output may be NULL. An item whose message lacks the value reports 0.
bool BOptionPopUp::GetOptionAt(int32 index, const char** name, int32* value)
{
	BMenuItem* item = fMenuField->Menu()->ItemAt(index);
	if (item == NULL)
		return false;
	if (name != NULL)
		*name = item->Label();
	if (value != NULL) {
		int32 optionValue = 0;
		if (item->Message() != NULL)
			item->Message()->FindInt32("be:value", &optionValue);
		*value = optionValue;
	}
	return true;
}

void BOptionPopUp::RemoveOptionAt(int32 index)
{
	// The menu gives up the item, so it is deleted here. A bad index yields NULL, for which delete
	// does nothing.
	delete fMenuField->Menu()->RemoveItem(index);
}

int32 BOptionPopUp::CountOptions() const
{
	return fMenuField->Menu()->CountItems();
}

status_t BOptionPopUp::AddOptionAt(const char* name, int32 value, int32 index)
{
	BMenu* menu = fMenuField->Menu();
	// An index equal to the count appends: with three options, 0 to 3 are valid.
	if (index < 0 || index > menu->CountItems())
		return B_BAD_VALUE;
	BMenuItem* item = new BMenuItem(name, MakeValueMessage(value));
	if (!menu->AddItem(item, index)) {
		// The refused item still belongs to this method, and deleting it frees its message too.
		delete item;
		return B_ERROR;
	}
	if (Window() != NULL)
		item->SetTarget(this);
	return B_OK;
}

int32 BOptionPopUp::SelectedOption(const char** name, int32* value) const
{
	BMenu* menu = fMenuField->Menu();
	int32 index = menu->FindMarkedIndex();
	if (index < 0)
		return -1;
	BMenuItem* item = menu->ItemAt(index);
	if (name != NULL)
		*name = item->Label();
	if (value != NULL) {
		int32 optionValue = 0;
		if (item->Message() != NULL)
			item->Message()->FindInt32("be:value", &optionValue);
		*value = optionValue;
	}
	return index;
}

void BOptionPopUp::AttachedToWindow()
{
	BOptionControl::AttachedToWindow();
	fMenuField->Menu()->SetTargetForItems(this);
}

void BOptionPopUp::MessageReceived(BMessage* message)
{
	BOptionControl::MessageReceived(message);
}

void BOptionPopUp::SetLabel(const char* label)
{
	BOptionControl::SetLabel(label);
	fMenuField->SetLabel(label);
}

// Marks the first option with this value. If there is none the mark is cleared, so
// SelectedOption() returns -1 although the control keeps the value.
void BOptionPopUp::SetValue(int32 value)
{
	BOptionControl::SetValue(value);
	BMenu* menu = fMenuField->Menu();
	const char* name;
	int32 optionValue;
	for (int32 i = 0; GetOptionAt(i, &name, &optionValue); i++) {
		if (optionValue == value) {
			menu->ItemAt(i)->SetMarked(true);
			return;
		}
	}
	if (BMenuItem* marked = menu->FindMarked())
		marked->SetMarked(false);
}

void BOptionPopUp::SetEnabled(bool enabled)
{
	BOptionControl::SetEnabled(enabled);
	fMenuField->SetEnabled(enabled);
}

void BOptionPopUp::MakeFocus(bool focus)
{
	fMenuField->MakeFocus(focus);
}

void BOptionPopUp::FrameResized(float newWidth, float newHeight)
{
	fMenuField->ResizeTo(Bounds().Width(), fMenuField->Bounds().Height());
	BOptionControl::FrameResized(newWidth, newHeight);
}

void BOptionPopUp::GetPreferredSize(float* width, float* height)
{
	fMenuField->GetPreferredSize(width, height);
}

void BOptionPopUp::ResizeToPreferred()
{
	float width, height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}

void BOptionPopUp::SetDivider(float divider)
{
	fMenuField->SetDivider(divider);
}

float BOptionPopUp::Divider() const
{
	return fMenuField->Divider();
}
