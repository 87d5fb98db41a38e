// The complimentary report page against the real server: one row per date across outlets,
// the note at 500 listed sales, the default period at 03:00 WIB, an outlet-less read by a manager
// kept to one outlet, and a refusal for a cashier.
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { useAuthStore } from '../../cloud/auth_store';
import { setApiBaseUrl } from '../../cloud/base_url';
import type { Outlet } from '../../cloud/entities';
import { ORG_ID_KEY, OUTLET_KEY, TOKEN_KEY, VIEW_ALL_KEY } from '../../cloud/session_keys';
import { signIn, type SignedIn, testServer } from '../../test/helpers';
import { answerMatchMedia } from '../../test/match_media';
import { demoSeedPath, type RunningServer, startServer } from '../../test/server_process';
import { AppToaster } from '../../ui/app_toaster';
import { CompReportPage } from './comp_report_page';

// The page reads the computer's calendar: here, Western Indonesian time.
process.env.TZ = 'Asia/Jakarta';

const seedFile = path.join(tmpdir(), `quilby-comp-seed-${process.pid}.json`);
let server: RunningServer;
let base = '';
let outlets: Outlet[] = [];
const variants = new Map<string, string>();

async function call<T = Record<string, unknown>>(token: string, outletId: string, route: string, body?: unknown) {
  const res = await fetch(`${base}${route}`, {
    method: body === undefined ? 'GET' : 'POST',
    headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json', 'X-Outlet-ID': outletId },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = (await res.json()) as T;
  if (!res.ok) throw new Error(`${route}: ${res.status} ${JSON.stringify(answer)}`);
  return answer;
}

async function setClock(now: string) {
  const res = await fetch(`${base}/test/clock/set`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ now }),
  });
  expect(res.status).toBe(200);
}

/** Sales given away by the owner with the server's clock at `now`; an empty one stays open. */
async function giveAway(now: string, outletId: string, count = 1, withLine = true) {
  await setClock(now);
  const owner = await signIn(base, 'owner');
  const pin = testServer().demo.users.owner.pin;
  const one = async () => {
    const { id } = await call<{ id: string }>(owner.access_token, outletId, '/transactions', {
      order_type: 'takeaway',
    });
    if (withLine)
      await call(owner.access_token, outletId, `/transactions/${id}/items`, {
        variant_id: variants.get(outletId),
        quantity: 1,
      });
    await call(owner.access_token, outletId, `/transactions/${id}/complimentary`, {
      comp_category: 'family',
      reason_note: 'Ulang tahun',
      approver_pin: pin,
    });
  };
  for (let done = 0; done < count; done += 25)
    await Promise.all(Array.from({ length: Math.min(25, count - done) }, one));
}

/** The page as `who` sees it at `now`, with the outlet chosen or none. */
async function showAs(who: 'owner' | 'manager' | 'cashier', now: string, outletId: string | null, viewAll = false) {
  await setClock(now);
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(now));
  const user: SignedIn = await signIn(base, who);
  localStorage.clear();
  localStorage.setItem(TOKEN_KEY, user.access_token);
  localStorage.setItem(ORG_ID_KEY, user.user.org_id);
  if (outletId) localStorage.setItem(OUTLET_KEY, outletId);
  localStorage.setItem(VIEW_ALL_KEY, viewAll ? '1' : '0');
  useAuthStore.setState({ user: user.user, orgId: user.user.org_id, outletId, outlets, viewAllOutlets: viewAll });
  render(
    <>
      <CompReportPage />
      <AppToaster />
    </>,
  );
}

const loaded = () =>
  waitFor(() => expect(screen.getByRole('button', { name: 'Terapkan' })).toBeTruthy(), { timeout: 10_000 });
const figure = (id: string) => document.querySelector(`[data-figure="${id}"] [data-value]`)?.textContent;
const dayRows = () =>
  [...document.querySelectorAll<HTMLElement>('[data-day]')].map((r) =>
    [...r.querySelectorAll('td')].slice(0, 2).map((c) => c.textContent),
  );

