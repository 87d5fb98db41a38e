#pragma once
// The members of a supply record a body may set, each checked against its kind: a wrong type or
// a number below its floor is a 400, a blank name a 422. Members a body leaves out keep their
// value; members no field names are ignored (pages send whole records back).
#include <map>
#include <span>
#include <string>

#include "api/paging.hpp"
#include "api/principal.hpp"
#include "api/services.hpp"
#include "http/exchange.hpp"
#include "store/db.hpp"

namespace quilby::server {

enum class FieldKind {
    text,    // text; empty or null clears it
    name,    // trimmed text that must not be blank
    number,  // a finite number at or above `min`
    whole,   // a whole number at or above `min`, or null
    flag,    // true or false, stored as 1 or 0
    date,    // "YYYY-MM-DD"; empty or null clears it
};

struct FieldSpec {
    const char* key;
    FieldKind kind;
    double min = 0;
    const char* blank = "";  // the 422's text for a blank name
};

using RecordChanges = std::map<std::string, SqlValue>;

std::expected<RecordChanges, HttpError> record_changes(const json& body,
                                                       std::span<const FieldSpec> fields);

// " SET a = ?, b = ?" of the changes, their values added to `args`.
std::string set_clause(const RecordChanges& changes, SqlArgs& args);

// The text a change holds, empty for NULL or a number.
std::string text_value(const RecordChanges& changes, const std::string& key);

// The row as the changes give it, every column named.
std::expected<void, HttpError> insert_record(Db& db, std::string_view table,
                                             const RecordChanges& row);
// The changes and a new `updated_at` written to the row.
std::expected<void, HttpError> update_record(Db& db, std::string_view table, const std::string& id,
                                             RecordChanges changes, const std::string& now_iso);
// Deletes the organisation's row; 404 with `missing` when it has none of that id.
Outcome delete_record(Services& s, const Principal& p, std::string_view table,
                      const std::string& id, const std::string& missing);

// One page of a list, read in one snapshot: `select` + `from_where` (its values in `args`) in
// `order`, each row through `to_json`.
Outcome page_reply(Services& s, std::string_view select, const std::string& from_where,
                   const SqlArgs& args, std::string_view order, const Paging& paging,
                   json (*to_json)(const Row&));

// A write's answer: the record, or the refusal.
Outcome answer(const std::expected<json, HttpError>& done, int status = 200);

}  // namespace quilby::server
