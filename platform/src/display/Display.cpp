#include "display/Display.h"

#include "display/HeadlessDisplay.h"

#include <mutex>

namespace BPrivate {

namespace {

std::once_flag sDisplayOnce;
Display* sDisplay = NULL;
HeadlessDisplay* sHeadless = NULL;

// The headless backend is the only one so far; a backend for a real screen
// is chosen here once it exists.
void MakeDisplay()
{
	sHeadless = new HeadlessDisplay;
	sDisplay = sHeadless;
}

} // namespace

InputSink::~InputSink() {}

Display::~Display() {}

Display* GetDisplay()
{
	std::call_once(sDisplayOnce, MakeDisplay);
	return sDisplay;
}

HeadlessDisplay* GetHeadlessDisplay()
{
	std::call_once(sDisplayOnce, MakeDisplay);
	return sHeadless;
}

} // namespace BPrivate
