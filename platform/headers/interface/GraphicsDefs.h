#pragma once

#include <SupportDefs.h>

// Colours, patterns, drawing modes and colour spaces.

// A colour of 8-bit red, green, blue and alpha (255 is opaque).
struct rgb_color
{
	// Red, 0 to 255.
	uint8 red;
	// Green, 0 to 255.
	uint8 green;
	// Blue, 0 to 255.
	uint8 blue;
	// Opacity, 0 (transparent) to 255 (opaque).
	uint8 alpha;

	// Sets the four components.
	rgb_color& set_to(uint8 r, uint8 g, uint8 b, uint8 a = 255)
	{
		red = r;
		green = g;
		blue = b;
		alpha = a;
		return *this;
	}

	// True when all four components are equal.
	bool operator==(const rgb_color& other) const
	{
		return red == other.red && green == other.green && blue == other.blue &&
		       alpha == other.alpha;
	}
	// True when a component differs.
	bool operator!=(const rgb_color& other) const { return !(*this == other); }
};

// The colour of these components.
inline rgb_color make_color(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255)
{
	rgb_color color = {red, green, blue, alpha};
	return color;
}

extern const rgb_color B_TRANSPARENT_COLOR;
extern const rgb_color B_TRANSPARENT_32_BIT;
extern const uint8 B_TRANSPARENT_MAGIC_CMAP8;
extern const uint16 B_TRANSPARENT_MAGIC_RGBA15;
extern const uint32 B_TRANSPARENT_MAGIC_RGBA32;

// An 8 x 8 bit pattern; row i is data[i], its most significant bit is the
// leftmost pixel. Set bits take the high colour, clear bits the low colour.
struct pattern
{
	// Eight rows of eight bits: a set bit draws the high colour, a clear one the low colour.
	uint8 data[8];

	// True when all rows are equal.
	bool operator==(const pattern& other) const
	{
		for (int i = 0; i < 8; i++) {
			if (data[i] != other.data[i])
				return false;
		}
		return true;
	}
	// True when a row differs.
	bool operator!=(const pattern& other) const { return !(*this == other); }
};

extern const pattern B_SOLID_HIGH;
extern const pattern B_SOLID_LOW;
extern const pattern B_MIXED_COLORS;

enum drawing_mode
{
	B_OP_COPY,
	B_OP_OVER,
	B_OP_ERASE,
	B_OP_INVERT,
	B_OP_ADD,
	B_OP_SUBTRACT,
	B_OP_BLEND,
	B_OP_MIN,
	B_OP_MAX,
	B_OP_SELECT,
	B_OP_ALPHA
};

enum source_alpha
{
	B_PIXEL_ALPHA = 0,
	B_CONSTANT_ALPHA
};

// How B_OP_ALPHA combines colours: over what is there, or composited.
enum alpha_function
{
	B_ALPHA_OVERLAY = 0,
	B_ALPHA_COMPOSITE
};

enum join_mode
{
	B_ROUND_JOIN = 0,
	B_MITER_JOIN,
	B_BEVEL_JOIN,
	B_BUTT_JOIN,
	B_SQUARE_JOIN
};

enum cap_mode
{
	B_ROUND_CAP = B_ROUND_JOIN,
	B_BUTT_CAP = B_BUTT_JOIN,
	B_SQUARE_CAP = B_SQUARE_JOIN
};

const float B_DEFAULT_MITER_LIMIT = 10.0f;

enum color_space
{
	B_NO_COLOR_SPACE = 0x0000,

	B_RGB32 = 0x0008,
	B_RGBA32 = 0x2008,
	B_RGB24 = 0x0003,
	B_RGB16 = 0x0005,
	B_RGB15 = 0x0010,
	B_RGBA15 = 0x2010,
	B_CMAP8 = 0x0004,
	B_GRAY8 = 0x0002,
	B_GRAY1 = 0x0001,

	B_RGB32_BIG = 0x1008,
	B_RGBA32_BIG = 0x3008,
	B_RGB24_BIG = 0x1003,
	B_RGB16_BIG = 0x1005,
	B_RGB15_BIG = 0x1010,
	B_RGBA15_BIG = 0x3010,

	B_RGB32_LITTLE = B_RGB32,
	B_RGBA32_LITTLE = B_RGBA32,
	B_RGB24_LITTLE = B_RGB24,
	B_RGB16_LITTLE = B_RGB16,
	B_RGB15_LITTLE = B_RGB15,
	B_RGBA15_LITTLE = B_RGBA15,

	// The names of the first releases.
	B_MONOCHROME_1_BIT = B_GRAY1,
	B_GRAYSCALE_8_BIT = B_GRAY8,
	B_COLOR_8_BIT = B_CMAP8,
	B_RGB_32_BIT = B_RGB32,
	B_BIG_RGB_32_BIT = B_RGB32_BIG
};
