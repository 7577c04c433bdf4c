/*
 * Drives BLooper through its lock, message loop, handler list, filters and ways of quitting, and
 * checks the BMessageQueue behind it. A test usually sets a looper up while still holding the
 * creator's lock, calls Run(), posts messages and waits for WaitForIdle() before it reads what the
 * looper's thread noted in a Log or in public fields. Loopers end through Quit(), called with the
 * lock held, or through an accepted B_QUIT_REQUESTED, not through a plain delete. The fixture
 * compares the number of loopers before and after a test, so each test must also get rid of the
 * loopers it made.
 */
#include <Looper.h>

#include <Handler.h>
#include <List.h>
#include <Message.h>
#include <MessageFilter.h>
#include <MessageQueue.h>
#include <Messenger.h>
#include <OS.h>

#include <LooperTesting.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using platform::testing::CountLoopers;
using platform::testing::WaitForIdle;

namespace {

// RecordingLooper has cases for kPing and kDetach. kOther has none, so it takes the default path
// there and passes through handlers as an unknown message.
enum
{
	kPing = 'ping',
	kOther = 'othr',
	kDetach = 'dtch',
};

// Notes what it received. Read the log only after WaitForIdle(), which
// orders the looper's writes before the test's reads.
struct Log
{
	std::vector<std::string> entries;
	void Add(const std::string& entry) { entries.push_back(entry); }
};

// Logs its name, then hands the message to BHandler, which passes an unknown one to the next
// handler. One posted message can therefore leave an entry here and another in the looper's own
// log.
class RecordingHandler : public BHandler
{
public:
	RecordingHandler(const char* name, Log* log) : BHandler(name), fLog(log) {}

	void MessageReceived(BMessage* message) override
	{
		fLog->Add(std::string("received:") + Name());
		BHandler::MessageReceived(message);
	}

private:
	// Not owned. The tests declare the log before the looper, so it outlives the handler that
	// writes to it.
	Log* fLog;
};

// A looper that records each message's int32 "seq" per "sender" and what it
// saw of itself while dispatching.
class RecordingLooper : public BLooper
{
public:
	// `deleted`, if given, must outlive the looper: the destructor sets it, possibly in another
	// thread, hence the atomic. It lets a test learn of the deletion without touching the dead
	// object.
	RecordingLooper(const char* name = "recording", std::atomic<bool>* deleted = NULL)
	    : BLooper(name), fDeleted(deleted)
	{
	}

	~RecordingLooper() override
	{
		// A message detached by kDetach belongs to this looper, so it is freed here; deleting NULL
		// is fine when there was none.
		delete fDetached;
		if (fDeleted != NULL)
			*fDeleted = true;
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
		case kPing: {
			// The sender indexes fSequences unchecked, so it must lie between 0 and 2.
			int32 sender = message->GetInt32("sender", 0);
			fSequences[sender].push_back(message->GetInt32("seq", -1));
			// This flag and the next are combined with their old value, so a single bad dispatch
			// keeps them false. The two after them tell about the latest ping only.
			fLockedWhileDispatching = fLockedWhileDispatching && IsLocked();
			fInOwnThread = fInOwnThread && find_thread(NULL) == Thread();
			fFoundByThread = LooperForThread(find_thread(NULL)) == this;
			fCurrentWasMessage = CurrentMessage() == message;
			break;
		}
		case kDetach:
			// A second kDetach would leak the message kept from the first without this delete.
			delete fDetached;
			fDetached = DetachCurrentMessage();
			fDetachedWasCurrent = fDetached == message;
			break;
		default:
			// The command is logged as a decimal number, not as its four characters.
			fLog.Add(std::string("looper:") + std::to_string(message->what));
			BLooper::MessageReceived(message);
		}
	}

	// Asked when B_QUIT_REQUESTED is dispatched: true lets the looper quit and be deleted, false
	// keeps it running.
	bool QuitRequested() override { return fAllowQuit; }

