// A looper's thread sleeps while its queue is empty and the first message
// queued wakes it, not every one. No order of queueing and taking messages
// away may leave it asleep with work waiting.

#include <Looper.h>

#include <Message.h>
#include <MessageQueue.h>
#include <OS.h>

#include <LooperTesting.h>

#include <gtest/gtest.h>

using platform::testing::WaitForIdle;

namespace {

enum
{
	kCount = 'cnt_',
};

class CountingLooper : public BLooper
{
public:
	explicit CountingLooper(sem_id counted) : BLooper("counting"), fCounted(counted) {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kCount)
			release_sem(fCounted);
		else
			BLooper::MessageReceived(message);
	}

private:
	sem_id fCounted;
};

TEST(LooperWakeUpTest, WakesForAMessageAfterAnotherWasTakenBackBeforeItRan)
{
	sem_id counted = create_sem(0, "counted");
	CountingLooper* looper = new CountingLooper(counted);
	looper->Run();
	BMessageQueue* queue = looper->MessageQueue();

	for (int round = 0; round < 20; round++) {
		SCOPED_TRACE(round);
		ASSERT_TRUE(WaitForIdle());
		// Queued while the looper's thread sleeps, which wakes it; taken
		// away before that thread can look, so it finds nothing and sleeps
		// again.
		queue->Lock();
		BMessage* queued = new BMessage(kCount);
		queue->AddMessage(queued);
		ASSERT_EQ(queued, queue->FindMessage(int32(0)));
		queue->RemoveMessage(queued);
		delete queued;
		queue->Unlock();
		snooze(1000);

		// The next message must wake it again.
		ASSERT_EQ(B_OK, looper->PostMessage(kCount));
		ASSERT_EQ(B_OK, acquire_sem_etc(counted, 1, B_RELATIVE_TIMEOUT, 5000000));
	}
	EXPECT_EQ(B_WOULD_BLOCK, acquire_sem_etc(counted, 1, B_RELATIVE_TIMEOUT, 0));

	ASSERT_TRUE(looper->Lock());
	looper->Quit();
	delete_sem(counted);
}

} // namespace
