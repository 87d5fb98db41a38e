// Stock opname: a counting session over a snapshot of one outlet's stock. Staff save counts
// against the snapshot; posting sets the stock to the counted quantities and books the
// variance between 1400 Persediaan and 5200 Selisih Persediaan, or waits for an approver when
// the user may not post. A posted session can be reversed: inverse movements and the
// counter-entry. The rights come from the signed-in user, never from the request.
#include <algorithm>
#include <cmath>

#include "accounting/chart.hpp"
#include "accounting/days.hpp"
#include "accounting/posting.hpp"
#include "api/cashier_common.hpp"
#include "api/change_feed.hpp"
#include "api/menu_rules.hpp"
#include "api/paging.hpp"
#include "api/scope.hpp"
#include "catalogue/opname_snapshot.hpp"
#include "catalogue/routes.hpp"
#include "catalogue/stock_documents.hpp"
#include "catalogue/stock_movements.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "http/fields.hpp"

namespace quilby::server {
namespace {

constexpr std::string_view SCREEN = "stockOpname";
constexpr std::string_view APPROVE = "inventory.opname.approve";
constexpr std::string_view REVERSE = "inventory.opname.reverse";
constexpr std::string_view SOURCE = "stock_opname";
// These texts are stored in the session and handed to opname_snapshot as they stand. In create,
// category also requires category_id and custom requires variant_ids.
constexpr std::string_view SCOPES[] = {"full", "low_stock", "category", "custom"};
// The texts read_edits accepts as variance_reason. shrinkage groups by the stored text, so
// renaming one would split old and new counts into separate lines of the report.
constexpr std::string_view REASONS[] = {"rusak", "kadaluarsa", "hilang", "susut", "lainnya"};
// Where counting, saving, cancelling and posting are open: all but posted, cancelled and
// awaiting approval.
constexpr std::string_view EDITABLE[] = {"draft", "counting", "review", "rejected", "reversed"};

// Takes the array by reference so that its length N is deduced; the match is exact, including
// case.
template <size_t N>
bool one_of(const std::string_view (&set)[N], std::string_view v) {
    return std::find(std::begin(set), std::end(set), v) != std::end(set);
}

// admin.all stands in for whichever right is asked about, so a check made with has_permission
// alone would turn such a user away.
bool holds(const Principal& p, std::string_view permission) {
    return p.has_permission("admin.all") || p.has_permission(permission);
}

// Ends after the join, so that callers can append their own WHERE on the alias s. Columns are read
// by position, in session_json and also directly: 2 is the outlet, 6 the status, 9 the counted
// items and 24 the journal. A new column belongs at the end, or those numbers shift. The LEFT JOIN
// keeps a session whose outlet row is gone, with a null outlet_name.
constexpr std::string_view SESSION_COLUMNS =
    "SELECT s.id, s.code, s.outlet_id, o.name, s.scope, s.category_id, s.status, s.notes, "
    "s.total_items, s.counted_items, s.variance_count, s.total_variance_value, "
    "s.rejected_reason, s.started_by_name, s.created_at, s.posted_at, s.posted_by_name, "
    "s.submitted_at, s.submitted_by_name, s.reversed_at, s.reversed_by_name, s.reverse_reason, "
    "s.cancelled_at, s.cancel_reason, s.journal_id, s.updated_at FROM opname_sessions s LEFT "
    "JOIN outlets o ON o.id = s.outlet_id";

// The indexes follow the order of SESSION_COLUMNS, and the two must change together. Texts for
// steps that have not happened yet, such as posted_at or journal_id, come out as null.
json session_json(const Row& r) {
    return {{"id", r.text(0)},
            {"code", r.text(1)},
            {"outlet_id", r.text(2)},
            {"outlet_name", text_or_null(r, 3)},
            {"scope", r.text(4)},
            {"category_id", text_or_null(r, 5)},
            {"status", r.text(6)},
            {"notes", text_or_null(r, 7)},
            {"total_items", r.integer(8)},
            {"counted_items", r.integer(9)},
            {"variance_count", r.integer(10)},
            {"total_variance_value", money_json(r.real(11))},
            {"rejected_reason", text_or_null(r, 12)},
            {"started_by_name", text_or_null(r, 13)},
            {"created_at", r.text(14)},
            {"posted_at", text_or_null(r, 15)},
            {"posted_by_name", text_or_null(r, 16)},
            {"submitted_at", text_or_null(r, 17)},
            {"submitted_by_name", text_or_null(r, 18)},
            {"reversed_at", text_or_null(r, 19)},
            {"reversed_by_name", text_or_null(r, 20)},
            {"reverse_reason", text_or_null(r, 21)},
            {"cancelled_at", text_or_null(r, 22)},
            {"cancel_reason", text_or_null(r, 23)},
            {"journal_id", text_or_null(r, 24)},
            {"updated_at", r.text(25)}};
}

// Ordering by id gives the count's order, since create inserts the snapshot already sorted.
constexpr std::string_view ITEM_COLUMNS =
    "SELECT id, variant_id, product_name, variant_name, sku, unit, category_id, category_name, "
    "system_qty, counted_qty, variance_qty, unit_cost, variance_value, variance_reason, notes "
    "FROM opname_items WHERE session_id = ? ORDER BY id";

// The indexes follow ITEM_COLUMNS. A null counted_qty means the item has not been counted, which
// differs from 0, a count that found nothing; the variance fields are null along with it.
json item_json(const Row& r) {
    return {{"id", r.text(0)},
            {"variant_id", r.text(1)},
            {"product_name", r.text(2)},
            {"variant_name", text_or_null(r, 3)},
            {"sku", text_or_null(r, 4)},
            {"unit", r.text(5)},
            {"category_id", text_or_null(r, 6)},
            {"category_name", text_or_null(r, 7)},
            {"system_qty", money_json(r.real(8))},
            {"counted_qty", number_or_null(r, 9)},
            {"variance_qty", number_or_null(r, 10)},
            {"unit_cost", money_json(r.real(11))},
            {"variance_value", number_or_null(r, 12)},
            {"variance_reason", text_or_null(r, 13)},
            {"notes", text_or_null(r, 14)}};
}

std::expected<void, HttpError> open_to(Db& db, const Principal& p) {
    return screen_open(db, p, SCREEN);
}

// The session when the caller may see it: another organisation's, or one of an outlet the
// user does not work in, does not exist for them.
std::expected<Row, HttpError> visible_session(Db& db, const Principal& p, const std::string& id) {
    // The screen check comes before the lookup, so a user without the screen gets that error
    // whether or not the id exists.
    if (auto ok = open_to(db, p); !ok) return std::unexpected(ok.error());
    auto row =
        db.one(std::string(SESSION_COLUMNS) + " WHERE s.id = ? AND s.org_id = ?", {id, p.org_id});
    // Two different outcomes: a failed query is an internal error, while a query that worked but
    // matched no row leaves the inner optional empty and becomes not found.
    if (!row) return internal(row.error());
    if (!*row) return not_found("Sesi opname tidak ditemukan");
    auto mine = user_has_outlet(db, p, (*row)->text(2));
    if (!mine) return std::unexpected(mine.error());
    if (!*mine) return not_found("Sesi opname tidak ditemukan");
    return std::move(**row);
}

// Reads the session afresh, so after a write it returns the new status and totals rather than
// those of a Row fetched earlier. It passes through the access checks of visible_session again.
std::expected<json, HttpError> session_of(Db& db, const Principal& p, const std::string& id) {
    auto row = visible_session(db, p, id);
    if (!row) return std::unexpected(row.error());
    return session_json(*row);
}

// Counted items, items with a difference and their value, from the items themselves.
std::expected<void, HttpError> recount(Db& db, const std::string& id, const std::string& now) {
    // COUNT(counted_qty) skips nulls, so uncounted items stay out. The subquery has no GROUP BY
    // and therefore yields one row even for a session without items, and COALESCE turns its null
    // sum into 0. The parameters are bound in text order: updated_at, the id inside the subquery,
    // then the id of the session to update. It sums the stored variance_value, so item variances
    // must be up to date before this runs.
    auto r = db.run(
        "UPDATE opname_sessions SET counted_items = t.counted, variance_count = t.differing, "
        "total_variance_value = t.value, updated_at = ? FROM (SELECT COUNT(counted_qty) AS "
        "counted, COUNT(CASE WHEN counted_qty IS NOT NULL AND variance_qty <> 0 THEN 1 END) AS "
        "differing, COALESCE(SUM(CASE WHEN counted_qty IS NOT NULL THEN variance_value END), 0) "
        "AS value FROM opname_items WHERE session_id = ?) AS t WHERE opname_sessions.id = ?",
        {now, id, id});
    if (!r) return internal(r.error());
    return {};
}

std::expected<void, HttpError> must_be_editable(const Row& session) {
    const std::string status = session.text(6);
    // Tested before the general case to give a message of its own; pending_approval is not in
    // EDITABLE either, so it would be refused below anyway.
    if (status == "pending_approval")
        return conflict("Sesi menunggu persetujuan (ACC); hitungan terkunci");
    if (!one_of(EDITABLE, status)) return conflict("Sesi opname sudah " + status);
    return {};
}

// Stock to the counted quantities, each change a movement, and the variance journal.
std::expected<void, HttpError> post_session(Db& db, ChangeFeed& feed, Services& s,
                                            const Principal& p, const Row& session) {
    // The caller has already checked status and rights: post lets editable sessions through and
    // approve only pending ones. Nothing here looks at the status again before it becomes posted.
    const std::string id = session.text(0), code = session.text(1), outlet = session.text(2);
    // One clock reading serves the movements, the journal and posted_at, so they cannot fall on
    // different moments or days.
    const int64_t now_ms = s.now();
    const std::string now = iso_utc(now_ms);
    // Items without a count are left out, so their stock keeps its quantity; an item counted as 0
    // is included and its stock is set to 0. If nothing was counted the posting is refused, before
    // any stock is touched.
    auto counted = db.all(
        "SELECT variant_id, counted_qty FROM opname_items WHERE session_id = ? AND counted_qty "
        "IS NOT NULL ORDER BY id",
        {id});
    if (!counted) return internal(counted.error());
    if (counted->empty()) return unprocessable("Hitung minimal 1 item dulu");
    for (const auto& item : *counted) {
        // With set, quantity is the target rather than an amount to add: a count of 7 leaves the
        // stock at 7.
        auto changed = change_stock(db, feed,
                                    {.org_id = p.org_id,
                                     .variant_id = item.text(0),
                                     .outlet_id = outlet,
                                     .quantity = item.real(1),
                                     .set = true,
                                     .movement_type = "opname",
                                     .notes = "Stock opname " + code,
                                     .reference_id = id,
                                     .user_id = p.user_id},
                                    now);
        if (!changed) return internal(changed.error());
        // Keeps the change that change_stock reported, because reverse negates this figure instead
        // of working from variance_qty. A stored delta of -3 is later undone with a movement of
        // +3.
        auto kept = db.run(
            "UPDATE opname_items SET posted_delta = ? WHERE session_id = ? AND variant_id = ?",
            {changed->delta, id, item.text(0)});
        if (!kept) return internal(kept.error());
    }
    // Must come before the query below, which takes the total from the row just refreshed. The
    // session passed in was read before this and still holds the older figures.
    if (auto r = recount(db, id, now); !r) return r;
    auto total = db.one(
        "SELECT total_variance_value, post_count, o.timezone FROM opname_sessions s JOIN outlets "
        "o ON o.id = s.outlet_id WHERE s.id = ?",
        {id});
    if (!total) return internal(total.error());
    // Rounded to a whole amount, so the test against 0 and the two journal lines work on the same
    // number.
    const double value = std::round((*total)->real(0));
    // The number of postings before this one. At the first it is 0 and the journal's source_id is
    // the plain id; after one reversal it is 1 and the source_id becomes the id followed by
    // \":2\".
    const int64_t postings = (*total)->integer(1);
    // Stays empty when gains and losses cancel out, for example +5000 and -5000. Stock still moves
    // then, but no journal is booked.
    std::optional<std::string> journal;
    if (value != 0) {
        // Runs before book_journal, whose lines name the inventory and variance accounts.
        if (auto seeded = seed_chart(db, p.org_id, now, &feed); !seeded)
            return internal(seeded.error());
        const double amount = std::fabs(value);
        const std::string inventory(account::INVENTORY), variance(account::INVENTORY_VARIANCE);
        JournalDraft draft;
        draft.outlet_id = outlet;
        // The date is taken in the outlet's timezone, not in UTC: 18:00 UTC is already 01:00 of
        // the next day in Jakarta.
        draft.entry_date = business_date(now_ms, (*total)->text(2));
        draft.description = "Selisih stock opname " + code;
        draft.source_type = SOURCE;
        // A session posted again after a reversal books under a key of its own.
        draft.source_id = postings == 0 ? id : id + ":" + std::to_string(postings + 1);
        draft.created_by = p.user_id;
        // The amount is positive on both sides and the sign picks the direction. A value of -5000
        // means less was found than the system held, so 5000 is debited to variance and credited
        // to inventory; +5000 swaps the two. The lines balance either way.
        if (value < 0)
            draft.lines = {{variance, amount, 0, "Selisih kurang"},
                           {inventory, 0, amount, "Persediaan"}};
        else
            draft.lines = {{inventory, amount, 0, "Persediaan"},
                           {variance, 0, amount, "Selisih lebih"}};
        auto booked = book_journal(db, feed, p.org_id, draft, now_ms);
        if (!booked) return std::unexpected(booked.error());
        journal = booked->id;
    }
    // journal_id is written even when journal is empty. On a second posting without a variance
    // this clears the id left by the first, so a later reversal does not try to reverse that old
    // journal again. post_count goes up here and is never lowered by a reversal, which keeps the
    // next source_id distinct.
    auto up = db.run(
        "UPDATE opname_sessions SET status = 'posted', posted_at = ?, posted_by_name = ?, "
        "post_count = post_count + 1, journal_id = ?, updated_at = ? WHERE id = ?",
        {now, p.name, journal, now, id});
    if (!up) return internal(up.error());
    return {};
}

// The common frame of a status change: one transaction over the visible session, with the
// change feed for what stock and journals it touches.
using Step = std::expected<void, HttpError>;

// The step f gets the session as it was before the change and returns only success or an error;
// the reply is built from a fresh read afterwards. Checks on status belong inside f, where they
// see the row read in the same transaction as the update. The id comes from the route, so each
// route served through here needs an :id part.
template <class F>
Outcome change(Services& s, Exchange& ex, const Principal& p, F&& f) {
    const std::string id = ex.params.at("id");
    auto done = write_with_feed(s, p.org_id,
                                [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
                                    auto session = visible_session(db, p, id);
                                    if (!session) return std::unexpected(session.error());
                                    if (auto r = f(db, feed, *session); !r)
                                        return std::unexpected(r.error());
                                    return session_of(db, p, id);
                                });
    if (!done) return std::unexpected(done.error());
    // Status, code and total are repeated at the top level beside the full session object that
    // also holds them.
    return Reply::of({{"status", (*done)["status"]},
                      {"code", (*done)["code"]},
                      {"total_variance_value", (*done)["total_variance_value"]},
                      {"session", *done}});
}

Outcome list(Services& s, Exchange& ex, const Principal& p) {
    auto paging = parse_paging(ex, 50);
    if (!paging) return std::unexpected(paging.error());
    auto scope = outlet_scope(s, ex, p, ScopeRule{true, true});
    if (!scope) return std::unexpected(scope.error());
    SqlArgs args{p.org_id};
    // scope->sql adds its own values to args while returning its text, so conditions must be
    // appended in the same order as their placeholders: organisation, outlets, then status.
    std::string where = " WHERE s.org_id = ?" + scope->sql("s.outlet_id", args);
    // The status is bound as given and not checked against a list, so an unknown one simply
    // matches no sessions. An empty one counts as no filter.
    if (auto status = ex.query_value("status"); status && !status->empty()) {
        where += " AND s.status = ?";
        args.emplace_back(*status);
    }
    return s.store.read([&](Db& db) -> Outcome {
        if (auto ok = open_to(db, p); !ok) return std::unexpected(ok.error());
        auto page = newest_first(
            db, {"opname_sessions", "s", SESSION_COLUMNS, where, args, session_json}, *paging);
        if (!page) return std::unexpected(page.error());
        return Reply::of(*page);
    });
}

Outcome read(Services& s, Exchange& ex, const Principal& p) {
    // The session is checked first, and the items are then fetched by its id alone; ITEM_COLUMNS
    // has no organisation or outlet condition of its own.
    return s.store.read([&](Db& db) -> Outcome {
        auto session = visible_session(db, p, ex.params.at("id"));
        if (!session) return std::unexpected(session.error());
        auto rows = db.all(ITEM_COLUMNS, {session->text(0)});
        if (!rows) return internal(rows.error());
        json items = json::array();
        for (const auto& r : *rows) items.push_back(item_json(r));
        return Reply::of({{"session", session_json(*session)}, {"items", std::move(items)}});
    });
}

// The snapshot written into the session's items in the count's order, which their ids keep.
constexpr std::string_view SNAPSHOT_INSERT =
    "INSERT INTO opname_items (session_id, inventory_item_id, variant_id, product_name, "
    "variant_name, sku, unit, category_id, category_name, system_qty, unit_cost) SELECT ?, "
    "item_id, variant_id, product_name, variant_name, sku, unit, category_id, category_name, "
    "quantity, unit_cost FROM (";
// Closes the parenthesis SNAPSHOT_INSERT leaves open, with the snapshot's own SELECT between them.
// variant_id comes last as a tie-breaker, so equal names and sort orders still give a fixed
// sequence.
constexpr std::string_view SNAPSHOT_ORDER = ") AS r ORDER BY product_name, sort_order, variant_id";

// Checks the request first, and only then opens the write that makes the session and copies the
// outlet's stock into its items. The copied system_qty and unit_cost are what later counts are
// compared with and valued at. A new session starts directly in counting.
Outcome create(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    if (!body->is_object()) return bad_request("Body harus berupa objek");
    const std::string outlet = text_of(*body, "outlet_id");
    if (outlet.empty()) return unprocessable("Pilih outlet");
    // A missing scope means a full count, while one that is present but unknown is refused.
    const std::string scope = body->contains("scope") ? text_of(*body, "scope") : "full";
    if (!one_of(SCOPES, scope))
        return bad_request("scope harus full, low_stock, category atau custom");
    auto notes = optional_text(*body, "notes");
    if (!notes) return std::unexpected(notes.error());
    const std::string category = text_of(*body, "category_id");
    if (scope == "category" && category.empty()) return unprocessable("Pilih kategori dulu");
    // Stays an empty array for the other scopes, so the snapshot call below receives the text
    // \"[]\" and not an empty string.
    json variants = json::array();
    if (scope == "custom") {
        const auto it = body->find("variant_ids");
        if (it == body->end() || !it->is_array() || it->empty())
            return unprocessable("Pilih minimal 1 produk");
        for (const auto& v : *it)
            if (!v.is_string()) return bad_request("variant_ids harus berupa daftar teks");
        variants = *it;
    }
    const int64_t now_ms = s.now();
    const std::string now = iso_utc(now_ms);
    const std::string id = random_uuid();

    auto done = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        if (auto ok = open_to(db, p); !ok) return std::unexpected(ok.error());
        // Here the caller names the outlet in the request, and one they do not work in answers
        // forbidden, whereas visible_session answers not found for a session of such an outlet.
        auto mine = user_has_outlet(db, p, outlet);
        if (!mine) return std::unexpected(mine.error());
        if (!*mine) return forbidden("Anda tidak punya akses ke outlet ini");
        // Looks for the category within the user's organisation, so an id belonging to another one
        // is reported as not found.
        if (scope == "category") {
            auto known = db.one("SELECT 1 FROM categories WHERE id = ? AND org_id = ?",
                                {category, p.org_id});
            if (!known) return internal(known.error());
            if (!*known) return not_found("Kategori tidak ditemukan");
        }
        // Taken inside the write, so that choosing the code and inserting the session that uses it
        // are one unit.
        auto code = next_document_code(db, "opname_sessions", "SO", p.org_id, outlet, now_ms);
        if (!code) return std::unexpected(code.error());
        // category_id is stored only for the category scope; one sent along with another scope
        // becomes null instead of being kept.
        auto ins = db.run(
            "INSERT INTO opname_sessions (id, org_id, outlet_id, code, scope, category_id, status, "
            "notes, started_by, started_by_name, created_at, updated_at) VALUES (?, ?, ?, ?, ?, "
            "?, 'counting', ?, ?, ?, ?, ?)",
            {id, p.org_id, outlet, *code, scope,
             scope == "category" ? SqlValue(category) : SqlValue(), *notes, p.user_id, p.name, now,
             now});
        if (!ins) return internal(ins.error());
        auto snapshot = opname_snapshot(
            p.org_id, outlet,
            {.scope = scope, .category_id = category, .variant_ids = variants.dump()});
        // The session id goes first because the leading placeholder of SNAPSHOT_INSERT stands
        // before the snapshot's SQL; the snapshot's values follow in their own order.
        SqlArgs args{id};
        args.insert(args.end(), snapshot.args.begin(), snapshot.args.end());
        auto items =
            db.run(std::string(SNAPSHOT_INSERT) + snapshot.sql + std::string(SNAPSHOT_ORDER), args);
        if (!items) return internal(items.error());
        // db.run returns the number of rows it wrote, so *items is the size of the snapshot. A
        // snapshot that matches nothing still gives a session, with total_items at 0, and it can
        // never be posted because posting needs a counted item.
        auto counted =
            db.run("UPDATE opname_sessions SET total_items = ? WHERE id = ?", {*items, id});
        if (!counted) return internal(counted.error());
        return session_of(db, p, id);
    });
    if (!done) return std::unexpected(done.error());
    return Reply::of(*done, 201);
}

