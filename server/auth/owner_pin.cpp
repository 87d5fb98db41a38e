// The organisation's owner PIN (the security PIN the approval gate checks): set, changed and
// removed by the Owner alone. Changing or removing it takes the current PIN, tried under the
// same throttle as /verify-owner-pin.
#include <algorithm>

#include "api/api.hpp"
#include "api/attempts.hpp"
#include "auth/routes.hpp"
#include "core/crypto.hpp"
#include "http/fields.hpp"

namespace quilby::server {
namespace {

// Only ASCII digits count. The PIN stays text, so leading zeros matter: "001234" is valid and
// differs from "1234".
bool is_six_digits(const std::string& pin) {
    return pin.size() == 6 &&
           std::all_of(pin.begin(), pin.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// `wrong_length` is also the answer for six characters that are not all digits.
std::expected<std::string, HttpError> pin_of(const json& body, const std::string& key,
                                             const std::string& wrong_length) {
    auto pin = secret_field(body, key);
    if (!pin) return std::unexpected(pin.error());
    if (!is_six_digits(*pin)) return unprocessable(wrong_length);
    return *pin;
}

// An empty optional means no PIN is set; a missing organisation row is an error, not an unset PIN.
std::expected<std::optional<std::string>, HttpError> stored_hash(Services& s,
                                                                 const std::string& org_id) {
    auto row = s.store.read([&](Db& db) {
        return db.one("SELECT owner_pin_hash FROM organizations WHERE id = ?", {org_id});
    });
    if (!row || !*row) return internal("organisation not readable");
    if ((*row)->null(0)) return std::optional<std::string>{};
    return std::optional<std::string>((*row)->text(0));
}

// The stored hash is replaced only if it is still the one the PIN was checked against.
Outcome store_pin(Services& s, const Principal& p, const std::optional<std::string>& expected,
                  const std::optional<std::string>& pin) {
    // Stays empty when the PIN is being removed, which writes NULL to the column.
    std::optional<std::string> hash;
    if (pin) {
        auto h = hash_secret(*pin, s.config.test_mode);
        if (!h) return internal(h.error());
        hash = *h;
    }
    auto r = s.store.write([&](Db& db) -> std::expected<void, HttpError> {
        // `IS` rather than `=`, because `expected` may be NULL when a first PIN is set, and `=
        // NULL` matches no row in SQL.
        auto changed = db.run(
            "UPDATE organizations SET owner_pin_hash = ? WHERE id = ? AND owner_pin_hash IS ?",
            {hash, p.org_id, expected});
        if (!changed) return internal(changed.error());
        // Of two changes both checked against hash A, the first stores B; the second then finds no
        // row still holding A, changes 0 rows and answers a conflict.
        if (*changed != 1) return conflict("PIN baru saja diubah; muat ulang");
        return {};
    });
    if (!r) return std::unexpected(r.error());
    return Reply::of({{"success", true}, {"has_pin", pin.has_value()}});
}

// Checks the current PIN against the stored one, counted like every typed PIN.
std::expected<std::string, HttpError> check_current(Services& s, Exchange& ex, const Principal& p,
                                                    const std::string& pin) {
    // Begun before the hash is read or compared, so a throttled caller learns nothing about the
    // PIN. The key is per user, not per organisation.
    auto attempt = begin_attempt(s, "ownerpin:" + p.user_id, ex.remote);
    if (!attempt) return std::unexpected(attempt.error());
    auto hash = stored_hash(s, p.org_id);
    if (!hash) {
        // No PIN was compared, so a failed read must not use up one of the user's tries; the same
        // holds below when no PIN is set.
        attempt->not_counted();
        return std::unexpected(hash.error());
    }
    if (!*hash) {
        attempt->not_counted();
        return conflict("PIN belum diatur");
    }
    // Leaves with neither not_counted() nor succeeded() called, unlike the other ways out; that is
    // what sets a wrong PIN apart.
    if (!verify_secret(**hash, pin)) return unprocessable("PIN salah");
    attempt->succeeded();
    // Handed back so that store_pin can insist on replacing exactly this hash.
    return **hash;
}

// Needs no current PIN, so it must refuse when one exists. The check here gives the clear message;
// passing nullopt as the expected hash makes the update itself refuse if another request sets a
// PIN in between.
Outcome set_pin(Services& s, Exchange& ex, const Principal& p) {
    if (!is_owner(p)) return forbidden("Hanya Owner yang dapat mengatur PIN");
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto pin = pin_of(*body, "pin", "PIN harus 6 digit");
    if (!pin) return std::unexpected(pin.error());
    auto hash = stored_hash(s, p.org_id);
    if (!hash) return std::unexpected(hash.error());
    if (*hash) return conflict("PIN sudah diatur; gunakan Ubah PIN");
    return store_pin(s, p, std::nullopt, *pin);
}

// Both PINs are checked for form before check_current, so a malformed new PIN costs no attempt.
Outcome change_pin(Services& s, Exchange& ex, const Principal& p) {
    if (!is_owner(p)) return forbidden("Hanya Owner yang dapat mengubah PIN");
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto old_pin = pin_of(*body, "old_pin", "PIN lama harus 6 digit");
    if (!old_pin) return std::unexpected(old_pin.error());
    auto new_pin = pin_of(*body, "new_pin", "PIN baru harus 6 digit");
    if (!new_pin) return std::unexpected(new_pin.error());
    auto current = check_current(s, ex, p, *old_pin);
    if (!current) return std::unexpected(current.error());
    return store_pin(s, p, *current, *new_pin);
}

// Takes the same path as a change, with no new PIN: the column becomes NULL, the reply says
// has_pin false, and set_pin is possible again.
Outcome remove_pin(Services& s, Exchange& ex, const Principal& p) {
    if (!is_owner(p)) return forbidden("Hanya Owner yang dapat menghapus PIN");
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto pin = pin_of(*body, "pin", "Masukkan PIN 6 digit");
    if (!pin) return std::unexpected(pin.error());
    auto current = check_current(s, ex, p, *pin);
    if (!current) return std::unexpected(current.error());
    return store_pin(s, p, *current, std::nullopt);
}

}  // namespace

// The handlers take a Principal, so they are registered as authenticated routes; the Owner check
// is left to each handler and a new one needs its own.
void register_owner_pin_routes(Api& api) {
    api.authed({
        {http::verb::post, "/owner-pin/set", set_pin},
        {http::verb::post, "/owner-pin/change", change_pin},
        {http::verb::post, "/owner-pin/remove", remove_pin},
    });
}

}  // namespace quilby::server
