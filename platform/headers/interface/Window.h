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
	// A window at frame (screen coordinates of its content) of this type (B_TITLED_WINDOW,
	// B_MODAL_WINDOW, ...); locked by its creator and hidden until Show().
	BWindow(BRect frame, const char* title, window_type type, uint32 flags,
	        uint32 workspace = B_CURRENT_WORKSPACE);
	// A window with the look and feel given separately.
	BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
	        uint32 workspace = B_CURRENT_WORKSPACE);
	virtual ~BWindow();

	// Closes the window: its views are detached and deleted. From another
	// thread the caller must hold the window's lock.
	virtual void Quit();
	// Hook: asked before the window closes (close box, Command+W, the application quitting); true
	// lets it quit.
	virtual bool QuitRequested();
	virtual thread_id Run();

	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	// Scripting: "Title", "Frame", "Hidden" and "Active" (get and set) and
	// "View" (a child by index, reverse index or name; also counted), suite
	// "suite/vnd.Be-window".
	virtual BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
	                                   int32 what, const char* property);
	virtual status_t GetSupportedSuites(BMessage* data);
	virtual void MessageReceived(BMessage* message);

	// Hooks
	// Hook: the window moved on the screen.
	virtual void FrameMoved(BPoint newPosition);
	// Hook: the window changed size.
	virtual void FrameResized(float newWidth, float newHeight);
	// Hook: the window became active (it gets the keyboard) or inactive.
	virtual void WindowActivated(bool active);
	// Hook: the zoom button asks for this frame; the default resizes and moves the window.
	virtual void Zoom(BPoint origin, float width, float height);
	// Hook: the window is minimized or restored.
	virtual void Minimize(bool minimize);
	// Hook: a menu of the window's key menu bar is about to open.
	virtual void MenusBeginning();
	// Hook: the open menus closed.
	virtual void MenusEnded();
	// Hook: the workspaces the window is in changed.
	virtual void WorkspacesChanged(uint32 oldWorkspaces, uint32 newWorkspaces);
	// Hook: the screen's size or depth changed.
	virtual void ScreenChanged(BRect screenFrame, color_space depth);

	// Zooms to the zoom limits, as the zoom button does.
	void Zoom();
	// True while the window is minimized.
	bool IsMinimized() const;

	// Views
	// Adds child to the window's top view, before the child before or at the end.
	virtual void AddChild(BView* child, BView* before = NULL);
	// Removes child from the window (not deleted); false when it is not a child.
	virtual bool RemoveChild(BView* child);
	// The number of views directly in the window.
	int32 CountChildren() const;
	// The view at index directly in the window, or NULL.
	BView* ChildAt(int32 index) const;
	// The first view named name anywhere in the window, or NULL.
	BView* FindView(const char* name) const;
	// The deepest visible view at a point in window coordinates.
	BView* FindView(BPoint point) const;
	// The view with the keyboard focus, or NULL.
	BView* CurrentFocus() const;
	// The button Enter presses (drawn with a heavier frame); NULL for none.
	void SetDefaultButton(BButton* button);
	// The button Enter presses, or NULL.
	BButton* DefaultButton() const;
	// The menu bar whose items Command shortcuts choose.
	void SetKeyMenuBar(BMenuBar* menuBar);
	// The menu bar whose items Command shortcuts choose, or NULL.
	BMenuBar* KeyMenuBar() const;

	// Showing and activation. Show() and Hide() nest like BView's.
	virtual void Show();
	// Hides the window; calls nest with Show().
	virtual void Hide();
	// True while the window is hidden.
	bool IsHidden() const;
	// One window of the process is active at a time; every view of a window
	// whose activation changes gets WindowActivated().
	virtual void Activate(bool active = true);
	// True when the window gets the keyboard.
	bool IsActive() const;
	// True when the window is the front one.
	bool IsFront() const;
	// True for a modal feel.
	bool IsModal() const;
	// True for a floating feel.
	bool IsFloating() const;

	// Geometry. ResizeTo() keeps to the size limits; the B_NOT_*_RESIZABLE
	// flags only stop the user, not the program.
	BRect Frame() const;
	// The content's rectangle in its own coordinates: left-top 0, 0.
	BRect Bounds() const;
	// Moves the content's left-top corner to where on the screen, at once.
	void MoveTo(BPoint where);
	// Moves the content's left-top corner to (x, y) on the screen, at once.
	void MoveTo(float x, float y);
	// Moves the window by dx, dy, at once.
	void MoveBy(float dx, float dy);
	// Gives the content this width and height within the size limits, at once; views follow.
	void ResizeTo(float width, float height);
	// Grows (or shrinks) the window by dx, dy within the size limits, at once.
	void ResizeBy(float dx, float dy);
	// Moves the window to the middle of its screen.
	void CenterOnScreen();
	// The smallest and largest size ResizeTo() and the user may give the window.
	void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
	// The size limits set by SetSizeLimits().
	void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight) const;
	// The largest size Zoom() gives the window.
	void SetZoomLimits(float maxWidth, float maxHeight);

	// Converts a point in window coordinates to screen coordinates, in place.
	void ConvertToScreen(BPoint* point) const;
	// A point in window coordinates, in screen coordinates.
	BPoint ConvertToScreen(BPoint point) const;
	// Converts a rectangle in window coordinates to screen coordinates, in place.
	void ConvertToScreen(BRect* rect) const;
	// A rectangle in window coordinates, in screen coordinates.
	BRect ConvertToScreen(BRect rect) const;
	// Converts a point in screen coordinates to window coordinates, in place.
	void ConvertFromScreen(BPoint* point) const;
	// A point in screen coordinates, in window coordinates.
	BPoint ConvertFromScreen(BPoint point) const;
	// Converts a rectangle in screen coordinates to window coordinates, in place.
	void ConvertFromScreen(BRect* rect) const;
	// A rectangle in screen coordinates, in window coordinates.
	BRect ConvertFromScreen(BRect rect) const;

	// Attributes
	// The title.
	const char* Title() const;
	// Changes the title shown in the window's tab.
	void SetTitle(const char* title);
	// The window's type, or B_UNTYPED_WINDOW when look and feel match none.
	window_type Type() const;
	// Sets look and feel from a type.
	status_t SetType(window_type type);
	// How the window is drawn (B_TITLED_WINDOW_LOOK, B_BORDERED_WINDOW_LOOK, ...).
	window_look Look() const;
	// Sets how the window is drawn.
	status_t SetLook(window_look look);
	// How the window behaves among others (B_NORMAL_WINDOW_FEEL, B_MODAL_APP_WINDOW_FEEL, ...).
	window_feel Feel() const;
	// Sets how the window behaves among others.
	status_t SetFeel(window_feel feel);
	// The window's flags (B_NOT_RESIZABLE, B_NOT_CLOSABLE, B_AVOID_FOCUS, ...).
	uint32 Flags() const;
	// Replaces the window's flags.
	status_t SetFlags(uint32 flags);
	// The workspaces the window appears in.
	uint32 Workspaces() const;
	// Sets the workspaces the window appears in.
	void SetWorkspaces(uint32 workspaces);

	// Updates
	// Draws what waits to be drawn now, instead of at the next update message.
	void UpdateIfNeeded();
	// Holds back redrawing until EnableUpdates(); calls nest.
	void DisableUpdates();
	// Ends a DisableUpdates() and redraws what became dirty meanwhile.
	void EnableUpdates();
	// True when part of the window waits to be redrawn.
	bool NeedsUpdate() const;
	// Drawing reaches the framebuffer at once; nothing to flush.
	void Flush() const {}
	// Drawing reaches the framebuffer at once; nothing to wait for.
	void Sync() const {}

	// Views with B_PULSE_NEEDED get Pulse() at this rate (0 stops it) while
	// the window runs. The default is 500 ms.
	void SetPulseRate(bigtime_t rate);
	// How often B_PULSE reaches views with B_PULSE_NEEDED, in microseconds.
	bigtime_t PulseRate() const;

	// Command+key sends a copy of the message to the target (the focus view,
	// or the window when none is given and nothing has the focus). The window
	// owns the message. Letters match either case; modifiers are those beside
	// Command that must be held (B_SHIFT_KEY, B_CONTROL_KEY, B_OPTION_KEY).
	void AddShortcut(uint32 key, uint32 modifiers, BMessage* message);
	// Command+key (with modifiers) sends a copy of message to target, a handler of this window.
	void AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target);
	// Removes the shortcut for Command+key with these modifiers.
	void RemoveShortcut(uint32 key, uint32 modifiers);
	// True when Command+key with these modifiers is a shortcut.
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
