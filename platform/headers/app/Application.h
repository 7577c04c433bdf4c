#pragma once

#include <Looper.h>
#include <Messenger.h>
#include <SupportDefs.h>

class BWindow;

namespace BPrivate {
struct ApplicationData;
} // namespace BPrivate

// The application object: one per process, reachable as be_app. Its message
// loop runs in the thread that calls Run(), normally main().
class BApplication : public BLooper
{
public:
	BApplication(const char* signature);
	BApplication(const char* signature, status_t* error);
	virtual ~BApplication();

	status_t InitCheck() const;
	// The MIME signature given to the constructor ("application/...").
	const char* Signature() const;

	// Runs the message loop in the calling thread until the application
	// quits: B_ARGV_RECEIVED first when the program got arguments, then
	// B_READY_TO_RUN, then whatever arrives. Returns the calling thread's id.
	virtual thread_id Run();
	// Ends Run() after the current message. Unlike BLooper::Quit() it does
	// not delete the object.
	virtual void Quit();
	// Asks every window to quit; true when all agreed.
	virtual bool QuitRequested();

	virtual void ReadyToRun();
	virtual void ArgvReceived(int32 argc, char** argv);
	virtual void RefsReceived(BMessage* message);
	virtual void AboutRequested();
	virtual void AppActivated(bool active);
	// Called on every B_PULSE; SetPulseRate() above zero starts them.
	virtual void Pulse();
	void SetPulseRate(bigtime_t rate);

	virtual void MessageReceived(BMessage* message);
	virtual void DispatchMessage(BMessage* message, BHandler* handler);

	// True until ReadyToRun() has returned.
	bool IsLaunching() const;

	// Windows in creation order.
	int32 CountWindows() const;
	BWindow* WindowAt(int32 index) const;
	int32 CountLoopers() const;
	BLooper* LooperAt(int32 index) const;

private:
	BApplication(const BApplication&) = delete;
	BApplication& operator=(const BApplication&) = delete;

	void _Init(const char* signature, status_t* error);
	void _WaitForClosingWindows();
	bool _QuitAllWindows(bool force);

	BPrivate::ApplicationData* fAppData;
	status_t fInitError;
};

extern BApplication* be_app;
extern BMessenger be_app_messenger;
