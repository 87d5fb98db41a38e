// Loyalty: the programme's settings (saved by the settings page), a customer's balance and
// points history, granting and redeeming points, and the expiry of due points. Points are
// organisation data: the outlet header is ignored. Every change settles the organisation first
// (points of completed sales, due expiries), so answers and limits see the current balance.
#include "api/api.hpp"
#include "api/cashier_common.hpp"
#include "api/change_feed.hpp"
#include "api/paging.hpp"
#include "api/stored_settings.hpp"
#include "core/time_text.hpp"
#include "customers/loyalty_ledger.hpp"
#include "customers/routes.hpp"
#include "http/fields.hpp"
#include "sales/void_refund.hpp"

namespace quilby::server {
namespace {

// Upper limit for the free text on a points entry, enforced by description_of for both redeem and
// earn.
constexpr size_t MAX_DESCRIPTION = 500;

// Reads only; unlike the balance route it settles nothing.
Outcome config(Services& s, Exchange&, const Principal& p) {
    return s.store.read([&](Db& db) -> Outcome {
        auto c = loyalty_config(db, p.org_id);
        if (!c) return std::unexpected(c.error());
        return Reply::of(loyalty_config_json(*c));
    });
}

// The fields of a save over the current programme; each checked.
std::expected<LoyaltyConfig, HttpError> updated_config(LoyaltyConfig c, const json& body) {
    // The three helpers share one pattern: a field without a value leaves the target as it was, a
    // wrong type is an error, and the number helpers also refuse negatives. This lets a save send
    // just the fields it changes.
    auto flag = [&](const char* key, bool& into) -> std::expected<void, HttpError> {
        auto v = optional_bool(body, key);
        if (!v) return std::unexpected(v.error());
        if (*v) into = **v;
        return {};
    };
    auto amount = [&](const char* key, double& into) -> std::expected<void, HttpError> {
        auto v = optional_number(body, key);
        if (!v) return std::unexpected(v.error());
        if (!*v) return {};
        // Zero is allowed, only values below it are refused.
        if (**v < 0) return unprocessable(std::string(key) + " tidak boleh negatif");
        into = **v;
        return {};
    };
    auto count = [&](const char* key, int64_t& into) -> std::expected<void, HttpError> {
        auto v = optional_int(body, key);
        if (!v) return std::unexpected(v.error());
        if (!*v) return {};
        if (**v < 0) return unprocessable(std::string(key) + " tidak boleh negatif");
        into = **v;
        return {};
    };
    // The whole list is built before the loop starts, so all fields are applied to the copy first;
    // the loop then returns the first error in list order.
    for (auto r :
         {flag("enabled", c.enabled), flag("redeem_enabled", c.redeem_enabled),
          amount("points_per_rupiah", c.per_rupiah),
          amount("redeem_value_per_point", c.value_per_point),
          amount("max_redeem_percent", c.max_percent), count("tier_silver_points", c.tier_silver),
          count("tier_gold_points", c.tier_gold), count("tier_platinum_points", c.tier_platinum)})
        if (!r) return std::unexpected(r.error());
    // Tests the merged value, so it covers a percentage kept from the current programme as well as
    // one just sent. Comparing doubles with != is fine here because these whole numbers are
    // represented exactly.
    if (c.max_percent != 25 && c.max_percent != 50 && c.max_percent != 75 && c.max_percent != 100)
        return unprocessable("max_redeem_percent harus 25, 50, 75 atau 100");
    // The key has to be looked up by hand because absent and null mean different things: absent
    // keeps the current expiry, null removes it.
    if (const auto it = body.find("points_expiry_days"); it != body.end()) {
        if (it->is_null()) {
            c.expiry_days.reset();
        } else {
            auto days = optional_int(body, "points_expiry_days");
            if (!days) return std::unexpected(days.error());
            // Both ends are accepted: 0 and 36500 pass, -1 and 36501 are refused. A 0 is stored as
            // a number and stays distinct from the unset value.
            if (**days < 0 || **days > 36500)
                return unprocessable("points_expiry_days harus 0 sampai 36500");
            c.expiry_days = **days;
        }
    }
    auto text = optional_text(body, "earn_description");
    if (!text) return std::unexpected(text.error());
    if (*text) {
        if ((*text)->size() > 200) return unprocessable("earn_description maksimal 200 karakter");
        c.earn_description = **text;
    }
    return c;
}

Outcome save_config(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto saved = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            // Comes first in the callback, so a user without the right to save is turned away
            // before the settings are read or written.
            if (auto ok = settings_save_allowed(db, s, p, "settings.loyalty.save"); !ok)
                return std::unexpected(ok.error());
            // Read in the same callback that writes, because the fields not sent are filled in
            // from it and then stored again. It is also the "before" side of the tier comparison.
            auto current = loyalty_config(db, p.org_id);
            if (!current) return std::unexpected(current.error());
            auto c = updated_config(*current, *body);
            if (!c) return std::unexpected(c.error());
            // One row per organisation: the first save inserts, later ones overwrite through
            // "excluded", the row that would have been inserted. A new setting must be added to
            // the column list, the placeholders, the DO UPDATE list and the arguments, or it would
            // be stored on the first save and ignored afterwards.
            auto r = db.run(
                "INSERT INTO loyalty_configs (org_id, enabled, redeem_enabled, "
                "redeem_value_per_point, points_per_rupiah, earn_description, "
                "max_redeem_percent, points_expiry_days, tier_silver_points, tier_gold_points, "
                "tier_platinum_points, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                "ON CONFLICT (org_id) DO UPDATE SET enabled = excluded.enabled, redeem_enabled "
                "= excluded.redeem_enabled, redeem_value_per_point = "
                "excluded.redeem_value_per_point, points_per_rupiah = "
                "excluded.points_per_rupiah, earn_description = excluded.earn_description, "
                "max_redeem_percent = excluded.max_redeem_percent, points_expiry_days = "
                "excluded.points_expiry_days, tier_silver_points = excluded.tier_silver_points, "
                "tier_gold_points = excluded.tier_gold_points, tier_platinum_points = "
                "excluded.tier_platinum_points, updated_at = excluded.updated_at",
                {p.org_id, c->enabled ? 1 : 0, c->redeem_enabled ? 1 : 0, c->value_per_point,
                 c->per_rupiah, c->earn_description, c->max_percent,
                 c->expiry_days ? SqlValue(*c->expiry_days) : SqlValue(), c->tier_silver,
                 c->tier_gold, c->tier_platinum, iso_utc(s.now())});
            // The settings must be stored before customers are moved between tiers:
            // retier_customers is passed no config, so it has to find the new thresholds in the
            // database.
            if (!r) return internal(r.error());
            // New thresholds move every customer to the tier of their lifetime points.
            if (!c->same_tiers(*current))
                if (auto t = retier_customers(db, feed, p.org_id, s.now()); !t)
                    return std::unexpected(t.error());
            // The config began as a copy of what was read before the insert, so the flag is set by
            // hand for the reply to describe the saved row.
            c->stored = true;
            return loyalty_config_json(*c);
        });
    if (!saved) return std::unexpected(saved.error());
    return Reply::of(*saved);
}

