/*
 * Plays mouse and key input into windows and reads back their pixels and view trees for tests. The
 * public input calls turn a window into a surface id, build InputEvents and hand them to the
 * display through Inject. The held buttons live in one mask shared by all windows and guarded by a
 * mutex, so a press needs its matching release or later pointer events still carry that button.
 * Capture waits for idle and copies the presented pixels into an Image, whose queries then work on
 * that copy alone. Window searches and tree dumps lock a window while they read it.
 */
#include "WindowTesting.h"

#include <Messenger.h>
#include <View.h>

#include "app/LooperRegistry.h"
#include "display/Display.h"
#include "interface/WindowPrivate.h"
#include "render/FontEngine.h"
#include "render/PngCodec.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <typeinfo>

using BPrivate::InputEvent;
using BPrivate::WindowData;

namespace platform::testing {

namespace {

// In microseconds, so 2 seconds for each window; ForEachWindow skips a window it cannot lock in
// that time.
const bigtime_t kLockTimeout = 2000000;

// The buttons held down, as the pointer carries them between events.
std::mutex sPointerLock;
// One mask for all windows, guarded by sPointerLock: a button pressed in one window still counts
// as held while the pointer moves over another, which a drag between windows needs.
uint32 sButtons = 0;

InputEvent MakeEvent(InputEvent::Kind kind)
{
	InputEvent event = {};
	event.kind = kind;
	event.when = system_time();
	return event;
}

// The surface is looked up once, when a public call starts, while the
// caller vouches for the window: the events it then sends may close and
// delete the window (Enter in a requester, Cmd+W), and later events of the
// same call go to a surface id, which the display drops once it is gone.
typedef BPrivate::surface_id surface_id;
// Stands for a NULL window; Inject drops events sent to it, so the input calls accept NULL and do
// nothing visible.
const surface_id kNoSurface = -1;

surface_id SurfaceOf(BWindow* window)
{
	return window != NULL ? WindowData::Of(window)->fSurface : kNoSurface;
}

void Inject(surface_id surface, const InputEvent& event)
{
	if (surface == kNoSurface)
		return;
	BPrivate::GetDisplay()->InjectInput(surface, event);
}

// `buttons` is the state after the event, not the button that changed: a release carries the
// buttons still down.
void PointerEvent(surface_id window, InputEvent::Kind kind, BPoint where, int32 clicks,
                  uint32 buttons, uint32 modifiers)
{
	InputEvent event = MakeEvent(kind);
	event.where = where;
	event.clicks = clicks;
	event.modifiers = modifiers;
	event.buttons = buttons;
	Inject(window, event);
}

// Writes one to four bytes without a terminating zero and returns their number, so `out` must have
// room for four.
int32 EncodeUtf8(uint32 c, char* out)
{
	// Surrogates and values past the Unicode range have no UTF-8 form; they become U+FFFD, which
	// the three-byte branch below writes as EF BF BD.
	if (c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
		c = 0xfffd;
	if (c < 0x80) {
		out[0] = char(c);
		return 1;
	}
	// Two bytes hold 5 + 6 bits: U+00E9 gives 0xc0 | 3 and 0x80 | 0x29, so C3 A9.
	if (c < 0x800) {
		out[0] = char(0xc0 | (c >> 6));
		out[1] = char(0x80 | (c & 0x3f));
		return 2;
	}
	// Three bytes hold 4 + 6 + 6 bits: U+20AC gives E2 82 AC.
	if (c < 0x10000) {
		out[0] = char(0xe0 | (c >> 12));
		out[1] = char(0x80 | ((c >> 6) & 0x3f));
		out[2] = char(0x80 | (c & 0x3f));
		return 3;
	}
	// Four bytes hold 3 + 6 + 6 + 6 bits: U+1F600 gives F0 9F 98 80.
	out[0] = char(0xf0 | (c >> 18));
	out[1] = char(0x80 | ((c >> 12) & 0x3f));
	out[2] = char(0x80 | ((c >> 6) & 0x3f));
	out[3] = char(0x80 | (c & 0x3f));
	return 4;
}

// Rows of a US keyboard with the codes of their first key, unshifted and
// shifted.
struct KeyRow
{
	// Both strings must have the same length and order, because KeyFor uses an index found in
	// `shifted` to read `plain`. Codes count up by one from firstCode, so a key's place in the
	// string is its offset.
	const char* plain;
	const char* shifted;
	int32 firstCode;
};

const KeyRow kKeyRows[] = {
    {"`1234567890-=", "~!@#$%^&*()_+", 0x11},
    {"qwertyuiop[]\\", "QWERTYUIOP{}|", 0x27},
    {"asdfghjkl;'", "ASDFGHJKL:\"", 0x3c},
    {"zxcvbnm,./", "ZXCVBNM<>?", 0x4c},
};

struct SpecialKey
{
	uint32 character;
	int32 code;
};

const SpecialKey kSpecialKeys[] = {
    {B_ESCAPE, 0x01},     {B_BACKSPACE, 0x1e},  {B_INSERT, 0x1f},      {B_HOME, 0x20},
    {B_PAGE_UP, 0x21},    {B_TAB, 0x26},        {B_DELETE, 0x34},      {B_END, 0x35},
    {B_PAGE_DOWN, 0x36},  {B_ENTER, 0x47},      {B_UP_ARROW, 0x57},    {B_SPACE, 0x5e},
    {B_LEFT_ARROW, 0x61}, {B_DOWN_ARROW, 0x62}, {B_RIGHT_ARROW, 0x63},
};

// The key that types c, the character it types without modifiers, and
// whether Shift is needed. Characters no key types get code 0.
void KeyFor(uint32 c, int32* code, int32* rawChar, bool* shifted)
{
	*code = 0;
	*rawChar = c < 0x80 ? int32(c) : 0;
	*shifted = false;
	// Looked up before the rows; these keys keep `c` as their raw character and never ask for
	// Shift.
	for (const SpecialKey& special : kSpecialKeys) {
		if (special.character == c) {
			*code = special.code;
			return;
		}
	}
	// Zero must stop here, as strchr() would find the terminator: 13 characters into the first
	// row, giving 0x11 + 13 = 0x1e, the code of Backspace. Larger values must stop too, since
	// strchr() compares only a char: 0x141 would pass for 'A'.
	if (c == 0 || c >= 0x80)
		return;
	for (const KeyRow& row : kKeyRows) {
		if (const char* found = strchr(row.plain, int(c))) {
			*code = row.firstCode + int32(found - row.plain);
			return;
		}
		if (const char* found = strchr(row.shifted, int(c))) {
			// For '#' the index is 3, so the code is 0x11 + 3 = 0x14, the raw character is '3' and
			// Shift is needed.
			int32 index = int32(found - row.shifted);
			*code = row.firstCode + index;
			*rawChar = uchar(row.plain[index]);
			*shifted = true;
			return;
		}
	}
}

// Sends the press and the release with the same bytes, code and modifiers; only the kind and the
// time differ.
void KeyStroke(surface_id window, const char* bytes, int32 length, int32 code, int32 rawChar,
               uint32 modifiers)
{
	InputEvent event = MakeEvent(InputEvent::kKeyDown);
	// Copies at most one byte less than the buffer holds, so the zero set by MakeEvent stays
	// behind the text.
	memcpy(event.bytes, bytes, std::min(length, int32(sizeof(event.bytes) - 1)));
	event.key = code;
	event.rawChar = rawChar;
	event.modifiers = modifiers;
	Inject(window, event);
	event.kind = InputEvent::kKeyUp;
	event.when = system_time();
	Inject(window, event);
}

// With addShift false, as TypeKey calls it, 'A' still gets the code of its key and the raw
// character 'a', but the modifiers stay as the caller gave them. TypeString passes true.
void TypeCharacter(surface_id window, uint32 c, uint32 modifiers, bool addShift)
{
	char bytes[4];
	int32 length = EncodeUtf8(c, bytes);
	int32 code, rawChar;
	bool shifted;
	KeyFor(c, &code, &rawChar, &shifted);
	if (addShift && shifted)
		modifiers |= B_SHIFT_KEY | B_LEFT_SHIFT_KEY;
	KeyStroke(window, bytes, length, code, rawChar, modifiers);
}

// Locks each window in turn and lets `visit` look at it.
template <typename Visitor> void ForEachWindow(Visitor visit)
{
	// Works from messengers rather than window pointers, so a window that has gone since the list
	// was made fails to lock and is skipped. The visitor returns true to end the walk.
	for (const BMessenger& messenger : BPrivate::LooperRegistry::Default().WindowMessengers()) {
		if (messenger.LockTargetWithTimeout(kLockTimeout) != B_OK)
			continue;
		BLooper* looper = NULL;
		messenger.Target(&looper);
		BWindow* window = dynamic_cast<BWindow*>(looper);
		bool stop = window != NULL && visit(window);
		// Unlocks for any looper, window or not, and before the loop may break, so no lock
		// outlives its turn.
		if (looper != NULL)
			looper->Unlock();
		if (stop)
			break;
	}
}

std::string ClassName(const BView* view)
{
	// typeid on the dereferenced view gives the class of the object itself, so a BButton passed as
	// BView* is named BButton. The view must not be NULL.
	const char* mangled = typeid(*view).name();
	int status = 0;
	// __cxa_demangle() allocates its result with malloc(), hence free() as the deleter. If it
	// fails, the mangled name is returned instead.
	std::unique_ptr<char, void (*)(void*)> demangled(
	    abi::__cxa_demangle(mangled, NULL, NULL, &status), std::free);
	return status == 0 && demangled ? demangled.get() : mangled;
}

// "%g" drops trailing zeros, so 199.0 prints as 199 and 0.5 stays 0.5, which keeps dumps easy to
// compare.
std::string FormatNumber(float value)
{
	char buffer[32];
	snprintf(buffer, sizeof(buffer), "%g", value);
	return buffer;
}

// Writes the view before its children, depth first. The frame is in the parent's coordinates. The
// callers take the lock.
void DumpView(const BView* view, int32 depth, std::string* out)
{
	BRect frame = view->Frame();
	out->append(size_t(depth) * 2, ' ');
	*out += ClassName(view);
	*out += " \"";
	*out += view->Name() != NULL ? view->Name() : "";
	*out += "\" (" + FormatNumber(frame.left) + ", " + FormatNumber(frame.top) + ", " +
	        FormatNumber(frame.right) + ", " + FormatNumber(frame.bottom) + ")\n";
	for (int32 i = 0; const BView* child = view->ChildAt(i); i++)
		DumpView(child, depth + 1, out);
}

} // namespace

namespace {

// Reports the buttons held at that moment, so a move between press and release reads as a drag.
// The mutex is released before the event goes out.
void MoveMouseOn(surface_id window, BPoint where)
{
	uint32 buttons;
	{
		std::lock_guard<std::mutex> lock(sPointerLock);
		buttons = sButtons;
	}
	PointerEvent(window, InputEvent::kMouseMoved, where, 0, buttons, 0);
}

// The move goes out with the buttons held before; the new ones first show in the press. With
// primary (1) held and secondary (2) pressed, the move carries 1 and the press 3.
void MouseDownOn(surface_id window, BPoint where, int32 clicks, uint32 buttons, uint32 modifiers)
{
	MoveMouseOn(window, where);
	{
		std::lock_guard<std::mutex> lock(sPointerLock);
		sButtons |= buttons;
		buttons = sButtons;
	}
	PointerEvent(window, InputEvent::kMouseDown, where, clicks, buttons, modifiers);
}

// The reverse of MouseDownOn: the move still carries the buttons about to be released, the release
// only the remaining ones, so 3 on the move becomes 1 when secondary is let go.
void MouseUpOn(surface_id window, BPoint where, int32 clicks, uint32 buttons, uint32 modifiers)
{
	MoveMouseOn(window, where);
	uint32 remaining;
	{
		std::lock_guard<std::mutex> lock(sPointerLock);
		sButtons &= ~buttons;
		remaining = sButtons;
	}
	PointerEvent(window, InputEvent::kMouseUp, where, clicks, remaining, modifiers);
}

} // namespace

bool IsHeadless()
{
	return !BPrivate::GetDisplay()->ShowsWindows();
}

// #pragma mark - Input

void MoveMouse(BWindow* window, BPoint where)
{
	MoveMouseOn(SurfaceOf(window), where);
}

void MouseDown(BWindow* window, BPoint where, int32 clicks, uint32 buttons, uint32 modifiers)
{
	MouseDownOn(SurfaceOf(window), where, clicks, buttons, modifiers);
}

void MouseUp(BWindow* window, BPoint where, int32 clicks, uint32 buttons, uint32 modifiers)
{
	MouseUpOn(SurfaceOf(window), where, clicks, buttons, modifiers);
}

// One press and one release whatever `clicks` says: a value of 2 marks the press as the second of
// a double click, without sending a first one.
void Click(BWindow* window, BPoint where, int32 clicks, uint32 buttons, uint32 modifiers)
{
	const surface_id surface = SurfaceOf(window);
	MouseDownOn(surface, where, clicks, buttons, modifiers);
	MouseUpOn(surface, where, clicks, buttons, modifiers);
}

void DragAndDrop(BWindow* window, BPoint from, BPoint to, BWindow* dropWindow)
{
	// The halfway point is sent only within one window, since points of two windows have different
	// origins. From (10, 10) to (50, 30) it is (30, 20).
	if (dropWindow == NULL)
		dropWindow = window;
	MouseDownOn(SurfaceOf(window), from, 1, B_PRIMARY_MOUSE_BUTTON, 0);
	// The view must have handled the press, and perhaps started a drag, before the pointer moves
	// on.
	WaitForIdle();
	// Halfway first, so the views between see the drag pass.
	if (dropWindow == window)
		MoveMouseOn(SurfaceOf(window), BPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
	MoveMouseOn(SurfaceOf(dropWindow), to);
	// Lets the target handle the arriving drag before the release comes.
	WaitForIdle();
	MouseUpOn(SurfaceOf(dropWindow), to, 1, B_PRIMARY_MOUSE_BUTTON, 0);
	WaitForIdle();
}

void TypeKey(BWindow* window, uint32 key, uint32 modifiers)
{
	TypeCharacter(SurfaceOf(window), key, modifiers, false);
}

void TypeFunctionKey(BWindow* window, int32 keyCode, uint32 modifiers)
{
	// Bytes and raw character are the same for all function keys, so keyCode alone tells them
	// apart; KeyFor is not used.
	char byte = char(B_FUNCTION_KEY);
	KeyStroke(SurfaceOf(window), &byte, 1, keyCode, B_FUNCTION_KEY, modifiers);
}

void TypeString(BWindow* window, const char* utf8)
{
	if (utf8 == NULL)
		return;
	// Taken once for the whole string, as a typed character may close the window.
	const surface_id surface = SurfaceOf(window);
	int32 length = int32(strlen(utf8));
	// Has no step of its own: it relies on DecodeUtf8 to move `index` past each character. An
	// empty string sends nothing.
	for (int32 index = 0; index < length;)
		TypeCharacter(surface, BPrivate::DecodeUtf8(utf8, length, &index), 0, true);
}

// #pragma mark - Windows

std::vector<BWindow*> AllWindows()
{
	// The pointers are returned after the locks are dropped, so they are good only while the
	// windows stay open.
	std::vector<BWindow*> windows;
	ForEachWindow([&](BWindow* window) {
		windows.push_back(window);
		return false;
	});
	return windows;
}

std::vector<BWindow*> FindWindows(window_type type)
{
	std::vector<BWindow*> windows;
	ForEachWindow([&](BWindow* window) {
		if (window->Type() == type)
			windows.push_back(window);
		return false;
	});
	return windows;
}

BWindow* FindWindow(const char* title)
{
	BWindow* found = NULL;
	if (title == NULL)
		return NULL;
	// Returning true at the first match ends the walk, so later windows of the same title are not
	// looked at.
	ForEachWindow([&](BWindow* window) {
		if (strcmp(window->Title(), title) == 0)
			found = window;
		return found != NULL;
	});
	return found;
}

BPoint CenterOf(BView* view)
{
	if (view == NULL)
		return BPoint(0, 0);
	// Fails for a view outside a window; the centre is then worked out without a lock, and the
	// step back from screen coordinates is left out.
	bool locked = view->LockLooper();
	BRect bounds = view->Bounds();
	BPoint center((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
	// The way through the screen adds up the offsets of all parents. Bounds of (0, 0, 79, 24) have
	// their centre at (39.5, 12), which a view at the window's origin returns as (39, 12).
	center = view->ConvertToScreen(center);
	if (BWindow* window = view->Window())
		center = window->ConvertFromScreen(center);
	if (locked)
		view->UnlockLooper();
	return BPoint(std::floor(center.x), std::floor(center.y));
}

// #pragma mark - Images

Image::Image() : fWidth(0), fHeight(0) {}

// Keeps the rule that fPixels holds exactly width x height entries, on which the indexing below
// rests. A size that does not fit the pixels empties the image. The product is taken in size_t so
// that large sides do not overflow int32.
void Image::SetTo(int32 width, int32 height, std::vector<uint32> pixels)
{
	if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height)) {
		fWidth = 0;
		fHeight = 0;
		fPixels.clear();
		return;
	}
	fWidth = width;
	fHeight = height;
	fPixels = std::move(pixels);
}

rgb_color Image::Pixel(int32 x, int32 y) const
{
	if (x < 0 || y < 0 || x >= fWidth || y >= fHeight)
		return make_color(0, 0, 0, 0);
	// Rows follow one another without gaps: in an image 4 wide, pixel (1, 2) is entry 2 * 4 + 1 =
	// 9.
	return BPrivate::UnpackColor(fPixels[size_t(y) * fWidth + x]);
}

// Turns an area into pixel edges, both ends included, cut to the image. In a 100 x 50 image (90.7,
// 40, 120, 60) gives 90 to 99 and 40 to 49. False means nothing to look at; the outputs may then
// be unset.
bool Image::_Clip(BRect area, int32* left, int32* top, int32* right, int32* bottom) const
{
	if (!IsValid())
		return false;
	if (!area.IsValid())
		area = BRect(0, 0, fWidth - 1, fHeight - 1);
	*left = std::max(int32(0), int32(std::floor(area.left)));
	*top = std::max(int32(0), int32(std::floor(area.top)));
	*right = std::min(fWidth - 1, int32(std::floor(area.right)));
	*bottom = std::min(fHeight - 1, int32(std::floor(area.bottom)));
	return *left <= *right && *top <= *bottom;
}

BRect Image::Extent(rgb_color background, BRect area) const
{
	int32 left, top, right, bottom;
	BRect extent;
	if (!_Clip(area, &left, &top, &right, &bottom))
		return extent;
	uint32 packed = BPrivate::PackColor(background);
	for (int32 y = top; y <= bottom; y++) {
		for (int32 x = left; x <= right; x++) {
			if (fPixels[size_t(y) * fWidth + x] == packed)
				continue;
			BRect pixel(x, y, x, y);
			// The first pixel replaces the invalid rectangle, as a union would mix in its
			// meaningless edges. Pixels (3, 5) and (8, 6) give (3, 5, 8, 6).
			extent = extent.IsValid() ? extent | pixel : pixel;
		}
	}
	return extent;
}

int32 Image::CountPixels(rgb_color color, BRect area) const
{
	int32 left, top, right, bottom;
	if (!_Clip(area, &left, &top, &right, &bottom))
		return 0;
	// Compares whole packed values, so alpha must match as well as the colour.
	uint32 packed = BPrivate::PackColor(color);
	int32 count = 0;
	for (int32 y = top; y <= bottom; y++) {
		for (int32 x = left; x <= right; x++)
			count += fPixels[size_t(y) * fWidth + x] == packed;
	}
	return count;
}

bool Image::operator==(const Image& other) const
{
	return fWidth == other.fWidth && fHeight == other.fHeight && fPixels == other.fPixels;
}

Image Capture(BWindow* window)
{
	Image image;
	if (window == NULL)
		return image;
	// Lets posted input and the drawing it causes finish first. The window must still exist
	// afterwards.
	WaitForIdle();
	BPrivate::Framebuffer pixels;
	BPrivate::GetDisplay()->CopyPresented(WindowData::Of(window)->fSurface, &pixels);
	std::vector<uint32> bits(pixels.Bits(),
	                         pixels.Bits() + size_t(pixels.Width()) * pixels.Height());
	image.SetTo(pixels.Width(), pixels.Height(), std::move(bits));
	return image;
}

rgb_color PixelAt(BWindow* window, BPoint where)
{
	// Rounds down, so -0.5 becomes -1 and lies outside instead of hitting column 0. Each call
	// captures the whole window; for several pixels, keep one Capture().
	return Capture(window).Pixel(int32(std::floor(where.x)), int32(std::floor(where.y)));
}

status_t WritePng(const Image& image, const char* path)
{
	if (!image.IsValid() || path == NULL)
		return B_BAD_VALUE;
	BPrivate::Framebuffer pixels(image.Width(), image.Height());
	memcpy(pixels.Bits(), image.Bits().data(), image.Bits().size() * sizeof(uint32));
	return BPrivate::WritePng(pixels, path);
}

status_t ReadPng(const char* path, Image* image)
{
	if (path == NULL || image == NULL)
		return B_BAD_VALUE;
	BPrivate::Framebuffer pixels;
	status_t status = BPrivate::ReadPng(path, &pixels);
	// On failure the caller's image keeps what it held.
	if (status != B_OK)
		return status;
	std::vector<uint32> bits(pixels.Bits(),
	                         pixels.Bits() + size_t(pixels.Width()) * pixels.Height());
	image->SetTo(pixels.Width(), pixels.Height(), std::move(bits));
	return B_OK;
}

// #pragma mark - View trees

std::string DumpViewTree(BView* view)
{
	std::string out;
	if (view == NULL)
		return out;
	// A view outside a window cannot be locked and is dumped all the same.
	bool locked = view->LockLooper();
	DumpView(view, 0, &out);
	if (locked)
		view->UnlockLooper();
	return out;
}

std::string DumpViewTree(BWindow* window)
{
	std::string out;
	if (window == NULL || !window->Lock())
		return out;
	for (int32 i = 0; BView* child = window->ChildAt(i); i++)
		DumpView(child, 0, &out);
	window->Unlock();
	return out;
}

} // namespace platform::testing
