// What the checkout reads about a chosen customer: loyalty and credit.
import { api, imageUrl } from '../../cloud/api';
import { cacheRead, cacheWrite } from './config_cache';
import type { CustomerCredit } from './counter_payments';

export interface LoyaltyInfo {
  enabled: boolean;
  valuePerPoint: number;
  pointsPerRupiah: number;
  earnDescription: string;
  maxRedeemPercent: number;
  balance: number;
}

const n = (v: unknown, fallback = 0) =>
  typeof v === 'number' && Number.isFinite(v)
    ? v
    : Number.isFinite(Number(v)) && v !== null && v !== '' && v !== undefined
      ? Number(v)
      : fallback;

export async function loadLoyalty(customerId: string): Promise<LoyaltyInfo | null> {
  try {
    const [config, balance] = await Promise.all([
      api.get('/loyalty/config'),
      api.get(`/loyalty/balance/${encodeURIComponent(customerId)}`),
    ]);
    const c = (config.data ?? {}) as Record<string, unknown>;
    void cacheWrite('loyalty_config', c);
    return {
      // Points are exchanged only while the programme itself is on.
      enabled: c.enabled !== false && c.redeem_enabled === true,
      valuePerPoint: n(c.redeem_value_per_point),
      pointsPerRupiah: n(c.points_per_rupiah),
      earnDescription: typeof c.earn_description === 'string' ? c.earn_description : '',
      maxRedeemPercent: n(c.max_redeem_percent, 100),
      balance: n((balance.data as Record<string, unknown> | null)?.current_balance),
    };
  } catch {
    return null;
  }
}

/** Offline, the customer's last known credit standing stands in, so a credit sale can still be
 *  checked against the limit. */
export async function loadCredit(customerId: string): Promise<CustomerCredit | null> {
  const key = `pos_customer_credit_${customerId}`;
  try {
    const res = await api.get(`/customers/${encodeURIComponent(customerId)}/credit`);
    const b = (res.data ?? {}) as Record<string, unknown>;
    const body = b.data && typeof b.data === 'object' ? (b.data as Record<string, unknown>) : b;
    const credit: CustomerCredit = {
      credit_limit: body.credit_limit === null || body.credit_limit === undefined ? null : n(body.credit_limit),
      outstanding_balance: n(body.outstanding_balance),
      credit_status: String(body.credit_status ?? ''),
    };
    void cacheWrite(key, credit);
    return credit;
  } catch {
    return cacheRead<CustomerCredit>(key);
  }
}

/** The shop's QRIS image, as an address an <img> can load: the service answers a path under
 *  its own root, which inside the program would resolve against the program's own files. */
export async function loadStaticQris(outletId: string | null): Promise<string | null> {
  let path: string | null;
  try {
    const res = await api.get('/settings/qris-toko', outletId ? { outlet_id: outletId } : undefined);
    const b = (res.data ?? {}) as Record<string, unknown>;
    path = b.has_qris && typeof b.image_url === 'string' && b.image_url ? b.image_url : null;
    void cacheWrite('pos_qris_toko', { image_url: path });
  } catch {
    path = (await cacheRead<{ image_url: string }>('pos_qris_toko'))?.image_url ?? null;
  }
  return path ? imageUrl(path) : null;
}
