/*
 * Implements a recursive lock with timeouts. The holder's thread id and nesting count live in
 * LockerState beside a queue of waiters; a thread that finds the lock taken queues a LockerWaiter
 * from its own stack and sleeps on it. Unlock() makes the front waiter the owner before waking it,
 * so a woken thread already holds the lock. Each successful Lock() needs one Unlock() from the
 * same thread.
 */
#include <Locker.h>

#include <OS.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

// A lock that is released while threads wait is handed straight to the
// longest waiter, so a thread that relocks in a loop (a looper between two
// messages) cannot starve the others.

namespace BPrivate {

// Lives on the waiting thread's stack; `granted` is set under the mutex and tells a real handover
// from a spurious wake-up or a timeout.
struct LockerWaiter
{
	thread_id thread;
	std::condition_variable wakeUp;
	bool granted = false;
};

struct LockerState
{
	std::string name;
	std::mutex mutex;
	std::deque<LockerWaiter*> waiters;
	// Written under `mutex`; atomic so that the owner test of IsLocked() and
	// the counters can be read from any thread without taking it.
	std::atomic<thread_id> owner{-1};
	std::atomic<int32> count{0};
	std::atomic<int32> waiting{0};
};

} // namespace BPrivate

using BPrivate::LockerState;
using BPrivate::LockerWaiter;

BLocker::BLocker() : BLocker(NULL, true) {}

BLocker::BLocker(const char* name) : BLocker(name, true) {}

BLocker::BLocker(bool benaphoreStyle) : BLocker(NULL, benaphoreStyle) {}

// Every lock here is cheap when uncontended, so the benaphore style changes
// nothing.
BLocker::BLocker(const char* name, bool) : fState(new LockerState)
{
	fState->name = name != NULL ? name : "some BLocker";
}

BLocker::~BLocker()
{
	delete fState;
}

status_t BLocker::InitCheck() const
{
	return B_OK;
}

bool BLocker::Lock()
{
	return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BLocker::LockWithTimeout(bigtime_t timeout)
{
	const thread_id self = find_thread(NULL);
	// Nested locking needs no mutex: a running thread can find its own id here only if it holds
	// the lock.
	if (fState->owner.load(std::memory_order_relaxed) == self) {
		fState->count.fetch_add(1, std::memory_order_relaxed);
		return B_OK;
	}

	std::unique_lock<std::mutex> guard(fState->mutex);
	if (fState->owner.load(std::memory_order_relaxed) == -1 && fState->waiters.empty()) {
		fState->owner.store(self, std::memory_order_relaxed);
		fState->count.store(1, std::memory_order_relaxed);
		return B_OK;
	}
	// A timeout of zero or less makes this a plain attempt that does not queue.
	if (timeout <= 0)
		return B_TIMED_OUT;

	LockerWaiter waiter;
	waiter.thread = self;
	fState->waiters.push_back(&waiter);
	fState->waiting.fetch_add(1, std::memory_order_relaxed);

	if (timeout == B_INFINITE_TIMEOUT) {
		waiter.wakeUp.wait(guard, [&] { return waiter.granted; });
	} else {
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(timeout);
		waiter.wakeUp.wait_until(guard, deadline, [&] { return waiter.granted; });
	}

	fState->waiting.fetch_sub(1, std::memory_order_relaxed);
	// `granted` decides, not the way the wait ended, so a grant that came right at the deadline is
	// kept. The waiter is then already off the queue, and Unlock() has set owner and count for it.
	if (waiter.granted)
		return B_OK;
	// The queue must not keep a pointer to this stack frame once the function returns.
	for (auto it = fState->waiters.begin(); it != fState->waiters.end(); ++it) {
		if (*it == &waiter) {
			fState->waiters.erase(it);
			break;
		}
	}
	return B_TIMED_OUT;
}

void BLocker::Unlock()
{
	const thread_id self = find_thread(NULL);
	if (fState->owner.load(std::memory_order_relaxed) != self) {
		debugger("BLocker::Unlock(): the calling thread does not hold the lock");
		return;
	}
	if (fState->count.load(std::memory_order_relaxed) > 1) {
		fState->count.fetch_sub(1, std::memory_order_relaxed);
		return;
	}

	std::lock_guard<std::mutex> guard(fState->mutex);
	if (fState->waiters.empty()) {
		fState->count.store(0, std::memory_order_relaxed);
		fState->owner.store(-1, std::memory_order_relaxed);
		return;
	}
	LockerWaiter* next = fState->waiters.front();
	fState->waiters.pop_front();
	fState->owner.store(next->thread, std::memory_order_relaxed);
	fState->count.store(1, std::memory_order_relaxed);
	next->granted = true;
	// Notified with the mutex still held: otherwise the waiter could see `granted`, return and
	// destroy the condition variable before this call reached it.
	next->wakeUp.notify_one();
}

thread_id BLocker::LockingThread() const
{
	return fState->owner.load(std::memory_order_relaxed);
}

bool BLocker::IsLocked() const
{
	return fState->owner.load(std::memory_order_relaxed) == find_thread(NULL);
}

int32 BLocker::CountLocks() const
{
	return fState->count.load(std::memory_order_relaxed);
}

// Adds the holder's nesting depth and the sleeping threads in two separate reads, so the sum is
// just a snapshot.
int32 BLocker::CountLockRequests() const
{
	return fState->count.load(std::memory_order_relaxed) +
	       fState->waiting.load(std::memory_order_relaxed);
}

const char* BLocker::Name() const
{
	return fState->name.c_str();
}
