// The settings page against a real server of its own: which tabs each user gets, and each
// save seen where it acts (the profile and the menu, the gate's PIN, the sign-in's second step,
// the checkout's methods, a sale's points, a free sale over the limit, the shop's QRIS).
import { createHmac } from 'node:crypto';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeAll, describe, expect, it } from 'vitest';
import { useAuthStore } from '../../cloud/auth_store';
import { setApiBaseUrl } from '../../cloud/base_url';
import type { Outlet, User } from '../../cloud/entities';
import { getRecentErrors } from '../../cloud/error_log';
import { enabledModules, isMenuItemVisible, normaliseRole, parsePermissions } from '../../shared/menu_rules';
import { freePort, signIn, type SignedIn, testServer } from '../../test/helpers';
import { useOwnServer } from '../../test/own_server';
import { AppToaster } from '../../ui/app_toaster';
import { SettingsPage } from './settings_page';

const own = useOwnServer();
let base = '';
let outlets: Outlet[] = [];
let manager: SignedIn;

interface Answer {
  status: number;
  data: Record<string, unknown>;
}

async function request(token: string, path: string, method = 'GET', body?: unknown, outlet?: string): Promise<Answer> {
  const headers: Record<string, string> = { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' };
  if (outlet) headers['X-Outlet-ID'] = outlet;
  const res = await fetch(`${base}${path}`, {
    method,
    headers,
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return { status: res.status, data: (await res.json().catch(() => ({}))) as Record<string, unknown> };
}

/** The page as `session` sees it, with the user's fields overridden where a case needs it. */
function showAs(session: SignedIn, user: Partial<User> = {}, outletIndex = 0) {
  localStorage.clear();
  useAuthStore.getState().setAuth(session.access_token, session.refresh_token, { ...session.user, ...user });
  useAuthStore.getState().setOutlets(outlets);
  useAuthStore.getState().selectOutlet(outlets[outletIndex].id);
  render(
    <>
      <SettingsPage />
      <AppToaster />
    </>,
  );
}

const openTab = (id: string) => fireEvent.click(document.querySelector(`[data-tab="${id}"]`)!);
const tabIds = () => [...document.querySelectorAll('[data-tab]')].map((t) => t.getAttribute('data-tab'));
const toastText = (text: string | RegExp) => screen.findByText(text, undefined, { timeout: 5_000 });
const button = (name: string | RegExp) => screen.getByRole('button', { name }) as HTMLButtonElement;

function typeDigits(label: string, pin: string) {
  const fields = screen.getAllByLabelText(new RegExp(`^${label} \\d$`)) as HTMLInputElement[];
  fields.forEach((f, i) => fireEvent.change(f, { target: { value: pin[i] ?? '' } }));
}

// RFC 6238 as an authenticator app computes it.
function totp(secret: string, step: number): string {
  const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567';
  let bits = '';
  for (const c of secret.replace(/=+$/, '')) bits += alphabet.indexOf(c).toString(2).padStart(5, '0');
  const key = Buffer.from(bits.match(/.{8}/g)!.map((b) => parseInt(b, 2)));
  const counter = Buffer.alloc(8);
  counter.writeBigUInt64BE(BigInt(step));
  const mac = createHmac('sha1', key).update(counter).digest();
  const offset = mac[mac.length - 1] & 0xf;
  return String((mac.readUInt32BE(offset) & 0x7fffffff) % 1_000_000).padStart(6, '0');
}

async function serverStep(): Promise<number> {
  const clock = (await (await fetch(`${base}/test/clock`)).json()) as { now_ms: number };
  return Math.floor(clock.now_ms / 30_000);
}

beforeAll(async () => {
  base = own.server.apiBaseUrl;
  outlets = (await own.call<{ data: Outlet[] }>('/outlets')).data;
  manager = await signIn(base, 'manager');
});

describe('who sees which tab', () => {
  const owners = ['comp', 'modul', 'pin'];
  it.each([
    { who: 'the Owner', as: 'owner', user: {}, owner: true, twoFactor: true },
    {
      who: 'an "owner" in lower case',
      as: 'owner',
      user: { role_name: 'owner', permissions: [] },
      owner: false,
      twoFactor: false,
    },
    { who: 'the Manager', as: 'manager', user: {}, owner: false, twoFactor: false },
    {
      who: 'a holder of admin.all',
      as: 'manager',
      user: { permissions: '["admin.all"]' },
      owner: false,
      twoFactor: true,
    },
  ] as { who: string; as: 'owner' | 'manager'; user: Partial<User>; owner: boolean; twoFactor: boolean }[])(
    '$who',
    async ({ as, user, owner, twoFactor }) => {
      showAs(as === 'owner' ? own.owner : manager, user);
      const tabs = tabIds();
      for (const id of owners) expect(tabs.includes(id)).toBe(owner);
      expect(tabs.includes('2fa')).toBe(twoFactor);
      expect(tabs).toContain('offline');
      expect(document.querySelector('[data-tab-panel]')?.getAttribute('data-tab-panel')).toBe('appearance');
    },
  );
});

describe('modules', () => {
  it('saves the food-service switch and the profile and the menu follow', async () => {
    showAs(own.owner);
    openTab('modul');
    const toggle = screen.getByRole('switch', { name: 'Mode F&B (Restoran/Kafe)' }) as HTMLInputElement;
    expect(toggle.checked).toBe(true);
    expect(button('Simpan').disabled).toBe(true);
    fireEvent.click(toggle);
    fireEvent.click(button('Simpan'));
    await toastText('Modul disimpan — menu & kasir menyesuaikan');
    const me = await request(own.owner.access_token, '/users/me');
    expect(me.data.enabled_modules).toEqual([]);
    const user = useAuthStore.getState().user;
    expect(enabledModules(user)).toEqual([]);
    const tables = { id: 'tables', label: 'Meja (F&B)', icon: () => null, module: 'fnb' } as never;
    expect(
      isMenuItemVisible(
        tables,
        normaliseRole(user?.role_name),
        parsePermissions(user?.permissions),
        enabledModules(user),
      ),
    ).toBe(false);
    await waitFor(() => expect(button('Simpan').disabled).toBe(true));
    await own.call('/settings/modules', 'PUT', { enabled_modules: ['fnb'] });
  });
});

describe('the owner PIN', () => {
  it('is removed, set after a mismatch, changed after a wrong old PIN, and approves with the new one', async () => {
    const security = '246810';
    showAs(own.owner);
    openTab('pin');
    await screen.findByText('PIN sudah aktif');
    fireEvent.click(button('Hapus PIN'));
    typeDigits('Masukkan PIN saat ini untuk konfirmasi', security);
    fireEvent.click(button('Hapus PIN'));
    await toastText('PIN berhasil dihapus');
    await screen.findByText('Belum ada PIN');

    fireEvent.click(button('Atur PIN Baru'));
    typeDigits('Masukkan PIN baru \\(6 digit\\)', '111111');
    fireEvent.click(button('Lanjut'));
    typeDigits('Konfirmasi PIN baru', '222222');
    fireEvent.click(button('Simpan PIN'));
    expect(screen.getByRole('alert').textContent).toBe('PIN tidak cocok');
    const again = screen.getAllByLabelText(/^Masukkan PIN baru \(6 digit\) \d$/) as HTMLInputElement[];
    expect(again.map((f) => f.value).join('')).toBe('');
    typeDigits('Masukkan PIN baru \\(6 digit\\)', '135799');
    fireEvent.click(button('Lanjut'));
    typeDigits('Konfirmasi PIN baru', '135799');
    fireEvent.click(button('Simpan PIN'));
    await toastText('PIN berhasil diatur!');

    fireEvent.click(await screen.findByRole('button', { name: 'Ubah PIN' }));
    typeDigits('Masukkan PIN lama', '000000');
    typeDigits('Masukkan PIN baru', '246802');
    typeDigits('Konfirmasi PIN baru', '246802');
    fireEvent.click(button('Simpan'));
    await waitFor(() => expect(screen.getByRole('alert').textContent).toBe('PIN salah'), { timeout: 5_000 });
    typeDigits('Masukkan PIN lama', '135799');
    fireEvent.click(button('Simpan'));
    await toastText('PIN berhasil diubah!');

    const cashier = await signIn(base, 'cashier');
    expect((await request(cashier.access_token, '/verify-owner-pin', 'POST', { pin: '246802' })).status).toBe(200);
    expect((await request(cashier.access_token, '/verify-owner-pin', 'POST', { pin: '135799' })).status).toBe(422);
    // The typed PINs went nowhere but the requests.
    const kept = JSON.stringify(getRecentErrors()) + JSON.stringify({ ...localStorage });
    for (const pin of ['000000', '135799', '246802', security]) expect(kept).not.toContain(pin);
  });
});

describe('two-factor sign-in', () => {
  it('is enabled with a computed code, asked at sign-in, and disabled by a recovery code used once', async () => {
    showAs(manager, { permissions: ['admin.all'] });
    openTab('2fa');
    fireEvent.click(await screen.findByRole('button', { name: 'Aktifkan 2FA' }));
    const key = (await screen.findByText(/^[A-Z2-7]{32}$/)).textContent!;
    expect(document.querySelector('[data-2fa="setup"] svg')).not.toBeNull();
    fireEvent.change(screen.getByLabelText('Kode authenticator'), { target: { value: '000000' } });
    fireEvent.click(button('Verifikasi & Aktifkan'));
    await waitFor(() => expect(screen.getByRole('alert').textContent).toBe('Kode salah'), { timeout: 5_000 });
    fireEvent.change(screen.getByLabelText('Kode authenticator'), {
      target: { value: ` ${totp(key, await serverStep())} ` },
    });
    fireEvent.click(button('Verifikasi & Aktifkan'));
    await toastText('2FA berhasil diaktifkan');
    const codes = [...document.querySelectorAll('[data-recovery-code]')].map((c) => c.textContent!);
    expect(codes).toHaveLength(10);

    const { demo } = testServer();
    const login = async () =>
      (await (
        await fetch(`${base}/auth/login`, {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify({ email: demo.users.manager.email, password: demo.users.manager.password }),
        })
      ).json()) as { two_factor_required?: boolean; pending_token?: string };
    expect((await login()).two_factor_required).toBe(true);

    fireEvent.click(button('Selesai'));
    fireEvent.click(await screen.findByRole('button', { name: 'Nonaktifkan 2FA' }));
    fireEvent.change(screen.getByLabelText('Kode authenticator atau pemulihan'), { target: { value: codes[0] } });
    fireEvent.click(button('Nonaktifkan'));
    await toastText('2FA dinonaktifkan');
    expect((await login()).two_factor_required).toBeFalsy();

    // On again with a new key: the old recovery code is no longer one.
    const token = manager.access_token;
    const setup = await request(token, '/auth/2fa/setup', 'POST', {});
    const secret = String(setup.data.secret);
    const step = await serverStep();
    expect((await request(token, '/auth/2fa/enable', 'POST', { code: totp(secret, step) })).status).toBe(200);
    const pending = await login();
    const refused = await fetch(`${base}/auth/2fa/verify`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ pending_token: pending.pending_token, code: codes[0] }),
    });
    expect(refused.status).toBe(422);
    expect((await request(token, '/auth/2fa/disable', 'POST', { code: totp(secret, step + 1) })).status).toBe(200);

    const kept = JSON.stringify(getRecentErrors()) + JSON.stringify({ ...localStorage });
    for (const secretText of [key, secret, ...codes]) expect(kept).not.toContain(secretText);
  });
});

