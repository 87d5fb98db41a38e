#pragma once
// What the books need beside the devices' layout of their tables: a line's outlet (its entry's,
// so that devices get the lines of the entries they see), one account code per organisation,
// one journal per source key (a second post under it finds the first), entry numbers unique
// per organisation, and the organisation's running entry number.
#include <string_view>

namespace quilby::server {

inline constexpr std::string_view ACCOUNTING_SCHEMA = R"SQL(
CREATE UNIQUE INDEX chart_of_accounts_code ON chart_of_accounts(org_id, code);
CREATE UNIQUE INDEX journal_entries_source ON journal_entries(org_id, source_type, source_id)
  WHERE source_id IS NOT NULL;
CREATE UNIQUE INDEX journal_entries_number ON journal_entries(org_id, entry_number);
CREATE INDEX journal_entries_date ON journal_entries(org_id, entry_date);
ALTER TABLE journal_entry_lines ADD COLUMN outlet_id TEXT;
CREATE INDEX journal_entry_lines_journal ON journal_entry_lines(journal_id);
CREATE TABLE journal_sequences (
  org_id TEXT PRIMARY KEY,
  last_number INTEGER NOT NULL
);
)SQL";

}  // namespace quilby::server
