/*
 * Upgrades an existing points ledger so that each gain knows how much of it is left, then sets up
 * the queue of sales to settle. The order matters: opening entries go in first because the
 * remaining amounts are worked out from the ledger's sums. Existing sales are queued once by the
 * script and later ones by triggers. It needs the ledger, promotion, customer and transaction
 * tables in place, and its ALTER statements fail on a second run.
 */
#pragma once
// The points ledger as lots, the queue of sales whose customers need their points and figures
// brought up to date, and usage rows that keep what they used after the promotion goes.
#include <string_view>

namespace quilby::server {

// A customer with 120 points and entries summing to 100 gets an opening entry of 20. The window
// sum then hands the balance to the newest gains first: with a balance of 70 and gains of 50, 30
// and 100 from newest to oldest, 50, 20 and 0 remain. A changed sale queues both its old and new
// customer, since moving it affects the points of both; the primary key with OR IGNORE folds
// repeated changes into one row.
inline constexpr std::string_view LOYALTY_LOTS_SCHEMA = R"SQL(
ALTER TABLE loyalty_ledger ADD COLUMN remaining INTEGER NOT NULL DEFAULT 0;

-- Customers whose points were set without an entry (seeded ones) get it as an opening entry,
-- so the balance is the sum of the history from now on.
INSERT INTO loyalty_ledger (id, org_id, customer_id, type, points, description, created_at)
SELECT lower(hex(randomblob(16))), c.org_id, c.id, 'adjustment',
       c.total_points - COALESCE(s.points, 0), 'Saldo awal',
       COALESCE(c.created_at, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
FROM customers c
LEFT JOIN (SELECT customer_id, SUM(points) AS points FROM loyalty_ledger GROUP BY customer_id) s
  ON s.customer_id = c.id
WHERE c.total_points <> COALESCE(s.points, 0);

-- What is left of each gain: the balance, held by the newest gains not yet expired.
UPDATE loyalty_ledger SET remaining = COALESCE((
  SELECT x.left_over FROM (
    SELECT l.id AS id,
           MAX(0, MIN(l.points, b.balance - (SUM(l.points) OVER (
             PARTITION BY l.customer_id ORDER BY l.created_at DESC, l.rowid DESC) - l.points)))
             AS left_over
    FROM loyalty_ledger l
    JOIN (SELECT customer_id, SUM(points) AS balance FROM loyalty_ledger GROUP BY customer_id) b
      ON b.customer_id = l.customer_id
    WHERE l.points > 0 AND l.expired = 0
  ) x WHERE x.id = loyalty_ledger.id), 0)
WHERE points > 0 AND expired = 0;

CREATE INDEX loyalty_ledger_due ON loyalty_ledger(org_id, expires_at) WHERE remaining > 0;
CREATE INDEX loyalty_ledger_transaction ON loyalty_ledger(transaction_id);

-- Every writer of sales (pushes, kitchen orders, voids, refunds) queues the customer here; the
-- loyalty requests settle the queue.
CREATE INDEX transactions_customer ON transactions(customer_id) WHERE customer_id IS NOT NULL;
CREATE TABLE loyalty_pending (
  org_id TEXT NOT NULL, customer_id TEXT NOT NULL, transaction_id TEXT NOT NULL,
  PRIMARY KEY (org_id, customer_id, transaction_id)
) WITHOUT ROWID;
INSERT OR IGNORE INTO loyalty_pending (org_id, customer_id, transaction_id)
SELECT org_id, customer_id, id FROM transactions WHERE customer_id IS NOT NULL;
CREATE TRIGGER loyalty_pending_sale AFTER INSERT ON transactions
WHEN NEW.customer_id IS NOT NULL
BEGIN
  INSERT OR IGNORE INTO loyalty_pending VALUES (NEW.org_id, NEW.customer_id, NEW.id);
END;
CREATE TRIGGER loyalty_pending_change AFTER UPDATE OF status, customer_id, total ON transactions
BEGIN
  INSERT OR IGNORE INTO loyalty_pending
  SELECT NEW.org_id, NEW.customer_id, NEW.id WHERE NEW.customer_id IS NOT NULL;
  INSERT OR IGNORE INTO loyalty_pending
  SELECT OLD.org_id, OLD.customer_id, OLD.id WHERE OLD.customer_id IS NOT NULL;
END;

ALTER TABLE promotion_usages ADD COLUMN promotion_name TEXT;
ALTER TABLE promotion_usages ADD COLUMN promo_code TEXT;
ALTER TABLE promotion_usages ADD COLUMN discount_type TEXT;
UPDATE promotion_usages SET
  promotion_name = (SELECT name FROM promotions p WHERE p.id = promotion_usages.promotion_id),
  promo_code = (SELECT promo_code FROM promotions p WHERE p.id = promotion_usages.promotion_id),
  discount_type = (SELECT discount_type FROM promotions p WHERE p.id = promotion_usages.promotion_id);
CREATE INDEX promotion_usages_org ON promotion_usages(org_id, created_at);
)SQL";

}  // namespace quilby::server
