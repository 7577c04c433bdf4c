// BTextView: editing through real key and mouse events, layout, the
// change hooks and the modification message, and what it draws.

#include <Autolock.h>
#include <Font.h>
#include <Message.h>
#include <TextView.h>
#include <Window.h>

#include "WindowTestFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

using namespace platform::testing;

namespace {

// Edits BTextView the way a user does and compares the text and selection that result. The usual
// path is to put text, selection and focus in place, send key or mouse events, wait until the
// window is idle, then read back under its lock. Two tables run the same steps over many short
// cases, the second with undo switched on. A window that counts message codes shows which changes
// are reported, and a view that overrides the change hooks shows which calls an edit makes.
// Offsets count bytes of UTF-8, not characters.
const uint32 kModified = 'modf';

// Notes the what codes of the messages it gets.
class CollectingWindow : public BWindow
{
public:
	CollectingWindow() : BWindow(BRect(100, 100, 419, 279), "text view test", B_TITLED_WINDOW, 0) {}

	void MessageReceived(BMessage* message) override
	{
		{
			// Messages arrive in the window's thread while a test counts in its own. The inner
			// block frees fLock again before the base class runs.
			std::lock_guard<std::mutex> guard(fLock);
			fReceived.push_back(message->what);
		}
		BWindow::MessageReceived(message);
	}

	int32 Count(uint32 what)
	{
		std::lock_guard<std::mutex> guard(fLock);
		return int32(std::count(fReceived.begin(), fReceived.end(), what));
	}

private:
	std::mutex fLock;
	std::vector<uint32> fReceived;
};

// Records every call of the change hooks; refuses digits by not passing
// them to the base class.
class HookedTextView : public BTextView
{
public:
	// The text rectangle is in the view's own coordinates, so the frame is moved to the origin
	// first: (10, 10, 209, 109) becomes (0, 0, 199, 99) and then (2, 2, 197, 97).
	HookedTextView(BRect frame)
	    : BTextView(frame, "hooked", frame.OffsetToCopy(0, 0).InsetByCopy(2, 2), B_FOLLOW_NONE,
	                B_WILL_DRAW | B_NAVIGABLE)
	{
	}

	std::vector<std::string> calls;

protected:
	void InsertText(const char* text, int32 length, int32 offset,
	                const text_run_array* runs) override
	{
		std::string inserted(text, size_t(length));
		// Noted before the test for digits, so a refused insertion shows up in calls as well.
		calls.push_back("insert \"" + inserted + "\" at " + std::to_string(offset));
		// One digit refuses the whole insertion: "c1" passed in a single call would lose its "c"
		// too.
		if (inserted.find_first_of("0123456789") != std::string::npos)
			return;
		BTextView::InsertText(text, length, offset, runs);
	}

	void DeleteText(int32 from, int32 to) override
	{
		calls.push_back("delete " + std::to_string(from) + "-" + std::to_string(to));
		BTextView::DeleteText(from, to);
	}
};

class TextViewTest : public WindowTestFixture
{
protected:
	void SetUp() override
	{
		WindowTestFixture::SetUp();
		fWindow = new CollectingWindow;
		// A virtual call, so a derived fixture can put its own view in; this works here because
		// SetUp() runs after the object is fully built.
		fView = MakeView();
		fWindow->AddChild(fView);
		fWindow->Show();
	}

	void TearDown() override
	{
		CloseWindow(fWindow);
		WindowTestFixture::TearDown();
	}

	virtual BTextView* MakeView()
	{
		return new BTextView(BRect(10, 10, 209, 109), "text", BRect(2, 2, 197, 97), B_FOLLOW_NONE,
		                     B_WILL_DRAW | B_NAVIGABLE);
	}

	// The text comes before the selection, because the offsets refer to the new text. The view has
	// the focus afterwards, without which typed keys would not reach it.
	void Prepare(const char* text, int32 start, int32 end)
	{
		BAutolock lock(fWindow);
		fView->SetText(text);
		fView->Select(start, end);
		fView->MakeFocus(true);
	}

	std::string Text()
	{
		BAutolock lock(fWindow);
		return fView->Text();
	}

	std::pair<int32, int32> Selection()
	{
		BAutolock lock(fWindow);
		int32 start, end;
		fView->GetSelection(&start, &end);
		return {start, end};
	}

