#pragma once

#include <Invoker.h>
#include <Message.h>
#include <View.h>

namespace BPrivate {
class MarkControl;
class TextMetrics;
} // namespace BPrivate

enum
{
	B_CONTROL_OFF = 0,
	B_CONTROL_ON = 1
};

// A view the user operates to give a value or a command, which it reports
// by invoking its message.
//
// Invoke() sends a copy of the message with int64 "when", pointer "source"
// (the BControl) and int32 "be:value" (Value()) added. A control that has
// no target when it is attached to a window targets that window until it is
// detached; a control whose target was cleared delivers to its window too.
// Controls invoke while they handle the event that caused it, so the
// window's CurrentMessage() is that mouse or key event.
//
// A disabled control ignores the mouse and the keyboard and draws lighter.
class BControl : public BView, public BInvoker
{
public:
	// A control at frame with a label (copied) and a message (owned) sent when it is invoked.
	BControl(BRect frame, const char* name, const char* label, BMessage* message,
	         uint32 resizingMode, uint32 flags);
	// Rebuilds a control from an archive made by Archive().
	BControl(BMessage* archive);
	virtual ~BControl();

	// A new control from an archive of class BControl, or NULL.
	static BArchivable* Instantiate(BMessage* archive);
	// Adds "_label", "_msg" (the model message), "_val" and "_disable".
	virtual status_t Archive(BMessage* archive, bool deep = true) const;

	virtual void WindowActivated(bool active);
	// Adopts the parent's view colour as its view and low colour, and makes
	// the window the target when there is none.
	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	virtual void AllAttached();
	virtual void AllDetached();
	virtual void MessageReceived(BMessage* message);
	virtual void MakeFocus(bool focus = true);
	// Space and Enter invoke; derived controls change their value first.
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);

	// The label is copied; NULL means none.
	virtual void SetLabel(const char* label);
	// The label, or NULL.
	const char* Label() const;

	// Redraws when the value changes.
	virtual void SetValue(int32 value);
	// The control's value (B_CONTROL_ON / B_CONTROL_OFF for two-state controls).
	int32 Value() const;

	// Enables or disables the control; a disabled one draws grey and ignores the mouse and keys.
	virtual void SetEnabled(bool enabled);
	// False after SetEnabled(false): a disabled control ignores the mouse and keys.
	bool IsEnabled() const;

	// From the label in the view's font.
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

	virtual status_t Invoke(BMessage* message = NULL);

protected:
	// True while MakeFocus() redraws for a change of focus.
	bool IsFocusChanging() const;
	// True between a mouse press on the control and its release.
	bool IsTracking() const;
	// Sets whether the control is tracking the mouse.
	void SetTracking(bool state);
	// Changes the value without redrawing.
	void SetValueNoUpdate(int32 value);

	virtual const void* InvokeSource() const;

	// Colours for drawing in the current state.
	rgb_color LabelColor() const;
	// The colour of the control's frame.
	rgb_color BorderColor() const;
	// The colour that marks the focus.
	rgb_color FocusColor() const;
	// Whether the focus mark should show: focused in an active window.
	bool ShowsFocus() const;

private:
	// Their preferred sizes measure the label through fLabelMetrics.
	friend class BButton;
	friend class BPrivate::MarkControl;

	void _InitData();

	char* fLabel;
	int32 fValue;
	bool fEnabled;
	bool fTracking;
	bool fFocusChanging;
	bool fNavigableWhenEnabled;
	bool fTargetIsOwnWindow;
	// The label as last measured.
	BPrivate::TextMetrics* fLabelMetrics;
};
