// The CLIPBOARD selection: we own it with the text a view copied, and ask
// its owner for the text to paste. Texts too large for one property go in
// pieces both ways (INCR): the receiver deletes the property to ask for the
// next piece, and an empty piece ends the text.

#include "display/x11/X11Display.h"
#include "display/x11/X11Text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace BPrivate {

namespace {

// A paste whose owner has not answered, or sent a piece, for this long fails.
const bigtime_t kPasteTimeout = 1000000;
// A paste in pieces fails when it takes longer than this altogether...
const bigtime_t kPasteTotalTimeout = 10000000;
// ...or grows larger than this.
const size_t kPasteMaxBytes = size_t(64) << 20;
// A requestor that has not taken a piece for this long is dropped.
const bigtime_t kTransferTimeout = 2000000;
// At most this many requestors at a time; a new one drops the oldest.
const size_t kMaxTransfers = 16;

} // namespace

void X11Display::SetClipboardText(const std::string& text)
{
	{
		std::lock_guard<std::mutex> lock(fClipboardLock);
		fClipboardText = std::make_shared<const std::string>(text);
		fOwnsClipboard = true;
	}
	xcb_set_selection_owner(fConnection, fUtility, fAtoms.clipboard, XCB_CURRENT_TIME);
	xcb_flush(fConnection);
}

bool X11Display::ClipboardText(std::string* text)
{
	{
		std::lock_guard<std::mutex> lock(fClipboardLock);
		if (fOwnsClipboard) {
			*text = *fClipboardText;
			return true;
		}
	}
	// One paste at a time: they share the property they arrive in.
	std::lock_guard<std::mutex> paste(fPasteLock);
	{
		std::lock_guard<std::mutex> lock(fClipboardLock);
		fPasteWaiting = true;
		fPasteDone = false;
		fPasteOk = false;
		fPasteInPieces = false;
		fPasteProgress = system_time();
		fPasteText.clear();
		fPasteTarget = fAtoms.utf8String;
	}
	// A piece left over from a paste given up on is no answer to this one.
	xcb_delete_property(fConnection, fUtility, fAtoms.paste);
	xcb_convert_selection(fConnection, fUtility, fAtoms.clipboard, fAtoms.utf8String, fAtoms.paste,
	                      XCB_CURRENT_TIME);
	xcb_flush(fConnection);

	std::unique_lock<std::mutex> lock(fClipboardLock);
	bigtime_t giveUp = system_time() + kPasteTotalTimeout;
	while (!fPasteDone) {
		bigtime_t now = system_time();
		bigtime_t until = std::min(fPasteProgress + kPasteTimeout, giveUp);
		if (now >= until)
			break;
		fClipboardCondition.wait_for(lock, std::chrono::microseconds(until - now));
	}
	fPasteWaiting = false;
	fPasteInPieces = false;
	bool ok = fPasteDone && fPasteOk;
	if (ok)
		text->swap(fPasteText);
	std::string().swap(fPasteText);
	return ok;
}

void X11Display::_FinishPaste(bool ok)
{
	fPasteDone = true;
	fPasteOk = ok;
	fPasteInPieces = false;
	if (ok && fPasteTarget == XCB_ATOM_STRING)
		fPasteText = Latin1ToUtf8(fPasteText);
	else if (!ok)
		std::string().swap(fPasteText);
	fClipboardCondition.notify_all();
}

// #pragma mark - Owner

