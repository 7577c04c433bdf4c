// BPictureButton driven by real clicks: the picture it shows for its value
// and state on the window's captured pixels, one- and two-state behaviour,
// invoking, keys and archiving.

#include <gtest/gtest.h>

#include <Autolock.h>
#include <Message.h>
#include <Picture.h>
#include <PictureButton.h>
#include <Window.h>

#include "MessageInbox.h"
#include "WindowTestFixture.h"

#include <memory>

namespace testing_api = platform::testing;

namespace {

const uint32 kPressed = 'prsd';
// One clearly different colour for each picture, so a single pixel tells which of them is shown.
const rgb_color kRed = {255, 0, 0, 255};
const rgb_color kGreen = {0, 200, 0, 255};
const rgb_color kGrey = {128, 128, 128, 255};
const rgb_color kDark = {40, 40, 40, 255};

// A picture that fills the button's 40 x 30 bounds with one colour.
std::unique_ptr<BPicture> Solid(rgb_color color)
{
	auto picture = std::make_unique<BPicture>();
	BView recorder(BRect(0, 0, 39, 29), "recorder", B_FOLLOW_NONE, 0);
	// The fill between BeginPicture() and EndPicture() is recorded into the picture and not drawn
	// to a screen, so the view needs no window.
	recorder.BeginPicture(picture.get());
	recorder.SetHighColor(color);
	recorder.FillRect(BRect(0, 0, 39, 29));
	recorder.EndPicture();
	return picture;
}

class PictureButtonTest : public WindowTestFixture
{
protected:
	void SetUp() override
	{
		WindowTestFixture::SetUp();
		fOff = Solid(kRed);
		fOn = Solid(kGreen);
		// The window is not shown yet, so that a test can add and set up its button first and then
		// call Show().
		fWindow = new InboxWindow(&fInbox, BRect(100, 100, 299, 199), "pictures");
	}

	void TearDown() override
	{
		CloseWindow(fWindow);
		WindowTestFixture::TearDown();
	}

	// The frame is 40 x 30 pixels, the size of the pictures from Solid(). The window owns the
	// returned button, so the tests must not delete it.
	BPictureButton* Add(uint32 behavior)
	{
		auto* button = new BPictureButton(BRect(20, 20, 59, 49), "button", fOff.get(), fOn.get(),
		                                  new BMessage(kPressed), behavior);
		fWindow->AddChild(button);
		return button;
	}

	void Show()
	{
		fWindow->Show();
		// A failed assertion here leaves only this helper; the calling test goes on.
		ASSERT_TRUE(testing_api::WaitForIdle());
	}

	// The colour of the middle of the button as the window shows it.
	rgb_color Shown() { return testing_api::PixelAt(fWindow, BPoint(40, 35)); }

	// Locks the window because its thread changes the value while it handles clicks and keys.
	int32 ValueOf(BPictureButton* button)
	{
		BAutolock lock(fWindow);
		return button->Value();
	}

	std::unique_ptr<BPicture> fOff;
	std::unique_ptr<BPicture> fOn;
	InboxWindow* fWindow = NULL;
	MessageInbox fInbox;
};

// Compares the colour alone and leaves out alpha.
bool Same(rgb_color a, rgb_color b)
{
	return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

} // namespace

TEST_F(PictureButtonTest, OneStateShowsOnWhilePressedAndInvokesOnRelease)
{
	BPictureButton* button = Add(B_ONE_STATE_BUTTON);
	Show();
	EXPECT_TRUE(Same(Shown(), kRed));

	// Press and release are sent separately, with a wait between them, so that the pressed state
	// can be seen. By then the picture has changed but no message may have been sent.
	testing_api::MouseDown(fWindow, BPoint(40, 35));
	ASSERT_TRUE(testing_api::WaitForIdle());
	EXPECT_TRUE(Same(Shown(), kGreen));
	EXPECT_EQ(fInbox.Take(kPressed).size(), 0u);
	testing_api::MouseUp(fWindow, BPoint(40, 35));
	ASSERT_TRUE(testing_api::WaitForIdle());
	EXPECT_TRUE(Same(Shown(), kRed));
	std::vector<BMessage> sent = fInbox.Take(kPressed);
	ASSERT_EQ(sent.size(), 1u);
	// The button was on while pressed, yet the message reports off: a one-state button does not
	// keep the value.
	EXPECT_EQ(sent[0].FindInt32("be:value"), B_CONTROL_OFF);
	EXPECT_EQ(ValueOf(button), B_CONTROL_OFF);

	// Released outside: no invocation, the button is off again.
	testing_api::MouseDown(fWindow, BPoint(40, 35));
	// This point lies inside the 200 x 100 window but outside the button, which covers 20 to 59
	// across and 20 to 49 down.
	testing_api::MouseUp(fWindow, BPoint(150, 80));
	ASSERT_TRUE(testing_api::WaitForIdle());
	EXPECT_EQ(fInbox.Take(kPressed).size(), 0u);
	EXPECT_TRUE(Same(Shown(), kRed));
}

TEST_F(PictureButtonTest, TwoStateTogglesOnEachClick)
{
	BPictureButton* button = Add(B_TWO_STATE_BUTTON);
	Show();

	testing_api::Click(fWindow, BPoint(40, 35));
	ASSERT_TRUE(testing_api::WaitForIdle());
	EXPECT_EQ(ValueOf(button), B_CONTROL_ON);
	EXPECT_TRUE(Same(Shown(), kGreen));
	std::vector<BMessage> sent = fInbox.Take(kPressed);
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0].FindInt32("be:value"), B_CONTROL_ON);

	testing_api::Click(fWindow, BPoint(40, 35));
	ASSERT_TRUE(testing_api::WaitForIdle());
	EXPECT_EQ(ValueOf(button), B_CONTROL_OFF);
	EXPECT_TRUE(Same(Shown(), kRed));
	// The inbox was emptied after the first click, so this single message comes from the second
	// one. Turning the button off invokes it just as turning it on does.
	EXPECT_EQ(fInbox.Take(kPressed).size(), 1u);

	// A press released outside leaves the value as it was.
	testing_api::MouseDown(fWindow, BPoint(40, 35));
	testing_api::MouseUp(fWindow, BPoint(150, 80));
	ASSERT_TRUE(testing_api::WaitForIdle());
	EXPECT_EQ(ValueOf(button), B_CONTROL_OFF);
	EXPECT_EQ(fInbox.Take(kPressed).size(), 0u);

	// Space toggles and invokes too while it has the focus.
	{
		// The lock is needed to change the focus, and is given up at the end of the block so that
		// the window can handle the key.
		BAutolock lock(fWindow);
		button->MakeFocus();
	}
	testing_api::TypeKey(fWindow, B_SPACE);
	ASSERT_TRUE(testing_api::WaitForIdle());
	EXPECT_EQ(ValueOf(button), B_CONTROL_ON);
	EXPECT_EQ(fInbox.Take(kPressed).size(), 1u);
}

