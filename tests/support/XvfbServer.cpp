#include "XvfbServer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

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
	if (pipe2(pipeFds, O_CLOEXEC) != 0) {
		*error = std::string("pipe: ") + strerror(errno);
		return false;
	}
	char* argv[] = {(char*)"unshare",   (char*)"--ipc",   (char*)"Xvfb",     (char*)"-displayfd",
	                (char*)"3",         (char*)"-screen", (char*)"0",        (char*)"1280x800x24",
	                (char*)"-nolisten", (char*)"tcp",     (char*)"-noreset", NULL};
	// unshare becomes the server (it execs it), so the pid stays the server's.
	char** command = ownIpcNamespace ? argv : argv + 2;
	const pid_t parent = getpid();
	int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
	// Forked, not spawned: the child asks to be ended with this process, so
	// a test that crashes leaves no server behind. Called before any thread
	// of ours exists.
	pid_t pid = fork();
	if (pid == 0) {
		prctl(PR_SET_PDEATHSIG, SIGTERM);
		if (getppid() != parent)
			_exit(126);
		// The write end goes to the server as fd 3, where it writes the number.
		dup2(pipeFds[1], 3);
		if (devNull >= 0) {
			dup2(devNull, STDOUT_FILENO);
			dup2(devNull, STDERR_FILENO);
		}
		// Nothing else of ours: a server holding a death test's pipe open
		// would keep the test waiting for it.
		syscall(SYS_close_range, 4u, ~0u, 0u);
		execvp(command[0], command);
		_exit(127);
	}
	int forkError = errno;
	close(pipeFds[1]);
	if (devNull >= 0)
		close(devNull);
	if (pid < 0) {
		close(pipeFds[0]);
		*error = std::string("cannot run ") + command[0] + ": " + strerror(forkError);
		return false;
	}
	fPid = pid;

	std::string number;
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
	while (waitpid(fPid, &status, 0) < 0 && errno == EINTR) {
	}
	fPid = -1;
}
