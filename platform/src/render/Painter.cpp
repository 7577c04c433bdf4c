/*
 * Draws shapes, text and bitmaps into a Framebuffer. Shapes are shifted by the origin, rounded to
 * whole pixels and reduced to rectangles or row spans, which are clipped and written by a solid
 * fill or by _RowOp() in the current mode; text and bitmaps walk the same clip list but blend
 * their own pixels. That list is the user's clip cut to the target's size. Background levels form
 * a stack whose colour is owed rather than written, so that later fills can cover it first; debts
 * must be paid before the target changes or pixels outside the clip are read.
 */
#include "Painter.h"

#include "FontEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace BPrivate {

namespace {

// Tolerance, in pixels, of the edge tests in _FillConvex(), so that rounding errors in a computed
// chord do not drop a pixel whose centre lies exactly on an edge.
const double kEdgeSlack = 1e-6;

inline uint32 Component(uint32 pixel, int shift)
{
	return (pixel >> shift) & 0xff;
}

// Flips red, green and blue and leaves alpha alone, so inverting twice restores the pixel.
inline uint32 Invert(uint32 pixel)
{
	return pixel ^ 0x00ffffff;
}

// x / 255 for x < 65535.
inline uint32 Div255(uint32 x)
{
	// Exact without a division: 254 gives 255 >> 8 = 0, 255 gives 256 >> 8 = 1, and the largest
	// product, 65025, gives (65025 + 1 + 254) >> 8 = 255.
	return (x + 1 + (x >> 8)) >> 8;
}

// Each colour component (s * alpha + d * (255 - alpha) + 127) / 255; red and
// blue side by side in one word, as no lane exceeds 16 bits.
inline uint32 Mix(uint32 source, uint32 dest, uint32 alpha, bool compositeAlpha)
{
	const uint32 inverse = 255 - alpha;
	// A lane peaks at 255 * 255 + 127 = 65152, so blue cannot carry into red. With source 200,
	// dest 100 and alpha 128 a lane holds 25600 + 12700 + 127 = 38427, and the next line turns
	// that into 150.
	uint32 rb = (source & 0x00ff00ff) * alpha + (dest & 0x00ff00ff) * inverse + 0x007f007f;
	rb = ((rb + 0x00010001 + ((rb >> 8) & 0x00ff00ff)) >> 8) & 0x00ff00ff;
	const uint32 g = Div255(((source >> 8) & 0xff) * alpha + ((dest >> 8) & 0xff) * inverse + 127);
	uint32 destAlpha = dest >> 24;
	// An opaque destination stays opaque: alpha plus the full 255 - alpha is 255. Otherwise the
	// destination's own alpha is kept.
	if (compositeAlpha)
		destAlpha = alpha + Div255(destAlpha * inverse + 127);
	return rb | (g << 8) | (destAlpha << 24);
}

// Combines colour components, keeping the destination's alpha.
template <typename Function>
inline uint32 PerComponent(uint32 source, uint32 dest, Function function)
{
	uint32 result = dest & 0xff000000;
	// The function must return 0 to 255, as a larger or negative result would spill into the
	// neighbouring components.
	for (int shift = 0; shift < 24; shift += 8)
		result |= uint32(function(int(Component(source, shift)), int(Component(dest, shift))))
		          << shift;
	return result;
}

// Applies op(pixel, isHigh) to row[left..right] under one pattern row.
template <typename Op> inline void ApplyRow(uint32* row, int32 left, int32 right, uint8 bits, Op op)
{
	if (bits == 0xff) {
		for (int32 x = left; x <= right; x++)
			op(row[x], true);
	} else if (bits == 0) {
		for (int32 x = left; x <= right; x++)
			op(row[x], false);
	} else {
		// The bit is chosen by the pixel's column in the target, not by its distance from left, so
		// patterns of adjoining shapes line up. The highest bit belongs to columns 0, 8, 16 and so
		// on.
		for (int32 x = left; x <= right; x++)
			op(row[x], (bits & (0x80 >> (x & 7))) != 0);
	}
}

// std::fill on 32-bit words is not vectorised at -O2; copying an already
// filled stretch is, and doubles it each time.
// Rows up to this many pixels are filled by plain stores.
const int32 kNarrowFill = 32;

inline void FillPixels(uint32* pixels, int32 count, uint32 value)
{
	const int32 seed = std::min<int32>(count, 16);
	for (int32 i = 0; i < seed; i++)
		pixels[i] = value;
	// For 100 pixels the filled stretch grows 16, 32, 64, 100. A chunk is no longer than what is
	// already filled, so source and destination do not overlap, as memcpy() requires.
	for (int32 filled = seed; filled < count;) {
		const int32 chunk = std::min(filled, count - filled);
		memcpy(pixels + filled, pixels, size_t(chunk) * 4);
		filled += chunk;
	}
}

// A solid fill that writes one colour whatever the pixels hold, if the
// mode and pattern make it one.
inline bool SolidColor(drawing_mode mode, const pattern& p, uint32 high, uint32 low, uint32* color)
{
	bool allHigh = true, allLow = true;
	for (int i = 0; i < 8; i++) {
		allHigh = allHigh && p.data[i] == 0xff;
		allLow = allLow && p.data[i] == 0;
	}
	if ((mode == B_OP_COPY || mode == B_OP_OVER) && allHigh) {
		*color = high;
		return true;
	}
	// An all-low pattern is solid just for B_OP_COPY; under B_OP_OVER low bits leave the pixels as
	// they are.
	if (mode == B_OP_COPY && allLow) {
		*color = low;
		return true;
	}
	return false;
}

// The same for solid patterns, which is what nearly every fill uses.
inline bool SolidColorOf(drawing_mode mode, const pattern& p, rgb_color high, rgb_color low,
                         uint32* color)
{
	// Compares all eight pattern rows in one go, and packs a colour only once it is known to be
	// needed.
	uint64 bits;
	memcpy(&bits, p.data, sizeof(bits));
	if (bits == ~uint64(0) && (mode == B_OP_COPY || mode == B_OP_OVER)) {
		*color = PackColor(high);
		return true;
	}
	if (bits == 0 && mode == B_OP_COPY) {
		*color = PackColor(low);
		return true;
	}
	if (bits == 0 || bits == ~uint64(0))
		return false;
	return SolidColor(mode, p, PackColor(high), PackColor(low), color);
}

// Four pixels of one colour, stored at once.
#if defined(__SSE2__)
typedef __m128i Quad;

inline Quad MakeQuad(uint32 value)
{
	return _mm_set1_epi32(int(value));
}

inline void StoreQuad(uint32* pixels, Quad quad)
{
	// The unaligned store is needed because a run can start at any column.
	_mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), quad);
}
#else
struct Quad
{
	uint32 pixels[4];
};

inline Quad MakeQuad(uint32 value)
{
	return {{value, value, value, value}};
}

inline void StoreQuad(uint32* pixels, const Quad& quad)
{
	memcpy(pixels, &quad, sizeof(quad));
}
#endif

// Writes 4 <= count <= kNarrowFill pixels of a quad, in runs of four, the
// last one overlapping.
inline void StoreQuads(uint32* row, int32 count, Quad quad)
{
	// Ten pixels are stored at 0 and 4, then at 6 for pixels 6 to 9. Writing two pixels twice is
	// harmless, as the colour is the same. With fewer than four, the last store would begin before
	// the row.
	for (int32 x = 0; x + 4 < count; x += 4)
		StoreQuad(row + x, quad);
	StoreQuad(row + count - 4, quad);
}

// Writes one colour to count pixels.
inline void FillRow(uint32* row, int32 count, uint32 solid)
{
	if (count < 4) {
		for (int32 x = 0; x < count; x++)
			row[x] = solid;
		return;
	}
	if (count > kNarrowFill) {
		FillPixels(row, count, solid);
		return;
	}
	StoreQuads(row, count, MakeQuad(solid));
}

