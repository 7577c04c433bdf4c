// Which display a process gets: LUMO_DISPLAY decides, else a DISPLAY that
// connects; anything that cannot be honoured falls back to headless, with a
// warning when the user asked for something else.

#include <gtest/gtest.h>

#include "PlatformTesting.h"

#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

using platform::testing::ChooseDisplay;

namespace {

// One row of the table: the values of the two variables, with NULL for unset, and whether a
// connection would succeed, followed by the expected display and whether a warning is due. Since
// the outcome of connecting is an input, the rows need no display server.
struct ChoiceCase
{
	const char* name;
	const char* lumoDisplay;
	const char* display;
	bool connects;
	const char* chosen;
	bool warns;
};

class DisplayChoiceTest : public ::testing::TestWithParam<ChoiceCase>
{
};

TEST_P(DisplayChoiceTest, ChoosesAsTheTableSays)
{
	const ChoiceCase& choice = GetParam();
	std::string warning;
	EXPECT_STREQ(ChooseDisplay(choice.lumoDisplay, choice.display, choice.connects, &warning),
	             choice.chosen);
	EXPECT_EQ(!warning.empty(), choice.warns) << warning;
	// When x11 was asked for, the reason lies with DISPLAY, so the warning has to mention it. For
	// an unknown value only the presence of a warning is checked.
	if (choice.warns && choice.lumoDisplay != NULL && std::string(choice.lumoDisplay) == "x11") {
		EXPECT_NE(warning.find("DISPLAY"), std::string::npos) << warning;
	}
}

// Each row's name becomes part of the test's name, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, DisplayChoiceTest,
    ::testing::Values(ChoiceCase{"HeadlessAsked", "headless", ":0", true, "headless", false},
                      ChoiceCase{"HeadlessWithoutDisplay", "headless", NULL, false, "headless",
                                 false},
                      ChoiceCase{"X11Connects", "x11", ":0", true, "x11", false},
                      ChoiceCase{"X11Fails", "x11", ":0", false, "headless", true},
                      ChoiceCase{"X11WithoutDisplay", "x11", NULL, false, "headless", true},
                      ChoiceCase{"X11EmptyDisplay", "x11", "", false, "headless", true},
                      ChoiceCase{"UnsetConnects", NULL, ":0", true, "x11", false},
                      ChoiceCase{"UnsetFails", NULL, ":0", false, "headless", false},
                      ChoiceCase{"UnsetWithoutDisplay", NULL, NULL, false, "headless", false},
                      ChoiceCase{"EmptyIsUnset", "", ":0", true, "x11", false},
                      ChoiceCase{"Unknown", "wayland", ":0", true, "headless", true},
                      ChoiceCase{"CaseMatters", "X11", ":0", true, "headless", true}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

// Run by the case below in a child process: prints the display it got.
TEST(DisplayChoiceChild, DISABLED_PrintsTheDisplay)
{
	printf("display=%s\n", platform::testing::DisplayName());
	fflush(stdout);
}

TEST(DisplayChoiceProcessTest, X11WithAServerThatIsNotThereWarnsAndRunsHeadless)
{
	// This program again, with the display variables of the case, taken as
	// they are.
	std::vector<std::string> environment;
	// The inherited values are removed first, since a variable listed twice would leave it open
	// which one the child sees. The "=" in each prefix keeps variables whose names merely begin
	// the same way.
	for (char** entry = environ; *entry != NULL; entry++) {
		std::string variable = *entry;
		if (variable.rfind("LUMO_DISPLAY=", 0) != 0 && variable.rfind("DISPLAY=", 0) != 0 &&
		    variable.rfind("LUMO_TEST_DISPLAY=", 0) != 0)
			environment.push_back(variable);
	}
	environment.push_back("LUMO_TEST_DISPLAY=environment");
	environment.push_back("LUMO_DISPLAY=x11");
	// A display number no server has.
	environment.push_back("DISPLAY=:65001");
	// These pointers lead into the strings of environment, which must not change from here until
	// the child is spawned.
	std::vector<char*> envp;
	for (std::string& variable : environment)
		envp.push_back(variable.data());
	envp.push_back(NULL);
	// The child case is disabled in normal runs, so the first flag is needed to run it. The filter
	// keeps the child from running this test and spawning again.
	char* argv[] = {(char*)"child", (char*)"--gtest_also_run_disabled_tests",
	                (char*)"--gtest_filter=DisplayChoiceChild.*", NULL};

	int output[2];
	ASSERT_EQ(pipe(output), 0);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	// Both streams go into one pipe, so the display line and the warning can be searched for in
	// the same text.
	posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
	posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
	posix_spawn_file_actions_addclose(&actions, output[0]);
	pid_t child;
	int spawned = posix_spawn(&child, "/proc/self/exe", &actions, NULL, argv, envp.data());
	posix_spawn_file_actions_destroy(&actions);
	// The parent's copy of the write end must be closed, or read() would never report the end and
	// the loop below would hang.
	close(output[1]);
	ASSERT_EQ(spawned, 0);
	std::string text;
	char buffer[512];
	ssize_t got;
	// Reading to the end comes before waitpid(): a child that filled the pipe would otherwise
	// block while the parent waited for it.
	while ((got = read(output[0], buffer, sizeof(buffer))) > 0)
		text.append(buffer, size_t(got));
	close(output[0]);
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
	EXPECT_NE(text.find("display=headless"), std::string::npos) << text;
	// Either the server is not there, or this build has no X11 display.
	EXPECT_TRUE(text.find("LUMO_DISPLAY=x11: cannot open DISPLAY \":65001\"") !=
	                std::string::npos ||
	            text.find("LUMO_DISPLAY=x11: this build has no X11 display") != std::string::npos)
	    << text;
}

} // namespace
