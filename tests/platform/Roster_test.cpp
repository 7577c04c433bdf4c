/*
 * Exercises the application roster and messengers addressed by signature, against the registry
 * folder on disk, first within one process and then between two. The tests create a BApplication,
 * which puts an entry file named after its team id into the folder, then question be_roster and
 * compare its answers with that file. For the cross-process case the binary launches itself again
 * with a test filter, passes its folder on through an environment variable, and the two sides
 * trade hello, ping and pong messages. Fixture tests must destroy their application before they
 * end.
 */
#include <Roster.h>

#include <Application.h>
#include <Entry.h>
#include <List.h>
#include <Message.h>
#include <MessageQueue.h>
#include <Messenger.h>
#include <OS.h>

#include <LooperTesting.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const char* kParentSignature = "application/x-vnd.lumo-roster-parent";
const char* kChildSignature = "application/x-vnd.lumo-roster-child";
// Set in the environment of the child this test binary launches of itself:
// the registry folder its parent uses (the test main gives every process
// a folder of its own).
const char* kChildRuntimeVariable = "LUMO_ROSTER_CHILD_RUNTIME";

// Order of the exchange between processes: the child sends kHello once it runs, the parent answers
// with kPing, and the child returns kPong.
enum
{
	kHello = 'helo',
	kPing = 'ping',
	kPong = 'pong',
};

std::string executablePath()
{
	return std::filesystem::read_symlink("/proc/self/exe").string();
}

// Reads the variable on each call, so the result follows a setenv made by a test. The variable
// must be set, because a std::string cannot be built from a null pointer.
std::string registryFolder()
{
	return std::string(getenv("XDG_RUNTIME_DIR")) + "/lumo-apps";
}

// The list holds team ids stored directly as pointer values, not pointers to ids, so the id is
// widened through intptr_t to match an item.
bool listsTeam(const BList& list, team_id team)
{
	return list.HasItem(reinterpret_cast<void*>(intptr_t(team)));
}

// A Run() that stops after this long whatever happens, so a test whose
// other process never answers fails instead of hanging.
class Watchdog
{
public:
	// The thread polls every 10 ms for up to 10 seconds (10000000 microseconds), then asks the
	// looper to quit, which ends its Run(). The looper must outlive this object.
	explicit Watchdog(BLooper* looper)
	    : fThread([this, looper] {
		      const bigtime_t deadline = system_time() + 10000000;
		      while (!fDone && system_time() < deadline)
			      snooze(10000);
		      if (!fDone) {
			      // Set before the quit message goes out, so Fired() is already true when Run()
			      // returns because of it.
			      fFired = true;
			      BMessenger(NULL, looper).SendMessage(B_QUIT_REQUESTED);
		      }
	      })
	{
	}
	~Watchdog()
	{
		// Ends the polling loop, so the join waits for about one 10 ms snooze at most. Destroying
		// a thread that is still joinable would terminate the program.
		fDone = true;
		fThread.join();
	}
	bool Fired() const { return fFired; }

private:
	std::atomic<bool> fDone{false};
	std::atomic<bool> fFired{false};
	// Declared last because members are initialised in declaration order: the thread reads both
	// flags as soon as it starts.
	std::thread fThread;
};

class RosterTest : public ::testing::Test
{
protected:
	// An application left alive by one test would still be be_app when the next one creates its
	// own.
	void TearDown() override { EXPECT_EQ(be_app, nullptr); }
};

