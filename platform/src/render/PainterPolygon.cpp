// Polygons, apart from the other primitives: they need a general scanline
// fill, which the convex shapes do without.

#include "Painter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace BPrivate {

namespace {

const double kSlack = 1e-6;
// Beyond any clip; keeps conversions to int64 defined for huge coordinates.
const double kFar = double(int64(1) << 40);

double Clamped(double v, double low, double high)
{
	return v < low ? low : (v > high ? high : v);
}

struct Crossing
{
	double x;
	int32 winding;
};

struct Span
{
	int64 left;
	int64 right;
};

} // namespace

void Painter::FillPolygon(const BPoint* points, int32 count, const pattern& p)
{
	if (points == NULL || count <= 0 || !_Prepare())
		return;
	// 1. Vertices in pixel-centre coordinates, as the other shapes snap them.
	std::vector<double> xs(static_cast<size_t>(count)), ys(static_cast<size_t>(count));
	double top = HUGE_VAL, bottom = -HUGE_VAL;
	for (int32 i = 0; i < count; i++) {
		if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y))
			return;
		xs[i] = std::floor(double(points[i].x) + fOrigin.x + 0.5);
		ys[i] = std::floor(double(points[i].y) + fOrigin.y + 0.5);
		top = std::min(top, ys[i]);
		bottom = std::max(bottom, ys[i]);
	}
	const int64 firstRow =
	    std::max<int64>(int64(std::ceil(Clamped(top, -kFar, kFar) - kSlack)), fClipFrame.top);
	const int64 lastRow = std::min<int64>(int64(std::floor(Clamped(bottom, -kFar, kFar) + kSlack)),
	                                      fClipFrame.bottom);
	const double clipLeft = double(fClipFrame.left) - 1, clipRight = double(fClipFrame.right) + 1;

	std::vector<Crossing> crossings;
	std::vector<Span> spans;
	for (int64 y = firstRow; y <= lastRow; y++) {
		crossings.clear();
		spans.clear();
		const double row = double(y);
		auto addSpan = [&](double left, double right) {
			const int64 l = int64(std::ceil(Clamped(left, clipLeft, clipRight) - kSlack));
			const int64 r = int64(std::floor(Clamped(right, clipLeft, clipRight) + kSlack));
			if (l <= r)
				spans.push_back({l, r});
		};
		// 2. The interior: edges that cross the row (half open, so a vertex
		// counts once), walked in order with their winding.
		for (int32 i = 0; i < count; i++) {
			const int32 j = (i + 1) % count;
			const double ya = ys[i], yb = ys[j];
			if (ya == yb) {
				// 3. The outline on the row: horizontal edges and points.
				if (ya == row)
					addSpan(std::min(xs[i], xs[j]), std::max(xs[i], xs[j]));
				continue;
			}
			const double low = std::min(ya, yb), high = std::max(ya, yb);
			if (row < low || row > high)
				continue;
			const double x = xs[i] + (row - ya) / (yb - ya) * (xs[j] - xs[i]);
			addSpan(x, x);
			if (row < high)
				crossings.push_back({x, yb > ya ? 1 : -1});
		}
		std::sort(crossings.begin(), crossings.end(),
		          [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
		int32 winding = 0;
		double start = 0;
		for (const Crossing& crossing : crossings) {
			const int32 before = winding;
			winding += crossing.winding;
			if (before == 0 && winding != 0)
				start = crossing.x;
			else if (before != 0 && winding == 0)
				addSpan(start, crossing.x);
		}
		// 4. Each pixel once, so that inverting and blending modes are right.
		std::sort(spans.begin(), spans.end(),
		          [](const Span& a, const Span& b) { return a.left < b.left; });
		for (size_t i = 0; i < spans.size();) {
			Span merged = spans[i++];
			while (i < spans.size() && spans[i].left <= merged.right + 1)
				merged.right = std::max(merged.right, spans[i++].right);
			_FillSpan(y, double(merged.left), double(merged.right), p);
		}
	}
}

void Painter::StrokePolygon(const BPoint* points, int32 count, bool closed, const pattern& p)
{
	if (points == NULL || count <= 0)
		return;
	if (count == 1) {
		StrokeLine(points[0], points[0], p);
		return;
	}
	for (int32 i = 0; i + 1 < count; i++)
		StrokeLine(points[i], points[i + 1], p);
	if (closed && count > 2)
		StrokeLine(points[count - 1], points[0], p);
}

} // namespace BPrivate
