/*
 * Implements what controls have in common: a label, an integer value, an enabled state and a
 * message that reports their use. A key press changes the value and then calls Invoke(), which
 * sends a copy of the message with the value added. SetLabel(), SetValue() and SetEnabled() ask
 * for a redraw only when something really changes. A control attached without a target adopts its
 * window, and lets go of it when detached.
 */
#include <Control.h>

#include <Window.h>

#include "ControlPrivate.h"
#include "TextMetrics.h"

#include <cmath>
#include <cstdlib>

using BPrivate::ArchivedMessage;
using BPrivate::CopyString;

B_REGISTER_ARCHIVABLE(BControl);

// The invoker starts without a target. AttachedToWindow() fills in the window unless a target has
// been set by then.
BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
                   uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), BInvoker(message, NULL, NULL)
{
	_InitData();
	fLabel = CopyString(label);
}

// Fields missing from the archive keep the defaults of _InitData(), which match what Archive()
// leaves out.
BControl::BControl(BMessage* archive) : BView(archive), BInvoker()
{
	_InitData();
	const char* label;
	if (archive->FindString("_label", &label) == B_OK)
		fLabel = CopyString(label);
	if (BMessage* model = ArchivedMessage(archive, "_msg"))
		SetMessage(model);
	int32 value;
	if (archive->FindInt32("_val", &value) == B_OK)
		fValue = value;
	bool disabled;
	if (archive->FindBool("_disable", &disabled) == B_OK && disabled)
		SetEnabled(false);
}

// Has to run first in both constructors: the label pointer must be NULL when no label is found,
// and SetEnabled(false) only acts when it finds fEnabled true.
void BControl::_InitData()
{
	fLabel = NULL;
	fValue = B_CONTROL_OFF;
	fEnabled = true;
	fTracking = false;
	fFocusChanging = false;
	fNavigableWhenEnabled = false;
	fTargetIsOwnWindow = false;
	fLabelMetrics = new BPrivate::TextMetrics;
}

BControl::~BControl()
{
	delete fLabelMetrics;
	// The label comes from strdup(), so it is released with free() and not delete.
	free(fLabel);
}

BArchivable* BControl::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BControl"))
		return NULL;
	return new BControl(archive);
}

// Stores only what differs from the defaults, so an enabled control that is off and has neither
// label nor message adds nothing to the view's own fields.
status_t BControl::Archive(BMessage* archive, bool deep) const
{
	status_t status = BView::Archive(archive, deep);
	if (status != B_OK)
		return status;
	if (fLabel != NULL)
		archive->AddString("_label", fLabel);
	if (Message() != NULL)
		archive->AddMessage("_msg", Message());
	if (fValue != B_CONTROL_OFF)
		archive->AddInt32("_val", fValue);
	if (!fEnabled)
		archive->AddBool("_disable", true);
	return B_OK;
}

void BControl::WindowActivated(bool active)
{
	// The focus mark only shows in the active window.
	if (IsFocus())
		Invalidate();
	BView::WindowActivated(active);
}

void BControl::AttachedToWindow()
{
	// Takes the parent's colour so that the control blends in. Without a parent, or with a
	// transparent one, the panel colour is used.
	rgb_color color = ui_color(B_PANEL_BACKGROUND_COLOR);
	if (Parent() != NULL && Parent()->ViewColor() != B_TRANSPARENT_COLOR)
		color = Parent()->ViewColor();
	SetViewColor(color);
	SetLowColor(color);

	// A looper token of 0 means that no target is set. The flag records that the window was
	// adopted, so that detaching does not drop a target chosen by the application.
	if (Messenger().LooperToken() == 0) {
		SetTarget(Window());
		fTargetIsOwnWindow = true;
	}
	BView::AttachedToWindow();
}

// The flag alone is not enough: a target set after attaching may differ from the window, and then
// it is kept.
void BControl::DetachedFromWindow()
{
	// A window adopted as the target is dropped, so that the control reports
	// to whichever window it joins next.
	if (fTargetIsOwnWindow && Target() == Window())
		SetTarget(BMessenger());
	fTargetIsOwnWindow = false;
	BView::DetachedFromWindow();
}

void BControl::AllAttached()
{
	BView::AllAttached();
}

void BControl::AllDetached()
{
	BView::AllDetached();
}

void BControl::MessageReceived(BMessage* message)
{
	BView::MessageReceived(message);
}

void BControl::MakeFocus(bool focus)
{
	// The window may already have moved the focus when it tells the view
	// that lost it, so redraw whenever asked.
	BView::MakeFocus(focus);
	fFocusChanging = true;
	Invalidate();
	fFocusChanging = false;
}

