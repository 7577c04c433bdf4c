#pragma once

#include <Font.h>
#include <View.h>

#include <string>
#include <vector>

class BClipboard;
class BMessage;

// Where a run of one font and colour starts in a text.
struct text_run
{
	// Where the run starts, in bytes.
	int32 offset;
	// The run's font.
	BFont font;
	// The run's colour.
	rgb_color color;
};

// A count of text runs followed by the runs.
struct text_run_array
{
	// The number of runs.
	int32 count;
	// The runs, count of them.
	text_run runs[1];
};

// What the one level of undo would take back.
enum undo_state
{
	B_UNDO_UNAVAILABLE,
	B_UNDO_TYPING,
	B_UNDO_CUT,
	B_UNDO_PASTE,
	B_UNDO_CLEAR,
	B_UNDO_DROP
};

// Editable, selectable UTF-8 text in one font and colour.
//
// The text is laid out in the text rect (view coordinates): lines break at
// newlines and, with word wrap, at the text rect's width. Offsets are byte
// offsets; the caret and selection ends always sit on character
// boundaries. The selection runs from start to end; an empty one is the
// caret, shown while the view has the focus in the active window.
//
// Keys: typing inserts (replacing the selection), Backspace and Delete
// remove, the arrows move by character and line, Home and End go to the
// line's ends, Page Up and Down by a view's height; with Shift they extend
// the selection. Command+A, X, C and V select all, cut, copy and paste
// (through be_clipboard, as "text/plain"); with undo on, Command+Z
// takes back the last edit and a second one redoes it. The mouse places the caret;
// dragging, Shift+click, a double click (word) and a triple click (line)
// select.
//
// Every change goes through the InsertText() and DeleteText() hooks. A
// change made by the user also sends the modification message, if there
// is one, to the window.
class BTextView : public BView
{
public:
	// A text view at frame whose text is laid out in textRect (view coordinates), in be_plain_font.
	BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode, uint32 flags);
	// A text view with its own font and colour.
	BTextView(BRect frame, const char* name, BRect textRect, const BFont* initialFont,
	          const rgb_color* initialColor, uint32 resizingMode, uint32 flags);
	virtual ~BTextView();

	// Fits the scroll bars to the text.
	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void WindowActivated(bool active);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void MakeFocus(bool focus = true);
	virtual void MessageReceived(BMessage* message);
	virtual void ScrollTo(BPoint where);
	using BView::ScrollTo;
	// Sets the range and proportion of its bars from the text's size.
	virtual void TargetedByScrollView(BScrollView* scrollView);

	// From the text rect: its width, and the height of the text, with the
	// text rect's left and top insets repeated on the other sides.
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

	// Runs are accepted for source compatibility; the view keeps one font
	// and colour for all of its text. NULL is the empty text.
	void SetText(const char* text, const text_run_array* runs = NULL);
	// Replaces the text with the first length bytes of text.
	void SetText(const char* text, int32 length, const text_run_array* runs = NULL);
	// Inserts at the caret (replacing nothing) and leaves the caret after the
	// new text.
	void Insert(const char* text, const text_run_array* runs = NULL);
	// Inserts the first length bytes of text at the caret.
	void Insert(const char* text, int32 length, const text_run_array* runs = NULL);
	// Inserts the first length bytes of text at offset.
	void Insert(int32 offset, const char* text, int32 length, const text_run_array* runs = NULL);
	// Deletes the selection, or the bytes from start to end.
	void Delete();
	// Deletes the bytes from start up to end.
	void Delete(int32 start, int32 end);

	// Never NULL.
	const char* Text() const;
	// The length of the text in bytes.
	int32 TextLength() const;
	// Copies length bytes from offset into buffer and terminates it.
	void GetText(int32 offset, int32 length, char* buffer) const;
	// The byte at offset; 0 outside the text.
	uchar ByteAt(int32 offset) const;

	// The number of lines as laid out.
	int32 CountLines() const;
	// The line the caret is on.
	int32 CurrentLine() const;
	// Puts the caret at the start of lineNumber.
	void GoToLine(int32 lineNumber);

	// Copies the selection to the clipboard (be_clipboard when NULL), then
	// deletes it.
	virtual void Cut(BClipboard* clipboard = NULL);
	// Commits the selection to the clipboard (be_clipboard when NULL) as its
	// only data, "text/plain".
	virtual void Copy(BClipboard* clipboard = NULL);
	// Replaces the selection with the clipboard's "text/plain" (be_clipboard
	// when NULL).
	virtual void Paste(BClipboard* clipboard = NULL);
	// Deletes the selection.
	void Clear();

	// One level of undo, off by default. The last user edit (a run of
	// typing, a cut, a paste or a clear) is kept; Undo() takes it back and
	// selects what it restored, and undoing again redoes it. A change made
	// through the program (SetText(), Insert(), Delete()) drops it.
	void SetDoesUndo(bool undo);
	bool DoesUndo() const;
	virtual void Undo(BClipboard* clipboard = NULL);
	undo_state UndoState(bool* isRedo) const;

	// Ends are clamped to the text and moved back to character boundaries.
	virtual void Select(int32 startOffset, int32 endOffset);
	// Selects the whole text.
	void SelectAll();
	// The selection's start and end offsets (equal for a caret).
	void GetSelection(int32* startOffset, int32* endOffset) const;

	// Sets the parts of font that mode names, and the colour, for the whole text.
	void SetFontAndColor(const BFont* font, uint32 mode = B_FONT_ALL,
	                     const rgb_color* color = NULL);
	// The font and colour of the text at offset.
	void GetFontAndColor(int32 offset, BFont* font, rgb_color* color = NULL) const;
	// The font and colour of the text; mode says which parts are the same throughout.
	void GetFontAndColor(BFont* font, uint32* mode, rgb_color* color = NULL,
	                     bool* sameColor = NULL) const;

	// Lines are numbered from 0. LineAt(point) takes view coordinates.
	int32 LineAt(int32 offset) const;
	// The line at point (view coordinates).
	int32 LineAt(BPoint point) const;
	// The left-top of the character at offset, and the line's height.
	BPoint PointAt(int32 offset, float* height = NULL) const;
	// The character boundary nearest to the point.
	int32 OffsetAt(BPoint point) const;
	// The first offset of a line; the text's length past the last line.
	int32 OffsetAt(int32 line) const;
	// The width of a line in pixels.
	float LineWidth(int32 lineNumber = 0) const;
	// The height of a line in pixels.
	float LineHeight(int32 lineNumber = 0) const;
	// The height of the lines from startLine to endLine.
	float TextHeight(int32 startLine, int32 endLine) const;

	// Scrolls so that offset is visible.
	void ScrollToOffset(int32 offset);
	// Scrolls so that the selection is visible.
	void ScrollToSelection();

	// Sets where the text is laid out, in view coordinates.
	void SetTextRect(BRect rect);
	// Where the text is laid out.
	BRect TextRect() const;

	// Kept for source compatibility: the text has one style.
	void SetStylable(bool stylable);
	// The text has one font and colour.
	bool IsStylable() const;
	// Whether the user can select the text.
	void MakeSelectable(bool selectable = true);
	// True when the user can select the text.
	bool IsSelectable() const;
	// Whether the user can change the text.
	void MakeEditable(bool editable = true);
	// True when the user can change the text.
	bool IsEditable() const;
	// Whether lines wrap at the text rectangle's width.
	void SetWordWrap(bool wrap);
	// True when lines wrap.
	bool DoesWordWrap() const;
	// Insertions are cut short (at a character boundary) to keep the text
	// within this many bytes.
	void SetMaxBytes(int32 max);
	// The most bytes the text may hold.
	int32 MaxBytes() const;
	// Characters the user cannot type.
	void DisallowChar(uint32 character);
	// Lets the user type character again.
	void AllowChar(uint32 character);
	// Aligns the lines left, right or centred.
	void SetAlignment(alignment flag);
	// How the lines are aligned.
	alignment Alignment() const;
	// Whether a new line starts with the white space of the one before.
	void SetAutoindent(bool state);
	// True when new lines take the indentation of the one before.
	bool DoesAutoindent() const;

	// Sent (a copy, with "when" and "source" added) to the window whenever
	// the user changes the text. The view owns the message.
	void SetModificationMessage(BMessage* message);
	// The message set by SetModificationMessage(), or NULL.
	BMessage* ModificationMessage() const;

