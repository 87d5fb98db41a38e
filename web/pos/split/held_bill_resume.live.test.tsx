// A split bill held after points took money off it, continued from the orders page and finished,
// offline against the real local store, as the cashier sees it.
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { useAuthStore } from '../../cloud/auth_store';
import { setApiBaseUrl } from '../../cloud/base_url';
import { useConnectivityStore } from '../../cloud/connectivity';
import { LocalDb } from '../../local-data/local_db';
import type { CartItem } from '../../shared/cart_store';
import { useTaxConfigStore } from '../../shared/tax_config_store';
import { type LocalStore, openLocalStore } from '../../test/bridge';
import { insertRows } from '../../test/local_rows';
import { freePort, testServer } from '../../test/helpers';
import { computeTotals } from '../cart/cart_math';
import { CashierScreen } from '../cashier_screen';
import { loadHeldBill } from '../orders/load_order';
import { useShiftStore } from '../shift/shift_store';
import { writeLocalPayment, writeLocalSale } from '../writers';
import { loadHeldSplitBill, saveHeldSplitBill } from './held_bills';

const TAX = { ppn_rate: 0.11, tax_type: 'ppn' };
const line = (variantId: string, name: string, price: number, qty: number): CartItem => ({
  variantId,
  productId: `p-${variantId}`,
  categoryId: null,
  name,
  variantName: '',
  price,
  qty,
});
const ITEMS = [line('v-kopi', 'Kopi Susu', 15000, 2), line('v-roti', 'Roti Bakar', 15000, 1)];
// 45,000 and 11% tax is 49,950; 25 points of 100 took 2,500 off it.
const HELD = computeTotals({
  subtotal: 45000,
  taxConfig: TAX,
  promoDiscount: 0,
  pointsValue: 100,
  pointsChosen: 25,
  pointsBalance: 80,
});
const PART = HELD.toPay / 2;

const plain = (el: Element | null | undefined) => (el?.textContent ?? '').replace(/\s+/g, ' ');

let store: LocalStore;
let txnId = '';

beforeAll(async () => {
  store = await openLocalStore();
  setApiBaseUrl(`http://127.0.0.1:${await freePort()}/api/v1`);
  await insertRows('device_info', [{ key: 'device_id', value: 'dev-1' }]);
  await insertRows('inventory_items', [
    { id: 'i1', variant_id: 'v-kopi', outlet_id: 'o1', quantity: 10 },
    { id: 'i2', variant_id: 'v-roti', outlet_id: 'o1', quantity: 10 },
  ]);
  useAuthStore.setState({
    user: { id: 'u1', org_id: 'org', name: 'Sari', role_name: 'Cashier', enabled_modules: ['retail'] },
    orgId: 'org',
    outletId: 'o1',
    outlets: [{ id: 'o1', code: 'JKT01' }],
  });
  useTaxConfigStore.getState().setConfig(TAX);
  useConnectivityStore.setState({ isOnline: false, isConnected: false });
  useShiftStore.setState({ shift: null, loaded: true });

  // The first part was paid by card before the bill was held.
  txnId = await writeLocalSale({
    orgId: 'org',
    outletId: 'o1',
    userId: 'u1',
    customerId: null,
    orderType: 'takeaway',
    items: ITEMS,
    subtotal: HELD.subtotal,
    discountAmount: HELD.pointsDiscount,
    discountType: 'loyalty',
    taxAmount: HELD.tax,
    total: HELD.toPay,
  });
  await writeLocalPayment({ transactionId: txnId, method: 'edc_debit', amount: PART, approvalCode: 'A1' });
  saveHeldSplitBill({
    txnId,
    outletId: 'o1',
    userId: 'u1',
    orgId: 'org',
    txnNumber: 'TRX-HELD',
    total: HELD.toPay,
    subtotal: HELD.subtotal,
    cartItems: ITEMS,
    tableNumber: '',
    customerName: '',
    mode: 'equal',
    splits: [
      { id: 'a', amount: PART, status: 'paid', method: 'edc_debit', cashReceived: PART, approvalCode: 'A1' },
      { id: 'b', amount: PART, status: 'pending' },
    ],
    totals: HELD,
  });
});

afterAll(async () => {
  cleanup();
  localStorage.clear();
  await store.stop();
  try {
    setApiBaseUrl(testServer().apiBaseUrl);
  } catch {
    // No server in this run.
  }
});

describe('a held split bill', () => {
  it('resumes at the amount it was held at, finishes, and shows each part with its method', async () => {
    expect(HELD.toPay).toBe(47450);
    loadHeldBill(loadHeldSplitBill(txnId)!);
    render(<CashierScreen />);

    const dialog = await screen.findByRole('dialog', { name: 'Split Bill — Pembayaran Terbagi' });
    expect(plain(dialog)).toContain('Total: Rp 47.450');
    expect(plain(dialog)).toContain('Lanjutan pembayaran tertahan — 1/2 split sudah lunas');

    fireEvent.click(within(within(dialog).getByTestId('split-2')).getByText('Bayar'));
    const panel = within(dialog).getByTestId('part-panel');
    fireEvent.click(within(panel).getByText('Rp 25.000'));
    fireEvent.click(within(panel).getByText('Bayar Split 2 — Rp 23.725'));
    await waitFor(() => expect(within(dialog).getByTestId('split-2').textContent).toContain('LUNAS'));

    const finish = within(dialog).getByText('Selesaikan & Cetak Struk') as HTMLButtonElement;
    expect(finish.disabled).toBe(false);
    fireEvent.click(finish);

    expect(await screen.findByText('Pembayaran berhasil')).toBeTruthy();
    expect(screen.getByText('Split Bill · 2 pembayaran')).toBeTruthy();
    expect(screen.getByText('Kembalian: Rp 1.275')).toBeTruthy();
    const receipt = screen.getByTestId('receipt-view');
    const rows = within(receipt)
      .getAllByText(/./, { selector: 'div > span:first-child' })
      .map((label) => plain(label) + ' ' + plain(label.nextElementSibling));
    expect(rows).toEqual(expect.arrayContaining(['TOTAL Rp 47.450', 'Diskon Poin (25) -Rp 2.500']));
    expect(rows.filter((r) => /^(Split|Tunai|Kembalian|Total Kembalian)/.test(r))).toEqual([
      'Split 1 · Kartu Debit Rp 23.725',
      'Split 2 · Tunai Rp 25.000',
      'Total Kembalian Rp 1.275',
    ]);

    const paid = await LocalDb.query('SELECT method, amount, received_amount FROM payments ORDER BY created_at');
    expect(paid.map((p) => [p.method, p.amount])).toEqual([
      ['edc_debit', PART],
      ['cash', PART],
    ]);
    expect(loadHeldSplitBill(txnId)).toBeNull();
  });
});
