#include "database/json_sql.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace quilby::database {
namespace {

using nlohmann::json;

SqlValue to_sql_value(const json& value) {
    switch (value.type()) {
        case json::value_t::null:
            return nullptr;
        case json::value_t::boolean:
            return std::int64_t{value.get<bool>() ? 1 : 0};
        case json::value_t::number_integer:
            return value.get<std::int64_t>();
        case json::value_t::number_unsigned: {
            // The reader keeps non-negative integers unsigned; only those above the signed
            // range become REAL.
            const auto u = value.get<std::uint64_t>();
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                return static_cast<std::int64_t>(u);
            }
            return static_cast<double>(u);
        }
        case json::value_t::number_float:
            return value.get<double>();
        case json::value_t::string:
            return std::string_view(value.get_ref<const std::string&>());
        default:
            // Arrays and objects: compact JSON; the object type keeps its keys in sorted byte
            // order. A malformed text inside is replaced rather than thrown.
            return value.dump(-1, ' ', false, json::error_handler_t::replace);
    }
}

int bind_one(sqlite3_stmt* stmt, int index, const SqlValue& value) {
    struct Binder {
        sqlite3_stmt* stmt;
        int index;
        int operator()(std::nullptr_t) const { return sqlite3_bind_null(stmt, index); }
        int operator()(std::int64_t v) const { return sqlite3_bind_int64(stmt, index, v); }
        int operator()(double v) const { return sqlite3_bind_double(stmt, index, v); }
        int operator()(std::string_view v) const {
            // SQLITE_STATIC: the caller keeps the text alive until the statement is finalised.
            return sqlite3_bind_text64(stmt, index, v.data(), v.size(), SQLITE_STATIC, SQLITE_UTF8);
        }
        int operator()(const std::string& v) const { return (*this)(std::string_view(v)); }
    };
    return std::visit(Binder{stmt, index}, value);
}

std::string real_to_text(double v) {
    if (std::isnan(v)) return "NaN";
    return v > 0 ? "inf" : "-inf";
}

}  // namespace

std::vector<SqlValue> json_params_to_sql_values(const json& params) {
    std::vector<SqlValue> values;
    if (!params.is_array()) return values;
    values.reserve(params.size());
    for (const json& value : params) values.push_back(to_sql_value(value));
    return values;
}

std::string parameter_count_error(std::size_t got, std::size_t needed) {
    return "Wrong number of parameters passed to query. Got " + std::to_string(got) + ", needed " +
           std::to_string(needed);
}

Result<void> bind_values(sqlite3_stmt* stmt, std::span<const SqlValue> values) {
    const auto needed = static_cast<std::size_t>(stmt ? sqlite3_bind_parameter_count(stmt) : 0);
    // Binding stops at the first value without a parameter, so too many values report the
    // needed count plus one; too few report the count given.
    if (values.size() > needed) return fail(parameter_count_error(needed + 1, needed));
    if (values.size() < needed) return fail(parameter_count_error(values.size(), needed));
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (bind_one(stmt, static_cast<int>(i + 1), values[i]) != SQLITE_OK) {
            return fail(std::string(sqlite3_errmsg(sqlite3_db_handle(stmt))));
        }
    }
    return {};
}

std::vector<std::string> collect_column_names(sqlite3_stmt* stmt) {
    std::vector<std::string> names;
    const int count = stmt ? sqlite3_column_count(stmt) : 0;
    names.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(stmt, i);
        if (name && is_valid_utf8(name)) {
            names.emplace_back(name);
        } else {
            names.emplace_back("?");
        }
    }
    return names;
}

RowLayout::RowLayout(const std::vector<std::string>& names) {
    members_.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        members_.emplace_back(names[i], static_cast<int>(i));
    }
    // Sorted by name, and for a shared name the last column first, so that unique() keeps it.
    std::sort(members_.begin(), members_.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second > b.second;
    });
    members_.erase(std::unique(members_.begin(), members_.end(),
                               [](const auto& a, const auto& b) { return a.first == b.first; }),
                   members_.end());
}

json RowLayout::row_to_json(sqlite3_stmt* stmt) const {
    json row(json::value_t::object);
    auto& object = row.get_ref<json::object_t&>();
    // Members arrive in key order, so each insertion lands at the end of the tree.
    for (const auto& [name, column] : members_) {
        object.emplace_hint(object.end(), name, column_to_json(stmt, column));
    }
    return row;
}

json column_to_json(sqlite3_stmt* stmt, int column) {
    // One call into the statement per column; the value is read without further locking, which
    // is sound because a connection serves one command at a time.
    sqlite3_value* value = sqlite3_column_value(stmt, column);
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            return sqlite3_value_int64(value);
        case SQLITE_FLOAT: {
            const double v = sqlite3_value_double(value);
            if (std::isfinite(v)) return v;
            return real_to_text(v);
        }
        case SQLITE_TEXT: {
            const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(value));
            const auto size = static_cast<std::size_t>(sqlite3_value_bytes(value));
            const std::string_view text = data ? std::string_view(data, size) : std::string_view();
            if (!is_valid_utf8(text)) return nullptr;
            if (!text.empty() && (text.front() == '{' || text.front() == '[')) {
                // The schema's own defaults, without starting the parser.
                if (text == "{}") return json::object();
                if (text == "[]") return json::array();
                json parsed = json::parse(text.begin(), text.end(), nullptr, false);
                if (!parsed.is_discarded()) return parsed;
            }
            return std::string(text);
        }
        case SQLITE_BLOB:
            return "<blob:" + std::to_string(sqlite3_value_bytes(value)) + " bytes>";
        default:
            return nullptr;
    }
}

bool is_valid_utf8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        // Most texts are ASCII: skip eight such bytes at a time.
        if (n - i >= 8) {
            std::uint64_t word;
            std::memcpy(&word, s + i, sizeof word);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;  // no overlong forms
            if (c == 0xED) hi = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;  // no overlong forms
            if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
        } else {
            return false;
        }
        if (n - i < len) return false;
        if (s[i + 1] < lo || s[i + 1] > hi) return false;
        for (std::size_t k = 2; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
        }
        i += len;
    }
    return true;
}

std::string_view cut_on_char_boundary(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    std::size_t end = max_bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace quilby::database
