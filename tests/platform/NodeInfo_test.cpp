// BNodeInfo: types stored in an attribute or guessed, a node's own icons,
// and the built-in icons chosen by type.

#include <NodeInfo.h>

#include <Bitmap.h>
#include <Entry.h>
#include <Node.h>

#include "StorageTestSupport.h"

#include <cstring>
#include <string>

#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

class NodeInfoTest : public ScratchTest
{
protected:
	void SetUp() override
	{
		ScratchTest::SetUp();
		// Does this file system keep user attributes at all?
		WriteFile("probe", "x");
		// Tests that store attributes skip, or expect B_NOT_SUPPORTED, when this probe fails.
		fAttributes = setxattr(At("probe").c_str(), "user.probe", "1", 1, 0) == 0;
	}

	// Opens the file anew on each call, so the answer comes from what is on disk and not from the
	// BNodeInfo that set it.
	std::string TypeOf(const std::string& relative)
	{
		BNode node(At(relative).c_str());
		BNodeInfo info(&node);
		char type[B_MIME_TYPE_LENGTH] = "";
		EXPECT_EQ(info.GetType(type), B_OK) << relative;
		return type;
	}

	// The colour of a pixel of a B_RGBA32 bitmap.
	static rgb_color PixelOf(const BBitmap& bitmap, int32 x, int32 y)
	{
		// The bytes lie as blue, green, red, alpha, and rows are BytesPerRow() apart. With 128
		// bytes a row, pixel (10, 10) starts at byte 10 * 128 + 10 * 4 = 1320.
		const uint8* pixel =
		    static_cast<const uint8*>(bitmap.Bits()) + y * bitmap.BytesPerRow() + x * 4;
		return {pixel[2], pixel[1], pixel[0], pixel[3]};
	}

	bool fAttributes = false;
};

TEST_F(NodeInfoTest, GuessesTypesWithoutAnAttribute)
{
	mkdir(At("folder").c_str(), 0700);
	struct Case
	{
		const char* file;
		const char* type;
	};
	// Main.CPP shows that case does not matter, and .profile that a leading dot starts no
	// extension.
	const Case cases[] = {
	    {"folder", "application/x-vnd.Be-directory"},
	    {"notes.txt", "text/plain"},
	    {"Main.CPP", "text/x-source-code"},
	    {"photo.jpeg", "image/jpeg"},
	    {"song.mp3", "audio/mpeg"},
	    {"tool", "application/x-vnd.Be-elfexecutable"},
	    {"data.unknown", "application/octet-stream"},
	    {".profile", "application/octet-stream"},
	};
	for (const Case& c : cases) {
		if (strcmp(c.file, "folder") != 0)
			WriteFile(c.file, "x");
	}
	// "tool" has no extension, so its execute permission has to give the type. It must be set
	// before the types are read.
	chmod(At("tool").c_str(), 0755);
	for (const Case& c : cases)
		EXPECT_EQ(TypeOf(c.file), c.type) << c.file;

	BNodeInfo unset;
	char type[B_MIME_TYPE_LENGTH];
	EXPECT_EQ(unset.InitCheck(), B_NO_INIT);
	EXPECT_EQ(unset.GetType(type), B_NO_INIT);
}

