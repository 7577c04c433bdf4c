#pragma once

#include <Locker.h>
#include <Looper.h>

// Holds a lock for the lifetime of a scope. Check IsLocked() before relying
// on it: locking a looper fails once the looper is gone.
class BAutolock
{
public:
	// Locks locker for the object's lifetime.
	BAutolock(BLocker* locker) : fLocker(locker), fLooper(NULL), fIsLocked(false)
	{
		fIsLocked = fLocker != NULL && fLocker->Lock();
	}

	// Locks locker for the object's lifetime.
	BAutolock(BLocker& locker) : fLocker(&locker), fLooper(NULL), fIsLocked(locker.Lock()) {}

	// Locks looper for the object's lifetime.
	BAutolock(BLooper* looper) : fLocker(NULL), fLooper(looper), fIsLocked(false)
	{
		fIsLocked = fLooper != NULL && fLooper->Lock();
	}

	~BAutolock() { Unlock(); }

	// True when the lock was taken.
	bool IsLocked() const { return fIsLocked; }

	// Releases the lock early.
	void Unlock()
	{
		if (!fIsLocked)
			return;
		fIsLocked = false;
		if (fLooper != NULL)
			fLooper->Unlock();
		else
			fLocker->Unlock();
	}

private:
	BAutolock(const BAutolock&) = delete;
	BAutolock& operator=(const BAutolock&) = delete;

	BLocker* fLocker;
	BLooper* fLooper;
	bool fIsLocked;
};
