#include <MessageRunner.h>

#include <Autolock.h>
#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#include "WindowTestFixture.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Generous: only reached when a message never comes.
const auto kPatience = std::chrono::seconds(20);

// Keeps the code of every message it receives, in order, and lets the test
// wait for them. Answers 'ping' with 'pong'.
class RecordingLooper : public BLooper
{
public:
	RecordingLooper() : BLooper("recording") {}

	void MessageReceived(BMessage* message) override
	{
		{
			std::lock_guard<std::mutex> lock(fLock);
			fCodes.push_back(message->what);
			fValues.push_back(message->GetInt32("n", -1));
			fChanged.notify_all();
		}
		// Recorded first: whoever waits for the answer finds the question
		// recorded.
		if (message->what == 'ping')
			message->SendReply('pong');
	}

	// True once `count` messages with this code have arrived.
	bool WaitFor(uint32 what, size_t count)
	{
		std::unique_lock<std::mutex> lock(fLock);
		return fChanged.wait_for(lock, kPatience, [&] { return _Count(what) >= count; });
	}

	// The codes so far, as text: "tick tick sent".
	std::string Codes()
	{
		std::lock_guard<std::mutex> lock(fLock);
		std::string text;
		for (uint32 code : fCodes) {
			if (!text.empty())
				text += ' ';
			for (int shift = 24; shift >= 0; shift -= 8)
				text += char((code >> shift) & 0xff);
		}
		return text;
	}

	std::vector<int32> Values()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fValues;
	}

	// How many messages with this code came after the first `marker`.
	size_t CountAfter(uint32 marker, uint32 what)
	{
		std::lock_guard<std::mutex> lock(fLock);
		size_t count = 0;
		bool seen = false;
		for (uint32 code : fCodes) {
			if (code == marker)
				seen = true;
			else if (seen && code == what)
				count++;
		}
		return count;
	}

private:
	size_t _Count(uint32 what) const
	{
		size_t count = 0;
		for (uint32 code : fCodes)
			count += code == what;
		return count;
	}

	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<uint32> fCodes;
	std::vector<int32> fValues;
};

class MessageRunnerTest : public WindowTestFixture
{
protected:
	void SetUp() override
	{
		WindowTestFixture::SetUp();
		fLooper = StartLooper();
		fTarget = BMessenger(fLooper);
	}

	void TearDown() override
	{
		StopLooper(fLooper);
		WindowTestFixture::TearDown();
	}

	static RecordingLooper* StartLooper()
	{
		RecordingLooper* looper = new RecordingLooper;
		looper->Run();
		return looper;
	}

	static void StopLooper(RecordingLooper* looper)
	{
		if (looper->Lock())
			looper->Quit();
	}

	// Sends one 'sent' to `looper` an interval from now and waits for it.
	// Runners are served in the order they are due, so when it arrives,
	// every copy due up to an interval from now has been sent or tried.
	static bool Sentinel(RecordingLooper* looper, bigtime_t interval)
	{
		BMessage sent('sent');
		BMessageRunner sentinel(BMessenger(looper), &sent, interval, 1);
		return sentinel.InitCheck() == B_OK && looper->WaitFor('sent', 1);
	}

	RecordingLooper* fLooper = NULL;
	BMessenger fTarget;
};

TEST_F(MessageRunnerTest, SendsItsCountOfCopiesThenEnds)
{
	BMessage tick('tick');
	tick.AddInt32("n", 7);
	BMessageRunner runner(fTarget, &tick, 1000, 3);
	ASSERT_EQ(runner.InitCheck(), B_OK);
	bigtime_t interval = 0;
	int32 count = 0;
	if (runner.GetInfo(&interval, &count) == B_OK) {
		EXPECT_EQ(interval, 1000);
		EXPECT_GE(count, 1);
		EXPECT_LE(count, 3);
	}

	ASSERT_TRUE(fLooper->WaitFor('tick', 3));
	// The last copy ended the runner before it could be received.
	EXPECT_EQ(runner.GetInfo(&interval, &count), B_BAD_VALUE);
	EXPECT_EQ(runner.SetCount(5), B_BAD_VALUE);
	EXPECT_EQ(runner.SetInterval(1000), B_BAD_VALUE);

	ASSERT_TRUE(Sentinel(fLooper, 1000));
	EXPECT_EQ(fLooper->Codes(), "tick tick tick sent");
	EXPECT_EQ(fLooper->Values(), (std::vector<int32>{7, 7, 7, -1}));
}

