// BDirectory and create_directory.

#include <Directory.h>

#include <Entry.h>
#include <File.h>
#include <Path.h>

#include "StorageTestSupport.h"

#include <cstring>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <vector>

namespace {

// Gives each test a directory "list" holding two empty files and an empty subdirectory. The counts
// of 3 in the tests rest on exactly these entries.
class DirectoryTest : public ScratchTest
{
protected:
	void SetUp() override
	{
		ScratchTest::SetUp();
		MakeDirectory("list/sub");
		WriteFile("list/a", "");
		WriteFile("list/b", "");
	}

	const std::set<std::string> kListed = {"a", "b", "sub"};
};

// Reads from the directory's current position to its end, so the result depends on what was read
// before and leaves the directory at its end. A set is used because the listing order is not
// fixed. The final status is checked so that a loop stopped by some other error does not pass for
// a complete listing.
std::set<std::string> DrainRefs(BDirectory& dir)
{
	std::set<std::string> names;
	entry_ref ref;
	status_t status;
	while ((status = dir.GetNextRef(&ref)) == B_OK)
		names.insert(ref.name);
	EXPECT_EQ(status, B_ENTRY_NOT_FOUND);
	return names;
}

TEST_F(DirectoryTest, ListsEveryEntryButDotAndDotDot)
{
	BDirectory dir(At("list").c_str());
	ASSERT_EQ(dir.InitCheck(), B_OK);
	EXPECT_EQ(DrainRefs(dir), kListed);
	entry_ref ref;
	EXPECT_EQ(dir.GetNextRef(&ref), B_ENTRY_NOT_FOUND) << "stays at the end";

	EXPECT_EQ(dir.Rewind(), B_OK);
	EXPECT_EQ(DrainRefs(dir), kListed);

	// Refs open again, entries carry paths.
	dir.Rewind();
	ASSERT_EQ(dir.GetNextRef(&ref), B_OK);
	// Which entry comes first is not known, so the expected path is built from the name just
	// returned.
	EXPECT_STREQ(BPath(&ref).Path(), At(std::string("list/") + ref.name).c_str());
	dir.Rewind();
	std::set<std::string> paths;
	BEntry entry;
	while (dir.GetNextEntry(&entry) == B_OK) {
		BPath path(&entry);
		paths.insert(path.Path());
	}
	EXPECT_EQ(paths, (std::set<std::string>{At("list/a"), At("list/b"), At("list/sub")}));
	// The call that ended the loop also unset the entry, which until then held the last one found.
	EXPECT_EQ(entry.InitCheck(), B_NO_INIT) << "no entry past the end";
}

TEST_F(DirectoryTest, CountEntriesLeavesThePositionAlone)
{
	BDirectory dir(At("list").c_str());
	entry_ref first;
	// Moves the position to the middle of the listing. The count must still be 3, with this entry
	// included, and the two others must still be left to read afterwards.
	ASSERT_EQ(dir.GetNextRef(&first), B_OK);
	EXPECT_EQ(dir.CountEntries(), 3);

	std::set<std::string> rest = DrainRefs(dir);
	EXPECT_EQ(rest.size(), 2u);
	EXPECT_EQ(rest.count(first.name), 0u);

	BDirectory empty(At("list/sub").c_str());
	EXPECT_EQ(empty.CountEntries(), 0);
	EXPECT_EQ(empty.GetNextRef(&first), B_ENTRY_NOT_FOUND);
}

TEST_F(DirectoryTest, DirentsComeBackWhenTheBufferIsFull)
{
	BDirectory dir(At("list").c_str());
	// Room for one short record at a time: an entry that does not fit must
	// be returned by the next call, not lost.
	alignas(struct dirent) char buffer[sizeof(struct dirent)];
	struct dirent* records = reinterpret_cast<struct dirent*>(buffer);
	std::set<std::string> names;
	int32 count;
	// The buffer size allows a name of up to 8 bytes with its terminator, and the last argument
	// asks for one record per call. "sub" needs 4 of those bytes, so every name here fits.
	while ((count = dir.GetNextDirents(records, offsetof(struct dirent, d_name) + 8, 1)) > 0)
		names.insert(records->d_name);
	// Both the end (0) and an error (negative) stop the loop; this tells them apart.
	EXPECT_EQ(count, 0);
	EXPECT_EQ(names, (std::set<std::string>{".", "..", "a", "b", "sub"}));

	dir.Rewind();
	std::vector<char> large(4096);
	count = dir.GetNextDirents(reinterpret_cast<struct dirent*>(large.data()), large.size());
	// The raw records include "." and "..", which GetNextRef() leaves out: 3 + 2 = 5.
	EXPECT_EQ(count, 5);
	dir.Rewind();
	EXPECT_EQ(dir.GetNextDirents(records, 4), B_BAD_VALUE) << "not even one record fits";
}

TEST_F(DirectoryTest, SetToErrors)
{
	// B_FILE_NAME_LENGTH characters without counting the terminator, which must already be too
	// long for a single name.
	const std::string longName(B_FILE_NAME_LENGTH, 'n');
	const struct
	{
		const char* name;
		std::string path;
		status_t status;
	} cases[] = {
	    {"file", At("list/a"), B_NOT_A_DIRECTORY},
	    {"missing", At("none"), B_ENTRY_NOT_FOUND},
	    {"name too long", At(longName), B_NAME_TOO_LONG},
	};
	for (const auto& row : cases) {
		BDirectory dir(row.path.c_str());
		EXPECT_EQ(dir.InitCheck(), row.status) << row.name;
	}
	// The cast makes the NULL a path, so that the constructor taking a path is the one tested.
	EXPECT_EQ(BDirectory(static_cast<const char*>(NULL)).InitCheck(), B_BAD_VALUE);

	BDirectory unset;
	entry_ref ref;
	BEntry entry;
	EXPECT_EQ(unset.InitCheck(), B_NO_INIT);
	EXPECT_EQ(unset.GetNextRef(&ref), B_NO_INIT);
	EXPECT_EQ(unset.GetNextEntry(&entry), B_NO_INIT);
	EXPECT_EQ(unset.CountEntries(), B_NO_INIT);
	EXPECT_EQ(unset.Rewind(), B_NO_INIT);
	EXPECT_EQ(unset.GetEntry(&entry), B_NO_INIT);
	EXPECT_EQ(unset.CreateFile("x", NULL), B_NO_INIT);
	EXPECT_FALSE(unset.Contains("x"));
}

TEST_F(DirectoryTest, OpensRelativeToItselfAndThroughLinks)
{
	std::filesystem::create_directory_symlink(At("list"), At("link"));
	BDirectory base(fRoot.c_str());
	BDirectory sub(&base, "link/sub");
	ASSERT_EQ(sub.InitCheck(), B_OK);
	BEntry entry;
	ASSERT_EQ(sub.GetEntry(&entry), B_OK);
	EXPECT_STREQ(BPath(&entry).Path(), At("list/sub").c_str()) << "the real directory";

	// A directory can be set to a path relative to itself.
	ASSERT_EQ(sub.SetTo(&sub, ".."), B_OK);
	// The directory is now "list", whose entries are a, b and sub. The next call therefore finds
	// "a", but as a file.
	EXPECT_EQ(sub.CountEntries(), 3);
	EXPECT_EQ(sub.SetTo(&sub, "a"), B_NOT_A_DIRECTORY);
}

TEST_F(DirectoryTest, FindEntryAndContains)
{
	BDirectory dir(At("list").c_str());
	BEntry entry;
	EXPECT_EQ(dir.FindEntry("a", &entry), B_OK);
	EXPECT_TRUE(entry.Exists());
	EXPECT_EQ(dir.FindEntry("zzz", &entry), B_ENTRY_NOT_FOUND);
	// The entry still referred to "a" from the first lookup; the failed one must clear it instead
	// of leaving the old value.
	EXPECT_EQ(entry.InitCheck(), B_NO_INIT);

	const struct
	{
		const char* name;
		std::string path;
		int32 flags;
		bool contained;
	} cases[] = {
	    {"file", "a", B_ANY_NODE, true},
	    {"file as file", "a", B_FILE_NODE, true},
	    {"file as directory", "a", B_DIRECTORY_NODE, false},
	    {"directory", "sub", B_DIRECTORY_NODE, true},
	    {"missing", "zzz", B_ANY_NODE, false},
	    {"absolute inside", At("list/sub"), B_ANY_NODE, true},
	    {"absolute outside", fRoot, B_ANY_NODE, false},
	    {"itself", ".", B_ANY_NODE, false},
	    {"sibling with common prefix", At("listing"), B_ANY_NODE, false},
	};
	// The sibling has to exist, or its row would give false merely because nothing is there.
	// "list" is a textual prefix of "listing", so a plain comparison of path beginnings would
	// wrongly report it as contained.
	MakeDirectory("listing");
	for (const auto& row : cases)
		EXPECT_EQ(dir.Contains(row.path.c_str(), row.flags), row.contained) << row.name;
}

TEST_F(DirectoryTest, CreatesFilesAndDirectories)
{
	BDirectory dir(At("list").c_str());
	BFile file;
	ASSERT_EQ(dir.CreateFile("new", &file), B_OK);
	EXPECT_TRUE(file.IsWritable());
	EXPECT_TRUE(file.IsReadable());
	EXPECT_EQ(file.Write("data", 4), 4);
	file.Unset();
	// The third argument makes an existing file an error, and the contents must survive the
	// refusal. Without it, the call below succeeds and truncates the file.
	EXPECT_EQ(dir.CreateFile("new", NULL, true), B_FILE_EXISTS);
	EXPECT_EQ(ReadFile("list/new").value_or(""), "data");
	EXPECT_EQ(dir.CreateFile("new", NULL), B_OK);
	// The fallback differs from the expected empty text, so a file that vanished cannot pass for
	// one that was emptied.
	EXPECT_EQ(ReadFile("list/new").value_or("<missing>"), "") << "an existing file is emptied";

	BDirectory made;
	ASSERT_EQ(dir.CreateDirectory("newdir", &made), B_OK);
	EXPECT_EQ(made.CountEntries(), 0);
	EXPECT_EQ(dir.CreateDirectory("newdir", NULL), B_FILE_EXISTS);
	EXPECT_EQ(dir.CreateDirectory("a", NULL), B_FILE_EXISTS);
	// Unlike create_directory(), this method does not make missing parents.
	EXPECT_EQ(dir.CreateDirectory("none/x", NULL), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(dir.CreateFile(NULL, NULL), B_BAD_VALUE);
}

TEST_F(DirectoryTest, IsRootDirectory)
{
	EXPECT_TRUE(BDirectory("/").IsRootDirectory());
	EXPECT_FALSE(BDirectory(At("list").c_str()).IsRootDirectory());
}

class CreateDirectoryTest : public ScratchTest
{
};

TEST_F(CreateDirectoryTest, MakesParentsAndStopsAtFiles)
{
	WriteFile("file", "");
	MakeDirectory("existing");
	const struct
	{
		const char* name;
		const char* relative;
		status_t status;
	} cases[] = {
	    {"with parents", "p/q/r", B_OK},
	    {"already there", "existing", B_OK},
	    {"through dot-dot", "existing/../s/t", B_OK},
	    {"file as leaf", "file", B_NOT_A_DIRECTORY},
	    {"file in the middle", "file/x", B_NOT_A_DIRECTORY},
	};
	for (const auto& row : cases) {
		EXPECT_EQ(create_directory(At(row.relative).c_str(), 0755), row.status) << row.name;
		if (row.status == B_OK) {
			EXPECT_TRUE(std::filesystem::is_directory(At(row.relative))) << row.name;
		}
	}
	// The two failing rows must not have replaced the file with a directory.
	EXPECT_TRUE(std::filesystem::is_regular_file(At("file")));
	EXPECT_EQ(create_directory(NULL, 0755), B_BAD_VALUE);
}

TEST_F(CreateDirectoryTest, UsesTheMode)
{
	// The umask belongs to the whole process, so it is fixed for a predictable result and restored
	// before the first ASSERT, which could leave the test early. 0700 has no bits in common with
	// 022, so the mode arrives unchanged.
	mode_t old = umask(022);
	status_t status = create_directory(At("a/b").c_str(), 0700);
	umask(old);
	ASSERT_EQ(status, B_OK);
	// The parent made along the way must get the mode too, not only the leaf.
	for (const char* relative : {"a", "a/b"}) {
		struct stat st;
		ASSERT_EQ(stat(At(relative).c_str(), &st), 0);
		EXPECT_EQ(st.st_mode & 0777, 0700u) << relative;
	}
}

} // namespace