// Writes one colour to pixels [x0, x1] x [y0, y1], already clipped.
inline void FillSolid(Framebuffer* target, int32 x0, int32 y0, int32 x1, int32 y1, uint32 solid)
{
	// The rectangle must not be empty: the path for wide rows writes row y0 before it looks at y1.
	const int32 width = x1 - x0 + 1;
	const size_t stride = size_t(target->Stride());
	uint32* row = target->Row(y0) + x0;
	if (width == 1) {
		for (int32 y = y0; y <= y1; y++, row += stride)
			*row = solid;
		return;
	}
	if (width < 4) {
		for (int32 y = y0; y <= y1; y++, row += stride) {
			for (int32 x = 0; x < width; x++)
				row[x] = solid;
		}
		return;
	}
	if (width <= kNarrowFill) {
		// Narrow, as edges and small views are: runs of four, the last one
		// overlapping, beat a call per row.
		const Quad quad = MakeQuad(solid);
		for (int32 y = y0; y <= y1; y++, row += stride)
			StoreQuads(row, width, quad);
		return;
	}
	// Fill one row, then copy it: this runs at memory speed.
	FillPixels(row, width, solid);
	const uint32* first = row;
	for (int32 y = y0 + 1; y <= y1; y++) {
		row += stride;
		memcpy(row, first, size_t(width) * 4);
	}
}

// A solid fill of pixel rectangle [left, right] x [top, bottom] under a
// clip of one rectangle.
inline void FillSolidIn(Framebuffer* target, const clipping_rect& clip, int64 left, int64 top,
                        int64 right, int64 bottom, uint32 solid)
{
	// Clipping happens in 64 bits, before the values are narrowed, so that far-off coordinates
	// cannot wrap round into view. An empty clip frame leaves left > right and nothing is drawn.
	left = std::max<int64>(left, clip.left);
	right = std::min<int64>(right, clip.right);
	top = std::max<int64>(top, clip.top);
	bottom = std::min<int64>(bottom, clip.bottom);
	if (left <= right && top <= bottom)
		FillSolid(target, int32(left), int32(top), int32(right), int32(bottom), solid);
}

// PixelCoordinate() of a value that is already a whole number or NaN.
inline int32 WholePixel(double v)
{
	// The negated comparison is also true for NaN, which is then told apart by v != v.
	if (!(v > -kMaxCoordinate))
		return v != v ? 0 : -kMaxCoordinate;
	if (v > kMaxCoordinate)
		return kMaxCoordinate;
	return int32(v);
}

inline bool SameColor(uint32 a, uint32 b)
{
	// Alpha is left out, so B_OP_SELECT recognises a colour whatever alpha the pixel has.
	return ((a ^ b) & 0x00ffffff) == 0;
}

// The clip rectangles are banded: bottoms never decrease, so the first one
// that can reach row y is found by binary search.
inline std::vector<clipping_rect>::const_iterator
FirstAtOrBelow(const std::vector<clipping_rect>& rects, int64 y)
{
	// Callers walk on from here until a rectangle starts below their last row, so tops must not
	// decrease either.
	return std::partition_point(rects.begin(), rects.end(),
	                            [y](const clipping_rect& r) { return r.bottom < y; });
}

// Far beyond any framebuffer, and small enough that sums of such values
// stay within int64.
const double kMaxWide = double(int64(1) << 40);

inline int64 Floor(double v)
{
	v = std::floor(v);
	// Clamped first, because converting a double that does not fit into int64 is undefined.
	return int64(v < -kMaxWide ? -kMaxWide : (v > kMaxWide ? kMaxWide : v));
}

inline double ClampTo(double v, double low, double high)
{
	return v < low ? low : (v > high ? high : v);
}

inline bool IsFinite(BPoint p)
{
	return std::isfinite(p.x) && std::isfinite(p.y);
}

inline bool IsFinite(BRect r)
{
	return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) &&
	       std::isfinite(r.bottom);
}

// The whole pixel a coordinate names, without clamping, for shapes whose
// geometry must not change with clamping.
inline double PixelCentre(double v)
{
	// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2.
	return FloorOf(v + 0.5);
}

} // namespace

// A clip width of -1 marks the clip as out of date, since no framebuffer has that width.
// SetTarget() runs last because it works on the members set here.
Painter::Painter(Framebuffer* target)
    : fTarget(NULL), fOriginX(0), fOriginY(0), fOriginIsWhole(true), fHasUserClip(false),
      fUserClipIsRect(false), fUserRect({0, 0, -1, -1}), fClipRegionValid(false),
      fClipFrame({0, 0, -1, -1}), fClipWidth(-1), fClipHeight(-1), fHighColor(make_color(0, 0, 0)),
      fLowColor(make_color(255, 255, 255)), fPenSize(1.0f), fMode(B_OP_COPY),
      fSourceAlpha(B_PIXEL_ALPHA), fAlphaFunction(B_ALPHA_OVERLAY), fOwedCount(0),
      fClipOwesNothing(false)
{
	SetTarget(target);
}

void Painter::SetTarget(Framebuffer* target)
{
	// The levels owe their pixels to the old target, so they are paid before the pointer changes.
	FlushBackgrounds();
	fTarget = target;
	ClearClipping();
}

void Painter::SetClipping(const BRegion& clip)
{
	// An empty region or a single rectangle is handled as a plain rectangle, which avoids region
	// arithmetic and allows the fast paths that need one clip rectangle.
	if (clip.CountRects() <= 1) {
		SetClipping(clip.FrameInt());
		return;
	}
	fUserClip = clip;
	fHasUserClip = true;
	fUserClipIsRect = false;
	// Forces _UpdateClip() at the next use, as the stored width no longer equals the target's.
	fClipWidth = -1;
	fClipOwesNothing = false;
}

// Applies the rectangle already placed in fUserRect. With a target the clip is worked out at once;
// without one it is marked out of date until a target is there.
void Painter::_SetClipRect()
{
	// Brings all empty rectangles to one form.
	if (fUserRect.left > fUserRect.right || fUserRect.top > fUserRect.bottom)
		fUserRect = {0, 0, -1, -1};
	if (fTarget != NULL)
		_UpdateClip();
	else
		fClipWidth = -1;
}

// Without a user clip the whole target can be drawn on.
void Painter::ClearClipping()
{
	fUserClip.MakeEmpty();
	fHasUserClip = false;
	fUserClipIsRect = false;
	fClipWidth = -1;
	fClipOwesNothing = false;
}

const BRegion& Painter::Clipping()
{
	_ClipReady();
	// The rectangle path of _UpdateClip() fills just fClipRects, so the region is built from them
	// when it is first asked for. The caller gets a reference to a member that later clip changes
	// rewrite.
	if (!fClipRegionValid) {
		fClip.MakeEmpty();
		for (const clipping_rect& r : fClipRects)
			fClip.Include(r);
		fClipRegionValid = true;
	}
	return fClip;
}

// Only used here: inline, so that the primitives make no call for it.
inline bool Painter::_PixelEdges(BRect rect, double* left, double* top, double* right,
                                 double* bottom) const
{
	// The edges are inclusive pixel numbers. With an origin of 0.3, left 10.4 and right 19.5
	// become 11 and 20. An invalid or non-finite rectangle is turned away before the outputs are
	// set.
	if (!rect.IsValid() || !IsFinite(rect))
		return false;
	*left = PixelCentre(double(rect.left) + fOrigin.x);
	*top = PixelCentre(double(rect.top) + fOrigin.y);
	*right = PixelCentre(double(rect.right) + fOrigin.x);
	*bottom = PixelCentre(double(rect.bottom) + fOrigin.y);
	return *left <= *right && *top <= *bottom;
}

// Brings the clip up to date and tells whether it has any pixels. Without a target the clip is
// made empty.
bool Painter::_PrepareSlow()
{
	if (fTarget == NULL) {
		fClip.MakeEmpty();
		fClipRegionValid = true;
		fClipRects.clear();
		fClipFrame = {0, 0, -1, -1};
		return false;
	}
	// Comparing sizes catches a target that was resized since the clip was computed, with no call
	// from its owner.
	if (fTarget->Width() != fClipWidth || fTarget->Height() != fClipHeight)
		_UpdateClip();
	return !fClipRects.empty();
}

