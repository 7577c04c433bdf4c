#pragma once

// A window that asks for a name with the string requester and greets it.

#include <Application.h>
#include <Button.h>
#include <Messenger.h>
#include <String.h>
#include <StringView.h>

#include <LumoBox.h>
#include <LumoTok.h>
#include <LumoWindow.h>

const uint32 kAskName = 'askn';
const uint32 kNameGiven = 'namg';

class RequesterWindow : public LumoWindow
{
public:
	RequesterWindow() : LumoWindow("Requester", true, "RequesterExample", 0)
	{
		LumoBox* root = new LumoBox();
		fGreeting = root->AddStringView("Nobody yet", "greeting", "Who was greeted last.");
		fAsk = root->AddButton("Name…", "ask", "Asks for a name.", kAskName);
		SetRoot(root);
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
		case kAskName:
			// Returns at once; the answer comes later as a kNameGiven message.
			LumoTok::AskString(BMessenger(this), BMessage(kNameGiven), fName.String());
			break;
		case kNameGiven: {
			// Only Enter in the field adds "logtext"; other invocations do not.
			const char* name;
			if (message->FindString("logtext", &name) != B_OK)
				break;
			fName = name;
			fGreeting->SetText((BString("Hello, ") << fName).String());
			break;
		}
		default:
			LumoWindow::MessageReceived(message);
		}
	}

	bool QuitRequested() override
	{
		be_app->PostMessage(B_QUIT_REQUESTED);
		return true;
	}

	BButton* AskButton() const { return fAsk; }
	BStringView* Greeting() const { return fGreeting; }

private:
	BButton* fAsk;
	BStringView* fGreeting;
	BString fName;
};
