/*
 * Reads and writes a node's type, icons and preferred application as extended attributes, and
 * supplies a fallback for type and icon. BNodeInfo borrows a BNode and runs each attribute
 * operation through withDescriptor on a duplicated descriptor. GetType prefers a well-formed
 * stored type and otherwise guesses from the file's mode and name. GetTrackerIcon tries the stored
 * icon first, then draws a built-in one chosen by that type. The BNode must outlive the BNodeInfo,
 * which does not own it.
 */
#include <NodeInfo.h>

#include <Bitmap.h>
#include <Entry.h>
#include <Node.h>
#include <Path.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <strings.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Linux lets ordinary programs set attributes on their files in the "user." namespace, hence the
// prefix on these names.
const char* const kTypeAttribute = "user.BEOS:TYPE";
const char* const kLargeIconAttribute = "user.BEOS:L:STD_ICON";
const char* const kMiniIconAttribute = "user.BEOS:M:STD_ICON";
const char* const kPreferredAppAttribute = "user.BEOS:PREF_APP";

const char* const kDirectoryType = "application/x-vnd.Be-directory";
const char* const kSymlinkType = "application/x-vnd.Be-symlink";
const char* const kExecutableType = "application/x-vnd.Be-elfexecutable";
const char* const kUnknownType = "application/octet-stream";

// Truncates to fit and terminates the result. The size must be at least 1, since size - 1 would
// wrap round at 0.
void copyString(char* to, const char* from, size_t size)
{
	size_t length = std::min(strlen(from), size - 1);
	memcpy(to, from, length);
	to[length] = '\0';
}

// "type/subtype" of printable characters without spaces.
bool isMimeType(const char* type)
{
	if (type == NULL)
		return false;
	size_t length = strlen(type);
	// The shortest type that can pass is like "a/b", 3 characters; the upper limit leaves room for
	// the NUL in a B_MIME_TYPE_LENGTH buffer.
	if (length < 3 || length >= B_MIME_TYPE_LENGTH)
		return false;
	const char* slash = strchr(type, '/');
	// Exactly one slash, with text on both sides: "text/", "/plain" and "a/b/c" are all refused.
	if (slash == NULL || slash == type || slash[1] == '\0' || strchr(slash + 1, '/') != NULL)
		return false;
	for (const char* c = type; *c != '\0'; c++) {
		// Bytes above 127 are refused whether char is signed or not: as negative values they fall
		// under the first test, as positive ones under the second.
		if (*c <= ' ' || *c >= 127)
			return false;
	}
	return true;
}

struct Extension
{
	const char* extension;
	const char* type;
};

const Extension kExtensions[] = {
    {"txt", "text/plain"},         {"text", "text/plain"},       {"md", "text/markdown"},
    {"html", "text/html"},         {"htm", "text/html"},         {"css", "text/css"},
    {"xml", "text/xml"},           {"csv", "text/csv"},          {"c", "text/x-source-code"},
    {"cpp", "text/x-source-code"}, {"cc", "text/x-source-code"}, {"h", "text/x-source-code"},
    {"hpp", "text/x-source-code"}, {"py", "text/x-source-code"}, {"sh", "text/x-source-code"},
    {"png", "image/png"},          {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},          {"bmp", "image/bmp"},         {"svg", "image/svg+xml"},
    {"tif", "image/tiff"},         {"tiff", "image/tiff"},       {"mp3", "audio/mpeg"},
    {"wav", "audio/x-wav"},        {"ogg", "audio/ogg"},         {"flac", "audio/flac"},
    {"mp4", "video/mp4"},          {"avi", "video/x-msvideo"},   {"pdf", "application/pdf"},
    {"zip", "application/zip"},    {"gz", "application/gzip"},   {"tar", "application/x-tar"},
    {"json", "application/json"},
};

// Asks /proc for the name behind a descriptor, as a descriptor carries no name itself. An empty
// string means it could not be found.
std::string pathOf(int fd)
{
	char link[64];
	snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
	char path[4096];
	ssize_t length = readlink(link, path, sizeof(path) - 1);
	if (length <= 0)
		return std::string();
	// readlink() does not terminate its result, so the length has to be passed on.
	return std::string(path, size_t(length));
}

