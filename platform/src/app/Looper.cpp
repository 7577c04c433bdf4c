#include <Looper.h>

#include "LooperRegistry.h"
#include "MessageDelivery.h"
#include "Scripting.h"

#include <List.h>
#include <Message.h>
#include <MessageFilter.h>
#include <MessageQueue.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

using BPrivate::IntakeNode;
using BPrivate::LooperData;
using BPrivate::LooperRegistry;
using BPrivate::MessageDelivery;
using BPrivate::QueueCore;
using BPrivate::QueueLock;
using BPrivate::ThreadWaits;

// How often filters may hand a message on to yet another handler before the
// looper gives up on it; a filter that retargets in a circle would loop.
static const int32 kMaxRetargets = 16;

B_REGISTER_ARCHIVABLE(BLooper);

BLooper::BLooper(const char* name, int32 priority, int32 portCapacity) : BHandler(name)
{
	_InitData(priority, portCapacity);
}

BLooper::BLooper(BMessage* archive) : BHandler(archive)
{
	int32 priority = B_NORMAL_PRIORITY;
	int32 capacity = B_LOOPER_PORT_DEFAULT_CAPACITY;
	if (archive != NULL) {
		priority = archive->GetInt32("_prio", priority);
		capacity = archive->GetInt32("_port_cap", capacity);
	}
	_InitData(priority, capacity);
}

void BLooper::_InitData(int32 priority, int32 portCapacity)
{
	fData = new LooperData;
	fQueue = new BMessageQueue;
	fCommonFilters = NULL;
	fLastMessage = NULL;

	fData->queue = fQueue->fData->core;
	fData->queue->lock = fData->lock;
	fData->priority = priority;
	fData->capacity = portCapacity > 0 ? portCapacity : B_LOOPER_PORT_DEFAULT_CAPACITY;
	fData->queue->capacity = fData->capacity;

	// The creator holds the lock until Run().
	fData->lock->locker.Lock();
	fData->handlers.Add(this);
	_SetLooper(this);
	LooperRegistry::Default().AddLooper(this, fToken, fData);
}

BLooper::~BLooper()
{
	LooperData* data = fData;
	const thread_id self = find_thread(NULL);
	if (data->running && data->ownThread && data->threadId != self && data->thread.joinable()) {
		debugger("BLooper: a running looper was deleted; Quit() it instead");
		data->externalQuit = true;
		_RequestQuit();
		while (data->lock->locker.IsLocked())
			data->lock->locker.Unlock();
		data->thread.join();
	}

	// Nobody may be inside the looper while it goes.
	if (!data->lock->locker.IsLocked())
		data->lock->locker.Lock();
	data->lock->dead = true;
	LooperRegistry::Default().RemoveLooper(fToken);

	data->handlers.ForEach([this](BHandler* handler) {
		if (handler == this)
			return;
		handler->_SetLooper(NULL);
		if (handler->fNextHandler == this)
			handler->fNextHandler = NULL;
	});
	data->handlers.Clear();
	_SetLooper(NULL);

	_DeleteMessages();
	SetCommonFilterList(NULL);
	delete fQueue;

	// Threads that waited for the lock wake up, see it dead and give up.
	while (data->lock->locker.IsLocked())
		data->lock->locker.Unlock();
	if (data->thread.joinable())
		data->thread.detach();
	delete data;
}

void BLooper::_DeleteMessages()
{
	std::vector<BMessage*> dropped;
	{
		QueueCore& queue = *fData->queue;
		std::lock_guard<QueueLock> guard(queue.mutex);
		queue.CloseLocked(dropped);
	}
	// Outside the lock: a dropped message answers a waiting sender.
	for (BMessage* message : dropped)
		delete message;
}

BArchivable* BLooper::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BLooper"))
		return NULL;
	return new BLooper(archive);
}

status_t BLooper::Archive(BMessage* archive, bool deep) const
{
	status_t status = BHandler::Archive(archive, deep);
	if (status == B_OK)
		status = archive->AddInt32("_prio", fData->priority);
	if (status == B_OK)
		status = archive->AddInt32("_port_cap", fData->capacity);
	return status;
}

