// An outlet's equipment and the maintenance log of each item. The next maintenance date of an
// item is the next due date of its latest log that has one. A log is confirmed once, by a
// supervisor of the organisation typing their own PIN; deleting an item deletes its logs.
#include "api/attempts.hpp"
#include "api/cashier_common.hpp"
#include "api/resource.hpp"
#include "api/scope.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "operations/routes.hpp"

namespace quilby::server {
namespace {

// Adds maintenance logs on top of the generic record routes for equipment.
// register_equipment_routes hands the table to register_resource and adds three handlers to list,
// add and confirm logs. Each handler calls reach_item first inside its store callback, because the
// log queries themselves do not look at the organisation or the outlet. Log rows are selected
// through LOG_COLUMNS and turned into replies by log_json. Confirming takes three steps: a read
// that gathers the supervisor, a PIN check outside the store, and a guarded write.
constexpr std::string_view LOG_COLUMNS =
    "id, equipment_id, maintenance_type, description, performed_by, performer_phone, cost, "
    "performed_at, next_due, notes, supervisor_confirmed, supervisor_id, supervisor_name, "
    "supervisor_confirmed_at, created_at";

// Columns are read by position, so the indexes here must follow the order of LOG_COLUMNS. A column
// inserted in the middle shifts those after it, including index 10, the confirmed flag that
// confirm_log also reads. The `text` helper is for the columns that may be NULL and answers JSON
// null for them.
json log_json(const Row& r) {
    const auto text = [&](size_t i) { return r.null(i) ? json(nullptr) : json(r.text(i)); };
    return {{"id", r.text(0)},
            {"equipment_id", r.text(1)},
            {"maintenance_type", r.text(2)},
            {"description", r.text(3)},
            {"performed_by", r.text(4)},
            {"performer_phone", text(5)},
            {"cost", r.integer(6)},
            {"performed_at", r.text(7)},
            {"next_due", text(8)},
            {"notes", text(9)},
            {"supervisor_confirmed", r.integer(10) != 0},
            {"supervisor_id", text(11)},
            {"supervisor_name", text(12)},
            {"supervisor_confirmed_at", text(13)},
            {"created_at", r.text(14)}};
}

// The item, when the caller may reach it: another organisation's, or another outlet's for a
// user who does not work there, does not exist for them.
std::expected<void, HttpError> reach_item(Db& db, const Principal& p, const std::string& id) {
    auto row =
        db.one("SELECT outlet_id FROM equipment WHERE id = ? AND org_id = ?", {id, p.org_id});
    if (!row) return internal(row.error());
    if (!*row) return not_found("Peralatan tidak ditemukan");
    // The outlet is known only once the row is read, so this check comes second. Its refusal uses
    // the same text as a missing row, so the two cases look alike to the caller.
    auto mine = user_has_outlet(db, p, (*row)->text(0));
    if (!mine) return std::unexpected(mine.error());
    if (!*mine) return not_found("Peralatan tidak ditemukan");
    return {};
}

// The item is matched as well as the log id, so a log requested under another item's path is not
// found. There is no organisation check here: callers must have passed reach_item for the same
// item.
std::expected<Row, HttpError> load_log(Db& db, const std::string& item, const std::string& id) {
    auto row = db.one(std::string("SELECT ") + std::string(LOG_COLUMNS) +
                          " FROM equipment_maintenance_logs WHERE id = ? AND equipment_id = ?",
                      {id, item});
    if (!row) return internal(row.error());
    if (!*row) return not_found("Log perawatan tidak ditemukan");
    return std::move(**row);
}

Outcome list_logs(Services& s, Exchange& ex, const Principal& p) {
    const std::string& item = ex.params.at("id");
    auto logs = s.store.read([&](Db& db) -> std::expected<json, HttpError> {
        if (auto ok = reach_item(db, p, item); !ok) return std::unexpected(ok.error());
        // performed_at holds only a day, so logs of one day tie; created_at and then rowid put the
        // last one added first. The next_maintenance query below sorts the same way, so its date
        // comes from the first log in this list that has a next_due.
        auto rows = db.all(std::string("SELECT ") + std::string(LOG_COLUMNS) +
                               " FROM equipment_maintenance_logs WHERE equipment_id = ? "
                               "ORDER BY performed_at DESC, created_at DESC, rowid DESC",
                           {item});
        if (!rows) return internal(rows.error());
        json list = json::array();
        for (const auto& r : *rows) list.push_back(log_json(r));
        return list;
    });
    if (!logs) return std::unexpected(logs.error());
    return Reply::of(*logs);
}

// An absent or empty date gives a null SqlValue, which is not an error; add_log tests for that
// null to fill in performed_at, while next_due is stored as it is.
std::expected<SqlValue, HttpError> optional_date(const json& body, const std::string& key) {
    auto text = optional_text(body, key);
    if (!text) return std::unexpected(text.error());
    if (!*text || (*text)->empty()) return SqlValue();
    if (!is_calendar_date(**text)) return bad_request(key + " harus tanggal (YYYY-MM-DD)");
    return SqlValue(**text);
}

// Empty text is stored as NULL, so a field sent empty and one left out both come back as null from
// log_json.
SqlValue text_or_null(const std::optional<std::string>& v) {
    return v && !v->empty() ? SqlValue(*v) : SqlValue();
}

Outcome add_log(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto type = optional_text(*body, "maintenance_type");
    auto phone = optional_text(*body, "performer_phone");
    auto notes = optional_text(*body, "notes");
    // The three results are checked together here; the dereferences of type, phone and notes in
    // the insert rely on this loop having passed.
    for (const auto* f : {&type, &phone, &notes})
        if (!*f) return std::unexpected(f->error());
    auto description = text_field(*body, "description");
    if (!description) return std::unexpected(description.error());
    auto performer = text_field(*body, "performed_by");
    if (!performer) return std::unexpected(performer.error());
    auto cost = optional_number(*body, "cost");
    if (!cost) return std::unexpected(cost.error());
    // A missing cost counts as 0. Fractions are refused, not rounded: 15000.5 truncates to 15000,
    // which differs. The upper limit of 9e15 lies below 2^53, where a double still holds every
    // whole number exactly, so the later cast to int64_t loses nothing.
    const double rupiah = cost->value_or(0);
    if (rupiah < 0 || std::trunc(rupiah) != rupiah || rupiah > 9e15)
        return bad_request("cost harus rupiah bulat, minimal 0");
    auto performed = optional_date(*body, "performed_at");
    if (!performed) return std::unexpected(performed.error());
    auto next_due = optional_date(*body, "next_due");
    if (!next_due) return std::unexpected(next_due.error());

    const std::string& item = ex.params.at("id");
    // One timestamp serves both created_at and, when no date was sent, performed_at, which takes
    // its first ten characters, the YYYY-MM-DD part.
    const std::string id = random_uuid(), now = iso_utc(s.now());
    // Without a date the work was done today, as the page's form starts.
    const SqlValue performed_at = std::holds_alternative<std::nullptr_t>(performed->v)
                                      ? SqlValue(now.substr(0, 10))
                                      : *performed;
    auto made = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        if (auto ok = reach_item(db, p, item); !ok) return std::unexpected(ok.error());
        // An absent or empty maintenance_type becomes "routine". The supervisor columns are not
        // named, so they take the table's defaults.
        auto ins = db.run(
            "INSERT INTO equipment_maintenance_logs (id, org_id, equipment_id, maintenance_type, "
            "description, performed_by, performer_phone, cost, performed_at, next_due, notes, "
            "created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {id, p.org_id, item, type->value_or("").empty() ? std::string("routine") : **type,
             *description, *performer, text_or_null(*phone), static_cast<int64_t>(rupiah),
             performed_at, *next_due, text_or_null(*notes), p.user_id, now});
        if (!ins) return internal(ins.error());
        // The reply is built from the stored row, not from the input, so it also shows the columns
        // the insert left to their defaults.
        auto row = load_log(db, item, id);
        if (!row) return std::unexpected(row.error());
        return log_json(*row);
    });
    if (!made) return std::unexpected(made.error());
    return Reply::of(*made, 201);
}

