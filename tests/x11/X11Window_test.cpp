// Windows on a real X server: the pixels the server shows equal what the
// window presented (through shared memory and without), Expose is answered
// without redrawing, and the window's properties, close protocol and screen
// are what other programs see.

#include <Alert.h>
#include <Screen.h>
#include <View.h>
#include <Window.h>

#include "X11TestSupport.h"

#include <atomic>

using namespace platform::testing;

namespace {

// Stripes, a frame and text: many colours, antialiased edges.
class PatternView : public BView
{
public:
	explicit PatternView(BRect frame)
	    : BView(frame, "pattern", B_FOLLOW_ALL, B_WILL_DRAW), fDraws(0),
	      fPatch(make_color(40, 160, 90))
	{
		SetViewColor(make_color(230, 225, 210));
	}

	// Paints the full bounds whatever the update rectangle, so the picture depends on nothing but
	// the view's size and fPatch.
	void Draw(BRect) override
	{
		fDraws++;
		BRect bounds = Bounds();
		// Stripes 8 pixels wide, one every 16. The casts to uint8 wrap, so colours keep varying:
		// red is 222 at i = 6 and 3 at i = 7 (259 - 256).
		for (int32 i = 0; i * 16 < bounds.Width(); i++) {
			SetHighColor(make_color(uint8(i * 37), uint8(255 - i * 11), uint8(i * 5)));
			FillRect(BRect(i * 16, 40, i * 16 + 7, bounds.bottom - 40));
		}
		SetHighColor(fPatch);
		// 50x20 pixels, since BRect edges are inclusive. The patch ends above the stripes, which
		// start at y = 40, and left of the text at x = 80, so its pixels are the plain patch
		// colour that the tests sample at (30, 20).
		FillRect(BRect(10, 10, 59, 29));
		SetHighColor(make_color(0, 0, 0));
		StrokeRect(bounds);
		DrawString("Pixels é", BPoint(80, 28));
	}

	// Call with the window locked. Just the patch's rectangle is invalidated, which makes the next
	// update a partial one.
	void SetPatch(rgb_color color)
	{
		fPatch = color;
		Invalidate(BRect(10, 10, 59, 29));
	}

	// Atomic because the tests read it without holding the window's lock.
	std::atomic<int32> fDraws;
	rgb_color fPatch;
};

struct PresentCase
{
	const char* name;
	// Both the condition the fixture sets up and the answer UsesSharedMemory must give.
	bool shared;
};

// googletest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the struct's raw bytes.
void PrintTo(const PresentCase& present, std::ostream* out)
{
	*out << present.name;
}

class X11PresentTest : public X11TestFixture, public ::testing::WithParamInterface<PresentCase>
{
protected:
	void SetUp() override
	{
		// Set ahead of the base SetUp and of the test body, so it is in place before the test
		// makes its window.
		if (!GetParam().shared)
			setenv("LUMO_X11_NO_SHM", "1", 1);
		X11TestFixture::SetUp();
	}

	void TearDown() override
	{
		X11TestFixture::TearDown();
		// The environment belongs to the whole process; left set, the variable would carry over
		// into tests that run later.
		unsetenv("LUMO_X11_NO_SHM");
	}

