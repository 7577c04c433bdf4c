#pragma once

#include <ScrollBar.h>
#include <View.h>

class BScrollBar;

// Wraps a target view in a border, with scroll bars beside and below it.
//
// The scroll view becomes the target's parent and takes the target's
// frame grown by the border (2 pixels fancy, 1 plain, none) and by the
// bars' thickness; the target moves inside the border. Whenever the scroll
// view changes size, the target and the bars are laid out to fill it.
class BScrollView : public BView
{
public:
	// A scroll view that holds target with the scroll bars asked for, and a border.
	BScrollView(const char* name, BView* target, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	            uint32 flags = 0, bool horizontal = false, bool vertical = false,
	            border_style border = B_FANCY_BORDER);
	virtual ~BScrollView();

	virtual void Draw(BRect updateRect);
	virtual void FrameResized(float newWidth, float newHeight);
	// Fits the scroll bars to the target.
	virtual void AttachedToWindow();
	virtual void WindowActivated(bool active);

	// NULL when the scroll view has no bar of that orientation.
	BScrollBar* ScrollBar(orientation direction) const;

	// Keeps the frame; the target grows or shrinks to match.
	virtual void SetBorder(border_style border);
	// The border's style.
	border_style Border() const;

	// A border in the keyboard navigation colour, e.g. while the target has
	// the focus. Fails for B_NO_BORDER.
	virtual status_t SetBorderHighlighted(bool highlighted);
	// True when the border is drawn highlighted (the target has the focus).
	bool IsBorderHighlighted() const;

	// The new target replaces the old one, which is removed but not deleted.
	void SetTarget(BView* target);
	// The view being scrolled.
	BView* Target() const;

	// The target's preferred size with the border and the bars around it.
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

private:
	static float _BorderSize(border_style border);
	static BRect _FrameFor(BView* target, border_style border, bool horizontal, bool vertical);
	void _Layout();

	BView* fTarget;
	BScrollBar* fHorizontalBar;
	BScrollBar* fVerticalBar;
	border_style fBorder;
	bool fHighlighted;
};
