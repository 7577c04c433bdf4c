#pragma once

// Support for tests of the X11 display: the process's windows go to a
// private Xvfb (started by the test main), and the test drives and reads that
// server through a connection of its own, as another program would: XTest
// for the pointer and keys, GetImage for the pixels, properties and the
// CLIPBOARD selection.

#include <xcb/xcb.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <Autolock.h>
#include <OS.h>

#include "WindowTestFixture.h"

#include <chrono>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Asked before main runs, which then starts the server.
inline const bool kWantsPrivateServer = [] {
	setenv("LUMO_TEST_DISPLAY", "xvfb", 1);
	return true;
}();

class XClient
{
public:
	XClient() : fConnection(xcb_connect(NULL, NULL)), fContext(NULL), fKeymap(NULL)
	{
		if (xcb_connection_has_error(fConnection))
			return;
		fScreen = xcb_setup_roots_iterator(xcb_get_setup(fConnection)).data;
		fContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
		xkb_x11_setup_xkb_extension(fConnection, 1, 0, XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, NULL,
		                            NULL, NULL, NULL);
		fKeymap = xkb_x11_keymap_new_from_device(fContext, fConnection,
		                                         xkb_x11_get_core_keyboard_device_id(fConnection),
		                                         XKB_KEYMAP_COMPILE_NO_FLAGS);
		fWindow = xcb_generate_id(fConnection);
		uint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
		xcb_create_window(fConnection, XCB_COPY_FROM_PARENT, fWindow, fScreen->root, 0, 0, 1, 1, 0,
		                  XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
		                  &mask);
		Sync();
	}

	~XClient()
	{
		if (fKeymap != NULL)
			xkb_keymap_unref(fKeymap);
		if (fContext != NULL)
			xkb_context_unref(fContext);
		xcb_disconnect(fConnection);
	}

	bool IsValid() const { return !xcb_connection_has_error(fConnection) && fKeymap != NULL; }
	xcb_connection_t* Connection() const { return fConnection; }
	xcb_window_t Root() const { return fScreen->root; }
	// An input-only window of the client's own (selection requests).
	xcb_window_t Window() const { return fWindow; }
	xkb_keymap* Keymap() const { return fKeymap; }

	// Everything sent so far is done by the server.
	void Sync()
	{
		free(xcb_get_input_focus_reply(fConnection, xcb_get_input_focus(fConnection), NULL));
	}

	void MovePointer(int32 x, int32 y)
	{
		xcb_test_fake_input(fConnection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, fScreen->root,
		                    int16(x), int16(y), 0);
		xcb_flush(fConnection);
	}

	void Button(uint8 button, bool press)
	{
		xcb_test_fake_input(fConnection, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, button,
		                    XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
		xcb_flush(fConnection);
	}

	void Click(int32 x, int32 y, uint8 button = 1)
	{
		MovePointer(x, y);
		Button(button, true);
		Button(button, false);
	}

	xcb_keycode_t Keycode(const char* name) const
	{
		return xcb_keycode_t(xkb_keymap_key_by_name(fKeymap, name));
	}

	void Key(xcb_keycode_t keycode, bool press)
	{
		xcb_test_fake_input(fConnection, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode,
		                    XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
		xcb_flush(fConnection);
	}

	// Holds the modifier keys (XKB names), presses and releases the key.
	void Type(const char* name, const std::vector<const char*>& held = {})
	{
		for (const char* modifier : held)
			Key(Keycode(modifier), true);
		Key(Keycode(name), true);
		Key(Keycode(name), false);
		for (auto modifier = held.rbegin(); modifier != held.rend(); ++modifier)
			Key(Keycode(*modifier), false);
	}

	xcb_atom_t Atom(const char* name)
	{
		xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
		    fConnection, xcb_intern_atom(fConnection, 0, uint16(strlen(name)), name), NULL);
		xcb_atom_t atom = reply != NULL ? reply->atom : XCB_NONE;
		free(reply);
		return atom;
	}

	// The property's bytes; `type` gets its type.
	std::string Property(xcb_window_t window, const char* name, xcb_atom_t* type = NULL)
	{
		xcb_get_property_reply_t* reply =
		    xcb_get_property_reply(fConnection,
		                           xcb_get_property(fConnection, 0, window, Atom(name),
		                                            XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
		                           NULL);
		std::string value;
		if (reply != NULL) {
			value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
			             size_t(xcb_get_property_value_length(reply)));
			if (type != NULL)
				*type = reply->type;
		}
		free(reply);
		return value;
	}

	std::vector<uint32> Property32(xcb_window_t window, const char* name)
	{
		std::string bytes = Property(window, name);
		std::vector<uint32> values(bytes.size() / 4);
		memcpy(values.data(), bytes.data(), values.size() * 4);
		return values;
	}

	bool OverrideRedirect(xcb_window_t window)
	{
		xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
		    fConnection, xcb_get_window_attributes(fConnection, window), NULL);
		bool value = reply != NULL && reply->override_redirect;
		free(reply);
		return value;
	}

