/*
 * Keeps loyalty points as rows of loyalty_ledger and derives each customer's balance, tier and
 * visit figures from rows rather than by counting up. settle_loyalty drains the loyalty_pending
 * queue into earn entries, turns due lots into expiry entries, and then brings every customer it
 * touched up to date through refresh_customer. write_points_entry settles first, so its balance
 * check sees current points, then inserts its own entry, draws on the lots and refreshes that one
 * customer. retier_customers reapplies the thresholds without adding entries. Nothing here opens
 * or rolls back a transaction, so the several statements of one call are only as atomic as the
 * caller makes them.
 */
#include "customers/loyalty_ledger.hpp"

#include <array>
#include <cmath>
#include <map>

#include "api/cashier_common.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"

namespace quilby::server {
namespace {

// Turns days into the milliseconds of `now_ms`, so a stored expires_at can be compared with the
// clock directly.
constexpr int64_t DAY_MS = 86'400'000;
// The entry types that count towards lifetime points, spliced into SQL text and so kept a fixed
// literal. Adjustments count whatever their sign: an earn of 120 and an adjustment of -30 give 90
// earned, which is below a silver limit of 100.
constexpr std::string_view GAINS = "('earn', 'bonus', 'referral', 'adjustment')";
// Lowest first, and in the same order as thresholds(), because tier_for and next_tier use one
// index for both.
constexpr std::array<std::string_view, 4> TIERS{"bronze", "silver", "gold", "platinum"};

// Bronze has the limit 0, so index 0 is the floor and the configured limits start at index 1.
std::array<int64_t, 4> thresholds(const LoyaltyConfig& c) {
    return {0, c.tier_silver, c.tier_gold, c.tier_platinum};
}

// Grouped by dots, as "id-ID" writes whole numbers.
std::string grouped(int64_t n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A dot goes in where the digits still to come are a multiple of three: 150000 gets one at
        // i = 3, with three left, and gives "150.000". Without `i > 0`, "150" would start with a
        // dot.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

// Writes one entry under a fresh id, with empty texts stored as NULL. A gain starts as a lot with
// `remaining` equal to its points; a loss gets 0, so the lot queries, which ask for remaining > 0,
// pass over it.
Result<void> insert_entry(Db& db, const std::string& org_id, const PointsEntry& e,
                          const std::string& now, std::optional<int64_t> expires_at) {
    auto r = db.run(
        "INSERT INTO loyalty_ledger (id, org_id, customer_id, type, points, description, "
        "transaction_id, created_at, expires_at, remaining, created_by) VALUES (?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?)",
        {random_uuid(), org_id, e.customer_id, e.type, e.points,
         e.description.empty() ? SqlValue() : SqlValue(e.description),
         e.transaction_id.empty() ? SqlValue() : SqlValue(e.transaction_id), now,
         expires_at ? SqlValue(*expires_at) : SqlValue(), e.points > 0 ? e.points : 0,
         e.created_by.empty() ? SqlValue() : SqlValue(e.created_by)});
    if (!r) return fail(r.error());
    return {};
}

// Takes `points` from the customer's lots, oldest first.
Result<void> use_lots(Db& db, const std::string& org_id, const std::string& customer,
                      int64_t points) {
    // Entries written by one settle share the same created_at, so rowid decides between them and
    // keeps the order fixed.
    auto lots = db.all(
        "SELECT id, remaining FROM loyalty_ledger WHERE org_id = ? AND customer_id = ? AND "
        "remaining > 0 ORDER BY created_at, rowid",
        {org_id, customer});
    if (!lots) return fail(lots.error());
    for (const auto& lot : *lots) {
        if (points <= 0) break;
        // Taking 70 from lots of 50 and 40 uses up the first and leaves 20 in the second.
        const int64_t used = std::min(points, lot.integer(1));
        auto r = db.run("UPDATE loyalty_ledger SET remaining = remaining - ? WHERE id = ?",
                        {used, lot.text(0)});
        if (!r) return fail(r.error());
        points -= used;
    }
    // Running out of lots before `points` reaches 0 is not an error here; write_points_entry has
    // compared the loss with the balance beforehand.
    return {};
}

// Which derived columns refresh_customer looks at besides the balance, which it compares on every
// call: `points` adds the tier, `figures` the visits and the amount spent.
struct Touched {
    bool points = false;
    bool figures = false;
};

// Writes the customer's balance, and the tier and visit figures when asked, where they differ
// from the stored row; a changed row enters the feed.
std::expected<void, HttpError> refresh_customer(Db& db, ChangeFeed& feed, const std::string& org_id,
                                                const std::string& customer,
                                                const LoyaltyConfig& cfg, Touched what,
                                                const std::string& now) {
    auto row = db.one(
        "SELECT total_points, tier, total_visits, total_spent, first_visit_at, last_visit_at "
        "FROM customers WHERE id = ? AND org_id = ?",
        {customer, org_id});
    if (!row) return internal(row.error());
    // A customer id without a row in this organisation is passed over, so one stale id in the
    // queue does not fail the whole settle.
    if (!*row) return {};
    const Row& r = **row;
    auto totals = loyalty_totals(db, org_id, customer);
    if (!totals) return std::unexpected(totals.error());
    std::string sets;
    SqlArgs args;
    // Adds a column and its value together, so the placeholders and the arguments stay in the same
    // order. Column names go into the SQL text and must be literals.
    auto set = [&](const char* column, SqlValue v) {
        sets += sets.empty() ? "" : ", ";
        sets += std::string(column) + " = ?";
        args.push_back(std::move(v));
    };
    if (totals->balance != r.integer(0)) set("total_points", totals->balance);
    if (what.points) {
        const std::string tier = tier_for(cfg, totals->earned);
        if (tier != r.text(1)) set("tier", tier);
    }
    if (what.figures) {
        // Counted afresh from the completed sales, so a sale that has left that status drops out
        // of the figures. With no completed sale the sums are 0 and both visit times are NULL.
        auto sales = db.one(
            "SELECT COUNT(*), COALESCE(SUM(total), 0), MIN(completed_at), MAX(completed_at) "
            "FROM transactions WHERE customer_id = ? AND org_id = ? AND status = 'completed'",
            {customer, org_id});
        if (!sales || !*sales) return internal(sales ? "no figures" : sales.error());
        const Row& s = **sales;
        if (s.integer(0) != r.integer(2)) set("total_visits", s.integer(0));
        if (s.real(1) != r.real(3)) set("total_spent", s.real(1));
        if (s.opt_text(2) != r.opt_text(4)) set("first_visit_at", s.opt_text(2));
        if (s.opt_text(3) != r.opt_text(5)) set("last_visit_at", s.opt_text(3));
    }
    // With no difference there is neither an UPDATE nor a feed row, and updated_at keeps its old
    // value.
    if (sets.empty()) return {};
    set("updated_at", now);
    // The id goes in last because its placeholder follows those of the SET list.
    args.emplace_back(customer);
    if (auto u = db.run("UPDATE customers SET " + sets + " WHERE id = ?", args); !u)
        return internal(u.error());
    if (auto f = feed.row(*snapshot_table("customers"), customer, "update", std::nullopt); !f)
        return internal(f.error());
    return {};
}

}  // namespace

// With 30 days the result is now_ms + 2,592,000,000. No value, 0 or a negative number of days
// gives no expiry time, and such a lot is never picked as due.
std::optional<int64_t> LoyaltyConfig::expires_at(int64_t now_ms) const {
    if (!expiry_days || *expiry_days <= 0) return std::nullopt;
    return now_ms + *expiry_days * DAY_MS;
}

// An organisation without a stored row gets the defaults and not an error: `per_rupiah` is 0 then,
// so earns() is false, while the default tier limits still apply.
std::expected<LoyaltyConfig, HttpError> loyalty_config(Db& db, const std::string& org_id) {
    auto row = db.one(
        "SELECT redeem_enabled, redeem_value_per_point, points_per_rupiah, earn_description, "
        "max_redeem_percent, points_expiry_days, enabled, tier_silver_points, tier_gold_points, "
        "tier_platinum_points FROM loyalty_configs WHERE org_id = ?",
        {org_id});
    if (!row) return internal(row.error());
    LoyaltyConfig c;
    if (!*row) return c;
    // The indexes below follow the SELECT list, so a column added in its middle shifts them.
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

// A missing expiry is sent as null, and "is_configured" tells stored settings from defaults.
json loyalty_config_json(const LoyaltyConfig& c) {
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

// Takes the highest tier whose limit is reached: with limits 100, 500 and 2000, 600 points give
// gold. The loop runs to the end, so if the limits are not ascending the later tier wins.
std::string tier_for(const LoyaltyConfig& c, int64_t earned) {
    const auto limits = thresholds(c);
    size_t at = 0;
    for (size_t i = 1; i < TIERS.size(); ++i)
        if (earned >= limits[i]) at = i;
    return std::string(TIERS[at]);
}

// "silver" answers "gold" with gold's limit. A name not in TIERS leaves the index at 0 and is
// treated as bronze.
std::optional<std::pair<std::string, int64_t>> next_tier(const LoyaltyConfig& c,
                                                         const std::string& tier) {
    size_t at = 0;
    for (size_t i = 0; i < TIERS.size(); ++i)
        if (TIERS[i] == tier) at = i;
    if (at + 1 >= TIERS.size()) return std::nullopt;
    return std::pair{std::string(TIERS[at + 1]), thresholds(c)[at + 1]};
}

// Losses are stored negative, hence the minus signs for redeemed and expired. Earn 100, bonus 20,
// redeem -30 and expiry -10 give balance 80, earned 120, redeemed 30 and expired 10. COALESCE
// turns the NULL sums of an empty ledger into 0.
std::expected<LoyaltyTotals, HttpError> loyalty_totals(Db& db, const std::string& org_id,
                                                       const std::string& customer_id) {
    auto row = db.one(
        "SELECT COALESCE(SUM(points), 0), COALESCE(SUM(CASE WHEN type IN " + std::string(GAINS) +
            " THEN points END), 0), COALESCE(-SUM(CASE WHEN type = 'redeem' THEN points END), "
            "0), COALESCE(-SUM(CASE WHEN type = 'expiry' THEN points END), 0) FROM "
            "loyalty_ledger WHERE org_id = ? AND customer_id = ?",
        {org_id, customer_id});
    if (!row || !*row) return internal(row ? "no totals" : row.error());
    const Row& r = **row;
    return LoyaltyTotals{r.integer(0), r.integer(1), r.integer(2), r.integer(3)};
}

std::expected<void, HttpError> settle_loyalty(Db& db, ChangeFeed& feed, const std::string& org_id,
                                              int64_t now_ms) {
    auto cfg = loyalty_config(db, org_id);
    if (!cfg) return std::unexpected(cfg.error());
    const std::string now = iso_utc(now_ms);
    std::map<std::string, Touched> touched;

    // Read before the queue is emptied. These customers get new visit figures even when the
    // programme gives no points.
    auto queued =
        db.all("SELECT DISTINCT customer_id FROM loyalty_pending WHERE org_id = ?", {org_id});
    if (!queued) return internal(queued.error());
    if (!queued->empty()) {
        for (const auto& q : *queued) touched[q.text(0)].figures = true;
        if (cfg->earns()) {
            // The sale must still belong to the queued customer, and that customer to this
            // organisation. NOT EXISTS passes over a sale that already has its earn entry, so
            // queueing it again later does not pay twice.
            auto sales = db.all(
                "SELECT t.id, t.customer_id, t.total FROM loyalty_pending q JOIN transactions t "
                "ON t.id = q.transaction_id AND t.customer_id = q.customer_id JOIN customers c "
                "ON c.id = t.customer_id AND c.org_id = q.org_id WHERE q.org_id = ? AND "
                "t.status = 'completed' AND NOT EXISTS (SELECT 1 FROM loyalty_ledger l WHERE "
                "l.transaction_id = t.id AND l.type = 'earn')",
                {org_id});
            if (!sales) return internal(sales.error());
            for (const auto& s : *sales) {
                const double total = whole_rupiah(s.real(2));
                // `per_rupiah` is the amount that brings one point: 158,000 at 10,000 gives 15,
                // with the rest dropped. earns() has ruled out a division by zero.
                const auto points = static_cast<int64_t>(std::floor(total / cfg->per_rupiah));
                if (points <= 0) continue;
                const PointsEntry earn{.customer_id = s.text(1),
                                       .type = "earn",
                                       .points = points,
                                       .description = purchase_description(total, points),
                                       .transaction_id = s.text(0)};
                // The lot's lifetime runs from this settle, not from the time of the sale.
                if (auto r = insert_entry(db, org_id, earn, now, cfg->expires_at(now_ms)); !r)
                    return internal(r.error());
                touched[earn.customer_id].points = true;
            }
        }
        // Empties the organisation's queue even when nothing was earned, so sales settled while
        // the programme is off are not paid by this queue once it is switched on.
        if (auto r = db.run("DELETE FROM loyalty_pending WHERE org_id = ?", {org_id}); !r)
            return internal(r.error());
    }

    // Runs after the earn entries are in, so the balances read below include them. A lot is due at
    // the very millisecond of its expires_at.
    auto due = db.all(
        "SELECT id, customer_id, remaining FROM loyalty_ledger WHERE org_id = ? AND remaining > 0 "
        "AND expires_at IS NOT NULL AND expires_at <= ? ORDER BY customer_id, created_at, rowid",
        {org_id, now_ms});
    if (!due) return internal(due.error());
    // Running balance per customer, read at the first due lot and lowered by each expiry, so later
    // lots see what earlier ones took.
    std::map<std::string, int64_t> balances;
    for (const auto& d : *due) {
        const std::string customer = d.text(1);
        auto [it, fresh] = balances.try_emplace(customer, 0);
        if (fresh) {
            auto t = loyalty_totals(db, org_id, customer);
            if (!t) return std::unexpected(t.error());
            it->second = t->balance;
        }
        // Expiry takes no more than the balance: with a balance of 30 and a due lot of 50, only 30
        // expire, and a further due lot of that customer takes nothing.
        const int64_t gone = std::min(it->second, d.integer(2));
        // Done before the check for an empty loss, so a lot with nothing to take is also closed
        // and not found due again.
        if (auto r = db.run("UPDATE loyalty_ledger SET remaining = 0 WHERE id = ?", {d.text(0)});
            !r)
            return internal(r.error());
        if (gone <= 0) continue;
        const PointsEntry expiry{.customer_id = customer,
                                 .type = "expiry",
                                 .points = -gone,
                                 .description = "Poin kadaluarsa"};
        if (auto r = insert_entry(db, org_id, expiry, now, std::nullopt); !r)
            return internal(r.error());
        it->second -= gone;
        // operator[] keeps a `figures` flag set from the queue and adds customers who had only an
        // expiry.
        touched[customer].points = true;
    }

    // Left until all entries are written, so each customer is updated and fed at most once per
    // settle.
    for (const auto& [customer, what] : touched)
        if (auto r = refresh_customer(db, feed, org_id, customer, *cfg, what, now); !r) return r;
    return {};
}

std::expected<int64_t, HttpError> write_points_entry(Db& db, ChangeFeed& feed,
                                                     const std::string& org_id,
                                                     const PointsEntry& entry, int64_t now_ms) {
    // Must come first: points already due would otherwise count in the balance and could be spent.
    if (auto s = settle_loyalty(db, feed, org_id, now_ms); !s) return std::unexpected(s.error());
    auto known =
        db.one("SELECT 1 FROM customers WHERE id = ? AND org_id = ?", {entry.customer_id, org_id});
    if (!known) return internal(known.error());
    if (!*known) return not_found("Pelanggan tidak ditemukan");
    auto cfg = loyalty_config(db, org_id);
    if (!cfg) return std::unexpected(cfg.error());
    auto totals = loyalty_totals(db, org_id, entry.customer_id);
    if (!totals) return std::unexpected(totals.error());
    // With a balance of 40, a loss of 50 is refused and a loss of 40 passes, leaving 0.
    if (entry.points < 0 && -entry.points > totals->balance)
        return unprocessable("Poin tidak cukup");
    const std::string now = iso_utc(now_ms);
    const auto expires = entry.points > 0 ? cfg->expires_at(now_ms) : std::nullopt;
    if (auto r = insert_entry(db, org_id, entry, now, expires); !r) return internal(r.error());
    // Keeps the lots in step with the balance. Given a lot of 100, 60 spent and a newer lot of 50,
    // the balance is 90; the old lot must be down to 40, or its expiry would take all 90.
    if (entry.points < 0)
        if (auto r = use_lots(db, org_id, entry.customer_id, -entry.points); !r)
            return internal(r.error());
    if (auto r = refresh_customer(db, feed, org_id, entry.customer_id, *cfg, {.points = true}, now);
        !r)
        return std::unexpected(r.error());
    // `totals` was read before the insert, so the entry is added here: 40 with an entry of -15
    // answers 25.
    return totals->balance + entry.points;
}

// One query sums the same types as `earned` in loyalty_totals, so both ways of finding a tier
// agree. Customers without entries count as 0.
std::expected<void, HttpError> retier_customers(Db& db, ChangeFeed& feed, const std::string& org_id,
                                                int64_t now_ms) {
    auto cfg = loyalty_config(db, org_id);
    if (!cfg) return std::unexpected(cfg.error());
    auto rows = db.all(
        "SELECT c.id, c.tier, COALESCE((SELECT SUM(l.points) FROM loyalty_ledger l WHERE "
        "l.org_id = c.org_id AND l.customer_id = c.id AND l.type IN " +
            std::string(GAINS) + "), 0) FROM customers c WHERE c.org_id = ?",
        {org_id});
    if (!rows) return internal(rows.error());
    const std::string now = iso_utc(now_ms);
    for (const auto& r : *rows) {
        const std::string tier = tier_for(*cfg, r.integer(2));
        // Unchanged customers get no write and no feed row, so a small shift of a limit does not
        // send every customer to the devices.
        if (tier == r.text(1)) continue;
        if (auto u = db.run("UPDATE customers SET tier = ?, updated_at = ? WHERE id = ?",
                            {tier, now, r.text(0)});
            !u)
            return internal(u.error());
        if (auto f = feed.row(*snapshot_table("customers"), r.text(0), "update", std::nullopt); !f)
            return internal(f.error());
    }
    return {};
}

// Only the amount is grouped by dots; 1500 points are written as "1500".
std::string purchase_description(double amount, int64_t points) {
    return "Belanja " + grouped(static_cast<int64_t>(whole_rupiah(amount))) + " → " +
           std::to_string(points) + " poin";
}

}  // namespace quilby::server
