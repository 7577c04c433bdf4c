/*
 * Stores the pixels of a bitmap and converts them between color spaces. The memory is either an
 * array the bitmap owns or, if it accepts views, the framebuffer of a hidden window that the views
 * draw into. Each constructor ends up in one setup routine, whose status the pixel operations
 * check before they touch the memory. Conversions read a pixel into an rgb_color and write it out
 * in the target's format. The drawing code gets its source through a helper at the end, which
 * lends the window's framebuffer or converts the needed part into a scratch one.
 */
#include <Bitmap.h>

#include <Message.h>
#include <View.h>
#include <Window.h>

#include "BitmapPrivate.h"
#include "ColorMap.h"
#include "WindowPrivate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

B_REGISTER_ARCHIVABLE(BBitmap);

using BPrivate::PaletteColor;
using BPrivate::PaletteIndex;

namespace {

// The spaces a bitmap itself can have. SetBits() reads B_RGB24 and B_GRAY8 as well, but only as
// source data.
bool IsSupported(color_space space)
{
	return space == B_RGB32 || space == B_RGBA32 || space == B_CMAP8;
}

// Bytes of one pixel in the spaces SetBits() reads; 0 for others.
int32 BytesPerPixel(color_space space)
{
	switch (space) {
	case B_RGB32:
	case B_RGBA32:
		return 4;
	case B_RGB24:
		return 3;
	case B_CMAP8:
	case B_GRAY8:
		return 1;
	default:
		return 0;
	}
}

int32 PaddedRow(int32 width, int32 bytesPerPixel)
{
	// Rounds up to a multiple of four: five B_RGB24 pixels take 15 bytes and get a row of 16.
	return (width * bytesPerPixel + 3) & ~3;
}

// Compares the three color bytes, lowest first, and leaves out the fourth, which carries no alpha
// in B_RGB32.
bool IsTransparentMagic(const uint8* p)
{
	return p[0] == (B_TRANSPARENT_MAGIC_RGBA32 & 0xff) &&
	       p[1] == (B_TRANSPARENT_MAGIC_RGBA32 >> 8 & 0xff) &&
	       p[2] == (B_TRANSPARENT_MAGIC_RGBA32 >> 16 & 0xff);
}

rgb_color ReadPixel(const uint8* p, color_space space)
{
	switch (space) {
	// This space marks transparency by one special color; any other pixel is opaque whatever its
	// fourth byte holds.
	case B_RGB32:
		if (IsTransparentMagic(p))
			return B_TRANSPARENT_32_BIT;
		return make_color(p[2], p[1], p[0], 255);
	case B_RGBA32:
		return make_color(p[2], p[1], p[0], p[3]);
	case B_RGB24:
		return make_color(p[2], p[1], p[0], 255);
	case B_CMAP8:
		return PaletteColor(p[0]);
	case B_GRAY8:
		return make_color(p[0], p[0], p[0], 255);
	default:
		return make_color(0, 0, 0, 0);
	}
}

void WritePixel(uint8* p, color_space space, rgb_color color)
{
	switch (space) {
	case B_RGB32:
		// Full transparency survives as the special color, which ReadPixel() turns back into
		// transparent. Partial transparency is lost: an alpha of 128 is stored as 255.
		if (color.alpha == 0) {
			const uint32 magic = B_TRANSPARENT_MAGIC_RGBA32;
			p[0] = uint8(magic), p[1] = uint8(magic >> 8), p[2] = uint8(magic >> 16);
			p[3] = uint8(magic >> 24);
			return;
		}
		p[0] = color.blue, p[1] = color.green, p[2] = color.red, p[3] = 255;
		return;
	case B_RGBA32:
		p[0] = color.blue, p[1] = color.green, p[2] = color.red, p[3] = color.alpha;
		return;
	case B_CMAP8:
		p[0] = PaletteIndex(color);
		return;
	// Not reached for a usable bitmap, since _Init() accepts only the three spaces handled above.
	default:
		return;
	}
}

} // namespace

// #pragma mark - Construction