TEST_F(MessageRunnerTest, CopiesDueEarlierArriveEarlierWhateverTheRunner)
{
	BMessage a('aaaa');
	BMessage b('bbbb');
	// Made second with four times the interval: b is due after both a's
	// however long it takes to make it.
	BMessageRunner first(fTarget, &a, 2000, 2);
	BMessageRunner second(fTarget, &b, 8000, 1);
	ASSERT_TRUE(fLooper->WaitFor('bbbb', 1));
	ASSERT_TRUE(Sentinel(fLooper, 1000));
	EXPECT_EQ(fLooper->Codes(), "aaaa aaaa bbbb sent");
}

TEST_F(MessageRunnerTest, ANegativeCountRunsUntilDeletedAndNothingComesAfter)
{
	BMessage tick('tick');
	BMessageRunner* runner = new BMessageRunner(fTarget, &tick, 500);
	ASSERT_EQ(runner->InitCheck(), B_OK);
	ASSERT_TRUE(fLooper->WaitFor('tick', 4));
	bigtime_t interval = 0;
	int32 count = 0;
	ASSERT_EQ(runner->GetInfo(&interval, &count), B_OK);
	EXPECT_EQ(count, -1);

	delete runner;
	// Whatever the runner sent came before this.
	fLooper->PostMessage('mark');
	ASSERT_TRUE(Sentinel(fLooper, 500));
	EXPECT_EQ(fLooper->CountAfter('mark', 'tick'), 0u) << fLooper->Codes();
}

TEST_F(MessageRunnerTest, SetCountSaysHowManyMoreCopiesGo)
{
	BMessage tick('tick');
	BMessageRunner runner(fTarget, &tick, 1000);
	ASSERT_TRUE(fLooper->WaitFor('tick', 1));
	// The runner's thread may send between the marks and the call: at least
	// two copies follow the mark before it, at most two the mark after it.
	fLooper->PostMessage('befo');
	ASSERT_EQ(runner.SetCount(2), B_OK);
	fLooper->PostMessage('aftr');
	ASSERT_TRUE(Sentinel(fLooper, 4000));
	EXPECT_GE(fLooper->CountAfter('befo', 'tick'), 2u) << fLooper->Codes();
	EXPECT_LE(fLooper->CountAfter('aftr', 'tick'), 2u) << fLooper->Codes();
	EXPECT_EQ(runner.GetInfo(NULL, NULL), B_BAD_VALUE);

	BMessageRunner stopped(fTarget, &tick, 1000);
	ASSERT_EQ(stopped.SetCount(0), B_OK);
	EXPECT_EQ(stopped.GetInfo(NULL, NULL), B_BAD_VALUE) << "a count of 0 ends it at once";
}

TEST_F(MessageRunnerTest, SetIntervalReschedulesFromNow)
{
	BMessage slow('slow');
	// An hour away: it only comes because the interval changes.
	BMessageRunner runner(fTarget, &slow, 3600000000LL, 1);
	EXPECT_EQ(runner.SetInterval(0), B_BAD_VALUE);
	EXPECT_EQ(runner.SetInterval(-10), B_BAD_VALUE);
	ASSERT_EQ(runner.SetInterval(1000), B_OK);
	bigtime_t interval = 0;
	int32 count = 0;
	if (runner.GetInfo(&interval, &count) == B_OK) {
		EXPECT_EQ(interval, 1000);
		EXPECT_EQ(count, 1);
	}
	ASSERT_TRUE(fLooper->WaitFor('slow', 1));
	EXPECT_EQ(runner.GetInfo(NULL, NULL), B_BAD_VALUE);
}

