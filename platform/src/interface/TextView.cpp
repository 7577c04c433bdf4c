/*
 * An editable, single-font UTF-8 text view: it keeps the text as one string of bytes and a table
 * of display lines, each with its start offset and pixel width. Edits from the keyboard, clipboard
 * and undo end in InsertText() or DeleteText(), which change the string, shift the selection,
 * count the change in fChanges, rebuild the line table and invalidate. Geometry, hit testing,
 * scrolling and drawing read that table, so it has to be rebuilt before any of them runs on
 * changed text. The selection is an anchor and a caret in bytes, in either order. fChanges also
 * tells whether the one undo record still fits the text and whether a key or command modified it.
 */
#include <TextView.h>

#include <Clipboard.h>
#include <Message.h>
#include <ScrollBar.h>
#include <Window.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// UTF-8 bytes after a character's first have the form 10xxxxxx; stepping over them keeps offsets
// on character boundaries.
bool isContinuation(char byte)
{
	return (uchar(byte) & 0xc0) == 0x80;
}

// Bytes from 0x80 up count as word bytes, so a non-ASCII character belongs to a word whichever of
// its bytes is tested.
bool isWordByte(char byte)
{
	uchar c = uchar(byte);
	return c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
	       (c >= 'A' && c <= 'Z');
}

// The code point of the UTF-8 character at `text` (of at most `length`
// bytes); malformed input gives its first byte.
uint32 decodeCharacter(const char* text, int32 length, int32* used)
{
	// The caller must pass at least one byte. `used` comes back as 1 or more, so a loop that
	// advances by it ends even on malformed input.
	uchar first = uchar(text[0]);
	// A stray continuation byte (0x80 to 0xbf) falls through to a count of 1 and stands for
	// itself.
	int32 count = first < 0x80 ? 1 : first >= 0xf0 ? 4 : first >= 0xe0 ? 3 : first >= 0xc0 ? 2 : 1;
	if (count > length) {
		*used = 1;
		return first;
	}
	// The shift masks off the length bits of the first byte: for two bytes 0x7f >> 2 is 0x1f. So
	// C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xe9.
	uint32 value = count == 1 ? first : first & (0x7f >> count);
	for (int32 i = 1; i < count; i++) {
		if (!isContinuation(text[i])) {
			*used = 1;
			return first;
		}
		value = (value << 6) | (uchar(text[i]) & 0x3f);
	}
	*used = count;
	return value;
}

} // namespace

BTextView::BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
                     uint32 flags)
    : BView(frame, name, resizingMode, flags)
{
	_InitData(textRect, NULL, NULL);
}

BTextView::BTextView(BRect frame, const char* name, BRect textRect, const BFont* initialFont,
                     const rgb_color* initialColor, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags)
{
	_InitData(textRect, initialFont, initialColor);
}

// Shared by both constructors. The font, its heights, the text rect and the wrap flag must be set
// before _Relayout(), which reads them.
void BTextView::_InitData(BRect textRect, const BFont* font, const rgb_color* color)
{
	fTextRect = textRect;
	fFont = font != NULL ? *font : *be_plain_font;
	fTextColor = color != NULL ? *color : ui_color(B_DOCUMENT_TEXT_COLOR);
	fAnchor = fCaret = 0;
	fGoalX = 0;
	fHasGoalX = false;
	fEditable = true;
	fSelectable = true;
	fWordWrap = true;
	fStylable = false;
	fAutoindent = false;
	fAlignment = B_ALIGN_LEFT;
	// INT32_MAX stands for no limit, as in SetMaxBytes().
	fMaxBytes = INT32_MAX;
	fModificationMessage = NULL;
	fTracking = false;
	fTrackClicks = 1;
	fTrackOrigin = fTrackOriginEnd = 0;
	fChanges = 0;
	fDoesUndo = false;
	fUndoState = B_UNDO_UNAVAILABLE;
	fUndoIsRedo = false;
	fUndoOffset = 0;
	fUndoChanges = 0;

	BView::SetFont(&fFont);
	rgb_color background = ui_color(B_DOCUMENT_BACKGROUND_COLOR);
	SetViewColor(background);
	SetLowColor(background);
	SetHighColor(fTextColor);

	font_height height;
	fFont.GetHeight(&height);
	fAscent = ceilf(height.ascent);
	// The baseline sits on a whole pixel below the rounded-up ascent, so the
	// descent is counted from there: the last line's descenders stay inside.
	fLineHeight = fAscent + ceilf(height.descent + height.leading);
	// Even empty text gets one line here. GoToLine(), PointAt() and others index fLines without
	// checking for an empty table, so it must not stay empty after a layout.
	_Relayout(0);
}

BTextView::~BTextView()
{
	// The view owns the message given to SetModificationMessage().
	delete fModificationMessage;
}

// #pragma mark - Hooks

void BTextView::AttachedToWindow()
{
	BView::AttachedToWindow();
	_UpdateScrollBars();
}

void BTextView::DetachedFromWindow()
{
	// A drag still going on ends here, so later mouse moves don't extend the selection.
	fTracking = false;
	BView::DetachedFromWindow();
}

void BTextView::WindowActivated(bool active)
{
	// The selection's tint and the caret both depend on whether the window is active, so they need
	// drawing again.
	BView::WindowActivated(active);
	Invalidate();
}

void BTextView::MakeFocus(bool focus)
{
	BView::MakeFocus(focus);
	Invalidate();
}

void BTextView::FrameResized(float newWidth, float newHeight)
{
	// Lines wrap at the width of fTextRect, not of the frame, so a resize changes what the scroll
	// bars show but no line break.
	BView::FrameResized(newWidth, newHeight);
	_UpdateScrollBars();
}

void BTextView::ScrollTo(BPoint where)
{
	BView::ScrollTo(where);
	BScrollBar::_TargetScrolled(this);
}

void BTextView::TargetedByScrollView(BScrollView* scrollView)
{
	BView::TargetedByScrollView(scrollView);
	_UpdateScrollBars();
}

void BTextView::MessageReceived(BMessage* message)
{
	// Remembered to see afterwards whether the command changed the text: a cut with nothing
	// selected, for example, sends no modification message.
	uint32 changes = fChanges;
	switch (message->what) {
	case B_SELECT_ALL:
		if (fSelectable)
			SelectAll();
		break;
	case B_CUT:
		if (fSelectable && fEditable)
			Cut();
		break;
	case B_COPY:
		if (fSelectable)
			Copy();
		break;
	case B_PASTE:
		if (fEditable)
			Paste();
		break;
	case B_UNDO:
		if (fEditable)
			Undo();
		break;
	default:
		BView::MessageReceived(message);
		return;
	}
	if (fChanges != changes)
		_NotifyModified();
}

