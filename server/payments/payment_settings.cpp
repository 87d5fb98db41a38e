// What the checkout reads about payment: the methods on offer, the shop's static QRIS image
// per outlet, and the receipt template. Stored per organisation (outlet '' ) or per outlet in
// payment_settings; sensible defaults when nothing is stored.
#include <algorithm>
#include <array>
#include <set>
#include <string_view>
#include <vector>

#include "api/api.hpp"
#include "api/cashier_common.hpp"
#include "payments/gateway_methods.hpp"
#include "payments/routes.hpp"

namespace quilby::server {
namespace {

const json DEFAULT_METHODS = json::array({
    {{"id", "cash"}, {"name", "Tunai"}, {"enabled", true}, {"category", "cash"}},
    {{"id", "edc_debit"}, {"name", "Kartu Debit"}, {"enabled", true}, {"category", "edc"}},
    {{"id", "edc_credit"}, {"name", "Kartu Kredit"}, {"enabled", true}, {"category", "edc"}},
    {{"id", "edc_gpn"}, {"name", "GPN"}, {"enabled", true}, {"category", "edc"}},
});

std::expected<std::optional<json>, HttpError> setting(Db& db, const std::string& org_id,
                                                      const std::string& outlet_id,
                                                      const std::string& key) {
    auto row =
        db.one("SELECT value FROM payment_settings WHERE org_id = ? AND outlet_id = ? AND key = ?",
               {org_id, outlet_id, key});
    if (!row) return internal(row.error());
    if (!*row) return std::optional<json>{};
    json v = json::parse((*row)->text(0), nullptr, false);
    if (v.is_discarded()) return std::optional<json>{};
    return std::optional<json>(std::move(v));
}

// The digital methods of the payment-method settings, in their order. The settings store the
// enabled ids under "payment_methods" (`methods`); with nothing stored all of them are on.
struct DigitalMethod {
    std::string_view id, name, category;
};
constexpr std::array<DigitalMethod, 7> DIGITAL_METHODS{{
    {"qris", "QRIS", "qris"},
    {"gopay", "GoPay", "ewallet"},
    {"shopeepay", "ShopeePay", "ewallet"},
    {"bank_bca", "BCA Virtual Account", "va"},
    {"bank_bni", "BNI Virtual Account", "va"},
    {"bank_bri", "BRI Virtual Account", "va"},
    {"bank_mandiri", "Mandiri Virtual Account", "va"},
}};

std::vector<std::string> enabled_ids(const std::optional<json>& stored) {
    std::vector<std::string> out;
    const json* list = nullptr;
    if (stored && stored->is_array()) list = &*stored;
    if (stored && stored->is_object() && stored->contains("methods") &&
        (*stored)["methods"].is_array())
        list = &(*stored)["methods"];
    if (!list) {
        for (const auto& m : DIGITAL_METHODS) out.emplace_back(m.id);
        return out;
    }
    for (const auto& id : *list)
        if (id.is_string()) out.push_back(id.get<std::string>());
    return out;
}

// The counter's methods as stored, then each enabled digital method under the id the checkout
// charges it by ("gopay" is "ewallet_gopay"), so no digital id reaches the checkout that it
// could not charge.
Outcome methods(Services& s, Exchange&, const Principal& p) {
    return s.store.read([&](Db& db) -> Outcome {
        auto stored = setting(db, p.org_id, "", "methods");
        if (!stored) return std::unexpected(stored.error());
        auto enabled = setting(db, p.org_id, "", "payment_methods");
        if (!enabled) return std::unexpected(enabled.error());
        const json list = *stored && (*stored)->is_array() ? **stored : DEFAULT_METHODS;
        json out = json::array();
        std::set<std::string> seen;
        auto add = [&](json m) {
            const std::string id = text_of(m, "id");
            if (id.empty() || !seen.insert(id).second) return;
            out.push_back(std::move(m));
        };
        for (json m : list) {
            if (!m.is_object()) continue;
            if (auto checkout = gateway_checkout_id(text_of(m, "id"))) m["id"] = *checkout;
            add(std::move(m));
        }
        for (const auto& id : enabled_ids(*enabled)) {
            const auto checkout = gateway_checkout_id(id);
            if (!checkout) continue;  // a counter method: the stored list decides it
            const auto known = std::find_if(DIGITAL_METHODS.begin(), DIGITAL_METHODS.end(),
                                            [&](const DigitalMethod& m) { return m.id == id; });
            const bool listed = known != DIGITAL_METHODS.end();
            add({{"id", *checkout},
                 {"name", listed ? std::string(known->name) : id},
                 {"enabled", true},
                 {"category", listed ? std::string(known->category) : "digital"}});
        }
        return Reply::of({{"methods", out}});
    });
}

Outcome qris_toko(Services& s, Exchange& ex, const Principal& p) {
    auto scope = outlet_scope(s, ex, p, ScopeRule{true, false});
    if (!scope) return std::unexpected(scope.error());
    return s.store.read([&](Db& db) -> Outcome {
        auto stored = setting(db, p.org_id, *scope->outlet_id, "qris_toko");
        if (!stored) return std::unexpected(stored.error());
        const bool has = *stored && (*stored)->is_object() && !text_of(**stored, "svg").empty();
        return Reply::of(
            {{"has_qris", has},
             {"outlet_id", *scope->outlet_id},
             {"image_url", has ? json("/uploads/qris/" + *scope->outlet_id) : json()},
             {"merchant_name", has ? json(text_of(**stored, "merchant_name")) : json()}});
    });
}

// The image itself: what the shop prints on its counter card anyway, so it goes without a
// token (an <img> sends none).
Outcome qris_image(Services& s, Exchange& ex) {
    const std::string outlet = ex.params.at("outlet");
    return s.store.read([&](Db& db) -> Outcome {
        auto row =
            db.one("SELECT value FROM payment_settings WHERE outlet_id = ? AND key = 'qris_toko'",
                   {outlet});
        if (!row) return internal(row.error());
        if (!*row) return not_found();
        const json v = json::parse((*row)->text(0), nullptr, false);
        const std::string svg = text_of(v, "svg");
        if (svg.empty()) return not_found();
        Reply reply;
        reply.body = svg;
        reply.content_type = "image/svg+xml";
        return reply;
    });
}

Outcome receipt_template(Services& s, Exchange& ex, const Principal& p) {
    const auto outlet = named_outlet(ex);
    if (outlet) {
        auto scope = outlet_scope(s, ex, p, ScopeRule{false, false});
        if (!scope) return std::unexpected(scope.error());
    }
    return s.store.read([&](Db& db) -> Outcome {
        auto org = db.one("SELECT name FROM organizations WHERE id = ?", {p.org_id});
        if (!org || !*org) return internal("organisation missing");
        json out = {{"store_name", (*org)->text(0)},
                    {"store_address", ""},
                    {"show_address", true},
                    {"store_phone", ""},
                    {"show_phone", true},
                    {"header_text", ""},
                    {"footer_text", "Terima kasih atas kunjungan Anda"}};
        if (outlet) {
            auto o = db.one("SELECT address, city, phone FROM outlets WHERE id = ? AND org_id = ?",
                            {*outlet, p.org_id});
            if (!o) return internal(o.error());
            if (*o) {
                const std::string city = (*o)->text(1);
                out["store_address"] = (*o)->text(0) + (city.empty() ? "" : ", " + city);
                out["store_phone"] = (*o)->text(2);
            }
        }
        auto stored = setting(db, p.org_id, "", "receipt_template");
        if (!stored) return std::unexpected(stored.error());
        if (*stored && (*stored)->is_object())
            for (const auto& [k, v] : (*stored)->items())
                if (out.contains(k)) out[k] = v;
        return Reply::of(out);
    });
}

}  // namespace

void register_payment_settings_routes(Api& api) {
    api.authed({
        {http::verb::get, "/payments/methods", methods},
        {http::verb::get, "/settings/qris-toko", qris_toko},
        {http::verb::get, "/settings/receipt-template", receipt_template},
    });
    api.root({
        {http::verb::get, "/uploads/qris/:outlet", qris_image},
    });
}

}  // namespace quilby::server
