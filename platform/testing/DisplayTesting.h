#pragma once

// Test support for the display the windows go to: which one it is, waiting
// until it has delivered what it received, and what a test driving a real
// window system needs to find a window there.

#include <SupportDefs.h>
#include <Window.h>

#include <string>

namespace platform::testing {

// "headless" or "x11".
const char* DisplayName();

// Returns once the input the display has received so far is posted to its
// windows and what they presented is on the screen. Call WaitForIdle()
// afterwards to let the windows handle it.
void WaitForDisplay();

// The window system's id of the window (an X window); 0 on the headless
// display.
uint32 NativeWindow(BWindow* window);
// Whether the window's pixels go to the screen through shared memory.
bool UsesSharedMemory(BWindow* window);

// Presents the `dirty` part of the window's current pixels to the display
// again, as its next update would, without drawing: what benchmarks of the
// display time. Locks the window.
void PresentAgain(BWindow* window, BRect dirty);

// The display's clipboard, below be_clipboard: what another program would
// paste (false when there is no text), and putting text there as another
// program would.
bool DisplayClipboardText(std::string* text);
void SetDisplayClipboardText(const std::string& text);

// The backend a process would choose from LUMO_DISPLAY and DISPLAY (NULL for
// unset) when the server does or does not accept a connection: "headless"
// or "x11". `warning` gets what would be printed on stderr.
const char* ChooseDisplay(const char* lumoDisplay, const char* display, bool connects,
                          std::string* warning);

} // namespace platform::testing
