// The promotions page: the organisation's promotions (list, create, change, delete) and the
// history of their use. Every write passes the approval gate and enters the synced
// `promotions` feed, so the cashiers' devices pull it; usage rows outlive their promotion.
#include <algorithm>
#include <cmath>

#include "api/api.hpp"
#include "api/approval_guard.hpp"
#include "api/cashier_common.hpp"
#include "api/change_feed.hpp"
#include "api/paging.hpp"
#include "cashier/cashier_tables.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "customers/promotion_code.hpp"
#include "customers/routes.hpp"

namespace quilby::server {
namespace {

// Limits compared with text_length in check(), the code after promo_code_form has been applied to
// it.
constexpr size_t MAX_CODE = 50;
constexpr size_t MAX_NAME = 200;
constexpr size_t MAX_DESCRIPTION = 2000;
// Columns that a stored row may hold as JSON text; with_lists turns them into arrays before
// anything else here uses them.
constexpr std::array<std::string_view, 3> ID_LISTS{"target_ids", "bundle_variant_ids",
                                                   "target_outlets"};
// Stored as 0 or 1 and shown as booleans. promotion_json converts one way, save() back again
// before writing.
constexpr std::array<std::string_view, 2> FLAGS{"is_stackable", "is_active"};

// How read_key treats a value. Kinds of the same type differ mainly in what null becomes: `amount`
// gives 0 and `amount_or_null` stays null. A new kind needs its own case in read_key, or its
// values end at the final 400.
enum class Kind {
    name,
    text,
    code,
    start,
    end,
    choice,
    amount,
    amount_or_null,
    count_or_null,
    whole,
    flag,
    ids
};
// `name` serves as the key in the request body and in the row alike.
struct Key {
    const char* name;
    Kind kind;
};
// The keys a request may set. save() copies nothing else from the body, so an id, org_id or
// created_at sent along has no effect. The size must match the entries: a spare slot would hold a
// null name.
constexpr std::array<Key, 21> KEYS{{{"name", Kind::name},
                                    {"description", Kind::text},
                                    {"discount_type", Kind::choice},
                                    {"discount_value", Kind::amount},
                                    {"min_purchase", Kind::amount},
                                    {"max_discount", Kind::amount_or_null},
                                    {"promo_code", Kind::code},
                                    {"start_date", Kind::start},
                                    {"end_date", Kind::end},
                                    {"max_usage_total", Kind::count_or_null},
                                    {"max_usage_per_customer", Kind::count_or_null},
                                    {"is_stackable", Kind::flag},
                                    {"applies_to", Kind::choice},
                                    {"target_ids", Kind::ids},
                                    {"buy_qty", Kind::count_or_null},
                                    {"get_qty", Kind::count_or_null},
                                    {"get_variant_id", Kind::text},
                                    {"bundle_variant_ids", Kind::ids},
                                    {"bundle_price", Kind::amount_or_null},
                                    {"is_active", Kind::flag},
                                    {"priority", Kind::whole}}};

std::expected<json, HttpError> whole_number(const std::string& key, const json& v) {
    if (!v.is_number()) return bad_request(key + " harus angka");
    const double d = v.get<double>();
    // 3.0 passes and becomes 3, while 2.5 is refused. The bound of 1e15 is below 2^53, where a
    // double still holds every whole number exactly, and keeps the cast within int64_t.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 1e15)
        return bad_request(key + " harus bilangan bulat");
    return json(static_cast<int64_t>(d));
}

// One sent key as the row stores it; a value of the wrong type is a 400.
std::expected<json, HttpError> read_key(const Key& k, const json& v, const std::string& today) {
    const std::string key = k.name;
    // For texts, codes and dates a blank string means the same as null. The numeric, flag and list
    // kinds test for null alone, so a blank string there is a 400.
    const bool absent = v.is_null() || (v.is_string() && trim(v.get<std::string>()).empty());
    // Comes before the switch because the text cases call get<std::string>(), which throws on a
    // value of another type.
    if (!v.is_null() && !v.is_string() &&
        (k.kind == Kind::name || k.kind == Kind::text || k.kind == Kind::code ||
         k.kind == Kind::start || k.kind == Kind::end || k.kind == Kind::choice))
        return bad_request(key + " harus berupa teks");
    switch (k.kind) {
        case Kind::name:
        case Kind::choice:
            // Null becomes an empty string and not null, so check() can read it as text and refuse
            // it with its own message.
            return json(v.is_null() ? "" : trim(v.get<std::string>()));
        case Kind::text:
            return absent ? json() : json(trim(v.get<std::string>()));
        case Kind::code:
            // Stored in the form promo_code_form gives, which code_free later compares with
            // upper(promo_code).
            return absent ? json() : json(promo_code_form(trim(v.get<std::string>())));
        case Kind::start:
        case Kind::end: {
            // A blank start means today, a blank end means no end date.
            if (absent) return k.kind == Kind::start ? json(today) : json();
            // Only the first ten characters count, so a full timestamp is accepted and cut down to
            // its YYYY-MM-DD part.
            const std::string date = trim(v.get<std::string>()).substr(0, 10);
            if (!is_calendar_date(date)) return bad_request(key + " harus berformat YYYY-MM-DD");
            return json(date);
        }
        case Kind::amount:
        case Kind::amount_or_null:
            // A negative amount passes here; check() refuses it once the whole row is known.
            if (v.is_null()) return k.kind == Kind::amount ? json(0) : json();
            if (!v.is_number() || !std::isfinite(v.get<double>()))
                return bad_request(key + " harus angka");
            return v;
        case Kind::count_or_null:
            // Null stays null, so a missing count can be told from 0 through set().
            if (v.is_null()) return json();
            return whole_number(key, v);
        case Kind::whole:
            if (v.is_null()) return json(0);
            return whole_number(key, v);
        case Kind::flag:
            // An explicit null switches the flag off. That differs from leaving out is_active on
            // create, where save() puts 1.
            if (v.is_null()) return json(0);
            if (v.is_boolean()) return json(v.get<bool>() ? 1 : 0);
            if (v.is_number()) return json(v.get<double>() != 0 ? 1 : 0);
            return bad_request(key + " harus berupa boolean");
        case Kind::ids: {
            if (v.is_null()) return json::array();
            if (!v.is_array()) return bad_request(key + " harus berupa daftar");
            for (const auto& id : v)
                if (!id.is_string()) return bad_request(key + " harus berisi id");
            return v;
        }
    }
    // Reached only by a kind that has no case above.
    return bad_request(key + " tidak valid");
}

// A stored row with its lists as lists.
json with_lists(json row) {
    // Afterwards each of these keys holds an array. The `false` makes parse() return a discarded
    // value instead of throwing, so text that is not a JSON list ends as an empty list, as do null
    // and a missing key.
    for (const auto key : ID_LISTS) {
        const std::string k(key);
        if (row[k].is_string()) {
            json parsed = json::parse(row[k].get<std::string>(), nullptr, false);
            row[k] = parsed.is_array() ? parsed : json::array();
        } else if (!row[k].is_array()) {
            row[k] = json::array();
        }
    }
    return row;
}

// A missing key, null or a value that is not a number reads as 0, so the comparisons in check()
// need no tests of their own.
double amount(const json& row, const char* key) {
    const auto it = row.find(key);
    return it != row.end() && it->is_number() ? it->get<double>() : 0.0;
}
// True for any value but null, 0 included; amount() alone cannot tell 0 from nothing.
bool set(const json& row, const char* key) {
    const auto it = row.find(key);
    return it != row.end() && !it->is_null();
}

// The page's own checks, repeated, and what the page cannot see: a percentage above 100.
std::expected<void, HttpError> check(const json& row) {
    // value() gives the default only for a missing key and throws on null, so it relies on
    // read_key turning a null name or choice into an empty string.
    const std::string name = row.value("name", "");
    if (name.empty()) return unprocessable("Nama promosi wajib diisi");
    if (text_length(name) > MAX_NAME) return unprocessable("Nama promosi terlalu panjang");
    if (text_length(row["description"].is_string() ? row["description"].get<std::string>() : "") >
        MAX_DESCRIPTION)
        return unprocessable("Deskripsi terlalu panjang");
    const std::string type = row.value("discount_type", "");
    if (type != "percentage" && type != "fixed_amount" && type != "buy_x_get_y" && type != "bundle")
        return unprocessable("discount_type tidak dikenal");
    const std::string scope = row.value("applies_to", "");
    if (scope != "all" && scope != "category" && scope != "product")
        return unprocessable("applies_to harus all, category atau product");
    // The rules see the merged row, not just the sent keys. Switching a stored fixed_amount of
    // 5000 to percentage is refused even though discount_value was not sent.
    if (type == "percentage" || type == "fixed_amount") {
        if (amount(row, "discount_value") <= 0)
            return unprocessable("Nilai diskon harus lebih dari 0");
        if (type == "percentage" && amount(row, "discount_value") > 100)
            return unprocessable("Persentase diskon tidak boleh lebih dari 100");
    }
    if (type == "buy_x_get_y") {
        if (!set(row, "buy_qty") || amount(row, "buy_qty") <= 0)
            return unprocessable("Buy qty harus lebih dari 0");
        if (!set(row, "get_qty") || amount(row, "get_qty") <= 0)
            return unprocessable("Get qty harus lebih dari 0");
    }
    if (type == "bundle") {
        // The value is an array by now, from read_key or with_lists, so size() counts the ids.
        if (row["bundle_variant_ids"].size() < 2)
            return unprocessable("Bundle membutuhkan minimal 2 produk");
        if (!set(row, "bundle_price") || amount(row, "bundle_price") <= 0)
            return unprocessable("Harga bundle harus lebih dari 0");
    }
    // Holds for every discount type, so a negative bundle_price is refused on a percentage
    // promotion too. Unset limits read as 0 and pass.
    for (const char* key : {"min_purchase", "max_discount", "max_usage_total",
                            "max_usage_per_customer", "bundle_price"})
        if (amount(row, key) < 0) return unprocessable(std::string(key) + " tidak boleh negatif");
    if (row["promo_code"].is_string() &&
        text_length(row["promo_code"].get<std::string>()) > MAX_CODE)
        return unprocessable("Kode promo terlalu panjang");
    return {};
}

// Promotions without a code never clash. Inactive promotions still hold theirs, since the query
// does not look at is_active. `id <> ?` lets an update keep its own code; on create the fresh id
// excludes nothing.
std::expected<void, HttpError> code_free(Db& db, const std::string& org_id, const json& row) {
    if (!row["promo_code"].is_string()) return {};
    auto taken =
        db.one("SELECT 1 FROM promotions WHERE org_id = ? AND upper(promo_code) = ? AND id <> ?",
               {org_id, row["promo_code"].get<std::string>(), row["id"].get<std::string>()});
    if (!taken) return internal(taken.error());
    if (*taken) return conflict("Kode promo sudah dipakai promosi lain");
    return {};
}

// As the page reads it: lists as lists, flags as booleans, the use count from the usage rows.
json promotion_json(json row, int64_t usage) {
    row = with_lists(std::move(row));
    for (const auto key : FLAGS) {
        const std::string k(key);
        // The value may be a number or null; null shows as false.
        row[k] = row[k].is_number() && row[k].get<double>() != 0;
    }
    // Replaces whatever count the row carried with the one from the usage rows.
    row["current_usage"] = usage;
    return row;
}

// Names the columns in the table's own order, as row_json gets the result row with only the table
// to go by, and puts the usage count after them. The count is therefore at index columns.size(),
// which load() and list_promotions rely on.
std::string list_columns(const std::string& alias) {
    std::string out;
    for (const auto& c : promotions_table().columns) out += alias + "." + c.name + ", ";
    return out + "(SELECT COUNT(*) FROM promotion_usages u WHERE u.promotion_id = " + alias +
           ".id)";
}

// Asks for id and organisation together, so another organisation's promotion answers the same 404
// as one that does not exist.
std::expected<json, HttpError> load(Db& db, const std::string& org_id, const std::string& id) {
    auto row =
        db.one("SELECT " + list_columns("p") + " FROM promotions p WHERE id = ? AND org_id = ?",
               {id, org_id});
    if (!row) return internal(row.error());
    if (!*row) return not_found("Promo tidak ditemukan");
    return promotion_json(row_json(promotions_table(), **row),
                          (*row)->integer(promotions_table().columns.size()));
}

Outcome list_promotions(Services& s, Exchange& ex, const Principal& p) {
    auto paging = parse_paging(ex);
    if (!paging) return std::unexpected(paging.error());
    // The condition and `args` grow side by side; each placeholder added needs its argument at
    // once, as both queries below use them in this order.
    std::string where = " WHERE p.org_id = ?";
    SqlArgs args{p.org_id};
    if (const auto q = ex.query_value("search"); q && !trim(*q).empty()) {
        where += " AND (p.name LIKE ? ESCAPE '\\' OR p.promo_code LIKE ? ESCAPE '\\')";
        // Bound twice, once for the name and once for the code.
        args.emplace_back(like_pattern(trim(*q)));
        args.emplace_back(like_pattern(trim(*q)));
    }
    if (const auto active = ex.query_value("is_active"); active && !active->empty()) {
        // Other spellings such as "1" are a 400 and not a silently ignored filter; an empty value
        // means no filter.
        if (*active != "true" && *active != "false")
            return bad_request("is_active harus true atau false");
        where += " AND p.is_active = ?";
        args.emplace_back(*active == "true" ? 1 : 0);
    }
    return s.store.read([&](Db& db) -> Outcome {
        auto total = db.one("SELECT COUNT(*) FROM promotions p" + where, args);
        if (!total || !*total) return internal(total ? "no count" : total.error());
        // A copy, because the count query takes the filter arguments without the limit and offset.
        SqlArgs page = args;
        page.emplace_back(paging->per_page);
        page.emplace_back(paging->offset());
        // rowid settles ties in created_at, so promotions made at the same moment do not change
        // places between pages.
        auto rows = db.all("SELECT " + list_columns("p") + " FROM promotions p" + where +
                               " ORDER BY p.created_at DESC, p.rowid DESC LIMIT ? OFFSET ?",
                           page);
        if (!rows) return internal(rows.error());
        json data = json::array();
        const size_t usage_at = promotions_table().columns.size();
        for (const auto& r : *rows)
            data.push_back(promotion_json(row_json(promotions_table(), r), r.integer(usage_at)));
        return Reply::of(paged(std::move(data), (*total)->integer(0), *paging));
    });
}

// A change of `is_active` alone is the list's toggle, approved as such.
bool only_toggle(const json& body) { return body.size() == 1 && body.contains("is_active"); }

// Creates when `id` is empty and updates otherwise. The body is read and its types are checked
// before the write starts; inside it the sent keys are laid over the defaults or the stored row,
// and the result is checked as a whole, approved, written and fed.
std::expected<json, HttpError> save(Services& s, Exchange& ex, const Principal& p,
                                    const std::optional<std::string>& id) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    const std::string now = iso_utc(s.now());
    const std::string today = now.substr(0, 10);
    // Holds only the keys present in the body. A key left out keeps its stored value on update,
    // while an explicit null goes through read_key and clears or resets it.
    json sent = json::object();
    for (const auto& k : KEYS) {
        const auto it = body->find(k.name);
        if (it == body->end()) continue;
        auto v = read_key(k, *it, today);
        if (!v) return std::unexpected(v.error());
        sent[k.name] = std::move(*v);
    }
    // {"is_active": false} on an existing promotion is a toggle. Any second key, even an unknown
    // one, makes it a save, and a create is a save in every case.
    const std::string surface =
        id && only_toggle(*body) ? "promotions.toggle_active" : "promotions.save";
    return write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            json row;
            // load() gives the page's form, with lists as arrays and flags as booleans, so the
            // flags are turned back further down.
            if (id) {
                auto current = load(db, p.org_id, *id);
                if (!current) return current;
                row = std::move(*current);
            } else {
                row = {{"id", random_uuid()}, {"org_id", p.org_id}, {"created_at", now}};
                // Keys not sent are read as if null, which gives each column its empty value:
                // today for start_date, 0 for min_purchase, an empty list for target_ids.
                for (const auto& k : KEYS)
                    if (!sent.contains(k.name)) {
                        auto v = read_key(k, json(), today);
                        if (!v) return std::unexpected(v.error());
                        row[k.name] = std::move(*v);
                    }
                // Null would give these three an empty text or 0, so they get real defaults. They
                // must be set before the merge, or they would overwrite what was sent.
                row["discount_type"] = "percentage";
                row["applies_to"] = "all";
                row["is_active"] = 1;
            }
            // Sent values win over both defaults and stored values. Columns outside KEYS, such as
            // target_outlets, are carried over from the stored row.
            for (const auto& [key, value] : sent.items()) row[key] = value;
            row["updated_at"] = now;
            // The rules and the code clash come before the approval, so a request that could not
            // be saved anyway gets its real error first.
            if (auto ok = check(row); !ok) return std::unexpected(ok.error());
            if (auto ok = code_free(db, p.org_id, row); !ok) return std::unexpected(ok.error());
            if (auto ok = require_approval(db, s, p, surface); !ok)
                return std::unexpected(ok.error());
            row.erase("current_usage");
            for (const auto key : FLAGS) {
                const std::string k(key);
                // Flags carried over from load() are booleans, while those sent are already 0 or
                // 1; after this the row holds only the stored form.
                if (row[k].is_boolean()) row[k] = row[k].get<bool>() ? 1 : 0;
            }
            auto usage = db.one("SELECT COUNT(*) FROM promotion_usages WHERE promotion_id = ?",
                                {row["id"].get<std::string>()});
            if (!usage || !*usage) return internal(usage ? "no count" : usage.error());
            // The written row carries a count taken now, so the feed does not pass on an outdated
            // one. A new promotion gets 0.
            row["current_usage"] = (*usage)->integer(0);
            if (auto w = write_row(db, promotions_table(), row, p.org_id, std::nullopt, now); !w)
                return internal(w.error());
            const std::string saved = row["id"];
            if (auto f =
                    feed.row(promotions_table(), saved, id ? "update" : "insert", std::nullopt);
                !f)
                return internal(f.error());
            // Read back, so the answer has the same form as a list entry and shows what was
            // stored.
            return load(db, p.org_id, saved);
        });
}

