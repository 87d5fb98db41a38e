// Path arithmetic as page code expects it of POSIX paths.
#include "framework/plugins/posix_path.hpp"

#include <gtest/gtest.h>

namespace quilby::framework::plugins::posix_path {
namespace {

TEST(PosixPath, Normalize) {
    // An absolute path cannot climb above the root, so "/.." is "/", while a relative one keeps
    // what it cannot resolve: "a/../.." is "..". A trailing slash survives, and a path that
    // cancels out becomes ".".
    const std::pair<const char*, const char*> cases[] = {
        {"/foo/bar//baz/asdf/quux/..", "/foo/bar/baz/asdf"},
        {"", "."},
        {"/..", "/"},
        {"a/../..", ".."},
        {"./a/./b/", "a/b/"},
        {"//", "/"},
        {"a/..", "."},
        {"../../x", "../../x"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(normalize(in), out) << in;
}

TEST(PosixPath, JoinAndResolve) {
    // The empty part is skipped, and ".." then removes "Downloads" from the joined text.
    const std::vector<std::string> parts = {"/home/kasir/Downloads", "", "../Desktop", "a.xlsx"};
    EXPECT_EQ(join(parts), "/home/kasir/Desktop/a.xlsx");
    EXPECT_EQ(join(std::vector<std::string>{}), ".");
    // The absolute "/b" discards "a" and the working folder before it. The slash after "c" is
    // dropped, unlike in normalize().
    EXPECT_EQ(resolve(std::vector<std::string>{"a", "/b", "c/"}, "/cwd"), "/b/c");
    EXPECT_EQ(resolve(std::vector<std::string>{"x/../y"}, "/cwd"), "/cwd/y");
    EXPECT_EQ(resolve(std::vector<std::string>{}, "/cwd"), "/cwd");
}

TEST(PosixPath, Parts) {
    struct Case {
        const char* path;
        const char* dir;
        const char* base;
        const char* ext;
    };
    // Only the last dot starts an extension, so ".tar.gz" gives ".gz", and the leading dot of
    // ".bashrc" starts none. A trailing slash is ignored: "/home/kasir/" has the base "kasir".
    const Case cases[] = {
        {"/home/kasir/laporan.tar.gz", "/home/kasir", "laporan.tar.gz", ".gz"},
        {"/home/kasir/", "/home", "kasir", ""},
        {"laporan.csv", ".", "laporan.csv", ".csv"},
        {"/.bashrc", "/", ".bashrc", ""},
        {"/a/b.", "/a", "b.", "."},
        {"/", "/", "", ""},
        {"", ".", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dirname(c.path), c.dir) << c.path;
        EXPECT_EQ(basename(c.path), c.base) << c.path;
        EXPECT_EQ(extname(c.path), c.ext) << c.path;
    }
    EXPECT_EQ(basename("/x/laporan.csv", ".csv"), "laporan");
    // A suffix that is the whole name stays, or the result would be empty.
    EXPECT_EQ(basename("/x/.csv", ".csv"), ".csv");
    EXPECT_TRUE(is_absolute("/x"));
    EXPECT_FALSE(is_absolute("x/y"));
}

}  // namespace
}  // namespace quilby::framework::plugins::posix_path