BBitmap::BBitmap(BRect bounds, uint32 flags, color_space colorSpace, int32 bytesPerRow, screen_id)
{
	_Init(bounds, flags, colorSpace, bytesPerRow);
}

BBitmap::BBitmap(BRect bounds, color_space colorSpace, bool acceptsViews, bool needsContiguous)
{
	_Init(bounds,
	      (acceptsViews ? B_BITMAP_ACCEPTS_VIEWS : 0) |
	          (needsContiguous ? B_BITMAP_IS_CONTIGUOUS : 0),
	      colorSpace, B_ANY_BYTES_PER_ROW);
}

// Copies the pixels but not the views of the source. An unusable source gives a bitmap whose
// InitCheck() fails.
BBitmap::BBitmap(const BBitmap* source, bool acceptsViews, bool needsContiguous)
{
	if (source == NULL || source->InitCheck() != B_OK) {
		_Init(BRect(), 0, B_NO_COLOR_SPACE, B_ANY_BYTES_PER_ROW);
		return;
	}
	_Init(source->Bounds(),
	      (acceptsViews ? B_BITMAP_ACCEPTS_VIEWS : 0) |
	          (needsContiguous ? B_BITMAP_IS_CONTIGUOUS : 0),
	      source->ColorSpace(), source->BytesPerRow());
	if (fInitStatus == B_OK)
		ImportBits(source);
}

BBitmap::BBitmap(BMessage* archive) : BArchivable(archive)
{
	BRect frame;
	if (archive == NULL || archive->FindRect("_frame", &frame) != B_OK) {
		_Init(BRect(), 0, B_NO_COLOR_SPACE, B_ANY_BYTES_PER_ROW);
		return;
	}
	// A missing color space becomes B_NO_COLOR_SPACE, which _Init() refuses.
	const color_space space = color_space(archive->GetInt32("_cspace", B_NO_COLOR_SPACE));
	const uint32 flags = uint32(archive->GetInt32("_bmflags", 0));
	const int32 rowBytes = archive->GetInt32("_rowbytes", B_ANY_BYTES_PER_ROW);
	_Init(frame, flags, space, rowBytes);
	if (fInitStatus != B_OK)
		return;

	const void* data;
	ssize_t size;
	// Copies no more than both sides hold: short data leaves the remaining pixels as _Init()
	// cleared them, and surplus data is ignored.
	if (archive->FindData("_data", B_RAW_TYPE, &data, &size) == B_OK)
		memcpy(fBits, data, std::min<size_t>(size_t(size), size_t(BitsLength())));

	if (fWindow != NULL) {
		BMessage child;
		for (int32 i = 0; archive->FindMessage("_views", i, &child) == B_OK; i++) {
			BArchivable* object = instantiate_object(&child);
			// An archived object that is no view cannot be added, so it is deleted here instead of
			// leaking.
			if (BView* view = dynamic_cast<BView*>(object))
				AddChild(view);
			else
				delete object;
		}
	}
}

