#pragma once

// Test support for windows: what a person at the screen does (move the
// mouse, click, type) and sees (the pixels of a window). Input goes through
// the display like real input, so it reaches the window as messages and is
// routed, filtered and dispatched there; nothing here calls a hook directly.
//
// Points are in the window's coordinates (its content's left-top is 0, 0).
// Input functions only post: call WaitForIdle() before looking at effects.
// Call them without holding a window's lock (Capture() and PixelAt() wait
// for idle themselves).

#include <GraphicsDefs.h>
#include <InterfaceDefs.h>
#include <Rect.h>
#include <Window.h>

#include "LooperTesting.h"

#include <string>
#include <vector>

class BView;

namespace platform::testing {

// True while windows go to the headless display (no screen shows them).
bool IsHeadless();

// The pointer moves to `where`; the window computes the transits. A point
// outside the window's bounds takes the pointer off its views.
void MoveMouse(BWindow* window, BPoint where);
// Moves the pointer there first, then presses (releases) the buttons.
void MouseDown(BWindow* window, BPoint where, int32 clicks = 1,
               uint32 buttons = B_PRIMARY_MOUSE_BUTTON, uint32 modifiers = 0);
// Moves the pointer there, then releases the buttons.
void MouseUp(BWindow* window, BPoint where, int32 clicks = 1,
             uint32 buttons = B_PRIMARY_MOUSE_BUTTON, uint32 modifiers = 0);
// A press and a release at where: a click (clicks = 2 for a double click).
void Click(BWindow* window, BPoint where, int32 clicks = 1, uint32 buttons = B_PRIMARY_MOUSE_BUTTON,
           uint32 modifiers = 0);

// Drags with the primary button as a person does: presses at `from` in
// `window`, waits until the press is handled (a view starts a drag in
// MouseDown()), moves to `to` in `dropWindow` (NULL: the same window) and
// releases there. Waits until the loopers are idle before returning.
void DragAndDrop(BWindow* window, BPoint from, BPoint to, BWindow* dropWindow = NULL);

// Presses and releases a key. `key` is the character it types (a Unicode
// code point) or one of the Be key codes (B_ENTER, B_TAB, B_LEFT_ARROW, ...);
// the modifiers are reported as given.
void TypeKey(BWindow* window, uint32 key, uint32 modifiers = 0);
// A function key: the byte is B_FUNCTION_KEY and "key" is e.g. B_F1_KEY.
void TypeFunctionKey(BWindow* window, int32 keyCode, uint32 modifiers = 0);
// Types each character of a UTF-8 string; capitals and shifted symbols of a
// US keyboard are typed with B_SHIFT_KEY held.
void TypeString(BWindow* window, const char* utf8);

// Windows of this process, in creation order.
std::vector<BWindow*> AllWindows();
// The windows of this type, in creation order.
std::vector<BWindow*> FindWindows(window_type type);
// The first window with exactly this title, or NULL.
BWindow* FindWindow(const char* title);

// The centre of a view's bounds in its window's coordinates: where a person
// would click it.
BPoint CenterOf(BView* view);

// A copy of a window's pixels as shown on the display.
class Image
{
public:
	Image();

	// True for an image with pixels.
	bool IsValid() const { return fWidth > 0 && fHeight > 0; }
	// The width in pixels.
	int32 Width() const { return fWidth; }
	// The height in pixels.
	int32 Height() const { return fHeight; }
	// Transparent black outside the image.
	rgb_color Pixel(int32 x, int32 y) const;
	// The smallest rectangle around the pixels of `area` (the whole image
	// when invalid) that differ from `background`; invalid if there are none.
	BRect Extent(rgb_color background, BRect area = BRect()) const;
	// How many pixels of `area` (the whole image when invalid) are `color`.
	int32 CountPixels(rgb_color color, BRect area = BRect()) const;

	// True when both have the same size and pixels.
	bool operator==(const Image& other) const;
	// True when size or a pixel differs.
	bool operator!=(const Image& other) const { return !(*this == other); }

	// Rows top to bottom, pixels 0xAARRGGBB.
	const std::vector<uint32>& Bits() const { return fPixels; }
	// Makes the image width x height pixels (0xAARRGGBB, rows top to bottom).
	void SetTo(int32 width, int32 height, std::vector<uint32> pixels);

private:
	bool _Clip(BRect area, int32* left, int32* top, int32* right, int32* bottom) const;

	int32 fWidth;
	int32 fHeight;
	std::vector<uint32> fPixels;
};

// Waits for idle, then copies what the window shows.
Image Capture(BWindow* window);
// The colour of one pixel of what the window shows; waits for idle first.
rgb_color PixelAt(BWindow* window, BPoint where);
// Writes the image as a PNG file.
status_t WritePng(const Image& image, const char* path);
// Reads a PNG file into image.
status_t ReadPng(const char* path, Image* image);

// One line per view: its class, name and frame, children indented by two
// spaces below their parent, e.g.
//   BView "panel" (0, 0, 199, 99)
//     BButton "ok" (10, 60, 89, 84)
// Locks the view's window while it reads.
std::string DumpViewTree(BView* view);
// The window's views (not its invisible top view), each at the left margin.
std::string DumpViewTree(BWindow* window);

} // namespace platform::testing