status_t BLooper::PostMessage(uint32 command)
{
	BMessage message(command);
	return PostMessage(&message, this, NULL);
}

status_t BLooper::PostMessage(BMessage* message)
{
	return PostMessage(message, this, NULL);
}

status_t BLooper::PostMessage(uint32 command, BHandler* handler, BHandler* replyTo)
{
	BMessage message(command);
	return PostMessage(&message, handler, replyTo);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo)
{
	BMessenger target;
	status_t status = target.SetTo(handler, this);
	if (status == B_MISMATCHED_VALUES)
		return B_BAD_HANDLER;
	if (status != B_OK)
		return status;
	BMessenger returnAddress;
	if (replyTo != NULL)
		returnAddress.SetTo(replyTo);
	return MessageDelivery::Send(target, message, returnAddress, B_INFINITE_TIMEOUT);
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message->what == B_QUIT_REQUESTED && handler == this) {
		_QuitRequested(message);
		return;
	}
	handler->MessageReceived(message);
}

static property_info sLooperProperties[] = {{"Handler",
                                             {},
                                             {B_INDEX_SPECIFIER, B_REVERSE_INDEX_SPECIFIER, 0},
                                             "A handler of the looper by index.",
                                             0,
                                             {},
                                             {},
                                             {}},
                                            {"Handler",
                                             {B_COUNT_PROPERTIES, 0},
                                             {B_DIRECT_SPECIFIER, 0},
                                             "Returns the number of handlers.",
                                             0,
                                             {B_INT32_TYPE},
                                             {},
                                             {}},
                                            {"Handlers",
                                             {B_GET_PROPERTY, 0},
                                             {B_DIRECT_SPECIFIER, 0},
                                             "Returns messengers to every handler.",
                                             0,
                                             {B_MESSENGER_TYPE},
                                             {},
                                             {}},
                                            {}};

BHandler* BLooper::ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier, int32 what,
                                    const char* property)
{
	BPropertyInfo info(sLooperProperties);
	const int32 match = info.FindMatch(message, index, specifier, what, property);
	if (match == 0) {
		int32 position = -1;
		if (specifier->FindInt32("index", &position) == B_OK && what == B_REVERSE_INDEX_SPECIFIER)
			position = CountHandlers() - 1 - position;
		BHandler* handler =
		    position >= 0 && position < CountHandlers() ? HandlerAt(position) : NULL;
		if (handler == NULL) {
			BPrivate::ReplyScriptingError(message, B_BAD_INDEX, "No such handler");
			return NULL;
		}
		message->PopSpecifier();
		return handler;
	}
	if (match > 0)
		return this;
	return BHandler::ResolveSpecifier(message, index, specifier, what, property);
}

status_t BLooper::GetSupportedSuites(BMessage* data)
{
	if (data == NULL)
		return B_BAD_VALUE;
	status_t status = data->AddString("suites", "suite/vnd.Be-looper");
	if (status == B_OK)
		status = BPrivate::AddPropertyTable(data, sLooperProperties);
	if (status != B_OK)
		return status;
	return BHandler::GetSupportedSuites(data);
}

void BLooper::MessageReceived(BMessage* message)
{
	const char* property;
	if ((message->what == B_COUNT_PROPERTIES || message->what == B_GET_PROPERTY) &&
	    BPrivate::IsDirectPropertyRequest(message, &property)) {
		BMessage reply(B_REPLY);
		bool handled = false;
		if (message->what == B_COUNT_PROPERTIES && strcmp(property, "Handler") == 0) {
			reply.AddInt32("result", CountHandlers());
			handled = true;
		} else if (message->what == B_GET_PROPERTY && strcmp(property, "Handlers") == 0) {
			for (int32 i = 0; i < CountHandlers(); i++)
				reply.AddMessenger("result", BMessenger(HandlerAt(i)));
			handled = true;
		}
		if (handled) {
			BPrivate::ReplyScriptingResult(message, &reply);
			return;
		}
	}
	BHandler::MessageReceived(message);
}

