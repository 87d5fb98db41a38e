/*
 * Keeps what the appliers would otherwise repeat or do too early: outlet answers are cached, and
 * touched rows wait in a list until feed_deferred sends them. The JSON helpers cut a pushed row to
 * its table's columns and check it before it is written.
 */
#include "sync/push_context.hpp"

#include "api/scope.hpp"

namespace quilby::server::push {

Result<bool> Context::outlet_allowed(const std::string& outlet_id) {
    if (const auto it = outlets_.find(outlet_id); it != outlets_.end()) return it->second;
    auto ok = user_has_outlet(db, p, outlet_id);
    if (!ok) return fail(ok.error().message);
    // A refusal is cached as well as a permission; a failed lookup returns above and is not.
    outlets_[outlet_id] = *ok;
    return *ok;
}

void Context::feed_at_end(const SyncTable& table, const std::string& id, const std::string& outlet,
                          int64_t seen) {
    // The first call fixes the table and outlet; later ones only raise the clock, so 500 followed
    // by 480 stays 500.
    auto [it, fresh] = deferred_.try_emplace(id, Deferred{&table, outlet, seen});
    if (fresh)
        deferred_order_.push_back(id);
    else
        it->second.seen = std::max(it->second.seen, seen);
}

Result<void> Context::feed_deferred() {
    // Follows the order of first touch, which the map, sorted by id, does not keep.
    for (const auto& id : deferred_order_) {
        const auto& d = deferred_.at(id);
        if (auto r = feed.row(*d.table, id, "update", d.outlet, d.seen); !r) return r;
    }
    return {};
}

std::string text_or_empty(const json& obj, const char* key) {
    const auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

json columns_of(const SyncTable& t, const json& data,
                std::initializer_list<std::string_view> drop) {
    json out = json::object();
    for (const auto& c : t.columns) {
        bool dropped = false;
        for (const auto d : drop) dropped = dropped || d == c.name;
        const auto it = data.find(std::string(c.name));
        // A column the device left out stays absent rather than null.
        if (!dropped && it != data.end()) out[std::string(c.name)] = *it;
    }
    return out;
}

std::optional<std::string> row_problem(const SyncTable& t, const json& row) {
    for (const auto& c : t.columns) {
        const auto it = row.find(std::string(c.name));
        // Null counts as missing, and only a required column is refused for it.
        if (it == row.end() || it->is_null()) {
            if (c.fallback == Fallback::required) return "kolom " + c.name + " wajib diisi";
            continue;
        }
        if (auto v = column_value(c, *it); !v) return v.error();
    }
    return std::nullopt;
}

}  // namespace quilby::server::push