void Painter::_UpdateClip()
{
	// The new clip may reach pixels that a level still owes.
	fClipOwesNothing = false;
	fClipWidth = fTarget->Width();
	fClipHeight = fTarget->Height();
	clipping_rect bounds = {0, 0, fClipWidth - 1, fClipHeight - 1};
	// A clip of at most one rectangle is cut by hand: a user clip of (90, 40) to (120, 60) on a
	// 100 x 50 target becomes (90, 40) to (99, 49). If nothing is left, the list stays empty.
	if (!fHasUserClip || fUserClipIsRect) {
		clipping_rect r = bounds;
		if (fHasUserClip) {
			r.left = std::max(r.left, fUserRect.left);
			r.top = std::max(r.top, fUserRect.top);
			r.right = std::min(r.right, fUserRect.right);
			r.bottom = std::min(r.bottom, fUserRect.bottom);
		}
		fClipRects.clear();
		fClipFrame = {0, 0, -1, -1};
		if (r.left <= r.right && r.top <= r.bottom) {
			fClipRects.push_back(r);
			fClipFrame = r;
		}
		fClipRegionValid = false;
		return;
	}
	const clipping_rect user = fUserClip.FrameInt();
	if (fHasUserClip && user.left >= 0 && user.top >= 0 && user.right < fClipWidth &&
	    user.bottom < fClipHeight) {
		// Already inside the target, as a view's clip usually is.
		fClip = fUserClip;
	} else {
		fClip.Set(bounds);
		if (fHasUserClip)
			fClip.IntersectWith(&fUserClip);
	}
	// The drawing loops search and walk this list instead of asking the region for each rectangle.
	fClipRects.clear();
	for (int32 i = 0; i < fClip.CountRects(); i++)
		fClipRects.push_back(fClip.RectAtInt(i));
	fClipFrame = fClip.FrameInt();
	fClipRegionValid = true;
}

// #pragma mark - Backgrounds

namespace {

const clipping_rect kNoRect = {0, 0, -1, -1};

inline bool IsEmpty(const clipping_rect& r)
{
	return r.left > r.right || r.top > r.bottom;
}

inline clipping_rect Intersect(const clipping_rect& a, const clipping_rect& b)
{
	// When the two do not meet, the result has crossed edges, so callers must test it with
	// IsEmpty().
	return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
	        std::min(a.bottom, b.bottom)};
}

inline bool Meets(const clipping_rect& a, const clipping_rect& b)
{
	// Edges are inclusive: rectangles ending at column 9 and starting at column 10 are neighbours
	// and do not meet.
	return !IsEmpty(a) && !IsEmpty(b) && a.left <= b.right && b.left <= a.right &&
	       a.top <= b.bottom && b.top <= a.bottom;
}

// Whether b lies inside a; nothing lies inside an empty rectangle.
inline bool Holds(const clipping_rect& a, const clipping_rect& b)
{
	return !IsEmpty(a) && b.left >= a.left && b.right <= a.right && b.top >= a.top &&
	       b.bottom <= a.bottom;
}

// The parts of a outside x: at most four rectangles, returned in pieces.
inline int32 Subtract(const clipping_rect& a, const clipping_rect& x, clipping_rect* pieces)
{
	if (IsEmpty(a))
		return 0;
	if (!Meets(a, x)) {
		pieces[0] = a;
		return 1;
	}
	// The upper and lower pieces take the full width, the side pieces just the rows between, so no
	// pixel is in two pieces. Taking (3, 3, 5, 5) out of (0, 0, 9, 9) leaves (0, 0, 9, 2), (0, 6,
	// 9, 9), (0, 3, 2, 5) and (6, 3, 9, 5).
	int32 count = 0;
	if (x.top > a.top)
		pieces[count++] = {a.left, a.top, a.right, x.top - 1};
	if (x.bottom < a.bottom)
		pieces[count++] = {a.left, x.bottom + 1, a.right, a.bottom};
	const int32 top = std::max(a.top, x.top), bottom = std::min(a.bottom, x.bottom);
	if (x.left > a.left)
		pieces[count++] = {a.left, top, x.left - 1, bottom};
	if (x.right < a.right)
		pieces[count++] = {x.right + 1, top, a.right, bottom};
	return count;
}

inline void FillSolidRect(Framebuffer* target, const clipping_rect& r, uint32 solid)
{
	FillSolid(target, r.left, r.top, r.right, r.bottom, solid);
}

} // namespace

// Writes the colour over the whole clip at once, ignoring the drawing mode and pattern.
void Painter::FillBackground(rgb_color color)
{
	if (!_ClipReady())
		return;
	if (fOwedCount > 0) {
		if (fClipRects.size() == 1) {
			// Written right below: it covers what the levels owe there.
			for (Owed& owed : fOwed) {
				// A level that cannot record this area as covered is paid now, since paying it
				// after the fill would put its colour on top of the new one.
				if (!owed.paid && !_Holds(owed, fClipFrame) && !_Continues(owed, fClipFrame) &&
				    !_Cover(owed, fClipFrame))
					_Pay(owed);
			}
			// Each level has by now either counted the clip as covered or been paid.
			fClipOwesNothing = true;
		} else {
			// Coverage is recorded one rectangle at a time, so with a clip of several the levels
			// that meet its frame are paid instead.
			_PayOwed(fClipFrame);
		}
	}
	const uint32 solid = PackColor(color);
	for (const clipping_rect& r : fClipRects)
		FillSolidRect(fTarget, r, solid);
}

void Painter::BeginBackground(rgb_color color)
{
	// A level starts as paid and becomes owed only when the clip is a single rectangle.
	Owed level = {kNoRect, PackColor(color), kNoRect, kNoRect, true};
	if (_ClipReady()) {
		if (fClipRects.size() == 1) {
			// Every pixel of the clip is written by this level or by what
			// covers it: for the levels around it, that covers the clip now.
			for (Owed& owed : fOwed) {
				if (!owed.paid && !_Cover(owed, fClipFrame))
					_Pay(owed);
			}
			level.area = fClipFrame;
			level.paid = false;
			fOwedCount++;
			// The new level owes the whole clip, so the next drawing has to look at the debts
			// again.
			fClipOwesNothing = false;
		} else {
			// A clip of several rectangles is filled right away and the level stays paid.
			FillBackground(color);
		}
	}
	// Pushed even if nothing can be drawn, so that each EndBackground() removes the level of its
	// own BeginBackground(). It comes after the loop above, so the level does not count itself as
	// covered.
	fOwed.push_back(level);
}

// Ends the innermost level and writes what nothing has covered. Without an open level it does
// nothing.
void Painter::EndBackground()
{
	if (fOwed.empty())
		return;
	if (!fOwed.back().paid)
		_Pay(fOwed.back());
	fOwed.pop_back();
}

// Pays all levels but leaves them on the stack, so the EndBackground() calls still to come find
// them.
void Painter::FlushBackgrounds()
{
	for (Owed& owed : fOwed) {
		if (!owed.paid)
			_Pay(owed);
	}
}

// Called before drawing that reads or only partly overwrites the pixels in clip. A level is left
// unpaid if it does not reach the clip or if its covered block or strip contains all of it.
void Painter::_PayOwed(const clipping_rect& clip)
{
	for (Owed& owed : fOwed) {
		if (!owed.paid && Meets(owed.area, clip) && !Holds(owed.block, clip) &&
		    !Holds(owed.strip, clip))
			_Pay(owed);
	}
	// When the whole clip frame was checked, the answer is kept until the clip changes or another
	// level begins.
	if (clip.left == fClipFrame.left && clip.top == fClipFrame.top &&
	    clip.right == fClipFrame.right && clip.bottom == fClipFrame.bottom)
		fClipOwesNothing = true;
}

// Fills the level's area except for its block and strip. With area (0, 0, 99, 99), block (0, 0,
// 99, 39) and strip (0, 40, 49, 59), taking out the block leaves (0, 40, 99, 99), and taking out
// the strip leaves (0, 60, 99, 99) and (50, 40, 99, 59).
void Painter::_Pay(Owed& owed)
{
	owed.paid = true;
	fOwedCount--;
	clipping_rect outsideBlock[4];
	const int32 count = Subtract(owed.area, owed.block, outsideBlock);
	for (int32 i = 0; i < count; i++) {
		clipping_rect pieces[4];
		const int32 pieceCount = Subtract(outsideBlock[i], owed.strip, pieces);
		for (int32 j = 0; j < pieceCount; j++)
			_FillOwed(owed, pieces[j]);
	}
}

// The target may have shrunk since the level began.
void Painter::_FillOwed(const Owed& owed, const clipping_rect& rect)
{
	if (fTarget == NULL)
		return;
	// Cut to the target but not to the current clip, because owed pixels may lie outside it.
	const clipping_rect r = Intersect(rect, {0, 0, fTarget->Width() - 1, fTarget->Height() - 1});
	if (!IsEmpty(r))
		FillSolidRect(fTarget, r, owed.color);
}

