/*
 * Builds the PowerShell texts that send a file to a serial port, and turns the bytes PowerShell
 * prints into valid UTF-8 text. Both script builders go through build_script and differ only in
 * the tail that does the writing. On the way back, raw bytes are decoded first and trimmed
 * afterwards, and a listing is also split into lines in between. Nothing is kept between calls;
 * progress through a listing lives in the caller's position.
 */
#include "commands/print_scripts.hpp"

#include <array>

namespace quilby {
namespace {

// The fragments carry the quotes around the inserted values: this one opens the path's quote,
// kScriptPort closes it and opens the port's, and kScriptRate closes that. Their order in
// build_script therefore matters.
constexpr std::string_view kScriptOpen = "$bytes = [System.IO.File]::ReadAllBytes('";
constexpr std::string_view kScriptPort = "'); $p = New-Object System.IO.Ports.SerialPort '";
constexpr std::string_view kScriptRate = "', ";
constexpr std::string_view kPrintTail =
    "; $p.Open(); $p.BaseStream.Write($bytes, 0, $bytes.Length); $p.BaseStream.Flush(); "
    "Start-Sleep -Milliseconds 300; $p.Close()";
// Pauses only between chunks: 1300 bytes go out as 512, 512 and 276, with 30 ms after the first
// two. The 300 ms wait before Close applies to both tails.
constexpr std::string_view kRawPrintTail =
    "; $p.Open(); $chunkSize = 512; for ($i = 0; $i -lt $bytes.Length; $i += $chunkSize) { "
    "$len = [Math]::Min($chunkSize, $bytes.Length - $i); $p.BaseStream.Write($bytes, $i, $len); "
    "$p.BaseStream.Flush(); if ($i + $chunkSize -lt $bytes.Length) { Start-Sleep -Milliseconds "
    "30 } }; Start-Sleep -Milliseconds 300; $p.Close()";

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Inside a single-quoted PowerShell string only a quote is special, and it is written twice.
std::string quote_for_single_quoted(std::string_view text) {
    std::string out;
    for (const char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out;
}

std::string build_script(std::string_view temp_path, std::string_view port, std::uint32_t baud_rate,
                         std::string_view tail) {
    std::string script(kScriptOpen);
    script += quote_for_single_quoted(escape_script_path(temp_path));
    script += kScriptPort;
    script += port;  // checked to hold only letters, digits and -./_
    script += kScriptRate;
    script += std::to_string(baud_rate);
    script += tail;
    return script;
}

// Length of the valid UTF-8 sequence at the start of `s`, or 0 when it is not one.
std::size_t valid_sequence_length(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const auto cont = [&](std::size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
    // Reads the first byte unchecked, so the text must not be empty. Later bytes go through cont,
    // which tests the length first, so a sequence cut off at the end gives 0.
    const unsigned char lead = b(0);
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return cont(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!cont(1) || !cont(2)) return 0;
        if (lead == 0xE0 && b(1) < 0xA0) return 0;   // overlong
        if (lead == 0xED && b(1) >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        if (lead == 0xF0 && b(1) < 0x90) return 0;   // overlong
        if (lead == 0xF4 && b(1) >= 0x90) return 0;  // beyond U+10FFFF
        return 4;
    }
    return 0;
}

// One replacement per maximal invalid prefix, as the usual lossy decoders do.
std::size_t invalid_prefix_length(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = b(0);
    std::size_t need = 0;
    // Range allowed for the second byte, narrowed below for some leads. E2 82 41 gives 2, leaving
    // 41 to be decoded as a letter; ED A0 80 gives 1, because A0 is above 9F.
    unsigned char lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        return 1;
    }
    std::size_t i = 1;
    for (; i <= need && i < s.size(); ++i) {
        const unsigned char c = b(i);
        if (c < lo || c > hi) break;
        // Only the second byte has a narrowed range; later ones may be any continuation byte.
        lo = 0x80;
        hi = 0xBF;
    }
    return i;
}

// Decodes the code point of a valid sequence.
char32_t code_point(std::string_view s, std::size_t len) {
    const auto b = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(s[i]));
    };
    // Trusts `len` to come from valid_sequence_length. For E2 80 A8 the parts are 2 << 12, 0 << 6
    // and 28, which make U+2028.
    switch (len) {
        case 1:
            return b(0);
        case 2:
            return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        case 3:
            return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        default:
            return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) |
                   (b(3) & 0x3F);
    }
}

