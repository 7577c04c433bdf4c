// BTextControl: its field child, the divider, invoking on Enter and on
// leaving a changed field, modification messages, the disabled state and
// its look.

#include <Autolock.h>
#include <Font.h>
#include <Looper.h>
#include <Message.h>
#include <TextControl.h>
#include <TextView.h>
#include <Window.h>

#include "WindowTestFixture.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

using namespace platform::testing;

namespace {

// Runs BTextControl in a real window and checks what a user would cause: keys and clicks go in
// through the fixture's helpers, WaitForIdle() lets the window work them off, and the results are
// read back. Two controls send their invocation messages to a looper with its own thread, where
// tests count them by what code. Views are touched under the window's lock, but the lock is given
// up before typing and waiting, because the window needs it to handle those events.
const uint32 kInvoked = 'invk';
const uint32 kModified = 'modf';

// Keeps a copy of every message it gets.
class Collector : public BLooper
{
public:
	Collector() : BLooper("collector") {}

	void MessageReceived(BMessage* message) override
	{
		// The looper's thread adds here while the test's thread reads in Messages(), so both hold
		// fLock.
		std::lock_guard<std::mutex> guard(fLock);
		// A copy is needed because the looper deletes the message once it has been handled.
		fMessages.push_back(*message);
	}

	std::vector<BMessage> Messages(uint32 what)
	{
		std::lock_guard<std::mutex> guard(fLock);
		std::vector<BMessage> found;
		for (const BMessage& message : fMessages) {
			if (message.what == what)
				found.push_back(message);
		}
		return found;
	}

private:
	std::mutex fLock;
	std::vector<BMessage> fMessages;
};

// Notes the key byte of the window's current message when it invokes.
class KeyNotingControl : public BTextControl
{
public:
	KeyNotingControl(BRect frame, const char* name)
	    : BTextControl(frame, name, "Name:", "", new BMessage(kInvoked))
	{
	}

	status_t Invoke(BMessage* message = NULL) override
	{
		BMessage* current = Window()->CurrentMessage();
		int8 byte = 0;
		// Leaves out an invocation with a message of its own. CurrentMessage() is NULL when the
		// window is handling nothing, so that is tested before the message is read.
		if (message == NULL && current != NULL && current->what == B_KEY_DOWN &&
		    current->FindInt8("byte", &byte) == B_OK)
			invokingBytes.push_back(byte);
		return BTextControl::Invoke(message);
	}

	// Filled in the window's thread, so tests read it under the window's lock.
	std::vector<int8> invokingBytes;
};

class TextControlTest : public WindowTestFixture
{
protected:
	void SetUp() override
	{
		WindowTestFixture::SetUp();
		fCollector = new Collector;
		fCollector->Run();
		fWindow = new BWindow(BRect(100, 100, 399, 199), "text control test", B_TITLED_WINDOW, 0);
		fFirst = new KeyNotingControl(BRect(10, 10, 249, 30), "first");
		fSecond = new BTextControl(BRect(10, 40, 249, 60), "second", "Second:", "two",
		                           new BMessage(kInvoked));
		fWindow->AddChild(fFirst);
		fWindow->AddChild(fSecond);
		// Without a target set, the controls would send to their window and the collector would
		// stay empty.
		fFirst->SetTarget(fCollector);
		fSecond->SetTarget(fCollector);
		fWindow->Show();
	}

	void TearDown() override
	{
		// The window goes first, so no control is left that could send to the collector.
		CloseWindow(fWindow);
		// Quit() wants the looper locked and also deletes it, so there is no delete and no unlock
		// after it.
		if (fCollector->Lock())
			fCollector->Quit();
		WindowTestFixture::TearDown();
	}

	std::string TextOf(BTextControl* control)
	{
		BAutolock lock(fWindow);
		return control->Text();
	}

	Collector* fCollector = NULL;
	BWindow* fWindow = NULL;
	KeyNotingControl* fFirst = NULL;
	BTextControl* fSecond = NULL;
};

} // namespace

TEST_F(TextControlTest, TextLivesInTheNamedChild)
{
	BAutolock lock(fWindow);
	BTextView* field = dynamic_cast<BTextView*>(fSecond->FindView("_input_"));
	ASSERT_NE(field, nullptr);
	EXPECT_EQ(field, fSecond->TextView());
	EXPECT_EQ(field->Parent(), fSecond);
	EXPECT_STREQ(fSecond->Text(), "two");

	fSecond->SetText("changed");
	EXPECT_STREQ(field->Text(), "changed");
	field->SetText("");
	EXPECT_STREQ(fSecond->Text(), "");
}

