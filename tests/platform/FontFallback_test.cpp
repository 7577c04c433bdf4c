// Without DejaVu Sans the platform draws with fontconfig's best sans-serif
// match and says once what to install (Font_test.cpp has the case without
// any font). Fonts are chosen once per process, so the case runs in a child
// process with a fontconfig configuration that offers one font only.

#include <Application.h>
#include <Font.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const char* const kSerifFile = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

// A fontconfig setup whose only fonts are `fonts` (paths), in a fresh folder.
std::string MakeFontconfig(const char* name, const std::vector<std::string>& fonts)
{
	const char* temp = getenv("TMPDIR");
	std::filesystem::path root =
	    std::filesystem::path(temp != NULL ? temp : "/tmp") / (std::string("fonts-") + name);
	std::filesystem::remove_all(root);
	std::filesystem::create_directories(root / "fonts");
	for (const std::string& font : fonts)
		std::filesystem::create_symlink(font,
		                                root / "fonts" / std::filesystem::path(font).filename());
	std::ofstream config(root / "fonts.conf");
	config << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
	       << "  <dir>" << (root / "fonts").string() << "</dir>\n"
	       << "  <cachedir>" << (root / "cache").string() << "</cachedir>\n"
	       << "</fontconfig>\n";
	return (root / "fonts.conf").string();
}

std::string FamilyOf(const BFont* font)
{
	font_family family;
	font_style style;
	font->GetFamilyAndStyle(&family, &style);
	return family;
}

// In the child: starts an application with only `config`'s fonts, its
// stderr in a file; exits 0 when the warning was printed exactly once and
// every system font is the one family offered.
void StartWithFonts(const std::string& config, const std::string& log)
{
	setenv("FONTCONFIG_FILE", config.c_str(), 1);
	if (freopen(log.c_str(), "w", stderr) == NULL)
		exit(3);
	BApplication* app = new BApplication("application/x-vnd.lumo-font-test");
	const bool serif =
	    FamilyOf(be_plain_font) == "DejaVu Serif" && FamilyOf(be_bold_font) == "DejaVu Serif" &&
	    FamilyOf(be_fixed_font) == "DejaVu Serif" && be_plain_font->StringWidth("Hello") > 0;
	delete app;
	fflush(stderr);
	std::ifstream in(log);
	int warnings = 0;
	for (std::string line; std::getline(in, line);) {
		if (line.find("font DejaVu Sans not found, using DejaVu Serif instead; install "
		              "fonts-dejavu-core") != std::string::npos)
			warnings++;
		else if (line.find("fonts-dejavu-core") != std::string::npos)
			warnings += 100;
	}
	exit(serif && warnings == 1 ? 0 : 1);
}

} // namespace

TEST(FontFallbackDeathTest, MissingSystemFamilyFallsBackWithOneWarning)
{
	if (!std::filesystem::exists(kSerifFile))
		GTEST_SKIP() << kSerifFile << " is not installed";
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const std::string config = MakeFontconfig("serif-only", {kSerifFile});
	const std::string log = std::filesystem::path(config).parent_path() / "stderr.txt";
	EXPECT_EXIT(StartWithFonts(config, log), ::testing::ExitedWithCode(0), "");
}
