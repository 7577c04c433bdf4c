/*
 * A window that turns each kCountClick from its button into a higher count and a new label text.
 * Closing it also ends the application.
 */
#pragma once

#include <Application.h>
#include <Button.h>
#include <String.h>
#include <StringView.h>

#include <LumoBox.h>
#include <LumoWindow.h>

#include <stdio.h>

const uint32 kCountClick = 'cnt+';

// A window with a button that counts its clicks.
class CounterWindow : public LumoWindow
{
public:
	CounterWindow() : LumoWindow("Counter", true, "CounterExample", 0)
	{
		LumoBox* root = new LumoBox();
		fLabel = root->AddStringView("No clicks yet", "count", "How often the button was pressed.");
		fButton = root->AddButton("Click me", "click", "Counts one more click.", kCountClick);
		SetRoot(root);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != kCountClick) {
			LumoWindow::MessageReceived(message);
			return;
		}
		fClicks++;
		// A count of 1 gives "1 click", other counts the plural, such as "2 clicks".
		fLabel->SetText((BString() << fClicks << (fClicks == 1 ? " click" : " clicks")).String());
	}

	// Asked on every way out: the close box, Command+Q, Ctrl+C in a terminal.
	bool QuitRequested() override
	{
		printf("counter: %d clicks\n", int(fClicks));
		// Posted rather than called, so the window's thread does not wait for the application
		// while it closes.
		be_app->PostMessage(B_QUIT_REQUESTED);
		return true;
	}

	int32 Clicks() const { return fClicks; }
	BButton* Button() const { return fButton; }
	BStringView* Label() const { return fLabel; }

private:
	BButton* fButton;
	BStringView* fLabel;
	int32 fClicks = 0;
};
