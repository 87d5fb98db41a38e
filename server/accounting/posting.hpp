#pragma once
// The one way journals enter the books, inside the caller's write transaction: checked lines
// in whole rupiah, the organisation's next entry number, the rows fed to the devices. A source
// key (type and id, unique per organisation) makes a repeated post find the first entry.
#include <optional>
#include <string>
#include <vector>

#include "api/change_feed.hpp"

namespace quilby::server {

struct JournalLine {
    std::string account_code;
    double debit = 0;
    double credit = 0;
    std::string description;
};

struct JournalDraft {
    std::optional<std::string> outlet_id;  // none: the organisation as a whole
    std::string entry_date;                // YYYY-MM-DD
    std::string description;
    std::string source_type;
    std::optional<std::string> source_id;  // with the type, the entry's key
    bool is_auto = true;
    bool post = true;  // false: saved as a draft
    std::optional<std::string> created_by;
    std::optional<std::string> reversal_of;
    std::vector<JournalLine> lines;
};

struct Booked {
    std::string id;
    bool fresh = true;  // false: the key was booked before and nothing was written
};

std::expected<Booked, HttpError> book_journal(Db& db, ChangeFeed& feed, const std::string& org_id,
                                              const JournalDraft& draft, int64_t now_ms);

// The entry under a source key, if any.
std::expected<std::optional<std::string>, HttpError> journal_by_source(
    Db& db, const std::string& org_id, const std::string& source_type,
    const std::string& source_id);

struct Reversal {
    std::string entry_date;  // the day the counter-entry is made
    std::string description;
    bool is_auto = true;
    std::optional<std::string> by;
};

// A posted entry's counter-entry (debits and credits swapped), keyed by the original's key or
// id with ":reversal"; the original becomes "reversed". 409 for any entry but a posted one.
std::expected<Booked, HttpError> reverse_journal(Db& db, ChangeFeed& feed,
                                                 const std::string& org_id, const std::string& id,
                                                 const Reversal& how, int64_t now_ms);

// A draft becomes posted; 409 for any other state.
std::expected<void, HttpError> post_draft(Db& db, ChangeFeed& feed, const std::string& org_id,
                                          const std::string& id, const std::string& by,
                                          int64_t now_ms);

// The entry with its lines, as the devices lay them out; none when it is not the
// organisation's.
std::expected<std::optional<json>, HttpError> read_journal(Db& db, const std::string& org_id,
                                                           const std::string& id);

}  // namespace quilby::server
