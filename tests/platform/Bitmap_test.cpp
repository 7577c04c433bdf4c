// BBitmap: sizes and layouts of the colour spaces, setting and converting
// pixels, views drawing into a bitmap, and BView::DrawBitmap on a window's
// captured pixels.

#include <Autolock.h>
#include <Bitmap.h>
#include <MenuBar.h>
#include <Message.h>
#include <Screen.h>
#include <View.h>
#include <Window.h>

#include "PaintView.h"
#include "WindowTestFixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace platform::testing;

namespace {

const rgb_color kWhite = {255, 255, 255, 255};
const rgb_color kRed = {255, 0, 0, 255};
const rgb_color kBlue = {0, 0, 255, 255};
const rgb_color kGreen = {0, 255, 0, 255};

// Colours are compared as text, so a failed check prints all four channels.
std::string Describe(rgb_color c)
{
	return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) +
	       "," + std::to_string(c.alpha);
}

// The colour of a pixel of a 32-bit bitmap (bytes blue, green, red, alpha).
rgb_color PixelOf(const BBitmap& bitmap, int32 x, int32 y)
{
	// Steps by the bitmap's own row length, since rows may be wider than their pixels. With 40
	// bytes per row, pixel (3, 2) starts at byte 2 * 40 + 3 * 4 = 92.
	const uint8* p = static_cast<const uint8*>(bitmap.Bits()) + y * bitmap.BytesPerRow() + x * 4;
	return make_color(p[2], p[1], p[0], p[3]);
}

// The counterpart of PixelOf, in the same byte order. It is for 32-bit bitmaps, and x and y must
// lie inside them.
void SetPixel(BBitmap* bitmap, int32 x, int32 y, rgb_color c)
{
	uint8* p = static_cast<uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow() + x * 4;
	p[0] = c.blue, p[1] = c.green, p[2] = c.red, p[3] = c.alpha;
}

// Ten by ten pixels: the left half red, the right half blue.
void PaintHalves(BBitmap* bitmap)
{
	// Columns 0 to 4 are red and 5 to 9 blue. The bitmap must be a 32-bit one of at least this
	// size.
	for (int32 y = 0; y < 10; y++) {
		for (int32 x = 0; x < 10; x++)
			SetPixel(bitmap, x, y, x < 5 ? kRed : kBlue);
	}
}

// One constructor call and what should come of it. `bytesPerRow` is what is asked for,
// `expectedBytesPerRow` what the bitmap settles on.
struct LayoutCase
{
	const char* name;
	BRect bounds;
	color_space space;
	uint32 flags;
	int32 bytesPerRow;
	status_t status;
	// For a refused bitmap these two are 0 and not compared, as the test returns before that.
	int32 expectedBytesPerRow;
	int32 expectedHeight;
};

// Bounds include both edges, so 0 to 9 is ten pixels: 40 bytes per row in 32 bits, and 10 bytes
// padded to 12 in B_CMAP8. A requested row length is kept when it is wide enough (64) and replaced
// by the needed one when it is not (8 becomes 40).
const LayoutCase kLayouts[] = {
    {"Rgb32", BRect(0, 0, 9, 4), B_RGB32, 0, B_ANY_BYTES_PER_ROW, B_OK, 40, 5},
    {"Rgba32", BRect(0, 0, 2, 1), B_RGBA32, 0, B_ANY_BYTES_PER_ROW, B_OK, 12, 2},
    {"Cmap8RowsPaddedToFour", BRect(0, 0, 9, 2), B_CMAP8, 0, B_ANY_BYTES_PER_ROW, B_OK, 12, 3},
    {"Color8BitIsCmap8", BRect(0, 0, 3, 3), B_COLOR_8_BIT, 0, B_ANY_BYTES_PER_ROW, B_OK, 4, 4},
    {"BoundsMovedToTheOrigin", BRect(5, 7, 14, 9), B_RGB32, 0, B_ANY_BYTES_PER_ROW, B_OK, 40, 3},
    {"WiderRowsOnRequest", BRect(0, 0, 9, 1), B_RGB32, 0, 64, B_OK, 64, 2},
    {"NarrowRowsRefused", BRect(0, 0, 9, 1), B_RGB32, 0, 8, B_OK, 40, 2},
    {"ViewsInRgb32", BRect(0, 0, 9, 9), B_RGB32, B_BITMAP_ACCEPTS_VIEWS, B_ANY_BYTES_PER_ROW, B_OK,
     40, 10},
    {"InvalidBounds", BRect(0, 0, -1, 5), B_RGB32, 0, B_ANY_BYTES_PER_ROW, B_BAD_VALUE, 0, 0},
    {"TooLarge", BRect(0, 0, 99999, 1), B_RGB32, 0, B_ANY_BYTES_PER_ROW, B_BAD_VALUE, 0, 0},
    {"UnsupportedSpace", BRect(0, 0, 9, 9), B_RGB16, 0, B_ANY_BYTES_PER_ROW, B_BAD_VALUE, 0, 0},
    {"ViewsNotIn8Bit", BRect(0, 0, 9, 9), B_CMAP8, B_BITMAP_ACCEPTS_VIEWS, B_ANY_BYTES_PER_ROW,
     B_BAD_VALUE, 0, 0},
};

