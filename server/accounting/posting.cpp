/*
 * Turns a JournalDraft into an entry row with its lines, and later moves entries from draft to
 * posted and from posted to reversed. New rows are written in book_journal, which looks up the
 * source key, checks the date and lines, takes a number, then writes and feeds the rows.
 * reverse_journal builds a swapped draft and sends it the same way before marking the original. No
 * function here opens a transaction, so after an error the caller must roll back what was already
 * written.
 */
#include "accounting/posting.hpp"

#include <fmt/format.h>

#include <cmath>

#include "core/crypto.hpp"
#include "core/time_text.hpp"

namespace quilby::server {
namespace {

const SyncTable& entries_table() { return *snapshot_table("journal_entries"); }
const SyncTable& lines_table() { return *snapshot_table("journal_entry_lines"); }

// An absent value becomes JSON null, while an empty string that is present stays an empty string.
json text_or_null(const std::optional<std::string>& v) { return v ? json(*v) : json(); }

// The length counts too: next_number cuts the year and month out by position.
bool is_date(const std::string& text) { return text.size() == 10 && parse_iso(text).has_value(); }

// A line that passed check_lines: whole amounts, one side above zero and the other zero, and the
// name taken from the chart.
struct CheckedLine {
    std::string code, name, description;
    double debit = 0, credit = 0;
};

// Stops at the first bad line and names it counting from 1; the totals are compared once each line
// has passed.
std::expected<std::vector<CheckedLine>, HttpError> check_lines(Db& db, const std::string& org_id,
                                                               const std::vector<JournalLine>& in) {
    if (in.size() < 2) return unprocessable("Jurnal harus punya minimal dua baris");
    std::vector<CheckedLine> out;
    double debit = 0, credit = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        const auto& line = in[i];
        const std::string where = fmt::format("Baris {}: ", i + 1);
        // NaN compares false with everything, so the sign tests alone would let it through.
        if (!std::isfinite(line.debit) || !std::isfinite(line.credit) || line.debit < 0 ||
            line.credit < 0)
            return unprocessable(where + "nominal tidak boleh negatif");
        // Rounding comes before the later checks, so 0.4 becomes 0 and is refused as no amount. It
        // is done per line: debits of 100.5 and 100.5 become 202 in total and no longer match a
        // credit of 201.
        CheckedLine c{line.account_code, "", line.description, std::round(line.debit),
                      std::round(line.credit)};
        if (c.code.empty()) return unprocessable(where + "kode akun wajib diisi");
        if (c.debit > 0 && c.credit > 0)
            return unprocessable(where + "isi debit atau kredit saja, tidak keduanya");
        if (c.debit <= 0 && c.credit <= 0)
            return unprocessable(where + "nominal harus lebih dari 0");
        auto account =
            db.one("SELECT name, is_active FROM chart_of_accounts WHERE org_id = ? AND code = ?",
                   {org_id, c.code});
        if (!account) return internal(account.error());
        if (!*account) return unprocessable(where + "akun " + c.code + " tidak ditemukan");
        if ((*account)->integer(1) == 0)
            return unprocessable(where + "akun " + c.code + " tidak aktif");
        // Stored with the line; movements falls back on it when the chart has no such code.
        c.name = (*account)->text(0);
        debit += c.debit;
        credit += c.credit;
        out.push_back(std::move(c));
    }
    // Exact comparison works on doubles here because whole numbers add up without error below
    // 2^53.
    if (debit != credit)
        return unprocessable(
            fmt::format("Total debit ({:.0f}) dan kredit ({:.0f}) harus sama", debit, credit));
    return out;
}

// Creates the organisation's counter at 1 or raises it by one, in a single statement. The counter
// does not restart with the month: JU-202405-00012 can be followed by JU-202406-00013. Numbers are
// padded to five digits and grow longer past 99999.
std::expected<std::string, HttpError> next_number(Db& db, const std::string& org_id,
                                                  const std::string& entry_date) {
    auto n = db.one(
        "INSERT INTO journal_sequences (org_id, last_number) VALUES (?, 1) ON CONFLICT (org_id) "
        "DO UPDATE SET last_number = last_number + 1 RETURNING last_number",
        {org_id});
    if (!n) return internal(n.error());
    if (!*n) return internal("no entry number");
    return fmt::format("JU-{}{}-{:05}", entry_date.substr(0, 4), entry_date.substr(5, 2),
                       (*n)->integer(0));
}

}  // namespace

