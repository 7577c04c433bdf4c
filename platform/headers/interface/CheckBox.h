#pragma once

#include <Control.h>

namespace BPrivate {
class MarkControl;
} // namespace BPrivate

// A box that is checked (B_CONTROL_ON) or not, with its label to the right.
// A click or space toggles the value and invokes.
class BCheckBox : public BControl
{
public:
	// A check box at frame with a label; every click toggles it and sends message.
	BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
	          uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	          uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	// Rebuilds a check box from an archive.
	BCheckBox(BMessage* archive);
	virtual ~BCheckBox();

	// A new check box from an archive of class BCheckBox, or NULL.
	static BArchivable* Instantiate(BMessage* archive);
	virtual status_t Archive(BMessage* archive, bool deep = true) const;

	virtual void Draw(BRect updateRect);
	virtual void AttachedToWindow();
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void MessageReceived(BMessage* message);
	virtual void WindowActivated(bool active);
	virtual void MakeFocus(bool focus = true);
	virtual void FrameResized(float newWidth, float newHeight);

	// Any value other than B_CONTROL_OFF checks the box.
	virtual void SetValue(int32 value);

	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

	virtual status_t Invoke(BMessage* message = NULL);

private:
	friend class BPrivate::MarkControl;

	// Shown pressed while the mouse is held down inside.
	bool fPressed;
};