	std::vector<int32> fSequences[3];
	bool fLockedWhileDispatching = true;
	bool fInOwnThread = true;
	bool fFoundByThread = false;
	bool fCurrentWasMessage = false;
	bool fDetachedWasCurrent = false;
	bool fAllowQuit = true;
	BMessage* fDetached = NULL;
	Log fLog;

private:
	std::atomic<bool>* fDeleted;
};

// Fails a test that leaves loopers behind.
class LooperTest : public ::testing::Test
{
protected:
	// The count is a baseline, so loopers that exist outside the test do not disturb the
	// comparison in TearDown().
	void SetUp() override { fLoopersBefore = CountLoopers(); }

	void TearDown() override
	{
		// Loopers may still be finishing in their own threads, so the count is taken only once all
		// is idle.
		EXPECT_TRUE(WaitForIdle());
		EXPECT_EQ(CountLoopers(), fLoopersBefore) << "a looper was leaked";
	}

	// Quits a running looper from the test thread.
	static void QuitLooper(BLooper* looper)
	{
		// Quit() needs the lock and deletes the looper, so no Unlock() may follow. A failed
		// assertion leaves only this helper, not the test that called it.
		ASSERT_TRUE(looper->Lock());
		looper->Quit();
	}

private:
	int32 fLoopersBefore = 0;
};

// Builds what RecordingLooper reads for kPing: the sender picks the sequence and seq is appended
// to it. A message without "seq" would show up there as -1.
BMessage Ping(int32 sender, int32 seq)
{
	BMessage message(kPing);
	message.AddInt32("sender", sender);
	message.AddInt32("seq", seq);
	return message;
}

TEST_F(LooperTest, NewLooperIsLockedByItsCreatorUntilRun)
{
	RecordingLooper* looper = new RecordingLooper;
	EXPECT_TRUE(looper->IsLocked());
	EXPECT_EQ(looper->LockingThread(), find_thread(NULL));
	EXPECT_EQ(looper->Thread(), -1);

	// The creator holds the lock, so another thread must give up after 1000 microseconds. Starting
	// from B_OK shows that the timeout came from the call, and join() makes the captured reference
	// safe to read.
	status_t fromOtherThread = B_OK;
	std::thread([&] { fromOtherThread = looper->LockWithTimeout(1000); }).join();
	EXPECT_EQ(fromOtherThread, B_TIMED_OUT);

	thread_id thread = looper->Run();
	EXPECT_GT(thread, 0);
	EXPECT_EQ(looper->Thread(), thread);
	EXPECT_NE(thread, find_thread(NULL));
	EXPECT_FALSE(looper->IsLocked()) << "Run() releases the creator's lock";
	// A second Run() reports an error and starts no second thread.
	EXPECT_EQ(looper->Run(), B_ALREADY_RUNNING);
	EXPECT_EQ(BLooper::LooperForThread(thread), looper);

	QuitLooper(looper);
}

TEST_F(LooperTest, DispatchesInItsOwnThreadHoldingTheLock)
{
	RecordingLooper* looper = new RecordingLooper;
	looper->Run();
	BMessage ping = Ping(0, 0);
	ASSERT_EQ(looper->PostMessage(&ping), B_OK);
	ASSERT_TRUE(WaitForIdle());

	// The lock serves both the reads of the looper's fields and the Quit() at the end.
	ASSERT_TRUE(looper->Lock());
	EXPECT_EQ(looper->fSequences[0].size(), 1u);
	EXPECT_TRUE(looper->fLockedWhileDispatching);
	EXPECT_TRUE(looper->fInOwnThread);
	EXPECT_TRUE(looper->fFoundByThread);
	EXPECT_TRUE(looper->fCurrentWasMessage);
	EXPECT_EQ(looper->CurrentMessage(), nullptr) << "no current message outside dispatch";
	looper->Quit();
}