// The status is not looked at, so a draft or a reversed entry still holds its key.
std::expected<std::optional<std::string>, HttpError> journal_by_source(
    Db& db, const std::string& org_id, const std::string& source_type,
    const std::string& source_id) {
    auto row = db.one(
        "SELECT id FROM journal_entries WHERE org_id = ? AND source_type = ? AND source_id = ?",
        {org_id, source_type, source_id});
    if (!row) return internal(row.error());
    if (!*row) return std::optional<std::string>{};
    return std::optional<std::string>((*row)->text(0));
}

std::expected<Booked, HttpError> book_journal(Db& db, ChangeFeed& feed, const std::string& org_id,
                                              const JournalDraft& draft, int64_t now_ms) {
    // Comes before the checks, so a repeated post gets its first entry back even if an account has
    // since become inactive, and uses up no number. A draft without source_id is never matched and
    // makes a new entry each time.
    if (draft.source_id) {
        auto first = journal_by_source(db, org_id, draft.source_type, *draft.source_id);
        if (!first) return std::unexpected(first.error());
        if (*first) return Booked{**first, false};
    }
    if (!is_date(draft.entry_date)) return unprocessable("Tanggal jurnal tidak valid");
    auto lines = check_lines(db, org_id, draft.lines);
    if (!lines) return std::unexpected(lines.error());
    // Taken after the checks, so a refused draft does not move the counter.
    auto number = next_number(db, org_id, draft.entry_date);
    if (!number) return std::unexpected(number.error());

    // check_lines proved both sides equal, so the debit sum serves as total_credit as well.
    double total = 0;
    for (const auto& l : *lines) total += l.debit;
    const std::string now = iso_utc(now_ms);
    const std::string id = random_uuid();
    const json entry = {{"id", id},
                        {"org_id", org_id},
                        {"outlet_id", text_or_null(draft.outlet_id)},
                        {"entry_number", *number},
                        {"entry_date", draft.entry_date},
                        {"description", draft.description},
                        {"source_type", draft.source_type},
                        {"source_id", text_or_null(draft.source_id)},
                        {"status", draft.post ? "posted" : "draft"},
                        {"total_debit", total},
                        {"total_credit", total},
                        {"is_auto", draft.is_auto ? 1 : 0},
                        {"reversal_of", text_or_null(draft.reversal_of)},
                        {"created_by", text_or_null(draft.created_by)},
                        {"posted_by", draft.post ? text_or_null(draft.created_by) : json()},
                        {"posted_at", draft.post ? json(now) : json()},
                        {"created_at", now}};
    if (auto r = write_row(db, entries_table(), entry, org_id, std::nullopt, now); !r)
        return internal(r.error());
    if (auto f = feed.row(entries_table(), id, "insert", draft.outlet_id); !f)
        return internal(f.error());
    // The index is saved as sort_order, which read_journal and reverse_journal sort by to give the
    // lines back in the draft's order.
    for (size_t i = 0; i < lines->size(); ++i) {
        const auto& l = (*lines)[i];
        const std::string line_id = random_uuid();
        const json row = {{"id", line_id},
                          {"journal_id", id},
                          {"account_code", l.code},
                          {"account_name", l.name},
                          {"debit", l.debit},
                          {"credit", l.credit},
                          {"description", l.description.empty() ? json() : json(l.description)},
                          {"sort_order", i}};
        if (auto r = write_row(db, lines_table(), row, org_id, draft.outlet_id, now); !r)
            return internal(r.error());
        // Lines go to the devices that see their entry's outlet.
        if (auto f = feed.row(lines_table(), line_id, "insert", draft.outlet_id); !f)
            return internal(f.error());
    }
    return Booked{id, true};
}

