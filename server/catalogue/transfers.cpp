// Stock transfers between two outlets of the organisation: a draft with its lines, an owner's
// approval, the dispatch that lowers the sender's stock and prices the lines, and the receipt
// that raises the receiver's stock by what arrived and books the shortfall as a loss (DR 5100
// HPP / CR 1400 Persediaan, at the sending outlet, whose books still hold the goods). Each
// change tells the organisation's open pages.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "accounting/chart.hpp"
#include "accounting/posting.hpp"
#include "api/cashier_common.hpp"
#include "api/change_feed.hpp"
#include "api/menu_rules.hpp"
#include "api/paging.hpp"
#include "api/scope.hpp"
#include "catalogue/routes.hpp"
#include "catalogue/stock_documents.hpp"
#include "catalogue/stock_movements.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "http/fields.hpp"

namespace quilby::server {
namespace {

// The menu screen that open_to checks; reads, the list and every write here pass through that
// check.
constexpr std::string_view SCREEN = "stockTransfer";
// Marks loss journals as coming from a transfer; the journal's source_id then holds the transfer's
// id.
constexpr std::string_view SOURCE = "stock_transfer";
// The path is draft, approved, in_transit, then received or partially_received. A transfer can be
// cancelled from draft or approved. The array itself serves the list's status filter; the steps
// compare against their own literals, so a new status has to be added in both places.
constexpr std::string_view STATUSES[] = {"draft",    "approved",           "in_transit",
                                         "received", "partially_received", "cancelled"};

using Step = std::expected<void, HttpError>;

// Columns are read by position, both in transfer_json and in the steps below, which take id, code,
// status, outlets and outlet names from 0 to 6. Inserting a column in the middle shifts all of
// those, so new ones belong at the end. The left joins keep a transfer whose outlet row is gone,
// with a null name.
constexpr std::string_view TRANSFER_COLUMNS =
    "SELECT t.id, t.code, t.status, t.from_outlet_id, f.name, t.to_outlet_id, d.name, t.notes, "
    "t.total_value, t.loss_value, t.created_at, t.approved_at, t.dispatched_at, "
    "t.expected_delivery, t.received_at, t.cancelled_at, t.cancel_reason, t.created_by_name, "
    "t.approved_by_name, t.dispatched_by_name, t.received_by_name, t.journal_id, t.updated_at, "
    "f.code, d.timezone FROM stock_transfers t LEFT JOIN outlets f ON f.id = t.from_outlet_id "
    "LEFT JOIN outlets d ON d.id = t.to_outlet_id";

// Expects a row of TRANSFER_COLUMNS. A draft has no code yet and answers an empty string there,
// while the other unset texts answer null.
json transfer_json(const Row& r) {
    return {{"id", r.text(0)},
            {"code", r.null(1) ? json("") : json(r.text(1))},
            {"status", r.text(2)},
            {"from_outlet_id", r.text(3)},
            {"from_outlet_name", text_or_null(r, 4)},
            {"to_outlet_id", r.text(5)},
            {"to_outlet_name", text_or_null(r, 6)},
            {"notes", text_or_null(r, 7)},
            {"total_value", money_json(r.real(8))},
            {"loss_value", money_json(r.real(9))},
            {"created_at", r.text(10)},
            {"approved_at", text_or_null(r, 11)},
            {"dispatched_at", text_or_null(r, 12)},
            {"expected_delivery", text_or_null(r, 13)},
            {"received_at", text_or_null(r, 14)},
            {"cancelled_at", text_or_null(r, 15)},
            {"cancel_reason", text_or_null(r, 16)},
            {"created_by_name", text_or_null(r, 17)},
            {"approved_by_name", text_or_null(r, 18)},
            {"dispatched_by_name", text_or_null(r, 19)},
            {"received_by_name", text_or_null(r, 20)},
            {"journal_id", text_or_null(r, 21)},
            {"updated_at", r.text(22)}};
}

// Expects a row of lines_of. quantity_received goes through number_or_null, so a line that has not
// been received shows null, which differs from a received 0.
json line_json(const Row& r) {
    return {{"id", r.text(0)},
            {"variant_id", r.text(1)},
            {"product_name", r.text(2)},
            {"variant_name", text_or_null(r, 3)},
            {"sku", text_or_null(r, 4)},
            {"unit", r.text(5)},
            {"quantity_sent", money_json(r.real(6))},
            {"quantity_received", number_or_null(r, 7)},
            {"lost_qty", money_json(r.real(8))},
            {"unit_cost", money_json(r.real(9))},
            {"line_value", money_json(r.real(10))},
            {"notes", text_or_null(r, 11)}};
}

// The lines in the order they were entered, as create numbers sort_order from 0. dispatch and
// receive read these columns by position too: 1 is the variant, 6 the quantity sent, 9 the unit
// cost and 10 the line value.
std::expected<std::vector<Row>, HttpError> lines_of(Db& db, const std::string& id) {
    auto rows = db.all(
        "SELECT id, variant_id, product_name, variant_name, sku, unit, quantity_sent, "
        "quantity_received, lost_qty, unit_cost, line_value, notes FROM stock_transfer_items "
        "WHERE transfer_id = ? ORDER BY sort_order",
        {id});
    if (!rows) return internal(rows.error());
    return std::move(*rows);
}

std::expected<void, HttpError> open_to(Db& db, const Principal& p) {
    return screen_open(db, p, SCREEN);
}

// An outlet is the user's when the user may see it.
std::expected<bool, HttpError> sees(Db& db, const Principal& p, const std::string& outlet) {
    auto visible = visible_outlets(db, p);
    if (!visible) return std::unexpected(visible.error());
    return std::find(visible->begin(), visible->end(), outlet) != visible->end();
}

// The transfer when the user sees one of its two outlets; else it does not exist for them.
std::expected<Row, HttpError> visible_transfer(Db& db, const Principal& p, const std::string& id) {
    // The screen check comes before the lookup, so a user without the screen gets its refusal
    // whether or not the id exists.
    if (auto ok = open_to(db, p); !ok) return std::unexpected(ok.error());
    // Matching org_id as well makes another organisation's transfer answer as not found.
    auto row =
        db.one(std::string(TRANSFER_COLUMNS) + " WHERE t.id = ? AND t.org_id = ?", {id, p.org_id});
    if (!row) return internal(row.error());
    if (!*row) return not_found("Transfer tidak ditemukan");
    auto from = sees(db, p, (*row)->text(3));
    if (!from) return std::unexpected(from.error());
    auto to = sees(db, p, (*row)->text(5));
    if (!to) return std::unexpected(to.error());
    // Seeing one end is enough to read the transfer. Seeing neither gives the same answer as a
    // missing row, so the two cases cannot be told apart.
    if (!*from && !*to) return not_found("Transfer tidak ditemukan");
    return std::move(**row);
}

// Stricter than visible_transfer, which accepts either end: the steps name the one outlet that
// must be the user's. A failed lookup keeps its own error and is not turned into the refusal.
Step require_outlet(Db& db, const Principal& p, const std::string& outlet, std::string refusal) {
    auto mine = sees(db, p, outlet);
    if (!mine) return std::unexpected(mine.error());
    if (!*mine) return forbidden(std::move(refusal));
    return {};
}

json detail(const Row& transfer, const std::vector<Row>& lines) {
    json items = json::array();
    for (const auto& l : lines) items.push_back(line_json(l));
    return {{"transfer", transfer_json(transfer)}, {"items", std::move(items)}};
}

// Reads the transfer again through the same visibility checks. Called at the end of a write, on
// that write's Db, it answers the new status and amounts rather than the row the step started
// from.
std::expected<json, HttpError> reread(Db& db, const Principal& p, const std::string& id) {
    auto row = visible_transfer(db, p, id);
    if (!row) return std::unexpected(row.error());
    auto lines = lines_of(db, id);
    if (!lines) return std::unexpected(lines.error());
    return detail(*row, *lines);
}

// The event carries its type and no transfer id, so a listening page learns that something changed
// and has to fetch again to see what.
void announce_change(Services& s, const std::string& org_id) {
    s.hub.publish(org_id, {{"type", "stock_transfer.changed"}});
}

// One transaction over the visible transfer, with the change feed for the stock and journals it
// touches; the organisation hears of it after the commit. Answers the transfer with its lines
// and whatever `f` adds.
template <class F>
Outcome change(Services& s, Exchange& ex, const Principal& p, F&& f) {
    const std::string id = ex.params.at("id");
    json extra = json::object();
    auto done = write_with_feed(s, p.org_id,
                                [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
                                    // The transfer is read inside the transaction, so the status
                                    // that `f` checks belongs to the same unit of work as the
                                    // updates it makes.
                                    auto transfer = visible_transfer(db, p, id);
                                    if (!transfer) return std::unexpected(transfer.error());
                                    // `f` does the step's own checks and writes. Its error becomes
                                    // the result of the whole write, and neither the reread nor
                                    // the announcement happens.
                                    if (auto r = f(db, feed, *transfer, extra); !r)
                                        return std::unexpected(r.error());
                                    return reread(db, p, id);
                                });
    if (!done) return std::unexpected(done.error());
    announce_change(s, p.org_id);
    json answer = *done;
    // The extras land at the top level beside `transfer` and `items`; an extra with one of those
    // names would replace it.
    answer.update(extra);
    return Reply::of(answer);
}

Outcome list(Services& s, Exchange& ex, const Principal& p) {
    auto paging = parse_paging(ex, 50);
    if (!paging) return std::unexpected(paging.error());
    // Left out or empty, the direction means both: transfers that leave or reach the outlets in
    // scope.
    const std::string direction = ex.query_value("direction").value_or("");
    if (!direction.empty() && direction != "outgoing" && direction != "incoming")
        return bad_request("direction harus outgoing atau incoming");
    auto scope = outlet_scope(s, ex, p, ScopeRule{true, true});
    if (!scope) return std::unexpected(scope.error());
    // The direction is seen from the named outlet, or from the outlets the user may see.
    const std::vector<std::string> outlets =
        scope->outlet_id ? std::vector<std::string>{*scope->outlet_id}
                         : scope->visible.value_or(std::vector<std::string>{});
    // Arguments are bound by position, so they must be added in the order their question marks
    // appear in `where`: the organisation first, then the outlets, then the status.
    SqlArgs args{p.org_id};
    // Builds the condition and appends its arguments in one go, so a call whose text is dropped
    // would leave stray arguments behind. Two outlets give "column IN (?, ?)" and two more
    // arguments.
    auto among = [&](std::string_view column) {
        // Without outlets the condition is a plain 0, which is false for every row: the user gets
        // an empty page, and no empty IN list is built.
        if (outlets.empty()) return std::string("0");
        std::string marks;
        for (const auto& o : outlets) {
            marks += marks.empty() ? "?" : ", ?";
            args.emplace_back(o);
        }
        return std::string(column) + " IN (" + marks + ")";
    };
    std::string where = " WHERE t.org_id = ? AND ";
    if (direction == "outgoing")
        where += among("t.from_outlet_id");
    else if (direction == "incoming")
        where += among("t.to_outlet_id");
    else {
        // Either end may match, so the outlets are bound twice: with two outlets, five arguments
        // stand here, the organisation and then four ids.
        const std::string from = among("t.from_outlet_id");
        where += "(" + from + " OR " + among("t.to_outlet_id") + ")";
    }
    // An empty status means no filter, while an unknown one is refused rather than answered with
    // an empty page.
    if (auto status = ex.query_value("status"); status && !status->empty()) {
        if (std::find(std::begin(STATUSES), std::end(STATUSES), *status) == std::end(STATUSES))
            return bad_request("status tidak dikenal");
        where += " AND t.status = ?";
        args.emplace_back(*status);
    }
    return s.store.read([&](Db& db) -> Outcome {
        // The screen check needs the database, so it runs inside the read, after the query's
        // parameters have been checked.
        if (auto ok = open_to(db, p); !ok) return std::unexpected(ok.error());
        auto page = newest_first(
            db, {"stock_transfers", "t", TRANSFER_COLUMNS, where, args, transfer_json}, *paging);
        if (!page) return std::unexpected(page.error());
        return Reply::of(*page);
    });
}

Outcome read(Services& s, Exchange& ex, const Principal& p) {
    return s.store.read([&](Db& db) -> Outcome {
        auto answer = reread(db, p, ex.params.at("id"));
        if (!answer) return std::unexpected(answer.error());
        return Reply::of(*answer);
    });
}

// A checked line of the request: its variant is not empty and its quantity is above zero, already
// rounded to three decimals.
struct NewLine {
    std::string variant_id;
    double quantity = 0;
};

// The body is checked in full before the transaction opens; what depends on stored data (screen,
// outlets, variants) is checked inside it.
Outcome create(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    if (!body->is_object()) return bad_request("Body harus berupa objek");
    const std::string from = text_of(*body, "from_outlet_id"), to = text_of(*body, "to_outlet_id");
    if (from.empty() || to.empty()) return unprocessable("Pilih outlet asal & tujuan");
    if (from == to) return unprocessable("Outlet asal & tujuan tidak boleh sama");
    auto notes = optional_text(*body, "notes");
    if (!notes) return std::unexpected(notes.error());
    auto expected_in = optional_text(*body, "expected_delivery");
    if (!expected_in) return std::unexpected(expected_in.error());
    // An empty date is stored as null, so that a form field left blank is not refused by the date
    // check below.
    const std::optional<std::string> expected =
        expected_in->value_or("").empty() ? std::nullopt : *expected_in;
    if (expected && !is_calendar_date(*expected))
        return bad_request("expected_delivery harus tanggal YYYY-MM-DD");
    // Two different refusals: a value of the wrong type is a malformed request, while a missing,
    // null or empty list means that the user has not added a line yet.
    const auto items = body->find("items");
    if (items != body->end() && !items->is_null() && !items->is_array())
        return bad_request("items harus berupa daftar");
    if (items == body->end() || !items->is_array() || items->empty())
        return unprocessable("Tambah minimal 1 item");
    std::vector<NewLine> lines;
    // One line per variant is a rule the receipt depends on: receive finds the arrived quantity by
    // variant id and could not tell two lines of the same variant apart.
    std::set<std::string> seen;
    for (const auto& item : *items) {
        if (!item.is_object()) return bad_request("Setiap item harus berupa objek");
        NewLine line{text_of(item, "variant_id")};
        if (line.variant_id.empty()) return bad_request("variant_id wajib diisi");
        auto quantity = optional_number(item, "quantity_sent");
        if (!quantity) return std::unexpected(quantity.error());
        // Rounding comes before the test, so 0.0004 becomes 0 and is refused instead of being
        // stored as an empty line. A missing quantity takes the same way out.
        line.quantity = quantity->has_value() ? to_thousandths(**quantity) : 0;
        if (line.quantity <= 0 || line.quantity > 1e12) return unprocessable("Semua qty harus > 0");
        if (!seen.insert(line.variant_id).second)
            return unprocessable("Setiap produk cukup satu baris");
        lines.push_back(std::move(line));
    }
    const std::string now = iso_utc(s.now());
    const std::string id = random_uuid();
    auto done = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        if (auto ok = open_to(db, p); !ok) return std::unexpected(ok.error());
        // Both outlets must belong to the organisation. The count can reach 2 because equal ids
        // were refused above.
        auto known = db.one("SELECT COUNT(*) FROM outlets WHERE org_id = ? AND id IN (?, ?)",
                            {p.org_id, from, to});
        if (!known) return internal(known.error());
        if ((*known)->integer(0) != 2) return not_found("Outlet tidak ditemukan");
        // The sender must be one of the user's outlets. The receiver need not be: any other outlet
        // of the organisation will do.
        if (auto ok = require_outlet(db, p, from, "Transfer hanya dapat dibuat dari outlet Anda");
            !ok)
            return std::unexpected(ok.error());
        // The draft is stored without a code, which approve assigns, and without values, which
        // dispatch fills in.
        auto ins = db.run(
            "INSERT INTO stock_transfers (id, org_id, status, from_outlet_id, to_outlet_id, "
            "notes, expected_delivery, created_by, created_by_name, created_at, updated_at) "
            "VALUES (?, ?, 'draft', ?, ?, ?, ?, ?, ?, ?, ?)",
            {id, p.org_id, from, to, *notes, expected, p.user_id, p.name, now, now});
        if (!ins) return internal(ins.error());
        for (size_t i = 0; i < lines.size(); ++i) {
            // Names as the sender stocks them; the unit from its stock row.
            auto line = db.run(
                "INSERT INTO stock_transfer_items (id, transfer_id, variant_id, product_name, "
                "variant_name, sku, unit, quantity_sent, sort_order) SELECT ?, ?, v.id, p.name, "
                "v.variant_name, v.sku, COALESCE(i.unit, 'pcs'), ?, ? FROM product_variants v "
                "JOIN products p ON p.id = v.product_id LEFT JOIN inventory_items i ON "
                "i.variant_id = v.id AND i.outlet_id = ? WHERE v.id = ? AND p.org_id = ?",
                {random_uuid(), id, lines[i].quantity, static_cast<int64_t>(i), from,
                 lines[i].variant_id, p.org_id});
            if (!line) return internal(line.error());
            // The insert selects from the variant and its product, so no inserted row means that
            // the variant is unknown or belongs to another organisation. One such line refuses the
            // whole transfer.
            if (*line == 0) return not_found("Varian tidak ditemukan");
        }
        return reread(db, p, id);
    });
    if (!done) return std::unexpected(done.error());
    announce_change(s, p.org_id);
    json answer = *done;
    // The new id is also put at the top level, beside the transfer that contains it.
    answer["id"] = id;
    return Reply::of(answer, 201);
}