// Does not settle anything itself; balance and expire both call settle_loyalty first, and a new
// caller that wants an up-to-date figure must do the same.
std::expected<int64_t, HttpError> balance_of(Db& db, const std::string& org_id,
                                             const std::string& customer) {
    // An id that is unknown or belongs to another organisation ends here as not found, before any
    // points are totalled.
    auto known = db.one("SELECT 1 FROM customers WHERE id = ? AND org_id = ?", {customer, org_id});
    if (!known) return internal(known.error());
    if (!*known) return not_found("Pelanggan tidak ditemukan");
    auto t = loyalty_totals(db, org_id, customer);
    if (!t) return std::unexpected(t.error());
    return t->balance;
}

// A GET that can write: settling may add ledger entries, so it runs through write_with_feed and
// not through a plain read.
Outcome balance(Services& s, Exchange& ex, const Principal& p) {
    const std::string customer = ex.params.at("customerId");
    auto b = write_with_feed(s, p.org_id,
                             [&](Db& db, ChangeFeed& feed) -> std::expected<int64_t, HttpError> {
                                 if (auto r = settle_loyalty(db, feed, p.org_id, s.now()); !r)
                                     return std::unexpected(r.error());
                                 return balance_of(db, p.org_id, customer);
                             });
    if (!b) return std::unexpected(b.error());
    return Reply::of({{"customer_id", customer}, {"current_balance", *b}});
}

// Runs on every open of the loyalty page and after each checkout with a customer; settling
// twice writes nothing new.
Outcome expire(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    // The customer is optional and decides only what is answered; the settling covers the whole
    // organisation either way.
    const std::string customer = trim(text_of(*body, "customer_id"));
    auto b = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            if (auto r = settle_loyalty(db, feed, p.org_id, s.now()); !r)
                return std::unexpected(r.error());
            // Without a customer there is no balance to report, so the reply just confirms the
            // settling.
            if (customer.empty()) return json{{"settled", true}};
            auto balance = balance_of(db, p.org_id, customer);
            if (!balance) return std::unexpected(balance.error());
            return json{{"customer_id", customer}, {"current_balance", *balance}};
        });
    if (!b) return std::unexpected(b.error());
    return Reply::of(*b);
}

