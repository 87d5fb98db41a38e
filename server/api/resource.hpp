#pragma once
// The shared resource layer: list (paged), read, create, update, delete and status actions
// over the `records` table, scoped to the organisation and, for outlet resources, the outlet.
// A family describes its resource and calls register_resource; families with real logic
// reuse the pieces (paging, list_records, record_json) in their own handlers.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "api/api.hpp"
#include "api/scope.hpp"

namespace quilby::server {

enum class ResourceOp { list, read, create, update, remove, action };

struct StatusAction {
    std::string name;    // POST {path}/:id/{name}
    std::string status;  // the record's new status
};

struct ResourceSpec {
    std::string path;  // "/inventory"
    std::string kind;  // records.kind
    bool outlet_scoped = false;
    bool all_outlets_list = false;      // outlet-less lists for users who may view all outlets
    std::vector<std::string> filters;   // query keys matched exactly against data fields
    std::vector<std::string> search;    // data fields matched by ?search= (substring)
    std::vector<std::string> required;  // text fields a create must give
    std::string sort_field;             // a data field to order by (ascending); else newest first
    std::vector<StatusAction> actions;
    bool read_only = false;
    // Extra rights per operation (roles, permissions); the default allows every member.
    std::function<std::expected<void, HttpError>(const Principal&, ResourceOp)> guard;
    // Approval surfaces for writes ("products.delete"); empty: no approval needed.
    std::string create_surface, update_surface, delete_surface;
    std::string event;  // published as {"type": event, "action", "id"} after writes
};

struct Paging {
    int64_t page = 1;
    int64_t per_page = 20;
    int64_t offset() const { return (page - 1) * per_page; }
};
// `page`/`per_page`, or `limit`/`offset`; per_page at most 500.
std::expected<Paging, HttpError> parse_paging(const Exchange& ex);
json paged(json data, int64_t total, const Paging& paging);

std::expected<json, HttpError> list_records(Services& s, const Exchange& ex,
                                            const ResourceSpec& family, const OutletScope& scope,
                                            const std::string& org_id);
// A record as the pages read it: its data with id, outlet_id, status and times.
json record_json(const Row& row);  // columns: id, outlet_id, data, status, created_at, updated_at

void register_resource(Api& api, ResourceSpec family);

}  // namespace quilby::server
