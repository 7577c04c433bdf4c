#include <Application.h>

#include "AppRegistry.h"
#include "LooperRegistry.h"
#include "MessageDelivery.h"
#include "Scripting.h"
#include "display/Display.h"
#include "interface/AlertPrivate.h"
#include "interface/WindowPrivate.h"
#include "render/FontEngine.h"

#include <Message.h>
#include <MessageQueue.h>
#include <OS.h>
#include <Roster.h>
#include <Window.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

BApplication* be_app = NULL;
BMessenger be_app_messenger;

using BPrivate::LooperRegistry;

namespace BPrivate {

static std::mutex sApplicationLock;
static BMessenger sApplicationMessenger;

BMessenger ApplicationMessenger()
{
	std::lock_guard<std::mutex> guard(sApplicationLock);
	return sApplicationMessenger;
}

static void setApplicationMessenger(const BMessenger& messenger)
{
	std::lock_guard<std::mutex> guard(sApplicationLock);
	sApplicationMessenger = messenger;
}

// be_app as the roster shows it; team -1 without one.
static AppEntry sOwnEntry;

static void setOwnEntry(const AppEntry& entry)
{
	std::lock_guard<std::mutex> guard(sApplicationLock);
	sOwnEntry = entry;
}

bool OwnAppEntry(AppEntry* entry)
{
	std::lock_guard<std::mutex> guard(sApplicationLock);
	if (sOwnEntry.team < 0)
		return false;
	*entry = sOwnEntry;
	return true;
}

struct ApplicationData
{
	std::string signature;
	std::atomic<bool> launching{true};
	bool quitBeforeRun = false;
	bool isBeApp = false;

	std::mutex pulseLock;
	std::condition_variable pulseChanged;
	std::thread pulseThread;
	bigtime_t pulseRate = 0;
	bool pulseStop = false;
	// One B_PULSE in the queue at a time, however slow the application.
	std::atomic<bool> pulsePending{false};
};

} // namespace BPrivate

namespace {

// "application/" and a subtype of MIME token characters.
bool isValidSignature(const char* signature)
{
	static const char kPrefix[] = "application/";
	if (signature == NULL || strncasecmp(signature, kPrefix, sizeof(kPrefix) - 1) != 0)
		return false;
	const char* subtype = signature + sizeof(kPrefix) - 1;
	size_t length = strlen(subtype);
	if (length == 0 || length + sizeof(kPrefix) > 255)
		return false;
	for (const char* c = subtype; *c != '\0'; c++) {
		if (*c <= ' ' || *c >= 127 || strchr("()<>@,;:\\\"/[]?=", *c) != NULL)
			return false;
	}
	return true;
}

// The program's arguments, as Be hands them to ArgvReceived(). Read from
// /proc, since the Be API gives BApplication no argv of its own.
std::vector<std::string> commandLine()
{
	std::vector<std::string> arguments;
	FILE* file = fopen("/proc/self/cmdline", "rb");
	if (file == NULL)
		return arguments;
	// Linux limits a command line to far less than this.
	static const size_t kMaxLength = 4 * 1024 * 1024;
	std::string text;
	char buffer[4096];
	size_t count;
	while ((count = fread(buffer, 1, sizeof(buffer), file)) > 0 && text.size() < kMaxLength)
		text.append(buffer, count);
	fclose(file);
	size_t start = 0;
	while (start < text.size()) {
		size_t end = text.find('\0', start);
		if (end == std::string::npos)
			end = text.size();
		arguments.push_back(text.substr(start, end - start));
		start = end + 1;
	}
	return arguments;
}

// SIGINT and SIGTERM while Run() runs: the application gets
// B_QUIT_REQUESTED, so its windows are asked and save as on any quit. The
// handler only writes to a pipe; a thread of ours turns that into the
// message. A second signal before the first request was handled ends the
// process as the signal normally would: the application may be stuck.
// A repeat within a moment of the first is the same request delivered
// twice: `timeout`, a shell or a service manager signal the process and
// then its whole group.
const char* const kQuitSignalField = "be:quit_signal";
const int kQuitSignals[] = {SIGINT, SIGTERM};

int sSignalPipe[2] = {-1, -1};
// The pipe's write end as the handler sees it; -1 once it is closed.
std::atomic<int> sSignalWriteEnd{-1};
// When the unanswered signal came, on the monotonic clock; 0 when every
// signal has been answered.
std::atomic<int64_t> sUnansweredSince{0};
const int64_t kSameSignalNanoseconds = 250 * 1000 * 1000;

int64_t monotonicNanoseconds()
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	// Never 0, which means "nothing unanswered".
	return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec + 1;
}

