// BView::SetScale: what a scaled view draws on the window's captured pixels,
// and how the scale nests with PushState() / PopState().

#include <Bitmap.h>
#include <Font.h>
#include <Polygon.h>
#include <View.h>
#include <Window.h>

#include "PaintView.h"
#include "WindowTestFixture.h"

#include <cmath>
#include <functional>
#include <string>

using namespace platform::testing;

namespace {

const rgb_color kWhite = {255, 255, 255, 255};
const rgb_color kRed = {255, 0, 0, 255};
const rgb_color kBlack = {0, 0, 0, 255};

std::string Describe(BRect r)
{
	char buffer[96];
	snprintf(buffer, sizeof(buffer), "(%g, %g, %g, %g)", r.left, r.top, r.right, r.bottom);
	return buffer;
}

class ScaleTest : public WindowTestFixture
{
protected:
	void TearDown() override
	{
		CloseWindow(fWindow);
		WindowTestFixture::TearDown();
	}

	// Shows a window whose one view at (10, 10) paints with painter, and
	// returns what it shows.
	Image Paint(PaintView::Painter painter)
	{
		CloseWindow(fWindow);
		fWindow = new BWindow(BRect(50, 50, 349, 199), "scale", B_TITLED_WINDOW, 0);
		fWindow->AddChild(new PaintView(BRect(10, 10, 289, 139), painter));
		fWindow->Show();
		return Capture(fWindow);
	}

	BWindow* fWindow = NULL;
};

struct RectCase
{
	const char* name;
	std::function<void(BView*)> setUp;
	BRect rect;
	// Window coordinates of the pixels filled.
	BRect expected;
};

} // namespace

TEST_F(ScaleTest, RectanglesScaleAroundTheViewsOrigin)
{
	const RectCase cases[] = {
	    {"Unscaled", [](BView*) {}, BRect(0, 0, 9, 9), BRect(10, 10, 19, 19)},
	    {"Double", [](BView* v) { v->SetScale(2); }, BRect(0, 0, 9, 9), BRect(10, 10, 29, 29)},
	    {"DoubleAwayFromTheOrigin", [](BView* v) { v->SetScale(2); }, BRect(5, 3, 14, 12),
	     BRect(20, 16, 39, 35)},
	    {"Half", [](BView* v) { v->SetScale(0.5f); }, BRect(0, 0, 9, 9), BRect(10, 10, 14, 14)},
	    {"PushedStateMultiplies",
	     [](BView* v) {
		     v->SetScale(2);
		     v->PushState();
		     v->SetScale(1.5f);
	     },
	     BRect(0, 0, 9, 9), BRect(10, 10, 39, 39)},
	    {"PushedStateKeepsTheSavedScale",
	     [](BView* v) {
		     v->SetScale(3);
		     v->PushState();
	     },
	     BRect(0, 0, 9, 9), BRect(10, 10, 39, 39)},
	    {"PopRestoresTheSavedScale",
	     [](BView* v) {
		     v->SetScale(2);
		     v->PushState();
		     v->SetScale(4);
		     v->PopState();
	     },
	     BRect(0, 0, 9, 9), BRect(10, 10, 29, 29)},
	    {"NonPositiveIgnored",
	     [](BView* v) {
		     v->SetScale(2);
		     v->SetScale(0);
		     v->SetScale(-1);
	     },
	     BRect(0, 0, 9, 9), BRect(10, 10, 29, 29)},
	};
	for (const RectCase& c : cases) {
		SCOPED_TRACE(c.name);
		Image image = Paint([&c](BView* v) {
			c.setUp(v);
			v->SetHighColor(kRed);
			v->FillRect(c.rect);
		});
		EXPECT_EQ(Describe(image.Extent(kWhite)), Describe(c.expected));
		EXPECT_EQ(image.CountPixels(kRed),
		          (c.expected.IntegerWidth() + 1) * (c.expected.IntegerHeight() + 1));
	}
}

