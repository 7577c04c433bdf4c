#include "MessageDelivery.h"

#include "LooperRegistry.h"

#include <Errors.h>

#include <atomic>
#include <chrono>
#include <vector>

// Every message the messaging code queues is a copy that carries a
// MessageDelivery: who it was sent to, where replies go, and, for a sender
// that waits, the slot the reply is handed over in. A message that a waiting
// sender never gets an answer to answers B_NO_REPLY when it is destroyed.

namespace BPrivate {

ReplySlot::~ReplySlot()
{
	delete reply;
}

bool ReplySlot::Fill(BMessage* message)
{
	{
		std::lock_guard<std::mutex> guard(mutex);
		if (!abandoned && reply == nullptr) {
			reply = message;
			arrived.notify_one();
			return true;
		}
	}
	delete message;
	return false;
}

BMessage* ReplySlot::Wait(bigtime_t timeout)
{
	std::unique_lock<std::mutex> guard(mutex);
	auto done = [&] { return reply != nullptr || cancelled; };
	if (timeout == B_INFINITE_TIMEOUT)
		arrived.wait(guard, done);
	else if (timeout > 0)
		arrived.wait_for(guard, std::chrono::microseconds(timeout), done);
	BMessage* result = reply;
	reply = nullptr;
	if (result == nullptr)
		abandoned = true;
	return result;
}

void ReplySlot::Cancel()
{
	std::lock_guard<std::mutex> guard(mutex);
	if (abandoned || reply != nullptr)
		return;
	cancelled = true;
	arrived.notify_one();
}

ThreadWaits& ThreadWaits::Default()
{
	// Never destroyed: threads may still wait while the process exits.
	static ThreadWaits* waits = new ThreadWaits;
	return *waits;
}

bool ThreadWaits::BeginReplyWait(thread_id self, thread_id target,
                                 const std::shared_ptr<ReplySlot>& slot)
{
	std::lock_guard<std::mutex> guard(fLock);
	auto join = fJoins.find(target);
	if (join != fJoins.end() && join->second == self)
		return false;
	fReplyWaits[self] = {target, slot};
	return true;
}

void ThreadWaits::EndReplyWait(thread_id self)
{
	std::lock_guard<std::mutex> guard(fLock);
	fReplyWaits.erase(self);
}

void ThreadWaits::BeginJoin(thread_id self, thread_id joined)
{
	std::lock_guard<std::mutex> guard(fLock);
	fJoins[self] = joined;
	auto wait = fReplyWaits.find(joined);
	if (wait != fReplyWaits.end() && wait->second.target == self)
		wait->second.slot->Cancel();
}

void ThreadWaits::EndJoin(thread_id self)
{
	std::lock_guard<std::mutex> guard(fLock);
	fJoins.erase(self);
}

MessageDelivery::~MessageDelivery()
{
	delete previous;
}

#if defined(__SANITIZE_ADDRESS__)
#define DELIVERY_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DELIVERY_POOL 0
#endif
#endif
#ifndef DELIVERY_POOL
#define DELIVERY_POOL 1
#endif

#if DELIVERY_POOL

namespace {

// The sender's thread makes a record and the receiver's frees it: each
// thread keeps what it freed, and hands it on to the others in chains
// through a shared depot, one lock per chain. (Not under AddressSanitizer,
// so that it still sees every record freed.)
struct FreeRecord
{
	FreeRecord* next;
};

const int32 kChainLength = 64;
const size_t kDepotChains = 64;

struct Depot
{
	std::mutex lock;
	std::vector<FreeRecord*> chains;
	std::atomic<size_t> count{0};
};

Depot& depot()
{
	// Never destroyed: loopers may still free records while the process
	// exits.
	static Depot* sDepot = new Depot;
	return *sDepot;
}

enum CacheState
{
	kUnused,
	kReady,
	kGone
};

struct RecordCache
{
	FreeRecord* head;
	int32 count;
	CacheState state;
};

__attribute__((tls_model("initial-exec"))) thread_local RecordCache tCache = {nullptr, 0, kUnused};

// Empties the thread's cache when it ends; later frees go to the heap.
struct RecordCacheGuard
{
	RecordCacheGuard() { tCache.state = kReady; }
	~RecordCacheGuard()
	{
		while (tCache.head != nullptr) {
			FreeRecord* record = tCache.head;
			tCache.head = record->next;
			::operator delete(record);
		}
		tCache.count = 0;
		tCache.state = kGone;
	}
	void Use() {}
};

thread_local RecordCacheGuard tCacheGuard;

} // namespace

void* MessageDelivery::operator new(size_t size)
{
	RecordCache& cache = tCache;
	if (size == sizeof(MessageDelivery) && cache.state != kGone) {
		if (cache.head == nullptr && depot().count.load(std::memory_order_relaxed) > 0) {
			Depot& shared = depot();
			std::lock_guard<std::mutex> guard(shared.lock);
			if (!shared.chains.empty()) {
				cache.head = shared.chains.back();
				cache.count = kChainLength;
				shared.chains.pop_back();
				shared.count.store(shared.chains.size(), std::memory_order_relaxed);
			}
		}
		if (cache.head != nullptr) {
			FreeRecord* record = cache.head;
			cache.head = record->next;
			cache.count--;
			return record;
		}
	}
	return ::operator new(size);
}

void MessageDelivery::operator delete(void* block, size_t size)
{
	if (block == nullptr)
		return;
	RecordCache& cache = tCache;
	if (size != sizeof(MessageDelivery) || cache.state == kGone) {
		::operator delete(block);
		return;
	}
	if (cache.state == kUnused)
		tCacheGuard.Use();
	if (cache.count == kChainLength) {
		FreeRecord* chain = cache.head;
		cache.head = nullptr;
		cache.count = 0;
		Depot& shared = depot();
		{
			std::lock_guard<std::mutex> guard(shared.lock);
			if (shared.chains.size() < kDepotChains) {
				shared.chains.push_back(chain);
				shared.count.store(shared.chains.size(), std::memory_order_relaxed);
				chain = nullptr;
			}
		}
		while (chain != nullptr) {
			FreeRecord* record = chain;
			chain = record->next;
			::operator delete(record);
		}
	}
	FreeRecord* record = static_cast<FreeRecord*>(block);
	record->next = cache.head;
	cache.head = record;
	cache.count++;
}

#else

void* MessageDelivery::operator new(size_t size)
{
	return ::operator new(size);
}

void MessageDelivery::operator delete(void* block, size_t)
{
	::operator delete(block);
}

#endif

namespace {

// Messages on their way back to the thread that sent them. A bin outlives
// its thread: it is handed to the next thread that sends, so a looper that
// still holds a pointer to it never touches freed memory.
//
// A thread keeps at most this many of its messages out (queued, in
// dispatch, or back and not yet freed); past that, what it sends is freed
// where it is handled, as any other message.
const int64 kMaxOutstanding = 256;
// How often a sender with nothing taken back looks whether some came back.
const int32 kSendsPerCollect = 8;

} // namespace

struct SenderBin
{
	// Written by receivers, taken by the owner.
	std::atomic<IntakeNode*> returned{nullptr};
	// Messages of this bin freed by other threads (rare: detached ones, or
	// dropped from a queue).
	alignas(64) std::atomic<int64> lost{0};
	// The owner's alone, on a line of their own.
	alignas(64) IntakeNode* taken = nullptr;
	int64 issued = 0;
	int64 freed = 0;
	int32 sends = 0;
	SenderBin* nextFree = nullptr;

