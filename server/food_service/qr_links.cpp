/*
 * Builds the guest address of a table's token, and reads the guest session open on a table, with
 * the state of its order, as JSON.
 */
#include "food_service/qr_links.hpp"

namespace quilby::server {

std::string qr_url(const Services& s, const std::string& token) {
    return s.config.guest_order_base + "/" + token;
}

std::expected<nlohmann::json, HttpError> active_qr_session(Db& db, const std::string& table_id) {
    // Joining on the token as well drops sessions begun under an earlier token. The LEFT JOIN
    // keeps a session that has no order yet; its status comes back NULL.
    auto row = db.one(
        "SELECT q.id, q.guest_name, q.guest_count, q.started_at, q.transaction_id, x.status FROM "
        "qr_sessions q JOIN fnb_tables t ON t.id = q.table_id AND t.qr_token = q.token LEFT JOIN "
        "transactions x ON x.id = q.transaction_id WHERE q.table_id = ? AND q.closed_at IS NULL "
        "AND (q.transaction_id IS NULL OR x.status = 'pending') ORDER BY q.started_at DESC "
        "LIMIT 1",
        {table_id});
    if (!row) return internal(row.error());
    // No open session is a JSON null, not an error.
    if (!*row) return nlohmann::json();
    const Row& r = **row;
    return nlohmann::json{
        {"id", r.text(0)},
        {"guest_name", r.opt_text(1) ? nlohmann::json(r.text(1)) : nullptr},
        {"guest_count", r.null(2) ? nlohmann::json() : nlohmann::json(r.integer(2))},
        {"started_at", r.text(3)},
        {"transaction_id", r.opt_text(4) ? nlohmann::json(r.text(4)) : nullptr},
        {"transaction_status", r.opt_text(5) ? nlohmann::json(r.text(5)) : nullptr}};
}

}  // namespace quilby::server