// Points granted or redeemed by hand take the PIN of an owner or manager with the request
// itself; the page's own check of that PIN proves nothing to the service.
std::expected<void, HttpError> approved_by_pin(Services& s, const Exchange& ex, const Principal& p,
                                               const json& body) {
    auto approver = check_approver_pin(s, ex, p, text_of(body, "approver_pin"));
    if (!approver) {
        // A 422 from the PIN check is turned into a 403 naming the role that is needed. Other
        // errors pass through with their own status and text.
        if (approver.error().status == 422) return forbidden("PIN harus milik Owner/Manager");
        return std::unexpected(approver.error());
    }
    // The check can succeed and still yield no approver; that is refused as well.
    if (!*approver) return forbidden("PIN Owner/Manager diperlukan");
    return {};
}

// A missing description becomes an empty string, so callers get text in all cases but an error.
std::expected<std::string, HttpError> description_of(const json& body) {
    auto d = optional_text(body, "description");
    if (!d) return std::unexpected(d.error());
    const std::string text = d->value_or("");
    if (text_length(text) > MAX_DESCRIPTION) return unprocessable("Keterangan terlalu panjang");
    return text;
}

Outcome redeem(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto customer = text_field(*body, "customer_id");
    if (!customer) return std::unexpected(customer.error());
    auto points = optional_int(*body, "points");
    if (!points) return std::unexpected(points.error());
    // The client sends a positive number; the minus sign is added when the entry is built.
    // Refusing negatives here keeps a redemption from turning into a grant.
    if (!*points || **points <= 0) return unprocessable("Jumlah poin harus > 0");
    auto description = description_of(*body);
    if (!description) return std::unexpected(description.error());
    // At the checkout the sale itself stands for the redemption: once per sale.
    const std::string txn = trim(text_of(*body, "transaction_id"));
    // A redemption without a sale is one made by hand and needs the PIN. This runs before the
    // write starts, so a refused PIN never opens one.
    if (txn.empty())
        if (auto ok = approved_by_pin(s, ex, p, *body); !ok) return std::unexpected(ok.error());
    auto b = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<int64_t, HttpError> {
            if (!txn.empty()) {
                // The sale has to exist in this organisation, belong to the same customer and be
                // completed. One message covers all three, so the answer does not tell which
                // failed.
                auto sale = db.one(
                    "SELECT customer_id, status FROM transactions WHERE id = ? AND org_id = ?",
                    {txn, p.org_id});
                if (!sale) return internal(sale.error());
                if (!*sale || (*sale)->text(0) != *customer || (*sale)->text(1) != "completed")
                    return unprocessable("Transaksi bukan penjualan selesai pelanggan ini");
                // Looks for an earlier 'redeem' entry of this sale in the same callback that adds
                // the new one. A checkout that sends its request twice gets a conflict the second
                // time instead of losing points twice.
                auto again = db.one(
                    "SELECT 1 FROM loyalty_ledger WHERE transaction_id = ? AND type = 'redeem' AND "
                    "org_id = ?",
                    {txn, p.org_id});
                if (!again) return internal(again.error());
                if (*again) return conflict("Poin untuk transaksi ini sudah ditukar");
            }
            auto cfg = loyalty_config(db, p.org_id);
            if (!cfg) return std::unexpected(cfg.error());
            // Both switches must be on: the programme as a whole and redeeming in particular. With
            // earning active but redeem_enabled off, the request stops here.
            if (!cfg->enabled || !cfg->redeem_enabled)
                return unprocessable("Penukaran poin tidak aktif");
            PointsEntry entry;
            entry.customer_id = *customer;
            entry.type = "redeem";
            // The ledger stores redemptions as negative points: redeeming 50 writes -50, while the
            // reply reports "redeemed" as 50. The value is above zero by now, so negating it can't
            // overflow.
            entry.points = -**points;
            entry.description = *description;
            entry.transaction_id = txn;
            entry.created_by = p.user_id;
            // The number this returns is what the reply gives as current_balance.
            return write_points_entry(db, feed, p.org_id, entry, s.now());
        });
    if (!b) return std::unexpected(b.error());
    return Reply::of({{"customer_id", *customer}, {"current_balance", *b}, {"redeemed", **points}});
}

