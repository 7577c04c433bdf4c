#pragma once

// Internal to the platform layer: the drawing calls a BPicture holds.

#include <Bitmap.h>
#include <Font.h>
#include <GraphicsDefs.h>
#include <Picture.h>

#include <memory>
#include <string>
#include <vector>

namespace BPrivate {

struct PictureOp
{
	enum Type : uint8
	{
		kFillRect,
		kStrokeRect,
		kInvertRect,
		kStrokeLine,
		kFillTriangle,
		kStrokeTriangle,
		kFillEllipse,
		kStrokeEllipse,
		// points: the rectangle's corners, then the radii.
		kFillRoundRect,
		kStrokeRoundRect,
		kFillPolygon,
		kStrokePolygon,
		kStrokeOpenPolygon,
		// points: the start of the baseline, then the escapement delta
		// (nonspace, space) when one was given.
		kDrawString,
		// points: the source rectangle's corners, then the destination's.
		kDrawBitmap,
		kTypeCount
	};

	uint8 type;
	rgb_color highColor;
	rgb_color lowColor;
	float penSize;
	drawing_mode drawingMode;
	source_alpha sourceAlpha;
	alpha_function alphaFunction;
	pattern fill;
	std::vector<BPoint> points;
	std::string text;
	BFont font;
	std::shared_ptr<const BBitmap> bitmap;
};

struct PictureData
{
	std::vector<PictureOp> ops;
};

// The fewest points an operation of that type needs; -1 for an unknown type.
int32 PictureOpMinimumPoints(uint8 type);

} // namespace BPrivate
