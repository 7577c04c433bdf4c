// libFuzzer's side of a target. `--write-seeds=DIR` writes the target's
// seeds into DIR and exits, so that CI makes the corpus with the library
// it fuzzes.

#include "FuzzTarget.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
	static const char kWriteSeeds[] = "--write-seeds=";
	for (int i = 1; i < *argc; i++) {
		const char* arg = (*argv)[i];
		if (strncmp(arg, kWriteSeeds, sizeof(kWriteSeeds) - 1) != 0)
			continue;
		std::filesystem::path folder(arg + sizeof(kWriteSeeds) - 1);
		std::filesystem::create_directories(folder);
		int index = 0;
		for (const std::string& seed : FuzzSeeds()) {
			char name[32];
			snprintf(name, sizeof(name), "seed-%03d", index++);
			std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
			out.write(seed.data(), std::streamsize(seed.size()));
		}
		printf("%d seeds written to %s\n", index, folder.c_str());
		exit(0);
	}
	FuzzSetUp();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	FuzzOne(data, size);
	return 0;
}