// Bonus and referral points, and adjustments either way.
Outcome earn(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto customer = text_field(*body, "customer_id");
    if (!customer) return std::unexpected(customer.error());
    const std::string type = text_of(*body, "type");
    // "earn" and "redeem" are refused on purpose of the ledger's meaning: the profile reads 'earn'
    // entries as points of a sale, and redeem counts 'redeem' entries against one, so an entry
    // made by hand must not carry either type.
    if (type != "bonus" && type != "referral" && type != "adjustment")
        return unprocessable("type harus bonus, referral atau adjustment");
    auto points = optional_int(*body, "points");
    if (!points) return std::unexpected(points.error());
    // Zero is refused for all three types, and only an adjustment may be negative: an adjustment
    // of -20 passes, a bonus of -20 does not.
    if (!*points || **points == 0 || (type != "adjustment" && **points < 0))
        return unprocessable("Jumlah poin harus > 0");
    auto description = description_of(*body);
    if (!description) return std::unexpected(description.error());
    // Asked on every request here, as no sale stands behind these points. It comes after the plain
    // field checks, so a malformed request fails without reaching the PIN check.
    if (auto ok = approved_by_pin(s, ex, p, *body); !ok) return std::unexpected(ok.error());
    // Unlike in redeem, nothing here depends on the database, so the entry is built before the
    // write. Its transaction_id is left at the default because no sale is involved.
    PointsEntry entry;
    entry.customer_id = *customer;
    entry.type = type;
    entry.points = **points;
    entry.description = *description;
    entry.created_by = p.user_id;
    auto b = write_with_feed(s, p.org_id, [&](Db& db, ChangeFeed& feed) {
        return write_points_entry(db, feed, p.org_id, entry, s.now());
    });
    if (!b) return std::unexpected(b.error());
    return Reply::of({{"customer_id", *customer}, {"current_balance", *b}, {"points", **points}},
                     201);
}

// Newest first.
Outcome history(Services& s, Exchange& ex, const Principal& p) {
    // A bad paging value is refused before the database is read.
    auto paging = parse_paging(ex, 100);
    if (!paging) return std::unexpected(paging.error());
    const std::string customer = ex.params.at("customerId");
    return s.store.read([&](Db& db) -> Outcome {
        // Separates an unknown customer, who gets a 404, from a known one without entries, who
        // gets an empty list.
        auto known =
            db.one("SELECT 1 FROM customers WHERE id = ? AND org_id = ?", {customer, p.org_id});
        if (!known) return internal(known.error());
        if (!*known) return not_found("Pelanggan tidak ditemukan");
        // Counts all of the customer's entries and not just this page, so the client can work out
        // how many pages there are.
        auto total =
            db.one("SELECT COUNT(*) FROM loyalty_ledger WHERE org_id = ? AND customer_id = ?",
                   {p.org_id, customer});
        if (!total || !*total) return internal(total ? "no count" : total.error());
        // Entries written at the same moment share a created_at; rowid then puts the later insert
        // first. Without that second key their order could differ between two queries, and an
        // entry could show up on two pages or on none.
        auto rows = db.all(
            "SELECT id, type, points, description, transaction_id, created_at, expires_at FROM "
            "loyalty_ledger WHERE org_id = ? AND customer_id = ? ORDER BY created_at DESC, rowid "
            "DESC LIMIT ? OFFSET ?",
            {p.org_id, customer, paging->per_page, paging->offset()});
        if (!rows) return internal(rows.error());
        // created_at is already text in the table, while expires_at is a number and is converted
        // to ISO text here. An entry without an expiry gives null.
        json data = json::array();
        for (const auto& r : *rows)
            data.push_back({{"id", r.text(0)},
                            {"type", r.text(1)},
                            {"points", r.integer(2)},
                            {"description", r.null(3) ? json() : json(r.text(3))},
                            {"transaction_id", r.null(4) ? json() : json(r.text(4))},
                            {"created_at", r.text(5)},
                            {"expires_at", r.null(6) ? json() : json(iso_utc(r.integer(6)))}});
        // The list is moved because it is not used again.
        return Reply::of(paged(std::move(data), (*total)->integer(0), *paging));
    });
}

}  // namespace

// The paths spell the parameter customerId, and balance and history look it up under exactly that
// name.
void register_loyalty_routes(Api& api) {
    api.authed({
        {http::verb::get, "/loyalty/config", config},
        {http::verb::put, "/loyalty/config", save_config},
        {http::verb::get, "/loyalty/balance/:customerId", balance},
        {http::verb::get, "/loyalty/history/:customerId", history},
        {http::verb::post, "/loyalty/expire", expire},
        {http::verb::post, "/loyalty/redeem", redeem},
        {http::verb::post, "/loyalty/earn", earn},
    });
}

}  // namespace quilby::server
