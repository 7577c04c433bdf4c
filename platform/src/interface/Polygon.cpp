/*
 * Keeps a growing array of points together with the smallest rectangle around them. Constructors,
 * assignment and AddPoints() all go through _AddPoints(), which extends the array and the bounds
 * together. MapTo() must likewise transform both, since Frame() returns the stored bounds without
 * recomputing them.
 */
#include <Polygon.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

BPolygon::BPolygon(const BPoint* points, int32 count) : fPoints(NULL), fCount(0), fBounds()
{
	_AddPoints(points, count);
}

BPolygon::BPolygon(const BPolygon& other) : fPoints(NULL), fCount(0), fBounds()
{
	_AddPoints(other.fPoints, other.fCount);
}

BPolygon::BPolygon(const BPolygon* other) : fPoints(NULL), fCount(0), fBounds()
{
	if (other != NULL)
		_AddPoints(other->fPoints, other->fCount);
}

BPolygon::BPolygon() : fPoints(NULL), fCount(0), fBounds() {}

BPolygon::~BPolygon()
{
	delete[] fPoints;
}

BPolygon& BPolygon::operator=(const BPolygon& other)
{
	// Self-assignment would otherwise free the points that are about to be copied.
	if (this != &other) {
		delete[] fPoints;
		fPoints = NULL;
		fCount = 0;
		fBounds = BRect();
		_AddPoints(other.fPoints, other.fCount);
	}
	return *this;
}

BRect BPolygon::Frame() const
{
	return fBounds;
}

void BPolygon::AddPoints(const BPoint* points, int32 count)
{
	_AddPoints(points, count);
}

void BPolygon::_AddPoints(const BPoint* points, int32 count)
{
	// The last test is written as a subtraction so that the check for exceeding int32 cannot
	// itself overflow. Rejected input and a failed allocation both leave the polygon as it was.
	if (points == NULL || count <= 0 || count > INT32_MAX - fCount)
		return;
	BPoint* grown = new (std::nothrow) BPoint[size_t(fCount) + size_t(count)];
	if (grown == NULL)
		return;
	std::copy(fPoints, fPoints + fCount, grown);
	std::copy(points, points + count, grown + fCount);
	for (int32 i = 0; i < count; i++) {
		const BPoint point = points[i];
		// The first point of an empty polygon sets the bounds outright, because there is no
		// earlier rectangle to extend.
		if (fCount == 0 && i == 0) {
			fBounds.Set(point.x, point.y, point.x, point.y);
			continue;
		}
		fBounds.left = std::min(fBounds.left, point.x);
		fBounds.top = std::min(fBounds.top, point.y);
		fBounds.right = std::max(fBounds.right, point.x);
		fBounds.bottom = std::max(fBounds.bottom, point.y);
	}
	// Freed only after copying, so the input may point into the polygon's own array.
	delete[] fPoints;
	fPoints = grown;
	fCount += count;
}

int32 BPolygon::CountPoints() const
{
	return fCount;
}

void BPolygon::MapTo(BRect source, BRect destination)
{
	if (fCount == 0 || !source.IsValid())
		return;
	// A source with no width cannot be scaled, so a factor of 1 just shifts the points; height
	// works the same way.
	const float sx = source.Width() > 0 ? destination.Width() / source.Width() : 1;
	const float sy = source.Height() > 0 ? destination.Height() / source.Height() : 1;
	auto map = [&](BPoint point) {
		// With a source from 0 to 10 and a destination from 100 to 120, sx is 2 and x = 5 maps to
		// 110.
		return BPoint(destination.left + (point.x - source.left) * sx,
		              destination.top + (point.y - source.top) * sy);
	};
	for (int32 i = 0; i < fCount; i++)
		fPoints[i] = map(fPoints[i]);
	const BPoint leftTop = map(fBounds.LeftTop()), rightBottom = map(fBounds.RightBottom());
	// An inverted destination gives a negative scale that swaps the corners, so min and max put
	// them back in order.
	fBounds.Set(std::min(leftTop.x, rightBottom.x), std::min(leftTop.y, rightBottom.y),
	            std::max(leftTop.x, rightBottom.x), std::max(leftTop.y, rightBottom.y));
}

void BPolygon::PrintToStream() const
{
	for (int32 i = 0; i < fCount; i++)
		printf("BPoint(x:%.0f, y:%.0f)\n", fPoints[i].x, fPoints[i].y);
}
