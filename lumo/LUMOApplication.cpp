/*
 * Does all its work in the constructor: the alert comes first and the quit message second, so
 * nothing is left for the message loop but to end.
 */
#include "LUMOApplication.h"

#include <AppDefs.h>

#include "LumoTok.h"

namespace {

const char* const kSignature = "application/x-vnd.tavrin-lumolib";

const char* const kAboutText = "LUMO layout library v" LUMO_VERSION_STRING "\n"
                               "A box layout library for Be API applications\n"
                               "Compiled " __DATE__ " " __TIME__ "\n";

} // namespace

LUMOApplication::LUMOApplication() : BApplication(kSignature)
{
	_AboutRequester();
	// Only queued here; it is handled once Run() starts the loop.
	PostMessage(B_QUIT_REQUESTED);
}

LUMOApplication::~LUMOApplication() {}

void LUMOApplication::_AboutRequester()
{
	LumoTok::OkAlert(kAboutText, NULL);
}
