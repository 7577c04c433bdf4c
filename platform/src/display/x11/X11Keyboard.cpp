/*
 * Turns X11 key events into Be key codes, modifier bits and typed bytes. Setup opens the XKB
 * extension, loads the locale's compose table, asks for keymap change events and then reads the
 * keymap; later changes read it again. Each key press or release goes through the table of codes
 * made from that keymap, updates the record of which side's modifiers are held, and then goes from
 * keysym to bytes, through the compose state for presses. Presses and releases must both arrive,
 * in order, because held sides and half-typed compose sequences carry over from one event to the
 * next. Nothing here locks, so callers have to keep calls from overlapping.
 */
#include "display/x11/X11Keyboard.h"

#include <InterfaceDefs.h>

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

// xcb/xkb.h names a member `explicit`, which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace BPrivate {

namespace {

struct NamedKey
{
	const char* name;
	int32 code;
};

// The Be codes of a 101-key keyboard, by XKB key name.
const NamedKey kNamedKeys[] = {
    {"ESC", 0x01},  {"FK01", 0x02}, {"FK02", 0x03}, {"FK03", 0x04}, {"FK04", 0x05}, {"FK05", 0x06},
    {"FK06", 0x07}, {"FK07", 0x08}, {"FK08", 0x09}, {"FK09", 0x0a}, {"FK10", 0x0b}, {"FK11", 0x0c},
    {"FK12", 0x0d}, {"PRSC", 0x0e}, {"SCLK", 0x0f}, {"PAUS", 0x10}, {"TLDE", 0x11}, {"AE01", 0x12},
    {"AE02", 0x13}, {"AE03", 0x14}, {"AE04", 0x15}, {"AE05", 0x16}, {"AE06", 0x17}, {"AE07", 0x18},
    {"AE08", 0x19}, {"AE09", 0x1a}, {"AE10", 0x1b}, {"AE11", 0x1c}, {"AE12", 0x1d}, {"BKSP", 0x1e},
    {"INS", 0x1f},  {"HOME", 0x20}, {"PGUP", 0x21}, {"NMLK", 0x22}, {"KPDV", 0x23}, {"KPMU", 0x24},
    {"KPSU", 0x25}, {"TAB", 0x26},  {"AD01", 0x27}, {"AD02", 0x28}, {"AD03", 0x29}, {"AD04", 0x2a},
    {"AD05", 0x2b}, {"AD06", 0x2c}, {"AD07", 0x2d}, {"AD08", 0x2e}, {"AD09", 0x2f}, {"AD10", 0x30},
    {"AD11", 0x31}, {"AD12", 0x32}, {"BKSL", 0x33}, {"DELE", 0x34}, {"END", 0x35},  {"PGDN", 0x36},
    {"KP7", 0x37},  {"KP8", 0x38},  {"KP9", 0x39},  {"KPAD", 0x3a}, {"CAPS", 0x3b}, {"AC01", 0x3c},
    {"AC02", 0x3d}, {"AC03", 0x3e}, {"AC04", 0x3f}, {"AC05", 0x40}, {"AC06", 0x41}, {"AC07", 0x42},
    {"AC08", 0x43}, {"AC09", 0x44}, {"AC10", 0x45}, {"AC11", 0x46}, {"RTRN", 0x47}, {"KP4", 0x48},
    {"KP5", 0x49},  {"KP6", 0x4a},  {"LFSH", 0x4b}, {"AB01", 0x4c}, {"AB02", 0x4d}, {"AB03", 0x4e},
    {"AB04", 0x4f}, {"AB05", 0x50}, {"AB06", 0x51}, {"AB07", 0x52}, {"AB08", 0x53}, {"AB09", 0x54},
    {"AB10", 0x55}, {"RTSH", 0x56}, {"UP", 0x57},   {"KP1", 0x58},  {"KP2", 0x59},  {"KP3", 0x5a},
    {"KPEN", 0x5b}, {"LCTL", 0x5c}, {"LALT", 0x5d}, {"SPCE", 0x5e}, {"RALT", 0x5f}, {"RCTL", 0x60},
    {"LEFT", 0x61}, {"DOWN", 0x62}, {"RGHT", 0x63}, {"KP0", 0x64},  {"KPDL", 0x65}, {"LWIN", 0x66},
    {"RWIN", 0x67}, {"COMP", 0x68}, {"MENU", 0x68},
};

// Keys whose byte is not their character: the Be control codes.
struct KeysymByte
{
	xkb_keysym_t keysym;
	uint8 byte;
};

// The keypad variants are here because the keypad sends them while Num Lock is off; with it on,
// the digits have other keysyms and are typed as text. ISO_Left_Tab is what Shift+Tab usually
// produces.
const KeysymByte kKeysymBytes[] = {
    {XKB_KEY_Return, B_ENTER},
    {XKB_KEY_KP_Enter, B_ENTER},
    {XKB_KEY_BackSpace, B_BACKSPACE},
    {XKB_KEY_Tab, B_TAB},
    {XKB_KEY_ISO_Left_Tab, B_TAB},
    {XKB_KEY_Escape, B_ESCAPE},
    {XKB_KEY_Delete, B_DELETE},
    {XKB_KEY_KP_Delete, B_DELETE},
    {XKB_KEY_Insert, B_INSERT},
    {XKB_KEY_KP_Insert, B_INSERT},
    {XKB_KEY_Home, B_HOME},
    {XKB_KEY_KP_Home, B_HOME},
    {XKB_KEY_End, B_END},
    {XKB_KEY_KP_End, B_END},
    {XKB_KEY_Prior, B_PAGE_UP},
    {XKB_KEY_KP_Prior, B_PAGE_UP},
    {XKB_KEY_Next, B_PAGE_DOWN},
    {XKB_KEY_KP_Next, B_PAGE_DOWN},
    {XKB_KEY_Left, B_LEFT_ARROW},
    {XKB_KEY_KP_Left, B_LEFT_ARROW},
    {XKB_KEY_Right, B_RIGHT_ARROW},
    {XKB_KEY_KP_Right, B_RIGHT_ARROW},
    {XKB_KEY_Up, B_UP_ARROW},
    {XKB_KEY_KP_Up, B_UP_ARROW},
    {XKB_KEY_Down, B_DOWN_ARROW},
    {XKB_KEY_KP_Down, B_DOWN_ARROW},
};

// These keys share the single byte B_FUNCTION_KEY, so a receiver tells them apart by the key code.
bool IsFunctionKeysym(xkb_keysym_t keysym)
{
	return (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F12) || keysym == XKB_KEY_Print ||
	       keysym == XKB_KEY_Scroll_Lock || keysym == XKB_KEY_Pause;
}

// The first range runs from Shift through Control, Caps Lock, Meta, Alt and Super to Hyper; the
// second holds the ISO shifts and group switches, AltGr's ISO_Level3_Shift among them.
bool IsModifierKeysym(xkb_keysym_t keysym)
{
	return (keysym >= XKB_KEY_Shift_L && keysym <= XKB_KEY_Hyper_R) ||
	       (keysym >= XKB_KEY_ISO_Lock && keysym <= XKB_KEY_ISO_Last_Group_Lock) ||
	       keysym == XKB_KEY_Num_Lock || keysym == XKB_KEY_Mode_switch;
}

// The compose table of the user's locale, as X input methods use.
const char* ComposeLocale()
{
	// In the order POSIX gives them precedence. A variable that is set but empty counts as unset,
	// so the next one decides.
	const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
	for (const char* name : names) {
		const char* value = getenv(name);
		if (value != NULL && value[0] != '\0')
			return value;
	}
	return "C";
}

} // namespace

