/*
 * Tests that an invoker sends its message, or one given to Invoke(), to its target with a time and
 * a source added, and that it reports a missing or deleted target. InvokerTest runs one looper
 * with a Target that keeps copies of what arrives. Sending returns before the target has the
 * message, so a test calls WaitForIdle() and then looks at the list. Control overrides Invoke() to
 * note the kind of each invocation before sending, which shows what InvokeNotify() sets up around
 * that call.
 */
#include <Invoker.h>

#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>

#include <LooperTesting.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::testing::CountLoopers;
using platform::testing::WaitForIdle;

namespace {

enum
{
	kInvoked = 'invk',
	kOther = 'othr',
};

class Target : public BHandler
{
public:
	Target() : BHandler("target") {}
	// Keeps a copy and stops there: nothing goes on to BHandler, so this handler makes no reply.
	void MessageReceived(BMessage* message) override { fReceived.push_back(*message); }
	std::vector<BMessage> fReceived;
};

// Like a control: an invoker that is a handler too, with the handler part
// first, so the BInvoker part sits at another address.
class Control : public BHandler, public BInvoker
{
public:
	Control(BMessage* message) : BHandler("control"), BInvoker(message, NULL) {}

	status_t Invoke(BMessage* message = NULL) override
	{
		// InvokeNotify() arrives here through the virtual call, so the kind has to be read now,
		// while it is still set. A plain Invoke() gives B_CONTROL_INVOKED and false.
		bool notify;
		fKinds.push_back(InvokeKind(&notify));
		fNotified.push_back(notify);
		return BInvoker::Invoke(message);
	}

	std::vector<uint32> fKinds;
	std::vector<bool> fNotified;
};

class InvokerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		fLoopersBefore = CountLoopers();
		fLooper = new BLooper("invoked");
		fTarget = new Target;
		fLooper->AddHandler(fTarget);
		fLooper->Run();
	}

	void TearDown() override
	{
		// The target is taken out and deleted under the lock, as Quit() then ends the looper and
		// gives up the lock with it.
		ASSERT_TRUE(fLooper->Lock());
		fLooper->RemoveHandler(fTarget);
		delete fTarget;
		fLooper->Quit();
		EXPECT_TRUE(WaitForIdle());
		EXPECT_EQ(CountLoopers(), fLoopersBefore);
	}

	BLooper* fLooper;
	Target* fTarget;
	int32 fLoopersBefore = 0;
};

TEST_F(InvokerTest, InvokeSendsACopyWithWhenAndSource)
{
	BMessage* model = new BMessage(kInvoked);
	model->AddString("label", "go");
	// The invoker owns the model from here on, so the test does not delete it.
	BInvoker invoker(model, fTarget);
	EXPECT_EQ(invoker.Command(), uint32(kInvoked));
	EXPECT_EQ(invoker.Target(), fTarget);

	// The two readings bracket the call, so the time in the message is checked without knowing it
	// exactly.
	const bigtime_t before = system_time();
	ASSERT_EQ(invoker.Invoke(), B_OK);
	const bigtime_t after = system_time();
	ASSERT_TRUE(WaitForIdle());

	ASSERT_EQ(fTarget->fReceived.size(), 1u);
	const BMessage& sent = fTarget->fReceived[0];
	EXPECT_EQ(sent.what, uint32(kInvoked));
	EXPECT_STREQ(sent.GetString("label"), "go");
	int64 when = 0;
	ASSERT_EQ(sent.FindInt64("when", &when), B_OK);
	EXPECT_GE(when, before);
	EXPECT_LE(when, after);
	void* source = NULL;
	ASSERT_EQ(sent.FindPointer("source", &source), B_OK);
	EXPECT_EQ(source, &invoker);
	EXPECT_FALSE(invoker.Message()->HasInt64("when")) << "the model message stays as it was";

	// Invoking again replaces the fields rather than adding to them.
	BMessage explicitMessage(kOther);
	// Starts with a when of its own; adding instead of replacing would make the count 2.
	explicitMessage.AddInt64("when", 1);
	ASSERT_EQ(invoker.Invoke(&explicitMessage), B_OK);
	ASSERT_TRUE(WaitForIdle());
	ASSERT_EQ(fTarget->fReceived.size(), 2u);
	int32 count = 0;
	type_code type;
	fTarget->fReceived[1].GetInfo("when", &type, &count);
	EXPECT_EQ(count, 1);
	EXPECT_EQ(fTarget->fReceived[1].what, uint32(kOther));
}

TEST_F(InvokerTest, SourceIsTheWholeObject)
{
	Control control(new BMessage(kInvoked));
	control.SetTarget(fTarget);
	// Without two different addresses the check below would pass for either part.
	ASSERT_NE(static_cast<void*>(static_cast<BInvoker*>(&control)), static_cast<void*>(&control));
	ASSERT_EQ(control.Invoke(), B_OK);
	ASSERT_TRUE(WaitForIdle());
	ASSERT_EQ(fTarget->fReceived.size(), 1u);
	void* source = NULL;
	fTarget->fReceived[0].FindPointer("source", &source);
	EXPECT_EQ(source, static_cast<void*>(&control));
}

