// Which display a process gets: LUMO_DISPLAY decides, else a DISPLAY that
// connects; anything that cannot be honoured falls back to headless, with a
// warning when the user asked for something else.

#include <gtest/gtest.h>

#include "PlatformTesting.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using platform::testing::ChooseDisplay;

namespace {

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
	if (choice.warns && choice.lumoDisplay != NULL && std::string(choice.lumoDisplay) == "x11")
		EXPECT_NE(warning.find("DISPLAY"), std::string::npos) << warning;
}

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
	int output[2];
	ASSERT_EQ(pipe(output), 0);
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		dup2(output[1], STDOUT_FILENO);
		dup2(output[1], STDERR_FILENO);
		close(output[0]);
		setenv("LUMO_DISPLAY", "x11", 1);
		// A display number no server has; a socket path of its own.
		setenv("DISPLAY", ":65001", 1);
		unsetenv("LUMO_TEST_DISPLAY");
		execl("/proc/self/exe", "child", "--gtest_also_run_disabled_tests",
		      "--gtest_filter=DisplayChoiceChild.*", (char*)NULL);
		_exit(127);
	}
	close(output[1]);
	std::string text;
	char buffer[512];
	ssize_t got;
	while ((got = read(output[0], buffer, sizeof(buffer))) > 0)
		text.append(buffer, size_t(got));
	close(output[0]);
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
	EXPECT_NE(text.find("display=headless"), std::string::npos) << text;
	EXPECT_NE(text.find("LUMO_DISPLAY=x11: cannot open DISPLAY \":65001\""), std::string::npos)
	    << text;
}

} // namespace
