/*
 * Checks BStopWatch against real sleeps. A running watch is held only to lower bounds, because a
 * sleep may last longer than asked; exact values are compared only while the watch is suspended.
 * The line printed on destruction is caught by pointing the process's standard output at a
 * temporary file for one scope.
 */
#include <StopWatch.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Standard output of the scope, read back from a temporary file.
class StdoutCapture
{
public:
	StdoutCapture() : fFile(tmpfile()), fSaved(-1)
	{
		// Text still buffered goes to the real output first; otherwise it would turn up in the
		// capture.
		fflush(stdout);
		if (fFile != NULL) {
			fSaved = dup(STDOUT_FILENO);
			dup2(fileno(fFile), STDOUT_FILENO);
		}
	}

	~StdoutCapture()
	{
		Finish();
		if (fFile != NULL)
			fclose(fFile);
	}

	// Restores standard output and then reads the file. Setting fSaved to -1 makes a later call,
	// such as the destructor's, return the same text without restoring twice.
	std::string Finish()
	{
		if (fSaved >= 0) {
			fflush(stdout);
			dup2(fSaved, STDOUT_FILENO);
			close(fSaved);
			fSaved = -1;
			// The duplicated descriptor shares its offset with fFile, so the position is behind
			// the printed text by now.
			rewind(fFile);
			char buffer[256];
			size_t length;
			while ((length = fread(buffer, 1, sizeof(buffer), fFile)) > 0)
				fText.append(buffer, length);
		}
		return fText;
	}

private:
	FILE* fFile;
	int fSaved;
	std::string fText;
};

TEST(StopWatch, RunsFromConstructionAndKeepsItsName)
{
	BStopWatch watch("render", true);
	EXPECT_STREQ(watch.Name(), "render");
	const bigtime_t first = watch.ElapsedTime();
	EXPECT_GE(first, 0);
	snooze(2000);
	EXPECT_GE(watch.ElapsedTime(), first + 2000);

	BStopWatch unnamed(NULL, true);
	EXPECT_STREQ(unnamed.Name(), "");
}

TEST(StopWatch, SuspendedTimeIsLeftOut)
{
	BStopWatch watch("paused", true);
	snooze(1000);
	watch.Suspend();
	const bigtime_t frozen = watch.ElapsedTime();
	EXPECT_GE(frozen, 1000);
	snooze(3000);
	EXPECT_EQ(watch.ElapsedTime(), frozen);
	// A second Suspend() does not move the frozen value.
	watch.Suspend();
	EXPECT_EQ(watch.ElapsedTime(), frozen);

	watch.Resume();
	snooze(1000);
	const bigtime_t resumed = watch.ElapsedTime();
	// Resume() goes on from the frozen value, not from zero.
	EXPECT_GE(resumed, frozen + 1000);
}

TEST(StopWatch, ResetStartsFromZeroAndLapReportsTheElapsedTime)
{
	BStopWatch watch("laps", true);
	snooze(2000);
	watch.Suspend();
	const bigtime_t lap = watch.Lap();
	EXPECT_EQ(lap, watch.ElapsedTime());
	EXPECT_GE(lap, 2000);

	watch.Reset();
	EXPECT_EQ(watch.ElapsedTime(), 0) << "a suspended watch stays suspended, at zero";
	watch.Resume();
	snooze(1000);
	EXPECT_GE(watch.ElapsedTime(), 1000);
}

TEST(StopWatch, PrintsTheElapsedTimeWhenDestroyedUnlessSilent)
{
	std::string printed;
	bigtime_t elapsed = 0;
	{
		StdoutCapture capture;
		{
			BStopWatch watch("load \"file\"");
			snooze(1000);
			// Freezes the time, so the destructor prints exactly the value read next.
			watch.Suspend();
			elapsed = watch.ElapsedTime();
		}
		{
			BStopWatch quiet("quiet", true);
		}
		printed = capture.Finish();
	}
	EXPECT_EQ(printed, "StopWatch \"load \"file\"\": " + std::to_string(elapsed) + " usecs.\n");
}

} // namespace
