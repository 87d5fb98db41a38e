// The approval gate's requests: the owner PIN check, which leaves a short grant for the
// user and surface, and remote approval requests that owners and managers decide.
#include "api/api.hpp"
#include "api/approval_guard.hpp"
#include "api/attempts.hpp"
#include "api/paging.hpp"
#include "api/scope.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "http/fields.hpp"
#include "team/notifications.hpp"
#include "team/routes.hpp"

namespace quilby::server {
namespace {

// Grants a user approval for a surface in two ways. With a PIN, verify_owner_pin records a "pin"
// grant for the caller at once. Remotely, request_approval stores a request and notifies the
// approvers, decide settles it and gives the requester a "remote" grant, and consume_approved
// later exchanges that for a "gate" grant. A request can be decided or cancelled only while it is
// pending, so handlers that list, read, decide or cancel call expire_stale first, in the same
// write. Events go to the hub after the write has returned.
constexpr std::string_view REQUEST_COLUMNS =
    "r.id, r.org_id, r.outlet_id, r.requester_id, u.name, r.surface, r.action_label, r.status, "
    "r.reject_reason, r.decided_by, r.decided_at, r.created_at, r.expires_at";

// A pending request past its time reads, and is stored, as expired.
Result<void> expire_stale(Db& db, const Services& s, const std::string& org_id) {
    // The limit itself counts as too late: a request with expires_at 61000 is still pending at
    // 60999 and expired at 61000. Callers run this before they look at a status, or a late request
    // could still be approved.
    auto r = db.run(
        "UPDATE pin_approval_requests SET status = 'expired' WHERE org_id = ? "
        "AND status = 'pending' AND expires_at <= ?",
        {org_id, s.now()});
    if (!r) return fail(r.error());
    return {};
}

// Reads by position, so the numbers must follow the order of REQUEST_COLUMNS; a column added in
// the middle shifts all that come after it. Times are integers in the table and become ISO text
// here, and the fields that may be unset go out as JSON null.
json request_json(const Row& r) {
    return {{"id", r.text(0)},
            {"org_id", r.text(1)},
            {"outlet_id", r.null(2) ? json(nullptr) : json(r.text(2))},
            {"requester_id", r.text(3)},
            {"requester_name", r.text(4)},
            {"surface", r.text(5)},
            {"action_label", r.text(6)},
            {"status", r.text(7)},
            {"reject_reason", r.null(8) ? json(nullptr) : json(r.text(8))},
            {"decided_by", r.null(9) ? json(nullptr) : json(r.text(9))},
            {"decided_at", r.null(10) ? json(nullptr) : json(iso_utc(r.integer(10)))},
            {"created_at", iso_utc(r.integer(11))},
            {"expires_at", iso_utc(r.integer(12))}};
}

// The organisation is part of the search, so a request of another organisation is answered as not
// found. The join also needs the requester's row in users, which supplies the name in column 4.
std::expected<Row, HttpError> load_request(Db& db, const std::string& org_id,
                                           const std::string& id) {
    auto row = db.one(std::string("SELECT ") + std::string(REQUEST_COLUMNS) +
                          " FROM pin_approval_requests r JOIN users u ON u.id = r.requester_id "
                          "WHERE r.id = ? AND r.org_id = ?",
                      {id, org_id});
    if (!row) return internal(row.error());
    if (!*row) return not_found("Permintaan tidak ditemukan");
    return std::move(**row);
}

// Checks a PIN against the organisation's security PIN and the own PINs of its owners and
// managers; answers the approver's name.
std::optional<std::string> match_owner_pin(Db& db, const std::string& org_id,
                                           const std::string& pin) {
    // The organisation's PIN is tried first and answers the fixed name "Owner", since no single
    // user stands behind it.
    auto org = db.one("SELECT owner_pin_hash FROM organizations WHERE id = ?", {org_id});
    if (org && *org && !(*org)->null(0) && verify_secret((*org)->text(0), pin)) return "Owner";
    // Only hashes are stored, so the PIN cannot be searched for in SQL; the candidates are fetched
    // and verified one by one.
    auto approvers = db.all(
        "SELECT name, pin_hash, role_name FROM users WHERE org_id = ? AND is_active = 1 "
        "AND pin_hash IS NOT NULL",
        {org_id});
    if (!approvers) return std::nullopt;
    // The role is tested first, which spares the hash check for everyone who could not approve
    // anyway. If two approvers share a PIN, the first row returned gives the name.
    for (const auto& a : *approvers)
        if (is_approver_role(a.text(2)) && verify_secret(a.text(1), pin)) return a.text(0);
    return std::nullopt;
}

// `has_pin`: some PIN can approve (the owner PIN, or an active owner's or manager's own);
// `owner_pin_set`: the owner PIN itself is set, which is what the settings page changes.
std::expected<json, HttpError> owner_pin_state(Db& db, const std::string& org_id) {
    // The role names are written out in this query, while match_owner_pin asks is_approver_role.
    // The two have to agree, or has_pin would promise an approval that no PIN can give, or hide
    // one that works.
    auto row = db.one(
        "SELECT (SELECT owner_pin_hash IS NOT NULL FROM organizations WHERE id = ?), EXISTS "
        "(SELECT 1 FROM users WHERE org_id = ? AND is_active = 1 AND pin_hash IS NOT NULL "
        "AND trim(role_name) IN ('Owner', 'Manager'))",
        {org_id, org_id});
    if (!row || !*row) return internal("organisation not readable");
    const bool owner_pin = (*row)->integer(0) != 0;
    // With no owner PIN but an active manager who has one, has_pin is true and owner_pin_set is
    // false.
    return json{{"has_pin", owner_pin || (*row)->integer(1) != 0}, {"owner_pin_set", owner_pin}};
}

// Approve or reject: only owners and managers (or "admin.all") of the organisation, never
// for their own request, and only while it is pending.
Outcome decide(Services& s, Exchange& ex, const Principal& p, bool approve) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto reason = optional_text(*body, "reason");
    if (!reason) return std::unexpected(reason.error());
    // Tested before the database is touched, so a user without the right learns nothing about
    // whether the request exists.
    if (!is_approver_role(p.role_name) && !p.has_permission("admin.all"))
        return forbidden("Hanya Owner / Manager yang dapat memutuskan permintaan ini");
    const std::string& id = ex.params.at("id");
    auto decided = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        // Runs in the same write as the status test below, so a request whose time has passed is
        // met as expired and refused as no longer pending.
        if (auto e = expire_stale(db, s, p.org_id); !e) return internal(e.error());
        auto row = load_request(db, p.org_id, id);
        if (!row) return std::unexpected(row.error());
        // Column 3 is the requester. An owner or manager may ask too, and this is what keeps them
        // from settling their own request.
        if (row->text(3) == p.user_id)
            return forbidden("Tidak dapat menyetujui permintaan sendiri");
        // Test and update share one write, so of two approvers acting at the same moment the
        // second finds the request settled and gets a conflict naming its status.
        if (row->text(7) != "pending") return conflict("Permintaan sudah " + row->text(7));
        const int64_t now = s.now();
        // A rejection without a reason stores a fixed text, so the requester has something to
        // read; on approval a reason that was sent is not kept.
        auto r = db.run(
            "UPDATE pin_approval_requests SET status = ?, reject_reason = ?, decided_by = ?, "
            "decided_at = ? WHERE id = ?",
            {approve ? "approved" : "rejected",
             approve ? SqlValue() : SqlValue(reason->value_or("(tanpa alasan)")), p.user_id, now,
             id});
        if (!r) return internal(r.error());
        // The grant goes to the requester for the surface of the request, not to the person
        // deciding. It is recorded in the same write, so a request does not end up approved
        // without its grant.
        if (approve)
            if (auto g = record_grant(db, s, p.org_id, row->text(3), row->text(5), "remote", id,
                                      s.config.approval_ttl_ms);
                !g)
                return internal(g.error());
        // Read again so that the answer and the event show what was stored, not the row loaded
        // before the update.
        auto fresh = load_request(db, p.org_id, id);
        if (!fresh) return std::unexpected(fresh.error());
        return request_json(*fresh);
    });
    if (!decided) return std::unexpected(decided.error());
    s.hub.publish(p.org_id,
                  {{"type", "pin_approval.updated"}, {"id", id}, {"status", (*decided)["status"]}});
    return Reply::of(*decided);
}

