/*
 * Draws a push button and turns clicks and key presses into Invoke(). The control value is on just
 * while the mouse holds the button down: MouseDown() sets it, MouseMoved() follows the pointer and
 * MouseUp() clears it before invoking. Which button is the default is the window's knowledge while
 * attached; fDefault carries the wish while there is no window, and the attach and detach hooks
 * hand it over. fTellingWindow is set around each SetDefaultButton() call made here, so that a
 * MakeDefault() call coming back from the window only redraws.
 */
#include <Button.h>

#include <Window.h>

#include "TextMetrics.h"

#include <algorithm>
#include <cmath>

B_REGISTER_ARCHIVABLE(BButton);

namespace {

// The usual width of a Be API push button.
const float kMinimumWidth = 75;
const float kHorizontalPadding = 20;
const float kVerticalPadding = 10;
// Room for the default button's extra outline on each side.
const float kDefaultInset = 3;

} // namespace

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message,
                 uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags), fDefault(false),
      fTellingWindow(false)
{
}

BButton::BButton(BMessage* archive) : BControl(archive), fDefault(false), fTellingWindow(false)
{
	bool isDefault;
	if (archive->FindBool("_default", &isDefault) == B_OK)
		fDefault = isDefault;
}

BButton::~BButton() {}

BArchivable* BButton::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BButton"))
		return NULL;
	return new BButton(archive);
}

status_t BButton::Archive(BMessage* archive, bool deep) const
{
	// IsDefault() is asked rather than fDefault, which can lag behind the window while attached.
	// The field is written only when true; the archive constructor takes a missing one as false.
	status_t status = BControl::Archive(archive, deep);
	if (status == B_OK && IsDefault())
		status = archive->AddBool("_default", true);
	return status;
}

// The face gives up three pixels on each side to the default outline, so a button that becomes
// default in an unchanged frame gets a smaller face.
BRect BButton::_FaceFrame() const
{
	BRect face = Bounds();
	if (IsDefault())
		face.InsetBy(kDefaultInset, kDefaultInset);
	return face;
}

void BButton::Draw(BRect)
{
	const rgb_color panel =
	    ViewColor() == B_TRANSPARENT_COLOR ? ui_color(B_PANEL_BACKGROUND_COLOR) : ViewColor();
	const bool enabled = IsEnabled();
	const bool pressed = Value() == B_CONTROL_ON;
	BRect bounds = Bounds();
	BRect face = _FaceFrame();

	if (IsDefault()) {
		SetHighColor(BorderColor());
		StrokeRect(bounds);
	}

	rgb_color faceColor = tint_color(panel, B_LIGHTEN_1_TINT);
	// Pressed wins over disabled, so a button disabled while held keeps its dark face until the
	// value goes off.
	if (pressed)
		faceColor = tint_color(panel, B_DARKEN_2_TINT);
	else if (!enabled)
		faceColor = tint_color(panel, B_LIGHTEN_2_TINT);
	SetHighColor(faceColor);
	FillRect(face);

	// A raised edge, sunken while pressed.
	rgb_color light = tint_color(panel, B_LIGHTEN_MAX_TINT);
	rgb_color shadow = tint_color(panel, enabled ? B_DARKEN_2_TINT : B_DARKEN_1_TINT);
	if (pressed) {
		rgb_color swap = light;
		light = shadow;
		shadow = swap;
	}
	// One pixel in, because the border stroked around the face afterwards takes the outermost
	// pixels.
	BRect edge = face.InsetByCopy(1, 1);
	BeginLineArray(4);
	AddLine(edge.LeftTop(), edge.RightTop(), light);
	AddLine(edge.LeftTop(), edge.LeftBottom(), light);
	AddLine(edge.LeftBottom(), edge.RightBottom(), shadow);
	AddLine(edge.RightTop(), edge.RightBottom(), shadow);
	EndLineArray();
	SetHighColor(BorderColor());
	StrokeRect(face);

	const char* label = Label();
	if (label == NULL)
		return;
	font_height fh;
	GetFontHeight(&fh);
	float width = StringWidth(label);
	float x = floorf(face.left + (face.Width() - width) / 2 + 0.5f);
	// Centres the text's ascent and descent, not its baseline. With a face from 0 to 24, ascent 11
	// and descent 3, the baseline is 16: the text spans 5 to 19, with 5 left above and below.
	float y = floorf((face.top + face.bottom - fh.descent + fh.ascent) / 2 + 0.5f);
	SetLowColor(faceColor);
	SetHighColor(LabelColor());
	SetDrawingMode(B_OP_OVER);
	DrawString(label, BPoint(x, y));
	SetDrawingMode(B_OP_COPY);
	SetLowColor(panel);

	if (ShowsFocus()) {
		SetHighColor(FocusColor());
		float underline = floorf(y + fh.descent / 2) + 1;
		// Keeps the focus line above the shadow edge and the border, which take the last two pixel
		// rows of the face.
		if (underline >= face.bottom - 1)
			underline = face.bottom - 2;
		StrokeLine(BPoint(x, underline), BPoint(x + width, underline));
	}
}

