// Purchase orders of an outlet: a draft gathers its lines, an owner-PIN approval (asked of
// every role) releases it, ordering marks it sent, and each delivery raises the raw materials'
// stock, in their own units, and books what arrived (DR 1400 Persediaan / CR 2100 Utang
// Dagang). The sums are the server's: total = subtotal + tax - discount.
#include <fmt/format.h>

#include <array>
#include <cmath>

#include "accounting/chart.hpp"
#include "api/approval_guard.hpp"
#include "api/cashier_common.hpp"
#include "api/paging.hpp"
#include "api/scope.hpp"
#include "catalogue/stock_documents.hpp"
#include "catalogue/stock_movements.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "food_service/records.hpp"
#include "supply/material_stock.hpp"
#include "supply/record_fields.hpp"
#include "supply/routes.hpp"
#include "supply/units.hpp"

namespace quilby::server {
namespace {

// The JSON keys for the fields of SELECT, matched by position: a column added, dropped or moved in
// one must change in the other at the same place.
constexpr std::array<std::string_view, 24> COLUMNS{"id",
                                                   "outlet_id",
                                                   "outlet_name",
                                                   "po_number",
                                                   "supplier_id",
                                                   "supplier_name",
                                                   "status",
                                                   "payment_status",
                                                   "order_date",
                                                   "expected_date",
                                                   "received_date",
                                                   "notes",
                                                   "subtotal",
                                                   "tax_amount",
                                                   "discount_amount",
                                                   "total",
                                                   "created_by_name",
                                                   "approved_by_name",
                                                   "approved_at",
                                                   "ordered_at",
                                                   "cancelled_at",
                                                   "created_at",
                                                   "updated_at",
                                                   "item_count"};

// The supplier's present name wins over the one stored on the order; the stored copy shows when
// the supplier row is gone. Lines are counted in a subquery so that joining them doesn't repeat
// the order's row.
constexpr std::string_view SELECT =
    "SELECT po.id, po.outlet_id, o.name, po.po_number, po.supplier_id, COALESCE(s.name, "
    "po.supplier_name), po.status, po.payment_status, po.order_date, po.expected_date, "
    "po.received_date, po.notes, po.subtotal, po.tax_amount, po.discount_amount, po.total, "
    "po.created_by_name, po.approved_by_name, po.approved_at, po.ordered_at, po.cancelled_at, "
    "po.created_at, po.updated_at, (SELECT COUNT(*) FROM purchase_order_items it WHERE "
    "it.purchase_order_id = po.id)";
// Kept apart from SELECT because list adds its filters to this part and hands the two to
// page_reply separately. The first placeholder is the organisation, so p.org_id must lead the
// arguments wherever this is used. The left joins keep an order whose supplier or outlet no longer
// exists.
constexpr std::string_view FROM =
    " FROM purchase_orders po LEFT JOIN suppliers s ON s.id = po.supplier_id LEFT JOIN outlets o "
    "ON o.id = po.outlet_id WHERE po.org_id = ?";

// Paired by position with the item query in order_json. "unit" is the unit the line was bought in,
// while "ingredient_unit" is the material's own present unit, null if the material is gone.
constexpr std::array<std::string_view, 9> ITEM_COLUMNS{
    "id",        "ingredient_id", "ingredient_name", "quantity",       "unit",
    "unit_cost", "total",         "received_qty",    "ingredient_unit"};

// What the steps need to know of an order before changing it. receipts is the number of deliveries
// booked so far, from which receive numbers the next one.
struct Order {
    std::string id, outlet_id, po_number, status;
    int64_t receipts = 0;
};

// Builds the full answer for one order: its header row, then its lines under "items". It checks
// the organisation but not the outlet, so callers go through visible_order first or, like create,
// have just made the order at an outlet they were granted.
std::expected<json, HttpError> order_json(Db& db, const Principal& p, const std::string& id) {
    auto row = db.one(std::string(SELECT) + std::string(FROM) + " AND po.id = ?", {p.org_id, id});
    if (!row) return internal(row.error());
    if (!*row) return not_found("PO tidak ditemukan");
    json out = record_json(COLUMNS, **row);
    // The rowid settles the order of lines created at the same moment, so they stay in the
    // sequence they were added.
    auto items = db.all(
        "SELECT it.id, it.ingredient_id, it.ingredient_name, it.quantity, it.unit, it.unit_cost, "
        "it.total, it.received_qty, i.unit FROM purchase_order_items it LEFT JOIN ingredients i "
        "ON i.id = it.ingredient_id WHERE it.purchase_order_id = ? ORDER BY it.created_at, "
        "it.rowid",
        {id});
    if (!items) return internal(items.error());
    json list = json::array();
    for (const auto& r : *items) list.push_back(record_json(ITEM_COLUMNS, r));
    out["items"] = std::move(list);
    return out;
}

// An order of the organisation at an outlet the user works in.
std::expected<Order, HttpError> visible_order(Db& db, const Principal& p, const std::string& id) {
    auto row = db.one(
        "SELECT id, outlet_id, po_number, status, receipt_count FROM purchase_orders WHERE id = ? "
        "AND org_id = ?",
        {id, p.org_id});
    if (!row) return internal(row.error());
    if (!*row) return not_found("PO tidak ditemukan");
    auto ok = user_has_outlet(db, p, (*row)->text(1));
    if (!ok) return std::unexpected(ok.error());
    // An order at an outlet closed to the user gets the same answer as an unknown id, so its
    // existence isn't revealed.
    if (!*ok) return not_found("PO tidak ditemukan");
    const Row& r = **row;
    return Order{r.text(0), r.text(1), r.text(2), r.text(3), r.integer(4)};
}

// Brings the order's sums in line with its item rows. It must follow each insert or delete of a
// line, in the same write, or the stored subtotal and total go stale. An order with no lines gets
// a subtotal of 0 instead of null.
std::expected<void, HttpError> recompute(Db& db, const std::string& id, const std::string& now) {
    auto r = db.run(
        "UPDATE purchase_orders SET subtotal = (SELECT COALESCE(SUM(total), 0) FROM "
        "purchase_order_items WHERE purchase_order_id = ?), updated_at = ? WHERE id = ?",
        {id, now, id});
    if (!r) return internal(r.error());
    // A second statement is needed: within one UPDATE, SQLite evaluates the right-hand sides with
    // the old column values, so the total would be built from the previous subtotal. With a
    // subtotal of 100000, tax of 11000 and discount of 1000, the total becomes 110000.
    auto t = db.run(
        "UPDATE purchase_orders SET total = subtotal + tax_amount - discount_amount WHERE id = ?",
        {id});
    if (!t) return internal(t.error());
    return {};
}

json list_json(const Row& r) { return record_json(COLUMNS, r); }

// Builds one WHERE clause from the outlet scope and the optional filters. Placeholders are bound
// by position, so each piece of SQL and its arguments must be added in the same order. Empty
// filters are left out.
Outcome list(Services& s, Exchange& ex, const Principal& p) {
    auto paging = parse_paging(ex);
    if (!paging) return std::unexpected(paging.error());
    auto scope = outlet_scope(s, ex, p, ScopeRule{true, true});
    if (!scope) return std::unexpected(scope.error());
    SqlArgs args{p.org_id};
    std::string where = std::string(FROM) + scope->sql("po.outlet_id", args);
    // Search text may match the order number, the supplier's name as displayed, or the notes. The
    // ESCAPE clause goes with like_pattern, which prepares the text for LIKE.
    if (const std::string q = trim(ex.query_value("search").value_or("")); !q.empty()) {
        where +=
            " AND (po.po_number LIKE ? ESCAPE '\\' OR COALESCE(s.name, po.supplier_name) LIKE ? "
            "ESCAPE '\\' OR po.notes LIKE ? ESCAPE '\\')";
        // One argument for each of the three LIKE placeholders above.
        for (int i = 0; i < 3; ++i) args.emplace_back(like_pattern(q));
    }
    if (const std::string st = ex.query_value("status").value_or(""); !st.empty()) {
        where += " AND po.status = ?";
        args.emplace_back(st);
    }
    if (const std::string sup = ex.query_value("supplier_id").value_or(""); !sup.empty()) {
        where += " AND po.supplier_id = ?";
        args.emplace_back(sup);
    }
    // Newest first; the rowid breaks ties between orders with the same creation time, so that they
    // don't shift between pages.
    return page_reply(s, SELECT, where, args, "po.created_at DESC, po.rowid DESC", *paging,
                      list_json);
}

Outcome read(Services& s, Exchange& ex, const Principal& p) {
    // The access check and the order are read within one store read, and the order is loaded by
    // the id that passed the check.
    return s.store.read([&](Db& db) -> Outcome {
        auto order = visible_order(db, p, ex.params.at("id"));
        if (!order) return std::unexpected(order.error());
        auto out = order_json(db, p, order->id);
        if (!out) return std::unexpected(out.error());
        return Reply::of(*out);
    });
}

// The optional fields taken from the request. The supplier and the outlet are handled apart in
// create because they need checks against the database, and the sums other than tax and discount
// are not accepted at all.
constexpr FieldSpec CREATE_FIELDS[] = {
    {"order_date", FieldKind::date},
    {"expected_date", FieldKind::date},
    {"notes", FieldKind::text},
    {"tax_amount", FieldKind::number},
    {"discount_amount", FieldKind::number},
};

// Checks the request before opening the write, then inserts an order without lines and answers it
// through order_json with status 201. The lines come later through add_item.
Outcome create(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    const auto sup = body->find("supplier_id");
    // A missing or null supplier passes here and is answered below as not chosen; a value of
    // another type is a malformed request.
    if (sup != body->end() && !sup->is_null() && !sup->is_string())
        return bad_request("supplier_id harus berupa teks");
    const std::string supplier = trim(text_of(*body, "supplier_id"));
    if (supplier.empty()) return unprocessable("Supplier wajib dipilih");
    auto fields = record_changes(*body, CREATE_FIELDS);
    if (!fields) return std::unexpected(fields.error());
    auto outlet = write_outlet(s, ex, p, *body);
    if (!outlet) return std::unexpected(outlet.error());
    const int64_t now_ms = s.now();
    const std::string now = iso_utc(now_ms), id = random_uuid();
    auto made = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        // The supplier must belong to the very outlet the order is written for, not just to the
        // organisation. The join also brings the outlet's time zone, used for the default order
        // date.
        auto named = db.one(
            "SELECT s.name, o.timezone FROM suppliers s JOIN outlets o ON o.id = s.outlet_id "
            "WHERE s.id = ? AND s.org_id = ? AND s.outlet_id = ?",
            {supplier, p.org_id, *outlet});
        if (!named) return internal(named.error());
        if (!*named) return unprocessable("Supplier tidak ditemukan");
        // The number is taken inside the same write as the insert, so that no other write can come
        // between choosing it and storing it.
        auto number =
            next_document_code(db, "purchase_orders", "PO", p.org_id, *outlet, now_ms, "po_number");
        if (!number) return std::unexpected(number.error());
        std::string order_date = text_value(*fields, "order_date");
        // Without a date in the request, the order is dated by the outlet's local business day and
        // not by the UTC timestamp.
        if (order_date.empty()) order_date = business_date(now_ms, (*named)->text(1));
        // Looks the amount up with find so that an absent one becomes 0; the sums in recompute
        // would turn null if tax or discount were null.
        auto number_of = [&](const char* key) {
            const auto it = fields->find(key);
            return it == fields->end() ? SqlValue(0) : it->second;
        };
        // Tax and discount are rounded to whole amounts on the way in, so a tax of 1100.4 is
        // stored as 1100. The supplier's name is copied so the order can still show it after the
        // supplier is gone.
        auto r = db.run(
            "INSERT INTO purchase_orders (id, org_id, outlet_id, po_number, supplier_id, "
            "supplier_name, order_date, expected_date, notes, tax_amount, discount_amount, "
            "created_by, created_by_name, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
            "?, round(?), round(?), ?, ?, ?, ?)",
            {id, p.org_id, *outlet, *number, supplier, (*named)->text(0), order_date,
             (*fields)["expected_date"], (*fields)["notes"], number_of("tax_amount"),
             number_of("discount_amount"), p.user_id, p.name, now, now});
        if (!r) return internal(r.error());
        // Fills in the total even though there are no lines yet: with tax of 5000 and discount of
        // 2000, the new order's total is 3000.
        if (auto sums = recompute(db, id, now); !sums) return std::unexpected(sums.error());
        return order_json(db, p, id);
    });
    if (!made) return std::unexpected(made.error());
    return Reply::of(*made, 201);
}