void X11Display::_HandleSelectionRequest(xcb_selection_request_event_t* request)
{
	xcb_atom_t property = request->property != XCB_NONE ? request->property : request->target;
	bool answered = false;
	std::shared_ptr<const std::string> text;
	{
		std::lock_guard<std::mutex> lock(fClipboardLock);
		if (fOwnsClipboard)
			text = fClipboardText;
	}
	if (text != NULL && request->selection == fAtoms.clipboard) {
		if (request->target == fAtoms.targets) {
			xcb_atom_t targets[] = {fAtoms.targets, fAtoms.utf8String, XCB_ATOM_STRING};
			xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, request->requestor, property,
			                    XCB_ATOM_ATOM, 32, 3, targets);
			answered = true;
		} else if (request->target == fAtoms.utf8String || request->target == XCB_ATOM_STRING) {
			std::shared_ptr<const std::string> data;
			if (request->target == fAtoms.utf8String) {
				data = text;
			} else {
				std::string latin1;
				if (Utf8ToLatin1(*text, &latin1))
					data = std::make_shared<const std::string>(std::move(latin1));
			}
			if (data != NULL && data->size() > fPieceSize) {
				answered = _StartTransfer(request->requestor, property, request->target, data);
			} else if (data != NULL) {
				xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, request->requestor,
				                    property, request->target, 8, uint32(data->size()),
				                    data->data());
				answered = true;
			}
		}
	}
	xcb_selection_notify_event_t notify = {};
	notify.response_type = XCB_SELECTION_NOTIFY;
	notify.time = request->time;
	notify.requestor = request->requestor;
	notify.selection = request->selection;
	notify.target = request->target;
	notify.property = answered ? property : XCB_NONE;
	xcb_send_event(fConnection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
	               reinterpret_cast<const char*>(&notify));
	xcb_flush(fConnection);
}

bool X11Display::_StartTransfer(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type,
                                std::shared_ptr<const std::string> data)
{
	if (data->size() > UINT32_MAX)
		return false;
	for (size_t i = 0; i < fTransfers.size(); i++) {
		if (fTransfers[i].requestor == requestor && fTransfers[i].property == property) {
			// Asked again into the same property: the old answer is void.
			fTransfers.erase(fTransfers.begin() + i);
			break;
		}
	}
	// The requestor's deletions of the property ask for the pieces: we hear
	// of them only by listening on its window. Not on one of ours (a
	// request naming it is made up), whose events we choose already.
	bool ownWindow = requestor == fUtility || _FindWindow(requestor) != NULL;
	if (!ownWindow) {
		uint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
		xcb_change_window_attributes(fConnection, requestor, XCB_CW_EVENT_MASK, &mask);
	}
	if (fTransfers.size() >= kMaxTransfers)
		_DropTransfer(0);
	uint32 size = uint32(data->size());
	xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, requestor, property, fAtoms.incr, 32, 1,
	                    &size);
	fTransfers.push_back(Transfer{requestor, property, type, std::move(data), 0, ownWindow,
	                              system_time() + kTransferTimeout});
	std::lock_guard<std::mutex> lock(fOutboxLock);
	if (!fTransfersOpen) {
		fTransfersOpen = true;
		fNextTick = system_time() + kTransferTick;
		fOutboxCondition.notify_all();
	}
	return true;
}

void X11Display::_ContinueTransfer(xcb_window_t requestor, xcb_atom_t property)
{
	_ExpireTransfers();
	for (size_t i = 0; i < fTransfers.size(); i++) {
		Transfer& transfer = fTransfers[i];
		if (transfer.requestor != requestor || transfer.property != property)
			continue;
		size_t piece = std::min(fPieceSize, transfer.data->size() - transfer.sent);
		xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, requestor, property, transfer.type,
		                    8, uint32(piece), transfer.data->data() + transfer.sent);
		transfer.sent += piece;
		transfer.deadline = system_time() + kTransferTimeout;
		// The empty piece ends the text; nothing more to wait for.
		if (piece == 0)
			_DropTransfer(i);
		xcb_flush(fConnection);
		return;
	}
}

void X11Display::_ExpireTransfers()
{
	bigtime_t now = system_time();
	for (size_t i = fTransfers.size(); i-- > 0;) {
		if (fTransfers[i].deadline <= now)
			_DropTransfer(i);
	}
	xcb_flush(fConnection);
}

void X11Display::_DropTransfer(size_t index)
{
	xcb_window_t requestor = fTransfers[index].requestor;
	bool ownWindow = fTransfers[index].ownWindow;
	fTransfers.erase(fTransfers.begin() + index);
	bool listening = ownWindow;
	for (const Transfer& transfer : fTransfers)
		listening = listening || transfer.requestor == requestor;
	if (!listening) {
		// A window already gone answers with an error, ignored.
		uint32 mask = XCB_EVENT_MASK_NO_EVENT;
		xcb_change_window_attributes(fConnection, requestor, XCB_CW_EVENT_MASK, &mask);
	}
	if (fTransfers.empty()) {
		std::lock_guard<std::mutex> lock(fOutboxLock);
		fTransfersOpen = false;
	}
}

