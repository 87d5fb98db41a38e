// The journal list, manual journals, posting drafts, reversing and correcting posted entries,
// and the backfill of the sale journals.
#include <fmt/format.h>

#include "accounting/book_scope.hpp"
#include "accounting/days.hpp"
#include "accounting/posting.hpp"
#include "accounting/requests.hpp"
#include "accounting/routes.hpp"
#include "accounting/sale_postings.hpp"
#include "api/paging.hpp"
#include "core/time_text.hpp"
#include "http/fields.hpp"

namespace quilby::server {
namespace {

constexpr std::string_view SCREEN = "journals";

const SyncTable& entries_table() { return *snapshot_table("journal_entries"); }

// The list's sort keys as the page names them.
std::optional<std::string_view> sort_column(std::string_view key) {
    // The returned name is written into the ORDER BY text, because a placeholder cannot stand for
    // a column. Request text therefore has to be mapped here and must not be passed through; an
    // unknown key becomes a 400.
    if (key == "nomor") return "j.entry_number";
    if (key == "tanggal") return "j.entry_date";
    if (key == "status") return "j.status";
    if (key == "debit") return "j.total_debit";
    if (key == "kredit") return "j.total_credit";
    return std::nullopt;
}

Outcome list_journals(Services& s, Exchange& ex, const Principal& p) {
    // The dashboard counts the drafts through the list.
    auto scope = book_scope(s, ex, p, {SCREEN, "accountingDashboard"});
    if (!scope) return std::unexpected(scope.error());
    auto paging = parse_paging(ex);
    if (!paging) return std::unexpected(paging.error());
    auto from = query_day(ex, "start_date"), to = query_day(ex, "end_date");
    if (!from) return std::unexpected(from.error());
    if (!to) return std::unexpected(to.error());
    // Runs after the paging and date parameters are checked, and before the query, so that newly
    // booked sale journals are in both the count and the page.
    if (auto b = backfill_sales(s, p.org_id, scope->outlets()); !b)
        return std::unexpected(b.error());

    SqlArgs args;
    // Arguments are bound by position, so args must grow in the order of the SQL text: places
    // first, then the organisation, then each optional filter as its condition is added.
    const std::string cte = places_cte(
        *scope,
        [&](const Place&) {
            return DayRange{from->value_or(""), to->value_or("")};
        },
        args);
    std::string where = " WHERE j.org_id = ?";
    args.emplace_back(p.org_id);
    // "posted" and "reversed" are more than the stored status. An entry that is still marked
    // posted but has a reversed_by is listed under reversed and not under posted, so the two
    // filters do not overlap. Other values, such as draft, are compared with the column as they
    // are.
    const std::string status = ex.query_value("status").value_or("");
    if (status == "posted")
        where += " AND j.status = 'posted' AND j.reversed_by IS NULL";
    else if (status == "reversed")
        where += " AND (j.status = 'reversed' OR j.reversed_by IS NOT NULL)";
    else if (!status.empty()) {
        where += " AND j.status = ?";
        args.emplace_back(status);
    }
    if (auto source = ex.query_value("source_type"); source && !source->empty()) {
        where += " AND j.source_type = ?";
        args.emplace_back(*source);
    }
    if (auto term = ex.query_value("search"); term && !term->empty()) {
        const std::string pattern = like_pattern(trim(*term));
        where += " AND (j.entry_number LIKE ? ESCAPE '\\' OR j.description LIKE ? ESCAPE '\\')";
        // Bound twice, once for each LIKE. Wildcards in the pattern have to be escaped with a
        // backslash, the character the ESCAPE clauses name.
        args.emplace_back(pattern);
        args.emplace_back(pattern);
    }
    // The entry number breaks ties between entries of the same date. Without it the order of equal
    // rows is open, and LIMIT and OFFSET could repeat an entry on one page and skip another.
    std::string order = " ORDER BY j.entry_date DESC, j.entry_number DESC";
    if (auto key = ex.query_value("sort"); key && !key->empty()) {
        const auto column = sort_column(*key);
        if (!column) return bad_request("sort tidak dikenal: " + *key);
        // Only "desc" sorts downwards; a missing or different value means ascending. The tie-break
        // follows the same direction.
        const std::string dir = ex.query_value("order").value_or("") == "desc" ? "DESC" : "ASC";
        order = fmt::format(" ORDER BY {} {}, j.entry_number {}", *column, dir, dir);
    }
    const std::string from_sql = " FROM journal_entries j" + std::string(PLACES_JOIN);
    return s.store.read([&](Db& db) -> Outcome {
        // Uses the same places, join, filters and arguments as the page query, so the total
        // matches the rows that can be paged through.
        auto count = db.one(cte + "SELECT COUNT(*)" + from_sql + where, args);
        if (!count) return internal(count.error());
        // The count has no placeholders for LIMIT and OFFSET, so these two go into a copy, at the
        // end where the page query has them.
        SqlArgs page_args = args;
        page_args.emplace_back(paging->per_page);
        page_args.emplace_back(paging->offset());
        std::string columns = select_columns(entries_table());
        // Keeps the column list only and cuts the text at its FROM, because the table has to be
        // read as j and joined with places here.
        columns = columns.substr(0, columns.find(" FROM "));
        auto rows =
            db.all(cte + columns + from_sql + where + order + " LIMIT ? OFFSET ?", page_args);
        if (!rows) return internal(rows.error());
        json data = json::array();
        // row_json reads the row with the same table description that produced the column list, so
        // the columns must stay in that order.
        for (const auto& r : *rows) data.push_back(row_json(entries_table(), r));
        return Reply::of(paged(std::move(data), (*count)->integer(0), *paging));
    });
}

Outcome read_one(Services& s, Exchange& ex, const Principal& p) {
    auto scope = book_scope(s, ex, p, {SCREEN});
    if (!scope) return std::unexpected(scope.error());
    const std::string id = ex.params.at("id");
    return s.store.read([&](Db& db) -> Outcome {
        // read_journal is given the organisation but no scope, so this check is what keeps an
        // entry of an outlet outside the user's scope from being returned.
        auto entry = scoped_entry(db, *scope, p.org_id, id);
        if (!entry) return std::unexpected(entry.error());
        auto read = read_journal(db, p.org_id, id);
        if (!read) return std::unexpected(read.error());
        if (!*read) return not_found("Jurnal tidak ditemukan");
        return Reply::of(**read);
    });
}

// Answers the entry as read back inside the same transaction.
std::expected<json, HttpError> read_back(Db& db, const std::string& org_id, const std::string& id) {
    auto read = read_journal(db, org_id, id);
    if (!read) return std::unexpected(read.error());
    // Callers have just written this entry or found it in the same transaction, so its absence is
    // an internal error and not a 404.
    if (!*read) return internal("journal vanished");
    return **read;
}

// Books a manual entry as a draft; it takes a separate call to post_one to post it. The outlet
// comes from the request's scope and the user through new_entry_outlet, not from the body. Body
// and lines are checked before the write starts.
Outcome create_manual(Services& s, Exchange& ex, const Principal& p) {
    auto scope = book_scope(s, ex, p, {SCREEN});
    if (!scope) return std::unexpected(scope.error());
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto date = optional_text(*body, "entry_date");
    auto description = optional_text(*body, "description");
    if (!date) return std::unexpected(date.error());
    if (!description) return std::unexpected(description.error());
    // A missing text and an empty one are treated alike.
    if (!*date || (*date)->empty() || !*description || (*description)->empty())
        return unprocessable("Tanggal dan deskripsi wajib diisi");
    auto lines = lines_of(*body, "lines");
    if (!lines) return std::unexpected(lines.error());
    auto outlet = new_entry_outlet(*scope, p);
    if (!outlet) return std::unexpected(outlet.error());
    const JournalDraft draft{.outlet_id = *outlet,
                             .entry_date = **date,
                             .description = **description,
                             .source_type = "manual",
                             .is_auto = false,
                             .post = false,
                             .created_by = p.user_id,
                             .lines = std::move(*lines)};
    auto made = write_with_feed(s, p.org_id,
                                [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
                                    auto booked = book_journal(db, feed, p.org_id, draft, s.now());
                                    if (!booked) return std::unexpected(booked.error());
                                    return read_back(db, p.org_id, booked->id);
                                });
    if (!made) return std::unexpected(made.error());
    return Reply::of(*made, 201);
}

Outcome post_one(Services& s, Exchange& ex, const Principal& p) {
    auto scope = book_scope(s, ex, p, {SCREEN});
    if (!scope) return std::unexpected(scope.error());
    const std::string id = ex.params.at("id");
    auto done = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            // Checked inside the write, so that the scope check and the posting work on the same
            // state of the entry.
            if (auto e = scoped_entry(db, *scope, p.org_id, id); !e)
                return std::unexpected(e.error());
            if (auto r = post_draft(db, feed, p.org_id, id, p.user_id, s.now()); !r)
                return std::unexpected(r.error());
            return read_back(db, p.org_id, id);
        });
    if (!done) return std::unexpected(done.error());
    return Reply::of(*done);
}

