// BPath: the clean absolute form, leaves and parents, limits, links.

#include <Path.h>

#include "StorageTestSupport.h"

#include <filesystem>

namespace {

// `dir` and `leaf` are what the path is built from; `path`, `leafAfter` and `parent` are the
// expected results.
struct NormalisationCase
{
	const char* name;
	const char* dir;
	const char* leaf;
	const char* path;
	const char* leafAfter;
	const char* parent; // NULL: none (the root)
};

class PathNormalisationTest : public ::testing::TestWithParam<NormalisationCase>
{
};

TEST_P(PathNormalisationTest, GivesTheCleanForm)
{
	const NormalisationCase& row = GetParam();
	BPath path(row.dir, row.leaf);
	ASSERT_EQ(path.InitCheck(), B_OK);
	EXPECT_STREQ(path.Path(), row.path);
	EXPECT_STREQ(path.Leaf(), row.leafAfter);

	BPath parent;
	// The root has no parent, which is reported as an error and not as the root again.
	if (row.parent == NULL) {
		EXPECT_EQ(path.GetParent(&parent), B_ENTRY_NOT_FOUND);
	} else {
		ASSERT_EQ(path.GetParent(&parent), B_OK);
		EXPECT_STREQ(parent.Path(), row.parent);
	}
}

// A leaf may have several components. ".." removes the component before it and has no effect at
// the root, so "/../a" gives "/a". In "/a/..//./" the "a" is cancelled, and the empty and "."
// components drop out, leaving "/". The leaf of the root is an empty string, not NULL.
const NormalisationCase kNormalisationCases[] = {
    {"Plain", "/a/b", NULL, "/a/b", "b", "/a"},
    {"WithLeaf", "/a", "b/c", "/a/b/c", "c", "/a/b"},
    {"EmptyLeaf", "/a", "", "/a", "a", "/"},
    {"DoubleSlashes", "//a//b", NULL, "/a/b", "b", "/a"},
    {"DotComponents", "/a/./b/.", NULL, "/a/b", "b", "/a"},
    {"TrailingSlash", "/a/b/", NULL, "/a/b", "b", "/a"},
    {"DotDot", "/a/b/../c", NULL, "/a/c", "c", "/a"},
    {"DotDotInLeaf", "/a/b", "../c", "/a/c", "c", "/a"},
    {"DotDotAtRoot", "/../a", NULL, "/a", "a", "/"},
    {"Root", "/", NULL, "/", "", NULL},
    {"AllCollapsesToRoot", "/a/..//./", NULL, "/", "", NULL},
};

// The row names become part of the test names, so they must be unique and may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Path, PathNormalisationTest, ::testing::ValuesIn(kNormalisationCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PathTest, RejectsBadInput)
{
	// The length constant counts the terminating zero, so a name with this many characters is one
	// too long.
	const std::string longName(B_FILE_NAME_LENGTH, 'n');
	std::string longPath;
	// Each round adds 9 characters, in components of 8. Only the total length breaks a limit, not
	// a single name.
	while (longPath.size() < B_PATH_NAME_LENGTH)
		longPath += "/abcdefgh";
	const struct
	{
		const char* name;
		const char* dir;
		const char* leaf;
		status_t status;
	} cases[] = {
	    {"null", NULL, NULL, B_BAD_VALUE},
	    {"empty", "", NULL, B_BAD_VALUE},
	    {"absolute leaf", "/a", "/b", B_BAD_VALUE},
	    {"name too long", "/a", longName.c_str(), B_NAME_TOO_LONG},
	    {"path too long", longPath.c_str(), NULL, B_NAME_TOO_LONG},
	};
	for (const auto& row : cases) {
		// Starts from a valid path, so the NULL results show that a failed SetTo() drops the old
		// path too.
		BPath path("/previous");
		EXPECT_EQ(path.SetTo(row.dir, row.leaf), row.status) << row.name;
		EXPECT_EQ(path.InitCheck(), row.status) << row.name;
		EXPECT_EQ(path.Path(), nullptr) << row.name;
		EXPECT_EQ(path.Leaf(), nullptr) << row.name;
	}

	// The limits themselves still fit.
	const std::string longestName(B_FILE_NAME_LENGTH - 1, 'n');
	EXPECT_EQ(BPath("/", longestName.c_str()).InitCheck(), B_OK);
	// The parts add up to the limit less one: 1 for the first slash, the limit less 202 for this
	// string, 1 for the next slash and 199 for the last name. The slashes put in at every 100th
	// place keep each component at no more than 100 characters.
	std::string longestPath = std::string(B_PATH_NAME_LENGTH - 2 - 200, 'p');
	for (size_t i = 100; i < longestPath.size(); i += 100)
		longestPath[i] = '/';
	longestPath = "/" + longestPath + "/" + std::string(199, 'q');
	ASSERT_EQ(longestPath.size(), size_t(B_PATH_NAME_LENGTH - 1));
	EXPECT_EQ(BPath(longestPath.c_str()).InitCheck(), B_OK);
}

TEST(PathTest, Append)
{
	BPath path("/a");
	EXPECT_EQ(path.Append("b/c"), B_OK);
	EXPECT_STREQ(path.Path(), "/a/b/c");
	// ".." takes away "c" and the trailing slash is dropped, so "/a/b/c" becomes "/a/b/d".
	EXPECT_EQ(path.Append("../d/"), B_OK);
	EXPECT_STREQ(path.Path(), "/a/b/d");
	EXPECT_EQ(path.Append(""), B_OK);
	EXPECT_STREQ(path.Path(), "/a/b/d");

	// A failed append must not leave the object naming the folder, which a
	// caller might then write over.
	EXPECT_EQ(path.Append("/abs"), B_BAD_VALUE);
	EXPECT_EQ(path.Path(), nullptr);
	// The failed append left the object unset, so even a valid leaf is refused until a new path is
	// set.
	EXPECT_EQ(path.Append("x"), B_NO_INIT);
}

TEST(PathTest, CopiesAndCompares)
{
	BPath a("/x/y");
	BPath b(a);
	BPath unset;
	EXPECT_TRUE(a == b);
	EXPECT_TRUE(a == "/x/y");
	EXPECT_TRUE(a != "/x");
	// An unset path differs from a path that is set, but equals another unset one and NULL.
	EXPECT_TRUE(a != unset);
	EXPECT_TRUE(unset == BPath());
	EXPECT_TRUE(unset == static_cast<const char*>(NULL));

	b = "/z";
	EXPECT_STREQ(b.Path(), "/z");
	EXPECT_STREQ(a.Path(), "/x/y");
	b = unset;
	EXPECT_EQ(b.Path(), nullptr);

	// The parent may be written into the path itself.
	EXPECT_EQ(a.GetParent(&a), B_OK);
	EXPECT_STREQ(a.Path(), "/x");
	// An unset source gives B_NO_INIT. In the next call `a` still holds "/x", so the error there
	// is due to the NULL destination.
	EXPECT_EQ(unset.GetParent(&b), B_NO_INIT);
	EXPECT_EQ(a.GetParent(NULL), B_BAD_VALUE);
}

class PathFileSystemTest : public ScratchTest
{
};

TEST_F(PathFileSystemTest, RelativePathsStartAtTheCurrentDirectory)
{
	// fRoot becomes the current directory for both relative paths. "x/../y" reduces to "y" without
	// "x" having to exist, and the leaf then makes it "y/z".
	WorkingDirectoryOverride cwd(fRoot);
	BPath path("x/../y", "z");
	ASSERT_EQ(path.InitCheck(), B_OK);
	EXPECT_STREQ(path.Path(), At("y/z").c_str());
	EXPECT_STREQ(BPath(".").Path(), fRoot.c_str());
}

TEST_F(PathFileSystemTest, NormalizeResolvesLinksWhereThePathExists)
{
	MakeDirectory("deep/inner");
	std::filesystem::create_directory_symlink(At("deep/inner"), At("link"));

	// The link points to deep/inner. With normalize, "link/../x" goes through the link and then up
	// to "deep", giving "deep/x". Without it, "link" and ".." cancel as text and leave "x". The
	// folder "none" does not exist, so that row is worked out as text even though normalize is
	// true.
	const struct
	{
		const char* name;
		const char* relative;
		bool normalize;
		std::string expected;
	} cases[] = {
	    {"link kept without normalize", "link/file", false, At("link/file")},
	    {"link resolved, leaf missing", "link/file", true, At("deep/inner/file")},
	    {"dot-dot after the link", "link/../x", true, At("deep/x")},
	    {"dot-dot lexical without normalize", "link/../x", false, At("x")},
	    {"missing folder stays lexical", "none/../none2/f", true, At("none2/f")},
	};
	for (const auto& row : cases) {
		BPath path(fRoot.c_str(), row.relative, row.normalize);
		ASSERT_EQ(path.InitCheck(), B_OK) << row.name;
		EXPECT_EQ(std::string(path.Path()), row.expected) << row.name;
	}
}

} // namespace
