// Sales-tax settings: per outlet, else the organisation's, else the defaults.
#include "api/api.hpp"
#include "api/scope.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "http/fields.hpp"
#include "settings/routes.hpp"
#include "settings/sales_tax.hpp"

namespace quilby::server {

namespace {

// Answers the settings in the shape the page gets. The outlet_id is the one asked for, even when
// the values came from the organisation's row or the defaults.
std::expected<json, HttpError> read_tax(Db& db, const std::string& org_id,
                                        const std::optional<std::string>& outlet) {
    auto tax = read_sales_tax(db, org_id, outlet);
    if (!tax) return std::unexpected(tax.error());
    json out = std::move(tax->settings);
    out["outlet_id"] = outlet ? json(*outlet) : json(nullptr);
    return out;
}

// Checks a partial update and keeps only the three known fields. A field that is absent from the
// body is absent from the result too, so merging it later leaves the current value alone; a null
// is refused because it fails the type checks.
std::expected<json, HttpError> tax_update(const json& body) {
    json out = json::object();
    if (auto it = body.find("tax_type"); it != body.end()) {
        if (!it->is_string() || (*it != "pb1" && *it != "ppn"))
            return bad_request("tax_type harus \"pb1\" atau \"ppn\"");
        out["tax_type"] = *it;
    }
    if (auto it = body.find("ppn_rate"); it != body.end()) {
        // The rate is a fraction: 0.11 passes and means 11 %, while 11 is refused. Both ends, 0
        // and 1, are allowed.
        if (!it->is_number() || it->get<double>() < 0 || it->get<double>() > 1)
            return bad_request("ppn_rate harus pecahan 0 sampai 1");
        out["ppn_rate"] = *it;
    }
    if (auto it = body.find("include_tax"); it != body.end()) {
        if (!it->is_boolean()) return bad_request("include_tax harus berupa boolean");
        out["include_tax"] = *it;
    }
    return out;
}

Outcome read_tax_settings(Services& s, Exchange& ex, const Principal& p) {
    auto scope = outlet_scope(s, ex, p, ScopeRule{false, false});
    if (!scope) return std::unexpected(scope.error());
    auto tax = s.store.read([&](Db& db) { return read_tax(db, p.org_id, scope->outlet_id); });
    if (!tax) return std::unexpected(tax.error());
    return Reply::of(*tax);
}

// Permission and body are checked before the scope is resolved and the store is written, so a
// refused request changes nothing.
Outcome save_tax_settings(Services& s, Exchange& ex, const Principal& p) {
    if (!is_manager(p) && !p.has_permission("settings.outlet"))
        return forbidden("Anda tidak punya akses mengubah pengaturan pajak");
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto change = tax_update(*body);
    if (!change) return std::unexpected(change.error());
    auto scope = outlet_scope(s, ex, p, ScopeRule{true, false});
    if (!scope) return std::unexpected(scope.error());
    const std::string now = iso_utc(s.now());
    auto saved = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        // The change is merged over the settings in effect, inherited ones included. If the
        // organisation has 0.11 inclusive and an outlet without a row sends only include_tax
        // false, that outlet's new row holds 0.11 and false. From then on its own row wins over
        // later changes to the organisation's.
        auto current = read_tax(db, p.org_id, scope->outlet_id);
        if (!current) return current;
        json data = *current;
        // read_tax added this field for the answer; the row keeps its outlet in a column, so it
        // stays out of the stored JSON.
        data.erase("outlet_id");
        data.update(*change);
        // Looks for the outlet's own row without the fallback that read_tax uses. Taking the
        // inherited row here would overwrite the organisation's settings for its other outlets.
        auto existing = db.one(
            "SELECT id FROM records WHERE kind = 'tax_settings' AND org_id = ? AND outlet_id = "
            "?",
            {p.org_id, scope->outlet_id});
        if (!existing) return internal(existing.error());
        auto r = *existing
                     ? db.run("UPDATE records SET data = ?, updated_at = ? WHERE id = ?",
                              {data.dump(), now, (*existing)->text(0)})
                     : db.run(
                           "INSERT INTO records (id, org_id, outlet_id, kind, data, "
                           "created_at, updated_at) "
                           "VALUES (?, ?, ?, 'tax_settings', ?, ?, ?)",
                           {random_uuid(), p.org_id, scope->outlet_id, data.dump(), now, now});
        if (!r) return internal(r.error());
        // Reading back gives the PUT the same shape as the GET.
        return read_tax(db, p.org_id, scope->outlet_id);
    });
    if (!saved) return std::unexpected(saved.error());
    return Reply::of(*saved);
}

}  // namespace

void register_tax_routes(Api& api) {
    api.authed({
        {http::verb::get, "/settings/tax", read_tax_settings},
        {http::verb::put, "/settings/tax", save_tax_settings},
    });
}

}  // namespace quilby::server
