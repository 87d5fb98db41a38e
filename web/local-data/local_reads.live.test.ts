import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type LocalStore, openLocalStore } from '../test/bridge';
import { LocalDb } from './local_db';
import { LocalReads } from './local_reads';
import { insertRows } from '../test/local_rows';

describe('LocalReads against the real store', () => {
  let store: LocalStore;
  beforeAll(async () => {
    store = await openLocalStore();
    await insertRows('categories', [{ id: 'c1', org_id: 'org', name: 'Minuman', sort_order: 1 }]);
    await insertRows('products', [
      { id: 'p-kopi', org_id: 'org', category_id: 'c1', name: 'Kopi', attributes: '' },
      { id: 'p-teh', org_id: 'org', category_id: 'c1', name: 'Teh', attributes: '{"size":"L"}' },
      { id: 'p-jasa', org_id: 'org', name: 'Jasa Antar' },
      { id: 'p-lama', org_id: 'org', name: 'Lama', is_active: 0 },
    ]);
    await insertRows('product_variants', [
      { id: 'v-kopi', product_id: 'p-kopi', price: 15000, modifiers: '', is_default: 1, sort_order: 0 },
      { id: 'v-teh-s', product_id: 'p-teh', price: 8000, sort_order: 1 },
      { id: 'v-teh-l', product_id: 'p-teh', price: 10000, sort_order: 0, modifiers: '[{"name":"gula"}]' },
    ]);
    await insertRows('outlet_products', [
      { id: 'op1', outlet_id: 'o1', variant_id: 'v-kopi', is_available: 0 },
      { id: 'op2', outlet_id: 'o1', variant_id: 'v-teh-l', is_available: 1, price_override: 11000 },
    ]);
    await insertRows(
      'customers',
      // Names without digits; only the odd ones have a phone, all of which contain "08".
      Array.from({ length: 120 }, (_, i) => ({
        id: `cu${i}`,
        org_id: 'org',
        name: `Pelanggan ${String.fromCharCode(90 - (i % 26))}${String.fromCharCode(65 + Math.floor(i / 26))}`,
        phone: i % 2 ? `0812${i}` : null,
      })),
    );
  });
  afterAll(async () => {
    await store.stop();
  });

  it('applies the outlet overrides and hides products no variant of which is sold there', async () => {
    const all = await LocalReads.getProducts();
    expect(all.map((p) => p.name)).toEqual(['Jasa Antar', 'Kopi', 'Teh']);
    const teh = all.find((p) => p.id === 'p-teh')!;
    expect(teh.category_name).toBe('Minuman');
    expect(teh.attributes).toEqual({ size: 'L' });
    expect(teh.is_active).toBe(true);
    expect(teh.variants.map((v) => [v.id, v.modifiers, v.outlet_available])).toEqual([
      ['v-teh-l', [{ name: 'gula' }], null],
      ['v-teh-s', [], null],
    ]);
    expect(all.find((p) => p.id === 'p-kopi')!.attributes).toEqual({});

    const atO1 = await LocalReads.getProducts('o1');
    expect(atO1.map((p) => p.name)).toEqual(['Jasa Antar', 'Teh']);
    const tehL = atO1[1].variants[0];
    expect([tehL.outlet_price, tehL.outlet_available, tehL.is_default]).toEqual([11000, true, false]);
    expect(atO1[1].variants[1].outlet_available).toBeNull();
  });

  it('finds customers by name or phone, sorted by name, at most the limit', async () => {
    const found = await LocalReads.getCustomers('08');
    expect(found.length).toBe(60);
    expect(found.every((c) => String(c.phone).includes('08'))).toBe(true);
    const names = found.map((c) => String(c.name));
    expect(names).toEqual([...names].sort());
    expect((await LocalReads.getCustomers()).length).toBe(100);
    expect((await LocalReads.getCustomers('08', 3)).map((c) => c.name)).toEqual(names.slice(0, 3));
    expect((await LocalReads.getCustomers('Pelanggan ZA')).map((c) => c.id)).toEqual(['cu0']);
  });

  it('reads the stock map, the cached tax settings and a transaction with its lines', async () => {
    await insertRows('inventory_items', [
      { id: 'i1', variant_id: 'v-kopi', outlet_id: 'o1', quantity: 7 },
      { id: 'i2', variant_id: 'v-teh-l', outlet_id: 'o2', quantity: 3 },
    ]);
    expect(await LocalReads.getInventoryMap('o1')).toEqual({ 'v-kopi': 7 });

    await insertRows('config_cache', [
      { key: 'tax_o1', value_json: '{"ppn_rate":11,"include_tax":false}' },
      { key: 'tax_o2', value_json: 'not json' },
      { key: 'tax_o3', value_json: '' },
    ]);
    expect(await LocalReads.getTaxConfig('o1')).toEqual({ ppn_rate: 11, include_tax: false });
    expect(await LocalReads.getTaxConfig('o2')).toBeNull();
    expect(await LocalReads.getTaxConfig('o3')).toBeNull();
    expect(await LocalReads.getTaxConfig('o9')).toBeNull();

    await insertRows('transactions', [
      { id: 't1', org_id: 'org', outlet_id: 'o1', user_id: 'u1', transaction_number: 'TRX-1' },
    ]);
    await insertRows('transaction_items', [
      { id: 'ti2', transaction_id: 't1', product_name: 'Teh', sort_order: 1 },
      { id: 'ti1', transaction_id: 't1', product_name: 'Kopi', sort_order: 0 },
    ]);
    await insertRows('payments', [{ id: 'pay1', transaction_id: 't1', method: 'cash', amount: 1 }]);
    const txn = await LocalReads.getTransaction('t1');
    expect(txn?.items.map((i) => i.id)).toEqual(['ti1', 'ti2']);
    expect(txn?.payments.map((p) => p.method)).toEqual(['cash']);

    const before = store.calls;
    expect(await LocalReads.getTransaction('missing')).toBeNull();
    expect(store.calls - before).toBe(1);
  });

  it('rejects the catalogue when a stored JSON text is broken', async () => {
    await LocalDb.execute("UPDATE product_variants SET modifiers = 'broken' WHERE id = 'v-teh-s'");
    await expect(LocalReads.getProducts()).rejects.toThrow(SyntaxError);
  });
});
