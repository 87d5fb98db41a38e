// Gateway charges for tests, made the way the checkout makes them and settled by the server's
// test control; and the server's test clock.
import { stockedVariant } from './helpers';

/** JSON of a request with a token at an outlet; throws on a status that is not 2xx. */
export async function serverCall<T>(
  apiBaseUrl: string,
  token: string,
  outletId: string,
  path: string,
  method = 'GET',
  body?: unknown,
): Promise<T> {
  const res = await fetch(`${apiBaseUrl}${path}`, {
    method,
    headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json', 'X-Outlet-ID': outletId },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await res.text();
  if (!res.ok) throw new Error(`${method} ${path}: ${res.status} ${text}`);
  return (text ? JSON.parse(text) : null) as T;
}

async function control(apiBaseUrl: string, path: string, body: unknown): Promise<void> {
  const res = await fetch(`${apiBaseUrl}/test/${path}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  if (!res.ok) throw new Error(`test control ${path}: ${res.status} ${await res.text()}`);
}

export function setServerClock(apiBaseUrl: string, now: string): Promise<void> {
  return control(apiBaseUrl, 'clock/set', { now });
}

/** Moves an organisation's gateway account, as the gateway's verification would. */
export function moveGatewayAccount(apiBaseUrl: string, orgId: string, status: string): Promise<void> {
  return control(apiBaseUrl, `gateway/accounts/${encodeURIComponent(orgId)}/status`, { status });
}

export interface MadeCharge {
  id: string;
  transactionId: string;
}

/** An open sale of `quantity` of the outlet's best-stocked variant, charged through the gateway for
 *  `amount` (the whole sale when left out) and, unless `settle` says otherwise, paid. */
export async function gatewayCharge(
  apiBaseUrl: string,
  token: string,
  outletId: string,
  method: string,
  { amount, quantity = 10, settle = 'PAID' }: { amount?: number; quantity?: number; settle?: string | null } = {},
): Promise<MadeCharge> {
  const call = <T>(path: string, verb = 'GET', body?: unknown) =>
    serverCall<T>(apiBaseUrl, token, outletId, path, verb, body);
  const variant = await stockedVariant(apiBaseUrl, token, outletId);
  const { id: transactionId } = await call<{ id: string }>('/transactions', 'POST', { order_type: 'takeaway' });
  const sale = await call<{ total: number }>(`/transactions/${transactionId}/items`, 'POST', {
    variant_id: variant,
    quantity,
  });
  const charge = await call<{ id: string }>('/xendit-pos/payments', 'POST', {
    outlet_id: outletId,
    pos_transaction_id: transactionId,
    payment_method: method,
    amount: amount ?? sale.total,
  });
  if (settle) await control(apiBaseUrl, `gateway/${encodeURIComponent(charge.id)}/status`, { status: settle });
  return { id: charge.id, transactionId };
}