	// The middle of the line at the character boundary `offset`, in window
	// coordinates.
	BPoint WindowPointAt(int32 offset)
	{
		BAutolock lock(fWindow);
		float height;
		BPoint point = fView->PointAt(offset, &height);
		point.y += floorf(height / 2);
		return fWindow->ConvertFromScreen(fView->ConvertToScreen(point));
	}

	CollectingWindow* fWindow = NULL;
	BTextView* fView = NULL;
};

struct Key
{
	// A character code or a key constant, not a byte: 0xe9 types a character that takes two bytes
	// in the text.
	uint32 key;
	uint32 modifiers;
};

struct KeyCase
{
	// Becomes part of the test's name, so it should hold just letters and digits, and no two rows
	// of a table may share one.
	const char* name;
	const char* text;
	int32 start;
	int32 end;
	std::vector<Key> keys;
	const char* expectedText;
	int32 expectedStart;
	int32 expectedEnd;
};

// Some literals are split after \xa9 because a hex escape takes in every hex digit that follows,
// and "b" is one. In DownThroughShortLineKeepsColumn the caret starts in column 3 of "abcd"; the
// middle line is too short for it, but the column is remembered, and as the last line starts at 7
// the caret ends at 7 + 3 = 10. CutThenPasteAtEnd leaves " def", moves to 4 and pastes 3 bytes
// there, hence 7.
const KeyCase kKeyCases[] = {
    {"TypeAtCaret", "helo", 3, 3, {{'l', 0}}, "hello", 4, 4},
    {"TypeReplacesSelection", "hello world", 0, 5, {{'J', B_SHIFT_KEY}}, "J world", 1, 1},
    {"TypeTwoByteCharacter",
     "ab",
     1,
     1,
     {{0xe9, 0}},
     "a\xc3\xa9"
     "b",
     3,
     3},
    {"BackspaceDeletesPrevious", "abc", 3, 3, {{B_BACKSPACE, 0}}, "ab", 2, 2},
    {"BackspaceAtStartKeepsText", "abc", 0, 0, {{B_BACKSPACE, 0}}, "abc", 0, 0},
    {"BackspaceRemovesWholeCharacter", "a\xc3\xa9", 3, 3, {{B_BACKSPACE, 0}}, "a", 1, 1},
    {"BackspaceRemovesSelection", "abcdef", 1, 4, {{B_BACKSPACE, 0}}, "aef", 1, 1},
    {"DeleteRemovesNext", "abc", 1, 1, {{B_DELETE, 0}}, "ac", 1, 1},
    {"DeleteAtEndKeepsText", "abc", 3, 3, {{B_DELETE, 0}}, "abc", 3, 3},
    {"LeftSkipsWholeCharacter",
     "a\xc3\xa9"
     "b",
     3,
     3,
     {{B_LEFT_ARROW, 0}},
     "a\xc3\xa9"
     "b",
     1,
     1},
    {"RightSkipsWholeCharacter",
     "a\xc3\xa9"
     "b",
     1,
     1,
     {{B_RIGHT_ARROW, 0}},
     "a\xc3\xa9"
     "b",
     3,
     3},
    {"LeftCollapsesSelectionAtStart", "abcdef", 2, 4, {{B_LEFT_ARROW, 0}}, "abcdef", 2, 2},
    {"RightCollapsesSelectionAtEnd", "abcdef", 2, 4, {{B_RIGHT_ARROW, 0}}, "abcdef", 4, 4},
    {"ShiftRightExtends",
     "abc",
     0,
     0,
     {{B_RIGHT_ARROW, B_SHIFT_KEY}, {B_RIGHT_ARROW, B_SHIFT_KEY}},
     "abc",
     0,
     2},
    {"ShiftLeftThenRightShrinksBack",
     "abc",
     3,
     3,
     {{B_LEFT_ARROW, B_SHIFT_KEY}, {B_LEFT_ARROW, B_SHIFT_KEY}, {B_RIGHT_ARROW, B_SHIFT_KEY}},
     "abc",
     2,
     3},
    {"HomeGoesToLineStart", "one\ntwo", 6, 6, {{B_HOME, 0}}, "one\ntwo", 4, 4},
    {"EndGoesToLineEnd", "one\ntwo\nthree", 4, 4, {{B_END, 0}}, "one\ntwo\nthree", 7, 7},
    {"ShiftEndSelectsRestOfLine", "one\ntwo", 1, 1, {{B_END, B_SHIFT_KEY}}, "one\ntwo", 1, 3},
    {"UpKeepsColumn", "abcd\nabcd", 7, 7, {{B_UP_ARROW, 0}}, "abcd\nabcd", 2, 2},
    {"DownThroughShortLineKeepsColumn",
     "abcd\na\nabcd",
     3,
     3,
     {{B_DOWN_ARROW, 0}, {B_DOWN_ARROW, 0}},
     "abcd\na\nabcd",
     10,
     10},
    {"DownOnLastLineGoesToEnd", "ab\ncd", 4, 4, {{B_DOWN_ARROW, 0}}, "ab\ncd", 5, 5},
    {"UpOnFirstLineGoesToStart", "abcd", 2, 2, {{B_UP_ARROW, 0}}, "abcd", 0, 0},
    {"EnterInsertsNewline", "ab", 1, 1, {{B_ENTER, 0}}, "a\nb", 2, 2},
    {"CommandASelectsAll", "abc", 1, 1, {{'a', B_COMMAND_KEY}}, "abc", 0, 3},
    {"CommandLetterWithoutShortcutTypesNothing", "abc", 1, 1, {{'k', B_COMMAND_KEY}}, "abc", 1, 1},
    {"CutThenPasteAtEnd",
     "abc def",
     0,
     3,
     {{'x', B_COMMAND_KEY}, {B_END, 0}, {'v', B_COMMAND_KEY}},
     " defabc",
     7,
     7},
    {"CopyKeepsText",
     "abc",
     0,
     2,
     {{'c', B_COMMAND_KEY}, {B_END, 0}, {'v', B_COMMAND_KEY}},
     "abcab",
     5,
     5},
};

class TextViewKeys : public TextViewTest, public ::testing::WithParamInterface<KeyCase>
{
};

} // namespace

