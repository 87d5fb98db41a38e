// The organisation's support tickets: every signed-in user may open one, read the
// conversations, reply and rate a resolved ticket once. The desk answers from desk.cpp.
#include <fmt/format.h>

#include "api/api.hpp"
#include "api/paging.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "http/fields.hpp"
#include "support/desk.hpp"
#include "support/routes.hpp"

namespace quilby::server {
namespace {

constexpr size_t SUBJECT_MIN = 3, SUBJECT_MAX = 200;
constexpr size_t MESSAGE_MIN = 3, MESSAGE_MAX = 5000;
// Compared with the string's size, so this limit is in bytes, unlike the character limits above.
constexpr size_t ATTACHMENT_MAX = 2000;

// Characters, not bytes: the page counts what the user typed.
size_t char_count(std::string_view text) {
    // In UTF-8 the continuation bytes have the top bits 10, so counting the other bytes counts
    // code points. "é" is 0xC3 0xA9: the first byte counts, the second masks to 0x80 and does not,
    // giving 1.
    size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// An attachment is shown to everyone in the organisation as a link: only an address of our
// own files ("/…") or a web address is kept.
bool attachment_address_ok(std::string_view a) {
    if (a.size() > ATTACHMENT_MAX) return false;
    // Refuses spaces, control characters and backslashes, which browsers read as slashes in a web
    // address: "/\host" would act like "//host". The cast matters where char is signed: bytes from
    // 0x80 up would be negative there and fail the comparison.
    for (const char c : a)
        if (static_cast<unsigned char>(c) <= 0x20 || c == '\\') return false;
    if (a.starts_with("https://") || a.starts_with("http://")) return true;
    // An address starting with "//" takes the page's scheme but names another host, so it is not
    // one of our own files. An empty address fails here too.
    return a.starts_with('/') && !a.starts_with("//");
}

// Readers pick these columns by position: ticket_json takes 0 to 7, ticket_detail the score at 8,
// and the handlers check the status at 3 and the unread flag at 6. A new column belongs at the
// end, or those numbers must move with it. Callers append their own WHERE using the alias t.
constexpr std::string_view TICKET_COLUMNS =
    "SELECT t.id, t.subject, t.category, t.status, t.last_message_at, (SELECT COUNT(*) FROM "
    "support_messages m WHERE m.ticket_id = t.id), t.unread_for_merchant, t.created_at, "
    "t.csat_score FROM support_tickets t";

// The fields shared by the list and the detail; the score, queue place and messages are added only
// by ticket_detail.
json ticket_json(const Row& r) {
    return {{"id", r.text(0)},
            {"subject", r.text(1)},
            {"category", r.text(2)},
            {"status", r.text(3)},
            {"last_message_at", r.text(4)},
            {"message_count", r.integer(5)},
            {"unread_for_merchant", r.integer(6) != 0},
            {"created_at", r.text(7)}};
}

// The organisation is part of the query, so another organisation's ticket looks exactly like a
// missing one. Handlers that take an id from the path call this before changing anything, because
// the desk functions filter by ticket id alone.
std::expected<Row, HttpError> org_ticket(Db& db, const Principal& p, const std::string& id) {
    auto row =
        db.one(std::string(TICKET_COLUMNS) + " WHERE t.id = ? AND t.org_id = ?", {id, p.org_id});
    if (!row) return internal(row.error());
    if (!*row) return not_found("Tiket tidak ditemukan");
    return std::move(**row);
}

// The ticket with its conversation, oldest message first.
std::expected<json, HttpError> ticket_detail(Db& db, const Principal& p, const std::string& id) {
    auto row = org_ticket(db, p, id);
    if (!row) return std::unexpected(row.error());
    json out = ticket_json(*row);
    // An unrated ticket gives JSON null, which keeps it distinct from a score.
    out["csat_score"] = row->null(8) ? json() : json(row->integer(8));
    // This query checks only the ticket id; org_ticket above has already tied it to the
    // organisation.
    auto place = queue_position(db, id);
    if (!place) return std::unexpected(place.error());
    out["queue_position"] = *place ? json(**place) : json();
    auto messages = db.all(
        "SELECT id, sender_type, sender_name, body, attachment_url, created_at FROM "
        "support_messages WHERE ticket_id = ? ORDER BY seq",
        {id});
    if (!messages) return internal(messages.error());
    json list = json::array();
    for (const auto& m : *messages)
        list.push_back({{"id", m.text(0)},
                        {"sender_type", m.text(1)},
                        {"sender_name", m.text(2)},
                        {"body", m.text(3)},
                        {"attachment_url", m.null(4) ? json() : json(m.text(4))},
                        {"created_at", m.text(5)}});
    out["messages"] = std::move(list);
    return out;
}

Outcome list_tickets(Services& s, Exchange& ex, const Principal& p) {
    auto paging = parse_paging(ex, 100);
    if (!paging) return std::unexpected(paging.error());
    return s.store.read([&](Db& db) -> Outcome {
        auto count = db.one("SELECT COUNT(*) FROM support_tickets WHERE org_id = ?", {p.org_id});
        if (!count) return internal(count.error());
        // The rowid settles ties between equal times, so a ticket does not drift between pages
        // from one request to the next.
        auto rows = db.all(std::string(TICKET_COLUMNS) +
                               " WHERE t.org_id = ? ORDER BY t.last_message_at DESC, t.rowid "
                               "DESC LIMIT ? OFFSET ?",
                           {p.org_id, paging->per_page, paging->offset()});
        if (!rows) return internal(rows.error());
        json data = json::array();
        for (const auto& r : *rows) data.push_back(ticket_json(r));
        return Reply::of(paged(std::move(data), (*count)->integer(0), *paging));
    });
}

// The context starts as an empty object, so a ticket sent without one stores "{}" and not "null".
struct NewTicket {
    std::string subject, category, message;
    std::optional<std::string> attachment;
    json context = json::object();
};

std::expected<NewTicket, HttpError> read_new_ticket(const json& body) {
    NewTicket t;
    auto subject = optional_text(body, "subject");
    auto category = optional_text(body, "category");
    auto message = optional_text(body, "message");
    auto attachment = optional_text(body, "attachment_url");
    // All four results are checked before any is dereferenced below; the first failure in this
    // order is the one reported.
    for (const auto* f : {&subject, &category, &message, &attachment})
        if (!*f) return std::unexpected(f->error());
    // A missing field becomes an empty string, so it gets the same "minimal 3 karakter" answer as
    // one that is too short.
    t.subject = subject->value_or("");
    t.message = message->value_or("");
    t.category = category->value_or("");
    // A missing or empty category counts as "bug"; an unknown one is refused further down.
    if (t.category.empty()) t.category = "bug";
    const size_t subject_chars = char_count(t.subject);
    if (subject_chars < SUBJECT_MIN) return unprocessable("Judul minimal 3 karakter");
    if (subject_chars > SUBJECT_MAX) return unprocessable("Judul maksimal 200 karakter");
    const size_t message_chars = char_count(t.message);
    if (message_chars < MESSAGE_MIN) return unprocessable("Deskripsi minimal 3 karakter");
    if (message_chars > MESSAGE_MAX) return unprocessable("Deskripsi maksimal 5000 karakter");
    if (!is_support_category(t.category))
        return unprocessable("Kategori tidak dikenal: " + t.category);
    // An empty address is treated as no attachment, so a form may send the field blank.
    if (*attachment && !(*attachment)->empty()) {
        if (!attachment_address_ok(**attachment))
            return unprocessable("Alamat lampiran tidak valid");
        t.attachment = **attachment;
    }
    // A missing or null context keeps the empty object; a value of another type is refused.
    if (const auto c = body.find("app_context"); c != body.end() && !c->is_null()) {
        if (!c->is_object()) return bad_request("app_context harus berupa objek");
        t.context = *c;
    }
    return t;
}

Outcome create_ticket(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto t = read_new_ticket(*body);
    if (!t) return std::unexpected(t.error());
    const std::string id = random_uuid();
    // One timestamp serves the ticket and both of its first messages, so their order rests on the
    // message number, not on time.
    const std::string now = iso_utc(s.now());
    // The order matters: the ticket row must exist before add_ticket_message can update it, and
    // the merchant's message goes in before the answer so that it gets number 1 and the answer 2.
    // The detail is read last and shows the routed state: a "bug" ticket comes back as
    // "awaiting_customer", a "data_loss" one as "escalated" with its queue place.
    auto made = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        auto r = db.run(
            "INSERT INTO support_tickets (id, org_id, user_id, subject, category, status, "
            "app_context, last_message_at, created_at, updated_at) VALUES (?, ?, ?, ?, ?, "
            "'new', ?, ?, ?, ?)",
            {id, p.org_id, p.user_id, t->subject, t->category, t->context.dump(), now, now, now});
        if (!r) return internal(r.error());
        if (auto m =
                add_ticket_message(db, id, {"merchant", p.name, t->message, t->attachment}, now);
            !m)
            return std::unexpected(m.error());
        if (auto a = answer_new_ticket(db, id, t->category, p.name, now); !a)
            return std::unexpected(a.error());
        return ticket_detail(db, p, id);
    });
    if (!made) return std::unexpected(made.error());
    return Reply::of(*made, 201);
}

// Reading the conversation is what makes it read.
Outcome read_ticket(Services& s, Exchange& ex, const Principal& p) {
    const std::string id = ex.params.at("id");
    // This GET runs as a write because it may clear the unread flag. The flag is cleared before
    // the detail is read, so the response already shows the ticket as read.
    auto detail = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        auto row = org_ticket(db, p, id);
        if (!row) return std::unexpected(row.error());
        // Updates only when the flag is set, so reopening a read ticket changes no row.
        if (row->integer(6) != 0) {
            auto r =
                db.run("UPDATE support_tickets SET unread_for_merchant = 0 WHERE id = ?", {id});
            if (!r) return internal(r.error());
        }
        return ticket_detail(db, p, id);
    });
    if (!detail) return std::unexpected(detail.error());
    return Reply::of(*detail);
}

