#pragma once

#include <InterfaceDefs.h>
#include <Looper.h>
#include <Rect.h>

class BBitmap;
class BButton;
class BMenuBar;
class BMessage;
class BView;

namespace BPrivate {
class WindowData;
} // namespace BPrivate

enum window_type
{
	B_UNTYPED_WINDOW = 0,
	B_TITLED_WINDOW = 1,
	B_MODAL_WINDOW = 3,
	B_DOCUMENT_WINDOW = 11,
	B_BORDERED_WINDOW = 20,
	B_FLOATING_WINDOW = 21
};

enum window_look
{
	B_BORDERED_WINDOW_LOOK = 20,
	B_NO_BORDER_WINDOW_LOOK = 19,
	B_TITLED_WINDOW_LOOK = 1,
	B_DOCUMENT_WINDOW_LOOK = 11,
	B_MODAL_WINDOW_LOOK = 3,
	B_FLOATING_WINDOW_LOOK = 7
};

enum window_feel
{
	B_NORMAL_WINDOW_FEEL = 0,
	B_MODAL_SUBSET_WINDOW_FEEL = 2,
	B_MODAL_APP_WINDOW_FEEL = 1,
	B_MODAL_ALL_WINDOW_FEEL = 3,
	B_FLOATING_SUBSET_WINDOW_FEEL = 5,
	B_FLOATING_APP_WINDOW_FEEL = 4,
	B_FLOATING_ALL_WINDOW_FEEL = 6
};

// Window flags.
enum
{
	B_NOT_MOVABLE = 0x00000001,
	B_NOT_RESIZABLE = 0x00000002,
	B_NOT_H_RESIZABLE = 0x00000004,
	B_NOT_V_RESIZABLE = 0x00000008,
	B_WILL_ACCEPT_FIRST_CLICK = 0x00000010,
	B_NOT_CLOSABLE = 0x00000020,
	B_NOT_ZOOMABLE = 0x00000040,
	B_AVOID_FRONT = 0x00000080,
	B_NO_WORKSPACE_ACTIVATION = 0x00000100,
	B_OUTLINE_RESIZE = 0x00001000,
	B_AVOID_FOCUS = 0x00002000,
	B_NOT_MINIMIZABLE = 0x00004000,
	B_NOT_ANCHORED_ON_ACTIVATE = 0x00020000,
	B_ASYNCHRONOUS_CONTROLS = 0x00080000,
	B_QUIT_ON_WINDOW_CLOSE = 0x00100000,
	B_AUTO_UPDATE_SIZE_LIMITS = 0x00200000,
	B_CLOSE_ON_ESCAPE = 0x00400000
};

#define B_CURRENT_WORKSPACE 0
#define B_ALL_WORKSPACES 0xffffffff

