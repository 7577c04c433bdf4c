/*
 * Defines the constants for transparent pixels and basic patterns, and keeps the user interface
 * colours of the process. Each colour is one packed atomic word, filled from the defaults on first
 * use, so a thread can change it while others read without a lock. ui_color() and set_ui_color()
 * share a search for the slot, while tint_color() is plain arithmetic on the colour it is given.
 */
#include <InterfaceDefs.h>

#include <atomic>
#include <cmath>

const rgb_color B_TRANSPARENT_COLOR = {0x77, 0x74, 0x77, 0x00};
const rgb_color B_TRANSPARENT_32_BIT = {0x77, 0x74, 0x77, 0x00};
const uint8 B_TRANSPARENT_MAGIC_CMAP8 = 0xff;
// The transparent colour at 5 bits per component: 0x77 and 0x74 shifted right by 3 are both 14,
// and three 14s packed together give 0x39ce.
const uint16 B_TRANSPARENT_MAGIC_RGBA15 = 0x39ce;
const uint32 B_TRANSPARENT_MAGIC_RGBA32 = 0x00777477;

const pattern B_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
const pattern B_SOLID_LOW = {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
// Alternate rows are shifted by one pixel, which makes a checkerboard of the high and low colours.
const pattern B_MIXED_COLORS = {{0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}};

namespace {

// An entry's position in the table below is also its slot in Palette(), so both are indexed by
// IndexOf().
struct DefaultColor
{
	color_which which;
	rgb_color color;
};

// A plain, light palette in the classic look.
const DefaultColor kDefaultColors[] = {
    {B_PANEL_BACKGROUND_COLOR, {216, 216, 216, 255}},
    {B_MENU_BACKGROUND_COLOR, {219, 219, 219, 255}},
    {B_WINDOW_TAB_COLOR, {255, 203, 0, 255}},
    {B_KEYBOARD_NAVIGATION_COLOR, {0, 0, 229, 255}},
    {B_DESKTOP_COLOR, {51, 102, 152, 255}},
    {B_MENU_SELECTION_BACKGROUND_COLOR, {115, 120, 184, 255}},
    {B_MENU_ITEM_TEXT_COLOR, {0, 0, 0, 255}},
    {B_MENU_SELECTED_ITEM_TEXT_COLOR, {255, 255, 255, 255}},
    {B_MENU_SELECTED_BORDER_COLOR, {0, 0, 0, 255}},
    {B_PANEL_TEXT_COLOR, {0, 0, 0, 255}},
    {B_DOCUMENT_BACKGROUND_COLOR, {255, 255, 255, 255}},
    {B_DOCUMENT_TEXT_COLOR, {0, 0, 0, 255}},
    {B_CONTROL_BACKGROUND_COLOR, {245, 245, 245, 255}},
    {B_CONTROL_TEXT_COLOR, {0, 0, 0, 255}},
    {B_CONTROL_BORDER_COLOR, {172, 172, 172, 255}},
    {B_CONTROL_HIGHLIGHT_COLOR, {102, 152, 203, 255}},
    {B_NAVIGATION_PULSE_COLOR, {0, 0, 0, 255}},
    {B_SHINE_COLOR, {255, 255, 255, 255}},
    {B_SHADOW_COLOR, {0, 0, 0, 255}},
    {B_TOOLTIP_BACKGROUND_COLOR, {255, 255, 225, 255}},
    {B_TOOLTIP_TEXT_COLOR, {0, 0, 0, 255}},
    {B_WINDOW_TEXT_COLOR, {0, 0, 0, 255}},
    {B_WINDOW_INACTIVE_TAB_COLOR, {232, 232, 232, 255}},
    {B_WINDOW_INACTIVE_TEXT_COLOR, {80, 80, 80, 255}},
    {B_WINDOW_BORDER_COLOR, {224, 168, 0, 255}},
    {B_WINDOW_INACTIVE_BORDER_COLOR, {200, 200, 200, 255}},
    {B_CONTROL_MARK_COLOR, {0, 0, 0, 255}},
    {B_LIST_BACKGROUND_COLOR, {255, 255, 255, 255}},
    {B_LIST_SELECTED_BACKGROUND_COLOR, {190, 190, 190, 255}},
    {B_LIST_ITEM_TEXT_COLOR, {0, 0, 0, 255}},
    {B_LIST_SELECTED_ITEM_TEXT_COLOR, {0, 0, 0, 255}},
    {B_SCROLL_BAR_THUMB_COLOR, {216, 216, 216, 255}},
    {B_LINK_TEXT_COLOR, {0, 0, 255, 255}},
    {B_LINK_HOVER_COLOR, {0, 0, 255, 255}},
    {B_LINK_VISITED_COLOR, {128, 0, 128, 255}},
    {B_LINK_ACTIVE_COLOR, {255, 0, 0, 255}},
    {B_STATUS_BAR_COLOR, {50, 150, 255, 255}},
    {B_SUCCESS_COLOR, {0, 255, 0, 255}},
    {B_FAILURE_COLOR, {255, 0, 0, 255}},
};

const int kColorCount = B_COUNT_OF(kDefaultColors);

// Packs a colour into one word so that it can be loaded and stored as a whole. Red is the top byte
// and alpha the lowest: 255, 203, 0, 255 becomes 0xffcb00ff. Unpack() must use the same order.
uint32 Pack(rgb_color c)
{
	return (uint32(c.red) << 24) | (uint32(c.green) << 16) | (uint32(c.blue) << 8) | c.alpha;
}

rgb_color Unpack(uint32 v)
{
	return make_color(uint8(v >> 24), uint8(v >> 16), uint8(v >> 8), uint8(v));
}

int IndexOf(color_which which)
{
	for (int i = 0; i < kColorCount; i++) {
		if (kDefaultColors[i].which == which)
			return i;
	}
	return -1;
}

// Drawing threads read the palette while another may change it.
std::atomic<uint32>* Palette()
{
	// Initialisation of a local static runs once even when several threads arrive together, so no
	// reader sees a half-filled table.
	static std::atomic<uint32>* sPalette = [] {
		static std::atomic<uint32> colors[kColorCount];
		for (int i = 0; i < kColorCount; i++)
			colors[i].store(Pack(kDefaultColors[i].color));
		return colors;
	}();
	return sPalette;
}

uint8 TintComponent(uint8 value, float tint)
{
	float result;
	if (tint < 1.0f)
		result = value + (255 - value) * (1.0f - tint);
	else
		result = value * (2.0f - tint);
	// NaN fails both comparisons and ends up as 0.
	if (!(result > 0.0f))
		return 0;
	if (result >= 255.0f)
		return 255;
	return uint8(std::floor(result + 0.5f));
}

} // namespace

// A colour that is not in the table comes back as black.
rgb_color ui_color(color_which which)
{
	int index = IndexOf(which);
	if (index < 0)
		return make_color(0, 0, 0);
	// Relaxed order is enough because each colour stands alone; several colours set in a row may
	// be seen in a different order.
	return Unpack(Palette()[index].load(std::memory_order_relaxed));
}

// Ignores unknown colours. It only stores the value and asks no view to redraw.
void set_ui_color(const color_which& which, const rgb_color& color)
{
	int index = IndexOf(which);
	if (index >= 0)
		Palette()[index].store(Pack(color), std::memory_order_relaxed);
}

// Alpha is kept as it is; only the three colour components are tinted.
rgb_color tint_color(rgb_color color, float tint)
{
	if (tint == B_NO_TINT)
		return color;
	return make_color(TintComponent(color.red, tint), TintComponent(color.green, tint),
	                  TintComponent(color.blue, tint), color.alpha);
}