protected:
	// The hooks that change the text; overrides call the base version to
	// make the change happen.
	virtual void InsertText(const char* text, int32 length, int32 offset,
	                        const text_run_array* runs);
	// Hook: removes the bytes from fromOffset to toOffset.
	virtual void DeleteText(int32 fromOffset, int32 toOffset);

private:
	struct Line
	{
		int32 offset;
		float width;
	};

	void _InitData(BRect textRect, const BFont* font, const rgb_color* color);
	// Lays the text out again from the line holding `fromOffset`.
	void _Relayout(int32 fromOffset = 0);
	void _UpdateScrollBars();
	void _InvalidateFrom(int32 line);
	float _LineLeft(int32 line) const;
	float _LineTop(int32 line) const;
	// Where the line's visible text ends: before its newline, and before the
	// space it was wrapped at.
	int32 _LineEnd(int32 line) const;
	int32 _PreviousCharacter(int32 offset) const;
	int32 _NextCharacter(int32 offset) const;
	int32 _CharacterStart(int32 offset) const;
	int32 _WordStart(int32 offset) const;
	int32 _WordEnd(int32 offset) const;
	// Moves the caret; with `extend` the selection's anchor stays.
	void _MoveCaret(int32 offset, bool extend, bool keepGoalX = false);
	void _SetSelection(int32 anchor, int32 caret);
	void _InvalidateSelection(int32 start, int32 end);
	// Replaces the selection with typed or pasted text, as the user does.
	void _UserInsert(const char* text, int32 length, undo_state kind = B_UNDO_TYPING);
	void _UserDelete(int32 start, int32 end, undo_state kind = B_UNDO_TYPING);
	// Keeps for undo what a user edit at `offset` replaced; a run of typing
	// grows one record. `changesBefore` is fChanges before the edit.
	void _RecordEdit(undo_state kind, uint32 changesBefore, int32 offset,
	                 const std::string& removed, const char* inserted, int32 insertedLength);
	void _NotifyModified();
	bool _IsAllowed(const char* bytes, int32 length) const;
	int32 _ClampInsertion(const char* text, int32 length) const;
	void _TrackTo(BPoint where);
	bool _ShowsCaret() const;
	int32 _OffsetInLine(int32 line, float x) const;

	std::string fText;
	std::vector<Line> fLines;
	BRect fTextRect;
	BFont fFont;
	rgb_color fTextColor;
	float fLineHeight;
	float fAscent;

	int32 fAnchor;
	int32 fCaret;
	// The x the caret keeps to when moving up and down.
	float fGoalX;
	bool fHasGoalX;

	bool fEditable;
	bool fSelectable;
	bool fWordWrap;
	bool fStylable;
	bool fAutoindent;
	alignment fAlignment;
	int32 fMaxBytes;
	std::vector<uint32> fDisallowed;
	BMessage* fModificationMessage;

	bool fTracking;
	int32 fTrackClicks;
	int32 fTrackOrigin;
	int32 fTrackOriginEnd;
	uint32 fChanges;

	// The text at [fUndoOffset, + fUndoInserted.size()) is what the edit
	// put there in place of fUndoRemoved. Valid while fChanges has not
	// moved past fUndoChanges.
	bool fDoesUndo;
	undo_state fUndoState;
	bool fUndoIsRedo;
	int32 fUndoOffset;
	std::string fUndoRemoved;
	std::string fUndoInserted;
	uint32 fUndoChanges;
};
