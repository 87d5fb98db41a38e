#pragma once
// What the journal and adjustment endpoints read from their requests and check on the entries
// they change.
#include <optional>
#include <string>
#include <vector>

#include "accounting/book_scope.hpp"
#include "accounting/posting.hpp"

namespace quilby::server {

// A body's list of lines ({account_code, description?, debit?, credit?}); missing amounts are 0.
std::expected<std::vector<JournalLine>, HttpError> lines_of(const json& body,
                                                            const std::string& key);

// A new entry belongs to the selected outlet; without one, to the organisation, which only
// users who may view all outlets keep books for.
std::expected<std::optional<std::string>, HttpError> new_entry_outlet(const BookScope& scope,
                                                                      const Principal& p);

struct ScopedEntry {
    std::optional<std::string> outlet_id;
    std::string entry_number;
    std::string zone;  // its outlet's, for "today"
};

// An entry the scope covers; 404 for any other, as for a missing one.
std::expected<ScopedEntry, HttpError> scoped_entry(Db& db, const BookScope& scope,
                                                   const std::string& org_id,
                                                   const std::string& id);

}  // namespace quilby::server
