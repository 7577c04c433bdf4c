/*
 * Shows windows on an X server over one connection shared by several threads. Window threads send
 * requests straight from the public methods; a reader thread turns the server's events into
 * InputEvents, and a deliverer thread passes on those a window had no room for. fLock guards the
 * surface tables and most surface state, each surface's pixelLock its pixels, fOutboxLock the
 * queued input. fDeliveryLock is held around sink calls and taken before fLock. State kept from
 * the window's own requests lets the reader tell their echoes from changes made by the user or the
 * window manager.
 */
#include "display/x11/X11Display.h"
#include "display/x11/X11Text.h"

#include <Application.h>
#include <InterfaceDefs.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace BPrivate {

namespace {

// The core cursor font's arrow, the usual pointer on an X desktop.
const uint16 kLeftPointer = 68;
// In the server's milliseconds. The distance below is in pixels on each axis, measured on the root
// window.
const xcb_timestamp_t kDoubleClickTime = 500;
const int32 kDoubleClickDistance = 4;
// The request code an X error carries when XCB_SET_INPUT_FOCUS was refused; _HandleEvent() then
// stops waiting for that focus to arrive.
const uint8 kSetInputFocusOpcode = 42;

// WM_STATE states.
const uint32 kNormalState = 1;
const uint32 kIconicState = 3;

// WM_SIZE_HINTS flags.
const uint32 kUserPosition = 1 << 0;
const uint32 kProgramPosition = 1 << 2;
const uint32 kProgramMinSize = 1 << 4;
const uint32 kProgramMaxSize = 1 << 5;

struct PixelRect
{
	int32 left, top, width, height;
};

// The whole pixels of `rect` inside a width x height image; empty when none.
PixelRect Pixels(BRect rect, int32 width, int32 height)
{
	PixelRect pixels;
	// Clamps before counting, so callers can index the image directly. For (-3.5, 2.2, 10.9, 5) in
	// an 8 x 4 image this gives left 0, top 2, right 7, bottom 3: 8 x 2 pixels. A rectangle wholly
	// outside ends with right below left, and the width is held at 0 instead of going negative.
	int32 left = std::max(int32(0), int32(std::floor(rect.left)));
	int32 top = std::max(int32(0), int32(std::floor(rect.top)));
	int32 right = std::min(width - 1, int32(std::floor(rect.right)));
	int32 bottom = std::min(height - 1, int32(std::floor(rect.bottom)));
	pixels.left = left;
	pixels.top = top;
	pixels.width = std::max(int32(0), right - left + 1);
	pixels.height = std::max(int32(0), bottom - top + 1);
	return pixels;
}

// The window's size in pixels: the framebuffer's, which rounds a fractional
// extent up.
int32 PixelExtent(float extent)
{
	// A BRect's extent is one less than its pixel count: 99 gives 100 pixels, and 99.5 gives 101.
	// The lower bound matters because the X server refuses a window of zero width or height.
	int32 size = int32(std::ceil(extent)) + 1;
	return std::max(int32(1), std::min(size, int32(Framebuffer::kMaxDimension)));
}

int32 FrameWidth(BRect frame)
{
	return PixelExtent(frame.Width());
}

int32 FrameHeight(BRect frame)
{
	return PixelExtent(frame.Height());
}

bool IsPopup(const SurfaceStyle& style)
{
	// Both conditions are needed: a borderless window with another feel stays under the window
	// manager. A popup bypasses the manager, takes the grabs in _UpdateGrabs() and has its
	// ConfigureNotify events ignored.
	return style.look == B_NO_BORDER_WINDOW_LOOK && style.feel == B_FLOATING_ALL_WINDOW_FEEL;
}

bool IsModalFeel(window_feel feel)
{
	return feel == B_MODAL_SUBSET_WINDOW_FEEL || feel == B_MODAL_APP_WINDOW_FEEL ||
	       feel == B_MODAL_ALL_WINDOW_FEEL;
}

bool IsFloatingFeel(window_feel feel)
{
	return feel == B_FLOATING_SUBSET_WINDOW_FEEL || feel == B_FLOATING_APP_WINDOW_FEEL ||
	       feel == B_FLOATING_ALL_WINDOW_FEEL;
}

uint32 ButtonBit(uint8 button)
{
	// X numbers the middle button 2 and the right one 3, hence the order. Other buttons give 0,
	// which _HandleButton() takes as a reason to drop the event.
	switch (button) {
	case 1:
		return B_PRIMARY_MOUSE_BUTTON;
	case 3:
		return B_SECONDARY_MOUSE_BUTTON;
	case 2:
		return B_TERTIARY_MOUSE_BUTTON;
	}
	return 0;
}

uint32 ButtonsOf(uint16 state)
{
	// An X event's state describes the moment before the event: a press does not yet include its
	// own button and a release still does. _HandleButton() corrects for that.
	uint32 buttons = 0;
	if ((state & XCB_BUTTON_MASK_1) != 0)
		buttons |= B_PRIMARY_MOUSE_BUTTON;
	if ((state & XCB_BUTTON_MASK_3) != 0)
		buttons |= B_SECONDARY_MOUSE_BUTTON;
	if ((state & XCB_BUTTON_MASK_2) != 0)
		buttons |= B_TERTIARY_MOUSE_BUTTON;
	return buttons;
}

InputEvent MakeEvent(InputEvent::Kind kind)
{
	// Clears everything first, so fields a kind does not use are zero and `bytes` is an empty
	// string. The time is this process's clock, not the server's timestamp.
	InputEvent event = {};
	event.kind = kind;
	event.when = system_time();
	return event;
}

} // namespace

// What is known about one window. It is held by shared_ptr, so a thread that looked it up can go
// on using it after DestroySurface() took it out of the tables. Frame, style, visibility, popup
// and iconic state and the two queues of pending requests change under fLock once the surface is
// in the table; the pixel fields belong to pixelLock.
struct X11Display::Surface
{
	surface_id id;
	xcb_window_t window;
	InputSink* sink;
	std::string title;
	SurfaceStyle style;
	BRect frame;
	bool visible;
	bool popup;
	// Geometries we asked for whose ConfigureNotify may still come.
	std::deque<BRect> requested;
	// Iconified, as far as the window knows: by the window manager (told
	// the window) or at the window's request.
	bool iconic;
	// A window manager keeps WM_STATE on the window: that, not our window
	// being unmapped, says whether it is iconified.
	bool managedState;
	// Our own unmap requests (sequence numbers) whose UnmapNotify may
	// still come.
	std::deque<uint32> ownUnmaps;

	// The pixels shown, guarded by `pixelLock`: Present writes them, the
	// reader thread answers Expose from them.
	std::mutex pixelLock;
	int32 width;
	int32 height;
	// Points either into the shared segment or into privatePixels, and is NULL before the first
	// present. A shmId of 0 or more says that it is the segment.
	uint32* pixels;
	std::vector<uint32> privatePixels;
	int shmId;
	xcb_shm_seg_t segment;
	// The round trip sent after the last shared put: once answered, the
	// server is done reading the segment.
	bool putPending;
	// Has a meaning only while putPending is set; its reply must be collected exactly once, by
	// _WaitForPut().
	xcb_get_input_focus_cookie_t putDone;

	Surface()
	    : id(0), window(0), sink(NULL), visible(false), popup(false), iconic(false),
	      managedState(false), width(0), height(0), pixels(NULL), shmId(-1), segment(0),
	      putPending(false)
	{
	}
};

X11Display::X11Display()
    : fConnection(NULL), fScreen(NULL), fUtility(0), fCursor(0), fGc(0), fShmWorks(false),
      fMaxPutBytes(0), fHasWindowManager(false), fCommandIsControl(false), fAtoms(), fNextId(1),
      fInjectedPointer(0), fNextTicket(1), fStopping(false), fQueued(0), fPointerWindow(0),
      fLastPressButton(0), fLastPressX(0), fLastPressY(0), fLastPressTime(0), fClicks(0),
      fPendingFocus(0), fSyncSent(0), fSyncSeen(0), fOwnsClipboard(false), fPasteWaiting(false),
      fPasteDone(false), fPasteOk(false), fPasteInPieces(false), fPasteProgress(0), fPasteTarget(0),
      fPieceSize(0), fTransfersOpen(false), fNextTick(0), fThreads(0), fGone(false)
{
}

X11Display* X11Display::Open(const char* displayName)
{
	std::unique_ptr<X11Display> display(new X11Display);
	// On failure the unique_ptr runs the destructor, which finds fThreads at 0 and so waits for
	// nobody, and closes the connection if one was left open.
	if (!display->_Connect(displayName))
		return NULL;
	X11Display* opened = display.release();
	// Detached: the display lives as long as the process, and its reader
	// ends by itself when the server goes. A destructor waits for both.
	opened->fThreads = 2;
	// Started only after _Connect(), which waits for its replies on this thread and fills in the
	// atoms and the keyboard the reader uses. fThreads is already 2 by then, so a thread that ends
	// at once cannot count below zero.
	std::thread([opened] {
		opened->_ReadEvents();
		opened->_ThreadDone();
	}).detach();
	std::thread([opened] {
		opened->_DeliverEvents();
		opened->_ThreadDone();
	}).detach();
	return opened;
}

