/*
 * Shared steps for documents kept per outlet: numbering them, checking a written reason, checking
 * access to a screen, and listing them a page at a time. Callers supply the table, column and SQL
 * fragments as text that goes straight into the query, while values are bound as arguments.
 * Failures come back as HttpError for the caller to pass on.
 */
#include "catalogue/stock_documents.hpp"

#include <fmt/format.h>

#include "api/cashier_common.hpp"
#include "api/menu_rules.hpp"
#include "core/time_text.hpp"
#include "http/fields.hpp"

namespace quilby::server {

std::expected<std::string, HttpError> next_document_code(Db& db, std::string_view table,
                                                         std::string_view prefix,
                                                         const std::string& org_id,
                                                         const std::string& outlet_id,
                                                         int64_t now_ms, std::string_view column) {
    auto outlet = db.one("SELECT code, timezone FROM outlets WHERE id = ? AND org_id = ?",
                         {outlet_id, org_id});
    if (!outlet) return internal(outlet.error());
    if (!*outlet) return not_found("Outlet tidak ditemukan");
    // The day is worked out with the outlet's own timezone. Prefix SO, outlet code A1 and
    // 2025-01-31 give the stem "SO-A1-20250131-".
    std::string day = business_date(now_ms, (*outlet)->text(1));
    std::erase(day, '-');
    const std::string stem = fmt::format("{}-{}-{}-", prefix, (*outlet)->text(0), day);
    // The highest number of the day's codes numbers the next one, so a deleted document's
    // number is never given twice.
    auto last =
        db.one(fmt::format("SELECT COALESCE(MAX(CAST(substr({0}, ?) AS INTEGER)), 0) "
                           "FROM {1} WHERE org_id = ? AND {0} LIKE ? ESCAPE '\\'",
                           column, table),
               {static_cast<int64_t>(stem.size() + 1), org_id, like_pattern(stem).substr(1)});
    // That stem has 15 characters, so the number is read from position 16. The cast compares
    // numbers, not text, which keeps 1000 above 999. No codes yet gives 001, 007 is followed by
    // 008, and 999 by 1000, as the padding is only a minimum width.
    if (!last) return internal(last.error());
    return fmt::format("{}{:03}", stem, (*last)->integer(0) + 1);
}

std::expected<std::string, HttpError> reason_field(const json& body) {
    const auto it = body.find("reason");
    // Absent and null pass this test and are left to the length check; a number or a list is
    // refused here.
    if (it != body.end() && !it->is_null() && !it->is_string())
        return bad_request("reason harus berupa teks");
    const std::string reason = trim(text_of(body, "reason"));
    size_t characters = 0;
    // Counts UTF-8 characters by skipping continuation bytes: "éa" is three bytes but two
    // characters, so it is too short.
    for (const unsigned char c : reason) characters += (c & 0xC0) != 0x80;
    if (characters < 3) return unprocessable("Alasan minimal 3 karakter");
    return reason;
}

std::expected<void, HttpError> screen_open(Db& db, const Principal& p, std::string_view screen) {
    auto ok = screen_allowed(db, p, screen);
    if (!ok) return std::unexpected(ok.error());
    if (!*ok) return forbidden("Anda tidak punya akses ke halaman ini");
    return {};
}

std::expected<json, HttpError> newest_first(Db& db, const DocumentList& list,
                                            const Paging& paging) {
    // The count sees only the table and its alias, so list.where must not refer to tables that
    // list.select joins. It also needs its own leading space, as it follows the alias directly.
    auto total = db.one(
        fmt::format("SELECT COUNT(*) FROM {} {}{}", list.table, list.alias, list.where), list.args);
    if (!total) return internal(total.error());
    SqlArgs page = list.args;
    page.emplace_back(paging.per_page);
    page.emplace_back(paging.offset());
    // rowid settles equal creation times, with the later insert usually first.
    auto rows =
        db.all(fmt::format("{}{} ORDER BY {}.created_at DESC, {}.rowid DESC LIMIT ? OFFSET ?",
                           list.select, list.where, list.alias, list.alias),
               page);
    if (!rows) return internal(rows.error());
    json data = json::array();
    for (const auto& r : *rows) data.push_back(list.to_json(r));
    return paged(std::move(data), (*total)->integer(0), paging);
}

json text_or_null(const Row& r, size_t i) { return r.null(i) ? json() : json(r.text(i)); }

json number_or_null(const Row& r, size_t i) { return r.null(i) ? json() : money_json(r.real(i)); }

}  // namespace quilby::server
