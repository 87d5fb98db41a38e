#pragma once
// The operations domain's families; register_operations_domain (routes.cpp) calls each once.
#include "api/api.hpp"
#include "api/resource.hpp"

namespace quilby::server {

void register_supply_item_routes(Api& api);
void register_equipment_routes(Api& api);

// An outlet's records, listed for every outlet the user may see when none is named, by name:
// `columns` between the name (required, searched) and whether the record is in use.
inline TableSpec outlet_records(std::string path, std::vector<Column> columns) {
    columns.insert(columns.begin(), Column{.name = "name",
                                           .required = true,
                                           .nullable = false,
                                           .min = 1,
                                           .search = true,
                                           .sortable = true});
    columns.push_back(Column{.name = "is_active",
                             .type = ColumnType::boolean,
                             .nullable = false,
                             .fallback = true,
                             .filter = true});
    std::string table = path.substr(1);
    return TableSpec{.path = std::move(path),
                     .table = std::move(table),
                     .scope = RecordScope::outlet,
                     .all_outlets_list = true,
                     .columns = std::move(columns),
                     .sort = "name ASC"};
}

}  // namespace quilby::server
