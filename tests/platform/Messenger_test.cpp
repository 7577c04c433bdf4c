/*
 * Runs BMessenger and message replies against live looper threads. For most tests the fixture
 * starts a Responder, whose message code selects how its thread answers, drops, keeps or blocks on
 * a request. That thread notes its results in fields, and the test thread compares them once the
 * work has settled. At the end the fixture quits the responder and compares the number of loopers
 * with the number at the start, so a test that makes further loopers must quit them itself.
 */
#include <Messenger.h>

#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <MessageQueue.h>
#include <OS.h>

#include <LooperTesting.h>

#include <gtest/gtest.h>

#include "Gate.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using platform::testing::CountLoopers;
using platform::testing::WaitForIdle;

namespace {

enum
{
	kAsk = 'ask_',
	kAnswer = 'answ',
	kIgnore = 'ignr',
	kKeep = 'keep',
	kBlock = 'blck',
	kAskSelf = 'self',
	kTwice = 'twic',
	kAskBack = 'askb',
};

// Answers requests in the ways the tests need. Fields it fills in are read
// by the test after WaitForIdle() or a synchronous reply.
class Responder : public BLooper
{
public:
	Responder(int32 capacity = B_LOOPER_PORT_DEFAULT_CAPACITY)
	    : BLooper("responder", B_NORMAL_PRIORITY, capacity)
	{
	}
	// A detached message belongs to the responder. A test that takes it over has to leave NULL
	// here, or it would be deleted twice.
	~Responder() override { delete fKept; }

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
		case kAsk: {
			// True while the sender blocks in a synchronous send, false when the reply goes to a
			// handler.
			fWasWaiting = message->IsSourceWaiting();
			BMessage reply(kAnswer);
			// A request with 41 is answered with 42; one without a value counts as 0 and is
			// answered with 1.
			reply.AddInt32("value", message->GetInt32("value", 0) + 1);
			fReplyStatus = message->SendReply(&reply);
			// A request takes one reply. This second try should give B_DUPLICATE_REPLY, and has
			// its own field so that the first status survives.
			fSecondReplyStatus = message->SendReply(kAnswer);
			break;
		}
		case kIgnore:
			break;
		case kKeep:
			// Answered later, or never.
			delete fKept;
			// Detaching stops the looper from deleting the message when this method returns, which
			// would answer a waiting sender with B_NO_REPLY.
			fKept = DetachCurrentMessage();
			break;
		case kBlock:
			// Opened first, so the test knows that this message has left the queue and that the
			// looper thread is busy until fUnblock opens.
			fBlockEntered.Open();
			fUnblock.Wait();
			break;
		case kAskSelf: {
			BMessage reply;
			// This runs on the looper's own thread, the only one that could answer, so waiting
			// would never end. The send has to fail instead.
			fSelfStatus = BMessenger(this).SendMessage(kIgnore, &reply);
			break;
		}
		case kAskBack: {
			// Replies and waits for the sender's answer to the reply.
			BMessage reply(kAnswer);
			BMessage answer;
			// Blocks the looper thread until the sender answers the reply. Only the code is kept,
			// as the answer itself is local.
			fReplyStatus = message->SendReply(&reply, &answer);
			fAnswerToReply = answer.what;
			break;
		}
		default:
			BLooper::MessageReceived(message);
		}
	}

	bool fWasWaiting = false;
	// The statuses start as B_ERROR, which no test expects, so a request that was never handled
	// cannot pass for a success.
	status_t fReplyStatus = B_ERROR;
	status_t fSecondReplyStatus = B_ERROR;
	status_t fSelfStatus = B_ERROR;
	uint32 fAnswerToReply = 0;
	BMessage* fKept = NULL;
	Gate fBlockEntered;
	Gate fUnblock;
};

// Collects what reaches it.
class Inbox : public BHandler
{
public:
	Inbox() : BHandler("inbox") {}

	void MessageReceived(BMessage* message) override
	{
		// Runs on the looper's thread with the looper locked; the test takes the same lock before
		// it reads the vectors.
		fWhats.push_back(message->what);
		fWereReplies.push_back(message->IsReply());
	}

	std::vector<uint32> fWhats;
	std::vector<bool> fWereReplies;
};

class MessengerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Counted before the responder exists, so the number must be the same again once it has
		// quit.
		fLoopersBefore = CountLoopers();
		fResponder = new Responder;
		fResponder->Run();
	}

	void TearDown() override
	{
		if (fResponder != NULL) {
			// Quit() needs the lock and deletes the looper, so the pointer is dead afterwards.
			// NULL means that the test has already quit it.
			fResponder->Lock();
			fResponder->Quit();
		}
		EXPECT_TRUE(WaitForIdle());
		EXPECT_EQ(CountLoopers(), fLoopersBefore) << "a looper was leaked";
	}

	Responder* fResponder = NULL;
	int32 fLoopersBefore = 0;
};

