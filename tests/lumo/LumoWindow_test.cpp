/*
 * Tests how LumoWindow derives its size from its box tree, keeps its frame in a settings file and
 * finds windows by id. A typical test builds a window, moves or fills it, then calls Close(),
 * which quits the window and waits for idle; frame files are read after that, since closing is
 * what stores the frame. Files are built and compared byte by byte: a 12-byte header, then per
 * window an 8-byte hunk header (id, length) and 16 bytes holding four floats. File names come from
 * FileName(), so that the fixture can delete them from the user's settings directory. Later tests
 * put several processes on one file and several threads on one file and the id registry.
 */
#include <LumoWindow.h>

#include <IffFile.h>
#include <LumoBox.h>
#include <LumoStatusBox.h>

#include <Button.h>
#include <FindDirectory.h>
#include <Font.h>
#include <MenuBar.h>
#include <Path.h>
#include <Screen.h>

#include "FrameStoreFrames.h"
#include "WindowTestFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_THREAD__)
// GCC announces ThreadSanitizer by a macro, Clang by __has_feature. The Clang test sits in a
// nested #if because a preprocessor without __has_feature could not parse it as part of the #elif
// condition.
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

using namespace platform::testing;

// The frame a window has when nothing was restored: width 30, height 10. Tests compare against it
// to prove that a stored frame was ignored.
const BRect kConstructionFrame(20, 40, 50, 50);

// Hunk ids and lengths are stored high byte first, whatever the host's byte order; 16 becomes 00
// 00 00 10.
std::string Be32(uint32 value)
{
	const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
	// The explicit length keeps zero bytes, at which a plain C string constructor would stop.
	return std::string(bytes, 4);
}

// The four floats go in as they lie in memory, in host byte order, unlike the big-endian ids and
// lengths around them.
std::string FrameBytes(float left, float top, float right, float bottom)
{
	const float values[4] = {left, top, right, bottom};
	return std::string(reinterpret_cast<const char*>(values), sizeof(values));
}

// Builds a file with a single hunk. A 16-byte frame gives 12 + 8 + 16 = 36 bytes. The length after
// "FORM" is written as 0, and the tests that compare whole files expect the window to leave it at
// 0 too.
std::string FrameFile(uint32 id, const std::string& data, uint32 formType = 'LUMf')
{
	std::string bytes = "FORM" + Be32(0) + Be32(formType) + Be32(id) + Be32(data.size()) + data;
	// Pads to a multiple of four without counting the padding in the hunk's length: 6 bytes get 2
	// more, while 8, 16 or 20 get none thanks to the outer modulo.
	bytes.append((4 - data.size() % 4) % 4, '\0');
	return bytes;
}

std::string SettingsDir()
{
	// Passing true creates the directory if it does not exist yet, so that WriteFile() works on a
	// fresh account.
	BPath path;
	EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path, true), B_OK);
	return path.Path();
}

// Recomputes the text height from the plain font, so that the placement checks hold for whatever
// font the system has set.
float StatusHeight()
{
	font_height height;
	be_plain_font->GetHeight(&height);
	return height.ascent + height.descent + height.leading;
}

BButton* NewButton(const char* label)
{
	return new BButton(BRect(0, 0, -1, -1), label, label, new BMessage('butn'));
}

LumoBox* NewBox(int32 proportion)
{
	// The proportion is the box's share in stretching; 0 keeps it at its preferred size. The
	// caller hands the box to a parent or a window.
	LumoBox* box = new LumoBox();
	box->SetProportion(proportion);
	return box;
}

class LumoWindowTest : public WindowTestFixture
{
protected:
	void TearDown() override
	{
		// With an error_code, remove() does not throw, and a file that was never written or is
		// already gone does not disturb the cleanup.
		std::error_code ignored;
		for (const std::string& name : fFiles)
			std::filesystem::remove(SettingsDir() + "/" + name, ignored);
		WindowTestFixture::TearDown();
	}

	// A frame file name private to the test, removed afterwards.
	std::string FileName(const std::string& name)
	{
		// Recorded before use, so the file goes away even when the test stops at a failed
		// assertion. The removal below also clears what an aborted earlier run may have left,
		// since the names are the same in each run.
		fFiles.push_back(name);
		std::error_code ignored;
		std::filesystem::remove(SettingsDir() + "/" + name, ignored);
		return name;
	}

	std::string Path(const std::string& name) const { return SettingsDir() + "/" + name; }

	void WriteFile(const std::string& name, const std::string& bytes)
	{
		std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
		out << bytes;
		// ASSERT_TRUE returns from this helper only; the calling test goes on.
		ASSERT_TRUE(out.good());
	}

	std::string ReadFile(const std::string& name) const
	{
		std::ifstream in(Path(name), std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), {});
	}

	// From the thread that made or locked the window.
	static void Close(BWindow* window)
	{
		// Quit() needs the lock and deletes the window, so the caller's pointer is dead once
		// Close() returns. Waiting for idle lets the effects of closing settle before the test
		// looks at the file or the registry.
		if (window->Lock())
			window->Quit();
		ASSERT_TRUE(WaitForIdle());
	}

	BRect StoredFrame(const std::string& name, int32 id)
	{
		// Starts as an invalid rectangle, so a failed load cannot pass for a stored frame. The
		// checks are EXPECT because ASSERT cannot be used in a function that returns a value.
		BRect frame(0, 0, -1, -1);
		IffFile file('LUMf');
		EXPECT_TRUE(file.Open(Path(name).c_str()));
		EXPECT_TRUE(file.LoadHunk(id, &frame, sizeof(frame)));
		return frame;
	}

private:
	std::vector<std::string> fFiles;
};

// #pragma mark - Size limits

