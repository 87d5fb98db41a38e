// Table reservations of an outlet, a day at a time. Seating a reservation occupies its table and
// completing it sends the table to cleaning; a no-show frees the table it occupied. The time a
// table is held before a reservation (blocking) is kept for the page and changes no table. A
// reminder goes out once, through the organisation's WhatsApp sender.
#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "api/cashier_common.hpp"
#include "api/change_feed.hpp"
#include "api/paging.hpp"
#include "api/whatsapp_sender.hpp"
#include "cashier/cashier_tables.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "food_service/records.hpp"
#include "food_service/routes.hpp"

namespace quilby::server {
namespace {

constexpr int64_t DEFAULT_LIMIT = 100;
// 1440: the wrap-around of clock_text and the upper bound of a booking's duration and blocking
// time.
constexpr int64_t DAY_MINUTES = 24 * 60;

// Used by summary to give each status a count even when no row has it. The allowed moves between
// them are not here but in the `from` lists handed to step.
constexpr std::array<std::string_view, 6> STATUSES{"pending",   "confirmed", "seated",
                                                   "completed", "cancelled", "no_show"};
// The values parse_booking accepts for `source`; another one refuses the whole booking.
constexpr std::array<std::string_view, 4> SOURCES{"manual", "whatsapp", "website", "phone"};

// The order matters: the SELECT is built from this list and record_json labels the values by
// position from the same list. A new column added here shows up in lists, single answers and load
// alike.
constexpr std::array<std::string_view, 26> COLUMNS{"id",
                                                   "outlet_id",
                                                   "customer_name",
                                                   "customer_phone",
                                                   "customer_email",
                                                   "party_size",
                                                   "reservation_date",
                                                   "reservation_time",
                                                   "duration_minutes",
                                                   "blocking_minutes",
                                                   "table_id",
                                                   "table_number",
                                                   "source",
                                                   "notes",
                                                   "special_request",
                                                   "status",
                                                   "reminder_sent",
                                                   "reminder_sent_at",
                                                   "cancel_reason",
                                                   "confirmed_at",
                                                   "seated_at",
                                                   "completed_at",
                                                   "cancelled_at",
                                                   "no_show_at",
                                                   "created_at",
                                                   "updated_at"};

// The statuses for which a reminder still makes sense; the status steps do not use it.
bool open_status(std::string_view s) { return s == "pending" || s == "confirmed" || s == "seated"; }

// "19:00" or "19:00:00" as minutes after midnight; none when it is no time of day.
std::optional<int64_t> minutes_of(std::string_view t) {
    // The length is settled first, so the fixed positions read below are inside the text.
    if (t.size() != 5 && t.size() != 8) return std::nullopt;
    // Two digits as a number, or -1 when either is not a digit. The cast is needed because isdigit
    // is undefined for a negative char.
    auto two = [&](size_t at) -> int {
        if (!std::isdigit(static_cast<unsigned char>(t[at])) ||
            !std::isdigit(static_cast<unsigned char>(t[at + 1])))
            return -1;
        return (t[at] - '0') * 10 + (t[at + 1] - '0');
    };
    const int h = two(0), m = two(3);
    if (t[2] != ':' || h < 0 || h > 23 || m < 0 || m > 59) return std::nullopt;
    // Seconds must be valid but are not counted: "19:00:45" gives 1140, the same as "19:00".
    if (t.size() == 8 && (t[5] != ':' || two(6) < 0 || two(6) > 59)) return std::nullopt;
    return h * 60 + m;
}

std::string clock_text(int64_t minutes) {
    // Wraps into one day, for negative input too, since % keeps the sign: 23:00 plus 90 minutes is
    // 1470, which becomes 30 and reads "00:30:00". The change of day is not shown in the text.
    const int64_t m = ((minutes % DAY_MINUTES) + DAY_MINUTES) % DAY_MINUTES;
    return fmt::format("{:02}:{:02}:00", m / 60, m % 60);
}

// The form in which a reservation leaves the server. It adds end_time, which is worked out on each
// read and not stored, and turns the stored 0 or 1 of reminder_sent into a boolean.
json reservation_json(const Row& row) {
    json r = record_json(COLUMNS, row);
    r["reminder_sent"] = r.value("reminder_sent", 0) != 0;
    // The fallbacks of value() serve a missing key only; a null under the key would throw, so the
    // columns read this way must hold a value.
    const auto start = minutes_of(r.value("reservation_time", ""));
    // "19:00:00" with 90 minutes ends at "20:30:00". A stored time that cannot be read gives a
    // null end_time and not an error.
    r["end_time"] =
        start ? json(clock_text(*start + r.value("duration_minutes", int64_t{0}))) : json();
    return r;
}

// A form that has passed parse_booking, but whose table is not yet looked up; resolve_table does
// that inside the write. booking_args then turns it into SQL values.
struct Booking {
    std::string customer_name;
    std::optional<std::string> customer_phone, customer_email, notes, special_request;
    int64_t party_size = 2, duration = 90, blocking = 30;
    std::string date, time, source = "manual";
    std::string table_id;  // empty: none chosen
    // Taken from the form when no table is chosen, otherwise replaced by the number in the table's
    // row.
    std::optional<std::string> table_number;
};

// A field holding only spaces counts as empty, so blank text does not reach the optional columns.
std::optional<std::string> optional_trimmed(const json& body, const char* key) {
    std::string v = trim(text_of(body, key));
    return v.empty() ? std::nullopt : std::optional<std::string>(std::move(v));
}

// Both bounds are inclusive. The fallback stands in when optional_int finds no value, and it goes
// through the same range check, so it has to lie within the bounds.
std::expected<int64_t, HttpError> bounded(const json& body, const char* key, int64_t fallback,
                                          int64_t low, int64_t high) {
    auto v = optional_int(body, key);
    if (!v) return std::unexpected(v.error());
    const int64_t n = v->value_or(fallback);
    if (n < low || n > high)
        return unprocessable(fmt::format("{} harus {} sampai {}", key, low, high));
    return n;
}

// The whole reservation as the form sends it, on create and on edit alike: what it leaves out
// is empty.
std::expected<Booking, HttpError> parse_booking(const json& body) {
    Booking b;
    b.customer_name = trim(text_of(body, "customer_name"));
    if (b.customer_name.empty()) return unprocessable("Nama wajib diisi");
    b.customer_phone = optional_trimmed(body, "customer_phone");
    b.customer_email = optional_trimmed(body, "customer_email");
    b.notes = optional_trimmed(body, "notes");
    b.special_request = optional_trimmed(body, "special_request");
    // Each entry names the body key, the field it fills, the fallback and the range. The pointers
    // lead into `b`, so the loop fills the booking directly, and the first bad number ends the
    // parse. Zero blocking minutes are allowed, zero guests are not.
    for (auto [key, field, fallback, low, high] :
         std::initializer_list<std::tuple<const char*, int64_t*, int64_t, int64_t, int64_t>>{
             {"party_size", &b.party_size, 2, 1, 1000},
             {"duration_minutes", &b.duration, 90, 1, DAY_MINUTES},
             {"blocking_minutes", &b.blocking, 30, 0, DAY_MINUTES}}) {
        auto n = bounded(body, key, fallback, low, high);
        if (!n) return std::unexpected(n.error());
        *field = *n;
    }
    b.date = trim(text_of(body, "reservation_date"));
    // Later code relies on this check: long_date cuts the stored date by position.
    if (!is_calendar_date(b.date)) return unprocessable("Tanggal tidak valid");
    const auto minutes = minutes_of(trim(text_of(body, "reservation_time")));
    if (!minutes) return unprocessable("Jam tidak valid");
    // Stored in one form, so "19:00" and "19:00:30" both become "19:00:00". With fixed width the
    // text sorts in time order, which the list's ORDER BY needs, and the reminder can cut it to
    // its first five characters.
    b.time = clock_text(*minutes);
    // A blank source leaves the default "manual" in place.
    if (const std::string src = trim(text_of(body, "source")); !src.empty()) b.source = src;
    if (std::find(SOURCES.begin(), SOURCES.end(), b.source) == SOURCES.end())
        return unprocessable("Sumber tidak dikenal");
    b.table_id = trim(text_of(body, "table_id"));
    b.table_number = optional_trimmed(body, "table_number");
    return b;
}

// A table as it stands at the moment of the lookup. seat judges from `status` and `running`
// whether guests can be put there.
struct Table {
    std::string id, number, status;
    bool running = false;  // a sale runs there
};

// A table of the outlet; its number is the one the reservation keeps.
std::expected<Table, HttpError> outlet_table(Db& db, const std::string& org_id,
                                             const std::string& outlet_id, const std::string& id) {
    // A table that is inactive, at another outlet or of another organisation gives the same answer
    // as one that does not exist.
    auto row = db.one(
        "SELECT id, table_number, status, current_transaction_id IS NOT NULL FROM fnb_tables "
        "WHERE id = ? AND org_id = ? AND outlet_id = ? AND is_active = 1",
        {id, org_id, outlet_id});
    if (!row) return internal(row.error());
    if (!*row) return unprocessable("Meja tidak ditemukan");
    return Table{(*row)->text(0), (*row)->text(1), (*row)->text(2), (*row)->integer(3) != 0};
}

// Reads a reservation back after a write, in the same transaction, so the answer shows the values
// just written. It checks neither organisation nor outlet; its callers have inserted the row
// themselves or passed load first.
std::expected<json, HttpError> stored(Db& db, const std::string& id) {
    auto row = db.one("SELECT " + column_list(COLUMNS) + " FROM reservations WHERE id = ?", {id});
    if (!row) return internal(row.error());
    if (!*row) return not_found("Reservasi tidak ditemukan");
    return reservation_json(**row);
}

// A reservation as it was before the change. The effects run by step see the old status and the
// old table here, also while the new status is being prepared.
struct Reservation {
    std::string id, outlet_id, status, table_id;
    json row;
};

// A reservation of the organisation at an outlet the user works in.
std::expected<Reservation, HttpError> load(Db& db, const Principal& p, const std::string& id) {
    // The organisation is part of the condition, so a reservation of another one is simply not
    // found. One of the same organisation at an outlet closed to the user is answered with
    // forbidden instead.
    auto row =
        db.one("SELECT " + column_list(COLUMNS) + " FROM reservations WHERE id = ? AND org_id = ?",
               {id, p.org_id});
    if (!row) return internal(row.error());
    if (!*row) return not_found("Reservasi tidak ditemukan");
    json r = reservation_json(**row);
    const std::string outlet = r["outlet_id"].get<std::string>();
    // The outlet is known only from the row, so this check has to follow the read.
    auto ok = user_has_outlet(db, p, outlet);
    if (!ok) return std::unexpected(ok.error());
    if (!*ok) return forbidden("Anda tidak punya akses ke outlet ini");
    // A reservation without a table has null here; an empty string stands for it from now on.
    const std::string table = r["table_id"].is_string() ? r["table_id"].get<std::string>() : "";
    return Reservation{id, outlet, r["status"].get<std::string>(), table, r};
}

Outcome list(Services& s, Exchange& ex, const Principal& p) {
    auto scope = outlet_scope(s, ex, p, ScopeRule{true, false});
    if (!scope) return std::unexpected(scope.error());
    auto paging = parse_paging(ex, DEFAULT_LIMIT);
    if (!paging) return std::unexpected(paging.error());
    // Text and values grow together: each condition adds its placeholders and its values in the
    // same order. read_page uses the pair for the count as well as for the rows, so the total
    // follows the filters.
    std::string where = " FROM reservations WHERE org_id = ? AND outlet_id = ?";
    SqlArgs args{p.org_id, *scope->outlet_id};
    if (const std::string d = trim(ex.query_value("date").value_or("")); !d.empty()) {
        where += " AND reservation_date = ?";
        args.emplace_back(d);
    }
    // "pending,confirmed" becomes IN (?, ?) with two values. An empty list adds no condition, and
    // an unknown status just matches no row.
    if (const auto statuses = comma_list(ex.query_value("status").value_or(""));
        !statuses.empty()) {
        where += " AND status IN (" + placeholders(statuses.size()) + ")";
        for (const auto& st : statuses) args.emplace_back(st);
    }
    // The pattern is bound twice, once for each column. A row without a phone number can still
    // match by name, since NULL OR true is true in SQL.
    if (const std::string q = trim(ex.query_value("search").value_or("")); !q.empty()) {
        where += " AND (customer_name LIKE ? ESCAPE '\\' OR customer_phone LIKE ? ESCAPE '\\')";
        args.emplace_back(like_pattern(q));
        args.emplace_back(like_pattern(q));
    }
    return s.store.read([&](Db& db) -> Outcome {
        // Date, time and creation time can all be equal; rowid settles the rest, so rows do not
        // change places between two pages of unchanged data.
        auto page = read_page(
            db, "SELECT " + column_list(COLUMNS), where, args,
            "reservation_date, reservation_time, created_at, rowid", *paging,
            [](const Row& r) -> std::expected<json, HttpError> { return reservation_json(r); });
        if (!page) return std::unexpected(page.error());
        return Reply::of(*page);
    });
}

// The counts for the page's header: the same outlet and date conditions as list, but neither the
// status filter nor the search.
Outcome summary(Services& s, Exchange& ex, const Principal& p) {
    auto scope = outlet_scope(s, ex, p, ScopeRule{true, false});
    if (!scope) return std::unexpected(scope.error());
    std::string where = " FROM reservations WHERE org_id = ? AND outlet_id = ?";
    SqlArgs args{p.org_id, *scope->outlet_id};
    if (const std::string d = trim(ex.query_value("date").value_or("")); !d.empty()) {
        where += " AND reservation_date = ?";
        args.emplace_back(d);
    }
    return s.store.read([&](Db& db) -> Outcome {
        auto rows =
            db.all("SELECT status, COUNT(*), SUM(party_size)" + where + " GROUP BY status", args);
        if (!rows) return internal(rows.error());
        json out = {{"total", 0}, {"guests", 0}};
        // GROUP BY returns no row for a status nobody has, so all start at zero and the query's
        // rows overwrite them.
        for (const auto& st : STATUSES) out[std::string(st)] = 0;
        // Two confirmed parties of 4 and 2 and a cancelled one of 5 give total 3 and guests 6:
        // `total` counts reservations of every status, `guests` leaves some out.
        int64_t total = 0, guests = 0;
        for (const auto& r : *rows) {
            out[r.text(0)] = r.integer(1);
            total += r.integer(1);
            // Cancelled and absent guests take no seat.
            if (r.text(0) != "cancelled" && r.text(0) != "no_show") guests += r.integer(2);
        }
        out["total"] = total;
        out["guests"] = guests;
        return Reply::of(out);
    });
}

// The table a booking names, as the reservation keeps it.
std::expected<void, HttpError> resolve_table(Db& db, const std::string& org_id,
                                             const std::string& outlet_id, Booking& b) {
    // No table chosen is valid, and a number typed into the form stays as it is.
    if (b.table_id.empty()) return {};
    auto t = outlet_table(db, org_id, outlet_id, b.table_id);
    if (!t) return std::unexpected(t.error());
    // The number from the table's row wins over the one in the form, so id and number belong
    // together. Nothing is written to the table.
    b.table_number = t->number;
    return {};
}

// Thirteen values, in the order of the INSERT in create from customer_name to special_request and
// of the SET list in update. A new field has to go into all three at the same place.
SqlArgs booking_args(const Booking& b) {
    return {
        b.customer_name,  b.customer_phone, b.customer_email,
        b.party_size,     b.date,           b.time,
        b.duration,       b.blocking,       b.table_id.empty() ? SqlValue() : SqlValue(b.table_id),
        b.table_number,   b.source,         b.notes,
        b.special_request};
}

Outcome create(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto outlet = write_outlet(s, ex, p, *body);
    if (!outlet) return std::unexpected(outlet.error());
    auto booking = parse_booking(*body);
    if (!booking) return std::unexpected(booking.error());
    // Taken once, so created_at and updated_at of a new reservation are equal.
    const std::string now = iso_utc(s.now());
    auto made = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        if (auto t = resolve_table(db, p.org_id, *outlet, *booking); !t)
            return std::unexpected(t.error());
        const std::string id = random_uuid();
        // The values follow the column list: three ids, the thirteen of the booking, then user and
        // two times, 19 in all for 19 placeholders. The status is written into the SQL, so a new
        // reservation starts as pending whatever the form says.
        SqlArgs args{id, p.org_id, *outlet};
        for (auto& a : booking_args(*booking)) args.push_back(std::move(a));
        for (auto a : {SqlValue(p.user_id), SqlValue(now), SqlValue(now)}) args.push_back(a);
        auto r = db.run(
            "INSERT INTO reservations (id, org_id, outlet_id, customer_name, customer_phone, "
            "customer_email, party_size, reservation_date, reservation_time, duration_minutes, "
            "blocking_minutes, table_id, table_number, source, notes, special_request, status, "
            "created_by, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, 'pending', ?, ?, ?)",
            args);
        if (!r) return internal(r.error());
        return stored(db, id);
    });
    if (!made) return std::unexpected(made.error());
    return Reply::of(*made, 201);
}