// One step of an order that is in one of `from`: the change, then the order as it stands.
template <class F>
Outcome step(Services& s, Exchange& ex, const Principal& p,
             std::initializer_list<std::string_view> from, F&& change) {
    // The status is read and checked in the same write as the change, so two requests can't both
    // act on the same earlier status. The change gets the order as it was before; the answer is
    // read again afterwards and shows the new state.
    auto done = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            auto order = visible_order(db, p, ex.params.at("id"));
            if (!order) return std::unexpected(order.error());
            if (std::find(from.begin(), from.end(), order->status) == from.end())
                return conflict("PO berstatus " + order->status + " tidak bisa diproses");
            if (auto r = change(db, feed, *order); !r) return std::unexpected(r.error());
            return order_json(db, p, order->id);
        });
    if (!done) return std::unexpected(done.error());
    return Reply::of(*done);
}

using Step = std::expected<void, HttpError>;

// Adds a line to a draft. The request is checked before the write is opened; the material is
// looked up inside it, because the outlet it must belong to is known from the order.
Outcome add_item(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    const std::string ingredient = trim(text_of(*body, "ingredient_id"));
    if (ingredient.empty()) return unprocessable("Bahan baku wajib dipilih");
    auto quantity = optional_number(*body, "quantity");
    if (!quantity) return std::unexpected(quantity.error());
    // A missing quantity and one of 0 or less get the same answer. The cost below differs: left
    // out, it counts as 0, and 0 is allowed.
    if (!*quantity || **quantity <= 0) return unprocessable("Jumlah harus lebih dari 0");
    auto cost = optional_number(*body, "unit_cost");
    if (!cost) return std::unexpected(cost.error());
    if (cost->value_or(0) < 0) return bad_request("unit_cost tidak valid");
    const auto unit_in = body->find("unit");
    if (unit_in != body->end() && !unit_in->is_null() && !unit_in->is_string())
        return bad_request("unit harus berupa teks");
    const std::string unit = trim(text_of(*body, "unit"));
    const std::string now = iso_utc(s.now());
    return step(s, ex, p, {"draft"}, [&](Db& db, ChangeFeed&, const Order& order) -> Step {
        auto m = db.one(
            "SELECT name, unit FROM ingredients WHERE id = ? AND org_id = ? AND "
            "outlet_id = ?",
            {ingredient, p.org_id, order.outlet_id});
        if (!m) return internal(m.error());
        if (!*m) return unprocessable("Bahan baku tidak ditemukan di outlet PO ini");
        // The line's unit comes from the request, else from the material, else it is "pcs". It may
        // differ from the material's unit; the conversion waits until the goods arrive, in
        // in_material_unit.
        std::string line_unit = unit.empty() ? (*m)->text(1) : unit;
        if (line_unit.empty()) line_unit = "pcs";
        const double price = cost->value_or(0);
        // The total is worked out from the rounded quantity, so it agrees with what is stored, and
        // is itself rounded to a whole amount: 1.25 at 1333 gives 1666.25, stored as 1666. The
        // material's name is copied because later messages and lists still need it once the
        // material is deleted.
        auto r = db.run(
            "INSERT INTO purchase_order_items (id, purchase_order_id, ingredient_id, "
            "ingredient_name, quantity, unit, unit_cost, total, created_at) VALUES (?, ?, ?, ?, ?, "
            "?, ?, round(? * ?), ?)",
            {random_uuid(), order.id, ingredient, (*m)->text(0), to_thousandths(**quantity),
             line_unit, price, to_thousandths(**quantity), price, now});
        if (!r) return internal(r.error());
        return recompute(db, order.id, now);
    });
}