struct ConstructionCase
{
	const char* name;
	// 0: none, 1: a handler of looper A, 2: a handler in no looper
	int handler;
	// 0: none, 1: looper A, 2: looper B
	int looper;
	status_t expected;
};

void PrintTo(const ConstructionCase& construction, std::ostream* out)
{
	*out << construction.name;
}

class MessengerConstructionTest : public ::testing::TestWithParam<ConstructionCase>
{
};

TEST_P(MessengerConstructionTest, ChecksHandlerAndLooper)
{
	// A new looper is locked by the thread that made it until Run(). Neither of these runs, so
	// handlers can be added and removed and Quit() called without Lock().
	BLooper* a = new BLooper("a");
	BLooper* b = new BLooper("b");
	BHandler* attached = new BHandler("attached");
	BHandler* loose = new BHandler("loose");
	a->AddHandler(attached);
	// The numbers of a case index these arrays: handler 1 with looper 2 picks "attached" and b,
	// which do not belong together.
	BHandler* handlers[] = {NULL, attached, loose};
	BLooper* loopers[] = {NULL, a, b};

	status_t status = B_ERROR;
	BMessenger messenger(handlers[GetParam().handler], loopers[GetParam().looper], &status);
	EXPECT_EQ(status, GetParam().expected);
	EXPECT_EQ(messenger.IsValid(), GetParam().expected == B_OK);

	a->RemoveHandler(attached);
	delete attached;
	delete loose;
	a->Quit();
	b->Quit();
}

// The lambda turns each case's name into the test's suffix, so names must be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessengerConstructionTest,
    ::testing::Values(ConstructionCase{"HandlerAlone", 1, 0, B_OK},
                      ConstructionCase{"HandlerWithItsLooper", 1, 1, B_OK},
                      ConstructionCase{"PreferredHandler", 0, 1, B_OK},
                      ConstructionCase{"Nothing", 0, 0, B_BAD_VALUE},
                      ConstructionCase{"HandlerWithAnotherLooper", 1, 2, B_MISMATCHED_VALUES},
                      ConstructionCase{"HandlerInNoLooper", 2, 0, B_BAD_HANDLER}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessengerTest, ComparesByTarget)
{
	BHandler* handler = new BHandler("handler");
	ASSERT_TRUE(fResponder->Lock());
	fResponder->AddHandler(handler);
	fResponder->Unlock();

	BMessenger toLooper(fResponder);
	BMessenger toHandler(handler);
	// Leaves the choice of handler to the looper. That makes it a different target from toLooper,
	// which names the looper itself as the handler.
	BMessenger preferred(NULL, fResponder);
	EXPECT_EQ(toLooper, BMessenger(fResponder, fResponder));
	EXPECT_NE(toLooper, toHandler);
	EXPECT_NE(toLooper, preferred);
	// Of two different targets exactly one sorts first, and none sorts before itself, as ordered
	// containers require.
	EXPECT_TRUE((toLooper < toHandler) != (toHandler < toLooper));
	EXPECT_FALSE(toLooper < toLooper);

	BLooper* looper = NULL;
	EXPECT_EQ(toHandler.Target(&looper), handler);
	EXPECT_EQ(looper, fResponder);
	EXPECT_EQ(preferred.Target(&looper), nullptr) << "the preferred handler is not named";
	EXPECT_EQ(looper, fResponder);

	ASSERT_TRUE(fResponder->Lock());
	fResponder->RemoveHandler(handler);
	fResponder->Unlock();
	delete handler;
}

TEST_F(MessengerTest, TargetThatIsGoneGivesErrors)
{
	BHandler* handler = new BHandler("short-lived");
	ASSERT_TRUE(fResponder->Lock());
	fResponder->AddHandler(handler);
	fResponder->Unlock();
	// Both messengers are made while their targets exist; the errors below come from targets that
	// vanish later.
	BMessenger toHandler(handler);
	BMessenger toLooper(fResponder);
	ASSERT_TRUE(toHandler.IsValid());

	ASSERT_TRUE(fResponder->Lock());
	fResponder->RemoveHandler(handler);
	fResponder->Unlock();
	delete handler;

	// Starts out non-null, so the check below proves that Target() clears it.
	BLooper* looper = fResponder;
	EXPECT_FALSE(toHandler.IsValid());
	EXPECT_EQ(toHandler.Target(&looper), nullptr);
	EXPECT_EQ(looper, nullptr);
	// The looper still lives and only the handler is gone, hence B_BAD_HANDLER. Once the looper
	// has quit too, the error becomes B_BAD_PORT_ID.
	EXPECT_EQ(toHandler.SendMessage(kIgnore), B_BAD_HANDLER);
	EXPECT_EQ(toHandler.LockTargetWithTimeout(0), B_BAD_HANDLER);

	fResponder->Lock();
	fResponder->Quit();
	// Keeps TearDown() from locking a deleted looper.
	fResponder = NULL;
	EXPECT_FALSE(toLooper.IsValid());
	EXPECT_EQ(toLooper.Target(NULL), nullptr);
	EXPECT_EQ(toLooper.SendMessage(kIgnore), B_BAD_PORT_ID);
	BMessage reply;
	EXPECT_EQ(toLooper.SendMessage(kAsk, &reply), B_BAD_PORT_ID);
	EXPECT_FALSE(toLooper.LockTarget());
	EXPECT_EQ(BMessenger().SendMessage(kIgnore), B_BAD_PORT_ID);
}

