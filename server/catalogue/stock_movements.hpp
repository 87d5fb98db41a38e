#pragma once
// The stock history: every writer that changes a stock row records what it did here, in the
// same transaction, after its change. The row's quantity after the change is read back, so the
// history also shows where the stock stood.
#include <optional>
#include <string>

#include "store/db.hpp"

namespace quilby::server {

struct StockMovement {
    std::string item_id;        // the stock row (inventory_items)
    std::string movement_type;  // "sale", "adjustment", "purchase", "waste", "production", …
    double quantity = 0;        // signed: positive adds stock
    std::optional<std::string> notes;
    std::optional<std::string> reference_id;  // the sale behind it, if any
    std::optional<std::string> user_id;
    std::optional<std::string> device_id;
};

// Without notes, a movement that names a sale is noted with the sale's number.
Result<void> record_stock_movement(Db& db, const StockMovement& m, const std::string& now_iso);

}  // namespace quilby::server
