// Periodic adjusting journals from fixed templates: depreciation, accruals, prepayments and
// unearned revenue, dated the last day of their month, optionally with a reversing draft on
// the first day of the next.
#include <fmt/format.h>

#include <array>

#include "accounting/chart.hpp"
#include "accounting/days.hpp"
#include "accounting/posting.hpp"
#include "accounting/requests.hpp"
#include "accounting/routes.hpp"
#include "api/cashier_common.hpp"
#include "core/crypto.hpp"

namespace quilby::server {
namespace {

// Offers a table of adjustment templates and books a chosen one as a journal of two equal lines.
// Both handlers pass through book_scope for this screen before doing anything else. Creation looks
// the template up by key, checks the request's fields, then resolves the two accounts and books
// the journal inside one write callback. A wanted reversal is booked in that same callback, from
// the same accounts and value.
constexpr std::string_view SCREEN = "journals";

// A side is a fixed account, or one the user picks: an expense, or an income account.
struct Side {
    std::string_view code;  // empty: picked
    // Read only when code is empty; it decides which account types are accepted.
    std::string_view pick;  // "expense" or "revenue"
};

// The label also serves as the text of the journal lines and as part of the default description.
// When supports_reverse is false, a request's wish for a reversal has no effect.
struct Template {
    std::string_view key, label, description, example;
    bool supports_reverse;
    Side debit, credit;
};

// The key is what a request sends back to choose a template, so keys must stay unique.
// Depreciation fixes both accounts; the other four fix one side and leave the other to the user.
constexpr std::array<Template, 5> TEMPLATES{{
    {"depreciation",
     "Penyusutan Aset Tetap",
     "Beban penyusutan bulanan aset tetap (metode garis lurus).",
     "Mesin kopi Rp 24 jt, umur 4 tahun → Rp 500 rb/bulan",
     false,
     {account::DEPRECIATION, ""},
     {account::ACCUMULATED_DEPRECIATION, ""}},
    {"accrued_expense",
     "Beban Akrual",
     "Beban bulan ini yang tagihannya belum datang atau belum dibayar.",
     "Listrik bulan ini yang ditagih bulan depan",
     true,
     {"", "expense"},
     {account::ACCRUED_EXPENSE, ""}},
    {"accrued_revenue",
     "Pendapatan Akrual",
     "Pendapatan bulan ini yang belum ditagih ke pelanggan.",
     "Katering kantor bulan ini yang ditagih bulan depan",
     true,
     {account::ACCRUED_REVENUE, ""},
     {"", "revenue"}},
    {"prepaid_expense",
     "Amortisasi Beban Dibayar di Muka",
     "Bagian bulan ini dari sewa, asuransi atau langganan yang dibayar di muka.",
     "Sewa setahun Rp 24 jt dibayar di muka → Rp 2 jt/bulan",
     false,
     {"", "expense"},
     {account::PREPAID_EXPENSE, ""}},
    {"unearned_revenue",
     "Pengakuan Pendapatan Diterima di Muka",
     "Bagian uang muka pelanggan yang sudah menjadi pendapatan bulan ini.",
     "Paket langganan 3 bulan dibayar di muka → sepertiga per bulan",
     false,
     {account::UNEARNED_REVENUE, ""},
     {"", "revenue"}},
}};

// Indexed by month - 1, so month 2 gives Februari.
constexpr std::array<std::string_view, 12> MONTHS{"Januari",   "Februari", "Maret",    "April",
                                                  "Mei",       "Juni",     "Juli",     "Agustus",
                                                  "September", "Oktober",  "November", "Desember"};

// Writes exactly one of the two keys, so a client can tell a fixed account from a choice by which
// key is present.
json side_json(const Side& side) {
    if (!side.code.empty()) return {{"code", side.code}};
    return {{"pick", side.pick}};
}

Outcome list_templates(Services& s, Exchange& ex, const Principal& p) {
    // The scope serves here only as an access check; the list is the same whatever it holds.
    if (auto scope = book_scope(s, ex, p, {SCREEN}); !scope) return std::unexpected(scope.error());
    json data = json::array();
    for (const auto& t : TEMPLATES)
        data.push_back({{"key", t.key},
                        {"label", t.label},
                        {"description", t.description},
                        {"example", t.example},
                        {"supports_reverse", t.supports_reverse},
                        {"debit", side_json(t.debit)},
                        {"credit", side_json(t.credit)}});
    return Reply::of({{"data", data}});
}

// The side's account: the template's own, or the one picked, which must be of the kind asked.
std::expected<std::string, HttpError> account_of(Db& db, const std::string& org_id,
                                                 const Side& side, const std::string& picked,
                                                 std::string_view name) {
    // A fixed account wins over anything the request sent for this side, and is returned without a
    // lookup in the chart.
    if (!side.code.empty()) return std::string(side.code);
    if (picked.empty()) return unprocessable(fmt::format("Pilih akun {}", name));
    // The search is bound to the organisation and to active accounts, so an unknown code, an
    // inactive one and one that exists only in another organisation all get the same answer.
    auto row = db.one(
        "SELECT account_type FROM chart_of_accounts WHERE org_id = ? AND code = ? AND is_active = "
        "1",
        {org_id, picked});
    // The result has two layers: a failed query is an internal error, while a query that found no
    // row is the user's mistake.
    if (!row) return internal(row.error());
    if (!*row) return unprocessable("Akun " + picked + " tidak ditemukan atau tidak aktif");
    const std::string type = (*row)->text(0);
    // An account of type other_income fits a revenue pick but not an expense pick.
    const bool fits =
        side.pick == "expense" ? type == "expense" : type == "revenue" || type == "other_income";
    if (!fits)
        return unprocessable(
            "Akun " + picked +
            (side.pick == "expense" ? " bukan akun beban" : " bukan akun pendapatan"));
    return picked;
}

Outcome create_adjustment(Services& s, Exchange& ex, const Principal& p) {
    auto scope = book_scope(s, ex, p, {SCREEN});
    if (!scope) return std::unexpected(scope.error());
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    const std::string key = text_of(*body, "template_key");
    const Template* tpl = nullptr;
    // Runs through the whole table without stopping, which gives the one match because the keys
    // differ.
    for (const auto& t : TEMPLATES)
        if (t.key == key) tpl = &t;
    if (!tpl) return unprocessable("Jenis penyesuaian tidak dikenal");
    auto year = optional_int(*body, "period_year");
    auto month = optional_int(*body, "period_month");
    auto amount = optional_number(*body, "amount");
    auto note = optional_text(*body, "description");
    auto reverse = optional_bool(*body, "auto_reverse_next_period");
    auto post_now = optional_bool(*body, "post_now");
    auto debit_code = optional_text(*body, "debit_account_code");
    auto credit_code = optional_text(*body, "credit_account_code");
    // These checks catch fields that could not be read. A field that is merely absent passes here
    // and shows up as an empty inner value, which the range checks below refuse for year, month
    // and amount.
    if (!year) return std::unexpected(year.error());
    if (!month) return std::unexpected(month.error());
    if (!amount) return std::unexpected(amount.error());
    // The loops go by pointer to avoid copies, and are split in two because a braced list needs
    // elements of one type.
    for (const auto* f : {&note, &debit_code, &credit_code})
        if (!*f) return std::unexpected(f->error());
    for (const auto* f : {&reverse, &post_now})
        if (!*f) return std::unexpected(f->error());
    if (!*year || **year < 2000 || **year > 2100) return unprocessable("Tahun tidak valid");
    if (!*month || **month < 1 || **month > 12) return unprocessable("Bulan harus 1-12");
    // Rounds before comparing, as the booked value is rounded too: 0.4 becomes 0 and is refused,
    // 0.5 becomes 1 and passes.
    if (!*amount || std::round(**amount) <= 0) return unprocessable("Nominal harus lebih dari 0");
    auto outlet = new_entry_outlet(*scope, p);
    if (!outlet) return std::unexpected(outlet.error());

    // The range check on the month above keeps this index within the table.
    const std::string month_name(MONTHS.at(**month - 1));
    // Both dates derive from this day: for 2025 and 2 it is 2025-02-01, which leads to an entry on
    // 2025-02-28 and a reversal on 2025-03-01.
    const std::string first = fmt::format("{:04}-{:02}-01", **year, **month);
    // A missing note and an empty one both get the default, such as "Penyesuaian — Beban Akrual
    // Februari 2025".
    const std::string description =
        note->value_or("").empty()
            ? fmt::format("Penyesuaian — {} {} {}", tpl->label, month_name, **year)
            : **note;
    // Asking for a reversal on a template without support is not an error; the journal is booked
    // alone.
    const bool with_reversal = tpl->supports_reverse && reverse->value_or(false);
    auto made = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            // The accounts are resolved with the same database handle that books the journal. The
            // last argument only fills the message shown when no account was picked.
            auto debit = account_of(db, p.org_id, tpl->debit, debit_code->value_or(""), "debit");
            if (!debit) return std::unexpected(debit.error());
            auto credit =
                account_of(db, p.org_id, tpl->credit, credit_code->value_or(""), "kredit");
            if (!credit) return std::unexpected(credit.error());
            // A picked code could name the template's own fixed account, and the journal would
            // then debit and credit one account by the same amount.
            if (*debit == *credit) return unprocessable("Akun debit dan kredit harus berbeda");
            const double value = std::round(**amount);
            // Ties the pair together: the journal uses this id as its source, and the reversal
            // uses it with a suffix, so the two source ids stay distinct.
            const std::string source = random_uuid();
            // Both lines carry the same rounded value, so debit equals credit: an amount of
            // 150000.4 puts 150000 on each side.
            const JournalDraft draft{.outlet_id = *outlet,
                                     .entry_date = month_end(first),
                                     .description = description,
                                     .source_type = "adjustment",
                                     .source_id = source,
                                     .is_auto = false,
                                     .post = post_now->value_or(false),
                                     .created_by = p.user_id,
                                     .lines = {{*debit, value, 0, std::string(tpl->label)},
                                               {*credit, 0, value, std::string(tpl->label)}}};
            auto booked = book_journal(db, feed, p.org_id, draft, s.now());
            if (!booked) return std::unexpected(booked.error());
            // Read back through the same handle, so the reply shows the journal as stored and not
            // as drafted.
            auto journal = read_journal(db, p.org_id, booked->id);
            if (!journal || !*journal) return internal("journal vanished");
            json out = {{"journal", **journal}};
            // Without a reversal the reply has no "reversal" key at all.
            if (!with_reversal) return out;
            // Accruals are undone at the start of the next month, when the real bill arrives.
            const JournalDraft undo{.outlet_id = *outlet,
                                    .entry_date = month_start(first, 1),
                                    .description = "Pembalik otomatis — " + description,
                                    .source_type = "adjustment",
                                    .source_id = source + ":reversal",
                                    .is_auto = true,
                                    .post = false,
                                    .created_by = p.user_id,
                                    .reversal_of = booked->id,
                                    .lines = {{*debit, 0, value, std::string(tpl->label)},
                                              {*credit, value, 0, std::string(tpl->label)}}};
            // Has to follow the first booking, whose id it refers to. The lines keep their
            // accounts and value but swap columns, and the entry stays a draft even when post_now
            // posted the original.
            auto reversal = book_journal(db, feed, p.org_id, undo, s.now());
            if (!reversal) return std::unexpected(reversal.error());
            auto read = read_journal(db, p.org_id, reversal->id);
            if (!read || !*read) return internal("journal vanished");
            out["reversal"] = **read;
            return out;
        });
    if (!made) return std::unexpected(made.error());
    return Reply::of(*made, 201);
}

}  // namespace

void register_adjustment_routes(Api& api) {
    api.authed({
        {http::verb::get, "/accounting/adjustment-templates", list_templates},
        {http::verb::post, "/accounting/adjustments", create_adjustment},
    });
}

}  // namespace quilby::server
