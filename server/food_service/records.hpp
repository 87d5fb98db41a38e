#pragma once
// The service records (online orders, reservations) as the pages read them, and the list
// filters their pages send.
#include <functional>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/paging.hpp"
#include "store/db.hpp"

namespace quilby::server {

// "a, b, c" for the SELECT, with an optional table prefix.
std::string column_list(std::span<const std::string_view> names, std::string_view prefix = {});
// Each selected column under its own name, numbers as numbers, NULL as null.
nlohmann::json record_json(std::span<const std::string_view> names, const Row& row);
// "a, b ,,c" -> {"a", "b", "c"}: trimmed, empty parts dropped.
std::vector<std::string> comma_list(const std::string& text);
// One page of a list: `select` + `from_where` (" FROM … WHERE …", its values in `args`) in
// `order`, with the count of the whole list, as {data, total, page, per_page, total_pages}.
std::expected<nlohmann::json, HttpError> read_page(
    Db& db, std::string_view select, const std::string& from_where, const SqlArgs& args,
    std::string_view order, const Paging& paging,
    const std::function<std::expected<nlohmann::json, HttpError>(const Row&)>& to_json);
// The IN (…) placeholders of n values.
std::string placeholders(size_t n);

}  // namespace quilby::server
