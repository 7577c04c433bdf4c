#include "LumoWindow.h"

#include <ByteOrder.h>
#include <Debug.h>
#include <File.h>
#include <FindDirectory.h>
#include <Font.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <Path.h>
#include <SafeFile.h>
#include <Screen.h>

#include "LumoBox.h"
#include "LumoLocale.h"
#include "LumoStatusBox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

static const int32 kFrameFormType = 'LUMf';
static const float kMaxStretchedHeight = 1500;
static const float kMaxStretchedWidth = 1600;
// A stored frame beyond these is damaged data, not a window someone had.
static const float kMaxFrameExtent = 100000;
// Sixteen bytes a window: no frame file comes near this; a larger file is
// somebody else's.
static const off_t kMaxFrameFileSize = 4 * 1024 * 1024;
// A window closing must not wait for ever on a process that holds the file.
static const bigtime_t kFrameFileLockTimeout = 5000000;

static_assert(sizeof(BRect) == 16, "the frame hunk holds four floats");

BList LumoWindow::registeredWins(20);

// Guards registeredWins. Nothing else is locked or called while it is held,
// so it can never be part of a lock cycle with the windows' own locks.
static std::mutex sRegistryLock;

namespace {

struct FrameHunk
{
	IffHunkName name;
	std::string data;
};

enum FrameFileKind
{
	kFrameFile,
	kForeignFile
};

uint32 BigEndianAt(const std::string& bytes, size_t offset)
{
	uint32 value;
	memcpy(&value, bytes.data() + offset, sizeof(value));
	return B_BENDIAN_TO_HOST_INT32(value);
}

void AppendBigEndian(std::string* bytes, uint32 value)
{
	value = B_HOST_TO_BENDIAN_INT32(value);
	bytes->append(reinterpret_cast<const char*>(&value), sizeof(value));
}

std::string FrameFileHeader()
{
	std::string header;
	AppendBigEndian(&header, 'FORM');
	AppendBigEndian(&header, 0);
	AppendBigEndian(&header, kFrameFormType);
	return header;
}

// Splits the bytes of a frame file into its intact hunks. The chain ends at
// the first damaged hunk (a header or data cut off by the end of the file,
// as a crash during an old in-place append leaves, or a length that cannot
// be), and nothing after it could ever be found again. An empty file, or one
// holding the start of a header only, is a frame file without hunks.
FrameFileKind ParseFrameFile(const std::string& bytes, std::vector<FrameHunk>* hunks)
{
	const std::string header = FrameFileHeader();
	if (bytes.size() < header.size())
		return header.compare(0, bytes.size(), bytes) == 0 ? kFrameFile : kForeignFile;
	// The form length is never read.
	if (bytes.compare(0, 4, header, 0, 4) != 0 || bytes.compare(8, 4, header, 8, 4) != 0)
		return kForeignFile;
	size_t position = header.size();
	while (bytes.size() - position >= 8) {
		uint32 length = BigEndianAt(bytes, position + 4);
		size_t data = position + 8;
		if (length > bytes.size() - data)
			break;
		hunks->push_back({IffHunkName(BigEndianAt(bytes, position)), bytes.substr(data, length)});
		size_t padded = (size_t(length) + 3) & ~size_t(3);
		position = data + std::min(padded, bytes.size() - data);
	}
	return kFrameFile;
}

std::string FlattenFrameFile(const std::vector<FrameHunk>& hunks)
{
	std::string bytes = FrameFileHeader();
	for (const FrameHunk& hunk : hunks) {
		AppendBigEndian(&bytes, uint32(hunk.name));
		AppendBigEndian(&bytes, uint32(hunk.data.size()));
		bytes += hunk.data;
		bytes.append((4 - hunk.data.size() % 4) % 4, '\0');
	}
	return bytes;
}

status_t ReadWholeFile(const char* path, std::string* bytes)
{
	BFile file(path, B_READ_ONLY);
	status_t status = file.InitCheck();
	off_t size = 0;
	if (status == B_OK)
		status = file.GetSize(&size);
	if (status != B_OK)
		return status;
	if (size > kMaxFrameFileSize)
		return B_BAD_DATA;
	bytes->resize(size_t(size));
	size_t read = 0;
	status = file.ReadExactly(&(*bytes)[0], bytes->size(), &read);
	// Someone wrote in place while we read: not our kind of writer.
	return status == B_OK && read == bytes->size() ? B_OK : B_IO_ERROR;
}

std::string IdText(IffHunkName id)
{
	std::string text;
	for (int shift = 24; shift >= 0; shift -= 8) {
		char c = char(uint32(id) >> shift);
		text += c >= 0x20 && c < 0x7F ? c : '?';
	}
	return text;
}

} // namespace

