/*
 * A labelled, single-line text field. The control draws the label and the field's border, while a
 * child text view, TextInput, handles typing and tells the control about changes: _TextModified()
 * sends the modification message after an edit, and _CommitFromField() invokes the control on
 * Enter or when focus leaves changed text. fDivider is where the field starts; it follows the
 * label's width until SetDivider() or an archive fixes it. Changes to the size, divider or label
 * width must go through _LayoutTextView() so that the child stays inside the drawn border.
 */
#include <TextControl.h>

#include <Message.h>
#include <TextView.h>
#include <Window.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Between the label and the field.
const float kLabelGap = 5;
// The field's border, drawn by the control around the text view.
const float kBorder = 1;
// Between the border and the text.
const float kTextInset = 2;
// The field's share of the preferred width, in widths of this string.
const char* const kSampleText = "0000000000000";

} // namespace

namespace BPrivate {

// The field of a BTextControl: one line, Enter commits instead of breaking
// the line, and user edits are reported to the control.
class TextInput : public BTextView
{
public:
	// The empty text rectangle is replaced when the control calls _LayoutTextView() at the end of
	// its constructor.
	TextInput(BTextControl* control, BRect frame, const char* initialText, uint32 flags)
	    : BTextView(frame, "_input_", BRect(0, 0, -1, -1), B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
	                flags),
	      fControl(control), fFocused(false)
	{
		SetWordWrap(false);
		SetText(initialText);
		fTextAtFocus = Text();
	}

	virtual void KeyDown(const char* bytes, int32 numBytes)
	{
		if (numBytes == 1 && bytes[0] == B_ENTER) {
			if (IsEditable()) {
				// Recorded before the commit, so that leaving the field afterwards does not report
				// the same text again.
				fTextAtFocus = Text();
				fControl->_CommitFromField();
			}
			return;
		}
		// Arrow keys and the like reach BTextView without altering the text, so the contents are
		// compared to tell an edit from a mere movement.
		std::string before(Text());
		BTextView::KeyDown(bytes, numBytes);
		if (before != Text())
			fControl->_TextModified();
	}

	virtual void MessageReceived(BMessage* message)
	{
		// Text can also change through messages, such as a paste, and those edits are reported in
		// the same way.
		std::string before(Text());
		BTextView::MessageReceived(message);
		if (before != Text())
			fControl->_TextModified();
	}

	virtual void MakeFocus(bool focus)
	{
		// The window has moved the focus already when it tells the view
		// that lost it, so IsFocus() cannot say whether it had it.
		bool had = fFocused;
		// A view outside a window does not count as focused, so a later loss of focus commits
		// nothing.
		fFocused = focus && Window() != NULL;
		BTextView::MakeFocus(focus);
		if (focus && !had) {
			// Remembers the text on entry, which decides on leaving whether there is anything to
			// commit.
			fTextAtFocus = Text();
			SelectAll();
		} else if (!focus && had) {
			Select(TextLength(), TextLength());
			if (fTextAtFocus != Text() && fControl->IsEnabled() && Window() != NULL) {
				// Updated before the control is invoked, so that losing focus again during that
				// call finds no change to report.
				fTextAtFocus = Text();
				fControl->_CommitFromField();
			}
		}
		fControl->Invalidate();
	}

	virtual void DetachedFromWindow()
	{
		fFocused = false;
		BTextView::DetachedFromWindow();
	}

	// The text the control last reported, or that the program set.
	void SetCommitted(const char* text) { fTextAtFocus = text; }

private:
	BTextControl* fControl;
	std::string fTextAtFocus;
	bool fFocused;
};

} // namespace BPrivate

B_REGISTER_ARCHIVABLE(BTextControl);

