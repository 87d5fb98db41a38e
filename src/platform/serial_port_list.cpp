#include "platform/serial_port_list.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>
#include <tuple>

namespace quilby::platform {
namespace {

constexpr std::array<std::string_view, 3> kKinds = {"ttyS", "ttyUSB", "ttyACM"};

struct Entry {
    std::size_t kind;
    unsigned long number;
    std::string name;
};

// "ttyUSB12" gives kind 1 and number 12; other names give nothing.
std::optional<Entry> parse_name(const std::string& name) {
    for (std::size_t kind = 0; kind < kKinds.size(); ++kind) {
        if (!name.starts_with(kKinds[kind])) continue;
        const std::string_view digits = std::string_view(name).substr(kKinds[kind].size());
        unsigned long number = 0;
        const auto [end, ec] =
            std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) continue;
        return Entry{kind, number, name};
    }
    return std::nullopt;
}

// The kernel keeps placeholder 8250 ports with no UART behind them; their type reads 0.
bool is_placeholder_uart(const std::filesystem::path& entry) {
    std::ifstream type_file(entry / "type");
    int type = -1;
    return type_file >> type && type == 0;
}

}  // namespace

std::vector<std::string> list_serial_devices(const std::filesystem::path& sys_class_tty) {
    std::vector<Entry> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(sys_class_tty, ec), end; !ec && it != end;
         it.increment(ec)) {
        auto entry = parse_name(it->path().filename().string());
        if (!entry) continue;
        std::error_code device_ec;
        if (!std::filesystem::exists(it->path() / "device", device_ec)) continue;
        if (entry->kind == 0 && is_placeholder_uart(it->path())) continue;
        found.push_back(std::move(*entry));
    }
    std::ranges::sort(found, [](const Entry& a, const Entry& b) {
        return std::tie(a.kind, a.number, a.name) < std::tie(b.kind, b.number, b.name);
    });
    std::vector<std::string> names;
    names.reserve(found.size());
    for (const Entry& e : found) names.push_back("/dev/" + e.name);
    return names;
}

}  // namespace quilby::platform
