/*
 * Looks up keys in one JSON object and turns each into a typed value or an error text. The getters
 * go through find(), which treats null like a missing key. A wrong type is an error even where the
 * value is optional, so a fallback never hides a bad value.
 */
#include "framework/plugins/args.hpp"

#include <fmt/format.h>

namespace quilby::framework::plugins {

using nlohmann::json;

// The constructor copies this in place of arguments that are not an object, so find() can rely on
// having one.
const json& Args::empty() {
    static const json e = json::object();
    return e;
}

// The pointer leads into args_, so it is valid only as long as this Args is.
const json* Args::find(std::string_view key) const {
    const auto it = args_.find(key);
    if (it == args_.end() || it->is_null()) return nullptr;
    return &*it;
}

bool Args::has(std::string_view key) const { return find(key) != nullptr; }

std::unexpected<std::string> Args::invalid(std::string_view key, std::string_view expected) const {
    return fail(fmt::format("invalid argument `{}` of {}: {}", key, command_, expected));
}

Result<std::string> Args::text(std::string_view key) const {
    const json* v = find(key);
    if (v == nullptr) return invalid(key, "missing");
    if (!v->is_string()) return invalid(key, "expected a text");
    return v->get<std::string>();
}

Result<std::optional<std::string>> Args::optional_text(std::string_view key) const {
    // Absence is settled here, since text() would report it as an error.
    if (!has(key)) return std::optional<std::string>{};
    auto t = text(key);
    if (!t) return fail(t.error());
    return std::optional<std::string>(std::move(*t));
}

Result<bool> Args::flag(std::string_view key, bool fallback) const {
    const json* v = find(key);
    if (v == nullptr) return fallback;
    if (!v->is_boolean()) return invalid(key, "expected true or false");
    return v->get<bool>();
}

Result<double> Args::number(std::string_view key) const {
    const json* v = find(key);
    if (v == nullptr) return invalid(key, "missing");
    if (!v->is_number()) return invalid(key, "expected a number");
    return v->get<double>();
}

Result<std::optional<double>> Args::optional_number(std::string_view key) const {
    if (!has(key)) return std::optional<double>{};
    auto n = number(key);
    if (!n) return fail(n.error());
    return std::optional<double>(*n);
}

Result<std::vector<std::string>> Args::texts(std::string_view key) const {
    const json* v = find(key);
    std::vector<std::string> out;
    if (v == nullptr) return out;
    if (!v->is_array()) return invalid(key, "expected a list of texts");
    for (const auto& s : *v) {
        // One wrong item refuses the whole list; nothing is skipped.
        if (!s.is_string()) return invalid(key, "expected a list of texts");
        out.push_back(s.get<std::string>());
    }
    return out;
}

Result<Args> Args::object(std::string_view key) const {
    const json* v = find(key);
    if (v == nullptr) return Args(command_, empty());
    if (!v->is_object()) return invalid(key, "expected an object");
    // The nested reader keeps the command name but not the outer key, so an error in it names only
    // the inner key.
    return Args(command_, *v);
}

}  // namespace quilby::framework::plugins