TEST_F(RosterTest, KnowsItsOwnApplication)
{
	const team_id self = current_team();
	{
		// The inner scope destroys the application before the closing checks, which expect its
		// entry and every answer about it to be gone.
		BApplication app(kParentSignature);
		EXPECT_TRUE(be_roster->IsRunning(kParentSignature));
		// Signatures match regardless of letter case.
		EXPECT_TRUE(be_roster->IsRunning("Application/X-Vnd.Lumo-Roster-Parent"));
		EXPECT_EQ(be_roster->TeamFor(kParentSignature), self);

		app_info info;
		ASSERT_EQ(be_roster->GetAppInfo(kParentSignature, &info), B_OK);
		EXPECT_EQ(info.team, self);
		EXPECT_EQ(info.thread, find_thread(NULL));
		EXPECT_STREQ(info.signature, kParentSignature);
		ASSERT_NE(info.ref.name, nullptr);
		EXPECT_EQ(std::string(info.ref.name),
		          std::filesystem::path(executablePath()).filename().string());
		EXPECT_TRUE(be_roster->IsRunning(&info.ref));
		EXPECT_EQ(be_roster->TeamFor(&info.ref), self);

		app_info own;
		ASSERT_EQ(app.GetAppInfo(&own), B_OK);
		EXPECT_EQ(own.team, self);
		EXPECT_EQ(own.ref, info.ref);
		ASSERT_EQ(be_roster->GetRunningAppInfo(self, &own), B_OK);
		EXPECT_STREQ(own.signature, kParentSignature);
		ASSERT_EQ(be_roster->GetActiveAppInfo(&own), B_OK);
		EXPECT_EQ(own.team, self);

		BList all;
		be_roster->GetAppList(&all);
		EXPECT_TRUE(listsTeam(all, self));
		BList others;
		be_roster->GetAppList("application/x-vnd.lumo-nobody", &others);
		EXPECT_EQ(others.CountItems(), 0);

		entry_ref found;
		ASSERT_EQ(be_roster->FindApp(kParentSignature, &found), B_OK);
		EXPECT_EQ(found, info.ref);

		// The registry folder is private to the user.
		struct stat st;
		ASSERT_EQ(stat(registryFolder().c_str(), &st), 0);
		// The mask drops the file type bits and leaves the permissions: 0700 means the owner alone
		// can read, write or enter.
		EXPECT_EQ(st.st_mode & 0777, 0700u);
		EXPECT_TRUE(std::filesystem::exists(registryFolder() + "/" + std::to_string(self)));
	}
	EXPECT_FALSE(be_roster->IsRunning(kParentSignature));
	EXPECT_FALSE(std::filesystem::exists(registryFolder() + "/" + std::to_string(self)));
	app_info info;
	// The error depends on the kind of lookup: a signature or the active application gives
	// B_ERROR, a team id gives B_BAD_TEAM_ID.
	EXPECT_EQ(be_roster->GetAppInfo(kParentSignature, &info), B_ERROR);
	EXPECT_EQ(be_roster->GetRunningAppInfo(self, &info), B_BAD_TEAM_ID);
	EXPECT_EQ(be_roster->GetActiveAppInfo(&info), B_ERROR);
}

TEST_F(RosterTest, UnknownSignaturesAnswerErrors)
{
	BApplication app(kParentSignature);
	const char* nobody = "application/x-vnd.lumo-nobody";
	app_info info;
	entry_ref ref;
	team_id team = 0;
	EXPECT_FALSE(be_roster->IsRunning(nobody));
	EXPECT_EQ(be_roster->TeamFor(nobody), B_ERROR);
	EXPECT_EQ(be_roster->GetAppInfo(nobody, &info), B_ERROR);
	// The cast selects the signature overload, which a bare NULL would not settle.
	EXPECT_EQ(be_roster->GetAppInfo(static_cast<const char*>(NULL), &info), B_BAD_VALUE);
	EXPECT_EQ(be_roster->FindApp(nobody, &ref), B_LAUNCH_FAILED_APP_NOT_FOUND);
	EXPECT_EQ(be_roster->Launch(nobody, static_cast<BMessage*>(NULL), &team),
	          B_LAUNCH_FAILED_APP_NOT_FOUND);

	status_t result = B_OK;
	// A team of -1 leaves the choice to the signature alone. A constructor cannot return a status,
	// so it comes back through the third argument.
	BMessenger messenger(nobody, -1, &result);
	EXPECT_EQ(result, B_BAD_VALUE);
	EXPECT_FALSE(messenger.IsValid());
	EXPECT_NE(messenger.SendMessage(kHello), B_OK);
	BMessenger wrongTeam(kParentSignature, current_team() + 100000, &result);
	EXPECT_EQ(result, B_BAD_VALUE);
	// Here the team does run, but under another signature, which is told apart from a team that is
	// not found.
	BMessenger mismatch(nobody, current_team(), &result);
	EXPECT_EQ(result, B_MISMATCHED_VALUES);

	// Launching a running application hands it the message instead.
	BMessage hello(kHello);
	EXPECT_EQ(be_roster->Launch(kParentSignature, &hello, &team), B_ALREADY_RUNNING);
	EXPECT_EQ(team, current_team());
	// Run() is never called in this test, so the message is still queued. NextMessage takes it out
	// of the queue and the caller must delete it.
	BMessage* queued = app.MessageQueue()->NextMessage();
	ASSERT_NE(queued, nullptr);
	EXPECT_EQ(queued->what, uint32(kHello));
	delete queued;

	// A file that is not a program does not launch.
	std::string text = std::string(getenv("HOME")) + "/not-a-program";
	// The temporary stream closes at the end of the statement, so the text is on disk before the
	// launch is tried.
	std::ofstream(text) << "echo hello\n";
	ASSERT_EQ(get_ref_for_path(text.c_str(), &ref), B_OK);
	EXPECT_EQ(be_roster->Launch(&ref, 0, NULL, &team), B_LAUNCH_FAILED_EXECUTABLE);
}

