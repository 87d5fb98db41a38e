// The organisation's managed account at the simulated gateway. Registering invites the owner's
// address; the gateway's own checks (played by the test controls) move the account on until it
// is live or suspended. Nothing else changes it, and only a live account charges.
#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "api/api.hpp"
#include "api/menu_rules.hpp"
#include "core/time_text.hpp"
#include "http/fields.hpp"
#include "payments/gateway.hpp"
#include "payments/routes.hpp"

namespace quilby::server {
namespace {

// Stands for a missing row: the code here answers it but does not write it to gateway_accounts.
constexpr std::string_view NOT_ONBOARDED = "NOT_ONBOARDED";
// The statuses the gateway's verification moves an account to, after "INVITED".
constexpr std::array<std::string_view, 5> LATER_STATUSES{
    "REGISTERED", "AWAITING_DOCS", "PENDING_VERIFICATION", "LIVE", "SUSPENDED"};
// The owner has to act at the gateway.
constexpr std::array<std::string_view, 4> BLOCKING{"INVITED", "REGISTERED", "AWAITING_DOCS",
                                                   "SUSPENDED"};
constexpr std::string_view REFUSAL = "Anda tidak punya akses ke pengaturan pembayaran digital";

template <size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

// Separates three results: an error when the query fails, an empty optional when the organisation
// has no account, and the account as JSON. Callers decide what a missing account means:
// read_account makes it a 404, while register_account needs it to go on.
std::expected<std::optional<json>, HttpError> load_account(Db& db, const std::string& org_id) {
    auto row = db.one(
        "SELECT status, account_email, business_name, created_at, updated_at FROM "
        "gateway_accounts WHERE org_id = ?",
        {org_id});
    if (!row) return internal(row.error());
    // The empty optional is written out because a bare {} would not say which layer is empty.
    if (!*row) return std::optional<json>{};
    const Row& r = **row;
    // is_blocking is worked out from the status on each read and not stored. INVITED gives true;
    // PENDING_VERIFICATION gives false, since the owner then only waits, and so does LIVE.
    return json{{"status", r.text(0)},
                {"account_email", r.text(1)},
                {"business_name", r.text(2)},
                {"is_blocking", listed(BLOCKING, r.text(0))},
                {"created_at", iso_utc(r.integer(3))},
                {"updated_at", iso_utc(r.integer(4))}};
}

// The 404 carries the status as well, so a client can read "status" whether or not there is an
// account.
HttpError not_onboarded() {
    HttpError e{404, "Akun pembayaran digital belum terdaftar"};
    e.extra = {{"status", NOT_ONBOARDED}};
    return e;
}

Outcome read_account(Services& s, Exchange&, const Principal& p) {
    return s.store.read([&](Db& db) -> Outcome {
        if (auto ok = require_screen(db, p, "paymentOnboarding", std::string(REFUSAL)); !ok)
            return std::unexpected(ok.error());
        auto account = load_account(db, p.org_id);
        if (!account) return std::unexpected(account.error());
        if (!*account) return std::unexpected(not_onboarded());
        return Reply::of(**account);
    });
}

// Creates the organisation's single account as INVITED. The fields' types are checked before the
// write, but their content only after the permission, so a user without access gets the refusal
// and not hints about the fields.
Outcome register_account(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto email = optional_text(*body, "account_email");
    if (!email) return std::unexpected(email.error());
    auto name = optional_text(*body, "business_name");
    if (!name) return std::unexpected(name.error());
    const int64_t now = s.now();
    auto answer = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        if (auto ok = require_screen(db, p, "paymentOnboarding", std::string(REFUSAL)); !ok)
            return std::unexpected(ok.error());
        // Catches missing and empty values alike. It must stay ahead of the checks below, which
        // dereference both optionals.
        if (email->value_or("").empty() || name->value_or("").empty())
            return unprocessable("Email dan nama bisnis wajib diisi");
        if (!plausible_email(**email)) return unprocessable("Format email tidak valid");
        // Both ends are allowed: 2 and 255 characters pass, 1 and 256 do not.
        if (const size_t n = text_length(**name); n < 2 || n > 255)
            return unprocessable("Nama bisnis harus 2 sampai 255 karakter");
        // Looked up in the same write as the insert. An account in any status blocks a second
        // registration, a SUSPENDED one included, and the 409 names that status.
        auto existing = load_account(db, p.org_id);
        if (!existing) return std::unexpected(existing.error());
        if (*existing)
            return conflict("Akun pembayaran digital sudah terdaftar (status " +
                            (**existing)["status"].get<std::string>() + ")");
        auto r = db.run(
            "INSERT INTO gateway_accounts (org_id, status, account_email, business_name, "
            "created_by, created_at, updated_at) VALUES (?, 'INVITED', ?, ?, ?, ?, ?)",
            {p.org_id, **email, **name, p.user_id, now, now});
        if (!r) return internal(r.error());
        auto account = load_account(db, p.org_id);
        if (!account) return std::unexpected(account.error());
        // A copy, so the message is added to this answer only; read_account does not show it.
        json out = **account;
        out["message"] = "Berhasil! Xendit mengirim link verifikasi ke " + **email + ".";
        return out;
    });
    if (!answer) return std::unexpected(answer.error());
    return Reply::of(*answer, 201);
}

}  // namespace

// create_charge compares this with "LIVE" inside its own write, which is why it takes the open Db
// and not Services.
std::expected<std::string, HttpError> gateway_account_status(Db& db, const std::string& org_id) {
    auto row = db.one("SELECT status FROM gateway_accounts WHERE org_id = ?", {org_id});
    if (!row) return internal(row.error());
    return *row ? (*row)->text(0) : std::string(NOT_ONBOARDED);
}

// Any of the five later statuses may follow any other; no order is enforced, so a SUSPENDED
// account can go back to LIVE. INVITED is refused, as only registering sets it.
std::expected<json, HttpError> move_gateway_account(Services& s, const std::string& org_id,
                                                    const std::string& status) {
    if (!listed(LATER_STATUSES, status))
        return unprocessable(
            "status harus REGISTERED, AWAITING_DOCS, PENDING_VERIFICATION, LIVE atau SUSPENDED");
    return s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        auto r = db.run("UPDATE gateway_accounts SET status = ?, updated_at = ? WHERE org_id = ?",
                        {status, s.now(), org_id});
        if (!r) return internal(r.error());
        // The update reports how many rows it changed; none means the organisation has no account,
        // so no separate lookup is needed beforehand.
        if (*r != 1) return std::unexpected(not_onboarded());
        // Read after the update, so the answer has the new status, updated_at and is_blocking.
        auto account = load_account(db, org_id);
        if (!account) return std::unexpected(account.error());
        return **account;
    });
}

// Only reading and registering are open to users. move_gateway_account has no route here, so a
// user cannot move their own account to LIVE through these.
void register_gateway_onboarding_routes(Api& api) {
    api.authed({
        {http::verb::get, "/xendit-pos/sub-account", read_account},
        {http::verb::post, "/xendit-pos/sub-account", register_account},
    });
}

}  // namespace quilby::server
