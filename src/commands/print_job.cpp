/*
 * Vets the port name and baud rate of a print job and frames receipt text as printer bytes. The
 * functions share no state and do no I/O. A refused port or rate comes back as a failed Result, so
 * a caller has to look at it before using the value.
 */
#include "commands/print_job.hpp"

#include <algorithm>
#include <string>

namespace quilby {
namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_com_name(std::string_view port) {
    if (!port.starts_with("COM")) return false;
    // The prefix is case-sensitive and one to four digits must follow: "COM7" passes, while
    // "com7", "COM" and "COM12345" do not.
    const std::string_view digits = port.substr(3);
    return !digits.empty() && digits.size() <= 4 && std::ranges::all_of(digits, is_ascii_digit);
}

bool is_device_name(std::string_view port) {
    if (!port.starts_with("/dev/tty") && !port.starts_with("/dev/cu")) return false;
    return std::ranges::all_of(port, [](char c) {
        return is_ascii_letter(c) || is_ascii_digit(c) || c == '-' || c == '.' || c == '/' ||
               c == '_';
    });
}

}  // namespace

Result<void> validate_port_name(std::string_view port) {
    if (port.empty() || port.size() > 32) return fail("port name must be 1..=32 chars");
    if (is_com_name(port) || is_device_name(port)) return {};
    return fail("invalid port name: " + std::string(port));
}

Result<std::uint32_t> resolve_baud_rate(std::optional<std::uint32_t> baud_rate) {
    const std::uint32_t rate = baud_rate.value_or(DEFAULT_BAUD_RATE);
    // The default goes through the same lookup, so it has to stay in the allowed list.
    if (std::ranges::find(ALLOWED_BAUD_RATES, rate) == ALLOWED_BAUD_RATES.end()) {
        return fail("baud rate " + std::to_string(rate) + " not allowed");
    }
    return rate;
}

std::vector<std::uint8_t> build_receipt_job(std::string_view text) {
    std::vector<std::uint8_t> job;
    // Reserves the exact total, so the inserts never reallocate: 100 bytes of text need 5 + 100 +
    // 7 = 112.
    job.reserve(ESC_POS_RECEIPT_HEADER.size() + text.size() + ESC_POS_RECEIPT_TRAILER.size());
    job.insert(job.end(), ESC_POS_RECEIPT_HEADER.begin(), ESC_POS_RECEIPT_HEADER.end());
    job.insert(job.end(), text.begin(), text.end());
    job.insert(job.end(), ESC_POS_RECEIPT_TRAILER.begin(), ESC_POS_RECEIPT_TRAILER.end());
    return job;
}

}  // namespace quilby
