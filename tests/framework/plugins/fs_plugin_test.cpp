// File commands through the plugin door, on real files.
#include <gtest/gtest.h>

#include "plugin_fixture.hpp"

namespace quilby::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Holds only for a failed call whose message contains the text. A command that goes through by
// mistake therefore fails the expectation too.
bool refused_with(const Result<json>& r, const std::string& text) {
    return !r.has_value() && r.error().find(text) != std::string::npos;
}

TEST(FsPlugin, WritesAndReadsTheExactBytes) {
    PluginFixture f;
    // The text starts with a UTF-8 byte order mark and has doubled quotes and a line break inside.
    // Comparing the whole string after the round trip shows that none of it is dropped or
    // rewritten.
    const std::string csv = "\xEF\xBB\xBFnama,harga\n\"Kopi, susu\",\"15\"\"\"\nTeh,0";
    ASSERT_TRUE(f.call("plugin:fs|write_text_file",
                       {{"path", f.path("Downloads/a.csv")}, {"contents", csv}}));
    EXPECT_EQ(read_text(f.home / "Downloads/a.csv"), csv);
    EXPECT_EQ(f.call("plugin:fs|read_text_file", {{"path", f.path("Downloads/a.csv")}}), json(csv));

    // Zero, 255 and the two line-end bytes are values that text handling would be likely to
    // damage. The relative path works here because `baseDir` names the folder it starts from.
    const json bytes = {0, 255, 10, 13, 80, 75, 3, 4};
    ASSERT_TRUE(f.call(
        "plugin:fs|write_file",
        {{"path", "laporan.xlsx"}, {"contents", bytes}, {"options", {{"baseDir", "Desktop"}}}}));
    // The length 8 is given because the first byte is zero; without it the string would end there
    // and be empty.
    EXPECT_EQ(read_text(f.home / "Desktop/laporan.xlsx"), std::string("\x00\xff\n\rPK\x03\x04", 8));
    EXPECT_EQ(f.call("plugin:fs|read_file", {{"path", f.path("Desktop/laporan.xlsx")}}),
              json(bytes));

    ASSERT_TRUE(f.call("plugin:fs|write_text_file", {{"path", f.path("Downloads/a.csv")},
                                                     {"contents", "\nx"},
                                                     {"options", {{"append", true}}}}));
    EXPECT_EQ(read_text(f.home / "Downloads/a.csv"), csv + "\nx");

    // createNew never replaces what is there.
    const json create_new = {{"createNew", true}};
    // The name was written above, so the call must fail with the system's own message, and the
    // next check shows that the old contents survive the refusal.
    EXPECT_TRUE(refused_with(
        f.call("plugin:fs|write_file",
               {{"path", f.path("Downloads/a.csv")}, {"contents", {1}}, {"options", create_new}}),
        "File exists"));
    EXPECT_EQ(read_text(f.home / "Downloads/a.csv"), csv + "\nx");
    ASSERT_TRUE(f.call(
        "plugin:fs|write_file",
        {{"path", f.path("Downloads/a (2).csv")}, {"contents", {65}}, {"options", create_new}}));
    EXPECT_EQ(read_text(f.home / "Downloads/a (2).csv"), "A");

    // 256 does not fit in a byte. One such element refuses the whole list instead of being wrapped
    // to 0.
    EXPECT_TRUE(refused_with(
        f.call("plugin:fs|write_file", {{"path", f.path("Downloads/b")}, {"contents", {1, 256}}}),
        "list of bytes"));
    // A missing argument is refused by name; it is not taken as empty text.
    EXPECT_TRUE(refused_with(f.call("plugin:fs|write_text_file", {{"path", f.path("Downloads/b")}}),
                             "`contents`"));
}

TEST(FsPlugin, RefusesPathsOutsideTheScope) {
    PluginFixture f;
    fs::create_directories(f.home / "private");
    // The link lies in an allowed folder but leads to one that is not, so a check on the spelling
    // of the path alone would let it through.
    fs::create_symlink(f.home / "private", f.home / "Downloads/escape");
    // In order: an absolute system path, a climb with "..", a sibling folder, a link that leads
    // out, a folder whose name merely begins like "Downloads", and a relative path with no
    // `baseDir`.
    const std::vector<std::string> outside = {
        "/etc/quilby-test-must-not-exist", f.path("Downloads/../../x.csv"), f.path("private/x.csv"),
        f.path("Downloads/escape/x.csv"),  f.path("Downloads2/x.csv"),      "x.csv"};
    for (const auto& p : outside) {
        const auto r = f.call("plugin:fs|write_text_file", {{"path", p}, {"contents", "x"}});
        EXPECT_FALSE(r.has_value()) << p;
    }
    EXPECT_TRUE(refused_with(
        f.call("plugin:fs|write_text_file", {{"path", f.path("private/x.csv")}, {"contents", "x"}}),
        "outside the folders"));
    // A refusal alone would not show that nothing was created first. This folder is the target of
    // both the direct path and the link, so one look covers both.
    EXPECT_TRUE(fs::is_empty(f.home / "private"));
    EXPECT_FALSE(fs::exists("/etc/quilby-test-must-not-exist"));
    EXPECT_TRUE(refused_with(f.call("plugin:fs|read_text_file", {{"path", "/etc/hostname"}}),
                             "outside the folders"));
    // Even the question whether an outside path exists gets an error and not true or false, so the
    // answer tells the page nothing about that path.
    EXPECT_TRUE(
        refused_with(f.call("plugin:fs|exists", {{"path", "/etc"}}), "outside the folders"));
    // The source is inside and the target outside: a rename has to pass the scope at both ends.
    // The source does not exist either, yet the scope is what the message names.
    EXPECT_TRUE(refused_with(f.call("plugin:fs|rename", {{"oldPath", f.path("Downloads/a")},
                                                         {"newPath", f.path("private/a")}}),
                             "outside the folders"));
}