class BitmapLayout : public ::testing::TestWithParam<LayoutCase>
{
};

} // namespace

TEST_P(BitmapLayout, SizesRowsAndStatus)
{
	const LayoutCase& c = GetParam();
	BBitmap bitmap(c.bounds, c.flags, c.space, c.bytesPerRow);
	ASSERT_EQ(bitmap.InitCheck(), c.status);
	EXPECT_EQ(bitmap.IsValid(), c.status == B_OK);
	// A refused bitmap has no pixels at all, and the layout checks below don't apply to it.
	if (c.status != B_OK) {
		EXPECT_EQ(bitmap.Bits(), nullptr);
		EXPECT_EQ(bitmap.BitsLength(), 0);
		return;
	}
	EXPECT_EQ(bitmap.ColorSpace(), c.space);
	// Only the size of the bounds is kept: (5, 7, 14, 9) becomes (0, 0, 9, 2).
	EXPECT_EQ(bitmap.Bounds(), BRect(0, 0, c.bounds.Width(), c.bounds.Height()));
	EXPECT_EQ(bitmap.BytesPerRow(), c.expectedBytesPerRow);
	EXPECT_EQ(bitmap.BitsLength(), c.expectedBytesPerRow * c.expectedHeight);
	ASSERT_NE(bitmap.Bits(), nullptr);
	// New pixels are zeroed, to the last byte.
	const uint8* bits = static_cast<const uint8*>(bitmap.Bits());
	// Counts over the whole buffer, so the padding at the end of each row must be zero too.
	EXPECT_EQ(std::count(bits, bits + bitmap.BitsLength(), 0), bitmap.BitsLength());
}

INSTANTIATE_TEST_SUITE_P(Table, BitmapLayout, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
	                         return info.param.name;
                         });

TEST(Bitmap, ClearToWhiteInEverySpace)
{
	BBitmap rgb(BRect(0, 0, 3, 3), B_BITMAP_CLEAR_TO_WHITE, B_RGB32);
	// The last pixel is the one looked at, so a fill that stops early is noticed.
	EXPECT_EQ(Describe(PixelOf(rgb, 3, 3)), Describe(kWhite));

	BBitmap cmap(BRect(0, 0, 3, 3), B_BITMAP_CLEAR_TO_WHITE, B_CMAP8);
	// PixelOf can't read one-byte pixels, so the palette bitmap is first converted to 32 bits.
	BBitmap converted(BRect(0, 0, 3, 3), B_RGB32);
	ASSERT_EQ(converted.ImportBits(&cmap), B_OK);
	EXPECT_EQ(Describe(PixelOf(converted, 0, 0)), Describe(kWhite));
}

