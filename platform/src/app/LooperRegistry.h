#pragma once

// Internal to the platform, not part of the public API: the process-wide
// table of loopers and handlers behind BMessenger, and the shared state of a
// looper (its lock, queue and thread) that outlives the looper object for as
// long as some thread still waits on it.

#include <Locker.h>
#include <Messenger.h>
#include <OS.h>
#include <SupportDefs.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <pthread.h>

class BHandler;
class BLooper;
class BMessage;
class BWindow;

namespace BPrivate {

// A looper's lock, shared with every thread that waits for it: a thread
// blocked in Lock() while the looper is deleted wakes to find it dead
// instead of touching freed memory.
struct LooperLock
{
	BLocker locker{"looper lock"};
	std::atomic<bool> dead{false};
	// Quit() from another thread is under way: only the looper's own thread
	// may still lock it.
	std::atomic<bool> closing{false};
	std::atomic<thread_id> looperThread{-1};

	// Locking on behalf of any caller: B_BAD_PORT_ID once the looper is gone
	// or going, else what LockWithTimeout() says.
	status_t Acquire(bigtime_t timeout)
	{
		status_t status = locker.LockWithTimeout(timeout);
		if (status != B_OK)
			return status;
		if (dead || (closing && looperThread != find_thread(NULL))) {
			locker.Unlock();
			return B_BAD_PORT_ID;
		}
		return B_OK;
	}
};

// Whether a thread that waits for another may spin a moment instead of
// sleeping: only when both can run at once.
bool SpinningPays();

// Spins until `done()` or a few microseconds have passed; what `done()`
// said last.
template <class Predicate> bool SpinUntil(Predicate done)
{
	const auto start = std::chrono::steady_clock::now();
	for (int32 round = 1;; round++) {
		if (done())
			return true;
#if defined(__x86_64__) || defined(__i386__)
		__builtin_ia32_pause();
#endif
		if (round % 64 == 0 &&
		    std::chrono::steady_clock::now() - start > std::chrono::microseconds(20))
			return done();
	}
}

// The lock of a looper's queue: recursive, as BMessageQueue::Lock() is, at
// the price of a plain mutex.
class QueueLock
{
public:
	void lock()
	{
		const pthread_t self = pthread_self();
		if (fOwner.load(std::memory_order_relaxed) == self) {
			fCount++;
			return;
		}
		fMutex.lock();
		fOwner.store(self, std::memory_order_relaxed);
		fCount = 1;
	}

	void unlock()
	{
		if (--fCount > 0)
			return;
		fOwner.store(0, std::memory_order_relaxed);
		fMutex.unlock();
	}

private:
	std::mutex fMutex;
	// Read unlocked by any thread; only the holder finds itself there (a
	// thread of Linux is never 0).
	std::atomic<pthread_t> fOwner{0};
	// The holder's alone.
	int32 fCount = 0;
};

// A link in a looper's intake, kept in the message's delivery record so
// that queueing allocates nothing.
struct IntakeNode
{
	IntakeNode* next = nullptr;
	BMessage* message = nullptr;
};

// The state behind a BMessageQueue, shared with senders that wait for room
// so that they survive the looper's deletion.
//
// Senders push onto a lock-free intake (a stack, newest first); whoever
// looks at the queue under `mutex` (the looper's thread, BMessageQueue
// callers) first moves the whole intake, oldest first, into `messages`. So a
// message is in the queue for every reader from the moment it was sent, the
// looper's thread takes a run of messages with one exchange, and senders and
// the looper never wait for each other's lock.
struct QueueCore
{
	// Marks the intake of a closed queue: nothing more gets in.
	static IntakeNode* Closed()
	{
		static IntakeNode sClosed;
		return &sClosed;
	}

	// Without `mutex`: queues `node`'s message at the end and wakes the
	// looper if it sleeps. False when the queue is closed.
	bool PushIntake(IntakeNode* node)
	{
		added.fetch_add(1, std::memory_order_relaxed);
		IntakeNode* head = intake.load(std::memory_order_relaxed);
		do {
			if (head == Closed()) {
				added.fetch_sub(1, std::memory_order_relaxed);
				return false;
			}
			node->next = head;
		} while (!intake.compare_exchange_weak(head, node, std::memory_order_seq_cst,
		                                       std::memory_order_relaxed));
		if (receiverSleeping.load(std::memory_order_seq_cst))
			_WakeReceiver();
		return true;
	}

