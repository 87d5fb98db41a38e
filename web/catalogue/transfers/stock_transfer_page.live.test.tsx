// The transfer page against the real server: a transfer made, approved, sent and received short
// through the page with both outlets' stock and the loss journal, the receipt's clamp, who sees
// the approval, and a second client that hears of changes while its receive dialog is open.
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { api } from '../../cloud/api';
import { outletIds, signIn, type SignedIn } from '../../test/helpers';
import { useOwnServer } from '../../test/own_server';
import { AppToaster } from '../../ui/app_toaster';
import { DialogHost } from '../../ui/dialog_host';
import type { TransferDetailData } from './transfer_api';
import { StockTransferPage } from './stock_transfer_page';

// A server of its own: this file moves stock between the outlets and books losses.
const own = useOwnServer();
let outlets: string[] = [];
let cashier: SignedIn;
let manager: SignedIn;

const call = <T,>(path: string, method?: string, body?: unknown) => own.call<T>(path, method, body);

/** A new product of that cost with `qty` at the first outlet (KSP); answers its variant. */
async function product(name: string, cost: number, qty: number): Promise<string> {
  const p = await call<{ variants: { id: string }[] }>('/products', 'POST', { name, price: cost * 2, cost });
  const variant = p.variants[0].id;
  await call('/inventory/adjust', 'POST', { variant_id: variant, outlet_id: outlets[0], quantity: qty });
  return variant;
}

async function stockAt(variant: string, outlet: string): Promise<number> {
  const page = await call<{ data: { quantity: number }[] }>(`/inventory?outlet_id=${outlet}&variant_id=${variant}`);
  return Number(page.data[0]?.quantity ?? 0);
}

/** A transfer KSP → KSU of `qty` of the variant, taken as far as `until`. */
async function transfer(variant: string, qty: number, until: 'draft' | 'approved' | 'in_transit'): Promise<string> {
  const { id } = await call<{ id: string }>('/inventory/transfers', 'POST', {
    from_outlet_id: outlets[0],
    to_outlet_id: outlets[1],
    items: [{ variant_id: variant, quantity_sent: qty }],
  });
  if (until !== 'draft') await call(`/inventory/transfers/${id}/approve`, 'POST', {});
  if (until === 'in_transit') await call(`/inventory/transfers/${id}/dispatch`, 'POST', {});
  return id;
}

function renderAs(session: SignedIn) {
  own.signInAs(session, outlets[0]);
  render(
    <>
      <StockTransferPage />
      <AppToaster />
      <DialogHost />
    </>,
  );
}

async function openTransfer(id: string) {
  fireEvent.click(await screen.findByTestId(`transfer-${id}`, undefined, { timeout: 10_000 }));
  await screen.findByText('Surat Jalan', undefined, { timeout: 10_000 });
}

/** Waits until the page's realtime socket is open at the server. */
async function socketOpen() {
  await waitFor(
    async () => {
      const res = await fetch(`${own.server.apiBaseUrl}/test/realtime/publish`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ org_id: own.owner.user.org_id, event: { type: 'test.ping' } }),
      });
      expect(((await res.json()) as { connections: number }).connections).toBeGreaterThan(0);
    },
    { timeout: 10_000 },
  );
}

const receiveField = (name: string) => screen.getByLabelText(`Terima ${name} — Default`) as HTMLInputElement;

beforeAll(async () => {
  outlets = await outletIds(own.server.apiBaseUrl, own.owner.access_token);
  cashier = await signIn(own.server.apiBaseUrl, 'cashier');
  manager = await signIn(own.server.apiBaseUrl, 'manager');
});

