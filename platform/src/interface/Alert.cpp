/*
 * Builds a modal alert window with an icon, a text and up to three buttons, and hands the index of
 * the chosen button back to whoever started it. Both constructors go through one setup routine
 * that registers the alert in a locked global table and lays it out. The answer mode then decides
 * whether a window, the terminal or the fallback button answers. In a window, a button press or
 * shortcut key comes back to the alert as a message; the first one fills the waiting caller's
 * answer and releases its semaphore, or fires the invoker, and then the window quits. Each way of
 * going ends with the alert quitting, so callers must not use it afterwards.
 */
#include <Alert.h>

#include <Button.h>
#include <Invoker.h>
#include <Message.h>
#include <Screen.h>
#include <TextView.h>

#include "AlertPrivate.h"
#include "display/Display.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace {

const uint32 kButtonPressed = '_ALB';

// Frames follow the Be convention that a rectangle of width w covers w + 1 pixels, which explains
// the many +1 and -1 terms in the layout below.
const float kMargin = 10;
const float kIconStripeWidth = 30;
const float kIconLeft = 18;
const float kIconSize = 32;
const float kTextWidth = 240;
const float kTextGap = 12;
const float kButtonGap = 9;
const float kMinWindowWidth = 310;
// What B_WIDTH_FROM_LABEL adds to a label.
const float kLabelPadding = 20;

// How often a window thread waiting in Go() redraws its window.
const bigtime_t kRedrawInterval = 20000;

// Atomic because the thread that sets it need not be the one that starts an alert.
std::atomic<bool> sAnsweredByTests{false};

// One entry per existing alert, added during construction and erased by the destructor, so the
// table stays in order of creation.
struct AlertEntry
{
	// Used as a key only: the lookups compare the address and do not follow it.
	BAlert* alert;
	std::string title;
	// True from just before the window is shown until a button is accepted.
	bool open;
};

// Guards the table and its entries. It is held only for short lookups and changes, not while an
// alert waits for its answer.
std::mutex sAlertsLock;
// Never destroyed: alerts may still close while the process exits.
std::vector<AlertEntry>& sAlerts = *new std::vector<AlertEntry>;

// An alert without an entry is ignored. A NULL title keeps the stored one, as when _Answer()
// merely marks the alert closed.
void setAlertOpen(const BAlert* alert, bool open, const char* title = NULL)
{
	std::lock_guard<std::mutex> guard(sAlertsLock);
	for (AlertEntry& entry : sAlerts) {
		if (entry.alert == alert) {
			entry.open = open;
			if (title != NULL)
				entry.title = title;
		}
	}
}

// What a terminal needs to ask, copied so that the alert may go meanwhile.
struct TerminalQuestion
{
	std::string title;
	std::string text;
	std::vector<std::string> labels;
	// Counts from 0, while the prompt counts from 1: a fallback of 2 is shown as [3].
	int32 fallback;
};

// Shows the alert on stdout and reads a button number from stdin. An empty
// line takes the fallback; so does the end of the input.
int32 askInTerminal(const TerminalQuestion& question)
{
	const int32 count = int32(question.labels.size());
	if (!question.title.empty())
		printf("%s\n", question.title.c_str());
	printf("%s\n", question.text.c_str());
	for (int32 i = 0; i < count; i++)
		printf("  %d) %s\n", int(i + 1), question.labels[i].c_str());
	// Repeats until a line gives a valid choice or the fallback applies. With three buttons "2"
	// returns index 1, while "7" and "2x" ask again.
	for (;;) {
		printf("Choose 1-%d [%d]: ", int(count), int(question.fallback + 1));
		// The prompt has no newline, so a line-buffered stdout could hold it back while fgets()
		// already waits.
		fflush(stdout);
		char line[64];
		if (fgets(line, sizeof(line), stdin) == NULL)
			return question.fallback;
		// The rest of an overlong line is not another answer.
		if (strchr(line, '\n') == NULL) {
			int c;
			while ((c = getchar()) != EOF && c != '\n') {
			}
		}
		char* end;
		long choice = strtol(line, &end, 10);
		// Skips the line ending and trailing blanks, so that *end is '\0' exactly when nothing
		// else follows the number.
		while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n')
			end++;
		// For an empty line strtol() leaves `end` at the start, but the loop above has already
		// moved it past the newline; the test of line[0] catches that case.
		if (end == line || (*end == '\0' && line[0] == '\n'))
			return question.fallback;
		if (*end == '\0' && choice >= 1 && choice <= count)
			return int32(choice - 1);
	}
}

} // namespace

