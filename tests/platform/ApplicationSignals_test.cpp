// Ctrl+C (SIGINT) and SIGTERM reach a running application as
// B_QUIT_REQUESTED: its windows are asked in turn, as on any quit.

#include <Application.h>
#include <OS.h>
#include <Window.h>

#include "WindowTestFixture.h"

#include <csignal>
#include <string>
#include <vector>

namespace {

const uint32 kSignalAgain = 'sgag';

// Agrees to quit once it has refused `refusals` times.
class AskedWindow : public BWindow
{
public:
	AskedWindow(EventLog* log, int refusals)
	    : BWindow(BRect(100, 100, 299, 199), "Asked", B_TITLED_WINDOW, 0), fLog(log),
	      fRefusals(refusals)
	{
	}

	bool QuitRequested() override
	{
		if (fRefusals-- > 0) {
			fLog->Add("asked: no");
			be_app->PostMessage(kSignalAgain);
			return false;
		}
		fLog->Add("asked: yes");
		return true;
	}

private:
	EventLog* fLog;
	int fRefusals;
};

class SignalledApp : public BApplication
{
public:
	SignalledApp(EventLog* log, int signalNumber, int refusals, int deliveries)
	    : BApplication("application/x-vnd.lumo-signal-test"), fLog(log), fSignal(signalNumber),
	      fRefusals(refusals), fDeliveries(deliveries)
	{
	}

	void ReadyToRun() override
	{
		(new AskedWindow(fLog, fRefusals))->Show();
		for (int i = 0; i < fDeliveries; i++)
			raise(fSignal);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kSignalAgain)
			raise(fSignal);
		else
			BApplication::MessageReceived(message);
	}

	bool QuitRequested() override
	{
		const bool quit = BApplication::QuitRequested();
		fLog->Add(quit ? "application quits" : "application stays");
		return quit;
	}

private:
	EventLog* fLog;
	int fSignal;
	int fRefusals;
	int fDeliveries;
};

void (*HandlerOf(int signalNumber))(int)
{
	struct sigaction action;
	sigaction(signalNumber, NULL, &action);
	return action.sa_handler;
}

struct SignalCase
{
	const char* name;
	int signalNumber;
	int refusals;
	int deliveries;
	std::vector<std::string> expected;
};

const SignalCase kSignalCases[] = {
    {"InterruptAsksTheWindows", SIGINT, 0, 1, {"asked: yes", "application quits"}},
    {"TerminateAsksTheWindows", SIGTERM, 0, 1, {"asked: yes", "application quits"}},
    // `timeout` and process-group kills signal the process twice at once:
    // that is one request.
    {"TwiceAtOnceAsksOnce", SIGTERM, 0, 2, {"asked: yes", "application quits"}},
    // After a refusal the application runs on, and the next signal asks
    // again instead of ending the process.
    {"RefusedThenAskedAgain",
     SIGINT,
     1,
     1,
     {"asked: no", "application stays", "asked: yes", "application quits"}},
};

class ApplicationSignalsTest : public ::testing::TestWithParam<SignalCase>
{
};

TEST_P(ApplicationSignalsTest, SignalQuitsThroughTheWindows)
{
	const SignalCase& c = GetParam();
	ASSERT_EQ(be_app, nullptr);
	EventLog log;
	SignalledApp* app = new SignalledApp(&log, c.signalNumber, c.refusals, c.deliveries);
	app->Run();
	EXPECT_EQ(log.Take(), c.expected);
	delete app;
	// Outside Run() the signals do what they always do.
	EXPECT_EQ(HandlerOf(SIGINT), SIG_DFL);
	EXPECT_EQ(HandlerOf(SIGTERM), SIG_DFL);
}

INSTANTIATE_TEST_SUITE_P(Table, ApplicationSignalsTest, ::testing::ValuesIn(kSignalCases),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
	                         return info.param.name;
                         });

// Whoever installed a handler of their own keeps it.
TEST(ApplicationSignalsOwnHandlerTest, ApplicationHandlerIsLeftAlone)
{
	static volatile sig_atomic_t sCaught = 0;
	struct sigaction own = {};
	own.sa_handler = [](int) { sCaught = 1; };
	sigemptyset(&own.sa_mask);
	ASSERT_EQ(sigaction(SIGTERM, &own, NULL), 0);

	class OwnHandlerApp : public BApplication
	{
	public:
		OwnHandlerApp() : BApplication("application/x-vnd.lumo-signal-test") {}
		void ReadyToRun() override
		{
			raise(SIGTERM);
			PostMessage(B_QUIT_REQUESTED);
		}
	};
	OwnHandlerApp* app = new OwnHandlerApp;
	app->Run();
	delete app;
	EXPECT_EQ(sCaught, 1);
	EXPECT_EQ(HandlerOf(SIGTERM), own.sa_handler);
	signal(SIGTERM, SIG_DFL);
}

// A second signal a while after the first, which is still unanswered: the
// application may be stuck, so the signal ends it as it normally would.
TEST(ApplicationSignalsDeathTest, SecondSignalBeforeTheAnswerEndsTheProcess)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
	    {
		    class StuckApp : public BApplication
		    {
			public:
			    StuckApp() : BApplication("application/x-vnd.lumo-signal-test") {}
			    void ReadyToRun() override
			    {
				    raise(SIGTERM);
				    snooze(400000);
				    raise(SIGTERM);
			    }
		    };
		    StuckApp app;
		    app.Run();
		    exit(0);
	    },
	    ::testing::KilledBySignal(SIGTERM), "");
}

} // namespace
