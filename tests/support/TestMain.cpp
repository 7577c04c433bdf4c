// Main for every test program. Each process gets its own HOME and XDG
// directories under a fresh temporary folder, so no test reads or writes a
// real user's settings; the folder is removed at exit. A debugger report
// that no test expected fails the running test instead of aborting, and
// alerts are answered through the test API.

#include <gtest/gtest.h>

#include <Debug.h>

#include "AlertTesting.h"
#include "XvfbServer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

std::string gScratchRoot;

void FailOnDebuggerReport(const char* report)
{
	ADD_FAILURE() << "unexpected debugger report: " << report;
}

void MakePrivateHome()
{
	char pattern[] = "/tmp/lumo-test-XXXXXX";
	const char* root = mkdtemp(pattern);
	if (root == NULL) {
		perror("mkdtemp");
		std::exit(2);
	}
	gScratchRoot = root;
	const std::pair<const char*, const char*> dirs[] = {
	    {"HOME", "/home"},
	    {"XDG_CONFIG_HOME", "/home/.config"},
	    {"XDG_DATA_HOME", "/home/.local/share"},
	    {"XDG_CACHE_HOME", "/home/.cache"},
	    {"XDG_STATE_HOME", "/home/.local/state"},
	    {"XDG_RUNTIME_DIR", "/run"},
	    {"TMPDIR", "/tmp"},
	};
	for (const auto& [variable, suffix] : dirs) {
		std::string path = gScratchRoot + suffix;
		std::filesystem::create_directories(path);
		setenv(variable, path.c_str(), 1);
	}
}

// LUMO_TEST_DISPLAY=xvfb: the windows go to an X server of this process's
// own, which is stopped at exit.
bool StartPrivateServer(int argc, char** argv, XvfbServer* server)
{
	const char* wanted = getenv("LUMO_TEST_DISPLAY");
	bool ownIpc = wanted != NULL && strcmp(wanted, "xvfb-own-ipc") == 0;
	if (wanted == NULL || (strcmp(wanted, "xvfb") != 0 && !ownIpc))
		return true;
	// A death test's child uses its parent's server (DISPLAY is inherited).
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--gtest_list_tests") == 0 ||
		    strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0)
			return true;
	}
	std::string error;
	if (ownIpc && !server->Start(&error, true)) {
		// Not allowed here: a plain server, and the test knows it.
		fprintf(stderr, "LUMO_TEST_DISPLAY=xvfb-own-ipc: %s; sharing memory after all\n",
		        error.c_str());
		setenv("LUMO_TEST_SHARED_IPC", "1", 1);
		ownIpc = false;
	}
	if (!ownIpc && !server->Start(&error)) {
		fprintf(stderr, "LUMO_TEST_DISPLAY=xvfb: %s\n", error.c_str());
		return false;
	}
	setenv("DISPLAY", server->Display().c_str(), 1);
	setenv("LUMO_DISPLAY", "x11", 1);
	XvfbServer::SetShared(server);
	return true;
}

} // namespace

int main(int argc, char** argv)
{
	XvfbServer server;
	if (!StartPrivateServer(argc, argv, &server))
		return 2;
	// Windows stay off a developer's screen, whatever the shell says, unless
	// the test program asked for a private server (its death-test children
	// keep using their parent's) or for LUMO_DISPLAY and DISPLAY as they are
	// (LUMO_TEST_DISPLAY=environment).
	if (getenv("LUMO_TEST_DISPLAY") == NULL)
		setenv("LUMO_DISPLAY", "headless", 1);
	MakePrivateHome();
	testing::InitGoogleTest(&argc, argv);
	BPrivate::SetDebuggerHook(FailOnDebuggerReport);
	// Alerts wait for a test to press a button, as they would for a person,
	// instead of answering themselves because no terminal is attached.
	platform::testing::SetAlertsAnsweredByTests(true);
	int result = RUN_ALL_TESTS();
	std::error_code ignored;
	std::filesystem::remove_all(gScratchRoot, ignored);
	// The display sees its server go and asks the (remaining) windows to
	// close; nothing is left by now.
	server.Stop();
	return result;
}