BMessage* BLooper::CurrentMessage() const
{
	return fLastMessage;
}

BMessage* BLooper::DetachCurrentMessage()
{
	BMessage* message = fLastMessage;
	fLastMessage = NULL;
	return message;
}

BMessageQueue* BLooper::MessageQueue() const
{
	return fQueue;
}

bool BLooper::IsMessageWaiting() const
{
	return !fQueue->IsEmpty();
}

void BLooper::AddHandler(BHandler* handler)
{
	if (handler == NULL || handler->fLooper == this)
		return;
	if (handler->fLooper != NULL) {
		debugger("BLooper::AddHandler(): the handler belongs to another looper");
		return;
	}
	fData->handlers.Add(handler);
	handler->_SetLooper(this);
	if (handler->fNextHandler == NULL)
		handler->fNextHandler = this;
}

bool BLooper::RemoveHandler(BHandler* handler)
{
	if (handler == NULL || handler == this || handler->fLooper != this)
		return false;
	fData->handlers.Remove(handler);
	handler->_SetLooper(NULL);
	if (handler->fNextHandler == this)
		handler->fNextHandler = NULL;
	BHandler* expected = handler;
	fData->preferred.compare_exchange_strong(expected, nullptr);
	return true;
}

int32 BLooper::CountHandlers() const
{
	return fData->handlers.Count();
}

BHandler* BLooper::HandlerAt(int32 index) const
{
	return fData->handlers.At(index);
}

int32 BLooper::IndexOf(BHandler* handler) const
{
	return fData->handlers.IndexOf(handler);
}

BHandler* BLooper::PreferredHandler() const
{
	return fData->preferred.load();
}

void BLooper::SetPreferredHandler(BHandler* handler)
{
	if (handler != NULL && handler->fLooper != this)
		handler = NULL;
	fData->preferred.store(handler);
}

thread_id BLooper::Run()
{
	LooperData* data = fData;
	if (data->running || data->thread.joinable())
		return B_ALREADY_RUNNING;
	data->ownThread = true;
	data->running = true;
	data->queue->running = true;

	// The new thread waits until its std::thread object is in place (it
	// detaches it when it quits) and reports its id.
	struct Handshake
	{
		std::mutex lock;
		std::condition_variable changed;
		bool assigned = false;
		thread_id id = -1;
	};
	auto handshake = std::make_shared<Handshake>();
	data->thread = std::thread([this, handshake] {
		const thread_id self = find_thread(NULL);
		fData->threadId = self;
		fData->queue->thread = self;
		fData->lock->looperThread = self;
		char name[16] = {};
		if (Name() != NULL)
			strncpy(name, Name(), sizeof(name) - 1);
		pthread_setname_np(pthread_self(), name[0] != '\0' ? name : "looper");
		{
			std::unique_lock<std::mutex> guard(handshake->lock);
			handshake->id = self;
			handshake->changed.notify_all();
			handshake->changed.wait(guard, [&] { return handshake->assigned; });
		}
		_ThreadMain();
	});
	thread_id id;
	{
		std::unique_lock<std::mutex> guard(handshake->lock);
		handshake->assigned = true;
		handshake->changed.notify_all();
		handshake->changed.wait(guard, [&] { return handshake->id != -1; });
		id = handshake->id;
	}

	// The creator's lock from the constructor.
	if (data->lock->locker.IsLocked())
		data->lock->locker.Unlock();
	return id;
}

void BLooper::_ThreadMain()
{
	_Loop();
	LooperData* data = fData;
	if (data->externalQuit) {
		// The thread in Quit() deletes the looper once this one has ended.
		while (data->lock->locker.IsLocked())
			data->lock->locker.Unlock();
		return;
	}
	data->thread.detach();
	delete this;
}

// Another thread waits in Lock(): the looper lets it in between messages.
static bool someoneWaits(const BLocker& locker)
{
	return locker.CountLockRequests() > locker.CountLocks();
}

