/*
 * Appends entries to `sync_changes` through the caller's transaction and tells the organisation's
 * connections which tables moved. An insert or update goes through `row` or `row_at`, which read
 * the stored row back, while a deletion brings its own copy. Each successful entry raises the
 * count and adds its table name, from which `write_with_feed` decides whether to save the clock
 * and announce.
 */
#include "api/change_feed.hpp"

namespace quilby::server {

Result<void> ChangeFeed::row(const SyncTable& table, const std::string& id,
                             const std::string& operation,
                             const std::optional<std::string>& outlet_id, int64_t seen) {
    return row_at(table, id, operation, outlet_id, clock_.next(seen));
}

Result<void> ChangeFeed::row_at(const SyncTable& table, const std::string& id,
                                const std::string& operation,
                                const std::optional<std::string>& outlet_id, int64_t hlc) {
    // Read back through the same connection, so the caller must write the row first; an id that
    // finds nothing fails instead of feeding an empty entry.
    auto stored = read_row(db_, table, id);
    if (!stored) return fail(stored.error());
    if (!*stored) return fail("row vanished: " + id);
    auto r = db_.run(
        "INSERT INTO sync_changes (org_id, hlc, table_name, record_id, operation, outlet_id, "
        "data, device_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {org_id_, hlc, std::string(table.name), id, operation, outlet_id, (*stored)->dump(),
         device_id_});
    if (!r) return fail(r.error());
    // Counted after the insert has succeeded, so a failed entry does not lead to an announcement.
    ++fed_;
    tables_.insert(std::string(table.name));
    return {};
}

// The row comes from the caller because it can't be read once deleted: take the copy before the
// delete.
Result<void> ChangeFeed::removed(const SyncTable& table, const std::string& id,
                                 const std::optional<std::string>& outlet_id,
                                 const nlohmann::json& row) {
    auto r = db_.run(
        "INSERT INTO sync_changes (org_id, hlc, table_name, record_id, operation, outlet_id, "
        "data, device_id) VALUES (?, ?, ?, ?, 'delete', ?, ?, ?)",
        {org_id_, clock_.next(), std::string(table.name), id, outlet_id, row.dump(), device_id_});
    if (!r) return fail(r.error());
    ++fed_;
    tables_.insert(std::string(table.name));
    return {};
}

// Sends table names and the clock value, not the rows. Call it after the commit, or a device could
// ask for changes it can't see yet.
void announce(Services& s, const std::string& org_id, const FedChanges& fed) {
    nlohmann::json tables = nlohmann::json::array();
    for (const auto& t : fed.tables) tables.push_back(t);
    s.hub.publish(org_id,
                  {{"type", "sync.changes"}, {"server_hlc", fed.server_hlc}, {"tables", tables}});
}

}  // namespace quilby::server
