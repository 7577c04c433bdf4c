// entry_ref, BEntry and ref fields of BMessage.

#include <Entry.h>

#include <Directory.h>
#include <Message.h>
#include <Path.h>

#include "StorageTestSupport.h"
#include "StorageTesting.h"

#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class EntryTest : public ScratchTest
{
};

TEST_F(EntryTest, InitCheckNeedsOnlyTheDirectory)
{
	WriteFile("file", "x");
	// One character more than fits, with its terminating NUL, into a buffer of B_FILE_NAME_LENGTH
	// bytes like the one handed to GetName() below.
	const std::string longName(B_FILE_NAME_LENGTH, 'n');
	const struct
	{
		const char* name;
		std::string path;
		// Kept apart from exists because an abstract entry has B_OK here and still does not exist.
		status_t status;
		bool exists;
	} cases[] = {
	    {"existing file", At("file"), B_OK, true},
	    {"abstract entry", At("missing"), B_OK, false},
	    {"missing directory", At("none/leaf"), B_ENTRY_NOT_FOUND, false},
	    {"file as directory", At("file/leaf"), B_NOT_A_DIRECTORY, false},
	    {"name too long", At(longName), B_NAME_TOO_LONG, false},
	    {"empty", "", B_ENTRY_NOT_FOUND, false},
	};
	for (const auto& row : cases) {
		BEntry entry(row.path.c_str());
		EXPECT_EQ(entry.InitCheck(), row.status) << row.name;
		EXPECT_EQ(entry.Exists(), row.exists) << row.name;
	}
	// The casts choose the overload; a bare NULL could mean either a path or a ref.
	EXPECT_EQ(BEntry(static_cast<const char*>(NULL)).InitCheck(), B_BAD_VALUE);
	EXPECT_EQ(BEntry(static_cast<const entry_ref*>(NULL)).InitCheck(), B_BAD_VALUE);
	// An entry that was never set up reports B_NO_INIT, which tells it apart from one given a bad
	// argument.
	EXPECT_EQ(BEntry().InitCheck(), B_NO_INIT);
}

TEST_F(EntryTest, RefAndPathRoundTrip)
{
	MakeDirectory("dir");
	WriteFile("dir/file", "x");
	struct stat dirStat;
	// A ref holds the device and inode of the containing directory, not of the leaf, so the
	// directory is what gets measured here.
	ASSERT_EQ(stat(At("dir").c_str(), &dirStat), 0);

	// "not-yet" is deliberately left uncreated: a ref, a path and a name must come out the same
	// way for an abstract entry.
	for (const char* leaf : {"file", "not-yet"}) {
		SCOPED_TRACE(leaf);
		std::string path = At(std::string("dir/") + leaf);
		BEntry entry(path.c_str());
		entry_ref ref;
		ASSERT_EQ(entry.GetRef(&ref), B_OK);
		EXPECT_EQ(ref.device, dirStat.st_dev);
		EXPECT_EQ(ref.directory, dirStat.st_ino);
		EXPECT_STREQ(ref.name, leaf);

		entry_ref viaPath;
		ASSERT_EQ(get_ref_for_path(path.c_str(), &viaPath), B_OK);
		EXPECT_EQ(viaPath, ref);

		// From here on the way is reversed: the device, inode and leaf in the ref must lead back
		// to the very path it was made from.
		BPath fromRef(&ref);
		EXPECT_STREQ(fromRef.Path(), path.c_str());
		BEntry fromRefEntry(&ref);
		EXPECT_TRUE(fromRefEntry == entry);
		BPath fromEntry;
		ASSERT_EQ(entry.GetPath(&fromEntry), B_OK);
		EXPECT_STREQ(fromEntry.Path(), path.c_str());
		char name[B_FILE_NAME_LENGTH];
		ASSERT_EQ(entry.GetName(name), B_OK);
		EXPECT_STREQ(name, leaf);
	}
}

