#pragma once
// What the appliers of one push share: the transaction, the caller, the device, the feed the
// applied rows enter, and the checks every table needs (organisation, outlet, row shape).
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "api/change_feed.hpp"
#include "api/principal.hpp"
#include "sync/push.hpp"

namespace quilby::server::push {

using json = nlohmann::json;

inline constexpr std::string_view OTHER_ORG = "Data milik organisasi lain";
inline constexpr std::string_view OTHER_OUTLET = "Outlet tidak dapat diakses oleh pengguna ini";
inline constexpr std::string_view NOT_ALLOWED = "Perubahan ini tidak dapat dikirim dari perangkat";
inline constexpr std::string_view NO_SALE = "Transaksi tidak ditemukan";
inline constexpr std::string_view SALE_REFUSED = "Transaksinya ditolak server";

struct Change {
    std::string table, record_id, operation;
    json data;
    int64_t hlc = 0;
    int64_t crdt = 0;
    int64_t outbox_id = 0;  // the device's outbox row; 0 when it sent none
};

struct Refusal {
    std::string reason;
    std::string resolution = "rejected";
};

// Applied, refused (a conflict), or a store failure.
using Step = Result<std::optional<Refusal>>;
inline Step refuse(std::string_view reason, std::string resolution = "rejected") {
    return std::optional<Refusal>(Refusal{std::string(reason), std::move(resolution)});
}
inline const Step APPLIED = std::optional<Refusal>{};

class Context {
  public:
    Context(const Services& s, Db& db, const Principal& p, const std::string& device_id,
            SyncClock& clock, const std::string& now_iso)
        : s(s),
          db(db),
          p(p),
          device_id(device_id),
          clock(clock),
          now(now_iso),
          feed(db, clock, p.org_id, device_id) {}

    const Services& s;
    Db& db;
    const Principal& p;
    const std::string& device_id;
    SyncClock& clock;
    const std::string& now;
    ChangeFeed feed;

    // Whether the user works at the outlet; asked once per push.
    Result<bool> outlet_allowed(const std::string& outlet_id);
    // A row touched several times in one push enters the feed once, after the last change,
    // under a clock past the latest one seen for it.
    void feed_at_end(const SyncTable& table, const std::string& id, const std::string& outlet,
                     int64_t seen);
    Result<void> feed_deferred();

    // Sales refused in this push: their lines, payments and stock deltas go with them.
    void sale_refused(const std::string& id) { refused_sales_.insert(id); }
    bool sale_was_refused(const std::string& id) const { return refused_sales_.contains(id); }

  private:
    struct Deferred {
        const SyncTable* table;
        std::string outlet;
        int64_t seen;
    };
    std::map<std::string, bool> outlets_;
    std::set<std::string> refused_sales_;
    std::map<std::string, Deferred> deferred_;
    std::vector<std::string> deferred_order_;
};

std::string text_or_empty(const json& obj, const char* key);
// A pushed row reduced to the table's columns, minus those the server sets.
json columns_of(const SyncTable& t, const json& data, std::initializer_list<std::string_view> drop);
// The first column that is missing or of the wrong kind.
std::optional<std::string> row_problem(const SyncTable& t, const json& row);

// The appliers, one per pushable table and operation (push.cpp maps them).
Step sale_insert(Context& ctx, const Change& c);
Step sale_update(Context& ctx, const Change& c);
Step sale_child_insert(Context& ctx, const Change& c);
Step stock_delta(Context& ctx, const Change& c);

}  // namespace quilby::server::push
