#pragma once
// The stock history: every writer that changes a stock row records what it did here, in the
// same transaction, after its change. The row's quantity after the change is read back, so the
// history also shows where the stock stood.
#include <optional>
#include <string>

#include "api/change_feed.hpp"
#include "store/db.hpp"

namespace quilby::server {

struct StockMovement {
    std::string item_id;        // the stock row (inventory_items)
    std::string movement_type;  // "sale", "adjustment", "purchase", "waste", "production", …
    double quantity = 0;        // signed: positive adds stock
    std::optional<std::string> notes;
    std::optional<std::string> reference_id;  // the sale or document behind it, if any
    std::optional<std::string> user_id;
    std::optional<std::string> device_id;
};

// Without notes, a movement that names a sale is noted with the sale's number.
Result<void> record_stock_movement(Db& db, const StockMovement& m, const std::string& now_iso);

// Quantities keep three decimals; what floating point adds below that is noise.
double to_thousandths(double v);

// One back-office change of a variant's stock at an outlet.
struct StockChange {
    std::string org_id;
    std::string variant_id;
    std::string outlet_id;
    double quantity = 0;  // the change; with `set`, the quantity the row ends at
    bool set = false;
    std::string movement_type;
    std::optional<std::string> notes;
    std::optional<std::string> reference_id;
    std::optional<std::string> user_id;
};

struct StockChanged {
    std::string item_id;  // empty when there was no row and nothing to change
    double delta = 0;     // what the row changed by
};

// Changes the row (made at 0 when the outlet does not stock the variant yet), records the
// movement and feeds the row to the outlet's devices. A change of nothing writes nothing.
Result<StockChanged> change_stock(Db& db, ChangeFeed& feed, const StockChange& c,
                                  const std::string& now_iso);

}  // namespace quilby::server