// One item of a save request. Each set_ flag tells whether the field was sent at all, which an
// empty optional alone cannot: flag off leaves the column as it is, flag on with no value clears
// it, flag on with a value stores it.
struct CountEdit {
    std::string variant_id;
    bool set_count = false;
    std::optional<double> count;
    bool set_notes = false;
    std::optional<std::string> notes;
    bool set_reason = false;
    std::optional<std::string> reason;
};

// Turns the request body into edits without touching the database, and the first bad item rejects
// the whole list. An empty list is accepted. Items are kept in request order, so if a variant
// appears twice, the later edit wins for each field that both send.
std::expected<std::vector<CountEdit>, HttpError> read_edits(const json& body) {
    // find is used on objects only; for any other body the end iterator leads to the same error as
    // a missing items field.
    const auto it = body.is_object() ? body.find("items") : body.end();
    if (it == body.end() || !it->is_array()) return bad_request("items harus berupa daftar");
    std::vector<CountEdit> edits;
    for (const auto& item : *it) {
        if (!item.is_object()) return bad_request("Setiap item harus berupa objek");
        CountEdit e{.variant_id = text_of(item, "variant_id")};
        if (e.variant_id.empty()) return bad_request("variant_id wajib diisi");
        // Presence is what counts: {\"counted_qty\": null} sets the flag and leaves count empty,
        // which takes an earlier count back.
        if (item.contains("counted_qty")) {
            e.set_count = true;
            auto count = optional_number(item, "counted_qty");
            if (!count) return std::unexpected(count.error());
            // Zero is a valid count. The upper bound of 1e12 is checked before the conversion to
            // thousandths.
            if (*count && (**count < 0 || **count > 1e12))
                return bad_request("Hitungan tidak boleh negatif");
            if (*count) e.count = to_thousandths(**count);
        }
        if (item.contains("notes")) {
            e.set_notes = true;
            auto notes = optional_text(item, "notes");
            if (!notes) return std::unexpected(notes.error());
            // An empty text is treated like null, so sending \"\" clears the notes;
            // variance_reason below does the same and skips the REASONS check for it.
            if (*notes && !(*notes)->empty()) e.notes = *notes;
        }
        if (item.contains("variance_reason")) {
            e.set_reason = true;
            auto reason = optional_text(item, "variance_reason");
            if (!reason) return std::unexpected(reason.error());
            if (*reason && !(*reason)->empty()) {
                if (!one_of(REASONS, **reason))
                    return bad_request(
                        "variance_reason harus rusak, kadaluarsa, hilang, susut atau lainnya");
                e.reason = *reason;
            }
        }
        edits.push_back(std::move(e));
    }
    return edits;
}

