#pragma once

#include <Point.h>

// A rectangle given by its edges. Its width is right - left; it covers
// width + 1 pixels, so BRect(0, 0, 9, 9) is ten pixels wide.
class BRect
{
public:
	// The left edge.
	float left;
	// The top edge.
	float top;
	// The right edge (inclusive).
	float right;
	// The bottom edge (inclusive).
	float bottom;

	// The default rectangle is invalid (right < left).
	constexpr BRect() : left(0), top(0), right(-1), bottom(-1) {}
	// The rectangle with these edges.
	constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
	// The rectangle from leftTop to rightBottom.
	constexpr BRect(BPoint leftTop, BPoint rightBottom)
	    : left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y)
	{
	}
	// The rectangle at leftTop of this width and height (right = left + width).
	constexpr BRect(BPoint leftTop, float width, float height)
	    : left(leftTop.x), top(leftTop.y), right(leftTop.x + width), bottom(leftTop.y + height)
	{
	}

	// Sets the four edges.
	void Set(float l, float t, float r, float b)
	{
		left = l;
		top = t;
		right = r;
		bottom = b;
	}

	// The left-top corner.
	BPoint LeftTop() const { return BPoint(left, top); }
	// The right-bottom corner.
	BPoint RightBottom() const { return BPoint(right, bottom); }
	// The left-bottom corner.
	BPoint LeftBottom() const { return BPoint(left, bottom); }
	// The right-top corner.
	BPoint RightTop() const { return BPoint(right, top); }
	// Moves the left-top corner, keeping the other edges.
	void SetLeftTop(BPoint p)
	{
		left = p.x;
		top = p.y;
	}
	// Moves the right-bottom corner, keeping the other edges.
	void SetRightBottom(BPoint p)
	{
		right = p.x;
		bottom = p.y;
	}

	// right - left: one less than the pixels covered.
	float Width() const { return right - left; }
	// bottom - top: one less than the pixels covered.
	float Height() const { return bottom - top; }
	// The width as a whole number of pixels.
	int32 IntegerWidth() const;
	// The height as a whole number of pixels.
	int32 IntegerHeight() const;
	// True when left <= right and top <= bottom.
	bool IsValid() const { return left <= right && top <= bottom; }

	// Moves each edge inwards by dx and dy (outwards for negative values).
	BRect& InsetBy(float dx, float dy);
	// Moves each edge inwards by d.x and d.y.
	BRect& InsetBy(BPoint d) { return InsetBy(d.x, d.y); }
	// A copy moved inwards by dx and dy.
	BRect InsetByCopy(float dx, float dy) const;
	// A copy moved inwards by d.x and d.y.
	BRect InsetByCopy(BPoint d) const { return InsetByCopy(d.x, d.y); }
	// Moves the rectangle by dx, dy.
	BRect& OffsetBy(float dx, float dy);
	// Moves the rectangle by d.
	BRect& OffsetBy(BPoint d) { return OffsetBy(d.x, d.y); }
	// A copy moved by dx, dy.
	BRect OffsetByCopy(float dx, float dy) const;
	// A copy moved by d.
	BRect OffsetByCopy(BPoint d) const { return OffsetByCopy(d.x, d.y); }
	// Moves the left-top corner to (x, y), keeping the size.
	BRect& OffsetTo(float x, float y);
	// Moves the left-top corner to p, keeping the size.
	BRect& OffsetTo(BPoint p) { return OffsetTo(p.x, p.y); }
	// A copy with its left-top corner at (x, y).
	BRect OffsetToCopy(float x, float y) const;
	// A copy with its left-top corner at p.
	BRect OffsetToCopy(BPoint p) const { return OffsetToCopy(p.x, p.y); }

	// True when the rectangles share at least one pixel.
	bool Intersects(BRect r) const;
	// True when p lies inside or on the edges.
	bool Contains(BPoint p) const;
	// True when r lies wholly inside.
	bool Contains(BRect r) const;

	// Union and intersection.
	BRect operator|(BRect r) const;
	// The intersection (invalid when the rectangles do not meet).
	BRect operator&(BRect r) const;

	// True when all four edges are equal.
	bool operator==(BRect r) const
	{
		return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
	}
	// True when an edge differs.
	bool operator!=(BRect r) const { return !(*this == r); }

	// Prints the edges to standard output, for debugging.
	void PrintToStream() const;
};
