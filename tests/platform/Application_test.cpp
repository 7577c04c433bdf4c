/*
 * Checks an application's life from construction through Run() to its end: which thread runs it,
 * the order of its hooks, and the ways it can be made to quit. TestApp writes its hooks into a
 * list of events, and a test steers it through a function called from ReadyToRun(). Run() blocks
 * the test's thread, so whatever has to happen meanwhile is queued beforehand, started from that
 * function or done by a helper looper. The fixture then checks that be_app is cleared and that no
 * looper is left behind.
 */
#include <Application.h>

#include <Debug.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>

#include <LooperTesting.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using platform::testing::CountLoopers;
using platform::testing::WaitForIdle;

namespace {

const char* kSignature = "application/x-vnd.lumo-apptest";

enum
{
	kHello = 'helo',
	kAnswer = 'answ',
	kAskHelper = 'askh',
};

// Notes the hooks in the order they run and quits when told to by a test.
class TestApp : public BApplication
{
public:
	TestApp() : BApplication(kSignature) {}

	void ReadyToRun() override
	{
		fEvents.push_back("ReadyToRun");
		fLaunchingInReadyToRun = IsLaunching();
		fReadyThread = find_thread(NULL);
		// A plain function pointer, so the lambdas given to it can't capture; tests pass data
		// through static variables instead.
		if (fOnReady)
			fOnReady(this);
	}

	bool QuitRequested() override
	{
		// Logged before the base class decides, so the event shows that the hook ran, not that
		// quitting was agreed to.
		fEvents.push_back("QuitRequested");
		return BApplication::QuitRequested();
	}

	void AboutRequested() override { fEvents.push_back("AboutRequested"); }

	void Pulse() override
	{
		// Tests for equality, so the quit request is posted once even if more pulses follow.
		if (++fPulses == 2)
			PostMessage(B_QUIT_REQUESTED);
	}

	void MessageReceived(BMessage* message) override
	{
		// The answer ends the run. IsReply() tells a real reply from a message that merely has the
		// same code.
		if (message->what == kAnswer) {
			fEvents.push_back(message->IsReply() ? "reply" : "answer");
			PostMessage(B_QUIT_REQUESTED);
			return;
		}
		fEvents.push_back("MessageReceived");
		BApplication::MessageReceived(message);
	}

	std::vector<std::string> fEvents;
	bool fLaunchingInReadyToRun = false;
	thread_id fReadyThread = -1;
	int32 fPulses = 0;
	void (*fOnReady)(TestApp*) = NULL;
};

class ApplicationTest : public ::testing::Test
{
protected:
	// Counted before the test body creates its application, so the two counts can be compared in
	// TearDown().
	void SetUp() override { fLoopersBefore = CountLoopers(); }

	void TearDown() override
	{
		EXPECT_EQ(be_app, nullptr) << "be_app outlived its application";
		// Loopers that were told to quit may still be ending, so the count waits for them. The
		// test body's local application is already destroyed by now.
		EXPECT_TRUE(WaitForIdle());
		EXPECT_EQ(CountLoopers(), fLoopersBefore);
	}

	int32 fLoopersBefore = 0;
};

TEST_F(ApplicationTest, RunsInTheCallingThreadUntilQuitRequested)
{
	TestApp app;
	EXPECT_EQ(be_app, &app);
	EXPECT_TRUE(be_app_messenger.IsValid());
	EXPECT_STREQ(app.Signature(), kSignature);
	EXPECT_EQ(app.InitCheck(), B_OK);
	EXPECT_TRUE(app.IsLaunching());
	app.fOnReady = [](TestApp* self) {
		self->PostMessage(B_ABOUT_REQUESTED);
		self->PostMessage(B_QUIT_REQUESTED);
	};
	// Posted before Run(): handled after ReadyToRun().
	app.PostMessage(kHello);

	EXPECT_EQ(app.Run(), find_thread(NULL));
	EXPECT_EQ(app.fReadyThread, find_thread(NULL));
	EXPECT_TRUE(app.fLaunchingInReadyToRun);
	EXPECT_FALSE(app.IsLaunching());
	// kHello was queued before Run(), so it comes ahead of the two messages that ReadyToRun()
	// posts.
	EXPECT_EQ(app.fEvents, (std::vector<std::string>{"ReadyToRun", "MessageReceived",
	                                                 "AboutRequested", "QuitRequested"}));
}

TEST_F(ApplicationTest, QuitFromAnotherThreadEndsRun)
{
	TestApp app;
	static std::thread sQuitter;
	// The thread is static because the lambda can't capture it. It has to be joined before the
	// program ends, as destroying a joinable std::thread terminates the process.
	app.fOnReady = [](TestApp* self) { sQuitter = std::thread([self] { self->Quit(); }); };
	EXPECT_EQ(app.Run(), find_thread(NULL));
	sQuitter.join();
	// Quit() ends the loop directly, without asking QuitRequested().
	EXPECT_EQ(app.fEvents, std::vector<std::string>{"ReadyToRun"});
}

TEST_F(ApplicationTest, PulsesWhenAsked)
{
	TestApp app;
	// The rate is in microseconds, so this is one pulse per millisecond.
	app.SetPulseRate(1000);
	app.Run();
	EXPECT_EQ(app.fPulses, 2);
}

// Answers asynchronous requests without a reply handler: the answer goes to
// be_app.
class Helper : public BLooper
{
public:
	Helper() : BLooper("helper") {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == kAskHelper)
			message->SendReply(kAnswer);
	}
};

