#pragma once

// Shared by the storage kit suites: a scratch folder per test under the
// process's private TMPDIR, checked with std::filesystem rather than with
// the kit under test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>

class ScratchTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		const char* temp = getenv("TMPDIR");
		std::string pattern = std::string(temp != NULL ? temp : "/tmp") + "/storage-XXXXXX";
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		// Real path, so that expectations match what the kit resolves.
		fRoot = std::filesystem::canonical(pattern).string();
	}

	void TearDown() override
	{
		std::error_code ignored;
		std::filesystem::permissions(fRoot, std::filesystem::perms::owner_all,
		                             std::filesystem::perm_options::add, ignored);
		std::filesystem::remove_all(fRoot, ignored);
	}

	std::string At(const std::string& relative) const { return fRoot + "/" + relative; }

	void WriteFile(const std::string& relative, const std::string& contents) const
	{
		std::ofstream out(At(relative), std::ios::binary | std::ios::trunc);
		out << contents;
		ASSERT_TRUE(out.good()) << relative;
	}

	// The file's contents, or nothing when it does not exist.
	std::optional<std::string> ReadFile(const std::string& relative) const
	{
		std::ifstream in(At(relative), std::ios::binary);
		if (!in)
			return std::nullopt;
		std::ostringstream contents;
		contents << in.rdbuf();
		return contents.str();
	}

	void MakeDirectory(const std::string& relative) const
	{
		ASSERT_TRUE(std::filesystem::create_directories(At(relative))) << relative;
	}

	bool Exists(const std::string& relative) const
	{
		return std::filesystem::symlink_status(At(relative)).type() !=
		       std::filesystem::file_type::not_found;
	}

	std::string fRoot;
};

// Sets (or, with NULL, unsets) an environment variable for one scope.
class EnvironmentOverride
{
public:
	EnvironmentOverride(const char* name, const char* value) : fName(name)
	{
		if (const char* old = getenv(name))
			fOld = old;
		if (value != NULL)
			setenv(name, value, 1);
		else
			unsetenv(name);
	}

	~EnvironmentOverride()
	{
		if (fOld)
			setenv(fName.c_str(), fOld->c_str(), 1);
		else
			unsetenv(fName.c_str());
	}

private:
	std::string fName;
	std::optional<std::string> fOld;
};

// Runs the current directory somewhere else for one scope.
class WorkingDirectoryOverride
{
public:
	explicit WorkingDirectoryOverride(const std::string& path)
	    : fOld(std::filesystem::current_path())
	{
		std::filesystem::current_path(path);
	}

	~WorkingDirectoryOverride() { std::filesystem::current_path(fOld); }

private:
	std::filesystem::path fOld;
};