Outcome remove_item(Services& s, Exchange& ex, const Principal& p) {
    const std::string item = ex.params.at("item_id");
    const std::string now = iso_utc(s.now());
    return step(s, ex, p, {"draft"}, [&](Db& db, ChangeFeed&, const Order& order) -> Step {
        // Matching on the order as well as the item keeps the path's order id binding: a line of
        // another order is not deleted but reported as not found.
        auto r = db.run("DELETE FROM purchase_order_items WHERE id = ? AND purchase_order_id = ?",
                        {item, order.id});
        if (!r) return internal(r.error());
        // The statement's result is the number of rows deleted, so 0 means the item isn't on this
        // order.
        if (*r == 0) return not_found("Item tidak ditemukan");
        return recompute(db, order.id, now);
    });
}

// Moves a draft to approved, after which add_item and remove_item refuse it, since both accept
// drafts alone. The grant is used inside the write, after step has checked the status, so an order
// that is not a draft is refused before the grant is touched.
Outcome approve(Services& s, Exchange& ex, const Principal& p) {
    const std::string now = iso_utc(s.now());
    return step(s, ex, p, {"draft"}, [&](Db& db, ChangeFeed&, const Order& order) -> Step {
        // Every role goes through the PIN: only a grant from a PIN check approves.
        if (auto ok = use_grant(db, s, p, PURCHASE_ORDER_APPROVAL); !ok) {
            // The error is copied and just its message replaced, so whatever else it carries still
            // reaches the client.
            HttpError e = ok.error();
            e.message = "Persetujuan PO butuh PIN Owner / Manager";
            return std::unexpected(e);
        }
        auto r = db.run(
            "UPDATE purchase_orders SET status = 'approved', approved_by_name = ?, approved_at = "
            "?, updated_at = ? WHERE id = ?",
            {p.name, now, now, order.id});
        if (!r) return internal(r.error());
        return {};
    });
}

