// Choosing the table of a dine-in sale at the checkout, against the real server's tables.
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { useAuthStore } from '../../cloud/auth_store';
import { OUTLET_KEY, ORG_ID_KEY, TOKEN_KEY } from '../../cloud/session_keys';
import { useCartStore } from '../../shared/cart_store';
import { outletIds, signIn, testServer } from '../../test/helpers';
import { tableLocationLabel } from '../cart/kitchen_api';
import { CheckoutScreen } from './checkout_screen';

beforeAll(async () => {
  const { apiBaseUrl } = testServer();
  const cashier = await signIn(apiBaseUrl, 'cashier');
  const [pusat] = await outletIds(apiBaseUrl, cashier.access_token);
  localStorage.setItem(TOKEN_KEY, cashier.access_token);
  localStorage.setItem(ORG_ID_KEY, cashier.user.org_id);
  localStorage.setItem(OUTLET_KEY, pusat);
  useAuthStore.setState({
    user: { ...cashier.user, enabled_modules: ['fnb'] },
    orgId: cashier.user.org_id,
    outletId: pusat,
    outlets: [{ id: pusat }],
  });
  const cart = useCartStore.getState();
  cart.clear();
  cart.addItem({ variantId: 'v1', productId: 'p1', categoryId: null, name: 'Kopi', variantName: '', price: 20000 });
  cart.setOrderType('dine_in');
});

afterAll(() => {
  cleanup();
  useCartStore.getState().clear();
  localStorage.clear();
});

describe('the chosen table', () => {
  it.each([
    ['indoor', 'Indoor'],
    ['outdoor', 'Outdoor'],
    ['vip', 'VIP'],
    ['rooftop', 'Teras'],
    [null, 'Teras'],
  ])('a table at %s is shown as %s', (location, label) => expect(tableLocationLabel(location)).toBe(label));

  it('shows its number, place and seats, and "Ganti" brings the picker back', async () => {
    render(<CheckoutScreen customers={[]} onBack={() => undefined} onComplete={() => undefined} />);
    const picker = (await screen.findByDisplayValue('Pilih meja tersedia...', undefined, {
      timeout: 10_000,
    })) as HTMLSelectElement;
    const option = [...picker.options].find((o) => o.text.startsWith('Meja 3 '))!;
    expect(option.text).toBe('Meja 3 · Outdoor · 6 kursi · Teras');
    fireEvent.change(picker, { target: { value: option.value } });

    const chosen = await screen.findByTestId('chosen-table');
    expect(chosen.textContent?.replace(/\s+/g, ' ')).toBe('Meja 3 · Outdoor · 6 kursiGanti');
    expect(useCartStore.getState().tableNumber).toBe('3');
    fireEvent.click(within(chosen).getByText('Ganti'));
    expect(await screen.findByDisplayValue('Pilih meja tersedia...')).toBeTruthy();
    expect(useCartStore.getState().tableId).toBeNull();
  });
});
