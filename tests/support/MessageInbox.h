#pragma once

// Copies of the messages that loopers receive, filled by their threads and
// read by the test after WaitForIdle().

#include <Looper.h>
#include <Message.h>
#include <Window.h>

#include <mutex>
#include <vector>

class MessageInbox
{
public:
	void Add(const BMessage& message)
	{
		std::lock_guard<std::mutex> lock(fLock);
		fMessages.push_back(message);
	}

	// The messages with this code; the rest are dropped as well, so that the
	// next Take() sees only what arrived after this one.
	std::vector<BMessage> Take(uint32 what)
	{
		std::lock_guard<std::mutex> lock(fLock);
		std::vector<BMessage> taken;
		for (const BMessage& message : fMessages) {
			if (message.what == what)
				taken.push_back(message);
		}
		fMessages.clear();
		return taken;
	}

	void Clear()
	{
		std::lock_guard<std::mutex> lock(fLock);
		fMessages.clear();
	}

private:
	std::mutex fLock;
	std::vector<BMessage> fMessages;
};

// A titled window that files every message it receives before handling it.
class InboxWindow : public BWindow
{
public:
	InboxWindow(MessageInbox* inbox, BRect frame, const char* title)
	    : BWindow(frame, title, B_TITLED_WINDOW, 0), fInbox(inbox)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		fInbox->Add(*message);
		BWindow::MessageReceived(message);
	}

private:
	MessageInbox* fInbox;
};

// A looper to target instead of a window; the test runs and quits it.
class InboxLooper : public BLooper
{
public:
	explicit InboxLooper(MessageInbox* inbox) : BLooper("collector"), fInbox(inbox) {}

	void MessageReceived(BMessage* message) override
	{
		fInbox->Add(*message);
		BLooper::MessageReceived(message);
	}

private:
	MessageInbox* fInbox;
};