// Replaces what the form covers, all of it: an optional field left out is emptied and a number
// left out returns to its default. Status, status times and the reminder flag are not in the SET
// list, so an edit leaves them alone.
Outcome update(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto booking = parse_booking(*body);
    if (!booking) return std::unexpected(booking.error());
    const std::string id = ex.params.at("id");
    const std::string now = iso_utc(s.now());
    auto done = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        // Loaded inside the write, so the access check and the UPDATE see the same state. The
        // outlet comes from the stored row and not from the body; an edit cannot move a
        // reservation to another outlet.
        auto r = load(db, p, id);
        if (!r) return std::unexpected(r.error());
        if (auto t = resolve_table(db, p.org_id, r->outlet_id, *booking); !t)
            return std::unexpected(t.error());
        // The booking's thirteen values, then updated_at, then the id for the WHERE.
        SqlArgs args = booking_args(*booking);
        args.emplace_back(now);
        args.emplace_back(id);
        auto u = db.run(
            "UPDATE reservations SET customer_name = ?, customer_phone = ?, customer_email = ?, "
            "party_size = ?, reservation_date = ?, reservation_time = ?, duration_minutes = ?, "
            "blocking_minutes = ?, table_id = ?, table_number = ?, source = ?, notes = ?, "
            "special_request = ?, updated_at = ? WHERE id = ?",
            args);
        if (!u) return internal(u.error());
        return stored(db, id);
    });
    if (!done) return std::unexpected(done.error());
    return Reply::of(*done);
}

