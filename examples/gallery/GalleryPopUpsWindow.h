#pragma once

#include <LumoWindow.h>
#include <Messenger.h>
#include <String.h>

class LumoListModelPup;
class LumoPersistentPup;
class LumoPupMsgList;

// The pop-ups that keep what they show elsewhere: one bound to the
// gallery's colours list model (the one the models window edits), one whose
// choice is kept in a settings file and comes back on the next run, and one
// listing a folder of saved form states with new, delete and rename.
class GalleryPopUpsWindow : public LumoWindow
{
public:
	// model: the colours list model. sampleWhenNew: an empty states
	// folder gets two sample states, so the menu has something to show.
	GalleryPopUpsWindow(BMessenger model, bool sampleWhenNew);

	virtual void MessageReceived(BMessage* message);

	LumoListModelPup* EntryPup() const { return fEntryPup; }
	LumoPersistentPup* ThemePup() const { return fThemePup; }
	LumoPupMsgList* StatesPup() const { return fStatesPup; }

	// Where the theme is kept and the folder of states; empty when the
	// settings directory is missing.
	static BString ThemePath();
	static BString StatesFolder();

private:
	LumoBox* _BuildContent(BMessenger model);
	void _ReportTheme();
	void _ReportState();

	LumoListModelPup* fEntryPup;
	LumoPersistentPup* fThemePup;
	LumoPupMsgList* fStatesPup;
};
