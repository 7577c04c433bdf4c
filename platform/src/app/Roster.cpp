/*
 * Answers which applications are running and starts new ones. The queries go through runningApps,
 * which takes a fresh list from AppRegistry each time, and then pick entries by signature, by
 * executable or by team. Signatures are resolved among running applications only, so a new process
 * is started only from an entry_ref. The launch with arguments does the spawning, and the one with
 * a message builds on it and then waits for the process to register.
 */
#include <Roster.h>

#include "AppRegistry.h"

#include <Application.h>
#include <Entry.h>
#include <List.h>
#include <Message.h>
#include <Path.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using BPrivate::AppEntry;
namespace AppRegistry = BPrivate::AppRegistry;

namespace {

const BRoster sRoster;

// The registered applications, with this process's own when it could not
// register (an unusable folder still leaves the roster its own process).
std::vector<AppEntry> runningApps()
{
	std::vector<AppEntry> entries = AppRegistry::Running();
	AppEntry own;
	if (BPrivate::OwnAppEntry(&own)) {
		bool listed = false;
		for (const AppEntry& entry : entries)
			listed = listed || entry.team == own.team;
		// Put at the front, so the searches below meet it before the registered ones.
		if (!listed)
			entries.insert(entries.begin(), own);
	}
	return entries;
}

// Compares device and inode numbers instead of names, so two paths that lead to the same file
// match, for instance through a symbolic link.
bool sameExecutable(const AppEntry& entry, const entry_ref* ref)
{
	if (ref == NULL || entry.path.empty())
		return false;
	BPath path;
	BEntry target(ref);
	if (target.GetPath(&path) != B_OK)
		return false;
	struct stat a;
	struct stat b;
	return stat(path.Path(), &a) == 0 && stat(entry.path.c_str(), &b) == 0 &&
	       a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Takes the first entry with this signature, ignoring case; found is left alone when there is
// none.
bool findBySignature(const char* signature, AppEntry* found)
{
	if (signature == NULL)
		return false;
	for (const AppEntry& entry : runningApps()) {
		if (strcasecmp(entry.signature.c_str(), signature) == 0) {
			*found = entry;
			return true;
		}
	}
	return false;
}

bool findByRef(const entry_ref* ref, AppEntry* found)
{
	for (const AppEntry& entry : runningApps()) {
		if (sameExecutable(entry, ref)) {
			*found = entry;
			return true;
		}
	}
	return false;
}

void fillInfo(const AppEntry& entry, app_info* info)
{
	info->thread = entry.thread;
	info->team = entry.team;
	// No port is known for an application, so the field holds -1.
	info->port = -1;
	info->flags = entry.flags;
	info->ref = entry_ref();
	if (!entry.path.empty())
		get_ref_for_path(entry.path.c_str(), &info->ref);
	// strncpy leaves out the terminator when the signature fills the space, so the last byte is
	// set by hand. A longer signature is cut off.
	strncpy(info->signature, entry.signature.c_str(), sizeof(info->signature) - 1);
	info->signature[sizeof(info->signature) - 1] = '\0';
}

} // namespace

const BRoster* be_roster = &sRoster;

app_info::app_info() : thread(-1), team(-1), port(-1), flags(B_SINGLE_LAUNCH)
{
	signature[0] = '\0';
}

app_info::~app_info() = default;

BRoster::BRoster() = default;

BRoster::~BRoster() = default;

bool BRoster::IsRunning(const char* signature) const
{
	// TeamFor gives a negative error code when nothing is found, so the sign alone tells the
	// answer.
	return TeamFor(signature) >= 0;
}

bool BRoster::IsRunning(entry_ref* ref) const
{
	return TeamFor(ref) >= 0;
}

team_id BRoster::TeamFor(const char* signature) const
{
	AppEntry entry;
	return findBySignature(signature, &entry) ? entry.team : B_ERROR;
}

team_id BRoster::TeamFor(entry_ref* ref) const
{
	AppEntry entry;
	return findByRef(ref, &entry) ? entry.team : B_ERROR;
}

void BRoster::GetAppList(BList* teamIDList) const
{
	if (teamIDList == NULL)
		return;
	// The list stores the team id itself in the pointer value, so there is nothing to free and the
	// item must not be dereferenced. Ids are added behind whatever the list already holds.
	for (const AppEntry& entry : runningApps())
		teamIDList->AddItem(reinterpret_cast<void*>(intptr_t(entry.team)));
}

void BRoster::GetAppList(const char* signature, BList* teamIDList) const
{
	if (teamIDList == NULL || signature == NULL)
		return;
	for (const AppEntry& entry : runningApps()) {
		if (strcasecmp(entry.signature.c_str(), signature) == 0)
			teamIDList->AddItem(reinterpret_cast<void*>(intptr_t(entry.team)));
	}
}

status_t BRoster::GetAppInfo(const char* signature, app_info* info) const
{
	if (signature == NULL || info == NULL)
		return B_BAD_VALUE;
	AppEntry entry;
	if (!findBySignature(signature, &entry))
		return B_ERROR;
	fillInfo(entry, info);
	return B_OK;
}

status_t BRoster::GetAppInfo(entry_ref* ref, app_info* info) const
{
	if (ref == NULL || info == NULL)
		return B_BAD_VALUE;
	AppEntry entry;
	if (!findByRef(ref, &entry))
		return B_ERROR;
	fillInfo(entry, info);
	return B_OK;
}

status_t BRoster::GetRunningAppInfo(team_id team, app_info* info) const
{
	if (info == NULL)
		return B_BAD_VALUE;
	for (const AppEntry& entry : runningApps()) {
		if (entry.team == team) {
			fillInfo(entry, info);
			return B_OK;
		}
	}
	return B_BAD_TEAM_ID;
}

status_t BRoster::GetActiveAppInfo(app_info* info) const
{
	if (info == NULL)
		return B_BAD_VALUE;
	// Reports this process itself as the active application.
	AppEntry own;
	if (!BPrivate::OwnAppEntry(&own))
		return B_ERROR;
	fillInfo(own, info);
	return B_OK;
}

status_t BRoster::FindApp(const char* mimeType, entry_ref* app) const
{
	if (mimeType == NULL || app == NULL)
		return B_BAD_VALUE;
	AppEntry entry;
	// An application without a known path cannot be turned into a ref and counts as not found.
	if (!findBySignature(mimeType, &entry) || entry.path.empty())
		return B_LAUNCH_FAILED_APP_NOT_FOUND;
	return get_ref_for_path(entry.path.c_str(), app);
}

status_t BRoster::FindApp(entry_ref* ref, entry_ref* app) const
{
	if (ref == NULL || app == NULL)
		return B_BAD_VALUE;
	BPath path;
	// Follows symbolic links, so the checks and the ref returned concern the program itself and
	// not the link. It must be a regular file that this process may execute.
	BEntry entry(ref, true);
	struct stat st;
	if (entry.GetPath(&path) != B_OK || stat(path.Path(), &st) != 0 || !S_ISREG(st.st_mode) ||
	    access(path.Path(), X_OK) != 0)
		return B_LAUNCH_FAILED_APP_NOT_FOUND;
	return entry.GetRef(app);
}

// Sends to the other running applications but not to this one. The result does not depend on
// single deliveries.
status_t BRoster::Broadcast(BMessage* message) const
{
	if (message == NULL)
		return B_BAD_VALUE;
	for (const AppEntry& entry : runningApps()) {
		if (entry.team != current_team())
			AppRegistry::Deliver(entry.team, message);
	}
	return B_OK;
}

// Finds a running application and passes the message on to it. Success is therefore reported as
// B_ALREADY_RUNNING, with the team filled in, and callers should not take that for a failure.
status_t BRoster::Launch(const char* mimeType, BMessage* initialMessage, team_id* appTeam) const
{
	if (mimeType == NULL)
		return B_BAD_VALUE;
	AppEntry entry;
	if (!findBySignature(mimeType, &entry))
		return B_LAUNCH_FAILED_APP_NOT_FOUND;
	if (appTeam != NULL)
		*appTeam = entry.team;
	if (initialMessage != NULL) {
		// Without a signature the messenger is chosen by team alone.
		BMessenger messenger(NULL, entry.team);
		messenger.SendMessage(initialMessage);
	}
	return B_ALREADY_RUNNING;
}

status_t BRoster::Launch(const char* mimeType, int, const char* const*, team_id* appTeam) const
{
	return Launch(mimeType, static_cast<BMessage*>(NULL), appTeam);
}

status_t BRoster::Launch(const entry_ref* ref, const BMessage* initialMessage,
                         team_id* appTeam) const
{
	team_id team;
	// Uses its own team variable, because the team is needed for the delivery even when the caller
	// does not ask for it.
	status_t status = Launch(ref, 0, NULL, &team);
	if (status != B_OK)
		return status;
	if (appTeam != NULL)
		*appTeam = team;
	if (initialMessage == NULL)
		return B_OK;
	// The new process can take a message only once it has announced itself.
	const bigtime_t deadline = system_time() + 5000000;
	// Checks every 5 ms for up to 5 seconds. On a timeout the process keeps running and appTeam is
	// already set; only the message was not delivered.
	AppEntry entry;
	while (!AppRegistry::Find(team, &entry)) {
		if (system_time() > deadline)
			return B_TIMED_OUT;
		snooze(5000);
	}
	return AppRegistry::Deliver(team, initialMessage);
}

status_t BRoster::Launch(const entry_ref* ref, int argc, const char* const* args,
                         team_id* appTeam) const
{
	entry_ref app;
	if (ref == NULL)
		return B_BAD_VALUE;
	if (FindApp(const_cast<entry_ref*>(ref), &app) != B_OK)
		return B_LAUNCH_FAILED_EXECUTABLE;
	BPath path(&app);
	if (path.InitCheck() != B_OK)
		return B_LAUNCH_FAILED_EXECUTABLE;

	// The vector borrows its strings: path and args have to stay in place until the spawn call
	// returns. The program's path comes first, NULL arguments are left out, and the closing NULL
	// marks the end for posix_spawn.
	std::vector<char*> argv;
	argv.push_back(const_cast<char*>(path.Path()));
	for (int i = 0; i < argc && args != NULL; i++) {
		if (args[i] != NULL)
			argv.push_back(const_cast<char*>(args[i]));
	}
	argv.push_back(NULL);
	pid_t pid;
	if (posix_spawn(&pid, path.Path(), NULL, NULL, argv.data(), environ) != 0)
		return B_LAUNCH_FAILED_EXECUTABLE;
	// Nobody else waits for a launched program: reap it when it ends.
	std::thread([pid] {
		// The pid is captured by value because the thread outlives this call. A wait interrupted
		// by a signal is taken up again; otherwise the ended child would remain as a zombie.
		int status;
		while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
		}
	}).detach();
	if (appTeam != NULL)
		*appTeam = team_id(pid);
	return B_OK;
}
