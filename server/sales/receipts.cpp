// WhatsApp receipts, kept in the outbox while the organisation's sender is active.
#include <fmt/format.h>

#include "api/api.hpp"
#include "api/cashier_common.hpp"
#include "api/paging.hpp"
#include "api/whatsapp_sender.hpp"
#include "core/time_text.hpp"
#include "sales/routes.hpp"
#include "sales/sale_access.hpp"

namespace quilby::server {
namespace {

// Queues a receipt and does not send it. Access, the sender, the sale, the customer and the phone
// are checked in turn, and the first failure ends the request before anything is queued.
Outcome send_receipt(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto txn_id = text_field(*body, "transaction_id");
    if (!txn_id) return std::unexpected(txn_id.error());
    const std::string now = iso_utc(s.now());
    auto answer = s.store.write([&](Db& db) -> std::expected<json, HttpError> {
        // The caller may send the receipt of a sale of an outlet they work in only.
        if (auto sale = load_sale_for(db, p, *txn_id); !sale) return std::unexpected(sale.error());
        if (auto ok = require_whatsapp_sender(db, p.org_id); !ok)
            return std::unexpected(ok.error());
        // The join supplies the outlet's name for the message. It is an inner join, so a sale
        // whose outlet row is gone is answered as not found.
        auto t = db.one(
            "SELECT t.outlet_id, t.customer_id, t.transaction_number, t.total, o.name FROM "
            "transactions t JOIN outlets o ON o.id = t.outlet_id WHERE t.id = ? AND t.org_id = ?",
            {*txn_id, p.org_id});
        if (!t) return internal(t.error());
        if (!*t) return not_found("Transaksi tidak ditemukan");
        std::string customer = text_of(*body, "customer_id");
        if (customer.empty()) customer = (*t)->text(1);
        // A sale that has a customer accepts only that customer, named or left out: for a sale of
        // C1, C2 is refused. A sale without one accepts a customer named in the body, who must
        // still belong to the organisation.
        if (!(*t)->null(1) && !customer.empty() && customer != (*t)->text(1))
            return unprocessable("Pelanggan tidak sesuai dengan transaksi");
        auto c = db.one("SELECT name, phone FROM customers WHERE id = ? AND org_id = ?",
                        {customer, p.org_id});
        if (!c) return internal(c.error());
        if (!*c) return not_found("Pelanggan tidak ditemukan");
        const std::string phone = (*c)->text(1);
        if (phone.empty()) return unprocessable("Pelanggan belum memiliki nomor WhatsApp");
        // The total is printed without decimals or thousands separators, so 45000 reads "Rp
        // 45000".
        const std::string message = fmt::format(
            "Halo {}, terima kasih telah berbelanja di {}.\nNo. transaksi: {}\nTotal: "
            "Rp {:.0f}",
            (*c)->text(0), (*t)->text(4), (*t)->text(2), (*t)->real(3));
        auto id = queue_whatsapp(db,
                                 {.org_id = p.org_id,
                                  .outlet_id = (*t)->text(0),
                                  .kind = "receipt",
                                  .customer_id = customer,
                                  .transaction_id = *txn_id,
                                  .phone = phone,
                                  .message = message,
                                  .created_by = p.user_id},
                                 now);
        if (!id) return std::unexpected(id.error());
        // The status here is a fixed text, not read from the queued row; the outbox list shows the
        // stored one.
        return json{
            {"success", true}, {"message_id", *id}, {"status", "simulated"}, {"phone", phone}};
    });
    if (!answer) return std::unexpected(answer.error());
    return Reply::of(*answer, 201);
}

// Lists the organisation's messages for managers, newest first. The count and the page come from
// the same read callback.
Outcome outbox(Services& s, Exchange& ex, const Principal& p) {
    if (!is_manager(p)) return forbidden("Hanya owner atau manager");
    auto paging = parse_paging(ex, 200);
    if (!paging) return std::unexpected(paging.error());
    return s.store.read([&](Db& db) -> Outcome {
        auto total = db.one("SELECT COUNT(*) FROM whatsapp_outbox WHERE org_id = ?", {p.org_id});
        // Two failures meet here: a failed query has an error to pass on, while a query without a
        // row has none, and calling error() on it would be undefined.
        if (!total || !*total) return internal(total ? "count not readable" : total.error());
        // rowid breaks ties between messages with the same created_at. Without it their order
        // could differ between requests, and a message could show on two pages or on none.
        auto rows = db.all(
            "SELECT id, kind, customer_id, transaction_id, phone, message, status, created_at "
            "FROM whatsapp_outbox WHERE org_id = ? ORDER BY created_at DESC, rowid DESC LIMIT ? "
            "OFFSET ?",
            {p.org_id, paging->per_page, paging->offset()});
        if (!rows) return internal(rows.error());
        json data = json::array();
        for (const auto& r : *rows)
            data.push_back({{"id", r.text(0)},
                            {"kind", r.text(1)},
                            {"customer_id", r.text(2)},
                            {"transaction_id", r.text(3)},
                            {"phone", r.text(4)},
                            {"message", r.text(5)},
                            {"status", r.text(6)},
                            {"created_at", r.text(7)}});
        // The total covers all of the organisation's messages, not just the rows on this page.
        return Reply::of(paged(std::move(data), (*total)->integer(0), *paging));
    });
}

}  // namespace

// Both routes go through api.authed, but only outbox asks for a manager; send_receipt relies on
// access to the sale's outlet.
void register_receipt_routes(Api& api) {
    api.authed({
        {http::verb::post, "/whatsapp/send/receipt", send_receipt},
        {http::verb::get, "/whatsapp/outbox", outbox},
    });
}

}  // namespace quilby::server
