#pragma once
// What the stock documents (opname sessions and transfers between outlets) share: their
// numbers, the reason a status change asks for, and what a variant costs at an outlet.
#include <string>
#include <string_view>

#include "api/paging.hpp"
#include "api/principal.hpp"
#include "http/exchange.hpp"
#include "store/db.hpp"

namespace quilby::server {

// "<prefix>-<outlet code>-<YYYYMMDD>-<NNN>": the outlet's business day and the next number
// after the organisation's highest code of that outlet and day in the table's `column`.
std::expected<std::string, HttpError> next_document_code(
    Db& db, std::string_view table, std::string_view prefix, const std::string& org_id,
    const std::string& outlet_id, int64_t now_ms, std::string_view column = "code");

// The body's trimmed `reason`, at least three characters, as the pages ask for it.
std::expected<std::string, HttpError> reason_field(const json& body);

// A variant's unit cost at an outlet: the outlet's own cost, else the variant's. Needs
// `product_variants v` and `outlet_products op` (on the outlet and variant) joined.
inline constexpr std::string_view UNIT_COST = "COALESCE(op.cost_override, v.cost, 0)";

// 403 unless the menu shows the screen to the user: its endpoints are open as far as it is.
std::expected<void, HttpError> screen_open(Db& db, const Principal& p, std::string_view screen);

// A list of documents: `select` reads the table under `alias` with whatever it joins, and
// `where` (with its `args`) picks the rows.
struct DocumentList {
    std::string_view table;
    std::string_view alias;
    std::string_view select;
    std::string where;
    SqlArgs args;
    json (*to_json)(const Row&);
};

// One page of the list, newest first, as {data, total, page, per_page, total_pages}.
std::expected<json, HttpError> newest_first(Db& db, const DocumentList& list, const Paging& paging);

json text_or_null(const Row& r, size_t i);
json number_or_null(const Row& r, size_t i);

}  // namespace quilby::server
