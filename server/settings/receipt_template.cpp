// The receipt template per outlet: the outlet's own record over the organisation's, over the
// defaults (the organisation's name, the outlet's address and telephone).
#include "api/api.hpp"
#include "api/cashier_common.hpp"
#include "api/stored_settings.hpp"
#include "settings/routes.hpp"

namespace quilby::server {
namespace {

constexpr std::string_view KEY = "receipt_template";
constexpr size_t MAX_TEXT = 500;

// These names, and the switches below, must also be keys of the defaults in effective_template:
// overlay drops a stored field that has no default.
constexpr std::array<std::string_view, 5> TEXT_FIELDS{"store_name", "store_address", "store_phone",
                                                      "header_text", "footer_text"};
constexpr std::array<std::string_view, 4> SWITCHES{"show_logo", "show_address", "show_phone",
                                                   "show_cashier"};

// Text, boolean and number are the three kinds. Null matches none of them, so a stored null cannot
// blank a default.
bool same_kind(const json& a, const json& b) {
    return (a.is_string() && b.is_string()) || (a.is_boolean() && b.is_boolean()) ||
           (a.is_number() && b.is_number());
}

// Stored fields over the defaults; a stored value of the wrong kind is skipped.
void overlay(json& out, const std::optional<json>& stored) {
    if (!stored || !stored->is_object()) return;
    // A stored paper_width of "80" is text against the number 58, so 58 stays; a stored 80
    // replaces it.
    for (const auto& [k, v] : stored->items())
        if (out.contains(k) && same_kind(v, out[k])) out[k] = v;
}

// Builds the template in layers, each overwriting the one before: fixed defaults and the
// organisation's name, the outlet's address and telephone, the organisation's record, then the
// outlet's own. Without an outlet it stops at the organisation's record.
std::expected<json, HttpError> effective_template(Db& db, const std::string& org_id,
                                                  const std::optional<std::string>& outlet) {
    auto org = db.one("SELECT name FROM organizations WHERE id = ?", {org_id});
    if (!org || !*org) return internal("organisation missing");
    json out = {{"store_name", (*org)->text(0)},
                {"store_address", ""},
                {"store_phone", ""},
                {"header_text", ""},
                {"footer_text", "Terima kasih atas kunjungan Anda"},
                {"show_logo", true},
                {"show_address", true},
                {"show_phone", true},
                {"show_cashier", true},
                {"paper_width", 58}};
    if (outlet) {
        auto o = db.one("SELECT address, city, phone FROM outlets WHERE id = ? AND org_id = ?",
                        {*outlet, org_id});
        if (!o) return internal(o.error());
        // An outlet that is not found in this organisation is no error here; address and telephone
        // just stay empty.
        if (*o) {
            const std::string city = (*o)->text(1);
            // "Jl. Melati 1" with city "Bandung" gives "Jl. Melati 1, Bandung"; without a city no
            // comma is added.
            out["store_address"] = (*o)->text(0) + (city.empty() ? "" : ", " + city);
            out["store_phone"] = (*o)->text(2);
        }
    }
    auto shared = read_stored_setting(db, org_id, ORGANISATION_WIDE, KEY);
    if (!shared) return std::unexpected(shared.error());
    overlay(out, *shared);
    if (outlet) {
        auto own = read_stored_setting(db, org_id, *outlet, KEY);
        if (!own) return std::unexpected(own.error());
        overlay(out, *own);
    }
    // Added after both overlays, so an outlet_id inside a stored record cannot get into the reply.
    out["outlet_id"] = outlet ? json(*outlet) : json();
    return out;
}

// The fields a save changes, checked; others in the body are ignored.
std::expected<json, HttpError> template_update(const json& body) {
    json out = json::object();
    for (const auto field : TEXT_FIELDS) {
        const auto it = body.find(field);
        // Null means the same as not sent: the field keeps its value. To clear a text the caller
        // sends an empty string, which passes the checks and is stored.
        if (it == body.end() || it->is_null()) continue;
        if (!it->is_string()) return bad_request(std::string(field) + " harus berupa teks");
        if (it->get<std::string>().size() > MAX_TEXT)
            return unprocessable(std::string(field) + " maksimal 500 karakter");
        out[field] = *it;
    }
    for (const auto field : SWITCHES) {
        const auto it = body.find(field);
        if (it == body.end() || it->is_null()) continue;
        if (!it->is_boolean()) return bad_request(std::string(field) + " harus berupa boolean");
        out[field] = *it;
    }
    if (const auto it = body.find("paper_width"); it != body.end() && !it->is_null()) {
        // Only the integers 58 and 80 pass; 80.0 is a floating-point value in JSON and is refused.
        if (!it->is_number_integer() || (*it != 58 && *it != 80))
            return unprocessable("paper_width harus 58 atau 80");
        out["paper_width"] = *it;
    }
    return out;
}

Outcome read_template(Services& s, Exchange& ex, const Principal& p) {
    // An outlet is optional here, and the possibly empty outlet_id is passed on as it is. The save
    // asks with a different rule because it dereferences the outlet.
    auto scope = outlet_scope(s, ex, p, ScopeRule{false, false});
    if (!scope) return std::unexpected(scope.error());
    auto out =
        s.store.read([&](Db& db) { return effective_template(db, p.org_id, scope->outlet_id); });
    if (!out) return std::unexpected(out.error());
    return Reply::of(*out);
}

Outcome save_template(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    // The body is checked before the write, so a faulty one is refused before the permission check
    // runs.
    auto change = template_update(*body);
    if (!change) return std::unexpected(change.error());
    auto scope = outlet_scope(s, ex, p, ScopeRule{true, false});
    if (!scope) return std::unexpected(scope.error());
    auto saved = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        if (auto ok = settings_save_allowed(db, s, p, "settings.receipt.save"); !ok)
            return std::unexpected(ok.error());
        auto current = effective_template(db, p.org_id, scope->outlet_id);
        if (!current) return current;
        // The whole effective template is stored, not just the changed fields. After a save that
        // sends only header_text, the outlet's record also holds the current name, address and
        // switches, and these then win over later changes to the organisation's record.
        json record = *current;
        // outlet_id belongs to the reply only and is kept out of the stored record.
        record.erase("outlet_id");
        record.update(*change);
        if (auto w = write_stored_setting(db, s, p.org_id, *scope->outlet_id, KEY, record); !w)
            return std::unexpected(w.error());
        // Read again within the same write, so the reply shows the template with the new record
        // applied and outlet_id back in it.
        return effective_template(db, p.org_id, scope->outlet_id);
    });
    if (!saved) return std::unexpected(saved.error());
    return Reply::of(*saved);
}

}  // namespace

void register_receipt_template_routes(Api& api) {
    api.authed({
        {http::verb::get, "/settings/receipt-template", read_template},
        {http::verb::put, "/settings/receipt-template", save_template},
    });
}

}  // namespace quilby::server