// #pragma mark - Layout

void BTextView::_Relayout(int32 fromOffset)
{
	// 1. Keep the lines before the change; a change may pull a word back
	// onto the line before when wrapping.
	int32 first = fLines.empty() ? 0 : std::max(0, LineAt(fromOffset) - 1);
	int32 position = first < int32(fLines.size()) ? fLines[first].offset : 0;
	fLines.resize(first);

	const int32 length = int32(fText.size());
	const char* text = fText.c_str();
	const float wrapWidth = fTextRect.Width();
	const bool wrap = fWordWrap && wrapWidth > 0;

	// 2. Break the rest into lines: at newlines, and where the text would
	// pass the wrap width, after the last space that fits (or inside a word
	// too long for a line).
	for (;;) {
		// Each pass lays out one display line, from `position` up to at most the next newline.
		// visibleEnd is where its measured text ends, next is where the following line starts; the
		// spaces at a wrap lie between them.
		const char* newline =
		    static_cast<const char*>(memchr(text + position, '\n', length - position));
		int32 paragraphEnd = newline != NULL ? int32(newline - text) : length;
		int32 visibleEnd = paragraphEnd;
		int32 next = paragraphEnd;
		// Measuring the whole rest of the paragraph first spares the character-by-character search
		// when it fits.
		if (wrap && fFont.StringWidth(text + position, paragraphEnd - position) > wrapWidth) {
			int32 end = position;
			int32 lastSpace = -1;
			while (end < paragraphEnd) {
				int32 after = _NextCharacter(end);
				// The width is that of the whole run from the line's start, not a sum of single
				// characters, so it agrees with the widths PointAt() and _OffsetInLine() get.
				if (fFont.StringWidth(text + position, after - position) > wrapWidth)
					break;
				end = after;
				if (text[end - 1] == ' ')
					lastSpace = end;
			}
			// The text broke just before a space, so a whole word fits. With characters 10 wide
			// and a width of 75, "one two three" stops at offset 7: the line shows "one two" and
			// the next starts at 8.
			if (end < paragraphEnd && text[end] == ' ') {
				visibleEnd = end;
				next = end;
				while (next < paragraphEnd && text[next] == ' ')
					next++;
			} else if (lastSpace > position) {
				// The break fell inside a word, so that word moves down. In the same example with
				// a width of 65, the search stops at 6 after a space ending at 4: the line shows
				// "one" and the next starts at 4.
				next = lastSpace;
				visibleEnd = lastSpace;
				while (visibleEnd > position && text[visibleEnd - 1] == ' ')
					visibleEnd--;
			} else {
				// One word fills the line and is split. At least one character is taken even if it
				// is wider than the line; otherwise `position` would not move and the loop would
				// not end.
				next = end > position ? end : _NextCharacter(position);
				visibleEnd = next;
			}
		}
		Line line;
		line.offset = position;
		line.width = fFont.StringWidth(text + position, visibleEnd - position);
		fLines.push_back(line);

		// Spaces that run up to the newline stay on this line; after the last
		// newline comes one more, empty line.
		if (next < paragraphEnd) {
			position = next;
			continue;
		}
		if (newline == NULL)
			break;
		// The newline belongs to the line it ends. For "a\n" the lines start at 0 and 2, the
		// second being the empty one where the caret stands after the newline.
		position = paragraphEnd + 1;
		if (position == length) {
			Line last;
			last.offset = length;
			last.width = 0;
			fLines.push_back(last);
			break;
		}
	}
}

// Call this after anything that changes the line table, the text rect or the frame. A direction
// without a bar is skipped.
void BTextView::_UpdateScrollBars()
{
	BRect bounds = Bounds();
	if (BScrollBar* bar = BScrollBar::_BarOf(this, B_VERTICAL)) {
		float total = fTextRect.top * 2 + CountLines() * fLineHeight;
		float visible = bounds.Height() + 1;
		// The range is what does not fit: 300 pixels of text in 100 visible ones scroll from 0 to
		// 200, with a proportion of a third.
		bar->SetRange(0, std::max(0.0f, total - visible));
		bar->SetProportion(total > 0 ? std::min(1.0f, visible / total) : 1.0f);
		// A big step is one line less than the visible height, so a line of the old page stays in
		// sight, but it is at least one line.
		bar->SetSteps(fLineHeight, std::max(fLineHeight, visible - fLineHeight));
	}
	if (BScrollBar* bar = BScrollBar::_BarOf(this, B_HORIZONTAL)) {
		float widest = 0;
		for (const Line& line : fLines)
			widest = std::max(widest, line.width);
		// The extra pixel leaves room for the caret behind the widest line.
		float total = fTextRect.left * 2 + ceilf(widest) + 1;
		float visible = bounds.Width() + 1;
		bar->SetRange(0, std::max(0.0f, total - visible));
		bar->SetProportion(total > 0 ? std::min(1.0f, visible / total) : 1.0f);
		bar->SetSteps(fFont.StringWidth("n"), std::max(1.0f, visible / 2));
	}
}

// Plain arithmetic without a range check: OffsetAt() passes CountLines() to get the bottom edge of
// the text.
float BTextView::_LineTop(int32 line) const
{
	return fTextRect.top + line * fLineHeight;
}

float BTextView::_LineLeft(int32 line) const
{
	float width = fTextRect.Width();
	if (fAlignment == B_ALIGN_LEFT || width <= 0 || line < 0 || line >= int32(fLines.size()))
		return fTextRect.left;
	float free = width - fLines[line].width;
	if (fAlignment == B_ALIGN_CENTER)
		return fTextRect.left + floorf(free / 2);
	return fTextRect.left + free;
}

int32 BTextView::_LineEnd(int32 line) const
{
	if (line < 0 || line >= int32(fLines.size()))
		return int32(fText.size());
	int32 start = fLines[line].offset;
	bool last = line + 1 >= int32(fLines.size());
	int32 end = last ? int32(fText.size()) : fLines[line + 1].offset;
	if (end > start && fText[end - 1] == '\n')
		return end - 1;
	if (!last) {
		while (end > start && fText[end - 1] == ' ')
			end--;
	}
	return end;
}

