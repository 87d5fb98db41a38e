#pragma once
// Kitchen orders: dine-in orders the cashier sends to the kitchen before payment. The service
// keeps each as a pending transaction of its table; completing it sells it (stock goes down
// once, the table goes to "cleaning"). Every change enters the change feed. All functions run
// inside the caller's write transaction.
#include <optional>
#include <string>
#include <vector>

#include "api/change_feed.hpp"
#include "api/principal.hpp"
#include "http/exchange.hpp"

namespace quilby::server {

struct OrderLine {
    std::string variant_id;  // empty: a line typed in by name (an online order's own item)
    double quantity = 0;
    std::optional<std::string> notes;
    // An order that brings its own prices (a delivery platform's) keeps them; the catalogue's
    // otherwise. A line without a variant needs both.
    std::optional<double> unit_price;
    std::string product_name;
    std::optional<std::string> variant_name;
};

// `items`: [{variant_id, quantity, notes?}], at least one, quantities above 0.
std::expected<std::vector<OrderLine>, HttpError> parse_order_lines(const json& body);

// Appends the lines to the order (prices from the catalogue unless a line brings its own) and
// feeds them.
std::expected<void, HttpError> add_order_lines(Db& db, ChangeFeed& feed, const std::string& org_id,
                                               const std::string& outlet_id,
                                               const std::string& txn_id,
                                               const std::vector<OrderLine>& lines,
                                               const std::string& now_iso);

struct OrderTotals {
    double subtotal = 0;
    std::optional<double> discount;  // none: as it stands
    double tax = 0, total = 0;
};
// Writes the order's money as given; feeds the order.
std::expected<void, HttpError> set_order_totals(Db& db, ChangeFeed& feed,
                                                const std::string& outlet_id,
                                                const std::string& txn_id, const OrderTotals& t);

// Sets subtotal, tax and total from the lines and the outlet's tax settings; feeds the order.
std::expected<void, HttpError> refresh_order_totals(Db& db, ChangeFeed& feed,
                                                    const std::string& org_id,
                                                    const std::string& outlet_id,
                                                    const std::string& txn_id);

// A new pending sale as the cashier or the online checkout opens it.
struct PendingSale {
    std::string outlet_id;
    std::string outlet_code;
    std::string customer_id;  // empty: none
    std::string order_type;
    json table_number;  // null when none
    json table_id;
    json guest_count;
    json notes;
    std::string source = "pos";  // "qr" for a guest's order at the table, "online" for a platform's
};

// Checks the customer, writes the sale and feeds it; answers its id.
std::expected<std::string, HttpError> insert_pending_sale(Db& db, ChangeFeed& feed,
                                                          const Principal& p,
                                                          const PendingSale& sale, int64_t now_ms,
                                                          const std::string& now_iso);

// A pending order of the organisation at an outlet the user works in, or the refusal
// ("voided" and completed orders are 409).
std::expected<std::string, HttpError> pending_order_outlet(Db& db, const Principal& p,
                                                           const std::string& txn_id);

enum class StockShortfall {
    refuse,  // the cashier's request: 409 "insufficient_stock", nothing changes
    clamp,   // a sale the device already made offline: stock stops at 0
};

struct Completion {
    std::optional<std::string> completed_at;  // the device's time; else now
    StockShortfall shortfall = StockShortfall::refuse;
    int64_t seen = 0;  // the device's clock value, when pushed
    int64_t crdt = 0;
};

std::expected<void, HttpError> complete_order(Db& db, ChangeFeed& feed, const Principal& p,
                                              const std::string& txn_id, const std::string& now_iso,
                                              const Completion& how);

}  // namespace quilby::server
