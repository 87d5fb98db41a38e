/*
 * Carries online delivery and pickup orders from entry to a booked sale. Staff type them in
 * through create_order or inject_platform_order makes them up; both fill a Draft that insert_order
 * prices and stores as "new". Accepting one opens a pending sale with lines, payment and kitchen
 * ticket; completing it finishes and books that sale, and cancelling voids it while it is still
 * pending. Changes of status run inside order_step, one feed transaction each, and are written by
 * advance, which requires that the status is still the one loaded.
 */
#include "food_service/online_orders.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "accounting/sale_postings.hpp"
#include "api/cashier_common.hpp"
#include "api/change_feed.hpp"
#include "api/paging.hpp"
#include "cashier/kitchen_orders.hpp"
#include "cashier/kitchen_tickets.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "food_service/records.hpp"
#include "food_service/routes.hpp"
#include "sales/void_refund.hpp"

namespace quilby::server {
namespace {

// Caps the lines of a manual order; parse_items checks it before it reads any of them.
constexpr size_t MAX_ITEMS = 200;
constexpr int64_t DEFAULT_LIMIT = 100;

// The commission here is used only by inject_platform_order when its body gives no rate. A manual
// order without a rate is stored with 0, whatever its platform.
struct Platform {
    // The id is what orders store and what the payment uses as its method; the label appears in
    // the sale's notes.
    std::string_view id, label;
    double commission;  // the simulated platform's usual rate, in percent
};
constexpr std::array<Platform, 5> PLATFORMS{{{"gofood", "GoFood", 20},
                                             {"grabfood", "GrabFood", 20},
                                             {"shopeefood", "ShopeeFood", 20},
                                             {"manual", "Manual", 0},
                                             {"other", "Lainnya", 0}}};

// The pointer leads into the constant table, so it stays valid for the whole run. An unknown id
// gives null, which callers use as the check for a valid platform.
const Platform* platform_of(std::string_view id) {
    for (const auto& p : PLATFORMS)
        if (p.id == id) return &p;
    return nullptr;
}

// Narrower than platform_of: "manual" and "other" are known platforms, but no order can be
// injected for them.
bool delivery_platform(std::string_view id) {
    return id == "gofood" || id == "grabfood" || id == "shopeefood";
}

// summary starts its counts from this list and set_status checks requests against it. Being listed
// does not make a status reachable through set_status; STEPS decides that.
constexpr std::array<std::string_view, 8> STATUSES{
    "new", "accepted", "preparing", "ready", "picked_up", "completed", "rejected", "cancelled"};

// order_json uses this list both to build its SELECT and to turn the row into JSON, so each name
// must be a column of online_orders. The user ids in created_by and accepted_by are not among them
// and so are not answered.
constexpr std::array<std::string_view, 36> COLUMNS{"id",
                                                   "outlet_id",
                                                   "order_number",
                                                   "platform",
                                                   "order_type",
                                                   "status",
                                                   "customer_name",
                                                   "customer_phone",
                                                   "customer_address",
                                                   "customer_notes",
                                                   "driver_name",
                                                   "driver_phone",
                                                   "driver_vehicle",
                                                   "subtotal",
                                                   "delivery_fee",
                                                   "platform_fee",
                                                   "discount_amount",
                                                   "commission_rate",
                                                   "commission_amount",
                                                   "net_revenue",
                                                   "total",
                                                   "notes",
                                                   "transaction_id",
                                                   "created_at",
                                                   "accepted_at",
                                                   "accepted_by_name",
                                                   "preparing_at",
                                                   "ready_at",
                                                   "picked_up_at",
                                                   "completed_at",
                                                   "rejected_at",
                                                   "reject_reason",
                                                   "cancelled_at",
                                                   "cancel_reason",
                                                   "estimated_pickup_at",
                                                   "updated_at"};

// The line's notes are not listed here. order_json selects them right after these columns and
// reads them at index 7, the size of this array.
constexpr std::array<std::string_view, 7> ITEM_COLUMNS{
    "id", "variant_id", "product_name", "variant_name", "quantity", "unit_price", "total"};

// The steps the page offers after acceptance; each records its own time.
struct Step {
    // The stamp is placed in the SQL as a column name, so it must come from the table below and
    // not from a request.
    std::string_view from, to, stamp;
};
// A ready order may be completed directly or by way of "picked_up"; a preparing one must become
// ready first. "accepted", "rejected" and "cancelled" are no targets here, because each has a
// handler of its own.
constexpr std::array<Step, 5> STEPS{{{"accepted", "preparing", "preparing_at"},
                                     {"preparing", "ready", "ready_at"},
                                     {"ready", "picked_up", "picked_up_at"},
                                     {"ready", "completed", "completed_at"},
                                     {"picked_up", "completed", "completed_at"}}};

// A "new" order is missing because it is rejected rather than cancelled. Completed, rejected and
// cancelled orders are final.
bool cancellable(std::string_view status) {
    return status == "accepted" || status == "preparing" || status == "ready" ||
           status == "picked_up";
}

// Blank text is stored as NULL, so a field left empty and a field not sent look the same in the
// table.
SqlValue text_or_null(const std::string& v) { return v.empty() ? SqlValue() : SqlValue(v); }

// One line before it is stored. An empty variant_id stands for a line outside the catalogue, which
// lives on its product name and price alone.
struct DraftItem {
    std::string variant_id;
    std::string product_name;
    std::optional<std::string> variant_name;
    int64_t quantity = 1;
    // Price of one unit in whole rupiah; insert_order multiplies it by the quantity.
    int64_t unit_price = 0;
    std::optional<std::string> notes;
};

// What both ways of entering an order hand to insert_order. It holds inputs only: subtotal,
// commission, net and total are worked out on insertion, so they cannot disagree with the lines.
struct Draft {
    std::string outlet_id, platform = "manual", order_type = "delivery";
    std::string customer_name, customer_phone, customer_address, customer_notes;
    std::string driver_name, driver_phone, driver_vehicle, notes;
    int64_t delivery_fee = 0, platform_fee = 0, discount = 0;
    double commission_rate = 0;
    std::optional<std::string> estimated_pickup_at;
    // Set by create_order only; an injected order has no user behind it and stores NULL.
    std::optional<std::string> created_by;
    std::vector<DraftItem> items;
};

// A missing amount counts as 0, while a negative one is refused with the field's name in the
// message.
std::expected<int64_t, HttpError> whole_amount(const json& body, const char* key) {
    auto v = optional_number(body, key);
    if (!v) return std::unexpected(v.error());
    if (*v && **v < 0) return unprocessable(std::string(key) + " tidak boleh negatif");
    return static_cast<int64_t>(whole_rupiah(v->value_or(0)));
}

// Stops at the first faulty line, and create_order calls it before opening its transaction, so a
// refused body leaves nothing stored.
std::expected<std::vector<DraftItem>, HttpError> parse_items(const json& body) {
    const auto items = body.find("items");
    if (items == body.end() || !items->is_array() || items->empty())
        return unprocessable("items wajib diisi");
    if (items->size() > MAX_ITEMS) return unprocessable("Terlalu banyak item");
    std::vector<DraftItem> out;
    for (const auto& item : *items) {
        if (!item.is_object()) return bad_request("item harus objek");
        DraftItem d;
        // Only read here; whether the variant exists in the organisation is checked by
        // insert_order, which has the database at hand.
        d.variant_id = trim(text_of(item, "variant_id"));
        d.product_name = trim(text_of(item, "product_name"));
        if (d.product_name.empty()) return unprocessable("Nama produk wajib diisi");
        if (const std::string v = trim(text_of(item, "variant_name")); !v.empty())
            d.variant_name = v;
        auto qty = optional_number(item, "quantity");
        if (!qty) return std::unexpected(qty.error());
        // Comparing with the floor refuses fractions: 2.5 differs from 2. A missing quantity, 0
        // and negative numbers are refused as well, not replaced by 1.
        if (!*qty || **qty < 1 || **qty != std::floor(**qty))
            return unprocessable("quantity harus bilangan bulat minimal 1");
        d.quantity = static_cast<int64_t>(**qty);
        auto price = optional_number(item, "unit_price");
        if (!price) return std::unexpected(price.error());
        // The price must be sent, since it is not looked up in the catalogue even when a variant
        // is named. 0 is accepted, which allows a free line.
        if (!*price || **price < 0) return unprocessable("unit_price wajib, 0 atau lebih");
        d.unit_price = static_cast<int64_t>(whole_rupiah(**price));
        if (const std::string n = trim(text_of(item, "notes")); !n.empty()) d.notes = n;
        out.push_back(std::move(d));
    }
    return out;
}

// What a manual order's body gives; the outlet is checked by the caller.
std::expected<Draft, HttpError> parse_manual(const json& body) {
    Draft d;
    d.platform = trim(text_of(body, "platform"));
    if (d.platform.empty()) d.platform = "manual";
    if (!platform_of(d.platform)) return unprocessable("Platform tidak dikenal");
    d.order_type = trim(text_of(body, "order_type"));
    if (d.order_type.empty()) d.order_type = "delivery";
    if (d.order_type != "delivery" && d.order_type != "pickup")
        return unprocessable("order_type harus delivery atau pickup");
    // Each pair ties a body key to the Draft member it fills. All of them are optional; blanks
    // stay empty strings here and become NULL on insertion.
    for (auto [key, field] : std::initializer_list<std::pair<const char*, std::string*>>{
             {"customer_name", &d.customer_name},
             {"customer_phone", &d.customer_phone},
             {"customer_address", &d.customer_address},
             {"customer_notes", &d.customer_notes},
             {"driver_name", &d.driver_name},
             {"driver_phone", &d.driver_phone},
             {"notes", &d.notes}})
        *field = trim(text_of(body, key));
    auto fee = whole_amount(body, "delivery_fee");
    if (!fee) return std::unexpected(fee.error());
    d.delivery_fee = *fee;
    auto rate = optional_number(body, "commission_rate");
    if (!rate) return std::unexpected(rate.error());
    // No rate means 0 %, also for the delivery platforms; the usual rates in PLATFORMS are not
    // applied to typed-in orders.
    d.commission_rate = rate->value_or(0);
    if (d.commission_rate < 0 || d.commission_rate > 100)
        return unprocessable("commission_rate harus 0 sampai 100");
    auto items = parse_items(body);
    if (!items) return std::unexpected(items.error());
    d.items = std::move(*items);
    return d;
}

// Builds "ONL-", eight digits for the day, a hyphen and eight characters from a random UUID, 21
// characters in all. The day is the UTC one, so it can differ from the outlet's local date. No
// counter is read; telling apart two orders of one day rests on the random part.
std::string order_number(int64_t now_ms) {
    std::string day = iso_utc(now_ms).substr(0, 10);
    std::erase(day, '-');
    std::string tail = random_uuid().substr(0, 8);
    // The parameter is an unsigned char because std::toupper is undefined for negative values
    // other than EOF.
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return "ONL-" + day + "-" + tail;
}

// Writes the order and its lines; answers its id.
std::expected<std::string, HttpError> insert_order(Db& db, const std::string& org_id,
                                                   const Draft& d, int64_t now_ms) {
    const std::string now = iso_utc(now_ms);
    int64_t subtotal = 0;
    for (const auto& item : d.items) {
        // Matching on the organisation as well refuses a variant that belongs to another one.
        // Lines without a variant skip the check.
        if (!item.variant_id.empty()) {
            auto v = db.one("SELECT 1 FROM product_variants WHERE id = ? AND org_id = ?",
                            {item.variant_id, org_id});
            if (!v) return internal(v.error());
            if (!*v) return unprocessable("Varian tidak ditemukan: " + item.variant_id);
        }
        subtotal += item.unit_price * item.quantity;
    }
    // Commission is taken on the goods alone, not on the fees. Two items at 25,000 make a subtotal
    // of 50,000; at 20 % the commission is 10,000 and the net 40,000.
    const int64_t commission = platform_commission(subtotal, d.commission_rate);
    // What the customer pays. With the 50,000 above, a delivery fee of 12,000, a platform fee of
    // 2,000 and no discount, it is 64,000.
    const int64_t total = subtotal + d.delivery_fee + d.platform_fee - d.discount;
    const std::string id = random_uuid();
    // Columns and values pair up by position. The status is written as the literal 'new', so 27
    // columns take 26 bound values; a new column needs its placeholder and its value at the same
    // place.
    auto r = db.run(
        "INSERT INTO online_orders (id, org_id, outlet_id, order_number, platform, order_type, "
        "status, customer_name, customer_phone, customer_address, customer_notes, driver_name, "
        "driver_phone, driver_vehicle, subtotal, delivery_fee, platform_fee, discount_amount, "
        "commission_rate, commission_amount, net_revenue, total, notes, created_by, created_at, "
        "estimated_pickup_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 'new', ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {id,
         org_id,
         d.outlet_id,
         order_number(now_ms),
         d.platform,
         d.order_type,
         text_or_null(d.customer_name),
         text_or_null(d.customer_phone),
         text_or_null(d.customer_address),
         text_or_null(d.customer_notes),
         text_or_null(d.driver_name),
         text_or_null(d.driver_phone),
         text_or_null(d.driver_vehicle),
         subtotal,
         d.delivery_fee,
         d.platform_fee,
         d.discount,
         d.commission_rate,
         commission,
         subtotal - commission,
         total,
         text_or_null(d.notes),
         d.created_by,
         now,
         d.estimated_pickup_at,
         now});
    if (!r) return internal(r.error());
    // Numbers the lines from 0 in the order they were given, which the later queries sort by.
    int64_t sort = 0;
    for (const auto& item : d.items) {
        // Names and price are copied into the line, so the stored order does not depend on later
        // changes to the catalogue.
        auto line = db.run(
            "INSERT INTO online_order_items (id, order_id, variant_id, product_name, "
            "variant_name, quantity, unit_price, total, notes, sort_order) VALUES (?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?)",
            {random_uuid(), id, item.variant_id.empty() ? SqlValue() : SqlValue(item.variant_id),
             item.product_name, item.variant_name, item.quantity, item.unit_price,
             item.unit_price * item.quantity, item.notes, sort++});
        if (!line) return internal(line.error());
    }
    return id;
}

// Checks the organisation but not the user's outlets. read_order and order_step therefore call
// load_order first, and list_orders passes only ids from the outlet it has filtered on.
std::expected<json, HttpError> order_json(Db& db, const std::string& org_id, const std::string& id,
                                          bool with_items) {
    auto row =
        db.one("SELECT " + column_list(COLUMNS) + " FROM online_orders WHERE id = ? AND org_id = ?",
               {id, org_id});
    if (!row) return internal(row.error());
    if (!*row) return not_found("Order tidak ditemukan");
    json order = record_json(COLUMNS, **row);
    // The lines are loaded even when they are not wanted in the answer, because their number is.
    auto items = db.all("SELECT " + column_list(ITEM_COLUMNS) +
                            ", notes FROM online_order_items WHERE order_id = ? ORDER BY "
                            "sort_order, id",
                        {id});
    if (!items) return internal(items.error());
    // Counts lines, not pieces: a single line with quantity 3 gives 1.
    order["item_count"] = items->size();
    if (with_items) {
        json list = json::array();
        for (const auto& it : *items) {
            json item = record_json(ITEM_COLUMNS, it);
            item["notes"] =
                it.null(ITEM_COLUMNS.size()) ? json() : json(it.text(ITEM_COLUMNS.size()));
            list.push_back(std::move(item));
        }
        order["items"] = std::move(list);
    }
    return order;
}

// The order as it stood when the step began. Handlers judge the step by this status, and advance
// demands the same one when it writes.
struct Order {
    std::string id, outlet_id, status, platform, order_type, number, customer_name;
    // Empty until the order is accepted; open_sale fills the column behind it.
    std::optional<std::string> transaction_id;
    int64_t subtotal = 0, discount = 0, commission = 0, net = 0;
    double rate = 0;
};

// An order of the organisation at an outlet the user works in.
std::expected<Order, HttpError> load_order(Db& db, const Principal& p, const std::string& id) {
    // An order of another organisation is reported as not found, one at an outlet closed to the
    // user as forbidden. A missing customer name is read as an empty string, which sale_notes
    // tests for.
    auto row = db.one(
        "SELECT id, outlet_id, status, platform, order_type, order_number, "
        "COALESCE(customer_name, ''), transaction_id, subtotal, discount_amount, "
        "commission_amount, net_revenue, commission_rate FROM online_orders WHERE id = ? AND "
        "org_id = ?",
        {id, p.org_id});
    if (!row) return internal(row.error());
    if (!*row) return not_found("Order tidak ditemukan");
    const Row& r = **row;
    auto ok = user_has_outlet(db, p, r.text(1));
    if (!ok) return std::unexpected(ok.error());
    if (!*ok) return forbidden("Anda tidak punya akses ke outlet ini");
    // Filled by position: the SELECT above lists its columns in the order of the struct's fields.
    // A new field must be added at the same place in all three.
    return Order{r.text(0),     r.text(1),     r.text(2),     r.text(3),    r.text(4),
                 r.text(5),     r.text(6),     r.opt_text(7), r.integer(8), r.integer(9),
                 r.integer(10), r.integer(11), r.real(12)};
}

// How the orders page reads an online sale: "[GoFood] ONL-… | commission | net | customer".
std::string sale_notes(const Order& o) {
    // A platform id that is not in the table is shown under the label for "other".
    const Platform* p = platform_of(o.platform);
    // The :g format drops needless decimals, so rates read "20%" and "12.5%".
    std::string notes = fmt::format(
        "[{}] {} | Komisi {:g}%: {} | Net: {}", p ? p->label : "Lainnya", o.number, o.rate,
        rupiah_text(static_cast<double>(o.commission)), rupiah_text(static_cast<double>(o.net)));
    // The customer comes last because it is the one optional part; the parts before it keep their
    // places with or without a name.
    if (!o.customer_name.empty()) notes += " | " + o.customer_name;
    return notes;
}

// The accepted order as the kitchen and the books see it: a pending sale of the outlet with the
// order's own lines and prices, paid by the platform.
std::expected<TicketChange, HttpError> open_sale(Db& db, ChangeFeed& feed, const Principal& p,
                                                 const Order& o, int64_t now_ms,
                                                 const std::string& now) {
    // A missing outlet row gives an empty code here and does not stop the sale.
    auto code = db.one("SELECT code FROM outlets WHERE id = ?", {o.outlet_id});
    if (!code) return internal(code.error());
    // Only pickup orders are renamed, to "takeaway". Table and guest fields are null, since no one
    // is seated, and the source "online" marks where the sale came from.
    auto txn = insert_pending_sale(
        db, feed, p,
        PendingSale{.outlet_id = o.outlet_id,
                    .outlet_code = *code ? (*code)->text(0) : "",
                    .customer_id = {},
                    .order_type = o.order_type == "pickup" ? "takeaway" : "delivery",
                    .table_number = json(),
                    .table_id = json(),
                    .guest_count = json(),
                    .notes = sale_notes(o),
                    .source = "online"},
        now_ms, now);
    if (!txn) return std::unexpected(txn.error());
    // Lines are taken from the stored order, so the sale keeps the names and prices agreed then,
    // even if the catalogue has changed since. A line without a variant passes on an empty id.
    auto items = db.all(
        "SELECT COALESCE(variant_id, ''), product_name, variant_name, quantity, unit_price, notes "
        "FROM online_order_items WHERE order_id = ? ORDER BY sort_order, id",
        {o.id});
    if (!items) return internal(items.error());
    std::vector<OrderLine> lines;
    for (const auto& it : *items)
        lines.push_back({.variant_id = it.text(0),
                         .quantity = it.real(3),
                         .notes = it.opt_text(5),
                         .unit_price = it.real(4),
                         .product_name = it.text(1),
                         .variant_name = it.opt_text(2)});
    if (auto r = add_order_lines(db, feed, p.org_id, o.outlet_id, *txn, lines, now); !r)
        return std::unexpected(r.error());
    // The sale covers the goods only; delivery and platform fees stay on the online order. The
    // earlier example with a total of 64,000 becomes a sale of 50,000. A discount above the
    // subtotal, say 60,000 against 50,000, gives 0 and not a negative total.
    const double total = static_cast<double>(std::max<int64_t>(0, o.subtotal - o.discount));
    if (auto r = set_order_totals(db, feed, o.outlet_id, *txn,
                                  {.subtotal = static_cast<double>(o.subtotal),
                                   .discount = static_cast<double>(o.discount),
                                   .tax = 0,
                                   .total = total});
        !r)
        return std::unexpected(r.error());
    // A sale of 0 gets no payment row. Otherwise one payment covers it in full, with the platform
    // as its method and the order number as its reference. It is already "completed" while the
    // sale itself stays pending until the order is completed.
    if (total > 0) {
        const SyncTable& payments = *snapshot_table("payments");
        const std::string pay = random_uuid();
        const json row = {{"id", pay},
                          {"transaction_id", *txn},
                          {"method", o.platform},
                          {"amount", total},
                          {"received_amount", total},
                          {"change_amount", 0},
                          {"reference_id", o.number},
                          {"status", "completed"},
                          {"created_at", now}};
        if (auto r = write_row(db, payments, row, p.org_id, o.outlet_id, now); !r)
            return internal(r.error());
        if (auto f = feed.row(payments, pay, "insert", o.outlet_id); !f) return internal(f.error());
    }
    // This link is how cancel_order and set_status later find the sale to void or to complete.
    auto tied = db.run("UPDATE online_orders SET transaction_id = ? WHERE id = ?", {*txn, o.id});
    if (!tied) return internal(tied.error());
    // Comes last, once the sale has its lines and totals. What it returns travels through
    // accept_order to order_step, which announces it after the commit.
    return sync_kitchen_ticket(db, p.org_id, o.outlet_id, *txn, now_ms, now);
}

Outcome list_orders(Services& s, Exchange& ex, const Principal& p) {
    auto scope = outlet_scope(s, ex, p, ScopeRule{true, false});
    if (!scope) return std::unexpected(scope.error());
    auto paging = parse_paging(ex, DEFAULT_LIMIT);
    if (!paging) return std::unexpected(paging.error());
    // Starts at FROM because read_page takes the selected columns, this part and the ordering
    // separately.
    std::string where = " FROM online_orders WHERE org_id = ? AND outlet_id = ?";
    SqlArgs args{p.org_id, *scope->outlet_id};
    // An empty filter is no filter: the page sends every one of them, set or not.
    if (const std::string st = trim(ex.query_value("status").value_or("")); !st.empty()) {
        where += " AND status = ?";
        args.emplace_back(st);
    }
    if (const std::string pf = trim(ex.query_value("platform").value_or("")); !pf.empty()) {
        where += " AND platform = ?";
        args.emplace_back(pf);
    }
    // One search text is matched against number, name and phone, so its pattern is bound three
    // times. The ESCAPE clause names the backslash as escape character, which lets a pattern hold
    // a literal % or _.
    if (const std::string q = trim(ex.query_value("search").value_or("")); !q.empty()) {
        where +=
            " AND (order_number LIKE ? ESCAPE '\\' OR customer_name LIKE ? ESCAPE '\\' OR "
            "customer_phone LIKE ? ESCAPE '\\')";
        for (int i = 0; i < 3; ++i) args.emplace_back(like_pattern(q));
    }
    return s.store.read([&](Db& db) -> Outcome {
        // Orders created at the same moment fall back to rowid, so their order is fixed between
        // pages. Only ids are selected; order_json then reads each order in full and leaves the
        // lines out.
        auto page =
            read_page(db, "SELECT id", where, args, "created_at DESC, rowid DESC", *paging,
                      [&](const Row& r) { return order_json(db, p.org_id, r.text(0), false); });
        if (!page) return std::unexpected(page.error());
        return Reply::of(*page);
    });
}

Outcome summary(Services& s, Exchange& ex, const Principal& p) {
    auto scope = outlet_scope(s, ex, p, ScopeRule{true, false});
    if (!scope) return std::unexpected(scope.error());
    return s.store.read([&](Db& db) -> Outcome {
        // Counts orders of all days; there is no date limit. GROUP BY returns only statuses that
        // occur.
        auto rows = db.all(
            "SELECT status, COUNT(*) FROM online_orders WHERE org_id = ? AND outlet_id = ? GROUP "
            "BY status",
            {p.org_id, *scope->outlet_id});
        if (!rows) return internal(rows.error());
        json out = {{"total", 0}};
        // Every known status starts at 0, so the answer has the same keys for an outlet with no
        // orders at all.
        for (const auto& st : STATUSES) out[std::string(st)] = 0;
        int64_t total = 0;
        for (const auto& r : *rows) {
            out[r.text(0)] = r.integer(1);
            total += r.integer(1);
        }
        out["total"] = total;
        return Reply::of(out);
    });
}

Outcome read_order(Services& s, Exchange& ex, const Principal& p) {
    const std::string id = ex.params.at("id");
    return s.store.read([&](Db& db) -> Outcome {
        // Called for its checks alone: organisation, existence and the user's outlet. The order
        // itself is then read for the answer in the same read.
        if (auto o = load_order(db, p, id); !o) return std::unexpected(o.error());
        auto order = order_json(db, p.org_id, id, true);
        if (!order) return std::unexpected(order.error());
        return Reply::of(*order);
    });
}

Outcome create_order(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto outlet = write_outlet(s, ex, p, *body);
    if (!outlet) return std::unexpected(outlet.error());
    auto draft = parse_manual(*body);
    if (!draft) return std::unexpected(draft.error());
    // Set from the outlet that write_outlet settled on, since parse_manual does not read one from
    // the body.
    draft->outlet_id = *outlet;
    draft->created_by = p.user_id;
    const int64_t now = s.now();
    // A plain store write without the change feed: the order is not a sale yet, and its sale
    // enters the feed on acceptance. Reading the order back inside the write answers exactly what
    // was stored.
    auto made = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        auto id = insert_order(db, p.org_id, *draft, now);
        if (!id) return std::unexpected(id.error());
        return order_json(db, p.org_id, *id, true);
    });
    if (!made) return std::unexpected(made.error());
    return Reply::of(*made, 201);
}

