#pragma once

// Internal to the platform layer: windows on an X11 server, through XCB.
//
// Window threads issue their requests directly (XCB serialises them). One
// reader thread waits for the server's events, decodes them (keyboard
// through xkbcommon), answers Expose from each surface's copy of its pixels
// and the clipboard's requests, and puts input for a surface into that
// surface's outbox. A delivery thread empties the outboxes into the windows'
// queues without ever waiting for room: a window whose queue is full keeps
// its events (in order) until it has room, and no other window waits.
// While clipboard texts go out in pieces, it also wakes the reader now and
// then, which drops the requestors that stopped reading.
//
// Present copies the dirty rows into a shared memory segment (MIT-SHM) and
// puts only the dirty rectangle; without MIT-SHM, or with LUMO_X11_NO_SHM=1,
// it puts the pixels in the request, in bands below the request limit.

#include "display/Display.h"
#include "display/x11/X11Keyboard.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace BPrivate {

class X11Display : public Display
{
public:
	// NULL when the server cannot be reached or shows pixels in a format
	// other than 32-bit TrueColor words.
	static X11Display* Open(const char* displayName);
	virtual ~X11Display();

	virtual const char* Name() const;
	virtual BRect ScreenFrame() const;
	virtual color_space ScreenColorSpace() const;

	virtual surface_id CreateSurface(BRect frame, const char* title, const SurfaceStyle& style,
	                                 InputSink* sink);
	virtual void DestroySurface(surface_id surface);
	virtual void SetSurfaceFrame(surface_id surface, BRect frame);
	virtual void SetSurfaceTitle(surface_id surface, const char* title);
	virtual void SetSurfaceStyle(surface_id surface, const SurfaceStyle& style);
	virtual void SetSurfaceVisible(surface_id surface, bool visible);
	virtual void SetSurfaceMinimized(surface_id surface, bool minimize);
	virtual void ActivateSurface(surface_id surface);
	virtual void Present(surface_id surface, const Framebuffer& framebuffer, BRect dirty);

	virtual void SetClipboardText(const std::string& text);
	virtual bool ClipboardText(std::string* text);

	virtual bool ShowsWindows() const;

	virtual bool InjectInput(surface_id surface, const InputEvent& event);
	virtual bool CopyPresented(surface_id surface, Framebuffer* pixels) const;
	virtual bool IsSurfaceVisible(surface_id surface) const;
	virtual void Sync();

	virtual uint32 NativeWindow(surface_id surface) const;
	virtual bool UsesSharedMemory(surface_id surface) const;

private:
	struct Surface;
	// How often the reader looks for clipboard requestors that stopped
	// reading.
	static constexpr bigtime_t kTransferTick = 250000;
	struct Outgoing
	{
		InputEvent event;
		// Non-zero for injected events, whose caller waits for them.
		uint64 ticket;
	};

	X11Display();
	bool _Connect(const char* displayName);

	std::shared_ptr<Surface> _Find(surface_id id) const;
	std::shared_ptr<Surface> _FindWindow(xcb_window_t window) const;
	void _ApplyStyle(Surface* surface);
	void _SetSizeHints(Surface* surface);
	void _SetTitle(Surface* surface);
	void _UpdateGrabs();

	// Pixels, with the surface's lock held.
	bool _MakeStore(Surface* surface, int32 width, int32 height);
	void _FreeStore(Surface* surface);
	void _WaitForPut(Surface* surface);
	void _PutPlain(Surface* surface, BRect rect);

	// The reader thread.
	void _ReadEvents();
	void _HandleEvent(xcb_generic_event_t* event);
	void _HandleButton(xcb_button_press_event_t* event, bool press);
	void _HandleFocus(xcb_focus_in_event_t* event, bool in);
	void _HandleConfigure(xcb_configure_notify_event_t* event);
	void _HandleMapping(xcb_generic_event_t* event, bool mapped);
	void _HandleWindowState(xcb_window_t window);
	void _HandleExpose(xcb_expose_event_t* event);
	void _HandleClientMessage(xcb_client_message_event_t* event);
	void _HandleProperty(xcb_property_notify_event_t* event);