Outcome approve(Services& s, Exchange& ex, const Principal& p) {
    // The owner's decision, as the page shows it: by role, whatever the permissions say.
    const std::string role = p.role_key();
    // An admin passes as well as an owner. The role is known from the principal, so this refusal
    // comes before the transaction and before the transfer is looked up.
    if (role != "owner" && role != "admin")
        return forbidden("Hanya Owner yang dapat menyetujui transfer");
    return change(s, ex, p, [&](Db& db, ChangeFeed&, const Row& t, json&) -> Step {
        if (t.text(2) != "draft") return conflict("Hanya transfer draft yang dapat disetujui");
        // One reading of the clock serves both the code's business day and approved_at, so the two
        // cannot fall on either side of midnight.
        const int64_t now_ms = s.now();
        const std::string now = iso_utc(now_ms);
        // The number belongs to the sending outlet and the day of approval, not the day the draft
        // was made. Drafts that are dropped before approval therefore use up no number.
        auto code = next_document_code(db, "stock_transfers", "TRF", p.org_id, t.text(3), now_ms);
        if (!code) return std::unexpected(code.error());
        auto up = db.run(
            "UPDATE stock_transfers SET status = 'approved', code = ?, approved_at = ?, "
            "approved_by_name = ?, updated_at = ? WHERE id = ? AND status = 'draft'",
            {*code, now, p.name, now, t.text(0)});
        if (!up) return internal(up.error());
        return {};
    });
}

