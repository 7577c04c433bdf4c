#pragma once

// Internal to the platform layer: draws the Be primitives into a Framebuffer.
//
// Coordinates are view coordinates; the origin offset turns them into
// framebuffer pixels (pixel = coordinate + origin). A float coordinate names
// the pixel floor(v + 0.5), so whole numbers name their pixel exactly and
// tiny float errors do not move an edge. Pixel (x, y) is the square
// [x, x + 1) x [y, y + 1); a rectangle covers its edge pixels, so
// BRect(0, 0, 9, 9) fills 10 x 10 pixels. Invalid rectangles draw nothing.
//
// Nothing is ever written outside the clip region (in framebuffer pixels)
// or outside the framebuffer. Coordinates of any size are safe: work is
// bounded by the clipped area, not by the size of the shape.
//
// Patterns are aligned to framebuffer pixels: pixel (x, y) takes bit
// 7 - (x & 7) of data[y & 7]; a set bit is the high colour, a clear bit the
// low colour. How that colour reaches the pixel depends on the drawing mode:
//   B_OP_COPY      high and low colour are written
//   B_OP_OVER      high is written, low leaves the pixel
//   B_OP_ERASE     high bits write the low colour, low bits leave the pixel
//   B_OP_INVERT    high bits invert the pixel's colour, low bits leave it
//   B_OP_SELECT    high bits swap pixels equal to high or low colour
//   B_OP_ADD, B_OP_SUBTRACT, B_OP_MIN, B_OP_MAX, B_OP_BLEND
//                  the pattern colour combined with the pixel per component
//                  (saturating add/subtract, min, max, average)
//   B_OP_ALPHA     the pattern colour blended over the pixel by the colour's
//                  alpha; B_ALPHA_COMPOSITE also combines the alphas,
//                  B_ALPHA_OVERLAY keeps the pixel's alpha.
// Text is blended by glyph coverage in the high colour (the low colour in
// B_OP_ERASE; B_OP_ALPHA also scales by the colour's alpha); B_OP_INVERT
// inverts the pixels a glyph covers by more than half.

#include <Font.h>
#include <Region.h>

#include "Framebuffer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace BPrivate {

struct GlyphBitmap;

class Painter
{
public:
	// target may be NULL; nothing is drawn until it is set.
	explicit Painter(Framebuffer* target = NULL);

	// Also resets the clip to the whole target.
	void SetTarget(Framebuffer* target);
	Framebuffer* Target() const { return fTarget; }

	void SetOrigin(BPoint origin)
	{
		fOrigin = origin;
		fOriginIsWhole = std::fabs(origin.x) < kWholeLimit && std::fabs(origin.y) < kWholeLimit;
		fOriginX = fOriginIsWhole ? int32(origin.x) : 0;
		fOriginY = fOriginIsWhole ? int32(origin.y) : 0;
		fOriginIsWhole =
		    fOriginIsWhole && float(fOriginX) == origin.x && float(fOriginY) == origin.y;
	}
	BPoint Origin() const { return fOrigin; }

	// The clip is in framebuffer pixels; it is intersected with the target's
	// bounds (also when the target is resized later).
	void SetClipping(const BRegion& clip);
	// The same for a clip of one rectangle, without region arithmetic.
	void SetClipping(const clipping_rect& clip)
	{
		fHasUserClip = true;
		fUserClipIsRect = true;
		fUserRect = clip;
		fClipOwesNothing = false;
		if (fTarget != NULL && fClipRects.size() == 1 && fTarget->Width() == fClipWidth &&
		    fTarget->Height() == fClipHeight) {
			// Replaces a clip of one rectangle, as each view of an update does.
			const clipping_rect r = {std::max(clip.left, 0), std::max(clip.top, 0),
			                         std::min(clip.right, fClipWidth - 1),
			                         std::min(clip.bottom, fClipHeight - 1)};
			if (r.left <= r.right && r.top <= r.bottom) {
				fClipRects[0] = r;
				fClipFrame = r;
				fClipRegionValid = false;
				return;
			}
		}
		_SetClipRect();
	}
	void ClearClipping();
	// The clip in effect: the one set, within the target's bounds.
	const BRegion& Clipping();