// Tests run from the most certain to the least: directory or link by mode, then the extension,
// then the execute bits. A folder called "old.zip" is therefore still a directory, and an
// executable "run.sh" is source text rather than a program.
std::string guessType(int fd)
{
	struct stat st;
	if (fstat(fd, &st) != 0)
		return kUnknownType;
	if (S_ISDIR(st.st_mode))
		return kDirectoryType;
	if (S_ISLNK(st.st_mode))
		return kSymlinkType;
	std::string path = pathOf(fd);
	// With no slash, rfind() gives npos and npos + 1 wraps to 0, which keeps the whole string.
	std::string leaf = path.substr(path.rfind('/') + 1);
	size_t dot = leaf.rfind('.');
	// A dot at position 0 marks a hidden file, not an extension, so ".txt" has none. The last dot
	// counts: "a.tar.gz" is looked up as "gz".
	if (dot != std::string::npos && dot > 0) {
		std::string extension = leaf.substr(dot + 1);
		for (const Extension& known : kExtensions) {
			if (strcasecmp(known.extension, extension.c_str()) == 0)
				return known.type;
		}
	}
	if (S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0)
		return kExecutableType;
	return kUnknownType;
}

// Reads errno, so it must be called straight after the failed attribute call, before anything else
// can change it.
status_t attributeError()
{
	switch (errno) {
	case ENOTSUP:
		return B_NOT_SUPPORTED;
	case ENODATA:
		return B_ENTRY_NOT_FOUND;
	case EACCES:
	case EPERM:
		return B_PERMISSION_DENIED;
	case ERANGE:
	case E2BIG:
		return B_BAD_VALUE;
	default:
		return B_ERROR;
	}
}

// A string attribute, NUL included as the classic system stored it.
status_t readString(int fd, const char* name, char* value, size_t size)
{
	// One byte more than is read, so that a value filling all of `size` can still be terminated. A
	// longer value makes fgetxattr() fail with ERANGE, which comes back as B_BAD_VALUE.
	std::vector<char> buffer(size + 1, '\0');
	ssize_t length = fgetxattr(fd, name, buffer.data(), size);
	if (length < 0)
		return attributeError();
	buffer[size_t(length)] = '\0';
	copyString(value, buffer.data(), size);
	return B_OK;
}

status_t writeString(int fd, const char* name, const char* value)
{
	// NULL removes the attribute, and one that was not there counts as removed.
	if (value == NULL) {
		if (fremovexattr(fd, name) != 0 && errno != ENODATA)
			return attributeError();
		return B_OK;
	}
	// The + 1 stores the NUL too: "text/plain" takes 11 bytes.
	if (fsetxattr(fd, name, value, strlen(value) + 1, 0) != 0)
		return attributeError();
	return B_OK;
}

bool fitsIcon(const BBitmap* icon, icon_size which)
{
	if (icon == NULL || icon->InitCheck() != B_OK)
		return false;
	BRect bounds = icon->Bounds();
	// BRect edges are inclusive, so a 16 pixel wide bitmap has a width of 15; the + 1 turns that
	// into a pixel count.
	return bounds.IntegerWidth() + 1 == int32(which) && bounds.IntegerHeight() + 1 == int32(which);
}

// The built-in icons, drawn from shapes on a 32 x 32 grid sampled at each
// pixel's centre, so both sizes come from one drawing.
enum class Shape
{
	kFolder,
	kApplication,
	kText,
	kImage,
	kAudio,
	kDocument,
};

