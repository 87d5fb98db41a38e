// Printing to a real pseudo-terminal: the bytes, the rate and the pacing the far side sees.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "commands/print_commands.hpp"
#include "platform/unique_fd.hpp"
#include "print_test_support.hpp"
#include "pty_rate.hpp"

namespace quilby {
namespace {

using Clock = std::chrono::steady_clock;
using platform::UniqueFd;

// Named per process, so test programs running side by side never share a device name.
std::string dev_name(std::string_view kind) {
    return "/dev/ttyQUILBY" + std::string(kind) + std::to_string(::getpid());
}

// A device name under /dev that is removed again, whatever the test's outcome.
class DevEntry {
  public:
    explicit DevEntry(std::filesystem::path path) : path_(std::move(path)) {
        std::error_code ec;
        std::filesystem::remove(path_, ec);  // left over from an interrupted run
    }
    ~DevEntry() {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    DevEntry(const DevEntry&) = delete;
    DevEntry& operator=(const DevEntry&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

struct Arrival {
    Clock::time_point at;
    std::size_t offset;  // bytes received before this read
};

struct Received {
    std::vector<std::uint8_t> bytes;
    std::vector<Arrival> arrivals;
    std::uint32_t rate_while_open = 0;
};

class PtyPrint : public ::testing::Test {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to name a pseudo-terminal under /dev";
        master_.reset(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
        ASSERT_TRUE(master_) << std::strerror(errno);
        ASSERT_EQ(::grantpt(master_.get()), 0);
        ASSERT_EQ(::unlockpt(master_.get()), 0);
        const std::string slave_name = ::ptsname(master_.get());
        // Held open so the terminal outlives the printer's own open and close.
        slave_.reset(::open(slave_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
        ASSERT_TRUE(slave_) << std::strerror(errno);
        link_.emplace(dev_name("TEST"));
        std::filesystem::create_symlink(slave_name, link_->path());
    }

    // Reads the far side until `expected` bytes came or a generous deadline passed, noting
    // when each piece arrived and the rate the port had when the first byte came in.
    std::jthread start_reader(std::size_t expected, Received& out) {
        return std::jthread([this, expected, &out] {
            const auto deadline = Clock::now() + std::chrono::seconds(20);
            std::vector<std::uint8_t> buffer(4096);
            while (out.bytes.size() < expected && Clock::now() < deadline) {
                pollfd p{master_.get(), POLLIN, 0};
                if (::poll(&p, 1, 50) <= 0) continue;
                const ssize_t n = ::read(master_.get(), buffer.data(), buffer.size());
                const auto at = Clock::now();
                if (n <= 0) break;
                if (out.arrivals.empty()) {
                    out.rate_while_open = testing::kernel_output_rate(slave_.get());
                }
                out.arrivals.push_back({at, out.bytes.size()});
                out.bytes.insert(out.bytes.end(), buffer.begin(), buffer.begin() + n);
            }
        });
    }

    std::string port() const { return link_->path().string(); }

    testing::ScopedTempDir tmp_;
    UniqueFd master_;
    UniqueFd slave_;
    std::optional<DevEntry> link_;
};

std::vector<std::uint8_t> framed(std::string_view text) {
    std::vector<std::uint8_t> job = {0x1B, 0x40, 0x1B, 0x74, 0x00};
    job.insert(job.end(), text.begin(), text.end());
    job.insert(job.end(), {0x1B, 0x64, 0x02, 0x1D, 0x56, 0x42, 0x00});
    return job;
}

TEST_F(PtyPrint, ReceiptArrivesByteForByteAtTheAskedRate) {
    struct Case {
        std::string text;
        std::optional<std::uint32_t> rate;
        std::uint32_t expected_rate;
    };
    const std::vector<Case> cases = {
        {"TOKO MAJU JAYA\nEs Teh Manis   Rp 5.000\nTerima kasih \xE2\x80\x94 s\xC3\xA1mpai jumpa\n",
         std::nullopt, 9600},
        {"", 14400, 14400},  // rates without a termios constant
        {"A\r\nB\tC\x7F", 28800, 28800},
        {"kembali Rp 0\n", 230400, 230400},
    };
    for (const auto& c : cases) {
        Received got;
        const auto expected = framed(c.text);
        {
            auto reader = start_reader(expected.size(), got);
            const auto result = print_thermal(c.text, port(), c.rate);
            ASSERT_TRUE(result) << result.error();
        }
        EXPECT_EQ(got.bytes, expected) << c.expected_rate;
        EXPECT_EQ(got.rate_while_open, c.expected_rate);
        EXPECT_TRUE(tmp_.entries().empty());
    }
}

// Where the far side saw a pause of 25 ms or more, measured between arrivals.
std::vector<std::size_t> pauses_at(const Received& got) {
    std::vector<std::size_t> offsets;
    for (std::size_t i = 1; i < got.arrivals.size(); ++i) {
        if (got.arrivals[i].at - got.arrivals[i - 1].at >= std::chrono::milliseconds(25)) {
            offsets.push_back(got.arrivals[i].offset);
        }
    }
    return offsets;
}

TEST_F(PtyPrint, RawJobGoesOutIn512ByteChunksWithPausesBetween) {
    std::vector<std::uint8_t> job(1025);
    for (std::size_t i = 0; i < job.size(); ++i) job[i] = static_cast<std::uint8_t>(i * 7);
    const std::vector<std::size_t> chunk_boundaries = {512, 1024};
    // The pty hands bytes over through a kernel worker, so one late delivery on a loaded
    // machine can shorten a pause as seen from here; a job sent without pauses never shows
    // them, so a few attempts keep this a check of the pacing, not of the scheduler.
    std::vector<std::vector<std::size_t>> seen;
    for (int attempt = 0; attempt < 3; ++attempt) {
        Received got;
        {
            auto reader = start_reader(job.size(), got);
            const auto result = print_thermal_raw(job, port(), 115200);
            ASSERT_TRUE(result) << result.error();
        }
        ASSERT_EQ(got.bytes, job);
        EXPECT_EQ(got.rate_while_open, 115200u);
        EXPECT_TRUE(tmp_.entries().empty());
        seen.push_back(pauses_at(got));
        if (seen.back() == chunk_boundaries) break;
    }
    EXPECT_EQ(seen.back(), chunk_boundaries) << "pauses seen in " << seen.size() << " attempts";
}

// Names that pass the form but are no terminal are refused without writing to them.
TEST_F(PtyPrint, RefusesWhatIsNotATerminal) {
    const DevEntry file(dev_name("FILE"));
    std::ofstream(file.path()) << "untouched";
    const DevEntry null_link(dev_name("NULL"));
    std::filesystem::create_symlink("/dev/null", null_link.path());
    const DevEntry dir(dev_name("DIR"));
    std::filesystem::create_directory(dir.path());

    for (const auto& entry : {file.path(), null_link.path()}) {
        const auto result = print_thermal("x", entry.string(), std::nullopt);
        ASSERT_FALSE(result) << entry;
        EXPECT_EQ(result.error(), "Print failed: " + entry.string() + " is not a serial device");
    }
    const auto result = print_thermal_raw(std::vector<std::uint8_t>{1}, dir.path().string(), 9600);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              "Print failed: cannot open " + dir.path().string() + ": Is a directory");

    std::ifstream in(file.path());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "untouched");
    EXPECT_TRUE(tmp_.entries().empty());
}

TEST(PrintToMissingPort, IsAFailureNotASuccess) {
    const testing::ScopedTempDir tmp;
    const auto result = print_thermal("x", "/dev/ttyQUILBYMISSING0", std::nullopt);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              "Print failed: cannot open /dev/ttyQUILBYMISSING0: No such file or directory");
    const auto raw = print_thermal_raw(std::vector<std::uint8_t>{1}, "/dev/cu", std::nullopt);
    ASSERT_FALSE(raw);
    EXPECT_EQ(raw.error(), "Print failed: cannot open /dev/cu: No such file or directory");
    EXPECT_TRUE(tmp.entries().empty());
}

}  // namespace
}  // namespace quilby