struct LimitsCase
{
	const char* name;
	// Fills the root box.
	void (*build)(LumoBox* root);
	// The expected outcome per direction: a direction that stretches gets a large maximum, one
	// that does not has its maximum equal to its minimum.
	bool stretchesVertically;
	bool stretchesHorizontally;
};

// GoogleTest finds this by argument type and prints the case's name; otherwise it would dump the
// struct's bytes. The other PrintTo() functions here do the same.
void PrintTo(const LimitsCase& c, std::ostream* os)
{
	*os << c.name;
}

// The direction alternates with depth: a proportion on a child of the root frees the height, one
// on a grandchild frees the width. In GrandchildWithProportion the inner box has 0 and its own
// child 1, so only the width stretches.
const LimitsCase kLimitsCases[] = {
    {"AllProportionsZero",
     [](LumoBox* root) {
	     root->AddChild(NewButton("One"));
	     LumoBox* inner = NewBox(0);
	     inner->AddChild(NewButton("Two"));
	     root->AddChild(inner);
     },
     false, false},
    {"RootChildWithProportion",
     [](LumoBox* root) {
	     root->AddChild(NewButton("One"));
	     LumoBox* inner = NewBox(1);
	     inner->AddChild(NewButton("Two"));
	     root->AddChild(inner);
     },
     true, false},
    {"GrandchildWithProportion",
     [](LumoBox* root) {
	     root->AddChild(NewButton("One"));
	     LumoBox* inner = NewBox(0);
	     inner->AddChild(NewButton("Two"));
	     inner->AddChild(NewBox(1));
	     root->AddChild(inner);
     },
     false, true},
    {"BothDirections",
     [](LumoBox* root) {
	     LumoBox* inner = NewBox(1);
	     inner->AddChild(NewButton("Two"));
	     inner->AddChild(NewBox(2));
	     root->AddChild(inner);
     },
     true, true},
};

class LumoWindowLimitsTest : public LumoWindowTest,
                             public ::testing::WithParamInterface<std::tuple<LimitsCase, bool>>
{
};

TEST_P(LumoWindowLimitsTest, LimitsAndResizabilityFollowTheTree)
{
	const LimitsCase& shape = std::get<0>(GetParam());
	bool withMenu = std::get<1>(GetParam());

	LumoWindow* window = new LumoWindow("Limits", true, NULL, 0);
	// The menu is built before SetRoot(), so the layout done there already has to make room for
	// the bar.
	if (withMenu) {
		window->MenuBegin("File", 0, 0);
		window->MenuAddEntry("Quit", 'quit', 'Q');
		window->MenuEnd();
	}
	LumoBox* root = new LumoBox();
	shape.build(root);
	window->SetRoot(root);

	float rootWidth, rootHeight;
	root->GetPreferredSize(&rootWidth, &rootHeight);
	// Height() is the distance between the first and last row, so a view of Height() 15 covers 16
	// rows; hence the + 1 for the status line and for the menu bar. Both take height only, which
	// is why the expected width is the root's alone.
	float extra = window->StatusLine()->Bounds().Height() + 1;
	if (withMenu)
		extra += window->MenuBar()->Bounds().Height() + 1;
	float width = rootWidth;
	float height = rootHeight + extra;

	float minWidth, maxWidth, minHeight, maxHeight;
	window->GetSizeLimits(&minWidth, &maxWidth, &minHeight, &maxHeight);
	EXPECT_EQ(minWidth, width);
	EXPECT_EQ(minHeight, height);
	// 1600 and 1500 are the limits of a stretching direction; otherwise minimum and maximum meet
	// at the preferred size.
	EXPECT_EQ(maxWidth, shape.stretchesHorizontally ? 1600 : width);
	EXPECT_EQ(maxHeight, shape.stretchesVertically ? 1500 : height);
	// The flag is set only if both directions are fixed. With RootChildWithProportion the window
	// stays resizable, and the equal width limits alone hold the width.
	bool fixed = !shape.stretchesHorizontally && !shape.stretchesVertically;
	EXPECT_EQ((window->Flags() & B_NOT_RESIZABLE) != 0, fixed);
	// The other construction flags survive.
	EXPECT_NE(window->Flags() & B_ASYNCHRONOUS_CONTROLS, 0u);
	EXPECT_NE(window->Flags() & B_NOT_ZOOMABLE, 0u);

	// Grown from the construction frame to the preferred size.
	EXPECT_EQ(window->Bounds().Width(), std::max(width, kConstructionFrame.Width()));
	// No maximum with the construction height of 10 is needed here, unlike for the width, as a
	// button row plus the status line is expected to be taller.
	EXPECT_EQ(window->Bounds().Height(), height);
	Close(window);
}

// Four shapes, each without and with a menu, make eight tests. Test names may hold only letters,
// digits and underscores, so the suffix is joined on directly, as in "BothDirectionsWithMenu".
INSTANTIATE_TEST_SUITE_P(Shapes, LumoWindowLimitsTest,
                         ::testing::Combine(::testing::ValuesIn(kLimitsCases), ::testing::Bool()),
                         [](const auto& info) {
	                         return std::string(std::get<0>(info.param).name) +
	                                (std::get<1>(info.param) ? "WithMenu" : "");
                         });

