// Suppliers of an outlet: the supplier page's list, form and delete, the bare list of names for
// the other pages' choices, and one supplier whole (its phone for WhatsApp), each with what was
// ordered from it. A supplier's name is its key within its outlet, compared without case.
#include <array>

#include "api/cashier_common.hpp"
#include "api/paging.hpp"
#include "api/scope.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "food_service/records.hpp"
#include "supply/record_fields.hpp"
#include "supply/routes.hpp"

namespace quilby::server {
namespace {

// One name for each column of SELECT, in the same order; supplier_json relies on is_active being
// number 16. The last four are not the supplier's own columns but come from subselects and the
// outlet join. They are counted at each read, so a new order or material shows without any change
// to the supplier.
constexpr std::array<std::string_view, 23> COLUMNS{"id",
                                                   "outlet_id",
                                                   "name",
                                                   "category",
                                                   "contact_person",
                                                   "phone",
                                                   "email",
                                                   "address",
                                                   "city",
                                                   "province",
                                                   "payment_terms",
                                                   "bank_name",
                                                   "bank_account",
                                                   "bank_holder",
                                                   "tax_id",
                                                   "notes",
                                                   "is_active",
                                                   "created_at",
                                                   "updated_at",
                                                   "total_orders",
                                                   "total_spent",
                                                   "ingredient_count",
                                                   "outlet_name"};

// Cancelled orders were never bought.
constexpr std::string_view SELECT =
    "SELECT s.id, s.outlet_id, s.name, s.category, s.contact_person, s.phone, s.email, "
    "s.address, s.city, s.province, s.payment_terms, s.bank_name, s.bank_account, "
    "s.bank_holder, s.tax_id, s.notes, s.is_active, s.created_at, s.updated_at, "
    "(SELECT COUNT(*) FROM purchase_orders po WHERE po.supplier_id = s.id AND po.status <> "
    "'cancelled'), (SELECT COALESCE(SUM(po.total), 0) FROM purchase_orders po WHERE "
    "po.supplier_id = s.id AND po.status <> 'cancelled'), (SELECT COUNT(*) FROM ingredients i "
    "WHERE i.supplier_id = s.id), o.name";
// Kept apart from SELECT because page_reply takes the two separately. The LEFT JOIN keeps a
// supplier whose outlet row is missing, with a null `outlet_name`.
constexpr std::string_view FROM = " FROM suppliers s LEFT JOIN outlets o ON o.id = s.outlet_id";

// All that a body may set. The outlet is not here, so an update cannot move a supplier to another
// one; create takes it from write_outlet. The 0 after the name's kind is the unused number floor,
// written only to reach the blank text behind it.
constexpr FieldSpec FIELDS[] = {
    {"name", FieldKind::name, 0, "Nama supplier wajib diisi"},
    {"category", FieldKind::text},
    {"contact_person", FieldKind::text},
    {"phone", FieldKind::text},
    {"email", FieldKind::text},
    {"address", FieldKind::text},
    {"city", FieldKind::text},
    {"province", FieldKind::text},
    {"payment_terms", FieldKind::text},
    {"bank_name", FieldKind::text},
    {"bank_account", FieldKind::text},
    {"bank_holder", FieldKind::text},
    {"tax_id", FieldKind::text},
    {"notes", FieldKind::text},
    {"is_active", FieldKind::flag},
};

// The flag is stored as 1 or 0, and is replaced here so that pages get the same true or false they
// send.
json supplier_json(const Row& r) {
    json out = record_json(COLUMNS, r);
    out["is_active"] = r.integer(16) != 0;
    return out;
}

// The supplier's outlet, when the caller may reach it: another organisation's, or another
// outlet's for a user who does not work there, does not exist for them.
std::expected<std::string, HttpError> visible_supplier(Db& db, const Principal& p,
                                                       const std::string& id) {
    auto row =
        db.one("SELECT outlet_id FROM suppliers WHERE id = ? AND org_id = ?", {id, p.org_id});
    if (!row) return internal(row.error());
    if (!*row) return not_found("Supplier tidak ditemukan");
    // The organisation is already matched by the query, so this asks only about the outlet. Both
    // refusals use one text, so the answer does not tell that the supplier exists elsewhere. The
    // outlet is returned because update needs it for the name check.
    auto ok = user_has_outlet(db, p, (*row)->text(0));
    if (!ok) return std::unexpected(ok.error());
    if (!*ok) return not_found("Supplier tidak ditemukan");
    return (*row)->text(0);
}

// Checks the organisation but not the outlet. A caller that got its id from the request must run
// visible_supplier first; create need not, as it has just written the row itself.
std::expected<json, HttpError> load(Db& db, const Principal& p, const std::string& id) {
    auto row = db.one(std::string(SELECT) + std::string(FROM) + " WHERE s.id = ? AND s.org_id = ?",
                      {id, p.org_id});
    if (!row) return internal(row.error());
    if (!*row) return not_found("Supplier tidak ditemukan");
    return supplier_json(**row);
}

// Another supplier of the outlet under the same name, in any letter case, is refused.
std::expected<void, HttpError> unique_name(Db& db, const Principal& p, const std::string& outlet,
                                           const RecordChanges& changes,
                                           const std::string& self = {}) {
    // An update that does not send the name cannot cause a clash.
    if (!changes.contains("name")) return {};
    // "Toko Jaya" and "TOKO JAYA" clash, but NOCASE folds only the letters A to Z, so names that
    // differ in the case of an accented letter count as different. The last condition leaves out
    // the supplier being updated, so it can be saved under its present name or with other
    // capitals. Callers run this in the same write as their insert or update, so that the check
    // and the change stay together.
    auto row = db.one(
        "SELECT 1 FROM suppliers WHERE org_id = ? AND outlet_id = ? AND name = ? COLLATE NOCASE "
        "AND id <> ?",
        {p.org_id, outlet, text_value(changes, "name"), self});
    if (!row) return internal(row.error());
    if (*row) return conflict("Supplier dengan nama ini sudah ada");
    return {};
}

// Terms left empty are cash on delivery, as a new supplier starts.
void default_terms(RecordChanges& changes) {
    // Only terms that were sent and came out blank are replaced: "  " is trimmed, becomes NULL and
    // then "cod". Terms not sent stay out of the map, so an update keeps the stored ones.
    if (auto it = changes.find("payment_terms");
        it != changes.end() && std::holds_alternative<std::nullptr_t>(it->second.v))
        it->second = "cod";
}

Outcome list(Services& s, Exchange& ex, const Principal& p) {
    auto paging = parse_paging(ex);
    if (!paging) return std::unexpected(paging.error());
    auto scope = outlet_scope(s, ex, p, ScopeRule{true, true});
    if (!scope) return std::unexpected(scope.error());
    SqlArgs args{p.org_id};
    // The values in `args` must follow the order of the marks in the text: the organisation, then
    // what the scope adds, then the search patterns.
    std::string where = " WHERE s.org_id = ?" + scope->sql("s.outlet_id", args);
    if (const std::string q = trim(ex.query_value("search").value_or("")); !q.empty()) {
        where +=
            " AND (s.name LIKE ? ESCAPE '\\' OR s.contact_person LIKE ? ESCAPE '\\' OR s.phone "
            "LIKE ? ESCAPE '\\')";
        // One pattern for each of the three LIKE marks above; a further column to search needs
        // this count raised too.
        for (int i = 0; i < 3; ++i) args.emplace_back(like_pattern(q));
    }
    // A list over several outlets can hold the same name more than once, and the id then keeps
    // such rows in a fixed order from page to page.
    return page_reply(s, SELECT, std::string(FROM) + where, args, "s.name COLLATE NOCASE, s.id",
                      *paging, supplier_json);
}

Outcome create(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto changes = record_changes(*body, FIELDS);
    if (!changes) return std::unexpected(changes.error());
    // record_changes refuses a blank name but skips one that was not sent, so a new supplier needs
    // this second test.
    if (!changes->contains("name")) return unprocessable("Nama supplier wajib diisi");
    default_terms(*changes);
    // The outlet is settled before the write begins, so a refusal here opens no write.
    auto outlet = write_outlet(s, ex, p, *body);
    if (!outlet) return std::unexpected(outlet.error());
    const std::string now = iso_utc(s.now()), id = random_uuid();
    return answer(s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        if (auto ok = unique_name(db, p, *outlet, *changes); !ok)
            return std::unexpected(ok.error());
        // The columns the server decides are set on a copy after the body's own, so they hold
        // whatever the body sent. Both times come from one `now`, so a supplier never changed has
        // equal created_at and updated_at.
        RecordChanges row = *changes;
        row["id"] = id;
        row["org_id"] = p.org_id;
        row["outlet_id"] = *outlet;
        row["created_at"] = now;
        row["updated_at"] = now;
        if (auto r = insert_record(db, "suppliers", row); !r) return std::unexpected(r.error());
        // Read back through SELECT so that the answer has the same members as a list row, with the
        // counts and the outlet's name.
        return load(db, p, id);
    }),
                  201);
}

