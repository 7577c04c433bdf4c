/*
 * Sends copies of a message at a fixed interval from one background thread. A BMessageRunner holds
 * little more than a token; the target, message, interval and count live in the process-wide
 * Schedule. There fRunners finds a runner by token, while fQueue orders the tokens by due time and
 * wakes the thread for the earliest. Both containers change only under fLock, and a waiting runner
 * has one entry in each.
 */
#include <MessageRunner.h>

#include <Application.h>
#include <Message.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

typedef std::chrono::steady_clock Clock;

struct Runner
{
	BMessenger target;
	BMessenger replyTo;
	BMessage message;
	bigtime_t interval;
	// Copies still to send; negative for no end.
	int32 count;
	// Where this runner stands in fQueue, so it can be taken out without a search. It goes stale
	// only while _Run is sending, and the lock is held until it is set again or the runner is
	// erased.
	std::multimap<Clock::time_point, int32>::iterator slot;
};

// Every runner of the process, and the one thread that sends for them all.
// Sending happens with the lock held, so a change, a query or a deletion
// from another thread sees the runner before or after a delivery, never in
// between; sends never wait for room in a queue, so the lock is not held
// for long.
class Schedule
{
public:
	static Schedule& Get()
	{
		// Never destroyed: the thread may still wait on it while the
		// process exits.
		static Schedule* sSchedule = new Schedule;
		return *sSchedule;
	}

	int32 Add(const BMessenger& target, const BMessage& message, bigtime_t interval, int32 count,
	          const BMessenger& replyTo)
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (!fThreadStarted) {
			// The thread starts with the first runner. It blocks on fLock until this call has
			// finished, so it first sees the queue with the new entry in it.
			std::thread([this] { _Run(); }).detach();
			fThreadStarted = true;
		}
		const int32 token = fNextToken++;
		std::unique_ptr<Runner> runner(new Runner);
		runner->target = target;
		runner->replyTo = replyTo;
		runner->message = message;
		runner->interval = interval;
		// Any negative count is stored as -1, so a runner made with -5 reports -1 from GetInfo.
		runner->count = count < 0 ? -1 : count;
		Runner* added = runner.get();
		fRunners[token] = std::move(runner);
		_Queue(token, added, Clock::now() + std::chrono::microseconds(interval));
		return token;
	}

	void Remove(int32 token)
	{
		std::lock_guard<std::mutex> lock(fLock);
		_Remove(token);
	}

	status_t SetInterval(int32 token, bigtime_t interval)
	{
		std::lock_guard<std::mutex> lock(fLock);
		Runner* runner = _Find(token);
		if (runner == NULL || interval <= 0)
			return B_BAD_VALUE;
		runner->interval = interval;
		// The old entry must go before _Queue overwrites the slot. Otherwise it would stay in the
		// queue with nothing pointing to it and cause an extra send. The new interval counts from
		// now, not from the last delivery.
		fQueue.erase(runner->slot);
		_Queue(token, runner, Clock::now() + std::chrono::microseconds(interval));
		return B_OK;
	}

	status_t SetCount(int32 token, int32 count)
	{
		std::lock_guard<std::mutex> lock(fLock);
		Runner* runner = _Find(token);
		if (runner == NULL)
			return B_BAD_VALUE;
		// Zero ends the runner at once. Its token is unknown from then on, so later calls with it
		// return B_BAD_VALUE.
		if (count == 0)
			_Remove(token);
		else
			runner->count = count < 0 ? -1 : count;
		return B_OK;
	}

	status_t GetInfo(int32 token, bigtime_t* interval, int32* count)
	{
		std::lock_guard<std::mutex> lock(fLock);
		Runner* runner = _Find(token);
		if (runner == NULL)
			return B_BAD_VALUE;
		if (interval != NULL)
			*interval = runner->interval;
		if (count != NULL)
			*count = runner->count;
		return B_OK;
	}

