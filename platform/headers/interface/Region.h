#pragma once

#include <Rect.h>

#include <vector>

// A rectangle in whole pixels; edges are inclusive like BRect's.
struct clipping_rect
{
	int32 left;
	int32 top;
	int32 right;
	int32 bottom;
};

// A set of pixels, kept as non-overlapping rectangles. A float rectangle
// covers the pixels that filling it would paint: each edge is rounded to the
// nearest whole pixel (halves round up).
class BRegion
{
public:
	BRegion();
	BRegion(const BRegion& other);
	BRegion(BRect rect);
	BRegion(const clipping_rect& rect);
	~BRegion();

	BRegion& operator=(const BRegion& other);
	bool operator==(const BRegion& other) const;
	bool operator!=(const BRegion& other) const { return !(*this == other); }

	void Set(BRect rect);
	void Set(clipping_rect rect);
	void MakeEmpty();

	// The smallest rectangle around every pixel; invalid when empty.
	BRect Frame() const;
	clipping_rect FrameInt() const;

	int32 CountRects() const;
	BRect RectAt(int32 index) const;
	clipping_rect RectAtInt(int32 index) const;

	bool Contains(BPoint point) const;
	bool Contains(int32 x, int32 y) const;
	bool Intersects(BRect rect) const;
	bool Intersects(clipping_rect rect) const;

	void Include(BRect rect);
	void Include(const clipping_rect& rect);
	void Include(const BRegion* region);
	void Exclude(BRect rect);
	void Exclude(const clipping_rect& rect);
	void Exclude(const BRegion* region);
	void IntersectWith(const BRegion* region);

	void OffsetBy(int32 dx, int32 dy);
	void OffsetBy(BPoint offset);

	void PrintToStream() const;

private:
	enum Operation
	{
		kUnion,
		kIntersection,
		kDifference
	};

	void _Combine(const std::vector<clipping_rect>& other, Operation op);
	void _UpdateFrame();

	// Sorted in bands: rectangles of one band share top and bottom, are
	// ordered left to right and do not touch; no two neighbouring bands could
	// be merged. This makes the form unique, so == compares the lists.
	std::vector<clipping_rect> fRects;
	clipping_rect fFrame;
};