TEST_F(RosterTest, MessengerBySignatureReachesTheOwnApplication)
{
	class App : public BApplication
	{
	public:
		App() : BApplication(kParentSignature) {}
		void MessageReceived(BMessage* message) override
		{
			if (message->what == kHello) {
				fRemote = message->IsSourceRemote();
				fText = message->GetString("text", "");
				Quit();
				return;
			}
			BApplication::MessageReceived(message);
		}
		std::string fText;
		// Starts as true so that the final check passes only if a message really arrived and was
		// marked local.
		bool fRemote = true;
	} app;

	status_t result = B_ERROR;
	BMessenger bySignature(kParentSignature, -1, &result);
	ASSERT_EQ(result, B_OK);
	EXPECT_TRUE(bySignature.IsTargetLocal());
	EXPECT_EQ(bySignature, be_app_messenger);
	BMessenger byTeam(NULL, current_team(), &result);
	ASSERT_EQ(result, B_OK);
	EXPECT_EQ(byTeam, be_app_messenger);

	BMessage hello(kHello);
	hello.AddString("text", "local");
	// Sent before the loop starts; the message waits in the queue until Run() picks it up.
	ASSERT_EQ(bySignature.SendMessage(&hello), B_OK);
	// Declared after app, so it is destroyed first and its thread never outlives the looper it
	// points to.
	Watchdog watchdog(&app);
	app.Run();
	EXPECT_FALSE(watchdog.Fired());
	EXPECT_EQ(app.fText, "local");
	EXPECT_FALSE(app.fRemote);
}

// Entries the roster finds in the folder are believed only when they are
// well formed and name a live process that started when they say.
TEST_F(RosterTest, IgnoresAndRemovesEntriesItCannotBelieve)
{
	BApplication app(kParentSignature);
	const std::string folder = registryFolder();

	// A process id that is free again: a child that ended and was reaped.
	pid_t ended;
	const char* argv[] = {"/bin/true", NULL};
	ASSERT_EQ(posix_spawn(&ended, "/bin/true", NULL, NULL, const_cast<char**>(argv), environ), 0);
	int status;
	// Until it is reaped, an ended child keeps its process id, and the id would not count as free.
	ASSERT_EQ(waitpid(ended, &status, 0), ended);

	// The removed flag separates two outcomes: a well-formed entry whose process is gone or
	// started at another time is deleted, while a file that is malformed or misnamed is ignored
	// but left in place.
	struct Case
	{
		const char* name;
		std::string file;
		std::string text;
		bool removed;
	};
	const std::string self = std::to_string(current_team());
	const std::string good = "signature application/x-vnd.lumo-forged\nthread 1\nflags 1\n";
	// File "1" says team 1, so name and content agree, but process 1 did not start at 1 and the
	// entry goes. File "78" also says team 1, which contradicts its name, so it stays.
	const Case cases[] = {
	    {"process that ended", std::to_string(ended),
	     "lumo-app 1\nteam " + std::to_string(ended) + "\nstart 1\n" + good, true},
	    {"live process, other start time", "1", "lumo-app 1\nteam 1\nstart 1\n" + good, true},
	    {"garbage", "77", "\x01\x02 not an entry", false},
	    {"names another team", "78", "lumo-app 1\nteam 1\nstart 1\n" + good, false},
	    {"bad signature", "79", "lumo-app 1\nteam 79\nstart 1\nsignature text/plain\n", false},
	    {"not a team name", "a.out", "lumo-app 1\nteam 1\nstart 1\n" + good, false},
	};
	for (const Case& c : cases) {
		std::ofstream(folder + "/" + c.file) << c.text;
	}
	// A link is not followed, even to a valid entry (this process's own).
	std::filesystem::create_symlink(folder + "/" + self, folder + "/80");

	BList teams;
	// The roster queries must come before the existence checks below, since it is the roster that
	// deletes stale entries while reading the folder.
	be_roster->GetAppList(&teams);
	EXPECT_EQ(teams.CountItems(), 1);
	EXPECT_TRUE(listsTeam(teams, current_team()));
	EXPECT_FALSE(be_roster->IsRunning("application/x-vnd.lumo-forged"));
	app_info info;
	EXPECT_EQ(be_roster->GetRunningAppInfo(1, &info), B_BAD_TEAM_ID);
	for (const Case& c : cases) {
		EXPECT_EQ(std::filesystem::exists(folder + "/" + c.file), !c.removed) << c.name;
		// Clears what the roster left behind; removing a file that is already gone is not an
		// error.
		std::filesystem::remove(folder + "/" + c.file);
	}
	std::filesystem::remove(folder + "/80");
}

