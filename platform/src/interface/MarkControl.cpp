/*
 * Supplies geometry, colors and label drawing for controls that show a square mark with a label to
 * its right. MarkFrame() derives the square from the font's ascent and LabelOrigin() starts the
 * text after it, so the two stay aligned when the font changes. The functions keep no state of
 * their own and work on the control passed in.
 */
#include "MarkControl.h"

#include "TextMetrics.h"

#include <cmath>

namespace BPrivate {

namespace {

const float kLeftMargin = 1;
const float kLabelGap = 6;

} // namespace

BRect MarkControl::MarkFrame(const BControl* control)
{
	font_height fh;
	control->GetFontHeight(&fh);
	float side = ceilf(fh.ascent);
	BRect bounds = control->Bounds();
	// Centers the square on a whole pixel: with top 0, height 19 and side 9 this is floor(5.5) =
	// 5.
	float top = floorf(bounds.top + (bounds.Height() - side) / 2 + 0.5f);
	return BRect(bounds.left + kLeftMargin, top, bounds.left + kLeftMargin + side - 1,
	             top + side - 1);
}

BPoint MarkControl::LabelOrigin(const BControl* control)
{
	font_height fh;
	control->GetFontHeight(&fh);
	BRect bounds = control->Bounds();
	float baseline = floorf(bounds.top + (bounds.Height() + fh.ascent - fh.descent) / 2 + 0.5f);
	return BPoint(MarkFrame(control).right + 1 + kLabelGap, baseline);
}

void MarkControl::GetPreferredSize(const BControl* control, float* width, float* height)
{
	const TextMetrics::Measures& label = control->fLabelMetrics->Measure(control, control->fLabel);
	float side = label.ascent;
	if (width != NULL)
		*width = kLeftMargin + side + kLabelGap + label.width + 2;
	if (height != NULL)
		*height = fmaxf(label.lineHeight, side) + 2;
}

rgb_color MarkControl::FillColor(const BControl* control, bool pressed)
{
	const rgb_color panel = control->LowColor();
	// Tested before pressed, so a disabled control looks disabled in either case.
	if (!control->IsEnabled())
		return tint_color(panel, B_LIGHTEN_1_TINT);
	if (pressed)
		return tint_color(panel, B_DARKEN_1_TINT);
	return tint_color(panel, B_LIGHTEN_MAX_TINT);
}

rgb_color MarkControl::MarkColor(const BControl* control)
{
	rgb_color mark = ui_color(B_CONTROL_MARK_COLOR);
	if (!control->IsEnabled())
		mark = tint_color(mark, B_DISABLED_MARK_TINT);
	return mark;
}

void MarkControl::_DrawLabel(BControl* control, rgb_color labelColor, bool showsFocus,
                             rgb_color focusColor)
{
	const char* label = control->Label();
	if (label == NULL)
		return;
	BPoint origin = LabelOrigin(control);
	control->SetHighColor(labelColor);
	control->SetDrawingMode(B_OP_OVER);
	control->DrawString(label, origin);
	// Without this, later drawing in the view would still use B_OP_OVER.
	control->SetDrawingMode(B_OP_COPY);
	if (showsFocus) {
		font_height fh;
		control->GetFontHeight(&fh);
		// Places the focus line under the baseline, a pixel past half the descent.
		float y = floorf(origin.y + fh.descent / 2) + 1;
		control->SetHighColor(focusColor);
		control->StrokeLine(BPoint(origin.x, y), BPoint(origin.x + control->StringWidth(label), y));
	}
}

} // namespace BPrivate