bool X11Display::_Connect(const char* displayName)
{
	int screenNumber = 0;
	fConnection = xcb_connect(displayName, &screenNumber);
	if (fConnection == NULL || xcb_connection_has_error(fConnection)) {
		if (fConnection != NULL)
			xcb_disconnect(fConnection);
		// Cleared so that the destructor does not disconnect a second time. The later failures in
		// this method leave the connection to the destructor.
		fConnection = NULL;
		return false;
	}
	const xcb_setup_t* setup = xcb_get_setup(fConnection);
	xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
	// The display name may choose a screen, as ":0.1" does; the list can only be walked, not
	// indexed. Running off its end leaves rem at 0.
	for (int i = 0; i < screenNumber && screens.rem > 0; i++)
		xcb_screen_next(&screens);
	if (screens.rem == 0)
		return false;
	fScreen = screens.data;

	// The framebuffer's words go to the server unchanged: only a 24-bit
	// TrueColor visual stored as 32-bit little-endian words takes them.
	bool wordPixels = false;
	for (xcb_format_iterator_t formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0;
	     xcb_format_next(&formats)) {
		// The depth says how many bits carry colour, this format how they are stored: depth 24 may
		// also be packed into 3 bytes, which would not match the framebuffer's 4.
		if (formats.data->depth == fScreen->root_depth && formats.data->bits_per_pixel == 32)
			wordPixels = true;
	}
	bool trueColor = false;
	for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(fScreen); depths.rem > 0;
	     xcb_depth_next(&depths)) {
		for (xcb_visualtype_iterator_t visuals = xcb_depth_visuals_iterator(depths.data);
		     visuals.rem > 0; xcb_visualtype_next(&visuals)) {
			const xcb_visualtype_t* visual = visuals.data;
			if (visual->visual_id == fScreen->root_visual &&
			    visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR && visual->red_mask == 0xff0000 &&
			    visual->green_mask == 0xff00 && visual->blue_mask == 0xff)
				trueColor = true;
		}
	}
	// Refusing here makes Open() return NULL, and the process falls back to the headless display
	// instead of showing wrong colours.
	if (fScreen->root_depth != 24 || !wordPixels || !trueColor ||
	    setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
		return false;
	fScreenFrame = BRect(0, 0, fScreen->width_in_pixels - 1, fScreen->height_in_pixels - 1);

	const char* command = getenv("LUMO_COMMAND_KEY");
	// Read once for the life of the display; any value but "ctrl" leaves the default command key.
	fCommandIsControl = command != NULL && strcmp(command, "ctrl") == 0;
	if (!fKeyboard.Init(fConnection, fCommandIsControl))
		return false;

	struct
	{
		xcb_atom_t* atom;
		const char* name;
	} atoms[] = {
	    {&fAtoms.wmProtocols, "WM_PROTOCOLS"},
	    {&fAtoms.wmDeleteWindow, "WM_DELETE_WINDOW"},
	    {&fAtoms.wmName, "WM_NAME"},
	    {&fAtoms.wmClass, "WM_CLASS"},
	    {&fAtoms.wmNormalHints, "WM_NORMAL_HINTS"},
	    {&fAtoms.wmTransientFor, "WM_TRANSIENT_FOR"},
	    {&fAtoms.wmState, "WM_STATE"},
	    {&fAtoms.wmChangeState, "WM_CHANGE_STATE"},
	    {&fAtoms.netWmName, "_NET_WM_NAME"},
	    {&fAtoms.netWmWindowType, "_NET_WM_WINDOW_TYPE"},
	    {&fAtoms.netWmWindowTypeNormal, "_NET_WM_WINDOW_TYPE_NORMAL"},
	    {&fAtoms.netWmWindowTypeDialog, "_NET_WM_WINDOW_TYPE_DIALOG"},
	    {&fAtoms.netWmWindowTypeUtility, "_NET_WM_WINDOW_TYPE_UTILITY"},
	    {&fAtoms.netWmWindowTypePopupMenu, "_NET_WM_WINDOW_TYPE_POPUP_MENU"},
	    {&fAtoms.netWmState, "_NET_WM_STATE"},
	    {&fAtoms.netWmStateModal, "_NET_WM_STATE_MODAL"},
	    {&fAtoms.netActiveWindow, "_NET_ACTIVE_WINDOW"},
	    {&fAtoms.netSupportingWmCheck, "_NET_SUPPORTING_WM_CHECK"},
	    {&fAtoms.motifWmHints, "_MOTIF_WM_HINTS"},
	    {&fAtoms.utf8String, "UTF8_STRING"},
	    {&fAtoms.clipboard, "CLIPBOARD"},
	    {&fAtoms.targets, "TARGETS"},
	    {&fAtoms.incr, "INCR"},
	    {&fAtoms.paste, "_LUMO_PASTE"},
	    {&fAtoms.sync, "_LUMO_SYNC"},
	    {&fAtoms.wake, "_LUMO_WAKE"},
	    {&fAtoms.tick, "_LUMO_TICK"},
	};
	// All requests are sent before the first reply is read, so the whole table costs about one
	// round trip instead of one for each name. Cookies and table share their index, and
	// `only_if_exists` is 0, so names the server has not seen yet are created.
	std::vector<xcb_intern_atom_cookie_t> cookies;
	for (const auto& atom : atoms)
		cookies.push_back(xcb_intern_atom(fConnection, 0, uint16(strlen(atom.name)), atom.name));
	for (size_t i = 0; i < cookies.size(); i++) {
		xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(fConnection, cookies[i], NULL);
		if (reply == NULL)
			return false;
		*atoms[i].atom = reply->atom;
		free(reply);
	}

	// A window manager announces itself on the root.
	xcb_get_property_reply_t* check =
	    xcb_get_property_reply(fConnection,
	                           xcb_get_property(fConnection, 0, fScreen->root,
	                                            fAtoms.netSupportingWmCheck, XCB_ATOM_WINDOW, 0, 1),
	                           NULL);
	if (check != NULL) {
		// One window id is 4 bytes; an absent property has length 0. The answer decides later
		// whether activation is asked of the manager or done directly.
		fHasWindowManager = xcb_get_property_value_length(check) == 4;
		free(check);
	}

	// Shared memory when the server has it; an attach that fails later
	// turns it off.
	xcb_shm_query_version_reply_t* version =
	    xcb_shm_query_version_reply(fConnection, xcb_shm_query_version(fConnection), NULL);
	fShmWorks = version != NULL;
	free(version);
	// The server states its limit in units of 4 bytes; 64 bytes are kept back for the request's
	// own header. With a limit of 65535 units that leaves 65535 * 4 - 64 = 262076 bytes, which is
	// then also the clipboard's piece size, being just under 256 KiB.
	fMaxPutBytes = size_t(xcb_get_maximum_request_length(fConnection)) * 4 - 64;
	// Clipboard texts larger than a piece go in pieces: the size other
	// programs' requests are limited to without BIG-REQUESTS.
	fPieceSize = std::min(fMaxPutBytes, size_t(256) << 10);

	fGc = xcb_generate_id(fConnection);
	uint32 noExposures = 0;
	xcb_create_gc(fConnection, fGc, fScreen->root, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);

	// A server without the cursor font leaves the root's cursor (None).
	xcb_font_t font = xcb_generate_id(fConnection);
	xcb_generic_error_t* fontError =
	    xcb_request_check(fConnection, xcb_open_font_checked(fConnection, font, 6, "cursor"));
	if (fontError == NULL) {
		// The arrow's mask is the glyph right after it in the font. Black on white; the cursor
		// remains usable after its font is closed.
		fCursor = xcb_generate_id(fConnection);
		xcb_generic_error_t* cursorError = xcb_request_check(
		    fConnection,
		    xcb_create_glyph_cursor_checked(fConnection, fCursor, font, font, kLeftPointer,
		                                    kLeftPointer + 1, 0, 0, 0, 0xffff, 0xffff, 0xffff));
		if (cursorError != NULL)
			fCursor = XCB_CURSOR_NONE;
		free(cursorError);
		xcb_close_font(fConnection, font);
	}
	free(fontError);

	// A window of our own that never shows: owner of the clipboard, receiver
	// of pastes and of the messages we send ourselves.
	fUtility = xcb_generate_id(fConnection);
	// Property changes on this window announce the pieces of a paste that arrives in parts; see
	// _HandleProperty().
	uint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
	xcb_create_window(fConnection, XCB_COPY_FROM_PARENT, fUtility, fScreen->root, -10, -10, 1, 1, 0,
	                  XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
	// Gives a ConfigureNotify for the root when the screen changes size, from which
	// _HandleConfigure() updates fScreenFrame.
	uint32 rootMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
	xcb_change_window_attributes(fConnection, fScreen->root, XCB_CW_EVENT_MASK, &rootMask);
	// A round trip: the reply arrives after the server has handled everything sent above, so a
	// connection lost on the way shows in the check below, before any thread is started.
	xcb_get_input_focus_reply_t* done =
	    xcb_get_input_focus_reply(fConnection, xcb_get_input_focus(fConnection), NULL);
	free(done);
	return !xcb_connection_has_error(fConnection);
}

X11Display::~X11Display()
{
	{
		std::unique_lock<std::mutex> lock(fOutboxLock);
		// Set before the wake message is sent: the reader quits on that message only when it finds
		// fStopping true. The deliverer sleeps on the condition instead, which is why both are
		// woken.
		fStopping = true;
		fOutboxCondition.notify_all();
		if (fThreads > 0) {
			lock.unlock();
			_SendToSelf(fAtoms.wake, 0);
			lock.lock();
			// The threads use the connection and the tables, so nothing below may run before both
			// have left their loops.
			fOutboxCondition.wait(lock, [this] { return fThreads == 0; });
		}
	}
	std::lock_guard<std::mutex> lock(fLock);
	// Shared segments are detached while the connection still exists, since that takes a request
	// to the server.
	for (auto& entry : fSurfaces) {
		std::lock_guard<std::mutex> pixels(entry.second->pixelLock);
		_FreeStore(entry.second.get());
	}
	fSurfaces.clear();
	if (fConnection != NULL)
		xcb_disconnect(fConnection);
}

const char* X11Display::Name() const
{
	return "x11";
}

BRect X11Display::ScreenFrame() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fScreenFrame;
}

color_space X11Display::ScreenColorSpace() const
{
	return B_RGB32;
}

bool X11Display::ShowsWindows() const
{
	return true;
}

