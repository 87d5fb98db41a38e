// Operational supplies per outlet, with their stock. An edit never touches the stock: only a
// signed adjustment moves it, so a page sending back a record it read earlier cannot undo one.
#include <cmath>

#include "api/resource.hpp"
#include "operations/routes.hpp"

namespace quilby::server {
namespace {

// Changes the stock of a supply by a signed quantity and describes the supplies table to the
// generic record routes. The table's spec lets current_stock be written only when a record is
// created; afterwards the "adjust" row action, which runs adjust_stock, moves it. Whether stock is
// low is computed from the stored figures in the query, so it follows each adjustment.
std::expected<void, HttpError> adjust_stock(Db& db, const Principal&, const std::string& id,
                                            const json& body) {
    const auto q = body.find("quantity");
    if (q == body.end() || !q->is_number() || !std::isfinite(q->get<double>()))
        return bad_request("quantity harus angka");
    const double quantity = q->get<double>();
    if (quantity == 0) return bad_request("quantity tidak boleh 0");
    // The database does the addition, so adjustments do not overwrite each other: from 10, a -3
    // and a +5 end at 12 in either order.
    auto up = db.run("UPDATE supplies SET current_stock = current_stock + ? WHERE id = ?",
                     {quantity, id});
    if (!up) return internal(up.error());
    return {};
}

}  // namespace

void register_supply_item_routes(Api& api) {
    using T = ColumnType;
    TableSpec shape = outlet_records(
        "/supplies",
        {
            {.name = "category", .nullable = false, .fallback = "general", .filter = true},
            {.name = "unit", .nullable = false, .fallback = "pcs", .min = 1},
            {.name = "cost_per_unit", .type = T::money, .nullable = false, .fallback = 0, .min = 0},
            {.name = "current_stock",
             .type = T::real,
             .nullable = false,
             .writable = Writable::initial,
             .fallback = 0,
             .min = 0},
            {.name = "min_stock", .type = T::real, .nullable = false, .fallback = 0, .min = 0},
            {.name = "supplier_id"},
            {.name = "location", .search = true},
            {.name = "notes"},
        });
    // A supplier of another organisation gives a null name. Low means strictly below: a stock of 5
    // with a minimum of 5 is not low.
    shape.derived = {
        {.name = "supplier_name",
         .sql = "SELECT s.name FROM suppliers s WHERE s.id = supplies.supplier_id "
                "AND s.org_id = supplies.org_id"},
        {.name = "is_low_stock",
         .type = T::boolean,
         .sql = "supplies.current_stock < supplies.min_stock"},
    };
    shape.row_actions = {{.name = "adjust", .apply = adjust_stock}};
    register_resource(api, std::move(shape));
}

}  // namespace quilby::server