BTextControl::BTextControl(BRect frame, const char* name, const char* label,
                           const char* initialText, BMessage* message, uint32 resizingMode,
                           uint32 flags)
    : BControl(frame, name, label, message, resizingMode,
               (flags & ~uint32(B_NAVIGABLE)) | B_FRAME_EVENTS),
      fText(NULL), fModificationMessage(NULL), fLabelAlignment(B_ALIGN_LEFT), fDivider(0),
      fDividerSet(false)
{
	// A label 60.3 wide puts the field at 61 + 5 = 66.
	if (label != NULL)
		fDivider = ceilf(StringWidth(label)) + kLabelGap;
	// The control gives up B_NAVIGABLE and the field takes it over, so that keyboard navigation
	// stops at the text and not at the control around it. The small frame is replaced by
	// _LayoutTextView().
	fText = new BPrivate::TextInput(this, BRect(0, 0, 9, 9), initialText,
	                                B_WILL_DRAW | B_FRAME_EVENTS | (flags & B_NAVIGABLE));
	AddChild(fText);
	_UpdateFieldColors();
	_LayoutTextView();
}

BTextControl::BTextControl(BMessage* archive)
    : BControl(archive), fText(NULL), fModificationMessage(NULL), fLabelAlignment(B_ALIGN_LEFT),
      fDivider(0), fDividerSet(false)
{
	const char* text = archive->GetString("_text", "");
	bool navigable = archive->GetBool("_navigable", true);
	fText = new BPrivate::TextInput(this, BRect(0, 0, 9, 9), text,
	                                B_WILL_DRAW | B_FRAME_EVENTS |
	                                    (navigable ? uint32(B_NAVIGABLE) : 0u));
	AddChild(fText);
	float divider;
	// A missing or negative divider is worked out from the label, and fDividerSet stays false so
	// that it goes on following the label.
	if (archive->FindFloat("_divide", &divider) == B_OK && divider >= 0) {
		fDivider = divider;
		fDividerSet = true;
	} else if (Label() != NULL) {
		fDivider = ceilf(StringWidth(Label())) + kLabelGap;
	}
	int32 labelAlignment;
	int32 textAlignment;
	// Both alignments must be present and in range, or neither is applied.
	if (archive->FindInt32("_a_label", &labelAlignment) == B_OK &&
	    archive->FindInt32("_a_text", &textAlignment) == B_OK && labelAlignment >= B_ALIGN_LEFT &&
	    labelAlignment <= B_ALIGN_CENTER && textAlignment >= B_ALIGN_LEFT &&
	    textAlignment <= B_ALIGN_CENTER) {
		fLabelAlignment = alignment(labelAlignment);
		fText->SetAlignment(alignment(textAlignment));
	}
	BMessage modification;
	if (archive->FindMessage("_mod_msg", &modification) == B_OK)
		fModificationMessage = new BMessage(modification);
	// The field was made for an enabled control. SetEnabled() would return at once here, as the
	// state already matches, so the field is adjusted directly.
	if (!IsEnabled()) {
		fText->MakeEditable(false);
		fText->MakeSelectable(false);
		fText->SetFlags(fText->Flags() & ~uint32(B_NAVIGABLE));
	}
	_UpdateFieldColors();
	_LayoutTextView();
}

BArchivable* BTextControl::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BTextControl"))
		return NULL;
	return new BTextControl(archive);
}

status_t BTextControl::Archive(BMessage* archive, bool) const
{
	// Shallow whatever the caller asks, because the unarchiving constructor makes its own field;
	// an archived child would be a second one.
	status_t status = BControl::Archive(archive, false);
	if (status != B_OK)
		return status;
	archive->AddString("_text", Text());
	archive->AddBool("_navigable", (fText->Flags() & B_NAVIGABLE) != 0);
	// A divider taken from the label is left out, so that it is computed afresh on unarchiving.
	if (fDividerSet)
		archive->AddFloat("_divide", fDivider);
	archive->AddInt32("_a_label", int32(fLabelAlignment));
	archive->AddInt32("_a_text", int32(fText->Alignment()));
	if (fModificationMessage != NULL)
		archive->AddMessage("_mod_msg", fModificationMessage);
	return B_OK;
}

BTextControl::~BTextControl()
{
	// The field is a child view and is deleted along with the control by BView.
	delete fModificationMessage;
}

