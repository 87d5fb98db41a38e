// QR ordering as the staff see it: each table's link (made anew on every generate, which ends
// the old one and its sessions), closing a guest session, the guests' open waiter calls, and the
// code's picture, which a page loads as a plain image and so needs no token.
#include "api/api.hpp"
#include "api/change_feed.hpp"
#include "api/scope.hpp"
#include "cashier/cashier_tables.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "food_service/qr_links.hpp"
#include "food_service/qr_png.hpp"
#include "food_service/routes.hpp"

namespace quilby::server {
namespace {

// A size is matched as text against these values, so adding one here also means changing the
// message in qr_picture that lists them.
constexpr std::array<int, 3> PNG_SIZES{200, 600, 800};
// Counted in bytes, so text with multi-byte UTF-8 characters reaches it sooner; 2048 bytes pass
// and 2049 are refused.
constexpr size_t MAX_QR_DATA = 2048;

Outcome qr_state(Services& s, Exchange& ex, const Principal& p) {
    return s.store.read([&](Db& db) -> Outcome {
        auto table = user_table(db, p, ex.params.at("id"));
        if (!table) return std::unexpected(table.error());
        // A missing qr_token and a null one both come out as non-string JSON, so a table that has
        // no link yet answers with three nulls instead of an error.
        const json token = table->value("qr_token", json());
        if (!token.is_string())
            return Reply::of(
                {{"qr_token", nullptr}, {"qr_url", nullptr}, {"active_session", nullptr}});
        auto session = active_qr_session(db, ex.params.at("id"));
        if (!session) return std::unexpected(session.error());
        return Reply::of({{"qr_token", token},
                          {"qr_url", qr_url(s, token.get<std::string>())},
                          {"active_session", *session}});
    });
}

// The new token, the end of the old sessions and the feed entry are written in one write_with_feed
// call, and any failing step returns its error before the next runs.
Outcome generate(Services& s, Exchange& ex, const Principal& p) {
    const std::string id = ex.params.at("id");
    const std::string token = random_token(16);
    const std::string now = iso_utc(s.now());
    auto done = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            // The UPDATEs below filter by table id alone, so this lookup, which takes the user
            // into account, has to come first.
            auto table = user_table(db, p, id);
            if (!table) return std::unexpected(table.error());
            const std::string outlet = table->value("outlet_id", "");
            auto set = db.run(
                "UPDATE fnb_tables SET qr_token = ?, qr_enabled = 1, updated_at = ? WHERE id = ?",
                {token, now, id});
            if (!set) return internal(set.error());
            // Guests still on the old link are turned away from now on.
            auto ended = db.run(
                "UPDATE qr_sessions SET closed_at = ? WHERE table_id = ? AND closed_at IS NULL",
                {now, id});
            if (!ended) return internal(ended.error());
            // The entry carries the outlet of the table, read before the update; it reports the
            // table row only, not the sessions closed above.
            if (auto f = feed.row(fnb_tables_table(), id, "update", outlet); !f)
                return internal(f.error());
            // The link's token is called "token" here but "qr_token" in the reply of qr_state.
            return json{{"token", token}, {"qr_url", qr_url(s, token)}};
        });
    if (!done) return std::unexpected(done.error());
    return Reply::of(*done);
}

// Ends the open sessions but leaves qr_token as it is, so the table keeps its current link;
// generate is the call that replaces it. A table with no open session still gets a success reply.
Outcome close_session(Services& s, Exchange& ex, const Principal& p) {
    const std::string id = ex.params.at("id");
    const std::string now = iso_utc(s.now());
    auto done = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        auto table = user_table(db, p, id);
        if (!table) return std::unexpected(table.error());
        auto ended =
            db.run("UPDATE qr_sessions SET closed_at = ? WHERE table_id = ? AND closed_at IS NULL",
                   {now, id});
        if (!ended) return internal(ended.error());
        return json{{"message", "Sesi QR ditutup"}, {"closed", *ended}};
    });
    if (!done) return std::unexpected(done.error());
    return Reply::of(*done);
}