// Space and Enter toggle the value; any value other than B_CONTROL_OFF counts as on and goes to
// off. SetValue() must come before Invoke(), which reads fValue for the message. A disabled
// control, and input of more than one byte, leave the key to BView.
void BControl::KeyDown(const char* bytes, int32 numBytes)
{
	if (!fEnabled || numBytes != 1) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	switch (bytes[0]) {
	case B_SPACE:
	case B_ENTER:
		SetValue(fValue == B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
		Invoke();
		break;
	default:
		BView::KeyDown(bytes, numBytes);
		break;
	}
}

void BControl::MouseDown(BPoint where)
{
	BView::MouseDown(where);
}

void BControl::MouseUp(BPoint where)
{
	BView::MouseUp(where);
}

void BControl::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	BView::MouseMoved(where, transit, dragMessage);
}

void BControl::SetLabel(const char* label)
{
	if (BPrivate::ReplaceString(&fLabel, label)) {
		// The cached measurements belong to the old text and must be dropped before the next
		// GetPreferredSize().
		fLabelMetrics->TextChanged();
		Invalidate();
	}
}

const char* BControl::Label() const
{
	return fLabel;
}

void BControl::SetValue(int32 value)
{
	if (value == fValue)
		return;
	fValue = value;
	Invalidate();
}

// Unlike SetValue() this asks for no redraw, so the caller has to see to it that the new value
// shows.
void BControl::SetValueNoUpdate(int32 value)
{
	fValue = value;
}

int32 BControl::Value() const
{
	return fValue;
}

void BControl::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	// A disabled control is left out of keyboard navigation, as the Be API
	// does.
	BPrivate::UpdateNavigable(this, enabled, &fNavigableWhenEnabled);
	// Disabling a control in the middle of a press ends the press, so IsTracking() no longer
	// reports it.
	if (!enabled && fTracking)
		fTracking = false;
	Invalidate();
}

bool BControl::IsEnabled() const
{
	return fEnabled;
}

// Either pointer may be NULL. A label 40 wide with a line height of 12 gives 44 by 14.
void BControl::GetPreferredSize(float* width, float* height)
{
	const BPrivate::TextMetrics::Measures& label = fLabelMetrics->Measure(this, fLabel);
	if (width != NULL)
		*width = label.width + 4;
	if (height != NULL)
		*height = label.lineHeight + 2;
}

void BControl::ResizeToPreferred()
{
	BView::ResizeToPreferred();
}

// A message passed in takes precedence over the control's own; with neither, nothing is sent and
// B_BAD_VALUE is returned.
status_t BControl::Invoke(BMessage* message)
{
	BMessage* model = message != NULL ? message : Message();
	if (model == NULL)
		return B_BAD_VALUE;

	// Works on a copy so that neither the caller's message nor the model changes. AddInt32()
	// appends to a field that exists, so an old "be:value" is removed first; otherwise receivers
	// would still find the old value at index 0.
	BMessage copy(*model);
	copy.RemoveName("be:value");
	copy.AddInt32("be:value", fValue);

	// A control without a target reports to its window, even when the
	// target was cleared after it was attached. A stale target is an error
	// the caller should see, so it is not replaced.
	return BPrivate::InvokeOrTellWindow(this, Window(), &copy);
}

bool BControl::IsFocusChanging() const
{
	return fFocusChanging;
}

bool BControl::IsTracking() const
{
	return fTracking;
}

void BControl::SetTracking(bool state)
{
	fTracking = state;
}

// With two base classes the BInvoker part may have another address than the control, so this gives
// the address of the BControl itself.
const void* BControl::InvokeSource() const
{
	return static_cast<const BControl*>(this);
}

rgb_color BControl::LabelColor() const
{
	// The disabled colour is derived from the panel background, not from the text colour.
	if (!fEnabled)
		return tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DISABLED_LABEL_TINT);
	return ui_color(B_CONTROL_TEXT_COLOR);
}

rgb_color BControl::BorderColor() const
{
	return tint_color(ui_color(B_PANEL_BACKGROUND_COLOR),
	                  fEnabled ? B_DARKEN_4_TINT : B_DARKEN_2_TINT);
}

rgb_color BControl::FocusColor() const
{
	return ui_color(B_KEYBOARD_NAVIGATION_COLOR);
}

// The window is checked for NULL before it is asked, since a control can be queried while it is
// detached.
bool BControl::ShowsFocus() const
{
	return fEnabled && IsFocus() && Window() != NULL && Window()->IsActive();
}
