// BSafeFile and BFileLock: a save replaces the whole file or nothing.

#include <SafeFile.h>

#include <Errors.h>
#include <Message.h>
#include <StorageDefs.h>

#include "StorageTestSupport.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_THREAD__)
const bool kUnderThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
const bool kUnderThreadSanitizer = true;
#else
const bool kUnderThreadSanitizer = false;
#endif
#else
const bool kUnderThreadSanitizer = false;
#endif

namespace {

class SafeFileTest : public ScratchTest
{
protected:
	// Leftover temporary files in the scratch folder (the hidden ones).
	int CountHiddenFiles() const
	{
		int count = 0;
		for (const auto& entry : std::filesystem::directory_iterator(At("")))
			count += entry.path().filename().string()[0] == '.';
		return count;
	}
};

TEST_F(SafeFileTest, CommitReplacesTheWholeFile)
{
	WriteFile("f", "a much longer old content");
	BSafeFile file(At("f").c_str());
	ASSERT_EQ(file.InitCheck(), B_OK);
	ASSERT_EQ(file.Write("new", 3), 3);
	// Until the commit, readers still find the old file.
	EXPECT_EQ(ReadFile("f"), "a much longer old content");
	ASSERT_EQ(file.Commit(), B_OK);
	EXPECT_EQ(ReadFile("f"), "new");
	EXPECT_EQ(CountHiddenFiles(), 0);
	EXPECT_EQ(file.Write("x", 1), B_NO_INIT);
}

TEST_F(SafeFileTest, WithoutCommitTheTargetIsUntouched)
{
	WriteFile("f", "old");
	{
		BSafeFile file(At("f").c_str());
		ASSERT_EQ(file.Write("new", 3), 3);
	}
	EXPECT_EQ(ReadFile("f"), "old");
	{
		BSafeFile file(At("missing").c_str());
		ASSERT_EQ(file.Write("new", 3), 3);
		file.Abandon();
	}
	EXPECT_FALSE(ReadFile("missing"));
	EXPECT_EQ(CountHiddenFiles(), 0);
}

TEST_F(SafeFileTest, KeepsPermissionsAndReplacesLinksNotTheirTargets)
{
	WriteFile("outside", "target of the link");
	std::filesystem::create_symlink(At("outside"), At("link"));
	ASSERT_EQ(save_file_safely(At("link").c_str(), "new", 3), B_OK);
	EXPECT_EQ(ReadFile("outside"), "target of the link");
	EXPECT_EQ(ReadFile("link"), "new");
	EXPECT_FALSE(std::filesystem::is_symlink(At("link")));

	WriteFile("private", "old");
	ASSERT_EQ(chmod(At("private").c_str(), 0600), 0);
	ASSERT_EQ(save_file_safely(At("private").c_str(), "new", 3), B_OK);
	struct stat st;
	ASSERT_EQ(stat(At("private").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The temporary name must fit beside a target of the longest name there is.
TEST_F(SafeFileTest, SavesATargetOfTheLongestName)
{
	const std::string longest(B_FILE_NAME_LENGTH - 1, 'n');
	WriteFile(longest, "old");
	ASSERT_EQ(save_file_safely(At(longest).c_str(), "new", 3), B_OK);
	EXPECT_EQ(ReadFile(longest), "new");
	EXPECT_EQ(CountHiddenFiles(), 0);
}

TEST_F(SafeFileTest, RefusesBadTargets)
{
	EXPECT_EQ(BSafeFile(NULL).InitCheck(), B_BAD_VALUE);
	EXPECT_EQ(BSafeFile("").InitCheck(), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(BSafeFile(At("no/such/folder/f").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);
	MakeDirectory("dir");
	EXPECT_EQ(BSafeFile((At("dir") + "/").c_str()).InitCheck(), B_IS_A_DIRECTORY);
	// A folder in the way of the rename: the save fails and nothing changes.
	EXPECT_NE(save_file_safely(At("dir").c_str(), "x", 1), B_OK);
	EXPECT_TRUE(std::filesystem::is_directory(At("dir")));
	EXPECT_EQ(CountHiddenFiles(), 0);
}

// A disk that fills up half way (a file size limit, which holds for root
// too): the save fails and the old file stays whole.
TEST_F(SafeFileTest, AWriteThatFailsHalfWayKeepsTheOldFile)
{
	const std::string old(10000, 'o');
	WriteFile("f", old);
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		signal(SIGXFSZ, SIG_IGN);
		struct rlimit limit = {4096, 4096};
		setrlimit(RLIMIT_FSIZE, &limit);
		std::string big(20000, 'n');
		status_t status = save_file_safely(At("f").c_str(), big.data(), big.size());
		_exit(status == B_OK ? 1 : 0);
	}
	int wstatus = 0;
	ASSERT_EQ(waitpid(child, &wstatus, 0), child);
	ASSERT_TRUE(WIFEXITED(wstatus));
	EXPECT_EQ(WEXITSTATUS(wstatus), 0) << "a failed write was reported as saved";
	EXPECT_EQ(ReadFile("f"), old);
	EXPECT_EQ(CountHiddenFiles(), 0);
}

TEST_F(SafeFileTest, MessagesRoundTrip)
{
	BMessage message('test');
	message.AddString("name", "value");
	ASSERT_EQ(save_message_safely(At("m").c_str(), message), B_OK);
	std::string bytes = *ReadFile("m");
	BMessage loaded;
	ASSERT_EQ(loaded.Unflatten(bytes.data(), bytes.size()), B_OK);
	EXPECT_EQ(loaded.what, uint32('test'));
	EXPECT_STREQ(loaded.GetString("name", ""), "value");
}

TEST_F(SafeFileTest, LockExcludesOthersAndFollowsReplacement)
{
	BFileLock first(At("shared").c_str());
	ASSERT_EQ(first.InitCheck(), B_OK);
	EXPECT_EQ(BFileLock(At("shared").c_str(), 20000).InitCheck(), B_TIMED_OUT);

	// The holder replaces the file; a later lock is on the new file, and is
	// free once the holder lets go.
	ASSERT_EQ(save_file_safely(At("shared").c_str(), "v2", 2), B_OK);
	first.Unlock();
	BFileLock second(At("shared").c_str(), 20000);
	EXPECT_EQ(second.InitCheck(), B_OK);
	EXPECT_EQ(ReadFile("shared"), "v2");
}

// A process that saves again and again, killed at random moments: the file
// is always the old content or the new one, whole; and the temporary files
// the kills left behind do not pile up.
TEST_F(SafeFileTest, KillsWhileSavingLeaveTheOldOrTheNewContent)
{
	const std::string contents[2] = {std::string(48 * 1024, 'a'), std::string(20 * 1024, 'b')};
	const std::string path = At("killed");
	ASSERT_EQ(save_file_safely(path.c_str(), contents[0].data(), contents[0].size()), B_OK);
	// Forking a ThreadSanitizer process is slow, and races are not what
	// this looks for: fewer kills there.
	const int kKills = kUnderThreadSanitizer ? 60 : 300;
	uint32 seed = 7;
	for (int kill = 0; kill < kKills; kill++) {
		int ready[2];
		ASSERT_EQ(pipe(ready), 0);
		pid_t child = fork();
		ASSERT_GE(child, 0);
		if (child == 0) {
			close(ready[0]);
			for (int round = 0;; round++) {
				const std::string& content = contents[round % 2];
				if (save_file_safely(path.c_str(), content.data(), content.size()) != B_OK)
					_exit(1);
				if (round == 0 && write(ready[1], "r", 1) != 1)
					_exit(1);
			}
		}
		close(ready[1]);
		char byte;
		ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the child failed to save";
		close(ready[0]);
		seed = seed * 1103515245 + 12345;
		usleep((seed >> 16) % 2000);
		::kill(child, SIGKILL);
		int wstatus = 0;
		ASSERT_EQ(waitpid(child, &wstatus, 0), child);
		ASSERT_TRUE(WIFSIGNALED(wstatus)) << "the child stopped saving by itself";

		std::optional<std::string> now = ReadFile("killed");
		ASSERT_TRUE(now) << "after kill " << kill;
		ASSERT_TRUE(*now == contents[0] || *now == contents[1])
		    << "after kill " << kill << ": " << now->size() << " bytes";
	}
	// The next save clears what the last kill left.
	ASSERT_EQ(save_file_safely(path.c_str(), "done", 4), B_OK);
	EXPECT_EQ(CountHiddenFiles(), 0);
}

} // namespace