TEST_F(LumoWindowTest, TreeChangesRelayTheWindowWithoutShrinkingIt)
{
	// Without a status line or a menu the root covers the whole window, which lets the test
	// compare the root's frame with the window's bounds at the end.
	LumoWindow* window = new LumoWindow("Grow", false, NULL, 0);
	LumoBox* root = new LumoBox();
	root->AddChild(NewButton("One"));
	window->SetRoot(root);
	// A lone button does not stretch, so the window must start out fixed; otherwise the change
	// further down would prove nothing.
	ASSERT_NE(window->Flags() & B_NOT_RESIZABLE, 0u);

	// A stretchable child reported through ChildrenChanged frees the window.
	LumoBox* inner = NewBox(1);
	// The nested box frees the width as the outer one frees the height, so one report has to lift
	// both limits.
	inner->AddChild(NewBox(1));
	root->AddChild(inner);
	root->ChildrenChanged();
	float minWidth, maxWidth, minHeight, maxHeight;
	window->GetSizeLimits(&minWidth, &maxWidth, &minHeight, &maxHeight);
	EXPECT_EQ(maxWidth, 1600);
	EXPECT_EQ(maxHeight, 1500);
	EXPECT_EQ(window->Flags() & B_NOT_RESIZABLE, 0u);

	// A window larger than the tree needs stays as large.
	window->ResizeTo(400, 300);
	root->AddChild(NewButton("Two"));
	// AddChild() is followed by an explicit ChildrenChanged(), the call by which the tree tells
	// the window to lay out again.
	root->ChildrenChanged();
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 400, 300));
	EXPECT_EQ(root->Frame(), BRect(0, 0, 400, 300));
	Close(window);
}

// #pragma mark - Placement of root, menu bar and status line

TEST_F(LumoWindowTest, StatusLineSitsOnTheBottomEdgeBelowTheRoot)
{
	LumoWindow* window = new LumoWindow("Status", true, NULL, 0);
	LumoBox* root = new LumoBox();
	root->AddChild(NewButton("Press me"));
	// The nested boxes make both directions stretch, which the resize further down relies on.
	LumoBox* inner = NewBox(1);
	inner->AddChild(NewBox(1));
	root->AddChild(inner);
	window->SetRoot(root);

	LumoStatusBox* status = window->StatusLine();
	ASSERT_NE(status, nullptr);
	ASSERT_EQ(status->Window(), window);
	const float statusHeight = StatusHeight();

	// Reads the current frames on each call, so the same rules are checked before and after the
	// resize. For a text height of 12 and a bottom edge of 200, the line starts at 186 with
	// Height() 15, and the root ends at 200 - 15 - 1 = 184.
	auto check = [&](const char* when) {
		BRect bounds = window->Bounds();
		BRect line = status->Frame();
		EXPECT_EQ(line.left, 0) << when;
		EXPECT_EQ(line.Width(), bounds.Width()) << when;
		EXPECT_EQ(line.Height(), statusHeight + 3) << when;
		EXPECT_EQ(line.top, bounds.bottom - statusHeight - 2) << when;
		EXPECT_EQ(root->Frame().top, 0) << when;
		EXPECT_EQ(root->Frame().Width(), bounds.Width()) << when;
		EXPECT_EQ(root->Frame().Height(), bounds.Height() - line.Height() - 1) << when;
	};
	check("after SetRoot");
	// The user stretches the window: the line follows the bottom edge.
	window->ResizeBy(30, 200);
	check("after resizing");
	Close(window);
}

TEST_F(LumoWindowTest, MenuBarMovesTheRootBoxDown)
{
	LumoWindow* window = new LumoWindow("Menu", true, NULL, 0);
	window->MenuBegin("File", 0, 0);
	window->MenuAddEntry("Open", 'open', 'O');
	window->MenuEnd();
	LumoBox* root = new LumoBox();
	root->AddChild(NewButton("One"));
	window->SetRoot(root);

	BMenuBar* bar = window->MenuBar();
	ASSERT_NE(bar, nullptr);
	EXPECT_EQ(bar->Frame().top, 0);
	EXPECT_GT(bar->Bounds().Height(), 0);
	// One more than Height(), as the root begins on the row after the bar's last one.
	float barHeight = bar->Bounds().Height() + 1;
	EXPECT_EQ(root->Frame().top, barHeight);
	EXPECT_EQ(root->Frame().Height(), window->Bounds().Height() - barHeight -
	                                      (window->StatusLine()->Bounds().Height() + 1));
	// The root gets its margins from the empty label although it is not the
	// window's first child.
	EXPECT_STREQ(root->Label(), "");
	EXPECT_EQ(root->labelHeight(), 10);
	Close(window);
}

TEST_F(LumoWindowTest, SetRootReplacesAndDeletesTheOldRoot)
{
	LumoWindow* window = new LumoWindow("Replace", false, NULL, 0);
	LumoBox* first = new LumoBox();
	BButton* button = NewButton("Old");
	first->AddChild(button);
	window->SetRoot(first);
	// A messenger can report whether its handler still exists without touching the freed button.
	// It is made after SetRoot() because a handler must belong to a window before a messenger can
	// target it.
	BMessenger oldButton(button);
	ASSERT_TRUE(oldButton.IsValid());

	LumoBox* second = new LumoBox();
	second->AddChild(NewButton("New"));
	window->SetRoot(second);
	EXPECT_FALSE(oldButton.IsValid()) << "old root and its children not deleted";
	EXPECT_EQ(window->RootBox(), second);
	EXPECT_EQ(second->Window(), window);
	// SetRoot() also dresses the box for its role: no border, and tied to all four sides so that
	// it follows the window's size.
	EXPECT_EQ(second->Border(), B_NO_BORDER);
	EXPECT_EQ(second->ResizingMode(), B_FOLLOW_ALL_SIDES);

	// Handing the same root in again lays it out without deleting it.
	window->SetRoot(second);
	EXPECT_EQ(window->RootBox(), second);
	EXPECT_EQ(second->Window(), window);
	Close(window);
}

// #pragma mark - Frame file