TEST_F(MessengerTest, SynchronousSendGetsTheReply)
{
	BMessenger messenger(fResponder);
	BMessage ask(kAsk);
	ask.AddInt32("value", 41);
	BMessage reply;
	ASSERT_EQ(messenger.SendMessage(&ask, &reply), B_OK);
	EXPECT_EQ(reply.what, uint32(kAnswer));
	EXPECT_EQ(reply.GetInt32("value", 0), 42);
	EXPECT_TRUE(reply.IsReply());
	ASSERT_NE(reply.Previous(), nullptr);
	EXPECT_EQ(reply.Previous()->what, uint32(kAsk));

	// The first reply wakes this thread while the responder may still be trying its second one, so
	// its fields are read only after it has finished.
	ASSERT_TRUE(WaitForIdle());
	EXPECT_TRUE(fResponder->fWasWaiting);
	EXPECT_EQ(fResponder->fReplyStatus, B_OK);
	EXPECT_EQ(fResponder->fSecondReplyStatus, B_DUPLICATE_REPLY);
}

struct UnansweredCase
{
	const char* name;
	uint32 what;
	uint32 expectedReply;
};

void PrintTo(const UnansweredCase& unanswered, std::ostream* out)
{
	*out << unanswered.name;
}

class MessengerUnansweredTest : public MessengerTest,
                                public ::testing::WithParamInterface<UnansweredCase>
{
};

// The send itself succeeds in both cases; the outcome is in the reply's code. 'unkn' matches no
// case in the Responder and falls through to BLooper, which answers that it was not understood.
TEST_P(MessengerUnansweredTest, SenderIsNotLeftWaiting)
{
	BMessage reply;
	ASSERT_EQ(BMessenger(fResponder).SendMessage(GetParam().what, &reply), B_OK);
	EXPECT_EQ(reply.what, GetParam().expectedReply);
}

