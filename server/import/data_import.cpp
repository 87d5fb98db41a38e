// Data import: products, customers and suppliers from the rows of a spreadsheet that the page
// has read and mapped. Every row is checked and written in one transaction; a dry run is the
// same run rolled back, so its counts are the real run's. Existing records are updated
// (upsert): products by SKU, else by name; customers by phone, else by name; suppliers by name
// within the outlet. Names compare without case. An empty cell leaves a stored value as it is.
#include <fmt/format.h>

#include <cmath>
#include <functional>
#include <map>

#include "api/cashier_common.hpp"
#include "api/change_feed.hpp"
#include "catalogue/new_product.hpp"
#include "catalogue/stock_movements.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "import/routes.hpp"

namespace quilby::server {
namespace {

// Exactly 2000 rows pass and 2001 are refused. The message in parse_rows spells the number out, so
// change both together.
constexpr size_t MAX_ROWS = 2000;

// The name must be one that snapshot_table knows, because the result is dereferenced at once. The
// callers here pass fixed literals.
const SyncTable& table(std::string_view name) { return *snapshot_table(name); }

// One mapped row: field key -> trimmed cell text.
using Cells = std::map<std::string, std::string>;

// The outcome of one row. An "error" here is reported and the run goes on, whereas an HttpError
// from an importer ends the whole run. run_import counts by the action text and reports just these
// four, so a new action needs a counter and an output field there.
struct RowResult {
    std::string action;  // "created", "updated", "skipped", "error"
    std::string message;
};

// Importers return this before their first write. There is no rollback per row, so a row refused
// after writing something would leave that part in the import.
RowResult failed(std::string message) { return {"error", std::move(message)}; }

// What an importer needs while the transaction is open. The references are borrowed from
// run_import and its write callback, so a Run must not outlive them. The time is taken once, which
// gives all rows of an import the same timestamp.
struct Run {
    Services& s;
    Db& db;
    ChangeFeed& feed;
    const Principal& p;
    std::optional<std::string> outlet_id;
    std::string now;
};

// A column that was not mapped and an empty cell both read as an empty string, so the importers
// treat them alike.
std::string cell(const Cells& c, const char* key) {
    const auto it = c.find(key);
    return it == c.end() ? std::string() : it->second;
}

// A plain decimal number ("18000", "9000.5"); none for anything else, so "18.000" is not
// mistaken for eighteen thousand and "Rp 18.000" is not read at all.
std::optional<double> plain_number(const std::string& text) {
    if (text.empty()) return std::nullopt;
    size_t i = text[0] == '-' ? 1 : 0;
    size_t digits = 0, dots = 0;
    // "9000.5" passes with five digits and one dot, and "1.2.3" stops at its second dot. A plus
    // sign, a space, an exponent or a currency prefix also gives none.
    for (; i < text.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i])))
            ++digits;
        else if (text[i] == '.' && ++dots == 1)
            continue;
        else
            return std::nullopt;
    }
    // Refuses "-" and ".", which pass the loop but hold no digit; std::stod would throw on them.
    if (digits == 0) return std::nullopt;
    const double v = std::stod(text);
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// An amount of a row: none when the cell is empty; a message when it does not read.
struct Amount {
    // At most one of the two members is set. Neither means an empty cell, which is different from
    // a cell holding "0": that one has the value 0 and is written.
    std::optional<double> value;
    std::string problem;
};

// The label goes into the message shown for the row: "abc" under "Harga Modal" gives "Harga Modal
// bukan angka: abc". Zero is accepted, and a value below it is refused.
Amount amount(const Cells& c, const char* key, const char* label) {
    const std::string text = cell(c, key);
    if (text.empty()) return {};
    const auto v = plain_number(text);
    if (!v) return {std::nullopt, fmt::format("{} bukan angka: {}", label, text)};
    if (*v < 0) return {std::nullopt, fmt::format("{} tidak boleh negatif", label)};
    return {v, ""};
}