static bool IsUsableFrame(const BRect& frame)
{
	const float values[] = {frame.left, frame.top, frame.right, frame.bottom};
	for (float value : values) {
		if (!std::isfinite(value) || std::fabs(value) > kMaxFrameExtent)
			return false;
	}
	float width = frame.right - frame.left;
	float height = frame.bottom - frame.top;
	return width > 0 && width <= kMaxFrameExtent && height > 0 && height <= kMaxFrameExtent;
}

LumoWindow::LumoWindow(const char* title, bool withStatusLine, const char* settingsName,
                       int32 uniqueId)
    : BWindow(BRect(20, 40, 50, 50), LumoLocale::LocalisedOfNative(title), B_TITLED_WINDOW,
              B_ASYNCHRONOUS_CONTROLS | B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE),
      fRootBox(NULL), fStatusLine(NULL), fStatusLocked(false), fMenuBar(NULL), fFontAscent(0),
      fStatusHeight(0), fSettingsName(settingsName != NULL ? settingsName : ""),
      fUniqueId(uniqueId), fCurrentMenu(NULL)
{
	if (fUniqueId != 0) {
		{
			std::lock_guard<std::mutex> lock(sRegistryLock);
			registeredWins.AddItem(this);
		}
		restoreFrame();
	}

	font_height height;
	be_plain_font->GetHeight(&height);
	fFontAscent = height.ascent;
	fStatusHeight = height.ascent + height.descent + height.leading;

	fRootBox = new LumoBox();
	if (withStatusLine)
		fStatusLine = new LumoStatusBox(BRect(0, 0, -1, -1), fFontAscent);
}

LumoWindow::~LumoWindow()
{
	if (fUniqueId != 0) {
		{
			std::lock_guard<std::mutex> lock(sRegistryLock);
			registeredWins.RemoveItem(this);
		}
		storeFrame();
	}

	// Views that were never attached are not deleted with the window.
	if (fRootBox != NULL && fRootBox->Window() == NULL && fRootBox->Parent() == NULL)
		delete fRootBox;
	if (fStatusLine != NULL && fStatusLine->Window() == NULL && fStatusLine->Parent() == NULL)
		delete fStatusLine;
}

LumoWindow* LumoWindow::ShowUnique(int32 uniqueId, bool activate)
{
	if (uniqueId == 0)
		return NULL;

	LumoWindow* found = NULL;
	BMessenger messenger;
	{
		std::lock_guard<std::mutex> lock(sRegistryLock);
		for (int32 i = 0; i < registeredWins.CountItems(); i++) {
			LumoWindow* window = static_cast<LumoWindow*>(registeredWins.ItemAtFast(i));
			if (window->fUniqueId == uniqueId) {
				found = window;
				// While listed the window is alive, so a messenger to it can
				// be made; it stays safe once the window is gone.
				messenger = BMessenger(window);
				break;
			}
		}
	}

	// Locking the window waits for its thread; doing that with the registry
	// lock held would deadlock against a window that is quitting and needs
	// the registry in its destructor.
	if (found != NULL && activate && messenger.LockTarget()) {
		found->Activate(true);
		found->Unlock();
	}
	return found;
}

BMessenger LumoWindow::MessengerForUnique(int32 uniqueId)
{
	if (uniqueId == 0)
		return BMessenger();
	std::lock_guard<std::mutex> lock(sRegistryLock);
	for (int32 i = 0; i < registeredWins.CountItems(); i++) {
		LumoWindow* window = static_cast<LumoWindow*>(registeredWins.ItemAtFast(i));
		if (window->fUniqueId == uniqueId)
			return BMessenger(window);
	}
	return BMessenger();
}