void BBitmap::_Init(BRect bounds, uint32 flags, color_space colorSpace, int32 bytesPerRow)
{
	// All members get defaults first, so each early return leaves an empty bitmap with an error
	// status.
	fFlags = flags;
	fColorSpace = colorSpace;
	fWidth = fHeight = 0;
	fBytesPerRow = 0;
	fOwnBits = NULL;
	fBits = NULL;
	fWindow = NULL;
	fBounds = BRect();
	fInitStatus = B_BAD_VALUE;

	// Turns a rectangle's width into whole pixels, rounding to nearest: 9 gives 10 pixels, 9.4
	// also 10, and 9.6 gives 11. The sum is done in double and checked before the conversion to
	// int32, which would be undefined for huge values.
	const double width = std::floor(double(bounds.Width()) + 1.5);
	const double height = std::floor(double(bounds.Height()) + 1.5);
	const double maxSize = BPrivate::Framebuffer::kMaxDimension;
	// The ranges are written as negated conditions so that a NaN, for which every comparison is
	// false, is refused as well.
	if (!IsSupported(colorSpace) || !bounds.IsValid() || !(width >= 1 && width <= maxSize) ||
	    !(height >= 1 && height <= maxSize))
		return;
	fWidth = int32(width);
	fHeight = int32(height);
	// The bounds are moved to the origin, whatever position was asked for.
	fBounds = BRect(0, 0, fWidth - 1, fHeight - 1);

	const int32 pixelBytes = BytesPerPixel(colorSpace);
	const int32 minimumRow = PaddedRow(fWidth, pixelBytes);
	if ((flags & B_BITMAP_ACCEPTS_VIEWS) != 0) {
		// Views draw into the window's framebuffer: rows are the pixels.
		if (pixelBytes != 4)
			return;
		fBytesPerRow = fWidth * 4;
		fWindow = new BWindow(fBounds, this);
		BPrivate::WindowData* data = BPrivate::WindowData::Of(fWindow);
		// Borrowed from the window, not owned. fOwnBits stays NULL, so the destructor's delete[]
		// does not touch this memory.
		fBits = reinterpret_cast<uint8*>(data->fFramebuffer.Bits());
		// Made locked by this thread, as every looper is; any thread may lock it.
		fWindow->Unlock();
	} else {
		// A request below the minimum gets the minimum, a larger one is rounded up to four bytes.
		// For five B_CMAP8 pixels the minimum is 8, so 6 gives 8 and 10 gives 12.
		fBytesPerRow = bytesPerRow >= minimumRow ? (bytesPerRow + 3) & ~3 : minimumRow;
		fOwnBits = new (std::nothrow) uint8[size_t(fBytesPerRow) * size_t(fHeight)];
		if (fOwnBits == NULL) {
			fInitStatus = B_NO_MEMORY;
			return;
		}
		fBits = fOwnBits;
	}
	fInitStatus = B_OK;
	_Clear();
}

void BBitmap::_Clear()
{
	const size_t length = size_t(BitsLength());
	if ((fFlags & B_BITMAP_CLEAR_TO_WHITE) == 0) {
		memset(fBits, 0, length);
		return;
	}
	if (fColorSpace == B_CMAP8) {
		// In this space a byte is a palette index, so white has to be looked up; in the 32-bit
		// spaces all bits set is opaque white.
		memset(fBits, PaletteIndex(make_color(255, 255, 255)), length);
		return;
	}
	memset(fBits, 0xff, length);
}

BBitmap::~BBitmap()
{
	// Quit() has to be called with the window locked. It takes the framebuffer with it, so fBits
	// is invalid from here on for a bitmap with views.
	if (fWindow != NULL && fWindow->Lock())
		fWindow->Quit();
	delete[] fOwnBits;
}

BArchivable* BBitmap::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BBitmap"))
		return NULL;
	return new BBitmap(archive);
}

status_t BBitmap::Archive(BMessage* archive, bool deep) const
{
	if (fInitStatus != B_OK)
		return fInitStatus;
	status_t status = BArchivable::Archive(archive, deep);
	if (status != B_OK)
		return status;
	archive->AddRect("_frame", fBounds);
	archive->AddInt32("_cspace", fColorSpace);
	archive->AddInt32("_bmflags", int32(fFlags));
	// Stored so that the restored bitmap has the same row length; the data is copied back as one
	// block, padding included.
	archive->AddInt32("_rowbytes", fBytesPerRow);
	status = archive->AddData("_data", B_RAW_TYPE, fBits, BitsLength());
	if (status != B_OK || !deep || fWindow == NULL)
		return status;
	for (int32 i = 0; i < CountChildren(); i++) {
		BMessage child;
		// A view that cannot be archived is left out, and the bitmap still counts as archived.
		if (ChildAt(i)->Archive(&child, deep) == B_OK)
			archive->AddMessage("_views", &child);
	}
	return B_OK;
}

// #pragma mark - Pixels

status_t BBitmap::InitCheck() const
{
	return fInitStatus;
}

