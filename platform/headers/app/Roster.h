#pragma once

// The roster: which applications of this platform are running, for the
// user on this machine, and launching programs.
//
// Every BApplication with a valid signature announces itself in a per-user
// folder (see BApplication), so a roster sees the applications of every
// process of the same user, and a BMessenger made from a signature or team
// delivers to another process's be_app. Such remote messengers deliver
// asynchronously only: a synchronous send to another process answers
// B_NOT_SUPPORTED and replies to a remote message go nowhere.
//
// There is no database that maps a signature to a program on disk, so
// Launch() and FindApp() by signature find only applications that are
// running; for any other signature they answer B_LAUNCH_FAILED_APP_NOT_FOUND.
// Launching by entry_ref starts that executable.

#include <Entry.h>
#include <Messenger.h>
#include <OS.h>
#include <StorageDefs.h>
#include <SupportDefs.h>

class BList;
class BMessage;

// Launch flags of app_info::flags.
#define B_SINGLE_LAUNCH (0x0)
#define B_MULTIPLE_LAUNCH (0x1)
#define B_EXCLUSIVE_LAUNCH (0x2)
#define B_LAUNCH_MASK (0x3)
#define B_BACKGROUND_APP (0x4)
#define B_ARGV_ONLY (0x8)

// What the roster knows of a running application.
struct app_info
{
	app_info();
	~app_info();

	// The application's main thread (the one that made the BApplication).
	thread_id thread;
	// The application's process id.
	team_id team;
	// No ports on this platform: always -1.
	port_id port;
	// Launch flags (B_MULTIPLE_LAUNCH, ...).
	uint32 flags;
	// The executable.
	entry_ref ref;
	// The application's signature.
	char signature[B_MIME_TYPE_LENGTH];
};

class BRoster
{
public:
	BRoster();
	~BRoster();

	// True when an application with this signature (compared without case) is running.
	bool IsRunning(const char* signature) const;
	// True when an application runs from this executable.
	bool IsRunning(entry_ref* ref) const;
	// The team of a running application with this signature, or B_ERROR.
	team_id TeamFor(const char* signature) const;
	// The team of an application running from this executable, or B_ERROR.
	team_id TeamFor(entry_ref* ref) const;

	// Adds the team of every running application to the list (as (void*)(intptr_t)team).
	void GetAppList(BList* teamIDList) const;
	// Adds the team of every running application with this signature.
	void GetAppList(const char* signature, BList* teamIDList) const;

	// The running application with this signature: B_BAD_VALUE for NULL, B_ERROR when none.
	status_t GetAppInfo(const char* signature, app_info* info) const;
	// The application running from this executable; B_ERROR when none.
	status_t GetAppInfo(entry_ref* ref, app_info* info) const;
	// The application of this team: B_BAD_TEAM_ID when none is running.
	status_t GetRunningAppInfo(team_id team, app_info* info) const;
	// The application of this process, the only one known to be active; B_ERROR without one.
	status_t GetActiveAppInfo(app_info* info) const;

	// The executable of the running application with this signature;
	// B_LAUNCH_FAILED_APP_NOT_FOUND when none runs (nothing maps a
	// signature to a program that is not running).
	status_t FindApp(const char* mimeType, entry_ref* app) const;
	// An executable stands for itself; B_LAUNCH_FAILED_APP_NOT_FOUND for
	// anything else.
	status_t FindApp(entry_ref* ref, entry_ref* app) const;

	// Delivers a copy of message to the be_app of every running
	// application but this one.
	status_t Broadcast(BMessage* message) const;

	// A running application with this signature gets initialMessage (if
	// any) and the answer is B_ALREADY_RUNNING, its team in appTeam; with
	// none running, B_LAUNCH_FAILED_APP_NOT_FOUND.
	status_t Launch(const char* mimeType, BMessage* initialMessage = NULL,
	                team_id* appTeam = NULL) const;
	// As above; the arguments cannot reach a program already running and are dropped.
	status_t Launch(const char* mimeType, int argc, const char* const* args,
	                team_id* appTeam = NULL) const;
	// Starts the executable that ref names; initialMessage is delivered once
	// the new application has announced itself (within five seconds).
	status_t Launch(const entry_ref* ref, const BMessage* initialMessage = NULL,
	                team_id* appTeam = NULL) const;
	// Starts the executable with these arguments (args[0] is the first argument after its name).
	status_t Launch(const entry_ref* ref, int argc, const char* const* args,
	                team_id* appTeam = NULL) const;

private:
	BRoster(const BRoster&) = delete;
	BRoster& operator=(const BRoster&) = delete;
};

extern const BRoster* be_roster;
