// The user's folders as xdg-user-dirs writes them.
#include "platform/user_dirs.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/support.hpp"

namespace quilby::platform {
namespace {

TEST(UserDirs, ReadsTheEntriesOfTheFile) {
    // The download entry has $HOME replaced by the given home, and the documents entry is absolute
    // and stays as it is. The relative music entry and the missing videos entry both give no
    // value.
    const std::string text =
        "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Unduhan\"\n"
        "XDG_DOCUMENTS_DIR=\"/data/dokumen\"\nXDG_MUSIC_DIR=relative\n";
    const std::filesystem::path home = "/home/kasir";
    EXPECT_EQ(parse_user_dirs_entry(text, "XDG_DOWNLOAD_DIR", home), "/home/kasir/Unduhan");
    EXPECT_EQ(parse_user_dirs_entry(text, "XDG_DOCUMENTS_DIR", home), "/data/dokumen");
    EXPECT_EQ(parse_user_dirs_entry(text, "XDG_MUSIC_DIR", home), std::nullopt);
    EXPECT_EQ(parse_user_dirs_entry(text, "XDG_VIDEOS_DIR", home), std::nullopt);
}

TEST(UserDirs, FallsBackToTheUsualNamesAndNeverToHomeItself) {
    test::TempDir temp;
    // The values are copied into strings because a later setenv may invalidate what getenv
    // returned.
    const auto old_home = std::getenv("HOME") ? std::string(std::getenv("HOME")) : std::string();
    const auto old_config = std::getenv("XDG_CONFIG_HOME")
                                ? std::string(std::getenv("XDG_CONFIG_HOME"))
                                : std::string();
    // The environment belongs to the whole process, so the old values are put back at the end for
    // the tests that follow.
    setenv("HOME", temp.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (temp / "cfg").c_str(), 1);
    std::filesystem::create_directories(temp / "cfg");
    test::write_text(temp / "cfg/user-dirs.dirs",
                     "XDG_DOWNLOAD_DIR=\"$HOME/Unduhan\"\nXDG_DESKTOP_DIR=\"$HOME/\"\n");
    EXPECT_EQ(user_dir(UserDir::downloads), temp / "Unduhan");
    EXPECT_EQ(user_dir(UserDir::desktop), temp / "Desktop");  // "$HOME/" means disabled
    // The file has no entry for documents, so the usual name under the home folder is used.
    EXPECT_EQ(user_dir(UserDir::documents), temp / "Documents");
    setenv("HOME", old_home.c_str(), 1);
    // An empty saved value counts as not set, so the variable is removed instead of being left
    // empty.
    if (old_config.empty()) {
        unsetenv("XDG_CONFIG_HOME");
    } else {
        setenv("XDG_CONFIG_HOME", old_config.c_str(), 1);
    }
}

}  // namespace
}  // namespace quilby::platform
