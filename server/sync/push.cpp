#include "sync/push.hpp"

#include <charconv>
#include <map>
#include <optional>
#include <vector>

#include "api/scope.hpp"
#include "api/sync_tables.hpp"
#include "cashier/kitchen_orders.hpp"
#include "customers/credit.hpp"

namespace quilby::server {
namespace {

using json = nlohmann::json;

constexpr std::string_view OTHER_ORG = "Data milik organisasi lain";
constexpr std::string_view OTHER_OUTLET = "Outlet tidak dapat diakses oleh pengguna ini";
constexpr std::string_view NOT_ALLOWED = "Perubahan ini tidak dapat dikirim dari perangkat";
constexpr std::string_view NO_SALE = "Transaksi tidak ditemukan";

struct Change {
    std::string table, record_id, operation;
    json data;
    int64_t hlc = 0;
    int64_t crdt = 0;
};

struct Refusal {
    std::string reason;
    std::string resolution = "rejected";
};

// Applied, refused (a conflict), or a store failure.
using Step = Result<std::optional<Refusal>>;
Step refuse(std::string_view reason, std::string resolution = "rejected") {
    return std::optional<Refusal>(Refusal{std::string(reason), std::move(resolution)});
}
const Step APPLIED = std::optional<Refusal>{};

std::optional<int64_t> clock_of(const json& v) {
    if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > uint64_t(INT64_MAX)) return std::nullopt;
        return static_cast<int64_t>(v.get<uint64_t>());
    }
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_string()) {
        const auto s = v.get<std::string>();
        int64_t n = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
        if (ec == std::errc() && end == s.data() + s.size()) return n;
    }
    return std::nullopt;
}

