#pragma once

#include <Point.h>

// A rectangle given by its edges. Its width is right - left; it covers
// width + 1 pixels, so BRect(0, 0, 9, 9) is ten pixels wide.
class BRect
{
public:
	float left;
	float top;
	float right;
	float bottom;

	// The default rectangle is invalid (right < left).
	constexpr BRect() : left(0), top(0), right(-1), bottom(-1) {}
	constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
	constexpr BRect(BPoint leftTop, BPoint rightBottom)
	    : left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y)
	{
	}
	constexpr BRect(BPoint leftTop, float width, float height)
	    : left(leftTop.x), top(leftTop.y), right(leftTop.x + width), bottom(leftTop.y + height)
	{
	}

	void Set(float l, float t, float r, float b)
	{
		left = l;
		top = t;
		right = r;
		bottom = b;
	}

	BPoint LeftTop() const { return BPoint(left, top); }
	BPoint RightBottom() const { return BPoint(right, bottom); }
	BPoint LeftBottom() const { return BPoint(left, bottom); }
	BPoint RightTop() const { return BPoint(right, top); }
	void SetLeftTop(BPoint p)
	{
		left = p.x;
		top = p.y;
	}
	void SetRightBottom(BPoint p)
	{
		right = p.x;
		bottom = p.y;
	}

	float Width() const { return right - left; }
	float Height() const { return bottom - top; }
	int32 IntegerWidth() const;
	int32 IntegerHeight() const;
	bool IsValid() const { return left <= right && top <= bottom; }

	BRect& InsetBy(float dx, float dy);
	BRect& InsetBy(BPoint d) { return InsetBy(d.x, d.y); }
	BRect InsetByCopy(float dx, float dy) const;
	BRect InsetByCopy(BPoint d) const { return InsetByCopy(d.x, d.y); }
	BRect& OffsetBy(float dx, float dy);
	BRect& OffsetBy(BPoint d) { return OffsetBy(d.x, d.y); }
	BRect OffsetByCopy(float dx, float dy) const;
	BRect OffsetByCopy(BPoint d) const { return OffsetByCopy(d.x, d.y); }
	BRect& OffsetTo(float x, float y);
	BRect& OffsetTo(BPoint p) { return OffsetTo(p.x, p.y); }
	BRect OffsetToCopy(float x, float y) const;
	BRect OffsetToCopy(BPoint p) const { return OffsetToCopy(p.x, p.y); }

	bool Intersects(BRect r) const;
	bool Contains(BPoint p) const;
	bool Contains(BRect r) const;

	// Union and intersection.
	BRect operator|(BRect r) const;
	BRect operator&(BRect r) const;

	bool operator==(BRect r) const
	{
		return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
	}
	bool operator!=(BRect r) const { return !(*this == r); }

	void PrintToStream() const;
};