	bool IsMapped(xcb_window_t window)
	{
		xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
		    fConnection, xcb_get_window_attributes(fConnection, window), NULL);
		bool value = reply != NULL && reply->map_state == XCB_MAP_STATE_VIEWABLE;
		free(reply);
		return value;
	}

	// The window's content rectangle in root coordinates.
	BRect Geometry(xcb_window_t window)
	{
		xcb_get_geometry_reply_t* geometry =
		    xcb_get_geometry_reply(fConnection, xcb_get_geometry(fConnection, window), NULL);
		xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
		    fConnection, xcb_translate_coordinates(fConnection, window, fScreen->root, 0, 0), NULL);
		BRect frame;
		if (geometry != NULL && origin != NULL)
			frame = BRect(origin->dst_x, origin->dst_y, origin->dst_x + geometry->width - 1,
			              origin->dst_y + geometry->height - 1);
		free(geometry);
		free(origin);
		return frame;
	}

	// The window's pixels as the server has them, 0x00RRGGBB.
	std::vector<uint32> Pixels(xcb_window_t window, int32 width, int32 height, int32 x = 0,
	                           int32 y = 0)
	{
		std::vector<uint32> pixels;
		xcb_get_image_reply_t* reply = xcb_get_image_reply(
		    fConnection,
		    xcb_get_image(fConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16(x), int16(y),
		                  uint16(width), uint16(height), ~0u),
		    NULL);
		if (reply == NULL)
			return pixels;
		if (xcb_get_image_data_length(reply) == width * height * 4) {
			pixels.resize(size_t(width) * height);
			memcpy(pixels.data(), xcb_get_image_data(reply), pixels.size() * 4);
			for (uint32& pixel : pixels)
				pixel &= 0xffffff;
		}
		free(reply);
		return pixels;
	}

	// The next event of this type, waiting up to a second.
	xcb_generic_event_t* WaitForEvent(uint8 type)
	{
		return WaitForEvent(
		    [type](xcb_generic_event_t* event) { return (event->response_type & 0x7f) == type; });
	}

	// The next event `wanted` accepts, waiting up to `timeout`; the others
	// are dropped. NULL when none came.
	xcb_generic_event_t* WaitForEvent(const std::function<bool(xcb_generic_event_t*)>& wanted,
	                                  bigtime_t timeout = 1000000)
	{
		auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(timeout);
		while (std::chrono::steady_clock::now() < deadline) {
			xcb_generic_event_t* event = xcb_poll_for_event(fConnection);
			if (event == NULL) {
				snooze(1000);
				continue;
			}
			if (wanted(event))
				return event;
			free(event);
		}
		return NULL;
	}

	// The next PropertyNotify of `window`'s property in `state`.
	bool WaitForProperty(xcb_window_t window, xcb_atom_t atom, uint8 state,
	                     bigtime_t timeout = 1000000)
	{
		xcb_generic_event_t* event = WaitForEvent(
		    [=](xcb_generic_event_t* event) {
			    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
				    return false;
			    auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
			    return property->window == window && property->atom == atom &&
			           property->state == state;
		    },
		    timeout);
		bool seen = event != NULL;
		free(event);
		return seen;
	}

private:
	xcb_connection_t* fConnection;
	xcb_screen_t* fScreen;
	xcb_window_t fWindow;
	xkb_context* fContext;
	xkb_keymap* fKeymap;
};

class X11TestFixture : public WindowTestFixture
{
protected:
	void SetUp() override
	{
		WindowTestFixture::SetUp();
		ASSERT_STREQ(platform::testing::DisplayName(), "x11");
		ASSERT_TRUE(fClient.IsValid());
	}

	// What the server has sent is delivered and handled; what the windows
	// presented is on the screen.
	void Settle(bigtime_t timeout = 5000000)
	{
		fClient.Sync();
		platform::testing::WaitForDisplay();
		ASSERT_TRUE(platform::testing::WaitForIdle(timeout));
		platform::testing::WaitForDisplay();
	}

	// The window's content pixels as the server shows them, and as the
	// display says it presented them, both 0x00RRGGBB.
	std::vector<uint32> ServerPixels(BWindow* window)
	{
		platform::testing::Image captured = platform::testing::Capture(window);
		return fClient.Pixels(platform::testing::NativeWindow(window), captured.Width(),
		                      captured.Height());
	}

	static std::vector<uint32> CapturedPixels(BWindow* window)
	{
		std::vector<uint32> pixels = platform::testing::Capture(window).Bits();
		for (uint32& pixel : pixels)
			pixel &= 0xffffff;
		return pixels;
	}

	// A point of the window in root coordinates.
	static BPoint OnScreen(BWindow* window, BPoint where)
	{
		BAutolock lock(window);
		return window->ConvertToScreen(where);
	}

	XClient fClient;
};
