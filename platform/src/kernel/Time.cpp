/*
 * Reads the monotonic and wall clocks as integer counts, and turns relative sleeps into absolute
 * deadlines on the monotonic clock.
 */
#include <OS.h>

#include <cerrno>
#include <ctime>

namespace {

bigtime_t toMicroseconds(const timespec& time)
{
	// Fractions of a microsecond are dropped: 1 s and 1999 ns give 1000001.
	return bigtime_t(time.tv_sec) * 1000000 + time.tv_nsec / 1000;
}

} // namespace

bigtime_t system_time()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return toMicroseconds(now);
}

nanotime_t system_time_nsecs()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return nanotime_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

status_t snooze_until(bigtime_t time, int timeBase)
{
	if (timeBase != B_SYSTEM_TIMEBASE)
		return B_BAD_VALUE;
	// A negative time would give a negative tv_nsec, which clock_nanosleep() rejects; zero has
	// already passed, so it returns at once.
	if (time < 0)
		time = 0;
	timespec deadline;
	deadline.tv_sec = time / 1000000;
	deadline.tv_nsec = (time % 1000000) * 1000;
	// An absolute deadline makes a retry after a signal sleep only the rest.
	while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, NULL) == EINTR) {
	}
	return B_OK;
}

status_t snooze(bigtime_t microseconds)
{
	if (microseconds <= 0)
		return B_OK;
	bigtime_t now = system_time();
	// Saturates, since the sum could overflow for huge delays.
	bigtime_t deadline = microseconds > INT64_MAX - now ? INT64_MAX : now + microseconds;
	return snooze_until(deadline, B_SYSTEM_TIMEBASE);
}

uint32 real_time_clock()
{
	return uint32(time(NULL));
}

bigtime_t real_time_clock_usecs()
{
	timespec now;
	// This clock can jump when set, unlike system_time().
	clock_gettime(CLOCK_REALTIME, &now);
	return toMicroseconds(now);
}
