/*
 * Draws and operates a round on/off control of which one per group of sibling views is on. Mouse
 * and label handling is shared through MarkControl, while a completed click or a key press ends in
 * SetValue(B_CONTROL_ON) followed by Invoke(). SetValue() is where exclusivity is kept: turning
 * one button on turns its siblings off, whether the change came from the user or from code.
 */
#include <RadioButton.h>

#include "MarkControl.h"

B_REGISTER_ARCHIVABLE(BRadioButton);

BRadioButton::BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
                           uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags), fPressed(false)
{
}

BRadioButton::BRadioButton(BMessage* archive) : BControl(archive), fPressed(false) {}

BRadioButton::~BRadioButton() {}

BArchivable* BRadioButton::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BRadioButton"))
		return NULL;
	return new BRadioButton(archive);
}

status_t BRadioButton::Archive(BMessage* archive, bool deep) const
{
	return BControl::Archive(archive, deep);
}

// Paints from the outside in: filled disc, outline, then the mark if the button is on. The mark is
// the same ellipse shrunk by 3 on each side, so it must be filled after the disc or it would be
// covered.
void BRadioButton::Draw(BRect)
{
	BRect mark = BPrivate::MarkControl::MarkFrame(this);
	SetHighColor(BPrivate::MarkControl::FillColor(this, fPressed));
	FillEllipse(mark);
	SetHighColor(BorderColor());
	StrokeEllipse(mark);

	if (Value() != B_CONTROL_OFF) {
		SetHighColor(BPrivate::MarkControl::MarkColor(this));
		FillEllipse(mark.InsetByCopy(3, 3));
	}

	BPrivate::MarkControl::DrawLabel(this);
}

void BRadioButton::AttachedToWindow()
{
	BControl::AttachedToWindow();
}

void BRadioButton::MouseDown(BPoint where)
{
	BPrivate::MarkControl::MouseDown(this, where);
}

void BRadioButton::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	BPrivate::MarkControl::MouseMoved(this, where, transit, dragMessage);
}

// A click only ever selects. The value is set before Invoke(), so the siblings are already off
// when the message goes out.
void BRadioButton::MouseUp(BPoint where)
{
	if (BPrivate::MarkControl::MouseUp(this, where)) {
		SetValue(B_CONTROL_ON);
		Invoke();
	}
}

void BRadioButton::KeyDown(const char* bytes, int32 numBytes)
{
	if (IsEnabled() && numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER)) {
		SetValue(B_CONTROL_ON);
		Invoke();
		return;
	}
	// Not BControl::KeyDown(): that would turn a selected button off.
	BView::KeyDown(bytes, numBytes);
}

void BRadioButton::MessageReceived(BMessage* message)
{
	BControl::MessageReceived(message);
}

void BRadioButton::WindowActivated(bool active)
{
	BControl::WindowActivated(active);
}

void BRadioButton::MakeFocus(bool focus)
{
	BControl::MakeFocus(focus);
}

void BRadioButton::FrameResized(float newWidth, float newHeight)
{
	BControl::FrameResized(newWidth, newHeight);
	Invalidate();
}

// Any nonzero value counts as on, so 5 is stored as B_CONTROL_ON. Siblings are touched only when
// turning on; the nested SetValue(B_CONTROL_OFF) calls therefore stop there and do not recurse
// back.
void BRadioButton::SetValue(int32 value)
{
	value = value != B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF;
	BControl::SetValue(value);
	if (value == B_CONTROL_ON)
		_DeselectSiblings();
}

// Walks outwards from this button in both directions, so it never meets itself. Siblings that are
// not radio buttons fail the cast and are skipped, and buttons already off are left alone.
void BRadioButton::_DeselectSiblings()
{
	// Views added to a window directly have no Parent() but are still
	// siblings of each other.
	for (BView* view = PreviousSibling(); view != NULL; view = view->PreviousSibling()) {
		BRadioButton* other = dynamic_cast<BRadioButton*>(view);
		if (other != NULL && other->Value() != B_CONTROL_OFF)
			other->SetValue(B_CONTROL_OFF);
	}
	for (BView* view = NextSibling(); view != NULL; view = view->NextSibling()) {
		BRadioButton* other = dynamic_cast<BRadioButton*>(view);
		if (other != NULL && other->Value() != B_CONTROL_OFF)
			other->SetValue(B_CONTROL_OFF);
	}
}

void BRadioButton::GetPreferredSize(float* width, float* height)
{
	BPrivate::MarkControl::GetPreferredSize(this, width, height);
}

void BRadioButton::ResizeToPreferred()
{
	BControl::ResizeToPreferred();
}

status_t BRadioButton::Invoke(BMessage* message)
{
	return BControl::Invoke(message);
}
