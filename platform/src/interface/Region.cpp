/*
 * Keeps a set of pixels as a list of integer rectangles with inclusive edges, and does set
 * arithmetic on it. The list is banded: rectangles come in rows from top to bottom, those in one
 * band share top and bottom and run left to right without touching, and adjacent bands with equal
 * spans are merged. Include, Exclude and IntersectWith all go through _Combine(), which rebuilds
 * the list in that form and then refreshes the cached frame. Comparison, hit tests and BandCursor
 * rely on this order.
 */
#include <Region.h>

#include "render/Framebuffer.h"

#include <algorithm>
#include <cstdio>

namespace {

// Right lies left of left and bottom above top, so this frame fails IsValid(). ToPixels() uses it
// to pass an invalid rectangle on to the integer overloads.
const clipping_rect kEmptyFrame = {0, 0, -1, -1};

bool IsValid(const clipping_rect& r)
{
	return r.left <= r.right && r.top <= r.bottom;
}

clipping_rect ToPixels(BRect rect)
{
	if (!rect.IsValid())
		return kEmptyFrame;
	clipping_rect r = {BPrivate::PixelCoordinate(rect.left), BPrivate::PixelCoordinate(rect.top),
	                   BPrivate::PixelCoordinate(rect.right),
	                   BPrivate::PixelCoordinate(rect.bottom)};
	return r;
}

// Limits each edge to the coordinate range. Clamping keeps the order of edges, so a valid
// rectangle stays valid; one wholly beyond the limit shrinks to a strip on it.
clipping_rect Clamped(const clipping_rect& rect)
{
	const int32 limit = BPrivate::kMaxCoordinate;
	clipping_rect r = {std::clamp(rect.left, -limit, limit), std::clamp(rect.top, -limit, limit),
	                   std::clamp(rect.right, -limit, limit),
	                   std::clamp(rect.bottom, -limit, limit)};
	return r;
}

// Half-open horizontal interval [left, right).
struct Span
{
	int64 left;
	int64 right;
	bool operator==(const Span& other) const { return left == other.left && right == other.right; }
};

// Walks the bands of a banded rectangle list from top to bottom.
class BandCursor
{
public:
	explicit BandCursor(const std::vector<clipping_rect>& rects) : fRects(rects), fIndex(0) {}

	// The spans covering row y; rows must be asked for in increasing order.
	void SpansAt(int64 y, std::vector<Span>* spans)
	{
		spans->clear();
		// Bands that end above y are skipped whole. fIndex never moves back, which is why the rows
		// must increase. Looking at the first rectangle is enough, because a band shares its top
		// and bottom.
		while (fIndex < fRects.size() && fRects[fIndex].bottom < y)
			fIndex = BandEnd(fIndex);
		// Either the list is used up or y falls in a gap above the next band; spans stays empty in
		// both cases.
		if (fIndex >= fRects.size() || fRects[fIndex].top > y)
			return;
		for (size_t i = fIndex, end = BandEnd(fIndex); i < end; i++)
			spans->push_back({fRects[i].left, int64(fRects[i].right) + 1});
	}

private:
	// Returns the index just past the band that begins at start, found by equal top edges.
	size_t BandEnd(size_t start) const
	{
		size_t end = start;
		while (end < fRects.size() && fRects[end].top == fRects[start].top)
			end++;
		return end;
	}

