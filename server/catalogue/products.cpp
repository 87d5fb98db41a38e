// Products with their variants, organisation-wide. The back office edits a product and its
// first variant (price, cost, online price, SKU); other variants and per-outlet prices are
// not edited here. Every write enters the change feed, so the cashiers' local catalogue
// follows at their next pull.
#include <map>

#include "api/approval_guard.hpp"
#include "api/change_feed.hpp"
#include "api/paging.hpp"
#include "catalogue/new_product.hpp"
#include "catalogue/routes.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "http/fields.hpp"

namespace quilby::server {
namespace {

// The result is dereferenced directly, so each of these three names must be one that
// snapshot_table knows.
const SyncTable& products_table() { return *snapshot_table("products"); }
const SyncTable& variants_table() { return *snapshot_table("product_variants"); }
const SyncTable& stock_table() { return *snapshot_table("inventory_items"); }

// The variant the page shows and edits.
constexpr std::string_view FIRST_VARIANT =
    "SELECT id FROM product_variants WHERE product_id = ? AND is_active = 1 ORDER BY sort_order, "
    "id LIMIT 1";

// Gives "p.id, p.name" for a table whose columns are id and name. The order follows the table
// description, because row_json is handed the same description to read the row back.
std::string product_columns() {
    std::string out;
    for (const auto& c : products_table().columns) out += (out.empty() ? "p." : ", p.") + c.name;
    return out;
}

// A product as the pages read it: its columns, its category's name, its active variants.
std::expected<json, HttpError> product_json(Db& db, const Row& row) {
    // The row must come from a SELECT of product_columns() followed by c.name, as load_product and
    // list both write it.
    json product = row_json(products_table(), row);
    product["is_active"] = product.value("is_active", 0) != 0;
    // The category name sits just after the product's own columns: with 12 columns at 0 to 11, it
    // is read at 12. It is null for a product without a category.
    const size_t name_at = products_table().columns.size();
    product["category_name"] = row.null(name_at) ? json() : json(row.text(name_at));
    // Same filter and order as FIRST_VARIANT, so the first element of the array is the variant
    // that update() would write. The query runs once for each product on a page.
    auto vars = db.all(select_columns(variants_table()) +
                           " WHERE product_id = ? AND is_active = 1 ORDER BY sort_order, id",
                       {product["id"].get<std::string>()});
    if (!vars) return internal(vars.error());
    json variants = json::array();
    for (const auto& v : *vars) {
        json variant = row_json(variants_table(), v);
        // The cashier's fallback reads these; outlet prices reach devices through seeding.
        variant["outlet_price"] = variant["price"];
        variant["outlet_available"] = true;
        variants.push_back(std::move(variant));
    }
    product["variants"] = std::move(variants);
    return product;
}

// The text already holds one placeholder, so the organisation id must be the first argument
// wherever this is used. The LEFT JOIN keeps products that have no category.
constexpr std::string_view FROM =
    " FROM products p LEFT JOIN categories c ON c.id = p.category_id WHERE p.org_id = ?";

// A product of another organisation gets the same not-found answer as an id that does not exist.
// create() and update() end with this, so their replies have the shape of a list entry.
std::expected<json, HttpError> load_product(Db& db, const Principal& p, const std::string& id) {
    auto row =
        db.one("SELECT " + product_columns() + ", c.name" + std::string(FROM) + " AND p.id = ?",
               {p.org_id, id});
    if (!row) return internal(row.error());
    if (!*row) return not_found("Produk tidak ditemukan");
    return product_json(db, **row);
}

Outcome list(Services& s, Exchange& ex, const Principal& p) {
    auto paging = parse_paging(ex);
    if (!paging) return std::unexpected(paging.error());
    // The count and the page share this clause and these arguments. Each filter below must append
    // its condition and its values in the same step, or later placeholders would bind the wrong
    // values.
    std::string where(FROM);
    SqlArgs args{p.org_id};
    // An absent or empty parameter means no filter. "true" and "1" select active products; every
    // other text, such as "yes", selects inactive ones.
    if (const auto a = ex.query_value("is_active"); a && !a->empty()) {
        where += " AND p.is_active = ?";
        args.emplace_back(*a == "true" || *a == "1" ? 1 : 0);
    }
    if (const auto c = ex.query_value("category_id"); c && !c->empty()) {
        where += " AND p.category_id = ?";
        args.emplace_back(*c);
    }
    // EXISTS tests the SKUs without joining the variants, so a product with two matching SKUs is
    // still listed and counted once.
    if (const auto q = ex.query_value("search"); q && !q->empty()) {
        where +=
            " AND (p.name LIKE ? ESCAPE '\\' OR p.barcode LIKE ? ESCAPE '\\' OR EXISTS (SELECT 1 "
            "FROM product_variants sv WHERE sv.product_id = p.id AND sv.sku LIKE ? ESCAPE '\\'))";
        // One value for each of the three LIKE placeholders: name, barcode and SKU.
        for (int i = 0; i < 3; ++i) args.emplace_back(like_pattern(*q));
    }
    return s.store.read([&](Db& db) -> Outcome {
        auto total = db.one("SELECT COUNT(*)" + where, args);
        if (!total) return internal(total.error());
        // The page needs two more arguments than the count, so they go on a copy, in the order
        // LIMIT then OFFSET.
        SqlArgs page = args;
        page.emplace_back(paging->per_page);
        page.emplace_back(paging->offset());
        auto rows = db.all("SELECT " + product_columns() + ", c.name" + where +
                               " ORDER BY p.name, p.id LIMIT ? "
                               "OFFSET ?",
                           page);
        if (!rows) return internal(rows.error());
        json data = json::array();
        for (const auto& r : *rows) {
            // One product that fails to load fails the whole page, so a reply never holds fewer
            // products than the query found for it.
            auto product = product_json(db, r);
            if (!product) return std::unexpected(product.error());
            data.push_back(std::move(*product));
        }
        return Reply::of(paged(std::move(data), (*total)->integer(0), *paging));
    });
}

// What a body asks to change: product columns and first-variant columns, each checked. An
// absent key keeps its value; null clears what may be empty.
struct ProductChange {
    // Keys are column names, ready for rewrite() to lay over a stored row. An empty variant map
    // tells update() to leave the variants alone.
    std::map<std::string, json> product;
    std::map<std::string, json> variant;
};

// A name is text that must not be blank and is stored trimmed; plain text is kept exactly as sent,
// even when empty.
enum class Kind { text, name, number, flag };

// The key serves both as the JSON member in the body and as the column name. on_variant decides
// which of the two maps in ProductChange receives the value.
struct Field {
    const char* key;
    Kind kind;
    bool nullable;
    bool on_variant;
};

// This list is all that a body can change: parse_change ignores any other key, such as org_id or
// id. Adding an entry makes that column writable through both create() and update().
constexpr Field FIELDS[] = {
    {"name", Kind::name, false, false},       {"description", Kind::text, true, false},
    {"category_id", Kind::text, true, false}, {"barcode", Kind::text, true, false},
    {"image_url", Kind::text, true, false},   {"product_type", Kind::text, false, false},
    {"is_active", Kind::flag, false, false},  {"price", Kind::number, false, true},
    {"cost", Kind::number, false, true},      {"online_price", Kind::number, true, true},
    {"sku", Kind::text, true, true},
};

// Stops at the first invalid field in the order of FIELDS, so a body with several mistakes reports
// one of them. It does not require a name; create() tests for that separately.
std::expected<ProductChange, HttpError> parse_change(const json& body) {
    ProductChange change;
    for (const auto& f : FIELDS) {
        const auto it = body.find(f.key);
        if (it == body.end()) continue;
        const json& v = *it;
        // Null passes only where the field is nullable: "barcode": null clears the barcode, while
        // "price": null is refused. Numbers sent as text, such as "5000", are refused too.
        const bool ok =
            (v.is_null() && f.nullable) || (f.kind == Kind::text && v.is_string()) ||
            (f.kind == Kind::name && v.is_string() && !trim(v.get<std::string>()).empty()) ||
            (f.kind == Kind::number && v.is_number()) || (f.kind == Kind::flag && v.is_boolean());
        if (!ok) {
            if (f.kind == Kind::name) return bad_request("Nama produk wajib diisi");
            return bad_request(std::string(f.key) + " tidak valid");
        }
        // Only names are changed on the way in: "  Kopi " is stored as "Kopi".
        json value = f.kind == Kind::name ? json(trim(v.get<std::string>())) : v;
        (f.on_variant ? change.variant : change.product)[f.key] = std::move(value);
    }
    return change;
}

// The id must be null or a string, which parse_change has already ensured. The organisation is
// part of the lookup, so a product cannot be put in another organisation's category.
std::expected<void, HttpError> check_category(Db& db, const Principal& p, const json& id) {
    // Null takes the product out of its category, so there is nothing to look up.
    if (id.is_null()) return {};
    auto row = db.one("SELECT 1 FROM categories WHERE id = ? AND org_id = ?",
                      {id.get<std::string>(), p.org_id});
    if (!row) return internal(row.error());
    if (!*row) return bad_request("Kategori tidak ditemukan");
    return {};
}

// The product as stored, when it is the caller's organisation's.
std::expected<json, HttpError> stored_product(Db& db, const Principal& p, const std::string& id) {
    // The row is read by id alone, so its organisation is compared afterwards. A foreign product
    // gets the same answer as a missing one, which does not reveal that it exists.
    auto stored = read_row(db, products_table(), id);
    if (!stored) return internal(stored.error());
    if (!*stored || (**stored).value("org_id", "") != p.org_id)
        return not_found("Produk tidak ditemukan");
    return **stored;
}

// A stored row with the given members changed, written back whole.
std::expected<void, HttpError> rewrite(Db& db, const SyncTable& t, json row,
                                       const std::map<std::string, json>& changes,
                                       const std::string& org_id, const std::string& now) {
    // The row is this function's own copy. Members not named in the changes keep their stored
    // values, so callers must pass a complete row and not just the edited part.
    for (const auto& [key, value] : changes) row[key] = value;
    if (auto r = write_row(db, t, row, org_id, std::nullopt, now); !r) return internal(r.error());
    return {};
}

Outcome create(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto change = parse_change(*body);
    if (!change) return std::unexpected(change.error());
    // An absent name passes parse_change because an update may leave it out, but a new product
    // needs one.
    if (!change->product.contains("name")) return bad_request("Nama produk wajib diisi");
    const std::string now = iso_utc(s.now());
    auto made = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            // Approval and the category are both settled before the first insert, so a refusal
            // here comes before anything is written.
            if (auto ok = require_approval(db, s, p, "products.save"); !ok)
                return std::unexpected(ok.error());
            if (const auto c = change->product.find("category_id"); c != change->product.end())
                if (auto ok = check_category(db, p, c->second); !ok)
                    return std::unexpected(ok.error());
            auto made = insert_product(db, feed, p.org_id, change->product, change->variant, now);
            if (!made) return std::unexpected(made.error());
            const std::string& id = made->product_id;
            // Read back inside the same callback, so the reply shows the rows as stored, with
            // category name and variants.
            return load_product(db, p, id);
        });
    if (!made) return std::unexpected(made.error());
    return Reply::of(*made, 201);
}