Outcome create_promotion(Services& s, Exchange& ex, const Principal& p) {
    auto made = save(s, ex, p, std::nullopt);
    if (!made) return std::unexpected(made.error());
    return Reply::of(*made, 201);
}

Outcome update_promotion(Services& s, Exchange& ex, const Principal& p) {
    // The id comes from the path alone; one in the body is ignored.
    auto saved = save(s, ex, p, ex.params.at("id"));
    if (!saved) return std::unexpected(saved.error());
    return Reply::of(*saved);
}

// The stored row is read first because it is needed three times: to check the organisation, to
// give the usage rows their names, and to tell the feed what was removed.
Outcome delete_promotion(Services& s, Exchange& ex, const Principal& p) {
    const std::string id = ex.params.at("id");
    auto done = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            auto stored = read_row(db, promotions_table(), id);
            if (!stored) return internal(stored.error());
            // read_row looks up by id alone, so the organisation has to be compared here. A
            // foreign promotion gets the same 404 as a missing one.
            if (!*stored || (**stored).value("org_id", "") != p.org_id)
                return not_found("Promo tidak ditemukan");
            if (auto ok = require_approval(db, s, p, "promotions.delete"); !ok)
                return std::unexpected(ok.error());
            // Used to fill in only what a usage row lacks: COALESCE leaves a name, code or type
            // recorded earlier as it was, even if the promotion has been renamed since.
            const json& row = **stored;
            // The history keeps what was used under which name.
            auto kept = db.run(
                "UPDATE promotion_usages SET promotion_name = COALESCE(promotion_name, ?), "
                "promo_code = COALESCE(promo_code, ?), discount_type = COALESCE(discount_type, "
                "?) WHERE promotion_id = ?",
                {row.value("name", ""),
                 row["promo_code"].is_string() ? SqlValue(row["promo_code"].get<std::string>())
                                               : SqlValue(),
                 row.value("discount_type", ""), id});
            if (!kept) return internal(kept.error());
            auto gone = db.run("DELETE FROM promotions WHERE id = ?", {id});
            if (!gone) return internal(gone.error());
            // The row is passed along because the table no longer holds it at this point.
            if (auto f = feed.removed(promotions_table(), id, std::nullopt, row); !f)
                return internal(f.error());
            return json{{"id", id}, {"deleted", true}};
        });
    if (!done) return std::unexpected(done.error());
    return Reply::of(*done);
}