	const std::vector<clipping_rect>& fRects;
	size_t fIndex;
};

// Decides whether a stretch belongs to the result: 0 keeps what is in either side, 1 what is in
// both, anything else what is in a but not in b. The numbers must match the order of
// BRegion::Operation, whose values _Combine() passes through as op.
bool Inside(bool inA, bool inB, int op)
{
	switch (op) {
	case 0:
		return inA || inB;
	case 1:
		return inA && inB;
	default:
		return inA && !inB;
	}
}

// Cuts the row at every span edge, so that between two neighbouring edges membership in a and b is
// constant. With a = [0, 10) and b = [5, 15) the edges are 0, 5, 10, 15: a union gives [0, 15), an
// intersection [5, 10) and a difference [0, 5). Both inputs must be sorted and free of overlaps;
// edges is scratch space the caller reuses.
void CombineSpans(const std::vector<Span>& a, const std::vector<Span>& b, int op,
                  std::vector<int64>* edges, std::vector<Span>* result)
{
	result->clear();
	edges->clear();
	for (const Span& s : a) {
		edges->push_back(s.left);
		edges->push_back(s.right);
	}
	for (const Span& s : b) {
		edges->push_back(s.left);
		edges->push_back(s.right);
	}
	std::sort(edges->begin(), edges->end());
	edges->erase(std::unique(edges->begin(), edges->end()), edges->end());

	size_t ia = 0, ib = 0;
	for (size_t i = 0; i + 1 < edges->size(); i++) {
		int64 x = (*edges)[i];
		while (ia < a.size() && a[ia].right <= x)
			ia++;
		while (ib < b.size() && b[ib].right <= x)
			ib++;
		bool inA = ia < a.size() && a[ia].left <= x;
		bool inB = ib < b.size() && b[ib].left <= x;
		if (!Inside(inA, inB, op))
			continue;
		int64 next = (*edges)[i + 1];
		// Joins pieces that touch, so the result has no two adjacent spans and equal rows compare
		// equal in _Combine().
		if (!result->empty() && result->back().right == x)
			result->back().right = next;
		else
			result->push_back({x, next});
	}
}

} // namespace

BRegion::BRegion() : fFrame(kEmptyFrame) {}

BRegion::BRegion(const BRegion& other) : fRects(other.fRects), fFrame(other.fFrame) {}

BRegion::BRegion(BRect rect) : fFrame(kEmptyFrame)
{
	Set(rect);
}

BRegion::BRegion(const clipping_rect& rect) : fFrame(kEmptyFrame)
{
	Set(rect);
}

BRegion::~BRegion() {}

BRegion& BRegion::operator=(const BRegion& other)
{
	fRects = other.fRects;
	fFrame = other.fFrame;
	return *this;
}

// Comparing the lists one by one is enough, since the banded form gives the same pixels the same
// rectangles. fFrame is derived from them and needs no check.
bool BRegion::operator==(const BRegion& other) const
{
	if (fRects.size() != other.fRects.size())
		return false;
	for (size_t i = 0; i < fRects.size(); i++) {
		const clipping_rect& a = fRects[i];
		const clipping_rect& b = other.fRects[i];
		if (a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom)
			return false;
	}
	return true;
}

void BRegion::Set(BRect rect)
{
	Set(ToPixels(rect));
}

// Replaces the whole content; an invalid rectangle leaves the region empty.
void BRegion::Set(clipping_rect rect)
{
	fRects.clear();
	if (IsValid(rect))
		fRects.push_back(Clamped(rect));
	_UpdateFrame();
}

void BRegion::MakeEmpty()
{
	fRects.clear();
	fFrame = kEmptyFrame;
}

BRect BRegion::Frame() const
{
	if (fRects.empty())
		return BRect();
	return BRect(fFrame.left, fFrame.top, fFrame.right, fFrame.bottom);
}

clipping_rect BRegion::FrameInt() const
{
	return fFrame;
}

int32 BRegion::CountRects() const
{
	return int32(fRects.size());
}

BRect BRegion::RectAt(int32 index) const
{
	if (index < 0 || index >= CountRects())
		return BRect();
	const clipping_rect& r = fRects[index];
	return BRect(r.left, r.top, r.right, r.bottom);
}

clipping_rect BRegion::RectAtInt(int32 index) const
{
	if (index < 0 || index >= CountRects())
		return kEmptyFrame;
	return fRects[index];
}