	// Settles first, then compares two independent readings: what the display says it presented
	// and what GetImage returns from the server. `step` tells apart the several calls within one
	// test.
	void ExpectServerShowsCapture(BWindow* window, const char* step)
	{
		Settle();
		std::vector<uint32> captured = CapturedPixels(window);
		std::vector<uint32> shown = ServerPixels(window);
		// Fatal, because the loop below uses one index for both vectors. A failed GetImage gives
		// an empty vector and ends here.
		ASSERT_EQ(shown.size(), captured.size()) << step;
		// Counted rather than expected pixel by pixel, so a wrong picture gives one message
		// instead of thousands.
		size_t differing = 0;
		for (size_t i = 0; i < shown.size(); i++)
			differing += shown[i] != captured[i];
		EXPECT_EQ(differing, 0u) << step << ": pixels that differ of " << shown.size();
	}
};

TEST_P(X11PresentTest, ServerPixelsEqualTheCaptureAfterShowInvalidateAndResize)
{
	BWindow* window = new BWindow(BRect(100, 100, 419, 339), "Present", B_TITLED_WINDOW, 0);
	PatternView* view = new PatternView(window->Bounds());
	window->AddChild(view);
	window->Show();
	ExpectServerShowsCapture(window, "first show");
	// Without this, both parameters could take the same path and the comparison would still pass.
	EXPECT_EQ(UsesSharedMemory(window), GetParam().shared);
	// The picture is really there, not two blank images alike.
	std::vector<uint32> shown = ServerPixels(window);
	ASSERT_FALSE(shown.empty());
	// Row 20, column 30 of a window 320 pixels wide (100 to 419 inclusive), inside the patch:
	// make_color(40, 160, 90) is 0x28a05a.
	EXPECT_EQ(shown[size_t(20) * 320 + 30], 0x28a05au);

	int32 draws = view->fDraws;
	{
		BAutolock lock(window);
		view->SetPatch(make_color(200, 30, 60));
	}
	ExpectServerShowsCapture(window, "50x20 invalidate");
	EXPECT_EQ(ServerPixels(window)[size_t(20) * 320 + 30], 0xc81e3cu);
	// Greater, not exactly one more: the test doesn't depend on how many updates the invalidation
	// leads to.
	EXPECT_GT(view->fDraws.load(), draws);

	// Larger than a plain put's 256 KiB without BIG-REQUESTS, and of a
	// fractional size, which the framebuffer rounds up.
	{
		BAutolock lock(window);
		window->ResizeTo(699.5, 499.5);
	}
	ExpectServerShowsCapture(window, "after ResizeTo");
	// A BRect spans one pixel more than its width: 699.5 + 1 = 700.5, rounded up to 701, so the
	// right edge is 100 + 701 - 1 = 800. Likewise 501 rows end at 600. That makes 701 * 501 * 4 =
	// 1,404,804 bytes of pixels.
	EXPECT_EQ(fClient.Geometry(NativeWindow(window)), BRect(100, 100, 800, 600));
	CloseWindow(window);
}

TEST_P(X11PresentTest, ExposeIsAnsweredFromTheShownPixelsWithoutDrawing)
{
	BWindow* window = new BWindow(BRect(50, 60, 349, 259), "Expose", B_TITLED_WINDOW, 0);
	PatternView* view = new PatternView(window->Bounds());
	window->AddChild(view);
	window->Show();
	Settle();
	// Taken after Settle, so the draws of the first show are already counted.
	int32 draws = view->fDraws;

	// Another program's window over ours, then gone again.
	xcb_connection_t* c = fClient.Connection();
	xcb_window_t cover = xcb_generate_id(c);
	// The values must stand in the order of their mask bits: background pixel, then
	// override-redirect. The latter keeps a window manager from placing or framing the cover.
	uint32 values[] = {0x123456, 1};
	// The cover spans 80 to 279 by 90 to 209, wholly inside the window's 50 to 349 by 60 to 259.
	// The point sampled below, (110, 120), lies in both.
	xcb_create_window(c, XCB_COPY_FROM_PARENT, cover, fClient.Root(), 80, 90, 200, 120, 0,
	                  XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
	                  XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
	xcb_map_window(c, cover);
	fClient.Sync();
	// The screen, not the window: a covered part of a window has no pixels.
	std::vector<uint32> covered = fClient.Pixels(fClient.Root(), 1, 1, 110, 120);
	ASSERT_EQ(covered.size(), 1u);
	EXPECT_EQ(covered[0], 0x123456u) << "the cover is over the window";
	// Uncovering makes the server send Expose for the part that was hidden.
	xcb_destroy_window(c, cover);
	fClient.Sync();

	ExpectServerShowsCapture(window, "after the cover went");
	// Together with the equal pixels this shows that the hidden part was restored without a call
	// to Draw.
	EXPECT_EQ(view->fDraws.load(), draws);
	CloseWindow(window);
}

INSTANTIATE_TEST_SUITE_P(Paths, X11PresentTest,
                         ::testing::Values(PresentCase{"SharedMemory", true},
                                           PresentCase{"PlainPut", false}),
                         [](const ::testing::TestParamInfo<PresentCase>& info) {
	                         // Becomes part of the test's name, where googletest accepts only
	                         // letters, digits and underscores.
	                         return std::string(info.param.name);
                         });

// #pragma mark - Properties

class QuitRecordingWindow : public BWindow
{
public:
	// The counter belongs to the test and must outlive the window, because it is read after the
	// window has quit.
	QuitRecordingWindow(const char* title, uint32 flags, std::atomic<int32>* asked)
	    : BWindow(BRect(200, 200, 399, 299), title, B_TITLED_WINDOW, flags), fAsked(asked)
	{
	}

	bool QuitRequested() override
	{
		(*fAsked)++;
		return true;
	}

private:
	std::atomic<int32>* fAsked;
};

class X11PropertiesTest : public X11TestFixture
{
protected:
	// Asks a window to close the way a window manager does, with a WM_PROTOCOLS message. The empty
	// event mask makes the server deliver it to the client that created the window, whatever
	// events that client selected.
	void SendDelete(BWindow* window)
	{
		xcb_client_message_event_t message = {};
		message.response_type = XCB_CLIENT_MESSAGE;
		message.format = 32;
		message.window = NativeWindow(window);
		message.type = fClient.Atom("WM_PROTOCOLS");
		message.data.data32[0] = fClient.Atom("WM_DELETE_WINDOW");
		message.data.data32[1] = XCB_CURRENT_TIME;
		xcb_send_event(fClient.Connection(), 0, message.window, XCB_EVENT_MASK_NO_EVENT,
		               reinterpret_cast<const char*>(&message));
		fClient.Sync();
	}
};

TEST_F(X11PropertiesTest, TitleHintsAndTypeAreSetForOtherPrograms)
{
	BWindow* window =
	    new BWindow(BRect(10, 20, 209, 119), "Première", B_TITLED_WINDOW, B_NOT_RESIZABLE);
	window->Show();
	Settle();
	xcb_window_t native = NativeWindow(window);
	xcb_atom_t type = XCB_NONE;
	EXPECT_EQ(fClient.Property(native, "_NET_WM_NAME", &type), "Première");
	EXPECT_EQ(type, fClient.Atom("UTF8_STRING"));
	// WM_NAME carries the title in Latin-1, where è is the single byte 0xe8; in UTF-8 it takes
	// two.
	EXPECT_EQ(fClient.Property(native, "WM_NAME"), "Premi\xe8re");
	{
		BAutolock lock(window);
		window->SetTitle("Zweite Größe");
	}
	Settle();
	EXPECT_EQ(fClient.Property(native, "_NET_WM_NAME"), "Zweite Größe");

	std::vector<uint32> protocols = fClient.Property32(native, "WM_PROTOCOLS");
	ASSERT_EQ(protocols.size(), 1u);
	EXPECT_EQ(protocols[0], fClient.Atom("WM_DELETE_WINDOW"));
	std::vector<uint32> kinds = fClient.Property32(native, "_NET_WM_WINDOW_TYPE");
	ASSERT_EQ(kinds.size(), 1u);
	EXPECT_EQ(kinds[0], fClient.Atom("_NET_WM_WINDOW_TYPE_NORMAL"));
	// A window that cannot be resized asks for its own size as minimum and
	// maximum.
	std::vector<uint32> hints = fClient.Property32(native, "WM_NORMAL_HINTS");
	// The 18 32-bit fields of WM_SIZE_HINTS. Fields 5 and 6 are the minimum width and height, 7
	// and 8 the maximum; 10 to 209 inclusive is 200 pixels.
	ASSERT_EQ(hints.size(), 18u);
	EXPECT_EQ(hints[5], 200u);
	EXPECT_EQ(hints[6], 100u);
	EXPECT_EQ(hints[7], 200u);
	EXPECT_EQ(hints[8], 100u);
	EXPECT_EQ(fClient.Geometry(native), BRect(10, 20, 209, 119));
	EXPECT_FALSE(fClient.OverrideRedirect(native));
	EXPECT_EQ(BScreen().Frame(), BRect(0, 0, 1279, 799));
	CloseWindow(window);
}

// The window manager offers no button or menu item for what the flags refuse.
TEST_F(X11PropertiesTest, FlagsTakeTheirFunctionsFromTheWindowManager)
{
	// In the Motif hints, flag 1 says the functions field counts and flag 2 the decorations field.
	// Function bit 1 means "all except the bits that follow": 2 resize, 4 move, 8 minimize, 16
	// maximize, 32 close. So a window neither movable nor resizable has 1 | 2 | 4 = 7.
	const struct
	{
		uint32 flags;
		uint32 hintFlags;
		uint32 functions;
	} cases[] = {
	    {0, 2, 0},
	    {B_NOT_MINIMIZABLE, 3, 1 | 8},
	    {B_NOT_CLOSABLE | B_NOT_ZOOMABLE, 3, 1 | 16 | 32},
	    {B_NOT_MOVABLE | B_NOT_RESIZABLE, 3, 1 | 2 | 4},
	};
	for (const auto& entry : cases) {
		BWindow* window =
		    new BWindow(BRect(10, 20, 209, 119), "Flags", B_TITLED_WINDOW, entry.flags);
		window->Show();
		Settle();
		std::vector<uint32> motif = fClient.Property32(NativeWindow(window), "_MOTIF_WM_HINTS");
		ASSERT_EQ(motif.size(), 5u);
		EXPECT_EQ(motif[0], entry.hintFlags) << "flags " << entry.flags;
		EXPECT_EQ(motif[1], entry.functions) << "flags " << entry.flags;
		EXPECT_EQ(motif[2], 1u) << "decorated";
		{
			// Changed later, too.
			BAutolock lock(window);
			window->SetFlags(0);
		}
		Settle();
		// Back to decorations alone, as in the first row: clearing the flags must also withdraw
		// the functions field.
		EXPECT_EQ(fClient.Property32(NativeWindow(window), "_MOTIF_WM_HINTS")[0], 2u);
		CloseWindow(window);
	}
}

TEST_F(X11PropertiesTest, AlertsAreModalDialogsOfTheActiveWindow)
{
	BWindow* window = new BWindow(BRect(10, 20, 409, 319), "Owner", B_TITLED_WINDOW, 0);
	window->Show();
	Settle();
	// The alert is expected to take the active window as its owner, so this has to hold before Go.
	ASSERT_TRUE(window->IsActive());
	BAlert* alert = new BAlert("Question", "Really?", "No", "Yes");
	// The form with an invoker returns at once, even for NULL; Go() without arguments would block
	// the test until a button is pressed.
	ASSERT_EQ(alert->Go(static_cast<BInvoker*>(NULL)), B_OK);
	Settle();
	xcb_window_t native = NativeWindow(alert);
	ASSERT_NE(native, 0u);
	EXPECT_TRUE(fClient.IsMapped(native));
	std::vector<uint32> owner = fClient.Property32(native, "WM_TRANSIENT_FOR");
	ASSERT_EQ(owner.size(), 1u);
	EXPECT_EQ(owner[0], NativeWindow(window));
	std::vector<uint32> kinds = fClient.Property32(native, "_NET_WM_WINDOW_TYPE");
	ASSERT_EQ(kinds.size(), 1u);
	EXPECT_EQ(kinds[0], fClient.Atom("_NET_WM_WINDOW_TYPE_DIALOG"));
	std::vector<uint32> state = fClient.Property32(native, "_NET_WM_STATE");
	ASSERT_EQ(state.size(), 1u);
	EXPECT_EQ(state[0], fClient.Atom("_NET_WM_STATE_MODAL"));
	ASSERT_EQ(PressAlertButton(alert, 0), B_OK);
	WaitForIdle();
	CloseWindow(window);
}

TEST_F(X11PropertiesTest, CloseFromTheWindowManagerQuitsOnlyClosableWindows)
{
	std::atomic<int32> closableAsked(0), fixedAsked(0);
	BWindow* closable = new QuitRecordingWindow("Closable", 0, &closableAsked);
	BWindow* fixed = new QuitRecordingWindow("Fixed", B_NOT_CLOSABLE, &fixedAsked);
	closable->Show();
	fixed->Show();
	Settle();
	// The refused request goes first on the same connection, so the server has passed it on before
	// the one that closes the other window.
	SendDelete(fixed);
	SendDelete(closable);
	Settle();
	EXPECT_EQ(closableAsked.load(), 1);
	EXPECT_EQ(fixedAsked.load(), 0);
	EXPECT_EQ(FindWindow("Closable"), nullptr);
	EXPECT_EQ(FindWindow("Fixed"), fixed);
	// The closable window has already quit by itself; this one is still there to be closed.
	CloseWindow(fixed);
}

class FrameRecordingWindow : public BWindow
{
public:
	FrameRecordingWindow() : BWindow(BRect(100, 100, 299, 199), "Moved", B_TITLED_WINDOW, 0) {}

	void FrameMoved(BPoint where) override { fLog.Add("moved " + Point(where)); }

	void FrameResized(float width, float height) override
	{
		// Sizes are one less than the pixel count: 250x150 pixels are logged as "249,149".
		fLog.Add("resized " + Point(BPoint(width, height)));
	}

	static std::string Point(BPoint point)
	{
		return std::to_string(int(point.x)) + "," + std::to_string(int(point.y));
	}

	EventLog fLog;
};

// What a window manager does after moving and resizing a window: a
// synthetic ConfigureNotify in root coordinates.
TEST_F(X11PropertiesTest, AFrameChosenByTheWindowSystemIsAppliedWithoutEcho)
{
	FrameRecordingWindow* window = new FrameRecordingWindow;
	window->Show();
	Settle();
	xcb_window_t native = NativeWindow(window);
	xcb_configure_notify_event_t notify = {};
	notify.response_type = XCB_CONFIGURE_NOTIFY;
	notify.event = native;
	notify.window = native;
	notify.x = 300;
	notify.y = 200;
	notify.width = 250;
	notify.height = 150;
	// The server merely forwards a sent event; the real window stays where it was. That lets the
	// test tell a frame the window took over from one it requested.
	xcb_send_event(fClient.Connection(), 0, native, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
	               reinterpret_cast<const char*>(&notify));
	Settle();
	{
		BAutolock lock(window);
		EXPECT_EQ(window->Frame(), BRect(300, 200, 549, 349));
	}
	// Order matters here: the move is reported before the resize. Taking the log also leaves it
	// empty for the next check.
	EXPECT_EQ(window->fLog.Take(), (std::vector<std::string>{"moved 300,200", "resized 249,149"}));
	// Told, not asked: nothing went back to the server.
	EXPECT_EQ(fClient.Geometry(native), BRect(100, 100, 299, 199));

	// Our own moves come back from the server as notifies too; they are no
	// news to the window.
	{
		BAutolock lock(window);
		window->MoveTo(400, 300);
	}
	Settle();
	EXPECT_EQ(window->fLog.Take(), (std::vector<std::string>{"moved 400,300"}));
	// The server's window was still 200x100 until now. It ends up 250x150, so the move also
	// brought over the size the window had been told.
	EXPECT_EQ(fClient.Geometry(native), BRect(400, 300, 649, 449));
	CloseWindow(window);
}

} // namespace
