#pragma once

#include <Control.h>

// A push button. A click (press and release inside) invokes it, and so do
// space and Enter while it has the focus. The window's default button also
// takes Enter pressed anywhere in the window.
class BButton : public BControl
{
public:
	// A button at frame with a label that sends message when released over it.
	BButton(BRect frame, const char* name, const char* label, BMessage* message,
	        uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	        uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	// Rebuilds a button from an archive.
	BButton(BMessage* archive);
	virtual ~BButton();

	// A new button from an archive of class BButton, or NULL.
	static BArchivable* Instantiate(BMessage* archive);
	virtual status_t Archive(BMessage* archive, bool deep = true) const;

	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	virtual void MessageReceived(BMessage* message);
	virtual void WindowActivated(bool active);
	virtual void MakeFocus(bool focus = true);
	virtual void FrameResized(float newWidth, float newHeight);

	// Makes the button its window's default button (or stops it being one).
	// A button made default outside a window becomes the default when it is
	// attached.
	virtual void MakeDefault(bool flag);
	// True for its window's default button, which Enter presses.
	bool IsDefault() const;

	virtual void SetLabel(const char* label);

	// At least as wide as the Be API's usual button, wider for a long label;
	// a default button is a little larger for its extra outline.
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

	virtual status_t Invoke(BMessage* message = NULL);

private:
	BRect _FaceFrame() const;

	bool fDefault;
	// Set while the button itself tells the window, whose answer may call
	// MakeDefault() back.
	bool fTellingWindow;
};
