// The device sync protocol: registration, full snapshots of the synced tables, pushes of the
// devices' outboxes and pulls of the organisation's change feed. Clock values are int64 and go
// out as JSON integers.
#include <charconv>

#include "api/api.hpp"
#include "api/sync_clock.hpp"
#include "api/sync_tables.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "http/fields.hpp"
#include "http/json_input.hpp"
#include "sync/devices.hpp"
#include "sync/push.hpp"
#include "sync/routes.hpp"

namespace quilby::server {
namespace {

// Serves the requests by which devices share an organisation's data, with one clock per
// organisation giving every position. Status, push and pull look the device up through device_of
// first; a snapshot needs none. Registration and push load the clock, use it and save it in the
// same write as their rows. Snapshot and pull read clock and rows under one ReadSnapshot, so the
// server_hlc they answer fits the rows beside it. A client can pass that value back as since_hlc,
// because pull answers changes strictly after it.
constexpr int64_t DEFAULT_PULL_LIMIT = 500;
// A larger limit is cut to this, not refused: limit=5000 gives pages of 1000, and limit=0 gives
// pages of 1.
constexpr int64_t MAX_PULL_LIMIT = 1000;
constexpr size_t MAX_PUSH_CHANGES = 5000;
// Counted in bytes after trimming, so a text with multi-byte characters reaches it with fewer than
// 200 characters.
constexpr size_t MAX_NAME = 200;

// Several reads that must see one state of the file (a request's own snapshot will do).
class ReadSnapshot {
  public:
    // Begins a transaction only when none is open, and began_ remembers whether this object did
    // so. If BEGIN fails, began_ stays false and nothing is thrown, so callers must test open()
    // before they read.
    explicit ReadSnapshot(Db& db)
        : db_(db), began_(!db.in_transaction() && db.exec("BEGIN").has_value()) {}
    ~ReadSnapshot() {
        // Ends only the transaction begun here; one that was already open stays with whoever
        // opened it.
        if (began_) (void)db_.exec("COMMIT");
    }
    // A copy would carry began_ along and send a second COMMIT.
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;
    bool open() const { return db_.in_transaction(); }

