/*
 * Lets the processes of one user find each other and pass messages, using a private folder instead
 * of a server. Each registered process keeps a text entry named after its id there and, when it
 * can be set up, a Unix socket beside it. Registering binds the socket, publishes the entry and
 * starts a listener thread; unregistering stops the thread before removing both files. Listing
 * reads the entries and deletes those whose process is gone. Delivery looks up the target, then
 * sends a flattened message behind an eight-byte header, which the target's listener checks and
 * unflattens. One locked registration holds this process's state.
 */
#include "AppRegistry.h"

#include "MessageDelivery.h"

#include <Messenger.h>
#include <StorageDefs.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace BPrivate {
namespace {

const char kEntryMagic[] = "lumo-app 1";
// An entry is a few short lines; anything bigger is not one of ours.
const off_t kMaxEntrySize = 4096;
// What one delivery may carry; the header's length is checked against it
// before anything is allocated.
const uint32 kMaxDeliverySize = 16 * 1024 * 1024;
const uint32 kDeliveryMagic = 0x4c4d5347; // 'LMSG'
// A sender that stalls is dropped after this long, so it cannot hold up the
// deliveries behind it.
const int kReceiveTimeoutSeconds = 2;

// Uses lstat, so a symbolic link fails the directory test instead of being followed. The mask 077
// covers the group and other bits: 0700 passes, while 0750 leaves 050 and is refused.
bool safeFolder(const std::string& path)
{
	struct stat st;
	if (lstat(path.c_str(), &st) != 0)
		return false;
	return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// Tells entries from the other files in the folder: "4711" gives 4711, while "4711.sock" and
// "4711.new" fail at the dot. Nine digits at most keep the value below one billion, so it fits a
// 32-bit id.
bool isTeamName(const char* name, team_id* team)
{
	if (*name == '\0' || strlen(name) > 9)
		return false;
	long value = 0;
	for (const char* c = name; *c != '\0'; c++) {
		if (*c < '0' || *c > '9')
			return false;
		value = value * 10 + (*c - '0');
	}
	if (value <= 0)
		return false;
	*team = team_id(value);
	return true;
}

bool isSignature(const std::string& signature)
{
	// The prefix is 12 characters long, so at least one more must follow it. Case is ignored.
	if (signature.size() <= 12 || signature.size() >= B_MIME_TYPE_LENGTH ||
	    strncasecmp(signature.c_str(), "application/", 12) != 0)
		return false;
	for (char c : signature) {
		// Leaves only printable ASCII without spaces. Bytes above 127 fail whether char is signed,
		// where they are negative, or unsigned.
		if (c <= ' ' || c >= 127)
			return false;
	}
	return true;
}

// The process's start time in clock ticks since boot (field 22 of its
// stat), which with its id names one process for as long as the system runs.
bool startTime(team_id team, unsigned long long* start)
{
	char path[64];
	snprintf(path, sizeof(path), "/proc/%d/stat", int(team));
	FILE* file = fopen(path, "re");
	if (file == NULL)
		return false;
	char buffer[1024];
	size_t length = fread(buffer, 1, sizeof(buffer) - 1, file);
	fclose(file);
	buffer[length] = '\0';
	// The command name in parentheses may hold spaces and parentheses.
	char* field = strrchr(buffer, ')');
	if (field == NULL)
		return false;
	// For "42 (a b) S 1 ..." this leaves " S 1 ...", so the loop's first field is number 3, the
	// state.
	field++;
	// Fields 3 to 21 come before the start time.
	for (int i = 3; i <= 22; i++) {
		while (*field == ' ')
			field++;
		if (*field == '\0')
			return false;
		if (i == 22)
			return sscanf(field, "%llu", start) == 1;
		field = strchr(field, ' ');
		if (field == NULL)
			return false;
	}
	return false;
}

std::string entryPath(const std::string& folder, team_id team)
{
	return folder + "/" + std::to_string(team);
}

std::string socketPath(const std::string& folder, team_id team)
{
	return entryPath(folder, team) + ".sock";
}

// Fails rather than shortening a long path, since a cut path would name a different file. The >=
// keeps room for the terminating null that memcpy copies along.
bool fillSocketAddress(const std::string& path, sockaddr_un* address)
{
	memset(address, 0, sizeof(*address));
	address->sun_family = AF_UNIX;
	if (path.size() >= sizeof(address->sun_path))
		return false;
	memcpy(address->sun_path, path.c_str(), path.size() + 1);
	return true;
}

// Parses one entry strictly; false for anything malformed.
bool readEntry(const std::string& folder, team_id team, AppEntry* entry, unsigned long long* start)
{
	// O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps the open from hanging on a FIFO
	// with that name. The checks below use the open descriptor, so they apply to the very file
	// that is read.
	int fd = open(entryPath(folder, team).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
	if (fd < 0)
		return false;
	struct stat st;
	std::string text;
	if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
	    st.st_size <= kMaxEntrySize) {
		// One byte larger than the limit, so a file that grew after fstat reads as 4097 bytes and
		// is refused instead of being cut off.
		char buffer[kMaxEntrySize + 1];
		ssize_t length = read(fd, buffer, sizeof(buffer));
		if (length > 0 && length <= kMaxEntrySize)
			text.assign(buffer, size_t(length));
	}
	close(fd);
	// The final newline also guarantees that the find in the loop below succeeds for each line.
	if (text.empty() || text.back() != '\n')
		return false;

	bool sawMagic = false;
	bool sawStart = false;
	// Stays -1 if there is no team line, which then fails the comparison with the file's name at
	// the end.
	entry->team = -1;
	size_t lineStart = 0;
	while (lineStart < text.size()) {
		size_t lineEnd = text.find('\n', lineStart);
		std::string line = text.substr(lineStart, lineEnd - lineStart);
		lineStart = lineEnd + 1;
		if (!sawMagic) {
			if (line != kEntryMagic)
				return false;
			sawMagic = true;
			continue;
		}
		// Splits at the first space only, so "path /opt/my app" keeps "/opt/my app" whole. Unknown
		// keys are skipped, but a line without a space rejects the entry.
		size_t space = line.find(' ');
		if (space == std::string::npos)
			return false;
		std::string key = line.substr(0, space);
		std::string value = line.substr(space + 1);
		char* end = NULL;
		if (key == "signature") {
			entry->signature = value;
		} else if (key == "path") {
			if (value.empty() || value[0] != '/')
				return false;
			entry->path = value;
		} else if (key == "team" || key == "thread" || key == "flags" || key == "start") {
			// strtoull reports overflow only through errno, which it does not reset on success.
			errno = 0;
			unsigned long long number = strtoull(value.c_str(), &end, 10);
			if (value.empty() || *end != '\0' || errno != 0 || number > 0xffffffffffffULL)
				return false;
			if (key == "team")
				entry->team = team_id(number);
			else if (key == "thread")
				entry->thread = thread_id(number);
			else if (key == "flags")
				entry->flags = uint32(number);
			else {
				*start = number;
				sawStart = true;
			}
		}
	}
	return sawMagic && sawStart && entry->team == team && isSignature(entry->signature);
}

// This process's registration.
struct Registration
{
	std::mutex lock;
	bool registered = false;
	std::string folder;
	AppEntry entry;
	int listenFd = -1;
	int wakePipe[2] = {-1, -1};
	std::thread listener;
};

// The object is never deleted, so no destructor runs for it at exit. Destroying a std::thread that
// is still joinable would end the process through std::terminate.
Registration& registration()
{
	static Registration* sRegistration = new Registration;
	return *sRegistration;
}

// Loops because a stream socket may return fewer bytes than asked for. End of file, a timeout or
// an error before the last byte gives false, and the buffer may then be partly filled.
bool readFully(int fd, void* buffer, size_t size)
{
	char* data = static_cast<char*>(buffer);
	while (size > 0) {
		ssize_t count = read(fd, data, size);
		if (count < 0 && errno == EINTR)
			continue;
		if (count <= 0)
			return false;
		data += count;
		size -= size_t(count);
	}
	return true;
}

bool writeFully(int fd, const void* buffer, size_t size)
{
	const char* data = static_cast<const char*>(buffer);
	while (size > 0) {
		// MSG_NOSIGNAL turns a closed peer into an error return; a plain write would raise
		// SIGPIPE, which by default kills the process.
		ssize_t count = send(fd, data, size, MSG_NOSIGNAL);
		if (count < 0 && errno == EINTR)
			continue;
		if (count <= 0)
			return false;
		data += count;
		size -= size_t(count);
	}
	return true;
}

void receiveOne(int fd)
{
	// Only our own user's processes may talk to us, whatever the folder's
	// permissions say.
	struct ucred peer;
	socklen_t peerSize = sizeof(peer);
	if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) != 0 || peer.uid != geteuid())
		return;
	struct timeval timeout = {kReceiveTimeoutSeconds, 0};
	setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
	unsigned char header[8];
	if (!readFully(fd, header, sizeof(header)))
		return;
	// Both fields are little-endian whatever the machine: a size of 300 arrives as the bytes 2c 01
	// 00 00. Deliver writes them the same way, so the two must change together.
	uint32 magic = uint32(header[0]) | uint32(header[1]) << 8 | uint32(header[2]) << 16 |
	               uint32(header[3]) << 24;
	uint32 size = uint32(header[4]) | uint32(header[5]) << 8 | uint32(header[6]) << 16 |
	              uint32(header[7]) << 24;
	if (magic != kDeliveryMagic || size == 0 || size > kMaxDeliverySize)
		return;
	std::string data(size, '\0');
	if (!readFully(fd, &data[0], size))
		return;
	BMessage message;
	if (message.Unflatten(data.data(), ssize_t(size)) != B_OK)
		return;
	MessageDelivery::SendFromOtherProcess(ApplicationMessenger(), &message);
}