TEST_F(EntryTest, RefCopiesAndNames)
{
	WriteFile("a", "");
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(At("a").c_str(), &ref), B_OK);

	entry_ref copy(ref);
	EXPECT_EQ(copy, ref);
	ASSERT_EQ(copy.set_name("b"), B_OK);
	EXPECT_NE(copy, ref);
	// Device and directory are equal in both refs, so the names "a" and "b" decide the order.
	EXPECT_TRUE(ref < copy);
	EXPECT_STREQ(BPath(&copy).Path(), At("b").c_str()) << "renamed ref stays in its directory";

	// Built by hand from device and inode: the directory was seen already.
	entry_ref byHand(ref.device, ref.directory, "c");
	EXPECT_STREQ(BPath(&byHand).Path(), At("c").c_str());
	EXPECT_EQ(BPath(&byHand) == At("c").c_str(), true);

	// The cast wraps -5 to a huge unsigned inode number, standing for a directory nobody has
	// looked up, so no path can be found for it.
	entry_ref unknown(ref.device, ino_t(-5), "c");
	EXPECT_EQ(BEntry(&unknown).InitCheck(), B_ENTRY_NOT_FOUND);

	// A name must stay inside its directory.
	for (const char* bad : {"../escape", "..", "x/y", ""}) {
		// Starts from a fresh copy so that one bad name cannot affect the next. The result of
		// set_name() is not examined; what counts is that BEntry and BPath both refuse the ref
		// when it is used.
		entry_ref escaping(ref);
		escaping.set_name(bad);
		EXPECT_EQ(BEntry(&escaping).InitCheck(), B_BAD_VALUE) << bad;
		EXPECT_EQ(BPath(&escaping).Path(), nullptr) << bad;
	}
	// A default ref has a NULL name, a different case from the empty string above, and is refused
	// as well.
	entry_ref empty;
	EXPECT_EQ(empty.name, nullptr);
	EXPECT_EQ(BPath(&empty).InitCheck(), B_BAD_VALUE);

	// Assignment has to replace the name "b" set earlier, not just the device and directory.
	copy = ref;
	EXPECT_EQ(copy, ref);
	EXPECT_STREQ(BPath(&copy).Path(), At("a").c_str());
}

TEST_F(EntryTest, RootEntry)
{
	BEntry root("/");
	ASSERT_EQ(root.InitCheck(), B_OK);
	EXPECT_TRUE(root.IsDirectory());
	BEntry parent;
	// There is nothing above "/", so asking for its parent is an error and does not return the
	// root again.
	EXPECT_EQ(root.GetParent(&parent), B_ENTRY_NOT_FOUND);
	entry_ref ref;
	ASSERT_EQ(root.GetRef(&ref), B_OK);
	// The root has no leaf inside a parent directory, so its ref is a special case that must still
	// lead back to "/".
	EXPECT_STREQ(BPath(&ref).Path(), "/");

	// "x" is not created; finding the parent must work for an abstract entry too, both as a BEntry
	// and as a BDirectory.
	BEntry child(At("x").c_str());
	ASSERT_EQ(child.GetParent(&parent), B_OK);
	BPath path;
	parent.GetPath(&path);
	EXPECT_STREQ(path.Path(), fRoot.c_str());
	BDirectory dir;
	ASSERT_EQ(child.GetParent(&dir), B_OK);
	EXPECT_EQ(dir.InitCheck(), B_OK);
}

struct RenameCase
{
	// Becomes part of the test's name, so it must be unique and made of letters, digits or
	// underscores, as GoogleTest demands.
	const char* name;
	const char* target;
	// Makes CheckRename() put a file with the contents "target" in the way first.
	bool targetExists;
	bool clobber;
	status_t status;
	const char* endsAt; // where "src" (contents "source") ends up
};

// Renames as on a file system that cannot refuse to replace by itself.
class WithoutNoReplaceFlag
{
public:
	WithoutNoReplaceFlag() { platform::testing::SetNoReplaceRenameFlagAvailable(false); }
	// Runs even when a failed ASSERT leaves the test early, so neither the switched-off flag nor a
	// hook leaks into later tests.
	~WithoutNoReplaceFlag()
	{
		platform::testing::SetNoReplaceRenameFlagAvailable(true);
		platform::testing::SetBetweenRenameStepsHook(NULL);
	}
};

// Runs each row twice, once with the no-replace flag available and once without it. Both ways must
// give the same results, so a new row has to hold for both.
class RenameTest : public ScratchTest, public ::testing::WithParamInterface<RenameCase>
{
protected:
	void CheckRename(const RenameCase& row);
};

TEST_P(RenameTest, MovesOrRefuses)
{
	CheckRename(GetParam());
}

TEST_P(RenameTest, MovesOrRefusesWhereTheKernelCannotRefuse)
{
	WithoutNoReplaceFlag fallback;
	CheckRename(GetParam());
}