  private:
    Db& db_;
    bool began_;
};

// A missing or empty parameter gives the fallback. Otherwise the whole text must be a non-negative
// int64: "12x" stops before its end, "-1" is below zero and a number too large sets ec, so all
// three are a bad request.
std::expected<int64_t, HttpError> query_int(const Exchange& ex, const std::string& key,
                                            int64_t fallback) {
    const auto v = ex.query_value(key);
    if (!v || v->empty()) return fallback;
    int64_t n = 0;
    const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
    if (ec != std::errc() || end != v->data() + v->size() || n < 0)
        return bad_request(key + " harus bilangan bulat");
    return n;
}

// Rows of outlets the user does not work in stay out of snapshots and pulls.
constexpr std::string_view OUTLET_FILTER =
    " AND (? OR outlet_id IS NULL OR outlet_id IN (SELECT outlet_id FROM user_outlets WHERE "
    "user_id = ?))";

// Answers the stored view of the device with the clock added. A device that is unknown is reported
// as not found here, while push and pull report it as forbidden.
Outcome status(Services& s, Exchange& ex, const Principal& p) {
    return s.store.read([&](Db& db) -> Outcome {
        auto device =
            device_of(db, p, ex.query_value("device_id").value_or(""), UnknownDevice::not_found);
        if (!device) return std::unexpected(device.error());
        auto clock = read_sync_clock(db, p.org_id);
        if (!clock) return internal(clock.error());
        json out = device->view;
        out["server_hlc"] = *clock;
        return Reply::of(out);
    });
}

// Trims before measuring, so surrounding blanks do not count towards the limit, and a text of
// blanks alone gives the fallback just as a missing one does.
std::expected<std::string, HttpError> short_text(const json& body, const std::string& key,
                                                 const std::string& fallback) {
    auto v = optional_text(body, key);
    if (!v) return std::unexpected(v.error());
    const std::string text = v->has_value() ? trim(**v) : std::string();
    if (text.size() > MAX_NAME) return unprocessable(key + " terlalu panjang");
    return text.empty() ? fallback : text;
}

Outcome register_device(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto name = short_text(*body, "device_name", "desktop");
    auto type = short_text(*body, "device_type", "desktop");
    auto version = short_text(*body, "app_version", "");
    // All three are read before any is tested; with several bad fields the error of the first in
    // this order is answered.
    for (const auto* f : {&name, &type, &version})
        if (!*f) return std::unexpected(f->error());
    // The server picks the id, so registering twice with the same names makes two devices.
    const std::string id = random_uuid();
    const std::string now = iso_utc(s.now());
    auto answer = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        auto r = db.run(
            "INSERT INTO sync_devices (id, org_id, user_id, device_name, device_type, app_version, "
            "registered_at, last_seen_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {id, p.org_id, p.user_id, *name, *type,
             version->empty() ? SqlValue() : SqlValue(*version), now, now});
        if (!r) return internal(r.error());
        // The organisation's clock starts here at the latest, so every answer after a
        // registration carries a real position.
        auto clock = SyncClock::load(db, p.org_id, s.now());
        if (!clock) return internal(clock.error());
        // The clock is stepped although no change is recorded, so last() below is a value that was
        // really issued and is saved together with the device row.
        clock->next();
        if (auto saved = clock->save(db); !saved) return internal(saved.error());
        return json{{"device_id", id},      {"device_name", *name},
                    {"device_type", *type}, {"app_version", *version},
                    {"registered_at", now}, {"server_hlc", clock->last()}};
    });
    if (!answer) return std::unexpected(answer.error());
    return Reply::of(*answer, 201);
}

// Answers all rows of one table that the user may see, in one reply without pages. The table name
// from the path is only used to look up a known SyncTable, and the SQL is built from that entry.
Outcome snapshot(Services& s, Exchange& ex, const Principal& p) {
    const SyncTable* table = snapshot_table(ex.params.at("table"));
    if (!table) return not_found("Tabel tidak dikenal");
    return s.store.read([&](Db& db) -> Outcome {
        // Clock and rows must come from one state. If a push landed between the two reads,
        // server_hlc would no longer be the position that the rows stand for.
        const ReadSnapshot tx(db);
        if (!tx.open()) return internal("snapshot read could not start");
        auto clock = read_sync_clock(db, p.org_id);
        if (!clock) return internal(clock.error());
        std::string sql = select_columns(*table) + " WHERE org_id = ?";
        SqlArgs args{p.org_id};
        // The filter adds two placeholders after org_id: a flag that switches it off for users who
        // can view all outlets, then the user id. The arguments must be appended in that order.
        if (table->outlet_scoped) {
            sql += OUTLET_FILTER;
            args.emplace_back(can_view_all_outlets(p) ? 1 : 0);
            args.emplace_back(p.user_id);
        }
        auto rows = db.all(sql + " ORDER BY rowid", args);
        if (!rows) return internal(rows.error());
        json data = json::array();
        for (const auto& r : *rows) data.push_back(row_json(*table, r));
        // Taken before the reply is built: a braced list is evaluated from left to right, so data
        // has already been moved away when the total is reached.
        const auto total = data.size();
        return Reply::of({{"table", table->name},
                          {"data", std::move(data)},
                          {"total", total},
                          {"server_hlc", *clock}});
    });
}