// The result may be NULL, and may be destroyed by another thread right after the lock is released.
// The caller's reference keeps the memory; requests for a window already gone come back as errors
// that _HandleEvent() ignores.
std::shared_ptr<X11Display::Surface> X11Display::_Find(surface_id id) const
{
	std::lock_guard<std::mutex> lock(fLock);
	auto found = fSurfaces.find(id);
	return found != fSurfaces.end() ? found->second : NULL;
}

std::shared_ptr<X11Display::Surface> X11Display::_FindWindow(xcb_window_t window) const
{
	// Both lookups happen under one lock, so the two tables are seen in the same state.
	std::lock_guard<std::mutex> lock(fLock);
	auto found = fByWindow.find(window);
	if (found == fByWindow.end())
		return NULL;
	auto surface = fSurfaces.find(found->second);
	return surface != fSurfaces.end() ? surface->second : NULL;
}

uint32 X11Display::NativeWindow(surface_id id) const
{
	std::shared_ptr<Surface> surface = _Find(id);
	return surface != NULL ? surface->window : 0;
}

bool X11Display::UsesSharedMemory(surface_id id) const
{
	std::shared_ptr<Surface> surface = _Find(id);
	if (surface == NULL)
		return false;
	// Present() replaces the store when the size changes, so shmId is read under the same lock.
	std::lock_guard<std::mutex> lock(surface->pixelLock);
	return surface->shmId >= 0;
}

// #pragma mark - Surfaces

surface_id X11Display::CreateSurface(BRect frame, const char* title, const SurfaceStyle& style,
                                     InputSink* sink)
{
	// Builds the window unmapped and completes its properties before it can be shown, because a
	// window manager reads them when the window is mapped. SetSurfaceVisible() maps it later.
	std::shared_ptr<Surface> surface(new Surface);
	surface->sink = sink;
	surface->title = title != NULL ? title : "";
	surface->style = style;
	surface->frame = frame;
	surface->popup = IsPopup(style);
	surface->window = xcb_generate_id(fConnection);

	// With owner-grab-button, a press in one of our windows and a release
	// over another reach the other one, as on every other display.
	uint32 values[] = {surface->popup ? 1u : 0u,
	                   XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
	                       XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
	                       XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
	                       XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
	                       XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
	                       XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_OWNER_GRAB_BUTTON,
	                   fCursor};
	// The server takes the values in the order of the mask's bits, not in the order the mask is
	// written: override-redirect, event mask, cursor. A new attribute has to go into the array at
	// its bit's place.
	xcb_create_window(fConnection, XCB_COPY_FROM_PARENT, surface->window, fScreen->root,
	                  int16(std::floor(frame.left)), int16(std::floor(frame.top)),
	                  uint16(FrameWidth(frame)), uint16(FrameHeight(frame)), 0,
	                  XCB_WINDOW_CLASS_INPUT_OUTPUT, fScreen->root_visual,
	                  XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_CURSOR, values);

	xcb_atom_t protocols[] = {fAtoms.wmDeleteWindow};
	xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, surface->window, fAtoms.wmProtocols,
	                    XCB_ATOM_ATOM, 32, 1, protocols);
	std::string instance = program_invocation_short_name;
	// WM_CLASS holds two strings in one property, each ended by a NUL that counts in the length:
	// the program's name, then a fixed class. For a program called "foo" that is 4 + 5 = 9 bytes.
	std::string wmClass = instance + '\0' + "Lumo" + '\0';
	xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, surface->window, fAtoms.wmClass,
	                    XCB_ATOM_STRING, 8, uint32(wmClass.size()), wmClass.data());
	_SetTitle(surface.get());

	surface_id id;
	{
		// The id and both table entries appear together, so an event for the window finds either
		// no surface or a complete one. It happens before _ApplyStyle(), which takes fLock itself.
		std::lock_guard<std::mutex> lock(fLock);
		id = fNextId++;
		surface->id = id;
		fSurfaces[id] = surface;
		fByWindow[surface->window] = id;
	}
	_ApplyStyle(surface.get());
	xcb_flush(fConnection);
	return id;
}

void X11Display::DestroySurface(surface_id id)
{
	std::shared_ptr<Surface> surface;
	bool wasPopup;
	{
		// Waits until a delivery in progress has returned. Deliveries look the sink up again while
		// holding this lock, so once the entry is gone no further call reaches it.
		std::lock_guard<std::mutex> delivery(fDeliveryLock);
		std::lock_guard<std::mutex> lock(fLock);
		auto found = fSurfaces.find(id);
		if (found == fSurfaces.end())
			return;
		surface = found->second;
		wasPopup = surface->popup;
		fSurfaces.erase(found);
		fByWindow.erase(surface->window);
		fPopups.erase(std::remove(fPopups.begin(), fPopups.end(), id), fPopups.end());
		if (fInjectedPointer == id)
			fInjectedPointer = 0;
	}
	{
		std::lock_guard<std::mutex> lock(fOutboxLock);
		auto outbox = fOutboxes.find(id);
		if (outbox != fOutboxes.end()) {
			// A thread in InjectInput() may be waiting for one of these tickets. Closing them, and
			// taking the dropped events off fQueued, lets it and Sync() return though the input is
			// not delivered.
			for (const Outgoing& outgoing : outbox->second) {
				if (outgoing.ticket != 0)
					fOpenTickets.erase(outgoing.ticket);
			}
			fQueued -= outbox->second.size();
			fOutboxes.erase(outbox);
		}
	}
	fOutboxCondition.notify_all();
	// Closing the topmost menu hands the grabs to the one below it, or releases them after the
	// last. _UpdateGrabs() takes fLock, so it runs after the block above.
	if (wasPopup)
		_UpdateGrabs();
	// Late events for the window find no surface and are dropped.
	xcb_destroy_window(fConnection, surface->window);
	{
		// Another thread may still be in Present() with its own reference; the memory goes only
		// when it is done.
		std::lock_guard<std::mutex> pixels(surface->pixelLock);
		_FreeStore(surface.get());
	}
	xcb_flush(fConnection);
}

void X11Display::SetSurfaceFrame(surface_id id, BRect frame)
{
	std::shared_ptr<Surface> surface = _Find(id);
	if (surface == NULL)
		return;
	{
		std::lock_guard<std::mutex> lock(fLock);
		// Recorded before the request is sent, so that the reader already knows the frame when its
		// ConfigureNotify comes back and does not report it as the user's doing. A request that
		// changes nothing brings no notify, so the list is capped at 16 and the oldest entries go
		// first.
		surface->frame = frame;
		surface->requested.push_back(frame);
		if (surface->requested.size() > 16)
			surface->requested.pop_front();
	}
	// The cast through int32 keeps negative positions: -10 travels as its two's complement, which
	// the server reads back as signed.
	uint32 values[] = {uint32(int32(std::floor(frame.left))), uint32(int32(std::floor(frame.top))),
	                   uint32(FrameWidth(frame)), uint32(FrameHeight(frame))};
	xcb_configure_window(fConnection, surface->window,
	                     XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
	                         XCB_CONFIG_WINDOW_HEIGHT,
	                     values);
	// For a window that may not be resized the hints pin the current size, so they must follow
	// each change of frame.
	_SetSizeHints(surface.get());
	xcb_flush(fConnection);
}

void X11Display::_SetTitle(Surface* surface)
{
	// The title is written twice: as UTF-8 for managers that read _NET_WM_NAME, and as Latin-1 in
	// WM_NAME for the older ones. A title with characters outside Latin-1 goes into WM_NAME as its
	// UTF-8 bytes.
	const std::string& title = surface->title;
	xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, surface->window, fAtoms.netWmName,
	                    fAtoms.utf8String, 8, uint32(title.size()), title.data());
	std::string latin1;
	if (!Utf8ToLatin1(title, &latin1))
		latin1 = title;
	xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, surface->window, fAtoms.wmName,
	                    XCB_ATOM_STRING, 8, uint32(latin1.size()), latin1.data());
}

void X11Display::SetSurfaceTitle(surface_id id, const char* title)
{
	std::shared_ptr<Surface> surface = _Find(id);
	if (surface == NULL)
		return;
	surface->title = title != NULL ? title : "";
	_SetTitle(surface.get());
	xcb_flush(fConnection);
}

void X11Display::SetSurfaceStyle(surface_id id, const SurfaceStyle& style)
{
	std::shared_ptr<Surface> surface = _Find(id);
	if (surface == NULL)
		return;
	bool popup = IsPopup(style);
	bool popupChanged;
	{
		std::lock_guard<std::mutex> lock(fLock);
		// An unchanged style costs no requests. The stored copy is compared under the lock, then
		// replaced in the same step.
		if (surface->style == style)
			return;
		surface->style = style;
		popupChanged = popup != surface->popup;
		surface->popup = popup;
	}
	if (popupChanged) {
		// Override-redirect makes the server map and configure the window without asking the
		// window manager, which is what a menu needs.
		uint32 value = popup ? 1 : 0;
		xcb_change_window_attributes(fConnection, surface->window, XCB_CW_OVERRIDE_REDIRECT,
		                             &value);
	}
	_ApplyStyle(surface.get());
	xcb_flush(fConnection);
}