TEST_F(TextControlTest, EnterInvokesWithTheKeyAsCurrentMessage)
{
	{
		BAutolock lock(fWindow);
		fFirst->MakeFocus(true);
		// Focus given to the control lands on its field, not on the control itself.
		EXPECT_TRUE(fFirst->TextView()->IsFocus());
	}
	TypeString(fWindow, "Ada");
	TypeKey(fWindow, B_ENTER);
	ASSERT_TRUE(WaitForIdle());

	EXPECT_EQ(TextOf(fFirst), "Ada");
	std::vector<BMessage> invoked = fCollector->Messages(kInvoked);
	ASSERT_EQ(invoked.size(), 1u);
	void* source = NULL;
	EXPECT_EQ(invoked[0].FindPointer("source", &source), B_OK);
	// A void pointer carries no type, so the cast picks the address of the BControl part; other
	// base classes may lie at other addresses.
	EXPECT_EQ(source, static_cast<BControl*>(fFirst));
	EXPECT_TRUE(invoked[0].HasInt64("when"));
	BAutolock lock(fWindow);
	EXPECT_EQ(fFirst->invokingBytes, std::vector<int8>{B_ENTER});
}

TEST_F(TextControlTest, TabMovesOnAndInvokesOnlyForChangedText)
{
	{
		BAutolock lock(fWindow);
		fFirst->MakeFocus(true);
	}
	TypeString(fWindow, "x");
	TypeKey(fWindow, B_TAB);
	ASSERT_TRUE(WaitForIdle());
	{
		BAutolock lock(fWindow);
		EXPECT_TRUE(fSecond->TextView()->IsFocus());
		// The field selects its text when it gets the focus.
		int32 start, end;
		fSecond->TextView()->GetSelection(&start, &end);
		EXPECT_EQ(start, 0);
		EXPECT_EQ(end, 3);
	}
	EXPECT_EQ(fCollector->Messages(kInvoked).size(), 1u);

	// Leaves the second field with "two" untouched, so the count stays at the 1 from the first
	// field.
	TypeKey(fWindow, B_TAB);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(fCollector->Messages(kInvoked).size(), 1u);
	EXPECT_EQ(TextOf(fSecond), "two");
}

TEST_F(TextControlTest, FieldStaysOneLineAndReportsModifications)
{
	{
		BAutolock lock(fWindow);
		fSecond->SetModificationMessage(new BMessage(kModified));
		// Set by the program after the modification message is in place, yet it isn't among the 3
		// reports counted below.
		fSecond->SetText("");
		fSecond->MakeFocus(true);
	}
	TypeString(fWindow, "ab");
	TypeKey(fWindow, B_ENTER);
	TypeKey(fWindow, B_BACKSPACE);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(TextOf(fSecond), "a");
	// Typing "a" and "b" gives 2 and Backspace 1; Enter invokes but changes no text, so it adds
	// none.
	EXPECT_EQ(fCollector->Messages(kModified).size(), 3u);
	EXPECT_EQ(fCollector->Messages(kInvoked).size(), 1u);
}

TEST_F(TextControlTest, DisabledFieldTakesNoInputAndLooksGrey)
{
	const rgb_color white = ui_color(B_DOCUMENT_BACKGROUND_COLOR);
	BPoint inField;
	{
		BAutolock lock(fWindow);
		BRect frame = fSecond->TextView()->Frame();
		// Three pixels in from the field's top right corner, away from the short text. One
		// conversion is enough, as the control is a direct child of the window.
		inField = fSecond->ConvertToParent(BPoint(frame.right - 3, frame.top + 3));
	}
	// Proves the point is plain background while enabled; otherwise the difference checked at the
	// end would mean nothing.
	EXPECT_EQ(PixelAt(fWindow, inField), white);
	{
		BAutolock lock(fWindow);
		fSecond->SetEnabled(false);
		// Starts from the first control, so that Tab would move to the second if it still took the
		// focus.
		fFirst->MakeFocus(true);
	}
	TypeKey(fWindow, B_TAB);
	TypeString(fWindow, "q");
	Click(fWindow, inField);
	TypeString(fWindow, "r");
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(TextOf(fSecond), "two");
	EXPECT_NE(PixelAt(fWindow, inField), white);
	BAutolock lock(fWindow);
	EXPECT_FALSE(fSecond->TextView()->IsEditable());
	EXPECT_FALSE(fSecond->TextView()->IsFocus());
}

TEST_F(TextControlTest, DividerPlacesTheFieldAndSurvivesResizing)
{
	BAutolock lock(fWindow);
	BView* field = fSecond->TextView();
	fSecond->SetDivider(60);
	BRect before = field->Frame();
	EXPECT_GE(before.left, 60);
	fSecond->SetDivider(100);
	BRect after = field->Frame();
	// The divider moves from 60 to 100, so the left edge goes 40 to the right while the right edge
	// stays.
	EXPECT_FLOAT_EQ(after.left - before.left, 40);
	EXPECT_FLOAT_EQ(after.right, before.right);

	fSecond->ResizeBy(50, 0);
	EXPECT_FLOAT_EQ(fSecond->Divider(), 100);
	EXPECT_FLOAT_EQ(field->Frame().left, after.left);
	EXPECT_FLOAT_EQ(field->Frame().right, after.right + 50);
}

