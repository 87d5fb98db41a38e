/*
 * Builds the query text and its arguments together and runs nothing itself. A base SELECT covers
 * the outlet's active stock, then the scope may append one more condition. Placeholders and
 * arguments grow in the same order, so the two must be changed together.
 */
#include "catalogue/opname_snapshot.hpp"

#include "catalogue/stock_documents.hpp"

namespace quilby::server {

SnapshotQuery opname_snapshot(const std::string& org_id, const std::string& outlet_id,
                              const SnapshotScope& scope) {
    SnapshotQuery q{
        "SELECT i.id AS item_id, i.variant_id, p.name AS product_name, v.variant_name, v.sku, "
        "i.unit, p.category_id, c.name AS category_name, i.quantity, " +
            std::string(UNIT_COST) +
            " AS unit_cost, v.sort_order FROM inventory_items i JOIN product_variants v ON v.id "
            "= i.variant_id JOIN products p ON p.id = v.product_id LEFT JOIN categories c ON "
            "c.id = p.category_id LEFT JOIN outlet_products op ON op.outlet_id = i.outlet_id AND "
            "op.variant_id = i.variant_id WHERE i.org_id = ? AND i.outlet_id = ? AND "
            "p.is_active = 1 AND v.is_active = 1",
        {org_id, outlet_id}};
    // Low stock is at or below the minimum.
    if (scope.scope == "low_stock") q.sql += " AND i.quantity <= i.min_stock";
    if (scope.scope == "category") {
        q.sql += " AND p.category_id = ?";
        q.args.emplace_back(scope.category_id);
    }
    // One placeholder carries the whole JSON list: ["a","b"] matches two variants and [] matches
    // none.
    if (scope.scope == "custom") {
        q.sql += " AND i.variant_id IN (SELECT value FROM json_each(?))";
        q.args.emplace_back(scope.variant_ids);
    }
    // "full", like a scope that matches no branch, leaves the base query as it was.
    return q;
}

}  // namespace quilby::server