TEST(Bitmap, SetBitsConvertsBetweenSpaces)
{
	// Same space: the bytes as given.
	BBitmap rgb(BRect(0, 0, 1, 1), B_RGB32);
	// Two by two pixels of four bytes fill 16 bytes without padding, so the whole buffer can be
	// compared at once.
	const uint8 pixels[16] = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255};
	rgb.SetBits(pixels, sizeof(pixels), 0, B_RGB32);
	EXPECT_EQ(memcmp(rgb.Bits(), pixels, sizeof(pixels)), 0);

	// Palette indices into 32 bits and back: the cube's colours are exact.
	BBitmap cmap(BRect(0, 0, 1, 1), B_CMAP8);
	BBitmap red(BRect(0, 0, 1, 1), B_RGB32);
	// One row in blue, green, red, alpha order: a red pixel, then a green one.
	const uint8 redRow[8] = {0, 0, 255, 255, 0, 255, 0, 255};
	red.SetBits(redRow, sizeof(redRow), 0, B_RGB32);
	// The length covers one row of 8 bytes, so the second row of `cmap` is not written.
	cmap.SetBits(red.Bits(), red.BytesPerRow(), 0, B_RGB32);
	BBitmap back(BRect(0, 0, 1, 1), B_RGBA32);
	// Again one row, here 4 bytes: two indices and two bytes of padding. The second row of `back`
	// keeps the zeros it was created with.
	back.SetBits(cmap.Bits(), cmap.BytesPerRow(), 0, B_CMAP8);
	EXPECT_EQ(Describe(PixelOf(back, 0, 0)), Describe(kRed));
	EXPECT_EQ(Describe(PixelOf(back, 1, 0)), Describe(kGreen));
	EXPECT_EQ(Describe(PixelOf(back, 0, 1)), Describe(make_color(0, 0, 0, 0)))
	    << "the second row was not given";

	// The transparent index stays transparent.
	const uint8 transparent[4] = {B_TRANSPARENT_MAGIC_CMAP8, B_TRANSPARENT_MAGIC_CMAP8, 0, 0};
	back.SetBits(transparent, 4, 0, B_CMAP8);
	EXPECT_EQ(PixelOf(back, 0, 0).alpha, 0);

	// An offset starts at the pixel it falls on; data past the end is dropped.
	BBitmap small(BRect(0, 0, 1, 0), B_RGB32);
	// Six pixels for a bitmap that holds two. From byte offset 4, only the first four bytes still
	// fit.
	const uint8 many[24] = {9, 9, 9, 255, 9, 9, 9, 255, 9, 9, 9, 255,
	                        9, 9, 9, 255, 9, 9, 9, 255, 9, 9, 9, 255};
	small.SetBits(many, sizeof(many), 4, B_RGB32);
	// The pixel before the offset must stay untouched.
	EXPECT_EQ(Describe(PixelOf(small, 0, 0)), Describe(make_color(0, 0, 0, 0)));
	EXPECT_EQ(Describe(PixelOf(small, 1, 0)), Describe(make_color(9, 9, 9)));
}

TEST(Bitmap, CopiesAndArchivesKeepThePixels)
{
	BBitmap original(BRect(0, 0, 9, 9), B_RGBA32);
	PaintHalves(&original);

	BBitmap copy(&original);
	ASSERT_EQ(copy.InitCheck(), B_OK);
	EXPECT_EQ(copy.ColorSpace(), B_RGBA32);
	// Ten rows of 40 bytes without padding, so the comparison covers exactly the pixels.
	EXPECT_EQ(memcmp(copy.Bits(), original.Bits(), size_t(original.BitsLength())), 0);

	BMessage archive;
	ASSERT_EQ(original.Archive(&archive), B_OK);
	// The new object belongs to the caller and is deleted below.
	BArchivable* object = instantiate_object(&archive);
	BBitmap* restored = dynamic_cast<BBitmap*>(object);
	ASSERT_NE(restored, nullptr);
	EXPECT_EQ(restored->Bounds(), original.Bounds());
	EXPECT_EQ(restored->ColorSpace(), B_RGBA32);
	EXPECT_EQ(memcmp(restored->Bits(), original.Bits(), size_t(original.BitsLength())), 0);
	delete restored;

	BBitmap otherSize(BRect(0, 0, 4, 4), B_RGBA32);
	// ImportBits neither scales nor crops: ten by ten pixels don't go into five by five.
	EXPECT_EQ(otherSize.ImportBits(&original), B_BAD_VALUE);
}

