import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterAll, afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setApiBaseUrl } from '../../cloud/base_url';
import { useConnectivityStore } from '../../cloud/connectivity';
import { LocalDb } from '../../local-data/local_db';
import { insertRows } from '../../test/local_rows';
import { type LocalStore, openLocalStore } from '../../test/bridge';
import { freePort, testServer } from '../../test/helpers';
import { CashCountDialog } from './cash_count_dialog';
import { refreshShift, shiftCashSales, shiftFromAnswer } from './shift_api';
import { ShiftGate } from './shift_gate';
import { useShiftStore } from './shift_store';

const OPEN = {
  id: 's1',
  opening_cash: 200_000,
  total_transactions: 3,
  total_revenue: 150_000,
  started_at: '2025-01-05T01:00:00.000Z',
};

afterEach(cleanup);
afterAll(() => {
  try {
    setApiBaseUrl(testServer().apiBaseUrl);
  } catch {
    // No server in this run.
  }
});

describe('the shift the screen knows', () => {
  it.each([
    [{ shift: OPEN }, OPEN],
    [{ shift: null }, null],
    [OPEN, OPEN],
    [{ message: 'none' }, null],
    [null, null],
  ])('reads %j as %j', (body, shift) => {
    expect(shiftFromAnswer(body)).toEqual(shift);
  });

  it('keeps the last known shift when the poll gets no answer, so the gate stays away mid-shift', async () => {
    useShiftStore.getState().setShift(OPEN);
    useConnectivityStore.setState({ isOnline: true });
    setApiBaseUrl(`http://127.0.0.1:${await freePort()}/api/v1`);
    await refreshShift();
    expect(useShiftStore.getState().shift).toEqual(OPEN);
    render(<ShiftGate />);
    expect(screen.queryByText('Shift Belum Dibuka')).toBeNull();
  });

  it('a first poll without an answer leaves the shift unknown: no gate', async () => {
    useShiftStore.setState({ shift: null, loaded: false });
    useConnectivityStore.setState({ isOnline: true });
    setApiBaseUrl(`http://127.0.0.1:${await freePort()}/api/v1`);
    await refreshShift();
    expect(useShiftStore.getState().loaded).toBe(false);
    render(<ShiftGate />);
    expect(screen.queryByTestId('shift-gate')).toBeNull();
  });

  it.each([
    { online: true, loaded: true, shift: null, gate: true },
    { online: false, loaded: true, shift: null, gate: false },
    { online: true, loaded: false, shift: null, gate: false },
    { online: true, loaded: true, shift: OPEN, gate: false },
  ])('gate with online=$online loaded=$loaded shift=$shift.id: $gate', ({ online, loaded, shift, gate }) => {
    useConnectivityStore.setState({ isOnline: online });
    useShiftStore.setState({ shift, loaded });
    render(<ShiftGate />);
    expect(screen.queryByText('Shift Belum Dibuka') !== null).toBe(gate);
  });
});

describe('closing the drawer', () => {
  let store: LocalStore | null = null;
  beforeEach(async () => {
    await store?.stop();
    store = await openLocalStore();
  });
  afterAll(async () => {
    await store?.stop();
  });

  it('counts only cash takings of this cashier since the shift began', async () => {
    const sale = (id: string, user: string, created: string, status = 'completed') => ({
      id,
      org_id: 'org',
      outlet_id: 'o1',
      user_id: user,
      transaction_number: id,
      status,
      subtotal: 0,
      total: 0,
      created_at: created,
    });
    await insertRows('transactions', [
      sale('t-cash', 'u1', '2025-01-05T02:00:00.000Z'),
      sale('t-card', 'u1', '2025-01-05T02:10:00.000Z'),
      sale('t-before', 'u1', '2025-01-04 23:00:00'),
      sale('t-other', 'u2', '2025-01-05T03:00:00.000Z'),
      sale('t-void', 'u1', '2025-01-05 04:00:00', 'voided'),
      sale('t-split', 'u1', '2025-01-05 05:00:00'),
    ]);
    const pay = (id: string, txn: string, method: string, amount: number) => ({
      id,
      transaction_id: txn,
      method,
      amount,
      status: 'completed',
    });
    await insertRows('payments', [
      pay('p1', 't-cash', 'cash', 47_500),
      pay('p2', 't-card', 'edc_debit', 80_000),
      pay('p3', 't-before', 'cash', 10_000),
      pay('p4', 't-other', 'cash', 5_000),
      pay('p5', 't-void', 'cash', 9_000),
      pay('p6', 't-split', 'cash', 20_000),
      pay('p7', 't-split', 'qris_toko', 7_000),
    ]);
    expect(await shiftCashSales(OPEN, 'o1', 'u1')).toBe(67_500);
    // The service's own figure wins when it reports one.
    expect(await shiftCashSales({ ...OPEN, cash_revenue: 12_345 }, 'o1', 'u1')).toBe(12_345);
    expect(await LocalDb.scalar('SELECT COUNT(*) AS n FROM payments')).toBe(7);
  });

  it('expects opening cash plus cash sales, and asks twice only beyond 1.000 difference', async () => {
    const sent: number[] = [];
    render(
      <CashCountDialog
        mode="close"
        openingCash={200_000}
        cashSales={67_500}
        onSubmit={async (n) => sent.push(n) > 0}
        onClose={() => undefined}
      />,
    );
    expect(screen.getByText('Kas diharapkan').nextSibling?.textContent).toBe('Rp\u00A0267.500');
    const field = screen.getByPlaceholderText('Hitung uang tunai di laci');
    const button = () => screen.getByRole('button', { name: /Tutup Shift/ });

    for (const exact of ['268500', '266500']) {
      fireEvent.change(field, { target: { value: exact } });
      fireEvent.click(button());
      await vi.waitFor(() => expect(sent.at(-1)).toBe(Number(exact)));
    }
    fireEvent.change(field, { target: { value: '266499' } });
    expect(screen.getByText(/Kurang Rp.1\.001 dari kas diharapkan/)).toBeTruthy();
    fireEvent.click(button());
    expect(sent).toHaveLength(2);
    expect(button().textContent).toBe('Konfirmasi Tutup Shift');
    fireEvent.click(button());
    await vi.waitFor(() => expect(sent).toEqual([268_500, 266_500, 266_499]));
  });
});
