// The building calls of LumoBox: opening and closing boxes, adding views
// and the stock controls.

#include "LumoBox.h"

#include <Button.h>
#include <CheckBox.h>
#include <ColorControl.h>
#include <Font.h>
#include <ListView.h>
#include <MenuField.h>
#include <OutlineListView.h>
#include <PopUpMenu.h>
#include <RadioButton.h>
#include <StringView.h>
#include <TextControl.h>
#include <TextView.h>

#include "CScrollView.h"
#include "LumoLocale.h"
#include "LumoOptionPup.h"

namespace {

// Zero pixels each way: layoutChildren() later sets the real frame from the control's preferred
// size.
const BRect kEmptyFrame(0, 0, -1, -1);
const uint32 kControlResizing = B_FOLLOW_LEFT | B_FOLLOW_TOP;
const uint32 kControlFlags = B_WILL_DRAW | B_NAVIGABLE;
const uint32 kListFlags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE;
// Between a label and the field right of it.
const float kDividerMargin = 4;

const char* translated(const char* native)
{
	return LumoLocale::LocalisedOfNative(native);
}

// Without a label the width is 0, so a divider set from it leaves just kDividerMargin before the
// field.
float plainWidth(const char* text)
{
	return text == NULL ? 0 : be_plain_font->StringWidth(text);
}

} // namespace

// The receiver's fCurrentOpenBox is the cursor of the building calls, so a whole tree has to be
// built through the same box. The new box is added without a layout pass; it gets its frame with
// the next ChildrenChanged().
LumoBox* LumoBox::OpenBox(const char* label, int32 proportion, const char* helpText)
{
	LumoBox* box = new LumoBox();
	box->SetLabel(translated(label));
	box->SetProportion(proportion);
	box->SetHelpText(helpText);
	// A copy, not a link: if the outer box has 7 and the new one is then set to 9, controls added
	// after CloseBox() get 7 again.
	box->fDefaultMsgCmd = fCurrentOpenBox->fDefaultMsgCmd;
	fCurrentOpenBox->AddChild(box);
	fCurrentOpenBox = box;
	if (box->Label() == NULL)
		box->SetBorder(B_NO_BORDER);
	return box;
}

LumoBox* LumoBox::OpenVerticalBox(const char* label, int32 proportion, const char* helpText)
{
	LumoBox* box = OpenBox(label, proportion, helpText);
	box->fVertical = true;
	return box;
}

LumoBox* LumoBox::OpenHorizontalBox(const char* label, int32 proportion, const char* helpText)
{
	LumoBox* box = OpenBox(label, proportion, helpText);
	// The new box has no children and no cached size yet, so changing the axis needs no relayout.
	box->fVertical = false;
	return box;
}

void LumoBox::CloseBox()
{
	// An unbalanced close stays at this box rather than leave the tree.
	if (fCurrentOpenBox == this)
		return;
	// The tree itself serves as the stack of open boxes. With B open inside A inside this box, two
	// calls go to A and then here.
	LumoBox* parent = dynamic_cast<LumoBox*>(fCurrentOpenBox->Parent());
	fCurrentOpenBox = parent != NULL ? parent : this;
}

// Controls already added keep the message they were built with, and the boxes around the open one
// keep their own command.
void LumoBox::SetDefaultMsgCmd(int32 command)
{
	fCurrentOpenBox->fDefaultMsgCmd = command;
}

// A command of 0 means "none given": with a default of 7, 0 yields 7 and 9 yields 9. The caller
// owns the result; the Add calls hand it to their control.
BMessage* LumoBox::messageWithDefaultAnd(int32 command)
{
	if (command != 0)
		return new BMessage(command);
	if (fCurrentOpenBox->fDefaultMsgCmd != 0)
		return new BMessage(fCurrentOpenBox->fDefaultMsgCmd);
	return NULL;
}

// A NULL helpText leaves any help the view already has, whereas SetHelpTextOf() with NULL would
// remove it. The before view has to be a child of the open box, not merely of this one.
BView* LumoBox::AddView(BView* view, BView* before, const char* helpText)
{
	if (view == NULL)
		return NULL;
	if (helpText != NULL)
		SetHelpTextOf(helpText, view);
	fCurrentOpenBox->AddChild(view, before);
	// Outside a window the tree can be built without a pass per view. Once attached, each call
	// lays out the open box and its ancestors again.
	if (Window() != NULL)
		fCurrentOpenBox->ChildrenChanged();
	return view;
}

bool LumoBox::RemoveView(BView* view)
{
	bool removed = view != NULL && RemoveChild(view);
	// As long as the open box still hangs below this one, its pass climbs through this box too and
	// closes the gap.
	if (Window() != NULL)
		fCurrentOpenBox->ChildrenChanged();
	return removed;
}

// As with the other controls that hold a value, name is also the key of its field in
// ArchiveState(); a control with a NULL name is passed over by the state walks.
BStringView* LumoBox::AddStringView(const char* label, const char* name, const char* helpText)
{
	BStringView* view =
	    new BStringView(kEmptyFrame, name, translated(label), kControlResizing, B_WILL_DRAW);
	AddView(view, NULL, helpText);
	return view;
}

