/*
 * Runs Xvfb as a child process and learns its display from a pipe. Start() hands the server the
 * write end, reads the number it reports and turns that into the display name. A positive fPid
 * marks a child that Stop() still has to end and reap. The shared pointer is a plain registration
 * that owns nothing, so the registered server must outlive its use.
 */
#include "XvfbServer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

XvfbServer* sShared = NULL;
const int kStartTimeoutMs = 10000;

} // namespace

XvfbServer::XvfbServer() : fPid(-1) {}

XvfbServer::~XvfbServer()
{
	Stop();
}

XvfbServer* XvfbServer::Shared()
{
	return sShared;
}

void XvfbServer::SetShared(XvfbServer* server)
{
	sShared = server;
}

bool XvfbServer::Start(std::string* error, bool ownIpcNamespace)
{
	int pipeFds[2];
	// Close-on-exec keeps both original ends out of the child; the copy that dup2 makes as fd 3
	// survives the exec.
	if (pipe2(pipeFds, O_CLOEXEC) != 0) {
		*error = std::string("pipe: ") + strerror(errno);
		return false;
	}
	// The write end goes to the server as fd 3, where it writes the number.
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 3);
	int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
	if (devNull >= 0) {
		posix_spawn_file_actions_adddup2(&actions, devNull, STDOUT_FILENO);
		posix_spawn_file_actions_adddup2(&actions, devNull, STDERR_FILENO);
	}
	// Nothing else of ours: a server holding a death test's pipe open would
	// keep the test waiting for it.
	posix_spawn_file_actions_addclosefrom_np(&actions, 4);
	// The first two entries are the unshare prefix; starting at argv + 2 leaves a plain Xvfb
	// command.
	char* argv[] = {(char*)"unshare",   (char*)"--ipc",   (char*)"Xvfb",     (char*)"-displayfd",
	                (char*)"3",         (char*)"-screen", (char*)"0",        (char*)"1280x800x24",
	                (char*)"-nolisten", (char*)"tcp",     (char*)"-noreset", NULL};
	// unshare becomes the server (it execs it), so the pid stays the server's.
	char** command = ownIpcNamespace ? argv : argv + 2;
	pid_t pid;
	int status = posix_spawnp(&pid, command[0], &actions, NULL, command, environ);
	posix_spawn_file_actions_destroy(&actions);
	// With our write end closed, a server that exits early gives read() an end of file instead of
	// leaving poll() to its timeout.
	close(pipeFds[1]);
	if (devNull >= 0)
		close(devNull);
	if (status != 0) {
		close(pipeFds[0]);
		*error = std::string("cannot run ") + command[0] + ": " + strerror(status);
		return false;
	}
	fPid = pid;

	std::string number;
	// A read may bring part of the number: "1" and then "23\n" gather to "123\n", and the newline
	// ends the loop. The timeout starts anew for each poll.
	for (;;) {
		struct pollfd fd = {pipeFds[0], POLLIN, 0};
		if (poll(&fd, 1, kStartTimeoutMs) <= 0)
			break;
		char buffer[16];
		ssize_t got = read(pipeFds[0], buffer, sizeof(buffer));
		if (got <= 0)
			break;
		number.append(buffer, size_t(got));
		if (number.find('\n') != std::string::npos)
			break;
	}
	close(pipeFds[0]);
	while (!number.empty() && (number.back() == '\n' || number.back() == ' '))
		number.pop_back();
	if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
		*error = "Xvfb did not report a display";
		// The child is already running here, so it is ended before failure is returned.
		Stop();
		return false;
	}
	fDisplay = ":" + number;
	return true;
}

void XvfbServer::Stop()
{
	if (fPid <= 0)
		return;
	kill(fPid, SIGTERM);
	int status;
	// A signal can interrupt the wait, which is then repeated; resetting fPid afterwards makes a
	// second Stop() do nothing.
	while (waitpid(fPid, &status, 0) < 0 && errno == EINTR) {
	}
	fPid = -1;
}
