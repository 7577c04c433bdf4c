// Main for every test program. Each process gets its own HOME and XDG
// directories under a fresh temporary folder, so no test reads or writes a
// real user's settings; the folder is removed at exit. A debugger report
// that no test expected fails the running test instead of aborting, and
// alerts are answered through the test API.

#include <gtest/gtest.h>

#include <Debug.h>

#include "AlertTesting.h"

#include <cstdlib>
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
	    {"TMPDIR", "/tmp"},
	};
	for (const auto& [variable, suffix] : dirs) {
		std::string path = gScratchRoot + suffix;
		std::filesystem::create_directories(path);
		setenv(variable, path.c_str(), 1);
	}
}

} // namespace

int main(int argc, char** argv)
{
	// Windows stay off a developer's screen unless a test program asks for
	// a display before this.
	setenv("LUMO_DISPLAY", "headless", 0);
	MakePrivateHome();
	testing::InitGoogleTest(&argc, argv);
	BPrivate::SetDebuggerHook(FailOnDebuggerReport);
	// Alerts wait for a test to press a button, as they would for a person,
	// instead of answering themselves because no terminal is attached.
	platform::testing::SetAlertsAnsweredByTests(true);
	int result = RUN_ALL_TESTS();
	std::error_code ignored;
	std::filesystem::remove_all(gScratchRoot, ignored);
	return result;
}
