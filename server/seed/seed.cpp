/*
 * Creates a demo organisation from JSON settings, with its outlets, staff, catalogue, stock,
 * customers and cashier settings. The settings are loaded from the built-in text or a file, then
 * written in one store write unless the slug already exists, and the same settings later give the
 * sign-in help. Ids are generated while writing, and maps from the settings' own keys to those ids
 * link the rows, so outlets and categories have to be written before the rows that name them.
 */
#include "seed/seed.hpp"

#include <fmt/format.h>

#include <fstream>
#include <map>
#include <sstream>

#include "accounting/chart.hpp"
#include "api/sync_tables.hpp"
#include "api/whatsapp_sender.hpp"
#include "cashier/cashier_tables.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "customers/loyalty_ledger.hpp"

namespace quilby::server {

namespace seed {
// A const at namespace scope is private to its source file by default; extern makes this name
// refer to a definition elsewhere.
extern const std::string_view DEMO_JSON;
}

using json = nlohmann::json;

namespace {

// Carries what the inserts share: the connection, the organisation's id and one fixed time. It is
// filled by position in write_demo, and org_id and now are both strings, so a change in the order
// of the fields would still compile. It holds the connection by reference and must not outlive the
// write.
struct Writer {
    Db& db;
    std::string org_id;
    std::string now;
    // The same moment as now, as a number, for the gateway account, whose times are not stored as
    // text.
    int64_t now_ms = 0;

