// BPicture: recording drawing calls with BeginPicture()/EndPicture(),
// replaying them on a window's captured pixels, archiving, flattening, and
// damaged flattened pictures.

#include <Bitmap.h>
#include <DataIO.h>
#include <Font.h>
#include <Message.h>
#include <Picture.h>
#include <Polygon.h>
#include <View.h>
#include <Window.h>

#include "PaintView.h"
#include "WindowTestFixture.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace platform::testing;

namespace {

const rgb_color kWhite = {255, 255, 255, 255};
const rgb_color kRed = {255, 0, 0, 255};
const rgb_color kBlue = {0, 0, 255, 255};
const rgb_color kGreen = {0, 160, 0, 255};

std::string Describe(BRect r)
{
	char buffer[96];
	snprintf(buffer, sizeof(buffer), "(%g, %g, %g, %g)", r.left, r.top, r.right, r.bottom);
	return buffer;
}

// A 6 x 4 bitmap: left half blue, right half green.
std::unique_ptr<BBitmap> MakeBitmap()
{
	auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, 5, 3), B_RGBA32);
	uint32* bits = static_cast<uint32*>(bitmap->Bits());
	for (int32 y = 0; y < 4; y++) {
		for (int32 x = 0; x < 6; x++)
			bits[y * (bitmap->BytesPerRow() / 4) + x] = x < 3 ? 0xff0000ff : 0xff00a000;
	}
	return bitmap;
}

// A bit of everything a picture records, with its origin at `at`; the
// view's state is changed on purpose so that the replay must restore it.
void Scene(BView* v, BPoint at, const BBitmap* bitmap)
{
	v->SetHighColor(kRed);
	v->FillRect(BRect(0, 0, 19, 9).OffsetByCopy(at));
	v->SetHighColor(kBlue);
	v->SetPenSize(3);
	v->StrokeLine(at + BPoint(0, 15), at + BPoint(30, 15));
	v->SetPenSize(1);
	v->StrokeRect(BRect(25, 0, 40, 10).OffsetByCopy(at));
	v->SetHighColor(kGreen);
	BPoint triangle[] = {at + BPoint(0, 20), at + BPoint(15, 35), at + BPoint(0, 35)};
	v->FillPolygon(triangle, 3);
	v->FillEllipse(BRect(20, 20, 34, 30).OffsetByCopy(at));
	v->FillRoundRect(BRect(36, 20, 50, 34).OffsetByCopy(at), 4, 4);
	v->BeginLineArray(2);
	v->AddLine(at + BPoint(45, 0), at + BPoint(45, 12), kRed);
	v->AddLine(at + BPoint(47, 0), at + BPoint(47, 12), kBlue);
	v->EndLineArray();
	v->SetHighColor(0, 0, 0);
	BFont font(be_bold_font);
	font.SetSize(14);
	v->SetFont(&font);
	v->DrawString("Pic", at + BPoint(2, 52));
	v->DrawBitmap(bitmap, at + BPoint(40, 40));
	escapement_delta delta = {2, 6};
	v->DrawString("a b", at + BPoint(2, 68), &delta);
	v->SetDrawingMode(B_OP_ALPHA);
	v->SetBlendingMode(B_CONSTANT_ALPHA, B_ALPHA_OVERLAY);
	v->SetHighColor(0, 0, 255, 100);
	v->FillRect(BRect(10, 5, 30, 25).OffsetByCopy(at));
	v->SetDrawingMode(B_OP_COPY);
}

std::vector<uint8> Flattened(BPicture* picture)
{
	BMallocIO stream;
	EXPECT_EQ(picture->Flatten(&stream), B_OK);
	const uint8* data = static_cast<const uint8*>(stream.Buffer());
	return std::vector<uint8>(data, data + stream.BufferLength());
}

status_t Unflatten(BPicture* picture, const std::vector<uint8>& bytes)
{
	BMemoryIO stream(bytes.data(), bytes.size());
	return picture->Unflatten(&stream);
}

class PictureTest : public WindowTestFixture
{
protected:
	void SetUp() override
	{
		WindowTestFixture::SetUp();
		fBitmap = MakeBitmap();
		// Recorded in a view that is in no window: recording needs none.
		BView recorder(BRect(0, 0, 99, 99), "recorder", B_FOLLOW_NONE, 0);
		recorder.BeginPicture(&fPicture);
		Scene(&recorder, B_ORIGIN, fBitmap.get());
		EXPECT_EQ(recorder.EndPicture(), &fPicture);
	}

