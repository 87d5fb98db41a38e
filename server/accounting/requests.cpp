/*
 * Turns journal request bodies into lines and settles which outlet and which entry a request may
 * work on. Each function answers with a value or with the HttpError to send, and none of them
 * writes to the store. Whether debits equal credits is not checked here.
 */
#include "accounting/requests.hpp"

#include <fmt/format.h>

#include "api/cashier_common.hpp"
#include "core/time_text.hpp"

namespace quilby::server {

std::expected<std::vector<JournalLine>, HttpError> lines_of(const json& body,
                                                            const std::string& key) {
    std::vector<JournalLine> out;
    const auto list = body.find(key);
    // An absent or null list gives no lines rather than an error, so a caller that needs lines
    // must check for an empty result itself.
    if (list == body.end() || list->is_null()) return out;
    if (!list->is_array()) return bad_request(key + " harus berupa daftar");
    for (const auto& item : *list) {
        if (!item.is_object()) return bad_request(key + " harus berisi objek");
        JournalLine line;
        auto code = optional_text(item, "account_code");
        auto description = optional_text(item, "description");
        auto debit = optional_number(item, "debit");
        auto credit = optional_number(item, "credit");
        // The first bad field in this order decides the error, and the lines read before it are
        // dropped.
        if (!code) return std::unexpected(code.error());
        if (!description) return std::unexpected(description.error());
        if (!debit) return std::unexpected(debit.error());
        if (!credit) return std::unexpected(credit.error());
        line.account_code = code->value_or("");
        line.description = description->value_or("");
        line.debit = debit->value_or(0);
        line.credit = credit->value_or(0);
        out.push_back(std::move(line));
    }
    return out;
}

std::expected<std::optional<std::string>, HttpError> new_entry_outlet(const BookScope& scope,
                                                                      const Principal& p) {
    if (scope.selected) return scope.selected;
    if (!can_view_all_outlets(p)) return bad_request("Outlet belum dipilih");
    return std::optional<std::string>{};
}

std::expected<ScopedEntry, HttpError> scoped_entry(Db& db, const BookScope& scope,
                                                   const std::string& org_id,
                                                   const std::string& id) {
    // The LEFT JOIN keeps an entry that has no outlet; it gets DEFAULT_TIMEZONE.
    auto row = db.one(
        "SELECT j.outlet_id, j.entry_number, COALESCE(o.timezone, ?) FROM journal_entries j "
        "LEFT JOIN outlets o ON o.id = j.outlet_id WHERE j.id = ? AND j.org_id = ?",
        {std::string(DEFAULT_TIMEZONE), id, org_id});
    if (!row) return internal(row.error());
    // An entry without an outlet reaches covers() as an empty optional, so the scope decides on it
    // too.
    if (!*row || !scope.covers((*row)->opt_text(0))) return not_found("Jurnal tidak ditemukan");
    return ScopedEntry{(*row)->opt_text(0), (*row)->text(1), (*row)->text(2)};
}

}  // namespace quilby::server
