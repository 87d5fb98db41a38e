// Customers as the back office keeps them: adding and editing (organisation-wide; devices get
// every change through the feed), and a customer's profile of points and purchases. The list
// itself is the cashier's read.
#include <algorithm>
#include <array>

#include "api/api.hpp"
#include "api/cashier_common.hpp"
#include "api/change_feed.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "customers/loyalty_ledger.hpp"
#include "customers/routes.hpp"
#include "http/fields.hpp"

namespace quilby::server {
namespace {

// 24 × 60 × 60 × 1000, as the clock values here are in milliseconds.
constexpr int64_t DAY_MS = 86'400'000;
// Caps both lists of the profile, recent purchases and favourite products. It is cast to int64_t
// where it is bound to LIMIT.
constexpr size_t PROFILE_ROWS = 10;

// The result of snapshot_table is dereferenced unchecked, so "customers" must stay a name it
// knows.
const SyncTable& customers_table() { return *snapshot_table("customers"); }

// The name serves as request key and as column name at once; update_customer pastes it into SQL,
// so only real columns of customers belong in the table below.
struct Field {
    const char* name;
    size_t max_length;
};
constexpr std::array<Field, 4> TEXT_FIELDS{
    {{"name", 200}, {"phone", 30}, {"email", 200}, {"address", 500}}};
// Matching is exact, so "Gold" is refused while "gold" passes.
constexpr std::array<std::string_view, 4> TIER_NAMES{"bronze", "silver", "gold", "platinum"};

// The value a sent key sets: trimmed text, NULL for an empty one; checked against its rules.
std::expected<SqlValue, HttpError> sent_value(const json& body, const std::string& key,
                                              size_t max_length) {
    auto v = optional_text(body, key);
    if (!v) return std::unexpected(v.error());
    // Returning before the rules means a cleared field is never refused for its format: an empty
    // birth_date gives NULL, not a date error.
    if (!*v || (*v)->empty()) return SqlValue();
    // Length is tested ahead of the rules tied to a key. A phone of 31 characters fails here, one
    // of 30 passes.
    if (text_length(**v) > max_length)
        return unprocessable(key + " maksimal " + std::to_string(max_length) + " karakter");
    if (key == "birth_date" && !is_calendar_date(**v))
        return unprocessable("birth_date harus berformat YYYY-MM-DD");
    if (key == "gender" && **v != "male" && **v != "female")
        return unprocessable("gender harus male atau female");
    if (key == "tier" && std::find(TIER_NAMES.begin(), TIER_NAMES.end(), **v) == TIER_NAMES.end())
        return unprocessable("tier harus bronze, silver, gold atau platinum");
    return SqlValue(**v);
}

// A missing key, a null, a non-string and an empty string all count as blank. Spaces do not, so
// this relies on sent_value having trimmed the text.
bool blank(const json& row, const char* key) {
    const auto it = row.find(key);
    return it == row.end() || !it->is_string() || it->get<std::string>().empty();
}

// Reads the row back after a write, so the answer shows what the table holds. No organisation is
// passed to the lookup, so the caller must have tied the id to its own first: create_customer made
// the row itself, and update_customer matched org_id in its UPDATE.
std::expected<json, HttpError> stored(Db& db, const std::string& id) {
    auto row = read_row(db, customers_table(), id);
    if (!row) return internal(row.error());
    if (!*row) return not_found("Pelanggan tidak ditemukan");
    return **row;
}

Outcome create_customer(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    // The tier starts at bronze and a tier in the body is not read here; only update_customer
    // takes one.
    json row = {{"id", random_uuid()}, {"org_id", p.org_id}, {"tier", "bronze"}};
    for (const auto& f : TEXT_FIELDS) {
        auto v = sent_value(*body, f.name, f.max_length);
        if (!v) return std::unexpected(v.error());
        // A NULL value holds no string, so get_if gives nullptr and the key is left out of the
        // row. That is what lets blank() see it as missing.
        if (const auto* text = std::get_if<std::string>(&v->v)) row[f.name] = *text;
    }
    for (const char* key : {"birth_date", "gender"}) {
        auto v = sent_value(*body, key, 20);
        if (!v) return std::unexpected(v.error());
        if (const auto* text = std::get_if<std::string>(&v->v)) row[key] = *text;
    }
    // Either one is enough: a phone without a name is accepted, an email alone is not.
    if (blank(row, "name") && blank(row, "phone"))
        return unprocessable("Nama atau telepon harus diisi");
    // One reading of the clock serves both stamps and the write, so a new row has equal created_at
    // and updated_at.
    const std::string now = iso_utc(s.now());
    row["created_at"] = now;
    row["updated_at"] = now;
    auto made = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            if (auto r = write_row(db, customers_table(), row, p.org_id, std::nullopt, now); !r)
                return internal(r.error());
            // The feed entry is made in the same callback as the row, after it, so devices are
            // told about the customer they are to fetch.
            if (auto f = feed.row(customers_table(), row["id"], "insert", std::nullopt); !f)
                return internal(f.error());
            return stored(db, row["id"]);
        });
    if (!made) return std::unexpected(made.error());
    return Reply::of(*made, 201);
}

