#pragma once

#include <Control.h>
#include <TextView.h>

class BTextView;

namespace BPrivate {
class TextInput;
}

// A label and a one-line text field. The label is drawn left of the
// divider; the text lives in a child BTextView named "_input_" that fills
// the rest. The control invokes its message when Enter is pressed in the
// field, and when the field loses the focus with its text changed.
//
// The control itself takes no focus: MakeFocus() and keyboard navigation
// go to the field, which selects all of its text when it gets the focus.
class BTextControl : public BControl
{
public:
	// A text control at frame: a label and a one-line text field starting with initialText; sends
	// message on Enter and when it loses the focus changed.
	BTextControl(BRect frame, const char* name, const char* label, const char* initialText,
	             BMessage* message, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	             uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	// Rebuilds the control with its text, divider, alignments and messages.
	BTextControl(BMessage* archive);
	virtual ~BTextControl();

	// A new text control from an archive of class BTextControl, or NULL.
	static BArchivable* Instantiate(BMessage* archive);
	// The field is part of the control and is not archived as a child.
	virtual status_t Archive(BMessage* archive, bool deep = true) const;

	virtual void AttachedToWindow();
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void WindowActivated(bool active);
	virtual void MakeFocus(bool focus = true);
	virtual void MessageReceived(BMessage* message);

	// Replaces the text.
	virtual void SetText(const char* text);
	// The text.
	const char* Text() const;

	// Sent through Invoke() whenever the user changes the text. The control
	// owns the message.
	virtual void SetModificationMessage(BMessage* message);
	// The message set by SetModificationMessage(), or NULL.
	BMessage* ModificationMessage() const;

	// Aligns the label and the text.
	virtual void SetAlignment(alignment forLabel, alignment forText);
	// How the label and the text are aligned.
	void GetAlignment(alignment* forLabel, alignment* forText) const;
	// The x, in the control's coordinates, where the field begins. Until it
	// is set, it follows the label's width.
	virtual void SetDivider(float position);
	// The x coordinate where the label's part ends and the field begins.
	float Divider() const;

	// The text view of the field.
	BTextView* TextView() const;

	virtual void SetLabel(const char* label);
	// The field turns grey and takes no input.
	virtual void SetEnabled(bool enabled);

	// The label, the divider's margin and room for a few words; the height
	// of a line of text with the field's border and insets.
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

private:
	friend class BPrivate::TextInput;

	void _LayoutTextView();
	BRect _FieldFrame() const;
	float _FieldHeight() const;
	// From the field: its text changed through the user, or Enter.
	void _TextModified();
	void _CommitFromField();
	void _UpdateFieldColors();

	BPrivate::TextInput* fText;
	BMessage* fModificationMessage;
	alignment fLabelAlignment;
	float fDivider;
	bool fDividerSet;
};
