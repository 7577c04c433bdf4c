#pragma once

// Internal to the platform layer: the pixel store that windows draw into.

#include <GraphicsDefs.h>
#include <Rect.h>

#include <cmath>
#include <vector>

namespace BPrivate {

// Coordinates beyond this are clamped; it keeps every sum of two
// coordinates within int32.
const int32 kMaxCoordinate = 1 << 29;

// std::floor() without a library call, equal to it for every input.
inline double FloorOf(double v)
{
	if (!(std::fabs(v) < 4503599627370496.0))
		return v; // whole already, or not a number
	const double truncated = double(int64(v));
	return truncated > v ? truncated - 1 : truncated;
}

// The pixel a float coordinate names: the nearest whole number, halves
// rounding up. NaN names pixel 0.
inline int32 PixelCoordinate(double v)
{
	if (v > -kMaxCoordinate && v < kMaxCoordinate) {
		// The usual case, where the nearest whole number needs no clamping.
		const double shifted = v + 0.5;
		const int32 truncated = int32(shifted);
		return truncated - (double(truncated) > shifted ? 1 : 0);
	}
	double rounded = FloorOf(v + 0.5);
	if (!(rounded > -kMaxCoordinate))
		return rounded != rounded ? 0 : -kMaxCoordinate;
	if (rounded > kMaxCoordinate)
		return kMaxCoordinate;
	return int32(rounded);
}

// Pixels are B_RGBA32 words: 0xAARRGGBB in native order.
inline uint32 PackColor(rgb_color color)
{
	return (uint32(color.alpha) << 24) | (uint32(color.red) << 16) | (uint32(color.green) << 8) |
	       uint32(color.blue);
}

inline rgb_color UnpackColor(uint32 pixel)
{
	return make_color(uint8(pixel >> 16), uint8(pixel >> 8), uint8(pixel), uint8(pixel >> 24));
}

class Framebuffer
{
public:
	// Larger sizes are refused by Resize().
	static const int32 kMaxDimension = 16384;

	Framebuffer();
	Framebuffer(int32 width, int32 height);

	// Keeps the pixels that lie in both the old and the new size; new pixels
	// are transparent black. A negative or oversized request leaves the
	// framebuffer unchanged and returns false.
	bool Resize(int32 width, int32 height);

	int32 Width() const { return fWidth; }
	int32 Height() const { return fHeight; }
	// Pixels per row; rows are contiguous, so this equals Width().
	int32 Stride() const { return fWidth; }
	int32 BytesPerRow() const { return fWidth * 4; }
	// BRect(0, 0, Width() - 1, Height() - 1); invalid when empty.
	BRect Bounds() const;
	bool IsEmpty() const { return fWidth == 0 || fHeight == 0; }

	uint32* Bits() { return fPixels.data(); }
	const uint32* Bits() const { return fPixels.data(); }
	uint32* Row(int32 y) { return fPixels.data() + size_t(y) * fWidth; }
	const uint32* Row(int32 y) const { return fPixels.data() + size_t(y) * fWidth; }

	void Clear(rgb_color color);
	// Out of range reads give transparent black, writes are ignored.
	rgb_color Pixel(int32 x, int32 y) const;
	void SetPixel(int32 x, int32 y, rgb_color color);

	bool operator==(const Framebuffer& other) const;
	bool operator!=(const Framebuffer& other) const { return !(*this == other); }

private:
	int32 fWidth;
	int32 fHeight;
	std::vector<uint32> fPixels;
};

} // namespace BPrivate
