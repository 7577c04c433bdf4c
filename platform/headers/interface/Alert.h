#pragma once

#include <Window.h>

class BButton;
class BInvoker;
class BTextView;

namespace BPrivate {
class AlertView;
struct AlertAnswer;
} // namespace BPrivate

enum alert_type
{
	B_EMPTY_ALERT = 0,
	B_INFO_ALERT,
	B_IDEA_ALERT,
	B_WARNING_ALERT,
	B_STOP_ALERT
};

enum button_spacing
{
	B_EVEN_SPACING = 0,
	B_OFFSET_SPACING
};

// A modal window with a message, an icon for its type and up to three
// buttons, laid out from the right; the last one is the default button
// (Enter presses it). A button may have a shortcut key besides.
//
// Go() shows the alert, waits until a button is pressed and returns its
// index; Go(invoker) returns at once and later invokes the invoker with
// int32 "which" (the index) added to its message. Either way the alert then
// closes and deletes itself. A thread of a window that waits in Go() keeps
// redrawing that window meanwhile, and the locks it held are released
// while it waits.
//
// Without a display, an alert of a program in a terminal asks there; one
// without a terminal takes the button whose shortcut is Escape (else the
// last) at once, so that nothing waits for an answer that cannot come.
class BAlert : public BWindow
{
public:
	// An alert window with a title, a text and up to three buttons (button0Label first, from the
	// left); width and type say how buttons are sized and which icon shows.
	BAlert(const char* title, const char* text, const char* button0Label,
	       const char* button1Label = NULL, const char* button2Label = NULL,
	       button_width width = B_WIDTH_AS_USUAL, alert_type type = B_INFO_ALERT);
	// As above, with the spacing of the buttons (B_OFFSET_SPACING sets button 0 apart).
	BAlert(const char* title, const char* text, const char* button0Label, const char* button1Label,
	       const char* button2Label, button_width width, button_spacing spacing,
	       alert_type type = B_INFO_ALERT);
	virtual ~BAlert();

	// Makes key press button index.
	void SetShortcut(int32 index, char key);
	// 0 when the button has none or does not exist.
	char Shortcut(int32 index) const;

	// Shows the alert and waits for a button; its index, or -1 when closed without one. The alert
	// deletes itself.
	int32 Go();
	// Takes over the invoker, which may be NULL.
	status_t Go(BInvoker* invoker);

	virtual void MessageReceived(BMessage* message);
	virtual void DispatchMessage(BMessage* message, BHandler* handler);

	// NULL outside 0 .. 2 and for buttons the alert does not have.
	BButton* ButtonAt(int32 index) const;
	// The view that shows the alert's text.
	BTextView* TextView() const;

	// Where an alert of this size goes on the screen.
	static BPoint AlertPosition(float width, float height);

private:
	void _InitData(const char* text, const char* button0Label, const char* button1Label,
	               const char* button2Label, button_width width, button_spacing spacing,
	               alert_type type);
	void _Layout();
	// The button a program without a way to ask takes.
	int32 _FallbackIndex() const;
	int32 _AskInTerminal() const;
	// Without a display or a terminal: the alert is written to stderr, so
	// that its message is not lost, and answered with `index`.
	void _ReportAnsweredAtOnce(int32 index) const;
	void _Answer(int32 index);
	// Invokes the invoker of an asynchronous Go() with the answer.
	void _Finish(int32 index);

	BPrivate::AlertView* fView;
	BTextView* fTextView;
	BButton* fButtons[3];
	char fShortcuts[3];
	int32 fButtonCount;
	button_width fButtonWidth;
	button_spacing fButtonSpacing;
	alert_type fType;
	BInvoker* fInvoker;
	BPrivate::AlertAnswer* fAnswer;
	bool fAnswered;
};