void BLooper::_Loop()
{
	std::shared_ptr<BPrivate::LooperLock> lock = fData->lock;
	std::shared_ptr<QueueCore> queue = fData->queue;
	LooperRegistry& registry = LooperRegistry::Default();
	const bool spin = BPrivate::SpinningPays();
	// The lock is kept from one message to the next while messages wait and
	// nobody else asks for it: one Lock() per run, not per message.
	bool locked = false;
	for (;;) {
		BMessage* message = NULL;
		if (locked) {
			{
				std::lock_guard<QueueLock> guard(queue->mutex);
				message = queue->PopLocked(true);
			}
			// A sender's next message is often a moment away. With a core to
			// itself the looper waits for it a little; sharing one, it lets
			// the sender run on first, so that the sender need not wake it
			// (a woken looper takes the core at once, for one message).
			if (message == NULL) {
				if (spin) {
					const uint64 seen = queue->added.load(std::memory_order_relaxed);
					BPrivate::SpinUntil([&] {
						return queue->added.load(std::memory_order_relaxed) != seen ||
						       someoneWaits(lock->locker);
					});
				} else {
					sched_yield();
				}
				if (!someoneWaits(lock->locker)) {
					std::lock_guard<QueueLock> guard(queue->mutex);
					message = queue->PopLocked(true);
				}
			}
			if (message == NULL) {
				lock->locker.Unlock();
				locked = false;
			}
		}
		if (message == NULL) {
			registry.NoteActivity();
			MessageDelivery::CollectReturned();
			std::unique_lock<QueueLock> guard(queue->mutex);
			queue->dispatching = false;
			for (;;) {
				message = queue->PopLocked(true);
				if (message != NULL)
					break;
				const uint64 seen = queue->added.load(std::memory_order_seq_cst);
				guard.unlock();
				{
					// Set again before every wait: a message queued and taken
					// away by someone else before this thread ran must not
					// leave it asleep unwakeable. A sender looks at the flag
					// after queueing, this thread at the intake and the
					// count after setting it, so one of them sees the other.
					std::unique_lock<std::mutex> sleep(queue->sleepLock);
					queue->receiverSleeping.store(true, std::memory_order_seq_cst);
					IntakeNode* head = queue->intake.load(std::memory_order_seq_cst);
					if ((head == NULL || head == QueueCore::Closed()) &&
					    queue->added.load(std::memory_order_seq_cst) == seen)
						queue->messageArrived.wait(sleep);
					queue->receiverSleeping.store(false, std::memory_order_relaxed);
				}
				guard.lock();
			}
			queue->dispatching = true;
		}
		if (!locked) {
			lock->locker.Lock();
			locked = true;
		}
		_DispatchOne(message);
		// Quitting keeps the lock: nobody gets in before the looper is gone.
		if (fData->quitRequested)
			break;
		if (someoneWaits(lock->locker)) {
			lock->locker.Unlock();
			locked = false;
		}
	}
	registry.NoteActivity();
}

// Walks the message's specifiers down from `target`. A handler in another
// looper gets the message forwarded and goes on from there.
static BHandler* resolveSpecifiers(BLooper* looper, BMessage* message, BHandler* target)
{
	// More steps than any real path of handlers: a handler that keeps
	// handing on without popping would loop.
	for (int32 step = 0; step < 64; step++) {
		int32 index;
		int32 form;
		const char* property;
		BMessage specifier;
		if (message->GetCurrentSpecifier(&index, &specifier, &form, &property) != B_OK)
			return target;
		BHandler* next = target->ResolveSpecifier(message, index, &specifier, form, property);
		if (next == NULL)
			return NULL;
		// The application hands out windows that their own threads may be
		// deleting: only the registry is asked about them.
		status_t status;
		BMessenger messenger(next, NULL, &status);
		if (status != B_OK)
			return NULL;
		BLooper* owner = NULL;
		messenger.Target(&owner);
		if (owner != looper) {
			MessageDelivery::Forward(message, messenger);
			return NULL;
		}
		int32 after = -1;
		message->GetCurrentSpecifier(&after);
		if (next == target && after == index)
			return target;
		target = next;
	}
	return NULL;
}