beforeAll(async () => {
  answerMatchMedia();
  // The demo organisation, but the manager works at the main outlet only.
  const demo = JSON.parse(readFileSync(demoSeedPath(), 'utf8'));
  for (const u of demo.users) if (u.key === 'manager') u.outlets = ['pusat'];
  writeFileSync(seedFile, JSON.stringify(demo));
  server = await startServer({ seed: seedFile });
  base = server.apiBaseUrl;
  setApiBaseUrl(base);
  const owner = await signIn(base, 'owner');
  outlets = (await call<{ data: Outlet[] }>(owner.access_token, '', '/outlets')).data;
  for (const o of outlets) {
    const stock = await call<{ data: { variant_id: string }[] }>(
      owner.access_token,
      o.id,
      `/inventory?per_page=1&outlet_id=${o.id}`,
    );
    variants.set(o.id, stock.data[0].variant_id);
  }
  const [pusat, utara] = outlets.map((o) => o.id);
  await giveAway('2026-03-09T16:30:00.000Z', pusat); // 23:30 WIB on the 9th
  await giveAway('2026-03-10T02:00:00.000Z', pusat); // 09:00 WIB on the 10th
  await giveAway('2026-03-10T03:00:00.000Z', utara);
  await giveAway('2026-01-15T03:00:00.000Z', pusat, 500, false);
}, 180_000);

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

afterAll(async () => {
  setApiBaseUrl(testServer().apiBaseUrl);
  await server?.stop();
  rmSync(seedFile, { force: true });
});

describe('the complimentary report page', () => {
  it('opens on the 30 local days up to today at 03:00 WIB, and merges the outlets of one date', async () => {
    // 03:00 WIB on 11 March: the UTC date is still the 10th.
    await showAs('owner', '2026-03-10T20:00:00.000Z', outlets[0].id, true);
    await loaded();
    expect((screen.getByLabelText('Dari') as HTMLInputElement).value).toBe('2026-02-10');
    expect((screen.getByLabelText('Sampai') as HTMLInputElement).value).toBe('2026-03-11');
    await waitFor(() => expect(figure('count')).toBe('3'));
    expect(figure('period')).toBe('2026-02-10 → 2026-03-11');
    expect(dayRows()).toEqual([
      ['2026-03-09', '1'],
      ['2026-03-10', '2'],
    ]);
    const detail = document.querySelector<HTMLElement>('[data-section="detail"]')!;
    expect(within(detail).getByText('3 transaksi')).toBeTruthy();
    expect(detail.textContent).not.toContain('dibatasi 500');
    const newest = detail.querySelectorAll('tbody tr')[0];
    expect(newest.querySelector('[data-cell="shift"]')?.textContent).toBe('Tanpa shift aktif');
    expect(newest.querySelector('[data-cell="approver"]')?.textContent).toBe('Rina Wulandariacc 10 Mar 2026, 10.00');
    expect(newest.textContent).toContain('Keluarga Owner');
    expect(document.querySelector('[data-category="Keluarga Owner"]')?.textContent).toContain('3');
  });

  it('notes the limit when 500 sales are listed', async () => {
    await showAs('owner', '2026-01-20T05:00:00.000Z', outlets[0].id, true);
    await loaded();
    await waitFor(() => expect(figure('count')).toBe('500'));
    expect(document.querySelector('[data-listed]')?.textContent).toBe(
      '500 transaksi (dibatasi 500 — persempit periode untuk lihat lebih)',
    );
    expect(document.querySelectorAll('[data-section="detail"] tbody tr')).toHaveLength(500);
  });

  it("reads a manager's own outlet when none is named, and refuses a cashier", async () => {
    await showAs('manager', '2026-03-10T20:00:00.000Z', null);
    await loaded();
    await waitFor(() => expect(figure('count')).toBe('2'));
    expect(dayRows()).toEqual([
      ['2026-03-09', '1'],
      ['2026-03-10', '1'],
    ]);
    cleanup();

    await showAs('cashier', '2026-03-10T20:00:00.000Z', outlets[0].id);
    await screen.findByText('Anda tidak memiliki akses ke laporan complimentary');
    expect(figure('count')).toBe('0');
    expect(screen.getByText('Belum ada transaksi gratis di periode ini')).toBeTruthy();
  });
});