// Serves one connection at a time on the listener thread until the wake pipe becomes readable. Its
// name hides the system call inside this namespace, which is why Register writes ::listen.
void listen(int listenFd, int wakeFd)
{
	for (;;) {
		pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
		if (poll(fds, 2, -1) < 0) {
			if (errno == EINTR)
				continue;
			return;
		}
		// Tested before the socket, so waiting connections cannot delay a stop.
		if (fds[1].revents != 0)
			return;
		if ((fds[0].revents & POLLIN) == 0)
			continue;
		int fd = accept4(listenFd, NULL, NULL, SOCK_CLOEXEC);
		if (fd < 0)
			continue;
		receiveOne(fd);
		close(fd);
	}
}

bool writeEntry(const std::string& folder, const AppEntry& entry, unsigned long long start)
{
	std::string text = std::string(kEntryMagic) + "\n";
	text += "team " + std::to_string(entry.team) + "\n";
	text += "start " + std::to_string(start) + "\n";
	text += "thread " + std::to_string(entry.thread) + "\n";
	text += "flags " + std::to_string(entry.flags) + "\n";
	text += "signature " + entry.signature + "\n";
	// A line break in the path would split it into two lines and spoil the entry. The path is
	// optional to readEntry, so it is simply left out.
	if (!entry.path.empty() && entry.path.find('\n') == std::string::npos)
		text += "path " + entry.path + "\n";

	// Written aside and renamed, so a reader never sees half an entry.
	std::string path = entryPath(folder, entry.team);
	std::string temporary = path + ".new";
	// O_EXCL would fail on a file left behind by an interrupted attempt.
	unlink(temporary.c_str());
	int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
	if (fd < 0)
		return false;
	bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
	close(fd);
	if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
		unlink(temporary.c_str());
		return false;
	}
	return true;
}