TEST_F(LooperTest, MessagesFromOneSenderArriveInOrder)
{
	RecordingLooper* looper = new RecordingLooper;
	looper->Run();
	const int32 kCount = 3000;
	// Two senders at once: each one's messages keep their order.
	auto send = [&](int32 sender) {
		BMessenger messenger(looper);
		for (int32 seq = 0; seq < kCount; seq++) {
			BMessage ping = Ping(sender, seq);
			// A failed assertion here ends only the lambda, not the test; the size check below
			// would then notice the missing messages.
			ASSERT_EQ(messenger.SendMessage(&ping), B_OK);
		}
	};
	std::thread first(send, 1);
	std::thread second(send, 2);
	first.join();
	second.join();
	ASSERT_TRUE(WaitForIdle());

	ASSERT_TRUE(looper->Lock());
	for (int32 sender = 1; sender <= 2; sender++) {
		const std::vector<int32>& received = looper->fSequences[sender];
		// Comparing the size first keeps the loop below from reading past the end when messages
		// were lost.
		ASSERT_EQ(received.size(), size_t(kCount)) << "sender " << sender;
		for (int32 seq = 0; seq < kCount; seq++)
			ASSERT_EQ(received[seq], seq) << "sender " << sender;
	}
	looper->Quit();
}

TEST_F(LooperTest, DetachedMessageBelongsToTheCaller)
{
	RecordingLooper* looper = new RecordingLooper;
	looper->Run();
	BMessage detach(kDetach);
	detach.AddString("text", "kept");
	ASSERT_EQ(looper->PostMessage(&detach), B_OK);
	ASSERT_TRUE(WaitForIdle());

	ASSERT_TRUE(looper->Lock());
	ASSERT_NE(looper->fDetached, nullptr);
	EXPECT_TRUE(looper->fDetachedWasCurrent);
	// Still alive after dispatch (ASan would report a freed message).
	EXPECT_STREQ(looper->fDetached->GetString("text"), "kept");
	// The detached message still knows that it came through a looper. Quit() then runs the
	// destructor, which frees it.
	EXPECT_TRUE(looper->fDetached->WasDelivered());
	looper->Quit();
}

TEST_F(LooperTest, PostMessageTargets)
{
	Log log;
	RecordingLooper* looper = new RecordingLooper;
	RecordingHandler* handler = new RecordingHandler("handler", &log);
	RecordingHandler* preferred = new RecordingHandler("preferred", &log);
	looper->AddHandler(handler);
	looper->AddHandler(preferred);
	looper->SetPreferredHandler(preferred);
	// This looper never runs, so the test thread holds its creator's lock throughout. That is why
	// `foreign` can be added and removed, and Quit() called, without a Lock().
	BLooper* other = new BLooper("other");
	RecordingHandler* foreign = new RecordingHandler("foreign", &log);
	other->AddHandler(foreign);
	looper->Run();

	EXPECT_EQ(looper->PostMessage(kOther, handler), B_OK);
	EXPECT_EQ(looper->PostMessage(kOther, NULL), B_OK) << "NULL means the preferred handler";
	EXPECT_EQ(looper->PostMessage(kOther), B_OK) << "no handler means the looper";
	// A handler that belongs to another looper is refused at once, and nothing is queued for it.
	EXPECT_EQ(looper->PostMessage(kOther, foreign), B_BAD_HANDLER);
	ASSERT_TRUE(WaitForIdle());

	ASSERT_TRUE(looper->Lock());
	// The two entries follow the order of posting. The looper sees three messages: one passed on
	// by each of the two handlers and the one posted to it directly. The refused post adds none.
	EXPECT_EQ(log.entries, (std::vector<std::string>{"received:handler", "received:preferred"}));
	EXPECT_EQ(looper->fLog.entries.size(), 3u) << "handlers pass unknown messages on to the looper";
	// The test owns the handlers, so it detaches them under the lock before it deletes them.
	looper->RemoveHandler(handler);
	looper->RemoveHandler(preferred);
	looper->Quit();
	delete handler;
	delete preferred;
	other->RemoveHandler(foreign);
	delete foreign;
	other->Quit();
}

