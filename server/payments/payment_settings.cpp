// The payment methods an outlet accepts: the settings page saves the enabled method ids per
// outlet, and the checkout's list (GET /payments/methods) is derived from them. An outlet
// without its own record follows the organisation's, and without either the built list holds.
#include <algorithm>
#include <array>
#include <set>
#include <string_view>
#include <vector>

#include "api/api.hpp"
#include "api/cashier_common.hpp"
#include "api/stored_settings.hpp"
#include "payments/gateway_methods.hpp"
#include "payments/routes.hpp"

namespace quilby::server {
namespace {

constexpr std::string_view ENABLED_KEY = "payment_methods";

// The settings page's methods, in its order.
struct SettingsMethod {
    std::string_view id, name, category;
};
constexpr std::array<SettingsMethod, 10> SETTINGS_METHODS{{
    {"cash", "Tunai", "cash"},
    {"qris", "QRIS", "qris"},
    {"gopay", "GoPay", "ewallet"},
    {"shopeepay", "ShopeePay", "ewallet"},
    {"bank_bca", "BCA Virtual Account", "va"},
    {"bank_bni", "BNI Virtual Account", "va"},
    {"bank_bri", "BRI Virtual Account", "va"},
    {"bank_mandiri", "Mandiri Virtual Account", "va"},
    {"edc_debit", "Kartu Debit", "edc"},
    {"edc_credit", "Kartu Kredit", "edc"},
}};

const SettingsMethod* settings_method(std::string_view id) {
    const auto it = std::find_if(SETTINGS_METHODS.begin(), SETTINGS_METHODS.end(),
                                 [&](const SettingsMethod& m) { return m.id == id; });
    return it == SETTINGS_METHODS.end() ? nullptr : &*it;
}

json entry(std::string_view id, std::string_view name, std::string_view category) {
    return {{"id", id}, {"name", name}, {"enabled", true}, {"category", category}};
}

// Counter methods when nothing is saved: the organisation's stored list, else these.
const json DEFAULT_COUNTER_METHODS = json::array({
    entry("cash", "Tunai", "cash"),
    entry("edc_debit", "Kartu Debit", "edc"),
    entry("edc_credit", "Kartu Kredit", "edc"),
    entry("edc_gpn", "GPN", "edc"),
});

std::vector<std::string> all_settings_ids() {
    std::vector<std::string> out;
    for (const auto& m : SETTINGS_METHODS) out.emplace_back(m.id);
    return out;
}

// The ids a stored record enables: `methods` of an object, or a bare list.
std::optional<std::vector<std::string>> ids_of(const std::optional<json>& stored) {
    if (!stored) return std::nullopt;
    const json* list = nullptr;
    if (stored->is_array()) list = &*stored;
    if (stored->is_object() && stored->contains("methods") && (*stored)["methods"].is_array())
        list = &(*stored)["methods"];
    if (!list) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& id : *list)
        if (id.is_string()) out.push_back(id.get<std::string>());
    return out;
}

// The outlet's saved ids, else the organisation's; none when neither saved any.
std::expected<std::optional<std::vector<std::string>>, HttpError> saved_ids(
    Db& db, const std::string& org_id, const std::optional<std::string>& outlet) {
    if (outlet) {
        auto own = read_stored_setting(db, org_id, *outlet, ENABLED_KEY);
        if (!own) return std::unexpected(own.error());
        if (auto ids = ids_of(*own)) return ids;
    }
    auto org = read_stored_setting(db, org_id, ORGANISATION_WIDE, ENABLED_KEY);
    if (!org) return std::unexpected(org.error());
    return ids_of(*org);
}

// The checkout's list from saved ids, in the settings' order: card terminals as the counter
// takes them (GPN cards are debit cards, so "edc_gpn" comes with "edc_debit"), the digital
// methods under the ids the checkout charges, and customer credit always (the checkout offers
// it only to a customer with a limit).
json derived_methods(const std::vector<std::string>& ids) {
    const std::set<std::string> on(ids.begin(), ids.end());
    json out = json::array();
    for (const auto& m : SETTINGS_METHODS) {
        if (!on.contains(std::string(m.id))) continue;
        if (const auto checkout = gateway_checkout_id(m.id)) {
            out.push_back(entry(*checkout, m.name, m.category));
            continue;
        }
        out.push_back(entry(m.id, m.name, m.category));
        if (m.id == "edc_debit") out.push_back(entry("edc_gpn", "GPN", "edc"));
    }
    out.push_back(entry("credit", "Kredit/Termin", "credit"));
    return out;
}

// Nothing saved: the stored counter list (else the built one), then every digital method.
std::expected<json, HttpError> built_methods(Db& db, const std::string& org_id) {
    auto stored = read_stored_setting(db, org_id, ORGANISATION_WIDE, "methods");
    if (!stored) return std::unexpected(stored.error());
    const json list = *stored && (*stored)->is_array() ? **stored : DEFAULT_COUNTER_METHODS;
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
    for (const auto& m : SETTINGS_METHODS)
        if (const auto checkout = gateway_checkout_id(m.id))
            add(entry(*checkout, m.name, m.category));
    return out;
}

Outcome checkout_methods(Services& s, Exchange& ex, const Principal& p) {
    auto scope = outlet_scope(s, ex, p, ScopeRule{false, false});
    if (!scope) return std::unexpected(scope.error());
    return s.store.read([&](Db& db) -> Outcome {
        auto ids = saved_ids(db, p.org_id, scope->outlet_id);
        if (!ids) return std::unexpected(ids.error());
        if (*ids) return Reply::of({{"methods", derived_methods(**ids)}});
        auto built = built_methods(db, p.org_id);
        if (!built) return std::unexpected(built.error());
        return Reply::of({{"methods", *built}});
    });
}

Outcome read_enabled_methods(Services& s, Exchange& ex, const Principal& p) {
    auto scope = outlet_scope(s, ex, p, ScopeRule{false, false});
    if (!scope) return std::unexpected(scope.error());
    return s.store.read([&](Db& db) -> Outcome {
        auto ids = saved_ids(db, p.org_id, scope->outlet_id);
        if (!ids) return std::unexpected(ids.error());
        return Reply::of({{"methods", ids->value_or(all_settings_ids())},
                          {"outlet_id", scope->outlet_id ? json(*scope->outlet_id) : json()}});
    });
}

std::expected<std::vector<std::string>, HttpError> methods_of(const json& body) {
    const auto it = body.find("methods");
    if (it == body.end() || !it->is_array()) return bad_request("methods harus berupa daftar");
    std::vector<std::string> ids;
    for (const auto& id : *it) {
        if (!id.is_string() || !settings_method(id.get<std::string>()))
            return unprocessable("Metode tidak dikenal: " +
                                 (id.is_string() ? id.get<std::string>() : id.dump()));
        if (std::find(ids.begin(), ids.end(), id.get<std::string>()) == ids.end())
            ids.push_back(id.get<std::string>());
    }
    if (ids.empty()) return unprocessable("Minimal 1 metode");
    return ids;
}

Outcome save_enabled_methods(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto ids = methods_of(*body);
    if (!ids) return std::unexpected(ids.error());
    auto scope = outlet_scope(s, ex, p, ScopeRule{true, false});
    if (!scope) return std::unexpected(scope.error());
    const std::string outlet = *scope->outlet_id;
    auto saved = s.store.write([&](Db& db) -> std::expected<void, HttpError> {
        if (auto ok = settings_save_allowed(db, s, p, "settings.payment.save"); !ok) return ok;
        return write_stored_setting(db, s, p.org_id, outlet, ENABLED_KEY, {{"methods", *ids}});
    });
    if (!saved) return std::unexpected(saved.error());
    return Reply::of({{"methods", *ids}, {"outlet_id", outlet}});
}

}  // namespace

void register_payment_settings_routes(Api& api) {
    api.authed({
        {http::verb::get, "/payments/methods", checkout_methods},
        {http::verb::get, "/settings/payment-methods", read_enabled_methods},
        {http::verb::put, "/settings/payment-methods", save_enabled_methods},
    });
}

}  // namespace quilby::server
