import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { installBridge, type LocalStore, openLocalStore } from '../test/bridge';
import {
  applyRemoteChange,
  newPullRunFlags,
  type PulledChange,
  pullPageStatements,
  readForeignKeys,
} from './apply_remote_change';
import { EPOCH } from './hlc';
import { LocalDb } from './local_db';
import { applyPulledChanges } from './sync_engine';
import { insertRows } from '../test/local_rows';

// Clock values of March 2029, past 2^53.
const H = (ms: number) => (BigInt(Date.UTC(2029, 2, 1) + ms - EPOCH) << 16n) + 1n;

const change = (table_name: string, change_data: unknown, hlc: bigint, operation = 'update'): PulledChange => ({
  table_name,
  record_id: String((change_data as { id?: string }).id ?? ''),
  operation,
  change_data: change_data as PulledChange['change_data'],
  hlc_timestamp: hlc,
});

const serverSale = (id: string, extra: Record<string, unknown> = {}) => ({
  id,
  org_id: 'org',
  outlet_id: 'o1',
  user_id: 'u1',
  transaction_number: `TRX-${id}`,
  status: 'completed',
  type: 'sale',
  subtotal: 30000,
  discount_amount: 0,
  tax_amount: 0,
  service_charge: 0,
  rounding: 0,
  total: 30000,
  table_id: '',
  created_at: '2029-03-01T01:00:00Z',
  ...extra,
});

