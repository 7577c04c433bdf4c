#pragma once

// Internal to the platform layer: what BCheckBox and BRadioButton share. Both
// draw a mark as tall as the font's ascent at their left edge, centred
// vertically, with the label to its right; the mark shows pressed while the
// mouse, pressed inside, is held inside. Each class befriends MarkControl so
// that the tracking code can reach its BControl state.

#include <Control.h>

namespace BPrivate {

class MarkControl
{
public:
	// The mark's square and the start of the label's baseline, in the
	// control's coordinates.
	static BRect MarkFrame(const BControl* control);
	static BPoint LabelOrigin(const BControl* control);

	static void GetPreferredSize(const BControl* control, float* width, float* height);

	// The mark's background and the colour of what it shows when on.
	static rgb_color FillColor(const BControl* control, bool pressed);
	static rgb_color MarkColor(const BControl* control);

	// The label beside the mark, underlined while it shows the focus.
	template <class Control> static void DrawLabel(Control* control);

	template <class Control> static void MouseDown(Control* control, BPoint where);
	template <class Control>
	static void MouseMoved(Control* control, BPoint where, uint32 transit,
	                       const BMessage* dragMessage);
	// True when the release completes a click, which the caller acts on.
	template <class Control> static bool MouseUp(Control* control, BPoint where);

private:
	static void _DrawLabel(BControl* control, rgb_color labelColor, bool showsFocus,
	                       rgb_color focusColor);
};

template <class Control> void MarkControl::DrawLabel(Control* control)
{
	_DrawLabel(control, control->LabelColor(), control->ShowsFocus(), control->FocusColor());
}

template <class Control> void MarkControl::MouseDown(Control* control, BPoint where)
{
	if (!control->IsEnabled() || !control->Bounds().Contains(where)) {
		control->BControl::MouseDown(where);
		return;
	}
	control->SetTracking(true);
	control->fPressed = true;
	control->SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
	control->Invalidate();
}

template <class Control>
void MarkControl::MouseMoved(Control* control, BPoint where, uint32 transit,
                             const BMessage* dragMessage)
{
	if (control->IsTracking()) {
		bool inside = control->Bounds().Contains(where);
		if (inside != control->fPressed) {
			control->fPressed = inside;
			control->Invalidate();
		}
	}
	control->BControl::MouseMoved(where, transit, dragMessage);
}

template <class Control> bool MarkControl::MouseUp(Control* control, BPoint where)
{
	if (!control->IsTracking()) {
		control->BControl::MouseUp(where);
		return false;
	}
	control->SetTracking(false);
	control->fPressed = false;
	control->Invalidate();
	return control->IsEnabled() && control->Bounds().Contains(where);
}

} // namespace BPrivate
