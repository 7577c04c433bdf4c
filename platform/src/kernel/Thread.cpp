#include <OS.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

// Threads are keyed by their Linux thread id. A record exists for every
// thread made by spawn_thread() and for every other thread that was given a
// name or a priority; it leaves the table when the thread is joined or, for
// threads not spawned here, when the thread ends.

namespace {

struct ThreadRecord
{
	thread_id id = -1;
	pthread_t handle{};
	bool spawned = false;
	std::string name;
	int32 priority = B_NORMAL_PRIORITY;

	// Spawned threads only
	thread_func function = NULL;
	void* data = NULL;
	bool started = false;
	bool resumed = false;
	bool finished = false;
	bool joining = false;
	status_t result = B_OK;
};

typedef std::shared_ptr<ThreadRecord> RecordRef;

std::mutex sLock;
std::condition_variable sChanged;

std::unordered_map<thread_id, RecordRef>& threads()
{
	static auto* sThreads = new std::unordered_map<thread_id, RecordRef>;
	return *sThreads;
}

thread_id currentThreadId()
{
	static thread_local thread_id sId = thread_id(syscall(SYS_gettid));
	return sId;
}

std::string truncatedName(const char* name)
{
	std::string result = name != NULL ? name : "";
	if (result.size() >= B_OS_NAME_LENGTH)
		result.resize(B_OS_NAME_LENGTH - 1);
	return result;
}

void setSystemName(thread_id id, pthread_t handle, const std::string& name)
{
	// The kernel keeps 15 bytes of a thread's name; it only helps debuggers.
	// The main thread's name is the process name that ps shows: leave it.
	if (id != thread_id(getpid()))
		pthread_setname_np(handle, name.substr(0, 15).c_str());
}

bool threadExists(thread_id id)
{
	if (id <= 0)
		return false;
	char path[64];
	std::snprintf(path, sizeof(path), "/proc/self/task/%d", int(id));
	return access(path, F_OK) == 0;
}

// Called with sLock held. A thread id may be reused once its thread has
// ended, so a stale record of a finished thread gives way to the new one.
void insertRecord(const RecordRef& record)
{
	auto& table = threads();
	auto found = table.find(record->id);
	if (found != table.end() && found->second != record) {
		const RecordRef& old = found->second;
		if (old->spawned && !old->joining)
			pthread_detach(old->handle);
	}
	table[record->id] = record;
}

// Removes a thread's record when a thread not spawned here ends, so a later
// thread with the same id does not inherit its name.
struct ThreadExitGuard
{
	thread_id id = -1;
	~ThreadExitGuard()
	{
		if (id < 0)
			return;
		std::lock_guard<std::mutex> lock(sLock);
		auto& table = threads();
		auto found = table.find(id);
		if (found != table.end() && !found->second->spawned)
			table.erase(found);
	}
};

thread_local ThreadExitGuard tExitGuard;

// Called with sLock held: the record for `id`, made on demand for threads of
// this process that have none yet. NULL if there is no such thread.
RecordRef recordFor(thread_id id, bool create)
{
	auto& table = threads();
	auto found = table.find(id);
	if (found != table.end())
		return found->second;
	if (!create)
		return NULL;
	bool self = id == currentThreadId();
	if (!self && !threadExists(id))
		return NULL;
	RecordRef record = std::make_shared<ThreadRecord>();
	record->id = id;
	if (self) {
		record->handle = pthread_self();
		tExitGuard.id = id;
	}
	table[id] = record;
	return record;
}

void* threadEntry(void* argument)
{
	RecordRef record = *static_cast<RecordRef*>(argument);
	delete static_cast<RecordRef*>(argument);

	std::unique_lock<std::mutex> lock(sLock);
	record->id = currentThreadId();
	record->handle = pthread_self();
	record->started = true;
	insertRecord(record);
	sChanged.notify_all();
	sChanged.wait(lock, [&] { return record->resumed; });
	lock.unlock();

	status_t result = record->function(record->data);

	lock.lock();
	record->result = result;
	record->finished = true;
	return NULL;
}

} // namespace

thread_id spawn_thread(thread_func function, const char* name, int32 priority, void* data)
{
	if (function == NULL)
		return B_BAD_VALUE;
	RecordRef record = std::make_shared<ThreadRecord>();
	record->spawned = true;
	record->name = truncatedName(name);
	record->priority = priority;
	record->function = function;
	record->data = data;

	auto* argument = new RecordRef(record);
	pthread_t handle;
	if (pthread_create(&handle, NULL, threadEntry, argument) != 0) {
		delete argument;
		return B_NO_MORE_THREADS;
	}

	std::unique_lock<std::mutex> lock(sLock);
	sChanged.wait(lock, [&] { return record->started; });
	if (!record->name.empty())
		setSystemName(record->id, handle, record->name);
	return record->id;
}