describe('a tab whose load failed', () => {
  it.each([
    { tab: 'receipt', save: 'Simpan Perubahan', loaded: 'Nama toko' },
    { tab: 'payment', save: 'Simpan Perubahan', loaded: 'Tunai' },
    { tab: 'loyalty', save: 'Simpan', loaded: 'Program Loyalty' },
    { tab: 'comp', save: 'Simpan', loaded: 'Wajib PIN Manager' },
  ])('$tab shows the failure and saves nothing until a load succeeds', async ({ tab, save, loaded }) => {
    setApiBaseUrl(`http://127.0.0.1:${await freePort()}/api/v1`);
    showAs(own.owner);
    openTab(tab);
    await waitFor(() => expect(document.querySelector('[data-load-state="failed"]')).not.toBeNull(), {
      timeout: 5_000,
    });
    expect(button(save).disabled).toBe(true);
    expect(screen.queryByLabelText(loaded)).toBeNull();
    setApiBaseUrl(base);
    fireEvent.click(button(/Muat ulang/));
    await screen.findByLabelText(loaded, undefined, { timeout: 5_000 });
    expect(button(save).disabled).toBe(false);
  });
});

describe('business settings where they act', () => {
  it('the payment methods of the second outlet make its checkout list', async () => {
    showAs(own.owner, {}, 1);
    openTab('payment');
    await screen.findByLabelText('Tunai', undefined, { timeout: 5_000 });
    for (const m of ['Tunai', 'QRIS', 'GoPay', 'ShopeePay', 'BCA Virtual Account', 'BNI Virtual Account']) {
      const sw = screen.getByRole('switch', { name: m }) as HTMLInputElement;
      if (sw.checked) fireEvent.click(sw);
    }
    for (const m of ['BRI Virtual Account', 'Mandiri Virtual Account', 'Kartu Debit (EDC)', 'Kartu Kredit (EDC)'])
      fireEvent.click(screen.getByRole('switch', { name: m }));
    fireEvent.click(button('Simpan Perubahan'));
    await toastText('Minimal 1 metode');
    fireEvent.click(screen.getByRole('switch', { name: 'Tunai' }));
    fireEvent.click(screen.getByRole('switch', { name: 'GoPay' }));
    fireEvent.click(screen.getByRole('switch', { name: 'Kartu Debit (EDC)' }));
    fireEvent.click(button('Simpan Perubahan'));
    await toastText('Disimpan');
    const list = await request(own.owner.access_token, '/payments/methods', 'GET', undefined, outlets[1].id);
    expect((list.data.methods as { id: string }[]).map((m) => m.id)).toEqual([
      'cash',
      'ewallet_gopay',
      'edc_debit',
      'edc_gpn',
      'credit',
    ]);
    const main = await request(own.owner.access_token, '/payments/methods', 'GET', undefined, outlets[0].id);
    expect((main.data.methods as unknown[]).length).toBeGreaterThan(5);
  });

  it("the loyalty rate decides a sale's points", async () => {
    showAs(own.owner);
    openTab('loyalty');
    const rate = (await screen.findByLabelText('Setiap Rp berapa = 1 poin', undefined, {
      timeout: 5_000,
    })) as HTMLInputElement;
    fireEvent.change(rate, { target: { value: '2000' } });
    fireEvent.click(button('Simpan'));
    await toastText('Disimpan');

    const token = own.owner.access_token;
    const outlet = outlets[0].id;
    const customer = ((await request(token, '/customers?search=Andi')).data.data as { id: string }[])[0].id;
    const before = Number(
      (await request(token, `/loyalty/balance/${customer}`, 'GET', undefined, outlet)).data.current_balance,
    );
    const stock = (await request(token, `/inventory?outlet_id=${outlet}`, 'GET', undefined, outlet)).data.data as {
      variant_id: string;
    }[];
    const sale = await request(
      token,
      '/transactions',
      'POST',
      { order_type: 'takeaway', customer_id: customer },
      outlet,
    );
    const line = await request(
      token,
      `/transactions/${String(sale.data.id)}/items`,
      'POST',
      { variant_id: stock[0].variant_id, quantity: 2 },
      outlet,
    );
    expect((await request(token, `/transactions/${String(sale.data.id)}/complete`, 'POST', {}, outlet)).status).toBe(
      200,
    );
    const after = Number(
      (await request(token, `/loyalty/balance/${customer}`, 'GET', undefined, outlet)).data.current_balance,
    );
    expect(after - before).toBe(Math.floor(Number(line.data.total) / 2000));
  });

  it('the complimentary limits refuse a free sale over them', async () => {
    showAs(own.owner);
    openTab('comp');
    await screen.findByLabelText('Maks. per transaksi (Rp)', undefined, { timeout: 5_000 });
    fireEvent.change(screen.getByLabelText('ID kategori'), { target: { value: 'Tamu Bisnis' } });
    fireEvent.change(screen.getByLabelText('Label kategori'), { target: { value: 'Tamu bisnis' } });
    fireEvent.click(button('+ Tambah'));
    expect(document.querySelector('[data-category="tamu_bisnis"]')).not.toBeNull();
    fireEvent.change(screen.getByLabelText('Maks. per transaksi (Rp)'), { target: { value: '-5' } });
    fireEvent.click(button('Simpan'));
    await toastText('Limit harus angka non-negatif');
    fireEvent.change(screen.getByLabelText('Maks. per transaksi (Rp)'), { target: { value: '1000' } });
    fireEvent.click(button('Simpan'));
    await toastText('Pengaturan comp disimpan');
    const stored = await own.call<Record<string, unknown>>('/transactions/complimentary/settings');
    expect(stored.max_per_txn_amount).toBe(1000);
    expect(stored.max_per_shift).toBe(-1);
    expect((stored.categories as { id: string }[]).map((c) => c.id)).toContain('tamu_bisnis');

    const token = own.owner.access_token;
    const outlet = outlets[0].id;
    const stock = (await request(token, `/inventory?outlet_id=${outlet}`, 'GET', undefined, outlet)).data.data as {
      variant_id: string;
    }[];
    const sale = await request(token, '/transactions', 'POST', { order_type: 'takeaway' }, outlet);
    await request(
      token,
      `/transactions/${String(sale.data.id)}/items`,
      'POST',
      { variant_id: stock[0].variant_id, quantity: 1 },
      outlet,
    );
    const marked = await request(
      token,
      `/transactions/${String(sale.data.id)}/complimentary`,
      'POST',
      { comp_category: 'tamu_bisnis', approver_pin: '135790' },
      outlet,
    );
    expect(marked.status).toBe(422);
    expect(String(marked.data.error)).toContain('per transaksi');
  });
});

