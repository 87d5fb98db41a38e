// Raw materials of an outlet: the paged list with its low-stock flag and stock value, the form's
// create, edit and delete, and the stock dialog's movements with what they book. The stock moves
// only through movements (and purchase-order receipts): an edit leaves it as it is.
#include <array>
#include <cmath>

#include "accounting/chart.hpp"
#include "api/cashier_common.hpp"
#include "api/paging.hpp"
#include "api/scope.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "food_service/records.hpp"
#include "supply/material_stock.hpp"
#include "supply/record_fields.hpp"
#include "supply/routes.hpp"

namespace quilby::server {
namespace {

// JSON keys in the exact order of the SELECT below. material_json also reads positions 15 and 16
// by number, so a column added before them means changing all three places.
constexpr std::array<std::string_view, 21> COLUMNS{"id",
                                                   "outlet_id",
                                                   "name",
                                                   "sku",
                                                   "unit",
                                                   "category_id",
                                                   "category_name",
                                                   "supplier_id",
                                                   "supplier_name",
                                                   "cost_per_unit",
                                                   "current_stock",
                                                   "min_stock",
                                                   "location",
                                                   "expiry_days",
                                                   "notes",
                                                   "is_active",
                                                   "is_low_stock",
                                                   "stock_value",
                                                   "created_at",
                                                   "updated_at",
                                                   "outlet_name"};

// A min_stock of 0 means no threshold, so such a material is never flagged low. The threshold
// itself counts as low: with min_stock 500, a stock of 500 is flagged and 501 is not. The stock
// value is rounded to a whole amount, so 3 units at 10.4 show as 31.
constexpr std::string_view SELECT =
    "SELECT i.id, i.outlet_id, i.name, i.sku, i.unit, i.category_id, c.name, i.supplier_id, "
    "s.name, i.cost_per_unit, i.current_stock, i.min_stock, i.location, i.expiry_days, i.notes, "
    "i.is_active, (i.min_stock > 0 AND i.current_stock <= i.min_stock), "
    "round(i.current_stock * i.cost_per_unit), i.created_at, i.updated_at, o.name";
// Kept apart from the column list because page_reply takes the two separately. The left joins keep
// a material that has no category or supplier, with null names. The organisation is the first
// placeholder, so it must be the first argument bound.
constexpr std::string_view FROM =
    " FROM ingredients i LEFT JOIN ingredient_categories c ON c.id = i.category_id LEFT JOIN "
    "suppliers s ON s.id = i.supplier_id LEFT JOIN outlets o ON o.id = i.outlet_id WHERE "
    "i.org_id = ?";

// What both create and update accept. outlet_id is not among them, so an edit cannot move a
// material to another outlet.
constexpr FieldSpec FIELDS[] = {
    {"name", FieldKind::name, 0, "Nama bahan baku wajib diisi"},
    {"sku", FieldKind::text},
    {"unit", FieldKind::text},
    {"category_id", FieldKind::text},
    {"supplier_id", FieldKind::text},
    {"cost_per_unit", FieldKind::number},
    {"min_stock", FieldKind::number},
    {"location", FieldKind::text},
    {"expiry_days", FieldKind::whole},
    {"notes", FieldKind::text},
    {"is_active", FieldKind::flag},
};

// SQLite returns the two flags as 0 or 1; they are overwritten here so the page gets true or
// false.
json material_json(const Row& r) {
    json m = record_json(COLUMNS, r);
    m["is_active"] = r.integer(15) != 0;
    m["is_low_stock"] = r.integer(16) != 0;
    return m;
}

// Checks the organisation but not the outlet. Callers therefore go through visible_material first,
// except create, which loads the row it has just inserted.
std::expected<json, HttpError> load(Db& db, const Principal& p, const std::string& id) {
    auto row = db.one(std::string(SELECT) + std::string(FROM) + " AND i.id = ?", {p.org_id, id});
    if (!row) return internal(row.error());
    if (!*row) return not_found("Bahan baku tidak ditemukan");
    return material_json(**row);
}

// A chosen category must be the organisation's and a chosen supplier one of the outlet's.
std::expected<void, HttpError> check_links(Db& db, const Principal& p, const std::string& outlet,
                                           const RecordChanges& changes) {
    // An empty value skips the check, which covers both a link that was not sent and one being
    // cleared.
    if (const std::string c = text_value(changes, "category_id"); !c.empty()) {
        auto row = db.one("SELECT 1 FROM ingredient_categories WHERE id = ? AND org_id = ?",
                          {c, p.org_id});
        if (!row) return internal(row.error());
        if (!*row) return unprocessable("Kategori tidak ditemukan");
    }
    if (const std::string sup = text_value(changes, "supplier_id"); !sup.empty()) {
        // Suppliers belong to an outlet, so the outlet must match as well; a supplier of a sister
        // outlet is refused though the organisation is the same.
        auto row = db.one("SELECT 1 FROM suppliers WHERE id = ? AND org_id = ? AND outlet_id = ?",
                          {sup, p.org_id, outlet});
        if (!row) return internal(row.error());
        if (!*row) return unprocessable("Supplier tidak ditemukan");
    }
    return {};
}

// Builds the WHERE text and its arguments side by side. Placeholders are bound by position, so
// each added condition must push its values at the same point, after the organisation and whatever
// the outlet scope adds.
Outcome list(Services& s, Exchange& ex, const Principal& p) {
    auto paging = parse_paging(ex);
    if (!paging) return std::unexpected(paging.error());
    auto scope = outlet_scope(s, ex, p, ScopeRule{true, true});
    if (!scope) return std::unexpected(scope.error());
    SqlArgs args{p.org_id};
    std::string where = std::string(FROM) + scope->sql("i.outlet_id", args);
    // The pattern is pushed twice because name and sku each have a placeholder. SQLite's LIKE has
    // no escape character by default, so the ESCAPE clause is needed for a backslash in the
    // pattern to count as one. A null sku does not hide a material whose name matches.
    if (const std::string q = trim(ex.query_value("search").value_or("")); !q.empty()) {
        where += " AND (i.name LIKE ? ESCAPE '\\' OR i.sku LIKE ? ESCAPE '\\')";
        args.emplace_back(like_pattern(q));
        args.emplace_back(like_pattern(q));
    }
    if (const std::string c = ex.query_value("category_id").value_or(""); !c.empty()) {
        where += " AND i.category_id = ?";
        args.emplace_back(c);
    }
    if (const std::string sup = ex.query_value("supplier_id").value_or(""); !sup.empty()) {
        where += " AND i.supplier_id = ?";
        args.emplace_back(sup);
    }
    // Only "true" and "1" switch the filter on; other values are ignored without an error. The
    // condition repeats the is_low_stock expression of SELECT and must change with it, or the
    // filter and the flag would disagree.
    if (const std::string low = ex.query_value("low_stock").value_or("");
        low == "true" || low == "1")
        where += " AND i.min_stock > 0 AND i.current_stock <= i.min_stock";
    // The id after the name makes the order total, so materials with equal names do not jump
    // between pages.
    return page_reply(s, SELECT, where, args, "i.name COLLATE NOCASE, i.id", *paging,
                      material_json);
}

Outcome read(Services& s, Exchange& ex, const Principal& p) {
    return s.store.read([&](Db& db) -> Outcome {
        // visible_material decides whether the caller may see the material; load then fetches the
        // full row with the joined names.
        auto m = visible_material(db, p, ex.params.at("id"));
        if (!m) return std::unexpected(m.error());
        auto row = load(db, p, m->id);
        if (!row) return std::unexpected(row.error());
        return Reply::of(*row);
    });
}

// Validates the body and settles the outlet before the write begins, then inserts the row, books
// any opening stock as a movement and reads the result back, all inside one write.
Outcome create(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto changes = record_changes(*body, FIELDS);
    if (!changes) return std::unexpected(changes.error());
    if (!changes->contains("name")) return unprocessable("Nama bahan baku wajib diisi");
    // A new material without a unit is measured in grams. An update refuses an empty unit instead,
    // since the stored quantities already mean something in the old one.
    if (text_value(*changes, "unit").empty()) (*changes)["unit"] = "gram";
    // Read from the body on its own because FIELDS leaves current_stock out. A missing value
    // counts as 0 below and makes no movement.
    auto opening = optional_number(*body, "current_stock");
    if (!opening) return std::unexpected(opening.error());
    auto outlet = write_outlet(s, ex, p, *body);
    if (!outlet) return std::unexpected(outlet.error());
    const std::string now = iso_utc(s.now());
    const std::string id = random_uuid();
    auto made = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        if (auto ok = check_links(db, p, *outlet, *changes); !ok)
            return std::unexpected(ok.error());
        // Works on a copy and sets the id, organisation, outlet and times last, so these columns
        // come from the server. The opening stock is not put in the row: adding it here as well as
        // through the movement would count it twice.
        RecordChanges row = *changes;
        row["id"] = id;
        row["org_id"] = p.org_id;
        row["outlet_id"] = *outlet;
        row["created_at"] = now;
        row["updated_at"] = now;
        if (auto r = insert_record(db, "ingredients", row); !r) return std::unexpected(r.error());
        // The opening stock is the material's first movement, so its history adds up.
        if (opening->value_or(0) != 0) {
            // The row must already be inserted, as move_material works on the stored material. Its
            // cost_per_unit, just saved from the form, prices the opening movement.
            auto m = visible_material(db, p, id);
            if (!m) return std::unexpected(m.error());
            auto moved = move_material(db, p, *m,
                                       {.movement_type = "receive",
                                        .quantity = **opening,
                                        .unit_cost = m->cost_per_unit,
                                        .notes = std::string("Stok awal")},
                                       now);
            if (!moved) return std::unexpected(moved.error());
        }
        return load(db, p, id);
    });
    if (!made) return std::unexpected(made.error());
    return Reply::of(*made, 201);
}

