#pragma once
// A customer's points as entries. Gains (earn, bonus, referral, a positive adjustment) are lots
// that keep what is left of them; redemptions and negative adjustments use the oldest lots not
// yet expired first, and a due lot expires with what is left of it. The balance is the sum of
// the entries and is kept in the synced customers.total_points; the tier follows the points
// earned over the customer's life.
#include <optional>
#include <string>

#include "api/change_feed.hpp"
#include "http/exchange.hpp"
#include "store/db.hpp"

namespace quilby::server {

struct LoyaltyConfig {
    bool enabled = true;
    bool redeem_enabled = false;
    double value_per_point = 0, per_rupiah = 0, max_percent = 100;
    std::string earn_description;
    std::optional<int64_t> expiry_days;  // none or 0: points never expire
    int64_t tier_silver = 100, tier_gold = 500, tier_platinum = 2000;
    bool stored = false;

    bool earns() const { return enabled && per_rupiah > 0; }
    std::optional<int64_t> expires_at(int64_t now_ms) const;
    bool same_tiers(const LoyaltyConfig& o) const {
        return tier_silver == o.tier_silver && tier_gold == o.tier_gold &&
               tier_platinum == o.tier_platinum;
    }
};

std::expected<LoyaltyConfig, HttpError> loyalty_config(Db& db, const std::string& org_id);
json loyalty_config_json(const LoyaltyConfig& c);

// "bronze", "silver", "gold" or "platinum" for points earned over a lifetime.
std::string tier_for(const LoyaltyConfig& c, int64_t earned);
// The tier after `tier` and the points it takes; none above platinum.
std::optional<std::pair<std::string, int64_t>> next_tier(const LoyaltyConfig& c,
                                                         const std::string& tier);

struct LoyaltyTotals {
    int64_t balance = 0, earned = 0, redeemed = 0, expired = 0;
};
std::expected<LoyaltyTotals, HttpError> loyalty_totals(Db& db, const std::string& org_id,
                                                       const std::string& customer_id);

// Brings the organisation up to date at `now_ms`: the points of sales completed since the last
// time, the visit figures of their customers, and one expiry entry per due remainder. Cheap
// when nothing is due: it reads the queue and one index.
std::expected<void, HttpError> settle_loyalty(Db& db, ChangeFeed& feed, const std::string& org_id,
                                              int64_t now_ms);

struct PointsEntry {
    std::string customer_id;
    std::string type;    // earn, redeem, bonus, referral, adjustment
    int64_t points = 0;  // signed
    std::string description;
    std::string transaction_id;
    std::string created_by;
};
// Writes one entry after settling; a loss beyond the balance is "Poin tidak cukup" (422).
// Answers the new balance.
std::expected<int64_t, HttpError> write_points_entry(Db& db, ChangeFeed& feed,
                                                     const std::string& org_id,
                                                     const PointsEntry& entry, int64_t now_ms);

// After the thresholds changed: each customer's tier from their lifetime points.
std::expected<void, HttpError> retier_customers(Db& db, ChangeFeed& feed, const std::string& org_id,
                                                int64_t now_ms);

// The ledger's text for a sale's points: "Belanja 150.000 → 15 poin".
std::string purchase_description(double amount, int64_t points);

}  // namespace quilby::server
