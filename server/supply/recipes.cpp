// Recipes: each product's bill of materials, organisation-wide. A line's cost is computed here
// from its material's price per unit: through the line's own factor when it has one, else
// through the units' automatic conversion, else it is unknown (null) and the page asks for a
// factor.
#include <array>
#include <cmath>

#include "api/cashier_common.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "food_service/records.hpp"
#include "supply/record_fields.hpp"
#include "supply/routes.hpp"
#include "supply/units.hpp"

namespace quilby::server {
namespace {

// The column order is a contract: COLUMNS names these columns by position, and line_json reads 5
// to 9 by number. The inner joins leave out a line whose product or material row is gone. The text
// ends inside its WHERE, so callers add " AND ..." or an ORDER BY, and the organisation must be
// the first value bound.
constexpr std::string_view SELECT =
    "SELECT r.id, r.product_id, p.name, r.ingredient_id, i.name, i.unit, r.quantity, r.unit, "
    "r.conversion_factor, i.cost_per_unit, i.current_stock, r.notes, r.sort_order, "
    "r.created_at, r.updated_at FROM recipes r JOIN products p ON p.id = r.product_id JOIN "
    "ingredients i ON i.id = r.ingredient_id WHERE r.org_id = ?";

// One name for each column of SELECT, in the same order. A column put in the middle must go into
// both lists at the same place, and the numbers in line_json must move with it.
constexpr std::array<std::string_view, 15> COLUMNS{"id",
                                                   "product_id",
                                                   "product_name",
                                                   "ingredient_id",
                                                   "ingredient_name",
                                                   "ingredient_unit",
                                                   "quantity",
                                                   "unit",
                                                   "conversion_factor",
                                                   "cost_per_unit",
                                                   "ingredient_stock",
                                                   "notes",
                                                   "sort_order",
                                                   "created_at",
                                                   "updated_at"};

// quantity x factor x price per material unit, to the sen.
std::optional<double> line_cost(double quantity, const std::string& unit,
                                const std::string& material_unit, std::optional<double> stored,
                                double cost_per_unit) {
    // A stored factor of 0 or less is passed over as if none were stored. The factor is material
    // units per recipe unit: 200 g of a material priced 15000 per kg, with a stored factor of
    // 0.001, costs 200 x 0.001 x 15000 = 3000.
    const auto factor = stored && *stored > 0 ? stored : auto_factor(unit, material_unit);
    if (!factor) return std::nullopt;
    // Rounds once, after the whole product, so small factors lose nothing on the way: 3 x 0.001 x
    // 12345.6 = 37.0368 becomes 37.04.
    return std::round(quantity * *factor * cost_per_unit * 100) / 100;
}

// The cost is worked out at each read and not stored with the line, so a new material price shows
// at once. An unknown cost is still sent, as a null `line_cost`, which keeps it apart from a cost
// of 0.
json line_json(const Row& r) {
    json out = record_json(COLUMNS, r);
    const auto cost =
        line_cost(r.real(6), r.text(7), r.text(5),
                  r.null(8) ? std::nullopt : std::optional<double>(r.real(8)), r.real(9));
    out["line_cost"] = cost ? money_json(*cost) : json();
    return out;
}

// Another organisation's line gives the same 404 as an id that does not exist. create and update
// end with it, so their answers carry the joined names and a fresh cost; update also starts with
// it, as its ownership check.
std::expected<json, HttpError> load(Db& db, const Principal& p, const std::string& id) {
    auto row = db.one(std::string(SELECT) + " AND r.id = ?", {p.org_id, id});
    if (!row) return internal(row.error());
    if (!*row) return not_found("Resep tidak ditemukan");
    return line_json(**row);
}

// A factor that is not above 0 is no factor: such a line would cost nothing.
std::expected<SqlValue, HttpError> factor_of(const json& body) {
    const auto it = body.find("conversion_factor");
    if (it == body.end() || it->is_null()) return SqlValue();
    // Text such as "2" is refused, not converted.
    if (!it->is_number() || !std::isfinite(it->get<double>()))
        return bad_request("conversion_factor harus berupa angka");
    // 0 and -5 both become NULL, which sends line_cost on to the automatic conversion.
    return it->get<double>() > 0 ? SqlValue(it->get<double>()) : SqlValue();
}

Outcome list(Services& s, Exchange& ex, const Principal& p) {
    const std::string product = ex.query_value("product_id").value_or("");
    std::string sql(SELECT);
    SqlArgs args{p.org_id};
    // The rowid settles the order of lines that share both sort_order and created_at.
    if (!product.empty()) {
        sql += " AND r.product_id = ? ORDER BY r.sort_order, r.created_at, r.rowid";
        args.emplace_back(product);
    } else {
        // p.id stands before sort_order so that two products of the same name do not get their
        // lines mixed together.
        sql += " ORDER BY p.name COLLATE NOCASE, p.id, r.sort_order, r.created_at, r.rowid";
    }
    return s.store.read([&](Db& db) -> Outcome {
        auto rows = db.all(sql, args);
        if (!rows) return internal(rows.error());
        json out = json::array();
        for (const auto& r : *rows) out.push_back(line_json(r));
        return Reply::of(out);
    });
}

// product_id and ingredient_id are not here, so an update cannot move a line to another product or
// material; create reads them itself. conversion_factor is left to factor_of, because a number
// field would refuse null. The low floor lets sort_order be negative.
constexpr FieldSpec FIELDS[] = {{"quantity", FieldKind::number},
                                {"unit", FieldKind::text},
                                {"notes", FieldKind::text},
                                {"sort_order", FieldKind::whole, -1e9}};

std::expected<RecordChanges, HttpError> parse(const json& body) {
    auto changes = record_changes(body, FIELDS);
    if (!changes) return changes;
    // record_changes has already refused a negative quantity with a 400, so this catches exactly
    // 0, with a 422. The std::get relies on the field's kind being `number`, which stores a
    // double; under another kind it could throw.
    if (const auto q = changes->find("quantity");
        q != changes->end() && std::get<double>(q->second.v) <= 0)
        return unprocessable("Jumlah harus lebih dari 0");
    // Only a body that names the factor touches it. On update, leaving it out keeps the stored
    // one, while null or 0 clears it.
    if (auto f = body.find("conversion_factor"); f != body.end()) {
        auto factor = factor_of(body);
        if (!factor) return std::unexpected(factor.error());
        (*changes)["conversion_factor"] = *factor;
    }
    // A null position counts as not sent: create then gives the next number and update keeps the
    // old one.
    if (const auto o = changes->find("sort_order");
        o != changes->end() && std::holds_alternative<std::nullptr_t>(o->second.v))
        changes->erase(o);
    return changes;
}

Outcome create(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    const std::string product = trim(text_of(*body, "product_id"));
    const std::string ingredient = trim(text_of(*body, "ingredient_id"));
    if (product.empty()) return unprocessable("Produk wajib dipilih");
    if (ingredient.empty()) return unprocessable("Bahan baku wajib dipilih");
    auto changes = parse(*body);
    if (!changes) return std::unexpected(changes.error());
    // Checked here and not in parse, since an update may leave the quantity out.
    if (!changes->contains("quantity")) return unprocessable("Jumlah wajib diisi");
    const std::string id = random_uuid(), now = iso_utc(s.now());
    return answer(s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        // One query answers three questions: whether the product belongs to the organisation,
        // which unit the material has, and which position comes next. A subselect that finds no
        // row gives NULL. With positions 0, 1 and 4 the next is 5; with no lines yet it is -1 + 1
        // = 0.
        auto owned = db.one(
            "SELECT (SELECT 1 FROM products WHERE id = ? AND org_id = ?), (SELECT unit FROM "
            "ingredients WHERE id = ? AND org_id = ?), (SELECT COALESCE(MAX(sort_order), -1) + 1 "
            "FROM recipes WHERE product_id = ?)",
            {product, p.org_id, ingredient, p.org_id, product});
        // A SELECT without a FROM gives one row whatever the ids are, so no row at all is an
        // internal error, not a 404.
        if (!owned || !*owned) return internal(owned ? "not readable" : owned.error());
        if ((*owned)->null(0)) return unprocessable("Produk tidak ditemukan");
        if ((*owned)->null(1)) return unprocessable("Bahan baku tidak ditemukan");
        // The unit is the body's, else the material's own, else gram.
        std::string unit = text_value(*changes, "unit");
        if (unit.empty()) unit = (*owned)->text(1);
        if (unit.empty()) unit = "gram";
        // Looked up with find, because a missing position must become the next number and not
        // NULL. The [] lookups below do the reverse: they add an empty value, bound as NULL, for a
        // factor or notes not sent. Such inserts leave a std::map's iterators valid, so `order`
        // still holds.
        const auto order = changes->find("sort_order");
        auto r = db.run(
            "INSERT INTO recipes (id, org_id, product_id, ingredient_id, quantity, unit, "
            "conversion_factor, notes, sort_order, created_at, updated_at) VALUES (?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?, ?)",
            {id, p.org_id, product, ingredient, (*changes)["quantity"], unit,
             (*changes)["conversion_factor"], (*changes)["notes"],
             order != changes->end() ? order->second : SqlValue((*owned)->integer(2)), now, now});
        if (!r) return internal(r.error());
        return load(db, p, id);
    }),
                  201);
}