// The stored row with the changed members written back, or "skipped" when nothing differs.
std::expected<bool, HttpError> apply_changes(Run& run, const SyncTable& t, const std::string& id,
                                             const std::map<std::string, json>& changes,
                                             const std::optional<std::string>& outlet) {
    auto stored = read_row(run.db, t, id);
    if (!stored) return internal(stored.error());
    // The caller found this id earlier in the same transaction, so a missing row is an internal
    // error and not a fault of the spreadsheet.
    if (!*stored) return internal(t.name + " vanished");
    json row = **stored;
    bool changed = false;
    // A member the stored row lacks compares as null, so a real value counts as a change. JSON
    // numbers compare by value: a stored integer 18000 equals an incoming 18000.0 and causes no
    // write.
    for (const auto& [key, value] : changes)
        if (row.value(key, json()) != value) {
            row[key] = value;
            changed = true;
        }
    // Returning here leaves updated_at alone and adds nothing to the feed, so importing the same
    // file again does not mark untouched records as changed.
    if (!changed) return false;
    if (row.contains("updated_at")) row["updated_at"] = run.now;
    if (auto r = write_row(run.db, t, row, run.p.org_id, std::nullopt, run.now); !r)
        return internal(r.error());
    if (auto f = run.feed.row(t, id, "update", outlet); !f) return internal(f.error());
    return true;
}

// A category by its name; made (and fed) when the organisation has none of that name.
std::expected<std::string, HttpError> category_named(Run& run, const std::string& name) {
    // Active categories sort first, but an inactive one of that name is still reused rather than
    // doubled by a new one.
    auto found = run.db.one(
        "SELECT id FROM categories WHERE org_id = ? AND name = ? COLLATE NOCASE ORDER BY "
        "is_active DESC, sort_order, id LIMIT 1",
        {run.p.org_id, name});
    if (!found) return internal(found.error());
    if (*found) return (*found)->text(0);
    // The new category goes to the end: with a highest sort_order of 7 it gets 8, and with no
    // categories COALESCE makes it 1.
    auto next = run.db.one(
        "SELECT COALESCE(MAX(sort_order), 0) + 1 FROM categories WHERE org_id = ?", {run.p.org_id});
    if (!next || !*next) return internal(next ? "no sort order" : next.error());
    const std::string id = random_uuid();
    if (auto r = write_row(run.db, table("categories"),
                           {{"id", id},
                            {"org_id", run.p.org_id},
                            {"name", name},
                            {"sort_order", (*next)->integer(0)},
                            {"is_active", true},
                            {"created_at", run.now}},
                           run.p.org_id, std::nullopt, run.now);
        !r)
        return internal(r.error());
    // The category is written inside the running transaction, so a later row naming it finds it in
    // the lookup above instead of making another.
    if (auto f = run.feed.row(table("categories"), id, "insert", std::nullopt); !f)
        return internal(f.error());
    return id;
}

// The product and the one variant a row applies to. import_product takes an empty variant_id to
// mean that there is no variant to update, and by_sku decides whether the row may rename the
// product.
struct Match {
    std::string product_id, variant_id;
    bool by_sku = false;
};

// Looks by SKU first and falls back to the name when the SKU is empty or unknown. The name lookup
// picks one variant, active ones first and then by sort_order. If SKU "A1" is unknown but the name
// exists, import_product writes "A1" to that variant. The outer expected carries database
// failures; an empty optional inside it means a new product.
std::expected<std::optional<Match>, HttpError> find_product(Run& run, const std::string& sku,
                                                            const std::string& name) {
    // An empty SKU must skip this query, or it could match a variant stored with an empty SKU.
    if (!sku.empty()) {
        auto v = run.db.one(
            "SELECT product_id, id FROM product_variants WHERE org_id = ? AND sku = ? ORDER BY "
            "is_active DESC, sort_order, id LIMIT 1",
            {run.p.org_id, sku});
        if (!v) return internal(v.error());
        if (*v) return std::optional<Match>(Match{(*v)->text(0), (*v)->text(1), true});
    }
    auto p = run.db.one(
        "SELECT p.id, (SELECT v.id FROM product_variants v WHERE v.product_id = p.id ORDER BY "
        "v.is_active DESC, v.sort_order, v.id LIMIT 1) FROM products p WHERE p.org_id = ? AND "
        "p.name = ? COLLATE NOCASE ORDER BY p.is_active DESC, p.created_at, p.id LIMIT 1",
        {run.p.org_id, name});
    if (!p) return internal(p.error());
    if (!*p) return std::optional<Match>{};
    return std::optional<Match>(Match{(*p)->text(0), (*p)->text(1)});
}

