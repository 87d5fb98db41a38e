#pragma once
// Schema of the food outlet's service records beside the synced tables: the kitchen's tickets
// (one per kitchen order, one line per order item), the guests' QR sessions and their waiter
// calls. Times the server compares are integer milliseconds.
#include <string_view>

namespace quilby::server {

inline constexpr std::string_view FOOD_SERVICE_SCHEMA = R"SQL(
CREATE TABLE kitchen_tickets (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, outlet_id TEXT NOT NULL,
  transaction_id TEXT NOT NULL UNIQUE,
  status TEXT NOT NULL DEFAULT 'pending'
    CHECK (status IN ('pending', 'preparing', 'ready', 'served', 'cancelled')),
  arrived_ms INTEGER NOT NULL, ready_ms INTEGER, updated_at TEXT NOT NULL
);
CREATE INDEX kitchen_tickets_outlet ON kitchen_tickets(org_id, outlet_id, arrived_ms);
CREATE TABLE kitchen_ticket_items (
  item_id TEXT PRIMARY KEY, ticket_id TEXT NOT NULL REFERENCES kitchen_tickets(id),
  status TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'preparing', 'ready')),
  arrived_ms INTEGER NOT NULL
);
CREATE INDEX kitchen_ticket_items_ticket ON kitchen_ticket_items(ticket_id);
CREATE UNIQUE INDEX fnb_tables_qr_token ON fnb_tables(qr_token) WHERE qr_token IS NOT NULL;
CREATE TABLE qr_sessions (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, outlet_id TEXT NOT NULL, table_id TEXT NOT NULL,
  token TEXT NOT NULL, guest_name TEXT, guest_count INTEGER, transaction_id TEXT,
  started_at TEXT NOT NULL, closed_at TEXT
);
CREATE INDEX qr_sessions_table ON qr_sessions(table_id, closed_at);
CREATE TABLE waiter_calls (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, outlet_id TEXT NOT NULL, table_id TEXT NOT NULL,
  table_number TEXT NOT NULL, call_type TEXT NOT NULL, message TEXT, created_at TEXT NOT NULL,
  acknowledged_at TEXT, acknowledged_by TEXT
);
CREATE INDEX waiter_calls_open ON waiter_calls(org_id, outlet_id, acknowledged_at);
)SQL";

}  // namespace quilby::server
