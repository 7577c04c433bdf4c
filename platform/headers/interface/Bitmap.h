#pragma once

#include <Archivable.h>
#include <GraphicsDefs.h>
#include <InterfaceDefs.h>
#include <OS.h>
#include <Rect.h>
#include <Screen.h>

class BBitmap;
class BMessage;
class BView;
class BWindow;

namespace BPrivate {
class Framebuffer;
// Internal: the pixels of a bitmap as the drawing code takes them.
const Framebuffer* BitmapPixels(const BBitmap* bitmap, BRect* sourceRect, Framebuffer* scratch);
} // namespace BPrivate

enum
{
	B_BITMAP_CLEAR_TO_WHITE = 0x00000001,
	B_BITMAP_ACCEPTS_VIEWS = 0x00000002,
	B_BITMAP_IS_AREA = 0x00000004,
	B_BITMAP_IS_LOCKED = 0x00000008 | B_BITMAP_IS_AREA,
	B_BITMAP_IS_CONTIGUOUS = 0x00000010 | B_BITMAP_IS_LOCKED,
	B_BITMAP_IS_OFFSCREEN = 0x00000020,
	B_BITMAP_WILL_OVERLAY = 0x00000040 | B_BITMAP_IS_OFFSCREEN,
	B_BITMAP_RESERVE_OVERLAY_CHANNEL = 0x00000080
};

const int32 B_ANY_BYTES_PER_ROW = -1;

// A rectangle of pixels in memory, in B_RGB32, B_RGBA32 or B_CMAP8.
//
// Pixels: rows from the top, each BytesPerRow() bytes (at least the
// pixels, padded to a multiple of four). B_RGB32 and B_RGBA32 pixels are
// the bytes blue, green, red, alpha; B_RGB32 ignores alpha and takes
// B_TRANSPARENT_MAGIC_RGBA32 as transparent. B_CMAP8 pixels index the
// system palette (BScreen::ColorForIndex()); B_TRANSPARENT_MAGIC_CMAP8 is
// transparent. New bitmaps are zeroed (white with B_BITMAP_CLEAR_TO_WHITE).
//
// A bitmap made with B_BITMAP_ACCEPTS_VIEWS (B_RGB32 or B_RGBA32) holds
// views: AddChild() attaches them (AttachedToWindow() is called), and what
// they draw, between Lock() and Unlock(), goes straight into Bits(); Sync()
// is there for source compatibility. Their Draw() is never called for
// them: nothing on a screen asks a bitmap to redraw.
class BBitmap : public BArchivable
{
public:
	BBitmap(BRect bounds, uint32 flags, color_space colorSpace,
	        int32 bytesPerRow = B_ANY_BYTES_PER_ROW, screen_id screenID = B_MAIN_SCREEN_ID);
	BBitmap(BRect bounds, color_space colorSpace, bool acceptsViews = false,
	        bool needsContiguous = false);
	// A copy of the source's pixels, colour space and size.
	BBitmap(const BBitmap* source, bool acceptsViews = false, bool needsContiguous = false);
	BBitmap(BMessage* archive);
	virtual ~BBitmap();

	static BArchivable* Instantiate(BMessage* archive);
	// Writes "_frame", "_cspace", "_bmflags", "_rowbytes" and the pixels as
	// "_data"; deep archives add the views as "_views".
	virtual status_t Archive(BMessage* archive, bool deep = true) const;

	// B_BAD_VALUE for an empty or oversized rectangle or a colour space
	// other than the three; B_NO_MEMORY when the pixels do not fit.
	status_t InitCheck() const;
	bool IsValid() const;

	// The pixels never move: locking them always succeeds.
	status_t LockBits(uint32* state = NULL);
	void UnlockBits();

	// The pixels are not in an area of their own: B_ERROR.
	area_id Area() const;
	void* Bits() const;
	int32 BitsLength() const;
	int32 BytesPerRow() const;
	color_space ColorSpace() const;
	// BRect(0, 0, width - 1, height - 1), whatever the left top given.
	BRect Bounds() const;
	uint32 Flags() const;

	// Converts `length` bytes of pixels in `colorSpace` (B_RGB32, B_RGBA32,
	// B_RGB24, B_CMAP8 or B_GRAY8; rows as wide as the bitmap, each padded
	// to a multiple of four bytes) into the bitmap, from `offset` bytes
	// into Bits(). Pixels past the end are dropped.
	void SetBits(const void* data, int32 length, int32 offset, color_space colorSpace);
	// Copies another bitmap of the same size, converting its colours.
	status_t ImportBits(const BBitmap* bitmap);

	// Views: only for bitmaps that accept them.
	virtual void AddChild(BView* view);
	virtual bool RemoveChild(BView* view);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* FindView(const char* viewName) const;
	BView* FindView(BPoint point) const;
	// Lock the bitmap (from any thread) before its views draw. False for a
	// bitmap without views.
	bool Lock();
	void Unlock();
	bool IsLocked() const;

private:
	friend const BPrivate::Framebuffer* BPrivate::BitmapPixels(const BBitmap*, BRect*,
	                                                           BPrivate::Framebuffer*);

	BBitmap(const BBitmap&) = delete;
	BBitmap& operator=(const BBitmap&) = delete;

	void _Init(BRect bounds, uint32 flags, color_space colorSpace, int32 bytesPerRow);
	void _Clear();

	BRect fBounds;
	color_space fColorSpace;
	uint32 fFlags;
	int32 fWidth;
	int32 fHeight;
	int32 fBytesPerRow;
	status_t fInitStatus;
	// Own pixels, or NULL when the window's framebuffer holds them.
	uint8* fOwnBits;
	uint8* fBits;
	BWindow* fWindow;
};
