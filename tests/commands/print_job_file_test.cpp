// The temporary job file: its name, exclusive creation and removal.
#include "commands/print_job_file.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <regex>

#include "print_test_support.hpp"

namespace quilby {
namespace {

// Creates JobFile objects in a private temp folder and checks what they leave on disk. Create is
// called in two forms: with a name prefix, or with a callable that supplies candidate paths one at
// a time. Tests that succeed hold the file in an inner block, so the checks after the block see
// the folder once the object is gone. Failed calls are judged by their error text.
std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(JobFile, IsNamedFromPrefixPidAndStampAndRemovedAfterUse) {
    const testing::ScopedTempDir tmp;
    const std::vector<std::uint8_t> job = {0x1B, 0x40, 'h', 'i'};
    std::filesystem::path path;
    {
        auto file = JobFile::create("quilby_receipt_raw", job);
        ASSERT_TRUE(file) << file.error();
        path = file->path();
        EXPECT_EQ(path.parent_path(), tmp.path());
        // For process 42 the name is quilby_receipt_raw_42_ plus at least 19 digits and .bin;
        // regex_match must cover the whole name.
        const std::regex form("quilby_receipt_raw_" + std::to_string(::getpid()) +
                              "_[0-9]{19,}\\.bin");
        EXPECT_TRUE(std::regex_match(path.filename().string(), form)) << path;

        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // The hex escape ends at '@', which is no hex digit, so this is the same four bytes as the
        // job.
        EXPECT_EQ(read_text(path), "\x1B@hi");
        EXPECT_EQ(file->read_all(), job);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(tmp.entries().empty());
}

// Another user's file or link at our name must be left alone, and we take a fresh name.
TEST(JobFile, NeverReusesOrFollowsWhatIsAlreadyThere) {
    const testing::ScopedTempDir tmp;
    const auto taken = tmp.path() / "quilby_receipt_1_1.bin";
    const auto planted = tmp.path() / "quilby_receipt_1_2.bin";
    const auto target = tmp.path() / "victim";
    std::ofstream(taken) << "someone else's";
    std::ofstream(target) << "keep me";
    std::filesystem::create_symlink(target, planted);

    std::vector<std::filesystem::path> names = {taken, planted,
                                                tmp.path() / "quilby_receipt_1_3.bin"};
    // Counts the names handed out; a fourth request would make at() throw.
    std::size_t next = 0;
    const std::vector<std::uint8_t> job = {'j', 'o', 'b'};
    {
        auto file = JobFile::create([&] { return names.at(next++); }, job);
        ASSERT_TRUE(file) << file.error();
        EXPECT_EQ(file->path(), names[2]);
        EXPECT_EQ(read_text(names[2]), "job");
    }
    EXPECT_EQ(read_text(taken), "someone else's");
    EXPECT_EQ(read_text(target), "keep me");
    // is_symlink looks at the link itself, so this fails if the link was replaced by a plain file.
    EXPECT_TRUE(std::filesystem::is_symlink(planted));
    EXPECT_FALSE(std::filesystem::exists(names[2]));
}

TEST(JobFile, GivesUpWithWriteTmpWhenEveryNameIsTaken) {
    const testing::ScopedTempDir tmp;
    const auto taken = tmp.path() / "taken.bin";
    std::ofstream(taken) << "x";
    // The callable offers the same path forever, so create must limit its own attempts or this
    // test would hang.
    auto file = JobFile::create([&] { return taken; }, std::vector<std::uint8_t>{1});
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error(), "Write tmp: File exists");

    auto nowhere = JobFile::create([&] { return tmp.path() / "no" / "such.bin"; },
                                   std::vector<std::uint8_t>{1});
    ASSERT_FALSE(nowhere);
    EXPECT_EQ(nowhere.error(), "Write tmp: No such file or directory");
}

// A write that stops half way must not leave a partial job in the temp folder.
TEST(JobFile, RemovesAHalfWrittenFile) {
    const testing::ScopedTempDir tmp;
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process; when it is ignored, the write past the limit fails with
    // EFBIG instead.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit drops, since an unprivileged process could not raise a lowered hard
    // limit again.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto file = JobFile::create("quilby_receipt", std::vector<std::uint8_t>(10000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Limit and handler belong to the whole process, so both are restored before an ASSERT can
    // leave the test.
    std::signal(SIGXFSZ, old_handler);

    ASSERT_FALSE(file);
    EXPECT_EQ(file.error(), "Write tmp: File too large");
    EXPECT_TRUE(tmp.entries().empty());
}

}  // namespace
}  // namespace quilby