Outcome owner_pin_status(Services& s, Exchange&, const Principal& p) {
    auto state = s.store.read([&](Db& db) { return owner_pin_state(db, p.org_id); });
    if (!state) return std::unexpected(state.error());
    return Reply::of(*state);
}

// Checks the PIN in a read and records the grant in a separate write, so no write is held open
// while hashes are verified. The grant belongs to the caller; the approver appears only as a name
// in the answer.
Outcome verify_owner_pin(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto pin = text_field(*body, "pin");
    if (!pin) return std::unexpected(pin.error());
    auto surface = optional_text(*body, "surface");
    if (!surface) return std::unexpected(surface.error());
    // Begun after the body has been checked, so a malformed request takes no attempt, and before
    // the PIN is compared, so every comparison falls under the limit. The key carries the user id,
    // which keeps one user's attempts apart from another's.
    auto attempt = begin_attempt(s, "ownerpin:" + p.user_id, ex.remote);
    if (!attempt) return std::unexpected(attempt.error());
    auto approver =
        s.store.read([&](Db& db) -> std::expected<std::optional<std::string>, HttpError> {
            return match_owner_pin(db, p.org_id, *pin);
        });
    if (!approver) {
        // The read failed and says nothing about the PIN, so the user is not charged for it.
        attempt->not_counted();
        return std::unexpected(approver.error());
    }
    // Leaves with neither not_counted() nor succeeded() called, which sets a wrong PIN apart from
    // the other two ends.
    if (!*approver) return unprocessable("PIN salah");
    attempt->succeeded();
    // A check without a surface is the purchase order's own PIN dialog.
    const std::string_view granted =
        *surface && !(*surface)->empty() ? std::string_view(**surface) : PURCHASE_ORDER_APPROVAL;
    auto g = s.store.write([&](Db& db) {
        return record_grant(db, s, p.org_id, p.user_id, granted, "pin", "", s.config.grant_ttl_ms);
    });
    if (!g) return internal(g.error());
    return Reply::of({{"success", true}, {"valid", true}, {"approver_name", **approver}});
}

