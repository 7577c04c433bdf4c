/*
 * Keeps a picture as one row-major array of width times height words, so pixel (x, y) sits at y *
 * width + x. When the size changes, Resize() builds a new array and swaps it in, after which
 * pointers taken from Bits() or Row() no longer hold.
 */
#include "Framebuffer.h"

#include <algorithm>
#include <cstring>

namespace BPrivate {

Framebuffer::Framebuffer() : fWidth(0), fHeight(0) {}

Framebuffer::Framebuffer(int32 width, int32 height) : fWidth(0), fHeight(0)
{
	// A refused size leaves the framebuffer empty at 0 x 0, which IsEmpty() reports.
	Resize(width, height);
}

bool Framebuffer::Resize(int32 width, int32 height)
{
	if (width < 0 || height < 0 || width > kMaxDimension || height > kMaxDimension)
		return false;
	if (width == fWidth && height == fHeight)
		return true;

	std::vector<uint32> pixels(size_t(width) * height, 0);
	const int32 keepWidth = std::min(width, fWidth);
	const int32 keepHeight = std::min(height, fHeight);
	// Copied row by row, since the stride changes with the width.
	for (int32 y = 0; y < keepHeight; y++) {
		memcpy(pixels.data() + size_t(y) * width, fPixels.data() + size_t(y) * fWidth,
		       size_t(keepWidth) * 4);
	}
	fPixels.swap(pixels);
	fWidth = width;
	fHeight = height;
	return true;
}

BRect Framebuffer::Bounds() const
{
	return BRect(0, 0, fWidth - 1, fHeight - 1);
}

void Framebuffer::Clear(rgb_color color)
{
	std::fill(fPixels.begin(), fPixels.end(), PackColor(color));
}

rgb_color Framebuffer::Pixel(int32 x, int32 y) const
{
	if (x < 0 || y < 0 || x >= fWidth || y >= fHeight)
		return make_color(0, 0, 0, 0);
	return UnpackColor(fPixels[size_t(y) * fWidth + x]);
}

void Framebuffer::SetPixel(int32 x, int32 y, rgb_color color)
{
	if (x < 0 || y < 0 || x >= fWidth || y >= fHeight)
		return;
	fPixels[size_t(y) * fWidth + x] = PackColor(color);
}

bool Framebuffer::operator==(const Framebuffer& other) const
{
	return fWidth == other.fWidth && fHeight == other.fHeight && fPixels == other.fPixels;
}

} // namespace BPrivate