bool BRegion::Contains(BPoint point) const
{
	return Contains(BPrivate::PixelCoordinate(point.x), BPrivate::PixelCoordinate(point.y));
}

bool BRegion::Contains(int32 x, int32 y) const
{
	if (fRects.empty() || x < fFrame.left || x > fFrame.right || y < fFrame.top ||
	    y > fFrame.bottom)
		return false;
	// Tops never decrease along the list, so the first rectangle starting below y ends the search.
	for (const clipping_rect& r : fRects) {
		if (r.top > y)
			break;
		if (y <= r.bottom && x >= r.left && x <= r.right)
			return true;
	}
	return false;
}

bool BRegion::Intersects(BRect rect) const
{
	return Intersects(ToPixels(rect));
}

bool BRegion::Intersects(clipping_rect rect) const
{
	if (!IsValid(rect))
		return false;
	for (const clipping_rect& r : fRects) {
		if (r.top > rect.bottom)
			break;
		if (r.left <= rect.right && r.right >= rect.left && r.bottom >= rect.top)
			return true;
	}
	return false;
}

void BRegion::Include(BRect rect)
{
	Include(ToPixels(rect));
}

void BRegion::Include(const clipping_rect& rect)
{
	if (!IsValid(rect))
		return;
	std::vector<clipping_rect> other(1, Clamped(rect));
	_Combine(other, kUnion);
}

void BRegion::Include(const BRegion* region)
{
	if (region == NULL || region->fRects.empty())
		return;
	std::vector<clipping_rect> other(region->fRects);
	_Combine(other, kUnion);
}

void BRegion::Exclude(BRect rect)
{
	Exclude(ToPixels(rect));
}

void BRegion::Exclude(const clipping_rect& rect)
{
	if (!IsValid(rect) || fRects.empty())
		return;
	std::vector<clipping_rect> other(1, Clamped(rect));
	_Combine(other, kDifference);
}

void BRegion::Exclude(const BRegion* region)
{
	if (region == NULL || region->fRects.empty() || fRects.empty())
		return;
	std::vector<clipping_rect> other(region->fRects);
	_Combine(other, kDifference);
}

// Unlike Include() and Exclude(), which ignore NULL, this treats it as an empty region and clears
// everything.
void BRegion::IntersectWith(const BRegion* region)
{
	if (region == NULL) {
		MakeEmpty();
		return;
	}
	std::vector<clipping_rect> other(region->fRects);
	_Combine(other, kIntersection);
}

// Moves each rectangle in place. A plain shift keeps the banded form, so the list needs rebuilding
// only if an edge reaches the coordinate limit.
void BRegion::OffsetBy(int32 dx, int32 dy)
{
	if (dx == 0 && dy == 0)
		return;
	// The sums are made in 64 bits, because a coordinate plus a large offset could overflow int32
	// before it is clamped.
	const int64 limit = BPrivate::kMaxCoordinate;
	for (clipping_rect& r : fRects) {
		r.left = int32(std::clamp(int64(r.left) + dx, -limit, limit));
		r.right = int32(std::clamp(int64(r.right) + dx, -limit, limit));
		r.top = int32(std::clamp(int64(r.top) + dy, -limit, limit));
		r.bottom = int32(std::clamp(int64(r.bottom) + dy, -limit, limit));
	}
	// Clamping at the limit can make neighbours touch or overlap; the union
	// with nothing restores the banded form.
	if (fFrame.left + int64(dx) <= -limit || fFrame.right + int64(dx) >= limit ||
	    fFrame.top + int64(dy) <= -limit || fFrame.bottom + int64(dy) >= limit) {
		// The clamped list may break the order BandCursor needs, so it cannot go to _Combine() as
		// a whole. Each rectangle alone is a valid banded list, and adding them one at a time to
		// the emptied region is enough.
		std::vector<clipping_rect> rects;
		rects.swap(fRects);
		for (const clipping_rect& r : rects) {
			std::vector<clipping_rect> one(1, r);
			_Combine(one, kUnion);
		}
		return;
	}
	_UpdateFrame();
}