// Exchanges one remote grant for a "gate" grant on the same surface. Finding none is a normal
// answer, approved: false, and not an error, so a client can ask repeatedly while it waits.
Outcome consume_approved(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto surface = text_field(*body, "surface");
    if (!surface) return std::unexpected(surface.error());
    // The remote approval is used up here and leaves a short grant for the action
    // itself.
    auto approved = s.store.write([&](Db& db) -> std::expected<bool, HttpError> {
        // Takes the oldest usable grant, so two approvals for one surface are spent one at a time.
        // A grant whose expires_at equals the current time is already too old.
        auto grant = db.one(
            "SELECT id FROM approval_grants WHERE user_id = ? AND org_id = ? AND "
            "surface = ? "
            "AND source = 'remote' AND consumed_at IS NULL AND expires_at > ? "
            "ORDER BY created_at LIMIT 1",
            {p.user_id, p.org_id, *surface, s.now()});
        if (!grant) return internal(grant.error());
        if (!*grant) return false;
        // Marking the old grant and recording the new one belong to one write: apart, a failure
        // between them could lose the approval or let it be used twice.
        auto used = db.run("UPDATE approval_grants SET consumed_at = ? WHERE id = ?",
                           {s.now(), (*grant)->text(0)});
        if (!used) return internal(used.error());
        // The source is "gate", which the search above does not match, so a repeated call cannot
        // renew this grant and needs another remote approval.
        auto g =
            record_grant(db, s, p.org_id, p.user_id, *surface, "gate", "", s.config.grant_ttl_ms);
        if (!g) return internal(g.error());
        return true;
    });
    if (!approved) return std::unexpected(approved.error());
    return Reply::of({{"approved", *approved}});
}