void removeEntry(const std::string& folder, team_id team)
{
	unlink(entryPath(folder, team).c_str());
	unlink(socketPath(folder, team).c_str());
}

} // namespace

bool AppRegistry::Folder(std::string* folder)
{
	std::string path;
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	if (runtime != NULL && runtime[0] == '/') {
		path = std::string(runtime) + "/lumo-apps";
	} else {
		const char* temporary = getenv("TMPDIR");
		if (temporary == NULL || temporary[0] != '/')
			temporary = "/tmp";
		path = std::string(temporary) + "/lumo-apps-" + std::to_string(geteuid());
	}
	// An existing folder is fine here; safeFolder then decides whether its owner and mode are
	// acceptable. The fallback name carries the user id because the temporary folder is usually
	// shared between users.
	if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
		return false;
	if (!safeFolder(path))
		return false;
	*folder = path;
	return true;
}

// Holds the lock throughout, so two threads cannot both register. The shared state is marked
// registered only after the entry is published. A failed socket setup does not fail the call:
// listenFd stays -1, no listener starts, and the process is listed but cannot take deliveries.
status_t AppRegistry::Register(const char* signature, thread_id thread, uint32 flags)
{
	Registration& self = registration();
	std::lock_guard<std::mutex> guard(self.lock);
	if (self.registered)
		return B_ALREADY_RUNNING;
	std::string folder;
	if (!Folder(&folder))
		return B_PERMISSION_DENIED;
	unsigned long long start;
	const team_id team = current_team();
	if (!startTime(team, &start))
		return B_ERROR;

	AppEntry entry;
	entry.team = team;
	entry.thread = thread;
	entry.flags = flags;
	entry.signature = signature;
	char executable[4096];
	// readlink does not terminate its result, so one byte is kept back for the null.
	ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
	if (length > 0) {
		executable[length] = '\0';
		entry.path = executable;
	}

	// The socket first: an entry that others can see is one they can reach.
	sockaddr_un address;
	std::string socket = socketPath(folder, team);
	int listenFd = -1;
	if (fillSocketAddress(socket, &address)) {
		// A socket file left by an earlier process with the same id would make bind fail.
		unlink(socket.c_str());
		listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
		if (listenFd >= 0 &&
		    (bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
		     ::listen(listenFd, 16) != 0)) {
			close(listenFd);
			listenFd = -1;
		}
	}
	// The pipe is the only way to stop the listener, so without one the socket is given up as
	// well.
	if (listenFd >= 0 && pipe2(self.wakePipe, O_CLOEXEC) != 0) {
		close(listenFd);
		listenFd = -1;
	}
	if (!writeEntry(folder, entry, start)) {
		if (listenFd >= 0) {
			close(listenFd);
			close(self.wakePipe[0]);
			close(self.wakePipe[1]);
		}
		unlink(socket.c_str());
		return B_ERROR;
	}
	self.registered = true;
	self.folder = folder;
	self.entry = entry;
	self.listenFd = listenFd;
	if (listenFd >= 0)
		self.listener = std::thread(listen, listenFd, self.wakePipe[0]);
	return B_OK;
}

