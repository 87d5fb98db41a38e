// The accounting pages against the real server: a cash sale booked by the server, manual
// journals the form refuses or saves, posting and reversing, a correction that only reverses,
// the periodic form in January, the ledger and its drawer (a late answer dropped), and the
// dashboard with a read that fails.
import type { ReactNode } from 'react';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { useAuthStore } from '../cloud/auth_store';
import { useScreenStore } from '../shared/screen_store';
import { useOwnServer } from '../test/own_server';
import { AppToaster } from '../ui/app_toaster';
import { AccountingApi, type JournalEntry, type LedgerLine, type Paged } from './accounting_api';
import { AccountingDashboardPage } from './dashboard/accounting_dashboard_page';
import { JournalsPage } from './journals/journals_page';
import { AccountLedgerDrawer } from './ledger/account_ledger_drawer';
import { GeneralLedgerPage } from './ledger/general_ledger_page';
import { todayIso } from './finance_metrics';
import { rupiah } from './money';
import { formatCurrency } from '../ui/money_format';

// The outlets keep Jakarta's days; the page counts its days in the computer's zone.
process.env.TZ = 'Asia/Jakarta';

const own = useOwnServer();
let pusat = '';
let utara = '';
let sale = { id: '', number: '', total: 0, tax: 0 };

const norm = (s: string | null | undefined) => (s ?? '').replace(/\s/g, ' ');
const text = (el: Element | null) => norm(el?.textContent);

async function journals(query = ''): Promise<JournalEntry[]> {
  return (await own.call<Paged<JournalEntry>>(`/accounting/journals?per_page=500${query}`)).data;
}

function show(page: ReactNode, outletId = pusat) {
  own.signInAs(own.owner, outletId);
  render(
    <>
      {page}
      <AppToaster />
    </>,
  );
}

/** A write as the owner at the central outlet. */
async function send<T>(path: string, body: unknown): Promise<T> {
  const res = await fetch(`${own.server.apiBaseUrl}${path}`, {
    method: 'POST',
    headers: {
      Authorization: `Bearer ${own.owner.access_token}`,
      'Content-Type': 'application/json',
      'X-Outlet-ID': pusat,
    },
    body: JSON.stringify(body),
  });
  if (!res.ok) throw new Error(`${path}: ${res.status} ${await res.text()}`);
  return (await res.json()) as T;
}

beforeAll(async () => {
  const outlets = (await own.call<{ data: { id: string; code?: string }[] }>('/outlets')).data;
  [pusat, utara] = outlets.map((o) => o.id);
  const stock = (
    await own.call<{ data: { variant_id: string; quantity: number }[] }>(`/inventory?per_page=500&outlet_id=${pusat}`)
  ).data.find((r) => r.quantity > 2)!;
  const made = await send<{ id: string }>('/transactions', { order_type: 'takeaway' });
  await send('/transactions/' + made.id + '/items', { variant_id: stock.variant_id, quantity: 2 });
  const txn = await own.call<{ total: number; tax_amount: number; transaction_number: string }>(
    `/transactions/${made.id}`,
  );
  await send('/payments', { transaction_id: made.id, method: 'cash', amount: txn.total, received_amount: txn.total });
  await send(`/transactions/${made.id}/complete`, {});
  sale = { id: made.id, number: txn.transaction_number, total: txn.total, tax: txn.tax_amount };
}, 60_000);

afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('the journals page', () => {
  it('lists the sale the server booked, automatic and posted', async () => {
    show(<JournalsPage />);
    const row = await screen.findByText(`Penjualan ${sale.number}`, undefined, { timeout: 15_000 });
    const tr = row.closest('tr')!;
    expect(within(tr).getByText('pos_sale')).toBeTruthy();
    expect(within(tr).getByText('auto')).toBeTruthy();
    expect(within(tr).getByText('posted')).toBeTruthy();
    expect(within(tr).getAllByText(rupiah(sale.total))).toHaveLength(2);
    expect(within(tr).getByRole('button', { name: 'Reverse' })).toBeTruthy();
    expect(within(tr).queryByRole('button', { name: 'Post' })).toBeNull();
  });

  it('refuses a manual journal of nothing and one with an amount but no account, sending neither', async () => {
    const before = (await journals()).length;
    show(<JournalsPage />);
    fireEvent.click(screen.getByRole('button', { name: 'Jurnal Manual' }));
    const dialog = await screen.findByRole('dialog', { name: 'Jurnal Manual Baru' });
    fireEvent.change(within(dialog).getByPlaceholderText('Deskripsi jurnal...'), { target: { value: 'Modal' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Simpan Jurnal' }));
    await screen.findByText('Total debit dan credit harus sama dan lebih besar dari 0.');

    fireEvent.change(within(dialog).getByLabelText('Kode akun baris 1'), { target: { value: '1102' } });
    fireEvent.change(within(dialog).getByLabelText('Debit baris 1'), { target: { value: '250000' } });
    fireEvent.change(within(dialog).getByLabelText('Credit baris 2'), { target: { value: '250000' } });
    expect(within(dialog).queryByText(/Selisih:/)).toBeNull();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Simpan Jurnal' }));
    await screen.findByText('Baris dengan nominal wajib punya kode akun.');
    expect((await journals()).length).toBe(before);
    expect(screen.getByRole('dialog', { name: 'Jurnal Manual Baru' })).toBeTruthy();
  });

  it('saves a draft, posts it, reverses it, and the reversed one offers nothing more', async () => {
    show(<JournalsPage />);
    fireEvent.click(screen.getByRole('button', { name: 'Jurnal Manual' }));
    const dialog = await screen.findByRole('dialog', { name: 'Jurnal Manual Baru' });
    fireEvent.change(within(dialog).getByPlaceholderText('Deskripsi jurnal...'), {
      target: { value: 'Setoran modal uji' },
    });
    fireEvent.change(within(dialog).getByLabelText('Kode akun baris 1'), { target: { value: '1102' } });
    fireEvent.change(within(dialog).getByLabelText('Debit baris 1'), { target: { value: '250000' } });
    fireEvent.change(within(dialog).getByLabelText('Kode akun baris 2'), { target: { value: '3100' } });
    fireEvent.change(within(dialog).getByLabelText('Credit baris 2'), { target: { value: '200000' } });
    expect(text(within(dialog).getByText(/Selisih:/))).toBe(
      `Selisih: ${rupiah(50000)} — Debit dan Credit harus seimbang`.replace(/\s/g, ' '),
    );
    fireEvent.change(within(dialog).getByLabelText('Credit baris 2'), { target: { value: '250000' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Simpan Jurnal' }));
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Jurnal Manual Baru' })).toBeNull());

    const row = () => screen.getByText('Setoran modal uji').closest('tr')!;
    await screen.findByText('Setoran modal uji');
    expect(within(row()).getByText('draft')).toBeTruthy();
    fireEvent.click(within(row()).getByRole('button', { name: 'Post' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Ya, Post' }));
    await waitFor(() => expect(within(row()).getByText('posted')).toBeTruthy());

    fireEvent.click(within(row()).getByRole('button', { name: 'Reverse' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Ya, Reverse' }));
    await waitFor(() => expect(within(row()).getByText('reversed')).toBeTruthy());
    expect(within(row()).queryByRole('button', { name: 'Post' })).toBeNull();
    expect(within(row()).queryByRole('button', { name: 'Reverse' })).toBeNull();
    const number = within(row()).getAllByRole('cell')[0].textContent;
    const counter = (await journals()).find((j) => j.description === `Pembalik ${number}`);
    expect(counter?.status).toBe('posted');
  });

  it('corrects a posted journal with no replacement lines by reversing it only', async () => {
    const made = await send<JournalEntry>('/accounting/journals', {
      entry_date: todayIso(),
      description: 'Sewa salah catat',
      lines: [
        { account_code: '6200', debit: 75000 },
        { account_code: '1101', credit: 75000 },
      ],
    });
    await send(`/accounting/journals/${made.id}/post`, {});
    show(<JournalsPage />);
    fireEvent.click(screen.getByRole('button', { name: 'Jurnal Penyesuaian' }));
    const dialog = await screen.findByRole('dialog', { name: 'Jurnal Penyesuaian' });
    fireEvent.click(within(dialog).getByRole('tab', { name: 'Koreksi Jurnal' }));
    expect(within(dialog).getByText('Cari lalu pilih jurnal terposting.')).toBeTruthy();
    fireEvent.change(within(dialog).getByPlaceholderText('Cari no. jurnal / keterangan…'), {
      target: { value: 'sewa salah' },
    });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Cari' }));
    fireEvent.click(await within(dialog).findByText('Sewa salah catat'));
    const original = await within(dialog).findByTestId('correction-original');
    expect(text(original)).toContain(`Jurnal asli ${made.entry_number} — akan dibalik`);
    expect(text(original)).toContain('D · 6200 Beban Sewa');
    // The lines come filled in from the original; take them away to reverse only.
    expect(within(dialog).getByTestId('correction-balance').textContent).toBe('Seimbang');
    const submit = within(dialog).getByRole('button', { name: 'Balik & Koreksi' }) as HTMLButtonElement;
    expect(submit.disabled).toBe(true);
    fireEvent.change(within(dialog).getByPlaceholderText('mis. salah akun / nominal'), {
      target: { value: 'dobel input' },
    });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Hapus baris 1' }));
    expect(within(dialog).getByTestId('correction-balance').textContent).toMatch(/^Selisih/);
    expect(submit.disabled).toBe(true);
    fireEvent.click(within(dialog).getByRole('button', { name: 'Hapus baris 1' }));
    expect(within(dialog).queryByTestId('correction-balance')).toBeNull();
    expect(submit.disabled).toBe(false);
    fireEvent.click(submit);
    await screen.findByText('Jurnal berhasil dibalik');
    expect((await own.call<JournalEntry>(`/accounting/journals/${made.id}`)).status).toBe('reversed');
  });

  it('proposes December of last year in January and names January for the reversal of December', async () => {
    vi.useFakeTimers({ toFake: ['Date'], now: new Date('2026-01-15T03:00:00.000Z') });
    show(<JournalsPage />);
    fireEvent.click(screen.getByRole('button', { name: 'Jurnal Penyesuaian' }));
    const dialog = await screen.findByRole('dialog', { name: 'Jurnal Penyesuaian' });
    fireEvent.click(await within(dialog).findByText('Beban Akrual', undefined, { timeout: 15_000 }));
    expect((within(dialog).getByLabelText('Bulan') as HTMLSelectElement).value).toBe('12');
    expect((within(dialog).getByLabelText('Tahun') as HTMLInputElement).value).toBe('2025');
    expect(within(dialog).getByText(/di awal Januari — lazim untuk akrual\./)).toBeTruthy();
    expect(within(dialog).getByText('Pratinjau (akhir Desember 2025)')).toBeTruthy();

    const save = within(dialog).getByRole('button', { name: 'Simpan Penyesuaian' }) as HTMLButtonElement;
    fireEvent.change(within(dialog).getByLabelText('Nominal (Rp)'), { target: { value: '300000' } });
    expect(save.disabled).toBe(true); // the expense account is still to be picked
    const pick = within(dialog).getByLabelText('Akun Debit (beban)') as HTMLSelectElement;
    // Only expense accounts are offered for an expense.
    const offered = [...pick.options].map((o) => o.value).filter(Boolean);
    expect(offered).toContain('6300');
    expect(offered.every((code) => code.startsWith('6'))).toBe(true);
    fireEvent.change(pick, { target: { value: '6300' } });
    expect(text(within(dialog).getByTestId('adjustment-preview'))).toContain('D · 6300 Beban Listrik, Air & Internet');
    fireEvent.click(save);
    await screen.findByText('Jurnal penyesuaian dibuat (draft)');
    const made = (await journals('&status=draft')).find(
      (j) => j.description === 'Penyesuaian — Beban Akrual Desember 2025',
    );
    expect(made?.entry_date).toBe('2025-12-31');
  });
});

describe('the general ledger and the account drawer', () => {
  it('shows an account over the range with its running balance, newest first', async () => {
    show(<GeneralLedgerPage />);
    const account = await screen.findByLabelText('Akun');
    await waitFor(() => expect((account as HTMLSelectElement).options.length).toBeGreaterThan(10));
    expect(screen.getByText('Pilih akun dan periode lalu klik Tampilkan')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Tampilkan' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(account, { target: { value: '4100' } });
    fireEvent.click(screen.getByRole('button', { name: 'Tampilkan' }));
    expect((await screen.findByTestId('ledger-account')).textContent).toBe('4100 — Penjualan (revenue)');
    const cell = await screen.findByText(`Penjualan ${sale.number}`);
    expect(within(cell.closest('tr')!).getAllByText(rupiah(sale.total - sale.tax))).toHaveLength(2);

    fireEvent.change(account, { target: { value: '6800' } });
    fireEvent.click(screen.getByRole('button', { name: 'Tampilkan' }));
    await screen.findByText('Tidak ada transaksi pada periode ini');
  });

  it('shows totals of 0 for an account without lines', async () => {
    own.signInAs(own.owner, pusat);
    const today = todayIso();
    render(
      <AccountLedgerDrawer
        open
        onClose={() => undefined}
        account={{ code: '6800', name: 'Beban Piutang Tak Tertagih' }}
        period={{ start: '2020-01-01', end: today }}
      />,
    );
    await screen.findByText('Tidak ada transaksi pada periode ini.', undefined, { timeout: 15_000 });
    for (const id of ['drawer-debit', 'drawer-credit', 'drawer-closing'])
      expect(screen.getByTestId(id).textContent).toBe(formatCurrency(0));
  });

  it('drops the answer for an account it no longer shows, and opens the full ledger', async () => {
    own.signInAs(own.owner, pusat);
    const real = AccountingApi.reports.generalLedger;
    // The first answer is held back until the drawer shows another account.
    let open!: () => void;
    const gate = new Promise<void>((resolve) => (open = resolve));
    let late: Promise<LedgerLine[]> = Promise.resolve([]);
    vi.spyOn(AccountingApi.reports, 'generalLedger').mockImplementationOnce((query) => {
      late = (async () => {
        const lines = await real(query);
        await gate;
        return lines;
      })();
      return late;
    });
    const today = todayIso();
    const period = { start: '2020-01-01', end: today };
    const closed = vi.fn();
    const view = render(
      <AccountLedgerDrawer open onClose={closed} account={{ code: '4100', name: 'Penjualan' }} period={period} />,
    );
    view.rerender(<AccountLedgerDrawer open onClose={closed} account={{ code: '6800' }} period={period} />);
    await screen.findByText('Tidak ada transaksi pada periode ini.', undefined, { timeout: 15_000 });
    expect(screen.getByText('Detail Akun')).toBeTruthy();
    await act(async () => {
      open();
      expect((await late).length).toBeGreaterThan(0);
    });
    expect(screen.queryAllByTestId('drawer-line')).toHaveLength(0);
    expect(screen.getByText('Tidak ada transaksi pada periode ini.')).toBeTruthy();

    // The sale's revenue, then away to the ledger page.
    view.rerender(<AccountLedgerDrawer open onClose={closed} account={{ code: '4100' }} period={period} />);
    const lines = await screen.findAllByTestId('drawer-line');
    const expected: LedgerLine[] = await real({ account_code: '4100', start_date: period.start, end_date: today });
    expect(lines).toHaveLength(expected.length);
    expect(screen.getByTestId('drawer-closing').textContent).toBe(formatCurrency(expected.at(-1)!.balance));
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(closed).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole('button', { name: 'Buka Buku Besar Lengkap' }));
    expect(useScreenStore.getState().screen).toBe('generalLedger');
    expect(closed).toHaveBeenCalledTimes(2);
  });
});

describe('the accounting dashboard', () => {
  beforeAll(() => {
    // jsdom lays nothing out; the charts' containers need a size to draw in.
    globalThis.ResizeObserver ??= class {
      observe() {}
      unobserve() {}
      disconnect() {}
    } as unknown as typeof ResizeObserver;
  });

  const card = (label: string) => screen.getByTestId(`kpi-${label}`);
  const loaded = () => waitFor(() => expect(document.querySelector('[data-loading]')).toBeNull(), { timeout: 15_000 });

  it("shows the outlet's month, its position today and the payment split", async () => {
    show(<AccountingDashboardPage />);
    await loaded();
    const net = sale.total - sale.tax;
    expect(text(within(card('Pendapatan Bersih')).getByTestId('kpi-value'))).toBe(norm(formatCurrency(net)));
    expect(text(within(card('Saldo Kas')).getByTestId('kpi-value'))).toBe(norm(formatCurrency(sale.total)));
    expect(within(card('Laba Bersih')).getByText(/^Margin -?\d+\.\d%$/)).toBeTruthy();
    expect(within(card('Pendapatan Bersih')).getByTestId('sparkline')).toBeTruthy();
    const methods = screen.getAllByTestId('payment-method');
    expect(methods).toHaveLength(1);
    expect(text(methods[0])).toContain('Tunai');
    expect(text(methods[0])).toContain('100.0%');
    expect(screen.getByTestId('daily-revenue').getAttribute('data-points')).toBe('30');
    expect(screen.getByRole('img', { name: /^Skor kesehatan finansial: \d+ dari 100$/ })).toBeTruthy();

    fireEvent.change(screen.getByLabelText('Rentang'), { target: { value: '90' } });
    await waitFor(() => expect(screen.getByTestId('daily-revenue').getAttribute('data-points')).toBe('90'));
    expect(screen.getByTestId('revenue-expense').getAttribute('data-bar-size')).toBe('6');
  });

  it('keeps the other panels when the expense breakdown fails, and a one-day series draws no sparkline', async () => {
    vi.spyOn(AccountingApi.charts, 'expenseBreakdown').mockRejectedValue(new Error('down'));
    const today = todayIso();
    vi.spyOn(AccountingApi.charts, 'dailyCash').mockResolvedValue({
      labels: [today],
      sales: [sale.total - sale.tax],
      expenses: [0],
      net: [sale.total - sale.tax],
    });
    show(<AccountingDashboardPage />);
    await loaded();
    const composition = screen.getByText('Komposisi Beban').closest('section')!;
    expect(within(composition).getByText('Belum ada data untuk periode ini')).toBeTruthy();
    expect(screen.getAllByTestId('payment-method')).toHaveLength(1);
    expect(within(card('Pendapatan Bersih')).queryByTestId('sparkline')).toBeNull();
  });

  it('has no margin hint where nothing was sold', async () => {
    show(<AccountingDashboardPage />, utara);
    await loaded();
    expect(text(within(card('Pendapatan Bersih')).getByTestId('kpi-value'))).toBe(norm(formatCurrency(0)));
    expect(within(card('Laba Bersih')).queryByText(/^Margin/)).toBeNull();
    expect(useAuthStore.getState().outletId).toBe(utara);
  });
});