Outcome update(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    // `current_stock` is not a field here: the form sends it back, and stock moves only
    // through movements.
    auto changes = record_changes(*body, FIELDS);
    if (!changes) return std::unexpected(changes.error());
    // A unit left out of the body keeps the stored one; only a unit sent empty is refused.
    if (changes->contains("unit") && text_value(*changes, "unit").empty())
        return unprocessable("Satuan wajib diisi");
    return answer(s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        // Must come before update_record, which gets only the id. It also gives the material's own
        // outlet, against which check_links tests the supplier whatever outlet the body may name.
        auto m = visible_material(db, p, ex.params.at("id"));
        if (!m) return std::unexpected(m.error());
        if (auto ok = check_links(db, p, m->outlet_id, *changes); !ok)
            return std::unexpected(ok.error());
        if (auto r = update_record(db, "ingredients", m->id, *changes, iso_utc(s.now())); !r)
            return std::unexpected(r.error());
        return load(db, p, m->id);
    }));
}

// Recipe lines of the material go with it; order lines and movements keep their copied name.
Outcome remove(Services& s, Exchange& ex, const Principal& p) {
    auto done = s.store.write([&](Db& db) -> std::expected<void, HttpError> {
        auto m = visible_material(db, p, ex.params.at("id"));
        if (!m) return std::unexpected(m.error());
        // Deletes by id alone, so the lookup above is what limits it to materials the caller may
        // see.
        auto r = db.run("DELETE FROM ingredients WHERE id = ?", {m->id});
        if (!r) return internal(r.error());
        return {};
    });
    if (!done) return std::unexpected(done.error());
    return Reply::of({{"success", true}});
}

