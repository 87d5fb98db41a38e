// The organisation's outlets: the list every session reads, and the outlet page's list with the
// inactive ones, its add, edit and deactivate, each behind the page's menu rule and the
// approval gate.
#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "api/api.hpp"
#include "api/approval_guard.hpp"
#include "api/menu_rules.hpp"
#include "api/scope.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "http/fields.hpp"
#include "outlets/routes.hpp"

namespace quilby::server {
namespace {

// Lists, reads, adds, edits and deactivates outlets, answering with the JSON that outlet_json
// builds from these columns. Each change runs inside a single store.write callback: may_manage
// first, then the outlet is loaded if it exists already, the form is read if there is one, and
// require_approval is asked. Only after these steps, and the code or last-outlet check, is a row
// written, and load_outlet then reads it back for the reply.
constexpr std::string_view OUTLET_COLUMNS =
    "o.id, o.org_id, o.name, o.code, o.address, o.city, o.province, o.phone, o.timezone, "
    "o.is_active, o.is_bbm_final_location, o.created_at, o.updated_at";

// parse_form accepts exactly these names. Its refusal message spells them out separately, so the
// two change together. DEFAULT_TIMEZONE must be among them too, or a form without a zone would be
// refused.
constexpr std::array<std::string_view, 4> ZONES{"Asia/Jakarta", "Asia/Makassar", "Asia/Jayapura",
                                                "Asia/Pontianak"};
constexpr size_t MAX_CODE_LENGTH = 20;
constexpr std::string_view OUTLETS_SCREEN = "outlets";
constexpr std::string_view MANAGE_REFUSAL = "Anda tidak punya akses ke pengelolaan outlet";

// Positions follow OUTLET_COLUMNS, so both change together. Handlers below also read "code",
// "name" and "is_active" back out of this JSON, so renaming a key affects them as well as the
// clients.
json outlet_json(const Row& r) {
    return {{"id", r.text(0)},
            {"org_id", r.text(1)},
            {"name", r.text(2)},
            {"code", r.text(3)},
            {"address", r.text(4)},
            {"city", r.text(5)},
            {"province", r.text(6)},
            {"phone", r.text(7)},
            {"timezone", r.text(8)},
            {"is_active", r.integer(9) != 0},
            {"is_bbm_final_location", r.integer(10) != 0},
            {"created_at", r.text(11)},
            {"updated_at", r.text(12)}};
}

// Guards the three changes and the list with inactive outlets. The plain list and the reading of
// one outlet do not call it; they depend only on which outlets the user may see.
std::expected<void, HttpError> may_manage(Db& db, const Principal& p) {
    return require_screen(db, p, OUTLETS_SCREEN, std::string(MANAGE_REFUSAL));
}

// The outlet page asks for the inactive outlets as well; everyone else reads the active ones.
Outcome list_outlets(Services& s, Exchange& ex, const Principal& p) {
    // Only the exact value "true" asks for inactive outlets; anything else, such as "1", gives the
    // ordinary active list without an error.
    const bool with_inactive = ex.query_value("include_inactive").value_or("") == "true";
    return s.store.read([&](Db& db) -> Outcome {
        if (with_inactive)
            if (auto ok = may_manage(db, p); !ok) return std::unexpected(ok.error());
        SqlArgs args;
        // The filter puts its own values into args, and its text stands before the flag in the
        // query, so the flag must be appended after this call to match the order of the
        // placeholders. A flag of 1 makes the bracket true for every row; 0 leaves the test on
        // is_active.
        const std::string visible = visible_outlet_filter(p, args);
        args.emplace_back(with_inactive ? 1 : 0);
        auto rows = db.all(fmt::format("SELECT {} FROM outlets o WHERE {} AND (? OR o.is_active = "
                                       "1) ORDER BY o.created_at, o.name",
                                       OUTLET_COLUMNS, visible),
                           args);
        if (!rows) return internal(rows.error());
        auto org = db.one("SELECT slug FROM organizations WHERE id = ?", {p.org_id});
        if (!org || !*org) return internal("organisation not readable");
        json data = json::array();
        for (const auto& r : *rows) data.push_back(outlet_json(r));
        return Reply::of({{"data", data}, {"org_slug", (*org)->text(0)}});
    });
}

// Access is decided before the row is read, and both refusals use the same text. The query does
// not test is_active, which lets deactivate_outlet read back the outlet it has just switched off.
std::expected<json, HttpError> load_outlet(Db& db, const Principal& p, const std::string& id) {
    auto ok = user_has_outlet(db, p, id);
    if (!ok) return std::unexpected(ok.error());
    if (!*ok) return not_found("Outlet tidak ditemukan");
    auto row = db.one(fmt::format("SELECT {} FROM outlets o WHERE o.id = ?", OUTLET_COLUMNS), {id});
    if (!row) return internal(row.error());
    if (!*row) return not_found("Outlet tidak ditemukan");
    return outlet_json(**row);
}

Outcome read_outlet(Services& s, Exchange& ex, const Principal& p) {
    return s.store.read([&](Db& db) -> Outcome {
        auto outlet = load_outlet(db, p, ex.params.at("id"));
        if (!outlet) return std::unexpected(outlet.error());
        return Reply::of(*outlet);
    });
}

// What the outlet form sends. The optional texts replace what was kept: one left out is
// cleared. The code is the exception: left out, an edit keeps it and an addition gets one.
struct OutletForm {
    std::string name;
    std::optional<std::string> code;
    std::string address, city, province, phone;
    std::string timezone{DEFAULT_TIMEZONE};
    bool bbm_final = false;
};

// Works on the body alone and stops at the first bad field; whether the organisation is a fuel
// station is passed in by read_form.
std::expected<OutletForm, HttpError> parse_form(const json& body, bool fuel_station) {
    OutletForm f;
    auto name = optional_text(body, "name");
    if (!name) return std::unexpected(name.error());
    if (!*name || (*name)->empty()) return unprocessable("Nama outlet wajib diisi");
    f.name = **name;
    auto code = optional_text(body, "code");
    if (!code) return std::unexpected(code.error());
    // An empty code counts as left out, so f.code, when set, is never empty and never over the
    // length limit.
    if (*code && !(*code)->empty()) {
        if (text_length(**code) > MAX_CODE_LENGTH)
            return unprocessable(fmt::format("Kode outlet maksimal {} karakter", MAX_CODE_LENGTH));
        f.code = **code;
    }
    // Each key is paired with the address of the form field it fills, and the loop writes through
    // that pointer. A missing text becomes an empty string, not NULL.
    for (const auto& [key, field] :
         {std::pair{"address", &f.address}, std::pair{"city", &f.city},
          std::pair{"province", &f.province}, std::pair{"phone", &f.phone}}) {
        auto v = optional_text(body, key);
        if (!v) return std::unexpected(v.error());
        *field = v->value_or("");
    }
    auto zone = optional_text(body, "timezone");
    if (!zone) return std::unexpected(zone.error());
    // A missing or empty zone keeps the form's default, on an edit too: an outlet in Asia/Jayapura
    // edited without a timezone moves to DEFAULT_TIMEZONE.
    if (*zone && !(*zone)->empty()) f.timezone = **zone;
    if (std::find(ZONES.begin(), ZONES.end(), f.timezone) == ZONES.end())
        return unprocessable(
            "Zona waktu harus Asia/Jakarta, Asia/Makassar, Asia/Jayapura atau Asia/Pontianak");
    auto bbm = optional_bool(body, "is_bbm_final_location");
    if (!bbm) return std::unexpected(bbm.error());
    // Only a true value is refused, so other organisations may send false or leave the field out.
    if (bbm->value_or(false) && !fuel_station)
        return unprocessable("Lokasi BBM final hanya untuk organisasi SPBU");
    f.bbm_final = bbm->value_or(false);
    return f;
}

std::expected<OutletForm, HttpError> read_form(Db& db, const Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    // Trimming and lowercasing in the query make " SPBU " and "spbu" count as the same industry.
    auto org =
        db.one("SELECT lower(trim(industry_type)) FROM organizations WHERE id = ?", {p.org_id});
    if (!org) return internal(org.error());
    if (!*org) return internal("organisation not readable");
    return parse_form(*body, (*org)->text(0) == "spbu");
}

// Codes are told apart as people read them: "ksp" is the same code as "KSP".
std::expected<bool, HttpError> code_taken(Db& db, const std::string& org_id,
                                          const std::string& code, const std::string& except_id) {
    // except_id lets an edit resend its own code, even in another case, without clashing with
    // itself. Inactive outlets still hold their codes, since is_active is not tested. NOCASE folds
    // only the ASCII letters.
    auto row =
        db.one("SELECT 1 FROM outlets WHERE org_id = ? AND code = ? COLLATE NOCASE AND id <> ?",
               {org_id, code, except_id});
    if (!row) return internal(row.error());
    return row->has_value();
}

// Returns the form's code if it is free, or else makes one up. Call it in the same write callback
// as the statement that stores the code, so that checking and storing stay together.
std::expected<std::string, HttpError> chosen_code(Db& db, const Principal& p, const OutletForm& f,
                                                  const std::string& except_id) {
    if (f.code) {
        auto taken = code_taken(db, p.org_id, *f.code, except_id);
        if (!taken) return std::unexpected(taken.error());
        if (*taken) return conflict("Kode outlet " + *f.code + " sudah dipakai outlet lain");
        return *f.code;
    }
    // Counting starts at 1 each time, so gaps are filled: with OTL-001 and OTL-003 taken, the
    // result is OTL-002. Three digits is a minimum width, so OTL-999 is followed by OTL-1000.
    for (int n = 1;; ++n) {
        const std::string code = fmt::format("OTL-{:03d}", n);
        auto taken = code_taken(db, p.org_id, code, except_id);
        if (!taken) return std::unexpected(taken.error());
        if (!*taken) return code;
    }
}

Outcome create_outlet(Services& s, Exchange& ex, const Principal& p) {
    const std::string now = iso_utc(s.now());
    auto answer = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        if (auto ok = may_manage(db, p); !ok) return std::unexpected(ok.error());
        auto f = read_form(db, ex, p);
        if (!f) return std::unexpected(f.error());
        // Approval is asked only after the form has parsed, so an invalid form is refused without
        // reaching the gate. A clash of codes shows up after it.
        if (auto ok = require_approval(db, s, p, "outlets.create"); !ok)
            return std::unexpected(ok.error());
        auto code = chosen_code(db, p, *f, "");
        if (!code) return std::unexpected(code.error());
        const std::string id = random_uuid();
        auto r = db.run(
            "INSERT INTO outlets (id, org_id, name, code, address, city, province, phone, "
            "timezone, is_bbm_final_location, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?, ?)",
            {id, p.org_id, f->name, *code, f->address, f->city, f->province, f->phone, f->timezone,
             f->bbm_final ? 1 : 0, now, now});
        if (!r) return internal(r.error());
        // Whoever sees only their own outlets works in the one they added.
        if (!can_view_all_outlets(p)) {
            // This must come before load_outlet, which asks user_has_outlet whether the caller may
            // reach the new outlet.
            auto own = db.run("INSERT INTO user_outlets (user_id, outlet_id) VALUES (?, ?)",
                              {p.user_id, id});
            if (!own) return internal(own.error());
        }
        return load_outlet(db, p, id);
    });
    if (!answer) return std::unexpected(answer.error());
    return Reply::of(*answer, 201);
}