X11Keyboard::X11Keyboard()
    : fConnection(NULL), fDevice(-1), fEventBase(0), fCommandIsControl(false), fContext(NULL),
      fKeymap(NULL), fState(NULL), fComposeTable(NULL), fCompose(NULL), fSides(0)
{
	// Zero means "no Be code", so until a keymap is read every key translates to code 0.
	memset(fCodes, 0, sizeof(fCodes));
}

X11Keyboard::~X11Keyboard()
{
	_Release();
	if (fCompose != NULL)
		xkb_compose_state_unref(fCompose);
	if (fComposeTable != NULL)
		xkb_compose_table_unref(fComposeTable);
	if (fContext != NULL)
		xkb_context_unref(fContext);
}

// Returns 0 for a name the table lacks and for NULL, which xkbcommon gives for keycodes without a
// name. For example "AC01" gives 0x3c, and "COMP" and "MENU" both give 0x68.
int32 X11Keyboard::CodeForName(const char* name)
{
	if (name == NULL)
		return 0;
	for (const NamedKey& key : kNamedKeys) {
		if (strcmp(key.name, name) == 0)
			return key.code;
	}
	return 0;
}

// Fails without XKB, a core keyboard, a context or a readable keymap. An early failure leaves
// fContext NULL, which turns Rebuild() and HandleXkbEvent() into no-ops.
bool X11Keyboard::Init(xcb_connection_t* connection, bool commandIsControl)
{
	fConnection = connection;
	fCommandIsControl = commandIsControl;
	if (!xkb_x11_setup_xkb_extension(
	        connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
	        XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, NULL, NULL, &fEventBase, NULL))
		return false;
	fDevice = xkb_x11_get_core_keyboard_device_id(connection);
	if (fDevice < 0)
		return false;
	fContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
	if (fContext == NULL)
		return false;
	fComposeTable =
	    xkb_compose_table_new_from_locale(fContext, ComposeLocale(), XKB_COMPOSE_COMPILE_NO_FLAGS);
	// A locale without a compose table is no failure: fCompose stays NULL and Translate() types
	// each keysym directly.
	if (fComposeTable != NULL)
		fCompose = xkb_compose_state_new(fComposeTable, XKB_COMPOSE_STATE_NO_FLAGS);

	// The keymap changes under us (another keyboard, xmodmap, a tool that
	// remaps keycodes to type characters the layout lacks).
	const uint16 events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
	const uint16 mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
	                        XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
	                        XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
	                        XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
	xcb_xkb_select_events(connection, xcb_xkb_id_t(fDevice), events, 0, events, mapParts, mapParts,
	                      NULL);
	// Read only after the events are selected, so a change that happens meanwhile still sends an
	// event and causes another read.
	_Build();
	return fKeymap != NULL;
}