// One step of an order in one feed transaction; the kitchen hears what it changed after the
// commit.
template <class F>
Outcome order_step(Services& s, const Principal& p, const std::string& id, F&& step) {
    const int64_t now_ms = s.now();
    const std::string now = iso_utc(now_ms);
    // Starts out empty and is replaced by what the step returns. Steps that leave the kitchen
    // untouched return an empty change, and that too is handed to announce_ticket.
    TicketChange ticket;
    auto done = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            // Loaded inside the write transaction, so the status that the step judges belongs to
            // the same transaction as its update.
            auto order = load_order(db, p, id);
            if (!order) return std::unexpected(order.error());
            auto changed = step(db, feed, *order, now_ms, now);
            if (!changed) return std::unexpected(changed.error());
            ticket = *changed;
            // Done here for every step, so the handlers need not set it. It comes before
            // order_json, so the answer already shows the new time and status.
            auto updated =
                db.run("UPDATE online_orders SET updated_at = ? WHERE id = ?", {now, id});
            if (!updated) return internal(updated.error());
            return order_json(db, p.org_id, id, true);
        });
    if (!done) return std::unexpected(done.error());
    announce_ticket(s, ticket);
    return Reply::of(*done);
}

// The given arguments belong to the placeholders in sets, which come first in the statement; the
// new status, the id and the old status must follow in this order. The sets text goes into the SQL
// as it is, so it has to be fixed text with one placeholder per argument.
std::expected<void, HttpError> advance(Db& db, const Order& o, std::string_view to,
                                       const std::string& sets, SqlArgs args) {
    args.emplace_back(std::string(to));
    args.emplace_back(o.id);
    args.emplace_back(o.status);
    auto r = db.run("UPDATE online_orders SET " + sets + ", status = ? WHERE id = ? AND status = ?",
                    args);
    if (!r) return internal(r.error());
    // No row matches when the status is no longer the one loaded, and the step ends in a conflict
    // instead of overwriting the other change.
    if (*r != 1) return conflict("Order sudah berubah");
    return {};
}