namespace BPrivate {

void SetAlertsAnsweredByTests(bool answered)
{
	sAnsweredByTests = answered;
}

bool AlertsAnsweredByTests()
{
	return sAnsweredByTests;
}

// The test flag is looked at first, so it wins over whatever the display says. The terminal counts
// only if both ends are one: with stdout redirected the user would not see the question.
alert_answer_mode AlertAnswerMode()
{
	if (sAnsweredByTests || GetDisplay()->ShowsWindows())
		return kAlertInWindow;
	if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO))
		return kAlertInTerminal;
	return kAlertAtOnce;
}

// Returns a snapshot taken under the lock. The titles are copies, but the pointers do not keep
// their alerts alive.
std::vector<OpenAlert> OpenAlerts()
{
	std::vector<OpenAlert> open;
	std::lock_guard<std::mutex> guard(sAlertsLock);
	for (const AlertEntry& entry : sAlerts) {
		if (entry.open)
			open.push_back(OpenAlert{entry.alert, entry.title});
	}
	return open;
}

// Needs only the address, so it also answers for an alert that has been destroyed: its entry is
// gone and the result is false.
bool IsAlertOpen(const BAlert* alert)
{
	std::lock_guard<std::mutex> guard(sAlertsLock);
	for (const AlertEntry& entry : sAlerts) {
		if (entry.alert == alert)
			return entry.open;
	}
	return false;
}

// The answer a synchronous Go() waits for.
struct AlertAnswer
{
	sem_id sem;
	// The button's index, or -1 when the window went away without an answer.
	int32 index;
};

// The alert's background: the stripe and the icon of its type.
class AlertView : public BView
{
public:
	AlertView(BRect frame, alert_type type)
	    : BView(frame, "_alert_view_", B_FOLLOW_ALL, B_WILL_DRAW), fType(type)
	{
		SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	}

	// Redraws the whole background whatever part is asked for. The icon spans x 18 to 49 and the
	// stripe ends at 29, so the icon straddles the stripe's edge and has to be drawn after it.
	virtual void Draw(BRect)
	{
		if (fType == B_EMPTY_ALERT)
			return;
		const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
		SetHighColor(tint_color(panel, B_DARKEN_1_TINT));
		FillRect(BRect(0, 0, kIconStripeWidth - 1, Bounds().bottom));

		BRect icon(kIconLeft, kMargin, kIconLeft + kIconSize - 1, kMargin + kIconSize - 1);
		const rgb_color outline = {0, 0, 0, 255};
		const rgb_color white = {255, 255, 255, 255};
		const char* mark = "!";
		rgb_color markColor = white;
		switch (fType) {
		case B_INFO_ALERT:
			SetHighColor(make_color(40, 90, 200));
			FillEllipse(icon);
			mark = "i";
			break;
		case B_IDEA_ALERT:
			SetHighColor(make_color(250, 210, 40));
			FillEllipse(icon.InsetByCopy(3, 0).OffsetByCopy(0, -3));
			SetHighColor(make_color(120, 120, 120));
			FillRect(BRect(icon.left + 11, icon.bottom - 6, icon.right - 11, icon.bottom));
			markColor = outline;
			break;
		case B_WARNING_ALERT:
			SetHighColor(make_color(250, 200, 0));
			FillTriangle(BPoint((icon.left + icon.right) / 2, icon.top), icon.LeftBottom(),
			             icon.RightBottom());
			SetHighColor(outline);
			StrokeTriangle(BPoint((icon.left + icon.right) / 2, icon.top), icon.LeftBottom(),
			               icon.RightBottom());
			markColor = outline;
			break;
		// Takes the remaining types: a white "!" on a red disc.
		default:
			SetHighColor(make_color(210, 30, 30));
			FillEllipse(icon);
			break;
		}
		BFont font(be_bold_font);
		font.SetSize(20);
		SetFont(&font);
		font_height fh;
		font.GetHeight(&fh);
		SetHighColor(markColor);
		// Draws only the glyph, so no box in the low color appears around it on the icon.
		SetDrawingMode(B_OP_OVER);
		// Centers the mark on the icon: the edges 18 and 49 give 68 with the added 1, so a glyph 8
		// wide starts at (68 - 8) / 2 = 30.
		float x = floorf((icon.left + icon.right + 1 - font.StringWidth(mark)) / 2);
		float y = floorf((icon.top + icon.bottom + fh.ascent - fh.descent) / 2 + 2);
		DrawString(mark, BPoint(x, y));
		SetDrawingMode(B_OP_COPY);
	}

private:
	alert_type fType;
};

} // namespace BPrivate

