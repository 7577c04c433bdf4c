#pragma once

// Internal to the platform layer: the system palette of B_CMAP8 pixels.
//
// Indices 0-215 are a 6 x 6 x 6 colour cube (red slowest, steps of 51),
// 216-254 a ramp of greys between the cube's, and 255 is
// B_TRANSPARENT_MAGIC_CMAP8 (B_TRANSPARENT_32_BIT).

#include <GraphicsDefs.h>

namespace BPrivate {

rgb_color PaletteColor(uint8 index);
// The nearest opaque entry; colours with alpha below 128 give the
// transparent index.
uint8 PaletteIndex(rgb_color color);

} // namespace BPrivate