// Drops only what depends on the keymap; the compose state follows the locale and survives a
// rebuild. The pointers are cleared so that a second call does nothing.
void X11Keyboard::_Release()
{
	if (fState != NULL)
		xkb_state_unref(fState);
	if (fKeymap != NULL)
		xkb_keymap_unref(fKeymap);
	fState = NULL;
	fKeymap = NULL;
}

// Makes the new keymap and state before letting go of the old ones: if either fails, the old pair
// and its codes stay in use together.
void X11Keyboard::_Build()
{
	xkb_keymap* keymap =
	    xkb_x11_keymap_new_from_device(fContext, fConnection, fDevice, XKB_KEYMAP_COMPILE_NO_FLAGS);
	if (keymap == NULL)
		return;
	xkb_state* state = xkb_x11_state_new_from_device(keymap, fConnection, fDevice);
	if (state == NULL) {
		xkb_keymap_unref(keymap);
		return;
	}
	_Release();
	fKeymap = keymap;
	fState = state;
	// Core X keycodes are 8 bits wide, so 256 entries cover each one and Translate() can index
	// without a check.
	for (int32 keycode = 0; keycode < 256; keycode++)
		fCodes[keycode] = CodeForName(xkb_keymap_key_get_name(fKeymap, xkb_keycode_t(keycode)));
}

void X11Keyboard::Rebuild()
{
	if (fContext != NULL)
		_Build();
}