// Goes back one byte and then over continuation bytes. In "a" followed by a two-byte character,
// offset 3 leads to 2, which is a continuation byte, and so to 1.
int32 BTextView::_PreviousCharacter(int32 offset) const
{
	if (offset <= 0)
		return 0;
	offset = std::min(offset, int32(fText.size()));
	offset--;
	while (offset > 0 && isContinuation(fText[offset]))
		offset--;
	return offset;
}

int32 BTextView::_NextCharacter(int32 offset) const
{
	const int32 length = int32(fText.size());
	if (offset >= length)
		return length;
	offset = std::max(offset, int32(0)) + 1;
	while (offset < length && isContinuation(fText[offset]))
		offset++;
	return offset;
}

// Clamps any offset into the text and moves it back to the start of the character it falls in. The
// end of the text is a valid result. The public calls use it so that outside offsets cannot split
// a character.
int32 BTextView::_CharacterStart(int32 offset) const
{
	offset = std::max(int32(0), std::min(offset, int32(fText.size())));
	while (offset > 0 && offset < int32(fText.size()) && isContinuation(fText[offset]))
		offset--;
	return offset;
}

// Skips separators backwards first, then the word before them: in "foo, bar" offset 5 goes to 3
// and then to 0. The offset must not lie past the end of the text.
int32 BTextView::_WordStart(int32 offset) const
{
	while (offset > 0 && !isWordByte(fText[offset - 1]))
		offset = _PreviousCharacter(offset);
	while (offset > 0 && isWordByte(fText[offset - 1]))
		offset = _PreviousCharacter(offset);
	return offset;
}

// The mirror of _WordStart(): separators first, then the word, so from the end of one word it
// reaches the end of the next.
int32 BTextView::_WordEnd(int32 offset) const
{
	const int32 length = int32(fText.size());
	while (offset < length && !isWordByte(fText[offset]))
		offset = _NextCharacter(offset);
	while (offset < length && isWordByte(fText[offset]))
		offset = _NextCharacter(offset);
	return offset;
}

// #pragma mark - Text

void BTextView::SetText(const char* text, const text_run_array* runs)
{
	SetText(text, text != NULL ? int32(strlen(text)) : 0, runs);
}

void BTextView::SetText(const char* text, int32 length, const text_run_array* runs)
{
	// The old text goes first, so that it does not count against fMaxBytes when the new text is
	// clamped.
	if (!fText.empty())
		DeleteText(0, int32(fText.size()));
	if (text != NULL && length > 0) {
		// A zero byte within the given length ends the text.
		length = int32(strnlen(text, size_t(length)));
		length = _ClampInsertion(text, length);
		if (length > 0)
			InsertText(text, length, 0, runs);
	}
	_SetSelection(int32(fText.size()), int32(fText.size()));
	fHasGoalX = false;
}

void BTextView::Insert(const char* text, const text_run_array* runs)
{
	Insert(text, text != NULL ? int32(strlen(text)) : 0, runs);
}

// The text goes in at the start of the selection, which is not replaced; InsertText() moves both
// of its ends along.
void BTextView::Insert(const char* text, int32 length, const text_run_array* runs)
{
	int32 start, end;
	GetSelection(&start, &end);
	Insert(start, text, length, runs);
}

void BTextView::Insert(int32 offset, const char* text, int32 length, const text_run_array* runs)
{
	if (text == NULL || length <= 0)
		return;
	length = int32(strnlen(text, size_t(length)));
	length = _ClampInsertion(text, length);
	if (length <= 0)
		return;
	offset = _CharacterStart(offset);
	InsertText(text, length, offset, runs);
}

void BTextView::Delete()
{
	int32 start, end;
	GetSelection(&start, &end);
	Delete(start, end);
}

void BTextView::Delete(int32 start, int32 end)
{
	// Both ends move back to character starts, so a range inside a single character becomes empty
	// and deletes nothing.
	start = _CharacterStart(start);
	end = _CharacterStart(end);
	if (start >= end)
		return;
	DeleteText(start, end);
}

// The step every insertion goes through. It clamps the offset but does not apply fMaxBytes or look
// for character boundaries; the callers do that first. The runs are ignored, as the whole text has
// one font.
void BTextView::InsertText(const char* text, int32 length, int32 offset, const text_run_array*)
{
	if (text == NULL || length <= 0)
		return;
	offset = std::max(int32(0), std::min(offset, int32(fText.size())));
	fText.insert(size_t(offset), text, size_t(length));
	// Positions at the offset itself move too, so a caret at the insertion point ends up behind
	// the new text.
	if (fAnchor >= offset)
		fAnchor += length;
	if (fCaret >= offset)
		fCaret += length;
	fChanges++;
	// Looked up in the old table, before _Relayout() replaces it. Drawing again starts one line
	// earlier, because a wrapped word may have moved back up to that line.
	int32 line = LineAt(offset);
	_Relayout(offset);
	_InvalidateFrom(std::max(0, line - 1));
	_UpdateScrollBars();
}

void BTextView::DeleteText(int32 fromOffset, int32 toOffset)
{
	const int32 length = int32(fText.size());
	fromOffset = std::max(int32(0), std::min(fromOffset, length));
	toOffset = std::max(fromOffset, std::min(toOffset, length));
	if (fromOffset == toOffset)
		return;
	fText.erase(size_t(fromOffset), size_t(toOffset - fromOffset));
	// Positions behind the deleted range move back by its length and those inside it fall to its
	// start. Deleting 3 to 7 takes 10 to 6, 5 to 3, and leaves 2 alone.
	auto shift = [&](int32 position) {
		if (position >= toOffset)
			return position - (toOffset - fromOffset);
		return std::min(position, fromOffset);
	};
	fAnchor = shift(fAnchor);
	fCaret = shift(fCaret);
	fChanges++;
	int32 line = LineAt(fromOffset);
	_Relayout(fromOffset);
	_InvalidateFrom(std::max(0, line - 1));
	_UpdateScrollBars();
}

// Returns how many bytes may still go in under fMaxBytes. Callers that replace text must delete
// first, since the room is worked out from the present size.
int32 BTextView::_ClampInsertion(const char* text, int32 length) const
{
	int32 room = fMaxBytes - int32(fText.size());
	if (room <= 0)
		return 0;
	if (length <= room)
		return length;
	// Never split a character.
	int32 cut = room;
	// text[cut] is the first byte left out; if it continues a character, the cut moves back to
	// that character's start. With room for 4, three ASCII letters and a two-byte character are
	// cut to 3.
	while (cut > 0 && isContinuation(text[cut]))
		cut--;
	return cut;
}

const char* BTextView::Text() const
{
	return fText.c_str();
}

int32 BTextView::TextLength() const
{
	return int32(fText.size());
}