// Reactivating and deactivating alone are their own guarded actions; any other change saves.
std::string_view update_surface(const ProductChange& change) {
    // {"is_active": false} alone maps to "products.delete", the same action remove() asks for. Add
    // a name or a price and it becomes "products.save". Reading the flag as a bool cannot fail,
    // since parse_change lets only booleans through for it.
    if (change.variant.empty() && change.product.size() == 1 &&
        change.product.contains("is_active"))
        return change.product.at("is_active").get<bool>() ? "products.activate" : "products.delete";
    return "products.save";
}

Outcome update(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto change = parse_change(*body);
    if (!change) return std::unexpected(change.error());
    const std::string& id = ex.params.at("id");
    const std::string now = iso_utc(s.now());
    auto done = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            // Ownership comes before approval, so an unknown or foreign id is answered as not
            // found whatever the approval rules say.
            auto stored = stored_product(db, p, id);
            if (!stored) return std::unexpected(stored.error());
            if (auto ok = require_approval(db, s, p, update_surface(*change)); !ok)
                return std::unexpected(ok.error());
            if (const auto c = change->product.find("category_id"); c != change->product.end())
                if (auto ok = check_category(db, p, c->second); !ok)
                    return std::unexpected(ok.error());
            // The timestamp goes on a copy, so the parsed change still holds just what the body
            // asked for. The product row is rewritten even when only variant fields, or none, were
            // sent.
            auto product_changes = change->product;
            product_changes["updated_at"] = now;
            if (auto r = rewrite(db, products_table(), *stored, product_changes, p.org_id, now); !r)
                return std::unexpected(r.error());
            if (auto f = feed.row(products_table(), id, "update", std::nullopt); !f)
                return internal(f.error());
            // With no variant field in the body, no variant is written, created or entered in the
            // feed.
            if (change->variant.empty()) return load_product(db, p, id);

            auto first = db.one(FIRST_VARIANT, {id});
            if (!first) return internal(first.error());
            // A product without an active variant gets one, so its price is not lost.
            json variant;
            if (*first) {
                auto row = read_row(db, variants_table(), (*first)->text(0));
                // The id was found a moment ago in this same callback, so a missing row is an
                // internal error and not the caller's mistake.
                if (!row || !*row) return internal("variant vanished");
                variant = **row;
            } else {
                variant = default_variant(random_uuid(), id, now);
            }
            // Both cases meet here: the body's values are laid over the stored variant or over the
            // new default one. rewrite() works on a copy, so the id below is still that of the row
            // written.
            if (auto r = rewrite(db, variants_table(), variant, change->variant, p.org_id, now); !r)
                return std::unexpected(r.error());
            // The operation follows which branch was taken above: "update" for a variant that was
            // found, "insert" for one just made.
            if (auto f = feed.row(variants_table(), variant["id"].get<std::string>(),
                                  *first ? "update" : "insert", std::nullopt);
                !f)
                return internal(f.error());
            return load_product(db, p, id);
        });
    if (!done) return std::unexpected(done.error());
    return Reply::of(*done);
}