INSTANTIATE_TEST_SUITE_P(Cases, MessengerUnansweredTest,
                         ::testing::Values(UnansweredCase{"DroppedUnanswered", kIgnore, B_NO_REPLY},
                                           UnansweredCase{"NotUnderstood", 'unkn',
                                                          B_MESSAGE_NOT_UNDERSTOOD}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessengerTest, QueuedMessageOfADeletedLooperAnswersNoReply)
{
	BLooper* idle = new BLooper("never runs");
	BMessage reply;
	status_t status = B_ERROR;
	// The messenger is built here, on the test's thread, when the lambda is created. The sender
	// thread never touches the looper pointer.
	std::thread sender(
	    [&, messenger = BMessenger(idle)] { status = messenger.SendMessage(kAsk, &reply); });
	// Quitting before the message is queued would make the send fail instead of being answered.
	while (idle->MessageQueue()->IsEmpty())
		std::this_thread::yield();
	idle->Quit();
	// Joining comes before reading status and reply, which the other thread writes.
	sender.join();
	EXPECT_EQ(status, B_OK);
	EXPECT_EQ(reply.what, uint32(B_NO_REPLY));
}

TEST_F(MessengerTest, ReplyTimeoutEndsTheWait)
{
	BMessage keep(kKeep);
	BMessage reply;
	// Delivery may take forever, but the reply only 1000 microseconds, and kKeep never answers by
	// itself.
	EXPECT_EQ(BMessenger(fResponder).SendMessage(&keep, &reply, B_INFINITE_TIMEOUT, 1000),
	          B_TIMED_OUT);
	// The timeout can end before the responder has handled the request, so fKept is looked at only
	// after this.
	ASSERT_TRUE(WaitForIdle());
	ASSERT_TRUE(fResponder->Lock());
	ASSERT_NE(fResponder->fKept, nullptr);
	// The sender is gone; answering now is no error and reaches nobody.
	EXPECT_EQ(fResponder->fKept->SendReply(kAnswer), B_OK);
	fResponder->Unlock();
}

TEST_F(MessengerTest, DetachedMessageCanBeAnsweredFromAnotherThread)
{
	BMessage reply;
	std::thread answerer([&] {
		// Until the responder has put the request aside.
		BMessage* kept = NULL;
		while (kept == NULL) {
			WaitForIdle();
			fResponder->Lock();
			// Takes ownership under the lock and leaves NULL for the responder. If the request has
			// not arrived yet, both are NULL and the loop goes round again.
			std::swap(kept, fResponder->fKept);
			fResponder->Unlock();
		}
		kept->SendReply(kAnswer);
		delete kept;
	});
	// Blocks until the other thread answers, which is why that thread is started first.
	EXPECT_EQ(BMessenger(fResponder).SendMessage(kKeep, &reply), B_OK);
	answerer.join();
	EXPECT_EQ(reply.what, uint32(kAnswer));
}

TEST_F(MessengerTest, SynchronousSendToOwnLooperFails)
{
	ASSERT_EQ(BMessenger(fResponder).SendMessage(kAskSelf), B_OK);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(fResponder->fSelfStatus, B_MESSAGE_TO_SELF);
}

TEST_F(MessengerTest, AsynchronousReplyGoesToTheReplyHandler)
{
	BLooper* home = new BLooper("home");
	Inbox* inbox = new Inbox;
	home->AddHandler(inbox);
	home->Run();

	BMessage ask(kAsk);
	ASSERT_EQ(BMessenger(fResponder).SendMessage(&ask, inbox), B_OK);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_FALSE(fResponder->fWasWaiting);
	EXPECT_EQ(fResponder->fReplyStatus, B_OK);
	EXPECT_EQ(fResponder->fSecondReplyStatus, B_DUPLICATE_REPLY);

	ASSERT_TRUE(home->Lock());
	// Exactly one entry: the responder's second reply must not arrive here.
	EXPECT_EQ(inbox->fWhats, std::vector<uint32>{kAnswer});
	EXPECT_EQ(inbox->fWereReplies, std::vector<bool>{true});
	home->RemoveHandler(inbox);
	delete inbox;
	home->Quit();
}

TEST_F(MessengerTest, ReplyWithNowhereToGoFails)
{
	// No reply handler and no be_app in this program.
	ASSERT_EQ(BMessenger(fResponder).SendMessage(kAsk), B_OK);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(fResponder->fReplyStatus, B_BAD_REPLY);

	// A message that was never delivered has no sender to answer.
	BMessage neverSent(kAsk);
	EXPECT_EQ(neverSent.SendReply(kAnswer), B_BAD_REPLY);
	EXPECT_FALSE(neverSent.WasDelivered());
}

TEST_F(MessengerTest, SenderCanAnswerTheReply)
{
	BMessage reply;
	ASSERT_EQ(BMessenger(fResponder).SendMessage(kAskBack, &reply), B_OK);
	EXPECT_EQ(reply.what, uint32(kAnswer));
	EXPECT_TRUE(reply.IsSourceWaiting()) << "the responder waits for an answer to its reply";
	// Releases the responder, which is blocked in SendReply() until this answer comes.
	EXPECT_EQ(reply.SendReply(kIgnore), B_OK);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(fResponder->fAnswerToReply, uint32(kIgnore));
}

TEST_F(MessengerTest, SendersWaitForRoomInAFullQueue)
{
	Responder* narrow = new Responder(2);
	narrow->Run();
	BMessenger messenger(narrow);
	ASSERT_EQ(messenger.SendMessage(kBlock), B_OK);
	// Until the looper has taken kBlock out, that message would fill one of the two places in the
	// queue.
	narrow->fBlockEntered.Wait();

	// The looper is busy; two messages fill its queue.
	ASSERT_EQ(messenger.SendMessage(kIgnore), B_OK);
	ASSERT_EQ(messenger.SendMessage(kIgnore), B_OK);
	BMessage more(kIgnore);
	// A timeout of 0 fails at once with B_WOULD_BLOCK, while a positive one waits first and gives
	// B_TIMED_OUT. The cast selects the overload with a reply handler.
	EXPECT_EQ(messenger.SendMessage(&more, (BHandler*)NULL, 0), B_WOULD_BLOCK);
	EXPECT_EQ(messenger.SendMessage(&more, (BHandler*)NULL, 1000), B_TIMED_OUT);

	status_t blocked = B_ERROR;
	std::thread sender([&] { blocked = messenger.SendMessage(&more); });
	// Lets the looper go on and empty its queue. The send succeeds whether it started waiting
	// before this or not.
	narrow->fUnblock.Open();
	sender.join();
	EXPECT_EQ(blocked, B_OK) << "a waiting sender goes on once there is room";
	ASSERT_TRUE(WaitForIdle());
	ASSERT_TRUE(narrow->Lock());
	narrow->Quit();
}

} // namespace