	// Under `mutex`: queues a message past the intake (which goes first,
	// being older) and wakes the looper if it sleeps.
	void Push(BMessage* message, bool first = false)
	{
		Drain();
		if (first)
			messages.push_front(message);
		else
			messages.push_back(message);
		added.fetch_add(1, std::memory_order_seq_cst);
		if (receiverSleeping.load(std::memory_order_seq_cst))
			_WakeReceiver();
	}

	// Under `mutex`: moves the intake into `messages`, oldest first.
	void Drain()
	{
		IntakeNode* head = intake.load(std::memory_order_acquire);
		if (head == nullptr || head == Closed())
			return;
		head = intake.exchange(nullptr, std::memory_order_acq_rel);
		IntakeNode* oldest = nullptr;
		while (head != nullptr) {
			IntakeNode* next = head->next;
			head->next = oldest;
			oldest = head;
			head = next;
		}
		for (IntakeNode* node = oldest; node != nullptr; node = node->next)
			messages.push_back(node->message);
	}

	// Under `mutex`: removes the oldest message, NULL when none waits. The
	// looper's own takes wake waiting senders once half the queue is free,
	// not after every message: fewer wake-ups, longer runs for each side.
	BMessage* PopLocked(bool byLooper)
	{
		Drain();
		if (messages.empty())
			return nullptr;
		BMessage* message = messages.front();
		messages.pop_front();
		if (byLooper)
			_Taken(capacity / 2);
		else
			RemovedLocked();
		return message;
	}

	// Under `mutex`: a message left `messages` some other way.
	void RemovedLocked() { _Taken(capacity - 1); }

	// Under `mutex`: no message waits, none is in dispatch.
	bool IsIdleLocked()
	{
		Drain();
		return messages.empty() && !dispatching;
	}

	// Under `mutex`: closes the queue and hands back what it held.
	void CloseLocked(std::vector<BMessage*>& dropped)
	{
		Drain();
		closed.store(true);
		IntakeNode* head = intake.exchange(Closed(), std::memory_order_acq_rel);
		dropped.assign(messages.begin(), messages.end());
		messages.clear();
		std::vector<BMessage*> late;
		for (; head != nullptr && head != Closed(); head = head->next)
			late.push_back(head->message);
		dropped.insert(dropped.end(), late.rbegin(), late.rend());
		_WakeRoomWaiters();
	}

	// Messages queued and not yet taken out, seen from any thread.
	int64 Queued() const
	{
		return int64(added.load(std::memory_order_relaxed) - taken.load(std::memory_order_acquire));
	}

	// For senders: whether fewer than `capacity` messages wait. Reads the
	// looper's count only when the last one read says the queue is full.
	bool HasRoom()
	{
		const uint64 queuedAdded = added.load(std::memory_order_relaxed);
		if (int64(queuedAdded - takenSeen.load(std::memory_order_relaxed)) < capacity)
			return true;
		const uint64 now = taken.load(std::memory_order_acquire);
		takenSeen.store(now, std::memory_order_relaxed);
		return int64(queuedAdded - now) < capacity;
	}

	QueueLock mutex;
	std::deque<BMessage*> messages;
	// The looper's sleep and the senders' waits for room have a lock of
	// their own, never held while waking: a thread woken on a shared core
	// runs at once, and must not find the lock of the thread that woke it
	// still taken.
	std::mutex sleepLock;
	std::condition_variable messageArrived;
	std::condition_variable roomFreed;
	// BMessageQueue::Lock() from outside
	std::atomic<thread_id> holder{-1};
	int32 holds = 0;
	// The looper took a message out and works on it.
	bool dispatching = false;
	// The looper is gone: nothing more is queued.
	std::atomic<bool> closed{false};
	// The looper's state as senders need it; they may hold the queue longer
	// than the looper lives.
	std::shared_ptr<LooperLock> lock;
	std::atomic<bool> running{false};
	std::atomic<thread_id> thread{-1};
	// Senders from other threads wait while this many messages are queued.
	int32 capacity = 0;
	std::atomic<int32> roomWaiters{0};
	// The waiting senders were woken since the last one began to wait.
	std::atomic<bool> roomWoken{false};