// Reads and checks the body outside the transaction, applies it inside one, and tells the
// organisation only afterwards.
Outcome push(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto device_id = text_field(*body, "device_id");
    if (!device_id) return std::unexpected(device_id.error());
    const auto changes = body->find("changes");
    if (changes == body->end() || !changes->is_array())
        return bad_request("changes harus berupa daftar");
    // Checked before the loop below, so an oversized list costs no parsing of its texts. 5000
    // changes pass, 5001 are refused as a whole.
    if (changes->size() > MAX_PUSH_CHANGES)
        return bad_request("Terlalu banyak perubahan dalam satu kiriman");
    // Change texts are JSON too: read once here, under the same limits as the body. A text that
    // does not read stays a text and is refused as that one change.
    for (auto& item : *changes) {
        if (!item.is_object()) continue;
        const auto data = item.find("change_data");
        if (data == item.end() || !data->is_string()) continue;
        auto parsed = parse_json_input(data->get_ref<const std::string&>());
        // Nesting that is too deep refuses the whole push, before anything is written; with other
        // faults the text stays in place and the loop goes on.
        if (!parsed && parsed.error() == JsonFault::too_deep)
            return bad_request(json_fault_text(parsed.error()));
        if (parsed) *data = std::move(*parsed);
    }
    const std::string now = iso_utc(s.now());
    // One transaction per push: all of it is applied, or nothing.
    auto result =
        s.store.write([&](Db& db) -> std::expected<std::pair<PushResult, int64_t>, HttpError> {
            auto device = device_of(db, p, *device_id, UnknownDevice::forbidden);
            if (!device) return std::unexpected(device.error());
            auto clock = SyncClock::load(db, p.org_id, s.now());
            if (!clock) return internal(clock.error());
            // The clock is handed to apply_push and saved only after it, so that steps taken while
            // applying are stored with the changes.
            auto applied = apply_push(s, db, p, *device_id, *clock, *changes, now);
            if (!applied) return internal(applied.error());
            if (auto saved = clock->save(db); !saved) return internal(saved.error());
            // MAX keeps the recorded position from moving back: with 120 stored and a clock at 100
            // it stays 120.
            auto seen = db.run(
                "UPDATE sync_devices SET last_seen_at = ?, last_push_hlc = MAX(last_push_hlc, ?) "
                "WHERE id = ?",
                {now, clock->last(), *device_id});
            if (!seen) return internal(seen.error());
            return std::pair{std::move(*applied), clock->last()};
        });
    if (!result) return std::unexpected(result.error());
    auto& [pushed, server_hlc] = *result;
    // Published after the write has returned, so a push that failed announces nothing, and one
    // that fed no change stays silent.
    if (pushed.fed > 0) {
        json tables = json::array();
        for (const auto& t : pushed.tables) tables.push_back(t);
        s.hub.publish(p.org_id,
                      {{"type", "sync.changes"}, {"server_hlc", server_hlc}, {"tables", tables}});
    }
    return Reply::of({{"server_hlc", server_hlc},
                      {"accepted", pushed.accepted},
                      {"conflicts", std::move(pushed.conflicts)}});
}

// Splits at commas, where a missing comma counts as the end of the list. For "a,b" the first turn
// takes 0 to 1 and the second 2 to 3; start is then 4, past the size of 3, and the loop ends.
// Blank and unknown names are dropped without an error.
std::expected<std::vector<std::string>, HttpError> pulled_tables(const Exchange& ex) {
    std::vector<std::string> out;
    const std::string list = ex.query_value("tables").value_or("");
    size_t start = 0;
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string name = trim(std::string_view(list).substr(start, comma - start));
        if (!name.empty() && is_synced_table(name)) out.push_back(name);
        start = comma + 1;
    }
    // Only an absent or empty parameter means every table. A list of nothing but unknown names
    // leaves out empty, and pull then answers an empty last page.
    if (list.empty())
        for (const auto& t : synced_tables()) out.push_back(t.name);
    return out;
}