// Applies the edits, derives the variances from them and then refreshes the session's totals; each
// step reads what the one before wrote. With system_qty 10, a count of 7.5 and unit_cost 2000, the
// item gets variance_qty -2.5 and variance_value -5000. The comparison is with the quantity copied
// when the session began, not with the stock of the moment.
Outcome save_items(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto edits = read_edits(*body);
    if (!edits) return std::unexpected(edits.error());
    const std::string id = ex.params.at("id");
    const std::string now = iso_utc(s.now());
    auto done = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        auto session = visible_session(db, p, id);
        if (!session) return std::unexpected(session.error());
        if (auto ok = must_be_editable(*session); !ok) return std::unexpected(ok.error());
        for (const auto& e : *edits) {
            const SqlValue count = e.count ? SqlValue(*e.count) : SqlValue();
            // Each column has a flag and a value: a false flag keeps the stored content, and a
            // true one writes the value even if it is null. This is how saving only notes leaves
            // an existing count alone.
            auto up = db.run(
                "UPDATE opname_items SET counted_qty = CASE WHEN ? THEN ? ELSE counted_qty END, "
                "notes = CASE WHEN ? THEN ? ELSE notes END, variance_reason = CASE WHEN ? THEN ? "
                "ELSE variance_reason END WHERE session_id = ? AND variant_id = ?",
                {e.set_count, count, e.set_notes, e.notes, e.set_reason, e.reason, id,
                 e.variant_id});
            if (!up) return internal(up.error());
            // No row matched, so the variant is not part of this snapshot. Saving cannot add items
            // to a session, and the request stops here rather than skipping the item.
            if (*up == 0) return unprocessable("Item " + e.variant_id + " tidak ada di sesi ini");
        }
        // The difference and its value follow the count, and nothing else sets them.
        auto derived = db.run(
            "UPDATE opname_items SET variance_qty = round(counted_qty - system_qty, 3), "
            "variance_value = round(round(counted_qty - system_qty, 3) * unit_cost) WHERE "
            "session_id = ? AND counted_qty IS NOT NULL AND variant_id IN (SELECT value FROM "
            "json_each(?))",
            {id, [&] {
                 // The ids travel as one JSON text that json_each unpacks, so the statement has a
                 // single placeholder however many items were sent.
                 json ids = json::array();
                 for (const auto& e : *edits) ids.push_back(e.variant_id);
                 return ids.dump();
             }()});
        if (!derived) return internal(derived.error());
        // Handles counts that were just taken back, which the update above leaves out because it
        // asks for a counted_qty. Without this the item would keep the variance of its old count.
        // Both columns go back to null, as for an item never counted.
        auto cleared = db.run(
            "UPDATE opname_items SET variance_qty = NULL, variance_value = NULL WHERE session_id "
            "= ? AND counted_qty IS NULL AND variance_qty IS NOT NULL",
            {id});
        if (!cleared) return internal(cleared.error());
        // Comes last, since the totals are summed from the variances set and cleared just above.
        if (auto r = recount(db, id, now); !r) return std::unexpected(r.error());
        return session_of(db, p, id);
    });
    if (!done) return std::unexpected(done.error());
    return Reply::of({{"session", *done}});
}