	int64 Outstanding() const { return issued - freed - lost.load(std::memory_order_relaxed); }
};

namespace {

struct BinDepot
{
	std::mutex lock;
	SenderBin* free = nullptr;
};

BinDepot& binDepot()
{
	// Never destroyed, nor are the bins: loopers may still return messages
	// while the process exits.
	static BinDepot* sDepot = new BinDepot;
	return *sDepot;
}

// Initial-exec: read per message; a small part of the static TLS block.
__attribute__((tls_model("initial-exec"))) thread_local SenderBin* tBin = nullptr;
__attribute__((tls_model("initial-exec"))) thread_local bool tBinGone = false;

// Frees up to `count` returned messages, taking in what came back when
// nothing is left. Their deletion counts them as freed.
void collect(SenderBin* bin, int32 count)
{
	if (bin->taken == nullptr) {
		IntakeNode* head = bin->returned.load(std::memory_order_relaxed);
		if (head == nullptr || head == QueueCore::Closed())
			return;
		bin->taken = bin->returned.exchange(nullptr, std::memory_order_acquire);
	}
	for (int32 i = 0; bin->taken != nullptr && i < count; i++) {
		IntakeNode* node = bin->taken;
		bin->taken = node->next;
		delete node->message;
	}
}

struct BinGuard
{
	BinGuard() {}
	~BinGuard()
	{
		SenderBin* bin = tBin;
		if (bin == nullptr) {
			tBinGone = true;
			return;
		}
		// Closed first, so that nothing more arrives, then emptied.
		IntakeNode* head = bin->returned.exchange(QueueCore::Closed(), std::memory_order_acquire);
		while (head != nullptr && head != QueueCore::Closed()) {
			IntakeNode* next = head->next;
			delete head->message;
			head = next;
		}
		while (bin->taken != nullptr) {
			IntakeNode* node = bin->taken;
			bin->taken = node->next;
			delete node->message;
		}
		tBin = nullptr;
		tBinGone = true;
		BinDepot& depot = binDepot();
		std::lock_guard<std::mutex> guard(depot.lock);
		bin->nextFree = depot.free;
		depot.free = bin;
	}
	void Use() {}
};

thread_local BinGuard tBinGuard;

SenderBin* ownBin()
{
	if (tBin != nullptr || tBinGone)
		return tBin;
	SenderBin* bin = nullptr;
	{
		BinDepot& depot = binDepot();
		std::lock_guard<std::mutex> guard(depot.lock);
		bin = depot.free;
		if (bin != nullptr)
			depot.free = bin->nextFree;
	}
	if (bin == nullptr)
		bin = new SenderBin;
	// Messages of the thread before still out count as lost to this one.
	bin->lost.store(0, std::memory_order_relaxed);
	bin->issued = 0;
	bin->freed = 0;
	bin->sends = 0;
	bin->returned.store(nullptr, std::memory_order_release);
	tBinGuard.Use();
	tBin = bin;
	return bin;
}

} // namespace

void MessageDelivery::Dispose(BMessage* message)
{
	MessageDelivery* delivery = message != NULL ? message->fDelivery : NULL;
	SenderBin* home = delivery != NULL ? delivery->home : NULL;
	if (home == NULL || home == tBin || delivery->waiter != NULL) {
		delete message;
		return;
	}
	delivery->intake.message = message;
	IntakeNode* head = home->returned.load(std::memory_order_relaxed);
	do {
		if (head == QueueCore::Closed()) {
			delete message;
			return;
		}
		delivery->intake.next = head;
	} while (!home->returned.compare_exchange_weak(
	    head, &delivery->intake, std::memory_order_release, std::memory_order_relaxed));
}

void MessageDelivery::CollectReturned()
{
	SenderBin* bin = tBin;
	if (bin == nullptr)
		return;
	do
		collect(bin, int32(kMaxOutstanding));
	while (bin->taken != nullptr);
}

static void noteReleased(SenderBin* home)
{
	if (home == tBin)
		home->freed++;
	else
		home->lost.fetch_add(1, std::memory_order_relaxed);
}

static SenderBin* sendingBin()
{
	SenderBin* bin = ownBin();
	if (bin == nullptr)
		return nullptr;
	// What came back is looked for now and then, not at every message: a
	// receiver may be writing there on another core.
	const int64 outstanding = bin->Outstanding();
	if (bin->taken != nullptr || ++bin->sends >= kSendsPerCollect) {
		bin->sends = 0;
		// One for the one sent, two while many are out, so that they drain.
		collect(bin, outstanding > kMaxOutstanding / 2 ? 2 : 1);
	}
	if (outstanding >= kMaxOutstanding)
		return nullptr;
	bin->issued++;
	return bin;
}

BMessenger MessageDelivery::MakeMessenger(int32 looperToken, int32 handlerToken)
{
	BMessenger messenger;
	messenger.fLooperToken = looperToken;
	messenger.fHandlerToken = handlerToken;
	return messenger;
}

status_t MessageDelivery::_Queue(const BMessenger& target, BMessage* copy, bigtime_t timeout)
{
	MessageDelivery* delivery = copy->fDelivery;
	delivery->target = target.fHandlerToken;
	delivery->delivered = true;
	return LooperRegistry::Default().Deliver(target.fLooperToken, target.fHandlerToken, copy,
	                                         timeout);
}

status_t MessageDelivery::Send(const BMessenger& target, const BMessage* message,
                               const BMessenger& replyTo, bigtime_t timeout)
{
	if (message == NULL)
		return B_BAD_VALUE;
	if (target.fLooperToken == 0)
		return B_BAD_PORT_ID;
	SenderBin* home = sendingBin();
	BMessage* copy = new BMessage(*message);
	copy->fDelivery = new MessageDelivery;
	copy->fDelivery->replyTo = replyTo;
	copy->fDelivery->home = home;
	return _Queue(target, copy, timeout);
}

status_t MessageDelivery::SendDropped(const BMessenger& target, const BMessage* message,
                                      const BMessenger& replyTo, BPoint where, BPoint offset)
{
	if (message == NULL)
		return B_BAD_VALUE;
	if (target.fLooperToken == 0)
		return B_BAD_PORT_ID;
	BMessage* copy = new BMessage(*message);
	copy->fDelivery = new MessageDelivery;
	copy->fDelivery->replyTo = replyTo;
	copy->fDelivery->dropped = true;
	copy->fDelivery->dropPoint = where;
	copy->fDelivery->dropOffset = offset;
	return _Queue(target, copy, B_INFINITE_TIMEOUT);
}

status_t MessageDelivery::SendFromOtherProcess(const BMessenger& target, const BMessage* message)
{
	if (target.fLooperToken == 0)
		return B_BAD_PORT_ID;
	BMessage* copy = new BMessage(*message);
	copy->fDelivery = new MessageDelivery;
	copy->fDelivery->remote = true;
	return _Queue(target, copy, B_INFINITE_TIMEOUT);
}

void MessageDelivery::_TakeReply(BMessage* from, BMessage* into)
{
	*into = *from;
	into->fDelivery = from->fDelivery;
	from->fDelivery = NULL;
	delete from;
}

status_t MessageDelivery::SendAndWait(const BMessenger& target, const BMessage* message,
                                      BMessage* reply, bigtime_t deliveryTimeout,
                                      bigtime_t replyTimeout)
{
	if (message == NULL || reply == NULL)
		return B_BAD_VALUE;
	if (target.fLooperToken == 0)
		return B_BAD_PORT_ID;
	thread_id looperThread = LooperRegistry::Default().ThreadOf(target.fLooperToken);
	if (looperThread == B_BAD_PORT_ID)
		return B_BAD_PORT_ID;
	// The looper could only answer after this thread returned.
	if (looperThread == find_thread(NULL))
		return B_MESSAGE_TO_SELF;

	auto slot = std::make_shared<ReplySlot>();
	ThreadWaits& waits = ThreadWaits::Default();
	const thread_id self = find_thread(NULL);
	// The looper's thread waits in Quit() for ours to end.
	if (!waits.BeginReplyWait(self, looperThread, slot))
		return B_WOULD_BLOCK;
	BMessage* copy = new BMessage(*message);
	copy->fDelivery = new MessageDelivery;
	copy->fDelivery->waiter = slot;
	status_t status = _Queue(target, copy, deliveryTimeout);
	BMessage* answer = status == B_OK ? slot->Wait(replyTimeout) : NULL;
	waits.EndReplyWait(self);
	if (status != B_OK)
		return status;
	if (answer == NULL)
		return slot->cancelled ? B_WOULD_BLOCK : B_TIMED_OUT;
	_TakeReply(answer, reply);
	return B_OK;
}

status_t MessageDelivery::Reply(BMessage* original, const BMessage* reply,
                                const BMessenger& replyTo,
                                const std::shared_ptr<ReplySlot>& waitFor, bigtime_t timeout)
{
	MessageDelivery* delivery = original->fDelivery;
	if (reply == NULL)
		return B_BAD_VALUE;
	if (delivery == NULL || !delivery->delivered)
		return B_BAD_REPLY;
	if (delivery->replied)
		return B_DUPLICATE_REPLY;

	BMessenger destination;
	if (delivery->waiter == NULL) {
		destination = delivery->replyTo;
		// Be sends replies that have nowhere else to go to the application.
		if (destination.fLooperToken == 0)
			destination = ApplicationMessenger();
		if (destination.fLooperToken == 0)
			return B_BAD_REPLY;
		if (waitFor != NULL &&
		    LooperRegistry::Default().ThreadOf(destination.fLooperToken) == find_thread(NULL))
			return B_MESSAGE_TO_SELF;
	}

	BMessage* copy = new BMessage(*reply);
	MessageDelivery* answer = new MessageDelivery;
	copy->fDelivery = answer;
	answer->isReply = true;
	answer->delivered = true;
	answer->replyTo = replyTo;
	answer->waiter = waitFor;
	answer->previous = new BMessage(*original);

	if (delivery->waiter != NULL) {
		delivery->replied = true;
		// A sender that gave up waiting is no error of the replier's.
		delivery->waiter->Fill(copy);
		return B_OK;
	}
	status_t status = _Queue(destination, copy, timeout);
	if (status == B_OK)
		delivery->replied = true;
	return status;
}

status_t MessageDelivery::Forward(BMessage* message, const BMessenger& target)
{
	if (message == NULL)
		return B_BAD_VALUE;
	if (target.fLooperToken == 0)
		return B_BAD_PORT_ID;
	BMessage* copy = new BMessage(*message);
	copy->fDelivery = message->fDelivery != NULL ? message->fDelivery : new MessageDelivery;
	message->fDelivery = NULL;
	// A copy that cannot be queued is dropped, answering a waiting sender.
	return _Queue(target, copy, B_INFINITE_TIMEOUT);
}

void MessageDelivery::MarkDropped(BMessage* message, BPoint where, BPoint offset)
{
	if (message->fDelivery == NULL)
		message->fDelivery = new MessageDelivery;
	message->fDelivery->dropped = true;
	message->fDelivery->dropPoint = where;
	message->fDelivery->dropOffset = offset;
}

} // namespace BPrivate

