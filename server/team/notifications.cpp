// The bell's requests: the latest notifications of the signed-in user with the unread count,
// the count alone, and the read marks.
#include "team/notifications.hpp"

#include <algorithm>
#include <charconv>

#include "api/paging.hpp"
#include "api/scope.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "team/routes.hpp"

namespace quilby::server {
namespace {

// Keeps each user's bell notifications as JSON in the shared records table, and serves the list,
// the unread count and the read marks. New ones come from other code: add_notification and
// notify_approvers store them inside the caller's transaction and return them, and the caller
// hands them to publish_notifications once the write has succeeded. The request handlers reach
// rows through MINE, which ties them to organisation and user, and UNREAD narrows that to rows
// without a read time. Marking as read also sends the user an event.
constexpr int64_t DEFAULT_LIMIT = 30;

// Takes the organisation and then the user as its first two arguments; whatever a query appends
// binds after them. The kind written here has to equal NOTIFICATION_KIND, which add_notification
// stores, or new rows would not be found.
constexpr std::string_view MINE =
    " FROM records WHERE kind = 'wfm_notification' AND org_id = ? AND json_extract(data, "
    "'$.user_id') = ?";
// json_extract gives SQL NULL for a JSON null as well as for a missing key, so the null that
// add_notification writes counts as unread.
constexpr std::string_view UNREAD = " AND json_extract(data, '$.read_at') IS NULL";

// Builds the form that both the list and the live event use. A text that is missing or not a
// string becomes empty, a missing actionable counts as true, and a read_at that is not a string
// goes out as null.
json notification_json(const std::string& id, const json& data, const std::string& created_at) {
    const auto text = [&](const char* key) {
        const auto it = data.find(key);
        return it != data.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const auto read_at = data.find("read_at");
    return {{"id", id},
            {"kind", text("kind")},
            {"title", text("title")},
            {"body", text("body")},
            {"ref_id", text("ref_id")},
            {"actionable", data.value("actionable", true)},
            {"read_at", read_at != data.end() && read_at->is_string() ? *read_at : json(nullptr)},
            {"created_at", created_at}};
}

json row_json(const Row& r) {  // id, data, created_at
    json data = json::parse(r.text(1), nullptr, false);
    // Data that does not parse is replaced by an empty object, so one bad row shows up with empty
    // texts instead of failing the whole list.
    if (!data.is_object()) data = json::object();
    return notification_json(r.text(0), data, r.text(2));
}

// Counts on the connection it is given, so inside a write it already sees the marks just set.
std::expected<int64_t, HttpError> unread_count(Db& db, const Principal& p) {
    auto row = db.one(std::string("SELECT COUNT(*)") + std::string(MINE) + std::string(UNREAD),
                      {p.org_id, p.user_id});
    if (!row || !*row) return internal(row ? "count not readable" : row.error());
    return (*row)->integer(0);
}

// The page sends the selected outlet; notifications belong to the user, not to an outlet,
// but a named outlet must still be the user's.
std::expected<void, HttpError> check_outlet(Services& s, const Exchange& ex, const Principal& p) {
    // Called for its error alone; the outlet it finds is not used to filter anything.
    auto scope = outlet_scope(s, ex, p, ScopeRule{false, false});
    if (!scope) return std::unexpected(scope.error());
    return {};
}

// The user id as last argument addresses the event to that user. The ids are an array for single
// marks and the text "all" when everything was marked.
void publish_read(Services& s, const Principal& p, const json& ids, int64_t unread) {
    s.hub.publish(p.org_id, {{"type", "notification.read"}, {"ids", ids}, {"unread_count", unread}},
                  p.user_id);
}

}  // namespace

// Must run inside the caller's write. The id and time are made once and used for both the row and
// the returned JSON, so the live event matches what the list shows later.
std::expected<StoredNotification, HttpError> add_notification(Db& db, const Services& s,
                                                              const std::string& org_id,
                                                              const NewNotification& n) {
    const std::string id = random_uuid();
    const std::string now = iso_utc(s.now());
    const json data = {{"user_id", n.user_id}, {"kind", n.kind},     {"title", n.title},
                       {"body", n.body},       {"ref_id", n.ref_id}, {"actionable", n.actionable},
                       {"read_at", nullptr}};
    auto r = db.run(
        "INSERT INTO records (id, org_id, outlet_id, kind, data, status, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, ?, 'active', ?, ?)",
        {id, org_id, n.outlet_id, NOTIFICATION_KIND, data.dump(), now, now});
    if (!r) return internal(r.error());
    return StoredNotification{n.user_id, notification_json(id, data, now)};
}

// Stores one notification for each active owner or manager except the named user. Without any
// approver the result is empty, which is no error. A failure part way returns at once, and the
// rows already added are the caller's transaction to undo.
std::expected<std::vector<StoredNotification>, HttpError> notify_approvers(
    Db& db, const Services& s, const std::string& org_id, const std::string& except_user_id,
    NewNotification n) {
    auto users =
        db.all("SELECT id, role_name FROM users WHERE org_id = ? AND is_active = 1 AND id <> ?",
               {org_id, except_user_id});
    if (!users) return internal(users.error());
    std::vector<StoredNotification> created;
    for (const auto& u : *users) {
        if (!is_approver_role(u.text(1))) continue;
        // n is the function's own copy, so only the recipient changes from turn to turn and the
        // caller's value is not touched.
        n.user_id = u.text(0);
        auto one = add_notification(db, s, org_id, n);
        if (!one) return std::unexpected(one.error());
        created.push_back(std::move(*one));
    }
    return created;
}

// Call it after the write has returned; earlier, a client could hear of a notification that is
// then rolled back.
void publish_notifications(Services& s, const std::string& org_id,
                           const std::vector<StoredNotification>& created) {
    for (const auto& c : created)
        s.hub.publish(org_id, {{"type", "notification.created"}, {"notification", c.notification}},
                      c.user_id);
}

namespace {

Outcome list_notifications(Services& s, Exchange& ex, const Principal& p) {
    if (auto ok = check_outlet(s, ex, p); !ok) return std::unexpected(ok.error());
    auto paging = parse_paging(ex, DEFAULT_LIMIT);
    if (!paging) return std::unexpected(paging.error());
    return s.store.read([&](Db& db) -> Outcome {
        auto total =
            db.one(std::string("SELECT COUNT(*)") + std::string(MINE), {p.org_id, p.user_id});
        if (!total || !*total) return internal(total ? "count not readable" : total.error());
        // The rowid settles the order of rows with the same created_at, so they do not change
        // places between one page and the next.
        auto rows = db.all(std::string("SELECT id, data, created_at") + std::string(MINE) +
                               " ORDER BY created_at DESC, rowid DESC LIMIT ? OFFSET ?",
                           {p.org_id, p.user_id, paging->per_page, paging->offset()});
        if (!rows) return internal(rows.error());
        auto unread = unread_count(db, p);
        if (!unread) return std::unexpected(unread.error());
        json data = json::array();
        for (const auto& r : *rows) data.push_back(row_json(r));
        json answer = paged(std::move(data), (*total)->integer(0), *paging);
        // Counts all unread notifications of the user, not just those on this page.
        answer["unread_count"] = *unread;
        return Reply::of(answer);
    });
}

Outcome count_unread(Services& s, Exchange& ex, const Principal& p) {
    if (auto ok = check_outlet(s, ex, p); !ok) return std::unexpected(ok.error());
    auto unread = s.store.read([&](Db& db) { return unread_count(db, p); });
    if (!unread) return std::unexpected(unread.error());
    return Reply::of({{"unread_count", *unread}});
}

// Marking twice is harmless: the second call changes no row and still answers success with the
// current count.
Outcome mark_read(Services& s, Exchange& ex, const Principal& p) {
    if (auto ok = check_outlet(s, ex, p); !ok) return std::unexpected(ok.error());
    const std::string& id = ex.params.at("id");
    auto unread = s.store.write([&](Db& db) -> std::expected<int64_t, HttpError> {
        auto mine = db.one(std::string("SELECT id") + std::string(MINE) + " AND id = ?",
                           {p.org_id, p.user_id, id});
        if (!mine) return internal(mine.error());
        // Another user's notification is as unknown as a missing one.
        if (!*mine) return not_found("Notifikasi tidak ditemukan");
        const std::string now = iso_utc(s.now());
        // The read_at test keeps the time of the first reading. The row is known to be the user's
        // from the search above, so the id alone is enough here.
        auto r = db.run(
            "UPDATE records SET data = json_set(data, '$.read_at', ?), updated_at = ? "
            "WHERE id = ? AND json_extract(data, '$.read_at') IS NULL",
            {now, now, id});
        if (!r) return internal(r.error());
        // Counted after the update in the same write: with three unread before, a first mark
        // answers 2.
        return unread_count(db, p);
    });
    if (!unread) return std::unexpected(unread.error());
    publish_read(s, p, json::array({id}), *unread);
    return Reply::of({{"success", true}, {"unread_count", *unread}});
}

Outcome mark_all_read(Services& s, Exchange& ex, const Principal& p) {
    if (auto ok = check_outlet(s, ex, p); !ok) return std::unexpected(ok.error());
    auto marked = s.store.write([&](Db& db) -> std::expected<int64_t, HttpError> {
        const std::string now = iso_utc(s.now());
        // The arguments are the time twice for the SET part, then the organisation and user that
        // MINE expects. The result is the number of rows changed, answered as marked.
        auto r = db.run(
            std::string("UPDATE records SET data = json_set(data, '$.read_at', ?), updated_at = ? "
                        "WHERE id IN (SELECT id") +
                std::string(MINE) + std::string(UNREAD) + ")",
            {now, now, p.org_id, p.user_id});
        if (!r) return internal(r.error());
        return *r;
    });
    if (!marked) return std::unexpected(marked.error());
    publish_read(s, p, "all", 0);
    return Reply::of({{"success", true}, {"marked", *marked}, {"unread_count", 0}});
}

}  // namespace

void register_notification_routes(Api& api) {
    api.authed({
        {http::verb::get, "/wfm/notifications", list_notifications},
        {http::verb::get, "/wfm/notifications/count", count_unread},
        {http::verb::post, "/wfm/notifications/:id/read", mark_read},
        {http::verb::post, "/wfm/notifications/read-all", mark_all_read},
    });
}

}  // namespace quilby::server