using BPrivate::AlertAnswer;

BAlert::BAlert(const char* title, const char* text, const char* button0Label,
               const char* button1Label, const char* button2Label, button_width width,
               alert_type type)
    : BWindow(BRect(0, 0, kMinWindowWidth, 100), title != NULL ? title : "", B_MODAL_WINDOW,
              B_NOT_CLOSABLE | B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE |
                  B_ASYNCHRONOUS_CONTROLS)
{
	_InitData(text, button0Label, button1Label, button2Label, width, B_EVEN_SPACING, type);
}

BAlert::BAlert(const char* title, const char* text, const char* button0Label,
               const char* button1Label, const char* button2Label, button_width width,
               button_spacing spacing, alert_type type)
    : BWindow(BRect(0, 0, kMinWindowWidth, 100), title != NULL ? title : "", B_MODAL_WINDOW,
              B_NOT_CLOSABLE | B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE |
                  B_ASYNCHRONOUS_CONTROLS)
{
	_InitData(text, button0Label, button1Label, button2Label, width, spacing, type);
}

void BAlert::_InitData(const char* text, const char* button0Label, const char* button1Label,
                       const char* button2Label, button_width width, button_spacing spacing,
                       alert_type type)
{
	// Every plain member gets its value before the views are made, since _Layout() at the end
	// reads the modes, the type and the button count.
	fButtonWidth = width;
	fButtonSpacing = spacing;
	fType = type;
	fInvoker = NULL;
	fAnswer = NULL;
	fAnswered = false;
	fButtonCount = 0;
	for (int32 i = 0; i < 3; i++) {
		fButtons[i] = NULL;
		fShortcuts[i] = 0;
	}
	{
		// Registered as not open; Go() marks it open just before showing the window. The inner
		// block drops the lock before any views are created.
		std::lock_guard<std::mutex> guard(sAlertsLock);
		sAlerts.push_back(AlertEntry{this, Title(), false});
	}

	fView = new BPrivate::AlertView(Bounds(), type);
	AddChild(fView);

	fTextView =
	    new BTextView(BRect(0, 0, kTextWidth - 1, 20), "_tv_", BRect(0, 0, kTextWidth - 1, 20),
	                  B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	fTextView->MakeEditable(false);
	fTextView->MakeSelectable(false);
	fTextView->SetWordWrap(true);
	const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	fTextView->SetViewColor(panel);
	fTextView->SetLowColor(panel);
	rgb_color textColor = ui_color(B_PANEL_TEXT_COLOR);
	fTextView->SetFontAndColor(NULL, 0, &textColor);
	fTextView->SetText(text);
	fView->AddChild(fTextView);

	const char* labels[3] = {button0Label, button1Label, button2Label};
	// Stops at the first NULL label, so button indices have no gaps: with labels "OK", NULL,
	// "Help" there is one button.
	for (int32 i = 0; i < 3 && labels[i] != NULL; i++) {
		BMessage* message = new BMessage(kButtonPressed);
		// The index travels in the message; MessageReceived() reads it back to learn which button
		// was pressed.
		message->AddInt32("which", i);
		char name[16];
		snprintf(name, sizeof(name), "_b%d_", int(i));
		fButtons[i] = new BButton(BRect(0, 0, 74, 23), name, labels[i], message,
		                          B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
		fView->AddChild(fButtons[i]);
		fButtons[i]->SetTarget(this);
		fButtonCount++;
	}
	// The rightmost button becomes the default. This has to precede _Layout(), which gives the
	// default button more room.
	if (fButtonCount > 0)
		fButtons[fButtonCount - 1]->MakeDefault(true);
	_Layout();
}

BAlert::~BAlert()
{
	// A window closed before it was answered still lets Go() return.
	if (fAnswer != NULL) {
		fAnswer->index = -1;
		release_sem(fAnswer->sem);
		fAnswer = NULL;
	}
	// The alert owns its invoker. If it closes unanswered the invoker is deleted without being
	// invoked.
	delete fInvoker;
	std::lock_guard<std::mutex> guard(sAlertsLock);
	sAlerts.erase(std::remove_if(sAlerts.begin(), sAlerts.end(),
	                             [this](const AlertEntry& entry) { return entry.alert == this; }),
	              sAlerts.end());
}

// #pragma mark - Layout

void BAlert::_Layout()
{
	const bool hasIcon = fType != B_EMPTY_ALERT;
	// With an icon the text starts at 18 + 32 + 12 = 62, without one at the margin, 10.
	const float textLeft = hasIcon ? kIconLeft + kIconSize + kTextGap : kMargin;

	// 1. Button sizes: as the width mode says, one row as tall as the
	// tallest (the default button's outline makes it larger).
	float widths[3] = {0, 0, 0};
	float heights[3] = {0, 0, 0};
	float widest = 0;
	float rowHeight = 0;
	for (int32 i = 0; i < fButtonCount; i++) {
		fButtons[i]->GetPreferredSize(&widths[i], &heights[i]);
		if (fButtonWidth == B_WIDTH_FROM_LABEL) {
			float extra = fButtons[i]->IsDefault() ? 6 : 0;
			widths[i] =
			    ceilf(fButtons[i]->StringWidth(fButtons[i]->Label())) + kLabelPadding + extra;
		}
		widest = std::max(widest, widths[i]);
		rowHeight = std::max(rowHeight, heights[i]);
	}
	float buttonsWidth = 0;
	for (int32 i = 0; i < fButtonCount; i++) {
		if (fButtonWidth == B_WIDTH_FROM_WIDEST)
			widths[i] = widest;
		// The added 1 turns a frame width into pixels: three buttons of width 75 with two gaps
		// take 3 * 76 + 2 * 9 = 246.
		buttonsWidth += widths[i] + 1 + (i > 0 ? kButtonGap : 0);
	}

	// 2. The window: wide enough for the text column and the buttons.
	float width = std::max(kMinWindowWidth, textLeft + kTextWidth + kMargin);
	width = std::max(
	    width, textLeft + buttonsWidth + kMargin +
	               (fButtonSpacing == B_OFFSET_SPACING && fButtonCount > 1 ? 2 * kButtonGap : 0));
	// Views added to the alert (a requester's field) fit in as well, right
	// of the icon strip and above the buttons.
	float addedBottom = -1;
	for (BView* child = fView->ChildAt(0); child != NULL; child = child->NextSibling()) {
		if (child == fTextView || dynamic_cast<BButton*>(child) != NULL)
			continue;
		BRect childFrame = child->Frame();
		// Moves only views that reach into the icon strip. One that was moved before stays put, so
		// the layout can run again in Go().
		if (childFrame.left < textLeft) {
			child->MoveBy(textLeft - childFrame.left, 0);
			childFrame = child->Frame();
		}
		width = std::max(width, childFrame.right + 1 + kMargin);
		addedBottom = std::max(addedBottom, childFrame.bottom);
	}
	float textWidth = width - textLeft - kMargin;
	fTextView->MoveTo(textLeft, kMargin);
	fTextView->ResizeTo(textWidth - 1, 20);
	// The text rectangle must have its final width before the height is measured, as the width
	// decides where lines wrap. The height of 20 is only provisional.
	fTextView->SetTextRect(BRect(0, 0, textWidth - 1, 20));
	float textHeight = fTextView->TextHeight(0, fTextView->CountLines() - 1);
	fTextView->ResizeTo(textWidth - 1, std::max(0.0f, textHeight - 1));
	fTextView->SetTextRect(BRect(0, 0, textWidth - 1, std::max(0.0f, textHeight - 1)));

	float contentHeight = std::max(textHeight, hasIcon ? kIconSize : 0.0f);
	// The row starts below whichever reaches further down: text or icon, or the added views. With
	// one short line, an icon and no added views it starts at 10 + 32 + 12 = 54.
	float rowTop = std::max(kMargin + contentHeight, addedBottom + 1) + kTextGap;
	// A window height is one less than its pixel rows: a row at 54 with buttons of height 23 gives
	// 54 + 23 + 1 + 10 - 1 = 87.
	float height = rowTop + rowHeight + 1 + kMargin - 1;
	ResizeTo(width, height);

	// 3. Buttons from the right; with offset spacing the first one stands
	// apart on the left.
	float right = width - kMargin;
	for (int32 i = fButtonCount - 1; i >= 0; i--) {
		float left = right - widths[i];
		if (i == 0 && fButtonSpacing == B_OFFSET_SPACING && fButtonCount > 1)
			left = textLeft;
		// Centers shorter buttons in the row, since the default button can be taller than the
		// others.
		float top = rowTop + floorf((rowHeight - heights[i]) / 2);
		fButtons[i]->MoveTo(left, top);
		fButtons[i]->ResizeTo(widths[i], heights[i]);
		// The extra 1 leaves exactly nine free pixels: with a left edge at 227 the next button
		// ends at 217, and 218 to 226 stay empty.
		right = left - kButtonGap - 1;
	}
}

// Centered across the screen, with a third of the spare height above. On a 1024 by 768 screen an
// alert of 312 by 87 goes to floor(711 / 2) = 355 and floor(680 / 3) = 226.
BPoint BAlert::AlertPosition(float width, float height)
{
	BRect screen = BScreen().Frame();
	return BPoint(floorf(screen.left + (screen.Width() - width) / 2),
	              floorf(screen.top + (screen.Height() - height) / 3));
}

// #pragma mark - Buttons

void BAlert::SetShortcut(int32 index, char key)
{
	// An index without a button is ignored, so shortcuts can be set only for labels the
	// constructor was given.
	if (index >= 0 && index < fButtonCount)
		fShortcuts[index] = key;
}

char BAlert::Shortcut(int32 index) const
{
	if (index < 0 || index >= fButtonCount)
		return 0;
	return fShortcuts[index];
}

BButton* BAlert::ButtonAt(int32 index) const
{
	if (index < 0 || index >= fButtonCount)
		return NULL;
	return fButtons[index];
}

BTextView* BAlert::TextView() const
{
	return fTextView;
}

// Picks the first button with Escape as its shortcut, otherwise the last one, which is also the
// default. Without buttons the result is -1.
int32 BAlert::_FallbackIndex() const
{
	for (int32 i = 0; i < fButtonCount; i++) {
		if (fShortcuts[i] == B_ESCAPE)
			return i;
	}
	return fButtonCount - 1;
}

void BAlert::_ReportAnsweredAtOnce(int32 index) const
{
	const char* label = "";
	if (index >= 0 && index < fButtonCount && fButtons[index]->Label() != NULL)
		label = fButtons[index]->Label();
	fprintf(stderr, "%s: %s\n(no display or terminal to ask: answered \"%s\")\n",
	        Title() != NULL ? Title() : "", fTextView->Text(), label);
}

// #pragma mark - Going

int32 BAlert::_AskInTerminal() const
{
	// Everything is copied into the question before the alert quits, so the terminal code needs no
	// access to the window.
	TerminalQuestion question;
	question.title = Title();
	question.text = fTextView->Text();
	for (int32 i = 0; i < fButtonCount; i++)
		question.labels.push_back(fButtons[i]->Label() != NULL ? fButtons[i]->Label() : "");
	question.fallback = _FallbackIndex();
	return askInTerminal(question);
}

// Blocks until there is an answer and returns the button's index, or -1 if there are no buttons,
// the semaphore cannot be made or the window closes unanswered.
int32 BAlert::Go()
{
	BPrivate::alert_answer_mode mode = BPrivate::AlertAnswerMode();
	if (fButtonCount == 0 || mode != BPrivate::kAlertInWindow) {
		int32 index = -1;
		if (fButtonCount > 0 && mode == BPrivate::kAlertInTerminal) {
			index = _AskInTerminal();
		} else if (fButtonCount > 0) {
			index = _FallbackIndex();
			_ReportAnsweredAtOnce(index);
		}
		// The index is kept in a local variable because the alert must not be read after Quit().
		Quit();
		return index;
	}

	AlertAnswer answer;
	answer.sem = create_sem(0, "alert answer");
	// Stays -1 if the wait ends with an error before any button is accepted.
	answer.index = -1;
	if (answer.sem < B_OK) {
		Quit();
		return -1;
	}
	// Must be in place before Show(): the window's thread may answer as soon as it runs, and
	// _Answer() would otherwise treat the alert as one with an invoker.
	fAnswer = &answer;
	// Again: the caller may have added views of its own.
	_Layout();
	BRect frame = Frame();
	MoveTo(AlertPosition(frame.Width(), frame.Height()));
	setAlertOpen(this, true, Title());

	// From here on the alert may be gone at any time.
	const thread_id self = find_thread(NULL);
	// NULL when the calling thread runs no looper; then a plain wait without timeouts is enough.
	BLooper* caller = BLooper::LooperForThread(self);
	BWindow* callerWindow = dynamic_cast<BWindow*>(caller);
	Show();

	// The caller's locks would keep everyone else out of its looper while it
	// waits; they are given back afterwards.
	int32 locks = 0;
	if (caller != NULL && caller->LockingThread() == self) {
		// Locks nest, so each level is released and later taken again: a looper locked twice is
		// unlocked twice here and locked twice after the wait.
		locks = caller->CountLocks();
		for (int32 i = 0; i < locks; i++)
			caller->Unlock();
	}
	status_t status;
	// A caller that is a window thread wakes every 20 ms to redraw its own window, which its
	// blocked message loop cannot do. If the window cannot be locked in time, that round is
	// skipped.
	do {
		if (callerWindow != NULL) {
			status = acquire_sem_etc(answer.sem, 1, B_RELATIVE_TIMEOUT, kRedrawInterval);
			if (status == B_TIMED_OUT && callerWindow->LockWithTimeout(kRedrawInterval) == B_OK) {
				callerWindow->UpdateIfNeeded();
				callerWindow->Unlock();
			}
		} else {
			status = acquire_sem(answer.sem);
		}
	} while (status == B_TIMED_OUT || status == B_INTERRUPTED);
	for (int32 i = 0; i < locks; i++)
		caller->Lock();
	delete_sem(answer.sem);
	return answer.index;
}

// Returns without waiting for a button; the invoker gets the index in a message later, or during
// this call when nobody can be asked. The alert takes ownership of the invoker. With no buttons it
// is not invoked.
status_t BAlert::Go(BInvoker* invoker)
{
	fInvoker = invoker;
	BPrivate::alert_answer_mode mode = BPrivate::AlertAnswerMode();
	if (fButtonCount == 0 || mode == BPrivate::kAlertAtOnce) {
		if (fButtonCount > 0) {
			_ReportAnsweredAtOnce(_FallbackIndex());
			_Finish(_FallbackIndex());
		}
		Quit();
		return B_OK;
	}
	if (mode == BPrivate::kAlertInTerminal) {
		// The question goes on without the window, which closes now.
		TerminalQuestion question;
		question.title = Title();
		question.text = fTextView->Text();
		for (int32 i = 0; i < fButtonCount; i++)
			question.labels.push_back(fButtons[i]->Label() != NULL ? fButtons[i]->Label() : "");
		question.fallback = _FallbackIndex();
		BInvoker* taken = fInvoker;
		// Hands ownership to the thread below. Otherwise the destructor, run through Quit(), would
		// delete the invoker while the question is still open.
		fInvoker = NULL;
		// Captures the question by value and touches nothing of the alert, which can be gone
		// before the user has typed anything.
		std::thread([question, taken] {
			int32 index = askInTerminal(question);
			if (taken != NULL && taken->Message() != NULL) {
				BMessage copy(*taken->Message());
				copy.RemoveName("which");
				copy.AddInt32("which", index);
				taken->Invoke(&copy);
			}
			delete taken;
		}).detach();
		Quit();
		return B_OK;
	}

	_Layout();
	BRect frame = Frame();
	MoveTo(AlertPosition(frame.Width(), frame.Height()));
	setAlertOpen(this, true, Title());
	Show();
	return B_OK;
}

void BAlert::_Finish(int32 index)
{
	if (fInvoker == NULL || fInvoker->Message() == NULL)
		return;
	// Sends a copy, leaving the invoker's own message unchanged. An existing "which" is removed
	// first, because adding would append a second value and readers would still find the old one.
	BMessage copy(*fInvoker->Message());
	copy.RemoveName("which");
	copy.AddInt32("which", index);
	fInvoker->Invoke(&copy);
}

void BAlert::_Answer(int32 index)
{
	// A second press may already be queued when the first one is handled; only the first counts.
	if (fAnswered)
		return;
	fAnswered = true;
	setAlertOpen(this, false);
	if (fAnswer != NULL) {
		AlertAnswer* answer = fAnswer;
		// Cleared before the release so the destructor does not signal again. The index is written
		// before it too, since the waiter may return at once and take the answer off its stack.
		fAnswer = NULL;
		answer->index = index;
		release_sem(answer->sem);
	} else {
		_Finish(index);
	}
	Quit();
}

void BAlert::MessageReceived(BMessage* message)
{
	if (message->what == kButtonPressed) {
		int32 index;
		// A message without a valid index is dropped, so _Answer() gets only indices of existing
		// buttons.
		if (message->FindInt32("which", &index) == B_OK && index >= 0 && index < fButtonCount)
			_Answer(index);
		return;
	}
	BWindow::MessageReceived(message);
}

// Looks at keys before the focused view does. A shortcut is a single byte typed without Command,
// Control or Option; Shift is allowed and case ignored, so 'y' also matches "Y". Other keys take
// the normal path.
void BAlert::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message->what == B_KEY_DOWN && !fAnswered) {
		const char* bytes = message->FindString("bytes");
		uint32 modifiers = uint32(message->GetInt32("modifiers", 0));
		if (bytes != NULL && bytes[0] != '\0' && bytes[1] == '\0' &&
		    (modifiers & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY)) == 0) {
			for (int32 i = 0; i < fButtonCount; i++) {
				if (fShortcuts[i] == 0 || !fButtons[i]->IsEnabled())
					continue;
				// The casts keep bytes above 127 from becoming negative, which tolower() does not
				// accept.
				if (tolower(uchar(fShortcuts[i])) == tolower(uchar(bytes[0]))) {
					// Goes through the button, so a key and a click both arrive as the same
					// message. Returning here keeps the key from being handled twice.
					fButtons[i]->Invoke();
					return;
				}
			}
		}
	}
	BWindow::DispatchMessage(message, handler);
}
