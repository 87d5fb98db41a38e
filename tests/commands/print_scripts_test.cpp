// The PowerShell texts a Windows transport runs, and the reading of its output.
#include "commands/print_scripts.hpp"

#include <gtest/gtest.h>

namespace quilby {
namespace {

// Compares the script texts, argument lists and parsed results with exact expected strings,
// without running PowerShell or opening a port. The first half covers what is sent: the escaped
// path, the two scripts and the command lines. The rest covers what comes back: port names from
// standard output and the failure message from standard error.
constexpr std::string_view kTempPath =
    R"(C:\Users\kasir\AppData\Local\Temp\quilby_receipt_42_7.bin)";
// In a raw literal each backslash is a real character, so these pairs are truly two characters
// long.
constexpr std::string_view kEscapedPath =
    R"(C:\\Users\\kasir\\AppData\\Local\\Temp\\quilby_receipt_42_7.bin)";

TEST(PrintScripts, EscapeDoublesBackslashesOnly) {
    EXPECT_EQ(escape_script_path(kTempPath), kEscapedPath);
    EXPECT_EQ(escape_script_path(R"(\\server\share)"), R"(\\\\server\\share)");
    // The apostrophe passes through here; doubling it is left to the script builder, as the
    // o'brien test shows.
    EXPECT_EQ(escape_script_path("/tmp/a b'c\"$d.bin"), "/tmp/a b'c\"$d.bin");
}

TEST(PrintScripts, ReceiptAndRawScriptsAreExact) {
    const std::string head = "$bytes = [System.IO.File]::ReadAllBytes('" +
                             std::string(kEscapedPath) +
                             "'); $p = New-Object System.IO.Ports.SerialPort 'COM3', 9600";
    EXPECT_EQ(build_print_script(kTempPath, "COM3", 9600),
              head +
                  "; $p.Open(); $p.BaseStream.Write($bytes, 0, $bytes.Length); "
                  "$p.BaseStream.Flush(); Start-Sleep -Milliseconds 300; $p.Close()");
    // The raw script sleeps only between chunks: 1025 bytes go out as 512, 512 and 1 with two
    // pauses, and 1024 bytes as two chunks with one.
    EXPECT_EQ(build_raw_print_script(kTempPath, "COM3", 9600),
              head +
                  "; $p.Open(); $chunkSize = 512; for ($i = 0; $i -lt $bytes.Length; $i += "
                  "$chunkSize) { $len = [Math]::Min($chunkSize, $bytes.Length - $i); "
                  "$p.BaseStream.Write($bytes, $i, $len); $p.BaseStream.Flush(); if ($i + "
                  "$chunkSize -lt $bytes.Length) { Start-Sleep -Milliseconds 30 } }; Start-Sleep "
                  "-Milliseconds 300; $p.Close()");
}

// A quote in the temp folder's name must not end the script's string early.
TEST(PrintScripts, QuoteInThePathStaysInsideTheString) {
    // Inside a single-quoted PowerShell string two quotes stand for one, hence o''brien.
    const std::string script = build_print_script(R"(C:\Users\o'brien\x.bin)", "COM1", 115200);
    EXPECT_TRUE(script.starts_with(
        R"($bytes = [System.IO.File]::ReadAllBytes('C:\\Users\\o''brien\\x.bin'); )"))
        << script;
}

TEST(PrintScripts, CommandLines) {
    // The script comes last because PowerShell takes everything after -Command as the command.
    EXPECT_EQ(print_script_arguments("S"),
              (std::vector<std::string>{"-NoProfile", "-NonInteractive", "-Command", "S"}));
    EXPECT_EQ(
        list_ports_arguments(),
        (std::vector<std::string>{"-Command", "[System.IO.Ports.SerialPort]::GetPortNames()"}));
}

TEST(PortListing, ParsesPowerShellOutput) {
    struct Case {
        std::string output;
        std::vector<std::string> names;
    };
    // Lines are trimmed and blank ones dropped, and a last line needs no newline. Some literals
    // are split after a hex escape because a following digit or letter such as 7 or C would be
    // read as part of it.
    const std::vector<Case> cases = {
        {"COM1\r\nCOM3\r\n", {"COM1", "COM3"}},
        {"\r\n   \r\n\tCOM4  \r\n\n \n", {"COM4"}},
        {"COM1\nCOM2", {"COM1", "COM2"}},
        {"", {}},
        {"COM2\r\nCOM2\r\nCOM1", {"COM2", "COM2", "COM1"}},  // neither sorted nor de-duplicated
        {"Profil dimuat\r\nCOM5\r\n", {"Profil dimuat", "COM5"}},
        {"COM\xFF"
         "7\r\n",
         {"COM\xEF\xBF\xBD"
          "7"}},
        {"\xC2\xA0"
         "COM8\xE3\x80\x80\r\n",
         {"COM8"}},  // Unicode spaces are trimmed too
        {"COM9\r", {"COM9"}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_port_names(c.output), c.names) << c.output;
}

TEST(PortListing, NextPortNameWalksTheOutput) {
    const std::string_view output = "COM1\r\n\r\nCOM3";
    // Each call moves position forward, so it must be kept between calls; at the end further calls
    // keep answering nullopt.
    std::size_t position = 0;
    EXPECT_EQ(next_port_name(output, position), "COM1");
    EXPECT_EQ(next_port_name(output, position), "COM3");
    EXPECT_EQ(next_port_name(output, position), std::nullopt);
    EXPECT_EQ(next_port_name(output, position), std::nullopt);
}

TEST(PrintScripts, FailureTextIsDecodedAndTrimmedStandardError) {
    EXPECT_EQ(print_failure_text("\r\n  Access to the port 'COM3' is denied.\r\n"),
              "Print failed: Access to the port 'COM3' is denied.");
    // Each broken sequence becomes one U+FFFD however many bytes it has: one, two and three bytes
    // here give three marks, and the '(' after the first survives.
    EXPECT_EQ(print_failure_text("bad \xC3\x28 \xE2\x82 \xF0\x9F\x98\r\n"),
              "Print failed: bad \xEF\xBF\xBD( \xEF\xBF\xBD \xEF\xBF\xBD");
    // Trimming applies to the error text alone, so the prefix keeps its trailing space.
    EXPECT_EQ(print_failure_text(" \t\n"), "Print failed: ");
}

}  // namespace
}  // namespace quilby