// Holds an error on every call. Its value type is void, so handlers take the error out and wrap it
// in their own result type.
std::expected<void, HttpError> refused(const Order& o, std::string_view to) {
    return conflict(fmt::format("Order {} tidak bisa menjadi {}", o.status, to));
}

// Only a new order passes, so accepting twice is refused and cannot open a second sale. The status
// is moved before the sale is opened, and both stand or fall together in the transaction of
// order_step.
Outcome accept_order(Services& s, Exchange& ex, const Principal& p) {
    return order_step(
        s, p, ex.params.at("id"),
        [&](Db& db, ChangeFeed& feed, const Order& o, int64_t now_ms,
            const std::string& now) -> std::expected<TicketChange, HttpError> {
            if (o.status != "new") return std::unexpected(refused(o, "accepted").error());
            if (auto r = advance(db, o, "accepted",
                                 "accepted_at = ?, accepted_by = ?, accepted_by_name = ?",
                                 {now, p.user_id, p.name});
                !r)
                return std::unexpected(r.error());
            return open_sale(db, feed, p, o, now_ms, now);
        });
}

Outcome reject_order(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    const std::string reason = trim(text_of(*body, "reason"));
    // A reason is required here, unlike in cancel_order, which puts in a default text.
    if (reason.empty()) return unprocessable("Alasan penolakan wajib diisi");
    return order_step(s, p, ex.params.at("id"),
                      [&](Db& db, ChangeFeed&, const Order& o, int64_t,
                          const std::string& now) -> std::expected<TicketChange, HttpError> {
                          if (o.status != "new")
                              return std::unexpected(refused(o, "rejected").error());
                          if (auto r = advance(db, o, "rejected",
                                               "rejected_at = ?, reject_reason = ?", {now, reason});
                              !r)
                              return std::unexpected(r.error());
                          // A new order has neither sale nor kitchen ticket yet, so there is
                          // nothing to void and nothing to announce.
                          return TicketChange{};
                      });
}