TEST_F(ApplicationTest, RepliesWithoutAReplyHandlerGoToTheApplication)
{
	TestApp app;
	// On the heap, because a looper deletes itself in Quit(), which must be called with the looper
	// locked.
	Helper* helper = new Helper;
	helper->Run();
	static BMessenger sHelper;
	sHelper = BMessenger(helper);
	app.fOnReady = [](TestApp*) { sHelper.SendMessage(kAskHelper); };
	app.Run();
	EXPECT_EQ(app.fEvents, (std::vector<std::string>{"ReadyToRun", "reply", "QuitRequested"}));
	ASSERT_TRUE(helper->Lock());
	helper->Quit();
}

TEST_F(ApplicationTest, SynchronousSendFromTheApplicationThreadToItselfFails)
{
	TestApp app;
	static status_t sStatus;
	// Starts as B_OK, so the test also fails if the function never runs.
	sStatus = B_OK;
	app.fOnReady = [](TestApp* self) {
		BMessage reply;
		// Waiting for the reply would block the very thread that has to produce it, so the send is
		// refused instead.
		sStatus = be_app_messenger.SendMessage(kHello, &reply);
		self->Quit();
	};
	app.Run();
	EXPECT_EQ(sStatus, B_MESSAGE_TO_SELF);
}

TEST_F(ApplicationTest, QuitBeforeRunMakesRunReturnAtOnce)
{
	TestApp app;
	// The quit is remembered: Run() returns without calling ReadyToRun(), and the object stays
	// usable afterwards.
	app.Quit();
	EXPECT_EQ(app.Run(), find_thread(NULL));
	EXPECT_TRUE(app.fEvents.empty());
}

std::atomic<int32> sReports{0};

void CountReport(const char*)
{
	sReports++;
}

TEST_F(ApplicationTest, OnlyOneApplicationPerProcess)
{
	TestApp first;
	// With the hook in place, the debugger call made for a second application is counted. The
	// previous hook is put back below for the tests that follow.
	BPrivate::DebuggerHook previous = BPrivate::SetDebuggerHook(&CountReport);
	const int32 before = sReports;
	{
		// The inner scope destroys the second application while the first still exists, which the
		// last check depends on.
		BApplication second("application/x-vnd.lumo-second");
		EXPECT_EQ(sReports, before + 1);
		EXPECT_NE(second.InitCheck(), B_OK);
		EXPECT_EQ(be_app, &first);
	}
	BPrivate::SetDebuggerHook(previous);
	EXPECT_EQ(be_app, &first) << "the second one's end leaves be_app alone";
}

struct SignatureCase
{
	const char* name;
	const char* signature;
	status_t expected;
};

// gtest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const SignatureCase& signature, std::ostream* out)
{
	*out << signature.name;
}

// Derives from ApplicationTest, so be_app must be cleared after a rejected signature too.
class ApplicationSignatureTest : public ApplicationTest,
                                 public ::testing::WithParamInterface<SignatureCase>
{
};

TEST_P(ApplicationSignatureTest, ChecksTheSignature)
{
	// B_ERROR is not an expected result in the table, so a constructor that leaves `error` unset
	// is noticed.
	status_t error = B_ERROR;
	BApplication app(GetParam().signature, &error);
	EXPECT_EQ(error, GetParam().expected);
	EXPECT_EQ(app.InitCheck(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ApplicationSignatureTest,
    ::testing::Values(SignatureCase{"Valid", "application/x-vnd.lumo-test", B_OK},
                      SignatureCase{"UpperCasePrefix", "Application/x-vnd.Lumo", B_OK},
                      SignatureCase{"NotAnApplication", "text/plain", B_BAD_VALUE},
                      SignatureCase{"NoSubtype", "application/", B_BAD_VALUE},
                      SignatureCase{"Space", "application/x vnd", B_BAD_VALUE},
                      SignatureCase{"Null", NULL, B_BAD_VALUE}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