    // Drops the count of changed rows and keeps only success or the error, since the seed's
    // inserts have no use for the count.
    Result<void> run(std::string_view sql, const SqlArgs& args) {
        auto r = db.run(sql, args);
        if (!r) return fail(r.error());
        return {};
    }
    // Stores the data as JSON text under a kind and answers the new row's id. Without an outlet
    // the row is bound with an empty optional in that column.
    Result<std::string> record(std::string_view kind, const std::optional<std::string>& outlet,
                               const json& data) {
        const std::string id = random_uuid();
        auto r =
            run("INSERT INTO records (id, org_id, outlet_id, kind, data, created_at, updated_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)",
                {id, org_id, outlet, kind, data.dump(), now, now});
        if (!r) return fail(r.error());
        return id;
    }
};

// Keeps three results apart: an error when hashing fails, an empty optional when there is nothing
// to hash, and the hash otherwise. A missing key, a value that is not text and an empty text all
// count as nothing, so an empty password is never turned into a hash that could be matched.
Result<std::optional<std::string>> hash_optional(const json& item, const char* key, bool fast) {
    if (!item.contains(key) || !item[key].is_string() || item[key].get<std::string>().empty())
        return std::optional<std::string>{};
    auto h = hash_secret(item[key].get<std::string>(), fast);
    if (!h) return fail(h.error());
    return std::optional<std::string>(*h);
}

// A simple square pattern standing in for the shop's printed QRIS code.
std::string qris_svg(const std::string& merchant) {
    // The grid has 21 by 21 cells. Three blocks of 7 by 7, at the top left, top right and bottom
    // left, are filled solid; elsewhere the formula decides. At x 7, y 7 it compares 140 with 49
    // and gets 189, which divides by 3, so the cell is drawn; at x 8, y 8 it gets 224, which does
    // not. The result is the same on each run.
    std::string cells;
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
            if (((x * 7 + y * 13) ^ (x * y)) % 3 == 0 || (x < 7 && y < 7) || (x > 13 && y < 7) ||
                (x < 7 && y > 13))
                cells += fmt::format("<rect x=\"{}\" y=\"{}\" width=\"1\" height=\"1\"/>", x, y);
    // The view starts at -2, which leaves a margin of 2 around the cells: 2 + 21 + 2 gives the
    // width of 25. The height is 28, so the merchant's name fits below the cells at y 24.
    return fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"-2 -2 25 28\" width=\"250\" "
        "height=\"280\"><rect x=\"-2\" y=\"-2\" width=\"25\" height=\"28\" fill=\"#fff\"/>"
        "<g fill=\"#000\">{}</g><text x=\"10.5\" y=\"24\" font-size=\"1.6\" "
        "text-anchor=\"middle\">{}</text></svg>",
        cells, merchant);
}

// Writes the cashier's part of the settings. Each section is optional and skipped when it is
// absent. Sections given per outlet use the settings' outlet keys, which are looked up with at, so
// an unknown key throws and is reported by seed_demo.
Result<void> write_cashier(Writer& w, const json& cfg,
                           const std::map<std::string, std::string>& outlets) {
    // The value is stored as JSON text, so a plain string is kept with its quotes and readers have
    // to parse it. The insert has no conflict clause, since the organisation is new and each
    // setting is written once.
    auto setting = [&](const std::string& outlet, const char* key, const json& value) {
        return w.run(
            "INSERT INTO payment_settings (org_id, outlet_id, key, value, updated_at) "
            "VALUES (?, ?, ?, ?, ?)",
            {w.org_id, outlet, key, value.dump(), w.now});
    };
    // Kept in a variable because items() only refers to the object; a temporary from value() might
    // be gone before the loop body runs. The same holds for the QRIS and stock objects further
    // down.
    const json all_tables = cfg.value("tables", json::object());
    for (const auto& [key, tables] : all_tables.items())
        for (const auto& t : tables) {
            // The settings are const, so the row is a copy, completed with a new id and the real
            // outlet id in place of the key.
            json row = t;
            row["id"] = random_uuid();
            row["outlet_id"] = outlets.at(key);
            if (auto r = write_row(w.db, fnb_tables_table(), row, w.org_id, std::nullopt, w.now);
                !r)
                return r;
        }
    for (const auto& p : cfg.value("promotions", json::array())) {
        json row = p;
        row["id"] = random_uuid();
        row["org_id"] = w.org_id;
        // The first ten characters of the ISO time are the date, so a time beginning 2030-01-31T
        // gives 2030-01-31. A start date in the settings is overwritten, so a promotion starts on
        // the day of the seeding.
        row["start_date"] = w.now.substr(0, 10);
        if (auto r = write_row(w.db, promotions_table(), row, w.org_id, std::nullopt, w.now); !r)
            return r;
    }
    // Missing fields fall back to redemption being on, rates of 0 and a limit of 100 percent. A
    // missing points_expiry_days is stored as NULL and not as 0, which keeps "not set" apart from
    // a number of days.
    if (cfg.contains("loyalty")) {
        const json& l = cfg["loyalty"];
        if (auto r = w.run(
                "INSERT INTO loyalty_configs (org_id, redeem_enabled, "
                "redeem_value_per_point, points_per_rupiah, earn_description, "
                "max_redeem_percent, points_expiry_days, updated_at) VALUES (?, ?, ?, "
                "?, ?, ?, ?, ?)",
                {w.org_id, l.value("redeem_enabled", true) ? 1 : 0,
                 l.value("redeem_value_per_point", 0.0), l.value("points_per_rupiah", 0.0),
                 l.value("earn_description", ""), l.value("max_redeem_percent", 100.0),
                 l.contains("points_expiry_days") ? SqlValue(l["points_expiry_days"].get<int64_t>())
                                                  : SqlValue(),
                 w.now});
            !r)
            return r;
    }
    if (cfg.contains("payment_methods"))
        if (auto r = setting("", "methods", cfg["payment_methods"]); !r) return r;
    if (cfg.contains("receipt_template"))
        if (auto r = setting("", "receipt_template", cfg["receipt_template"]); !r) return r;
    if (cfg.contains("whatsapp_sender"))
        if (auto r = setting("", WHATSAPP_SENDER_KEY.data(), cfg["whatsapp_sender"]); !r) return r;
    const json qris = cfg.value("qris_toko", json::object());
    // Unlike the settings above, which are written once for the organisation, this one is stored
    // for each outlet named, with a picture made from its merchant name.
    for (const auto& [key, q] : qris.items()) {
        const std::string merchant = q.value("merchant_name", "");
        if (auto r = setting(outlets.at(key), "qris_toko",
                             {{"merchant_name", merchant}, {"svg", qris_svg(merchant)}});
            !r)
            return r;
    }
    // The gateway account the demo charges through; without one an organisation registers
    // at the gateway before its first charge.
    if (cfg.contains("payment_gateway")) {
        // The status has a default, but the email and business name are read with at, so a gateway
        // section without them fails the seeding instead of storing blanks.
        const json& g = cfg["payment_gateway"];
        if (auto r = w.run(
                "INSERT INTO gateway_accounts (org_id, status, account_email, "
                "business_name, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)",
                {w.org_id, g.value("status", "LIVE"), g.at("account_email").get<std::string>(),
                 g.at("business_name").get<std::string>(), w.now_ms, w.now_ms});
            !r)
            return r;
    }
    return {};
}

// Writes parents before children: organisation, outlets, users with their outlets, tax,
// categories, products with variants and stock, customers, the chart of accounts and the cashier
// settings. Errors of the database come back as results, while missing or mistyped settings throw,
// so it has to be called inside the try block of seed_demo.
Result<void> write_demo(Db& db, const json& cfg, bool fast, int64_t now_ms) {
    const json& org = cfg.at("organization");
    Writer w{db, random_uuid(), iso_utc(now_ms), now_ms};
    // This becomes owner_pin_hash, the PIN that check_approver_pin tries before those of the
    // users. Without one the column stays empty and only users can approve by PIN.
    auto security_pin = hash_optional(org, "security_pin", fast);
    if (!security_pin) return fail(security_pin.error());
    if (auto r = w.run("INSERT INTO organizations (id, name, slug, industry_type, enabled_modules, "
                       "owner_pin_hash, "
                       "created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
                       {w.org_id, org.at("name").get<std::string>(),
                        org.at("slug").get<std::string>(), org.value("industry_type", "general"),
                        org.value("enabled_modules", json::array()).dump(), *security_pin, w.now});
        !r)
        return r;

    std::map<std::string, std::string> outlets;  // seed key -> id
    for (const auto& o : cfg.at("outlets")) {
        const std::string id = random_uuid();
        // Recorded under the settings' key because users, stock, tables and QRIS entries name
        // their outlet by that key and not by id.
        outlets[o.at("key").get<std::string>()] = id;
        if (auto r = w.run(
                "INSERT INTO outlets (id, org_id, name, code, address, city, phone, timezone, "
                "created_at, "
                "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {id, w.org_id, o.at("name").get<std::string>(), o.at("code").get<std::string>(),
                 o.value("address", ""), o.value("city", ""), o.value("phone", ""),
                 o.value("timezone", std::string(DEFAULT_TIMEZONE)), w.now, w.now});
            !r)
            return r;
    }