TEST(FsPlugin, ASavePickMayBeWrittenOnceAnywhere) {
    TempDir elsewhere;
    const std::string picked = (elsewhere.path() / "laporan.csv").native();
    // The dialogs take their answers from this script in order: the first save gives the path, the
    // second gives null for a cancelled dialog. The script has to be ready first, since the
    // fixture takes it over in its constructor.
    auto script = framework::plugins::DialogScript::parse(json{{"save", {picked, nullptr}}}.dump());
    ASSERT_TRUE(script.has_value());
    PluginFixture f(std::move(*script));

    // Not picked yet: refused like any other outside path.
    EXPECT_FALSE(
        f.call("plugin:fs|write_text_file", {{"path", picked}, {"contents", "a"}}).has_value());
    EXPECT_EQ(f.call("plugin:dialog|save", {{"options", {{"defaultPath", "laporan.csv"}}}}),
              json(picked));
    // Other commands do not use the pick.
    EXPECT_FALSE(f.call("plugin:fs|mkdir", {{"path", picked}}).has_value());
    // The refused mkdir above left the pick in place, so this write goes through and uses it up.
    // The same call right after it is refused again.
    EXPECT_TRUE(
        f.call("plugin:fs|write_text_file", {{"path", picked}, {"contents", "a,b"}}).has_value());
    EXPECT_EQ(read_text(picked), "a,b");
    EXPECT_FALSE(
        f.call("plugin:fs|write_text_file", {{"path", picked}, {"contents", "again"}}).has_value());
    // The refusal comes before the file is opened for writing, so the first contents are neither
    // replaced nor cut to nothing.
    EXPECT_EQ(read_text(picked), "a,b");

    EXPECT_EQ(f.call("plugin:dialog|save"), json(nullptr));  // cancelled
    // Both scripted answers are used by now. A further dialog is an error and not another cancel,
    // so a test that opens one too many is noticed.
    EXPECT_TRUE(refused_with(f.call("plugin:dialog|save"), "no scripted answer left"));
}

TEST(FsPlugin, FoldersAndEntries) {
    PluginFixture f;
    const std::string dir = f.path("Documents/ekspor/2025");
    EXPECT_FALSE(f.call("plugin:fs|mkdir", {{"path", dir}}).has_value());  // parent missing
    // Both "ekspor" and "2025" are missing; `recursive` makes the two levels in one call.
    ASSERT_TRUE(f.call("plugin:fs|mkdir", {{"path", dir}, {"options", {{"recursive", true}}}}));
    ASSERT_TRUE(
        f.call("plugin:fs|write_text_file", {{"path", dir + "/b.csv"}, {"contents", "12345"}}));
    ASSERT_TRUE(
        f.call("plugin:fs|copy_file", {{"fromPath", dir + "/b.csv"}, {"toPath", dir + "/a.csv"}}));
    // Made directly on the disk, because the target lies outside the scope.
    fs::create_symlink("/etc/passwd", dir + "/link");

    const auto listed = f.call("plugin:fs|read_dir", {{"path", dir}});
    ASSERT_TRUE(listed.has_value()) << listed.error();
    // The entries come sorted by name: "a.csv" is first although it was made after "b.csv". The
    // link is listed as itself, even though its target is outside.
    ASSERT_EQ(listed->size(), 3u);
    EXPECT_EQ((*listed)[0]["name"], "a.csv");
    EXPECT_EQ((*listed)[2]["name"], "link");
    EXPECT_EQ((*listed)[2]["isSymlink"], true);

    const auto info = f.call("plugin:fs|stat", {{"path", dir + "/b.csv"}});
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ((*info)["size"], 5);
    EXPECT_EQ((*info)["isFile"], true);
    // The same path gives two results: lstat describes the link, which is in scope, while stat
    // follows it and is refused.
    EXPECT_EQ(f.call("plugin:fs|lstat", {{"path", dir + "/link"}}).value()["isSymlink"], true);
    EXPECT_FALSE(f.call("plugin:fs|stat", {{"path", dir + "/link"}}).has_value());  // leads outside

    // Removing the link removes the link, never what it points at.
    ASSERT_TRUE(f.call("plugin:fs|remove", {{"path", dir + "/link"}}));
    EXPECT_TRUE(fs::exists("/etc/passwd"));
    // The moved file is the copy of "b.csv" with its five bytes "12345", so cutting it to length 2
    // below leaves "12".
    ASSERT_TRUE(f.call("plugin:fs|rename",
                       {{"oldPath", dir + "/a.csv"}, {"newPath", f.path("Desktop/a.csv")}}));
    EXPECT_EQ(f.call("plugin:fs|exists", {{"path", f.path("Desktop/a.csv")}}), json(true));
    ASSERT_TRUE(f.call("plugin:fs|truncate", {{"path", f.path("Desktop/a.csv")}, {"len", 2}}));
    EXPECT_EQ(read_text(f.home / "Desktop/a.csv"), "12");
    // "ekspor" still holds "2025" with "b.csv" in it, so removing it needs `recursive`.
    EXPECT_FALSE(f.call("plugin:fs|remove", {{"path", f.path("Documents/ekspor")}})
                     .has_value());  // not empty
    ASSERT_TRUE(f.call("plugin:fs|remove",
                       {{"path", f.path("Documents/ekspor")}, {"options", {{"recursive", true}}}}));
    // The parent folder is gone as well, and the answer is still a plain false and not an error.
    EXPECT_EQ(f.call("plugin:fs|exists", {{"path", dir}}), json(false));
}

}  // namespace
}  // namespace quilby::test
