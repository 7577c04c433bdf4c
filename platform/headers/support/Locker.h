#pragma once

#include <OS.h>
#include <SupportDefs.h>

namespace BPrivate {
struct LockerState;
} // namespace BPrivate

// A recursive lock: the thread that holds it may lock it again and must
// unlock it as often. Waiters are served in arrival order.
class BLocker
{
public:
	BLocker();
	// A recursive lock with this name.
	explicit BLocker(const char* name);
	// A recursive lock, benaphore style or not (the same here).
	explicit BLocker(bool benaphoreStyle);
	// A recursive lock with this name, benaphore style or not.
	BLocker(const char* name, bool benaphoreStyle);
	virtual ~BLocker();

	// B_OK when the lock can be used.
	status_t InitCheck() const;

	// Takes the lock, waiting as long as it takes; the same thread may take it again.
	bool Lock();
	// B_TIMED_OUT when the lock did not become free within `timeout`
	// microseconds (0 tries once).
	status_t LockWithTimeout(bigtime_t timeout);
	// Unlocking a lock the calling thread does not hold is reported through
	// debugger() and changes nothing.
	void Unlock();

	// The holder's thread id, or -1 when free.
	thread_id LockingThread() const;
	// True if the calling thread holds the lock.
	bool IsLocked() const;
	// How often the holder has locked it (0 when free).
	int32 CountLocks() const;
	// The holder's locks plus the threads waiting for it.
	int32 CountLockRequests() const;
	// The lock's name.
	const char* Name() const;

private:
	BLocker(const BLocker&) = delete;
	BLocker& operator=(const BLocker&) = delete;

	BPrivate::LockerState* fState;
};