std::expected<void, HttpError> set_table(Db& db, ChangeFeed& feed, const std::string& outlet_id,
                                         const std::string& table_id, const std::string& sets,
                                         SqlArgs args) {
    // `sets` is pasted into the statement, so it has to be text fixed in the code, with its values
    // in `args` in the order of their placeholders. The id comes last because the WHERE does.
    args.emplace_back(table_id);
    auto r = db.run("UPDATE fnb_tables SET " + sets + " WHERE id = ?", args);
    if (!r) return internal(r.error());
    // Each change to a table is also entered in the change feed, in the same transaction. If that
    // fails the caller gets an error, even though the UPDATE itself went through.
    if (auto f = feed.row(fnb_tables_table(), table_id, "update", outlet_id); !f)
        return internal(f.error());
    return {};
}

// One status step in one feed transaction (tables change with it); answers the reservation.
template <class F>
Outcome step(Services& s, Exchange& ex, const Principal& p,
             std::initializer_list<std::string_view> from, std::string_view to,
             std::string_view stamp, F&& effect) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    const std::string id = ex.params.at("id");
    const std::string now = iso_utc(s.now());
    auto done = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            auto r = load(db, p, id);
            if (!r) return std::unexpected(r.error());
            // Only the listed statuses may move on: completing a reservation that is merely
            // confirmed ends here with a conflict, before any table is touched.
            if (std::find(from.begin(), from.end(), r->status) == from.end())
                return conflict(fmt::format("Reservasi {} tidak bisa menjadi {}", r->status, to));
            // The first three placeholders: new status, the step's own time, updated_at. The
            // effect may append to `sets` and `args`, always in pairs; the two values of the WHERE
            // go in after it, so the order holds.
            SqlArgs args{std::string(to), now, now};
            // `stamp` is a column name and cannot be bound as a value; the callers pass it as a
            // literal.
            std::string sets = fmt::format("status = ?, {} = ?, updated_at = ?", stamp);
            // Runs before the reservation is updated, because it can still refuse the step or add
            // columns to the UPDATE.
            if (auto e = effect(db, feed, *r, *body, sets, args, now); !e)
                return std::unexpected(e.error());
            args.emplace_back(id);
            args.emplace_back(r->status);
            auto u =
                db.run("UPDATE reservations SET " + sets + " WHERE id = ? AND status = ?", args);
            if (!u) return internal(u.error());
            // The UPDATE asks for the status seen by load, so no changed row means the reservation
            // is no longer in that status.
            if (*u != 1) return conflict("Reservasi sudah berubah");
            return stored(db, id);
        });
    if (!done) return std::unexpected(done.error());
    return Reply::of(*done);
}