bool is_white_space(char32_t c) {
    constexpr std::array<char32_t, 10> others = {0x20,   0x85,   0xA0,   0x1680, 0x2028,
                                                 0x2029, 0x202F, 0x205F, 0x3000, 0x09};
    if (c >= 0x09 && c <= 0x0D) return true;
    // U+200B, just past this range, does not count as white space.
    if (c >= 0x2000 && c <= 0x200A) return true;
    for (const char32_t o : others) {
        if (c == o) return true;
    }
    return false;
}

}  // namespace

std::string escape_script_path(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (const char c : path) {
        out += c;
        if (c == '\\') out += '\\';
    }
    return out;
}

std::string build_print_script(std::string_view temp_path, std::string_view port,
                               std::uint32_t baud_rate) {
    return build_script(temp_path, port, baud_rate, kPrintTail);
}

std::string build_raw_print_script(std::string_view temp_path, std::string_view port,
                                   std::uint32_t baud_rate) {
    return build_script(temp_path, port, baud_rate, kRawPrintTail);
}

std::vector<std::string> print_script_arguments(std::string_view script) {
    // PowerShell takes everything after -Command as command text, so the script has to come last.
    return {"-NoProfile", "-NonInteractive", "-Command", std::string(script)};
}

std::vector<std::string> list_ports_arguments() {
    return {"-Command", std::string(LIST_PORTS_SCRIPT)};
}

std::string decode_utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        // Both branches remove at least one byte, so the loop always ends.
        if (const std::size_t n = valid_sequence_length(bytes); n > 0) {
            out += bytes.substr(0, n);
            bytes.remove_prefix(n);
        } else {
            // The replacement is three bytes long, so one stray byte can make the output longer
            // than the input and outgrow the reservation.
            out += kReplacement;
            bytes.remove_prefix(invalid_prefix_length(bytes));
        }
    }
    return out;
}

std::string_view trim_white_space(std::string_view text) {
    // Front: step over whole code points.
    while (!text.empty()) {
        const std::size_t n = valid_sequence_length(text);
        // An invalid sequence counts as text and stops the trimming.
        if (n == 0 || !is_white_space(code_point(text, n))) break;
        text.remove_prefix(n);
    }
    // Back: find the start of the last code point by skipping continuation bytes.
    while (!text.empty()) {
        std::size_t start = text.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        const std::string_view last = text.substr(start);
        const std::size_t n = valid_sequence_length(last);
        // `last` is never empty, so an invalid sequence (n of 0) stops here too, and code_point
        // sees only a complete one.
        if (n != last.size() || !is_white_space(code_point(last, n))) break;
        text.remove_suffix(last.size());
    }
    return text;
}

std::string print_failure_text(std::string_view standard_error) {
    // Held in a variable because the trimmed view points into it until the copy below is made.
    const std::string decoded = decode_utf8_lossy(standard_error);
    return "Print failed: " + std::string(trim_white_space(decoded));
}

std::optional<std::string> next_port_name(std::string_view output, std::size_t& position) {
    while (position < output.size()) {
        const std::size_t end = output.find('\n', position);
        const std::size_t line_end = end == std::string_view::npos ? output.size() : end;
        std::string_view line = output.substr(position, line_end - position);
        // Moves past the line before judging it, so blank lines cannot stall the loop. With
        // "COM3\r\n\r\nCOM4" the first call returns COM3 and leaves 6; the second skips the blank
        // line, returns COM4 and leaves 12, the end.
        position = end == std::string_view::npos ? output.size() : end + 1;
        if (line.ends_with('\r') && end != std::string_view::npos) line.remove_suffix(1);
        line = trim_white_space(line);
        if (!line.empty()) return std::string(line);
    }
    return std::nullopt;
}

std::vector<std::string> parse_port_names(std::string_view standard_output) {
    // Decoding the whole output before splitting loses no line breaks, since an invalid prefix
    // never takes in a line feed.
    const std::string decoded = decode_utf8_lossy(standard_output);
    std::vector<std::string> names;
    std::size_t position = 0;
    while (auto name = next_port_name(decoded, position)) names.push_back(std::move(*name));
    return names;
}

}  // namespace quilby