void RenameTest::CheckRename(const RenameCase& row)
{
	MakeDirectory("sub");
	WriteFile("src", "source");
	if (row.targetExists)
		WriteFile(row.target, "target");

	BEntry entry(At("src").c_str());
	// The target is relative and is taken from the entry's own directory: "dst" must end up beside
	// "src".
	EXPECT_EQ(entry.Rename(row.target, row.clobber), row.status);
	// "source" identifies the moved file. A clobbered "dst" must read "source" afterwards, and a
	// missing file shows up as "<missing>" in the failure text.
	EXPECT_EQ(ReadFile(row.endsAt).value_or("<missing>"), "source");
	// After a real move the old name must be gone. Refused rows and "SameName" end at "src", where
	// that check would be wrong.
	if (std::strcmp(row.endsAt, "src") != 0) {
		EXPECT_FALSE(Exists("src"));
	}
	// A refusal must not harm the file in the way: in "ExistingRefused", "dst" still reads
	// "target".
	if (row.targetExists && row.status != B_OK) {
		EXPECT_EQ(ReadFile(row.target).value_or("<missing>"), "target");
	}

	BPath path;
	ASSERT_EQ(entry.GetPath(&path), B_OK);
	EXPECT_STREQ(path.Path(), At(row.endsAt).c_str()) << "the entry follows a successful move";
}

// "SameName" succeeds without clobber, because an entry is not in its own way. "DotDotName" sets
// clobber to show that permission to replace does not let a bad name through.
const RenameCase kRenameCases[] = {
    {"NewName", "dst", false, false, B_OK, "dst"},
    {"ExistingRefused", "dst", true, false, B_FILE_EXISTS, "src"},
    {"ExistingClobbered", "dst", true, true, B_OK, "dst"},
    {"IntoSubfolder", "sub/dst", false, false, B_OK, "sub/dst"},
    {"IntoSubfolderRefused", "sub/dst", true, false, B_FILE_EXISTS, "src"},
    {"MissingFolder", "none/dst", false, false, B_ENTRY_NOT_FOUND, "src"},
    {"SameName", "src", false, false, B_OK, "src"},
    {"DotDotName", "..", false, true, B_BAD_VALUE, "src"},
};

INSTANTIATE_TEST_SUITE_P(Entry, RenameTest, ::testing::ValuesIn(kRenameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the kernel cannot refuse to replace, a crash half way through a
// rename never leaves an empty file under the new name.
TEST_F(EntryTest, RenameCutOffHalfWayKeepsTheFileWhole)
{
	WriteFile("src", "source");
	// The cut-off needs a process of its own: the child dies in the middle of the rename and the
	// parent inspects what is left on disk.
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		WithoutNoReplaceFlag fallback;
		// Ends the child between the two steps without any cleanup, as a crash would. Code 42
		// proves that this point was reached.
		platform::testing::SetBetweenRenameStepsHook([] { _exit(42); });
		BEntry entry(At("src").c_str());
		entry.Rename("dst", false);
		// Reached only if the rename returned without calling the hook, which the parent sees as 0
		// instead of 42. Using _exit() also keeps the child from returning into the test runner.
		_exit(0);
	}
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status));
	ASSERT_EQ(WEXITSTATUS(status), 42) << "the rename never reached its second step";
	// Both names must lead to the whole contents at this point, so a crash leaves one name too
	// many rather than a lost or empty file.
	EXPECT_EQ(ReadFile("dst").value_or("<missing>"), "source");
	EXPECT_EQ(ReadFile("src").value_or("<missing>"), "source");
}

TEST_F(EntryTest, RenameDirectoryAndMoveTo)
{
	MakeDirectory("d/inner");
	MakeDirectory("other");
	BEntry dir(At("d").c_str());
	// POSIX rename() replaces an empty directory without complaint, so the refusal has to come
	// from somewhere other than plain rename() semantics.
	EXPECT_EQ(dir.Rename("other"), B_FILE_EXISTS) << "an empty directory is in the way";
	EXPECT_TRUE(Exists("d/inner"));
	EXPECT_EQ(dir.Rename(At("moved").c_str()), B_OK);
	EXPECT_TRUE(Exists("moved/inner"));

	WriteFile("f", "x");
	BEntry file(At("f").c_str());
	BDirectory target(At("other").c_str());
	EXPECT_EQ(file.MoveTo(&target), B_OK);
	EXPECT_TRUE(Exists("other/f"));
	// Works only if the entry followed the first move, since the file is now at "other/f". Without
	// a name the leaf was kept; here it becomes "g".
	EXPECT_EQ(file.MoveTo(&target, "g"), B_OK);
	EXPECT_TRUE(Exists("other/g"));
	EXPECT_EQ(file.MoveTo(NULL), B_BAD_VALUE);
	EXPECT_EQ(BEntry().Rename("x"), B_NO_INIT);
	EXPECT_EQ(file.Rename(NULL), B_BAD_VALUE);
}

