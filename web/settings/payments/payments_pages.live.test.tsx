// The payment pages against the real server: registering at the gateway and the account's
// steps, the reconciliation of charges paid through the test control at Jakarta times, and
// refunds from the transaction list.
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { gatewayCharge, moveGatewayAccount, setServerClock } from '../../test/gateway_charges';
import { outletIds, type SignedIn } from '../../test/helpers';
import { useOwnServer } from '../../test/own_server';
import { OnboardingPage } from './onboarding_page';
import { ReconciliationPage } from './reconciliation_page';
import { TransactionsPage } from './transactions_page';

// A server of its own: its clock, accounts and refunds are this file's. What a test makes there
// stays, so a test that ran once cannot run again on the same server: those do not retry.
const own = useOwnServer();
const ONCE = { retry: 0 };

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function registerOrganisation(name: string, email: string): Promise<SignedIn> {
  const res = await fetch(`${own.server.apiBaseUrl}/auth/register`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({
      organization_name: name,
      industry_type: 'fnb',
      owner_name: `Pemilik ${name}`,
      email,
      password: 'rahasia-panjang',
      outlet_name: 'Cabang Utama',
    }),
  });
  expect(res.status).toBe(201);
  return (await res.json()) as SignedIn;
}

async function pusat(): Promise<string> {
  return (await outletIds(own.server.apiBaseUrl, own.owner.access_token))[0];
}

describe('digital-payment onboarding', () => {
  it(
    'registers a new business, follows the verification and shows the dashboard link only while the owner must act',
    ONCE,
    async () => {
      const shop = await registerOrganisation('Kedai Baru', 'owner@kedaibaru.test');
      const [outlet] = await outletIds(own.server.apiBaseUrl, shop.access_token);
      // Not live: its charges are refused before anything is made.
      const early = await fetch(`${own.server.apiBaseUrl}/xendit-pos/payments`, {
        method: 'POST',
        headers: { Authorization: `Bearer ${shop.access_token}`, 'Content-Type': 'application/json' },
        body: JSON.stringify({ outlet_id: outlet, pos_transaction_id: 'any', payment_method: 'QRIS', amount: 10_000 }),
      });
      expect(early.status).toBe(409);
      expect(((await early.json()) as { error?: string }).error).toMatch(/belum aktif/);

      own.signInAs(shop);
      render(<OnboardingPage />);
      // The server's 404 is the registration form, not an error.
      expect(await screen.findByRole('heading', { name: 'Daftar Akun Pembayaran' })).toBeTruthy();
      fireEvent.change(screen.getByLabelText(/Email Bisnis Anda/), { target: { value: 'owner@kedaibaru.test' } });
      fireEvent.click(screen.getByRole('button', { name: 'Daftar Pembayaran Digital' }));
      expect((await screen.findByRole('alert')).textContent).toBe('Email dan nama bisnis wajib diisi');
      const unregistered = await fetch(`${own.server.apiBaseUrl}/xendit-pos/sub-account`, {
        headers: { Authorization: `Bearer ${shop.access_token}` },
      });
      expect(unregistered.status).toBe(404);

      fireEvent.change(screen.getByLabelText(/Nama Bisnis/), { target: { value: '  Kedai Baru Sejahtera ' } });
      fireEvent.click(screen.getByRole('button', { name: 'Daftar Pembayaran Digital' }));
      expect((await screen.findByRole('status')).textContent).toBe(
        'Berhasil! Xendit mengirim link verifikasi ke owner@kedaibaru.test.',
      );
      // Four seconds later the status is read again.
      const card = await screen.findByTestId('onboarding-status', {}, { timeout: 8_000 });
      expect(card.dataset.status).toBe('INVITED');
      expect(within(card).getByText('Cek email Anda dari Xendit')).toBeTruthy();
      expect(within(card).getByText('Kedai Baru Sejahtera')).toBeTruthy();
      const link = within(card).getByRole('link', { name: 'Buka Xendit Dashboard →' });
      expect(link.getAttribute('href')).toBe(__GATEWAY_DASHBOARD_URL__);
      expect(within(card).getByText(new RegExp(__GATEWAY_SENDER__.replace(/\./g, '\\.')))).toBeTruthy();
      const opened = vi.spyOn(window, 'open').mockReturnValue(null);
      fireEvent.click(link);
      await waitFor(() =>
        expect(opened).toHaveBeenCalledWith(__GATEWAY_DASHBOARD_URL__, '_blank', 'noopener,noreferrer'),
      );

      const steps: [string, string, boolean][] = [
        ['AWAITING_DOCS', 'Lengkapi dokumen KYC', true],
        ['PENDING_VERIFICATION', 'Sedang direview Xendit', false],
        ['SUSPENDED', 'Akun Disuspend', true],
        ['LIVE', 'Pembayaran Digital Aktif!', false],
      ];
      for (const [status, title, blocking] of steps) {
        await moveGatewayAccount(own.server.apiBaseUrl, shop.user.org_id, status);
        fireEvent.click(screen.getByRole('button', { name: 'Refresh status' }));
        const now = await screen.findByText(title);
        const shown = now.closest('[data-testid="onboarding-status"]') as HTMLElement;
        expect(within(shown).queryByRole('link', { name: 'Buka Xendit Dashboard →' }) !== null).toBe(blocking);
      }
      expect(screen.getByTestId('fee-table').dataset.highlighted).toBe('true');
    },
  );

  it('shows the demo’s live account in green with the fee table highlighted', async () => {
    own.signInAs(own.owner);
    render(<OnboardingPage />);
    const card = await screen.findByTestId('onboarding-status');
    expect(card.dataset.status).toBe('LIVE');
    expect(card.className).toMatch(/green/);
    expect(within(card).getByText('Aktif')).toBeTruthy();
    expect(within(card).queryByRole('link')).toBeNull();
    expect(screen.getByTestId('fee-table').dataset.highlighted).toBe('true');
  });
});

