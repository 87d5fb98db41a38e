// The three ways in, against the real server.
import { createHmac, randomUUID } from 'node:crypto';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { api } from '../cloud/api';
import { AppToaster } from '../ui/app_toaster';
import { answerMatchMedia } from '../test/match_media';
import { useAuthStore } from '../cloud/auth_store';
import { testServer } from '../test/helpers';
import { cleanOrgCode } from './pin_login_form';
import { LoginScreen } from './login_screen';

function show() {
  return render(
    <>
      <LoginScreen />
      <AppToaster />
    </>,
  );
}

async function post(path: string, body: unknown, token?: string): Promise<Record<string, unknown>> {
  const res = await fetch(`${testServer().apiBaseUrl}${path}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: JSON.stringify(body),
  });
  const answer = (await res.json()) as Record<string, unknown>;
  if (!res.ok) throw new Error(`${path}: ${res.status} ${JSON.stringify(answer)}`);
  return answer;
}

function totp(secretBase32: string, at = Date.now()): string {
  const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567';
  let bits = '';
  for (const c of secretBase32.replace(/=+$/, '').toUpperCase())
    bits += alphabet.indexOf(c).toString(2).padStart(5, '0');
  const key = Buffer.from(bits.match(/.{8}/g)!.map((b) => parseInt(b, 2)));
  const counter = Buffer.alloc(8);
  counter.writeBigUInt64BE(BigInt(Math.floor(at / 30_000)));
  const mac = createHmac('sha1', key).update(counter).digest();
  const offset = mac[mac.length - 1] & 0xf;
  return String((mac.readUInt32BE(offset) & 0x7fffffff) % 1_000_000).padStart(6, '0');
}

function pressPin(pin: string) {
  for (const d of pin) fireEvent.click(screen.getByRole('button', { name: d }));
}

// Calls through to the real server; the tests only read what the form sent and got back.
const postSpy = vi.spyOn(api, 'post');
answerMatchMedia();

beforeEach(() => {
  localStorage.clear();
  useAuthStore.setState({ token: null, user: null, orgId: null, hydrated: true });
});
afterEach(cleanup);

describe('PIN sign-in', () => {
  it('keeps only lower-case letters, digits and hyphens in the organisation code', () => {
    expect(cleanOrgCode('Kopi Senja!_2')).toBe('kopisenja2');
    expect(cleanOrgCode('KOPI-senja')).toBe('kopi-senja');
  });

  it('asks for the code, refuses a wrong PIN and signs in with the right one', async () => {
    const { demo } = testServer();
    show();
    fireEvent.click(screen.getByRole('button', { name: 'Lanjut' }));
    expect(await screen.findByText('Kode organisasi wajib diisi')).toBeTruthy();

    fireEvent.change(screen.getByLabelText('Kode Organisasi'), { target: { value: demo.orgSlug.toUpperCase() } });
    expect((screen.getByLabelText('Kode Organisasi') as HTMLInputElement).value).toBe(demo.orgSlug);
    fireEvent.click(screen.getByRole('button', { name: 'Lanjut' }));

    pressPin('000000');
    expect(await screen.findByText('Kode organisasi atau PIN salah')).toBeTruthy();
    await waitFor(() => expect(document.querySelectorAll('[data-filled]')).toHaveLength(0));
    expect(useAuthStore.getState().token).toBeNull();

    pressPin(demo.users.cashier.pin + '9'); // the seventh digit is ignored
    await waitFor(() => expect(useAuthStore.getState().token).not.toBeNull());
    expect(useAuthStore.getState().user?.role_name).toBe('Cashier');
    expect(localStorage.getItem('quilby_last_slug')).toBe(demo.orgSlug);
    expect(await screen.findByText(/Selamat datang, /)).toBeTruthy();
  });

  it('opens on the keypad with a stored code, and goes back to the code field', async () => {
    localStorage.setItem('quilby_last_slug', 'kopi-senja');
    show();
    expect(screen.getByText('Masukkan PIN')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'kopi-senja' }));
    expect((screen.getByLabelText('Kode Organisasi') as HTMLInputElement).value).toBe('kopi-senja');
  });
});

describe('e-mail sign-in', () => {
  it('refuses a wrong password and signs in with the right one', async () => {
    const { demo } = testServer();
    show();
    fireEvent.click(screen.getByRole('button', { name: 'Login dengan email' }));
    fireEvent.change(screen.getByLabelText('Email'), { target: { value: demo.users.owner.email } });
    fireEvent.change(screen.getByLabelText('Password'), { target: { value: 'bukan-password' } });
    fireEvent.click(screen.getByRole('button', { name: 'Masuk' }));
    expect(await screen.findByText('Email atau password salah')).toBeTruthy();
    expect(useAuthStore.getState().token).toBeNull();

    fireEvent.change(screen.getByLabelText('Password'), { target: { value: demo.users.owner.password } });
    fireEvent.click(screen.getByRole('button', { name: 'Masuk' }));
    await waitFor(() => expect(useAuthStore.getState().token).not.toBeNull());
    expect(useAuthStore.getState().user?.email).toBe(demo.users.owner.email);
    expect(localStorage.getItem('quilby_refresh')).toBeTruthy();
  });

  it('asks for the second factor, keeps the step open on a wrong code and accepts a recovery code', async () => {
    const email = `dua-langkah-${randomUUID().slice(0, 8)}@usaha.test`;
    const password = 'rahasia-123';
    const reg = await post('/auth/register', {
      organization_name: 'Usaha Dua Langkah',
      industry_type: 'retail',
      owner_name: 'Sari',
      email,
      password,
      outlet_name: 'Pusat',
    });
    const token = String(reg.access_token);
    const setup = await post('/auth/2fa/setup', {}, token);
    const enabled = await post('/auth/2fa/enable', { code: totp(String(setup.secret)) }, token);
    const recovery = (enabled.recovery_codes as string[])[0];

    show();
    fireEvent.click(screen.getByRole('button', { name: 'Login dengan email' }));
    fireEvent.change(screen.getByLabelText('Email'), { target: { value: email } });
    fireEvent.change(screen.getByLabelText('Password'), { target: { value: password } });
    fireEvent.click(screen.getByRole('button', { name: 'Masuk' }));
    expect(await screen.findByText('Verifikasi 2 Langkah')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Verifikasi' }) as HTMLButtonElement).disabled).toBe(true);

    fireEvent.change(screen.getByLabelText('Kode Authenticator / Pemulihan'), { target: { value: '000000' } });
    fireEvent.click(screen.getByRole('button', { name: 'Verifikasi' }));
    expect(await screen.findByText('Kode 2FA salah')).toBeTruthy();
    expect(screen.getByText('Verifikasi 2 Langkah')).toBeTruthy();

    fireEvent.change(screen.getByLabelText('Kode Authenticator / Pemulihan'), { target: { value: ` ${recovery} ` } });
    fireEvent.click(screen.getByRole('button', { name: 'Verifikasi' }));
    await waitFor(() => expect(useAuthStore.getState().token).not.toBeNull());
    expect(useAuthStore.getState().user?.email).toBe(email);
  });
});

describe('registration', () => {
  function fillBusinessAndAccount(email: string, password: string) {
    fireEvent.click(screen.getByRole('button', { name: 'Daftar gratis' }));
    fireEvent.change(screen.getByLabelText('Nama bisnis *'), { target: { value: '  Warung Baru  ' } });
    fireEvent.change(screen.getByLabelText('Jenis usaha *'), { target: { value: 'retail' } });
    fireEvent.click(screen.getByRole('button', { name: 'Lanjut' }));
    fireEvent.change(screen.getByLabelText('Nama pemilik *'), { target: { value: 'Budi' } });
    fireEvent.change(screen.getByLabelText('Email *'), { target: { value: email } });
    fireEvent.change(screen.getByLabelText('Password * (min 8)'), { target: { value: password } });
  }

  it('stops at a short password, then registers the business and signs its owner in', async () => {
    const email = `baru-${randomUUID().slice(0, 8)}@usaha.test`;
    show();
    fillBusinessAndAccount(email, '1234567');
    fireEvent.click(screen.getByRole('button', { name: 'Lanjut' }));
    expect(await screen.findByText('Password min 8 karakter')).toBeTruthy();

    fireEvent.change(screen.getByLabelText('Password * (min 8)'), { target: { value: '12345678' } });
    fireEvent.click(screen.getByRole('button', { name: 'Lanjut' }));
    fireEvent.change(screen.getByLabelText('Nama outlet *'), { target: { value: 'Cabang Satu' } });
    const submit = screen.getByRole('button', { name: 'Daftar Sekarang' }) as HTMLButtonElement;
    expect(submit.disabled).toBe(true);
    fireEvent.click(screen.getByLabelText('Saya menyetujui'));
    fireEvent.click(submit);
    await waitFor(() => expect(useAuthStore.getState().token).not.toBeNull());
    expect(useAuthStore.getState().user?.email).toBe(email);
    expect(await screen.findByText('Registrasi berhasil!')).toBeTruthy();
    expect(localStorage.getItem('quilby_device')).toMatch(/^[0-9a-f-]{36}$/);
  });

  it('with WhatsApp verification required, refuses to go on until the number is verified', async () => {
    await post('/test/otp/config', { enabled: true });
    try {
      show();
      fillBusinessAndAccount(`wa-${randomUUID().slice(0, 8)}@usaha.test`, 'rahasia-123');
      await screen.findByText('Nomor WhatsApp *');
      fireEvent.click(screen.getByRole('button', { name: 'Lanjut' }));
      expect(await screen.findByText('Verifikasi nomor WhatsApp dulu')).toBeTruthy();

      fireEvent.click(screen.getByRole('button', { name: 'Verifikasi' }));
      expect(await screen.findByText('Isi nomor WhatsApp dulu')).toBeTruthy();

      // An expired code closes the dialog.
      fireEvent.change(screen.getByPlaceholderText('08123456789'), { target: { value: '081234567890' } });
      fireEvent.click(screen.getByRole('button', { name: 'Verifikasi' }));
      await screen.findByText('Verifikasi via WhatsApp');
      const firstId = await lastChallengeId();
      await post(`/test/otp/${firstId}/expire`, {});
      await waitFor(() => expect(screen.queryByText('Verifikasi via WhatsApp')).toBeNull(), { timeout: 8000 });
      expect(screen.getByText('Kode kedaluwarsa, ulangi verifikasi')).toBeTruthy();

      // A verified one locks the number and lets the form go on.
      fireEvent.click(screen.getByRole('button', { name: 'Verifikasi' }));
      await screen.findByText('Verifikasi via WhatsApp');
      const secondId = await lastChallengeId();
      expect(secondId).not.toBe(firstId);
      await post(`/test/otp/${secondId}/verify`, {});
      expect(await screen.findByText(/Terverifikasi/, undefined, { timeout: 8000 })).toBeTruthy();
      expect((screen.getByPlaceholderText('08123456789') as HTMLInputElement).disabled).toBe(true);
      fireEvent.click(screen.getByRole('button', { name: 'Lanjut' }));
      expect(await screen.findByLabelText('Nama outlet *')).toBeTruthy();
    } finally {
      await post('/test/otp/config', { enabled: false });
    }
  }, 30_000);
});

/** The challenge id of the latest verification the form started, from its own request. */
async function lastChallengeId(): Promise<string> {
  const starts = postSpy.mock.calls
    .map((call, i) => ({ path: call[0], result: postSpy.mock.results[i] }))
    .filter((c) => c.path === '/auth/otp/start');
  const last = starts.at(-1);
  if (!last) throw new Error('no verification was started');
  const res = (await last.result.value) as { data: { challenge_id: string } };
  return res.data.challenge_id;
}