// The buffer needs room for the clamped length plus the terminating zero. A range past the end
// copies less, possibly nothing.
void BTextView::GetText(int32 offset, int32 length, char* buffer) const
{
	if (buffer == NULL)
		return;
	const int32 size = int32(fText.size());
	offset = std::max(int32(0), std::min(offset, size));
	length = std::max(int32(0), std::min(length, size - offset));
	memcpy(buffer, fText.data() + offset, size_t(length));
	buffer[length] = '\0';
}

uchar BTextView::ByteAt(int32 offset) const
{
	if (offset < 0 || offset >= int32(fText.size()))
		return 0;
	return uchar(fText[offset]);
}

int32 BTextView::CountLines() const
{
	return int32(fLines.size());
}

int32 BTextView::CurrentLine() const
{
	return LineAt(fCaret);
}

void BTextView::GoToLine(int32 lineNumber)
{
	// Line numbers count from 0 and out-of-range ones go to the nearest line.
	lineNumber = std::max(int32(0), std::min(lineNumber, CountLines() - 1));
	_MoveCaret(fLines[lineNumber].offset, false);
	ScrollToSelection();
}

// #pragma mark - Clipboard

void BTextView::Copy(BClipboard* clipboard)
{
	int32 start, end;
	GetSelection(&start, &end);
	// An empty selection leaves the clipboard's content as it was.
	if (start == end)
		return;
	// be_clipboard is the display's clipboard too: shared with other
	// programs on a real screen.
	BClipboard* target = clipboard != NULL ? clipboard : be_clipboard;
	if (!target->Lock())
		return;
	target->Clear();
	target->Data()->AddData("text/plain", B_MIME_TYPE, fText.data() + start, end - start);
	target->Commit();
	target->Unlock();
}

void BTextView::Cut(BClipboard* clipboard)
{
	int32 start, end;
	GetSelection(&start, &end);
	if (start == end)
		return;
	Copy(clipboard);
	_UserDelete(start, end, B_UNDO_CUT);
}

void BTextView::Paste(BClipboard* clipboard)
{
	BClipboard* source = clipboard != NULL ? clipboard : be_clipboard;
	std::string text;
	if (!source->Lock())
		return;
	const void* bytes = NULL;
	ssize_t length = 0;
	// The bytes found belong to the clipboard's message, so they are copied while the lock is held
	// and inserted after it is released.
	if (source->Data()->FindData("text/plain", B_MIME_TYPE, &bytes, &length) == B_OK)
		text.assign(static_cast<const char*>(bytes), size_t(length));
	source->Unlock();
	if (!text.empty())
		_UserInsert(text.data(), int32(text.size()), B_UNDO_PASTE);
}

void BTextView::Clear()
{
	int32 start, end;
	GetSelection(&start, &end);
	_UserDelete(start, end, B_UNDO_CLEAR);
}

// #pragma mark - Undo

void BTextView::SetDoesUndo(bool undo)
{
	fDoesUndo = undo;
	if (!undo) {
		fUndoState = B_UNDO_UNAVAILABLE;
		fUndoRemoved.clear();
		fUndoInserted.clear();
	}
}

bool BTextView::DoesUndo() const
{
	return fDoesUndo;
}

undo_state BTextView::UndoState(bool* isRedo) const
{
	// The record describes one state of the text. An edit that went around _RecordEdit(), such as
	// SetText() or Insert(), raises fChanges and so makes the record unusable.
	const bool valid = fDoesUndo && fUndoState != B_UNDO_UNAVAILABLE && fUndoChanges == fChanges;
	if (isRedo != NULL)
		*isRedo = valid && fUndoIsRedo;
	return valid ? fUndoState : B_UNDO_UNAVAILABLE;
}

// Swaps the recorded inserted text for the removed text, then exchanges the two in the record, so
// the same code undoes and redoes in turn.
void BTextView::Undo(BClipboard*)
{
	if (!fEditable || UndoState(NULL) == B_UNDO_UNAVAILABLE)
		return;
	const int32 offset = fUndoOffset;
	const int32 end = offset + int32(fUndoInserted.size());
	if (end > int32(fText.size()))
		return;
	DeleteText(offset, end);
	InsertText(fUndoRemoved.data(), int32(fUndoRemoved.size()), offset, NULL);
	fUndoRemoved.swap(fUndoInserted);
	fUndoIsRedo = !fUndoIsRedo;
	// The two calls above raised fChanges; without this the record would count as stale and redo
	// would be unavailable.
	fUndoChanges = fChanges;
	// Undoing brings back the text as it was selected before the edit;
	// redoing leaves the caret where the edit left it.
	const int32 restoredEnd = offset + int32(fUndoInserted.size());
	// The flag is already flipped, so it is true after an undo. If "x" replaced "abc" at 5,
	// undoing selects 5 to 8 and redoing puts the caret at 6.
	if (fUndoIsRedo)
		_SetSelection(offset, restoredEnd);
	else
		_SetSelection(restoredEnd, restoredEnd);
	fHasGoalX = false;
	ScrollToSelection();
}

// Call this after the edit, with fChanges as it was before. It either extends the present record,
// when typing goes on next to it, or starts a new one in its place.
void BTextView::_RecordEdit(undo_state kind, uint32 changesBefore, int32 offset,
                            const std::string& removed, const char* inserted, int32 insertedLength)
{
	if (!fDoesUndo || (removed.empty() && insertedLength <= 0))
		return;
	// A hook of a subclass may have refused or altered the edit; then the
	// record would not match the text, and undoing would corrupt it.
	const uint32 expectedChanges = (removed.empty() ? 0 : 1) + (insertedLength > 0 ? 1 : 0);
	// DeleteText() and InsertText() each count one change, so replacing a selection must have
	// added two. The inserted bytes are compared as well, in case a hook put in something else.
	if (fChanges - changesBefore != expectedChanges || offset > int32(fText.size()) ||
	    (insertedLength > 0 && fText.compare(size_t(offset), size_t(insertedLength), inserted,
	                                         size_t(insertedLength)) != 0)) {
		fUndoState = B_UNDO_UNAVAILABLE;
		return;
	}
	// Typing joins the record only if nothing else changed the text since and the last action was
	// not an undo.
	const bool typingGoesOn = kind == B_UNDO_TYPING && fUndoState == B_UNDO_TYPING &&
	                          !fUndoIsRedo && fUndoChanges == changesBefore;
	const int32 recordEnd = fUndoOffset + int32(fUndoInserted.size());
	const int32 removedLength = int32(removed.size());
	// Typing directly behind the run makes it longer. Typing over a selection has removed text and
	// so starts a new record.
	if (typingGoesOn && removed.empty() && offset == recordEnd) {
		fUndoInserted.append(inserted, size_t(insertedLength));
	} else if (typingGoesOn && insertedLength <= 0 && offset + removedLength == recordEnd) {
		// Backspace: first eats what this run typed, then text from before it.
		const int32 typed = std::min(removedLength, int32(fUndoInserted.size()));
		// Say "ab" was typed at 10 and a delete takes 8 to 12. Two of the four bytes are the typed
		// ones and just vanish from the record; the other two go in front of the removed text, and
		// the record now starts at 8.
		fUndoInserted.erase(fUndoInserted.size() - size_t(typed));
		fUndoRemoved.insert(0, removed, 0, size_t(removedLength - typed));
		fUndoOffset = std::min(fUndoOffset, offset);
	} else if (typingGoesOn && insertedLength <= 0 && offset == recordEnd) {
		// Deleting forwards takes text that stood behind the run, so it joins the end of the
		// removed text.
		fUndoRemoved.append(removed);
	} else {
		fUndoState = kind;
		fUndoIsRedo = false;
		fUndoOffset = offset;
		fUndoRemoved = removed;
		fUndoInserted.assign(inserted != NULL ? inserted : "", size_t(std::max(0, insertedLength)));
	}
	fUndoChanges = fChanges;
}

