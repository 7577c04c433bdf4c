#pragma once

// A private X server for one test process: Xvfb picks a free display number
// itself (-displayfd), so parallel test processes never share a pointer or
// a keyboard focus. Stopped by its pid. The screen is 1280 x 800, the
// headless display's size, so the same suites hold on both.

#include <string>
#include <sys/types.h>

class XvfbServer
{
public:
	XvfbServer();
	~XvfbServer();

	// Starts the server and waits until it accepts clients; the display name
	// (":N") is then in Display(). False with a reason when it could not.
	// With `ownIpcNamespace` the server runs in an IPC namespace of its own
	// (unshare), where it cannot attach our shared memory, as on another
	// machine.
	bool Start(std::string* error, bool ownIpcNamespace = false);
	void Stop();

	bool IsRunning() const { return fPid > 0; }
	const std::string& Display() const { return fDisplay; }
	pid_t Pid() const { return fPid; }

	// The process's own server, started by the test main when the test
	// program asks for one (LUMO_TEST_DISPLAY=xvfb, or xvfb-own-ipc for one
	// that cannot share memory with us); NULL otherwise.
	static XvfbServer* Shared();
	static void SetShared(XvfbServer* server);

private:
	pid_t fPid;
	std::string fDisplay;
};
