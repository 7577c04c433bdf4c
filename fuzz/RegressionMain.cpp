// A target as a test of the normal suite: its seeds, then every file in the
// folders given (the inputs that once made it fail). Exit status 0 when all
// went through; a fault crashes the program as it would the fuzzer.

#include "FuzzTarget.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

void Feed(const std::string& input)
{
	FuzzOne(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

} // namespace

int main(int argc, char** argv)
{
	FuzzSetUp();
	int count = 0;
	for (const std::string& seed : FuzzSeeds()) {
		Feed(seed);
		count++;
	}
	for (int i = 1; i < argc; i++) {
		std::error_code error;
		std::vector<std::filesystem::path> files;
		for (const auto& entry : std::filesystem::directory_iterator(argv[i], error)) {
			// Dot files keep empty folders in the repository.
			if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
				files.push_back(entry.path());
		}
		std::sort(files.begin(), files.end());
		for (const auto& file : files) {
			std::ifstream in(file, std::ios::binary);
			printf("%s\n", file.c_str());
			fflush(stdout);
			Feed(std::string(std::istreambuf_iterator<char>(in), {}));
			count++;
		}
	}
	printf("%d inputs went through\n", count);
	return 0;
}
