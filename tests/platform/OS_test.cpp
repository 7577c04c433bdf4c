/*
 * Checks the kernel-kit calls for time, threads and semaphores through the observable results of
 * each call. The thread tests spawn small entry functions that report through their data pointer,
 * and then collect the return status with wait_for_thread(). The semaphore tests let real threads
 * block and use the semaphore's count to learn when they have queued, so a release or a delete
 * comes only after the waiters are in place. Sleeps serve as lower bounds of elapsed time or as a
 * chance for something wrong to happen, not as a way to order threads.
 */
#include <OS.h>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

// Waits (without a time limit of its own: ctest has one) until `condition`.
template <typename Condition> void WaitFor(Condition condition)
{
	while (!condition())
		snooze(1000);
}

// The count goes negative while requests wait: it is the free units less the units asked for, so
// one free unit and a waiting request for 3 read as -2. The tests poll this to see that a thread
// has queued.
int32 SemCount(sem_id sem)
{
	int32 count = 0;
	EXPECT_EQ(get_sem_count(sem, &count), B_OK);
	return count;
}

TEST(OS, SystemTimeIsMonotonicAndSnoozeSleepsAtLeastTheTime)
{
	bigtime_t previous = system_time();
	for (int i = 0; i < 1000; i++) {
		bigtime_t now = system_time();
		ASSERT_GE(now, previous);
		previous = now;
	}

	const bigtime_t start = system_time();
	EXPECT_EQ(snooze(20000), B_OK);
	EXPECT_GE(system_time() - start, 20000);

	// The deadline is an absolute time on the system_time() clock, not a duration. It has passed
	// by the second call, so the error expected there comes from the unknown timebase.
	const bigtime_t deadline = system_time() + 15000;
	EXPECT_EQ(snooze_until(deadline, B_SYSTEM_TIMEBASE), B_OK);
	EXPECT_GE(system_time(), deadline);
	EXPECT_EQ(snooze_until(deadline, 1), B_BAD_VALUE);
	EXPECT_EQ(snooze(-5), B_OK);
}

TEST(OS, ThreadIdsAreStablePerThreadAndDistinctAcrossThreads)
{
	thread_id self = find_thread(NULL);
	EXPECT_GT(self, 0);
	EXPECT_EQ(find_thread(NULL), self);

	thread_id other = -1;
	// join() finishes the write to `other` before the checks below read it.
	std::thread([&] { other = find_thread(NULL); }).join();
	EXPECT_GT(other, 0);
	EXPECT_NE(other, self);
}

// Writes through `data`, so the caller's variable must outlive the thread. The odd status 1234
// lets a test tell the returned value from a default such as 0.
status_t ReportOwnId(void* data)
{
	*static_cast<thread_id*>(data) = find_thread(NULL);
	return 1234;
}

TEST(OS, SpawnedThreadRunsOnResumeAndReturnsItsStatus)
{
	thread_id seen = -1;
	thread_id thread = spawn_thread(ReportOwnId, "reporter", B_NORMAL_PRIORITY, &seen);
	ASSERT_GT(thread, 0);

	thread_info info;
	ASSERT_EQ(get_thread_info(thread, &info), B_OK);
	EXPECT_EQ(info.state, B_THREAD_SUSPENDED);
	EXPECT_STREQ(info.name, "reporter");
	// Gives a thread that was wrongly started time to overwrite the -1 in `seen`.
	snooze(10000);
	EXPECT_EQ(seen, -1) << "ran before resume_thread()";

	EXPECT_EQ(resume_thread(thread), B_OK);
	// The first resume ended the suspended state, so a second one has nothing to resume and must
	// report that.
	EXPECT_EQ(resume_thread(thread), B_BAD_THREAD_STATE);
	status_t result = 0;
	EXPECT_EQ(wait_for_thread(thread, &result), B_OK);
	EXPECT_EQ(result, 1234);
	EXPECT_EQ(seen, thread);
	// The wait above collected the thread and its status, so the id no longer names a thread.
	EXPECT_EQ(wait_for_thread(thread, &result), B_BAD_THREAD_ID);
}

TEST(OS, WaitingForASuspendedThreadStartsIt)
{
	thread_id seen = -1;
	thread_id thread = spawn_thread(ReportOwnId, NULL, B_LOW_PRIORITY, &seen);
	ASSERT_GT(thread, 0);
	status_t result = 0;
	// There is no resume_thread() call here. If the wait did not start the thread itself, this
	// line would block until ctest's time limit.
	EXPECT_EQ(wait_for_thread(thread, &result), B_OK);
	EXPECT_EQ(result, 1234);
	EXPECT_EQ(seen, thread);
}