using Sets = std::string;

// For a step that moves only the status; it takes the same parameters as the other effects, so
// step can call it alike.
auto no_effect = [](Db&, ChangeFeed&, const Reservation&, const json&, Sets&, SqlArgs&,
                    const std::string&) -> std::expected<void, HttpError> { return {}; };

Outcome confirm(Services& s, Exchange& ex, const Principal& p) {
    return step(s, ex, p, {"pending"}, "confirmed", "confirmed_at", no_effect);
}

// Seats the guests at the table named in the request or, without one, at the booked table. The
// table is changed first; its id and number then go into the reservation through `sets`.
Outcome seat(Services& s, Exchange& ex, const Principal& p) {
    return step(
        s, ex, p, {"pending", "confirmed"}, "seated", "seated_at",
        [&](Db& db, ChangeFeed& feed, const Reservation& r, const json& body, Sets& sets,
            SqlArgs& args, const std::string& now) -> std::expected<void, HttpError> {
            std::string table_id = trim(text_of(body, "table_id"));
            if (table_id.empty()) table_id = r.table_id;
            if (table_id.empty()) return {};  // no table: only the status moves
            // Looked up afresh even when it is the booked table: since the booking it may have
            // been switched off or taken.
            auto t = outlet_table(db, p.org_id, r.outlet_id, table_id);
            if (!t) return std::unexpected(t.error());
            // A running sale blocks the table whatever its status says. Statuses other than the
            // two named here do not stand in the way.
            if (t->running || t->status == "occupied" || t->status == "cleaning")
                return conflict("Meja " + t->number + " sedang dipakai");
            // The table takes its guest count from the booked party size.
            if (auto u = set_table(db, feed, r.outlet_id, t->id,
                                   "status = 'occupied', occupied_at = ?, occupied_by = "
                                   "?, guest_count = ?, updated_at = ?",
                                   {now, p.user_id, r.row["party_size"].get<int64_t>(), now});
                !u)
                return u;
            // Keeps the table really used, which may differ from the booked one. Booked at A1 and
            // seated at A5, the reservation now names A5, and release_table later looks for A5.
            sets += ", table_id = ?, table_number = ?";
            args.emplace_back(t->id);
            args.emplace_back(t->number);
            return {};
        });
}