// True means the event was XKB's and is used up, even when its kind needs no rebuild.
bool X11Keyboard::HandleXkbEvent(const xcb_generic_event_t* event)
{
	// The mask removes the bit that marks events sent by another client. XKB uses one event code
	// for all its kinds, hence the plain comparison.
	if (fContext == NULL || (event->response_type & 0x7f) != fEventBase)
		return false;
	// Every XKB event carries its kind in the second byte.
	uint8 kind = reinterpret_cast<const uint8*>(event)[1];
	if (kind == XCB_XKB_NEW_KEYBOARD_NOTIFY || kind == XCB_XKB_MAP_NOTIFY)
		_Build();
	return true;
}

// The core state decides whether a modifier is on, and fSides only adds the side. With Shift in
// the state and the right key held, the result has B_SHIFT_KEY and B_RIGHT_SHIFT_KEY; with both
// keys held it has both sides.
uint32 X11Keyboard::Modifiers(uint16 state) const
{
	auto sided = [this](uint32 bit, uint32 left, uint32 right) {
		uint32 sides = fSides & (left | right);
		// Held since before we looked: call it the left one.
		return bit | (sides != 0 ? sides : left);
	};
	uint32 modifiers = 0;
	if ((state & XCB_MOD_MASK_SHIFT) != 0)
		modifiers |= sided(B_SHIFT_KEY, B_LEFT_SHIFT_KEY, B_RIGHT_SHIFT_KEY);
	if ((state & XCB_MOD_MASK_CONTROL) != 0)
		modifiers |= sided(B_CONTROL_KEY, B_LEFT_CONTROL_KEY, B_RIGHT_CONTROL_KEY);
	if ((state & XCB_MOD_MASK_1) != 0)
		modifiers |= sided(B_COMMAND_KEY, B_LEFT_COMMAND_KEY, B_RIGHT_COMMAND_KEY);
	if ((state & XCB_MOD_MASK_4) != 0)
		modifiers |= sided(B_OPTION_KEY, B_LEFT_OPTION_KEY, B_RIGHT_OPTION_KEY);
	if ((state & XCB_MOD_MASK_LOCK) != 0)
		modifiers |= B_CAPS_LOCK;
	if ((state & XCB_MOD_MASK_2) != 0)
		modifiers |= B_NUM_LOCK;
	// The core state has no bit for the Menu key, so the tracked key alone decides.
	if ((fSides & B_MENU_KEY) != 0)
		modifiers |= B_MENU_KEY;
	if (fCommandIsControl) {
		const uint32 pairs[][2] = {{B_COMMAND_KEY, B_CONTROL_KEY},
		                           {B_LEFT_COMMAND_KEY, B_LEFT_CONTROL_KEY},
		                           {B_RIGHT_COMMAND_KEY, B_RIGHT_CONTROL_KEY}};
		uint32 swapped = modifiers;
		for (const auto& pair : pairs) {
			// Both bits are cleared and then set from the unswapped value, so holding both
			// modifiers keeps both. Left Control alone, B_CONTROL_KEY with B_LEFT_CONTROL_KEY,
			// becomes B_COMMAND_KEY with B_LEFT_COMMAND_KEY.
			swapped &= ~(pair[0] | pair[1]);
			if ((modifiers & pair[0]) != 0)
				swapped |= pair[1];
			if ((modifiers & pair[1]) != 0)
				swapped |= pair[0];
		}
		modifiers = swapped;
	}
	return modifiers;
}

