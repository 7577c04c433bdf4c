// Message passing between loopers: asynchronous throughput of
// BMessenger::SendMessage without a reply (the sender is a looper of its
// own; the receiver checks that the messages come in the order sent), and
// synchronous round-trip latency. Target for the first: at least 11.5 M
// messages per second on one core (taskset -c N).

#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

enum
{
	kCount = 'cnt_',
	kStart = 'strt',
	kPing = 'ping',
};

// Counts what it receives and tells the benchmark when all has arrived. The
// counting is the receiver's alone (no lock per message): the benchmark
// sets the next count before it starts the sender, whose messages carry
// that ordering over.
class Receiver : public BLooper
{
public:
	Receiver() : BLooper("receiver") {}

	void Expect(int64 count)
	{
		std::lock_guard<std::mutex> guard(fLock);
		fExpected.store(count);
		fDone = false;
	}

	// False if messages were lost, or came in another order than sent.
	bool WaitForAll()
	{
		std::unique_lock<std::mutex> guard(fLock);
		fChanged.wait(guard, [&] { return fDone; });
		return fInOrder;
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
		case kCount: {
			int32 index = message->GetInt32("index", -1);
			if (index != int32(fReceived))
				fOutOfOrder++;
			if (++fReceived == fExpected.load(std::memory_order_relaxed)) {
				std::lock_guard<std::mutex> guard(fLock);
				fInOrder = fOutOfOrder == 0;
				fDone = true;
				fReceived = 0;
				fOutOfOrder = 0;
				fChanged.notify_all();
			}
			break;
		}
		case kPing:
			message->SendReply(kPing);
			break;
		default:
			BLooper::MessageReceived(message);
		}
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	std::atomic<int64> fExpected{0};
	bool fDone = false;
	bool fInOrder = false;
	// The looper's thread's alone.
	int64 fReceived = 0;
	int64 fOutOfOrder = 0;
};

// Posts "count" messages to the receiver from its own thread on kStart.
class Sender : public BLooper
{
public:
	Sender(BMessenger target) : BLooper("sender"), fTarget(target) {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != kStart) {
			BLooper::MessageReceived(message);
			return;
		}
		const int64 count = message->GetInt32("count", 0);
		BMessage payload(kCount);
		payload.AddInt32("index", 0);
		for (int64 i = 0; i < count; i++) {
			payload.ReplaceInt32("index", int32(i));
			fTarget.SendMessage(&payload);
		}
	}

private:
	BMessenger fTarget;
};

void BM_SendMessageBetweenLoopers(benchmark::State& state)
{
	const int32 count = int32(state.range(0));
	Receiver* receiver = new Receiver;
	receiver->Run();
	Sender* sender = new Sender(BMessenger(receiver));
	sender->Run();

	for (auto _ : state) {
		receiver->Expect(count);
		BMessage start(kStart);
		start.AddInt32("count", count);
		sender->PostMessage(&start);
		if (!receiver->WaitForAll()) {
			state.SkipWithError("messages were lost or reordered");
			break;
		}
	}
	state.SetItemsProcessed(state.iterations() * count);

	sender->Lock();
	sender->Quit();
	receiver->Lock();
	receiver->Quit();
}
BENCHMARK(BM_SendMessageBetweenLoopers)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SendMessageRoundTrip(benchmark::State& state)
{
	Receiver* receiver = new Receiver;
	receiver->Run();
	BMessenger messenger(receiver);
	BMessage ping(kPing);
	BMessage reply;
	for (auto _ : state) {
		if (messenger.SendMessage(&ping, &reply) != B_OK || reply.what != kPing) {
			state.SkipWithError("no reply");
			break;
		}
	}
	state.SetItemsProcessed(state.iterations());
	receiver->Lock();
	receiver->Quit();
}
BENCHMARK(BM_SendMessageRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