// A child forked from a registered application is not that application: when
// it deletes its copy of the application object, the parent stays registered
// and the child does not wait for the parent's listener thread.
TEST_F(RosterTest, AForkedChildLeavesItsParentsEntry)
{
	// Allocated on the heap so that parent and child can each delete their own copy at a chosen
	// moment.
	BApplication* app = new BApplication(kParentSignature);
	const team_id parent = current_team();
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		delete app;
		// The exit code carries the child's verdict, 0 if the parent is still registered. _exit
		// also keeps the child from returning into the test framework and running the remaining
		// tests a second time.
		_exit(be_roster->TeamFor(kParentSignature) == parent ? 0 : 1);
	}
	int status = -1;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	EXPECT_EQ(be_roster->TeamFor(kParentSignature), parent);
	EXPECT_TRUE(std::filesystem::exists(registryFolder() + "/" + std::to_string(parent)));
	delete app;
	EXPECT_FALSE(be_roster->IsRunning(kParentSignature));
}

// A folder that others could write to is not used: the application is then
// known only inside its own process.
TEST_F(RosterTest, RefusesAFolderOpenToOthers)
{
	// Copied into a string because a later setenv may invalidate the pointer getenv returned.
	const std::string saved = getenv("XDG_RUNTIME_DIR");
	const std::string open = std::string(getenv("HOME")) + "/open-runtime";
	std::filesystem::create_directories(open + "/lumo-apps");
	// Set explicitly, since the mode given to a new directory is reduced by the umask.
	chmod((open + "/lumo-apps").c_str(), 0777);
	setenv("XDG_RUNTIME_DIR", open.c_str(), 1);
	{
		BApplication app(kParentSignature);
		EXPECT_TRUE(std::filesystem::is_empty(open + "/lumo-apps"));
		EXPECT_TRUE(be_roster->IsRunning(kParentSignature));
		BList teams;
		be_roster->GetAppList(&teams);
		EXPECT_EQ(teams.CountItems(), 1);
	}
	// Restored only after the application is destroyed, so it registers and unregisters under the
	// same setting.
	setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

// The parent launches this test program again as the child below; each
// finds the other by signature and they exchange messages between the
// processes.
class ParentApp : public BApplication
{
public:
	ParentApp() : BApplication(kParentSignature) {}

	// Results are stored here and checked by the test once Run() has returned.
	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
		case kHello: {
			// The child runs and found us: reach it by signature.
			fChildSeen = be_roster->IsRunning(kChildSignature);
			app_info info;
			if (be_roster->GetAppInfo(kChildSignature, &info) == B_OK)
				fChildTeam = info.team;
			status_t result;
			BMessenger child(kChildSignature, -1, &result);
			fMessengerResult = result;
			fChildLocal = child.IsTargetLocal();
			fChildValid = child.IsValid();
			BMessage reply;
			// Waiting for a reply is refused across processes, and the ping must not arrive
			// either: it has no fields, so the child would answer " 0" and quit, and the expected
			// "across processes 7" would never come.
			fSyncResult = child.SendMessage(kPing, &reply);
			BMessage ping(kPing);
			ping.AddString("text", "across processes");
			ping.AddInt32("numbers", 7);
			fSendResult = child.SendMessage(&ping);
			break;
		}
		case kPong:
			fPongRemote = message->IsSourceRemote();
			fPong = message->GetString("text", "");
			Quit();
			break;
		default:
			BApplication::MessageReceived(message);
		}
	}

	// Each field starts with a value the test rejects, so a handler that never ran cannot pass for
	// success.
	bool fChildSeen = false;
	team_id fChildTeam = -1;
	status_t fMessengerResult = B_ERROR;
	bool fChildLocal = true;
	bool fChildValid = false;
	status_t fSyncResult = B_OK;
	status_t fSendResult = B_ERROR;
	std::string fPong;
	bool fPongRemote = false;
};