describe('the whole path through the page', () => {
  it('a draft made here is approved, sent and received short, with its loss booked', async () => {
    const run = crypto.randomUUID().slice(0, 6);
    const name = `Kirim ${run}`;
    const variant = await product(name, 5_000, 30);
    renderAs(own.owner);
    fireEvent.click(await screen.findByRole('button', { name: 'Transfer Baru' }));
    const dialog = await screen.findByRole('dialog');
    const [fromSelect, toSelect] = within(dialog).getAllByRole('combobox') as HTMLSelectElement[];
    await waitFor(() => expect(fromSelect.options).toHaveLength(3));
    fireEvent.change(fromSelect, { target: { value: outlets[0] } });
    // The sender is never among the receivers.
    expect([...toSelect.options].map((o) => o.value)).toEqual(['', outlets[1]]);
    fireEvent.change(toSelect, { target: { value: outlets[1] } });
    fireEvent.change(within(dialog).getByLabelText('Cari produk di outlet asal…'), { target: { value: run } });
    fireEvent.click(await within(dialog).findByText(`${name} — Default`, undefined, { timeout: 5_000 }));
    fireEvent.change(within(dialog).getByLabelText(`Qty Kirim ${name} — Default`), { target: { value: '10' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Buat Draft' }));
    await screen.findByText('Transfer dibuat — minta Owner approve');
    await screen.findByText('Draft Transfer');

    fireEvent.click(screen.getByRole('button', { name: 'Approve' }));
    fireEvent.click(await screen.findByText('Ya, approve'));
    await screen.findByText('Disetujui — siap dispatch');
    fireEvent.click(await screen.findByRole('button', { name: 'Dispatch' }));
    fireEvent.click(await screen.findByText('Ya, dispatch'));
    await screen.findByText(/^Dispatched · Rp\s50\.000$/);
    expect(await stockAt(variant, outlets[0])).toBe(20);

    fireEvent.click(await screen.findByRole('button', { name: 'Terima Barang' }));
    await screen.findByText('Terima Transfer');
    fireEvent.change(receiveField(name), { target: { value: '8' } });
    const warning = screen.getByRole('alert');
    expect(warning.textContent).toMatch(/^Lost-in-transit terdeteksi: 1 item, kerugian Rp\s10\.000 akan otomatis/);
    fireEvent.click(screen.getByRole('button', { name: 'Konfirmasi Terima' }));
    // A shortfall turns the question to the danger tone.
    const question = await screen.findByRole('alertdialog');
    expect(within(question).getByText(/1 item lost-in-transit\. Loss Rp\s10\.000/)).toBeTruthy();
    expect(within(question).getByText('Ya, terima').className).toMatch(/rose|red/);
    fireEvent.click(within(question).getByText('Ya, terima'));
    await screen.findByText(/^Sebagian diterima · loss Rp\s10\.000 dijurnal$/);
    await screen.findByText('Diterima Sebagian');

    expect(await stockAt(variant, outlets[0])).toBe(20);
    expect(await stockAt(variant, outlets[1])).toBe(8);
    const id = (document.querySelector('[data-transfer]') as HTMLElement).dataset.transfer as string;
    const journals = await call<{ data: { id: string; source_id: string }[] }>(
      '/accounting/journals?source_type=stock_transfer&per_page=100',
    );
    const entry = journals.data.find((j) => j.source_id === id);
    expect(entry).toBeTruthy();
    const lines = await call<{ lines: { account_code: string; debit: number; credit: number }[] }>(
      `/accounting/journals/${entry?.id}`,
    );
    expect(lines.lines.map((l) => [l.account_code, l.debit, l.credit])).toEqual([
      ['5100', 10_000, 0],
      ['1400', 0, 10_000],
    ]);
  });
});

describe('the receipt', () => {
  it.each([
    { entered: '12', shown: '10', stored: 10 },
    { entered: '-1', shown: '0', stored: 0 },
    { entered: 'x', shown: '0', stored: 0 },
  ])('entering $entered for 10 sent stores $stored', async ({ entered, shown, stored }) => {
    const name = `Batas ${crypto.randomUUID().slice(0, 6)}`;
    const variant = await product(name, 1_000, 10);
    const id = await transfer(variant, 10, 'in_transit');
    renderAs(own.owner);
    await openTransfer(id);
    fireEvent.click(screen.getByRole('button', { name: 'Terima Barang' }));
    fireEvent.change(await waitFor(() => receiveField(name)), { target: { value: entered } });
    expect(receiveField(name).value).toBe(shown);
    fireEvent.click(screen.getByRole('button', { name: 'Konfirmasi Terima' }));
    fireEvent.click(await screen.findByText('Ya, terima'));
    await screen.findByText(stored === 10 ? 'Diterima penuh' : /^Sebagian diterima/);
    const after = await call<TransferDetailData>(`/inventory/transfers/${id}`);
    expect(after.items[0].quantity_received).toBe(stored);
    expect(await stockAt(variant, outlets[1])).toBe(stored);
  });
});

describe('who approves', () => {
  it.each([
    { who: 'the owner', session: () => own.owner, approves: true },
    { who: 'a cashier', session: () => cashier, approves: false },
    { who: 'a manager', session: () => manager, approves: false },
  ])('$who sees the approval: $approves', async ({ session, approves }) => {
    const variant = await product(`Setuju ${crypto.randomUUID().slice(0, 6)}`, 1_000, 5);
    const id = await transfer(variant, 1, 'draft');
    renderAs(session());
    await openTransfer(id);
    expect(screen.queryByRole('button', { name: 'Approve' }) !== null).toBe(approves);
    expect(screen.queryByText('Menunggu approve Owner') !== null).toBe(!approves);
  });
});

describe('a second client', () => {
  it('hears of changes and reloads, keeping what its open receive dialog holds', async () => {
    const name = `Dengar ${crypto.randomUUID().slice(0, 6)}`;
    const variant = await product(name, 2_000, 10);
    const id = await transfer(variant, 10, 'in_transit');
    renderAs(manager);
    await openTransfer(id);
    fireEvent.click(screen.getByRole('button', { name: 'Terima Barang' }));
    fireEvent.change(await waitFor(() => receiveField(name)), { target: { value: '7' } });
    await socketOpen();

    // Another transfer changes elsewhere: the event names none, so this one reloads too.
    const reads = vi.spyOn(api, 'get');
    try {
      const other = await product(`Lain ${crypto.randomUUID().slice(0, 6)}`, 1_000, 2);
      await transfer(other, 1, 'draft');
      const reload = () => reads.mock.calls.findIndex(([path]) => path === `/inventory/transfers/${id}`);
      await waitFor(() => expect(reload()).toBeGreaterThanOrEqual(0), { timeout: 10_000 });
      // Its answer is in the page before the dialog is looked at.
      await reads.mock.results[reload()].value;
      await new Promise((r) => setTimeout(r, 50));
    } finally {
      reads.mockRestore();
    }
    expect(screen.getByText('Terima Transfer')).toBeTruthy();
    expect(receiveField(name).value).toBe('7');

    // Received by the owner meanwhile: nothing is left to receive, and the dialog goes.
    await call(`/inventory/transfers/${id}/receive`, 'POST', {
      items: [{ variant_id: variant, quantity_received: 10 }],
    });
    await waitFor(() => expect(screen.queryByText('Terima Transfer')).toBeNull(), { timeout: 10_000 });
    expect(screen.getByText('Diterima', { selector: '[data-status]' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Terima Barang' })).toBeNull();
  });
});
