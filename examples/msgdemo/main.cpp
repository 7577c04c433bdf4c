// A tour of the application kit's messaging: two loopers play ping-pong
// with a counter, the application asks one of them a question and waits
// for the answer, then watches a handler and quits on its first notice.

#include <Application.h>
#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#include <cstdio>

namespace {

enum
{
	kPing = 'ping',
	kPong = 'pong',
	kRallyOver = 'over',
	kSquareRoot = 'sqrt',
	kMeasure = 'meas',
	kTemperatureChanged = 'temp',
};

const int32 kRallyLength = 5;

// Answers each ping with a pong carrying the next count, and answers
// questions.
class PongLooper : public BLooper
{
public:
	PongLooper() : BLooper("pong") {}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
		case kPing: {
			int32 count = message->GetInt32("count", 0);
			printf("pong looper: got ping %d\n", int(count));
			BMessage pong(kPong);
			pong.AddInt32("count", count + 1);
			message->SendReply(&pong);
			break;
		}
		case kSquareRoot: {
			int32 value = message->GetInt32("value", 0);
			int32 root = 0;
			while ((root + 1) * (root + 1) <= value)
				root++;
			BMessage answer(B_REPLY);
			answer.AddInt32("root", root);
			message->SendReply(&answer);
			break;
		}
		default:
			BLooper::MessageReceived(message);
		}
	}
};

// Starts the rally and sends each pong back as the next ping.
class PingLooper : public BLooper
{
public:
	PingLooper(BMessenger partner) : BLooper("ping"), fPartner(partner) {}

	void MessageReceived(BMessage* message) override
	{
		int32 count = message->GetInt32("count", 0);
		switch (message->what) {
		case kPong:
			printf("ping looper: got pong %d\n", int(count));
			if (count >= kRallyLength) {
				BMessage over(kRallyOver);
				over.AddInt32("count", count);
				be_app_messenger.SendMessage(&over);
				break;
			}
			// Not over yet: answer with the next ping.
			[[fallthrough]];
		case kPing: {
			BMessage ping(kPing);
			ping.AddInt32("count", count);
			fPartner.SendMessage(&ping, this);
			break;
		}
		default:
			BLooper::MessageReceived(message);
		}
	}

private:
	BMessenger fPartner;
};

// Tells its observers whenever it takes a measurement.
class Thermometer : public BHandler
{
public:
	Thermometer() : BHandler("thermometer") {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != kMeasure) {
			BHandler::MessageReceived(message);
			return;
		}
		BMessage reading(kMeasure);
		reading.AddFloat("celsius", 21.5f);
		printf("thermometer: measured 21.5 degrees, telling observers\n");
		SendNotices(kTemperatureChanged, &reading);
	}
};

class DemoApp : public BApplication
{
public:
	DemoApp() : BApplication("application/x-vnd.lumo-msgdemo") {}

	void ReadyToRun() override
	{
		fPong = new PongLooper;
		fThermometer = new Thermometer;
		fPong->AddHandler(fThermometer);
		fPong->Run();
		fPing = new PingLooper(BMessenger(fPong));
		fPing->Run();

		printf("app: starting a rally of %d\n", int(kRallyLength));
		fPing->PostMessage(kPing);
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
		case kRallyOver:
			printf("app: rally over after %d pongs\n", int(message->GetInt32("count", 0)));
			AskSquareRoot();
			WatchThermometer();
			break;
		case B_OBSERVER_NOTICE_CHANGE: {
			const bool temperature =
			    uint32(message->GetInt32(B_OBSERVE_WHAT_CHANGE, 0)) == kTemperatureChanged;
			printf("app: notice of a %s change: %.1f degrees\n",
			       temperature ? "temperature" : "strange", message->GetFloat("celsius", 0));
			PostMessage(B_QUIT_REQUESTED);
			break;
		}
		default:
			BApplication::MessageReceived(message);
		}
	}

	bool QuitRequested() override
	{
		printf("app: quitting\n");
		if (fPing != NULL && fPing->Lock())
			fPing->Quit();
		if (fPong != NULL && fPong->Lock()) {
			fPong->RemoveHandler(fThermometer);
			delete fThermometer;
			fPong->Quit();
		}
		fPing = NULL;
		fPong = NULL;
		return true;
	}

private:
	void AskSquareRoot()
	{
		BMessage question(kSquareRoot);
		question.AddInt32("value", 144);
		BMessage answer;
		status_t status = BMessenger(fPong).SendMessage(&question, &answer);
		if (status == B_OK) {
			printf("app: asked for the square root of 144 and waited: %d\n",
			       int(answer.GetInt32("root", -1)));
		} else {
			printf("app: the question went unanswered (error %d)\n", int(status));
		}
	}

	void WatchThermometer()
	{
		BMessenger thermometer(fThermometer);
		StartWatching(thermometer, kTemperatureChanged);
		// Queued behind the watch request, so the notice finds us watching.
		thermometer.SendMessage(kMeasure);
	}

	PingLooper* fPing = NULL;
	PongLooper* fPong = NULL;
	Thermometer* fThermometer = NULL;
};

} // namespace

int main()
{
	setvbuf(stdout, NULL, _IOLBF, 0);
	DemoApp app;
	app.Run();
	printf("app: done\n");
	return 0;
}