std::expected<RowResult, HttpError> import_product(Run& run, const Cells& c) {
    const std::string name = cell(c, "name");
    if (name.empty()) return failed("Nama Produk wajib diisi");
    // Checked apart from the other amounts because amount() reports an empty cell as no value and
    // no problem, and the price is dereferenced below.
    if (cell(c, "price").empty()) return failed("Harga Jual wajib diisi");
    const Amount price = amount(c, "price", "Harga Jual");
    const Amount cost = amount(c, "cost", "Harga Modal");
    const Amount stock = amount(c, "stock", "Stok Awal");
    // The first problem is the one reported, in the order price, cost, stock.
    for (const auto* a : {&price, &cost, &stock})
        if (!a->problem.empty()) return failed(a->problem);
    const std::string sku = cell(c, "sku"), barcode = cell(c, "barcode");

    // The cells are divided between two tables: name, barcode and category belong to the product,
    // while price, cost and SKU belong to the variant. Optional cells enter a map only when
    // filled, which is how an empty one leaves the stored value alone.
    std::map<std::string, json> product{{"name", name}}, variant{{"price", *price.value}};
    if (cost.value) variant["cost"] = *cost.value;
    if (!sku.empty()) variant["sku"] = sku;
    if (!barcode.empty()) product["barcode"] = barcode;
    if (const std::string category = cell(c, "category"); !category.empty()) {
        auto id = category_named(run, category);
        if (!id) return std::unexpected(id.error());
        product["category_id"] = *id;
    }

    auto match = find_product(run, sku, name);
    if (!match) return std::unexpected(match.error());
    if (!*match) {
        auto made = insert_product(run.db, run.feed, run.p.org_id, product, variant, run.now);
        if (!made) return std::unexpected(made.error());
        // Opening stock only for what the import creates: existing stock is counted, not
        // imported.
        if (run.outlet_id && stock.value && *stock.value > 0) {
            // insert_product returns the new stock rows keyed by outlet. When the chosen outlet
            // has none, the product still counts as created, without opening stock.
            const auto item = made->stock_rows.find(*run.outlet_id);
            if (item != made->stock_rows.end()) {
                auto r = run.db.run("UPDATE inventory_items SET quantity = ? WHERE id = ?",
                                    {*stock.value, item->second});
                if (!r) return internal(r.error());
                // The movement carries the same quantity that the stock row was just set to. Keep
                // the two equal, so that the movement history accounts for the opening stock.
                if (auto m = record_stock_movement(run.db,
                                                   {.item_id = item->second,
                                                    .movement_type = "adjustment",
                                                    .quantity = *stock.value,
                                                    .notes = "Stok awal (impor data)",
                                                    .user_id = run.p.user_id},
                                                   run.now);
                    !m)
                    return internal(m.error());
                // The stock row belongs to one outlet, so its feed entry names that outlet;
                // product and category entries are passed without one.
                if (auto f = run.feed.row(table("inventory_items"), item->second, "update",
                                          *run.outlet_id);
                    !f)
                    return internal(f.error());
            }
        }
        return RowResult{"created", "Produk baru"};
    }
    // A name match keeps the stored spelling; a SKU match may rename the product.
    if (!(*match)->by_sku) product.erase("name");
    auto p = apply_changes(run, table("products"), (*match)->product_id, product, std::nullopt);
    if (!p) return std::unexpected(p.error());
    bool v = false;
    if (!(*match)->variant_id.empty()) {
        auto changed = apply_changes(run, table("product_variants"), (*match)->variant_id, variant,
                                     std::nullopt);
        if (!changed) return std::unexpected(changed.error());
        v = *changed;
    }
    // A change in either table makes the row "updated": a new price alone touches just the
    // variant, yet the product is reported as updated.
    if (!*p && !v) return RowResult{"skipped", "Tidak ada perubahan"};
    return RowResult{"updated", "Produk diperbarui"};
}

