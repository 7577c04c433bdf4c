#pragma once

// Internal: the delivery bookkeeping that the messaging code attaches to a
// message it sends. Not part of the public API.

#include <Message.h>
#include <Messenger.h>

namespace BPrivate {

struct MessageDelivery {
	// Where replies go (the sender's reply handler), if anywhere.
	BMessenger replyTo;
	bool delivered = false;
	bool isReply = false;
	bool replied = false;
};

} // namespace BPrivate