Outcome update(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto changes = record_changes(*body, FIELDS);
    if (!changes) return std::unexpected(changes.error());
    default_terms(*changes);
    const std::string& id = ex.params.at("id");
    return answer(s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        // Comes first because update_record matches the id alone: without it a user could change a
        // supplier of an outlet they do not work in. The outlet it returns is the supplier's
        // stored one, and the name is compared within that, not within an outlet named by the
        // request.
        auto outlet = visible_supplier(db, p, id);
        if (!outlet) return std::unexpected(outlet.error());
        if (auto ok = unique_name(db, p, *outlet, *changes, id); !ok)
            return std::unexpected(ok.error());
        if (auto r = update_record(db, "suppliers", id, *changes, iso_utc(s.now())); !r)
            return std::unexpected(r.error());
        return load(db, p, id);
    }));
}

// Its purchase orders keep the supplier's name they copied; its raw materials and supplies
// stay, without a supplier.
Outcome remove(Services& s, Exchange& ex, const Principal& p) {
    const std::string& id = ex.params.at("id");
    auto done = s.store.write([&](Db& db) -> std::expected<void, HttpError> {
        // delete_record is not used here because it checks only the organisation. The DELETE below
        // names just the id, so it must stay behind this check, in the same write.
        auto outlet = visible_supplier(db, p, id);
        if (!outlet) return std::unexpected(outlet.error());
        auto r = db.run("DELETE FROM suppliers WHERE id = ?", {id});
        if (!r) return internal(r.error());
        return {};
    });
    if (!done) return std::unexpected(done.error());
    return Reply::of({{"success", true}, {"id", id}});
}

