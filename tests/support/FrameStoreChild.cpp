// A process of its own that stores window frames in a shared frame file, for
// the tests of several processes sharing it and of saves cut off by a kill.
//
//   lumo_frame_store_child NAME FIRST_ID COUNT        stores COUNT frames
//       under the ids FIRST_ID, FIRST_ID + 1, ..., checking each right after
//   lumo_frame_store_child NAME FIRST_ID COUNT loop   stores them again and
//       again, in two variants by turns, until killed; writes one byte to
//       stdout once the first round is stored
//
// Exit status 0 when every frame read back as stored.

#include <Application.h>

#include <IffFile.h>
#include <LumoWindow.h>

#include <FindDirectory.h>
#include <Path.h>

#include "FrameStoreFrames.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

bool StoreAndCheck(const char* name, int32 id, int variant)
{
	LumoWindow* window = new LumoWindow("Frame store", false, name, id);
	BRect frame = FrameStoreFrames::FrameFor(id, variant);
	window->MoveTo(frame.LeftTop());
	window->ResizeTo(frame.Width(), frame.Height());
	if (window->Lock())
		window->Quit();

	BPath path;
	find_directory(B_USER_SETTINGS_DIRECTORY, &path, false);
	path.Append(name);
	IffFile file('LUMf');
	BRect stored;
	return file.Open(path.Path()) && file.LoadHunk(id, &stored, sizeof(stored)) && stored == frame;
}

} // namespace

int main(int argc, char** argv)
{
	if (argc < 4)
		return 2;
	const char* name = argv[1];
	int32 firstId = int32(strtoul(argv[2], NULL, 0));
	int count = atoi(argv[3]);
	bool loop = argc > 4 && strcmp(argv[4], "loop") == 0;

	BApplication application("application/x-vnd.lumo-frame-store-child");
	for (int variant = 0;; variant = 1 - variant) {
		for (int i = 0; i < count; i++) {
			if (!StoreAndCheck(name, firstId + i, variant)) {
				fprintf(stderr, "frame %d of %s did not read back as stored\n", i, argv[2]);
				return 1;
			}
		}
		if (!loop)
			return 0;
		static bool told = false;
		if (!told)
			told = write(STDOUT_FILENO, "r", 1) == 1;
	}
}
