// Promotions at the checkout: which of the organisation's promotions apply to a cart (on their
// own or by promo code), and the usage recorded after payment. The service decides; limits on
// period, minimum purchase, total and per-customer use are checked here.
#include <algorithm>
#include <map>

#include "api/api.hpp"
#include "api/cashier_common.hpp"
#include "api/change_feed.hpp"
#include "cashier/cashier_tables.hpp"
#include "core/crypto.hpp"
#include "core/time_text.hpp"
#include "customers/promotion_code.hpp"
#include "customers/routes.hpp"

namespace quilby::server {
namespace {

// One cart row as the rules see it. The ids decide which promotions reach the row, and the amounts
// start at 0 so that a missing number never stays undefined.
struct CartLine {
    std::string variant_id, product_id, category_id;
    double qty = 0, unit_price = 0, line_total = 0;
};

// Reads the request's items into cart lines. A missing or null list gives an empty cart, while a
// wrong type, a malformed number or a negative qty or unit_price refuses the whole request.
std::expected<std::vector<CartLine>, HttpError> cart_lines(const json& body) {
    const auto items = body.find("items");
    if (items == body.end() || items->is_null()) return std::vector<CartLine>{};
    if (!items->is_array()) return bad_request("items harus berupa daftar");
    std::vector<CartLine> out;
    for (const auto& it : *items) {
        if (!it.is_object()) return bad_request("item harus objek");
        CartLine l{text_of(it, "variant_id"), text_of(it, "product_id"),
                   text_of(it, "category_id")};
        // Each key is paired with the address of the field it fills, so the three amounts share
        // one parse and one error path, and an absent one becomes 0.
        for (auto [key, target] : {std::pair{"qty", &l.qty}, std::pair{"unit_price", &l.unit_price},
                                   std::pair{"line_total", &l.line_total}}) {
            auto v = optional_number(it, key);
            if (!v) return std::unexpected(v.error());
            *target = v->value_or(0);
        }
        if (l.qty < 0 || l.unit_price < 0)
            return bad_request("qty dan unit_price tidak boleh negatif");
        // A line_total of 0 counts as not sent and is worked out: qty 2 at 15000 gives 30000. Any
        // other value sent is kept, even if it differs from qty times unit_price.
        if (l.line_total == 0) l.line_total = l.qty * l.unit_price;
        out.push_back(std::move(l));
    }
    return out;
}

// Accepts both a non-zero number and a JSON true, so either form of a stored flag works. A
// missing, null or text value reads as false.
bool flag(const json& row, const char* key) {
    const auto it = row.find(key);
    return it != row.end() &&
           ((it->is_number() && it->get<double>() != 0) || (it->is_boolean() && it->get<bool>()));
}

// A missing or non-numeric field reads as 0. Where "no limit" must differ from a limit of 0, as in
// unusable, test is_number() first.
double number(const json& row, const char* key) {
    const auto it = row.find(key);
    return it != row.end() && it->is_number() ? it->get<double>() : 0.0;
}

// Compares as JSON strings, so a number in the list never matches an id. Anything but an array,
// including text that failed to parse, contains nothing.
bool contains(const json& list, const std::string& id) {
    if (!list.is_array()) return false;
    return std::any_of(list.begin(), list.end(), [&](const json& v) { return v == json(id); });
}

bool targets(const json& promo, const CartLine& l) {
    const std::string scope = promo.value("applies_to", "all");
    // Parsing runs with exceptions off, so unreadable text yields a discarded value. A category or
    // product promotion with such a list then matches no line, because contains() rejects a
    // non-array.
    const json ids = json::parse(promo.value("target_ids", "[]"), nullptr, false);
    if (scope == "category") return contains(ids, l.category_id);
    if (scope == "product") return contains(ids, l.product_id);
    return true;
}

// The promotion's discount on this cart; 0 when its rule finds nothing.
double discount_of(const json& promo, const std::vector<CartLine>& lines, double subtotal) {
    const std::string type = promo.value("discount_type", "percentage");
    const double value =
        promo["discount_value"].is_number() ? promo["discount_value"].get<double>() : 0;
    // cheapest starts at -1 to mean that no targeted line with a quantity has been seen; 0 could
    // not serve, since it is a possible price.
    double base = 0, qty = 0, cheapest = -1;
    for (const auto& l : lines)
        if (targets(promo, l)) {
            base += l.line_total;
            qty += l.qty;
            if (l.qty > 0 && (cheapest < 0 || l.unit_price < cheapest)) cheapest = l.unit_price;
        }
    // The subtotal may be lower than the sum of the lines, because apply accepts a smaller one
    // from the request. The base must not exceed it.
    base = std::min(base, subtotal);
    double d = 0;
    if (type == "percentage") {
        d = base * value / 100;
        // A cap that is null or 0 means no cap. With base 200000, value 10 and cap 15000, the
        // 20000 is cut to 15000.
        if (promo["max_discount"].is_number() && promo["max_discount"].get<double>() > 0)
            d = std::min(d, promo["max_discount"].get<double>());
    } else if (type == "fixed_amount") {
        // A base of 0 means no targeted line has a price to reduce, and a fixed amount larger than
        // the base shrinks to it.
        d = base > 0 ? std::min(value, base) : 0;
    } else if (type == "buy_x_get_y") {
        const double buy = promo["buy_qty"].is_number() ? promo["buy_qty"].get<double>() : 0;
        const double get = promo["get_qty"].is_number() ? promo["get_qty"].get<double>() : 0;
        // Both counts must be above 0, which also keeps the divisions below from dividing by zero.
        if (buy <= 0 || get <= 0) return 0;
        const std::string free_variant = text_of(promo, "get_variant_id");
        // With a named free variant, the purchase is counted over the targeted lines but the free
        // units over the entire cart, so the gift need not be a targeted item.
        if (!free_variant.empty()) {
            double free_qty = 0, price = 0;
            for (const auto& l : lines)
                if (l.variant_id == free_variant) {
                    free_qty += l.qty;
                    price = l.unit_price;
                }
            // Free units are limited by what is in the cart. Buy 2 get 1 with 5 targeted units
            // earns 2; with 3 gift units at 8000 the discount is 16000, and with only 1 it is
            // 8000.
            d = std::min(free_qty, std::floor(qty / buy) * get) * price;
        } else if (cheapest >= 0) {
            // Without a named variant the free units come out of the targeted ones, so a full
            // group is buy + get. For buy 2 get 1, 7 units hold 2 full groups, and at a cheapest
            // price of 10000 the discount is 20000.
            d = std::floor(qty / (buy + get)) * get * cheapest;
        }
    } else if (type == "bundle") {
        const json ids = json::parse(promo.value("bundle_variant_ids", "[]"), nullptr, false);
        // A bundle needs at least two variants and a numeric price; otherwise there is nothing to
        // compare and the discount is 0.
        if (!ids.is_array() || ids.size() < 2 || !promo["bundle_price"].is_number()) return 0;
        double sets = -1, normal = 0;
        for (const auto& id : ids) {
            double have = 0, price = 0;
            for (const auto& l : lines)
                if (json(l.variant_id) == id) {
                    have += l.qty;
                    price = l.unit_price;
                }
            // The scarcest variant sets the number of full sets. The first one replaces the -1
            // start value, and a variant absent from the cart brings the count to 0.
            sets = sets < 0 ? std::floor(have) : std::min(sets, std::floor(have));
            normal += price;
        }
        // The saving is per set. Quantities 3 and 2 at 12000 and 8000 make 2 sets worth 20000
        // each, so a bundle price of 17000 gives 6000. A bundle price above the normal one gives
        // 0, not a surcharge.
        d = std::max(0.0, sets) * std::max(0.0, normal - promo["bundle_price"].get<double>());
    }
    return std::max(0.0, std::min(whole_rupiah(d), subtotal));
}

// Why the promotion cannot be used now; none when it can.
std::expected<std::optional<std::string>, HttpError> unusable(
    Db& db, const json& promo, const std::string& today, const std::string& customer,
    const std::optional<std::string>& outlet) {
    // The result has two layers: the outer error is a failed query, the inner text is the reason
    // for refusal, and an empty inner value means usable. The cheap checks on the row come first,
    // and the query on past usages runs last.
    if (!flag(promo, "is_active")) return std::optional<std::string>("Promo tidak aktif");
    // Cut to ten characters, ISO dates sort correctly as plain text. Both ends are inclusive, so a
    // promotion ending today still applies, and an empty date leaves that side open.
    const std::string start = text_of(promo, "start_date").substr(0, 10);
    const std::string end = text_of(promo, "end_date").substr(0, 10);
    if (!start.empty() && start > today) return std::optional<std::string>("Promo belum dimulai");
    if (!end.empty() && end < today) return std::optional<std::string>("Promo sudah berakhir");
    // Only a numeric limit counts. A limit of 5 refuses once current_usage is 5, and a limit of 0
    // refuses at once, unlike a null one.
    if (promo["max_usage_total"].is_number() &&
        number(promo, "current_usage") >= number(promo, "max_usage_total"))
        return std::optional<std::string>("Kuota promo sudah habis");
    // The outlet rule applies only when the caller gave an outlet and the list has entries. An
    // empty or unreadable list does not restrict the promotion.
    const json outlets = json::parse(promo.value("target_outlets", "[]"), nullptr, false);
    if (outlet && outlets.is_array() && !outlets.empty() && !contains(outlets, *outlet))
        return std::optional<std::string>("Promo tidak berlaku di outlet ini");
    // A per-customer limit cannot be counted without a customer, so it is skipped for an anonymous
    // sale.
    if (promo["max_usage_per_customer"].is_number() && !customer.empty()) {
        auto used = db.one(
            "SELECT COUNT(*) FROM promotion_usages WHERE promotion_id = ? AND customer_id = ?",
            {promo.value("id", ""), customer});
        if (!used) return internal(used.error());
        // COUNT(*) returns a row even when nothing matches, so the row can be read without testing
        // for it.
        if ((*used)->integer(0) >= number(promo, "max_usage_per_customer"))
            return std::optional<std::string>(
                "Batas pemakaian promo untuk pelanggan ini sudah tercapai");
    }
    return std::optional<std::string>{};
}

// Only reads: it neither counts nor reserves a use. A quota can therefore run out between this
// answer and payment, which is why record_usage calls unusable again.
Outcome apply(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto lines = cart_lines(*body);
    if (!lines) return std::unexpected(lines.error());
    auto subtotal_in = optional_number(*body, "subtotal");
    if (!subtotal_in) return std::unexpected(subtotal_in.error());
    double subtotal = 0;
    for (const auto& l : *lines) subtotal += l.line_total;
    // A subtotal in the request can lower the sum of the lines but not raise it. For lines of
    // 100000, sending 90000 gives 90000 and sending 120000 gives 100000.
    if (*subtotal_in) subtotal = std::min(subtotal, **subtotal_in);
    const std::string customer = text_of(*body, "customer_id");
    const std::string code = promo_code_form(trim(text_of(*body, "promo_code")));
    const std::string outlet_header = ex.header("X-Outlet-ID");
    const std::optional<std::string> outlet =
        outlet_header.empty() ? std::nullopt : std::optional(outlet_header);
    // The day is taken from UTC time, so start and end dates turn over at UTC midnight, not at the
    // outlet's local midnight.
    const std::string today = iso_utc(s.now()).substr(0, 10);
    return s.store.read([&](Db& db) -> Outcome {
        const SyncTable& t = promotions_table();
        // Higher priority comes first and rowid settles ties, so the same cart gets its promotions
        // in the same order. That order matters below, where earlier discounts use up the
        // subtotal.
        auto rows = db.all(select_columns(t) + " WHERE org_id = ? ORDER BY priority DESC, rowid",
                           {p.org_id});
        if (!rows) return internal(rows.error());
        struct Candidate {
            json promo;
            double discount;
        };
        std::vector<Candidate> found;
        // Tells an unknown code apart from a known one that was refused; the latter has already
        // returned its own reason inside the loop.
        bool code_seen = false;
        for (const auto& r : *rows) {
            json promo = row_json(t, r);
            const std::string own = promo_code_form(text_of(promo, "promo_code"));
            const bool by_code = !own.empty();
            // Promotions with a different code are skipped before any check, so their limits
            // cannot affect this cart. Those without a code go on as automatic candidates.
            if (by_code && own != code) continue;
            auto why = unusable(db, promo, today, customer, outlet);
            if (!why) return std::unexpected(why.error());
            double d = 0;
            if (!*why) {
                if (subtotal < number(promo, "min_purchase"))
                    *why = "Minimal pembelian belum terpenuhi";
                else if ((d = discount_of(promo, *lines, subtotal)) <= 0)
                    *why = "Kode promo tidak berlaku untuk pesanan ini";
            }
            // A refused code ends the request with its reason, since the cashier needs to know. An
            // automatic promotion that does not fit is dropped silently.
            if (by_code) {
                code_seen = true;
                if (*why) return unprocessable(**why);
                // The typed code goes first: the cashier asked for it.
                found.insert(found.begin(), {promo, d});
            } else if (!*why) {
                found.push_back({promo, d});
            }
        }
        if (!code.empty() && !code_seen) return unprocessable("Kode promo tidak ditemukan");
        json promos = json::array();
        double total = 0;
        bool all_stackable = true;
        for (const auto& c : found) {
            const bool stackable = flag(c.promo, "is_stackable");
            // The first promotion is taken whether stackable or not; later ones join only if they
            // and all those taken are stackable. With A and C stackable and B not, the order A, B,
            // C gives A and C, while B first gives B alone.
            if (!promos.empty() && !(stackable && all_stackable)) continue;
            all_stackable = all_stackable && stackable;
            // Each discount is limited to what the earlier ones left. On a subtotal of 50000,
            // discounts of 40000 and 20000 become 40000 and 10000, so the total cannot pass the
            // subtotal.
            const double d = std::min(c.discount, subtotal - total);
            if (d <= 0) continue;
            total += d;
            promos.push_back({{"promotion_id", c.promo["id"]},
                              {"id", c.promo["id"]},
                              {"name", c.promo["name"]},
                              {"discount_type", c.promo["discount_type"]},
                              {"promo_code", c.promo["promo_code"]},
                              {"discount", money_json(d)}});
        }
        return Reply::of({{"promos", promos}, {"total_discount", money_json(total)}});
    });
}

// Records each promotion of a paid cart once per transaction, and repeats the checks of unusable
// because time and other sales may have passed since apply answered.
Outcome record_usage(Services& s, Exchange& ex, const Principal& p) {
    auto body = ex.json_body();
    if (!body) return std::unexpected(body.error());
    auto txn_id = text_field(*body, "transaction_id");
    if (!txn_id) return std::unexpected(txn_id.error());
    const auto promos = body->find("promos");
    if (promos == body->end() || !promos->is_array()) return unprocessable("promos wajib diisi");
    const std::string now = iso_utc(s.now());
    const std::string today = now.substr(0, 10);
    auto done = write_with_feed(
        s, p.org_id, [&](Db& db, ChangeFeed& feed) -> std::expected<json, HttpError> {
            auto txn = db.one(
                "SELECT customer_id, outlet_id, status FROM transactions WHERE id = ? AND org_id = "
                "?",
                {*txn_id, p.org_id});
            if (!txn) return internal(txn.error());
            if (!*txn) return not_found("Transaksi tidak ditemukan");
            if ((*txn)->text(2) == "voided") return conflict("Transaksi sudah dibatalkan (voided)");
            // The customer stored on the sale wins. The one in the request is used only when the
            // sale has none, so the per-customer count follows the sale.
            const std::string customer =
                (*txn)->null(0) ? text_of(*body, "customer_id") : (*txn)->text(0);
            int64_t recorded = 0;
            for (const auto& item : *promos) {
                // Either key is accepted, and apply returns both, so its promos list can be sent
                // back as it is.
                std::string id = text_of(item, "promotion_id");
                if (id.empty()) id = text_of(item, "id");
                if (id.empty()) return unprocessable("promotion_id wajib diisi");
                auto row = read_row(db, promotions_table(), id);
                if (!row) return internal(row.error());
                // A promotion of another organisation gets the same answer as a missing one, so
                // the reply does not reveal that it exists.
                if (!*row || (**row).value("org_id", "") != p.org_id)
                    return not_found("Promo tidak ditemukan");
                // This must come before unusable. With a total limit of 1, the first send raises
                // current_usage to 1, and a resend checked first would be refused as used up
                // instead of skipped.
                auto again = db.one(
                    "SELECT 1 FROM promotion_usages WHERE promotion_id = ? AND transaction_id = ?",
                    {id, *txn_id});
                if (!again) return internal(again.error());
                if (*again) continue;  // a resend of the same usage
                auto why = unusable(db, **row, today, customer, (*txn)->text(1));
                if (!why) return std::unexpected(why.error());
                if (*why) return conflict(**why);
                const double discount = item.contains("discount") && item["discount"].is_number()
                                            ? item["discount"].get<double>()
                                            : 0.0;
                // Name, code and discount type are copied into the usage row, so it keeps the
                // values of this moment if the promotion is edited later.
                auto r = db.run(
                    "INSERT INTO promotion_usages (id, org_id, promotion_id, transaction_id, "
                    "customer_id, discount, used_by, created_at, promotion_name, promo_code, "
                    "discount_type) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {random_uuid(), p.org_id, id, *txn_id,
                     customer.empty() ? SqlValue() : SqlValue(customer), discount, p.user_id, now,
                     text_of(**row, "name"),
                     text_of(**row, "promo_code").empty() ? SqlValue()
                                                          : SqlValue(text_of(**row, "promo_code")),
                     text_of(**row, "discount_type")});
                if (!r) return internal(r.error());
                // The counter must rise with each usage row inserted, because unusable compares
                // current_usage, not a row count, with the total limit.
                auto up = db.run(
                    "UPDATE promotions SET current_usage = current_usage + 1, updated_at = ? WHERE "
                    "id = ?",
                    {now, id});
                if (!up) return internal(up.error());
                if (auto f = feed.row(promotions_table(), id, "update", std::nullopt); !f)
                    return internal(f.error());
                // Counts only new rows, so a pure resend succeeds with recorded at 0.
                ++recorded;
            }
            return json{{"recorded", recorded}};
        });
    if (!done) return std::unexpected(done.error());
    return Reply::of(*done);
}

}  // namespace

// Both routes go through authed, and each handler limits its queries to the org_id of the
// Principal it receives.
void register_promotion_routes(Api& api) {
    api.authed({
        {http::verb::post, "/promotions/apply", apply},
        {http::verb::post, "/promotions/record-usage", record_usage},
    });
}

}  // namespace quilby::server
