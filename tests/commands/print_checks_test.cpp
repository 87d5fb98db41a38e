// The argument checks of the print commands: forms, order and limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/print_commands.hpp"
#include "commands/print_job.hpp"
#include "print_test_support.hpp"

namespace quilby {
namespace {

TEST(PortName, AcceptsAndRefusesTheDocumentedForms) {
    struct Case {
        std::string name;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"COM3", true},
        {"COM9999", true},
        {"COM007", true},
        {"/dev/ttyUSB0", true},
        {"/dev/cu.usbserial-1410", true},
        {"/dev/cu", true},
        {"/dev/tty", true},
        {"/dev/serial_x", false},
        {"com3", false},
        {"COM", false},
        {"COM12345", false},
        {"COM3 ", false},
        {"COM\xD9\xA3", false},  // ARABIC-INDIC DIGIT THREE
        {"/dev/ttyUSB0;x", false},
        {"/dev/sda", false},
        {"/dev/tty USB0", false},
        {"/dev/ttyUSB0\n", false},
    };
    for (const auto& c : cases) {
        const auto result = validate_port_name(c.name);
        EXPECT_EQ(result.has_value(), c.valid) << c.name;
        if (!c.valid && !result) {
            EXPECT_EQ(result.error(), "invalid port name: " + c.name);
        }
    }
}

TEST(PortName, LengthIsCheckedInBytesBeforeTheForm) {
    const std::string thirty_two = "/dev/tty" + std::string(24, 'A');
    EXPECT_TRUE(validate_port_name(thirty_two));
    std::string two_byte_letters = "COM";
    for (int i = 0; i < 15; ++i) two_byte_letters += "\xC3\xA9";  // 18 letters, 33 bytes
    for (const std::string& name :
         {std::string(), thirty_two + "A", "COM1" + std::string(29, '1'), two_byte_letters}) {
        const auto result = validate_port_name(name);
        ASSERT_FALSE(result) << name;
        EXPECT_EQ(result.error(), "port name must be 1..=32 chars") << name;
    }
}

TEST(BaudRate, AllElevenRatesPassAndAbsentMeans9600) {
    for (const std::uint32_t rate : ALLOWED_BAUD_RATES) EXPECT_EQ(resolve_baud_rate(rate), rate);
    EXPECT_EQ(resolve_baud_rate(std::nullopt), 9600u);
    for (const std::uint32_t rate : {0u, 300u, 9601u, 76800u, 460800u, 4294967295u}) {
        const auto result = resolve_baud_rate(rate);
        ASSERT_FALSE(result) << rate;
        EXPECT_EQ(result.error(), "baud rate " + std::to_string(rate) + " not allowed");
    }
}

TEST(ReceiptJob, FramesTheTextBytesUnchanged) {
    const std::string text = "Kopi \xE2\x98\x95\r\nTotal\n";
    std::vector<std::uint8_t> expected = {0x1B, 0x40, 0x1B, 0x74, 0x00};
    expected.insert(expected.end(), text.begin(), text.end());
    expected.insert(expected.end(), {0x1B, 0x64, 0x02, 0x1D, 0x56, 0x42, 0x00});
    EXPECT_EQ(build_receipt_job(text), expected);
    EXPECT_EQ(build_receipt_job("").size(), 12u);
}

// Which check answers when several arguments are wrong, and where the size limits lie.
// A job that passes every check reaches the port, which here does not exist.
TEST(PrintCommands, ChecksRunInOrderPortRateSizeAndLeaveNoFileBehind) {
    const testing::ScopedTempDir tmp;
    const std::string missing = "/dev/ttyQUILBYMISSING0";
    const std::string reached_port = "Print failed: cannot open " + missing;
    struct Case {
        const char* what;
        bool raw;
        std::size_t size;
        std::string port;
        std::optional<std::uint32_t> rate;
        std::string error_start;
    };
    const std::vector<Case> cases = {
        {"bad port and bad rate", false, 10, "COM", 0, "invalid port name: COM"},
        {"empty port, big text", false, 70000, "", 0, "port name must be 1..=32 chars"},
        {"bad rate and big text", false, 70000, missing, 0, "baud rate 0 not allowed"},
        {"bad rate, raw", true, 600000, missing, 14401, "baud rate 14401 not allowed"},
        {"text at the limit", false, 65536, missing, std::nullopt, reached_port},
        {"text over the limit", false, 65537, missing, std::nullopt,
         "receipt text too large (>64KB)"},
        {"raw at the limit", true, 524288, missing, 230400, reached_port},
        {"raw over the limit", true, 524289, missing, 230400, "payload too large (>512KB)"},
        {"Windows name on this system", false, 1, "COM3", std::nullopt,
         "Print failed: COM3 is not a serial device on this system"},
        {"climbing out of /dev", true, 1, "/dev/tty/../sda", std::nullopt,
         "Print failed: /dev/tty/../sda is not a serial device on this system"},
    };
    for (const auto& c : cases) {
        const Result<void> result =
            c.raw ? print_thermal_raw(std::vector<std::uint8_t>(c.size, 0x41), c.port, c.rate)
                  : print_thermal(std::string(c.size, 'a'), c.port, c.rate);
        ASSERT_FALSE(result) << c.what;
        EXPECT_TRUE(result.error().starts_with(c.error_start)) << c.what << ": " << result.error();
        EXPECT_TRUE(tmp.entries().empty()) << c.what;
    }
}

}  // namespace
}  // namespace quilby