bool BBitmap::IsValid() const
{
	return fInitStatus == B_OK;
}

// There is nothing to lock, as the pixels stay in ordinary memory; the call only reports whether
// the bitmap is usable.
status_t BBitmap::LockBits(uint32* state)
{
	if (state != NULL)
		*state = 0;
	return fInitStatus;
}

void BBitmap::UnlockBits() {}

area_id BBitmap::Area() const
{
	return B_ERROR;
}

void* BBitmap::Bits() const
{
	return fBits;
}

int32 BBitmap::BitsLength() const
{
	return fBytesPerRow * fHeight;
}

int32 BBitmap::BytesPerRow() const
{
	return fBytesPerRow;
}

color_space BBitmap::ColorSpace() const
{
	return fColorSpace;
}

BRect BBitmap::Bounds() const
{
	return fBounds;
}

uint32 BBitmap::Flags() const
{
	return fFlags;
}

// Converts `length` bytes of source pixels into the bitmap. Source rows are as wide as the bitmap
// and padded to four bytes; `offset` counts bytes in the bitmap, not in the source. Unusable
// arguments change nothing.
void BBitmap::SetBits(const void* data, int32 length, int32 offset, color_space colorSpace)
{
	const int32 sourcePixel = BytesPerPixel(colorSpace);
	if (fInitStatus != B_OK || data == NULL || length <= 0 || offset < 0 || sourcePixel == 0 ||
	    offset >= BitsLength())
		return;
	const uint8* source = static_cast<const uint8*>(data);
	const int32 sourceRow = PaddedRow(fWidth, sourcePixel);
	const int32 destPixel = BytesPerPixel(fColorSpace);
	// The first pixel written: where `offset` falls, at a pixel boundary.
	const int64 first = int64(offset / fBytesPerRow) * fWidth +
	                    std::min(fWidth, (offset % fBytesPerRow) / destPixel);
	const int64 total = int64(fWidth) * fHeight;
	// Runs only while a whole source pixel is left, so a cut-off one at the end is ignored.
	for (int64 at = 0; at + sourcePixel <= length;) {
		const int64 row = at / sourceRow;
		const int64 column = at % sourceRow / sourcePixel;
		// Skips the source's row padding: with five B_RGB24 pixels, byte 15 gives column 5 and the
		// next row starts at 16.
		if (column >= fWidth) {
			at = (row + 1) * sourceRow;
			continue;
		}
		// Counts pixels through the whole bitmap, without padding. In a bitmap 5 wide with `first`
		// at 12, source row 1, column 3 gives 20, which is row 4, column 0; a start in mid-row
		// thus wraps onto the next row.
		const int64 target = first + row * fWidth + column;
		if (target >= total)
			break;
		WritePixel(fBits + target / fWidth * fBytesPerRow + target % fWidth * destPixel,
		           fColorSpace, ReadPixel(source + at, colorSpace));
		at += sourcePixel;
	}
}

status_t BBitmap::ImportBits(const BBitmap* bitmap)
{
	if (fInitStatus != B_OK)
		return fInitStatus;
	if (bitmap == NULL || bitmap->InitCheck() != B_OK)
		return B_BAD_VALUE;
	// There is no scaling or clipping: both bitmaps must have the same size in pixels.
	if (bitmap->fWidth != fWidth || bitmap->fHeight != fHeight)
		return B_BAD_VALUE;
	const int32 sourcePixel = BytesPerPixel(bitmap->fColorSpace);
	const int32 destPixel = BytesPerPixel(fColorSpace);
	// Goes row by row because the two bitmaps may have different row lengths even in the same
	// color space; the padding is not copied.
	for (int32 y = 0; y < fHeight; y++) {
		const uint8* from = bitmap->fBits + size_t(y) * size_t(bitmap->fBytesPerRow);
		uint8* to = fBits + size_t(y) * size_t(fBytesPerRow);
		if (bitmap->fColorSpace == fColorSpace) {
			memcpy(to, from, size_t(fWidth * destPixel));
			continue;
		}
		for (int32 x = 0; x < fWidth; x++)
			WritePixel(to + x * destPixel, fColorSpace,
			           ReadPixel(from + x * sourcePixel, bitmap->fColorSpace));
	}
	return B_OK;
}