struct RestoreCase
{
	const char* name;
	// The frame in the file and the one the window must open with. The size is kept and the frame
	// only shifted: 1200 to 1400 is 200 wide and ends up at 1079 to 1279, while a top of 4 moves
	// down to 10 and takes the bottom from 300 to 306.
	BRect saved;
	BRect restored;
};

void PrintTo(const RestoreCase& c, std::ostream* os)
{
	*os << c.name;
}

// The headless screen is 1280 x 800.
const RestoreCase kRestoreCases[] = {
    {"OnScreen", BRect(100, 100, 400, 300), BRect(100, 100, 400, 300)},
    {"BeyondRightEdge", BRect(1200, 100, 1400, 300), BRect(1079, 100, 1279, 300)},
    {"BeyondBottomEdge", BRect(100, 700, 400, 900), BRect(100, 599, 400, 799)},
    {"BeyondBothEdges", BRect(1200, 700, 1400, 900), BRect(1079, 599, 1279, 799)},
    {"TopTooCloseToScreenTop", BRect(100, 4, 400, 300), BRect(100, 10, 400, 306)},
    {"AboveTheScreen", BRect(100, -50, 400, 100), BRect(100, 10, 400, 160)},
    {"LeftOfTheScreen", BRect(-80, 100, 120, 200), BRect(0, 100, 200, 200)},
};

class LumoWindowRestoreTest : public LumoWindowTest,
                              public ::testing::WithParamInterface<RestoreCase>
{
};

TEST_P(LumoWindowRestoreTest, SavedFrameIsBroughtOntoTheScreen)
{
	// The expected frames are worked out for this screen, so on another size the test stops here
	// instead of failing with misleading numbers.
	ASSERT_EQ(BScreen().Frame(), BRect(0, 0, 1279, 799));
	const RestoreCase& c = GetParam();
	std::string name = FileName("restore_frames");
	{
		// The block ends the file object's life before the window opens the same file.
		IffFile file('LUMf');
		ASSERT_TRUE(file.New(Path(name).c_str()));
		// Another hunk of the same 16-byte size comes first, so the window must pick its frame by
		// id and not by position or length.
		ASSERT_TRUE(file.AddHunk('othr', "0123456789abcdef", 16));
		ASSERT_TRUE(file.AddHunk('RSTR', &c.saved, sizeof(BRect)));
	}
	LumoWindow* window = new LumoWindow("Restore", false, name.c_str(), 'RSTR');
	EXPECT_EQ(window->Frame(), c.restored);
	Close(window);
}