void quitSignalHandler(int signalNumber)
{
	const int savedErrno = errno;
	const int64_t now = monotonicNanoseconds();
	int64_t since = 0;
	if (sUnansweredSince.compare_exchange_strong(since, now)) {
		const char byte = char(signalNumber);
		const int fd = sSignalWriteEnd.load();
		if (fd >= 0) {
			ssize_t ignored = write(fd, &byte, 1);
			(void)ignored;
		}
	} else if (now - since >= kSameSignalNanoseconds) {
		signal(signalNumber, SIG_DFL);
		raise(signalNumber);
	}
	errno = savedErrno;
}

class QuitSignals
{
public:
	// Catches only signals that still have their default action: an
	// application's own handler, or a signal ignored by the shell (a
	// background job), stays as it is.
	void Install()
	{
		if (pipe2(sSignalPipe, O_CLOEXEC) != 0)
			return;
		sUnansweredSince = 0;
		sSignalWriteEnd = sSignalPipe[1];
		fWatcher = std::thread([] {
			for (;;) {
				char byte;
				const ssize_t count = read(sSignalPipe[0], &byte, 1);
				if (count < 0 && errno == EINTR)
					continue;
				if (count != 1)
					return;
				BMessage quit(B_QUIT_REQUESTED);
				quit.AddInt32(kQuitSignalField, byte);
				BPrivate::ApplicationMessenger().SendMessage(&quit);
			}
		});
		for (int i = 0; i < int(sizeof(kQuitSignals) / sizeof(kQuitSignals[0])); i++) {
			struct sigaction previous;
			if (sigaction(kQuitSignals[i], NULL, &previous) != 0 ||
			    previous.sa_handler != SIG_DFL || (previous.sa_flags & SA_SIGINFO) != 0)
				continue;
			struct sigaction action = {};
			action.sa_handler = quitSignalHandler;
			sigemptyset(&action.sa_mask);
			action.sa_flags = SA_RESTART;
			if (sigaction(kQuitSignals[i], &action, NULL) == 0)
				fCaught[i] = true;
		}
	}

	void Remove()
	{
		for (int i = 0; i < int(sizeof(kQuitSignals) / sizeof(kQuitSignals[0])); i++) {
			if (fCaught[i])
				signal(kQuitSignals[i], SIG_DFL);
			fCaught[i] = false;
		}
		if (sSignalPipe[1] < 0)
			return;
		sSignalWriteEnd = -1;
		close(sSignalPipe[1]);
		if (fWatcher.joinable())
			fWatcher.join();
		close(sSignalPipe[0]);
		sSignalPipe[0] = sSignalPipe[1] = -1;
	}

private:
	std::thread fWatcher;
	bool fCaught[2] = {false, false};
};

} // namespace

namespace BPrivate {

void ReportMissingDisplay()
{
	static std::once_flag sReported;
	std::call_once(sReported, [] {
		Display* display = GetDisplay();
		if (display == NULL || strcmp(display->Name(), "headless") != 0)
			return;
		// Chosen on purpose, or a test that drives the windows itself.
		const char* chosen = getenv("LUMO_DISPLAY");
		if ((chosen != NULL && strcmp(chosen, "headless") == 0) || AlertsAnsweredByTests())
			return;
		fprintf(stderr,
		        "%s: no display, so its windows are not shown; set DISPLAY to an X server "
		        "(or LUMO_DISPLAY=x11), or LUMO_DISPLAY=headless to run without one\n",
		        program_invocation_short_name);
	});
}

} // namespace BPrivate

BApplication::BApplication(const char* signature) : BLooper(signature)
{
	_Init(signature, NULL);
}