TEST_F(InvokerTest, InvokeNotifyTellsTheKindAndTheObservers)
{
	Control* control = new Control(new BMessage(kInvoked));
	Target* observer = new Target;
	ASSERT_TRUE(fLooper->Lock());
	fLooper->AddHandler(control);
	fLooper->AddHandler(observer);
	control->SetTarget(fTarget);
	control->StartWatching(observer, B_CONTROL_MODIFIED);
	fLooper->Unlock();

	ASSERT_EQ(control->Invoke(), B_OK);
	ASSERT_EQ(control->InvokeNotify(NULL, B_CONTROL_MODIFIED), B_OK);
	ASSERT_TRUE(WaitForIdle());

	// Two invocations reach the target, but only InvokeNotify() tells the observer, with
	// B_CONTROL_MODIFIED as the kind it watches.
	EXPECT_EQ(control->fKinds, (std::vector<uint32>{B_CONTROL_INVOKED, B_CONTROL_MODIFIED}));
	EXPECT_EQ(control->fNotified, (std::vector<bool>{false, true}));
	EXPECT_EQ(fTarget->fReceived.size(), 2u);
	ASSERT_EQ(observer->fReceived.size(), 1u);
	EXPECT_EQ(observer->fReceived[0].what, uint32(B_OBSERVER_NOTICE_CHANGE));
	EXPECT_EQ(uint32(observer->fReceived[0].GetInt32(B_OBSERVE_WHAT_CHANGE, 0)),
	          B_CONTROL_MODIFIED);

	ASSERT_TRUE(fLooper->Lock());
	fLooper->RemoveHandler(control);
	fLooper->RemoveHandler(observer);
	fLooper->Unlock();
	delete control;
	delete observer;
}

TEST_F(InvokerTest, NothingToSendOrNoTargetIsAnError)
{
	// Each failure has its own code: no message at all, no target ever set, and a target since
	// deleted.
	BInvoker empty;
	EXPECT_EQ(empty.Invoke(), B_BAD_VALUE);
	EXPECT_EQ(empty.Command(), 0u);

	BInvoker untargeted(new BMessage(kInvoked), NULL);
	EXPECT_EQ(untargeted.Invoke(), B_BAD_PORT_ID);

	Target* gone = new Target;
	ASSERT_TRUE(fLooper->Lock());
	// The handler must be in a looper when the invoker is made, so that the target starts out
	// valid and only then goes stale.
	fLooper->AddHandler(gone);
	fLooper->Unlock();
	BInvoker stale(new BMessage(kInvoked), gone);
	ASSERT_TRUE(fLooper->Lock());
	fLooper->RemoveHandler(gone);
	fLooper->Unlock();
	delete gone;
	EXPECT_EQ(stale.Invoke(), B_BAD_HANDLER);
	EXPECT_EQ(stale.Target(), nullptr);
}

TEST_F(InvokerTest, TargetsAndReplies)
{
	BInvoker invoker(new BMessage(kInvoked), NULL, fLooper);
	BLooper* looper = NULL;
	// Target() returns NULL here although there is a target, so the looper it fills in is what
	// tells this from having none.
	EXPECT_EQ(invoker.Target(&looper), nullptr) << "the looper's preferred handler";
	EXPECT_EQ(looper, fLooper);
	EXPECT_EQ(invoker.SetTarget(fTarget, fLooper), B_OK);
	EXPECT_EQ(invoker.Messenger(), BMessenger(fTarget));
	EXPECT_TRUE(invoker.IsTargetLocal());

	BLooper* other = new BLooper("other");
	// A looper that does not hold the handler is refused.
	EXPECT_EQ(invoker.SetTarget(fTarget, other), B_MISMATCHED_VALUES);
	other->Quit();

	invoker.SetTimeout(5000);
	EXPECT_EQ(invoker.Timeout(), 5000);
	Target replies;
	invoker.SetHandlerForReply(&replies);
	EXPECT_EQ(invoker.HandlerForReply(), &replies);

	BMessage* replaced = new BMessage(kOther);
	// The invoker takes over the new message and deletes the one it had.
	invoker.SetMessage(replaced);
	EXPECT_EQ(invoker.Message(), replaced);
	EXPECT_EQ(invoker.Command(), uint32(kOther));
}

// The reply handler is the invoker's to name, not to own: once it is
// deleted the invoker neither touches it nor hands it out, and replies go
// where they go without one.
TEST_F(InvokerTest, AReplyHandlerDeletedMeanwhileIsNeverTouched)
{
	BInvoker invoker(new BMessage(kInvoked), fTarget, fLooper);
	Target* replies = new Target;
	ASSERT_TRUE(fLooper->Lock());
	fLooper->AddHandler(replies);
	fLooper->Unlock();
	ASSERT_EQ(invoker.SetHandlerForReply(replies), B_OK);
	EXPECT_EQ(invoker.HandlerForReply(), replies);

	ASSERT_TRUE(fLooper->Lock());
	fLooper->RemoveHandler(replies);
	fLooper->Unlock();
	delete replies;
	// Another handler may now live at the same address.
	Target* successor = new Target;

	// An address alone cannot tell the deleted handler from its successor, so a bare pointer kept
	// by the invoker would not pass here.
	EXPECT_EQ(invoker.HandlerForReply(), nullptr);
	// The lost reply handler does not make the send fail; the message goes out without a valid
	// return address.
	EXPECT_EQ(invoker.Invoke(), B_OK);
	ASSERT_TRUE(WaitForIdle());
	ASSERT_TRUE(fLooper->Lock());
	ASSERT_EQ(fTarget->fReceived.size(), 1u);
	EXPECT_FALSE(fTarget->fReceived[0].ReturnAddress().IsValid())
	    << "no reply handler, and no application to stand in";
	fLooper->Unlock();
	delete successor;
}

} // namespace