void LumoWindow::SetRoot(LumoBox* root)
{
	if (root == NULL)
		root = new LumoBox();

	// 1. The old root goes, unless it is the one handed in again.
	if (fRootBox != root) {
		fRootBox->RemoveSelf();
		delete fRootBox;
		fRootBox = root;
	}

	// 2, 3. An empty label gives the root margins as wide as its spacing.
	if (fRootBox->Window() == NULL)
		AddChild(fRootBox);
	fRootBox->SetLabel("");
	fRootBox->SetBorder(B_NO_BORDER);
	fRootBox->SetResizingMode(B_FOLLOW_ALL_SIDES);

	// 4. The status line sits on the bottom edge; its resizing mode keeps it
	// there as the window grows.
	if (fStatusLine != NULL) {
		BRect bounds = Bounds();
		float top = bounds.bottom - fStatusHeight - 2;
		if (fStatusLine->Window() == NULL)
			AddChild(fStatusLine);
		fStatusLine->MoveTo(bounds.left, top);
		fStatusLine->ResizeTo(bounds.right - bounds.left, bounds.bottom - top + 1);
	}

	// 5.
	InvalidateLayout();
}

void LumoWindow::InvalidateLayout()
{
	// 1. What the tree asks for.
	float width = 0;
	float height = 0;
	fRootBox->GetPreferredSize(&width, &height);

	// 2, 3. Room for the menu bar above and the status line below.
	float menuHeight = 0;
	if (fMenuBar != NULL) {
		menuHeight = fMenuBar->Bounds().Height() + 1;
		height += menuHeight;
		fRootBox->MoveTo(0, menuHeight);
	}
	float statusHeight = 0;
	if (fStatusLine != NULL) {
		statusHeight = fStatusLine->Bounds().Height() + 1;
		height += statusHeight;
	}

	// 4, 5. The root's children stretch the window vertically, the children
	// of its child boxes horizontally. A tree that already asks for more than
	// the stretch limit keeps its preferred size as the maximum.
	float maxHeight = height;
	if (fRootBox->SumOfChildProportions() > 0)
		maxHeight = std::max(kMaxStretchedHeight, height);
	float maxWidth = width;
	BView* label = fRootBox->LabelView();
	for (BView* child = fRootBox->ChildAt(0); child != NULL; child = child->NextSibling()) {
		if (child == label)
			continue;
		LumoBox* box = dynamic_cast<LumoBox*>(child);
		if (box != NULL && box->SumOfChildProportions() > 0) {
			maxWidth = std::max(kMaxStretchedWidth, width);
			break;
		}
	}

	// 6, 7.
	SetSizeLimits(width, maxWidth, height, maxHeight);
	if (maxWidth == width && maxHeight == height)
		SetFlags(Flags() | B_NOT_RESIZABLE);
	else
		SetFlags(Flags() & ~B_NOT_RESIZABLE);

	// 8. Grow only.
	BRect bounds = Bounds();
	ResizeTo(std::max(width, bounds.Width()), std::max(height, bounds.Height()));

	// 9. The root box lays itself out from FrameResized.
	bounds = Bounds();
	fRootBox->ResizeTo(bounds.Width(), bounds.Height() - menuHeight - statusHeight);
}

void LumoWindow::MessageReceived(BMessage* message)
{
	if (message->what == B_OBSERVER_NOTICE_CHANGE) {
		NoticeReceived(message->GetInt32(B_OBSERVE_WHAT_CHANGE, 0), message);
		return;
	}
	BWindow::MessageReceived(message);
}

void LumoWindow::NoticeReceived(int32, BMessage*) {}

BMenu* LumoWindow::MenuBegin(const char* label, int32, char)
{
	if (fCurrentMenu == NULL) {
		fMenuBar = new BMenuBar(BRect(0, 0, -1, -1), "menubar", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
		                        B_ITEMS_IN_ROW, true);
		AddChild(fMenuBar);
		fCurrentMenu = fMenuBar;
	}
	BMenu* menu = new BMenu(LumoLocale::LocalisedOfNative(label), B_ITEMS_IN_COLUMN);
	fCurrentMenu->AddItem(new BMenuItem(menu, NULL));
	fCurrentMenu = menu;
	return menu;
}

void LumoWindow::MenuEnd()
{
	if (fCurrentMenu != NULL)
		fCurrentMenu = fCurrentMenu->Supermenu();
}

BMenuItem* LumoWindow::MenuAddEntry(const char* label, int32 command, char shortcut)
{
	if (fCurrentMenu == NULL) {
		if (_rtDebugFlag)
			debugger("Should not be here");
		return NULL;
	}
	BMessage* message = command != 0 ? new BMessage(command) : NULL;
	BMenuItem* item = new BMenuItem(LumoLocale::LocalisedOfNative(label), message, shortcut, 0);
	fCurrentMenu->AddItem(item);
	return item;
}

