// Loyalty at the checkout: the programme's settings (saved by the settings page), a customer's
// balance, expiry and redemption. Points are earned from the customer's completed sales; the
// earning is settled (once per sale) before any balance is answered or changed. The balance is the
// synced customers.total_points, so devices see every change through the feed.
#include <cmath>

#include "api/api.hpp"
#include "api/cashier_common.hpp"
#include "api/change_feed.hpp"
#include "api/stored_settings.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "customers/routes.hpp"
#include "http/fields.hpp"

namespace quilby::server {
namespace {

constexpr int64_t DAY_MS = 86'400'000;

struct Config {
    bool enabled = true;
    bool redeem_enabled = false;
    double value_per_point = 0, per_rupiah = 0, max_percent = 100;
    std::string earn_description;
    std::optional<int64_t> expiry_days;  // none or 0: points never expire
    int64_t tier_silver = 100, tier_gold = 500, tier_platinum = 2000;
    bool stored = false;

    bool earns() const { return enabled && per_rupiah > 0; }
    std::optional<int64_t> expires_at(int64_t now_ms) const {
        if (!expiry_days || *expiry_days <= 0) return std::nullopt;
        return now_ms + *expiry_days * DAY_MS;
    }
};

std::expected<Config, HttpError> config_of(Db& db, const std::string& org_id) {
    auto row = db.one(
        "SELECT redeem_enabled, redeem_value_per_point, points_per_rupiah, earn_description, "
        "max_redeem_percent, points_expiry_days, enabled, tier_silver_points, tier_gold_points, "
        "tier_platinum_points FROM loyalty_configs WHERE org_id = ?",
        {org_id});
    if (!row) return internal(row.error());
    Config c;
    if (!*row) return c;
    const Row& r = **row;
    c.redeem_enabled = r.integer(0) != 0;
    c.value_per_point = r.real(1);
    c.per_rupiah = r.real(2);
    c.earn_description = r.text(3);
    c.max_percent = r.real(4);
    c.expiry_days = r.null(5) ? std::nullopt : std::optional(r.integer(5));
    c.enabled = r.integer(6) != 0;
    c.tier_silver = r.integer(7);
    c.tier_gold = r.integer(8);
    c.tier_platinum = r.integer(9);
    c.stored = true;
    return c;
}

json config_json(const Config& c) {
    return {{"enabled", c.enabled},
            {"redeem_enabled", c.redeem_enabled},
            {"redeem_value_per_point", money_json(c.value_per_point)},
            {"points_per_rupiah", money_json(c.per_rupiah)},
            {"earn_description", c.earn_description},
            {"max_redeem_percent", money_json(c.max_percent)},
            {"points_expiry_days", c.expiry_days ? json(*c.expiry_days) : json()},
            {"tier_silver_points", c.tier_silver},
            {"tier_gold_points", c.tier_gold},
            {"tier_platinum_points", c.tier_platinum},
            {"is_configured", c.stored}};
}

// Earns the points of every completed sale of the customer not yet counted; expires what is due.
std::expected<int64_t, HttpError> settle(Db& db, ChangeFeed& feed, const std::string& org_id,
                                         const std::string& customer, int64_t now_ms, bool expire) {
    auto c = db.one("SELECT total_points FROM customers WHERE id = ? AND org_id = ?",
                    {customer, org_id});
    if (!c) return internal(c.error());
    if (!*c) return not_found("Pelanggan tidak ditemukan");
    int64_t balance = (*c)->integer(0);
    const int64_t before = balance;
    auto cfg = config_of(db, org_id);
    if (!cfg) return std::unexpected(cfg.error());
    const std::string now = iso_utc(now_ms);
    if (cfg->earns()) {
        auto sales = db.all(
            "SELECT id, total FROM transactions t WHERE org_id = ? AND customer_id = ? AND status "
            "= 'completed' AND NOT EXISTS (SELECT 1 FROM loyalty_ledger l WHERE l.transaction_id "
            "= t.id AND l.type = 'earn')",
            {org_id, customer});
        if (!sales) return internal(sales.error());
        for (const auto& s : *sales) {
            const auto points = static_cast<int64_t>(std::floor(s.real(1) / cfg->per_rupiah));
            const auto at = cfg->expires_at(now_ms);
            const SqlValue expires = at ? SqlValue(*at) : SqlValue();
            auto r = db.run(
                "INSERT INTO loyalty_ledger (id, org_id, customer_id, type, points, description, "
                "transaction_id, created_at, expires_at) VALUES (?, ?, ?, 'earn', ?, ?, ?, ?, ?)",
                {random_uuid(), org_id, customer, points, cfg->earn_description, s.text(0), now,
                 expires});
            if (!r) return internal(r.error());
            balance += points;
        }
    }
    if (expire) {
        auto due = db.all(
            "SELECT id, points FROM loyalty_ledger WHERE org_id = ? AND customer_id = ? AND type = "
            "'earn' AND expired = 0 AND expires_at IS NOT NULL AND expires_at <= ?",
            {org_id, customer, now_ms});
        if (!due) return internal(due.error());
        for (const auto& d : *due) {
            const int64_t gone = std::min(balance, d.integer(1));
            auto m = db.run("UPDATE loyalty_ledger SET expired = 1 WHERE id = ?", {d.text(0)});
            if (!m) return internal(m.error());
            if (gone <= 0) continue;
            auto r = db.run(
                "INSERT INTO loyalty_ledger (id, org_id, customer_id, type, points, description, "
                "created_at) VALUES (?, ?, ?, 'expiry', ?, 'Poin kadaluarsa', ?)",
                {random_uuid(), org_id, customer, -gone, now});
            if (!r) return internal(r.error());
            balance -= gone;
        }
    }
    if (balance != before) {
        auto r = db.run("UPDATE customers SET total_points = ?, updated_at = ? WHERE id = ?",
                        {balance, now, customer});
        if (!r) return internal(r.error());
        if (auto f = feed.row(*snapshot_table("customers"), customer, "update", std::nullopt); !f)
            return internal(f.error());
    }
    return balance;
}

Outcome config(Services& s, Exchange&, const Principal& p) {
    return s.store.read([&](Db& db) -> Outcome {
        auto c = config_of(db, p.org_id);
        if (!c) return std::unexpected(c.error());
        return Reply::of(config_json(*c));
    });
}

// The fields of a save over the current programme; each checked.
std::expected<Config, HttpError> updated_config(Config c, const json& body) {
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
    for (auto r :
         {flag("enabled", c.enabled), flag("redeem_enabled", c.redeem_enabled),
          amount("points_per_rupiah", c.per_rupiah),
          amount("redeem_value_per_point", c.value_per_point),
          amount("max_redeem_percent", c.max_percent), count("tier_silver_points", c.tier_silver),
          count("tier_gold_points", c.tier_gold), count("tier_platinum_points", c.tier_platinum)})
        if (!r) return std::unexpected(r.error());
    if (c.max_percent != 25 && c.max_percent != 50 && c.max_percent != 75 && c.max_percent != 100)
        return unprocessable("max_redeem_percent harus 25, 50, 75 atau 100");
    if (const auto it = body.find("points_expiry_days"); it != body.end()) {
        if (it->is_null()) {
            c.expiry_days.reset();
        } else {
            auto days = optional_int(body, "points_expiry_days");
            if (!days) return std::unexpected(days.error());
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
    auto saved = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        if (auto ok = settings_save_allowed(db, s, p, "settings.loyalty.save"); !ok)
            return std::unexpected(ok.error());
        auto current = config_of(db, p.org_id);
        if (!current) return std::unexpected(current.error());
        auto c = updated_config(*current, *body);
        if (!c) return std::unexpected(c.error());
        auto r = db.run(
            "INSERT INTO loyalty_configs (org_id, enabled, redeem_enabled, redeem_value_per_point, "
            "points_per_rupiah, earn_description, max_redeem_percent, points_expiry_days, "
            "tier_silver_points, tier_gold_points, tier_platinum_points, updated_at) VALUES (?, ?, "
            "?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (org_id) DO UPDATE SET enabled = "
            "excluded.enabled, redeem_enabled = excluded.redeem_enabled, redeem_value_per_point = "
            "excluded.redeem_value_per_point, points_per_rupiah = excluded.points_per_rupiah, "
            "earn_description = excluded.earn_description, max_redeem_percent = "
            "excluded.max_redeem_percent, points_expiry_days = excluded.points_expiry_days, "
            "tier_silver_points = excluded.tier_silver_points, tier_gold_points = "
            "excluded.tier_gold_points, tier_platinum_points = excluded.tier_platinum_points, "
            "updated_at = excluded.updated_at",
            {p.org_id, c->enabled ? 1 : 0, c->redeem_enabled ? 1 : 0, c->value_per_point,
             c->per_rupiah, c->earn_description, c->max_percent,
             c->expiry_days ? SqlValue(*c->expiry_days) : SqlValue(), c->tier_silver, c->tier_gold,
             c->tier_platinum, iso_utc(s.now())});
        if (!r) return internal(r.error());
        c->stored = true;
        return config_json(*c);
    });
    if (!saved) return std::unexpected(saved.error());
    return Reply::of(*saved);
}

Outcome balance(Services& s, Exchange& ex, const Principal& p) {
    const std::string customer = ex.params.at("customerId");
    auto b = write_with_feed(s, p.org_id, [&](Db& db, ChangeFeed& feed) {
        return settle(db, feed, p.org_id, customer, s.now(), false);
    });
    if (!b) return std::unexpected(b.error());
    return Reply::of({{"customer_id", customer}, {"current_balance", *b}});
}

Outcome expire(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    const std::string customer = text_of(*body, "customer_id");
    if (customer.empty()) return unprocessable("customer_id wajib diisi");
    auto b = write_with_feed(s, p.org_id, [&](Db& db, ChangeFeed& feed) {
        return settle(db, feed, p.org_id, customer, s.now(), true);
    });
    if (!b) return std::unexpected(b.error());
    return Reply::of({{"customer_id", customer}, {"current_balance", *b}});
}

Outcome redeem(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto customer = text_field(*body, "customer_id");
    if (!customer) return std::unexpected(customer.error());
    auto points = optional_int(*body, "points");
    if (!points) return std::unexpected(points.error());
    if (!*points || **points <= 0) return unprocessable("Jumlah poin harus > 0");
    const std::string txn = text_of(*body, "transaction_id");
    const std::string description = text_of(*body, "description");
    auto b = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<int64_t, HttpError> {
            if (!txn.empty()) {
                auto again = db.one(
                    "SELECT 1 FROM loyalty_ledger WHERE transaction_id = ? AND type = 'redeem' AND "
                    "org_id = ?",
                    {txn, p.org_id});
                if (!again) return internal(again.error());
                if (*again) return conflict("Poin untuk transaksi ini sudah ditukar");
            }
            auto cfg = config_of(db, p.org_id);
            if (!cfg) return std::unexpected(cfg.error());
            if (!cfg->enabled || !cfg->redeem_enabled)
                return unprocessable("Penukaran poin tidak aktif");
            auto now_balance = settle(db, feed, p.org_id, *customer, s.now(), true);
            if (!now_balance) return now_balance;
            if (**points > *now_balance) return unprocessable("Poin tidak cukup");
            const int64_t left = *now_balance - **points;
            const std::string now = iso_utc(s.now());
            auto r = db.run(
                "INSERT INTO loyalty_ledger (id, org_id, customer_id, type, points, description, "
                "transaction_id, created_at, created_by) VALUES (?, ?, ?, 'redeem', ?, ?, ?, ?, ?)",
                {random_uuid(), p.org_id, *customer, -**points, description,
                 txn.empty() ? SqlValue() : SqlValue(txn), now, p.user_id});
            if (!r) return internal(r.error());
            auto u = db.run("UPDATE customers SET total_points = ?, updated_at = ? WHERE id = ?",
                            {left, now, *customer});
            if (!u) return internal(u.error());
            if (auto f = feed.row(*snapshot_table("customers"), *customer, "update", std::nullopt);
                !f)
                return internal(f.error());
            return left;
        });
    if (!b) return std::unexpected(b.error());
    return Reply::of({{"customer_id", *customer}, {"current_balance", *b}, {"redeemed", **points}});
}

}  // namespace

void register_loyalty_routes(Api& api) {
    api.authed({
        {http::verb::get, "/loyalty/config", config},
        {http::verb::put, "/loyalty/config", save_config},
        {http::verb::get, "/loyalty/balance/:customerId", balance},
        {http::verb::post, "/loyalty/expire", expire},
        {http::verb::post, "/loyalty/redeem", redeem},
    });
}

}  // namespace quilby::server