describe('the shop QRIS', () => {
  const png = Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d]);
  const choose = (file: File) => fireEvent.change(screen.getByLabelText('File QRIS'), { target: { files: [file] } });
  const qrisOf = (outletId: string) => request(own.owner.access_token, `/settings/qris-toko?outlet_id=${outletId}`);

  it('uploads for the outlet chosen in the tab, and refuses what the server would not take', async () => {
    // Not exempt from the gate, so a gate that opened would show.
    showAs(manager, { role_name: 'Supervisor' });
    openTab('qris');
    fireEvent.change(await screen.findByLabelText('Outlet'), { target: { value: outlets[1].id } });
    await screen.findByText('Belum ada QRIS', undefined, { timeout: 5_000 });

    choose(new File([new Uint8Array(6 * 1024 * 1024)], 'besar.png', { type: 'image/png' }));
    await toastText('Maks 5MB');
    expect(document.querySelector('[role="dialog"]')).toBeNull();

    // From here the manager passes the gate as the role does.
    useAuthStore.setState((s) => ({ user: s.user && { ...s.user, role_name: 'Manager' } }));
    choose(new File(['bukan gambar'], 'qris.png', { type: 'image/png' }));
    await toastText(/Format file harus/);

    choose(new File([png], 'qris.png', { type: 'image/png' }));
    await toastText('QRIS berhasil diupload');
    await waitFor(() => expect(document.querySelector('[data-qris="shown"] img')).not.toBeNull());
    const second = await qrisOf(outlets[1].id);
    expect(second.data.has_qris).toBe(true);
    const served = await fetch(`${own.server.origin}${String(second.data.image_url)}`);
    expect(new Uint8Array(await served.arrayBuffer())).toEqual(png);
    const first = await qrisOf(outlets[0].id);
    expect(String(first.data.image_url)).toMatch(new RegExp(`^/uploads/qris/${outlets[0].id}`));

    fireEvent.click(button('Hapus'));
    const dialog = await screen.findByRole('alertdialog');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Ya, hapus' }));
    await toastText('QRIS dihapus');
    expect((await qrisOf(outlets[1].id)).data.has_qris).toBe(false);
    expect((await qrisOf(outlets[0].id)).data.has_qris).toBe(true);
  });
});