// #pragma mark - Views in a bitmap

namespace {

// Counts its hook calls, which shows that a bitmap attaches its views but never asks them to draw.
class NotingView : public BView
{
public:
	NotingView(BRect frame) : BView(frame, "painter", B_FOLLOW_NONE, B_WILL_DRAW) {}

	void AttachedToWindow() override { attached++; }
	void Draw(BRect) override { draws++; }

	int32 attached = 0;
	int32 draws = 0;
};

class BitmapViewTest : public WindowTestFixture
{
};

} // namespace

TEST_F(BitmapViewTest, ViewsDrawStraightIntoTheBits)
{
	// The last argument lets the bitmap take views; without it AddChild and Lock fail, as
	// PlainBitmapHasNoViews shows.
	BBitmap bitmap(BRect(0, 0, 19, 19), B_RGB32, true);
	ASSERT_EQ(bitmap.InitCheck(), B_OK);
	NotingView* view = new NotingView(BRect(5, 5, 14, 14));
	bitmap.AddChild(view);
	EXPECT_EQ(view->attached, 1);
	EXPECT_EQ(bitmap.CountChildren(), 1);
	EXPECT_EQ(bitmap.ChildAt(0), view);
	EXPECT_EQ(bitmap.FindView("painter"), view);
	// The point is in the bitmap's coordinates and falls inside the view's frame, which runs from
	// 5 to 14.
	EXPECT_EQ(bitmap.FindView(BPoint(6, 6)), view);

	ASSERT_TRUE(bitmap.Lock());
	view->SetHighColor(kRed);
	view->FillRect(BRect(1, 1, 3, 3));
	view->SetHighColor(kBlue);
	view->StrokeLine(BPoint(0, 9), BPoint(9, 9));
	// Makes sure the drawing has reached the bitmap before its bytes are read.
	view->Sync();
	bitmap.Unlock();

	// View coordinates: the view's left top is the bitmap's (5, 5).
	EXPECT_EQ(Describe(PixelOf(bitmap, 6, 6)), Describe(kRed));
	// The view's (3, 3), the last pixel of the filled square. The next one, (9, 9), must still be
	// zero.
	EXPECT_EQ(Describe(PixelOf(bitmap, 8, 8)), Describe(kRed));
	EXPECT_EQ(Describe(PixelOf(bitmap, 9, 9)), Describe(make_color(0, 0, 0, 0)));
	// The line runs along the view's bottom row, 9, which is the bitmap's row 14, from column 5 to
	// column 14.
	EXPECT_EQ(Describe(PixelOf(bitmap, 5, 14)), Describe(kBlue));
	EXPECT_EQ(Describe(PixelOf(bitmap, 14, 14)), Describe(kBlue));
	EXPECT_EQ(Describe(PixelOf(bitmap, 15, 14)), Describe(make_color(0, 0, 0, 0)))
	    << "clipped to the view";
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(view->draws, 0) << "nothing asks a bitmap's views to redraw";

	EXPECT_TRUE(bitmap.RemoveChild(view));
	EXPECT_EQ(bitmap.CountChildren(), 0);
	// RemoveChild gives the view back to the caller, so the test deletes it.
	delete view;
}

TEST_F(BitmapViewTest, AnotherThreadLocksAndDraws)
{
	BBitmap bitmap(BRect(0, 0, 9, 9), B_RGBA32, true);
	BView* view = new BView(bitmap.Bounds(), "all", B_FOLLOW_ALL, 0);
	bitmap.AddChild(view);
	bool locked = false;
	// The result of Lock() is carried out of the thread in `locked` and checked after the join,
	// which also makes it safe to read there.
	std::thread painter([&] {
		locked = bitmap.Lock();
		if (!locked)
			return;
		view->SetHighColor(kGreen);
		view->FillRect(view->Bounds());
		bitmap.Unlock();
	});
	painter.join();
	ASSERT_TRUE(locked);
	// The painter calls no Sync(), so its drawing has to be complete once the bitmap is unlocked
	// and the thread has ended.
	EXPECT_EQ(Describe(PixelOf(bitmap, 9, 9)), Describe(kGreen));
	EXPECT_FALSE(bitmap.IsLocked());
}