BApplication::BApplication(const char* signature, status_t* error) : BLooper(signature)
{
	_Init(signature, error);
}

void BApplication::_Init(const char* signature, status_t* error)
{
	fAppData = new BPrivate::ApplicationData;
	fAppData->signature = signature != NULL ? signature : "";
	fInitError = isValidSignature(signature) ? B_OK : B_BAD_VALUE;

	if (be_app != NULL) {
		debugger("BApplication: there can be only one application object per process");
		fInitError = B_ALREADY_RUNNING;
	} else {
		be_app = this;
		be_app_messenger = BMessenger(NULL, this);
		BPrivate::setApplicationMessenger(be_app_messenger);
		fAppData->isBeApp = true;
		if (fInitError == B_OK) {
			BPrivate::AppEntry entry;
			entry.team = current_team();
			entry.thread = find_thread(NULL);
			entry.flags = B_MULTIPLE_LAUNCH;
			entry.signature = fAppData->signature;
			char executable[4096];
			ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
			if (length > 0)
				entry.path.assign(executable, size_t(length));
			BPrivate::setOwnEntry(entry);
			// Without a usable registry the application is still known to
			// the roster of its own process.
			BPrivate::AppRegistry::Register(entry.signature.c_str(), entry.thread, entry.flags);
		}
	}
	// Every application shows text: a missing system font is reported now,
	// at start-up, rather than at the first label drawn.
	BPrivate::FontEngine::InitSystemFonts();
	if (error != NULL)
		*error = fInitError;
}

BApplication::~BApplication()
{
	SetPulseRate(0);
	if (fAppData->isBeApp) {
		// A window that waits for an answer from the application would never
		// quit: answer everything still queued with B_NO_REPLY first.
		while (BMessage* message = MessageQueue()->NextMessage())
			delete message;
		_QuitAllWindows(true);
		_WaitForClosingWindows();
		BPrivate::AppRegistry::Unregister();
		BPrivate::setOwnEntry(BPrivate::AppEntry());
		be_app = NULL;
		be_app_messenger = BMessenger();
		BPrivate::setApplicationMessenger(BMessenger());
	}
	delete fAppData;
}

status_t BApplication::InitCheck() const
{
	return fInitError;
}

const char* BApplication::Signature() const
{
	return fAppData->signature.c_str();
}

status_t BApplication::GetAppInfo(app_info* info) const
{
	if (info == NULL)
		return B_BAD_VALUE;
	if (!fAppData->isBeApp || fInitError != B_OK)
		return B_NO_INIT;
	return be_roster->GetRunningAppInfo(current_team(), info);
}

thread_id BApplication::Run()
{
	if (Thread() >= 0)
		return B_ALREADY_RUNNING;
	const thread_id self = find_thread(NULL);
	if (fAppData->quitBeforeRun) {
		fAppData->quitBeforeRun = false;
		return self;
	}

	// Launch messages go before anything posted earlier.
	MessageQueue()->_AddMessageFirst(new BMessage(B_READY_TO_RUN));
	std::vector<std::string> arguments = commandLine();
	if (arguments.size() > 1) {
		BMessage* argv = new BMessage(B_ARGV_RECEIVED);
		argv->AddInt32("argc", int32(arguments.size()));
		for (const std::string& argument : arguments)
			argv->AddString("argv", argument.c_str());
		char cwd[4096];
		if (getcwd(cwd, sizeof(cwd)) != NULL)
			argv->AddString("cwd", cwd);
		MessageQueue()->_AddMessageFirst(argv);
	}

	QuitSignals signals;
	signals.Install();
	status_t status = _RunLoopInCallingThread();
	signals.Remove();
	if (status != B_OK)
		return status;
	return self;
}

void BApplication::Quit()
{
	if (Thread() < 0) {
		// Run() has not started: it returns at once when it does.
		fAppData->quitBeforeRun = true;
		return;
	}
	_RequestQuit();
}

bool BApplication::QuitRequested()
{
	return _QuitAllWindows(false);
}

void BApplication::ReadyToRun() {}

void BApplication::ArgvReceived(int32, char**) {}

void BApplication::RefsReceived(BMessage*) {}

void BApplication::AboutRequested() {}