void BRegion::OffsetBy(BPoint offset)
{
	OffsetBy(BPrivate::PixelCoordinate(offset.x), BPrivate::PixelCoordinate(offset.y));
}

void BRegion::PrintToStream() const
{
	printf("BRegion: %d rects, frame (l:%d, t:%d, r:%d, b:%d)\n", int(fRects.size()),
	       int(fFrame.left), int(fFrame.top), int(fFrame.right), int(fFrame.bottom));
	for (const clipping_rect& r : fRects)
		printf("  (l:%d, t:%d, r:%d, b:%d)\n", int(r.left), int(r.top), int(r.right),
		       int(r.bottom));
}

// Replaces the content with this region op other, where other must be banded too. Example: the
// union of (0, 0, 9, 9) and (5, 5, 14, 14) has the row boundaries 0, 5, 10, 15 and gives three
// bands: (0, 0, 9, 4), (0, 5, 14, 9) and (5, 10, 14, 14).
void BRegion::_Combine(const std::vector<clipping_rect>& other, Operation op)
{
	// 1. Every top edge and every row below a bottom edge starts a stretch
	//    of rows over which neither side changes.
	std::vector<int64> rows;
	rows.reserve(2 * (fRects.size() + other.size()));
	for (const clipping_rect& r : fRects) {
		rows.push_back(r.top);
		rows.push_back(int64(r.bottom) + 1);
	}
	for (const clipping_rect& r : other) {
		rows.push_back(r.top);
		rows.push_back(int64(r.bottom) + 1);
	}
	std::sort(rows.begin(), rows.end());
	rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

	// 2. Combine the two sides' spans on each stretch, merging a stretch into
	//    the band above when their spans are equal.
	std::vector<clipping_rect> result;
	BandCursor mine(fRects), theirs(other);
	std::vector<Span> a, b, spans, previous;
	std::vector<int64> edges;
	size_t previousStart = 0;
	int64 previousEnd = 0;
	bool havePrevious = false;
	for (size_t i = 0; i + 1 < rows.size(); i++) {
		int64 top = rows[i];
		int64 bottom = rows[i + 1] - 1;
		mine.SpansAt(top, &a);
		theirs.SpansAt(top, &b);
		CombineSpans(a, b, op, &edges, &spans);
		// An empty stretch is a gap, so the next band must not be merged across it.
		if (spans.empty()) {
			havePrevious = false;
			continue;
		}
		// Same spans directly below: the previous band is stretched down instead of adding a
		// second one. previousStart marks where its rectangles begin in result.
		if (havePrevious && previousEnd + 1 == top && spans == previous) {
			for (size_t k = previousStart; k < result.size(); k++)
				result[k].bottom = int32(bottom);
			previousEnd = bottom;
			continue;
		}
		previousStart = result.size();
		for (const Span& s : spans)
			result.push_back({int32(s.left), int32(top), int32(s.right - 1), int32(bottom)});
		previous = spans;
		previousEnd = bottom;
		havePrevious = true;
	}

	// The swap has to wait until here, since mine reads fRects by reference during the loop.
	fRects.swap(result);
	_UpdateFrame();
}

// Must run after every change to fRects. The leftmost and rightmost edges can lie in any band,
// hence the full scan.
void BRegion::_UpdateFrame()
{
	if (fRects.empty()) {
		fFrame = kEmptyFrame;
		return;
	}
	fFrame = fRects.front();
	for (const clipping_rect& r : fRects) {
		fFrame.left = std::min(fFrame.left, r.left);
		fFrame.top = std::min(fFrame.top, r.top);
		fFrame.right = std::max(fFrame.right, r.right);
		fFrame.bottom = std::max(fFrame.bottom, r.bottom);
	}
}