void BTextControl::AttachedToWindow()
{
	BControl::AttachedToWindow();
	_UpdateFieldColors();
	_LayoutTextView();
}

// #pragma mark - Layout

float BTextControl::_FieldHeight() const
{
	return fText->LineHeight() + 2 * (kBorder + kTextInset);
}

// Centres the field vertically and cuts it to the control's height. In a control of 30 rows, a
// field of 20 covers rows 5 to 24. The left edge is held at or before the right one, however large
// the divider is.
BRect BTextControl::_FieldFrame() const
{
	BRect bounds = Bounds();
	float height = std::min(_FieldHeight(), bounds.Height() + 1);
	float top = bounds.top + floorf((bounds.Height() + 1 - height) / 2);
	float left = std::min(std::max(bounds.left, bounds.left + fDivider), bounds.right);
	return BRect(left, top, bounds.right, top + height - 1);
}

void BTextControl::_LayoutTextView()
{
	BRect field = _FieldFrame().InsetByCopy(kBorder, kBorder);
	float width = std::max(0.0f, field.Width());
	float height = std::max(0.0f, field.Height());
	fText->MoveTo(field.LeftTop());
	fText->ResizeTo(width, height);
	// Centres the line within the border. For that field the inside is 18 rows high, so a line of
	// 14 starts at floor((18 - 14) / 2) = 2.
	float top = floorf((height + 1 - fText->LineHeight()) / 2);
	fText->SetTextRect(BRect(kTextInset, top, std::max(kTextInset, width - kTextInset),
	                         top + fText->LineHeight() - 1));
}

void BTextControl::FrameResized(float newWidth, float newHeight)
{
	BControl::FrameResized(newWidth, newHeight);
	_LayoutTextView();
	Invalidate();
}

void BTextControl::SetDivider(float position)
{
	// NaN would pass through the rounding and clamping below and spoil the layout.
	if (std::isnan(position))
		return;
	fDivider = std::max(0.0f, floorf(position + 0.5f));
	// From now on SetLabel() leaves the divider alone.
	fDividerSet = true;
	_LayoutTextView();
	Invalidate();
}

float BTextControl::Divider() const
{
	return fDivider;
}

void BTextControl::GetPreferredSize(float* width, float* height)
{
	// The width never comes out below the current one, so ResizeToPreferred() does not narrow a
	// control that was made wide.
	if (width != NULL) {
		const char* label = Label();
		float labelPart = label != NULL ? ceilf(StringWidth(label)) + kLabelGap : 0;
		float field = ceilf(StringWidth(kSampleText)) + 2 * (kBorder + kTextInset);
		*width = std::max(Bounds().Width(), std::max(labelPart, fDivider) + field);
	}
	// A view's height is one less than its rows, so a field of 20 rows needs a height of 19.
	if (height != NULL)
		*height = _FieldHeight() - 1;
}

void BTextControl::ResizeToPreferred()
{
	BControl::ResizeToPreferred();
}

// #pragma mark - Text

void BTextControl::SetText(const char* text)
{
	// Text set by the program sends no modification message, since only the field's key and
	// message handling look for edits. Recording it as committed keeps a later loss of focus from
	// reporting it.
	fText->SetText(text);
	fText->SetCommitted(fText->Text());
	if (fText->IsFocus())
		fText->SelectAll();
}

const char* BTextControl::Text() const
{
	return fText->Text();
}

BTextView* BTextControl::TextView() const
{
	return fText;
}

// Takes ownership of the message and deletes the previous one. Passing the current message again
// must change nothing, or it would be deleted while still in use.
void BTextControl::SetModificationMessage(BMessage* message)
{
	if (message == fModificationMessage)
		return;
	delete fModificationMessage;
	fModificationMessage = message;
}

BMessage* BTextControl::ModificationMessage() const
{
	return fModificationMessage;
}

void BTextControl::_TextModified()
{
	if (fModificationMessage != NULL)
		Invoke(fModificationMessage);
}

void BTextControl::_CommitFromField()
{
	Invoke();
}

