/*
 * Settles once which display the process uses and hands the same pointer to every later caller.
 * GetDisplay() runs MakeDisplay() under a once flag; that reads the environment, tries an X11
 * connection when one is wanted, and passes the outcome to ChooseDisplay(), which decides from its
 * arguments alone. The other bodies are the defaults a backend inherits when it has no native
 * windows, shared memory or queue of its own to wait for.
 */
#include "display/Display.h"

#include "display/HeadlessDisplay.h"
#ifdef LUMO_HAVE_X11
#include "display/x11/X11Display.h"
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

namespace BPrivate {

namespace {

std::once_flag sDisplayOnce;
Display* sDisplay = NULL;

// A variable set to the empty string counts as unset here, so LUMO_DISPLAY= behaves as if it were
// not there at all.
bool IsSet(const char* value)
{
	return value != NULL && value[0] != '\0';
}

// Made once and never destroyed: window threads may still present while
// the process ends.
void MakeDisplay()
{
	const char* lumoDisplay = getenv("LUMO_DISPLAY");
	const char* display = getenv("DISPLAY");
	// With LUMO_DISPLAY=headless, or an unknown name, no connection to a server is even attempted.
	bool wanted = !IsSet(lumoDisplay) || strcmp(lumoDisplay, "x11") == 0;
	Display* x11 = NULL;
#ifdef LUMO_HAVE_X11
	if (wanted && IsSet(display))
		x11 = X11Display::Open(display);
#else
	(void)wanted;
#endif
	std::string warning;
	display_choice choice = ChooseDisplay(lumoDisplay, display, x11 != NULL, &warning);
#ifndef LUMO_HAVE_X11
	if (!warning.empty() && strcmp(lumoDisplay, "x11") == 0)
		warning = "LUMO_DISPLAY=x11: this build has no X11 display; windows stay headless";
#endif
	if (!warning.empty())
		fprintf(stderr, "%s\n", warning.c_str());
	if (choice == kChooseX11) {
		sDisplay = x11;
		return;
	}
	delete x11;
	sDisplay = new HeadlessDisplay;
}

} // namespace

InputSink::~InputSink() {}

SurfaceStyle::SurfaceStyle()
    : look(B_TITLED_WINDOW_LOOK), feel(B_NORMAL_WINDOW_FEEL), flags(0), transientFor(0),
      minWidth(0), maxWidth(std::numeric_limits<float>::max()), minHeight(0),
      maxHeight(std::numeric_limits<float>::max())
{
}

// X11Display::SetSurfaceStyle() returns early when the styles are equal, so a new field has to be
// compared here too, or a change to it alone would never reach the window.
bool SurfaceStyle::operator==(const SurfaceStyle& other) const
{
	return look == other.look && feel == other.feel && flags == other.flags &&
	       transientFor == other.transientFor && minWidth == other.minWidth &&
	       maxWidth == other.maxWidth && minHeight == other.minHeight &&
	       maxHeight == other.maxHeight;
}

Display::~Display() {}

bool Display::IsSurfaceVisible(surface_id) const
{
	return false;
}

void Display::Sync() {}

uint32 Display::NativeWindow(surface_id) const
{
	return 0;
}

bool Display::UsesSharedMemory(surface_id) const
{
	return false;
}

display_choice ChooseDisplay(const char* lumoDisplay, const char* display, bool connects,
                             std::string* warning)
{
	warning->clear();
	// Without an explicit wish the fallback to headless is silent: no DISPLAY, or a server that
	// refuses, gives kChooseHeadless and an empty warning. Asking for x11 in the same situation
	// gives the same choice with a warning.
	if (!IsSet(lumoDisplay))
		return IsSet(display) && connects ? kChooseX11 : kChooseHeadless;
	if (strcmp(lumoDisplay, "headless") == 0)
		return kChooseHeadless;
	if (strcmp(lumoDisplay, "x11") == 0) {
		if (IsSet(display) && connects)
			return kChooseX11;
		*warning = IsSet(display) ? "LUMO_DISPLAY=x11: cannot open DISPLAY \"" +
		                                std::string(display) + "\"; windows stay headless"
		                          : "LUMO_DISPLAY=x11: DISPLAY is not set; windows stay headless";
		return kChooseHeadless;
	}
	*warning = "LUMO_DISPLAY: unknown display \"" + std::string(lumoDisplay) +
	           "\" (headless or x11); windows stay headless";
	return kChooseHeadless;
}

Display* GetDisplay()
{
	std::call_once(sDisplayOnce, MakeDisplay);
	return sDisplay;
}

} // namespace BPrivate