	void SetHighColor(rgb_color color) { fHighColor = color; }
	rgb_color HighColor() const { return fHighColor; }
	void SetLowColor(rgb_color color) { fLowColor = color; }
	rgb_color LowColor() const { return fLowColor; }
	// Sizes below 1 draw one-pixel lines.
	void SetPenSize(float size) { fPenSize = size; }
	float PenSize() const { return fPenSize; }
	void SetDrawingMode(drawing_mode mode) { fMode = mode; }
	drawing_mode DrawingMode() const { return fMode; }
	void SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc)
	{
		fSourceAlpha = srcAlpha;
		fAlphaFunction = alphaFunc;
	}
	source_alpha SourceAlpha() const { return fSourceAlpha; }
	alpha_function AlphaFunction() const { return fAlphaFunction; }

	// Backgrounds. FillBackground() writes the colour to every pixel of the
	// clip, whatever the mode. BeginBackground() promises the same, but may
	// write the colour later: where something draws over the clip, it is
	// written first; where a FillBackground() inside the clip comes first,
	// it is never written (children that cover their parent). What is left
	// is written by the matching EndBackground(). Levels nest. So what the
	// pixels show is as if the colour had been written at once.
	void FillBackground(rgb_color color);
	void BeginBackground(rgb_color color);
	void EndBackground();
	// Writes every colour still owed.
	void FlushBackgrounds();

	void FillRect(BRect rect, const pattern& p = B_SOLID_HIGH);
	// A frame of the pen size inside the rectangle.
	void StrokeRect(BRect rect, const pattern& p = B_SOLID_HIGH);
	// The region is in view coordinates, like the rectangles.
	void FillRegion(const BRegion& region, const pattern& p = B_SOLID_HIGH);
	// Inverts the colour of every pixel of the rectangle, whatever the mode.
	void InvertRect(BRect rect);

	// Both end points are drawn. Wider pens draw a band of the pen size
	// centred on the line that also covers the end pixels.
	void StrokeLine(BPoint start, BPoint end, const pattern& p = B_SOLID_HIGH);

	// The triangle's pixels include those its edges pass through the centres of.
	void FillTriangle(BPoint p1, BPoint p2, BPoint p3, const pattern& p = B_SOLID_HIGH);
	void StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, const pattern& p = B_SOLID_HIGH);

	// The pixels whose centres lie inside the polygon (non-zero winding)
	// or on its outline, each drawn once. In PainterPolygon.cpp.
	void FillPolygon(const BPoint* points, int32 count, const pattern& p = B_SOLID_HIGH);
	// Lines of the pen size between consecutive points, and back to the
	// first when closed.
	void StrokePolygon(const BPoint* points, int32 count, bool closed,
	                   const pattern& p = B_SOLID_HIGH);

	// The ellipse inscribed in the rectangle's pixels.
	void FillEllipse(BRect rect, const pattern& p = B_SOLID_HIGH);
	// A ring of the pen size inside the ellipse's edge.
	void StrokeEllipse(BRect rect, const pattern& p = B_SOLID_HIGH);

	// Corners are quarter ellipses with the given radii.
	void FillRoundRect(BRect rect, float xRadius, float yRadius, const pattern& p = B_SOLID_HIGH);
	void StrokeRoundRect(BRect rect, float xRadius, float yRadius, const pattern& p = B_SOLID_HIGH);

	// Draws length bytes of UTF-8 text (fewer if a NUL comes first) with the
	// start of its baseline at the given point, and returns the pen advance,
	// which equals font.StringWidth(text, length) (plus the delta's extra
	// spacing when one is given).
	float DrawString(const char* text, int32 length, BPoint baseline, const BFont& font,
	                 const escapement_delta* delta = NULL);

	// Copies source pixels sourceRect (in the source's pixels) into
	// destRect (view coordinates), scaling with the nearest pixel if the sizes
	// differ. B_OP_COPY copies, B_OP_OVER skips fully transparent pixels,
	// B_OP_ALPHA blends by the source's alpha; other modes copy.
	void BlitFrom(const Framebuffer& source, BRect sourceRect, BRect destRect);
	// Moves the pixels of source (view coordinates) to dest, which has the
	// same size, within the target; overlap is handled. Pixels are written
	// only inside the clip, and are read only from inside the framebuffer.
	void CopyBits(BRect source, BRect dest);

