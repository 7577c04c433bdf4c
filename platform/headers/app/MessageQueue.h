#pragma once

#include <SupportDefs.h>

class BMessage;

namespace BPrivate {
struct MessageQueueData;
} // namespace BPrivate

// A looper's queue of messages waiting to be dispatched, oldest first. The
// queue owns the messages in it. Every operation is thread-safe; Lock()
// holds the queue still across several calls (it is recursive).
class BMessageQueue
{
public:
	BMessageQueue();
	virtual ~BMessageQueue();

	// Adds message (owned) at the end.
	void AddMessage(BMessage* message);
	// Takes `message` out of the queue; the caller owns it afterwards.
	void RemoveMessage(BMessage* message);

	// The number of messages waiting.
	int32 CountMessages() const;
	// True when no message waits.
	bool IsEmpty() const;

	// Messages stay in the queue.
	BMessage* FindMessage(int32 index) const;
	// The index-th waiting message with this command, or NULL.
	BMessage* FindMessage(uint32 what, int32 index = 0) const;

	// Removes and returns the oldest message (NULL if empty).
	BMessage* NextMessage();

	// Locks the queue against other threads.
	bool Lock();
	// Releases Lock().
	void Unlock();
	// True when the calling thread holds the queue's lock.
	bool IsLocked() const;

private:
	friend class BLooper;
	friend class BApplication;

	// Puts `message` before every other (BApplication's launch messages).
	void _AddMessageFirst(BMessage* message);

	BMessageQueue(const BMessageQueue&) = delete;
	BMessageQueue& operator=(const BMessageQueue&) = delete;

	BPrivate::MessageQueueData* fData;
};
