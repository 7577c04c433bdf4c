#pragma once

// Kernel kit basics: time, threads, semaphores and the debugger call.
// Threads are the process's own pthreads; their ids are Linux thread ids.

#include <SupportDefs.h>

typedef int32 thread_id;
typedef int32 team_id;
typedef int32 sem_id;
typedef int32 port_id;
typedef int32 area_id;
typedef int32 image_id;

#define B_OS_NAME_LENGTH 32
#define B_SYSTEM_TIMEBASE 0

const bigtime_t B_INFINITE_TIMEOUT = INT64_MAX;

// Flags for acquire_sem_etc() and release_sem_etc().
constexpr uint32 B_CAN_INTERRUPT = 0x01;
constexpr uint32 B_DO_NOT_RESCHEDULE = 0x02;
constexpr uint32 B_CHECK_PERMISSION = 0x04;
constexpr uint32 B_TIMEOUT = 0x08;
constexpr uint32 B_RELATIVE_TIMEOUT = 0x08;
constexpr uint32 B_ABSOLUTE_TIMEOUT = 0x10;
constexpr uint32 B_RELEASE_ALL = 0x20;

// Thread priorities. They are recorded and reported, not enforced: an
// unprivileged Linux process cannot raise its own threads' priority.
constexpr int32 B_IDLE_PRIORITY = 0;
constexpr int32 B_LOWEST_ACTIVE_PRIORITY = 1;
constexpr int32 B_LOW_PRIORITY = 5;
constexpr int32 B_NORMAL_PRIORITY = 10;
constexpr int32 B_DISPLAY_PRIORITY = 15;
constexpr int32 B_URGENT_DISPLAY_PRIORITY = 20;
constexpr int32 B_REAL_TIME_DISPLAY_PRIORITY = 100;
constexpr int32 B_URGENT_PRIORITY = 110;
constexpr int32 B_REAL_TIME_PRIORITY = 120;

typedef enum
{
	B_THREAD_RUNNING = 1,
	B_THREAD_READY,
	B_THREAD_RECEIVING,
	B_THREAD_ASLEEP,
	B_THREAD_SUSPENDED,
	B_THREAD_WAITING,
} thread_state;

// What get_thread_info() reports about a thread.
typedef struct
{
	thread_id thread;
	team_id team;
	char name[B_OS_NAME_LENGTH];
	thread_state state;
	int32 priority;
	sem_id sem;
	bigtime_t user_time;
	bigtime_t kernel_time;
	void* stack_base;
	void* stack_end;
} thread_info;

// What get_sem_info() reports about a semaphore.
typedef struct
{
	sem_id sem;
	team_id team;
	char name[B_OS_NAME_LENGTH];
	int32 count;
	thread_id latest_holder;
} sem_info;

typedef status_t (*thread_func)(void* data);

// Time. system_time() counts microseconds on the monotonic clock.
bigtime_t system_time();
nanotime_t system_time_nsecs();
status_t snooze(bigtime_t microseconds);
status_t snooze_until(bigtime_t time, int timeBase);
uint32 real_time_clock();
bigtime_t real_time_clock_usecs();

// Threads. spawn_thread() creates the thread suspended; resume_thread()
// starts it. wait_for_thread() starts a still suspended thread, then joins
// it. find_thread(NULL) is the calling thread's id; with a name it finds a
// thread named through spawn_thread() or rename_thread().
thread_id spawn_thread(thread_func function, const char* name, int32 priority, void* data);
status_t resume_thread(thread_id thread);
status_t wait_for_thread(thread_id thread, status_t* returnValue);
status_t rename_thread(thread_id thread, const char* newName);
status_t set_thread_priority(thread_id thread, int32 newPriority);
thread_id find_thread(const char* name);
status_t get_thread_info(thread_id thread, thread_info* info);
team_id current_team();

// Counting semaphores, process-wide. Waiters are served in arrival order;
// deleting a semaphore wakes its waiters with B_BAD_SEM_ID.
sem_id create_sem(int32 count, const char* name);
status_t delete_sem(sem_id sem);
status_t acquire_sem(sem_id sem);
status_t acquire_sem_etc(sem_id sem, int32 count, uint32 flags, bigtime_t timeout);
status_t release_sem(sem_id sem);
status_t release_sem_etc(sem_id sem, int32 count, uint32 flags);
// The count goes negative by the number of units that waiters still want.
status_t get_sem_count(sem_id sem, int32* count);
status_t get_sem_info(sem_id sem, sem_info* info);

// Reports `message` through the debugger hook (see Debug.h); the default
// hook aborts the process.
void debugger(const char* message);