// Ends an accepted order and undoes its sale. The order is marked first, the sale voided if it is
// still pending, and the kitchen told last.
Outcome cancel_order(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    std::string reason = trim(text_of(*body, "reason"));
    if (reason.empty()) reason = "Dibatalkan";
    return order_step(
        s, p, ex.params.at("id"),
        [&](Db& db, ChangeFeed& feed, const Order& o, int64_t,
            const std::string& now) -> std::expected<TicketChange, HttpError> {
            if (!cancellable(o.status)) return std::unexpected(refused(o, "cancelled").error());
            if (auto r = advance(db, o, "cancelled", "cancelled_at = ?, cancel_reason = ?",
                                 {now, reason});
                !r)
                return std::unexpected(r.error());
            if (!o.transaction_id) return TicketChange{};
            // Only a pending sale is voided. One in another state is left as it is, and the order
            // is cancelled all the same.
            auto sale = db.one("SELECT status FROM transactions WHERE id = ?", {*o.transaction_id});
            if (!sale) return internal(sale.error());
            // The kitchen may have dropped it already.
            if (*sale && (*sale)->text(0) == "pending")
                if (auto v = correct_sale(db, feed, s, p, *o.transaction_id,
                                          {.kind = Correction::void_sale,
                                           .reason = "Order online dibatalkan: " + reason,
                                           .by_order_flow = true},
                                          now);
                    !v)
                    return std::unexpected(v.error());
            // Looked up even if the sale had already been voided, so the kitchen streams hear of
            // the cancellation either way. A sale without a ticket ends with an empty change.
            auto ticket = db.one("SELECT id FROM kitchen_tickets WHERE transaction_id = ?",
                                 {*o.transaction_id});
            if (!ticket) return internal(ticket.error());
            if (!*ticket) return TicketChange{};
            return TicketChange{p.org_id,          o.outlet_id, (*ticket)->text(0),
                                *o.transaction_id, false,       true};
        });
}