BButton* LumoBox::AddButton(const char* label, const char* name, const char* helpText,
                            int32 command)
{
	BMessage* message = messageWithDefaultAnd(command);
	BButton* button =
	    new BButton(kEmptyFrame, name, translated(label), message, kControlResizing, kControlFlags);
	AddView(button, NULL, helpText);
	return button;
}

BCheckBox* LumoBox::AddCheckBox(const char* label, const char* name, const char* helpText,
                                int32 command)
{
	BMessage* message = messageWithDefaultAnd(command);
	BCheckBox* box = new BCheckBox(kEmptyFrame, name, translated(label), message, kControlResizing,
	                               kControlFlags);
	AddView(box, NULL, helpText);
	return box;
}

BRadioButton* LumoBox::AddRadioButton(const char* label, const char* name, const char* helpText,
                                      int32 command)
{
	BMessage* message = messageWithDefaultAnd(command);
	BRadioButton* button = new BRadioButton(kEmptyFrame, name, translated(label), message,
	                                        kControlResizing, kControlFlags);
	AddView(button, NULL, helpText);
	return button;
}

BTextControl* LumoBox::AddTextControl(const char* label, const char* name, const char* helpText,
                                      int32 command)
{
	BMessage* message = messageWithDefaultAnd(command);
	const char* text = translated(label);
	float labelWidth = plainWidth(text);
	// A label 60 pixels wide gives a starting width of 120 and a divider at 64, which leaves 56
	// for the text.
	BTextControl* control = new BTextControl(BRect(0, 0, 2 * labelWidth, 0), name, text, NULL,
	                                         message, kControlResizing, kControlFlags);
	control->SetDivider(labelWidth + kDividerMargin);
	AddView(control, NULL, helpText);
	return control;
}

LumoOptionPup* LumoBox::AddOptionPup(const char* label, const char* name, const char* helpText,
                                     int32 command)
{
	BMessage* message = messageWithDefaultAnd(command);
	LumoOptionPup* pup = new LumoOptionPup(BRect(0, 0, 100, 20), name, translated(label), message,
	                                       false, kControlResizing, B_WILL_DRAW);
	AddView(pup, NULL, helpText);
	return pup;
}

BPopUpMenu* LumoBox::AddPopUp(const char* label, const char* name, const char* helpText)
{
	const char* text = translated(label);
	// Radio mode keeps one item marked at a time, and the field shows that item's label, or "?"
	// until one is marked. ArchiveState() saves the marked label.
	BPopUpMenu* menu = new BPopUpMenu("?", true, true, B_ITEMS_IN_COLUMN);
	BMenuField* field =
	    new BMenuField(BRect(0, 0, 170, 0), name, text, menu, kControlResizing, kControlFlags);
	field->SetDivider(plainWidth(text) + kDividerMargin);
	AddView(field, NULL, helpText);
	// The menu belongs to the field, so the caller fills it but must not delete it.
	return menu;
}

BColorControl* LumoBox::AddColorControl(const char* name, const char* helpText, int32 command)
{
	BMessage* message = messageWithDefaultAnd(command);
	BColorControl* control = new BColorControl(BPoint(0, 0), B_CELLS_32x8, 6, name, message, false);
	AddView(control, NULL, helpText);
	return control;
}

BListView* LumoBox::AddListView(const char* name, const char* helpText)
{
	BListView* list = new BListView(BRect(0, 0, 50, 50), name, B_SINGLE_SELECTION_LIST,
	                                B_FOLLOW_ALL_SIDES, kListFlags);
	// The list follows its scroll view on all sides, so it stretches when the box resizes the
	// scroll view.
	CScrollView* scroll = new CScrollView(list, B_FOLLOW_NONE);
	// The BScrollView part is what sits in the tree; _ProportionOf() reaches the box part from it
	// by a cross-cast. The help text spreads to the list inside as well.
	AddView(static_cast<BScrollView*>(scroll), NULL, helpText);
	return list;
}

BOutlineListView* LumoBox::AddOutlineListView(const char* name, const char* helpText)
{
	BOutlineListView* list = new BOutlineListView(
	    BRect(0, 0, 50, 50), name, B_SINGLE_SELECTION_LIST, B_FOLLOW_ALL_SIDES, kListFlags);
	CScrollView* scroll = new CScrollView(list, B_FOLLOW_NONE);
	AddView(static_cast<BScrollView*>(scroll), NULL, helpText);
	return list;
}

BTextView* LumoBox::AddTextView(const char* name, const char* helpText, int32)
{
	BTextView* text = new BTextView(BRect(0, 0, 500, 100), name, BRect(0, 0, 500, 100),
	                                B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_PULSE_NEEDED);
	// ArchiveState() finds the text through the scroll view's Target() and saves it under the text
	// view's own name.
	CScrollView* scroll = new CScrollView(text, B_FOLLOW_ALL_SIDES);
	AddView(static_cast<BScrollView*>(scroll), NULL, helpText);
	return text;
}