// The directory type also starts with "application/x-vnd.", so it has to be tested before that
// prefix.
Shape shapeFor(const char* type)
{
	if (strcasecmp(type, kDirectoryType) == 0)
		return Shape::kFolder;
	if (strcasecmp(type, kExecutableType) == 0 || strncasecmp(type, "application/x-vnd.", 18) == 0)
		return Shape::kApplication;
	if (strncasecmp(type, "text/", 5) == 0)
		return Shape::kText;
	if (strncasecmp(type, "image/", 6) == 0)
		return Shape::kImage;
	if (strncasecmp(type, "audio/", 6) == 0)
		return Shape::kAudio;
	return Shape::kDocument;
}

struct Rgba
{
	uint8 red, green, blue, alpha;
};

const Rgba kClear = {0, 0, 0, 0};
const Rgba kOutline = {64, 64, 64, 255};

// Takes a point in grid units, 0 to 32 on both axes with v growing downwards, and tells whether
// the silhouette covers it.
bool insideShape(Shape shape, float u, float v)
{
	switch (shape) {
	case Shape::kFolder:
		// The tab and the body overlap between v = 9 and 10, which leaves no gap between them.
		return (u >= 3 && u < 13 && v >= 6 && v < 10) || (u >= 3 && u < 29 && v >= 9 && v < 27);
	case Shape::kApplication:
		// The sum of both distances from the centre makes a diamond: (16, 4) gives 12 and is
		// inside, (8, 8) gives 16 and is not.
		return fabsf(u - 16) + fabsf(v - 16) <= 13;
	default:
		// A page with its top right corner folded.
		return u >= 6 && u < 26 && v >= 2 && v < 30 && !(u - 19 > v - 2);
	}
}

// Expects a point inside the shape; drawIcon has already dealt with clear and outline pixels. The
// first match wins, so the page details lie over the white returned at the end.
Rgba fillColor(Shape shape, float u, float v)
{
	switch (shape) {
	case Shape::kFolder:
		return {255, 203, 70, 255};
	case Shape::kApplication:
		return fabsf(u - 16) + fabsf(v - 16) <= 6 ? Rgba{250, 250, 255, 255}
		                                          : Rgba{70, 110, 215, 255};
	default:
		break;
	}
	// The folded corner.
	if (u >= 19 && v < 9)
		return {200, 200, 200, 255};
	// Text lines repeat every 4 units and are 1.5 thick. At 32 pixels the rows at v = 10.5, 14.5,
	// 18.5 and 22.5 are dark; at 16 pixels those at 11, 15, 19 and 23 are.
	if (shape == Shape::kText && u >= 9 && u < 23 && v >= 10 && v < 26 && fmodf(v - 10, 4) < 1.5f)
		return {90, 90, 90, 255};
	if (shape == Shape::kImage && u >= 9 && u < 23 && v >= 12 && v < 25) {
		// A disc of radius 2 round (19, 15), compared by squares to avoid a root; below it, the
		// ground starts at v = 20 under the sky.
		if ((u - 19) * (u - 19) + (v - 15) * (v - 15) <= 4)
			return {250, 210, 40, 255};
		return v >= 20 ? Rgba{60, 160, 70, 255} : Rgba{140, 190, 240, 255};
	}
	if (shape == Shape::kAudio) {
		// A note: a round head of radius 3, a stem up its right side and a short flag at the top.
		bool head = (u - 13) * (u - 13) + (v - 22) * (v - 22) <= 9;
		bool stem = u >= 15 && u < 17 && v >= 11 && v < 22;
		bool flag = u >= 15 && u < 21 && v >= 11 && v < 13;
		if (head || stem || flag)
			return {40, 40, 40, 255};
	}
	return {255, 255, 255, 255};
}