void BTextControl::SetAlignment(alignment forLabel, alignment forText)
{
	fLabelAlignment = forLabel;
	fText->SetAlignment(forText);
	Invalidate();
}

void BTextControl::GetAlignment(alignment* forLabel, alignment* forText) const
{
	if (forLabel != NULL)
		*forLabel = fLabelAlignment;
	if (forText != NULL)
		*forText = fText->Alignment();
}

void BTextControl::SetLabel(const char* label)
{
	BControl::SetLabel(label);
	if (!fDividerSet) {
		fDivider = label != NULL ? ceilf(StringWidth(label)) + kLabelGap : 0;
		_LayoutTextView();
	}
	Invalidate();
}

void BTextControl::SetEnabled(bool enabled)
{
	if (enabled == IsEnabled())
		return;
	// Done before focus is taken away: TextInput::MakeFocus() checks IsEnabled(), so disabling a
	// control in mid-edit does not commit the text.
	BControl::SetEnabled(enabled);
	if (!enabled && fText->IsFocus())
		fText->MakeFocus(false);
	fText->MakeEditable(enabled);
	fText->MakeSelectable(enabled);
	uint32 flags = fText->Flags();
	fText->SetFlags(enabled ? flags | B_NAVIGABLE : flags & ~uint32(B_NAVIGABLE));
	_UpdateFieldColors();
	Invalidate();
}

void BTextControl::_UpdateFieldColors()
{
	rgb_color background = ui_color(B_DOCUMENT_BACKGROUND_COLOR);
	rgb_color text = ui_color(B_DOCUMENT_TEXT_COLOR);
	if (!IsEnabled()) {
		const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
		background = tint_color(panel, B_LIGHTEN_1_TINT);
		text = tint_color(panel, B_DISABLED_LABEL_TINT);
	}
	fText->SetViewColor(background);
	fText->SetLowColor(background);
	// With no font and an empty mask, only the text colour changes.
	fText->SetFontAndColor(NULL, 0, &text);
	fText->Invalidate();
}

// #pragma mark - Events

void BTextControl::MakeFocus(bool focus)
{
	// The field takes the focus in the control's place, so it is the field's IsFocus() that tells
	// whether the control is in use.
	fText->MakeFocus(focus);
}

void BTextControl::MouseDown(BPoint where)
{
	// A click on the label or the border reaches the control, and it too puts the user into the
	// field.
	if (IsEnabled() && !fText->IsFocus())
		fText->MakeFocus(true);
	BView::MouseDown(where);
}

void BTextControl::WindowActivated(bool active)
{
	BControl::WindowActivated(active);
	// The border shows focus in an active window only, so it must be redrawn.
	Invalidate();
}

void BTextControl::MessageReceived(BMessage* message)
{
	BControl::MessageReceived(message);
}

// #pragma mark - Drawing

void BTextControl::Draw(BRect)
{
	BRect field = _FieldFrame();
	const bool focused =
	    IsEnabled() && fText->IsFocus() && Window() != NULL && Window()->IsActive();
	SetHighColor(focused ? FocusColor() : BorderColor());
	StrokeRect(field);

	const char* label = Label();
	if (label == NULL)
		return;
	font_height fh;
	GetFontHeight(&fh);
	// The label's room ends before the gap. With a divider of 105 the room is 100, so a label 40
	// wide starts 60 from the left edge when right-aligned and 30 when centred.
	float room = std::max(0.0f, fDivider - kLabelGap);
	float width = StringWidth(label);
	float x = Bounds().left;
	if (fLabelAlignment == B_ALIGN_RIGHT)
		x += room - width;
	else if (fLabelAlignment == B_ALIGN_CENTER)
		x += floorf((room - width) / 2);
	// On the field's baseline.
	float baseline = field.top + kBorder + fText->TextRect().top + ceilf(fh.ascent);
	SetHighColor(LabelColor());
	SetDrawingMode(B_OP_OVER);
	DrawString(label, BPoint(x, baseline));
	SetDrawingMode(B_OP_COPY);
}