// Shared by the steps that change nothing but the status and one timestamp. step refuses the order
// unless its status is `from`.
Outcome mark(Services& s, Exchange& ex, const Principal& p, std::string_view from,
             std::string_view to, std::string_view stamp) {
    const std::string now = iso_utc(s.now());
    return step(s, ex, p, {from}, [&](Db& db, ChangeFeed&, const Order& order) -> Step {
        // A column name can't be bound as a parameter, so stamp is formatted into the SQL. It must
        // stay a column name fixed in the code, as in both callers, and never come from a request.
        // The values are still bound.
        auto r = db.run(fmt::format("UPDATE purchase_orders SET status = ?, {} = ?, updated_at = ? "
                                    "WHERE id = ?",
                                    stamp),
                        {to, now, now, order.id});
        if (!r) return internal(r.error());
        return {};
    });
}

Outcome place(Services& s, Exchange& ex, const Principal& p) {
    return mark(s, ex, p, "approved", "ordered", "ordered_at");
}

// Applies to approved orders alone: a draft is deleted through remove instead, and an order
// already sent can't be cancelled here.
Outcome cancel(Services& s, Exchange& ex, const Principal& p) {
    return mark(s, ex, p, "approved", "cancelled", "cancelled_at");
}

// Has its own write rather than going through step, because step answers with the order as it
// stands afterwards and here none is left.
Outcome remove(Services& s, Exchange& ex, const Principal& p) {
    auto done = s.store.write([&](Db& db) -> std::expected<void, HttpError> {
        auto order = visible_order(db, p, ex.params.at("id"));
        if (!order) return std::unexpected(order.error());
        if (order->status != "draft") return conflict("Hanya PO draft yang bisa dihapus");
        auto r = db.run("DELETE FROM purchase_orders WHERE id = ?", {order->id});
        if (!r) return internal(r.error());
        return {};
    });
    if (!done) return std::unexpected(done.error());
    return Reply::of({{"success", true}});
}

