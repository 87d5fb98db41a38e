// Registration of a new business (organisation, owner, first outlet) and the simulated
// WhatsApp number check in front of it.
#include <algorithm>
#include <array>
#include <cctype>

#include "accounting/chart.hpp"
#include "api/api.hpp"
#include "api/sessions.hpp"
#include "api/settings_kv.hpp"
#include "auth/routes.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "http/fields.hpp"

namespace quilby::server {
namespace {

// read_registration refuses an industry type outside this list, and register_business switches a
// module on only for "fnb".
constexpr std::array<std::string_view, 5> INDUSTRIES{"fnb", "retail", "service", "wholesale",
                                                     "general"};

// Builds the code that staff later type for PIN sign-in. Letters and digits are lowered, each run
// of other characters becomes one dash, and leading or trailing dashes are dropped: " Kopi &
// Kita!" gives "kopi-kita". A name without any letter or digit gives "bisnis", so the result is
// never empty.
std::string slug_of(const std::string& name) {
    std::string slug;
    for (const unsigned char c : name) {
        if (std::isalnum(c))
            slug.push_back(static_cast<char>(std::tolower(c)));
        else if (!slug.empty() && slug.back() != '-')
            slug.push_back('-');
    }
    while (!slug.empty() && slug.back() == '-') slug.pop_back();
    // The cut can land right after a dash, so trailing dashes are trimmed a second time below.
    if (slug.size() > 32) slug.resize(32);
    while (!slug.empty() && slug.back() == '-') slug.pop_back();
    return slug.empty() ? "bisnis" : slug;
}

// Takes the first three letters or digits in upper case and skips everything else: "Jl. 5 Utara"
// gives "JL5". A shorter name gives a shorter code, and one with nothing usable gives "OUT".
std::string outlet_code_of(const std::string& name) {
    std::string code;
    for (const unsigned char c : name)
        if (std::isalnum(c) && code.size() < 3) code.push_back(static_cast<char>(std::toupper(c)));
    return code.empty() ? "OUT" : code;
}

// Digits only, with the local "0" prefix turned into the country code.
std::string normalise_phone(const std::string& phone) {
    // "0812-3456-789" becomes "628123456789", and "+62 812 3456 789" ends up the same, so both
    // spellings compare equal in register_business. A lone "0" is left as it is, and an input
    // without digits gives an empty string.
    std::string digits;
    for (const unsigned char c : phone)
        if (std::isdigit(c)) digits.push_back(static_cast<char>(c));
    if (digits.size() > 1 && digits[0] == '0') digits = "62" + digits.substr(1);
    return digits;
}

// A rough shape check, not a full address parser: something before the "@", a dot somewhere after
// it, no blanks and no dot at the end. The test for "@" has to come first, because it also rules
// out the empty string before back() is called.
bool plausible_email(const std::string& email) {
    const auto at = email.find('@');
    return at != std::string::npos && at > 0 && email.find('.', at) != std::string::npos &&
           email.find(' ') == std::string::npos && email.back() != '.';
}

// The plain strings are filled in on every successful read. The optional ones stay empty when the
// body leaves them out, and register_business decides what their absence means.
struct Registration {
    std::string organization_name, industry_type, owner_name, email, password, outlet_name;
    std::optional<std::string> phone, city, otp_challenge_id;
};

// Reads the fields first and checks their content afterwards, returning the first error it meets.
// Nothing here touches the store, so bad input is turned away before the costly password hash.
std::expected<Registration, HttpError> read_registration(const json& body) {
    Registration r;
    // Each key is paired with the member it fills, so a further required text needs only one more
    // pair here.
    for (auto [key, out] : {std::pair{"organization_name", &r.organization_name},
                            std::pair{"owner_name", &r.owner_name}, std::pair{"email", &r.email},
                            std::pair{"outlet_name", &r.outlet_name}}) {
        auto v = text_field(body, key);
        if (!v) return std::unexpected(v.error());
        *out = *v;
    }
    auto password = secret_field(body, "password");
    if (!password) return std::unexpected(password.error());
    r.password = *password;
    auto industry = optional_text(body, "industry_type");
    if (!industry) return std::unexpected(industry.error());
    // A missing industry type becomes "general", which is in INDUSTRIES and so passes the check
    // below.
    r.industry_type = industry->value_or("general");
    for (auto [key, out] : {std::pair{"phone", &r.phone}, std::pair{"city", &r.city},
                            std::pair{"otp_challenge_id", &r.otp_challenge_id}}) {
        auto v = optional_text(body, key);
        if (!v) return std::unexpected(v.error());
        *out = *v;
    }
    if (std::find(INDUSTRIES.begin(), INDUSTRIES.end(), r.industry_type) == INDUSTRIES.end())
        return unprocessable("Jenis usaha tidak dikenal");
    if (!plausible_email(r.email)) return unprocessable("Format email tidak valid");
    // size() counts bytes, so a character outside ASCII counts as more than one towards the eight.
    if (r.password.size() < 8) return unprocessable("Password min 8 karakter");
    return r;
}

// Creates the organisation, its first outlet and its owner, then signs the owner in, so the client
// needs no separate login. Everything that depends on stored data is checked inside the one write
// that also inserts the rows.
Outcome register_business(Services& s, Exchange& ex) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto reg = read_registration(*body);
    if (!reg) return std::unexpected(reg.error());
    // Read once and kept, so the early check and the one inside the write follow the same setting.
    // The write dereferences otp_challenge_id and relies on this early check for it to be present.
    const bool otp_required = otp_enabled(s);
    if (otp_required && (!reg->otp_challenge_id || reg->otp_challenge_id->empty()))
        return unprocessable("Verifikasi nomor WhatsApp dulu");
    // Hashing is slow by design, so it is done before the write begins rather than while the store
    // is held.
    auto password_hash = hash_secret(reg->password, s.config.test_mode);
    if (!password_hash) return internal(password_hash.error());

