#pragma once

#include <LumoWindow.h>

class LumoDatePups;

// Pages built as boxes and turned into tabs, the first of them holding date
// pickers.
class GalleryTabsWindow : public LumoWindow
{
public:
	GalleryTabsWindow();

	virtual void MessageReceived(BMessage* message);

private:
	LumoBox* _BuildContent();

	LumoDatePups* fBirthday;
	LumoDatePups* fMeeting;
};
