/*
 * Holds two scripts, one for serving guests at the table and one for platform orders and
 * reservations. The first also puts an index on fnb_tables, so the cashier schema must have run
 * before it; the second refers only to tables it creates itself. Items reference their ticket or
 * order, so the parent row is inserted first and deleted last. CHECK lists limit which statuses
 * can be stored but not the order in which they follow each other, so the steps are up to the code
 * that writes them. SQLite can't alter a CHECK in place: a new status means rebuilding the table.
 */
#pragma once
// Schema of the food outlet's service records beside the synced tables: the kitchen's tickets
// (one per kitchen order, one line per order item), the guests' QR sessions and their waiter
// calls. Times the server compares are integer milliseconds.
#include <string_view>

namespace quilby::server {

// A transaction has at most one ticket, and an order item belongs to at most one ticket because
// its id is the primary key. An item's status stops at 'ready'; 'served' and 'cancelled' exist
// only for the whole ticket. The index on qr_token makes a token point to a single table and skips
// tables without one, but creating it fails if two tables already share a token. Waiter calls keep
// their own copy of the table number, so a call still shows the number it was made under after the
// table is renumbered.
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

// Orders from the delivery platforms (and typed in by hand) with their lines, and the tables'
// reservations. Money is whole rupiah; the steps' times are ISO texts.
inline constexpr std::string_view ONLINE_ORDERS_AND_RESERVATIONS_SCHEMA = R"SQL(
CREATE TABLE online_orders (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, outlet_id TEXT NOT NULL,
  order_number TEXT NOT NULL, platform TEXT NOT NULL, order_type TEXT NOT NULL DEFAULT 'delivery'
    CHECK (order_type IN ('delivery', 'pickup')),
  status TEXT NOT NULL DEFAULT 'new' CHECK (status IN ('new', 'accepted', 'preparing', 'ready',
    'picked_up', 'completed', 'rejected', 'cancelled')),
  customer_name TEXT, customer_phone TEXT, customer_address TEXT, customer_notes TEXT,
  driver_name TEXT, driver_phone TEXT, driver_vehicle TEXT,
  subtotal INTEGER NOT NULL DEFAULT 0, delivery_fee INTEGER NOT NULL DEFAULT 0,
  platform_fee INTEGER NOT NULL DEFAULT 0, discount_amount INTEGER NOT NULL DEFAULT 0,
  commission_rate REAL NOT NULL DEFAULT 0, commission_amount INTEGER NOT NULL DEFAULT 0,
  net_revenue INTEGER NOT NULL DEFAULT 0, total INTEGER NOT NULL DEFAULT 0,
  notes TEXT, transaction_id TEXT, created_by TEXT, created_at TEXT NOT NULL,
  accepted_at TEXT, accepted_by TEXT, accepted_by_name TEXT, preparing_at TEXT, ready_at TEXT,
  picked_up_at TEXT, completed_at TEXT, rejected_at TEXT, reject_reason TEXT,
  cancelled_at TEXT, cancel_reason TEXT, estimated_pickup_at TEXT, updated_at TEXT NOT NULL,
  UNIQUE (org_id, order_number)
);
CREATE INDEX online_orders_outlet ON online_orders(org_id, outlet_id, created_at);
CREATE TABLE online_order_items (
  id TEXT PRIMARY KEY, order_id TEXT NOT NULL REFERENCES online_orders(id),
  variant_id TEXT, product_name TEXT NOT NULL, variant_name TEXT,
  quantity INTEGER NOT NULL CHECK (quantity >= 1), unit_price INTEGER NOT NULL DEFAULT 0,
  total INTEGER NOT NULL DEFAULT 0, notes TEXT, sort_order INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX online_order_items_order ON online_order_items(order_id, sort_order);
CREATE TABLE reservations (
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, outlet_id TEXT NOT NULL,
  customer_name TEXT NOT NULL, customer_phone TEXT, customer_email TEXT,
  party_size INTEGER NOT NULL DEFAULT 2 CHECK (party_size >= 1),
  reservation_date TEXT NOT NULL, reservation_time TEXT NOT NULL,
  duration_minutes INTEGER NOT NULL DEFAULT 90, blocking_minutes INTEGER NOT NULL DEFAULT 30,
  table_id TEXT, table_number TEXT, source TEXT NOT NULL DEFAULT 'manual', notes TEXT,
  special_request TEXT,
  status TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'confirmed', 'seated',
    'completed', 'cancelled', 'no_show')),
  reminder_sent INTEGER NOT NULL DEFAULT 0, reminder_sent_at TEXT, cancel_reason TEXT,
  confirmed_at TEXT, seated_at TEXT, completed_at TEXT, cancelled_at TEXT, no_show_at TEXT,
  created_by TEXT, created_at TEXT NOT NULL, updated_at TEXT NOT NULL
);
CREATE INDEX reservations_day ON reservations(org_id, outlet_id, reservation_date);
)SQL";

}  // namespace quilby::server
