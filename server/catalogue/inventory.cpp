// Stock rows per variant and outlet: the list and one row (the cashier's stock map reads the
// first page), the low-stock list, the back office's adjustments and minimums, and each row's
// history. The rows are the synced `inventory_items`, named with their variant and product;
// every change enters the change feed and the history.
#include <algorithm>

#include "api/approval_guard.hpp"
#include "api/cashier_common.hpp"
#include "api/change_feed.hpp"
#include "api/paging.hpp"
#include "api/scope.hpp"
#include "catalogue/routes.hpp"
#include "catalogue/stock_movements.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"

namespace quilby::server {
namespace {

// Answers stock queries and back-office stock changes from one joined view of stock row, variant
// and product. The two SQL fragments here feed both the lists and visible_item, and item_json
// turns their rows into replies, so the column order is shared by them all. Reading one row,
// changing its minimum and listing its history start with visible_item, which enforces
// organisation and outlet. Both writes ask for approval inside the write callback before they
// touch stock, then read the row again for the reply. Adjustments leave the stock change itself to
// change_stock, while reorder_config updates the row and the feed directly.
constexpr std::string_view FROM =
    " FROM inventory_items i JOIN product_variants v ON v.id = i.variant_id "
    "JOIN products p ON p.id = v.product_id WHERE i.org_id = ?";
// item_json and visible_item read these columns by position, for example outlet_id at 1 and
// updated_at at 13. Add a new column at the end, or renumber both.
constexpr std::string_view COLUMNS =
    "SELECT i.id, i.outlet_id, i.variant_id, v.product_id, p.name, v.variant_name, v.sku, "
    "i.quantity, i.reserved_qty, i.min_stock, i.max_stock, i.unit, i.location, i.updated_at";
// Out of stock, or at or below a minimum that is set: what the page's "Menipis" tab lists.
constexpr std::string_view LOW =
    " AND (i.quantity <= 0 OR (i.min_stock > 0 AND i.quantity <= i.min_stock))";
// What the adjustment form offers; sales come from the sale writers.
constexpr std::string_view ADJUSTMENT_TYPES[] = {"adjustment", "purchase", "waste", "production"};

const SyncTable& stock_table() { return *snapshot_table("inventory_items"); }

// The query selects no creation time, so created_at repeats updated_at; status and is_active are
// constants. opt and num keep a database null as JSON null instead of an empty text or a zero.
json item_json(const Row& r) {
    auto opt = [&](size_t i) { return r.null(i) ? json() : json(r.text(i)); };
    auto num = [&](size_t i) { return r.null(i) ? json() : json(r.real(i)); };
    return {{"id", r.text(0)},         {"outlet_id", r.text(1)},    {"variant_id", r.text(2)},
            {"product_id", r.text(3)}, {"product_name", r.text(4)}, {"variant_name", opt(5)},
            {"sku", opt(6)},           {"quantity", r.real(7)},     {"reserved_qty", r.real(8)},
            {"min_stock", r.real(9)},  {"max_stock", num(10)},      {"unit", r.text(11)},
            {"location", opt(12)},     {"status", "active"},        {"is_active", true},
            {"created_at", opt(13)},   {"updated_at", opt(13)}};
}

// The row when the caller may see it: another organisation's, or an outlet the user does not
// work in, does not exist for them.
std::expected<Row, HttpError> visible_item(Db& db, const Principal& p, const std::string& id) {
    auto row = db.one(std::string(COLUMNS) + std::string(FROM) + " AND i.id = ?", {p.org_id, id});
    if (!row) return internal(row.error());
    if (!*row) return not_found();
    // The query has already limited the row to the organisation; the outlet needs this second
    // check because the id alone says nothing about where the user works.
    auto ok = user_has_outlet(db, p, (*row)->text(1));
    if (!ok) return std::unexpected(ok.error());
    if (!*ok) return not_found();
    return std::move(**row);
}

// low_only changes three things: the default page size, the added LOW condition, and the order,
// which puts the smallest quantity first.
Outcome list_rows(Services& s, Exchange& ex, const Principal& p, bool low_only) {
    auto paging = parse_paging(ex, low_only ? MAX_PER_PAGE : 20);
    if (!paging) return std::unexpected(paging.error());
    auto scope = outlet_scope(s, ex, p, ScopeRule{true, false});
    if (!scope) return std::unexpected(scope.error());
    // FROM already ends in a WHERE with the organisation's placeholder, so org_id must be the
    // first argument and the later conditions can all begin with AND.
    std::string where(FROM);
    SqlArgs args{p.org_id};
    // When the scope names no outlet, no outlet condition is added and the rows of the whole
    // organisation are listed.
    if (scope->outlet_id) {
        where += " AND i.outlet_id = ?";
        args.emplace_back(*scope->outlet_id);
    }
    // The column names joined into the SQL come from this fixed list; only the value comes from
    // the request, and it is bound.
    for (const auto& [key, column] :
         {std::pair{"variant_id", "i.variant_id"}, std::pair{"product_id", "v.product_id"},
          std::pair{"sku", "v.sku"}}) {
        if (auto v = ex.query_value(key); v && !v->empty()) {
            where += std::string(" AND ") + column + " = ?";
            args.emplace_back(*v);
        }
    }
    if (auto term = ex.query_value("search"); term && !term->empty()) {
        const std::string pattern = like_pattern(*term);
        where +=
            " AND (p.name LIKE ? ESCAPE '\\' OR v.variant_name LIKE ? ESCAPE '\\' OR v.sku LIKE ? "
            "ESCAPE '\\')";
        // One value for each of the three LIKE placeholders, even though they share a pattern.
        for (int i = 0; i < 3; ++i) args.emplace_back(pattern);
    }
    // LOW has no placeholders, so args stays as it is. With a minimum of 5, a quantity of 5 is
    // listed and 6 is not; with a minimum of 0, a row is listed only at 0 or below.
    if (low_only) where += LOW;
    // The id comes last so that rows with equal names or quantities keep a fixed order from page
    // to page.
    const std::string order =
        low_only ? " ORDER BY i.quantity, p.name, i.id" : " ORDER BY p.name, v.sort_order, i.id";
    return s.store.read([&](Db& db) -> Outcome {
        // The text in where starts with the joins, so the count sees the same rows as the page. A
        // plain COUNT returns one row even when nothing matches, which leaves only a database
        // error to check.
        auto total = db.one("SELECT COUNT(*)" + where, args);
        if (!total) return internal(total.error());
        SqlArgs page_args = args;
        page_args.emplace_back(paging->per_page);
        page_args.emplace_back(paging->offset());
        auto rows = db.all(std::string(COLUMNS) + where + order + " LIMIT ? OFFSET ?", page_args);
        if (!rows) return internal(rows.error());
        json data = json::array();
        for (const auto& r : *rows) data.push_back(item_json(r));
        return Reply::of(paged(std::move(data), (*total)->integer(0), *paging));
    });
}

Outcome list(Services& s, Exchange& ex, const Principal& p) { return list_rows(s, ex, p, false); }

Outcome low_stock(Services& s, Exchange& ex, const Principal& p) {
    return list_rows(s, ex, p, true);
}

Outcome read(Services& s, Exchange& ex, const Principal& p) {
    auto row = s.store.read([&](Db& db) { return visible_item(db, p, ex.params.at("id")); });
    // A row that is missing or hidden and a failed query both arrive here as the error built by
    // visible_item.
    if (!row) return std::unexpected(row.error());
    return Reply::of(item_json(*row));
}

Outcome adjust(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    const std::string variant = text_of(*body, "variant_id");
    if (variant.empty()) return bad_request("variant_id wajib diisi");
    auto quantity = optional_number(*body, "quantity");
    if (!quantity) return std::unexpected(quantity.error());
    // A missing quantity and zero are refused; a negative number passes, so an adjustment can go
    // either way.
    if (!*quantity || **quantity == 0) return bad_request("Jumlah harus diisi (selain 0)");
    // The default applies only when the key is absent. A key that is present must name one of the
    // listed types, which keeps sale movements out of this route.
    const std::string type = body->contains("movement_type") ? text_of(*body, "movement_type")
                                                             : std::string(ADJUSTMENT_TYPES[0]);
    if (std::find(std::begin(ADJUSTMENT_TYPES), std::end(ADJUSTMENT_TYPES), type) ==
        std::end(ADJUSTMENT_TYPES))
        return bad_request("movement_type harus adjustment, purchase, waste atau production");
    // Null counts as no notes, while a number or an object is refused instead of being silently
    // dropped.
    const auto notes_in = body->find("notes");
    if (notes_in != body->end() && !notes_in->is_null() && !notes_in->is_string())
        return bad_request("notes harus berupa teks");
    const std::string notes = text_of(*body, "notes");
    auto outlet = write_outlet(s, ex, p, *body);
    if (!outlet) return std::unexpected(outlet.error());
    const std::string now = iso_utc(s.now());

    auto done = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            // Approval is checked before the variant lookup and the stock change, so a refused
            // request alters no stock.
            if (auto ok = require_approval(db, s, p, "inventory.adjust"); !ok)
                return std::unexpected(ok.error());
            // The organisation is checked through the product that the variant belongs to, which
            // stops a variant id of another organisation from getting a stock row here.
            auto known = db.one(
                "SELECT 1 FROM product_variants v JOIN products p ON p.id = v.product_id WHERE "
                "v.id = ? AND p.org_id = ?",
                {variant, p.org_id});
            if (!known) return internal(known.error());
            if (!*known) return not_found("Varian tidak ditemukan");
            // The feed is handed over with the change, so no feed.row call follows here as it does
            // in reorder_config. Empty notes are passed as no value.
            auto changed =
                change_stock(db, feed,
                             {.org_id = p.org_id,
                              .variant_id = variant,
                              .outlet_id = *outlet,
                              .quantity = **quantity,
                              .movement_type = type,
                              .notes = notes.empty() ? std::nullopt : std::optional(notes),
                              .user_id = p.user_id},
                             now);
            if (!changed) return internal(changed.error());
            // An empty id means there is no stock row to show, so the request gets the same answer
            // as a quantity of zero.
            if (changed->item_id.empty()) return bad_request("Jumlah harus diisi (selain 0)");
            const std::string& id = changed->item_id;
            // Read back through the joined query because the reply needs the product and variant
            // names, which change_stock's result is not used for.
            auto row = visible_item(db, p, id);
            if (!row) return std::unexpected(row.error());
            return item_json(*row);
        });
    if (!done) return std::unexpected(done.error());
    return Reply::of(*done);
}