// Fills the key in stages and returns as soon as nothing more applies: code and modifiers come
// first, so modifier keys and keys without a symbol still report those, with empty bytes.
X11Keyboard::Key X11Keyboard::Translate(xcb_keycode_t keycode, uint16 state, bool press)
{
	Key key = {};
	key.code = fCodes[keycode];

	// Which side's modifier keys are down, tracked here because the core
	// state has no sides. Bits are kept as if Alt were Command; Modifiers()
	// swaps them for LUMO_COMMAND_KEY=ctrl.
	uint32 side = 0;
	// Chosen by the key's position code rather than its keysym, so a remapped keysym does not
	// change which side is recorded.
	switch (key.code) {
	case 0x4b:
		side = B_LEFT_SHIFT_KEY;
		break;
	case 0x56:
		side = B_RIGHT_SHIFT_KEY;
		break;
	case 0x5c:
		side = B_LEFT_CONTROL_KEY;
		break;
	case 0x60:
		side = B_RIGHT_CONTROL_KEY;
		break;
	case 0x5d:
		side = B_LEFT_COMMAND_KEY;
		break;
	case 0x5f:
		side = B_RIGHT_COMMAND_KEY;
		break;
	case 0x66:
		side = B_LEFT_OPTION_KEY;
		break;
	case 0x67:
		side = B_RIGHT_OPTION_KEY;
		break;
	case 0x68:
		side = B_MENU_KEY;
		break;
	}
	if (side != 0) {
		if (press)
			fSides |= side;
		else
			fSides &= ~side;
	}
	key.modifiers = Modifiers(state);
	if (fState == NULL)
		return key;

	// The event's own state, not StateNotify: that arrives after the key.
	xkb_state_update_mask(fState, state & 0xff, 0, 0, 0, 0, (state >> 13) & 3);
	// The mask above takes the modifiers from bits 0 to 7 and the layout group from bits 13 and
	// 14: state 0x2001 means Shift in group 1. It has to be set before this lookup, which depends
	// on both.
	xkb_keysym_t keysym = xkb_state_key_get_one_sym(fState, keycode);
	// Leaving here keeps modifiers out of the compose state, so Shift can be pressed in the middle
	// of a sequence.
	if (keysym == XKB_KEY_NoSymbol || IsModifierKeysym(keysym))
		return key;

	if (IsFunctionKeysym(keysym)) {
		key.bytes[0] = char(B_FUNCTION_KEY);
		key.rawChar = B_FUNCTION_KEY;
		return key;
	}
	for (const KeysymByte& special : kKeysymBytes) {
		if (special.keysym == keysym) {
			key.bytes[0] = char(special.byte);
			key.rawChar = special.byte;
			return key;
		}
	}

	// The unmodified character: level one of the first group.
	const xkb_keysym_t* syms = NULL;
	// With Shift+A on a Latin layout, rawChar is 'a' while the bytes hold "A". It stays 0 when the
	// key has nothing at that level.
	if (xkb_keymap_key_get_syms_by_level(fKeymap, keycode, 0, 0, &syms) > 0)
		key.rawChar = int32(xkb_keysym_to_utf32(syms[0]));

	// Only presses are fed; feeding releases too would enter each key twice.
	if (fCompose != NULL && press) {
		xkb_compose_state_feed(fCompose, keysym);
		switch (xkb_compose_state_get_status(fCompose)) {
		// The sequence is still open: the key reports its code but types nothing yet. A dead acute
		// followed by e types only on the second press.
		case XKB_COMPOSE_COMPOSING:
			return key;
		// The key that breaks a sequence is swallowed with it, and the reset lets the next key
		// start afresh.
		case XKB_COMPOSE_CANCELLED:
			xkb_compose_state_reset(fCompose);
			return key;
		case XKB_COMPOSE_COMPOSED: {
			xkb_compose_state_get_utf8(fCompose, key.bytes, sizeof(key.bytes));
			xkb_compose_state_reset(fCompose);
			return key;
		}
		// The key belongs to no sequence, so it is typed as it is below.
		case XKB_COMPOSE_NOTHING:
			break;
		}
	}
	// From the keysym, so that Control does not turn letters into control
	// bytes: Ctrl+C types "c" with B_CONTROL_KEY, as Be applications expect.
	int length = xkb_keysym_to_utf8(keysym, key.bytes, sizeof(key.bytes));
	// Zero means the keysym has no character and a negative length that the buffer is too small;
	// both leave an empty string.
	if (length <= 0)
		key.bytes[0] = '\0';
	return key;
}

} // namespace BPrivate