    for (const auto& u : cfg.at("users")) {
        const std::string id = random_uuid();
        // Either secret may be missing. A user without a PIN has no pin_hash and is left out when
        // an approver's PIN is checked.
        auto password = hash_optional(u, "password", fast);
        auto pin = hash_optional(u, "pin", fast);
        if (!password) return fail(password.error());
        if (!pin) return fail(pin.error());
        if (auto r = w.run(
                "INSERT INTO users (id, org_id, name, email, phone, password_hash, pin_hash, "
                "role_name, "
                "permissions, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {id, w.org_id, u.at("name").get<std::string>(), u.value("email", ""),
                 u.value("phone", ""), *password, *pin, u.at("role_name").get<std::string>(),
                 u.value("permissions", json::array()).dump(), w.now, w.now});
            !r)
            return r;
        // One link row per outlet named; a user without the list gets none. The key is translated
        // with at, so a misspelt outlet stops the seeding.
        for (const auto& key : u.value("outlets", json::array()))
            if (auto r = w.run("INSERT INTO user_outlets (user_id, outlet_id) VALUES (?, ?)",
                               {id, outlets.at(key.get<std::string>())});
                !r)
                return r;
    }

    // Each outlet gets a record of its own with the same content, so the settings need to give the
    // tax only once.
    if (cfg.contains("tax"))
        for (const auto& [key, id] : outlets)
            if (auto r = w.record("tax_settings", id, cfg["tax"]); !r) return fail(r.error());

    // The catalogue, stock and customers live in the synced tables, in the devices' layout.
    auto put = [&](std::string_view table, const json& row,
                   const std::optional<std::string>& outlet = std::nullopt) -> Result<void> {
        // The organisation and the time are the same for all of these rows. An outlet is passed
        // only for stock; categories, products, variants and customers are written without one.
        return write_row(db, *snapshot_table(table), row, w.org_id, outlet, w.now);
    };
    std::map<std::string, std::string> categories;
    // Raised before use, so the categories are numbered from 1 in the order of the settings.
    // Variants below start at 0 instead.
    int order = 0;
    for (const auto& c : cfg.value("categories", json::array())) {
        const std::string id = random_uuid();
        if (auto r = put("categories", {{"id", id},
                                        {"org_id", w.org_id},
                                        {"name", c.at("name")},
                                        {"slug", c.at("key")},
                                        {"sort_order", ++order},
                                        {"created_at", w.now}});
            !r)
            return r;
        // The products that follow find their category through this map. The key also serves as
        // the category's slug, so it has to be fit for both.
        categories[c.at("key").get<std::string>()] = id;
    }

    // A product needs its category and its variants: both are read with at, so a missing list or
    // an unknown category throws. A barcode is optional and stored as null when absent.
    for (const auto& p : cfg.value("products", json::array())) {
        const std::string product = random_uuid();
        if (auto r = put("products",
                         {{"id", product},
                          {"org_id", w.org_id},
                          {"category_id", categories.at(p.at("category").get<std::string>())},
                          {"name", p.at("name")},
                          {"barcode", p.value("barcode", json())},
                          {"created_at", w.now},
                          {"updated_at", w.now}});
            !r)
            return r;
        // Restarts for each product. The variant at position 0 is the default one, so the order in
        // the settings decides it, and each product with variants gets exactly one.
        int position = 0;
        for (const auto& v : p.at("variants")) {
            const std::string variant = random_uuid();
            if (auto r = put("product_variants", {{"id", variant},
                                                  {"product_id", product},
                                                  {"sku", v.value("sku", "")},
                                                  {"variant_name", v.at("name")},
                                                  {"price", v.at("price")},
                                                  {"cost", v.value("cost", 0)},
                                                  {"is_default", position == 0},
                                                  {"sort_order", position},
                                                  {"created_at", w.now}});
                !r)
                return r;
            ++position;
            // The stock object decides where a variant is sold: each outlet named gets a stock row
            // and an assortment row. An outlet left out gets neither, and a price given for it in
            // outlet_price has no effect. A quantity of 0 still counts as named.
            const json stock = v.value("stock", json::object());
            const json own = v.value("outlet_price", json::object());
            for (const auto& [key, qty] : stock.items()) {
                // The outlet id is given twice: once as a column of the row and once as the outlet
                // that write_row is told the row belongs to.
                if (auto r = put("inventory_items",
                                 {{"id", random_uuid()},
                                  {"variant_id", variant},
                                  {"outlet_id", outlets.at(key)},
                                  {"quantity", qty},
                                  {"min_stock", 5},
                                  {"updated_at", w.now}},
                                 outlets.at(key));
                    !r)
                    return r;
                // The outlet's assortment, with its own price where the demo names one.
                if (auto r = w.run(
                        "INSERT INTO outlet_products (id, org_id, outlet_id, variant_id, "
                        "is_available, price_override, created_at, updated_at) VALUES (?, ?, ?, "
                        "?, 1, ?, ?, ?)",
                        {random_uuid(), w.org_id, outlets.at(key), variant,
                         own.contains(key) ? SqlValue(own[key].get<double>()) : SqlValue(), w.now,
                         w.now});
                    !r)
                    return r;
            }
        }
    }

    for (const auto& c : cfg.value("customers", json::array())) {
        // Generated up front because the points entry and the credit row below refer to the
        // customer. With 120 points the customer gets a total of 120 and an opening entry of 120
        // with all 120 remaining; with 0 points no entry is written.
        const std::string customer = random_uuid();
        if (auto r = put("customers", {{"id", customer},
                                       {"org_id", w.org_id},
                                       {"name", c.value("name", json())},
                                       {"phone", c.value("phone", json())},
                                       {"email", c.value("email", json())},
                                       {"total_points", c.value("points", 0)},
                                       // The seeded programme keeps the default thresholds.
                                       {"tier", tier_for(LoyaltyConfig{}, c.value("points", 0))},
                                       {"created_at", w.now},
                                       {"updated_at", w.now}});
            !r)
            return r;
        // The balance is the sum of the points history: seeded points are its opening entry.
        if (const int64_t points = c.value("points", 0); points > 0)
            if (auto r = w.run("INSERT INTO loyalty_ledger (id, org_id, customer_id, type, points, "
                               "description, created_at, remaining) VALUES (?, ?, ?, "
                               "'adjustment', ?, 'Saldo awal', ?, ?)",
                               {random_uuid(), w.org_id, customer, points, w.now, points});
                !r)
                return r;
        // Only customers with a limit in the settings get a credit row, and it starts as active. A
        // limit of 0 still creates one, since the test is for the key and not for the amount.
        if (c.contains("credit_limit"))
            if (auto r = w.run("INSERT INTO customer_credit (customer_id, org_id, credit_limit, "
                               "credit_status, updated_at) VALUES (?, ?, ?, 'active', ?)",
                               {customer, w.org_id, c["credit_limit"].get<double>(), w.now});
                !r)
                return r;
    }
    if (auto r = seed_chart(db, w.org_id, w.now); !r) return fail(r.error());
    // Runs last because it needs the finished outlet map. Without a cashier section it gets an
    // empty object and writes nothing.
    return write_cashier(w, cfg.value("cashier", json::object()), outlets);
}

}  // namespace