// Posts at once for a user who holds the approval right, and otherwise moves the session to
// pending_approval. A rejected or reversed session can come through here again, as both statuses
// are editable.
Outcome post(Services& s, Exchange& ex, const Principal& p) {
    return change(s, ex, p, [&](Db& db, ChangeFeed& feed, const Row& session) -> Step {
        if (auto ok = must_be_editable(session); !ok) return ok;
        if (holds(p, APPROVE)) return post_session(db, feed, s, p, session);
        // Without the right the count waits for an approver; stock and books stay as they are.
        if (session.integer(9) == 0) return unprocessable("Hitung minimal 1 item dulu");
        // After this update the counts are locked, because must_be_editable refuses
        // pending_approval. The way on is approve, which posts these same counts, or reject, which
        // opens them for editing again.
        const std::string now = iso_utc(s.now());
        auto up = db.run(
            "UPDATE opname_sessions SET status = 'pending_approval', submitted_at = ?, "
            "submitted_by_name = ?, updated_at = ? WHERE id = ?",
            {now, p.name, now, session.text(0)});
        if (!up) return internal(up.error());
        return {};
    });
}

// Posts a waiting session through the same post_session as a direct posting. posted_by_name
// becomes the approver, while submitted_by_name keeps the person who sent it in.
Outcome approve(Services& s, Exchange& ex, const Principal& p) {
    if (!holds(p, APPROVE)) return forbidden("Anda tidak berwenang menyetujui opname");
    return change(s, ex, p, [&](Db& db, ChangeFeed& feed, const Row& session) -> Step {
        // Read within the transaction, so a session already approved or rejected is caught here
        // and its stock is not set a second time.
        if (session.text(6) != "pending_approval")
            return conflict("Sesi tidak sedang menunggu ACC");
        return post_session(db, feed, s, p, session);
    });
}

