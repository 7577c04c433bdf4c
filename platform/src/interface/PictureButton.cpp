/*
 * Draws a control from up to four pictures, chosen by value and enabled state, and handles its
 * clicks and keys. The button owns private copies of its pictures; setters and constructors copy
 * what they are given. A click runs from MouseDown(), which saves the value and starts tracking,
 * through MouseMoved(), which previews the outcome, to MouseUp(), which settles the value and
 * invokes. _PressedValue() relies on the value saved at the press.
 */
#include <PictureButton.h>

#include <Message.h>
#include <Window.h>

B_REGISTER_ARCHIVABLE(BPictureButton);

namespace {

BPicture* CopyOf(const BPicture* picture)
{
	return picture != NULL ? new BPicture(*picture) : NULL;
}

// Returns a new picture that the caller owns, or NULL when the field is absent or does not hold a
// picture.
BPicture* FromArchive(BMessage* archive, const char* name)
{
	BMessage field;
	if (archive == NULL || archive->FindMessage(name, &field) != B_OK)
		return NULL;
	return dynamic_cast<BPicture*>(BPicture::Instantiate(&field));
}

status_t AddPicture(BMessage* archive, const char* name, const BPicture* picture)
{
	// An unset picture adds no field, and FromArchive() turns the missing field back into NULL.
	if (picture == NULL)
		return B_OK;
	BMessage field;
	status_t status = picture->Archive(&field);
	if (status == B_OK)
		status = archive->AddMessage(name, &field);
	return status;
}

} // namespace

BPictureButton::BPictureButton(BRect frame, const char* name, BPicture* off, BPicture* on,
                               BMessage* message, uint32 behavior, uint32 resizingMode,
                               uint32 flags)
    : BControl(frame, name, NULL, message, resizingMode, flags), fEnabledOff(CopyOf(off)),
      fEnabledOn(CopyOf(on)), fDisabledOff(NULL), fDisabledOn(NULL), fBehavior(behavior),
      fValueAtPress(B_CONTROL_OFF)
{
}

BPictureButton::BPictureButton(BMessage* archive)
    : BControl(archive), fEnabledOff(FromArchive(archive, "_e_off")),
      fEnabledOn(FromArchive(archive, "_e_on")), fDisabledOff(FromArchive(archive, "_d_off")),
      fDisabledOn(FromArchive(archive, "_d_on")), fBehavior(B_ONE_STATE_BUTTON),
      fValueAtPress(B_CONTROL_OFF)
{
	int32 behavior;
	// Any other stored number leaves the one-state default from the initializer list.
	if (archive->FindInt32("_behave", &behavior) == B_OK && behavior == B_TWO_STATE_BUTTON)
		fBehavior = B_TWO_STATE_BUTTON;
}

BPictureButton::~BPictureButton()
{
	delete fEnabledOff;
	delete fEnabledOn;
	delete fDisabledOff;
	delete fDisabledOn;
}

BArchivable* BPictureButton::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BPictureButton"))
		return NULL;
	return new BPictureButton(archive);
}

status_t BPictureButton::Archive(BMessage* archive, bool deep) const
{
	status_t status = BControl::Archive(archive, deep);
	if (status == B_OK)
		status = AddPicture(archive, "_e_off", fEnabledOff);
	if (status == B_OK)
		status = AddPicture(archive, "_e_on", fEnabledOn);
	if (status == B_OK)
		status = AddPicture(archive, "_d_off", fDisabledOff);
	if (status == B_OK)
		status = AddPicture(archive, "_d_on", fDisabledOn);
	if (status == B_OK)
		status = archive->AddInt32("_behave", int32(fBehavior));
	return status;
}

void BPictureButton::Draw(BRect)
{
	const bool on = Value() == B_CONTROL_ON;
	BPicture* picture = on ? fEnabledOn : fEnabledOff;
	if (!IsEnabled()) {
		BPicture* disabled = on ? fDisabledOn : fDisabledOff;
		// Without a disabled picture the enabled one for the same value is drawn instead.
		if (disabled != NULL)
			picture = disabled;
	}
	if (picture != NULL)
		DrawPicture(picture, B_ORIGIN);
}