Outcome names(Services& s, Exchange& ex, const Principal& p) {
    auto scope = outlet_scope(s, ex, p, ScopeRule{true, true});
    if (!scope) return std::unexpected(scope.error());
    SqlArgs args{p.org_id};
    // Only active suppliers can be chosen, while the supplier page's list shows the inactive ones
    // too. The list is not paged, so a choice has every name in the scope.
    const std::string where = " WHERE org_id = ? AND is_active = 1" + scope->sql("outlet_id", args);
    return s.store.read([&](Db& db) -> Outcome {
        auto rows = db.all(
            "SELECT id, name FROM suppliers" + where + " ORDER BY name COLLATE NOCASE, id", args);
        if (!rows) return internal(rows.error());
        json out = json::array();
        for (const auto& r : *rows) out.push_back({{"id", r.text(0)}, {"name", r.text(1)}});
        return Reply::of(out);
    });
}

Outcome read(Services& s, Exchange& ex, const Principal& p) {
    return s.store.read([&](Db& db) -> Outcome {
        const std::string& id = ex.params.at("id");
        // Check and load share one read. load alone would also show a supplier of an outlet the
        // caller may not reach.
        if (auto ok = visible_supplier(db, p, id); !ok) return std::unexpected(ok.error());
        auto supplier = load(db, p, id);
        if (!supplier) return std::unexpected(supplier.error());
        return Reply::of(*supplier);
    });
}

}  // namespace

// "/suppliers/names" also fits the pattern "/suppliers/:id", where it would be looked up as a
// supplier with the id "names"; it stands ahead of that route.
void register_supplier_routes(Api& api) {
    api.authed({
        {http::verb::get, "/suppliers", list},
        {http::verb::post, "/suppliers", create},
        {http::verb::get, "/suppliers/names", names},
        {http::verb::get, "/suppliers/:id", read},
        {http::verb::put, "/suppliers/:id", update},
        {http::verb::delete_, "/suppliers/:id", remove},
    });
}

}  // namespace quilby::server
