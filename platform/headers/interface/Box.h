#pragma once

#include <View.h>

// A frame that groups other views, with an optional label in its top edge:
// a string (drawn in be_bold_font) or a view of its own. The box draws
// itself only; it never moves or sizes the views it holds, except that a
// label view is kept in the top edge.
class BBox : public BView
{
public:
	// A box at frame with a border (B_FANCY_BORDER by default) and no label.
	BBox(BRect frame, const char* name = NULL, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	     uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
	     border_style border = B_FANCY_BORDER);
	// Rebuilds a box from an archive.
	BBox(BMessage* archive);
	virtual ~BBox();

	// A new box from an archive of class BBox, or NULL.
	static BArchivable* Instantiate(BMessage* archive);
	virtual status_t Archive(BMessage* archive, bool deep = true) const;

	// B_FANCY_BORDER: an engraved frame; B_PLAIN_BORDER: a one-pixel line;
	// B_NO_BORDER: none.
	virtual void SetBorder(border_style border);
	// The border's style.
	border_style Border() const;

	// The string is copied; NULL removes the label. A label view in place is
	// removed and deleted.
	void SetLabel(const char* string);
	// The view becomes a child of the box, shown at the left of the top edge;
	// a string label or an earlier label view is replaced (the view deleted).
	// NULL removes the label. B_BAD_VALUE for a view that already has a
	// parent or window.
	status_t SetLabel(BView* viewLabel);
	// NULL when the label is not a string.
	const char* Label() const;
	// The label view, or NULL when the label is a string or none.
	BView* LabelView() const;

	// How far below the top of the box the frame line runs.
	float TopBorderOffset();
	// The area inside the border and below the label, in the box's own
	// coordinates.
	BRect InnerFrame();

	virtual void Draw(BRect updateRect);
	// Adopts the parent's view colour, as the Be API's box does.
	virtual void AttachedToWindow();
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void MessageReceived(BMessage* message);

	// Wide enough for the label and the border beside it, tall enough for
	// the label and the border below it.
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

private:
	void _ClearLabel();
	// The label string's or view's height, 0 without a label.
	void _DrawFrameAndLabel();
	float _LabelHeight();
	float _BorderWidth() const;

	char* fLabel;
	BView* fLabelView;
	border_style fStyle;
};