void BLooper::_DispatchOne(BMessage* message)
{
	if (message->what == _QUIT_) {
		fData->quitRequested = true;
		delete message;
		return;
	}

	const MessageDelivery* delivery = MessageDelivery::Of(message);
	const int32 token =
	    delivery != NULL ? delivery->target : int32(BMessenger::kPreferredHandlerToken);
	BHandler* target;
	const bool usedPreferred = token == BMessenger::kPreferredHandlerToken;
	if (usedPreferred) {
		target = fData->preferred.load();
		if (target == NULL)
			target = this;
	} else if (token == fToken) {
		target = this;
	} else {
		// NULL when the handler left the looper since: the message is dropped.
		target = LooperRegistry::Default().HandlerIn(fToken, token);
	}

	BMessage* previous = fLastMessage;
	fLastMessage = message;
	if (target != NULL)
		target = _DetermineTarget(message, target, usedPreferred);
	if (target != NULL && message->HasSpecifiers())
		target = resolveSpecifiers(this, message, target);
	if (target != NULL)
		target = _TopLevelFilter(message, target);
	if (target != NULL)
		DispatchMessage(message, target);
	BMessage* done = fLastMessage;
	fLastMessage = previous;
	MessageDelivery::Dispose(done);
}

BHandler* BLooper::_DetermineTarget(BMessage*, BHandler* target, bool)
{
	return target;
}

BHandler* BLooper::_TopLevelFilter(BMessage* message, BHandler* target)
{
	// Most messages meet no filter at all.
	if (fCommonFilters == NULL && target->fFilters == NULL && target->fLooper == this)
		return target;
	target = _ApplyFilters(fCommonFilters, message, target);
	if (target == NULL)
		return NULL;
	return _HandlerFilter(message, target);
}

BHandler* BLooper::_HandlerFilter(BMessage* message, BHandler* target)
{
	for (int32 pass = 0; target != NULL; pass++) {
		// Filters may hand a message only to handlers of this looper.
		if (target->fLooper != this || pass == kMaxRetargets)
			return NULL;
		BHandler* before = target;
		target = _ApplyFilters(target->fFilters, message, target);
		if (target == before)
			break;
	}
	return target;
}

BHandler* BLooper::_ApplyFilters(BList* filters, BMessage* message, BHandler* target)
{
	if (filters == NULL)
		return target;
	for (int32 i = 0; i < filters->CountItems() && target != NULL; i++) {
		BMessageFilter* filter = static_cast<BMessageFilter*>(filters->ItemAt(i));
		BHandler* newTarget = target;
		if (filter->_Apply(message, &newTarget) == B_SKIP_MESSAGE)
			return NULL;
		target = newTarget;
	}
	return target;
}

void BLooper::_QuitRequested(BMessage* message)
{
	const bool quit = QuitRequested();
	if (message->IsSourceWaiting()) {
		BMessage reply(B_REPLY);
		reply.AddBool("result", quit);
		message->SendReply(&reply);
	}
	if (quit)
		Quit();
}

void BLooper::Quit()
{
	LooperData* data = fData;
	if (!data->running) {
		delete this;
		return;
	}
	if (data->threadId == find_thread(NULL)) {
		data->quitRequested = true;
		return;
	}
	if (!data->lock->locker.IsLocked()) {
		debugger("BLooper::Quit(): lock the looper before quitting it from another thread");
		return;
	}
	data->externalQuit = true;
	data->lock->closing = true;
	// Should the looper wait for a reply from this thread, that wait fails.
	const thread_id self = find_thread(NULL);
	ThreadWaits::Default().BeginJoin(self, data->threadId);
	_RequestQuit();
	// Let the looper's thread finish what it is doing, then delete it here.
	while (data->lock->locker.IsLocked())
		data->lock->locker.Unlock();
	data->thread.join();
	ThreadWaits::Default().EndJoin(self);
	delete this;
}

bool BLooper::QuitRequested()
{
	return true;
}

