#pragma once

#include <Menu.h>
#include <OptionControl.h>

class BMenuField;

// An option control shown as a menu field: its first child is the field,
// whose menu has one item per option (radio mode, label from marked).
// Choosing an item selects its option, sets the control's value to the
// option's value and invokes the control's message. SetValue() marks the
// option with that value (none when no option has it).
class BOptionPopUp : public BOptionControl
{
public:
	// An option pop-up: a label and a menu field whose items are the options.
	BOptionPopUp(BRect frame, const char* name, const char* label, BMessage* message,
	             bool fixed = true, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	             uint32 flags = B_WILL_DRAW);
	// As above, with the menu field's flags and resizing mode given.
	BOptionPopUp(BRect frame, const char* name, const char* label, BMessage* message,
	             uint32 resizingMode, uint32 flags = B_WILL_DRAW);
	// The options' menu lays its items out as `layout` says.
	BOptionPopUp(BRect frame, const char* name, const char* label, BMessage* message,
	             menu_layout layout, bool fixed = true,
	             uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW);
	virtual ~BOptionPopUp();

	// The menu field that shows the options.
	BMenuField* MenuField();

	virtual bool GetOptionAt(int32 index, const char** name, int32* value);
	virtual void RemoveOptionAt(int32 index);
	// The number of options.
	virtual int32 CountOptions() const;
	virtual status_t AddOptionAt(const char* name, int32 value, int32 index);
	virtual int32 SelectedOption(const char** name = NULL, int32* value = NULL) const;

	virtual void AttachedToWindow();
	virtual void MessageReceived(BMessage* message);
	virtual void SetLabel(const char* label);
	virtual void SetValue(int32 value);
	// Enables or disables the pop-up and its menu field.
	virtual void SetEnabled(bool enabled);
	virtual void MakeFocus(bool focus = true);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

	// Sets where the label's part ends and the menu's begins.
	virtual void SetDivider(float divider);
	// Where the label's part ends and the menu's begins.
	float Divider() const;

private:
	void _InitData(const char* label, menu_layout layout, bool fixed, uint32 flags);

	BMenuField* fMenuField;
};
