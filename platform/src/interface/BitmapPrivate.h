#pragma once

// Internal to the platform layer: what BView needs to draw a bitmap.

#include <Bitmap.h>

#include "render/Framebuffer.h"

namespace BPrivate {

// The pixels to blit for `sourceRect` (bitmap pixels) as B_RGBA32 words:
// the bitmap's own framebuffer when it has one in that form, otherwise the
// drawn part converted into `scratch`, with `sourceRect` moved to match.
// NULL when there is nothing to draw.
const Framebuffer* BitmapPixels(const BBitmap* bitmap, BRect* sourceRect, Framebuffer* scratch);

} // namespace BPrivate