// Sends a waiting session back with a reason. No stock or journal has to be undone, since
// submitting changed neither, and the saved counts remain so that staff can correct them and post
// again.
Outcome reject(Services& s, Exchange& ex, const Principal& p) {
    if (!holds(p, APPROVE)) return forbidden("Anda tidak berwenang menolak opname");
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto reason = reason_field(*body);
    if (!reason) return std::unexpected(reason.error());
    return change(s, ex, p, [&](Db& db, ChangeFeed&, const Row& session) -> Step {
        if (session.text(6) != "pending_approval")
            return conflict("Sesi tidak sedang menunggu ACC");
        const std::string now = iso_utc(s.now());
        auto up = db.run(
            "UPDATE opname_sessions SET status = 'rejected', rejected_reason = ?, updated_at = ? "
            "WHERE id = ?",
            {*reason, now, session.text(0)});
        if (!up) return internal(up.error());
        return {};
    });
}

// Undoes a posting in three parts: opposite stock movements, cleared deltas and a counter-entry to
// the journal. The counts themselves stay, and reversed is an editable status, so the session can
// be corrected and posted again.
Outcome reverse(Services& s, Exchange& ex, const Principal& p) {
    if (!holds(p, REVERSE)) return forbidden("Anda tidak berwenang membatalkan posting opname");
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto reason = reason_field(*body);
    if (!reason) return std::unexpected(reason.error());
    return change(s, ex, p, [&](Db& db, ChangeFeed& feed, const Row& session) -> Step {
        if (session.text(6) != "posted")
            return conflict("Hanya sesi yang sudah di-post yang dapat dibatalkan");
        const std::string id = session.text(0), code = session.text(1);
        const int64_t now_ms = s.now();
        const std::string now = iso_utc(now_ms);
        // Uses the deltas recorded at posting; items that were not counted, or whose stock did not
        // change, need no movement.
        auto moved = db.all(
            "SELECT variant_id, posted_delta FROM opname_items WHERE session_id = ? AND "
            "posted_delta IS NOT NULL AND posted_delta <> 0 ORDER BY id",
            {id});
        if (!moved) return internal(moved.error());
        for (const auto& item : *moved) {
            // The quantity is a change here, not a target, so movements made since the posting are
            // kept. If posting took the stock from 10 to 7 and 2 were sold afterwards, the
            // reversal adds 3 to the 5 that are left and gives 8, not 10.
            auto changed = change_stock(db, feed,
                                        {.org_id = p.org_id,
                                         .variant_id = item.text(0),
                                         .outlet_id = session.text(2),
                                         .quantity = -item.real(1),
                                         .movement_type = "opname_reversal",
                                         .notes = "Pembatalan stock opname " + code,
                                         .reference_id = id,
                                         .user_id = p.user_id},
                                        now);
            if (!changed) return internal(changed.error());
        }
        // The next posting writes a delta only for items that have a count by then. If an item's
        // count were taken back in between, its old delta would survive without this line and be
        // undone a second time by the next reversal.
        auto cleared =
            db.run("UPDATE opname_items SET posted_delta = NULL WHERE session_id = ?", {id});
        if (!cleared) return internal(cleared.error());
        // journal_id is null when the posting had no net variance to book, and then only the stock
        // is reversed.
        if (!session.null(24)) {
            auto zone = db.one("SELECT timezone FROM outlets WHERE id = ?", {session.text(2)});
            if (!zone) return internal(zone.error());
            // The counter-entry is dated on the day of the reversal, not that of the posting, in
            // the outlet's timezone or in DEFAULT_TIMEZONE if the outlet row is not found.
            auto booked = reverse_journal(
                db, feed, p.org_id, session.text(24),
                {.entry_date = business_date(
                     now_ms, *zone ? (*zone)->text(0) : std::string(DEFAULT_TIMEZONE)),
                 .description = "Pembatalan stock opname " + code + ": " + *reason,
                 .by = p.user_id},
                now_ms);
            if (!booked) return std::unexpected(booked.error());
        }
        // Also takes the session out of the shrinkage report, which counts only those with status
        // posted.
        auto up = db.run(
            "UPDATE opname_sessions SET status = 'reversed', reversed_at = ?, reversed_by_name = "
            "?, "
            "reverse_reason = ?, updated_at = ? WHERE id = ?",
            {now, p.name, *reason, now, id});
        if (!up) return internal(up.error());
        return {};
    });
}

