/*
 * Holds the state of the one drag in the process and sees it through to its end. A release either
 * ends the drag at once through Drop(), or goes to the other windows through Forward(). Their
 * answers arrive in Claim(), where the first window under the point takes the drop and the last
 * refusal cancels the drag. A message that is not NULL marks a drag as active. One mutex guards
 * the state and is released before messages are sent.
 */
#include "interface/DragSession.h"

#include "app/LooperRegistry.h"
#include "app/MessageDelivery.h"

#include <Bitmap.h>
#include <View.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace BPrivate {
namespace {

struct Session
{
	std::mutex lock;
	std::shared_ptr<const BMessage> message;
	std::unique_ptr<BBitmap> bitmap;
	BPoint offset;
	BMessenger replyTo;
	// Each drag has its own id, so a late answer about an older one is ignored.
	int32 id = 0;
	// Windows still to answer a forwarded release.
	int32 pending = 0;
};

Session& session()
{
	// Never deleted, so it stays valid for threads that still run while static objects are
	// destroyed at exit.
	static Session* sSession = new Session;
	return *sSession;
}

} // namespace

void DragSession::Start(const BMessage& message, BPoint offset, const BMessenger& replyTo,
                        BBitmap* bitmap)
{
	Session& self = session();
	// Declared before the guard, so the replaced bitmap is deleted only after the lock is
	// released.
	std::unique_ptr<BBitmap> old;
	std::lock_guard<std::mutex> guard(self.lock);
	self.message = std::make_shared<const BMessage>(message);
	old = std::move(self.bitmap);
	self.bitmap.reset(bitmap);
	self.offset = offset;
	self.replyTo = replyTo;
	self.id++;
	self.pending = 0;
}

std::shared_ptr<const BMessage> DragSession::Current()
{
	Session& self = session();
	std::lock_guard<std::mutex> guard(self.lock);
	return self.message;
}

bool DragSession::Drop(BView* view, BPoint screenWhere)
{
	Session& self = session();
	std::shared_ptr<const BMessage> message;
	std::unique_ptr<BBitmap> bitmap;
	BPoint offset;
	BMessenger replyTo;
	{
		std::lock_guard<std::mutex> guard(self.lock);
		if (self.message == NULL)
			return false;
		// Moving the message out ends the drag, so of two concurrent calls only one delivers it.
		message = std::move(self.message);
		bitmap = std::move(self.bitmap);
		offset = self.offset;
		replyTo = self.replyTo;
		self.pending = 0;
	}
	if (view != NULL)
		MessageDelivery::SendDropped(BMessenger(view), message.get(), replyTo, screenWhere, offset);
	return true;
}

void DragSession::Forward(const BMessenger& source, BPoint screenWhere)
{
	Session& self = session();
	std::vector<BMessenger> windows = LooperRegistry::Default().WindowMessengers();
	windows.erase(std::remove(windows.begin(), windows.end(), source), windows.end());
	BMessage forwarded(kForwardedDrop);
	{
		std::lock_guard<std::mutex> guard(self.lock);
		if (self.message == NULL)
			return;
		if (windows.empty()) {
			self.message.reset();
			self.bitmap.reset();
			return;
		}
		// Set before the first send, because a window may answer while the loop below still runs.
		// A window that cannot be reached counts as a refusal: with three windows and one failed
		// send, two more refusals end the drag.
		self.pending = int32(windows.size());
		forwarded.AddInt32("be:drag_id", self.id);
	}
	forwarded.AddPoint("be:screen_where", screenWhere);
	for (const BMessenger& window : windows) {
		if (window.SendMessage(&forwarded) != B_OK)
			Claim(&forwarded, false, NULL);
	}
}

void DragSession::Claim(const BMessage* forwarded, bool onWindow, BView* view)
{
	Session& self = session();
	{
		std::lock_guard<std::mutex> guard(self.lock);
		if (self.message == NULL || self.pending <= 0 ||
		    forwarded->GetInt32("be:drag_id", -1) != self.id)
			return;
		if (!onWindow) {
			if (--self.pending == 0) {
				self.message.reset();
				self.bitmap.reset();
			}
			return;
		}
	}
	// Drop() takes the same mutex, which is not recursive, so the lock has to be released by here.
	BPoint screen;
	forwarded->FindPoint("be:screen_where", &screen);
	Drop(view, screen);
}

} // namespace BPrivate
