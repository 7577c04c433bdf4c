/*
 * Keeps windows in memory: each surface is a table entry holding its frame, style, visibility,
 * sink and a copy of the pixels last presented. Window threads write through Present() and the
 * setters, while InjectInput() plays the user and calls the sinks directly on the injecting
 * thread. fLock guards the table and the pointer's surface; fDeliveryLock is taken before it, by
 * injection and destruction, so that a sink outlives a delivery in progress. The clipboard has a
 * lock of its own.
 */
#include "display/HeadlessDisplay.h"

#include <cstdlib>
#include <cstring>

namespace BPrivate {

namespace {

const int32 kDefaultScreenWidth = 1280;
const int32 kDefaultScreenHeight = 800;
const int32 kMaxScreenDimension = 16384;

// Reads decimal digits up to the first other character and leaves *end there. The limit is tested
// after each digit, so a long number fails early instead of overflowing: 16384 passes, 16385 fails
// on its last digit, and 0 fails after the loop. On failure neither *end nor *value is written.
bool ParseDimension(const char* text, const char** end, int32* value)
{
	if (*text < '0' || *text > '9')
		return false;
	int64 result = 0;
	while (*text >= '0' && *text <= '9') {
		result = result * 10 + (*text - '0');
		if (result > kMaxScreenDimension)
			return false;
		text++;
	}
	if (result < 1)
		return false;
	*value = int32(result);
	*end = text;
	return true;
}

} // namespace

HeadlessDisplay::HeadlessDisplay()
    : fNextId(1), fPointerSurface(0),
      fScreenFrame(ScreenFrameFromEnvironment(getenv("LUMO_SCREEN_SIZE"))), fHasClipboard(false)
{
}

HeadlessDisplay::~HeadlessDisplay() {}

BRect HeadlessDisplay::ScreenFrameFromEnvironment(const char* value)
{
	int32 width = kDefaultScreenWidth;
	int32 height = kDefaultScreenHeight;
	if (value != NULL) {
		int32 w, h;
		const char* rest;
		// The whole string must match: "1920x1080 " with a trailing space falls back to the
		// default for both dimensions, never for one alone.
		if (ParseDimension(value, &rest, &w) && (*rest == 'x' || *rest == 'X') &&
		    ParseDimension(rest + 1, &rest, &h) && *rest == '\0') {
			width = w;
			height = h;
		}
	}
	// A BRect includes its right and bottom edges, so 1920x1080 becomes (0, 0, 1919, 1079).
	return BRect(0, 0, width - 1, height - 1);
}

const char* HeadlessDisplay::Name() const
{
	return "headless";
}

BRect HeadlessDisplay::ScreenFrame() const
{
	return fScreenFrame;
}

color_space HeadlessDisplay::ScreenColorSpace() const
{
	return B_RGB32;
}

surface_id HeadlessDisplay::CreateSurface(BRect frame, const char*, const SurfaceStyle& style,
                                          InputSink* sink)
{
	std::lock_guard<std::mutex> lock(fLock);
	std::unique_ptr<Surface> surface(new Surface);
	surface->frame = frame;
	surface->style = style;
	surface->visible = false;
	surface->sink = sink;
	surface_id id = fNextId++;
	fSurfaces[id] = std::move(surface);
	return id;
}

void HeadlessDisplay::DestroySurface(surface_id id)
{
	// Waits for an injection in progress, after which no sink of this surface is in use and its
	// owner may free it. The mutex is not recursive, so a sink must not destroy a surface from
	// within DeliverInput().
	std::lock_guard<std::mutex> delivery(fDeliveryLock);
	std::lock_guard<std::mutex> lock(fLock);
	fSurfaces.erase(id);
	if (fPointerSurface == id)
		fPointerSurface = 0;
}

void HeadlessDisplay::SetSurfaceFrame(surface_id id, BRect frame)
{
	std::lock_guard<std::mutex> lock(fLock);
	auto found = fSurfaces.find(id);
	if (found != fSurfaces.end())
		found->second->frame = frame;
}

void HeadlessDisplay::SetSurfaceTitle(surface_id, const char*) {}

void HeadlessDisplay::SetSurfaceStyle(surface_id id, const SurfaceStyle& style)
{
	std::lock_guard<std::mutex> lock(fLock);
	auto found = fSurfaces.find(id);
	if (found != fSurfaces.end())
		found->second->style = style;
}

bool HeadlessDisplay::GetSurfaceStyle(surface_id id, SurfaceStyle* style) const
{
	std::lock_guard<std::mutex> lock(fLock);
	auto found = fSurfaces.find(id);
	if (found == fSurfaces.end())
		return false;
	*style = found->second->style;
	return true;
}

void HeadlessDisplay::ActivateSurface(surface_id) {}

void HeadlessDisplay::SetClipboardText(const std::string& text)
{
	std::lock_guard<std::mutex> lock(fClipboardLock);
	fClipboard = text;
	fHasClipboard = true;
}

bool HeadlessDisplay::ClipboardText(std::string* text)
{
	std::lock_guard<std::mutex> lock(fClipboardLock);
	*text = fClipboard;
	// Tells an empty text that was set from no text at all; *text is overwritten in both cases.
	return fHasClipboard;
}

bool HeadlessDisplay::ShowsWindows() const
{
	return false;
}

void HeadlessDisplay::SetSurfaceVisible(surface_id id, bool visible)
{
	std::lock_guard<std::mutex> lock(fLock);
	auto found = fSurfaces.find(id);
	if (found != fSurfaces.end())
		found->second->visible = visible;
}

void HeadlessDisplay::Present(surface_id id, const Framebuffer& framebuffer, BRect dirty)
{
	std::lock_guard<std::mutex> lock(fLock);
	auto found = fSurfaces.find(id);
	if (found == fSurfaces.end())
		return;
	Framebuffer& pixels = found->second->pixels;
	// The first present, and one after a resize, has no matching copy to patch, so the whole
	// framebuffer is taken whatever `dirty` says.
	if (pixels.Width() != framebuffer.Width() || pixels.Height() != framebuffer.Height()) {
		pixels = framebuffer;
		return;
	}
	dirty = dirty & framebuffer.Bounds();
	if (!dirty.IsValid())
		return;
	int32 left = int32(dirty.left);
	int32 right = int32(dirty.right);
	// Four bytes a pixel, both edges included: columns 10 to 19 are 10 pixels, 40 bytes a row.
	size_t bytes = size_t(right - left + 1) * 4;
	for (int32 y = int32(dirty.top); y <= int32(dirty.bottom); y++)
		memcpy(pixels.Row(y) + left, framebuffer.Row(y) + left, bytes);
}

bool HeadlessDisplay::InjectInput(surface_id id, const InputEvent& event)
{
	// Sinks are called without fLock, so a window thread that presents while
	// a sink posts to it never waits for the poster; fDeliveryLock keeps the
	// sinks alive meanwhile.
	std::lock_guard<std::mutex> delivery(fDeliveryLock);
	InputSink* target = NULL;
	InputSink* left = NULL;
	InputEvent exited = event;
	{
		std::lock_guard<std::mutex> lock(fLock);
		auto found = fSurfaces.find(id);
		if (found == fSurfaces.end())
			return false;
		target = found->second->sink;
		bool pointerEvent = event.kind == InputEvent::kMouseMoved ||
		                    event.kind == InputEvent::kMouseDown ||
		                    event.kind == InputEvent::kMouseUp;
		if (pointerEvent && fPointerSurface != id) {
			auto previous = fSurfaces.find(fPointerSurface);
			if (previous != fSurfaces.end()) {
				left = previous->second->sink;
				exited.kind = InputEvent::kMouseExited;
				// Goes through screen coordinates into those of the surface left behind: (5, 5) in
				// a surface at (100, 100) is (85, 75) in one at (20, 30).
				exited.where = event.where + found->second->frame.LeftTop() -
				               previous->second->frame.LeftTop();
			}
			fPointerSurface = id;
		} else if (event.kind == InputEvent::kMouseExited && fPointerSurface == id) {
			fPointerSurface = 0;
		}
	}
	// The exit goes out first, so the old window hears that the pointer left before the new one
	// sees it. Both calls wait without limit for room in the receiver's queue.
	if (left != NULL)
		left->DeliverInput(exited, B_INFINITE_TIMEOUT);
	target->DeliverInput(event, B_INFINITE_TIMEOUT);
	return true;
}

bool HeadlessDisplay::CopyPresented(surface_id id, Framebuffer* pixels) const
{
	std::lock_guard<std::mutex> lock(fLock);
	auto found = fSurfaces.find(id);
	// A surface that exists but was never presented still succeeds, with the pixels it was created
	// with.
	if (found == fSurfaces.end())
		return false;
	*pixels = found->second->pixels;
	return true;
}

bool HeadlessDisplay::IsSurfaceVisible(surface_id id) const
{
	std::lock_guard<std::mutex> lock(fLock);
	auto found = fSurfaces.find(id);
	return found != fSurfaces.end() && found->second->visible;
}

} // namespace BPrivate
