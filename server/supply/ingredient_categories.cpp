// Categories of raw materials, organisation-wide, each with the number of materials in it.
// Deleting one leaves its materials without a category.
#include <regex>

#include "api/cashier_common.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "supply/record_fields.hpp"
#include "supply/routes.hpp"

namespace quilby::server {
namespace {

// Used in two places: parse puts it in for a colour sent empty, and create for a colour not sent
// at all.
constexpr std::string_view DEFAULT_COLOR = "#6B7280";

constexpr FieldSpec FIELDS[] = {{"name", FieldKind::name, 0, "Nama kategori wajib diisi"},
                                {"color", FieldKind::text}};

// Shared by create and update. A key missing from the body stays missing from the result, so an
// update that sends only a name leaves the stored colour alone.
std::expected<RecordChanges, HttpError> parse(const json& body) {
    auto changes = record_changes(body, FIELDS);
    if (!changes) return changes;
    if (changes->contains("color")) {
        // The whole text must match: "#" with three or six hex digits. "#fff" and "#6B7280" pass,
        // "#6B72" and "6B7280" do not. Being static, the pattern is compiled once and not on each
        // request.
        static const std::regex hex("#[0-9A-Fa-f]{3}([0-9A-Fa-f]{3})?");
        const std::string color = text_value(*changes, "color");
        if (color.empty())
            (*changes)["color"] = DEFAULT_COLOR;
        else if (!std::regex_match(color, hex))
            return bad_request("color harus warna hex seperti #6B7280");
    }
    return changes;
}

// Reads by position, so the numbers must follow the column order of SELECT.
json category_json(const Row& r) {
    return {{"id", r.text(0)},         {"name", r.text(1)},
            {"color", r.text(2)},      {"ingredient_count", r.integer(3)},
            {"created_at", r.text(4)}, {"updated_at", r.text(5)}};
}

// Counting in a subquery gives an empty category 0 instead of dropping it. The count covers
// materials of every outlet, inactive ones too. The text ends inside its WHERE, so callers append
// " AND ..." or " ORDER BY ..." and bind the organisation first.
constexpr std::string_view SELECT =
    "SELECT c.id, c.name, c.color, (SELECT COUNT(*) FROM ingredients i WHERE i.category_id = "
    "c.id), c.created_at, c.updated_at FROM ingredient_categories c WHERE c.org_id = ?";

// Another organisation's category gives the same not-found answer as an id that does not exist.
std::expected<json, HttpError> load(Db& db, const Principal& p, const std::string& id) {
    auto row = db.one(std::string(SELECT) + " AND c.id = ?", {p.org_id, id});
    if (!row) return internal(row.error());
    if (!*row) return not_found("Kategori tidak ditemukan");
    return category_json(**row);
}

Outcome list(Services& s, Exchange&, const Principal& p) {
    return s.store.read([&](Db& db) -> Outcome {
        // The id settles the order of names that differ only in letter case, so the list does not
        // shuffle between calls.
        auto rows =
            db.all(std::string(SELECT) + " ORDER BY c.name COLLATE NOCASE, c.id", {p.org_id});
        if (!rows) return internal(rows.error());
        json out = json::array();
        for (const auto& r : *rows) out.push_back(category_json(r));
        return Reply::of(out);
    });
}

Outcome create(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto changes = parse(*body);
    if (!changes) return std::unexpected(changes.error());
    // parse lets a missing name through because an update may omit it; a new row cannot.
    if (!changes->contains("name")) return unprocessable("Nama kategori wajib diisi");
    const std::string id = random_uuid(), now = iso_utc(s.now());
    return answer(s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        const std::string color = text_value(*changes, "color");
        auto r = db.run(
            "INSERT INTO ingredient_categories (id, org_id, name, color, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?)",
            {id, p.org_id, text_value(*changes, "name"),
             color.empty() ? std::string(DEFAULT_COLOR) : color, now, now});
        if (!r) return internal(r.error());
        // Reads the row back in the same write, so the reply has the same shape as a list entry,
        // count included.
        return load(db, p, id);
    }),
                  201);
}

Outcome update(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto changes = parse(*body);
    if (!changes) return std::unexpected(changes.error());
    const std::string& id = ex.params.at("id");
    return answer(s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        // This load is the ownership check: update_record is given only the table and the id, not
        // the organisation. Without it the id of another organisation's category would reach the
        // update.
        if (auto found = load(db, p, id); !found) return found;
        if (auto r = update_record(db, "ingredient_categories", id, *changes, iso_utc(s.now())); !r)
            return std::unexpected(r.error());
        return load(db, p, id);
    }));
}

Outcome remove(Services& s, Exchange& ex, const Principal& p) {
    return delete_record(s, p, "ingredient_categories", ex.params.at("id"),
                         "Kategori tidak ditemukan");
}

}  // namespace

// The handlers read the path value with params.at("id"), so the ":id" in these paths must keep
// that name.
void register_ingredient_category_routes(Api& api) {
    api.authed({
        {http::verb::get, "/ingredient-categories", list},
        {http::verb::post, "/ingredient-categories", create},
        {http::verb::put, "/ingredient-categories/:id", update},
        {http::verb::delete_, "/ingredient-categories/:id", remove},
    });
}

}  // namespace quilby::server