// Works on its own lowercased copy, so "L" and "Laki-Laki" give "male" and "P" gives "female".
// Other text gives none, which the caller reports as a row error.
std::optional<std::string> gender_of(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (text == "l" || text == "male" || text == "laki-laki") return "male";
    if (text == "p" || text == "female" || text == "perempuan") return "female";
    return std::nullopt;
}

// Checks the cells, then looks for the customer by phone and, failing that, by name. The name is
// part of the fields in both cases, so unlike a product matched by name, a stored "budi" is
// rewritten to "Budi" and reported as updated. A customer found by name also takes over the row's
// phone number.
std::expected<RowResult, HttpError> import_customer(Run& run, const Cells& c) {
    const std::string name = cell(c, "name");
    if (name.empty()) return failed("Nama wajib diisi");
    std::map<std::string, json> fields{{"name", name}};
    for (const char* key : {"phone", "email", "address"})
        if (std::string v = cell(c, key); !v.empty()) fields[key] = v;
    if (const std::string g = cell(c, "gender"); !g.empty()) {
        const auto gender = gender_of(g);
        if (!gender) return failed("Gender harus L atau P");
        fields["gender"] = *gender;
    }
    const std::string phone = cell(c, "phone");
    std::optional<Row> found;
    if (!phone.empty()) {
        auto by_phone = run.db.one(
            "SELECT id FROM customers WHERE org_id = ? AND phone = ? ORDER BY created_at, id "
            "LIMIT 1",
            {run.p.org_id, phone});
        if (!by_phone) return internal(by_phone.error());
        found = *by_phone;
    }
    // Reached without a match when the phone is empty or unknown, so a known customer with a new
    // number is updated instead of added twice.
    if (!found) {
        auto by_name = run.db.one(
            "SELECT id FROM customers WHERE org_id = ? AND name = ? COLLATE NOCASE ORDER BY "
            "created_at, id LIMIT 1",
            {run.p.org_id, name});
        if (!by_name) return internal(by_name.error());
        found = *by_name;
    }
    const SyncTable& customers = table("customers");
    if (found) {
        auto changed = apply_changes(run, customers, found->text(0), fields, std::nullopt);
        if (!changed) return std::unexpected(changed.error());
        return *changed ? RowResult{"updated", "Pelanggan diperbarui"}
                        : RowResult{"skipped", "Tidak ada perubahan"};
    }
    const std::string id = random_uuid();
    json row = {
        {"id", id}, {"org_id", run.p.org_id}, {"created_at", run.now}, {"updated_at", run.now}};
    // Only filled cells are in fields, so members without a cell are left out of the new row
    // altogether.
    for (const auto& [key, value] : fields) row[key] = value;
    if (auto r = write_row(run.db, customers, row, run.p.org_id, std::nullopt, run.now); !r)
        return internal(r.error());
    if (auto f = run.feed.row(customers, id, "insert", std::nullopt); !f)
        return internal(f.error());
    return RowResult{"created", "Pelanggan baru"};
}

// The order is part of the contract: it must match the columns after id in the supplier SELECT and
// the columns after name in the INSERT, because values are paired by position.
constexpr std::array<const char*, 7> SUPPLIER_FIELDS{
    "category", "contact_person", "phone", "email", "address", "city", "province"};