// One delivered line after parsing: the quantity is above what was sent as 0, still in the unit
// the line was ordered in, and rounded to thousandths.
struct Delivered {
    std::string item_id;
    double quantity = 0;
    std::optional<std::string> batch, expiry;
};

// Turns the request's items into the lines that did arrive, without touching the database; whether
// an item belongs to the order is checked in receive. One bad entry rejects the whole delivery.
std::expected<std::vector<Delivered>, HttpError> parse_delivery(const json& body) {
    const auto items = body.find("items");
    if (items == body.end() || !items->is_array()) return bad_request("items harus berupa daftar");
    static constexpr FieldSpec TEXTS[] = {{"batch_number", FieldKind::text},
                                          {"expiry_date", FieldKind::date}};
    std::vector<Delivered> out;
    for (const auto& it : *items) {
        if (!it.is_object()) return bad_request("items berisi data yang tidak valid");
        auto q = optional_number(it, "received_qty");
        if (!q) return std::unexpected(q.error());
        if (q->value_or(0) < 0) return bad_request("received_qty tidak boleh negatif");
        // A line left at 0 was not delivered this time.
        if (q->value_or(0) == 0) continue;
        auto texts = record_changes(it, TEXTS);
        if (!texts) return std::unexpected(texts.error());
        // An empty batch or expiry becomes no value, so the movement stores null and not an empty
        // text.
        auto opt = [&](const char* key) {
            const std::string v = text_value(*texts, key);
            return v.empty() ? std::nullopt : std::optional<std::string>(v);
        };
        out.push_back({trim(text_of(it, "item_id")), to_thousandths(**q), opt("batch_number"),
                       opt("expiry_date")});
    }
    // Reached by an empty list as well as by one where each line was 0. Without this, a delivery
    // of nothing would still raise the order's receipt count.
    if (out.empty()) return unprocessable("Tidak ada barang yang diterima");
    return out;
}

