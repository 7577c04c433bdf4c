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
	// The thread's id.
	thread_id thread;
	// The process.
	team_id team;
	// The thread's name.
	char name[B_OS_NAME_LENGTH];
	// Running, ready, waiting and so on.
	thread_state state;
	// The thread's priority.
	int32 priority;
	// The semaphore the thread waits for, if any.
	sem_id sem;
	// Time spent in user code, in microseconds.
	bigtime_t user_time;
	// Time spent in the kernel, in microseconds.
	bigtime_t kernel_time;
	// The low end of the thread's stack.
	void* stack_base;
	// The high end of the thread's stack.
	void* stack_end;
} thread_info;

// What get_sem_info() reports about a semaphore.
typedef struct
{
	// The semaphore's id.
	sem_id sem;
	// The process.
	team_id team;
	// The semaphore's name.
	char name[B_OS_NAME_LENGTH];
	// Its count.
	int32 count;
	// The thread that acquired it last.
	thread_id latest_holder;
} sem_info;

typedef status_t (*thread_func)(void* data);

// Time. system_time() counts microseconds on the monotonic clock.
bigtime_t system_time();
// Nanoseconds on the monotonic clock.
nanotime_t system_time_nsecs();
// Sleeps for this many microseconds.
status_t snooze(bigtime_t microseconds);
// Sleeps until system_time() reaches time.
status_t snooze_until(bigtime_t time, int timeBase);
// Seconds since 1970 on the wall clock.
uint32 real_time_clock();
// Microseconds since 1970 on the wall clock.
bigtime_t real_time_clock_usecs();

// Threads. spawn_thread() creates the thread suspended; resume_thread()
// starts it. wait_for_thread() starts a still suspended thread, then joins
// it. find_thread(NULL) is the calling thread's id; with a name it finds a
// thread named through spawn_thread() or rename_thread().
thread_id spawn_thread(thread_func function, const char* name, int32 priority, void* data);
// Starts a thread made by spawn_thread().
status_t resume_thread(thread_id thread);
// Waits until the thread ends; returnValue receives what its function returned.
status_t wait_for_thread(thread_id thread, status_t* returnValue);
// Renames the thread.
status_t rename_thread(thread_id thread, const char* newName);
// Changes the thread's priority.
status_t set_thread_priority(thread_id thread, int32 newPriority);
// The calling thread's id for NULL, else the thread with that name, or B_NAME_NOT_FOUND.
thread_id find_thread(const char* name);
// What is known about the thread.
status_t get_thread_info(thread_id thread, thread_info* info);
// This process's id.
team_id current_team();

// Counting semaphores, process-wide. Waiters are served in arrival order;
// deleting a semaphore wakes its waiters with B_BAD_SEM_ID.
sem_id create_sem(int32 count, const char* name);
// Deletes the semaphore, waking its waiters.
status_t delete_sem(sem_id sem);
// Takes one unit, waiting as long as it takes.
status_t acquire_sem(sem_id sem);
// Takes count units, waiting at most timeout when flags ask for it (B_RELATIVE_TIMEOUT,
// B_ABSOLUTE_TIMEOUT).
status_t acquire_sem_etc(sem_id sem, int32 count, uint32 flags, bigtime_t timeout);
// Gives back one unit.
status_t release_sem(sem_id sem);
// Gives back count units.
status_t release_sem_etc(sem_id sem, int32 count, uint32 flags);
// The count goes negative by the number of units that waiters still want.
status_t get_sem_count(sem_id sem, int32* count);
// What is known about the semaphore.
status_t get_sem_info(sem_id sem, sem_info* info);

// Reports `message` through the debugger hook (see Debug.h); the default
// hook aborts the process.
void debugger(const char* message);