TEST_F(EntryTest, Remove)
{
	WriteFile("file", "x");
	MakeDirectory("empty");
	MakeDirectory("full/child");
	const struct
	{
		const char* name;
		const char* relative;
		status_t status;
		// Describes the disk afterwards, so it is true for "missing", which was never there,
		// although Remove() fails.
		bool gone;
	} cases[] = {
	    {"file", "file", B_OK, true},
	    {"empty directory", "empty", B_OK, true},
	    {"directory with children", "full", B_DIRECTORY_NOT_EMPTY, false},
	    {"nothing there", "missing", B_ENTRY_NOT_FOUND, true},
	};
	for (const auto& row : cases) {
		BEntry entry(At(row.relative).c_str());
		EXPECT_EQ(entry.Remove(), row.status) << row.name;
		EXPECT_EQ(!Exists(row.relative), row.gone) << row.name;
		EXPECT_EQ(entry.InitCheck(), B_OK) << row.name << ": the entry stays, abstract";
	}
}

TEST_F(EntryTest, Links)
{
	WriteFile("target", "x");
	std::filesystem::create_symlink("target", At("link"));
	std::filesystem::create_symlink("link", At("chain"));
	std::filesystem::create_symlink("nowhere", At("dangling"));
	// Points at itself, so following it can never end.
	std::filesystem::create_symlink("loop", At("loop"));

	// Without the second constructor argument the entry stands for the link itself, not for what
	// it points at.
	BEntry link(At("link").c_str());
	EXPECT_TRUE(link.IsSymLink());
	EXPECT_FALSE(link.IsFile());

	const struct
	{
		const char* name;
		const char* relative;
		status_t status;
		const char* resolved;
	} cases[] = {
	    {"link", "link", B_OK, "target"},
	    {"chain of links", "chain", B_OK, "target"},
	    {"dangling link", "dangling", B_OK, "nowhere"},
	    {"loop", "loop", B_LINK_LIMIT, NULL},
	};
	for (const auto& row : cases) {
		// Passing true follows links to the end: "chain" leads to "link" and then to "target".
		// "dangling" still succeeds, as an abstract entry for the absent "nowhere".
		BEntry entry(At(row.relative).c_str(), true);
		ASSERT_EQ(entry.InitCheck(), row.status) << row.name;
		if (row.resolved == NULL)
			continue;
		BPath path;
		entry.GetPath(&path);
		EXPECT_STREQ(path.Path(), At(row.resolved).c_str()) << row.name;
	}
	EXPECT_TRUE(BEntry(At("link").c_str(), true).IsFile());
}

TEST_F(EntryTest, DirectoryRelativeEntries)
{
	MakeDirectory("d/e");
	BDirectory dir(At("d").c_str());
	// The path is normalised against the directory, so "e/.." cancels out and leaves "d/f", which
	// need not exist.
	BEntry entry(&dir, "e/../f");
	ASSERT_EQ(entry.InitCheck(), B_OK);
	BPath path(&entry);
	EXPECT_STREQ(path.Path(), At("d/f").c_str());
	// An absolute path wins over the directory passed along with it.
	BEntry absolute(&dir, At("x").c_str());
	EXPECT_EQ(BPath(&absolute), BPath(At("x").c_str()));
	EXPECT_EQ(BEntry(static_cast<const BDirectory*>(NULL), "x").InitCheck(), B_BAD_VALUE);
}

class MessageRefTest : public ScratchTest
{
};