void AppRegistry::Unregister()
{
	Registration& self = registration();
	std::lock_guard<std::mutex> guard(self.lock);
	if (!self.registered)
		return;
	if (self.entry.team != current_team()) {
		// A forked child: the entry and the listener thread are its parent's.
		// That thread does not exist here, so it can be neither joined nor
		// destroyed; its handle is left alone.
		new std::thread(std::move(self.listener));
		// This closes only the child's copies of the descriptors; the parent's stay open and its
		// listener keeps working. The files in the folder are not touched.
		if (self.listenFd >= 0) {
			close(self.wakePipe[0]);
			close(self.wakePipe[1]);
			close(self.listenFd);
			self.listenFd = -1;
		}
		self.registered = false;
		return;
	}
	if (self.listener.joinable()) {
		char byte = 0;
		while (write(self.wakePipe[1], &byte, 1) < 0 && errno == EINTR) {
		}
		// Waits for a delivery in progress to finish. The descriptors are closed only afterwards,
		// as the thread still uses them and a closed number could be reused for another file.
		self.listener.join();
		close(self.wakePipe[0]);
		close(self.wakePipe[1]);
		close(self.listenFd);
		self.listenFd = -1;
	}
	removeEntry(self.folder, self.entry.team);
	self.registered = false;
}

