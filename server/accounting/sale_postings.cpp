/*
 * Derives the journals of a sale from its stored state, so callers pass an id and no amounts.
 * book_sale loads the sale, books the original entry if there is none, then adds a reversal for a
 * void or a counter-entry for a refund. Entries are found again by SALE_SOURCE and a source id
 * built from the sale id, which is how unbooked_sales tells what is lacking. book_pushed_sales and
 * backfill_sales pick sale ids and hand them to book_sale.
 */
#include "accounting/sale_postings.hpp"

#include <cmath>
#include <set>

#include "accounting/chart.hpp"
#include "accounting/methods.hpp"
#include "accounting/posting.hpp"
#include "core/time_text.hpp"

namespace quilby::server {
namespace {

struct SaleState {
    std::string outlet_id, status, number, timezone;
    std::optional<std::string> completed_at, created_at, voided_at;
    double total = 0, tax = 0;
    bool complimentary = false;
};

// Empty when the id is unknown or belongs to another organisation. A sale whose outlet row is gone
// still loads, with DEFAULT_TIMEZONE.
std::expected<std::optional<SaleState>, HttpError> load(Db& db, const std::string& org_id,
                                                        const std::string& sale_id) {
    auto row = db.one(
        "SELECT t.outlet_id, t.status, t.transaction_number, COALESCE(o.timezone, ?), "
        "t.completed_at, t.created_at, t.voided_at, t.total, t.tax_amount, "
        "EXISTS (SELECT 1 FROM complimentary_marks WHERE transaction_id = t.id) "
        "FROM transactions t LEFT JOIN outlets o ON o.id = t.outlet_id "
        "WHERE t.id = ? AND t.org_id = ?",
        {std::string(DEFAULT_TIMEZONE), sale_id, org_id});
    if (!row) return internal(row.error());
    if (!*row) return std::optional<SaleState>{};
    const Row& r = **row;
    return std::optional<SaleState>(SaleState{.outlet_id = r.text(0),
                                              .status = r.text(1),
                                              .number = r.text(2),
                                              .timezone = r.text(3),
                                              .completed_at = r.opt_text(4),
                                              .created_at = r.opt_text(5),
                                              .voided_at = r.opt_text(6),
                                              .total = r.real(7),
                                              .tax = r.real(8),
                                              .complimentary = r.integer(9) != 0});
}

// The business day of a time text in the outlet's zone; today's when it does not read.
std::string day_of(const std::optional<std::string>& at, const std::string& now_iso,
                   const std::string& zone) {
    // A missing and an unreadable time both fall back to now_iso; if that does not parse either,
    // the day is that of millisecond 0.
    auto ms = at ? parse_iso(*at) : std::nullopt;
    if (!ms) ms = parse_iso(now_iso);
    return business_date(ms.value_or(0), zone);
}

// The sale as it was paid: DR each payment's account, CR sales net of tax, CR the tax, and
// the cost of what left the shelf. None when it is not fully paid or there is nothing to book.
std::expected<std::optional<std::vector<JournalLine>>, HttpError> sale_lines(
    Db& db, const std::string& sale_id, const SaleState& sale) {
    // A voided or refunded sale was paid with the payments that changed status with it.
    const std::string also = sale.status == "completed" ? "completed" : sale.status;
    // For a refunded sale this takes payments marked 'completed' or 'refunded', so its original
    // entry can still be built after the refund.
    auto payments = db.all(
        "SELECT method, amount FROM payments WHERE transaction_id = ? AND status IN "
        "('completed', ?) AND amount > 0 ORDER BY created_at, rowid",
        {sale_id, also});
    if (!payments) return internal(payments.error());
    std::vector<JournalLine> lines;
    double paid = 0;
    for (const auto& p : *payments) {
        // Each payment is rounded by itself before summing, and unbooked_sales rounds in the same
        // way; the two must agree on what is fully paid. An amount of 0.4 passes the query but
        // rounds to 0 and is skipped.
        const double amount = std::round(p.real(1));
        if (amount <= 0) continue;
        paid += amount;
        lines.push_back({std::string(account_for_method(p.text(0))), amount, 0,
                         "Pembayaran " + method_label(p.text(0))});
    }
    const double tax = std::max(0.0, std::round(sale.tax));
    // With less paid than the tax, the tax credit alone would exceed the debits, so nothing is
    // booked then either.
    if (paid < std::round(sale.total) || paid < tax)
        return std::optional<std::vector<JournalLine>>{};
    // Sales takes what was paid beyond the tax, not the sale's total, which keeps debits equal to
    // credits. With total 111000, tax 11000 and one payment of 111000, the lines are debit 111000,
    // credit sales 100000 and credit tax 11000. If 112000 was paid, sales gets 101000.
    if (paid - tax > 0) lines.push_back({std::string(account::SALES), 0, paid - tax, "Penjualan"});
    if (tax > 0) lines.push_back({std::string(account::SALES_TAX), 0, tax, "Pajak penjualan"});
    // A line's own cost, else the outlet's cost of the variant, else the variant's.
    auto cost = db.one(
        "SELECT COALESCE(SUM(i.quantity * COALESCE(i.cost, op.cost_override, v.cost, 0)), 0) "
        "FROM transaction_items i LEFT JOIN product_variants v ON v.id = i.variant_id LEFT JOIN "
        "outlet_products op ON op.variant_id = i.variant_id AND op.outlet_id = ? WHERE "
        "i.transaction_id = ?",
        {sale.outlet_id, sale_id});
    if (!cost) return internal(cost.error());
    // The cost pair balances by itself, so it can stand alone: a sale with total and tax 0, no
    // payments and a cost of 40000 books just these two lines.
    if (const double c = std::round((*cost)->real(0)); c > 0) {
        lines.push_back({std::string(account::COST_OF_GOODS), c, 0, "HPP"});
        lines.push_back({std::string(account::INVENTORY), 0, c, "Persediaan keluar"});
    }
    if (lines.size() < 2) return std::optional<std::vector<JournalLine>>{};
    return std::optional<std::vector<JournalLine>>(std::move(lines));
}

// A writer's refusal leaves the sale as it is: the sale stands without its journal, which the
// backfill tries again. Only a store failure undoes the caller's write.
std::expected<int, HttpError> counted(const std::expected<Booked, HttpError>& booked) {
    if (!booked) {
        if (booked.error().status >= 500) return std::unexpected(booked.error());
        return 0;
    }
    return booked->fresh ? 1 : 0;
}

}  // namespace

// Brings the journals up to the sale's present status, whichever steps were missed: a voided sale
// with no entry yet gets the original and its reversal in one call, and the answer is 2 when both
// are fresh. An unknown sale answers 0.
std::expected<int, HttpError> book_sale(Db& db, ChangeFeed& feed, const std::string& org_id,
                                        const std::string& sale_id, const std::string& now_iso) {
    auto loaded = load(db, org_id, sale_id);
    if (!loaded) return std::unexpected(loaded.error());
    if (!*loaded) return 0;
    const SaleState& sale = **loaded;
    const bool completed = sale.status == "completed";
    // Only a sale that was completed took money: an open sale dropped unpaid books nothing.
    if (!completed && sale.status != "voided" && sale.status != "refunded") return 0;
    if (!completed && !sale.completed_at) return 0;
    if (auto seeded = seed_chart(db, org_id, now_iso, &feed); !seeded)
        return internal(seeded.error());
    const int64_t now_ms = parse_iso(now_iso).value_or(0);

    int booked = 0;
    auto original = journal_by_source(db, org_id, std::string(SALE_SOURCE), sale_id);
    if (!original) return std::unexpected(original.error());
    if (!*original) {
        auto lines = sale_lines(db, sale_id, sale);
        if (!lines) return std::unexpected(lines.error());
        if (!*lines) return 0;
        const JournalDraft draft{
            .outlet_id = sale.outlet_id,
            .entry_date = day_of(sale.completed_at ? sale.completed_at : sale.created_at, now_iso,
                                 sale.timezone),
            .description =
                "Penjualan " + sale.number + (sale.complimentary ? " (complimentary)" : ""),
            .source_type = std::string(SALE_SOURCE),
            .source_id = sale_id,
            .lines = std::move(**lines)};
        auto first = book_journal(db, feed, org_id, draft, now_ms);
        auto n = counted(first);
        if (!n) return n;
        // counted() turns a refusal into 0, so first can still hold an error here. Going on would
        // read the id of an entry that was not booked.
        if (!first) return 0;
        booked += *n;
        *original = first->id;
    }
    if (completed) return booked;

    auto state = db.one("SELECT status FROM journal_entries WHERE id = ?", {**original});
    if (!state) return internal(state.error());
    if (!*state || (*state)->text(0) != "posted") return booked;  // reversed by hand already
    if (sale.status == "voided") {
        auto n = counted(
            reverse_journal(db, feed, org_id, **original,
                            Reversal{.entry_date = day_of(sale.voided_at, now_iso, sale.timezone),
                                     .description = "Void " + sale.number},
                            now_ms));
        if (!n) return n;
        return booked + *n;
    }
    // A refund keeps the sale on its day and books the money going back on the refund's day.
    auto lines = db.all(
        "SELECT account_code, debit, credit, description FROM journal_entry_lines WHERE "
        "journal_id = ? ORDER BY sort_order, rowid",
        {**original});
    if (!lines) return internal(lines.error());
    // SaleState has no refund time, so the entry is dated by now_iso. The ':refund' suffix keeps
    // its key apart from the original's, and unbooked_sales searches for exactly that key.
    JournalDraft refund{.outlet_id = sale.outlet_id,
                        .entry_date = day_of(std::nullopt, now_iso, sale.timezone),
                        .description = "Refund " + sale.number,
                        .source_type = std::string(SALE_SOURCE),
                        .source_id = sale_id + ":refund",
                        .reversal_of = **original};
    // Columns 1 and 2 are debit and credit and go in swapped: a debit of 111000 to a payment
    // account becomes a credit of 111000. Working from the stored lines rather than the sale
    // mirrors what was booked, even if the sale's payments or items changed later.
    for (const auto& l : *lines)
        refund.lines.push_back({l.text(0), l.real(2), l.real(1), l.opt_text(3).value_or("")});
    auto n = counted(book_journal(db, feed, org_id, refund, now_ms));
    if (!n) return n;
    return booked + *n;
}

Result<void> book_pushed_sales(Db& db, ChangeFeed& feed, const std::string& org_id,
                               const json& changes, const std::string& now_iso) {
    // A set, because one push can carry a sale together with its items and payments; book_sale
    // then runs once per sale, after all the changes are read.
    std::set<std::string> sales;
    for (const auto& c : changes) {
        if (!c.is_object()) continue;
        const std::string table =
            c.value("table_name", json()).is_string() ? c["table_name"].get<std::string>() : "";
        if (table == "transactions") {
            if (c.value("record_id", json()).is_string())
                sales.insert(c["record_id"].get<std::string>());
            continue;
        }
        if (table != "payments" && table != "transaction_items") continue;
        json data = c.value("change_data", json());
        // change_data is taken as an object or as JSON text. Parsing with exceptions off gives a
        // discarded value for bad text, which fails is_object, so that change is skipped.
        if (data.is_string()) data = json::parse(data.get<std::string>(), nullptr, false);
        if (data.is_object() && data.value("transaction_id", json()).is_string())
            sales.insert(data["transaction_id"].get<std::string>());
    }
    for (const auto& id : sales)
        if (auto r = book_sale(db, feed, org_id, id, now_iso); !r) return fail(r.error().message);
    return {};
}

std::expected<std::vector<std::string>, HttpError> unbooked_sales(
    Db& db, const std::string& org_id, const std::vector<std::string>& outlets) {
    std::vector<std::string> out;
    if (outlets.empty()) return out;
    std::string in;
    // The organisation must stay first, since the query names it ?1. SQLite numbers each plain ?
    // one above the highest so far, so two outlets give "?, ?" bound as 2 and 3.
    SqlArgs args{org_id};
    for (const auto& o : outlets) {
        in += in.empty() ? "?" : ", ?";
        args.emplace_back(o);
    }
    // Paid in full with the payments that took the sale's state; a journal under the key of
    // what the state still needs is missing.
    auto rows = db.all(
        "SELECT t.id FROM transactions t WHERE t.org_id = ?1 AND t.outlet_id IN (" + in +
            ") AND (t.status = 'completed' OR (t.status IN ('voided', 'refunded') AND "
            "t.completed_at IS NOT NULL)) AND (SELECT COALESCE(SUM(ROUND(p.amount)), 0) FROM "
            "payments p WHERE p.transaction_id = t.id AND p.amount > 0 AND p.status IN "
            "('completed', t.status)) >= ROUND(t.total) AND NOT EXISTS (SELECT 1 FROM "
            "journal_entries j WHERE j.org_id = t.org_id AND j.source_type = 'pos_sale' AND "
            "j.source_id = t.id || CASE t.status WHEN 'voided' THEN ':reversal' WHEN 'refunded' "
            "THEN ':refund' ELSE '' END) AND NOT (t.status = 'refunded' AND EXISTS (SELECT 1 FROM "
            "journal_entries j WHERE j.org_id = t.org_id AND j.source_type = 'pos_sale' AND "
            "j.source_id = t.id || ':reversal')) ORDER BY t.created_at, t.rowid",
        args);
    if (!rows) return internal(rows.error());
    for (const auto& r : *rows) out.push_back(r.text(0));
    return out;
}

std::expected<int, HttpError> backfill_sales(Services& s, const std::string& org_id,
                                             const std::vector<std::string>& outlets) {
    // The list is read before the write begins. book_sale looks at each sale afresh, so one booked
    // in between gets no second original.
    auto missing = s.store.read([&](Db& db) { return unbooked_sales(db, org_id, outlets); });
    if (!missing) return std::unexpected(missing.error());
    if (missing->empty()) return 0;
    const std::string now = iso_utc(s.now());
    return write_with_feed(s, org_id,
                           [&](Db& db, ChangeFeed& feed) -> std::expected<int, HttpError> {
                               int booked = 0;
                               for (const auto& id : *missing) {
                                   auto n = book_sale(db, feed, org_id, id, now);
                                   if (!n) return n;
                                   booked += *n;
                               }
                               return booked;
                           });
}

}  // namespace quilby::server