Outcome reply(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto text = optional_text(*body, "body");
    if (!text) return std::unexpected(text.error());
    const std::string message = text->value_or("");
    // Only an empty reply is refused: the three-character minimum applies to a new ticket's
    // description, and a short "ya" is a valid answer.
    if (message.empty()) return unprocessable("Balasan tidak boleh kosong");
    if (char_count(message) > MESSAGE_MAX) return unprocessable("Balasan maksimal 5000 karakter");
    const std::string id = ex.params.at("id");
    const std::string now = iso_utc(s.now());
    auto done = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        auto row = org_ticket(db, p, id);
        if (!row) return std::unexpected(row.error());
        // The status decides what a reply does. A resolved ticket takes none; a new or waiting one
        // moves to "investigating"; an investigating or escalated one keeps its status. For an
        // escalated ticket this matters, since set_ticket_status would clear its place in the
        // queue.
        const std::string status = row->text(3);
        if (status == "resolved") return conflict("Tiket sudah selesai");
        if (auto m = add_ticket_message(db, id, {"merchant", p.name, message, {}}, now); !m)
            return std::unexpected(m.error());
        // The merchant has answered: the ticket is the desk's to work on again.
        if (status == "new" || status == "awaiting_customer")
            if (auto r = set_ticket_status(db, id, "investigating", now); !r)
                return std::unexpected(r.error());
        return ticket_detail(db, p, id);
    });
    if (!done) return std::unexpected(done.error());
    return Reply::of(*done, 201);
}

