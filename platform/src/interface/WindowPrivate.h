#pragma once

// Internal to the platform layer: a BWindow's state, shared with BView and
// the test-support API.

#include <Messenger.h>
#include <Region.h>
#include <Window.h>

#include "display/Display.h"
#include "render/Framebuffer.h"
#include "render/Painter.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class BView;

namespace BPrivate {

// Coalesced redraw request.
const uint32 kUpdateMessage = '_UPD';
// Marks the B_MOUSE_MOVED that tells a window the pointer went elsewhere.
const char* const kPointerLeftField = "be:pointer_left";
// Lets the oldest input event waiting in WindowData::fInput in.
const uint32 kInputToken = '_INP';
// Asks the window whether its token went missing.
const uint32 kInputCheck = '_INC';
// The window system moved or resized the window ("frame" in screen
// coordinates).
const uint32 kSystemFrameMessage = '_SFR';
// The window system gave the window the focus or took it ("active").
const uint32 kSystemActivationMessage = '_SAC';

// Says once on stderr that windows go to no screen, unless that was asked
// for (LUMO_DISPLAY=headless) or tests drive them. In Application.cpp.
void ReportMissingDisplay();

class WindowData : public InputSink
{
public:
	explicit WindowData(BWindow* window);
	virtual ~WindowData();

	static WindowData* Of(const BWindow* window) { return window->fData; }

	// Called by the display, from any thread: posts the event to the window.
	virtual status_t DeliverInput(const InputEvent& event, bigtime_t timeout);
	// The window's kind as the display sees it; StyleChanged() tells it.
	SurfaceStyle Style() const;
	void StyleChanged();
	static surface_id SurfaceOf(const BWindow* window) { return window->fData->fSurface; }

	// Drawing. Rectangles are in window coordinates.
	void Invalidate(BRect rect);
	void Invalidate(const BRegion& region);
	void ScheduleUpdate();
	void Update();
	// The painter set up to draw for the view (origin and clip), or NULL
	// when nothing of it is visible.
	Painter* PainterFor(BView* view);
	void GeometryChanged() { fPainterView = NULL; }
	// Forgets the placement kept below: a view with children moved, changed
	// size or scrolled, or a view was shown, hidden or taken out.
	void PlacementChanged() { fPlacedView = NULL; }
	void FramebufferResized();

	// Events. Route() picks the handler of an event addressed to the
	// window, before any filter sees it.
	BHandler* Route(BMessage* message, BHandler* target, bool usedPreferred);
	void HandleActivation(bool active);
	void HandlePulse();
	BView* ViewAt(BPoint where) const;
	bool IsUsable(const BView* view) const;
	// Sets "be:view_where" from the window coordinates in "where".
	void SetViewWhere(BMessage* message, BView* view);
	bool HandleShortcut(BMessage* message);
	bool HandleNavigation(BMessage* message);
	void SetFocus(BView* view);
	void ViewDetached(BView* view);
	void ViewHidden(BView* view);
	void UpdatePointerView(BView* view);
	void ClearMouseEventMasks();
	void GetPointer(bool checkQueue, BPoint* where, uint32* buttons);
	void WantPulse();
	// False when it was running already or the window is quitting.
	bool StartPulse();
	void StopPulse();

	// Posts to this window. A thread that holds the window's lock never waits
	// for room in its queue (the window's thread could not make any); such a
	// message is kept and posted by the window's thread after its current
	// message instead.
	void Post(BMessage* message);
	void FlushDeferred();
	// Turns an input token into the oldest event waiting; false when none
	// waits. ReleaseInput() lets the next one in once it has been handled.
	bool TakeInput(BMessage* token);
	void ReleaseInput();
	// In the window's thread: posts a token again when the queue lost it.
	void CheckInputTokens();

	// Every window of the process, in creation order; and the active one.
	static std::vector<BWindow*> Windows();
	static void AddWindow(BWindow* window);
	static void RemoveWindow(BWindow* window);
	static void SetActiveWindow(BWindow* window, bool active);
	static BWindow* ActiveWindow();

