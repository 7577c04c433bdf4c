/*
 * Wraps a target view in a border with optional scroll bars. The target's frame decides the outer
 * size at construction; afterwards _Layout() works the other way and fits target and bars into the
 * current bounds, on each resize, border change or new target. The bars do the scrolling
 * themselves, as they are given the target directly. Target and bars are children of this view, so
 * the pointers to them stay valid only as long as they are.
 */
#include <ScrollView.h>

#include <ScrollBar.h>
#include <Window.h>

#include <algorithm>

// The new view takes the place of the target, grown by border and bars. The bars start with
// placeholder lengths and an empty range, which the target or its owner has to fill in.
BScrollView::BScrollView(const char* name, BView* target, uint32 resizingMode, uint32 flags,
                         bool horizontal, bool vertical, border_style border)
    : BView(_FrameFor(target, border, horizontal, vertical), name, resizingMode,
            flags | B_WILL_DRAW | B_FRAME_EVENTS),
      fTarget(target), fHorizontalBar(NULL), fVerticalBar(NULL), fBorder(border),
      fHighlighted(false)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	if (fTarget != NULL)
		AddChild(fTarget);
	if (horizontal) {
		fHorizontalBar = new BScrollBar(BRect(0, 0, 15, B_H_SCROLL_BAR_HEIGHT - 1),
		                                "_horizontal_scroll_bar_", fTarget, 0, 0, B_HORIZONTAL);
		AddChild(fHorizontalBar);
	}
	if (vertical) {
		fVerticalBar = new BScrollBar(BRect(0, 0, B_V_SCROLL_BAR_WIDTH - 1, 15),
		                              "_vertical_scroll_bar_", fTarget, 0, 0, B_VERTICAL);
		AddChild(fVerticalBar);
	}
	// Comes before TargetedByScrollView(), so that the target already has its final place and size
	// when it is told.
	_Layout();
	if (fTarget != NULL)
		fTarget->TargetedByScrollView(this);
}

BScrollView::~BScrollView()
{
	// The bars must not reach a target that is deleted before them.
	if (fHorizontalBar != NULL)
		fHorizontalBar->SetTarget((BView*)NULL);
	if (fVerticalBar != NULL)
		fVerticalBar->SetTarget((BView*)NULL);
}

// Border thickness in pixels on each side; _FrameFor(), _Layout() and GetPreferredSize() must all
// use it to agree.
float BScrollView::_BorderSize(border_style border)
{
	switch (border) {
	case B_FANCY_BORDER:
		return 2;
	case B_PLAIN_BORDER:
		return 1;
	default:
		return 0;
	}
}

// Runs while the base class is being constructed, so it may use only its arguments and no fields.
// Without a target it starts from an empty rectangle.
BRect BScrollView::_FrameFor(BView* target, border_style border, bool horizontal, bool vertical)
{
	BRect frame = target != NULL ? target->Frame() : BRect(0, 0, -1, -1);
	float size = _BorderSize(border);
	frame.InsetBy(-size, -size);
	if (vertical)
		frame.right += B_V_SCROLL_BAR_WIDTH;
	if (horizontal)
		frame.bottom += B_H_SCROLL_BAR_HEIGHT;
	return frame;
}

// Undoes the additions of _FrameFor(). A target 99 wide with a fancy border and a vertical bar
// gives an outer width of 99 + 4 + B_V_SCROLL_BAR_WIDTH; taking the border and bar off again
// leaves 99. Sizes are held at zero when the view is too small for its parts.
void BScrollView::_Layout()
{
	BRect bounds = Bounds();
	float size = _BorderSize(fBorder);
	BRect inside = bounds.InsetByCopy(size, size);
	BRect content = inside;
	if (fVerticalBar != NULL)
		content.right -= B_V_SCROLL_BAR_WIDTH;
	if (fHorizontalBar != NULL)
		content.bottom -= B_H_SCROLL_BAR_HEIGHT;

	if (fTarget != NULL) {
		fTarget->MoveTo(content.LeftTop());
		fTarget->ResizeTo(std::max(0.0f, content.Width()), std::max(0.0f, content.Height()));
	}
	if (fVerticalBar != NULL) {
		// The bar starts one pixel past the content and is only as tall as it, which leaves the
		// corner free when there is a horizontal bar too.
		fVerticalBar->MoveTo(content.right + 1, content.top);
		fVerticalBar->ResizeTo(std::max(0.0f, inside.right - content.right - 1),
		                       std::max(0.0f, content.Height()));
	}
	if (fHorizontalBar != NULL) {
		fHorizontalBar->MoveTo(content.left, content.bottom + 1);
		fHorizontalBar->ResizeTo(std::max(0.0f, content.Width()),
		                         std::max(0.0f, inside.bottom - content.bottom - 1));
	}
}

void BScrollView::AttachedToWindow()
{
	BView::AttachedToWindow();
}

void BScrollView::FrameResized(float newWidth, float newHeight)
{
	BView::FrameResized(newWidth, newHeight);
	_Layout();
	Invalidate();
}

