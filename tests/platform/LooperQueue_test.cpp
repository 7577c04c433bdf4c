// What a looper's queue shows while messages stream in: a sent message is in
// the queue for every reader at once, other threads get the looper's lock
// between two messages of a run, and messages outlive the thread that sent
// them.

#include <Looper.h>

#include <Message.h>
#include <MessageQueue.h>
#include <Messenger.h>
#include <OS.h>

#include <LooperTesting.h>

#include <gtest/gtest.h>

#include "Gate.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using platform::testing::WaitForIdle;

namespace {

enum
{
	kBlock = 'blck',
	kItem = 'item',
	kKeep = 'keep',
};

// Records the "index" of each kItem, keeps kKeep messages (detached), and
// on kBlock waits until the test lets it go. Read what it recorded after
// WaitForIdle() or with the looper locked.
class StreamLooper : public BLooper
{
public:
	StreamLooper() : BLooper("stream") {}

	~StreamLooper() override
	{
		for (BMessage* message : fKept)
			delete message;
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
		case kBlock:
			fBlocked.Open();
			fUnblock.Wait();
			break;
		case kItem:
			fIndices.push_back(message->GetInt32("index", -1));
			if (fOutsideHolds.load())
				fRanWhileHeld = true;
			fDispatched.fetch_add(1);
			break;
		case kKeep:
			fKept.push_back(DetachCurrentMessage());
			break;
		default:
			BLooper::MessageReceived(message);
		}
	}

	Gate fBlocked;
	Gate fUnblock;
	std::vector<int32> fIndices;
	std::vector<BMessage*> fKept;
	std::atomic<bool> fOutsideHolds{false};
	std::atomic<int64> fDispatched{0};
	bool fRanWhileHeld = false;
};

BMessage Item(int32 index)
{
	BMessage message(kItem);
	message.AddInt32("index", index);
	return message;
}

TEST(LooperQueueTest, SentMessagesAreInTheQueueForEveryReaderAtOnce)
{
	StreamLooper* looper = new StreamLooper;
	looper->Run();
	BMessenger messenger(looper);
	ASSERT_EQ(messenger.SendMessage(kBlock), B_OK);
	looper->fBlocked.Wait();

	for (int32 index = 0; index < 4; index++) {
		BMessage item = Item(index);
		ASSERT_EQ(messenger.SendMessage(&item), B_OK);
	}
	BMessageQueue* queue = looper->MessageQueue();
	ASSERT_TRUE(queue->Lock());
	EXPECT_EQ(queue->CountMessages(), 4);
	EXPECT_TRUE(looper->IsMessageWaiting());
	for (int32 index = 0; index < 4; index++) {
		BMessage* queued = queue->FindMessage(index);
		ASSERT_NE(queued, nullptr);
		EXPECT_EQ(queued->GetInt32("index", -1), index);
	}
	// Taken out by someone else: the looper never sees it.
	BMessage* second = queue->FindMessage(kItem, 1);
	ASSERT_NE(second, nullptr);
	queue->RemoveMessage(second);
	delete second;
	queue->Unlock();

	// A message queued past the intake goes behind the ones sent before.
	BMessage item = Item(4);
	ASSERT_EQ(messenger.SendMessage(&item), B_OK);
	queue->AddMessage(new BMessage(Item(5)));
	EXPECT_EQ(queue->CountMessages(), 5);

	looper->fUnblock.Open();
	ASSERT_TRUE(WaitForIdle());
	ASSERT_TRUE(looper->Lock());
	EXPECT_EQ(looper->fIndices, (std::vector<int32>{0, 2, 3, 4, 5}));
	looper->Quit();
}