TEST_F(ScaleTest, ScaleIsPartOfTheDrawingState)
{
	BView view(BRect(0, 0, 9, 9), "v", B_FOLLOW_NONE, 0);
	EXPECT_EQ(view.Scale(), 1.0f);
	view.SetScale(2);
	EXPECT_EQ(view.Scale(), 2.0f);
	view.PushState();
	// A pushed state has its own scale, relative to the saved one.
	EXPECT_EQ(view.Scale(), 1.0f);
	view.SetScale(3);
	EXPECT_EQ(view.Scale(), 3.0f);
	view.PopState();
	EXPECT_EQ(view.Scale(), 2.0f);
}

TEST_F(ScaleTest, StringsPenAndBitmapsScale)
{
	BFont font(be_plain_font);
	font.SetSize(12);
	const char* text = "Hello World";
	float fontWidth = font.StringWidth(text);

	BPoint penAfter[2];
	Image strings[2];
	for (int i = 0; i < 2; i++) {
		float scale = i == 0 ? 1 : 2;
		strings[i] = Paint([&, i, scale](BView* v) {
			v->SetScale(scale);
			v->SetFont(&font);
			v->SetHighColor(kBlack);
			v->DrawString(text, BPoint(5, 40));
			penAfter[i] = v->PenLocation();
		});
	}
	BRect ink1 = strings[0].Extent(kWhite);
	BRect ink2 = strings[1].Extent(kWhite);
	ASSERT_TRUE(ink1.IsValid());
	ASSERT_TRUE(ink2.IsValid());
	// The ink of the unscaled string is about the font's width; scaled, it is
	// twice as wide and tall and starts twice as far from the view's origin.
	EXPECT_NEAR(ink1.Width(), fontWidth, 3);
	EXPECT_NEAR(ink2.Width(), 2 * ink1.Width(), 3);
	EXPECT_NEAR(ink2.Height(), 2 * ink1.Height(), 3);
	EXPECT_NEAR(ink2.left - 10, 2 * (ink1.left - 10), 3);
	// The pen moves in view coordinates: by the font's width at any scale.
	EXPECT_NEAR(penAfter[0].x, 5 + fontWidth, 0.01);
	EXPECT_NEAR(penAfter[1].x, 5 + fontWidth, 0.01);

	// A pen of 2 at scale 2 draws a band 4 pixels thick.
	Image line = Paint([](BView* v) {
		v->SetScale(2);
		v->SetPenSize(2);
		v->SetHighColor(kRed);
		v->StrokeLine(BPoint(10, 10), BPoint(40, 10));
	});
	BRect band = line.Extent(kWhite);
	EXPECT_EQ(band.IntegerHeight() + 1, 4) << Describe(band);
	EXPECT_NEAR(band.Width(), 60, 4) << Describe(band);

	// A 10 x 10 bitmap drawn at scale 2 covers 20 x 20 pixels.
	BBitmap bitmap(BRect(0, 0, 9, 9), B_RGB32);
	uint32* bits = static_cast<uint32*>(bitmap.Bits());
	for (int32 i = 0; i < 100; i++)
		bits[i] = 0xffff0000;
	Image drawn = Paint([&bitmap](BView* v) {
		v->SetScale(2);
		v->DrawBitmap(&bitmap, BPoint(5, 5));
	});
	EXPECT_EQ(Describe(drawn.Extent(kWhite)), Describe(BRect(20, 20, 39, 39)));
	EXPECT_EQ(drawn.CountPixels(kRed), 400);

	// Polygons scale their points.
	Image polygon = Paint([](BView* v) {
		v->SetScale(2);
		v->SetHighColor(kRed);
		BPoint points[] = {BPoint(0, 0), BPoint(20, 0), BPoint(20, 10), BPoint(0, 10)};
		v->FillPolygon(points, 4);
	});
	EXPECT_EQ(Describe(polygon.Extent(kWhite)), Describe(BRect(10, 10, 50, 30)));
}