TEST_P(TextViewKeys, EditsAsTheKeysSay)
{
	const KeyCase& c = GetParam();
	Prepare(c.text, c.start, c.end);
	// Typed at once, without waiting in between: what a shortcut causes is
	// handled before the keys that follow it.
	for (const Key& key : c.keys)
		TypeKey(fWindow, key.key, key.modifiers);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Text(), c.expectedText);
	EXPECT_EQ(Selection(), std::make_pair(c.expectedStart, c.expectedEnd));
}

INSTANTIATE_TEST_SUITE_P(Table, TextViewKeys, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
	                         return info.param.name;
                         });

TEST_F(TextViewTest, TypedStringArrivesWhole)
{
	Prepare("", 0, 0);
	TypeString(fWindow, "Hello, World! \xc3\xbc"
	                    "ber");
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Text(), "Hello, World! \xc3\xbc"
	                  "ber");
	// The caret stands behind 19 bytes: 14 up to the second space, 2 for the \xc3\xbc and 3 for
	// "ber".
	EXPECT_EQ(Selection().first, int32(strlen("Hello, World! \xc3\xbc"
	                                          "ber")));
}

TEST_F(TextViewTest, EditCommandsSentToTheWindowReachTheFocusView)
{
	// What an Edit menu item without a target does: it posts to the window.
	Prepare("abc def", 0, 3);
	fWindow->PostMessage(B_COPY);
	// Copy has taken "abc" by then, so selecting all 7 bytes and pasting leaves just "abc".
	fWindow->PostMessage(B_SELECT_ALL);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Selection(), std::make_pair(int32(0), int32(7)));
	fWindow->PostMessage(B_PASTE);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Text(), "abc");
}

TEST_F(TextViewTest, LimitsApplyToTyping)
{
	{
		BAutolock lock(fWindow);
		fView->SetMaxBytes(4);
		fView->DisallowChar('x');
	}
	Prepare("", 0, 0);
	// The refused "x" uses up none of the 4 bytes, so "abcd" fits and "e" is the one turned away.
	TypeString(fWindow, "axbcde");
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Text(), "abcd");

	{
		BAutolock lock(fWindow);
		fView->AllowChar('x');
		fView->SetMaxBytes(-1);
	}
	TypeKey(fWindow, 'x');
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Text(), "abcdx");
}

