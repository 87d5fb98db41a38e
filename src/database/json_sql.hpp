#pragma once
// The mapping between the page's JSON values and SQL values.
#include <sqlite3.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.hpp"

namespace quilby::database {

/** One bind value. Texts of JSON strings borrow from the params array they came from, so
 *  the array must outlive the statement they are bound to; arrays and objects own their
 *  compact JSON text. */
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string_view, std::string>;

/** Maps each value of a JSON params array (a non-array maps to no values). */
std::vector<SqlValue> json_params_to_sql_values(const nlohmann::json& params);

/** Binds `values` by position. The count must equal the statement's parameter count, else
 *  the parameter-count text the page relies on. A null `stmt` (empty text) needs no values. */
Result<void> bind_values(sqlite3_stmt* stmt, std::span<const SqlValue> values);

/** "Wrong number of parameters passed to query. Got <got>, needed <needed>". */
std::string parameter_count_error(std::size_t got, std::size_t needed);

/** The result columns' names in column order; a name that cannot be read is "?". */
std::vector<std::string> collect_column_names(sqlite3_stmt* stmt);

/** How a row object is built from a statement's columns: one member per distinct name, in
 *  sorted byte order, each taking the value of the last column of that name. Made once per
 *  statement, so each row only fills values in. */
class RowLayout {
  public:
    explicit RowLayout(const std::vector<std::string>& names);
    nlohmann::json row_to_json(sqlite3_stmt* stmt) const;

  private:
    std::vector<std::pair<std::string, int>> members_;  // name, column index
};

/** One column value of the current row as JSON (by storage class). */
nlohmann::json column_to_json(sqlite3_stmt* stmt, int column);

/** True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values above
 *  U+10FFFF). */
bool is_valid_utf8(std::string_view bytes);

/** The text cut to at most `max_bytes`, moved back to the start of a character that the cut
 *  would split. */
std::string_view cut_on_char_boundary(std::string_view text, std::size_t max_bytes);

}  // namespace quilby::database