Outcome reorder_config(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto min_stock = optional_number(*body, "min_stock");
    if (!min_stock) return std::unexpected(min_stock.error());
    // Zero is valid and switches the minimum off: LOW then lists the row only once its stock has
    // run out.
    if (!*min_stock || **min_stock < 0) return bad_request("Min stok tidak valid");
    const std::string& id = ex.params.at("id");
    const std::string now = iso_utc(s.now());
    auto done = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            // Visibility comes before approval, so a row the user may not see is reported as not
            // found whatever the approval rules say.
            auto row = visible_item(db, p, id);
            if (!row) return std::unexpected(row.error());
            if (auto ok = require_approval(db, s, p, "inventory.reorder_config"); !ok)
                return std::unexpected(ok.error());
            // The id alone is enough in this WHERE because visible_item has just confirmed the
            // organisation and outlet.
            auto up =
                db.run("UPDATE inventory_items SET min_stock = ?, updated_at = ? WHERE id = ?",
                       {**min_stock, now, id});
            if (!up) return internal(up.error());
            // The outlet is taken from the row read before the update, which is still right
            // because the update does not move the row.
            if (auto f = feed.row(stock_table(), id, "update", row->text(1)); !f)
                return internal(f.error());
            // The earlier row still holds the old minimum and change time, so the reply needs a
            // fresh read.
            auto changed = visible_item(db, p, id);
            if (!changed) return std::unexpected(changed.error());
            return item_json(*changed);
        });
    if (!done) return std::unexpected(done.error());
    return Reply::of(*done);
}