Outcome dispatch(Services& s, Exchange& ex, const Principal& p) {
    return change(s, ex, p, [&](Db& db, ChangeFeed& feed, const Row& t, json& extra) -> Step {
        // This also keeps a second dispatch from lowering the stock again, since the first one
        // leaves the transfer in_transit.
        if (t.text(2) != "approved")
            return conflict("Hanya transfer yang disetujui yang dapat dikirim");
        if (auto ok =
                require_outlet(db, p, t.text(3), "Transfer hanya dapat dikirim oleh outlet asal");
            !ok)
            return ok;
        // The code is set by now, because approve writes it together with the status required
        // above.
        const std::string id = t.text(0), from = t.text(3), code = t.text(1);
        const std::string now = iso_utc(s.now());
        // Each line at the sender's unit cost of now.
        auto priced = db.run(
            "UPDATE stock_transfer_items SET unit_cost = c.cost, line_value = round(quantity_sent "
            "* c.cost) FROM (SELECT v.id AS variant_id, " +
                std::string(UNIT_COST) +
                " AS cost FROM product_variants v LEFT JOIN outlet_products op ON op.variant_id = "
                "v.id AND op.outlet_id = ?) AS c WHERE stock_transfer_items.transfer_id = ? AND "
                "c.variant_id = stock_transfer_items.variant_id",
            {from, id});
        if (!priced) return internal(priced.error());
        // Read after the pricing, so that column 10 holds the line values just written. For
        // example, 2.5 at a cost of 1333 is 3332.5, stored as 3333.
        auto lines = lines_of(db, id);
        if (!lines) return std::unexpected(lines.error());
        double total = 0;
        for (const auto& l : *lines) {
            // The total adds up the rounded line values, so it agrees with the lines shown under
            // it.
            total += l.real(10);
            // The quantity is negated because change_stock adds what it is given: 2.5 sent is a
            // change of -2.5. Explicit notes are kept as they are, and the reference leads from
            // the stock history back to this transfer.
            auto moved = change_stock(db, feed,
                                      {.org_id = p.org_id,
                                       .variant_id = l.text(1),
                                       .outlet_id = from,
                                       .quantity = -l.real(6),
                                       .movement_type = "transfer_out",
                                       .notes = "Transfer " + code + " ke " + t.text(6),
                                       .reference_id = id,
                                       .user_id = p.user_id},
                                      now);
            if (!moved) return internal(moved.error());
        }
        // The status moves after all lines have left the stock, and an error on one of them
        // returns before reaching this.
        auto up = db.run(
            "UPDATE stock_transfers SET status = 'in_transit', total_value = ?, dispatched_at = ?, "
            "dispatched_by_name = ?, updated_at = ? WHERE id = ?",
            {total, now, p.name, now, id});
        if (!up) return internal(up.error());
        extra["total_value"] = money_json(total);
        return {};
    });
}