TEST_F(MessageRunnerTest, ATargetThatIsGoneEndsTheRunner)
{
	RecordingLooper* doomed = StartLooper();
	BMessage tick('tick');
	BMessageRunner runner(BMessenger(doomed), &tick, 1000);
	ASSERT_TRUE(doomed->WaitFor('tick', 1));
	StopLooper(doomed);
	// The runner's next copy is due before the sentinel's, and finds the
	// target gone.
	ASSERT_TRUE(Sentinel(fLooper, 1000));
	EXPECT_EQ(runner.GetInfo(NULL, NULL), B_BAD_VALUE);
}

// Deletes its runner from its own thread when the third copy arrives, as a
// looper that counts down does.
class CountdownLooper : public RecordingLooper
{
public:
	void MessageReceived(BMessage* message) override
	{
		RecordingLooper::MessageReceived(message);
		if (message->what == 'tick' && ++fTicks == 3) {
			delete fRunner;
			fRunner = NULL;
			PostMessage('gone');
		}
	}

	BMessageRunner* fRunner = NULL;

private:
	int fTicks = 0;
};

TEST_F(MessageRunnerTest, TheTargetCanDeleteItsRunnerWhileItRuns)
{
	CountdownLooper* looper = new CountdownLooper;
	BMessage tick('tick');
	{
		// Set before the first copy can be handled.
		BAutolock lock(looper);
		looper->fRunner = new BMessageRunner(BMessenger(looper), &tick, 500);
	}
	looper->Run();
	ASSERT_TRUE(looper->WaitFor('gone', 1));
	ASSERT_TRUE(Sentinel(looper, 500));
	EXPECT_EQ(looper->CountAfter('gone', 'tick'), 0u) << looper->Codes();
	StopLooper(looper);
}

// A handler the runner targets leaves its looper.
TEST_F(MessageRunnerTest, AHandlerThatLeftItsLooperEndsTheRunner)
{
	BHandler* handler = new BHandler("target");
	{
		BAutolock lock(fLooper);
		fLooper->AddHandler(handler);
	}
	BMessage tick('tick');
	BMessageRunner runner(BMessenger(handler), &tick, 1000);
	ASSERT_EQ(runner.InitCheck(), B_OK);
	{
		BAutolock lock(fLooper);
		fLooper->RemoveHandler(handler);
	}
	delete handler;
	ASSERT_TRUE(Sentinel(fLooper, 1000));
	EXPECT_EQ(runner.GetInfo(NULL, NULL), B_BAD_VALUE);
}

TEST_F(MessageRunnerTest, RepliesGoToTheReplyToMessenger)
{
	RecordingLooper* replies = StartLooper();
	BMessage ping('ping');
	BMessageRunner runner(fTarget, &ping, 1000, 2, BMessenger(replies));
	ASSERT_TRUE(replies->WaitFor('pong', 2));
	EXPECT_EQ(replies->Codes(), "pong pong");
	EXPECT_EQ(fLooper->Codes(), "ping ping");
	StopLooper(replies);
}

TEST_F(MessageRunnerTest, RefusesWhatCannotRun)
{
	BMessage tick('tick');
	struct Case
	{
		const char* name;
		BMessenger target;
		const BMessage* message;
		bigtime_t interval;
		int32 count;
	} cases[] = {
	    {"no message", fTarget, NULL, 1000, 1},  {"no target", BMessenger(), &tick, 1000, 1},
	    {"zero interval", fTarget, &tick, 0, 1}, {"negative interval", fTarget, &tick, -1000, 1},
	    {"zero count", fTarget, &tick, 1000, 0},
	};
	for (const Case& c : cases) {
		BMessageRunner runner(c.target, c.message, c.interval, c.count);
		EXPECT_EQ(runner.InitCheck(), B_BAD_VALUE) << c.name;
		EXPECT_EQ(runner.GetInfo(NULL, NULL), B_BAD_VALUE) << c.name;
		EXPECT_EQ(runner.SetCount(3), B_BAD_VALUE) << c.name;
	}
	ASSERT_TRUE(Sentinel(fLooper, 1000));
	EXPECT_EQ(fLooper->Codes(), "sent");
}

} // namespace