TEST_F(TextViewTest, ReadOnlyViewIgnoresTypingButSelects)
{
	Prepare("fixed", 0, 0);
	{
		BAutolock lock(fWindow);
		fView->MakeEditable(false);
	}
	TypeString(fWindow, "zz");
	TypeKey(fWindow, B_BACKSPACE);
	TypeKey(fWindow, B_RIGHT_ARROW, B_SHIFT_KEY);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Text(), "fixed");
	EXPECT_EQ(Selection(), std::make_pair(int32(0), int32(1)));
}

TEST_F(TextViewTest, ClickPlacesCaretAndDragSelects)
{
	Prepare("hello world", 0, 0);
	{
		BAutolock lock(fWindow);
		fView->MakeFocus(false);
	}
	Click(fWindow, WindowPointAt(5));
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Selection(), std::make_pair(int32(5), int32(5)));
	{
		BAutolock lock(fWindow);
		EXPECT_TRUE(fView->IsFocus());
	}

	MouseDown(fWindow, WindowPointAt(2));
	MoveMouse(fWindow, WindowPointAt(7));
	MouseUp(fWindow, WindowPointAt(8));
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Selection(), std::make_pair(int32(2), int32(8)));

	// The end that stays put is where the drag began, at 2, not the far end at 8; so 2-8 becomes
	// 1-2.
	Click(fWindow, WindowPointAt(1), 1, B_PRIMARY_MOUSE_BUTTON, B_SHIFT_KEY);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Selection(), std::make_pair(int32(1), int32(2)));

	Click(fWindow, WindowPointAt(8), 2);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Selection(), std::make_pair(int32(6), int32(11)));
}

TEST_F(TextViewTest, ClickOnSecondLineAndPastTheEnd)
{
	Prepare("first\nsecond", 0, 0);
	Click(fWindow, WindowPointAt(9));
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Selection(), std::make_pair(int32(9), int32(9)));

	// 12 is the end of the text: 5 bytes, a newline and 6 more. A click below the last line goes
	// there.
	BPoint belowText = WindowPointAt(12);
	belowText.y += 40;
	Click(fWindow, belowText);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Selection(), std::make_pair(int32(12), int32(12)));
}

TEST_F(TextViewTest, WordWrapBreaksAtSpacesWithinTheTextRect)
{
	BAutolock lock(fWindow);
	const char* text = "the quick brown fox jumps over the lazy dog again and again";
	fView->SetText(text);
	float width = fView->TextRect().Width();
	ASSERT_GT(fView->CountLines(), 1);
	// The space a line breaks at stays on the line above, so it is the byte before the next line's
	// start. The first line has no such byte and is left out of that check.
	for (int32 line = 0; line < fView->CountLines(); line++) {
		EXPECT_LE(fView->LineWidth(line), width) << "line " << line;
		if (line > 0) {
			EXPECT_EQ(fView->ByteAt(fView->OffsetAt(line) - 1), ' ') << "line " << line;
		}
	}
	EXPECT_EQ(fView->LineAt(int32(strlen(text))), fView->CountLines() - 1);

	fView->SetWordWrap(false);
	EXPECT_EQ(fView->CountLines(), 1);
	EXPECT_FLOAT_EQ(fView->LineWidth(0), be_plain_font->StringWidth(text));

	// The lines start at 0, 4, 5 and 9; the newline at the end opens an empty fourth line.
	fView->SetText("one\n\ntwo\n");
	EXPECT_EQ(fView->CountLines(), 4);
	EXPECT_EQ(fView->OffsetAt(3), 9);
}

TEST(TextView, TextAndPreferredSizeWithoutAWindow)
{
	BTextView view(BRect(0, 0, -1, -1), "loose", BRect(3, 4, 102, 20), B_FOLLOW_NONE, 0);
	EXPECT_STREQ(view.Text(), "");
	view.SetText(NULL);
	EXPECT_STREQ(view.Text(), "");
	EXPECT_EQ(view.ByteAt(0), 0);
	// An offset before the start of the text gives 0 instead of a failure.
	EXPECT_EQ(view.ByteAt(-1), 0);

	view.SetText("a\nb\nc");
	font_height fh;
	be_plain_font->GetHeight(&fh);
	// Lines are whole pixels: the rounded-up ascent, then the descent below it.
	float lineHeight = ceilf(fh.ascent) + ceilf(fh.descent + fh.leading);
	float width, height;
	view.GetPreferredSize(&width, &height);
	// The text rectangle's width of 99 with its left inset of 3 kept on both sides makes 105.
	EXPECT_FLOAT_EQ(width, 3 + 99 + 3);
	// Three lines with the top inset of 4 above and below, less one because a view's height is one
	// short of its rows of pixels: lines of 15 would give 52.
	EXPECT_FLOAT_EQ(height, 4 + 3 * lineHeight + 4 - 1);

	view.Insert(1, "xy", 2);
	view.Delete(0, 1);
	EXPECT_STREQ(view.Text(), "xy\nb\nc");
	// 100 is past the end and is cut back to the text's length, 6.
	view.Select(1, 100);
	int32 start, end;
	view.GetSelection(&start, &end);
	EXPECT_EQ(start, 1);
	EXPECT_EQ(end, view.TextLength());
}

