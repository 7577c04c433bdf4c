/*
 * Measures elapsed microseconds from fStart, with pauses, and unless silent prints the total when
 * destroyed.
 */
#include <StopWatch.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

BStopWatch::BStopWatch(const char* name, bool silent)
    : fStart(system_time()), fSuspendTime(0), fSuspended(false), fSilent(silent), fLap(0), fLaps(),
      fName(strdup(name != NULL ? name : ""))
{
}

BStopWatch::~BStopWatch()
{
	if (!fSilent) {
		printf("StopWatch \"%s\": %" PRId64 " usecs.\n", fName, int64(ElapsedTime()));
		fflush(stdout);
	}
	free(fName);
}

void BStopWatch::Suspend()
{
	if (fSuspended)
		return;
	fSuspendTime = system_time() - fStart;
	fSuspended = true;
}

void BStopWatch::Resume()
{
	if (!fSuspended)
		return;
	// Moves the start forward so the pause does not count: started at 1000, suspended at 1500 and
	// resumed at 4000, fStart becomes 3500 and the clock goes on from 500.
	fStart = system_time() - fSuspendTime;
	fSuspended = false;
}

bigtime_t BStopWatch::Lap()
{
	const bigtime_t elapsed = ElapsedTime();
	// Once kMaxLaps laps are stored, the oldest is overwritten.
	fLaps[fLap % kMaxLaps] = elapsed;
	fLap++;
	return elapsed;
}

bigtime_t BStopWatch::ElapsedTime() const
{
	return fSuspended ? fSuspendTime : system_time() - fStart;
}

void BStopWatch::Reset()
{
	// A suspended watch stays suspended, now at 0.
	fStart = system_time();
	fSuspendTime = 0;
	fLap = 0;
}

const char* BStopWatch::Name() const
{
	return fName;
}
