// The home dashboard against the real server, whose clock the test sets: completed, voided and
// pending sales, more sales today than one page holds, sales at 23:59 WIB six and seven days
// ago, and the hour at 23:30 UTC when both clocks are already on the next WIB day.
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { setApiBaseUrl } from '../../cloud/base_url';
import { useAuthStore } from '../../cloud/auth_store';
import type { Outlet } from '../../cloud/entities';
import { ORG_ID_KEY, OUTLET_KEY, TOKEN_KEY, VIEW_ALL_KEY } from '../../cloud/session_keys';
import { useScreenStore } from '../../shared/screen_store';
import { signIn, type SignedIn } from '../../test/helpers';
import { type RunningServer, startServer } from '../../test/server_process';
import { formatCurrency } from '../../ui/money_format';
import { HomeDashboard } from './home_dashboard';

// The page must not lean on the computer's zone: it runs in UTC here.
process.env.TZ = 'UTC';

const NOON_WIB = '2026-03-10T05:00:00.000Z';
const NEXT_MORNING = '2026-03-10T23:30:00.000Z'; // 06:30 WIB on 11 March

describe('the home dashboard', () => {
  let server: RunningServer;
  let base = '';
  let outlets: Outlet[] = [];
  // Each outlet's stock, taken one piece at a time so no sale runs out.
  const stock = new Map<string, { variant_id: string; quantity: number }[]>();
  const nextVariant = (outletId: string) => {
    const row = stock.get(outletId)!.find((r) => r.quantity > 0)!;
    row.quantity -= 1;
    return row.variant_id;
  };

  const call = async (token: string, outletId: string, path: string, method = 'GET', body?: unknown) => {
    const res = await fetch(`${base}${path}`, {
      method,
      headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json', 'X-Outlet-ID': outletId },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = (await res.json()) as Record<string, unknown>;
    if (!res.ok) throw new Error(`${method} ${path}: ${res.status} ${JSON.stringify(answer)}`);
    return answer;
  };

  const setServerClock = async (now: string) => {
    const res = await fetch(`${base}/test/clock/set`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ now }),
    });
    expect(res.status).toBe(200);
  };

  /** Sales made by the owner with the server's clock at `now`; answers their totals. */
  const salesAt = async (
    now: string,
    outletId: string,
    count: number,
    end: 'complete' | 'void' | 'open' = 'complete',
  ) => {
    await setServerClock(now);
    const owner = await signIn(base, 'owner');
    const totals: number[] = [];
    for (let i = 0; i < count; i++) {
      const { id } = (await call(owner.access_token, outletId, '/transactions', 'POST', {
        order_type: 'takeaway',
      })) as {
        id: string;
      };
      const line = await call(owner.access_token, outletId, `/transactions/${id}/items`, 'POST', {
        variant_id: nextVariant(outletId),
        quantity: 1,
      });
      if (end === 'open') continue;
      await call(owner.access_token, outletId, `/transactions/${id}/complete`, 'POST', {});
      if (end === 'void')
        await call(owner.access_token, outletId, `/transactions/${id}/void`, 'POST', { reason: 'salah input' });
      totals.push(Number(line.total));
    }
    return totals;
  };

  const sum = (xs: number[]) => xs.reduce((a, b) => a + b, 0);

  /** Signs `who` in at the server's current clock and shows the page as the browser would. */
  const showAs = async (who: 'owner' | 'cashier', outletId: string, viewAll = false): Promise<SignedIn> => {
    const user = await signIn(base, who);
    localStorage.setItem(TOKEN_KEY, user.access_token);
    localStorage.setItem(ORG_ID_KEY, user.user.org_id);
    localStorage.setItem(OUTLET_KEY, outletId);
    localStorage.setItem(VIEW_ALL_KEY, viewAll ? '1' : '0');
    useAuthStore.setState({ user: user.user, orgId: user.user.org_id, outletId, outlets, viewAllOutlets: viewAll });
    render(<HomeDashboard />);
    return user;
  };

  const card = (id: string) => document.querySelector<HTMLElement>(`[data-card="${id}"]`);
  const value = (id: string) => card(id)?.querySelector('[data-value]')?.textContent?.replace(/\s/g, ' ') ?? null;
  const loaded = () => waitFor(() => expect(document.querySelector('[data-loading]')).toBeNull(), { timeout: 10_000 });
  const trend = () => JSON.parse(card('trend')?.querySelector('[data-trend]')?.getAttribute('data-trend') ?? 'null');
  const money = (n: number) => formatCurrency(n).replace(/\s/g, ' ');

  let week: { sixDaysAgo: number[]; yesterday: number[]; today: number[]; nextMorning: number[]; utara: number[] };

  beforeAll(async () => {
    server = await startServer();
    base = server.apiBaseUrl;
    setApiBaseUrl(base);
    const owner = await signIn(base, 'owner');
    outlets = ((await call(owner.access_token, '', '/outlets')) as { data: Outlet[] }).data;
    for (const o of outlets) {
      const rows = (await call(owner.access_token, o.id, `/inventory?per_page=500&outlet_id=${o.id}`)) as {
        data: { variant_id: string; quantity: number }[];
      };
      stock.set(o.id, rows.data);
    }
    const pusat = outlets[0].id;
    // In the order of the clock, so every token is issued before the time it is used at.
    await salesAt('2026-03-03T16:59:00.000Z', pusat, 1); // 23:59 WIB seven days ago
    const sixDaysAgo = await salesAt('2026-03-04T16:59:00.000Z', pusat, 1); // 23:59 WIB six days ago
    const yesterday = await salesAt('2026-03-09T03:00:00.000Z', pusat, 2);
    const today = await salesAt('2026-03-10T01:00:00.000Z', pusat, 130);
    await salesAt('2026-03-10T02:00:00.000Z', pusat, 1, 'void');
    await salesAt('2026-03-10T02:30:00.000Z', pusat, 1, 'open');
    const nextMorning = await salesAt(NEXT_MORNING, pusat, 1);
    const utara = await salesAt(NEXT_MORNING, outlets[1].id, 1);
    week = { sixDaysAgo, yesterday, today, nextMorning, utara };
    // jsdom lays nothing out; the chart's container needs a size to draw in.
    globalThis.ResizeObserver ??= class {
      observe() {}
      unobserve() {}
      disconnect() {}
    } as unknown as typeof ResizeObserver;
  }, 120_000);

  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  afterAll(async () => {
    await server?.stop();
  });

  it('counts every completed sale of the WIB day, the trend over seven WIB days, and the change', async () => {
    await setServerClock(NOON_WIB);
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(NOON_WIB));
    const owner = await showAs('owner', outlets[0].id);
    await loaded();

    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe(`Selamat siang, ${owner.user.name}`);
    expect(screen.getByTestId('dashboard-date').textContent).toBe('Selasa, 10 Maret 2026');
    expect(value('revenue')).toBe(money(sum(week.today)));
    expect(value('count')).toBe('130');
    const change = Math.round(((sum(week.today) - sum(week.yesterday)) / sum(week.yesterday)) * 100);
    expect(card('revenue')?.querySelector('[data-change]')?.textContent).toBe(`+${change}% vs kemarin`);
    expect(card('count')?.querySelector('[data-change]')?.textContent).toBe(
      `+${Math.round(((130 - 2) / 2) * 100)}% vs kemarin`,
    );
    // Six days ago at 23:59 WIB is the first day; seven days ago is outside; voided and open
    // sales count nowhere.
    expect(trend()).toEqual([sum(week.sixDaysAgo), 0, 0, 0, 0, sum(week.yesterday), sum(week.today)]);
    expect(
      within(card('trend')!).getByText(money(sum(week.sixDaysAgo) + sum(week.yesterday) + sum(week.today))),
    ).toBeTruthy();

    // The families not built yet answer 404: their figures stay empty.
    expect(value('present')).toBe('0 / 3');
    expect(value('leave')).toBe('0');
    expect(card('bep')).toBeNull();
    expect(within(card('announcement')!).getByText('Belum ada pengumuman')).toBeTruthy();
    expect(within(card('activity')!).getByText('Belum ada aktivitas')).toBeTruthy();

    fireEvent.click(within(card('quick-links')!).getByText('Laporan'));
    expect(useScreenStore.getState().screen).toBe('reports');
  });

  it('at 23:30 UTC greets the morning and counts the next WIB day, on both clocks', async () => {
    await setServerClock(NEXT_MORNING);
    const early = week.nextMorning;
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(NEXT_MORNING));
    const owner = await showAs('owner', outlets[0].id);
    await loaded();

    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe(`Selamat pagi, ${owner.user.name}`);
    expect(screen.getByTestId('dashboard-date').textContent).toBe('Rabu, 11 Maret 2026');
    expect(value('revenue')).toBe(money(sum(early)));
    expect(value('count')).toBe('1');
    const change = Math.round(((sum(early) - sum(week.today)) / sum(week.today)) * 100);
    expect(card('revenue')?.querySelector('[data-change]')?.textContent).toBe(`${change}% vs kemarin`);
    expect(trend()).toEqual([0, 0, 0, 0, sum(week.yesterday), sum(week.today), sum(early)]);
  });

  it('shows no change against a yesterday without sales', async () => {
    await setServerClock(NEXT_MORNING);
    const utara = outlets[1].id;
    const first = week.utara;
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(NEXT_MORNING));
    await showAs('owner', utara);
    await loaded();
    expect(value('revenue')).toBe(money(sum(first)));
    expect(card('revenue')?.querySelector('[data-change]')).toBeNull();
    expect(card('count')?.querySelector('[data-change]')).toBeNull();
    expect(screen.getByText(outlets[1].name!)).toBeTruthy();
  });

  it('in the all-outlets view adds up every outlet', async () => {
    await setServerClock(NEXT_MORNING);
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(NEXT_MORNING));
    await showAs('owner', outlets[0].id, true);
    await loaded();
    expect(value('count')).toBe('2');
  });

  it('shows a cashier the team card and the cashier links, without sales figures', async () => {
    await setServerClock(NEXT_MORNING);
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(NEXT_MORNING));
    await showAs('cashier', outlets[0].id);
    await waitFor(() => expect(card('team')).not.toBeNull());
    expect(card('revenue')).toBeNull();
    expect(within(card('team')!).getByText('Apresiasi Tim Bulan Ini')).toBeTruthy();
    expect(within(card('team')!).getByText('Belum ada apresiasi bulan ini. Yuk apresiasi rekan kerjamu!')).toBeTruthy();
    const links = [...card('quick-links')!.querySelectorAll('[data-link]')].map((b) => b.textContent);
    expect(links).toEqual(['Kasir', 'Riwayat', 'Stok', 'Produk', 'Pelanggan', 'Pengaturan']);
  });
});