TEST_F(LooperTest, KeepsItsHandlerList)
{
	BLooper* looper = new BLooper("handlers");
	BHandler* handler = new BHandler("one");
	// A looper is its own first handler at index 0, so handlers added to it start at index 1.
	EXPECT_EQ(looper->CountHandlers(), 1);
	EXPECT_EQ(looper->HandlerAt(0), looper);
	EXPECT_EQ(looper->Looper(), looper);

	looper->AddHandler(handler);
	EXPECT_EQ(looper->CountHandlers(), 2);
	EXPECT_EQ(looper->IndexOf(handler), 1);
	EXPECT_EQ(handler->Looper(), looper);
	EXPECT_EQ(handler->NextHandler(), looper);
	looper->SetPreferredHandler(handler);
	EXPECT_EQ(looper->PreferredHandler(), handler);

	EXPECT_TRUE(looper->RemoveHandler(handler));
	// Removing a handler twice fails without harm, and the looper cannot be removed from its own
	// list.
	EXPECT_FALSE(looper->RemoveHandler(handler));
	EXPECT_EQ(handler->Looper(), nullptr);
	EXPECT_EQ(looper->IndexOf(handler), -1);
	EXPECT_EQ(looper->PreferredHandler(), nullptr) << "a removed handler is no longer preferred";
	EXPECT_FALSE(looper->RemoveHandler(looper));
	delete handler;

	// Removing from the middle keeps the others in the order they came.
	BHandler* handlers[4] = {new BHandler("a"), new BHandler("b"), new BHandler("c"),
	                         new BHandler("d")};
	for (BHandler* each : handlers)
		looper->AddHandler(each);
	// Without "b" and "c" the list is looper, "a", "d": three entries, with "d" moved from index 4
	// to 2.
	EXPECT_TRUE(looper->RemoveHandler(handlers[1]));
	EXPECT_TRUE(looper->RemoveHandler(handlers[2]));
	EXPECT_EQ(looper->CountHandlers(), 3);
	EXPECT_EQ(looper->HandlerAt(1), handlers[0]);
	EXPECT_EQ(looper->HandlerAt(2), handlers[3]);
	EXPECT_EQ(looper->HandlerAt(3), nullptr);
	EXPECT_EQ(looper->IndexOf(handlers[3]), 2);
	// A handler that returns goes to the end, at index 3, and does not get its old place back.
	looper->AddHandler(handlers[1]);
	EXPECT_EQ(looper->IndexOf(handlers[1]), 3);
	// "c" is no longer in the list, so its RemoveHandler() just returns false; the other three are
	// detached before they are deleted.
	for (BHandler* each : handlers) {
		looper->RemoveHandler(each);
		delete each;
	}
	looper->Quit();
}

TEST_F(LooperTest, MessagesForARemovedHandlerAreDropped)
{
	Log log;
	BLooper* looper = new BLooper("dropping");
	RecordingHandler* handler = new RecordingHandler("removed", &log);
	looper->AddHandler(handler);
	// The messenger is made while the handler is attached, so the send succeeds. Whether the
	// target still exists matters only when the message is dispatched, after the handler has been
	// deleted.
	BMessenger messenger(handler);
	// Still locked by its creator: the message waits in the queue.
	ASSERT_EQ(messenger.SendMessage(kOther), B_OK);
	looper->RemoveHandler(handler);
	delete handler;
	looper->Run();
	ASSERT_TRUE(WaitForIdle());
	EXPECT_TRUE(log.entries.empty());
	QuitLooper(looper);
}

// Each filter notes its name; what it does comes from the case.
struct NamedFilter : public BMessageFilter
{
	// Gets the address of the target pointer, so an action can send the message to another handler
	// as well as pass or skip it.
	typedef std::function<filter_result(BHandler**)> Action;