// #pragma mark - Selection

void BTextView::Select(int32 startOffset, int32 endOffset)
{
	startOffset = _CharacterStart(startOffset);
	endOffset = _CharacterStart(endOffset);
	if (endOffset < startOffset)
		std::swap(startOffset, endOffset);
	_SetSelection(startOffset, endOffset);
	fHasGoalX = false;
}

void BTextView::SelectAll()
{
	Select(0, int32(fText.size()));
}

void BTextView::GetSelection(int32* startOffset, int32* endOffset) const
{
	if (startOffset != NULL)
		*startOffset = std::min(fAnchor, fCaret);
	if (endOffset != NULL)
		*endOffset = std::max(fAnchor, fCaret);
}

// Takes offsets as they are, so callers pass ones already inside the text and on character
// boundaries. The caret may lie before the anchor; GetSelection() puts them in order.
void BTextView::_SetSelection(int32 anchor, int32 caret)
{
	if (anchor == fAnchor && caret == fCaret)
		return;
	// The old range is invalidated before the fields change and the new one after, so a highlight
	// or caret left behind is erased.
	_InvalidateSelection(std::min(fAnchor, fCaret), std::max(fAnchor, fCaret));
	fAnchor = anchor;
	fCaret = caret;
	_InvalidateSelection(std::min(fAnchor, fCaret), std::max(fAnchor, fCaret));
}

// With `extend` the anchor stays and the selection grows or shrinks; otherwise both ends meet at
// the offset. Only vertical movement keeps the goal column.
void BTextView::_MoveCaret(int32 offset, bool extend, bool keepGoalX)
{
	offset = _CharacterStart(offset);
	_SetSelection(extend ? fAnchor : offset, offset);
	if (!keepGoalX)
		fHasGoalX = false;
}

void BTextView::_InvalidateSelection(int32 start, int32 end)
{
	if (Window() == NULL)
		return;
	int32 first = LineAt(start);
	int32 last = LineAt(end);
	BRect bounds = Bounds();
	// Whole lines are invalidated, because the highlight of a line that the selection passes runs
	// on to the right edge.
	Invalidate(BRect(bounds.left, _LineTop(first) - 1, bounds.right, _LineTop(last) + fLineHeight));
}

void BTextView::_InvalidateFrom(int32 line)
{
	if (Window() == NULL)
		return;
	BRect bounds = Bounds();
	// Goes down to the bottom of the view, since an edit can move every line below it.
	Invalidate(
	    BRect(bounds.left, std::max(bounds.top, _LineTop(line) - 1), bounds.right, bounds.bottom));
}

// #pragma mark - Font and colour

void BTextView::SetFontAndColor(const BFont* font, uint32 mode, const rgb_color* color)
{
	if (font != NULL) {
		BView::SetFont(font, mode);
		// The mode may select only some attributes of the font, so the combined result is read
		// back from the view rather than copied from the argument.
		GetFont(&fFont);
		font_height height;
		fFont.GetHeight(&height);
		fAscent = ceilf(height.ascent);
		fLineHeight = fAscent + ceilf(height.descent + height.leading);
		fLines.clear();
		_Relayout(0);
		_UpdateScrollBars();
	}
	if (color != NULL) {
		fTextColor = *color;
		SetHighColor(fTextColor);
	}
	Invalidate();
}

void BTextView::GetFontAndColor(int32, BFont* font, rgb_color* color) const
{
	if (font != NULL)
		*font = fFont;
	if (color != NULL)
		*color = fTextColor;
}

void BTextView::GetFontAndColor(BFont* font, uint32* mode, rgb_color* color, bool* sameColor) const
{
	if (font != NULL)
		*font = fFont;
	// Font and colour hold for the whole text, so the mode reports all attributes as uniform and
	// the colour as the same everywhere.
	if (mode != NULL)
		*mode = B_FONT_ALL;
	if (color != NULL)
		*color = fTextColor;
	if (sameColor != NULL)
		*sameColor = true;
}

// #pragma mark - Geometry

int32 BTextView::LineAt(int32 offset) const
{
	if (fLines.empty())
		return 0;
	auto it = std::upper_bound(fLines.begin(), fLines.end(), offset,
	                           [](int32 value, const Line& line) { return value < line.offset; });
	if (it == fLines.begin())
		return 0;
	return int32(it - fLines.begin()) - 1;
}

int32 BTextView::LineAt(BPoint point) const
{
	float row = floorf((point.y - fTextRect.top) / fLineHeight);
	// The row is checked and limited as a float, because converting NaN or a value too large for
	// int32 would be undefined.
	if (std::isnan(row) || row < 0)
		return 0;
	return int32(std::min(row, float(CountLines() - 1)));
}

BPoint BTextView::PointAt(int32 offset, float* height) const
{
	offset = std::max(int32(0), std::min(offset, int32(fText.size())));
	int32 line = LineAt(offset);
	int32 start = fLines[line].offset;
	// An offset among the spaces hidden at a wrap is placed at the line's visible end.
	int32 end = std::min(offset, std::max(start, _LineEnd(line)));
	float x = _LineLeft(line) + fFont.StringWidth(fText.c_str() + start, end - start);
	if (height != NULL)
		*height = fLineHeight;
	return BPoint(x, _LineTop(line));
}