void LumoWindow::MenuAddSeparator()
{
	if (fCurrentMenu == NULL) {
		if (_rtDebugFlag)
			debugger("Should not be here");
		return;
	}
	fCurrentMenu->AddSeparatorItem();
}

void LumoWindow::SetStatus(const char* text)
{
	if (fStatusLine == NULL || fStatusLocked)
		return;
	const char* translated = LumoLocale::LocalisedOfNative(text);
	const char* current = fStatusLine->StatusText();
	if (translated == NULL) {
		if (current[0] == '\0')
			return;
		fStatusLine->SetStatusText("");
	} else {
		if (strcmp(current, translated) == 0)
			return;
		fStatusLine->SetStatusText(translated);
	}
	fStatusLine->Invalidate();
}

void LumoWindow::SetIsStatusLocked(bool locked)
{
	fStatusLocked = locked;
}

LumoBox* LumoWindow::RootBox() const
{
	return fRootBox;
}

LumoStatusBox* LumoWindow::StatusLine() const
{
	return fStatusLine;
}

BMenuBar* LumoWindow::MenuBar() const
{
	return fMenuBar;
}

bool LumoWindow::framePath(BString* path, bool createDirectory) const
{
	// Without a name the path would be the settings folder itself.
	if (fSettingsName.Length() == 0)
		return false;
	BPath settings;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &settings, createDirectory) != B_OK)
		return false;
	if (settings.Append(fSettingsName.String()) != B_OK)
		return false;
	path->SetTo(settings.Path());
	return true;
}

void LumoWindow::restoreFrame()
{
	BString path;
	if (!framePath(&path, false))
		return;

	// Only a hunk of exactly one rectangle is taken; anything else in the
	// file leaves the construction frame.
	// Saves replace the whole file at once, so reading needs no lock.
	BRect r(0, 0, -1, -1);
	IffFile file(kFrameFormType);
	if (!file.Open(path.String()) || !file.LoadHunk(fUniqueId, &r, sizeof(r)))
		return;
	if (!IsUsableFrame(r))
		return;

	// 1, 2. Pull the right and bottom edges back onto the screen.
	BRect screen = BScreen(this).Frame();
	BRect both = r | screen;
	float dx = both.right > screen.right ? screen.right - both.right : 0;
	float dy = both.bottom > screen.bottom ? screen.bottom - both.bottom : 0;
	r.OffsetBy(dx, dy);

	// 3. Keep the top-left corner on the screen, 10 pixels off its top and
	// bottom edges.
	BPoint corner = r.LeftTop();
	screen.top += 10;
	screen.bottom -= 10;
	corner.ConstrainTo(screen);

	// 4.
	MoveTo(corner);
	ResizeTo(r.right - r.left, r.bottom - r.top);
}

void LumoWindow::storeFrame()
{
	BString path;
	if (!framePath(&path, true))
		return;
	BRect frame = Frame();

	// 1. Other windows, of this process or another, share the file: nobody
	// else may read and replace it until our save is in place. A failure
	// leaves the frame unstored without a word, as it always did; only a file
	// that is somebody else's is worth one, since the user may wonder.
	BFileLock lock(path.String(), kFrameFileLockTimeout);
	if (lock.InitCheck() != B_OK)
		return;
	std::string bytes;
	status_t status = ReadWholeFile(path.String(), &bytes);
	std::vector<FrameHunk> hunks;
	if (status == B_BAD_DATA || (status == B_OK && ParseFrameFile(bytes, &hunks) != kFrameFile)) {
		fprintf(stderr,
		        "LumoWindow: %s is not a window frame file; the frame of window '%s' is "
		        "not stored\n",
		        path.String(), IdText(fUniqueId).c_str());
		return;
	}
	if (status != B_OK)
		return;

	// 2. Every intact hunk stays; ours replaces the first of its id.
	std::string data(reinterpret_cast<const char*>(&frame), sizeof(frame));
	auto own = std::find_if(hunks.begin(), hunks.end(),
	                        [this](const FrameHunk& hunk) { return hunk.name == fUniqueId; });
	if (own != hunks.end())
		own->data = data;
	else
		hunks.push_back({fUniqueId, data});

	// 3. The file holds the old frames or the new ones, whatever happens.
	std::string flattened = FlattenFrameFile(hunks);
	save_file_safely(path.String(), flattened.data(), flattened.size());
}