INSTANTIATE_TEST_SUITE_P(Frames, LumoWindowRestoreTest, ::testing::ValuesIn(kRestoreCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LumoWindowTest, FrameFileHoldsOneSixteenByteHunkPerId)
{
	std::string name = FileName("layout_frames");
	LumoWindow* first = new LumoWindow("First", false, name.c_str(), 'LYT1');
	first->MoveTo(110, 120);
	first->ResizeTo(300, 200);
	// Taken before Close(), which deletes the window.
	BRect firstFrame = first->Frame();
	Close(first);

	// The right and bottom edges are position plus size: 110 + 300 = 410 and 120 + 200 = 320.
	std::string expected = FrameFile('LYT1', FrameBytes(110, 120, 410, 320));
	EXPECT_EQ(ReadFile(name), expected);

	// A second id appends its hunk; the first one's is rewritten in place.
	LumoWindow* second = new LumoWindow("Second", false, name.c_str(), 'LYT2');
	second->MoveTo(200, 210);
	second->ResizeTo(50, 60);
	Close(second);
	LumoWindow* again = new LumoWindow("First", false, name.c_str(), 'LYT1');
	EXPECT_EQ(again->Frame(), firstFrame);
	again->MoveTo(130, 140);
	Close(again);

	// LYT1 must still come first with its new position, and LYT2 must be untouched: 36 bytes for
	// the header and first hunk, plus 24 for the second.
	expected = FrameFile('LYT1', FrameBytes(130, 140, 430, 340)) +
	           (Be32('LYT2') + Be32(16) + FrameBytes(200, 210, 250, 270));
	EXPECT_EQ(ReadFile(name), expected);
}

TEST_F(LumoWindowTest, WindowWithoutIdNeitherReadsNorWritesFrames)
{
	std::string name = FileName("no_id_frames");
	// The file holds a sound frame under id 0, so treating 0 as an ordinary id would show at once
	// as a window at 300, 300.
	WriteFile(name, FrameFile(0, FrameBytes(300, 300, 500, 500)));
	std::string before = ReadFile(name);

	LumoWindow* window = new LumoWindow("Plain", false, name.c_str(), 0);
	EXPECT_EQ(window->Frame(), kConstructionFrame);
	// Moved so that a store on closing would change the bytes compared below.
	window->MoveTo(222, 333);
	Close(window);
	EXPECT_EQ(ReadFile(name), before);
}

TEST_F(LumoWindowTest, UniqueIdWithoutSettingsNameRegistersButStoresNothing)
{
	// Directory order is unspecified, so the names are sorted to make two listings comparable.
	auto listing = [] {
		std::vector<std::string> names;
		for (const auto& entry : std::filesystem::directory_iterator(SettingsDir()))
			names.push_back(entry.path().filename().string());
		std::sort(names.begin(), names.end());
		return names;
	};
	std::vector<std::string> before = listing();

	LumoWindow* window = new LumoWindow("Nameless", false, NULL, 'NONM');
	EXPECT_EQ(window->Frame(), kConstructionFrame);
	// The registry works by id alone; the settings name matters only for storing. Closing must
	// take the window out of the registry even though no frame is written.
	EXPECT_EQ(LumoWindow::ShowUnique('NONM', false), window);
	window->MoveTo(300, 300);
	Close(window);
	EXPECT_EQ(LumoWindow::ShowUnique('NONM', false), nullptr);
	EXPECT_EQ(listing(), before);
}

// A named file content, used for both damaged frame files and files of another kind.
struct DamagedCase
{
	const char* name;
	std::string bytes;
};

void PrintTo(const DamagedCase& c, std::ostream* os)
{
	*os << c.name;
}

// Ordered comparisons with NaN are false, so a test for "too large" or "too small" alone would let
// such a frame through.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Returns fresh cases instead of using a global table, since the contents are assembled by the
// helpers above.
std::vector<DamagedCase> DamagedCases()
{
	const int32 id = 'DMGD';
	std::string frame = FrameBytes(100, 100, 300, 300);
	// The cases cover the header, the hunk's length and the floats in turn. Truncated keeps 28 of
	// 36 bytes: both headers and half of the frame. NegativeLength stores FF FF FF F0, which is
	// -16 if read as signed and far beyond the file if read as unsigned.
	return {
	    {"Empty", ""},
	    {"OnlyHeader", "FORM" + Be32(0) + Be32('LUMf')},
	    {"HunkOfTwentyBytes", FrameFile(id, frame + "XXXX")},
	    {"HunkOfEightBytes", FrameFile(id, frame.substr(0, 8))},
	    {"NegativeLength", "FORM" + Be32(0) + Be32('LUMf') + Be32(id) + Be32(-16) + frame},
	    {"LengthBeyondFile", "FORM" + Be32(0) + Be32('LUMf') + Be32(id) + Be32(0x7FFFFFF0) + frame},
	    {"Truncated", FrameFile(id, frame).substr(0, 28)},
	    {"HalfAHeader", FrameFile(id, frame).substr(0, 6)},
	    {"NaNFloats", FrameFile(id, FrameBytes(kNaN, 100, kNaN, 300))},
	    {"InfiniteFloats", FrameFile(id, FrameBytes(100, 100, kInf, 300))},
	    {"ZeroWidth", FrameFile(id, FrameBytes(100, 100, 100, 300))},
	    {"Inverted", FrameFile(id, FrameBytes(300, 300, 100, 100))},
	    {"AbsurdSize", FrameFile(id, FrameBytes(0, 0, 1e9f, 1e9f))},
	};
}

class LumoWindowDamagedFileTest : public LumoWindowTest,
                                  public ::testing::WithParamInterface<DamagedCase>
{
};

TEST_P(LumoWindowDamagedFileTest, KeepsConstructionFrameAndHealsTheFile)
{
	std::string name = FileName("damaged_frames");
	WriteFile(name, GetParam().bytes);

	LumoWindow* window = new LumoWindow("Damaged", false, name.c_str(), 'DMGD');
	EXPECT_EQ(window->Frame(), kConstructionFrame);
	window->MoveTo(140, 150);
	// The new size differs from the construction frame's too, so the second window can only get
	// its frame from the file.
	window->ResizeTo(200, 100);
	Close(window);

	// The frame stored on closing is the one the next window gets.
	LumoWindow* next = new LumoWindow("Damaged", false, name.c_str(), 'DMGD');
	EXPECT_EQ(next->Frame(), BRect(140, 150, 340, 250));
	Close(next);
}

INSTANTIATE_TEST_SUITE_P(Files, LumoWindowDamagedFileTest, ::testing::ValuesIn(DamagedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A file at the frame file's name that is not one belongs to somebody:
// it is never overwritten, and the frame is not stored.
std::vector<DamagedCase> ForeignCases()
{
	std::string random;
	// A fixed seed gives the same 97 bytes in each run, so a failure can be repeated. The unsigned
	// product wraps, and the byte is taken from bit 16 upwards because the lowest bits of such a
	// generator repeat quickly.
	uint32 seed = 12345;
	for (int i = 0; i < 97; i++) {
		seed = seed * 1103515245 + 12345;
		random.push_back(char(seed >> 16));
	}
	// WrongFormType has a valid frame under the very id the window asks for; only the form type
	// differs, so that alone must make the window refuse it.
	return {
	    {"WrongFormType", FrameFile('FRGN', FrameBytes(100, 100, 300, 300), 'ABCD')},
	    {"RandomBytes", random},
	    {"TextFile", "These are my own notes, not a frame file.\n"},
	    {"OtherIffFile", "FORM" + Be32(0) + Be32('ILBM') + Be32('BMHD') + Be32(0)},
	};
}

class LumoWindowForeignFileTest : public LumoWindowTest,
                                  public ::testing::WithParamInterface<DamagedCase>
{
};

TEST_P(LumoWindowForeignFileTest, IsNeverOverwritten)
{
	std::string name = FileName("foreign_frames");
	WriteFile(name, GetParam().bytes);

	::testing::internal::CaptureStderr();
	// Opening, moving and closing all happen while stderr is captured, so the single newline
	// counted below means one message for the whole life of the window, not one for reading and
	// another for storing.
	LumoWindow* window = new LumoWindow("Foreign", false, name.c_str(), 'FRGN');
	EXPECT_EQ(window->Frame(), kConstructionFrame);
	window->MoveTo(140, 150);
	Close(window);
	std::string said = ::testing::internal::GetCapturedStderr();

	EXPECT_EQ(ReadFile(name), GetParam().bytes);
	EXPECT_THAT(said, ::testing::HasSubstr("is not a window frame file"));
	EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
	LumoWindow* next = new LumoWindow("Foreign", false, name.c_str(), 'FRGN');
	EXPECT_EQ(next->Frame(), kConstructionFrame);
	::testing::internal::CaptureStderr();
	// Closing complains again; the capture merely keeps that out of the test output. A capture has
	// to be ended before the next one can begin.
	Close(next);
	::testing::internal::GetCapturedStderr();
}

INSTANTIATE_TEST_SUITE_P(Files, LumoWindowForeignFileTest, ::testing::ValuesIn(ForeignCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// What a crash during an append used to leave: a hunk cut off at the end.
// Storing one window's frame keeps every other window's.
TEST_F(LumoWindowTest, DamagedHunkKeepsEveryOtherWindowsFrame)
{
	std::string name = FileName("shared_frames");
	std::string first = FrameBytes(10, 20, 110, 120);
	std::string second = FrameBytes(30, 40, 230, 140);
	std::string intact = FrameFile('WIN1', first) + Be32('WIN2') + Be32(16) + second;
	// The cuts leave the id alone, the id with its length but no data, and both with 5 of the 16
	// data bytes.
	for (size_t cut : {size_t(4), size_t(8), size_t(13)}) {
		SCOPED_TRACE(cut);
		// Rewritten for each cut, because the round before has left its own MINE hunk in the file.
		// The new hunk must take the place of the stump right behind the intact 60 bytes.
		WriteFile(name, intact + (Be32('WIN3') + Be32(16) + FrameBytes(1, 2, 3, 4)).substr(0, cut));
		LumoWindow* window = new LumoWindow("Mine", false, name.c_str(), 'MINE');
		window->MoveTo(200, 210);
		window->ResizeTo(100, 50);
		Close(window);
		EXPECT_EQ(ReadFile(name),
		          intact + Be32('MINE') + Be32(16) + FrameBytes(200, 210, 300, 260));
	}
}

// #pragma mark - Processes sharing the frame file

#ifdef LUMO_FRAME_STORE_CHILD

// A running lumo_frame_store_child; its stdout comes through a pipe.
class FrameStoreChild
{
public:
	// Starts the child with file name, first id and frame count as arguments, plus "loop" if
	// asked. If the pipe or the start fails, fPid stays or becomes -1 and Started() is false, so
	// tests check that first.
	FrameStoreChild(const std::string& name, int32 firstId, int count, bool loop)
	{
		int fds[2];
		if (pipe(fds) != 0)
			return;
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		// The child writes to the pipe as its stdout and drops the reading end, which belongs to
		// the parent.
		posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
		posix_spawn_file_actions_addclose(&actions, fds[0]);
		// Passed as an unsigned decimal number; the string must live until posix_spawn() returns,
		// since the argument list only points into it.
		std::string id = std::to_string(uint32(firstId));
		std::string number = std::to_string(count);
		std::vector<char*> args = {const_cast<char*>(LUMO_FRAME_STORE_CHILD),
		                           const_cast<char*>(name.c_str()), id.data(), number.data()};
		if (loop)
			args.push_back(const_cast<char*>("loop"));
		// The argument list must end with a null pointer.
		args.push_back(NULL);
		if (posix_spawn(&fPid, LUMO_FRAME_STORE_CHILD, &actions, NULL, args.data(), environ) != 0)
			fPid = -1;
		posix_spawn_file_actions_destroy(&actions);
		// With the parent's copy of the writing end closed, a read reports the end of the pipe
		// once the child has died, instead of blocking forever.
		close(fds[1]);
		fOutput = fds[0];
	}
	~FrameStoreChild()
	{
		if (fPid > 0) {
			// Reached when a test returns early from a failed assertion: the child is killed and
			// reaped, so neither a running process nor a zombie remains.
			kill(fPid, SIGKILL);
			Wait();
		}
		if (fOutput >= 0)
			close(fOutput);
	}

	bool Started() const { return fPid > 0; }
	// Blocks until the child has written a byte (or ended).
	bool WaitUntilReady()
	{
		char byte;
		// At the end of the pipe read() returns 0, so a child that ended without writing gives
		// false.
		return read(fOutput, &byte, 1) == 1;
	}
	// Only sends the signal; Wait() must follow before the file is examined. Call it after
	// Started() returned true and before Wait(), the span in which fPid holds the child's id.
	void Kill() { kill(fPid, SIGKILL); }
	// The wait status.
	int Wait()
	{
		// Stays 0 if there is no child, which reads like a successful exit; another reason to
		// check Started() beforehand.
		int status = 0;
		// Forgotten once reaped, because the system may give the number to another process and the
		// destructor would then kill that one.
		if (fPid > 0 && waitpid(fPid, &status, 0) == fPid)
			fPid = -1;
		return status;
	}

private:
	pid_t fPid = -1;
	int fOutput = -1;
};

// Every hunk of the file, as the frame store's readers see them: false when
// the file is not a whole frame file.
bool ReadFrames(const std::string& path, int32 firstId, int count, std::vector<BRect>* frames)
{
	IffFile file('LUMf');
	if (!file.Open(path.c_str()))
		return false;
	// Lets callers reuse one vector. After a false result it may hold only the frames read before
	// the failing one.
	frames->clear();
	for (int i = 0; i < count; i++) {
		BRect frame;
		if (!file.LoadHunk(firstId + i, &frame, sizeof(frame)))
			return false;
		frames->push_back(frame);
	}
	return true;
}

TEST_F(LumoWindowTest, ProcessesSharingTheFrameFileKeepEveryFrame)
{
	std::string name = FileName("process_frames");
	const int kProcesses = 4;
	const int kFrames = 60;
	std::vector<std::unique_ptr<FrameStoreChild>> children;
	for (int p = 0; p < kProcesses; p++) {
		// Adding 256 raises the third character, giving PA00, PA10, PA20 and PA30. The 60 ids of a
		// child run up in the last character from 48 to 107, so they never reach the next child's
		// range. All children are started before any is waited for, so that they overlap.
		children.push_back(
		    std::make_unique<FrameStoreChild>(name, 'PA00' + p * 256, kFrames, false));
		ASSERT_TRUE(children.back()->Started());
	}
	// Each child checks every frame right after storing it.
	for (auto& child : children) {
		int status = child->Wait();
		EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
	}

	std::vector<BRect> frames;
	for (int p = 0; p < kProcesses; p++) {
		int32 firstId = 'PA00' + p * 256;
		ASSERT_TRUE(ReadFrames(Path(name), firstId, kFrames, &frames)) << "process " << p;
		for (int i = 0; i < kFrames; i++)
			EXPECT_EQ(frames[i], FrameStoreFrames::FrameFor(firstId + i, 0)) << p << ", " << i;
	}
	// Each frame takes 24 bytes, so the file must have 12 + 4 * 60 * 24 = 5772: no lost hunk and
	// no duplicate.
	EXPECT_EQ(ReadFile(name).size(), size_t(12 + kProcesses * kFrames * 24));
}

// A process killed at any moment while it stores frames leaves the file
// with the old frames or the new ones, whole, never empty or damaged.
TEST_F(LumoWindowTest, FrameFileSurvivesKillsWhileStoring)
{
	std::string name = FileName("killed_frames");
	const int32 kFirstId = 'KIL0';
	const int kFrames = 5;
	// Starting a ThreadSanitizer process is slow, and races are not what
	// this looks for: fewer kills there.
	const int kKills = kUnderThreadSanitizer ? 20 : 60;
	uint32 seed = 2024;
	std::vector<BRect> frames;
	for (int kill = 0; kill < kKills; kill++) {
		// The file is kept between rounds, so each child starts from what the last kill left
		// behind.
		FrameStoreChild child(name, kFirstId, kFrames, true);
		ASSERT_TRUE(child.Started());
		// Without this wait, the first kill could strike before the child had stored anything, and
		// the check below demands all five frames.
		ASSERT_TRUE(child.WaitUntilReady());
		seed = seed * 1103515245 + 12345;
		// Sleeps 0 to 2999 microseconds, so the kills fall at varying points of the child's work.
		usleep((seed >> 16) % 3000);
		child.Kill();
		child.Wait();

		ASSERT_TRUE(ReadFrames(Path(name), kFirstId, kFrames, &frames)) << "after kill " << kill;
		for (int i = 0; i < kFrames; i++) {
			// The looping child stores two variants of each frame. A kill may leave some frames
			// old and others new, so each is checked by itself, but it must match one variant
			// exactly.
			EXPECT_TRUE(frames[i] == FrameStoreFrames::FrameFor(kFirstId + i, 0) ||
			            frames[i] == FrameStoreFrames::FrameFor(kFirstId + i, 1))
			    << "kill " << kill << ", frame " << i;
		}
		// 12 + 5 * 24 = 132 bytes: storing again and again must replace hunks and never append
		// copies.
		ASSERT_EQ(ReadFile(name).size(), size_t(12 + kFrames * 24));
	}
}

#endif // LUMO_FRAME_STORE_CHILD

// #pragma mark - Registry

TEST_F(LumoWindowTest, ShowUniqueFindsTheFirstOfOneIdAndLastDestroyedDecidesTheFrame)
{
	std::string name = FileName("twin_frames");
	LumoWindow* first = new LumoWindow("Twin 1", false, name.c_str(), 'TWIN');
	LumoWindow* second = new LumoWindow("Twin 2", false, name.c_str(), 'TWIN');
	// Two windows may share an id. The lookup gives the one registered first and, once that has
	// closed, the next.
	EXPECT_EQ(LumoWindow::ShowUnique('TWIN', false), first);
	EXPECT_EQ(LumoWindow::ShowUnique('NONE', true), nullptr);

	first->MoveTo(100, 100);
	second->MoveTo(200, 200);
	// Closed in construction order: the second one writes last.
	Close(first);
	EXPECT_EQ(LumoWindow::ShowUnique('TWIN', false), second);
	Close(second);
	EXPECT_EQ(LumoWindow::ShowUnique('TWIN', false), nullptr);
	// Both windows write the same hunk, so the later close overwrites the earlier one.
	EXPECT_EQ(StoredFrame(name, 'TWIN').LeftTop(), BPoint(200, 200));

	// And the other way round: the first one constructed, closed last, wins.
	first = new LumoWindow("Twin 1", false, name.c_str(), 'TWIN');
	second = new LumoWindow("Twin 2", false, name.c_str(), 'TWIN');
	first->MoveTo(300, 300);
	second->MoveTo(400, 400);
	Close(second);
	Close(first);
	EXPECT_EQ(StoredFrame(name, 'TWIN').LeftTop(), BPoint(300, 300));
}

// The window that ShowUnique names runs in its own thread and may close at
// any moment: the pointer then dangles (even a call of Lock() on it is
// undefined, which UBSan reports). The messenger from MessengerForUnique
// stays safe: it just stops reaching the window.
TEST_F(LumoWindowTest, MessengerForUniqueOutlivesTheWindowSafely)
{
	EXPECT_FALSE(LumoWindow::MessengerForUnique('FLEE').IsValid());
	EXPECT_FALSE(LumoWindow::MessengerForUnique(0).IsValid());
	for (int round = 0; round < 20; round++) {
		LumoWindow* window = new LumoWindow("Fleeting", false, NULL, 'FLEE');
		window->Show();
		// Compares the pointer only. The messenger is fetched while the window surely exists, as
		// nothing has asked it to quit yet.
		ASSERT_EQ(LumoWindow::ShowUnique('FLEE', false), window);
		BMessenger messenger = LumoWindow::MessengerForUnique('FLEE');
		// LockTarget() succeeds only if the window is still there and then holds its lock, so the
		// title can be read until Unlock().
		ASSERT_TRUE(messenger.LockTarget());
		EXPECT_STREQ(window->Title(), "Fleeting");
		window->Unlock();
		// From here on the window may delete itself at any time, so the pointer is no longer used
		// and the rest goes through the messenger.
		window->PostMessage(B_QUIT_REQUESTED);
		ASSERT_TRUE(WaitForIdle());
		EXPECT_EQ(LumoWindow::ShowUnique('FLEE', false), nullptr);
		EXPECT_FALSE(messenger.IsValid());
		EXPECT_FALSE(messenger.LockTarget());
		EXPECT_NE(messenger.SendMessage('ping'), B_OK);
	}
}

TEST_F(LumoWindowTest, ShowUniqueActivatesOnlyWhenAsked)
{
	LumoWindow* other = new LumoWindow("Other", false, NULL, 0);
	LumoWindow* unique = new LumoWindow("Unique", false, NULL, 'ACTV');
	unique->Show();
	other->Show();
	other->Lock();
	// Makes the other window the active one, so that a lookup that activates wrongly would be
	// noticed. Activation arrives later, hence the wait before each IsActive().
	other->Activate(true);
	other->Unlock();
	ASSERT_TRUE(WaitForIdle());
	ASSERT_TRUE(other->IsActive());

	EXPECT_EQ(LumoWindow::ShowUnique('ACTV', false), unique);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_TRUE(other->IsActive());
	EXPECT_EQ(LumoWindow::ShowUnique('ACTV', true), unique);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_TRUE(unique->IsActive());

	// Id 0 is never registered.
	EXPECT_EQ(LumoWindow::ShowUnique(0, true), nullptr);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_TRUE(unique->IsActive());
	Close(other);
	Close(unique);
}

// Logs which hook a message ends up in. The log is not owned and must outlive the window, which
// runs in its own thread.
class NoticeWindow : public LumoWindow
{
public:
	NoticeWindow(EventLog* log) : LumoWindow("Notices", false, NULL, 0), fLog(log) {}

	void NoticeReceived(int32 what, BMessage*) override
	{
		fLog->Add("notice " + std::to_string(what));
	}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'othr')
			fLog->Add("other");
		// Passed on in any case: it is the base class that turns an observer notice into a call of
		// NoticeReceived().
		LumoWindow::MessageReceived(message);
	}

private:
	EventLog* fLog;
};

TEST_F(LumoWindowTest, ObserverNoticesReachNoticeReceived)
{
	EventLog log;
	NoticeWindow* window = new NoticeWindow(&log);
	window->Show();
	BMessage notice(B_OBSERVER_NOTICE_CHANGE);
	notice.AddInt32(B_OBSERVE_WHAT_CHANGE, 'pkm4');
	window->PostMessage(&notice);
	// A notice without the field that says what changed must still arrive, with 0 in its place.
	// The messages share one queue, so the log's order is certain.
	BMessage bare(B_OBSERVER_NOTICE_CHANGE);
	window->PostMessage(&bare);
	window->PostMessage('othr');
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(log.Take(),
	          (std::vector<std::string>{"notice " + std::to_string('pkm4'), "notice 0", "other"}));
	Close(window);
}

// Windows of one id made and closed on many threads at once, some closing
// from their own thread, while others look the ids up.
TEST_F(LumoWindowTest, RegistryIsSafeAcrossThreads)
{
	std::string name = FileName("threaded_frames");
	const int kThreads = 6;
	const int kRounds = 15;
	std::atomic<bool> running{true};

	// Discards the returned pointer, because the window may be gone by the time the call returns.
	std::thread seeker([&] {
		while (running) {
			for (int32 id : {'THR0', 'THR1', 'THR2'})
				LumoWindow::ShowUnique(id, true);
		}
	});
	std::vector<std::thread> makers;
	for (int t = 0; t < kThreads; t++) {
		makers.emplace_back([&, t] {
			// Threads 0 and 3 share THR0, 1 and 4 share THR1, 2 and 5 share THR2, so each id has
			// two threads making and closing windows at once.
			const int32 id = 'THR0' + t % 3;
			for (int round = 0; round < kRounds; round++) {
				LumoWindow* window = new LumoWindow("Threaded", false, name.c_str(), id);
				window->MoveTo(10 + t, 20 + round);
				// Even rounds close in the window's own thread, after which the maker must not
				// touch it; odd rounds never show it and quit it right here, in the thread that
				// made it.
				if (round % 2 == 0) {
					window->Show();
					window->PostMessage(B_QUIT_REQUESTED);
				} else {
					window->Quit();
				}
			}
		});
	}
	for (std::thread& maker : makers)
		maker.join();
	// Waits for the windows still closing themselves while the seeker keeps looking them up, then
	// stops the seeker and waits again for the activations it may have caused.
	ASSERT_TRUE(WaitForIdle());
	running = false;
	seeker.join();
	ASSERT_TRUE(WaitForIdle());

	for (int32 id : {'THR0', 'THR1', 'THR2'}) {
		EXPECT_EQ(LumoWindow::ShowUnique(id, false), nullptr);
		// Every window stored a whole frame from its own range.
		BRect frame = StoredFrame(name, id);
		// The left edge is 10 plus the thread number, so 10 to 15. The width shows that the frame
		// is whole: mixing the left edge 10 of thread 0 with the right edge 43 of thread 3 would
		// give 33 instead of 30.
		EXPECT_GE(frame.left, 10);
		EXPECT_LT(frame.left, 10 + kThreads);
		EXPECT_EQ(frame.Width(), kConstructionFrame.Width());
	}
}

} // namespace