TEST(Bitmap, PlainBitmapHasNoViews)
{
	BBitmap bitmap(BRect(0, 0, 9, 9), B_RGB32);
	BView* view = new BView(BRect(0, 0, 5, 5), "v", B_FOLLOW_NONE, 0);
	// Has no effect on a bitmap made without views: the view stays unattached and remains the
	// test's to delete.
	bitmap.AddChild(view);
	EXPECT_EQ(bitmap.CountChildren(), 0);
	EXPECT_EQ(view->Window(), nullptr);
	EXPECT_FALSE(bitmap.Lock());
	delete view;
}

// #pragma mark - DrawBitmap

namespace {

// A window whose view draws with the test's function.
class BitmapDrawingTest : public WindowTestFixture
{
protected:
	// Opens a window of 100 by 80 pixels that draws with `paint`, waits for it and captures it
	// into fImage. Meant to be called once per test, since TearDown() closes the one window kept
	// in fWindow.
	void Draw(std::function<void(BView*)> paint)
	{
		fWindow = new BWindow(BRect(100, 100, 199, 179), "bitmaps", B_TITLED_WINDOW, 0);
		BView* view = new PaintView(fWindow->Bounds(), paint);
		fWindow->AddChild(view);
		fWindow->Show();
		ASSERT_TRUE(WaitForIdle());
		fImage = Capture(fWindow);
		ASSERT_TRUE(fImage.IsValid());
	}

	void TearDown() override
	{
		// The window goes first, while the base fixture is still set up.
		CloseWindow(fWindow);
		WindowTestFixture::TearDown();
	}

	BWindow* fWindow = NULL;
	Image fImage;
};

// One way of drawing the ten by ten bitmap from PaintHalves, and where its halves should appear. A
// default BRect() is invalid and means that this half must not appear.
struct PlacementCase
{
	const char* name;
	std::function<void(BView*, const BBitmap*)> draw;
	// Where the red half and the blue half land.
	BRect red;
	BRect blue;
};

// Scaling into 20 by 20 pixels doubles each half to ten columns, so blue starts at column 20.
// Scaling down to five columns can't split evenly: the middle one is expected to be red, which
// gives three red columns and two blue.
const PlacementCase kPlacements[] = {
    {"AtPoint", [](BView* v, const BBitmap* b) { v->DrawBitmap(b, BPoint(20, 30)); },
     BRect(20, 30, 24, 39), BRect(25, 30, 29, 39)},
    {"AtPen",
     [](BView* v, const BBitmap* b) {
	     // Without a point, the bitmap lands at the pen position.
	     v->MovePenTo(40, 10);
	     v->DrawBitmap(b);
     },
     BRect(40, 10, 44, 19), BRect(45, 10, 49, 19)},
    {"ScaledIntoRect", [](BView* v, const BBitmap* b) { v->DrawBitmap(b, BRect(10, 10, 29, 29)); },
     BRect(10, 10, 19, 29), BRect(20, 10, 29, 29)},
    {"PartIntoRect",
     [](BView* v, const BBitmap* b) { v->DrawBitmap(b, BRect(5, 0, 9, 9), BRect(50, 40, 54, 49)); },
     BRect(), BRect(50, 40, 54, 49)},
    {"AsyncAtPoint", [](BView* v, const BBitmap* b) { v->DrawBitmapAsync(b, BPoint(3, 4)); },
     BRect(3, 4, 7, 13), BRect(8, 4, 12, 13)},
    {"AsyncAtPen",
     [](BView* v, const BBitmap* b) {
	     v->MovePenTo(60, 60);
	     v->DrawBitmapAsync(b);
     },
     BRect(60, 60, 64, 69), BRect(65, 60, 69, 69)},
    {"AsyncScaled", [](BView* v, const BBitmap* b) { v->DrawBitmapAsync(b, BRect(0, 0, 4, 4)); },
     BRect(0, 0, 2, 4), BRect(3, 0, 4, 4)},
    {"AsyncPart",
     [](BView* v, const BBitmap* b) {
	     // The source rectangle covers columns 0 to 4 alone, so no blue pixel may appear.
	     v->DrawBitmapAsync(b, BRect(0, 0, 4, 4), BRect(70, 5, 74, 9));
     },
     BRect(70, 5, 74, 9), BRect()},
};

class DrawBitmapPlacement : public BitmapDrawingTest,
                            public ::testing::WithParamInterface<PlacementCase>
{
};

} // namespace