using BPrivate::MessageDelivery;
using BPrivate::ReplySlot;

void BMessage::_ReleaseDelivery()
{
	MessageDelivery* delivery = fDelivery;
	if (delivery == NULL)
		return;
	fDelivery = NULL;
	if (delivery->waiter != NULL && !delivery->replied) {
		// Nobody answered: tell the waiting sender so.
		BMessage* noReply = new BMessage(B_NO_REPLY);
		MessageDelivery* answer = new MessageDelivery;
		answer->isReply = true;
		answer->delivered = true;
		noReply->fDelivery = answer;
		delivery->waiter->Fill(noReply);
	}
	if (delivery->home != NULL)
		noteReleased(delivery->home);
	delete delivery;
}

bool BMessage::WasDelivered() const
{
	return fDelivery != NULL && fDelivery->delivered;
}

bool BMessage::IsSourceWaiting() const
{
	return fDelivery != NULL && fDelivery->waiter != NULL && !fDelivery->replied;
}

bool BMessage::IsSourceRemote() const
{
	return fDelivery != NULL && fDelivery->remote;
}

bool BMessage::IsReply() const
{
	return fDelivery != NULL && fDelivery->isReply;
}

BMessenger BMessage::ReturnAddress() const
{
	return fDelivery != NULL ? fDelivery->replyTo : BMessenger();
}

