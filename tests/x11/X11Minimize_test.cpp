// Iconified windows: a window the window manager iconifies (WM_STATE) or
// that another program unmaps, where no manager keeps WM_STATE, hears it
// through Minimize() and says so in IsMinimized(), and back when shown
// again; Minimize() from the application asks the manager (WM_CHANGE_STATE).
// Xvfb runs no manager, so the test plays its part.

#include <Window.h>

#include "X11TestSupport.h"

using namespace platform::testing;

namespace {

const uint32 kNormalState = 1;
const uint32 kIconicState = 3;

class MinimizeRecordingWindow : public BWindow
{
public:
	MinimizeRecordingWindow() : BWindow(BRect(100, 100, 299, 199), "Icon", B_TITLED_WINDOW, 0) {}

	void Minimize(bool minimize) override
	{
		fLog.Add(minimize ? "minimize" : "restore");
		BWindow::Minimize(minimize);
	}

	EventLog fLog;
};

class X11MinimizeTest : public X11TestFixture
{
protected:
	void SetUp() override
	{
		X11TestFixture::SetUp();
		fWindow = new MinimizeRecordingWindow;
		fWindow->Show();
		Settle();
		fNative = NativeWindow(fWindow);
		ASSERT_NE(fNative, 0u);
	}

	void TearDown() override
	{
		CloseWindow(fWindow);
		X11TestFixture::TearDown();
	}

	// What a window manager writes on the windows it manages.
	void SetWindowState(uint32 state)
	{
		uint32 value[] = {state, XCB_NONE};
		xcb_atom_t atom = fClient.Atom("WM_STATE");
		xcb_change_property(fClient.Connection(), XCB_PROP_MODE_REPLACE, fNative, atom, atom, 32, 2,
		                    value);
		fClient.Sync();
	}

	void MapByAnotherProgram(bool map)
	{
		if (map)
			xcb_map_window(fClient.Connection(), fNative);
		else
			xcb_unmap_window(fClient.Connection(), fNative);
		fClient.Sync();
	}

	// What the hook heard since the last call, once everything is handled.
	std::vector<std::string> Heard()
	{
		Settle();
		return fWindow->fLog.Take();
	}

	bool IsMinimized()
	{
		BAutolock lock(fWindow);
		return fWindow->IsMinimized();
	}

	void Minimize(bool minimize)
	{
		BAutolock lock(fWindow);
		fWindow->Minimize(minimize);
	}

	// The next WM_CHANGE_STATE message about our window; 0 when none came.
	uint32 WaitForChangeState()
	{
		xcb_atom_t type = fClient.Atom("WM_CHANGE_STATE");
		xcb_window_t window = fNative;
		xcb_generic_event_t* event = fClient.WaitForEvent([=](xcb_generic_event_t* event) {
			if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
				return false;
			auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
			return message->type == type && message->window == window;
		});
		if (event == NULL)
			return 0;
		uint32 state = reinterpret_cast<xcb_client_message_event_t*>(event)->data.data32[0];
		free(event);
		return state;
	}

	MinimizeRecordingWindow* fWindow;
	xcb_window_t fNative = 0;
};

typedef std::vector<std::string> Hooks;

TEST_F(X11MinimizeTest, TheWindowManagersStateIsFollowed)
{
	SetWindowState(kIconicState);
	EXPECT_EQ(Heard(), Hooks{"minimize"});
	EXPECT_TRUE(IsMinimized());
	SetWindowState(kIconicState);
	EXPECT_EQ(Heard(), Hooks{});

	SetWindowState(kNormalState);
	EXPECT_EQ(Heard(), Hooks{"restore"});
	EXPECT_FALSE(IsMinimized());

	// Where a manager keeps WM_STATE, an unmapped window is the manager's
	// business (another desktop, say), not an iconified one.
	MapByAnotherProgram(false);
	EXPECT_EQ(Heard(), Hooks{});
	EXPECT_FALSE(IsMinimized());
	MapByAnotherProgram(true);
	EXPECT_EQ(Heard(), Hooks{});
}

TEST_F(X11MinimizeTest, AWindowAnotherProgramUnmapsIsMinimizedUntilShownAgain)
{
	MapByAnotherProgram(false);
	EXPECT_EQ(Heard(), Hooks{"minimize"});
	EXPECT_TRUE(IsMinimized());
	MapByAnotherProgram(true);
	EXPECT_EQ(Heard(), Hooks{"restore"});
	EXPECT_FALSE(IsMinimized());

	// The application shows it again itself: mapped, and heard only once.
	MapByAnotherProgram(false);
	EXPECT_EQ(Heard(), Hooks{"minimize"});
	Minimize(false);
	EXPECT_EQ(Heard(), Hooks{"restore"});
	EXPECT_TRUE(fClient.IsMapped(fNative));
	EXPECT_FALSE(IsMinimized());
}

TEST_F(X11MinimizeTest, HidingAndShowingIsNoMinimizing)
{
	{
		BAutolock lock(fWindow);
		fWindow->Hide();
		fWindow->Show();
		fWindow->Hide();
		fWindow->Show();
	}
	EXPECT_EQ(Heard(), Hooks{});
	{
		BAutolock lock(fWindow);
		fWindow->Hide();
	}
	EXPECT_EQ(Heard(), Hooks{});
	EXPECT_FALSE(fClient.IsMapped(fNative));
	{
		BAutolock lock(fWindow);
		fWindow->Show();
	}
	EXPECT_EQ(Heard(), Hooks{});
	EXPECT_TRUE(fClient.IsMapped(fNative));
	EXPECT_FALSE(IsMinimized());
}

TEST_F(X11MinimizeTest, MinimizeAsksTheWindowManagerWhoseAnswerIsNoNews)
{
	// Where a window manager hears such requests.
	uint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
	xcb_change_window_attributes(fClient.Connection(), fClient.Root(), XCB_CW_EVENT_MASK, &mask);
	fClient.Sync();

	Minimize(true);
	EXPECT_EQ(WaitForChangeState(), kIconicState);
	EXPECT_EQ(Heard(), Hooks{"minimize"});
	EXPECT_TRUE(IsMinimized());
	// The manager does it: the window knew.
	MapByAnotherProgram(false);
	SetWindowState(kIconicState);
	EXPECT_EQ(Heard(), Hooks{});
	EXPECT_TRUE(IsMinimized());

	// The user shows it again through the manager.
	MapByAnotherProgram(true);
	SetWindowState(kNormalState);
	EXPECT_EQ(Heard(), Hooks{"restore"});
	EXPECT_FALSE(IsMinimized());

	Minimize(true);
	EXPECT_EQ(WaitForChangeState(), kIconicState);
	EXPECT_EQ(Heard(), Hooks{"minimize"});
}

} // namespace