// #pragma mark - Requestor

void X11Display::_HandleSelectionNotify(xcb_selection_notify_event_t* notify)
{
	if (notify->requestor != fUtility || notify->selection != fAtoms.clipboard)
		return;
	{
		std::lock_guard<std::mutex> lock(fClipboardLock);
		if (!fPasteWaiting || fPasteDone || fPasteInPieces)
			return;
	}
	if (notify->property == XCB_NONE) {
		// An owner that has no UTF-8 may still have Latin-1.
		if (notify->target == fAtoms.utf8String) {
			{
				std::lock_guard<std::mutex> lock(fClipboardLock);
				fPasteTarget = XCB_ATOM_STRING;
			}
			xcb_convert_selection(fConnection, fUtility, fAtoms.clipboard, XCB_ATOM_STRING,
			                      fAtoms.paste, XCB_CURRENT_TIME);
			xcb_flush(fConnection);
			return;
		}
		std::lock_guard<std::mutex> lock(fClipboardLock);
		_FinishPaste(false);
		return;
	}
	// Read and deleted at once; for INCR, the deletion asks for the first
	// piece.
	xcb_get_property_reply_t* reply = xcb_get_property_reply(
	    fConnection,
	    xcb_get_property(fConnection, 1, fUtility, fAtoms.paste, XCB_GET_PROPERTY_TYPE_ANY, 0,
	                     uint32(kPasteMaxBytes / 4)),
	    NULL);
	std::lock_guard<std::mutex> lock(fClipboardLock);
	if (reply == NULL) {
		_FinishPaste(false);
	} else if (reply->type == fAtoms.incr) {
		// The value is a lower bound of the size.
		uint32 size = 0;
		if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
			memcpy(&size, xcb_get_property_value(reply), 4);
		if (size > kPasteMaxBytes) {
			_FinishPaste(false);
		} else {
			fPasteInPieces = true;
			fPasteProgress = system_time();
		}
	} else if (reply->format != 8 || reply->bytes_after > 0) {
		// Too large: left out whole, not cut short.
		if (reply->bytes_after > 0)
			xcb_delete_property(fConnection, fUtility, fAtoms.paste);
		_FinishPaste(false);
	} else {
		fPasteText.assign(static_cast<const char*>(xcb_get_property_value(reply)),
		                  size_t(xcb_get_property_value_length(reply)));
		_FinishPaste(true);
	}
	free(reply);
	xcb_flush(fConnection);
}

void X11Display::_ReadPastePiece()
{
	size_t room;
	{
		std::lock_guard<std::mutex> lock(fClipboardLock);
		if (!fPasteWaiting || !fPasteInPieces)
			return;
		room = kPasteMaxBytes - fPasteText.size();
	}
	// One byte more than the room left tells a piece that does not fit.
	xcb_get_property_reply_t* reply =
	    xcb_get_property_reply(fConnection,
	                           xcb_get_property(fConnection, 1, fUtility, fAtoms.paste,
	                                            XCB_GET_PROPERTY_TYPE_ANY, 0, uint32(room / 4 + 1)),
	                           NULL);
	std::lock_guard<std::mutex> lock(fClipboardLock);
	if (!fPasteWaiting || !fPasteInPieces) {
		// Given up on meanwhile.
	} else if (reply == NULL || reply->format != 8) {
		_FinishPaste(false);
	} else {
		size_t length = size_t(xcb_get_property_value_length(reply));
		if (length == 0) {
			_FinishPaste(true);
		} else if (length > room || reply->bytes_after > 0) {
			if (reply->bytes_after > 0)
				xcb_delete_property(fConnection, fUtility, fAtoms.paste);
			_FinishPaste(false);
		} else {
			fPasteText.append(static_cast<const char*>(xcb_get_property_value(reply)), length);
			fPasteProgress = system_time();
		}
	}
	free(reply);
	xcb_flush(fConnection);
}

} // namespace BPrivate
