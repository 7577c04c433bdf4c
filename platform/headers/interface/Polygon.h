#pragma once

#include <InterfaceDefs.h>
#include <Rect.h>

// A list of points, drawn by BView::StrokePolygon() and FillPolygon().
class BPolygon
{
public:
	BPolygon(const BPoint* points, int32 count);
	BPolygon(const BPolygon& other);
	BPolygon(const BPolygon* other);
	BPolygon();
	virtual ~BPolygon();

	BPolygon& operator=(const BPolygon& other);

	// The smallest rectangle around the points; invalid without points.
	BRect Frame() const;
	void AddPoints(const BPoint* points, int32 count);
	int32 CountPoints() const;
	// Moves and scales the points as `source` would become `destination`.
	void MapTo(BRect source, BRect destination);
	void PrintToStream() const;

private:
	friend class BView;

	void _AddPoints(const BPoint* points, int32 count);

	BPoint* fPoints;
	int32 fCount;
	BRect fBounds;
};
