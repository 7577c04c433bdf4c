#pragma once

// Internal, not part of the public API: the per-user folder where running
// applications of this platform announce themselves, one entry per process
// (its signature, main thread, flags and executable), beside a local socket
// through which other processes deliver messages to its be_app.
//
// Everything read there is checked and nothing found there is ever run: the
// folder must be a real directory of ours with no access for others, entries
// are parsed strictly, and an entry counts only while its process lives and
// started when the entry says (so a reused process id is not mistaken for it).

#include <Message.h>
#include <OS.h>

#include <string>
#include <vector>

namespace BPrivate {

struct AppEntry
{
	team_id team = -1;
	thread_id thread = -1;
	uint32 flags = 0;
	std::string signature;
	// The executable's absolute path, for app_info::ref; empty when unknown.
	std::string path;
};

namespace AppRegistry {

// $XDG_RUNTIME_DIR/lumo-apps, else lumo-apps-<uid> in $TMPDIR or /tmp; made
// when missing. False when it cannot be made or is not safe to use (a link,
// another owner, open to others).
bool Folder(std::string* folder);

// Announces this process as `signature` and starts delivering what arrives
// on its socket to be_app. Errors leave the application known only inside
// the process.
status_t Register(const char* signature, thread_id thread, uint32 flags);
// Stops delivery and removes this process's entry; nothing when none.
void Unregister();

// Every live application in the folder, this process included when it
// registered. Entries of processes that ended are removed.
std::vector<AppEntry> Running();
// The live entry of `team`; false when there is none.
bool Find(team_id team, AppEntry* entry);

// Flattens `message` to the socket of `team`: B_BAD_PORT_ID when the team
// does not listen, B_BAD_VALUE for a message too large to send.
status_t Deliver(team_id team, const BMessage* message);

} // namespace AppRegistry
} // namespace BPrivate

namespace BPrivate {
// This process's application as an entry, whether or not it could register;
// false without a be_app. Defined with BApplication.
bool OwnAppEntry(AppEntry* entry);
} // namespace BPrivate
