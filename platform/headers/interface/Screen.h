#pragma once

#include <GraphicsDefs.h>
#include <Rect.h>

class BWindow;

// Names a screen; B_MAIN_SCREEN_ID is the only one.
struct screen_id
{
	// The screen's number.
	int32 id;
};

extern const screen_id B_MAIN_SCREEN_ID;

// The screen a window is on. There is one screen; without a real display it
// is 1280 x 800 pixels unless the LUMO_SCREEN_SIZE environment variable
// gives another size as "WIDTHxHEIGHT" (read once, at the first use).
class BScreen
{
public:
	// The screen with this id.
	BScreen(screen_id id = B_MAIN_SCREEN_ID);
	// The screen window is on.
	BScreen(BWindow* window);
	~BScreen();

	// True for a screen that exists.
	bool IsValid();
	// There is no other screen: B_ERROR, and the object stays as it was.
	status_t SetToNext();

	// The screen's id.
	screen_id ID();
	// The screen's colour space.
	color_space ColorSpace();
	// In screen coordinates: BRect(0, 0, width - 1, height - 1).
	BRect Frame();

	// The palette of B_CMAP8 pixels: a 6 x 6 x 6 colour cube (0-215), greys
	// (216-254) and B_TRANSPARENT_MAGIC_CMAP8. IndexForColor() gives the
	// nearest entry; colours with alpha below 128 give the transparent one.
	rgb_color ColorForIndex(const uint8 index);
	uint8 IndexForColor(rgb_color color);
	uint8 IndexForColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);

private:
	BScreen(const BScreen&) = delete;
	BScreen& operator=(const BScreen&) = delete;

	bool fValid;
};
