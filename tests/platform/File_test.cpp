// BFile and BNode: open modes, errors, positioned I/O, node state.

#include <File.h>

#include <Directory.h>
#include <Entry.h>
#include <FindDirectory.h>
#include <Message.h>
#include <Node.h>
#include <Path.h>

#include "StorageTestSupport.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

// Stops the build if the constants change. They are not the host's open() flags, which differ
// between systems: O_CREAT is 0x40 on Linux.
static_assert((B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE) == 0x601,
              "open modes keep the Be API values");

namespace {

// The new text is shorter than the old, so the result shows what the mode did: "NEW-data" means
// the file was kept, "NEW" that it was erased or created, "old-dataNEW" that writing began at the
// end.
const char kOld[] = "old-data";
const char kNew[] = "NEW";

struct OpenModeCase
{
	const char* name;
	uint32 mode;
	bool existsBefore;
	status_t status;
	bool readable;
	bool writable;
	// Contents after "NEW" is written (when writable); NULL: no file.
	const char* contentsAfter;
};

class OpenModeTest : public ScratchTest, public ::testing::WithParamInterface<OpenModeCase>
{
};

TEST_P(OpenModeTest, OpensAsTheModeSays)
{
	const OpenModeCase& row = GetParam();
	if (row.existsBefore)
		WriteFile("f", kOld);

	BFile file(At("f").c_str(), row.mode);
	ASSERT_EQ(file.InitCheck(), row.status);
	EXPECT_EQ(file.IsReadable(), row.readable);
	EXPECT_EQ(file.IsWritable(), row.writable);
	if (row.readable) {
		char buffer[32] = {};
		// Eight bytes when the old file was there and not erased, otherwise none, as in
		// "EraseWithoutCreateExisting".
		ssize_t expected = row.existsBefore && (row.mode & B_ERASE_FILE) == 0 ? strlen(kOld) : 0;
		// ReadAt leaves the file position alone. A plain Read would move it to 8, and the write
		// below would append instead of giving "NEW-data".
		EXPECT_EQ(file.ReadAt(0, buffer, sizeof(buffer)), expected);
	}
	if (row.writable) {
		EXPECT_EQ(file.Write(kNew, strlen(kNew)), ssize_t(strlen(kNew)));
	}
	// Closes the file before its contents are read back by path.
	file.Unset();

	std::optional<std::string> contents = ReadFile("f");
	if (row.contentsAfter == NULL) {
		EXPECT_FALSE(contents.has_value());
	} else
		EXPECT_EQ(contents.value_or("<missing>"), row.contentsAfter);
}

// Rows that fail to open also say what must be left on disk: no file where none was, or the old
// contents untouched. The last row's 0x3 is none of the three access modes, which are 0, 1 and 2,
// so it is refused before the file is changed.
const OpenModeCase kOpenModeCases[] = {
    {"ReadOnlyExisting", B_READ_ONLY, true, B_OK, true, false, "old-data"},
    {"ReadOnlyMissing", B_READ_ONLY, false, B_ENTRY_NOT_FOUND, false, false, NULL},
    {"WriteOnlyExisting", B_WRITE_ONLY, true, B_OK, false, true, "NEW-data"},
    {"WriteOnlyMissing", B_WRITE_ONLY, false, B_ENTRY_NOT_FOUND, false, false, NULL},
    {"ReadWriteExisting", B_READ_WRITE, true, B_OK, true, true, "NEW-data"},
    {"CreateMissing", B_WRITE_ONLY | B_CREATE_FILE, false, B_OK, false, true, "NEW"},
    {"CreateKeepsExisting", B_WRITE_ONLY | B_CREATE_FILE, true, B_OK, false, true, "NEW-data"},
    {"CreateEraseExisting", B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE, true, B_OK, false, true,
     "NEW"},
    {"CreateEraseMissing", B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE, false, B_OK, false, true,
     "NEW"},
    {"EraseWithoutCreateExisting", B_READ_WRITE | B_ERASE_FILE, true, B_OK, true, true, "NEW"},
    {"FailIfExistsExisting", B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS, true, B_FILE_EXISTS,
     false, false, "old-data"},
    {"FailIfExistsMissing", B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS, false, B_OK, true,
     true, "NEW"},
    {"OpenAtEndAppends", B_WRITE_ONLY | B_OPEN_AT_END, true, B_OK, false, true, "old-dataNEW"},
    {"NoSuchAccessMode", 0x3, true, B_BAD_VALUE, false, false, "old-data"},
};

INSTANTIATE_TEST_SUITE_P(File, OpenModeTest, ::testing::ValuesIn(kOpenModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

class FileTest : public ScratchTest
{
};

TEST_F(FileTest, OpenErrorsAreBeCodes)
{
	MakeDirectory("dir");
	WriteFile("plain", "x");
	// B_FILE_NAME_LENGTH counts the terminating null, so a name of that many characters is one too
	// long.
	const std::string longName(B_FILE_NAME_LENGTH, 'n');
	std::string longPath = fRoot;
	// Grows the path nine characters at a time from short components, so that the length of the
	// whole path is at fault and not that of a single name.
	while (longPath.size() < B_PATH_NAME_LENGTH)
		longPath += "/abcdefgh";

	const struct
	{
		const char* name;
		std::string path;
		uint32 mode;
		status_t status;
	} cases[] = {
	    {"directory for reading", At("dir"), B_READ_ONLY, B_IS_A_DIRECTORY},
	    {"directory for writing", At("dir"), B_WRITE_ONLY, B_IS_A_DIRECTORY},
	    {"missing folder", At("none/f"), B_WRITE_ONLY | B_CREATE_FILE, B_ENTRY_NOT_FOUND},
	    {"file as folder", At("plain/f"), B_WRITE_ONLY | B_CREATE_FILE, B_NOT_A_DIRECTORY},
	    {"name too long", At(longName), B_WRITE_ONLY | B_CREATE_FILE, B_NAME_TOO_LONG},
	    {"path too long", longPath, B_WRITE_ONLY | B_CREATE_FILE, B_NAME_TOO_LONG},
	    {"empty path", "", B_READ_ONLY, B_ENTRY_NOT_FOUND},
	};
	for (const auto& row : cases) {
		BFile file(row.path.c_str(), row.mode);
		EXPECT_EQ(file.InitCheck(), row.status) << row.name;
	}

	// The casts pick the overload, since a bare NULL would fit several pointer types.
	BFile file(static_cast<const char*>(NULL), B_READ_ONLY);
	EXPECT_EQ(file.InitCheck(), B_BAD_VALUE);
	EXPECT_EQ(file.SetTo(static_cast<const entry_ref*>(NULL), B_READ_ONLY), B_BAD_VALUE);
	EXPECT_EQ(file.SetTo(static_cast<const BEntry*>(NULL), B_READ_ONLY), B_BAD_VALUE);
	EXPECT_EQ(file.SetTo(static_cast<const BDirectory*>(NULL), "x", B_READ_ONLY), B_BAD_VALUE);
}

TEST_F(FileTest, ReadOnlyFileRefusesWriting)
{
	if (geteuid() == 0)
		GTEST_SKIP() << "root is not held back by permission bits";
	WriteFile("locked", kOld);
	ASSERT_EQ(chmod(At("locked").c_str(), 0444), 0);
	BFile file(At("locked").c_str(), B_WRITE_ONLY);
	EXPECT_EQ(file.InitCheck(), B_PERMISSION_DENIED);
	EXPECT_EQ(ReadFile("locked").value_or(""), kOld);
}

// Covers three ways to have no open file: never opened, failed to open, and closed again.
// InitCheck keeps the reason for the failed one, but the operations below answer B_NO_INIT for all
// three.
TEST_F(FileTest, UninitialisedFileRefusesEverything)
{
	BFile never;
	BFile failed(At("missing").c_str(), B_READ_WRITE);
	BFile closed(At("made").c_str(), B_READ_WRITE | B_CREATE_FILE);
	closed.Unset();
	EXPECT_EQ(never.InitCheck(), B_NO_INIT);
	EXPECT_EQ(failed.InitCheck(), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(closed.InitCheck(), B_NO_INIT);

	for (BFile* file : {&never, &failed, &closed}) {
		char buffer[4];
		off_t size;
		struct stat st;
		EXPECT_EQ(file->Read(buffer, sizeof(buffer)), B_NO_INIT);
		EXPECT_EQ(file->Write(buffer, sizeof(buffer)), B_NO_INIT);
		EXPECT_EQ(file->ReadAt(0, buffer, sizeof(buffer)), B_NO_INIT);
		EXPECT_EQ(file->WriteAt(0, buffer, sizeof(buffer)), B_NO_INIT);
		EXPECT_EQ(file->Seek(0, SEEK_SET), B_NO_INIT);
		EXPECT_EQ(file->Position(), B_NO_INIT);
		EXPECT_EQ(file->GetSize(&size), B_NO_INIT);
		EXPECT_EQ(file->SetSize(0), B_NO_INIT);
		EXPECT_EQ(file->GetStat(&st), B_NO_INIT);
		EXPECT_EQ(file->Sync(), B_NO_INIT);
		EXPECT_FALSE(file->IsReadable());
		EXPECT_FALSE(file->IsWritable());
	}
}

TEST_F(FileTest, SeekPositionAndSize)
{
	BFile file(At("f").c_str(), B_READ_WRITE | B_CREATE_FILE);
	ASSERT_EQ(file.InitCheck(), B_OK);
	ASSERT_EQ(file.Write("0123456789", 10), 10);
	EXPECT_EQ(file.Position(), 10);

	char buffer[16] = {};
	// Reading three bytes from 2 ends at 5, two back is 3, and one before the end of ten bytes is
	// 9.
	EXPECT_EQ(file.Seek(2, SEEK_SET), 2);
	EXPECT_EQ(file.Read(buffer, 3), 3);
	EXPECT_STREQ(buffer, "234");
	EXPECT_EQ(file.Position(), 5);
	EXPECT_EQ(file.Seek(-2, SEEK_CUR), 3);
	EXPECT_EQ(file.Seek(-1, SEEK_END), 9);
	// A seek before the start or with an unknown mode fails and leaves the position at 9.
	EXPECT_EQ(file.Seek(-100, SEEK_SET), B_BAD_VALUE);
	EXPECT_EQ(file.Seek(0, 99), B_BAD_VALUE);
	EXPECT_EQ(file.Position(), 9);

	// Positioned I/O leaves the position alone.
	memset(buffer, 0, sizeof(buffer));
	EXPECT_EQ(file.ReadAt(1, buffer, 2), 2);
	EXPECT_STREQ(buffer, "12");
	EXPECT_EQ(file.WriteAt(0, "ab", 2), 2);
	EXPECT_EQ(file.Position(), 9);
	EXPECT_EQ(file.ReadAt(-1, buffer, 1), B_BAD_VALUE);
	EXPECT_EQ(file.WriteAt(-1, buffer, 1), B_BAD_VALUE);

	off_t size = -1;
	// Shrinking the file does not move the position. It stays at 9, beyond the four bytes "ab23"
	// that are left, so the next read returns 0 and no error.
	EXPECT_EQ(file.SetSize(4), B_OK);
	EXPECT_EQ(file.GetSize(&size), B_OK);
	EXPECT_EQ(size, 4);
	EXPECT_EQ(file.Read(buffer, sizeof(buffer)), 0) << "position 9 is past the new end";

	// Writing past the end leaves a hole of zeros.
	EXPECT_EQ(file.Seek(6, SEEK_SET), 6);
	EXPECT_EQ(file.Write("z", 1), 1);
	EXPECT_EQ(file.GetSize(&size), B_OK);
	EXPECT_EQ(size, 7);
	file.Unset();
	// The length is given because the string holds two zero bytes, at which a plain C string would
	// end.
	EXPECT_EQ(ReadFile("f").value_or(""), std::string("ab23\0\0z", 7));

	BFile reader(At("f").c_str(), B_READ_ONLY);
	// A file opened for reading must refuse both ways of changing it, and its size stays at 7.
	EXPECT_EQ(reader.SetSize(0), B_NOT_ALLOWED);
	EXPECT_LT(reader.Write("x", 1), 0);
	EXPECT_EQ(reader.GetSize(&size), B_OK);
	EXPECT_EQ(size, 7);
}

TEST_F(FileTest, CreatedFilesGetDefaultPermissions)
{
	// The umask belongs to the whole process, so it is put back as soon as the file is created.
	// With 022 masked out, 0666 becomes 0644.
	mode_t old = umask(022);
	BFile file(At("f").c_str(), B_WRITE_ONLY | B_CREATE_FILE);
	umask(old);
	ASSERT_EQ(file.InitCheck(), B_OK);
	struct stat st;
	ASSERT_EQ(stat(At("f").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// The three files open the same node in different ways. Each has its own position, so each reads
// the seven bytes from the start.
TEST_F(FileTest, OpensThroughRefEntryAndDirectory)
{
	MakeDirectory("sub");
	WriteFile("sub/f", "through");
	BDirectory dir(At("sub").c_str());
	BEntry entry(At("sub/f").c_str());
	entry_ref ref;
	ASSERT_EQ(entry.GetRef(&ref), B_OK);

	BFile byDir(&dir, "f", B_READ_ONLY);
	BFile byEntry(&entry, B_READ_ONLY);
	BFile byRef(&ref, B_READ_ONLY);
	for (BFile* file : {&byDir, &byEntry, &byRef}) {
		char buffer[16] = {};
		ASSERT_EQ(file->InitCheck(), B_OK);
		EXPECT_EQ(file->Read(buffer, sizeof(buffer)), 7);
		EXPECT_STREQ(buffer, "through");
	}
	EXPECT_TRUE(byDir == byRef) << "same node";
}

TEST_F(FileTest, MessageRoundTripThroughSettingsFile)
{
	BPath path;
	ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path), B_OK);
	ASSERT_EQ(path.Append("StorageTest"), B_OK);
	ASSERT_EQ(create_directory(path.Path(), 0755), B_OK);
	ASSERT_EQ(path.Append("settings"), B_OK);

	BMessage saved('sett');
	saved.AddString("name", "window");
	saved.AddInt32("count", 42);
	saved.AddRect("frame", BRect(1, 2, 300, 400));
	{
		// The inner scope closes the file before it is opened again for reading.
		BFile file(path.Path(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
		ASSERT_EQ(file.InitCheck(), B_OK);
		ASSERT_EQ(saved.Flatten(&file), B_OK);
	}

	BFile file(path.Path(), B_READ_ONLY);
	ASSERT_EQ(file.InitCheck(), B_OK);
	BMessage loaded;
	ASSERT_EQ(loaded.Unflatten(&file), B_OK);
	EXPECT_EQ(loaded.what, uint32('sett'));
	EXPECT_STREQ(loaded.GetString("name"), "window");
	EXPECT_EQ(loaded.GetInt32("count", 0), 42);
	BRect frame;
	EXPECT_EQ(loaded.FindRect("frame", &frame), B_OK);
	EXPECT_EQ(frame, BRect(1, 2, 300, 400));

	// A file that holds no message leaves the message empty with an error.
	BFile empty(path.Path(), B_READ_WRITE | B_ERASE_FILE);
	ASSERT_EQ(empty.Write("junk", 4), 4);
	// The write left the position at 4, so without this Unflatten would meet the end of the file
	// and not the junk. The message still holds the fields loaded above, so finding it empty shows
	// that a failed Unflatten clears them.
	empty.Seek(0, SEEK_SET);
	EXPECT_NE(loaded.Unflatten(&empty), B_OK);
	EXPECT_TRUE(loaded.IsEmpty());
}

class NodeTest : public ScratchTest
{
};

TEST_F(NodeTest, OpensFilesAndDirectories)
{
	WriteFile("f", "12345");
	MakeDirectory("d");

	BNode file(At("f").c_str());
	ASSERT_EQ(file.InitCheck(), B_OK);
	struct stat st;
	ASSERT_EQ(file.GetStat(&st), B_OK);
	EXPECT_EQ(st.st_size, 5);
	EXPECT_TRUE(file.IsFile());

	BNode dir(At("d").c_str());
	ASSERT_EQ(dir.InitCheck(), B_OK);
	EXPECT_TRUE(dir.IsDirectory());
	EXPECT_TRUE(file != dir);

	BNode missing(At("none").c_str());
	EXPECT_EQ(missing.InitCheck(), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(missing.GetStat(&st), B_NO_INIT);
	// The null pointer is reported ahead of the missing node: the same object gives B_NO_INIT when
	// the pointer is good.
	EXPECT_EQ(missing.GetStat(NULL), B_BAD_VALUE);
}

// The lock belongs to the BNode object, not to the process, so a second node on the same file gets
// B_BUSY here. Unlocking without holding the lock is an error.
TEST_F(NodeTest, LockExcludesOtherNodes)
{
	WriteFile("f", "");
	BNode first(At("f").c_str());
	BNode second(At("f").c_str());
	EXPECT_EQ(first.Unlock(), B_BAD_VALUE);
	ASSERT_EQ(first.Lock(), B_OK);
	EXPECT_EQ(second.Lock(), B_BUSY);
	EXPECT_EQ(first.Unlock(), B_OK);
	EXPECT_EQ(second.Lock(), B_OK);
	second.Unset();
	EXPECT_EQ(first.Lock(), B_OK) << "Unset releases the lock";
}

// Setters go to the disk for a node and for an entry alike.
TEST_F(NodeTest, StatableSettersReachTheDisk)
{
	WriteFile("f", "");
	BNode node(At("f").c_str());
	BEntry entry(At("f").c_str());
	// The two rows differ in all their values, so the second cannot pass on what the first left in
	// the file.
	const struct
	{
		const char* name;
		BStatable* statable;
		mode_t permissions;
		time_t mtime;
		time_t atime;
	} cases[] = {
	    {"node", &node, 0600, 1000000, 2000000},
	    {"entry", &entry, 0640, 3000000, 4000000},
	};
	for (const auto& row : cases) {
		SCOPED_TRACE(row.name);
		ASSERT_EQ(row.statable->SetPermissions(row.permissions), B_OK);
		ASSERT_EQ(row.statable->SetModificationTime(row.mtime), B_OK);
		ASSERT_EQ(row.statable->SetAccessTime(row.atime), B_OK);
		struct stat st;
		// Asks the system directly, apart from the classes under test, so a value merely
		// remembered by the object would not pass. The getters are checked separately below.
		ASSERT_EQ(stat(At("f").c_str(), &st), 0);
		EXPECT_EQ(st.st_mode & 07777, row.permissions);
		EXPECT_EQ(st.st_mtim.tv_sec, row.mtime);
		EXPECT_EQ(st.st_atim.tv_sec, row.atime) << "setting one time keeps the other";

		mode_t permissions = 0;
		time_t mtime = 0;
		EXPECT_EQ(row.statable->GetPermissions(&permissions), B_OK);
		EXPECT_EQ(row.statable->GetModificationTime(&mtime), B_OK);
		EXPECT_EQ(permissions, row.permissions);
		EXPECT_EQ(mtime, row.mtime);
	}
	// A node_ref names the file by device and inode, so both objects must give the same one,
	// although the entry refers to it by path.
	node_ref fromNode, fromEntry;
	EXPECT_EQ(node.GetNodeRef(&fromNode), B_OK);
	EXPECT_EQ(entry.GetNodeRef(&fromEntry), B_OK);
	EXPECT_EQ(fromNode, fromEntry);
}

} // namespace
