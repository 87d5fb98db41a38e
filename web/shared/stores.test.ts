import { beforeEach, describe, expect, it } from 'vitest';
import { applyTheme, useThemeStore } from './theme_store';
import { useCartStore } from './cart_store';
import { useStockMapStore } from './stock_map_store';

const item = (variantId: string, price = 10_000) => ({
  variantId,
  productId: `p-${variantId}`,
  categoryId: null,
  name: 'Kopi Susu',
  variantName: 'Reguler',
  price,
});

describe('CartStore', () => {
  beforeEach(() => useCartStore.getState().clear());

  it('adds the same variant into one line and drops a line set to 0', () => {
    const cart = useCartStore.getState();
    cart.addItem(item('v1'));
    cart.addItem({ ...item('v1'), name: 'renamed' });
    cart.addItem(item('v2'));
    expect(useCartStore.getState().items.map((l) => [l.variantId, l.qty, l.name])).toEqual([
      ['v1', 2, 'Kopi Susu'],
      ['v2', 1, 'Kopi Susu'],
    ]);
    cart.updateQty('v1', 0);
    cart.updateQty('v2', 4);
    expect(useCartStore.getState().items.map((l) => [l.variantId, l.qty])).toEqual([['v2', 4]]);
    expect(useCartStore.getState().totalItems()).toBe(4);
  });

  it('rounds each line to a whole rupiah before adding', () => {
    const cart = useCartStore.getState();
    cart.addItem(item('v1', 1_500.5));
    cart.updateQty('v1', 3);
    cart.addItem(item('v2', 0.4));
    expect(useCartStore.getState().subtotal()).toBe(4_502);
  });

  it('leaving dine-in clears the table for good', () => {
    const cart = useCartStore.getState();
    cart.setTableInfo('t1', 'A3');
    cart.setGuestCount(4);
    cart.setOrderType('takeaway');
    cart.setOrderType('dine_in');
    const s = useCartStore.getState();
    expect([s.orderType, s.tableId, s.tableNumber, s.guestCount]).toEqual(['dine_in', null, '', 0]);
  });
});

describe('StockMapStore', () => {
  it.each([
    [{ v: 3 }, 5, 0],
    [{ v: 10 }, 4, 6],
    [{}, 2, 0],
  ])('deducting from %j by %i leaves %i', (map, qty, left) => {
    useStockMapStore.getState().setMap(map);
    useStockMapStore.getState().deduct('v', qty);
    expect(useStockMapStore.getState().map.v).toBe(left);
  });
});

describe('ThemeStore', () => {
  it('stores the mode and puts it on the document at once', () => {
    useThemeStore.getState().setMode('dark');
    expect(localStorage.getItem('quilby_theme')).toBe('dark');
    expect(document.documentElement.classList.contains('dark')).toBe(true);
    useThemeStore.getState().setMode('light');
    expect(document.documentElement.classList.contains('dark')).toBe(false);
    applyTheme('dark');
    applyTheme('system'); // no colour-scheme preference in this web view: light
    expect(document.documentElement.classList.contains('dark')).toBe(false);
  });
});
