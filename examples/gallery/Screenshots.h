#pragma once

#include <SupportDefs.h>

#include <string>
#include <vector>

class BView;
class BWindow;

// One window to capture; when hoverView is set, the mouse rests over it
// first, so that its help text shows in the status line.
struct ScreenshotRequest
{
	BWindow* window;
	std::string fileName;
	BView* hoverView;
};

// Waits until the windows have settled, writes one PNG per request into
// folder (created when missing) and prints the path of each file written.
// B_OK when every file was written. Call it from a thread that holds no
// looper lock, while the windows are shown.
status_t TakeScreenshots(const std::vector<ScreenshotRequest>& requests, const char* folder);
