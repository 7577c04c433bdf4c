// The library file run as a program: it shows its About alert once and
// exits with status 0, on a terminal and without one.

#include <LUMOApplication.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const int kTimeoutMs = 30000;

// Keeps the library linked even where unused libraries are dropped, so that
// the loader has its path.
void (*volatile sLinkLumo)() = &LUMOApplication::_AboutRequester;

// The liblumo.so this test is linked with, as the loader found it.
std::string LibraryPath()
{
	std::string found;
	dl_iterate_phdr(
	    [](dl_phdr_info* info, size_t, void* data) {
		    std::string name = info->dlpi_name != NULL ? info->dlpi_name : "";
		    // liblumo.so, or by its versioned name liblumo.so.3.
		    const std::string marker = "/liblumo.so";
		    const size_t at = name.rfind(marker);
		    if (at != std::string::npos &&
		        name.find_first_not_of("0123456789.", at + marker.size()) == std::string::npos) {
			    *static_cast<std::string*>(data) = name;
			    return 1;
		    }
		    return 0;
	    },
	    &found);
	return found;
}

// True when text matches shape: 'A' an upper-case letter, 'a' a lower-case
// one, '9' a digit, '_' a digit or a blank, anything else itself.
bool HasShape(const std::string& text, const char* shape)
{
	if (text.size() != strlen(shape))
		return false;
	for (size_t i = 0; i < text.size(); i++) {
		const unsigned char c = text[i];
		switch (shape[i]) {
		case 'A':
			if (!isupper(c))
				return false;
			break;
		case 'a':
			if (!islower(c))
				return false;
			break;
		case '9':
			if (!isdigit(c))
				return false;
			break;
		case '_':
			if (!isdigit(c) && c != ' ')
				return false;
			break;
		default:
			if (c != static_cast<unsigned char>(shape[i]))
				return false;
		}
	}
	return true;
}

// The lines of text, without their line ends.
std::vector<std::string> Lines(const std::string& text)
{
	std::vector<std::string> lines;
	size_t start = 0;
	for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
		lines.push_back(text.substr(start, end - start));
	lines.push_back(text.substr(start));
	return lines;
}

struct Launch
{
	std::string output;
	bool exited = false;
	int status = -1;
	int prompts = 0;
};

class LumoLaunchTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		fLibrary = LibraryPath();
		ASSERT_FALSE(fLibrary.empty()) << "liblumo.so is not loaded";
		const char* temp = getenv("TMPDIR");
		std::string pattern = std::string(temp != NULL ? temp : "/tmp") + "/launch-XXXXXX";
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		fHome = pattern;
	}

	void TearDown() override
	{
		std::error_code ignored;
		std::filesystem::remove_all(fHome, ignored);
	}

	// Runs the library with stdin and stdout on a pseudo-terminal (answering
	// every prompt with Enter) or with stdin from /dev/null and stdout on a
	// pipe. Kills it after the time limit.
	Launch Run(bool onTerminal)
	{
		Launch launch;
		int reader = -1;
		int childEnd = -1;
		if (onTerminal) {
			if (openpty(&reader, &childEnd, NULL, NULL, NULL) != 0) {
				ADD_FAILURE() << "openpty: " << strerror(errno);
				return launch;
			}
		} else {
			int pipeEnds[2];
			if (pipe(pipeEnds) != 0) {
				ADD_FAILURE() << "pipe: " << strerror(errno);
				return launch;
			}
			reader = pipeEnds[0];
			childEnd = pipeEnds[1];
		}
		fcntl(reader, F_SETFD, FD_CLOEXEC);

		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		if (onTerminal)
			posix_spawn_file_actions_adddup2(&actions, childEnd, STDIN_FILENO);
		else
			posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
		posix_spawn_file_actions_adddup2(&actions, childEnd, STDOUT_FILENO);
		posix_spawn_file_actions_adddup2(&actions, childEnd, STDERR_FILENO);
		posix_spawn_file_actions_addclose(&actions, childEnd);

		std::vector<std::string> environment = ChildEnvironment();
		std::vector<char*> envp;
		for (std::string& entry : environment)
			envp.push_back(entry.data());
		envp.push_back(NULL);
		std::string program = fLibrary;
		char* argv[] = {program.data(), NULL};

		pid_t child = -1;
		int error = posix_spawn(&child, fLibrary.c_str(), &actions, NULL, argv, envp.data());
		posix_spawn_file_actions_destroy(&actions);
		close(childEnd);
		if (error != 0) {
			close(reader);
			ADD_FAILURE() << "cannot run " << fLibrary << ": " << strerror(error);
			return launch;
		}

		// Read until the child closes its end; a terminal reports that as EIO.
		const auto deadline =
		    std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
		bool open = true;
		size_t answered = 0;
		while (open && std::chrono::steady_clock::now() < deadline) {
			pollfd entry = {reader, POLLIN, 0};
			if (poll(&entry, 1, 100) <= 0)
				continue;
			char buffer[512];
			ssize_t count = read(reader, buffer, sizeof(buffer));
			if (count <= 0) {
				open = count < 0 && errno == EINTR;
				continue;
			}
			launch.output.append(buffer, size_t(count));
			for (size_t at; (at = launch.output.find("Choose", answered)) != std::string::npos;) {
				answered = at + 1;
				launch.prompts++;
				if (onTerminal && write(reader, "\n", 1) != 1)
					ADD_FAILURE() << "cannot answer the prompt";
			}
		}
		close(reader);

		int status = 0;
		while (waitpid(child, &status, WNOHANG) == 0) {
			if (std::chrono::steady_clock::now() >= deadline) {
				kill(child, SIGKILL);
				waitpid(child, &status, 0);
				ADD_FAILURE() << "the launched library did not end within " << kTimeoutMs
				              << " ms; output so far:\n"
				              << launch.output;
				return launch;
			}
			usleep(10000);
		}
		launch.exited = WIFEXITED(status);
		launch.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
		// A terminal turns line ends into CR LF.
		std::string plain;
		for (char c : launch.output) {
			if (c != '\r')
				plain += c;
		}
		launch.output = plain;
		return launch;
	}

	bool HomeIsEmpty() const { return std::filesystem::is_empty(fHome); }

	std::string fLibrary;