describe('applying pulled changes to the real store', () => {
  let store: LocalStore;
  beforeAll(async () => {
    store = await openLocalStore();
    await insertRows('transactions', [
      // Written here and not yet confirmed.
      {
        id: 'local-unsent',
        org_id: 'org',
        outlet_id: 'o1',
        user_id: 'u1',
        transaction_number: 'L1',
        total: 10000,
        hlc_timestamp: H(5000),
        crdt_clock: H(5000),
        is_synced: 0,
        discount_type: 'promo',
      },
      // Confirmed earlier, with a local-only discount note.
      {
        id: 'local-synced',
        org_id: 'org',
        outlet_id: 'o1',
        user_id: 'u1',
        transaction_number: 'L2',
        total: 10000,
        hlc_timestamp: H(9000),
        is_synced: 1,
        discount_type: 'loyalty',
        discount_reason: 'poin',
      },
    ]);
  });
  afterAll(async () => {
    await store.stop();
  });

  it('lets a server sale replace a local one only when confirmed or later', async () => {
    const flags = newPullRunFlags();
    // Older than the unsent local version: the local sale stands.
    await applyRemoteChange(change('transactions', serverSale('local-unsent', { total: 1 }), H(4000)), flags);
    expect(
      await LocalDb.queryOne("SELECT total, is_synced, hlc_timestamp FROM transactions WHERE id = 'local-unsent'"),
    ).toEqual({
      hlc_timestamp: H(5000),
      is_synced: 0,
      total: 10000,
    });
    // The server's own copy of that sale comes back later in its feed: it confirms it.
    await applyRemoteChange(change('transactions', serverSale('local-unsent'), H(6000)), flags);
    expect(
      await LocalDb.queryOne(
        "SELECT total, is_synced, hlc_timestamp, crdt_clock, discount_type, table_id FROM transactions WHERE id = 'local-unsent'",
      ),
    ).toEqual({
      crdt_clock: H(6000),
      discount_type: 'promo',
      hlc_timestamp: H(6000),
      is_synced: 1,
      table_id: null,
      total: 30000,
    });
    // Over a confirmed row even an older server version wins, and the local discount note stays.
    await applyRemoteChange(change('transactions', serverSale('local-synced', { crdt_clock: H(1) }), H(100)), flags);
    expect(
      await LocalDb.queryOne(
        "SELECT total, hlc_timestamp, crdt_clock, discount_type, discount_reason, created_at FROM transactions WHERE id = 'local-synced'",
      ),
    ).toEqual({
      created_at: expect.any(String),
      crdt_clock: H(1),
      discount_reason: 'poin',
      discount_type: 'loyalty',
      hlc_timestamp: H(100),
      total: 30000,
    });
    expect(flags.catalogChanged || flags.stockChanged).toBe(false);
  });

  it('writes each table by its rule', async () => {
    const flags = newPullRunFlags();
    await applyRemoteChange(
      change('categories', { id: 'c1', org_id: 'org', name: 'Minuman', sort_order: 0, is_active: true }, H(1)),
      flags,
    );
    await applyRemoteChange(
      change(
        'products',
        {
          id: 'p1',
          org_id: 'org',
          category_id: 'c1',
          name: 'Kopi',
          product_type: 'physical',
          attributes: { size: 'L' },
          is_active: 1,
          created_at: 'first',
        },
        H(2),
      ),
      flags,
    );
    await applyRemoteChange(
      change(
        'products',
        { id: 'p1', org_id: 'org', name: 'Kopi Susu', product_type: 'physical', created_at: 'second' },
        H(3),
      ),
      flags,
    );
    await applyRemoteChange(
      change(
        'product_variants',
        { id: 'v1', product_id: 'p1', price: 15000, cost: 9000, sort_order: 0, is_default: 'yes' },
        H(4),
      ),
      flags,
    );
    await applyRemoteChange(
      change(
        'inventory_items',
        JSON.stringify({ id: 'i1', variant_id: 'v1', outlet_id: 'o1', quantity: 12, reserved_qty: null }),
        H(5),
      ),
      flags,
    );
    await applyRemoteChange(
      change(
        'cash_transactions',
        {
          id: 'k1',
          org_id: 'org',
          transaction_type: 'cash_in',
          category: 'modal',
          amount: 5000,
          status: 'posted',
          is_synced: 0,
          created_at: 'c',
          updated_at: 'u',
        },
        H(6),
      ),
      flags,
    );

    expect(
      await LocalDb.queryOne("SELECT name, attributes, is_active, created_at FROM products WHERE id = 'p1'"),
    ).toEqual({
      attributes: {},
      created_at: 'first',
      is_active: 0,
      name: 'Kopi Susu',
    });
    expect(
      await LocalDb.queryOne("SELECT modifiers, is_default, is_active FROM product_variants WHERE id = 'v1'"),
    ).toEqual({
      is_active: 0,
      is_default: 1,
      modifiers: [],
    });
    expect(
      await LocalDb.queryOne("SELECT quantity, reserved_qty, min_stock, unit FROM inventory_items WHERE id = 'i1'"),
    ).toEqual({
      min_stock: 0,
      quantity: 12,
      reserved_qty: 0,
      unit: 'pcs',
    });
    expect(await LocalDb.queryOne("SELECT is_synced, hlc_timestamp FROM cash_transactions WHERE id = 'k1'")).toEqual({
      hlc_timestamp: H(6),
      is_synced: 1,
    });
    expect(flags).toEqual({
      catalogChanged: true,
      highestCatalogClock: H(4),
      publishedCatalogClock: 0n,
      stockChanged: true,
    });

    await applyRemoteChange(change('product_variants', { id: 'v1' }, H(7), 'delete'), flags);
    expect(await LocalDb.scalar("SELECT COUNT(*) FROM product_variants WHERE id = 'v1'")).toBe(0);
    // A delete sent without data goes by its record id.
    await insertRows('categories', [{ id: 'c-gone', org_id: 'org', name: 'Lama' }]);
    await applyRemoteChange(
      { ...change('categories', {}, H(7), 'delete'), record_id: 'c-gone', change_data: null },
      flags,
    );
    expect(await LocalDb.scalar("SELECT COUNT(*) FROM categories WHERE id = 'c-gone'")).toBe(0);
    // Unknown tables and unreadable data are dropped without a statement.
    const before = store.calls;
    await applyRemoteChange(change('users', { id: 'x' }, H(8)), flags);
    await applyRemoteChange({ ...change('products', {}, H(9)), record_id: 'p1', change_data: '{broken' }, flags);
    await applyRemoteChange(
      { ...change('products', {}, H(9), 'delete'), record_id: 'p1', change_data: '{broken' },
      flags,
    );
    expect(store.calls).toBe(before);
  });

  it('tries a change again after the rest of its page, and answers what failed twice', async () => {
    const sale = serverSale('pulled-sale');
    const line = {
      id: 'pulled-line',
      transaction_id: 'pulled-sale',
      product_name: 'Kopi',
      quantity: 2,
      unit_price: 15000,
      total: 30000,
      sort_order: 0,
      applied_modifiers: [{ name: 'gula' }],
    };
    const orphan = {
      id: 'orphan-line',
      transaction_id: 'never-sent',
      product_name: 'Teh',
      quantity: 1,
      unit_price: 0,
      total: 0,
    };
    const failed = await applyPulledChanges(
      [
        change('transaction_items', line, H(20), 'insert'),
        change('transaction_items', orphan, H(21), 'insert'),
        change('transactions', sale, H(22), 'insert'),
      ],
      newPullRunFlags(),
    );
    expect(failed.map((c) => c.record_id)).toEqual(['orphan-line']);
    expect(
      await LocalDb.queryOne(
        "SELECT transaction_id, applied_modifiers, discount_amount, is_returned FROM transaction_items WHERE id = 'pulled-line'",
      ),
    ).toEqual({
      applied_modifiers: [{ name: 'gula' }],
      discount_amount: 0,
      is_returned: 0,
      transaction_id: 'pulled-sale',
    });
  });
});

