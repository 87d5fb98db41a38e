// The customers page against a server of its own: a customer with only a phone, what an edit
// sends and clears, one request for a quickly typed search, and the CSV of the shown page.
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import toast from 'react-hot-toast';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { api } from '../../cloud/api';
import { installHost, removeHost } from '../../test/bridge';
import { SCHEDULE_TIMERS, signIn, type SignedIn } from '../../test/helpers';
import { useOwnServer } from '../../test/own_server';
import { AppToaster } from '../../ui/app_toaster';
import type { Customer } from '../customers_api';
import { CustomersPage } from './customers_page';

const own = useOwnServer();
let cashier: SignedIn;

beforeAll(async () => {
  cashier = await signIn(own.server.apiBaseUrl, 'cashier');
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  removeHost();
});

function renderPage() {
  own.signInAs(cashier);
  render(
    <>
      <CustomersPage />
      <AppToaster />
    </>,
  );
}

async function serverCustomer(search: string): Promise<Customer | undefined> {
  const list = await own.call<{ data: Customer[] }>(`/customers?search=${encodeURIComponent(search)}`);
  return list.data[0];
}

const dialog = (name: string) => screen.findByRole('dialog', { name });
const field = (form: HTMLElement, label: string) => within(form).getByLabelText(label) as HTMLInputElement;

describe('the customers page', () => {
  it('adds a customer by phone alone and lists the name as a dash', async () => {
    renderPage();
    fireEvent.click(await screen.findByRole('button', { name: 'Tambah' }));
    const form = await dialog('Tambah Pelanggan');
    fireEvent.click(within(form).getByRole('button', { name: 'Tambah' }));
    expect(await screen.findByText('Nama atau telepon harus diisi')).toBeTruthy();

    fireEvent.change(field(form, 'Telepon'), { target: { value: ' 0857111222 ' } });
    fireEvent.click(within(form).getByRole('button', { name: 'Tambah' }));
    await screen.findByText('Ditambahkan');
    const made = await serverCustomer('0857111222');
    expect({ name: made?.name, phone: made?.phone, tier: made?.tier }).toEqual({
      name: null,
      phone: '0857111222',
      tier: 'bronze',
    });
    const row = await screen.findByTestId(`customer-${made!.id}`);
    expect(within(row).getByText('—', { selector: 'p' })).toBeTruthy();
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('sends a cleared e-mail as empty and leaves a cleared birth date out, which clears it', async () => {
    const made = await own.call<Customer>('/customers', 'POST', {
      name: 'Lestari',
      phone: '0857333444',
      email: 'lestari@contoh.test',
      birth_date: '1991-02-03',
      gender: 'female',
    });
    const put = vi.spyOn(api, 'put');
    renderPage();
    const row = await screen.findByTestId(`customer-${made.id}`);
    fireEvent.click(within(row).getByRole('button', { name: 'Edit' }));
    const form = await dialog('Edit Pelanggan');
    expect(field(form, 'Tgl Lahir').value).toBe('1991-02-03');
    fireEvent.change(field(form, 'Email'), { target: { value: '' } });
    fireEvent.change(field(form, 'Tgl Lahir'), { target: { value: '' } });
    fireEvent.change(within(form).getByLabelText('Tier'), { target: { value: 'gold' } });
    fireEvent.click(within(form).getByRole('button', { name: 'Simpan' }));
    await screen.findByText('Diperbarui');

    const body = put.mock.calls[0][1] as Record<string, unknown>;
    expect(body.email).toBe('');
    expect('birth_date' in body).toBe(false);
    expect(body.gender).toBe('female');
    const after = await serverCustomer('0857333444');
    expect({ email: after?.email, birth_date: after?.birth_date, gender: after?.gender, tier: after?.tier }).toEqual({
      email: null,
      birth_date: null,
      gender: 'female',
      tier: 'gold',
    });
  });

  it('asks once, 400 ms after the last keystroke of a quick search, from the first page', async () => {
    renderPage();
    await screen.findByRole('button', { name: 'Tambah' });
    await waitFor(() => expect(screen.queryAllByTestId('placeholder-row')).toHaveLength(0));
    vi.useFakeTimers(SCHEDULE_TIMERS);
    const get = vi.spyOn(api, 'get');
    const box = screen.getByPlaceholderText('Cari nama/telepon...');
    for (const typed of ['S', 'Si', 'Sit', 'Siti']) {
      fireEvent.change(box, { target: { value: typed } });
      act(() => vi.advanceTimersByTime(150));
    }
    expect(get).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(399 - 150));
    expect(get).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(get).toHaveBeenCalledTimes(1);
    expect(get.mock.calls[0]).toEqual(['/customers', { page: 1, per_page: 25, search: 'Siti' }]);
  });

  it('saves the shown page only, and tells of a file only once one was written', async () => {
    for (let i = 0; i < 25; i += 1) {
      await own.call('/customers', 'POST', { name: `Massal ${String(i).padStart(2, '0')}`, phone: `0899${i}` });
    }
    const written: { path: string; contents: string }[] = [];
    let answer: string | null = '/home/kasir/Downloads/pelanggan.csv';
    installHost(async (cmd, argsJson) => {
      const args = JSON.parse(argsJson) as { path?: string; contents?: string };
      if (cmd === 'plugin:dialog|save') return JSON.stringify(answer);
      if (cmd === 'plugin:fs|write_text_file') {
        written.push({ path: args.path!, contents: args.contents! });
        return 'null';
      }
      throw new Error(`unexpected host command ${cmd}`);
    });
    renderPage();
    await screen.findByText('Hal 1/2');
    fireEvent.click(screen.getByRole('button', { name: 'Export' }));
    await screen.findByText('CSV diunduh');
    expect(written).toHaveLength(1);
    const lines = written[0].contents
      .replace(/^\uFEFF/, '')
      .trim()
      .split(/\r?\n/);
    expect(lines[0]).toBe('Nama,Telepon,Email,Tier,Kunjungan,Total Belanja');
    expect(lines).toHaveLength(1 + 25);

    // A cancelled dialog writes nothing and says nothing.
    answer = null;
    act(() => toast.remove());
    fireEvent.click(screen.getByRole('button', { name: 'Export' }));
    await new Promise((r) => setTimeout(r, 300));
    expect(written).toHaveLength(1);
    expect(screen.queryByText('CSV diunduh')).toBeNull();
  });
});
