/*
 * Takes a device's changes one at a time: each is parsed, looked up among those already applied
 * for that device, handed to the applier for its table and operation, and recorded once applied.
 * The appliers share one Context, which remembers the sales refused so far, so order matters: a
 * new sale has to come before its lines and payments. A refusal becomes a conflict and the loop
 * goes on, while a store failure ends the push. After the loop the deferred rows are fed, then the
 * sales are booked, and only then are the feed's totals read.
 */
#include "sync/push.hpp"

#include <charconv>
#include <map>
#include <optional>
#include <utility>

#include "accounting/sale_postings.hpp"
#include "sync/push_context.hpp"

namespace quilby::server {
namespace push {
namespace {

using Applier = Step (*)(Context&, const Change&);

// What a device may push, by table and operation; everything else is refused. A new pushable
// table is one entry here and its applier.
const std::map<std::pair<std::string_view, std::string_view>, Applier> APPLIERS = {
    {{"transactions", "insert"}, sale_insert},
    {{"transactions", "update"}, sale_update},
    {{"transaction_items", "insert"}, sale_child_insert},
    {{"payments", "insert"}, sale_child_insert},
    {{"inventory_items", "update"}, stock_delta},
};

// Accepts a JSON integer or its decimal text; a float such as 5.0, a bool or null gives nullopt.
// Zero and negative values pass, so the caller has to test the range.
std::optional<int64_t> clock_of(const json& v) {
    // The library counts unsigned numbers as integers too, so this test comes first: otherwise
    // 9223372036854775808 would reach get<int64_t>() and turn negative.
    if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > uint64_t(INT64_MAX)) return std::nullopt;
        return static_cast<int64_t>(v.get<uint64_t>());
    }
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_string()) {
        const auto s = v.get<std::string>();
        int64_t n = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
        // from_chars stops at the first character it can't use, so only the end check refuses
        // "12a"; empty or overflowing text is reported in ec.
        if (ec == std::errc() && end == s.data() + s.size()) return n;
    }
    return std::nullopt;
}

std::expected<Change, std::string> parse_change(const json& item) {
    if (!item.is_object()) return std::unexpected("perubahan harus objek");
    Change c;
    c.table = text_or_empty(item, "table_name");
    c.record_id = text_or_empty(item, "record_id");
    c.operation = text_or_empty(item, "operation");
    // text_or_empty gives an empty string for other types too, so a numeric record_id is refused
    // here.
    if (c.table.empty() || c.record_id.empty() || c.operation.empty())
        return std::unexpected("table_name, record_id dan operation wajib diisi");
    const auto hlc = item.find("hlc_timestamp");
    const auto clock = hlc == item.end() ? std::nullopt : clock_of(*hlc);
    if (!clock || *clock <= 0) return std::unexpected("hlc_timestamp harus bilangan bulat positif");
    c.hlc = *clock;
    // A missing, malformed or non-positive crdt_clock leaves this fallback in place, where a bad
    // outbox_id refuses the change: that id becomes the key by which a resend is recognised.
    c.crdt = c.hlc;
    if (const auto crdt = item.find("crdt_clock"); crdt != item.end())
        if (const auto v = clock_of(*crdt); v && *v > 0) c.crdt = *v;
    if (const auto outbox = item.find("outbox_id"); outbox != item.end() && !outbox->is_null()) {
        const auto id = clock_of(*outbox);
        if (!id || *id <= 0) return std::unexpected("outbox_id harus bilangan bulat positif");
        c.outbox_id = *id;
    }
    const auto data = item.find("change_data");
    if (data == item.end()) return std::unexpected("change_data wajib diisi");
    // The route has read every change text that is JSON; one still a text is not.
    if (!data->is_object()) return std::unexpected("change_data harus objek JSON");
    c.data = *data;
    // Compared as JSON values, so a numeric id 7 does not match the record_id "7".
    if (const auto id = c.data.find("id"); id != c.data.end() && *id != json(c.record_id))
        return std::unexpected("id tidak sama dengan record_id");
    return c;
}

