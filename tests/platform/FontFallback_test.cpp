// Without the Helvetica-metric faces the platform draws with DejaVu, or else
// with fontconfig's best match, and says once what to install (Font_test.cpp
// has the case without any font). Fonts are chosen once per process, so each
// case runs in a child process with a fontconfig configuration that offers
// only the case's fonts.

#include <Application.h>
#include <Font.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const char* const kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";

struct FallbackCase
{
	const char* name;
	std::vector<std::string> files;
	// The families that be_plain_font, be_bold_font and be_fixed_font get.
	std::string plain, bold, fixed;
};

const FallbackCase kFallbackCases[] = {
    {"DejaVuOnly",
     {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf"},
     "DejaVu Sans",
     "DejaVu Sans",
     "DejaVu Sans Mono"},
    {"SerifOnly", {"DejaVuSerif.ttf"}, "DejaVu Serif", "DejaVu Serif", "DejaVu Serif"},
};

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
// every system font is of the family the case expects.
void StartWithFonts(const FallbackCase& c, const std::string& config, const std::string& log)
{
	setenv("FONTCONFIG_FILE", config.c_str(), 1);
	if (freopen(log.c_str(), "w", stderr) == NULL)
		exit(3);
	BApplication* app = new BApplication("application/x-vnd.lumo-font-test");
	const bool families = FamilyOf(be_plain_font) == c.plain && FamilyOf(be_bold_font) == c.bold &&
	                      FamilyOf(be_fixed_font) == c.fixed &&
	                      be_plain_font->StringWidth("Hello") > 0;
	delete app;
	fflush(stderr);
	std::ifstream in(log);
	const std::string warning = "font Liberation Sans not found, using " + c.plain + " instead";
	int warnings = 0;
	for (std::string line; std::getline(in, line);) {
		if (line.find(warning) != std::string::npos &&
		    line.find("install fonts-liberation2") != std::string::npos)
			warnings++;
		else if (line.find("fonts-liberation2") != std::string::npos)
			warnings += 100;
	}
	exit(families && warnings == 1 ? 0 : 1);
}

class FontFallbackDeathTest : public ::testing::TestWithParam<FallbackCase>
{
};

} // namespace

TEST_P(FontFallbackDeathTest, MissingFacesFallBackWithOneWarning)
{
	const FallbackCase& c = GetParam();
	std::vector<std::string> paths;
	for (const std::string& file : c.files) {
		paths.push_back(kDejaVuFolder + file);
		if (!std::filesystem::exists(paths.back()))
			GTEST_SKIP() << paths.back() << " is not installed";
	}
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const std::string config = MakeFontconfig(c.name, paths);
	const std::string log = std::filesystem::path(config).parent_path() / "stderr.txt";
	EXPECT_EXIT(StartWithFonts(c, config, log), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Table, FontFallbackDeathTest, ::testing::ValuesIn(kFallbackCases),
                         [](const ::testing::TestParamInfo<FallbackCase>& info) {
	                         return info.param.name;
                         });
