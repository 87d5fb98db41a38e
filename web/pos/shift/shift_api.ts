// The cashier's shift lives on the cloud service; the page asks for it and keeps it in ShiftStore.
import { api } from '../../cloud/api';
import { LocalDb } from '../../local-data/local_db';
import { isTransportOrServerFault } from '../api_errors';
import { num } from '../receipt/receipt_figures';
import { type CashierShift, useShiftStore } from './shift_store';

export const SHIFT_POLL_MS = 30_000;

/** The answer's `shift` when the key is there (null allowed), else the answer when it has an id. */
export function shiftFromAnswer(body: unknown): CashierShift | null {
  if (body === null || typeof body !== 'object') return null;
  const b = body as Record<string, unknown>;
  if ('shift' in b) return b.shift && typeof b.shift === 'object' ? (b.shift as CashierShift) : null;
  return b.id ? (b as CashierShift) : null;
}

/** Reads the current shift into the store. When the request gets no answer (or the service fails
 *  on its side) the last known shift stays: a network blip must not cover the screen mid-shift. */
export async function refreshShift(): Promise<void> {
  try {
    const res = await api.get('/shifts/current');
    useShiftStore.getState().setShift(shiftFromAnswer(res.data));
  } catch (e) {
    if (isTransportOrServerFault(e)) return;
    useShiftStore.getState().setShift(null);
  }
}

export async function openShift(outletId: string, openingCash: number): Promise<CashierShift | null> {
  const res = await api.post('/shifts/open', { outlet_id: outletId, opening_cash: openingCash });
  return shiftFromAnswer(res.data);
}

export async function closeShift(closingCash: number): Promise<void> {
  await api.post('/shifts/close', { closing_cash: closingCash });
}

/** Cash taken in this shift: the service's figure when it gives one, else the cash payments of
 *  this cashier's completed sales at the outlet since the shift began, from the local store. */
export async function shiftCashSales(
  shift: CashierShift,
  outletId: string | null,
  userId: string | null,
): Promise<number> {
  if (typeof shift.cash_revenue === 'number') return shift.cash_revenue;
  if (!outletId || !userId || !shift.started_at) return 0;
  try {
    const value = await LocalDb.scalar(
      `SELECT COALESCE(SUM(p.amount), 0) AS cash FROM payments p JOIN transactions t ON t.id = p.transaction_id
       WHERE p.method = 'cash' AND p.status = 'completed' AND t.status = 'completed'
         AND t.outlet_id = ? AND t.user_id = ? AND julianday(t.created_at) >= julianday(?)`,
      [outletId, userId, shift.started_at],
    );
    return num(value);
  } catch {
    return 0;
  }
}

/** What the drawer should hold at close: the opening cash and the cash sales, nothing else. */
export function expectedCash(openingCash: number, cashSales: number): number {
  return openingCash + cashSales;
}
