#pragma once
// Schema of the support desk: an organisation's tickets and the conversation of each. The
// ticket keeps the page's technical context as JSON text, for the desk only.
#include <string_view>

namespace quilby::server {

inline constexpr std::string_view SUPPORT_SCHEMA = R"SQL(
CREATE TABLE support_tickets (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL REFERENCES organizations(id),
  user_id TEXT NOT NULL, subject TEXT NOT NULL,
  category TEXT NOT NULL CHECK (category IN ('bug', 'account', 'data_loss', 'financial',
    'feature', 'policy', 'other')),
  status TEXT NOT NULL DEFAULT 'new' CHECK (status IN ('new', 'investigating',
    'awaiting_customer', 'resolved', 'escalated')),
  queue_position INTEGER, csat_score INTEGER CHECK (csat_score BETWEEN 1 AND 5),
  unread_for_merchant INTEGER NOT NULL DEFAULT 0, app_context TEXT NOT NULL DEFAULT '{}',
  last_message_at TEXT NOT NULL, created_at TEXT NOT NULL, updated_at TEXT NOT NULL
);
CREATE INDEX support_tickets_org ON support_tickets(org_id, last_message_at);
CREATE TABLE support_messages (
  id TEXT PRIMARY KEY,
  ticket_id TEXT NOT NULL REFERENCES support_tickets(id) ON DELETE CASCADE,
  seq INTEGER NOT NULL, sender_type TEXT NOT NULL, sender_name TEXT NOT NULL,
  body TEXT NOT NULL, attachment_url TEXT, created_at TEXT NOT NULL,
  UNIQUE (ticket_id, seq)
);
)SQL";

}  // namespace quilby::server