describe('a pull page written in one transaction', () => {
  const stores: LocalStore[] = [];
  afterAll(async () => {
    for (const s of stores) await s.stop();
  });

  // A page out of order: a line and a variant before their parents, an orphan line and variant,
  // a sale deleted before its line, and the server's versions of a sale written here and not
  // yet confirmed.
  const page: PulledChange[] = [
    change(
      'transaction_items',
      { id: 'l1', transaction_id: 's1', product_name: 'Kopi', quantity: 1, unit_price: 1, total: 1 },
      H(30),
      'insert',
    ),
    change('inventory_items', { id: 'i1', variant_id: 'v1', outlet_id: 'o1', quantity: 7 }, H(31)),
    change('product_variants', { id: 'v-orphan', product_id: 'p-missing', price: 1 }, H(32)),
    change(
      'transaction_items',
      { id: 'l-orphan', transaction_id: 'never-sent', product_name: 'Teh', quantity: 1, unit_price: 0, total: 0 },
      H(33),
      'insert',
    ),
    change('product_variants', { id: 'v1', product_id: 'p1', price: 15000, sort_order: 0, is_active: 1 }, H(34)),
    change('products', { id: 'p1', org_id: 'org', name: 'Kopi', product_type: 'physical', is_active: 1 }, H(35)),
    change('transactions', serverSale('s1'), H(36), 'insert'),
    change('transactions', { id: 'gone' }, H(37), 'delete'),
    // Sent without its data: the record id is enough.
    { ...change('transaction_items', { id: 'gone-line' }, H(38), 'delete'), change_data: null },
    change('transactions', serverSale('unsent', { total: 1 }), H(39)),
    change('transactions', serverSale('unsent', { total: 2 }), H(50)),
    change('transactions', serverSale('unsent', { total: 3 }), H(41)),
    change('products', { id: 'p1', org_id: 'org', name: 'Kopi Susu', product_type: 'physical', is_active: 1 }, H(42)),
    // A variant with an outlet price of its own.
    change('product_variants', { id: 'v-old' }, H(43), 'delete'),
  ];
  const tables = [
    'products',
    'product_variants',
    'outlet_products',
    'inventory_items',
    'transactions',
    'transaction_items',
  ];

  async function storeBefore(): Promise<LocalStore> {
    const s = await openLocalStore();
    stores.push(s);
    const sale = { org_id: 'org', outlet_id: 'o1', user_id: 'u1', total: 10000 };
    await insertRows('transactions', [
      { ...sale, id: 'gone', transaction_number: 'G', is_synced: 1, hlc_timestamp: H(1) },
      { ...sale, id: 'unsent', transaction_number: 'U', is_synced: 0, hlc_timestamp: H(45) },
    ]);
    await insertRows('transaction_items', [
      { id: 'gone-line', transaction_id: 'gone', product_name: 'Roti', quantity: 1, unit_price: 1, total: 1 },
    ]);
    await insertRows('products', [{ id: 'p-old', org_id: 'org', name: 'Lama', product_type: 'physical' }]);
    await insertRows('product_variants', [{ id: 'v-old', product_id: 'p-old', price: 1 }]);
    await insertRows('outlet_products', [{ id: 'op-old', outlet_id: 'o1', variant_id: 'v-old', price_override: 2 }]);
    return s;
  }

  async function contents(): Promise<Record<string, unknown[]>> {
    const out: Record<string, unknown[]> = {};
    for (const t of tables) out[t] = await LocalDb.query(`SELECT * FROM ${t} ORDER BY id`);
    return out;
  }

  it('leaves the store as writing its changes one by one does, in one host call', async () => {
    await storeBefore();
    const oneByOneFlags = newPullRunFlags();
    await applyPulledChanges(page, oneByOneFlags);
    const oneByOne = await contents();

    const s = await storeBefore();
    const flags = newPullRunFlags();
    const statements = pullPageStatements(page, flags, await readForeignKeys());
    const before = s.calls;
    await LocalDb.tx(statements);
    expect(s.calls - before).toBe(1);
    const inOne = await contents();

    expect(inOne).toEqual(oneByOne);
    expect(flags).toEqual(oneByOneFlags);
    expect(inOne.transaction_items.map((r) => (r as { id: string }).id)).toEqual(['l1']);
    expect(inOne.product_variants.map((r) => (r as { id: string }).id)).toEqual(['v1']);
    expect(inOne.outlet_products).toEqual([]);
    expect(inOne.transactions.map((r) => [(r as { id: string }).id, (r as { total: number }).total])).toEqual([
      ['s1', 30000],
      // 1 is older than the local sale; 2 confirms it, after which the server's feed stands.
      ['unsent', 3],
    ]);
    expect(inOne.products.map((r) => (r as { name: string }).name)).toEqual(['Lama', 'Kopi Susu']);
  });

  it('fails as a whole when a change cannot be written, so nothing of the page is half there', async () => {
    const s = await storeBefore();
    installBridge(s);
    // The sale keeps its line: deleting it alone breaks the line's reference.
    const broken = [page[6], change('transactions', { id: 'gone' }, H(60), 'delete')];
    await expect(LocalDb.tx(pullPageStatements(broken, newPullRunFlags(), await readForeignKeys()))).rejects.toMatch(
      /FOREIGN KEY/,
    );
    expect(await LocalDb.scalar("SELECT COUNT(*) FROM transactions WHERE id IN ('s1', 'gone')")).toBe(1);
  });
});