struct MoveRule {
    std::string_view type;
    int sign;  // +1 adds |q|, -1 takes |q|, 0 keeps the typed sign
};
// Also the list of accepted types: adjust refuses a type not found here. A new type needs a branch
// in journal_of too if it should be booked, and a place in the error text of adjust.
constexpr MoveRule MOVES[] = {
    {"receive", 1}, {"use", -1}, {"waste", -1}, {"return", -1}, {"adjust", 0}};

// What a manual movement books: a waste is a cost, a return lowers what is owed to the
// supplier, an adjustment is a count difference as the stock opname books it. Receiving and
// using book nothing here.
std::optional<StockJournal> journal_of(const Material& m, std::string_view type, double quantity,
                                       double unit_cost) {
    const std::string inventory(account::INVENTORY);
    // The amount is positive whatever the direction; the choice of debit and credit accounts
    // carries the direction. A waste of 200 at 15 arrives as -200 and gives 3000, debited to cost
    // of goods and credited to inventory.
    StockJournal j{.outlet_id = m.outlet_id, .amount = std::fabs(quantity) * unit_cost};
    if (type == "waste") {
        j.description = "Waste bahan baku " + m.name;
        j.debit = account::COST_OF_GOODS;
        j.credit = inventory;
    } else if (type == "return") {
        j.description = "Retur bahan baku ke supplier " + m.name;
        j.debit = account::PAYABLE;
        j.credit = inventory;
    } else if (type == "adjust") {
        j.description = "Selisih persediaan bahan baku " + m.name;
        // The sign picks the sides. Ten units found at 50 debit inventory and credit the variance
        // with 500; ten units missing swap the two accounts for the same 500.
        j.debit = quantity > 0 ? inventory : std::string(account::INVENTORY_VARIANCE);
        j.credit = quantity > 0 ? std::string(account::INVENTORY_VARIANCE) : inventory;
    } else {
        // Tells adjust that there is nothing to book, so the movement stays without a journal.
        return std::nullopt;
    }
    return j;
}