// Stores the request and the approvers' notifications in one write, then publishes both. If a
// notification cannot be stored, the call fails as a whole.
Outcome request_approval(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto surface = text_field(*body, "surface");
    if (!surface) return std::unexpected(surface.error());
    auto label = optional_text(*body, "action_label");
    if (!label) return std::unexpected(label.error());
    // A void or refund names its sale, so the approval is good for that sale only.
    auto txn = optional_text(*body, "transaction_id");
    if (!txn) return std::unexpected(txn.error());
    // Resolved before the write, so an outlet that is refused leaves neither a request nor
    // notifications behind.
    auto scope = outlet_scope(s, ex, p, ScopeRule{false, false});
    if (!scope) return std::unexpected(scope.error());
    const std::string id = random_uuid();
    const int64_t now = s.now();
    // Declared outside the write because it is filled inside and published only after it.
    std::vector<StoredNotification> notices;
    auto created = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        // No status is given here, so a new request takes the column's default. An empty label or
        // transaction id is treated like a missing one: the label gets a general text, the
        // transaction id is stored as null.
        auto r = db.run(
            "INSERT INTO pin_approval_requests (id, org_id, outlet_id, requester_id, "
            "surface, "
            "action_label, created_at, expires_at, transaction_id) VALUES (?, ?, ?, ?, ?, "
            "?, ?, ?, ?)",
            {id, p.org_id, scope->outlet_id, p.user_id, *surface,
             label->value_or("").empty() ? std::string("melakukan perubahan") : **label, now,
             now + s.config.approval_ttl_ms,
             txn->value_or("").empty() ? SqlValue(nullptr) : SqlValue(**txn)});
        if (!r) return internal(r.error());
        auto row = load_request(db, p.org_id, id);
        if (!row) return std::unexpected(row.error());
        json request = request_json(*row);
        // The people who decide hear of it in their bell, not only on the open screen.
        auto sent = notify_approvers(
            db, s, p.org_id, p.user_id,
            NewNotification{.user_id = {},
                            .outlet_id = scope->outlet_id,
                            .kind = "approval_requested",
                            .title = "Permintaan persetujuan",
                            .body = request.value("requester_name", std::string()) +
                                    " meminta persetujuan untuk " +
                                    request.value("action_label", std::string()),
                            .ref_id = id,
                            .actionable = true});
        if (!sent) return std::unexpected(sent.error());
        notices = std::move(*sent);
        return request;
    });
    if (!created) return std::unexpected(created.error());
    // The request goes to the organisation's listeners, while the notifications below go to each
    // approver separately.
    s.hub.publish(p.org_id, {{"type", "pin_approval.requested"}, {"request", *created}});
    publish_notifications(s, p.org_id, notices);
    return Reply::of(*created, 201);
}

