#pragma once

// Internal to the library: not installed.

#include <Application.h>

// The application the library runs when it is launched by itself: it shows
// the About alert and quits, opening no window and touching no file.
class LUMOApplication : public BApplication
{
public:
	// Shows the About alert, waits until it is closed, then asks itself to
	// quit, so that Run() returns at once.
	LUMOApplication();
	virtual ~LUMOApplication();

	static void _AboutRequester();
};