TEST_P(DrawBitmapPlacement, BitmapLandsWhereAsked)
{
	const PlacementCase& c = GetParam();
	BBitmap bitmap(BRect(0, 0, 9, 9), B_RGB32);
	PaintHalves(&bitmap);
	Draw([&](BView* view) { c.draw(view, &bitmap); });

	// Despite its name this is a number of columns; it is multiplied by the rows below. For
	// AtPoint that is 5 * 10 = 50 red pixels.
	const int32 redArea = c.red.IsValid() ? c.red.IntegerWidth() + 1 : 0;
	const int32 blueArea = c.blue.IsValid() ? c.blue.IntegerWidth() + 1 : 0;
	// Counts over the whole window here and inside the expected rectangle further down. When both
	// match, the rectangle is filled and nothing of that colour lies outside it.
	EXPECT_EQ(fImage.CountPixels(kRed),
	          redArea * (c.red.IsValid() ? c.red.IntegerHeight() + 1 : 0));
	EXPECT_EQ(fImage.CountPixels(kBlue),
	          blueArea * (c.blue.IsValid() ? c.blue.IntegerHeight() + 1 : 0));
	if (c.red.IsValid()) {
		EXPECT_EQ(fImage.CountPixels(kRed, c.red),
		          (c.red.IntegerWidth() + 1) * (c.red.IntegerHeight() + 1));
	}
	if (c.blue.IsValid()) {
		EXPECT_EQ(fImage.CountPixels(kBlue, c.blue),
		          (c.blue.IntegerWidth() + 1) * (c.blue.IntegerHeight() + 1));
	}
}

INSTANTIATE_TEST_SUITE_P(Table, DrawBitmapPlacement, ::testing::ValuesIn(kPlacements),
                         [](const ::testing::TestParamInfo<PlacementCase>& info) {
	                         return info.param.name;
                         });

