import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { setApiBaseUrl } from '../../cloud/base_url';
import { useAuthStore } from '../../cloud/auth_store';
import { useCartStore } from '../../shared/cart_store';
import { freePort } from '../../test/helpers';
import { buildPromoRequest, applyPromotions } from '../promotions/promo_api';
import { CartPanel } from './cart_panel';

const KOPI = { variantId: 'v1', productId: 'p1', categoryId: 'c1', name: 'Kopi Susu', variantName: '', price: 15001 };

beforeEach(async () => {
  setApiBaseUrl(`http://127.0.0.1:${await freePort()}/api/v1`);
  useCartStore.getState().clear();
  useAuthStore.setState({ user: { id: 'u1', org_id: 'o', enabled_modules: ['fnb'] }, outletId: 'out1' });
});
afterEach(cleanup);

describe('cart panel', () => {
  it('takes typed quantities with a decimal comma and restores an unreadable one on leaving', () => {
    useCartStore.getState().addItem(KOPI);
    render(<CartPanel canIncrement={() => true} onPay={() => undefined} />);
    const qty = screen.getByLabelText('Jumlah') as HTMLInputElement;
    fireEvent.focus(qty);
    fireEvent.change(qty, { target: { value: '1,5' } });
    expect(useCartStore.getState().items[0].qty).toBe(1.5);
    expect(screen.getByText('Bayar — Rp 22.502')).toBeTruthy();
    fireEvent.change(qty, { target: { value: '0' } });
    expect(useCartStore.getState().items[0].qty).toBe(1.5);
    fireEvent.blur(qty);
    expect(qty.value).toBe('1.5');
  });

  it('offers the kitchen only once a table is chosen, and leaving dine-in drops the table', () => {
    useCartStore.getState().addItem(KOPI);
    render(<CartPanel canIncrement={() => true} onPay={() => undefined} />);
    expect(screen.queryByText(/^Kirim ke Dapur/)).toBeNull();
    expect(screen.getByText(/^Bayar — /)).toBeTruthy();
    act(() => {
      useCartStore.getState().setTableInfo('t7', '7');
      useCartStore.getState().setGuestCount(3);
    });
    expect(screen.getByText('Kirim ke Dapur — Rp 15.001')).toBeTruthy();
    expect(screen.getByText('Bayar Langsung')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: /Takeaway/ }));
    const cart = useCartStore.getState();
    expect([cart.tableId, cart.tableNumber, cart.guestCount]).toEqual([null, '', 0]);
    expect(screen.queryByText(/^Kirim ke Dapur/)).toBeNull();
  });

  it('refuses "+" beyond the stock with the cart text, and sending offline keeps the cart', async () => {
    useCartStore.getState().addItem(KOPI);
    useCartStore.getState().setTableInfo('t7', '7');
    render(<CartPanel canIncrement={() => false} onPay={() => undefined} />);
    fireEvent.click(screen.getByRole('button', { name: 'Tambah' }));
    expect(useCartStore.getState().items[0].qty).toBe(1);
    fireEvent.click(screen.getByText(/^Kirim ke Dapur/));
    await screen.findByText(/^Kirim ke Dapur/);
    expect(useCartStore.getState().items).toHaveLength(1);
  });

  it('without the food-service module a dine-in cart becomes takeaway', () => {
    useAuthStore.setState({ user: { id: 'u1', org_id: 'o', enabled_modules: ['retail'] } });
    useCartStore.getState().addItem(KOPI);
    render(<CartPanel canIncrement={() => true} onPay={() => undefined} />);
    expect(useCartStore.getState().orderType).toBe('takeaway');
    expect(screen.queryByText('Dine In')).toBeNull();
  });
});

describe('promotions request', () => {
  it('sends each line with an empty category for none and the unrounded line total', () => {
    const req = buildPromoRequest([{ ...KOPI, categoryId: null, qty: 0.5 }], 7501, null, 'HEMAT');
    expect(req).toEqual({
      items: [{ variant_id: 'v1', product_id: 'p1', category_id: '', qty: 0.5, unit_price: 15001, line_total: 7500.5 }],
      subtotal: 7501,
      customer_id: null,
      promo_code: 'HEMAT',
    });
  });

  it.each([
    { name: 'empty cart', items: [], subtotal: 0, code: null },
    { name: 'offline, automatic', items: [{ ...KOPI, qty: 1 }], subtotal: 15001, code: null },
    { name: 'offline, typed code', items: [{ ...KOPI, qty: 1 }], subtotal: 15001, code: 'HEMAT' },
  ])('$name: no promotion, discount 0, no text', async ({ items, subtotal, code }) => {
    const out = await applyPromotions(items, subtotal, null, code);
    expect([out.promos, out.totalDiscount, out.message, out.lockCode]).toEqual([[], 0, null, false]);
  });
});