// A file replaces the built-in settings as a whole; the two are not merged. An unreadable file is
// an error and does not fall back to the built-in text.
Result<json> load_seed_settings(const std::string& file) {
    std::string text(seed::DEMO_JSON);
    if (!file.empty()) {
        std::ifstream in(file);
        if (!in) return fail("Seed file " + file + " cannot be read");
        std::stringstream buffer;
        buffer << in.rdbuf();
        text = buffer.str();
    }
    // Parsing runs with exceptions off: broken text gives a value that is not an object, so the
    // check below catches bad syntax and a wrong shape alike.
    json cfg = json::parse(text, nullptr, false);
    // The tests run from left to right, so "organization" is read only once it is known to exist.
    // Only the slug is asked for here, because seed_demo needs it first; other missing fields come
    // to light during the writing.
    if (!cfg.is_object() || !cfg.contains("organization") || !cfg["organization"].contains("slug"))
        return fail("Seed settings are not a demo organisation");
    return cfg;
}

// Answers whether the organisation was created, together with the settings, so the caller can pass
// them on to sign_in_help in both cases.
Result<SeedResult> seed_demo(Store& store, const json& settings, bool fast_hash, int64_t now_ms) {
    const std::string slug = settings.at("organization").at("slug").get<std::string>();
    return store.write([&](Db& db) -> Result<SeedResult> {
        // The slug is looked up in the same write as the inserts, so no other write can create the
        // organisation between the check and the seeding.
        auto exists = db.one("SELECT 1 FROM organizations WHERE slug = ?", {slug});
        if (!exists) return fail(exists.error());
        // An existing slug is a normal result and not an error. A second run writes nothing, and
        // settings changed since the first run are not applied to the existing organisation.
        if (*exists) return SeedResult{false, settings};
        // Two kinds of exception can arrive. A missing field or a wrong type in the JSON throws a
        // json::exception; an outlet or category key that is not in the maps throws
        // std::out_of_range, which is not a json::exception, so it needs its own handler. Both
        // become ordinary failures before they could leave the write.
        try {
            if (auto r = write_demo(db, settings, fast_hash, now_ms); !r)
                return fail("Seed: " + r.error());
        } catch (const json::exception& e) {
            return fail(std::string("Seed settings: ") + e.what());
        } catch (const std::out_of_range& e) {
            return fail(std::string("Seed settings refer to an unknown key: ") + e.what());
        }
        return SeedResult{true, settings};
    });
}

// Works from the settings and not from the database, because the stored passwords and PINs are
// hashes and cannot be shown. The text therefore holds the demo's secrets in the clear.
std::string sign_in_help(const json& settings) {
    const json& org = settings.at("organization");
    std::string out = fmt::format("demo organisation: {} (organisation code \"{}\")\n",
                                  org.value("name", ""), org.value("slug", ""));
    for (const auto& u : settings.value("users", json::array())) {
        // The role is padded to 8 characters so that the emails line up: "Owner" gets 3 spaces
        // after it. A longer role is not cut and pushes its email to the right.
        out += fmt::format("  {:<8} {}", u.value("role_name", ""), u.value("email", ""));
        // Password and PIN are printed only for users who have the key, so a user without a PIN
        // gets no blank entry.
        if (u.contains("password")) out += fmt::format("  password {}", u.value("password", ""));
        if (u.contains("pin")) out += fmt::format("  PIN {}", u.value("pin", ""));
        out += "\n";
    }
    if (org.contains("security_pin"))
        out += fmt::format("  security PIN (approvals): {}\n", org.value("security_pin", ""));
    return out;
}

}  // namespace quilby::server
