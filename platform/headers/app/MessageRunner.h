#pragma once

#include <Messenger.h>
#include <OS.h>
#include <SupportDefs.h>

class BMessage;

// Sends copies of a message to a target at a regular interval, a number of
// times or until it is deleted.
//
// The first copy goes one interval after the runner is made, the next ones
// an interval after the one before (a late delivery does not shift the
// ones after it). Every runner of the process is served by one thread that
// keeps them in the order they are due, so copies due earlier are sent
// earlier, whatever runner they come from. A copy that finds the target's
// queue full is not sent and does not count; the runner tries again at its
// next time. A runner whose target has gone ends. Once it has sent its
// count of copies it ends as well: SetInterval(), SetCount() and GetInfo()
// then answer B_BAD_VALUE. Deleting the runner stops it; no copy is sent
// after the destructor returns.
class BMessageRunner
{
public:
	// Sends message (copied) to target every interval microseconds, count
	// times; a negative count sends until the runner is deleted. Replies go
	// to be_app_messenger.
	BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
	               int32 count = -1);
	// As above; replies to the copies go to replyTo.
	BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval, int32 count,
	               BMessenger replyTo);
	// Stops the runner.
	virtual ~BMessageRunner();

	// B_OK when the runner runs; B_BAD_VALUE for a NULL message, an invalid
	// target, an interval that is not positive or a count of 0.
	status_t InitCheck() const;

	// Copies are sent every interval from now on; the next one interval
	// from now. B_BAD_VALUE for an interval that is not positive or a runner
	// that has ended.
	status_t SetInterval(bigtime_t interval);
	// This many more copies (negative: no end); 0 ends the runner at once.
	// B_BAD_VALUE once the runner has ended.
	status_t SetCount(int32 count);
	// The interval and the copies still to send (-1: no end); B_BAD_VALUE
	// once the runner has ended.
	status_t GetInfo(bigtime_t* interval, int32* count) const;

private:
	BMessageRunner(const BMessageRunner&) = delete;
	BMessageRunner& operator=(const BMessageRunner&) = delete;

	void _InitData(BMessenger target, const BMessage* message, bigtime_t interval, int32 count,
	               BMessenger replyTo);

	// The runner's entry in the process's schedule; 0 if it never started.
	int32 fToken;
	status_t fInitStatus;
};