	// The three constructors differ in what reaches Filter(): everything, a single command, or a
	// given delivery and source.
	NamedFilter(const char* name, Log* log, Action action)
	    : BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE), fName(name), fLog(log), fAction(action)
	{
	}
	NamedFilter(const char* name, Log* log, Action action, uint32 what)
	    : BMessageFilter(what), fName(name), fLog(log), fAction(action)
	{
	}
	NamedFilter(const char* name, Log* log, Action action, message_delivery delivery,
	            message_source source)
	    : BMessageFilter(delivery, source), fName(name), fLog(log), fAction(action)
	{
	}

	// Logs before acting, so a filter that skips the message leaves its name too. A name missing
	// from the log means that the filter was not asked.
	filter_result Filter(BMessage*, BHandler** target) override
	{
		fLog->Add(fName);
		return fAction(target);
	}

	// Only the pointer is kept, so the name must outlive the filter; the cases pass string
	// literals.
	const char* fName;
	Log* fLog;
	Action fAction;
};

struct FilterCase
{
	const char* name;
	// Installs filters on the looper, the target and the other handler.
	std::function<void(BLooper*, BHandler* target, BHandler* other, Log*)> install;
	// The whole log in order: names of filters as they ran, then "received:" entries. Where a
	// filter skips the message, no such entry follows.
	std::vector<std::string> expected;
};

// GoogleTest finds this by argument type and shows the case's name instead of the raw bytes of the
// struct.
void PrintTo(const FilterCase& filterCase, std::ostream* out)
{
	*out << filterCase.name;
}

filter_result Dispatch(BHandler**)
{
	return B_DISPATCH_MESSAGE;
}

filter_result Skip(BHandler**)
{
	return B_SKIP_MESSAGE;
}

class LooperFilterTest : public LooperTest, public ::testing::WithParamInterface<FilterCase>
{
};

TEST_P(LooperFilterTest, RunsFiltersBeforeDispatch)
{
	Log log;
	BLooper* looper = new BLooper("filtered");
	RecordingHandler* target = new RecordingHandler("target", &log);
	RecordingHandler* other = new RecordingHandler("other", &log);
	looper->AddHandler(target);
	looper->AddHandler(other);
	// Filters go in before Run(), while the creator's lock is held, so the message posted below
	// meets the complete set.
	GetParam().install(looper, target, other, &log);
	looper->Run();

	ASSERT_EQ(looper->PostMessage(kPing, target), B_OK);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(log.entries, GetParam().expected);

	ASSERT_TRUE(looper->Lock());
	looper->RemoveHandler(target);
	looper->RemoveHandler(other);
	delete target;
	delete other;
	looper->Quit();
}