status_t WaitAtGate(void* data)
{
	return acquire_sem(*static_cast<sem_id*>(data));
}

TEST(OS, ThreadsAreFoundByName)
{
	// With no units in it, the gate would hold the worker back even once resumed, so the worker
	// cannot end before the name lookups are done.
	sem_id gate = create_sem(0, "gate");
	thread_id worker = spawn_thread(WaitAtGate, "named worker", B_NORMAL_PRIORITY, &gate);
	ASSERT_GT(worker, 0);
	EXPECT_EQ(find_thread("named worker"), worker);
	EXPECT_EQ(find_thread("nobody has this name"), B_NAME_NOT_FOUND);

	EXPECT_EQ(rename_thread(worker, "renamed worker"), B_OK);
	EXPECT_EQ(find_thread("renamed worker"), worker);
	EXPECT_EQ(find_thread("named worker"), B_NAME_NOT_FOUND);

	// Threads not spawned here can be named too.
	thread_id self = find_thread(NULL);
	std::thread([&] {
		EXPECT_EQ(rename_thread(find_thread(NULL), "plain thread"), B_OK);
		EXPECT_EQ(find_thread("plain thread"), find_thread(NULL));
	}).join();
	EXPECT_EQ(find_thread("plain thread"), B_NAME_NOT_FOUND) << "name outlived its thread";
	EXPECT_EQ(rename_thread(self, "test main"), B_OK);
	EXPECT_EQ(find_thread("test main"), self);
	EXPECT_EQ(rename_thread(-7, "x"), B_BAD_THREAD_ID);

	// The release may arrive before the worker reaches the gate; the unit then stays in the
	// semaphore for it. Since `result` starts as B_ERROR, the B_OK below must come from the
	// worker's acquire_sem().
	resume_thread(worker);
	release_sem(gate);
	status_t result = B_ERROR;
	EXPECT_EQ(wait_for_thread(worker, &result), B_OK);
	EXPECT_EQ(result, B_OK);
	EXPECT_EQ(find_thread("renamed worker"), B_NAME_NOT_FOUND);
	delete_sem(gate);
}

TEST(OS, SemaphoreCountsUnits)
{
	sem_id sem = create_sem(3, "units");
	ASSERT_GT(sem, 0);
	// The count runs 3 - 2 = 1, then the request for 2 fails without taking the one unit left,
	// then 1 + 4 = 5, then 5 - 5 = 0.
	EXPECT_EQ(acquire_sem_etc(sem, 2, 0, 0), B_OK);
	EXPECT_EQ(SemCount(sem), 1);
	EXPECT_EQ(acquire_sem_etc(sem, 2, B_RELATIVE_TIMEOUT, 0), B_WOULD_BLOCK);
	EXPECT_EQ(release_sem_etc(sem, 4, 0), B_OK);
	EXPECT_EQ(acquire_sem_etc(sem, 5, B_RELATIVE_TIMEOUT, 0), B_OK);
	EXPECT_EQ(SemCount(sem), 0);

	sem_info info;
	ASSERT_EQ(get_sem_info(sem, &info), B_OK);
	EXPECT_STREQ(info.name, "units");
	EXPECT_EQ(info.latest_holder, find_thread(NULL));

	EXPECT_EQ(acquire_sem_etc(sem, 0, 0, 0), B_BAD_VALUE);
	EXPECT_EQ(release_sem_etc(sem, 0, 0), B_BAD_VALUE);
	EXPECT_EQ(create_sem(-1, "negative"), B_BAD_VALUE);
	EXPECT_EQ(delete_sem(sem), B_OK);
	EXPECT_EQ(delete_sem(sem), B_BAD_SEM_ID);
	EXPECT_EQ(acquire_sem(sem), B_BAD_SEM_ID);
	EXPECT_EQ(release_sem(sem), B_BAD_SEM_ID);
}

TEST(OS, SemaphoreTimesOut)
{
	sem_id sem = create_sem(0, "empty");
	bigtime_t start = system_time();
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 20000), B_TIMED_OUT);
	EXPECT_GE(system_time() - start, 20000);

	bigtime_t deadline = system_time() + 10000;
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_ABSOLUTE_TIMEOUT, deadline), B_TIMED_OUT);
	EXPECT_GE(system_time(), deadline);
	// A timed-out waiter leaves the queue.
	EXPECT_EQ(SemCount(sem), 0);
	delete_sem(sem);
}