// A window: a looper whose handlers are its views.
//
// Frame() is in screen coordinates and is the content area; the window's
// own coordinates (Bounds(), view frames, the "where" of mouse messages)
// start at (0, 0) at Frame().LeftTop(). A new window is hidden and locked by
// the thread that made it; the first Show() starts its thread and releases
// that lock. Everything else must be called with the window locked.
//
// Events arrive as messages. B_MOUSE_DOWN goes to the deepest visible view
// under the pointer; B_MOUSE_UP to the view that got the B_MOUSE_DOWN;
// B_MOUSE_MOVED to the view under the pointer, with "be:transit" telling
// B_EXITED_VIEW to the view the pointer left and B_ENTERED_VIEW to the one it
// entered first. Each passes the window's common filters and the view's own
// filters before the hook is called, and CurrentMessage() is the event while
// the hook runs. Key messages go to the focus view; B_TAB (without Command,
// Control or Option) moves the focus to the next B_NAVIGABLE view and
// Shift+B_TAB to the previous one; B_ENTER goes to the default button when
// there is one; Command+key runs a shortcut.
//
// Drawing: Invalidate() gathers a dirty region; the window's thread redraws
// it once the messages queued before have been handled.
class BWindow : public BLooper
{
public:
	BWindow(BRect frame, const char* title, window_type type, uint32 flags,
	        uint32 workspace = B_CURRENT_WORKSPACE);
	BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
	        uint32 workspace = B_CURRENT_WORKSPACE);
	virtual ~BWindow();

	// Closes the window: its views are detached and deleted. From another
	// thread the caller must hold the window's lock.
	virtual void Quit();
	virtual bool QuitRequested();
	virtual thread_id Run();

	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual void MessageReceived(BMessage* message);

	// Hooks
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void WindowActivated(bool active);
	virtual void Zoom(BPoint origin, float width, float height);
	virtual void Minimize(bool minimize);
	virtual void MenusBeginning();
	virtual void MenusEnded();
	virtual void WorkspacesChanged(uint32 oldWorkspaces, uint32 newWorkspaces);
	virtual void ScreenChanged(BRect screenFrame, color_space depth);

	void Zoom();
	bool IsMinimized() const;

	// Views
	virtual void AddChild(BView* child, BView* before = NULL);
	virtual bool RemoveChild(BView* child);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* FindView(const char* name) const;
	// The deepest visible view at a point in window coordinates.
	BView* FindView(BPoint point) const;
	BView* CurrentFocus() const;
	void SetDefaultButton(BButton* button);
	BButton* DefaultButton() const;
	void SetKeyMenuBar(BMenuBar* menuBar);
	BMenuBar* KeyMenuBar() const;

	// Showing and activation. Show() and Hide() nest like BView's.
	virtual void Show();
	virtual void Hide();
	bool IsHidden() const;
	// One window of the process is active at a time; every view of a window
	// whose activation changes gets WindowActivated().
	virtual void Activate(bool active = true);
	bool IsActive() const;
	bool IsFront() const;
	bool IsModal() const;
	bool IsFloating() const;

	// Geometry. ResizeTo() keeps to the size limits; the B_NOT_*_RESIZABLE
	// flags only stop the user, not the program.
	BRect Frame() const;
	BRect Bounds() const;
	void MoveTo(BPoint where);
	void MoveTo(float x, float y);
	void MoveBy(float dx, float dy);
	void ResizeTo(float width, float height);
	void ResizeBy(float dx, float dy);
	void CenterOnScreen();
	void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
	void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight) const;
	void SetZoomLimits(float maxWidth, float maxHeight);

	void ConvertToScreen(BPoint* point) const;
	BPoint ConvertToScreen(BPoint point) const;
	void ConvertToScreen(BRect* rect) const;
	BRect ConvertToScreen(BRect rect) const;
	void ConvertFromScreen(BPoint* point) const;
	BPoint ConvertFromScreen(BPoint point) const;
	void ConvertFromScreen(BRect* rect) const;
	BRect ConvertFromScreen(BRect rect) const;

	// Attributes
	const char* Title() const;
	void SetTitle(const char* title);
	window_type Type() const;
	status_t SetType(window_type type);
	window_look Look() const;
	status_t SetLook(window_look look);
	window_feel Feel() const;
	status_t SetFeel(window_feel feel);
	uint32 Flags() const;
	status_t SetFlags(uint32 flags);
	uint32 Workspaces() const;
	void SetWorkspaces(uint32 workspaces);

	// Updates
	void UpdateIfNeeded();
	void DisableUpdates();
	void EnableUpdates();
	bool NeedsUpdate() const;
	void Flush() const {}
	void Sync() const {}

	// Views with B_PULSE_NEEDED get Pulse() at this rate (0 stops it) while
	// the window runs. The default is 500 ms.
	void SetPulseRate(bigtime_t rate);
	bigtime_t PulseRate() const;

	// Command+key sends a copy of the message to the target (the focus view,
	// or the window when none is given and nothing has the focus). The window
	// owns the message. Letters match either case; modifiers are those beside
	// Command that must be held (B_SHIFT_KEY, B_CONTROL_KEY, B_OPTION_KEY).
	void AddShortcut(uint32 key, uint32 modifiers, BMessage* message);
	void AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target);
	void RemoveShortcut(uint32 key, uint32 modifiers);
	bool HasShortcut(uint32 key, uint32 modifiers);

protected:
	virtual BHandler* _DetermineTarget(BMessage* message, BHandler* target, bool usedPreferred);

private:
	friend class BView;
	friend class BBitmap;
	friend class BPrivate::WindowData;

	BWindow(const BWindow&) = delete;
	BWindow& operator=(const BWindow&) = delete;

	// The window of a bitmap that accepts views: never shown, no thread,
	// its views draw only when called.
	BWindow(BRect bounds, BBitmap* bitmap);

	void _InitData(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
	               uint32 workspace, bool offscreen = false);
	// Hands an event to one more view besides its target, through the
	// common filters and the view's filters, as the looper does for the
	// target itself.
	void _DispatchExtra(BMessage* message, BView* view);

	BPrivate::WindowData* fData;
};
