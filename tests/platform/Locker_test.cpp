/*
 * Checks that BLocker counts nested locks, belongs to one thread at a time and keeps others out,
 * and that BAutolock ties a lock to a scope. Second threads are joined before their results are
 * read, so plain local variables can carry them. A debugger hook counts the reports caused by
 * misuse.
 */
#include <Autolock.h>
#include <Locker.h>
#include <Looper.h>

#include <Debug.h>
#include <OS.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Collects debugger reports while a test expects them.
class ExpectDebuggerReports
{
public:
	// The hook is shared by the whole process, so the earlier one is kept and put back by the
	// destructor.
	ExpectDebuggerReports() { fPrevious = BPrivate::SetDebuggerHook(&Record); }
	~ExpectDebuggerReports() { BPrivate::SetDebuggerHook(fPrevious); }

	static int32 Count() { return sCount.load(); }

private:
	static void Record(const char*) { sCount++; }

	BPrivate::DebuggerHook fPrevious;
	// Static because the hook is a plain function, atomic because reports can come from another
	// thread. It is never reset, so tests compare it with an earlier reading.
	static std::atomic<int32> sCount;
};

std::atomic<int32> ExpectDebuggerReports::sCount{0};

TEST(Locker, RecursiveLockIsCountedAndOwned)
{
	BLocker locker("recursive");
	EXPECT_EQ(locker.LockingThread(), -1);
	ASSERT_TRUE(locker.Lock());
	ASSERT_TRUE(locker.Lock());
	EXPECT_TRUE(locker.IsLocked());
	EXPECT_EQ(locker.LockingThread(), find_thread(NULL));
	EXPECT_EQ(locker.CountLocks(), 2);

	locker.Unlock();
	EXPECT_TRUE(locker.IsLocked());
	EXPECT_EQ(locker.CountLocks(), 1);
	locker.Unlock();
	EXPECT_FALSE(locker.IsLocked());
	EXPECT_EQ(locker.LockingThread(), -1);
	EXPECT_EQ(locker.CountLocks(), 0);
}

TEST(Locker, OtherThreadsTimeOutWhileHeldAndGetItAfterwards)
{
	BLocker locker;
	ASSERT_TRUE(locker.Lock());
	status_t whileHeld = B_OK;
	bool seenLocked = true;
	std::thread([&] {
		seenLocked = locker.IsLocked();
		// The timeout is in microseconds, so this waits for one millisecond.
		whileHeld = locker.LockWithTimeout(1000);
	}).join();
	EXPECT_FALSE(seenLocked) << "IsLocked() is about the calling thread";
	EXPECT_EQ(whileHeld, B_TIMED_OUT);
	EXPECT_EQ(locker.CountLockRequests(), 1) << "a timed-out waiter must not stay queued";

	locker.Unlock();
	status_t afterwards = B_ERROR;
	thread_id holder = -1;
	std::thread([&] {
		afterwards = locker.LockWithTimeout(B_INFINITE_TIMEOUT);
		holder = locker.LockingThread();
		locker.Unlock();
	}).join();
	EXPECT_EQ(afterwards, B_OK);
	EXPECT_NE(holder, find_thread(NULL));
	EXPECT_EQ(locker.LockingThread(), -1);
}

TEST(Locker, ExcludesOtherThreads)
{
	BLocker locker;
	int64 counter = 0;
	const int kThreads = 4;
	const int kRounds = 2000;
	std::vector<std::thread> threads;
	for (int i = 0; i < kThreads; i++) {
		threads.emplace_back([&] {
			for (int round = 0; round < kRounds; round++) {
				locker.Lock();
				// Relocking inside must not open the lock to others.
				locker.Lock();
				// The counter is not atomic: if two threads got in together, increments could be
				// lost and the total would fall short of 4 * 2000 = 8000.
				counter++;
				locker.Unlock();
				locker.Unlock();
			}
		});
	}
	for (auto& thread : threads)
		thread.join();
	EXPECT_EQ(counter, int64(kThreads) * kRounds);
}

TEST(Locker, UnlockByAnotherThreadIsReportedAndChangesNothing)
{
	BLocker locker;
	ASSERT_TRUE(locker.Lock());
	ExpectDebuggerReports reports;
	const int32 before = ExpectDebuggerReports::Count();
	// The thread does not hold the lock, so this call must be reported and leave the count at 1.
	std::thread([&] { locker.Unlock(); }).join();
	EXPECT_EQ(ExpectDebuggerReports::Count(), before + 1);
	EXPECT_TRUE(locker.IsLocked());
	EXPECT_EQ(locker.CountLocks(), 1);
	locker.Unlock();
}

TEST(Autolock, HoldsForTheScopeOrUntilUnlock)
{
	BLocker locker;
	{
		BAutolock lock(locker);
		EXPECT_TRUE(lock.IsLocked());
		EXPECT_TRUE(locker.IsLocked());
	}
	EXPECT_FALSE(locker.IsLocked());
	{
		BAutolock lock(&locker);
		lock.Unlock();
		EXPECT_FALSE(lock.IsLocked());
		EXPECT_FALSE(locker.IsLocked());
	}
	EXPECT_EQ(locker.CountLocks(), 0) << "no second unlock at scope end";
}

TEST(Autolock, LocksALooper)
{
	BLooper* looper = new BLooper("autolocked");
	looper->Run();
	{
		BAutolock lock(looper);
		EXPECT_TRUE(lock.IsLocked());
		EXPECT_TRUE(looper->IsLocked());
	}
	EXPECT_FALSE(looper->IsLocked());
	looper->Lock();
	// Quit() needs the looper locked and deletes it, so there is no delete here and a BAutolock
	// would be left with a dead looper.
	looper->Quit();
}

} // namespace