// Fills `bgra` with size x size pixels of four bytes, rows from the top without padding.
void drawIcon(Shape shape, int32 size, std::vector<uint8>* bgra)
{
	// For 16 pixels the scale is 2, so pixel 0 samples at 1 and pixel 15 at 31; for 32 pixels it
	// is 1, sampling at 0.5 to 31.5.
	const float scale = 32.0f / float(size);
	auto inside = [&](int32 x, int32 y) {
		// Neighbours beyond the bitmap count as outside, so a shape touching the border would
		// still get its outline.
		if (x < 0 || y < 0 || x >= size || y >= size)
			return false;
		return insideShape(shape, (float(x) + 0.5f) * scale, (float(y) + 0.5f) * scale);
	};
	bgra->assign(size_t(size * size * 4), 0);
	for (int32 y = 0; y < size; y++) {
		for (int32 x = 0; x < size; x++) {
			Rgba color = kClear;
			if (inside(x, y)) {
				// A covered pixel with an uncovered neighbour on one of its four sides is outline,
				// which keeps the line one pixel thick at both sizes.
				bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) ||
				            !inside(x, y + 1);
				color =
				    edge ? kOutline
				         : fillColor(shape, (float(x) + 0.5f) * scale, (float(y) + 0.5f) * scale);
			}
			uint8* pixel = &(*bgra)[size_t((y * size + x) * 4)];
			pixel[0] = color.blue;
			pixel[1] = color.green;
			pixel[2] = color.red;
			pixel[3] = color.alpha;
		}
	}
}

status_t builtInIcon(const char* type, BBitmap* icon, icon_size which)
{
	std::vector<uint8> pixels;
	drawIcon(shapeFor(type), int32(which), &pixels);
	icon->SetBits(pixels.data(), int32(pixels.size()), 0, B_RGBA32);
	return B_OK;
}

// Runs `work` on a descriptor of the node of its own.
template <class Work> status_t withDescriptor(BNode* node, Work work)
{
	// Checked again although SetTo did so, because the borrowed node may have been unset since.
	if (node == NULL || node->InitCheck() != B_OK)
		return B_NO_INIT;
	int fd = node->Dup();
	if (fd < 0)
		return B_NO_INIT;
	status_t status = work(fd);
	// Closes the duplicate alone; the node's own descriptor, and a lock held through it, stay as
	// they were.
	close(fd);
	return status;
}

} // namespace

BNodeInfo::BNodeInfo() : fNode(NULL), fCStatus(B_NO_INIT) {}

BNodeInfo::BNodeInfo(BNode* node) : fNode(NULL), fCStatus(B_NO_INIT)
{
	SetTo(node);
}

BNodeInfo::~BNodeInfo() = default;

status_t BNodeInfo::SetTo(BNode* node)
{
	// Cleared first, so a refused node leaves the object without its previous one.
	fNode = NULL;
	fCStatus = B_BAD_VALUE;
	if (node == NULL || node->InitCheck() != B_OK)
		return fCStatus;
	fNode = node;
	fCStatus = B_OK;
	return B_OK;
}

status_t BNodeInfo::InitCheck() const
{
	return fCStatus;
}

// `type` must have room for B_MIME_TYPE_LENGTH bytes. A missing or malformed attribute is no error
// here, as the guess replaces it.
status_t BNodeInfo::GetType(char* type) const
{
	if (type == NULL)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return B_NO_INIT;
	return withDescriptor(fNode, [type](int fd) {
		char stored[B_MIME_TYPE_LENGTH];
		// What another program stored is used only when it is a type.
		if (readString(fd, kTypeAttribute, stored, sizeof(stored)) == B_OK && isMimeType(stored)) {
			copyString(type, stored, B_MIME_TYPE_LENGTH);
			return B_OK;
		}
		copyString(type, guessType(fd).c_str(), B_MIME_TYPE_LENGTH);
		return B_OK;
	});
}

status_t BNodeInfo::SetType(const char* type)
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	// NULL passes, and writeString then removes the attribute, so GetType goes back to guessing.
	if (type != NULL && !isMimeType(type))
		return B_BAD_VALUE;
	return withDescriptor(fNode, [type](int fd) { return writeString(fd, kTypeAttribute, type); });
}