void BButton::MouseDown(BPoint where)
{
	if (!IsEnabled() || !Bounds().Contains(where)) {
		BControl::MouseDown(where);
		return;
	}
	SetTracking(true);
	SetValue(B_CONTROL_ON);
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
}

void BButton::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	// Dragging off the button lifts it and dragging back presses it again; tracking goes on either
	// way.
	if (IsTracking())
		SetValue(Bounds().Contains(where) ? B_CONTROL_ON : B_CONTROL_OFF);
	BControl::MouseMoved(where, transit, dragMessage);
}

void BButton::MouseUp(BPoint where)
{
	if (!IsTracking()) {
		BControl::MouseUp(where);
		return;
	}
	SetTracking(false);
	SetValue(B_CONTROL_OFF);
	// Releasing outside cancels the click. The enabled state is checked again because it may have
	// changed since the press.
	if (IsEnabled() && Bounds().Contains(where))
		Invoke();
}

void BButton::KeyDown(const char* bytes, int32 numBytes)
{
	if (IsEnabled() && numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER)) {
		Invoke();
		return;
	}
	// Not BControl::KeyDown(): a button has no value to toggle.
	BView::KeyDown(bytes, numBytes);
}

void BButton::AttachedToWindow()
{
	BControl::AttachedToWindow();
	if (fDefault && Window()->DefaultButton() != this) {
		fTellingWindow = true;
		Window()->SetDefaultButton(this);
		fTellingWindow = false;
	}
}

void BButton::DetachedFromWindow()
{
	// The button stays default in spirit, so that it is again when attached.
	BWindow* window = Window();
	if (window != NULL && window->DefaultButton() == this) {
		fDefault = true;
		// With the flag set, a MakeDefault(false) from the window returns early and leaves
		// fDefault true, which AttachedToWindow() needs to claim the role again.
		fTellingWindow = true;
		window->SetDefaultButton(NULL);
		fTellingWindow = false;
	}
	BControl::DetachedFromWindow();
}

void BButton::MessageReceived(BMessage* message)
{
	BControl::MessageReceived(message);
}

void BButton::WindowActivated(bool active)
{
	BControl::WindowActivated(active);
}

void BButton::MakeFocus(bool focus)
{
	BControl::MakeFocus(focus);
}

void BButton::FrameResized(float newWidth, float newHeight)
{
	BControl::FrameResized(newWidth, newHeight);
	Invalidate();
}

// Without a window only the wish is stored. With one, the window is told just when its default
// button really changes.
void BButton::MakeDefault(bool flag)
{
	BWindow* window = Window();
	if (fTellingWindow) {
		// The window answering our own request.
		Invalidate();
		return;
	}
	fDefault = flag;
	if (window == NULL)
		return;

	BButton* previous = window->DefaultButton();
	if (flag && previous != this) {
		fTellingWindow = true;
		window->SetDefaultButton(this);
		fTellingWindow = false;
		// The former default button has to lose its outline and get its full face back.
		if (previous != NULL)
			previous->Invalidate();
	} else if (!flag && previous == this) {
		fTellingWindow = true;
		window->SetDefaultButton(NULL);
		fTellingWindow = false;
	}
	Invalidate();
}

bool BButton::IsDefault() const
{
	BWindow* window = Window();
	if (window != NULL)
		return window->DefaultButton() == this;
	return fDefault;
}

void BButton::SetLabel(const char* label)
{
	BControl::SetLabel(label);
}

// A label 40 wide needs 60 with padding and gets the minimum of 75; one 60 wide gets 80. A default
// button adds 6 both ways, so that its face keeps the size it would have without the outline.
void BButton::GetPreferredSize(float* width, float* height)
{
	const BPrivate::TextMetrics::Measures& label = fLabelMetrics->Measure(this, fLabel);
	// IsDefault(), without the call.
	const BWindow* window = Window();
	const bool isDefault = window != NULL ? window->DefaultButton() == this : fDefault;
	float extra = isDefault ? 2 * kDefaultInset : 0;
	if (width != NULL)
		*width = std::max(kMinimumWidth, label.width + kHorizontalPadding) + extra;
	if (height != NULL)
		*height = label.lineHeight + kVerticalPadding + extra;
}

void BButton::ResizeToPreferred()
{
	BControl::ResizeToPreferred();
}

status_t BButton::Invoke(BMessage* message)
{
	return BControl::Invoke(message);
}