void X11Display::_SetSizeHints(Surface* surface)
{
	// Copies both under fLock and works on the copies, since the reader may change the frame when
	// the user resizes the window.
	BRect frame;
	SurfaceStyle style;
	{
		std::lock_guard<std::mutex> lock(fLock);
		frame = surface->frame;
		style = surface->style;
	}
	// The layout of WM_SIZE_HINTS: flags, x, y, width, height, then minimum and maximum width and
	// height. The remaining words stay 0 and are not announced in the flags.
	uint32 hints[18] = {};
	hints[0] = kUserPosition | kProgramPosition | kProgramMinSize | kProgramMaxSize;
	hints[1] = uint32(int32(std::floor(frame.left)));
	hints[2] = uint32(int32(std::floor(frame.top)));
	hints[3] = uint32(FrameWidth(frame));
	hints[4] = uint32(FrameHeight(frame));
	// Limits are extents, so one is added for pixels: a minimum of 99 becomes 100. The default
	// maximum is the largest float, which does not fit a uint32; it is cut to 32767 before the
	// cast.
	auto clampSize = [](float value) {
		return uint32(std::max(1.0f, std::min(value + 1, 32767.0f)));
	};
	if ((style.flags & B_NOT_RESIZABLE) != 0) {
		// Minimum and maximum equal to the present size is how a manager learns that a window has
		// a fixed size.
		hints[5] = hints[7] = hints[3];
		hints[6] = hints[8] = hints[4];
	} else {
		hints[5] = clampSize(style.minWidth);
		hints[6] = clampSize(style.minHeight);
		// Along a single refused axis only the maximum is pinned to the frame; the minimum stays
		// the style's.
		hints[7] =
		    clampSize((style.flags & B_NOT_H_RESIZABLE) != 0 ? frame.Width() : style.maxWidth);
		hints[8] =
		    clampSize((style.flags & B_NOT_V_RESIZABLE) != 0 ? frame.Height() : style.maxHeight);
	}
	xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, surface->window, fAtoms.wmNormalHints,
	                    XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
}

void X11Display::_ApplyStyle(Surface* surface)
{
	SurfaceStyle style;
	{
		std::lock_guard<std::mutex> lock(fLock);
		style = surface->style;
	}
	// The popup test comes first because a popup's feel also counts as floating and would
	// otherwise be announced as a utility window.
	xcb_atom_t type = fAtoms.netWmWindowTypeNormal;
	if (IsPopup(style))
		type = fAtoms.netWmWindowTypePopupMenu;
	else if (IsModalFeel(style.feel))
		type = fAtoms.netWmWindowTypeDialog;
	else if (IsFloatingFeel(style.feel))
		type = fAtoms.netWmWindowTypeUtility;
	xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, surface->window, fAtoms.netWmWindowType,
	                    XCB_ATOM_ATOM, 32, 1, &type);

	if (IsModalFeel(style.feel)) {
		xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, surface->window, fAtoms.netWmState,
		                    XCB_ATOM_ATOM, 32, 1, &fAtoms.netWmStateModal);
	} else {
		// Deleted rather than left alone, so that a window that stops being modal does not keep
		// the old state.
		xcb_delete_property(fConnection, surface->window, fAtoms.netWmState);
	}
	// An owner that was destroyed meanwhile gives 0 as well, and the hint is removed just as for a
	// window without an owner.
	xcb_window_t owner = style.transientFor != 0 ? NativeWindow(style.transientFor) : 0;
	if (owner != 0) {
		xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, surface->window,
		                    fAtoms.wmTransientFor, XCB_ATOM_WINDOW, 32, 1, &owner);
	} else {
		xcb_delete_property(fConnection, surface->window, fAtoms.wmTransientFor);
	}

	// Flags, functions, decorations, input mode, status: the borderless
	// looks draw no title bar of the window manager's.
	bool decorated = style.look != B_NO_BORDER_WINDOW_LOOK && style.look != B_BORDERED_WINDOW_LOOK;
	// The functions the manager offers: all but those the flags refuse.
	const struct
	{
		uint32 flag, function;
	} refused[] = {{B_NOT_RESIZABLE, 2},
	               {B_NOT_MOVABLE, 4},
	               {B_NOT_MINIMIZABLE, 8},
	               {B_NOT_ZOOMABLE, 16},
	               {B_NOT_CLOSABLE, 32}};
	uint32 functions = 0;
	for (const auto& entry : refused) {
		if ((style.flags & entry.flag) != 0)
			functions |= entry.function;
	}
	// The first word says which of the next two count: 2 for decorations, 1 for functions. In the
	// functions word bit 1 means "all", and the other bits then name what is taken away. A window
	// that is not resizable gets flags 3 and functions 1 | 2 = 3; one that refuses nothing gets
	// flags 2 and functions 0.
	uint32 motif[5] = {functions != 0 ? 3u : 2u, functions != 0 ? 1 | functions : 0,
	                   decorated ? 1u : 0u, 0, 0};
	xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, surface->window, fAtoms.motifWmHints,
	                    fAtoms.motifWmHints, 32, 5, motif);
	_SetSizeHints(surface);
}

void X11Display::SetSurfaceVisible(surface_id id, bool visible)
{
	std::shared_ptr<Surface> surface = _Find(id);
	if (surface == NULL)
		return;
	bool popupsChanged = false;
	{
		std::lock_guard<std::mutex> lock(fLock);
		// Repeated calls stop here, so each change leads to one map or unmap request.
		if (surface->visible == visible)
			return;
		surface->visible = visible;
		if (surface->popup) {
			// Removed and appended again, so that the last entry is the menu shown most recently;
			// _UpdateGrabs() gives the grabs to that one.
			fPopups.erase(std::remove(fPopups.begin(), fPopups.end(), id), fPopups.end());
			if (visible)
				fPopups.push_back(id);
			popupsChanged = true;
		}
		// Under the lock, so that the reader sees the request before its
		// UnmapNotify.
		if (visible) {
			xcb_map_window(fConnection, surface->window);
		} else {
			// The sequence number lets _HandleMapping() recognise the UnmapNotify this request
			// causes. Unmapping a window that is not mapped causes none, so at most 16 numbers are
			// kept.
			surface->ownUnmaps.push_back(xcb_unmap_window(fConnection, surface->window).sequence);
			if (surface->ownUnmaps.size() > 16)
				surface->ownUnmaps.pop_front();
			if (surface->iconic) {
				// An iconified window is unmapped already: the manager
				// learns that it is withdrawn from this notify only.
				xcb_unmap_notify_event_t notify = {};
				notify.response_type = XCB_UNMAP_NOTIFY;
				notify.event = fScreen->root;
				notify.window = surface->window;
				xcb_send_event(fConnection, 0, fScreen->root,
				               XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
				                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
				               reinterpret_cast<const char*>(&notify));
			}
		}
	}
	if (popupsChanged)
		_UpdateGrabs();
	xcb_flush(fConnection);
}

void X11Display::SetSurfaceMinimized(surface_id id, bool minimize)
{
	std::shared_ptr<Surface> surface = _Find(id);
	if (surface == NULL)
		return;
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (surface->popup || surface->iconic == minimize)
			return;
		// Show() shows a hidden window; there is nothing to iconify, and
		// nothing to show again but the window's belief.
		if (!surface->visible) {
			if (!minimize)
				surface->iconic = false;
			return;
		}
		// What the window now believes; the manager's confirmation is no
		// news to it.
		surface->iconic = minimize;
	}
	if (minimize) {
		// Iconifying is a request to the manager: the message goes to the root window, where the
		// manager listens for it, and names the window it is about.
		xcb_client_message_event_t message = {};
		message.response_type = XCB_CLIENT_MESSAGE;
		message.format = 32;
		message.window = surface->window;
		message.type = fAtoms.wmChangeState;
		message.data.data32[0] = kIconicState;
		xcb_send_event(fConnection, 0, fScreen->root,
		               XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
		               reinterpret_cast<const char*>(&message));
	} else {
		// Mapping an iconified window shows it again.
		xcb_map_window(fConnection, surface->window);
	}
	xcb_flush(fConnection);
}

// While menus are open the pointer and keyboard are ours: a click outside
// every window of ours closes them, and keys reach the topmost menu even
// though another window has the focus.
void X11Display::_UpdateGrabs()
{
	xcb_window_t top = 0;
	{
		std::lock_guard<std::mutex> lock(fLock);
		// The last popup is the topmost. Grabbing again from the same client moves the grab, so
		// opening a submenu or closing one needs no release in between.
		if (!fPopups.empty()) {
			auto found = fSurfaces.find(fPopups.back());
			if (found != fSurfaces.end())
				top = found->second->window;
		}
	}
	if (top == 0) {
		xcb_ungrab_pointer(fConnection, XCB_CURRENT_TIME);
		xcb_ungrab_keyboard(fConnection, XCB_CURRENT_TIME);
		return;
	}
	// Owner events for the pointer: our other windows get their own events.
	// Not for the keyboard: keys would go to the focused window instead.
	xcb_discard_reply(
	    fConnection, xcb_grab_pointer(fConnection, 1, top,
	                                  XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
	                                      XCB_EVENT_MASK_POINTER_MOTION |
	                                      XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW,
	                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
	                                  XCB_CURRENT_TIME)
	                     .sequence);
	xcb_discard_reply(fConnection, xcb_grab_keyboard(fConnection, 0, top, XCB_CURRENT_TIME,
	                                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)
	                                   .sequence);
}