const BMessage* BMessage::Previous() const
{
	return fDelivery != NULL ? fDelivery->previous : NULL;
}

bool BMessage::WasDropped() const
{
	return fDelivery != NULL && fDelivery->dropped;
}

BPoint BMessage::DropPoint(BPoint* offset) const
{
	const bool dropped = WasDropped();
	if (offset != NULL)
		*offset = dropped ? fDelivery->dropOffset : BPoint();
	return dropped ? fDelivery->dropPoint : BPoint();
}

status_t BMessage::SendReply(uint32 command, BHandler* replyTo)
{
	BMessage reply(command);
	return SendReply(&reply, replyTo);
}

status_t BMessage::SendReply(BMessage* reply, BHandler* replyTo, bigtime_t timeout)
{
	BMessenger returnAddress;
	if (replyTo != NULL) {
		status_t status;
		returnAddress = BMessenger(replyTo, NULL, &status);
		if (status != B_OK)
			return status;
	}
	return SendReply(reply, returnAddress, timeout);
}

status_t BMessage::SendReply(BMessage* reply, BMessenger replyTo, bigtime_t timeout)
{
	return MessageDelivery::Reply(this, reply, replyTo, NULL, timeout);
}

status_t BMessage::SendReply(uint32 command, BMessage* replyToReply)
{
	BMessage reply(command);
	return SendReply(&reply, replyToReply);
}

status_t BMessage::SendReply(BMessage* reply, BMessage* replyToReply, bigtime_t sendTimeout,
                             bigtime_t replyTimeout)
{
	if (replyToReply == NULL)
		return B_BAD_VALUE;
	auto slot = std::make_shared<ReplySlot>();
	status_t status = MessageDelivery::Reply(this, reply, BMessenger(), slot, sendTimeout);
	if (status != B_OK)
		return status;
	BMessage* answer = slot->Wait(replyTimeout);
	if (answer == NULL)
		return B_TIMED_OUT;
	*replyToReply = *answer;
	replyToReply->fDelivery = answer->fDelivery;
	answer->fDelivery = NULL;
	delete answer;
	return B_OK;
}
