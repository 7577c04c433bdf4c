#pragma once

// Internal to the platform layer: the X11 keyboard through xkbcommon.
// Translates key events into Be key codes (by XKB key name, so that the
// physical key gives the same code whatever the layout), the bytes a key
// types, its unmodified character and the Be modifier bits. Used by the
// display's event thread only: xkbcommon objects are not thread-safe.

#include <SupportDefs.h>

#include <xcb/xcb.h>

#include <string>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct xkb_compose_table;
struct xkb_compose_state;

namespace BPrivate {

class X11Keyboard
{
public:
	X11Keyboard();
	~X11Keyboard();

	// Sets up the XKB extension and builds the keymap; false when the server
	// lacks XKB.
	bool Init(xcb_connection_t* connection, bool commandIsControl);
	// Rebuilds the keymap after the server changed it.
	void Rebuild();
	// True (and the keymap is rebuilt if needed) when the event is one of
	// XKB's own.
	bool HandleXkbEvent(const xcb_generic_event_t* event);

	// The Be modifier bits of a core event's state mask, with left/right bits
	// from the modifier keys seen pressed.
	uint32 Modifiers(uint16 state) const;

	struct Key
	{
		int32 code;
		int32 rawChar;
		char bytes[8];
		uint32 modifiers;
	};
	// A key press or release of `keycode` with the event's state mask.
	Key Translate(xcb_keycode_t keycode, uint16 state, bool press);

	// The Be key code of an XKB key name ("AC01" is 0x3c); 0 for others.
	static int32 CodeForName(const char* name);

private:
	void _Build();
	void _Release();

	xcb_connection_t* fConnection;
	int32 fDevice;
	uint8 fEventBase;
	bool fCommandIsControl;
	xkb_context* fContext;
	xkb_keymap* fKeymap;
	xkb_state* fState;
	xkb_compose_table* fComposeTable;
	xkb_compose_state* fCompose;
	int32 fCodes[256];
	// The modifier keys held down, as Be left/right bits.
	uint32 fSides;
};

} // namespace BPrivate