Outcome pull(Services& s, Exchange& ex, const Principal& p) {
    auto since = query_int(ex, "since_hlc", 0);
    auto limit = query_int(ex, "limit", DEFAULT_PULL_LIMIT);
    if (!since) return std::unexpected(since.error());
    if (!limit) return std::unexpected(limit.error());
    const int64_t page = std::clamp<int64_t>(*limit, 1, MAX_PULL_LIMIT);
    auto tables = pulled_tables(ex);
    if (!tables) return std::unexpected(tables.error());
    return s.store.read([&](Db& db) -> Outcome {
        auto device =
            device_of(db, p, ex.query_value("device_id").value_or(""), UnknownDevice::forbidden);
        if (!device) return std::unexpected(device.error());
        // Keeps the clock and the feed in step, as in snapshot; the device lookup above does not
        // need it.
        const ReadSnapshot tx(db);
        if (!tx.open()) return internal("pull read could not start");
        auto clock = read_sync_clock(db, p.org_id);
        if (!clock) return internal(clock.error());
        // The reply is written as text: each change's stored JSON text goes in as it is, and
        // the members come in name order, as a dumped json object has them.
        std::string body = R"({"changes":[)";
        if (!tables->empty()) {
            std::string sql =
                "SELECT hlc, json_quote(table_name), json_quote(record_id), json_quote(operation), "
                "data FROM sync_changes WHERE org_id = ? AND hlc > ? AND table_name IN (";
            // The arguments follow the placeholders: organisation, position, one per table, the
            // two of OUTLET_FILTER, and the limit last.
            SqlArgs args{p.org_id, *since};
            for (size_t i = 0; i < tables->size(); ++i) {
                sql += i ? ", ?" : "?";
                args.emplace_back((*tables)[i]);
            }
            sql += ")";
            sql += OUTLET_FILTER;
            args.emplace_back(can_view_all_outlets(p) ? 1 : 0);
            args.emplace_back(p.user_id);
            sql += " ORDER BY hlc LIMIT ?";
            // One row more than the page is read to learn whether anything follows. With a page of
            // 500, 501 rows mean has_more and 500 are sent; exactly 500 rows are the last page.
            args.emplace_back(page + 1);
            auto rows = db.all(sql, args);
            if (!rows) return internal(rows.error());
            const bool more = static_cast<int64_t>(rows->size()) > page;
            const size_t count = more ? static_cast<size_t>(page) : rows->size();
            for (size_t i = 0; i < count; ++i) {
                const Row& r = (*rows)[i];
                // The three names come out of json_quote with quotes and escapes, so they are
                // appended bare. Empty data becomes {} because a missing value would break the
                // JSON text.
                const std::string data = r.text(4);
                body += i ? R"(,{"change_data":)" : R"({"change_data":)";
                body += data.empty() ? "{}" : data;
                body += R"(,"hlc_timestamp":)" + std::to_string(r.integer(0));
                body += R"(,"operation":)" + r.text(3);
                body += R"(,"record_id":)" + r.text(2);
                body += R"(,"table_name":)" + r.text(1) + "}";
            }
            if (more) {
                // Every change has a clock value of its own, so a page never splits one; it is
                // complete up to its last change, and the next one starts after it.
                const std::string last = std::to_string((*rows)[count - 1].integer(0));
                // While more follows, server_hlc is the last sent change and not the clock, so a
                // client that continues from either field misses none of the remaining rows.
                body +=
                    R"(],"has_more":true,"next_hlc":)" + last + R"(,"server_hlc":)" + last + "}";
                return Reply::of_text(std::move(body));
            }
        }
        // The larger value keeps the client's position from going back: with since_hlc 900 and a
        // clock at 850 the answer is 900.
        body += R"(],"has_more":false,"next_hlc":null,"server_hlc":)" +
                std::to_string(std::max(*clock, *since)) + "}";
        return Reply::of_text(std::move(body));
    });
}

}  // namespace

void register_sync_routes(Api& api) {
    api.authed({
        {http::verb::get, "/sync/status", status},
        {http::verb::post, "/sync/register", register_device},
        {http::verb::get, "/sync/snapshot/:table", snapshot},
        {http::verb::post, "/sync/push", push},
        {http::verb::get, "/sync/pull", pull},
    });
}

}  // namespace quilby::server
