// What the bell's swap review calls: one scheduled shift, the organisation's people (for the
// colleague's name), and the decision on a pending swap, which moves the shift on approval
// and tells the people concerned.
#include <fmt/format.h>

#include "api/paging.hpp"
#include "api/scope.hpp"
#include "core/time_text.hpp"
#include "http/fields.hpp"
#include "team/notifications.hpp"
#include "team/routes.hpp"

namespace quilby::server {
namespace {

// A shift (SHIFT_COLUMNS) as the pages read it: its data with id, outlet_id, status and times.
json record_json(const Row& row) {
    // Parsing without exceptions turns unreadable text into a discarded value, which is no object,
    // so a damaged row is still answered with an empty object plus its columns.
    json out = json::parse(row.text(2), nullptr, false);
    if (!out.is_object()) out = json::object();
    // The columns are written after the parse, so they win over keys of the same name inside the
    // stored data.
    out["id"] = row.text(0);
    out["outlet_id"] = row.null(1) ? json(nullptr) : json(row.text(1));
    out["status"] = row.text(3);
    // A stored is_active is kept; only when the data has none does it follow the status column, so
    // status "active" gives true and another status false.
    out["is_active"] = out.value("is_active", row.text(3) == "active");
    out["created_at"] = row.text(4);
    out["updated_at"] = row.text(5);
    return out;
}

constexpr std::string_view SHIFT_KIND = "wfm_shift_schedule";
// record_json and decide_swap read these by position (0 id, 1 outlet_id, 2 data, 3 status, 4 and 5
// the times), so a change of order here must be made there too.
constexpr std::string_view SHIFT_COLUMNS = "id, outlet_id, data, status, created_at, updated_at";
constexpr size_t MIN_REASON = 3;

// Loads one shift of the caller's organisation, for reading and for deciding alike. An id of
// another kind or organisation finds no row.
std::expected<Row, HttpError> load_shift(Db& db, const Principal& p, const std::string& id) {
    auto row = db.one(std::string("SELECT ") + std::string(SHIFT_COLUMNS) +
                          " FROM records WHERE id = ? AND kind = ? AND org_id = ?",
                      {id, SHIFT_KIND, p.org_id});
    if (!row) return internal(row.error());
    if (!*row) return not_found("Shift tidak ditemukan");
    // A shift without an outlet skips this check. For the others, an outlet the caller doesn't
    // have gives the same answer as an unknown id, so the reply doesn't reveal that the shift
    // exists.
    if (!(*row)->null(1)) {
        auto ok = user_has_outlet(db, p, (*row)->text(1));
        if (!ok) return std::unexpected(ok.error());
        if (!*ok) return not_found("Shift tidak ditemukan");
    }
    return std::move(**row);
}

// Gives empty text for a missing key or a value that isn't a string, so callers test for empty
// instead of handling absence and null separately.
std::string text_of(const json& data, const char* key) {
    const auto it = data.find(key);
    return it != data.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Looks up active people of the organisation only, so a deactivated colleague counts as not found
// and can't be given a shift.
std::expected<std::string, HttpError> user_name(Db& db, const std::string& org_id,
                                                const std::string& user_id) {
    auto row = db.one("SELECT name FROM users WHERE id = ? AND org_id = ? AND is_active = 1",
                      {user_id, org_id});
    if (!row) return internal(row.error());
    if (!*row) return unprocessable("Rekan pengganti tidak ditemukan");
    return (*row)->text(0);
}

// What the write hands back once it is done: the shift for the reply, and the stored notices that
// may be published only after the commit.
struct Decision {
    json shift;
    std::vector<StoredNotification> notices;
};

// The scope is checked only for its error; the outlet of the shift itself is checked in
// load_shift.
Outcome read_schedule(Services& s, Exchange& ex, const Principal& p) {
    if (auto scope = outlet_scope(s, ex, p, ScopeRule{false, false}); !scope)
        return std::unexpected(scope.error());
    return s.store.read([&](Db& db) -> Outcome {
        auto row = load_shift(db, p, ex.params.at("id"));
        if (!row) return std::unexpected(row.error());
        return Reply::of(record_json(*row));
    });
}

// The organisation's active people, as the swap review looks a colleague up.
Outcome list_employees(Services& s, Exchange& ex, const Principal& p) {
    auto paging = parse_paging(ex);
    if (!paging) return std::unexpected(paging.error());
    return s.store.read([&](Db& db) -> Outcome {
        // The count uses the same filter as the page query below, so the total matches the rows
        // being paged through.
        auto total =
            db.one("SELECT COUNT(*) FROM users WHERE org_id = ? AND is_active = 1", {p.org_id});
        if (!total || !*total) return internal(total ? "count not readable" : total.error());
        // Names can repeat, so id settles ties; without it two people of the same name could
        // change places between pages and be shown twice or not at all.
        auto rows = db.all(
            "SELECT id, name, role_name FROM users WHERE org_id = ? AND is_active = 1 "
            "ORDER BY name, id LIMIT ? OFFSET ?",
            {p.org_id, paging->per_page, paging->offset()});
        if (!rows) return internal(rows.error());
        json data = json::array();
        for (const auto& r : *rows)
            data.push_back({{"id", r.text(0)},
                            {"user_id", r.text(0)},
                            {"user_name", r.text(1)},
                            {"role_name", r.text(2)}});
        return Reply::of(paged(std::move(data), (*total)->integer(0), *paging));
    });
}

// Settles a pending swap in three stages: the request and the caller's role are checked without
// the database, one write then changes the shift and stores the notices, and publishing comes
// last. Approval gives the shift to the colleague; rejection leaves its owner in place and records
// the reason.
Outcome decide_swap(Services& s, Exchange& ex, const Principal& p) {
    if (auto scope = outlet_scope(s, ex, p, ScopeRule{false, false}); !scope)
        return std::unexpected(scope.error());
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto decision = text_field(*body, "decision");
    if (!decision) return std::unexpected(decision.error());
    if (*decision != "approved" && *decision != "rejected")
        return bad_request("decision harus \"approved\" atau \"rejected\"");
    const bool approve = *decision == "approved";
    auto notes = optional_text(*body, "notes");
    if (!notes) return std::unexpected(notes.error());
    // Trimmed before measuring, so spaces can't fill up a reason: "  ok " becomes "ok", length 2,
    // and is refused for a rejection. Approval needs no reason.
    const std::string reason = trim(notes->value_or(""));
    if (!approve && reason.size() < MIN_REASON)
        return unprocessable("Alasan penolakan minimal 3 karakter");
    if (!is_manager(p))
        return forbidden("Hanya Owner / Manager / HR yang dapat memutuskan tukar shift");

    const std::string& id = ex.params.at("id");
    auto decided = s.store.write([&](Db& db) -> std::expected<Decision, HttpError> {
        // The shift is loaded inside the write, so the pending check and the update work on the
        // same stored state.
        auto row = load_shift(db, p, id);
        if (!row) return std::unexpected(row.error());
        json data = json::parse(row->text(2), nullptr, false);
        if (!data.is_object()) return internal("shift data unreadable");
        const std::string status = text_of(data, "swap_status");
        // Only a pending swap can be decided. A repeated approval finds "approved" and gets a
        // conflict naming it; a shift without swap_status gets the message that there is no
        // request.
        if (status != "pending")
            return conflict(status.empty() ? "Shift ini tidak punya permintaan tukar"
                                           : "Tukar shift sudah diputuskan: " + status);
        // Until approval, user_id is still the person who asked for the swap, which is why it
        // serves as the requester here.
        const std::string requester = text_of(data, "user_id");
        if (requester == p.user_id) return forbidden("Tidak dapat memutuskan tukar shift sendiri");
        const std::string colleague_id = text_of(data, "swap_requested_to");
        // Keeps the date part for the notices: "2025-03-04T08:00" becomes "2025-03-04". Shorter or
        // empty text passes through unchanged.
        const std::string date = text_of(data, "work_date").substr(0, 10);
        const std::string now = iso_utc(s.now());

        std::string colleague_name = "rekan";
        // Approval needs a colleague who is named and still active. A rejection goes on without
        // one, as the shift doesn't move and its notice doesn't use the name.
        if (!colleague_id.empty()) {
            auto name = user_name(db, p.org_id, colleague_id);
            if (!name && approve) return std::unexpected(name.error());
            if (name) colleague_name = *name;
        } else if (approve) {
            return unprocessable("Rekan pengganti belum ditentukan");
        }

        data["swap_status"] = *decision;
        data["swap_notes"] = approve ? json(nullptr) : json(reason);
        data["swap_decided_by"] = p.user_id;
        data["swap_decided_at"] = now;
        if (approve) {
            // The old owner is saved before being overwritten. With requester "u1" and colleague
            // "u2", swap_previous_user_id becomes "u1" and user_id "u2"; in the other order the
            // first owner would be lost.
            data["swap_previous_user_id"] = requester;
            data["swap_previous_employee_name"] = data.value("employee_name", "");
            data["user_id"] = colleague_id;
            data["employee_name"] = colleague_name;
        }
        // The id alone is enough here, because load_shift has already checked kind, organisation
        // and outlet in this same write.
        auto r = db.run("UPDATE records SET data = ?, updated_at = ? WHERE id = ?",
                        {data.dump(), now, id});
        if (!r) return internal(r.error());

        Decision out;
        const auto outlet = row->opt_text(1);
        // Stores a notice within the current write and keeps it for publishing later. An empty
        // user is skipped without error; the final false marks the notice as not actionable, since
        // the swap is already decided.
        auto notify = [&](const std::string& user, std::string title,
                          std::string text) -> std::expected<void, HttpError> {
            if (user.empty()) return {};
            auto n = add_notification(
                db, s, p.org_id,
                {user, outlet, "swap_decided", std::move(title), std::move(text), id, false});
            if (!n) return std::unexpected(n.error());
            out.notices.push_back(std::move(*n));
            return {};
        };
        if (approve) {
            if (auto n = notify(requester, "Tukar shift disetujui",
                                fmt::format("Shift {} pindah ke {}.", date, colleague_name));
                !n)
                return std::unexpected(n.error());
            if (auto n = notify(colleague_id, "Shift baru untuk Anda",
                                fmt::format("Anda menggantikan {} pada {}.",
                                            data.value("swap_previous_employee_name", ""), date));
                !n)
                return std::unexpected(n.error());
        } else if (auto n =
                       notify(requester, "Tukar shift ditolak", fmt::format("Alasan: {}", reason));
                   !n) {
            return std::unexpected(n.error());
        }
        // Read again after the update, so the reply carries the new updated_at and the data as
        // stored.
        auto fresh = load_shift(db, p, id);
        if (!fresh) return std::unexpected(fresh.error());
        out.shift = record_json(*fresh);
        return out;
    });
    if (!decided) return std::unexpected(decided.error());
    // Reached only when the write succeeded, so nobody is told of a decision that wasn't stored.
    // The notices go to their users, the event below to the organisation, with the id and the new
    // swap status.
    publish_notifications(s, p.org_id, decided->notices);
    s.hub.publish(p.org_id,
                  {{"type", "wfm.shift.updated"}, {"id", id}, {"swap_status", *decision}});
    return Reply::of(decided->shift);
}

}  // namespace

// The handlers take a Principal, so they belong under authed; decide_swap adds its own manager
// check.
void register_shift_swap_routes(Api& api) {
    api.authed({
        {http::verb::get, "/wfm/shift/schedule/:id", read_schedule},
        {http::verb::get, "/wfm/employees", list_employees},
        {http::verb::put, "/wfm/shift/schedule/swap/:id/decide", decide_swap},
    });
}

}  // namespace quilby::server
