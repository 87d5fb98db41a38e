#include "api/sync_tables.hpp"

#include <array>
#include <cmath>
#include <limits>

namespace quilby::server {
namespace {

using K = ColumnKind;
using json = nlohmann::json;

constexpr SyncColumn CATEGORIES[] = {{"id", K::text, REQUIRED},   {"org_id", K::text, REQUIRED},
                                     {"parent_id", K::text},      {"name", K::text, REQUIRED},
                                     {"slug", K::text},           {"color", K::text},
                                     {"icon", K::text},           {"sort_order", K::integer, "0"},
                                     {"is_active", K::flag, "1"}, {"created_at", K::text}};
constexpr SyncColumn PRODUCTS[] = {{"id", K::text, REQUIRED},
                                   {"org_id", K::text, REQUIRED},
                                   {"category_id", K::text},
                                   {"name", K::text, REQUIRED},
                                   {"description", K::text},
                                   {"image_url", K::text},
                                   {"barcode", K::text},
                                   {"product_type", K::text, "physical"},
                                   {"attributes", K::json_text, "{}"},
                                   {"is_active", K::flag, "1"},
                                   {"created_at", K::text},
                                   {"updated_at", K::text}};
constexpr SyncColumn PRODUCT_VARIANTS[] = {{"id", K::text, REQUIRED},
                                           {"product_id", K::text, REQUIRED},
                                           {"sku", K::text},
                                           {"variant_name", K::text},
                                           {"price", K::real, "0"},
                                           {"cost", K::real, "0"},
                                           {"online_price", K::real},
                                           {"compare_price", K::real},
                                           {"weight", K::real},
                                           {"barcode", K::text},
                                           {"modifiers", K::json_text, "[]"},
                                           {"is_default", K::flag, "0"},
                                           {"sort_order", K::integer, "0"},
                                           {"is_active", K::flag, "1"},
                                           {"created_at", K::text}};
constexpr SyncColumn CUSTOMERS[] = {{"id", K::text, REQUIRED},
                                    {"org_id", K::text, REQUIRED},
                                    {"name", K::text},
                                    {"phone", K::text},
                                    {"email", K::text},
                                    {"birth_date", K::text},
                                    {"gender", K::text},
                                    {"address", K::text},
                                    {"tier", K::text, "bronze"},
                                    {"total_points", K::integer, "0"},
                                    {"total_spent", K::real, "0"},
                                    {"total_visits", K::integer, "0"},
                                    {"preferences", K::json_text, "{}"},
                                    {"tags", K::json_text, "[]"},
                                    {"first_visit_at", K::text},
                                    {"last_visit_at", K::text},
                                    {"created_at", K::text},
                                    {"updated_at", K::text}};
constexpr SyncColumn INVENTORY_ITEMS[] = {{"id", K::text, REQUIRED},
                                          {"variant_id", K::text, REQUIRED},
                                          {"outlet_id", K::text, REQUIRED},
                                          {"quantity", K::real, "0"},
                                          {"reserved_qty", K::real, "0"},
                                          {"min_stock", K::real, "0"},
                                          {"max_stock", K::real},
                                          {"reorder_point", K::real},
                                          {"reorder_qty", K::real},
                                          {"unit", K::text, "pcs"},
                                          {"location", K::text},
                                          {"last_counted_at", K::text},
                                          {"updated_at", K::text}};
constexpr SyncColumn SHIFTS[] = {
    {"id", K::text, REQUIRED},         {"outlet_id", K::text, REQUIRED},
    {"user_id", K::text, REQUIRED},    {"device_id", K::text},
    {"started_at", K::text, NOW},      {"ended_at", K::text},
    {"status", K::text, "open"},       {"opening_cash", K::real, "0"},
    {"closing_cash", K::real},         {"expected_cash", K::real},
    {"cash_difference", K::real},      {"total_transactions", K::integer, "0"},
    {"total_revenue", K::real, "0"},   {"total_voids", K::integer, "0"},
    {"total_discounts", K::real, "0"}, {"notes", K::text},
    {"created_at", K::text, NOW}};
constexpr SyncColumn TRANSACTIONS[] = {{"id", K::text, REQUIRED},
                                       {"org_id", K::text, REQUIRED},
                                       {"outlet_id", K::text, REQUIRED},
                                       {"device_id", K::text},
                                       {"user_id", K::text, REQUIRED},
                                       {"customer_id", K::text},
                                       {"transaction_number", K::text, REQUIRED},
                                       {"status", K::text, "pending"},
                                       {"type", K::text, "sale"},
                                       {"subtotal", K::real, "0"},
                                       {"discount_amount", K::real, "0"},
                                       {"discount_type", K::text},
                                       {"discount_reason", K::text},
                                       {"tax_amount", K::real, "0"},
                                       {"service_charge", K::real, "0"},
                                       {"rounding", K::real, "0"},
                                       {"total", K::real, "0"},
                                       {"table_number", K::text},
                                       {"table_id", K::text},
                                       {"guest_count", K::integer},
                                       {"order_type", K::text},
                                       {"notes", K::text},
                                       {"source", K::text, "pos"},
                                       {"crdt_clock", K::integer, "0"},
                                       {"hlc_timestamp", K::integer, "0"},
                                       {"is_synced", K::integer, "0"},
                                       {"integrity_hash", K::text},
                                       {"created_at", K::text, NOW},
                                       {"completed_at", K::text},
                                       {"voided_at", K::text},
                                       {"voided_by", K::text},
                                       {"void_reason", K::text}};
constexpr SyncColumn TRANSACTION_ITEMS[] = {{"id", K::text, REQUIRED},
                                            {"transaction_id", K::text, REQUIRED},
                                            {"variant_id", K::text},
                                            {"product_name", K::text, ""},
                                            {"variant_name", K::text},
                                            {"quantity", K::real, "1"},
                                            {"unit_price", K::real, "0"},
                                            {"discount_amount", K::real, "0"},
                                            {"tax_amount", K::real, "0"},
                                            {"total", K::real, "0"},
                                            {"cost", K::real},
                                            {"applied_modifiers", K::json_text, "[]"},
                                            {"notes", K::text},
                                            {"is_returned", K::flag, "0"},
                                            {"returned_qty", K::real, "0"},
                                            {"sort_order", K::integer, "0"}};
constexpr SyncColumn PAYMENTS[] = {{"id", K::text, REQUIRED},
                                   {"transaction_id", K::text, REQUIRED},
                                   {"method", K::text, REQUIRED},
                                   {"amount", K::real, "0"},
                                   {"received_amount", K::real},
                                   {"change_amount", K::real},
                                   {"reference_id", K::text},
                                   {"approval_code", K::text},
                                   {"status", K::text, "completed"},
                                   {"gateway_name", K::text},
                                   {"gateway_response", K::json_text, "{}"},
                                   {"card_last_four", K::text},
                                   {"card_brand", K::text},
                                   {"settlement_status", K::text},
                                   {"settled_at", K::text},
                                   {"created_at", K::text, NOW}};
constexpr SyncColumn CHART_OF_ACCOUNTS[] = {{"id", K::text, REQUIRED},
                                            {"org_id", K::text, REQUIRED},
                                            {"code", K::text, REQUIRED},
                                            {"name", K::text, REQUIRED},
                                            {"account_type", K::text, REQUIRED},
                                            {"parent_code", K::text},
                                            {"normal_balance", K::text, "debit"},
                                            {"description", K::text},
                                            {"is_system", K::flag, "1"},
                                            {"is_active", K::flag, "1"},
                                            {"created_at", K::text},
                                            {"updated_at", K::text}};
constexpr SyncColumn JOURNAL_ENTRIES[] = {{"id", K::text, REQUIRED},
                                          {"org_id", K::text, REQUIRED},
                                          {"outlet_id", K::text},
                                          {"entry_number", K::text, REQUIRED},
                                          {"entry_date", K::text, REQUIRED},
                                          {"description", K::text},
                                          {"source_type", K::text},
                                          {"source_id", K::text},
                                          {"status", K::text, "draft"},
                                          {"total_debit", K::real, "0"},
                                          {"total_credit", K::real, "0"},
                                          {"is_auto", K::flag, "1"},
                                          {"reversed_by", K::text},
                                          {"reversal_of", K::text},
                                          {"created_by", K::text},
                                          {"posted_by", K::text},
                                          {"posted_at", K::text},
                                          {"created_at", K::text, NOW}};
constexpr SyncColumn JOURNAL_ENTRY_LINES[] = {{"id", K::text, REQUIRED},
                                              {"journal_id", K::text, REQUIRED},
                                              {"account_code", K::text, REQUIRED},
                                              {"account_name", K::text, ""},
                                              {"debit", K::real, "0"},
                                              {"credit", K::real, "0"},
                                              {"description", K::text},
                                              {"sort_order", K::integer, "0"}};
constexpr SyncColumn CASH_TRANSACTIONS[] = {
    {"id", K::text, REQUIRED},        {"org_id", K::text, REQUIRED},
    {"outlet_id", K::text},           {"transaction_type", K::text, REQUIRED},
    {"category", K::text, "lainnya"}, {"amount", K::real, "0"},
    {"description", K::text},         {"payment_method", K::text, "cash"},
    {"reference_number", K::text},    {"account_code", K::text},
    {"transaction_date", K::text},    {"journal_id", K::text},
    {"status", K::text, "posted"},    {"approved_by", K::text},
    {"approved_at", K::text},         {"created_by", K::text},
    {"is_synced", K::integer, "0"},   {"hlc_timestamp", K::integer},
    {"created_at", K::text, NOW},     {"updated_at", K::text, NOW}};
constexpr SyncColumn FISCAL_PERIODS[] = {{"id", K::text, REQUIRED},
                                         {"org_id", K::text, REQUIRED},
                                         {"name", K::text, REQUIRED},
                                         {"period_type", K::text, REQUIRED},
                                         {"start_date", K::text, REQUIRED},
                                         {"end_date", K::text, REQUIRED},
                                         {"status", K::text, "open"},
                                         {"closed_by", K::text},
                                         {"closed_at", K::text},
                                         {"created_at", K::text, NOW}};
constexpr SyncColumn TAX_SUMMARIES[] = {{"id", K::text, REQUIRED},
                                        {"org_id", K::text, REQUIRED},
                                        {"period_id", K::text},
                                        {"tax_type", K::text, REQUIRED},
                                        {"period_month", K::integer, REQUIRED},
                                        {"period_year", K::integer, REQUIRED},
                                        {"gross_revenue", K::real, "0"},
                                        {"taxable_amount", K::real, "0"},
                                        {"tax_amount", K::real, "0"},
                                        {"tax_paid", K::real, "0"},
                                        {"tax_due", K::real, "0"},
                                        {"status", K::text, "calculated"},
                                        {"filed_at", K::text},
                                        {"paid_at", K::text},
                                        {"created_at", K::text, NOW},
                                        {"updated_at", K::text, NOW}};

// Parents before children, the order a device seeds them in.
const std::array<SyncTable, 15> TABLES{{
    {"categories", CATEGORIES},
    {"products", PRODUCTS},
    {"product_variants", PRODUCT_VARIANTS, true},
    {"customers", CUSTOMERS},
    {"inventory_items", INVENTORY_ITEMS, true, false, true},
    {"shifts", SHIFTS, true, false, true},
    {"transactions", TRANSACTIONS, false, false, true},
    {"transaction_items", TRANSACTION_ITEMS, true, true, true},
    {"payments", PAYMENTS, true, true, true},
    {"chart_of_accounts", CHART_OF_ACCOUNTS},
    {"journal_entries", JOURNAL_ENTRIES, false, false, true},
    {"journal_entry_lines", JOURNAL_ENTRY_LINES, true},
    {"cash_transactions", CASH_TRANSACTIONS, false, false, true},
    {"fiscal_periods", FISCAL_PERIODS},
    {"tax_summaries", TAX_SUMMARIES},
}};

constexpr std::array<std::string_view, 2> CONFIG_SYNCED{"fnb_tables", "promotions"};

SqlValue fallback_value(const SyncColumn& c, const std::string& now_iso) {
    if (c.fallback == nullptr || c.fallback == REQUIRED) return nullptr;
    if (c.fallback == NOW) return now_iso;
    switch (c.kind) {
        case K::integer:
        case K::flag:
            return static_cast<int64_t>(std::stoll(c.fallback));
        case K::real:
            return std::stod(c.fallback);
        default:
            return std::string(c.fallback);
    }
}

std::string insert_sql(const SyncTable& t) {
    std::string names, marks, updates;
    auto add = [&](std::string_view name) {
        if (!names.empty()) {
            names += ", ";
            marks += ", ";
        }
        names += name;
        marks += "?";
        if (name != "id") {
            if (!updates.empty()) updates += ", ";
            updates += std::string(name) + " = excluded." + std::string(name);
        }
    };
    for (const auto& c : t.columns) add(c.name);
    if (t.extra_org_id) add("org_id");
    if (t.extra_outlet_id) add("outlet_id");
    return "INSERT INTO " + std::string(t.name) + " (" + names + ") VALUES (" + marks +
           ") ON CONFLICT(id) DO UPDATE SET " + updates;
}

json sql_json(const SqlValue& v) {
    if (const auto* n = std::get_if<int64_t>(&v.v)) return *n;
    if (const auto* d = std::get_if<double>(&v.v)) {
        // Whole amounts go out as integers, as the devices wrote them.
        if (std::isfinite(*d) && std::trunc(*d) == *d && std::fabs(*d) < 9.0e15)
            return static_cast<int64_t>(*d);
        return *d;
    }
    if (const auto* s = std::get_if<std::string>(&v.v)) return *s;
    return nullptr;
}

}  // namespace

const SyncTable* snapshot_table(std::string_view name) {
    for (const auto& t : TABLES)
        if (t.name == name) return &t;
    return nullptr;
}

bool is_synced_table(std::string_view name) {
    if (snapshot_table(name)) return true;
    for (const auto n : CONFIG_SYNCED)
        if (n == name) return true;
    return false;
}

std::expected<SqlValue, std::string> column_value(const SyncColumn& c, const json& value) {
    if (value.is_null()) return SqlValue();
    switch (c.kind) {
        case K::text:
            if (value.is_string()) return SqlValue(value.get<std::string>());
            break;
        case K::real:
            if (value.is_number_integer() && value.is_number_unsigned())
                return SqlValue(static_cast<double>(value.get<uint64_t>()));
            if (value.is_number_integer()) return SqlValue(value.get<int64_t>());
            if (value.is_number()) return SqlValue(value.get<double>());
            break;
        case K::integer:
            if (value.is_number_unsigned() &&
                value.get<uint64_t>() <= uint64_t(std::numeric_limits<int64_t>::max()))
                return SqlValue(static_cast<int64_t>(value.get<uint64_t>()));
            if (value.is_number_integer() && !value.is_number_unsigned())
                return SqlValue(value.get<int64_t>());
            if (value.is_boolean()) return SqlValue(value.get<bool>() ? 1 : 0);
            break;
        case K::flag:
            if (value.is_boolean()) return SqlValue(value.get<bool>() ? 1 : 0);
            if (value.is_number()) return SqlValue(value.get<double>() != 0 ? 1 : 0);
            break;
        case K::json_text:
            if (value.is_string()) return SqlValue(value.get<std::string>());
            if (value.is_object() || value.is_array()) return SqlValue(value.dump());
            break;
    }
    return std::unexpected("kolom " + std::string(c.name) + " tidak valid");
}

Result<void> write_row(Db& db, const SyncTable& t, const json& row, const std::string& org_id,
                       const std::optional<std::string>& outlet_id, const std::string& now_iso) {
    SqlArgs args;
    args.reserve(t.columns.size() + 2);
    for (const auto& c : t.columns) {
        const auto it = row.find(std::string(c.name));
        if (it == row.end() || it->is_null()) {
            if (c.fallback == REQUIRED)
                return fail("kolom " + std::string(c.name) + " wajib diisi");
            args.push_back(fallback_value(c, now_iso));
            continue;
        }
        auto v = column_value(c, *it);
        if (!v) return fail(v.error());
        args.push_back(std::move(*v));
    }
    if (t.extra_org_id) args.emplace_back(org_id);
    if (t.extra_outlet_id) args.emplace_back(outlet_id);
    auto r = db.run(insert_sql(t), args);
    if (!r) return fail(r.error());
    return {};
}

std::string select_columns(const SyncTable& t) {
    std::string out = "SELECT ";
    for (size_t i = 0; i < t.columns.size(); ++i) {
        if (i) out += ", ";
        out += t.columns[i].name;
    }
    return out + " FROM " + std::string(t.name);
}

json row_json(const SyncTable& t, const Row& row) {
    json out = json::object();
    for (size_t i = 0; i < t.columns.size(); ++i)
        out[std::string(t.columns[i].name)] = sql_json(row.values.at(i));
    return out;
}

Result<std::optional<json>> read_row(Db& db, const SyncTable& t, const std::string& id) {
    auto row = db.one(select_columns(t) + " WHERE id = ?", {id});
    if (!row) return fail(row.error());
    if (!*row) return std::optional<json>{};
    return std::optional<json>(row_json(t, **row));
}

}  // namespace quilby::server
