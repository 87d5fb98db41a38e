// Loyalty at the checkout: the programme's settings, a customer's balance, expiry and
// redemption. Points are earned from the customer's completed sales; the earning is settled
// (once per sale) before any balance is answered or changed. The balance is the synced
// customers.total_points, so devices see every change through the feed.
#include <cmath>

#include "api/api.hpp"
#include "api/cashier_common.hpp"
#include "api/change_feed.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "customers/routes.hpp"

namespace quilby::server {
namespace {

constexpr int64_t DAY_MS = 86'400'000;

struct Config {
    bool redeem_enabled = false;
    double value_per_point = 0, per_rupiah = 0, max_percent = 100;
    std::string earn_description;
    std::optional<int64_t> expiry_days;
    bool stored = false;
};

std::expected<Config, HttpError> config_of(Db& db, const std::string& org_id) {
    auto row = db.one(
        "SELECT redeem_enabled, redeem_value_per_point, points_per_rupiah, earn_description, "
        "max_redeem_percent, points_expiry_days FROM loyalty_configs WHERE org_id = ?",
        {org_id});
    if (!row) return internal(row.error());
    Config c;
    if (!*row) return c;
    const Row& r = **row;
    c = {r.integer(0) != 0,
         r.real(1),
         r.real(2),
         r.real(4),
         r.text(3),
         r.null(5) ? std::nullopt : std::optional(r.integer(5)),
         true};
    return c;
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
    if (cfg->per_rupiah > 0) {
        auto sales = db.all(
            "SELECT id, total FROM transactions t WHERE org_id = ? AND customer_id = ? AND status "
            "= 'completed' AND NOT EXISTS (SELECT 1 FROM loyalty_ledger l WHERE l.transaction_id "
            "= t.id AND l.type = 'earn')",
            {org_id, customer});
        if (!sales) return internal(sales.error());
        for (const auto& s : *sales) {
            const auto points = static_cast<int64_t>(std::floor(s.real(1) / cfg->per_rupiah));
            const SqlValue expires =
                cfg->expiry_days ? SqlValue(now_ms + *cfg->expiry_days * DAY_MS) : SqlValue();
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
        return Reply::of({{"redeem_enabled", c->redeem_enabled},
                          {"redeem_value_per_point", money_json(c->value_per_point)},
                          {"points_per_rupiah", money_json(c->per_rupiah)},
                          {"earn_description", c->earn_description},
                          {"max_redeem_percent", money_json(c->max_percent)},
                          {"points_expiry_days", c->expiry_days ? json(*c->expiry_days) : json()},
                          {"is_configured", c->stored}});
    });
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
        {http::verb::get, "/loyalty/balance/:customerId", balance},
        {http::verb::post, "/loyalty/expire", expire},
        {http::verb::post, "/loyalty/redeem", redeem},
    });
}

}  // namespace quilby::server