    // The ids are made up front because the rows refer to each other: the outlet and the user
    // carry org_id, and user_outlets carries both other ids.
    const std::string org_id = random_uuid(), outlet_id = random_uuid(), user_id = random_uuid();
    const std::string now = iso_utc(s.now());
    const json modules = reg->industry_type == "fnb" ? json::array({"fnb"}) : json::array();

    auto answer = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        // Looked up in the same write as the insert further down, so the answer still holds when
        // the user row is added.
        auto taken = db.one("SELECT 1 FROM users WHERE email = ?", {reg->email});
        if (!taken) return internal(taken.error());
        if (*taken) return conflict("Email sudah terdaftar");
        std::string phone = reg->phone ? normalise_phone(*reg->phone) : "";
        if (otp_required) {
            // The challenge has to be verified and not yet spent; an unknown id, a pending one and
            // a used one all get the same answer.
            auto challenge = db.one(
                "SELECT verified_phone FROM otp_challenges WHERE id = ? AND status = 'verified' "
                "AND used_at IS NULL",
                {*reg->otp_challenge_id});
            if (!challenge) return internal(challenge.error());
            if (!*challenge) return unprocessable("Verifikasi nomor WhatsApp dulu");
            // A phone in the body is optional here, but if given it must match the verified one
            // after normalising. The verified number is what gets stored in either case.
            if (!phone.empty() && phone != (*challenge)->text(0))
                return unprocessable("Nomor WhatsApp berbeda dengan yang diverifikasi");
            phone = (*challenge)->text(0);
            // Spends the challenge, so one verified number check cannot serve a second
            // registration.
            auto used = db.run("UPDATE otp_challenges SET used_at = ? WHERE id = ?",
                               {s.now(), *reg->otp_challenge_id});
            if (!used) return internal(used.error());
        }
        // A unique organisation code: the name's slug, then -2, -3, …
        const std::string base = slug_of(reg->organization_name);
        // With "kopi-kita" taken, the loop tries "kopi-kita-2", then "kopi-kita-3", until a lookup
        // finds no row. The suffix is added to base and not to the last try, which would give
        // "kopi-kita-2-3". It comes on top of the 32 characters, so a slug can be longer than
        // slug_of allows.
        std::string slug = base;
        for (int n = 2;; ++n) {
            auto exists = db.one("SELECT 1 FROM organizations WHERE slug = ?", {slug});
            if (!exists) return internal(exists.error());
            if (!*exists) break;
            slug = base + "-" + std::to_string(n);
        }
        // Ordered so that a row comes after the rows whose ids it uses: organisation, outlet,
        // user, then the link between user and outlet.
        const std::array<std::pair<std::string, SqlArgs>, 4> statements{{
            {"INSERT INTO organizations (id, name, slug, industry_type, enabled_modules, "
             "created_at) "
             "VALUES (?, ?, ?, ?, ?, ?)",
             {org_id, reg->organization_name, slug, reg->industry_type, modules.dump(), now}},
            {"INSERT INTO outlets (id, org_id, name, code, city, created_at, updated_at) VALUES "
             "(?, ?, ?, ?, ?, ?, ?)",
             {outlet_id, org_id, reg->outlet_name, outlet_code_of(reg->outlet_name),
              reg->city.value_or(""), now, now}},
            {"INSERT INTO users (id, org_id, name, email, phone, password_hash, role_name, "
             "permissions, "
             "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 'Owner', '[\"admin.all\"]', ?, ?)",
             {user_id, org_id, reg->owner_name, reg->email, phone, *password_hash, now, now}},
            {"INSERT INTO user_outlets (user_id, outlet_id) VALUES (?, ?)", {user_id, outlet_id}},
        }};
        for (const auto& [sql, args] : statements)
            if (auto r = db.run(sql, args); !r) return internal(r.error());
        // The chart of accounts is seeded under the new org_id, so it follows the organisation
        // row.
        if (auto r = seed_chart(db, org_id, now); !r) return internal(r.error());
        auto tokens = start_session(db, s, user_id, org_id, "desktop");
        if (!tokens) return internal(tokens.error());
        auto signed_in = sign_in_answer(db, *tokens, user_id);
        // The client learns the slug here because login_with_pin asks for it as org_slug, and it
        // may differ from the plain slug of the name.
        if (signed_in) (*signed_in)["org_slug"] = slug;
        return signed_in;
    });
    if (!answer) return std::unexpected(answer.error());
    return Reply::of(*answer, 201);
}