Outcome update_outlet(Services& s, Exchange& ex, const Principal& p) {
    const std::string& id = ex.params.at("id");
    const std::string now = iso_utc(s.now());
    auto answer = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        if (auto ok = may_manage(db, p); !ok) return std::unexpected(ok.error());
        // Loading the outlet first proves that the caller may reach it, which the update below
        // relies on as it matches by id alone. It also supplies the code to keep.
        auto before = load_outlet(db, p, id);
        if (!before) return std::unexpected(before.error());
        auto f = read_form(db, ex, p);
        if (!f) return std::unexpected(f.error());
        if (auto ok = require_approval(db, s, p, "outlets.update"); !ok)
            return std::unexpected(ok.error());
        std::string code = (*before)["code"];
        // chosen_code is called only when a code was sent; without one it would generate a new OTL
        // number and replace the code the outlet already has.
        if (f->code) {
            auto chosen = chosen_code(db, p, *f, id);
            if (!chosen) return std::unexpected(chosen.error());
            code = *chosen;
        }
        // is_active is not among the columns set, so an edit neither deactivates an outlet nor
        // brings one back.
        auto r = db.run(
            "UPDATE outlets SET name = ?, code = ?, address = ?, city = ?, province = ?, phone = "
            "?, timezone = ?, is_bbm_final_location = ?, updated_at = ? WHERE id = ?",
            {f->name, code, f->address, f->city, f->province, f->phone, f->timezone,
             f->bbm_final ? 1 : 0, now, id});
        if (!r) return internal(r.error());
        return load_outlet(db, p, id);
    });
    if (!answer) return std::unexpected(answer.error());
    return Reply::of(*answer);
}

