/*
 * Converts between 32-bit colours and the indices of a fixed 256-entry palette. The palette and a
 * table from 15-bit colours to indices are built together on first use, and are only read after
 * that. A lookup tries the cheapest route first: transparent, exact cube colour, a scan of the
 * greys, and finally the table.
 */
#include "ColorMap.h"

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace BPrivate {

namespace {

const int32 kCubeSize = 216;
const int32 kGreys = 39;

struct Palette
{
	rgb_color colors[256];
	// Nearest index of every colour with 5 bits per component.
	std::vector<uint8> nearest;
};

const Palette& ThePalette()
{
	static Palette palette;
	static std::once_flag once;
	std::call_once(once, [] {
		for (int32 i = 0; i < kCubeSize; i++) {
			palette.colors[i] =
			    make_color(uint8(i / 36 * 51), uint8(i / 6 % 6 * 51), uint8(i % 6 * 51));
		}
		// The greys of the cube are 0, 51, ... 255; these fill the gaps.
		int32 index = kCubeSize;
		// Five gaps of eight would make 40 greys, but only 39 slots are left, so the index test
		// ends the ramp early. The first grey is 51 / 9, rounded to 6, and the last is 204 +
		// 39.67, rounded to 244.
		for (int32 step = 0; step < 5; step++) {
			for (int32 k = 1; k <= 8 && index < kCubeSize + kGreys; k++) {
				// The same greys as BColorControl's cells.
				const uint8 level = uint8(std::lround(step * 51.0 + k * 51.0 / 9));
				palette.colors[index++] = make_color(level, level, level);
			}
		}
		while (index < 255) {
			palette.colors[index] = palette.colors[index - 1];
			index++;
		}
		palette.colors[255] = B_TRANSPARENT_32_BIT;

		palette.nearest.resize(32768);
		for (int32 key = 0; key < 32768; key++) {
			// Spreads 5 bits over the full range, so 31 becomes 255 and 16 becomes 131.
			const int32 r = (key >> 10) * 255 / 31, g = (key >> 5 & 31) * 255 / 31,
			            b = (key & 31) * 255 / 31;
			int32 best = 0;
			int32 bestDistance = INT32_MAX;
			// Stops before 255 so that an opaque colour never maps to the transparent entry. On a
			// tie the lowest index wins.
			for (int32 i = 0; i < 255; i++) {
				const rgb_color c = palette.colors[i];
				const int32 dr = c.red - r, dg = c.green - g, db = c.blue - b;
				const int32 distance = dr * dr + dg * dg + db * db;
				if (distance < bestDistance) {
					bestDistance = distance;
					best = i;
				}
			}
			palette.nearest[size_t(key)] = uint8(best);
		}
	});
	return palette;
}

} // namespace

rgb_color PaletteColor(uint8 index)
{
	return ThePalette().colors[index];
}

uint8 PaletteIndex(rgb_color color)
{
	if (color.alpha < 128)
		return B_TRANSPARENT_MAGIC_CMAP8;
	// Entries of the cube are found exactly.
	if (color.red % 51 == 0 && color.green % 51 == 0 && color.blue % 51 == 0)
		return uint8(color.red / 51 * 36 + color.green / 51 * 6 + color.blue / 51);
	const Palette& palette = ThePalette();
	// For example, 128 lies between the levels 125 and 130 and gets 130, at index 236.
	if (color.red == color.green && color.green == color.blue) {
		// Greys are common and finer than the table: the nearest grey entry.
		int32 best = 0;
		int32 bestDistance = 256;
		for (int32 i = 0; i < 255; i++) {
			const rgb_color c = palette.colors[i];
			if (c.red != c.green || c.green != c.blue)
				continue;
			const int32 distance = std::abs(int32(c.red) - color.red);
			if (distance < bestDistance) {
				bestDistance = distance;
				best = i;
			}
		}
		return uint8(best);
	}
	const int32 key = (color.red >> 3) << 10 | (color.green >> 3) << 5 | (color.blue >> 3);
	return palette.nearest[size_t(key)];
}

} // namespace BPrivate