// Opens a number check and hands the code to the client, which shows it or puts it in the deeplink
// as a ready-made message. The user sends that message from their own phone; the client follows
// the result through otp_status.
Outcome start_otp(Services& s, Exchange& ex) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto phone = text_field(*body, "phone");
    if (!phone) return std::unexpected(phone.error());
    auto device = optional_text(*body, "device_hash");
    if (!device) return std::unexpected(device.error());
    const std::string normal = normalise_phone(*phone);
    // The limits apply to the normalised number, country code included: "08123456" has eight
    // digits but counts as nine.
    if (normal.size() < 9 || normal.size() > 15) return unprocessable("Nomor WhatsApp tidak valid");
    const std::string id = random_uuid(), code = random_digits(6);
    const int64_t now = s.now();
    auto r = s.store.write([&](Db& db) {
        return db.run(
            "INSERT INTO otp_challenges (id, phone, device_hash, code, expires_at, created_at) "
            "VALUES (?, ?, ?, ?, ?, ?)",
            {id, normal, device->value_or(""), code, now + s.config.otp_ttl_ms, now});
    });
    if (!r) return internal(r.error());
    const std::string& number = s.config.otp_whatsapp_number;
    // The lifetime is configured in milliseconds and reported in whole seconds, so 300000 is sent
    // as 300.
    return Reply::of({{"challenge_id", id},
                      {"code", code},
                      {"number", number},
                      {"deeplink", "https://wa.me/" + number + "?text=" + code},
                      {"expires_in", s.config.otp_ttl_ms / 1000}});
}

Outcome otp_status(Services& s, Exchange& ex) {
    const auto id = ex.query_value("id");
    if (!id || id->empty()) return unprocessable("id wajib diisi");
    auto row = s.store.read([&](Db& db) {
        return db.one("SELECT status, verified_phone, expires_at FROM otp_challenges WHERE id = ?",
                      {*id});
    });
    if (!row) return internal(row.error());
    if (!*row) return not_found("Verifikasi tidak ditemukan");
    std::string status = (*row)->text(0);
    // Expiry is worked out on reading and not written back. It applies only to a pending row, from
    // the exact millisecond of expires_at on; a verified one keeps its status.
    if (status == "pending" && (*row)->integer(2) <= s.now()) status = "expired";
    json answer{{"status", status}};
    // The number is given out only once verified; before that the answer holds the status alone.
    if (status == "verified") answer["phone"] = (*row)->text(1);
    return Reply::of(answer);
}

Outcome otp_config(Services& s, Exchange&) { return Reply::of({{"enabled", otp_enabled(s)}}); }

}  // namespace

void register_registration_routes(Api& api) {
    api.open({
        {http::verb::post, "/auth/register", register_business},
        {http::verb::get, "/auth/otp/config", otp_config},
        {http::verb::post, "/auth/otp/start", start_otp},
        {http::verb::get, "/auth/otp/status", otp_status},
    });
}

}  // namespace quilby::server
