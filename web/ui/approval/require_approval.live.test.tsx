import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { setApiBaseUrl } from '../../cloud/base_url';
import { signIn, type SignedIn, testServer, until } from '../../test/helpers';
import { startServer } from '../../test/server_process';
import { useAuthStore } from '../../cloud/auth_store';
import type { User } from '../../cloud/entities';
import { AppToaster } from '../app_toaster';
import { APPROVAL_POLL_MS } from './approval_gate_modal';
import { requireApproval } from './require_approval';
import { APPROVAL_SURFACE_TABLE, APPROVAL_SURFACES } from '../../shared/approval/surfaces';

let base: string;
let owner: SignedIn;
let cashier: SignedIn;

async function call(path: string, token: string, body?: unknown): Promise<{ status: number; data: any }> {
  const res = await fetch(`${base}${path}`, {
    method: body === undefined ? 'GET' : 'POST',
    headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return { status: res.status, data: await res.json().catch(() => null) };
}

function signInAs(session: SignedIn, user: Partial<User> = {}) {
  localStorage.clear();
  useAuthStore.getState().setAuth(session.access_token, session.refresh_token, { ...session.user, ...user });
}

function gate(): HTMLElement | null {
  return document.querySelector('[role="dialog"][data-state]');
}

async function gateIn(state: string) {
  await until(() => gate()?.getAttribute('data-state') === state, `the gate in state ${state}`);
}

function pinFields(): HTMLInputElement[] {
  return screen.getAllByLabelText(/^Digit PIN/) as HTMLInputElement[];
}

function typePin(pin: string) {
  pinFields().forEach((field, i) => fireEvent.change(field, { target: { value: pin[i] } }));
}

/** The cashier's open request for the surface, as the owner sees it. */
async function pendingRequestId(surface: string): Promise<string> {
  const list = await call('/pin-approval?status=pending', owner.access_token);
  const found = (list.data.data as { id: string; surface: string }[]).find((r) => r.surface === surface);
  if (!found) throw new Error(`no pending request for ${surface}`);
  return found.id;
}

async function askRemotely(surface: string, action: string): Promise<{ answer: Promise<boolean>; id: string }> {
  const answer = requireApproval({ surface, action });
  await gateIn('needs_pin');
  fireEvent.click(screen.getByRole('button', { name: /Minta Persetujuan Jarak Jauh/ }));
  await gateIn('waiting');
  return { answer, id: await pendingRequestId(surface) };
}

async function nextPoll() {
  // The gate starts polling in an effect after it shows "waiting"; let that run first.
  await act(async () => {});
  await act(async () => {
    vi.advanceTimersByTime(APPROVAL_POLL_MS);
  });
}

beforeAll(async () => {
  // jsdom has no matchMedia; the toast container asks it about reduced motion.
  window.matchMedia ??= (query: string) =>
    ({ matches: false, media: query, addEventListener() {}, removeEventListener() {} }) as unknown as MediaQueryList;
  base = testServer().apiBaseUrl;
  owner = await signIn(base, 'owner');
  cashier = await signIn(base, 'cashier');
});

afterEach(() => {
  // Whatever is still open answers false.
  fireEvent.keyDown(document, { key: 'Escape' });
  vi.useRealTimers();
});

describe('the surface table', () => {
  it('has its 34 rows and every surface once', () => {
    expect(APPROVAL_SURFACE_TABLE).toHaveLength(34);
    expect(new Set(APPROVAL_SURFACES).size).toBe(APPROVAL_SURFACES.length);
    expect(APPROVAL_SURFACES).toContain('outlets.create');
  });
});

describe('requireApproval', () => {
  it.each([
    ['role Owner', { role_name: 'Owner' }, true],
    ['role HR with blanks around it', { role_name: '  HR ' }, true],
    ['role owner in lower case', { role_name: 'owner' }, false],
    ['admin.all as a list', { role_name: 'Cashier', permissions: ['pos.sell', 'admin.all'] }, true],
    ['admin.all as JSON text', { role_name: 'Cashier', permissions: '["admin.all"]' }, true],
    ['text that is not JSON', { role_name: 'Cashier', permissions: 'admin.all' }, false],
  ])('%s: passes at once = %s', async (_name, user: Partial<User>, passes) => {
    signInAs(cashier, user);
    const answer = requireApproval({ surface: 'products.delete', action: 'menghapus produk permanen' });
    if (passes) {
      await expect(answer).resolves.toBe(true);
      expect(gate()).toBeNull();
    } else {
      await until(() => gate() !== null, 'the gate dialog');
      fireEvent.keyDown(document, { key: 'Escape' });
      await expect(answer).resolves.toBe(false);
      expect(gate()).toBeNull();
    }
  });

  it('a wrong PIN clears the fields and shows the server text; the right PIN passes', async () => {
    signInAs(cashier);
    const answer = requireApproval({ surface: 'inventory.adjust', action: 'menyesuaikan stok' });
    await gateIn('needs_pin');
    expect(screen.getByText(/untuk menyesuaikan stok perlu PIN Owner \/ Manager\./)).toBeTruthy();
    await until(() => document.activeElement === pinFields()[0], 'the first PIN field focused');

    typePin('000000');
    await until(() => screen.queryByRole('alert') !== null, 'the refusal');
    expect(screen.getByRole('alert').textContent).toBe('PIN salah');
    expect(pinFields().map((f) => f.value)).toEqual(['', '', '', '', '', '']);

    typePin(testServer().demo.users.owner.pin);
    await expect(answer).resolves.toBe(true);
    expect(gate()).toBeNull();
  });

  it('a pasted PIN with dashes submits its six digits', async () => {
    signInAs(cashier);
    const answer = requireApproval({ surface: 'products.save', action: 'menyimpan produk' });
    await gateIn('needs_pin');
    const pin = testServer().demo.users.manager.pin;
    fireEvent.paste(pinFields()[0], {
      clipboardData: { getData: () => `${pin.slice(0, 2)}-${pin.slice(2, 4)}-${pin.slice(4)}` },
    });
    await expect(answer).resolves.toBe(true);
  });

  it('a remote approval lets the waiting gate through', async () => {
    signInAs(cashier);
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    const { answer, id } = await askRemotely('promotions.delete', 'menghapus promosi');
    expect(screen.getByText(/Permintaan untuk menghapus promosi sudah dikirim/)).toBeTruthy();

    await nextPoll(); // still pending: nothing changes
    expect(gate()?.getAttribute('data-state')).toBe('waiting');

    expect((await call(`/pin-approval/${id}/approve`, owner.access_token, {})).status).toBe(200);
    await nextPoll();
    await expect(answer).resolves.toBe(true);
    expect(gate()).toBeNull();
  });

  it('an approval given after the user stopped waiting passes the next try of the same action', async () => {
    signInAs(cashier);
    const { answer, id } = await askRemotely('whatsapp.settings', 'mengubah pengaturan WhatsApp');
    fireEvent.click(screen.getByRole('button', { name: 'Tutup & Lanjutkan Nanti' }));
    await expect(answer).resolves.toBe(false);

    await call(`/pin-approval/${id}/approve`, owner.access_token, {});
    await expect(
      requireApproval({ surface: 'whatsapp.settings', action: 'mengubah pengaturan WhatsApp' }),
    ).resolves.toBe(true);
    // Used up: a third try asks again.
    const third = requireApproval({ surface: 'whatsapp.settings', action: 'mengubah pengaturan WhatsApp' });
    await gateIn('needs_pin');
    fireEvent.click(screen.getByRole('button', { name: 'Tutup' }));
    await expect(third).resolves.toBe(false);
  });

  it.each([
    ['with a reason', { reason: 'Stok sedang diaudit' }, 'Alasan: "Stok sedang diaudit"'],
    ['without one', {}, null],
  ])('a rejection %s shows the verdict and answers false', async (_name, body, reasonLine) => {
    signInAs(cashier);
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    const { answer, id } = await askRemotely('settings.receipt.save', 'menyimpan template struk');
    await call(`/pin-approval/${id}/reject`, owner.access_token, body);
    await nextPoll();
    await gateIn('rejected');
    expect(screen.getByText('Owner/Manager menolak permintaan untuk menyimpan template struk.')).toBeTruthy();
    expect(screen.queryByText(/^Alasan:/)?.textContent ?? null).toBe(reasonLine);
    fireEvent.click(screen.getAllByRole('button', { name: 'Tutup' }).at(-1)!);
    await expect(answer).resolves.toBe(false);
  });

  it('a request that expires ends the wait with false and says why', async () => {
    // Its own server: moving the clock 31 minutes must not touch other files' sessions.
    const own = await startServer();
    try {
      setApiBaseUrl(own.apiBaseUrl);
      const ownCashier = await signIn(own.apiBaseUrl, 'cashier');
      render(<AppToaster />);
      signInAs(ownCashier);
      vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
      const answer = requireApproval({ surface: 'outlets.update', action: 'menyimpan perubahan outlet' });
      await gateIn('needs_pin');
      fireEvent.click(screen.getByRole('button', { name: /Minta Persetujuan Jarak Jauh/ }));
      await gateIn('waiting');
      await fetch(`${own.apiBaseUrl}/test/clock/advance`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ seconds: 31 * 60 }),
      });
      await nextPoll();
      await expect(answer).resolves.toBe(false);
      expect(gate()).toBeNull();
      await until(
        () => screen.queryByText('Permintaan persetujuan kedaluwarsa. Ajukan lagi bila masih perlu.') !== null,
        'the toast',
      );
    } finally {
      setApiBaseUrl(base);
      await own.stop();
    }
    // Starting a server of its own takes a few seconds on a busy machine.
  }, 30_000);

  it('a request cancelled by its requester ends the wait with false and says why', async () => {
    render(<AppToaster />);
    signInAs(cashier);
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    const { answer, id } = await askRemotely('outlets.update', 'menyimpan perubahan outlet');
    await call(`/pin-approval/${id}/cancel`, cashier.access_token, {});
    await nextPoll();
    await expect(answer).resolves.toBe(false);
    await until(() => screen.queryByText('Permintaan persetujuan dibatalkan.') !== null, 'the toast');
  }, 15_000);

  it('a second gate replaces the first, which answers false', async () => {
    signInAs(cashier);
    const first = requireApproval({ surface: 'products.activate', action: 'mengaktifkan produk' });
    await gateIn('needs_pin');
    const second = requireApproval({ surface: 'products.activate', action: 'mengaktifkan produk' });
    await expect(first).resolves.toBe(false);
    expect(document.querySelectorAll('[role="dialog"][data-state]')).toHaveLength(1);
    fireEvent.mouseDown(screen.getByTestId('approval-backdrop'));
    await expect(second).resolves.toBe(false);
  });
});

beforeEach(() => {
  document.body.innerHTML = '';
});