private:
	// The test's environment with a fresh, empty home for the child, and no
	// display: these cases are about terminals.
	std::vector<std::string> ChildEnvironment() const
	{
		const char* const redirected[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
		                                  "XDG_CACHE_HOME", "XDG_STATE_HOME"};
		const char* const dropped[] = {"HOME",           "XDG_CONFIG_HOME", "XDG_DATA_HOME",
		                               "XDG_CACHE_HOME", "XDG_STATE_HOME",  "DISPLAY",
		                               "LUMO_DISPLAY"};
		std::vector<std::string> environment;
		for (char** entry = environ; *entry != NULL; entry++) {
			bool keep = true;
			for (const char* name : dropped) {
				size_t length = strlen(name);
				if (strncmp(*entry, name, length) == 0 && (*entry)[length] == '=')
					keep = false;
			}
			if (keep)
				environment.push_back(*entry);
		}
		for (const char* name : redirected)
			environment.push_back(std::string(name) + "=" + fHome);
		return environment;
	}

	std::string fHome;
};

TEST_F(LumoLaunchTest, OnATerminalShowsTheAboutTextOnceAndExitsZero)
{
	Launch launch = Run(true);
	EXPECT_TRUE(launch.exited) << launch.output;
	EXPECT_EQ(launch.status, 0) << launch.output;
	EXPECT_EQ(launch.prompts, 1) << launch.output;

	// Three lines: the version, a notice, the build's date and time.
	std::vector<std::string> lines = Lines(launch.output);
	auto first = std::find(lines.begin(), lines.end(), "LUMO layout library v3.7.0");
	ASSERT_NE(first, lines.end()) << launch.output;
	ASSERT_GE(lines.end() - first, 4) << launch.output;
	EXPECT_FALSE(first[1].empty()) << launch.output;
	EXPECT_TRUE(HasShape(first[2], "Compiled Aaa _9 9999 99:99:99")) << launch.output;
	EXPECT_NE(launch.output.find("Ok"), std::string::npos) << launch.output;
	EXPECT_TRUE(HomeIsEmpty()) << "the launch wrote files";
}

TEST_F(LumoLaunchTest, WithoutATerminalEndsAtOnceWithStatusZero)
{
	Launch launch = Run(false);
	EXPECT_TRUE(launch.exited) << launch.output;
	EXPECT_EQ(launch.status, 0) << launch.output;
	EXPECT_EQ(launch.prompts, 0) << launch.output;
	// Nobody can be asked, so the alert is reported on stderr, not lost.
	std::vector<std::string> lines = Lines(launch.output);
	auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
		return line.find("LUMO layout library v3.7.0") != std::string::npos;
	});
	ASSERT_NE(first, lines.end()) << launch.output;
	ASSERT_GE(lines.end() - first, 3) << launch.output;
	EXPECT_TRUE(HasShape(first[2], "Compiled Aaa _9 9999 99:99:99")) << launch.output;
	EXPECT_NE(launch.output.find("answered \"Ok\""), std::string::npos) << launch.output;
	EXPECT_TRUE(HomeIsEmpty()) << "the launch wrote files";
}

} // namespace