TEST_F(BitmapDrawingTest, TransparencyPerSpaceAndMode)
{
	// Each bitmap is two pixels wide: an opaque red one, then a transparent
	// one in that space's own way.
	BBitmap rgba(BRect(0, 0, 1, 0), B_RGBA32);
	SetPixel(&rgba, 0, 0, kRed);
	// Blue with alpha 0: if the alpha were ignored, the pixel would show up blue instead of the
	// green background.
	SetPixel(&rgba, 1, 0, make_color(0, 0, 255, 0));
	BBitmap rgb(BRect(0, 0, 1, 0), B_RGB32);
	// Alpha 0 here as well, but B_RGB32 has no alpha channel, so this pixel must be drawn as
	// opaque red.
	SetPixel(&rgb, 0, 0, make_color(255, 0, 0, 0));
	const uint32 magic = B_TRANSPARENT_MAGIC_RGBA32;
	// In B_RGB32 one special 32-bit value means transparent. It is copied over the second pixel,
	// which starts at byte 4.
	memcpy(static_cast<uint8*>(rgb.Bits()) + 4, &magic, 4);
	BBitmap cmap(BRect(0, 0, 1, 0), B_CMAP8);
	BBitmap redSource(BRect(0, 0, 0, 0), B_RGB32);
	SetPixel(&redSource, 0, 0, kRed);
	// Converts the single red pixel to its palette index. The second index is then written
	// directly, one byte per pixel.
	cmap.SetBits(redSource.Bits(), 4, 0, B_RGB32);
	static_cast<uint8*>(cmap.Bits())[1] = B_TRANSPARENT_MAGIC_CMAP8;
	BBitmap half(BRect(0, 0, 0, 0), B_RGBA32);
	SetPixel(&half, 0, 0, make_color(0, 0, 255, 128));

	Draw([&](BView* view) {
		view->SetHighColor(kGreen);
		// A green ground under all the rows, so that a pixel which is left out shows as green.
		view->FillRect(BRect(0, 0, 20, 20));
		view->SetDrawingMode(B_OP_OVER);
		view->DrawBitmap(&rgba, BPoint(0, 0));
		view->DrawBitmap(&rgb, BPoint(0, 1));
		view->DrawBitmap(&cmap, BPoint(0, 2));
		// B_OP_COPY draws the B_RGB32 bitmap once more; only its opaque pixel is probed.
		view->SetDrawingMode(B_OP_COPY);
		view->DrawBitmap(&rgb, BPoint(0, 3));
		view->SetDrawingMode(B_OP_ALPHA);
		view->DrawBitmap(&half, BPoint(0, 4));
	});
	const struct
	{
		int32 x, y;
		rgb_color color;
		const char* what;
	} probes[] = {
	    {0, 0, kRed, "B_RGBA32 opaque"},
	    {1, 0, kGreen, "B_RGBA32 alpha 0 left out"},
	    {0, 1, kRed, "B_RGB32 ignores its alpha"},
	    {1, 1, kGreen, "B_RGB32 transparent magic left out"},
	    {0, 2, kRed, "B_CMAP8 colour"},
	    {1, 2, kGreen, "B_CMAP8 transparent index left out"},
	    {0, 3, kRed, "B_OP_COPY"},
	};
	for (const auto& probe : probes)
		EXPECT_EQ(Describe(fImage.Pixel(probe.x, probe.y)), Describe(probe.color)) << probe.what;
	const rgb_color blended = fImage.Pixel(0, 4);
	// Alpha 128 of 255 mixes about half of each: blue 255 * 128 / 255 = 128 and green 255 * 127 /
	// 255 = 127. The tolerance of 2 leaves room for rounding.
	EXPECT_NEAR(blended.blue, 128, 2);
	EXPECT_NEAR(blended.green, 127, 2);
	EXPECT_EQ(blended.red, 0);
}

TEST_F(BitmapDrawingTest, OffscreenDrawingShownInAWindow)
{
	// The classic double buffer: draw into a bitmap's view, then the bitmap
	// into the window.
	BBitmap buffer(BRect(0, 0, 29, 19), B_RGB32, true);
	BView* offscreen = new BView(buffer.Bounds(), "offscreen", B_FOLLOW_ALL, 0);
	buffer.AddChild(offscreen);
	ASSERT_TRUE(buffer.Lock());
	offscreen->SetHighColor(kBlue);
	offscreen->FillRect(offscreen->Bounds());
	offscreen->SetHighColor(kRed);
	offscreen->FillRect(BRect(10, 5, 19, 14));
	// Finishes the offscreen drawing before the bitmap is used as a source below.
	offscreen->Sync();
	buffer.Unlock();

	Draw([&](BView* view) { view->DrawBitmap(&buffer, BPoint(40, 30)); });
	// The buffer is 30 by 20 pixels and the red square hides 100 of them, which leaves 500 blue.
	EXPECT_EQ(fImage.CountPixels(kBlue), 30 * 20 - 10 * 10);
	// The square's (10, 5) moves by the bitmap's position (40, 30) to (50, 35).
	EXPECT_EQ(fImage.CountPixels(kRed, BRect(50, 35, 59, 44)), 100);
	// Column 39 from row 29 to row 49 is 21 pixels of window background.
	EXPECT_EQ(fImage.CountPixels(kWhite, BRect(39, 29, 39, 49)), 21) << "left of the bitmap";
}

