/*
 * Builds the SQL of a local sale as data: a JSON array of [statement, parameters] pairs, listed in
 * the order they are to run. Nothing is executed here. The seed statements create an outlet,
 * products, stock and an open shift, and the sale statements then refer to those rows by the same
 * fixed ids. The seed has to run first, or the stock and shift updates match no row. Prices are
 * computed in both functions and have to stay equal.
 */
#include "support/sale_statements.hpp"

namespace quilby::test {

using nlohmann::json;

namespace {

// Built with json::array so that no braced list is taken for an object.
json pair(const std::string& sql, json params) { return json::array({sql, std::move(params)}); }

}  // namespace

// Gives 1 + 5 * 3 + 1 = 17 pairs, with each parent row ahead of the rows that name it. OR IGNORE
// leaves existing rows as they are, so running it again does not refill stock that sales have used
// up.
json sale_seed_statements() {
    json pairs = json::array();
    pairs.push_back(
        pair("INSERT OR IGNORE INTO outlets (id, org_id, name, code) VALUES (?, ?, ?, ?)",
             json::array({SALE_OUTLET, "org-1", "Toko Satu", "TS01"})));
    // Counts from 1, so n is the number in the ids; sale_statements counts from 0 and adds 1 to
    // reach the same variants.
    for (int i = 1; i <= SALE_LINES; ++i) {
        const std::string n = std::to_string(i);
        pairs.push_back(pair("INSERT OR IGNORE INTO products (id, org_id, name) VALUES (?, ?, ?)",
                             json::array({"prod-" + n, "org-1", "Produk " + n})));
        // Prices run from 15001 to 15005. They match 15001 + i in sale_statements, where i starts
        // at 0.
        pairs.push_back(
            pair("INSERT OR IGNORE INTO product_variants (id, product_id, sku, price) VALUES (?, "
                 "?, ?, ?)",
                 json::array({"var-" + n, "prod-" + n, "SKU-" + n, 15000 + i})));
        // The largest line takes 5 a sale, so this stock lasts for 200 million sales before the
        // update's floor of zero would matter.
        pairs.push_back(
            pair("INSERT OR IGNORE INTO inventory_items (id, variant_id, outlet_id, quantity) "
                 "VALUES (?, ?, ?, ?)",
                 json::array({"inv-" + n, "var-" + n, SALE_OUTLET, 1000000000})));
    }
    // The status has to be 'open', since the sale's shift update looks for an open shift of this
    // outlet and user.
    pairs.push_back(pair(
        "INSERT OR IGNORE INTO shifts (id, outlet_id, user_id, status) VALUES (?, ?, ?, 'open')",
        json::array({"shift-1", SALE_OUTLET, SALE_USER})));
    return pairs;
}

// Gives 24 pairs. Two calls differ only in txn_id and clock; the line ids are built from txn_id,
// so it has to be new for each sale stored in the same database.
json sale_statements(const std::string& txn_id, std::int64_t clock) {
    // A constant time keeps the statements identical from run to run.
    const std::string now = "2025-01-15T03:04:05.678Z";
    // Must agree with the line totals written below: 15001 + 30004 + 45009 + 60016 + 75025 =
    // 225055. With 11 percent tax of 24756.05 the total is 249811.05.
    double subtotal = 0;
    for (int i = 0; i < SALE_LINES; ++i) subtotal += (15001 + i) * (i + 1);
    const double tax = subtotal * 0.11;
    const double total = subtotal + tax;
    json pairs = json::array();
    // Parameters bind by position, so the 29 columns, 29 question marks and 29 values must change
    // together. The clock is bound twice, as crdt_clock and as hlc_timestamp.
    pairs.push_back(pair(
        "INSERT INTO transactions (id, org_id, outlet_id, device_id, user_id, customer_id, "
        "transaction_number, status, type, subtotal, discount_amount, discount_type, "
        "discount_reason, tax_amount, service_charge, rounding, total, table_number, table_id, "
        "guest_count, order_type, notes, source, crdt_clock, hlc_timestamp, is_synced, "
        "integrity_hash, created_at, completed_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        json::array({txn_id,
                     "org-1",
                     SALE_OUTLET,
                     "device-1",
                     SALE_USER,
                     nullptr,
                     "TRX-TS01-20250115-ab12",
                     "completed",
                     "sale",
                     subtotal,
                     0,
                     nullptr,
                     nullptr,
                     tax,
                     0,
                     0,
                     total,
                     nullptr,
                     nullptr,
                     nullptr,
                     "takeaway",
                     nullptr,
                     "pos",
                     clock,
                     clock,
                     0,
                     "9f2b6c1d0e4a7b3c5d8e1f2a4b6c8d0e2f4a6b8c0d2e4f6a8b0c2d4e6f8a0b2c",
                     now,
                     now})));
    for (int i = 0; i < SALE_LINES; ++i) {
        const std::string n = std::to_string(i + 1);
        pairs.push_back(pair(
            "INSERT INTO transaction_items (id, transaction_id, variant_id, product_name, "
            "variant_name, quantity, unit_price, discount_amount, tax_amount, total, sort_order) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            json::array({txn_id + "-line-" + n, txn_id, "var-" + n, "Produk " + n, nullptr, i + 1,
                         15001 + i, 0, 0, (15001 + i) * (i + 1), i})));
    }
    // Takes off what the lines sold, five of var-5 for i = 4. MAX stops the stored quantity at
    // zero.
    for (int i = 0; i < SALE_LINES; ++i) {
        pairs.push_back(
            pair("UPDATE inventory_items SET quantity = MAX(0, quantity - ?), updated_at = ? "
                 "WHERE variant_id = ? AND outlet_id = ?",
                 json::array({i + 1, now, "var-" + std::to_string(i + 1), SALE_OUTLET})));
    }
    // Finds the shift by outlet, user and open status, not by id. The revenue added is the total
    // with tax.
    pairs.push_back(
        pair("UPDATE shifts SET total_transactions = total_transactions + 1, total_revenue = "
             "total_revenue + ? WHERE outlet_id = ? AND user_id = ? AND status = 'open'",
             json::array({total, SALE_OUTLET, SALE_USER})));
    // Used for all eleven change rows below. is_synced is a literal 0, so each row starts as not
    // yet synced and only five values are bound.
    const char* outbox =
        "INSERT INTO sync_changelog (table_name, record_id, operation, change_data, "
        "hlc_timestamp, is_synced) VALUES (?, ?, ?, ?, ?, 0)";
    const json txn_change = {{"id", txn_id},
                             {"org_id", "org-1"},
                             {"outlet_id", SALE_OUTLET},
                             {"user_id", SALE_USER},
                             {"customer_id", nullptr},
                             {"transaction_number", "TRX-TS01-20250115-ab12"},
                             {"status", "completed"},
                             {"type", "sale"},
                             {"subtotal", subtotal},
                             {"discount_amount", 0},
                             {"tax_amount", tax},
                             {"total", total},
                             {"order_type", "takeaway"},
                             {"source", "pos"},
                             {"integrity_hash", "9f2b6c1d0e4a7b3c"},
                             {"created_at", now},
                             {"completed_at", now}};
    // change_data is stored as JSON text, hence dump(). Every change row of the sale carries the
    // same clock.
    pairs.push_back(
        pair(outbox, json::array({"transactions", txn_id, "insert", txn_change.dump(), clock})));
    // The record id has to equal the id of the transaction_items row inserted above, so both are
    // built from txn_id and n in the same way.
    for (int i = 0; i < SALE_LINES; ++i) {
        const std::string n = std::to_string(i + 1);
        const json line = {{"id", txn_id + "-line-" + n},
                           {"transaction_id", txn_id},
                           {"variant_id", "var-" + n},
                           {"product_name", "Produk " + n},
                           {"variant_name", nullptr},
                           {"quantity", i + 1},
                           {"unit_price", 15001 + i},
                           {"total", (15001 + i) * (i + 1)},
                           {"sort_order", i}};
        pairs.push_back(pair(outbox, json::array({"transaction_items", txn_id + "-line-" + n,
                                                  "insert", line.dump(), clock})));
    }
    // Stock is reported as a signed difference, -5 for i = 4, and not as the quantity left. The
    // record id joins variant and outlet, as in "var-1_outlet-1", instead of using the row's own
    // "inv-1".
    for (int i = 0; i < SALE_LINES; ++i) {
        const std::string variant = "var-" + std::to_string(i + 1);
        const json stock = {{"variant_id", variant},
                            {"outlet_id", SALE_OUTLET},
                            {"delta_qty", -(i + 1)},
                            {"reason", "sale"},
                            {"transaction_id", txn_id}};
        pairs.push_back(pair(outbox, json::array({"inventory_items", variant + "_" + SALE_OUTLET,
                                                  "update", stock.dump(), clock})));
    }
    // The std::string is needed because two plain C strings cannot be joined with +. The id
    // becomes "cart_user-1_outlet-1"; the seed makes no such cart, so the delete may match
    // nothing.
    pairs.push_back(pair("DELETE FROM draft_carts WHERE id = ?",
                         json::array({std::string("cart_") + SALE_USER + "_" + SALE_OUTLET})));
    return pairs;
}

}  // namespace quilby::test