// Adds rect, which is about to be filled, to what covers the level; false
// when the two rectangles cannot hold the union. Gaps between children in
// a row or column are written at once and count as covered.
bool Painter::_Cover(Owed& owed, clipping_rect rect)
{
	// The covered part is kept as a block of finished rows and a strip, the row being put together
	// below it. For four 50 x 20 children in a 100 wide area, the first two grow the block to (0,
	// 0, 99, 19), the third becomes the strip (0, 20, 49, 39), and the fourth completes it, making
	// the block (0, 0, 99, 39).
	const clipping_rect r = Intersect(rect, owed.area);
	if (IsEmpty(r))
		return true;
	clipping_rect& block = owed.block;
	clipping_rect& strip = owed.strip;
	if (Holds(block, r) || Holds(strip, r))
		return true;
	if (IsEmpty(block)) {
		block = r;
		return true;
	}
	// Until a strip exists, the block itself can still grow downwards or to the right.
	if (IsEmpty(strip)) {
		if (r.left == block.left && r.right == block.right && r.top > block.bottom) {
			// The next in a column.
			if (r.top > block.bottom + 1)
				_FillOwed(owed, {block.left, block.bottom + 1, block.right, r.top - 1});
			block.bottom = r.bottom;
			return true;
		}
		if (r.top == block.top && r.bottom == block.bottom && r.left > block.right) {
			// The next in the first row.
			if (r.left > block.right + 1)
				_FillOwed(owed, {block.right + 1, block.top, r.left - 1, block.bottom});
			block.right = r.right;
			return true;
		}
		if (r.top == block.bottom + 1) {
			// The first of the next row.
			strip = r;
			return true;
		}
		// The area does not continue the pattern, so the caller has to pay the level.
		return false;
	}
	// With a strip open, just the next rectangle to its right is accepted. If the strip ends at
	// column 9 and this one starts at 12, columns 10 and 11 are written here.
	if (r.top == strip.top && r.bottom == strip.bottom && r.left > strip.right) {
		if (r.left > strip.right + 1)
			_FillOwed(owed, {strip.right + 1, strip.top, r.left - 1, strip.bottom});
		strip.right = r.right;
		// A strip exactly as wide as the block joins it, which frees the strip for the next row.
		if (strip.left == block.left && strip.right == block.right) {
			block.bottom = strip.bottom;
			strip = kNoRect;
		}
		return true;
	}
	return false;
}

bool Painter::_ClipContains(int64 x, int64 y) const
{
	if (x < fClipFrame.left || x > fClipFrame.right || y < fClipFrame.top || y > fClipFrame.bottom)
		return false;
	// Several rectangles can share a row, so the walk goes on until one starts below y.
	for (auto r = FirstAtOrBelow(fClipRects, y); r != fClipRects.end() && r->top <= y; ++r) {
		if (x >= r->left && x <= r->right)
			return true;
	}
	return false;
}

// Draws one run of pixels in the current mode. It does no clipping: the caller must pass a row and
// columns inside the target.
void Painter::_RowOp(int32 y, int32 left, int32 right, const pattern& p)
{
	uint32* row = fTarget->Row(y);
	// The pattern row follows the target's row, as the bit follows its column, which anchors
	// patterns to the target.
	const uint8 bits = p.data[y & 7];
	const uint32 high = PackColor(fHighColor);
	const uint32 low = PackColor(fLowColor);

	switch (fMode) {
	case B_OP_COPY:
		// A uniform pattern row needs no test per pixel. Clear bits write the low colour here,
		// while B_OP_OVER skips them.
		if (bits == 0xff || bits == 0) {
			FillPixels(row + left, right - left + 1, bits != 0 ? high : low);
			return;
		}
		ApplyRow(row, left, right, bits, [=](uint32& d, bool h) { d = h ? high : low; });
		return;
	case B_OP_OVER:
		if (bits == 0xff) {
			FillPixels(row + left, right - left + 1, high);
			return;
		}
		ApplyRow(row, left, right, bits, [=](uint32& d, bool h) {
			if (h)
				d = high;
		});
		return;
	case B_OP_ERASE:
		// Set bits write the low colour and clear bits change nothing.
		ApplyRow(row, left, right, bits, [=](uint32& d, bool h) {
			if (h)
				d = low;
		});
		return;
	case B_OP_INVERT:
		ApplyRow(row, left, right, bits, [](uint32& d, bool h) {
			if (h)
				d = Invert(d);
		});
		return;
	case B_OP_SELECT:
		ApplyRow(row, left, right, bits, [=](uint32& d, bool h) {
			if (!h)
				return;
			// Swaps the two colours and leaves other pixels alone. The second test must be an
			// else, or a pixel just turned low would be turned back to high.
			if (SameColor(d, high))
				d = low;
			else if (SameColor(d, low))
				d = high;
		});
		return;
	case B_OP_ADD:
		// From here to B_OP_MAX clear bits are not skipped: they combine the low colour with the
		// pixel.
		ApplyRow(row, left, right, bits, [=](uint32& d, bool h) {
			d = PerComponent(h ? high : low, d, [](int s, int t) { return std::min(255, s + t); });
		});
		return;
	case B_OP_SUBTRACT:
		ApplyRow(row, left, right, bits, [=](uint32& d, bool h) {
			d = PerComponent(h ? high : low, d, [](int s, int t) { return std::max(0, t - s); });
		});
		return;
	case B_OP_BLEND:
		ApplyRow(row, left, right, bits, [=](uint32& d, bool h) {
			// The mean is cut off, so 255 and 0 give 127.
			d = PerComponent(h ? high : low, d, [](int s, int t) { return (s + t) / 2; });
		});
		return;
	case B_OP_MIN:
		ApplyRow(row, left, right, bits, [=](uint32& d, bool h) {
			d = PerComponent(h ? high : low, d, [](int s, int t) { return std::min(s, t); });
		});
		return;
	case B_OP_MAX:
		ApplyRow(row, left, right, bits, [=](uint32& d, bool h) {
			d = PerComponent(h ? high : low, d, [](int s, int t) { return std::max(s, t); });
		});
		return;
	case B_OP_ALPHA: {
		const bool composite = fAlphaFunction == B_ALPHA_COMPOSITE;
		ApplyRow(row, left, right, bits, [=](uint32& d, bool h) {
			// The alpha is that of the colour the bit picks, so high and low can have different
			// opacity.
			const uint32 s = h ? high : low;
			d = Mix(s, d, s >> 24, composite);
		});
		return;
	}
	}
}

// Fills an inclusive pixel rectangle through the clip; the other shapes end up here too, as spans
// one row high.
void Painter::_FillPixelRect(int64 left, int64 top, int64 right, int64 bottom, const pattern& p)
{
	// Cutting to the clip frame first rejects what is out of view and makes the later conversions
	// to int32 fit.
	left = std::max<int64>(left, fClipFrame.left);
	right = std::min<int64>(right, fClipFrame.right);
	top = std::max<int64>(top, fClipFrame.top);
	bottom = std::min<int64>(bottom, fClipFrame.bottom);
	if (left > right || top > bottom)
		return;
	uint32 solid = 0;
	const bool isSolid = SolidColorOf(fMode, p, fHighColor, fLowColor, &solid);
	// A single clip rectangle equals the clip frame, so the fill is already fully clipped.
	if (isSolid && fClipRects.size() == 1) {
		FillSolid(fTarget, int32(left), int32(top), int32(right), int32(bottom), solid);
		return;
	}
	for (auto r = FirstAtOrBelow(fClipRects, top); r != fClipRects.end() && r->top <= bottom; ++r) {
		const int32 x0 = int32(std::max<int64>(left, r->left));
		const int32 x1 = int32(std::min<int64>(right, r->right));
		if (x0 > x1)
			continue;
		const int32 y0 = int32(std::max<int64>(top, r->top));
		const int32 y1 = int32(std::min<int64>(bottom, r->bottom));
		if (isSolid) {
			FillSolid(fTarget, x0, y0, x1, y1, solid);
			continue;
		}
		for (int32 y = y0; y <= y1; y++)
			_RowOp(y, x0, x1, p);
	}
}

