// The raw-materials page against its own server: a material made and edited without its stock
// moving, each stock movement with its notice (a return without a price at the material's cost),
// the history, the filters together, the categories with their counts, and a deletion confirmed.
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { Toaster } from 'react-hot-toast';
import { beforeAll, describe, expect, it } from 'vitest';
import { outletIds } from '../../test/helpers';
import { useOwnServer } from '../../test/own_server';
import { IngredientsPage } from './ingredients_page';

const WAIT = { timeout: 8000 };

interface ServerMaterial {
  id: string;
  name: string;
  current_stock: number;
  cost_per_unit: number;
  category_id: string | null;
}

describe('the raw-materials page', () => {
  const own = useOwnServer();
  let outlet: string;
  const materials = async (query = '') =>
    (await own.call<{ data: ServerMaterial[] }>(`/ingredients?outlet_id=${outlet}&per_page=100${query}`)).data;
  const byName = async (name: string) => (await materials()).find((m) => m.name === name)!;
  const make = (name: string, body: Record<string, unknown> = {}) =>
    own.call<ServerMaterial>('/ingredients', 'POST', { outlet_id: outlet, name, unit: 'gram', ...body });

  const openPage = async () => {
    own.signInAs(own.owner, outlet);
    render(
      <>
        <IngredientsPage />
        <Toaster />
      </>,
    );
    await screen.findByText(/bahan baku terdaftar$/);
  };
  const row = async (id: string) => within(await screen.findByTestId(`ingredient-${id}`, undefined, WAIT));
  const search = (text: string) => fireEvent.change(screen.getByLabelText('Cari bahan'), { target: { value: text } });

  beforeAll(async () => {
    [outlet] = await outletIds(own.server.apiBaseUrl, own.owner.access_token);
  });

  it('adds a material with its opening stock, and an edit leaves the stock alone', async () => {
    await openPage();
    fireEvent.click(screen.getByRole('button', { name: /Tambah Bahan/ }));
    let form = within(await screen.findByRole('dialog', { name: 'Tambah Bahan Baku' }));
    expect(form.getByRole('button', { name: 'Tambah' })).toHaveProperty('disabled', true);
    fireEvent.change(form.getByLabelText('Nama *'), { target: { value: 'Bawang Merah' } });
    fireEvent.change(form.getByLabelText('Satuan'), { target: { value: 'kg' } });
    fireEvent.change(form.getByLabelText('Harga per Unit (Rp)'), { target: { value: '32000' } });
    fireEvent.change(form.getByLabelText('Stok Awal'), { target: { value: '5' } });
    fireEvent.change(form.getByLabelText('Stok Minimum'), { target: { value: '10' } });
    fireEvent.change(form.getByLabelText('Umur Simpan (hari)'), { target: { value: 'x' } });
    fireEvent.click(form.getByRole('button', { name: 'Tambah' }));
    await screen.findByText('Bahan baku ditambahkan', undefined, WAIT);
    const made = await byName('Bawang Merah');
    expect(made.current_stock).toBe(5);
    let line = await row(made.id);
    line.getByLabelText('Stok rendah');
    line.getByText('Rp 160.000');

    fireEvent.click(line.getByRole('button', { name: 'Edit Bawang Merah' }));
    form = within(await screen.findByRole('dialog', { name: 'Edit Bahan Baku' }));
    expect(form.getByLabelText('Stok Awal')).toHaveProperty('disabled', true);
    fireEvent.change(form.getByLabelText('Nama *'), { target: { value: 'Bawang Merah Brebes' } });
    fireEvent.change(form.getByLabelText('Harga per Unit (Rp)'), { target: { value: '30000' } });
    fireEvent.click(form.getByRole('button', { name: 'Simpan' }));
    await screen.findByText('Bahan baku diperbarui', undefined, WAIT);
    const edited = await byName('Bawang Merah Brebes');
    expect(edited).toMatchObject({ current_stock: 5, cost_per_unit: 30000 });
    line = await row(made.id);
    await waitFor(() => line.getByText('Rp 150.000'), WAIT);
  });

  it('moves stock each way with its notice, and the history shows it', async () => {
    const m = await make('Cabai Rawit', { cost_per_unit: 60, current_stock: 1000 });
    await openPage();
    search('Cabai');
    const steps: [string, string | null, Record<string, string>, string, number][] = [
      [
        'Terima Stok',
        null,
        { 'Jumlah (gram) *': '500', 'Harga per Unit (Rp)': '55', 'Nomor Batch': 'CR-9' },
        'Stok ditambah',
        1500,
      ],
      ['Pakai Stok', null, { 'Jumlah (gram) *': '200' }, 'Stok dikurangi', 1300],
      ['Terima Stok', 'Return', { 'Jumlah (gram) *': '100' }, 'Stok diretur ke supplier', 1200],
      ['Pakai Stok', 'Waste', { 'Jumlah (gram) *': '50', Catatan: 'busuk' }, 'Stok dikurangi', 1150],
      ['Pakai Stok', 'Adjust', { 'Jumlah (gram) *': '-30' }, 'Stok disesuaikan', 1120],
    ];
    for (const [open, type, fields, notice, after] of steps) {
      fireEvent.click((await row(m.id)).getByRole('button', { name: open }));
      const dialog = within(await screen.findByRole('dialog', { name: 'Sesuaikan Stok — Cabai Rawit' }));
      if (type) fireEvent.click(dialog.getByRole('radio', { name: type }));
      if (type === 'Return') dialog.getByLabelText('Harga per Unit (Rp) — kosongkan = pakai HPP bahan');
      for (const [label, value] of Object.entries(fields))
        fireEvent.change(dialog.getByLabelText(label), { target: { value } });
      fireEvent.click(dialog.getByRole('button', { name: 'Simpan' }));
      await screen.findByText(notice, undefined, WAIT);
      await waitFor(async () => expect((await byName('Cabai Rawit')).current_stock).toBe(after), WAIT);
    }
    const history = await own.call<{ data: { movement_type: string; quantity: number; unit_cost: number | null }[] }>(
      `/ingredient-movements?outlet_id=${outlet}&ingredient_id=${m.id}`,
    );
    const back = history.data.find((x) => x.movement_type === 'return')!;
    expect(back).toMatchObject({ quantity: -100, unit_cost: 60 });

    fireEvent.click(screen.getByRole('tab', { name: 'Riwayat Stok' }));
    await screen.findByText('+500 gram', undefined, WAIT);
    screen.getByText('-30 gram');
    screen.getByText('CR-9');
    screen.getByText('busuk');
  });

  it('filters by low stock and search together, and keeps categories with their counts', async () => {
    // Names of this run's own, so a retried test finds only its rows.
    const run = Math.random().toString(36).slice(2, 6);
    const [low, stocked, other] = [`Kunyit ${run}`, `Kunci ${run}`, `Jahe ${run}`];
    const turmeric = await make(low, { current_stock: 20, min_stock: 100 });
    await make(stocked, { current_stock: 500, min_stock: 100 });
    await make(other, { current_stock: 5, min_stock: 100 });
    await openPage();
    search(`Ku`);
    fireEvent.click(screen.getByRole('button', { name: 'Stok Rendah' }));
    await waitFor(() => expect(screen.queryByText(stocked)).toBeNull(), WAIT);
    await screen.findByText(low, undefined, WAIT);
    expect(screen.queryByText(other)).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Stok Rendah' }));
    await screen.findByText(stocked, undefined, WAIT);

    fireEvent.click(screen.getByRole('tab', { name: 'Kategori' }));
    fireEvent.click(screen.getByRole('button', { name: /Kategori$/ }));
    const dialog = within(await screen.findByRole('dialog', { name: 'Tambah Kategori' }));
    fireEvent.change(dialog.getByLabelText('Nama *'), { target: { value: `Rempah ${run}` } });
    fireEvent.click(dialog.getByRole('button', { name: 'Simpan' }));
    await screen.findByText('Kategori disimpan', undefined, WAIT);
    const category = (await own.call<{ id: string; name: string }[]>('/ingredient-categories')).find(
      (c) => c.name === `Rempah ${run}`,
    )!;
    const card = within(await screen.findByTestId(`category-${category.id}`, undefined, WAIT));
    card.getByText('0 bahan baku');
    await own.call(`/ingredients/${turmeric.id}`, 'PUT', { category_id: category.id });
    expect((await materials(`&category_id=${category.id}`)).map((x) => x.name)).toEqual([low]);
    fireEvent.click(card.getByRole('button', { name: `Hapus Rempah ${run}` }));
    await screen.findByText('Kategori dihapus', undefined, WAIT);
    expect((await byName(low)).category_id).toBeNull();
  });

  it('deletes a material only once the deletion is confirmed', async () => {
    const m = await make('Kemiri');
    await openPage();
    search('Kemiri');
    fireEvent.click((await row(m.id)).getByRole('button', { name: 'Hapus Kemiri' }));
    let confirm = within(await screen.findByRole('alertdialog'));
    confirm.getByText('Hapus Bahan Baku?');
    confirm.getByText('Data tidak bisa dikembalikan');
    fireEvent.click(confirm.getByRole('button', { name: 'Batal' }));
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    expect(await byName('Kemiri')).toBeDefined();
    fireEvent.click((await row(m.id)).getByRole('button', { name: 'Hapus Kemiri' }));
    confirm = within(await screen.findByRole('alertdialog'));
    fireEvent.click(confirm.getByRole('button', { name: 'Hapus' }));
    await screen.findByText('Dihapus', undefined, WAIT);
    expect(await byName('Kemiri')).toBeUndefined();
  });
});
