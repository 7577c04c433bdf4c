#pragma once

#include <Looper.h>
#include <Messenger.h>
#include <SupportDefs.h>

class BWindow;
struct app_info;

namespace BPrivate {
struct ApplicationData;
} // namespace BPrivate

// The application object: one per process, reachable as be_app. Its message
// loop runs in the thread that calls Run(), normally main().
class BApplication : public BLooper
{
public:
	// The application object with this signature ("application/x-vnd.<vendor>-<name>"); one per
	// process, made before any window.
	BApplication(const char* signature);
	// As above; error receives InitCheck().
	BApplication(const char* signature, status_t* error);
	virtual ~BApplication();

	// B_OK, or B_BAD_VALUE for a malformed signature.
	status_t InitCheck() const;
	// The MIME signature given to the constructor ("application/...").
	const char* Signature() const;
	// What the roster knows of this application (see Roster.h): B_NO_INIT
	// for an application object that failed to initialise.
	status_t GetAppInfo(app_info* info) const;

	// Runs the message loop in the calling thread until the application
	// quits: B_ARGV_RECEIVED first when the program got arguments, then
	// B_READY_TO_RUN, then whatever arrives. Returns the calling thread's id.
	virtual thread_id Run();
	// Ends Run() after the current message. Unlike BLooper::Quit() it does
	// not delete the object.
	virtual void Quit();
	// Asks every window to quit; true when all agreed.
	virtual bool QuitRequested();

	// Hook: the first message Run() dispatches, after B_ARGV_RECEIVED; the place to open windows.
	virtual void ReadyToRun();
	// Hook: the program's arguments, when there are any besides its name.
	virtual void ArgvReceived(int32 argc, char** argv);
	// Hook: entries were handed to the application (B_REFS_RECEIVED).
	virtual void RefsReceived(BMessage* message);
	// Hook: B_ABOUT_REQUESTED arrived.
	virtual void AboutRequested();
	// Hook: the application became active or inactive.
	virtual void AppActivated(bool active);
	// Called on every B_PULSE; SetPulseRate() above zero starts them.
	virtual void Pulse();
	// Sends B_PULSE to the application every rate microseconds; 0 stops it.
	void SetPulseRate(bigtime_t rate);

	virtual void MessageReceived(BMessage* message);
	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	// Scripting: "Window" (by index, reverse index or title; also counted) and
	// "Looper" (by index, reverse index or name; also counted), suite
	// "suite/vnd.Be-application".
	virtual BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
	                                   int32 what, const char* property);
	virtual status_t GetSupportedSuites(BMessage* data);

	// True until ReadyToRun() has returned.
	bool IsLaunching() const;

	// Windows in creation order.
	int32 CountWindows() const;
	// The window at index among the windows alive, or NULL.
	BWindow* WindowAt(int32 index) const;
	// The number of loopers alive, the application included.
	int32 CountLoopers() const;
	// The looper at index among the loopers alive, or NULL.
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
