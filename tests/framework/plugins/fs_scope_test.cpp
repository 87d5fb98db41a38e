// The file-system scope on real folders: links and ".." are judged where they really lead.
#include "framework/plugins/fs_scope.hpp"

#include <gtest/gtest.h>

#include "app/app_context.hpp"
#include "support/support.hpp"

namespace quilby::framework::plugins {
namespace {

namespace fs = std::filesystem;

// Runs the scope of the built-in capability against folders in a temp folder. Tests go through
// allows(), which joins the two steps of resolving a path and asking the scope.
class FsScopeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* d : {"Documents", "Downloads", "Desktop", "config/id.quilby.pos",
                              "data/id.quilby.pos", "Downloads2", "private"}) {
            fs::create_directories(home / d);
        }
        // One link leads out of the scope, one from an allowed folder into another, and one to a
        // file outside. The folders that hold them must exist first, hence the order.
        fs::create_symlink(home / "private", home / "Downloads/to-private");
        fs::create_symlink(home / "Documents", home / "Desktop/to-documents");
        fs::create_symlink("/etc/passwd", home / "Downloads/passwd");
        const auto capability = build_app_context().capability;
        auto s = FsScope::create(capability.scope_allow.at("fs"), {}, dirs);
        // A fatal failure here keeps the test body from running, so no test reaches an empty
        // `scope`.
        ASSERT_TRUE(s.has_value()) << s.error();
        scope.emplace(std::move(*s));
    }

    // Relative names are taken below `home`. False can mean that the path did not resolve or that
    // the scope refused it.
    bool allows(const std::string& rel, FollowLast follow = FollowLast::yes) {
        const fs::path p = rel.starts_with('/') ? fs::path(rel) : home / rel;
        auto r = resolve_path(p, follow);
        return r.has_value() && scope->allows(*r);
    }

    // The order of these members matters: `home` is read from `temp`, and `dirs` from `home`.
    test::TempDir temp;
    fs::path home = temp.path();
    KnownDirs dirs{home / "Documents",
                   home / "Downloads",
                   home / "Desktop",
                   home / "config/id.quilby.pos",
                   home / "data/id.quilby.pos",
                   home / "tmp"};
    std::optional<FsScope> scope;
};

TEST_F(FsScopeTest, AllowsTheFiveFoldersAndWhatIsBelowThem) {
    // Several of these do not exist, such as "Downloads/x/y/z.xlsx"; a file about to be created
    // must pass too. "Desktop/to-documents" is a link, but it ends in Documents, which is allowed.
    for (const char* p :
         {"Documents", "Documents/a.csv", "Downloads/x/y/z.xlsx", "Downloads/",
          "Desktop/laporan.pdf", "config/id.quilby.pos/settings.json",
          "data/id.quilby.pos/quilby.db", "Downloads/new/../b.csv", "Desktop/to-documents/c.csv"}) {
        EXPECT_TRUE(allows(p)) << p;
    }
}

TEST_F(FsScopeTest, RefusesWhatLeadsOutside) {
    // "Downloads/to-private/../x" shows why links come before "..": the link leads to
    // home/private, whose parent is home, so the result is home/x. Collapsing the text first would
    // give Downloads/x and let it in. "tmp" is refused although `dirs` knows it.
    for (const char* p : {"/etc/passwd", "/", "Downloads/../..", "Downloads/../private/k",
                          "Downloads2/a.csv",  // a name that merely starts like an allowed one
                          "Downloads/to-private/k", "Downloads/to-private/../x", "Downloads/passwd",
                          "config/other-app/x", "tmp/x", "Documents/../Downloads2"}) {
        EXPECT_FALSE(allows(p)) << p;
    }
}

TEST_F(FsScopeTest, ALinkItselfIsInsideWhenItsTargetIsNot) {
    // Removing or describing a link acts on the link, which lies in Downloads.
    EXPECT_TRUE(allows("Downloads/passwd", FollowLast::no));
    EXPECT_FALSE(allows("Downloads/passwd", FollowLast::yes));
}

TEST_F(FsScopeTest, RelativeAndEmptyPathsAreRefused) {
    // Asks resolve_path directly, because allows() would put `home` in front of these names and
    // make them absolute.
    for (const char* p : {"", "Downloads/a.csv", "./a"}) {
        EXPECT_FALSE(resolve_path(p, FollowLast::yes).has_value()) << p;
    }
}

TEST(PickedPaths, EachPickIsWrittenOnce) {
    PickedPaths picked;
    picked.add("/srv/out/a.csv");
    EXPECT_FALSE(picked.consume("/srv/out/b.csv"));
    EXPECT_TRUE(picked.consume("/srv/out/a.csv"));
    EXPECT_FALSE(picked.consume("/srv/out/a.csv"));
    // Only the latest picks are remembered.
    for (int i = 0; i < 20; ++i) picked.add("/srv/" + std::to_string(i));
    // Twenty picks were added, and the first is forgotten while the last is kept. The exact limit
    // is left open; anything from 1 to 19 passes.
    EXPECT_FALSE(picked.consume("/srv/0"));
    EXPECT_TRUE(picked.consume("/srv/19"));
}

}  // namespace
}  // namespace quilby::framework::plugins