void Painter::_FillSpan(int64 y, double left, double right, const pattern& p)
{
	// The negated comparison also drops spans with a NaN end.
	if (y < fClipFrame.top || y > fClipFrame.bottom || !(left <= right))
		return;
	// Clamping to one column beyond the frame keeps a span that misses the clip outside it. With a
	// frame of 0 to 99, the span 150 to 200 becomes 100 to 100 and is dropped; clamped to 99 it
	// would paint the last column.
	const int64 x0 = int64(ClampTo(left, fClipFrame.left - 1.0, fClipFrame.right + 1.0));
	const int64 x1 = int64(ClampTo(right, fClipFrame.left - 1.0, fClipFrame.right + 1.0));
	_FillPixelRect(x0, y, x1, y, p);
}

void Painter::_PlotPixel(int64 x, int64 y, const pattern& p)
{
	if (_ClipContains(x, y))
		_RowOp(int32(y), int32(x), int32(x), p);
}

// The whole pixels a rectangle covers; false when it covers none.
bool Painter::_RectPixels(BRect rect, int64* l, int64* t, int64* r, int64* b) const
{
	if (_WholeEdges(rect, l, t, r, b))
		return *l <= *r && *t <= *b;
	double left, top, right, bottom;
	// _PixelEdges() has done the rounding, so the values just need clamping to the coordinate
	// range, which cannot put them out of order.
	if (!_PixelEdges(rect, &left, &top, &right, &bottom))
		return false;
	*l = WholePixel(left);
	*t = WholePixel(top);
	*r = WholePixel(right);
	*b = WholePixel(bottom);
	return true;
}

void Painter::FillRect(BRect rect, const pattern& p)
{
	if (!_Prepare())
		return;
	int64 l, t, r, b;
	if (!_RectPixels(rect, &l, &t, &r, &b))
		return;
	uint32 solid = 0;
	// The common solid fill under one clip rectangle skips the walk through the clip list.
	if (fClipRects.size() == 1 && SolidColorOf(fMode, p, fHighColor, fLowColor, &solid)) {
		FillSolidIn(fTarget, fClipFrame, l, t, r, b, solid);
		return;
	}
	_FillPixelRect(l, t, r, b, p);
}

void Painter::StrokeRect(BRect rect, const pattern& p)
{
	if (!_Prepare())
		return;
	int64 l, t, r, b;
	if (!_RectPixels(rect, &l, &t, &r, &b))
		return;
	// The pen is a whole number of pixels, at least one: 2.4 gives 2 and 2.5 gives 3. The cap
	// keeps the sums below small.
	const int64 pen =
	    fPenSize < 1.5f ? 1 : std::max<int64>(1, Floor(std::min(fPenSize, 1e6f) + 0.5));
	uint32 solid = 0;
	const bool fast =
	    fClipRects.size() == 1 && SolidColorOf(fMode, p, fHighColor, fLowColor, &solid);
	// The frame grows inwards, so when opposite sides touch or overlap no hole is left: a
	// rectangle 5 wide with a pen of 3 is simply filled.
	if (r - l + 1 <= 2 * pen || b - t + 1 <= 2 * pen) {
		if (fast)
			FillSolidIn(fTarget, fClipFrame, l, t, r, b, solid);
		else
			_FillPixelRect(l, t, r, b, p);
		return;
	}
	if (fast && pen == 1 && l >= fClipFrame.left && r <= fClipFrame.right && t >= fClipFrame.top &&
	    b <= fClipFrame.bottom) {
		// All inside the clip, as a view's frame usually is: the two rows,
		// then both sides of each row between them.
		const int32 width = int32(r - l + 1);
		const size_t stride = size_t(fTarget->Stride());
		// Direct row access is valid because the rectangle lies inside the clip, which lies inside
		// the target.
		uint32* row = fTarget->Row(int32(t)) + l;
		FillRow(row, width, solid);
		FillRow(fTarget->Row(int32(b)) + l, width, solid);
		for (int64 y = t + 1; y < b; y++) {
			row += stride;
			row[0] = solid;
			row[width - 1] = solid;
		}
		return;
	}
	if (fast) {
		FillSolidIn(fTarget, fClipFrame, l, t, r, t + pen - 1, solid);
		FillSolidIn(fTarget, fClipFrame, l, b - pen + 1, r, b, solid);
		FillSolidIn(fTarget, fClipFrame, l, t + pen, l + pen - 1, b - pen, solid);
		FillSolidIn(fTarget, fClipFrame, r - pen + 1, t + pen, r, b - pen, solid);
		return;
	}
	// The upper and lower bands include the corners and the sides run between them. No pixel is
	// drawn twice, which would show in modes such as B_OP_INVERT or B_OP_BLEND.
	_FillPixelRect(l, t, r, t + pen - 1, p);
	_FillPixelRect(l, b - pen + 1, r, b, p);
	_FillPixelRect(l, t + pen, l + pen - 1, b - pen, p);
	_FillPixelRect(r - pen + 1, t + pen, r, b - pen, p);
}

void Painter::FillRegion(const BRegion& region, const pattern& p)
{
	if (!_Prepare())
		return;
	// The origin is rounded once for the whole region, so rectangles that touch still touch after
	// the move.
	const int64 dx = PixelCoordinate(fOrigin.x), dy = PixelCoordinate(fOrigin.y);
	for (int32 i = 0; i < region.CountRects(); i++) {
		clipping_rect r = region.RectAtInt(i);
		_FillPixelRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy, p);
	}
}

// Borrows FillRect() with the mode switched. The solid high pattern selects all pixels, and the
// caller's mode is put back afterwards.
void Painter::InvertRect(BRect rect)
{
	drawing_mode mode = fMode;
	fMode = B_OP_INVERT;
	FillRect(rect, B_SOLID_HIGH);
	fMode = mode;
}

void Painter::StrokeLine(BPoint start, BPoint end, const pattern& p)
{
	if (!_Prepare() || !IsFinite(start) || !IsFinite(end))
		return;
	const double x1 = PixelCentre(double(start.x) + fOrigin.x);
	const double y1 = PixelCentre(double(start.y) + fOrigin.y);
	const double x2 = PixelCentre(double(end.x) + fOrigin.x);
	const double y2 = PixelCentre(double(end.y) + fOrigin.y);
	// Written as a negation so that a NaN pen size also gives the thin line.
	if (!(fPenSize > 1.0f)) {
		_StrokeThinLine(x1, y1, x2, y2, p);
		return;
	}

	// A band of the pen's width around the line, reaching half a pixel past
	// each end so that the end pixels are covered.
	const double half = std::min(double(fPenSize), 1e6) / 2;
	double dx = x2 - x1, dy = y2 - y1;
	const double length = std::hypot(dx, dy);
	// A line of no length has no direction to divide by; the square below takes the place of the
	// band.
	if (length == 0) {
		dx = 1;
		dy = 0;
	} else {
		dx /= length;
		dy /= length;
	}
	const double nx = -dy * half, ny = dx * half;
	const double ex = dx * 0.5, ey = dy * 0.5;
	// From (10, 20) to (15, 20) with a pen of 4, the corners span 9.5 to 15.5 by 18 to 22. The
	// exclusive fill then covers columns 10 to 15 and rows 18 to 21, which is exactly four rows.
	const double xs[4] = {x1 - ex + nx, x2 + ex + nx, x2 + ex - nx, x1 - ex - nx};
	const double ys[4] = {y1 - ey + ny, y2 + ey + ny, y2 + ey - ny, y1 - ey - ny};
	if (length == 0) {
		// A dot as wide as the pen: a pen of 3 at (10, 10) spans 8.5 to 11.5 and covers pixels 9
		// to 11 both ways.
		const double square[4][2] = {{x1 - half, y1 - half},
		                             {x1 + half, y1 - half},
		                             {x1 + half, y1 + half},
		                             {x1 - half, y1 + half}};
		double sx[4], sy[4];
		for (int i = 0; i < 4; i++) {
			sx[i] = square[i][0];
			sy[i] = square[i][1];
		}
		_FillConvex(sx, sy, 4, false, p);
		return;
	}
	_FillConvex(xs, ys, 4, false, p);
}

