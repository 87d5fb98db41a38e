// The catalogue as the cashier screen reads it when its local copy is missing: active
// products with their variants, categories, customers. Organisation-wide reads.
#include "api/api.hpp"
#include "api/cashier_common.hpp"
#include "api/paging.hpp"
#include "api/sync_tables.hpp"
#include "cashier/routes.hpp"

namespace quilby::server {
namespace {

// One filter text and one argument list serve both the count and the page, so the total speaks of
// the same products as the rows. A new filter must append its placeholder and its argument
// together, in the same order.
Outcome products(Services& s, Exchange& ex, const Principal& p) {
    auto paging = parse_paging(ex);
    if (!paging) return std::unexpected(paging.error());
    // Starts at FROM so that either "SELECT COUNT(*)" or a column list can be put in front.
    std::string where = " FROM products WHERE org_id = ?";
    SqlArgs args{p.org_id};
    if (const auto a = ex.query_value("is_active"); a && !a->empty()) {
        where += " AND is_active = ?";
        // "true" and "1" ask for active products; other non-empty text, such as "false" or "0",
        // asks for inactive ones. An empty value sets no filter.
        args.emplace_back(*a == "true" || *a == "1" ? 1 : 0);
    }
    if (const auto c = ex.query_value("category_id"); c && !c->empty()) {
        where += " AND category_id = ?";
        args.emplace_back(*c);
    }
    // A name may match in part through the pattern, but a barcode must match whole, so the raw
    // text is bound for it.
    if (const auto q = ex.query_value("search"); q && !q->empty()) {
        where += " AND (name LIKE ? ESCAPE '\\' OR barcode = ?)";
        args.emplace_back(like_pattern(*q));
        args.emplace_back(*q);
    }
    const SyncTable& pt = *snapshot_table("products");
    const SyncTable& vt = *snapshot_table("product_variants");
    return s.store.read([&](Db& db) -> Outcome {
        auto total = db.one("SELECT COUNT(*)" + where, args);
        if (!total) return internal(total.error());
        SqlArgs page = args;
        page.emplace_back(paging->per_page);
        page.emplace_back(paging->offset());
        // select_columns brings its own FROM, as does `where`; the first is cut off here. "SELECT
        // id, name FROM products" would become "SELECT id, name", and `where` then adds " FROM
        // products WHERE ...".
        auto rows = db.all(
            select_columns(pt).replace(select_columns(pt).find(" FROM"), std::string::npos, "") +
                where + " ORDER BY name, id LIMIT ? OFFSET ?",
            page);
        if (!rows) return internal(rows.error());
        json data = json::array();
        for (const auto& r : *rows) {
            json product = row_json(pt, r);
            product["is_active"] = product.value("is_active", 0) != 0;
            // Runs once per product on the page. A product without active variants stays in the
            // list with an empty array.
            auto vars =
                db.all(select_columns(vt) +
                           " WHERE product_id = ? AND is_active = 1 ORDER BY sort_order, id",
                       {product["id"].get<std::string>()});
            if (!vars) return internal(vars.error());
            json variants = json::array();
            for (const auto& v : *vars) {
                json variant = row_json(vt, v);
                // One price list for every outlet until outlet prices exist.
                variant["outlet_price"] = variant["price"];
                variant["outlet_available"] = true;
                variants.push_back(std::move(variant));
            }
            product["variants"] = std::move(variants);
            data.push_back(std::move(product));
        }
        // The total is counted without LIMIT: with 45 matches and 20 to a page, the third page
        // holds 5 rows and still reports 45.
        return Reply::of(paged(std::move(data), (*total)->integer(0), *paging));
    });
}

// `table` and `order` are joined into the SQL as text, so they must be constants from the code, as
// both callers pass, and not anything taken from a request.
Outcome simple_list(Services& s, Exchange& ex, const Principal& p, const char* table,
                    const char* order) {
    auto paging = parse_paging(ex);
    if (!paging) return std::unexpected(paging.error());
    const SyncTable& t = *snapshot_table(table);
    std::string where = " WHERE org_id = ?";
    SqlArgs args{p.org_id};
    // The search clause names the phone column, so it is added for customers alone; for categories
    // the parameter is ignored.
    if (const auto q = ex.query_value("search");
        q && !q->empty() && std::string(table) == "customers") {
        where += " AND (name LIKE ? ESCAPE '\\' OR phone LIKE ? ESCAPE '\\')";
        args.emplace_back(like_pattern(*q));
        args.emplace_back(like_pattern(*q));
    }
    return s.store.read([&](Db& db) -> Outcome {
        auto total = db.one("SELECT COUNT(*) FROM " + std::string(table) + where, args);
        if (!total) return internal(total.error());
        SqlArgs page = args;
        page.emplace_back(paging->per_page);
        page.emplace_back(paging->offset());
        auto rows =
            db.all(select_columns(t) + where + " ORDER BY " + order + " LIMIT ? OFFSET ?", page);
        if (!rows) return internal(rows.error());
        json data = json::array();
        for (const auto& r : *rows) {
            json row = row_json(t, r);
            // Turns the stored number into a boolean where the layout has this column; other rows
            // pass unchanged.
            if (row.contains("is_active")) row["is_active"] = row.value("is_active", 0) != 0;
            data.push_back(std::move(row));
        }
        return Reply::of(paged(std::move(data), (*total)->integer(0), *paging));
    });
}

Outcome categories(Services& s, Exchange& ex, const Principal& p) {
    return simple_list(s, ex, p, "categories", "sort_order, name");
}

// The id breaks ties between customers of the same name, which keeps their order steady from page
// to page.
Outcome customers(Services& s, Exchange& ex, const Principal& p) {
    return simple_list(s, ex, p, "customers", "name, id");
}

}  // namespace

void register_catalogue_read_routes(Api& api) {
    api.authed({
        {http::verb::get, "/products", products},
        {http::verb::get, "/categories", categories},
        {http::verb::get, "/customers", customers},
    });
}

}  // namespace quilby::server