private:
	// Also writes any owed background the clip reaches, so call it before
	// writing pixels.
	bool _Prepare()
	{
		const bool ready = _ClipReady();
		if (ready && fOwedCount > 0 && !fClipOwesNothing)
			_PayOwed(fClipFrame);
		return ready;
	}
	// Whether the clip in effect is set up and not empty.
	bool _ClipReady()
	{
		if (fTarget == NULL || fTarget->Width() != fClipWidth || fTarget->Height() != fClipHeight)
			return _PrepareSlow();
		return !fClipRects.empty();
	}
	bool _PrepareSlow();
	void _UpdateClip();
	void _SetClipRect();
	bool _ClipContains(int64 x, int64 y) const;

	// A background colour not yet written: area less covered, where covered
	// is the union of two rectangles that grows as children fill their clip
	// in rows (left to right, top to bottom) or columns.
	struct Owed
	{
		clipping_rect area;
		uint32 color;
		clipping_rect block;
		clipping_rect strip;
		bool paid;
	};
	void _PayOwed(const clipping_rect& clip);
	// The next child of a row, right after the last one: what _Cover()
	// does most, without a call.
	static bool _Continues(Owed& owed, const clipping_rect& r)
	{
		clipping_rect& s = owed.strip;
		const clipping_rect& a = owed.area;
		if (r.top != s.top || r.bottom != s.bottom || r.left != s.right + 1 || r.right > a.right)
			return false;
		s.right = r.right;
		clipping_rect& b = owed.block;
		if (s.left == b.left && s.right == b.right) {
			b.bottom = s.bottom;
			s = {0, 0, -1, -1};
		}
		return true;
	}
	// Whether rect is covered already; _Cover() does the rest.
	static bool _Holds(const Owed& owed, const clipping_rect& rect)
	{
		const clipping_rect& b = owed.block;
		const clipping_rect& s = owed.strip;
		return (rect.left >= b.left && rect.right <= b.right && rect.top >= b.top &&
		        rect.bottom <= b.bottom) ||
		       (rect.left >= s.left && rect.right <= s.right && rect.top >= s.top &&
		        rect.bottom <= s.bottom);
	}
	void _Pay(Owed& owed);
	bool _Cover(Owed& owed, clipping_rect rect);
	void _FillOwed(const Owed& owed, const clipping_rect& rect);
	void _RowOp(int32 y, int32 left, int32 right, const pattern& p);
	// Pixel coordinates; clipped here.
	void _FillPixelRect(int64 left, int64 top, int64 right, int64 bottom, const pattern& p);
	void _FillSpan(int64 y, double left, double right, const pattern& p);
	void _PlotPixel(int64 x, int64 y, const pattern& p);
	// Pixel-centre coordinates. Inclusive fills take the pixels on the edge,
	// the others take a pixel only if its centre lies before the right and
	// bottom edges.
	void _FillConvex(const double* xs, const double* ys, int32 count, bool inclusive,
	                 const pattern& p);
	// The pixels of a rounded rectangle given by pixel edges (inclusive), less
	// those of the same shape inset by ringWidth when ringWidth > 0.
	void _FillRoundedArea(double left, double top, double right, double bottom, double xRadius,
	                      double yRadius, double ringWidth, const pattern& p);
	bool _PixelEdges(BRect rect, double* left, double* top, double* right, double* bottom) const;
	// The same in whole pixels for a rectangle of whole, moderate
	// coordinates at a whole origin, as most are; false for the others,
	// which _PixelEdges() takes.
	bool _WholeEdges(BRect rect, int64* left, int64* top, int64* right, int64* bottom) const
	{
		if (!fOriginIsWhole || !(std::fabs(rect.left) < kWholeLimit) ||
		    !(std::fabs(rect.top) < kWholeLimit) || !(std::fabs(rect.right) < kWholeLimit) ||
		    !(std::fabs(rect.bottom) < kWholeLimit))
			return false;
		const int32 l = int32(rect.left), t = int32(rect.top);
		const int32 r = int32(rect.right), b = int32(rect.bottom);
		if (float(l) != rect.left || float(t) != rect.top || float(r) != rect.right ||
		    float(b) != rect.bottom)
			return false;
		*left = int64(l) + fOriginX;
		*top = int64(t) + fOriginY;
		*right = int64(r) + fOriginX;
		*bottom = int64(b) + fOriginY;
		return true;
	}
	bool _RectPixels(BRect rect, int64* l, int64* t, int64* r, int64* b) const;
	// Far inside the clamping of PixelCoordinate().
	static const int32 kWholeLimit = 1 << 27;
	void _StrokeThinLine(double x1, double y1, double x2, double y2, const pattern& p);
	void _BlendGlyph(const GlyphBitmap& glyph, int64 x, int64 y);
	void _Blit(const Framebuffer& source, int64 sourceLeft, int64 sourceTop, int64 sourceWidth,
	           int64 sourceHeight, int64 destLeft, int64 destTop, int64 destWidth, int64 destHeight,
	           bool forceCopy);

	Framebuffer* fTarget;
	BPoint fOrigin;
	int32 fOriginX;
	int32 fOriginY;
	bool fOriginIsWhole;
	BRegion fUserClip;
	bool fHasUserClip;
	// A user clip of one rectangle is kept here instead of in fUserClip.
	bool fUserClipIsRect;
	clipping_rect fUserRect;
	// fClip is made from fClipRects only when asked for.
	BRegion fClip;
	bool fClipRegionValid;
	std::vector<clipping_rect> fClipRects;
	clipping_rect fClipFrame;
	int32 fClipWidth;
	int32 fClipHeight;
	rgb_color fHighColor;
	rgb_color fLowColor;
	float fPenSize;
	drawing_mode fMode;
	source_alpha fSourceAlpha;
	alpha_function fAlphaFunction;
	// Levels of BeginBackground(); fOwedCount of them not yet paid.
	std::vector<Owed> fOwed;
	int32 fOwedCount;
	// Set when no level owes anything inside the clip, until the clip or the
	// levels change.
	bool fClipOwesNothing;
};

} // namespace BPrivate