Outcome waiter_calls(Services& s, Exchange& ex, const Principal& p) {
    // The query below dereferences outlet_id without a test, so this rule must go on yielding a
    // single outlet.
    auto scope = outlet_scope(s, ex, p, ScopeRule{true, false});
    if (!scope) return std::unexpected(scope.error());
    return s.store.read([&](Db& db) -> Outcome {
        // A call stays in this list until acknowledge fills its acknowledged_at; the oldest comes
        // first.
        auto rows = db.all(
            "SELECT id, table_id, table_number, call_type, message, created_at FROM waiter_calls "
            "WHERE org_id = ? AND outlet_id = ? AND acknowledged_at IS NULL ORDER BY created_at",
            {p.org_id, *scope->outlet_id});
        if (!rows) return internal(rows.error());
        json data = json::array();
        // Columns are read by position, so the indexes must follow the order of the SELECT. A call
        // without a message gives JSON null, not an empty string.
        for (const auto& r : *rows)
            data.push_back({{"id", r.text(0)},
                            {"table_id", r.text(1)},
                            {"table_number", r.text(2)},
                            {"call_type", r.text(3)},
                            {"message", r.opt_text(4) ? json(r.text(4)) : json()},
                            {"created_at", r.text(5)}});
        return Reply::of({{"data", data}, {"total", data.size()}});
    });
}

// The id in the path is that of the call, not of the table. The outlet is known only once the
// call's row is read, so the access check follows the lookup.
Outcome acknowledge(Services& s, Exchange& ex, const Principal& p) {
    const std::string id = ex.params.at("id");
    const std::string now = iso_utc(s.now());
    auto done = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        // Filtering by org makes a call of another organisation look the same as one that does not
        // exist.
        auto call = db.one("SELECT outlet_id FROM waiter_calls WHERE id = ? AND org_id = ?",
                           {id, p.org_id});
        if (!call) return internal(call.error());
        // The outer test above catches a failed query; this inner one catches a query that found
        // no row.
        if (!*call) return not_found("Panggilan tidak ditemukan");
        auto ok = user_has_outlet(db, p, (*call)->text(0));
        if (!ok) return std::unexpected(ok.error());
        if (!*ok) return forbidden("Anda tidak punya akses ke outlet ini");
        // The IS NULL condition keeps the time and user of the first acknowledgement; a second one
        // changes nothing and still gets the same success message.
        auto r = db.run(
            "UPDATE waiter_calls SET acknowledged_at = ?, acknowledged_by = ? WHERE id = ? AND "
            "acknowledged_at IS NULL",
            {now, p.user_id, id});
        if (!r) return internal(r.error());
        return json{{"message", "Panggilan ditanggapi"}};
    });
    if (!done) return std::unexpected(done.error());
    return Reply::of(*done);
}

// Works from the query string alone, with no store access and no Principal.
Outcome qr_picture(Services&, Exchange& ex) {
    const std::string data = ex.query_value("data").value_or("");
    if (data.empty()) return unprocessable("data wajib diisi");
    if (data.size() > MAX_QR_DATA) return unprocessable("data terlalu panjang (maks 2048 byte)");
    const std::string size_text = ex.query_value("size").value_or("200");
    int size = 0;
    // Comparing text avoids parsing the number: "600" gives 600, while "0600", "abc" or "300"
    // match nothing, leave size at 0 and are refused below.
    for (const int allowed : PNG_SIZES)
        if (size_text == std::to_string(allowed)) size = allowed;
    if (size == 0) return unprocessable("size harus 200, 600 atau 800");
    auto png = qr_png(data, size);
    if (!png) return internal(png.error());
    Reply reply;
    reply.body = std::move(*png);
    reply.content_type = "image/png";
    // The URL holds both inputs, data and size, so a new link has a new picture address and is not
    // hidden by a cached copy. 86400 seconds is one day.
    reply.headers.emplace_back("Cache-Control", "public, max-age=86400");
    return reply;
}

}  // namespace

void register_qr_routes(Api& api) {
    // Handlers listed here take the Principal as a third argument; those under open take only the
    // services and the exchange.
    api.authed({
        {http::verb::get, "/tables/:id/qr", qr_state},
        {http::verb::post, "/tables/:id/qr/generate", generate},
        {http::verb::post, "/tables/:id/qr/close-session", close_session},
        {http::verb::get, "/qr/waiter-calls", waiter_calls},
        {http::verb::post, "/qr/waiter-calls/:id/acknowledge", acknowledge},
    });
    api.open({
        {http::verb::get, "/qr-png", qr_picture},
    });
}

}  // namespace quilby::server
