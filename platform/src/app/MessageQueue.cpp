/*
 * Keeps a list of messages behind one lock and offers adding, finding, removing and taking from
 * it. The state sits in a core object; methods that touch the list hold core.mutex, and the
 * counting and finding ones call Drain before they look. Messages still queued are deleted with
 * the queue, while one that is removed or taken is left to the caller. Lock and Unlock let a
 * thread keep the queue still across several calls.
 */
#include <MessageQueue.h>

#include "LooperRegistry.h"

#include <Message.h>

#include <algorithm>
#include <vector>

using BPrivate::QueueCore;
using BPrivate::QueueLock;

BMessageQueue::BMessageQueue() : fData(new BPrivate::MessageQueueData) {}

BMessageQueue::~BMessageQueue()
{
	std::vector<BMessage*> dropped;
	{
		QueueCore& core = *fData->core;
		std::lock_guard<QueueLock> guard(core.mutex);
		core.CloseLocked(dropped);
	}
	// Outside the lock: a dropped message may answer a waiting sender.
	for (BMessage* message : dropped)
		delete message;
	delete fData;
}

void BMessageQueue::AddMessage(BMessage* message)
{
	if (message == NULL)
		return;
	QueueCore& core = *fData->core;
	{
		std::lock_guard<QueueLock> guard(core.mutex);
		core.Push(message);
	}
	BPrivate::LooperRegistry::Default().NoteActivity();
}

// Takes the message out without deleting it. A pointer that is not in the list changes nothing.
void BMessageQueue::RemoveMessage(BMessage* message)
{
	QueueCore& core = *fData->core;
	std::lock_guard<QueueLock> guard(core.mutex);
	core.Drain();
	auto it = std::find(core.messages.begin(), core.messages.end(), message);
	if (it == core.messages.end())
		return;
	core.messages.erase(it);
	core.RemovedLocked();
}

int32 BMessageQueue::CountMessages() const
{
	QueueCore& core = *fData->core;
	std::lock_guard<QueueLock> guard(core.mutex);
	core.Drain();
	return int32(core.messages.size());
}

bool BMessageQueue::IsEmpty() const
{
	return CountMessages() == 0;
}

BMessage* BMessageQueue::FindMessage(int32 index) const
{
	QueueCore& core = *fData->core;
	std::lock_guard<QueueLock> guard(core.mutex);
	core.Drain();
	if (index < 0 || index >= int32(core.messages.size()))
		return NULL;
	return core.messages[index];
}

BMessage* BMessageQueue::FindMessage(uint32 what, int32 index) const
{
	QueueCore& core = *fData->core;
	std::lock_guard<QueueLock> guard(core.mutex);
	if (index < 0)
		return NULL;
	core.Drain();
	for (BMessage* message : core.messages) {
		// The index counts down on matches alone. For index 1 in a list A, B, A, the first A
		// lowers it to 0, B leaves it untouched and the second A is returned.
		if (message->what == what && index-- == 0)
			return message;
	}
	return NULL;
}

BMessage* BMessageQueue::NextMessage()
{
	QueueCore& core = *fData->core;
	std::lock_guard<QueueLock> guard(core.mutex);
	return core.PopLocked(false);
}

bool BMessageQueue::Lock()
{
	QueueCore& core = *fData->core;
	core.mutex.lock();
	// Written only once the mutex is owned, because Unlock and IsLocked compare it with the
	// calling thread.
	core.holder.store(find_thread(NULL));
	core.holds++;
	return true;
}

void BMessageQueue::Unlock()
{
	QueueCore& core = *fData->core;
	if (core.holder.load() != find_thread(NULL))
		return;
	// After two Lock calls the first Unlock leaves holds at 1 and the holder in place. The last
	// one clears the holder before releasing the mutex, so it cannot wipe out the next owner's id.
	if (--core.holds == 0)
		core.holder.store(-1);
	core.mutex.unlock();
}

bool BMessageQueue::IsLocked() const
{
	return fData->core->holder.load() == find_thread(NULL);
}

void BMessageQueue::_AddMessageFirst(BMessage* message)
{
	QueueCore& core = *fData->core;
	{
		std::lock_guard<QueueLock> guard(core.mutex);
		core.Push(message, true);
	}
	BPrivate::LooperRegistry::Default().NoteActivity();
}
