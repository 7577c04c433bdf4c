#include <RadioButton.h>

#include <Window.h>

#include <cmath>

B_REGISTER_ARCHIVABLE(BRadioButton);

namespace {

const float kLeftMargin = 1;
const float kLabelGap = 6;

} // namespace

BRadioButton::BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
                           uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags), fPressed(false)
{
}

BRadioButton::BRadioButton(BMessage* archive) : BControl(archive), fPressed(false) {}

BRadioButton::~BRadioButton() {}

BArchivable* BRadioButton::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BRadioButton"))
		return NULL;
	return new BRadioButton(archive);
}

status_t BRadioButton::Archive(BMessage* archive, bool deep) const
{
	return BControl::Archive(archive, deep);
}

BRect BRadioButton::_MarkFrame() const
{
	font_height fh;
	GetFontHeight(&fh);
	float side = ceilf(fh.ascent);
	BRect bounds = Bounds();
	float top = floorf(bounds.top + (bounds.Height() - side) / 2 + 0.5f);
	return BRect(bounds.left + kLeftMargin, top, bounds.left + kLeftMargin + side - 1,
	             top + side - 1);
}

BPoint BRadioButton::_LabelOrigin() const
{
	font_height fh;
	GetFontHeight(&fh);
	BRect bounds = Bounds();
	float baseline = floorf(bounds.top + (bounds.Height() + fh.ascent - fh.descent) / 2 + 0.5f);
	return BPoint(_MarkFrame().right + 1 + kLabelGap, baseline);
}

void BRadioButton::Draw(BRect)
{
	const rgb_color panel = LowColor();
	const bool enabled = IsEnabled();
	BRect mark = _MarkFrame();

	rgb_color fill = tint_color(panel, B_LIGHTEN_MAX_TINT);
	if (!enabled)
		fill = tint_color(panel, B_LIGHTEN_1_TINT);
	else if (fPressed)
		fill = tint_color(panel, B_DARKEN_1_TINT);
	SetHighColor(fill);
	FillEllipse(mark);
	SetHighColor(BorderColor());
	StrokeEllipse(mark);

	if (Value() != B_CONTROL_OFF) {
		rgb_color dot = ui_color(B_CONTROL_MARK_COLOR);
		if (!enabled)
			dot = tint_color(dot, B_DISABLED_MARK_TINT);
		SetHighColor(dot);
		FillEllipse(mark.InsetByCopy(3, 3));
	}

	const char* label = Label();
	if (label == NULL)
		return;
	BPoint origin = _LabelOrigin();
	SetHighColor(LabelColor());
	SetDrawingMode(B_OP_OVER);
	DrawString(label, origin);
	SetDrawingMode(B_OP_COPY);
	if (ShowsFocus()) {
		font_height fh;
		GetFontHeight(&fh);
		float y = floorf(origin.y + fh.descent / 2) + 1;
		SetHighColor(FocusColor());
		StrokeLine(BPoint(origin.x, y), BPoint(origin.x + StringWidth(label), y));
	}
}

void BRadioButton::AttachedToWindow()
{
	BControl::AttachedToWindow();
}

void BRadioButton::MouseDown(BPoint where)
{
	if (!IsEnabled() || !Bounds().Contains(where)) {
		BControl::MouseDown(where);
		return;
	}
	SetTracking(true);
	fPressed = true;
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
	Invalidate();
}

void BRadioButton::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (IsTracking()) {
		bool inside = Bounds().Contains(where);
		if (inside != fPressed) {
			fPressed = inside;
			Invalidate();
		}
	}
	BControl::MouseMoved(where, transit, dragMessage);
}

void BRadioButton::MouseUp(BPoint where)
{
	if (!IsTracking()) {
		BControl::MouseUp(where);
		return;
	}
	SetTracking(false);
	fPressed = false;
	Invalidate();
	if (IsEnabled() && Bounds().Contains(where)) {
		SetValue(B_CONTROL_ON);
		Invoke();
	}
}

void BRadioButton::KeyDown(const char* bytes, int32 numBytes)
{
	if (IsEnabled() && numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER)) {
		SetValue(B_CONTROL_ON);
		Invoke();
		return;
	}
	// Not BControl::KeyDown(): that would turn a selected button off.
	BView::KeyDown(bytes, numBytes);
}

void BRadioButton::MessageReceived(BMessage* message)
{
	BControl::MessageReceived(message);
}

void BRadioButton::WindowActivated(bool active)
{
	BControl::WindowActivated(active);
}

void BRadioButton::MakeFocus(bool focus)
{
	BControl::MakeFocus(focus);
}

void BRadioButton::FrameResized(float newWidth, float newHeight)
{
	BControl::FrameResized(newWidth, newHeight);
	Invalidate();
}

void BRadioButton::SetValue(int32 value)
{
	value = value != B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF;
	BControl::SetValue(value);
	if (value == B_CONTROL_ON)
		_DeselectSiblings();
}

void BRadioButton::_DeselectSiblings()
{
	// Views added to a window directly have no Parent() but are still
	// siblings of each other.
	for (BView* view = PreviousSibling(); view != NULL; view = view->PreviousSibling()) {
		BRadioButton* other = dynamic_cast<BRadioButton*>(view);
		if (other != NULL && other->Value() != B_CONTROL_OFF)
			other->SetValue(B_CONTROL_OFF);
	}
	for (BView* view = NextSibling(); view != NULL; view = view->NextSibling()) {
		BRadioButton* other = dynamic_cast<BRadioButton*>(view);
		if (other != NULL && other->Value() != B_CONTROL_OFF)
			other->SetValue(B_CONTROL_OFF);
	}
}

void BRadioButton::GetPreferredSize(float* width, float* height)
{
	font_height fh;
	GetFontHeight(&fh);
	float side = ceilf(fh.ascent);
	const char* label = Label();
	float labelWidth = label != NULL ? ceilf(StringWidth(label)) : 0;
	if (width != NULL)
		*width = kLeftMargin + side + kLabelGap + labelWidth + 2;
	if (height != NULL)
		*height = fmaxf(ceilf(fh.ascent + fh.descent + fh.leading), side) + 2;
}

void BRadioButton::ResizeToPreferred()
{
	BControl::ResizeToPreferred();
}

status_t BRadioButton::Invoke(BMessage* message)
{
	return BControl::Invoke(message);
}