// The table the seated reservation holds, when it holds it still and no sale runs there, set as
// `sets` say; a table with a running sale stays with it (paying the sale releases it).
std::expected<void, HttpError> release_table(Db& db, ChangeFeed& feed, const Principal& p,
                                             const Reservation& r, const std::string& sets,
                                             const std::string& now) {
    // `r` holds the status from before the step, so a no-show of a reservation that was only
    // confirmed leaves the table alone, even if other guests sit there.
    if (r.status != "seated" || r.table_id.empty()) return {};
    auto t = db.one(
        "SELECT id FROM fnb_tables WHERE id = ? AND org_id = ? AND status = 'occupied' AND "
        "current_transaction_id IS NULL",
        {r.table_id, p.org_id});
    if (!t) return internal(t.error());
    // A table that has moved on in the meantime is no error; the reservation's own step still goes
    // through.
    if (!*t) return {};
    // Only the time is bound here, so `sets` must not bring placeholders of its own.
    return set_table(db, feed, r.outlet_id, (*t)->text(0), sets + ", updated_at = ?", {now});
}

// Possible only from seated, so release_table's status check holds here and the table's own state
// decides whether it changes.
Outcome complete(Services& s, Exchange& ex, const Principal& p) {
    return step(s, ex, p, {"seated"}, "completed", "completed_at",
                [&](Db& db, ChangeFeed& feed, const Reservation& r, const json&, Sets&, SqlArgs&,
                    const std::string& now) {
                    return release_table(db, feed, p, r, "status = 'cleaning'", now);
                });
}

