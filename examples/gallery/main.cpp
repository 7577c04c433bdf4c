// The Lumo gallery: every widget and feature of the library in a few
// windows. Without a display, or with --screenshots, it writes a PNG of each
// window and quits.

#include "GalleryApp.h"
#include "Screenshots.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

const char* const kDefaultFolder = "gallery-screenshots";

void printUsage(FILE* stream, const char* program)
{
	fprintf(stream,
	        "usage: %s [--screenshots [DIR]]\n"
	        "  --screenshots DIR  write a PNG of each window into DIR (default %s), then quit;\n"
	        "                     done as well whenever no screen shows the windows\n",
	        program, kDefaultFolder);
}

} // namespace

int main(int argc, char** argv)
{
	const char* folder = NULL;
	bool screenshots = NoScreenShowsWindows();
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--screenshots") == 0) {
			screenshots = true;
			if (i + 1 < argc && strncmp(argv[i + 1], "--", 2) != 0)
				folder = argv[++i];
		} else if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
			printUsage(stdout, argv[0]);
			return 0;
		} else {
			fprintf(stderr, "%s: unknown argument %s\n", argv[0], argv[i]);
			printUsage(stderr, argv[0]);
			return 2;
		}
	}
	if (screenshots && folder == NULL)
		folder = kDefaultFolder;

	GalleryApp app(folder);
	if (app.InitCheck() != B_OK) {
		fprintf(stderr, "%s: cannot start the application\n", argv[0]);
		return 1;
	}
	app.Run();
	return app.ScreenshotStatus() == B_OK ? 0 : 1;
}
