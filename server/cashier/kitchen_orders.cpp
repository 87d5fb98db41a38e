/*
 * Opens pending sales, adds lines to them, sets their money and completes them, feeding the
 * changed rows to the devices as it goes. Parsed lines carry no prices; those are filled in when
 * the lines are added. Adding lines leaves the sale's own totals untouched, so they have to be
 * refreshed or set afterwards. Completion first passes the pending check, then takes stock, closes
 * the sale and releases its table. An error can come after earlier writes have been made, so the
 * caller must then give up its transaction.
 */
#include "cashier/kitchen_orders.hpp"

#include <fmt/format.h>

#include <map>

#include "api/cashier_common.hpp"
#include "api/scope.hpp"
#include "cashier/cashier_tables.hpp"
#include "catalogue/stock_movements.hpp"
#include "core/crypto.hpp"
#include "sales/sale_access.hpp"
#include "settings/sales_tax.hpp"

namespace quilby::server {
namespace {

constexpr size_t MAX_LINES = 200;

const SyncTable& txn_table() { return *snapshot_table("transactions"); }

}  // namespace

// The first bad item refuses the whole request. Two items naming the same variant stay two lines,
// and prices sent by the client are not read.
std::expected<std::vector<OrderLine>, HttpError> parse_order_lines(const json& body) {
    const auto items = body.find("items");
    if (items == body.end() || !items->is_array() || items->empty())
        return unprocessable("items wajib diisi");
    // 200 items pass, 201 are refused.
    if (items->size() > MAX_LINES) return unprocessable("Terlalu banyak item");
    std::vector<OrderLine> out;
    for (const auto& item : *items) {
        if (!item.is_object()) return bad_request("item harus objek");
        OrderLine line;
        line.variant_id = text_of(item, "variant_id");
        if (line.variant_id.empty()) return unprocessable("variant_id wajib diisi");
        auto qty = optional_number(item, "quantity");
        if (!qty) return std::unexpected(qty.error());
        // A missing quantity is refused like zero or a negative one; a fraction such as 0.5
        // passes.
        if (!*qty || **qty <= 0) return unprocessable("quantity harus lebih dari 0");
        line.quantity = **qty;
        if (const std::string notes = text_of(item, "notes"); !notes.empty()) line.notes = notes;
        out.push_back(std::move(line));
    }
    return out;
}

std::expected<void, HttpError> add_order_lines(Db& db, ChangeFeed& feed, const std::string& org_id,
                                               const std::string& outlet_id,
                                               const std::string& txn_id,
                                               const std::vector<OrderLine>& lines,
                                               const std::string& now_iso) {
    auto order = db.one(
        "SELECT COALESCE(MAX(sort_order), -1) FROM transaction_items WHERE transaction_id = ?",
        {txn_id});
    if (!order) return internal(order.error());
    int64_t sort = (*order)->integer(0);
    const SyncTable& items = *snapshot_table("transaction_items");
    for (const auto& line : lines) {
        std::string product = line.product_name;
        json variant_name = line.variant_name ? json(*line.variant_name) : json();
        json cost;
        // Stands for a line without a variant, which has no catalogue price to fall back on; its
        // cost stays null.
        double price = line.unit_price.value_or(0);
        // A line that names a variant must find it active, under an active product and in this
        // organisation, even when it brings its own name and price.
        if (!line.variant_id.empty()) {
            auto v = db.one(
                "SELECT p.name, v.variant_name, v.price, v.cost FROM product_variants v "
                "JOIN products p ON p.id = v.product_id WHERE v.id = ? AND v.org_id = ? AND "
                "v.is_active = 1 AND p.is_active = 1",
                {line.variant_id, org_id});
            if (!v) return internal(v.error());
            if (!*v) return unprocessable("Varian tidak ditemukan: " + line.variant_id);
            // What the line brings wins over the catalogue, field by field. The cost is taken from
            // the catalogue regardless.
            if (product.empty()) product = (*v)->text(0);
            if (!line.variant_name) variant_name = (*v)->null(1) ? json() : json((*v)->text(1));
            if (!line.unit_price) price = (*v)->real(2);
            cost = (*v)->real(3);
        }
        // Names, price and cost are copied into the line, so later catalogue changes do not alter
        // the order. The total is worked out per line: 1.5 at 10000 gives 15000.
        const json row = {{"id", random_uuid()},
                          {"transaction_id", txn_id},
                          {"variant_id", line.variant_id.empty() ? json() : json(line.variant_id)},
                          {"product_name", product},
                          {"variant_name", variant_name},
                          {"quantity", line.quantity},
                          {"unit_price", price},
                          {"total", whole_rupiah(price * line.quantity)},
                          {"cost", cost},
                          {"notes", line.notes ? json(*line.notes) : json()},
                          {"sort_order", ++sort}};
        if (auto r = write_row(db, items, row, org_id, outlet_id, now_iso); !r)
            return internal(r.error());
        // The feed is given just the id, so the row has to be written before this call.
        if (auto r = feed.row(items, row["id"].get<std::string>(), "insert", outlet_id); !r)
            return internal(r.error());
    }
    return {};
}

std::expected<void, HttpError> refresh_order_totals(Db& db, ChangeFeed& feed,
                                                    const std::string& org_id,
                                                    const std::string& outlet_id,
                                                    const std::string& txn_id) {
    // An order without lines sums to 0 rather than NULL.
    auto sum = db.one(
        "SELECT COALESCE(SUM(total), 0) FROM transaction_items WHERE transaction_id = ?", {txn_id});
    if (!sum) return internal(sum.error());
    auto tax = read_sales_tax(db, org_id, outlet_id);
    if (!tax) return std::unexpected(tax.error());
    const double subtotal = (*sum)->real(0);
    // Tax and total are both taken from the same subtotal. No discount is passed, so the stored
    // one stays.
    return set_order_totals(
        db, feed, outlet_id, txn_id,
        {.subtotal = subtotal, .tax = tax->tax_on(subtotal), .total = tax->total_of(subtotal)});
}

std::expected<void, HttpError> set_order_totals(Db& db, ChangeFeed& feed,
                                                const std::string& outlet_id,
                                                const std::string& txn_id, const OrderTotals& t) {
    // One clock value is drawn and used for both clock columns and the feed entry, so that the row
    // and its entry agree.
    const int64_t hlc = feed.draw();
    // A missing discount is bound as NULL and COALESCE keeps the stored amount; a discount of 0 is
    // a value and overwrites it.
    auto r = db.run(
        "UPDATE transactions SET subtotal = ?, discount_amount = COALESCE(?, discount_amount), "
        "tax_amount = ?, total = ?, "
        "hlc_timestamp = ?, crdt_clock = ? WHERE id = ?",
        {t.subtotal, t.discount ? SqlValue(*t.discount) : SqlValue(), t.tax, t.total, hlc, hlc,
         txn_id});
    if (!r) return internal(r.error());
    if (auto f = feed.row_at(txn_table(), txn_id, "update", outlet_id, hlc); !f)
        return internal(f.error());
    return {};
}

std::expected<std::string, HttpError> insert_pending_sale(Db& db, ChangeFeed& feed,
                                                          const Principal& p,
                                                          const PendingSale& sale, int64_t now_ms,
                                                          const std::string& now_iso) {
    // An empty id means a sale without a customer. One that is given must belong to the
    // organisation, or nothing is written.
    if (!sale.customer_id.empty()) {
        auto c = db.one("SELECT 1 FROM customers WHERE id = ? AND org_id = ?",
                        {sale.customer_id, p.org_id});
        if (!c) return internal(c.error());
        if (!*c) return unprocessable("Pelanggan tidak ditemukan");
    }
    const std::string id = random_uuid();
    const int64_t hlc = feed.draw();
    // Carries no money fields: subtotal, tax and total are for set_order_totals or
    // refresh_order_totals to write once the lines are known.
    const json row = {{"id", id},
                      {"org_id", p.org_id},
                      {"outlet_id", sale.outlet_id},
                      {"user_id", p.user_id},
                      {"customer_id", sale.customer_id.empty() ? json() : json(sale.customer_id)},
                      {"transaction_number", transaction_number(sale.outlet_code, now_ms)},
                      {"status", "pending"},
                      {"type", "sale"},
                      {"table_number", sale.table_number},
                      {"table_id", sale.table_id},
                      {"guest_count", sale.guest_count},
                      {"order_type", sale.order_type},
                      {"notes", sale.notes},
                      {"source", sale.source},
                      {"crdt_clock", hlc},
                      {"hlc_timestamp", hlc},
                      {"is_synced", 1},
                      {"created_at", now_iso}};
    if (auto r = write_row(db, txn_table(), row, p.org_id, std::nullopt, now_iso); !r)
        return internal(r.error());
    if (auto f = feed.row_at(txn_table(), id, "insert", sale.outlet_id, hlc); !f)
        return internal(f.error());
    return id;
}

// Answers the sale's outlet, which callers need for stock and feed entries. Finished sales get
// their own messages, and whatever other status is not "pending" falls to the general refusal.
std::expected<std::string, HttpError> pending_order_outlet(Db& db, const Principal& p,
                                                           const std::string& txn_id) {
    auto sale = load_sale_for(db, p, txn_id, SaleLookup{.other_outlet_forbidden = true});
    if (!sale) return std::unexpected(sale.error());
    const std::string& outlet = sale->outlet_id;
    const std::string& status = sale->status;
    if (status == "voided") return conflict("Transaksi sudah dibatalkan (voided)");
    if (status == "completed") return conflict("Transaksi sudah selesai");
    if (status != "pending")
        return conflict("Transaksi tidak dapat diubah (status " + status + ")");
    return outlet;
}

// Works in a fixed order: read the needs, check the stock, take it, close the sale, free the
// table. The stock of every line is checked before the first row is changed.
std::expected<void, HttpError> complete_order(Db& db, ChangeFeed& feed, const Principal& p,
                                              const std::string& txn_id, const std::string& now_iso,
                                              const Completion& how) {
    auto outlet = pending_order_outlet(db, p, txn_id);
    if (!outlet) return std::unexpected(outlet.error());

    // One stock row per variant, however many lines name it.
    auto lines = db.all(
        "SELECT variant_id, SUM(quantity), MIN(product_name) FROM transaction_items WHERE "
        "transaction_id = ? AND variant_id IS NOT NULL AND variant_id != '' GROUP BY variant_id",
        {txn_id});
    if (!lines) return internal(lines.error());
    struct Take {
        std::string item_id;
        double quantity;
    };
    // Collected first and applied in a second loop, so a shortage on the last variant is found
    // before stock has been taken for the earlier ones.
    std::vector<Take> takes;
    // The needs come summed by variant: two lines of 2 and 3 make one need of 5, checked against
    // the stock together. Checked one by one, both would pass with 4 in stock. Lines without a
    // variant are not in this list and take no stock.
    for (const auto& line : *lines) {
        auto stock = db.one(
            "SELECT id, quantity FROM inventory_items WHERE variant_id = ? AND outlet_id = ?",
            {line.text(0), *outlet});
        if (!stock) return internal(stock.error());
        if (!*stock) continue;  // not stocked at this outlet
        const double need = line.real(1);
        // The small margin absorbs rounding in fractional quantities: a need of
        // 0.30000000000000004 against a stock of 0.3 passes. With `clamp` the test is skipped and
        // the sale goes on.
        if (how.shortfall == StockShortfall::refuse && (*stock)->real(1) + 1e-9 < need)
            return std::unexpected(
                HttpError{409,
                          fmt::format("Stok tidak mencukupi untuk {} (tersisa {:g})", line.text(2),
                                      (*stock)->real(1)),
                          {{"code", "insufficient_stock"}, {"variant_id", line.text(0)}}});
        takes.push_back({(*stock)->text(0), need});
    }
    const SyncTable& inventory = *snapshot_table("inventory_items");
    for (const auto& take : takes) {
        // MAX stops the stock at 0: 3 in stock and 5 sold leaves 0, not -2. It also catches the
        // tiny negative the margin above can let through.
        auto r = db.run(
            "UPDATE inventory_items SET quantity = MAX(0, quantity - ?), updated_at = ? WHERE id "
            "= ?",
            {take.quantity, now_iso, take.item_id});
        if (!r) return internal(r.error());
        // Negative because goods leave the stock. The movement holds the quantity sold, so the
        // clamped case above records -5.
        if (auto m = record_stock_movement(db,
                                           {.item_id = take.item_id,
                                            .movement_type = "sale",
                                            .quantity = -take.quantity,
                                            .reference_id = txn_id,
                                            .user_id = p.user_id},
                                           now_iso);
            !m)
            return internal(m.error());
        if (auto f = feed.row(inventory, take.item_id, "update", *outlet, how.seen); !f)
            return internal(f.error());
    }

    // Drawn after the stock entries, with the device's clock value handed to the feed as for
    // those.
    const int64_t hlc = feed.draw(how.seen);
    // crdt_clock takes the largest of three values, so it cannot go back: 40 stored, 55 from the
    // device and 50 drawn gives 55. Repeating the status in WHERE lets the row count show whether
    // the sale was still pending.
    auto done = db.run(
        "UPDATE transactions SET status = 'completed', completed_at = ?, hlc_timestamp = ?, "
        "crdt_clock = MAX(crdt_clock, ?, ?), is_synced = 1 WHERE id = ? AND status = 'pending'",
        {how.completed_at.value_or(now_iso), hlc, how.crdt, hlc, txn_id});
    if (!done) return internal(done.error());
    if (*done != 1) return conflict("Transaksi sudah berubah");
    if (auto f = feed.row_at(txn_table(), txn_id, "update", *outlet, hlc); !f)
        return internal(f.error());

    // The table the order held waits for cleaning.
    auto table = db.all(
        "SELECT id FROM fnb_tables WHERE org_id = ? AND outlet_id = ? AND (current_transaction_id "
        "= ? OR id = (SELECT table_id FROM transactions WHERE id = ?))",
        {p.org_id, *outlet, txn_id, txn_id});
    if (!table) return internal(table.error());
    // A table matches when it points at this sale or when the sale names it, so it is found even
    // if just one of the two links was set. A sale without a table gives no rows, and completion
    // ends here.
    for (const auto& t : *table) {
        // Clearing the sale's id together with the status keeps the table from pointing at a
        // finished order.
        auto r = db.run(
            "UPDATE fnb_tables SET status = 'cleaning', current_transaction_id = NULL, "
            "updated_at = ? WHERE id = ?",
            {now_iso, t.text(0)});
        if (!r) return internal(r.error());
        if (auto f = feed.row(fnb_tables_table(), t.text(0), "update", *outlet); !f)
            return internal(f.error());
    }
    return {};
}

}  // namespace quilby::server