TEST_F(TextControlTest, PreferredSizeFollowsLabelAndFont)
{
	BTextControl shortLabel(BRect(0, 0, -1, -1), "a", "Id", "", NULL);
	BTextControl longLabel(BRect(0, 0, -1, -1), "b", "A much longer label", "", NULL);
	float shortWidth, shortHeight, longWidth, longHeight;
	shortLabel.GetPreferredSize(&shortWidth, &shortHeight);
	longLabel.GetPreferredSize(&longWidth, &longHeight);
	// Each label width is rounded up to whole pixels before subtracting; rounding the difference
	// instead could be off by one.
	float labelDifference = ceilf(be_plain_font->StringWidth("A much longer label")) -
	                        ceilf(be_plain_font->StringWidth("Id"));
	EXPECT_FLOAT_EQ(longWidth - shortWidth, labelDifference);
	EXPECT_GT(shortWidth, be_plain_font->StringWidth("Id") + 40);
	EXPECT_FLOAT_EQ(shortHeight, longHeight);
	// A new label (a translation, say) moves a divider nobody set.
	BTextControl relabelled(BRect(0, 0, -1, -1), "c", "Id", "", NULL);
	relabelled.SetLabel("A much longer label");
	float relabelledWidth;
	relabelled.GetPreferredSize(&relabelledWidth, NULL);
	EXPECT_FLOAT_EQ(relabelledWidth, longWidth);

	font_height fh;
	be_plain_font->GetHeight(&fh);
	float text = fh.ascent + fh.descent;
	EXPECT_GT(shortHeight, text + 2);
	EXPECT_LT(shortHeight, 2 * text);

	// Placed later at its preferred size, the field fits the text's line.
	shortLabel.ResizeTo(shortWidth, shortHeight);
	BTextView* field = shortLabel.TextView();
	// A BRect's height is one less than its rows of pixels, hence the + 1.
	EXPECT_GE(field->Bounds().Height() + 1, field->LineHeight());
	EXPECT_GT(field->Frame().left, be_plain_font->StringWidth("Id"));
}

TEST_F(TextControlTest, DrawsLabelAndFocusedBorder)
{
	const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	const rgb_color focus = ui_color(B_KEYBOARD_NAVIGATION_COLOR);
	BRect labelArea;
	BPoint borderTop;
	{
		BAutolock lock(fWindow);
		BRect frame = fSecond->Frame();
		labelArea = BRect(frame.left, frame.top, frame.left + fSecond->Divider() - 1, frame.bottom);
		BRect field = fSecond->TextView()->Frame();
		// One pixel above the field's frame, where the control itself draws the border, and 10 in
		// from the corner.
		borderTop = fSecond->ConvertToParent(BPoint(field.left + 10, field.top - 1));
	}
	Image image = Capture(fWindow);
	EXPECT_TRUE(image.Extent(panel, labelArea).IsValid());
	EXPECT_NE(image.Pixel(int32(borderTop.x), int32(borderTop.y)), focus);
	{
		BAutolock lock(fWindow);
		fSecond->MakeFocus(true);
	}
	EXPECT_EQ(PixelAt(fWindow, borderTop), focus);
}

// An archived control comes back as a text control with its text, label,
// divider, messages and enabled state, and with one field only.
TEST_F(TextControlTest, ArchiveRebuildsTheControl)
{
	BMessage archive;
	{
		BAutolock lock(fWindow);
		// The values set here differ from what SetUp() gave the control, so a copy that missed one
		// would fail.
		fSecond->SetDivider(80);
		fSecond->SetText("typed");
		fSecond->SetModificationMessage(new BMessage('modi'));
		fSecond->SetEnabled(false);
		ASSERT_EQ(fSecond->Archive(&archive), B_OK);
	}
	// The caller owns the new object; the cast pointer below refers to the same one and must not
	// be deleted.
	std::unique_ptr<BArchivable> object(instantiate_object(&archive));
	BTextControl* copy = dynamic_cast<BTextControl*>(object.get());
	ASSERT_NE(copy, nullptr);
	EXPECT_STREQ(copy->Name(), "second");
	EXPECT_STREQ(copy->Label(), "Second:");
	EXPECT_STREQ(copy->Text(), "typed");
	EXPECT_EQ(copy->Divider(), 80);
	ASSERT_NE(copy->Message(), nullptr);
	EXPECT_EQ(copy->Message()->what, kInvoked);
	ASSERT_NE(copy->ModificationMessage(), nullptr);
	EXPECT_EQ(copy->ModificationMessage()->what, uint32('modi'));
	EXPECT_FALSE(copy->IsEnabled());
	EXPECT_FALSE(copy->TextView()->IsEditable());
	EXPECT_EQ(copy->CountChildren(), 1);

	// Enabling the copy must give back both editing and Tab navigation to its field.
	copy->SetEnabled(true);
	EXPECT_TRUE(copy->TextView()->IsEditable());
	EXPECT_NE(copy->TextView()->Flags() & B_NAVIGABLE, 0u);
}