Outcome rate(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto score = optional_int(*body, "score");
    if (!score) return std::unexpected(score.error());
    // The missing score is tested first, because the comparisons dereference it.
    if (!*score || **score < 1 || **score > 5) return unprocessable("Nilai harus 1 sampai 5");
    const std::string id = ex.params.at("id");
    auto done = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        auto row = org_ticket(db, p, id);
        if (!row) return std::unexpected(row.error());
        if (row->text(3) != "resolved")
            return conflict("Penilaian hanya untuk tiket yang sudah selesai");
        // A stored score is what marks the ticket as rated, so the first rating stands. The check
        // runs in the same write as the update below.
        if (!row->null(8)) return conflict("Tiket ini sudah dinilai");
        // last_message_at stays as it is, so rating a ticket does not move it in the list.
        auto r = db.run("UPDATE support_tickets SET csat_score = ?, updated_at = ? WHERE id = ?",
                        {**score, iso_utc(s.now()), id});
        if (!r) return internal(r.error());
        return ticket_detail(db, p, id);
    });
    if (!done) return std::unexpected(done.error());
    return Reply::of(*done);
}

}  // namespace

// The ":id" in a path is the name the handlers look up in ex.params, so the two must change
// together.
void register_ticket_routes(Api& api) {
    api.authed({
        {http::verb::get, "/support/tickets", list_tickets},
        {http::verb::post, "/support/tickets", create_ticket},
        {http::verb::get, "/support/tickets/:id", read_ticket},
        {http::verb::post, "/support/tickets/:id/messages", reply},
        {http::verb::post, "/support/tickets/:id/csat", rate},
    });
}

}  // namespace quilby::server
