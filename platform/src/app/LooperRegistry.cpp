/*
 * Maps tokens to the live loopers and handlers of the process and queues messages for the pair of
 * tokens a sender names. Lookups share fLock and changes take it alone; what a lookup finds is
 * copied out before the lock ends. Deliver() does without the lock while the thread's last target
 * still carries the current fGeneration, which moves when a looper or handler leaves or a handler
 * changes looper. It then waits, if it must, for room in the queue itself, so a sleeping sender
 * never holds up the registry.
 */
#include "LooperRegistry.h"

#include "MessageDelivery.h"

#include <Handler.h>
#include <Looper.h>
#include <Message.h>

#include <algorithm>
#include <chrono>
#include <shared_mutex>

#include <sched.h>

namespace BPrivate {

namespace {

// Where this thread's last message went. The shared_ptr keeps the queue alive after its looper is
// gone, until another target replaces it or the thread ends.
struct DeliveryTarget
{
	std::shared_ptr<QueueCore> queue;
	int32 looperToken = 0;
	int32 handlerToken = 0;
	// Never current at first, since the registry starts counting at 1.
	uint64 generation = 0;
	thread_id self = -1;
};

// Initial-exec, and a plain pointer: read per message, without a call to
// find or set it up. The guard frees it when the thread ends.
__attribute__((tls_model("initial-exec"))) thread_local DeliveryTarget* tLastTarget = nullptr;
// Has no destructor, so it can still be read while the thread's other thread_local objects are
// being destroyed.
__attribute__((tls_model("initial-exec"))) thread_local bool tLastTargetGone = false;

struct DeliveryTargetGuard
{
	DeliveryTargetGuard() {}
	~DeliveryTargetGuard()
	{
		delete tLastTarget;
		tLastTarget = nullptr;
		tLastTargetGone = true;
	}
	// Empty on purpose: naming the guard makes the thread construct it, and only a constructed
	// guard has its destructor run at thread end.
	void Use() {}
};

thread_local DeliveryTargetGuard tLastTargetGuard;

DeliveryTarget& lastTarget()
{
	if (tLastTarget == nullptr) {
		tLastTargetGuard.Use();
		tLastTarget = new DeliveryTarget;
	}
	return *tLastTarget;
}

} // namespace

LooperRegistry& LooperRegistry::Default()
{
	// Never destroyed: looper threads may still run while the process exits.
	static LooperRegistry* sDefault = new LooperRegistry;
	return *sDefault;
}

// Tokens count up from 1, so 0 can mean "no looper", as it does in the new entry. fGeneration
// stays put: no thread can have cached a token that was just handed out.
int32 LooperRegistry::AddHandler(BHandler* handler)
{
	std::unique_lock<std::shared_mutex> guard(fLock);
	int32 token = fNextToken++;
	fHandlers[token] = HandlerEntry{handler, 0};
	return token;
}

void LooperRegistry::RemoveHandler(int32 token)
{
	std::unique_lock<std::shared_mutex> guard(fLock);
	fHandlers.erase(token);
	// Makes each cached target stale. With a cache filled at generation 7, the move to 8 sends the
	// next Deliver() of that thread back to the tables.
	fGeneration.fetch_add(1, std::memory_order_release);
}

void LooperRegistry::SetHandlerLooper(int32 token, int32 looperToken)
{
	std::unique_lock<std::shared_mutex> guard(fLock);
	auto it = fHandlers.find(token);
	if (it != fHandlers.end())
		it->second.looper = looperToken;
	fGeneration.fetch_add(1, std::memory_order_release);
}

// The tables keep `data` as a plain pointer, so it must stay valid until RemoveLooper(). The three
// containers change together under one lock; other methods rely on a token in one being in the
// others.
void LooperRegistry::AddLooper(BLooper* looper, int32 token, LooperData* data)
{
	std::unique_lock<std::shared_mutex> guard(fLock);
	fLoopers[token] = LooperEntry{looper, data, NULL};
	fLooperTokens[looper] = token;
	fLooperOrder.push_back(token);
}

void LooperRegistry::RemoveLooper(int32 token)
{
	std::unique_lock<std::shared_mutex> guard(fLock);
	auto it = fLoopers.find(token);
	if (it == fLoopers.end())
		return;
	fGeneration.fetch_add(1, std::memory_order_release);
	// Needs the looper pointer from the entry, so it has to come before the entry is erased.
	fLooperTokens.erase(it->second.looper);
	fLoopers.erase(it);
	fLooperOrder.erase(std::remove(fLooperOrder.begin(), fLooperOrder.end(), token),
	                   fLooperOrder.end());
}

// Copies the shared_ptr under fLock and leaves the locking to the caller, so waiting for a busy
// looper does not block the registry.
std::shared_ptr<LooperLock> LooperRegistry::LockOf(const BLooper* looper)
{
	std::shared_lock<std::shared_mutex> guard(fLock);
	auto it = fLooperTokens.find(looper);
	if (it == fLooperTokens.end())
		return NULL;
	return fLoopers.at(it->second).data->lock;
}

std::shared_ptr<LooperLock> LooperRegistry::LockOf(int32 looperToken)
{
	std::shared_lock<std::shared_mutex> guard(fLock);
	auto it = fLoopers.find(looperToken);
	if (it == fLoopers.end())
		return NULL;
	return it->second.data->lock;
}

// Writes the two tokens only on B_OK. An unregistered looper or handler gives B_BAD_VALUE, a
// handler without a looper B_BAD_HANDLER, and one that belongs to a looper other than `looper`
// B_MISMATCHED_VALUES. `handler` is dereferenced for its token, so it must be alive.
status_t LooperRegistry::TokensFor(const BHandler* handler, const BLooper* looper,
                                   int32* looperToken, int32* handlerToken)
{
	std::shared_lock<std::shared_mutex> guard(fLock);
	int32 looperOfLooper = 0;
	if (looper != NULL) {
		auto it = fLooperTokens.find(looper);
		if (it == fLooperTokens.end())
			return B_BAD_VALUE;
		looperOfLooper = it->second;
	}
	if (handler == NULL) {
		if (looper == NULL)
			return B_BAD_VALUE;
		*looperToken = looperOfLooper;
		*handlerToken = BMessenger::kPreferredHandlerToken;
		return B_OK;
	}
	auto it = fHandlers.find(handler->fToken);
	if (it == fHandlers.end() || it->second.handler != handler)
		return B_BAD_VALUE;
	if (it->second.looper == 0)
		return B_BAD_HANDLER;
	if (looper != NULL && it->second.looper != looperOfLooper)
		return B_MISMATCHED_VALUES;
	*looperToken = it->second.looper;
	*handlerToken = handler->fToken;
	return B_OK;
}

int32 LooperRegistry::TokenOf(const BHandler* handler)
{
	if (handler == NULL)
		return 0;
	std::shared_lock<std::shared_mutex> guard(fLock);
	auto it = fHandlers.find(handler->fToken);
	return it != fHandlers.end() && it->second.handler == handler ? handler->fToken : 0;
}

// Compares `handler` but never dereferences it, so the pointer may be stale. A new handler at the
// same address has a new token and is not mistaken for the old one.
int32 LooperRegistry::LooperOfHandler(int32 handlerToken, const BHandler* handler)
{
	std::shared_lock<std::shared_mutex> guard(fLock);
	auto it = fHandlers.find(handlerToken);
	if (it == fHandlers.end() || it->second.handler != handler)
		return -1;
	return it->second.looper;
}

bool LooperRegistry::IsValid(int32 looperToken, int32 handlerToken)
{
	std::shared_lock<std::shared_mutex> guard(fLock);
	if (fLoopers.find(looperToken) == fLoopers.end())
		return false;
	if (handlerToken == BMessenger::kPreferredHandlerToken)
		return true;
	auto it = fHandlers.find(handlerToken);
	return it != fHandlers.end() && it->second.looper == looperToken;
}

// NULL has two meanings, told apart by `*looper`: set, the message is for the preferred handler;
// NULL, the target is gone or the handler is in another looper.
BHandler* LooperRegistry::Target(int32 looperToken, int32 handlerToken, BLooper** looper)
{
	std::shared_lock<std::shared_mutex> guard(fLock);
	if (looper != NULL)
		*looper = NULL;
	auto loop = fLoopers.find(looperToken);
	if (loop == fLoopers.end())
		return NULL;
	if (handlerToken == BMessenger::kPreferredHandlerToken) {
		if (looper != NULL)
			*looper = loop->second.looper;
		return NULL;
	}
	auto it = fHandlers.find(handlerToken);
	if (it == fHandlers.end() || it->second.looper != looperToken)
		return NULL;
	if (looper != NULL)
		*looper = loop->second.looper;
	return it->second.handler;
}

thread_id LooperRegistry::ThreadOf(int32 looperToken)
{
	std::shared_lock<std::shared_mutex> guard(fLock);
	auto it = fLoopers.find(looperToken);
	if (it == fLoopers.end())
		return B_BAD_PORT_ID;
	return it->second.data->threadId.load();
}

BHandler* LooperRegistry::HandlerIn(int32 looperToken, int32 handlerToken)
{
	std::shared_lock<std::shared_mutex> guard(fLock);
	auto it = fHandlers.find(handlerToken);
	if (it == fHandlers.end() || it->second.looper != looperToken)
		return NULL;
	return it->second.handler;
}

status_t LooperRegistry::Deliver(int32 looperToken, int32 handlerToken, BMessage* message,
                                 bigtime_t timeout)
{
	// A thread mostly sends to the target it sent to last: the queue found
	// then serves as long as no looper or handler left the registry since.
	DeliveryTarget ending;
	// Once the guard has run, a message sent by a later destructor of this thread uses the local
	// target, which starts empty and so is looked up each time.
	DeliveryTarget& cache = tLastTargetGone ? ending : lastTarget();
	status_t status = B_OK;
	if (cache.queue == NULL || cache.looperToken != looperToken ||
	    cache.handlerToken != handlerToken ||
	    cache.generation != fGeneration.load(std::memory_order_acquire)) {
		std::shared_lock<std::shared_mutex> guard(fLock);
		auto loop = fLoopers.find(looperToken);
		if (loop == fLoopers.end()) {
			status = B_BAD_PORT_ID;
		} else if (handlerToken != BMessenger::kPreferredHandlerToken) {
			auto it = fHandlers.find(handlerToken);
			if (it == fHandlers.end() || it->second.looper != looperToken)
				status = B_BAD_HANDLER;
		}
		if (status != B_OK) {
			// Deleting the message may lead to a reply through Deliver(), which would lock fLock
			// again; one thread must not lock a shared_mutex twice.
			guard.unlock();
			delete message;
			return status;
		}
		cache.queue = loop->second.data->queue;
		cache.looperToken = looperToken;
		cache.handlerToken = handlerToken;
		// Relaxed is enough: the counter moves only under the exclusive lock, so here it matches
		// the tables just read.
		cache.generation = fGeneration.load(std::memory_order_relaxed);
		if (cache.self == -1)
			cache.self = find_thread(NULL);
	}
	QueueCore* queue = cache.queue.get();
	// Waiting for room only makes sense while the looper's thread can make
	// some: never from that thread, nor from one holding the looper's lock.
	const thread_id self = cache.self;
	// A looper that does not run drains nothing, so its queue is allowed to grow past its capacity
	// instead.
	const bool mayWait = queue->running.load(std::memory_order_relaxed) &&
	                     queue->thread.load(std::memory_order_relaxed) != self &&
	                     queue->lock->locker.LockingThread() != self;

	// A capacity of 0 means no limit. The limit is soft: the check and the push are separate
	// steps, so several senders may pass it at the same time.
	if (status == B_OK && mayWait && queue->capacity > 0 && !queue->HasRoom())
		status = _WaitForRoom(*queue, timeout);
	if (status == B_OK) {
		MessageDelivery* delivery = MessageDelivery::Of(message);
		if (delivery != NULL) {
			// Must be set before the push, since the looper may take the node the moment it is
			// linked.
			delivery->intake.message = message;
			if (!queue->PushIntake(&delivery->intake))
				status = B_BAD_PORT_ID;
		} else {
			// Without a delivery record there is no node to link, so the message goes in under the
			// queue's mutex, where `closed` cannot change between the check and the push.
			std::lock_guard<QueueLock> guard(queue->mutex);
			if (queue->closed)
				status = B_BAD_PORT_ID;
			else
				queue->Push(message);
		}
	}
	if (status != B_OK) {
		// Outside every lock: a dropped message may answer a waiting sender.
		delete message;
		return status;
	}
	NoteActivity();
	return B_OK;
}

// Returns B_OK for room, B_WOULD_BLOCK when `timeout` allows no wait, B_TIMED_OUT, or
// B_BAD_PORT_ID when the queue closed meanwhile.
status_t LooperRegistry::_WaitForRoom(QueueCore& queue, bigtime_t timeout)
{
	if (timeout <= 0)
		return B_WOULD_BLOCK;
	// With a core of its own the looper frees room in a moment: waiting for
	// half the queue to drain, as a sleeping sender does, is cheaper than
	// sleeping.
	if (SpinningPays()) {
		// With a capacity of 100 this aims for 50 queued messages, but when the spin runs out, 99
		// are still good enough for the check below.
		SpinUntil([&] { return queue.Queued() <= queue.capacity / 2; });
		if (queue.HasRoom())
			return B_OK;
	}
	std::unique_lock<std::mutex> guard(queue.sleepLock);
	// A closed queue counts as room, or its waiters would sleep on; the end of the method tells
	// the two apart.
	auto room = [&] { return queue.closed.load() || queue.Queued() < queue.capacity; };
	// A finite wait of any length ends by the clock; a year stands in for
	// the lengths the clock cannot add.
	const bool forever = timeout == B_INFINITE_TIMEOUT;
	// The first factor is 64 bits wide because the product, 31,536,000,000,000 microseconds, does
	// not fit in 32.
	const bigtime_t kYear = bigtime_t(365) * 24 * 3600 * 1000000;
	const auto deadline = std::chrono::steady_clock::now() +
	                      std::chrono::microseconds(forever ? 0 : std::min(timeout, kYear));
	status_t status = B_OK;
	// Announced before room() is asked: the looper counts a message as taken first and looks for
	// waiters second, so one of the two sides notices the other.
	queue.roomWaiters.fetch_add(1, std::memory_order_seq_cst);
	for (;;) {
		// Every wait starts unwoken: the looper wakes the waiting senders
		// once per wait, and another sender may have used up the room of the
		// last wake-up before this one ran (a sender that spins, or that has
		// sent its last message, never waits, so it never resets this).
		queue.roomWoken.store(false, std::memory_order_seq_cst);
		if (room())
			break;
		if (forever) {
			queue.roomFreed.wait(guard);
		} else if (queue.roomFreed.wait_until(guard, deadline) == std::cv_status::timeout) {
			// Room that appeared just as the clock ran out still counts as success.
			if (!room())
				status = B_TIMED_OUT;
			break;
		}
	}
	queue.roomWaiters.fetch_sub(1, std::memory_order_relaxed);
	if (status == B_OK && queue.closed.load())
		status = B_BAD_PORT_ID;
	return status;
}

bool SpinningPays()
{
	// Checked once per thread: taskset and cgroups rarely change under a
	// running program.
	static thread_local int sCores = 0;
	if (sCores == 0) {
		cpu_set_t set;
		CPU_ZERO(&set);
		// A failed call counts as one core, which turns spinning off. 0 is left to mean "not asked
		// yet".
		sCores = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
	}
	return sCores > 1;
}

// Does nothing for a looper that is not registered.
void LooperRegistry::SetWindow(BLooper* looper, BWindow* window)
{
	std::unique_lock<std::shared_mutex> guard(fLock);
	auto it = fLooperTokens.find(looper);
	if (it != fLooperTokens.end())
		fLoopers[it->second].window = window;
}

int32 LooperRegistry::CountWindows()
{
	std::shared_lock<std::shared_mutex> guard(fLock);
	int32 count = 0;
	for (int32 token : fLooperOrder) {
		if (fLoopers.at(token).window != NULL)
			count++;
	}
	return count;
}

BWindow* LooperRegistry::WindowAt(int32 index)
{
	std::shared_lock<std::shared_mutex> guard(fLock);
	for (int32 token : fLooperOrder) {
		BWindow* window = fLoopers.at(token).window;
		// The index drops only at windows, as && skips it for other loopers. For index 1 in the
		// order looper, window A, window B, A lowers it to 0 and B is returned.
		if (window != NULL && index-- == 0)
			return window;
	}
	return NULL;
}

std::vector<BMessenger> LooperRegistry::WindowMessengers()
{
	std::shared_lock<std::shared_mutex> guard(fLock);
	std::vector<BMessenger> result;
	for (int32 token : fLooperOrder) {
		if (fLoopers.at(token).window == NULL)
			continue;
		// A looper's token is also its own handler token, so the messenger targets the window
		// itself and not its preferred handler.
		result.push_back(MessageDelivery::MakeMessenger(token, token));
	}
	return result;
}

int32 LooperRegistry::CountLoopers()
{
	std::shared_lock<std::shared_mutex> guard(fLock);
	return int32(fLooperOrder.size());
}

BLooper* LooperRegistry::LooperAt(int32 index)
{
	std::shared_lock<std::shared_mutex> guard(fLock);
	if (index < 0 || index >= int32(fLooperOrder.size()))
		return NULL;
	return fLoopers.at(fLooperOrder[index]).looper;
}

int32 LooperRegistry::CountHandlers()
{
	std::shared_lock<std::shared_mutex> guard(fLock);
	return int32(fHandlers.size());
}

// `thread` must be a real thread id: -1 is what loopers without a running thread carry.
BLooper* LooperRegistry::LooperForThread(thread_id thread)
{
	std::shared_lock<std::shared_mutex> guard(fLock);
	for (auto& [token, entry] : fLoopers) {
		if (entry.data->threadId.load() == thread)
			return entry.looper;
	}
	return NULL;
}

// Looks at one looper after another, not at all of them in one instant; a change in Activity()
// across the call shows that messages moved meanwhile.
bool LooperRegistry::IsIdle()
{
	std::shared_lock<std::shared_mutex> guard(fLock);
	for (auto& [token, entry] : fLoopers) {
		LooperData* data = entry.data;
		if (data->quitRequested.load() || data->externalQuit.load())
			return false;
		if (!data->running.load())
			continue;
		// Takes a queue's mutex inside fLock. Code that holds a queue's mutex must therefore not
		// call into the registry's locking methods, or the two could deadlock.
		std::lock_guard<QueueLock> queueGuard(data->queue->mutex);
		if (!data->queue->IsIdleLocked())
			return false;
	}
	return true;
}

} // namespace BPrivate
