// The tables page's writes: the outlet's tables made, edited and removed, the status summary,
// and tables merged, split and a running order moved to another table. Every change enters the
// change feed; a table named by a request must belong to the request's outlet.
#include <set>

#include "api/api.hpp"
#include "api/cashier_common.hpp"
#include "api/change_feed.hpp"
#include "cashier/cashier_tables.hpp"
#include "cashier/kitchen_tickets.hpp"
#include "cashier/routes.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"

namespace quilby::server {
namespace {

// The accepted values, compared exactly and with case. The defaults in TableFields must appear in
// these lists, since a default goes through the same check as a given value.
constexpr std::array<std::string_view, 4> LOCATIONS{"indoor", "outdoor", "vip", "terrace"};
constexpr std::array<std::string_view, 3> SHAPES{"rectangle", "circle", "square"};
// Compared with std::string::size, which counts bytes, so a number with accented letters reaches
// the limit with fewer characters.
constexpr size_t MAX_NUMBER_LENGTH = 50;
// The error text in table_fields spells this limit out, so the two must be changed together.
constexpr int64_t MAX_CAPACITY = 1000;

// The size is a template parameter so that both lists, of different lengths, can use it.
template <size_t N>
bool one_of(const std::array<std::string_view, N>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// An empty text stores as none.
std::optional<std::string> unless_empty(const std::optional<std::string>& v) {
    return v && !v->empty() ? v : std::nullopt;
}

// None becomes JSON null, so that the key is still present in the row.
json json_of(const std::optional<std::string>& v) { return v ? json(*v) : json(); }

// The editable part of a table. The initial values hold for what the request leaves out, and that
// applies to an edit as well: an update without capacity sets it to 4 and does not keep the old
// one.
struct TableFields {
    std::string number;
    std::optional<std::string> section;
    std::string location = "indoor";
    int64_t capacity = 4;
    std::string shape = "rectangle";
    std::optional<std::string> notes;
};

// Reads and checks the body shared by creating and updating, without the database. Checking stops
// at the first bad field, so the answer names one problem at a time.
std::expected<TableFields, HttpError> table_fields(const json& body) {
    TableFields f;
    auto number = optional_text(body, "table_number");
    if (!number) return std::unexpected(number.error());
    // The outer test is for a field that is missing, the inner for one that is present but empty;
    // both are refused alike.
    if (!*number || (*number)->empty()) return unprocessable("Nomor meja wajib diisi");
    if ((*number)->size() > MAX_NUMBER_LENGTH) return unprocessable("Nomor meja terlalu panjang");
    f.number = **number;
    auto section = optional_text(body, "section");
    if (!section) return std::unexpected(section.error());
    f.section = unless_empty(*section);
    auto notes = optional_text(body, "notes");
    if (!notes) return std::unexpected(notes.error());
    f.notes = unless_empty(*notes);
    auto location = optional_text(body, "location");
    if (!location) return std::unexpected(location.error());
    // Only a missing location falls back to the default. An empty text counts as given and fails
    // the list check below.
    if (*location) f.location = **location;
    if (!one_of(LOCATIONS, f.location)) return unprocessable("Lokasi meja tidak dikenal");
    auto shape = optional_text(body, "shape");
    if (!shape) return std::unexpected(shape.error());
    if (*shape) f.shape = **shape;
    if (!one_of(SHAPES, f.shape)) return unprocessable("Bentuk meja tidak dikenal");
    auto capacity = optional_int(body, "capacity");
    if (!capacity) return std::unexpected(capacity.error());
    if (*capacity) f.capacity = **capacity;
    // Both ends are allowed: 0 and 1000 pass, -1 and 1001 do not.
    if (f.capacity < 0 || f.capacity > MAX_CAPACITY)
        return unprocessable("Kapasitas harus 0 sampai 1000");
    return f;
}

// Another active table of the outlet already carries the number.
std::expected<void, HttpError> number_free(Db& db, const std::string& outlet,
                                           const std::string& number, const std::string& self) {
    // The table's own row is left out, so an edit that keeps its number does not conflict with
    // itself. Numbers are unique per outlet and among active tables only, so two outlets may both
    // have a table 5.
    auto taken = db.one(
        "SELECT 1 FROM fnb_tables WHERE outlet_id = ? AND table_number = ? AND is_active = 1 AND "
        "id != ?",
        {outlet, number, self});
    if (!taken) return internal(taken.error());
    if (*taken) return conflict("Nomor meja " + number + " sudah dipakai");
    return {};
}

// A table of the organisation at the request's outlet: 404 for another organisation's or an
// unknown one, 422 for one of another outlet.
std::expected<json, HttpError> outlet_table(Db& db, const Principal& p, const std::string& outlet,
                                            const std::string& id) {
    // The organisation is checked here because read_row below is given only the id. The outlet is
    // compared in code and not in the WHERE clause, so that a table of another outlet can get its
    // own error.
    auto row =
        db.one("SELECT outlet_id FROM fnb_tables WHERE id = ? AND org_id = ?", {id, p.org_id});
    if (!row) return internal(row.error());
    if (!*row) return not_found("Meja tidak ditemukan");
    if ((*row)->text(0) != outlet) return unprocessable("Meja bukan milik outlet ini");
    auto stored = read_row(db, fnb_tables_table(), id);
    if (!stored) return internal(stored.error());
    if (!*stored) return not_found("Meja tidak ditemukan");
    return **stored;
}

// Decodes the merged_with column, which holds a JSON list as text. Parsing runs without
// exceptions: text that is not valid JSON gives a value that is no array, and the table then
// counts as not merged. Entries that are not strings are skipped.
std::vector<std::string> merged_ids(const json& table) {
    const json list = json::parse(table.value("merged_with", "[]"), nullptr, false);
    std::vector<std::string> out;
    if (list.is_array())
        for (const auto& id : list)
            if (id.is_string()) out.push_back(id.get<std::string>());
    return out;
}

std::string number_of(const json& table) { return table.value("table_number", ""); }

// A missing key and a null both mean that no order is running.
bool holds_order(const json& table) {
    return table.contains("current_transaction_id") && !table["current_transaction_id"].is_null();
}

// Runs `change` in one feed transaction on the request's outlet and answers what it answers.
template <class F>
Outcome at_outlet(Services& s, Exchange& ex, const Principal& p, const json& body, F&& change,
                  int status = 200) {
    // The outlet is settled before the write starts and handed to the change, so each handler
    // works on the same outlet that was checked. Handlers without a body of their own pass an
    // empty object.
    auto outlet = write_outlet(s, ex, p, body);
    if (!outlet) return std::unexpected(outlet.error());
    auto done = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) { return change(db, feed, *outlet); });
    if (!done) return std::unexpected(done.error());
    return Reply::of(*done, status);
}

// For rows that changed in place. New tables are fed as an insert and deleted ones through
// feed.removed, so those two do not use it.
std::expected<void, HttpError> feed_table(ChangeFeed& feed, const std::string& id,
                                          const std::string& outlet) {
    if (auto f = feed.row(fnb_tables_table(), id, "update", outlet); !f) return internal(f.error());
    return {};
}

// Checks the fields first, then tests the number and inserts within the same write.
Outcome create(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto fields = table_fields(*body);
    if (!fields) return std::unexpected(fields.error());
    const std::string now = iso_utc(s.now());
    return at_outlet(
        s, ex, p, *body,
        [&](Db& db, ChangeFeed& feed, const std::string& outlet) -> std::expected<json, HttpError> {
            if (auto r = number_free(db, outlet, fields->number, ""); !r)
                return std::unexpected(r.error());
            // A new table starts free and unmerged. merged_with is the text of an empty list and
            // not a JSON array, as merged_ids parses text.
            const json row = {{"id", random_uuid()},
                              {"outlet_id", outlet},
                              {"table_number", fields->number},
                              {"section", json_of(fields->section)},
                              {"location", fields->location},
                              {"capacity", fields->capacity},
                              {"status", "available"},
                              {"merged_with", "[]"},
                              {"shape", fields->shape},
                              {"notes", json_of(fields->notes)},
                              {"is_active", 1},
                              {"created_at", now},
                              {"updated_at", now}};
            const std::string id = row["id"];
            if (auto r = write_row(db, fnb_tables_table(), row, p.org_id, std::nullopt, now); !r)
                return internal(r.error());
            if (auto f = feed.row(fnb_tables_table(), id, "insert", outlet); !f)
                return internal(f.error());
            // Read back after writing, so the client gets the row in the same form as from other
            // reads.
            auto stored = read_row(db, fnb_tables_table(), id);
            if (!stored || !*stored) return internal("table vanished");
            return **stored;
        },
        201);
}

// Replaces the descriptive fields only. Status, running order, guests and merge partners are not
// in the statement, so a table can be edited while in use.
Outcome update(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto fields = table_fields(*body);
    if (!fields) return std::unexpected(fields.error());
    const std::string id = ex.params.at("id");
    const std::string now = iso_utc(s.now());
    return at_outlet(
        s, ex, p, *body,
        [&](Db& db, ChangeFeed& feed, const std::string& outlet) -> std::expected<json, HttpError> {
            auto table = outlet_table(db, p, outlet, id);
            if (!table) return std::unexpected(table.error());
            // Passes the table's id so that its present number does not count as taken.
            if (auto r = number_free(db, outlet, fields->number, id); !r)
                return std::unexpected(r.error());
            auto r = db.run(
                "UPDATE fnb_tables SET table_number = ?, section = ?, location = ?, capacity = ?, "
                "shape = ?, notes = ?, updated_at = ? WHERE id = ?",
                {fields->number, fields->section, fields->location, fields->capacity, fields->shape,
                 fields->notes, now, id});
            if (!r) return internal(r.error());
            if (auto f = feed_table(feed, id, outlet); !f) return std::unexpected(f.error());
            auto stored = read_row(db, fnb_tables_table(), id);
            if (!stored || !*stored) return internal("table vanished");
            return **stored;
        });
}

// Only a free table goes; the sales that named it keep its number.
Outcome remove(Services& s, Exchange& ex, const Principal& p) {
    const std::string id = ex.params.at("id");
    return at_outlet(
        s, ex, p, json::object(),
        [&](Db& db, ChangeFeed& feed, const std::string& outlet) -> std::expected<json, HttpError> {
            auto table = outlet_table(db, p, outlet, id);
            if (!table) return std::unexpected(table.error());
            // Both conditions are needed: the status alone does not show whether a transaction
            // still points at the table.
            if (table->value("status", "") != "available" || holds_order(*table))
                return conflict("Hanya meja yang tersedia yang dapat dihapus");
            // The feed receives the full row read earlier, before the DELETE removes it.
            if (auto f = feed.removed(fnb_tables_table(), id, outlet, *table); !f)
                return internal(f.error());
            if (auto d = db.run("DELETE FROM fnb_tables WHERE id = ?", {id}); !d)
                return internal(d.error());
            return json{{"message", "Meja dihapus"}};
        });
}

// Counts the active tables of the outlet by status, in one grouped query.
Outcome summary(Services& s, Exchange& ex, const Principal& p) {
    auto scope = outlet_scope(s, ex, p, ScopeRule{true, false});
    if (!scope) return std::unexpected(scope.error());
    return s.store.read([&](Db& db) -> Outcome {
        auto rows = db.all(
            "SELECT status, COUNT(*) FROM fnb_tables WHERE org_id = ? AND outlet_id = ? AND "
            "is_active = 1 GROUP BY status",
            {p.org_id, *scope->outlet_id});
        if (!rows) return internal(rows.error());
        // The zeros stay for statuses that no table has, since GROUP BY gives no row for them.
        json out = {
            {"total", 0}, {"available", 0}, {"occupied", 0}, {"reserved", 0}, {"cleaning", 0}};
        int64_t total = 0;
        for (const auto& r : *rows) {
            // The total takes in every status, while the named counters take only the four listed.
            // With 3 available, 2 occupied and 1 in some other status, total is 6 and the counters
            // add up to 5.
            total += r.integer(1);
            if (out.contains(r.text(0))) out[r.text(0)] = r.integer(1);
        }
        out["total"] = total;
        return Reply::of(out);
    });
}

// The first table is the main one; the others carry the mark and seat the main's party.
Outcome merge(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    const auto list = body->find("table_ids");
    if (list == body->end() || !list->is_array()) return unprocessable("table_ids wajib diisi");
    // The vector keeps the request's order, which matters because its first id becomes the main
    // table. The set only detects repeats.
    std::vector<std::string> ids;
    std::set<std::string> seen;
    for (const auto& id : *list) {
        if (!id.is_string()) return bad_request("table_ids harus berupa teks");
        if (!seen.insert(id.get<std::string>()).second)
            return unprocessable("Meja yang sama dipilih dua kali");
        ids.push_back(id.get<std::string>());
    }
    // A group needs a main table and at least one partner; an empty list is refused here too.
    if (ids.size() < 2) return unprocessable("Pilih minimal 2 meja");
    const std::string now = iso_utc(s.now());
    return at_outlet(
        s, ex, p, *body,
        [&](Db& db, ChangeFeed& feed, const std::string& outlet) -> std::expected<json, HttpError> {
            // Every table is checked before the first is written, so a conflict on the last one is
            // found while nothing has changed.
            for (size_t i = 0; i < ids.size(); ++i) {
                auto table = outlet_table(db, p, outlet, ids[i]);
                if (!table) return std::unexpected(table.error());
                const std::string status = table->value("status", "");
                // A table belongs to one group at most. To extend a group it must first be split,
                // then merged again with the new table.
                if (!merged_ids(*table).empty())
                    return conflict("Meja " + number_of(*table) + " sudah digabung");
                // Reserved tables and those waiting for cleaning cannot join a group, neither as
                // main nor as partner.
                if (status != "available" && status != "occupied")
                    return conflict("Meja " + number_of(*table) + " tidak dapat digabung");
                // The bill stays with the main table; a second running order would be lost.
                if (i > 0 && holds_order(*table))
                    return conflict("Meja " + number_of(*table) +
                                    " masih memiliki pesanan yang belum dibayar");
            }
            // The links go both ways. Merging A, B and C stores ["B","C"] on A, and ["A"] on both
            // B and C, so split can start from any of them.
            const json others = std::vector<std::string>(ids.begin() + 1, ids.end());
            auto main = db.run("UPDATE fnb_tables SET merged_with = ?, updated_at = ? WHERE id = ?",
                               {others.dump(), now, ids[0]});
            if (!main) return internal(main.error());
            if (auto f = feed_table(feed, ids[0], outlet); !f) return std::unexpected(f.error());
            // Partners get the mark in notes, replacing what stood there; split uses it to tell a
            // partner from the main table. Their current_transaction_id is null by the check above
            // and stays so, which lets split free them again.
            for (size_t i = 1; i < ids.size(); ++i) {
                auto r = db.run(
                    "UPDATE fnb_tables SET merged_with = ?, notes = ?, status = 'occupied', "
                    "updated_at = ? WHERE id = ?",
                    {json::array({ids[0]}).dump(), std::string(MERGED_MARK), now, ids[i]});
                if (!r) return internal(r.error());
                if (auto f = feed_table(feed, ids[i], outlet); !f)
                    return std::unexpected(f.error());
            }
            return json{{"message", "Meja berhasil digabung"}, {"main_table_id", ids[0]}};
        });
}

// Splits the whole group the table belongs to, named by the main table or any other.
Outcome split(Services& s, Exchange& ex, const Principal& p) {
    const std::string id = ex.params.at("id");
    const std::string now = iso_utc(s.now());
    return at_outlet(
        s, ex, p, json::object(),
        [&](Db& db, ChangeFeed& feed, const std::string& outlet) -> std::expected<json, HttpError> {
            auto table = outlet_table(db, p, outlet, id);
            if (!table) return std::unexpected(table.error());
            // Taken from the named table first: for the main table this is the list of partners,
            // for a partner it holds just the main table.
            auto partners = merged_ids(*table);
            if (partners.empty()) return conflict("Meja tidak sedang digabung");
            std::string main_id = id;
            // The mark means a partner was named, so the main table is looked up and its list used
            // instead. Splitting by C in the group A, B, C finds A, and A's list gives B and C.
            // Without this step B would stay merged.
            if (table->value("notes", json()) == json(MERGED_MARK)) {
                main_id = partners.front();
                auto main = outlet_table(db, p, outlet, main_id);
                if (!main) return std::unexpected(main.error());
                partners = merged_ids(*main);
            }
            // The main table loses only its links. Its status, order and notes remain, so a
            // running bill goes on there.
            auto r = db.run("UPDATE fnb_tables SET merged_with = '[]', updated_at = ? WHERE id = ?",
                            {now, main_id});
            if (!r) return internal(r.error());
            if (auto f = feed_table(feed, main_id, outlet); !f) return std::unexpected(f.error());
            // Clears each partner's links, and its notes only where they still hold the mark. A
            // partner with a transaction of its own stays occupied; one without becomes available.
            // The organisation and outlet in the condition keep a listed id from reaching a table
            // elsewhere.
            for (const auto& other : partners) {
                // A partner seated only by the merge is free again.
                auto freed = db.run(
                    "UPDATE fnb_tables SET merged_with = '[]', notes = CASE WHEN notes = ? THEN "
                    "NULL ELSE notes END, status = CASE WHEN status = 'occupied' AND "
                    "current_transaction_id IS NULL THEN 'available' ELSE status END, "
                    "updated_at = ? WHERE id = ? AND org_id = ? AND outlet_id = ?",
                    {std::string(MERGED_MARK), now, other, p.org_id, outlet});
                if (!freed) return internal(freed.error());
                // No row matches when a listed partner has since been deleted or is not at this
                // outlet. It is then passed over without a feed entry, and the split goes on.
                if (*freed == 1)
                    if (auto f = feed_table(feed, other, outlet); !f)
                        return std::unexpected(f.error());
            }
            return json{{"message", "Meja berhasil dipisah"}};
        });
}

// The running order and its guests move to a free table; the old one waits for cleaning.
Outcome transfer(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto from_id = text_field(*body, "from_table_id");
    if (!from_id) return std::unexpected(from_id.error());
    auto to_id = text_field(*body, "to_table_id");
    if (!to_id) return std::unexpected(to_id.error());
    // With the same table on both sides, the second UPDATE would clear the order that the first
    // had just set.
    if (*from_id == *to_id) return unprocessable("Meja asal dan tujuan sama");
    const std::string now = iso_utc(s.now());
    // Stays in its default state unless a ticket is found in the write, and is announced only
    // afterwards.
    TicketChange ticket;
    auto answer = at_outlet(
        s, ex, p, *body,
        [&](Db& db, ChangeFeed& feed, const std::string& outlet) -> std::expected<json, HttpError> {
            auto from = outlet_table(db, p, outlet, *from_id);
            if (!from) return std::unexpected(from.error());
            auto to = outlet_table(db, p, outlet, *to_id);
            if (!to) return std::unexpected(to.error());
            // The source is judged by its order and not by its status, since the order is what
            // moves.
            if (!holds_order(*from))
                return conflict("Meja " + number_of(*from) + " tidak memiliki transaksi berjalan");
            // The target must be free on both counts. A reserved or merely occupied table is
            // refused, although send_to_kitchen would take a new order on it.
            if (to->value("status", "") != "available" || holds_order(*to))
                return conflict("Meja " + number_of(*to) + " tidak tersedia");
            const std::string txn = (*from)["current_transaction_id"];
            // Copies the seating time, the user who seated the guests and the guest count from the
            // old table by subselects. It must run before the next statement, which sets those
            // columns to NULL.
            auto moved = db.run(
                "UPDATE fnb_tables SET status = 'occupied', current_transaction_id = ?, "
                "occupied_at = (SELECT occupied_at FROM fnb_tables WHERE id = ?), occupied_by = "
                "(SELECT occupied_by FROM fnb_tables WHERE id = ?), guest_count = (SELECT "
                "guest_count FROM fnb_tables WHERE id = ?), updated_at = ? WHERE id = ?",
                {txn, *from_id, *from_id, *from_id, now, *to_id});
            if (!moved) return internal(moved.error());
            auto left = db.run(
                "UPDATE fnb_tables SET status = 'cleaning', current_transaction_id = NULL, "
                "occupied_at = NULL, occupied_by = NULL, guest_count = NULL, updated_at = ? "
                "WHERE id = ?",
                {now, *from_id});
            if (!left) return internal(left.error());
            // Fed after both updates, so that each table enters the feed in its final state.
            for (const auto& id : {*to_id, *from_id})
                if (auto f = feed_table(feed, id, outlet); !f) return std::unexpected(f.error());
            const SyncTable& txn_table = *snapshot_table("transactions");
            // One drawn value goes into both clock columns of the sale and into its feed entry, so
            // the stored row and the feed agree on the time of the change.
            const int64_t hlc = feed.draw();
            // The sale keeps a copy of the table's number beside the id, so both have to follow
            // the move.
            auto renamed = db.run(
                "UPDATE transactions SET table_id = ?, table_number = ?, hlc_timestamp = ?, "
                "crdt_clock = ? WHERE id = ?",
                {*to_id, number_of(*to), hlc, hlc, txn});
            if (!renamed) return internal(renamed.error());
            // If no sale has this id, nothing was changed and nothing is fed, but the tables still
            // move.
            if (*renamed == 1)
                if (auto f = feed.row_at(txn_table, txn, "update", outlet, hlc); !f)
                    return internal(f.error());
            // The items do not change, so no sync is needed. The ticket is looked up only to tell
            // the kitchen about the new table.
            auto kitchen = db.one("SELECT id FROM kitchen_tickets WHERE transaction_id = ?", {txn});
            if (!kitchen) return internal(kitchen.error());
            // Sets opened to false and changed to true by hand, which makes announce_ticket send
            // an update and not a creation. An order without a ticket leaves the default, and no
            // event goes out.
            if (*kitchen) ticket = {p.org_id, outlet, (*kitchen)->text(0), txn, false, true};
            return json{{"message", "Transaksi dipindahkan"}, {"transaction_id", txn}};
        });
    // The error, if there is one, is returned as it is; the kitchen hears of the move only after a
    // successful write.
    if (answer) announce_ticket(s, ticket);
    return answer;
}

}  // namespace

// Update and remove share one path and differ by verb. The id in the paths is the key those
// handlers and split read from ex.params; merge and transfer take their tables from the body
// instead.
void register_table_admin_routes(Api& api) {
    api.authed({
        {http::verb::post, "/tables", create},
        {http::verb::get, "/tables/summary", summary},
        {http::verb::post, "/tables/merge", merge},
        {http::verb::post, "/tables/transfer", transfer},
        {http::verb::put, "/tables/:id", update},
        {http::verb::delete_, "/tables/:id", remove},
        {http::verb::post, "/tables/:id/split", split},
    });
}

}  // namespace quilby::server