TEST_F(PictureButtonTest, DisabledPicturesShowAndClicksDoNothing)
{
	BPictureButton* button = Add(B_TWO_STATE_BUTTON);
	std::unique_ptr<BPicture> disabledOff = Solid(kGrey);
	std::unique_ptr<BPicture> disabledOn = Solid(kDark);
	button->SetDisabledOff(disabledOff.get());
	button->SetDisabledOn(disabledOn.get());
	// The button keeps copies.
	EXPECT_NE(button->DisabledOff(), disabledOff.get());
	// Freed before the button is first drawn, so the grey seen below has to come from the button's
	// own copy.
	disabledOff.reset();
	button->SetEnabled(false);
	Show();
	EXPECT_TRUE(Same(Shown(), kGrey));

	testing_api::Click(fWindow, BPoint(40, 35));
	ASSERT_TRUE(testing_api::WaitForIdle());
	EXPECT_EQ(ValueOf(button), B_CONTROL_OFF);
	EXPECT_EQ(fInbox.Take(kPressed).size(), 0u);

	{
		BAutolock lock(fWindow);
		// Being disabled stops clicks but not a change by program. The value now selects the
		// disabled "on" picture.
		button->SetValue(B_CONTROL_ON);
	}
	EXPECT_TRUE(Same(Shown(), kDark));
	{
		BAutolock lock(fWindow);
		button->SetEnabled(true);
	}
	// Enabling keeps the value, so the button goes from the disabled "on" picture to the enabled
	// one.
	EXPECT_TRUE(Same(Shown(), kGreen));
}

TEST_F(PictureButtonTest, ArchiveKeepsPicturesAndBehaviour)
{
	BPictureButton original(BRect(0, 0, 39, 29), "original", fOff.get(), fOn.get(),
	                        new BMessage(kPressed), B_TWO_STATE_BUTTON);
	BMessage archive;
	ASSERT_EQ(original.Archive(&archive), B_OK);
	std::unique_ptr<BArchivable> object(instantiate_object(&archive));
	auto* restored = dynamic_cast<BPictureButton*>(object.get());
	ASSERT_NE(restored, nullptr);
	EXPECT_EQ(restored->Behavior(), uint32(B_TWO_STATE_BUTTON));
	ASSERT_NE(restored->EnabledOn(), nullptr);
	ASSERT_NE(restored->EnabledOff(), nullptr);
	// The original was given no disabled pictures, and the copy must not invent one.
	EXPECT_EQ(restored->DisabledOn(), nullptr);
	// The window will own the button once it is added, so the unique_ptr has to give it up or it
	// would be deleted twice. Doing this after the assertions means that a failed one still frees
	// the object.
	object.release();

	// The restored button draws its pictures.
	restored->MoveTo(20, 20);
	// The archived frame starts at 0, 0. The move to 20, 20 puts the button under the point that
	// Shown() reads and the click hits.
	fWindow->AddChild(restored);
	Show();
	EXPECT_TRUE(Same(Shown(), kRed));
	testing_api::Click(fWindow, BPoint(40, 35));
	ASSERT_TRUE(testing_api::WaitForIdle());
	// Still green after the release, so the restored button really behaves as a two-state one; a
	// one-state button would be red again.
	EXPECT_TRUE(Same(Shown(), kGreen));
}
