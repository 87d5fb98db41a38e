// Names the web view offers for its downloads, and where they land.
#include "framework/external_requests.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/support.hpp"

namespace quilby::framework {
namespace {

// In "../../.bashrc" both slashes turn into underscores and the two leading dots go, which leaves
// "_.._.bashrc". Dots and spaces are trimmed from both ends; ".." has nothing left after that and
// falls back to "download", as does an empty name.
TEST(DownloadName, IsOneSafeSegment) {
    const std::pair<std::string, std::string> cases[] = {
        {"Laporan_2025-03-01.xlsx", "Laporan_2025-03-01.xlsx"},
        {"../../.bashrc", "_.._.bashrc"},
        {"a/b\\c:d*e?f\"g<h>i|j.xlsx", "a_b_c_d_e_f_g_h_i_j.xlsx"},
        {"baris\nbaru\x01.xlsx", "baris_baru_.xlsx"},
        {" .tersembunyi.xlsx. ", "tersembunyi.xlsx"},
        {"..", "download"},
        {"", "download"},
        {"Kopi ☕.xlsx", "Kopi ☕.xlsx"},
    };
    for (const auto& [offered, safe] : cases)
        EXPECT_EQ(safe_download_name(offered), safe) << offered;

    // A long name keeps its extension and never ends inside a UTF-8 character.
    std::string long_name;
    for (int i = 0; i < 100; ++i) long_name += "é";
    // Each "é" takes two bytes, so the name has 205 bytes with its extension. Under a limit of 180
    // the stem gets 175, an odd number, and a plain byte cut would split the last "é".
    const std::string cut = safe_download_name(long_name + ".xlsx");
    EXPECT_LE(cut.size(), 180u);
    EXPECT_TRUE(cut.ends_with("é.xlsx")) << cut;
}

TEST(DownloadName, TakesTheNextFreeNumber) {
    test::TempDir dir;
    EXPECT_EQ(free_path_in(dir.path(), "a.xlsx"), dir / "a.xlsx");
    // Numbering starts at 2, so with these two names taken the next is 3.
    for (const char* taken : {"a.xlsx", "a (2).xlsx"}) std::ofstream(dir / taken) << "x";
    EXPECT_EQ(free_path_in(dir.path(), "a.xlsx"), dir / "a (3).xlsx");
    // The link leads nowhere, so a check that follows links would call "b" free. The name must
    // still count as taken.
    std::filesystem::create_symlink("/nowhere", dir / "b");
    EXPECT_EQ(free_path_in(dir.path(), "b"), dir / "b (2)");
}

TEST(NewWindow, OnlyWebAddressesLeave) {
    for (const char* yes : {"https://quilby.test/bantuan", "HTTP://x.y"})
        EXPECT_TRUE(is_web_address(yes)) << yes;
    for (const char* no : {"file:///etc/passwd", "quilby://localhost/index.html", "mailto:a@b.c",
                           "javascript:alert(1)", "about:blank", ""})
        EXPECT_FALSE(is_web_address(no)) << no;
}

}  // namespace
}  // namespace quilby::framework