Outcome cancel(Services& s, Exchange& ex, const Principal& p) {
    return step(s, ex, p, {"pending", "confirmed", "seated"}, "cancelled", "cancelled_at",
                [&](Db&, ChangeFeed&, const Reservation&, const json& body, Sets& sets,
                    SqlArgs& args, const std::string&) -> std::expected<void, HttpError> {
                    std::string reason = trim(text_of(body, "reason"));
                    // Measured after trimming. A reason that is too long refuses the whole step.
                    if (text_length(reason) > 500) return unprocessable("Alasan terlalu panjang");
                    sets += ", cancel_reason = ?";
                    // cancel_reason is not left blank: without a reason the word "Dibatalkan" is
                    // stored.
                    args.emplace_back(reason.empty() ? "Dibatalkan" : reason);
                    return {};
                });
}

// Allowed from all three open statuses, but only a seated reservation gets past release_table's
// first check. The table goes straight back to available, so the marks seat left on it are cleared
// along with the status.
Outcome no_show(Services& s, Exchange& ex, const Principal& p) {
    return step(s, ex, p, {"pending", "confirmed", "seated"}, "no_show", "no_show_at",
                [&](Db& db, ChangeFeed& feed, const Reservation& r, const json&, Sets&, SqlArgs&,
                    const std::string& now) {
                    return release_table(db, feed, p, r,
                                         "status = 'available', occupied_at = NULL, occupied_by = "
                                         "NULL, guest_count = NULL",
                                         now);
                });
}