describe('payment reconciliation', () => {
  it('takes "today" in Jakarta at 00:30 there, and "7 hari" on 10 March', ONCE, async () => {
    const base = own.server.apiBaseUrl;
    const token = own.owner.access_token;
    const outlet = await pusat();
    // 23:00 on 3 March in Jakarta, outside the week; 00:30 on 4 March, inside it.
    await setServerClock(base, '2025-03-03T16:00:00Z');
    await gatewayCharge(base, token, outlet, 'QRIS', { amount: 7_000 });
    await setServerClock(base, '2025-03-03T17:30:00Z');
    await gatewayCharge(base, token, outlet, 'QRIS', { amount: 5_000 });
    // 00:30 on 10 March in Jakarta.
    await setServerClock(base, '2025-03-09T17:30:00Z');
    await gatewayCharge(base, token, outlet, 'QRIS', { amount: 10_000 });
    await gatewayCharge(base, token, outlet, 'EWALLET_GOPAY', { amount: 20_000 });
    await gatewayCharge(base, token, outlet, 'QRIS', { amount: 3_000, settle: null });
    await gatewayCharge(base, token, outlet, 'VA_BCA', { amount: 9_000, settle: 'FAILED' });

    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2025-03-09T17:30:00Z'));
    own.signInAs(own.owner, outlet);
    render(<ReconciliationPage />);
    // Thirty days by default, ending today in Jakarta.
    await waitFor(() => expect((screen.getByLabelText('Dari tanggal') as HTMLInputElement).value).toBe('2025-02-09'));
    expect((screen.getByLabelText('Sampai tanggal') as HTMLInputElement).value).toBe('2025-03-10');
    await screen.findByText('4 transaksi sukses');

    fireEvent.click(screen.getByRole('button', { name: 'Hari ini' }));
    expect((screen.getByLabelText('Dari tanggal') as HTMLInputElement).value).toBe('2025-03-10');
    await screen.findByText('2 transaksi sukses');
    expect(screen.getByText('Rp 30.000')).toBeTruthy();
    expect(screen.getByText('Rp 29.530')).toBeTruthy();
    expect(screen.getByTestId('other-statuses').textContent).toBe(
      'Status lain: 1 pending, 0 expired, 1 failed — informational saja, tidak masuk total di atas.',
    );
    const methods = within(screen.getByTestId('by-method'))
      .getAllByRole('row')
      .slice(1)
      .map((r) => [...r.querySelectorAll('td')].map((c) => c.textContent?.replace(/\u00a0/g, ' ')));
    expect(methods).toEqual([
      ['ewallet_gopay', '1', 'Rp 20.000', '-Rp 400', 'Rp 19.600'],
      ['qris', '1', 'Rp 10.000', '-Rp 70', 'Rp 9.930'],
    ]);

    fireEvent.click(screen.getByRole('button', { name: '7 hari' }));
    expect((screen.getByLabelText('Dari tanggal') as HTMLInputElement).value).toBe('2025-03-04');
    expect((screen.getByLabelText('Sampai tanggal') as HTMLInputElement).value).toBe('2025-03-10');
    await screen.findByText('3 transaksi sukses');
    const days = within(screen.getByTestId('by-day'))
      .getAllByRole('row')
      .slice(1)
      .map((r) => [...r.querySelectorAll('td')].slice(0, 3).map((c) => c.textContent));
    expect(days).toEqual([
      ['2025-03-04', 'qris', '1'],
      ['2025-03-10', 'ewallet_gopay', '1'],
      ['2025-03-10', 'qris', '1'],
    ]);

    // Editing a date is a custom range; an empty one shows zeros and the empty text.
    fireEvent.change(screen.getByLabelText('Dari tanggal'), { target: { value: '2025-01-01' } });
    fireEvent.change(screen.getByLabelText('Sampai tanggal'), { target: { value: '2025-01-31' } });
    expect(screen.getByRole('button', { name: 'Custom' }).getAttribute('aria-pressed')).toBe('true');
    await screen.findByText('Belum ada transaksi pada periode ini.');
    expect(screen.getByText('0 transaksi sukses')).toBeTruthy();
    expect(screen.queryByTestId('by-method')).toBeNull();
    expect(screen.queryByTestId('other-statuses')).toBeNull();
  });
});