	// Written by senders (one cache line), by the looper (the next), and
	// rarely (the last), so that a sender and a looper on two cores do not
	// pull one line back and forth per message.
	alignas(64) std::atomic<IntakeNode*> intake{nullptr};
	std::atomic<uint64> added{0};
	std::atomic<uint64> takenSeen{0};
	alignas(64) std::atomic<uint64> taken{0};
	// The looper's thread waits for a message: the first one queued wakes
	// it, the others of the same run need not.
	alignas(64) std::atomic<bool> receiverSleeping{false};

private:
	void _Taken(int64 wakeAt)
	{
		// A sender counts itself a waiter before it looks at the count, this
		// thread counts the message taken before it looks for waiters.
		taken.store(taken.load(std::memory_order_relaxed) + 1, std::memory_order_seq_cst);
		// Once per wait: the senders may run only after many more messages.
		if (roomWaiters.load(std::memory_order_seq_cst) > 0 && Queued() <= wakeAt &&
		    !roomWoken.exchange(true, std::memory_order_seq_cst))
			_WakeRoomWaiters();
	}

	void _WakeRoomWaiters()
	{
		// Passing through the lock: a waiter that saw no room is waiting.
		{
			std::lock_guard<std::mutex> guard(sleepLock);
		}
		roomFreed.notify_all();
	}

	void _WakeReceiver()
	{
		bool wake = false;
		{
			std::lock_guard<std::mutex> guard(sleepLock);
			wake = receiverSleeping.load(std::memory_order_relaxed);
			receiverSleeping.store(false, std::memory_order_relaxed);
		}
		if (wake)
			messageArrived.notify_one();
	}
};

struct MessageQueueData
{
	std::shared_ptr<QueueCore> core = std::make_shared<QueueCore>();
};

// A looper's handlers in the order added. Removal is O(1): it leaves a
// hole that is compacted away on the next indexed access, so a window that
// drops thousands of views one by one does not shift the list each time.
class HandlerList
{
public:
	void Add(BHandler* handler)
	{
		fPositions[handler] = fSlots.size();
		fSlots.push_back(handler);
	}
	bool Remove(BHandler* handler)
	{
		auto it = fPositions.find(handler);
		if (it == fPositions.end())
			return false;
		fSlots[it->second] = NULL;
		fPositions.erase(it);
		fHoles++;
		return true;
	}
	int32 Count() const { return int32(fPositions.size()); }
	BHandler* At(int32 index)
	{
		_Compact();
		return index >= 0 && index < int32(fSlots.size()) ? fSlots[index] : NULL;
	}
	int32 IndexOf(BHandler* handler)
	{
		_Compact();
		auto it = fPositions.find(handler);
		return it == fPositions.end() ? -1 : int32(it->second);
	}
	template <class Function> void ForEach(Function function) const
	{
		for (BHandler* handler : fSlots) {
			if (handler != NULL)
				function(handler);
		}
	}
	void Clear()
	{
		fSlots.clear();
		fPositions.clear();
		fHoles = 0;
	}

private:
	void _Compact()
	{
		if (fHoles == 0)
			return;
		size_t kept = 0;
		for (BHandler* handler : fSlots) {
			if (handler == NULL)
				continue;
			fPositions[handler] = kept;
			fSlots[kept++] = handler;
		}
		fSlots.resize(kept);
		fHoles = 0;
	}

	std::vector<BHandler*> fSlots;
	std::unordered_map<BHandler*, size_t> fPositions;
	size_t fHoles = 0;
};

// BLooper's private part.
struct LooperData
{
	std::shared_ptr<LooperLock> lock = std::make_shared<LooperLock>();
	std::shared_ptr<QueueCore> queue;
	std::thread thread;
	std::atomic<thread_id> threadId{-1};
	std::atomic<BHandler*> preferred{nullptr};
	// Guarded by the looper's lock, as the Be API requires of its callers.
	HandlerList handlers;
	int32 priority = 0;
	int32 capacity = 0;
	// Run() was called and the loop has not ended.
	std::atomic<bool> running{false};
	// Quit() from the looper's own thread, or the _QUIT_ message arrived.
	std::atomic<bool> quitRequested{false};
	// Another thread waits in Quit() to delete the looper itself.
	std::atomic<bool> externalQuit{false};
	// The loop runs in a thread of the looper's own (not BApplication's).
	bool ownThread = true;
};

// Tokens name handlers; a looper's token is its own handler token. Every
// lookup happens under the registry's mutex, and a looper or handler leaves
// the table before its memory is freed, so a token never resolves to a
// dangling pointer.
class LooperRegistry
{
public:
	static LooperRegistry& Default();