// Handles the plain steps after acceptance. An unknown status is unprocessable, while a known one
// that does not follow from the current status is a conflict: "accepted" passes the first check,
// but no entry in STEPS leads to it.
Outcome set_status(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto to = text_field(*body, "status");
    if (!to) return std::unexpected(to.error());
    if (std::find(STATUSES.begin(), STATUSES.end(), *to) == STATUSES.end())
        return unprocessable("Status tidak dikenal");
    return order_step(
        s, p, ex.params.at("id"),
        [&](Db& db, ChangeFeed& feed, const Order& o, int64_t,
            const std::string& now) -> std::expected<TicketChange, HttpError> {
            // Both ends must match, since "ready" has two ways on and "completed" can be reached
            // from two statuses.
            const auto step = std::find_if(STEPS.begin(), STEPS.end(), [&](const Step& st) {
                return st.from == o.status && st.to == *to;
            });
            if (step == STEPS.end()) return std::unexpected(refused(o, *to).error());
            if (auto r = advance(db, o, step->to, std::string(step->stamp) + " = ?", {now}); !r)
                return std::unexpected(r.error());
            // Preparing, ready and picked up only stamp the order. Only completion goes on to the
            // sale, and only if there is one.
            if (step->to != "completed" || !o.transaction_id) return TicketChange{};
            // The food has left with the driver: stock that ran short stops at 0 rather than
            // holding the order back.
            if (auto r = complete_order(db, feed, p, *o.transaction_id, now,
                                        {.shortfall = StockShortfall::clamp});
                !r)
                return std::unexpected(r.error());
            // Booking follows completion of the sale, in the same transaction. If it fails, the
            // order's new status and the completed sale are not kept either.
            if (auto b = book_sale(db, feed, p.org_id, *o.transaction_id, now); !b)
                return std::unexpected(b.error());
            return TicketChange{};
        });
}

}  // namespace