status_t resume_thread(thread_id thread)
{
	std::lock_guard<std::mutex> lock(sLock);
	RecordRef record = recordFor(thread, false);
	if (record == NULL)
		return threadExists(thread) ? B_BAD_THREAD_STATE : B_BAD_THREAD_ID;
	if (!record->spawned || record->resumed)
		return B_BAD_THREAD_STATE;
	record->resumed = true;
	sChanged.notify_all();
	return B_OK;
}

status_t wait_for_thread(thread_id thread, status_t* returnValue)
{
	RecordRef record;
	{
		std::lock_guard<std::mutex> lock(sLock);
		record = recordFor(thread, false);
		if (record == NULL || !record->spawned || record->joining)
			return B_BAD_THREAD_ID;
		if (thread == currentThreadId())
			return B_DONT_DO_THAT;
		record->joining = true;
		if (!record->resumed) {
			record->resumed = true;
			sChanged.notify_all();
		}
	}

	pthread_join(record->handle, NULL);

	std::lock_guard<std::mutex> lock(sLock);
	auto& table = threads();
	auto found = table.find(thread);
	if (found != table.end() && found->second == record)
		table.erase(found);
	if (returnValue != NULL)
		*returnValue = record->result;
	return B_OK;
}

status_t rename_thread(thread_id thread, const char* newName)
{
	if (newName == NULL)
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> lock(sLock);
	RecordRef record = recordFor(thread, true);
	if (record == NULL || record->finished)
		return B_BAD_THREAD_ID;
	record->name = truncatedName(newName);
	if (record->spawned || thread == currentThreadId())
		setSystemName(thread, record->handle, record->name);
	return B_OK;
}

status_t set_thread_priority(thread_id thread, int32 newPriority)
{
	std::lock_guard<std::mutex> lock(sLock);
	RecordRef record = recordFor(thread, true);
	if (record == NULL || record->finished)
		return B_BAD_THREAD_ID;
	int32 old = record->priority;
	record->priority = newPriority;
	return old;
}

thread_id find_thread(const char* name)
{
	if (name == NULL)
		return currentThreadId();
	std::lock_guard<std::mutex> lock(sLock);
	for (const auto& [id, record] : threads()) {
		if (record->finished || record->name != name)
			continue;
		// A thread named from outside leaves no guard to drop its record.
		if (!record->spawned && id != currentThreadId() && !threadExists(id))
			continue;
		return id;
	}
	return B_NAME_NOT_FOUND;
}

status_t get_thread_info(thread_id thread, thread_info* info)
{
	if (info == NULL)
		return B_BAD_VALUE;
	bool self = thread == currentThreadId();
	std::memset(info, 0, sizeof(*info));
	info->thread = thread;
	info->team = current_team();
	info->priority = B_NORMAL_PRIORITY;
	info->state = self ? B_THREAD_RUNNING : B_THREAD_READY;
	{
		std::lock_guard<std::mutex> lock(sLock);
		RecordRef record = recordFor(thread, false);
		if (record != NULL) {
			if (record->finished)
				return B_BAD_THREAD_ID;
			std::strncpy(info->name, record->name.c_str(), B_OS_NAME_LENGTH - 1);
			info->priority = record->priority;
			if (record->spawned && !record->resumed)
				info->state = B_THREAD_SUSPENDED;
		} else if (!self && !threadExists(thread)) {
			return B_BAD_THREAD_ID;
		}
	}
	if (self) {
		rusage usage;
		if (getrusage(RUSAGE_THREAD, &usage) == 0) {
			info->user_time = bigtime_t(usage.ru_utime.tv_sec) * 1000000 + usage.ru_utime.tv_usec;
			info->kernel_time = bigtime_t(usage.ru_stime.tv_sec) * 1000000 + usage.ru_stime.tv_usec;
		}
		pthread_attr_t attributes;
		if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
			void* base;
			size_t size;
			if (pthread_attr_getstack(&attributes, &base, &size) == 0) {
				info->stack_base = base;
				info->stack_end = static_cast<char*>(base) + size;
			}
			pthread_attr_destroy(&attributes);
		}
	}
	return B_OK;
}

team_id current_team()
{
	return team_id(getpid());
}
