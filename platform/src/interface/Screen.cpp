/*
 * Describes the one screen there is, taking its frame and color space from the display and its
 * color lookups from the shared palette.
 */
#include <Screen.h>

#include "display/Display.h"
#include "interface/ColorMap.h"

const screen_id B_MAIN_SCREEN_ID = {0};

// Only the main screen's id gives a valid object; SetToNext() has no other screen to move to.
BScreen::BScreen(screen_id id) : fValid(id.id == B_MAIN_SCREEN_ID.id) {}

BScreen::BScreen(BWindow*) : fValid(true) {}

BScreen::~BScreen() {}

bool BScreen::IsValid()
{
	return fValid;
}

status_t BScreen::SetToNext()
{
	return B_ERROR;
}

screen_id BScreen::ID()
{
	return B_MAIN_SCREEN_ID;
}

// Like Frame(), asks the display only when valid; ID() and the palette lookups do not check
// fValid.
color_space BScreen::ColorSpace()
{
	return fValid ? BPrivate::GetDisplay()->ScreenColorSpace() : B_NO_COLOR_SPACE;
}

BRect BScreen::Frame()
{
	return fValid ? BPrivate::GetDisplay()->ScreenFrame() : BRect();
}

rgb_color BScreen::ColorForIndex(const uint8 index)
{
	return BPrivate::PaletteColor(index);
}

uint8 BScreen::IndexForColor(rgb_color color)
{
	return BPrivate::PaletteIndex(color);
}

uint8 BScreen::IndexForColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	return BPrivate::PaletteIndex(make_color(red, green, blue, alpha));
}