void X11Display::ActivateSurface(surface_id id)
{
	std::shared_ptr<Surface> surface = _Find(id);
	if (surface == NULL)
		return;
	bool popup;
	{
		std::lock_guard<std::mutex> lock(fLock);
		// A hidden window cannot take the focus: the server answers such a request with an error.
		if (!surface->visible)
			return;
		popup = surface->popup;
	}
	if (fHasWindowManager && !popup) {
		xcb_client_message_event_t message = {};
		message.response_type = XCB_CLIENT_MESSAGE;
		message.format = 32;
		message.window = surface->window;
		message.type = fAtoms.netActiveWindow;
		// Marks the request as coming from an ordinary application. The manager decides whether to
		// follow it.
		message.data.data32[0] = 1;
		message.data.data32[1] = XCB_CURRENT_TIME;
		xcb_send_event(fConnection, 0, fScreen->root,
		               XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
		               reinterpret_cast<const char*>(&message));
	} else {
		{
			std::lock_guard<std::mutex> lock(fFocusLock);
			// Set before the request, so that the reader already knows about it when the focus
			// events come. Until the FocusIn for this window arrives, _HandleFocus() drops them:
			// the process has made the window active itself and needs no kActivated for it.
			fPendingFocus = surface->window;
		}
		xcb_set_input_focus(fConnection, XCB_INPUT_FOCUS_POINTER_ROOT, surface->window,
		                    XCB_CURRENT_TIME);
		// Without a manager nobody else brings an activated window to the
		// front.
		const uint32 above = XCB_STACK_MODE_ABOVE;
		xcb_configure_window(fConnection, surface->window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
	}
	xcb_flush(fConnection);
}

// #pragma mark - Pixels

void X11Display::_FreeStore(Surface* surface)
{
	// The caller holds pixelLock. The outstanding reply is collected first, so that no put is
	// pending for memory about to be released.
	_WaitForPut(surface);
	if (surface->shmId >= 0) {
		xcb_shm_detach(fConnection, surface->segment);
		shmdt(surface->pixels);
		surface->shmId = -1;
	}
	// _HandleExpose() takes NULL as nothing to show; the zero size makes the next Present() build
	// a new store.
	surface->pixels = NULL;
	surface->privatePixels.clear();
	surface->width = 0;
	surface->height = 0;
}

bool X11Display::_MakeStore(Surface* surface, int32 width, int32 height)
{
	// The old pixels are not carried over. Present() widens its dirty rectangle to the whole
	// framebuffer after calling this, so every pixel is written again.
	_FreeStore(surface);
	size_t bytes = size_t(width) * size_t(height) * 4;
	// Read for each new store, so that LUMO_X11_NO_SHM=1 also applies to
	// windows made after it was set.
	const char* noShm = getenv("LUMO_X11_NO_SHM");
	if (fShmWorks && (noShm == NULL || strcmp(noShm, "1") != 0)) {
		int shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
		// (void*)-1 is how shmat() reports failure; NULL would not tell.
		void* address = shmId >= 0 ? shmat(shmId, NULL, 0) : (void*)-1;
		bool attached = false;
		if (address != (void*)-1) {
			xcb_shm_seg_t segment = xcb_generate_id(fConnection);
			// A checked request waits for the server's verdict. A server that cannot reach this
			// machine's memory refuses here, before any pixels depend on the segment.
			xcb_generic_error_t* error = xcb_request_check(
			    fConnection, xcb_shm_attach_checked(fConnection, segment, uint32(shmId), 0));
			attached = error == NULL && !xcb_connection_has_error(fConnection);
			free(error);
			if (attached) {
				surface->shmId = shmId;
				surface->segment = segment;
				surface->pixels = static_cast<uint32*>(address);
			} else {
				shmdt(address);
			}
		}
		// Removed at once: the segment lives while attached, and a crash
		// leaves nothing behind.
		if (shmId >= 0)
			shmctl(shmId, IPC_RMID, NULL);
		// Also reached when the segment could not be made or mapped locally. The surface falls
		// through to private memory below, and later stores do not try again.
		if (!attached) {
			// Another machine or another IPC namespace: plain puts from now on.
			fShmWorks = false;
		}
	}
	if (surface->pixels == NULL) {
		surface->privatePixels.assign(size_t(width) * size_t(height), 0);
		surface->pixels = surface->privatePixels.data();
	}
	surface->width = width;
	surface->height = height;
	return true;
}

void X11Display::_WaitForPut(Surface* surface)
{
	if (!surface->putPending)
		return;
	// The server answers in order, so this reply means that the put sent before it has been
	// carried out and the segment may be written again. Returns at once when nothing is
	// outstanding.
	surface->putPending = false;
	free(xcb_get_input_focus_reply(fConnection, surface->putDone, NULL));
}

// Puts a rectangle of the surface's copy in the request itself, in bands
// that fit the server's request limit.
void X11Display::_PutPlain(Surface* surface, BRect rect)
{
	PixelRect pixels = Pixels(rect, surface->width, surface->height);
	if (pixels.width == 0 || pixels.height == 0)
		return;
	size_t rowBytes = size_t(pixels.width) * 4;
	// As many whole rows as fit in one request, but at least one. With a limit of 262076 bytes and
	// rows of 800 pixels, 3200 bytes, a band is 81 rows; 600 rows take seven full bands and one of
	// 33.
	int32 band = int32(std::max(size_t(1), fMaxPutBytes / rowBytes));
	std::vector<uint32> buffer;
	for (int32 y = pixels.top; y < pixels.top + pixels.height; y += band) {
		int32 rows = std::min(band, pixels.top + pixels.height - y);
		const uint8* data;
		// Full-width rows already lie one after the other in memory and are sent as they are. A
		// narrower rectangle is first packed into a buffer, since the request has no field for a
		// row stride.
		if (pixels.left == 0 && pixels.width == surface->width) {
			data = reinterpret_cast<const uint8*>(surface->pixels + size_t(y) * surface->width);
		} else {
			buffer.resize(size_t(pixels.width) * rows);
			for (int32 row = 0; row < rows; row++)
				memcpy(&buffer[size_t(row) * pixels.width],
				       surface->pixels + size_t(y + row) * surface->width + pixels.left, rowBytes);
			data = reinterpret_cast<const uint8*>(buffer.data());
		}
		xcb_put_image(fConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, surface->window, fGc,
		              uint16(pixels.width), uint16(rows), int16(pixels.left), int16(y), 0, 24,
		              uint32(rowBytes * rows), data);
	}
}

void X11Display::Present(surface_id id, const Framebuffer& framebuffer, BRect dirty)
{
	std::shared_ptr<Surface> surface = _Find(id);
	if (surface == NULL || framebuffer.IsEmpty())
		return;
	std::lock_guard<std::mutex> pixels(surface->pixelLock);
	// Also true for the first present, when the size is still 0 x 0. The new store holds nothing
	// yet, so the whole framebuffer counts as dirty.
	if (surface->width != framebuffer.Width() || surface->height != framebuffer.Height()) {
		_MakeStore(surface.get(), framebuffer.Width(), framebuffer.Height());
		dirty = framebuffer.Bounds();
	}
	PixelRect rect = Pixels(dirty & framebuffer.Bounds(), surface->width, surface->height);
	if (rect.width == 0 || rect.height == 0)
		return;
	// The server may still be reading the segment for the previous put.
	_WaitForPut(surface.get());
	size_t bytes = size_t(rect.width) * 4;
	for (int32 y = rect.top; y < rect.top + rect.height; y++)
		memcpy(surface->pixels + size_t(y) * surface->width + rect.left,
		       framebuffer.Row(y) + rect.left, bytes);
	// With shared memory the request carries only coordinates and the server reads the pixels
	// itself. Without it the same rectangle is read back from the copy and sent in full.
	if (surface->shmId >= 0) {
		xcb_shm_put_image(fConnection, surface->window, fGc, uint16(surface->width),
		                  uint16(surface->height), uint16(rect.left), uint16(rect.top),
		                  uint16(rect.width), uint16(rect.height), int16(rect.left),
		                  int16(rect.top), 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, surface->segment, 0);
		// Answered once the server has read the segment; collected before the
		// next write, so the window thread never waits for it now.
		surface->putDone = xcb_get_input_focus(fConnection);
		surface->putPending = true;
	} else {
		_PutPlain(surface.get(), BRect(rect.left, rect.top, rect.left + rect.width - 1,
		                               rect.top + rect.height - 1));
	}
	xcb_flush(fConnection);
}

bool X11Display::CopyPresented(surface_id id, Framebuffer* pixels) const
{
	std::shared_ptr<Surface> surface = _Find(id);
	if (surface == NULL)
		return false;
	std::lock_guard<std::mutex> lock(surface->pixelLock);
	pixels->Resize(surface->width, surface->height);
	// Before the first present the surface has no pixels; the result is then an empty framebuffer
	// and still true.
	if (surface->width > 0)
		memcpy(pixels->Bits(), surface->pixels,
		       size_t(surface->width) * size_t(surface->height) * 4);
	return true;
}

bool X11Display::IsSurfaceVisible(surface_id id) const
{
	std::shared_ptr<Surface> surface = _Find(id);
	std::lock_guard<std::mutex> lock(fLock);
	return surface != NULL && surface->visible;
}

// #pragma mark - Input

void X11Display::_Queue(surface_id surface, const InputEvent& event, uint64 ticket)
{
	// The reader posts at once when nothing of the surface's waits: one
	// thread less between the server and the window. A full queue keeps the
	// event in the outbox, first in line.
	bool direct = false;
	if (ticket == 0) {
		std::lock_guard<std::mutex> lock(fOutboxLock);
		auto outbox = fOutboxes.find(surface);
		// Posting past a waiting event would put the two in the wrong order, so the short cut
		// needs an empty outbox.
		direct = !fStopping && (outbox == fOutboxes.end() || outbox->second.empty());
	}
	if (direct) {
		status_t status = B_OK;
		{
			std::lock_guard<std::mutex> delivery(fDeliveryLock);
			InputSink* sink = NULL;
			{
				std::lock_guard<std::mutex> table(fLock);
				auto found = fSurfaces.find(surface);
				if (found != fSurfaces.end())
					sink = found->second->sink;
			}
			// No waiting: a window with a full queue must not hold up the reader, which serves all
			// the others. A status other than these two refusals ends the matter, and the event is
			// not tried again.
			if (sink != NULL)
				status = sink->DeliverInput(event, 0);
		}
		if (status != B_WOULD_BLOCK && status != B_TIMED_OUT)
			return;
		{
			std::lock_guard<std::mutex> lock(fOutboxLock);
			// In front, because anything queued for this surface since the check above is newer
			// than this event.
			fOutboxes[surface].push_front(Outgoing{event, 0});
			fQueued++;
		}
		fOutboxCondition.notify_all();
		return;
	}
	{
		std::lock_guard<std::mutex> lock(fOutboxLock);
		std::deque<Outgoing>& outbox = fOutboxes[surface];
		// A window that cannot keep up gets the latest position, not every
		// step of the way. Never the front one: the deliverer may be posting
		// it right now, and pops it when done.
		if (ticket == 0 && event.kind == InputEvent::kMouseMoved && outbox.size() >= 2 &&
		    outbox.back().ticket == 0 && outbox.back().event.kind == InputEvent::kMouseMoved &&
		    outbox.back().event.buttons == event.buttons) {
			// Replaced in place, so fQueued stays as it is. With a press at the front and a move
			// to (10, 10) behind it, a move to (12, 12) takes the second place; with other buttons
			// held it is appended instead.
			outbox.back().event = event;
		} else {
			outbox.push_back(Outgoing{event, ticket});
			fQueued++;
		}
	}
	fOutboxCondition.notify_all();
}

void X11Display::_DeliverEvents()
{
	std::unique_lock<std::mutex> lock(fOutboxLock);
	while (!fStopping) {
		if (fTransfersOpen && system_time() >= fNextTick) {
			// The reader waits for events only; this one makes it look for
			// clipboard requestors that stopped reading.
			fNextTick = system_time() + kTransferTick;
			// Released for the send, which may have to wait for the connection. Starting over
			// re-examines all conditions, since they may have changed meanwhile.
			lock.unlock();
			_SendToSelf(fAtoms.tick, 0);
			lock.lock();
			continue;
		}
		bool blocked = false;
		// Ids rather than iterators: the lock is given up during each delivery, and the map may
		// change then.
		std::vector<surface_id> pending;
		for (const auto& entry : fOutboxes) {
			if (!entry.second.empty())
				pending.push_back(entry.first);
		}
		if (pending.empty()) {
			if (fTransfersOpen)
				fOutboxCondition.wait_for(lock,
				                          std::chrono::microseconds(fNextTick - system_time()));
			else
				fOutboxCondition.wait(lock);
			continue;
		}
		for (surface_id id : pending) {
			for (;;) {
				auto outbox = fOutboxes.find(id);
				if (outbox == fOutboxes.end() || outbox->second.empty())
					break;
				// Works on a copy and leaves the original in the queue until it is taken. That
				// keeps _Queue() from posting past it, and keeps it in place when the window has
				// no room.
				Outgoing outgoing = outbox->second.front();
				lock.unlock();
				status_t status = B_OK;
				{
					std::lock_guard<std::mutex> delivery(fDeliveryLock);
					InputSink* sink = NULL;
					{
						std::lock_guard<std::mutex> table(fLock);
						auto found = fSurfaces.find(id);
						if (found != fSurfaces.end())
							sink = found->second->sink;
					}
					if (sink != NULL)
						status = sink->DeliverInput(outgoing.event, 0);
				}
				lock.lock();
				if (status == B_WOULD_BLOCK || status == B_TIMED_OUT) {
					// Leaves this surface's events for later and goes on with the next one, so one
					// busy window does not hold up the others.
					blocked = true;
					break;
				}
				// Looked up again because DestroySurface() may have removed the outbox, and
				// adjusted fQueued, while the lock was free.
				outbox = fOutboxes.find(id);
				if (outbox == fOutboxes.end() || outbox->second.empty())
					break;
				outbox->second.pop_front();
				fQueued--;
				if (outgoing.ticket != 0)
					fOpenTickets.erase(outgoing.ticket);
				fOutboxCondition.notify_all();
			}
			if (fOutboxes.count(id) != 0 && fOutboxes[id].empty())
				fOutboxes.erase(id);
		}
		// No signal tells that a window has made room, so it is tried again after 5 ms, or sooner
		// when something else wakes the thread.
		if (blocked)
			fOutboxCondition.wait_for(lock, std::chrono::milliseconds(5));
	}
}

bool X11Display::InjectInput(surface_id id, const InputEvent& event)
{
	std::vector<std::pair<surface_id, InputEvent>> events;
	{
		std::lock_guard<std::mutex> lock(fLock);
		auto found = fSurfaces.find(id);
		if (found == fSurfaces.end())
			return false;
		bool pointerEvent = event.kind == InputEvent::kMouseMoved ||
		                    event.kind == InputEvent::kMouseDown ||
		                    event.kind == InputEvent::kMouseUp;
		if (pointerEvent && fInjectedPointer != id) {
			auto previous = fSurfaces.find(fInjectedPointer);
			if (previous != fSurfaces.end()) {
				InputEvent exited = event;
				exited.kind = InputEvent::kMouseExited;
				// Into the coordinates of the surface left behind, by way of the screen's.
				// fInjectedPointer is separate from fPointerWindow, which follows the real
				// pointer.
				exited.where = event.where + found->second->frame.LeftTop() -
				               previous->second->frame.LeftTop();
				events.push_back({fInjectedPointer, exited});
			}
			fInjectedPointer = id;
		} else if (event.kind == InputEvent::kMouseExited && fInjectedPointer == id) {
			fInjectedPointer = 0;
		}
	}
	events.push_back({id, event});
	// Through the outboxes like the server's input, and waited for like the
	// headless display's, so that the caller sees it posted on return.
	std::unique_lock<std::mutex> lock(fOutboxLock);
	std::vector<uint64> tickets;
	for (const auto& entry : events) {
		// A ticket stays open until its event has been taken or its surface destroyed. Events with
		// a ticket are not merged with later moves, so each injected one arrives.
		uint64 ticket = fNextTicket++;
		tickets.push_back(ticket);
		fOpenTickets.insert(ticket);
		fOutboxes[entry.first].push_back(Outgoing{entry.second, ticket});
		fQueued++;
	}
	fOutboxCondition.notify_all();
	fOutboxCondition.wait(lock, [&] {
		// An open ticket keeps the caller waiting unless the display is shutting down, when nobody
		// is left to deliver it.
		for (uint64 ticket : tickets) {
			if (fOpenTickets.count(ticket) != 0)
				return fStopping;
		}
		return true;
	});
	return true;
}

void X11Display::_ThreadDone()
{
	std::lock_guard<std::mutex> lock(fOutboxLock);
	fThreads--;
	// Notified while the lock is held, so the destructor cannot wake and go on before this thread
	// has made its last change.
	fOutboxCondition.notify_all();
}

void X11Display::_SendToSelf(xcb_atom_t type, uint32 value)
{
	xcb_client_message_event_t message = {};
	message.response_type = XCB_CLIENT_MESSAGE;
	message.format = 32;
	message.window = fUtility;
	message.type = type;
	message.data.data32[0] = value;
	// With an empty event mask the server sends the event to the client that created the window,
	// which is us.
	xcb_send_event(fConnection, 0, fUtility, XCB_EVENT_MASK_NO_EVENT,
	               reinterpret_cast<const char*>(&message));
	xcb_flush(fConnection);
}

void X11Display::Sync()
{
	// 1. A message to ourselves comes back after every event the server had
	// queued for us before it.
	uint32 marker;
	{
		std::lock_guard<std::mutex> lock(fSyncLock);
		marker = ++fSyncSent;
	}
	_SendToSelf(fAtoms.sync, marker);
	{
		std::unique_lock<std::mutex> lock(fSyncLock);
		// The signed difference survives the counter's wrap: with marker 0xffffffff and fSyncSeen
		// at 2 it is 3, so the marker has passed. A later marker also satisfies earlier waiters.
		// The time limit keeps a stuck server from blocking the caller for good.
		fSyncCondition.wait_for(lock, std::chrono::seconds(5),
		                        [&] { return fGone || int32(fSyncSeen - marker) >= 0; });
	}
	// 2. The input decoded so far reaches its windows.
	{
		std::unique_lock<std::mutex> lock(fOutboxLock);
		// fQueued counts the events of all surfaces, so one window that does not take its input
		// uses up the whole limit.
		fOutboxCondition.wait_for(lock, std::chrono::seconds(5),
		                          [&] { return fQueued == 0 || fStopping; });
	}
	// 3. The puts of Present and Expose are done.
	free(xcb_get_input_focus_reply(fConnection, xcb_get_input_focus(fConnection), NULL));
}

// #pragma mark - The reader thread

void X11Display::_ReadEvents()
{
	for (;;) {
		xcb_generic_event_t* event = xcb_wait_for_event(fConnection);
		if (event == NULL) {
			_ServerGone();
			return;
		}
		// The top bit marks events sent by a client, our own messages included; it is masked off
		// to compare the type. The answer is kept because the event is freed before it is needed.
		bool wake = (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
		            reinterpret_cast<xcb_client_message_event_t*>(event)->type == fAtoms.wake;
		if (!wake)
			_HandleEvent(event);
		free(event);
		if (wake) {
			std::lock_guard<std::mutex> lock(fOutboxLock);
			// The message alone does not end the thread, since other clients can send one too.
			if (fStopping)
				return;
		}
	}
}

void X11Display::_ServerGone()
{
	// Collected first and used after fLock is released, because _Queue() takes that lock itself.
	std::vector<surface_id> surfaces;
	{
		std::lock_guard<std::mutex> lock(fLock);
		fGone = true;
		for (const auto& entry : fSurfaces)
			surfaces.push_back(entry.first);
	}
	{
		std::lock_guard<std::mutex> lock(fSyncLock);
		fSyncCondition.notify_all();
	}
	{
		std::lock_guard<std::mutex> lock(fClipboardLock);
		// Wakes a paste that is waiting for an owner's answer. fPasteOk is still false from its
		// start, so ClipboardText() returns false.
		fPasteDone = true;
		fClipboardCondition.notify_all();
	}
	// Nothing can be shown any more: the application is asked to quit, which
	// asks its windows, as when the user logs out. Without one, each window
	// is asked to close.
	if (be_app != NULL) {
		be_app_messenger.SendMessage(B_QUIT_REQUESTED);
		return;
	}
	for (surface_id id : surfaces)
		_Queue(id, MakeEvent(InputEvent::kCloseRequested));
}

void X11Display::_HandleEvent(xcb_generic_event_t* event)
{
	uint8 type = event->response_type & 0x7f;
	// The keyboard sees each event first; those it claims as its own go no further.
	if (fKeyboard.HandleXkbEvent(event))
		return;
	switch (type) {
	case 0: {
		// Errors of requests we never check: late puts and configures for a
		// window just destroyed, and refused focus for one just hidden.
		xcb_generic_error_t* error = reinterpret_cast<xcb_generic_error_t*>(event);
		// A refused focus request brings no FocusIn. Left set, fPendingFocus would go on
		// swallowing the focus events of every window.
		if (error->major_code == kSetInputFocusOpcode) {
			std::lock_guard<std::mutex> lock(fFocusLock);
			fPendingFocus = 0;
		}
		break;
	}

	case XCB_BUTTON_PRESS:
	case XCB_BUTTON_RELEASE:
		_HandleButton(reinterpret_cast<xcb_button_press_event_t*>(event), type == XCB_BUTTON_PRESS);
		break;

	case XCB_MOTION_NOTIFY: {
		xcb_motion_notify_event_t* motion = reinterpret_cast<xcb_motion_notify_event_t*>(event);
		std::shared_ptr<Surface> surface = _FindWindow(motion->event);
		if (surface == NULL)
			break;
		// Remembers that this window has seen the pointer, which is what entitles it to a
		// kMouseExited later.
		fPointerWindow = motion->event;
		InputEvent moved = MakeEvent(InputEvent::kMouseMoved);
		moved.where = BPoint(motion->event_x, motion->event_y);
		moved.buttons = ButtonsOf(motion->state);
		moved.modifiers = fKeyboard.Modifiers(motion->state);
		_Queue(surface->id, moved);
		break;
	}

	case XCB_LEAVE_NOTIFY: {
		xcb_leave_notify_event_t* leave = reinterpret_cast<xcb_leave_notify_event_t*>(event);
		// Leaves caused by a grab starting or ending, or by entering a child window, do not mean
		// that the pointer moved away.
		if (leave->mode != XCB_NOTIFY_MODE_NORMAL || leave->detail == XCB_NOTIFY_DETAIL_INFERIOR)
			break;
		// Only a window the pointer was really moving in hears that it left;
		// one mapped under a resting pointer never heard it arrive.
		if (leave->event != fPointerWindow)
			break;
		fPointerWindow = 0;
		std::shared_ptr<Surface> surface = _FindWindow(leave->event);
		if (surface == NULL)
			break;
		InputEvent exited = MakeEvent(InputEvent::kMouseExited);
		exited.where = BPoint(leave->event_x, leave->event_y);
		exited.buttons = ButtonsOf(leave->state);
		exited.modifiers = fKeyboard.Modifiers(leave->state);
		_Queue(surface->id, exited);
		break;
	}

	case XCB_KEY_PRESS:
	case XCB_KEY_RELEASE: {
		xcb_key_press_event_t* key = reinterpret_cast<xcb_key_press_event_t*>(event);
		bool press = type == XCB_KEY_PRESS;
		X11Keyboard::Key translated = fKeyboard.Translate(key->detail, key->state, press);
		std::shared_ptr<Surface> surface = _FindWindow(key->event);
		if (surface == NULL)
			break;
		InputEvent typed = MakeEvent(press ? InputEvent::kKeyDown : InputEvent::kKeyUp);
		typed.key = translated.code;
		typed.rawChar = translated.rawChar;
		typed.modifiers = translated.modifiers;
		memcpy(typed.bytes, translated.bytes, sizeof(typed.bytes));
		// The copy takes the field's full 8 bytes, so the terminator is put in by hand for a key
		// that fills them.
		typed.bytes[sizeof(typed.bytes) - 1] = '\0';
		_Queue(surface->id, typed);
		break;
	}

	case XCB_FOCUS_IN:
	case XCB_FOCUS_OUT:
		_HandleFocus(reinterpret_cast<xcb_focus_in_event_t*>(event), type == XCB_FOCUS_IN);
		break;

	case XCB_EXPOSE:
		_HandleExpose(reinterpret_cast<xcb_expose_event_t*>(event));
		break;

	case XCB_CONFIGURE_NOTIFY:
		_HandleConfigure(reinterpret_cast<xcb_configure_notify_event_t*>(event));
		break;

	case XCB_MAP_NOTIFY:
	case XCB_UNMAP_NOTIFY:
		// Only the server's, not another program's made-up ones.
		if ((event->response_type & 0x80) == 0)
			_HandleMapping(event, type == XCB_MAP_NOTIFY);
		break;

	case XCB_CLIENT_MESSAGE:
		_HandleClientMessage(reinterpret_cast<xcb_client_message_event_t*>(event));
		break;

	case XCB_MAPPING_NOTIFY: {
		xcb_mapping_notify_event_t* mapping = reinterpret_cast<xcb_mapping_notify_event_t*>(event);
		// A change of pointer buttons does not touch the key tables; the other kinds do, and they
		// are built anew.
		if (mapping->request != XCB_MAPPING_POINTER)
			fKeyboard.Rebuild();
		break;
	}

	case XCB_SELECTION_REQUEST:
		_HandleSelectionRequest(reinterpret_cast<xcb_selection_request_event_t*>(event));
		break;

	case XCB_SELECTION_CLEAR: {
		// Another program has taken the clipboard. With the ownership flag gone, ClipboardText()
		// asks that owner instead of returning our old text. A transfer under way keeps its own
		// reference to the data.
		std::lock_guard<std::mutex> lock(fClipboardLock);
		fOwnsClipboard = false;
		fClipboardText.reset();
		break;
	}

	case XCB_PROPERTY_NOTIFY:
		_HandleProperty(reinterpret_cast<xcb_property_notify_event_t*>(event));
		break;

	case XCB_SELECTION_NOTIFY:
		_HandleSelectionNotify(reinterpret_cast<xcb_selection_notify_event_t*>(event));
		break;
	}
}

void X11Display::_HandleButton(xcb_button_press_event_t* event, bool press)
{
	std::shared_ptr<Surface> surface = _FindWindow(event->event);
	if (surface == NULL)
		return;
	uint8 button = event->detail;

	if (press) {
		// Under the menus' grab, a press outside all our windows comes to the
		// grabbing menu, outside its bounds: the menus close.
		bool outside;
		std::vector<surface_id> popups;
		{
			std::lock_guard<std::mutex> lock(fLock);
			if (surface->popup && !fPopups.empty())
				popups = fPopups;
			BRect frame = surface->frame;
			// Both edges belong to the menu: in one 100 pixels wide, frame.Width() is 99, so 99 is
			// inside and 100 outside.
			outside = event->event_x < 0 || event->event_y < 0 || event->event_x > frame.Width() ||
			          event->event_y > frame.Height();
		}
		if (!popups.empty() && outside) {
			// The grabs go at once rather than when the menus close, so the pointer is usable by
			// other programs even if a window is slow to answer. The press itself is used up and
			// does not reach a window as a click.
			xcb_ungrab_pointer(fConnection, XCB_CURRENT_TIME);
			xcb_ungrab_keyboard(fConnection, XCB_CURRENT_TIME);
			xcb_flush(fConnection);
			for (surface_id popup : popups)
				_Queue(popup, MakeEvent(InputEvent::kDeactivated));
			return;
		}
	}

	// X reports the wheel as buttons: 4 up, 5 down, 6 left, 7 right. Each step is a press and a
	// release, and only the press counts; otherwise the wheel would turn twice as far.
	if (button >= 4 && button <= 7) {
		if (!press)
			return;
		InputEvent wheel = MakeEvent(InputEvent::kWheel);
		wheel.where = BPoint(event->event_x, event->event_y);
		wheel.modifiers = fKeyboard.Modifiers(event->state);
		if (button == 4 || button == 5)
			wheel.deltaY = button == 4 ? -1 : 1;
		else
			wheel.deltaX = button == 6 ? -1 : 1;
		_Queue(surface->id, wheel);
		return;
	}
	uint32 bit = ButtonBit(button);
	if (bit == 0)
		return;

	fPointerWindow = event->event;
	InputEvent input = MakeEvent(press ? InputEvent::kMouseDown : InputEvent::kMouseUp);
	input.where = BPoint(event->event_x, event->event_y);
	input.modifiers = fKeyboard.Modifiers(event->state);
	if (press) {
		input.buttons = ButtonsOf(event->state) | bit;
		// Compared with the previous press, not the first of the series. Presses of one button at
		// 1000, 1400 and 1800 ms on the same spot count 1, 2, 3; the next at 2400 is 600 ms later
		// and starts again at 1. Root coordinates are used, so the distance does not depend on
		// which window was hit.
		bool again = button == fLastPressButton &&
		             event->time - fLastPressTime <= kDoubleClickTime &&
		             std::abs(event->root_x - fLastPressX) <= kDoubleClickDistance &&
		             std::abs(event->root_y - fLastPressY) <= kDoubleClickDistance;
		fClicks = again ? fClicks + 1 : 1;
		fLastPressButton = button;
		fLastPressTime = event->time;
		fLastPressX = event->root_x;
		fLastPressY = event->root_y;
	} else {
		// The release's state still lists the button going up; without removing it the window
		// would believe it held.
		input.buttons = ButtonsOf(event->state) & ~bit;
	}
	// A release repeats the count of the last press. One that comes without any press before it
	// reports 1, not 0.
	input.clicks = std::max(int32(1), fClicks);
	_Queue(surface->id, input);
}

void X11Display::_HandleFocus(xcb_focus_in_event_t* event, bool in)
{
	// Focus moving because of grabs (menus) is no activation.
	if (event->mode != XCB_NOTIFY_MODE_NORMAL && event->mode != XCB_NOTIFY_MODE_WHILE_GRABBED)
		return;
	// Focus moving to a child, or merely following the pointer, does not make the window active or
	// inactive.
	if (event->detail == XCB_NOTIFY_DETAIL_INFERIOR || event->detail == XCB_NOTIFY_DETAIL_POINTER)
		return;
	{
		std::lock_guard<std::mutex> lock(fFocusLock);
		// While focus we asked for is on its way, each focus event is dropped, the FocusOut of the
		// window losing it included. The FocusIn for the expected window ends this and is itself
		// not reported.
		if (fPendingFocus != 0) {
			if (in && event->event == fPendingFocus)
				fPendingFocus = 0;
			return;
		}
	}
	std::shared_ptr<Surface> surface = _FindWindow(event->event);
	if (surface == NULL)
		return;
	_Queue(surface->id, MakeEvent(in ? InputEvent::kActivated : InputEvent::kDeactivated));
}

void X11Display::_HandleConfigure(xcb_configure_notify_event_t* event)
{
	if (event->window == fScreen->root) {
		// Only the server resizes the screen (RandR); another program's
		// synthetic notify changes nothing.
		if ((event->response_type & 0x80) != 0)
			return;
		InputEvent changed = MakeEvent(InputEvent::kScreenChanged);
		changed.frame = BRect(0, 0, event->width - 1, event->height - 1);
		changed.space = ScreenColorSpace();
		std::vector<surface_id> surfaces;
		{
			std::lock_guard<std::mutex> lock(fLock);
			// The same size may be announced again; windows hear only of a change.
			if (fScreenFrame == changed.frame)
				return;
			fScreenFrame = changed.frame;
			for (const auto& entry : fSurfaces)
				surfaces.push_back(entry.first);
		}
		// Every window, hidden ones too: they are on this screen when shown.
		for (surface_id id : surfaces)
			_Queue(id, changed);
		return;
	}
	std::shared_ptr<Surface> surface = _FindWindow(event->window);
	if (surface == NULL)
		return;
	{
		// Nobody moves a menu but us.
		std::lock_guard<std::mutex> lock(fLock);
		if (surface->popup)
			return;
	}
	// Starts with the event's position. It is right as it stands without a manager, and for
	// synthetic notifies; it is also what remains if the translation below fails.
	int16 x = event->x, y = event->y;
	if (fHasWindowManager && !(event->response_type & 0x80)) {
		// A real notify of a reparented window gives coordinates in the
		// manager's frame; the synthetic one it sends has root coordinates.
		xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
		    fConnection, xcb_translate_coordinates(fConnection, event->window, fScreen->root, 0, 0),
		    NULL);
		if (reply != NULL) {
			x = reply->dst_x;
			y = reply->dst_y;
			free(reply);
		}
	}
	BRect frame(x, y, x + event->width - 1, y + event->height - 1);
	{
		std::lock_guard<std::mutex> lock(fLock);
		// Our own requests come back; only changes by someone else count.
		for (auto request = surface->requested.begin(); request != surface->requested.end();
		     ++request) {
			// Repeats the rounding SetSurfaceFrame() applied when it sent the request. A request
			// for (10.5, 20, 110, 70) goes out as x 10, y 20 and 101 x 51 pixels, and comes back
			// as (10, 20, 110, 70); comparing the raw frames would miss it.
			if (BRect(std::floor(request->left), std::floor(request->top),
			          std::floor(request->left) + FrameWidth(*request) - 1,
			          std::floor(request->top) + FrameHeight(*request) - 1) == frame) {
				// Earlier requests go too: the server handles them in order, so their notifies
				// have come already or will not come.
				surface->requested.erase(surface->requested.begin(), request + 1);
				return;
			}
		}
		// A notify also comes when only the stacking changed. Keeping the stored frame then
		// preserves the fractions the window asked for.
		BRect current = surface->frame;
		if (BRect(std::floor(current.left), std::floor(current.top),
		          std::floor(current.left) + FrameWidth(current) - 1,
		          std::floor(current.top) + FrameHeight(current) - 1) == frame)
			return;
		surface->frame = frame;
	}
	InputEvent changed = MakeEvent(InputEvent::kFrameChanged);
	changed.frame = frame;
	_Queue(surface->id, changed);
}

void X11Display::_HandleProperty(xcb_property_notify_event_t* event)
{
	if (event->window == fUtility) {
		// Our own deletion of the property is reported here as well; only a new value is a piece
		// to read.
		if (event->atom == fAtoms.paste && event->state == XCB_PROPERTY_NEW_VALUE)
			_ReadPastePiece();
		return;
	}
	// Two uses of one event: a manager changing a window's state, and a clipboard requestor
	// deleting a property to ask for the next piece. The window may then belong to another
	// program.
	if (event->atom == fAtoms.wmState)
		_HandleWindowState(event->window);
	else if (event->state == XCB_PROPERTY_DELETE && !fTransfers.empty())
		_ContinueTransfer(event->window, event->atom);
}

// Without a window manager that keeps WM_STATE, a window someone else
// unmapped is iconified for all it can tell, and shown again when mapped.
void X11Display::_HandleMapping(xcb_generic_event_t* event, bool mapped)
{
	xcb_window_t window = mapped ? reinterpret_cast<xcb_map_notify_event_t*>(event)->window
	                             : reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window;
	std::shared_ptr<Surface> surface = _FindWindow(window);
	if (surface == NULL)
		return;
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (!mapped) {
			// The notify of a request of ours carries its sequence number;
			// older requests are done, with their notifies or without.
			uint32 sequence = event->full_sequence;
			std::deque<uint32>& own = surface->ownUnmaps;
			// Sequence numbers grow, and the signed difference keeps their order across the wrap.
			// With 100 and 140 stored, a notify numbered 140 drops 100, matches 140 and is
			// swallowed. One numbered 120 drops 100, leaves 140 waiting and is treated as someone
			// else's unmap.
			while (!own.empty() && int32(own.front() - sequence) < 0)
				own.pop_front();
			if (!own.empty() && own.front() == sequence) {
				own.pop_front();
				return;
			}
		}
		// Where a manager runs or has set WM_STATE, _HandleWindowState() reports these changes;
		// answering here too would tell the window twice.
		if (fHasWindowManager || surface->managedState || surface->popup)
			return;
		// No news when the window already believes it: mapped and not iconic, or unmapped and
		// iconic. An unmap of a window that is meant to be hidden is not iconifying either.
		if (mapped == !surface->iconic || (!mapped && !surface->visible))
			return;
		surface->iconic = !mapped;
	}
	_Queue(surface->id, MakeEvent(mapped ? InputEvent::kRestored : InputEvent::kMinimized));
}