// The original's lines are left as they are; the books are corrected by a second entry. Since
// reports count both, an original debit of 500 is met by a credit of 500 from the counter-entry's
// day on.
std::expected<Booked, HttpError> reverse_journal(Db& db, ChangeFeed& feed,
                                                 const std::string& org_id, const std::string& id,
                                                 const Reversal& how, int64_t now_ms) {
    auto original = db.one(
        "SELECT outlet_id, source_type, source_id, status, reversed_by FROM journal_entries "
        "WHERE id = ? AND org_id = ?",
        {id, org_id});
    if (!original) return internal(original.error());
    if (!*original) return not_found("Jurnal tidak ditemukan");
    const Row& o = **original;
    const std::string source_type = o.null(1) || o.text(1).empty() ? "manual" : o.text(1);
    // An original with source_id "S1" gives "S1:reversal", and one without a source_id uses its
    // own id. Reversing that counter-entry in turn gives "S1:reversal:reversal", so the keys don't
    // collide.
    const std::string key = (o.null(2) ? id : o.text(2)) + ":reversal";
    // Tested before the "posted" check, so an entry already reversed gets its own message.
    if (!o.null(4) || o.text(3) == "reversed") return conflict("Jurnal sudah dibalik");
    if (o.text(3) != "posted") return conflict("Hanya jurnal berstatus posted yang dapat dibalik");

    auto lines = db.all(
        "SELECT account_code, debit, credit, description FROM journal_entry_lines WHERE "
        "journal_id = ? ORDER BY sort_order, rowid",
        {id});
    if (!lines) return internal(lines.error());
    // The original's outlet is kept, so the two entries also cancel out in sums per outlet.
    JournalDraft counter{.outlet_id = o.opt_text(0),
                         .entry_date = how.entry_date,
                         .description = how.description,
                         .source_type = source_type,
                         .source_id = key,
                         .is_auto = how.is_auto,
                         .post = true,
                         .created_by = how.by,
                         .reversal_of = id,
                         .lines = {}};
    // Column 2 is the credit and goes into the debit field, column 1 the other way round.
    for (const auto& l : *lines)
        counter.lines.push_back({l.text(0), l.real(2), l.real(1), l.opt_text(3).value_or("")});
    auto booked = book_journal(db, feed, org_id, counter, now_ms);
    if (!booked) return booked;
    // Runs after booking because it needs the counter-entry's id. The WHERE repeats the state
    // test, so an entry that is no longer posted is left alone and the count comes back as 0.
    auto marked = db.run(
        "UPDATE journal_entries SET status = 'reversed', reversed_by = ? WHERE id = ? AND status "
        "= 'posted' AND reversed_by IS NULL",
        {booked->id, id});
    if (!marked) return internal(marked.error());
    if (*marked != 1) return conflict("Jurnal sudah berubah");
    if (auto f = feed.row(entries_table(), id, "update", o.opt_text(0)); !f)
        return internal(f.error());
    return booked;
}

// Changes the status and the two posting fields alone: book_journal numbers a draft and checks its
// lines when it is saved, and neither is done again here.
std::expected<void, HttpError> post_draft(Db& db, ChangeFeed& feed, const std::string& org_id,
                                          const std::string& id, const std::string& by,
                                          int64_t now_ms) {
    auto entry = db.one("SELECT status, outlet_id FROM journal_entries WHERE id = ? AND org_id = ?",
                        {id, org_id});
    if (!entry) return internal(entry.error());
    if (!*entry) return not_found("Jurnal tidak ditemukan");
    if ((*entry)->text(0) != "draft") return conflict("Hanya jurnal draft yang dapat di-post");
    auto r = db.run(
        "UPDATE journal_entries SET status = 'posted', posted_by = ?, posted_at = ? WHERE id = ? "
        "AND status = 'draft'",
        {by, iso_utc(now_ms), id});
    if (!r) return internal(r.error());
    // No row changed means the entry stopped being a draft after it was read above.
    if (*r != 1) return conflict("Jurnal sudah berubah");
    if (auto f = feed.row(entries_table(), id, "update", (*entry)->opt_text(1)); !f)
        return internal(f.error());
    return {};
}

std::expected<std::optional<json>, HttpError> read_journal(Db& db, const std::string& org_id,
                                                           const std::string& id) {
    auto entry = read_row(db, entries_table(), id);
    if (!entry) return internal(entry.error());
    // The row is read by id alone, so the organisation is compared here. Another organisation's
    // entry gives the same empty result as a missing one, and the caller can't tell them apart.
    if (!*entry || (**entry)["org_id"] != json(org_id)) return std::optional<json>{};
    // rowid settles the order of lines that share a sort_order.
    auto rows = db.all(
        select_columns(lines_table()) + " WHERE journal_id = ? ORDER BY sort_order, rowid", {id});
    if (!rows) return internal(rows.error());
    json lines = json::array();
    for (const auto& r : *rows) lines.push_back(row_json(lines_table(), r));
    json out = **entry;
    out["lines"] = std::move(lines);
    return std::optional<json>(std::move(out));
}

}  // namespace quilby::server
