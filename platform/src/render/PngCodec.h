#pragma once

// Internal to the platform layer: framebuffers to and from PNG files
// (8-bit RGBA).

#include "Framebuffer.h"

namespace BPrivate {

status_t WritePng(const Framebuffer& framebuffer, const char* path);
// Any PNG libpng reads is converted to RGBA; images larger than
// Framebuffer::kMaxDimension in either direction are refused with B_BAD_DATA.
status_t ReadPng(const char* path, Framebuffer* framebuffer);

} // namespace BPrivate