// A row leaves the store and the feed says so, in the order the calls come: children first,
// because devices enforce their foreign keys.
std::expected<void, HttpError> remove_row(Db& db, ChangeFeed& feed, const SyncTable& t,
                                          const std::string& id,
                                          const std::optional<std::string>& outlet) {
    // The row is read before it is deleted because the feed entry is given its former contents.
    auto row = read_row(db, t, id);
    if (!row) return internal(row.error());
    // A row that is already gone counts as success and leaves no feed entry.
    if (!*row) return {};
    if (auto d = db.run("DELETE FROM " + t.name + " WHERE id = ?", {id}); !d)
        return internal(d.error());
    if (auto f = feed.removed(t, id, outlet, **row); !f) return internal(f.error());
    return {};
}

// Works from the leaves up: for each variant its stock movements, stock rows and outlet prices,
// then the variants, and the product last. The caller must already have checked that the product
// belongs to the organisation, as this looks at the id alone.
std::expected<void, HttpError> delete_permanently(Db& db, ChangeFeed& feed, const std::string& id) {
    // There is no is_active filter, so variants that the pages no longer show are removed as well.
    auto variants = db.all("SELECT id FROM product_variants WHERE product_id = ?", {id});
    if (!variants) return internal(variants.error());
    for (const auto& v : *variants) {
        const std::string variant = v.text(0);
        auto stock =
            db.all("SELECT id, outlet_id FROM inventory_items WHERE variant_id = ?", {variant});
        if (!stock) return internal(stock.error());
        for (const auto& item : *stock) {
            if (auto d = db.run("DELETE FROM stock_movements WHERE inventory_item_id = ?",
                                {item.text(0)});
                !d)
                return internal(d.error());
            // Stock belongs to one outlet, so its removal carries the outlet id; variants and
            // products are removed with none.
            if (auto r = remove_row(db, feed, stock_table(), item.text(0), item.text(1)); !r)
                return r;
        }
        if (auto d = db.run("DELETE FROM outlet_products WHERE variant_id = ?", {variant}); !d)
            return internal(d.error());
    }
    // A second pass, so that the stock of every variant has left before the first variant does.
    for (const auto& v : *variants)
        if (auto r = remove_row(db, feed, variants_table(), v.text(0), std::nullopt); !r) return r;
    return remove_row(db, feed, products_table(), id, std::nullopt);
}