	void TearDown() override
	{
		CloseWindow(fWindow);
		WindowTestFixture::TearDown();
	}

	Image Paint(PaintView::Painter painter)
	{
		CloseWindow(fWindow);
		fWindow = new BWindow(BRect(50, 50, 249, 179), "picture", B_TITLED_WINDOW, 0);
		fWindow->AddChild(new PaintView(fWindow->Bounds(), painter));
		fWindow->Show();
		return Capture(fWindow);
	}

	// The scene drawn directly at two places.
	Image Direct()
	{
		return Paint([this](BView* v) {
			Scene(v, BPoint(10, 10), fBitmap.get());
			Scene(v, BPoint(110, 60), fBitmap.get());
		});
	}

	Image Replayed(const BPicture* picture)
	{
		return Paint([picture](BView* v) {
			v->SetHighColor(kBlue);
			v->DrawPicture(picture, BPoint(10, 10));
			v->MovePenTo(110, 60);
			v->DrawPicture(picture);
		});
	}

	BWindow* fWindow = NULL;
	std::unique_ptr<BBitmap> fBitmap;
	BPicture fPicture;
};

} // namespace

TEST_F(PictureTest, ReplayAtTwoPlacesMatchesDrawingDirectly)
{
	Image direct = Direct();
	ASSERT_GT(direct.CountPixels(kRed), 250);
	ASSERT_GT(direct.CountPixels(kGreen), 200);
	EXPECT_TRUE(Replayed(&fPicture) == direct);

	// A copy replays the same; the replay left the view's state alone.
	BPicture copy(fPicture);
	rgb_color highAfter;
	BPoint penAfter;
	Image copied = Paint([&](BView* v) {
		v->SetHighColor(kBlue);
		v->DrawPicture(&copy, BPoint(10, 10));
		v->DrawPicture(&copy, BPoint(110, 60));
		highAfter = v->HighColor();
		penAfter = v->PenLocation();
	});
	EXPECT_TRUE(copied == direct);
	EXPECT_EQ(highAfter.blue, 255);
	EXPECT_EQ(highAfter.red, 0);
	EXPECT_EQ(penAfter, B_ORIGIN);
}

TEST_F(PictureTest, NothingIsDrawnWhileRecording)
{
	BPicture recorded;
	BPicture* ended = NULL;
	Image image = Paint([&](BView* v) {
		v->BeginPicture(&recorded);
		Scene(v, BPoint(10, 10), fBitmap.get());
		ended = v->EndPicture();
		// Nesting: the inner recording ends first; EndPicture() without one
		// is NULL.
		BPicture outer, inner;
		v->BeginPicture(&outer);
		v->BeginPicture(&inner);
		v->FillRect(BRect(0, 0, 5, 5));
		EXPECT_EQ(v->EndPicture(), &inner);
		EXPECT_EQ(v->EndPicture(), &outer);
		EXPECT_EQ(v->EndPicture(), nullptr);
	});
	EXPECT_EQ(ended, &recorded);
	EXPECT_FALSE(image.Extent(kWhite).IsValid()) << Describe(image.Extent(kWhite));

	// What was recorded in the window replays like the one made outside it.
	Image replayed = Paint([&](BView* v) { v->DrawPicture(&recorded); });
	Image expected = Paint([this](BView* v) { v->DrawPicture(&fPicture, BPoint(10, 10)); });
	EXPECT_TRUE(replayed == expected);
}

TEST_F(PictureTest, ReplayFollowsTheViewsScaleAndRecordsIntoPictures)
{
	// A picture replayed while recording another lands in the other one.
	BPicture twice;
	BView recorder(BRect(0, 0, 99, 99), "recorder", B_FOLLOW_NONE, 0);
	recorder.BeginPicture(&twice);
	recorder.DrawPicture(&fPicture, BPoint(10, 10));
	recorder.DrawPicture(&fPicture, BPoint(110, 60));
	recorder.EndPicture();
	Image direct = Direct();
	EXPECT_TRUE(Paint([&](BView* v) { v->DrawPicture(&twice, B_ORIGIN); }) == direct);

	BPicture square;
	recorder.BeginPicture(&square);
	recorder.SetHighColor(kRed);
	recorder.FillRect(BRect(0, 0, 9, 9));
	recorder.EndPicture();
	Image scaled = Paint([&](BView* v) {
		v->SetScale(2);
		v->DrawPicture(&square, BPoint(5, 5));
	});
	EXPECT_EQ(Describe(scaled.Extent(kWhite)), Describe(BRect(10, 10, 29, 29)));
}