const FilterCase kFilterCases[] = {
    {"CommonBeforeHandler",
     [](BLooper* looper, BHandler* target, BHandler*, Log* log) {
	     // The handler's filter is added first on purpose: the expected order shows that common
	     // filters run first whatever the order of adding.
	     target->AddFilter(new NamedFilter("handler", log, Dispatch));
	     looper->AddCommonFilter(new NamedFilter("common", log, Dispatch));
     },
     {"common", "handler", "received:target"}},
    {"CommonFilterSkips",
     [](BLooper* looper, BHandler* target, BHandler*, Log* log) {
	     looper->AddCommonFilter(new NamedFilter("common", log, Skip));
	     target->AddFilter(new NamedFilter("handler", log, Dispatch));
     },
     {"common"}},
    {"HandlerFilterSkipsTheRest",
     [](BLooper*, BHandler* target, BHandler*, Log* log) {
	     // "second" would let the message pass, so its absence from the log shows that the first
	     // skip ends the chain.
	     target->AddFilter(new NamedFilter("first", log, Skip));
	     target->AddFilter(new NamedFilter("second", log, Dispatch));
     },
     {"first"}},
    {"RetargetRunsTheNewTargetsFilters",
     [](BLooper*, BHandler* target, BHandler* other, Log* log) {
	     // `other` is captured by value because the action runs after this installing function has
	     // returned. Once the target changes, the new target's filters run before it receives the
	     // message.
	     target->AddFilter(new NamedFilter("handler", log, [other](BHandler** next) {
		     *next = other;
		     return B_DISPATCH_MESSAGE;
	     }));
	     other->AddFilter(new NamedFilter("other-filter", log, Dispatch));
     },
     {"handler", "other-filter", "received:other"}},
    {"CommandFilterIgnoresOtherCommands",
     [](BLooper*, BHandler* target, BHandler*, Log* log) {
	     // This filter would skip the message if it were asked. The ping still arrives, so a
	     // filter for another command is passed over.
	     target->AddFilter(new NamedFilter("for-other", log, Skip, kOther));
	     target->AddFilter(new NamedFilter("for-ping", log, Dispatch, kPing));
     },
     {"for-ping", "received:target"}},
    {"PostedMessagesAreLocalAndProgrammed",
     [](BLooper*, BHandler* target, BHandler*, Log* log) {
	     // The first two filters would each skip the message, but neither the delivery nor the
	     // source matches a posted one. Only the third fits.
	     target->AddFilter(new NamedFilter("dropped", log, Skip, B_DROPPED_DELIVERY, B_ANY_SOURCE));
	     target->AddFilter(new NamedFilter("remote", log, Skip, B_ANY_DELIVERY, B_REMOTE_SOURCE));
	     target->AddFilter(
	         new NamedFilter("local", log, Dispatch, B_PROGRAMMED_DELIVERY, B_LOCAL_SOURCE));
     },
     {"local", "received:target"}},
};

// The case names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, LooperFilterTest, ::testing::ValuesIn(kFilterCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LooperTest, FilterHookSeesTheMessageAndTarget)
{
	// A hook is a plain function pointer, so the lambda cannot capture and reports through
	// statics. They are reset here because they keep their values when the test is repeated in one
	// process.
	static BHandler* sSeenTarget;
	static uint32 sSeenWhat;
	sSeenTarget = NULL;
	sSeenWhat = 0;
	BLooper* looper = new BLooper("hooked");
	BMessageFilter* filter =
	    new BMessageFilter(kPing, [](BMessage* message, BHandler** target, BMessageFilter*) {
		    sSeenWhat = message->what;
		    sSeenTarget = *target;
		    return B_SKIP_MESSAGE;
	    });
	looper->AddCommonFilter(filter);
	EXPECT_EQ(filter->Looper(), looper);
	EXPECT_EQ(filter->Command(), uint32(kPing));
	EXPECT_FALSE(filter->FiltersAnyCommand());
	looper->Run();
	ASSERT_EQ(looper->PostMessage(kPing), B_OK);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(sSeenWhat, uint32(kPing));
	// The message was posted without a handler, so the target offered to the filter is the looper
	// itself.
	EXPECT_EQ(sSeenTarget, looper);
	QuitLooper(looper);
}

struct QuitCase
{
	const char* name;
	bool allowQuit;
};

void PrintTo(const QuitCase& quitCase, std::ostream* out)
{
	*out << quitCase.name;
}

class LooperQuitTest : public LooperTest, public ::testing::WithParamInterface<QuitCase>
{
};

TEST_P(LooperQuitTest, QuitRequestedDecides)
{
	std::atomic<bool> deleted{false};
	RecordingLooper* looper = new RecordingLooper("asked", &deleted);
	// Set before Run(), while no other thread can read it.
	looper->fAllowQuit = GetParam().allowQuit;
	looper->Run();
	ASSERT_EQ(looper->PostMessage(B_QUIT_REQUESTED), B_OK);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(deleted.load(), GetParam().allowQuit);
	// Only a looper that refused still exists and must be quit here. After an accepted request the
	// pointer is dangling, so the flag is checked instead.
	if (!deleted)
		QuitLooper(looper);
	EXPECT_TRUE(deleted.load());
}

