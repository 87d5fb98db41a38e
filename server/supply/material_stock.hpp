#pragma once
// The one way a raw material's stock changes: the row moves, the movement is recorded with the
// stock it left, and what the change is worth enters the books through the posting writer.
// Manual movements and purchase-order receipts both come here, inside the caller's write.
#include <optional>
#include <string>

#include "api/change_feed.hpp"
#include "api/principal.hpp"

namespace quilby::server {

struct Material {
    std::string id, outlet_id, name, unit;
    double cost_per_unit = 0;
    double current_stock = 0;
};

// A material of the organisation at an outlet the user works in; 404 otherwise.
std::expected<Material, HttpError> visible_material(Db& db, const Principal& p,
                                                    const std::string& id);

struct MaterialMove {
    std::string movement_type;  // receive, use, waste, adjust, return
    double quantity = 0;        // signed, in the material's unit
    std::optional<double> unit_cost;
    std::optional<std::string> batch_number, expiry_date, reference, purchase_order_id, notes;
};

// Moves the stock and records the movement; answers the movement's id.
std::expected<std::string, HttpError> move_material(Db& db, const Principal& p, const Material& m,
                                                    const MaterialMove& move,
                                                    const std::string& now_iso);

struct StockJournal {
    std::string outlet_id;
    std::string source_type, source_id;  // the entry's key
    std::string description;
    std::string debit, credit;  // account codes
    double amount = 0;          // rounded to whole rupiah here
};

// Books the two-line entry on the outlet's business day; none when the amount rounds to 0.
std::expected<std::optional<std::string>, HttpError> book_stock_journal(Db& db, ChangeFeed& feed,
                                                                        const Services& s,
                                                                        const Principal& p,
                                                                        const StockJournal& j);

// The movements' entry, once it is booked.
std::expected<void, HttpError> link_movement_journal(Db& db, const std::string& movement_id,
                                                     const std::string& journal_id);

}  // namespace quilby::server