// Good for one run: ctx_ and result_ gather state across the list, and run moves the result out at
// its end.
class Push {
  public:
    Push(const Services& s, Db& db, const Principal& p, const std::string& device_id,
         SyncClock& clock, const std::string& now_iso)
        : ctx_(s, db, p, device_id, clock, now_iso) {}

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
            // From a device that sends no outbox ids: a variant on two lines of one sale sends
            // two equal deltas under one clock, and the ordinal keeps them apart.
            const std::string equal =
                change->table + '\x1f' + change->record_id + '\x1f' + std::to_string(change->hlc);
            // Counted before the lookup, and also when an outbox id is the key, so a list resent
            // in the same order gets the same keys: two equal deltas at clock 500 end in 0 and 1
            // both times.
            const std::string counted = "c:" + equal + '\x1f' + std::to_string(seen[equal]++);
            const std::string key =
                change->outbox_id ? "o:" + std::to_string(change->outbox_id) : counted;
            auto done = already_applied(*change, key, counted);
            if (!done) return fail(done.error());
            if (*done == Applied::yes) {
                ++result_.accepted;
                continue;
            }
            if (*done == Applied::other_change) {
                conflict(change->table, change->record_id,
                         {"outbox_id sudah dipakai untuk perubahan lain"});
                continue;
            }
            const auto applier = APPLIERS.find({change->table, change->operation});
            auto step =
                applier == APPLIERS.end() ? refuse(NOT_ALLOWED) : applier->second(ctx_, *change);
            if (!step) return fail(step.error());
            // A refused change is not recorded, so when it is sent again it goes through its
            // applier anew instead of counting as accepted.
            if (*step) {
                conflict(change->table, change->record_id, **step);
                continue;
            }
            if (auto r = record_applied(*change, key); !r) return fail(r.error());
            ++result_.accepted;
        }
        // Has to wait for the last change, since any stock delta in the list may touch a row that
        // is already deferred.
        if (auto r = ctx_.feed_deferred(); !r) return fail(r.error());
        if (auto r = book_pushed_sales(ctx_.db, ctx_.feed, ctx_.p.org_id, changes, ctx_.now); !r)
            return fail(r.error());
        // Read after the feeding and booking, so all conflicts of the push carry one clock value,
        // including those found early in the list.
        for (auto& c : result_.conflicts) c["server_hlc"] = ctx_.clock.last();
        result_.fed = ctx_.feed.fed();
        result_.tables = ctx_.feed.tables();
        return std::move(result_);
    }

  private:
    enum class Applied { no, yes, other_change };

    void conflict(const std::string& table, const std::string& record, const Refusal& r) {
        result_.conflicts.push_back({{"table_name", table},
                                     {"record_id", record},
                                     {"reason", r.reason},
                                     {"resolution", r.resolution}});
    }

    // Under its own key, or (sent before the device sent outbox ids) under the counted one.
    Result<Applied> already_applied(const Change& c, const std::string& key,
                                    const std::string& counted) {
        // Both keys can have a row; "o:" sorts after "c:", so the descending order prefers the one
        // stored under the outbox id. Without an outbox id the two keys are equal.
        auto row = ctx_.db.one(
            "SELECT table_name, record_id FROM sync_applied_changes WHERE device_id = ? AND "
            "change_key IN (?, ?) ORDER BY change_key DESC LIMIT 1",
            {ctx_.device_id, key, counted});
        if (!row) return fail(row.error());
        if (!*row) return Applied::no;
        // Table and record decide whether it is the same change; the operation and the data are
        // not compared.
        return (*row)->text(0) == c.table && (*row)->text(1) == c.record_id ? Applied::yes
                                                                            : Applied::other_change;
    }

    Result<void> record_applied(const Change& c, const std::string& key) {
        auto r = ctx_.db.run(
            "INSERT INTO sync_applied_changes (device_id, change_key, table_name, record_id) "
            "VALUES (?, ?, ?, ?)",
            {ctx_.device_id, key, c.table, c.record_id});
        if (!r) return fail(r.error());
        return {};
    }

    // Holds references to the arguments of apply_push, so a Push must not outlive that call.
    Context ctx_;
    PushResult result_;
};

}  // namespace
}  // namespace push

Result<PushResult> apply_push(const Services& s, Db& db, const Principal& p,
                              const std::string& device_id, SyncClock& clock, const json& changes,
                              const std::string& now_iso) {
    return push::Push(s, db, p, device_id, clock, now_iso).run(changes);
}

}  // namespace quilby::server
