// The payment methods the checkout offers. Cash, the shop's static QRIS, card terminals and
// customer credit are settled at the counter and written locally; the rest go through the
// payment gateway and need the cloud service.
import { api } from '../../cloud/api';
import { cacheRead, cacheWrite } from './config_cache';

export interface PaymentMethod {
  id: string;
  name: string;
  enabled: boolean;
  category: string;
}

export const CARD_METHOD_IDS = ['edc_debit', 'edc_credit', 'edc_gpn'] as const;
export type CardMethodId = (typeof CARD_METHOD_IDS)[number];

export function isCardMethod(id: string): id is CardMethodId {
  return (CARD_METHOD_IDS as readonly string[]).includes(id);
}

const QRIS_TOKO: PaymentMethod = { id: 'qris_toko', name: 'QRIS Toko', enabled: true, category: 'qris_toko' };
const FALLBACK: PaymentMethod[] = [{ id: 'cash', name: 'Tunai', enabled: true, category: 'cash' }, QRIS_TOKO];
const CACHE_KEY = 'pos_payment_methods';

function readMethods(body: unknown): PaymentMethod[] | null {
  const list = body && typeof body === 'object' ? (body as { methods?: unknown }).methods : null;
  if (!Array.isArray(list)) return null;
  return list
    .filter(
      (m): m is Record<string, unknown> =>
        m !== null && typeof m === 'object' && typeof (m as { id?: unknown }).id === 'string',
    )
    .map((m) => ({
      id: String(m.id),
      name: String(m.name ?? m.id),
      enabled: m.enabled !== false,
      category: String(m.category ?? ''),
    }));
}

/** "cash" first, then the shop's static QRIS, then the rest in the service's order. */
export function arrangeMethods(methods: PaymentMethod[]): PaymentMethod[] {
  return [
    ...methods.filter((m) => m.id === 'cash'),
    QRIS_TOKO,
    ...methods.filter((m) => m.id !== 'cash' && m.id !== 'qris_toko'),
  ];
}

/** Gateway methods only: a card terminal is paid at the counter and works offline. */
export function digitalMethods(methods: PaymentMethod[]): PaymentMethod[] {
  return methods.filter(
    (m) => m.enabled && m.category !== 'cash' && m.category !== 'qris_toko' && m.id !== 'credit' && !isCardMethod(m.id),
  );
}

export function cardMethods(methods: PaymentMethod[]): PaymentMethod[] {
  return methods.filter((m) => m.enabled && isCardMethod(m.id));
}

/** Offline, the last list the service gave stands in, so enabled card terminals stay offered. */
export async function loadPaymentMethods(): Promise<PaymentMethod[]> {
  try {
    const res = await api.get('/payments/methods');
    const methods = readMethods(res.data);
    if (methods) {
      void cacheWrite(CACHE_KEY, { methods });
      return arrangeMethods(methods);
    }
  } catch {
    const cached = readMethods(await cacheRead(CACHE_KEY));
    if (cached) return arrangeMethods(cached);
  }
  return FALLBACK;
}

export const CARD_HEADINGS: Record<CardMethodId, { title: string; brand: string }> = {
  edc_credit: { title: 'Kartu Kredit', brand: 'credit' },
  edc_gpn: { title: 'GPN', brand: 'gpn' },
  edc_debit: { title: 'Kartu Debit', brand: 'debit' },
};