std::expected<RowResult, HttpError> import_supplier(Run& run, const Cells& c) {
    const std::string name = cell(c, "name");
    if (name.empty()) return failed("Nama Supplier wajib diisi");
    // Dereferenced without a test because the suppliers entry in kinds() sets needs_outlet, and
    // run_import refuses such a kind without an outlet.
    const std::string& outlet = *run.outlet_id;
    auto found = run.db.one(
        "SELECT id, category, contact_person, phone, email, address, city, province FROM "
        "suppliers WHERE org_id = ? AND outlet_id = ? AND name = ? COLLATE NOCASE",
        {run.p.org_id, outlet, name});
    if (!found) return internal(found.error());
    if (*found) {
        std::string sets;
        SqlArgs args;
        for (size_t i = 0; i < SUPPLIER_FIELDS.size(); ++i) {
            const std::string v = cell(c, SUPPLIER_FIELDS[i]);
            // Column 0 is the id, so field i sits in column i + 1: "phone" has index 2 and is read
            // from column 3.
            if (v.empty() || (*found)->text(i + 1) == v) continue;
            // Column names come from the fixed list above, and cell values are bound as arguments.
            // A changed phone and city give "phone = ?, city = ?, updated_at = ? WHERE id = ?".
            sets += fmt::format("{} = ?, ", SUPPLIER_FIELDS[i]);
            args.emplace_back(v);
        }
        if (sets.empty()) return RowResult{"skipped", "Tidak ada perubahan"};
        // The time and the id come last, in this order, to fit the two placeholders that close the
        // statement.
        args.emplace_back(run.now);
        args.emplace_back((*found)->text(0));
        auto r = run.db.run("UPDATE suppliers SET " + sets + "updated_at = ? WHERE id = ?", args);
        if (!r) return internal(r.error());
        return RowResult{"updated", "Supplier diperbarui"};
    }
    // These 4 values, the 7 supplier fields and the 2 timestamps make the 13 arguments of the
    // INSERT below. A new supplier field changes all three parts of the statement's column and
    // placeholder lists it touches.
    SqlArgs args{random_uuid(), run.p.org_id, outlet, name};
    for (const char* key : SUPPLIER_FIELDS) {
        const std::string v = cell(c, key);
        args.emplace_back(v.empty() ? SqlValue() : SqlValue(v));
    }
    args.emplace_back(run.now);
    args.emplace_back(run.now);
    auto r = run.db.run(
        "INSERT INTO suppliers (id, org_id, outlet_id, name, category, contact_person, phone, "
        "email, address, city, province, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?)",
        args);
    if (!r) return internal(r.error());
    return RowResult{"created", "Supplier baru"};
}

using Importer = std::function<std::expected<RowResult, HttpError>(Run&, const Cells&)>;

// One importable kind. The key is compared with the ":kind" part of the path, and needs_outlet
// guarantees the importer an outlet_id.
struct Kind {
    std::string_view key, permission;
    bool needs_outlet;
    Importer import;
};

// The static list is built once, on the first call, so the separate begin() and end() calls in
// run_import refer to the same array.
const std::array<Kind, 3>& kinds() {
    static const std::array<Kind, 3> list{
        {{"products", "product.import", false, import_product},
         {"customers", "customer.import", false, import_customer},
         {"suppliers", "supply.supplier.import", true, import_supplier}}};
    return list;
}

// Every row as its mapped cells, trimmed; a row that is not an object of texts is refused whole.
std::expected<std::vector<Cells>, HttpError> parse_rows(const json& body) {
    const auto rows = body.find("rows");
    if (rows == body.end() || !rows->is_array()) return bad_request("rows harus berupa daftar");
    if (rows->size() > MAX_ROWS)
        return unprocessable("Maksimum 2000 baris per impor — pecah file jadi beberapa bagian.");
    std::vector<Cells> out;
    out.reserve(rows->size());
    for (const auto& row : *rows) {
        if (!row.is_object()) return bad_request("Setiap baris harus berupa objek");
        Cells cells;
        for (const auto& [key, value] : row.items()) {
            // A null cell counts as missing. Numbers are refused, so that amounts have one way in,
            // through plain_number.
            if (value.is_null()) continue;
            if (!value.is_string()) return bad_request("Nilai baris harus berupa teks: " + key);
            // Trimming turns a cell of blanks into an empty one, which then leaves the stored
            // value as it is.
            cells[key] = trim(value.get<std::string>());
        }
        out.push_back(std::move(cells));
    }
    return out;
}

