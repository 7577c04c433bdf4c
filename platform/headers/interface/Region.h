#pragma once

#include <Rect.h>

#include <vector>

// A rectangle in whole pixels; edges are inclusive like BRect's.
struct clipping_rect
{
	// The left edge.
	int32 left;
	// The top edge.
	int32 top;
	// The right edge (inclusive).
	int32 right;
	// The bottom edge (inclusive).
	int32 bottom;
};

// A set of pixels, kept as non-overlapping rectangles. A float rectangle
// covers the pixels that filling it would paint: each edge is rounded to the
// nearest whole pixel (halves round up).
class BRegion
{
public:
	BRegion();
	// A copy of other.
	BRegion(const BRegion& other);
	// The pixels of rect.
	BRegion(BRect rect);
	// The pixels of rect.
	BRegion(const clipping_rect& rect);
	~BRegion();

	// Makes this a copy of other.
	BRegion& operator=(const BRegion& other);
	// True when both cover the same pixels.
	bool operator==(const BRegion& other) const;
	// True when the pixels covered differ.
	bool operator!=(const BRegion& other) const { return !(*this == other); }

	// Makes the region the pixels of rect.
	void Set(BRect rect);
	// Makes the region the pixels of rect.
	void Set(clipping_rect rect);
	// Makes the region empty.
	void MakeEmpty();

	// The smallest rectangle around every pixel; invalid when empty.
	BRect Frame() const;
	// The smallest rectangle around every pixel, in whole pixels.
	clipping_rect FrameInt() const;

	// The number of rectangles the region is made of.
	int32 CountRects() const;
	// The rectangle at index.
	BRect RectAt(int32 index) const;
	// The rectangle at index, in whole pixels.
	clipping_rect RectAtInt(int32 index) const;

	// True when the pixel at point is in the region.
	bool Contains(BPoint point) const;
	// True when the pixel (x, y) is in the region.
	bool Contains(int32 x, int32 y) const;
	// True when the region and rect share a pixel.
	bool Intersects(BRect rect) const;
	// True when the region and rect share a pixel.
	bool Intersects(clipping_rect rect) const;

	// Adds the pixels of rect.
	void Include(BRect rect);
	// Adds the pixels of rect.
	void Include(const clipping_rect& rect);
	// Adds the pixels of region.
	void Include(const BRegion* region);
	// Takes away the pixels of rect.
	void Exclude(BRect rect);
	// Takes away the pixels of rect.
	void Exclude(const clipping_rect& rect);
	// Takes away the pixels of region.
	void Exclude(const BRegion* region);
	// Keeps only the pixels that region covers too.
	void IntersectWith(const BRegion* region);

	// Moves the region by dx, dy.
	void OffsetBy(int32 dx, int32 dy);
	// Moves the region by offset.
	void OffsetBy(BPoint offset);

	// Prints the rectangles to standard output, for debugging.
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