TEST_F(MessageRefTest, RoundTripThroughFlattening)
{
	WriteFile("one", "");
	WriteFile("two", "");
	entry_ref one, two;
	ASSERT_EQ(get_ref_for_path(At("one").c_str(), &one), B_OK);
	ASSERT_EQ(get_ref_for_path(At("two").c_str(), &two), B_OK);

	BMessage message(B_REFS_RECEIVED);
	EXPECT_EQ(message.AddRef("refs", &one), B_OK);
	EXPECT_EQ(message.AddRef("refs", &two), B_OK);
	EXPECT_EQ(message.AddRef("refs", NULL), B_BAD_VALUE);
	EXPECT_TRUE(message.HasRef("refs", 1));
	// Also shows that the rejected NULL did not leave a third value behind.
	EXPECT_FALSE(message.HasRef("refs", 2));

	ssize_t size = message.FlattenedSize();
	ASSERT_GT(size, 0);
	std::string buffer(size_t(size), '\0');
	ASSERT_EQ(message.Flatten(buffer.data(), size), B_OK);
	BMessage copy;
	ASSERT_EQ(copy.Unflatten(buffer.data(), size), B_OK);

	entry_ref found;
	ASSERT_EQ(copy.FindRef("refs", &found), B_OK);
	EXPECT_EQ(found, one);
	EXPECT_STREQ(BPath(&found).Path(), At("one").c_str());
	ASSERT_EQ(copy.FindRef("refs", 1, &found), B_OK);
	EXPECT_EQ(found, two);
	// A known field with too high an index and an unknown field give different errors.
	EXPECT_EQ(copy.FindRef("refs", 2, &found), B_BAD_INDEX);
	EXPECT_EQ(copy.FindRef("none", &found), B_NAME_NOT_FOUND);
	EXPECT_EQ(copy.FindRef("refs", NULL), B_BAD_VALUE);

	// Replaces the second value alone; the call without an index further down replaces the first,
	// so the field ends as two, one.
	EXPECT_EQ(copy.ReplaceRef("refs", 1, &one), B_OK);
	ASSERT_EQ(copy.FindRef("refs", 1, &found), B_OK);
	EXPECT_EQ(found, one);
	EXPECT_EQ(copy.ReplaceRef("refs", &two), B_OK);
	ASSERT_EQ(copy.FindRef("refs", &found), B_OK);
	EXPECT_STREQ(BPath(&found).Path(), At("two").c_str());
}

// Encodes a ref field the way the kit does, so that rows can damage it.
std::string EncodeRef(uint64 device, uint64 directory, const std::string& name,
                      const std::string& path)
{
	std::string out;
	// Writes the lowest byte first: the value 4 in four bytes becomes 4, 0, 0, 0.
	auto put = [&out](uint64 value, int bytes) {
		for (int i = 0; i < bytes; i++)
			out.push_back(char(uint8(value >> (8 * i))));
	};
	put(device, 8);
	put(directory, 8);
	// Strings are preceded by their length and carry no NUL. With "name" and "/dir" the field
	// takes 8 + 8 + 4 + 4 + 4 + 4 = 32 bytes.
	put(name.size(), 4);
	out += name;
	put(path.size(), 4);
	out += path;
	return out;
}

TEST_F(MessageRefTest, DamagedRefDataIsRejected)
{
	const std::string good = EncodeRef(1, 2, "name", "/dir");
	std::string nameTooLong = EncodeRef(1, 2, "", "/dir");
	// Bytes 16 to 19 hold the name length, after two 8-byte numbers. They become 0x7fffffff, the
	// largest signed 32-bit value, far beyond the data that follows.
	nameTooLong[16] = char(0xff);
	nameTooLong[17] = char(0xff);
	nameTooLong[18] = char(0xff);
	nameTooLong[19] = char(0x7f);
	// The cuts hit different parts: 10 bytes end inside the directory number, and 31 of 32 bytes
	// lose the last character of the path. The name with a NUL needs its explicit length 3, or the
	// string would stop at "a".
	const struct
	{
		const char* name;
		std::string data;
		status_t status;
	} cases[] = {
	    {"intact", good, B_OK},
	    {"truncated fixed part", good.substr(0, 10), B_BAD_DATA},
	    {"truncated path", good.substr(0, good.size() - 1), B_BAD_DATA},
	    {"trailing bytes", good + "x", B_BAD_DATA},
	    {"length past the end", nameTooLong, B_BAD_DATA},
	    {"name with slash", EncodeRef(1, 2, "../x", "/dir"), B_BAD_DATA},
	    {"name is dot-dot", EncodeRef(1, 2, "..", "/dir"), B_BAD_DATA},
	    {"name with NUL", EncodeRef(1, 2, std::string("a\0b", 3), "/dir"), B_BAD_DATA},
	    {"relative path", EncodeRef(1, 2, "name", "dir"), B_BAD_DATA},
	    {"name over the limit", EncodeRef(1, 2, std::string(B_FILE_NAME_LENGTH, 'n'), "/d"),
	     B_BAD_DATA},
	};
	for (const auto& row : cases) {
		BMessage message;
		// Adding raw bytes succeeds even for damaged data; the damage must be noticed when the ref
		// is read.
		ASSERT_EQ(message.AddData("ref", B_REF_TYPE, row.data.data(), row.data.size(), false), B_OK)
		    << row.name;
		// Filled in beforehand so that a failed FindRef() can be seen to leave the caller's ref
		// alone.
		entry_ref ref(7, 7, "untouched");
		EXPECT_EQ(message.FindRef("ref", &ref), row.status) << row.name;
		if (row.status != B_OK) {
			EXPECT_STREQ(ref.name, "untouched") << row.name;
		}
	}
}

} // namespace
