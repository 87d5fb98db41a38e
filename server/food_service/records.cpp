/*
 * Turns column names and filter texts into SQL parts, and rows into JSON, so that different kinds
 * of records are listed the same way. One list of names serves both to build the SELECT and to
 * label the values, which works only while both keep the same order. read_page runs the count and
 * the page over the same condition and leaves the shape of each item to its caller.
 */
#include "food_service/records.hpp"

#include <variant>

#include "api/cashier_common.hpp"
#include "http/fields.hpp"

namespace quilby::server {

std::string column_list(std::span<const std::string_view> names, std::string_view prefix) {
    std::string out;
    for (const auto& n : names) {
        if (!out.empty()) out += ", ";
        out += prefix;
        out += n;
    }
    return out;
}

nlohmann::json record_json(std::span<const std::string_view> names, const Row& row) {
    nlohmann::json out = nlohmann::json::object();
    for (size_t i = 0; i < names.size(); ++i)
        out[std::string(names[i])] = std::visit(
            [](const auto& v) -> nlohmann::json {
                using T = std::decay_t<decltype(v)>;
                // Reals are taken for money; other values that are not NULL pass through as they
                // are.
                if constexpr (std::is_same_v<T, std::nullptr_t>)
                    return nullptr;
                else if constexpr (std::is_same_v<T, double>)
                    return money_json(v);
                else
                    return v;
            },
            row.values.at(i).v);
    return out;
}

std::vector<std::string> comma_list(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        // Without a further comma the part runs to the end: "a,b" gives 0 to 1, then 2 to 3, and
        // start 4 ends the loop.
        const size_t end = std::min(text.find(',', start), text.size());
        if (std::string part = trim(text.substr(start, end - start)); !part.empty())
            out.push_back(std::move(part));
        start = end + 1;
    }
    return out;
}

std::expected<nlohmann::json, HttpError> read_page(
    Db& db, std::string_view select, const std::string& from_where, const SqlArgs& args,
    std::string_view order, const Paging& paging,
    const std::function<std::expected<nlohmann::json, HttpError>(const Row&)>& to_json) {
    auto total = db.one("SELECT COUNT(*)" + from_where, args);
    if (!total || !*total) return internal(total ? "count not readable" : total.error());
    // The count takes `args` alone; the page needs two more values, last, for LIMIT and OFFSET.
    SqlArgs page = args;
    page.emplace_back(paging.per_page);
    page.emplace_back(paging.offset());
    auto rows = db.all(
        std::string(select) + from_where + " ORDER BY " + std::string(order) + " LIMIT ? OFFSET ?",
        page);
    if (!rows) return internal(rows.error());
    nlohmann::json data = nlohmann::json::array();
    for (const auto& r : *rows) {
        auto item = to_json(r);
        // One row that cannot be turned into JSON fails the whole page.
        if (!item) return std::unexpected(item.error());
        data.push_back(std::move(*item));
    }
    return paged(std::move(data), (*total)->integer(0), paging);
}

std::string placeholders(size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += i == 0 ? "?" : ", ?";
    return out;
}

}  // namespace quilby::server