TEST(LooperQueueTest, OtherThreadsLockTheLooperBetweenMessagesOfARun)
{
	StreamLooper* looper = new StreamLooper;
	looper->Run();
	const int32 kCount = 20000;
	std::thread sender([&] {
		BMessenger messenger(looper);
		for (int32 index = 0; index < kCount; index++) {
			BMessage item = Item(index);
			ASSERT_EQ(messenger.SendMessage(&item), B_OK);
		}
	});

	// While the stream flows, each lock is granted at the next message.
	int32 locks = 0;
	while (looper->fDispatched.load() < kCount && locks < 50) {
		ASSERT_EQ(looper->LockWithTimeout(10000000), B_OK);
		looper->fOutsideHolds = true;
		const int64 before = looper->fDispatched.load();
		std::this_thread::yield();
		EXPECT_EQ(looper->fDispatched.load(), before) << "dispatched while another thread held it";
		looper->fOutsideHolds = false;
		looper->Unlock();
		locks++;
	}
	sender.join();
	ASSERT_TRUE(WaitForIdle());

	ASSERT_TRUE(looper->Lock());
	EXPECT_GT(locks, 0);
	EXPECT_FALSE(looper->fRanWhileHeld);
	ASSERT_EQ(looper->fIndices.size(), size_t(kCount));
	for (int32 index = 0; index < kCount; index++)
		ASSERT_EQ(looper->fIndices[index], index);
	looper->Quit();
}

TEST(LooperQueueTest, MessagesOutliveTheThreadThatSentThem)
{
	StreamLooper* looper = new StreamLooper;
	looper->Run();
	BMessenger messenger(looper);
	ASSERT_EQ(messenger.SendMessage(kBlock), B_OK);
	looper->fBlocked.Wait();

	// Sent from a thread that has ended before the looper handles them;
	// the looper keeps some of them.
	const int32 kCount = 150;
	std::thread sender([&] {
		for (int32 index = 0; index < kCount; index++) {
			BMessage message(index % 3 == 0 ? kKeep : kItem);
			message.AddInt32("index", index);
			message.AddString("text", std::string(40, char('a' + index % 26)).c_str());
			ASSERT_EQ(messenger.SendMessage(&message), B_OK);
		}
	});
	sender.join();
	looper->fUnblock.Open();
	ASSERT_TRUE(WaitForIdle());

	// A thread that sends again later takes what came back to it.
	std::thread later([&] {
		for (int32 index = kCount; index < 2 * kCount; index++) {
			BMessage item = Item(index);
			ASSERT_EQ(messenger.SendMessage(&item), B_OK);
		}
	});
	later.join();
	ASSERT_TRUE(WaitForIdle());

	ASSERT_TRUE(looper->Lock());
	ASSERT_EQ(looper->fKept.size(), size_t(kCount / 3));
	for (size_t i = 0; i < looper->fKept.size(); i++) {
		const int32 index = int32(i) * 3;
		EXPECT_EQ(looper->fKept[i]->GetInt32("index", -1), index);
		EXPECT_EQ(std::string(looper->fKept[i]->GetString("text", "")),
		          std::string(40, char('a' + index % 26)));
	}
	EXPECT_EQ(looper->fIndices.size(), size_t(2 * kCount - kCount / 3));
	looper->Quit();
}

// Two senders fill a tiny queue. When one of them uses up the room the
// looper freed for a waiting sender and then stops sending, the waiting one
// must still be woken as the queue drains, rather than wait forever.
TEST(LooperQueueTest, ASenderWaitingForRoomIsWokenWhenAnotherStops)
{
	class CountingLooper : public BLooper
	{
	public:
		CountingLooper() : BLooper("counting", B_NORMAL_PRIORITY, 2) {}
		void MessageReceived(BMessage*) override { fCount++; }
		std::atomic<int32> fCount{0};
	};
	for (int32 round = 0; round < 40; round++) {
		CountingLooper* looper = new CountingLooper;
		looper->Run();
		const int32 counts[] = {500, 37 + round};
		std::atomic<int32> finished{0};
		auto send = [&](int32 count) {
			BMessenger messenger(looper);
			BMessage ping('ping');
			for (int32 i = 0; i < count; i++)
				messenger.SendMessage(&ping);
			finished++;
		};
		std::thread first(send, counts[0]);
		std::thread second(send, counts[1]);
		// A liveness bound, far beyond what the sends take.
		const bigtime_t deadline = system_time() + 10000000;
		while (finished < 2 && system_time() < deadline)
			snooze(1000);
		if (finished < 2) {
			first.detach();
			second.detach();
			FAIL() << "a sender still waits for room in round " << round << ", "
			       << looper->fCount.load() << " messages handled";
		}
		first.join();
		second.join();
		ASSERT_TRUE(WaitForIdle());
		EXPECT_EQ(looper->fCount.load(), counts[0] + counts[1]);
		ASSERT_TRUE(looper->Lock());
		looper->Quit();
	}
}

} // namespace