// Expects end points already rounded to whole pixels. Horizontal and vertical lines become one
// span or one column, which also spares the slope below a division by zero.
void Painter::_StrokeThinLine(double x1, double y1, double x2, double y2, const pattern& p)
{
	if (y1 == y2) {
		_FillSpan(int64(ClampTo(y1, -kMaxCoordinate, kMaxCoordinate)), std::min(x1, x2),
		          std::max(x1, x2), p);
		return;
	}
	if (x1 == x2) {
		const double x = ClampTo(x1, -kMaxCoordinate, kMaxCoordinate);
		_FillPixelRect(int64(x), int64(ClampTo(std::min(y1, y2), -kMaxCoordinate, kMaxCoordinate)),
		               int64(x), int64(ClampTo(std::max(y1, y2), -kMaxCoordinate, kMaxCoordinate)),
		               p);
		return;
	}

	// One pixel per column (or row) of the longer axis, visiting only the
	// columns inside the clip; a point's place on the line does not depend on
	// where clipping starts.
	const bool steep = std::fabs(y2 - y1) > std::fabs(x2 - x1);
	// From here on x is the longer axis, so the slope is at most 1 either way and the line has no
	// gaps.
	if (steep) {
		std::swap(x1, y1);
		std::swap(x2, y2);
	}
	// Ordering the ends makes a line cover the same pixels whichever way it is drawn.
	if (x1 > x2) {
		std::swap(x1, x2);
		std::swap(y1, y2);
	}
	const double slope = (y2 - y1) / (x2 - x1);
	const double low = steep ? fClipFrame.top : fClipFrame.left;
	const double high = steep ? fClipFrame.bottom : fClipFrame.right;
	// The limits reach one past the clip, so a line wholly to one side gets first > last and the
	// loop does not run.
	const int64 first = int64(ClampTo(x1, low, high + 1));
	const int64 last = int64(ClampTo(x2, low - 1, high));
	for (int64 major = first; major <= last; major++) {
		// From (0, 0) to (4, 2) the slope is 0.5 and the minor coordinates are 0, 1, 1, 2, 2. Each
		// is computed from the start, so no error builds up along the line.
		const int64 minor = Floor(y1 + (double(major) - x1) * slope + 0.5);
		if (steep)
			_PlotPixel(minor, major, p);
		else
			_PlotPixel(major, minor, p);
	}
}

// Fills a convex polygon row by row, testing pixel centres. Inclusive counts centres on any edge;
// otherwise those on the right and bottom edges are left out, so a band n pixels wide covers n
// pixels.
void Painter::_FillConvex(const double* xs, const double* ys, int32 count, bool inclusive,
                          const pattern& p)
{
	double top = ys[0], bottom = ys[0];
	for (int32 i = 1; i < count; i++) {
		top = std::min(top, ys[i]);
		bottom = std::max(bottom, ys[i]);
	}
	int64 firstRow, lastRow;
	if (inclusive) {
		firstRow = int64(std::ceil(ClampTo(top - kEdgeSlack, -kMaxCoordinate, kMaxCoordinate)));
		lastRow = Floor(ClampTo(bottom + kEdgeSlack, -kMaxCoordinate, kMaxCoordinate));
	} else {
		firstRow = int64(std::ceil(ClampTo(top, -kMaxCoordinate, kMaxCoordinate)));
		lastRow = int64(std::ceil(ClampTo(bottom, -kMaxCoordinate, kMaxCoordinate))) - 1;
	}
	firstRow = std::max<int64>(firstRow, fClipFrame.top);
	lastRow = std::min<int64>(lastRow, fClipFrame.bottom);

	for (int64 y = firstRow; y <= lastRow; y++) {
		// The row's chord through the polygon, from every edge that spans it.
		double left = HUGE_VAL, right = -HUGE_VAL;
		for (int32 i = 0; i < count; i++) {
			const int32 j = (i + 1) % count;
			const double ya = ys[i], yb = ys[j];
			// Skips edges that do not reach this row.
			if (double(y) < std::min(ya, yb) - kEdgeSlack ||
			    double(y) > std::max(ya, yb) + kEdgeSlack)
				continue;
			// A horizontal edge adds its whole length, and would divide by zero below.
			if (ya == yb) {
				left = std::min(left, std::min(xs[i], xs[j]));
				right = std::max(right, std::max(xs[i], xs[j]));
				continue;
			}
			// The slack lets in rows slightly beyond the edge's ends; clamping keeps the crossing
			// on the edge.
			const double t = ClampTo((double(y) - ya) / (yb - ya), 0.0, 1.0);
			const double x = xs[i] + t * (xs[j] - xs[i]);
			left = std::min(left, x);
			right = std::max(right, x);
		}
		if (left > right)
			continue;
		if (inclusive)
			_FillSpan(y, std::ceil(left - kEdgeSlack), std::floor(right + kEdgeSlack), p);
		else
			_FillSpan(y, std::ceil(left), std::ceil(right) - 1, p);
	}
}

void Painter::FillTriangle(BPoint p1, BPoint p2, BPoint p3, const pattern& p)
{
	if (!_Prepare() || !IsFinite(p1) || !IsFinite(p2) || !IsFinite(p3))
		return;
	const double xs[3] = {PixelCentre(double(p1.x) + fOrigin.x),
	                      PixelCentre(double(p2.x) + fOrigin.x),
	                      PixelCentre(double(p3.x) + fOrigin.x)};
	const double ys[3] = {PixelCentre(double(p1.y) + fOrigin.y),
	                      PixelCentre(double(p2.y) + fOrigin.y),
	                      PixelCentre(double(p3.y) + fOrigin.y)};
	// Inclusive, so the corner pixels belong to the triangle and three equal points still paint
	// one pixel.
	_FillConvex(xs, ys, 3, true, p);
}

void Painter::StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, const pattern& p)
{
	StrokeLine(p1, p2, p);
	StrokeLine(p2, p3, p);
	StrokeLine(p3, p1, p);
}

void Painter::_FillRoundedArea(double left, double top, double right, double bottom, double xRadius,
                               double yRadius, double ringWidth, const pattern& p)
{
	// The shape's outline runs along the outer edges of its edge pixels; a
	// pixel belongs to it when its centre lies on or inside the outline.
	const double outerLeft = left - 0.5, outerRight = right + 0.5;
	const double outerTop = top - 0.5, outerBottom = bottom + 0.5;
	// Clamping to half the size is what turns the infinite radii of the ellipse functions into a
	// full ellipse. Negative radii become 0.
	xRadius = ClampTo(xRadius, 0.0, (outerRight - outerLeft) / 2);
	yRadius = ClampTo(yRadius, 0.0, (outerBottom - outerTop) / 2);

	// Half the chord of a rounded rectangle at row y, measured inwards from
	// its left edge; negative when the row misses it.
	auto inset = [](double y, double shapeTop, double shapeBottom, double rx, double ry) {
		if (y < shapeTop || y > shapeBottom)
			return -1.0;
		// How far the row reaches into a corner's curve; it stays 0 beside the straight part of
		// the side.
		double dy = 0;
		if (y < shapeTop + ry)
			dy = shapeTop + ry - y;
		else if (y > shapeBottom - ry)
			dy = y - (shapeBottom - ry);
		if (dy <= 0 || ry <= 0)
			return 0.0;
		// The ellipse equation solved for x: with both radii 5 and dy 3, the root is 0.8 and the
		// inset is 5 - 4 = 1. The lower bound of 0 protects the square root from rounding errors.
		const double f = std::max(0.0, 1.0 - (dy / ry) * (dy / ry));
		return rx - rx * std::sqrt(f);
	};

	const double innerLeft = outerLeft + ringWidth, innerRight = outerRight - ringWidth;
	const double innerTop = outerTop + ringWidth, innerBottom = outerBottom - ringWidth;
	// The hole's radii shrink with the ring. Once the ring is as wide as a radius, the hole's
	// corners are square.
	const double innerRx = std::max(0.0, xRadius - ringWidth);
	const double innerRy = std::max(0.0, yRadius - ringWidth);
	const bool hasInner = ringWidth > 0 && innerLeft < innerRight && innerTop < innerBottom;

	// The row limits go one past the clip frame on the far side, so a shape above or below the
	// frame gives an empty loop.
	const int64 firstRow = int64(ClampTo(top, fClipFrame.top, fClipFrame.bottom + 1.0));
	const int64 lastRow = int64(ClampTo(bottom, fClipFrame.top - 1.0, fClipFrame.bottom));
	for (int64 y = firstRow; y <= lastRow; y++) {
		const double outer = inset(double(y), outerTop, outerBottom, xRadius, yRadius);
		if (outer < 0)
			continue;
		// Rounding inwards picks the pixels whose centres are within the outline: edges at -0.5
		// and 9.5 give columns 0 to 9.
		const double x0 = std::ceil(outerLeft + outer), x1 = std::floor(outerRight - outer);
		if (ringWidth <= 0) {
			_FillSpan(y, x0, x1, p);
			continue;
		}
		const double inner =
		    hasInner ? inset(double(y), innerTop, innerBottom, innerRx, innerRy) : -1;
		const double i0 = std::ceil(innerLeft + inner), i1 = std::floor(innerRight - inner);
		// The row passes above or below the hole, or the hole is too narrow here to contain a
		// pixel centre, so the row is drawn whole.
		if (inner < 0 || i0 > i1) {
			_FillSpan(y, x0, x1, p);
			continue;
		}
		// The parts left and right of the hole columns i0 to i1; either may be empty, which
		// _FillSpan() ignores.
		_FillSpan(y, x0, std::min(x1, i0 - 1), p);
		_FillSpan(y, std::max(x0, i1 + 1), x1, p);
	}
}