// Sets the keys sent (an empty text clears); a birth date or gender left out is cleared too, as
// the form leaves them out when empty.
Outcome update_customer(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    const std::string id = ex.params.at("id");
    std::string sets;
    SqlArgs args;
    // Adds a column and its value together, because the placeholders are matched by position. The
    // column text goes straight into the statement, so it must come from the constants in this
    // function and never from the body.
    auto set = [&](const std::string& column, SqlValue v) {
        sets += column + " = ?, ";
        args.push_back(std::move(v));
    };
    for (const auto& f : TEXT_FIELDS) {
        // A key that was not sent is skipped and its column keeps its value. A key sent empty
        // still passes through and sets NULL.
        if (!body->contains(f.name)) continue;
        auto v = sent_value(*body, f.name, f.max_length);
        if (!v) return std::unexpected(v.error());
        set(f.name, std::move(*v));
    }
    // No contains() check here, unlike the loop above: a missing key gives NULL and is written as
    // such. A client that sends only a phone therefore clears both columns.
    for (const char* key : {"birth_date", "gender"}) {
        auto v = sent_value(*body, key, 20);
        if (!v) return std::unexpected(v.error());
        set(key, std::move(*v));
    }
    // A tier sent empty becomes bronze and not NULL; index 0 is the variant's empty state. A tier
    // not sent stays as it is.
    if (body->contains("tier")) {
        auto v = sent_value(*body, "tier", 20);
        if (!v) return std::unexpected(v.error());
        set("tier", v->v.index() == 0 ? SqlValue("bronze") : std::move(*v));
    }
    const std::string now = iso_utc(s.now());
    // These three must follow the set values in this order, to match "updated_at = ? WHERE id = ?
    // AND org_id = ?". With only a phone sent, the arguments are phone, birth_date, gender, now,
    // id, org_id.
    args.emplace_back(now);
    args.emplace_back(id);
    args.emplace_back(p.org_id);
    auto saved = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            auto changed = db.run(
                "UPDATE customers SET " + sets + "updated_at = ? WHERE id = ? AND org_id = ?",
                args);
            if (!changed) return internal(changed.error());
            // No changed row means the id is unknown or belongs to another organisation; both get
            // the same answer.
            if (*changed == 0) return not_found("Pelanggan tidak ditemukan");
            auto row = stored(db, id);
            if (!row) return row;
            // This can only be judged on the merged row: a request that clears the name is fine if
            // a phone is already stored. The refusal comes after the UPDATE ran, so it depends on
            // write_with_feed undoing the write when the callback returns an error.
            if (blank(*row, "name") && blank(*row, "phone"))
                return unprocessable("Nama atau telepon harus diisi");
            if (auto f = feed.row(customers_table(), id, "update", std::nullopt); !f)
                return internal(f.error());
            return row;
        });
    if (!saved) return std::unexpected(saved.error());
    return Reply::of(*saved);
}

// Keeps NULL apart from empty text: NULL turns into JSON null, not "".
json nullable_text(const Row& r, size_t i) { return r.null(i) ? json() : json(r.text(i)); }