	struct Shortcut
	{
		uint32 key;
		uint32 modifiers;
		BMessage* message;
		// The target if it was in a looper when the shortcut was added;
		// otherwise the handler, looked up when the shortcut fires.
		BMessenger target;
		BHandler* handler;
		bool toApplication;
	};

	BWindow* fWindow;
	BView* fTopView;
	std::string fTitle;
	window_type fType;
	window_look fLook;
	window_feel fFeel;
	uint32 fFlags;
	uint32 fWorkspaces;
	BRect fFrame;
	float fMinWidth;
	float fMaxWidth;
	float fMinHeight;
	float fMaxHeight;
	float fMaxZoomWidth;
	float fMaxZoomHeight;
	int32 fShowLevel;
	bool fRunning;
	bool fMinimized;
	std::atomic<bool> fQuitting;

	BView* fFocus;
	BView* fHover;
	BView* fMouseDownView;
	BView* fDefaultButton;
	BButton* fDefaultButtonHandle;
	BMenuBar* fKeyMenuBar;
	std::vector<BView*> fPointerViews;
	BPoint fLastWhere;
	uint32 fLastButtons;
	uint32 fLastModifiers;

	Framebuffer fFramebuffer;
	Painter fPainter;
	BRegion fDirty;
	// The largest rectangle included in fDirty since it last shrank: a
	// rectangle inside it needs no region arithmetic (a box that invalidates
	// what its children's moves cover saves it for each child).
	BRect fDirtyCover;
	BRect fUnpresented;
	bool fUpdatePending;
	int32 fUpdatesDisabled;
	bool fInUpdate;
	BView* fPainterView;
	// The placement (BView::_Placement()) and the hidden state of the view
	// asked for last. A box placing its children invalidates in itself for
	// each one; this spares each the walk up to the window.
	const BView* fPlacedView = NULL;
	BPoint fPlacedOffset;
	BRect fPlacedVisible;
	bool fPlacedHidden = false;
	BView* fUpdatingView;
	BRegion fUpdateClip;
	// While an update draws a dirty region of one rectangle, each view's
	// clip is this rectangle and fUpdateClip is not used.
	bool fUpdateClipIsRect = false;
	clipping_rect fUpdateClipRect = {0, 0, -1, -1};
	// The frame of the region an update draws, and whether it is all of it.
	bool fDirtyIsRect = false;
	BRect fDirtyRect;
	BRegion fScratch;

	surface_id fSurface;
	surface_id fTransientFor;
	// Set while a frame the window system chose is applied: it needs no echo.
	bool fSystemFrame;
	BMessenger fSelf;
	std::mutex fDeferredLock;
	std::vector<BMessage*> fDeferred;
	// Input from the display waits here; the queue holds only a token that
	// lets the oldest event in. The next token is posted once that event
	// has been handled, so whatever it made the window send itself (a
	// shortcut's B_SELECT_ALL, a menu item's command) comes before the next
	// event.
	std::mutex fInputLock;
	std::deque<BMessage*> fInput;
	// Tokens posted and not yet taken.
	int32 fInputTokens = 0;
	// While the window handles an event.
	bool fInputDispatching = false;
	std::vector<Shortcut> fShortcuts;

	bigtime_t fPulseRate;
	std::atomic<bool> fWantsPulse;
	std::atomic<bool> fPulsePending;
	std::mutex fPulseLock;
	std::condition_variable fPulseCondition;
	bool fPulseStop;
	// Set by the first StopPulse: a quitting window never starts pulsing again.
	bool fPulseRetired = false;
	// A bitmap's window: it has no surface and is never updated; its
	// framebuffer is the bitmap's pixels.
	bool fOffscreen = false;
	std::thread fPulseThread;

private:
	void _DrawView(BView* view, BPoint parentOffset, BRect parentVisible, const BRegion& dirty);
	void _SetUpdateClip(BRect visible, const BRegion& dirty);
	void _ApplyUpdateClip();
	BRect _UpdateClipFrame() const;
	void _PulseLoop();
};

} // namespace BPrivate