// Pending requests for the people who decide them.
Outcome list_approvals(Services& s, Exchange& ex, const Principal& p) {
    // Approvers see all requests of the organisation with the chosen status; others see only their
    // own.
    const bool approver = is_approver_role(p.role_name) || p.has_permission("admin.all");
    const std::string status = ex.query_value("status").value_or("pending");
    auto paging = parse_paging(ex, 200);
    if (!paging) return std::unexpected(paging.error());
    // A write although it lists, because expire_stale may change rows first; otherwise requests
    // past their time would appear among the pending ones.
    auto list = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        if (auto e = expire_stale(db, s, p.org_id); !e) return internal(e.error());
        // Count and page share this text and its arguments, so the total fits the rows. The third
        // placeholder is the approver flag: 1 makes the requester test irrelevant, 0 leaves it to
        // decide.
        const std::string from =
            " FROM pin_approval_requests r JOIN users u ON u.id = r.requester_id "
            "WHERE r.org_id = ? AND r.status = ? AND (? OR r.requester_id = ?)";
        const SqlArgs args{p.org_id, status, approver ? 1 : 0, p.user_id};
        auto total = db.one("SELECT COUNT(*)" + from, args);
        if (!total || !*total) return internal(total ? "count not readable" : total.error());
        SqlArgs page_args = args;
        page_args.emplace_back(paging->per_page);
        page_args.emplace_back(paging->offset());
        auto rows = db.all(std::string("SELECT ") + std::string(REQUEST_COLUMNS) + from +
                               " ORDER BY r.created_at DESC LIMIT ? OFFSET ?",
                           page_args);
        if (!rows) return internal(rows.error());
        json data = json::array();
        for (const auto& r : *rows) data.push_back(request_json(r));
        return paged(std::move(data), (*total)->integer(0), *paging);
    });
    if (!list) return std::unexpected(list.error());
    return Reply::of(*list);
}

Outcome read_approval(Services& s, Exchange& ex, const Principal& p) {
    auto found = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        if (auto e = expire_stale(db, s, p.org_id); !e) return internal(e.error());
        auto row = load_request(db, p.org_id, ex.params.at("id"));
        if (!row) return std::unexpected(row.error());
        const bool approver = is_approver_role(p.role_name) || p.has_permission("admin.all");
        // Answers the same text as load_request does for a missing id, so a user cannot tell that
        // somebody else's request exists.
        if (!approver && row->text(3) != p.user_id) return not_found("Permintaan tidak ditemukan");
        return request_json(*row);
    });
    if (!found) return std::unexpected(found.error());
    return Reply::of(*found);
}

Outcome approve(Services& s, Exchange& ex, const Principal& p) { return decide(s, ex, p, true); }

Outcome reject(Services& s, Exchange& ex, const Principal& p) { return decide(s, ex, p, false); }

// The mirror image of decide: only the requester may cancel, and an approver's role does not help.
Outcome cancel_approval(Services& s, Exchange& ex, const Principal& p) {
    const std::string& id = ex.params.at("id");
    auto cancelled = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        if (auto e = expire_stale(db, s, p.org_id); !e) return internal(e.error());
        auto row = load_request(db, p.org_id, id);
        if (!row) return std::unexpected(row.error());
        if (row->text(3) != p.user_id) return forbidden("Hanya peminta yang dapat membatalkan");
        if (row->text(7) != "pending") return conflict("Permintaan sudah " + row->text(7));
        // Only decided_at is set; decided_by is left alone, since nobody decided the request.
        auto r = db.run(
            "UPDATE pin_approval_requests SET status = 'cancelled', decided_at = ? "
            "WHERE id = ?",
            {s.now(), id});
        if (!r) return internal(r.error());
        auto fresh = load_request(db, p.org_id, id);
        if (!fresh) return std::unexpected(fresh.error());
        return request_json(*fresh);
    });
    if (!cancelled) return std::unexpected(cancelled.error());
    s.hub.publish(p.org_id,
                  {{"type", "pin_approval.updated"}, {"id", id}, {"status", "cancelled"}});
    return Reply::of(*cancelled);
}

}  // namespace

void register_approval_routes(Api& api) {
    api.authed({
        {http::verb::get, "/owner-pin-status", owner_pin_status},
        {http::verb::post, "/verify-owner-pin", verify_owner_pin},
        {http::verb::post, "/pin-approval/consume-approved", consume_approved},
        {http::verb::post, "/pin-approval/request", request_approval},
        {http::verb::get, "/pin-approval", list_approvals},
        {http::verb::get, "/pin-approval/:id", read_approval},
        {http::verb::post, "/pin-approval/:id/approve", approve},
        {http::verb::post, "/pin-approval/:id/reject", reject},
        {http::verb::post, "/pin-approval/:id/cancel", cancel_approval},
    });
}

}  // namespace quilby::server
