#pragma once

#include <OS.h>
#include <SupportDefs.h>

// Measures time in microseconds from its construction, for timing code by
// hand. Unless silent, the destructor prints
//     StopWatch "name": N usecs.
// on standard output, N being ElapsedTime().
class BStopWatch
{
public:
	// Starts running at once. The name is copied; NULL is the empty name.
	BStopWatch(const char* name, bool silent = false);
	virtual ~BStopWatch();

	// Stops the clock; ElapsedTime() keeps its value until Resume().
	void Suspend();
	// Lets a suspended clock run on from where it stopped.
	void Resume();
	// Records a lap (the last ten are kept) and returns ElapsedTime().
	bigtime_t Lap();
	// The time run so far, suspended spans left out.
	bigtime_t ElapsedTime() const;
	// Starts again from zero; a suspended clock stays suspended, at zero.
	void Reset();
	// The name given to the constructor.
	const char* Name() const;

private:
	BStopWatch(const BStopWatch&) = delete;
	BStopWatch& operator=(const BStopWatch&) = delete;

	enum
	{
		kMaxLaps = 10
	};

	// Elapsed time = now - fStart while running; fSuspendTime while suspended.
	bigtime_t fStart;
	bigtime_t fSuspendTime;
	bool fSuspended;
	bool fSilent;
	int32 fLap;
	bigtime_t fLaps[kMaxLaps];
	char* fName;
};