TEST(OS, ReleaseWakesWaitersInArrivalOrder)
{
	sem_id sem = create_sem(0, "queue");
	std::vector<int> order;
	std::mutex orderLock;
	std::vector<std::thread> waiters;
	// `i` is captured by value because the loop changes it while the threads run.
	for (int i = 0; i < 3; i++) {
		waiters.emplace_back([&, i] {
			EXPECT_EQ(acquire_sem(sem), B_OK);
			std::lock_guard<std::mutex> lock(orderLock);
			order.push_back(i);
		});
		// Each waiter queues before the next one starts.
		WaitFor([&] { return SemCount(sem) == -(i + 1); });
	}
	// Units are released one at a time, each after the previous waiter has recorded itself. Three
	// at once would let the woken threads race for orderLock, and `order` would no longer show the
	// order of waking.
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(release_sem(sem), B_OK);
		WaitFor([&] {
			std::lock_guard<std::mutex> lock(orderLock);
			return order.size() == size_t(i + 1);
		});
	}
	for (std::thread& waiter : waiters)
		waiter.join();
	EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
	delete_sem(sem);
}

TEST(OS, LargeRequestIsNotOvertakenBySmallOnes)
{
	sem_id sem = create_sem(1, "fair");
	std::atomic<bool> bigDone{false};
	std::thread big([&] {
		EXPECT_EQ(acquire_sem_etc(sem, 3, 0, 0), B_OK);
		bigDone = true;
	});
	// One free unit less the 3 requested gives -2, which shows that the big request has queued
	// without taking the single unit.
	WaitFor([&] { return SemCount(sem) == -2; });
	// A unit is free, but the queued request comes first.
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0), B_WOULD_BLOCK);
	// Two more units make up the 3 that the big request needs, which leaves a count of 0.
	EXPECT_EQ(release_sem_etc(sem, 2, 0), B_OK);
	big.join();
	EXPECT_TRUE(bigDone);
	EXPECT_EQ(SemCount(sem), 0);
	delete_sem(sem);
}

TEST(OS, DeletingASemaphoreWakesItsWaiters)
{
	sem_id sem = create_sem(0, "doomed");
	// The vector has its full size before the threads take references to its elements, since
	// growing it could move them. The B_OK start values make sure that B_BAD_SEM_ID was really
	// returned to the waiters.
	std::vector<status_t> results(2, B_OK);
	std::vector<std::thread> waiters;
	for (status_t& result : results)
		waiters.emplace_back([&] { result = acquire_sem_etc(sem, 1, 0, 0); });
	WaitFor([&] { return SemCount(sem) == -2; });
	EXPECT_EQ(delete_sem(sem), B_OK);
	for (std::thread& waiter : waiters)
		waiter.join();
	EXPECT_EQ(results, (std::vector<status_t>{B_BAD_SEM_ID, B_BAD_SEM_ID}));
}

TEST(OS, ReleaseAllFreesEveryWaiter)
{
	sem_id sem = create_sem(0, "all");
	std::vector<std::thread> waiters;
	for (int i = 0; i < 3; i++)
		waiters.emplace_back([&] { EXPECT_EQ(acquire_sem(sem), B_OK); });
	WaitFor([&] { return SemCount(sem) == -3; });
	// With B_RELEASE_ALL a count of 0 is accepted, although a plain release of 0 units is an
	// error. The count rises from -3 to exactly 0, with no unit left over.
	EXPECT_EQ(release_sem_etc(sem, 0, B_RELEASE_ALL), B_OK);
	for (std::thread& waiter : waiters)
		waiter.join();
	EXPECT_EQ(SemCount(sem), 0);
	delete_sem(sem);
}

TEST(OS, SemaphoreIdsAreNotReused)
{
	std::set<sem_id> ids;
	for (int i = 0; i < 100; i++) {
		sem_id sem = create_sem(0, NULL);
		ASSERT_GT(sem, 0);
		// Each semaphore is deleted before the next is created, so an id handed out again would
		// already be in the set and insert() would report false.
		EXPECT_TRUE(ids.insert(sem).second);
		delete_sem(sem);
	}
}

} // namespace