// What the first read of confirm_log hands to the later steps. The hash is used for the PIN check
// only; the name is copied into the log, so the log keeps the name as it was at confirmation.
struct Supervisor {
    std::string name;
    std::string pin_hash;
};

// The chosen supervisor types their own PIN: an active user of the caller's organisation,
// checked against that user's hash and throttled per supervisor and per address.
Outcome confirm_log(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto user_id = text_field(*body, "user_id");
    if (!user_id) return std::unexpected(user_id.error());
    auto pin = text_field(*body, "pin");
    if (!pin) return std::unexpected(pin.error());
    const std::string &item = ex.params.at("id"), &log_id = ex.params.at("logId");

    // Everything that can refuse without the PIN is settled here, before an attempt is begun: an
    // already confirmed log, an unknown or inactive user, or a user without a PIN never reaches
    // the throttle.
    auto supervisor = s.store.read([&](Db& db) -> std::expected<Supervisor, HttpError> {
        if (auto ok = reach_item(db, p, item); !ok) return std::unexpected(ok.error());
        auto log = load_log(db, item, log_id);
        if (!log) return std::unexpected(log.error());
        if (log->integer(10) != 0) return conflict("Log perawatan sudah dikonfirmasi");
        auto user =
            db.one("SELECT name, pin_hash FROM users WHERE id = ? AND org_id = ? AND is_active = 1",
                   {*user_id, p.org_id});
        if (!user) return internal(user.error());
        if (!*user) return unprocessable("Karyawan tidak ditemukan");
        if ((*user)->null(1)) return unprocessable("Karyawan ini belum memiliki PIN");
        return Supervisor{(*user)->text(0), (*user)->text(1)};
    });
    if (!supervisor) return std::unexpected(supervisor.error());

    // The attempt must be begun before the PIN is compared, so that a throttled caller gets no
    // answer about the PIN. A wrong PIN returns without calling succeeded().
    auto attempt = begin_attempt(s, "supervisorpin:" + *user_id, ex.remote);
    if (!attempt) return std::unexpected(attempt.error());
    if (!verify_secret(supervisor->pin_hash, *pin)) return unprocessable("PIN salah");
    attempt->succeeded();

    auto confirmed = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        // The condition on supervisor_confirmed makes the first confirmation win. If two requests
        // both read the flag as 0, the first update changes one row and the second changes none,
        // so the first supervisor and time stay in place.
        auto up = db.run(
            "UPDATE equipment_maintenance_logs SET supervisor_confirmed = 1, supervisor_id = ?, "
            "supervisor_name = ?, supervisor_confirmed_at = ? WHERE id = ? AND equipment_id = ? "
            "AND supervisor_confirmed = 0",
            {*user_id, supervisor->name, iso_utc(s.now()), log_id, item});
        if (!up) return internal(up.error());
        // Another confirmation got there between the check and this write.
        if (*up == 0) return conflict("Log perawatan sudah dikonfirmasi");
        auto row = load_log(db, item, log_id);
        if (!row) return std::unexpected(row.error());
        return log_json(*row);
    });
    if (!confirmed) return std::unexpected(confirmed.error());
    return Reply::of(*confirmed);
}

}  // namespace