// Runs one manual stock movement: checks the body, gives the quantity its sign, then in one write
// moves the stock, books the journal if the type has one, and links the two. The reply carries the
// movement id, the journal id when there is one, and the material after the move.
Outcome adjust(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    const std::string type = text_of(*body, "movement_type");
    // Points into the constant MOVES table, so it stays valid for the whole call; null means the
    // type is unknown.
    const MoveRule* rule = nullptr;
    for (const auto& r : MOVES)
        if (r.type == type) rule = &r;
    if (!rule) return bad_request("movement_type harus receive, use, waste, adjust atau return");
    auto quantity = optional_number(*body, "quantity");
    if (!quantity) return std::unexpected(quantity.error());
    // The outer result holds a parse error, the inner one a missing value. Zero is refused with
    // the missing one because it would move nothing.
    if (!*quantity || **quantity == 0) return unprocessable("Jumlah wajib diisi (selain 0)");
    auto unit_cost = optional_number(*body, "unit_cost");
    if (!unit_cost) return std::unexpected(unit_cost.error());
    // A price of zero is allowed, and so is none at all; the fallback is chosen below by type.
    if (*unit_cost && **unit_cost < 0) return bad_request("unit_cost tidak valid");
    static constexpr FieldSpec TEXTS[] = {{"notes", FieldKind::text},
                                          {"batch_number", FieldKind::text},
                                          {"expiry_date", FieldKind::date}};
    auto texts = record_changes(*body, TEXTS);
    if (!texts) return std::unexpected(texts.error());
    // Turns a blank form field into an absent value, so the movement is not handed empty text as a
    // batch number, expiry date or note.
    auto optional_of = [&](const char* key) {
        const std::string v = text_value(*texts, key);
        return v.empty() ? std::nullopt : std::optional<std::string>(v);
    };
    // For every type but adjust the typed sign is dropped: a use of 5 and a use of -5 both become
    // -5, and a receive of -5 becomes 5. An adjust of -3 stays -3.
    const double q = rule->sign == 0 ? **quantity : rule->sign * std::fabs(**quantity);
    const std::string now = iso_utc(s.now());
    // Uses the write that supplies a change feed, because booking a journal needs one. Movement,
    // journal and link share this write.
    auto done = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            auto m = visible_material(db, p, ex.params.at("id"));
            if (!m) return std::unexpected(m.error());
            // A return without a price goes back at the material's own cost.
            const double cost = type == "receive" || type == "return"
                                    ? unit_cost->value_or(m->cost_per_unit)
                                    : m->cost_per_unit;
            // A receive passes the typed price as it came, so a missing price reaches
            // move_material as missing. Other types pass the cost worked out above, which for use,
            // waste and adjust is the material's own: with a cost of 15, a waste sent with
            // unit_cost 99 is still priced at 15. That cost is taken before the stock moves, so
            // the journal uses the value from before this movement.
            auto moved = move_material(
                db, p, *m,
                {.movement_type = type,
                 .quantity = q,
                 .unit_cost = type == "receive" ? *unit_cost : std::optional<double>(cost),
                 .batch_number = optional_of("batch_number"),
                 .expiry_date = optional_of("expiry_date"),
                 .notes = optional_of("notes")},
                now);
            if (!moved) return std::unexpected(moved.error());
            json answer = {{"movement_id", *moved}};
            // The order matters: the journal names the movement as its source, so the movement
            // must exist first, and the link back needs the journal's id.
            if (auto j = journal_of(*m, type, q, cost)) {
                j->source_type = "ingredient_movement";
                j->source_id = *moved;
                auto booked = book_stock_journal(db, feed, s, p, *j);
                if (!booked) return std::unexpected(booked.error());
                // Booking can succeed without producing a journal. The movement then stays
                // unlinked and the reply has no journal_id.
                if (*booked) {
                    if (auto l = link_movement_journal(db, *moved, **booked); !l)
                        return std::unexpected(l.error());
                    answer["journal_id"] = **booked;
                }
            }
            // Loaded again after the movement, because m still describes the material as it was
            // found before it.
            auto row = load(db, p, m->id);
            if (!row) return std::unexpected(row.error());
            answer["ingredient"] = *row;
            return answer;
        });
    if (!done) return std::unexpected(done.error());
    return Reply::of(*done);
}