TEST_F(PictureTest, ArchivedAndFlattenedPicturesReplayTheSame)
{
	Image direct = Direct();

	BMessage archive;
	ASSERT_EQ(fPicture.Archive(&archive), B_OK);
	std::unique_ptr<BArchivable> object(instantiate_object(&archive));
	BPicture* restored = dynamic_cast<BPicture*>(object.get());
	ASSERT_NE(restored, nullptr);
	EXPECT_TRUE(Replayed(restored) == direct);

	BPicture unflattened;
	ASSERT_EQ(Unflatten(&unflattened, Flattened(&fPicture)), B_OK);
	EXPECT_TRUE(Replayed(&unflattened) == direct);
	// Flattening is stable.
	EXPECT_EQ(Flattened(&unflattened), Flattened(&fPicture));
}

namespace {

struct Damage
{
	const char* name;
	size_t offset;
	std::vector<uint8> bytes;
};

// Offsets in the flattened form: magic 0, version 4, length 8, count 12,
// first operation's type 16, its length 17, its drawing mode 33.
const Damage kDamages[] = {
    {"BadMagic", 0, {'X'}},
    {"NewerVersion", 4, {2, 0, 0, 0}},
    {"LengthBeyondTheData", 8, {0xf0, 0xff, 0xff, 0x0f}},
    {"HugeLength", 8, {0xff, 0xff, 0xff, 0xff}},
    {"HugeCount", 12, {0xff, 0xff, 0xff, 0xff}},
    {"UnknownOperation", 16, {0x7f}},
    {"OperationLongerThanThePicture", 17, {0xff, 0xff, 0xff, 0x7f}},
    {"OperationShorterThanItsBody", 17, {4, 0, 0, 0}},
    {"UnknownDrawingMode", 33, {0xee}},
};

} // namespace

TEST(PictureDamage, DamagedPicturesAreRefusedWithoutHarm)
{
	std::unique_ptr<BBitmap> bitmap = MakeBitmap();
	BPicture picture;
	BView recorder(BRect(0, 0, 99, 99), "recorder", B_FOLLOW_NONE, 0);
	recorder.BeginPicture(&picture);
	Scene(&recorder, B_ORIGIN, bitmap.get());
	recorder.EndPicture();
	const std::vector<uint8> good = Flattened(&picture);
	ASSERT_GT(good.size(), 40u);

	for (const Damage& d : kDamages) {
		SCOPED_TRACE(d.name);
		std::vector<uint8> bytes = good;
		std::copy(d.bytes.begin(), d.bytes.end(), bytes.begin() + d.offset);
		BPicture damaged(picture);
		EXPECT_EQ(Unflatten(&damaged, bytes), B_BAD_DATA);
		// A refused picture is empty, not half read.
		BPicture empty;
		EXPECT_EQ(Flattened(&damaged), Flattened(&empty));
	}

	// Every cut is refused.
	for (size_t length = 0; length < good.size(); length++) {
		BPicture cut;
		std::vector<uint8> bytes(good.begin(), good.begin() + length);
		EXPECT_EQ(Unflatten(&cut, bytes), B_BAD_DATA) << "cut at " << length;
	}

	// Any changed byte is refused or gives a picture that replays without
	// harm into a bitmap's pixels.
	BBitmap canvas(BRect(0, 0, 63, 63), B_RGB32, true);
	BView* view = new BView(canvas.Bounds(), "canvas", B_FOLLOW_NONE, 0);
	canvas.AddChild(view);
	for (size_t i = 0; i < good.size(); i++) {
		std::vector<uint8> bytes = good;
		bytes[i] ^= 0xa5;
		BPicture changed;
		status_t status = Unflatten(&changed, bytes);
		EXPECT_TRUE(status == B_OK || status == B_BAD_DATA) << "byte " << i;
		ASSERT_TRUE(canvas.Lock());
		view->DrawPicture(&changed, BPoint(3, 3));
		canvas.Unlock();
	}
}
