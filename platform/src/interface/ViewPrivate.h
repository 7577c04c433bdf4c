#pragma once

// Internal to the platform layer: the parts of a BView that its window and
// the drawing code share.

#include <Font.h>
#include <GraphicsDefs.h>
#include <Rect.h>

#include <vector>

class BPicture;
class BView;

namespace BPrivate {

struct ViewDrawingState
{
	rgb_color highColor;
	rgb_color lowColor;
	float penSize;
	drawing_mode drawingMode;
	source_alpha sourceAlpha;
	alpha_function alphaFunction;
	BPoint penLocation;
	BFont font;
	// The scale SetScale() set, and the product of the pushed states'.
	float scale;
	float parentScale;
};

struct ViewState
{
	struct Line
	{
		BPoint start;
		BPoint end;
		rgb_color color;
	};

	ViewState();

	ViewDrawingState current;
	std::vector<ViewDrawingState> stack;
	std::vector<Line> lines;
	bool collectingLines;
	// Pictures being recorded (BeginPicture() nests); drawing goes to the last.
	std::vector<BPicture*> pictures;
};

// A grid over the frames of a view's children, so that drawing a small
// dirty area and finding the view under the pointer look at the children
// near it, not at all of them. Built on first use after a change.
class ChildIndex
{
public:
	// Parents with at most this many children are searched directly.
	static const int32 kThreshold = 32;

	ChildIndex();

	void Invalidate() { fValid = false; }

	// The children whose frames meet `rect` (parent coordinates), in child
	// order. The vector is reused by the next call.
	const std::vector<BView*>& ChildrenIn(const BView* parent, BRect rect);
	// The last visible child whose frame contains the point, or NULL.
	BView* ChildAt(const BView* parent, BPoint point);

private:
	void _Build(const BView* parent);
	bool _CellRange(BRect rect, int32* left, int32* top, int32* right, int32* bottom) const;

	bool fValid;
	std::vector<BView*> fChildren;
	float fLeft;
	float fTop;
	float fCellWidth;
	float fCellHeight;
	int32 fColumns;
	int32 fRows;
	std::vector<std::vector<int32>> fCells;
	// Children that would span too many cells are always looked at.
	std::vector<int32> fLarge;
	std::vector<uint32> fSeen;
	uint32 fStamp;
	std::vector<int32> fFound;
	std::vector<BView*> fResult;
};

} // namespace BPrivate
