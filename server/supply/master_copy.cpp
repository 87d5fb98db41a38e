// The copy of supply-chain master data from one outlet of the organisation into another, for
// users who may see every outlet. A record whose trimmed name the target already has, in any
// letter case, is left out; raw materials and supplies arrive with no stock and point at the
// target's supplier of the same name. Everything goes in one transaction.
#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "api/scope.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "http/fields.hpp"
#include "supply/routes.hpp"

namespace quilby::server {
namespace {

// In the order they are copied: suppliers first, so the others can point at them. Each
// entity's table has its name.
constexpr std::array<std::string_view, 4> ENTITIES{"suppliers", "equipment", "ingredients",
                                                   "supplies"};

// Set anew for the copy rather than copied.
constexpr std::array<std::string_view, 5> OWN_COLUMNS{"id", "org_id", "outlet_id", "created_at",
                                                      "updated_at"};

// Trimmed and lower-cased as SQLite's NOCASE compares: the suppliers' unique names use it.
std::string name_key(std::string_view name) {
    std::string key = trim(name);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return c < 0x80 ? std::tolower(c) : c; });
    return key;
}

struct Copy {
    Db& db;
    std::string org_id, source, target, now;
    // The source's suppliers by id: their name keys; the target's by name key: their ids.
    std::map<std::string, std::string> source_supplier_keys, target_suppliers;

    std::expected<std::vector<std::string>, HttpError> columns(std::string_view table) {
        auto info = db.all("PRAGMA table_info(" + std::string(table) + ")");
        if (!info) return internal(info.error());
        std::vector<std::string> out;
        for (const auto& c : *info) {
            const std::string name = c.text(1);
            if (std::find(OWN_COLUMNS.begin(), OWN_COLUMNS.end(), name) == OWN_COLUMNS.end())
                out.push_back(name);
        }
        return out;
    }

    std::expected<void, HttpError> read_suppliers() {
        auto rows = db.all(
            "SELECT id, name, outlet_id FROM suppliers WHERE org_id = ? AND "
            "outlet_id IN (?, ?)",
            {org_id, source, target});
        if (!rows) return internal(rows.error());
        source_supplier_keys.clear();
        target_suppliers.clear();
        for (const auto& r : *rows) {
            if (r.text(2) == source) source_supplier_keys[r.text(0)] = name_key(r.text(1));
            if (r.text(2) == target) target_suppliers.emplace(name_key(r.text(1)), r.text(0));
        }
        return {};
    }

    // The target's supplier named as the source's supplier of this record, if there is one.
    SqlValue linked_supplier(const SqlValue& source_supplier) const {
        const auto* id = std::get_if<std::string>(&source_supplier.v);
        if (!id) return SqlValue();
        const auto key = source_supplier_keys.find(*id);
        if (key == source_supplier_keys.end()) return SqlValue();
        const auto found = target_suppliers.find(key->second);
        return found == target_suppliers.end() ? SqlValue() : SqlValue(found->second);
    }

    std::expected<int64_t, HttpError> table(std::string_view table) {
        auto cols = columns(table);
        if (!cols) return std::unexpected(cols.error());
        std::string list, marks;
        for (const auto& c : *cols) {
            list += ", " + c;
            marks += ", ?";
        }
        const std::string t(table);
        auto present = db.all("SELECT name FROM " + t + " WHERE org_id = ? AND outlet_id = ?",
                              {org_id, target});
        if (!present) return internal(present.error());
        std::set<std::string> taken;
        for (const auto& r : *present) taken.insert(name_key(r.text(0)));
        auto rows = db.all("SELECT " + list.substr(2) + " FROM " + t +
                               " WHERE org_id = ? AND outlet_id = ? ORDER BY created_at, id",
                           {org_id, source});
        if (!rows) return internal(rows.error());
        const auto at = [&](std::string_view c) {
            return static_cast<size_t>(std::find(cols->begin(), cols->end(), c) - cols->begin());
        };
        const size_t name = at("name"), stock = at("current_stock"), supplier = at("supplier_id");
        int64_t copied = 0;
        for (auto& row : *rows) {
            SqlArgs values = std::move(row.values);
            const auto* text = std::get_if<std::string>(&values[name].v);
            const std::string key = text ? name_key(*text) : "";
            if (key.empty() || !taken.insert(key).second) continue;
            values[name] = trim(*text);
            if (stock < values.size()) values[stock] = 0.0;
            if (supplier < values.size()) values[supplier] = linked_supplier(values[supplier]);
            SqlArgs args{random_uuid(), org_id, target, now, now};
            args.insert(args.end(), values.begin(), values.end());
            auto ins = db.run("INSERT INTO " + t + " (id, org_id, outlet_id, created_at, " +
                                  "updated_at" + list + ") VALUES (?, ?, ?, ?, ?" + marks + ")",
                              args);
            if (!ins) return internal(ins.error());
            ++copied;
        }
        return copied;
    }
};

Outcome copy_master_data(Services& s, Exchange& ex, const Principal& p) {
    if (!can_view_all_outlets(p))
        return forbidden("Hanya pengguna dengan akses semua outlet yang dapat menyalin data");
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto source = text_field(*body, "source_outlet_id");
    if (!source) return std::unexpected(source.error());
    auto target = text_field(*body, "target_outlet_id");
    if (!target) return std::unexpected(target.error());
    if (*source == *target) return unprocessable("Outlet sumber dan tujuan harus berbeda");
    const auto entities = body->find("entities");
    if (entities == body->end() || !entities->is_array())
        return bad_request("entities harus berupa daftar");
    std::set<std::string> chosen;
    for (const auto& e : *entities) {
        if (!e.is_string() ||
            std::find(ENTITIES.begin(), ENTITIES.end(), e.get<std::string>()) == ENTITIES.end())
            return bad_request("entities hanya boleh: suppliers, equipment, ingredients, supplies");
        chosen.insert(e.get<std::string>());
    }
    if (chosen.empty()) return unprocessable("Pilih data yang akan disalin");

    auto copied = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        auto outlets = db.one("SELECT COUNT(*) FROM outlets WHERE org_id = ? AND id IN (?, ?)",
                              {p.org_id, *source, *target});
        if (!outlets || !*outlets)
            return internal(outlets ? "outlets not readable" : outlets.error());
        if ((*outlets)->integer(0) != 2) return not_found("Outlet tidak ditemukan");
        Copy copy{db, p.org_id, *source, *target, iso_utc(s.now()), {}, {}};
        json counts = json::object();
        for (const auto entity : ENTITIES) {
            const std::string name(entity);
            counts[name] = 0;
            if (!chosen.contains(name)) continue;
            // The links by name see the suppliers the copy has just made.
            if (entity != "suppliers" && entity != "equipment")
                if (auto r = copy.read_suppliers(); !r) return std::unexpected(r.error());
            auto n = copy.table(entity);
            if (!n) return std::unexpected(n.error());
            counts[name] = *n;
        }
        return json{{"copied", std::move(counts)}};
    });
    if (!copied) return std::unexpected(copied.error());
    return Reply::of(*copied);
}

}  // namespace

void register_master_copy_routes(Api& api) {
    api.authed({{http::verb::post, "/master-data/copy", copy_master_data}});
}

}  // namespace quilby::server