	// The clipboard, on the reader thread.
	struct Transfer
	{
		xcb_window_t requestor;
		xcb_atom_t property;
		xcb_atom_t type;
		std::shared_ptr<const std::string> data;
		size_t sent;
		// A window of ours, which hears its property changes anyway.
		bool ownWindow;
		// Dropped when the requestor has not taken the last piece by then.
		bigtime_t deadline;
	};
	void _HandleSelectionRequest(xcb_selection_request_event_t* event);
	bool _StartTransfer(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type,
	                    std::shared_ptr<const std::string> data);
	void _ContinueTransfer(xcb_window_t requestor, xcb_atom_t property);
	void _ExpireTransfers();
	void _DropTransfer(size_t index);
	void _HandleSelectionNotify(xcb_selection_notify_event_t* event);
	void _ReadPastePiece();
	// Ends the waiting paste, with its text when `ok`; fClipboardLock held.
	void _FinishPaste(bool ok);
	void _ServerGone();
	void _SendToSelf(xcb_atom_t type, uint32 value);
	void _ThreadDone();

	// Outboxes; Queue() is called by the reader thread and InjectInput().
	void _Queue(surface_id surface, const InputEvent& event, uint64 ticket = 0);
	void _DeliverEvents();

	xcb_connection_t* fConnection;
	xcb_screen_t* fScreen;
	xcb_window_t fUtility;
	xcb_cursor_t fCursor;
	xcb_gcontext_t fGc;
	BRect fScreenFrame;
	// The server has MIT-SHM and no attach has failed yet.
	std::atomic<bool> fShmWorks;
	size_t fMaxPutBytes;
	bool fHasWindowManager;
	bool fCommandIsControl;

	struct Atoms
	{
		xcb_atom_t wmProtocols, wmDeleteWindow, wmName, wmClass, wmNormalHints, wmTransientFor,
		    wmState, wmChangeState, netWmName, netWmWindowType, netWmWindowTypeNormal,
		    netWmWindowTypeDialog, netWmWindowTypeUtility, netWmWindowTypePopupMenu, netWmState,
		    netWmStateModal, netActiveWindow, netSupportingWmCheck, motifWmHints, utf8String,
		    clipboard, targets, incr, paste, sync, wake, tick;
	} fAtoms;

	mutable std::mutex fLock;
	std::map<surface_id, std::shared_ptr<Surface>> fSurfaces;
	std::map<xcb_window_t, surface_id> fByWindow;
	surface_id fNextId;
	// Popups in the order they were shown; the last one holds the grabs.
	std::vector<surface_id> fPopups;
	surface_id fInjectedPointer;

	// Held while a sink is called, so DestroySurface() can wait it out.
	std::mutex fDeliveryLock;
	std::mutex fOutboxLock;
	std::condition_variable fOutboxCondition;
	std::map<surface_id, std::deque<Outgoing>> fOutboxes;
	std::set<uint64> fOpenTickets;
	uint64 fNextTicket;
	bool fStopping;
	size_t fQueued;

	// Reader thread state.
	X11Keyboard fKeyboard;
	xcb_window_t fPointerWindow;
	uint8 fLastPressButton;
	int16 fLastPressX, fLastPressY;
	xcb_timestamp_t fLastPressTime;
	int32 fClicks;
	// Our own focus request that the server has not confirmed yet: the focus
	// events on the way are echoes of what the process already knows.
	std::mutex fFocusLock;
	xcb_window_t fPendingFocus;

	std::mutex fSyncLock;
	std::condition_variable fSyncCondition;
	uint32 fSyncSent;
	uint32 fSyncSeen;

	std::mutex fClipboardLock;
	std::condition_variable fClipboardCondition;
	std::mutex fPasteLock;
	// What we offer while we own CLIPBOARD; shared with the transfers still
	// sending an older text.
	std::shared_ptr<const std::string> fClipboardText;
	bool fOwnsClipboard;
	// The paste a window thread waits for, filled by the reader thread.
	bool fPasteWaiting;
	bool fPasteDone;
	bool fPasteOk;
	// The owner sends the text in pieces (INCR).
	bool fPasteInPieces;
	bigtime_t fPasteProgress;
	std::string fPasteText;
	xcb_atom_t fPasteTarget;
	// Texts we send in pieces, one per requestor and property; reader thread
	// only. While there are any, the deliverer wakes the reader now and
	// then to drop requestors that stopped reading (fTransfersOpen and
	// fNextTick, guarded by fOutboxLock).
	std::vector<Transfer> fTransfers;
	size_t fPieceSize;
	bool fTransfersOpen;
	bigtime_t fNextTick;

	// Reader and deliverer still running; guarded by fOutboxLock.
	int32 fThreads;
	std::atomic<bool> fGone;
};

} // namespace BPrivate
