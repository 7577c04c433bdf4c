#include "Screenshots.h"

// The one place where the gallery uses the platform's testing API: without
// a display there is nobody to look at the windows, so their pixels go to
// files instead.
#include <PlatformTesting.h>

#include <Directory.h>
#include <Errors.h>
#include <Path.h>
#include <View.h>
#include <Window.h>

#include <stdio.h>
#include <string.h>

namespace {

const bigtime_t kSettleTimeout = 5000000;

} // namespace

status_t TakeScreenshots(const std::vector<ScreenshotRequest>& requests, const char* folder)
{
	namespace testing = platform::testing;

	status_t status = create_directory(folder, 0755);
	if (status != B_OK) {
		fprintf(stderr, "gallery: cannot create %s: %s\n", folder, strerror(status));
		return status;
	}

	if (!testing::WaitForIdle(kSettleTimeout))
		fprintf(stderr, "gallery: the windows did not settle; capturing anyway\n");

	status_t result = B_OK;
	for (const ScreenshotRequest& request : requests) {
		if (request.hoverView != NULL) {
			testing::MoveMouse(request.window, testing::CenterOf(request.hoverView));
			testing::WaitForIdle(kSettleTimeout);
		}

		BPath path(folder, request.fileName.c_str());
		status = path.InitCheck();
		testing::Image image = testing::Capture(request.window);
		if (status == B_OK && !image.IsValid())
			status = B_ERROR;
		if (status == B_OK)
			status = testing::WritePng(image, path.Path());
		if (status != B_OK) {
			fprintf(stderr, "gallery: cannot write %s/%s: %s\n", folder, request.fileName.c_str(),
			        strerror(status));
			result = status;
			continue;
		}
		printf("%s\n", path.Path());
	}
	fflush(stdout);
	return result;
}
