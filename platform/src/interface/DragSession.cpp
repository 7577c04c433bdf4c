#include "interface/DragSession.h"

#include "app/MessageDelivery.h"

#include <Bitmap.h>
#include <View.h>

#include <mutex>

namespace BPrivate {
namespace {

struct Session
{
	std::mutex lock;
	std::shared_ptr<const BMessage> message;
	std::unique_ptr<BBitmap> bitmap;
	BPoint offset;
	BMessenger replyTo;
};

Session& session()
{
	static Session* sSession = new Session;
	return *sSession;
}

} // namespace

void DragSession::Start(const BMessage& message, BPoint offset, const BMessenger& replyTo,
                        BBitmap* bitmap)
{
	Session& self = session();
	std::unique_ptr<BBitmap> old;
	std::lock_guard<std::mutex> guard(self.lock);
	self.message = std::make_shared<const BMessage>(message);
	old = std::move(self.bitmap);
	self.bitmap.reset(bitmap);
	self.offset = offset;
	self.replyTo = replyTo;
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
		message = std::move(self.message);
		bitmap = std::move(self.bitmap);
		offset = self.offset;
		replyTo = self.replyTo;
	}
	if (view != NULL)
		MessageDelivery::SendDropped(BMessenger(view), message.get(), replyTo, screenWhere, offset);
	return true;
}

} // namespace BPrivate
