/*
 * Gives fuzz targets a check that aborts, a writer for input files and a scratch folder. The first
 * path asked for creates the folder and points HOME and XDG_CONFIG_HOME into it; later ones reuse
 * it.
 */
#include "FuzzTarget.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

std::string ScratchRoot()
{
	static std::string root = [] {
		const char* temp = getenv("TMPDIR");
		std::string pattern = std::string(temp != NULL ? temp : "/tmp") + "/lumo-fuzz-XXXXXX";
		// mkdtemp() replaces the X's in place, so from here on the pattern is the real folder
		// name.
		if (mkdtemp(pattern.data()) == NULL) {
			perror("mkdtemp");
			abort();
		}
		for (const char* folder : {"/home", "/home/.config"})
			std::filesystem::create_directories(pattern + folder);
		setenv("HOME", (pattern + "/home").c_str(), 1);
		setenv("XDG_CONFIG_HOME", (pattern + "/home/.config").c_str(), 1);
		// Removed at exit; a crash leaves it for a look.
		static std::string kept = pattern;
		atexit([] {
			// With an error_code, a failed removal does not throw during exit.
			std::error_code ignored;
			std::filesystem::remove_all(kept, ignored);
		});
		return pattern;
	}();
	return root;
}

} // namespace

void FuzzCheck(bool condition, const char* what)
{
	if (condition)
		return;
	fprintf(stderr, "fuzz check failed: %s\n", what);
	abort();
}

// Only the folder is made, not the leaf. The first call also moves HOME, so it must come before
// code that looks up the settings folder.
std::string FuzzScratchPath(const char* leaf)
{
	return ScratchRoot() + "/" + leaf;
}

void FuzzWriteFile(const std::string& path, const uint8_t* data, size_t size)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
	FuzzCheck(out.good(), "the input could not be written to a file");
}
