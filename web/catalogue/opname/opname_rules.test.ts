// The count tab's own decisions: the chips read saved counts, "Sisa = sistem" fills only what is
// uncounted in view, and posting needs a count somewhere.
import { describe, expect, it } from 'vitest';
import type { OpnameItem } from './opname_api';
import { canPost, type Edits, filterItems, markRemaining, savePayload, tabCounts } from './opname_rules';

function item(
  variant_id: string,
  counted_qty: number | null,
  system_qty = 5,
  extra: Partial<OpnameItem> = {},
): OpnameItem {
  const variance_qty = counted_qty === null ? null : counted_qty - system_qty;
  return {
    id: variant_id,
    variant_id,
    product_name: `Produk ${variant_id}`,
    sku: `SKU-${variant_id}`,
    system_qty,
    counted_qty,
    variance_qty,
    unit_cost: 1000,
    variance_value: variance_qty === null ? null : variance_qty * 1000,
    ...extra,
  };
}

// a: uncounted; b: counted as the system; c: counted short; d: uncounted, another category.
const items = [
  item('a', null),
  item('b', 5),
  item('c', 3),
  item('d', null, 5, { category_id: 'k2', product_name: 'Teh' }),
];

describe('the count filter', () => {
  it.each([
    ['Semua', 'all', '', ['a', 'b', 'c', 'd']],
    ['Belum', 'todo', '', ['a', 'd']],
    ['Sudah', 'done', '', ['b', 'c']],
    ['Variance', 'variance', '', ['c']],
    ['a name, any case', 'all', 'TEH', ['d']],
    ['a SKU', 'all', 'sku-b', ['b']],
  ] as const)('%s', (_what, chip, search, shown) => {
    expect(filterItems(items, { chip, search, category: '' }).map((i) => i.variant_id)).toEqual(shown);
  });

  it('reads the saved counts, never the unsaved edits', () => {
    const edits: Edits = { a: { qty: 4, notes: '', reason: '' }, c: { qty: null, notes: '', reason: '' } };
    // The chips take no edits at all: what they list depends on the items alone.
    expect(filterItems(items, { chip: 'todo', search: '', category: '' }).map((i) => i.variant_id)).toEqual(['a', 'd']);
    expect(tabCounts(items)).toEqual({ todo: 2, review: 1 });
    expect(canPost([item('a', null)], edits)).toBe(true);
    expect(canPost([item('a', null)], { a: { qty: null, notes: 'x', reason: '' } })).toBe(false);
    expect(canPost([], edits)).toBe(false);
  });
});

describe('"Sisa = sistem"', () => {
  it('gives the system quantity to each shown item without a count, keeping its edit notes', () => {
    const edits: Edits = {
      a: { qty: null, notes: 'rak 2', reason: '' },
      c: { qty: null, notes: '', reason: '' },
    };
    const shown = items.filter((i) => i.variant_id !== 'd');
    const { edits: next, marked } = markRemaining(shown, edits);
    // a (no count in its edit) and c (its edit uncounts it) are filled; b keeps its count; d is not shown.
    expect(marked).toBe(2);
    expect(next.a).toEqual({ qty: 5, notes: 'rak 2', reason: '' });
    expect(next.c.qty).toBe(5);
    expect(next.b).toBeUndefined();
    expect(next.d).toBeUndefined();
    expect(markRemaining(shown, next).marked).toBe(0);
    expect(savePayload({ a: next.a })).toEqual([
      { variant_id: 'a', counted_qty: 5, notes: 'rak 2', variance_reason: '' },
    ]);
  });
});