void BApplication::AppActivated(bool) {}

void BApplication::Pulse() {}

void BApplication::SetPulseRate(bigtime_t rate)
{
	BPrivate::ApplicationData& data = *fAppData;
	{
		std::lock_guard<std::mutex> guard(data.pulseLock);
		data.pulseStop = true;
		data.pulseChanged.notify_all();
	}
	if (data.pulseThread.joinable())
		data.pulseThread.join();
	data.pulseStop = false;
	data.pulseRate = rate;
	if (rate <= 0)
		return;

	BMessenger self(this);
	data.pulseThread = std::thread([&data, self, rate] {
		std::unique_lock<std::mutex> guard(data.pulseLock);
		for (;;) {
			if (data.pulseChanged.wait_for(guard, std::chrono::microseconds(rate),
			                               [&] { return data.pulseStop; }))
				return;
			if (data.pulsePending.exchange(true))
				continue;
			if (self.SendMessage(B_PULSE) != B_OK)
				data.pulsePending = false;
		}
	});
}

static property_info sApplicationProperties[] = {
    {"Window",
     {},
     {B_INDEX_SPECIFIER, B_REVERSE_INDEX_SPECIFIER, B_NAME_SPECIFIER, 0},
     "The window by index or by title.",
     0,
     {},
     {},
     {}},
    {"Window",
     {B_COUNT_PROPERTIES, 0},
     {B_DIRECT_SPECIFIER, 0},
     "Returns the number of windows.",
     0,
     {B_INT32_TYPE},
     {},
     {}},
    {"Looper",
     {},
     {B_INDEX_SPECIFIER, B_REVERSE_INDEX_SPECIFIER, B_NAME_SPECIFIER, 0},
     "The looper by index or by name.",
     0,
     {},
     {},
     {}},
    {"Looper",
     {B_COUNT_PROPERTIES, 0},
     {B_DIRECT_SPECIFIER, 0},
     "Returns the number of loopers.",
     0,
     {B_INT32_TYPE},
     {},
     {}},
    {}};

// Its title may change in its own thread: it is read under the window's
// lock, given up on a window that stays busy.
static bool windowHasTitle(BWindow* window, const char* title)
{
	if (window->LockWithTimeout(200000) != B_OK)
		return false;
	const char* own = window->Title();
	const bool same = own != NULL && strcmp(own, title) == 0;
	window->Unlock();
	return same;
}

BHandler* BApplication::ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
                                         int32 what, const char* property)
{
	BPropertyInfo info(sApplicationProperties);
	const int32 match = info.FindMatch(message, index, specifier, what, property);
	if (match != 0 && match != 2) {
		if (match >= 0)
			return this;
		return BLooper::ResolveSpecifier(message, index, specifier, what, property);
	}

	const bool windows = match == 0;
	const int32 count = windows ? CountWindows() : CountLoopers();
	BLooper* found = NULL;
	if (what == B_NAME_SPECIFIER) {
		const char* name = NULL;
		specifier->FindString("name", &name);
		for (int32 i = 0; name != NULL && i < count && found == NULL; i++) {
			if (windows) {
				BWindow* window = WindowAt(i);
				if (window != NULL && windowHasTitle(window, name))
					found = window;
			} else {
				BLooper* looper = LooperAt(i);
				if (looper != NULL && looper->Name() != NULL && strcmp(looper->Name(), name) == 0)
					found = looper;
			}
		}
	} else {
		int32 position = -1;
		if (specifier->FindInt32("index", &position) == B_OK && what == B_REVERSE_INDEX_SPECIFIER)
			position = count - 1 - position;
		if (position >= 0 && position < count)
			found = windows ? static_cast<BLooper*>(WindowAt(position)) : LooperAt(position);
	}
	if (found == NULL) {
		BPrivate::ReplyScriptingError(message, B_BAD_INDEX,
		                              windows ? "No such window" : "No such looper");
		return NULL;
	}
	message->PopSpecifier();
	return found;
}