TEST_F(TextViewTest, UserChangesSendTheModificationMessage)
{
	{
		BAutolock lock(fWindow);
		fView->SetModificationMessage(new BMessage(kModified));
		fView->SetText("set by the program");
	}
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(fWindow->Count(kModified), 0);

	Prepare("ab", 2, 2);
	TypeKey(fWindow, 'c');
	TypeKey(fWindow, B_LEFT_ARROW);
	TypeKey(fWindow, B_BACKSPACE);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Text(), "ac");
	// The "c" and the Backspace count; moving the caret changes no text and sends nothing.
	EXPECT_EQ(fWindow->Count(kModified), 2);
}

class HookedTextViewTest : public TextViewTest
{
protected:
	BTextView* MakeView() override { return new HookedTextView(BRect(10, 10, 209, 109)); }
	HookedTextView* Hooked() { return static_cast<HookedTextView*>(fView); }
};

TEST_F(HookedTextViewTest, EveryChangeGoesThroughTheHooks)
{
	Prepare("ab", 2, 2);
	TypeString(fWindow, "c1");
	TypeKey(fWindow, B_BACKSPACE);
	ASSERT_TRUE(WaitForIdle());
	BAutolock lock(fWindow);
	EXPECT_STREQ(fView->Text(), "ab");
	// The first entry comes from Prepare(): SetText() goes through the hook too, and with nothing
	// to remove there is no delete before it. Had the refused "1" moved the caret, Backspace would
	// delete 3-4 and not 2-3.
	const std::vector<std::string> expected = {"insert \"ab\" at 0", "insert \"c\" at 2",
	                                           "insert \"1\" at 3", "delete 2-3"};
	EXPECT_EQ(Hooked()->calls, expected);
}

TEST_F(TextViewTest, CaretAndSelectionShowOnlyWithFocus)
{
	const rgb_color black = {0, 0, 0, 255};
	const rgb_color white = ui_color(B_DOCUMENT_BACKGROUND_COLOR);
	Prepare("", 0, 0);
	BPoint caret = WindowPointAt(0);
	EXPECT_EQ(PixelAt(fWindow, caret), black);
	{
		BAutolock lock(fWindow);
		fView->MakeFocus(false);
	}
	EXPECT_EQ(PixelAt(fWindow, caret), white);

	// Typed text is drawn; selected, its background is no longer the
	// document colour, but the line past its end still is.
	Prepare("", 0, 0);
	BPoint start = WindowPointAt(0);
	TypeString(fWindow, "WWW");
	ASSERT_TRUE(WaitForIdle());
	BPoint end = WindowPointAt(3);
	BRect line(start.x, start.y - 4, floorf(end.x) - 2, start.y + 4);
	Image typed = Capture(fWindow);
	EXPECT_TRUE(typed.Extent(white, line).IsValid());

	TypeKey(fWindow, 'a', B_COMMAND_KEY);
	Image selected = Capture(fWindow);
	EXPECT_LT(selected.CountPixels(white, line), typed.CountPixels(white, line) / 2);
	BRect pastText(floorf(end.x) + 4, start.y - 4, floorf(end.x) + 30, start.y + 4);
	// Integer sizes are one less than the pixels: here 27 x 9 = 243, all still in the document
	// colour.
	EXPECT_EQ(selected.CountPixels(white, pastText),
	          (pastText.IntegerWidth() + 1) * (pastText.IntegerHeight() + 1));
}

// #pragma mark - Undo