// Only a highlighted border is redrawn when the window's activation changes.
void BScrollView::WindowActivated(bool active)
{
	BView::WindowActivated(active);
	if (fHighlighted)
		Invalidate();
}

void BScrollView::Draw(BRect)
{
	const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	BRect bounds = Bounds();
	const rgb_color focus = ui_color(B_KEYBOARD_NAVIGATION_COLOR);

	switch (fBorder) {
	case B_FANCY_BORDER: {
		// Sunken: shadow on the left and top, light on the right and bottom,
		// and a dark inner line.
		rgb_color shadow = fHighlighted ? focus : tint_color(panel, B_DARKEN_1_TINT);
		rgb_color light = fHighlighted ? focus : tint_color(panel, B_LIGHTEN_MAX_TINT);
		// The fancy border is 2 pixels thick: the outer line sits on the bounds and takes the
		// highlight color, the inner one stays dark.
		BRect inner = bounds.InsetByCopy(1, 1);
		BeginLineArray(8);
		AddLine(bounds.LeftTop(), bounds.RightTop(), shadow);
		AddLine(bounds.LeftTop(), bounds.LeftBottom(), shadow);
		AddLine(bounds.LeftBottom(), bounds.RightBottom(), light);
		AddLine(bounds.RightTop(), bounds.RightBottom(), light);
		rgb_color dark = tint_color(panel, B_DARKEN_4_TINT);
		AddLine(inner.LeftTop(), inner.RightTop(), dark);
		AddLine(inner.LeftTop(), inner.LeftBottom(), dark);
		AddLine(inner.LeftBottom(), inner.RightBottom(), dark);
		AddLine(inner.RightTop(), inner.RightBottom(), dark);
		EndLineArray();
		break;
	}
	case B_PLAIN_BORDER:
		SetHighColor(fHighlighted ? focus : tint_color(panel, B_DARKEN_4_TINT));
		StrokeRect(bounds);
		break;
	default:
		break;
	}

	// The square where the bars meet.
	if (fHorizontalBar != NULL && fVerticalBar != NULL) {
		// Neither bar covers this corner, so its extent is taken from the column of one bar and
		// the row of the other.
		BRect corner(fVerticalBar->Frame().left, fHorizontalBar->Frame().top,
		             fVerticalBar->Frame().right, fHorizontalBar->Frame().bottom);
		SetHighColor(panel);
		FillRect(corner);
	}
}

BScrollBar* BScrollView::ScrollBar(orientation direction) const
{
	return direction == B_VERTICAL ? fVerticalBar : fHorizontalBar;
}

// A new thickness moves the content, hence the new layout. Without a border the highlight is
// dropped, matching SetBorderHighlighted(), which refuses to set one then.
void BScrollView::SetBorder(border_style border)
{
	if (border == fBorder)
		return;
	fBorder = border;
	if (border == B_NO_BORDER)
		fHighlighted = false;
	_Layout();
	Invalidate();
}

border_style BScrollView::Border() const
{
	return fBorder;
}

// Fails without a border to color. Setting the state it already has succeeds without a redraw.
status_t BScrollView::SetBorderHighlighted(bool highlighted)
{
	if (fBorder == B_NO_BORDER)
		return B_ERROR;
	if (highlighted != fHighlighted) {
		fHighlighted = highlighted;
		Invalidate();
	}
	return B_OK;
}

bool BScrollView::IsBorderHighlighted() const
{
	return fHighlighted;
}

// Swaps the scrolled view; NULL leaves the frame and bars empty. The old target is detached and
// told so, but not deleted, so it is the caller's to keep or free.
void BScrollView::SetTarget(BView* target)
{
	if (target == fTarget)
		return;
	if (fTarget != NULL) {
		RemoveChild(fTarget);
		fTarget->TargetedByScrollView(NULL);
	}
	fTarget = target;
	// The bars switch along with fTarget, otherwise they would go on scrolling the detached view.
	if (fHorizontalBar != NULL)
		fHorizontalBar->SetTarget(target);
	if (fVerticalBar != NULL)
		fVerticalBar->SetTarget(target);
	if (fTarget != NULL)
		AddChild(fTarget, ChildAt(0));
	_Layout();
	if (fTarget != NULL)
		fTarget->TargetedByScrollView(this);
	Invalidate();
}

BView* BScrollView::Target() const
{
	return fTarget;
}

// Adds border and bars to what the target prefers, the same amounts as in _FrameFor(). Either
// pointer may be NULL, and without a target only the decoration counts.
void BScrollView::GetPreferredSize(float* width, float* height)
{
	float targetWidth = 0, targetHeight = 0;
	if (fTarget != NULL)
		fTarget->GetPreferredSize(&targetWidth, &targetHeight);
	float border = 2 * _BorderSize(fBorder);
	if (width != NULL)
		*width = targetWidth + border + (fVerticalBar != NULL ? B_V_SCROLL_BAR_WIDTH : 0);
	if (height != NULL)
		*height = targetHeight + border + (fHorizontalBar != NULL ? B_H_SCROLL_BAR_HEIGHT : 0);
}

void BScrollView::ResizeToPreferred()
{
	BView::ResizeToPreferred();
}
