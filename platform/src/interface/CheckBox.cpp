/*
 * Draws a check box with its label and flips its value when a click completes. The box geometry,
 * colours, label and mouse tracking come from the MarkControl helpers, which take the control as
 * an argument; this class adds the cross, the two-state value and the order of events on release.
 * Other hooks pass straight to BControl.
 */
#include <CheckBox.h>

#include "MarkControl.h"

B_REGISTER_ARCHIVABLE(BCheckBox);

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
                     uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags), fPressed(false)
{
}

BCheckBox::BCheckBox(BMessage* archive) : BControl(archive), fPressed(false) {}

BCheckBox::~BCheckBox() {}

BArchivable* BCheckBox::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BCheckBox"))
		return NULL;
	return new BCheckBox(archive);
}

status_t BCheckBox::Archive(BMessage* archive, bool deep) const
{
	return BControl::Archive(archive, deep);
}

void BCheckBox::Draw(BRect)
{
	BRect box = BPrivate::MarkControl::MarkFrame(this);
	SetHighColor(BPrivate::MarkControl::FillColor(this, fPressed));
	FillRect(box);
	SetHighColor(BorderColor());
	StrokeRect(box);

	if (Value() != B_CONTROL_OFF) {
		// The inset keeps the two-pixel strokes of the cross clear of the box outline.
		BRect inner = box.InsetByCopy(3, 3);
		SetHighColor(BPrivate::MarkControl::MarkColor(this));
		SetPenSize(2);
		StrokeLine(inner.LeftTop(), inner.RightBottom());
		StrokeLine(inner.LeftBottom(), inner.RightTop());
		// The pen size outlasts this call: left at 2, it would thicken the box outline in the next
		// Draw().
		SetPenSize(1);
	}

	BPrivate::MarkControl::DrawLabel(this);
}

void BCheckBox::AttachedToWindow()
{
	BControl::AttachedToWindow();
}

void BCheckBox::MouseDown(BPoint where)
{
	BPrivate::MarkControl::MouseDown(this, where);
}

void BCheckBox::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	BPrivate::MarkControl::MouseMoved(this, where, transit, dragMessage);
}

void BCheckBox::MouseUp(BPoint where)
{
	// The value flips before Invoke(), so whatever handles the invocation already finds the new
	// state.
	if (BPrivate::MarkControl::MouseUp(this, where)) {
		SetValue(Value() == B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
		Invoke();
	}
}

void BCheckBox::MessageReceived(BMessage* message)
{
	BControl::MessageReceived(message);
}

void BCheckBox::WindowActivated(bool active)
{
	BControl::WindowActivated(active);
}

void BCheckBox::MakeFocus(bool focus)
{
	BControl::MakeFocus(focus);
}

void BCheckBox::FrameResized(float newWidth, float newHeight)
{
	BControl::FrameResized(newWidth, newHeight);
	Invalidate();
}

// Folds every nonzero value into B_CONTROL_ON, so a value of 5 is stored as on and the toggle in
// MouseUp() has just two states to deal with.
void BCheckBox::SetValue(int32 value)
{
	BControl::SetValue(value != B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
}

void BCheckBox::GetPreferredSize(float* width, float* height)
{
	BPrivate::MarkControl::GetPreferredSize(this, width, height);
}

void BCheckBox::ResizeToPreferred()
{
	BControl::ResizeToPreferred();
}

status_t BCheckBox::Invoke(BMessage* message)
{
	return BControl::Invoke(message);
}