namespace {

// One key for both directions: pressed after an undo, it does the edit again.
const Key kUndoKey = {'z', B_COMMAND_KEY};

// UndoBackspacesOverTypedAndOldText removes the typed "d" and then the old "c"; undo brings back
// just the "c", selected as 2-3, since the "d" wasn't in the text before the edit. In
// OnlyTheLastEditIsKept the first undo takes "!" away and the second puts it back, instead of
// reaching the earlier cut.
const KeyCase kUndoCases[] = {
    {"UndoTakesBackARunOfTyping", "ab", 2, 2, {{'c', 0}, {'d', 0}, {'e', 0}, kUndoKey}, "ab", 2, 2},
    {"UndoTwiceRedoesTheTyping",
     "ab",
     2,
     2,
     {{'c', 0}, {'d', 0}, kUndoKey, kUndoKey},
     "abcd",
     4,
     4},
    {"UndoThriceIsUndoAgain", "ab", 2, 2, {{'c', 0}, kUndoKey, kUndoKey, kUndoKey}, "ab", 2, 2},
    {"UndoTypingRestoresTheReplacedSelection",
     "hello world",
     0,
     5,
     {{'J', B_SHIFT_KEY}, {'o', 0}, kUndoKey},
     "hello world",
     0,
     5},
    {"UndoBackspacesOverTypedAndOldText",
     "abc",
     3,
     3,
     {{'d', 0}, {B_BACKSPACE, 0}, {B_BACKSPACE, 0}, kUndoKey},
     "abc",
     2,
     3},
    {"UndoForwardDeletes", "abcd", 1, 1, {{B_DELETE, 0}, {B_DELETE, 0}, kUndoKey}, "abcd", 1, 3},
    {"UndoCut", "abc def", 0, 3, {{'x', B_COMMAND_KEY}, kUndoKey}, "abc def", 0, 3},
    {"RedoCut", "abc def", 0, 3, {{'x', B_COMMAND_KEY}, kUndoKey, kUndoKey}, " def", 0, 0},
    {"UndoPaste",
     "abc",
     0,
     1,
     {{'c', B_COMMAND_KEY}, {B_END, 0}, {'v', B_COMMAND_KEY}, kUndoKey},
     "abc",
     3,
     3},
    {"CaretMoveStartsANewEdit",
     "ab",
     2,
     2,
     {{'x', 0}, {B_LEFT_ARROW, 0}, {'y', 0}, kUndoKey},
     "abx",
     2,
     2},
    {"OnlyTheLastEditIsKept",
     "abc def",
     0,
     3,
     {{'x', B_COMMAND_KEY}, {B_END, 0}, {'!', B_SHIFT_KEY}, kUndoKey, kUndoKey},
     " def!",
     5,
     5},
};

class TextViewUndoKeys : public TextViewTest, public ::testing::WithParamInterface<KeyCase>
{
};

} // namespace

TEST_P(TextViewUndoKeys, CommandZUndoesTheLastEdit)
{
	const KeyCase& c = GetParam();
	Prepare(c.text, c.start, c.end);
	{
		BAutolock lock(fWindow);
		fView->SetDoesUndo(true);
	}
	for (const Key& key : c.keys)
		TypeKey(fWindow, key.key, key.modifiers);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Text(), c.expectedText);
	EXPECT_EQ(Selection(), std::make_pair(c.expectedStart, c.expectedEnd));
}

INSTANTIATE_TEST_SUITE_P(Table, TextViewUndoKeys, ::testing::ValuesIn(kUndoCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
	                         return info.param.name;
                         });

TEST_F(TextViewTest, UndoIsOffUntilAsked)
{
	Prepare("ab", 2, 2);
	{
		BAutolock lock(fWindow);
		EXPECT_FALSE(fView->DoesUndo());
	}
	TypeKey(fWindow, 'c');
	TypeKey(fWindow, 'z', B_COMMAND_KEY);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Text(), "abc");
	BAutolock lock(fWindow);
	// Starts as true, so that the false below shows UndoState() writes the value even with nothing
	// to undo.
	bool isRedo = true;
	EXPECT_EQ(fView->UndoState(&isRedo), B_UNDO_UNAVAILABLE);
	EXPECT_FALSE(isRedo);
}