// Gives the commission in whole rupiah, with halves rounded away from zero. The product is held in
// 128 bits, because at 100 % a 64-bit value would overflow from a subtotal of roughly 92 billion.
int64_t platform_commission(int64_t subtotal, double rate_percent) {
    // In millionths of a percent, so that 12.5 % of 10,001 is exactly 1,250.125 before rounding.
    const auto rate = static_cast<__int128>(std::llround(rate_percent * 1'000'000));
    const __int128 scaled = static_cast<__int128>(subtotal) * rate;
    // One million for the scaled rate times one hundred for the percent.
    constexpr __int128 unit = 100'000'000;
    // Integer division cuts towards zero, so half a unit with the sign of the value is added
    // first. For 10,001 at 12.5 %, 125,012,500,000 plus 50,000,000 divides to 1,250; for 10,004
    // the exact 1,250.5 becomes 1,251.
    const __int128 half = scaled >= 0 ? unit / 2 : -(unit / 2);
    return static_cast<int64_t>((scaled + half) / unit);
}

// Makes an order as if a delivery platform had sent it, filling in sample details the body leaves
// out. There is no signed-in user, so the organisation is taken from the outlet's row. The order
// ends as "new", just like a typed-in one, and goes through the same steps.
std::expected<json, HttpError> inject_platform_order(Services& s, const json& body) {
    Draft d;
    d.platform = trim(text_of(body, "platform"));
    if (!delivery_platform(d.platform))
        return unprocessable("platform harus gofood, grabfood atau shopeefood");
    d.outlet_id = trim(text_of(body, "outlet_id"));
    if (d.outlet_id.empty()) return unprocessable("outlet_id wajib diisi");
    d.order_type = trim(text_of(body, "order_type"));
    if (d.order_type.empty()) d.order_type = "delivery";
    if (d.order_type != "delivery" && d.order_type != "pickup")
        return unprocessable("order_type harus delivery atau pickup");
    auto rate = optional_number(body, "commission_rate");
    if (!rate) return std::unexpected(rate.error());
    // The lookup cannot give null here, because the check above lets through only ids that are in
    // PLATFORMS. A rate of 0 in the body is kept; only a missing one is replaced.
    d.commission_rate = rate->value_or(platform_of(d.platform)->commission);
    d.customer_name = trim(text_of(body, "customer_name"));
    if (d.customer_name.empty()) d.customer_name = "Budi Santoso";
    d.customer_phone = "081298765432";
    // A pickup order has no address, no driver and no delivery fee, so those fields stay empty or
    // 0.
    if (d.order_type == "delivery") {
        d.customer_address = "Jl. Kemang Raya 12, Jakarta Selatan";
        d.driver_name = "Agus Driver";
        d.driver_phone = "081311112222";
        d.driver_vehicle = "Honda Beat B 1234 XYZ";
        d.delivery_fee = 12000;
    }
    d.platform_fee = 2000;
    const int64_t now = s.now();
    // Fifteen minutes, or 900,000 ms, after the order's creation.
    d.estimated_pickup_at = iso_utc(now + 15 * 60'000);
    return s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        auto outlet = db.one("SELECT org_id FROM outlets WHERE id = ?", {d.outlet_id});
        if (!outlet) return internal(outlet.error());
        if (!*outlet) return not_found("Outlet tidak ditemukan");
        // Variants are looked up under this organisation and the order is stored under it, so
        // outlet, lines and order belong together.
        const std::string org_id = (*outlet)->text(0);
        json items = body.value("items", json::array());
        if (!items.is_array()) return bad_request("items harus daftar");
        // A missing list and an empty one are treated alike.
        if (items.empty()) {
            // The outlet's two best-stocked variants, one each.
            auto stocked = db.all(
                "SELECT variant_id FROM inventory_items WHERE outlet_id = ? ORDER BY quantity "
                "DESC, id LIMIT 2",
                {d.outlet_id});
            if (!stocked) return internal(stocked.error());
            for (const auto& v : *stocked)
                items.push_back({{"variant_id", v.text(0)}, {"quantity", 1}});
        }
        for (const auto& item : items) {
            const std::string variant = text_of(item, "variant_id");
            // Name and price come from the catalogue, not from the body. The online price is
            // preferred, and the normal price is used where none is set.
            auto v = db.one(
                "SELECT p.name, v.variant_name, COALESCE(v.online_price, v.price) FROM "
                "product_variants v JOIN products p ON p.id = v.product_id WHERE v.id = ? AND "
                "v.org_id = ?",
                {variant, org_id});
            if (!v) return internal(v.error());
            if (!*v) return unprocessable("Varian tidak ditemukan: " + variant);
            auto qty = optional_int(item, "quantity");
            if (!qty) return std::unexpected(qty.error());
            // A missing quantity counts as 1, and 0 or a negative number is raised to 1, whereas
            // parse_items refuses such values.
            DraftItem line{.variant_id = variant,
                           .product_name = (*v)->text(0),
                           .variant_name = (*v)->opt_text(1),
                           .quantity = std::max<int64_t>(1, qty->value_or(1)),
                           .unit_price = static_cast<int64_t>(whole_rupiah((*v)->real(2)))};
            if (const std::string n = text_of(item, "notes"); !n.empty()) line.notes = n;
            d.items.push_back(std::move(line));
        }
        // Reached when no items were sent and the outlet has no inventory rows to pick from.
        if (d.items.empty()) return unprocessable("items wajib diisi");
        auto id = insert_order(db, org_id, d, now);
        if (!id) return std::unexpected(id.error());
        return order_json(db, org_id, *id, true);
    });
}

// Accepting, rejecting and cancelling have routes of their own because they need more than a time
// stamp: a sale, a reason or a void. The status route covers the steps in between and completion.
void register_online_order_routes(Api& api) {
    api.authed({
        {http::verb::get, "/online-orders", list_orders},
        {http::verb::get, "/online-orders/summary", summary},
        {http::verb::get, "/online-orders/:id", read_order},
        {http::verb::post, "/online-orders", create_order},
        {http::verb::post, "/online-orders/:id/accept", accept_order},
        {http::verb::post, "/online-orders/:id/reject", reject_order},
        {http::verb::post, "/online-orders/:id/cancel", cancel_order},
        {http::verb::put, "/online-orders/:id/status", set_status},
    });
}

}  // namespace quilby::server
