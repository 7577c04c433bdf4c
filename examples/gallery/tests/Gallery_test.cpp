// The gallery program as it runs without a display: it writes a picture of
// every window and alert, answers the alerts, exits 0, and keeps its form
// across runs.

#include <gtest/gtest.h>

#include <Errors.h>
#include <OS.h>

#include "GalleryCommands.h"
#include "GalleryStateFile.h"
#include "WindowTesting.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

const bigtime_t kRunTimeout = 60000000;

const char* const kPictures[] = {
    "lumo-gallery-main.png",          "lumo-gallery-proportions.png",
    "lumo-gallery-tabs.png",          "lumo-gallery-form.png",
    "lumo-gallery-alert-ok.png",      "lumo-gallery-alert-warning.png",
    "lumo-gallery-alert-confirm.png", "lumo-gallery-alert-askstring.png",
    "lumo-gallery-models.png",        "lumo-gallery-requester.png",
    "lumo-gallery-tree-editor.png",   "lumo-gallery-tree-watcher.png",
};

// The pop-ups window, and each of its menus open.
const char* const kPopUpPictures[] = {
    "lumo-gallery-popups.png",
    "lumo-gallery-popups-model-menu.png",
    "lumo-gallery-popups-theme-menu.png",
    "lumo-gallery-popups-states-menu.png",
    "lumo-gallery-popups-chosen.png",
};

// The exit status, or -1 when the program did not end normally in time.
// It inherits the test's private home; its output goes to a file in folder.
int RunGallery(const std::string& folder)
{
	std::vector<std::string> environment;
	for (char** entry = environ; *entry != NULL; entry++) {
		if (strncmp(*entry, "DISPLAY=", 8) != 0)
			environment.push_back(*entry);
	}
	std::vector<char*> envp;
	for (std::string& entry : environment)
		envp.push_back(&entry[0]);
	envp.push_back(NULL);

	std::string program = GALLERY_PROGRAM;
	std::string flag = "--screenshots";
	std::string target = folder;
	char* argv[] = {&program[0], &flag[0], &target[0], NULL};

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (folder + ".out").c_str(),
	                                 O_WRONLY | O_CREAT | O_TRUNC, 0644);
	pid_t child = -1;
	int spawned = posix_spawn(&child, program.c_str(), &actions, NULL, argv, envp.data());
	posix_spawn_file_actions_destroy(&actions);
	if (spawned != 0)
		return -1;

	const bigtime_t deadline = system_time() + kRunTimeout;
	int status = 0;
	while (waitpid(child, &status, WNOHANG) == 0) {
		if (system_time() >= deadline) {
			kill(child, SIGKILL);
			waitpid(child, &status, 0);
			return -1;
		}
		snooze(10000);
	}
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string SavedName(const BString& path)
{
	BMessage state;
	if (GalleryStateFile::Load(path.String(), &state) != B_OK)
		return "(no state)";
	return state.GetString("formName", "(no name)");
}

TEST(Gallery, RunsHeadlessAndKeepsItsFormAcrossRuns)
{
	BString statePath;
	ASSERT_EQ(GalleryStateFile::PathFor(kFormStateName, &statePath), B_OK);
	const std::string home = getenv("HOME");

	const std::string first = home + "/first";
	ASSERT_EQ(RunGallery(first), 0);
	for (const char* picture : kPictures) {
		platform::testing::Image image;
		EXPECT_EQ(platform::testing::ReadPng((first + "/" + picture).c_str(), &image), B_OK)
		    << picture;
		EXPECT_TRUE(image.IsValid()) << picture;
	}
	for (const char* picture : kPopUpPictures) {
		platform::testing::Image image;
		EXPECT_EQ(platform::testing::ReadPng((first + "/" + picture).c_str(), &image), B_OK)
		    << picture;
		EXPECT_TRUE(image.IsValid()) << picture;
	}
	EXPECT_EQ(SavedName(statePath), "Ada Lovelace");

	// Had the second run not restored this, it would save its sample again.
	BMessage planted;
	planted.AddString("formName", "Grace Hopper");
	ASSERT_EQ(GalleryStateFile::Save(planted, statePath.String()), B_OK);
	ASSERT_EQ(RunGallery(home + "/second"), 0);
	EXPECT_EQ(SavedName(statePath), "Grace Hopper");
}

} // namespace