int32 BTextView::_OffsetInLine(int32 line, float x) const
{
	int32 start = fLines[line].offset;
	int32 end = _LineEnd(line);
	float relative = x - _LineLeft(line);
	if (relative <= 0)
		return start;
	float before = 0;
	for (int32 position = start; position < end;) {
		int32 after = _NextCharacter(position);
		float width = fFont.StringWidth(fText.c_str() + start, after - start);
		// The middle of each character decides the side. With characters 10 wide, x = 14 lies past
		// 5 but before 15 and gives the second character's start; x = 16 gives its end.
		if (relative < (before + width) / 2)
			return position;
		before = width;
		position = after;
	}
	return end;
}

int32 BTextView::OffsetAt(BPoint point) const
{
	if (point.y >= _LineTop(CountLines()))
		return int32(fText.size());
	return _OffsetInLine(LineAt(point), point.x);
}

int32 BTextView::OffsetAt(int32 line) const
{
	if (line < 0)
		return 0;
	// One past the last line gives the text's length, so OffsetAt(line + 1) is also the end of any
	// line; triple clicks rely on this.
	if (line >= CountLines())
		return int32(fText.size());
	return fLines[line].offset;
}

float BTextView::LineWidth(int32 lineNumber) const
{
	if (lineNumber < 0 || lineNumber >= CountLines())
		return 0;
	return fLines[lineNumber].width;
}

float BTextView::LineHeight(int32) const
{
	return fLineHeight;
}

// Both line numbers are included and limited to existing lines.
float BTextView::TextHeight(int32 startLine, int32 endLine) const
{
	startLine = std::max(int32(0), startLine);
	endLine = std::min(endLine, CountLines() - 1);
	if (endLine < startLine)
		return 0;
	return (endLine - startLine + 1) * fLineHeight;
}

void BTextView::ScrollToOffset(int32 offset)
{
	BRect bounds = Bounds();
	BPoint point = PointAt(offset);
	BPoint origin = bounds.LeftTop();
	if (point.y < bounds.top)
		origin.y = point.y;
	else if (point.y + fLineHeight - 1 > bounds.bottom)
		origin.y = point.y + fLineHeight - 1 - bounds.Height();
	// Horizontally, a little of the text beside the caret stays in view.
	float margin = std::min(floorf(bounds.Width() / 4), 20.0f);
	if (point.x < bounds.left)
		origin.x = point.x - margin;
	else if (point.x + 1 > bounds.right)
		origin.x = point.x + 1 + margin - bounds.Width();
	origin.x = std::max(0.0f, origin.x);
	origin.y = std::max(0.0f, origin.y);
	if (origin != bounds.LeftTop())
		ScrollTo(origin);
}

void BTextView::ScrollToSelection()
{
	ScrollToOffset(fCaret);
}

void BTextView::SetTextRect(BRect rect)
{
	if (rect == fTextRect)
		return;
	fTextRect = rect;
	fLines.clear();
	_Relayout(0);
	_UpdateScrollBars();
	Invalidate();
}

BRect BTextView::TextRect() const
{
	return fTextRect;
}

void BTextView::GetPreferredSize(float* width, float* height)
{
	if (width != NULL)
		*width = std::max(0.0f, fTextRect.left * 2 + fTextRect.Width());
	// The top inset is counted again below the text. A view's height is one less than its rows of
	// pixels, hence the - 1: an inset of 3 and four lines of 15 give 65.
	if (height != NULL)
		*height = std::max(0.0f, fTextRect.top * 2 + CountLines() * fLineHeight - 1);
}

void BTextView::ResizeToPreferred()
{
	BView::ResizeToPreferred();
}

// #pragma mark - Attributes

void BTextView::SetStylable(bool stylable)
{
	fStylable = stylable;
}

bool BTextView::IsStylable() const
{
	return fStylable;
}

void BTextView::MakeSelectable(bool selectable)
{
	if (selectable == fSelectable)
		return;
	fSelectable = selectable;
	Invalidate();
}

bool BTextView::IsSelectable() const
{
	return fSelectable;
}

void BTextView::MakeEditable(bool editable)
{
	if (editable == fEditable)
		return;
	fEditable = editable;
	Invalidate();
}

bool BTextView::IsEditable() const
{
	return fEditable;
}

void BTextView::SetWordWrap(bool wrap)
{
	if (wrap == fWordWrap)
		return;
	fWordWrap = wrap;
	fLines.clear();
	_Relayout(0);
	_UpdateScrollBars();
	Invalidate();
}

bool BTextView::DoesWordWrap() const
{
	return fWordWrap;
}

void BTextView::SetMaxBytes(int32 max)
{
	// A negative limit lifts the limit.
	fMaxBytes = max < 0 ? INT32_MAX : max;
	if (int32(fText.size()) > fMaxBytes) {
		int32 cut = fMaxBytes;
		// The same rule as in _ClampInsertion(): text already too long is shortened at a
		// character's start.
		while (cut > 0 && isContinuation(fText[cut]))
			cut--;
		DeleteText(cut, int32(fText.size()));
	}
}

int32 BTextView::MaxBytes() const
{
	return fMaxBytes;
}

void BTextView::DisallowChar(uint32 character)
{
	if (std::find(fDisallowed.begin(), fDisallowed.end(), character) == fDisallowed.end())
		fDisallowed.push_back(character);
}

void BTextView::AllowChar(uint32 character)
{
	fDisallowed.erase(std::remove(fDisallowed.begin(), fDisallowed.end(), character),
	                  fDisallowed.end());
}

void BTextView::SetAlignment(alignment flag)
{
	if (flag != B_ALIGN_LEFT && flag != B_ALIGN_RIGHT && flag != B_ALIGN_CENTER)
		return;
	if (flag == fAlignment)
		return;
	fAlignment = flag;
	// Line breaks and widths don't depend on the alignment, and _LineLeft() works out the position
	// when asked, so drawing again is enough.
	Invalidate();
}

alignment BTextView::Alignment() const
{
	return fAlignment;
}

void BTextView::SetAutoindent(bool state)
{
	fAutoindent = state;
}

bool BTextView::DoesAutoindent() const
{
	return fAutoindent;
}

void BTextView::SetModificationMessage(BMessage* message)
{
	if (message == fModificationMessage)
		return;
	// The old message is deleted here, so giving the current one again has to return early above,
	// or the view would keep a deleted message.
	delete fModificationMessage;
	fModificationMessage = message;
}

