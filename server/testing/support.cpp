// Test-only controls of the simulated support desk: a staff reply with a new status, and a
// ticket as the desk keeps it (with the page's context). Registered only with the test flag.
#include "core/time_text.hpp"
#include "http/fields.hpp"
#include "support/desk.hpp"
#include "testing/routes.hpp"

namespace quilby::server {
namespace {

// {"body"?, "sender_name"?, "status"?}: at least a body or a status.
Outcome staff_reply(Services& s, Exchange& ex) {
    // The whole request is checked before the write begins, so a bad field or an unknown status
    // leaves no message behind.
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto text = optional_text(*body, "body");
    auto sender = optional_text(*body, "sender_name");
    auto status = optional_text(*body, "status");
    // Reports the first malformed field in the order body, sender_name, status. The pointers let
    // one loop check three results without copying them.
    for (const auto* f : {&text, &sender, &status})
        if (!*f) return std::unexpected(f->error());
    if (!*text && !*status) return unprocessable("body atau status wajib diisi");
    if (*status && !is_support_status(**status))
        return unprocessable("Status tidak dikenal: " + **status);
    const std::string id = ex.params.at("id");
    const std::string now = iso_utc(s.now());
    auto done = s.store.write([&](Db& db) -> std::expected<void, HttpError> {
        // The ticket must exist before anything is added to it; an unknown id ends here with not
        // found.
        auto row = db.one("SELECT 1 FROM support_tickets WHERE id = ?", {id});
        if (!row) return internal(row.error());
        if (!*row) return not_found("Tiket tidak ditemukan");
        // The message goes in before the status changes, both with the same time. An empty body
        // adds no message, and a missing sender_name is passed on as empty text.
        if (*text && !(*text)->empty())
            if (auto m =
                    add_ticket_message(db, id, {"staff", sender->value_or(""), **text, {}}, now);
                !m)
                return m;
        // Without a status in the request, the ticket keeps the one it has after the message.
        if (*status) return set_ticket_status(db, id, **status, now);
        return {};
    });
    if (!done) return std::unexpected(done.error());
    return Reply::of({{"ok", true}});
}

// Looks the ticket up by id alone, whichever organisation it belongs to, and returns its org_id
// and user_id so a test can check who owns it.
Outcome desk_ticket(Services& s, Exchange& ex) {
    const std::string id = ex.params.at("id");
    return s.store.read([&](Db& db) -> Outcome {
        auto row = db.one(
            "SELECT org_id, user_id, status, queue_position, app_context FROM support_tickets "
            "WHERE id = ?",
            {id});
        if (!row) return internal(row.error());
        if (!*row) return not_found("Tiket tidak ditemukan");
        const Row& r = **row;
        // A null queue_position stays null in the answer, so it can't be mistaken for position 0.
        // The context is stored as text and parsed here, so it arrives as nested JSON and not as a
        // quoted string.
        return Reply::of({{"org_id", r.text(0)},
                          {"user_id", r.text(1)},
                          {"status", r.text(2)},
                          {"queue_position", r.null(3) ? json() : json(r.integer(3))},
                          {"app_context", json::parse(r.text(4), nullptr, false)}});
    });
}

}  // namespace

// Both are open routes, so a test can play the desk's side without signing in as a user.
void register_support_test_routes(Api& api) {
    api.open({
        {http::verb::post, "/test/support/tickets/:id/reply", staff_reply},
        {http::verb::get, "/test/support/tickets/:id", desk_ticket},
    });
}

}  // namespace quilby::server