private:
	Schedule() : fNextToken(1), fThreadStarted(false) {}

	Runner* _Find(int32 token)
	{
		auto found = fRunners.find(token);
		return found != fRunners.end() ? found->second.get() : NULL;
	}

	void _Queue(int32 token, Runner* runner, Clock::time_point due)
	{
		// Decided before the insertion. Only a new earliest time matters to the thread: if it
		// sleeps until 500 ms and this entry is due at 200 ms, it has to be woken to shorten its
		// wait.
		const bool first = fQueue.empty() || due < fQueue.begin()->first;
		runner->slot = fQueue.insert(std::make_pair(due, token));
		if (first)
			fChanged.notify_all();
	}

	// Expects fLock to be held by the caller. The queue entry and the runner go together, which is
	// why _Run can rely on each queued token having a runner.
	void _Remove(int32 token)
	{
		auto found = fRunners.find(token);
		if (found == fRunners.end())
			return;
		fQueue.erase(found->second->slot);
		fRunners.erase(found);
	}

	void _Run()
	{
		std::unique_lock<std::mutex> lock(fLock);
		for (;;) {
			if (fQueue.empty()) {
				fChanged.wait(lock);
				continue;
			}
			const Clock::time_point due = fQueue.begin()->first;
			if (Clock::now() < due) {
				// The wait may end early because the queue changed or for no reason at all, so the
				// loop goes back to read the earliest entry and the clock again.
				fChanged.wait_until(lock, due);
				continue;
			}
			const int32 token = fQueue.begin()->second;
			fQueue.erase(fQueue.begin());
			Runner* runner = fRunners[token].get();

			const status_t status =
			    runner->target.SendMessage(&runner->message, runner->replyTo, 0);
			// Only delivered copies count. With 3 to send and a full queue at the second due time,
			// 2 are still left afterwards. A negative count is never lowered and so never reaches
			// zero.
			if (status == B_OK && runner->count > 0)
				runner->count--;
			// A full queue skips this copy; any other failure means the
			// target is gone.
			const bool sendsOn = status == B_OK || status == B_WOULD_BLOCK || status == B_TIMED_OUT;
			if (!sendsOn || runner->count == 0) {
				fRunners.erase(token);
				continue;
			}
			// The next time follows from the planned one, not from the clock, so delays do not add
			// up. With an interval of 100 ms, a copy due at 1000 but sent at 1004 is followed by
			// one due at 1100. After a long delay the overdue copies go out one after another.
			runner->slot = fQueue.insert(
			    std::make_pair(due + std::chrono::microseconds(runner->interval), token));
		}
	}

	std::mutex fLock;
	std::condition_variable fChanged;
	std::map<int32, std::unique_ptr<Runner>> fRunners;
	// When each runner sends next, earliest first.
	std::multimap<Clock::time_point, int32> fQueue;
	int32 fNextToken;
	bool fThreadStarted;
};

} // namespace

BMessageRunner::BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
                               int32 count)
    : fToken(0), fInitStatus(B_NO_INIT)
{
	// Without an explicit reply address, replies go to the application.
	_InitData(target, message, interval, count, be_app_messenger);
}

BMessageRunner::BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
                               int32 count, BMessenger replyTo)
    : fToken(0), fInitStatus(B_NO_INIT)
{
	_InitData(target, message, interval, count, replyTo);
}

void BMessageRunner::_InitData(BMessenger target, const BMessage* message, bigtime_t interval,
                               int32 count, BMessenger replyTo)
{
	// A rejected runner keeps token 0. Schedule hands out tokens from 1, so the other methods and
	// the destructor take 0 to mean that nothing was scheduled.
	if (message == NULL || !target.IsValid() || interval <= 0 || count == 0) {
		fInitStatus = B_BAD_VALUE;
		return;
	}
	fToken = Schedule::Get().Add(target, *message, interval, count, replyTo);
	fInitStatus = B_OK;
}

BMessageRunner::~BMessageRunner()
{
	// A runner that has already sent its last copy is no longer known to Schedule, and Remove then
	// does nothing.
	if (fToken != 0)
		Schedule::Get().Remove(fToken);
}

status_t BMessageRunner::InitCheck() const
{
	return fInitStatus;
}

status_t BMessageRunner::SetInterval(bigtime_t interval)
{
	if (fToken == 0)
		return B_BAD_VALUE;
	return Schedule::Get().SetInterval(fToken, interval);
}

status_t BMessageRunner::SetCount(int32 count)
{
	if (fToken == 0)
		return B_BAD_VALUE;
	return Schedule::Get().SetCount(fToken, count);
}

status_t BMessageRunner::GetInfo(bigtime_t* interval, int32* count) const
{
	if (fToken == 0)
		return B_BAD_VALUE;
	return Schedule::Get().GetInfo(fToken, interval, count);
}