BMessage* BTextView::ModificationMessage() const
{
	return fModificationMessage;
}

// #pragma mark - Editing as the user

bool BTextView::_IsAllowed(const char* bytes, int32 length) const
{
	if (fDisallowed.empty())
		return true;
	for (int32 i = 0; i < length;) {
		int32 used;
		uint32 character = decodeCharacter(bytes + i, length - i, &used);
		if (std::find(fDisallowed.begin(), fDisallowed.end(), character) != fDisallowed.end())
			return false;
		i += used;
	}
	return true;
}

// Replaces the selection as one undoable edit. The removed text must be saved before DeleteText(),
// and the record made after both changes.
void BTextView::_UserInsert(const char* text, int32 length, undo_state kind)
{
	int32 start, end;
	GetSelection(&start, &end);
	const uint32 changesBefore = fChanges;
	std::string removed;
	if (start != end) {
		removed = fText.substr(size_t(start), size_t(end - start));
		DeleteText(start, end);
	}
	// Clamped after the deletion, so the bytes of the replaced selection count as room for the new
	// ones.
	length = _ClampInsertion(text, length);
	if (length > 0)
		InsertText(text, length, start, NULL);
	_RecordEdit(kind, changesBefore, start, removed, text, length);
	_MoveCaret(start + std::max(int32(0), length), false);
	ScrollToSelection();
}

void BTextView::_UserDelete(int32 start, int32 end, undo_state kind)
{
	if (start >= end)
		return;
	const uint32 changesBefore = fChanges;
	std::string removed = fText.substr(size_t(start), size_t(end - start));
	DeleteText(start, end);
	_RecordEdit(kind, changesBefore, start, removed, NULL, 0);
	_MoveCaret(start, false);
	ScrollToSelection();
}

void BTextView::_NotifyModified()
{
	if (fModificationMessage == NULL || Window() == NULL)
		return;
	// The additions go into a copy, so the owned message stays as it was given and does not
	// collect another pair of fields with each change.
	BMessage copy(*fModificationMessage);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	Window()->PostMessage(&copy);
}

// #pragma mark - Keyboard

void BTextView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes <= 0 || (!fEditable && !fSelectable)) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	// The arguments carry no modifiers, so they come from the message the window is handling;
	// without one, none are assumed.
	uint32 modifiers = 0;
	if (Window() != NULL && Window()->CurrentMessage() != NULL)
		modifiers = uint32(Window()->CurrentMessage()->GetInt32("modifiers", 0));
	const bool shift = (modifiers & B_SHIFT_KEY) != 0;
	const bool byWord = (modifiers & (B_OPTION_KEY | B_CONTROL_KEY)) != 0;
	const uint32 changes = fChanges;
	int32 start, end;
	GetSelection(&start, &end);

	switch (uchar(bytes[0])) {
	case B_BACKSPACE:
		if (!fEditable)
			break;
		if (start != end)
			_UserDelete(start, end);
		else
			_UserDelete(byWord ? _WordStart(fCaret) : _PreviousCharacter(fCaret), fCaret);
		break;

	case B_DELETE:
		if (!fEditable)
			break;
		if (start != end)
			_UserDelete(start, end);
		else
			_UserDelete(fCaret, byWord ? _WordEnd(fCaret) : _NextCharacter(fCaret));
		break;

	case B_LEFT_ARROW:
		// Without Shift, an arrow key first collapses a selection to its left or right end instead
		// of moving on from the caret.
		if (!shift && start != end)
			_MoveCaret(start, false);
		else
			_MoveCaret(byWord ? _WordStart(fCaret) : _PreviousCharacter(fCaret), shift);
		ScrollToSelection();
		break;

	case B_RIGHT_ARROW:
		if (!shift && start != end)
			_MoveCaret(end, false);
		else
			_MoveCaret(byWord ? _WordEnd(fCaret) : _NextCharacter(fCaret), shift);
		ScrollToSelection();
		break;

	case B_UP_ARROW:
	case B_DOWN_ARROW:
	case B_PAGE_UP:
	case B_PAGE_DOWN: {
		int32 lines = 1;
		if (bytes[0] == B_PAGE_UP || bytes[0] == B_PAGE_DOWN)
			lines = std::max(int32(1), int32(Bounds().Height() / fLineHeight));
		bool up = bytes[0] == B_UP_ARROW || bytes[0] == B_PAGE_UP;
		// The first vertical step takes its x from the caret and later ones reuse it, so passing
		// through a short line does not lose the column.
		float goal = fHasGoalX ? fGoalX : PointAt(fCaret).x;
		int32 line = LineAt(fCaret) + (up ? -lines : lines);
		int32 offset;
		if (line < 0)
			offset = 0;
		else if (line >= CountLines())
			offset = int32(fText.size());
		else
			offset = _OffsetInLine(line, goal);
		// The goal is kept through this call and stored right after it; other caret movements
		// clear it.
		_MoveCaret(offset, shift, true);
		fGoalX = goal;
		fHasGoalX = true;
		ScrollToSelection();
		break;
	}

	case B_HOME:
		if ((modifiers & B_COMMAND_KEY) != 0)
			_MoveCaret(0, shift);
		else
			_MoveCaret(fLines[LineAt(fCaret)].offset, shift);
		ScrollToSelection();
		break;

	case B_END:
		if ((modifiers & B_COMMAND_KEY) != 0)
			_MoveCaret(int32(fText.size()), shift);
		else
			_MoveCaret(std::max(fCaret, _LineEnd(LineAt(fCaret))), shift);
		ScrollToSelection();
		break;

	case B_ENTER: {
		if (!fEditable || !_IsAllowed("\n", 1))
			break;
		std::string insert("\n");
		if (fAutoindent) {
			int32 lineStart = fLines[LineAt(start)].offset;
			// Copies the line's leading blanks only up to the selection's start: with four spaces
			// and the caret after the second, the new line gets two.
			for (int32 i = lineStart; i < start && (fText[i] == ' ' || fText[i] == '\t'); i++)
				insert += fText[i];
		}
		_UserInsert(insert.data(), int32(insert.size()));
		break;
	}

	case B_TAB:
		if (fEditable && _IsAllowed("\t", 1))
			_UserInsert("\t", 1);
		break;

	default:
		// Other control bytes and Command combinations are not text, so they go to BView.
		if (uchar(bytes[0]) < 0x20 || (modifiers & B_COMMAND_KEY) != 0) {
			BView::KeyDown(bytes, numBytes);
			return;
		}
		if (fEditable && _IsAllowed(bytes, numBytes))
			_UserInsert(bytes, numBytes);
		break;
	}
	if (fChanges != changes)
		_NotifyModified();
}

