/*
 * Turns a JSON body into checked column values and writes them to a table with bound parameters.
 * record_changes walks a FieldSpec table and fills a map from column to value; the caller may
 * adjust that map before insert_record or update_record writes it. A field's key is both the JSON
 * member and the column name. Table and column names go into the SQL text itself, so they must
 * come from constants in the code and never from a request. The insert and update take an open Db,
 * so that a caller can put its own checks in the same write; delete_record and page_reply open the
 * store themselves.
 */
#include "supply/record_fields.hpp"

#include <fmt/format.h>

#include <cmath>

#include "core/time_text.hpp"
#include "food_service/records.hpp"
#include "http/fields.hpp"

namespace quilby::server {

// Stops at the first field that fails, in table order, so an answer names one problem at a time. A
// member left out adds no entry, while a null one is judged by its kind.
std::expected<RecordChanges, HttpError> record_changes(const json& body,
                                                       std::span<const FieldSpec> fields) {
    RecordChanges out;
    for (const auto& f : fields) {
        const auto it = body.find(f.key);
        if (it == body.end()) continue;
        const json& v = *it;
        const std::string key = f.key;
        switch (f.kind) {
            case FieldKind::text:
            case FieldKind::date: {
                if (!v.is_null() && !v.is_string()) return bad_request(key + " harus berupa teks");
                const std::string text = v.is_string() ? trim(v.get<std::string>()) : "";
                // The empty test comes first because a blank date is a valid way to clear the
                // column.
                if (f.kind == FieldKind::date && !text.empty() && !is_calendar_date(text))
                    return bad_request(key + " harus tanggal YYYY-MM-DD");
                out[key] = text.empty() ? SqlValue() : SqlValue(text);
                break;
            }
            case FieldKind::name: {
                const std::string text = v.is_string() ? trim(v.get<std::string>()) : "";
                // Null passes this test as blank text and ends in the 422 below; a number or a
                // list is a 400.
                if (!v.is_string() && !v.is_null()) return bad_request(key + " harus berupa teks");
                if (text.empty()) return unprocessable(f.blank);
                out[key] = text;
                break;
            }
            case FieldKind::number: {
                // Null is not a number, so a `number` field cannot be cleared, unlike a `whole`
                // one.
                if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < f.min)
                    return bad_request(key + " tidak valid");
                out[key] = v.get<double>();
                break;
            }
            case FieldKind::whole: {
                if (v.is_null()) {
                    out[key] = SqlValue();
                    break;
                }
                // Whole is judged by value, not by how it was written: 3.0 passes and 3.5 does
                // not.
                if (!v.is_number() || !std::isfinite(v.get<double>()) ||
                    v.get<double>() != std::floor(v.get<double>()) || v.get<double>() < f.min)
                    return bad_request(key + " tidak valid");
                out[key] = static_cast<int64_t>(v.get<double>());
                break;
            }
            case FieldKind::flag:
                // The numbers 1 and 0 are refused, although that is how the flag is stored.
                if (!v.is_boolean()) return bad_request(key + " harus true atau false");
                out[key] = v.get<bool>() ? 1 : 0;
                break;
        }
    }
    return out;
}

// Marks and values are added in the same pass, which keeps them in step. Values go after those
// already in `args`, so a caller with a WHERE must add its own values afterwards. With no changes
// the result is empty, without a SET.
std::string set_clause(const RecordChanges& changes, SqlArgs& args) {
    std::string out;
    for (const auto& [column, value] : changes) {
        out += out.empty() ? " SET " : ", ";
        out += column + " = ?";
        args.push_back(value);
    }
    return out;
}

// A missing key and a NULL look the same here; a caller that must tell them apart asks contains
// first.
std::string text_value(const RecordChanges& changes, const std::string& key) {
    const auto it = changes.find(key);
    if (it == changes.end()) return "";
    const auto* text = std::get_if<std::string>(&it->second.v);
    return text ? *text : "";
}

// A column not in `row` is not named in the INSERT and so takes the table's default. At least one
// column is needed, as SQLite has no empty column list.
std::expected<void, HttpError> insert_record(Db& db, std::string_view table,
                                             const RecordChanges& row) {
    std::string columns, marks;
    SqlArgs args;
    for (const auto& [column, value] : row) {
        columns += (columns.empty() ? "" : ", ") + column;
        marks += marks.empty() ? "?" : ", ?";
        args.push_back(value);
    }
    auto r = db.run(fmt::format("INSERT INTO {} ({}) VALUES ({})", table, columns, marks), args);
    if (!r) return internal(r.error());
    return {};
}

// The caller must have checked that the row exists and may be changed: the WHERE holds only the
// id, and an update that meets no row still returns success. `changes` is taken by value, so the
// new time does not reach the caller's map.
std::expected<void, HttpError> update_record(Db& db, std::string_view table, const std::string& id,
                                             RecordChanges changes, const std::string& now_iso) {
    changes["updated_at"] = now_iso;
    SqlArgs args;
    const std::string set = set_clause(changes, args);
    // Bound last, since the id's mark follows those of the SET.
    args.emplace_back(id);
    auto r = db.run(fmt::format("UPDATE {}{} WHERE id = ?", table, set), args);
    if (!r) return internal(r.error());
    return {};
}

Outcome delete_record(Services& s, const Principal& p, std::string_view table,
                      const std::string& id, const std::string& missing) {
    auto done = s.store.write([&](Db& db) -> std::expected<void, HttpError> {
        auto r = db.run(fmt::format("DELETE FROM {} WHERE id = ? AND org_id = ?", table),
                        {id, p.org_id});
        if (!r) return internal(r.error());
        // No row deleted means the id is unknown or another organisation's; both get the same 404.
        if (*r == 0) return not_found(missing);
        return {};
    });
    if (!done) return std::unexpected(done.error());
    return Reply::of({{"success", true}});
}

Outcome page_reply(Services& s, std::string_view select, const std::string& from_where,
                   const SqlArgs& args, std::string_view order, const Paging& paging,
                   json (*to_json)(const Row&)) {
    return answer(s.store.read([&](Db& db) {
        return read_page(
            db, select, from_where, args, order, paging,
            [&](const Row& r) -> std::expected<json, HttpError> { return to_json(r); });
    }));
}

// `status` applies to success only; a refusal keeps its own.
Outcome answer(const std::expected<json, HttpError>& done, int status) {
    if (!done) return std::unexpected(done.error());
    return Reply::of(*done, status);
}

}  // namespace quilby::server
