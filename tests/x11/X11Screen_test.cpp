// The screen changes size under running windows (RandR, as a display
// settings tool does): every window hears of it through ScreenChanged with
// the new frame, and BScreen says the same from then on.

#include <Screen.h>
#include <Window.h>

#include "X11TestSupport.h"

#include <xcb/randr.h>

using namespace platform::testing;

namespace {

// Resizes the X server's screen under a shown and a hidden window and compares what each one logs.
// The fixture looks up the server's first CRTC with its mode and single output, and Resize() uses
// them to switch the monitor off and on around a size change. ScreenChanged() runs in each
// window's thread and logs one line per call, so after each Resize() the test has to Settle()
// before it takes the logs. TearDown() puts the size back to 1280x800, whatever the test did.
class ScreenRecordingWindow : public BWindow
{
public:
	explicit ScreenRecordingWindow(const char* title)
	    : BWindow(BRect(100, 100, 299, 199), title, B_TITLED_WINDOW, 0)
	{
	}

	void ScreenChanged(BRect frame, color_space space) override
	{
		// Asking BScreen from inside the hook shows that it already has the new size when the
		// window hears of it, and not some time later.
		fLog.Add(Size(frame) + (space == B_RGB32 ? " B_RGB32" : " other") + ", BScreen " +
		         Size(BScreen(this).Frame()));
	}

	static std::string Size(BRect frame)
	{
		// BRect edges are inclusive, so 0 to 1023 has a Width() of 1023 and is 1024 pixels wide.
		return std::to_string(int(frame.left)) + "," + std::to_string(int(frame.top)) + " " +
		       std::to_string(int(frame.Width()) + 1) + "x" +
		       std::to_string(int(frame.Height()) + 1);
	}

	EventLog fLog;
};

class X11ScreenTest : public X11TestFixture
{
protected:
	void SetUp() override
	{
		X11TestFixture::SetUp();
		xcb_connection_t* c = fClient.Connection();
		// RandR expects a client to announce its version before it uses the extension; the answer
		// itself is not needed.
		free(xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), NULL));
		xcb_randr_get_screen_resources_current_reply_t* resources =
		    xcb_randr_get_screen_resources_current_reply(
		        c, xcb_randr_get_screen_resources_current(c, fClient.Root()), NULL);
		ASSERT_NE(resources, nullptr);
		ASSERT_GE(xcb_randr_get_screen_resources_current_crtcs_length(resources), 1);
		fCrtc = xcb_randr_get_screen_resources_current_crtcs(resources)[0];
		xcb_randr_get_crtc_info_reply_t* crtc = xcb_randr_get_crtc_info_reply(
		    c, xcb_randr_get_crtc_info(c, fCrtc, resources->config_timestamp), NULL);
		// Freed only now, because the CRTC request above still took its timestamp from it.
		free(resources);
		ASSERT_NE(crtc, nullptr);
		// SetCrtc() passes exactly one output, so a CRTC with another number could not be
		// restored.
		ASSERT_EQ(crtc->num_outputs, 1);
		fMode = crtc->mode;
		fOutput = xcb_randr_get_crtc_info_outputs(crtc)[0];
		free(crtc);
	}

	void TearDown() override
	{
		Resize(1280, 800);
		X11TestFixture::TearDown();
	}

	// Xvfb's screen can shrink below the size it started with, once its one
	// monitor is off, and grow back to it.
	void Resize(uint16 width, uint16 height)
	{
		xcb_connection_t* c = fClient.Connection();
		bool full = width == 1280 && height == 800;
		// A screen may not be smaller than what an active CRTC shows, so the monitor goes off
		// before the size changes and comes back only once the screen is at full size.
		if (!full)
			SetCrtc(XCB_NONE);
		// The last two arguments are millimetres, at a quarter of a millimetre per pixel: 1024x768
		// becomes 256x192.
		xcb_generic_error_t* error =
		    xcb_request_check(c, xcb_randr_set_screen_size_checked(c, fClient.Root(), width, height,
		                                                           width / 4, height / 4));
		EXPECT_EQ(error, nullptr) << "the screen stays as it was";
		free(error);
		if (full)
			SetCrtc(fMode);
	}

	void SetCrtc(xcb_randr_mode_t mode)
	{
		xcb_connection_t* c = fClient.Connection();
		// Without a mode the CRTC is switched off, and then it must be given no outputs, hence the
		// count of 0.
		xcb_randr_set_crtc_config_reply_t* reply = xcb_randr_set_crtc_config_reply(
		    c,
		    xcb_randr_set_crtc_config(c, fCrtc, XCB_CURRENT_TIME, XCB_CURRENT_TIME, 0, 0, mode,
		                              XCB_RANDR_ROTATION_ROTATE_0, mode != XCB_NONE ? 1 : 0,
		                              &fOutput),
		    NULL);
		// The reply is NULL when the request fails, so this comes before its status is read.
		ASSERT_NE(reply, nullptr);
		EXPECT_EQ(reply->status, XCB_RANDR_SET_CONFIG_SUCCESS);
		free(reply);
	}

	xcb_randr_crtc_t fCrtc = 0;
	xcb_randr_mode_t fMode = 0;
	xcb_randr_output_t fOutput = 0;
};

TEST_F(X11ScreenTest, EveryWindowHearsTheNewScreenFrameAndBScreenFollows)
{
	ScreenRecordingWindow* shown = new ScreenRecordingWindow("Shown");
	ScreenRecordingWindow* hidden = new ScreenRecordingWindow("Hidden");
	shown->Show();
	hidden->Show();
	{
		BAutolock lock(hidden);
		// Shown once and then hidden, so it has been on the server but is off the screen when the
		// size changes.
		hidden->Hide();
	}
	Settle();
	EXPECT_EQ(BScreen().Frame(), BRect(0, 0, 1279, 799));

	Resize(1024, 768);
	Settle();
	// A list of one entry: a second ScreenChanged() for the same resize would fail as well.
	const std::vector<std::string> smaller = {"0,0 1024x768 B_RGB32, BScreen 0,0 1024x768"};
	EXPECT_EQ(shown->fLog.Take(), smaller);
	EXPECT_EQ(hidden->fLog.Take(), smaller);
	EXPECT_EQ(BScreen(shown).Frame(), BRect(0, 0, 1023, 767));

	Resize(1280, 800);
	Settle();
	const std::vector<std::string> back = {"0,0 1280x800 B_RGB32, BScreen 0,0 1280x800"};
	EXPECT_EQ(shown->fLog.Take(), back);
	EXPECT_EQ(hidden->fLog.Take(), back);
	EXPECT_EQ(BScreen().Frame(), BRect(0, 0, 1279, 799));

	// Another program's made-up notify is no change of the screen.
	xcb_configure_notify_event_t notify = {};
	notify.response_type = XCB_CONFIGURE_NOTIFY;
	notify.event = fClient.Root();
	notify.window = fClient.Root();
	notify.width = 640;
	notify.height = 480;
	// The server marks events sent this way with the top bit of response_type, which tells them
	// from its own.
	xcb_send_event(fClient.Connection(), 0, fClient.Root(), XCB_EVENT_MASK_STRUCTURE_NOTIFY,
	               reinterpret_cast<const char*>(&notify));
	Settle();
	EXPECT_EQ(shown->fLog.Take(), std::vector<std::string>());
	EXPECT_EQ(BScreen().Frame(), BRect(0, 0, 1279, 799));

	CloseWindow(shown);
	CloseWindow(hidden);
}

} // namespace