std::vector<AppEntry> AppRegistry::Running()
{
	std::vector<AppEntry> entries;
	std::string folder;
	if (!Folder(&folder))
		return entries;
	DIR* dir = opendir(folder.c_str());
	if (dir == NULL)
		return entries;
	// The names are gathered first, so the folder is not changed by removeEntry while it is being
	// read.
	std::vector<team_id> teams;
	while (dirent* item = readdir(dir)) {
		team_id team;
		if (isTeamName(item->d_name, &team))
			teams.push_back(team);
	}
	closedir(dir);
	for (team_id team : teams) {
		AppEntry entry;
		unsigned long long recorded = 0;
		unsigned long long actual = 0;
		bool valid = readEntry(folder, team, &entry, &recorded);
		bool alive = startTime(team, &actual);
		if (!valid)
			continue;
		// The start time exposes a reused process id: an entry recorded at tick 5000 is stale if
		// that id now belongs to a process started at 9000. Malformed entries were skipped above
		// and stay on disk.
		if (!alive || actual != recorded) {
			removeEntry(folder, team);
			continue;
		}
		entries.push_back(entry);
	}
	return entries;
}

// Goes through Running, so a lookup also clears stale entries. The output is written only on
// success.
bool AppRegistry::Find(team_id team, AppEntry* entry)
{
	for (const AppEntry& running : Running()) {
		if (running.team == team) {
			*entry = running;
			return true;
		}
	}
	return false;
}

// B_OK means that the whole message was handed to the socket, not that the receiver accepted it. A
// target that is not registered or cannot be reached gives B_BAD_PORT_ID, and a null, empty or
// oversized message gives B_BAD_VALUE.
status_t AppRegistry::Deliver(team_id team, const BMessage* message)
{
	std::string folder;
	AppEntry entry;
	if (message == NULL)
		return B_BAD_VALUE;
	if (!Folder(&folder) || !Find(team, &entry))
		return B_BAD_PORT_ID;
	std::string path = socketPath(folder, team);
	struct stat st;
	sockaddr_un address;
	if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != geteuid() ||
	    !fillSocketAddress(path, &address))
		return B_BAD_PORT_ID;

	ssize_t size = message->FlattenedSize();
	if (size <= 0 || size_t(size) > kMaxDeliverySize)
		return B_BAD_VALUE;
	// Header and message share one buffer. The size field starts at index 4, so for 300 the byte
	// 2c goes to index 4 and 01 to index 5; the message follows at 8.
	std::string data(8 + size_t(size), '\0');
	const uint32 fields[2] = {kDeliveryMagic, uint32(size)};
	for (int i = 0; i < 2; i++) {
		for (int byte = 0; byte < 4; byte++)
			data[size_t(i * 4 + byte)] = char((fields[i] >> (8 * byte)) & 0xff);
	}
	status_t status = message->Flatten(&data[8], size);
	if (status != B_OK)
		return status;

	int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return B_NO_MORE_PORTS;
	if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
		close(fd);
		return B_BAD_PORT_ID;
	}
	bool sent = writeFully(fd, data.data(), data.size());
	close(fd);
	return sent ? B_OK : B_BAD_PORT_ID;
}

} // namespace BPrivate