// Points, purchase figures, recent purchases and favourite products, from the customer's
// completed sales (voided and refunded ones left out).
Outcome profile(Services& s, Exchange& ex, const Principal& p) {
    const std::string id = ex.params.at("id");
    const int64_t now = s.now();
    return s.store.read([&](Db& db) -> Outcome {
        auto c =
            db.one("SELECT name, phone, email, tier FROM customers WHERE id = ? AND org_id = ?",
                   {id, p.org_id});
        if (!c) return internal(c.error());
        if (!*c) return not_found("Pelanggan tidak ditemukan");
        const Row& customer = **c;
        auto cfg = loyalty_config(db, p.org_id);
        if (!cfg) return std::unexpected(cfg.error());
        auto totals = loyalty_totals(db, p.org_id, id);
        if (!totals) return std::unexpected(totals.error());
        // A NULL tier is treated as bronze, the same default that create_customer and
        // update_customer use.
        const std::string tier = customer.null(3) ? "bronze" : customer.text(3);
        const auto next = next_tier(*cfg, tier);

        // An aggregate without GROUP BY gives one row even when there are no sales: count 0, sum 0
        // and a NULL last date.
        auto figures = db.one(
            "SELECT COUNT(*), COALESCE(SUM(total), 0), MAX(completed_at) FROM transactions "
            "WHERE customer_id = ? AND org_id = ? AND status = 'completed'",
            {id, p.org_id});
        if (!figures || !*figures) return internal(figures ? "no figures" : figures.error());
        const int64_t count = (*figures)->integer(0);
        const double spent = (*figures)->real(1);
        // Stays JSON null when there is no completed sale or its date can't be parsed. Otherwise
        // whole days, rounded down: 71 hours is 255,600,000 ms, which divided by DAY_MS gives 2. A
        // sale stamped later than now gives 0.
        json since_last;
        if (!(*figures)->null(2))
            if (const auto last = parse_iso((*figures)->text(2)))
                since_last = std::max<int64_t>(0, (now - *last) / DAY_MS);

        // Quantities and points come from subqueries instead of joins, so a sale with three items
        // is still one row and its total is not repeated. A sale without an 'earn' entry gives
        // NULL, shown as 0 points.
        auto recent = db.all(
            "SELECT t.id, t.transaction_number, t.completed_at, (SELECT COALESCE(SUM(quantity), "
            "0) FROM transaction_items i WHERE i.transaction_id = t.id), t.total, (SELECT "
            "points FROM loyalty_ledger l WHERE l.transaction_id = t.id AND l.type = 'earn') "
            "FROM transactions t WHERE t.customer_id = ? AND t.org_id = ? AND t.status = "
            "'completed' ORDER BY t.completed_at DESC, t.created_at DESC LIMIT ?",
            {id, p.org_id, static_cast<int64_t>(PROFILE_ROWS)});
        if (!recent) return internal(recent.error());
        json purchases = json::array();
        for (const auto& r : *recent)
            purchases.push_back({{"id", r.text(0)},
                                 {"transaction_number", r.text(1)},
                                 {"completed_at", nullable_text(r, 2)},
                                 {"item_count", r.integer(3)},
                                 {"total", money_json(r.real(4))},
                                 {"points_earned", r.null(5) ? 0 : r.integer(5)}});

        // Grouping is by the name stored on the sale line, so variants of a product count
        // together, and a product sold under two names appears twice. Equal quantities are ordered
        // by amount spent, then by name, which keeps the list steady between calls.
        auto top = db.all(
            "SELECT i.product_name, SUM(i.quantity), SUM(i.total) FROM transaction_items i JOIN "
            "transactions t ON t.id = i.transaction_id WHERE t.customer_id = ? AND t.org_id = ? "
            "AND t.status = 'completed' GROUP BY i.product_name ORDER BY SUM(i.quantity) DESC, "
            "SUM(i.total) DESC, i.product_name LIMIT ?",
            {id, p.org_id, static_cast<int64_t>(PROFILE_ROWS)});
        if (!top) return internal(top.error());
        json products = json::array();
        for (const auto& r : *top)
            products.push_back({{"product_name", r.text(0)},
                                {"total_qty", r.integer(1)},
                                {"total_spent", money_json(r.real(2))}});

        // points_to_next_tier is measured from points earned, not from the balance, so redeeming
        // does not set a customer back: a threshold of 500 with 320 earned leaves 180, whatever
        // was spent. It is null when next_tier gives none. The average is 0 without sales, which
        // avoids dividing by zero.
        return Reply::of(
            {{"id", id},
             {"name", nullable_text(customer, 0)},
             {"phone", nullable_text(customer, 1)},
             {"email", nullable_text(customer, 2)},
             {"loyalty",
              {{"tier", tier},
               {"current_balance", totals->balance},
               {"total_earned", totals->earned},
               {"total_redeemed", totals->redeemed},
               {"total_expired", totals->expired},
               {"next_tier", next ? json(next->first) : json()},
               {"points_to_next_tier",
                next ? json(std::max<int64_t>(0, next->second - totals->earned)) : json()}}},
             {"stats",
              {{"total_transactions", count},
               {"total_spent", money_json(spent)},
               {"average_order", money_json(count > 0 ? whole_rupiah(spent / count) : 0.0)},
               {"days_since_last_visit", since_last}}},
             {"recent_purchases", purchases},
             {"top_products", products}});
    });
}

}  // namespace

// The name after the colon must equal the key the handlers pass to ex.params.at.
void register_customer_routes(Api& api) {
    api.authed({
        {http::verb::post, "/customers", create_customer},
        {http::verb::put, "/customers/:id", update_customer},
        {http::verb::get, "/customers/:id/profile", profile},
    });
}

}  // namespace quilby::server
