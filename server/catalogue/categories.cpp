// Product categories, organisation-wide, in the devices' layout (which keeps no change time).
// Deleting one leaves its products without a category: their updates enter the feed before
// the delete, so a device never holds a product that names a missing category.
#include "api/change_feed.hpp"
#include "api/resource.hpp"
#include "catalogue/routes.hpp"
#include "core/time_text.hpp"

namespace quilby::server {
namespace {

// Publishes the category resource from a declarative table description and detaches products
// before a category is deleted. The delete hook calls release_products, which collects the
// organisation's products in that category, then clears and stamps them one at a time. Each
// product is recorded in the feed straight after its own update; with a null feed the products are
// still changed but nothing is recorded. The first failure stops the loop and is returned to the
// hook's caller.
std::expected<void, HttpError> release_products(Services& s, Db& db, ChangeFeed* feed,
                                                const Principal& p, const std::string& id) {
    auto products =
        db.all("SELECT id FROM products WHERE org_id = ? AND category_id = ?", {p.org_id, id});
    if (!products) return internal(products.error());
    // Taken once, so the products released together share one change time.
    const std::string now = iso_utc(s.now());
    for (const auto& row : *products) {
        auto up = db.run("UPDATE products SET category_id = NULL, updated_at = ? WHERE id = ?",
                         {now, row.text(0)});
        if (!up) return internal(up.error());
        // The entry names no outlet, since the products are selected by organisation alone.
        if (feed)
            if (auto f =
                    feed->row(*snapshot_table("products"), row.text(0), "update", std::nullopt);
                !f)
                return internal(f.error());
    }
    return {};
}

}  // namespace

void register_category_routes(Api& api) {
    using T = ColumnType;
    // The hook below captures this reference and runs long after this function has returned, so
    // the services must outlive the registered routes.
    Services& s = api.services();
    register_resource(
        api,
        TableSpec{
            .path = "/categories",
            .table = "categories",
            .columns =
                {
                    {.name = "parent_id"},
                    {.name = "name", .required = true, .nullable = false, .min = 1, .search = true},
                    {.name = "slug"},
                    {.name = "color"},
                    {.name = "icon"},
                    {.name = "sort_order",
                     .type = T::integer,
                     .nullable = false,
                     .fallback = 0,
                     .sortable = true},
                    {.name = "is_active",
                     .type = T::boolean,
                     .nullable = false,
                     .fallback = true,
                     .filter = true},
                },
            .sort = "sort_order ASC, name ASC",
            .synced = snapshot_table("categories"),
            .change_time = false,
            .before_delete =
                [&s](Db& db, ChangeFeed* feed, const Principal& p, const std::string& id) {
                    return release_products(s, db, feed, p, id);
                },
        });
}

}  // namespace quilby::server
