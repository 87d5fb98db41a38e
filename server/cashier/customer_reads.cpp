// The customers as the cashier screen reads them when its local copy is missing.
// Organisation-wide reads.
#include "api/api.hpp"
#include "api/paging.hpp"
#include "api/sync_tables.hpp"
#include "cashier/routes.hpp"

namespace quilby::server {
namespace {

// The count and the page share one filter and its arguments, so the total covers the same
// customers as the list, whichever page is asked for.
Outcome customers(Services& s, Exchange& ex, const Principal& p) {
    auto paging = parse_paging(ex);
    if (!paging) return std::unexpected(paging.error());
    const SyncTable& t = *snapshot_table("customers");
    std::string where = " WHERE org_id = ?";
    SqlArgs args{p.org_id};
    // An empty search counts as none. Otherwise the same pattern is bound twice, once for the name
    // and once for the phone.
    if (const auto q = ex.query_value("search"); q && !q->empty()) {
        where += " AND (name LIKE ? ESCAPE '\\' OR phone LIKE ? ESCAPE '\\')";
        args.emplace_back(like_pattern(*q));
        args.emplace_back(like_pattern(*q));
    }
    return s.store.read([&](Db& db) -> Outcome {
        auto total = db.one("SELECT COUNT(*) FROM customers" + where, args);
        if (!total) return internal(total.error());
        // Limit and offset go last because the placeholders are filled by position, after the
        // organisation and the search patterns.
        SqlArgs page = args;
        page.emplace_back(paging->per_page);
        page.emplace_back(paging->offset());
        // The id decides between equal names, so paging does not shuffle them.
        auto rows = db.all(select_columns(t) + where + " ORDER BY name, id LIMIT ? OFFSET ?", page);
        if (!rows) return internal(rows.error());
        json data = json::array();
        for (const auto& r : *rows) data.push_back(row_json(t, r));
        return Reply::of(paged(std::move(data), (*total)->integer(0), *paging));
    });
}

}  // namespace

void register_customer_read_routes(Api& api) {
    api.authed({
        {http::verb::get, "/customers", customers},
    });
}

}  // namespace quilby::server