std::string text_or_empty(const json& obj, const char* key) {
    const auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::expected<Change, std::string> parse_change(const json& item) {
    if (!item.is_object()) return std::unexpected("perubahan harus objek");
    Change c;
    c.table = text_or_empty(item, "table_name");
    c.record_id = text_or_empty(item, "record_id");
    c.operation = text_or_empty(item, "operation");
    if (c.table.empty() || c.record_id.empty() || c.operation.empty())
        return std::unexpected("table_name, record_id dan operation wajib diisi");
    const auto hlc = item.find("hlc_timestamp");
    const auto clock = hlc == item.end() ? std::nullopt : clock_of(*hlc);
    if (!clock || *clock <= 0) return std::unexpected("hlc_timestamp harus bilangan bulat positif");
    c.hlc = *clock;
    c.crdt = c.hlc;
    if (const auto crdt = item.find("crdt_clock"); crdt != item.end())
        if (const auto v = clock_of(*crdt); v && *v > 0) c.crdt = *v;
    const auto data = item.find("change_data");
    if (data == item.end()) return std::unexpected("change_data wajib diisi");
    c.data = data->is_string() ? json::parse(data->get<std::string>(), nullptr, false) : *data;
    if (!c.data.is_object()) return std::unexpected("change_data harus objek JSON");
    if (const auto id = c.data.find("id"); id != c.data.end() && *id != json(c.record_id))
        return std::unexpected("id tidak sama dengan record_id");
    return c;
}

// A pushed row reduced to the table's columns, minus those the server sets.
json columns_of(const SyncTable& t, const json& data,
                std::initializer_list<std::string_view> drop) {
    json out = json::object();
    for (const auto& c : t.columns) {
        bool dropped = false;
        for (const auto d : drop) dropped = dropped || d == c.name;
        const auto it = data.find(std::string(c.name));
        if (!dropped && it != data.end()) out[std::string(c.name)] = *it;
    }
    return out;
}

std::optional<std::string> row_problem(const SyncTable& t, const json& row) {
    for (const auto& c : t.columns) {
        const auto it = row.find(std::string(c.name));
        if (it == row.end() || it->is_null()) {
            if (c.fallback == REQUIRED) return "kolom " + std::string(c.name) + " wajib diisi";
            continue;
        }
        if (auto v = column_value(c, *it); !v) return v.error();
    }
    return std::nullopt;
}

class Push {
  public:
    Push(Db& db, const Principal& p, const std::string& device_id, SyncClock& clock,
         const std::string& now_iso)
        : db_(db), p_(p), device_id_(device_id), clock_(clock), now_(now_iso) {}

    Result<PushResult> run(const json& changes) {
        std::map<std::string, int64_t> seen;  // table, record, clock -> how often in this push
        for (const auto& item : changes) {
            auto change = parse_change(item);
            if (!change) {
                conflict(text_or_empty(item.is_object() ? item : json::object(), "table_name"),
                         text_or_empty(item.is_object() ? item : json::object(), "record_id"),
                         {change.error()});
                continue;
            }
            // A variant on two lines of one sale sends two equal deltas under one clock: the
            // ordinal keeps them apart, and a resend of the same rows finds the same ordinals.
            const std::string key =
                change->table + '\x1f' + change->record_id + '\x1f' + std::to_string(change->hlc);
            const int64_t ordinal = seen[key]++;
            auto done = already_applied(*change, ordinal);
            if (!done) return fail(done.error());
            if (*done) {
                ++result_.accepted;
                continue;
            }
            auto step = apply(*change);
            if (!step) return fail(step.error());
            if (*step) {
                conflict(change->table, change->record_id, **step);
                continue;
            }
            if (auto r = record_applied(*change, ordinal); !r) return fail(r.error());
            ++result_.accepted;
        }
        if (auto r = feed_stock(); !r) return fail(r.error());
        for (auto& c : result_.conflicts) c["server_hlc"] = clock_.last();
        return std::move(result_);
    }

  private:
    void conflict(const std::string& table, const std::string& record, const Refusal& r) {
        result_.conflicts.push_back({{"table_name", table},
                                     {"record_id", record},
                                     {"reason", r.reason},
                                     {"resolution", r.resolution}});
    }

    Result<bool> already_applied(const Change& c, int64_t ordinal) {
        auto row = db_.one(
            "SELECT 1 FROM sync_applied WHERE org_id = ? AND table_name = ? AND record_id = ? AND "
            "hlc = ? AND ordinal = ?",
            {p_.org_id, c.table, c.record_id, c.hlc, ordinal});
        if (!row) return fail(row.error());
        return row->has_value();
    }

    Result<void> record_applied(const Change& c, int64_t ordinal) {
        auto r = db_.run(
            "INSERT INTO sync_applied (org_id, table_name, record_id, hlc, ordinal, device_id) "
            "VALUES (?, ?, ?, ?, ?, ?)",
            {p_.org_id, c.table, c.record_id, c.hlc, ordinal, device_id_});
        if (!r) return fail(r.error());
        return {};
    }

    Step apply(const Change& c) {
        if (c.table == "transactions" && c.operation == "insert") return sale(c);
        if (c.table == "transactions" && c.operation == "update") return void_sale(c);
        if ((c.table == "transaction_items" || c.table == "payments") && c.operation == "insert")
            return child(c);
        if (c.table == "inventory_items" && c.operation == "update") return stock_delta(c);
        return refuse(NOT_ALLOWED);
    }

    Result<bool> outlet_allowed(const std::string& outlet_id) {
        if (const auto it = outlets_.find(outlet_id); it != outlets_.end()) return it->second;
        auto ok = user_has_outlet(db_, p_, outlet_id);
        if (!ok) return fail(ok.error().message);
        outlets_[outlet_id] = *ok;
        return *ok;
    }

    // The whole row as stored enters the feed under a fresh clock value.
    Result<void> feed(const SyncTable& t, const std::string& id, const std::string& operation,
                      const std::optional<std::string>& outlet, int64_t hlc) {
        auto row = read_row(db_, t, id);
        if (!row) return fail(row.error());
        if (!*row) return fail("row vanished: " + id);
        auto r = db_.run(
            "INSERT INTO sync_changes (org_id, hlc, table_name, record_id, operation, outlet_id, "
            "data, device_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {p_.org_id, hlc, std::string(t.name), id, operation, outlet, (*row)->dump(),
             device_id_});
        if (!r) return fail(r.error());
        ++result_.fed;
        result_.tables.insert(std::string(t.name));
        return {};
    }

    Step sale(const Change& c) {
        const SyncTable& t = *snapshot_table("transactions");
        if (const auto org = c.data.find("org_id"); org != c.data.end() && *org != json(p_.org_id))
            return refuse(OTHER_ORG);
        const std::string outlet = text_or_empty(c.data, "outlet_id");
        if (outlet.empty()) return refuse("kolom outlet_id wajib diisi");
        auto allowed = outlet_allowed(outlet);
        if (!allowed) return fail(allowed.error());
        if (!*allowed) return refuse(OTHER_OUTLET);

        auto existing = db_.one(
            "SELECT org_id, outlet_id, crdt_clock FROM transactions WHERE id = ?", {c.record_id});
        if (!existing) return fail(existing.error());
        if (*existing) {
            if ((*existing)->text(0) != p_.org_id) return refuse(OTHER_ORG);
            if ((*existing)->text(1) != outlet) return refuse(OTHER_OUTLET);
            // The same sale under another clock: the later version stands.
            if ((*existing)->integer(2) >= c.crdt)
                return refuse("Versi server lebih baru", "server_wins");
        }
        auto user = db_.one("SELECT 1 FROM users WHERE id = ? AND org_id = ?",
                            {text_or_empty(c.data, "user_id"), p_.org_id});
        if (!user) return fail(user.error());
        if (!*user) return refuse("Kasir tidak dikenal di organisasi ini");

        json row = columns_of(t, c.data,
                              {"org_id", "device_id", "crdt_clock", "hlc_timestamp", "is_synced"});
        row["id"] = c.record_id;
        row["org_id"] = p_.org_id;
        row["device_id"] = device_id_;
        row["crdt_clock"] = c.crdt;
        row["is_synced"] = 1;
        if (auto problem = row_problem(t, row)) return refuse(*problem);
        const int64_t hlc = clock_.next(c.hlc);
        row["hlc_timestamp"] = hlc;
        if (auto r = write_row(db_, t, row, p_.org_id, std::nullopt, now_); !r)
            return fail(r.error());
        if (auto r = feed(t, c.record_id, "insert", outlet, hlc); !r) return fail(r.error());
        return APPLIED;
    }

    // Devices change a sale to void it, or to complete a kitchen order they were paid for.
    Step void_sale(const Change& c) {
        const SyncTable& t = *snapshot_table("transactions");
        auto existing =
            db_.one("SELECT org_id, outlet_id FROM transactions WHERE id = ?", {c.record_id});
        if (!existing) return fail(existing.error());
        if (!*existing) return refuse(NO_SALE);
        if ((*existing)->text(0) != p_.org_id) return refuse(OTHER_ORG);
        const std::string outlet = (*existing)->text(1);
        auto allowed = outlet_allowed(outlet);
        if (!allowed) return fail(allowed.error());
        if (!*allowed) return refuse(OTHER_OUTLET);
        if (c.data.value("status", json()) == json("completed")) return complete_order(c);
        if (c.data.value("status", json()) != json("voided"))
            return refuse("Perangkat hanya dapat membatalkan transaksi (status voided)");
        SqlArgs args;
        for (const char* field : {"voided_at", "voided_by", "void_reason"}) {
            const auto it = c.data.find(field);
            if (it != c.data.end() && !it->is_null() && !it->is_string())
                return refuse("kolom " + std::string(field) + " tidak valid");
            args.emplace_back(it != c.data.end() && it->is_string()
                                  ? SqlValue(it->get<std::string>())
                                  : SqlValue());
        }
        const int64_t hlc = clock_.next(c.hlc);
        args.emplace_back(now_);
        args.emplace_back(c.crdt);
        args.emplace_back(hlc);
        args.emplace_back(c.record_id);
        auto r = db_.run(
            "UPDATE transactions SET status = 'voided', voided_at = COALESCE(?1, voided_at, ?4), "
            "voided_by = COALESCE(?2, voided_by), void_reason = COALESCE(?3, void_reason), "
            "crdt_clock = MAX(crdt_clock, ?5), hlc_timestamp = ?6, is_synced = 1 WHERE id = ?7",
            args);
        if (!r) return fail(r.error());
        if (auto f = feed(t, c.record_id, "update", outlet, hlc); !f) return fail(f.error());
        return APPLIED;
    }

    // The sale was made at the counter, possibly offline: stock stops at 0 rather than
    // refusing it. A completion the service already has is the same change.
    Step complete_order(const Change& c) {
        const auto at = c.data.find("completed_at");
        if (at != c.data.end() && !at->is_null() && !at->is_string())
            return refuse("kolom completed_at tidak valid");
        // Only kitchen orders (made by the service, not pushed) complete this way.
        auto status =
            db_.one("SELECT status, device_id FROM transactions WHERE id = ?", {c.record_id});
        if (!status) return fail(status.error());
        if (*status && !(*status)->null(1))
            return refuse("Perangkat hanya dapat membatalkan transaksi (status voided)");
        if (*status && (*status)->text(0) == "completed") return APPLIED;
        ChangeFeed feed(db_, clock_, p_.org_id, device_id_);
        Completion how{at != c.data.end() && at->is_string() ? std::optional(at->get<std::string>())
                                                             : std::nullopt,
                       StockShortfall::clamp, c.hlc, c.crdt};
        auto done = server::complete_order(db_, feed, p_, c.record_id, now_, how);
        if (!done) {
            if (done.error().status >= 500) return fail(done.error().message);
            return refuse(done.error().message);
        }
        result_.fed += feed.fed();
        result_.tables.insert(feed.tables().begin(), feed.tables().end());
        return APPLIED;
    }

    // A line or a payment: it belongs to the sale it names.
    Step child(const Change& c) {
        const SyncTable& t = *snapshot_table(c.table);
        const std::string sale_id = text_or_empty(c.data, "transaction_id");
        if (sale_id.empty()) return refuse("kolom transaction_id wajib diisi");
        auto parent = db_.one("SELECT org_id, outlet_id FROM transactions WHERE id = ?", {sale_id});
        if (!parent) return fail(parent.error());
        if (!*parent) return refuse(NO_SALE);
        if ((*parent)->text(0) != p_.org_id) return refuse(OTHER_ORG);
        const std::string outlet = (*parent)->text(1);
        auto allowed = outlet_allowed(outlet);
        if (!allowed) return fail(allowed.error());
        if (!*allowed) return refuse(OTHER_OUTLET);

        auto existing =
            db_.one("SELECT org_id, transaction_id FROM " + std::string(t.name) + " WHERE id = ?",
                    {c.record_id});
        if (!existing) return fail(existing.error());
        if (*existing && ((*existing)->text(0) != p_.org_id || (*existing)->text(1) != sale_id))
            return refuse(OTHER_ORG);
        if (c.table == "transaction_items") {
            if (const std::string variant = text_or_empty(c.data, "variant_id"); !variant.empty()) {
                auto v = db_.one("SELECT org_id FROM product_variants WHERE id = ?", {variant});
                if (!v) return fail(v.error());
                if (*v && (*v)->text(0) != p_.org_id) return refuse(OTHER_ORG);
            }
        }
        json row = columns_of(t, c.data, {});
        row["id"] = c.record_id;
        if (auto problem = row_problem(t, row)) return refuse(*problem);
        if (c.table == "payments" && row.value("method", json()) == json("credit") && !*existing) {
            auto refused = credit_refused(sale_id, row);
            if (!refused) return fail(refused.error());
            if (*refused) return refuse(**refused);
        }
        const int64_t hlc = clock_.next(c.hlc);
        if (auto r = write_row(db_, t, row, p_.org_id, outlet, now_); !r) return fail(r.error());
        if (auto r = feed(t, c.record_id, "insert", outlet, hlc); !r) return fail(r.error());
        return APPLIED;
    }

    // Credit is given only within the customer's limit, as the checkout offers it.
    Result<std::optional<std::string>> credit_refused(const std::string& sale_id, const json& row) {
        auto sale = db_.one("SELECT customer_id FROM transactions WHERE id = ?", {sale_id});
        if (!sale) return fail(sale.error());
        if (!*sale || (*sale)->null(0) || (*sale)->text(0).empty())
            return std::optional<std::string>("Pilih pelanggan terlebih dahulu");
        const auto amount = row.find("amount");
        return credit_refusal(
            db_, p_.org_id, (*sale)->text(0),
            amount != row.end() && amount->is_number() ? amount->get<double>() : 0);
    }

    // Stock travels as a delta; the row it lands on is fed once at the end of the push.
    Step stock_delta(const Change& c) {
        const auto delta = c.data.find("delta_qty");
        if (delta == c.data.end() || !delta->is_number()) return refuse("delta_qty harus angka");
        const std::string variant = text_or_empty(c.data, "variant_id");
        const std::string outlet = text_or_empty(c.data, "outlet_id");
        if (variant.empty() || outlet.empty() || c.record_id != variant + "_" + outlet)
            return refuse("record_id harus variant_id_outlet_id");
        auto v = db_.one("SELECT org_id FROM product_variants WHERE id = ?", {variant});
        if (!v) return fail(v.error());
        if (!*v) return refuse("Varian tidak ditemukan");
        if ((*v)->text(0) != p_.org_id) return refuse(OTHER_ORG);
        auto allowed = outlet_allowed(outlet);
        if (!allowed) return fail(allowed.error());
        if (!*allowed) return refuse(OTHER_OUTLET);

        auto item = db_.one("SELECT id FROM inventory_items WHERE variant_id = ? AND outlet_id = ?",
                            {variant, outlet});
        if (!item) return fail(item.error());
        // As on the device: no stock row at the outlet, nothing to change.
        if (!*item) return APPLIED;
        const std::string id = (*item)->text(0);
        // Never below zero, as the device counts it.
        auto r = db_.run(
            "UPDATE inventory_items SET quantity = MAX(0, quantity + ?), updated_at = ? WHERE id = "
            "?",
            {delta->get<double>(), now_, id});
        if (!r) return fail(r.error());
        auto [it, fresh] = stock_.try_emplace(id, StockTouch{outlet, c.hlc, order_.size()});
        if (fresh)
            order_.push_back(id);
        else
            it->second.seen = std::max(it->second.seen, c.hlc);
        return APPLIED;
    }

    Result<void> feed_stock() {
        const SyncTable& t = *snapshot_table("inventory_items");
        for (const auto& id : order_) {
            const auto& touch = stock_.at(id);
            if (auto r = feed(t, id, "update", touch.outlet, clock_.next(touch.seen)); !r) return r;
        }
        return {};
    }

    struct StockTouch {
        std::string outlet;
        int64_t seen;
        size_t order;
    };

    Db& db_;
    const Principal& p_;
    const std::string& device_id_;
    SyncClock& clock_;
    const std::string& now_;
    PushResult result_;
    std::map<std::string, bool> outlets_;
    std::map<std::string, StockTouch> stock_;
    std::vector<std::string> order_;
};

}  // namespace

Result<PushResult> apply_push(Db& db, const Principal& p, const std::string& device_id,
                              SyncClock& clock, const json& changes, const std::string& now_iso) {
    return Push(db, p, device_id, clock, now_iso).run(changes);
}

}  // namespace quilby::server