Outcome usage_history(Services& s, Exchange& ex, const Principal& p) {
    auto paging = parse_paging(ex);
    if (!paging) return std::unexpected(paging.error());
    // LEFT JOINs keep a usage row in the history when its promotion, sale or customer is gone. The
    // cashier is the sale's user, or `used_by` when there is no sale to ask. The same text serves
    // the count and the page, so both cover the same rows.
    const std::string from =
        " FROM promotion_usages u LEFT JOIN promotions pr ON pr.id = u.promotion_id LEFT JOIN "
        "transactions t ON t.id = u.transaction_id LEFT JOIN customers c ON c.id = "
        "u.customer_id LEFT JOIN users us ON us.id = COALESCE(t.user_id, u.used_by)";
    // Filters on the usage row's own org_id, which is still there after the promotion has been
    // deleted.
    std::string where = " WHERE u.org_id = ?";
    SqlArgs args{p.org_id};
    if (const auto promo = ex.query_value("promotion_id"); promo && !promo->empty()) {
        where += " AND u.promotion_id = ?";
        args.emplace_back(*promo);
    }
    if (const auto q = ex.query_value("search"); q && !trim(*q).empty()) {
        where +=
            " AND (COALESCE(u.promotion_name, pr.name) LIKE ? ESCAPE '\\' OR c.name LIKE ? "
            "ESCAPE '\\' OR c.phone LIKE ? ESCAPE '\\' OR us.name LIKE ? ESCAPE '\\' OR "
            "t.transaction_number LIKE ? ESCAPE '\\')";
        // One argument for each of the five LIKE placeholders above; a column added to the search
        // needs the count raised too.
        for (int i = 0; i < 5; ++i) args.emplace_back(like_pattern(trim(*q)));
    }
    return s.store.read([&](Db& db) -> Outcome {
        auto total = db.one("SELECT COUNT(*)" + from + where, args);
        if (!total || !*total) return internal(total ? "no count" : total.error());
        SqlArgs page = args;
        page.emplace_back(paging->per_page);
        page.emplace_back(paging->offset());
        // A recorded name marks a usage row that holds its own details, so its code is taken even
        // when NULL. COALESCE would be wrong for the code: a promotion used without one and given
        // "HEMAT" later would show "HEMAT" on the old use.
        auto rows = db.all(
            "SELECT u.id, u.promotion_id, COALESCE(u.promotion_name, pr.name), "
            "COALESCE(u.discount_type, pr.discount_type), CASE WHEN u.promotion_name IS NULL "
            "THEN pr.promo_code ELSE u.promo_code END, u.customer_id, c.name, c.phone, us.name, "
            "u.transaction_id, t.transaction_number, u.discount, u.created_at" +
                from + where + " ORDER BY u.created_at DESC, u.rowid DESC LIMIT ? OFFSET ?",
            page);
        if (!rows) return internal(rows.error());
        json data = json::array();
        // Keeps NULL as null in the answer, so a use without a customer does not show an empty
        // name.
        auto text = [](const Row& r, size_t i) { return r.null(i) ? json() : json(r.text(i)); };
        for (const auto& r : *rows)
            data.push_back({{"id", r.text(0)},
                            {"promotion_id", r.text(1)},
                            {"promotion_name", text(r, 2)},
                            {"discount_type", text(r, 3)},
                            {"promo_code", text(r, 4)},
                            {"customer_id", text(r, 5)},
                            {"customer_name", text(r, 6)},
                            {"customer_phone", text(r, 7)},
                            {"cashier_name", text(r, 8)},
                            {"transaction_id", r.text(9)},
                            {"transaction_number", text(r, 10)},
                            {"discount_applied", money_json(r.real(11))},
                            {"created_at", r.text(12)}});
        return Reply::of(paged(std::move(data), (*total)->integer(0), *paging));
    });
}

}  // namespace

// All routes go through authed(), whose handlers take the Principal that supplies org_id to every
// query. No GET route exists for "/promotions/:id", so "usage-history" cannot be taken for an id.
void register_promotion_admin_routes(Api& api) {
    api.authed({
        {http::verb::get, "/promotions", list_promotions},
        {http::verb::post, "/promotions", create_promotion},
        {http::verb::put, "/promotions/:id", update_promotion},
        {http::verb::delete_, "/promotions/:id", delete_promotion},
        {http::verb::get, "/promotions/usage-history", usage_history},
    });
}

}  // namespace quilby::server