Outcome remove(Services& s, Exchange& ex, const Principal& p) {
    const std::string& id = ex.params.at("id");
    // Only the exact text "true" deletes for good. Anything else, including "1" or no parameter,
    // just deactivates the product.
    const bool permanent = ex.query_value("permanent").value_or("") == "true";
    const std::string now = iso_utc(s.now());
    auto done = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            auto stored = stored_product(db, p, id);
            if (!stored) return std::unexpected(stored.error());
            // Both forms of removal ask for the same approval, before either one writes.
            if (auto ok = require_approval(db, s, p, "products.delete"); !ok)
                return std::unexpected(ok.error());
            if (permanent) {
                if (auto r = delete_permanently(db, feed, id); !r)
                    return std::unexpected(r.error());
            } else {
                // Deactivating changes the product row alone; its variants, stock and outlet
                // prices stay, so update() can switch it on again.
                if (auto r = rewrite(db, products_table(), *stored,
                                     {{"is_active", false}, {"updated_at", now}}, p.org_id, now);
                    !r)
                    return std::unexpected(r.error());
                if (auto f = feed.row(products_table(), id, "update", std::nullopt); !f)
                    return internal(f.error());
            }
            return json{{"success", true}, {"id", id}, {"permanent", permanent}};
        });
    if (!done) return std::unexpected(done.error());
    return Reply::of(*done);
}

}  // namespace

void register_product_routes(Api& api) {
    api.authed({
        {http::verb::get, "/products", list},
        {http::verb::post, "/products", create},
        {http::verb::put, "/products/:id", update},
        {http::verb::delete_, "/products/:id", remove},
    });
}

}  // namespace quilby::server
