#pragma once

#include <Control.h>
#include <Picture.h>

// How a picture button behaves on a click.
enum
{
	// Shows the "on" picture while pressed and invokes on release.
	B_ONE_STATE_BUTTON,
	// Toggles its value on each click and invokes.
	B_TWO_STATE_BUTTON
};

// A button drawn as a picture: the enabled "off" or "on" picture by its
// value, or the disabled ones while it is disabled (the enabled ones when
// no disabled picture is set). The button keeps copies of the pictures it
// is given. It invokes like BButton: a press and release inside it, or
// space or Enter while it has the focus.
class BPictureButton : public BControl
{
public:
	BPictureButton(BRect frame, const char* name, BPicture* off, BPicture* on, BMessage* message,
	               uint32 behavior = B_ONE_STATE_BUTTON,
	               uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	               uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	// Rebuilds a picture button from an archive.
	BPictureButton(BMessage* archive);
	virtual ~BPictureButton();

	// A new picture button from an archive of class BPictureButton, or NULL.
	static BArchivable* Instantiate(BMessage* archive);
	// Adds the pictures that are set and the behaviour.
	virtual status_t Archive(BMessage* archive, bool deep = true) const;

	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);

	// Each setter keeps a copy of picture (NULL removes it) and redraws.
	virtual void SetEnabledOn(BPicture* picture);
	virtual void SetEnabledOff(BPicture* picture);
	virtual void SetDisabledOn(BPicture* picture);
	virtual void SetDisabledOff(BPicture* picture);
	// The button's own pictures, or NULL.
	BPicture* EnabledOn() const;
	BPicture* EnabledOff() const;
	BPicture* DisabledOn() const;
	BPicture* DisabledOff() const;

	// B_ONE_STATE_BUTTON or B_TWO_STATE_BUTTON.
	virtual void SetBehavior(uint32 behavior);
	uint32 Behavior() const;

	virtual status_t Invoke(BMessage* message = NULL);

private:
	void _SetPicture(BPicture** slot, const BPicture* picture);
	int32 _PressedValue() const;

	BPicture* fEnabledOff;
	BPicture* fEnabledOn;
	BPicture* fDisabledOff;
	BPicture* fDisabledOn;
	uint32 fBehavior;
	// The value before the press, restored when the release is outside.
	int32 fValueAtPress;
};
