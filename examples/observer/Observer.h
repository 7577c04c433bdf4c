#pragma once

// A model and a view of it in different threads. The counter lives in a
// looper of its own; the window never calls it, it sends it commands and
// learns of changes through observer notices.

#include <Application.h>
#include <Button.h>
#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <String.h>
#include <StringView.h>

#include <LumoBox.h>
#include <LumoWindow.h>

const uint32 kIncrement = 'incr';
const uint32 kCountChanged = 'cntc';

class Counter : public BHandler
{
public:
	Counter() : BHandler("counter") {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != kIncrement) {
			// Start- and stop-watching requests are completed here.
			BHandler::MessageReceived(message);
			return;
		}
		fCount++;
		BMessage notice(kCountChanged);
		notice.AddInt32("count", fCount);
		SendNotices(kCountChanged, &notice);
	}

private:
	int32 fCount = 0;
};

class CounterWindow : public LumoWindow
{
public:
	explicit CounterWindow(BMessenger counter)
	    : LumoWindow("Observer", true, "ObserverExample", 0), fCounter(counter)
	{
		LumoBox* root = new LumoBox();
		fLabel = root->AddStringView("Count: 0", "count", "What the counter said last.");
		fButton = root->AddButton("Add one", "add", "Asks the counter to count.", kIncrement);
		// The button talks to the counter, not to the window.
		fButton->SetTarget(fCounter);
		SetRoot(root);
		StartWatching(fCounter, kCountChanged);
	}

	// Notices from the counter arrive here, in the window's thread.
	void NoticeReceived(int32 what, BMessage* notice) override
	{
		if (what != int32(kCountChanged))
			return;
		fLabel->SetText((BString("Count: ") << notice->GetInt32("count", 0)).String());
	}

	bool QuitRequested() override
	{
		StopWatching(fCounter, kCountChanged);
		be_app->PostMessage(B_QUIT_REQUESTED);
		return true;
	}

	BButton* Button() const { return fButton; }
	BStringView* Label() const { return fLabel; }

private:
	BMessenger fCounter;
	BButton* fButton;
	BStringView* fLabel;
};

// The counter's own looper and thread.
inline BLooper* StartCounter(BMessenger* messenger)
{
	BLooper* looper = new BLooper("counter looper");
	Counter* counter = new Counter();
	looper->AddHandler(counter);
	*messenger = BMessenger(counter, looper);
	looper->Run();
	return looper;
}