// Closes a session that is not posted. There is no stock or journal to undo: the editable statuses
// either come before a posting or follow its reversal. No right beyond access to the session is
// asked for.
Outcome cancel(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto reason = reason_field(*body);
    if (!reason) return std::unexpected(reason.error());
    return change(s, ex, p, [&](Db& db, ChangeFeed&, const Row& session) -> Step {
        // cancelled is not in EDITABLE, so cancelling is final and a second attempt ends in a
        // conflict. A posted session has to be reversed before it can be cancelled.
        if (auto ok = must_be_editable(session); !ok) return ok;
        const std::string now = iso_utc(s.now());
        auto up = db.run(
            "UPDATE opname_sessions SET status = 'cancelled', cancel_reason = ?, cancelled_at = ?, "
            "updated_at = ? WHERE id = ?",
            {*reason, now, now, session.text(0)});
        if (!up) return internal(up.error());
        return {};
    });
}

// Losses and gains of the sessions posted within the period, by reason and by product.
Outcome shrinkage(Services& s, Exchange& ex, const Principal& p) {
    auto days = query_count(ex, "days", 90, 1, 3650);
    if (!days) return std::unexpected(days.error());
    auto scope = outlet_scope(s, ex, p, ScopeRule{true, true});
    if (!scope) return std::unexpected(scope.error());
    // Widened before the multiplication, because 25 days is already 2,160,000,000 ms and does not
    // fit a 32-bit int. The bound is formatted by iso_utc just like posted_at, so the two can be
    // compared as text.
    const std::string since = iso_utc(s.now() - int64_t{*days} * 86'400'000);
    // The organisation and the start time come first, and scope->sql then adds its outlet values.
    // Each query below contains the sessions subquery once and no further placeholders, which is
    // why the same args serve all of them.
    SqlArgs args{p.org_id, since};
    const std::string sessions =
        "SELECT s.id FROM opname_sessions s WHERE s.org_id = ? AND "
        "s.status = 'posted' AND s.posted_at >= ?" +
        scope->sql("s.outlet_id", args);
    // Counted items with a difference in those sessions.
    const std::string differing = " FROM opname_items i WHERE i.session_id IN (" + sessions +
                                  ") AND i.counted_qty IS NOT NULL AND i.variance_qty <> 0";
    return s.store.read([&](Db& db) -> Outcome {
        if (auto ok = open_to(db, p); !ok) return std::unexpected(ok.error());
        // Counts all sessions posted in the period, including those where no item differed.
        auto count = db.one("SELECT COUNT(*) FROM (" + sessions + ")", args);
        if (!count) return internal(count.error());
        // Losses and gains are summed apart, so one does not hide the other; the loss stays
        // negative.
        auto totals = db.one(
            "SELECT COALESCE(SUM(CASE WHEN variance_value < 0 THEN variance_value END), 0), "
            "COALESCE(SUM(CASE WHEN variance_value > 0 THEN variance_value END), 0)" +
                differing,
            args);
        if (!totals) return internal(totals.error());
        // A null and an empty reason fall into one group. Gains and losses within a reason are
        // netted, and the ascending order puts the largest net loss first.
        auto reasons = db.all(
            "SELECT COALESCE(NULLIF(variance_reason, ''), '(tanpa alasan)') AS reason, "
            "SUM(variance_qty), COUNT(*), SUM(variance_value)" +
                differing + " GROUP BY reason ORDER BY SUM(variance_value), reason",
            args);
        if (!reasons) return internal(reasons.error());
        // Only items with a loss are summed, so a surplus of the same variant in another session
        // does not reduce its figure. The 20 largest losses are kept, and COUNT(DISTINCT
        // session_id) tells in how many sessions each one occurred.
        auto products = db.all(
            "SELECT product_name, variant_name, sku, SUM(variance_qty), COUNT(DISTINCT "
            "session_id), SUM(variance_value)" +
                differing +
                " AND i.variance_value < 0 GROUP BY variant_id ORDER BY SUM(variance_value), "
                "product_name LIMIT 20",
            args);
        if (!products) return internal(products.error());
        const double loss = (*totals)->real(0), gain = (*totals)->real(1);
        json by_reason = json::array(), top = json::array();
        // Quantities are rounded again after summing, since adding fractions in floating point
        // leaves traces: 0.1 + 0.2 gives 0.30000000000000004.
        for (const auto& r : *reasons)
            by_reason.push_back({{"reason", r.text(0)},
                                 {"total_qty", money_json(to_thousandths(r.real(1)))},
                                 {"item_count", r.integer(2)},
                                 {"total_value", money_json(r.real(3))}});
        for (const auto& r : *products)
            top.push_back({{"product_name", r.text(0)},
                           {"variant_name", text_or_null(r, 1)},
                           {"sku", text_or_null(r, 2)},
                           {"total_qty", money_json(to_thousandths(r.real(3)))},
                           {"session_count", r.integer(4)},
                           {"total_value", money_json(r.real(5))}});
        // Net is a plain sum because the loss is already negative: -50000 and +12000 give -38000.
        return Reply::of({{"loss_value", money_json(loss)},
                          {"gain_value", money_json(gain)},
                          {"net_value", money_json(loss + gain)},
                          {"session_count", (*count)->integer(0)},
                          {"days", *days},
                          {"by_reason", std::move(by_reason)},
                          {"top_products", std::move(top)}});
    });
}

}  // namespace

void register_opname_routes(Api& api) {
    // /inventory/opname/shrinkage also fits the shape of /inventory/opname/:id and is listed ahead
    // of it. The handlers behind /post, /approve, /reject, /reverse and /cancel run through change
    // and take the session from :id.
    api.authed({
        {http::verb::get, "/inventory/opname", list},
        {http::verb::post, "/inventory/opname", create},
        {http::verb::get, "/inventory/opname/shrinkage", shrinkage},
        {http::verb::get, "/inventory/opname/:id", read},
        {http::verb::put, "/inventory/opname/:id/items", save_items},
        {http::verb::post, "/inventory/opname/:id/post", post},
        {http::verb::post, "/inventory/opname/:id/approve", approve},
        {http::verb::post, "/inventory/opname/:id/reject", reject},
        {http::verb::post, "/inventory/opname/:id/reverse", reverse},
        {http::verb::post, "/inventory/opname/:id/cancel", cancel},
    });
}

}  // namespace quilby::server
