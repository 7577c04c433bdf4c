/*
 * Defines the origin point and lets points be printed or clamped to a rectangle's edges.
 */
#include <Point.h>

#include <Rect.h>

#include <algorithm>
#include <cstdio>

const BPoint B_ORIGIN(0, 0);

void BPoint::ConstrainTo(BRect rect)
{
	x = std::max(rect.left, std::min(x, rect.right));
	y = std::max(rect.top, std::min(y, rect.bottom));
}

void BPoint::PrintToStream() const
{
	printf("BPoint(x:%.1f, y:%.1f)\n", x, y);
}
