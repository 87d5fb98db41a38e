// Marking a sale free of charge: total and tax go to 0, the marking (category, reason, who
// approved) is kept beside the sale. An owner's or manager's PIN approves it; without the
// PIN requirement in the settings, an owner, manager or admin may mark it themselves.
#include "sales/complimentary.hpp"

#include <fmt/format.h>

#include "api/api.hpp"
#include "api/cashier_common.hpp"
#include "api/change_feed.hpp"
#include "core/time_text.hpp"
#include "sales/routes.hpp"
#include "sales/sale_access.hpp"
#include "sales/void_refund.hpp"

namespace quilby::server {
namespace {

const json DEFAULT_CATEGORIES = json::array({
    {{"id", "entertainment"}, {"label", "Entertainment / Tamu Bisnis"}},
    {{"id", "family"}, {"label", "Keluarga Owner"}},
    {{"id", "stakeholder"}, {"label", "Stakeholder Visit"}},
    {{"id", "staff_meal"}, {"label", "Makan Karyawan"}},
    {{"id", "marketing_sample"}, {"label", "Sample / Marketing"}},
    {{"id", "other"}, {"label", "Lainnya"}},
});

}  // namespace

std::expected<json, HttpError> comp_settings(Db& db, const std::string& org_id) {
    json out = {{"categories", DEFAULT_CATEGORIES}, {"require_manager_pin", true}};
    auto row = db.one(
        "SELECT value FROM payment_settings WHERE org_id = ? AND outlet_id = '' AND key = "
        "'complimentary'",
        {org_id});
    if (!row) return internal(row.error());
    if (!*row) return out;
    const json v = json::parse((*row)->text(0), nullptr, false);
    if (!v.is_object()) return out;
    if (auto c = v.find("categories"); c != v.end() && c->is_array() && !c->empty())
        out["categories"] = *c;
    if (auto r = v.find("require_manager_pin"); r != v.end() && r->is_boolean())
        out["require_manager_pin"] = *r;
    return out;
}

namespace {

bool may_mark_without_pin(const Principal& p) {
    const std::string role = trim(p.role_name);
    return role == "Owner" || role == "Manager" || role == "Admin" || p.has_permission("admin.all");
}

Outcome mark(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    const std::string category = trim(text_of(*body, "comp_category"));
    const std::string note = trim(text_of(*body, "reason_note"));
    const std::string pin = trim(text_of(*body, "approver_pin"));
    if (category.empty()) return unprocessable("Pilih kategori");
    if (note.size() > 500) return unprocessable("Alasan maksimal 500 karakter");
    if (category == "other" && note.empty())
        return unprocessable("Alasan wajib untuk kategori 'Lainnya'");
    auto settings = s.store.read([&](Db& db) { return comp_settings(db, p.org_id); });
    if (!settings) return std::unexpected(settings.error());
    bool known = false;
    for (const auto& c : (*settings)["categories"]) known = known || text_of(c, "id") == category;
    if (!known) return unprocessable("Kategori tidak dikenal: " + category);
    const bool pin_required = (*settings)["require_manager_pin"].get<bool>();
    if (pin_required && pin.size() < 4) return unprocessable("PIN manager minimal 4 digit");
    auto approver = check_approver_pin(s, ex, p, pin);
    if (!approver) return std::unexpected(approver.error());
    if (!*approver && !may_mark_without_pin(p))
        return forbidden("Hanya Owner, Manager atau Admin yang dapat menandai gratis");

    const std::string id = ex.params.at("id");
    const std::string now = iso_utc(s.now());
    auto answer = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            auto txn = load_sale_for(db, p, id);
            if (!txn) return std::unexpected(txn.error());
            const std::string& outlet = txn->outlet_id;
            const std::string& status = txn->status;
            if (txn->complimentary) return conflict("Transaksi sudah ditandai gratis");
            if (status != "completed" && status != "pending")
                return conflict("Transaksi tidak dapat ditandai gratis (status " + status + ")");
            // Money already taken would vanish from the books.
            if (txn->money_payments > 0)
                return conflict("Transaksi sudah dibayar; void atau refund dulu");
            const Approver* a = *approver ? &**approver : nullptr;
            auto r = db.run(
                "INSERT INTO complimentary_marks (transaction_id, org_id, outlet_id, category, "
                "reason_note, approver_id, approver_name, marked_by, marked_at, subtotal, "
                "tax_amount, total) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {id, p.org_id, outlet, category, note.empty() ? SqlValue() : SqlValue(note),
                 a && a->user_id ? SqlValue(*a->user_id) : SqlValue(),
                 a ? SqlValue(a->name) : SqlValue(), p.user_id, s.now(), txn->subtotal,
                 txn->tax_amount, txn->total});
            if (!r) return internal(r.error());
            const int64_t hlc = feed.draw();
            auto u = db.run(
                "UPDATE transactions SET discount_amount = subtotal, discount_type = "
                "'complimentary', discount_reason = ?, tax_amount = 0, service_charge = 0, "
                "rounding = 0, total = 0, hlc_timestamp = ?, crdt_clock = MAX(crdt_clock, ?) "
                "WHERE id = ?",
                {note.empty() ? category : category + ": " + note, hlc, hlc, id});
            if (!u) return internal(u.error());
            if (auto f = feed.row_at(*snapshot_table("transactions"), id, "update", outlet, hlc);
                !f)
                return internal(f.error());
            auto stored = read_row(db, *snapshot_table("transactions"), id);
            if (!stored || !*stored) return internal("transaction vanished");
            json out = **stored;
            out["is_complimentary"] = true;
            out["comp_category"] = category;
            out["comp_reason_note"] = note.empty() ? json() : json(note);
            out["comp_approver_name"] = a ? json(a->name) : json();
            return out;
        });
    if (!answer) return std::unexpected(answer.error());
    return Reply::of(*answer);
}

Outcome read_comp_settings(Services& s, Exchange&, const Principal& p) {
    auto v = s.store.read([&](Db& db) { return comp_settings(db, p.org_id); });
    if (!v) return std::unexpected(v.error());
    return Reply::of(*v);
}

}  // namespace

void register_complimentary_routes(Api& api) {
    api.authed({
        {http::verb::get, "/transactions/complimentary/settings", read_comp_settings},
        {http::verb::post, "/transactions/:id/complimentary", mark},
    });
}

}  // namespace quilby::server