status_t BApplication::GetSupportedSuites(BMessage* data)
{
	if (data == NULL)
		return B_BAD_VALUE;
	status_t status = data->AddString("suites", "suite/vnd.Be-application");
	if (status == B_OK)
		status = BPrivate::AddPropertyTable(data, sApplicationProperties);
	if (status != B_OK)
		return status;
	return BLooper::GetSupportedSuites(data);
}

void BApplication::MessageReceived(BMessage* message)
{
	const char* property;
	if (message->what == B_COUNT_PROPERTIES &&
	    BPrivate::IsDirectPropertyRequest(message, &property)) {
		int32 count = -1;
		if (strcmp(property, "Window") == 0)
			count = CountWindows();
		else if (strcmp(property, "Looper") == 0)
			count = CountLoopers();
		if (count >= 0) {
			BMessage reply(B_REPLY);
			reply.AddInt32("result", count);
			BPrivate::ReplyScriptingResult(message, &reply);
			return;
		}
	}
	BLooper::MessageReceived(message);
}

void BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (handler != this) {
		BLooper::DispatchMessage(message, handler);
		return;
	}
	switch (message->what) {
	case B_READY_TO_RUN:
		ReadyToRun();
		fAppData->launching = false;
		break;
	case B_ARGV_RECEIVED: {
		std::vector<char*> argv;
		const char* argument;
		for (int32 i = 0; message->FindString("argv", i, &argument) == B_OK; i++)
			argv.push_back(const_cast<char*>(argument));
		if (argv.empty())
			break;
		argv.push_back(NULL);
		ArgvReceived(int32(argv.size() - 1), argv.data());
		break;
	}
	case B_REFS_RECEIVED:
		RefsReceived(message);
		break;
	case B_ABOUT_REQUESTED:
		AboutRequested();
		break;
	case B_APP_ACTIVATED:
		AppActivated(message->GetBool("active", false));
		break;
	case B_PULSE:
		fAppData->pulsePending = false;
		Pulse();
		break;
	case B_QUIT_REQUESTED:
		BLooper::DispatchMessage(message, handler);
		// Refused (a window said no): the next signal asks again.
		if (message->HasInt32(kQuitSignalField))
			sUnansweredSince = 0;
		break;
	default:
		BLooper::DispatchMessage(message, handler);
		break;
	}
}

bool BApplication::IsLaunching() const
{
	return fAppData->launching;
}

int32 BApplication::CountWindows() const
{
	return LooperRegistry::Default().CountWindows();
}

BWindow* BApplication::WindowAt(int32 index) const
{
	return LooperRegistry::Default().WindowAt(index);
}

int32 BApplication::CountLoopers() const
{
	return LooperRegistry::Default().CountLoopers();
}

BLooper* BApplication::LooperAt(int32 index) const
{
	return LooperRegistry::Default().LooperAt(index);
}

// Running windows decide in their own thread (B_QUIT_REQUESTED, answered by
// BLooper with a bool "result"); windows that never ran are asked here.
// `force` quits every window without asking.
void BApplication::_WaitForClosingWindows()
{
	// Windows that were already quitting by themselves could not be locked
	// above; their threads are taking their views apart. The process must
	// not end under them. Bounded, in case one never finishes.
	const bigtime_t deadline = system_time() + 5000000;
	while (!LooperRegistry::Default().WindowMessengers().empty() && system_time() < deadline)
		snooze(1000);
}

bool BApplication::_QuitAllWindows(bool force)
{
	LooperRegistry& registry = LooperRegistry::Default();
	for (const BMessenger& window : registry.WindowMessengers()) {
		const thread_id thread = registry.ThreadOf(window.LooperToken());
		if (thread == B_BAD_PORT_ID)
			continue;
		if (thread >= 0 && !force) {
			BMessage reply;
			if (window.SendMessage(B_QUIT_REQUESTED, &reply) != B_OK)
				continue;
			bool quit;
			if (reply.FindBool("result", &quit) != B_OK)
				quit = !window.IsValid();
			if (!quit)
				return false;
			continue;
		}
		if (window.LockTarget()) {
			BLooper* looper = NULL;
			window.Target(&looper);
			if (looper == NULL)
				continue;
			if (!force && !looper->QuitRequested()) {
				looper->Unlock();
				return false;
			}
			looper->Quit();
		}
	}
	return true;
}
