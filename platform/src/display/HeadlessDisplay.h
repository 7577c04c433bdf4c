#pragma once

// Internal to the platform layer: a display without a screen. Surfaces keep
// the pixels last presented to them; input comes from the test-support API,
// which injects it as a person at the screen would cause it.
//
// The screen is 1280 x 800 unless LUMO_SCREEN_SIZE says otherwise
// ("WIDTHxHEIGHT", each 1 to 16384, e.g. "1920x1080").

#include "display/Display.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace BPrivate {

class HeadlessDisplay : public Display
{
public:
	HeadlessDisplay();
	virtual ~HeadlessDisplay();

	virtual const char* Name() const;
	virtual BRect ScreenFrame() const;
	virtual color_space ScreenColorSpace() const;

	virtual surface_id CreateSurface(BRect frame, const char* title, const SurfaceStyle& style,
	                                 InputSink* sink);
	virtual void DestroySurface(surface_id surface);
	virtual void SetSurfaceFrame(surface_id surface, BRect frame);
	virtual void SetSurfaceTitle(surface_id surface, const char* title);
	virtual void SetSurfaceStyle(surface_id surface, const SurfaceStyle& style);
	virtual void SetSurfaceVisible(surface_id surface, bool visible);
	virtual void ActivateSurface(surface_id surface);
	virtual void Present(surface_id surface, const Framebuffer& framebuffer, BRect dirty);

	// The clipboard is the process's own.
	virtual void SetClipboardText(const std::string& text);
	virtual bool ClipboardText(std::string* text);

	virtual bool ShowsWindows() const;

	virtual bool InjectInput(surface_id surface, const InputEvent& event);
	virtual bool CopyPresented(surface_id surface, Framebuffer* pixels) const;
	virtual bool IsSurfaceVisible(surface_id surface) const;
	// The style the surface was given last; false if there is no such surface.
	bool GetSurfaceStyle(surface_id surface, SurfaceStyle* style) const;

	// Parses LUMO_SCREEN_SIZE; the default when unset or malformed.
	static BRect ScreenFrameFromEnvironment(const char* value);

private:
	struct Surface
	{
		BRect frame;
		SurfaceStyle style;
		bool visible;
		InputSink* sink;
		Framebuffer pixels;
	};

	std::mutex fDeliveryLock;
	mutable std::mutex fLock;
	std::map<surface_id, std::unique_ptr<Surface>> fSurfaces;
	surface_id fNextId;
	surface_id fPointerSurface;
	BRect fScreenFrame;
	std::mutex fClipboardLock;
	std::string fClipboard;
	bool fHasClipboard;
};

} // namespace BPrivate