// The delivered quantity in the material's unit, and the note a conversion leaves.
struct Converted {
    // The factor is the number of material units in one purchase unit, and is empty when the two
    // units can't be converted. receive divides the price by it, so it has to travel with the
    // quantity.
    double quantity;
    std::optional<double> factor;
    std::optional<std::string> note;
};

Converted in_material_unit(double q, const std::string& unit, const std::string& material_unit) {
    const auto f = purchase_factor(unit, material_unit);
    // Units without a known factor don't stop the delivery: the number is taken over unchanged,
    // and the note tells the reader of the movement that no conversion took place.
    if (!f)
        return {q, std::nullopt,
                fmt::format("Satuan {} tidak terkonversi ke {}: dicatat tanpa konversi", unit,
                            material_unit)};
    // Equal units need no arithmetic and leave no note.
    if (*f == 1) return {q, f, std::nullopt};
    return {to_thousandths(q * *f), f,
            fmt::format("{} {} = {} {}", to_thousandths(q), unit, to_thousandths(q * *f),
                        material_unit)};
}

// Takes in one delivery in a single write. Each line moves its material's stock and raises its
// received quantity; then the order's status and receipt count are set, one journal entry is
// booked for the whole delivery, and the movements are linked to it. A received order accepts no
// further delivery, as its status is not among those allowed.
Outcome receive(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto delivered = parse_delivery(*body);
    if (!delivered) return std::unexpected(delivered.error());
    const int64_t now_ms = s.now();
    const std::string now = iso_utc(now_ms);
    return step(
        s, ex, p, {"ordered", "partial"},
        [&](Db& db, ChangeFeed& feed, const Order& order) -> Step {
            // The worth of the whole delivery, summed over its lines for one entry; moved collects
            // the movement ids to link once that entry exists.
            double value = 0;
            std::vector<std::string> moved;
            for (const auto& d : *delivered) {
                // The price and unit come from the order's line, not from the delivery request,
                // and the line must belong to this order.
                auto line = db.one(
                    "SELECT ingredient_id, ingredient_name, unit, unit_cost FROM "
                    "purchase_order_items WHERE id = ? AND purchase_order_id = ?",
                    {d.item_id, order.id});
                if (!line) return internal(line.error());
                if (!*line) return unprocessable("Item tidak ditemukan di PO ini");
                const Row& l = **line;
                // A line can outlive its material, but then there is no stock to raise; the name
                // copied onto the line tells the user which one it was.
                if (l.null(0)) return unprocessable("Bahan baku " + l.text(1) + " sudah dihapus");
                auto m = visible_material(db, p, l.text(0));
                if (!m) return std::unexpected(m.error());
                const double unit_cost = l.real(3);
                const Converted c = in_material_unit(d.quantity, l.text(2), m->unit);
                // Quantity and cost are converted in opposite directions so that the worth holds.
                // For 2 units at 15000 with a factor of 1000, the movement records 2000 at 15
                // each, and both come to 30000. Without a factor, the price stays as it is, like
                // the quantity.
                auto id = move_material(db, p, *m,
                                        {.movement_type = "receive",
                                         .quantity = c.quantity,
                                         .unit_cost = c.factor ? unit_cost / *c.factor : unit_cost,
                                         .batch_number = d.batch,
                                         .expiry_date = d.expiry,
                                         .reference = order.po_number,
                                         .purchase_order_id = order.id,
                                         .notes = c.note},
                                        now);
                if (!id) return std::unexpected(id.error());
                moved.push_back(*id);
                // Uses the delivered quantity with the ordered price, both in the purchase unit,
                // so the rounding of the converted quantity doesn't reach the books.
                value += d.quantity * unit_cost;
                // Adds to what earlier deliveries brought, in the line's unit and not the
                // material's, because it is compared with the ordered quantity below.
                auto up = db.run(
                    "UPDATE purchase_order_items SET received_qty = round(received_qty + ?, 3) "
                    "WHERE id = ?",
                    {d.quantity, d.item_id});
                if (!up) return internal(up.error());
            }
            auto zone = db.one("SELECT timezone FROM outlets WHERE id = ?", {order.outlet_id});
            if (!zone) return internal(zone.error());
            const std::string day =
                business_date(now_ms, *zone ? (*zone)->text(0) : DEFAULT_TIMEZONE);
            // Must follow the loop, since it compares the received quantities just raised. With 10
            // ordered, a delivery of 4 leaves the order 'partial'; 6 more make it 'received'. One
            // line still short keeps the whole order 'partial'. The date is that of the latest
            // delivery.
            auto up = db.run(
                "UPDATE purchase_orders SET status = CASE WHEN EXISTS (SELECT 1 FROM "
                "purchase_order_items WHERE purchase_order_id = ?1 AND received_qty < quantity) "
                "THEN 'partial' ELSE 'received' END, received_date = ?2, receipt_count = "
                "receipt_count + 1, updated_at = ?3 WHERE id = ?1",
                {order.id, day, now});
            if (!up) return internal(up.error());
            // Each delivery books once, under the order and its delivery's number.
            auto booked = book_stock_journal(
                db, feed, s, p,
                {.outlet_id = order.outlet_id,
                 .source_type = "purchase_receipt",
                 .source_id = order.id + ":" + std::to_string(order.receipts + 1),
                 .description = "Penerimaan barang " + order.po_number,
                 .debit = std::string(account::INVENTORY),
                 .credit = std::string(account::PAYABLE),
                 .amount = value});
            if (!booked) return std::unexpected(booked.error());
            // No entry is made when the worth rounds to 0, as with lines priced at 0; the
            // movements then stay without a journal.
            if (*booked)
                for (const auto& id : moved)
                    if (auto l = link_movement_journal(db, id, **booked); !l) return l;
            return {};
        });
}

}  // namespace

// Each handler registered here receives the authenticated user as its Principal. The names after a
// colon must match the keys the handlers read from ex.params: "id" and, for a line, "item_id".
void register_purchase_order_routes(Api& api) {
    api.authed({
        {http::verb::get, "/purchase-orders", list},
        {http::verb::post, "/purchase-orders", create},
        {http::verb::get, "/purchase-orders/:id", read},
        {http::verb::delete_, "/purchase-orders/:id", remove},
        {http::verb::post, "/purchase-orders/:id/items", add_item},
        {http::verb::post, "/purchase-orders/:id/items/:item_id/remove", remove_item},
        {http::verb::post, "/purchase-orders/:id/approve", approve},
        {http::verb::post, "/purchase-orders/:id/order", place},
        {http::verb::post, "/purchase-orders/:id/cancel", cancel},
        {http::verb::post, "/purchase-orders/:id/receive", receive},
    });
}

}  // namespace quilby::server