Outcome reverse_one(Services& s, Exchange& ex, const Principal& p) {
    auto scope = book_scope(s, ex, p, {SCREEN});
    if (!scope) return std::unexpected(scope.error());
    const std::string id = ex.params.at("id");
    auto done = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            auto entry = scoped_entry(db, *scope, p.org_id, id);
            if (!entry) return std::unexpected(entry.error());
            // The counter entry is dated today in the entry's own zone, not on the original's
            // date, so the figures of the original day keep what was booked then. Its description
            // carries the original's number, which lets a reader of the list trace it back.
            auto counter =
                reverse_journal(db, feed, p.org_id, id,
                                Reversal{.entry_date = business_date(s.now(), entry->zone),
                                         .description = "Pembalik " + entry->entry_number,
                                         .is_auto = false,
                                         .by = p.user_id},
                                s.now());
            if (!counter) return std::unexpected(counter.error());
            // Answers the new counter entry, not the one that was reversed, hence the 201.
            return read_back(db, p.org_id, counter->id);
        });
    if (!done) return std::unexpected(done.error());
    return Reply::of(*done, 201);
}

// A posted entry is never edited: it is reversed, and the right lines go in as a new entry.
Outcome correct_one(Services& s, Exchange& ex, const Principal& p) {
    // Input is checked in full first; the reversal and the replacement are then booked in one
    // write, with an error returned as soon as either fails. If the wrong entry had 100000 and the
    // right lines have 80000, the correction day gets -100000 and +80000, a net -20000, while the
    // original day is left as it was.
    auto scope = book_scope(s, ex, p, {SCREEN});
    if (!scope) return std::unexpected(scope.error());
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto reason = optional_text(*body, "reason");
    if (!reason) return std::unexpected(reason.error());
    if (!*reason || (*reason)->empty()) return unprocessable("Alasan koreksi wajib diisi");
    auto date = optional_text(*body, "correction_date");
    if (!date) return std::unexpected(date.error());
    // An empty date is let through here and is treated like a missing one below, where it becomes
    // today in the entry's zone.
    if (*date && !(*date)->empty() && !is_day(**date))
        return unprocessable("Tanggal koreksi tidak valid");
    auto lines = lines_of(*body, "replacement_lines");
    if (!lines) return std::unexpected(lines.error());
    auto post = optional_bool(*body, "post_replacement");
    if (!post) return std::unexpected(post.error());
    const std::string id = ex.params.at("id");
    auto done = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            auto entry = scoped_entry(db, *scope, p.org_id, id);
            if (!entry) return std::unexpected(entry.error());
            // One day and one text serve both new entries, so the reversal and its replacement
            // fall in the same period and can be found together.
            const std::string day =
                *date && !(*date)->empty() ? **date : business_date(s.now(), entry->zone);
            const std::string text = "Koreksi " + entry->entry_number + ": " + **reason;
            auto counter = reverse_journal(
                db, feed, p.org_id, id,
                Reversal{.entry_date = day, .description = text, .is_auto = false, .by = p.user_id},
                s.now());
            if (!counter) return std::unexpected(counter.error());
            auto reversal = read_back(db, p.org_id, counter->id);
            if (!reversal) return reversal;
            json out = {{"reversal", *reversal}};
            // Without replacement lines the correction is a plain reversal with a reason, and the
            // reply has no "replacement" key.
            if (lines->empty()) return out;
            // The replacement stays with the original's outlet, whichever outlet the request
            // selected, and its source_id is built from the original's id to link the two. It is
            // posted at once unless post_replacement is false, which leaves it as a draft.
            const JournalDraft replacement{.outlet_id = entry->outlet_id,
                                           .entry_date = day,
                                           .description = text,
                                           .source_type = "correction",
                                           .source_id = id + ":correction",
                                           .is_auto = false,
                                           .post = post->value_or(true),
                                           .created_by = p.user_id,
                                           .lines = *lines};
            // Has to come after the reversal has succeeded: if the original cannot be reversed,
            // the new lines would be booked on top of it.
            auto booked = book_journal(db, feed, p.org_id, replacement, s.now());
            if (!booked) return std::unexpected(booked.error());
            auto read = read_back(db, p.org_id, booked->id);
            if (!read) return read;
            out["replacement"] = *read;
            return out;
        });
    if (!done) return std::unexpected(done.error());
    return Reply::of(*done, 201);
}

Outcome backfill(Services& s, Exchange& ex, const Principal& p) {
    // Asks for the dashboard's screen and not for the journals screen, unlike the other handlers
    // here. Only the outlets in the scope are backfilled, so a request that selects one outlet
    // does not touch the rest.
    auto scope = book_scope(s, ex, p, {"accountingDashboard"});
    if (!scope) return std::unexpected(scope.error());
    auto booked = backfill_sales(s, p.org_id, scope->outlets());
    if (!booked) return std::unexpected(booked.error());
    return Reply::of({{"booked", *booked}});
}

}  // namespace

// The name after the colon must stay "id", since the handlers look the value up in ex.params under
// that key.
void register_journal_routes(Api& api) {
    api.authed({
        {http::verb::get, "/accounting/journals", list_journals},
        {http::verb::post, "/accounting/journals", create_manual},
        {http::verb::get, "/accounting/journals/:id", read_one},
        {http::verb::post, "/accounting/journals/:id/post", post_one},
        {http::verb::post, "/accounting/journals/:id/reverse", reverse_one},
        {http::verb::post, "/accounting/journals/:id/correct", correct_one},
        {http::verb::post, "/accounting/backfill-journals", backfill},
    });
}

}  // namespace quilby::server
