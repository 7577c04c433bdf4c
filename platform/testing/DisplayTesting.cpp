#include "DisplayTesting.h"

#include "display/Display.h"
#include "interface/WindowPrivate.h"

namespace platform::testing {

const char* DisplayName()
{
	return BPrivate::GetDisplay()->Name();
}

void WaitForDisplay()
{
	BPrivate::GetDisplay()->Sync();
}

uint32 NativeWindow(BWindow* window)
{
	if (window == NULL)
		return 0;
	return BPrivate::GetDisplay()->NativeWindow(BPrivate::WindowData::SurfaceOf(window));
}

bool UsesSharedMemory(BWindow* window)
{
	if (window == NULL)
		return false;
	return BPrivate::GetDisplay()->UsesSharedMemory(BPrivate::WindowData::SurfaceOf(window));
}

const char* ChooseDisplay(const char* lumoDisplay, const char* display, bool connects,
                          std::string* warning)
{
	return BPrivate::ChooseDisplay(lumoDisplay, display, connects, warning) == BPrivate::kChooseX11
	           ? "x11"
	           : "headless";
}

} // namespace platform::testing