// #pragma mark - Views

void BBitmap::AddChild(BView* view)
{
	// Without a window the view is not taken over and remains the caller's.
	if (fWindow == NULL || view == NULL)
		return;
	if (fWindow->Lock()) {
		fWindow->AddChild(view);
		fWindow->Unlock();
	}
}

bool BBitmap::RemoveChild(BView* view)
{
	if (fWindow == NULL || view == NULL || !fWindow->Lock())
		return false;
	const bool removed = fWindow->RemoveChild(view);
	fWindow->Unlock();
	return removed;
}

int32 BBitmap::CountChildren() const
{
	return fWindow != NULL ? fWindow->CountChildren() : 0;
}

BView* BBitmap::ChildAt(int32 index) const
{
	return fWindow != NULL ? fWindow->ChildAt(index) : NULL;
}

BView* BBitmap::FindView(const char* viewName) const
{
	return fWindow != NULL ? fWindow->FindView(viewName) : NULL;
}

BView* BBitmap::FindView(BPoint point) const
{
	return fWindow != NULL ? fWindow->FindView(point) : NULL;
}

bool BBitmap::Lock()
{
	// False for a bitmap that does not accept views, so callers must check the result before
	// drawing.
	return fWindow != NULL && fWindow->Lock();
}

void BBitmap::Unlock()
{
	if (fWindow != NULL)
		fWindow->Unlock();
}

bool BBitmap::IsLocked() const
{
	return fWindow != NULL && fWindow->IsLocked();
}

// #pragma mark - Drawing a bitmap

namespace BPrivate {

// Returns the framebuffer to draw from, or NULL if there is nothing to draw. When the result is
// `scratch`, *sourceRect has been moved to match it, so callers must use the changed rectangle and
// keep `scratch` until they are done.
const Framebuffer* BitmapPixels(const BBitmap* bitmap, BRect* sourceRect, Framebuffer* scratch)
{
	if (bitmap == NULL || bitmap->InitCheck() != B_OK || !sourceRect->IsValid())
		return NULL;
	// Only B_RGBA32 can be lent as it is; B_RGB32 has to pass through ReadPixel(), which turns the
	// special color into alpha.
	if (bitmap->fWindow != NULL && bitmap->fColorSpace == B_RGBA32)
		return &WindowData::Of(bitmap->fWindow)->fFramebuffer;

	// Only the part that is drawn is converted; the rectangle moves with it,
	// keeping its size, so scaling stays the same.
	const int32 left = std::max(0, PixelCoordinate(sourceRect->left));
	const int32 top = std::max(0, PixelCoordinate(sourceRect->top));
	const int32 right = std::min(bitmap->fWidth - 1, PixelCoordinate(sourceRect->right));
	const int32 bottom = std::min(bitmap->fHeight - 1, PixelCoordinate(sourceRect->bottom));
	if (left > right || top > bottom)
		return NULL;
	if (!scratch->Resize(right - left + 1, bottom - top + 1))
		return NULL;
	const int32 pixelBytes = BytesPerPixel(bitmap->fColorSpace);
	for (int32 y = top; y <= bottom; y++) {
		const uint8* from = bitmap->fBits + size_t(y) * size_t(bitmap->fBytesPerRow);
		uint32* to = scratch->Row(y - top);
		for (int32 x = left; x <= right; x++)
			to[x - left] = PackColor(ReadPixel(from + x * pixelBytes, bitmap->fColorSpace));
	}
	// For a source of (10, 20) to (29, 39) inside the bitmap, `scratch` is 20 by 20 and the
	// rectangle becomes (0, 0) to (19, 19). One starting left of the bitmap keeps its negative
	// left edge, since `left` is then 0.
	sourceRect->OffsetBy(-left, -top);
	return scratch;
}

} // namespace BPrivate
