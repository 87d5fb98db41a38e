import { describe, expect, it } from 'vitest';
import { COLUMNS, insertStatement, pulledColumns, SEED_TABLES, SYNCED_TABLES } from './tables';

describe('the declared tables', () => {
  it('builds inserts in the store order and refuses a column the table does not declare', () => {
    expect(insertStatement('categories', { name: 'Kopi', id: 'c1', org_id: 'o1' })).toEqual([
      'INSERT INTO categories (id, org_id, name) VALUES (?, ?, ?)',
      ['c1', 'o1', 'Kopi'],
    ]);
    expect(insertStatement('payments', { id: 'p1' }, 'INSERT OR REPLACE')[0]).toBe(
      'INSERT OR REPLACE INTO payments (id) VALUES (?)',
    );
    expect(() => insertStatement('categories', { id: 'c1', colour: 'red' })).toThrow(/colour/);
    expect(() => insertStatement('no_such_table', { id: 'x' })).toThrow(/no_such_table/);
  });

  it('keeps the columns a pull must not write out of the pulled ones', () => {
    expect(pulledColumns('transactions')).not.toContain('discount_type');
    expect(pulledColumns('transactions')).toContain('void_reason');
    expect(COLUMNS.transactions).toContain('discount_type');
    expect(pulledColumns('inventory_items')).not.toContain('last_counted_at');
  });

  it('seeds parents before children and keeps the local-only tables out of sync', () => {
    const seeded = SEED_TABLES.map((e) => e.table);
    expect(seeded.indexOf('products')).toBeLessThan(seeded.indexOf('product_variants'));
    expect(seeded.indexOf('transactions')).toBeLessThan(seeded.indexOf('transaction_items'));
    expect(SYNCED_TABLES).toEqual(expect.arrayContaining(['fnb_tables', 'promotions', ...seeded]));
    expect(SYNCED_TABLES).not.toContain('outlets');
  });
});
