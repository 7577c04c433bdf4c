#pragma once

#include <SupportDefs.h>

class BRect;

// A point in a view's or window's coordinate system, in float pixels.
class BPoint
{
public:
	// The horizontal coordinate.
	float x;
	// The vertical coordinate, growing downwards.
	float y;

	constexpr BPoint() : x(0), y(0) {}
	// The point (X, Y).
	constexpr BPoint(float X, float Y) : x(X), y(Y) {}

	// Sets both coordinates.
	void Set(float X, float Y)
	{
		x = X;
		y = Y;
	}

	// Moves the point into the rectangle (nearest point on or inside it).
	void ConstrainTo(BRect rect);
	// Prints the coordinates to standard output, for debugging.
	void PrintToStream() const;

	// The point mirrored through the origin.
	BPoint operator-() const { return BPoint(-x, -y); }
	// The sum of both points.
	BPoint operator+(const BPoint& p) const { return BPoint(x + p.x, y + p.y); }
	// The difference of both points.
	BPoint operator-(const BPoint& p) const { return BPoint(x - p.x, y - p.y); }
	// Adds p.
	BPoint& operator+=(const BPoint& p)
	{
		x += p.x;
		y += p.y;
		return *this;
	}
	// Subtracts p.
	BPoint& operator-=(const BPoint& p)
	{
		x -= p.x;
		y -= p.y;
		return *this;
	}
	// True when both coordinates are equal.
	bool operator==(const BPoint& p) const { return x == p.x && y == p.y; }
	// True when a coordinate differs.
	bool operator!=(const BPoint& p) const { return !(*this == p); }
};

extern const BPoint B_ORIGIN;