TEST_F(TextViewTest, UndoStateNamesTheEditAndItsDirection)
{
	Prepare("abc def", 0, 3);
	{
		BAutolock lock(fWindow);
		fView->SetDoesUndo(true);
		fView->SetModificationMessage(new BMessage(kModified));
	}
	auto state = [this](bool* isRedo) {
		BAutolock lock(fWindow);
		return fView->UndoState(isRedo);
	};
	bool isRedo = true;
	EXPECT_EQ(state(&isRedo), B_UNDO_UNAVAILABLE);

	TypeKey(fWindow, 'x', B_COMMAND_KEY);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(state(&isRedo), B_UNDO_CUT);
	EXPECT_FALSE(isRedo);

	// What an Edit menu's Undo item without a target does.
	fWindow->PostMessage(B_UNDO);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Text(), "abc def");
	EXPECT_EQ(state(&isRedo), B_UNDO_CUT);
	// The kind of edit stays the same after an undo; the flag alone tells that the next one is a
	// redo.
	EXPECT_TRUE(isRedo);
	// The cut and its undo are both changes made by the user.
	EXPECT_EQ(fWindow->Count(kModified), 2);

	// The undo left 0-3 selected, so End moves to 7 first; pasting there gives "abc defabc" and
	// replaces nothing.
	TypeKey(fWindow, B_END);
	TypeKey(fWindow, 'v', B_COMMAND_KEY);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(state(&isRedo), B_UNDO_PASTE);
	EXPECT_FALSE(isRedo);

	TypeKey(fWindow, 'q', 0);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(state(&isRedo), B_UNDO_TYPING);

	{
		BAutolock lock(fWindow);
		fView->SelectAll();
		// Called by the program, yet it can be undone: Clear() has an undo state of its own, while
		// Delete() drops the undo.
		fView->Clear();
		EXPECT_EQ(fView->UndoState(&isRedo), B_UNDO_CLEAR);
		fView->Undo();
		EXPECT_STREQ(fView->Text(), "abc defabcq");
	}
}

TEST_F(TextViewTest, ProgramChangesDropTheUndo)
{
	const std::vector<std::pair<const char*, std::function<void(BTextView*)>>> changes = {
	    {"SetText", [](BTextView* view) { view->SetText("new"); }},
	    {"Insert", [](BTextView* view) { view->Insert(0, "<", 1); }},
	    {"Delete", [](BTextView* view) { view->Delete(0, 1); }},
	    {"SetDoesUndoOff",
	     [](BTextView* view) {
		     view->SetDoesUndo(false);
		     // Switched on again so that Command-Z is live below and finds the edit gone.
		     view->SetDoesUndo(true);
	     }},
	};
	for (const auto& change : changes) {
		SCOPED_TRACE(change.first);
		Prepare("ab", 2, 2);
		{
			BAutolock lock(fWindow);
			fView->SetDoesUndo(true);
		}
		TypeKey(fWindow, 'c');
		ASSERT_TRUE(WaitForIdle());
		std::string changed;
		{
			BAutolock lock(fWindow);
			change.second(fView);
			// Read under the same lock as the change, so nothing can come in between. For Insert
			// it is "<abc", which Command-Z must leave alone.
			changed = fView->Text();
			EXPECT_EQ(fView->UndoState(NULL), B_UNDO_UNAVAILABLE);
		}
		TypeKey(fWindow, 'z', B_COMMAND_KEY);
		ASSERT_TRUE(WaitForIdle());
		EXPECT_EQ(Text(), changed);
	}
}

TEST_F(HookedTextViewTest, UndoSkipsAnEditTheHookRefused)
{
	Prepare("ab", 2, 2);
	{
		BAutolock lock(fWindow);
		fView->SetDoesUndo(true);
	}
	// The hook refuses the digit, so nothing is there to take back.
	TypeString(fWindow, "c1");
	TypeKey(fWindow, 'z', B_COMMAND_KEY);
	ASSERT_TRUE(WaitForIdle());
	// The "c" stays as well: Command-Z does not fall back to the typing before the refused digit.
	EXPECT_EQ(Text(), "abc");
}

TEST_F(TextViewTest, ReadOnlyViewIgnoresUndo)
{
	Prepare("ab", 2, 2);
	{
		BAutolock lock(fWindow);
		fView->SetDoesUndo(true);
	}
	TypeKey(fWindow, 'c');
	ASSERT_TRUE(WaitForIdle());
	{
		BAutolock lock(fWindow);
		// Made read-only after the edit, so there is something that undo could take back and must
		// not.
		fView->MakeEditable(false);
	}
	TypeKey(fWindow, 'z', B_COMMAND_KEY);
	ASSERT_TRUE(WaitForIdle());
	EXPECT_EQ(Text(), "abc");
}