Outcome movements(Services& s, Exchange& ex, const Principal& p) {
    auto paging = parse_paging(ex, MAX_PER_PAGE);
    if (!paging) return std::unexpected(paging.error());
    const std::string& id = ex.params.at("id");
    return s.store.read([&](Db& db) -> Outcome {
        // The history queries below filter by stock row id only. This check is what keeps another
        // organisation's or outlet's history from being listed, so it must stay ahead of them.
        if (auto row = visible_item(db, p, id); !row) return std::unexpected(row.error());
        auto total =
            db.one("SELECT COUNT(*) FROM stock_movements WHERE inventory_item_id = ?", {id});
        if (!total) return internal(total.error());
        // Newest first; movements of one moment keep the order they were written in.
        auto rows = db.all(
            "SELECT id, created_at, movement_type, notes, quantity, quantity_after, reference_id, "
            "created_by, device_id FROM stock_movements WHERE inventory_item_id = ? ORDER BY "
            "created_at DESC, rowid DESC LIMIT ? OFFSET ?",
            {id, paging->per_page, paging->offset()});
        if (!rows) return internal(rows.error());
        json data = json::array();
        auto opt = [](const Row& r, size_t i) { return r.null(i) ? json() : json(r.text(i)); };
        for (const auto& r : *rows)
            data.push_back({{"id", r.text(0)},
                            {"inventory_item_id", id},
                            {"created_at", r.text(1)},
                            {"movement_type", r.text(2)},
                            {"notes", opt(r, 3)},
                            {"quantity", money_json(r.real(4))},
                            {"quantity_after", money_json(r.real(5))},
                            {"reference_id", opt(r, 6)},
                            {"created_by", opt(r, 7)},
                            {"device_id", opt(r, 8)}});
        // The total counts the whole history of the row, not just this page; a row without
        // movements gives an empty list and a total of 0.
        return Reply::of(paged(std::move(data), (*total)->integer(0), *paging));
    });
}

}  // namespace

// The path /inventory/low-stock also fits the pattern /inventory/:id and is listed ahead of it.
// Keep that order unless the router is known to prefer literal paths.
void register_inventory_routes(Api& api) {
    // Devices change stock through the sync push; the back office through these writes.
    api.authed({
        {http::verb::get, "/inventory", list},
        {http::verb::get, "/inventory/low-stock", low_stock},
        {http::verb::get, "/inventory/:id", read},
        {http::verb::post, "/inventory/adjust", adjust},
        {http::verb::put, "/inventory/:id/reorder-config", reorder_config},
        {http::verb::get, "/inventory/:id/movements", movements},
    });
}

}  // namespace quilby::server