status_t BNodeInfo::GetIcon(BBitmap* icon, icon_size which) const
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if ((which != B_LARGE_ICON && which != B_MINI_ICON) || !fitsIcon(icon, which))
		return B_BAD_VALUE;
	const char* name = which == B_LARGE_ICON ? kLargeIconAttribute : kMiniIconAttribute;
	return withDescriptor(fNode, [icon, which, name](int fd) {
		// One byte per pixel: 256 for the mini icon, 1024 for the large one.
		const size_t size = size_t(which) * size_t(which);
		std::vector<uint8> pixels(size);
		ssize_t length = fgetxattr(fd, name, pixels.data(), size);
		// ERANGE means the stored value is larger than the icon; a smaller one is caught by the
		// length test below. The bitmap is not touched in either case.
		if (length < 0)
			return errno == ERANGE ? B_BAD_DATA : attributeError();
		if (size_t(length) != size)
			return B_BAD_DATA;
		// Rows of B_CMAP8 pixels are padded to four bytes: 16 and 32 need none.
		icon->SetBits(pixels.data(), int32(size), 0, B_CMAP8);
		return B_OK;
	});
}

status_t BNodeInfo::SetIcon(const BBitmap* icon, icon_size which)
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (which != B_LARGE_ICON && which != B_MINI_ICON)
		return B_BAD_VALUE;
	const char* name = which == B_LARGE_ICON ? kLargeIconAttribute : kMiniIconAttribute;
	if (icon == NULL) {
		return withDescriptor(fNode, [name](int fd) {
			if (fremovexattr(fd, name) != 0 && errno != ENODATA)
				return attributeError();
			return B_OK;
		});
	}
	if (!fitsIcon(icon, which))
		return B_BAD_VALUE;
	// Converting to B_CMAP8 at the same bounds gives the one byte per pixel that GetIcon insists
	// on.
	BBitmap indexed(icon->Bounds(), B_CMAP8);
	status_t status = indexed.ImportBits(icon);
	if (status != B_OK)
		return status;
	return withDescriptor(fNode, [&indexed, name](int fd) {
		if (fsetxattr(fd, name, indexed.Bits(), size_t(indexed.BitsLength()), 0) != 0)
			return attributeError();
		return B_OK;
	});
}

status_t BNodeInfo::GetPreferredApp(char* signature, app_verb) const
{
	if (signature == NULL)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return B_NO_INIT;
	return withDescriptor(fNode, [signature](int fd) {
		char stored[B_MIME_TYPE_LENGTH];
		status_t status = readString(fd, kPreferredAppAttribute, stored, sizeof(stored));
		if (status != B_OK)
			return status;
		// Unlike the type, a preferred application has no fallback, so a malformed value is
		// reported to the caller.
		if (!isMimeType(stored))
			return B_BAD_DATA;
		copyString(signature, stored, B_MIME_TYPE_LENGTH);
		return B_OK;
	});
}

status_t BNodeInfo::SetPreferredApp(const char* signature, app_verb)
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (signature != NULL && !isMimeType(signature))
		return B_BAD_VALUE;
	return withDescriptor(
	    fNode, [signature](int fd) { return writeString(fd, kPreferredAppAttribute, signature); });
}

status_t BNodeInfo::GetTrackerIcon(BBitmap* icon, icon_size which) const
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if ((which != B_LARGE_ICON && which != B_MINI_ICON) || !fitsIcon(icon, which))
		return B_BAD_VALUE;
	// The arguments have been checked, so a failure here concerns the node or its stored icon. A
	// missing or wrongly sized icon leads on to the built-in one.
	if (GetIcon(icon, which) == B_OK)
		return B_OK;
	char type[B_MIME_TYPE_LENGTH];
	status_t status = GetType(type);
	if (status != B_OK)
		return status;
	return builtInIcon(type, icon, which);
}

status_t BNodeInfo::GetTrackerIcon(const entry_ref* ref, BBitmap* icon, icon_size which)
{
	if (ref == NULL)
		return B_BAD_VALUE;
	// `true` follows a symbolic link, so the icon is that of the link's target.
	BEntry entry(ref, true);
	BNode node(&entry);
	status_t status = node.InitCheck();
	if (status != B_OK)
		return status;
	// Declared after `node`, so it is destroyed before the node it borrows.
	BNodeInfo info(&node);
	return info.GetTrackerIcon(icon, which);
}