// Must match the column order of the query in movements. ingredient_unit and unit are both filled
// from the movement's own unit, which is why that query selects m.unit twice.
constexpr std::array<std::string_view, 16> MOVEMENT_COLUMNS{"id",
                                                            "created_at",
                                                            "ingredient_id",
                                                            "ingredient_name",
                                                            "ingredient_unit",
                                                            "unit",
                                                            "movement_type",
                                                            "quantity",
                                                            "unit_cost",
                                                            "batch_number",
                                                            "expiry_date",
                                                            "reference",
                                                            "purchase_order_id",
                                                            "notes",
                                                            "stock_after",
                                                            "created_by_name"};

json movement_json(const Row& r) { return record_json(MOVEMENT_COLUMNS, r); }

// Reads only the movements table, with the name and unit stored on each movement. Without a join
// to ingredients, movements of a deleted material still appear in the list.
Outcome movements(Services& s, Exchange& ex, const Principal& p) {
    auto paging = parse_paging(ex);
    if (!paging) return std::unexpected(paging.error());
    auto scope = outlet_scope(s, ex, p, ScopeRule{true, true});
    if (!scope) return std::unexpected(scope.error());
    SqlArgs args{p.org_id};
    std::string where =
        " FROM ingredient_movements m WHERE m.org_id = ?" + scope->sql("m.outlet_id", args);
    // An ingredient id is not looked up first: an unknown one, or one outside the caller's
    // outlets, gives an empty page and not an error.
    if (const std::string i = ex.query_value("ingredient_id").value_or(""); !i.empty()) {
        where += " AND m.ingredient_id = ?";
        args.emplace_back(i);
    }
    if (const std::string t = ex.query_value("movement_type").value_or(""); !t.empty()) {
        where += " AND m.movement_type = ?";
        args.emplace_back(t);
    }
    // Newest first. Movements with the same created_at are ordered by rowid, which puts the later
    // insert on top and keeps the pages stable.
    return page_reply(
        s,
        "SELECT m.id, m.created_at, m.ingredient_id, m.ingredient_name, m.unit, m.unit, "
        "m.movement_type, m.quantity, m.unit_cost, m.batch_number, m.expiry_date, "
        "m.reference, m.purchase_order_id, m.notes, m.stock_after, m.created_by_name",
        where, args, "m.created_at DESC, m.rowid DESC", *paging, movement_json);
}

}  // namespace

// The handlers take the material from params.at("id"), so the ":id" in these paths must keep that
// name.
void register_ingredient_routes(Api& api) {
    api.authed({
        {http::verb::get, "/ingredients", list},
        {http::verb::post, "/ingredients", create},
        {http::verb::get, "/ingredients/:id", read},
        {http::verb::put, "/ingredients/:id", update},
        {http::verb::delete_, "/ingredients/:id", remove},
        {http::verb::post, "/ingredients/:id/adjust", adjust},
        {http::verb::get, "/ingredient-movements", movements},
    });
}

}  // namespace quilby::server