TEST_F(NodeInfoTest, StoresTheTypeInBeosTypeAttribute)
{
	WriteFile("letter.txt", "Dear");
	BNode node(At("letter.txt").c_str());
	BNodeInfo info(&node);
	if (!fAttributes) {
		EXPECT_EQ(info.SetType("text/x-letter"), B_NOT_SUPPORTED);
		GTEST_SKIP() << "the file system keeps no user attributes";
	}
	EXPECT_EQ(info.SetType("text/x-letter"), B_OK);
	EXPECT_EQ(TypeOf("letter.txt"), "text/x-letter");
	char stored[64] = "";
	// 13 characters and the terminating null, which is stored too.
	ASSERT_EQ(getxattr(At("letter.txt").c_str(), "user.BEOS:TYPE", stored, sizeof(stored)), 14);
	EXPECT_STREQ(stored, "text/x-letter");

	// In turn: no slash, nothing after it, nothing before it, a space, and a second slash. A
	// refused type leaves the stored one as it was.
	for (const char* bad : {"letter", "text/", "/plain", "text/a b", "a/b/c"})
		EXPECT_EQ(info.SetType(bad), B_BAD_VALUE) << bad;
	EXPECT_EQ(TypeOf("letter.txt"), "text/x-letter");

	// What another program left there is used only when it is a type.
	setxattr(At("letter.txt").c_str(), "user.BEOS:TYPE", "not a type", 10, 0);
	// The invalid value is passed over and the type is guessed from .txt again.
	EXPECT_EQ(TypeOf("letter.txt"), "text/plain");
	// NULL removes the attribute, so reading it directly fails afterwards.
	EXPECT_EQ(info.SetType(NULL), B_OK);
	EXPECT_EQ(getxattr(At("letter.txt").c_str(), "user.BEOS:TYPE", stored, sizeof(stored)), -1);

	char app[B_MIME_TYPE_LENGTH];
	// The preferred application is stored apart from the type and has no guess to fall back on.
	EXPECT_EQ(info.GetPreferredApp(app), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(info.SetPreferredApp("application/x-vnd.lumo-editor"), B_OK);
	ASSERT_EQ(info.GetPreferredApp(app), B_OK);
	EXPECT_STREQ(app, "application/x-vnd.lumo-editor");
}

TEST_F(NodeInfoTest, TrackerIconsComeFromTheBuiltInSetBySize)
{
	mkdir(At("folder").c_str(), 0700);
	WriteFile("readme.txt", "x");
	WriteFile("blob", "x");
	const rgb_color folderYellow = {255, 203, 70, 255};
	for (icon_size size : {B_LARGE_ICON, B_MINI_ICON}) {
		SCOPED_TRACE(int32(size));
		const int32 pixels = int32(size);
		// The size's value is its edge in pixels. A BRect includes both edges, so 0 to 31 makes 32
		// pixels.
		BBitmap icon(BRect(0, 0, pixels - 1, pixels - 1), B_RGBA32);
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(At("folder").c_str(), &ref), B_OK);
		ASSERT_EQ(BNodeInfo::GetTrackerIcon(&ref, &icon, size), B_OK);
		// Body yellow, corners clear, an outline between.
		rgb_color body = PixelOf(icon, pixels / 2, pixels * 5 / 8);
		// The sampled point is (16, 20) in the large icon and (8, 10) in the mini one.
		EXPECT_EQ(body.red, folderYellow.red);
		EXPECT_EQ(body.green, folderYellow.green);
		EXPECT_EQ(body.blue, folderYellow.blue);
		EXPECT_EQ(PixelOf(icon, 0, 0).alpha, 0);
		EXPECT_EQ(PixelOf(icon, pixels - 1, pixels - 1).alpha, 0);

		// A text file: a white page with dark lines, no yellow.
		ASSERT_EQ(get_ref_for_path(At("readme.txt").c_str(), &ref), B_OK);
		ASSERT_EQ(BNodeInfo::GetTrackerIcon(&ref, &icon, size), B_OK);
		int32 white = 0;
		int32 dark = 0;
		int32 yellow = 0;
		for (int32 y = 0; y < pixels; y++) {
			for (int32 x = 0; x < pixels; x++) {
				rgb_color c = PixelOf(icon, x, y);
				// Each comparison adds 0 or 1, so these count matching pixels.
				white += c.alpha == 255 && c.red == 255 && c.green == 255 && c.blue == 255;
				dark += c.alpha == 255 && c.red < 100;
				yellow += c.red == 255 && c.green == 203;
			}
		}
		// More than 128 of 1024 pixels for the large icon, more than 32 of 256 for the mini one.
		EXPECT_GT(white, pixels * pixels / 8);
		EXPECT_GT(dark, pixels);
		EXPECT_EQ(yellow, 0);
	}

	// Only a bitmap of the icon's own size takes it.
	BNode node(At("blob").c_str());
	BNodeInfo info(&node);
	BBitmap wrong(BRect(0, 0, 15, 15), B_RGBA32);
	EXPECT_EQ(info.GetTrackerIcon(&wrong, B_LARGE_ICON), B_BAD_VALUE);
	// 24 is neither of the two icon sizes and is refused whatever the bitmap.
	EXPECT_EQ(info.GetTrackerIcon(&wrong, icon_size(24)), B_BAD_VALUE);
	EXPECT_EQ(info.GetTrackerIcon(&wrong, B_MINI_ICON), B_OK);
}

TEST_F(NodeInfoTest, ANodesOwnIconWinsOverTheBuiltInOne)
{
	if (!fAttributes)
		GTEST_SKIP() << "the file system keeps no user attributes";
	WriteFile("painted", "x");
	BNode node(At("painted").c_str());
	BNodeInfo info(&node);
	BBitmap icon(BRect(0, 0, 31, 31), B_RGBA32);
	// GetIcon() reports only the node's own icon; GetTrackerIcon() is the one that falls back to
	// the built-in set.
	EXPECT_EQ(info.GetIcon(&icon, B_LARGE_ICON), B_ENTRY_NOT_FOUND);

	BBitmap red(BRect(0, 0, 31, 31), B_RGBA32);
	uint8* bits = static_cast<uint8*>(red.Bits());
	// Opaque red, written in the bitmap's blue, green, red, alpha order.
	for (int32 i = 0; i < 32 * 32; i++) {
		bits[i * 4 + 0] = 0;
		bits[i * 4 + 1] = 0;
		bits[i * 4 + 2] = 255;
		bits[i * 4 + 3] = 255;
	}
	ASSERT_EQ(info.SetIcon(&red, B_LARGE_ICON), B_OK);
	// With no buffer getxattr() returns the length alone. It is one byte a pixel, 1024 and not
	// 4096, so the colours read back are checked only roughly.
	EXPECT_EQ(getxattr(At("painted").c_str(), "user.BEOS:L:STD_ICON", NULL, 0), 32 * 32);
	ASSERT_EQ(info.GetIcon(&icon, B_LARGE_ICON), B_OK);
	rgb_color c = PixelOf(icon, 10, 10);
	EXPECT_GT(c.red, 200);
	EXPECT_LT(c.green, 60);
	EXPECT_LT(c.blue, 60);
	ASSERT_EQ(info.GetTrackerIcon(&icon, B_LARGE_ICON), B_OK);
	EXPECT_GT(PixelOf(icon, 0, 0).red, 200);
	// The mini icon is a separate one: still built in.
	BBitmap mini(BRect(0, 0, 15, 15), B_RGBA32);
	EXPECT_EQ(info.GetIcon(&mini, B_MINI_ICON), B_ENTRY_NOT_FOUND);

	// A truncated attribute is refused, not read past.
	setxattr(At("painted").c_str(), "user.BEOS:L:STD_ICON", "short", 5, 0);
	// Five bytes are there where 1024 are needed. The error differs from that of a missing icon,
	// which returns once NULL has removed the attribute.
	EXPECT_EQ(info.GetIcon(&icon, B_LARGE_ICON), B_BAD_DATA);
	EXPECT_EQ(info.SetIcon(NULL, B_LARGE_ICON), B_OK);
	EXPECT_EQ(info.GetIcon(&icon, B_LARGE_ICON), B_ENTRY_NOT_FOUND);
}

} // namespace