// In calendar order, January at index 0, as long_date looks them up by month minus one.
constexpr std::array<std::string_view, 12> MONTHS{"Januari",   "Februari", "Maret",    "April",
                                                  "Mei",       "Juni",     "Juli",     "Agustus",
                                                  "September", "Oktober",  "November", "Desember"};

// "2025-03-01" -> "1 Maret 2025"
std::string long_date(const std::string& date) {
    // Cuts by position, so the date must have the form parse_booking checked: "03" becomes 3 and
    // picks index 2, "Maret". stoi also drops the leading zero of the day. A month outside 1 to 12
    // makes at() throw.
    const int month = std::stoi(date.substr(5, 2));
    return fmt::format("{} {} {}", std::stoi(date.substr(8, 2)), MONTHS.at(month - 1),
                       date.substr(0, 4));
}

Outcome remind(Services& s, Exchange& ex, const Principal& p) {
    const std::string id = ex.params.at("id");
    const std::string now = iso_utc(s.now());
    // The checks, the queue entry and the flag share one write, so a second request finds the flag
    // already set.
    auto sent = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        auto r = load(db, p, id);
        if (!r) return std::unexpected(r.error());
        if (!open_status(r->status))
            return conflict("Reservasi " + r->status + " tidak perlu diingatkan");
        if (r->row["reminder_sent"].get<bool>()) return unprocessable("Reminder sudah dikirim");
        const std::string phone =
            r->row["customer_phone"].is_string() ? r->row["customer_phone"].get<std::string>() : "";
        if (phone.empty()) return unprocessable("Nomor HP pelanggan belum diisi");
        // Asked before anything is queued, so an organisation without a sender gets the error and
        // the reservation stays unmarked.
        if (auto ok = require_whatsapp_sender(db, p.org_id); !ok)
            return std::unexpected(ok.error());
        auto outlet = db.one("SELECT name FROM outlets WHERE id = ?", {r->outlet_id});
        if (!outlet) return internal(outlet.error());
        // An outlet row that is not found leaves the name empty and does not stop the reminder.
        // The time loses its seconds: "19:00:00" is sent as "19:00".
        const std::string message = fmt::format(
            "Halo {}, kami mengingatkan reservasi Anda di {} pada {} pukul {} untuk {} orang. "
            "Sampai jumpa!",
            r->row["customer_name"].get<std::string>(), *outlet ? (*outlet)->text(0) : "",
            long_date(r->row["reservation_date"].get<std::string>()),
            r->row["reservation_time"].get<std::string>().substr(0, 5),
            r->row["party_size"].get<int64_t>());
        // The message is queued before the reservation is marked; if queueing fails, the function
        // returns and the flag stays at 0, so the reminder can be tried again.
        auto queued = queue_whatsapp(db,
                                     {.org_id = p.org_id,
                                      .outlet_id = r->outlet_id,
                                      .kind = "reservation_reminder",
                                      .phone = phone,
                                      .message = message,
                                      .created_by = p.user_id},
                                     now);
        if (!queued) return std::unexpected(queued.error());
        // The condition on reminder_sent repeats the check above within the statement itself: the
        // flag goes from 0 to 1 once, and a second attempt changes no row.
        auto u = db.run(
            "UPDATE reservations SET reminder_sent = 1, reminder_sent_at = ?, updated_at = ? "
            "WHERE id = ? AND reminder_sent = 0",
            {now, now, id});
        if (!u) return internal(u.error());
        if (*u != 1) return unprocessable("Reminder sudah dikirim");
        auto out = stored(db, id);
        // message_id is no column of the reservation; it is added to this one answer and is absent
        // from later reads.
        if (!out) return out;
        (*out)["message_id"] = *queued;
        return out;
    });
    if (!sent) return std::unexpected(sent.error());
    return Reply::of(*sent);
}

}  // namespace

// The handlers fetch the reservation by the parameter name "id", so the paths have to spell it
// ":id". Each status change has its own POST route and cannot be made through the PUT, which does
// not read a status.
void register_reservation_routes(Api& api) {
    api.authed({
        {http::verb::get, "/reservations", list},
        {http::verb::get, "/reservations/summary", summary},
        {http::verb::post, "/reservations", create},
        {http::verb::put, "/reservations/:id", update},
        {http::verb::post, "/reservations/:id/confirm", confirm},
        {http::verb::post, "/reservations/:id/seat", seat},
        {http::verb::post, "/reservations/:id/complete", complete},
        {http::verb::post, "/reservations/:id/cancel", cancel},
        {http::verb::post, "/reservations/:id/no-show", no_show},
        {http::verb::post, "/reservations/:id/reminder", remind},
    });
}

}  // namespace quilby::server