TEST_F(RosterTest, MessengersDeliverToAnotherProcess)
{
	ParentApp app;
	// Needed only during the launch, when the new process inherits the environment. The
	// application above already exists by then, so the child can find its parent.
	setenv(kChildRuntimeVariable, getenv("XDG_RUNTIME_DIR"), 1);
	entry_ref self;
	ASSERT_EQ(get_ref_for_path(executablePath().c_str(), &self), B_OK);
	// Limits the second copy to the child test; without the filter it would run the whole suite.
	const char* args[] = {"--gtest_filter=RosterChild.AnswersItsParent"};
	team_id team = -1;
	ASSERT_EQ(be_roster->Launch(&self, 1, args, &team), B_OK);
	unsetenv(kChildRuntimeVariable);
	EXPECT_GT(team, 0);

	{
		Watchdog watchdog(&app);
		app.Run();
		EXPECT_FALSE(watchdog.Fired()) << "the child never answered";
	}
	EXPECT_TRUE(app.fChildSeen);
	EXPECT_EQ(app.fChildTeam, team);
	EXPECT_EQ(app.fMessengerResult, B_OK);
	EXPECT_FALSE(app.fChildLocal);
	EXPECT_TRUE(app.fChildValid);
	EXPECT_EQ(app.fSyncResult, B_NOT_SUPPORTED);
	EXPECT_EQ(app.fSendResult, B_OK);
	EXPECT_EQ(app.fPong, "across processes 7");
	EXPECT_TRUE(app.fPongRemote);

	// The child's entry goes with it.
	const bigtime_t deadline = system_time() + 5000000;
	// The child quits after sending its pong, so its entry may outlast the parent's Run() briefly.
	// Polling allows up to 5 seconds for it to disappear.
	while (be_roster->IsRunning(kChildSignature) && system_time() < deadline)
		snooze(10000);
	EXPECT_FALSE(be_roster->IsRunning(kChildSignature));
	EXPECT_NE(BMessenger(kChildSignature).SendMessage(kPing), B_OK);
}

class ChildApp : public BApplication
{
public:
	ChildApp() : BApplication(kChildSignature) {}

	// Called once the loop is starting, so the parent hears of the child only when it can take the
	// ping.
	void ReadyToRun() override { BMessenger(kParentSignature).SendMessage(kHello); }

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kPing) {
			BMessage pong(kPong);
			// With text "across processes" and number 7 this gives "across processes 7", which
			// shows that both field types survived the trip.
			std::string text = std::string(message->GetString("text", "")) + " " +
			                   std::to_string(message->GetInt32("numbers", 0));
			pong.AddString("text", text.c_str());
			// Sent before Quit(), as the parent's loop ends only on this answer or on its
			// watchdog.
			BMessenger(kParentSignature).SendMessage(&pong);
			Quit();
			return;
		}
		BApplication::MessageReceived(message);
	}
};

TEST(RosterChild, AnswersItsParent)
{
	const char* runtime = getenv(kChildRuntimeVariable);
	if (runtime == NULL)
		GTEST_SKIP() << "runs only when launched by MessengersDeliverToAnotherProcess";
	// Must happen before the application is created, or it would register in this process's own
	// folder, where neither side could find the other.
	setenv("XDG_RUNTIME_DIR", runtime, 1);
	ChildApp app;
	Watchdog watchdog(&app);
	app.Run();
	EXPECT_FALSE(watchdog.Fired());
}

} // namespace