void X11Display::_HandleWindowState(xcb_window_t window)
{
	std::shared_ptr<Surface> surface = _FindWindow(window);
	if (surface == NULL)
		return;
	xcb_get_property_reply_t* reply = xcb_get_property_reply(
	    fConnection, xcb_get_property(fConnection, 0, window, fAtoms.wmState, fAtoms.wmState, 0, 2),
	    NULL);
	uint32 state = 0;
	bool present =
	    reply != NULL && reply->format == 32 && xcb_get_property_value_length(reply) >= 4;
	if (present)
		memcpy(&state, xcb_get_property_value(reply), 4);
	free(reply);
	// The manager may have deleted the property, or the window may be gone; neither says anything
	// about being iconified.
	if (!present)
		return;
	bool iconic;
	{
		std::lock_guard<std::mutex> lock(fLock);
		// Set even when the state is one that is not reported: from now on _HandleMapping() leaves
		// this window to WM_STATE.
		surface->managedState = true;
		// Withdrawn: the window hid itself, which is no iconifying.
		if (state != kIconicState && state != kNormalState)
			return;
		iconic = state == kIconicState;
		// SetSurfaceMinimized() stores the state before it asks, so the manager's confirmation
		// compares equal and is not queued.
		if (iconic == surface->iconic || (iconic && !surface->visible))
			return;
		surface->iconic = iconic;
	}
	_Queue(surface->id, MakeEvent(iconic ? InputEvent::kMinimized : InputEvent::kRestored));
}

