#pragma once

// One fuzz target: a reader of bytes that the library did not write itself,
// fed whatever the fuzzer makes up. Each <name>_fuzz.cpp defines the three
// calls below. FuzzerMain.cpp turns it into a libFuzzer program (the `fuzz`
// preset); RegressionMain.cpp into a test of the normal suite that feeds it
// its seeds and every input kept in tests/data/fuzz/<name>/.
//
// A target reports a fault by crashing: a sanitizer report, a debugger
// report (the default hook aborts), or FuzzCheck().

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Once per process, before the first input.
void FuzzSetUp();
// One input.
void FuzzOne(const uint8_t* data, size_t size);
// Real files of the kind the reader takes, made by the library's own
// writers, for the fuzzer to start from.
std::vector<std::string> FuzzSeeds();

// Aborts with `what` unless `condition` holds.
void FuzzCheck(bool condition, const char* what);
// A path in a folder private to this process (made on first use), which
// also holds HOME and the XDG folders, so no target touches a real home.
std::string FuzzScratchPath(const char* leaf);
void FuzzWriteFile(const std::string& path, const uint8_t* data, size_t size);
