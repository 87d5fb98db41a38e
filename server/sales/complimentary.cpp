// Marking a sale free of charge: total and tax go to 0, the marking (category, reason, who
// approved) is kept beside the sale. An owner's or manager's PIN approves it; without the
// PIN requirement in the settings, an owner, manager or admin may mark it themselves. The
// Owner's settings also limit the marks per sale, per business day and per shift.
#include "sales/complimentary.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "accounting/sale_postings.hpp"
#include "api/api.hpp"
#include "api/cashier_common.hpp"
#include "api/change_feed.hpp"
#include "api/stored_settings.hpp"
#include "core/time_text.hpp"
#include "sales/routes.hpp"
#include "sales/sale_access.hpp"
#include "sales/void_refund.hpp"

namespace quilby::server {
namespace {

// Stands in when the stored settings hold no usable list. mark compares with the id "other"
// literally to demand a reason, so that id carries a rule and not just a label.
const json DEFAULT_CATEGORIES = json::array({
    {{"id", "entertainment"}, {"label", "Entertainment / Tamu Bisnis"}},
    {{"id", "family"}, {"label", "Keluarga Owner"}},
    {{"id", "stakeholder"}, {"label", "Stakeholder Visit"}},
    {{"id", "staff_meal"}, {"label", "Makan Karyawan"}},
    {{"id", "marketing_sample"}, {"label", "Sample / Marketing"}},
    {{"id", "other"}, {"label", "Lainnya"}},
});

constexpr std::string_view KEY = "complimentary";
// These names are the JSON keys in the stored record, in the body of a save and in the answer. The
// first counts sales, the other two are amounts.
constexpr std::array<const char*, 3> LIMITS{"max_per_shift", "max_per_day_amount",
                                            "max_per_txn_amount"};
constexpr int64_t DAY_MS = 86'400'000;

}  // namespace

// Starts from the defaults and replaces a field only when the stored one has the right type, so
// one bad field does not spoil the rest and callers can read these keys without checking for them.
// A limit of -1 means none. The complimentary report takes its labels from here too.
std::expected<json, HttpError> comp_settings(Db& db, const std::string& org_id) {
    json out = {{"categories", DEFAULT_CATEGORIES}, {"require_manager_pin", true}};
    for (const char* limit : LIMITS) out[limit] = -1;
    auto stored = read_stored_setting(db, org_id, ORGANISATION_WIDE, KEY);
    if (!stored) return std::unexpected(stored.error());
    if (!*stored || !(*stored)->is_object()) return out;
    const json& v = **stored;
    if (auto c = v.find("categories"); c != v.end() && c->is_array() && !c->empty())
        out["categories"] = *c;
    if (auto r = v.find("require_manager_pin"); r != v.end() && r->is_boolean())
        out["require_manager_pin"] = *r;
    for (const char* limit : LIMITS)
        if (auto l = v.find(limit); l != v.end() && l->is_number() && l->get<double>() >= 0)
            out[limit] = *l;
    return out;
}

namespace {

// A limit field of a save: absent, null or -1 is none; else a number from 0.
std::expected<json, HttpError> limit_of(const json& body, const char* key, bool whole) {
    // Zero and none differ: 0 is kept as a limit, -1 switches the limit off, and -2 or -0.5 is
    // refused.
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) return -1;
    if (!it->is_number() || !std::isfinite(it->get<double>()))
        return bad_request(std::string(key) + " harus berupa angka");
    const double v = it->get<double>();
    if (v == -1) return -1;
    if (v < 0) return unprocessable("Limit harus angka non-negatif");
    if (whole && v != std::floor(v))
        return unprocessable(std::string(key) + " harus bilangan bulat");
    return money_json(v);
}

// Plain character ranges keep the result independent of the locale: "staff_meal" passes, "Staff"
// and "staff-meal" do not.
bool is_category_id(const std::string& id) {
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Builds a whole new record, not a patch: a limit left out becomes -1 and a PIN rule left out
// becomes true, whatever was stored before. A client therefore has to send back the values it
// wants to keep. Only the categories must be present.
std::expected<json, HttpError> settings_update(const json& body) {
    json out = json::object();
    for (const char* limit : LIMITS) {
        auto v = limit_of(body, limit, std::string_view(limit) == "max_per_shift");
        if (!v) return std::unexpected(v.error());
        out[limit] = *v;
    }
    auto pin = optional_bool(body, "require_manager_pin");
    if (!pin) return std::unexpected(pin.error());
    out["require_manager_pin"] = pin->value_or(true);
    const auto list = body.find("categories");
    if (list == body.end() || !list->is_array())
        return bad_request("categories harus berupa daftar");
    if (list->empty()) return unprocessable("Minimal satu kategori");
    json categories = json::array();
    std::set<std::string> ids;
    for (const auto& c : *list) {
        // Trimmed first, so " vip " and "vip" meet as the same id in the duplicate check below.
        const std::string id = trim(text_of(c, "id")), label = trim(text_of(c, "label"));
        if (id.empty() || label.empty()) return unprocessable("ID dan label wajib");
        if (!is_category_id(id))
            return unprocessable("ID kategori hanya huruf kecil, angka dan garis bawah");
        if (label.size() > 100) return unprocessable("Label maksimal 100 karakter");
        if (!ids.insert(id).second) return unprocessable("ID sudah ada: " + id);
        categories.push_back({{"id", id}, {"label", label}});
    }
    out["categories"] = std::move(categories);
    return out;
}

// The limits of the settings, against the outlet's marks of the business day and of the
// cashier's open shift (without one, the cashier's marks of the day).
std::expected<void, HttpError> within_limits(Db& db, const Services& s, const json& settings,
                                             const std::string& org_id, const Sale& sale) {
    // sale.total is still the price before marking. Reaching the limit is allowed: with 200000, a
    // sale of 200000 passes and one of 200001 does not.
    const double per_txn = settings["max_per_txn_amount"].get<double>();
    if (per_txn >= 0 && sale.total > per_txn)
        return unprocessable("Melebihi batas complimentary per transaksi (" + rupiah_text(per_txn) +
                             ")");
    const double per_day = settings["max_per_day_amount"].get<double>();
    const double per_shift = settings["max_per_shift"].get<double>();
    if (per_day < 0 && per_shift < 0) return {};
    auto facts = db.one(
        "SELECT t.user_id, COALESCE(o.timezone, 'Asia/Jakarta') FROM transactions t LEFT JOIN "
        "outlets o ON o.id = t.outlet_id WHERE t.id = ?",
        {sale.id});
    if (!facts || !*facts) return internal("sale not readable");
    // The shift limit follows the cashier recorded on the sale, who may not be the user marking
    // it.
    const std::string cashier = (*facts)->text(0);
    const int64_t now = s.now();
    const int64_t offset = zone_offset_minutes((*facts)->text(1)) * 60'000LL;
    // Moves now to the outlet's clock, cuts it to midnight by integer division and moves back.
    // With an offset of 420 minutes (25200000 ms) and now at 100000000, 125200000 / 86400000 gives
    // 1, so the day starts at 86400000 - 25200000 = 61200000.
    const int64_t day_start = (now + offset) / DAY_MS * DAY_MS - offset;
    if (per_day >= 0) {
        // Adds up the totals kept by the marks, since marking sets the sales' own totals to 0.
        // With a limit of 500000 and 450000 already marked, 50000 more passes and 60000 does not.
        auto sum = db.one(
            "SELECT COALESCE(SUM(total), 0) FROM complimentary_marks WHERE org_id = ? AND "
            "outlet_id = ? AND marked_at >= ?",
            {org_id, sale.outlet_id, day_start});
        if (!sum || !*sum) return internal("marks not readable");
        if ((*sum)->real(0) + sale.total > per_day)
            return unprocessable("Melebihi batas complimentary per hari (" + rupiah_text(per_day) +
                                 ")");
    }
    if (per_shift >= 0) {
        auto shift = db.one(
            "SELECT started_at FROM shifts WHERE outlet_id = ? AND user_id = ? AND status = "
            "'open' ORDER BY started_at DESC LIMIT 1",
            {sale.outlet_id, cashier});
        if (!shift) return internal(shift.error());
        // The start of the day also holds when the shift's start can't be parsed. It is stored as
        // text while marked_at is in milliseconds, hence the conversion.
        int64_t since = day_start;
        if (*shift)
            if (const auto started = parse_iso((*shift)->text(0))) since = *started;
        auto count = db.one(
            "SELECT COUNT(*) FROM complimentary_marks m JOIN transactions t ON t.id = "
            "m.transaction_id WHERE m.org_id = ? AND m.outlet_id = ? AND t.user_id = ? AND "
            "m.marked_at >= ?",
            {org_id, sale.outlet_id, cashier, since});
        if (!count || !*count) return internal("marks not readable");
        // The 1 is the sale being marked: with a limit of 5 it passes after 4 marks and is refused
        // after 5.
        if (static_cast<double>((*count)->integer(0)) + 1 > per_shift)
            return unprocessable(
                fmt::format("Melebihi batas complimentary per shift ({} transaksi)",
                            static_cast<int64_t>(per_shift)));
    }
    return {};
}

// Compares the role's name, case included, after trimming; a role with another name gets through
// only with the admin.all permission.
bool may_mark_without_pin(const Principal& p) {
    const std::string role = trim(p.role_name);
    return role == "Owner" || role == "Manager" || role == "Admin" || p.has_permission("admin.all");
}

// Checks the body first, then the category against the settings, then the PIN, and only then opens
// the write that loads the sale, tests the limits and records the mark, the changed sale, its feed
// entry and its booking.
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
    // Read before the write, and the same copy serves the limits later on, so a settings save in
    // between does not affect this marking.
    auto settings = s.store.read([&](Db& db) { return comp_settings(db, p.org_id); });
    if (!settings) return std::unexpected(settings.error());
    bool known = false;
    for (const auto& c : (*settings)["categories"]) known = known || text_of(c, "id") == category;
    if (!known) return unprocessable("Kategori tidak dikenal: " + category);
    const bool pin_required = (*settings)["require_manager_pin"].get<bool>();
    // The length matters only when a PIN is required; otherwise even an empty one goes on to
    // check_approver_pin.
    if (pin_required && pin.size() < 4) return unprocessable("PIN manager minimal 4 digit");
    auto approver = check_approver_pin(s, ex, p, pin);
    if (!approver) return std::unexpected(approver.error());
    // An approver who came back is enough, whatever the user's role; without one the user's own
    // role decides.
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
            // A second marking would record a tax and total that are already 0.
            if (txn->complimentary) return conflict("Transaksi sudah ditandai gratis");
            if (status != "completed" && status != "pending")
                return conflict("Transaksi tidak dapat ditandai gratis (status " + status + ")");
            // Money already taken would vanish from the books.
            if (txn->money_payments > 0)
                return conflict("Transaksi sudah dibayar; void atau refund dulu");
            // Tested in the same write as the insert; done earlier, two markings could each fit
            // the limit and together exceed it.
            if (auto ok = within_limits(db, s, *settings, p.org_id, *txn); !ok)
                return std::unexpected(ok.error());
            // Points into approver, which outlives this write; when it is null, the mark's
            // approver columns stay null too.
            const Approver* a = *approver ? &**approver : nullptr;
            // Keeps the figures of txn, loaded before the UPDATE sets tax and total to 0. The
            // daily limit later sums this total, and the report sums this subtotal.
            auto r = db.run(
                "INSERT INTO complimentary_marks (transaction_id, org_id, outlet_id, category, "
                "reason_note, approver_id, approver_name, marked_by, marked_at, subtotal, "
                "tax_amount, total) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {id, p.org_id, outlet, category, note.empty() ? SqlValue() : SqlValue(note),
                 a && a->user_id ? SqlValue(*a->user_id) : SqlValue(),
                 a ? SqlValue(a->name) : SqlValue(), p.user_id, s.now(), txn->subtotal,
                 txn->tax_amount, txn->total});
            if (!r) return internal(r.error());
            // One stamp serves the row and its feed entry, so both carry the same version; MAX
            // keeps crdt_clock from going backwards.
            const int64_t hlc = feed.draw();
            // The subtotal stays and the discount takes all of it, so the original price can still
            // be read from the sale. The reason becomes "other: tamu lama" for a note "tamu lama",
            // or the bare category without a note.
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
            // Only the sale's id is handed over, not its amounts, so the zeroed figures have to be
            // in the table by now.
            if (auto b = book_sale(db, feed, p.org_id, id, now); !b)
                return std::unexpected(b.error());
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

// No role is checked for reading; saving goes through owner_save_allowed.
Outcome read_comp_settings(Services& s, Exchange&, const Principal& p) {
    auto v = s.store.read([&](Db& db) { return comp_settings(db, p.org_id); });
    if (!v) return std::unexpected(v.error());
    return Reply::of(*v);
}

Outcome save_comp_settings(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto change = settings_update(*body);
    if (!change) return std::unexpected(change.error());
    auto saved = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        if (auto ok = owner_save_allowed(db, s, p, "settings.comp.save"); !ok)
            return std::unexpected(ok.error());
        if (auto w = write_stored_setting(db, s, p.org_id, ORGANISATION_WIDE, KEY, *change); !w)
            return std::unexpected(w.error());
        // Read back through comp_settings, so the answer to a save has the same form as the answer
        // to a read.
        return comp_settings(db, p.org_id);
    });
    if (!saved) return std::unexpected(saved.error());
    return Reply::of(*saved);
}

}  // namespace

void register_complimentary_routes(Api& api) {
    api.authed({
        {http::verb::get, "/transactions/complimentary/settings", read_comp_settings},
        {http::verb::put, "/transactions/complimentary/settings", save_comp_settings},
        {http::verb::post, "/transactions/:id/complimentary", mark},
    });
}

}  // namespace quilby::server