void X11Display::_HandleExpose(xcb_expose_event_t* event)
{
	std::shared_ptr<Surface> surface = _FindWindow(event->window);
	if (surface == NULL)
		return;
	// From the copy of what was presented, without waking the window. Put
	// in the request: a shared put here could race the next Present.
	std::lock_guard<std::mutex> pixels(surface->pixelLock);
	if (surface->pixels == NULL)
		return;
	// Converts origin and size to inclusive edges: x 10 with width 20 covers columns 10 to 29.
	// Parts beyond the stored image, as after a resize not yet presented, are cut off in
	// _PutPlain().
	_PutPlain(surface.get(),
	          BRect(event->x, event->y, event->x + event->width - 1, event->y + event->height - 1));
	xcb_flush(fConnection);
}

void X11Display::_HandleClientMessage(xcb_client_message_event_t* event)
{
	if (event->window == fUtility && event->type == fAtoms.sync) {
		std::lock_guard<std::mutex> lock(fSyncLock);
		// Markers come back in the order they were sent, so the latest one stands for all before
		// it.
		fSyncSeen = event->data.data32[0];
		fSyncCondition.notify_all();
		return;
	}
	if (event->window == fUtility && event->type == fAtoms.tick) {
		// Runs here because fTransfers is worked on by the reader thread without a lock; the
		// deliverer therefore sends a message instead of expiring them itself.
		_ExpireTransfers();
		return;
	}
	if (event->type != fAtoms.wmProtocols || event->data.data32[0] != fAtoms.wmDeleteWindow)
		return;
	std::shared_ptr<Surface> surface = _FindWindow(event->window);
	// Only passes the wish on. The window stays open until its owner destroys the surface.
	if (surface != NULL)
		_Queue(surface->id, MakeEvent(InputEvent::kCloseRequested));
}

} // namespace BPrivate