Outcome update(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto changes = parse(*body);
    if (!changes) return std::unexpected(changes.error());
    // An update that leaves the unit out keeps it, but a blank one is refused here, where create
    // would fill it in.
    if (changes->contains("unit") && text_value(*changes, "unit").empty())
        return unprocessable("Satuan wajib diisi");
    const std::string& id = ex.params.at("id");
    return answer(s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        // This has to come before the write: update_record finds its row by id alone, so this load
        // is what keeps one organisation from changing another's line.
        if (auto found = load(db, p, id); !found) return found;
        if (auto r = update_record(db, "recipes", id, *changes, iso_utc(s.now())); !r)
            return std::unexpected(r.error());
        return load(db, p, id);
    }));
}

Outcome remove(Services& s, Exchange& ex, const Principal& p) {
    return delete_record(s, p, "recipes", ex.params.at("id"), "Resep tidak ditemukan");
}

}  // namespace

// The handlers read ex.params.at("id"), so the name after the colon in these paths must stay `id`.
void register_recipe_routes(Api& api) {
    api.authed({
        {http::verb::get, "/recipes", list},
        {http::verb::post, "/recipes", create},
        {http::verb::put, "/recipes/:id", update},
        {http::verb::delete_, "/recipes/:id", remove},
    });
}

}  // namespace quilby::server