void Painter::FillEllipse(BRect rect, const pattern& p)
{
	double left, top, right, bottom;
	if (!_Prepare() || !_PixelEdges(rect, &left, &top, &right, &bottom))
		return;
	_FillRoundedArea(left, top, right, bottom, HUGE_VAL, HUGE_VAL, 0, p);
}

void Painter::StrokeEllipse(BRect rect, const pattern& p)
{
	double left, top, right, bottom;
	if (!_Prepare() || !_PixelEdges(rect, &left, &top, &right, &bottom))
		return;
	// The ring is at least one pixel wide, but unlike in StrokeRect() a fractional pen size is not
	// rounded.
	_FillRoundedArea(left, top, right, bottom, HUGE_VAL, HUGE_VAL,
	                 std::max(1.0, std::min(double(fPenSize), 1e6)), p);
}

void Painter::FillRoundRect(BRect rect, float xRadius, float yRadius, const pattern& p)
{
	double left, top, right, bottom;
	if (!_Prepare() || !_PixelEdges(rect, &left, &top, &right, &bottom))
		return;
	// A radius that is infinite or NaN gives square corners.
	_FillRoundedArea(left, top, right, bottom, std::isfinite(xRadius) ? xRadius : 0,
	                 std::isfinite(yRadius) ? yRadius : 0, 0, p);
}

void Painter::StrokeRoundRect(BRect rect, float xRadius, float yRadius, const pattern& p)
{
	double left, top, right, bottom;
	if (!_Prepare() || !_PixelEdges(rect, &left, &top, &right, &bottom))
		return;
	_FillRoundedArea(left, top, right, bottom, std::isfinite(xRadius) ? xRadius : 0,
	                 std::isfinite(yRadius) ? yRadius : 0,
	                 std::max(1.0, std::min(double(fPenSize), 1e6)), p);
}

#if defined(__SSE2__)
namespace {

// Each 16-bit lane x / 255, for x < 65535.
inline __m128i Div255(__m128i x)
{
	return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)),
	                      8);
}

// Mix() of four pixels by their coverage, exactly: no lane exceeds 16 bits.
inline void BlendFour(uint32* pixels, const uint8* coverage, uint32 color, uint32 colorAlpha,
                      bool composite)
{
	uint32 fourCoverages;
	memcpy(&fourCoverages, coverage, 4);
	// Mixing with alpha 0 would give back the same pixels, so the shortcut changes nothing.
	if (fourCoverages == 0)
		return;
	const __m128i zero = _mm_setzero_si128();
	__m128i alpha = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(fourCoverages)), zero);
	// The same (coverage * alpha + 127) / 255 as in the one-pixel loop, so both paths agree. For
	// an opaque colour it would give the coverage back unchanged.
	if (colorAlpha != 255) {
		alpha = Div255(_mm_add_epi16(_mm_mullo_epi16(alpha, _mm_set1_epi16(int16(colorAlpha))),
		                             _mm_set1_epi16(127)));
	}
	// a0 a0 a1 a1 a2 a2 a3 a3, then each pixel's alpha in its four lanes.
	const __m128i pairs = _mm_unpacklo_epi16(alpha, alpha);
	const __m128i alphaLow = _mm_unpacklo_epi32(pairs, pairs);
	const __m128i alphaHigh = _mm_unpackhi_epi32(pairs, pairs);
	const __m128i full = _mm_set1_epi16(255);
	// Composite alpha is a + (d * (255 - a) + 127) / 255: the mix of 255.
	const __m128i source =
	    _mm_unpacklo_epi8(_mm_set1_epi32(int((color & 0x00ffffff) | 0xff000000)), zero);
	const __m128i dest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
	const __m128i round = _mm_set1_epi16(127);
	auto mix = [&](__m128i d, __m128i a) {
		// The products are at most 65025, so their low 16 bits hold them completely when read as
		// unsigned.
		const __m128i x = _mm_add_epi16(
		    _mm_add_epi16(_mm_mullo_epi16(source, a), _mm_mullo_epi16(d, _mm_sub_epi16(full, a))),
		    round);
		return Div255(x);
	};
	__m128i result = _mm_packus_epi16(mix(_mm_unpacklo_epi8(dest, zero), alphaLow),
	                                  mix(_mm_unpackhi_epi8(dest, zero), alphaHigh));
	// Puts back the destination's alpha, which the mix above has changed along with the colours.
	if (!composite) {
		const __m128i alphaBits = _mm_set1_epi32(int(0xff000000));
		result = _mm_or_si128(_mm_andnot_si128(alphaBits, result), _mm_and_si128(alphaBits, dest));
	}
	_mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), result);
}

} // namespace
#endif

void Painter::_BlendGlyph(const GlyphBitmap& glyph, int64 x, int64 y)
{
	// x, y: the bitmap's top-left pixel.
	const int64 right = x + glyph.width - 1, bottom = y + glyph.rows - 1;
	if (right < fClipFrame.left || x > fClipFrame.right || bottom < fClipFrame.top ||
	    y > fClipFrame.bottom)
		return;

	// Erasing draws text in the low colour. Modes other than erase, invert and alpha all blend the
	// high colour by coverage.
	const uint32 color = PackColor(fMode == B_OP_ERASE ? fLowColor : fHighColor);
	const bool invert = fMode == B_OP_INVERT;
	const bool alphaMode = fMode == B_OP_ALPHA;
	// Outside B_OP_ALPHA the coverage is also added to the destination's alpha, so text shows up
	// on a transparent target.
	const bool composite = !alphaMode || fAlphaFunction == B_ALPHA_COMPOSITE;
	const uint32 colorAlpha = alphaMode ? (color >> 24) : 255;

	for (auto r = FirstAtOrBelow(fClipRects, y); r != fClipRects.end() && r->top <= bottom; ++r) {
		const int64 x0 = std::max<int64>(x, r->left), x1 = std::min<int64>(right, r->right);
		const int64 y0 = std::max<int64>(y, r->top), y1 = std::min<int64>(bottom, r->bottom);
		for (int64 row = y0; row <= y1; row++) {
			uint32* pixels = fTarget->Row(int32(row));
			// Coverage rows are packed, glyph.width bytes apart. The offset counts from the
			// bitmap's own top, so clipping skips rows instead of shifting them.
			const uint8* coverage = glyph.coverage + (row - y) * glyph.width;
			int64 column = x0;
#if defined(__SSE2__)
			if (!invert) {
				for (; column + 3 <= x1; column += 4)
					BlendFour(pixels + column, coverage + (column - x), color, colorAlpha,
					          composite);
				if (column <= x1 && column + 3 <= r->right) {
					// The last few: the pixels after them are in the clip and
					// get no coverage, so they keep their colour.
					uint8 last[4] = {0, 0, 0, 0};
					// Copies just the remaining bytes, as reading four could run past the end of
					// the bitmap.
					memcpy(last, coverage + (column - x), size_t(x1 - column + 1));
					BlendFour(pixels + column, last, color, colorAlpha, composite);
					column = x1 + 1;
				}
			}
#endif
			for (; column <= x1; column++) {
				const uint32 c = coverage[column - x];
				if (c == 0)
					continue;
				uint32& pixel = pixels[column];
				if (invert) {
					// Inversion cannot be partial, so pixels at least half covered are flipped and
					// the rest stay.
					if (c >= 128)
						pixel = Invert(pixel);
					continue;
				}
				if (c == 255 && colorAlpha == 255) {
					// What Mix() gives for full coverage.
					pixel = (color & 0x00ffffff) | (composite ? 0xff000000 : (pixel & 0xff000000));
					continue;
				}
				pixel = Mix(color, pixel, (c * colorAlpha + 127) / 255, composite);
			}
		}
	}
}