// Settles the kind, permission, body and outlet before the write begins, then runs the rows in
// order inside one write_with_feed call.
Outcome run_import(Services& s, Exchange& ex, const Principal& p) {
    const std::string key = ex.params.at("kind");
    const auto kind =
        std::find_if(kinds().begin(), kinds().end(), [&](const Kind& k) { return k.key == key; });
    if (kind == kinds().end()) return not_found("Jenis impor tidak dikenal");
    if (!p.has_permission(kind->permission) && !p.has_permission("admin.all"))
        return forbidden("Anda tidak punya izin impor " + key);
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto dry = optional_bool(*body, "dry_run");
    if (!dry) return std::unexpected(dry.error());
    const bool dry_run = dry->value_or(false);
    auto rows = parse_rows(*body);
    if (!rows) return std::unexpected(rows.error());
    auto named = optional_text(*body, "outlet_id");
    if (!named) return std::unexpected(named.error());
    std::optional<std::string> outlet;
    // A blank outlet_id counts as none. For products the outlet is optional and decides where
    // opening stock goes.
    if (*named && !trim(**named).empty()) {
        outlet = trim(**named);
        auto ok = s.store.read([&](Db& db) { return user_has_outlet(db, p, *outlet); });
        if (!ok) return std::unexpected(ok.error());
        if (!*ok) return forbidden("Anda tidak punya akses ke outlet ini");
    }
    if (kind->needs_outlet && !outlet) return unprocessable("Pilih outlet tujuan");

    // Lives outside the callback because a dry run leaves it with an error, which cannot carry the
    // counts and results.
    std::optional<json> rehearsed;
    auto answer = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            Run run{s, db, feed, p, outlet, iso_utc(s.now())};
            std::map<std::string, int64_t> counts{
                {"created", 0}, {"updated", 0}, {"skipped", 0}, {"error", 0}};
            json results = json::array();
            // Rows see what earlier rows wrote. If two rows name the same new product without a
            // SKU, the first is "created" and the second is "updated" or "skipped".
            for (size_t i = 0; i < rows->size(); ++i) {
                auto result = kind->import(run, (*rows)[i]);
                // An HttpError abandons the import, including the rows already handled.
                if (!result) return std::unexpected(result.error());
                ++counts[result->action];
                results.push_back({{"row", i + 1},
                                   {"name", cell((*rows)[i], "name")},
                                   {"message", result->message},
                                   {"action", result->action}});
            }
            json out = {{"dry_run", dry_run},           {"created", counts["created"]},
                        {"updated", counts["updated"]}, {"skipped", counts["skipped"]},
                        {"errors", counts["error"]},    {"results", std::move(results)}};
            if (!dry_run) return out;
            // The rehearsal's answer is kept and everything it wrote is undone.
            rehearsed = std::move(out);
            // Returning an error is what undoes the writes. The status 0 is not sent to the
            // client, since rehearsed is set by then and is looked at first.
            return std::unexpected(HttpError{0, "dry run"});
        });
    // Must come before the test of answer, which holds an error after a dry run. If a rehearsal
    // fails midway, rehearsed is still empty and the real error is returned.
    if (rehearsed) return Reply::of(*rehearsed);
    if (!answer) return std::unexpected(answer.error());
    return Reply::of(*answer);
}

}  // namespace

// One route serves all kinds; a new kind needs an entry in kinds(), whose array size must grow
// with it.
void register_data_import_routes(Api& api) {
    api.authed({
        {http::verb::post, "/import/:kind", run_import},
    });
}

}  // namespace quilby::server
