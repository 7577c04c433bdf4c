/*
 * Passes a test's requests on to the process's display, translating a window into the surface the
 * display knows it by. A NULL window is answered here and never reaches the display.
 */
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

bool DisplayClipboardText(std::string* text)
{
	return BPrivate::GetDisplay()->ClipboardText(text);
}

void SetDisplayClipboardText(const std::string& text)
{
	BPrivate::GetDisplay()->SetClipboardText(text);
}

void PresentAgain(BWindow* window, BRect dirty)
{
	if (window == NULL || !window->Lock())
		return;
	// The window stays locked until Present() returns, so its own thread cannot draw into the
	// framebuffer under that lock meanwhile.
	BPrivate::WindowData* data = BPrivate::WindowData::Of(window);
	BPrivate::GetDisplay()->Present(data->fSurface, data->fFramebuffer, dirty);
	window->Unlock();
}

const char* ChooseDisplay(const char* lumoDisplay, const char* display, bool connects,
                          std::string* warning)
{
	// Any choice other than X11 is reported as headless.
	return BPrivate::ChooseDisplay(lumoDisplay, display, connects, warning) == BPrivate::kChooseX11
	           ? "x11"
	           : "headless";
}

} // namespace platform::testing
