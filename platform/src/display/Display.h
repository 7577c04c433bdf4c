#pragma once

// Internal to the platform layer: the seam between windows and whatever
// shows them. A window asks the display for a surface, presents its
// framebuffer to it and receives the user's input from it through an
// InputSink. The headless backend is the default; a backend for a real
// screen implements the same interface, so nothing above it changes.

#include <GraphicsDefs.h>
#include <Rect.h>

#include "render/Framebuffer.h"

namespace BPrivate {

// One thing the user did, in the coordinates of the surface's content.
struct InputEvent
{
	enum Kind
	{
		kMouseDown,
		kMouseUp,
		kMouseMoved,
		// The pointer left the surface (for another one or the desktop).
		kMouseExited,
		kKeyDown,
		kKeyUp
	};

	Kind kind;
	BPoint where;
	uint32 buttons;
	int32 clicks;
	uint32 modifiers;
	// Keys: the UTF-8 bytes the key produces (NUL-terminated), the key's
	// code on the keyboard and the character it gives without modifiers.
	char bytes[8];
	int32 key;
	int32 rawChar;
	bigtime_t when;
};

// Receives a surface's input; called from whatever thread the backend uses.
class InputSink
{
public:
	virtual ~InputSink();
	virtual void DeliverInput(const InputEvent& event) = 0;
};

typedef int32 surface_id;

class Display
{
public:
	virtual ~Display();

	virtual const char* Name() const = 0;
	virtual BRect ScreenFrame() const = 0;
	virtual color_space ScreenColorSpace() const = 0;

	// A hidden surface for a window's content at `frame` (screen
	// coordinates). Returns an id > 0. The sink must stay valid until
	// DestroySurface() returns; no input is delivered after that.
	virtual surface_id CreateSurface(BRect frame, const char* title, InputSink* sink) = 0;
	virtual void DestroySurface(surface_id surface) = 0;
	virtual void SetSurfaceFrame(surface_id surface, BRect frame) = 0;
	virtual void SetSurfaceTitle(surface_id surface, const char* title) = 0;
	virtual void SetSurfaceVisible(surface_id surface, bool visible) = 0;
	// Shows the pixels of `dirty` (framebuffer pixels) of the window's
	// framebuffer; the framebuffer is the surface's size.
	virtual void Present(surface_id surface, const Framebuffer& framebuffer, BRect dirty) = 0;
};

// The process's display, made on first use. Thread-safe.
Display* GetDisplay();

} // namespace BPrivate
