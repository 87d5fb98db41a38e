// Shared pieces of the web tests that talk to the real server.
import { createServer } from 'node:net';
import { inject, vi } from 'vitest';
import type { User } from '../cloud/entities';
import type { DemoOrganisation } from './server_info';
import './server_info';

// Captured before any test fakes the clock.
const realSetTimeout = globalThis.setTimeout;

export function testServer(): { apiBaseUrl: string; demo: DemoOrganisation } {
  const info = inject('quilbyServer');
  if (!info) throw new Error('the web test setup provided no quilby-server');
  if ('error' in info) throw new Error(info.error);
  return info;
}

export interface SignedIn {
  access_token: string;
  refresh_token: string;
  user: User & { outlet_ids?: string[] };
}

/** Signs a demo user in with e-mail and password, straight at the server. */
export async function signIn(apiBaseUrl: string, who: 'owner' | 'manager' | 'cashier'): Promise<SignedIn> {
  const { demo } = testServer();
  const res = await fetch(`${apiBaseUrl}/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: demo.users[who].email, password: demo.users[who].password }),
  });
  if (!res.ok) throw new Error(`sign-in of ${who} failed: ${res.status} ${await res.text()}`);
  return (await res.json()) as SignedIn;
}

/** The signed-in user's outlets, in the server's order. */
export async function outletIds(apiBaseUrl: string, accessToken: string): Promise<string[]> {
  const res = await fetch(`${apiBaseUrl}/outlets`, { headers: { Authorization: `Bearer ${accessToken}` } });
  const body = (await res.json()) as { data: { id: string }[] };
  return body.data.map((o) => o.id);
}

/** The outlet's best-stocked variant: the files that share the run's server all sell from it, so
 *  the first row of the list can run out before a later file's sale. */
export async function stockedVariant(apiBaseUrl: string, accessToken: string, outletId: string): Promise<string> {
  const res = await fetch(`${apiBaseUrl}/inventory?per_page=500&outlet_id=${encodeURIComponent(outletId)}`, {
    headers: { Authorization: `Bearer ${accessToken}`, 'X-Outlet-ID': outletId },
  });
  const body = (await res.json()) as { data: { variant_id: string; quantity: number }[] };
  const best = body.data.reduce((a, b) => (Number(b.quantity) > Number(a.quantity) ? b : a));
  return best.variant_id;
}

export function realDelay(ms: number): Promise<void> {
  return new Promise((resolve) => realSetTimeout(resolve, ms));
}

/** Waits in real time for something that real I/O brings about. Under fake timers it also runs
 *  the zero-delay timers that deliver socket events, without moving the fake clock. */
export async function until(predicate: () => boolean, what: string, limitMs = 5_000): Promise<void> {
  for (let waited = 0; waited <= limitMs; waited += 5) {
    if (vi.isFakeTimers()) vi.advanceTimersByTime(0);
    if (predicate()) return;
    await realDelay(5);
  }
  throw new Error(`gave up waiting for ${what}`);
}

/** A loopback port that nothing listens on (until someone starts a server there). */
export function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const address = probe.address();
      const port = typeof address === 'object' && address ? address.port : 0;
      probe.close(() => resolve(port));
    });
  });
}

/** The timers a schedule test controls; socket and process I/O keep running for real. */
export const SCHEDULE_TIMERS = {
  toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] as (
    'setTimeout' | 'clearTimeout' | 'setInterval' | 'clearInterval' | 'Date'
  )[],
};

/** Why tests that sync against the server cannot run, or null when it speaks the sync protocol. */
export async function syncServerMissing(): Promise<string | null> {
  let base: string;
  try {
    base = testServer().apiBaseUrl;
  } catch (error) {
    return `no quilby-server for the tests: ${error instanceof Error ? error.message : String(error)}`;
  }
  try {
    const owner = await signIn(base, 'owner');
    const res = await fetch(`${base}/sync/register`, {
      method: 'POST',
      headers: {
        Authorization: `Bearer ${owner.access_token}`,
        'X-Org-ID': owner.user.org_id,
        'Content-Type': 'application/json',
      },
      body: JSON.stringify({ device_name: 'probe', device_type: 'desktop', app_version: '0.2.6' }),
    });
    // Only an absent route skips; any other answer runs the tests, which then say what is wrong.
    return res.status === 404 ? 'quilby-server has no /sync routes in this build' : null;
  } catch (error) {
    return `quilby-server did not answer: ${error instanceof Error ? error.message : String(error)}`;
  }
}