Outcome receive(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    // A body that is not an object is given the end iterator, so it falls into the same refusal as
    // a missing list.
    const auto items = body->is_object() ? body->find("items") : body->end();
    if (items == body->end() || !items->is_array()) return bad_request("items harus berupa daftar");
    // Keyed by variant to match the transfer's lines. If the body repeats a variant, its last
    // quantity counts.
    std::map<std::string, double> received;
    for (const auto& item : *items) {
        if (!item.is_object()) return bad_request("Setiap item harus berupa objek");
        const std::string variant = text_of(item, "variant_id");
        auto quantity = optional_number(item, "quantity_received");
        if (!quantity) return std::unexpected(quantity.error());
        // This tests whether a quantity was given, not its size: an explicit 0 is accepted and
        // means that nothing of the item arrived.
        if (variant.empty() || !*quantity)
            return unprocessable("Jumlah terima wajib diisi untuk setiap item");
        received[variant] = **quantity;
    }
    return change(s, ex, p, [&](Db& db, ChangeFeed& feed, const Row& t, json& extra) -> Step {
        // A receipt happens once: it leaves the transfer received or partially_received, so a
        // repeat is refused here before the stock could rise twice.
        if (t.text(2) != "in_transit") return conflict("Transfer tidak sedang dalam perjalanan");
        if (auto ok = require_outlet(db, p, t.text(5),
                                     "Transfer hanya dapat diterima oleh outlet tujuan");
            !ok)
            return ok;
        const std::string id = t.text(0), code = t.text(1), from = t.text(3), to = t.text(5);
        const int64_t now_ms = s.now();
        const std::string now = iso_utc(now_ms);
        auto lines = lines_of(db, id);
        if (!lines) return std::unexpected(lines.error());
        // Each line needs an answer, which also makes the at() lookup below certain to find its
        // key.
        for (const auto& l : *lines)
            if (!received.contains(l.text(1)))
                return unprocessable("Jumlah terima wajib diisi untuk setiap item");
        // All lines are in the map and their variants differ, so equal sizes mean the map holds
        // nothing else. Three lines and four keys would mean one item from outside the transfer.
        if (received.size() != lines->size())
            return unprocessable("Ada item yang tidak termasuk transfer ini");
        double loss = 0;
        bool short_ = false;
        for (const auto& l : *lines) {
            // The cost is the one fixed at dispatch, so a later change of the sender's cost does
            // not alter the value of the loss.
            const double sent = l.real(6), cost = l.real(9);
            // What arrived lies between nothing and what was sent.
            const double got = to_thousandths(std::clamp(received.at(l.text(1)), 0.0, sent));
            // Rounded again because the subtraction brings back noise: 10 - 9.9 is slightly under
            // 0.1 in floating point. With 10 sent, an entry of 12 counts as 10 received and 0
            // lost, and an entry of -1 as 0 received and 10 lost.
            const double lost = to_thousandths(sent - got);
            // The shortfall is tracked apart from its value: goods with a cost of 0 can go missing
            // without any loss in money, and the transfer is still partially received.
            short_ = short_ || lost > 0;
            // Rounded per line, as the line values are at dispatch: 0.5 lost at a cost of 1333 is
            // 666.5, booked as 667.
            const double value = std::round(lost * cost);
            loss += value;
            auto up = db.run(
                "UPDATE stock_transfer_items SET quantity_received = ?, lost_qty = ? WHERE id = ?",
                {got, lost, l.text(0)});
            if (!up) return internal(up.error());
            // When nothing arrived, change_stock gets 0 and returns without writing, so the
            // receiver gains neither a movement nor a new stock row. The transfer line above still
            // records the 0.
            auto moved = change_stock(db, feed,
                                      {.org_id = p.org_id,
                                       .variant_id = l.text(1),
                                       .outlet_id = to,
                                       .quantity = got,
                                       .movement_type = "transfer_in",
                                       .notes = "Transfer " + code + " dari " + t.text(4),
                                       .reference_id = id,
                                       .user_id = p.user_id},
                                      now);
            if (!moved) return internal(moved.error());
        }
        std::optional<std::string> journal;
        // Without a loss in money there is nothing to book, and journal_id stays null, even if
        // goods with a cost of 0 went missing.
        if (loss > 0) {
            // Runs ahead of the booking, which names two accounts of the chart; the feed is passed
            // along with it.
            if (auto seeded = seed_chart(db, p.org_id, now, &feed); !seeded)
                return internal(seeded.error());
            // The entry stands in the sender's books, so its date follows the sender's time zone,
            // not the receiver's. The default zone applies when the outlet row is not found.
            auto zone = db.one("SELECT timezone FROM outlets WHERE id = ?", {from});
            if (!zone) return internal(zone.error());
            // Both lines carry the same amount on opposite sides, which keeps the entry balanced:
            // a loss of 667 is 667 debit on cost of goods and 667 credit on inventory.
            auto booked = book_journal(
                db, feed, p.org_id,
                {.outlet_id = from,
                 .entry_date = business_date(
                     now_ms, *zone ? (*zone)->text(0) : std::string(DEFAULT_TIMEZONE)),
                 .description = "Kehilangan dalam perjalanan transfer " + code,
                 .source_type = std::string(SOURCE),
                 .source_id = id,
                 .created_by = p.user_id,
                 .lines = {{std::string(account::COST_OF_GOODS), loss, 0, "HPP loss transfer"},
                           {std::string(account::INVENTORY), 0, loss, "Persediaan hilang"}}},
                now_ms);
            if (!booked) return std::unexpected(booked.error());
            journal = booked->id;
        }
        // Written last, as it needs the outcome of all the lines and the id of the journal, if one
        // was booked.
        auto up = db.run(
            "UPDATE stock_transfers SET status = ?, loss_value = ?, journal_id = ?, received_at = "
            "?, received_by_name = ?, updated_at = ? WHERE id = ?",
            {short_ ? "partially_received" : "received", loss, journal, now, p.name, now, id});
        if (!up) return internal(up.error());
        extra["loss_value"] = money_json(loss);
        return {};
    });
}