	// Handlers
	int32 AddHandler(BHandler* handler);
	void RemoveHandler(int32 token);
	void SetHandlerLooper(int32 token, int32 looperToken);

	// Loopers; the looper's handler token must be registered already.
	void AddLooper(BLooper* looper, int32 token, LooperData* data);
	// After this no message reaches the looper's queue and no Lock() through
	// the registry finds it.
	void RemoveLooper(int32 token);

	// The lock of a live looper, or NULL.
	std::shared_ptr<LooperLock> LockOf(const BLooper* looper);
	std::shared_ptr<LooperLock> LockOf(int32 looperToken);

	// Messenger support. A handler token of BMessenger::kPreferredHandlerToken
	// names the looper's preferred handler.
	status_t TokensFor(const BHandler* handler, const BLooper* looper, int32* looperToken,
	                   int32* handlerToken);
	bool IsValid(int32 looperToken, int32 handlerToken);
	// For holders of a handler pointer that may outlive the handler: its
	// token while it is alive, and later whether that token still names the
	// same handler, and in which looper (0: none; -1: the handler is gone).
	int32 TokenOf(const BHandler* handler);
	int32 LooperOfHandler(int32 handlerToken, const BHandler* handler);
	BHandler* Target(int32 looperToken, int32 handlerToken, BLooper** looper);
	// The looper's thread: -1 when it does not run, B_BAD_PORT_ID when gone.
	thread_id ThreadOf(int32 looperToken);
	// The handler a queued message for `handlerToken` goes to now, or NULL
	// when it left the looper. Called by the looper's thread.
	BHandler* HandlerIn(int32 looperToken, int32 handlerToken);
	// Queues `message`, which it takes over whatever happens. Senders from
	// other threads wait up to `timeout` for room while the looper runs.
	status_t Deliver(int32 looperToken, int32 handlerToken, BMessage* message, bigtime_t timeout);

	// Windows: the window layer marks its loopers so that BApplication can
	// list them. A NULL window unmarks.
	void SetWindow(BLooper* looper, BWindow* window);
	int32 CountWindows();
	BWindow* WindowAt(int32 index);
	// Every live looper in creation order.
	int32 CountLoopers();
	BLooper* LooperAt(int32 index);
	int32 CountHandlers();
	BLooper* LooperForThread(thread_id thread);
	std::vector<BMessenger> WindowMessengers();

	// Activity, for waiting until everything is idle. The counter moves
	// whenever a message is queued or finishes.
	void NoteActivity() { fActivity.fetch_add(1, std::memory_order_acq_rel); }
	uint64 Activity() const { return fActivity.load(std::memory_order_acquire); }
	// True when no running looper has a message queued or in dispatch and
	// none is quitting. Loopers that do not run are left out: nothing would
	// ever empty their queues.
	bool IsIdle();

private:
	LooperRegistry() = default;

	// A sender finds the queue full: B_OK once there is room.
	static status_t _WaitForRoom(QueueCore& queue, bigtime_t timeout);

	struct HandlerEntry
	{
		BHandler* handler;
		int32 looper;
	};
	struct LooperEntry
	{
		BLooper* looper;
		LooperData* data;
		BWindow* window;
	};

	// Lookups far outnumber changes.
	std::shared_mutex fLock;
	int32 fNextToken = 1;
	std::unordered_map<int32, HandlerEntry> fHandlers;
	std::unordered_map<int32, LooperEntry> fLoopers;
	std::unordered_map<const BLooper*, int32> fLooperTokens;
	std::vector<int32> fLooperOrder;
	std::atomic<uint64> fActivity{0};
	// Moves whenever a looper or a handler leaves or changes looper.
	std::atomic<uint64> fGeneration{1};
};

} // namespace BPrivate
