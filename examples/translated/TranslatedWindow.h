#pragma once

// Every text this window gives the library is English; the library shows
// the locale file's translation, or the English text where there is none.

#include <Application.h>
#include <Button.h>
#include <CheckBox.h>
#include <File.h>
#include <Message.h>

#include <LumoBox.h>
#include <LumoLocale.h>
#include <LumoWindow.h>

const uint32 kSaid = 'said';

class TranslatedWindow : public LumoWindow
{
public:
	TranslatedWindow() : LumoWindow("Greetings", true, "TranslatedExample", 0)
	{
		MenuBegin("File", 0, 0);
		MenuAddEntry("Quit", B_QUIT_REQUESTED, 'Q');
		MenuEnd();
		LumoBox* root = new LumoBox();
		root->OpenVerticalBox("Options", 0, "What to say.");
		fPolite = root->AddCheckBox("Be polite", "polite", "Adds a please.", 0);
		root->CloseBox();
		fSay = root->AddButton("Say hello", "say", "Says it in the status line.", kSaid);
		SetRoot(root);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kSaid)
			SetStatus(fPolite->Value() ? "Hello, please." : "Hello.");
		else
			LumoWindow::MessageReceived(message);
	}

	bool QuitRequested() override
	{
		be_app->PostMessage(B_QUIT_REQUESTED);
		return true;
	}

	BButton* SayButton() const { return fSay; }
	BCheckBox* Polite() const { return fPolite; }

private:
	BCheckBox* fPolite;
	BButton* fSay;
};

// The French locale file: what a translator delivers. A path containing
// "Français" also switches the library's own texts to French.
inline status_t WriteFrenchLocale(const char* path)
{
	BMessage table;
	table.AddString("Greetings", "Salutations");
	table.AddString("File", "Fichier");
	table.AddString("Quit", "Quitter");
	table.AddString("Options", "Options");
	table.AddString("Be polite", "Être poli");
	table.AddString("Say hello", "Dire bonjour");
	table.AddString("Hello.", "Bonjour.");
	table.AddString("Hello, please.", "Bonjour, s'il vous plaît.");
	BFile file(path, B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
	status_t status = file.InitCheck();
	return status == B_OK ? table.Flatten(&file) : status;
}
