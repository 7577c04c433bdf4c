#include <CheckBox.h>

#include <Window.h>

#include <cmath>

B_REGISTER_ARCHIVABLE(BCheckBox);

namespace {

const float kLeftMargin = 1;
const float kLabelGap = 6;

} // namespace

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
                     uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags), fPressed(false)
{
}

BCheckBox::BCheckBox(BMessage* archive) : BControl(archive), fPressed(false) {}

BCheckBox::~BCheckBox() {}

BArchivable* BCheckBox::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BCheckBox"))
		return NULL;
	return new BCheckBox(archive);
}

status_t BCheckBox::Archive(BMessage* archive, bool deep) const
{
	return BControl::Archive(archive, deep);
}

BRect BCheckBox::_BoxFrame() const
{
	font_height fh;
	GetFontHeight(&fh);
	float side = ceilf(fh.ascent);
	BRect bounds = Bounds();
	float top = floorf(bounds.top + (bounds.Height() - side) / 2 + 0.5f);
	return BRect(bounds.left + kLeftMargin, top, bounds.left + kLeftMargin + side - 1,
	             top + side - 1);
}

BPoint BCheckBox::_LabelOrigin() const
{
	font_height fh;
	GetFontHeight(&fh);
	BRect bounds = Bounds();
	float baseline = floorf(bounds.top + (bounds.Height() + fh.ascent - fh.descent) / 2 + 0.5f);
	return BPoint(_BoxFrame().right + 1 + kLabelGap, baseline);
}

void BCheckBox::Draw(BRect)
{
	const rgb_color panel = LowColor();
	const bool enabled = IsEnabled();
	BRect box = _BoxFrame();

	rgb_color fill = tint_color(panel, B_LIGHTEN_MAX_TINT);
	if (!enabled)
		fill = tint_color(panel, B_LIGHTEN_1_TINT);
	else if (fPressed)
		fill = tint_color(panel, B_DARKEN_1_TINT);
	SetHighColor(fill);
	FillRect(box);
	SetHighColor(BorderColor());
	StrokeRect(box);

	if (Value() != B_CONTROL_OFF) {
		rgb_color mark = ui_color(B_CONTROL_MARK_COLOR);
		if (!enabled)
			mark = tint_color(mark, B_DISABLED_MARK_TINT);
		BRect inner = box.InsetByCopy(3, 3);
		SetHighColor(mark);
		SetPenSize(2);
		StrokeLine(inner.LeftTop(), inner.RightBottom());
		StrokeLine(inner.LeftBottom(), inner.RightTop());
		SetPenSize(1);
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

void BCheckBox::AttachedToWindow()
{
	BControl::AttachedToWindow();
}

void BCheckBox::MouseDown(BPoint where)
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

void BCheckBox::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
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

void BCheckBox::MouseUp(BPoint where)
{
	if (!IsTracking()) {
		BControl::MouseUp(where);
		return;
	}
	SetTracking(false);
	fPressed = false;
	Invalidate();
	if (IsEnabled() && Bounds().Contains(where)) {
		SetValue(Value() == B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
		Invoke();
	}
}

void BCheckBox::MessageReceived(BMessage* message)
{
	BControl::MessageReceived(message);
}

void BCheckBox::WindowActivated(bool active)
{
	BControl::WindowActivated(active);
}

void BCheckBox::MakeFocus(bool focus)
{
	BControl::MakeFocus(focus);
}

void BCheckBox::FrameResized(float newWidth, float newHeight)
{
	BControl::FrameResized(newWidth, newHeight);
	Invalidate();
}

void BCheckBox::SetValue(int32 value)
{
	BControl::SetValue(value != B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
}

void BCheckBox::GetPreferredSize(float* width, float* height)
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

void BCheckBox::ResizeToPreferred()
{
	BControl::ResizeToPreferred();
}

status_t BCheckBox::Invoke(BMessage* message)
{
	return BControl::Invoke(message);
}