// Returns the width the text takes, even when nothing can be drawn because of the clip or the
// position.
float Painter::DrawString(const char* text, int32 length, BPoint baseline, const BFont& font,
                          const escapement_delta* delta)
{
	if (text == NULL || length <= 0)
		return 0;
	FontFace* face = FontEngine::FaceOf(font);
	const float size = FontEngine::SizeOf(font);
	const bool draw = _Prepare() && IsFinite(baseline);

	// The row named by the baseline holds the bottom row of letters without
	// descenders.
	const double originX = double(baseline.x) + fOrigin.x;
	// Rounded once, so all glyphs of the string stand on the same row.
	const double baseRow = PixelCentre(double(baseline.y) + fOrigin.y);
	float advance = 0;
	for (int32 i = 0; i < length && text[i] != '\0';) {
		const uint32 codePoint = DecodeUtf8(text, length, &i);
		GlyphBitmap glyph;
		float glyphAdvance;
		// Control characters are not drawn but their advance still counts.
		if (draw && codePoint >= 0x20) {
			if (face->Glyph(codePoint, size, &glyph, &glyphAdvance) && glyph.width > 0 &&
			    glyph.rows > 0) {
				// The exact sum is rounded anew for each glyph, so rounding errors do not add up
				// along the string.
				const double penX = PixelCentre(originX + advance);
				if (std::fabs(penX) < kMaxCoordinate && std::fabs(baseRow) < kMaxCoordinate)
					_BlendGlyph(glyph, int64(penX) + glyph.left, int64(baseRow) + 1 - glyph.top);
			}
		} else {
			glyphAdvance = face->Advance(codePoint, size);
		}
		advance += glyphAdvance;
		// The extra spacing follows the character just measured, including the last one, and is
		// part of the returned width.
		if (delta != NULL)
			advance += codePoint == ' ' ? delta->space : delta->nonspace;
	}
	return advance;
}

// Copies a source rectangle to a target rectangle, picking the nearest earlier source pixel when
// the sizes differ. The sizes must be positive, as they are divisors.
void Painter::_Blit(const Framebuffer& source, int64 sourceLeft, int64 sourceTop, int64 sourceWidth,
                    int64 sourceHeight, int64 destLeft, int64 destTop, int64 destWidth,
                    int64 destHeight, bool forceCopy)
{
	const int64 destRight = destLeft + destWidth - 1, destBottom = destTop + destHeight - 1;
	const drawing_mode mode = forceCopy ? B_OP_COPY : fMode;
	const bool composite = fAlphaFunction == B_ALPHA_COMPOSITE;
	const uint32 constantAlpha = fHighColor.alpha;
	const bool scaled = sourceWidth != destWidth || sourceHeight != destHeight;

	for (auto r = FirstAtOrBelow(fClipRects, std::max<int64>(destTop, fClipFrame.top));
	     r != fClipRects.end() && r->top <= destBottom; ++r) {
		const int64 x0 = std::max<int64>(destLeft, r->left);
		const int64 x1 = std::min<int64>(destRight, r->right);
		const int64 y0 = std::max<int64>(destTop, r->top);
		const int64 y1 = std::min<int64>(destBottom, r->bottom);
		for (int64 y = y0; y <= y1; y++) {
			// Measured from the rectangle's own top, not from the clip, so clipping does not shift
			// the picture. Scaling 2 rows to 6 reads rows 0, 0, 0, 1, 1, 1.
			const int64 sy =
			    sourceTop + (scaled ? (y - destTop) * sourceHeight / destHeight : y - destTop);
			// Where the source has no pixel, the target keeps its own.
			if (sy < 0 || sy >= source.Height())
				continue;
			const uint32* sourceRow = source.Row(int32(sy));
			uint32* destRow = fTarget->Row(int32(y));
			for (int64 x = x0; x <= x1; x++) {
				const int64 sx =
				    sourceLeft + (scaled ? (x - destLeft) * sourceWidth / destWidth : x - destLeft);
				if (sx < 0 || sx >= source.Width())
					continue;
				const uint32 pixel = sourceRow[sx];
				switch (mode) {
				case B_OP_OVER:
					// Skips fully transparent pixels; partly transparent ones are copied as they
					// are, without blending.
					if ((pixel >> 24) != 0)
						destRow[x] = pixel;
					break;
				case B_OP_ALPHA: {
					const uint32 alpha =
					    fSourceAlpha == B_CONSTANT_ALPHA ? constantAlpha : (pixel >> 24);
					destRow[x] = Mix(pixel, destRow[x], alpha, composite);
					break;
				}
				// The remaining modes copy the pixel, alpha included.
				default:
					destRow[x] = pixel;
					break;
				}
			}
		}
	}
}

void Painter::BlitFrom(const Framebuffer& source, BRect sourceRect, BRect destRect)
{
	double left, top, right, bottom;
	if (!_Prepare() || !_PixelEdges(destRect, &left, &top, &right, &bottom) ||
	    !sourceRect.IsValid() || !IsFinite(sourceRect))
		return;
	// The source rectangle is in the source's own pixels, so the origin is added to the
	// destination alone.
	const int64 sl = PixelCoordinate(sourceRect.left), st = PixelCoordinate(sourceRect.top);
	const int64 sw = PixelCoordinate(sourceRect.right) - sl + 1;
	const int64 sh = PixelCoordinate(sourceRect.bottom) - st + 1;
	const int64 dl = PixelCoordinate(left), dt = PixelCoordinate(top);
	const int64 dw = PixelCoordinate(right) - dl + 1, dh = PixelCoordinate(bottom) - dt + 1;
	if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
		return;

	if (&source == fTarget) {
		// Reads pixels anywhere.
		FlushBackgrounds();
		// Without a copy, overlapping rectangles would read pixels this blit has already written.
		const Framebuffer copy(source);
		_Blit(copy, sl, st, sw, sh, dl, dt, dw, dh, false);
		return;
	}
	_Blit(source, sl, st, sw, sh, dl, dt, dw, dh, false);
}

void Painter::CopyBits(BRect source, BRect dest)
{
	double sl, st, sr, sb, dl, dt, dr, db;
	if (!_Prepare() || !_PixelEdges(source, &sl, &st, &sr, &sb) ||
	    !_PixelEdges(dest, &dl, &dt, &dr, &db))
		return;

	// Reads pixels outside the clip.
	FlushBackgrounds();
	// Take the source pixels that exist out first, so that overlapping
	// moves read the old pixels.
	const int64 left = std::max<int64>(0, PixelCoordinate(sl));
	const int64 top = std::max<int64>(0, PixelCoordinate(st));
	const int64 right = std::min<int64>(fTarget->Width() - 1, PixelCoordinate(sr));
	const int64 bottom = std::min<int64>(fTarget->Height() - 1, PixelCoordinate(sb));
	if (left > right || top > bottom)
		return;
	Framebuffer saved(int32(right - left + 1), int32(bottom - top + 1));
	for (int64 y = top; y <= bottom; y++) {
		memcpy(saved.Row(int32(y - top)), fTarget->Row(int32(y)) + left,
		       size_t(right - left + 1) * 4);
	}

	// The sizes are those of the full rectangles, not of the part saved, so trimming at the
	// target's edge does not change the scale.
	const int64 sw = PixelCoordinate(sr) - PixelCoordinate(sl) + 1;
	const int64 sh = PixelCoordinate(sb) - PixelCoordinate(st) + 1;
	const int64 dw = PixelCoordinate(dr) - PixelCoordinate(dl) + 1;
	const int64 dh = PixelCoordinate(db) - PixelCoordinate(dt) + 1;
	// The start may be negative: with a source beginning at column -5, saved starts at column 0,
	// the offset is -5, and unscaled the first five columns of the destination stay as they are.
	// The drawing mode is ignored.
	_Blit(saved, PixelCoordinate(sl) - left, PixelCoordinate(st) - top, sw, sh, PixelCoordinate(dl),
	      PixelCoordinate(dt), dw, dh, true);
}

} // namespace BPrivate