void register_equipment_routes(Api& api) {
    using T = ColumnType;
    // outlet_records takes the table name from the path, so "/equipment" gives the table
    // equipment. The derived query below names that table and must change along with the path.
    TableSpec shape = outlet_records(
        "/equipment",
        {
            {.name = "category", .nullable = false, .fallback = "kitchen", .filter = true},
            {.name = "brand", .search = true},
            {.name = "model", .search = true},
            {.name = "serial_number", .search = true},
            {.name = "condition", .nullable = false, .fallback = "good", .filter = true},
            {.name = "location", .search = true},
            {.name = "purchase_date", .type = T::date},
            {.name = "purchase_cost", .type = T::money, .min = 0},
            {.name = "useful_life_months", .type = T::integer, .min = 0},
            {.name = "salvage_value", .type = T::money, .min = 0},
            {.name = "warranty_until", .type = T::date},
            {.name = "notes"},
        });
    // Logs without a next_due are skipped, not read as "nothing due". With a log on day 10 due on
    // day 40 and a later one on day 20 without a date, the item still shows day 40. An item with
    // no dated log has null.
    shape.derived = {{.name = "next_maintenance",
                      .type = T::date,
                      .sql = "SELECT l.next_due FROM equipment_maintenance_logs l "
                             "WHERE l.equipment_id = equipment.id AND l.next_due IS NOT NULL "
                             "ORDER BY l.performed_at DESC, l.created_at DESC, l.rowid DESC "
                             "LIMIT 1"}};
    register_resource(api, std::move(shape));
    api.authed({
        {http::verb::get, "/equipment/:id/maintenance", list_logs},
        {http::verb::post, "/equipment/:id/maintenance", add_log},
        {http::verb::post, "/equipment/:id/maintenance/:logId/confirm", confirm_log},
    });
}

}  // namespace quilby::server