INSTANTIATE_TEST_SUITE_P(Cases, LooperQuitTest,
                         ::testing::Values(QuitCase{"Agrees", true}, QuitCase{"Refuses", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LooperTest, QuitFromAnotherThreadWaitsForTheLooperToGo)
{
	std::atomic<bool> deleted{false};
	RecordingLooper* looper = new RecordingLooper("quit from outside", &deleted);
	looper->Run();
	// Leaves up to 100 pings waiting, so Quit() has to cope with a queue that may not be empty
	// yet.
	for (int32 seq = 0; seq < 100; seq++) {
		BMessage ping = Ping(0, seq);
		looper->PostMessage(&ping);
	}
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
	EXPECT_TRUE(deleted.load()) << "Quit() returns once the looper is deleted";
}

// A looper whose handler asks `peer` synchronously, as a window asks its
// model, and keeps the result. With "unlocked" it lets go of its own lock
// while it waits, as a handler may.
class AskingLooper : public BLooper
{
public:
	AskingLooper(std::atomic<status_t>* result) : BLooper("asking"), fResult(result) {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != 'ask?') {
			BLooper::MessageReceived(message);
			return;
		}
		// The peer travels as a bare pointer, so it must stay alive until the question has been
		// handled.
		void* peerLooper = NULL;
		message->FindPointer("peer", &peerLooper);
		BMessenger peer(static_cast<BLooper*>(peerLooper));
		bool unlocked = message->GetBool("unlocked");
		if (unlocked)
			Unlock();
		// Passing a reply makes SendMessage() synchronous: this thread stops here until an answer
		// arrives or the wait fails.
		BMessage reply;
		*fResult = peer.SendMessage('answ', &reply);
		if (unlocked)
			Lock();
	}

private:
	// Lives in the test, which reads it after this looper has been deleted.
	std::atomic<status_t>* fResult;
};

// Quits `victim` from its own thread when told to, right after making it
// ask this looper for something.
class QuittingLooper : public BLooper
{
public:
	QuittingLooper() : BLooper("quitting") {}

	void MessageReceived(BMessage* message) override
	{
		// Answered only when this looper's thread is free. While it is busy with 'quit' the
		// question stays queued, which is what makes the two threads wait on each other.
		if (message->what == 'answ') {
			message->SendReply('rply');
			return;
		}
		if (message->what != 'quit') {
			BLooper::MessageReceived(message);
			return;
		}
		void* pointer = NULL;
		message->FindPointer("victim", &pointer);
		BLooper* victim = static_cast<BLooper*>(pointer);
		bool unlocked = message->GetBool("unlocked");
		BMessage ask('ask?');
		ask.AddPointer("peer", this);
		ask.AddBool("unlocked", unlocked);
		// Holding the victim's lock keeps it from dispatching, so the question is surely still in
		// its queue when the quit begins.
		if (!unlocked) {
			// The question is queued before the quit and still handled.
			victim->Lock();
			victim->PostMessage(&ask);
		} else {
			// The victim waits for our answer already when we quit it.
			victim->PostMessage(&ask);
			// The victim's question stays visible in our queue because our thread is busy in this
			// very handler. Once it shows up, the victim has released its lock and is waiting, so
			// it can be locked below.
			while (MessageQueue()->FindMessage('answ', 0) == NULL)
				snooze(500);
			victim->Lock();
		}
		victim->Quit();
		// Reached only if Quit() came back, so the test can tell a finished quit from a hang.
		fQuitReturned = true;
	}

	std::atomic<bool> fQuitReturned{false};
};

// A looper that waits on the very thread that quits it would hang both
// threads for ever; the looper's wait fails instead, whichever began first.
TEST_F(LooperTest, QuitFromALooperTheVictimWaitsOnFailsTheWaitInsteadOfHanging)
{
	for (bool unlocked : {false, true}) {
		SCOPED_TRACE(unlocked ? "wait began first" : "quit began first");
		// Starts as B_OK, so the B_WOULD_BLOCK expected below can only come from the failed wait.
		std::atomic<status_t> asked{B_OK};
		AskingLooper* victim = new AskingLooper(&asked);
		QuittingLooper* quitter = new QuittingLooper;
		victim->Run();
		quitter->Run();
		BMessage quit('quit');
		quit.AddPointer("victim", victim);
		quit.AddBool("unlocked", unlocked);
		quitter->PostMessage(&quit);
		// A limit of 10 seconds turns a deadlock into a failure instead of blocking the whole run.
		// The victim is gone afterwards, so only the quitter is left to quit.
		ASSERT_TRUE(WaitForIdle(10000000)) << "the two loopers hang";
		EXPECT_TRUE(quitter->fQuitReturned.load());
		EXPECT_EQ(asked.load(), B_WOULD_BLOCK);
		QuitLooper(quitter);
	}
}

TEST_F(LooperTest, QuitOfALooperThatNeverRanDeletesItAndItsQueue)
{
	std::atomic<bool> deleted{false};
	RecordingLooper* looper = new RecordingLooper("never run", &deleted);
	for (int32 seq = 0; seq < 50; seq++) {
		BMessage ping = Ping(0, seq);
		ping.AddString("payload", std::string(1000, 'x').c_str());
		ASSERT_EQ(looper->PostMessage(&ping), B_OK);
	}
	// No thread takes messages away, so the count is exact. The creator still holds the lock,
	// which lets the test call Quit() without locking first.
	EXPECT_EQ(looper->MessageQueue()->CountMessages(), 50);
	// The queued messages are freed with it: LeakSanitizer checks.
	looper->Quit();
	EXPECT_TRUE(deleted.load());
}

TEST_F(LooperTest, LockOfALooperThatGoesAwayFails)
{
	BLooper* looper = new BLooper("vanishing");
	looper->Run();
	ASSERT_TRUE(looper->Lock());
	BMessenger messenger(looper);
	// Starts as true, so the false expected below must come from LockTarget().
	std::atomic<bool> locked{true};
	// The test's own lock counts as one request and the waiter's as the second. Reaching two means
	// that the waiter is queued before Quit() begins.
	std::thread waiter([&] { locked = messenger.LockTarget(); });
	// The waiter queues for the lock; then the looper is deleted under it.
	while (looper->CountLockRequests() < 2)
		std::this_thread::yield();
	looper->Quit();
	waiter.join();
	EXPECT_FALSE(locked.load());
	EXPECT_FALSE(messenger.LockTarget());
}

TEST_F(LooperTest, MessageQueueKeepsOrderAndFinds)
{
	BMessageQueue queue;
	BMessage* first = new BMessage(kPing);
	BMessage* second = new BMessage(kOther);
	BMessage* third = new BMessage(kPing);
	queue.AddMessage(first);
	queue.AddMessage(second);
	queue.AddMessage(third);
	EXPECT_EQ(queue.CountMessages(), 3);
	// The cast picks the overload that takes a position in the queue; a command there would search
	// by `what` instead.
	EXPECT_EQ(queue.FindMessage(int32(1)), second);
	// The index counts only messages with that command: kPing 1 is the second ping, at position 2,
	// while kOther 1 finds nothing as there is just one.
	EXPECT_EQ(queue.FindMessage(kPing, 1), third);
	EXPECT_EQ(queue.FindMessage(kOther, 1), nullptr);
	queue.RemoveMessage(second);
	delete second;
	// NextMessage() takes the message out and gives it to the caller, who deletes it. Of three
	// messages, one was removed and one taken, so one is left.
	EXPECT_EQ(queue.NextMessage(), first);
	delete first;
	EXPECT_TRUE(queue.Lock());
	EXPECT_TRUE(queue.IsLocked());
	EXPECT_EQ(queue.CountMessages(), 1);
	queue.Unlock();
	EXPECT_FALSE(queue.IsLocked());
	// `third` stays queued and goes with the queue.
}

} // namespace