describe('payment transactions and refunds', () => {
  const rowOf = async (transactionId: string) => (await screen.findByText(transactionId)).closest('tr') as HTMLElement;

  it('refunds a QRIS whole and a GoPay in part, and shows what the server refuses', ONCE, async () => {
    const base = own.server.apiBaseUrl;
    const token = own.owner.access_token;
    const outlet = await pusat();
    await setServerClock(base, '2025-04-01T03:00:00Z');
    const qris = await gatewayCharge(base, token, outlet, 'QRIS', { amount: 30_000 });
    const gopay = await gatewayCharge(base, token, outlet, 'EWALLET_GOPAY', { amount: 25_000 });
    const pending = await gatewayCharge(base, token, outlet, 'QRIS', { amount: 4_000, settle: null });
    const refundsOf = async (id: string) =>
      (
        await own.call<{ refunds: { amount: number; reason: string; reason_note: string | null }[] }>(
          `/xendit-pos/payments/${id}/refunds`,
        )
      ).refunds.map((r) => [r.amount, r.reason, r.reason_note]);

    own.signInAs(own.owner, outlet);
    render(<TransactionsPage />);
    expect(within(await rowOf(pending.transactionId)).queryByRole('button', { name: 'Refund' })).toBeNull();
    expect(within(await rowOf(gopay.transactionId)).getByText('Gopay')).toBeTruthy();

    fireEvent.click(within(await rowOf(qris.transactionId)).getByRole('button', { name: 'Refund' }));
    let dialog = await screen.findByRole('dialog', { name: 'Refund Pembayaran' });
    const whole = within(dialog).getByLabelText(/^Jumlah Refund/) as HTMLInputElement;
    expect(whole.disabled).toBe(true);
    expect(within(dialog).getByText('QRIS hanya mendukung full refund')).toBeTruthy();
    fireEvent.change(within(dialog).getByLabelText(/^Catatan \(opsional\)/), { target: { value: '  Bu Sari  ' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Konfirmasi Refund' }));
    expect((await screen.findByRole('status')).textContent).toBe(
      'Refund berhasil dibuat. Customer akan menerima dana 1-14 hari kerja.',
    );
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(await refundsOf(qris.id)).toEqual([[30_000, 'REQUESTED_BY_CUSTOMER', 'Bu Sari']]);
    // Still PAID: a second refund is offered, and the server refuses it.
    fireEvent.click(within(await rowOf(qris.transactionId)).getByRole('button', { name: 'Refund' }));
    dialog = await screen.findByRole('dialog', { name: 'Refund Pembayaran' });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Konfirmasi Refund' }));
    expect((await within(dialog).findByRole('alert')).textContent).toBe(
      'Jumlah refund melebihi sisa yang dapat direfund (0)',
    );
    fireEvent.click(within(dialog).getByRole('button', { name: 'Batal' }));

    fireEvent.click(within(await rowOf(gopay.transactionId)).getByRole('button', { name: 'Refund' }));
    dialog = await screen.findByRole('dialog', { name: 'Refund Pembayaran' });
    fireEvent.change(within(dialog).getByLabelText('Alasan *'), { target: { value: 'CANCELLATION' } });
    fireEvent.change(within(dialog).getByLabelText(/^Jumlah Refund/), { target: { value: '10000' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Konfirmasi Refund' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(await refundsOf(gopay.id)).toEqual([[10_000, 'CANCELLATION', null]]);

    // The whole amount again is more than what is left.
    fireEvent.click(within(await rowOf(gopay.transactionId)).getByRole('button', { name: 'Refund' }));
    dialog = await screen.findByRole('dialog', { name: 'Refund Pembayaran' });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Konfirmasi Refund' }));
    expect((await within(dialog).findByRole('alert')).textContent).toBe(
      'Jumlah refund melebihi sisa yang dapat direfund (15000)',
    );
    expect(await refundsOf(gopay.id)).toHaveLength(1);
  });
});
