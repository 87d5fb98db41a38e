// Requests a test makes straight at the server as one signed-in user at one outlet.
import { outletIds, signIn, type SignedIn } from './helpers';

export interface OutletCalls {
  session: SignedIn;
  outletId: string;
  /** JSON of a request at the outlet; throws on a status that is not 2xx. */
  call<T = Record<string, unknown>>(path: string, method?: string, body?: unknown): Promise<T>;
}

export async function callsAt(
  base: string,
  who: 'owner' | 'manager' | 'cashier',
  outlet: (ids: string[]) => string = (ids) => ids[0],
): Promise<OutletCalls> {
  const session = await signIn(base, who);
  const outletId = outlet(await outletIds(base, session.access_token));
  return {
    session,
    outletId,
    async call<T>(path: string, method = 'GET', body?: unknown): Promise<T> {
      const res = await fetch(`${base}${path}`, {
        method,
        headers: {
          Authorization: `Bearer ${session.access_token}`,
          'Content-Type': 'application/json',
          'X-Outlet-ID': outletId,
        },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      if (!res.ok) throw new Error(`${method} ${path}: ${res.status} ${await res.text()}`);
      return (await res.json()) as T;
    },
  };
}
