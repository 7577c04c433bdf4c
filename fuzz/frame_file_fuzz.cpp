// The window frame file: a window with a unique id restores its frame from
// it when made and stores its frame into it when it goes, keeping every
// other hunk, and never overwriting a file that is not a frame file.

#include "FuzzTarget.h"

#include <LumoWindow.h>

#include <Application.h>
#include <ByteOrder.h>
#include <FindDirectory.h>
#include <Path.h>
#include <Screen.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <fcntl.h>
#include <unistd.h>

namespace {

const char kName[] = "fuzz_frames";
const int32 kId = 'FUZZ';
std::string gPath;

std::string Hunk(uint32 name, const std::string& data)
{
	std::string bytes;
	for (uint32 value : {name, uint32(data.size())}) {
		uint32 big = B_HOST_TO_BENDIAN_INT32(value);
		bytes.append(reinterpret_cast<const char*>(&big), 4);
	}
	bytes += data;
	bytes.append((4 - data.size() % 4) % 4, '\0');
	return bytes;
}

std::string Frame(float left, float top, float right, float bottom)
{
	const float values[4] = {left, top, right, bottom};
	return std::string(reinterpret_cast<const char*>(values), sizeof(values));
}

} // namespace

void FuzzSetUp()
{
	FuzzScratchPath("");
	new BApplication("application/x-vnd.lumo-fuzz-frames");
	BPath settings;
	find_directory(B_USER_SETTINGS_DIRECTORY, &settings, true);
	settings.Append(kName);
	gPath = settings.Path();
}

void FuzzOne(const uint8_t* data, size_t size)
{
	FuzzWriteFile(gPath, data, size);
	LumoWindow* window = new LumoWindow("Fuzz", false, kName, kId);
	BRect frame = window->Frame();
	FuzzCheck(std::isfinite(frame.left) && std::isfinite(frame.top) && std::isfinite(frame.right) &&
	              std::isfinite(frame.bottom),
	          "a restored frame is not finite");
	// A stored frame of less than a pixel gives a window of one; the first
	// layout grows it.
	FuzzCheck(frame.Width() >= 0 && frame.Height() >= 0, "a restored frame is upside down");
	// A foreign file is worth a line on stderr, thousands of times a second:
	// not here.
	int saved = dup(STDERR_FILENO);
	int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
	dup2(quiet, STDERR_FILENO);
	if (window->Lock())
		window->Quit();
	dup2(saved, STDERR_FILENO);
	close(quiet);
	close(saved);
}

std::vector<std::string> FuzzSeeds()
{
	const std::string header = std::string("FORM") + std::string(4, '\0') + "LUMf";
	const std::string frame = Frame(100, 120, 500, 420);
	return {
	    header,
	    header + Hunk(kId, frame),
	    header + Hunk('OTHR', Frame(1, 2, 300, 200)) + Hunk(kId, frame) + Hunk('LAST', frame),
	    header + Hunk('OTHR', frame) + Hunk('CUT!', frame).substr(0, 13),
	    header + Hunk(kId, frame.substr(0, 8)),
	    "some file of another kind\n",
	};
}
