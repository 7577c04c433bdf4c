#pragma once

// Internal to the platform layer: the seam between windows and whatever
// shows them. A window asks the display for a surface, presents its
// framebuffer to it and receives the user's input from it through an
// InputSink. The headless backend is the default; a backend for a real
// screen implements the same interface, so nothing above it changes.

#include <GraphicsDefs.h>
#include <OS.h>
#include <Rect.h>
#include <Window.h>

#include "render/Framebuffer.h"

#include <string>

namespace BPrivate {

typedef int32 surface_id;

// One thing the user (or the window system) did, in the coordinates of the
// surface's content.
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
		kKeyUp,
		// deltaX, deltaY: wheel steps, positive right and down.
		kWheel,
		// The window system gave the surface the focus, or took it away.
		kActivated,
		kDeactivated,
		// The user asked to close the window (its close button).
		kCloseRequested,
		// The window system moved or resized the surface to `frame`.
		kFrameChanged,
		// The screen is now `frame` in `space`.
		kScreenChanged,
		// The window system iconified the surface, or showed it again.
		kMinimized,
		kRestored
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
	float deltaX;
	float deltaY;
	BRect frame;
	color_space space;
};

// Receives a surface's input; called from whatever thread the backend uses.
class InputSink
{
public:
	virtual ~InputSink();
	// Posts the event. Waits at most `timeout` for room in the receiver's
	// queue: B_WOULD_BLOCK (or B_TIMED_OUT) means it was not taken, and the
	// caller may try again later.
	virtual status_t DeliverInput(const InputEvent& event, bigtime_t timeout) = 0;
};

// What kind of window a surface shows, for the window system's decorations,
// stacking and focus.
struct SurfaceStyle
{
	SurfaceStyle();

	window_look look;
	window_feel feel;
	uint32 flags;
	// The surface a dialog belongs to; 0 for none.
	surface_id transientFor;
	float minWidth;
	float maxWidth;
	float minHeight;
	float maxHeight;

	bool operator==(const SurfaceStyle& other) const;
	bool operator!=(const SurfaceStyle& other) const { return !(*this == other); }
};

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
	virtual surface_id CreateSurface(BRect frame, const char* title, const SurfaceStyle& style,
	                                 InputSink* sink) = 0;
	virtual void DestroySurface(surface_id surface) = 0;
	virtual void SetSurfaceFrame(surface_id surface, BRect frame) = 0;
	virtual void SetSurfaceTitle(surface_id surface, const char* title) = 0;
	virtual void SetSurfaceStyle(surface_id surface, const SurfaceStyle& style) = 0;
	virtual void SetSurfaceVisible(surface_id surface, bool visible) = 0;
	// Asks the window system to iconify a shown surface, or to show it
	// again; it answers with kMinimized/kRestored when it does. Nothing
	// where there is no such thing.
	virtual void SetSurfaceMinimized(surface_id, bool) {}
	// The window became the process's active one: the window system gives it
	// the focus. Never answered with kActivated for the same surface.
	virtual void ActivateSurface(surface_id surface) = 0;
	// Shows the pixels of `dirty` (framebuffer pixels) of the window's
	// framebuffer; the framebuffer is the surface's size.
	virtual void Present(surface_id surface, const Framebuffer& framebuffer, BRect dirty) = 0;

	// The text clipboard, shared with other programs where the display can.
	virtual void SetClipboardText(const std::string& text) = 0;
	// False when there is no text on the clipboard.
	virtual bool ClipboardText(std::string* text) = 0;

	// True when a screen shows the surfaces to a person.
	virtual bool ShowsWindows() const = 0;

	// Test hooks. InjectInput() delivers an event as if the display had
	// produced it (false if there is no such surface); pointer events moving
	// to another surface first tell the one the pointer was over that it left.
	virtual bool InjectInput(surface_id surface, const InputEvent& event) = 0;
	// The pixels presented last; false if there is no such surface.
	virtual bool CopyPresented(surface_id surface, Framebuffer* pixels) const = 0;
	virtual bool IsSurfaceVisible(surface_id surface) const;
	// Returns once everything the display has sent and received so far is
	// handled: input read from the window system is delivered to its windows
	// and presented pixels are on the screen.
	virtual void Sync();
	// The window system's id of the surface's window; 0 when there is none.
	virtual uint32 NativeWindow(surface_id surface) const;
	// Whether the surface's pixels reach the screen through shared memory.
	virtual bool UsesSharedMemory(surface_id surface) const;
};

// The process's display, made on first use. Thread-safe.
Display* GetDisplay();

enum display_choice
{
	kChooseHeadless,
	kChooseX11
};

// Which backend to use, from LUMO_DISPLAY (NULL when unset), DISPLAY (NULL
// when unset) and whether the X11 server named by DISPLAY accepts a
// connection. `warning` gets a line for stderr when the choice is not what
// LUMO_DISPLAY asked for, else stays empty.
display_choice ChooseDisplay(const char* lumoDisplay, const char* display, bool connects,
                             std::string* warning);

} // namespace BPrivate