status_t BLooper::_RunLoopInCallingThread()
{
	LooperData* data = fData;
	if (data->running || data->thread.joinable())
		return B_ALREADY_RUNNING;
	data->ownThread = false;
	data->threadId = find_thread(NULL);
	data->lock->looperThread = data->threadId.load();
	data->running = true;
	data->queue->thread = data->threadId.load();
	data->queue->running = true;
	if (data->lock->locker.IsLocked())
		data->lock->locker.Unlock();

	_Loop();

	data->running = false;
	data->threadId = -1;
	data->queue->running = false;
	data->queue->thread = -1;
	data->quitRequested = false;
	while (data->lock->locker.IsLocked())
		data->lock->locker.Unlock();
	return B_OK;
}

void BLooper::_RequestQuit()
{
	if (fData->threadId == find_thread(NULL)) {
		fData->quitRequested = true;
		return;
	}
	BMessage* quit = new BMessage(_QUIT_);
	quit->fDelivery = new MessageDelivery;
	quit->fDelivery->target = fToken;
	quit->fDelivery->delivered = true;
	// Past any capacity limit: quitting must not wait for room.
	LooperRegistry::Default().Deliver(fToken, fToken, quit, B_INFINITE_TIMEOUT);
}

bool BLooper::_IsQuitting() const
{
	return fData->quitRequested;
}

bool BLooper::Lock()
{
	return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BLooper::LockWithTimeout(bigtime_t timeout)
{
	// Through the registry, so that locking a looper that is gone fails
	// instead of touching freed memory.
	std::shared_ptr<BPrivate::LooperLock> lock = LooperRegistry::Default().LockOf(this);
	if (lock == NULL)
		return B_BAD_VALUE;
	status_t status = lock->Acquire(timeout);
	return status == B_BAD_PORT_ID ? B_BAD_VALUE : status;
}

void BLooper::Unlock()
{
	fData->lock->locker.Unlock();
}

bool BLooper::IsLocked() const
{
	std::shared_ptr<BPrivate::LooperLock> lock = LooperRegistry::Default().LockOf(this);
	return lock != NULL && lock->locker.IsLocked();
}

thread_id BLooper::LockingThread() const
{
	return fData->lock->locker.LockingThread();
}

int32 BLooper::CountLocks() const
{
	return fData->lock->locker.CountLocks();
}

int32 BLooper::CountLockRequests() const
{
	return fData->lock->locker.CountLockRequests();
}

thread_id BLooper::Thread() const
{
	return fData->threadId;
}

team_id BLooper::Team() const
{
	return getpid();
}

BLooper* BLooper::LooperForThread(thread_id thread)
{
	return LooperRegistry::Default().LooperForThread(thread);
}

void BLooper::AddCommonFilter(BMessageFilter* filter)
{
	if (filter == NULL)
		return;
	if (filter->fOwner != NULL) {
		debugger("BLooper::AddCommonFilter(): the filter belongs to another handler already");
		return;
	}
	if (fCommonFilters == NULL)
		fCommonFilters = new BList;
	fCommonFilters->AddItem(filter);
	filter->fOwner = this;
}

bool BLooper::RemoveCommonFilter(BMessageFilter* filter)
{
	if (fCommonFilters == NULL || filter == NULL || !fCommonFilters->RemoveItem(filter))
		return false;
	filter->fOwner = NULL;
	return true;
}

void BLooper::SetCommonFilterList(BList* filters)
{
	if (fCommonFilters != NULL) {
		for (int32 i = 0; i < fCommonFilters->CountItems(); i++)
			delete static_cast<BMessageFilter*>(fCommonFilters->ItemAt(i));
		delete fCommonFilters;
	}
	fCommonFilters = filters;
	if (fCommonFilters == NULL)
		return;
	for (int32 i = 0; i < fCommonFilters->CountItems(); i++)
		static_cast<BMessageFilter*>(fCommonFilters->ItemAt(i))->fOwner = this;
}

BList* BLooper::CommonFilterList() const
{
	return fCommonFilters;
}