// Deactivation keeps the outlet and everything recorded at it; the organisation always keeps
// one active outlet.
Outcome deactivate_outlet(Services& s, Exchange& ex, const Principal& p) {
    const std::string& id = ex.params.at("id");
    const std::string now = iso_utc(s.now());
    auto answer = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        if (auto ok = may_manage(db, p); !ok) return std::unexpected(ok.error());
        auto outlet = load_outlet(db, p, id);
        if (!outlet) return std::unexpected(outlet.error());
        if (auto ok = require_approval(db, s, p, "outlets.delete"); !ok)
            return std::unexpected(ok.error());
        // An outlet that is already inactive skips the count and the update: the answer is the
        // same message, and updated_at stays as it was.
        if ((*outlet)["is_active"].get<bool>()) {
            // Counts the other active outlets of the whole organisation, not just those the caller
            // sees. With A and B active, deactivating A finds 1 and goes through; deactivating B
            // then finds 0 and is refused.
            auto active = db.one(
                "SELECT COUNT(*) FROM outlets WHERE org_id = ? AND is_active = 1 AND id <> ?",
                {p.org_id, id});
            if (!active || !*active)
                return internal(active ? "count not readable" : active.error());
            if ((*active)->integer(0) == 0)
                return conflict("Outlet aktif terakhir tidak dapat dinonaktifkan");
            auto r =
                db.run("UPDATE outlets SET is_active = 0, updated_at = ? WHERE id = ?", {now, id});
            if (!r) return internal(r.error());
        }
        // Loaded again because the copy read earlier still shows the outlet as active.
        auto after = load_outlet(db, p, id);
        if (!after) return std::unexpected(after.error());
        return json{{"message", (*after)["name"].get<std::string>() + " dinonaktifkan"},
                    {"outlet", *after}};
    });
    if (!answer) return std::unexpected(answer.error());
    return Reply::of(*answer);
}

}  // namespace

// The delete verb leads to deactivate_outlet, which updates the row and never removes it.
void register_outlet_routes(Api& api) {
    api.authed({
        {http::verb::get, "/outlets", list_outlets},
        {http::verb::post, "/outlets", create_outlet},
        {http::verb::get, "/outlets/:id", read_outlet},
        {http::verb::put, "/outlets/:id", update_outlet},
        {http::verb::delete_, "/outlets/:id", deactivate_outlet},
    });
}

}  // namespace quilby::server