Outcome cancel(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto reason = reason_field(*body);
    if (!reason) return std::unexpected(reason.error());
    return change(s, ex, p, [&](Db& db, ChangeFeed&, const Row& t, json&) -> Step {
        // Neither of these states has moved stock or booked anything, so cancelling changes the
        // transfer's own row and nothing has to be reversed. Once dispatched, a transfer ends
        // through receive. An approved transfer keeps its code when cancelled.
        if (t.text(2) != "draft" && t.text(2) != "approved")
            return conflict("Hanya transfer draft atau disetujui yang dapat dibatalkan");
        const std::string now = iso_utc(s.now());
        auto up = db.run(
            "UPDATE stock_transfers SET status = 'cancelled', cancel_reason = ?, cancelled_at = ?, "
            "updated_at = ? WHERE id = ?",
            {*reason, now, now, t.text(0)});
        if (!up) return internal(up.error());
        return {};
    });
}

}  // namespace

// The parameter must stay named `id`, because read and change look it up by that name. The four
// status steps are posts to their own paths and share `change`; create runs its own transaction,
// as it has no transfer to load yet.
void register_transfer_routes(Api& api) {
    api.authed({
        {http::verb::get, "/inventory/transfers", list},
        {http::verb::post, "/inventory/transfers", create},
        {http::verb::get, "/inventory/transfers/:id", read},
        {http::verb::post, "/inventory/transfers/:id/approve", approve},
        {http::verb::post, "/inventory/transfers/:id/dispatch", dispatch},
        {http::verb::post, "/inventory/transfers/:id/receive", receive},
        {http::verb::post, "/inventory/transfers/:id/cancel", cancel},
    });
}

}  // namespace quilby::server