// #pragma mark - Mouse

void BTextView::MouseDown(BPoint where)
{
	if (!fSelectable) {
		if (fEditable && !IsFocus())
			MakeFocus(true);
		BView::MouseDown(where);
		return;
	}
	if (!IsFocus())
		MakeFocus(true);

	int32 clicks = 1;
	uint32 modifiers = 0;
	if (Window() != NULL && Window()->CurrentMessage() != NULL) {
		clicks = Window()->CurrentMessage()->GetInt32("clicks", 1);
		modifiers = uint32(Window()->CurrentMessage()->GetInt32("modifiers", 0));
	}
	int32 offset = OffsetAt(where);
	fTrackClicks = std::max(int32(1), std::min(clicks, int32(3)));
	// A Shift-click keeps the anchor and moves just the caret; the drag then goes on character by
	// character, whatever the click count.
	if ((modifiers & B_SHIFT_KEY) != 0) {
		fTrackClicks = 1;
		fTrackOrigin = fTrackOriginEnd = fAnchor;
		_SetSelection(fAnchor, offset);
	} else if (fTrackClicks == 2) {
		// Steps past the clicked character before searching back. In "foo bar" a click on the b is
		// offset 4; from 5 the search stops at 4, while from 4 it would skip the space and find
		// "foo".
		fTrackOrigin = _WordStart(std::min(int32(fText.size()), _NextCharacter(offset)));
		if (offset < int32(fText.size()) && !isWordByte(fText[offset]))
			fTrackOrigin = offset;
		fTrackOriginEnd = _WordEnd(fTrackOrigin);
		_SetSelection(fTrackOrigin, fTrackOriginEnd);
	} else if (fTrackClicks == 3) {
		int32 line = LineAt(offset);
		fTrackOrigin = fLines[line].offset;
		fTrackOriginEnd = OffsetAt(line + 1);
		_SetSelection(fTrackOrigin, fTrackOriginEnd);
	} else {
		fTrackOrigin = fTrackOriginEnd = offset;
		_SetSelection(offset, offset);
	}
	fHasGoalX = false;
	fTracking = true;
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
}

// After a double or triple click the drag grows by words or lines. Going before the first word or
// line, the anchor switches to its far end, so what was clicked stays selected in both directions.
void BTextView::_TrackTo(BPoint where)
{
	int32 offset = OffsetAt(where);
	if (fTrackClicks == 1) {
		_SetSelection(fTrackOrigin, offset);
	} else if (offset < fTrackOrigin) {
		int32 start = fTrackClicks == 2 ? _WordStart(offset) : fLines[LineAt(offset)].offset;
		_SetSelection(fTrackOriginEnd, start);
	} else {
		int32 end = fTrackClicks == 2 ? _WordEnd(offset) : OffsetAt(LineAt(offset) + 1);
		_SetSelection(fTrackOrigin, std::max(end, fTrackOriginEnd));
	}
	ScrollToOffset(fCaret);
}

void BTextView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (fTracking)
		_TrackTo(where);
	BView::MouseMoved(where, transit, dragMessage);
}

void BTextView::MouseUp(BPoint where)
{
	if (fTracking) {
		// The release point counts as a last move, in case no MouseMoved() came for it.
		_TrackTo(where);
		fTracking = false;
	}
	BView::MouseUp(where);
}

// #pragma mark - Drawing

bool BTextView::_ShowsCaret() const
{
	// The caret stands in for an empty selection, so it is hidden while text is selected.
	return fEditable && fAnchor == fCaret && IsFocus() && Window() != NULL && Window()->IsActive();
}

void BTextView::Draw(BRect updateRect)
{
	const int32 count = CountLines();
	// Rows outside the text are limited to it; an update wholly above the text gives a last line
	// of -1, and both loops are skipped.
	int32 first = int32(std::max(0.0f, floorf((updateRect.top - fTextRect.top) / fLineHeight)));
	int32 last =
	    int32(std::min(float(count - 1),
	                   std::max(-1.0f, floorf((updateRect.bottom - fTextRect.top) / fLineHeight))));
	int32 start, end;
	GetSelection(&start, &end);
	const rgb_color background = ViewColor() == B_TRANSPARENT_COLOR ? LowColor() : ViewColor();

	// 1. The selection's background, line by line.
	if (start != end && fSelectable) {
		bool active = IsFocus() && Window() != NULL && Window()->IsActive();
		SetHighColor(
		    tint_color(background, active ? B_HIGHLIGHT_BACKGROUND_TINT : B_DARKEN_1_TINT));
		for (int32 line = std::max(first, LineAt(start)); line <= last && line <= LineAt(end);
		     line++) {
			int32 lineStart = fLines[line].offset;
			int32 lineEnd = _LineEnd(line);
			float left = PointAt(std::max(start, lineStart)).x;
			float right;
			// Where the selection runs on to the next line, the highlight reaches the text rect's
			// right edge, or 4 pixels past a longer line, so that even an empty line shows as
			// selected.
			if (end > lineEnd && line + 1 < count)
				right = std::max(fTextRect.right, _LineLeft(line) + fLines[line].width + 4);
			else
				right = PointAt(std::min(end, lineEnd)).x - 1;
			// Rects include their right edge, hence the - 1 above. A selection ending at a line's
			// very start gives a right edge left of the left one and draws nothing.
			if (right >= left)
				FillRect(BRect(left, _LineTop(line), right, _LineTop(line) + fLineHeight - 1));
		}
	}

	// 2. The text of the lines in the update.
	SetHighColor(fTextColor);
	SetLowColor(background);
	// Draws the glyphs over the selection's background without filling behind them; the mode is
	// set back to copy afterwards.
	SetDrawingMode(B_OP_OVER);
	for (int32 line = first; line <= last; line++) {
		int32 lineStart = fLines[line].offset;
		int32 length = _LineEnd(line) - lineStart;
		if (length > 0)
			DrawString(fText.c_str() + lineStart, length,
			           BPoint(_LineLeft(line), _LineTop(line) + fAscent));
	}
	SetDrawingMode(B_OP_COPY);

	// 3. The caret.
	if (_ShowsCaret()) {
		BPoint caret = PointAt(fCaret);
		// The caret falls on a whole pixel, though string widths may be fractional.
		caret.x = floorf(caret.x);
		StrokeLine(caret, BPoint(caret.x, caret.y + fLineHeight - 1));
	}
}