int32 BPictureButton::_PressedValue() const
{
	// Works from the value at the press rather than the current one, so repeated calls during a
	// drag give the same answer instead of flipping back and forth.
	if (fBehavior == B_TWO_STATE_BUTTON)
		return fValueAtPress == B_CONTROL_ON ? B_CONTROL_OFF : B_CONTROL_ON;
	return B_CONTROL_ON;
}

void BPictureButton::MouseDown(BPoint where)
{
	if (!IsEnabled() || !Bounds().Contains(where)) {
		BControl::MouseDown(where);
		return;
	}
	// Must be saved before SetValue(), since _PressedValue() and the way back after leaving the
	// button both depend on it.
	fValueAtPress = Value();
	SetTracking(true);
	SetValue(_PressedValue());
	// Keeps pointer events coming while the button is held, even outside the view, so that
	// tracking sees the pointer leave and the release.
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
}

void BPictureButton::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (IsTracking())
		SetValue(Bounds().Contains(where) ? _PressedValue() : fValueAtPress);
	BControl::MouseMoved(where, transit, dragMessage);
}

void BPictureButton::MouseUp(BPoint where)
{
	if (!IsTracking()) {
		BControl::MouseUp(where);
		return;
	}
	SetTracking(false);
	// A button disabled during the press counts as released outside: the value goes back and
	// nothing is invoked.
	const bool inside = IsEnabled() && Bounds().Contains(where);
	if (fBehavior == B_TWO_STATE_BUTTON)
		SetValue(inside ? _PressedValue() : fValueAtPress);
	else
		SetValue(B_CONTROL_OFF);
	// Invoked after the value has settled, so a two-state button already has its new value and a
	// one-state button is off again.
	if (inside)
		Invoke();
}

void BPictureButton::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER) && IsEnabled()) {
		// A key press has no tracking phase. A two-state button flips its current value, and a
		// one-state button just invokes.
		if (fBehavior == B_TWO_STATE_BUTTON)
			SetValue(Value() == B_CONTROL_ON ? B_CONTROL_OFF : B_CONTROL_ON);
		Invoke();
		return;
	}
	BControl::KeyDown(bytes, numBytes);
}

void BPictureButton::_SetPicture(BPicture** slot, const BPicture* picture)
{
	// Passing back the picture that the slot already holds must stop here, or the delete below
	// would free it before it is copied.
	if (*slot == picture)
		return;
	delete *slot;
	*slot = CopyOf(picture);
	Invalidate();
}

void BPictureButton::SetEnabledOn(BPicture* picture)
{
	_SetPicture(&fEnabledOn, picture);
}

void BPictureButton::SetEnabledOff(BPicture* picture)
{
	_SetPicture(&fEnabledOff, picture);
}

void BPictureButton::SetDisabledOn(BPicture* picture)
{
	_SetPicture(&fDisabledOn, picture);
}

void BPictureButton::SetDisabledOff(BPicture* picture)
{
	_SetPicture(&fDisabledOff, picture);
}

// The four getters return the button's own picture, not a copy. Setting a different picture in
// that slot deletes it.
BPicture* BPictureButton::EnabledOn() const
{
	return fEnabledOn;
}

BPicture* BPictureButton::EnabledOff() const
{
	return fEnabledOff;
}

BPicture* BPictureButton::DisabledOn() const
{
	return fDisabledOn;
}

BPicture* BPictureButton::DisabledOff() const
{
	return fDisabledOff;
}

void BPictureButton::SetBehavior(uint32 behavior)
{
	// Unknown behaviors are ignored and the current one stays.
	if (behavior == B_ONE_STATE_BUTTON || behavior == B_TWO_STATE_BUTTON)
		fBehavior = behavior;
}

uint32 BPictureButton::Behavior() const
{
	return fBehavior;
}

status_t BPictureButton::Invoke(BMessage* message)
{
	return BControl::Invoke(message);
}
