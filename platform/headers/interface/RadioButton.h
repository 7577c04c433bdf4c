#pragma once

#include <Control.h>

namespace BPrivate {
class MarkControl;
} // namespace BPrivate

// One choice of a group: the radio buttons that share a parent. Selecting
// one (a click, space, or SetValue(B_CONTROL_ON)) turns the others of its
// parent off; radio buttons under another parent are a group of their own.
class BRadioButton : public BControl
{
public:
	// A radio button at frame with a label; choosing it turns off the other radio buttons of its
	// parent and sends message.
	BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
	             uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	             uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	// Rebuilds a radio button from an archive.
	BRadioButton(BMessage* archive);
	virtual ~BRadioButton();

	// A new radio button from an archive of class BRadioButton, or NULL.
	static BArchivable* Instantiate(BMessage* archive);
	virtual status_t Archive(BMessage* archive, bool deep = true) const;

	virtual void Draw(BRect updateRect);
	virtual void AttachedToWindow();
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	// Space and Enter select the button; they never turn it off.
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MessageReceived(BMessage* message);
	virtual void WindowActivated(bool active);
	virtual void MakeFocus(bool focus = true);
	virtual void FrameResized(float newWidth, float newHeight);

	// Any value other than B_CONTROL_OFF selects the button and deselects its
	// siblings.
	virtual void SetValue(int32 value);

	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

	virtual status_t Invoke(BMessage* message = NULL);

private:
	friend class BPrivate::MarkControl;

	void _DeselectSiblings();

	// Shown pressed while the mouse is held down inside.
	bool fPressed;
};
