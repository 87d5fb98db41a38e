/*
 * Turns a declared TableSpec into HTTP routes: register_resource builds one shared Resource with
 * its SELECT text and column positions, checks it and binds the handlers to it. A handler runs the
 * guard first and then works in a store read or a write transaction, with request values bound to
 * placeholders. Changes to an existing row load it first, which checks organisation and outlet.
 * Apart from a delete, a write reads the row back for the reply and the change feed, and events go
 * out only after the transaction succeeded. Table and column names are joined into SQL as text,
 * which rests on spec_problem having accepted them.
 */
#include "api/resource.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "api/approval_guard.hpp"
#include "api/change_feed.hpp"
#include "api/paging.hpp"
#include "api/scope.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"

namespace quilby::server {
namespace {

// Set by the server, never by a body.
constexpr std::string_view RESERVED[] = {"id", "org_id", "outlet_id", "created_at", "updated_at"};

// Keeps a spec from declaring a column the server fills itself; create would otherwise name it
// twice in its INSERT.
bool reserved(std::string_view name) {
    for (const auto r : RESERVED)
        if (r == name) return true;
    return false;
}

// Lower-case ASCII letters, digits and underscore, not empty and not starting with a digit:
// "stok_min" passes, "Stok", "2nd" and "a b" do not.
bool identifier(std::string_view s) {
    if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
    for (const char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// Returns std::unexpected, so a caller can return it directly whatever value type its own
// std::expected holds.
std::unexpected<HttpError> column_error(const Column& c, std::string_view what) {
    return bad_request(fmt::format("{} {}", c.name, what));
}

// Both bounds are inclusive and an unset one is skipped. With a minimum of 3 and the unit "
// karakter" the message ends in "minimal 3 karakter".
std::expected<void, HttpError> check_bounds(const Column& c, double v, std::string_view unit) {
    if (c.min && v < *c.min) return column_error(c, fmt::format("minimal {:g}{}", *c.min, unit));
    if (c.max && v > *c.max) return column_error(c, fmt::format("maksimal {:g}{}", *c.max, unit));
    return {};
}

// A body's value as the column stores it, or the 400 that says why not.
std::expected<SqlValue, HttpError> to_sql(const Column& c, const json& v) {
    // Null is settled before the type is looked at, so a nullable column takes it without its
    // allowed values or bounds being tested.
    if (v.is_null()) {
        if (!c.nullable) return column_error(c, "tidak boleh kosong");
        return SqlValue();
    }
    switch (c.type) {
        case ColumnType::text: {
            if (!v.is_string()) return column_error(c, "harus berupa teks");
            const auto text = v.get<std::string>();
            if (!c.allowed.empty() &&
                std::find(c.allowed.begin(), c.allowed.end(), text) == c.allowed.end())
                return column_error(
                    c, fmt::format("harus salah satu dari: {}", fmt::join(c.allowed, ", ")));
            if (auto ok = check_bounds(c, static_cast<double>(text.size()), " karakter"); !ok)
                return std::unexpected(ok.error());
            return SqlValue(text);
        }
        case ColumnType::integer:
        case ColumnType::money: {
            // A JSON float counts as whole when it has no fraction: 15000.0 is stored as 15000,
            // 15000.5 is refused. The 9e15 limit lies just below 2^53, so the double is still
            // exact and the cast cannot overflow.
            const bool whole =
                v.is_number_integer() ||
                (v.is_number_float() && std::trunc(v.get<double>()) == v.get<double>() &&
                 std::abs(v.get<double>()) < 9e15);
            if (!whole)
                return column_error(
                    c, c.type == ColumnType::money ? "harus rupiah bulat" : "harus bilangan bulat");
            const int64_t n =
                v.is_number_integer() ? v.get<int64_t>() : static_cast<int64_t>(v.get<double>());
            if (auto ok = check_bounds(c, static_cast<double>(n), ""); !ok)
                return std::unexpected(ok.error());
            return SqlValue(n);
        }
        case ColumnType::real: {
            if (!v.is_number()) return column_error(c, "harus angka");
            if (auto ok = check_bounds(c, v.get<double>(), ""); !ok)
                return std::unexpected(ok.error());
            return SqlValue(v.get<double>());
        }
        case ColumnType::boolean:
            if (!v.is_boolean()) return column_error(c, "harus berupa boolean");
            return SqlValue(v.get<bool>() ? 1 : 0);
        case ColumnType::date:
            if (!v.is_string() || !is_calendar_date(v.get<std::string>()))
                return column_error(c, "harus tanggal (YYYY-MM-DD)");
            return SqlValue(v.get<std::string>());
        case ColumnType::json:
            // A JSON string keeps its quotes in the stored text, which is what lets from_sql parse
            // the same value back.
            return SqlValue(v.dump());
    }
    return internal("unknown column type");
}

// The reverse of to_sql, used for derived fields too, where the declared type decides how the
// result of the expression is read.
json from_sql(ColumnType type, const Row& row, size_t i) {
    if (row.null(i)) return nullptr;
    switch (type) {
        case ColumnType::integer:
        case ColumnType::money:
            return row.integer(i);
        case ColumnType::real:
            return row.real(i);
        case ColumnType::boolean:
            return row.integer(i) != 0;
        case ColumnType::json: {
            // Text that does not parse is answered as null instead of throwing, so one such row
            // does not fail a whole list.
            json v = json::parse(row.text(i), nullptr, false);
            return v.is_discarded() ? json(nullptr) : v;
        }
        case ColumnType::text:
        case ColumnType::date:
            break;
    }
    return row.text(i);
}

// A query value of a filter, read as the column's type.
std::expected<SqlValue, HttpError> query_to_sql(const Column& c, const std::string& text) {
    switch (c.type) {
        case ColumnType::integer:
        case ColumnType::money: {
            int64_t n = 0;
            // The number must use up the whole text: "12a" stops at the a and is refused, and so
            // is a value outside the int64_t range.
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
            if (ec != std::errc() || end != text.data() + text.size())
                return column_error(c, "harus bilangan bulat");
            return SqlValue(n);
        }
        case ColumnType::real: {
            char* end = nullptr;
            const double d = std::strtod(text.c_str(), &end);
            // strtod stops at the first character it cannot use, so anything left at end, as in
            // "1.5x", means the text was not just a number.
            if (text.empty() || *end != '\0') return column_error(c, "harus angka");
            return SqlValue(d);
        }
        case ColumnType::boolean:
            if (text == "true" || text == "1") return SqlValue(1);
            if (text == "false" || text == "0") return SqlValue(0);
            return column_error(c, "harus berupa boolean");
        case ColumnType::date:
            if (!is_calendar_date(text)) return column_error(c, "harus tanggal (YYYY-MM-DD)");
            return SqlValue(text);
        case ColumnType::text:
        case ColumnType::json:
            // Text is compared as it came. JSON columns do not get here from a list, because
            // spec_problem refuses a filter on them.
            break;
    }
    return SqlValue(text);
}

// What a failed write says: constraints of the table are the caller's fault.
HttpError write_error(const std::string& text) {
    // The kind of constraint is recognised by the wording of SQLite's messages, so these strings
    // must match what the library writes.
    if (text.find("UNIQUE constraint failed") != std::string::npos)
        return {409, "Data dengan nilai yang sama sudah ada"};
    if (text.find("FOREIGN KEY constraint failed") != std::string::npos)
        return {409, "Data masih dipakai atau rujukannya tidak ada"};
    if (text.find("CHECK constraint failed") != std::string::npos ||
        text.find("NOT NULL constraint failed") != std::string::npos)
        return {400, "Nilai tidak memenuhi aturan data"};
    return {500, text};
}

// The shape with what every request needs worked out once.
struct Resource {
    TableSpec shape;
    // True when the table has outlet_id. It then takes position 4 of the select and moves the
    // declared columns on by one.
    bool outlet = false;
    std::string select;  // "SELECT id, org_id, outlet_id?, created_at, updated_at, columns…"
    // Position of the first declared column in a selected row: 4, or 5 with outlet_id.
    size_t first_column = 0;

    // The pointer leads into shape.columns, so it holds only while that vector is unchanged.
    // Server-set names such as "id" are not found here.
    const Column* column(std::string_view name) const {
        for (const auto& c : shape.columns)
            if (c.name == name) return &c;
        return nullptr;
    }

    std::expected<void, HttpError> allowed(const Principal& p, ResourceOp op) const {
        if (shape.guard) return shape.guard(p, op);
        return {};
    }

    // Reads by position and so must match the select built in register_resource: 0 id, 1 org_id
    // (not answered), 2 created_at, 3 updated_at or a literal NULL, 4 outlet_id where there is
    // one.
    json to_json(const Row& row) const {
        const auto time = [&](size_t i) { return row.null(i) ? json(nullptr) : json(row.text(i)); };
        json out = {{"id", row.text(0)}, {"created_at", time(2)}};
        if (shape.change_time) out["updated_at"] = time(3);
        if (outlet) out["outlet_id"] = row.null(4) ? json(nullptr) : json(row.text(4));
        for (size_t i = 0; i < shape.columns.size(); ++i)
            out[shape.columns[i].name] = from_sql(shape.columns[i].type, row, first_column + i);
        // Derived fields follow the declared columns: an outlet table with two columns has them at
        // 5 and 6, and its first derived field at 7.
        const size_t first_derived = first_column + shape.columns.size();
        for (size_t i = 0; i < shape.derived.size(); ++i)
            out[shape.derived[i].name] = from_sql(shape.derived[i].type, row, first_derived + i);
        return out;
    }

    // The row, when it is the caller's: another organisation's, or another outlet's for a user
    // who does not work there, does not exist for them.
    std::expected<Row, HttpError> load(Db& db, const Principal& p, const std::string& id) const {
        auto row = db.one(select + " WHERE id = ? AND org_id = ?", {id, p.org_id});
        if (!row) return internal(row.error());
        // The result has two layers: an error of the query, or an empty optional when no row
        // matched.
        if (!*row) return not_found();
        // A row whose outlet_id is NULL belongs to no single outlet, so matching the organisation
        // is enough for it.
        if (outlet && !(*row)->null(4)) {
            auto ok = user_has_outlet(db, p, (*row)->text(4));
            if (!ok) return std::unexpected(ok.error());
            if (!*ok) return not_found();
        }
        return std::move(**row);
    }

    // The outlet flag must be tested before position 4 is read: in an organisation table that
    // position holds a declared or derived column, not an outlet.
    std::optional<std::string> outlet_of(const Row& row) const {
        if (!outlet || row.null(4)) return std::nullopt;
        return row.text(4);
    }

    // Handlers call this after their write has returned without error, so listeners do not hear of
    // a change that failed. An empty event name turns it off.
    void publish(Services& s, const Principal& p, std::string_view action,
                 const std::string& id) const {
        if (!shape.event.empty())
            s.hub.publish(p.org_id, {{"type", shape.event}, {"action", action}, {"id", id}});
    }
};

// Runs a write in one transaction, through the change feed when the table is synced.
template <class F>
std::expected<json, HttpError> write(Services& s, const Resource& r, const Principal& p, F&& f) {
    // The callback gets a feed exactly when shape.synced is set, which is why code that has tested
    // feed may dereference r.shape.synced.
    if (r.shape.synced)
        return write_with_feed(s, p.org_id, [&](Db& db, ChangeFeed& feed) { return f(db, &feed); });
    return s.store.write([&](Db& db) { return f(db, nullptr); });
}

// Takes the write's own db handle, so the approval is checked inside the transaction that makes
// the change.
std::expected<void, HttpError> approve(Db& db, Services& s, const Principal& p,
                                       const std::string& surface) {
    if (surface.empty()) return {};
    return require_approval(db, s, p, surface);
}

// The row after a write, fed when the table is synced.
std::expected<json, HttpError> written(Db& db, ChangeFeed* feed, const Resource& r,
                                       const Principal& p, const std::string& id,
                                       const std::string& operation) {
    // Reading back makes the reply show what is stored, derived fields included. As this goes
    // through load, a change that puts the row out of the caller's reach ends in an error here.
    auto row = r.load(db, p, id);
    if (!row) return std::unexpected(row.error());
    if (feed)
        if (auto f = feed->row(*r.shape.synced, id, operation, r.outlet_of(*row)); !f)
            return internal(f.error());
    return r.to_json(*row);
}

// "-name" gives "name DESC" and "name" gives "name ASC". The asked name enters the SQL only after
// it matched a declared, sortable column.
std::expected<std::string, HttpError> list_order(const Resource& r, const Exchange& ex) {
    const auto asked = ex.query_value("sort");
    if (!asked || asked->empty()) return r.shape.sort;
    const bool desc = (*asked)[0] == '-';
    const std::string name = desc ? asked->substr(1) : *asked;
    const Column* c = r.column(name);
    if (!c || !c->sortable) return bad_request("sort tidak dikenal: " + name);
    return name + (desc ? " DESC" : " ASC");
}

Outcome list(const Resource& r, Services& s, Exchange& ex, const Principal& p) {
    if (auto ok = r.allowed(p, ResourceOp::list); !ok) return std::unexpected(ok.error());
    auto paging = parse_paging(ex);
    if (!paging) return std::unexpected(paging.error());
    auto order = list_order(r, ex);
    if (!order) return std::unexpected(order.error());
    std::string where = " WHERE org_id = ?";
    // Placeholders are matched by position, so args must grow in the same order as where:
    // organisation, outlet scope, filters, then search.
    SqlArgs args{p.org_id};
    if (r.outlet) {
        auto scope = outlet_scope(s, ex, p, ScopeRule{true, r.shape.all_outlets_list});
        if (!scope) return std::unexpected(scope.error());
        where += scope->sql("outlet_id", args);
    }
    for (const auto& c : r.shape.columns) {
        if (!c.filter) continue;
        // Both ends of a date range are inclusive. Comparing text works because "YYYY-MM-DD" sorts
        // in calendar order.
        const std::pair<std::string, const char*> tests[] = {
            {c.name, " = ?"}, {c.name + "_from", " >= ?"}, {c.name + "_to", " <= ?"}};
        for (const auto& [key, op] : tests) {
            if (key != c.name && c.type != ColumnType::date) continue;
            const auto v = ex.query_value(key);
            // A blank filter adds no condition: "?status=" lists every status, not the rows with
            // an empty one.
            if (!v || v->empty()) continue;
            auto value = query_to_sql(c, *v);
            if (!value) return std::unexpected(value.error());
            where += " AND " + c.name + op;
            args.push_back(std::move(*value));
        }
    }
    if (auto term = ex.query_value("search"); term && !term->empty()) {
        // Each searchable column adds one test and one copy of the pattern. If the table has none,
        // the term is ignored.
        std::string any;
        for (const auto& c : r.shape.columns) {
            if (!c.search) continue;
            any += (any.empty() ? "" : " OR ") + c.name + " LIKE ? ESCAPE '\\'";
            args.emplace_back(like_pattern(*term));
        }
        // The brackets are needed because AND binds tighter than OR: without them a match in the
        // second column would pass whatever its organisation or outlet.
        if (!any.empty()) where += " AND (" + any + ")";
    }
    return s.store.read([&](Db& db) -> Outcome {
        auto total = db.one("SELECT COUNT(*) FROM " + r.shape.table + where, args);
        if (!total) return internal(total.error());
        // The count has no placeholders for limit and offset, so the page query works on its own
        // copy. Page 3 at 20 rows gives limit 20 and offset 40.
        SqlArgs page_args = args;
        page_args.emplace_back(paging->per_page);
        page_args.emplace_back(paging->offset());
        // The closing id breaks ties: rows with the same sort value keep one fixed order, so they
        // do not repeat or go missing between pages of unchanged data.
        auto rows =
            db.all(r.select + where + " ORDER BY " + *order + ", id LIMIT ? OFFSET ?", page_args);
        if (!rows) return internal(rows.error());
        json data = json::array();
        for (const auto& row : *rows) data.push_back(r.to_json(row));
        return Reply::of(paged(std::move(data), (*total)->integer(0), *paging));
    });
}

Outcome read(const Resource& r, Services& s, Exchange& ex, const Principal& p) {
    if (auto ok = r.allowed(p, ResourceOp::read); !ok) return std::unexpected(ok.error());
    // The id parameter comes from the "/:id" part of the route, so this handler has to be mounted
    // on a path that has one.
    auto row = s.store.read([&](Db& db) { return r.load(db, p, ex.params.at("id")); });
    if (!row) return std::unexpected(row.error());
    return Reply::of(r.to_json(*row));
}

Outcome create(const Resource& r, Services& s, Exchange& ex, const Principal& p) {
    if (auto ok = r.allowed(p, ResourceOp::create); !ok) return std::unexpected(ok.error());
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    // names, marks and args grow together: each column added to one needs its entry in the other
    // two, in the same order. All of this happens before the transaction opens, so a bad body
    // never starts a write.
    std::string names = "id, org_id, created_at", marks = "?, ?, ?";
    // One reading of the clock serves both times, so a new row has created_at equal to updated_at.
    const std::string id = random_uuid(), now = iso_utc(s.now());
    SqlArgs args{id, p.org_id, now};
    if (r.shape.change_time) {
        names += ", updated_at";
        marks += ", ?";
        args.emplace_back(now);
    }
    if (r.outlet) {
        // The second flag is fixed to false, unlike in list: a new row is stored under one outlet,
        // so a scope over all of them is no use here.
        auto scope = outlet_scope(s, ex, p, ScopeRule{true, false});
        if (!scope) return std::unexpected(scope.error());
        names += ", outlet_id";
        marks += ", ?";
        args.emplace_back(scope->outlet_id);
    }
    for (const auto& c : r.shape.columns) {
        const auto given = body->find(c.name);
        // A body may carry such a column as null, as an empty form field would; another value is
        // refused. What gets stored is the fallback or NULL.
        const bool never = c.writable == Writable::never;
        if (never && given != body->end() && !given->is_null())
            return column_error(c, "tidak dapat diisi");
        // The body's value wins, even an explicit null; then the fallback; then NULL. With a
        // fallback of 0 on an optional nullable column, {} stores 0 and a given null stores NULL.
        json value;
        if (given != body->end() && !never)
            value = *given;
        else if (c.fallback)
            value = *c.fallback;
        else if (!never && (c.required || !c.nullable))
            return column_error(c, "wajib diisi");
        // Catches an explicit null, which counts as given above, even when the column is nullable.
        if (c.required && value.is_null()) return column_error(c, "wajib diisi");
        // Fallbacks pass through the same conversion, so one that breaks the column's own type or
        // bounds fails the create.
        auto v = to_sql(c, value);
        if (!v) return std::unexpected(v.error());
        names += ", " + c.name;
        marks += ", ?";
        args.push_back(std::move(*v));
    }
    auto created = write(s, r, p, [&](Db& db, ChangeFeed* feed) -> std::expected<json, HttpError> {
        if (auto ok = approve(db, s, p, r.shape.create_surface); !ok)
            return std::unexpected(ok.error());
        auto ins = db.run(
            "INSERT INTO " + r.shape.table + " (" + names + ") VALUES (" + marks + ")", args);
        if (!ins) return std::unexpected(write_error(ins.error()));
        return written(db, feed, r, p, id, "insert");
    });
    if (!created) return std::unexpected(created.error());
    // Sent after the write is done, so a client that reacts by reading the row can find it.
    r.publish(s, p, "created", id);
    return Reply::of(*created, 201);
}

// Serves both PUT and PATCH: columns the body leaves out keep their stored value in either case.
Outcome update(const Resource& r, Services& s, Exchange& ex, const Principal& p) {
    if (auto ok = r.allowed(p, ResourceOp::update); !ok) return std::unexpected(ok.error());
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    const std::string& id = ex.params.at("id");
    auto updated = write(s, r, p, [&](Db& db, ChangeFeed* feed) -> std::expected<json, HttpError> {
        auto row = r.load(db, p, id);
        if (!row) return std::unexpected(row.error());
        std::string sets;
        SqlArgs args;
        for (size_t i = 0; i < r.shape.columns.size(); ++i) {
            const Column& c = r.shape.columns[i];
            const auto given = body->find(c.name);
            // Skipped before conversion, so not even a value of the wrong type in an `initial`
            // column is refused.
            if (given == body->end() || c.writable == Writable::initial) continue;
            auto v = to_sql(c, *given);
            // A page that sends the whole record back may repeat what it cannot change.
            if (c.writable != Writable::always) {
                // Compares converted values, not JSON: with 15000 stored, a repeated 15000.0
                // passes and 16000 is refused. A value that fails conversion cannot equal the
                // stored one and gets the same refusal.
                if (v && v->v == row->values[r.first_column + i].v) continue;
                return column_error(c, "tidak dapat diubah");
            }
            if (!v) return std::unexpected(v.error());
            if (c.required && given->is_null()) return column_error(c, "wajib diisi");
            sets += c.name + " = ?, ";
            args.push_back(std::move(*v));
        }
        // Asked after the columns are checked, so a bad body gets its 400 first. A body that only
        // repeats stored values still comes through here.
        if (auto ok = approve(db, s, p, r.shape.update_surface); !ok)
            return std::unexpected(ok.error());
        if (r.shape.change_time) {
            sets += "updated_at = ?, ";
            args.emplace_back(iso_utc(s.now()));
        }
        // Happens only in a table without a change time, since updated_at would otherwise be set.
        // An UPDATE with nothing to set is not valid SQL, so the row is just answered, and fed if
        // synced.
        if (sets.empty()) return written(db, feed, r, p, id, "update");
        // Drops the last separator: "name = ?, updated_at = ?, " loses its final comma and blank.
        sets.resize(sets.size() - 2);
        args.emplace_back(id);
        // The id alone is enough here, because load has already checked organisation and outlet in
        // this transaction.
        auto up = db.run("UPDATE " + r.shape.table + " SET " + sets + " WHERE id = ?", args);
        if (!up) return std::unexpected(write_error(up.error()));
        return written(db, feed, r, p, id, "update");
    });
    if (!updated) return std::unexpected(updated.error());
    r.publish(s, p, "updated", id);
    return Reply::of(*updated);
}

Outcome remove(const Resource& r, Services& s, Exchange& ex, const Principal& p) {
    if (auto ok = r.allowed(p, ResourceOp::remove); !ok) return std::unexpected(ok.error());
    const std::string& id = ex.params.at("id");
    auto removed = write(s, r, p, [&](Db& db, ChangeFeed* feed) -> std::expected<json, HttpError> {
        auto row = r.load(db, p, id);
        if (!row) return std::unexpected(row.error());
        if (auto ok = approve(db, s, p, r.shape.delete_surface); !ok)
            return std::unexpected(ok.error());
        if (r.shape.before_delete)
            if (auto ok = r.shape.before_delete(db, feed, p, id); !ok)
                return std::unexpected(ok.error());
        // The feed entry needs the row's content, which is gone after the DELETE. Reading it after
        // before_delete also picks up what that hook changed, and an error follows if the hook
        // removed the row itself.
        std::optional<json> as_synced;
        if (feed) {
            auto stored = read_row(db, *r.shape.synced, id);
            if (!stored || !*stored) return internal("row vanished: " + id);
            as_synced = **stored;
        }
        auto del = db.run("DELETE FROM " + r.shape.table + " WHERE id = ?", {id});
        // A foreign key that still points at this row makes the DELETE fail, which write_error
        // turns into a 409.
        if (!del) return std::unexpected(write_error(del.error()));
        if (feed)
            if (auto f = feed->removed(*r.shape.synced, id, r.outlet_of(*row), *as_synced); !f)
                return internal(f.error());
        return json{{"success", true}, {"id", id}};
    });
    if (!removed) return std::unexpected(removed.error());
    r.publish(s, p, "deleted", id);
    return Reply::of(*removed);
}

Outcome set_status(const Resource& r, const StatusAction& action, Services& s, Exchange& ex,
                   const Principal& p) {
    if (auto ok = r.allowed(p, ResourceOp::action); !ok) return std::unexpected(ok.error());
    const std::string& id = ex.params.at("id");
    auto changed = write(s, r, p, [&](Db& db, ChangeFeed* feed) -> std::expected<json, HttpError> {
        auto row = r.load(db, p, id);
        if (!row) return std::unexpected(row.error());
        // The new value comes from the declared action, not from the request. The current status
        // is not compared, so a repeated call writes the same value again.
        std::string sets = r.shape.status_column + " = ?";
        SqlArgs args{action.status};
        if (r.shape.change_time) {
            sets += ", updated_at = ?";
            args.emplace_back(iso_utc(s.now()));
        }
        args.emplace_back(id);
        auto up = db.run("UPDATE " + r.shape.table + " SET " + sets + " WHERE id = ?", args);
        if (!up) return std::unexpected(write_error(up.error()));
        return written(db, feed, r, p, id, "update");
    });
    if (!changed) return std::unexpected(changed.error());
    // Listeners get the action's own name, while the change feed records the same write as a plain
    // "update".
    r.publish(s, p, action.name, id);
    return Reply::of(*changed);
}

Outcome row_action(const Resource& r, const RowAction& action, Services& s, Exchange& ex,
                   const Principal& p) {
    if (auto ok = r.allowed(p, ResourceOp::action); !ok) return std::unexpected(ok.error());
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    const std::string& id = ex.params.at("id");
    auto changed = write(s, r, p, [&](Db& db, ChangeFeed* feed) -> std::expected<json, HttpError> {
        // Only the access check matters here, so the loaded row is dropped; apply works on the
        // table through db and the id.
        if (auto row = r.load(db, p, id); !row) return std::unexpected(row.error());
        if (auto ok = action.apply(db, p, id, *body); !ok) return std::unexpected(ok.error());
        if (r.shape.change_time) {
            auto up = db.run("UPDATE " + r.shape.table + " SET updated_at = ? WHERE id = ?",
                             {iso_utc(s.now()), id});
            if (!up) return std::unexpected(write_error(up.error()));
        }
        // Reads the row again after apply and the new change time, so the reply and the feed show
        // both.
        return written(db, feed, r, p, id, "update");
    });
    if (!changed) return std::unexpected(changed.error());
    r.publish(s, p, action.name, id);
    return Reply::of(*changed);
}

// Names go into SQL text, so they must be plain identifiers; sorts name known columns.
std::optional<std::string> spec_problem(const Resource& r) {
    // Returns a text for the first problem found, or nullopt when the shape can be used.
    const TableSpec& shape = r.shape;
    if (!identifier(shape.table)) return "table name " + shape.table;
    for (const auto& c : shape.columns) {
        if (!identifier(c.name) || reserved(c.name)) return "column name " + c.name;
        // JSON is stored as its dumped text, so an exact match would depend on how that text was
        // written.
        if (c.filter && c.type == ColumnType::json) return "JSON filter " + c.name;
    }
    // A derived name equal to a column's would overwrite that field in to_json. The expression
    // itself is only tested for being non-empty and goes into the select as written.
    for (const auto& d : shape.derived)
        if (!identifier(d.name) || reserved(d.name) || r.column(d.name) || d.sql.empty())
            return "derived field " + d.name;
    for (const auto& a : shape.row_actions) {
        // Both kinds of action are mounted at POST {path}/:id/{name}, so a shared name would claim
        // one route twice.
        const auto same = [&](const StatusAction& s) { return s.name == a.name; };
        if (!identifier(a.name) || !a.apply ||
            std::any_of(shape.actions.begin(), shape.actions.end(), same))
            return "row action " + a.name;
    }
    // org_id is left out because each list holds a single organisation, so sorting by it would
    // order nothing.
    const auto known = [&](std::string_view name) {
        if (name == "updated_at" && !shape.change_time) return false;
        return (reserved(name) && name != "org_id") || r.column(name) != nullptr;
    };
    // Splits at commas: "name ASC, created_at DESC" gives "name ASC" and then " created_at DESC",
    // whose leading blank is removed before the name is cut off at the next one.
    for (size_t start = 0; start < shape.sort.size();) {
        size_t end = shape.sort.find(',', start);
        if (end == std::string::npos) end = shape.sort.size();
        std::string term = shape.sort.substr(start, end - start);
        // A term of blanks only becomes empty here, and an empty name is not known, so the sort is
        // refused.
        term.erase(0, term.find_first_not_of(' '));
        const std::string name = term.substr(0, term.find(' '));
        // Empty when the term is a bare name. Directions must be upper-case and follow a single
        // blank, so "name desc" is refused.
        const std::string dir = term.size() > name.size() ? term.substr(name.size() + 1) : "";
        if (!known(name) || (!dir.empty() && dir != "ASC" && dir != "DESC"))
            return "sort " + shape.sort;
        start = end + 1;
    }
    if (!shape.actions.empty()) {
        const Column* status = r.column(shape.status_column);
        if (!status) return "status column " + shape.status_column;
        for (const auto& a : shape.actions)
            if (!identifier(a.name) || (!status->allowed.empty() &&
                                        std::find(status->allowed.begin(), status->allowed.end(),
                                                  a.status) == status->allowed.end()))
                return "action " + a.name;
    }
    // Writes use shape.table while the feed uses the synced layout, so differing names would feed
    // rows of a table that was not written.
    if (shape.synced && shape.synced->name != shape.table) return "synced layout of another table";
    return std::nullopt;
}

}  // namespace

void register_resource(Api& api, TableSpec spec_in) {
    // Each route's handler keeps a copy of this pointer, so the Resource lives on after this
    // function returns.
    auto r = std::make_shared<Resource>();
    r->shape = std::move(spec_in);
    r->outlet = r->shape.scope == RecordScope::outlet;
    // A table without a change time still answers four leading columns.
    r->select = r->shape.change_time ? "SELECT id, org_id, created_at, updated_at"
                                     : "SELECT id, org_id, created_at, NULL";
    if (r->outlet) r->select += ", outlet_id";
    r->first_column = r->outlet ? 5 : 4;
    for (const auto& c : r->shape.columns) r->select += ", " + c.name;
    // The brackets let a comparison or a subquery stand as one column of the select.
    for (const auto& d : r->shape.derived) r->select += ", (" + d.sql + ")";
    r->select += " FROM " + r->shape.table;
    // Checked before a route is mounted or the select is run, so a bad shape stops the program at
    // start and not at some later request.
    if (auto problem = spec_problem(*r)) {
        std::fprintf(stderr, "register_resource %s: bad %s\n", r->shape.path.c_str(),
                     problem->c_str());
        std::abort();
    }

    using Handler = Outcome (*)(const Resource&, Services&, Exchange&, const Principal&);
    // suffix is added to the shape's path; writes marks the routes a read-only table goes without.
    struct Entry {
        http::verb method;
        const char* suffix;
        Handler handler;
        bool writes;
    };
    const Entry routes[] = {
        {http::verb::get, "", list, false},        {http::verb::get, "/:id", read, false},
        {http::verb::post, "", create, true},      {http::verb::put, "/:id", update, true},
        {http::verb::patch, "/:id", update, true}, {http::verb::delete_, "/:id", remove, true},
    };
    Services& s = api.services();
    for (const auto& e : routes) {
        if (e.writes && r->shape.read_only) continue;
        // The handler pointer is copied into the lambda as fn, because e refers to a local array
        // that is gone by the time a request comes in.
        api.authed(
            e.method, r->shape.path + e.suffix,
            [r, &s, fn = e.handler](Exchange& ex, const Principal& p) { return fn(*r, s, ex, p); });
    }
    // A read-only table gets no action routes either, even if its shape declares some.
    if (r->shape.read_only) return;
    for (const auto& action : r->shape.actions)
        api.authed(http::verb::post, r->shape.path + "/:id/" + action.name,
                   [r, &s, action](Exchange& ex, const Principal& p) {
                       return set_status(*r, action, s, ex, p);
                   });
    for (const auto& action : r->shape.row_actions)
        api.authed(http::verb::post, r->shape.path + "/:id/" + action.name,
                   [r, &s, action](Exchange& ex, const Principal& p) {
                       return row_action(*r, action, s, ex, p);
                   });
}

}  // namespace quilby::server
