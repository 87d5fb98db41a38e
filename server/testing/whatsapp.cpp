// Test-only controls of the simulated WhatsApp sender: switching an organisation's sender on or
// off, and reading what the send paths left in the outbox.
#include "api/cashier_common.hpp"
#include "api/stored_settings.hpp"
#include "api/whatsapp_sender.hpp"
#include "testing/routes.hpp"

namespace quilby::server {
namespace {

// {org_id, active, provider?}
Outcome switch_sender(Services& s, Exchange& ex) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto org = text_field(*body, "org_id");
    if (!org) return std::unexpected(org.error());
    auto active = optional_bool(*body, "active");
    if (!active) return std::unexpected(active.error());
    // optional_bool lets the field be absent, but this switch needs a value, so absence is refused
    // here. The outer layer of the result carries a decoding error and the inner one tells whether
    // a value was given, hence the double dereference below.
    if (!*active) return unprocessable("active wajib diisi");
    std::string provider = text_of(*body, "provider");
    // An empty provider falls back to the simulated one, and the reply returns the stored object,
    // so the caller sees which provider was chosen.
    if (provider.empty()) provider = "simulated";
    const json value = {{"provider", provider}, {"active", **active}};
    auto saved = s.store.write([&](Db& db) {
        // Saved at organisation-wide scope, so the setting is not tied to a single outlet.
        return write_stored_setting(db, s, *org, ORGANISATION_WIDE, WHATSAPP_SENDER_KEY, value);
    });
    if (!saved) return std::unexpected(saved.error());
    return Reply::of(value);
}

// ?org_id= -> {data: [{id, kind, phone, message, status, created_at}]}, oldest first.
Outcome read_outbox(Services& s, Exchange& ex) {
    // A missing org_id and an empty one become the same case and get the same refusal.
    const std::string org = ex.query_value("org_id").value_or("");
    if (org.empty()) return unprocessable("org_id wajib diisi");
    return s.store.read([&](Db& db) -> Outcome {
        // Messages can share a created_at; rowid breaks the tie, so their order stays fixed
        // between reads.
        auto rows = db.all(
            "SELECT id, kind, phone, message, status, created_at FROM whatsapp_outbox WHERE "
            "org_id = ? ORDER BY created_at, rowid",
            {org});
        if (!rows) return internal(rows.error());
        // Starts as an array so that an empty outbox answers [] and not null.
        json data = json::array();
        for (const auto& r : *rows)
            data.push_back({{"id", r.text(0)},
                            {"kind", r.text(1)},
                            {"phone", r.text(2)},
                            {"message", r.text(3)},
                            {"status", r.text(4)},
                            {"created_at", r.text(5)}});
        return Reply::of({{"data", std::move(data)}});
    });
}

}  // namespace

void register_whatsapp_test_routes(Api& api) {
    api.open({
        {http::verb::post, "/test/whatsapp/sender", switch_sender},
        {http::verb::get, "/test/whatsapp/outbox", read_outbox},
    });
}

}  // namespace quilby::server
