#include <OS.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include <unistd.h>

// Each semaphore has its own lock; the table lock is held only to look one
// up, so busy semaphores do not slow down each other.

namespace {

struct Waiter
{
	int32 count;
};

struct Semaphore
{
	sem_id id;
	std::string name;
	std::mutex lock;
	std::condition_variable changed;
	int32 count = 0;
	bool deleted = false;
	// Served strictly in arrival order, so a large request is not starved
	// by a stream of small ones.
	std::deque<Waiter*> queue;
	thread_id latestHolder = -1;
};

typedef std::shared_ptr<Semaphore> SemaphoreRef;

std::mutex sTableLock;
sem_id sNextId = 1;

std::unordered_map<sem_id, SemaphoreRef>& table()
{
	static auto* sTable = new std::unordered_map<sem_id, SemaphoreRef>;
	return *sTable;
}

SemaphoreRef lookup(sem_id id)
{
	std::lock_guard<std::mutex> lock(sTableLock);
	auto found = table().find(id);
	return found != table().end() ? found->second : NULL;
}

int32 pendingCount(const Semaphore& semaphore)
{
	int64 wanted = 0;
	for (const Waiter* waiter : semaphore.queue)
		wanted += waiter->count;
	return int32(std::max<int64>(int64(semaphore.count) - wanted, INT32_MIN));
}

// Runs `use` on semaphore `id` with its lock held; B_BAD_SEM_ID when there
// is no such semaphore or it has been deleted.
template <class Use> status_t withSemaphore(sem_id id, Use use)
{
	SemaphoreRef semaphore = lookup(id);
	if (semaphore == NULL)
		return B_BAD_SEM_ID;
	std::lock_guard<std::mutex> lock(semaphore->lock);
	if (semaphore->deleted)
		return B_BAD_SEM_ID;
	return use(*semaphore);
}

} // namespace

sem_id create_sem(int32 count, const char* name)
{
	if (count < 0)
		return B_BAD_VALUE;
	auto semaphore = std::make_shared<Semaphore>();
	semaphore->count = count;
	semaphore->name = name != NULL ? name : "";
	if (semaphore->name.size() >= B_OS_NAME_LENGTH)
		semaphore->name.resize(B_OS_NAME_LENGTH - 1);

	std::lock_guard<std::mutex> lock(sTableLock);
	if (sNextId == INT32_MAX)
		return B_NO_MORE_SEMS;
	semaphore->id = sNextId++;
	table()[semaphore->id] = semaphore;
	return semaphore->id;
}

status_t delete_sem(sem_id id)
{
	SemaphoreRef semaphore;
	{
		std::lock_guard<std::mutex> lock(sTableLock);
		auto found = table().find(id);
		if (found == table().end())
			return B_BAD_SEM_ID;
		semaphore = found->second;
		table().erase(found);
	}
	std::lock_guard<std::mutex> lock(semaphore->lock);
	semaphore->deleted = true;
	semaphore->changed.notify_all();
	return B_OK;
}

status_t acquire_sem(sem_id id)
{
	return acquire_sem_etc(id, 1, 0, 0);
}

status_t acquire_sem_etc(sem_id id, int32 count, uint32 flags, bigtime_t timeout)
{
	if (count < 1)
		return B_BAD_VALUE;
	SemaphoreRef semaphore = lookup(id);
	if (semaphore == NULL)
		return B_BAD_SEM_ID;

	// 1. Work out the deadline, in system_time() terms; INT64_MAX is none.
	bigtime_t deadline = INT64_MAX;
	bool relative = (flags & B_RELATIVE_TIMEOUT) != 0;
	if (relative && timeout != B_INFINITE_TIMEOUT) {
		bigtime_t now = system_time();
		deadline = timeout <= 0 ? now : (timeout > INT64_MAX - now ? INT64_MAX : now + timeout);
	} else if ((flags & B_ABSOLUTE_TIMEOUT) != 0) {
		deadline = timeout;
	}

	std::unique_lock<std::mutex> lock(semaphore->lock);
	if (semaphore->deleted)
		return B_BAD_SEM_ID;

	// 2. Take at once when nobody is queued ahead.
	if (semaphore->queue.empty() && semaphore->count >= count) {
		semaphore->count -= count;
		semaphore->latestHolder = find_thread(NULL);
		return B_OK;
	}
	if (relative && timeout <= 0)
		return B_WOULD_BLOCK;

	// 3. Queue and wait for our turn. steady_clock is CLOCK_MONOTONIC, the
	// clock of system_time(); deadlines past a century count as none, which
	// also keeps the conversion to nanoseconds from overflowing.
	Waiter waiter{count};
	semaphore->queue.push_back(&waiter);
	const bigtime_t kForever = bigtime_t(100) * 365 * 24 * 3600 * 1000000;
	deadline = std::max<bigtime_t>(deadline, 0);
	bool bounded = deadline - system_time() < kForever;
	auto until =
	    std::chrono::steady_clock::time_point(std::chrono::microseconds(bounded ? deadline : 0));
	status_t result = B_OK;
	while (true) {
		if (semaphore->deleted) {
			result = B_BAD_SEM_ID;
			break;
		}
		if (semaphore->queue.front() == &waiter && semaphore->count >= count) {
			semaphore->count -= count;
			semaphore->latestHolder = find_thread(NULL);
			break;
		}
		if (!bounded) {
			semaphore->changed.wait(lock);
		} else if (semaphore->changed.wait_until(lock, until) == std::cv_status::timeout) {
			if (semaphore->deleted)
				result = B_BAD_SEM_ID;
			else if (semaphore->queue.front() == &waiter && semaphore->count >= count) {
				semaphore->count -= count;
				semaphore->latestHolder = find_thread(NULL);
			} else
				result = B_TIMED_OUT;
			break;
		}
	}
	semaphore->queue.erase(std::find(semaphore->queue.begin(), semaphore->queue.end(), &waiter));
	// The next in line may be able to go now.
	semaphore->changed.notify_all();
	return result;
}

status_t release_sem(sem_id id)
{
	return release_sem_etc(id, 1, 0);
}

status_t release_sem_etc(sem_id id, int32 count, uint32 flags)
{
	bool all = (flags & B_RELEASE_ALL) != 0;
	if (count < 1 && !all)
		return B_BAD_VALUE;
	return withSemaphore(id, [count, all](Semaphore& semaphore) mutable -> status_t {
		if (all) {
			// Enough for every thread waiting now, and no more.
			int32 missing = -pendingCount(semaphore);
			if (missing <= 0)
				return B_OK;
			count = missing;
		}
		if (count > INT32_MAX - semaphore.count)
			return B_BAD_VALUE;
		semaphore.count += count;
		semaphore.changed.notify_all();
		return B_OK;
	});
}

status_t get_sem_count(sem_id id, int32* count)
{
	if (count == NULL)
		return B_BAD_VALUE;
	return withSemaphore(id, [count](Semaphore& semaphore) -> status_t {
		*count = pendingCount(semaphore);
		return B_OK;
	});
}

status_t get_sem_info(sem_id id, sem_info* info)
{
	if (info == NULL)
		return B_BAD_VALUE;
	return withSemaphore(id, [info](Semaphore& semaphore) -> status_t {
		std::memset(info, 0, sizeof(*info));
		info->sem = semaphore.id;
		info->team = team_id(getpid());
		std::strncpy(info->name, semaphore.name.c_str(), B_OS_NAME_LENGTH - 1);
		info->count = pendingCount(semaphore);
		info->latest_holder = semaphore.latestHolder;
		return B_OK;
	});
}
