import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { setApiBaseUrl } from '../cloud/base_url';
import { type RunningServer, startServer } from '../test/server_process';
import { outletIds, signIn, type SignedIn, until } from '../test/helpers';
import { useAuthStore } from '../cloud/auth_store';
import { useScreenStore } from '../shared/screen_store';
import { DialogHost } from '../ui/dialog_host';
import { useChatRoomStore } from './chat_room_store';
import { formatRelativeTime } from './notification_look';
import { LEAVE_REVIEW_KEY, NOTIFICATION_COUNT_POLL_MS, NotificationBell } from './notification_bell';

let base: string;
let own: RunningServer | undefined;
let manager: SignedIn;
let cashier: SignedIn;
let owner: SignedIn;

async function call(method: string, path: string, token: string | null, body?: unknown) {
  const res = await fetch(`${base}${path}`, {
    method,
    headers: { ...(token ? { Authorization: `Bearer ${token}` } : {}), 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return { status: res.status, data: await res.json().catch(() => null) };
}

const notify = (user: SignedIn, kind: string, title: string, extra: Record<string, unknown> = {}) =>
  call('POST', '/test/wfm/notifications', null, { user_id: user.user.id, kind, title, ...extra });

const serverCount = async (user: SignedIn) =>
  (await call('GET', '/wfm/notifications/count', user.access_token)).data.unread_count as number;

function badge(): string | null {
  return screen.queryByTestId('notification-badge')?.textContent ?? null;
}

/** The newest row with this title. */
function rowOf(title: string): HTMLElement {
  return screen.getAllByText(title)[0].closest('li') as HTMLElement;
}

async function openPanel() {
  fireEvent.click(screen.getByRole('button', { name: 'Notifikasi' }));
  await until(() => screen.queryByRole('region', { name: 'Daftar notifikasi' }) !== null, 'the panel');
}

beforeAll(async () => {
  window.matchMedia ??= (query: string) =>
    ({ matches: false, media: query, addEventListener() {}, removeEventListener() {} }) as unknown as MediaQueryList;
  // A server of its own: other files' approval requests would land in the manager's inbox.
  own = await startServer();
  base = own.apiBaseUrl;
  [manager, cashier, owner] = await Promise.all([
    signIn(base, 'manager'),
    signIn(base, 'cashier'),
    signIn(base, 'owner'),
  ]);
});

afterAll(async () => {
  await own?.stop();
});

beforeEach(async () => {
  setApiBaseUrl(base);
  // Each test starts from an empty inbox of the manager, signed in on the manager's outlet.
  await call('POST', '/wfm/notifications/read-all', manager.access_token);
  localStorage.clear();
  sessionStorage.clear();
  useAuthStore.getState().setAuth(manager.access_token, manager.refresh_token, manager.user);
  const [outlet] = await outletIds(base, manager.access_token);
  useAuthStore.getState().selectOutlet(outlet);
  useScreenStore.getState().setScreen('beranda');
  useChatRoomStore.getState().setActiveRoomId(null);
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('NotificationBell', () => {
  it('shows the unread count, the rows and marks them read on the server', async () => {
    await notify(manager, 'swap_decided', 'Tukar shift disetujui', { body: 'Shift pindah.', actionable: false });
    await notify(manager, 'reorder_low_stock', 'Stok menipis');
    render(<NotificationBell />);
    await until(() => badge() === '2', 'the badge');
    expect(screen.getByRole('button', { name: 'Notifikasi' }).getAttribute('title')).toBe('2 notifikasi baru');

    await openPanel();
    expect(screen.getByText('(2 belum dibaca)')).toBeTruthy();
    const decided = rowOf('Tukar shift disetujui');
    expect(within(decided).getByText('Info')).toBeTruthy();
    expect(within(decided).queryByText('Tinjau')).toBeNull();
    expect(decided.querySelector('[data-icon]')?.getAttribute('data-icon')).toBe('swap');
    expect(rowOf('Stok menipis').querySelector('[data-icon]')?.getAttribute('data-icon')).toBe('reorder');

    fireEvent.click(within(decided).getByText('Sudah baca'));
    await until(() => badge() === '1', 'the count after one read');
    expect(await serverCount(manager)).toBe(1);
    expect(within(rowOf('Tukar shift disetujui')).queryByText('Sudah baca')).toBeNull();

    fireEvent.click(screen.getByText('Tandai semua dibaca'));
    await until(() => badge() === null, 'no badge');
    expect(await serverCount(manager)).toBe(0);
    expect(screen.queryByText('Tandai semua dibaca')).toBeNull();
    expect(screen.getByRole('button', { name: 'Notifikasi' }).getAttribute('title')).toBe('Tidak ada notifikasi baru');
  });

  it('an empty inbox says so, and a hundred unread show 99+', async () => {
    render(<NotificationBell />);
    await openPanel();
    await until(() => screen.queryByText('Belum ada notifikasi.') !== null, 'the empty text');
    cleanup();

    for (let i = 0; i < 100; i += 20)
      await Promise.all(Array.from({ length: 20 }, (_, k) => notify(manager, 'chat_mention', `Mention ${i + k}`)));
    render(<NotificationBell />);
    await until(() => badge() === '99+', 'the capped badge');
  });

  it('polls the count only while the window is visible', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    let visibility: DocumentVisibilityState = 'hidden';
    const spy = vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
    try {
      await notify(manager, 'leave_requested', 'Cuti pertama');
      render(<NotificationBell />);
      await until(() => badge() === '1', 'the first load');
      await notify(manager, 'leave_requested', 'Cuti kedua');
      await act(async () => vi.advanceTimersByTime(NOTIFICATION_COUNT_POLL_MS));
      await new Promise((r) => setTimeout(r, 200));
      expect(badge()).toBe('1');

      visibility = 'visible';
      await act(async () => vi.advanceTimersByTime(NOTIFICATION_COUNT_POLL_MS));
      await until(() => badge() === '2', 'the count at the first visible tick');
    } finally {
      spy.mockRestore();
    }
  });

  it('"Tinjau" hands a mention to the chat room and a leave request to the leave page', async () => {
    await notify(manager, 'chat_mention', 'Anda disebut', { ref_id: 'room-7' });
    await notify(manager, 'leave_requested', 'Pengajuan cuti', { ref_id: 'leave-9' });
    render(<NotificationBell />);
    await until(() => badge() === '2', 'the badge');

    await openPanel();
    fireEvent.click(within(rowOf('Anda disebut')).getByText('Tinjau'));
    expect(useChatRoomStore.getState().activeRoomId).toBe('room-7');
    expect(useScreenStore.getState().screen).toBe('chatRoom');
    expect(screen.queryByRole('region', { name: 'Daftar notifikasi' })).toBeNull();
    await until(() => badge() === '1', 'the mention marked read');

    await openPanel();
    fireEvent.click(within(rowOf('Pengajuan cuti')).getByText('Tinjau'));
    expect(sessionStorage.getItem(LEAVE_REVIEW_KEY)).toBe('leave-9');
    expect(useScreenStore.getState().screen).toBe('wfmLeave');
    await until(() => badge() === null, 'both read');
    expect(await serverCount(manager)).toBe(0);
  });

  it('reviews a shift swap: a short reason is refused, a rejection is stored, and the decided swap is read-only', async () => {
    const [outlet] = await outletIds(base, manager.access_token);
    const swap = await call('POST', '/test/wfm/shift-swaps', null, {
      user_id: cashier.user.id,
      to_user_id: owner.user.id,
      outlet_id: outlet,
      scheduled_start: '2025-03-03T01:00:00Z',
      scheduled_end: '2025-03-03T09:00:00Z',
    });
    expect(swap.status).toBe(201);
    render(
      <>
        <DialogHost />
        <NotificationBell />
      </>,
    );
    await until(() => badge() === '1', 'the swap request');
    await openPanel();
    fireEvent.click(within(rowOf('Permintaan tukar shift')).getByText('Tinjau'));

    const modal = () => screen.getByRole('dialog', { name: 'Tinjau Tukar Shift' });
    await until(() => screen.queryByText(/→ tukar ke/) !== null, 'the shift details');
    expect(screen.getByText(`${cashier.user.name} → tukar ke ${owner.user.name}`)).toBeTruthy();

    fireEvent.click(within(modal()).getByText('Tolak'));
    const prompt = await screen.findByRole('dialog', { name: 'Tolak permintaan tukar?' });
    const field = within(prompt).getByPlaceholderText('Contoh: Kedua karyawan dibutuhkan shift itu.');
    fireEvent.change(field, { target: { value: ' ok ' } });
    fireEvent.click(within(prompt).getByText('Konfirmasi'));
    expect(within(prompt).getByRole('alert').textContent).toBe('Minimal 3 karakter');
    fireEvent.change(field, { target: { value: 'Kedua karyawan dibutuhkan' } });
    fireEvent.keyDown(field, { key: 'Enter' });

    await until(() => screen.queryByRole('dialog', { name: 'Tinjau Tukar Shift' }) === null, 'the modal closed');
    const stored = await call('GET', `/wfm/shift/schedule/${swap.data.id}`, manager.access_token);
    expect(stored.data.swap_status).toBe('rejected');
    expect(stored.data.swap_notes).toBe('Kedua karyawan dibutuhkan');
    expect(stored.data.user_id).toBe(cashier.user.id);
    // The requester hears of it.
    const inbox = await call('GET', '/wfm/notifications?limit=30', cashier.access_token);
    expect(inbox.data.data[0]).toMatchObject({
      kind: 'swap_decided',
      title: 'Tukar shift ditolak',
      ref_id: swap.data.id,
    });

    await openPanel();
    fireEvent.click(within(rowOf('Permintaan tukar shift')).getByText('Tinjau'));
    await until(() => screen.queryByText(/Sudah diputuskan sebelumnya/) !== null, 'the read-only notice');
    expect(
      screen.getByText('Status swap: rejected. Sudah diputuskan sebelumnya, tidak bisa diubah lagi.'),
    ).toBeTruthy();
    expect(within(modal()).queryByText('Setujui')).toBeNull();
    expect(within(modal()).queryByText('Tolak')).toBeNull();
  });

  it('an approved swap moves the shift to the colleague', async () => {
    const [outlet] = await outletIds(base, manager.access_token);
    const swap = await call('POST', '/test/wfm/shift-swaps', null, {
      user_id: cashier.user.id,
      to_user_id: owner.user.id,
      outlet_id: outlet,
      scheduled_start: '2025-03-04T01:00:00Z',
      scheduled_end: '2025-03-04T09:00:00Z',
    });
    render(
      <>
        <DialogHost />
        <NotificationBell />
      </>,
    );
    await until(() => badge() === '1', 'the swap request');
    await openPanel();
    fireEvent.click(within(rowOf('Permintaan tukar shift')).getByText('Tinjau'));
    await until(() => screen.queryByText('Setujui') !== null, 'the decision buttons');
    fireEvent.click(screen.getByText('Setujui'));
    const confirm = await screen.findByRole('dialog', { name: 'Setujui permintaan tukar?' });
    expect(confirm.textContent, confirm.textContent ?? '').toContain(
      `${cashier.user.name} tukar shift 2025-03-04 dengan ${owner.user.name}.`,
    );
    fireEvent.click(within(confirm).getByText('Ya, Setujui'));
    await until(() => screen.queryByRole('dialog', { name: 'Tinjau Tukar Shift' }) === null, 'the modal closed');
    const stored = await call('GET', `/wfm/shift/schedule/${swap.data.id}`, manager.access_token);
    expect(stored.data).toMatchObject({ swap_status: 'approved', user_id: owner.user.id });
  });
});

describe('formatRelativeTime', () => {
  const now = Date.parse('2025-03-10T12:00:00Z');
  it.each([
    ['2025-03-10T12:00:30Z', 'baru saja'],
    ['2025-03-10T12:00:05Z', 'baru saja'],
    ['2025-03-10T13:00:00Z', 'baru saja'], // a clock ahead never gives a negative age
    ['2025-03-10T11:58:59Z', '1 menit lalu'],
    ['2025-03-10T09:00:00Z', '3 jam lalu'],
    ['2025-03-04T12:00:01Z', '5 hari lalu'],
    ['2025-03-03T12:00:00Z', '3 Mar'],
  ])('%s reads %s', (at, label) => {
    expect(formatRelativeTime(at, now)).toBe(label);
  });
});
