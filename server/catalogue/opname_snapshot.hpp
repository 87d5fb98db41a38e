#pragma once
// The variants a new opname session counts at an outlet, as the server reads them: every active
// variant stocked there, narrowed by the scope, with its quantity and unit cost. The session's
// snapshot is this query written into its items; the opname benchmark times it alone.
#include <string>

#include "store/db.hpp"

namespace quilby::server {

struct SnapshotScope {
    std::string scope;        // "full", "low_stock", "category" or "custom"
    std::string category_id;  // for "category"
    std::string variant_ids;  // for "custom": a JSON list of variant ids
};

struct SnapshotQuery {
    std::string sql;  // SELECT item_id, variant_id, product_name, variant_name, sku, unit,
                      // category_id, category_name, quantity, unit_cost, sort_order
    SqlArgs args;
};

SnapshotQuery opname_snapshot(const std::string& org_id, const std::string& outlet_id,
                              const SnapshotScope& scope);

}  // namespace quilby::server