TEST(Bitmap, PaletteEntriesAreTheirOwnNearest)
{
	BScreen screen;
	// Stops before 255, the transparent index, which is checked separately below. Getting each
	// index back also means that no two of these entries share a colour.
	for (int32 i = 0; i < 255; i++) {
		SCOPED_TRACE(i);
		const rgb_color color = screen.ColorForIndex(uint8(i));
		EXPECT_EQ(color.alpha, 255);
		EXPECT_EQ(screen.IndexForColor(color), i);
	}
	// Alpha 0 alone decides: the other channels don't matter.
	EXPECT_EQ(screen.IndexForColor(make_color(10, 20, 30, 0)), B_TRANSPARENT_MAGIC_CMAP8);
	EXPECT_EQ(screen.ColorForIndex(B_TRANSPARENT_MAGIC_CMAP8).alpha, 0);
	// A colour between entries goes to a near one.
	const rgb_color near = screen.ColorForIndex(screen.IndexForColor(200, 10, 90));
	// The three channel differences are added up, so 60 allows an average of 20 per channel.
	EXPECT_LE(std::abs(near.red - 200) + std::abs(near.green - 10) + std::abs(near.blue - 90), 60);
}

// #pragma mark - Bitmaps in menus

namespace {

// A launcher's kind of item: a 16 x 16 icon before the label.
class IconItem : public BMenuItem
{
public:
	// Only borrows the icon, which has to outlive the menu. The test keeps it on its stack and
	// closes the window before it goes.
	IconItem(const char* label, const BBitmap* icon)
	    : BMenuItem(label, new BMessage('icon')), fIcon(icon)
	{
	}

protected:
	void GetContentSize(float* width, float* height) override
	{
		// The base class measures the label first. The icon adds its 16 pixels and a gap of 4, and
		// makes the item at least 16 high.
		BMenuItem::GetContentSize(width, height);
		*width += 20;
		*height = std::max(*height, 16.0f);
	}

	void DrawContent() override
	{
		const BPoint where = ContentLocation();
		Menu()->DrawBitmap(fIcon, where);
		// Moves by the same 20 pixels that GetContentSize added, so the base class draws the label
		// beside the icon. The two numbers must stay equal.
		Menu()->MovePenTo(where + BPoint(20, 0));
		BMenuItem::DrawContent();
	}

private:
	const BBitmap* fIcon;
};

} // namespace

TEST_F(BitmapViewTest, MenuItemsDrawTheirIcons)
{
	BBitmap icon(BRect(0, 0, 15, 15), B_RGB32);
	for (int32 y = 0; y < 16; y++) {
		for (int32 x = 0; x < 16; x++)
			SetPixel(&icon, x, y, kGreen);
	}
	BWindow* window = new BWindow(BRect(100, 100, 299, 199), "launcher", B_TITLED_WINDOW, 0);
	BMenuBar* bar = new BMenuBar(BRect(0, 0, 199, 19), "bar");
	BMenu* apps = new BMenu("Apps");
	apps->AddItem(new IconItem("Terminal", &icon));
	apps->AddItem(new IconItem("Editor", &icon));
	bar->AddItem(apps);
	window->AddChild(bar);
	window->Show();
	ASSERT_TRUE(WaitForIdle());

	// An open menu has a window of its own, so that one is captured and not the launcher's.
	BWindow* menuWindow = OpenMenuBarItem(bar, 0);
	ASSERT_NE(menuWindow, nullptr);
	Image image = Capture(menuWindow);
	// Exactly 512 pixels: both icons are drawn unscaled and uncut, and nothing else in the menu is
	// this green.
	EXPECT_EQ(image.CountPixels(kGreen), 2 * 16 * 16);
	BRect first;
	{
		// The item is read under the window's lock, held just for this block so that the menus can
		// close afterwards.
		BAutolock lock(window);
		first = apps->ItemAt(0)->Frame();
	}
	EXPECT_EQ(image.CountPixels(kGreen, first), 16 * 16) << "one icon in the first item";
	// The menus must be gone and idle before the window that owns them is closed.
	CloseMenus();
	ASSERT_TRUE(WaitForIdle());
	CloseWindow(window);
}
